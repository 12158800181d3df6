#include "support/BillFixture.h"
#include "support/TestDb.h"

#include "data/Lookups.h"
#include "data/Procedures.h"

#include <QSqlQuery>

class DMTest : public DbTest {};

TEST_P(DMTest, QuoteAndChineseRoundTripThroughBoundParameters)
{
    ASSERT_TRUE(dm->execQuery("CREATE TABLE probeText (id INTEGER, t TEXT)"));
    const QString text = QStringLiteral("A'B 阳台护栏 %_");
    ASSERT_TRUE(dm->execQuery("INSERT INTO probeText (id, t) VALUES (?, ?)", {1, text}));
    auto q = dm->openQuery("SELECT t FROM PROBETEXT WHERE t = ?", {text});
    ASSERT_TRUE(q.has_value());
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value("T").toString(), text);
}

TEST_P(DMTest, FailedStatementIsReportedWithTheFixedTextAndCounted)
{
    const auto before = dm->statementCount();
    EXPECT_FALSE(dm->openQuery("SELECT * FROM noSuchTable").has_value());
    EXPECT_EQ(prompt.last(), kDbErrorText);
    EXPECT_EQ(dm->statementCount(), before + 1);
}

TEST_P(DMTest, TransactionRollsBackUnlessCommitted)
{
    ASSERT_TRUE(dm->execQuery("CREATE TABLE probeTx (id INTEGER)"));
    {
        Transaction tx(*dm);
        dm->run("INSERT INTO probeTx (id) VALUES (?)", {1});
    }
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM probeTx").toInt(), 0);
    {
        Transaction tx(*dm);
        dm->run("INSERT INTO probeTx (id) VALUES (?)", {2});
        tx.commit();
    }
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM probeTx").toInt(), 1);
}

// A batch keeps what it stored before and after a refused item: a failed
// statement (PostgreSQL then refuses everything until the rollback) or a
// nested transaction that rolled back is undone to the mark alone.
TEST_P(DMTest, SavepointUndoesOneItemAndKeepsTheRest)
{
    ASSERT_TRUE(dm->execQuery("CREATE TABLE probeMark (id INTEGER PRIMARY KEY)"));
    EXPECT_THROW(dm->savepoint(), DbError); // only inside a transaction
    {
        Transaction tx(*dm);
        dm->run("INSERT INTO probeMark (id) VALUES (?)", {1});

        dm->savepoint();
        dm->run("INSERT INTO probeMark (id) VALUES (?)", {2});
        EXPECT_THROW(dm->run("INSERT INTO probeMark (id) VALUES (?)", {1}), DbError);
        dm->rollbackToSavepoint();

        dm->savepoint();
        {
            Transaction inner(*dm);
            dm->run("INSERT INTO probeMark (id) VALUES (?)", {3});
        } // rolled back
        EXPECT_FALSE(dm->releaseSavepoint());

        dm->savepoint();
        {
            Transaction inner(*dm);
            dm->run("INSERT INTO probeMark (id) VALUES (?)", {4});
            inner.commit();
        }
        EXPECT_TRUE(dm->releaseSavepoint());
        tx.commit();
    }
    QStringList ids;
    QSqlQuery q = dm->run("SELECT id FROM probeMark ORDER BY id");
    while (q.next())
        ids << q.value(0).toString();
    EXPECT_EQ(ids, (QStringList{"1", "4"}));
}

// A released mark's work stays through later marks and their rollbacks and
// goes with an outer mark's rollback (PostgreSQL tells the server of a
// release only with the next mark or the commit).
TEST_P(DMTest, ReleasedMarksKeepTheirWorkUntilAnOuterMarkRollsBack)
{
    ASSERT_TRUE(dm->execQuery("CREATE TABLE probeNest (id INTEGER PRIMARY KEY)"));
    const auto insert = [&](int id) { dm->run("INSERT INTO probeNest (id) VALUES (?)", {id}); };
    {
        Transaction tx(*dm);
        dm->savepoint();   // outer
        insert(1);
        dm->savepoint();
        insert(2);
        EXPECT_TRUE(dm->releaseSavepoint());
        dm->savepoint();
        insert(3);
        dm->rollbackToSavepoint();
        insert(4);
        EXPECT_TRUE(dm->releaseSavepoint());   // the outer one
        dm->savepoint();
        dm->savepoint();
        insert(5);
        EXPECT_TRUE(dm->releaseSavepoint());
        dm->rollbackToSavepoint();   // takes 5 with it
        dm->savepoint();
        insert(6);
        EXPECT_TRUE(dm->releaseSavepoint());
        tx.commit();
    }
    QStringList ids;
    QSqlQuery q = dm->run("SELECT id FROM probeNest ORDER BY id");
    while (q.next())
        ids << q.value(0).toString();
    EXPECT_EQ(ids, (QStringList{"1", "2", "4", "6"}));
}

// Look-ups are remembered only while a batch turns remembering on, and only
// for the transaction: a rollback to a mark and the transaction's end forget.
TEST_P(DMTest, LookupsAreRememberedForTheTransactionWhileABatchAsks)
{
    int asked = 0;
    const auto ask = [&] { return dm->lookup<int>("answer", [&] { return ++asked; }); };
    {
        Transaction tx(*dm);
        EXPECT_EQ(ask(), 1);
        EXPECT_EQ(ask(), 2) << "not remembered unless a batch asks";
        dm->rememberLookups(true);
        EXPECT_EQ(ask(), 3);
        EXPECT_EQ(ask(), 3);
        dm->savepoint();
        dm->rollbackToSavepoint();
        EXPECT_EQ(ask(), 4);
        tx.commit();
    }
    EXPECT_EQ(ask(), 5) << "outside a transaction";
    {
        Transaction tx(*dm);
        EXPECT_EQ(ask(), 6);
        EXPECT_EQ(ask(), 6);
    }
    dm->rememberLookups(false);
}

// A batch locks its project once: asked again in the same transaction the
// lock costs no statement; after a rollback to a savepoint (which may have
// released it) and in the next transaction it is taken, and the project's
// existence checked, again.
TEST_P(DMTest, AProjectLockIsTakenOncePerTransaction)
{
    const int user = insertTestUser(*dm, "lock", QStringLiteral("锁"));
    const int project = insertTestProject(*dm, user, QStringLiteral("锁工程"));
    {
        Transaction tx(*dm);
        EXPECT_TRUE(lockProjectForBills(*dm, project));
        const auto taken = dm->statementCount();
        EXPECT_TRUE(lockProjectForBills(*dm, project));
        EXPECT_EQ(dm->statementCount(), taken);
        dm->savepoint();
        dm->rollbackToSavepoint();
        const auto rolledBack = dm->statementCount();
        EXPECT_TRUE(lockProjectForBills(*dm, project));
        EXPECT_EQ(dm->statementCount(), rolledBack + 1);
        EXPECT_FALSE(lockProjectForBills(*dm, project + 1000));
        tx.commit();
    }
    dm->run("DELETE FROM mainProject WHERE projectID = ?", {project});
    Transaction tx(*dm);
    EXPECT_FALSE(lockProjectForBills(*dm, project)) << "a new transaction asks again";
}

TEST_P(DMTest, UnknownProcedureFails)
{
    EXPECT_NE(dm->callProc("noSuchProcedure").error, 0);
}

INSTANTIATE_DB_TEST(DMTest);

TEST(DMConnection, UnreachableServerFailsQuicklyWithoutCrash)
{
    ScriptedPrompt prompt;
    TDM dm(&prompt);
    AppConfig c = AppConfig::load(QString());
    c.db.driver = "QPSQL";
    c.db.dataSource = "127.0.0.1:1";
    c.db.database = "GuardrailProject";
    EXPECT_FALSE(dm.open(c.db));
    EXPECT_FALSE(dm.openQuery("SELECT 1").has_value());
    EXPECT_EQ(prompt.last(), kDbErrorText);
    prompt.clear();
    EXPECT_NE(dm.callProc("insertProject", {{"@proJectName", "x"}, {"@userID", 1}}).error, 0);
    EXPECT_EQ(prompt.last(), kDbErrorText);
}

// Statements are kept prepared per connection; a long session that builds
// many statement texts must not pile them up on the server, and a dropped
// statement is prepared again when its text comes back.
TEST_P(DMTest, KeptStatementsStayBoundedAndStillAnswer)
{
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(dm->scalar(QStringLiteral("SELECT %1 + ?").arg(i), {1}).toInt(), i + 1);
    EXPECT_EQ(dm->scalar("SELECT 7 + ?", {1}).toInt(), 8);
    if (dm->isPostgres()) {
        QSqlQuery q = dm->run("SELECT COUNT(*) FROM pg_prepared_statements");
        ASSERT_TRUE(q.next());
        EXPECT_LE(q.value(0).toInt(), 260);
    }
}
