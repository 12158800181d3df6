#pragma once
// Live refresh between clients: one watch per connection tells the windows
// that another client changed rows, so that they can show the new state
// (the workspace) or warn before a save overwrites it (the bill editors).
//
// PostgreSQL: the notifications of data/ChangeNotices arrive through the
// Qt driver; those of this connection's own statements are left out (the
// window that wrote already shows them). What arrives within kGatherMs is
// handed out as one batch, so that a batch of a thousand bills is one
// refresh. SQLite: PRAGMA data_version is read every kPollMs while the
// connection is idle; a move is a batch that says only that something
// changed. Neither reports anything when nothing changed.
#include "data/ChangeNotices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDriver>
#include <QTimer>

class TDM;

struct ChangeBatch {
    // Something changed, and not what: SQLite says only that another
    // connection committed; a connection opened again (a restore) may have
    // missed notices.
    bool unknown = false;
    QList<DataChange> changes;

    bool isEmpty() const { return !unknown && changes.isEmpty(); }
    // What shows of the project may differ: a change of its rows, of a
    // workshop-wide table (the base data its lists join), of a row whose
    // project is unknown, or an unknown change.
    bool concernsProject(int projectID) const;
    // A change of one of the tables (any project), or an unknown one.
    bool concernsTables(const QStringList& tables) const;
    // A change of the project's bills that may touch these bill rows: one of
    // their keys, a bill whose key is not told, or an unknown change.
    bool concernsBills(int projectID, const QList<int>& billIDs) const;
};

class ChangeWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 500;
    static constexpr int kGatherMs = 100;

    explicit ChangeWatch(TDM& dm, QObject* parent = nullptr);

    // Starts listening (PostgreSQL) or polling (SQLite) from the state now.
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // PostgreSQL: subscribed to the change channel.
    bool isListening() const { return m_listening; }

    // What the timer does: follows a connection opened again and, on
    // SQLite, reads data_version. Nothing while a transaction is open.
    void poll();
    // Hands out what has gathered at once instead of after kGatherMs.
    void flush();

signals:
    void changed(const ChangeBatch& batch);

private:
    void onNotification(const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload);
    // Subscribes on the connection's driver when it is a new one; true when
    // it was (the first time excepted: a connection opened again).
    bool followConnection();
    // Hands out the pending changes after kGatherMs.
    void scheduleFlush();

    TDM& m_dm;
    QTimer m_pollTimer;
    QTimer m_gatherTimer;
    QPointer<QSqlDriver> m_driver;
    qint64 m_version = -1;
    ChangeBatch m_pending;
    QSet<QString> m_seen;   // payloads in m_pending
    bool m_running = false;
    bool m_followed = false;   // a connection was followed since start()
    bool m_listening = false;
};
