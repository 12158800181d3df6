// The building-code check on worked pieces. Expected figures by hand from the
// engine's geometry (sizes of WorkedExample.h: Wc 50, Ws 20, Wx 20, hh 50,
// margins 100; bays of L' = L - 200):
//  - equal division, L 2390: D = (2190 - 150) / 2 = 1020, n = 7, every gap
//    (1020 - 140) / 8 = 110; L 2392 with S 111: D 1021, n 7, gap 110.1, the
//    last bar to the column 1021 - 140 - 6 x 110.1 - 110.1 = 110.3.
//  - fixed spacing, S 140, F 100, L 2270: D 960, f 7, end gap (960 - 600 -
//    140) / 2 = 110; L 2272: D 961, end gap 110.5. F 111 on L 2400 (S 110):
//    D 1025, f 7, bars 111 apart, end gap 109.5.
#include "CornerWorkedExample.h"
#include "core/CodeCheck.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    CodeRuleKind rule;
    const char* what;
    double value;
    double limit;
};

struct Case {
    const char* name;
    CodeSettings settings;
    void (*shape)(LayoutInput&);
    std::vector<Expected> findings;
};

const CodeSettings kHome{};
const CodeSettings kHomeHigh{BuildingUse::Residential, DropClass::Above24, true};
const CodeSettings kRoof{BuildingUse::Other, DropClass::Roof, true};
const CodeSettings kPublic{BuildingUse::Public, DropClass::Below24, true};
const CodeSettings kOther{BuildingUse::Other, DropClass::Below24, true};

void divided(LayoutInput& in, double length, double S)
{
    in.Guardraillen = length;
    in.StandPipeSpace = S;
}

void fixedEnds(LayoutInput& in, double length)
{
    in.spaceCalmethod = 1;
    in.Guardraillen = length;
    in.StandPipeSpace = 140;
    in.FixedValue = 100;
}

void glassWith(LayoutInput& in, double side, double top, double low)
{
    in.Standpipetype = 1;
    in.standpipeLeft = side;
    in.StandpipeTop = top;
    in.StandpipeLow = low;
}

using K = CodeRuleKind;

const Case kCases[] = {
    // Heights: exactly the limit passes, a millimetre less fails.
    {"height below 24 m inside", kHome, [](LayoutInput& in) { in.GuardrailHeight = 1050; }, {}},
    {"height below 24 m outside", kHome, [](LayoutInput& in) { in.GuardrailHeight = 1049; },
     {{K::Height, "护栏高度", 1049, 1050}}},
    {"height above 24 m inside", kHomeHigh, [](LayoutInput&) {}, {}},
    {"height above 24 m outside", kHomeHigh, [](LayoutInput& in) { in.GuardrailHeight = 1099.9; },
     {{K::Height, "护栏高度", 1099.9, 1100}}},
    {"height on a roof inside", kRoof, [](LayoutInput& in) { in.GuardrailHeight = 1200; }, {}},
    {"height on a roof outside", kRoof, [](LayoutInput&) {}, {{K::Height, "护栏高度", 1100, 1200}}},
    // Standpipes, equal division.
    {"divided gaps inside", kHome, [](LayoutInput& in) { divided(in, 2390, 110); }, {}},
    {"divided gaps outside", kHome, [](LayoutInput& in) { divided(in, 2392, 111); },
     {{K::Gap, "立柱与竖杆净间距", 110.3, 110}, {K::Gap, "竖杆净间距", 110.1, 110}}},
    {"divided gaps in a school", {BuildingUse::Children, DropClass::Below24, true},
     [](LayoutInput& in) { divided(in, 2392, 111); },
     {{K::Gap, "立柱与竖杆净间距", 110.3, 110}, {K::Gap, "竖杆净间距", 110.1, 110},
      {K::Bottom, "底部离地空隙", 100, 0}}},
    {"wide gaps do not matter elsewhere", kOther, [](LayoutInput& in) { divided(in, 2392, 111); }, {}},
    // Standpipes, fixed spacing: the end gaps and the gap between bars.
    {"fixed end gaps inside", kHome, [](LayoutInput& in) { fixedEnds(in, 2270); }, {}},
    {"fixed end gaps outside", kHome, [](LayoutInput& in) { fixedEnds(in, 2272); },
     {{K::Gap, "立柱与竖杆净间距", 110.5, 110}}},
    {"fixed bar gap inside", kHome, [](LayoutInput& in) { in.spaceCalmethod = 1; }, {}},
    {"fixed bar gap outside", kHome, [](LayoutInput& in) { in.spaceCalmethod = 1; in.FixedValue = 111; },
     {{K::Gap, "竖杆净间距", 111, 110}}},
    // A bay too narrow for a standpipe is one gap between its columns.
    {"bay without standpipes", kHome,
     [](LayoutInput& in) { in.StandPipeSpace = 200; in.ColumnMaxSpace = 125; in.Guardraillen = 750; },
     {{K::Gap, "立柱净间距", 116.7, 110}}},
    // Double columns: the gap between the pairs of neighbouring bays.
    {"double columns inside", kHome, [](LayoutInput& in) { in.ColumnIsTwo = true; }, {}},
    {"double columns outside", kHome, [](LayoutInput& in) { in.ColumnIsTwo = true; in.TwoSpace = 111; },
     {{K::Gap, "双立柱净间距", 111, 110}}},
    // Glass: clearances to the columns, the top rail and the bottom rail.
    {"glass inside", kHome, [](LayoutInput& in) { glassWith(in, 110, 110, 110); }, {}},
    {"glass beside the columns", kHome, [](LayoutInput& in) { glassWith(in, 111, 0, 0); },
     {{K::Gap, "玻璃与立柱净间距", 111, 110}}},
    {"glass under the top rail", kHome, [](LayoutInput& in) { glassWith(in, 0, 110.5, 0); },
     {{K::Gap, "玻璃上沿净间距", 110.5, 110}}},
    {"glass without a bottom rail", kHome,
     [](LayoutInput& in) { glassWith(in, 0, 0, 111); in.CrosspieceLowHas = false; },
     {{K::Gap, "玻璃下沿净间距", 111, 110}}},
    // Public places: nothing open at the floor.
    {"bottom rail on the floor", kPublic, [](LayoutInput& in) { in.lowerValue = 0; }, {}},
    {"bottom rail lifted", kPublic, [](LayoutInput& in) { in.lowerValue = 1; },
     {{K::Bottom, "底部离地空隙", 1, 0}}},
    {"standpipes to the floor leave the rails' band open", kPublic,
     [](LayoutInput& in) { in.CrosspieceLowHas = false; }, {{K::Bottom, "底部离地空隙", 930, 0}}},
    {"glass to the floor", kPublic,
     [](LayoutInput& in) { glassWith(in, 0, 0, 0); in.CrosspieceLowHas = false; }, {}},
    {"checks off", {BuildingUse::Residential, DropClass::Roof, false},
     [](LayoutInput& in) { divided(in, 2392, 111); in.GuardrailHeight = 900; }, {}},
};

class StraightPieceCheck : public testing::TestWithParam<Case> {};

TEST_P(StraightPieceCheck, FindsWhatBreaksTheRules)
{
    const Case& c = GetParam();
    LayoutInput in = workedInput();
    c.shape(in);
    GuardrailLayout g;
    ASSERT_TRUE(AccountingGuardrail(in, g).isOk());
    const QList<CodeFinding> found = checkStraightPiece(in, g, c.settings);
    ASSERT_EQ(found.size(), qsizetype(c.findings.size())) << c.name;
    for (size_t i = 0; i < c.findings.size(); ++i) {
        const Expected& e = c.findings[i];
        const CodeFinding& f = found[qsizetype(i)];
        EXPECT_EQ(f.rule, e.rule) << c.name;
        EXPECT_EQ(f.what, QString::fromUtf8(e.what)) << c.name;
        EXPECT_DOUBLE_EQ(f.value, e.value) << c.name;
        EXPECT_DOUBLE_EQ(f.limit, e.limit) << c.name;
        EXPECT_EQ(f.segment, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(WorkedPieces, StraightPieceCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(CodeCheck, FindingTextAndPlace)
{
    LayoutInput in = workedInput();
    divided(in, 2392, 111);
    GuardrailLayout g;
    ASSERT_TRUE(AccountingGuardrail(in, g).isOk());
    const QList<CodeFinding> found = checkStraightPiece(in, g, kHome);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1].text(), QStringLiteral("竖杆净间距 110.1 mm，超过 110 mm（住宅防攀爬）"));
    EXPECT_EQ(found[1].place, QStringLiteral("第1～2档"));
    EXPECT_EQ(found[1].repeats, 2);
    // One mark per bay over its bars, between the rails, at DrawScale.
    const QList<QRectF> marks = findingMarks({found[1]}, DrawScale, QPointF(0, 0), 20000);
    ASSERT_EQ(marks.size(), 2);
    EXPECT_NEAR(marks[0].width(), (6 * 110.1 + 5 * 20) / 10.0, 1e-9);
    EXPECT_NEAR(marks[0].top(), (50 + 100 + 20) / 10.0, 1e-9);
    EXPECT_NEAR(marks[0].bottom(), (1100 - 100 - 20) / 10.0, 1e-9);
    EXPECT_NEAR(marks[1].left() - marks[0].left(), (1021 + 50) / 10.0, 1e-9);

    GuardrailLayout low;
    in.GuardrailHeight = 1000;
    ASSERT_TRUE(AccountingGuardrail(in, low).isOk());
    const CodeFinding height = checkStraightPiece(in, low, kHome).first();
    EXPECT_EQ(height.text(), QStringLiteral("护栏高度 1000 mm，低于 1050 mm（临空高度 < 24 m）"));
    EXPECT_EQ(height.place, QStringLiteral("全长"));
}

TEST(CodeCheck, RuleTableNamesItsSources)
{
    const CodeRuleSet& rules = nationalCodeRules();
    EXPECT_TRUE(rules.sources.contains(QStringLiteral("GB 50352-2019")));
    EXPECT_TRUE(rules.sources.contains(QStringLiteral("GB 50096-2011")));
    for (const CodeRule& r : rules.rules)
        EXPECT_FALSE(r.source.isEmpty());
    // Every combination of settings has exactly one height rule.
    for (BuildingUse u : kBuildingUses)
        for (DropClass d : kDropClasses) {
            int heights = 0;
            for (const CodeRule& r : rules.rules)
                heights += r.kind == CodeRuleKind::Height && r.appliesTo({u, d, true});
            EXPECT_EQ(heights, 1) << buildingUseKey(u).toStdString() << " " << dropClassKey(d).toStdString();
        }
    for (BuildingUse u : kBuildingUses)
        EXPECT_EQ(buildingUseFromKey(buildingUseKey(u)), u);
    for (DropClass d : kDropClasses)
        EXPECT_EQ(dropClassFromKey(dropClassKey(d)), d);
    EXPECT_FALSE(buildingUseFromKey(QStringLiteral("Residential")).has_value());
    EXPECT_FALSE(dropClassFromKey(QString()).has_value());
}

// Segment 2 of the corner example, one end shared: length 2005 lays out 2030,
// L' 1930, D 890, n 6, every gap 110; 2007 with S 111: D 891, gaps 110.1 and
// 891 - 120 - 6 x 110.1 = 110.4 at its last column. Segment 1 (D 637.5,
// gaps 89.6) passes both times.
TEST(CodeCheck, CornerPieceSegmentBySegment)
{
    CornerPieceInput piece = workedCornerPiece();
    piece.segments[1].inputLen = piece.segments[1].handrailSize = "2005";
    CornerBatch batch;
    CornerPassResult pass = batch.BatchCornerFeed(piece);
    ASSERT_TRUE(pass.ok());
    EXPECT_TRUE(checkCornerPiece(pass, kHome).isEmpty());

    piece.segments[1].inputLen = piece.segments[1].handrailSize = "2007";
    piece.shared.StandPipeSpace = 111;
    pass = batch.BatchCornerFeed(piece);
    ASSERT_TRUE(pass.ok());
    const QList<CodeFinding> found = checkCornerPiece(pass, kHome);
    ASSERT_EQ(found.size(), 2);
    for (const CodeFinding& f : found) {
        EXPECT_EQ(f.segment, 2);
        EXPECT_EQ(f.place, QStringLiteral("第二段 第1～2档"));
    }
    EXPECT_DOUBLE_EQ(found[0].value, 110.4);
    EXPECT_DOUBLE_EQ(found[1].value, 110.1);
    // The marks lie in segment 2's part of the picture, below the top offset.
    const QList<QRectF> marks = cornerFindingMarks(found, pass, 20000);
    ASSERT_FALSE(marks.isEmpty());
    for (const QRectF& m : marks) {
        EXPECT_GE(m.left(), pass.segments[1].startX / DrawScale);
        EXPECT_GE(m.top(), CornerDiagramTop / DrawScale);
    }
}

} // namespace
