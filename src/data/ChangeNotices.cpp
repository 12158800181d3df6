#include "ChangeNotices.h"

#include "DM.h"
#include "Schema.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <stdexcept>

namespace {

// Which column of a table names the project of a row, and which its key.
// "@bill": the project is the one of the bill the row belongs to.
struct Announced {
    const char* table;
    const char* project;
    const char* key;
};

const Announced kAnnounced[] = {
    // bills and what belongs to them
    {"DetailBill", "projectID", "DetailBillID"},
    {"subfieldMaterResult", "projectID", "DetailBillID"},
    {"mainmaterialcraftwork", "projectID", "SuitOrderNum"},
    {"billBindingParts", "@bill", "DetailBillID"},
    {"billCodeFindings", "@bill", "DetailBillID"},
    {"mountBindParts", "projectID", "mountBindPartsID"},
    {"mainProject", "projectID", "projectID"},
    {"projectCodeSettings", "projectID", "projectID"},
    {"cutPlanConfirmed", "projectID", "projectID"},
    // documents
    {"projectMapDocument", "ProjectID", "mapDocumentID"},
    {"mapDocumentCate", "", "mapDocumentTypeID"},
    // grants and users
    {"userDataAuth", "projectID", "userID"},
    {"userFunAuth", "", "userID"},
    {"projectuser", "", "userID"},
    {"paramsDefault", "", "userID"},
    // base data
    {"mainMaterCategory", "", "MainmaterialTypeID"},
    {"mainmaterial", "", "mainmaterialID"},
    {"mainMaterParts", "", "mainmaterialID"},
    {"PartsType", "", "PartsTypeID"},
    {"PartsTab", "", "partsID"},
    {"colorTab", "", "ColorValue"},
    {"craftworkTab", "", "craftworkID"},
    {"cutSettings", "", "cutSettingsID"},
    {"cutStock", "", "mainmaterialID"},
    {"remnantStock", "", "mainmaterialID"},
    {"cutLabelSettings", "", "cutLabelSettingsID"},
};

// One small function per table, naming the table's own columns: reading
// them directly costs a fraction of turning the row into JSON to find them,
// and a batch of bills calls it six times per bill. An UPDATE that changes
// nothing announces nothing (the trigger's WHEN); one that moves a row to
// another project announces a deletion in the old one too. Names are folded
// to lower case as PostgreSQL stores them.
QString functionName(const Announced& a)
{
    return QStringLiteral("guardrail_announce_%1").arg(QString::fromLatin1(a.table).toLower());
}

// The project of the row `row` (OLD or NEW) as an SQL expression.
QString projectOf(const Announced& a, const QString& row)
{
    const QString column = QString::fromLatin1(a.project).toLower();
    if (column.isEmpty())
        return QStringLiteral("0");
    if (column == QLatin1String("@bill"))
        return QStringLiteral("COALESCE((SELECT projectid FROM detailbill WHERE detailbillid = %1.detailbillid), 0)")
            .arg(row);
    return QStringLiteral("COALESCE(%1.%2, 0)").arg(row, column);
}

QString noticeOf(const Announced& a, const QString& row, const QString& project, const QString& kind)
{
    return QStringLiteral("PERFORM pg_notify('guardrail_change', json_build_object('table', TG_TABLE_NAME, "
                          "'project', %1, 'key', COALESCE(%2.%3::text, ''), 'kind', %4)::text);")
        .arg(project, row, QString::fromLatin1(a.key).toLower(), kind);
}

QString announceFunction(const Announced& a)
{
    const bool ownProject = a.project[0] != '\0' && a.project[0] != '@';
    QString moved;
    if (ownProject)
        moved = QStringLiteral("    IF TG_OP = 'UPDATE' AND %1 IS DISTINCT FROM %2 THEN\n        %3\n    END IF;\n")
                    .arg(projectOf(a, "OLD"), projectOf(a, "NEW"), noticeOf(a, "OLD", projectOf(a, "OLD"), "'delete'"));
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $fn$\n"
                          "BEGIN\n"
                          "    IF TG_LEVEL = 'STATEMENT' THEN\n"
                          "        PERFORM pg_notify('guardrail_change', json_build_object('table', TG_TABLE_NAME, "
                          "'project', 0, 'key', '', 'kind', 'truncate')::text);\n"
                          "    ELSIF TG_OP = 'DELETE' THEN\n"
                          "        %2\n"
                          "    ELSE\n"
                          "%3"
                          "        %4\n"
                          "    END IF;\n"
                          "    RETURN NULL;\n"
                          "END\n"
                          "$fn$")
        .arg(functionName(a), noticeOf(a, "OLD", projectOf(a, "OLD"), "'delete'"), moved,
             noticeOf(a, "NEW", projectOf(a, "NEW"), "lower(TG_OP)"));
}

// The schema's spelling of a table PostgreSQL reports in lower case.
QString schemaName(const QString& table)
{
    try {
        return tableDef(table).name;
    } catch (const std::out_of_range&) {
        return table;
    }
}

} // namespace

const QStringList& announcedTables()
{
    static const QStringList tables = [] {
        QStringList out;
        for (const Announced& a : kAnnounced)
            out << QString::fromLatin1(a.table);
        return out;
    }();
    return tables;
}

void createChangeTriggers(TDM& dm)
{
    if (!dm.isPostgres())
        return;
    for (const Announced& a : kAnnounced) {
        const QString table = QString::fromLatin1(a.table).toLower();
        dm.run(announceFunction(a));
        // DROP and CREATE rather than CREATE OR REPLACE TRIGGER, which older
        // servers lack.
        for (const char* name : {"announce_change", "announce_update", "announce_truncate"})
            dm.run(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(QLatin1String(name), table));
        const QString function = functionName(a);
        dm.run(QStringLiteral("CREATE TRIGGER announce_change AFTER INSERT OR DELETE ON %1 FOR EACH ROW "
                              "EXECUTE FUNCTION %2()")
                   .arg(table, function));
        dm.run(QStringLiteral("CREATE TRIGGER announce_update AFTER UPDATE ON %1 FOR EACH ROW "
                              "WHEN (OLD.* IS DISTINCT FROM NEW.*) EXECUTE FUNCTION %2()")
                   .arg(table, function));
        dm.run(QStringLiteral("CREATE TRIGGER announce_truncate AFTER TRUNCATE ON %1 FOR EACH STATEMENT "
                              "EXECUTE FUNCTION %2()")
                   .arg(table, function));
    }
}

void dropChangeTriggers(TDM& dm)
{
    if (!dm.isPostgres())
        return;
    for (const Announced& a : kAnnounced)
        dm.run(QStringLiteral("DROP FUNCTION IF EXISTS %1() CASCADE").arg(functionName(a)));
}

int changeTriggerCount(TDM& dm)
{
    if (!dm.isPostgres())
        return 0;
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid "
                                    "WHERE p.proname LIKE 'guardrail\\_announce\\_%' AND NOT t.tgisinternal"))
        .toInt();
}

QSqlDriver* changeDriver(TDM& dm)
{
    if (!dm.isOpen())
        return nullptr;
    return dm.database().driver();
}

bool subscribeToChanges(TDM& dm)
{
    QSqlDriver* driver = changeDriver(dm);
    if (!dm.isPostgres() || !driver || !driver->hasFeature(QSqlDriver::EventNotifications))
        return false;
    if (driver->subscribedToNotifications().contains(kChangeChannel))
        return true;
    return driver->subscribeToNotification(kChangeChannel);
}

std::optional<DataChange> parseChange(const QVariant& payload)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value(QLatin1String("table")).isString() || !o.value(QLatin1String("kind")).isString())
        return std::nullopt;
    DataChange c;
    c.table = schemaName(o.value(QLatin1String("table")).toString());
    c.projectID = o.value(QLatin1String("project")).toInt();
    c.key = o.value(QLatin1String("key")).toVariant().toString();
    c.kind = o.value(QLatin1String("kind")).toString();
    return c;
}

void announceChange(TDM& dm, const DataChange& change)
{
    if (!dm.isPostgres())
        return;
    QJsonObject o;
    o.insert(QLatin1String("table"), change.table);
    o.insert(QLatin1String("project"), change.projectID);
    o.insert(QLatin1String("key"), change.key);
    o.insert(QLatin1String("kind"), change.kind);
    dm.run(QStringLiteral("SELECT pg_notify(?, ?)"),
           {kChangeChannel, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))});
}

qint64 dataVersion(TDM& dm)
{
    return dm.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

namespace {

// Inside a save's transaction the rows stay as read until it ends: on
// PostgreSQL they are locked; a SQLite transaction holds the write lock.
QString locked(TDM& dm, const QString& sql, bool lock)
{
    return lock && dm.isPostgres() ? sql + QStringLiteral(" FOR UPDATE") : sql;
}

} // namespace

RecordSet storedBill(TDM& dm, int detailBillID, bool lock)
{
    return RecordSet::read(dm, locked(dm, QStringLiteral("SELECT * FROM DetailBill WHERE DetailBillID = ?"), lock),
                           {detailBillID});
}

RecordSet storedCornerPiece(TDM& dm, int projectID, const QString& conerSetNum, bool lock)
{
    return RecordSet::read(dm,
                           locked(dm,
                                  QStringLiteral("SELECT * FROM DetailBill WHERE projectID = ? AND conerSetNum = ? "
                                                 "ORDER BY DetailBillID"),
                                  lock),
                           {projectID, conerSetNum.trimmed()});
}
