#include "Backup.h"

#include "ChangeNotices.h"
#include "DM.h"
#include "Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QStandardPaths>
#include <filesystem>
#include <sqlite3.h>

namespace {

const QString kNotABackup = QStringLiteral("所选文件不是本系统的数据库备份，数据库未作改动");
const QString kNewerBackup = QStringLiteral("备份文件来自更新版本的程序，不能恢复，数据库未作改动");

BackupOutcome failed(const QString& reason)
{
    return {false, reason};
}

BackupOutcome succeeded()
{
    return {true, {}};
}

// Replaces `to` by `from` in one step (rename over an existing file).
bool replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(from.toStdString(), to.toStdString(), ec);
    return !ec;
}

void removeIfExists(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// --- SQLite -----------------------------------------------------------------

// Opens the file read-only on a connection of its own and checks that it is
// an intact database of this system, not newer than this program.
QString checkSqliteBackup(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
        return kNotABackup;
    f.close();
    static QAtomicInt serial;
    const QString name = QStringLiteral("backup_check_%1").arg(serial.fetchAndAddRelaxed(1));
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            problem = kNotABackup;
        } else {
            QSqlQuery q(db);
            const QStringList needed = {"schemaversion", "detailbill", "subfieldmaterresult", "mainproject",
                                        "projectuser", "mainmaterial"};
            int found = 0;
            if (q.exec(QStringLiteral("SELECT LOWER(name) FROM sqlite_master WHERE type = 'table'")))
                while (q.next())
                    found += needed.contains(q.value(0).toString()) ? 1 : 0;
            if (found != needed.size())
                problem = kNotABackup;
            else if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() || q.value(0).toString() != "ok")
                problem = kNotABackup;
            else if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schemaVersion")) || !q.next())
                problem = kNotABackup;
            else if (q.value(0).toInt() > kSchemaVersion)
                problem = kNewerBackup;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

BackupOutcome backupSqlite(TDM& dm, const QString& path)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    if (target == QFileInfo(dm.config().database).absoluteFilePath())
        return failed(QStringLiteral("备份文件不能是数据库文件本身"));
    const QString tmp = target + QStringLiteral(".writing");
    removeIfExists(tmp);
    try {
        dm.run(QStringLiteral("VACUUM INTO ?"), {tmp});
    } catch (const DbError& e) {
        removeIfExists(tmp);
        return failed(QStringLiteral("备份失败：%1").arg(e.text));
    }
    if (!replaceFile(tmp, target)) {
        removeIfExists(tmp);
        return failed(QStringLiteral("备份失败：不能写入 %1").arg(target));
    }
    return succeeded();
}

// How long the restore waits for other programs' locks on the database.
constexpr int kSqliteRestoreWaitMs = 10000;

// Copies the checked backup into the live database page by page (SQLite's
// online backup), in one write transaction under the database's own locks.
// Other programs open on the same file see the restored data at their next
// statement (and a new data_version) and go on writing to that file; a file
// put in place of the old one would leave them writing to the old one, and
// their work would be lost. Empty on success, else why it failed (the
// database then is as it was).
QString copyIntoLiveDatabase(TDM& dm, const QString& from)
{
    const QVariant handle = dm.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return QStringLiteral("no SQLite connection");
    sqlite3* live = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(source));
        sqlite3_close(source);
        return why;
    }
    QString why;
    if (sqlite3_backup* copy = sqlite3_backup_init(live, "main", source, "main")) {
        QElapsedTimer waited;
        waited.start();
        int rc = SQLITE_OK;
        do {
            rc = sqlite3_backup_step(copy, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);   // another program is writing: wait for its commit
        } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited.elapsed() < kSqliteRestoreWaitMs);
        sqlite3_backup_finish(copy);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            why = QStringLiteral("数据库正被其他程序使用");
        else if (rc != SQLITE_DONE)
            why = QString::fromUtf8(sqlite3_errstr(rc));
    } else {
        why = QString::fromUtf8(sqlite3_errmsg(live));
    }
    sqlite3_close(source);
    return why;
}

BackupOutcome restoreSqlite(TDM& dm, const QString& path)
{
    const DatabaseConfig config = dm.config();
    const QString dbPath = QFileInfo(config.database).absoluteFilePath();
    const QString incoming = dbPath + QStringLiteral(".restoring");
    removeIfExists(incoming);
    if (!QFile::copy(path, incoming))
        return failed(QStringLiteral("无法读取备份文件：%1").arg(path));
    // Checked on the copy, so that the file put in place is the one checked.
    const QString problem = checkSqliteBackup(incoming);
    for (const char* suffix : {"-wal", "-shm"})
        removeIfExists(incoming + QLatin1String(suffix));
    if (!problem.isEmpty()) {
        removeIfExists(incoming);
        return failed(problem);
    }
    const QString why = copyIntoLiveDatabase(dm, incoming);
    removeIfExists(incoming);
    if (!why.isEmpty())
        return failed(QStringLiteral("恢复失败：%1，数据库未作改动").arg(why));
    // Opened again: an older backup's schema is brought up to date, and the
    // connection's kept statements are prepared anew.
    dm.close();
    if (!dm.open(config))
        return failed(QStringLiteral("恢复后不能打开数据库：%1").arg(dm.lastError()));
    return succeeded();
}

// --- PostgreSQL ---------------------------------------------------------------

// pg_dump / pg_restore on PATH, else the newest installed server's.
QString pgTool(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        const QString p = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(*it, name);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    return {};
}

struct ToolRun {
    bool ok = false;
    QString output;
    QString error;
};

QString missingTool(const QString& tool)
{
    return QStringLiteral("找不到 %1 (postgresql-client)").arg(tool);
}

// The server, the user and the password of the configuration, for a client
// program started with the arguments that follow.
void startPgProcess(QProcess& p, const QString& program, const DatabaseConfig& config, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), config.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("2"));
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=%1").arg(kRestoreLockTimeoutMs));
    p.setProcessEnvironment(env);
    QStringList all = {QStringLiteral("-h"), config.host(), QStringLiteral("-p"), QString::number(config.port())};
    if (!config.userID.isEmpty())
        all << QStringLiteral("-U") << config.userID;
    p.start(program, all + args);
}

ToolRun runPgTool(const DatabaseConfig& config, const QString& tool, const QStringList& args)
{
    ToolRun r;
    const QString program = pgTool(tool);
    if (program.isEmpty()) {
        r.error = missingTool(tool);
        return r;
    }
    QProcess p;
    startPgProcess(p, program, config, args);
    if (!p.waitForStarted() || !p.waitForFinished(30 * 60 * 1000)) {
        p.kill();
        r.error = QStringLiteral("%1 did not finish").arg(tool);
        return r;
    }
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    r.error = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

QString lastLine(const QString& text)
{
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

BackupOutcome backupPostgres(TDM& dm, const QString& path)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString tmp = target + QStringLiteral(".writing");
    removeIfExists(tmp);
    const ToolRun r = runPgTool(dm.config(), QStringLiteral("pg_dump"),
                                {QStringLiteral("-Fc"), QStringLiteral("-f"), tmp, QStringLiteral("-d"),
                                 dm.config().database.trimmed()});
    if (!r.ok || !replaceFile(tmp, target)) {
        removeIfExists(tmp);
        return failed(QStringLiteral("备份失败：%1").arg(lastLine(r.error)));
    }
    return succeeded();
}

QString checkPostgresBackup(const DatabaseConfig& config, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取备份文件：%1").arg(path);
    if (f.read(5) != "PGDMP")
        return kNotABackup;
    f.close();
    const ToolRun list = runPgTool(config, QStringLiteral("pg_restore"), {QStringLiteral("-l"), path});
    if (!list.ok)
        return kNotABackup;
    for (const char* table : {"schemaversion", "detailbill", "subfieldmaterresult", "mainproject", "projectuser"})
        if (!list.output.contains(QRegularExpression(QStringLiteral(" TABLE \\S+ %1 ").arg(table))))
            return kNotABackup;
    return {};
}

// pg_restore turns the backup into a script of one transaction and psql runs
// it. The script sets lock_timeout to 0 itself, which would let it wait for
// another client's lock for as long as that client likes (neither PGOPTIONS
// nor a setting of the role outlives it), so that one line is rewritten to
// the limit on its way through.
ToolRun restoreThroughPsql(const DatabaseConfig& config, const QString& path)
{
    ToolRun r;
    const QString restoreProgram = pgTool(QStringLiteral("pg_restore"));
    const QString psqlProgram = pgTool(QStringLiteral("psql"));
    if (restoreProgram.isEmpty() || psqlProgram.isEmpty()) {
        r.error = missingTool(restoreProgram.isEmpty() ? QStringLiteral("pg_restore") : QStringLiteral("psql"));
        return r;
    }
    QProcess script;
    script.setProgram(restoreProgram);
    script.setArguments({QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                         QStringLiteral("--no-privileges"), QStringLiteral("--single-transaction"),
                         QStringLiteral("-f"), QStringLiteral("-"), path});
    script.start();
    QProcess psql;
    // Its results (set_config, setval) are not read: they must not fill a pipe.
    psql.setStandardOutputFile(QProcess::nullDevice());
    startPgProcess(psql, psqlProgram, config,
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"), config.database.trimmed()});
    if (!script.waitForStarted() || !psql.waitForStarted()) {
        script.kill();
        psql.kill();
        r.error = QStringLiteral("pg_restore / psql did not start");
        return r;
    }
    const QByteArray unlimited = "SET lock_timeout = 0;";
    const QByteArray limited = QByteArrayLiteral("SET lock_timeout = ") + QByteArray::number(kRestoreLockTimeoutMs) + ';';
    QByteArray head;            // the script up to its lock_timeout line
    bool headSent = false;
    const auto forward = [&psql](const QByteArray& bytes) {
        if (bytes.isEmpty() || psql.state() != QProcess::Running)
            return;
        psql.write(bytes);
        psql.waitForBytesWritten(-1);
    };
    for (;;) {
        const bool running = script.state() == QProcess::Running;
        if (running)
            script.waitForReadyRead(200);
        const QByteArray chunk = script.readAllStandardOutput();
        if (headSent) {
            forward(chunk);
        } else {
            head += chunk;
            const qsizetype at = head.indexOf(unlimited);
            // The line is in the first lines of the script; never hold more than its header.
            if (at >= 0 || head.size() > 1024 * 1024) {
                if (at >= 0)
                    head.replace(at, unlimited.size(), limited);
                forward(head);
                head.clear();
                headSent = true;
            }
        }
        if (!running && script.bytesAvailable() == 0)
            break;
    }
    forward(head);
    psql.closeWriteChannel();
    if (!psql.waitForFinished(30 * 60 * 1000))
        psql.kill();
    script.waitForFinished();
    r.error = (QString::fromUtf8(script.readAllStandardError()) + '\n' + QString::fromUtf8(psql.readAllStandardError()))
                  .trimmed();
    r.ok = script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0
        && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0;
    return r;
}

BackupOutcome restorePostgres(TDM& dm, const QString& path)
{
    const DatabaseConfig config = dm.config();
    const QString problem = checkPostgresBackup(config, path);
    if (!problem.isEmpty())
        return failed(problem);
    dm.close();
    // One transaction: a failure leaves the database as it was.
    const ToolRun r = restoreThroughPsql(config, path);
    const bool reopened = dm.open(config);
    if (!r.ok && r.error.contains(QLatin1String("lock timeout")))
        return failed(kRestoreBusyText);
    if (!r.ok)
        return failed(QStringLiteral("恢复失败：%1，数据库未作改动").arg(lastLine(r.error)));
    if (!reopened)
        return failed(QStringLiteral("恢复后无法连接数据库：%1").arg(dm.lastError()));
    // The restored tables start without statistics.
    try {
        dm.refreshStatistics();
    } catch (const DbError&) {
        // The data is in place; autovacuum analyses it later.
    }
    // The restore replaced tables, which no row trigger sees: the other
    // clients are told at once that everything may have changed.
    try {
        announceChange(dm, {QString(), 0, QString(), QStringLiteral("restore")});
    } catch (const DbError&) {
        // They notice at their next change; the restore itself succeeded.
    }
    return succeeded();
}

} // namespace

BackupOutcome backupDatabase(TDM& dm, const QString& path)
{
    if (path.trimmed().isEmpty())
        return failed(QStringLiteral("没有选择备份文件"));
    // A place the file cannot go is told by its name before a dump runs, not
    // by the driver's words about the temporary file beside it.
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (target.isDir() || !folder.isDir() || !folder.isWritable())
        return failed(QStringLiteral("备份失败：不能写入 %1").arg(target.absoluteFilePath()));
    if (!dm.isOpen())
        return failed(kDbErrorText);
    return dm.isPostgres() ? backupPostgres(dm, path) : backupSqlite(dm, path);
}

BackupOutcome restoreDatabase(TDM& dm, const QString& path)
{
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return failed(QStringLiteral("无法读取备份文件：%1").arg(path));
    if (!dm.isOpen())
        return failed(kDbErrorText);
    return dm.isPostgres() ? restorePostgres(dm, path) : restoreSqlite(dm, path);
}

QString checkDatabaseBackup(TDM& dm, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("无法读取备份文件：%1").arg(path);
    return dm.isPostgres() ? checkPostgresBackup(dm.config(), path) : checkSqliteBackup(path);
}

QString databaseKind(const TDM& dm)
{
    return dm.isPostgres() ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}
