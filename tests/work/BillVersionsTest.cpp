/*
 * Tests that an edit or a deletion of a straight bill keeps an earlier version: a snapshot row of
 * its values, results and findings, plus its own copy of the diagram in the store. The fixture's
 * save hands over a diagram built from the bill's length, so every stored picture can be matched
 * to the version it belongs to. addAndEdit adds a bill at 2400 and then edits it through the given
 * lengths. The tests check version numbering, reason and actor, restoring an edit or a deleted
 * bill, the right needed for the latter, failed saves leaving nothing behind, and the store sweep.
 */
#include "support/SampleBill.h"
#include "support/VersionFixture.h"

#include "data/BillVersions.h"
#include "data/RecordSet.h"
#include "data/Users.h"
#include "store/StoreNames.h"
#include "work/BillDelete.h"
#include "work/BillVersions.h"
#include "work/Rights.h"
#include "work/StoreSweep.h"

#include <QFile>

namespace {

// The finding's text carries the length, for example "H 3000", so a snapshot's findings show which
// version they came from.
StraightBill versionedBill(int projectID, const QString& suit, const QString& length)
{
    StraightBill b = sampleStraightBill(projectID, suit, length);
    b.codeFindings = QList<StoredFinding>{{"height", 1000, 1050, QStringLiteral("全长"), "H " + length}};
    return b;
}

// The diagram a save stores: a PNG signature and the bill's length, so that
// each version's picture can be told apart.
QByteArray diagramOf(const StraightBill& b)
{
    // For length "2400" this gives "\x89PNG-2400", the value the assertions below compare stored
    // pictures with.
    return QByteArray("\x89PNG-") + b.Guardraillen.toUtf8();
}

} // namespace

class BillVersionsTest : public VersionTest {
protected:
    BillSaveResult save(BillMode mode, const StraightBill& b)
    {
        const QByteArray bytes = diagramOf(b);
        // The bytes are computed first and captured by value, so the callable stays valid however
        // long saveStraightBill keeps it.
        return saveStraightBill(*dm, mode, b, stores(), [bytes] { return bytes; });
    }

    // Adds the bill at 2400 and edits it to each of `lengths` in turn.
    int addAndEdit(const QString& suit, const QStringList& lengths)
    {
        const BillSaveResult added = save(BillMode::Add, versionedBill(project, suit, "2400"));
        // EXPECT rather than ASSERT: a failed step is reported, but the function still returns
        // added.billID to the test.
        EXPECT_TRUE(added.succeeded) << added.message.toStdString();
        for (const QString& length : lengths) {
            StraightBill edited = versionedBill(project, suit, length);
            // Setting the added bill's ID makes this an edit of that bill rather than a new one;
            // an edit to "2400" changes nothing.
            edited.DetailBillID = added.billID;
            const BillSaveResult r = save(BillMode::Edit, edited);
            EXPECT_TRUE(r.succeeded) << r.message.toStdString();
        }
        return added.billID;
    }

    // value() returns an empty array for a name the store lacks, so a missing picture fails the
    // comparison.
    QByteArray storedDiagram(const QString& name) { return store.files.value(name); }
};

TEST_P(BillVersionsTest, ABillEditedTwiceHasTwoEarlierVersionsAndOneRestoresExactly)
{
    // 2400 becomes 3000, then 3600; each version holds what its edit replaced, so version 1 is
    // 2400, version 2 is 3000, and the bill itself is 3600.
    const int bill = addAndEdit("A1", {"3000", "3600"});
    const QList<BillVersion> versions = billVersions(*dm, bill);
    ASSERT_EQ(versions.size(), 2);
    const QStringList lengths{"2400", "3000"};
    for (int i = 0; i < 2; ++i) {
        const BillVersion& v = versions[i];
        EXPECT_EQ(v.versionNo, i + 1);
        EXPECT_EQ(v.reason, kVersionEdited);
        EXPECT_EQ(v.logname, "alice");
        EXPECT_EQ(v.userID, alice);
        EXPECT_EQ(v.projectID, project);
        // The save time may be up to 120 seconds either side of now.
        EXPECT_LE(std::abs(v.savedAt.secsTo(QDateTime::currentDateTime())), 120);
        EXPECT_EQ(displayText(v.snapshot.bill.value("Guardraillen")), lengths[i]);
        ASSERT_EQ(v.snapshot.results.size(), 5);
        EXPECT_EQ(displayText(v.snapshot.results[0].value("Size")), lengths[i]);
        ASSERT_EQ(v.snapshot.findings.size(), 1);
        EXPECT_EQ(v.snapshot.findings[0].text, "H " + lengths[i]);
        // The picture of that version, kept under the version's own name.
        EXPECT_EQ(v.diagramName, StoreNames::versionDiagramName(v.versionID));
        EXPECT_EQ(storedDiagram(v.diagramName), QByteArray("\x89PNG-") + lengths[i].toUtf8());
    }
    EXPECT_EQ(storedDiagram(StoreNames::billDiagramName(bill)), QByteArray("\x89PNG-3600"));

    // Version 1 back: every stored value as it was, its picture the bill's.
    const BillSaveResult restored = restoreBillVersion(*dm, bill, versions[0].versionID, stores());
    ASSERT_TRUE(restored.succeeded) << restored.message.toStdString();
    EXPECT_FALSE(restored.messageIsError);
    EXPECT_EQ(restored.message, kVersionRestoredText.arg(1));
    EXPECT_EQ(storedValues(readBillSnapshot(*dm, bill)), storedValues(versions[0].snapshot));
    EXPECT_EQ(storedDiagram(StoreNames::billDiagramName(bill)), QByteArray("\x89PNG-2400"));
    // The bill it replaced is the newest earlier version now.
    const QList<BillVersion> after = billVersions(*dm, bill);
    // Restoring adds a version instead of removing one: the replaced 3600 state becomes version 3.
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[2].versionNo, 3);
    EXPECT_EQ(displayText(after[2].snapshot.bill.value("Guardraillen")), "3600");
    EXPECT_EQ(storedDiagram(after[2].diagramName), QByteArray("\x89PNG-3600"));
}

// A version is what an edit replaced: a save that changed nothing keeps
// none, and a save that failed leaves neither a row nor a picture.
TEST_P(BillVersionsTest, OnlyACommittedChangeKeepsAVersion)
{
    // Editing to the same length 2400 is a save that changed nothing, so no version is kept.
    const int bill = addAndEdit("A1", {"2400"});
    EXPECT_TRUE(billVersions(*dm, bill).isEmpty());
    const QStringList filesBefore = store.files.keys();

    StraightBill edited = versionedBill(project, "A1", "3000");
    edited.DetailBillID = bill;
    struct Failure {
        const char* what;
        bool reachable;
        int uploadsBeforeFailure;   // the copy of the old picture is the first upload
    };
    // uploadsBeforeFailure 0 fails the first upload, the copy of the old picture; 1 fails the
    // second, the new picture. After each failure the version row count, the store's file list and
    // the bill's 2400 length must be unchanged.
    const Failure failures[] = {
        {"store unreachable", false, -1},
        {"copy of the old picture fails", true, 0},
        {"new picture fails", true, 1},
    };
    for (const Failure& f : failures) {
        store.reachable = f.reachable;
        store.uploadsBeforeFailure = f.uploadsBeforeFailure;
        EXPECT_FALSE(save(BillMode::Edit, edited).succeeded) << f.what;
        EXPECT_EQ(billVersionRowCount(*dm), 0) << f.what;
        EXPECT_EQ(store.files.keys(), filesBefore) << f.what;
        EXPECT_EQ(displayText(readBillSnapshot(*dm, bill).bill.value("Guardraillen")), "2400") << f.what;
    }
    // -1 together with a reachable store is the working state, so this save succeeds and keeps
    // exactly one version.
    store.reachable = true;
    store.uploadsBeforeFailure = -1;
    ASSERT_TRUE(save(BillMode::Edit, edited).succeeded);
    EXPECT_EQ(billVersionRowCount(*dm), 1);
}

TEST_P(BillVersionsTest, ADeletedBillIsRestoredWithItsDiagramAndVersions)
{
    // After one edit the bill is at 3000. Deletion removes its diagram and its version list, and
    // keeps one deleted entry holding the 3000 state and its picture.
    const int bill = addAndEdit("A1", {"3000"});
    const BillSnapshot last = readBillSnapshot(*dm, bill);
    const BillDeleteResult deleted = deleteBill(*dm, bill, stores());
    ASSERT_TRUE(deleted.deleted);
    EXPECT_TRUE(deleted.message.isEmpty()) << deleted.message.toStdString();
    EXPECT_FALSE(store.files.contains(StoreNames::billDiagramName(bill)));
    EXPECT_TRUE(billVersions(*dm, bill).isEmpty());

    const QList<BillVersion> gone = deletedBills(*dm);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone[0].reason, kVersionDeleted);
    EXPECT_EQ(gone[0].detailBillID, bill);
    EXPECT_EQ(gone[0].projectName, QStringLiteral("阳光花园"));
    EXPECT_EQ(storedDiagram(gone[0].diagramName), QByteArray("\x89PNG-3000"));

    // Only a system administrator brings it back.
    const BillSaveResult refused = restoreDeletedBill(*dm, gone[0].versionID, stores());
    EXPECT_FALSE(refused.written);
    EXPECT_EQ(refused.message, kNoFunctionRightText.arg(QStringLiteral("系统管理维护")));

    dm->setActor(admin, "root");
    const BillSaveResult restored = restoreDeletedBill(*dm, gone[0].versionID, stores());
    ASSERT_TRUE(restored.succeeded) << restored.message.toStdString();
    EXPECT_EQ(restored.message, kDeletedBillRestoredText.arg("A1"));
    // The restored bill is read through restored.billID rather than the old number.
    EXPECT_EQ(storedValues(readBillSnapshot(*dm, restored.billID)), storedValues(last));
    EXPECT_EQ(storedDiagram(StoreNames::billDiagramName(restored.billID)), QByteArray("\x89PNG-3000"));
    // Its earlier versions came with it: the edit's and the deletion's.
    const QList<BillVersion> versions = billVersions(*dm, restored.billID);
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].reason, kVersionEdited);
    EXPECT_EQ(versions[1].reason, kVersionDeleted);
    EXPECT_TRUE(deletedBills(*dm).isEmpty());
    // Once is enough.
    EXPECT_EQ(restoreDeletedBill(*dm, gone[0].versionID, stores()).message, kVersionNotFoundText);
}

TEST_P(BillVersionsTest, ADeletedBillWhoseNumberWasTakenOrProjectDeletedStaysDeleted)
{
    const int bill = addAndEdit("A1", {});
    ASSERT_TRUE(deleteBill(*dm, bill, stores()).deleted);
    const qint64 version = deletedBills(*dm).value(0).versionID;
    ASSERT_NE(version, 0);
    dm->setActor(admin, "root");

    // A new A1 in the same project takes the number, so the restore is refused as a duplicate.
    const int taken = addAndEdit("A1", {});
    EXPECT_EQ(restoreDeletedBill(*dm, version, stores()).message, kDuplicateSuitOrderText);
    ASSERT_TRUE(deleteBill(*dm, taken, stores()).deleted);
    dm->run("DELETE FROM mainProject WHERE projectID = ?", {project});
    EXPECT_EQ(restoreDeletedBill(*dm, version, stores()).message, kProjectGoneText);
    // Neither refusal consumed the entry, so both deleted bills are still listed.
    EXPECT_EQ(deletedBills(*dm).size(), 2);
}

// The copies belong to their versions: the sweep leaves them while a
// version names them and lists one that no version names.
TEST_P(BillVersionsTest, TheSweepKnowsTheVersionsDiagrams)
{
    // One version diagram comes from A1's edit and one from B1's deletion, hence two names below;
    // the 9999 copy is named by no version and is the only leftover.
    addAndEdit("A1", {"3000"});
    ASSERT_TRUE(deleteBill(*dm, addAndEdit("B1", {}), stores()).deleted);
    const QString stray = StoreNames::versionDiagramName(9999);
    store.files[stray] = "\x89PNG";

    RecordingStore s(store);
    QString error;
    const std::optional<StoreLeftovers> found = findLeftovers(*dm, s, &error);
    ASSERT_TRUE(found) << error.toStdString();
    EXPECT_EQ(found->diagramsWithoutBill, QStringList{stray});
    EXPECT_TRUE(found->billsWithoutDiagram.isEmpty());
    EXPECT_EQ(versionDiagramNames(*dm).size(), 2);
}

TEST(VersionDiagramNames, NameAndVersionGoBothWays)
{
    // The second argument selects ".bmp" instead of ".png". Parsing rejects a leading zero,
    // another extension or prefix, an empty number and any leading text.
    EXPECT_EQ(StoreNames::versionDiagramName(12), "BillVersion_12.png");
    EXPECT_EQ(StoreNames::versionDiagramName(12, true), "BillVersion_12.bmp");
    EXPECT_EQ(StoreNames::versionOfDiagram("BillVersion_12.png"), 12);
    EXPECT_EQ(StoreNames::versionOfDiagram("BillVersion_12.bmp"), 12);
    for (const char* other : {"BillVersion_012.png", "BillVersion_12.jpg", "BillID_12.png", "BillVersion_.png",
                              "xBillVersion_12.png"})
        EXPECT_FALSE(StoreNames::versionOfDiagram(other)) << other;
    // Not a bill's diagram: the older names' readers leave it alone.
    EXPECT_FALSE(StoreNames::diagramOwnerOf("BillVersion_12.png"));
}

// Runs each fixture test once for every database set up by the macro.
INSTANTIATE_DB_TEST(BillVersionsTest);
