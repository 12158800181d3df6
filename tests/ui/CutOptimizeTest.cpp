// 开料优化 and 余料库存 offscreen on both databases: settings and stock
// lengths, planning in the worker with cancel, confirming into the offcut
// stock, export and print, and the stock window's edits.
#include "UiFixture.h"
#include "Screenshot.h"

#include "data/CuttingData.h"
#include "data/Users.h"
#include "support/PopplerReadBack.h"
#include "ui/cutting/CutBarView.h"
#include "ui/cutting/CutMessages.h"
#include "ui/cutting/Tfrm_cutOptimize.h"
#include "ui/cutting/Tfrm_remnantStock.h"
#include "ui/shell/FileDialogs.h"
#include "ui/workspace/Tfrm_Feeding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

namespace {

class ChosenFile : public FileDialogs {
public:
    explicit ChosenFile(QString path) : m_path(std::move(path)) {}
    QString saveFileName(QWidget*, const QString&, const QString&) override { return m_path; }
    QString openFileName(QWidget*, const QString&) override { return m_path; }

private:
    QString m_path;
};

QString cellText(QTableWidget* t, int row, int col)
{
    return t->item(row, col) ? t->item(row, col)->text() : QString();
}

const QString kWhite = QStringLiteral("白色");

} // namespace

class CutOptimizeTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        projectID = insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
        insertTestBill(*dm, projectID, TestBill(QStringLiteral("1")));
        insertTestBill(*dm, projectID, TestBill(QStringLiteral("2"), "3000", "1100", {}, "4200", "1"));
        handrail = testModelID(*dm, 11);
        // The offcut stock and the cutting settings are the workshop's:
        // changing them takes the base-data right.
        EXPECT_TRUE(grantFunction(*dm, userID, kFunBaseData).ok);
    }
    void compute(Tfrm_cutOptimize& d)
    {
        d.computeClick();
        EXPECT_TRUE(d.isRunning());
        EXPECT_TRUE(d.cancelButton()->isEnabled());
        // The running calculation's input has replaced the shown plan's:
        // nothing may act on the plan or the settings meanwhile.
        EXPECT_EQ(enabledPlanButtons(d), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!d.isRunning(), 60000);
        EXPECT_EQ(enabledPlanButtons(d).size(), 4);
    }
    static QStringList enabledPlanButtons(Tfrm_cutOptimize& d)
    {
        QStringList enabled;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (QStringList{"确认方案", "导出", "打印", "保存设置"}.contains(b->text()) && b->isEnabled())
                enabled << b->text();
        return enabled;
    }
    int projectID = 0;
    int handrail = 0;
};

TEST_P(CutOptimizeTest, SettingsAndStockLengthsAreCheckedAndSaved)
{
    Tfrm_cutOptimize d(*ctx, projectID, QStringLiteral("阳光花园"));
    EXPECT_EQ(d.kerfEdit()->text(), "3");
    EXPECT_EQ(d.trimEdit()->text(), "10");
    EXPECT_EQ(d.minRemnantEdit()->text(), "500");
    EXPECT_EQ(d.timeLimitEdit()->text(), "1");
    EXPECT_EQ(d.labelWidthEdit()->text(), "60");
    EXPECT_EQ(d.labelHeightEdit()->text(), "40");
    QTableWidget* stock = d.stockTable();
    ASSERT_EQ(stock->rowCount(), 4);   // one row per model the project cuts
    EXPECT_EQ(cellText(stock, 0, 0), QStringLiteral("扶手"));
    EXPECT_EQ(cellText(stock, 0, 1), QStringLiteral("60x40"));
    EXPECT_EQ(cellText(stock, 0, 2), QString());

    const struct {
        QLineEdit* edit;
        const char* text;
        QString message;
    } refused[] = {
        {d.kerfEdit(), "-1", kNotANumberText.arg(QStringLiteral("锯缝"))},
        {d.trimEdit(), "x", kNotANumberText.arg(QStringLiteral("端头切除"))},
        {d.timeLimitEdit(), "0", kNotPositiveText.arg(QStringLiteral("每组限时"))},
        {d.labelWidthEdit(), "10", kLabelSideText.arg(QStringLiteral("标签宽"))},
        {d.labelHeightEdit(), "x", kLabelSideText.arg(QStringLiteral("标签高"))},
    };
    for (const auto& c : refused) {
        const QString before = c.edit->text();
        c.edit->setText(c.text);
        d.saveSettingsClick();
        EXPECT_EQ(prompt.last(), c.message);
        c.edit->setText(before);
    }
    stock->item(0, 2)->setText("6500, 5800");
    stock->item(0, 3)->setText("120");
    d.saveSettingsClick();
    EXPECT_EQ(prompt.last(), kBadStockText.arg(QStringLiteral("扶手"), QStringLiteral("60x40")));
    EXPECT_TRUE(readStockLengths(*dm).isEmpty());

    stock->item(0, 3)->setText("120，100");
    d.kerfEdit()->setText("2.5");
    d.saveSettingsClick();
    EXPECT_EQ(prompt.last(), kSettingsSavedText);
    EXPECT_EQ(readCutSettings(*dm).kerf, 2.5);
    const QList<StockLengthRow> saved = readStockLengths(*dm);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].length, 5800);
    EXPECT_EQ(saved[0].price.value_or(0), 100);

    Tfrm_cutOptimize again(*ctx, projectID, QStringLiteral("阳光花园"));
    EXPECT_EQ(cellText(again.stockTable(), 0, 2), "5800,6500");
    EXPECT_EQ(cellText(again.stockTable(), 0, 3), "100,120");
}

TEST_P(CutOptimizeTest, PlansInTheWorkerAndConfirmsIntoTheOffcutStockOnce)
{
    addRemnants(*dm, handrail, kWhite, 5200, 1);
    Tfrm_cutOptimize d(*ctx, projectID, QStringLiteral("阳光花园"));
    d.confirmClick();
    EXPECT_EQ(prompt.last(), kNoPlanYetText);
    compute(d);
    EXPECT_FALSE(d.cancelButton()->isEnabled());
    EXPECT_TRUE(d.plan().complete());

    QTableWidget* groups = d.groupTable();
    ASSERT_EQ(groups->rowCount(), 4);
    EXPECT_EQ(cellText(groups, 0, 0), QStringLiteral("扶手"));
    EXPECT_EQ(cellText(groups, 0, 3), "4");    // pieces
    EXPECT_EQ(cellText(groups, 0, 4), "3");    // new bars: a 4200 goes on the offcut
    EXPECT_EQ(cellText(groups, 0, 5), "1");
    EXPECT_EQ(cellText(groups, 0, 7), QStringLiteral("最优"));
    EXPECT_EQ(cellText(groups, 3, 4), "16");   // 96 vertical bars of 980, six to a bar

    // The patterns of the clicked group, with their bars drawn.
    d.groupClicked(3);
    ASSERT_EQ(d.patternTable()->rowCount(), 1);
    EXPECT_EQ(cellText(d.patternTable(), 0, 0), QStringLiteral("6000: 980 ×6, 余料 92"));
    EXPECT_EQ(cellText(d.patternTable(), 0, 1), "16");
    EXPECT_EQ(cellText(d.patternTable(), 0, 2), "1,2");
    EXPECT_EQ(d.barView()->patterns().size(), 1u);
    // The plan texts show whole: the list's pane is as wide as its columns.
    d.resize(1000, 700);
    d.show();
    QApplication::processEvents();
    d.groupClicked(0);
    EXPECT_GE(d.patternTable()->rowCount(), 2);
    EXPECT_LE(d.patternTable()->horizontalHeader()->length(), d.patternTable()->viewport()->width());
    EXPECT_EQ(d.patternTable()->item(0, 0)->toolTip(), cellText(d.patternTable(), 0, 0));

    prompt.answers = {false};
    d.confirmClick();
    EXPECT_EQ(prompt.last(), kConfirmPlanText);
    EXPECT_EQ(remnantsOf(*dm, handrail, kWhite).size(), 1u);
    d.confirmClick();
    EXPECT_TRUE(prompt.last().startsWith(QStringLiteral("开料方案已确认：用去余料 1 支"))) << prompt.last().toStdString();
    // The offcut is used; every new bar of the handrails leaves a reusable
    // remnant (1787 of a 4200, 987 of a 5000), so three of them are kept.
    const auto held = [&] {
        int n = 0;
        for (const auto& r : remnantsOf(*dm, handrail, kWhite)) {
            EXPECT_NE(r.length, 5200);
            n += r.count;
        }
        return n;
    };
    EXPECT_EQ(held(), 3);
    d.confirmClick();
    EXPECT_EQ(prompt.last(), kPlanAlreadyConfirmedText);
    EXPECT_EQ(held(), 3);
}

TEST_P(CutOptimizeTest, ExportsTheSheetAndPrintsTheBars)
{
    Tfrm_cutOptimize d(*ctx, projectID, QStringLiteral("阳光花园"));
    const QString xlsx = tempDir.filePath("plan.xlsx");
    const QString pdf = tempDir.filePath("plan.pdf");
    ChosenFile chosen(xlsx);
    d.setFileDialogs(&chosen);
    d.setPrintToFile(pdf);
    d.exportClick();
    EXPECT_EQ(prompt.last(), kNoPlanYetText);
    compute(d);
    d.exportClick();
    EXPECT_EQ(prompt.last(), kCutExportedText.arg(QDir::toNativeSeparators(xlsx)));
    EXPECT_GT(QFileInfo(xlsx).size(), 0);
    d.printClick();
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    ChosenFile nowhere(tempDir.filePath("no-such-folder/plan.xlsx"));
    d.setFileDialogs(&nowhere);
    d.exportClick();
    EXPECT_TRUE(prompt.last().startsWith(kCutExportFailedText.arg(QString()))) << prompt.last().toStdString();
}

TEST_P(CutOptimizeTest, LabelsOnePerPieceAfterTheConfirmationAtTheSetSize)
{
    Tfrm_cutOptimize d(*ctx, projectID, QStringLiteral("阳光花园"));
    const QString pdf = tempDir.filePath("labels.pdf");
    d.setPrintToFile(pdf);
    d.labelWidthEdit()->setText("70");
    d.labelHeightEdit()->setText("45");
    compute(d);   // saves the settings first
    d.labelsClick();
    EXPECT_EQ(prompt.last(), kConfirmBeforeLabelsText);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    prompt.answers = {true};
    d.confirmClick();
    d.labelsClick();
    int pieces = 0;
    for (const auto& p : d.plan().plans)
        for (const auto& pattern : p.patterns)
            pieces += pattern.count * int(pattern.cuts.size());
    EXPECT_EQ(pdfPageCount(pdf), pieces);
    const QSizeF points = pdfPageSize(pdf, pieces);
    EXPECT_NEAR(points.width(), 70 * 72 / 25.4, 0.5);
    EXPECT_NEAR(points.height(), 45 * 72 / 25.4, 0.5);
    EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("阳光花园")));
    EXPECT_FALSE(pdfScreenshot(pdf, "cut-label", 1, 200).isEmpty());
}

TEST_P(CutOptimizeTest, CancelKeepsTheGroupsDoneAndRefusesToConfirm)
{
    // Many handrail lengths make the first group take a while.
    for (int i = 0; i < 60; ++i)
        insertTestBill(*dm, projectID,
                       TestBill(QString::number(100 + i), "3000", "1100", {}, QString::number(700 + 37 * i), "3"));
    addRemnants(*dm, handrail, kWhite, 5200, 1);
    Tfrm_cutOptimize d(*ctx, projectID, QStringLiteral("阳光花园"));
    d.timeLimitEdit()->setText("20");
    d.computeClick();
    d.cancelClick();
    QTRY_VERIFY_WITH_TIMEOUT(!d.isRunning(), 60000);
    EXPECT_TRUE(d.plan().cancelled);
    EXPECT_EQ(prompt.last(), kPlanCancelledText);
    const int planned = int(d.plan().plans.size());
    ASSERT_LT(planned, 4);
    EXPECT_EQ(cellText(d.groupTable(), 3, 7), kNotPlannedText);

    d.confirmClick();
    EXPECT_EQ(prompt.last(), kCutPlanIncompleteText);
    EXPECT_EQ(remnantsOf(*dm, handrail, kWhite)[0].length, 5200);
}

TEST_P(CutOptimizeTest, AProjectWithNothingToCutSaysSo)
{
    const int empty = insertTestProject(*dm, userID, QStringLiteral("空工程"));
    Tfrm_cutOptimize d(*ctx, empty, QStringLiteral("空工程"));
    EXPECT_EQ(d.stockTable()->rowCount(), 0);
    d.computeClick();
    EXPECT_FALSE(d.isRunning());
    EXPECT_EQ(prompt.last(), kNothingToCutText);
    d.printClick();
    EXPECT_EQ(prompt.last(), kNoPlanYetText);
}

TEST_P(CutOptimizeTest, WorkspaceOpensItForTheCurrentProject)
{
    Tfrm_Feeding w(*ctx);
    w.cutOptimizeClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("请选取工程项目！"));
    session.OpenedProjectIDs = {projectID};
    w.CreateProjectTree();
    QTreeWidgetItem* node = w.projectTree()->topLevelItem(0)->child(0);
    w.projectTree()->setCurrentItem(node);
    w.TreeView1Click(node);
    QString title;
    whenModal<Tfrm_cutOptimize>([&](Tfrm_cutOptimize* d) {
        title = d->windowTitle();
        EXPECT_EQ(d->stockTable()->rowCount(), 4);
    });
    w.cutOptimizeClick();
    EXPECT_EQ(title, QStringLiteral("开料优化 - 阳光花园"));
}

// The keyboard on the shown window: a count typed into its cell and taken with
// Enter is stored; Enter on the grid or in a box adds nothing by itself
// unless it is the length or count box of the entry row.
TEST_P(CutOptimizeTest, RemnantStockWindowByKeyboard)
{
    addRemnants(*dm, handrail, kWhite, 1200, 2);
    Tfrm_remnantStock w(*ctx);
    w.show();
    QTableWidget* grid = w.grid();
    ASSERT_EQ(grid->rowCount(), 1);

    const auto typeCount = [grid](const QString& text) {
        grid->setFocus();
        grid->setCurrentCell(0, 4);
        grid->editItem(grid->item(0, 4));
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view takes the text after the key, and drops the closed editor.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    typeCount("7");
    EXPECT_EQ(remnantsOf(*dm, handrail, kWhite)[0].count, 7);
    EXPECT_EQ(cellText(grid, 0, 4), "7");
    typeCount("x");
    EXPECT_EQ(prompt.last(), kNotANumberText.arg(QStringLiteral("数量")));
    EXPECT_EQ(cellText(grid, 0, 4), "7");

    // The entry row still holds an offcut; Enter on the grid must not add it.
    w.modelBox()->setCurrentIndex(w.modelBox()->findData(handrail));
    w.colourBox()->setCurrentText(kWhite);
    w.lengthEdit()->setText("1200");
    w.countEdit()->setText("3");
    prompt.clear();
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(remnantsOf(*dm, handrail, kWhite)[0].count, 7);
    // Enter in the count box adds it.
    w.countEdit()->setFocus();
    QTest::keyClick(w.countEdit(), Qt::Key_Return);
    EXPECT_EQ(remnantsOf(*dm, handrail, kWhite)[0].count, 10);
    EXPECT_TRUE(prompt.log.empty()) << prompt.texts().join('|').toStdString();
}

TEST_P(CutOptimizeTest, RemnantStockWindowAddsEditsAndDeletes)
{
    addRemnants(*dm, handrail, kWhite, 1200, 2);
    Tfrm_remnantStock w(*ctx);
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(cellText(w.grid(), 0, 1), QStringLiteral("60x40"));
    EXPECT_EQ(cellText(w.grid(), 0, 3), "1200");
    EXPECT_EQ(cellText(w.grid(), 0, 4), "2");

    const struct {
        const char* length;
        const char* count;
        QString message;
    } refused[] = {
        {"", "1", kNotPositiveText.arg(QStringLiteral("长度"))},
        {"-5", "1", kNotPositiveText.arg(QStringLiteral("长度"))},
        {"800", "0", kNotACountText.arg(QStringLiteral("数量"))},
        {"800", "1.5", kNotACountText.arg(QStringLiteral("数量"))},
    };
    for (const auto& c : refused) {
        w.lengthEdit()->setText(c.length);
        w.countEdit()->setText(c.count);
        w.addClick();
        EXPECT_EQ(prompt.last(), c.message) << c.length << " " << c.count;
    }
    EXPECT_EQ(w.grid()->rowCount(), 1);

    w.modelBox()->setCurrentIndex(w.modelBox()->findData(handrail));
    w.colourBox()->setCurrentText(kWhite);
    w.lengthEdit()->setText("1200");
    w.countEdit()->setText("3");
    w.addClick();
    ASSERT_EQ(w.grid()->rowCount(), 1);   // the same offcut: its count grows
    EXPECT_EQ(cellText(w.grid(), 0, 4), "5");
    w.lengthEdit()->setText("800.5");
    w.addClick();
    ASSERT_EQ(w.grid()->rowCount(), 2);

    // Rows by length: 800.5 ×3, then 1200 ×5.
    w.grid()->item(0, 4)->setText("x");   // refused, the count stays
    EXPECT_EQ(prompt.last(), kNotANumberText.arg(QStringLiteral("数量")));
    EXPECT_EQ(cellText(w.grid(), 0, 4), "3");
    w.grid()->item(1, 4)->setText("4");
    EXPECT_EQ(remnantsOf(*dm, handrail, kWhite)[0].count, 4);
    w.grid()->item(0, 4)->setText("0");   // 0 removes the row
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(cellText(w.grid(), 0, 3), "1200");

    prompt.answers = {false, true};
    w.grid()->setCurrentCell(0, 0);
    w.deleteClick();
    EXPECT_EQ(w.grid()->rowCount(), 1);
    w.deleteClick();
    EXPECT_EQ(w.grid()->rowCount(), 0);
    w.deleteClick();
    EXPECT_EQ(prompt.last(), kNoRecordText);
}

// A user without the base-data right sees the offcut stock and the cutting
// settings but changes neither; 计算 plans with the stored settings.
TEST_P(CutOptimizeTest, WithoutTheBaseDataRightStockAndSettingsAreReadOnly)
{
    ASSERT_TRUE(revokeFunction(*dm, userID, kFunBaseData).ok);
    addRemnants(*dm, handrail, kWhite, 1200, 2);
    const auto enabled = [](QWidget& w, const QString& caption) {
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == caption)
                return b->isEnabled();
        ADD_FAILURE() << caption.toStdString() << " is missing";
        return false;
    };
    {
        Tfrm_remnantStock w(*ctx);
        EXPECT_TRUE(w.isReadOnly());
        ASSERT_EQ(w.grid()->rowCount(), 1);
        EXPECT_EQ(w.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(enabled(w, QStringLiteral("增加")));
        EXPECT_FALSE(enabled(w, QStringLiteral("删除")));
        EXPECT_TRUE(enabled(w, QStringLiteral("关闭")));
        w.modelBox()->setCurrentIndex(w.modelBox()->findData(handrail));
        w.colourBox()->setCurrentText(kWhite);
        w.lengthEdit()->setText("800");
        w.countEdit()->setText("1");
        w.addClick();
        w.grid()->item(0, 4)->setText("0");
        prompt.answers = {true};
        w.grid()->setCurrentCell(0, 0);
        w.deleteClick();
        EXPECT_FALSE(saveScreenshot(&w, "remnant-stock-read-only", QSize(900, 560)).isEmpty());
    }
    const QList<RemnantRow> left = readRemnants(*dm);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].count, 2);

    Tfrm_cutOptimize d(*ctx, projectID, QStringLiteral("阳光花园"));
    EXPECT_TRUE(d.settingsReadOnly());
    for (QLineEdit* edit : {d.kerfEdit(), d.trimEdit(), d.minRemnantEdit(), d.timeLimitEdit()})
        EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(d.stockTable()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(enabled(d, QStringLiteral("保存设置")));
    d.kerfEdit()->setText("9");
    d.stockTable()->item(0, 2)->setText("5000");
    d.saveSettingsClick();
    d.computeClick();
    QTRY_VERIFY_WITH_TIMEOUT(!d.isRunning(), 60000);
    EXPECT_FALSE(enabled(d, QStringLiteral("保存设置")));   // the end of a run enables the others only
    EXPECT_FALSE(d.plan().plans.empty());
    EXPECT_EQ(readCutSettings(*dm).kerf, 3);
    EXPECT_TRUE(readStockLengths(*dm).isEmpty());
    EXPECT_FALSE(saveScreenshot(&d, "cut-optimize-read-only").isEmpty());

    // With the right the same windows edit again.
    ASSERT_TRUE(grantFunction(*dm, userID, kFunBaseData).ok);
    EXPECT_FALSE(Tfrm_remnantStock(*ctx).isReadOnly());
    EXPECT_FALSE(Tfrm_cutOptimize(*ctx, projectID, QStringLiteral("阳光花园")).settingsReadOnly());
}

TEST_P(CutOptimizeTest, Screenshots)
{
    addRemnants(*dm, handrail, kWhite, 5200, 1);
    addRemnants(*dm, handrail, kWhite, 800.5, 3);
    Tfrm_cutOptimize d(*ctx, projectID, QStringLiteral("阳光花园"));
    compute(d);
    EXPECT_FALSE(saveScreenshot(&d, "cut-optimize").isEmpty());
    Tfrm_remnantStock w(*ctx);
    EXPECT_FALSE(saveScreenshot(&w, "remnant-stock", QSize(900, 560)).isEmpty());
}

TEST_P(CutOptimizeTest, PatternListShowsCountAndOrderNumbersBesideTheWholePlanText)
{
    // Many handrail lengths give long plan texts.
    for (int i = 0; i < 12; ++i)
        insertTestBill(*dm, projectID,
                       TestBill(QString::number(100 + i), "3000", "1100", {}, QString::number(700 + 37 * i), "1"));
    Tfrm_cutOptimize d(*ctx, projectID, QStringLiteral("阳光花园"));
    d.resize(1000, 700);
    d.show();
    compute(d);
    QTableWidget* t = d.patternTable();
    ASSERT_GT(t->rowCount(), 0);
    QApplication::processEvents();
    // 支数 and 序号 lie inside the list, not scrolled off to its right.
    EXPECT_LE(t->horizontalHeader()->sectionViewportPosition(2) + t->columnWidth(2), t->viewport()->width());
    EXPECT_GT(t->columnWidth(1), 0);
    EXPECT_GT(t->columnWidth(2), 0);
    // Each plan text wraps into its row instead of being cut.
    const QFontMetrics metrics(t->font());
    for (int r = 0; r < t->rowCount(); ++r) {
        const QString text = t->item(r, 0)->text();
        const QRect need = metrics.boundingRect(QRect(0, 0, t->columnWidth(0) - 8, 100000), Qt::TextWordWrap, text);
        EXPECT_GE(t->rowHeight(r), need.height()) << text.toStdString();
    }
}

INSTANTIATE_DB_TEST(CutOptimizeTest);
