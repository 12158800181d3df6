#pragma once
// Backup and restore of the whole database to and from a file the user picks.
// SQLite: an online copy (VACUUM INTO) and a checked file replace.
// PostgreSQL: pg_dump -Fc / pg_restore in one transaction.
// A file that is not a backup of this system is refused and the database
// stays as it was. After a restore the connection is open again on the
// restored data (schema upgraded when the backup was older).
#include <QString>

class TDM;

// How long a PostgreSQL restore waits for another client's lock before it
// gives up with kRestoreBusyText, the database unchanged.
inline constexpr int kRestoreLockTimeoutMs = 10000;
inline const QString kRestoreBusyText =
    QStringLiteral("其他用户正在使用数据库，请让其他用户退出后再恢复，数据库未作改动");

struct BackupOutcome {
    bool ok = false;
    QString reason;   // user-facing text when ok is false
};

BackupOutcome backupDatabase(TDM& dm, const QString& path);
BackupOutcome restoreDatabase(TDM& dm, const QString& path);
// Whether restoreDatabase would take the file: empty when it is a backup of
// this system for the connected kind of database, else the reason it is not.
// Touches nothing.
QString checkDatabaseBackup(TDM& dm, const QString& path);
// "sqlite" or "postgresql": the kind of database a dump is for.
QString databaseKind(const TDM& dm);
