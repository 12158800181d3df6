// What a script may count on from every command: "-" for standard input and
// output, exit codes for malformed values and for failed lines, compact JSON
// from Qt, nothing on stderr on success (also without XDG_RUNTIME_DIR), a
// log with the detail, manual pages that name every command, and the
// desktop program's --help without a window.
#include "support/CtlRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray kPiece =
    R"({"Guardraillen":2400,"GuardrailHeight":1100,"LeftValue":100,"Rightvalue":100,"TopValue":100,)"
    R"("lowerValue":100,"ColumnMaxSpace":1200,"TwoSpace":110,"StandPipeSpace":110,"FixedValue":110,)"
    R"("HandrailWidth":50,"ColumnWidth":50,"CrosspieceWidth":20,"standpipeWidth":20})";
const QByteArray kBadPiece = R"({"Guardraillen":2400})";
const QByteArray kGroup = R"({"group":"g","stock":[6000],"pieces":[{"length":2400,"count":2}]})";

class CommandLineContractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        iniPath = work.filePath("Config.ini");
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue("Database/Driver", "SQLITE");
        ini.setValue("Database/Database", work.filePath("db.sqlite"));
        ini.sync();
        env.insert("XDG_DATA_HOME", work.filePath("data"));
        env.insert("XDG_CACHE_HOME", work.filePath("cache"));
        env.insert("XDG_STATE_HOME", work.filePath("state"));
        // As under cron or sudo: no runtime folder, no display.
        env.remove("XDG_RUNTIME_DIR");
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("TMPDIR", work.filePath("tmp"));
        env.insert("GUARDRAIL_PASSWORD", "pw");   // the password of li, who signs in
        QDir().mkpath(work.filePath("tmp"));
    }

    CtlResult ctl(const QStringList& args, const QByteArray& input = {})
    {
        return runGuardrailctlWithInput(QStringList{"--config", iniPath} + args, input, env);
    }

    // The schema and li, the first user (who needs nobody to sign in).
    void initWithUser()
    {
        ASSERT_EQ(ctl({"init"}).exitCode, 0);
        const CtlResult r = ctl({"user", "add", "--login", "li", "--password", "pw", "--name", "李", "--all-functions"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(work.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    QString logText() const
    {
        QFile f(work.filePath("state/Talvik/guardrail/guardrail.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir work;
    QString iniPath;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

QStringList outputLines(const CtlResult& r)
{
    return r.out.split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(CommandLineContractTest, ExitCodesOfStreamsValuesAndFailedLines)
{
    initWithUser();
    const QString pieces = writeFile("pieces.jsonl", kPiece + '\n');
    const struct {
        QStringList args;
        QByteArray input;
        int exitCode;
        int outputLines;   // -1: not counted
    } cases[] = {
        // "-" is standard input wherever a command reads a file.
        {{"layout", "-"}, kPiece + '\n', 0, 1},
        {{"layout"}, kPiece + '\n', 0, 1},
        {{"layout", pieces}, {}, 0, 1},
        {{"corner", "-"}, "\n", 0, 0},
        {{"cutplan", "--pieces", "-"}, kGroup + '\n', 0, 1},
        {{"layout", work.filePath("missing.jsonl")}, {}, 1, 0},
        {{"layout", "-", "extra"}, {}, 2, 0},
        // Any failed line makes the exit code 1, its output line says why.
        {{"layout"}, kPiece + '\n' + kBadPiece + '\n' + kPiece + '\n', 1, 3},
        {{"layout"}, kPiece + "\nnot json\n", 1, 2},
        {{"corner"}, R"({"segments":[{"inputLen":"x"}]})" "\n", 1, 1},
        {{"cutplan", "--pieces", "-"}, kGroup + "\n{}\n", 1, 2},
        // A malformed option value is a wrong command line, told before
        // anybody signs in (nobody could not).
        {{"project", "add", "--user", "nobody", "--name", "n", "--start", "2026-13-01"}, {}, 2, 0},
        {{"project", "add", "--user", "nobody", "--name", "n", "--end", "2026-02-30"}, {}, 2, 0},
        {{"project", "add", "--user", "li", "--name", "n", "--start", "today"}, {}, 2, 0},
        {{"--as", "nobody", "totals", "--project", "1.5"}, {}, 2, 0},
        {{"--as", "nobody", "bind", "--part", "x", "--bill", "1"}, {}, 2, 0},
        // A workbook or PDF is no stream.
        {{"sheet", "packing", "--project", "1", "--user", "nobody", "--out", "-"}, {}, 2, 0},
        // A well-formed command that fails is 1.
        {{"project", "add", "--user", "nobody", "--name", "n", "--start", "2026-01-31"}, {}, 1, 0},
        {{"project", "add", "--user", "li", "--name", "n", "--start", "2026-01-31"}, {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlResult r = ctl(c.args, c.input);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString() << r.out.toStdString();
        if (c.outputLines >= 0)
            EXPECT_EQ(outputLines(r).size(), c.outputLines) << r.out.toStdString();
        if (c.exitCode == 2)
            EXPECT_TRUE(r.err.section('\n', 1).startsWith("usage: guardrailctl")) << r.err.toStdString();
        if (c.exitCode == 1 && c.outputLines <= 0)
            EXPECT_EQ(r.err.count('\n'), 1) << "one line: " << r.err.toStdString();
    }
}

// cron, sudo and services start without XDG_RUNTIME_DIR; Qt's warning about it
// must not break the one-line contract of stderr.
TEST_F(CommandLineContractTest, NothingOnStderrOnSuccessWithoutARuntimeFolder)
{
    const QString diagram = work.filePath("piece.bmp");
    const QByteArray drawn = QByteArray(kPiece).chopped(1) + R"(,"diagram":")" + diagram.toUtf8() + "\"}\n";
    initWithUser();
    const struct {
        QStringList args;
        QByteArray input;
    } cases[] = {
        {{"init"}, {}},
        {{"layout"}, drawn},   // draws: a GUI application on the offscreen platform
        {{"project", "add", "--user", "li", "--name", "x"}, {}},
        {{"project", "add", "--help"}, {}},
        {{"--as", "li", "user", "list"}, {}},
        {{"cutplan", "--pieces", "-"}, kGroup + '\n'},
        {{"--version"}, {}},
        {{"--help"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlResult r = ctl(c.args, c.input);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    EXPECT_TRUE(QFile::exists(diagram));
}

TEST_F(CommandLineContractTest, JsonLinesAreCompactWithSortedKeysAndShownNumbers)
{
    const CtlResult init = ctl({"init"});
    EXPECT_EQ(init.out, "{\"ok\":true}\n");
    const CtlResult user = ctl({"user", "add", "--login", "li", "--password", "pw", "--name", "李", "--all-functions"});
    ASSERT_EQ(user.exitCode, 0) << user.err.toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^\{"userID":\d+\}\n$)").match(user.out).hasMatch()) << user.out.toStdString();
    const CtlResult project = ctl({"project", "add", "--user", "li", "--name", "p", "--start", "2026-01-02"});
    ASSERT_EQ(project.exitCode, 0) << project.err.toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^\{"projectID":\d+\}\n$)").match(project.out).hasMatch()) << project.out.toStdString();
    const int projectID = QJsonDocument::fromJson(project.out.toUtf8()).object().value("projectID").toInt();

    // Three pieces of 2400.1 mm: a sum of lengths in metres that a double
    // cannot hold exactly, printed as the packing sheet shows it.
    // A bill takes the model widths from its models, not from the line.
    const QByteArray bill = QByteArray(kPiece)
                                .replace("2400", "2400.1")
                                .replace(R"(,"HandrailWidth":50,"ColumnWidth":50,"CrosspieceWidth":20,"standpipeWidth":20)", "");
    QByteArray bills;
    for (const char* order : {"1", "2", "3"})
        bills += bill.chopped(1) + R"(,"SuitOrderNum":")" + order + "\"}\n";
    const CtlResult added = ctl({"bill", "add", "--project", QString::number(projectID), "--user", "li"}, bills);
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString() << added.out.toStdString();
    for (const QString& line : outputLines(added))
        EXPECT_TRUE(QRegularExpression(R"(^\{"DetailBillID":\d+\}$)").match(line).hasMatch()) << line.toStdString();

    const CtlResult totals = ctl({"--as", "li", "totals", "--project", QString::number(projectID)});
    ASSERT_EQ(totals.exitCode, 0) << totals.err.toStdString();
    EXPECT_FALSE(totals.out.contains(' ')) << totals.out.toStdString();
    // No number carries the error of adding up doubles (15 digits at most).
    for (const auto& m : QRegularExpression(R"([0-9][0-9.]*)").globalMatch(totals.out)) {
        const QString digits = m.captured().remove('.');
        EXPECT_LE(digits.size(), 15) << totals.out.toStdString();
    }
    EXPECT_GT(QJsonDocument::fromJson(totals.out.toUtf8()).object().value("getTotalMeters").toDouble(), 7.0);
}

// The log gets the detail that the one line on stderr leaves out.
TEST_F(CommandLineContractTest, TheLogReceivesTheDatabaseError)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue("Database/Driver", "QPSQL");
    ini.setValue("Database/DataSource", "127.0.0.1:1");
    ini.setValue("Database/Database", "GuardrailProject");
    ini.setValue("Database/DatabasePassword", "s3cret-pw");
    ini.sync();
    const CtlResult r = ctl({"init"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QRegularExpression(
        R"(guardrailctl\[\d+\] warning guardrail\.data: cannot open QPSQL server 127\.0\.0\.1:1, database GuardrailProject)")))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Connection refused")) << log.toStdString();
    EXPECT_TRUE(log.contains("guardrail.ctl: init failed:")) << log.toStdString();
    EXPECT_FALSE(log.contains("s3cret-pw")) << log.toStdString();
}

// The manual page is made from the table that makes --help: every command
// that --help lists has its section.
TEST_F(CommandLineContractTest, TheManualPagesNameEveryCommand)
{
    const CtlResult help = ctl({"--help"});
    const QString commands = help.out.section("\nCommands:\n", 1).section("\n\n", 0, 0);
    QStringList names;
    for (const QString& line : commands.split('\n', Qt::SkipEmptyParts)) {
        const QString name = line.trimmed().section(QRegularExpression("\\s{2,}"), 0, 0);
        if (!name.startsWith("help"))
            names << name;
    }
    ASSERT_GT(names.size(), 10) << help.out.toStdString();
    const QString docs = qEnvironmentVariable("GUARDRAIL_DOCS_DIR");
    QFile page(docs + "/guardrailctl.1");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QString man = QString::fromUtf8(page.readAll());
    QFile completion(docs + "/guardrailctl.bash-completion");
    ASSERT_TRUE(completion.open(QIODevice::ReadOnly));
    const QString bash = QString::fromUtf8(completion.readAll());
    for (const QString& name : names) {
        EXPECT_TRUE(man.contains(".SS \"" + name + "\"\n")) << name.toStdString();
        EXPECT_TRUE(bash.contains("\"" + name + "\")")) << name.toStdString();
    }
    QFile gui(docs + "/guardrail.1");
    ASSERT_TRUE(gui.open(QIODevice::ReadOnly));
    const QString guiPage = QString::fromUtf8(gui.readAll());
    for (const char* option : {"\\-\\-help", "\\-\\-version", "/etc/guardrail/Config.ini", "guardrail.log"})
        EXPECT_TRUE(guiPage.contains(option)) << option;
}

// guardrail --help and --version print and end before any window: with no
// display at all, making the application would abort.
TEST_F(CommandLineContractTest, TheDesktopProgramAnswersHelpAndVersionWithoutAWindow)
{
    env.insert("QT_QPA_PLATFORM", "xcb");
    const QString program = qEnvironmentVariable("GUARDRAIL_BIN_DIR") + "/guardrail";
    const struct {
        QStringList args;
        int exitCode;
        QRegularExpression out, err;
    } cases[] = {
        {{"--help"}, 0, QRegularExpression(R"(^usage: guardrail \[options\]\n(.|\n)*--version)"),
         QRegularExpression("^$")},
        {{"-h"}, 0, QRegularExpression("^usage: guardrail"), QRegularExpression("^$")},
        {{"--version"}, 0, QRegularExpression(R"(^guardrail \d+\.\d+\.\d+\n$)"), QRegularExpression("^$")},
        {{"--bogus"}, 2, QRegularExpression("^$"), QRegularExpression("^unknown option: --bogus\nusage: guardrail")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(c.out.match(out).hasMatch()) << out.toStdString();
        EXPECT_TRUE(c.err.match(err).hasMatch()) << err.toStdString();
    }
}
