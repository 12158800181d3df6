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
    return QString::number(v, 'g', 15);
}

// Puts the suit order numbers of each size into orderNum and sorts as the
// sheet lists them. The order numbers come from one statement for the whole
// category instead of one call per row.
void addOrderNumbers(TDM& dm, RecordSet& rows, int projectID, int category)
{
    // By the size itself: both statements read it the same way, and a text
    // of every size (thousands) cost more than the rest of the sort.
    QHash<double, QString> bySize;
    for (const auto& [size, orders] : suitOrderNumsBySize(dm, projectID, category))
        bySize.insert(size, orders);
    const int sizeCol = rows.column("Size");
    rows.fields << QStringLiteral("orderNum");
    for (auto& row : rows.rows)
        row << bySize.value(row[sizeCol].toDouble());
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
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        const Key& ka = keys[size_t(a)];
        const Key& kb = keys[size_t(b)];
        if (ka.material != kb.material)
            return ka.material < kb.material;
        if (ka.leading != kb.leading)
            return ka.leading < kb.leading;
        return ka.orders < kb.orders;
    });
    QVector<QVector<QVariant>> sorted;
    sorted.reserve(rows.rows.size());
    for (qsizetype i : order)
        sorted.push_back(std::move(rows.rows[i]));
    rows.rows = std::move(sorted);
}

// The grouping of the handrail and crosspiece rows is also their order, so
// that SQLite sorts them once, not once to group and again to list. The
// material last only orders rows alike in all else, and addOrderNumbers
// sorts by material first anyway.
const QString kHandrailOrder = QStringLiteral("Size, modename, ShapeType, GuardrailColor, mainmater");
const QString kCrosspieceOrder =
    QStringLiteral("Size, modename, ShapeType, GuardrailColor, CrosspieceHoleNum, CrosspieceHolePosition, mainmater");

// The rows of a block listed by order number (handrails, crosspieces).
RecordSet rowsByOrderNumber(TDM& dm, int projectID, int category, const QString& sql)
{
    RecordSet rows = RecordSet::read(dm, sql, {projectID});
    addOrderNumbers(dm, rows, projectID, category);
    return rows;
}

} // namespace

long long leadingNumber(const QString& orderNum)
{
    long long n = 0;
    for (QChar c : orderNum) {
        if (!c.isDigit() || c.unicode() > 127)
            break;
        n = n * 10 + (c.unicode() - '0');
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
    h.totalWeight = QString::number(t.totalWeight, 'f', 2);
    h.powder = QString::number(getSetPowder(dm, userID) * t.totalSurface, 'f', 2);
    h.totalInputLength = plainNumber(t.totalInputLength);
    h.guardrailSets = t.guardrailSets;
    h.bmpPath = getBmpPath(dm, userID);
    if (h.bmpPath.trimmed().isEmpty())
        h.bmpPath = kDefaultHeaderPicture;
    h.hasDrilling = projectHasDrilling(dm, projectID);
    return h;
}

QString packingSum(const RecordSet& rows, const QString& field, const QString& onlyOrder)
{
    const int column = rows.column(field);
    const int orderColumn = onlyOrder.isEmpty() ? -1 : rows.column(QStringLiteral("mainmaterorder"));
    qint64 sum = 0;
    bool any = false;
    for (const auto& row : rows.rows) {
        if (orderColumn >= 0 && row[orderColumn].toString() != onlyOrder)
            continue;
        // A whole number; PostgreSQL's sums of integers are numerics.
        const QVariant& v = row[column];
        bool whole = false;
        const qint64 n = v.toLongLong(&whole);
        sum += whole ? n : qint64(std::llround(v.toDouble()));
        any = true;
    }
    return any ? QString::number(sum) : QString();
}

bool packingHasGlass(const RecordSet& standpipeRows)
{
    const int orderColumn = standpipeRows.column(QStringLiteral("mainmaterorder"));
    return std::any_of(standpipeRows.rows.cbegin(), standpipeRows.rows.cend(),
                       [orderColumn](const auto& row) { return row[orderColumn].toString() == kGlassRows; });
}

RecordSet packingHandrailRows(TDM& dm, int projectID)
{
    return rowsByOrderNumber(
        dm, projectID, 11,
        QStringLiteral("SELECT GuardrailColor, modename, ShapeType, Size, SUM(totalfield) AS totalfield, "
                       "SUM(totalcount) AS totalcount, mainmater FROM mainMaterFeed11_view WHERE projectID = ? "
                       "GROUP BY %1 ORDER BY %1")
            .arg(kHandrailOrder));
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
    return rowsByOrderNumber(
        dm, projectID, 13,
        QStringLiteral("SELECT GuardrailColor, modename, ShapeType, Size, SUM(totalfield) AS totalfield, "
                       "SUM(totalcount) AS totalcount, CrosspieceHoleNum, CrosspieceHolePosition, mainmater, "
                       "SUM(totalfield * holeCount) AS holeTotal "
                       "FROM mainMaterFeed13_view WHERE projectID = ? "
                       "GROUP BY %1 ORDER BY %1")
            .arg(kCrosspieceOrder));
}

RecordSet packingStandpipeRows(TDM& dm, int projectID)
{
    // Bar sizes are numbers, glass sizes texts ("800x600"): one text column
    // for both; bars keep their numeric order through sizeKey.
    const QString barSize = dm.isPostgres() ? QStringLiteral("CAST(Size AS TEXT)") : QStringLiteral("Size");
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
