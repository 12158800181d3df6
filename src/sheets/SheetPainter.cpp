#include "SheetPainter.h"

#include "XlsxWriter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace sheets {

namespace {

// Margins in millimetres; the foot keeps room for the footer line.
constexpr double kMarginMm = 12;
constexpr double kFootMm = 14;
// Height of the footer band in sheet pixels (not scaled with the sheet).
constexpr double kFooterPixels = 22;
constexpr double kCellPadding = 3;
const QString kFontFamily = QStringLiteral("Noto Sans CJK SC");

// Column and row geometry of the whole sheet in sheet pixels.
struct Grid {
    QList<double> x;   // x[c] = left edge of column c (1-based), x[last + 1] = right edge
    QList<double> y;   // y[r] = top edge of row r
    int lastRow = 0, lastCol = 0;
    QMap<int, double> widths;   // fitted once: fitting reads every cell

    double width() const { return x[lastCol + 1] - x[1]; }
    double rowHeight(int r) const { return y[r + 1] - y[r]; }
    double rowsHeight(int first, int last) const { return first > last ? 0 : y[last + 1] - y[first]; }
};

Grid gridOf(const Sheet& sheet)
{
    Grid g;
    g.lastRow = sheet.lastRow();
    g.lastCol = sheet.lastColumn();
    for (const Range& m : sheet.merges()) {
        g.lastRow = std::max(g.lastRow, m.bottom);
        g.lastCol = std::max(g.lastCol, m.right);
    }
    for (const Picture& p : sheet.pictures()) {
        g.lastRow = std::max(g.lastRow, p.row);
        g.lastCol = std::max(g.lastCol, p.col);
    }
    g.widths = sheet.fittedColumnWidths();
    g.x = {0, 0};
    for (int c = 1; c <= g.lastCol; ++c)
        g.x << g.x.last() + columnPixels(g.widths.value(c, kDefaultColumnWidth));
    g.y = {0, 0};
    for (int r = 1; r <= g.lastRow; ++r)
        g.y << g.y.last() + rowPixels(sheet.rowHeight(r));
    return g;
}

// The first row of the next page when rows from `first` fill `room` pixels;
// a merge is not cut by a page break when it fits on a page and can start
// the next one, leaving this page at least half full (a merge over a whole
// block, such as the colour column, is cut where the page ends instead).
int pageEnd(const Sheet& sheet, const Grid& g, int first, double room)
{
    int next = first;
    while (next <= g.lastRow && g.rowsHeight(first, next) <= room)
        ++next;
    if (next == first)
        ++next;   // a row taller than the page still goes on a page of its own
    for (bool moved = true; moved && next <= g.lastRow;) {
        moved = false;
        for (const Range& m : sheet.merges()) {
            if (m.top < next && m.bottom >= next && m.top > first && g.rowsHeight(m.top, m.bottom) <= room &&
                g.rowsHeight(first, m.top - 1) >= room / 2) {
                next = m.top;
                moved = true;
            }
        }
    }
    return next;
}

QFont fontOf(const Sheet& sheet, int row, double pixelsPerPoint)
{
    QFont f(kFontFamily);
    // Point sizes go through the device's resolution and then the painter's
    // scale; this keeps a sheet point a sheet point.
    f.setPointSizeF(sheet.rowStyle(row).fontSize.value_or(kDefaultFontSize) * pixelsPerPoint);
    return f;
}

QPen penOf(const Border& b)
{
    double width = 1.0;
    switch (b.weight) {
    case Weight::Hairline: width = 0.5; break;
    case Weight::Thin: width = 1.0; break;
    case Weight::Medium: width = 2.0; break;
    case Weight::Thick: width = 2.5; break;
    }
    QPen pen(Qt::black, width);
    if (b.style == LineStyle::Dashed)
        pen.setStyle(b.weight == Weight::Hairline ? Qt::DotLine : Qt::DashLine);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// Paints rows first..last with the top of `first` at `top`.
class BandPainter {
public:
    BandPainter(const Sheet& sheet, const Grid& grid, QPainter& painter, double pixelsPerPoint)
        : m_s(sheet), m_g(grid), m_p(painter), m_ppp(pixelsPerPoint)
    {
    }

    void paint(int first, int last, double top)
    {
        m_first = first;
        m_last = last;
        m_dy = top - m_g.y[first];
        forCells([&](int r, int c, const QRectF& box) { fillCell(r, c, box); });
        forCells([&](int r, int c, const QRectF& box) { textOfCell(r, c, box); });
        for (const Picture& p : m_s.pictures()) {
            if (p.row < first || p.row > last || p.image.isNull())
                continue;
            const PixelRect at = m_s.pictureRect(p, m_g.widths);
            m_p.drawImage(QRectF(at.x, at.y + m_dy, at.width, at.height), p.image);
        }
        forCells([&](int r, int c, const QRectF&) { bordersOfCell(r, c); });
    }

private:
    // Each cell of the band once; a merge once, at its first visible cell,
    // with its box clipped to the band.
    template<class F> void forCells(F f)
    {
        for (int r = m_first; r <= m_last; ++r)
            for (int c = 1; c <= m_g.lastCol; ++c) {
                const auto m = m_s.mergeAt(r, c);
                if (!m) {
                    f(r, c, cellRect(r, c, r, c));
                    continue;
                }
                const int firstRow = std::max(m->top, m_first);
                if (r == firstRow && c == m->left)
                    f(m->top, m->left, cellRect(firstRow, m->left, std::min(m->bottom, m_last), m->right));
            }
    }

    QRectF cellRect(int top, int left, int bottom, int right) const
    {
        return QRectF(QPointF(m_g.x[left], m_g.y[top] + m_dy), QPointF(m_g.x[right + 1], m_g.y[bottom + 1] + m_dy));
    }

    void fillCell(int r, int c, const QRectF& box)
    {
        const Cell* cell = m_s.cell(r, c);
        if (cell && cell->format.fill)
            m_p.fillRect(box, *cell->format.fill);
    }

    void textOfCell(int r, int c, QRectF box)
    {
        const Cell* cell = m_s.cell(r, c);
        if (!cell || cell->kind == Cell::Kind::Empty)
            return;
        const QString text = cell->displayText();
        const QFont font = fontOf(m_s, r, m_ppp);
        m_p.setFont(font);
        const RowStyle style = m_s.rowStyle(r);
        m_p.setPen(style.fontColor.value_or(Qt::black));
        Qt::Alignment align = Qt::AlignLeft;
        if (cell->format.halign == HAlign::Center)
            align = Qt::AlignHCenter;
        else if (cell->format.halign == HAlign::General && cell->kind == Cell::Kind::Number)
            align = Qt::AlignRight;
        switch (cell->format.valign) {
        case VAlign::Top: align |= Qt::AlignTop; break;
        case VAlign::Center: align |= Qt::AlignVCenter; break;
        case VAlign::Bottom: align |= Qt::AlignBottom; break;
        }
        if (!m_s.mergeAt(r, c))
            box = overflowBox(r, c, box, QFontMetricsF(font, m_p.device()).horizontalAdvance(text), align);
        m_p.save();
        m_p.setClipRect(box);
        m_p.drawText(box.adjusted(kCellPadding, 1, -kCellPadding, -1), int(align) | Qt::TextSingleLine, text);
        m_p.restore();
    }

    // A text wider than its cell runs on over empty cells beside it, as a
    // spreadsheet shows it: right of a left-aligned text, both sides of a
    // centred one.
    QRectF overflowBox(int r, int c, QRectF box, double textWidth, Qt::Alignment align) const
    {
        auto free = [&](int col) {
            return col >= 1 && col <= m_g.lastCol && m_s.text(r, col).isEmpty() && !m_s.mergeAt(r, col);
        };
        const double need = textWidth + 2 * kCellPadding;
        if (align & Qt::AlignHCenter) {
            for (int left = c - 1, right = c + 1; box.width() < need && free(left) && free(right); --left, ++right) {
                box.setLeft(m_g.x[left]);
                box.setRight(m_g.x[right + 1]);
            }
        } else if (align & Qt::AlignLeft) {
            for (int col = c + 1; box.width() < need && free(col); ++col)
                box.setRight(m_g.x[col + 1]);
        }
        return box;
    }

    // The cell's own edges; inside a merge only those on the merge's outline.
    void bordersOfCell(int top, int left)
    {
        const auto m = m_s.mergeAt(top, left);
        const Range area = m ? *m : Range::cell(top, left);
        for (int r = std::max(area.top, m_first); r <= std::min(area.bottom, m_last); ++r)
            for (int c = area.left; c <= area.right; ++c) {
                const Cell* cell = m_s.cell(r, c);
                if (!cell)
                    continue;
                const auto& e = cell->format.edges;
                const double x0 = m_g.x[c], x1 = m_g.x[c + 1], y0 = m_g.y[r] + m_dy, y1 = m_g.y[r + 1] + m_dy;
                if (e[0] && c == area.left)
                    line(*e[0], {x0, y0}, {x0, y1});
                if (e[3] && c == area.right)
                    line(*e[3], {x1, y0}, {x1, y1});
                if (e[1] && r == area.top)
                    line(*e[1], {x0, y0}, {x1, y0});
                if (e[2] && r == area.bottom)
                    line(*e[2], {x0, y1}, {x1, y1});
            }
    }

    void line(const Border& b, QPointF from, QPointF to)
    {
        m_p.setPen(penOf(b));
        m_p.drawLine(from, to);
    }

    const Sheet& m_s;
    const Grid& m_g;
    QPainter& m_p;
    double m_ppp;
    int m_first = 1, m_last = 0;
    double m_dy = 0;
};

void paintFooter(QPainter& p, const PageFooter& footer, const QRectF& band, double pixelsPerPoint, int page,
                 int pages)
{
    QFont f(kFontFamily);
    f.setPointSizeF(8 * pixelsPerPoint);
    p.setFont(f);
    p.setPen(Qt::black);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    p.drawText(band, flags | Qt::AlignLeft, footer.project);
    p.drawText(band, flags | Qt::AlignHCenter, footer.sheetName);
    p.drawText(band, flags | Qt::AlignRight,
               QStringLiteral("第 %1 页 / 共 %2 页  导出 %3")
                   .arg(page)
                   .arg(pages)
                   .arg(footer.exported.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
}

} // namespace

QPageLayout sheetPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kFootMm), QPageLayout::Millimeter);
}

SheetPages paginate(const Sheet& sheet, double width, double height)
{
    const Grid g = gridOf(sheet);
    SheetPages pages;
    if (g.width() > width)
        pages.scale = width / g.width();
    const double room = (height - kFooterPixels) / pages.scale;
    const PageSetup& setup = sheet.pageSetup();
    if (setup.titleFirstRow > 0 && setup.titleFirstRow <= g.lastRow) {
        pages.titleRows = {setup.titleFirstRow, std::min(setup.titleLastRow, g.lastRow)};
        pages.titleHeight = g.rowsHeight(pages.titleRows.first, pages.titleRows.second);
        // Title rows that would crowd out the page are not repeated.
        if (pages.titleHeight > room / 2)
            pages.titleHeight = 0;
    }
    for (int first = 1; first <= g.lastRow;) {
        // The first page shows the title rows in their place.
        const double titles = pages.rows.isEmpty() ? 0 : pages.titleHeight;
        const int next = pageEnd(sheet, g, first, room - titles);
        pages.rows.append({first, next - 1});
        first = next;
    }
    return pages;
}

bool paintSheet(const Sheet& sheet, QPagedPaintDevice& device)
{
    QPainter p;
    if (!p.begin(&device))
        return false;
    // Sheet pixels are 1/96 inch; a point is 4/3 of them.
    const double unitsPerPixel = device.logicalDpiX() / 96.0;
    const double pageWidth = device.width() / unitsPerPixel, pageHeight = device.height() / unitsPerPixel;
    const SheetPages pages = paginate(sheet, pageWidth, pageHeight);
    const Grid g = gridOf(sheet);
    const std::optional<PageFooter>& footer = sheet.pageSetup().footer;
    const double pixelsPerPoint = 96.0 / device.logicalDpiY();
    for (int i = 0; i < pages.rows.size(); ++i) {
        if (i > 0)
            device.newPage();
        p.save();
        p.scale(unitsPerPixel * pages.scale, unitsPerPixel * pages.scale);
        BandPainter band(sheet, g, p, pixelsPerPoint);
        double top = 0;
        if (i > 0 && pages.titleHeight > 0) {
            band.paint(pages.titleRows.first, pages.titleRows.second, 0);
            top = pages.titleHeight;
        }
        band.paint(pages.rows[i].first, pages.rows[i].second, top);
        p.restore();
        if (footer) {
            p.save();
            p.scale(unitsPerPixel, unitsPerPixel);
            paintFooter(p, *footer, QRectF(0, pageHeight - kFooterPixels, pageWidth, kFooterPixels), pixelsPerPoint,
                        i + 1, int(pages.rows.size()));
            p.restore();
        }
    }
    return p.end();
}

void writePdf(const Sheet& sheet, const QString& path)
{
    probeWritable(path);
    QPdfWriter pdf(path);
    pdf.setPageLayout(sheetPageLayout());
    pdf.setResolution(300);
    pdf.setTitle(sheet.pageSetup().footer ? sheet.pageSetup().footer->sheetName : sheet.name());
    pdf.setCreator(QStringLiteral("guardrail"));
    if (!paintSheet(sheet, pdf))
        throw SheetFileError(path, QStringLiteral("the PDF cannot be painted"));
}

} // namespace sheets
