// guardrailctl user list, user grant and user revoke against the test
// database: one user's rights change, nobody else's, and the last
// administrator keeps 系统管理维护.
#include "support/CtlRunner.h"
#include "support/TestDb.h"

#include "data/Projects.h"
#include "data/Users.h"
#include "work/Rights.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Users {
    int admin = 0;
    int alice = 0;
    int bob = 0;
};

} // namespace

class UserAuthCommandTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
        u.admin = add("admin", "管理员", true);
        u.alice = add("alice", "爱丽丝", false);
        u.bob = add("bob", "鲍勃", false);
    }

    int add(const QString& login, const QString& name, bool all)
    {
        const AddUserResult r = addUser(*dm, {login, "pw-" + login, name, login + "@x.cn", "123"}, all);
        EXPECT_TRUE(r.userID) << r.reason.toStdString();
        return r.userID.value_or(0);
    }

    int project(int owner, const QString& name)
    {
        const ProcResult r = insertProject(*dm, owner, {name, QDate(2026, 1, 1), QDate(2026, 2, 1), {}, {}});
        EXPECT_TRUE(r.ok());
        return r.out.value("@returnProjectID").toInt();
    }

    // As the acting administrator, signed in.
    CtlResult ctl(const QStringList& args)
    {
        return runGuardrailctlAs(acting, QStringList{"--config", iniPath} + args, {}, "pw-" + acting);
    }

    // Runs a grant or revoke that must succeed; its "changed".
    bool change(const QStringList& args)
    {
        const CtlResult r = ctl(QStringList{"user"} + args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).object().value("changed").toBool();
    }

    bool granted(int userID, int projectID)
    {
        return dm->scalar("SELECT COUNT(*) FROM userDataAuth WHERE userID = ? AND projectID = ?", {userID, projectID})
                   .toInt()
            > 0;
    }

    bool openable(int userID, int projectID)
    {
        const RecordSet rs = openableProjects(*dm, userID);
        for (int i = 0; i < rs.rowCount(); ++i)
            if (rs.value(i, "projectID").toInt() == projectID)
                return true;
        return false;
    }

    QString iniPath;
    QString acting = "admin";
    Users u;
};

// The list names every user with his functions and carries neither the
// password nor its hash.
TEST_P(UserAuthCommandTest, ListShowsUsersWithoutPasswords)
{
    const CtlResult r = ctl({"user", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("pw-")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("$argon2")) << r.out.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QList<std::pair<int, QString>> expected{{u.admin, "管理员"}, {u.alice, "爱丽丝"}, {u.bob, "鲍勃"}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = QJsonDocument::fromJson(lines[i].toUtf8()).object();
        EXPECT_EQ(o.value("userID").toInt(), expected[i].first);
        EXPECT_EQ(o.value("username").toString(), expected[i].second);
        EXPECT_FALSE(o.contains("passwd"));
        EXPECT_EQ(o.value("functions").toArray().size(), i == 0 ? kFunctionCount : 0);
    }
}

// Withdrawing alice's function leaves bob's; granting or withdrawing twice
// reports that nothing changed.
TEST_P(UserAuthCommandTest, FunctionGrantsAreOneUsersOwn)
{
    EXPECT_TRUE(change({"grant", "--user", "alice", "--function", "3"}));
    EXPECT_FALSE(change({"grant", "--user", "alice", "--function", "3"}));
    EXPECT_TRUE(change({"grant", "--user", "bob", "--function", "3"}));
    EXPECT_TRUE(change({"revoke", "--user", "alice", "--function", "3"}));
    EXPECT_FALSE(change({"revoke", "--user", "alice", "--function", "3"}));
    EXPECT_FALSE(hasFunction(*dm, u.alice, kFunDocuments));
    EXPECT_TRUE(hasFunction(*dm, u.bob, kFunDocuments));
    EXPECT_EQ(userFunctions(*dm, u.admin).size(), kFunctionCount);
}

// 系统管理维护 can be withdrawn while another existing user keeps it; the
// grant of a deleted user does not count as an administrator.
TEST_P(UserAuthCommandTest, LastAdministratorKeepsSystemFunction)
{
    dm->run("INSERT INTO userFunAuth (userID, FunID) VALUES (?, 6)", {u.admin + 1000});
    const CtlResult alone = ctl({"user", "revoke", "--user", "admin", "--function", "6"});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_EQ(alone.err.trimmed(), kLastAdminText);
    EXPECT_TRUE(hasFunction(*dm, u.admin, kFunSystem));

    EXPECT_TRUE(change({"grant", "--user", "alice", "--function", "6"}));
    EXPECT_TRUE(change({"revoke", "--user", "admin", "--function", "6"}));
    EXPECT_FALSE(hasFunction(*dm, u.admin, kFunSystem));
    const CtlResult former = ctl({"user", "revoke", "--user", "alice", "--function", "6"});
    EXPECT_EQ(former.exitCode, 1);
    EXPECT_EQ(former.err.trimmed(), kNoFunctionRightText.arg(QStringLiteral("系统管理维护")));
    acting = "alice";   // the administrator now
    const CtlResult last = ctl({"user", "revoke", "--user", "alice", "--function", "6"});
    EXPECT_EQ(last.exitCode, 1);
    EXPECT_EQ(last.err.trimmed(), kLastAdminText);
    EXPECT_TRUE(hasFunction(*dm, u.alice, kFunSystem));
    // A user without the function loses nothing and is not refused.
    EXPECT_FALSE(change({"revoke", "--user", "bob", "--function", "6"}));
}

// A granted project can be opened by the user until it is withdrawn; the
// withdrawal leaves the other user's grant of the same project.
TEST_P(UserAuthCommandTest, ProjectGrantsOpenTheProjectForThatUserOnly)
{
    const int p = project(u.alice, "阳台 '一期'");
    EXPECT_FALSE(openable(u.bob, p));
    EXPECT_TRUE(change({"grant", "--user", "bob", "--project", QString::number(p)}));
    EXPECT_TRUE(change({"grant", "--user", "admin", "--project", QString::number(p)}));
    EXPECT_TRUE(openable(u.bob, p));
    EXPECT_TRUE(change({"revoke", "--user", "bob", "--project", QString::number(p)}));
    EXPECT_FALSE(openable(u.bob, p));
    EXPECT_FALSE(granted(u.bob, p));
    EXPECT_TRUE(granted(u.admin, p));
    EXPECT_TRUE(openable(u.alice, p));
}

// Refusals: the message on stderr, exit 1, nothing written; a wrong
// command line exits 2.
TEST_P(UserAuthCommandTest, RefusalsWriteNothing)
{
    const int p = project(u.alice, "自己的工程");
    const QString ps = QString::number(p);
    struct Case {
        QStringList args;
        int exitCode;
        QString message;   // empty: not compared (usage errors)
    };
    const QList<Case> cases{
        {{"grant", "--user", "nobody", "--function", "3"}, 1, "unknown user: nobody"},
        {{"grant", "--user", "bob", "--function", "99"}, 1, kNoSuchFunctionText},
        {{"grant", "--user", "bob", "--project", "99999"}, 1, kNoSuchProjectText},
        {{"grant", "--user", "alice", "--project", ps}, 1, kOwnProjectText},
        {{"revoke", "--user", "nobody", "--project", ps}, 1, "unknown user: nobody"},
        {{"revoke", "--user", "bob", "--function", "999"}, 1, kNoSuchFunctionText},
        {{"revoke", "--user", "bob", "--project", "999"}, 1, kNoSuchProjectText},
        {{"grant", "--user", "bob", "--function", "3", "--project", ps}, 2, {}},
        {{"revoke", "--user", "bob"}, 2, {}},
        {{"grant", "--user", "bob", "--function", "three"}, 2, {}},
        {{"grant", "--function", "3"}, 2, {}},
    };
    for (const Case& c : cases) {
        const CtlResult r = ctl(QStringList{"user"} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.err.trimmed(), c.message) << c.args.join(' ').toStdString();
        }
    }
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM userDataAuth").toInt(), 0);
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM userFunAuth WHERE userID <> ?", {u.admin}).toInt(), 0);
}

INSTANTIATE_DB_TEST(UserAuthCommandTest);
