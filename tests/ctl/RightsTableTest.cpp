// Every guardrailctl command that touches stored data, run by each kind of
// user: the project's creator, a user it was granted to, one it was not, the
// creator with a wrong password, and an administrator (系统管理维护) who was
// not granted the project. What is refused writes nothing.
#include "support/CtlRunner.h"
#include "support/SheetFixture.h"
#include "support/TestDb.h"

#include "data/Backup.h"
#include "data/Users.h"
#include "work/Rights.h"

#include <QFile>

namespace {

enum class Actor { Owner, Granted, Stranger, WrongPassword, Admin };

const char* actorName(Actor a)
{
    switch (a) {
    case Actor::Owner:
        return "owner";
    case Actor::Granted:
        return "granted";
    case Actor::Stranger:
        return "stranger";
    case Actor::WrongPassword:
        return "owner with a wrong password";
    case Actor::Admin:
        return "admin";
    }
    return "";
}

// One command line. In args and input: {P} the project, {B} its first bill,
// {PART} a part (another per run), {G} a binding group (another per run),
// {N} a number of its own per run, {OUT} a file of its own per run, {BAK} a
// backup of the database as the test began.
struct CommandRow {
    QStringList args;
    Right right;
    QString writes;        // counts what the command writes; empty: it writes no row
    QByteArray input = {};
};

const QString kBillLine = QStringLiteral(
    R"({"SuitOrderNum": "9{N}", "Guardraillen": 2400, "GuardrailHeight": 1100, "LeftValue": 100,)"
    R"( "Rightvalue": 100, "TopValue": 100, "lowerValue": 100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110,)"
    R"( "FixedValue": 110, "handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"},)"
    R"( "crosspiece": {"model": "40x20", "shape": "矩形管"}, "standpipe": {"model": "20x20", "shape": "方管"}})");

const QString kCornerLine = QStringLiteral(
    R"({"GuardrailHeight": 1100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110, "sharedColumnCount": 1,)"
    R"( "handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"}, "segments": [)"
    R"({"SuitOrderNum": "8{N}*1", "inputLen": 1500, "LeftValue": 100, "Rightvalue": 0, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 1500},)"
    R"({"SuitOrderNum": "8{N}*2", "inputLen": 2000, "LeftValue": 0, "Rightvalue": 100, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 2000}]})");

QList<CommandRow> commandRows()
{
    QList<CommandRow> rows{
        {{"bill", "add", "--project", "{P}"}, Right::Project, "DetailBill", kBillLine.toUtf8() + '\n'},
        {{"corner", "add", "--project", "{P}"}, Right::Project, "DetailBill", kCornerLine.toUtf8() + '\n'},
        {{"bind", "--project", "{P}", "--part", "{PART}", "--nodes", "2", "--per-node", "3", "--group", "{G}"},
         Right::Project, "mountBindParts"},
        {{"bind", "--bill", "{B}", "--part", "{PART}"}, Right::Project, "billBindingParts"},
        {{"totals", "--project", "{P}"}, Right::Project, {}},
        {{"cutplan", "--project", "{P}", "--time-limit", "0.2"}, Right::Project, {}},
        {{"project", "add", "--name", "新工程{N}"}, Right::SignedIn, "mainProject"},
        {{"user", "add", "--login", "u{N}", "--password-stdin", "--name", "n"}, Right::System, "projectuser",
         "pw\n"},
        {{"user", "list"}, Right::System, {}},
        {{"user", "grant", "--user", "spare", "--function", "3"}, Right::System, "userFunAuth"},
        {{"user", "revoke", "--user", "spare", "--function", "3"}, Right::System, "userFunAuth"},
        {{"user", "grant", "--user", "spare", "--project", "{P}"}, Right::System, "userDataAuth"},
        {{"user", "revoke", "--user", "granted", "--project", "{P}"}, Right::System, "userDataAuth"},
        {{"store", "check"}, Right::System, {}},
        {{"store", "sweep"}, Right::System, {}},
        {{"backup", "--out", "{OUT}"}, Right::System, {}},
        // Last: the administrator's restore takes the database back to the start.
        {{"restore", "--from", "{BAK}"}, Right::System, {}},
    };
    for (const char* kind : {"packing", "guardrail-shipping", "parts-packing", "main-shipping", "main-summary",
                             "parts-shipping", "parts-summary"})
        rows.insert(6, {{"sheet", kind, "--project", "{P}", "--out", "{OUT}"}, Right::Project, {}});
    return rows;
}

QString loginOf(Actor a)
{
    return a == Actor::WrongPassword ? QStringLiteral("owner") : QString::fromLatin1(actorName(a));
}

bool allowed(Right right, Actor actor)
{
    switch (right) {
    case Right::Project:
        return actor == Actor::Owner || actor == Actor::Granted;
    case Right::System:
        return actor == Actor::Admin;
    default:
        return actor != Actor::WrongPassword;
    }
}

QString refusalText(Right right, Actor actor)
{
    if (actor == Actor::WrongPassword)
        return kWrongLoginText;
    return right == Right::Project ? kNoProjectRightText : kNoFunctionRightText.arg(QStringLiteral("系统管理维护"));
}

} // namespace

class RightsTableTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
        project = makeSheetProject(*dm, "owner");
        const int granted = addUser(*dm, {"granted", kTestPassword, "g", {}, {}}, false).userID.value_or(0);
        addUser(*dm, {"stranger", kTestPassword, "s", {}, {}}, false);
        addUser(*dm, {"spare", kTestPassword, "x", {}, {}}, false);
        const AddUserResult admin = addUser(*dm, {"admin", kTestPassword, "a", {}, {}}, false);
        ASSERT_TRUE(admin.userID);
        ASSERT_TRUE(grantFunction(*dm, *admin.userID, kFunSystem).ok);
        setTestPassword(*dm, project.userID);
        ASSERT_TRUE(grantProject(*dm, granted, project.projectID).ok);
        QSqlQuery q = dm->run("SELECT partsID FROM PartsTab ORDER BY partsID");
        while (q.next())
            parts << q.value(0).toInt();
        ASSERT_GE(parts.size(), 2);
    }

    CtlResult run(const CommandRow& row, Actor actor, int n, const QString& out)
    {
        const QMap<QString, QString> values{
            {"{P}", QString::number(project.projectID)},
            {"{B}", QString::number(project.bills.value(0))},
            {"{PART}", QString::number(parts[n % parts.size()])},
            {"{G}", QStringList{"扶手", "立柱", "横杆", "竖杆", "其他"}[n % 5]},
            {"{N}", QString::number(n)},
            {"{OUT}", out},
            {"{BAK}", backup},
        };
        const auto filled = [&](QString text) {
            for (auto it = values.begin(); it != values.end(); ++it)
                text.replace(it.key(), it.value());
            return text;
        };
        QStringList args{"--config", iniPath, "--as", loginOf(actor)};
        for (const QString& a : row.args)
            args << filled(a);
        QProcessEnvironment env = withPassword(actor == Actor::WrongPassword ? "wrong" : kTestPassword);
        env.insert("XDG_DATA_HOME", tempDir.filePath("data"));   // the local file store
        return runGuardrailctlWithInput(args, filled(QString::fromUtf8(row.input)).toUtf8(), env);
    }

    int rowsOf(const QString& table) { return table.isEmpty() ? 0 : dm->scalar("SELECT COUNT(*) FROM " + table).toInt(); }

    QString iniPath;
    SheetProject project;
    QList<int> parts;
    QString backup;
};

TEST_P(RightsTableTest, EachCommandRunsOnlyForWhoMayRunIt)
{
    backup = tempDir.filePath("start.bak");
    ASSERT_TRUE(backupDatabase(*dm, backup).ok);
    int n = 0;
    for (const CommandRow& row : commandRows()) {
        for (Actor actor : {Actor::Owner, Actor::Granted, Actor::Stranger, Actor::WrongPassword, Actor::Admin}) {
            ++n;
            const std::string what = row.args.join(' ').toStdString() + " as " + actorName(actor);
            SCOPED_TRACE(what);
            const QString out = tempDir.filePath(QStringLiteral("out%1.file").arg(n));
            const int before = rowsOf(row.writes);
            const CtlResult r = run(row, actor, n, out);
            ASSERT_TRUE(r.finished);
            if (allowed(row.right, actor)) {
                EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
                EXPECT_FALSE(r.out.isEmpty());
                continue;
            }
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err.trimmed(), refusalText(row.right, actor));
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            EXPECT_EQ(rowsOf(row.writes), before);
            EXPECT_FALSE(QFile::exists(out));
        }
    }
}

// Where the acting user and his password come from: --as before or after the
// command, --user where it names him, a password file or standard input, the
// environment; never an option's value.
TEST_P(RightsTableTest, SignInSources)
{
    const QString good = tempDir.filePath("good.pw"), bad = tempDir.filePath("bad.pw");
    for (const auto& [path, text] : {std::pair{good, kTestPassword + "\n"}, std::pair{bad, QStringLiteral("nope")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    const QString p = QString::number(project.projectID);
    const struct {
        QStringList args;
        QString environment;   // GUARDRAIL_PASSWORD; empty: unset
        QByteArray input;
        int exitCode;
        QString err;           // the first line of stderr (0: not compared)
    } cases[] = {
        {{"--as", "owner", "totals", "--project", p}, kTestPassword, {}, 0, {}},
        {{"totals", "--project", p, "--as", " owner "}, kTestPassword, {}, 0, {}},
        {{"totals", "--project", p, "--as", "owner", "--password-file", good}, {}, {}, 0, {}},
        {{"--password-file", "-", "--as", "owner", "totals", "--project", p}, {}, kTestPassword.toUtf8() + "\n", 0, {}},
        // The file is read first: the environment does not override it.
        {{"--as", "owner", "--password-file", bad, "totals", "--project", p}, kTestPassword, {}, 1, kWrongLoginText},
        {{"--as", "owner", "--password-file", good, "totals", "--project", p}, "wrong", {}, 0, {}},
        {{"--as", "owner", "--password-file", tempDir.filePath("none"), "totals", "--project", p}, {}, {}, 1,
         "cannot read " + tempDir.filePath("none")},
        {{"--as", "nobody", "totals", "--project", p}, kTestPassword, {}, 1, kWrongLoginText},
        {{"--as", "owner", "totals", "--project", p}, {}, {}, 2,
         "no password for owner: set GUARDRAIL_PASSWORD, give --password-file FILE, or run on a terminal"},
        {{"totals", "--project", p}, kTestPassword, {}, 2, "give the user: --as LOGIN"},
        {{"totals", "--project", p, "--password", kTestPassword, "--as", "owner"}, {}, {}, 2,
         "unknown option: --password"},
        // --user names the acting user where the command saves or makes something for him.
        {{"sheet", "packing", "--project", p, "--user", "owner", "--out", tempDir.filePath("s.xlsx")}, kTestPassword,
         {}, 0, {}},
        {{"--as", "owner", "sheet", "packing", "--project", p, "--user", "owner", "--out", tempDir.filePath("t.xlsx")},
         kTestPassword, {}, 0, {}},
        {{"--as", "owner", "sheet", "packing", "--project", p, "--user", "granted", "--out", tempDir.filePath("u.xlsx")},
         kTestPassword, {}, 2, "--as owner and --user granted name two different users"},
        // user grant's --user is the user whose rights change, not the one acting.
        {{"user", "grant", "--user", "admin", "--function", "3"}, kTestPassword, {}, 2, "give the user: --as LOGIN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("GUARDRAIL_PASSWORD");
        if (!c.environment.isEmpty())
            env = withPassword(c.environment, env);
        const CtlResult r = runGuardrailctlWithInput(QStringList{"--config", iniPath} + c.args, c.input, env);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (!c.err.isEmpty()) {
            EXPECT_EQ(r.err.section('\n', 0, 0), c.err);
        }
    }
}

INSTANTIATE_DB_TEST(RightsTableTest);
