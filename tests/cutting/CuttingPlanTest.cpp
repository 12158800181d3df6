// The cutting planner: the bar rule, worked instances with known optima,
// instances cut from whole bars with no waste, too-long pieces, remnants,
// the plan against first-fit decreasing, and the knapsack of the pricing.
#include "CuttingTestUtil.h"
#include "cutting/CuttingPlan.h"
#include "cutting/Knapsack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace cutting;
using cutting_test::checkPlan;

namespace {

Settings bareSaw() { return {0, 0, 500, 5}; }

Group group(std::vector<Stock> stock, std::vector<Piece> pieces, Settings s = {})
{
    Group g;
    g.name = "test";
    g.stock = std::move(stock);
    g.pieces = std::move(pieces);
    g.settings = s;
    return g;
}

// Plans a group that must plan, checking the plan is an exact cutting.
Plan planned(const Group& g)
{
    const Plan p = planGroup(g);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(checkPlan(g, p), "");
    return p;
}

// First-fit decreasing on one stock length, written apart from the planner's.
int firstFitBars(const Group& g)
{
    std::vector<double> all;
    for (const Piece& p : g.pieces)
        all.insert(all.end(), p.count, p.length);
    std::sort(all.rbegin(), all.rend());
    std::vector<std::vector<double>> bars;
    for (double l : all) {
        auto fits = [&](std::vector<double>& bar) {
            bar.push_back(l);
            if (fitsOnBar(g.stock[0].length, bar, g.settings))
                return true;
            bar.pop_back();
            return false;
        };
        if (std::none_of(bars.begin(), bars.end(), fits))
            bars.push_back({l});
    }
    return int(bars.size());
}

// The best value of every count vector within the bounds, by enumeration.
double exhaustiveKnapsack(const std::vector<double>& values, const std::vector<std::int64_t>& weights,
                          const std::vector<int>& bounds, std::int64_t capacity)
{
    double best = 0;
    std::vector<int> counts(values.size(), 0);
    const std::function<void(size_t, std::int64_t, double)> visit = [&](size_t i, std::int64_t room, double value) {
        if (i == values.size()) {
            best = std::max(best, value);
            return;
        }
        for (int n = 0; n <= bounds[i] && n * weights[i] <= room; ++n)
            visit(i + 1, room - n * weights[i], value + n * values[i]);
    };
    visit(0, capacity, 0);
    return best;
}

// Every filling within the capacity and the bounds, its value its own.
void expectFillings(const std::vector<KnapsackResult>& fillings, const std::vector<double>& values,
                    const std::vector<std::int64_t>& weights, const std::vector<int>& bounds, std::int64_t capacity)
{
    ASSERT_FALSE(fillings.empty());
    for (const KnapsackResult& r : fillings) {
        double value = 0;
        std::int64_t weight = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_GE(r.counts[i], 0);
            EXPECT_LE(r.counts[i], bounds[i]);
            value += r.counts[i] * values[i];
            weight += r.counts[i] * weights[i];
        }
        EXPECT_LE(weight, capacity);
        EXPECT_NEAR(value, r.value, 1e-9);
    }
}

} // namespace

TEST(BarRule, PiecesTrimAndKerf)
{
    const Settings s{3, 10, 500, 1};
    struct Case {
        std::vector<double> pieces;
        bool fits;
        double remnant;
    } cases[] = {
        {{5990}, true, 0},             // exactly S - trim: the last piece ends at the bar's end
        {{5990.5}, false, 0},
        {{5987}, true, 0},             // its kerf would fall off the end: remnant 0, never negative
        {{2995, 2992}, true, 0},       // one kerf between two pieces
        {{2995, 2993}, false, 0},
        {{2400, 2400, 1070}, true, 111},
        {{}, true, 5990},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitsOnBar(6000, c.pieces, s), c.fits) << c.pieces.size() << " pieces";
        if (c.fits) {
            EXPECT_DOUBLE_EQ(barRemnant(6000, c.pieces, s), c.remnant) << c.pieces.size() << " pieces";
        }
    }
}

TEST(BarRule, PlannerKeepsIt)
{
    const Settings s{3, 10, 500, 1};
    // A piece of S - trim is one bar, not too long; one more millimetre is too long.
    Plan p = planGroup(group({{6000}}, {{5990, 2, "1"}}, s));
    EXPECT_EQ(p.bars, 2);
    EXPECT_TRUE(p.tooLong.empty());
    p = planGroup(group({{6000}}, {{5991, 1, "1"}}, s));
    EXPECT_EQ(p.bars, 0);
    ASSERT_EQ(p.tooLong.size(), 1u);
    // Two halves that need no kerf between them would share a bar; with one they do not.
    p = planGroup(group({{6000}}, {{2995, 2, ""}}, s));
    EXPECT_EQ(p.bars, 2);
    p = planGroup(group({{6000}}, {{2995, 1, ""}, {2992, 1, ""}}, s));
    EXPECT_EQ(p.bars, 1);
}

TEST(Planner, WorkedInstances)
{
    struct Case {
        const char* name;
        std::vector<Stock> stock;
        std::vector<Piece> pieces;
        Settings settings;
        int bars;
        double value;                 // of the objective
        std::vector<double> stockUsed;  // the stock length of each bar, sorted
    } cases[] = {
        {"halves", {{6000}}, {{3000, 4, ""}}, bareSaw(), 2, 2, {6000, 6000}},
        // First-fit decreasing needs 4 bars here; three are full.
        {"ffd needs four", {{1000}}, {{850, 1, ""}, {840, 1, ""}, {310, 1, ""}, {300, 1, ""}, {260, 1, ""},
                                      {150, 1, ""}, {130, 1, ""}, {100, 1, ""}, {60, 1, ""}},
         bareSaw(), 3, 3, {1000, 1000, 1000}},
        {"saw and trim", {{6000}}, {{2400, 4, ""}, {1070, 2, ""}}, {3, 10, 500, 5}, 2, 2, {6000, 6000}},
        {"shorter stock is less length", {{6000}, {4000}}, {{3900, 2, ""}}, bareSaw(), 2, 8000, {4000, 4000}},
        {"longer stock is less length", {{6000}, {4000}}, {{3000, 2, ""}}, bareSaw(), 1, 6000, {6000}},
        {"mixed lengths", {{6000}, {4000}}, {{3000, 2, ""}, {3900, 1, ""}}, bareSaw(), 2, 10000, {4000, 6000}},
        {"cheaper long bar", {{6000, 100.0}, {4000, 60.0}}, {{3000, 2, ""}}, bareSaw(), 1, 100, {6000}},
        {"cheaper short bars", {{6000, 100.0}, {4000, 40.0}}, {{3000, 2, ""}}, bareSaw(), 2, 80, {4000, 4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = planned(group(c.stock, c.pieces, c.settings));
        EXPECT_EQ(p.bars, c.bars);
        EXPECT_DOUBLE_EQ(p.value, c.value);
        EXPECT_TRUE(p.optimal);
        EXPECT_LE(p.bound, p.value + 1e-9);
        EXPECT_DOUBLE_EQ(p.bound, c.value);   // the LP bound rounded up is tight on all of these
        std::vector<double> used;
        for (const Pattern& pat : p.patterns)
            used.insert(used.end(), pat.count, pat.stock);
        std::sort(used.begin(), used.end());
        EXPECT_EQ(used, c.stockUsed);
    }
}

TEST(Planner, NoWasteInstancesReachTheirOptimum)
{
    std::mt19937 rng(16);
    // Nearly every piece of these has a length of its own: the hard case.
    const Settings settings[] = {{3, 10, 500, 10}, {0, 0, 500, 10}, {4.5, 20, 300, 10}};
    for (int n = 0; n < 12; ++n) {
        const int bars = 5 + n * 2;
        const Group g = cutting_test::noWasteInstance(rng, bars, 6000, 300, settings[n % 3]);
        SCOPED_TRACE(testing::Message() << "instance " << n << " of " << bars << " bars");
        const Plan p = planned(g);
        EXPECT_LE(p.lowerBound, bars);    // a bound that passes the optimum is no bound
        EXPECT_GE(p.bars, p.lowerBound);
        EXPECT_LE(p.bars, bars + 1);
        EXPECT_EQ(p.bars, bars);
        EXPECT_EQ(p.optimal, p.bars == p.lowerBound);
    }
}

TEST(Planner, NeverWorseThanFirstFitDecreasing)
{
    std::mt19937 rng(7);
    for (int n = 0; n < 30; ++n) {
        std::uniform_int_distribution<int> len(200, 3500), cnt(1, 12), kinds(3, 25);
        std::vector<Piece> pieces;
        for (int k = kinds(rng); k > 0; --k)
            pieces.push_back({double(len(rng)), cnt(rng), std::to_string(k)});
        const Group g = group({{6000}}, pieces, {3, 10, 500, 1});
        const Plan p = planGroup(g);
        SCOPED_TRACE(n);
        EXPECT_EQ(checkPlan(g, p), "");
        EXPECT_EQ(p.firstFitBars, firstFitBars(g));
        EXPECT_LE(p.bars, p.firstFitBars);
        EXPECT_GE(p.bars, p.lowerBound);
    }
}

TEST(Planner, TimeLimitStillGivesACompletePlan)
{
    std::mt19937 rng(99);
    Group g = cutting_test::noWasteInstance(rng, 120, 6000, 150, {3, 10, 500, 1e-6});
    const Plan p = planGroup(g);
    EXPECT_EQ(checkPlan(g, p), "");
    EXPECT_TRUE(p.timedOut);
    EXPECT_LE(p.bars, p.firstFitBars);
    EXPECT_LE(p.lowerBound, 120);
    // Cancelling behaves like the limit.
    g.settings.timeLimitSeconds = 10;
    const Plan c = planGroup(g, [] { return true; });
    EXPECT_TRUE(c.cancelled);
    EXPECT_EQ(checkPlan(g, c), "");
    EXPECT_LE(c.lowerBound, 120);
}

TEST(Planner, TooLongPiecesAreReportedWithTheirLabels)
{
    const Group g = group({{6000}, {5800}}, {{6500, 2, "7,8"}, {1990, 3, "1"}, {5995, 1, "9"}}, {3, 10, 500, 1});
    const Plan p = planGroup(g);
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.tooLong.size(), 2u);
    EXPECT_EQ(p.tooLong[0].length, 6500);
    EXPECT_EQ(p.tooLong[0].count, 2);
    EXPECT_EQ(p.tooLong[0].label, "7,8");
    EXPECT_EQ(p.tooLong[1].label, "9");   // longer than 6000 less the trim
    EXPECT_EQ(checkPlan(g, p), "");
    EXPECT_EQ(p.bars, 1);

    const Plan none = planGroup(group({{6000}}, {{7000, 1, "3"}}));
    EXPECT_EQ(none.error, "");
    EXPECT_EQ(none.bars, 0);
    EXPECT_TRUE(none.patterns.empty());
    EXPECT_EQ(none.tooLong.size(), 1u);
}

TEST(Planner, LabelsFollowTheirPieces)
{
    const Group g = group({{6000}}, {{1000, 2, "1"}, {1000, 1, "2"}, {1500, 1, "3"}}, {0, 0, 500, 1});
    const Plan p = planGroup(g);
    ASSERT_EQ(p.patterns.size(), 1u);
    std::vector<std::string> at1000, at1500;
    for (const Cut& c : p.patterns[0].cuts)
        (c.length == 1000 ? at1000 : at1500).insert((c.length == 1000 ? at1000 : at1500).end(), c.labels.begin(),
                                                    c.labels.end());
    std::sort(at1000.begin(), at1000.end());
    EXPECT_EQ(at1000, (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_EQ(at1500, (std::vector<std::string>{"3"}));
    // Per bar, the label of each cut: every piece once, each at its length.
    ASSERT_EQ(p.patterns[0].barLabels.size(), size_t(p.patterns[0].count));
    std::vector<std::string> all;
    for (const auto& bar : p.patterns[0].barLabels) {
        ASSERT_EQ(bar.size(), p.patterns[0].cuts.size());
        for (size_t c = 0; c < bar.size(); ++c) {
            EXPECT_EQ(p.patterns[0].cuts[c].length, bar[c] == "3" ? 1500 : 1000);
            all.push_back(bar[c]);
        }
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"1", "1", "2", "3"}));
}

TEST(Planner, RemnantsBeforeNewBars)
{
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        int remnantsHeld;
        int bars;
        int remnantBars;
    } cases[] = {
        {"remnants take what fits", {{2400, 2, ""}, {5000, 1, ""}}, 2, 1, 2},
        {"no more than are held", {{2400, 3, ""}}, 2, 1, 2},
        {"a remnant too short stays", {{2600, 2, ""}}, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stock remnant{2500};
        remnant.remnant = true;
        remnant.available = c.remnantsHeld;
        const Plan p = planned(group({{6000}, remnant}, c.pieces, {3, 10, 500, 1}));
        EXPECT_EQ(p.bars, c.bars);
        EXPECT_EQ(p.remnantBars, c.remnantBars);
        EXPECT_TRUE(p.optimal);
    }
}

TEST(Planner, RefusesGroupsItCannotPlan)
{
    Stock onlyRemnant{2500};
    onlyRemnant.remnant = true;
    onlyRemnant.available = 3;
    const std::vector<Piece> one{{1000, 1, ""}};
    struct Case {
        const char* name;
        Group g;
    } cases[] = {
        {"no stock", group({}, one)},
        {"only remnants", group({onlyRemnant}, one)},
        {"zero stock", group({{0}}, one)},
        {"negative kerf", group({{6000}}, one, {-1, 10, 500, 1})},
        {"negative trim", group({{6000}}, one, {3, -10, 500, 1})},
        {"no time", group({{6000}}, one, {3, 10, 500, 0})},
        {"zero piece", group({{6000}}, {{0, 1, ""}})},
        {"negative count", group({{6000}}, {{100, -1, ""}})},
        {"negative price", group({{6000, -5.0}}, one)},
    };
    for (const Case& c : cases)
        EXPECT_NE(planGroup(c.g).error, "") << c.name;
}

TEST(Knapsack, TableAndBranchAndBoundMatchExhaustiveSearch)
{
    // The table runs 64 cells at a time for weights of 64 and more (with
    // partial blocks at both ends) and cell by cell below; capacities above
    // 8192 go to branch and bound first. Values near weight x a constant
    // are the hard kind for the bound (the fullest bar is the best).
    struct Case {
        const char* name;
        int items;
        std::int64_t capacity;
        int low, high;       // weights drawn between
        int most;            // bounds drawn in 0..most
        bool proportional;   // values near weight / capacity, else at random
    } cases[] = {
        {"table, four items", 4, 60, 3, 40, 3, false},
        {"table, short pieces", 7, 500, 5, 60, 4, false},
        {"table, blocks of 64, partial ends", 7, 1000, 70, 400, 3, false},
        {"table, long pieces near the weight", 7, 8000, 1600, 2800, 2, true},
        {"branch and bound, large bar, few pieces", 7, 100000, 20000, 35000, 1, true},
        {"branch and bound, 1/10 mm with counts", 7, 59930, 3000, 30000, 3, false},
        {"branch and bound, many small pieces", 7, 60000, 900, 4000, 3, true},
        // Past the node limit the quick look reads a coarse table (steps of
        // about capacity / 4096 units): fillings that fit it but not the bar
        // are left out, its best is the bound.
        {"coarse table, long pieces near the weight", 8, 100000, 15000, 45000, 2, true},
        {"coarse table, short and long pieces", 8, 100000, 500, 45000, 3, true},
        {"coarse table, bar of 1000 m in mm", 8, 1000000, 150000, 400000, 2, true},
    };
    std::mt19937 rng(17);
    for (const Case& c : cases) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(testing::Message() << c.name << " round " << round);
            const int items = c.items;
            std::uniform_int_distribution<int> weight(c.low, c.high), bound(0, c.most);
            std::uniform_real_distribution<double> noise(-0.03, 0.03), any(-0.2, 1.0);
            std::vector<double> values(items);
            std::vector<std::int64_t> weights(items);
            std::vector<int> bounds(items);
            for (int i = 0; i < items; ++i) {
                weights[size_t(i)] = weight(rng);
                bounds[size_t(i)] = bound(rng);
                values[size_t(i)] = c.proportional ? double(weights[size_t(i)]) / double(c.capacity) * (1 + noise(rng))
                                                   : any(rng);
            }
            const double best = exhaustiveKnapsack(values, weights, bounds, c.capacity);
            const std::vector<KnapsackResult> top = boundedKnapsackTop(values, weights, bounds, c.capacity, 4);
            expectFillings(top, values, weights, bounds, c.capacity);
            EXPECT_NEAR(top.front().value, best, 1e-9);
            for (size_t k = 1; k < top.size(); ++k)
                EXPECT_LE(top[k].value, top[k - 1].value + 1e-12);
            // The quick look: every filling real, the first the best when it
            // says exact, and its bound never below the best (the proofs of
            // column generation rest on it).
            for (const long nodes : {1L, 20L, kQuickPricingNodes}) {
                const KnapsackSearch quick = boundedKnapsackQuick(values, weights, bounds, c.capacity, 4, nodes);
                expectFillings(quick.fillings, values, weights, bounds, c.capacity);
                EXPECT_LE(quick.fillings.front().value, best + 1e-9);
                EXPECT_GE(quick.upper, best - 1e-9);
                EXPECT_GE(quick.upper, quick.fillings.front().value - 1e-12);
                if (quick.exact) {
                    EXPECT_NEAR(quick.fillings.front().value, best, 1e-9);
                    EXPECT_NEAR(quick.upper, best, 1e-9);
                }
            }
        }
    }
    // Pieces lighter than a step of the coarse table (25 units here) are
    // not in it: the bound counts all of them, the fillings go without.
    const std::vector<double> values{0.33, 0.34, 0.36, 0.0002, 0.0004};
    const std::vector<std::int64_t> weights{33000, 34000, 35000, 7, 20};
    const std::vector<int> bounds{1, 1, 1, 3, 2};
    const double best = exhaustiveKnapsack(values, weights, bounds, 100000);
    const KnapsackSearch quick = boundedKnapsackQuick(values, weights, bounds, 100000, 4, 1);
    expectFillings(quick.fillings, values, weights, bounds, 100000);
    EXPECT_GE(quick.upper, best - 1e-12);
    EXPECT_LE(quick.upper, best + 0.0002 * 3 + 0.0004 * 2 + 1e-12);
}
