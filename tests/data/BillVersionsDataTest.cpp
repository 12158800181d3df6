// The table of earlier versions: numbering per bill, the snapshot read back
// as stored, the deletion mark and its move to a restored bill.
#include "support/BillFixture.h"
#include "support/TestDb.h"

#include "data/BillVersions.h"
#include "data/RecordSet.h"
#include "data/Schema.h"

class BillVersionsDataTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        user = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        project = insertTestProject(*dm, user, QStringLiteral("阳光花园"));
        dm->setActor(user, "alice");
    }

    qint64 keep(int bill, const QString& reason = kVersionEdited)
    {
        Transaction tx(*dm);
        const qint64 id = insertBillVersion(*dm, bill, readBillSnapshot(*dm, bill), reason);
        tx.commit();
        return id;
    }

    int user = 0, project = 0;
};

TEST_P(BillVersionsDataTest, VersionsAreNumberedPerBillAndReadBackAsStored)
{
    const int a = insertTestBill(*dm, project, TestBill("A", "3000"));
    const int b = insertTestBill(*dm, project, TestBill("B", "2400"));
    keep(a);
    keep(b);
    dm->run("UPDATE DetailBill SET Guardraillen = '3200' WHERE DetailBillID = ?", {a});
    keep(a);

    const QList<BillVersion> versions = billVersions(*dm, a);
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].versionNo, 1);
    EXPECT_EQ(versions[1].versionNo, 2);
    EXPECT_EQ(billVersions(*dm, b).value(0).versionNo, 1);
    EXPECT_EQ(displayText(versions[0].snapshot.bill.value("Guardraillen")), "3000");
    EXPECT_EQ(displayText(versions[1].snapshot.bill.value("Guardraillen")), "3200");
    EXPECT_EQ(versions[0].logname, "alice");
    EXPECT_EQ(versions[0].projectID, project);
    // Read back, the snapshot is the same as the rows it was taken from,
    // NULLs included (a JSON round trip must not make them 0).
    dm->run("UPDATE DetailBill SET Guardraillen = '3000' WHERE DetailBillID = ?", {a});
    EXPECT_TRUE(sameSnapshot(versions[0].snapshot, readBillSnapshot(*dm, a)));
    EXPECT_FALSE(sameSnapshot(versions[1].snapshot, readBillSnapshot(*dm, a)));
    for (auto it = versions[0].snapshot.bill.begin(); it != versions[0].snapshot.bill.end(); ++it)
        if (it.key() != "billdate")
            EXPECT_EQ(it.value().isNull(), readBillSnapshot(*dm, a).bill.value(it.key()).isNull()) << it.key().toStdString();
    ASSERT_EQ(versions[0].snapshot.results.size(), readBillSnapshot(*dm, a).results.size());

    setVersionDiagram(*dm, versions[0].versionID, "BillVersion_1.png");
    EXPECT_EQ(versionDiagramNames(*dm), QStringList{"BillVersion_1.png"});
    EXPECT_EQ(billVersionRowCount(*dm), 3);
    EXPECT_TRUE(billVersions(*dm, 9999).isEmpty());
    EXPECT_FALSE(readBillVersion(*dm, 9999));
}

// After a deletion the versions belong to the deletion's version; a bill
// that later gets the same key starts its own count, and a restore takes
// the old versions over.
TEST_P(BillVersionsDataTest, TheDeletionMarkKeepsTheVersionsApartUntilARestore)
{
    const int bill = insertTestBill(*dm, project, TestBill("A", "3000"));
    keep(bill);
    const qint64 deletion = keep(bill, kVersionDeleted);
    markBillDeleted(*dm, bill, deletion);
    EXPECT_TRUE(billVersions(*dm, bill).isEmpty());
    const QList<BillVersion> gone = deletedBills(*dm);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone[0].versionID, deletion);
    EXPECT_EQ(gone[0].versionNo, 2);
    EXPECT_EQ(gone[0].projectName, QStringLiteral("阳光花园"));
    // The same key in use again: its numbering starts over.
    EXPECT_EQ(readBillVersion(*dm, keep(bill))->versionNo, 1);

    const int restored = insertTestBill(*dm, project, TestBill("A2", "3000"));
    reattachVersions(*dm, deletion, restored);
    EXPECT_TRUE(deletedBills(*dm).isEmpty());
    const QList<BillVersion> moved = billVersions(*dm, restored);
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[1].reason, kVersionDeleted);
    EXPECT_EQ(billVersions(*dm, bill).size(), 1);
}

TEST_P(BillVersionsDataTest, TheSchemaStepCanRunAgain)
{
    EXPECT_EQ(schemaVersion(*dm), kSchemaVersion);
    createBillVersionTable(*dm);
    EXPECT_EQ(billVersionRowCount(*dm), 0);
}

INSTANTIATE_DB_TEST(BillVersionsDataTest);
