#include "Screenshot.h"
#include "UiFixture.h"
#include "UserInput.h"
#include "support/EventWait.h"
#include "support/TestStore.h"

#include "core/Numeric.h"
#include "data/CraftWork.h"
#include "data/FeedingParams.h"
#include "store/StoreMessages.h"
#include "store/StoreNames.h"
#include "ui/corner/CornerFeedingForm.h"
#include "ui/corner/Tfrm_sizetext1.h"
#include "ui/feeding/CraftPanel.h"
#include "ui/grid/DataGrid.h"
#include "ui/workspace/Tfrm_Feeding.h"
#include "work/ChangeWatch.h"
#include "work/EditGuard.h"

#include <QCryptographicHash>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>

namespace {
const QString kOneEnd = QStringLiteral("L转角一端公用立柱");
const QString kBothEnds = QStringLiteral("L转角两端公用立柱");
const QString kNoCorner = QStringLiteral("不转角间距分隔");
const QString kSaved = QStringLiteral("操作成功");

// One segment row as a user fills it.
struct Segment {
    QString length;
    QString mode;
    QString handrail;
};
} // namespace

// The corner windows on both databases, diagrams going to the FTP test server.
class CornerWindowsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        diagramFolder = uniqueFolder("corner-bmp");
        storeConfig.ftp = testFtpConfig(diagramFolder, uniqueFolder("corner-docs"));
        projectID = insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
        session.CurrentProjectID = projectID;
        session.CurrentProjectName = QStringLiteral("阳光花园");
        ASSERT_TRUE(dm->callProc("updateParams", updateParamsArgs(session.CurrentUser.userID,
                                                                  FeedingParams::designDefaults(),
                                                                  ParamsSpacingItem::EqualDivision))
                        .ok());
    }

    std::unique_ptr<Tfrm_addCornerFeeding> openAdd()
    {
        auto w = std::make_unique<Tfrm_addCornerFeeding>(*ctx);
        w->setWorkspaceRefresh([this] { ++refreshes; });
        w->show();
        return w;
    }
    // The add window on a screen too small for its boxes: the material panel scrolls.
    std::unique_ptr<Tfrm_addCornerFeeding> openAddOnASmallScreen()
    {
        auto w = openAdd();
        QApplication::setActiveWindow(w.get());
        w->resize(1100, 480);
        QApplication::processEvents();
        return w;
    }
    QScrollBar* materialScrollBar(Tfrm_addCornerFeeding& w)
    {
        QScrollBar* bar = w.widget<QScrollArea>("materialScroll")->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        return bar;
    }
    std::unique_ptr<Tfrm_editCornerFeeding> openEdit(const QString& conerSetNum, const QString& prefix = "1")
    {
        auto w = std::make_unique<Tfrm_editCornerFeeding>(*ctx, conerSetNum, prefix);
        w->setWorkspaceRefresh([this] { ++refreshes; });
        w->show();
        return w;
    }

    // Segment k as typed: the number (clicked in from the row above, typed
    // for the first), the corner type, the handrail size, then the length with Enter.
    static void enterSegment(CornerFeedingForm& w, int k, const Segment& s, const QString& firstNumber = "1*1")
    {
        if (k == 1)
            typeInto(w.segmentBox("SuitOrderNum", 1), firstNumber, false);
        else
            QTest::mouseClick(w.segmentBox("SuitOrderNum", k), Qt::LeftButton);
        pickItem(w.cornerList(k), s.mode);
        typeInto(w.segmentBox("handrailSize", k), s.handrail, false);
        typeInto(w.segmentBox("inputLen", k), s.length);
    }
    // The three-segment piece: a U of 1500, 2000 (both one shared end) and a
    // straight run of 1000.
    void enterThreeSegments(CornerFeedingForm& w, const QString& firstNumber = "1*1")
    {
        const Segment segments[] = {{"1500", kOneEnd, "1500"}, {"2000", kOneEnd, "2000"}, {"1000", kNoCorner, "1000"}};
        for (int k = 1; k <= 3; ++k)
            enterSegment(w, k, segments[k - 1], firstNumber);
    }
    static void save(CornerFeedingForm& w) { clickOn(w.widget<QPushButton>("BitBtn1")); }
    // The three-segment piece with one shared column, saved from an add window.
    void saveThreeSegmentPiece()
    {
        auto w = openAdd();
        enterThreeSegments(*w);
        typeInto(w->box("sharedColumnCount"), "1", false);
        save(*w);
        ASSERT_EQ(prompt.last(), kSaved);
    }

    int count(const QString& sql, const QVariantList& params = {}) { return dm->scalar(sql, params).toInt(); }
    QList<int> pieceBillIDs(const QString& conerSetNum)
    {
        QList<int> ids;
        QSqlQuery q = dm->run("SELECT DetailBillID FROM DetailBill WHERE projectID = ? AND conerSetNum = ? "
                              "ORDER BY DetailBillID",
                              {projectID, conerSetNum});
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
    QString pieceColumn(int billID, const QString& column)
    {
        return dm->scalar("SELECT " + column + " FROM DetailBill WHERE DetailBillID = ?", {billID}).toString();
    }
    // The picture the row shows: its piece's one picture.
    QString diagramPath(int billID)
    {
        const QString name = StoreNames::cornerDiagramName(pieceColumn(billID, "projectID").toInt(),
                                                           pieceColumn(billID, "conerSetNum"));
        return QDir(testFtpServer().root).filePath(diagramFolder + "/" + name);
    }
    QByteArray diagramHash(int billID)
    {
        QFile f(diagramPath(billID));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }
    QStringList summaryRow(CornerFeedingForm& w, int row)
    {
        auto* list = w.widget<QTableWidget>("summaryList");
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << (list->item(row, c) ? list->item(row, c)->text() : QString());
        return cells;
    }

    QString diagramFolder;
    int projectID = 0;
    int refreshes = 0;
};

TEST_P(CornerWindowsTest, AddWindowStartsFromTheUsersParameters)
{
    auto w = openAdd();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("阳光花园工程-新增转角下料单"));
    const std::pair<const char*, const char*> shared[] = {
        {"ColumnMaxSpace", "1200"}, {"GuardrailHeight", "1100"}, {"GuardrailPin", "1"},   {"sharedColumnCount", ""},
        {"ColumnMargin", "0"},      {"CrosspieceMargin", "0"},  {"StandPipeSpace", "110"}, {"FixedValue", "110"},
        {"standpipeLeft", "0"},     {"StandpipeTop", "0"},      {"remark", ""},
    };
    for (const auto& [name, text] : shared)
        EXPECT_EQ(w->box(name)->text(), text) << name;
    EXPECT_EQ(w->box("TwoSpace"), nullptr) << "间距 belongs to the edit window";
    // Segment 1 starts from the default margins, the others with 0 at both ends.
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        EXPECT_EQ(w->segmentBox("LeftValue", k)->text(), k == 1 ? "100" : "0") << k;
        EXPECT_EQ(w->segmentBox("Rightvalue", k)->text(), "0") << k;
        EXPECT_EQ(w->segmentBox("TopValue", k)->text(), "100") << k;
        EXPECT_EQ(w->segmentBox("lowerValue", k)->text(), "100") << k;
        EXPECT_EQ(w->segmentBox("columnMargin", k)->text(), "0") << k;
        EXPECT_EQ(w->segmentBox("crosspieceMargin", k)->text(), "0") << k;
        EXPECT_EQ(w->segmentBox("SuitOrderNum", k)->text(), "") << k;
        // Nothing chosen; the first segment cannot share both ends.
        EXPECT_EQ(w->cornerList(k)->currentIndex(), -1) << k;
        EXPECT_EQ(w->cornerList(k)->count(), k == 1 ? 2 : 3) << k;
        EXPECT_EQ(w->cornerList(k)->width(), 120);
    }
    auto* single = w->widget<QCheckBox>("singleColumn");
    EXPECT_TRUE(single->isChecked());
    EXPECT_FALSE(single->isEnabled());
    EXPECT_TRUE(w->widget<QRadioButton>("spaceDivide")->isChecked());
    EXPECT_EQ(w->widget<QComboBox>("handrailPicker")->currentText(), "60x40-矩形管");
    EXPECT_EQ(w->widget<QComboBox>("GuardrailColor")->currentText(), QStringLiteral("白色"));
    // Until the type is first changed all four allowance boxes take input.
    for (const char* name : {"standpipeLeft", "StandpipeRight", "StandpipeTop", "StandpipeLow"})
        EXPECT_TRUE(w->box(name)->isEnabled()) << name;
    EXPECT_TRUE(prompt.log.empty()) << prompt.last().toStdString();
}

TEST_P(CornerWindowsTest, ChoosingACornerTypePresetsTheSegmentsMargins)
{
    struct Case {
        int segment;
        QString mode;
        QStringList margins; // left, right, top, bottom
    };
    const Case cases[] = {
        {1, kOneEnd, {"100", "0", "100", "100"}},   {1, kNoCorner, {"0", "0", "100", "100"}},
        {2, kOneEnd, {"0", "100", "100", "100"}},   {5, kBothEnds, {"0", "0", "100", "100"}},
        {8, kNoCorner, {"0", "0", "100", "100"}},
    };
    auto w = openAdd();
    for (const Case& c : cases) {
        for (const char* f : {"LeftValue", "Rightvalue", "TopValue", "lowerValue"})
            w->segmentBox(f, c.segment)->setText("7");
        pickItem(w->cornerList(c.segment), c.mode);
        QStringList shown;
        for (const char* f : {"LeftValue", "Rightvalue", "TopValue", "lowerValue"})
            shown << w->segmentBox(f, c.segment)->text();
        EXPECT_EQ(shown, c.margins) << c.segment << " " << c.mode.toStdString();
    }

    // After a pass the top and bottom in force are those of the last segment computed.
    auto w2 = openAdd();
    enterSegment(*w2, 1, {"1500", kOneEnd, "1500"});
    typeInto(w2->segmentBox("TopValue", 1), "80", false);
    typeInto(w2->segmentBox("lowerValue", 1), "60", false);
    typeInto(w2->segmentBox("inputLen", 1), "1500");
    pickItem(w2->cornerList(2), kOneEnd);
    EXPECT_EQ(w2->segmentBox("TopValue", 2)->text(), "80");
    EXPECT_EQ(w2->segmentBox("lowerValue", 2)->text(), "60");
    EXPECT_TRUE(prompt.log.empty()) << prompt.last().toStdString();
}

TEST_P(CornerWindowsTest, EnterInALengthBoxChecksTheRowBeforeComputing)
{
    struct Case {
        const char* name;
        QString suit, handrail, mode;
        QString message;
        QString focused; // object name of the box that gets the focus
    };
    const Case cases[] = {
        {"no number", "", "1500", kOneEnd, QStringLiteral("序号不能为空"), "SuitOrderNum1"},
        {"no handrail", "1*1", "", kOneEnd, QStringLiteral("扶手长度不能为空，请选择\"尺寸参考\"计算扶手尺寸"),
         "handrailSize1"},
        {"no corner type", "1*1", "1500", "", QStringLiteral("请选择转角类型！"), "cornerMode1"},
    };
    for (const Case& c : cases) {
        auto w = openAdd();
        QApplication::setActiveWindow(w.get());
        typeInto(w->segmentBox("SuitOrderNum", 1), c.suit, false);
        if (!c.mode.isEmpty())
            pickItem(w->cornerList(1), c.mode);
        typeInto(w->segmentBox("handrailSize", 1), c.handrail, false);
        prompt.clear();
        typeInto(w->segmentBox("inputLen", 1), "1500");
        EXPECT_EQ(prompt.texts(), QStringList{c.message}) << c.name;
        ASSERT_NE(QApplication::focusWidget(), nullptr) << c.name;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focused) << c.name;
        EXPECT_EQ(w->segmentBox("subfield", 1)->text(), "") << c.name << ": nothing computed";
    }
}

TEST_P(CornerWindowsTest, TypingComputesEachSegmentIntoTheSummaryAndTheDiagram)
{
    auto w = openAdd();
    enterThreeSegments(*w);
    EXPECT_TRUE(prompt.log.empty()) << prompt.last().toStdString();
    // 1500 + 25 and 2000 + 25 laid out in two bays each; the straight run of 1000 in one.
    EXPECT_EQ(w->segmentBox("subfield", 1)->text(), "2");
    EXPECT_EQ(w->segmentBox("subfield", 2)->text(), "2");
    EXPECT_EQ(w->segmentBox("subfield", 3)->text(), "1");
    EXPECT_EQ(w->batch().segmentLengths(), (QList<double>{1525, 2025, 1000}));
    // Six rows per segment and a separator row between two segments.
    EXPECT_EQ(w->widget<QTableWidget>("summaryList")->rowCount(), 6 * 3 + 2);
    EXPECT_EQ(summaryRow(*w, 0), (QStringList{"1*1", QStringLiteral("扶手"), "60x40", "1500", "1"}));
    EXPECT_EQ(summaryRow(*w, 1), (QStringList{"1*1", QStringLiteral("立柱"), "50x50", "1060", "3"}));
    EXPECT_EQ(summaryRow(*w, 6), (QStringList{"*", "*", "*", "*", "*"}));
    EXPECT_EQ(summaryRow(*w, 7)[0], "1*2");
    EXPECT_TRUE(w->batch().caption().startsWith(QStringLiteral("序号：1*3")));
}

TEST_P(CornerWindowsTest, ThreeSegmentsAreSavedAsOnePieceWithItsDiagramsOnTheFtpServer)
{
    auto w = openAdd();
    enterThreeSegments(*w);
    typeInto(w->box("sharedColumnCount"), "2", false);
    save(*w);
    EXPECT_EQ(prompt.texts(), QStringList{kSaved});
    EXPECT_EQ(refreshes, 1);

    const QList<int> ids = pieceBillIDs("1");
    ASSERT_EQ(ids.size(), 3);
    const QStringList numbers{"1*1", "1*2", "1*3"};
    const QStringList lengths{"1525", "2025", "1000"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pieceColumn(ids[i], "SuitOrderNum"), numbers[i]);
        EXPECT_EQ(pieceColumn(ids[i], "Guardraillen"), lengths[i]);
        EXPECT_EQ(pieceColumn(ids[i], "publicColumns"), i == 0 ? "2" : "0");
        EXPECT_EQ(countRows(*dm, "subfieldMaterResult", "DetailBillID", ids[i]), 5);
        EXPECT_TRUE(QFileInfo(diagramPath(ids[i])).size() > 0) << ids[i];
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult WHERE projectID = ?", {projectID}), 15);
    EXPECT_EQ(pieceColumn(ids[2], "cornerMode"), kNoCorner);
    EXPECT_EQ(pieceColumn(ids[0], "inputLen"), "1500");
    // Every diagram shows the whole piece.
    EXPECT_EQ(diagramHash(ids[0]), diagramHash(ids[2]));

    // The window stays open with its values; the same piece again is refused
    // with nothing written.
    prompt.clear();
    save(*w);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("序列号已经存在，请更改序列号，在下料")});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult"), 15);
    EXPECT_EQ(refreshes, 2) << "a refused save still refreshes the workspace";

    // The next piece of the project gets the next number.
    auto second = openAdd();
    enterThreeSegments(*second, "2*1");
    typeInto(second->box("sharedColumnCount"), "0", false);
    prompt.clear();
    save(*second);
    EXPECT_EQ(prompt.texts(), QStringList{kSaved});
    EXPECT_EQ(pieceBillIDs("2").size(), 3);
}

TEST_P(CornerWindowsTest, SharedColumnsAreStoredTimesTheSetsAndLoadedBackPerSet)
{
    auto w = openAdd();
    enterThreeSegments(*w);
    typeInto(w->box("GuardrailPin"), "3", false);
    typeInto(w->box("sharedColumnCount"), "2", false);
    save(*w);
    ASSERT_EQ(prompt.last(), kSaved);
    const QList<int> ids = pieceBillIDs("1");
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(pieceColumn(ids[0], "publicColumns"), "6");
    EXPECT_EQ(pieceColumn(ids[1], "publicColumns"), "0");

    auto edit = openEdit("1");
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("修改转角下料"));
    EXPECT_EQ(edit->box("sharedColumnCount")->text(), "2");
    EXPECT_EQ(edit->box("GuardrailPin")->text(), "3");
    EXPECT_EQ(edit->billIDs(), ids);
    // The piece can neither gain nor lose segments here.
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        EXPECT_EQ(edit->segmentBox("SuitOrderNum", k)->isEnabled(), k <= 3) << k;
        EXPECT_EQ(edit->segmentBox("inputLen", k)->isEnabled(), k <= 3) << k;
    }
    EXPECT_EQ(edit->segmentBox("SuitOrderNum", 2)->text(), "1*2");
    EXPECT_EQ(edit->segmentBox("inputLen", 2)->text(), "2000");
    EXPECT_EQ(edit->cornerList(3)->currentText(), kNoCorner);
    EXPECT_EQ(edit->segmentBox("handrailSize", 1)->text(), "1500");
    EXPECT_EQ(edit->segmentBox("subfield", 1)->text(), "2") << "the loaded piece is computed again";
    EXPECT_EQ(edit->widget<QTableWidget>("summaryList")->rowCount(), 20);
}

TEST_P(CornerWindowsTest, EditRoundTripReplacesRowsResultsAndDiagrams)
{
    ASSERT_NO_FATAL_FAILURE(saveThreeSegmentPiece());
    const QList<int> ids = pieceBillIDs("1");
    ASSERT_EQ(ids.size(), 3);
    const QByteArray before = diagramHash(ids[1]);
    const int resultsBefore = count("SELECT MAX(ResultID) FROM subfieldMaterResult");

    auto edit = openEdit("1");
    prompt.clear();
    refreshes = 0;
    typeInto(edit->segmentBox("inputLen", 2), "3000");
    EXPECT_EQ(edit->segmentBox("subfield", 2)->text(), "3");
    save(*edit);
    EXPECT_EQ(prompt.texts(), QStringList{kSaved});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(pieceBillIDs("1"), ids) << "rows are updated in place";
    EXPECT_EQ(pieceColumn(ids[1], "inputLen"), "3000");
    EXPECT_EQ(pieceColumn(ids[1], "Guardraillen"), "3025");
    EXPECT_EQ(pieceColumn(ids[1], "subfield"), "3");
    EXPECT_EQ(pieceColumn(ids[0], "publicColumns"), "1");
    // Fifteen result rows still, all of them new.
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult"), 15);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult WHERE ResultID <= ?", {resultsBefore}), 0);
    EXPECT_NE(diagramHash(ids[1]), before) << "the diagram is replaced";
    EXPECT_EQ(diagramHash(ids[0]), diagramHash(ids[1]));

    // Enter in 间距 takes the common column margin, as Enter in that box does.
    edit->segmentBox("columnMargin", 1)->clear();
    edit->box("ColumnMargin")->setText("30");
    typeInto(edit->box("TwoSpace"), "110");
    EXPECT_EQ(summaryRow(*edit, 1)[3], "1090");
}

TEST_P(CornerWindowsTest, CraftRowsAreKeyedByTheSuitPrefixOfTheFirstSegment)
{
    auto addCraft = [this](const QString& suit, const QString& name) {
        CraftWorkRow row;
        row.projectID = QString::number(projectID);
        row.SuitOrderNum = suit;
        row.craftworkName = name;
        row.mainmaterialType = QStringLiteral("横杆");
        row.craftworkCount = "8";
        row.GuardrailPin = "1";
        ASSERT_TRUE(dm->callProc(craftWorkProcedure(row), craftWorkArgs(row)).ok());
    };
    addCraft("1", QStringLiteral("钻孔"));
    addCraft("1*1", QStringLiteral("焊接"));
    addCraft("2", QStringLiteral("折弯"));

    auto w = openAdd();
    clickOn(w->findChild<QPushButton*>("addCraft"));
    EXPECT_EQ(prompt.last(), QStringLiteral("序号不能为空"));
    typeInto(w->segmentBox("SuitOrderNum", 1), "1*1", false);
    clickOn(w->findChild<QPushButton*>("addCraft"));
    EXPECT_EQ(prompt.last(), QStringLiteral("长度不能为空"));
    EXPECT_FALSE(w->crafts()->grid()->isLoaded()) << "the add window lists crafts after the first action";
    w->crafts()->loadCraftGrid();
    ASSERT_EQ(w->crafts()->grid()->rowCount(), 1);
    EXPECT_EQ(w->crafts()->grid()->records().text(0, "craftworkName"), QStringLiteral("钻孔"));

    // The edit window lists the rows of the prefix it was opened with.
    ASSERT_NO_FATAL_FAILURE(saveThreeSegmentPiece());
    auto edit = openEdit("1", "2");
    ASSERT_EQ(edit->crafts()->grid()->rowCount(), 1);
    EXPECT_EQ(edit->crafts()->grid()->records().text(0, "craftworkName"), QStringLiteral("折弯"));
}

TEST_P(CornerWindowsTest, StoreDownAtSaveTimeWritesNothing)
{
    storeConfig.ftp.serverPort = QString::number(closedPort());
    auto w = openAdd();
    enterThreeSegments(*w);
    typeInto(w->box("sharedColumnCount"), "1", false);
    save(*w);
    EXPECT_EQ(prompt.texts(), QStringList{StoreMessages::kUploadConnectFailed});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult"), 0);
}

TEST_P(CornerWindowsTest, AProjectDeletedMeanwhileTakesNoPiece)
{
    auto w = openAdd();
    enterThreeSegments(*w);
    typeInto(w->box("sharedColumnCount"), "1", false);
    std::unique_ptr<TDM> other = openSecondClient();
    other->run("DELETE FROM mainProject WHERE projectID = ?", {projectID});
    save(*w);
    EXPECT_EQ(prompt.last(), QStringLiteral("该工程已经不存在，可能已被删除，下料单未保存。"))
        << prompt.texts().join('|').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult"), 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_P(CornerWindowsTest, AStatementFailingHalfWayLeavesNoRowOfThePiece)
{
    // The third segment's row cannot be written.
    if (GetParam() == Backend::Sqlite) {
        dm->run("CREATE TRIGGER refuse_third BEFORE INSERT ON DetailBill WHEN NEW.SuitOrderNum = '1*3' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        dm->run("CREATE FUNCTION refuse_third() RETURNS trigger AS $$ BEGIN "
                "IF NEW.SuitOrderNum = '1*3' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                "LANGUAGE plpgsql");
        dm->run("CREATE TRIGGER refuse_third BEFORE INSERT ON DetailBill FOR EACH ROW EXECUTE FUNCTION refuse_third()");
    }
    auto w = openAdd();
    enterThreeSegments(*w);
    typeInto(w->box("sharedColumnCount"), "1", false);
    save(*w);
    ASSERT_FALSE(prompt.log.empty());
    EXPECT_NE(prompt.last(), kSaved);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult"), 0);
    EXPECT_TRUE(QDir(QDir(testFtpServer().root).filePath(diagramFolder)).entryList(QDir::Files).isEmpty())
        << "no diagram of the piece stays in the store";
}

TEST_P(CornerWindowsTest, SaveChecksTheFirstLineAndTheCounts)
{
    struct Case {
        const char* name;
        QString suit, length, shared, pin;
        QString message;
        QString focused;
        int refreshes; // a count that is not a whole number stops before the workspace is refreshed
    };
    const Case cases[] = {
        {"no number", "", "1500", "1", "1", QStringLiteral("序号不能为空"), "SuitOrderNum1", 1},
        {"no length", "1*1", "", "1", "1", QStringLiteral("长度不能为空"), "inputLen1", 1},
        {"no shared columns", "1*1", "1500", "", "1", QStringLiteral("公用立柱数量不能为空，确实没有输入0"),
         "sharedColumnCount", 1},
        {"shared columns not whole", "1*1", "1500", "1.5", "1", kSharedColumnsNotWholeText, "sharedColumnCount", 0},
        {"sets not whole", "1*1", "1500", "1", "2.5", QStringLiteral("榀数必须是大于0的整数"), "GuardrailPin", 0},
    };
    for (const Case& c : cases) {
        auto w = openAdd();
        QApplication::setActiveWindow(w.get());
        refreshes = 0;
        w->segmentBox("SuitOrderNum", 1)->setText(c.suit);
        w->segmentBox("inputLen", 1)->setText(c.length);
        w->box("sharedColumnCount")->setText(c.shared);
        w->box("GuardrailPin")->setText(c.pin);
        prompt.clear();
        save(*w);
        EXPECT_EQ(prompt.texts(), QStringList{c.message}) << c.name;
        ASSERT_NE(QApplication::focusWidget(), nullptr) << c.name;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focused) << c.name;
        EXPECT_EQ(refreshes, c.refreshes) << c.name;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 0);
}

namespace {
// The inputs a user types into or clicks that are shown, each with how much
// of it is in sight.
QList<QWidget*> shownInputs(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* x : window->findChildren<QWidget*>()) {
        const bool input = (qobject_cast<QLineEdit*>(x) && !qobject_cast<QComboBox*>(x->parentWidget()))
            || qobject_cast<QComboBox*>(x) || qobject_cast<QAbstractButton*>(x);
        if (input && x->isVisible() && !x->objectName().isEmpty())
            out << x;
    }
    return out;
}
bool wholeInSight(QWidget* x)
{
    return x->visibleRegion().boundingRect() == x->rect();
}
} // namespace

// Maximised on a 1366 x 768 screen (less title bar and task bar) every box
// of both corner windows is in sight, with nothing left to scroll.
TEST_P(CornerWindowsTest, EveryBoxFitsA1366x768ScreenWithoutScrolling)
{
    ASSERT_NO_FATAL_FAILURE(saveThreeSegmentPiece());
    std::unique_ptr<CornerFeedingForm> windows[] = {openAdd(), openEdit("1")};
    for (auto& w : windows) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        w->resize(1366, 768 - 70);
        QApplication::processEvents();
        EXPECT_EQ(w->widget<QScrollArea>("materialScroll")->verticalScrollBar()->maximum(), 0);
        const QList<QWidget*> inputs = shownInputs(w.get());
        EXPECT_GT(inputs.size(), 100);
        for (QWidget* x : inputs)
            EXPECT_TRUE(wholeInSight(x)) << x->objectName().toStdString();
        EXPECT_GE(w->widget<QScrollArea>("diagramScroll")->height(), 80) << "the diagram keeps a view";
    }
}

// On a smaller screen the boxes scroll; a refusal brings its box into sight
// (its tab page and its place in the scroll area) and names it by its caption.
TEST_P(CornerWindowsTest, ARefusalScrollsItsBoxIntoView)
{
    auto w = openAddOnASmallScreen();
    QScrollBar* bar = materialScrollBar(*w);
    // The user has scrolled the panel so that the shared-columns box is out of sight.
    QLineEdit* shared = w->box("sharedColumnCount");
    for (const int position : {bar->maximum(), bar->minimum()}) {
        bar->setValue(position);
        QApplication::processEvents();
        if (!wholeInSight(shared))
            break;
    }
    ASSERT_FALSE(wholeInSight(shared));

    w->segmentBox("SuitOrderNum", 1)->setText("1*1");
    w->segmentBox("inputLen", 1)->setText("1500");
    save(*w);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("公用立柱数量不能为空，确实没有输入0")});
    QApplication::processEvents();
    EXPECT_TRUE(wholeInSight(shared));
    EXPECT_TRUE(shared->hasFocus());

    // A segment box refused while the explanation page is shown: back to the segments.
    auto* tabs = w->widget<QTabWidget>("paramTabs");
    tabs->setCurrentIndex(1);
    w->segmentBox("SuitOrderNum", 1)->clear();
    prompt.clear();
    save(*w);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("序号不能为空")});
    QApplication::processEvents();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(wholeInSight(w->segmentBox("SuitOrderNum", 1)));
}

// The wheel over a list the user has not chosen scrolls the panel and leaves
// the list's choice (and nothing is computed); a focused list takes it.
TEST_P(CornerWindowsTest, WheelOverAnUnfocusedListScrollsThePanelAndKeepsTheChoice)
{
    auto w = openAddOnASmallScreen();
    QScrollBar* bar = materialScrollBar(*w);
    auto* columns = w->widget<QComboBox>("columnPicker");
    ASSERT_GT(columns->count(), 1);
    const QString before = columns->currentText();
    w->box("remark")->setFocus();
    prompt.clear();

    wheelOver(columns, 1);
    EXPECT_EQ(columns->currentText(), before);
    EXPECT_FALSE(columns->hasFocus());
    EXPECT_GT(bar->value(), 0) << "the panel scrolled";
    EXPECT_TRUE(prompt.log.empty());
    EXPECT_EQ(w->shared().ColumnWidth, 50);

    bar->setValue(0);
    columns->setFocus();
    wheelOver(columns, 1);
    EXPECT_NE(columns->currentText(), before);
}

// 修改 of a piece asks before dropping changed boxes: 不保存 stores nothing,
// 保存 stores the piece; an unchanged window closes without asking.
TEST_P(CornerWindowsTest, ClosingAChangedEditWindowAsksToSave)
{
    ASSERT_NO_FATAL_FAILURE(saveThreeSegmentPiece());
    const int first = pieceBillIDs("1").first();
    {
        auto edit = openEdit("1");
        prompt.clear();
        clickOn(edit->widget<QPushButton>("BitBtn2"));
        EXPECT_FALSE(edit->isVisible());
        EXPECT_TRUE(prompt.log.empty());
    }
    const std::pair<int, QString> cases[] = {{1, ""}, {0, QStringLiteral("北阳台")}};
    for (const auto& [choice, stored] : cases) {
        auto edit = openEdit("1");
        typeInto(edit->box("remark"), QStringLiteral("北阳台"), false);
        prompt.clear();
        prompt.choices = {choice};
        clickOn(edit->widget<QPushButton>("BitBtn2"));
        ASSERT_FALSE(prompt.log.empty());
        EXPECT_EQ(prompt.log.front().text, QStringLiteral("是否保存修改？"));
        EXPECT_FALSE(edit->isVisible()) << choice;
        EXPECT_EQ(pieceColumn(first, "remark"), stored) << choice;
    }
}

TEST_P(CornerWindowsTest, ClickIntoANumberBoxTakesTheNextNumberOfTheRowAbove)
{
    struct Case {
        QString above;
        QString expected;
    };
    const Case cases[] = {{"5*2", "5*3"}, {"5", ""}, {"12*9", "12*10"}, {"", ""}};
    auto w = openAdd();
    for (const Case& c : cases) {
        w->segmentBox("SuitOrderNum", 2)->setText(c.above);
        w->segmentBox("SuitOrderNum", 3)->setText("x");
        QTest::mouseClick(w->segmentBox("SuitOrderNum", 3), Qt::LeftButton);
        EXPECT_EQ(w->segmentBox("SuitOrderNum", 3)->text(), c.expected) << c.above.toStdString();
    }
    // The number box takes digits and "*" only.
    typeInto(w->segmentBox("SuitOrderNum", 4), "3a*-1", false);
    EXPECT_EQ(w->segmentBox("SuitOrderNum", 4)->text(), "3*1");
}

TEST_P(CornerWindowsTest, TheFirstNumberMustHaveTheSetFormWhenLeft)
{
    auto w = openAdd();
    QApplication::setActiveWindow(w.get());
    typeInto(w->segmentBox("SuitOrderNum", 1), "1", false);
    w->segmentBox("inputLen", 1)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("序号输入格式为（1*1，1*2...）")});
    EXPECT_EQ(QApplication::focusWidget(), w->segmentBox("SuitOrderNum", 1));
    prompt.clear();
    typeInto(w->segmentBox("SuitOrderNum", 1), "1*1", false);
    w->segmentBox("inputLen", 1)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(prompt.log.empty());
}

TEST_P(CornerWindowsTest, KeyFiltersOfTheBoxes)
{
    struct Case {
        const char* box;
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {"inputLen1", "12a.5-", "12.5"},       {"StandPipeSpace", "1-1.0x", "11.0"},
        {"ColumnMaxSpace", "-12a0", "-120"},   {"columnMargin3", "-5b", "-5"},
        {"LeftValue2", "abc", "abc"},          {"sharedColumnCount", "x2", "x2"},
    };
    auto w = openAdd();
    for (const Case& c : cases) {
        w->box(c.box)->clear();
        typeInto(w->box(c.box), c.typed, false);
        EXPECT_EQ(w->box(c.box)->text(), c.kept) << c.box;
    }
}

TEST_P(CornerWindowsTest, EnterInAnAllowanceBoxChecksItAgainstTheLastSegment)
{
    auto w = openAdd();
    enterSegment(*w, 1, {"1500", kOneEnd, "1500"});
    struct Case {
        const char* box;
        QString value;
        bool refused;
    };
    const Case cases[] = {
        {"StandPipeSpace", "0", true},    {"StandPipeSpace", "1525", true}, {"StandPipeSpace", "120", false},
        {"FixedValue", "1600", true},     {"StandpipeTop", "1100", true},   {"StandpipeTop", "10", false},
        {"standpipeLeft", "1524", false},
    };
    for (const Case& c : cases) {
        prompt.clear();
        typeInto(w->box(c.box), c.value);
        EXPECT_EQ(prompt.texts(), c.refused ? QStringList{kUnreasonableDataText} : QStringList{})
            << c.box << " " << c.value.toStdString();
    }
    // A refused value stays in force: the next check tests it again.
    typeInto(w->box("FixedValue"), "");
    EXPECT_EQ(prompt.last(), kUnreasonableDataText);
}

TEST_P(CornerWindowsTest, EnterHandsTheCommonValuesToThePass)
{
    struct Case {
        const char* name;
        std::function<void(CornerFeedingForm&)> act;
        int row;       // summary row of segment 1
        int column;    // 3 size, 4 count
        QString shown; // after the act
    };
    const Case cases[] = {
        {"每档<= without Enter changes nothing", [](CornerFeedingForm& w) { typeInto(w.box("ColumnMaxSpace"), "500", false); },
         1, 4, "3"},
        {"每档<= with Enter", [](CornerFeedingForm& w) { typeInto(w.box("ColumnMaxSpace"), "500"); }, 1, 4, "4"},
        {"总高 with Enter", [](CornerFeedingForm& w) { typeInto(w.box("GuardrailHeight"), "1200"); }, 1, 3, "1160"},
        // Segment 1's own column margin (0) is in force while its box holds text.
        {"common column margin under a filled segment box",
         [](CornerFeedingForm& w) { typeInto(w.box("ColumnMargin"), "20"); }, 1, 3, "1060"},
        {"common column margin once the segment box is empty",
         [](CornerFeedingForm& w) {
             w.segmentBox("columnMargin", 1)->clear();
             typeInto(w.box("ColumnMargin"), "20");
         },
         1, 3, "1080"},
        {"segment crosspiece margin", [](CornerFeedingForm& w) { typeInto(w.segmentBox("crosspieceMargin", 1), "10"); },
         2, 3, "648"},
    };
    for (const Case& c : cases) {
        auto w = openAdd();
        enterSegment(*w, 1, {"1500", kOneEnd, "1500"});
        prompt.clear();
        c.act(*w);
        EXPECT_EQ(summaryRow(*w, c.row)[c.column], c.shown) << c.name;
        EXPECT_TRUE(prompt.log.empty()) << c.name << ": " << prompt.last().toStdString();
    }
}

TEST_P(CornerWindowsTest, TextThatIsNoNumberIsToldAndKeepsTheValueInForce)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ColumnMaxSpace", "1-2"}, {"GuardrailHeight", "--"}, {"CrosspieceMargin", "1-"}, {"StandPipeSpace", "1.2.3"}};
    auto w = openAdd();
    enterSegment(*w, 1, {"1500", kOneEnd, "1500"});
    const LayoutInput before = w->shared();
    for (const auto& [name, text] : cases) {
        prompt.clear();
        typeInto(w->box(name), text);
        ASSERT_EQ(prompt.log.size(), 1u) << name;
        EXPECT_TRUE(prompt.last().contains(QString::fromLatin1(text))) << prompt.last().toStdString();
    }
    EXPECT_EQ(w->shared().ColumnMaxSpace, before.ColumnMaxSpace);
    EXPECT_EQ(w->shared().GuardrailHeight, before.GuardrailHeight);
    EXPECT_EQ(w->shared().StandPipeSpace, before.StandPipeSpace);
    EXPECT_EQ(w->segmentBox("subfield", 1)->text(), "2");
}

TEST_P(CornerWindowsTest, TypeSwitchesTheSideAllowancesAndGlassIsComputed)
{
    auto w = openAdd();
    enterSegment(*w, 1, {"1500", kOneEnd, "1500"});
    clickOn(w->widget<QRadioButton>("typeGlass"));
    EXPECT_TRUE(w->box("standpipeLeft")->isEnabled());
    EXPECT_EQ(summaryRow(*w, 3)[2], "X") << "no standpipes with glass";
    EXPECT_EQ(summaryRow(*w, 4)[2], "8");
    clickOn(w->widget<QRadioButton>("typeStandpipe"));
    EXPECT_FALSE(w->box("standpipeLeft")->isEnabled());
    EXPECT_FALSE(w->box("StandpipeRight")->isEnabled());
    EXPECT_TRUE(w->box("StandpipeTop")->isEnabled());
    EXPECT_EQ(summaryRow(*w, 3)[2], "20x20");
    // Unticking the top rail halves the crosspieces at once.
    clickOn(w->widget<QCheckBox>("CrosspieceTopHas"));
    EXPECT_EQ(summaryRow(*w, 2)[4], "2");
    EXPECT_TRUE(prompt.log.empty()) << prompt.last().toStdString();
}

TEST_P(CornerWindowsTest, DoubleClickCopiesTheCommonMarginsIntoEverySegment)
{
    auto w = openAdd();
    typeInto(w->box("ColumnMargin"), " 15", false);
    typeInto(w->box("CrosspieceMargin"), "-3", false);
    QTest::mouseDClick(w->box("ColumnMargin"), Qt::LeftButton);
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        EXPECT_EQ(w->segmentBox("columnMargin", k)->text(), "15") << k;
        EXPECT_EQ(w->segmentBox("crosspieceMargin", k)->text(), "0") << k;
    }
    QTest::mouseDClick(w->box("CrosspieceMargin"), Qt::LeftButton);
    for (int k = 1; k <= kCornerSegmentCount; ++k)
        EXPECT_EQ(w->segmentBox("crosspieceMargin", k)->text(), "-3") << k;
}

TEST_P(CornerWindowsTest, SearchBoxesRefillTheirListByName)
{
    auto w = openAdd();
    auto* picker = w->widget<QComboBox>("handrailPicker");
    auto listed = [picker] {
        QStringList items;
        for (int i = 0; i < picker->count(); ++i)
            items << picker->itemText(i);
        return items;
    };
    typeInto(w->box("handrailPickerFilter"), "50");
    EXPECT_EQ(listed(), QStringList{QStringLiteral("50x50-方管")});
    EXPECT_EQ(picker->currentIndex(), 0);
    // One ASCII character leaves the list as it is.
    typeInto(w->box("handrailPickerFilter"), "6");
    EXPECT_EQ(listed(), QStringList{QStringLiteral("50x50-方管")});
    // The model in use stays the one chosen before until an entry is picked.
    EXPECT_EQ(w->shared().HandrailWidth, 40);
    typeInto(w->box("handrailPickerFilter"), "");
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("60x40-矩形管"), QStringLiteral("50x50-方管")}));
    pickItem(picker, QStringLiteral("50x50-方管"));
    EXPECT_EQ(w->shared().HandrailWidth, 50);
}

TEST_P(CornerWindowsTest, SizeReferenceOfABothEndsSegment)
{
    auto w = openAdd();
    // Without a length the user is sent to the explanation first.
    clickOn(w->widget<QPushButton>("sizeRef2"));
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("请参考“转角尺寸输入方法”后，输入对应分段的尺寸！")});

    pickItem(w->cornerList(2), kBothEnds);
    typeInto(w->segmentBox("inputLen", 2), "1000", false);
    whenModal<Tfrm_sizetext1>([](Tfrm_sizetext1* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("第二段尺寸参考"));
        EXPECT_EQ(d->widget<QLineEdit>("guardrailInputSize")->text(), "1000");
        EXPECT_EQ(d->widget<QLineEdit>("guardrailLength")->text(), "1050");
        EXPECT_EQ(d->widget<QLineEdit>("guardrailFormula")->text(), QStringLiteral("输入长度+立柱宽度"));
        EXPECT_EQ(d->widget<QLineEdit>("handrailInputSize")->text(), "1000");
        EXPECT_EQ(d->widget<QLineEdit>("columnWidth")->text(), "50");
        EXPECT_EQ(d->widget<QLineEdit>("handrailWidth")->text(), "60");
        clickOn(d->widget<QRadioButton>("joint2")); // 两端L转角: 1000 − 60
        EXPECT_EQ(d->widget<QLineEdit>("handrailSize")->text(), "940");
        clickOn(d->widget<QPushButton>("okButton"));
    });
    clickOn(w->widget<QPushButton>("sizeRef2"));
    EXPECT_EQ(w->segmentBox("handrailSize", 2)->text(), "940");
}

TEST_P(CornerWindowsTest, SizeReferenceFormulaFollowsTheCornerType)
{
    struct Case {
        QString mode;
        QString length;
        QString formula;
    };
    const Case cases[] = {{kNoCorner, "1000", QStringLiteral("输入长度")},
                          {kOneEnd, "1025", QStringLiteral("输入长度+立柱宽度/2")},
                          {"", "", ""}};
    for (const Case& c : cases) {
        auto w = openAdd();
        if (!c.mode.isEmpty())
            pickItem(w->cornerList(3), c.mode);
        typeInto(w->segmentBox("inputLen", 3), "1000", false);
        whenModal<Tfrm_sizetext1>([c](Tfrm_sizetext1* d) {
            EXPECT_EQ(d->widget<QLineEdit>("guardrailLength")->text(), c.length);
            EXPECT_EQ(d->widget<QLineEdit>("guardrailFormula")->text(), c.formula);
            clickOn(d->widget<QPushButton>("cancelButton"));
        });
        clickOn(w->widget<QPushButton>("sizeRef3"));
        // Cancelled: the box stays empty.
        EXPECT_EQ(w->segmentBox("handrailSize", 3)->text(), "") << c.mode.toStdString();
    }
}

// 取消 leaves 扶手 as it was, even after a calculation in the dialog; typing
// on in the box then gives what is typed.
TEST_P(CornerWindowsTest, SizeReferenceCancelLeavesTheHandrailBox)
{
    auto w = openAdd();
    pickItem(w->cornerList(2), kOneEnd);
    typeInto(w->segmentBox("inputLen", 2), "1200", false);
    typeInto(w->segmentBox("handrailSize", 2), "1180", false);
    whenModal<Tfrm_sizetext1>([](Tfrm_sizetext1* d) {
        clickOn(d->widget<QRadioButton>("joint2"));
        clickOn(d->widget<QPushButton>("cancelButton"));
    });
    clickOn(w->widget<QPushButton>("sizeRef2"));
    EXPECT_EQ(w->segmentBox("handrailSize", 2)->text(), "1180");
    typeInto(w->segmentBox("handrailSize", 2), "1200", false);
    EXPECT_EQ(w->segmentBox("handrailSize", 2)->text(), "1200");
}

TEST_P(CornerWindowsTest, WorkspaceOpensTheCornerWindowsAndDeletesOneCornerRow)
{
    ASSERT_NO_FATAL_FAILURE(saveThreeSegmentPiece());
    const QList<int> ids = pieceBillIDs("1");
    Tfrm_Feeding workspace(*ctx);
    workspace.show();
    session.OpenedProjectIDs = {projectID};
    workspace.CreateProjectTree();
    QTreeWidgetItem* node = workspace.projectTree()->topLevelItem(0)->child(0);
    workspace.projectTree()->setCurrentItem(node);
    workspace.TreeView1Click(node);
    ASSERT_EQ(workspace.billsGrid()->rowCount(), 3);

    bool opened = false;
    whenModal<Tfrm_addCornerFeeding>([&](Tfrm_addCornerFeeding* d) {
        opened = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("阳光花园工程-新增转角下料单"));
        EXPECT_TRUE(d->windowState() & Qt::WindowMaximized);
    });
    workspace.addCornerFeedingClick();
    EXPECT_TRUE(opened);

    // 修改 on a red row opens the piece it belongs to; saving there refreshes the workspace.
    workspace.billsGrid()->setCurrentRecord(1);
    opened = false;
    whenModal<Tfrm_editCornerFeeding>([&](Tfrm_editCornerFeeding* d) {
        opened = true;
        EXPECT_EQ(d->conerSetNum(), "1");
        EXPECT_EQ(d->billIDs(), ids);
        typeInto(d->segmentBox("inputLen", 3), "1200");
        clickOn(d->widget<QPushButton>("BitBtn1"));
    });
    prompt.clear();
    workspace.editFeedingClick();
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompt.texts(), QStringList{kSaved});
    EXPECT_EQ(workspace.billsGrid()->currentText("inputLen"), "1200") << "the workspace shows the saved piece";

    // Deleting a corner row offers the segment or the whole piece; the
    // segment goes with the rest computed again, the shared columns kept.
    workspace.billsGrid()->setCurrentRecord(0);
    prompt.clear();
    prompt.answers = {true};
    prompt.choices = {0};
    workspace.deleteFeedingClick();
    ASSERT_EQ(prompt.chosenFrom.size(), 1u);
    EXPECT_EQ(prompt.chosenFrom.back(), (QStringList{QStringLiteral("只删除这一段"), QStringLiteral("删除整个转角护栏"),
                                                     QStringLiteral("取消")}));
    EXPECT_EQ(pieceBillIDs("1"), (QList<int>{ids[1], ids[2]}));
    EXPECT_EQ(countRows(*dm, "subfieldMaterResult", "DetailBillID", ids[0]), 0);
    EXPECT_EQ(pieceColumn(ids[1], "publicColumns"), "1") << "the shared column moved to the new first row";
    EXPECT_EQ(workspace.billsGrid()->rowCount(), 2);

    // 取消 deletes nothing; the whole piece takes every row.
    prompt.answers = {true};
    prompt.choices = {2};
    workspace.deleteFeedingClick();
    EXPECT_EQ(pieceBillIDs("1").size(), 2);
    prompt.answers = {true};
    prompt.choices = {1};
    workspace.deleteFeedingClick();
    EXPECT_TRUE(pieceBillIDs("1").isEmpty());
    EXPECT_EQ(workspace.billsGrid()->rowCount(), 0);
}

// Another client changes a segment of the piece being edited: the window
// says so at once, and its 保存 asks before it overwrites that change.
TEST_P(CornerWindowsTest, EditWindowIsWarnedOfAnotherClientsChange)
{
    ASSERT_NO_FATAL_FAILURE(saveThreeSegmentPiece());
    const QList<int> ids = pieceBillIDs("1");
    ChangeWatch watch(*dm);
    ctx->changes = &watch;
    watch.start();
    auto edit = openEdit("1");
    ASSERT_NE(edit->editGuard(), nullptr);
    prompt.clear();

    auto other = openSecondClient();
    other->run("UPDATE DetailBill SET remark = ? WHERE DetailBillID = ?", {QStringLiteral("李四改的"), ids[1]});
    const QString warning = kChangedElsewhereText.arg(kCornerPieceNoun);
    ASSERT_TRUE(waitUntil([&] { return prompt.texts().contains(warning); }, 1000)) << prompt.last().toStdString();

    typeInto(edit->segmentBox("inputLen", 2), "3000");
    prompt.clear();
    prompt.answers = {false};
    save(*edit);
    EXPECT_EQ(prompt.texts(), QStringList{kOverwriteQuestionText.arg(kCornerPieceNoun)});
    EXPECT_EQ(pieceColumn(ids[1], "inputLen"), "2000");

    prompt.clear();
    prompt.answers = {true};
    save(*edit);
    EXPECT_EQ(prompt.last(), kSaved);
    EXPECT_EQ(pieceColumn(ids[1], "inputLen"), "3000");
    // Its own save is no change of another client's.
    prompt.clear();
    typeInto(edit->segmentBox("inputLen", 2), "3200");
    save(*edit);
    EXPECT_EQ(prompt.texts(), QStringList{kSaved});
    ctx->changes = nullptr;
}

// A change committed just as 保存 starts (after the check before it) is not
// overwritten: the save looks again inside its transaction.
TEST_P(CornerWindowsTest, AChangeCommittedWhileSavingIsNotOverwritten)
{
    ASSERT_NO_FATAL_FAILURE(saveThreeSegmentPiece());
    const QList<int> ids = pieceBillIDs("1");
    auto edit = openEdit("1");
    typeInto(edit->segmentBox("inputLen", 2), "3000");
    prompt.clear();
    auto other = openSecondClient();
    const StoreFactory real = ctx->makeStore;
    bool raced = false;
    ctx->makeStore = [&] {
        if (!std::exchange(raced, true))
            other->run("UPDATE DetailBill SET remark = ? WHERE DetailBillID = ?", {QStringLiteral("李四改的"), ids[1]});
        return real();
    };
    save(*edit);
    ASSERT_TRUE(raced);
    EXPECT_EQ(prompt.texts(), QStringList{kChangedWhileSavingText.arg(kCornerPieceNoun)});
    EXPECT_EQ(pieceColumn(ids[1], "inputLen"), "2000");
    EXPECT_EQ(pieceColumn(ids[1], "remark"), QStringLiteral("李四改的"));
    ctx->makeStore = real;
}

INSTANTIATE_DB_TEST(CornerWindowsTest);

// The size reference dialog on its own: both ways of calculating.
class SizeReferenceDialogTest : public ::testing::Test {
protected:
    ScriptedPrompt prompt;
};

TEST_F(SizeReferenceDialogTest, JointTypesAndTicksCalculateTheHandrailSize)
{
    struct Case {
        int joint;
        QString result;
    };
    // x = 1500, hw = 60, cw = 50.
    const Case cases[] = {{0, "1445"}, {1, "1470"}, {2, "1440"}, {3, "1495"}, {4, "1525"}};
    Tfrm_sizetext1 d(prompt);
    d.show();
    d.setInputs({"1500", "1525", QStringLiteral("输入长度+立柱宽度/2"), "1500", 60, 50, 1500});
    for (const Case& c : cases) {
        clickOn(d.widget<QRadioButton>(QStringLiteral("joint%1").arg(c.joint)));
        EXPECT_EQ(d.widget<QLineEdit>("handrailSize")->text(), c.result) << c.joint;
        EXPECT_EQ(numberText(d.result()), c.result);
    }
    EXPECT_EQ(d.widget<QLineEdit>("jointFormula")->text(), QStringLiteral("输入尺寸+立柱宽度/2"));

    // 方式一: adding and taking off half the handrail leaves x; then less a whole column.
    clickOn(d.widget<QCheckBox>("tick0"));
    clickOn(d.widget<QCheckBox>("tick1"));
    clickOn(d.widget<QPushButton>("calculateButton"));
    EXPECT_EQ(d.widget<QLineEdit>("handrailSize")->text(), "1500");
    clickOn(d.widget<QCheckBox>("tick7"));
    clickOn(d.widget<QPushButton>("calculateButton"));
    EXPECT_EQ(d.widget<QLineEdit>("handrailSize")->text(), "1450");
    EXPECT_TRUE(prompt.log.empty());
}

TEST_F(SizeReferenceDialogTest, OkNeedsACalculationAndCancelHandsBackTheStart)
{
    Tfrm_sizetext1 d(prompt);
    d.setInputs({"abc", "", "", "abc", 60, 50, 0});
    d.show();
    clickOn(d.widget<QPushButton>("okButton"));
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("请计算扶手长度")});
    EXPECT_TRUE(d.isVisible());
    prompt.clear();
    clickOn(d.widget<QPushButton>("calculateButton"));
    EXPECT_EQ(prompt.log.size(), 1u) << "a size that is not a number is reported";
    EXPECT_EQ(d.widget<QLineEdit>("handrailSize")->text(), "");
    clickOn(d.widget<QPushButton>("cancelButton"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    // The pages with the two explanatory pictures.
    auto* pages = d.widget<QTabWidget>("pages");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(1), QStringLiteral("图示扶手连接方式"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("图示转角尺寸输入"));
}

// The pictures of the corner windows.
class CornerScreenshot : public CornerWindowsTest {};

TEST_P(CornerScreenshot, Screenshot)
{
    auto w = openAdd();
    enterThreeSegments(*w);
    typeInto(w->box("sharedColumnCount"), "2", false);
    EXPECT_GT(QFileInfo(saveScreenshot(w.get(), "corner-editor-add", QSize(1366, 768 - 70))).size(), 0);
    save(*w);
    ASSERT_EQ(prompt.last(), kSaved);
    w->close();
    auto edit = openEdit("1");
    EXPECT_GT(QFileInfo(saveScreenshot(edit.get(), "corner-editor-edit", QSize(1366, 768 - 70))).size(), 0);

    Tfrm_sizetext1 d(prompt, edit.get());
    d.setWindowTitle(QStringLiteral("第二段尺寸参考"));
    d.setInputs({"2000", "2025", QStringLiteral("输入长度+立柱宽度/2"), "2000", 60, 50, 2000});
    clickOn(d.widget<QRadioButton>("joint0"));
    EXPECT_GT(QFileInfo(saveScreenshot(&d, "corner-size-reference", QSize())).size(), 0);
    d.widget<QTabWidget>("pages")->setCurrentIndex(1);
    EXPECT_GT(QFileInfo(saveScreenshot(&d, "corner-size-reference-joints", QSize())).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, CornerScreenshot, ::testing::Values(Backend::Sqlite), backendName);
