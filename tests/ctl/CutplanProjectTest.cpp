// guardrailctl cutplan --project on both databases: one plan line per model
// and colour, the user's right to the project, and the options' checks.
#include "support/BillFixture.h"
#include "support/CtlRunner.h"
#include "support/TestDb.h"

#include "data/CuttingData.h"
#include "support/PopplerReadBack.h"
#include "work/ProjectCutting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class CutplanProjectTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
        alice = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        bob = insertTestUser(*dm, "bob", QStringLiteral("李四"));
        const int carol = insertTestUser(*dm, "carol", QStringLiteral("王五"));
        for (int user : {alice, bob, carol})
            setTestPassword(*dm, user);
        project = insertTestProject(*dm, alice, QStringLiteral("阳光花园"));
        insertTestBill(*dm, project, TestBill(QStringLiteral("1")));
        insertTestBill(*dm, project, TestBill(QStringLiteral("2"), "3000", "1100", {}, "4200", "1"));
        grantTestProject(*dm, bob, project);
    }

    CtlResult cutplan(const QString& login, const QStringList& more = {})
    {
        // --user names the signed-in user here; the password is in the environment.
        CtlResult r = runGuardrailctlWithInput(QStringList{"--config", iniPath, "cutplan", "--project",
                                                           QString::number(project), "--user", login} +
                                                   more,
                                               {}, withPassword());
        EXPECT_TRUE(r.finished);
        return r;
    }

    static QList<QJsonObject> lines(const CtlResult& r)
    {
        QList<QJsonObject> out;
        for (const QString& l : r.out.split('\n', Qt::SkipEmptyParts))
            out << QJsonDocument::fromJson(l.toUtf8()).object();
        return out;
    }

    QString iniPath;
    int alice = 0, bob = 0, project = 0;
};

TEST_P(CutplanProjectTest, OwnerAndGrantedUserGetOneLinePerModelAndColour)
{
    for (const char* login : {"alice", "bob"}) {
        SCOPED_TRACE(login);
        const CtlResult r = cutplan(login);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QJsonObject> plans = lines(r);
        ASSERT_EQ(plans.size(), 4);
        EXPECT_EQ(plans[0]["group"].toString(), QStringLiteral("扶手 60x40 白色"));
        EXPECT_EQ(plans[1]["group"].toString(), QStringLiteral("立柱 50x50 白色"));
        // Handrails 5000 and 4200, two each, one per 6 m bar.
        EXPECT_EQ(plans[0]["bars"].toInt(), 4);
        EXPECT_TRUE(plans[0]["optimal"].toBool());
        // 48 bars of 980 per bill, six to a bar of 6000.
        EXPECT_EQ(plans[3]["bars"].toInt(), 16);
        EXPECT_EQ(plans[3]["patterns"].toArray()[0].toObject()["stock"].toDouble(), 6000);
    }
}

TEST_P(CutplanProjectTest, OptionsReplaceTheStoredSettingsForThisRun)
{
    addRemnants(*dm, testModelID(*dm, 11), QStringLiteral("白色"), 5100, 2);
    const CtlResult r = cutplan("alice", {"--stock", "10000,5010", "--kerf", "0", "--trim", "0", "--min-remnant",
                                          "100", "--time-limit", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QJsonObject> plans = lines(r);
    ASSERT_EQ(plans.size(), 4);
    // The two offcuts take both 5000s; 4200 ×2 leave 1600 of a 10000.
    const QJsonObject h = plans[0];
    EXPECT_EQ(h["remnantBars"].toInt(), 2) << QJsonDocument(h).toJson().toStdString();
    EXPECT_EQ(h["bars"].toInt(), 1);
    bool tenMetres = false;
    for (const QJsonValue& p : h["patterns"].toArray())
        tenMetres = tenMetres || (p.toObject()["stock"].toDouble() == 10000 && p.toObject()["remnant"].toDouble() == 1600);
    EXPECT_TRUE(tenMetres) << QJsonDocument(h).toJson().toStdString();
    EXPECT_EQ(readCutSettings(*dm).kerf, 3);   // nothing stored
}

TEST_P(CutplanProjectTest, RefusesWhatTheUserMayNotSeeAndBadOptions)
{
    const struct {
        const char* login;
        QStringList more;
        int exitCode;
        const char* err;
    } cases[] = {
        {"carol", {}, 1, "没有这个工程的权限"},
        {"nobody", {}, 1, "用户名或密码不正确"},
        {"alice", {"--kerf", "-1"}, 2, "--kerf must be a number >= 0"},
        {"alice", {"--time-limit", "0"}, 2, "--time-limit must be a number > 0"},
        {"alice", {"--stock", "6000,x"}, 2, "--stock must be lengths > 0"},
        {"alice", {"--pieces", "-"}, 2, "not both"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login + c.more.join(' ').toStdString());
        const CtlResult r = cutplan(c.login, c.more);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    const CtlResult pieces = runGuardrailctlWithInput({"cutplan", "--pieces", "-", "--kerf", "2"}, "");
    EXPECT_EQ(pieces.exitCode, 2);
    EXPECT_TRUE(pieces.err.contains("--kerf belongs to --project")) << pieces.err.toStdString();
}

// guardrailctl labels: the confirmed plan's pieces, or a fresh plan's with
// --plan; the same right as cutplan.
TEST_P(CutplanProjectTest, LabelsOfTheConfirmedOrAFreshPlan)
{
    const QString pdf = tempDir.filePath("labels.pdf");
    const auto labels = [&](const QString& login, const QStringList& more = {}) {
        return runGuardrailctlWithInput(QStringList{"--config", iniPath, "labels", "--project", QString::number(project),
                                                    "--user", login, "--out", pdf} +
                                            more,
                                        {}, withPassword());
    };
    CtlResult r = labels("alice");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("该工程还没有确认的开料方案"))) << r.err.toStdString();
    r = labels("carol", {"--plan"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("没有这个工程的权限"))) << r.err.toStdString();

    r = labels("bob", {"--plan"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject fresh = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // Handrails 4, columns, crosspieces and 96 vertical bars: every piece once.
    int pieces = 0;
    for (const auto& p : planProjectCuts(readProjectCutInput(*dm, project)).plans)
        for (const auto& pattern : p.patterns)
            pieces += pattern.count * int(pattern.cuts.size());
    EXPECT_EQ(fresh["pages"].toInt(), pieces);
    EXPECT_EQ(pdfPageCount(pdf), pieces);
    EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("阳光花园")));

    ASSERT_TRUE(confirmCutPlan(*dm, planProjectCuts(readProjectCutInput(*dm, project))).ok);
    r = labels("alice");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object()["pages"].toInt(), pieces);
}

INSTANTIATE_DB_TEST(CutplanProjectTest);
