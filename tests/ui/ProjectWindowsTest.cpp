#include "UiFixture.h"
#include "Screenshot.h"

#include "data/Lookups.h"
#include "data/Projects.h"
#include "ui/grid/DataGrid.h"
#include "ui/projects/Tfrm_Quellar.h"
#include "ui/projects/Tfrm_addProject.h"
#include "ui/projects/Tfrm_editProject.h"
#include "ui/shell/Tfrm_login.h"
#include "data/Users.h"
#include "ui/projects/Tfrm_openProject.h"
#include "ui/workspace/Tfrm_Feeding.h"

#include <QDateEdit>
#include <QSettings>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
const QString kHasBills = QStringLiteral("该工程已经下单，不能删除！请先删除该工程的下单数据。");

int rowOfProject(const DataGrid* grid, int projectID)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->records().value(r, "projectID").toInt() == projectID)
            return r;
    return -1;
}
} // namespace

class ProjectWindowsTest : public UiTest {
protected:
    int count(const QString& sql, const QVariantList& params = {}) { return dm->scalar(sql, params).toInt(); }
};

TEST_P(ProjectWindowsTest, AProjectWithBillsCannotBeDeleted)
{
    const int withBills = insertTestProject(*dm, userID, QStringLiteral("有下料单"));
    const int empty = insertTestProject(*dm, userID, QStringLiteral("空工程"));
    insertTestProject(*dm, insertTestUser(*dm, "bob", "Bob"), QStringLiteral("别人的"));
    insertTestBill(*dm, withBills, {"1"});

    Tfrm_Quellar w(*ctx);
    ASSERT_EQ(w.grid()->rowCount(), 2);   // only the user's own projects

    w.grid()->setCurrentRecord(rowOfProject(w.grid(), withBills));
    w.deleteClick();
    EXPECT_EQ(prompt.texts(), QStringList{kHasBills});   // refused before any question
    EXPECT_TRUE(projectHasBills(*dm, withBills));
    EXPECT_EQ(w.grid()->rowCount(), 2);

    // No: nothing happens; Yes: the project goes.
    prompt.clear();
    prompt.answers = {false, true};
    w.grid()->setCurrentRecord(rowOfProject(w.grid(), empty));
    w.deleteClick();
    EXPECT_EQ(w.grid()->rowCount(), 2);
    w.grid()->setCurrentRecord(rowOfProject(w.grid(), empty));
    w.deleteClick();
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(rowOfProject(w.grid(), empty), -1);
    EXPECT_EQ(countRows(*dm, "mainProject", "projectID", withBills), 1);
}

// Another client saves a bill to the project while the question is open.
TEST_P(ProjectWindowsTest, ABillSavedWhileTheDeleteIsAskedKeepsItsProject)
{
    struct BillMeanwhile : ScriptedPrompt {
        std::function<void()> meanwhile;
        bool question(const QString& text) override
        {
            meanwhile();
            return ScriptedPrompt::question(text);
        }
    } asking;
    const int project = insertTestProject(*dm, userID, QStringLiteral("空工程"));
    std::unique_ptr<TDM> other = openSecondClient();
    asking.meanwhile = [&] { insertTestBill(*other, project, {"1"}); };
    AppContext context{*dm, asking, session, config, ctx->makeStore};

    Tfrm_Quellar w(context);
    ASSERT_EQ(w.grid()->rowCount(), 1);
    w.deleteClick();
    EXPECT_EQ(asking.last(), kHasBills);
    EXPECT_EQ(countRows(*dm, "mainProject", "projectID", project), 1);
    EXPECT_EQ(w.grid()->rowCount(), 1);
}

TEST_P(ProjectWindowsTest, DeletingFromAnEmptyListSaysThereIsNoRecord)
{
    Tfrm_Quellar w(*ctx);
    EXPECT_EQ(w.grid()->rowCount(), 0);
    w.deleteClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("当前没有记录")});
}

TEST_P(ProjectWindowsTest, SearchShowsMatchingProjectsAndAnEmptyGridForNoMatch)
{
    insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
    insertTestProject(*dm, userID, QStringLiteral("滨江一号"));
    Tfrm_Quellar w(*ctx);
    w.searchEdit()->setText(QStringLiteral(" 花园 "));
    w.queryByName();
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->records().text(0, "proJectName"), QStringLiteral("阳光花园"));
    w.searchEdit()->setText("zzz");
    w.queryByName();
    EXPECT_EQ(w.grid()->rowCount(), 0);
}

TEST_P(ProjectWindowsTest, ALostConnectionEmptiesTheListWithTheConnectionMessage)
{
    insertTestProject(*dm, userID, "P");
    Tfrm_Quellar w(*ctx);
    ASSERT_EQ(w.grid()->rowCount(), 1);
    dm->close();
    w.queryByName();
    EXPECT_EQ(prompt.texts(), QStringList{kDbErrorText});
    EXPECT_EQ(w.grid()->rowCount(), 0);
}

TEST_P(ProjectWindowsTest, AddProjectRequiresANameAndStoresTheDialogsValues)
{
    Tfrm_Quellar w(*ctx);
    whenModal<Tfrm_addProject>([this](Tfrm_addProject* d) {
        EXPECT_EQ(d->startDateEdit()->date(), QDate::currentDate());
        d->nameEdit()->setText("   ");
        d->saveClick();
        EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("工程名称不能为空")});
        EXPECT_TRUE(d->isVisible());
        d->nameEdit()->setText(QStringLiteral(" 御景湾 "));
        d->startDateEdit()->setDate(QDate(2026, 5, 1));
        d->endDateEdit()->setDate(QDate(2026, 6, 1));
        d->descEdit()->setText(QStringLiteral("三期"));
        d->remarkEdit()->setText(QStringLiteral("加急 'A'"));
        d->saveClick();
        EXPECT_FALSE(d->isVisible());
    });
    w.addClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("操作成功"));
    ASSERT_EQ(w.grid()->rowCount(), 1);
    const RecordSet& rs = w.grid()->records();
    EXPECT_EQ(rs.text(0, "proJectName"), QStringLiteral("御景湾"));
    EXPECT_EQ(rs.text(0, "startDate"), "2026-05-01");
    EXPECT_EQ(rs.text(0, "endDate"), "2026-06-01");
    EXPECT_EQ(rs.text(0, "projectDesc"), QStringLiteral("三期"));
    EXPECT_EQ(rs.text(0, "remark"), QStringLiteral("加急 'A'"));
    EXPECT_EQ(rs.text(0, "username"), QStringLiteral("张三"));
}

TEST_P(ProjectWindowsTest, EditProjectChangesNameDatesDescriptionAndRemark)
{
    const int id = insertTestProject(*dm, userID, QStringLiteral("自己的工程"), QStringLiteral("旧备注"));
    const int other = insertTestProject(*dm, userID, QStringLiteral("另一个"));
    Tfrm_Quellar w(*ctx);
    w.grid()->setCurrentRecord(rowOfProject(w.grid(), id));
    whenModal<Tfrm_editProject>([this](Tfrm_editProject* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改工程"));
        EXPECT_EQ(d->nameEdit()->text(), QStringLiteral("自己的工程"));
        EXPECT_EQ(d->startDateEdit()->date(), QDate(2026, 3, 1));
        EXPECT_EQ(d->endDateEdit()->date(), QDate(2026, 4, 15));
        EXPECT_EQ(d->remarkEdit()->text(), QStringLiteral("旧备注"));
        d->nameEdit()->setText(QStringLiteral(" 御景湾'二期 "));
        d->startDateEdit()->setDate(QDate(2026, 5, 2));
        d->endDateEdit()->setDate(QDate(2026, 5, 2));   // the same day is fine
        d->descEdit()->setText(QStringLiteral("二期"));
        d->remarkEdit()->clear();
        d->saveClick();
        EXPECT_FALSE(d->isVisible());
    });
    w.editClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("操作成功")});
    const RecordSet& rs = w.grid()->records();
    const int row = rowOfProject(w.grid(), id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(rs.text(row, "proJectName"), QStringLiteral("御景湾'二期"));
    EXPECT_EQ(rs.text(row, "startDate"), "2026-05-02");
    EXPECT_EQ(rs.text(row, "endDate"), "2026-05-02");
    EXPECT_EQ(rs.text(row, "projectDesc"), QStringLiteral("二期"));
    EXPECT_EQ(rs.text(row, "remark"), "");
    EXPECT_EQ(rs.text(row, "username"), QStringLiteral("张三"));
    EXPECT_EQ(rs.text(rowOfProject(w.grid(), other), "proJectName"), QStringLiteral("另一个"));

    // Cancelled: nothing changes.
    prompt.clear();
    whenModal<Tfrm_editProject>([](Tfrm_editProject* d) { d->nameEdit()->setText("x"); });
    w.editClick();
    EXPECT_TRUE(prompt.log.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM mainProject WHERE proJectName = ?", {QStringLiteral("御景湾'二期")}), 1);
}

TEST_P(ProjectWindowsTest, BothProjectDialogsRefuseAnEmptyNameAndADeliveryBeforeTheOrder)
{
    const int id = insertTestProject(*dm, userID, QStringLiteral("自己的工程"));
    Tfrm_Quellar w(*ctx);
    w.grid()->setCurrentRecord(rowOfProject(w.grid(), id));
    struct Refusal {
        const char* name;
        QDate start, end;
        QString message;
    };
    const Refusal refusals[] = {
        {"   ", {2026, 5, 1}, {2026, 6, 1}, QStringLiteral("工程名称不能为空")},
        {"\t", {2026, 5, 1}, {2026, 6, 1}, QStringLiteral("工程名称不能为空")},
        {"新名称", {2026, 5, 2}, {2026, 5, 1}, QStringLiteral("工程发货日期不能早于工程下单日期")},
    };
    const auto tryAll = [&](ProjectForm* d) {
        for (const Refusal& r : refusals) {
            prompt.clear();
            d->nameEdit()->setText(QString::fromUtf8(r.name));
            d->startDateEdit()->setDate(r.start);
            d->endDateEdit()->setDate(r.end);
            d->saveClick();
            EXPECT_EQ(prompt.texts(), QStringList{r.message}) << r.name;
            EXPECT_TRUE(d->isVisible());
        }
    };
    whenModal<Tfrm_addProject>([&](Tfrm_addProject* d) { tryAll(d); });
    w.addClick();
    whenModal<Tfrm_editProject>([&](Tfrm_editProject* d) { tryAll(d); });
    w.editClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM mainProject"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM mainProject WHERE proJectName = ?", {QStringLiteral("自己的工程")}), 1);

    // 修改 with no project listed.
    dm->run("DELETE FROM mainProject");
    w.RefreshGrid();
    prompt.clear();
    w.editClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("当前没有记录！")});
}

// 打开工程 opens wide enough for every column, a long description included
// (as far as the screen goes; beyond that the row's tip shows it whole).
TEST_P(ProjectWindowsTest, OpenProjectShowsTheWholeDescription)
{
    const QString description = QStringLiteral("南北两栋阳台护栏，含转角与玻璃栏板，十二月底前发货");
    const int project = insertTestProject(*dm, userID, QStringLiteral("长描述"));
    dm->run("UPDATE mainProject SET projectDesc = ? WHERE projectID = ?", {description, project});
    Tfrm_openProject d(*ctx);
    d.show();
    QApplication::processEvents();
    QTreeWidget* list = d.list();
    ASSERT_EQ(list->headerItem()->text(7), QStringLiteral("工程编号"));
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(4) == description)
            row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->toolTip(4), description);
    const bool allInView = list->header()->length() <= list->viewport()->width();
    const bool screenWide = d.width() >= d.screen()->availableGeometry().width();
    EXPECT_TRUE(allInView || screenWide) << d.width() << " " << list->header()->length();
    EXPECT_GE(list->columnWidth(4), list->fontMetrics().horizontalAdvance(description));
}

TEST_P(ProjectWindowsTest, DoubleClickTicksTheRowAndOpensTheTickedProjects)
{
    const int first = insertTestProject(*dm, userID, QStringLiteral("一号"));
    const int second = insertTestProject(*dm, userID, QStringLiteral("二号"));
    Tfrm_Feeding w(*ctx);
    whenModal<Tfrm_openProject>([&](Tfrm_openProject* d) {
        ASSERT_TRUE(d->tickProject(first));
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < d->list()->topLevelItemCount(); ++i)
            if (d->list()->topLevelItem(i)->text(7).toInt() == second)
                row = d->list()->topLevelItem(i);
        ASSERT_NE(row, nullptr);
        const QPoint at = d->list()->visualItemRect(row).center();
        // A double-click arrives as a click followed by the double-click.
        QTest::mouseClick(d->list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d->list()->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(row->checkState(0), Qt::Checked);
        EXPECT_FALSE(d->isVisible());
    });
    w.openProjectClick();
    EXPECT_EQ(session.OpenedProjectIDs, (QList<int>{first, second}));
    ASSERT_EQ(w.projectTree()->topLevelItemCount(), 1);
    EXPECT_EQ(w.projectTree()->topLevelItem(0)->childCount(), 2);
}

TEST_P(ProjectWindowsTest, TheProjectsOpenAtTheLastSessionAreOpenedAgainAtLogin)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tempDir.path());
    dm->run("UPDATE projectuser SET passwd = ? WHERE userID = ?", {hashPassword("pw"), userID});
    const int kept = insertTestProject(*dm, userID, QStringLiteral("保留"));
    const int gone = insertTestProject(*dm, userID, QStringLiteral("将删除"));
    insertTestProject(*dm, userID, QStringLiteral("没打开"));
    {
        Tfrm_Feeding w(*ctx);
        whenModal<Tfrm_openProject>([&](Tfrm_openProject* d) {
            d->tickProject(gone);
            d->tickProject(kept);
            d->openClick();
        });
        w.openProjectClick();
    }
    deleteProject(*dm, gone);

    // Another user of the same client has his own list.
    const int bob = insertTestUser(*dm, "bob", QStringLiteral("李四"));
    dm->run("UPDATE projectuser SET passwd = ? WHERE userID = ?", {hashPassword("pw"), bob});
    struct Case {
        const char* login;
        QList<int> reopened;
    };
    for (const Case& c : {Case{"alice", {kept}}, Case{"bob", {}}}) {
        SCOPED_TRACE(c.login);
        session = Session();
        Tfrm_login login(*ctx);
        login.Edit1->setText(c.login);
        login.Edit2->setText("pw");
        ASSERT_TRUE(login.BitBtn1Click());
        EXPECT_EQ(session.OpenedProjectIDs, c.reopened);
        Tfrm_Feeding w(*ctx);
        if (c.reopened.isEmpty()) {
            EXPECT_EQ(w.projectTree()->topLevelItemCount(), 0);
            continue;
        }
        ASSERT_EQ(w.projectTree()->topLevelItemCount(), 1);
        ASSERT_EQ(w.projectTree()->topLevelItem(0)->childCount(), 1);
        EXPECT_EQ(w.projectTree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("保留"));
    }
}

TEST_P(ProjectWindowsTest, OpenProjectDialogFillsTheWorkspaceTree)
{
    const int bob = insertTestUser(*dm, "bob", QStringLiteral("李四"));
    const int own = insertTestProject(*dm, userID, QStringLiteral("自己的工程"));
    const int granted = insertTestProject(*dm, bob, QStringLiteral("授权的工程"));
    insertTestProject(*dm, bob, QStringLiteral("看不到的工程"));
    grantTestProject(*dm, userID, granted);

    Tfrm_Feeding w(*ctx);
    EXPECT_EQ(w.projectTree()->topLevelItemCount(), 0);
    whenModal<Tfrm_openProject>([&](Tfrm_openProject* d) {
        ASSERT_EQ(d->list()->topLevelItemCount(), 2);
        // A search without a match keeps the list; one with a match refills it.
        d->searchEdit()->setText("zzz");
        d->queryByName();
        EXPECT_EQ(d->list()->topLevelItemCount(), 2);
        d->searchEdit()->setText(QStringLiteral("授权"));
        d->queryByName();
        ASSERT_EQ(d->list()->topLevelItemCount(), 1);
        EXPECT_EQ(d->list()->topLevelItem(0)->text(6), QStringLiteral("李四"));
        d->searchEdit()->clear();
        d->queryByName();
        EXPECT_TRUE(d->tickProject(own));
        EXPECT_TRUE(d->tickProject(granted));
        d->openClick();
    });
    w.openProjectClick();

    EXPECT_EQ(session.OpenedProjectIDs.size(), 2);
    EXPECT_TRUE(session.OpenedProjectIDs.contains(own));
    EXPECT_TRUE(session.OpenedProjectIDs.contains(granted));
    ASSERT_EQ(w.projectTree()->topLevelItemCount(), 1);
    const QTreeWidgetItem* root = w.projectTree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("工程项目"));
    ASSERT_EQ(root->childCount(), 2);
    const QTreeWidgetItem* first = root->child(0);
    EXPECT_EQ(first->text(0), QStringLiteral("自己的工程"));
    ASSERT_EQ(first->childCount(), 4);
    EXPECT_TRUE(first->child(0)->text(0).startsWith(QStringLiteral("创建日期:20")));
    EXPECT_EQ(first->child(1)->text(0), QStringLiteral("下单日期:2026-03-01"));
    EXPECT_EQ(first->child(2)->text(0), QStringLiteral("发货日期:2026-04-15"));
    EXPECT_EQ(first->child(3)->text(0), QStringLiteral("创建人:张三"));
    EXPECT_EQ(root->child(1)->child(3)->text(0), QStringLiteral("创建人:李四"));
    EXPECT_TRUE(first->isExpanded());

    // Closing the dialog without opening leaves the tree empty and the list as it was.
    whenModal<Tfrm_openProject>([](Tfrm_openProject* d) { d->reject(); });
    w.openProjectClick();
    EXPECT_EQ(w.projectTree()->topLevelItemCount(), 0);
    EXPECT_EQ(session.OpenedProjectIDs.size(), 2);

    // Nothing ticked: the tree holds the root only.
    whenModal<Tfrm_openProject>([](Tfrm_openProject* d) { d->openClick(); });
    w.openProjectClick();
    EXPECT_TRUE(session.OpenedProjectIDs.isEmpty());
    ASSERT_EQ(w.projectTree()->topLevelItemCount(), 1);
    EXPECT_EQ(w.projectTree()->topLevelItem(0)->childCount(), 0);
}

TEST_P(ProjectWindowsTest, ProjectWindowsScreenshot)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "one picture is enough";
    const int bob = insertTestUser(*dm, "bob", QStringLiteral("李四"));
    const QStringList names = {QStringLiteral("阳光花园三期"), QStringLiteral("滨江一号楼"),
                               QStringLiteral("御景湾A区"), QStringLiteral("金色家园")};
    for (const QString& n : names)
        insertTestProject(*dm, userID, n, QStringLiteral("阳台护栏"));
    grantTestProject(*dm, userID, insertTestProject(*dm, bob, QStringLiteral("城南小区(授权)")));

    Tfrm_Quellar w(*ctx);
    w.grid()->FitGridColumns(5);
    saveScreenshot(&w, "projects-list", QSize(1000, 420));

    Tfrm_addProject add(*ctx);
    add.show();
    add.nameEdit()->setText(QStringLiteral("翠湖天地"));
    add.descEdit()->setText(QStringLiteral("阳台护栏 120 套"));
    saveScreenshot(&add, "projects-add", QSize());

    Tfrm_openProject open(*ctx);
    open.tickProject(w.grid()->records().value(0, "projectID").toInt());
    saveScreenshot(&open, "projects-open", QSize(900, 360));
}

// A NUL or a text over its box's limit is refused with the message naming
// the box; the dialog stays open and nothing is stored, on both databases.
TEST_P(ProjectWindowsTest, AddProjectRefusesControlCharactersAndOverlongTexts)
{
    const struct {
        const char* name;
        QLineEdit* (Tfrm_addProject::*box)() const;
        QString text;
        QString message;
    } cases[] = {
        {"NUL in the name", &Tfrm_addProject::nameEdit, QStringLiteral("御景") + QChar(0) + QStringLiteral("湾"),
         QStringLiteral("工程名称不能包含空字符（NUL）")},
        {"long name", &Tfrm_addProject::nameEdit, QString(201, QChar(0x697C)), QStringLiteral("工程名称不能超过200个字符")},
        {"long remark", &Tfrm_addProject::remarkEdit, QString(2001, 'x'), QStringLiteral("备注不能超过2000个字符")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tfrm_addProject d(*ctx);
        d.show();
        d.nameEdit()->setText(QStringLiteral("御景湾"));
        (d.*c.box)()->setText(c.text);
        prompt.clear();
        d.saveClick();
        EXPECT_EQ(prompt.texts(), QStringList{c.message});
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM mainProject").toInt(), 0);
    }
}

INSTANTIATE_DB_TEST(ProjectWindowsTest);
