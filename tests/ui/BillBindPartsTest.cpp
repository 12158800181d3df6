#include "UiFixture.h"
#include "Screenshot.h"

#include "data/ShippingSheetData.h"
#include "ui/grid/DataGrid.h"
#include "ui/workspace/Tfrm_Feeding.h"
#include "ui/workspace/Tfrm_billBindParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

class BillBindPartsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        projectID = insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
        bill = insertTestBill(*dm, projectID, {"1", "2400", "1100"});   // two sets
        other = insertTestBill(*dm, projectID, {"2", "3000", "1200"});
        screw = addPart(1, QStringLiteral("扶手螺丝"));
        base = addPart(2, QStringLiteral("立柱底座"));
        cap = addPart(2, QStringLiteral("立柱堵头"));
    }

    int addPart(int type, const QString& name)
    {
        return dm->scalar("insert into PartsTab (PartsTypeID, partsName, PartsModel, PartsQuality, PartsUsed, "
                          "usenumMount, Dusting, Remark) values (?, ?, 'M8', '304', '固定', 1, '喷粉', '备') "
                          "returning partsID",
                          {type, name})
            .toInt();
    }

    static void tick(Tfrm_billBindParts& d, int partsID)
    {
        QTreeWidget* list = d.partList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(Tfrm_billBindParts::kIdColumn).toInt() == partsID)
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }

    static QTreeWidgetItem* typeNode(Tfrm_billBindParts& d, const QString& name)
    {
        QTreeWidgetItem* root = d.typeTree()->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == name)
                return root->child(i);
        return nullptr;
    }

    int boundTo(int detailBillID) { return countRows(*dm, "billBindingParts", "DetailBillID", detailBillID); }

    int projectID = 0, bill = 0, other = 0, screw = 0, base = 0, cap = 0;
};

TEST_P(BillBindPartsTest, ListsUnboundPartsByTypeAndByName)
{
    Tfrm_billBindParts d(*ctx, bill, "2400X1100");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("护栏:2400X1100手动绑定配件及造型"));
    ASSERT_EQ(d.typeTree()->topLevelItemCount(), 1);
    EXPECT_EQ(d.typeTree()->topLevelItem(0)->text(0), QStringLiteral("配件类别"));
    EXPECT_TRUE(d.typeTree()->topLevelItem(0)->isExpanded());
    const QList<int> all = d.listedPartIDs();
    EXPECT_TRUE(all.contains(screw) && all.contains(base) && all.contains(cap));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // The row shows name, model, remark and ID.
    const QTreeWidgetItem* row = d.partList()->topLevelItem(int(all.indexOf(screw)));
    EXPECT_EQ(row->text(0), QStringLiteral("扶手螺丝"));
    EXPECT_EQ(row->text(1), "M8");
    EXPECT_EQ(row->text(2), QStringLiteral("备"));
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);

    QTreeWidgetItem* columns = typeNode(d, QStringLiteral("立柱配件"));
    ASSERT_NE(columns, nullptr);
    d.TreeView1Click(columns);
    QList<int> listed = d.listedPartIDs();
    EXPECT_TRUE(listed.contains(base) && listed.contains(cap));
    EXPECT_FALSE(listed.contains(screw));
    d.TreeView1Click(d.typeTree()->topLevelItem(0));   // the root changes nothing
    EXPECT_EQ(d.listedPartIDs(), listed);

    d.nameEdit()->setText(QStringLiteral(" 立柱底 "));   // every change lists again, trimmed
    listed = d.listedPartIDs();
    EXPECT_TRUE(listed.contains(base));
    EXPECT_FALSE(listed.contains(cap));
    EXPECT_FALSE(listed.contains(screw));
    d.nameEdit()->clear();
    EXPECT_EQ(d.listedPartIDs(), all);
    EXPECT_TRUE(prompt.log.empty());
}

TEST_P(BillBindPartsTest, BindsTheTickedPartsAndListsThemNoMore)
{
    {
        Tfrm_billBindParts d(*ctx, bill, "2400X1100");
        tick(d, screw);
        tick(d, cap);
        d.bindClick();
        EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("操作成功")});
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(boundTo(bill), 2);
    EXPECT_EQ(dm->scalar("select count(*) from billBindingParts where DetailBillID = ? and partsID = ?", {bill, cap})
                  .toInt(),
              1);

    Tfrm_billBindParts again(*ctx, bill, "2400X1100");
    EXPECT_FALSE(again.listedPartIDs().contains(screw));
    EXPECT_FALSE(again.listedPartIDs().contains(cap));
    EXPECT_TRUE(again.listedPartIDs().contains(base));
    Tfrm_billBindParts forOther(*ctx, other, "3000X1200");
    EXPECT_TRUE(forOther.listedPartIDs().contains(screw));

    // Nothing ticked: closed without a word.
    prompt.clear();
    again.bindClick();
    EXPECT_TRUE(prompt.log.empty());
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(boundTo(bill), 2);

    // The parts sheets count a bill binding once per set of the bill.
    const RecordSet parts = projectPartsRows(*dm, projectID, false);
    int found = 0;
    for (int r = 0; r < parts.rowCount(); ++r)
        if (parts.value(r, "partsID").toInt() == screw) {
            EXPECT_EQ(parts.value(r, "sumuse").toDouble(), 2.0);
            ++found;
        }
    EXPECT_EQ(found, 1);
}

TEST_P(BillBindPartsTest, AFailedBindingBindsNothingAndKeepsTheTicks)
{
    Tfrm_billBindParts d(*ctx, bill, "2400X1100");
    tick(d, screw);
    tick(d, base);
    dm->run("alter table billBindingParts rename to billBindingPartsAway");
    d.bindClick();
    dm->run("alter table billBindingPartsAway rename to billBindingParts");
    EXPECT_EQ(prompt.texts(), QStringList{kDbErrorText});
    EXPECT_EQ(boundTo(bill), 0);
    EXPECT_NE(d.result(), QDialog::Accepted);
    // A failed read keeps the rows that were listed.
    const QList<int> before = d.listedPartIDs();
    dm->run("alter table PartsTab rename to PartsTabAway");
    d.nameEdit()->setText(QStringLiteral("螺丝"));
    dm->run("alter table PartsTabAway rename to PartsTab");
    EXPECT_EQ(d.listedPartIDs(), before);
}

TEST_P(BillBindPartsTest, WorkspaceButtonOpensTheDialogOfTheCurrentBillAndDeletingTheBillUnbinds)
{
    Tfrm_Feeding w(*ctx);
    EXPECT_TRUE(w.directBindButton()->isVisibleTo(&w));
    session.OpenedProjectIDs = {projectID};
    w.CreateProjectTree();
    QTreeWidgetItem* node = w.projectTree()->topLevelItem(0)->child(0);
    w.projectTree()->setCurrentItem(node);
    w.TreeView1Click(node);
    w.billsGrid()->setCurrentRecord(0);
    ASSERT_EQ(w.billsGrid()->currentValue("DetailBillID").toInt(), bill);
    prompt.clear();

    whenModal<Tfrm_billBindParts>([this](Tfrm_billBindParts* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("护栏:2400X1100手动绑定配件及造型"));
        tick(*d, screw);
        d->bindClick();
    });
    w.directBindClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("操作成功")});
    EXPECT_EQ(boundTo(bill), 1);
    EXPECT_EQ(boundTo(other), 0);

    prompt.answers = {true};
    w.deleteFeedingClick();
    EXPECT_EQ(countRows(*dm, "DetailBill", "DetailBillID", bill), 0);
    EXPECT_EQ(boundTo(bill), 0);
}

TEST_P(BillBindPartsTest, BillBindPartsScreenshot)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "one picture is enough";
    Tfrm_billBindParts d(*ctx, bill, "2400X1100");
    tick(d, base);
    saveScreenshot(&d, "bill-bind-parts", QSize(820, 520));
}

INSTANTIATE_DB_TEST(BillBindPartsTest);
