#include "BillVersions.h"

#include "Audit.h"

#include "DM.h"
#include "RecordSet.h"
#include "Schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

TableDef billVersionTable()
{
    using K = ColumnKind;
    return TableDef{QStringLiteral("billVersion"),
                    {{"billVersionID", K::Key},
                     {"DetailBillID", K::Integer},
                     {"projectID", K::Integer},
                     {"versionNo", K::Integer},
                     {"reason", K::Text},
                     {"savedAt", K::Timestamp},
                     {"userID", K::Integer},
                     {"logname", K::Text},
                     {"billRow", K::Text},
                     {"resultRows", K::Text},
                     {"findings", K::Text},
                     {"diagramName", K::Text},
                     {"deletion", K::Integer},
                     {"pieceVersion", K::Integer}}};
}

QJsonObject rowJson(const StoredRow& row)
{
    QJsonObject o;
    for (auto it = row.begin(); it != row.end(); ++it)
        // A NULL number stays NULL (fromVariant would make it 0).
        o.insert(it.key(), it.value().isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(it.value()));
    return o;
}

StoredRow rowOf(const QJsonObject& o)
{
    StoredRow row;
    for (auto it = o.begin(); it != o.end(); ++it)
        row.insert(it.key(), it.value().toVariant());
    return row;
}

QString compact(const QJsonDocument& d)
{
    return QString::fromUtf8(d.toJson(QJsonDocument::Compact));
}

QString resultsJson(const QList<StoredRow>& rows)
{
    QJsonArray a;
    for (const StoredRow& r : rows)
        a.append(rowJson(r));
    return compact(QJsonDocument(a));
}

QString findingsJson(const QList<StoredFinding>& findings)
{
    QJsonArray a;
    for (const StoredFinding& f : findings)
        a.append(QJsonObject{{"rule", f.rule}, {"value", f.value}, {"limit", f.limit}, {"place", f.place},
                             {"text", f.text}});
    return compact(QJsonDocument(a));
}

BillSnapshot snapshotOf(const QString& bill, const QString& results, const QString& findings)
{
    BillSnapshot s;
    s.bill = rowOf(QJsonDocument::fromJson(bill.toUtf8()).object());
    for (const QJsonValue& v : QJsonDocument::fromJson(results.toUtf8()).array())
        s.results << rowOf(v.toObject());
    for (const QJsonValue& v : QJsonDocument::fromJson(findings.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        s.findings.append({o.value("rule").toString(), o.value("value").toDouble(), o.value("limit").toDouble(),
                           o.value("place").toString(), o.value("text").toString()});
    }
    return s;
}

// Compared as the editor shows them: 3000, 3000.0 and "3000" are one value.
bool sameRow(const StoredRow& a, const StoredRow& b, const QString& table)
{
    for (const ColumnDef& c : tableDef(table).columns) {
        if (c.kind == ColumnKind::Timestamp)
            continue;
        if (displayText(a.value(c.name)).trimmed() != displayText(b.value(c.name)).trimmed())
            return false;
    }
    return true;
}

const QString kColumns = QStringLiteral(
    "v.billVersionID, v.DetailBillID, v.projectID, v.versionNo, v.reason, v.savedAt, v.userID, v.logname, v.billRow,"
    " v.resultRows, v.findings, v.diagramName, v.deletion, v.pieceVersion");

BillVersion versionOf(const QSqlQuery& q)
{
    BillVersion v;
    v.versionID = q.value(0).toLongLong();
    v.detailBillID = q.value(1).toInt();
    v.projectID = q.value(2).toInt();
    v.versionNo = q.value(3).toInt();
    v.reason = q.value(4).toString();
    const QVariant time = q.value(5);
    v.savedAt = time.typeId() == QMetaType::QDateTime ? time.toDateTime()
                                                      : QDateTime::fromString(time.toString(), kTimeFormat);
    v.userID = q.value(6).toInt();
    v.logname = q.value(7).toString();
    v.snapshot = snapshotOf(q.value(8).toString(), q.value(9).toString(), q.value(10).toString());
    v.diagramName = q.value(11).toString();
    v.deletion = q.value(12).toLongLong();
    v.pieceVersion = q.value(13).toLongLong();
    return v;
}

QList<BillVersion> versionsOf(QSqlQuery& q)
{
    QList<BillVersion> out;
    while (q.next())
        out << versionOf(q);
    return out;
}

} // namespace

BillSnapshot readBillSnapshot(TDM& dm, int detailBillID)
{
    BillSnapshot s;
    s.bill = readStoredRow(dm, QStringLiteral("DetailBill"), QStringLiteral("DetailBillID"), detailBillID);
    if (s.bill.isEmpty())
        return s;
    const TableDef& results = tableDef(QStringLiteral("subfieldMaterResult"));
    QSqlQuery q = dm.run(QStringLiteral("SELECT * FROM subfieldMaterResult WHERE DetailBillID = ? ORDER BY ResultID"),
                         {detailBillID});
    while (q.next()) {
        StoredRow row;
        for (const ColumnDef& c : results.columns)
            if (c.kind != ColumnKind::Key)
                row.insert(c.name, q.value(c.name));
        s.results << row;
    }
    s.findings = billFindings(dm, detailBillID);
    return s;
}

bool sameSnapshot(const BillSnapshot& a, const BillSnapshot& b)
{
    if (a.results.size() != b.results.size() || a.findings.size() != b.findings.size())
        return false;
    if (!sameRow(a.bill, b.bill, QStringLiteral("DetailBill")))
        return false;
    for (qsizetype i = 0; i < a.results.size(); ++i)
        if (!sameRow(a.results[i], b.results[i], QStringLiteral("subfieldMaterResult")))
            return false;
    for (qsizetype i = 0; i < a.findings.size(); ++i)
        if (a.findings[i].rule != b.findings[i].rule || a.findings[i].text != b.findings[i].text)
            return false;
    return true;
}

qint64 insertBillVersion(TDM& dm, int detailBillID, const BillSnapshot& s, const QString& reason)
{
    // The number follows the bill's earlier versions; one statement, so a
    // save costs one write more.
    return dm
        .scalar(QStringLiteral("INSERT INTO billVersion (DetailBillID, projectID, versionNo, reason, savedAt, userID,"
                               " logname, billRow, resultRows, findings, diagramName, deletion, pieceVersion) VALUES (?, ?,"
                               " (SELECT COALESCE(MAX(versionNo), 0) + 1 FROM billVersion"
                               " WHERE DetailBillID = ? AND deletion = 0), ?, %1, ?, ?, ?, ?, ?, '', 0, 0)"
                               " RETURNING billVersionID")
                    .arg(serverTime(dm)),
                {detailBillID, s.bill.value(QStringLiteral("projectID")).toInt(), detailBillID, reason, dm.actorID(),
                 dm.actorLogin(), compact(QJsonDocument(rowJson(s.bill))), resultsJson(s.results),
                 findingsJson(s.findings)})
        .toLongLong();
}

void setVersionDiagram(TDM& dm, qint64 versionID, const QString& diagramName)
{
    dm.execKept(QStringLiteral("UPDATE billVersion SET diagramName = ? WHERE billVersionID = ?"),
                {diagramName, versionID});
}

QList<BillVersion> billVersions(TDM& dm, int detailBillID)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT %1 FROM billVersion v WHERE v.DetailBillID = ? AND v.deletion = 0"
                                        " ORDER BY v.versionNo, v.billVersionID")
                             .arg(kColumns),
                         {detailBillID});
    return versionsOf(q);
}

std::optional<BillVersion> readBillVersion(TDM& dm, qint64 versionID)
{
    QSqlQuery q =
        dm.run(QStringLiteral("SELECT %1 FROM billVersion v WHERE v.billVersionID = ?").arg(kColumns), {versionID});
    if (!q.next())
        return std::nullopt;
    return versionOf(q);
}

void markBillDeleted(TDM& dm, int detailBillID, qint64 deletionVersionID)
{
    dm.run(QStringLiteral("UPDATE billVersion SET deletion = ? WHERE DetailBillID = ? AND deletion = 0"),
           {deletionVersionID, detailBillID});
}

QList<BillVersion> deletedBills(TDM& dm)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT %1, p.proJectName FROM billVersion v"
                                        " LEFT JOIN mainProject p ON p.projectID = v.projectID"
                                        " WHERE v.deletion = v.billVersionID"
                                        // a deleted corner piece once: by its first row
                                        " AND (v.pieceVersion = 0 OR NOT EXISTS (SELECT 1 FROM billVersion w"
                                        " WHERE w.pieceVersion = v.pieceVersion AND w.deletion = w.billVersionID"
                                        " AND w.billVersionID < v.billVersionID))"
                                        " ORDER BY v.billVersionID DESC")
                             .arg(kColumns));
    QList<BillVersion> out;
    while (q.next()) {
        BillVersion v = versionOf(q);
        v.projectName = q.value(14).toString();
        out << v;
    }
    return out;
}

void reattachVersions(TDM& dm, qint64 deletionVersionID, int detailBillID)
{
    dm.run(QStringLiteral("UPDATE billVersion SET DetailBillID = ?, deletion = 0 WHERE deletion = ?"),
           {detailBillID, deletionVersionID});
}

QStringList versionDiagramNames(TDM& dm)
{
    // A corner piece's versions share one copy.
    QSqlQuery q = dm.run(QStringLiteral("SELECT diagramName FROM billVersion WHERE diagramName <> ''"
                                        " GROUP BY diagramName ORDER BY MIN(billVersionID)"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void groupPieceVersions(TDM& dm, const QList<qint64>& versionIDs)
{
    if (versionIDs.isEmpty())
        return;
    for (qint64 id : versionIDs)
        dm.execKept(QStringLiteral("UPDATE billVersion SET pieceVersion = ? WHERE billVersionID = ?"),
                    {versionIDs.first(), id});
}

void setPieceVersionDiagram(TDM& dm, qint64 pieceVersion, const QString& diagramName)
{
    dm.execKept(QStringLiteral("UPDATE billVersion SET diagramName = ? WHERE pieceVersion = ?"),
                {diagramName, pieceVersion});
}

QList<BillVersion> pieceVersionRows(TDM& dm, qint64 pieceVersion)
{
    QSqlQuery q = dm.run(
        QStringLiteral("SELECT %1 FROM billVersion v WHERE v.pieceVersion = ? ORDER BY v.billVersionID").arg(kColumns),
        {pieceVersion});
    return versionsOf(q);
}

QList<BillVersion> cornerPieceVersions(TDM& dm, const QList<int>& detailBillIDs)
{
    QList<BillVersion> out;
    for (int id : detailBillIDs)
        for (const BillVersion& v : billVersions(dm, id))
            if (v.pieceVersion != 0)
                out << v;
    std::sort(out.begin(), out.end(), [](const BillVersion& a, const BillVersion& b) {
        return std::pair(a.pieceVersion, a.versionID) < std::pair(b.pieceVersion, b.versionID);
    });
    return out;
}

namespace {

// A kept value as the column takes it: JSON gave every number as a double.
QVariant columnValue(const ColumnDef& c, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (c.kind) {
    case ColumnKind::Integer: return v.toLongLong();
    case ColumnKind::Real: return v.toDouble();
    default: return v.toString();
    }
}

// The row's columns the schema knows, without the key and the time stamp.
std::pair<QStringList, QVariantList> writtenColumns(const QString& table, const StoredRow& row)
{
    QStringList names;
    QVariantList values;
    for (const ColumnDef& c : tableDef(table).columns) {
        if (c.kind == ColumnKind::Key || c.kind == ColumnKind::Timestamp || !row.contains(c.name))
            continue;
        names << c.name;
        values << columnValue(c, row.value(c.name));
    }
    return {names, values};
}

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

void writeResultsAndFindings(TDM& dm, int detailBillID, const BillSnapshot& s)
{
    dm.execKept(QStringLiteral("DELETE FROM subfieldMaterResult WHERE DetailBillID = ?"), {detailBillID});
    for (const StoredRow& result : s.results) {
        StoredRow row = result;
        row.insert(QStringLiteral("DetailBillID"), detailBillID);
        const auto [names, values] = writtenColumns(QStringLiteral("subfieldMaterResult"), row);
        dm.execKept(QStringLiteral("INSERT INTO subfieldMaterResult (%1) VALUES (%2)")
                        .arg(names.join(QStringLiteral(", ")), placeholders(names.size())),
                    values);
    }
    replaceBillFindings(dm, detailBillID, s.findings);
}

} // namespace

void writeBillSnapshot(TDM& dm, int detailBillID, const BillSnapshot& s)
{
    StoredRow bill = s.bill;
    bill.remove(QStringLiteral("DetailBillID"));
    auto [names, values] = writtenColumns(QStringLiteral("DetailBill"), bill);
    QStringList sets;
    for (const QString& n : names)
        sets << n + QStringLiteral(" = ?");
    values << detailBillID;
    dm.execKept(QStringLiteral("UPDATE DetailBill SET %1 WHERE DetailBillID = ?").arg(sets.join(QStringLiteral(", "))),
                values);
    writeResultsAndFindings(dm, detailBillID, s);
}

int insertBillSnapshot(TDM& dm, const BillSnapshot& s)
{
    const auto [names, values] = writtenColumns(QStringLiteral("DetailBill"), s.bill);
    const int id = dm.scalar(QStringLiteral("INSERT INTO DetailBill (%1) VALUES (%2) RETURNING DetailBillID")
                                 .arg(names.join(QStringLiteral(", ")), placeholders(names.size())),
                             values)
                       .toInt();
    writeResultsAndFindings(dm, id, s);
    return id;
}

qint64 billVersionRowCount(TDM& dm)
{
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM billVersion")).toLongLong();
}

void createBillVersionTable(TDM& dm)
{
    dm.run(createTableSql(billVersionTable(), dm.isPostgres()));
    dm.run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_billVersion_bill ON billVersion (DetailBillID, deletion)"));
    dm.run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_billVersion_deletion ON billVersion (deletion)"));
}
