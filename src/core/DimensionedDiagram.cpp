#include "DimensionedDiagram.h"

#include "CornerDiagram.h"
#include "DiagramCanvas.h"
#include "DivisionDiagram.h"
#include "Numeric.h"
#include "PageCanvas.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace {

// Page plan, millimetres.
constexpr double kMargin = 10;
constexpr double kTitleBand = 14;
constexpr double kLabelBand = 7;     // segment labels, the detail's title
constexpr double kRowStep = 6;       // between two dimension rows
constexpr double kOrdinateRoom = 13; // upward position labels
constexpr double kSideBand = 24;     // vertical dimensions right of a view
constexpr double kRowLabels = 18;    // row names left of a view
constexpr double kGap = 4;
constexpr double kTableRow = 5;
constexpr double kMinDrawingHeight = 15;
constexpr double kReadableBay = 8;   // a bay narrower than this on paper needs the larger sheet
constexpr double kOutline = 0.25;
constexpr double kThin = 0.13;

constexpr double kTitlePt = 12, kTextPt = 8.5, kDimPt = 7;

// The table of cuts: caption and width of each column.
struct TableColumn {
    const char16_t* caption;
    double width;
};
constexpr TableColumn kTableColumns[] = {
    {u"类别", 16}, {u"型号", 34}, {u"颜色", 18}, {u"长度", 26}, {u"每榀", 16}, {u"合计", 18},
};
double tableWidth()
{
    double w = 0;
    for (const auto& c : kTableColumns)
        w += c.width;
    return w;
}

// Drawing more marks than this in one view only blackens the paper.
constexpr qint64 kMostMarks = 20000;

DiagramGeometry geometryOf(const DiagramPiece& p)
{
    return p.cornerSegment ? cornerSegmentGeometry(p.input, p.layout, 1) : DiagramGeometry::of(p.input, p.layout, 1);
}

// The engine gives the column's top and its cut length; the cut length, not
// the raster picture's end coordinate, is where it really ends.
double columnFoot(const DiagramGeometry& d, const DiagramPiece& p)
{
    return d.columnTop + p.layout.columnHeight;
}

double pieceDepth(const DiagramGeometry& d, const DiagramPiece& p)
{
    return std::max({d.height, columnFoot(d, p), d.standpipeBottomY(), d.glass ? d.glassRect(0).bottom() : 0.0});
}

QString mmText(double mm)
{
    return numberText(oneDecimal(mm));
}

// The first bay and its two columns.
struct BaySpan {
    double left = 0, right = 0;
    bool exists = false;
};
BaySpan firstBay(const DiagramGeometry& d)
{
    if (d.bays < 1)
        return {};
    return {d.columnX(0) - d.columnWidth / 2, d.columnX(1) + d.columnWidth / 2, true};
}

// Extent of all pieces of a page.
struct Extent {
    double length = 0;
    double depth = 0;
};
Extent extentOf(const DiagramPage& page)
{
    Extent e;
    for (const DiagramPiece& p : page.pieces) {
        const DiagramGeometry d = geometryOf(p);
        e.length = std::max(e.length, p.startX + d.length);
        e.depth = std::max(e.depth, pieceDepth(d, p));
    }
    return e;
}

int rowCount(const DiagramPage& page)
{
    return page.pieces.size() > 1 ? 4 : 3;
}

double rowsBand(int rows)
{
    return 6 + (rows - 1) * kRowStep + kOrdinateRoom;
}

// A device to measure text with before there is a painter: 600 dpi.
const QImage& measuringImage()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(23622);
        i.setDotsPerMeterY(23622);
        return i;
    }();
    return image;
}

double measuredTextHeight(double widthMm, const QString& text, const QFont& font)
{
    const double dotsPerMm = 600 / 25.4;
    const QFontMetricsF m(font, &measuringImage());
    return m.boundingRect(QRectF(0, 0, widthMm * dotsPerMm, 1e9), Qt::TextWordWrap | Qt::TextWrapAnywhere, text)
               .height() /
           dotsPerMm;
}

double captionWidth(const QSizeF& paper)
{
    return paper.width() - 2 * kMargin - tableWidth() - kGap;
}

QString captionText(const DiagramPage& page)
{
    return page.captions.join('\n');
}

double bottomBand(const DiagramPage& page, const QSizeF& paper)
{
    const double width = captionWidth(paper);
    double text = 0;
    if (!page.captions.isEmpty())
        text += measuredTextHeight(width, captionText(page), pageFont(kTextPt)) + 1;
    if (!page.notes.isEmpty())
        text += measuredTextHeight(width, page.notes.join('\n'), pageFont(kTextPt));
    const double table = page.cuts.isEmpty() ? 0 : (page.cuts.size() + 1) * kTableRow;
    return std::max(text, table);
}

QList<BaySpan> details(const DiagramPage& page)
{
    QList<BaySpan> spans;
    for (const DiagramPiece& p : page.pieces)
        spans << firstBay(geometryOf(p));
    return spans;
}

// Total width of the details and how many there are.
std::pair<double, int> detailWidths(const DiagramPage& page)
{
    double widths = 0;
    int count = 0;
    for (const BaySpan& s : details(page)) {
        if (s.exists) {
            widths += s.right - s.left;
            ++count;
        }
    }
    return {widths, count};
}

// Title, margins and the caption/table band: what no drawing can use.
double fixedHeight(const DiagramPage& page, const QSizeF& paper)
{
    return 2 * kMargin + kTitleBand + bottomBand(page, paper) + kGap;
}

// The piece above, the details under it, each with half the height.
DiagramSheet stackedOn(QPageSize::PageSizeId paper, const DiagramPage& page)
{
    DiagramSheet s;
    s.paper = paper;
    const QSizeF size = s.size();
    const double room = std::max(kMinDrawingHeight, (size.height() - fixedHeight(page, size) - 2 * kLabelBand -
                                                     rowsBand(rowCount(page)) - rowsBand(3) - kGap) /
                                                        2);
    const Extent e = extentOf(page);
    const auto [widths, count] = detailWidths(page);
    s.scale = fittingScale(e.length, e.depth, size.width() - 2 * kMargin - kSideBand - kRowLabels, room);
    s.detailScale = fittingScale(
        widths, e.depth, std::max(10.0, size.width() - 2 * kMargin - count * (kSideBand + kRowLabels)), room);
    return s;
}

// The piece and the details side by side at the full height.
DiagramSheet besideOn(QPageSize::PageSizeId paper, const DiagramPage& page)
{
    DiagramSheet s;
    s.paper = paper;
    s.detailBeside = true;
    const QSizeF size = s.size();
    const double room = std::max(kMinDrawingHeight, size.height() - fixedHeight(page, size) - kLabelBand -
                                                        std::max(rowsBand(rowCount(page)), rowsBand(3)));
    const Extent e = extentOf(page);
    const auto [widths, count] = detailWidths(page);
    const double width = std::max(10.0, size.width() - 2 * kMargin - (count + 1) * (kSideBand + kRowLabels));
    s.scale = fittingScale(e.length + widths, e.depth, width, room);
    s.detailScale = fittingScale(widths, e.depth, std::max(1.0, width - e.length / s.scale), room);
    return s;
}

// The finer drawing of the two arrangements.
DiagramSheet sheetOn(QPageSize::PageSizeId paper, const DiagramPage& page)
{
    const DiagramSheet beside = besideOn(paper, page);
    const DiagramSheet stacked = stackedOn(paper, page);
    if (stacked.scale != beside.scale)
        return stacked.scale < beside.scale ? stacked : beside;
    return stacked.detailScale < beside.detailScale ? stacked : beside;
}

bool readableOn(const DiagramSheet& s, const DiagramPage& page)
{
    for (const DiagramPiece& p : page.pieces) {
        if (p.layout.bayCount > 0 && p.layout.columnSpacing / s.scale < kReadableBay)
            return false;
    }
    return true;
}

// ---- dimension marks ----------------------------------------------------

QFont dimFont()
{
    return pageFont(kDimPt);
}

void tick(PageCanvas& c, double x, double y)
{
    c.line({x - 0.7, y + 0.7}, {x + 0.7, y - 0.7}, kOutline);
}

// A row of horizontal dimensions; texts that do not fit between their lines
// go beside them, and a text that would run into the previous one is raised.
class DimensionRow {
public:
    DimensionRow(PageCanvas& c, double y, double fromY) : m_c(c), m_y(y), m_fromY(fromY) {}

    void add(double x1, double x2, const QString& text)
    {
        if (x2 < x1)
            std::swap(x1, x2);
        m_c.line({x1, m_fromY + 0.8}, {x1, m_y + 1.2}, kThin);
        m_c.line({x2, m_fromY + 0.8}, {x2, m_y + 1.2}, kThin);
        m_c.line({x1, m_y}, {x2, m_y}, kThin);
        tick(m_c, x1, m_y);
        tick(m_c, x2, m_y);
        const QFont font = dimFont();
        const QSizeF size = m_c.textSize(text, font);
        double left = (x1 + x2 - size.width()) / 2;
        if (size.width() > x2 - x1 + 0.4)
            left = x2 + 0.8;
        const int level = left < m_right[0] + 0.8 ? 1 : 0;
        m_c.text({left, m_y - 0.3 - level * size.height()}, text, font, Qt::AlignLeft | Qt::AlignBottom);
        m_right[level] = std::max(m_right[level], left + size.width());
    }
    double y() const { return m_y; }

private:
    PageCanvas& m_c;
    double m_y, m_fromY;
    double m_right[2] = {-1e9, -1e9};
};

// Positions measured from one zero point, each written upwards over its tick.
class OrdinateRow {
public:
    OrdinateRow(PageCanvas& c, double baseY, double zeroX, const QString& name)
        : m_c(c), m_y(baseY), m_zero(zeroX), m_last(-1e9)
    {
        m_c.text({zeroX - 2, baseY}, name, dimFont(), Qt::AlignRight | Qt::AlignVCenter);
        m_c.line({zeroX, baseY - 1.2}, {zeroX, baseY + 1.2}, kOutline);
        m_textHeight = m_c.textSize(QStringLiteral("0"), dimFont()).height();
    }

    void add(double x, double value)
    {
        m_c.line({m_zero, m_y}, {x, m_y}, kThin);
        m_c.line({x, m_y - 1.2}, {x, m_y + 1.2}, kOutline);
        // Labels closer than a line of text would print over each other.
        if (x - m_last < m_textHeight * 0.9)
            return;
        m_c.upwardText({x, m_y - 1.6}, mmText(value), dimFont());
        m_last = x;
    }

private:
    PageCanvas& m_c;
    double m_y, m_zero, m_last;
    double m_textHeight = 3;
};

// A column of vertical dimensions right of a view, texts reading upwards
// left of the line; a text longer than its dimension goes above all texts
// of the column so far.
class VerticalDimensions {
public:
    VerticalDimensions(PageCanvas& c, double x, double fromX) : m_c(c), m_x(x), m_fromX(fromX) {}

    void add(double y1, double y2, const QString& text)
    {
        m_c.line({m_fromX + 0.8, y1}, {m_x + 1.2, y1}, kThin);
        m_c.line({m_fromX + 0.8, y2}, {m_x + 1.2, y2}, kThin);
        m_c.line({m_x, y1}, {m_x, y2}, kThin);
        tick(m_c, m_x, y1);
        tick(m_c, m_x, y2);
        const QSizeF size = m_c.textSize(text, dimFont());
        double start = (y1 + y2 + size.width()) / 2;
        if (size.width() + 0.6 > std::fabs(y2 - y1))
            start = std::min(std::min(y1, y2), m_top) - 0.8;
        m_c.upwardText({m_x - size.height() / 2 - 0.3, start}, text, dimFont());
        m_top = std::min(m_top, start - size.width());
    }

private:
    PageCanvas& m_c;
    double m_x, m_fromX;
    double m_top = 1e9;
};

// ---- the piece ------------------------------------------------------------

// Millimetres of the piece to the page, at 1:scale from `origin` (page mm of
// the piece's x = `fromX`, y = 0).
struct ViewMap {
    QPointF origin;
    double scale = 1;
    double fromX = 0;

    double x(double mm) const { return origin.x() + (mm - fromX) / scale; }
    double y(double mm) const { return origin.y() + mm / scale; }
    QRectF rect(double x1, double y1, double x2, double y2) const
    {
        return QRectF(QPointF(x(x1), y(y1)), QPointF(x(x2), y(y2))).normalized();
    }
};

QBrush glassBrush()
{
    return QBrush(kGlassHatchColour, Qt::DiagCrossPattern);
}

// The bays [first, end) of piece `p` shifted by `shift` mm along the piece.
void drawProfiles(PageCanvas& c, const DiagramPiece& p, const ViewMap& v, double shift, qint64 firstBay,
                  qint64 endBay, double clipLeft, double clipRight, QStringList* notes)
{
    const DiagramGeometry d = geometryOf(p);
    const double line = kThin;
    if (d.handrailHas)
        c.rect(v.rect(shift + std::max(0.0, clipLeft), 0, shift + std::min(d.length, clipRight), d.handrail), line,
               QBrush(QColor(235, 235, 235)));
    const ListedNumbers removed(p.input.removedColumns, d.columnTotal() - 1);
    const auto column = [&](qint64 k) {
        if (removed.contains(k))
            return;
        const double cx = d.columnX(k);
        c.rect(v.rect(shift + cx - d.columnWidth / 2, d.columnTop, shift + cx + d.columnWidth / 2, columnFoot(d, p)),
               line, QBrush(QColor(215, 215, 215)));
    };
    const bool replacing = !p.input.replacedBays.trimmed().isEmpty() && !p.input.replacedStandpipes.trimmed().isEmpty();
    const ListedNumbers listedBays(replacing ? p.input.replacedBays : QString(), d.bays - 1);
    const ListedNumbers listedPipes(replacing ? p.input.replacedStandpipes : QString(), d.perBay - 1);
    const bool everyStandpipe = !d.glass && (endBay - firstBay) * d.perBay <= kMostMarks;
    if (!d.glass && !everyStandpipe && notes)
        notes->append(QStringLiteral("竖杆数量过多，总图中未逐根绘出"));
    for (qint64 i = firstBay; i < endBay; ++i) {
        column(d.doubleColumns ? 2 * i : i);
        if (d.doubleColumns || i == endBay - 1)
            column(d.doubleColumns ? 2 * i + 1 : i + 1);
        const double x1 = shift + d.bayInnerLeft(i);
        const double half = d.crosspieceWidth / 2;
        if (d.topRail)
            c.rect(v.rect(x1, d.topRailY() - half, x1 + d.spacing, d.topRailY() + half), line);
        if (d.lowRail)
            c.rect(v.rect(x1, d.lowRailY() - half, x1 + d.spacing, d.lowRailY() + half), line);
        if (d.glass) {
            const QRectF g = d.glassRect(i).translated(shift, 0);
            c.rect(v.rect(g.left(), g.top(), g.right(), g.bottom()), line, glassBrush());
        } else if (everyStandpipe) {
            for (qint64 j = 0; j < d.perBay; ++j) {
                if (replacing && listedBays.contains(i) && listedPipes.contains(j))
                    continue;
                const double sx = shift + d.standpipeX(i, j);
                c.rect(v.rect(sx - d.standpipeWidth / 2, d.standpipeTopY(), sx + d.standpipeWidth / 2,
                              d.standpipeBottomY()),
                       line);
            }
        } else {
            c.rect(v.rect(x1, d.standpipeTopY(), x1 + d.spacing, d.standpipeBottomY()), 0,
                   QBrush(Qt::gray, Qt::Dense6Pattern));
        }
    }
}

// The whole piece with its margins, bays, column positions and length.
void drawMainView(PageCanvas& c, const DiagramPage& page, const DiagramSheet& sheet, QPointF origin, double depth,
                  QStringList& notes)
{
    const ViewMap v{origin, double(sheet.scale), 0};
    const double foot = v.y(depth);
    DimensionRow chain(c, foot + 6, foot);
    OrdinateRow positions(c, foot + 6 + kRowStep + kOrdinateRoom, v.x(0), QStringLiteral("立柱中心"));
    DimensionRow lengths(c, foot + 6 + 2 * kRowStep + kOrdinateRoom, foot);
    c.text({v.x(0) - 2, chain.y()}, QStringLiteral("边距/档距"), dimFont(), Qt::AlignRight | Qt::AlignVCenter);
    c.text({v.x(0) - 2, lengths.y()}, QStringLiteral("长度"), dimFont(), Qt::AlignRight | Qt::AlignVCenter);
    double whole = 0;
    for (const DiagramPiece& p : page.pieces) {
        const DiagramGeometry d = geometryOf(p);
        const double s = p.startX;
        const qint64 bays = std::min<qint64>(d.bays, kMostMarks);
        if (bays < d.bays)
            notes << QStringLiteral("档数过多，总图只绘出前 %1 档").arg(bays);
        drawProfiles(c, p, v, s, 0, bays, 0, d.length, &notes);
        if (!p.label.isEmpty())
            c.text({v.x(s), origin.y() - 1}, p.label, pageFont(kTextPt), Qt::AlignLeft | Qt::AlignBottom);
        // Margins, then the clear width of each bay (and the gap between pairs).
        if (bays > 0) {
            const double firstFace = d.columnX(0) - d.columnWidth / 2;
            const double lastFace = d.columnX(d.columnTotal() - 1) + d.columnWidth / 2;
            chain.add(v.x(s), v.x(s + firstFace), mmText(firstFace));
            for (qint64 i = 0; i < bays; ++i) {
                const double x1 = d.bayInnerLeft(i);
                chain.add(v.x(s + x1), v.x(s + x1 + d.spacing), mmText(d.spacing));
                if (d.doubleColumns && i + 1 < bays) {
                    const double gapFrom = d.columnX(2 * i + 1) + d.columnWidth / 2;
                    const double gapTo = d.columnX(2 * i + 2) - d.columnWidth / 2;
                    chain.add(v.x(s + gapFrom), v.x(s + gapTo), mmText(gapTo - gapFrom));
                }
            }
            chain.add(v.x(s + lastFace), v.x(s + d.length), mmText(d.length - lastFace));
            const ListedNumbers removed(p.input.removedColumns, d.columnTotal() - 1);
            const qint64 columns = std::min<qint64>(d.columnTotal(), kMostMarks);
            for (qint64 k = 0; k < columns; ++k) {
                if (!removed.contains(k))
                    positions.add(v.x(s + d.columnX(k)), s + d.columnX(k));
            }
        }
        lengths.add(v.x(s), v.x(s + d.length), mmText(d.length));
        whole = std::max(whole, s + d.length);
    }
    if (page.pieces.size() > 1) {
        DimensionRow total(c, lengths.y() + kRowStep, foot);
        total.add(v.x(0), v.x(whole), mmText(whole));
        c.text({v.x(0) - 2, total.y()}, QStringLiteral("总长"), dimFont(), Qt::AlignRight | Qt::AlignVCenter);
    }
    // Heights at the right: handrail, top and bottom margins, then the whole.
    if (page.pieces.isEmpty())
        return;
    const DiagramPiece& last = page.pieces.last();
    const DiagramGeometry d = geometryOf(last);
    const double right = v.x(last.startX + d.length);
    VerticalDimensions margins(c, right + 6, right);
    const double hh = d.handrailHas ? d.handrail : 0;
    if (d.handrailHas)
        margins.add(v.y(0), v.y(hh), mmText(hh));
    if (d.topRail)
        margins.add(v.y(hh), v.y(hh + d.top), mmText(d.top));
    if (d.lowRail)
        margins.add(v.y(d.height - d.low), v.y(d.height), mmText(d.low));
    VerticalDimensions(c, right + 15, right).add(v.y(0), v.y(d.height), mmText(d.height));
}

// The first bay of a piece, larger: standpipe or glass positions, punch
// positions along the crosspiece, the bay's clear width and the infill height.
double drawDetail(PageCanvas& c, const DiagramPiece& p, const DiagramSheet& sheet, QPointF origin, double depth,
                  const QString& title)
{
    const DiagramGeometry d = geometryOf(p);
    const BaySpan bay = firstBay(d);
    const ViewMap v{origin, double(sheet.detailScale), bay.left};
    c.text({origin.x(), origin.y() - 1.5}, title, pageFont(kTextPt, true), Qt::AlignLeft | Qt::AlignBottom);
    drawProfiles(c, p, v, 0, 0, 1, bay.left, bay.right, nullptr);

    const double foot = v.y(depth);
    const double inner = d.bayInnerLeft(0);
    DimensionRow chain(c, foot + 6, foot);
    c.text({v.x(bay.left) - 2, chain.y()}, d.glass ? QStringLiteral("玻璃位置") : QStringLiteral("竖杆间距"),
           dimFont(), Qt::AlignRight | Qt::AlignVCenter);
    double edge = inner;
    if (d.glass) {
        const QRectF g = d.glassRect(0);
        chain.add(v.x(inner), v.x(g.left()), mmText(g.left() - inner));
        chain.add(v.x(g.left()), v.x(g.right()), mmText(g.width()));
        edge = g.right();
    } else {
        const qint64 shown = std::min<qint64>(d.perBay, kMostMarks);
        OrdinateRow punches(c, foot + 6 + kRowStep + kOrdinateRoom, v.x(inner), QStringLiteral("冲孔位置"));
        for (qint64 j = 0; j < shown; ++j) {
            const double sx = d.standpipeX(0, j);
            chain.add(v.x(edge), v.x(sx - d.standpipeWidth / 2), mmText(sx - d.standpipeWidth / 2 - edge));
            edge = sx + d.standpipeWidth / 2;
            punches.add(v.x(sx), sx - inner);
        }
    }
    chain.add(v.x(edge), v.x(inner + d.spacing), mmText(inner + d.spacing - edge));
    DimensionRow width(c, foot + 6 + 2 * kRowStep + kOrdinateRoom, foot);
    width.add(v.x(inner), v.x(inner + d.spacing), mmText(d.spacing));
    c.text({v.x(bay.left) - 2, width.y()}, QStringLiteral("档距"), dimFont(), Qt::AlignRight | Qt::AlignVCenter);

    const double right = v.x(bay.right);
    VerticalDimensions infill(c, right + 6, right);
    if (d.glass) {
        const QRectF g = d.glassRect(0);
        infill.add(v.y(g.top()), v.y(g.bottom()), mmText(g.height()));
    } else {
        infill.add(v.y(d.standpipeTopY()), v.y(d.standpipeBottomY()), mmText(d.standpipeBottomY() - d.standpipeTopY()));
    }
    VerticalDimensions(c, right + 15, right).add(v.y(0), v.y(d.height), mmText(d.height));
    return right + kSideBand - 4;
}

void drawCutTable(PageCanvas& c, const QList<DiagramCut>& cuts, QPointF topLeft)
{
    const QFont font = pageFont(kDimPt + 0.5);
    const QFont bold = pageFont(kDimPt + 0.5, true);
    const double width = tableWidth();
    const auto row = [&](int r, const QStringList& cells, const QFont& f) {
        const double y = topLeft.y() + r * kTableRow;
        double x = topLeft.x();
        for (int i = 0; i < cells.size(); ++i) {
            c.text({x + 1, y + kTableRow / 2}, cells[i], f, Qt::AlignLeft | Qt::AlignVCenter);
            x += kTableColumns[i].width;
        }
        c.line({topLeft.x(), y + kTableRow}, {topLeft.x() + width, y + kTableRow}, kThin);
    };
    QStringList header;
    for (const auto& col : kTableColumns)
        header << QString::fromUtf16(col.caption);
    c.line({topLeft.x(), topLeft.y()}, {topLeft.x() + width, topLeft.y()}, kOutline);
    row(0, header, bold);
    for (int i = 0; i < cuts.size(); ++i) {
        const DiagramCut& cut = cuts[i];
        row(i + 1, {cut.category, cut.model, cut.colour, cut.length, QString::number(cut.perSet),
                    QString::number(cut.total)},
            font);
    }
    const double bottom = topLeft.y() + (cuts.size() + 1) * kTableRow;
    double x = topLeft.x();
    for (const auto& col : kTableColumns) {
        c.line({x, topLeft.y()}, {x, bottom}, kThin);
        x += col.width;
    }
    c.line({x, topLeft.y()}, {x, bottom}, kThin);
}

} // namespace

QSizeF DiagramSheet::size() const
{
    return QPageSize(paper).size(QPageSize::Millimeter).transposed();
}

QString DiagramSheet::paperName() const
{
    return paper == QPageSize::A3 ? QStringLiteral("A3") : QStringLiteral("A4");
}

int fittingScale(double length, double height, double width, double room)
{
    static const int scales[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000, 20000};
    for (int s : scales) {
        if (length / s <= width && height / s <= room)
            return s;
    }
    return scales[std::size(scales) - 1];
}

DiagramSheet chooseSheet(const DiagramPage& page)
{
    const DiagramSheet a4 = sheetOn(QPageSize::A4, page);
    return readableOn(a4, page) ? a4 : sheetOn(QPageSize::A3, page);
}

void paintDiagramPage(QPainter& painter, const DiagramPage& page, const DiagramSheet& sheet)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    PageCanvas c(painter);
    const QSizeF paper = sheet.size();
    c.rect(QRectF(5, 5, paper.width() - 10, paper.height() - 10), kOutline);

    c.text({kMargin, kMargin}, page.title, pageFont(kTitlePt, true));
    c.text({paper.width() - kMargin, kMargin},
           QStringLiteral("分栏图    比例 1:%1    %2").arg(sheet.scale).arg(sheet.paperName()), pageFont(kTextPt),
           Qt::AlignRight | Qt::AlignTop);
    c.line({kMargin, kMargin + kTitleBand - 4}, {paper.width() - kMargin, kMargin + kTitleBand - 4}, kThin);

    const Extent extent = extentOf(page);
    QStringList notes = page.notes;
    const double mainTop = kMargin + kTitleBand + kLabelBand;
    const QPointF mainOrigin(kMargin + kRowLabels, mainTop);
    drawMainView(c, page, sheet, mainOrigin, extent.depth, notes);

    const double mainBottom = mainTop + extent.depth / sheet.scale + rowsBand(rowCount(page));
    const double detailTop = sheet.detailBeside ? mainTop : mainBottom + kGap + kLabelBand;
    double x = sheet.detailBeside ? mainOrigin.x() + extent.length / sheet.scale + kSideBand + kRowLabels
                                  : kMargin + kRowLabels;
    for (int i = 0; i < page.pieces.size(); ++i) {
        const DiagramPiece& p = page.pieces[i];
        const BaySpan bay = firstBay(geometryOf(p));
        if (!bay.exists)
            continue;
        const QString scale = QStringLiteral("1:%1").arg(sheet.detailScale);
        const QString title = p.cornerSegment ? QStringLiteral("%1 第1档 %2").arg(p.label, scale)
                                              : QStringLiteral("第1档详图 %1").arg(scale);
        x = drawDetail(c, p, sheet, QPointF(x, detailTop), extent.depth, title) + kRowLabels;
    }
    const double detailBottom = detailTop + extent.depth / sheet.detailScale + rowsBand(3);
    const double bottomTop = (sheet.detailBeside ? std::max(mainBottom, detailBottom) : detailBottom) + kGap;
    const double width = captionWidth(paper);
    double y = bottomTop;
    if (!page.captions.isEmpty())
        y += c.wrappedText(QRectF(kMargin, y, width, 0), captionText(page), pageFont(kTextPt)) + 1;
    if (!notes.isEmpty())
        c.wrappedText(QRectF(kMargin, y, width, 0), notes.join('\n'), pageFont(kTextPt));
    if (!page.cuts.isEmpty())
        drawCutTable(c, page.cuts, QPointF(paper.width() - kMargin - tableWidth(), bottomTop));
    painter.restore();
}

namespace {

QPageLayout landscape(const DiagramSheet& sheet)
{
    return QPageLayout(QPageSize(sheet.paper), QPageLayout::Landscape, QMarginsF());
}

} // namespace

bool paintDiagramPages(QPagedPaintDevice& device, const QList<DiagramPage>& pages)
{
    if (pages.isEmpty())
        return false;
    QList<DiagramSheet> sheets;
    for (const DiagramPage& page : pages)
        sheets << chooseSheet(page);
    device.setPageLayout(landscape(sheets.first()));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            device.setPageLayout(landscape(sheets[i]));
            device.newPage();
        }
        paintDiagramPage(painter, pages[i], sheets[i]);
    }
    return painter.end();
}

namespace {

QString cannotWrite(const QString& path)
{
    return QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path));
}

} // namespace

QString writeDiagramPdf(const QList<DiagramPage>& pages, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path);
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("guardrail"));
        writer.setTitle(QStringLiteral("分栏图"));
        if (!paintDiagramPages(writer, pages))
            return cannotWrite(path);
    }
    return file.commit() ? QString() : cannotWrite(path);
}

QString writeDiagramSvg(const QList<DiagramPage>& pages, const QString& path)
{
    if (pages.isEmpty())
        return cannotWrite(path);
    constexpr double kDotsPerMm = 10;
    constexpr double kPageGap = 10;
    QList<DiagramSheet> sheets;
    QSizeF whole;
    for (const DiagramPage& page : pages) {
        sheets << chooseSheet(page);
        whole = QSizeF(std::max(whole.width(), sheets.last().size().width()),
                       whole.height() + (sheets.size() > 1 ? kPageGap : 0) + sheets.last().size().height());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setResolution(qRound(kDotsPerMm * 25.4));
        const QSize size(qCeil(whole.width() * kDotsPerMm), qCeil(whole.height() * kDotsPerMm));
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("分栏图"));
        QPainter painter;
        if (!painter.begin(&svg))
            return cannotWrite(path);
        double top = 0;
        for (int i = 0; i < pages.size(); ++i) {
            painter.save();
            painter.translate(0, top * kDotsPerMm);
            paintDiagramPage(painter, pages[i], sheets[i]);
            painter.restore();
            top += sheets[i].size().height() + kPageGap;
        }
        painter.end();
    }
    return file.commit() ? QString() : cannotWrite(path);
}
