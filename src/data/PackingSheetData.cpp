/*
 * Builds the header values and block rows of the main-material packing sheet. Handrail and
 * crosspiece blocks go through rowsByOrderNumber. It reads rows grouped with each group's suit
 * order number, folds rows of one group together with their counts summed, and collects SizeSuit
 * entries. ordersBySize and addOrderNumbers then attach each size's joined order numbers and sort
 * the rows. Column, craft and standpipe blocks come from one grouped statement each. packingSum
 * and packingHasGlass read those row sets, and readPackingHeader formats the project totals as
 * text.
 */
#include "PackingSheetData.h"

#include "DM.h"
#include "FeedingParams.h"
#include "Lookups.h"
#include "Views.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

QString plainNumber(double v)
{
    // With up to 15 significant digits and no trailing zeros, 12.5 prints "12.5" and 3.0 prints
    // "3".
    return QString::number(v, 'g', 15);
}

// A whole number read from the database; PostgreSQL's sums of integers are
// numerics.
qint64 wholeNumber(const QVariant& v)
{
    bool whole = false;
    const qint64 n = v.toLongLong(&whole);
    // When the value does not convert as a whole number, its double is rounded with halves away
    // from zero, so 2.5 gives 3.
    return whole ? n : qint64(std::llround(v.toDouble()));
}

// Equal as GROUP BY takes it: NULL only equals NULL (an empty text is not
// NULL, though QVariant would call the two equal).
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.isNull() == b.isNull() && a == b;
}

} // namespace

void addOrderNumbers(RecordSet& rows, const QHash<double, QString>& bySize)
{
    // Each row looks up its orderNum by its Size as a double. A size absent from bySize gets an
    // empty text.
    const int sizeCol = rows.column("Size");
    rows.fields << QStringLiteral("orderNum");
    for (auto& row : rows.rows)
        row << bySize.value(row[sizeCol].toDouble());
    // The appended orderNum is the last field.
    const int orderCol = int(rows.fields.size()) - 1;
    const int materialCol = rows.column("mainmater");
    // The sort keys of each row taken once, not once per comparison.
    struct Key {
        QString material;
        long long leading;
        QString orders;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(rows.rows.size()));
    for (const auto& row : rows.rows) {
        const QString orders = row[orderCol].toString();
        keys.push_back({row[materialCol].toString(), leadingNumber(orders), orders});
    }
    // Indices are sorted rather than rows, so each row is moved only once, after the order is
    // known.
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Material compares as QString text. Ties then go to the leading number, so "9,10" (9) comes
    // before "12" (12), although as text "12" sorts first. The stable sort keeps the read order
    // for rows equal in all keys.
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        const Key& ka = keys[size_t(a)];
        const Key& kb = keys[size_t(b)];
        if (ka.material != kb.material)
            return ka.material < kb.material;
        if (ka.leading != kb.leading)
            return ka.leading < kb.leading;
        // Rows with the same leading number fall back to the full text: "3" before "3,5".
        return ka.orders < kb.orders;
    });
    QVector<QVector<QVariant>> sorted;
    sorted.reserve(rows.rows.size());
    for (qsizetype i : order)
        sorted.push_back(std::move(rows.rows[i]));
    // The moved-from originals are discarded here, replaced by the sorted vector.
    rows.rows = std::move(sorted);
}

QHash<double, QString> ordersBySize(std::vector<SizeSuit> suits)
{
    auto sameSuit = [](const SizeSuit& a, const SizeSuit& b) {
        // firstBill is left out, so entries differing only in bill count as duplicates.
        return a.size == b.size && a.isNull == b.isNull && a.suit == b.suit;
    };
    // Duplicates end up adjacent with their lowest bill first, and null suits come before non-null
    // ones of the same size. std::unique therefore keeps the entry with the lowest bill.
    std::sort(suits.begin(), suits.end(), [](const SizeSuit& a, const SizeSuit& b) {
        if (a.size != b.size)
            return a.size < b.size;
        if (a.isNull != b.isNull)
            return a.isNull;
        if (a.suit != b.suit)
            return a.suit < b.suit;
        return a.firstBill < b.firstBill;
    });
    suits.erase(std::unique(suits.begin(), suits.end(), sameSuit), suits.end());
    // The re-sort by size and then first bill lists each size's suits in the order of their
    // earliest bill.
    std::stable_sort(suits.begin(), suits.end(), [](const SizeSuit& a, const SizeSuit& b) {
        return a.size != b.size ? a.size < b.size : a.firstBill < b.firstBill;
    });
    QHash<double, QString> bySize;
    // Example: size 1200 with A (bill 5), B (bill 3) and A (bill 7) reduces to A(5) and B(3), is
    // ordered B, A, and gives "B,A".
    for (size_t i = 0; i < suits.size(); ++i) {
        if (i == 0 || suits[i].size != suits[i - 1].size)
            bySize.insert(suits[i].size, suits[i].suit);
        else
            bySize[suits[i].size] += u',' + suits[i].suit;
    }
    return bySize;
}

namespace {

// The rows of a block listed by order number (handrails, crosspieces). The
// statement groups by the block's fields and the suit order number too, so
// that one pass over the project's rows gives both the block's rows and
// each size's order numbers (a statement of their own read the rows once
// more). The groups lead the order, so the rows of one group come
// together; their sums are added up here, whole numbers, the same in any
// grouping. The groups are also the listing order, so that SQLite sorts
// once; the material last only orders rows alike in all else, and
// addOrderNumbers sorts by material first anyway.
RecordSet rowsByOrderNumber(TDM& dm, int projectID, const QString& view, const QString& columns,
                            const QStringList& groups, const QStringList& sums)
{
    const QString grouping = groups.join(QStringLiteral(", "));
    // The statement returns one row per group and suit order number, with suitOrder and firstBill
    // as the last two fields.
    RecordSet read = RecordSet::read(
        dm,
        QStringLiteral("SELECT %1, SuitOrderNum AS suitOrder, MIN(DetailBillID) AS firstBill FROM %2 "
                       "WHERE projectID = ? GROUP BY %3, SuitOrderNum ORDER BY %3, SuitOrderNum")
            .arg(columns, view, grouping),
        {projectID});
    // Column indices are looked up once, not per row.
    std::vector<int> groupCols, sumCols;
    for (const QString& g : groups)
        groupCols.push_back(read.column(g));
    for (const QString& f : sums)
        sumCols.push_back(read.column(f));
    const int sizeCol = read.column("Size"), suitCol = read.column("suitOrder"), billCol = read.column("firstBill");
    RecordSet rows;
    // Dropping the last two fields relies on suitOrder and firstBill coming last in the select
    // list.
    rows.fields = read.fields.mid(0, read.fields.size() - 2);   // without suitOrder and firstBill
    std::vector<SizeSuit> suits;
    suits.reserve(size_t(read.rows.size()));
    for (auto& row : read.rows) {
        const QVariant& suit = row[suitCol];
        // Every read row gives a SizeSuit, including the rows folded into an earlier one, so no
        // suit of a size is lost.
        suits.push_back({row[sizeCol].toDouble(), suit.isNull(), suit.toString(), row[billCol].toLongLong()});
        QVector<QVariant>* last = rows.rows.isEmpty() ? nullptr : &rows.rows.last();
        // Rows of one group arrive next to each other because the group fields lead the ORDER BY.
        // Comparing with the last kept row is therefore enough.
        if (last && std::all_of(groupCols.cbegin(), groupCols.cend(),
                                [&](int c) { return sameValue((*last)[c], row[c]); })) {
            for (int c : sumCols) {
                // As SUM: NULL adds nothing.
                QVariant& total = (*last)[c];
                // Example: 4 and NULL stay 4, NULL and 3 become 3, and 4 and 3 become the whole
                // number 7.
                if (!row[c].isNull())
                    total = total.isNull() ? row[c] : QVariant(qlonglong(wholeNumber(total) + wholeNumber(row[c])));
            }
            continue;
        }
        // Trimming the row to rows.fields drops its suitOrder and firstBill values.
        row.resize(rows.fields.size());
        rows.rows.push_back(std::move(row));
    }
    // Order numbers are added after folding, so each folded row carries all suits of its size.
    addOrderNumbers(rows, ordersBySize(std::move(suits)));
    return rows;
}

} // namespace

long long leadingNumber(const QString& orderNum)
{
    long long n = 0;
    for (QChar c : orderNum) {
        // QChar::isDigit also accepts digits of other scripts, so the code check keeps to ASCII
        // 0-9.
        if (!c.isDigit() || c.unicode() > 127)
            break;
        n = n * 10 + (c.unicode() - '0');
        // The cap prevents overflow: "12345678901234" stops after 13 digits and gives
        // 1234567890123.
        if (n > 1'000'000'000'000LL)
            break;
    }
    return n;
}

PackingHeader readPackingHeader(TDM& dm, int projectID, int userID)
{
    PackingHeader h;
    h.customer = getProjectName(dm, projectID);
    h.orderDate = getStartDate(dm, projectID);
    h.shippingDate = getEndDate(dm, projectID);
    const ProjectMeasures t = projectMeasures(dm, projectID);
    h.totalMeters = plainNumber(t.totalMeters);
    // Weight and powder are shown with two decimals. Powder is the user's powder setting times the
    // project's total surface.
    h.totalWeight = QString::number(t.totalWeight, 'f', 2);
    h.powder = QString::number(getSetPowder(dm, userID) * t.totalSurface, 'f', 2);
    h.totalInputLength = plainNumber(t.totalInputLength);
    h.guardrailSets = t.guardrailSets;
    h.bmpPath = getBmpPath(dm, userID);
    // A path of only whitespace counts as unset.
    if (h.bmpPath.trimmed().isEmpty())
        h.bmpPath = kDefaultHeaderPicture;
    h.hasDrilling = projectHasDrilling(dm, projectID);
    return h;
}

QString packingSum(const RecordSet& rows, const QString& field, const QString& onlyOrder)
{
    const int column = rows.column(field);
    // -1 means no filter; the mainmaterorder column is looked up only when an order is given.
    const int orderColumn = onlyOrder.isEmpty() ? -1 : rows.column(QStringLiteral("mainmaterorder"));
    qint64 sum = 0;
    bool any = false;
    for (const auto& row : rows.rows) {
        if (orderColumn >= 0 && row[orderColumn].toString() != onlyOrder)
            continue;
        // A NULL field adds 0, since it converts to 0.0 and rounds to 0.
        sum += wholeNumber(row[column]);
        any = true;
    }
    // Without matching rows the result is empty text rather than "0".
    return any ? QString::number(sum) : QString();
}

bool packingHasGlass(const RecordSet& standpipeRows)
{
    const int orderColumn = standpipeRows.column(QStringLiteral("mainmaterorder"));
    // Glass rows are those whose mainmaterorder is "e".
    return std::any_of(standpipeRows.rows.cbegin(), standpipeRows.rows.cend(),
                       [orderColumn](const auto& row) { return row[orderColumn].toString() == kGlassRows; });
}

RecordSet packingHandrailRows(TDM& dm, int projectID)
{
    // Handrail rows keep apart by size, model, shape, colour and material, and totalfield and
    // totalcount are summed within each.
    return rowsByOrderNumber(dm, projectID, QStringLiteral("mainMaterFeed11_view"),
                             QStringLiteral("GuardrailColor, modename, ShapeType, Size, SUM(totalfield) AS totalfield, "
                                            "SUM(totalcount) AS totalcount, mainmater"),
                             {QStringLiteral("Size"), QStringLiteral("modename"), QStringLiteral("ShapeType"),
                              QStringLiteral("GuardrailColor"), QStringLiteral("mainmater")},
                             {QStringLiteral("totalfield"), QStringLiteral("totalcount")});
}

RecordSet packingProjectRows(TDM& dm, int projectID)
{
    // The project id is bound twice, once for each placeholder the statement takes.
    return RecordSet::read(dm, projectPackingRowsSql(dm), {projectID, projectID});
}

RecordSet packingColumnRows(TDM& dm, int projectID)
{
    // Listed by material, model, size and colour: the grouping in that
    // order, so that SQLite sorts once.
    return RecordSet::read(dm,
                           QStringLiteral("SELECT GuardrailColor, modename, ShapeType, '' AS orderNum, Size, "
                                          "SUM(totalfield) AS totalfield, SUM(totalcount) AS totalcount, "
                                          "SUM(publicColumns) AS publicColumns, "
                                          "SUM(totalcount) - SUM(publicColumns) AS totalColumns, mainmater "
                                          "FROM mainMaterFeed12_view WHERE projectID = ? "
                                          "GROUP BY %1 ORDER BY %1")
                               .arg(QStringLiteral("mainmater, modename, ShapeType, Size, GuardrailColor")),
                           {projectID});
}

RecordSet packingColumnCraftRows(TDM& dm, int projectID)
{
    // Each row's count times GuardrailPin, both as integerExpr makes them, is summed per craft
    // name and size, for column craft rows only. Crafts are listed in the order their first row
    // was entered.
    return RecordSet::read(dm,
                           QStringLiteral("SELECT craftworkName, SUM(%1 * %2) AS craftworkCountSUM, craftworkSize, "
                                          "mainmaterialType FROM mainmaterialcraftwork "
                                          "WHERE mainmaterialType = ? AND projectID = ? "
                                          "GROUP BY craftworkName, craftworkSize, mainmaterialType "
                                          "ORDER BY MIN(mainmaterialcraftworkID)")
                               .arg(integerExpr(dm, "craftworkCount"), integerExpr(dm, "GuardrailPin")),
                           {QStringLiteral("立柱"), projectID});
}

RecordSet packingCrosspieceRows(TDM& dm, int projectID)
{
    // The hole count and position join the grouping, so crosspieces differing in holes stay
    // separate rows. holeTotal is summed with the counts.
    return rowsByOrderNumber(
        dm, projectID, QStringLiteral("mainMaterFeed13_view"),
        QStringLiteral("GuardrailColor, modename, ShapeType, Size, SUM(totalfield) AS totalfield, "
                       "SUM(totalcount) AS totalcount, CrosspieceHoleNum, CrosspieceHolePosition, mainmater, "
                       "SUM(totalfield * holeCount) AS holeTotal"),
        {QStringLiteral("Size"), QStringLiteral("modename"), QStringLiteral("ShapeType"),
         QStringLiteral("GuardrailColor"), QStringLiteral("CrosspieceHoleNum"),
         QStringLiteral("CrosspieceHolePosition"), QStringLiteral("mainmater")},
        {QStringLiteral("totalfield"), QStringLiteral("totalcount"), QStringLiteral("holeTotal")});
}

RecordSet packingStandpipeRows(TDM& dm, int projectID)
{
    // Bar sizes are numbers, glass sizes texts ("800x600"): one text column
    // for both; bars keep their numeric order through sizeKey.
    const QString barSize = dm.isPostgres() ? QStringLiteral("CAST(Size AS TEXT)") : QStringLiteral("Size");
    // All bar rows ("d") come before glass rows ("e"). Bars sort by their numeric sizeKey, while
    // glass, whose sizeKey is 0, sorts by Size text and then model.
    return RecordSet::read(
        dm,
        QStringLiteral("SELECT GuardrailColor, modename, ShapeType, '' AS orderNum, %1 AS Size, "
                       "SUM(totalfield) AS totalfield, SUM(totalcount) AS totalcount, 'd' AS mainmaterorder, "
                       "StandPipeSpace, mainmater, Size AS sizeKey FROM mainMaterFeed15_view WHERE projectID = ? "
                       "GROUP BY modename, ShapeType, Size, projectID, GuardrailColor, mainmater, StandPipeSpace "
                       "UNION ALL "
                       "SELECT GuardrailColor, modename, ShapeType, '' AS orderNum, Size, "
                       "SUM(totalfield) AS totalfield, SUM(totalcount) AS totalcount, 'e' AS mainmaterorder, "
                       "StandPipeSpace, mainmater, 0 AS sizeKey FROM mainMaterFeed17_view WHERE projectID = ? "
                       "GROUP BY modename, ShapeType, Size, projectID, GuardrailColor, mainmater, StandPipeSpace "
                       "ORDER BY mainmaterorder, orderNum, sizeKey, Size, modename")
            .arg(barSize),
        {projectID, projectID});
}
