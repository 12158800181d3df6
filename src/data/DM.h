#pragma once
// The data module: one database connection and the three ways every window
// reads and writes it (openQuery, execQuery, callProc). Statements always take
// bound parameters. The module never opens a window: errors go through the
// Prompt it was given, with the fixed texts users know.
#include "DatabaseConfig.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <any>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

class Prompt;

inline const QString kDbErrorText = QStringLiteral("数据库连接失败,请检查连接");
inline const QString kProcOkText = QStringLiteral("操作成功");
inline const QString kProcFailedText = QStringLiteral("操作失败");
// Another client held the database longer than the wait allows.
inline const QString kDbBusyText = QStringLiteral("数据库正被其他用户使用，请稍后再试");

// The native code of a typed text refused before it reached the database.
inline const QString kTextRefusedCode = QStringLiteral("text-limit");

// A failed statement. Thrown by the low-level run(); the three public
// operations turn it into the user's message.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& nativeCode = {})
        : std::runtime_error(message.toStdString()), native(nativeCode), text(message) {}
    bool isUniqueViolation() const;
    bool isTextRefused() const { return native == kTextRefusedCode; }
    // A lock another client holds outlasted the wait.
    bool isBusy() const;
    // What the user is told: a refused text's own message, the busy text for
    // a lock, else the connection text.
    QString userText() const;
    QString native;
    QString text;
};

// Result of a stored procedure: @error (0 = success) and its output keys
// (for example "@returnBillID").
struct ProcResult {
    int error = 0;
    QVariantMap out;
    QString message;   // database text of a failure, for logs and tests
    bool ok() const { return error == 0; }
};

class TDM {
public:
    explicit TDM(Prompt* prompt = nullptr);
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Connects and creates or upgrades the schema. False on failure
    // (lastError() says why); nothing is shown.
    bool open(const DatabaseConfig& config);
    void close();
    bool isOpen() const;
    bool isPostgres() const { return m_postgres; }
    const DatabaseConfig& config() const { return m_config; }
    QSqlDatabase database() const;

    Prompt* prompt() const { return m_prompt; }
    void setPrompt(Prompt* p) { m_prompt = p; }

    // The signed-in user whose changes this connection writes: the audit
    // trail names him (0 and empty before a sign-in).
    void setActor(int userID, const QString& logname)
    {
        m_actorID = userID;
        m_actorLogin = logname;
    }
    int actorID() const { return m_actorID; }
    QString actorLogin() const { return m_actorLogin; }

    // Read: the query positioned before its first row, or nothing after a
    // database error (reported as "数据库连接失败,请检查连接").
    std::optional<QSqlQuery> openQuery(const QString& sql, const QVariantList& params = {});
    // Direct write; false after a database error (reported as above).
    bool execQuery(const QString& sql, const QVariantList& params = {});
    // Runs one stored procedure in its own transaction. A database error inside
    // rolls back and gives a non-zero @error. Messages are the caller's.
    ProcResult callProc(const QString& name, const QVariantMap& params = {});

    // Low level, for procedures, lookups and the schema: throws DbError.
    QSqlQuery run(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant without rows.
    // Runs through a kept statement (see execKept).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The first row (an empty record without rows), through a kept statement.
    QSqlRecord keptRow(const QString& sql, const QVariantList& params);
    // A write through a statement prepared once per connection and kept: on
    // PostgreSQL a repeat costs one round trip instead of three (PREPARE,
    // EXECUTE, DEALLOCATE). Returns the number of rows changed.
    int execKept(const QString& sql, const QVariantList& params);

    // Rows locked in the current transaction, by a key the caller chooses:
    // a batch locks its project once, not once per bill. Forgotten when the
    // transaction ends and when it rolls back to a savepoint (which may
    // release locks taken after it).
    bool holdsLock(const QString& key) const { return m_txDepth > 0 && m_locks.contains(key); }
    void noteLock(const QString& key)
    {
        if (m_txDepth > 0)
            m_locks.insert(key);
    }

    // A batch of saves asks the same few things for every line (does the
    // colour exist, the project's code settings): while remembering is on,
    // the answers are kept until the transaction ends or rolls back to a
    // savepoint. Off by default: only a batch that writes none of what it
    // looks up turns it on.
    void rememberLookups(bool on)
    {
        m_remembering = on;
        m_lookups.clear();
    }
    template <class T, class Fetch>
    T lookup(const QString& key, Fetch fetch)
    {
        if (!m_remembering || m_txDepth == 0)
            return fetch();
        if (const auto it = m_lookups.find(key); it != m_lookups.end())
            return std::any_cast<T>(it->second);
        T value = fetch();
        m_lookups.emplace(key, value);
        return value;
    }

    // PostgreSQL: ANALYZE the tables (all when none are named) so that the
    // planner knows how many rows a batch, a restore or an upgrade left;
    // until autovacuum happens by, it would plan for empty tables. SQLite
    // plans without statistics: nothing to do.
    void refreshStatistics(const QStringList& tables = {});
    // Transactions nest: only the outermost begins and commits.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }
    // Inside a transaction: a mark to go back to (SAVEPOINT). What runs
    // after it (nested transactions too) can be kept (releaseSavepoint) or
    // undone alone (rollbackToSavepoint) while the outer transaction goes
    // on: a batch keeps the bills that were stored when one is refused.
    // Marks nest; each is ended by one of the two calls.
    void savepoint();
    // Keeps the work since the mark; when a nested transaction inside it
    // failed, undoes it instead and returns false.
    bool releaseSavepoint();
    void rollbackToSavepoint();

    // Statements run since the connection was opened (or since reset).
    long long statementCount() const { return m_statements; }
    // Messages exchanged with the server for them: on PostgreSQL a statement
    // with values prepared for one use is three (PREPARE, EXECUTE,
    // DEALLOCATE), a kept one is one once prepared; SQLite runs in process and
    // counts one per statement.
    long long roundTripCount() const { return m_roundTrips; }
    void resetStatementCount()
    {
        m_statements = 0;
        m_roundTrips = 0;
    }
    QString lastError() const { return m_lastError; }

    // Dialect helpers for the few places where SQL differs.
    QString likeOperator() const { return m_postgres ? QStringLiteral("ILIKE") : QStringLiteral("LIKE"); }

    // Tells the user of a failed statement as execQuery does.
    void reportDbError(const DbError& e);

private:
    void execPrepared(QSqlQuery& q, const QVariantList& params);
    void forgetTransactionState();
    // Runs the kept statement of the text; the caller reads it and finishes
    // it at once, so that no statement stays open (SQLite would keep its
    // implicit transaction).
    QSqlQuery& runKept(const QString& sql, const QVariantList& params);

    Prompt* m_prompt = nullptr;
    int m_actorID = 0;
    QString m_actorLogin;
    DatabaseConfig m_config;
    QString m_connectionName;
    bool m_postgres = false;
    int m_txDepth = 0;
    bool m_txFailed = false;
    // Per open savepoint: the transaction depth and failure state at the mark.
    std::vector<std::pair<int, bool>> m_savepoints;
    QString m_pendingRelease;   // a released mark not yet told the server (PostgreSQL)
    QSet<QString> m_locks;      // holdsLock
    bool m_remembering = false;
    std::map<QString, std::any> m_lookups;   // lookup
    long long m_statements = 0;
    long long m_roundTrips = 0;
    static constexpr std::size_t kMaxKeptStatements = 256;
    std::map<QString, QSqlQuery> m_kept;          // runKept's statements by text
    QString m_lastError;
    std::vector<QSqlQuery> m_failedStatements;   // freed when their transaction ends
};

// Rolls back unless commit() was called: a failure never leaves half a write.
class Transaction {
public:
    explicit Transaction(TDM& dm) : m_dm(dm) { m_dm.begin(); }
    ~Transaction()
    {
        if (!m_done)
            m_dm.rollback();
    }
    void commit()
    {
        m_dm.commit();
        m_done = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    TDM& m_dm;
    bool m_done = false;
};
