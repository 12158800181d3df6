// The texts and figures a cutting plan is shown with, and its sheet.
#include "work/CutPlanReport.h"

#include <gtest/gtest.h>

namespace {

cutting::Pattern pattern(double stock, std::vector<double> cuts, double remnant, int count = 1, bool fromStock = false)
{
    cutting::Pattern p;
    p.stock = stock;
    p.count = count;
    p.remnant = remnant;
    p.remnantStock = fromStock;
    for (double c : cuts)
        p.cuts.push_back({c, {}});
    return p;
}

} // namespace

TEST(CutPlanReport, PatternTextRunsEqualLengths)
{
    const struct {
        cutting::Pattern pattern;
        const char* text;
    } cases[] = {
        {pattern(6000, {2400, 2400, 1070}, 117), "6000: 2400 ×2 + 1070 ×1, 余料 117"},
        {pattern(5200, {4200}, 987, 1, true), "5200(余料): 4200 ×1, 余料 987"},
        {pattern(6000, {1999.5, 1999.5, 1000.25}, 0.7500001), "6000: 1999.5 ×2 + 1000.25 ×1, 余料 0.75"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patternText(c.pattern), QString::fromUtf8(c.text));
}

TEST(CutPlanReport, LabelsBoundWasteAndTooLong)
{
    cutting::Pattern kept = pattern(6000, {5000}, 987, 2);
    kept.reusable = true;
    kept.cuts[0].labels = {"1", "2", "1"};
    cutting::Pattern waste = pattern(6000, {2990, 2990}, 4, 1);
    waste.cuts[0].labels = {"3"};
    waste.cuts[1].labels = {"4#1"};
    EXPECT_EQ(patternLabels(kept), "1,2");
    EXPECT_EQ(patternLabels(waste), "3,4#1");

    cutting::Plan plan;
    plan.patterns = {kept, waste};
    plan.stockLength = 18000;
    plan.pieceLength = 10000 + 5980;
    // 18000 - 15980 - 2 * 987 kept = 46 mm of waste.
    EXPECT_NEAR(wastePercent(plan), 46.0 / 18000 * 100, 1e-9);
    EXPECT_EQ(reusableRemnants(plan), 2);
    plan.tooLong = {{6500, 2, "7,8"}, {7000, 1, "9"}};
    EXPECT_EQ(tooLongText(plan), QStringLiteral("6500 ×2 (7,8); 7000 ×1 (9)"));

    const struct {
        bool optimal;
        cutting::Objective objective;
        int bars, lowerBound;
        double value, bound;
        const char* text;
    } cases[] = {
        {true, cutting::Objective::Bars, 3, 3, 3, 3, "最优"},
        {false, cutting::Objective::Bars, 5, 4, 5, 4, "差 1 支"},
        {false, cutting::Objective::Length, 5, 4, 30000, 29000, "差 3.4%"},
    };
    for (const auto& c : cases) {
        plan.optimal = c.optimal;
        plan.objective = c.objective;
        plan.bars = c.bars;
        plan.lowerBound = c.lowerBound;
        plan.value = c.value;
        plan.bound = c.bound;
        EXPECT_EQ(boundText(plan), QString::fromUtf8(c.text));
    }
}

TEST(CutPlanReport, SheetHasABlockPerGroupAndMarksAnUnfinishedPlan)
{
    ProjectCutPlan plan;
    ProjectCutGroup g{11, QStringLiteral("扶手"), 1, QStringLiteral("60x40"), QStringLiteral("白色"), {}};
    g.group.pieces = {{2400, 4, "1"}};
    plan.groups = {g, g};
    cutting::Plan p;
    p.bars = 2;
    p.lowerBound = 2;
    p.optimal = true;
    p.patterns = {pattern(6000, {2400, 2400}, 1184, 2)};
    plan.plans = {p};
    plan.cancelled = true;
    const sheets::Sheet s = cutPlanSheet(plan, QStringLiteral("阳光花园"), {});
    EXPECT_EQ(s.text(1, 1), QStringLiteral("开料优化：阳光花园"));
    EXPECT_EQ(s.text(2, 2), "3");
    EXPECT_EQ(s.text(4, 1), QStringLiteral("类别"));
    EXPECT_EQ(s.text(5, 4), "4");
    EXPECT_EQ(s.text(5, 8), QStringLiteral("最优"));
    EXPECT_EQ(s.text(7, 1), QStringLiteral("6000: 2400 ×2, 余料 1184"));
    EXPECT_EQ(s.text(7, 2), "2");
    EXPECT_EQ(s.text(9, 1), kCutPlanIncompleteText);   // the second group was never planned

    // Figures are number cells; names, the bound text and the pattern texts stay texts.
    using Kind = sheets::Cell::Kind;
    using Cells = std::initializer_list<std::pair<int, int>>;
    for (const auto& [row, col] : Cells{{2, 2}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 9}, {5, 10}, {7, 2}})
        EXPECT_EQ(s.cell(row, col)->kind, Kind::Number) << row << ',' << col;
    for (const auto& [row, col] : Cells{{5, 1}, {5, 3}, {5, 8}, {7, 1}})
        EXPECT_EQ(s.cell(row, col)->kind, Kind::Text) << row << ',' << col;
    EXPECT_EQ(s.cell(5, 9)->format.numberFormat, "0.0%");
    EXPECT_EQ(s.text(5, 9), cutGroupCells(plan.groups[0], plan.plans[0])[8]);
}
