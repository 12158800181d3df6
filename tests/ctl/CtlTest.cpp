#include "support/CtlRunner.h"
#include "support/TestDb.h"

#include "data/Schema.h"
#include "data/Users.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <memory>
#include <vector>

// guardrailctl against the test database, through a Config.ini of its own.
class CtlTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
    }

    CtlResult ctl(const QStringList& args, const QString& ini = {})
    {
        return runGuardrailctl(QStringList{"--config", ini.isEmpty() ? iniPath : ini} + args);
    }

    // The administrator, signed in with kTestPassword.
    int addAdmin()
    {
        const AddUserResult r = addUser(*dm, {"admin", kTestPassword, QStringLiteral("管理员"), {}, {}}, true);
        EXPECT_TRUE(r.userID) << r.reason.toStdString();
        return r.userID.value_or(0);
    }
    CtlResult ctlAsAdmin(const QStringList& args) { return runGuardrailctlAs("admin", QStringList{"--config", iniPath} + args); }

    QString iniPath;
};

TEST_P(CtlTest, InitIsIdempotent)
{
    for (int i = 0; i < 2; ++i) {
        const CtlResult r = ctl({"init"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM funTab").toInt(), 6);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM schemaVersion").toInt(), 1);
}

TEST_P(CtlTest, UserAddWithAllFunctions)
{
    const CtlResult r = ctl({"user", "add", "--login", "admin", "--password", "s3cret'密", "--name", "管理员",
                       "--all-functions"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const int id = QJsonDocument::fromJson(r.out.toUtf8()).object().value("userID").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(verifyLogin(*dm, "admin", "s3cret'密"), id);
    EXPECT_EQ(userFunctions(*dm, id).size(), kFunctionCount);

    const CtlResult again = runGuardrailctlAs(
        "admin", {"--config", iniPath, "user", "add", "--login", "admin", "--password", "x", "--name", "y"}, {},
        QStringLiteral("s3cret'密"));
    EXPECT_NE(again.exitCode, 0);
    EXPECT_EQ(again.err.trimmed(), "已有同名的登录名，请更换登录名！");
    EXPECT_NE(ctl({"user", "add", "--login", "x"}).exitCode, 0);
}

// Every user has a name the lists can show.
TEST_P(CtlTest, UserAddRefusesAnEmptyName)
{
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        const CtlResult r = ctl({"user", "add", "--login", "nameless", "--password", "pw", "--name", name});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.trimmed(), QStringLiteral("用户姓名不能为空"));
    }
    EXPECT_EQ(projectUserCount(*dm), 0);
}

// Six clients adding users at the same moment: one login name is stored
// once and the others are told it is taken; different names all wait their
// turn and are stored (SQLite's write lock must not refuse them).
TEST_P(CtlTest, ConcurrentUserAddsStoreEachLoginOnce)
{
    addAdmin();
    const QString program = qEnvironmentVariable("GUARDRAIL_BIN_DIR") + "/guardrailctl";
    for (const bool sameLogin : {true, false}) {
        SCOPED_TRACE(sameLogin ? "one login" : "six logins");
        std::vector<std::unique_ptr<QProcess>> clients;
        for (int i = 0; i < 6; ++i) {
            const QString login = sameLogin ? QStringLiteral("race0") : QStringLiteral("race%1").arg(i + 1);
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(withPassword());
            p->start(program, {"--config", iniPath, "--as", "admin", "user", "add", "--login", login,
                               "--password-stdin", "--name", QStringLiteral("n%1").arg(i)});
            clients.push_back(std::move(p));
        }
        int stored = 0;
        QStringList refusals;
        for (int i = 0; i < 6; ++i) {
            QProcess& p = *clients[size_t(i)];
            ASSERT_TRUE(p.waitForStarted());
            // Written now, not when its turn to be waited for comes: the
            // clients must run at the same time.
            p.write(QStringLiteral("pw%1\n").arg(i).toUtf8());
            ASSERT_TRUE(p.waitForBytesWritten());
            p.closeWriteChannel();
        }
        for (auto& p : clients) {
            ASSERT_TRUE(p->waitForFinished(60000));
            const QString err = QString::fromUtf8(p->readAllStandardError()).trimmed();
            if (p->exitCode() == 0)
                ++stored;
            else
                refusals << err;
            EXPECT_TRUE(p->exitCode() == 0 || p->exitCode() == 1) << err.toStdString();
        }
        if (sameLogin) {
            EXPECT_EQ(stored, 1) << refusals.join('\n').toStdString();
            EXPECT_EQ(refusals.join('\n').toStdString(),
                      QStringList(5, QStringLiteral("已有同名的登录名，请更换登录名！")).join('\n').toStdString());
            EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM projectuser WHERE logname = ?", {"race0"}).toInt(), 1);
        } else {
            EXPECT_EQ(stored, 6) << refusals.join('\n').toStdString();
            EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM projectuser WHERE logname LIKE ?", {"race_"}).toInt(), 7);
            EXPECT_FALSE(hasFunction(*dm, *userIDOfLogin(*dm, "race1"), kFunSystem));
        }
    }
}

// While the database has no user, user add needs nobody and makes the
// administrator: 系统管理维护 even without --all-functions, or nobody could
// ever add a user again. Four first users at once leave exactly one; after
// him user add needs a signed-in user.
TEST_P(CtlTest, FirstUserIsTheOneAdministrator)
{
    const QString program = qEnvironmentVariable("GUARDRAIL_BIN_DIR") + "/guardrailctl";
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(program, {"--config", iniPath, "user", "add", "--login", QStringLiteral("first%1").arg(i),
                           "--password-stdin", "--name", QStringLiteral("n%1").arg(i)});
        clients.push_back(std::move(p));
    }
    for (auto& p : clients) {
        ASSERT_TRUE(p->waitForStarted());
        p->write("pw\n");
        p->closeWriteChannel();
    }
    int stored = 0;
    for (auto& p : clients) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        stored += p->exitCode() == 0;
        // Refused: under the lock (1), or after the first one was stored (2: who signs in?).
        EXPECT_TRUE(p->exitCode() == 0 || p->exitCode() == 1 || p->exitCode() == 2) << err.toStdString();
        if (p->exitCode() == 1) {
            EXPECT_EQ(err.trimmed(), kNotFirstUserText);
        }
    }
    EXPECT_EQ(stored, 1);
    ASSERT_EQ(dm->scalar("SELECT COUNT(*) FROM projectuser").toInt(), 1);
    const int first = dm->scalar("SELECT userID FROM projectuser").toInt();
    EXPECT_EQ(userFunctions(*dm, first), QList<int>{kFunSystem});

    const CtlResult nobody = ctl({"user", "add", "--login", "second", "--password", "x", "--name", "y"});
    EXPECT_EQ(nobody.exitCode, 2);
    EXPECT_TRUE(nobody.err.startsWith("give the user: --as LOGIN")) << nobody.err.toStdString();
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM projectuser").toInt(), 1);
}

// Where the first user's own password comes from: standard input, the
// terminal or --password; a wrong choice is a usage error, nothing stored.
TEST_P(CtlTest, FirstUserPasswordSourceUsageErrors)
{
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"--login", "x", "--name", "y"}, "--password-stdin is required when standard input is not a terminal"},
        {{"--login", "x", "--name", "y", "--password", "p", "--password-stdin"},
         "--password and --password-stdin exclude each other"},
    };
    for (const auto& c : cases) {
        const CtlResult r = ctl(QStringList{"user", "add"} + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err.section('\n', 0, 0), c.message);
        EXPECT_TRUE(r.err.section('\n', 1, 1).startsWith("usage: guardrailctl [--config FILE] user add"));
    }
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM projectuser").toInt(), 0);
}

// A database holding one login twice is not upgraded silently: opening it
// names the duplicates and leaves the rows as they were.
TEST_P(CtlTest, UpgradeReportsDuplicateLogins)
{
    dm->run("DROP INDEX ux_projectuser_logname");
    dm->run("UPDATE schemaVersion SET version = ?", {2});
    for (const char* name : {"chen", "chen", "sun"})
        dm->run("INSERT INTO projectuser (logname, passwd, username) VALUES (?, ?, ?)", {name, "x", "n"});
    const CtlResult r = ctl({"init"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("登录名重复，请先删除多余的用户：chen (2)"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("sun")) << r.err.toStdString();
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM projectuser").toInt(), 3);
    EXPECT_EQ(schemaVersion(*dm), 2);

    dm->run("DELETE FROM projectuser WHERE userID = (SELECT MAX(userID) FROM projectuser WHERE logname = ?)",
            {"chen"});
    EXPECT_EQ(ctl({"init"}).exitCode, 0);
    EXPECT_EQ(schemaVersion(*dm), kSchemaVersion);
}

// The password never needs to be on the command line: one line of standard
// input is the password the login then accepts.
TEST_P(CtlTest, UserAddReadsThePasswordFromStandardInput)
{
    const CtlResult r = runGuardrailctl({"--config", iniPath, "user", "add", "--login", "zhou", "--password-stdin",
                                         "--name", "周"},
                                        QProcessEnvironment::systemEnvironment(), 60000,
                                        QStringLiteral("s3 cret'密\nnext line\n").toUtf8());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const int id = QJsonDocument::fromJson(r.out.toUtf8()).object().value("userID").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(verifyLogin(*dm, "zhou", QStringLiteral("s3 cret'密")), id);
    EXPECT_FALSE(verifyLogin(*dm, "zhou", "next line"));

    const CtlResult help = ctl({"user", "add", "--help"});
    EXPECT_TRUE(help.out.contains("--password-stdin")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("WARNING: shown to every local user in the process list")) << help.out.toStdString();
}

TEST_P(CtlTest, TotalsOfAnEmptyProjectAreZero)
{
    const int project = dm->callProc("insertProject", {{"@proJectName", "空"}, {"@userID", addAdmin()}})
                            .out.value("@returnProjectID")
                            .toInt();
    const CtlResult r = ctlAsAdmin({"totals", "--project", QString::number(project)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QStringList keys = {"getTotalMeters",    "getTotalInputLength", "getTotalSurface", "getTotalWeight",
                              "getGuardrailSets",  "getHandrailPieces",   "getColumnTotal",  "getBayTotal",
                              "getCrosspiecePieces", "getHoleTotal",      "getStandpipeTotal"};
    EXPECT_EQ(o.keys().size(), keys.size());
    for (const auto& k : keys) {
        ASSERT_TRUE(o.value(k).isDouble()) << k.toStdString();
        EXPECT_EQ(o.value(k).toDouble(), 0.0) << k.toStdString();
    }
    EXPECT_NE(ctlAsAdmin({"totals", "--project", "99999"}).exitCode, 0);
}

TEST_P(CtlTest, BackupAndRestore)
{
    addAdmin();
    const QString file = tempDir.filePath("ctl.bak");
    const CtlResult b = ctlAsAdmin({"backup", "--out", file});
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    const CtlResult r = ctlAsAdmin({"restore", "--from", file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const CtlResult bad = ctlAsAdmin({"restore", "--from", iniPath});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_EQ(bad.err.trimmed().count('\n'), 0);
}

TEST_P(CtlTest, UnreachableDatabaseIsOneLineAndNonZero)
{
    const QString ini = tempDir.filePath("down.ini");
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("Database/Driver", "QPSQL");
        s.setValue("Database/DataSource", "127.0.0.1:1");
        s.setValue("Database/Database", "GuardrailProject");
    }
    const CtlResult r = ctl({"init"}, ini);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.trimmed().startsWith("数据库连接失败,请检查连接")) << r.err.toStdString();
}

INSTANTIATE_DB_TEST(CtlTest);
