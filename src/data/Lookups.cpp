/*
 * Implements the one-statement lookups and project totals declared in Lookups.h on a TDM. Helpers
 * in the anonymous namespace shape results: exists counts any returned value as a match, textOf
 * prints whole doubles without ".0", dateText normalises dates, and keyOf guards integer keys.
 * Each total is described once as a ProfileTotal, a category list plus a summed expression over
 * projectProfile_view. readTotal runs one total on its own. readMeasures places several as
 * filtered sums beside the guardrail-sets subquery in one statement, and projectMeasures and
 * projectTotals then read that statement's columns by position.
 */
#include "Lookups.h"

#include "DM.h"
#include "TypedResults.h"
#include "Views.h"

#include <QDate>
#include <QMetaType>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

bool exists(TDM& dm, const QString& sql, const QVariantList& params)
{
    // Every caller selects the constant 1, so a matching row gives a valid value and no row gives
    // an invalid QVariant.
    return dm.scalar(sql, params).isValid();
}

// A value as the windows show it: empty for NULL, whole numbers without ".0".
QString textOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Only doubles are reshaped: 12.0 gives "12", and 12.5 falls through to toString. The 1e15
    // bound keeps the value well inside qlonglong.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
    }
    return v.toString();
}

QString firstText(TDM& dm, const QString& sql, const QVariantList& params)
{
    return textOf(dm.scalar(sql, params));
}

double firstNumber(TDM& dm, const QString& sql, const QVariantList& params)
{
    return dm.scalar(sql, params).toDouble();   // NULL reads as 0
}

QString dateText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // A text value is cut to its first ten characters, so a "YYYY-MM-DD hh:mm:ss" text reads as
    // its date. A text that is still not an ISO date is returned as stored.
    const QDate d = v.typeId() == QMetaType::QString ? QDate::fromString(v.toString().left(10), Qt::ISODate)
                                                      : v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
}

// Model keys arrive as the texts stored in bills; a text that is no key
// finds nothing (and is never compared with an integer column).
std::optional<int> keyOf(const QString& text)
{
    bool ok = false;
    // The text is trimmed first: " 42 " gives 42, while "42a" or an empty text gives nothing, and
    // the caller then returns empty without querying.
    const int id = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

QString materialField(TDM& dm, const QString& modelID, const char* column)
{
    const auto id = keyOf(modelID);
    if (!id)
        return {};
    // column is placed in the statement text, not bound. Only the literal names passed by
    // getShapeType, getMaterialWidth and getMaterialLength reach it.
    return firstText(dm, QStringLiteral("SELECT %1 FROM mainmaterial WHERE mainmaterialID = ?").arg(column), {*id});
}

QString suitOrderList(TDM& dm, const char* view, int projectID, double size)
{
    // Grouping by order number with MIN(DetailBillID) lists each order once, in the order of its
    // first bill. For example, A in bills 5 and 7 and B in bill 3 give "B,A". Size is compared as
    // the bound double.
    QSqlQuery q = dm.run(QStringLiteral("SELECT SuitOrderNum, MIN(DetailBillID) AS firstBill FROM %1 "
                                        "WHERE projectID = ? AND Size = ? GROUP BY SuitOrderNum ORDER BY firstBill")
                             .arg(view),
                         {projectID, size});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out.join(',');
}

} // namespace

// --- materials ---

bool existsMainMaterial(TDM& dm, const QString& modelName, int category, const QString& shapeType)
{
    return exists(dm, "SELECT 1 FROM mainmaterial WHERE ModelName = ? AND MainMaterialTypeID = ? AND ShapeType = ?",
                  {modelName, category, shapeType});
}

bool existsPart(TDM& dm, int partsTypeId, const QString& partsName, const QString& partsModel, int exceptPartsID)
{
    return exists(dm,
                  "SELECT 1 FROM PartsTab WHERE PartsTypeID = ? AND partsName = ? AND COALESCE(PartsModel, '') = COALESCE(?, '') "
                  "AND partsID <> ?",
                  {partsTypeId, partsName, partsModel, exceptPartsID});
}

bool existsColour(TDM& dm, const QString& colorValue)
{
    return exists(dm, "SELECT 1 FROM colorTab WHERE ColorValue = ?", {colorValue});
}

QString storedBillColour(TDM& dm, int detailBillID)
{
    return dm.scalar("SELECT GuardrailColor FROM DetailBill WHERE DetailBillID = ?", {detailBillID}).toString();
}

bool isModelReferenced(TDM& dm, const QString& modelName, int category)
{
    const char* column = nullptr;
    // Categories 11, 12, 13, 15 and 17 each name their model in their own DetailBill column. Any
    // other category has no column, so it is never referenced.
    switch (category) {
    case 11: column = "handrailname"; break;
    case 12: column = "ColumnName"; break;
    case 13: column = "CrosspieceName"; break;
    case 15: column = "standpipeName"; break;
    case 17: column = "glassName"; break;
    default: return false;
    }
    return exists(dm, QStringLiteral("SELECT 1 FROM DetailBill WHERE %1 = ?").arg(column), {modelName});
}

QString getMaterialType(TDM& dm, const QString& modelName, int category)
{
    // When several rows share the name and category, ordering by mainmaterialID makes the lowest
    // key's value the answer.
    return firstText(dm, "SELECT materialType FROM mainmaterial WHERE ModelName = ? AND MainMaterialTypeID = ? "
                         "ORDER BY mainmaterialID",
                     {modelName, category});
}

QString findMaterialID(TDM& dm, const QString& modelName, const QString& shapeType, int category)
{
    return firstText(dm, "SELECT mainmaterialID FROM mainmaterial WHERE ModelName = ? AND ShapeType = ? "
                         "AND MainMaterialTypeID = ? ORDER BY mainmaterialID",
                     {modelName, shapeType, category});
}

QString getShapeType(TDM& dm, const QString& modelID)
{
    return materialField(dm, modelID, "ShapeType");
}

QString getMaterialWidth(TDM& dm, const QString& modelID)
{
    return materialField(dm, modelID, "Width");
}

QString getMaterialLength(TDM& dm, const QString& modelID)
{
    return materialField(dm, modelID, "length");
}

// --- bills ---

bool suitOrderExists(TDM& dm, int projectID, const QString& suitOrderNum)
{
    return exists(dm, "SELECT 1 FROM DetailBill WHERE SuitOrderNum = ? AND projectID = ?", {suitOrderNum, projectID});
}

bool projectHasBills(TDM& dm, int projectID)
{
    return exists(dm, "SELECT 1 FROM DetailBill WHERE projectID = ?", {projectID});
}

QString getResultSize(TDM& dm, int billID, const QString& modelName)
{
    // The lowest ResultID wins when the bill has several rows of that model.
    return firstText(dm, "SELECT Size FROM subfieldMaterResult WHERE DetailBillID = ? AND mainmaterialName = ? "
                         "ORDER BY ResultID",
                     {billID, modelName});
}

QString getLastBillID(TDM& dm)
{
    // PostgreSQL gives the last value of the serial sequence behind detailbill.detailbillid, which
    // is NULL and so empty before any bill is inserted. SQLite keeps the counter in
    // sqlite_sequence, where the name is compared in lower case.
    if (dm.isPostgres())
        return firstText(dm, "SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(?, ?) AS regclass))",
                         {"detailbill", "detailbillid"});
    return firstText(dm, "SELECT seq FROM sqlite_sequence WHERE LOWER(name) = ?", {"detailbill"});
}

QString nextConerSetNum(TDM& dm, int projectID)
{
    // Blank numbers are left out rather than counted as 0, and COALESCE turns a project without
    // numbers into 0 + 1 = 1. For example, "1", "3" and "" give 4.
    return firstText(dm,
                     QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM DetailBill WHERE projectID = ? "
                                    "AND TRIM(COALESCE(conerSetNum, '')) <> ''")
                         .arg(integerExpr(dm, "conerSetNum")),
                     {projectID});
}

bool lockProjectForBills(TDM& dm, int projectID)
{
    // SQLite transactions already take the write lock at their start.
    const QString sql = dm.isPostgres() ? QStringLiteral("SELECT projectID FROM mainProject WHERE projectID = ? FOR UPDATE")
                                        : QStringLiteral("SELECT projectID FROM mainProject WHERE projectID = ?");
    // Locked (and so not deleted) until this transaction ends.
    const QString lock = QStringLiteral("mainProject/%1").arg(projectID);
    // Once the lock is noted, later calls in the same transaction return true without running the
    // statement again.
    if (dm.holdsLock(lock))
        return true;
    const bool exists = dm.scalar(sql, {projectID}).isValid();
    // The lock is only noted when the project row was found, so a missing project is asked about
    // again on the next call.
    if (exists)
        dm.noteLock(lock);
    return exists;
}

QString getProjectColor(TDM& dm, int projectID)
{
    return firstText(dm, "SELECT GuardrailColor FROM DetailBill WHERE projectID = ? ORDER BY DetailBillID LIMIT 1",
                     {projectID});
}

QStringList getProjectColors(TDM& dm, int projectID)
{
    // Groups form on the raw colour, so "Red" and "Red " are separate groups. The trim and
    // contains check below fold them into one entry, and blank colours are dropped.
    QSqlQuery q = dm.run(QStringLiteral("SELECT GuardrailColor, MIN(DetailBillID) AS firstBill FROM DetailBill "
                                        "WHERE projectID = ? GROUP BY GuardrailColor ORDER BY firstBill"),
                         {projectID});
    QStringList out;
    while (q.next())
        if (const QString c = q.value(0).toString().trimmed(); !c.isEmpty() && !out.contains(c))
            out << c;
    return out;
}

// --- projects and users ---

QString getProjectName(TDM& dm, int projectID)
{
    return firstText(dm, "SELECT proJectName FROM mainProject WHERE projectID = ?", {projectID});
}

QString getStartDate(TDM& dm, int projectID)
{
    return dateText(dm.scalar("SELECT startDate FROM mainProject WHERE projectID = ?", {projectID}));
}

QString getEndDate(TDM& dm, int projectID)
{
    return dateText(dm.scalar("SELECT endDate FROM mainProject WHERE projectID = ?", {projectID}));
}

QString getBmpPath(TDM& dm, int userID)
{
    return firstText(dm, "SELECT bmpPath FROM paramsDefault WHERE userID = ?", {userID});
}

double getSetPowder(TDM& dm, int userID)
{
    // A user without a paramsDefault row, or with a NULL setpowder, gets 0.
    return firstNumber(dm, "SELECT setpowder FROM paramsDefault WHERE userID = ?", {userID});
}

bool projectHasDrilling(TDM& dm, int projectID)
{
    return exists(dm, "SELECT 1 FROM mountBindParts WHERE craftwork = ? AND projectID = ?",
                  {QStringLiteral("钻孔"), projectID});
}

bool projectHasGlass(TDM& dm, int projectID)
{
    return exists(dm, "SELECT 1 FROM mainMaterFeed17_view WHERE projectID = ?", {projectID});
}

// --- scalar functions ---

QString get_SuitOrderNum_feed11view(TDM& dm, int projectID, double size)
{
    return suitOrderList(dm, "mainMaterFeed11_view", projectID, size);
}

QString get_SuitOrderNum_feed13view(TDM& dm, int projectID, double size)
{
    return suitOrderList(dm, "mainMaterFeed13_view", projectID, size);
}

QList<QPair<double, QString>> suitOrderNumsBySize(TDM& dm, int projectID, int category)
{
    // Any category other than 13 reads the handrail view.
    const QString view = category == 13 ? QStringLiteral("mainMaterFeed13_view") : QStringLiteral("mainMaterFeed11_view");
    // Grouped by the database, ordered here by size and first bill (both
    // numbers): SQLite would sort the groups a second time.
    QSqlQuery q = dm.run(QStringLiteral("SELECT Size, SuitOrderNum, MIN(DetailBillID) AS firstBill FROM %1 "
                                        "WHERE projectID = ? GROUP BY Size, SuitOrderNum")
                             .arg(view),
                         {projectID});
    struct Suit {
        double size;
        qint64 firstBill;
        QString order;
    };
    std::vector<Suit> suits;
    while (q.next())
        suits.push_back({q.value(0).toDouble(), q.value(2).toLongLong(), q.value(1).toString()});
    // stable_sort keeps the database's order for rows with the same size and first bill.
    std::stable_sort(suits.begin(), suits.end(), [](const Suit& a, const Suit& b) {
        return a.size != b.size ? a.size < b.size : a.firstBill < b.firstBill;
    });
    QList<QPair<double, QString>> out;
    for (const Suit& s : suits) {
        // Neighbouring suits of the same size are merged. Sorted (900,C), (1200,A), (1200,B) give
        // [(900,"C"), (1200,"A,B")]. Sizes are compared exactly as doubles.
        if (out.isEmpty() || out.last().first != s.size)
            out.append({s.size, s.order});
        else
            out.last().second += ',' + s.order;
    }
    return out;
}

// --- totals ---
//
// Each total is a sum over the project's rows of projectProfile_view (the
// four profile feeds) of one category set. One definition serves the single
// total and projectTotals, which reads them all in one pass.

namespace {

// categories is placed into an IN list and summed into the expression, both as statement text.
struct ProfileTotal {
    const char* categories;
    QString summed;
};

// Production pieces: columns shared between corner segments count once.
const QString kPieces = QStringLiteral("(totalcount - publicColumns)");

ProfileTotal metersTotal() { return {"11", QStringLiteral("totalcount * Size")}; }
ProfileTotal inputLengthTotal(const TDM& dm)
{
    // An empty or NULL inputlen fails the <> '' test and falls back to Size, so rows without an
    // input length still count their cut length.
    return {"11", QStringLiteral("totalcount * CASE WHEN inputlen <> '' THEN %1 ELSE Size END")
                      .arg(numberExpr(dm, QStringLiteral("inputlen")))};
}
// The surface and weight totals multiply by production pieces, so shared columns are not counted
// twice.
ProfileTotal girthSurfaceTotal() { return {"11, 12, 13, 15", QStringLiteral("girth * Size * ") + kPieces}; }
ProfileTotal heavyTotal() { return {"11, 12, 13, 15", QStringLiteral("MHeavy / 1000.0 * Size * ") + kPieces}; }
ProfileTotal handrailPiecesTotal() { return {"11", QStringLiteral("totalcount")}; }
ProfileTotal columnTotal() { return {"12", kPieces}; }
// Bays come from the crosspiece rows, as on the packing sheet.
ProfileTotal bayTotal() { return {"13", QStringLiteral("totalfield")}; }
ProfileTotal crosspiecePiecesTotal() { return {"13", QStringLiteral("totalcount")}; }
// Holes count per bay: each bay of a crosspiece row carries holeCount holes.
ProfileTotal holeTotal() { return {"13", QStringLiteral("totalfield * holeCount")}; }
ProfileTotal standpipeTotal() { return {"15", QStringLiteral("totalcount")}; }

QVariant readTotal(TDM& dm, int projectID, const ProfileTotal& t)
{
    return dm.scalar(QStringLiteral("SELECT SUM(%1) FROM projectProfile_view WHERE projectID = ? AND category IN (%2)")
                         .arg(t.summed, QLatin1String(t.categories)),
                     {projectID});
}

// The same sum as one column of a statement over all the project's rows.
QString filteredSum(const ProfileTotal& t)
{
    // FILTER limits each sum to its own categories, so one scan of the rows can feed every total.
    return QStringLiteral("SUM(%1) FILTER (WHERE category IN (%2))").arg(t.summed, QLatin1String(t.categories));
}

// A corner piece (orders sharing the prefix before "*") counts once, every
// piece with its largest set count.
QString guardrailSetsSql(const TDM& dm)
{
    // positionExpr finds the "*" in the order number. The prefix before it groups the segments of
    // a corner piece, so "12*1" and "12*2" count once, with the larger of their set counts. Orders
    // without "*" group by themselves.
    const QString star = positionExpr(dm, "SuitOrderNum", "'*'");
    return QStringLiteral("SELECT SUM(sets) FROM (SELECT MAX(%1) AS sets "
                          "FROM DetailBill b WHERE projectID = ? "
                          "GROUP BY CASE WHEN %2 > 0 THEN SUBSTR(SuitOrderNum, 1, %2 - 1) "
                          "ELSE SuitOrderNum END) t")
        .arg(countExpr(dm, storedNumberExpr(dm, "b", "GuardrailPin")), star);
}

} // namespace

double get_totalGirthSurface(TDM& dm, int projectID)
{
    return readTotal(dm, projectID, girthSurfaceTotal()).toDouble();
}

double get_totalHeavy(TDM& dm, int projectID)
{
    return readTotal(dm, projectID, heavyTotal()).toDouble();
}

double getTotalMeters(TDM& dm, int projectID)
{
    // Sizes are in millimetres, so dividing by 1000 gives metres.
    return readTotal(dm, projectID, metersTotal()).toDouble() / 1000.0;
}

double getTotalInputLength(TDM& dm, int projectID)
{
    return readTotal(dm, projectID, inputLengthTotal(dm)).toDouble() / 1000.0;
}

double getTotalSurface(TDM& dm, int projectID)
{
    // Dividing the girth surface by 1,000,000 turns mm² into m².
    return get_totalGirthSurface(dm, projectID) / 1000000.0;
}

double getTotalWeight(TDM& dm, int projectID)
{
    // heavyTotal already divides by 1000 per row, so the weight needs no further scaling.
    return get_totalHeavy(dm, projectID);
}

QString getGuardrailSets(TDM& dm, int projectID)
{
    return firstText(dm, guardrailSetsSql(dm), {projectID});
}

QString getHandrailPieces(TDM& dm, int projectID)
{
    return textOf(readTotal(dm, projectID, handrailPiecesTotal()));
}

QString getColumnTotal(TDM& dm, int projectID)
{
    return textOf(readTotal(dm, projectID, columnTotal()));
}

QString getBayTotal(TDM& dm, int projectID)
{
    return textOf(readTotal(dm, projectID, bayTotal()));
}

QString getCrosspiecePieces(TDM& dm, int projectID)
{
    return textOf(readTotal(dm, projectID, crosspiecePiecesTotal()));
}

QString getHoleTotal(TDM& dm, int projectID)
{
    return textOf(readTotal(dm, projectID, holeTotal()));
}

QString getStandpipeTotal(TDM& dm, int projectID)
{
    return textOf(readTotal(dm, projectID, standpipeTotal()));
}

namespace {

// The sets, then the four measures, then `more`, in one pass over `rows`
// (the project's rows of projectProfile_view); positioned on its one row.
QSqlQuery readMeasures(TDM& dm, int projectID, const QString& rows, std::initializer_list<ProfileTotal> more = {})
{
    // The columns are fixed: 0 is the sets, 1 to 4 are meters, input length, surface and weight,
    // and 5 onwards follow the order of more. takeMeasures and projectTotals read them by these
    // positions.
    QStringList columns;
    for (const ProfileTotal& t : {metersTotal(), inputLengthTotal(dm), girthSurfaceTotal(), heavyTotal()})
        columns << filteredSum(t);
    for (const ProfileTotal& t : more)
        columns << filteredSum(t);
    // The first projectID binds the guardrail-sets subquery and the second binds the ? in rows, so
    // rows must contain exactly one placeholder.
    QSqlQuery q = dm.run(QStringLiteral("SELECT (%1), %2 FROM %3")
                             .arg(guardrailSetsSql(dm), columns.join(QStringLiteral(", ")), rows),
                         {projectID, projectID});
    // The aggregate yields one row. If next fails, q stays invalid and the readers return their
    // defaults.
    q.next();
    return q;
}

template<class Totals> void takeMeasures(const QSqlQuery& q, Totals& t)
{
    // An unpositioned query leaves every field of t at its default.
    if (!q.isValid())
        return;
    t.guardrailSets = textOf(q.value(0));
    t.totalMeters = q.value(1).toDouble() / 1000.0;
    t.totalInputLength = q.value(2).toDouble() / 1000.0;
    t.totalSurface = q.value(3).toDouble() / 1000000.0;
    t.totalWeight = q.value(4).toDouble();
}

// Reading straight from the view, with the one placeholder readMeasures expects.
const QString kProjectProfileRows = QStringLiteral("projectProfile_view WHERE projectID = ?");

} // namespace

ProjectMeasures projectMeasures(TDM& dm, int projectID)
{
    // SQLite merges a plain view into the statement and converts the stored
    // texts again for every sum that uses them (most of its time here); read
    // through a subquery it keeps apart (OFFSET 0), each row's values are
    // converted once. The rows come in the same order: the same sums. The
    // input length, a text near the end of the bill's long row, is summed
    // over handrails only and taken only for them.
    const QString rows = dm.isPostgres()
        ? kProjectProfileRows
        : QStringLiteral("(SELECT category, Size, totalcount, publicColumns, "
                         "CASE WHEN category = 11 THEN inputlen END AS inputlen, girth, MHeavy "
                         "FROM projectProfile_view WHERE projectID = ? LIMIT -1 OFFSET 0) p");
    ProjectMeasures t;
    takeMeasures(readMeasures(dm, projectID, rows), t);
    return t;
}

ProjectTotals projectTotals(TDM& dm, int projectID)
{
    // The six extra totals land in columns 5 to 10 in this order, which the reads below must
    // follow.
    const QSqlQuery q = readMeasures(dm, projectID, kProjectProfileRows,
                                     {handrailPiecesTotal(), columnTotal(), bayTotal(), crosspiecePiecesTotal(),
                                      holeTotal(), standpipeTotal()});
    ProjectTotals t;
    if (!q.isValid())
        return t;
    takeMeasures(q, t);
    // Each count goes through textOf, so a whole-number sum prints without ".0" and a sum over no
    // rows prints empty.
    t.handrailPieces = textOf(q.value(5));
    t.columnTotal = textOf(q.value(6));
    t.bayTotal = textOf(q.value(7));
    t.crosspiecePieces = textOf(q.value(8));
    t.holeTotal = textOf(q.value(9));
    t.standpipeTotal = textOf(q.value(10));
    return t;
}
