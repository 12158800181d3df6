// 历史版本 of the straight bill editor and 已删除的下料单 of 操作日志.
#include "Screenshot.h"
#include "ShellFixture.h"
#include "UserInput.h"
#include "support/BillFixture.h"
#include "support/CornerSample.h"
#include "support/SampleBill.h"
#include "support/TestStore.h"

#include "data/BillVersions.h"
#include "data/FeedingParams.h"
#include "data/Users.h"
#include "store/StoreNames.h"
#include "ui/feeding/BillVersionsDialog.h"
#include "ui/corner/CornerFeedingForm.h"
#include "ui/feeding/FeedingBillForm.h"
#include "ui/shell/ChildWindows.h"
#include "ui/users/DeletedBillsDialog.h"
#include "ui/users/Tfrm_operationLog.h"
#include "work/BillDelete.h"
#include "work/BillVersions.h"
#include "work/CornerDelete.h"
#include "work/CornerSave.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

class BillVersionsWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        config.ftp = testFtpConfig(uniqueFolder("billbmp"), uniqueFolder("docs"));
        dm->run("INSERT INTO mainProject (proJectName, userID) VALUES (?, ?)", {QStringLiteral("阳光花园"), 1});
        session.CurrentUser.userID = "1";
        session.CurrentProjectID = dm->scalar("SELECT MAX(projectID) FROM mainProject").toInt();
        session.CurrentProjectName = QStringLiteral("阳光花园");
        ctx = std::make_unique<AppContext>(AppContext{*dm, prompt, session, config, {}});
        ctx->makeStore = [this] { return makeFileStore(config.ftp); };
        FeedingParams p = FeedingParams::designDefaults();
        ASSERT_TRUE(dm->callProc("updateParams", updateParamsArgs("1", p, ParamsSpacingItem::EqualDivision)).ok());
    }

    static void click(FeedingBillForm& w, const char* name) { clickOn(w.findChild<QAbstractButton*>(name)); }

    // The worked example of the editor at 2400, then edited to each length.
    int enterAndEdit(const QStringList& lengths)
    {
        {
            Tfrm_addFeeding w(*ctx);
            w.show();
            typeInto(w.box("SuitOrderNum"), "7", false);
            pickItem(w.widget<QComboBox>("handrailPicker"), "50x50-方管");
            pickItem(w.widget<QComboBox>("crosspiecePicker"), "40x20-矩形管");
            typeInto(w.box("Guardraillen"), "2400");
            click(w, "BitBtn1");
            EXPECT_EQ(prompt.last(), QStringLiteral("操作成功"));
        }
        const int id = dm->scalar("SELECT MAX(DetailBillID) FROM DetailBill").toInt();
        for (const QString& length : lengths) {
            Tfrm_editFeeding w(*ctx, id);
            w.show();
            typeInto(w.box("Guardraillen"), length);
            typeInto(w.box("handrailLength"), length, false);
            click(w, "BitBtn1");
            EXPECT_EQ(prompt.last(), QStringLiteral("操作成功"));
        }
        return id;
    }

    QStringList columnTexts(QTableWidget* g, int column)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, column)->text();
        return out;
    }

    int rowOf(QTableWidget* g, const QString& caption)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->verticalHeaderItem(r)->text() == caption)
                return r;
        return -1;
    }

    Session session;
    std::unique_ptr<AppContext> ctx;
};

TEST_P(BillVersionsWindowTest, VersionsSideBySideWithTheChangedBoxesMarkedAndOneRestored)
{
    const int id = enterAndEdit({"3000", "3600"});
    {
        Tfrm_addFeeding add(*ctx);
        EXPECT_EQ(add.findChild<QPushButton*>("versionsButton"), nullptr) << "a new bill has no versions";
    }
    Tfrm_editFeeding w(*ctx, id);
    w.show();
    int refreshed = 0;
    w.setWorkspaceRefresh([&] { ++refreshed; });
    bool shown = false;
    w.setVersionsShown([&](BillVersionsDialog& d) {
        shown = true;
        QTableWidget* g = d.grid();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("历史版本"));
        ASSERT_EQ(g->columnCount(), 3);
        EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QStringLiteral("当前"));
        EXPECT_TRUE(g->horizontalHeaderItem(1)->text().startsWith(QStringLiteral("版本 2 (修改)")));
        EXPECT_TRUE(g->horizontalHeaderItem(2)->text().startsWith(QStringLiteral("版本 1 (修改)")));
        const int length = rowOf(g, QStringLiteral("长度"));
        const int colour = rowOf(g, QStringLiteral("颜色"));
        const int handrail = rowOf(g, QStringLiteral("扶手尺寸"));
        ASSERT_GE(length, 0);
        ASSERT_GE(colour, 0);
        ASSERT_GE(handrail, 0);
        EXPECT_EQ(g->item(length, 0)->text(), "3600");
        EXPECT_EQ(g->item(length, 1)->text(), "3000");
        EXPECT_EQ(g->item(length, 2)->text(), "2400");
        EXPECT_EQ(g->item(handrail, 2)->text(), "2400");
        // What each edit changed is marked; the oldest has nothing to compare with.
        EXPECT_TRUE(d.isMarked(length, 0));
        EXPECT_TRUE(d.isMarked(length, 1));
        EXPECT_FALSE(d.isMarked(length, 2));
        EXPECT_TRUE(d.isMarked(handrail, 0));
        EXPECT_FALSE(d.isMarked(colour, 0));
        EXPECT_FALSE(d.isMarked(colour, 1));
        EXPECT_EQ(g->item(rowOf(g, QStringLiteral("分栏图")), 2)->text(), d.versions()[1].diagramName);
        EXPECT_FALSE(d.restoreButton()->isEnabled()) << "the bill now is no version to restore";
        g->selectColumn(2);
        EXPECT_TRUE(d.restoreButton()->isEnabled());
        EXPECT_FALSE(QImage(saveScreenshot(&d, "bill-versions", QSize(1000, 720))).isNull());

        prompt.clear();
        prompt.answers = {true};
        d.restoreClick();
        EXPECT_EQ(prompt.last(), kVersionRestoredText.arg(1)) << prompt.texts().join("|").toStdString();
        EXPECT_TRUE(d.restored());
        // The bill now is version 1 again, the 3600 one the newest version.
        ASSERT_EQ(g->columnCount(), 4);
        EXPECT_EQ(g->item(length, 0)->text(), "2400");
        EXPECT_EQ(g->item(length, 1)->text(), "3600");
    });
    clickOn(w.findChild<QPushButton*>("versionsButton"));
    ASSERT_TRUE(shown);
    // The editor shows the restored bill, and the workspace is told.
    EXPECT_EQ(w.box("Guardraillen")->text(), "2400");
    EXPECT_EQ(refreshed, 1);
    // Its diagram is version 1's own picture.
    auto store = ctx->makeStore();
    ASSERT_TRUE(store->InitFtpClient());
    const QList<BillVersion> versions = billVersions(*dm, id);
    ASSERT_EQ(versions.size(), 3);
    EXPECT_EQ(store->downloadftpfile(StoreNames::billDiagramName(id)),
              store->downloadftpfile(versions[0].diagramName));
}

// 历史版本 of the corner edit window: the piece's versions, per segment and
// only the rows that differ, and one restored whole.
TEST_P(BillVersionsWindowTest, CornerPieceVersionsPerSegmentAndOneRestored)
{
    const int project = session.CurrentProjectID;
    CornerBill c = sampleCornerBill(project);
    c.segments[0] = sampleCornerSegment("3*1", "1500", "100", "0", CornerMode::OneEndShared, "1500");
    c.segments[1] = sampleCornerSegment("3*2", "2000", "0", "100", CornerMode::OneEndShared, "2000");
    CornerBatch batch;
    const CornerSaveResult added = batchSave(*dm, BillMode::Add, batch, c, ctx->makeStore);
    ASSERT_TRUE(added.succeeded) << added.message.toStdString();
    for (const char* height : {"1200", "1300"}) {
        std::optional<CornerBill> edited = loadDetailBill(*dm, project, added.conerSetNum);
        ASSERT_TRUE(edited);
        edited->GuardrailHeight = QString::fromLatin1(height);
        CornerBatch again;
        ASSERT_TRUE(batchSave(*dm, BillMode::Edit, again, *edited, ctx->makeStore).succeeded);
    }

    Tfrm_editCornerFeeding w(*ctx, added.conerSetNum, "3");
    w.show();
    ASSERT_NE(w.findChild<QPushButton*>("versionsButton"), nullptr);
    bool shown = false;
    w.setVersionsShown([&](BillVersionsDialog& d) {
        shown = true;
        QTableWidget* g = d.grid();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("历史版本 - 转角下料单 %1").arg(added.conerSetNum));
        ASSERT_EQ(g->columnCount(), 3);
        const int height1 = rowOf(g, QStringLiteral("第1段 总高"));
        const int height2 = rowOf(g, QStringLiteral("第2段 总高"));
        ASSERT_GE(height1, 0);
        ASSERT_GE(height2, 0);
        EXPECT_GE(rowOf(g, QStringLiteral("第2段 序号")), 0);
        EXPECT_EQ(rowOf(g, QStringLiteral("第1段 颜色")), -1) << "unchanged rows are left out";
        EXPECT_EQ(columnTexts(g, 0).value(height1), "1300");
        EXPECT_EQ(columnTexts(g, 1).value(height2), "1200");
        EXPECT_EQ(columnTexts(g, 2).value(height2), "1100");
        EXPECT_TRUE(d.isMarked(height1, 0));
        EXPECT_FALSE(d.isMarked(height1, 2));
        EXPECT_FALSE(QImage(saveScreenshot(&d, "corner-versions", QSize(1000, 720))).isNull());

        g->selectColumn(2);
        prompt.clear();
        prompt.answers = {true};
        d.restoreClick();
        EXPECT_EQ(prompt.last(), kVersionRestoredText.arg(1)) << prompt.texts().join("|").toStdString();
        ASSERT_EQ(g->columnCount(), 4);
        EXPECT_EQ(columnTexts(g, 0).value(height1), "1100");
    });
    clickOn(w.findChild<QPushButton*>("versionsButton"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(w.box("GuardrailHeight")->text(), "1100");
}

class DeletedBillsWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        admin = addUser("admin", "pw", {kFunSystem});
        li = addUser("li", "pw");
        project = insertTestProject(*dm, li, QStringLiteral("一号楼"));
    }

    int savedBill(const QString& suit)
    {
        const StraightBill b = sampleStraightBill(project, suit);
        const BillSaveResult r = saveStraightBill(*dm, BillMode::Add, b, ctx->makeStore, [&suit] {
            return QByteArray("\x89PNG-") + suit.toUtf8();
        });
        EXPECT_TRUE(r.succeeded) << r.message.toStdString();
        return r.billID;
    }

    std::unique_ptr<Tfrm_operationLog> open()
    {
        return std::unique_ptr<Tfrm_operationLog>(
            dynamic_cast<Tfrm_operationLog*>(createChildWindow("frm_operationLog1", *ctx, nullptr)));
    }

    int admin = 0, li = 0, project = 0;
};

TEST_P(DeletedBillsWindowTest, ASystemAdministratorRestoresADeletedBillFromTheLog)
{
    // Signed in as the login window does it: the connection acts as him.
    loginAs("li", li);
    dm->setActor(li, "li");
    ASSERT_TRUE(deleteBill(*dm, savedBill("A1"), ctx->makeStore).deleted);
    ASSERT_TRUE(deleteBill(*dm, savedBill("A2"), ctx->makeStore).deleted);
    {
        auto w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->deletedBillsButton()->isHidden()) << "not for a user without 系统管理维护";
    }

    loginAs("admin", admin);
    dm->setActor(admin, "admin");
    auto w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->deletedBillsButton()->isHidden());
    bool shown = false;
    w->setDeletedBillsShown([&](DeletedBillsDialog& d) {
        shown = true;
        ASSERT_EQ(d.grid()->rowCount(), 2);
        // Newest deletion first.
        EXPECT_EQ(d.grid()->item(0, 0)->text(), QStringLiteral("一号楼"));
        EXPECT_EQ(d.grid()->item(0, 1)->text(), "A2");
        EXPECT_EQ(d.grid()->item(1, 1)->text(), "A1");
        EXPECT_EQ(d.grid()->item(0, 7)->text(), "li");
        d.grid()->selectRow(1);
        prompt.answers = {true};
        d.restoreClick();
        EXPECT_EQ(prompt.last(), kDeletedBillRestoredText.arg("A1")) << prompt.texts().join("|").toStdString();
        EXPECT_EQ(d.grid()->rowCount(), 1);
    });
    w->deletedBillsClick();
    ASSERT_TRUE(shown);
    const int restored = dm->scalar("SELECT DetailBillID FROM DetailBill WHERE SuitOrderNum = 'A1'").toInt();
    ASSERT_NE(restored, 0);
    auto store = ctx->makeStore();
    ASSERT_TRUE(store->InitFtpClient());
    EXPECT_TRUE(store->downloadftpfile(StoreNames::billDiagramName(restored)).has_value());
    // The restore is on record.
    EXPECT_EQ(w->shown().first().action, kAuditRestore);
}

// A deleted corner piece is one row of the list, named as a piece, and
// comes back whole with its picture.
TEST_P(DeletedBillsWindowTest, ADeletedCornerPieceIsListedOnceAndRestoredWhole)
{
    loginAs("li", li);
    dm->setActor(li, "li");
    ASSERT_TRUE(deleteBill(*dm, savedBill("A1"), ctx->makeStore).deleted);
    CornerBill c = sampleCornerBill(project);
    c.segments[0] = sampleCornerSegment("2*1", "1500", "100", "0", CornerMode::OneEndShared, "1500");
    c.segments[1] = sampleCornerSegment("2*2", "2000", "0", "100", CornerMode::OneEndShared, "2000");
    c.segments[2] = sampleCornerSegment("2*3", "1000", "0", "0", CornerMode::BothEndsShared, "1000");
    CornerBatch batch;
    const CornerSaveResult saved = batchSave(*dm, BillMode::Add, batch, c, ctx->makeStore);
    ASSERT_TRUE(saved.succeeded) << saved.message.toStdString();
    ASSERT_TRUE(deleteCornerPiece(*dm, project, saved.conerSetNum, ctx->makeStore).deleted);

    loginAs("admin", admin);
    dm->setActor(admin, "admin");
    auto w = open();
    ASSERT_NE(w, nullptr);
    bool shown = false;
    w->setDeletedBillsShown([&](DeletedBillsDialog& d) {
        shown = true;
        ASSERT_EQ(d.grid()->rowCount(), 2);
        EXPECT_EQ(d.grid()->item(0, 1)->text(), "2*1");
        EXPECT_EQ(d.grid()->item(0, 9)->text(), QStringLiteral("转角下料单 %1（3 段）").arg(saved.conerSetNum));
        EXPECT_EQ(d.grid()->item(1, 9)->text(), QStringLiteral("下料单"));
        d.resize(900, 300);
        EXPECT_FALSE(QImage(saveScreenshot(&d, "deleted-bills", QSize(900, 300))).isNull());
        d.grid()->selectRow(0);
        prompt.clear();
        prompt.answers = {true};
        d.restoreClick();
        EXPECT_EQ(prompt.texts().first(), QStringLiteral("恢复转角下料单 %1（3 段）吗？").arg(saved.conerSetNum));
        EXPECT_EQ(prompt.last(), kPieceRestoredText.arg(saved.conerSetNum)) << prompt.texts().join("|").toStdString();
        EXPECT_EQ(d.grid()->rowCount(), 1);
    });
    w->deletedBillsClick();
    ASSERT_TRUE(shown);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM DetailBill WHERE conerSetNum = ?", {saved.conerSetNum}).toInt(), 3);
    auto store = ctx->makeStore();
    ASSERT_TRUE(store->InitFtpClient());
    EXPECT_TRUE(store->downloadftpfile(StoreNames::cornerDiagramName(project, saved.conerSetNum)).has_value());
}

INSTANTIATE_DB_TEST(BillVersionsWindowTest);
INSTANTIATE_DB_TEST(DeletedBillsWindowTest);
