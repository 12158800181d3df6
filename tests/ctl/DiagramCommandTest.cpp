// guardrailctl diagram on both databases: bills stored by `bill add` and
// `corner add`, drawn from what was stored; one page per straight bill and
// per corner piece in order-number order, the engine's dimensions in the SVG.
#include "support/CtlRunner.h"
#include "support/DiagramReadBack.h"
#include "support/PopplerReadBack.h"
#include "support/TestDb.h"

#include "data/FeedingBill.h"
#include "work/DiagramExport.h"
#include "work/Rights.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kStraight = QStringLiteral(
    R"({"SuitOrderNum": "10", "Guardraillen": 2400, "GuardrailHeight": 1100, "LeftValue": 100, "Rightvalue": 100,)"
    R"( "TopValue": 100, "lowerValue": 100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110, "FixedValue": 110,)"
    R"( "GuardrailPin": 2, "GuardrailColor": "白色",)"
    R"( "handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"},)"
    R"( "crosspiece": {"model": "40x20", "shape": "矩形管"}, "standpipe": {"model": "20x20", "shape": "方管"}})");

const QString kCorner = QStringLiteral(
    R"({"GuardrailHeight": 1100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110, "GuardrailPin": 3,)"
    R"( "sharedColumnCount": 2, "GuardrailColor": "黑色",)"
    R"( "handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"},)"
    R"( "segments": [)"
    R"({"SuitOrderNum": "1*1", "inputLen": 1500, "LeftValue": 100, "Rightvalue": 0, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 1500},)"
    R"({"SuitOrderNum": "1*2", "inputLen": 2000, "LeftValue": 0, "Rightvalue": 100, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 2000}]})");

} // namespace

class DiagramCommandTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
        dm->run("INSERT INTO projectuser (logname, passwd, username) VALUES (?, ?, ?)", {"li", "x", "li"});
        userID = dm->scalar("SELECT userID FROM projectuser WHERE logname = 'li'").toInt();
        setTestPassword(*dm, userID);
        dm->run("INSERT INTO mainProject (proJectName, userID) VALUES (?, ?)", {QStringLiteral("一号楼"), userID});
        projectID = dm->scalar("SELECT MAX(projectID) FROM mainProject").toInt();
    }

    // Stores the lines through `bill add` / `corner add`.
    void add(const QString& command, const QStringList& lines)
    {
        const CtlResult r = runGuardrailctlWithInput(
            {"--config", iniPath, command, "add", "--project", QString::number(projectID), "--user", "li"},
            lines.join('\n').toUtf8() + '\n', withPassword());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    }

    CtlResult diagram(const QStringList& args)
    {
        CtlResult r = runGuardrailctl(QStringList{"--config", iniPath, "diagram"} + args, withPassword());
        EXPECT_TRUE(r.finished);
        return r;
    }

    int billOf(const QString& suit)
    {
        return dm->scalar("SELECT DetailBillID FROM DetailBill WHERE SuitOrderNum = ?", {suit}).toInt();
    }

    // The stored bill as the engine takes it (edit mode: lengths as typed).
    LayoutInput storedInput(const QString& suit)
    {
        const StraightBill b = *readStraightBill(*dm, billOf(suit));
        LayoutInput in;
        in.mode = LayoutInput::Mode::Edit;
        const auto n = [](const QString& t) { return t.toDouble(); };
        in.Guardraillen = n(b.Guardraillen);
        in.GuardrailHeight = n(b.GuardrailHeight);
        in.LeftValue = n(b.LeftValue);
        in.Rightvalue = n(b.Rightvalue);
        in.TopValue = n(b.TopValue);
        in.lowerValue = n(b.lowerValue);
        in.ColumnMaxSpace = n(b.ColumnMaxSpace);
        in.StandPipeSpace = n(b.StandPipeSpace);
        in.FixedValue = n(b.FixedValue);
        in.HandrailWidth = b.HandrailWidth;
        in.ColumnWidth = b.ColumnWidth;
        in.CrosspieceWidth = b.CrosspieceWidth;
        in.standpipeWidth = b.standpipeWidth;
        in.Standpipetype = b.glass ? 1 : 0;
        in.spaceCalmethod = b.fixedSpacing ? 1 : 0;
        return in;
    }

    QString iniPath;
    int userID = 0;
    int projectID = 0;
};

TEST_P(DiagramCommandTest, ProjectGivesOnePagePerBillAndPieceInOrderNumberOrder)
{
    QString glass = kStraight;
    glass.replace(R"("SuitOrderNum": "10")", R"("SuitOrderNum": "2", "Standpipetype": 1, "glass": {"model": "10"})");
    add("bill", {kStraight, glass});
    add("corner", {kCorner});
    ASSERT_EQ(dm->scalar("SELECT COUNT(*) FROM DetailBill").toInt(), 4);

    const QString pdf = tempDir.filePath("project.pdf");
    const CtlResult r = diagram({"--project", QString::number(projectID), "--user", "li", "--out", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject line = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(line.value("pages").toInt(), 3);
    EXPECT_EQ(line.value("file").toString(), QFileInfo(pdf).absoluteFilePath());
    ASSERT_EQ(pdfPageCount(pdf), 3);
    // The corner piece (1*1, 1*2) on one page with both segments, then 2, then 10.
    const QString first = pdfText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("转角护栏"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("第一段")));
    EXPECT_TRUE(first.contains(QStringLiteral("第二段")));
    EXPECT_TRUE(pdfText(pdf, 2).contains(QStringLiteral("序号：2")));
    EXPECT_TRUE(pdfText(pdf, 2).contains(QStringLiteral("玻璃位置")));
    EXPECT_TRUE(pdfText(pdf, 3).contains(QStringLiteral("序号：10")));
    for (int page = 1; page <= 3; ++page) {
        const QSizeF size = pdfPageSize(pdf, page);
        EXPECT_GT(size.width(), size.height()) << page;   // landscape
    }
    const char* names[] = {"diagram-corner", "diagram-glass", "diagram-straight"};
    for (int page = 1; page <= 3; ++page)
        EXPECT_FALSE(pdfScreenshot(pdf, names[page - 1], page).isEmpty());
}

TEST_P(DiagramCommandTest, SvgOfAStoredBillCarriesTheEngineDimensionsAndItsCuts)
{
    QString fixed = kStraight;
    fixed.replace(R"("SuitOrderNum": "10")", R"("SuitOrderNum": "11", "spaceCalmethod": 1)");
    add("bill", {kStraight, fixed});
    for (const QString suit : {"10", "11"}) {
        SCOPED_TRACE(suit.toStdString());
        const QString svg = tempDir.filePath(suit + ".svg");
        const CtlResult r = diagram({"--bill", QString::number(billOf(suit)), "--user", "li", "--out", svg});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QSet<QString> texts = svgTexts(svg);
        for (const QString& v : expectedDimensions(storedInput(suit)))
            EXPECT_TRUE(texts.contains(v)) << v.toStdString();
        // The stored caption and the stored cut rows: 立柱 1050 × 3 per set, 6 for 2 sets.
        const QString caption =
            dm->scalar("SELECT feedSubFieldstr FROM DetailBill WHERE SuitOrderNum = ?", {suit}).toString();
        EXPECT_TRUE(svgJoinedText(svg).contains(caption)) << caption.toStdString();
        EXPECT_TRUE(texts.contains("1050"));
        EXPECT_TRUE(texts.contains(QStringLiteral("白色")));
        EXPECT_TRUE(texts.contains("6"));
    }
}

TEST_P(DiagramCommandTest, CornerRowGivesItsWholePiece)
{
    add("corner", {kCorner});
    const QString svg = tempDir.filePath("corner.svg");
    const CtlResult r = diagram({"--bill", QString::number(billOf("1*2")), "--user", "li", "--out", svg});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object().value("pages").toInt(), 1);
    const QSet<QString> texts = svgTexts(svg);
    EXPECT_TRUE(texts.contains(QStringLiteral("第一段 序号 1*1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("第二段 序号 1*2")));
    EXPECT_TRUE(texts.contains("1500"));
    EXPECT_TRUE(texts.contains("2000"));
}

TEST_P(DiagramCommandTest, RefusalsSayWhyInOneLine)
{
    add("bill", {kStraight});
    const QString bill = QString::number(billOf("10"));
    const QString project = QString::number(projectID);
    const struct {
        QStringList args;
        int exitCode;
        QString err;   // first line of stderr; empty: not checked
    } cases[] = {
        {{"--bill", bill, "--project", project, "--user", "li", "--out", "x.pdf"}, 2,
         "give exactly one of --bill and --project"},
        {{"--user", "li", "--out", "x.pdf"}, 2, "give exactly one of --bill and --project"},
        {{"--bill", "999999", "--user", "li", "--out", tempDir.filePath("a.pdf")}, 1, "no bill with ID 999999"},
        {{"--project", "999999", "--user", "li", "--out", tempDir.filePath("a.pdf")}, 1, "no project with ID 999999"},
        {{"--bill", bill, "--user", "nobody", "--out", tempDir.filePath("a.pdf")}, 1, kWrongLoginText},
        {{"--bill", bill, "--user", "li", "--out", tempDir.filePath("a.png")}, 1, kDiagramSuffixText},
        {{"--bill", bill, "--user", "li", "--out", tempDir.filePath("no/such/a.pdf")}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlResult r = diagram(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (!c.err.isEmpty())
            EXPECT_EQ(r.err.split('\n').first(), c.err);
        EXPECT_FALSE(QFileInfo::exists(tempDir.filePath("a.pdf")));
    }
    // A project without bills has nothing to draw.
    dm->run("INSERT INTO mainProject (proJectName, userID) VALUES ('e', ?)", {userID});
    const QString empty = dm->scalar("SELECT MAX(projectID) FROM mainProject").toString();
    const CtlResult r = diagram({"--project", empty, "--user", "li", "--out", tempDir.filePath("e.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("当前没有记录！"));
}

INSTANTIATE_DB_TEST(DiagramCommandTest);
