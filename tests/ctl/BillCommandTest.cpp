#include "support/CtlRunner.h"
#include "support/ExtremeInputs.h"
#include "support/TestDb.h"
#include "data/FeedingParams.h"
#include "support/TestStore.h"

#include "core/GuardrailLayout.h"
#include "store/StoreNames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <cmath>

// guardrailctl bill add: JSON Lines in, one result object per line out.
class BillCommandTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        folder = uniqueFolder("billbmp");
        dm->run("INSERT INTO projectuser (logname, passwd, username) VALUES (?, ?, ?)",
                {"li", "x", QStringLiteral("李工")});
        userID = dm->scalar("SELECT userID FROM projectuser WHERE logname = ?", {"li"}).toString();
        setTestPassword(*dm, userID.toInt());
        dm->run("INSERT INTO mainProject (proJectName, userID) VALUES (?, ?)", {QStringLiteral("一号楼"), userID});
        projectID = dm->scalar("SELECT MAX(projectID) FROM mainProject").toInt();
    }
    static QString ftpRoot() { return testFtpServer().root; }

    QString writeIni(const QString& ftpPort = {})
    {
        const TestFtpServer ftp = testFtpServer();
        const QString path = tempDir.filePath("Config.ini");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString ini = QStringLiteral("[Database]\nDriver=%1\nDataSource=%2\nDatabase=%3\nUserID=%4\n"
                                           "DatabasePassword=%5\n[FtpTransfer]\nserverIP=%6\nserverPort=%7\n"
                                           "serverUser=guardrail\nserverPassword=secret\nbillIDbmpPath=%8\n"
                                           "projectMapDocumentPath=docs\n")
                                .arg(config.db.driver, config.db.dataSource, config.db.database, config.db.userID,
                                     config.db.password, ftp.host, ftpPort.isEmpty() ? ftp.port : ftpPort, folder);
        f.write(ini.toUtf8());
        return path;
    }

    // Runs `bill add` (or `command`) with the lines; returns the output objects.
    QList<QJsonObject> run(const QStringList& lines, const QString& ini, const QString& user = "li",
                           const QString& command = "bill")
    {
        QProcess p;
        p.setProcessEnvironment(withPassword());
        p.start(qEnvironmentVariable("GUARDRAIL_BIN_DIR") + "/guardrailctl",
                {"--config", ini, command, "add", "--project", QString::number(projectID), "--user", user});
        EXPECT_TRUE(p.waitForStarted());
        p.write(lines.join('\n').toUtf8() + '\n');
        p.closeWriteChannel();
        // A batch of a hundred bills and more, on a loaded machine.
        EXPECT_TRUE(p.waitForFinished(180000));
        exitCode = p.exitCode();
        stderrText = QString::fromUtf8(p.readAllStandardError());
        QList<QJsonObject> out;
        for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
            if (!l.trimmed().isEmpty())
                out << QJsonDocument::fromJson(l).object();
        }
        return out;
    }
    int count(const QString& sql) { return dm->scalar(sql).toInt(); }

    QString folder;
    QString userID;
    int projectID = 0;
    int exitCode = 0;
    QString stderrText;
};

namespace {
const QString kDuplicateSuitText = QStringLiteral("序列号已经存在，请更改序列号，在下料");
const QString kWorkedExample = QStringLiteral(
    R"({"SuitOrderNum": "1", "Guardraillen": 2400, "GuardrailHeight": 1100, "LeftValue": 100, "Rightvalue": 100,)"
    R"( "TopValue": 100, "lowerValue": 100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110, "FixedValue": 110,)"
    R"( "GuardrailPin": 2, "GuardrailColor": "黑色", "remark": "南阳台",)"
    R"( "handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"},)"
    R"( "crosspiece": {"model": "40x20", "shape": "矩形管"}, "standpipe": {"model": "20x20", "shape": "方管"}})");
}

TEST_P(BillCommandTest, StoresEachLineLikeTheEditorAndReportsPerLine)
{
    QString glass = kWorkedExample;
    glass.replace(R"("SuitOrderNum": "1")", R"("SuitOrderNum": "2", "Standpipetype": 1, "glass": {"model": "10"})");
    QString unknown = kWorkedExample;
    unknown.replace(R"("SuitOrderNum": "1")", R"("SuitOrderNum": "5")").replace("20x20", "99x99");
    const auto out = run({kWorkedExample, kWorkedExample, glass, R"({"SuitOrderNum": "3"})", "not json", unknown},
                         writeIni());
    ASSERT_EQ(out.size(), 6) << stderrText.toStdString();
    ASSERT_TRUE(out[0].contains("DetailBillID")) << QJsonDocument(out[0]).toJson().toStdString();
    EXPECT_EQ(out[1].value("error").toString(), QStringLiteral("序列号已经存在，请更改序列号，在下料"));
    ASSERT_TRUE(out[2].contains("DetailBillID")) << QJsonDocument(out[2]).toJson().toStdString();
    EXPECT_EQ(out[3].value("error").toString(), QStringLiteral("长度不能为空"));
    EXPECT_TRUE(out[4].contains("error"));
    EXPECT_EQ(out[5].value("error").toString(), QStringLiteral("竖杆型号“99x99-方管”不存在"));
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 2);

    const int first = out[0].value("DetailBillID").toInt();
    QSqlQuery bill = dm->run("SELECT * FROM DetailBill WHERE DetailBillID = ?", {first});
    ASSERT_TRUE(bill.next());
    EXPECT_EQ(bill.value("projectID").toInt(), projectID);
    EXPECT_EQ(bill.value("GuardrailPin").toString(), "2");
    EXPECT_EQ(bill.value("GuardrailColor").toString(), QStringLiteral("黑色"));
    EXPECT_EQ(bill.value("subfield").toString(), "2");
    EXPECT_EQ(bill.value("UserID").toString(), userID);
    EXPECT_EQ(bill.value("remark").toString(), QStringLiteral("南阳台"));
    QSqlQuery rows = dm->run("SELECT mainmaterialName, Size, count FROM subfieldMaterResult WHERE DetailBillID = ? "
                             "ORDER BY ResultID",
                             {first});
    QStringList results;
    while (rows.next())
        results << rows.value(0).toString() + ":" + rows.value(1).toString() + "x" + rows.value(2).toString();
    EXPECT_EQ(results, QStringList({"50x50:2400x1", "50x50:1050x3", "40x20:1025x4", "20x20:770x16",
                                    ":0x0"}));
    for (const int id : {first, out[2].value("DetailBillID").toInt()}) {
        const QImage diagram(QDir(ftpRoot()).filePath(folder + "/" + StoreNames::billDiagramName(id)));
        EXPECT_EQ(diagram.size(), QSize(800, 135)) << id;
    }
    QSqlQuery g = dm->run("SELECT glassName, Standpipetype, standpipeName FROM DetailBill WHERE SuitOrderNum = ?",
                          {"2"});
    ASSERT_TRUE(g.next());
    EXPECT_EQ(g.value(0).toString(), "10");
    EXPECT_EQ(g.value(1).toInt(), 1);
    EXPECT_EQ(g.value(2).toString(), "");
}

// The batch draws every bill on one canvas: a long piece before a short one
// leaves nothing of itself in the short one's diagram.
TEST_P(BillCommandTest, BatchDiagramsAreThoseOfTheirOwnBill)
{
    QString longPiece = kWorkedExample;
    longPiece.replace(R"("SuitOrderNum": "1")", R"("SuitOrderNum": "9")").replace("2400", "12000");
    QString alone = kWorkedExample;
    alone.replace(R"("SuitOrderNum": "1")", R"("SuitOrderNum": "2")");
    const auto batch = run({longPiece, kWorkedExample}, writeIni());
    const auto single = run({alone}, writeIni());
    ASSERT_EQ(batch.size(), 2);
    ASSERT_EQ(single.size(), 1);
    auto diagram = [this](const QJsonObject& o) {
        return QImage(QDir(ftpRoot()).filePath(
                          folder + "/" + StoreNames::billDiagramName(o.value("DetailBillID").toInt())))
            .convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_TRUE(batch[1].contains("DetailBillID")) << QJsonDocument(batch[1]).toJson().toStdString();
    ASSERT_TRUE(single[0].contains("DetailBillID")) << QJsonDocument(single[0]).toJson().toStdString();
    EXPECT_FALSE(diagram(batch[1]).isNull());
    EXPECT_EQ(diagram(batch[1]), diagram(single[0]));
    EXPECT_NE(diagram(batch[0]).size(), diagram(batch[1]).size());
}

TEST_P(BillCommandTest, LineWithoutParametersUsesTheUsersDefaults)
{
    const QString bare = QStringLiteral(
        R"({"SuitOrderNum": "1", "Guardraillen": 2400, "handrail": {"model": "50x50", "shape": "方管"},)"
        R"( "crosspiece": {"model": "40x20", "shape": "矩形管"}, "standpipe": {"model": "20x20", "shape": "方管"}})");
    struct Case {
        const char* name;
        const char* saved; // the user's ColumnMaxSpace in 设置, or none
        const char* bays;
        const char* columnSize;
    };
    // Without saved parameters the window's defaults give the worked result;
    // saved ones win over them.
    for (const Case c : {Case{"fresh user", nullptr, "2", "1025"}, Case{"saved 400", "400", "5", "380"}}) {
        SCOPED_TRACE(c.name);
        dm->run("DELETE FROM subfieldMaterResult");
        dm->run("DELETE FROM DetailBill");
        dm->run("DELETE FROM paramsDefault");
        if (c.saved) {
            FeedingParams p = FeedingParams::designDefaults();
            p.ColumnMaxSpace = c.saved;
            ASSERT_TRUE(dm->callProc("updateParams", updateParamsArgs(userID, p, ParamsSpacingItem::EqualDivision)).ok());
        }
        const auto out = run({bare}, writeIni());
        ASSERT_EQ(out.size(), 1) << stderrText.toStdString();
        ASSERT_TRUE(out[0].contains("DetailBillID")) << QJsonDocument(out[0]).toJson().toStdString();
        QSqlQuery bill = dm->run("SELECT subfield, GuardrailHeight, spaceCalmethod FROM DetailBill");
        ASSERT_TRUE(bill.next());
        EXPECT_EQ(bill.value(0).toString(), c.bays);
        EXPECT_EQ(bill.value(1).toString(), "1100");
        EXPECT_EQ(bill.value(2).toInt(), 0); // 间距平分 in the bill's coding
        EXPECT_EQ(dm->scalar("SELECT Size FROM subfieldMaterResult WHERE mainmaterialName = ?", {"40x20"}).toString(),
                  c.columnSize);
    }
}

// Scripts learn from the exit code whether every line was stored: one bad
// line of any kind makes it 1, and the good lines around it are still stored
// with their own output lines.
TEST_P(BillCommandTest, ExitCodeIsOneWhenAnyLineFailed)
{
    const auto numbered = [](int n) {
        QString line = kWorkedExample;
        return line.replace(R"("SuitOrderNum": "1")", QStringLiteral(R"("SuitOrderNum": "%1")").arg(n));
    };
    const struct {
        const char* name;
        QString bad;   // empty: no bad line
    } cases[] = {
        {"all good", {}},
        {"malformed JSON", R"({"SuitOrderNum": "x", )"},
        {"not an object", "[1, 2]"},
        {"refused bill", R"({"SuitOrderNum": "y"})"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count("SELECT COUNT(*) FROM DetailBill");
        QStringList lines = {numbered(++n)};
        if (!c.bad.isEmpty())
            lines << c.bad;
        lines << numbered(++n);
        const auto out = run(lines, writeIni());
        ASSERT_EQ(out.size(), lines.size()) << stderrText.toStdString();
        EXPECT_TRUE(out.first().contains("DetailBillID"));
        EXPECT_TRUE(out.last().contains("DetailBillID"));
        if (!c.bad.isEmpty()) {
            EXPECT_TRUE(out[1].contains("error"));
        }
        EXPECT_EQ(exitCode, c.bad.isEmpty() ? 0 : 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), before + 2);
    }
}

// bill add refuses the texts the editor refuses, with the editor's message
// naming the box, before anything is written, on both databases.
TEST_P(BillCommandTest, TextsOverTheLimitOrWithControlCharactersAreRefused)
{
    const struct {
        const char* name;
        QString from, to;
        QString message;
    } cases[] = {
        {"NUL in the suit order", R"("SuitOrderNum": "1")", R"("SuitOrderNum": "1\u00002")", "序号不能包含空字符（NUL）"},
        {"3 KB suit order", R"("SuitOrderNum": "1")", QStringLiteral(R"("SuitOrderNum": "%1")").arg(QString(3000, '1')),
         "序号不能超过50个字符"},
        {"tab in the remark", R"("remark": "南阳台")", R"("remark": "南\t阳台")", "备注不能包含控制字符"},
        {"long colour", R"("GuardrailColor": "黑色")",
         QStringLiteral(R"("GuardrailColor": "%1")").arg(QString(201, QChar(0x9ED1))), "颜色不能超过200个字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString line = kWorkedExample;
        line.replace(c.from, c.to);
        ASSERT_NE(line, kWorkedExample);
        const auto out = run({line}, writeIni());
        ASSERT_EQ(out.size(), 1) << stderrText.toStdString();
        EXPECT_EQ(out[0].value("error").toString(), c.message);
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 0);
    }
}

TEST_P(BillCommandTest, UnreachableStoreWritesNothing)
{
    const auto out = run({kWorkedExample}, writeIni(QString::number(closedPort())));
    ASSERT_EQ(out.size(), 1) << stderrText.toStdString();
    EXPECT_EQ(out[0].value("error").toString(), QStringLiteral("程序上传分栏图到服务器,连接ftp服务器异常！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 0);
}

TEST_P(BillCommandTest, UnknownUserIsRefusedBeforeReading)
{
    const auto out = run({kWorkedExample}, writeIni(), "nobody");
    EXPECT_TRUE(out.isEmpty());
    EXPECT_NE(exitCode, 0);
    EXPECT_FALSE(stderrText.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 0);
}

namespace {

// The worked example with its suit order number and one key replaced.
QString billLine(const QString& suit, const QString& key = {}, const QJsonValue& value = {})
{
    QJsonObject o = QJsonDocument::fromJson(kWorkedExample.toUtf8()).object();
    o["SuitOrderNum"] = suit;
    if (!key.isEmpty()) {
        if (value.isUndefined())
            o.remove(key);
        else
            o[key] = value;
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// Each box the computation cannot use is refused by name, and nothing is stored.
TEST_P(BillCommandTest, RefusesEachBadBoxNamingIt)
{
    struct Case {
        const char* key;
        QJsonValue value; // null: an empty box (a key left out takes the user's parameter)
        const char* message; // the start of the error
    };
    const Case cases[] = {
        {"ColumnMaxSpace", QJsonValue(QJsonValue::Null), "每档<=不能为空"},
        {"ColumnMaxSpace", 0, "每档<=必须大于0"},
        {"ColumnMaxSpace", -40, "每档<=必须大于0"},
        {"StandPipeSpace", QJsonValue(QJsonValue::Null), "竖杆最大间距不能为空"},
        {"StandPipeSpace", 0, "竖杆最大间距必须大于0"},
        {"GuardrailHeight", QJsonValue(QJsonValue::Null), "总高（mm）不能为空"},
        {"GuardrailHeight", -1100, "总高（mm）必须大于0"},
        {"Guardraillen", 0, "长度（mm）必须大于0"},
        {"Guardraillen", 1e22, "长度（mm）超出范围"},
        {"LeftValue", -1e24, "左边距超出范围"},
        {"TopValue", 1000, "上边距与下边距留下的高度放不下"},
        {"GuardrailPin", 0, "榀数必须是大于0的整数"},
        {"GuardrailPin", 1.5, "榀数必须是大于0的整数"},
        {"Guardraillen", "NaN", "Guardraillen must be a number"},
    };
    QStringList lines;
    for (size_t i = 0; i < std::size(cases); ++i)
        lines << billLine(QString::number(i + 1), QString::fromLatin1(cases[i].key), cases[i].value);
    // Fixed spacing uses 固定间距值.
    QJsonObject fixed = QJsonDocument::fromJson(billLine("fixed", "FixedValue", 0).toUtf8()).object();
    fixed["spaceCalmethod"] = 1;
    lines << QString::fromUtf8(QJsonDocument(fixed).toJson(QJsonDocument::Compact));
    const auto out = run(lines, writeIni());
    ASSERT_EQ(out.size(), lines.size()) << stderrText.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString error = out[int(i)].value("error").toString();
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(cases[i].message)))
            << cases[i].key << ": " << error.toStdString();
        EXPECT_FALSE(out[int(i)].contains("DetailBillID")) << cases[i].key;
    }
    EXPECT_TRUE(out.last().value("error").toString().startsWith(QString::fromUtf8("固定间距值必须大于0")))
        << out.last().value("error").toString().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult"), 0);
}

// Extreme values in every box: each line answers (the process has a
// generous time-out, not a timing assertion), an out-of-range value is
// refused naming its box, and what is stored holds no NaN and no negative or
// wrapped count.
TEST_P(BillCommandTest, ExtremeValuesStoreNothingWrong)
{
    const char* keys[] = {"Guardraillen", "GuardrailHeight", "LeftValue",      "Rightvalue",     "TopValue",
                          "lowerValue",   "ColumnMaxSpace",  "TwoSpace",       "ColumnMargin",   "CrosspieceMargin",
                          "StandPipeSpace", "FixedValue",    "standpipeLeft",  "StandpipeRight", "StandpipeTop",
                          "StandpipeLow", "handrailLength"};
    const double values[] = {1e308, -1e308, 1e24, -1e24, 1e22, -0.0, 5e-324, 1e-310, 2.2250738585072014e-308};
    QStringList lines;
    QStringList where;
    for (const char* key : keys) {
        for (const double v : values) {
            lines << billLine(QString::number(lines.size() + 1), QString::fromLatin1(key), v);
            where << QStringLiteral("%1=%2").arg(key).arg(v);
        }
    }
    const auto out = run(lines, writeIni());
    ASSERT_EQ(out.size(), lines.size()) << stderrText.toStdString();
    int stored = 0;
    for (int i = 0; i < out.size(); ++i) {
        const double v = values[i % std::size(values)];
        const QString key = QString::fromLatin1(keys[i / std::size(values)]);
        if (out[i].contains("DetailBillID")) {
            ++stored;
            continue;
        }
        const QString error = out[i].value("error").toString();
        EXPECT_FALSE(error.isEmpty()) << where[i].toStdString();
        if (std::fabs(v) > kMaxMillimetres) {
            const QString label = key == "handrailLength" ? QString::fromUtf8("面管长度") : layoutBoxLabel(key);
            EXPECT_TRUE(error.contains(label)) << where[i].toStdString() << ": " << error.toStdString();
        }
    }
    EXPECT_GT(stored, 0); // -0 and the tiny values of the margins are ordinary zeros
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), stored);
    QSqlQuery rows = dm->run("SELECT Size, count FROM subfieldMaterResult");
    while (rows.next()) {
        const QString size = rows.value(0).toString(), n = rows.value(1).toString();
        bool sizeOk = false, countOk = false;
        const double sizeValue = size.contains('x') ? 0 : size.toDouble(&sizeOk);
        const qlonglong countValue = n.toLongLong(&countOk);
        EXPECT_TRUE(size.contains('x') || (sizeOk && std::isfinite(sizeValue))) << size.toStdString();
        EXPECT_TRUE(countOk && countValue >= 0 && countValue <= 2 * kMaxPieceCount) << n.toStdString();
    }
    QSqlQuery bills = dm->run("SELECT subfield FROM DetailBill");
    while (bills.next()) {
        const int bays = bills.value(0).toInt();
        EXPECT_TRUE(bays >= 1 && bays <= kMaxPieceCount) << bills.value(0).toString().toStdString();
    }
}

namespace {
// Three segments of a corner piece in the catalogue's 50x50 columns.
const QString kCornerPiece = QStringLiteral(
    R"({"GuardrailHeight": 1100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110, "GuardrailPin": 3,)"
    R"( "sharedColumnCount": 2, "GuardrailColor": "黑色", "remark": "转角",)"
    R"( "handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"},)"
    R"( "segments": [)"
    R"({"SuitOrderNum": "1*1", "inputLen": 1500, "LeftValue": 100, "Rightvalue": 0, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 1500},)"
    R"({"SuitOrderNum": "1*2", "inputLen": 2000, "LeftValue": 0, "Rightvalue": 100, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角一端公用立柱", "handrailSize": 2000},)"
    R"({"SuitOrderNum": "1*3", "inputLen": 1000, "LeftValue": 0, "Rightvalue": 0, "TopValue": 100,)"
    R"( "lowerValue": 100, "cornerMode": "L转角两端公用立柱", "handrailSize": 1000}]})");
} // namespace

// corner add: one piece per line, saved as the corner add window saves it.
TEST_P(BillCommandTest, CornerAddStoresOnePiecePerLineAndNamesTheSegmentOfARefusal)
{
    QString noType = kCornerPiece;
    noType.replace("1*", "2*").replace(R"("cornerMode": "L转角两端公用立柱")", R"("cornerMode": "")");
    QString noShared = kCornerPiece;
    noShared.replace("1*", "3*").replace(R"("sharedColumnCount": 2,)", "");
    QString badKey = kCornerPiece;
    badKey.replace("1*", "4*").replace(R"("GuardrailPin": 3,)", R"("GuardrailPin": 3, "ColumnWidth": 40,)");
    const auto out = run({kCornerPiece, kCornerPiece, noType, noShared, badKey, "[]"}, writeIni(), "li", "corner");
    ASSERT_EQ(out.size(), 6) << stderrText.toStdString();
    ASSERT_EQ(out[0].value("conerSetNum").toInt(), 1) << QJsonDocument(out[0]).toJson().toStdString();
    const QJsonArray ids = out[0].value("DetailBillIDs").toArray();
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(out[1].value("error").toString(), QStringLiteral("序列号已经存在，请更改序列号，在下料"));
    EXPECT_EQ(out[1].value("segment").toInt(), 1);
    EXPECT_EQ(out[2].value("error").toString(), QStringLiteral("第三段：请选择转角类型！"));
    EXPECT_EQ(out[2].value("segment").toInt(), 3);
    EXPECT_EQ(out[3].value("error").toString(), QStringLiteral("公用立柱数量不能为空，确实没有输入0"));
    EXPECT_EQ(out[3].value("segment").toInt(), 0);
    EXPECT_TRUE(out[4].value("error").toString().contains("ColumnWidth"));
    EXPECT_TRUE(out[5].contains("error"));
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult"), 15);

    QSqlQuery bill = dm->run("SELECT * FROM DetailBill ORDER BY DetailBillID");
    QStringList publicColumns;
    while (bill.next()) {
        publicColumns << bill.value("publicColumns").toString();
        EXPECT_EQ(bill.value("conerSetNum").toString(), "1");
        EXPECT_EQ(bill.value("UserID").toString(), userID);
        EXPECT_EQ(bill.value("GuardrailColor").toString(), QStringLiteral("黑色"));
        EXPECT_EQ(bill.value("ColumnName").toString(), "50x50");
    }
    EXPECT_EQ(publicColumns, (QStringList{"6", "0", "0"}));
    // The piece keeps one picture for its three rows.
    EXPECT_EQ(QDir(QDir(ftpRoot()).filePath(folder)).entryList(QDir::Files),
              QStringList{StoreNames::cornerDiagramName(count("SELECT MAX(projectID) FROM DetailBill"), "1")});
}

// A batch longer than one transaction with refusals in the middle of a
// group: every other line is stored with its diagram and each line is
// answered as a lone save would be. On PostgreSQL the filled tables are
// analysed afterwards.
TEST_P(BillCommandTest, RefusedLinesInTheMiddleOfABatchLeaveTheOthersStored)
{
    QStringList lines;
    for (int i = 1; i <= 110; ++i) {
        QString l = kWorkedExample;
        l.replace(R"("SuitOrderNum": "1")", QStringLiteral(R"("SuitOrderNum": "%1")").arg(i));
        lines << l;
    }
    lines[49].replace(R"("SuitOrderNum": "50")", R"("SuitOrderNum": "10")"); // taken by line 10
    lines[100] = "not json";
    lines[104].replace("20x20", "99x99");
    const auto out = run(lines, writeIni());
    ASSERT_EQ(out.size(), 110) << stderrText.toStdString();
    QList<int> stored;
    for (int i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i + 1);
        if (i == 49)
            EXPECT_EQ(out[i].value("error").toString(), kDuplicateSuitText);
        else if (i == 100)
            EXPECT_TRUE(out[i].value("error").toString().startsWith("not valid JSON"));
        else if (i == 104)
            EXPECT_EQ(out[i].value("error").toString(), QStringLiteral("竖杆型号“99x99-方管”不存在"));
        else if (out[i].contains("DetailBillID"))
            stored << out[i].value("DetailBillID").toInt();
        else
            ADD_FAILURE() << QJsonDocument(out[i]).toJson().toStdString();
    }
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(stored.size(), 107);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 107);
    EXPECT_EQ(count("SELECT COUNT(*) FROM subfieldMaterResult"), 107 * 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill WHERE SuitOrderNum = '50' OR SuitOrderNum = '105'"), 0);
    for (int id : stored)
        ASSERT_TRUE(QFile::exists(QDir(ftpRoot()).filePath(folder + "/" + StoreNames::billDiagramName(id)))) << id;
    EXPECT_EQ(QDir(QDir(ftpRoot()).filePath(folder)).entryList(QDir::Files).size(), 107);
    if (GetParam() == Backend::Postgres)
        EXPECT_EQ(count("SELECT COUNT(*) FROM pg_stat_user_tables WHERE relname IN ('detailbill', "
                        "'subfieldmaterresult') AND last_analyze IS NOT NULL"),
                  2);
}

// A piece refused at its second row, after its first row was written (a
// number another piece has): the rows of the refused piece are undone alone,
// the pieces before and after it are stored, each with one picture.
TEST_P(BillCommandTest, CornerPieceRefusedAfterItsFirstRowLeavesTheOthersStored)
{
    QString clash = kCornerPiece;
    clash.replace("1*", "2*").replace(R"("SuitOrderNum": "2*2")", R"("SuitOrderNum": "1*1")");
    QString third = kCornerPiece;
    third.replace("1*", "3*");
    const auto out = run({kCornerPiece, clash, third}, writeIni(), "li", "corner");
    ASSERT_EQ(out.size(), 3) << stderrText.toStdString();
    EXPECT_EQ(out[0].value("conerSetNum").toInt(), 1);
    EXPECT_EQ(out[1].value("error").toString(), kDuplicateSuitText);
    EXPECT_EQ(out[1].value("segment").toInt(), 2);
    EXPECT_EQ(out[2].value("conerSetNum").toInt(), 2);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill WHERE SuitOrderNum LIKE '2*%'"), 0);
    EXPECT_EQ(QDir(QDir(ftpRoot()).filePath(folder)).entryList(QDir::Files),
              (QStringList{StoreNames::cornerDiagramName(projectID, "1"),
                           StoreNames::cornerDiagramName(projectID, "2")}));
}

namespace {

// A JSON line with `key` set to the raw JSON text `json` (a lone surrogate
// must reach the tool as the escape a script writes, not as Qt would write it).
QString withRawValue(QJsonObject line, const QString& key, const char* json, bool firstSegment)
{
    const QString placeholder = QStringLiteral("@@value@@");
    if (firstSegment) {
        QJsonArray segments = line["segments"].toArray();
        QJsonObject first = segments[0].toObject();
        first[key] = placeholder;
        segments[0] = first;
        line["segments"] = segments;
    } else {
        line[key] = placeholder;
    }
    return QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact))
        .replace('"' + placeholder + '"', QString::fromUtf8(json));
}

} // namespace

// The extremes table through bill add and corner add: each line refused by
// its key's box, nothing stored.
TEST_P(BillCommandTest, ExtremesAreRefusedByTheirBox)
{
    QStringList billLines, cornerLines;
    QList<const ExtremeInput*> billCases, cornerCases;
    for (const ExtremeInput& e : extremeInputs()) {
        const QString key = QString::fromLatin1(e.key);
        if (e.straight) {
            const QJsonObject line = QJsonDocument::fromJson(billLine(QString::number(billLines.size() + 1)).toUtf8())
                                         .object();
            billLines << withRawValue(line, key, e.json, false);
            billCases << &e;
        }
        if (e.corner) {
            QJsonObject piece = QJsonDocument::fromJson(kCornerPiece.toUtf8()).object();
            // Each piece numbered on its own, so that no line meets another's numbers.
            const QString prefix = QString::number(cornerLines.size() + 1) + '*';
            piece = QJsonDocument::fromJson(QJsonDocument(piece).toJson().replace("1*", prefix.toUtf8())).object();
            cornerLines << withRawValue(piece, key, e.json, key == QLatin1String("SuitOrderNum"));
            cornerCases << &e;
        }
    }
    const QList<QJsonObject> bills = run(billLines, writeIni());
    ASSERT_EQ(bills.size(), billLines.size()) << stderrText.toStdString();
    for (int i = 0; i < bills.size(); ++i) {
        const QString error = bills[i].value("error").toString();
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(billCases[i]->message)))
            << billCases[i]->key << " = " << billCases[i]->json << ": " << error.toStdString();
    }
    const QList<QJsonObject> pieces = run(cornerLines, writeIni(), "li", "corner");
    ASSERT_EQ(pieces.size(), cornerLines.size()) << stderrText.toStdString();
    for (int i = 0; i < pieces.size(); ++i) {
        const QString error = pieces[i].value("error").toString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(cornerCases[i]->message)))
            << cornerCases[i]->key << " = " << cornerCases[i]->json << ": " << error.toStdString();
    }
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 0);
}

// Check boxes are 0 or 1 (or false/true); anything else is refused by key.
TEST_P(BillCommandTest, SwitchesTakeOnlyZeroOrOne)
{
    const QStringList lines = {billLine("1", "HandrailHas", 2), billLine("2", "Standpipetype", 5),
                               billLine("3", "CrosspieceTopHas", -1), billLine("4", "HandrailHas", true)};
    const QList<QJsonObject> out = run(lines, writeIni());
    ASSERT_EQ(out.size(), 4) << stderrText.toStdString();
    EXPECT_EQ(out[0].value("error").toString(), "HandrailHas must be 0 or 1 (or false/true)");
    EXPECT_EQ(out[1].value("error").toString(), "Standpipetype must be 0 or 1 (or false/true)");
    EXPECT_EQ(out[2].value("error").toString(), "CrosspieceTopHas must be 0 or 1 (or false/true)");
    EXPECT_TRUE(out[3].contains("DetailBillID")) << QJsonDocument(out[3]).toJson().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM DetailBill"), 1);
}

INSTANTIATE_DB_TEST(BillCommandTest);
