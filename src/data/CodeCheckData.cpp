#include "CodeCheckData.h"

#include <QSqlRecord>

#include "Schema.h"

#include <QSqlQuery>

namespace {

using K = ColumnKind;

// Kept beside mainProject and DetailBill rather than in them: the project and
// bill procedures and their callers stay as they are.
const TableDef& settingsTable()
{
    static const TableDef t{QStringLiteral("projectCodeSettings"),
                            {{QStringLiteral("projectCodeSettingsID"), K::Key},
                             {QStringLiteral("projectID"), K::Integer},
                             {QStringLiteral("buildingUse"), K::Text},
                             {QStringLiteral("dropClass"), K::Text},
                             {QStringLiteral("checksOn"), K::Integer}}};
    return t;
}

const TableDef& findingsTable()
{
    static const TableDef t{QStringLiteral("billCodeFindings"),
                            {{QStringLiteral("billCodeFindingID"), K::Key},
                             {QStringLiteral("DetailBillID"), K::Integer},
                             {QStringLiteral("rule"), K::Text},
                             {QStringLiteral("measured"), K::Real},
                             {QStringLiteral("limitValue"), K::Real},
                             {QStringLiteral("place"), K::Text},
                             {QStringLiteral("findingText"), K::Text}}};
    return t;
}

} // namespace

void createCodeCheckTables(TDM& dm)
{
    dm.run(createTableSql(settingsTable(), dm.isPostgres()));
    dm.run(createTableSql(findingsTable(), dm.isPostgres()));
    dm.run(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_projectCodeSettings_project "
                          "ON projectCodeSettings (projectID)"));
    dm.run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_billCodeFindings_bill ON billCodeFindings (DetailBillID)"));
}

std::optional<StoredCodeSettings> readProjectCodeSettings(TDM& dm, int projectID)
{
    // Kept: every bill save asks (one round trip instead of three).
    const QSqlRecord r = dm.keptRow(QStringLiteral("SELECT buildingUse, dropClass, checksOn FROM projectCodeSettings "
                                                   "WHERE projectID = ?"),
                                    {projectID});
    if (r.isEmpty())
        return std::nullopt;
    return StoredCodeSettings{r.value(0).toString(), r.value(1).toString(), r.value(2).toInt() != 0};
}

void writeProjectCodeSettings(TDM& dm, int projectID, const StoredCodeSettings& s)
{
    Transaction tx(dm);
    deleteProjectCodeSettings(dm, projectID);
    dm.run(QStringLiteral("INSERT INTO projectCodeSettings (projectID, buildingUse, dropClass, checksOn) "
                          "VALUES (?, ?, ?, ?)"),
           {projectID, s.buildingUse, s.dropClass, s.checksOn ? 1 : 0});
    tx.commit();
}

void deleteProjectCodeSettings(TDM& dm, int projectID)
{
    dm.run(QStringLiteral("DELETE FROM projectCodeSettings WHERE projectID = ?"), {projectID});
}

void replaceBillFindings(TDM& dm, int detailBillID, const QList<StoredFinding>& findings)
{
    Transaction tx(dm);
    deleteBillFindings(dm, detailBillID);
    for (const StoredFinding& f : findings)
        dm.execKept(QStringLiteral("INSERT INTO billCodeFindings (DetailBillID, rule, measured, limitValue, place, "
                                   "findingText) VALUES (?, ?, ?, ?, ?, ?)"),
                    {detailBillID, f.rule, f.value, f.limit, f.place, f.text});
    tx.commit();
}

QList<StoredFinding> billFindings(TDM& dm, int detailBillID)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT rule, measured, limitValue, place, findingText FROM billCodeFindings "
                                        "WHERE DetailBillID = ? ORDER BY billCodeFindingID"),
                         {detailBillID});
    QList<StoredFinding> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toString(),
                    q.value(4).toString()});
    return out;
}

void deleteBillFindings(TDM& dm, int detailBillID)
{
    dm.execKept(QStringLiteral("DELETE FROM billCodeFindings WHERE DetailBillID = ?"), {detailBillID});
}

QSet<QString> flaggedSuitOrderNums(TDM& dm, int projectID)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT DISTINCT b.SuitOrderNum FROM DetailBill b "
                                        "WHERE b.projectID = ? AND EXISTS (SELECT 1 FROM billCodeFindings f "
                                        "WHERE f.DetailBillID = b.DetailBillID)"),
                         {projectID});
    QSet<QString> out;
    while (q.next())
        out.insert(q.value(0).toString());
    return out;
}
