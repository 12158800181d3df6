/*
 * Tests the saving of a straight guardrail bill. It covers the argument maps built for insert and
 * update, the number checks on bill fields, and `saveStraightBill` against the database and a
 * `RecordingStore`: check order, bill, results and diagram saved together, statement cost, temp
 * files and colour. It also runs the real FTP and local-folder stores, the `StraightWork`
 * computation and drawing, and `saveStraightBillFromBoxes`, which recomputes from the box texts
 * before saving. A save runs its checks, looks up the project, uploads the diagram and writes the
 * rows, and a failure at any step leaves no bill and no results. Batches and the extremes table
 * also go through the box path.
 */
#include "store/StoreNames.h"
#include "support/ExtremeInputs.h"
#include "support/RecordingStore.h"
#include "support/TestDb.h"
#include "support/TestStore.h"

#include "work/BillSave.h"
#include "work/Config.h"
#include "data/Workspace.h"
#include "store/FileStore.h"
#include "store/FtpStore.h"
#include "store/LocalFolderStore.h"
#include "store/StoreMessages.h"
#include "store/StoreNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <map>

namespace {

// A complete bill with five result rows, the last all zero. Standpipe and glass models, and hole
// values, are all filled, so each test shows which of them the argument builders keep.
StraightBill sampleBill(int projectID, const QString& suit)
{
    StraightBill b;
    b.projectID = projectID;
    b.UserID = "1";
    b.SuitOrderNum = suit;
    b.Guardraillen = "2400";
    b.GuardrailHeight = "1100";
    b.ColumnMaxSpace = "1200";
    b.GuardrailPin = "2";
    b.GuardrailColor = QStringLiteral("白色");
    b.subfield = "2";
    b.handrailID = "2";
    b.handrailname = "50x50";
    b.HandrailWidth = 50;
    b.ColumnID = "3";
    b.ColumnName = "50x50";
    b.ColumnWidth = 50;
    b.CrosspieceID = "5";
    b.CrosspieceName = "40x20";
    b.CrosspieceWidth = 40;
    b.standpipeID = "6";
    b.standpipeName = "20x20";
    b.standpipeWidth = 20;
    b.glassID = "8";
    b.glassName = "8";
    b.glassThick = "8";
    b.CrosspieceHoleNum = "8";
    b.CrosspieceHolePosition = "577.5";
    // Pairs of size and count. These become the five `subfieldMaterResult` rows that `results()`
    // counts.
    b.results = {{{"2400", "1"}, {"1050", "3"}, {"1025", "4"}, {"770", "16"}, {"0", "0"}}};
    return b;
}

} // namespace

TEST(DetailBillArgs, StandpipeOrGlassFieldsAndHolesTravelOnlyWhereTheyBelong)
{
    StraightBill b = sampleBill(1, "1");
    // With neither glass nor fixed spacing, the glass fields and the hole fields are sent empty.
    QVariantMap a = insertDetailBillArgs(b);
    EXPECT_EQ(a["@standpipeName"].toString(), "20x20");
    EXPECT_EQ(a["@glassID"].toString(), "");
    EXPECT_EQ(a["@glassName"].toString(), "");
    EXPECT_EQ(a["@CrosspieceHoleNum"].toString(), "");   // equal division
    EXPECT_EQ(a["@spaceCalmethod"].toInt(), 0);
    EXPECT_EQ(a["@conerSetNum"].toString(), "");
    EXPECT_EQ(a["@publicColumns"].toString(), "0");
    // These equal the fourth result row's size and the fifth row's zero.
    EXPECT_EQ(a["@standpipeSize"].toString(), "770");
    EXPECT_EQ(a["@glassCount"].toString(), "0");

    // Fixed spacing switches the method to 1 and lets the hole count and hole position through.
    b.fixedSpacing = true;
    a = insertDetailBillArgs(b);
    EXPECT_EQ(a["@spaceCalmethod"].toInt(), 1);
    EXPECT_EQ(a["@CrosspieceHoleNum"].toString(), "8");
    EXPECT_EQ(a["@CrosspieceHolePosition"].toString(), "577.5");

    // Glass sets standpipe type 1 and empties the standpipe fields. It also drops the holes again,
    // even though fixed spacing is still on.
    b.glass = true;
    a = insertDetailBillArgs(b);
    EXPECT_EQ(a["@Standpipetype"].toInt(), 1);
    EXPECT_EQ(a["@standpipeID"].toString(), "");
    EXPECT_EQ(a["@standpipeWidth"].toString(), "");
    EXPECT_EQ(a["@CrosspieceHoleNum"].toString(), "");
    EXPECT_EQ(a["@glassName"].toString(), "8");

    b.DetailBillID = 12;
    // The update map carries the bill ID but has no `@conerSetNum` key at all.
    a = updateDetailBillArgs(b);
    EXPECT_EQ(a["@DetailBillID"].toInt(), 12);
    EXPECT_FALSE(a.contains("@conerSetNum"));
}

TEST(BillNumberProblem, NamesTheBoxAndChecksTheSets)
{
    struct Case {
        QString StraightBill::*field;
        const char* text;
        const char* message;
        const char* column;
    };
    // An empty message and column mean the text is accepted. `GuardrailPin` must be an integer
    // from 1 to 10000 inclusive, and `replaceedStandpipesCount` an integer from 0 to 10000. An
    // empty `TwoSpace` and a negative `ColumnMargin` pass this check.
    const Case cases[] = {
        {&StraightBill::Guardraillen, "1..2", "长度（mm）不是有效的数字，请检查输入", "Guardraillen"},
        {&StraightBill::StandpipeTop, "-", "接插量/超出间距 上不是有效的数字，请检查输入", "StandpipeTop"},
        {&StraightBill::GuardrailPin, "", "榀数不能为空", "GuardrailPin"},
        {&StraightBill::GuardrailPin, "1.5", "榀数必须是大于0的整数", "GuardrailPin"},
        {&StraightBill::GuardrailPin, "0", "榀数必须是大于0的整数", "GuardrailPin"},
        {&StraightBill::GuardrailPin, "10001", "榀数不能超过10000", "GuardrailPin"},
        {&StraightBill::GuardrailPin, "10000", "", ""},
        {&StraightBill::replaceedStandpipesCount, "10001", "造型更换的竖杆数量（根）必须是0到10000之间的整数",
         "replaceedStandpipesCount"},
        {&StraightBill::replaceedStandpipesCount, "-1", "造型更换的竖杆数量（根）必须是0到10000之间的整数",
         "replaceedStandpipesCount"},
        {&StraightBill::replaceedStandpipesCount, "3x", "造型更换的竖杆数量（根）必须是整数",
         "replaceedStandpipesCount"},
        {&StraightBill::TwoSpace, "", "", ""},
        {&StraightBill::ColumnMargin, "-5", "", ""},
    };
    for (const Case& c : cases) {
        StraightBill b = sampleBill(1, "1");
        // Writes the case's text into the chosen member of a fresh sample, so each case changes
        // one field only.
        b.*(c.field) = QString::fromUtf8(c.text);
        // Receives the name of the offending box, and stays empty when there is no problem.
        QString column;
        EXPECT_EQ(billNumberProblem(b, &column), QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(column, QString::fromUtf8(c.column));
    }
}

class FeedingBillSaveTest : public DbTest {
protected:
    // The projects the sample bills belong to: a bill of no project is refused.
    void SetUp() override
    {
        DbTest::SetUp();
        for (int projectID : {4, 5})
            dm->run("INSERT INTO mainProject (projectID, proJectName, userID) VALUES (?, ?, 1)",
                    {projectID, QStringLiteral("工程%1").arg(projectID)});
    }
    // An empty diagram stands for a diagram step that failed; the save must then refuse the bill.
    BillSaveResult save(BillMode mode, const StraightBill& b)
    {
        return saveStraightBill(
            *dm, mode, b, [this] { return std::make_unique<RecordingStore>(store); },
            [this] { return diagramFails ? QByteArray() : QByteArray("BM"); });
    }
    int bills() { return dm->scalar("SELECT COUNT(*) FROM DetailBill").toInt(); }
    int results() { return dm->scalar("SELECT COUNT(*) FROM subfieldMaterResult").toInt(); }

    RecordingStore::State store;
    bool diagramFails = false;
};

TEST_P(FeedingBillSaveTest, AddStoresBillResultsAndDiagram)
{
    const BillSaveResult r = save(BillMode::Add, sampleBill(4, "1"));
    ASSERT_TRUE(r.succeeded) << r.message.toStdString();
    EXPECT_EQ(r.message, kProcOkText);
    // The store is initialised, then the diagram is sent once under a name built from the new
    // bill's ID.
    EXPECT_EQ(store.calls, QStringList({"init", "send " + StoreNames::billDiagramName(r.billID)}));
    EXPECT_EQ(store.files.value(StoreNames::billDiagramName(r.billID)), "BM");
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(results(), 5);
    const auto back = readStraightBill(*dm, r.billID);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->SuitOrderNum, "1");
    EXPECT_EQ(back->GuardrailPin, "2");
    EXPECT_EQ(back->handrailname, "50x50");
    EXPECT_EQ(back->HandrailWidth, 50);
    // The glass name sent empty for a non-glass bill reads back empty.
    EXPECT_FALSE(back->glass);
    EXPECT_EQ(back->glassName, "");
}

// A project deleted since the bill was typed takes no bill and no diagram.
TEST_P(FeedingBillSaveTest, ABillOfAProjectThatIsGoneIsRefused)
{
    // No project 9 was inserted. The save initialises the store but sends nothing and writes no
    // rows.
    const BillSaveResult r = save(BillMode::Add, sampleBill(9, "1"));
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.message, kProjectGoneText);
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(results(), 0);
    EXPECT_EQ(store.calls, QStringList{"init"});
}

// A save costs a few statements and round trips, the same for the twentieth
// bill of a project as for the second: look-ups are by key and the kept
// statements are prepared once per connection.
TEST_P(FeedingBillSaveTest, StatementsPerSaveAreFewAndDoNotGrowWithTheProject)
{
    struct Cost {
        long long statements, roundTrips;
    };
    std::vector<Cost> costs;
    // Twenty bills go into one project, and the counters are reset before each save.
    for (int i = 1; i <= 20; ++i) {
        dm->resetStatementCount();
        const BillSaveResult r = save(BillMode::Add, sampleBill(4, QString::number(i)));
        ASSERT_TRUE(r.succeeded) << r.message.toStdString();
        costs.push_back({dm->statementCount(), dm->roundTripCount()});
    }
    // The second save is the reference, leaving out whatever one-time preparation the first save
    // pays for.
    EXPECT_LE(costs[1].statements, 10);
    EXPECT_LE(costs[1].roundTrips, 10);
    EXPECT_EQ(costs.back().statements, costs[1].statements);
    EXPECT_EQ(costs.back().roundTrips, costs[1].roundTrips);
    // Twenty bills of five result rows each.
    EXPECT_EQ(results(), 100);
}

// The temp copy of a diagram is gone once the save is over, stored or not.
TEST_P(FeedingBillSaveTest, SavedOrRefusedBillLeavesNoTempDiagram)
{
    const BillSaveResult stored = save(BillMode::Add, sampleBill(4, "1"));
    ASSERT_TRUE(stored.succeeded) << stored.message.toStdString();
    // The temp copy, named like the stored diagram, is removed after a successful save.
    EXPECT_FALSE(QFile::exists(QDir(AppConfig::tempFolder()).filePath(StoreNames::billDiagramName(stored.billID))));

    store.uploadFails = true;
    const BillSaveResult failed = save(BillMode::Add, sampleBill(4, "2"));
    ASSERT_FALSE(failed.succeeded);
    // A failed save leaves no `BillID_*` file in the temp folder either.
    EXPECT_TRUE(QDir(AppConfig::tempFolder()).entryList({"BillID_*"}, QDir::Files).isEmpty());
}

TEST_P(FeedingBillSaveTest, ChecksComeInOrderAndStopBeforeAnythingIsWritten)
{
    // Suit "1" is taken by this bill, so the fourth case reaches the duplicate check.
    ASSERT_TRUE(save(BillMode::Add, sampleBill(4, "1")).succeeded);
    store.calls.clear();
    struct Case {
        QString suit, length, pin;
        bool reachable;
        const char* message;
        const char* focus;
    };
    // Each case passes every check before the one it targets: blank suit, blank length, bad pin,
    // taken suit, then unreachable store. The store is unreachable in all five cases, yet only the
    // last one gets far enough to initialise it, which leaves the single "init" call.
    const Case cases[] = {
        {" ", "", "x", false, "序号不能为空", "SuitOrderNum"},
        {"2", " ", "x", false, "长度不能为空", "Guardraillen"},
        {"2", "2400", "x", false, "榀数必须是大于0的整数", "GuardrailPin"},
        {"1", "2400", "1", false, "序列号已经存在，请更改序列号，在下料", "SuitOrderNum"},
        {"2", "2400", "1", false, "程序上传分栏图到服务器,连接ftp服务器异常！", ""},
    };
    for (const Case& c : cases) {
        StraightBill b = sampleBill(4, c.suit);
        b.Guardraillen = c.length;
        b.GuardrailPin = c.pin;
        store.reachable = c.reachable;
        const BillSaveResult r = save(BillMode::Add, b);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.focusField, QString::fromLatin1(c.focus));
        EXPECT_FALSE(r.written);
    }
    EXPECT_EQ(store.calls, QStringList{"init"});
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(results(), 5);
}

TEST_P(FeedingBillSaveTest, SameSuitOrderInAnotherProjectIsAccepted)
{
    ASSERT_TRUE(save(BillMode::Add, sampleBill(4, "1")).succeeded);
    // Suit order numbers need only be unique within a project.
    EXPECT_TRUE(save(BillMode::Add, sampleBill(5, "1")).succeeded);
    EXPECT_EQ(bills(), 2);
}

// A bill and its diagram are stored together or not at all.
TEST_P(FeedingBillSaveTest, FailedUploadLeavesNoBillAndSaysSo)
{
    store.uploadFails = true;
    BillSaveResult r = save(BillMode::Add, sampleBill(4, "1"));
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(r.succeeded);
    // The store's message is joined with a space to the text saying the bill was not stored.
    EXPECT_EQ(r.message, StoreMessages::kUploadFailed + " " + kBillNotStoredText);
    store.uploadFails = false;
    diagramFails = true;
    r = save(BillMode::Add, sampleBill(4, "2"));
    EXPECT_FALSE(r.written);
    // An empty diagram reports the upload-step failure and stores nothing.
    EXPECT_EQ(r.message, StoreMessages::kUploadStepFailed + " " + kBillNotStoredText);
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(results(), 0);

    // The same suit order number can be saved once the store works again.
    diagramFails = false;
    // The failed adds left no row, so suit "1" is still free.
    r = save(BillMode::Add, sampleBill(4, "1"));
    ASSERT_TRUE(r.succeeded) << r.message.toStdString();
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(results(), 5);
}

// An edit whose new diagram cannot be stored keeps the old bill, results and diagram.
TEST_P(FeedingBillSaveTest, FailedUploadOfAnEditKeepsTheOldBill)
{
    const BillSaveResult added = save(BillMode::Add, sampleBill(4, "1"));
    ASSERT_TRUE(added.succeeded);
    const QByteArray oldDiagram = store.files.value(StoreNames::billDiagramName(added.billID));
    StraightBill b = sampleBill(4, "1");
    b.DetailBillID = added.billID;
    b.Guardraillen = "3000";
    b.results[0] = {"3000", "1"};
    store.uploadFails = true;
    const BillSaveResult r = save(BillMode::Edit, b);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.message, StoreMessages::kUploadFailed + " " + kBillNotStoredText);
    // The old length, its results row and its diagram all stay as they were after the add.
    EXPECT_EQ(readStraightBill(*dm, added.billID)->Guardraillen, "2400");
    EXPECT_EQ(dm->scalar("SELECT Size FROM subfieldMaterResult WHERE DetailBillID = ? AND mainmaterialName = ?",
                         {added.billID, "50x50"})
                  .toString(),
              "2400");
    EXPECT_EQ(results(), 5);
    EXPECT_EQ(store.files.value(StoreNames::billDiagramName(added.billID)), oldDiagram);
}

// The real stores: a bill folder that cannot be created (a file stands in
// its place) makes the upload fail, and no row is left.
TEST_P(FeedingBillSaveTest, UnwritableBillFolderLeavesNoRowOnEitherStore)
{
    // The local root outlives both passes of the loop.
    QTemporaryDir localRoot;
    for (const bool ftp : {true, false}) {
        const QString folder = uniqueFolder("blocked");
        const QString root = ftp ? testFtpServer().root : localRoot.path();
        // A plain file with the bill folder's name blocks creating that folder, on the FTP server
        // and locally alike.
        QFile blocker(QDir(root).filePath(folder));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << blocker.fileName().toStdString();
        blocker.close();
        const StoreFactory makeStore = [&]() -> std::unique_ptr<FileStore> {
            if (ftp)
                return std::make_unique<FtpStore>(testFtpConfig(folder, "docs"));
            return std::make_unique<LocalFolderStore>(root, folder, "docs");
        };
        const BillSaveResult r = saveStraightBill(*dm, BillMode::Add, sampleBill(4, ftp ? "1" : "2"), makeStore,
                                                  [] { return QByteArray("BM"); });
        EXPECT_FALSE(r.written) << ftp;
        EXPECT_EQ(r.message, StoreMessages::kUploadFailed + " " + kBillNotStoredText) << ftp;
        EXPECT_EQ(bills(), 0) << ftp;
        EXPECT_EQ(results(), 0) << ftp;
        // Removes the blocker, so the next pass and later tests start clean.
        QFile::remove(blocker.fileName());
    }
}

TEST_P(FeedingBillSaveTest, EditReplacesBillAndResultsWithoutDuplicateTest)
{
    const BillSaveResult added = save(BillMode::Add, sampleBill(4, "1"));
    ASSERT_TRUE(added.succeeded);
    StraightBill b = sampleBill(4, "1");
    b.DetailBillID = added.billID;
    b.Guardraillen = "3000";
    b.results[0] = {"3000", "1"};
    b.glass = true;
    // Glass without a glass name is refused with focus on `glassName` before anything is written;
    // the same bill with a name then saves.
    b.glassName.clear();
    BillSaveResult r = save(BillMode::Edit, b);
    EXPECT_EQ(r.message, kChooseGlassText);
    EXPECT_EQ(r.focusField, "glassName");
    b.glassName = "8";
    r = save(BillMode::Edit, b);
    ASSERT_TRUE(r.succeeded) << r.message.toStdString();
    // An edit keeps the bill's ID and replaces its results, so there are still one bill and five
    // results rows.
    EXPECT_EQ(r.billID, added.billID);
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(results(), 5);
    EXPECT_EQ(readStraightBill(*dm, added.billID)->Guardraillen, "3000");
    EXPECT_EQ(dm->scalar("SELECT Size FROM subfieldMaterResult WHERE DetailBillID = ? AND mainmaterialName = ?",
                         {added.billID, "50x50"})
                  .toString(),
              "3000");
    EXPECT_TRUE(store.files.contains(StoreNames::billDiagramName(added.billID)));
}

INSTANTIATE_DB_TEST(FeedingBillSaveTest);

#include "work/StraightWork.h"

#include <QImage>
#include <QTemporaryDir>

// The working state turns the engine's layout into the bill's values.
TEST(StraightWorkTest, WorkedExampleGivesTheBillsResultsCaptionAndDiagram)
{
    StraightWork w;
    w.setModel(kHandrailCategory, "2", 50, 50);
    w.setModel(kColumnCategory, "3", 50);
    w.setModel(kCrosspieceCategory, "5", 20);
    w.setModel(kStandpipeCategory, "6", 20);
    w.setGlass("8", "8");
    w.in.Guardraillen = 2400;
    w.in.GuardrailHeight = 1100;
    w.in.LeftValue = w.in.Rightvalue = w.in.TopValue = w.in.lowerValue = 100;
    w.in.ColumnMaxSpace = 1200;
    w.in.StandPipeSpace = w.in.FixedValue = 110;
    w.setSwitches(true, false, true, true, false, true);
    w.setPickerTexts({"50x50-方管", "50x50-方管", "40x20-矩形管", "20x20-方管", "8"});
    w.setTexts("2400", "1100", "");
    EXPECT_FALSE(w.hasResult());
    // `compute` returns an empty string on success and an error text otherwise.
    ASSERT_EQ(w.compute(), "");
    // A length of 2400 with at most 1200 per bay gives 2 bays; at 3600 the box test gets 3.
    EXPECT_EQ(w.bayCount(), 2);
    const StraightBill b = w.billValues();
    EXPECT_EQ(b.handrailname, "50x50");
    EXPECT_EQ(b.CrosspieceName, "40x20");
    EXPECT_EQ(b.standpipeID, "6");
    EXPECT_EQ(b.CrosspieceHoleNum, "8");
    EXPECT_EQ(b.CrosspieceHolePosition, "577.5");
    EXPECT_TRUE(b.feedSubFieldstr.startsWith(QStringLiteral("尺寸:2400x1100")));
    EXPECT_EQ(b.results[3].size, "810");
    EXPECT_EQ(b.results[3].count, "16");
    EXPECT_EQ(b.results[4].size, "0");

    // An adjustment lowers the summary until the next computation.
    EXPECT_EQ(w.adjustSummary(ColumnRow, "1"), "");
    EXPECT_EQ(w.billValues().results[1].count, "2");
    // An empty adjustment is refused. The next computation puts back the computed count of 3.
    EXPECT_NE(w.adjustSummary(ColumnRow, ""), "");
    ASSERT_EQ(w.compute(), "");
    EXPECT_EQ(w.billValues().results[1].count, "3");

    w.draw();
    QTemporaryDir dir;
    const QString path = dir.filePath("temp/BillID_1.bmp");
    ASSERT_TRUE(w.exportBmp(path, 2400));
    EXPECT_EQ(QImage(path).size(), QSize(800, 135));
    EXPECT_EQ(w.handrailPreset(0, 2400), "2350");
    EXPECT_EQ(w.handrailPreset(1, 2400), "2300");
}

// An empty length makes `compute` return no error but leaves no result and no summary rows. The
// third text is checked as a number.
TEST(StraightWorkTest, RefusedInputAndEmptyLengthLeaveNoResult)
{
    StraightWork w;
    w.setTexts("", "1100", "");
    EXPECT_EQ(w.compute(), "");
    EXPECT_FALSE(w.hasResult());
    EXPECT_TRUE(w.summaryRows().isEmpty());
    w.in.Guardraillen = 2400;
    w.in.GuardrailHeight = 1100;
    w.setTexts("2400", "1100", "12..5");
    EXPECT_EQ(w.compute(), QStringLiteral("面管长度不是有效的数字，请检查输入"));
    w.setTexts("2400", "1100", "");
    // Zero widths and spacings: the engine refuses the zero divisor.
    EXPECT_NE(w.compute(), "");
    EXPECT_FALSE(w.hasResult());
}

namespace {

// A working state with the worked example's models, computed once at 2400.
void workedModels(StraightWork& w)
{
    w.setModel(kHandrailCategory, "2", 50, 50);
    w.setModel(kColumnCategory, "3", 50);
    w.setModel(kCrosspieceCategory, "5", 40);
    w.setModel(kStandpipeCategory, "6", 20);
    w.setGlass("8", "8");
    w.setSwitches(true, false, true, true, false, false);
    w.setPickerTexts({"50x50-方管", "50x50-方管", "40x20-矩形管", "20x20-方管", "8"});
}

StraightBill workedBoxes(int projectID, const QString& suit, const QString& length)
{
    // The box texts use the worked example's margins of 100 and spacing of 110.
    StraightBill b = sampleBill(projectID, suit);
    b.Guardraillen = length;
    b.LeftValue = b.Rightvalue = b.TopValue = b.lowerValue = "100";
    b.StandPipeSpace = b.FixedValue = "110";
    // Whatever the bill held before, the computation decides these.
    b.subfield = "99";
    b.results = {};
    return b;
}

} // namespace

// Inherits the seeded projects 4 and 5 and the recording store.
class BoxSaveTest : public FeedingBillSaveTest {
protected:
    BillSaveResult saveBoxes(StraightWork& w, const StraightBill& boxes)
    {
        // No diagram producer is passed; the stored diagram comes from the work's own drawing, the
        // PNG checked below.
        return saveStraightBillFromBoxes(*dm, BillMode::Add, w, boxes,
                                         [this] { return std::make_unique<RecordingStore>(store); });
    }
};

// The save computes from the boxes as they read, not from the last Enter.
TEST_P(BoxSaveTest, StoresTheComputationOfTheBoxes)
{
    StraightWork w;
    workedModels(w);
    w.in.Guardraillen = 2400;
    w.in.GuardrailHeight = 1100;
    w.in.ColumnMaxSpace = 1200;
    w.in.StandPipeSpace = 110;
    w.setTexts("2400", "1100", "");
    ASSERT_EQ(w.compute(), "");
    ASSERT_EQ(w.bayCount(), 2);

    // The work was computed at 2400 but the boxes say 3600. The save recomputes inside `w`, which
    // then shows 3 bays, and stores the results for 3600.
    const BillSaveResult r = saveBoxes(w, workedBoxes(4, "1", "3600"));
    ASSERT_TRUE(r.succeeded) << r.message.toStdString();
    const auto back = readStraightBill(*dm, r.billID);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Guardraillen, "3600");
    EXPECT_EQ(back->subfield, "3");
    EXPECT_TRUE(back->feedSubFieldstr.startsWith(QStringLiteral("尺寸:3600x1100    档数:3")))
        << back->feedSubFieldstr.toStdString();
    EXPECT_EQ(dm->scalar("SELECT Size FROM subfieldMaterResult WHERE DetailBillID = ? AND mainmaterialName = ?",
                         {r.billID, "50x50"})
                  .toString(),
              "3600");
    EXPECT_EQ(w.bayCount(), 3);

    // The diagram stored is the one a computation at 3600 draws: a PNG that
    // reads back pixel for pixel as the BMP export of that drawing.
    StraightWork fresh;
    workedModels(fresh);
    // After the save, `w.in` holds the values read from the boxes, so `fresh` starts from the same
    // inputs.
    fresh.in = w.in;
    fresh.setTexts("3600", "1100", "");
    ASSERT_EQ(fresh.compute(), "");
    fresh.draw();
    QTemporaryDir dir;
    ASSERT_TRUE(fresh.exportBmp(dir.filePath("expected.bmp"), 3600));
    const QImage expected(dir.filePath("expected.bmp"));
    ASSERT_FALSE(expected.isNull());
    const QByteArray stored = store.files.value(StoreNames::billDiagramName(r.billID));
    // The stored bytes begin with the PNG signature.
    EXPECT_TRUE(stored.startsWith("\x89PNG"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(stored));
    // Both images are converted to RGB32, so only the pixels are compared and not how each file
    // format decodes.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

// A line of a batch (a group transaction, a mark per line, the diagrams
// queued) waits for the database four times on PostgreSQL: the mark, the
// bill, its results, its audit entry; the colour, the code settings and the
// project lock are asked once per group, and a taken suit order number is
// left to the unique index, which refuses the line with the same answer.
TEST_P(BoxSaveTest, ABatchLineCostsFourRoundTripsAndLeavesTakenNumbersToTheIndex)
{
    StraightWork w;
    workedModels(w);
    RecordingStore uploads(store);
    DiagramQueue queue(uploads);
    // Look-up caching is switched on for the group and off again after it.
    dm->rememberLookups(true);
    const auto line = [&](const QString& suit) {
        // Each line runs in its own savepoint. A success releases it, and a failure rolls back
        // only that line while the group goes on.
        dm->savepoint();
        const BillSaveResult r = saveStraightBillFromBoxes(
            *dm, BillMode::Add, w, workedBoxes(4, suit, "3600"),
            [this] { return std::make_unique<RecordingStore>(store); }, {}, &queue);
        if (r.succeeded)
            EXPECT_TRUE(dm->releaseSavepoint());
        else
            dm->rollbackToSavepoint();
        return r;
    };
    std::vector<long long> roundTrips;
    {
        // The whole batch commits once, only after `waitAll` reports that every queued diagram was
        // stored.
        Transaction group(*dm);
        for (int i = 1; i <= 4; ++i) {
            dm->resetStatementCount();
            const BillSaveResult r = line(QString::number(i));
            ASSERT_TRUE(r.succeeded) << r.message.toStdString();
            roundTrips.push_back(dm->roundTripCount());
        }
        // Suit "2" is taken inside the same uncommitted group. The unique index refuses it with
        // the message and focus that the pre-check uses.
        const BillSaveResult taken = line("2");
        EXPECT_FALSE(taken.succeeded);
        EXPECT_EQ(taken.message, kDuplicateSuitOrderText);
        EXPECT_EQ(taken.focusField, "SuitOrderNum");
        const BillSaveResult after = line("5");
        EXPECT_TRUE(after.succeeded) << after.message.toStdString();
        ASSERT_TRUE(queue.waitAll());
        group.commit();
    }
    dm->rememberLookups(false);
    // SQLite: one more, the release, which it runs at once.
    EXPECT_EQ(roundTrips.back(), GetParam() == Backend::Postgres ? 4 : 5);
    // The third line costs as much as the last, so the cost stays steady once the group is under
    // way.
    EXPECT_EQ(roundTrips[2], roundTrips.back());
    // Five bills (suits 1 to 4, then 5) and five diagrams; the refused line left neither a bill
    // nor a diagram.
    EXPECT_EQ(bills(), 5);
    EXPECT_EQ(store.files.size(), 5);
}

// Boxes the computation cannot use are refused by name and nothing is written.
TEST_P(BoxSaveTest, RefusedBoxWritesNothingAndNamesIt)
{
    struct Case {
        QString StraightBill::*box;
        const char* text;
        bool fixedSpacing;
        const char* field;
        const char* message; // the start of the message
    };
    // Messages are prefixes. A left margin of 2300 is blamed on the length box, and top plus lower
    // margins of 1000 and 100 leave no room inside a height of 1100.
    const Case cases[] = {
        {&StraightBill::ColumnMaxSpace, "", false, "ColumnMaxSpace", "每档<=不能为空"},
        {&StraightBill::ColumnMaxSpace, "0", false, "ColumnMaxSpace", "每档<=必须大于0，数据不合理"},
        {&StraightBill::ColumnMaxSpace, "-40", false, "ColumnMaxSpace", "每档<=必须大于0"},
        {&StraightBill::StandPipeSpace, "", false, "StandPipeSpace", "竖杆最大间距不能为空"},
        {&StraightBill::StandPipeSpace, "0", false, "StandPipeSpace", "竖杆最大间距必须大于0"},
        {&StraightBill::FixedValue, "", true, "FixedValue", "固定间距值不能为空"},
        {&StraightBill::FixedValue, "-1", true, "FixedValue", "固定间距值必须大于0"},
        {&StraightBill::GuardrailHeight, "", false, "GuardrailHeight", "总高（mm）不能为空"},
        {&StraightBill::GuardrailHeight, "0", false, "GuardrailHeight", "总高（mm）必须大于0"},
        {&StraightBill::Guardraillen, "-2400", false, "Guardraillen", "长度（mm）必须大于0"},
        {&StraightBill::Guardraillen, "1e22", false, "Guardraillen", "长度（mm）超出范围"},
        {&StraightBill::LeftValue, "-1e24", false, "LeftValue", "左边距超出范围"},
        {&StraightBill::TopValue, "1000", false, "TopValue", "上边距与下边距留下的高度放不下"},
        {&StraightBill::LeftValue, "2300", false, "Guardraillen", "长度（mm）：数据不合理"},
        {&StraightBill::GuardrailPin, "0", false, "GuardrailPin", "榀数必须是大于0的整数"},
    };
    for (const Case& c : cases) {
        StraightWork w;
        workedModels(w);
        // The fixed-spacing switch is on only for the `FixedValue` cases, which check that box.
        w.setSwitches(true, false, true, true, false, c.fixedSpacing);
        w.setTexts("2400", "1100", "");
        StraightBill boxes = workedBoxes(4, "1", "2400");
        boxes.*(c.box) = QString::fromUtf8(c.text);
        const BillSaveResult r = saveBoxes(w, boxes);
        EXPECT_FALSE(r.written) << c.field << " " << c.text;
        EXPECT_EQ(r.focusField, QString::fromLatin1(c.field)) << c.text;
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.message))) << c.text << ": " << r.message.toStdString();
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(results(), 0);
    EXPECT_TRUE(store.files.isEmpty());
}

// The extremes table through 保存 of the straight editor: refused by box,
// nothing written; and the largest values a workshop can mean are stored.
TEST_P(BoxSaveTest, ExtremesAreRefusedByTheirBox)
{
    // Maps each key of the extremes table to the bill member it fills; `at` throws for a key that
    // is not listed.
    const std::map<QString, QString StraightBill::*> boxes = {
        {"GuardrailPin", &StraightBill::GuardrailPin},     {"ColumnMaxSpace", &StraightBill::ColumnMaxSpace},
        {"StandPipeSpace", &StraightBill::StandPipeSpace}, {"Guardraillen", &StraightBill::Guardraillen},
        {"GuardrailColor", &StraightBill::GuardrailColor}, {"remark", &StraightBill::remark},
        {"SuitOrderNum", &StraightBill::SuitOrderNum},
    };
    for (const ExtremeInput& e : extremeInputs()) {
        // Only entries marked for the straight editor apply here.
        if (!e.straight)
            continue;
        SCOPED_TRACE(std::string(e.key) + " = " + e.json);
        StraightWork w;
        workedModels(w);
        w.setTexts("2400", "1100", "");
        StraightBill bill = workedBoxes(4, "1", "2400");
        bill.*(boxes.at(QString::fromLatin1(e.key))) = extremeText(e);
        const BillSaveResult r = saveBoxes(w, bill);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.focusField, QString::fromLatin1(e.key));
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(e.message))) << r.message.toStdString();
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_TRUE(store.files.isEmpty());

    StraightWork w;
    workedModels(w);
    w.setTexts("2400", "1100", "");
    StraightBill largest = workedBoxes(4, "1", "2400");
    // The upper bounds are accepted: 10000 pins, 10000 replaced standpipes, and spacings as small
    // as 50 and 20.
    largest.GuardrailPin = "10000";
    largest.ColumnMaxSpace = "50";
    largest.StandPipeSpace = "20";
    largest.replaceedStandpipesCount = "10000";
    const BillSaveResult r = saveBoxes(w, largest);
    EXPECT_TRUE(r.succeeded) << r.message.toStdString();
}

// An edited bill keeps a colour taken off the list since it was stored; a
// new colour must come from the list.
TEST_P(FeedingBillSaveTest, ColourComesFromTheListOrIsTheStoredOne)
{
    // The colour is on the list for the first save and is taken off it afterwards.
    dm->run("INSERT INTO colorTab (ColorValue, Remark) VALUES (?, ?)", {QStringLiteral("橙色"), ""});
    StraightBill b = sampleBill(4, "1");
    b.GuardrailColor = QStringLiteral("橙色");
    const BillSaveResult first = save(BillMode::Add, b);
    ASSERT_TRUE(first.succeeded) << first.message.toStdString();
    dm->run("DELETE FROM colorTab WHERE ColorValue = ?", {QStringLiteral("橙色")});

    b.DetailBillID = first.billID;
    b.Guardraillen = "2500";
    // The edit keeps the stored colour even though it is no longer on the list.
    const BillSaveResult kept = save(BillMode::Edit, b);
    EXPECT_TRUE(kept.succeeded) << kept.message.toStdString();

    b.SuitOrderNum = "2";
    const BillSaveResult added = save(BillMode::Add, b);
    // A new bill with that colour is refused, naming the colour and focusing its box.
    EXPECT_FALSE(added.written);
    EXPECT_EQ(added.message, kUnknownColourText.arg(QStringLiteral("橙色")));
    EXPECT_EQ(added.focusField, "GuardrailColor");
    b.GuardrailColor = "";
    // An empty colour is accepted.
    EXPECT_TRUE(save(BillMode::Add, b).succeeded);
}

// Runs every test of the fixture once for each database backend parameter.
INSTANTIATE_DB_TEST(BoxSaveTest);
