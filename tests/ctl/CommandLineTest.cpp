// guardrailctl's command line: help, version and usage errors. None of these
// may open the database, so the Config.ini points at one that cannot be reached:
// a command that ran anyway would exit 1 with the connection error.
#include "support/CtlRunner.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        iniPath = work.filePath("Config.ini");
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue("Database/Driver", "QPSQL");
        ini.setValue("Database/DataSource", "127.0.0.1:1");
        ini.setValue("Database/Database", "GuardrailProject");
        ini.sync();
        env.insert("XDG_DATA_HOME", work.filePath("data"));
        env.remove("GUARDRAIL_PASSWORD");
    }

    CtlResult ctl(const QStringList& args) { return runGuardrailctl(QStringList{"--config", iniPath} + args, env); }

    QTemporaryDir work;
    QString iniPath;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

struct CommandCase {
    QStringList words;
    QStringList options;
};

// Every command with every option it takes.
const CommandCase kCommands[] = {
    {{"init"}, {}},
    {{"layout"}, {}},
    {{"corner"}, {}},
    {{"bill", "add"}, {"--project", "--user"}},
    {{"project", "add"}, {"--user", "--name", "--start", "--end", "--desc", "--remark"}},
    {{"store", "check"}, {}},
    {{"store", "sweep"}, {"--delete", "--redraw"}},
    {{"totals"}, {"--project"}},
    {{"user", "add"}, {"--login", "--password-stdin", "--password", "--name", "--email", "--tel", "--all-functions"}},
    {{"backup"}, {"--out"}},
    {{"restore"}, {"--from"}},
    {{"cutplan"}, {"--pieces"}},
};

void expectUsage(const CtlResult& r, const QString& message, const QString& usageStart)
{
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    const QStringList lines = r.err.split('\n');
    EXPECT_EQ(lines.value(0), message) << r.err.toStdString();
    EXPECT_TRUE(lines.value(1).startsWith(usageStart)) << r.err.toStdString();
}

} // namespace

TEST_F(CommandLineTest, EachCommandHasHelpNamingItsOptionsAndExitCodes)
{
    for (const CommandCase& c : kCommands) {
        const QString name = c.words.join(' ');
        SCOPED_TRACE(name.toStdString());
        const CtlResult r = ctl(c.words + QStringList{"--help"});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("usage: guardrailctl [--config FILE] " + name)) << r.out.toStdString();
        for (const QString& option : c.options)
            EXPECT_TRUE(r.out.contains(QRegularExpression(QRegularExpression::escape(option) + "\\b")))
                << option.toStdString() << '\n' << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("Exit codes:\n  0  ")) << r.out.toStdString();
        // Which right it needs, and how the user signs in where one does.
        EXPECT_TRUE(r.out.contains("\nNeeds: ")) << r.out.toStdString();
        const bool signsIn = !r.out.contains("Needs: no signed-in user");
        EXPECT_EQ(r.out.contains("--as LOGIN"), signsIn) << r.out.toStdString();
        EXPECT_EQ(r.out.contains("--password-file FILE"), signsIn) << r.out.toStdString();

        // -h and "help COMMAND" give the same text.
        EXPECT_EQ(ctl(c.words + QStringList{"-h"}).out, r.out);
        const CtlResult viaHelp = ctl(QStringList{"help"} + c.words);
        EXPECT_EQ(viaHelp.exitCode, 0);
        EXPECT_EQ(viaHelp.out, r.out);
    }
}

TEST_F(CommandLineTest, GlobalHelpListsCommandsAndGlobalOptions)
{
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"help"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CtlResult r = runGuardrailctl(args, env);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const char* option : {"--config FILE", "--help", "--version"})
            EXPECT_TRUE(r.out.contains(option)) << r.out.toStdString();
        // One line per command: its name, then its summary.
        for (const CommandCase& c : kCommands) {
            const QRegularExpression line("\n  " + QRegularExpression::escape(c.words.join(' ')) + "  +\\S");
            EXPECT_TRUE(r.out.contains(line)) << c.words.join(' ').toStdString();
        }
    }
}

TEST_F(CommandLineTest, GroupHelpListsItsCommands)
{
    for (const QStringList& args : {QStringList{"bill", "--help"}, QStringList{"help", "bill"}}) {
        const CtlResult r = ctl(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("\n  bill add  ")) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("project add")) << r.out.toStdString();
    }
}

TEST_F(CommandLineTest, VersionIsOneLine)
{
    const CtlResult r = runGuardrailctl({"--version"}, env);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(R"(^guardrailctl \d+\.\d+\.\d+\S*\n$)").match(r.out).hasMatch())
        << r.out.toStdString();
}

TEST_F(CommandLineTest, UnknownOptionOfACommandIsAUsageError)
{
    for (const CommandCase& c : kCommands) {
        const QString name = c.words.join(' ');
        SCOPED_TRACE(name.toStdString());
        const CtlResult r = ctl(c.words + QStringList{"--no-such-option"});
        expectUsage(r, "unknown option: --no-such-option", "usage: guardrailctl [--config FILE] " + name);
    }
}

TEST_F(CommandLineTest, WrongCommandLinesExitTwoWithTheUsage)
{
    const QString global = "usage: guardrailctl [--config FILE] COMMAND";
    const struct {
        QStringList args;
        QString message;
        QString usage;
    } cases[] = {
        {{}, "missing command", global},
        {{"nosuch"}, "unknown command: nosuch", global},
        {{"help", "nosuch"}, "unknown command: nosuch", global},
        {{"--bogus", "init"}, "unknown option: --bogus", global},
        {{"bill"}, "bill needs a command", "usage: guardrailctl [--config FILE] bill COMMAND"},
        {{"bill", "remove"}, "unknown command: bill remove", "usage: guardrailctl [--config FILE] bill COMMAND"},
        {{"totals"}, "--project is required", "usage: guardrailctl [--config FILE] totals --project ID"},
        {{"totals", "--project", "x"}, "--project must be a whole number", "usage: guardrailctl [--config FILE] totals"},
        {{"backup"}, "--out is required", "usage: guardrailctl [--config FILE] backup --out FILE"},
        {{"restore", "--from"}, "Missing value after '--from'.", "usage: guardrailctl [--config FILE] restore"},
        {{"bill", "add", "--project", "1"}, "give the user: --as LOGIN (or --user LOGIN)",
         "usage: guardrailctl [--config FILE] bill add"},
        {{"totals", "--project", "1"}, "give the user: --as LOGIN", "usage: guardrailctl [--config FILE] totals"},
        {{"--as", "li", "totals", "--project", "1", "--as", "wang"}, "--as is given twice with different values",
         "usage: guardrailctl [--config FILE] totals"},
        {{"bill", "add", "--as", "li", "--user", "wang", "--project", "1"}, "--as li and --user wang name two different users",
         "usage: guardrailctl [--config FILE] bill add"},
        {{"--as", "li", "sheet", "packing", "--user", "wang", "--project", "1", "--out", "x.xlsx"},
         "--as li and --user wang name two different users", "usage: guardrailctl [--config FILE] sheet packing"},
        {{"--as", "li", "totals", "--project", "1"},
         "no password for li: set GUARDRAIL_PASSWORD, give --password-file FILE, or run on a terminal",
         "usage: guardrailctl [--config FILE] totals"},
        {{"--as", "li", "--password-file", "-", "bill", "add", "--project", "1"},
         "--password-file -: this command reads its input from standard input",
         "usage: guardrailctl [--config FILE] bill add"},
        {{"user", "add", "--login", "x"}, "--name is required", "usage: guardrailctl [--config FILE] user add"},
        {{"user", "add", "--all-functions=yes"}, "Unexpected value after '--all-functions'.",
         "usage: guardrailctl [--config FILE] user add"},
        {{"init", "extra"}, "unexpected argument: extra", "usage: guardrailctl [--config FILE] init"},
        {{"store", "check", "-x"}, "unknown option: -x", "usage: guardrailctl [--config FILE] store check"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        expectUsage(ctl(c.args), c.message, c.usage);
    }
}

TEST_F(CommandLineTest, MissingConfigValueIsAUsageError)
{
    expectUsage(runGuardrailctl({"--config"}, env), "Missing value after '--config'.",
                "usage: guardrailctl [--config FILE] COMMAND");
}

TEST_F(CommandLineTest, OptionsAreTakenInEitherSpelling)
{
    // --name=value is the same as --name value; the command then runs and
    // fails only on the database that cannot be reached.
    env.insert("GUARDRAIL_PASSWORD", "pw");
    for (const QStringList& args : {QStringList{"totals", "--project=5", "--as=li"},
                                    QStringList{"--as", "li", "totals", "--project", "5"}}) {
        const CtlResult r = ctl(args);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("数据库连接失败"))) << r.err.toStdString();
    }
}
