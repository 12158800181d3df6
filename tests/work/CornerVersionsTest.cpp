// Earlier versions of corner pieces: an edit, a segment's deletion and the
// piece's deletion keep the whole piece with one copy of its picture.
#include "support/CornerSample.h"
#include "support/VersionFixture.h"

#include "data/BillVersions.h"
#include "data/CornerPiece.h"
#include "data/RecordSet.h"
#include "data/Users.h"
#include "store/StoreNames.h"
#include "work/BillDelete.h"
#include "work/BillVersions.h"
#include "work/CornerDelete.h"
#include "work/CornerSave.h"
#include "work/Rights.h"
#include "work/StoreSweep.h"

#include <QMap>

namespace {

// The piece versions, oldest first, each as its rows' versions.
QList<QList<BillVersion>> grouped(const QList<BillVersion>& versions)
{
    QList<QList<BillVersion>> groups;
    for (const BillVersion& v : versions) {
        if (groups.isEmpty() || groups.last().first().pieceVersion != v.pieceVersion)
            groups.append(QList<BillVersion>{});
        groups.last() << v;
    }
    return groups;
}

} // namespace

class CornerVersionsTest : public VersionTest {
protected:
    // A U of three segments at height 1100.
    QString addPiece(const QString& prefix = "1")
    {
        CornerBill c = sampleCornerBill(project);
        c.segments[0] = sampleCornerSegment(prefix + "*1", "1500", "100", "0", CornerMode::OneEndShared, "1500");
        c.segments[1] = sampleCornerSegment(prefix + "*2", "2000", "0", "100", CornerMode::OneEndShared, "2000");
        c.segments[2] = sampleCornerSegment(prefix + "*3", "1000", "0", "0", CornerMode::BothEndsShared, "1000");
        CornerBatch batch;
        const CornerSaveResult r = batchSave(*dm, BillMode::Add, batch, c, stores());
        EXPECT_TRUE(r.succeeded) << r.message.toStdString();
        return r.conerSetNum;
    }

    CornerSaveResult editHeight(const QString& piece, const QString& height)
    {
        std::optional<CornerBill> c = loadDetailBill(*dm, project, piece);
        EXPECT_TRUE(c.has_value());
        c->GuardrailHeight = height;
        CornerBatch batch;
        return batchSave(*dm, BillMode::Edit, batch, *c, stores());
    }

    QList<int> rowIDs(const QString& piece)
    {
        QList<int> ids;
        for (const CornerPieceRow& row : cornerPieceRows(*dm, project, piece))
            ids << row.DetailBillID;
        return ids;
    }

    QMap<int, std::string> valuesOf(const QList<int>& ids)
    {
        QMap<int, std::string> out;
        for (int id : ids)
            out[id] = storedValues(readBillSnapshot(*dm, id));
        return out;
    }

    QByteArray picture(const QString& piece) { return store.files.value(StoreNames::cornerDiagramName(project, piece)); }
};

// Each edit keeps the whole piece as it was (every row, one copy of the
// picture named by all); one of them restores exactly, and the piece it
// replaces becomes the newest version in turn.
TEST_P(CornerVersionsTest, APieceEditedTwiceHasTwoPieceVersionsAndOneRestoresExactly)
{
    const QString piece = addPiece();
    const QList<int> ids = rowIDs(piece);
    ASSERT_EQ(ids.size(), 3);
    const QMap<int, std::string> original = valuesOf(ids);
    const QByteArray originalPicture = picture(piece);
    ASSERT_TRUE(editHeight(piece, "1200").succeeded);
    const QByteArray secondPicture = picture(piece);
    EXPECT_NE(secondPicture, originalPicture);
    ASSERT_TRUE(editHeight(piece, "1300").succeeded);

    const QList<QList<BillVersion>> versions = grouped(cornerPieceVersions(*dm, ids));
    ASSERT_EQ(versions.size(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(versions[i].size(), 3);
        for (const BillVersion& v : versions[i]) {
            EXPECT_EQ(v.reason, kVersionEdited);
            EXPECT_EQ(v.logname, "alice");
            EXPECT_EQ(v.versionNo, i + 1);
            EXPECT_EQ(v.diagramName, StoreNames::versionDiagramName(versions[i].first().versionID));
            EXPECT_EQ(displayText(v.snapshot.bill.value("GuardrailHeight")), i == 0 ? "1100" : "1200");
        }
        EXPECT_EQ(store.files.value(versions[i].first().diagramName), i == 0 ? originalPicture : secondPicture);
    }
    for (const BillVersion& v : versions[0])
        EXPECT_EQ(storedValues(v.snapshot), original.value(v.detailBillID));

    const BillSaveResult restored = restoreCornerVersion(*dm, project, piece, versions[0].first().pieceVersion, stores());
    ASSERT_TRUE(restored.succeeded) << restored.message.toStdString();
    EXPECT_EQ(restored.message, kVersionRestoredText.arg(1));
    EXPECT_EQ(valuesOf(ids), original);
    EXPECT_EQ(picture(piece), originalPicture);
    const QList<QList<BillVersion>> after = grouped(cornerPieceVersions(*dm, ids));
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(displayText(after[2].first().snapshot.bill.value("GuardrailHeight")), "1300");
    EXPECT_FALSE(store.files.value(after[2].first().diagramName).isEmpty());
}

// A version is what a committed change replaced: a save that changed
// nothing keeps none, and a save whose picture could not be stored leaves
// neither rows nor a copy.
TEST_P(CornerVersionsTest, OnlyACommittedChangeKeepsAPieceVersion)
{
    const QString piece = addPiece();
    ASSERT_TRUE(editHeight(piece, "1200").succeeded);
    ASSERT_EQ(billVersionRowCount(*dm), 3);
    ASSERT_TRUE(editHeight(piece, "1200").succeeded);
    EXPECT_EQ(billVersionRowCount(*dm), 3) << "saved unchanged";

    const QStringList filesBefore = store.files.keys();
    store.uploadsBeforeFailure = 1;   // the copy goes up, the new picture does not
    EXPECT_FALSE(editHeight(piece, "1300").succeeded);
    EXPECT_EQ(billVersionRowCount(*dm), 3);
    EXPECT_EQ(store.files.keys(), filesBefore);
    store.uploadsBeforeFailure = -1;

    ASSERT_TRUE(editHeight(piece, "1300").succeeded);
    EXPECT_EQ(billVersionRowCount(*dm), 6);
}

// A deleted piece is listed once and comes back whole: its rows under its
// number, its picture and its versions.
TEST_P(CornerVersionsTest, ADeletedPieceIsRestoredWithItsPictureAndVersions)
{
    const QString piece = addPiece();
    ASSERT_TRUE(editHeight(piece, "1200").succeeded);
    const QList<int> ids = rowIDs(piece);
    const QMap<int, std::string> last = valuesOf(ids);
    const QByteArray lastPicture = picture(piece);
    const CornerDeleteResult deleted = deleteCornerPiece(*dm, project, piece, stores());
    ASSERT_TRUE(deleted.deleted);
    EXPECT_TRUE(deleted.message.isEmpty()) << deleted.message.toStdString();
    EXPECT_TRUE(picture(piece).isEmpty());

    const QList<BillVersion> gone = deletedBills(*dm);
    ASSERT_EQ(gone.size(), 1) << "one entry for the piece";
    EXPECT_EQ(store.files.value(gone[0].diagramName), lastPicture);

    EXPECT_EQ(restoreDeletedBill(*dm, gone[0].versionID, stores()).message,
              kNoFunctionRightText.arg(QStringLiteral("系统管理维护")));
    dm->setActor(admin, "root");
    const BillSaveResult restored = restoreDeletedBill(*dm, gone[0].versionID, stores());
    ASSERT_TRUE(restored.succeeded) << restored.message.toStdString();
    EXPECT_EQ(restored.message, kPieceRestoredText.arg(piece));
    const QList<int> back = rowIDs(piece);
    ASSERT_EQ(back.size(), 3);
    QList<std::string> before = last.values(), now = valuesOf(back).values();
    std::sort(before.begin(), before.end());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, before);
    EXPECT_EQ(picture(piece), lastPicture);
    // The edit's version and the deletion's came with it.
    const QList<QList<BillVersion>> versions = grouped(cornerPieceVersions(*dm, back));
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].first().reason, kVersionEdited);
    EXPECT_EQ(versions[1].first().reason, kVersionDeleted);
    EXPECT_TRUE(deletedBills(*dm).isEmpty());
    EXPECT_EQ(restoreDeletedBill(*dm, gone[0].versionID, stores()).message, kVersionNotFoundText);
}

// A segment's deletion is a change of the piece: the piece before it is a
// version, and the segment alone does not come back into a living piece.
// A piece whose numbers were taken meanwhile stays deleted.
TEST_P(CornerVersionsTest, ADeletedSegmentIsAVersionOfItsPieceAndComesBackOnlyWithIt)
{
    const QString piece = addPiece();
    const QList<int> ids = rowIDs(piece);
    ASSERT_TRUE(deleteCornerSegment(*dm, project, piece, ids[1], stores()).deleted);
    const QList<int> rest = rowIDs(piece);
    ASSERT_EQ(rest.size(), 2);
    const QList<QList<BillVersion>> versions = grouped(cornerPieceVersions(*dm, rest));
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions[0].size(), 2) << "the deleted row belongs to the deletion";
    EXPECT_EQ(pieceVersionRows(*dm, versions[0].first().pieceVersion).size(), 3);

    dm->setActor(admin, "root");
    const QList<BillVersion> gone = deletedBills(*dm);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone[0].detailBillID, ids[1]);
    EXPECT_EQ(restoreDeletedBill(*dm, gone[0].versionID, stores()).message, kSegmentAloneText);

    // The whole piece gone, and one of its numbers taken by a new piece.
    ASSERT_TRUE(deleteCornerPiece(*dm, project, piece, stores()).deleted);
    addPiece("1");
    const QList<BillVersion> both = deletedBills(*dm);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(restoreDeletedBill(*dm, both[0].versionID, stores()).message, kPieceNumberTakenText.arg(piece))
        << "the new piece took the number";
    EXPECT_EQ(restoreDeletedBill(*dm, both[1].versionID, stores()).message, kSegmentAloneText)
        << "also once the whole piece is gone";
}

// One copy per piece version, named by all its rows: the sweep keeps it,
// the backup fetches it once.
TEST_P(CornerVersionsTest, ThePieceVersionsShareOneCopyTheSweepKeeps)
{
    const QString piece = addPiece();
    ASSERT_TRUE(editHeight(piece, "1200").succeeded);
    EXPECT_EQ(versionDiagramNames(*dm).size(), 1);
    RecordingStore s(store);
    QString error;
    const std::optional<StoreLeftovers> found = findLeftovers(*dm, s, &error);
    ASSERT_TRUE(found) << error.toStdString();
    EXPECT_TRUE(found->diagramsWithoutBill.isEmpty()) << found->diagramsWithoutBill.join(",").toStdString();
}

INSTANTIATE_DB_TEST(CornerVersionsTest);
