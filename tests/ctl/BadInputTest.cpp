// Inputs the engine cannot use, through the real binary: `layout` and
// `corner` refuse each one by the box it came from, and no value, however
// extreme, makes a line hang, overflow a count or print a NaN.
#include "core/GuardrailLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const char* kWorked = R"("Guardraillen":2400,"GuardrailHeight":1100,"LeftValue":100,"Rightvalue":100,)"
                      R"("TopValue":100,"lowerValue":100,"ColumnMaxSpace":1200,"TwoSpace":110,"StandPipeSpace":110,)"
                      R"("FixedValue":110,"HandrailWidth":50,"ColumnWidth":50,"CrosspieceWidth":20,"standpipeWidth":20)";

// The worked piece with `key` set to the raw JSON token `value` (a later key wins in Qt's reader).
QString pieceWith(const QString& key, const QString& value, const QString& variant = {})
{
    return "{" + QString::fromUtf8(kWorked) + variant + ",\"" + key + "\":" + value + "}";
}

struct CtlRun {
    bool finished = false;
    QList<QJsonObject> out;
};

// One guardrailctl command over the lines. The time-out is generous: a line
// that hangs is what it catches, not a slow machine.
CtlRun runCtl(const QString& command, const QStringList& lines, int timeoutMs = 60000)
{
    QProcess p;
    p.start(qEnvironmentVariable("GUARDRAIL_BIN_DIR") + "/guardrailctl", {command});
    EXPECT_TRUE(p.waitForStarted());
    p.write((lines.join('\n') + '\n').toUtf8());
    p.closeWriteChannel();
    CtlRun r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
        if (!l.trimmed().isEmpty())
            r.out << QJsonDocument::fromJson(l).object();
    }
    return r;
}

// No NaN (null in JSON), infinity, negative or beyond-limit count anywhere in a result.
void expectSane(const QJsonValue& v, const std::string& where)
{
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            expectSane(e, where);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == "error")
                continue;
            EXPECT_FALSE(it.value().isNull()) << where << " " << it.key().toStdString();
            expectSane(it.value(), where + "." + it.key().toStdString());
            if (it.key().endsWith("Count") || it.key() == "standpipesPerBay" || it.key() == "CrosspieceHoleNum") {
                EXPECT_GE(it.value().toDouble(), 0) << where << " " << it.key().toStdString();
                EXPECT_LE(it.value().toDouble(), 2.0 * kMaxPieceCount) << where << " " << it.key().toStdString();
            }
        }
    } else if (v.isDouble()) {
        EXPECT_TRUE(std::isfinite(v.toDouble())) << where;
    } else if (v.isString()) {
        const QString t = v.toString();
        EXPECT_FALSE(t.contains("nan", Qt::CaseInsensitive) || t.contains("inf", Qt::CaseInsensitive)
                     || t.startsWith("-"))
            << where << " " << t.toStdString();
    }
}

// The number boxes of a piece and whether a negative value may be meant.
const std::pair<const char*, bool> kNumberKeys[] = {
    {"Guardraillen", false},    {"GuardrailHeight", false}, {"LeftValue", false},       {"Rightvalue", false},
    {"TopValue", false},        {"lowerValue", false},      {"ColumnMaxSpace", false},  {"TwoSpace", true},
    {"ColumnMargin", true},     {"CrosspieceMargin", true}, {"StandPipeSpace", false},  {"FixedValue", false},
    {"standpipeLeft", false},   {"StandpipeRight", false},  {"StandpipeTop", false},    {"StandpipeLow", false},
    {"HandrailWidth", false},   {"ColumnWidth", false},     {"CrosspieceWidth", false}, {"standpipeWidth", false},
    {"handrailLength", false},
};

// Extreme number tokens: the largest doubles, absurd lengths, negative zero,
// the subnormals and the smallest normal double.
const char* kExtremes[] = {"1e308", "-1e308", "1e24", "-1e24", "1e22", "-0", "5e-324", "1e-310",
                           "2.2250738585072014e-308", "100000.1"};

// Variants that reach every branch: equal division, fixed spacing, double columns, glass.
const char* kVariants[] = {"", R"(,"spaceCalmethod":1)", R"(,"ColumnIsTwo":1)", R"(,"Standpipetype":1)"};

bool outOfRange(double v, bool signedValue)
{
    return v > kMaxMillimetres || v < (signedValue ? -kMaxMillimetres : 0);
}

} // namespace

// Item by item, the boxes the computation cannot use; each refusal names its box.
TEST(LayoutBadBoxes, EachIsRefusedNamingTheBox)
{
    struct Case {
        const char* key;
        const char* value;
        const char* variant;
        const char* message; // the start of the error
    };
    const Case cases[] = {
        {"ColumnMaxSpace", "0", "", "每档<=必须大于0"},
        {"ColumnMaxSpace", "-40", "", "每档<=必须大于0"},
        {"ColumnMaxSpace", "0", R"(,"ColumnIsTwo":1)", "每档<=必须大于0"},
        {"StandPipeSpace", "0", "", "竖杆最大间距必须大于0"},
        {"StandPipeSpace", "-1", "", "竖杆最大间距必须大于0"},
        {"FixedValue", "0", R"(,"spaceCalmethod":1)", "固定间距值必须大于0"},
        {"Guardraillen", "0", "", "长度（mm）必须大于0"},
        {"Guardraillen", "-2400", "", "长度（mm）必须大于0"},
        {"Guardraillen", "100000.5", "", "长度（mm）超出范围（0～100000）"},
        {"GuardrailHeight", "0", "", "总高（mm）必须大于0"},
        {"GuardrailHeight", "-1100", "", "总高（mm）必须大于0"},
        {"TopValue", "1000", "", "上边距与下边距留下的高度放不下竖杆或玻璃"},
        {"standpipeLeft", "1100", R"(,"Standpipetype":1)", "接插量/超出间距 左与右侧留下的宽度放不下玻璃"},
        {"ColumnMaxSpace", "1e-9", R"(,"ColumnWidth":0)", "每档<=太小，档数超过100000"},
        {"StandPipeSpace", "1e-9", R"(,"standpipeWidth":0)", "竖杆最大间距太小，竖杆总数超过100000"},
    };
    QStringList lines;
    for (const Case& c : cases)
        lines << pieceWith(c.key, c.value, c.variant);
    // Glass needs no standpipe spacing: 0 there is no refusal.
    lines << pieceWith("StandPipeSpace", "0", R"(,"Standpipetype":1)");
    const CtlRun r = runCtl("layout", lines);
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.out.size(), qsizetype(std::size(cases) + 1));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString error = r.out[int(i)].value("error").toString();
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(cases[i].message)))
            << cases[i].key << "=" << cases[i].value << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8("数据不合理"))) << error.toStdString();
    }
    EXPECT_FALSE(r.out.last().contains("error")) << QJsonDocument(r.out.last()).toJson().toStdString();
}

// Every number box with every extreme value, in every branch: an answer per
// line, a refusal naming the box when the value is out of range, and never a
// NaN or a wrapped count.
TEST(LayoutBadBoxes, ExtremeValuesAnswerWithoutOverflow)
{
    for (const char* variant : kVariants) {
        QStringList lines;
        for (const auto& [key, signedValue] : kNumberKeys) {
            for (const char* value : kExtremes)
                lines << pieceWith(key, value, variant);
        }
        const CtlRun r = runCtl("layout", lines);
        ASSERT_TRUE(r.finished) << "variant " << variant;
        ASSERT_EQ(r.out.size(), lines.size());
        int i = 0;
        for (const auto& [key, signedValue] : kNumberKeys) {
            for (const char* value : kExtremes) {
                const QJsonObject& o = r.out[i++];
                const std::string where = std::string(key) + "=" + value + variant;
                expectSane(o, where);
                if (outOfRange(QByteArray(value).toDouble(), signedValue)) {
                    EXPECT_TRUE(o.value("error").toString().contains(layoutBoxLabel(QString::fromLatin1(key))))
                        << where << ": " << o.value("error").toString().toStdString();
                }
            }
        }
    }
}

// Texts that are no numbers where a number belongs are refused by key; a
// number token beyond double range is refused as JSON.
TEST(LayoutBadBoxes, NanAndInfinityTextsAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"("NaN")", "LeftValue"}, {R"("nan")", "LeftValue"}, {R"("inf")", "LeftValue"},
        {R"("-Infinity")", "LeftValue"}, {"1e400", "JSON"}, {"-1e400", "JSON"},
    };
    QStringList lines;
    for (const auto& [token, fragment] : cases)
        lines << pieceWith("LeftValue", token);
    const CtlRun r = runCtl("layout", lines);
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.out.size(), qsizetype(std::size(cases)));
    for (int i = 0; i < r.out.size(); ++i) {
        const QString error = r.out[i].value("error").toString();
        EXPECT_TRUE(error.contains(cases[i].second)) << cases[i].first << ": " << error.toStdString();
    }
}

namespace {

// A two-segment corner piece; `shared` adds to the shared keys, `seg` to the second segment's boxes.
QString cornerPiece(const QString& shared, const QString& seg)
{
    return QString::fromUtf8(R"({"GuardrailHeight":1100,"ColumnMaxSpace":1200,"StandPipeSpace":110,"FixedValue":110,)"
                             R"("HandrailWidth":50,"ColumnWidth":50,"CrosspieceWidth":20,"standpipeWidth":20)")
        + shared
        + QString::fromUtf8(R"(,"segments":[{"SuitOrderNum":"1*1","inputLen":"1500","LeftValue":"100",)"
                            R"("Rightvalue":"0","TopValue":"100","lowerValue":"100","cornerMode":"L转角一端公用立柱",)"
                            R"("handrailSize":"1500"},{"SuitOrderNum":"1*2","inputLen":"2000","LeftValue":"0",)"
                            R"("Rightvalue":"100","TopValue":"100","lowerValue":"100",)"
                            R"("cornerMode":"L转角一端公用立柱","handrailSize":"2000")")
        + seg + "}]}";
}

} // namespace

// The corner pass takes the same inputs: the shared boxes and each segment's
// boxes, extreme values included.
TEST(CornerBadBoxes, ExtremeValuesAnswerWithoutOverflow)
{
    const char* segmentKeys[] = {"inputLen", "LeftValue", "Rightvalue", "TopValue", "lowerValue",
                                 "handrailSize", "columnMargin", "crosspieceMargin"};
    QStringList lines;
    QStringList where;
    for (const char* value : kExtremes) {
        for (const char* key : segmentKeys) {
            lines << cornerPiece("", QStringLiteral(",\"%1\":\"%2\"").arg(key, value));
            where << QStringLiteral("segment %1=%2").arg(key, value);
        }
        for (const auto& [key, signedValue] : kNumberKeys) {
            if (QByteArray(key) == "Guardraillen" || QByteArray(key) == "handrailLength")
                continue; // a corner piece has no length of its own
            lines << cornerPiece(QStringLiteral(",\"%1\":%2").arg(key, value), "");
            where << QStringLiteral("shared %1=%2").arg(key, value);
        }
    }
    for (const char* text : {"NaN", "inf", "-Infinity"}) {
        lines << cornerPiece("", QStringLiteral(",\"LeftValue\":\"%1\"").arg(text));
        where << QStringLiteral("segment LeftValue=%1").arg(text);
    }
    const CtlRun r = runCtl("corner", lines);
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.out.size(), lines.size());
    for (int i = 0; i < r.out.size(); ++i) {
        const QJsonObject& o = r.out[i];
        expectSane(o.value("segments"), where[i].toStdString());
        const QJsonValue error = o.value("error");
        if (!error.isNull())
            EXPECT_FALSE(error["message"].toString().isEmpty()) << where[i].toStdString();
    }
    // The first line of the table: a segment length of 1e308 is refused in segment 2, by its box.
    EXPECT_EQ(r.out[0]["error"]["segment"].toInt(), 2);
    EXPECT_TRUE(r.out[0]["error"]["message"].toString().startsWith(QString::fromUtf8("长度（mm）超出范围")))
        << r.out[0]["error"]["message"].toString().toStdString();
    // -1e24 as the left margin of a segment (the hang reported) is refused by name.
    const qsizetype leftAt = where.indexOf("segment LeftValue=-1e24");
    ASSERT_GE(leftAt, 0);
    EXPECT_TRUE(r.out[int(leftAt)]["error"]["message"].toString().startsWith(QString::fromUtf8("左边距超出范围")))
        << r.out[int(leftAt)]["error"]["message"].toString().toStdString();
}
