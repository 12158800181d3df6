#include "Workbook.h"

#include "core/Numeric.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

int columnNumber(const QString& letters)
{
    int n = 0;
    for (QChar c : letters)
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n;
}

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

int edgeIndex(Edge e)
{
    switch (e) {
    case Edge::Left: return 0;
    case Edge::Top: return 1;
    case Edge::Bottom: return 2;
    case Edge::Right: return 3;
    default: return -1;
    }
}

} // namespace

Range Range::parse(const QString& address)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z]{1,3})([0-9]+)(?::([A-Za-z]{1,3})([0-9]+))?\\s*$"));
    const auto m = re.match(address);
    if (!m.hasMatch())
        throw SheetError(QStringLiteral("not a cell address: %1").arg(address));
    Range r;
    r.left = columnNumber(m.captured(1));
    r.top = m.captured(2).toInt();
    r.right = m.captured(3).isEmpty() ? r.left : columnNumber(m.captured(3));
    r.bottom = m.captured(4).isEmpty() ? r.top : m.captured(4).toInt();
    if (r.top < 1 || r.bottom < r.top || r.right < r.left)
        throw SheetError(QStringLiteral("not a cell address: %1").arg(address));
    return r;
}

QString columnName(int col)
{
    QString s;
    while (col > 0) {
        const int d = (col - 1) % 26;
        s.prepend(QChar('A' + d));
        col = (col - 1) / 26;
    }
    return s;
}

QString Range::address() const
{
    const QString a = columnName(left) + QString::number(top);
    return isSingleCell() ? a : a + ':' + columnName(right) + QString::number(bottom);
}

namespace {

// "0.00" -> 2 decimals, "0.0%" -> 1 decimal of the share in per cent; General
// shows up to 15 significant digits without trailing zeros.
QString formatNumber(double value, const QString& format)
{
    if (format.isEmpty())
        return generalNumberText(value);
    const bool percent = format.endsWith('%');
    const qsizetype dot = format.indexOf('.');
    const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1 - (percent ? 1 : 0));
    const QString shown = QString::number(percent ? value * 100 : value, 'f', decimals);
    return percent ? shown + '%' : shown;
}

} // namespace

QString Cell::displayText() const
{
    switch (kind) {
    case Kind::Text: return text;
    case Kind::Number: return formatNumber(number, format.numberFormat);
    default: return {};
    }
}

double textWidth(const QString& text)
{
    // Code point by code point, as toUcs4() would give them, without the copy.
    double w = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        w += isWide(c) ? 2.0 : 1.0;
    }
    return w;
}

Cell& Sheet::at(int row, int col)
{
    if (row < 1 || col < 1)
        throw SheetError(QStringLiteral("no cell at row %1, column %2").arg(row).arg(col));
    if (size_t(row) > m_cells.size())
        m_cells.resize(size_t(row));
    std::vector<std::optional<Cell>>& line = m_cells[size_t(row - 1)];
    if (size_t(col) > line.size())
        line.resize(size_t(col));
    std::optional<Cell>& slot = line[size_t(col - 1)];
    if (!slot) {
        slot.emplace();
        m_lastColumn = std::max(m_lastColumn, col);
    }
    return *slot;
}

template<class F> void Sheet::forEach(const Range& range, F f)
{
    for (int r = range.top; r <= range.bottom; ++r)
        for (int c = range.left; c <= range.right; ++c)
            f(r, c, at(r, c));
}

void Sheet::setText(int row, int col, const QString& text)
{
    Cell& c = at(row, col);
    c.kind = text.isEmpty() ? Cell::Kind::Empty : Cell::Kind::Text;
    c.text = text;
}

void Sheet::setNumber(int row, int col, double value, const QString& numberFormat)
{
    Cell& c = at(row, col);
    c.kind = Cell::Kind::Number;
    c.number = value;
    c.text.clear();
    c.format.numberFormat = numberFormat;
}

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// -?[0-9]+(\.[0-9]+)? and nothing else: asked for every number cell of a
// sheet, so without a pattern match.
bool isPlainDecimal(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && t[i] == u'-')
        ++i;
    const qsizetype whole = i;
    while (i < n && isDigit(t[i]))
        ++i;
    if (i == whole)
        return false;
    if (i == n)
        return true;
    if (t[i] != u'.')
        return false;
    const qsizetype fraction = ++i;
    while (i < n && isDigit(t[i]))
        ++i;
    return i > fraction && i == n;
}

// The value of a plain decimal. Whole numbers of up to 15 digits (the
// counts and most sizes) are read digit by digit: exact, as the general
// conversion gives them, at a fraction of its cost.
double plainDecimalValue(const QString& t)
{
    const bool negative = t.startsWith(u'-');
    const qsizetype digits = t.size() - (negative ? 1 : 0);
    if (digits > 15 || t.contains(u'.'))
        return t.toDouble();
    qint64 n = 0;
    for (qsizetype i = negative ? 1 : 0; i < t.size(); ++i)
        n = n * 10 + (t[i].unicode() - u'0');
    const double v = double(n);
    return negative ? -v : v;   // "-0" stays -0
}

} // namespace

void Sheet::setNumeric(int row, int col, const QString& text, const QString& numberFormat)
{
    const QString t = text.trimmed();
    if (isPlainDecimal(t))
        setNumber(row, col, plainDecimalValue(t), numberFormat);
    else
        setText(row, col, text);
}

const Cell* Sheet::cell(int row, int col) const
{
    if (row < 1 || col < 1 || size_t(row) > m_cells.size())
        return nullptr;
    const std::vector<std::optional<Cell>>& line = m_cells[size_t(row - 1)];
    if (size_t(col) > line.size() || !line[size_t(col - 1)])
        return nullptr;
    return &*line[size_t(col - 1)];
}

QString Sheet::text(int row, int col) const
{
    const Cell* c = cell(row, col);
    return c ? c->displayText() : QString();
}

void Sheet::merge(const Range& range)
{
    if (range.isSingleCell())
        return;
    if (const Range* m = overlappingMerge(range))
        throw SheetError(QStringLiteral("merge %1 overlaps merge %2").arg(range.address(), m->address()));
    // A merged range shows one value: the upper-left-most one, moved to the
    // top-left cell (as a spreadsheet merges). Refuse to hide a second
    // value; copies of the shown one are dropped, the merge shows them.
    const Cell* shownCell = nullptr;
    int shownRow = 0, shownCol = 0;
    for (int r = range.top; r <= range.bottom && !shownCell; ++r)
        for (int c = range.left; c <= range.right && !shownCell; ++c) {
            if (!text(r, c).isEmpty()) {
                shownCell = cell(r, c);
                shownRow = r;
                shownCol = c;
            }
        }
    const QString shown = shownCell ? shownCell->displayText() : QString();
    for (int r = range.top; r <= range.bottom; ++r)
        for (int c = range.left; c <= range.right; ++c) {
            const QString t = text(r, c);
            if (!t.isEmpty() && t != shown)
                throw SheetError(QStringLiteral("merge %1 would hide the value of %2")
                                     .arg(range.address(), Range::cell(r, c).address()));
        }
    if (shownCell && (shownRow != range.top || shownCol != range.left)) {
        const Cell moved = *shownCell;
        Cell& topLeft = at(range.top, range.left);
        topLeft.kind = moved.kind;
        topLeft.text = moved.text;
        topLeft.number = moved.number;
    }
    for (int r = range.top; r <= range.bottom; ++r)
        for (int c = range.left; c <= range.right; ++c) {
            if ((r != range.top || c != range.left) && cell(r, c))
                setText(r, c, {});
        }
    for (int r = range.top; r <= range.bottom; ++r)
        m_mergesByRow[r][range.left] = m_merges.size();
    m_merges.append(range);
}

const Range* Sheet::closestMergeLeftOf(int row, int col) const
{
    const auto inRow = m_mergesByRow.find(row);
    if (inRow == m_mergesByRow.end())
        return nullptr;
    auto it = inRow->second.upper_bound(col);
    if (it == inRow->second.begin())
        return nullptr;
    return &m_merges[(--it)->second];
}

const Range* Sheet::overlappingMerge(const Range& range) const
{
    // Merges in a row do not overlap, so the one starting closest left of
    // the range's right edge also reaches furthest right: if it stops short
    // of the left edge, every other one does.
    for (int r = range.top; r <= range.bottom; ++r) {
        const Range* m = closestMergeLeftOf(r, range.right);
        if (m && m->right >= range.left)
            return m;
    }
    return nullptr;
}

void Sheet::mergeRuns(const Range& range)
{
    for (int c = range.left; c <= range.right; ++c) {
        int start = range.top;
        QString value = text(start, c);
        for (int r = range.top + 1; r <= range.bottom + 1; ++r) {
            const QString t = r <= range.bottom ? text(r, c) : QString();
            // An empty cell continues the run above it; a new value starts one.
            const bool ends = r > range.bottom || (!t.isEmpty() && t != value);
            if (!ends)
                continue;
            merge({start, c, r - 1, c});
            start = r;
            value = t;
        }
    }
}

QString Sheet::shownText(int row, int col) const
{
    const auto m = mergeAt(row, col);
    return m ? text(m->top, m->left) : text(row, col);
}

std::optional<Range> Sheet::mergeAt(int row, int col) const
{
    const Range* m = closestMergeLeftOf(row, col);
    if (m && m->right >= col)
        return *m;
    return std::nullopt;
}

void Sheet::setBorder(const Range& range, Edge edge, Border border)
{
    // Cells that share a line both carry it, so the line shows whichever
    // cell a reader looks at.
    switch (edge) {
    case Edge::Left:
        for (int r = range.top; r <= range.bottom; ++r)
            at(r, range.left).format.edges[0] = border;
        break;
    case Edge::Right:
        for (int r = range.top; r <= range.bottom; ++r)
            at(r, range.right).format.edges[3] = border;
        break;
    case Edge::Top:
        for (int c = range.left; c <= range.right; ++c)
            at(range.top, c).format.edges[1] = border;
        break;
    case Edge::Bottom:
        for (int c = range.left; c <= range.right; ++c)
            at(range.bottom, c).format.edges[2] = border;
        break;
    case Edge::InsideVertical:
        forEach(range, [&](int, int c, Cell& cell) {
            if (c < range.right)
                cell.format.edges[3] = border;
            if (c > range.left)
                cell.format.edges[0] = border;
        });
        break;
    case Edge::InsideHorizontal:
        forEach(range, [&](int r, int, Cell& cell) {
            if (r < range.bottom)
                cell.format.edges[2] = border;
            if (r > range.top)
                cell.format.edges[1] = border;
        });
        break;
    }
}

void Sheet::box(const Range& range)
{
    const Border thick{LineStyle::Continuous, Weight::Thick};
    for (Edge e : {Edge::Left, Edge::Top, Edge::Bottom, Edge::Right})
        setBorder(range, e, thick);
}

void Sheet::grid(const Range& range, Weight inner)
{
    // Inner lines first: the box then keeps its weight on the outer edges.
    setBorder(range, Edge::InsideVertical, {LineStyle::Continuous, inner});
    setBorder(range, Edge::InsideHorizontal, {LineStyle::Continuous, inner});
    box(range);
}

std::optional<Border> Sheet::border(int row, int col, Edge edge) const
{
    const int i = edgeIndex(edge);
    const Cell* c = cell(row, col);
    if (i < 0 || !c)
        return std::nullopt;
    return c->format.edges[size_t(i)];
}

void Sheet::fill(const Range& range, const QColor& color)
{
    forEach(range, [&](int, int, Cell& c) { c.format.fill = color; });
}

void Sheet::setHAlign(const Range& range, HAlign align)
{
    forEach(range, [&](int, int, Cell& c) { c.format.halign = align; });
}

void Sheet::setVAlign(const Range& range, VAlign align)
{
    forEach(range, [&](int, int, Cell& c) { c.format.valign = align; });
}

void Sheet::setRowHeight(int row, double points)
{
    m_rows[row].height = points;
}

void Sheet::setRowFont(int row, const QColor& color, std::optional<double> size)
{
    m_rows[row].fontColor = color;
    if (size)
        m_rows[row].fontSize = size;
}

namespace {

// A line of text below a picture drawn at its own size, and the gap above it.
constexpr int kTextLinePixels = 20;
constexpr int kPictureGapPixels = 3;

} // namespace

double Sheet::rowHeight(int row) const
{
    double points = m_rows.value(row).height.value_or(kDefaultRowHeight);
    for (const Picture& p : m_pictures) {
        if (!p.ownSize || p.row != row)
            continue;
        int pixels = p.dy + p.image.height() + kPictureGapPixels;
        if (!text(row, p.col).isEmpty())
            pixels += kTextLinePixels;
        points = std::max(points, pixels * 0.75);
    }
    return points;
}

QMap<int, double> Sheet::rowHeights() const
{
    QMap<int, double> heights;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (it->height)
            heights[it.key()] = rowHeight(it.key());
    for (const Picture& p : m_pictures) {
        const double h = rowHeight(p.row);
        if (h != kDefaultRowHeight)
            heights[p.row] = h;
    }
    return heights;
}

QMap<int, double> Sheet::fittedColumnWidths() const
{
    QMap<int, double> widths;
    for (const Picture& p : m_pictures) {
        if (!p.ownSize)
            continue;
        // dx + width + 5 pixels of margin = 7w + 5 pixels.
        const double w = (p.dx + p.image.width()) / 7.0;
        widths[p.col] = std::max({widths.value(p.col, 0.0), w, kDefaultColumnWidth});
    }
    // Column by column of a row: the widest text so far in a flat list,
    // moved into the map at the end (the same maxima in the same order).
    std::vector<double> widest;
    for (size_t r = 0; r < m_cells.size(); ++r) {
        const int row = int(r + 1);
        const auto style = m_rows.constFind(row);
        const double size = style == m_rows.cend() ? kDefaultFontSize : style->fontSize.value_or(kDefaultFontSize);
        const std::vector<std::optional<Cell>>& line = m_cells[r];
        for (size_t c = 0; c < line.size(); ++c) {
            if (!line[c] || line[c]->kind == Cell::Kind::Empty)
                continue;
            const Cell& cell = *line[c];
            const int col = int(c + 1);
            const QString number = cell.kind == Cell::Kind::Number ? cell.displayText() : QString();
            const QString& t = cell.kind == Cell::Kind::Number ? number : cell.text;
            if (t.isEmpty())
                continue;
            if (const Range* m = closestMergeLeftOf(row, col); m && m->right >= col && m->left != m->right)
                continue;
            // One character of padding, as a spreadsheet's fit leaves.
            const double w = textWidth(t) * size / kDefaultFontSize + 1.0;
            if (widest.size() < line.size())
                widest.resize(line.size(), 0.0);
            widest[c] = std::max({widest[c], w, kDefaultColumnWidth});
        }
    }
    for (size_t c = 0; c < widest.size(); ++c) {
        if (widest[c] == 0.0)
            continue;
        const int col = int(c + 1);
        widths[col] = std::max(widths.value(col, 0.0), widest[c]);
    }
    return widths;
}

int columnPixels(double width)
{
    return width < 1.0 ? int(width * 12 + 0.5) : int(width * 7 + 0.5) + 5;
}

int rowPixels(double points)
{
    return int(points * 4.0 / 3.0);
}

PixelRect Sheet::cellBox(int row, int col) const
{
    return cellBox(row, col, fittedColumnWidths());
}

PixelRect Sheet::cellBox(int row, int col, const QMap<int, double>& widths) const
{
    PixelRect box;
    for (int c = 1; c < col; ++c)
        box.x += columnPixels(widths.value(c, kDefaultColumnWidth));
    // Every row above at the default height, but those of another height.
    const QMap<int, double> heights = rowHeights();
    int others = 0;
    for (auto it = heights.cbegin(); it != heights.cend() && it.key() < row; ++it) {
        if (it.key() < 1)
            continue;
        box.y += rowPixels(it.value());
        ++others;
    }
    box.y += (std::max(0, row - 1) - others) * rowPixels(kDefaultRowHeight);
    box.width = columnPixels(widths.value(col, kDefaultColumnWidth));
    box.height = rowPixels(rowHeight(row));
    return box;
}

PixelRect Sheet::pictureRect(const Picture& p) const
{
    return pictureRect(p, fittedColumnWidths());
}

PixelRect Sheet::pictureRect(const Picture& p, const QMap<int, double>& widths) const
{
    const PixelRect box = cellBox(p.row, p.col, widths);
    if (p.ownSize)
        return {box.x + p.dx, box.y + p.dy, p.image.width(), p.image.height()};
    return {box.x + p.dx, box.y + p.dy, std::max(1, int(std::lround(box.width * p.widthShare)) + p.widthDelta),
            std::max(1, int(std::lround(box.height * p.heightShare)) + p.heightDelta)};
}

} // namespace sheets
