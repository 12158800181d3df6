// guardrailctl sheet packing on both databases: the file, the messages on
// stderr and the exit code of each way a sheet ends.
#include "support/CtlRunner.h"
#include "support/SheetFixture.h"
#include "support/TestDb.h"
#include "../sheets/PdfReadBack.h"
#include "../sheets/XlsxReadBack.h"

#include <QFile>
#include <QFileInfo>

class SheetCommandTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
    }

    // The sheet's project, its user signing in with kTestPassword.
    SheetProject signedInProject(const QString& login, const SheetProjectOptions& options = {})
    {
        const SheetProject p = makeSheetProject(*dm, login, options);
        setTestPassword(*dm, p.userID);
        return p;
    }

    // --user names the signed-in user; the password is in the environment.
    CtlResult packing(int project, const QString& login, const QString& out)
    {
        CtlResult r = runGuardrailctl({"--config", iniPath, "sheet", "packing", "--project", QString::number(project),
                                       "--user", login, "--out", out}, withPassword());
        EXPECT_TRUE(r.finished);
        return r;
    }

    QString iniPath;
};

TEST_P(SheetCommandTest, ExitCodesFollowHowTheSheetEnds)
{
    struct Case {
        const char* login;
        SheetProjectOptions options;
        int exitCode;
        QString stderrLine;   // empty: nothing on stderr
        bool fileWritten;
    } cases[] = {
        {"full", {}, 0, {}, true},
        {"nocraft", {.crafts = false}, 0, QStringLiteral("立柱工艺没有数据，按确定后跳过继续输出其他数据！"), true},
        {"nocolumns", {.columns = false}, 1, QStringLiteral("立柱记录没有数据!"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        const SheetProject p = signedInProject(c.login, c.options);
        const QString out = tempDir.filePath(QStringLiteral("%1.xlsx").arg(c.login));
        const CtlResult r = packing(p.projectID, c.login, out);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.err.trimmed(), c.stderrLine);
        EXPECT_EQ(QFileInfo::exists(out), c.fileWritten);
        if (c.fileWritten)
            EXPECT_TRUE(r.out.contains(QFileInfo(out).absoluteFilePath())) << r.out.toStdString();
    }
    const QJsonObject back = readXlsxSheet(tempDir.filePath("full.xlsx"));
    EXPECT_EQ(xlsxValue(back, "D4"), "9");
    EXPECT_EQ(back["images"].toArray().size(), 13);   // the pictures beside the program were found
}

TEST_P(SheetCommandTest, RefusesUnknownProjectUserAndEmptyProject)
{
    const SheetProject p = signedInProject("alice");
    const QString out = tempDir.filePath("x.xlsx");
    EXPECT_EQ(packing(p.projectID + 99, "alice", out).exitCode, 1);
    EXPECT_EQ(packing(p.projectID, "nobody", out).exitCode, 1);
    const int empty = dm->scalar("insert into mainProject (proJectName, userID) values ('e', ?) returning projectID",
                                 {p.userID})
                          .toInt();
    const CtlResult r = packing(empty, "alice", out);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("当前没有记录！"));
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_P(SheetCommandTest, PlainListsWriteOrExitWithTheMessage)
{
    const SheetProject p = signedInProject("alice");
    const int zero = dm->scalar("insert into mainProject (proJectName, userID) values ('z', ?) returning projectID",
                                {p.userID})
                         .toInt();
    // A bill without production rows and without parts.
    dm->run("insert into DetailBill (projectID, SuitOrderNum, GuardrailPin, UserID) values (?, '1', '1', ?)",
            {zero, p.userID});
    const struct {
        const char* kind;
        QString title;
    } cases[] = {{"main-shipping", QStringLiteral("主材发货单")},
                 {"main-summary", QStringLiteral("主材生产下料汇总")},
                 {"parts-shipping", QStringLiteral("配件汇总")},
                 {"parts-summary", QStringLiteral("配件汇总")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto run = [&](int project, const QString& file) {
            CtlResult r = runGuardrailctl({"--config", iniPath, "sheet", c.kind, "--project",
                                           QString::number(project), "--user", "alice", "--out", file}, withPassword());
            EXPECT_TRUE(r.finished);
            return r;
        };
        const QString out = tempDir.filePath(QStringLiteral("%1.xlsx").arg(c.kind));
        const CtlResult ok = run(p.projectID, out);
        EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
        EXPECT_EQ(ok.err.trimmed(), "");
        EXPECT_EQ(xlsxValue(readXlsxSheet(out), "A1"), c.title);

        const QString none = tempDir.filePath(QStringLiteral("none-%1.xlsx").arg(c.kind));
        const CtlResult empty = run(zero, none);
        EXPECT_EQ(empty.exitCode, 1);
        EXPECT_EQ(empty.err.trimmed(), QStringLiteral("没有数据数据!"));
        EXPECT_FALSE(QFileInfo::exists(none));
    }
}

TEST_P(SheetCommandTest, HeadedShippingSheets)
{
    const SheetProject p = signedInProject("alice");
    // The drilling binding's part is the only part: one half is empty,
    // its message goes to stderr and the sheet is written (exit 0).
    const char* const cases[] = {"guardrail-shipping", "parts-packing"};
    const QString coating = dm->scalar("select p.Dusting from mountBindParts m join PartsTab p on p.partsID = m.partsID "
                                       "where m.projectID = ?",
                                       {p.projectID})
                                .toString();
    const QString skipped = coating == QStringLiteral("喷粉")
                                ? QStringLiteral("不喷粉记录没有数据，按确定后跳过继续输出其他数据！")
                                : QStringLiteral("喷粉记录没有数据，按确定后跳过继续输出其他数据！");
    for (const char* kind : cases) {
        SCOPED_TRACE(kind);
        const QString out = tempDir.filePath(QStringLiteral("%1.xlsx").arg(kind));
        const CtlResult r = runGuardrailctl({"--config", iniPath, "sheet", kind, "--project",
                                             QString::number(p.projectID), "--user", "alice", "--out", out}, withPassword());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.trimmed(), skipped);
        EXPECT_EQ(readXlsxSheet(out)["images"].toArray().size(), 1);
    }
}

// An --out that cannot take the workbook is refused in one line before the
// sheet is built: no message of the sheet, none of the spreadsheet library.
TEST_P(SheetCommandTest, UnwritableOutIsOneLineBeforeTheSheet)
{
    const SheetProject p = signedInProject("nocraft", {.crafts = false});
    const QString missing = tempDir.filePath("no/such/folder/x.xlsx");
    const struct {
        const char* name;
        QString out;
        int exitCode;
        QString firstLine;
    } cases[] = {
        {"missing folder", missing, 1, "cannot write " + missing},
        {"a folder", tempDir.path(), 1, "cannot write " + tempDir.path()},
        {"empty", "", 2, "--out must name a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CtlResult r = packing(p.projectID, "nocraft", c.out);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(r.err.split('\n').value(0).toStdString(), c.firstLine.toStdString());
        if (c.exitCode == 1) {
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// --out FILE.pdf writes the same sheet as a PDF: A4 landscape pages that
// carry the sheet's totals.
TEST_P(SheetCommandTest, PdfWhenTheFileNameEndsInPdf)
{
    const SheetProject p = signedInProject("alice");
    const struct {
        const char* kind;
        const char* file;
        QStringList texts;
    } cases[] = {
        {"packing", "packing.pdf", {QStringLiteral("面管总支数：8"), QStringLiteral("竖杆所需总数:192")}},
        {"main-summary", "summary.PDF", {QStringLiteral("主材生产下料汇总"), QStringLiteral("10,9,12*3,2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString out = tempDir.filePath(c.file);
        const CtlResult r = runGuardrailctl({"--config", iniPath, "sheet", c.kind, "--project",
                                             QString::number(p.projectID), "--user", "alice", "--out", out}, withPassword());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QFileInfo(out).absoluteFilePath())) << r.out.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5).startsWith("%PDF-"));
        EXPECT_TRUE(allA4Landscape(out));
        const QString words = pdfWords(out);
        for (const QString& t : c.texts)
            EXPECT_TRUE(words.contains(t)) << t.toStdString();
    }
}

INSTANTIATE_DB_TEST(SheetCommandTest);
