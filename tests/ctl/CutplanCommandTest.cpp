// guardrailctl cutplan --pieces: groups as JSON Lines through the real binary.
#include "support/CtlRunner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* kGroup = R"({"group":"H1 白","stock":[6000],"kerf":3,"trim":10,"minRemnant":500,)"
                     R"("pieces":[{"length":2400,"count":4,"label":"1,2"},{"length":1070,"count":2,"label":"3"}]})";

QList<QJsonObject> objects(const QString& out)
{
    QList<QJsonObject> list;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
        EXPECT_TRUE(doc.isObject()) << line.toStdString();
        list << doc.object();
    }
    return list;
}

// The cut lengths of a plan line, each as often as the bars cut it.
QMap<double, int> cutCounts(const QJsonObject& plan)
{
    QMap<double, int> counts;
    for (const QJsonValue& p : plan.value("patterns").toArray())
        for (const QJsonValue& c : p.toObject().value("cuts").toArray())
            counts[c.toDouble()] += p.toObject().value("count").toInt();
    return counts;
}

} // namespace

TEST(CutplanCommand, OneLinePerGroupInTheDocumentedForm)
{
    const CtlResult r = runGuardrailctlWithInput({"cutplan", "--pieces", "-"}, QByteArray(kGroup) + "\n\n" + kGroup);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);   // the blank line is no group
    // 2400 2400 1070 on each of two bars: 6000 - 10 - 5870 - 3 * 3 = 111 left.
    // Keys sorted, as in every JSON line of guardrailctl.
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(
        R"({"bars":2,"group":"H1 白","lowerBound":2,"optimal":true,)"
        R"("patterns":[{"count":2,"cuts":[2400,2400,1070],"remnant":111,"stock":6000}],"seconds":)")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(R"(,"tooLong":[]})")) << lines[0].toStdString();
}

TEST(CutplanCommand, FileInputWithErrorLinesExitsOne)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("groups.jsonl"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"group":"long","stock":[6000,5800],"pieces":[{"length":6500,"count":2,"label":"7,8"},{"length":1990,"count":3}]})"
            "\nnot json\n"
            R"({"group":"no stock","stock":[],"pieces":[{"length":100}]})"
            "\n"
            R"({"group":"remnants","stock":[6000],"kerf":3,"trim":10,"remnants":[{"length":2500,"count":2}],)"
            R"("pieces":[{"length":2400,"count":2},{"length":5000,"count":1}]})"
            "\n");
    f.close();
    const CtlResult r = runGuardrailctl({"cutplan", "--pieces", f.fileName()});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QList<QJsonObject> out = objects(r.out);
    ASSERT_EQ(out.size(), 4);

    // Too long for both lengths: reported with labels, never cut.
    EXPECT_EQ(out[0].value("group").toString(), "long");
    EXPECT_EQ(out[0].value("tooLong").toArray(),
              (QJsonArray{QJsonObject{{"length", 6500}, {"count", 2}, {"label", "7,8"}}}));
    EXPECT_EQ(cutCounts(out[0]), (QMap<double, int>{{1990, 3}}));
    EXPECT_EQ(out[0].value("objective").toString(), "length");
    EXPECT_EQ(out[0].value("bars").toInt(), 1);

    EXPECT_TRUE(out[1].contains("error"));
    EXPECT_EQ(out[2].value("group").toString(), "no stock");
    EXPECT_FALSE(out[2].value("error").toString().isEmpty());
    EXPECT_FALSE(out[2].contains("bars"));

    // Remnants go first: two 2400s from the remnants, the 5000 from a new bar.
    EXPECT_EQ(out[3].value("bars").toInt(), 1);
    EXPECT_EQ(out[3].value("remnantBars").toInt(), 2);
    EXPECT_EQ(cutCounts(out[3]), (QMap<double, int>{{2400, 2}, {5000, 1}}));
}

TEST(CutplanCommand, BadGroupsGiveAnErrorLineNamingTheGroup)
{
    const char* lines[] = {
        R"({"group":"g","stock":[6000],"pieces":[{"length":100}],"colour":"red"})",
        R"({"group":"g","stock":[6000],"pieces":[{"length":100,"count":2.5}]})",
        R"({"group":"g","pieces":[{"length":100}]})",
        R"({"group":"g","stock":[6000],"pieces":[{"length":"abc"}]})",
        R"({"group":"g","stock":[6000],"kerf":-3,"pieces":[{"length":100}]})",
        R"({"group":"g","stock":[{"length":6000,"cost":3}],"pieces":[{"length":100}]})",
        R"({"group":"g","stock":[6000],"pieces":[{"length":0}]})",
        R"({"group":"g","stock":[6000],"remnants":[{"length":2000}],"pieces":[{"length":100}]})",
    };
    // Settings a saw cannot have: the message names the key.
    const struct {
        const char* line;
        const char* error;
    } ranges[] = {
        {R"({"group":"g","stock":[6000],"kerf":1e19,"pieces":[{"length":1060,"count":5}]})",
         "kerf must be below the shortest stock length"},
        {R"({"group":"g","stock":[6000,2000],"kerf":2000,"pieces":[{"length":1060,"count":5}]})",
         "kerf must be below the shortest stock length"},
        {R"({"group":"g","stock":[6000],"trim":6000,"pieces":[{"length":100}]})",
         "trim must be below the shortest stock length"},
        {R"({"group":"g","stock":[{"length":6000,"price":1e308}],"pieces":[{"length":100}]})",
         "a stock price must be a number >= 0 and below 1000000000"},
        {R"({"group":"g","stock":[{"length":6000,"price":1e9}],"pieces":[{"length":100}]})",
         "a stock price must be a number >= 0 and below 1000000000"},
    };
    for (const auto& c : ranges) {
        const CtlResult r = runGuardrailctlWithInput({"cutplan", "--pieces", "-"}, c.line);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1) << c.line;
        const QList<QJsonObject> out = objects(r.out);
        ASSERT_EQ(out.size(), 1) << c.line;
        EXPECT_EQ(out[0].value("error").toString(), c.error) << c.line;
    }
    for (const char* line : lines) {
        const CtlResult r = runGuardrailctlWithInput({"cutplan", "--pieces", "-"}, line);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1) << line;
        const QList<QJsonObject> out = objects(r.out);
        ASSERT_EQ(out.size(), 1) << line;
        EXPECT_EQ(out[0].value("group").toString(), "g") << line;
        EXPECT_FALSE(out[0].value("error").toString().isEmpty()) << line;
    }
}

TEST(CutplanCommand, CommandLineFaults)
{
    struct Case {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{"cutplan"}, 2},
        {{"cutplan", "--pieces"}, 2},
        {{"cutplan", "--pieces", "-", "--stock", "6000"}, 2},
        {{"cutplan", "--pieces", "/no/such/file.jsonl"}, 1},
    };
    for (const Case& c : cases) {
        const CtlResult r = runGuardrailctl(c.args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}
