#include "PackingBlocks.h"

#include "data/PackingSheetData.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace sheets {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A UTF-16 unit moved so that units compare as the code points they belong
// to: surrogates above the rest of the basic plane.
char16_t codePointOrder(char16_t u)
{
    if (u >= 0xD800 && u < 0xE000)
        return char16_t(u + 0x2000);
    if (u >= 0xE000)
        return char16_t(u - 0x800);
    return u;
}

int compareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (pa[i] != pb[i])
            return codePointOrder(pa[i].unicode()) < codePointOrder(pb[i].unicode()) ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A value as the database orders it, converted once per row and key rather
// than once per comparison (the sort compares a block's rows many times).
struct KeyValue {
    enum Kind { Null, Number, Text } kind = Null;
    bool whole = false;
    qlonglong integer = 0;
    double number = 0;
    QString text;
};

KeyValue keyOf(const QVariant& v)
{
    KeyValue k;
    if (v.isNull())
        return k;
    if (isNumber(v)) {
        k.kind = KeyValue::Number;
        k.whole = v.typeId() == QMetaType::LongLong;
        k.integer = k.whole ? v.toLongLong() : 0;
        k.number = v.toDouble();
        return k;
    }
    k.kind = KeyValue::Text;
    k.text = v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : v.toString();
    return k;
}

int compareKeys(const KeyValue& a, const KeyValue& b, bool nullsLast)
{
    if (a.kind != b.kind) {
        if (a.kind == KeyValue::Null || b.kind == KeyValue::Null)
            return (a.kind == KeyValue::Null) == nullsLast ? 1 : -1;
        // SQLite orders numbers before texts.
        return a.kind == KeyValue::Number ? -1 : 1;
    }
    switch (a.kind) {
    case KeyValue::Null:
        return 0;
    case KeyValue::Number:
        if (a.whole && b.whole)
            return a.integer == b.integer ? 0 : (a.integer < b.integer ? -1 : 1);
        return a.number == b.number ? 0 : (a.number < b.number ? -1 : 1);
    case KeyValue::Text:
        break;
    }
    return compareText(a.text, b.text);
}

// The block's rows of one category, grouped by `keys` in that order: the
// runs of equal keys after sorting.
struct Grouped {
    std::vector<qsizetype> order;
    std::vector<std::pair<size_t, size_t>> runs;
};

Grouped groupBy(const RecordSet& in, const std::vector<qsizetype>& rows, const std::vector<int>& keys, bool nullsLast)
{
    const size_t width = keys.size();
    std::vector<KeyValue> values;
    values.reserve(rows.size() * width);
    for (qsizetype i : rows)
        for (int c : keys)
            values.push_back(keyOf(in.rows[i][c]));
    auto compareRows = [&](size_t a, size_t b) {
        for (size_t k = 0; k < width; ++k)
            if (const int d = compareKeys(values[a * width + k], values[b * width + k], nullsLast))
                return d;
        return 0;
    };
    std::vector<size_t> sorted(rows.size());
    std::iota(sorted.begin(), sorted.end(), size_t(0));
    std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) { return compareRows(a, b) < 0; });
    Grouped g;
    g.order.reserve(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        g.order.push_back(rows[sorted[i]]);
        if (i == 0 || compareRows(sorted[i - 1], sorted[i]) != 0)
            g.runs.push_back({i, i + 1});
        else
            g.runs.back().second = i + 1;
    }
    return g;
}

qint64 sumOf(const RecordSet& in, const Grouped& g, std::pair<size_t, size_t> run, int col, int times = -1)
{
    qint64 sum = 0;
    for (size_t i = run.first; i < run.second; ++i) {
        const auto& row = in.rows[g.order[i]];
        sum += times < 0 ? row[col].toLongLong() : row[col].toLongLong() * row[times].toLongLong();
    }
    return sum;
}

struct Columns {
    // The rows of each block's category, found in one pass.
    std::map<int, std::vector<qsizetype>> byCategory;
    int category, material, model, shape, colour, suit, bill, size, sizeText, bays, pieces, shared, holes, holeNum,
        holeAt, space;
    explicit Columns(const RecordSet& in)
        : category(in.column("category")), material(in.column("mainmater")), model(in.column("modename")),
          shape(in.column("ShapeType")), colour(in.column("GuardrailColor")), suit(in.column("SuitOrderNum")),
          bill(in.column("DetailBillID")), size(in.column("Size")), sizeText(in.column("sizeText")),
          bays(in.column("totalfield")), pieces(in.column("totalcount")), shared(in.column("publicColumns")),
          holes(in.column("holeCount")), holeNum(in.column("CrosspieceHoleNum")),
          holeAt(in.column("CrosspieceHolePosition")), space(in.column("StandPipeSpace"))
    {
        for (qsizetype i = 0; i < in.rows.size(); ++i)
            byCategory[in.rows[i][category].toInt()].push_back(i);
    }
    const std::vector<qsizetype>& rowsOf(int categoryID) const
    {
        static const std::vector<qsizetype> none;
        const auto it = byCategory.find(categoryID);
        return it == byCategory.end() ? none : it->second;
    }
};

QStringList names(std::initializer_list<const char*> fields)
{
    QStringList out;
    for (const char* f : fields)
        out << QString::fromLatin1(f);
    return out;
}

// Handrails and crosspieces: listed by order number, each size's suit order
// numbers gathered from all its rows.
RecordSet byOrderNumber(const RecordSet& in, const Columns& c, int category, const std::vector<int>& keys,
                        bool crosspieces, bool nullsLast)
{
    const Grouped g = groupBy(in, c.rowsOf(category), keys, nullsLast);
    RecordSet out;
    out.fields = crosspieces ? names({"GuardrailColor", "modename", "ShapeType", "Size", "totalfield", "totalcount",
                                      "CrosspieceHoleNum", "CrosspieceHolePosition", "mainmater", "holeTotal"})
                             : names({"GuardrailColor", "modename", "ShapeType", "Size", "totalfield", "totalcount",
                                      "mainmater"});
    for (const auto& run : g.runs) {
        const auto& first = in.rows[g.order[run.first]];
        QVector<QVariant> row{first[c.colour], first[c.model], first[c.shape], first[c.size],
                              qlonglong(sumOf(in, g, run, c.bays)), qlonglong(sumOf(in, g, run, c.pieces))};
        if (crosspieces)
            row << first[c.holeNum] << first[c.holeAt] << first[c.material]
                << qlonglong(sumOf(in, g, run, c.bays, c.holes));
        else
            row << first[c.material];
        out.rows.push_back(std::move(row));
    }
    std::vector<SizeSuit> suits;
    suits.reserve(g.order.size());
    for (qsizetype i : g.order) {
        const auto& row = in.rows[i];
        const QVariant& suit = row[c.suit];
        suits.push_back({row[c.size].toDouble(), suit.isNull(), suit.toString(), row[c.bill].toLongLong()});
    }
    addOrderNumbers(out, ordersBySize(std::move(suits)));
    return out;
}

RecordSet columnRows(const RecordSet& in, const Columns& c, bool nullsLast)
{
    const Grouped g = groupBy(in, c.rowsOf(12), {c.material, c.model, c.shape, c.size, c.colour}, nullsLast);
    RecordSet out;
    out.fields = names({"GuardrailColor", "modename", "ShapeType", "orderNum", "Size", "totalfield", "totalcount",
                        "publicColumns", "totalColumns", "mainmater"});
    for (const auto& run : g.runs) {
        const auto& first = in.rows[g.order[run.first]];
        const qint64 pieces = sumOf(in, g, run, c.pieces), shared = sumOf(in, g, run, c.shared);
        out.rows.push_back({first[c.colour], first[c.model], first[c.shape], QString(), first[c.size],
                            qlonglong(sumOf(in, g, run, c.bays)), qlonglong(pieces), qlonglong(shared),
                            qlonglong(pieces - shared), first[c.material]});
    }
    return out;
}

// Vertical bars by numeric size, then glass by its size text; both then by
// model.
RecordSet standpipeRows(const RecordSet& in, const Columns& c, bool nullsLast)
{
    RecordSet out;
    out.fields = names({"GuardrailColor", "modename", "ShapeType", "orderNum", "Size", "totalfield", "totalcount",
                        "mainmaterorder", "StandPipeSpace", "mainmater", "sizeKey"});
    for (const bool glass : {false, true}) {
        const int size = glass ? c.sizeText : c.size;
        const Grouped g = groupBy(in, c.rowsOf(glass ? 17 : 15),
                                  {size, c.model, c.shape, c.colour, c.material, c.space}, nullsLast);
        for (const auto& run : g.runs) {
            const auto& first = in.rows[g.order[run.first]];
            out.rows.push_back({first[c.colour], first[c.model], first[c.shape], QString(), first[size],
                                qlonglong(sumOf(in, g, run, c.bays)), qlonglong(sumOf(in, g, run, c.pieces)),
                                glass ? kGlassRows : kBarRows, first[c.space], first[c.material],
                                glass ? QVariant(0) : first[c.size]});
        }
    }
    return out;
}

} // namespace

int sqlCompare(const QVariant& a, const QVariant& b, bool nullsLast)
{
    return compareKeys(keyOf(a), keyOf(b), nullsLast);
}

PackingBlocks groupPackingBlocks(const RecordSet& projectRows, bool nullsLast)
{
    const Columns c(projectRows);
    PackingBlocks blocks;
    blocks.handrails = byOrderNumber(projectRows, c, 11, {c.size, c.model, c.shape, c.colour, c.material}, false,
                                     nullsLast);
    blocks.columns = columnRows(projectRows, c, nullsLast);
    blocks.crosspieces = byOrderNumber(projectRows, c, 13,
                                       {c.size, c.model, c.shape, c.colour, c.holeNum, c.holeAt, c.material}, true,
                                       nullsLast);
    blocks.standpipes = standpipeRows(projectRows, c, nullsLast);
    return blocks;
}

} // namespace sheets
