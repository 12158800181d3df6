#include "support/BillFixture.h"
#include "support/EventWait.h"
#include "support/TestDb.h"

#include "data/ChangeNotices.h"
#include "work/ChangeWatch.h"

#include <QElapsedTimer>
#include <iostream>

TEST(ChangeBatch, SaysWhatItConcerns)
{
    const DataChange bill7{"DetailBill", 3, "7", "update"};
    const DataChange result7{"subfieldMaterResult", 3, "7", "insert"};
    const DataChange colour{"colorTab", 0, "白色", "insert"};
    const DataChange otherProject{"DetailBill", 4, "9", "insert"};
    const DataChange restore{"", 0, "", "restore"};
    const DataChange truncated{"DetailBill", 0, "", "truncate"};
    struct Case {
        const char* what;
        ChangeBatch batch;
        bool project3, billTables, bill7, bill8, anyBillOf3;
    };
    const Case cases[] = {
        {"nothing", {}, false, false, false, false, false},
        {"unknown (SQLite)", {true, {}}, true, true, true, true, true},
        {"bill 7 edited", {false, {bill7}}, true, true, true, false, true},
        {"its results only", {false, {result7}}, true, false, false, false, false},
        {"base data", {false, {colour}}, true, false, false, false, false},
        {"a bill of another project", {false, {otherProject}}, false, true, false, false, false},
        {"a restore", {false, {restore}}, true, true, true, true, true},
        {"bills emptied", {false, {truncated}}, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.batch.isEmpty(), std::string(c.what) == "nothing") << c.what;
        EXPECT_EQ(c.batch.concernsProject(3), c.project3) << c.what;
        EXPECT_EQ(c.batch.concernsTables({"DetailBill", "mainProject"}), c.billTables) << c.what;
        EXPECT_EQ(c.batch.concernsBills(3, {7}), c.bill7) << c.what;
        EXPECT_EQ(c.batch.concernsBills(3, {8}), c.bill8) << c.what;
        EXPECT_EQ(c.batch.concernsBills(3, {}), c.anyBillOf3) << c.what;
    }
}

class ChangeWatchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        userID = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        projectID = insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
        otherProject = insertTestProject(*dm, userID, QStringLiteral("别的工程"));
        second = openSecondClient();
        watch = std::make_unique<ChangeWatch>(*dm);
        QObject::connect(watch.get(), &ChangeWatch::changed, [this](const ChangeBatch& b) { batches << b; });
        watch->start();
        EXPECT_EQ(watch->isListening(), dm->isPostgres());
    }
    void TearDown() override
    {
        watch.reset();
        second.reset();
        DbTest::TearDown();
    }

    std::unique_ptr<TDM> second;
    std::unique_ptr<ChangeWatch> watch;
    QList<ChangeBatch> batches;
    int userID = 0;
    int projectID = 0;
    int otherProject = 0;
};

// Another client's bill reaches the watch as one batch within a second.
TEST_P(ChangeWatchTest, AnotherClientsBillArrivesWithinASecond)
{
    idleFor(ChangeWatch::kPollMs + 100);
    ASSERT_TRUE(batches.isEmpty());
    QElapsedTimer clock;
    clock.start();
    int bill = 0;
    {
        // The bill and its result rows, saved together as the editors do.
        Transaction tx(*second);
        bill = insertTestBill(*second, projectID, {"A1"});
        tx.commit();
    }
    ASSERT_TRUE(waitUntil([&] { return !batches.isEmpty(); }, 1000)) << "nothing within a second";
    const qint64 took = clock.elapsed();
    RecordProperty("latency_ms", int(took));
    std::cout << "[ latency ] " << (dm->isPostgres() ? "PostgreSQL" : "SQLite") << " " << took << " ms\n";
    idleFor(300);
    ASSERT_EQ(batches.size(), 1);
    const ChangeBatch& b = batches.first();
    EXPECT_TRUE(b.concernsProject(projectID));
    EXPECT_TRUE(b.concernsBills(projectID, {bill}));
    if (dm->isPostgres()) {
        EXPECT_FALSE(b.unknown);
        EXPECT_FALSE(b.concernsProject(otherProject));
        EXPECT_TRUE(b.changes.contains(DataChange{"DetailBill", projectID, QString::number(bill), "insert"}));
    } else {
        EXPECT_TRUE(b.unknown);
    }
}

// Nothing is reported for a client's own writes nor for a quiet database.
TEST_P(ChangeWatchTest, NoBatchForOwnWritesOrWhenNothingChanged)
{
    insertTestBill(*dm, projectID, {"A1"});
    dm->run("UPDATE DetailBill SET GuardrailColor = ?", {"黑色"});
    idleFor(2 * ChangeWatch::kPollMs + 300);
    EXPECT_TRUE(batches.isEmpty());
    // Reads of the other client change nothing either.
    second->run("SELECT * FROM DetailBill");
    idleFor(2 * ChangeWatch::kPollMs + 300);
    EXPECT_TRUE(batches.isEmpty());
}

// A batch of bills in one transaction is one refresh, not hundreds.
TEST_P(ChangeWatchTest, ABatchOfBillsIsOneBatch)
{
    {
        Transaction tx(*second);
        for (int i = 1; i <= 200; ++i)
            insertTestBill(*second, projectID, {QStringLiteral("B%1").arg(i)});
        tx.commit();
    }
    ASSERT_TRUE(waitUntil([&] { return !batches.isEmpty(); }, 1500));
    idleFor(2 * ChangeWatch::kPollMs);
    EXPECT_EQ(batches.size(), 1);
    if (dm->isPostgres()) {
        // One notice per bill and one per bill's results: alike ones merge.
        EXPECT_EQ(batches.first().changes.size(), 400);
    }
}

// While the watching connection is in a transaction nothing is handed out;
// it comes once the transaction ends.
TEST_P(ChangeWatchTest, NothingIsHandedOutDuringAWrite)
{
    {
        Transaction tx(*dm);
        dm->run("UPDATE mainProject SET remark = ? WHERE projectID = ?", {"x", projectID});
        if (!dm->isPostgres()) {
            tx.commit();   // SQLite: the second client cannot write while this one does
        } else {
            insertTestBill(*second, otherProject, {"C1"});
            idleFor(2 * ChangeWatch::kPollMs);
            EXPECT_TRUE(batches.isEmpty());
            tx.commit();
        }
    }
    if (!dm->isPostgres())
        insertTestBill(*second, otherProject, {"C1"});
    EXPECT_TRUE(waitUntil([&] { return !batches.isEmpty(); }, 1500));
}

// A connection opened again (a restore) may have missed notices: the watch
// follows the new connection and reports an unknown change.
TEST_P(ChangeWatchTest, AConnectionOpenedAgainIsFollowed)
{
    dm->close();
    watch->poll();
    ASSERT_TRUE(dm->open(config.db));
    ASSERT_TRUE(waitUntil([&] { return !batches.isEmpty(); }, 1500));
    EXPECT_TRUE(batches.first().unknown);
    EXPECT_EQ(watch->isListening(), dm->isPostgres());
    batches.clear();
    const int bill = insertTestBill(*second, projectID, {"D1"});
    ASSERT_TRUE(waitUntil([&] { return !batches.isEmpty(); }, 1000));
    EXPECT_TRUE(batches.first().concernsBills(projectID, {bill}));
}

// stop() ends the reports; start() begins from the state then.
TEST_P(ChangeWatchTest, StoppedWatchReportsNothing)
{
    watch->stop();
    EXPECT_FALSE(watch->isListening());
    insertTestBill(*second, projectID, {"E1"});
    idleFor(2 * ChangeWatch::kPollMs);
    EXPECT_TRUE(batches.isEmpty());
    watch->start();
    idleFor(2 * ChangeWatch::kPollMs);
    EXPECT_TRUE(batches.isEmpty()) << "what happened before start() is not reported";
    insertTestBill(*second, projectID, {"E2"});
    EXPECT_TRUE(waitUntil([&] { return !batches.isEmpty(); }, 1000));
}

INSTANTIATE_DB_TEST(ChangeWatchTest);
