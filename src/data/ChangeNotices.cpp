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

// One function for every table; the trigger's two arguments say where the
// project and the key are. An UPDATE that changes nothing announces nothing
// (the trigger's WHEN); one that moves a row to another project announces
// both. Names are folded to lower case as PostgreSQL stores them.
const char* const kAnnounceFunction = R"sql(
CREATE OR REPLACE FUNCTION guardrail_announce_change() RETURNS trigger LANGUAGE plpgsql AS $fn$
DECLARE
    r jsonb;
    project integer;
    previous integer;
    rowkey text := '';
BEGIN
    IF TG_LEVEL = 'STATEMENT' THEN
        PERFORM pg_notify('guardrail_change',
            json_build_object('table', TG_TABLE_NAME, 'project', 0, 'key', '', 'kind', lower(TG_OP))::text);
        RETURN NULL;
    END IF;
    IF TG_OP = 'DELETE' THEN r := to_jsonb(OLD); ELSE r := to_jsonb(NEW); END IF;
    IF TG_ARGV[1] <> '' THEN rowkey := COALESCE(r ->> TG_ARGV[1], ''); END IF;
    IF TG_ARGV[0] = '@bill' THEN
        SELECT projectid INTO project FROM detailbill WHERE detailbillid = (r ->> 'detailbillid')::integer;
    ELSIF TG_ARGV[0] <> '' THEN
        project := (r ->> TG_ARGV[0])::integer;
        IF TG_OP = 'UPDATE' THEN
            previous := (to_jsonb(OLD) ->> TG_ARGV[0])::integer;
            IF previous IS DISTINCT FROM project THEN
                PERFORM pg_notify('guardrail_change',
                    json_build_object('table', TG_TABLE_NAME, 'project', COALESCE(previous, 0), 'key', rowkey,
                                      'kind', 'delete')::text);
            END IF;
        END IF;
    END IF;
    PERFORM pg_notify('guardrail_change',
        json_build_object('table', TG_TABLE_NAME, 'project', COALESCE(project, 0), 'key', rowkey,
                          'kind', lower(TG_OP))::text);
    RETURN NULL;
END
$fn$
)sql";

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
    dm.run(QString::fromLatin1(kAnnounceFunction));
    for (const Announced& a : kAnnounced) {
        const QString table = QString::fromLatin1(a.table).toLower();
        const QString args = QStringLiteral("'%1', '%2'").arg(QString::fromLatin1(a.project).toLower(),
                                                              QString::fromLatin1(a.key).toLower());
        // DROP and CREATE rather than CREATE OR REPLACE TRIGGER, which older
        // servers lack.
        for (const char* name : {"announce_change", "announce_update", "announce_truncate"})
            dm.run(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(QLatin1String(name), table));
        dm.run(QStringLiteral("CREATE TRIGGER announce_change AFTER INSERT OR DELETE ON %1 FOR EACH ROW "
                              "EXECUTE FUNCTION guardrail_announce_change(%2)")
                   .arg(table, args));
        dm.run(QStringLiteral("CREATE TRIGGER announce_update AFTER UPDATE ON %1 FOR EACH ROW "
                              "WHEN (OLD.* IS DISTINCT FROM NEW.*) EXECUTE FUNCTION guardrail_announce_change(%2)")
                   .arg(table, args));
        dm.run(QStringLiteral("CREATE TRIGGER announce_truncate AFTER TRUNCATE ON %1 FOR EACH STATEMENT "
                              "EXECUTE FUNCTION guardrail_announce_change(%2)")
                   .arg(table, args));
    }
}

int changeTriggerCount(TDM& dm)
{
    if (!dm.isPostgres())
        return 0;
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid "
                                    "WHERE p.proname = 'guardrail_announce_change' AND NOT t.tgisinternal"))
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

RecordSet storedBill(TDM& dm, int detailBillID)
{
    return RecordSet::read(dm, QStringLiteral("SELECT * FROM DetailBill WHERE DetailBillID = ?"), {detailBillID});
}

RecordSet storedCornerPiece(TDM& dm, int projectID, const QString& conerSetNum)
{
    return RecordSet::read(dm, QStringLiteral("SELECT * FROM DetailBill WHERE projectID = ? AND conerSetNum = ? "
                                              "ORDER BY DetailBillID"),
                           {projectID, conerSetNum.trimmed()});
}
