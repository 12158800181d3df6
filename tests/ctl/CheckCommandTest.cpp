// guardrailctl project add --use/--drop and guardrailctl check: the
// settings stored with the project, one line per finding, the exit codes.
#include "support/BillFixture.h"
#include "support/CtlRunner.h"
#include "support/TestDb.h"

#include "data/CodeCheckData.h"
#include "work/Rights.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A straight bill of the starter catalogue (column 50, standpipes 20):
// L 2400 lays out two bays with standpipes 96.1 mm apart.
QString billLine(const QString& suitNum, int height)
{
    return QStringLiteral(
               R"({"SuitOrderNum": "%1", "Guardraillen": 2400, "GuardrailHeight": %2, "LeftValue": 100,)"
               R"( "Rightvalue": 100, "TopValue": 100, "lowerValue": 100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110,)"
               R"( "FixedValue": 110, "handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"},)"
               R"( "crosspiece": {"model": "40x20", "shape": "矩形管"}, "standpipe": {"model": "20x20", "shape": "方管"}})")
        .arg(suitNum)
        .arg(height);
}

const QString kLowCorner = QStringLiteral(
    R"({"GuardrailHeight": 1000, "ColumnMaxSpace": 1200, "StandPipeSpace": 110, "sharedColumnCount": 1,)"
    R"( "handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"}, "segments": [)"
    R"({"SuitOrderNum": "8*1", "inputLen": 1500, "LeftValue": 100, "Rightvalue": 0, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 1500},)"
    R"({"SuitOrderNum": "8*2", "inputLen": 2000, "LeftValue": 0, "Rightvalue": 100, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 2000}]})");

} // namespace

class CheckCommandTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        alice = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        setTestPassword(*dm, alice);
        iniPath = tempDir.filePath("Config.ini");
        writeConfigIni(config, iniPath);
    }

    CtlResult ctl(const QStringList& args, const QString& input = {}, const QString& login = "alice")
    {
        QProcessEnvironment env = withPassword();
        env.insert("XDG_DATA_HOME", tempDir.filePath("data"));   // the local file store
        CtlResult r = runGuardrailctlWithInput(QStringList{"--config", iniPath} + args + QStringList{"--user", login},
                                               input.toUtf8(), env);
        EXPECT_TRUE(r.finished);
        r.out = r.out.trimmed();
        r.err = r.err.trimmed();
        return r;
    }

    int addProject(const QStringList& settings)
    {
        const CtlResult r = ctl(QStringList{"project", "add", "--name", "P"} + settings);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).object().value("projectID").toInt();
    }

    int addBill(int project, const QString& line, const QString& kind = "bill")
    {
        const CtlResult r = ctl({kind, "add", "--project", QString::number(project)}, line + '\n');
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        return kind == "bill" ? o.value("DetailBillID").toInt() : o.value("DetailBillIDs").toArray().at(0).toInt();
    }

    CtlResult check(int project, const QString& login = "alice")
    {
        return ctl({"check", "--project", QString::number(project)}, {}, login);
    }

    int alice = 0;
    QString iniPath;
};

TEST_P(CheckCommandTest, ProjectAddStoresTheSettings)
{
    const struct {
        QStringList options;
        StoredCodeSettings stored;
    } cases[] = {
        {{}, {"residential", "below24", true}},
        {{"--use", "children", "--drop", "roof"}, {"children", "roof", true}},
        {{"--use", "public"}, {"public", "below24", true}},
        {{"--drop", "above24", "--use", "other"}, {"other", "above24", true}},
    };
    for (const auto& c : cases) {
        const int id = addProject(c.options);
        ASSERT_GT(id, 0);
        EXPECT_EQ(readProjectCodeSettings(*dm, id), c.stored) << c.options.join(' ').toStdString();
    }
    // A value the option does not know is a wrong command line: nothing stored.
    const int before = dm->scalar("SELECT COUNT(*) FROM mainProject").toInt();
    for (const QStringList& bad : {QStringList{"--use", "Residential"}, QStringList{"--drop", "24"}}) {
        const CtlResult r = ctl(QStringList{"project", "add", "--name", "X"} + bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(dm->scalar("SELECT COUNT(*) FROM mainProject").toInt(), before);
}

TEST_P(CheckCommandTest, OneLinePerFindingAndTheExitCodes)
{
    const int project = addProject({});
    addBill(project, billLine("1", 1100));
    CtlResult r = check(project);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();

    const int low = addBill(project, billLine("2", 1000));
    // The save recorded the finding already.
    ASSERT_EQ(billFindings(*dm, low).size(), 1);
    r = check(project);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QStringLiteral(R"({"DetailBillID":%1,"SuitOrderNum":"2","limit":1050,"place":"全长","rule":"height","value":1000})")
                         .arg(low));

    // A corner piece: each segment is its own bill, named with its segment.
    const int corner = addBill(project, kLowCorner, "corner");
    r = check(project);
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    const QJsonObject second = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    EXPECT_EQ(second.value("DetailBillID").toInt(), corner);
    EXPECT_EQ(second.value("SuitOrderNum").toString(), "8*1");
    EXPECT_EQ(second.value("place").toString(), QStringLiteral("第一段 全长"));
    EXPECT_EQ(QJsonDocument::fromJson(lines[2].toUtf8()).object().value("place").toString(),
              QStringLiteral("第二段 全长"));
    for (const QString& line : lines)
        EXPECT_EQ(QJsonDocument::fromJson(line.toUtf8()).object().keys(),
                  (QStringList{"DetailBillID", "SuitOrderNum", "limit", "place", "rule", "value"}));
}

TEST_P(CheckCommandTest, ThePublicBuildingRulesAndTheRights)
{
    const int project = addProject({"--use", "public", "--drop", "above24"});
    const int bill = addBill(project, billLine("1", 1100));
    const CtlResult r = check(project);
    EXPECT_EQ(r.exitCode, 1);
    // 1100 is high enough at 24 m; the bottom rail stands 100 mm above the floor.
    EXPECT_EQ(r.out, QStringLiteral(R"({"DetailBillID":%1,"SuitOrderNum":"1","limit":0,"place":"第1～2档","rule":"bottom","value":100})")
                         .arg(bill));

    // Someone the project was not granted to learns nothing of it.
    const int bob = insertTestUser(*dm, "bob", QStringLiteral("李四"));
    setTestPassword(*dm, bob);
    const CtlResult refused = check(project, "bob");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, kNoProjectRightText);
    EXPECT_TRUE(refused.out.isEmpty());
    const CtlResult missing = check(project + 1000);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.isEmpty());
}

INSTANTIATE_DB_TEST(CheckCommandTest);
