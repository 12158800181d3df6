#pragma once
// The trail of changes: one row per user action in auditLog, written inside
// the transaction of the change itself, so that a change that rolls back
// leaves no entry and a committed one always has its entry. The program only
// ever inserts into auditLog.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class TDM;

// The actions, as the log lists them.
inline const QString kAuditAdd = QStringLiteral("新增");
inline const QString kAuditEdit = QStringLiteral("修改");
inline const QString kAuditDelete = QStringLiteral("删除");
inline const QString kAuditBind = QStringLiteral("绑定");
inline const QString kAuditUnbind = QStringLiteral("解除绑定");
inline const QString kAuditUpload = QStringLiteral("上传");
inline const QString kAuditGrant = QStringLiteral("授权");
inline const QString kAuditRevoke = QStringLiteral("取消授权");
inline const QString kAuditBackup = QStringLiteral("备份");
inline const QString kAuditRestore = QStringLiteral("恢复");
// Every action above, in this order (the window's filter list).
const QStringList& auditActions();

struct AuditEntry {
    QString action;
    QString table;        // the table the change is about
    QString key;          // the key of its row (or the rows' common key)
    int projectID = 0;    // 0: workshop-wide (base data, users, backups)
    QString description;  // what changed, in a line a person reads
};

// The trail (these entries and the earlier versions of bills) is always on;
// only the cost benchmark turns it off, to weigh a save without it.
void setTrailEnabled(bool on);
bool trailEnabled();

// Writes the entry as the connection's acting user (TDM::setActor) at the
// server's time. Throws DbError; the caller's transaction then rolls back.
void writeAudit(TDM& dm, const AuditEntry& entry);
// The SQL of the server's local time, the time the trail and the versions keep.
QString serverTime(const TDM& dm);

// A row as stored, column -> value; empty when there is no such row. With
// `only`, just those columns.
using StoredRow = QVariantMap;
StoredRow readStoredRow(TDM& dm, const QString& table, const QString& keyColumn, const QVariant& key,
                        const QStringList& only = {});

// What a person calls a column of the table: the caption of the editor's
// box for a bill's column ("长度" for Guardraillen), else the column's name.
QString auditColumnLabel(const QString& table, const QString& column);
// The table as the trail's readers see it (下料单, 主材 ...); the stored name
// stays the table's own, for scripts.
QString auditTableLabel(const QString& table);

// "长度: 3000 → 3200; 颜色: 白 → 黑": the columns whose values differ.
QString changedColumns(const QString& table, const StoredRow& before, const StoredRow& after);
// The columns that tell a row of `table` apart ("序号: A1; 长度: 3000"), for
// an added or deleted row.
QString rowSummary(const QString& table, const StoredRow& row);

// Takes the row before a change; record() reads it again and writes the
// entry: added (nothing before), deleted (nothing after) or edited (the
// changed columns). One line in each save path.
class AuditedRow {
public:
    AuditedRow(TDM& dm, QString table, QString keyColumn, const QVariant& key = {});
    // `key` names the row when it was added after construction; `action`
    // names an addition or deletion in the table's own words (上传, 绑定 ...).
    // The project is the row's projectID. Nothing is written when an edit
    // changed no column. A row added meanwhile is summed up from `written`
    // (the values its insert bound) when they hold every column the summary
    // shows, else read back.
    void record(const QVariant& key = {}, const QString& action = {}, const StoredRow& written = {});

private:
    TDM& m_dm;
    QString m_table;
    QString m_keyColumn;
    QVariant m_key;
    StoredRow m_before;
};

struct ProcResult;

// The row a procedure adds or edits: an edited row's key is `key`, an added
// row's the procedure's output `outKey` ("@returnPartsID").
struct AuditTarget {
    QString table;
    QString keyColumn;
    QVariant key;
    QString outKey;
    QString action = {};   // an addition's own word (绑定); empty: 新增/修改
};
// The procedure and its entry in one transaction; a failure of either
// leaves neither.
ProcResult callAuditedProc(TDM& dm, const QString& proc, const QVariantMap& params, const AuditTarget& target);
// Deletes the row of `table` whose `keyColumn` is `key`, with its entry, in
// one transaction. False after a database error, which is reported as
// TDM::execQuery reports it.
bool deleteAudited(TDM& dm, const QString& table, const QString& keyColumn, const QVariant& key,
                   const QString& action = {});
// The entry alone, in a transaction of the caller's: throws DbError.
inline void auditChange(TDM& dm, const QString& action, const QString& table, const QString& key,
                        const QString& description, int projectID = 0)
{
    writeAudit(dm, {action, table, key, projectID, description});
}

// One entry as the log shows it.
struct AuditRecord {
    qint64 auditID = 0;
    QDateTime time;
    int userID = 0;
    QString logname;
    QString action;
    QString table;
    QString key;
    int projectID = 0;
    QString projectName;
    QString description;
};

struct AuditFilter {
    std::optional<int> projectID;
    QString logname;            // empty: every user
    QDateTime since;            // invalid: from the first entry
    QDateTime until;            // invalid: to the last
    QString action;             // empty: every action
    // Who reads: without 系统管理维护 (seesAll false) only entries of his own
    // projects and those granted to him.
    int viewerID = 0;
    bool seesAll = false;
    int limit = 10000;
};

// The entries that pass the filter, oldest first. Throws DbError.
QList<AuditRecord> readAudit(TDM& dm, const AuditFilter& filter);
// Entries in the table, for the cost figures and tests.
qint64 auditRowCount(TDM& dm);

// The schema step that adds auditLog and its indexes.
void createAuditTable(TDM& dm);
