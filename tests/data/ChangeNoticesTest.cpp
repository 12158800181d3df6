/*
 * Tests how data changes reach other clients. On PostgreSQL, triggers on the announced tables send
 * JSON notices on a channel, and parseChange turns them into DataChange values. On SQLite,
 * dataVersion moves when another connection commits. A helper subscribes one connection and
 * records each notice it hears, whether the driver marked it as that connection's own, and any
 * payload that does not parse. The PostgreSQL fixture listens on the first client, writes through
 * a second, clears the record before each write and waits a bounded time. Covered are which writes
 * are announced, which stay quiet, when notices arrive around a commit, and a restore.
 */
#include "support/BillFixture.h"
#include "support/EventWait.h"
#include "support/TestDb.h"

#include "data/Backup.h"
#include "data/ChangeNotices.h"
#include "data/Schema.h"

#include <QSqlDriver>
#include <algorithm>
#include <functional>

namespace {

// The notices that reach one connection, with whether they were its own.
struct Heard {
    // Parsed notices, in the order they arrived.
    QList<DataChange> changes;
    // Runs in step with changes: entry i tells whether changes[i] came from the listening
    // connection itself.
    QList<bool> own;
    // Raw payloads on the channel that parseChange refused.
    QStringList unreadable;
};

// ASSERT_TRUE in a void function returns from listen alone, leaving nothing connected. The slot
// writes into heard by reference and is tied to context, so it is cut when context is destroyed,
// and heard must stay alive while events are handled.
void listen(TDM& dm, Heard& heard, QObject* context)
{
    ASSERT_TRUE(subscribeToChanges(dm));
    QObject::connect(changeDriver(dm), &QSqlDriver::notification, context,
                     [&heard](const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload) {
                         // Notices on other channels are dropped, not counted as unreadable.
                         if (name != kChangeChannel)
                             return;
                         if (const auto c = parseChange(payload)) {
                             heard.changes << *c;
                             // Appended together with the change so both lists keep the same
                             // length.
                             heard.own << (source == QSqlDriver::SelfSource);
                         } else {
                             heard.unreadable << payload.toString();
                         }
                     });
}

} // namespace

class ChangeNoticesTest : public DbTest {};

// A new database gets the step like an upgraded one; running it again
// leaves one set of triggers.
TEST_P(ChangeNoticesTest, FreshDatabaseHasTheTriggersAndTheStepRunsAgain)
{
    EXPECT_EQ(schemaVersion(*dm), kSchemaVersion);
    // PostgreSQL has three triggers per announced table; SQLite has none and relies on
    // dataVersion.
    const int expected = dm->isPostgres() ? 3 * int(announcedTables().size()) : 0;
    EXPECT_EQ(changeTriggerCount(*dm), expected);
    // Running the step again must neither fail nor add a second set.
    ASSERT_NO_THROW(createChangeTriggers(*dm));
    EXPECT_EQ(changeTriggerCount(*dm), expected);
    // Every announced table exists under that name.
    for (const QString& t : announcedTables())
        EXPECT_NO_THROW(dm->run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t))) << t.toStdString();
}

INSTANTIATE_DB_TEST(ChangeNoticesTest);

class ChangeNoticesSqliteTest : public DbTest {};

// data_version moves for another connection's commit only: a client's own
// writes and a quiet database leave it alone.
TEST_P(ChangeNoticesSqliteTest, DataVersionMovesForOtherConnectionsOnly)
{
    // The second client is opened before the start value is read, so opening it cannot move the
    // count.
    auto second = openSecondClient();
    const qint64 start = dataVersion(*dm);
    EXPECT_EQ(dataVersion(*dm), start);
    const int user = insertTestUser(*dm, "own", QStringLiteral("自己"));
    // A commit on dm itself must leave dm's value as it was.
    EXPECT_EQ(dataVersion(*dm), start) << "own commit";
    insertTestProject(*second, user, QStringLiteral("别人的工程"));
    const qint64 after = dataVersion(*dm);
    EXPECT_NE(after, start) << "another connection's commit";
    EXPECT_EQ(dataVersion(*dm), after);
    {
        // A transaction rolled back commits nothing.
        Transaction tx(*second);
        second->run(QStringLiteral("DELETE FROM mainProject"));
    }
    EXPECT_EQ(dataVersion(*dm), after);
}

// Only SQLite is instantiated, since dataVersion is a SQLite measure.
INSTANTIATE_TEST_SUITE_P(Db, ChangeNoticesSqliteTest, ::testing::Values(Backend::Sqlite), backendName);

TEST(ChangeNoticesPayload, ReadsOurPayloadsAndRefusesOthers)
{
    struct Case {
        const char* payload;
        std::optional<DataChange> expected;
    };
    // Table names match without regard to case and come back in the schema's spelling (detailbill
    // becomes DetailBill, colortab becomes colorTab). An unknown name passes through unchanged,
    // and a restore has an empty table and key. A payload missing fields, a JSON array, plain text
    // or an empty string is refused. Spaces around the colons are accepted.
    const Case cases[] = {
        {R"({"table" : "detailbill", "project" : 12, "key" : "345", "kind" : "insert"})",
         DataChange{"DetailBill", 12, "345", "insert"}},
        {R"({"table":"colortab","project":0,"key":"白色","kind":"update"})", DataChange{"colorTab", 0, "白色", "update"}},
        {R"({"table":"","project":0,"key":"","kind":"restore"})", DataChange{"", 0, "", "restore"}},
        {R"({"table":"someothertable","project":3,"key":"","kind":"delete"})",
         DataChange{"someothertable", 3, "", "delete"}},
        {R"({"project":3})", std::nullopt},
        {R"(["detailbill"])", std::nullopt},
        {"detailbill changed", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = parseChange(QString::fromUtf8(c.payload));
        // ASSERT stops the case before expected is dereferenced when only one side has a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.payload;
        if (got) {
            EXPECT_EQ(got->table, c.expected->table) << c.payload;
            EXPECT_EQ(got->projectID, c.expected->projectID) << c.payload;
            EXPECT_EQ(got->key, c.expected->key) << c.payload;
            EXPECT_EQ(got->kind, c.expected->kind) << c.payload;
        }
    }
}

class ChangeNoticesPgTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        second = openSecondClient();
        userID = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        // The user and project are written before listening starts, so their notices are never
        // recorded.
        projectID = insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
        listen(*dm, heard, &context);
    }
    // What arrives within a second of the statement on the second client.
    QList<DataChange> noticesOf(const std::function<void(TDM&)>& write, int expected)
    {
        // Cleared before the write, so only this write's notices are returned.
        heard = {};
        write(*second);
        // The wait's result is ignored: with fewer notices than expected after 1000 ms, whatever
        // arrived is still returned, and callers check it.
        waitUntil([&] { return heard.changes.size() >= expected; }, 1000);
        // Anything more would come with them.
        idleFor(50);
        return heard.changes;
    }

    // Receiver of the notification slot; see listen.
    QObject context;
    Heard heard;
    std::unique_ptr<TDM> second;
    int userID = 0;
    int projectID = 0;
};

// Every table the windows show announces its changes with the project and
// the key, whoever writes: here a plain second connection.
TEST_P(ChangeNoticesPgTest, EveryWriterAnnouncesTableProjectKeyAndKind)
{
    const QString p = QString::number(projectID);
    int bill = 0;
    // The bill's key is set inside the write; two notices are expected, one per table.
    const QList<DataChange> billInsert = noticesOf([&](TDM& db) { bill = insertTestBill(db, projectID, {"A1"}); }, 2);
    const QString b = QString::number(bill);
    // The bill and its result rows (one notice for the bill's five rows).
    EXPECT_TRUE(billInsert.contains(DataChange{"DetailBill", projectID, b, "insert"}));
    EXPECT_TRUE(billInsert.contains(DataChange{"subfieldMaterResult", projectID, b, "insert"}));

    struct Case {
        const char* what;
        std::function<void(TDM&)> write;
        DataChange expected;
    };
    // Any existing part will do; the smallest key is taken.
    const int part = dm->scalar("SELECT MIN(partsID) FROM PartsTab").toInt();
    // Each case names its write and the table, project, key and kind it must announce. A bill
    // binding gets its project through the bill; colorTab rows have project 0 and use the colour
    // value as key; a truncate has an empty key.
    const Case cases[] = {
        {"bill edited", [&](TDM& db) { db.run("UPDATE DetailBill SET GuardrailColor = ? WHERE DetailBillID = ?", {"黑色", bill}); },
         {"DetailBill", projectID, b, "update"}},
        {"part bound to the bill (project through the bill)",
         [&](TDM& db) { db.run("INSERT INTO billBindingParts (DetailBillID, partsID) VALUES (?, ?)", {bill, part}); },
         {"billBindingParts", projectID, b, "insert"}},
        {"binding of the project", [&](TDM& db) { insertTestBinding(db, projectID, QStringLiteral("立柱"), 4); },
         {"mountBindParts", projectID, {}, "insert"}},
        {"document", [&](TDM& db) {
             db.run("INSERT INTO projectMapDocument (mapDocumentTypeID, ProjectID, mapDocumentName) VALUES (1, ?, ?)",
                    {projectID, "图纸"});
         },
         {"projectMapDocument", projectID, {}, "insert"}},
        {"grant", [&](TDM& db) { grantTestProject(db, userID, projectID); },
         {"userDataAuth", projectID, QString::number(userID), "insert"}},
        {"project renamed", [&](TDM& db) { db.run("UPDATE mainProject SET proJectName = ? WHERE projectID = ?", {"新名", projectID}); },
         {"mainProject", projectID, p, "update"}},
        {"base data", [&](TDM& db) { db.run("INSERT INTO colorTab (ColorValue, Remark) VALUES (?, ?)", {"银色", ""}); },
         {"colorTab", 0, "银色", "insert"}},
        {"base data emptied", [&](TDM& db) { db.run("TRUNCATE colorTab"); }, {"colorTab", 0, {}, "truncate"}},
        {"bill deleted", [&](TDM& db) { db.run("DELETE FROM DetailBill WHERE DetailBillID = ?", {bill}); },
         {"DetailBill", projectID, b, "delete"}},
    };
    for (const Case& c : cases) {
        const QList<DataChange> got = noticesOf(c.write, 1);
        // Other notices from the same write are ignored; the first one for the expected table is
        // compared.
        const auto of = std::find_if(got.begin(), got.end(), [&](const DataChange& d) { return d.table == c.expected.table; });
        ASSERT_NE(of, got.end()) << c.what;
        DataChange change = *of;
        // The key of a new binding or document is its new identity: any will do.
        if (c.expected.key.isEmpty() && c.expected.kind == "insert")
            change.key.clear();
        EXPECT_EQ(change, c.expected) << c.what << ": " << change.table.toStdString() << " " << change.projectID << " "
                                      << change.key.toStdString() << " " << change.kind.toStdString();
        // heard was cleared for this case, and all writes come from the second client, so no
        // notice may be marked own.
        EXPECT_FALSE(heard.own.contains(true)) << c.what;
    }
    EXPECT_TRUE(heard.unreadable.isEmpty());
}

TEST_P(ChangeNoticesPgTest, NothingIsAnnouncedForNoChangeARollbackOrAnUnwatchedTable)
{
    // The bill is inserted on the second client, then 200 ms pass so its notices are gone before
    // the quiet cases start.
    const int bill = insertTestBill(*second, projectID, {"A1"});
    idleFor(200);
    // None of these commits a change to a watched table: a no-op update, a rolled-back delete, an
    // insert into auditLog, which is not announced, and a read.
    const std::pair<const char*, std::function<void(TDM&)>> quiet[] = {
        {"update to the same values",
         [&](TDM& db) { db.run("UPDATE DetailBill SET GuardrailColor = GuardrailColor WHERE DetailBillID = ?", {bill}); }},
        {"rolled back", [&](TDM& db) {
             Transaction tx(db);
             db.run("DELETE FROM DetailBill WHERE DetailBillID = ?", {bill});
         }},
        {"the trail of changes", [&](TDM& db) {
             db.run("INSERT INTO auditLog (userID, logname, action) VALUES (0, '', '新增')");
         }},
        {"a read", [&](TDM& db) { db.run("SELECT * FROM DetailBill"); }},
    };
    for (const auto& [what, write] : quiet) {
        heard = {};
        write(*second);
        idleFor(300);
        // The message is streamed only when the check fails, when changes is not empty, so first()
        // has an element.
        EXPECT_TRUE(heard.changes.isEmpty()) << what << ": " << heard.changes.first().table.toStdString();
    }
}

// The listening connection hears its own writes too, marked as its own
// (the watch leaves them out), and a transaction's notices come at commit.
TEST_P(ChangeNoticesPgTest, OwnChangesAreMarkedAndNoticesWaitForTheCommit)
{
    heard = {};
    // dm writes itself; every notice it hears must be marked as its own.
    insertTestBill(*dm, projectID, {"A1"});
    ASSERT_TRUE(waitUntil([&] { return !heard.changes.isEmpty(); }, 1000));
    EXPECT_FALSE(heard.own.contains(false));

    heard = {};
    {
        Transaction tx(*second);
        insertTestBill(*second, projectID, {"A2"});
        // While the transaction is open, 300 ms pass with nothing heard; the commit then releases
        // the notices.
        idleFor(300);
        EXPECT_TRUE(heard.changes.isEmpty()) << "before the commit";
        tx.commit();
    }
    EXPECT_TRUE(waitUntil([&] { return !heard.changes.isEmpty(); }, 1000));
}

// A restore replaces the tables: the triggers come back with them, and the
// clients are told that everything may have changed.
TEST_P(ChangeNoticesPgTest, RestoreKeepsTheTriggersAndIsAnnounced)
{
    const QString file = tempDir.filePath("backup.dump");
    ASSERT_TRUE(backupDatabase(*dm, file).ok);
    // The restoring client is the second one; the first listens.
    bool restored = false;
    // The restore runs on the second client while dm listens; the returned list goes unused and
    // heard is checked directly.
    noticesOf([&](TDM& db) { restored = restoreDatabase(db, file).ok; }, 1);
    ASSERT_TRUE(restored);
    EXPECT_TRUE(heard.changes.contains(DataChange{"", 0, "", "restore"}));
    EXPECT_EQ(changeTriggerCount(*second), 3 * int(announcedTables().size()));
    // A write after the restore is still heard by dm, so its subscription outlives the restore.
    const QList<DataChange> after = noticesOf([&](TDM& db) { insertTestBill(db, projectID, {"B1"}); }, 1);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.first().table, "DetailBill");
}

// Only PostgreSQL is instantiated, since these notices come from its triggers.
INSTANTIATE_TEST_SUITE_P(Db, ChangeNoticesPgTest, ::testing::Values(Backend::Postgres), backendName);
