// The exact step: the arc-flow model against exhaustive search, proofs on
// groups the heuristics alone end a bar above, the time limit and cancel,
// and the planner's plan against the bar filling.
#include "CuttingTestUtil.h"
#include "cutting/ArcFlow.h"
#include "cutting/BarFilling.h"
#include "cutting/CuttingPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

using namespace cutting;
using cutting_test::checkPlan;
using cutting_test::costOf;
using cutting_test::exhaustiveCost;
using cutting_test::modelOf;
using Clock = std::chrono::steady_clock;

namespace {

Group bareGroup(double stock, std::vector<Piece> pieces, bool exact = true)
{
    Group g;
    g.stock = {{stock}};
    g.pieces = std::move(pieces);
    g.settings = {0, 0, 500, 5};
    g.settings.exactStep = exact;
    return g;
}

} // namespace

TEST(ArcFlow, MatchesExhaustiveSearchOnSmallGroups)
{
    for (const cutting_test::SmallGroup& g : cutting_test::smallGroups(29, 8)) {
        SCOPED_TRACE(g.name);
        const ArcFlowInput in = modelOf(g.pieces, g.stock, g.kerf, g.trim);
        const ArcFlowResult r = solveArcFlow(in, {}, Clock::now() + std::chrono::seconds(20), {});
        ASSERT_TRUE(r.built);
        ASSERT_TRUE(r.proven);
        EXPECT_EQ(cutting_test::exactCuttingProblem(in, r.bars), "");
        const std::int64_t optimum = exhaustiveCost(g.pieces, g.stock, g.kerf, g.trim);
        EXPECT_EQ(costOf(in, r.bars), optimum);
        EXPECT_DOUBLE_EQ(r.bound, double(optimum));
    }
}

TEST(ArcFlow, ProvesGroupsTheHeuristicsEndABarAbove)
{
    // Found by the heuristics alone at 0.3 s one bar above their bound; the
    // optima were checked by exhaustive placement. In the last two the
    // optimum itself lies a bar above the LP bound: only the exact model
    // proves it.
    struct Case {
        std::vector<Piece> pieces;
        int optimum;
    } cases[] = {
        {{{50, 4, ""}, {39, 5, ""}, {17, 2, ""}, {29, 1, ""}, {49, 1, ""}, {25, 3, ""}}, 6},
        {{{18, 5, ""}, {34, 2, ""}, {44, 2, ""}, {35, 5, ""}, {45, 1, ""}}, 5},
        {{{46, 5, ""}, {50, 2, ""}, {20, 5, ""}, {37, 5, ""}, {39, 5, ""}, {29, 5, ""}}, 10},
        {{{38, 2, ""}, {20, 5, ""}, {48, 5, ""}, {33, 5, ""}, {39, 5, ""}}, 9},
        {{{46, 2, ""}, {30, 5, ""}, {36, 5, ""}, {23, 3, ""}, {32, 5, ""}, {26, 5, ""}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "optimum " << c.optimum);
        const Group g = bareGroup(100, c.pieces);
        const Plan p = planGroup(g);
        EXPECT_EQ(checkPlan(g, p), "");
        EXPECT_EQ(p.bars, c.optimum);
        EXPECT_EQ(p.lowerBound, c.optimum);
        EXPECT_TRUE(p.optimal);
        Group alone = bareGroup(100, c.pieces, false);
        alone.settings.timeLimitSeconds = 0.3;
        const Plan heuristic = planGroup(alone);
        EXPECT_GE(heuristic.bars, p.bars);
        EXPECT_LE(heuristic.lowerBound, c.optimum);
    }
}

TEST(ArcFlow, HonoursTheTimeLimitAndStop)
{
    // Triplets of 120 pieces take CBC several seconds: both ways of
    // stopping must end it soon, with no proof claimed.
    std::mt19937 rng(3);
    int known = 0;
    const Group g = cutting_test::familyInstance(cutting_test::Family::Triplets, rng, 120, 1, &known);
    std::vector<int> pieces;
    for (const Piece& pc : g.pieces)
        pieces.insert(pieces.end(), size_t(pc.count), int(pc.length));
    const ArcFlowInput in = modelOf(pieces, {{1000, 1}}, 0, 0);

    auto begin = Clock::now();
    ArcFlowResult r = solveArcFlow(in, {}, begin + std::chrono::milliseconds(300), {});
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), 2.0);
    if (!r.proven) {
        EXPECT_EQ(r.bound, 0);
    }
    if (!r.bars.empty()) {
        EXPECT_EQ(cutting_test::exactCuttingProblem(in, r.bars), "");
    }

    begin = Clock::now();
    r = solveArcFlow(in, {}, begin + std::chrono::seconds(60), [begin] { return Clock::now() - begin > std::chrono::milliseconds(200); });
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), 2.0);
    EXPECT_FALSE(r.proven);

    // Through the planner: cancelled while the exact step runs, the plan is
    // still whole and marked cancelled.
    Group many = bareGroup(6000, {}, true);
    many.settings = {3, 10, 500, 30};
    std::uniform_int_distribution<int> len(300, 3000), count(40, 120);
    for (int k = 0; k < 14; ++k)
        many.pieces.push_back({double(len(rng)), count(rng), std::to_string(k)});
    begin = Clock::now();
    const Plan c = planGroup(many, [begin] { return Clock::now() - begin > std::chrono::milliseconds(150); });
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), 3.0);
    EXPECT_EQ(checkPlan(many, c), "");
    EXPECT_TRUE(c.cancelled);
}

TEST(ArcFlow, NeverProvesAPlanABarAboveAnOptimumWithoutWaste)
{
    // Triplets fill their bars exactly: the LP bound is the optimum. On 501
    // pieces a search cut short by its limit once "proved" the plan of one
    // bar more it started from.
    std::mt19937 rng(12);
    int known = 0;
    Group g = cutting_test::familyInstance(cutting_test::Family::Triplets, rng, 501, 1, &known);
    g.settings.exactStep = false;
    const Plan heuristic = planGroup(g);
    std::vector<int> pieces;
    for (const Piece& pc : g.pieces)
        pieces.insert(pieces.end(), size_t(pc.count), int(pc.length));
    const ArcFlowInput in = modelOf(pieces, {{1000, 1}}, 0, 0);
    // The heuristic's bars, one of them split in two: a plan of one bar more.
    std::vector<FilledBar> start;
    for (const Pattern& pat : heuristic.patterns) {
        FilledBar bar{0, std::vector<int>(in.weights.size(), 0)};
        for (const Cut& c : pat.cuts)
            ++bar.counts[size_t(std::find(in.weights.begin(), in.weights.end(), std::int64_t(c.length)) - in.weights.begin())];
        start.insert(start.end(), size_t(pat.count), bar);
    }
    while (int(start.size()) < known + 1) {
        FilledBar& full = start.front();
        FilledBar half{0, std::vector<int>(full.counts.size(), 0)};
        const auto first = std::find_if(full.counts.begin(), full.counts.end(), [](int n) { return n > 0; });
        --*first;
        ++half.counts[size_t(first - full.counts.begin())];
        start.push_back(half);
    }
    const ArcFlowResult r = solveArcFlow(in, start, Clock::now() + std::chrono::seconds(1), {}, 100000);
    if (r.proven) {
        EXPECT_EQ(int(r.bars.size()), known);
        EXPECT_EQ(r.bound, known);
    }
    EXPECT_LE(costOf(in, r.bars), std::int64_t(start.size()));
}

TEST(ArcFlow, PlanNeverWorseThanTheBarFilling)
{
    std::mt19937 rng(41);
    for (int n = 0; n < 12; ++n) {
        std::uniform_int_distribution<int> kinds(3, 12), len(300, 3000), count(1, 60);
        Group g = bareGroup(6000, {});
        g.settings = {3, 10, 500, 1};
        for (int k = kinds(rng); k > 0; --k)
            g.pieces.push_back({double(len(rng)), count(rng), std::to_string(k)});
        FillInput fill;
        for (const Piece& pc : g.pieces) {
            fill.weights.push_back(std::int64_t(pc.length) + 3);
            fill.demand.push_back(pc.count);
        }
        fill.capacity = {6000 - 10 + 3};
        fill.available = {-1};
        const auto filled = fillBars(fill);
        ASSERT_TRUE(filled.has_value());
        const Plan p = planGroup(g);
        SCOPED_TRACE(n);
        EXPECT_EQ(checkPlan(g, p), "");
        EXPECT_LE(p.bars, int(filled->size()));
        EXPECT_GE(p.bars, p.lowerBound);
    }
}
