// Where a configured folder lands on the FTP server: no server needed.
#include "store/DiagramFiles.h"
#include "store/StoreNames.h"
#include "support/RecordingStore.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

TEST(StoreNames, RemoteFolderJoinsWithExactlyOneSlash)
{
    struct Case {
        QByteArray workingDirectory;
        QByteArray folder;
        QByteArray expected;
    };
    const Case cases[] = {
        {"/", "billbmp", "/billbmp"},
        {"/", "/billbmp", "/billbmp"},
        {"/", "billbmp/", "/billbmp"},
        {"/", "/billbmp/", "/billbmp"},
        {"/", "", "/"},
        {"/", "/", "/"},
        {"/home/u", "billbmp", "/home/u/billbmp"},
        {"/home/u", "/billbmp", "/home/u/billbmp"},
        {"/home/u", "billbmp/", "/home/u/billbmp"},
        {"/home/u", "/billbmp/", "/home/u/billbmp"},
        {"/home/u", "", "/home/u"},
        {"/home/u/", "billbmp", "/home/u/billbmp"},
        {"/home/u/", "/billbmp/", "/home/u/billbmp"},
        {"/home/u/", "", "/home/u"},
        {"/home/u", "a/b/c", "/home/u/a/b/c"},
        {"/home/u", "//a//b//", "/home/u/a/b"},
        {"/home/u", "./a/./b/.", "/home/u/a/b"},
        {"/", ".", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workingDirectory.toStdString() + " + " + c.folder.toStdString());
        EXPECT_EQ(StoreNames::remoteFolder(c.workingDirectory, c.folder), c.expected);
    }
}

TEST(StoreNames, RemoteFolderKeepsTheBytesOfBothParts)
{
    // A UTF-8 login directory and a GBK document folder: joined as sent,
    // neither decoded nor re-encoded.
    const QByteArray home = QStringLiteral("/home/用户").toUtf8();
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    const QByteArray folder = gbk.encode(QStringLiteral("/图纸/"));
    EXPECT_EQ(StoreNames::remoteFolder(home, folder), home + '/' + folder.mid(1, folder.size() - 2));
}

TEST(StoreNames, DiagramNamesAndTheirOwners)
{
    using StoreNames::DiagramOwner;
    EXPECT_EQ(StoreNames::billDiagramName(57), "BillID_57.png");
    EXPECT_EQ(StoreNames::legacyBillDiagramName(57), "BillID_57.bmp");
    EXPECT_EQ(StoreNames::cornerDiagramName(3, " 12 "), "Corner_3_12.png");
    // A piece number is the user's text: never a path.
    EXPECT_EQ(StoreNames::cornerDiagramName(3, "a/b"), "Corner_3_a_b.png");

    const DiagramOwner straight{57, 3, {}};
    const DiagramOwner segment{58, 3, "12"};
    EXPECT_EQ(StoreNames::diagramNamesToRead(straight), (QStringList{"BillID_57.png", "BillID_57.bmp"}));
    EXPECT_EQ(StoreNames::diagramNamesToRead(segment),
              (QStringList{"Corner_3_12.png", "BillID_58.png", "BillID_58.bmp"}));

    const struct {
        const char* name;
        int bill, project;
        const char* piece;
    } owners[] = {
        {"BillID_57.png", 57, 0, ""}, {"BillID_57.bmp", 57, 0, ""}, {"Corner_3_12.png", 0, 3, "12"},
        {"Corner_3_1_2.png", 0, 3, "1_2"},
    };
    for (const auto& o : owners) {
        const auto owner = StoreNames::diagramOwnerOf(o.name);
        ASSERT_TRUE(owner.has_value()) << o.name;
        EXPECT_EQ(owner->detailBillID, o.bill) << o.name;
        EXPECT_EQ(owner->projectID, o.project) << o.name;
        EXPECT_EQ(owner->conerSetNum, o.piece) << o.name;
    }
    // Every name the naming functions give goes back to its owner.
    for (int id : {1, 57, 123456789}) {
        for (const QString& name : {StoreNames::billDiagramName(id), StoreNames::legacyBillDiagramName(id)})
            EXPECT_EQ(StoreNames::diagramOwnerOf(name).value_or(DiagramOwner{}).detailBillID, id) << name.toStdString();
        const auto piece = StoreNames::diagramOwnerOf(StoreNames::cornerDiagramName(id, "7"));
        ASSERT_TRUE(piece.has_value()) << id;
        EXPECT_EQ(piece->projectID, id);
        EXPECT_EQ(piece->conerSetNum, "7");
    }
    // Anything else in the diagram folder (documents, check files,
    // half-written copies, names only like a diagram's) belongs to no bill.
    for (const char* other :
         {"BillID_x.png", "guardrail-store-check-1.bmp", "guardrail-store-check-1700000000000.bmp", "Corner_3_.png",
          "BillID_5.png.tmp", "BillID_5.png.tmp1234", "xBillID_5.png", "BillID_0.png", "BillID_05.bmp", "BillID_.bmp",
          "BillID_5", "billid_5.bmp", "BillID_5.BMP", "BillID_99999999999.bmp", "BillID_5.jpg", "Corner_0_1.png",
          "Corner_3_12.bmp", "Corner_3_ 12.png", "diagram_a1b2c3.png"})
        EXPECT_FALSE(StoreNames::diagramOwnerOf(other).has_value()) << other;
}

// A bill's diagram is read under its current name first, then under the
// older ones; a store that dropped the connection stops the search.
TEST(StoreNames, DiagramIsFoundUnderItsCurrentOrOlderName)
{
    RecordingStore::State state;
    RecordingStore store(state);
    const StoreNames::DiagramOwner segment{58, 3, "12"};
    EXPECT_FALSE(downloadDiagram(store, segment).has_value());
    state.files["BillID_58.bmp"] = "BM old";
    EXPECT_EQ(downloadDiagram(store, segment), QByteArray("BM old"));
    state.files["Corner_3_12.png"] = "PNG piece";
    EXPECT_EQ(downloadDiagram(store, segment), QByteArray("PNG piece"));
    state.files.remove("Corner_3_12.png");
    state.reachable = false; // the older diagram is there, the connection is not
    EXPECT_FALSE(downloadDiagram(store, segment).has_value());
}
