#include "UiFixture.h"
#include "Screenshot.h"

#include "data/Lookups.h"
#include "ui/grid/DataGrid.h"
#include "ui/workspace/Tfrm_Feeding.h"
#include "ui/workspace/Tfrm_addSummaryBindParts.h"

#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QTabWidget>
#include <QSet>
#include <QTreeWidget>

using Dialog = Tfrm_addSummaryBindParts;

class SummaryBindPartsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        projectID = insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
        bill = insertTestBill(*dm, projectID, {"1", "2400", "1100"});
        insertTestBill(*dm, projectID, {"2", "3000", "1200"});
        insertTestBinding(*dm, projectID, QStringLiteral("立柱"), 8);
        session.CurrentProjectID = projectID;
    }

    // Clicks the first part of the tab's parts list.
    static void pickPart(Dialog& d, Dialog::Tab t, int row = 0)
    {
        d.tab(t).parts->setCurrentRecord(row);
        d.partClick(t);
    }

    static void fill(Dialog& d, Dialog::Tab t, const QString& nodes, const QString& perNode)
    {
        d.tab(t).nodes->setText(nodes);
        d.tab(t).perNode->setText(perNode);
    }

    int bindings() { return dm->scalar("select count(*) from mountBindParts where projectID = ?", {projectID}).toInt(); }

    int projectID = 0, bill = 0;
};

// Enter in a box of the shown dialog: the name box searches, every other box
// leaves the numbers as typed (no button is pressed by it).
TEST_P(SummaryBindPartsTest, EnterChangesNoNumberAndSearchesInTheNameBox)
{
    Dialog d(*ctx);
    d.show();
    const Dialog::GroupTab& g = d.tab(Dialog::Handrail);
    fill(d, Dialog::Handrail, "10", "2");
    ASSERT_EQ(g.total->text(), "20");
    for (QWidget* w : QList<QWidget*>{g.nodes, g.perNode, g.total, g.remark, g.partsModel}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
    EXPECT_EQ(g.nodes->text(), "10");
    EXPECT_EQ(g.total->text(), "20");
    EXPECT_EQ(bindings(), 1);

    ASSERT_GT(g.parts->rowCount(), 0);
    g.search->setFocus();
    QTest::keyClicks(g.search, "no-such-part");
    QTest::keyClick(g.search, Qt::Key_Return);
    EXPECT_EQ(g.parts->rowCount(), 0);
    EXPECT_EQ(g.nodes->text(), "10");
    EXPECT_TRUE(prompt.log.empty()) << prompt.texts().join('|').toStdString();
}

TEST_P(SummaryBindPartsTest, OpensWithTheProjectsBillsSummariesTotalsPartsAndBindings)
{
    Dialog d(*ctx);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("汇总统计方式绑定配件"));
    EXPECT_TRUE(d.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(d.billsGrid()->rowCount(), 2);
    EXPECT_EQ(d.bindingsGrid()->rowCount(), 1);
    EXPECT_EQ(d.bindingsGrid()->records().text(0, "bindmode"), QStringLiteral("立柱"));
    const QStringList tabs{QStringLiteral("面管安装"), QStringLiteral("立柱安装"), QStringLiteral("横杆安装"),
                           QStringLiteral("竖杆安装"), QStringLiteral("其他")};
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(d.groupTabs()->tabText(i), tabs[i]);
    for (Dialog::Tab t : {Dialog::Handrail, Dialog::Column, Dialog::Crosspiece, Dialog::Standpipe}) {
        EXPECT_GT(d.tab(t).summary->rowCount(), 0) << t;
        EXPECT_GT(d.tab(t).parts->rowCount(), 0) << t;
        for (int r = 0; r < d.tab(t).parts->rowCount(); ++r)
            EXPECT_EQ(d.tab(t).parts->records().value(r, "PartsTypeID").toInt(), d.tab(t).partsTypeID);
        EXPECT_TRUE(d.tab(t).nodes->text().isEmpty());
        EXPECT_EQ(d.tab(t).craftList->currentIndex(), -1);
        EXPECT_GT(d.tab(t).craftList->count(), 0);
    }
    const struct {
        const char* lookup;
        QString (*read)(TDM&, int);
    } totals[] = {{"getGuardrailSets", getGuardrailSets},     {"getHandrailPieces", getHandrailPieces},
                  {"getColumnTotal", getColumnTotal},         {"getBayTotal", getBayTotal},
                  {"getCrosspiecePieces", getCrosspiecePieces}, {"getStandpipeTotal", getStandpipeTotal}};
    for (const auto& c : totals) {
        ASSERT_NE(d.totalBox(c.lookup), nullptr) << c.lookup;
        EXPECT_EQ(d.totalBox(c.lookup)->text(), c.read(*dm, projectID)) << c.lookup;
    }
    EXPECT_EQ(d.totalBox("getGuardrailSets")->text(), "4");
    EXPECT_EQ(d.typeTree()->topLevelItem(0)->text(0), QStringLiteral("配件类别"));
    EXPECT_TRUE(prompt.log.empty()) << prompt.texts().join('|').toStdString();
}

TEST_P(SummaryBindPartsTest, TotalFollowsNodesTimesPerNodeAndTimes2)
{
    Dialog d(*ctx);
    auto& g = d.tab(Dialog::Handrail);
    fill(d, Dialog::Handrail, "12", "2");
    EXPECT_EQ(g.total->text(), "24");
    d.times2Click(Dialog::Handrail);
    EXPECT_EQ(g.nodes->text(), "24");
    EXPECT_EQ(g.total->text(), "48");

    // A double-clicked total becomes the node count.
    d.copyTotal(Dialog::Handrail, d.totalBox("getGuardrailSets"));
    EXPECT_EQ(g.nodes->text(), "4");
    EXPECT_EQ(g.total->text(), "8");

    // Picking a part puts its per-node use into 节点单位数量.
    pickPart(d, Dialog::Handrail);
    EXPECT_EQ(d.selectedPartID(), d.tab(Dialog::Handrail).parts->currentText("partsID"));
    EXPECT_EQ(g.perNode->text(), d.tab(Dialog::Handrail).parts->currentText("usenumMount"));

    // Text that is not a whole number leaves the total as it was and says so.
    prompt.clear();
    g.total->setText("8");
    g.nodes->setText("x");
    EXPECT_EQ(g.total->text(), "8");
    EXPECT_EQ(prompt.log.size(), 1u);
    g.nodes->clear();   // an empty count is no error
    EXPECT_EQ(prompt.log.size(), 1u);
}

TEST_P(SummaryBindPartsTest, BindRefusesDuplicatesAndEmptyFieldsInOrder)
{
    Dialog d(*ctx);
    pickPart(d, Dialog::Handrail);
    const struct {
        QString nodes, perNode, total, message;
    } cases[] = {
        {"", "2", "", QStringLiteral("安装节点数量不能为空")},
        {"12", "", "", QStringLiteral("节点单位用量不能为空")},
    };
    for (const auto& c : cases) {
        prompt.clear();
        d.tab(Dialog::Handrail).total->clear();
        fill(d, Dialog::Handrail, c.nodes, c.perNode);
        d.bindClick(Dialog::Handrail);
        EXPECT_EQ(prompt.texts(), QStringList{c.message});
    }
    prompt.clear();
    fill(d, Dialog::Handrail, "12", "2");
    d.tab(Dialog::Handrail).total->clear();
    d.bindClick(Dialog::Handrail);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("当前总量不能为空")});
    EXPECT_EQ(bindings(), 1);

    prompt.clear();
    d.tab(Dialog::Handrail).nodes->clear();   // the total follows the next change
    fill(d, Dialog::Handrail, "12", "2");
    EXPECT_EQ(d.tab(Dialog::Handrail).total->text(), "24");
    d.tab(Dialog::Handrail).remark->setText(QStringLiteral(" 左侧 "));
    d.bindClick(Dialog::Handrail);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("操作成功")});
    EXPECT_EQ(d.bindingsGrid()->rowCount(), 2);
    EXPECT_EQ(dm->scalar("select UseCount from mountBindParts where projectID = ? and bindmode = ?",
                         {projectID, QStringLiteral("扶手")})
                  .toDouble(),
              24.0);
    EXPECT_EQ(dm->scalar("select remark from mountBindParts where projectID = ? and bindmode = ?",
                         {projectID, QStringLiteral("扶手")})
                  .toString(),
              QStringLiteral("左侧"));

    // The same part in the same group again: refused before the field checks.
    prompt.clear();
    d.tab(Dialog::Handrail).nodes->clear();
    d.bindClick(Dialog::Handrail);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("已经存在该配件，可以解除绑定后更改数量！")});
    EXPECT_EQ(bindings(), 2);

    // The selected part stays across tabs: the same part under 其他 is a new binding.
    prompt.clear();
    d.tab(Dialog::Other).total->setText("5");
    d.bindClick(Dialog::Other);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("操作成功")});
    EXPECT_EQ(bindings(), 3);
}

TEST_P(SummaryBindPartsTest, UnbindRemovesTheCurrentRowOfTheBindingsGridOnlyAfterYes)
{
    Dialog d(*ctx);
    pickPart(d, Dialog::Crosspiece);
    fill(d, Dialog::Crosspiece, "3", "2");
    d.bindClick(Dialog::Crosspiece);
    ASSERT_EQ(d.bindingsGrid()->rowCount(), 2);
    d.bindingsGrid()->setCurrentRecord(1);
    const int current = d.bindingsGrid()->currentValue("mountBindPartsID").toInt();

    prompt.clear();
    prompt.answers = {false};
    d.unbindClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("确定要解除配件绑定吗?")});
    EXPECT_EQ(bindings(), 2);

    prompt.answers = {true};
    d.groupTabs()->setCurrentIndex(Dialog::Other);   // whatever tab shows
    d.unbindClick();
    EXPECT_EQ(countRows(*dm, "mountBindParts", "mountBindPartsID", current), 0);
    EXPECT_EQ(d.bindingsGrid()->rowCount(), 1);
    prompt.answers = {true};
    d.unbindClick();
    EXPECT_EQ(d.bindingsGrid()->rowCount(), 0);
    prompt.clear();
    d.unbindClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("当前没有记录")});
}

TEST_P(SummaryBindPartsTest, SummaryRowAndOtherTypeAndSearch)
{
    Dialog d(*ctx);
    d.tab(Dialog::Column).summary->setCurrentRecord(0);
    d.summaryClick(Dialog::Column);
    const QString model = d.tab(Dialog::Column).summary->currentText("modename");
    EXPECT_EQ(d.tab(Dialog::Column).model->currentText(), model);
    EXPECT_EQ(d.tab(Dialog::Column).partsModel->text(), getMaterialType(*dm, model, 12));

    QTreeWidgetItem* type = d.typeTree()->topLevelItem(0)->child(1);
    d.typeClick(type);
    EXPECT_EQ(d.groupTabs()->tabText(Dialog::Other), type->text(0) + QStringLiteral("----预绑定的配件"));
    EXPECT_GT(d.tab(Dialog::Other).parts->rowCount(), 0);

    const QString name = d.tab(Dialog::Handrail).parts->records().text(0, "partsName");
    d.tab(Dialog::Handrail).search->setText(' ' + name.left(2) + ' ');
    d.searchClick(Dialog::Handrail);
    const RecordSet found = d.tab(Dialog::Handrail).parts->records();
    ASSERT_GT(found.rowCount(), 0);
    for (int r = 0; r < found.rowCount(); ++r)
        EXPECT_TRUE(found.text(r, "partsName").contains(name.left(2)));
    d.tab(Dialog::Handrail).search->setText(QStringLiteral("没有这种配件"));
    d.searchClick(Dialog::Handrail);
    EXPECT_EQ(d.tab(Dialog::Handrail).parts->rowCount(), 0);
}

// 查找 on 其他 before a type is chosen searches the parts of every type;
// after a type click it searches within that type.
TEST_P(SummaryBindPartsTest, OtherTabSearchesEveryTypeUntilATypeIsChosen)
{
    Dialog d(*ctx);
    Dialog::GroupTab& other = d.tab(Dialog::Other);
    d.groupTabs()->setCurrentIndex(Dialog::Other);
    d.searchClick(Dialog::Other);
    const int allParts = dm->scalar("SELECT COUNT(*) FROM PartsTab").toInt();
    ASSERT_GT(allParts, 1);
    EXPECT_EQ(other.parts->rowCount(), allParts);
    QSet<int> types;
    for (int r = 0; r < other.parts->rowCount(); ++r)
        types << other.parts->records().value(r, "PartsTypeID").toInt();
    EXPECT_GT(types.size(), 1) << "parts of more than one type";

    const QString name = other.parts->records().text(allParts - 1, "partsName");
    other.search->setText(name);
    d.searchClick(Dialog::Other);
    ASSERT_GT(other.parts->rowCount(), 0);
    for (int r = 0; r < other.parts->rowCount(); ++r)
        EXPECT_TRUE(other.parts->records().text(r, "partsName").contains(name));

    // Within a chosen type only its parts.
    QTreeWidgetItem* type = d.typeTree()->topLevelItem(0)->child(0);
    d.typeClick(type);
    other.search->clear();
    d.searchClick(Dialog::Other);
    const int typeID = other.parts->records().value(0, "PartsTypeID").toInt();
    for (int r = 0; r < other.parts->rowCount(); ++r)
        EXPECT_EQ(other.parts->records().value(r, "PartsTypeID").toInt(), typeID);
    EXPECT_LT(other.parts->rowCount(), allParts);
}

TEST_P(SummaryBindPartsTest, WorkspaceButtonOpensItAndReloadsItsBindingsAfterClosing)
{
    Tfrm_Feeding w(*ctx);
    session.OpenedProjectIDs = {projectID};
    w.CreateProjectTree();
    QTreeWidgetItem* node = w.projectTree()->topLevelItem(0)->child(0);
    w.projectTree()->setCurrentItem(node);
    w.TreeView1Click(node);
    w.DBGrid3CellClick();
    ASSERT_EQ(w.bindingsGrid()->rowCount(), 1);
    prompt.clear();
    whenModal<Dialog>([](Dialog* d) {
        d->partClick(Dialog::Standpipe);
        d->tab(Dialog::Standpipe).nodes->setText("12");
        d->tab(Dialog::Standpipe).perNode->setText("2");
        d->bindClick(Dialog::Standpipe);
    });
    w.summaryBindClick();
    EXPECT_EQ(w.bindingsGrid()->rowCount(), 2);
}

TEST_P(SummaryBindPartsTest, BillClickShowsItsDiagramOrSaysItIsMissing)
{
    putDiagram(bill);
    Dialog d(*ctx);
    d.billsGrid()->setCurrentRecord(0);
    d.billClick();
    EXPECT_EQ(d.diagramCaption(), QStringLiteral("护栏:2400X1100分栏图"));
    EXPECT_TRUE(prompt.log.empty()) << prompt.texts().join('|').toStdString();
    d.billsGrid()->setCurrentRecord(1);
    d.billClick();
    EXPECT_EQ(d.diagramCaption(), QStringLiteral("护栏:3000X1200分栏图"));
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("没有找到分栏图！")});
    removeDiagram(bill);
}

TEST_P(SummaryBindPartsTest, SummaryBindPartsScreenshot)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "one picture is enough";
    Dialog d(*ctx);
    d.tab(Dialog::Handrail).parts->setCurrentRecord(0);
    d.partClick(Dialog::Handrail);
    d.tab(Dialog::Handrail).nodes->setText("12");
    saveScreenshot(&d, "summary-bind-parts", QSize(1280, 800));
}

INSTANTIATE_DB_TEST(SummaryBindPartsTest);
