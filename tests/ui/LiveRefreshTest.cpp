#include "Screenshot.h"
#include "UiFixture.h"
#include "support/EventWait.h"
#include "UserInput.h"

#include "data/FeedingParams.h"
#include "ui/documents/Tfrm_mapDocumentManage.h"
#include "ui/feeding/FeedingBillForm.h"
#include "ui/projects/Tfrm_Quellar.h"
#include "ui/grid/DataGrid.h"
#include "ui/shell/MessageBoxPrompt.h"
#include "ui/workspace/Tfrm_Feeding.h"
#include "work/ChangeWatch.h"
#include "work/EditGuard.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <iostream>

namespace {

QList<int> selectedKeys(DataGrid* grid)
{
    QList<int> keys;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        keys << grid->records().value(i.row(), "DetailBillID").toInt();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

// Two clients of one database: this test's window works on `dm`, watched by
// a ChangeWatch as the program's is; `second` is the other client.
class LiveRefreshTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        projectID = insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
        session.CurrentProjectID = projectID;
        session.CurrentProjectName = QStringLiteral("阳光花园");
        session.OpenedProjectIDs = {projectID};
        ASSERT_TRUE(dm->callProc("updateParams", updateParamsArgs(session.CurrentUser.userID,
                                                                  FeedingParams::designDefaults(),
                                                                  ParamsSpacingItem::EqualDivision))
                        .ok());
        second = openSecondClient();
        watch = std::make_unique<ChangeWatch>(*dm);
        ctx->changes = watch.get();
        watch->start();
    }
    void TearDown() override
    {
        watch.reset();
        second.reset();
        UiTest::TearDown();
    }

    // A bill of the worked example stored through the straight editor.
    int saveBillThroughTheEditor(const QString& suitOrder)
    {
        Tfrm_addFeeding w(*ctx);
        w.show();
        typeInto(w.box("SuitOrderNum"), suitOrder, false);
        pickItem(w.widget<QComboBox>("handrailPicker"), "50x50-方管");
        pickItem(w.widget<QComboBox>("crosspiecePicker"), "40x20-矩形管");
        typeInto(w.box("Guardraillen"), "2400");
        QTest::mouseClick(w.findChild<QAbstractButton*>("BitBtn1"), Qt::LeftButton);
        EXPECT_EQ(prompt.last(), QStringLiteral("操作成功"));
        return dm->scalar("SELECT MAX(DetailBillID) FROM DetailBill").toInt();
    }

    // Another client's write, in one transaction as a save does.
    void elsewhere(const std::function<void(TDM&)>& write)
    {
        Transaction tx(*second);
        write(*second);
        tx.commit();
    }

    void openWorkspace(Tfrm_Feeding& w)
    {
        w.resize(1280, 800);
        w.show();
        w.CreateProjectTree();
        QTreeWidgetItem* node = w.projectTree()->topLevelItem(0)->child(0);
        w.projectTree()->setCurrentItem(node);
        w.TreeView1Click(node);
        QApplication::processEvents();
    }

    QString storedColumn(int id, const char* column)
    {
        return dm->scalar(QStringLiteral("SELECT %1 FROM DetailBill WHERE DetailBillID = ?").arg(column), {id}).toString();
    }
    // 保存 answered Yes: asked first, as for any change since loading, then stored.
    void saveAnsweringYes(QWidget& w)
    {
        prompt.clear();
        prompt.answers = {true};
        QTest::mouseClick(w.findChild<QAbstractButton*>("BitBtn1"), Qt::LeftButton);
        EXPECT_EQ(prompt.texts().first(), kOverwriteQuestionText.arg(kStraightBillNoun));
        EXPECT_EQ(prompt.last(), QStringLiteral("操作成功"));
    }
    // The window stays with nothing stored: bill `id` is the other client's.
    void expectOthersChangeKept(QWidget& w, int id)
    {
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(storedColumn(id, "Guardraillen"), "2400");
        EXPECT_EQ(storedColumn(id, "remark"), QStringLiteral("李四改的"));
    }

    std::unique_ptr<TDM> second;
    std::unique_ptr<ChangeWatch> watch;
    int projectID = 0;
};

// A bill saved by the other client appears in the workspace grid within a
// second; the current bill, the selected bills and the scroll position stay.
TEST_P(LiveRefreshTest, AnotherClientsBillAppearsInTheWorkspaceKeepingSelectionAndScroll)
{
    QList<int> bills;
    for (int i = 1; i <= 60; ++i)
        bills << insertTestBill(*dm, projectID, {QString::number(i)});
    Tfrm_Feeding w(*ctx);
    openWorkspace(w);
    DataGrid* grid = w.billsGrid();
    ASSERT_EQ(grid->rowCount(), 60);
    grid->setCurrentRecord(20);
    grid->selectionModel()->select(grid->model()->index(22, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->verticalScrollBar()->setValue(15);
    QApplication::processEvents();
    const int scroll = grid->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0) << "the grid scrolls";
    ASSERT_EQ(selectedKeys(grid), (QList<int>{bills[20], bills[22]}));
    prompt.clear();

    QElapsedTimer clock;
    clock.start();
    int added = 0;
    elsewhere([&](TDM& db) { added = insertTestBill(db, projectID, {"61"}); });
    ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == 61; }, 1000)) << "not shown within a second";
    std::cout << "[ latency ] bill to grid " << clock.elapsed() << " ms\n";
    EXPECT_EQ(grid->records().value(60, "DetailBillID").toInt(), added);
    EXPECT_EQ(grid->currentValue("DetailBillID").toInt(), bills[20]);
    EXPECT_EQ(selectedKeys(grid), (QList<int>{bills[20], bills[22]}));
    EXPECT_EQ(grid->verticalScrollBar()->value(), scroll);
    EXPECT_TRUE(prompt.log.empty()) << prompt.last().toStdString();

    // A bill above the current one goes: the current bill stays current.
    elsewhere([&](TDM& db) { db.run("DELETE FROM DetailBill WHERE DetailBillID = ?", {bills[5]}); });
    ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == 60; }, 1000));
    EXPECT_EQ(grid->currentValue("DetailBillID").toInt(), bills[20]);
    EXPECT_EQ(grid->currentRecord(), 19);
    EXPECT_EQ(grid->verticalScrollBar()->value(), scroll);
}

// The current bill's results follow the other client's change; its
// deletion makes the bill now in its place current, results and all.
TEST_P(LiveRefreshTest, TheCurrentBillsPanesFollowItsChangeAndDeletion)
{
    const int first = insertTestBill(*dm, projectID, {"1", "2400"});
    const int next = insertTestBill(*dm, projectID, {"2", "3000"});
    insertTestBill(*dm, projectID, {"3", "3600"});
    Tfrm_Feeding w(*ctx);
    openWorkspace(w);
    DataGrid* grid = w.billsGrid();
    grid->setCurrentRecord(0);
    w.DBGrid3CellClick();
    ASSERT_EQ(w.resultsGrid()->rowCount(), 4);
    const auto shownCount = [&] { return w.resultsGrid()->records().value(0, "count").toString(); };
    prompt.clear();

    elsewhere([&](TDM& db) {
        db.run("UPDATE subfieldMaterResult SET count = ? WHERE DetailBillID = ? AND mainmaterialName = ?",
               {3, first, w.resultsGrid()->records().value(0, "mainmaterialName")});
    });
    EXPECT_TRUE(waitUntil([&] { return shownCount() == "3"; }, 1000)) << shownCount().toStdString();
    EXPECT_EQ(grid->currentValue("DetailBillID").toInt(), first);

    elsewhere([&](TDM& db) { db.run("DELETE FROM DetailBill WHERE DetailBillID = ?", {first}); });
    ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == 2; }, 1000));
    EXPECT_EQ(grid->currentValue("DetailBillID").toInt(), next);
    EXPECT_EQ(w.resultsCaption(), QStringLiteral("护栏:3000X1100主材尺寸数量"));
    EXPECT_EQ(w.resultsGrid()->records().value(0, "DetailBillID").toInt(), next);
    EXPECT_TRUE(prompt.log.empty()) << "a refresh says nothing: " << prompt.last().toStdString();
}

// A project another client deletes leaves the tree and the grids.
TEST_P(LiveRefreshTest, ADeletedProjectLeavesTheWorkspace)
{
    insertTestBill(*dm, projectID, {"1"});
    Tfrm_Feeding w(*ctx);
    openWorkspace(w);
    ASSERT_EQ(w.billsGrid()->rowCount(), 1);
    elsewhere([&](TDM& db) {
        db.run("DELETE FROM DetailBill WHERE projectID = ?", {projectID});
        db.run("DELETE FROM mainProject WHERE projectID = ?", {projectID});
    });
    ASSERT_TRUE(waitUntil([&] { return w.projectTree()->topLevelItem(0)->childCount() == 0; }, 1000));
    EXPECT_EQ(w.billsGrid()->rowCount(), 0);
    EXPECT_EQ(session.CurrentProjectID, 0);
}

// The editor open on a bill another client changes says so at once; its
// 保存 then asks before it overwrites that change.
TEST_P(LiveRefreshTest, EditorIsWarnedOfAConcurrentChangeAndAsksBeforeOverwriting)
{
    const int id = saveBillThroughTheEditor("7");
    const auto stored = [&](const char* column) { return storedColumn(id, column); };
    Tfrm_editFeeding w(*ctx, id);
    w.show();
    ASSERT_NE(w.editGuard(), nullptr);
    prompt.clear();

    const QString warning = kChangedElsewhereText.arg(kStraightBillNoun);
    elsewhere([&](TDM& db) { db.run("UPDATE DetailBill SET remark = ? WHERE DetailBillID = ?", {"李四改的", id}); });
    ASSERT_TRUE(waitUntil([&] { return prompt.texts().contains(warning); }, 1000)) << prompt.last().toStdString();
    EXPECT_EQ(prompt.log.back().kind, ScriptedPrompt::Entry::Information);
    // Told once per change, not for what does not touch the bill.
    elsewhere([&](TDM& db) { db.run("UPDATE subfieldMaterResult SET count = '9' WHERE DetailBillID = ?", {id}); });
    idleFor(2 * ChangeWatch::kPollMs);
    EXPECT_EQ(w.editGuard()->warnings(), 1);

    // No: nothing is stored, the window stays.
    typeInto(w.box("Guardraillen"), "2000");
    prompt.clear();
    prompt.answers = {false};
    QTest::mouseClick(w.findChild<QAbstractButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), QStringList{kOverwriteQuestionText.arg(kStraightBillNoun)});
    expectOthersChangeKept(w, id);

    // Yes: the user's bill replaces the other one.
    saveAnsweringYes(w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored("Guardraillen"), "2000");
}

// A bill deleted meanwhile is said to be gone, and 保存 does not bring it back.
TEST_P(LiveRefreshTest, EditorOfADeletedBillIsToldAndDoesNotSave)
{
    const int id = saveBillThroughTheEditor("7");
    Tfrm_editFeeding w(*ctx, id);
    w.show();
    prompt.clear();
    const QString gone = kDeletedElsewhereText.arg(kStraightBillNoun);
    elsewhere([&](TDM& db) { db.run("DELETE FROM DetailBill WHERE DetailBillID = ?", {id}); });
    ASSERT_TRUE(waitUntil([&] { return prompt.texts().contains(gone); }, 1000));
    EXPECT_EQ(prompt.log.back().kind, ScriptedPrompt::Entry::Error);
    prompt.clear();
    QTest::mouseClick(w.findChild<QAbstractButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), QStringList{gone});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM DetailBill").toInt(), 0);
}

// Without the watch (or when a notice was missed) the check before 保存
// still stops a silent overwrite.
TEST_P(LiveRefreshTest, EditorWithoutTheWatchStillAsksBeforeOverwriting)
{
    const int id = saveBillThroughTheEditor("7");
    ctx->changes = nullptr;
    watch->stop();
    Tfrm_editFeeding w(*ctx, id);
    w.show();
    prompt.clear();
    elsewhere([&](TDM& db) { db.run("UPDATE DetailBill SET remark = ? WHERE DetailBillID = ?", {"李四改的", id}); });
    idleFor(2 * ChangeWatch::kPollMs);
    EXPECT_TRUE(prompt.log.empty());
    prompt.answers = {false};
    QTest::mouseClick(w.findChild<QAbstractButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), QStringList{kOverwriteQuestionText.arg(kStraightBillNoun)});
    // Unchanged since it opened: saved without a question.
    Tfrm_editFeeding again(*ctx, id);
    again.show();
    prompt.clear();
    QTest::mouseClick(again.findChild<QAbstractButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(prompt.texts().contains(kOverwriteQuestionText.arg(kStraightBillNoun)));
    EXPECT_EQ(prompt.last(), QStringLiteral("操作成功"));
}

// A change committed after the check before 保存 and before the save's own
// transaction is not overwritten either: the save looks again inside it.
TEST_P(LiveRefreshTest, AChangeCommittedWhileSavingIsNotOverwritten)
{
    const int id = saveBillThroughTheEditor("7");
    const auto stored = [&](const char* column) { return storedColumn(id, column); };
    ctx->changes = nullptr;
    watch->stop();
    Tfrm_editFeeding w(*ctx, id);
    w.show();
    typeInto(w.box("Guardraillen"), "2000");
    prompt.clear();
    // The other client commits just as the save reaches for the store.
    const StoreFactory real = ctx->makeStore;
    bool raced = false;
    ctx->makeStore = [&] {
        if (!std::exchange(raced, true))
            elsewhere([&](TDM& db) { db.run("UPDATE DetailBill SET remark = ? WHERE DetailBillID = ?", {"李四改的", id}); });
        return real();
    };
    QTest::mouseClick(w.findChild<QAbstractButton*>("BitBtn1"), Qt::LeftButton);
    ASSERT_TRUE(raced);
    EXPECT_EQ(prompt.texts(), QStringList{kChangedWhileSavingText.arg(kStraightBillNoun)});
    expectOthersChangeKept(w, id);

    // Saved again, the user is asked first, as for any change since loading.
    saveAnsweringYes(w);
    EXPECT_EQ(stored("Guardraillen"), "2000");
}

// 图文档管理 follows another client's documents and categories: the
// current project and the chosen category stay.
TEST_P(LiveRefreshTest, TheDocumentsWindowFollowsAnotherClientsUploads)
{
    const int other = insertTestProject(*dm, userID, QStringLiteral("二号楼"));
    Tfrm_mapDocumentManage w(*ctx);
    w.resize(1000, 640);
    w.show();
    ASSERT_TRUE(w.selectProject(projectID));
    ASSERT_EQ(w.documentGrid()->rowCount(), 0);
    prompt.clear();
    const auto upload = [&](int project, const char* name) {
        elsewhere([&](TDM& db) {
            db.run("INSERT INTO projectMapDocument (mapDocumentTypeID, ProjectID, mapDocumentTypeName, PojectName,"
                   " mapDocumentName, DocumentPathFileName) VALUES (1, ?, ?, ?, ?, ?)",
                   {project, QStringLiteral("图纸"), QStringLiteral("阳光花园"), QString::fromUtf8(name),
                    QStringLiteral("/tmp/") + QString::fromUtf8(name)});
        });
    };
    upload(projectID, "立面图.pdf");
    ASSERT_TRUE(waitUntil([&] { return w.documentGrid()->rowCount() == 1; }, 1500));
    EXPECT_EQ(w.documentGrid()->currentValue("mapDocumentName").toString(), QStringLiteral("立面图.pdf"));
    // Another project's upload leaves the list as it is.
    upload(other, "别的.pdf");
    idleFor(2 * ChangeWatch::kPollMs);
    EXPECT_EQ(w.documentGrid()->rowCount(), 1);
    EXPECT_EQ(w.projectGrid()->currentValue("projectID").toInt(), projectID);

    // A new category appears in the tree.
    const int categories = w.categoryTree()->topLevelItemCount() ? w.categoryTree()->topLevelItem(0)->childCount() : 0;
    elsewhere([&](TDM& db) {
        db.run("INSERT INTO mapDocumentCate (parent_ID, name) VALUES ((SELECT MIN(mapDocumentTypeID) FROM mapDocumentCate), ?)",
               {QStringLiteral("合同")});
    });
    ASSERT_TRUE(waitUntil([&] { return w.categoryTree()->topLevelItem(0)->childCount() == categories + 1; }, 1500));
    EXPECT_TRUE(prompt.log.empty()) << "a refresh never speaks";
}

// 工程管理 shows another client's new project and keeps its current row.
TEST_P(LiveRefreshTest, TheProjectListFollowsAnotherClient)
{
    Tfrm_Quellar w(*ctx);
    w.show();
    ASSERT_EQ(w.grid()->rowCount(), 1);
    prompt.clear();
    elsewhere([&](TDM& db) {
        db.run("INSERT INTO mainProject (proJectName, userID) VALUES (?, ?)", {QStringLiteral("二号楼"), userID});
    });
    ASSERT_TRUE(waitUntil([&] { return w.grid()->rowCount() == 2; }, 1500));
    EXPECT_EQ(w.grid()->currentValue("projectID").toInt(), projectID);
    EXPECT_TRUE(prompt.log.empty());
}

// The warning as the program shows it: a message box over the editor.
INSTANTIATE_DB_TEST(LiveRefreshTest);

// One picture is enough: on the server the workshop shares.
class LiveRefreshScreenshot : public LiveRefreshTest {};

TEST_P(LiveRefreshScreenshot, EditorsWarning)
{
    const int id = saveBillThroughTheEditor("7");
    MessageBoxPrompt boxes;
    AppContext boxCtx{*dm, boxes, session, config, ctx->makeStore};
    boxCtx.changes = watch.get();
    Tfrm_editFeeding w(boxCtx, id);
    boxes.setParent(&w);
    w.resize(1400, 900);
    w.show();
    QApplication::processEvents();

    QString shown;
    QString path;
    QTimer grabber;
    grabber.setInterval(20);
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !shown.isEmpty())
            return;
        shown = box->text();
        QApplication::processEvents();
        QPixmap shot = w.grab();
        const QPixmap boxShot = box->grab();
        // Offscreen windows have no frame: the box gets a plain one with its title.
        const int titleHeight = 26;
        const QRect frame((shot.width() - boxShot.width()) / 2 - 1, (shot.height() - boxShot.height()) / 2 - titleHeight,
                          boxShot.width() + 2, boxShot.height() + titleHeight + 1);
        QPainter painter(&shot);
        painter.fillRect(frame.translated(4, 4), QColor(0, 0, 0, 60));
        painter.fillRect(frame, QColor(0xd8, 0xdc, 0xe2));
        painter.setPen(QColor(0x60, 0x66, 0x70));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(frame.adjusted(8, 0, 0, 0).topLeft() + QPoint(0, titleHeight - 8), box->windowTitle());
        painter.drawPixmap(frame.left() + 1, frame.top() + titleHeight, boxShot);
        painter.end();
        QString dir = qEnvironmentVariable("GUARDRAIL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            dir = QDir::temp().filePath("guardrail-screenshots");
        QDir().mkpath(dir);
        path = QDir(dir).filePath("live-editor-warning.png");
        shot.save(path);
        box->accept();
    });
    grabber.start();
    elsewhere([&](TDM& db) { db.run("UPDATE DetailBill SET remark = ? WHERE DetailBillID = ?", {"李四改的", id}); });
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 2000));
    EXPECT_EQ(shown, kChangedElsewhereText.arg(kStraightBillNoun));
    EXPECT_FALSE(QImage(path).isNull());
}

INSTANTIATE_TEST_SUITE_P(Db, LiveRefreshScreenshot, ::testing::Values(Backend::Postgres), backendName);
