#include "DM.h"
#include "DataLog.h"

#include "Procedures.h"
#include "Schema.h"
#include "TextLimits.h"
#include "TypedResults.h"
#include "prompt/Prompt.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

Q_LOGGING_CATEGORY(lcData, "guardrail.data", QtWarningMsg)

namespace {
QAtomicInt g_connectionSerial;

DbError errorOf(const QSqlError& e)
{
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("database error");
    qCWarning(lcData).noquote() << "statement failed:" << text << "(code" << e.nativeErrorCode() + ')';
    return DbError(text, e.nativeErrorCode());
}
// Which database, for the log; never the password.
QString describe(const DatabaseConfig& c)
{
    if (!c.usesPostgres())
        return QStringLiteral("SQLITE file %1").arg(c.database);
    return QStringLiteral("QPSQL server %1:%2, database %3, user %4").arg(c.host()).arg(c.port()).arg(c.database.trimmed(), c.userID);
}
} // namespace

bool DbError::isBusy() const
{
    // SQLite SQLITE_BUSY (5) and SQLITE_LOCKED (6) with their extended codes;
    // PostgreSQL lock_not_available (55P03).
    bool number = false;
    const int code = native.toInt(&number);
    return (number && ((code & 0xff) == 5 || (code & 0xff) == 6)) || native == "55P03"
        || text.contains("database is locked", Qt::CaseInsensitive);
}

QString DbError::userText() const
{
    // A refused text says itself what is wrong with it.
    if (isTextRefused())
        return text;
    return isBusy() ? kDbBusyText : kDbErrorText;
}

bool DbError::isUniqueViolation() const
{
    // PostgreSQL SQLSTATE 23505; SQLite extended code 2067 (or 1555 for a key).
    return native == "23505" || native == "2067" || native == "1555"
        || text.contains("UNIQUE constraint failed", Qt::CaseInsensitive)
        || text.contains("duplicate key", Qt::CaseInsensitive);
}

TDM::TDM(Prompt* prompt)
    : m_prompt(prompt)
    , m_connectionName(QStringLiteral("guardrail_%1").arg(g_connectionSerial.fetchAndAddRelaxed(1)))
{
}

TDM::~TDM()
{
    close();
}

bool TDM::open(const DatabaseConfig& config)
{
    close();
    m_config = config;
    m_postgres = config.usesPostgres();
    m_lastError.clear();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_postgres ? "QPSQL" : "QSQLITE", m_connectionName);
        if (m_postgres) {
            db.setHostName(config.host());
            db.setPort(config.port());
            db.setDatabaseName(config.database.trimmed());
            db.setUserName(config.userID);
            db.setPassword(config.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=2"));
        } else {
            // A first start creates the folder of the database file too.
            QDir().mkpath(QFileInfo(config.database).absolutePath());
            db.setDatabaseName(config.database);
            // Another client may hold the write lock for a while: a batch, or a
            // sign-in hashing its password on a loaded machine.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        }
        if (!db.open()) {
            m_lastError = db.lastError().text();
            qCWarning(lcData).noquote() << "cannot open" << describe(config) + ':' << m_lastError;
            return false;
        }
    }
    try {
        if (m_postgres) {
            run(QStringLiteral("SET client_min_messages = warning"));
            // A client reads one project's rows at a time: starting parallel
            // workers for them costs more than it saves (three times the
            // time of a total here) and takes cores from the other clients.
            run(QStringLiteral("SET max_parallel_workers_per_gather = 0"));
        }
        else {
            run(QStringLiteral("PRAGMA journal_mode = WAL"));
            // A sheet of a large project passes over its rows once per block:
            // SQLite's default cache (2 MB) holds a project of a few thousand
            // bills, and a larger one was read from the file again on every
            // pass. The cache grows only as pages are read.
            run(QStringLiteral("PRAGMA cache_size = -65536"));
        }
        const SchemaUpgrade upgrade = ensureSchema(*this);
        // Statements kept while the tables changed would describe the old ones.
        m_kept.clear();
        if (upgrade.unconverted > 0 && m_prompt)
            m_prompt->information(kUnconvertedValuesText.arg(upgrade.unconverted));
        if (upgrade.duplicates > 0 && m_prompt)
            m_prompt->information(kDuplicateRowsText.arg(upgrade.duplicates));
    } catch (const DbError& e) {
        m_lastError = e.text;
        qCWarning(lcData).noquote() << "cannot set up" << describe(config) + ':' << m_lastError;
        close();
        return false;
    }
    qCInfo(lcData).noquote() << "opened" << describe(config);
    resetStatementCount();
    return true;
}

void TDM::close()
{
    m_failedStatements.clear();
    m_kept.clear();
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_txDepth = 0;
    m_txFailed = false;
    forgetTransactionState();
}

bool TDM::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

QSqlDatabase TDM::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery TDM::run(const QString& sql, const QVariantList& params)
{
    if (!isOpen())
        throw DbError(m_lastError.isEmpty() ? QStringLiteral("database not connected") : m_lastError);
    QSqlQuery q(database());
    q.setForwardOnly(false);
    ++m_statements;
    // PostgreSQL prepares only plain DML; a statement without values (DDL,
    // SET, constant queries) runs directly.
    if (params.isEmpty()) {
        ++m_roundTrips;
        if (!q.exec(sql))
            throw errorOf(q.lastError());
        return q;
    }
    m_roundTrips += m_postgres ? 3 : 1;
    if (!q.prepare(sql))
        throw errorOf(q.lastError());
    execPrepared(q, params);
    return q;
}

void TDM::execPrepared(QSqlQuery& q, const QVariantList& params)
{
    // The last guard for texts no column can keep, whatever path they took:
    // otherwise PostgreSQL answers with a connection-like error and SQLite
    // keeps a cut text or bytes that are no UTF-8.
    for (const QVariant& v : params) {
        if (v.typeId() != QMetaType::QString)
            continue;
        if (const QString reason = unstorableTextReason(v.toString()); !reason.isEmpty())
            throw DbError(QStringLiteral("文本") + reason, kTextRefusedCode);
    }
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec()) {
        const DbError e = errorOf(q.lastError());
        // PostgreSQL refuses to free the prepared statement until the failed
        // transaction ends, and Qt warns on stderr when it cannot: keep it
        // until then.
        if (m_postgres && m_txDepth > 0)
            m_failedStatements.push_back(q);
        throw e;
    }
}

QSqlQuery& TDM::runKept(const QString& sql, const QVariantList& params)
{
    if (!isOpen())
        throw DbError(m_lastError.isEmpty() ? QStringLiteral("database not connected") : m_lastError);
    ++m_statements;
    auto it = m_kept.find(sql);
    if (it == m_kept.end()) {
        // A session that runs for days may build many statement texts;
        // each kept one holds a prepared statement on the server.
        if (m_kept.size() >= kMaxKeptStatements)
            m_kept.clear();
        QSqlQuery q(database());
        q.setForwardOnly(false);
        m_roundTrips += m_postgres ? 2 : 1;
        if (!q.prepare(sql))
            throw errorOf(q.lastError());
        it = m_kept.emplace(sql, q).first;
    } else {
        ++m_roundTrips;
    }
    try {
        execPrepared(it->second, params);
    } catch (const DbError&) {
        // Prepared again next time: a failure may have left it unusable.
        m_kept.erase(it);
        throw;
    }
    return it->second;
}

QVariant TDM::scalar(const QString& sql, const QVariantList& params)
{
    if (params.isEmpty()) {
        QSqlQuery q = run(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    QSqlQuery& q = runKept(sql, params);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

QSqlRecord TDM::keptRow(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = runKept(sql, params);
    QSqlRecord row;
    if (q.next())
        row = q.record();
    q.finish();
    return row;
}

int TDM::execKept(const QString& sql, const QVariantList& params)
{
    if (params.isEmpty())
        return run(sql).numRowsAffected();
    QSqlQuery& q = runKept(sql, params);
    const int changed = q.numRowsAffected();
    q.finish();
    return changed;
}

void TDM::reportDbError(const DbError& e)
{
    m_lastError = e.text;
    if (m_prompt)
        m_prompt->error(e.userText());
}

std::optional<QSqlQuery> TDM::openQuery(const QString& sql, const QVariantList& params)
{
    try {
        return run(sql, params);
    } catch (const DbError& e) {
        reportDbError(e);
        return std::nullopt;
    }
}

bool TDM::execQuery(const QString& sql, const QVariantList& params)
{
    try {
        run(sql, params);
        return true;
    } catch (const DbError& e) {
        reportDbError(e);
        return false;
    }
}

ProcResult TDM::callProc(const QString& name, const QVariantMap& params)
{
    ProcResult result;
    const auto& table = procedureTable();
    const auto it = table.find(name.toLower());
    if (it == table.end()) {
        result.error = -1;
        result.message = QStringLiteral("unknown procedure %1").arg(name);
        return result;
    }
    if (!isOpen()) {
        DbError e(m_lastError.isEmpty() ? QStringLiteral("database not connected") : m_lastError);
        reportDbError(e);
        result.error = -1;
        result.message = e.text;
        return result;
    }
    try {
        Transaction tx(*this);
        result.out = it->second(*this, params);
        result.error = result.out.value(QStringLiteral("@error"), 0).toInt();
        result.message = result.out.value(QStringLiteral("@message")).toString();
        if (result.error == 0)
            tx.commit();
    } catch (const DbError& e) {
        m_lastError = e.text;
        result.message = e.text;
        result.error = e.isUniqueViolation() ? kUniqueViolationError : e.isTextRefused() ? kTextRefusedError : -1;
    } catch (const std::exception& e) {
        m_lastError = QString::fromUtf8(e.what());
        result.message = m_lastError;
        result.error = -1;
    }
    result.out.insert(QStringLiteral("@error"), result.error);
    return result;
}

void TDM::begin()
{
    if (m_txDepth == 0) {
        m_txFailed = false;
        if (m_postgres) {
            if (!database().transaction())
                throw errorOf(database().lastError());
        } else {
            // A deferred transaction that read first cannot take the write
            // lock once another client has written (SQLite answers "locked"
            // at once, without the busy time-out); taking it at the start
            // makes concurrent writers wait their turn instead.
            QSqlQuery q(database());
            if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                throw errorOf(q.lastError());
        }
        ++m_statements;
        ++m_roundTrips;
    }
    ++m_txDepth;
}

void TDM::commit()
{
    if (m_txDepth == 0)
        return;
    if (--m_txDepth > 0)
        return;
    ++m_statements;
    ++m_roundTrips;
    forgetTransactionState();
    if (m_txFailed) {
        database().rollback();
        m_failedStatements.clear();
        throw DbError(QStringLiteral("transaction rolled back by an inner failure"));
    }
    if (!database().commit()) {
        const DbError e = errorOf(database().lastError());
        database().rollback();
        m_failedStatements.clear();
        throw e;
    }
    m_failedStatements.clear();
}

namespace {
QString savepointName(std::size_t level)
{
    return QStringLiteral("batch_mark_%1").arg(level);
}
} // namespace

void TDM::savepoint()
{
    if (m_txDepth == 0)
        throw DbError(QStringLiteral("a savepoint needs a transaction"));
    const QString mark = QStringLiteral("SAVEPOINT %1").arg(savepointName(m_savepoints.size()));
    // A release still pending goes in the same message as the new mark.
    run(m_pendingRelease.isEmpty() ? mark : QStringLiteral("RELEASE SAVEPOINT %1; %2").arg(m_pendingRelease, mark));
    m_pendingRelease.clear();
    m_savepoints.emplace_back(m_txDepth, m_txFailed);
    m_txFailed = false;
}

bool TDM::releaseSavepoint()
{
    if (m_savepoints.empty())
        return false;
    if (m_txFailed || m_txDepth != m_savepoints.back().first) {
        rollbackToSavepoint();
        return false;
    }
    const auto [depth, failed] = m_savepoints.back();
    m_savepoints.pop_back();
    const QString name = savepointName(m_savepoints.size());
    // On PostgreSQL the release waits for the next mark (or the commit,
    // which releases every mark) and travels with it: a batch line costs
    // one round trip less. Until then the work runs inside the mark, which
    // changes nothing: it is kept unless an outer mark or the whole
    // transaction is rolled back, as released work would be. A release of
    // an outer mark releases the inner ones too.
    if (m_postgres)
        m_pendingRelease = name;
    else
        run(QStringLiteral("RELEASE SAVEPOINT %1").arg(name));
    m_txFailed = failed;
    return true;
}

void TDM::rollbackToSavepoint()
{
    if (m_savepoints.empty())
        return;
    const auto [depth, failed] = m_savepoints.back();
    m_savepoints.pop_back();
    const QString name = savepointName(m_savepoints.size());
    // The mark stays after ROLLBACK TO on both databases: released too.
    // (A release still pending was of a mark inside this one: gone with it.)
    m_pendingRelease.clear();
    run(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(name));
    run(QStringLiteral("RELEASE SAVEPOINT %1").arg(name));
    m_txDepth = depth;
    m_txFailed = failed;
    m_locks.clear();
    m_lookups.clear();
}

void TDM::forgetTransactionState()
{
    m_savepoints.clear();
    m_pendingRelease.clear();
    m_locks.clear();
    m_lookups.clear();
}

void TDM::refreshStatistics(const QStringList& tables)
{
    if (!m_postgres)
        return;
    run(QStringLiteral("ANALYZE %1").arg(tables.join(QStringLiteral(", "))).trimmed());
}

void TDM::rollback()
{
    if (m_txDepth == 0)
        return;
    if (--m_txDepth > 0) {
        m_txFailed = true;
        return;
    }
    ++m_statements;
    ++m_roundTrips;
    forgetTransactionState();
    database().rollback();
    m_failedStatements.clear();
}
