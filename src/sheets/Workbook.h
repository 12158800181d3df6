#pragma once
// A workbook built in memory the way the production sheets are told: rows and
// columns counted from 1 (A = 1), ranges by address ("D1:K1") or corners,
// per-edge borders, fills, alignments, row fonts and heights, and pictures
// placed by a cell's box. Nothing here needs a spreadsheet application; the
// model is written out by writeXlsx (XlsxWriter.h).
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sheets {

// A sheet built against its own rules (an overlapping merge, a bad address).
struct SheetError : std::logic_error {
    explicit SheetError(const QString& m) : std::logic_error(m.toStdString()) {}
};

enum class LineStyle { Continuous, Dashed };
// The weights the sheets use: hairline, thin (the default of a border given
// only a line style), medium and thick.
enum class Weight { Hairline, Thin, Medium, Thick };
enum class HAlign { General, Left, Center };
enum class VAlign { Bottom, Center, Top };

// The four edges of a cell, and the two inner line sets of a range.
enum class Edge { Left, Top, Bottom, Right, InsideVertical, InsideHorizontal };

struct Border {
    LineStyle style = LineStyle::Continuous;
    Weight weight = Weight::Thin;
    bool operator==(const Border&) const = default;
};

struct Range {
    int top = 1, left = 1, bottom = 1, right = 1;
    // "A1", "D1:K1", "a3:k3" (letters in either case).
    static Range parse(const QString& address);
    static Range cell(int row, int col) { return {row, col, row, col}; }
    bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    bool intersects(const Range& o) const
    {
        return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
    }
    bool isSingleCell() const { return top == bottom && left == right; }
    QString address() const;
    bool operator==(const Range&) const = default;
};

// Column letters of a 1-based column number (1 = "A", 27 = "AA").
QString columnName(int col);

struct CellFormat {
    // Left, top, bottom, right.
    std::array<std::optional<Border>, 4> edges;
    std::optional<QColor> fill;
    HAlign halign = HAlign::General;
    VAlign valign = VAlign::Bottom;
    // How a number shows: empty is the spreadsheet's General (1 as "1", 2.5
    // as "2.5"); "0.00" two decimals; "0.0%" a share as per cent.
    QString numberFormat;
    bool operator==(const CellFormat&) const = default;
};

struct Cell {
    enum class Kind { Empty, Text, Number } kind = Kind::Empty;
    QString text;
    double number = 0;
    CellFormat format;
    // The value as the sheet shows it: numbers in their number format,
    // without trailing zeros under General.
    QString displayText() const;
};

struct RowStyle {
    std::optional<double> height;   // points
    std::optional<QColor> fontColor;
    std::optional<double> fontSize; // points
};

// A picture placed over a cell: its top-left corner at the cell's top-left
// plus (dx, dy) pixels. Fitted: its size a share of the cell's box plus a few
// pixels (the header picture is "the box less 2 pixels"), the box taken from
// the final column widths and row heights. Own size: drawn at the image's
// pixel size, and its column and row grow so that it stays inside the cell
// with the cell's text below it.
struct Picture {
    QImage image;
    int row = 1, col = 1;
    int dx = 0, dy = 0;
    double widthShare = 1.0, heightShare = 1.0;
    int widthDelta = 0, heightDelta = 0;
    QString name;   // the file it came from, as alt text
    bool ownSize = false;

    static Picture atOwnSize(const QImage& image, int row, int col, int dx, int dy, const QString& name)
    {
        Picture p;
        p.image = image;
        p.row = row;
        p.col = col;
        p.dx = dx;
        p.dy = dy;
        p.name = name;
        p.ownSize = true;
        return p;
    }
};

// What a printed page carries at its foot: the project, the sheet's name,
// the page number and when the sheet was exported.
struct PageFooter {
    QString project;
    QString sheetName;
    QDateTime exported;
};

// Printing: always A4 landscape, all columns on the width of one page, as
// many pages down as needed. The title rows repeat at the top of every page.
struct PageSetup {
    int titleFirstRow = 0, titleLastRow = 0;   // 0: no rows repeat
    std::optional<PageFooter> footer;
};

// Pixel rectangle in sheet coordinates.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class Sheet {
public:
    explicit Sheet(QString name = QStringLiteral("Sheet1")) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }

    void setText(int row, int col, const QString& text);
    void setNumber(int row, int col, double value, const QString& numberFormat = {});
    // A field that holds a number: written as a number when its text is a
    // plain decimal ("32", "117.5", "-3"), else as the text it is (a glass
    // size "800x600", an empty field).
    void setNumeric(int row, int col, const QString& text, const QString& numberFormat = {});
    const Cell* cell(int row, int col) const;
    // Display text of a cell, empty when absent.
    QString text(int row, int col) const;

    // Refuses (SheetError) a range that overlaps a merge already made (such a
    // workbook would be damaged) and one that holds two different values (the
    // merge would hide one). The value moves to the top-left cell, as a
    // spreadsheet keeps the upper-left-most value; copies of it are cleared.
    // Merging one cell does nothing.
    void merge(const Range& range);
    // Merges, column by column, each run of rows that shows one value: a
    // value and the empty cells below it form one run, so a merge never
    // hides a value. Runs of one row stay unmerged.
    void mergeRuns(const Range& range);
    // What a reader sees at the cell: the merge's value inside a merge.
    QString shownText(int row, int col) const;
    const QList<Range>& merges() const { return m_merges; }
    // The merge that holds the cell, if any.
    std::optional<Range> mergeAt(int row, int col) const;

    void setBorder(const Range& range, Edge edge, Border border);
    // Thick continuous lines around the range.
    void box(const Range& range);
    // Boxed plus continuous inner lines of the given weight (thin unless told).
    void grid(const Range& range, Weight inner = Weight::Thin);
    std::optional<Border> border(int row, int col, Edge edge) const;

    void fill(const Range& range, const QColor& color);
    void setHAlign(const Range& range, HAlign align);
    void setVAlign(const Range& range, VAlign align);

    void setRowHeight(int row, double points);
    // The row's height in points: the one set, raised so that the pictures
    // drawn at their own size fit with a line of text below them.
    double rowHeight(int row) const;
    // Every row whose height is not the default one.
    QMap<int, double> rowHeights() const;
    void setRowFont(int row, const QColor& color, std::optional<double> size = {});
    RowStyle rowStyle(int row) const { return m_rows.value(row); }
    const QMap<int, RowStyle>& rows() const { return m_rows; }

    void addPicture(const Picture& picture) { m_pictures.append(picture); }
    const QList<Picture>& pictures() const { return m_pictures; }

    void setPageSetup(const PageSetup& setup) { m_page = setup; }
    void setTitleRows(int first, int last)
    {
        m_page.titleFirstRow = first;
        m_page.titleLastRow = last;
    }
    void setFooter(const PageFooter& footer) { m_page.footer = footer; }
    const PageSetup& pageSetup() const { return m_page; }

    // Used rows and columns (0 when the sheet is empty).
    int lastRow() const { return int(m_cells.size()); }
    int lastColumn() const { return m_lastColumn; }
    // Every cell that holds a value or a format, row by row and left to
    // right in a row: f(row, col, cell).
    template<class F> void forEachCell(F f) const
    {
        for (size_t r = 0; r < m_cells.size(); ++r)
            for (size_t c = 0; c < m_cells[r].size(); ++c)
                if (m_cells[r][c])
                    f(int(r + 1), int(c + 1), *m_cells[r][c]);
    }

    // Column widths in characters fitted to the texts: a CJK character counts
    // about twice a Latin one, a larger row font widens its texts; cells of a
    // merge over several columns do not count (as a spreadsheet's fit does).
    // A column holding pictures at their own size is wide enough for them.
    QMap<int, double> fittedColumnWidths() const;
    // Pixel geometry with the fitted widths (Calibri 11 metrics: a column of
    // w characters is w*7+5 pixels, a row of h points h*4/3 pixels).
    PixelRect cellBox(int row, int col) const;
    PixelRect pictureRect(const Picture& picture) const;
    // The same with the widths fittedColumnWidths() gave: a writer placing
    // every picture fits the columns once, not once per picture.
    PixelRect cellBox(int row, int col, const QMap<int, double>& widths) const;
    PixelRect pictureRect(const Picture& picture, const QMap<int, double>& widths) const;

private:
    Cell& at(int row, int col);
    template<class F> void forEach(const Range& range, F f);
    // The merge in the row that starts at or left of `col`, the closest one.
    const Range* closestMergeLeftOf(int row, int col) const;
    const Range* overlappingMerge(const Range& range) const;

    QString m_name;
    // The cells by row (index row - 1), each row by column (index col - 1):
    // a slot holds a cell once a value or a format was set on it. A sheet
    // is filled row by row and its rows are short, so finding a cell costs
    // two index steps instead of a search of a tree of every cell.
    std::vector<std::vector<std::optional<Cell>>> m_cells;
    int m_lastColumn = 0;
    QList<Range> m_merges;
    // Every row a merge spans, its merges by left column (index into
    // m_merges): finding the merge of a cell, or one a new merge would
    // overlap, looks at one entry per row instead of every merge.
    std::map<int, std::map<int, qsizetype>> m_mergesByRow;
    QMap<int, RowStyle> m_rows;
    QList<Picture> m_pictures;
    PageSetup m_page;
};

// Default sizes of the written workbook.
constexpr double kDefaultColumnWidth = 8.43;   // characters
constexpr double kDefaultRowHeight = 15.0;     // points
constexpr double kDefaultFontSize = 11.0;

// Display width of a text in character units: CJK and full-width forms count 2.
double textWidth(const QString& text);

// Sheet pixels (96 per inch) of a column of w characters and of a row of h
// points, as a spreadsheet lays them out with its default font.
int columnPixels(double width);
int rowPixels(double points);

} // namespace sheets
