#include "store/StoreNames.h"
#include "support/BillFixture.h"
#include "support/CornerSample.h"
#include "store/DiagramFiles.h"
#include "support/ExtremeInputs.h"
#include "support/RecordingStore.h"
#include "support/TestDb.h"
#include "support/TestStore.h"

#include "core/Numeric.h"
#include "work/BillDelete.h"
#include "work/Config.h"
#include "work/CornerSave.h"
#include "data/FeedingBill.h"
#include "data/Workspace.h"
#include "store/FtpStore.h"
#include "store/LocalFolderStore.h"
#include "store/StoreMessages.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSet>
#include <QTemporaryDir>

#include <map>
#include <thread>

namespace {

// Three segments: 1*1 one end shared 1500, 1*2 one end shared 2000, 1*3
// both ends shared 1000.
CornerBill threeSegments(int projectID)
{
    CornerBill c = sampleCornerBill(projectID);
    c.remark = QStringLiteral("阳台");
    c.segments[0] = sampleCornerSegment("1*1", "1500", "100", "0", CornerMode::OneEndShared, "1500");
    c.segments[1] = sampleCornerSegment("1*2", "2000", "0", "100", CornerMode::OneEndShared, "2000");
    c.segments[2] = sampleCornerSegment("1*3", "1000", "0", "0", CornerMode::BothEndsShared, "1000");
    return c;
}

struct StoredRow {
    QString SuitOrderNum, Guardraillen, conerSetNum, publicColumns, inputLen, cornerMode, subfield, feedSubFieldstr;
};

} // namespace

// What the windows run the pass on between two saves: the shared boxes as
// numbers; 榀数 is not the pass's business.
TEST(CornerPieceInput, ReadsTheSharedBoxesAndNamesABadOne)
{
    CornerBill c = threeSegments(1);
    c.GuardrailPin = "";
    c.StandpipeTop = "";
    c.fixedSpacing = true;
    QString error, field;
    std::optional<CornerPieceInput> in = cornerPieceInput(c, BillMode::Edit, &error, &field);
    ASSERT_TRUE(in.has_value()) << error.toStdString();
    EXPECT_EQ(in->shared.mode, LayoutInput::Mode::Edit);
    EXPECT_EQ(in->shared.ColumnMaxSpace, 1200);
    EXPECT_EQ(in->shared.StandPipeSpace, 110);
    EXPECT_EQ(in->shared.StandpipeTop, 0);
    EXPECT_EQ(in->shared.ColumnWidth, 50);
    EXPECT_TRUE(in->shared.HandrailHas);
    EXPECT_FALSE(in->shared.ColumnIsTwo);
    EXPECT_TRUE(in->shared.isFixedSpacing());
    EXPECT_EQ(in->shared.ColumnName, "50x50");
    EXPECT_EQ(in->segments[1].inputLen, "2000");

    c.FixedValue = "1,5";
    EXPECT_FALSE(cornerPieceInput(c, BillMode::Add, &error, &field).has_value());
    EXPECT_EQ(field, "FixedValue");
    EXPECT_TRUE(error.startsWith(layoutBoxLabel("FixedValue")));
}

class CornerSaveTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        project = insertTestProject(*dm, insertTestUser(*dm, "corner", "Corner"), "P");
    }
    StoreFactory recording()
    {
        return [this] { return std::make_unique<RecordingStore>(store); };
    }
    CornerSaveResult save(BillMode mode, const CornerBill& c) { return batchSave(*dm, mode, batch, c, recording()); }
    int count(const char* table)
    {
        return dm->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    QList<StoredRow> rows()
    {
        QSqlQuery q = dm->run("SELECT SuitOrderNum, Guardraillen, conerSetNum, publicColumns, inputLen, cornerMode, "
                              "subfield, feedSubFieldstr FROM DetailBill ORDER BY DetailBillID");
        QList<StoredRow> out;
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                        q.value(7).toString()});
        return out;
    }
    // Size x count of the result rows of a bill, handrail first.
    QStringList results(int billID)
    {
        QSqlQuery q = dm->run("SELECT Size, count FROM subfieldMaterResult WHERE DetailBillID = ? ORDER BY ResultID",
                              {billID});
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + "x" + q.value(1).toString();
        return out;
    }
    // The one picture a piece of the project keeps on the store.
    QString pieceDiagram(const QString& conerSetNum) { return StoreNames::cornerDiagramName(project, conerSetNum); }

    int project = 0;
    CornerBatch batch;
    RecordingStore::State store;
};

// Two clients adding pieces to one project at the same time: each piece
// gets a number of its own (read and used under one lock of the project).
TEST_P(CornerSaveTest, PiecesSavedAtOnceGetNumbersOfTheirOwn)
{
    constexpr int kPieces = 4;
    QStringList numbers[2];
    std::thread clients[2];
    for (int k = 0; k < 2; ++k) {
        clients[k] = std::thread([&, k] {
            ScriptedPrompt own;
            TDM client(&own);
            if (!client.open(config.db))
                return;
            RecordingStore::State files;
            CornerBatch pass;
            for (int n = 0; n < kPieces; ++n) {
                CornerBill c = threeSegments(project);
                const int order = 10 + k * kPieces + n;
                for (int s = 0; s < 3; ++s)
                    c.segments[size_t(s)].SuitOrderNum = QStringLiteral("%1*%2").arg(order).arg(s + 1);
                const CornerSaveResult r = batchSave(client, BillMode::Add, pass, c,
                                                     [&files] { return std::make_unique<RecordingStore>(files); });
                if (r.succeeded)
                    numbers[k] << r.conerSetNum;
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    const QStringList all = numbers[0] + numbers[1];
    EXPECT_EQ(all.size(), 2 * kPieces);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size()) << all.join(",").toStdString();
}

// The piece on the real FTP server and on the local folder store: one row per
// segment under one piece number, the shared columns on the first row only,
// five result rows each and one diagram per row.
TEST_P(CornerSaveTest, ThreeSegmentsStoreThreeRowsFifteenResultsAndOnePicture)
{
    QTemporaryDir localRoot;
    for (const bool ftp : {true, false}) {
        SCOPED_TRACE(ftp ? "ftp" : "local folder");
        const QString folder = uniqueFolder("corner");
        const QString root = ftp ? testFtpServer().root : localRoot.path();
        const StoreFactory makeStore = [&]() -> std::unique_ptr<FileStore> {
            if (ftp)
                return std::make_unique<FtpStore>(testFtpConfig(folder, "docs"));
            return std::make_unique<LocalFolderStore>(root, folder, "docs");
        };
        const int piece = ftp ? 1 : 2;
        CornerBill c = threeSegments(project);
        for (CornerSegmentInput& s : c.segments)
            s.SuitOrderNum.replace(0, 1, QString::number(piece));

        const CornerSaveResult r = batchSave(*dm, BillMode::Add, batch, c, makeStore);
        ASSERT_TRUE(r.succeeded) << r.message.toStdString();
        EXPECT_EQ(r.message, kProcOkText);
        EXPECT_FALSE(r.messageIsError);
        EXPECT_EQ(r.conerSetNum, QString::number(piece)); // the project's first piece is 1, the next 2
        ASSERT_EQ(r.DetailBillIDs.size(), 3);
        // The pass the rows were computed from, for the window to show.
        ASSERT_TRUE(r.pass.has_value());
        EXPECT_FALSE(r.pass->error.has_value());
        EXPECT_EQ(r.pass->segments.size(), 3);
        // One picture for the piece (each store has a folder of its own), not one per row.
        EXPECT_EQ(QDir(QDir(root).filePath(folder)).entryList(QDir::Files), QStringList{pieceDiagram(r.conerSetNum)});
        EXPECT_TRUE(QDir(AppConfig::tempFolder()).entryList({"*.bmp", "*.png"}, QDir::Files).isEmpty());

        const QList<StoredRow> stored = rows().mid((piece - 1) * 3);
        ASSERT_EQ(stored.size(), 3);
        const char* const suits[] = {"1", "2", "3"};
        const char* const lengths[] = {"1525", "2025", "1050"};
        const char* const inputs[] = {"1500", "2000", "1000"};
        const char* const publicColumns[] = {"2", "0", "0"};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(stored[k].SuitOrderNum, QString::number(piece) + "*" + suits[k]);
            EXPECT_EQ(stored[k].Guardraillen, lengths[k]);
            EXPECT_EQ(stored[k].conerSetNum, QString::number(piece));
            EXPECT_EQ(stored[k].publicColumns, publicColumns[k]);
            EXPECT_EQ(stored[k].inputLen, inputs[k]);
            EXPECT_EQ(stored[k].cornerMode, c.segments[size_t(k)].cornerMode);
            // Every row carries the caption built last: that of segment 3.
            EXPECT_EQ(stored[k].feedSubFieldstr, batch.caption().trimmed());
        }
        EXPECT_EQ(stored[0].subfield, "2");
        EXPECT_EQ(count("subfieldMaterResult"), 15 * piece);
        // 扶手 1500 × 1; 立柱 1050 × 3; 横杆 638 × 4; 竖杆 810 × 10; no glass.
        EXPECT_EQ(results(r.DetailBillIDs[0]),
                  (QStringList{"1500x1", "1050x3", "638x4", "810x10", "0x0"}));
    }
}

TEST_P(CornerSaveTest, SetsTimesSharedColumnsAreStoredAndReadBackPerSet)
{
    CornerBill c = threeSegments(project);
    c.GuardrailPin = "3";
    c.segments[1].columnMargin = "15";
    const CornerSaveResult r = save(BillMode::Add, c);
    ASSERT_TRUE(r.succeeded) << r.message.toStdString();
    EXPECT_EQ(rows().at(0).publicColumns, "6");

    const std::optional<CornerBill> back = loadDetailBill(*dm, project, r.conerSetNum);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->sharedColumnCount, "2");
    EXPECT_EQ(back->GuardrailPin, "3");
    EXPECT_EQ(back->conerSetNum, r.conerSetNum);
    EXPECT_EQ(back->GuardrailColor, c.GuardrailColor);
    EXPECT_EQ(back->remark, c.remark);
    EXPECT_EQ(back->ColumnName, "50x50");
    EXPECT_EQ(back->ColumnWidth, 50);
    EXPECT_EQ(back->DetailBillIDs[0], r.DetailBillIDs[0]);
    EXPECT_EQ(back->DetailBillIDs[2], r.DetailBillIDs[2]);
    EXPECT_EQ(back->DetailBillIDs[3], 0);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(back->segments[k].SuitOrderNum, c.segments[k].SuitOrderNum);
        EXPECT_EQ(back->segments[k].inputLen, c.segments[k].inputLen);
        EXPECT_EQ(back->segments[k].LeftValue, c.segments[k].LeftValue);
        EXPECT_EQ(back->segments[k].cornerMode, c.segments[k].cornerMode);
        EXPECT_EQ(back->segments[k].handrailSize, c.segments[k].handrailSize);
    }
    // Segment 2 keeps its own margin; the others stored the common one.
    EXPECT_EQ(back->segments[1].columnMargin, "15");
    EXPECT_EQ(back->segments[0].columnMargin, "0");
    EXPECT_EQ(back->ColumnMargin, "0");
    EXPECT_FALSE(back->segments[3].isFilled());
    EXPECT_EQ(back->filledSegmentCount(), 3);
}

// Each refusal names its box and leaves the database and the store alone.
TEST_P(CornerSaveTest, RefusalsNameTheirBoxAndWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(CornerBill&)> change;
        QString message;
        int segment;
        const char* field;
    };
    const Case cases[] = {
        {"no order number", [](CornerBill& c) { c.segments[0].SuitOrderNum = " "; }, kSuitOrderEmptyText, 1,
         "SuitOrderNum"},
        {"no length", [](CornerBill& c) { c.segments[0].inputLen = ""; }, kLengthEmptyText, 1, "inputLen"},
        {"no shared columns", [](CornerBill& c) { c.sharedColumnCount = ""; }, kSharedColumnsEmptyText, 0,
         "sharedColumnCount"},
        {"shared columns not whole", [](CornerBill& c) { c.sharedColumnCount = "1.5"; }, kSharedColumnsNotWholeText,
         0, "sharedColumnCount"},
        {"negative shared columns", [](CornerBill& c) { c.sharedColumnCount = "-1"; }, kSharedColumnsNotWholeText, 0,
         "sharedColumnCount"},
        {"sets zero", [](CornerBill& c) { c.GuardrailPin = "0"; }, QStringLiteral("榀数必须是大于0的整数"), 0,
         "GuardrailPin"},
        {"height not a number", [](CornerBill& c) { c.GuardrailHeight = "11o0"; },
         QStringLiteral("总高（mm）不是有效的数字，请检查输入"), 0, "GuardrailHeight"},
        {"a later segment without number", [](CornerBill& c) { c.segments[2].SuitOrderNum = ""; },
         kSuitOrderEmptyText, 3, "SuitOrderNum"},
        {"a segment without corner type", [](CornerBill& c) { c.segments[1].cornerMode = ""; },
         cornerSegmentName(2) + QStringLiteral("：") + kCornerModeMissingText, 2, ""},
        {"margins wider than the segment", [](CornerBill& c) { c.segments[2].LeftValue = "1000"; },
         cornerSegmentName(3) + QStringLiteral("：") + kUnreasonableDataText, 3, ""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        CornerBill c = threeSegments(project);
        tc.change(c);
        store.calls.clear();
        const CornerSaveResult r = save(BillMode::Add, c);
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.message, tc.message);
        EXPECT_EQ(r.segment, tc.segment);
        if (*tc.field) {
            EXPECT_EQ(r.field, QString::fromLatin1(tc.field));
        }
        EXPECT_EQ(count("DetailBill"), 0);
        EXPECT_TRUE(store.calls.isEmpty());
    }
    // 0 shared columns is a valid answer.
    CornerBill c = threeSegments(project);
    c.sharedColumnCount = "0";
    EXPECT_TRUE(save(BillMode::Add, c).succeeded);
    EXPECT_EQ(rows().at(0).publicColumns, "0");
}

// Fixed spacing stores each segment's own hole values; glass stores the
// glass model and no standpipe.
TEST_P(CornerSaveTest, InfillColumnsFollowTheSwitches)
{
    CornerBill fixed = threeSegments(project);
    fixed.fixedSpacing = true;
    const CornerSaveResult f = save(BillMode::Add, fixed);
    ASSERT_TRUE(f.succeeded) << f.message.toStdString();
    const CornerPassResult pass = batch.BatchCornerFeed(*cornerPieceInput(fixed, BillMode::Add));
    ASSERT_EQ(pass.segments.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const std::optional<StraightBill> row = readStraightBill(*dm, f.DetailBillIDs[k]);
        ASSERT_TRUE(row.has_value());
        EXPECT_TRUE(row->fixedSpacing);
        EXPECT_EQ(row->CrosspieceHoleNum, QString::number(pass.segments[k].layout.CrosspieceHoleNum));
        EXPECT_EQ(row->CrosspieceHolePosition, numberText(pass.segments[k].layout.CrosspieceHolePosition));
        EXPECT_EQ(row->standpipeName, "20x20");
    }
    EXPECT_NE(readStraightBill(*dm, f.DetailBillIDs[0])->CrosspieceHolePosition,
              readStraightBill(*dm, f.DetailBillIDs[1])->CrosspieceHolePosition);

    CornerBill glass = threeSegments(project);
    for (CornerSegmentInput& s : glass.segments)
        s.SuitOrderNum.replace(0, 1, "2");
    glass.glass = true;
    const CornerSaveResult g = save(BillMode::Add, glass);
    ASSERT_TRUE(g.succeeded) << g.message.toStdString();
    const std::optional<StraightBill> row = readStraightBill(*dm, g.DetailBillIDs[0]);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->glass);
    EXPECT_EQ(row->standpipeID, "");
    EXPECT_EQ(row->standpipeName, "");
    EXPECT_EQ(row->glassID, "8");
    EXPECT_EQ(row->CrosspieceHoleNum, "");
    EXPECT_EQ(results(g.DetailBillIDs[0]).at(3), "0x0");
}

TEST_P(CornerSaveTest, SecondSaveOfTheSamePieceIsRefused)
{
    const CornerBill c = threeSegments(project);
    ASSERT_TRUE(save(BillMode::Add, c).succeeded);
    store.calls.clear();
    const CornerSaveResult again = save(BillMode::Add, c);
    EXPECT_FALSE(again.succeeded);
    EXPECT_EQ(again.message, kDuplicateSuitOrderText);
    EXPECT_EQ(again.segment, 1);
    EXPECT_EQ(count("DetailBill"), 3);
    EXPECT_EQ(count("subfieldMaterResult"), 15);
    EXPECT_TRUE(store.calls.isEmpty());
}

// Segment 3's row fails on the unique order number after two rows and their
// results went in: all of them go back.
TEST_P(CornerSaveTest, StatementFailingHalfWayLeavesNoRowOfThePiece)
{
    insertTestBill(*dm, project, TestBill("1*3"));
    const int resultsBefore = count("subfieldMaterResult");
    const CornerSaveResult r = save(BillMode::Add, threeSegments(project));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.message, kDuplicateSuitOrderText);
    EXPECT_EQ(r.segment, 3);
    EXPECT_EQ(count("DetailBill"), 1);
    EXPECT_EQ(count("subfieldMaterResult"), resultsBefore);
    EXPECT_TRUE(store.files.isEmpty());
}

TEST_P(CornerSaveTest, StoreDownOrUploadFailingWritesNothing)
{
    store.reachable = false;
    CornerSaveResult r = save(BillMode::Add, threeSegments(project));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.message, StoreMessages::kUploadConnectFailed);
    EXPECT_EQ(store.calls, QStringList{"init"});
    EXPECT_EQ(count("DetailBill"), 0);

    // The picture's upload fails: the rows go back and whatever the failed
    // transfer may have left is taken off the store again.
    store = {};
    store.uploadsBeforeFailure = 0;
    r = save(BillMode::Add, threeSegments(project));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.message, StoreMessages::kUploadFailed + " " + kCornerNotStoredText);
    EXPECT_EQ(r.segment, 1);
    EXPECT_EQ(count("DetailBill"), 0);
    EXPECT_EQ(count("subfieldMaterResult"), 0);
    EXPECT_TRUE(store.files.isEmpty());
    EXPECT_EQ(store.calls.filter("delete"), QStringList{"delete " + pieceDiagram("1")});
}

TEST_P(CornerSaveTest, EditRoundTripReplacesRowsResultsAndDiagrams)
{
    CornerBill c = threeSegments(project);
    c.GuardrailPin = "2";
    const CornerSaveResult added = save(BillMode::Add, c);
    ASSERT_TRUE(added.succeeded) << added.message.toStdString();
    const QStringList before = results(added.DetailBillIDs[1]);

    std::optional<CornerBill> loaded = loadDetailBill(*dm, project, added.conerSetNum);
    ASSERT_TRUE(loaded.has_value());
    loaded->segments[1].inputLen = "3000";
    loaded->segments[1].cornerMode = cornerModeText(CornerMode::NoCorner);
    store.calls.clear();
    store.files.clear();
    const CornerSaveResult edited = save(BillMode::Edit, *loaded);
    ASSERT_TRUE(edited.succeeded) << edited.message.toStdString();
    EXPECT_EQ(edited.DetailBillIDs, added.DetailBillIDs);
    EXPECT_EQ(edited.conerSetNum, added.conerSetNum);
    // The piece's picture once; the per-row copies pieces of before kept
    // are removed.
    QStringList calls{"init", "send " + pieceDiagram(added.conerSetNum)};
    for (int id : added.DetailBillIDs)
        calls << "init" << "delete " + StoreNames::legacyBillDiagramName(id);
    EXPECT_EQ(store.calls, calls);

    const QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[1].inputLen, "3000");
    EXPECT_EQ(stored[1].cornerMode, cornerModeText(CornerMode::NoCorner));
    // The edit window rounds segment 2's length; 3000 stays 3000.
    EXPECT_EQ(stored[1].Guardraillen, "3000");
    EXPECT_EQ(stored[0].publicColumns, "4");
    EXPECT_EQ(stored[1].publicColumns, "0");
    EXPECT_EQ(count("subfieldMaterResult"), 15);
    EXPECT_NE(results(added.DetailBillIDs[1]), before);
    EXPECT_EQ(results(added.DetailBillIDs[1]).at(0), "2000x1"); // the 扶手 box was left as it was

    // An edit whose picture fails keeps the stored rows as they were, and
    // the picture gets its old content back.
    store.files[pieceDiagram(added.conerSetNum)] = "old";
    loaded->segments[1].inputLen = "2500";
    store.uploadsBeforeFailure = 0;
    EXPECT_FALSE(save(BillMode::Edit, *loaded).succeeded);
    EXPECT_EQ(rows().at(1).inputLen, "3000");
    EXPECT_EQ(store.files.value(pieceDiagram(added.conerSetNum)), "old");
}

TEST_P(CornerSaveTest, PieceLoadsInTheTextOrderOfItsNumbers)
{
    for (const char* suit : {"2*3", "2*10", "2*1", "2*2"})
        insertTestBill(*dm, project, TestBill(suit, "1000", "1100", "7"));
    insertTestBill(*dm, project, TestBill("3*1", "1000", "1100", "8"));
    const std::optional<CornerBill> c = loadDetailBill(*dm, project, "7");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->filledSegmentCount(), 4);
    QStringList order;
    for (const CornerSegmentInput& s : c->segments)
        order << s.SuitOrderNum;
    EXPECT_EQ(order, (QStringList{"2*1", "2*10", "2*2", "2*3", "", "", "", ""}));
    EXPECT_FALSE(loadDetailBill(*dm, project, "9").has_value());
}

// The workspace deletes one segment row of a piece; the other rows stay and
// still show the piece's picture, which goes with the last row. A row of a
// piece stored before loses its own copy of the picture. Each deleted row
// keeps its last version with a copy of the picture.
TEST_P(CornerSaveTest, DeletingRowsKeepsThePictureUntilTheLastRow)
{
    const CornerSaveResult r = save(BillMode::Add, threeSegments(project));
    ASSERT_TRUE(r.succeeded);
    const auto diagrams = [&] {
        QStringList out;
        for (const QString& name : store.files.keys())
            if (!StoreNames::versionOfDiagram(name))
                out << name;
        return out;
    };
    const QString picture = pieceDiagram(r.conerSetNum);
    store.files[StoreNames::legacyBillDiagramName(r.DetailBillIDs[1])] = "BM";
    BillDeleteResult d = deleteBill(*dm, r.DetailBillIDs[1], recording());
    EXPECT_TRUE(d.deleted);
    EXPECT_EQ(d.message, "");
    EXPECT_EQ(count("DetailBill"), 2);
    EXPECT_EQ(count("subfieldMaterResult"), 10);
    EXPECT_EQ(diagrams(), QStringList{picture});

    RecordingStore remaining(store);
    const std::optional<QByteArray> shown =
        downloadDiagram(remaining, {r.DetailBillIDs[2], project, r.conerSetNum});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, store.files.value(picture));

    d = deleteBill(*dm, r.DetailBillIDs[0], recording());
    EXPECT_EQ(d.message, "");
    EXPECT_TRUE(store.files.contains(picture));
    d = deleteBill(*dm, r.DetailBillIDs[2], recording());
    EXPECT_EQ(d.message, "");
    EXPECT_TRUE(diagrams().isEmpty());
    EXPECT_EQ(store.files.size(), 3) << "a copy of the picture per deleted row";
}

// The extremes table through 保存 of the corner add window: refused by box,
// nothing written. The largest counts store their product in 64 bits.
TEST_P(CornerSaveTest, ExtremesAreRefusedByTheirBox)
{
    const std::map<QString, QString CornerBill::*> boxes = {
        {"GuardrailPin", &CornerBill::GuardrailPin},     {"sharedColumnCount", &CornerBill::sharedColumnCount},
        {"ColumnMaxSpace", &CornerBill::ColumnMaxSpace}, {"StandPipeSpace", &CornerBill::StandPipeSpace},
        {"GuardrailColor", &CornerBill::GuardrailColor}, {"remark", &CornerBill::remark},
    };
    for (const ExtremeInput& e : extremeInputs()) {
        if (!e.corner)
            continue;
        SCOPED_TRACE(std::string(e.key) + " = " + e.json);
        CornerBill c = threeSegments(project);
        const QString key = QString::fromLatin1(e.key);
        if (key == QLatin1String("SuitOrderNum"))
            c.segments[0].SuitOrderNum = extremeText(e);
        else
            c.*(boxes.at(key)) = extremeText(e);
        const CornerSaveResult r = save(BillMode::Add, c);
        EXPECT_FALSE(r.succeeded);
        // The spacings are refused by the pass, which names the segment.
        if (r.field.isEmpty())
            EXPECT_EQ(r.segment, 1);
        else
            EXPECT_EQ(r.field, key);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(e.message))) << r.message.toStdString();
    }
    EXPECT_EQ(count("DetailBill"), 0);
    EXPECT_TRUE(store.files.isEmpty());

    CornerBill largest = threeSegments(project);
    largest.GuardrailPin = "10000";
    largest.sharedColumnCount = "10000";
    const CornerSaveResult r = save(BillMode::Add, largest);
    ASSERT_TRUE(r.succeeded) << r.message.toStdString();
    EXPECT_EQ(rows().first().publicColumns, "100000000");
}

INSTANTIATE_DB_TEST(CornerSaveTest);
