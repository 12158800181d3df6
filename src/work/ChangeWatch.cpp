/*
 * Turns the database's change signals into batches handed to the windows through changed. On
 * PostgreSQL, onNotification takes other clients' notices, drops repeated payloads and gathers
 * them in m_pending, and a single-shot gather timer then calls flush. On SQLite, each poll tick
 * reads data_version and flushes an unknown batch when it moves. poll also follows the
 * connection's driver: a new driver means the connection was opened again and its notices may have
 * been missed, so the batch is marked unknown. flush holds a batch back while a transaction is
 * open or the connection is closed.
 */
#include "ChangeWatch.h"

#include "WorkLog.h"
#include "data/DM.h"

#include <utility>

namespace {

// A change without a table (a restore) is one of every table.
bool ofTable(const DataChange& c, const QString& table)
{
    // An empty table name matches every table, and case is ignored, so "detailbill" matches
    // "DetailBill".
    return c.table.isEmpty() || c.table.compare(table, Qt::CaseInsensitive) == 0;
}

} // namespace

bool ChangeBatch::concernsProject(int projectID) const
{
    if (unknown)
        return true;
    // A projectID of 0 matches any project.
    for (const DataChange& c : changes)
        if (c.projectID == projectID || c.projectID == 0)
            return true;
    return false;
}

bool ChangeBatch::concernsTables(const QStringList& tables) const
{
    if (unknown)
        return true;
    for (const DataChange& c : changes)
        for (const QString& t : tables)
            if (ofTable(c, t))
                return true;
    return false;
}

bool ChangeBatch::concernsBills(int projectID, const QList<int>& billIDs) const
{
    if (unknown)
        return true;
    for (const DataChange& c : changes) {
        // Only DetailBill changes count, and only those of this project or of project 0.
        if (!ofTable(c, QStringLiteral("DetailBill")) || (c.projectID != projectID && c.projectID != 0))
            continue;
        bool number = false;
        // A key that is not a number could be any bill, and an empty billIDs means every bill of
        // the project. For example, key "42" with billIDs {7, 42} matches, and key "" matches
        // whatever billIDs holds.
        const int key = c.key.toInt(&number);
        if (billIDs.isEmpty() || !number || billIDs.contains(key))
            return true;
    }
    return false;
}

ChangeWatch::ChangeWatch(TDM& dm, QObject* parent)
    : QObject(parent)
    , m_dm(dm)
{
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &ChangeWatch::poll);
    // Single-shot, so a burst of notices within kGatherMs ends in one flush.
    m_gatherTimer.setSingleShot(true);
    m_gatherTimer.setInterval(kGatherMs);
    connect(&m_gatherTimer, &QTimer::timeout, this, &ChangeWatch::flush);
}

void ChangeWatch::start()
{
    // Starts from the state now. A null m_driver makes followConnection subscribe afresh.
    // m_version -1 makes the first poll only record data_version. m_followed false keeps that
    // first driver from counting as a reconnection.
    m_pending = {};
    m_seen.clear();
    m_driver = nullptr;
    m_version = -1;
    m_followed = false;
    m_running = true;
    followConnection();
    poll();
    m_pollTimer.start();
}

void ChangeWatch::stop()
{
    m_running = false;
    m_pollTimer.stop();
    m_gatherTimer.stop();
    if (m_driver) {
        disconnect(m_driver, nullptr, this, nullptr);
        if (m_listening)
            m_driver->unsubscribeFromNotification(kChangeChannel);
    }
    m_driver = nullptr;
    m_listening = false;
    m_pending = {};
    m_seen.clear();
}

bool ChangeWatch::followConnection()
{
    QSqlDriver* driver = changeDriver(m_dm);
    // The same driver is the same connection, so nothing was missed.
    if (driver == m_driver)
        return false;
    if (m_driver)
        disconnect(m_driver, nullptr, this, nullptr);
    m_driver = driver;
    m_listening = false;
    // A new connection's data_version is a new baseline. Changes while it was away are reported as
    // unknown instead.
    m_version = -1;
    if (!driver)
        return false;
    if (m_dm.isPostgres()) {
        connect(driver, &QSqlDriver::notification, this, &ChangeWatch::onNotification);
        m_listening = subscribeToChanges(m_dm);
        if (!m_listening)
            qCWarning(lcWork) << "cannot listen for the changes of other clients";
    }
    // True only when some driver was already followed since start(). Because a closed connection
    // leaves m_followed set, reopening it returns true.
    const bool again = m_followed;
    m_followed = true;
    return again;
}

void ChangeWatch::poll()
{
    if (!m_running)
        return;
    if (!m_dm.isOpen()) {
        // Closed for a restore: the driver goes with it.
        followConnection();
        return;
    }
    // A window is writing: its transaction holds back the notices anyway,
    // and reading now would see its own half-done work.
    if (m_dm.inTransaction())
        return;
    // A subscription that succeeds only now also counts as missed, since notices sent before it
    // were lost.
    bool missed = followConnection();
    if (m_dm.isPostgres() && m_driver && !m_listening) {
        m_listening = subscribeToChanges(m_dm);
        missed = missed || m_listening;
    }
    if (missed) {
        // Whatever happened while the connection was away is unknown.
        m_pending.unknown = true;
        scheduleFlush();
    }
    // PostgreSQL relies on notices, not on data_version.
    if (m_dm.isPostgres())
        return;
    qint64 version = 0;
    try {
        version = dataVersion(m_dm);
    } catch (const DbError&) {
        return;   // said in the log; the next tick tries again
    }
    // With m_version -1 (after start or a new connection) the read only sets the baseline. SQLite
    // has nothing to gather, so the flush is immediate.
    if (m_version >= 0 && version != m_version) {
        m_pending.unknown = true;
        flush();
    }
    m_version = version;
}

void ChangeWatch::onNotification(const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload)
{
    // SelfSource notices are this connection's own statements.
    if (name != kChangeChannel || source == QSqlDriver::SelfSource || !m_running)
        return;
    const std::optional<DataChange> change = parseChange(payload);
    if (!change) {
        qCWarning(lcWork).noquote() << "unreadable change notice:" << payload.toString();
        return;
    }
    // A batch of bills sends thousands of notices, many alike.
    if (!m_seen.contains(payload.toString())) {
        m_seen.insert(payload.toString());
        m_pending.changes.append(*change);
    }
    scheduleFlush();
}

void ChangeWatch::scheduleFlush()
{
    // Not restarted while running, so a steady stream of notices is still handed out every
    // kGatherMs and not postponed.
    if (!m_gatherTimer.isActive())
        m_gatherTimer.start();
}

void ChangeWatch::flush()
{
    m_gatherTimer.stop();
    if (m_pending.isEmpty() || !m_running)
        return;
    // The windows read again to refresh: not in the middle of a write.
    if (m_dm.inTransaction() || !m_dm.isOpen()) {
        // The pending changes stay, and the flush is tried again after kGatherMs.
        m_gatherTimer.start();
        return;
    }
    // m_pending is emptied before emitting, so anything a slot sets off starts a new batch.
    const ChangeBatch batch = std::exchange(m_pending, {});
    m_seen.clear();
    emit changed(batch);
}
