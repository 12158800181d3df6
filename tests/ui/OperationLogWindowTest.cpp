// 操作日志: the entries with their filters, newest first, what a user without
// 系统管理维护 reads, and the export read back from the .xlsx.
#include "ShellFixture.h"
#include "support/BillFixture.h"

#include "../sheets/XlsxReadBack.h"
#include "data/Audit.h"
#include "data/Users.h"
#include "ui/Screenshot.h"
#include "ui/shell/ChildWindows.h"
#include "ui/users/Tfrm_operationLog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTableWidget>

class OperationLogWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        admin = addUser("admin", "pw", {kFunSystem});
        li = addUser("li", "pw");
        project = insertTestProject(*dm, li, QStringLiteral("一号楼"));
        other = insertTestProject(*dm, admin, QStringLiteral("二号楼"));
        dm->setActor(li, "li");
        Transaction tx(*dm);
        auditChange(*dm, kAuditAdd, "DetailBill", "11", QStringLiteral("序号: 1; 长度: 3000"), project);
        auditChange(*dm, kAuditEdit, "DetailBill", "11", QStringLiteral("长度: 3000 → 3200; 颜色: 白色 → 黑色"), project);
        dm->setActor(admin, "admin");
        auditChange(*dm, kAuditAdd, "DetailBill", "12", QStringLiteral("序号: 2; 长度: 2400"), other);
        auditChange(*dm, kAuditGrant, "userDataAuth", QString::number(li), QStringLiteral("工程: %1").arg(other),
                    other);
        auditChange(*dm, kAuditBackup, "database", {}, "/home/admin/backup.tar");
        tx.commit();
    }

    std::unique_ptr<Tfrm_operationLog> open()
    {
        QWidget* w = createChildWindow("frm_operationLog1", *ctx, nullptr);
        auto* log = dynamic_cast<Tfrm_operationLog*>(w);
        EXPECT_NE(log, nullptr);
        return std::unique_ptr<Tfrm_operationLog>(log);
    }

    QStringList column(Tfrm_operationLog& w, int c)
    {
        QStringList out;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            out << w.grid()->item(r, c)->text();
        return out;
    }

    int admin = 0, li = 0, project = 0, other = 0;
};

TEST_P(OperationLogWindowTest, ListsNewestFirstAndFilters)
{
    loginAs("admin", admin);
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("操作日志"));
    EXPECT_EQ(column(*w, 2), QStringList({kAuditBackup, kAuditGrant, kAuditAdd, kAuditEdit, kAuditAdd}));
    EXPECT_EQ(column(*w, 1), QStringList({"admin", "admin", "admin", "li", "li"}));
    // Tables as the user knows them, not by their names in the database.
    EXPECT_EQ(column(*w, 3), QStringList({QStringLiteral("数据库"), QStringLiteral("数据权限"), QStringLiteral("下料单"),
                                          QStringLiteral("下料单"), QStringLiteral("下料单")}));
    EXPECT_EQ(w->grid()->item(3, 6)->text(), QStringLiteral("长度: 3000 → 3200; 颜色: 白色 → 黑色"));
    EXPECT_EQ(w->grid()->item(3, 5)->text(), QStringLiteral("一号楼"));
    EXPECT_FALSE(QImage(saveScreenshot(w.get(), "operation-log", QSize(1100, 420))).isNull());

    w->projectBox()->setCurrentIndex(w->projectBox()->findData(project));
    w->queryClick();
    EXPECT_EQ(column(*w, 4), QStringList({"11", "11"}));
    w->projectBox()->setCurrentIndex(0);
    w->userBox()->setCurrentText("admin");
    w->actionBox()->setCurrentText(kAuditGrant);
    w->queryClick();
    EXPECT_EQ(column(*w, 2), QStringList({kAuditGrant}));
    w->actionBox()->setCurrentIndex(0);
    w->fromBox()->setDate(QDate::currentDate().addDays(1));
    w->toBox()->setDate(QDate::currentDate().addDays(2));
    w->queryClick();
    EXPECT_EQ(w->grid()->rowCount(), 0);
    EXPECT_TRUE(prompt.log.empty());
}

// li holds no 系统管理维护: his project's entries and those of the project
// granted to him, nothing workshop-wide.
TEST_P(OperationLogWindowTest, AUserWithoutSystemRightReadsHisProjectsOnly)
{
    grantTestProject(*dm, li, other);
    loginAs("li", li);
    auto w = open();
    EXPECT_EQ(column(*w, 4), QStringList({QString::number(li), "12", "11", "11"}));
    EXPECT_EQ(w->projectBox()->count(), 3);   // 全部 and the two projects
}

TEST_P(OperationLogWindowTest, ExportsTheShownEntriesAsAWorkbook)
{
    loginAs("admin", admin);
    auto w = open();
    ScriptedFileDialogs dialogs;
    const QString path = tempDir.filePath("log.xlsx");
    dialogs.savePaths = {path};
    w->setFileDialogs(&dialogs);
    QUrl opened;
    w->setWorkbookLauncher([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    w->exportClick();
    EXPECT_EQ(dialogs.saveSuffix, "xlsx");
    EXPECT_EQ(opened, QUrl::fromLocalFile(path));
    const QJsonObject sheet = readXlsxSheet(path);
    EXPECT_EQ(xlsxValue(sheet, "A1"), QStringLiteral("时间"));
    EXPECT_EQ(xlsxValue(sheet, "G1"), QStringLiteral("说明"));
    EXPECT_EQ(xlsxValue(sheet, "C2"), kAuditBackup);
    EXPECT_EQ(xlsxValue(sheet, "G5"), QStringLiteral("长度: 3000 → 3200; 颜色: 白色 → 黑色"));
    EXPECT_EQ(xlsxValue(sheet, "B6"), "li");
    EXPECT_EQ(xlsxValue(sheet, "A7"), "");
}

INSTANTIATE_DB_TEST(OperationLogWindowTest);
