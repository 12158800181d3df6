// 文件存储清理: the counts and the list of what the store and the rows
// disagree on, the delete after the question, on both databases.
#include "ShellFixture.h"
#include "support/BillFixture.h"
#include "support/TestStore.h"

#include "store/StoreNames.h"
#include "ui/Screenshot.h"
#include "ui/shell/ChildWindows.h"
#include "ui/shell/Tfrm_storeSweep.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

class StoreSweepWindowTest : public ShellTest {
protected:
    // The fixture's local store (ShellFixture.h): tempDir/store, folders billbmp and docs.
    QString diagram(int billID) const
    {
        return tempDir.filePath("store/billbmp/") + StoreNames::billDiagramName(billID);
    }
};

TEST_P(StoreSweepWindowTest, ShowsCountsAndDeletesOnlyAfterYes)
{
    const int user = insertTestUser(*dm, "li", QStringLiteral("李工"));
    const int project = insertTestProject(*dm, user, QStringLiteral("一号楼"));
    const int kept = insertTestBill(*dm, project, TestBill("1"));
    const int without = insertTestBill(*dm, project, TestBill("2"));
    ASSERT_TRUE(QDir().mkpath(tempDir.filePath("store/billbmp")));
    ASSERT_TRUE(writeFileBytes(diagram(kept), "diagram"));
    ASSERT_TRUE(writeFileBytes(diagram(without + 50), "orphan"));

    std::unique_ptr<QWidget> w(createChildWindow("frm_storeSweep1", *ctx, nullptr));
    auto* sweep = dynamic_cast<Tfrm_storeSweep*>(w.get());
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->windowTitle(), QStringLiteral("文件存储清理"));
    sweep->findChild<QPushButton*>(QStringLiteral("检查"))->click();
    EXPECT_TRUE(sweep->countsLabel()->text().startsWith(QStringLiteral("无主分栏图 1 个，缺少分栏图的下料单 1 张")))
        << sweep->countsLabel()->text().toStdString();
    ASSERT_EQ(sweep->findingsGrid()->rowCount(), 2);
    EXPECT_EQ(sweep->findingsGrid()->item(0, 1)->text(), StoreNames::billDiagramName(without + 50));
    EXPECT_TRUE(sweep->findingsGrid()->item(1, 2)->text().contains(QString::number(without)));
    EXPECT_TRUE(prompt.log.empty());
    EXPECT_FALSE(QImage(saveScreenshot(sweep, "store-sweep", QSize(900, 420))).isNull());

    prompt.answers = {false};
    sweep->findChild<QPushButton*>(QStringLiteral("删除无主文件"))->click();
    EXPECT_TRUE(QFile::exists(diagram(without + 50))) << "No deletes nothing";
    prompt.answers = {true};
    sweep->findChild<QPushButton*>(QStringLiteral("删除无主文件"))->click();
    EXPECT_FALSE(QFile::exists(diagram(without + 50)));
    EXPECT_TRUE(QFile::exists(diagram(kept)));
    EXPECT_EQ(sweep->findingsGrid()->item(0, 3)->text(), QStringLiteral("已删除"));
}

INSTANTIATE_DB_TEST(StoreSweepWindowTest);
