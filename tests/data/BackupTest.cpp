#include "support/TestDb.h"

#include "DetailBillParams.h"
#include "data/Backup.h"
#include "data/Lookups.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>

class BackupTest : public DbTest {
protected:
    int projects() { return dm->scalar("SELECT COUNT(*) FROM mainProject").toInt(); }
    QString backupFile() { return tempDir.filePath("guardrail.bak"); }
};

TEST_P(BackupTest, BackupChangeRestoreGivesTheDataBack)
{
    const int p = addProject(*dm, "O'Neil 阳台");
    BillSpec b;
    b.suit = "1";
    const int bill = addBill(*dm, p, b);
    ASSERT_GT(bill, 0);
    const BackupOutcome saved = backupDatabase(*dm, backupFile());
    ASSERT_TRUE(saved.ok) << saved.reason.toStdString();
    // A second backup over the first replaces it.
    ASSERT_TRUE(backupDatabase(*dm, backupFile()).ok);

    addProject(*dm, "后来的工程");
    dm->run("DELETE FROM subfieldMaterResult WHERE DetailBillID = ?", {bill});
    dm->run("DELETE FROM DetailBill WHERE DetailBillID = ?", {bill});
    ASSERT_EQ(projects(), 2);

    const BackupOutcome restored = restoreDatabase(*dm, backupFile());
    ASSERT_TRUE(restored.ok) << restored.reason.toStdString();
    ASSERT_TRUE(dm->isOpen());
    EXPECT_EQ(projects(), 1);
    EXPECT_EQ(getProjectName(*dm, p), "O'Neil 阳台");
    EXPECT_EQ(getHandrailPieces(*dm, p), "1");
    // Keys continue after the restored ones.
    EXPECT_GT(addProject(*dm, "新工程"), p);
}

// A backup that cannot be put where it was asked names that place, leaves
// nothing behind there and keeps the database open.
TEST_P(BackupTest, UnwritablePlaceIsNamed)
{
    const QString missing = tempDir.filePath("no/such/folder/guardrail.bak");
    for (const QString& place : {missing, tempDir.path()}) {
        SCOPED_TRACE(place.toStdString());
        const BackupOutcome r = backupDatabase(*dm, place);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.reason.toStdString(), QStringLiteral("备份失败：不能写入 %1").arg(place).toStdString());
        EXPECT_TRUE(dm->isOpen());
    }
    EXPECT_FALSE(QFile::exists(missing + ".writing"));
    EXPECT_FALSE(QFile::exists(tempDir.path() + ".writing"));
}

TEST_P(BackupTest, ForeignOrDamagedFileIsRefusedAndTheDatabaseStaysIntact)
{
    addProject(*dm);
    ASSERT_TRUE(backupDatabase(*dm, backupFile()).ok);

    const QString text = tempDir.filePath("notes.bak");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("这不是备份 just text\n");
    }
    const QString otherDb = tempDir.filePath("other.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other_app");
        db.setDatabaseName(otherDb);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("CREATE TABLE notes (id INTEGER, body TEXT)");
        db.close();
    }
    QSqlDatabase::removeDatabase("other_app");
    const QString truncated = tempDir.filePath("truncated.bak");
    {
        QFile in(backupFile());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(truncated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    }

    for (const QString& file : {text, otherDb, truncated, tempDir.filePath("missing.bak")}) {
        const BackupOutcome r = restoreDatabase(*dm, file);
        EXPECT_FALSE(r.ok) << file.toStdString();
        EXPECT_FALSE(r.reason.isEmpty());
        ASSERT_TRUE(dm->isOpen()) << file.toStdString();
        EXPECT_EQ(projects(), 1) << file.toStdString();
    }
}

// Another program open on the database meanwhile sees the restored data and
// goes on writing into the same database: nothing it writes afterwards is
// lost (a file put in place of the old one would have left it on the old).
TEST_P(BackupTest, AnotherProgramOpenDuringTheRestoreKeepsWorkingOnTheRestoredData)
{
    addProject(*dm, "备份里的工程");
    ASSERT_TRUE(backupDatabase(*dm, backupFile()).ok);
    addProject(*dm, "备份后的工程");
    std::unique_ptr<TDM> other = openSecondClient();
    ASSERT_EQ(other->scalar("SELECT COUNT(*) FROM mainProject").toInt(), 2);

    const BackupOutcome restored = restoreDatabase(*dm, backupFile());
    ASSERT_TRUE(restored.ok) << restored.reason.toStdString();
    EXPECT_EQ(projects(), 1);
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM mainProject").toInt(), 1);
    addProject(*other, "恢复后别处建的工程");
    EXPECT_EQ(projects(), 2) << "the other program's project is in the database";
}

INSTANTIATE_DB_TEST(BackupTest);

// Another client reading a table holds a lock the restore needs. The restore
// waits at most its limit, then gives up with a clear message and the data
// unchanged (the dump's own "SET lock_timeout = 0" used to make it wait for
// as long as the other client held on).
class BackupLockTest : public BackupTest {};

TEST_P(BackupLockTest, RestoreBehindAHeldLockGivesUpWithinTheLimit)
{
    addProject(*dm, "备份里的工程");
    ASSERT_TRUE(backupDatabase(*dm, backupFile()).ok);
    addProject(*dm, "备份后的工程");

    // The holder is a process of its own, so it lets go by itself after 25 s
    // even when the restore waits for it.
    QString psql = QStandardPaths::findExecutable("psql");
    if (psql.isEmpty())
        psql = QStringLiteral("/usr/lib/postgresql/15/bin/psql");
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", config.db.password);
    holder.setProcessEnvironment(env);
    holder.start(psql, {"-X", "-q", "-h", config.db.host(), "-p", QString::number(config.db.port()), "-U",
                        config.db.userID, "-d", config.db.database, "-c",
                        "BEGIN; LOCK TABLE mainproject IN ACCESS SHARE MODE; SELECT pg_sleep(25); COMMIT;"});
    ASSERT_TRUE(holder.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (dm->scalar("SELECT COUNT(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                      "WHERE c.relname = ? AND l.pid <> pg_backend_pid()",
                      {"mainproject"})
               .toInt()
           == 0) {
        ASSERT_LT(waited.elapsed(), 10000) << "the holder never took its lock";
        QThread::msleep(50);
    }

    QElapsedTimer timer;
    timer.start();
    const BackupOutcome r = restoreDatabase(*dm, backupFile());
    const qint64 elapsed = timer.elapsed();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, kRestoreBusyText);
    EXPECT_GE(elapsed, kRestoreLockTimeoutMs - 1000);
    EXPECT_LT(elapsed, kRestoreLockTimeoutMs + 8000);
    ASSERT_TRUE(dm->isOpen());
    EXPECT_EQ(projects(), 2);
    holder.kill();
    holder.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Db, BackupLockTest, ::testing::Values(Backend::Postgres), backendName);
