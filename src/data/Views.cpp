#include "Views.h"

#include "DM.h"
#include "TypedResults.h"

#include <QStringList>

QString numberExpr(const TDM& dm, const QString& expr)
{
    // No "?" in the pattern: statements with bound values treat it as a placeholder.
    if (dm.isPostgres())
        return QStringLiteral("(CASE WHEN TRIM(%1) ~ '^[-+]{0,1}([0-9]+[.]{0,1}[0-9]*|[.][0-9]+)$' "
                              "THEN CAST(TRIM(%1) AS DOUBLE PRECISION) ELSE 0 END)")
            .arg(expr);
    // SQLite's CAST reads the leading number of a text and gives 0 otherwise.
    return QStringLiteral("CAST(COALESCE(TRIM(%1), '') AS REAL)").arg(expr);
}

QString integerExpr(const TDM& dm, const QString& expr)
{
    return QStringLiteral("CAST(ROUND(%1) AS INTEGER)").arg(numberExpr(dm, expr));
}

QString countExpr(const TDM& dm, const QString& numberExpression)
{
    const QString limit = QString::number(qint64(kLargestStoredCount));
    return dm.isPostgres()
        ? QStringLiteral("CAST(ROUND(LEAST(GREATEST(%1, -%2), %2)) AS BIGINT)").arg(numberExpression, limit)
        : QStringLiteral("CAST(ROUND(MIN(MAX(%1, -%2), %2)) AS INTEGER)").arg(numberExpression, limit);
}

QString positionExpr(const TDM& dm, const QString& expr, const QString& needle)
{
    return dm.isPostgres() ? QStringLiteral("STRPOS(%1, %2)").arg(expr, needle)
                           : QStringLiteral("INSTR(%1, %2)").arg(expr, needle);
}

namespace {

const char* const kViewNames[] = {"mainMaterFeed11_view", "mainMaterFeed12_view", "mainMaterFeed13_view",
                                  "mainMaterFeed15_view", "mainMaterFeed17_view", "subfieldMaterResult_view",
                                  "handBindParts_view", "projectProfile_view"};

// Production quantities of a result row: all sets of the bill (count and
// bays times GuardrailPin).
QString totalField(const TDM& dm)
{
    return countExpr(dm, storedNumberExpr(dm, "b", "subfield") + QStringLiteral(" * ")
                             + storedNumberExpr(dm, "b", "GuardrailPin"));
}

QString totalCount(const TDM& dm)
{
    return countExpr(dm, QStringLiteral("r.count * ") + storedNumberExpr(dm, "b", "GuardrailPin"));
}

// The result rows of the categories with their bill, model and category;
// rows of absent materials (count 0) are left out. The project comes from
// the result row itself, so that a filter on it reads the project's rows
// through its index and never the rows of other projects; the bill is also
// joined on the project, so that PostgreSQL reads the project's bills
// through their index rather than all bills once a project is large; the
// model is joined on the typed key.
QString feedRows(const QString& categories)
{
    return QStringLiteral("FROM subfieldMaterResult r "
                          "JOIN DetailBill b ON b.DetailBillID = r.DetailBillID AND b.projectID = r.projectID "
                          "JOIN mainmaterial m ON m.mainmaterialID = r.mainmaterialID "
                          "JOIN mainMaterCategory c ON c.MainmaterialTypeID = m.MainMaterialTypeID "
                          "WHERE m.MainMaterialTypeID IN (%1) AND r.count <> 0")
        .arg(categories);
}

// One production row per result row of the category.
QString feedView(const TDM& dm, int category, bool numericSize, const QString& extraColumns)
{
    const QString size = numericSize ? storedNumberExpr(dm, "r", "Size") : QStringLiteral("r.Size");
    return QStringLiteral(
               "CREATE VIEW mainMaterFeed%1_view AS "
               "SELECT r.projectID, b.DetailBillID, r.SuitOrderNum, r.ResultID, m.mainmaterialID, "
               "b.GuardrailColor, r.mainmaterialName AS modename, m.ShapeType, %2 AS Size, "
               "%3 AS totalfield, %4 AS totalcount, c.MainmaterialTypeName AS mainmater%5 %6")
        .arg(category)
        .arg(size, totalField(dm), totalCount(dm), extraColumns, feedRows(QString::number(category)));
}

QString publicColumnsExpr(const TDM& dm)
{
    return countExpr(dm, storedNumberExpr(dm, "b", "publicColumns"));
}

QString holeCountExpr(const TDM& dm)
{
    return countExpr(dm, storedNumberExpr(dm, "b", "CrosspieceHoleNum"));
}

QString inputLenExpr()
{
    return QStringLiteral("COALESCE(TRIM(b.inputLen), '')");
}

// The rows of the four profile feeds (handrails, columns, crosspieces,
// vertical bars) in one view, with what the project totals multiply by, so
// that all totals can be read in one pass over the project's result rows.
// publicColumns is set on column rows only.
QString projectProfileView(const TDM& dm)
{
    return QStringLiteral(
               "CREATE VIEW projectProfile_view AS "
               "SELECT r.projectID, m.MainMaterialTypeID AS category, %1 AS Size, %2 AS totalfield, "
               "%3 AS totalcount, CASE WHEN m.MainMaterialTypeID = 12 THEN %4 ELSE 0 END AS publicColumns, "
               "%5 AS inputlen, %6 AS holeCount, m.girth, m.MHeavy %7")
        .arg(storedNumberExpr(dm, "r", "Size"), totalField(dm), totalCount(dm), publicColumnsExpr(dm), inputLenExpr(),
             holeCountExpr(dm), feedRows(QStringLiteral("11, 12, 13, 15")));
}

} // namespace

namespace {

// The project's result rows of the categories with their bill, model and
// category. The rows and bills are read first: PostgreSQL inlines a plain
// WITH, MATERIALIZED keeps them a step of their own, through their project
// indexes whatever the statistics say. SQLite reads them through the index
// either way. Bound values: the project twice.
QString projectRowsSql(const TDM& dm, const QString& columns, const QString& categories)
{
    const QString materialized = dm.isPostgres() ? QStringLiteral("MATERIALIZED ") : QString();
    return QStringLiteral(
               "WITH r AS %1(SELECT * FROM subfieldMaterResult WHERE projectID = ? AND count <> 0), "
               "b AS %1(SELECT * FROM DetailBill WHERE projectID = ?) "
               "SELECT %2 "
               "FROM r JOIN b ON b.DetailBillID = r.DetailBillID "
               "JOIN mainmaterial m ON m.mainmaterialID = r.mainmaterialID "
               "JOIN mainMaterCategory c ON c.MainmaterialTypeID = m.MainMaterialTypeID "
               "WHERE m.MainMaterialTypeID IN (%3)")
        .arg(materialized, columns, categories);
}

} // namespace

QString projectCutPiecesSql(const TDM& dm)
{
    return projectRowsSql(dm,
                          QStringLiteral("m.MainMaterialTypeID AS categoryID, c.MainmaterialTypeName AS mainmater, "
                                         "m.mainmaterialID, r.mainmaterialName AS modename, "
                                         "COALESCE(b.GuardrailColor, '') AS colour, "
                                         "COALESCE(r.SuitOrderNum, '') AS suit, %1 AS Size, "
                                         "%2 - CASE WHEN m.MainMaterialTypeID = 12 THEN %3 ELSE 0 END AS pieces, "
                                         "b.DetailBillID")
                              .arg(storedNumberExpr(dm, "r", "Size"), totalCount(dm), publicColumnsExpr(dm)),
                          QStringLiteral("11, 12, 13, 15"))
        + QStringLiteral(" ORDER BY 1, 3, 5, 7, 9, r.ResultID");
}

QString projectPackingRowsSql(const TDM& dm)
{
    // The fields of one block only are NULL on the others' rows, so that
    // their texts are neither converted nor fetched there.
    return projectRowsSql(
        dm,
        QStringLiteral(
            "m.MainMaterialTypeID AS category, c.MainmaterialTypeName AS mainmater, "
            "r.mainmaterialName AS modename, m.ShapeType, b.GuardrailColor, r.SuitOrderNum, b.DetailBillID, "
            "CASE WHEN m.MainMaterialTypeID = 17 THEN 0 ELSE %1 END AS Size, "
            "CASE WHEN m.MainMaterialTypeID = 17 THEN r.Size END AS sizeText, "
            "%2 AS totalfield, %3 AS totalcount, "
            "CASE WHEN m.MainMaterialTypeID = 12 THEN %4 END AS publicColumns, "
            "CASE WHEN m.MainMaterialTypeID = 13 THEN %5 END AS holeCount, "
            "CASE WHEN m.MainMaterialTypeID = 13 THEN COALESCE(b.CrosspieceHoleNum, '') END AS CrosspieceHoleNum, "
            "CASE WHEN m.MainMaterialTypeID = 13 THEN COALESCE(b.CrosspieceHolePosition, '') END "
            "AS CrosspieceHolePosition, "
            "CASE WHEN m.MainMaterialTypeID IN (15, 17) THEN b.StandPipeSpace END AS StandPipeSpace")
            .arg(storedNumberExpr(dm, "r", "Size"), totalField(dm), totalCount(dm), publicColumnsExpr(dm),
                 holeCountExpr(dm)),
        QStringLiteral("11, 12, 13, 15, 17"));
}

void dropViews(TDM& dm)
{
    for (const char* n : kViewNames)
        dm.run(QStringLiteral("DROP VIEW IF EXISTS %1").arg(QLatin1String(n)));
}

void createViews(TDM& dm)
{
    dropViews(dm);

    dm.run(feedView(dm, 11, true, QStringLiteral(", %1 AS inputlen").arg(inputLenExpr())));
    // publicColumns is stored already multiplied by the sets (first corner
    // segment only); the sheets subtract it from the summed counts.
    dm.run(feedView(dm, 12, true, QStringLiteral(", %1 AS publicColumns").arg(publicColumnsExpr(dm))));
    dm.run(feedView(dm, 13, true,
                    QStringLiteral(", COALESCE(b.CrosspieceHoleNum, '') AS CrosspieceHoleNum, "
                                   "COALESCE(b.CrosspieceHolePosition, '') AS CrosspieceHolePosition, "
                                   "%1 AS holeCount")
                        .arg(holeCountExpr(dm))));
    dm.run(feedView(dm, 15, true, ", b.StandPipeSpace"));
    // Glass sizes are "width x height" texts.
    dm.run(feedView(dm, 17, false, ", b.StandPipeSpace"));

    dm.run(QStringLiteral(
               "CREATE VIEW subfieldMaterResult_view AS "
               "SELECT r.ResultID, r.projectID, r.DetailBillID, r.SuitOrderNum, r.mainmaterialID, r.mainmaterialName, "
               "m.MainMaterialTypeID, c.MainmaterialTypeName, r.Size, r.count "
               "FROM subfieldMaterResult r "
               "JOIN mainmaterial m ON m.mainmaterialID = r.mainmaterialID "
               "JOIN mainMaterCategory c ON c.MainmaterialTypeID = m.MainMaterialTypeID"));

    // Parts of a project: the project-wide bindings with their total, and the
    // parts bound to single bills, one per set of the bill.
    dm.run(QStringLiteral(
               "CREATE VIEW handBindParts_view AS "
               "SELECT mb.projectID, p.partsID, p.partsName, mb.BindPartsModel, p.PartsQuality, p.PartsUsed, "
               "t.PartsTypeName, p.Dusting, COALESCE(mb.UseCount, 0) AS usenum, mb.bindmode "
               "FROM mountBindParts mb "
               "JOIN PartsTab p ON p.partsID = mb.partsID "
               "LEFT JOIN PartsType t ON t.PartsTypeID = p.PartsTypeID "
               "UNION ALL "
               "SELECT b.projectID, p.partsID, p.partsName, p.PartsModel, p.PartsQuality, p.PartsUsed, "
               "t.PartsTypeName, p.Dusting, %1, '' "
               "FROM billBindingParts bb "
               "JOIN DetailBill b ON b.DetailBillID = bb.DetailBillID "
               "JOIN PartsTab p ON p.partsID = bb.partsID "
               "LEFT JOIN PartsType t ON t.PartsTypeID = p.PartsTypeID")
               .arg(storedNumberExpr(dm, "b", "GuardrailPin")));

    dm.run(projectProfileView(dm));
}
