// The building-code check in the windows: the project settings of 增加工程,
// the straight editor's red line, gap marks and save question, and the
// 合规检查 report with its workbook.
#include "Screenshot.h"
#include "UiFixture.h"
#include "UserInput.h"

#include "data/CodeCheckData.h"
#include "data/FeedingParams.h"
#include "ui/corner/CornerFeedingForm.h"
#include "ui/feeding/DiagramView.h"
#include "ui/feeding/FeedingBillForm.h"
#include "ui/projects/Tfrm_addProject.h"
#include "ui/workspace/Tfrm_codeCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

class CodeCheckWindowsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        project = insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
        session.CurrentProjectID = project;
        session.CurrentProjectName = QStringLiteral("阳光花园");
        const FeedingParams p = FeedingParams::designDefaults();
        ASSERT_TRUE(dm->callProc("updateParams", updateParamsArgs(QString::number(userID), p,
                                                                  ParamsSpacingItem::EqualDivision))
                        .ok());
    }

    // The worked example of the starter catalogue (2400 x 1100, columns 50,
    // standpipes 20: 96.1 mm gaps), with the height and 竖杆最大间距 given.
    void enterPiece(FeedingBillForm& w, const QString& suitOrder, const QString& height, const QString& space)
    {
        typeInto(w.box("SuitOrderNum"), suitOrder, false);
        pickItem(w.widget<QComboBox>("handrailPicker"), "50x50-方管");
        pickItem(w.widget<QComboBox>("crosspiecePicker"), "40x20-矩形管");
        typeInto(w.box("GuardrailHeight"), height);
        typeInto(w.box("StandPipeSpace"), space);
        typeInto(w.box("Guardraillen"), "2400");
    }
    QLabel* findingsLine(FeedingBillForm& w) { return w.findChild<QLabel*>("codeFindings"); }
    DiagramView* diagram(FeedingBillForm& w) { return w.findChild<DiagramView*>("diagram"); }
    int questions() const
    {
        int n = 0;
        for (const auto& e : prompt.log)
            n += e.kind == ScriptedPrompt::Entry::Question;
        return n;
    }

    int project = 0;
};

TEST_P(CodeCheckWindowsTest, AddProjectStoresItsSettings)
{
    Tfrm_addProject d(*ctx);
    d.show();
    EXPECT_EQ(d.useBox()->currentText(), QStringLiteral("住宅"));
    EXPECT_EQ(d.dropBox()->currentText(), QStringLiteral("< 24 m"));
    EXPECT_TRUE(d.checksBox()->isChecked());
    d.nameEdit()->setText(QStringLiteral("商场"));
    pickItem(d.useBox(), QStringLiteral("公共建筑"));
    pickItem(d.dropBox(), QStringLiteral("上人屋面或中庭"));
    d.saveClick();
    const int id = dm->scalar("SELECT MAX(projectID) FROM mainProject").toInt();
    EXPECT_EQ(readProjectCodeSettings(*dm, id), (StoredCodeSettings{"public", "roof", true}));
}

TEST_P(CodeCheckWindowsTest, EditorRedLineMarksSaveQuestionScreenshot)
{
    Tfrm_addFeeding w(*ctx);
    w.show();
    // Within the rules: no line, no mark, no question.
    enterPiece(w, "1", "1100", "110");
    EXPECT_TRUE(findingsLine(w)->isHidden());
    EXPECT_TRUE(diagram(w)->marks().isEmpty());
    w.BitBtn1Click();
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM DetailBill").toInt(), 1);

    // Too low, and bars 129.3 mm apart: 1025 - 6 x 20 over 7 gaps (the last
    // one 129.2 after the rounding).
    prompt.clear();
    enterPiece(w, "2", "1000", "130");
    EXPECT_FALSE(findingsLine(w)->isHidden());
    EXPECT_EQ(findingsLine(w)->text(),
              QStringLiteral("护栏高度 1000 mm，低于 1050 mm（临空高度 < 24 m）\n"
                             "立柱与竖杆净间距 129.3 mm，超过 110 mm（住宅防攀爬）\n"
                             "竖杆净间距 129.3 mm，超过 110 mm（住宅防攀爬）"));
    EXPECT_FALSE(diagram(w)->marks().isEmpty());
    saveScreenshot(&w, "code-check-editor");

    // No: nothing stored. Yes: stored, the findings with it.
    prompt.answers = {false};
    w.BitBtn1Click();
    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(prompt.log.front().text.contains(QStringLiteral("竖杆净间距 129.3 mm")));
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM DetailBill").toInt(), 1);
    prompt.clear();
    prompt.answers = {true};
    w.BitBtn1Click();
    EXPECT_EQ(questions(), 1);
    const int stored = dm->scalar("SELECT MAX(DetailBillID) FROM DetailBill").toInt();
    const QList<StoredFinding> findings = billFindings(*dm, stored);
    ASSERT_EQ(findings.size(), 3);
    EXPECT_EQ(findings[0].rule, "height");
    EXPECT_EQ(findings[2].text, QStringLiteral("竖杆净间距 129.3 mm，超过 110 mm（住宅防攀爬）"));
    EXPECT_EQ(flaggedSuitOrderNums(*dm, project), QSet<QString>{"2"});

    // The project's checks switched off: the same piece is not questioned.
    writeProjectCodeSettings(*dm, project, {"residential", "below24", false});
    Tfrm_addFeeding off(*ctx);
    off.show();
    prompt.clear();
    enterPiece(off, "3", "1000", "130");
    EXPECT_TRUE(findingsLine(off)->isHidden());
    off.BitBtn1Click();
    EXPECT_EQ(questions(), 0);
}

TEST_P(CodeCheckWindowsTest, TheCornerEditorNamesTheSegmentOfEachFinding)
{
    Tfrm_addCornerFeeding w(*ctx);
    w.show();
    typeInto(w.box("GuardrailHeight"), "1000");
    const struct {
        const char* length;
    } segments[] = {{"1500"}, {"2000"}};
    for (int k = 1; k <= 2; ++k) {
        if (k == 1)
            typeInto(w.segmentBox("SuitOrderNum", 1), "1*1", false);
        else
            QTest::mouseClick(w.segmentBox("SuitOrderNum", k), Qt::LeftButton);
        pickItem(w.cornerList(k), QStringLiteral("L转角一端公用立柱"));
        typeInto(w.segmentBox("handrailSize", k), segments[k - 1].length, false);
        typeInto(w.segmentBox("inputLen", k), segments[k - 1].length);
    }
    auto* line = w.findChild<QLabel*>("codeFindings");
    EXPECT_EQ(line->text(), QStringLiteral("第一段：护栏高度 1000 mm，低于 1050 mm（临空高度 < 24 m）\n"
                                           "第二段：护栏高度 1000 mm，低于 1050 mm（临空高度 < 24 m）"));
    EXPECT_FALSE(line->isHidden());

    typeInto(w.box("sharedColumnCount"), "1", false);
    prompt.answers = {false};
    clickOn(w.findChild<QPushButton*>("BitBtn1"));
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM DetailBill").toInt(), 0);
    prompt.clear();
    prompt.answers = {true};
    clickOn(w.findChild<QPushButton*>("BitBtn1"));
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM DetailBill").toInt(), 2);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM billCodeFindings WHERE place = ?", {QStringLiteral("第二段 全长")})
                  .toInt(),
              1);
}

TEST_P(CodeCheckWindowsTest, ReportRowsWorkbookScreenshot)
{
    {
        Tfrm_addFeeding w(*ctx);
        w.show();
        prompt.answers = {true};
        enterPiece(w, "1", "1100", "110");
        w.BitBtn1Click();
        enterPiece(w, "2", "1000", "110");
        w.BitBtn1Click();
    }
    Tfrm_codeCheck report(*ctx, project);
    QTableWidget* grid = report.grid();
    ASSERT_EQ(grid->rowCount(), 1);
    const QStringList expected = {"2", QStringLiteral("高度"), QStringLiteral("全长"), "1000", "1050",
                                  QStringLiteral("护栏高度 1000 mm，低于 1050 mm（临空高度 < 24 m）")};
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_EQ(grid->item(0, c)->text(), expected[c]) << c;
    EXPECT_EQ(report.windowTitle(), QStringLiteral("合规检查 - 阳光花园"));
    saveScreenshot(&report, "code-check-report", QSize(980, 420));

    QUrl opened;
    report.setExportFolder(tempDir.filePath("export"));
    report.setWorkbookLauncher([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    QDir().mkpath(tempDir.filePath("export"));
    report.exportClick();
    ASSERT_FALSE(report.lastExport().isEmpty());
    EXPECT_TRUE(report.lastExport().endsWith(".xlsx"));
    EXPECT_GT(QFileInfo(report.lastExport()).size(), 0);
    EXPECT_EQ(opened.toLocalFile(), report.lastExport());
}

INSTANTIATE_DB_TEST(CodeCheckWindowsTest);
