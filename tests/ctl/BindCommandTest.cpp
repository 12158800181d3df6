#include "support/BillFixture.h"
#include "support/CtlRunner.h"
#include "support/TestDb.h"

#include <QJsonDocument>
#include <QJsonObject>

class BindCommandTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
        const int alice = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        setTestPassword(*dm, alice);
        project = insertTestProject(*dm, alice, "P");
        bill = insertTestBill(*dm, project, {"1"});
        part = dm->scalar("select partsID from PartsTab order by partsID limit 1").toInt();
    }

    CtlResult ctl(const QStringList& args)
    {
        CtlResult r = runGuardrailctlAs("alice", QStringList{"--config", iniPath, "bind"} + args);
        EXPECT_TRUE(r.finished);
        r.out = r.out.trimmed();
        r.err = r.err.trimmed();
        return r;
    }

    QStringList projectArgs(const QString& group = {}, const QString& nodes = "12")
    {
        QStringList a{"--project", QString::number(project), "--part", QString::number(part), "--nodes", nodes,
                      "--per-node", "2"};
        if (!group.isEmpty())
            a << "--group" << group;
        return a;
    }

    int bindings() { return dm->scalar("select count(*) from mountBindParts").toInt(); }
    int billBindings() { return dm->scalar("select count(*) from billBindingParts").toInt(); }

    QString iniPath;
    int project = 0, bill = 0, part = 0;
};

TEST_P(BindCommandTest, ProjectBindingStoresNodesTimesPerNodeInItsGroup)
{
    const CtlResult r = ctl(projectArgs(QStringLiteral("扶手")));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject out = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(out.value("UseCount").toInt(), 24);
    auto q = dm->run("select partsID, projectID, bindmode, UseCount from mountBindParts where mountBindPartsID = ?",
                     {out.value("mountBindPartsID").toInt()});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), part);
    EXPECT_EQ(q.value(1).toInt(), project);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("扶手"));
    EXPECT_EQ(q.value(3).toDouble(), 24.0);
    q.finish();

    // The same part in the same group: the window's message, nothing written.
    const CtlResult again = ctl(projectArgs(QStringLiteral("扶手"), "24"));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, QStringLiteral("已经存在该配件，可以解除绑定后更改数量！"));
    EXPECT_TRUE(again.out.isEmpty());
    EXPECT_EQ(bindings(), 1);

    // Another group is a binding of its own; no group means 其他.
    EXPECT_EQ(ctl(projectArgs(QStringLiteral("立柱"))).exitCode, 0);
    EXPECT_EQ(ctl(projectArgs()).exitCode, 0);
    EXPECT_EQ(dm->scalar("select count(*) from mountBindParts where bindmode = ?", {QStringLiteral("其他")}).toInt(), 1);
    EXPECT_EQ(bindings(), 3);
}

TEST_P(BindCommandTest, BillBindingIsCountedOncePerSet)
{
    const CtlResult r = ctl({"--bill", QString::number(bill), "--part", QString::number(part)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object().value("DetailBillID").toInt(), bill);
    EXPECT_EQ(dm->scalar("select usenum from handBindParts_view where projectID = ? and partsID = ?", {project, part})
                  .toDouble(),
              2.0);   // the test bill has two sets

    const CtlResult again = ctl({"--bill", QString::number(bill), "--part", QString::number(part)});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, QStringLiteral("part %1 is already bound to bill %2").arg(part).arg(bill));
    EXPECT_EQ(billBindings(), 1);
}

TEST_P(BindCommandTest, RefusedCommandLinesWriteNothing)
{
    const QString p = QString::number(project), b = QString::number(bill), pt = QString::number(part);
    const struct {
        QStringList args;
        int exitCode;
        QString error;   // the first line of stderr
    } cases[] = {
        {{"--project", "999999", "--part", pt, "--nodes", "1", "--per-node", "1"}, 1, "no project with ID 999999"},
        {{"--project", p, "--part", "999999", "--nodes", "1", "--per-node", "1"}, 1, "no part with ID 999999"},
        {{"--bill", "999999", "--part", pt}, 1, "no bill with ID 999999"},
        {{"--bill", b, "--part", "999999"}, 1, "no part with ID 999999"},
        {{"--project", p, "--part", pt, "--nodes", "x", "--per-node", "1"}, 2, "--nodes must be a whole number, 0 or more"},
        {{"--project", p, "--part", pt, "--nodes", "1", "--per-node", "-2"}, 2,
         "--per-node must be a whole number, 0 or more"},
        {{"--project", p, "--part", pt, "--per-node", "1"}, 2, "--nodes is required"},
        {{"--project", p, "--part", pt, "--nodes", "1", "--per-node", "1", "--group", QStringLiteral("工程")}, 2,
         QStringLiteral("--group must be one of 扶手, 立柱, 横杆, 竖杆, 其他")},
        {{"--project", p, "--bill", b, "--part", pt, "--nodes", "1", "--per-node", "1"}, 2,
         "--project and --bill cannot be given together"},
        {{"--bill", b, "--part", pt, "--nodes", "1"}, 2, "--nodes is for a project binding (--project)"},
        {{"--part", pt}, 2, "give --project (a project binding) or --bill (a bill binding)"},
    };
    for (const auto& c : cases) {
        const CtlResult r = ctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err.section('\n', 0, 0), c.error) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(bindings(), 0);
    EXPECT_EQ(billBindings(), 0);
}

INSTANTIATE_DB_TEST(BindCommandTest);
