#include "XlsxWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <xlsxwriter.h>

namespace sheets {

namespace {

uint8_t lxwBorder(const std::optional<Border>& b)
{
    if (!b)
        return LXW_BORDER_NONE;
    if (b->weight == Weight::Hairline)
        return LXW_BORDER_HAIR;
    const bool dashed = b->style == LineStyle::Dashed;
    switch (b->weight) {
    case Weight::Thick: return dashed ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_THICK;
    case Weight::Medium: return dashed ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_MEDIUM;
    default: return dashed ? LXW_BORDER_DASHED : LXW_BORDER_THIN;
    }
}

lxw_color_t rgb(const QColor& c)
{
    return lxw_color_t(c.rgb() & 0xFFFFFF);
}

// What makes two cells look alike in the written workbook: the borders as
// written, the colours without alpha, the alignments, the row's font and the
// number format.
struct FormatKey {
    std::array<uint8_t, 4> edges{};
    qint64 fill = -1;   // -1: none
    int halign = 0, valign = 0;
    qint64 fontColor = -1;
    std::optional<double> fontSize;
    QString numberFormat;

    FormatKey(const CellFormat& f, const RowStyle& row)
        : halign(int(f.halign)), valign(int(f.valign)), fontSize(row.fontSize), numberFormat(f.numberFormat)
    {
        for (size_t i = 0; i < edges.size(); ++i)
            edges[i] = lxwBorder(f.edges[i]);
        if (f.fill)
            fill = rgb(*f.fill);
        if (row.fontColor)
            fontColor = rgb(*row.fontColor);
    }
    bool operator<(const FormatKey& o) const
    {
        return std::tie(edges, fill, halign, valign, fontColor, fontSize, numberFormat)
               < std::tie(o.edges, o.fill, o.halign, o.valign, o.fontColor, o.fontSize, o.numberFormat);
    }
};

// One libxlsxwriter format per distinct look; the workbook owns them.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : m_wb(wb) {}

    lxw_format* get(const CellFormat& f, const RowStyle& row)
    {
        // Most cells look like the one before them (a column of a block).
        if (m_last && f == m_lastCell && row.fontColor == m_lastRow.fontColor && row.fontSize == m_lastRow.fontSize)
            return m_last;
        m_lastCell = f;
        m_lastRow = row;
        FormatKey key(f, row);
        auto it = m_cache.find(key);
        if (it != m_cache.end()) {
            m_last = it->second;
            return it->second;
        }

        lxw_format* fmt = workbook_add_format(m_wb);
        format_set_left(fmt, lxwBorder(f.edges[0]));
        format_set_top(fmt, lxwBorder(f.edges[1]));
        format_set_bottom(fmt, lxwBorder(f.edges[2]));
        format_set_right(fmt, lxwBorder(f.edges[3]));
        if (f.fill) {
            format_set_pattern(fmt, LXW_PATTERN_SOLID);
            format_set_bg_color(fmt, rgb(*f.fill));
        }
        if (f.halign == HAlign::Left)
            format_set_align(fmt, LXW_ALIGN_LEFT);
        else if (f.halign == HAlign::Center)
            format_set_align(fmt, LXW_ALIGN_CENTER);
        if (f.valign == VAlign::Center)
            format_set_align(fmt, LXW_ALIGN_VERTICAL_CENTER);
        else if (f.valign == VAlign::Top)
            format_set_align(fmt, LXW_ALIGN_VERTICAL_TOP);
        if (row.fontColor)
            format_set_font_color(fmt, rgb(*row.fontColor));
        if (row.fontSize)
            format_set_font_size(fmt, *row.fontSize);
        if (!f.numberFormat.isEmpty())
            format_set_num_format(fmt, f.numberFormat.toUtf8().constData());
        m_cache.emplace(std::move(key), fmt);
        m_last = fmt;
        return fmt;
    }

private:
    lxw_workbook* m_wb;
    std::map<FormatKey, lxw_format*> m_cache;
    // The last look asked for and its format.
    CellFormat m_lastCell;
    RowStyle m_lastRow;
    lxw_format* m_last = nullptr;
};

void check(lxw_error e, const QString& what)
{
    if (e != LXW_NO_ERROR)
        throw SheetFileError(QString(), what + ": " + QString::fromUtf8(lxw_strerror(e)));
}

// The same for a step at a cell or range ("cell A1", "merge A4:A9"): its
// address is only spelled out on a failure, a sheet writes many cells.
void check(lxw_error e, const char* what, const Range& at)
{
    if (e != LXW_NO_ERROR)
        check(e, QLatin1String(what) + u' ' + at.address());
}

QByteArray pngOf(QImage image)
{
    // 96 dpi, so the sizes below are screen pixels.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!image.save(&buf, "PNG"))
        throw SheetFileError(QString(), QStringLiteral("a picture cannot be converted to PNG"));
    return png;
}

// The footer's codes: &L &C &R sections, &P page, &N pages; a literal "&"
// is "&&". Excel refuses a header or footer over 255 characters.
QByteArray footerText(const PageFooter& f)
{
    auto literal = [](QString t, int max) {
        t = t.left(max);
        return t.replace('&', QStringLiteral("&&"));
    };
    const QString text = QStringLiteral("&L%1&C%2&R第 &P 页 / 共 &N 页  导出 %3")
                             .arg(literal(f.project, 80), literal(f.sheetName, 60),
                                  f.exported.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return text.toUtf8();
}

// The shop prints these sheets on A4: landscape, all columns on the width of
// one page, as many pages down as the rows need, the title rows on each.
void setUpPages(lxw_worksheet* ws, const PageSetup& page)
{
    constexpr uint8_t kA4 = 9;
    worksheet_set_paper(ws, kA4);
    worksheet_set_landscape(ws);
    worksheet_fit_to_pages(ws, 1, 0);
    if (page.titleFirstRow > 0)
        check(worksheet_repeat_rows(ws, lxw_row_t(page.titleFirstRow - 1), lxw_row_t(page.titleLastRow - 1)),
              QStringLiteral("title rows"));
    if (page.footer) {
        const QByteArray footer = footerText(*page.footer);
        check(worksheet_set_footer(ws, footer.constData()), QStringLiteral("footer"));
    }
}

void writeSheet(lxw_workbook* wb, Formats& formats, const Sheet& sheet)
{
    const QByteArray name = sheet.name().toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
    if (!ws)
        throw SheetFileError(QString(), QStringLiteral("sheet name refused: %1").arg(sheet.name()));

    setUpPages(ws, sheet.pageSetup());

    const QMap<int, double> widths = sheet.fittedColumnWidths();
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        check(worksheet_set_column(ws, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1), it.value(), nullptr),
              QStringLiteral("column width"));

    // Rows with a font of their own, a height set, or pictures to hold.
    const QMap<int, RowStyle>& rows = sheet.rows();
    QList<int> styledRows = rows.keys() + sheet.rowHeights().keys();
    std::sort(styledRows.begin(), styledRows.end());
    styledRows.erase(std::unique(styledRows.begin(), styledRows.end()), styledRows.end());
    for (int r : styledRows) {
        const RowStyle style = rows.value(r);
        lxw_format* rowFormat = (style.fontColor || style.fontSize) ? formats.get({}, style) : nullptr;
        check(worksheet_set_row(ws, lxw_row_t(r - 1), sheet.rowHeight(r), rowFormat), QStringLiteral("row height"));
    }

    // Merges first: their blank cells then take each cell's own format, so a
    // merged range keeps its per-edge borders.
    for (const Range& m : sheet.merges()) {
        check(worksheet_merge_range(ws, lxw_row_t(m.top - 1), lxw_col_t(m.left - 1), lxw_row_t(m.bottom - 1),
                                    lxw_col_t(m.right - 1), "", formats.get({}, sheet.rowStyle(m.top))),
              "merge", m);
        for (int r = m.top; r <= m.bottom; ++r)
            for (int c = m.left; c <= m.right; ++c) {
                if (!sheet.cell(r, c))
                    worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), formats.get({}, sheet.rowStyle(r)));
            }
    }

    int styleRow = 0;
    RowStyle style;
    sheet.forEachCell([&](int r, int c, const Cell& cell) {
        if (r != styleRow) {
            style = sheet.rowStyle(r);
            styleRow = r;
        }
        lxw_format* fmt = formats.get(cell.format, style);
        const auto row = lxw_row_t(r - 1);
        const auto col = lxw_col_t(c - 1);
        switch (cell.kind) {
        case Cell::Kind::Text:
            check(worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(), fmt), "cell",
                  Range::cell(r, c));
            break;
        case Cell::Kind::Number:
            check(worksheet_write_number(ws, row, col, cell.number, fmt), "cell", Range::cell(r, c));
            break;
        case Cell::Kind::Empty:
            worksheet_write_blank(ws, row, col, fmt);
            break;
        }
    });

    for (const Picture& p : sheet.pictures()) {
        if (p.image.isNull())
            continue;
        const PixelRect target = sheet.pictureRect(p, widths);
        const QByteArray png = pngOf(p.image);
        QByteArray description = (p.name.isEmpty() ? QStringLiteral("picture") : p.name).toUtf8();
        lxw_image_options opt{};
        opt.x_offset = p.dx;
        opt.y_offset = p.dy;
        opt.x_scale = double(target.width) / p.image.width();
        opt.y_scale = double(target.height) / p.image.height();
        opt.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        opt.description = description.data();
        check(worksheet_insert_image_buffer_opt(ws, lxw_row_t(p.row - 1), lxw_col_t(p.col - 1),
                                                reinterpret_cast<const unsigned char*>(png.constData()),
                                                size_t(png.size()), &opt),
              QStringLiteral("picture at %1").arg(Range::cell(p.row, p.col).address()));
    }
}

} // namespace

void probeWritable(const QString& path)
{
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw SheetFileError(path, file.errorString());
    file.close();
    if (!existed)
        file.remove();
}

void writeXlsx(const QList<const Sheet*>& sheets, const QString& path)
{
    probeWritable(path);
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb)
        throw SheetFileError(path, QStringLiteral("the workbook cannot be created"));
    try {
        Formats formats(wb);
        for (const Sheet* s : sheets)
            writeSheet(wb, formats, *s);
    } catch (const SheetFileError& e) {
        // The checks know what failed, not the file.
        workbook_close(wb);
        QFile::remove(path);
        throw SheetFileError(path, e.reason);
    } catch (...) {
        workbook_close(wb);
        QFile::remove(path);
        throw;
    }
    errno = 0;
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(path);
        const QString system = errno ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
        throw SheetFileError(path, system.isEmpty() ? QString::fromUtf8(lxw_strerror(e))
                                                    : QString::fromUtf8(lxw_strerror(e)) + " (" + system + ")");
    }
}

} // namespace sheets
