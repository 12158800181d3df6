// The dive of branch-and-price and the knapsack it prices with: exact
// against exhaustive search on small groups, plans at the bound where
// rounding and filling ended a bar above, the time limit and cancel, and
// the planner's plan against the bar filling.
#include "CuttingTestUtil.h"
#include "cutting/BarFilling.h"
#include "cutting/CuttingPlan.h"
#include "cutting/Knapsack.h"
#include "cutting/PriceDive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

using namespace cutting;
using cutting_test::checkPlan;
using cutting_test::costOf;
using cutting_test::exhaustiveCost;
using cutting_test::Family;
using cutting_test::familyInstance;
using cutting_test::modelOf;
using Clock = std::chrono::steady_clock;

namespace {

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

// Every piece cut exactly as often as asked, every bar within its stock.
void expectExactCutting(const ArcFlowInput& in, const std::vector<FilledBar>& bars)
{
    std::vector<int> cut(in.demand.size(), 0);
    for (const FilledBar& b : bars) {
        std::int64_t w = 0;
        for (size_t i = 0; i < cut.size(); ++i) {
            w += in.weights[i] * b.counts[i];
            cut[i] += b.counts[i];
        }
        EXPECT_LE(w, in.capacity[size_t(b.stock)]);
    }
    EXPECT_EQ(cut, in.demand);
}

std::vector<int> piecesOf(const Group& g)
{
    std::vector<int> pieces;
    for (const Piece& pc : g.pieces)
        pieces.insert(pieces.end(), size_t(pc.count), int(pc.length));
    return pieces;
}

} // namespace

TEST(Knapsack, TableAndBranchAndBoundMatchExhaustiveSearch)
{
    // The table runs 64 cells at a time for weights of 64 and more (with
    // partial blocks at both ends) and cell by cell below; capacities above
    // 8192 go to branch and bound first. Values near weight x a constant
    // are the hard kind for the bound (the fullest bar is the best).
    struct Case {
        const char* name;
        std::int64_t capacity;
        int low, high;       // weights drawn between
        int most;            // bounds drawn in 0..most
        bool proportional;   // values near weight / capacity, else at random
    } cases[] = {
        {"table, short pieces", 500, 5, 60, 4, false},
        {"table, blocks of 64, partial ends", 1000, 70, 400, 3, false},
        {"table, long pieces near the weight", 8000, 1600, 2800, 2, true},
        {"branch and bound, large bar, few pieces", 100000, 20000, 35000, 1, true},
        {"branch and bound, 1/10 mm with counts", 59930, 3000, 30000, 3, false},
        {"branch and bound, many small pieces", 60000, 900, 4000, 3, true},
    };
    std::mt19937 rng(17);
    for (const Case& c : cases) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(testing::Message() << c.name << " round " << round);
            const int items = 7;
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
            // The quick look: every filling real, the first the best when it says exact.
            for (const long nodes : {1L, 20L, kQuickPricingNodes}) {
                const KnapsackSearch quick = boundedKnapsackQuick(values, weights, bounds, c.capacity, 4, nodes);
                expectFillings(quick.fillings, values, weights, bounds, c.capacity);
                EXPECT_LE(quick.fillings.front().value, best + 1e-9);
                if (quick.exact)
                    EXPECT_NEAR(quick.fillings.front().value, best, 1e-9);
            }
        }
    }
}

TEST(PriceDive, MatchesExhaustiveSearchOnSmallGroups)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> stock;   // length, cost
        int kerf, trim;
        int low, high;                            // piece lengths drawn between
    } cases[] = {
        {"one length, bare saw", {{100, 1}}, 0, 0, 15, 60},
        {"kerf and trim", {{1000, 1}}, 3, 10, 150, 600},
        {"two lengths by length", {{1000, 1000}, {700, 700}}, 3, 10, 150, 600},
        {"two lengths by price", {{1000, 100}, {600, 45}}, 0, 5, 120, 550},
        {"triplet-like, three a bar", {{1000, 1}}, 0, 0, 250, 500},
        {"a large bar", {{100000, 1}}, 0, 0, 20000, 35000},
    };
    std::mt19937 rng(31);
    int found = 0, groups = 0;
    for (const Case& c : cases) {
        for (int round = 0; round < 8; ++round) {
            std::uniform_int_distribution<int> len(c.low, c.high), count(5, 11);
            std::vector<int> pieces(size_t(count(rng)));
            for (int& l : pieces)
                l = len(rng);
            SCOPED_TRACE(testing::Message() << c.name << " round " << round);
            const ArcFlowInput in = modelOf(pieces, c.stock, c.kerf, c.trim);
            const std::int64_t optimum = exhaustiveCost(pieces, c.stock, c.kerf, c.trim);
            // Asked for the optimum with nothing to beat: the plan it finds
            // is optimal and exact, its bound never above the optimum.
            const DiveResult r =
                diveForPlan(in, {}, optimum, std::int64_t(1) << 40, Clock::now() + std::chrono::seconds(10), {});
            EXPECT_LE(r.lpBound, double(optimum));
            ++groups;
            if (r.bars.empty())
                continue;
            ++found;
            expectExactCutting(in, r.bars);
            EXPECT_EQ(costOf(in, r.bars), optimum);
            // Asked for less than the optimum it finds nothing.
            const DiveResult below =
                diveForPlan(in, {}, optimum - 1, optimum, Clock::now() + std::chrono::seconds(10), {});
            EXPECT_TRUE(below.bars.empty());
        }
    }
    // Where the optimum is above the LP bound rounded up the dive may miss
    // it (the exact model is for those); on these it seldom is.
    EXPECT_GE(found, groups * 9 / 10);
}

TEST(PriceDive, ReachesTheBoundWhereTheEarlierSearchEndedABarAbove)
{
    // Three bars without waste that first-fit decreasing cuts into four
    // (498 + 496 leave no room for the third piece of either).
    {
        const std::vector<int> pieces{498, 496, 494, 256, 254, 252, 250, 250, 250};
        const ArcFlowInput in = modelOf(pieces, {{1000, 1}}, 0, 0);
        const DiveResult r = diveForPlan(in, {}, 3, 4, Clock::now() + std::chrono::seconds(5), {});
        ASSERT_EQ(r.bars.size(), 3u);
        expectExactCutting(in, r.bars);
        EXPECT_EQ(r.lpBound, 3);
    }
    // Family groups the planner used to end a bar above its bound with at
    // 1 s (triplets of 249 pieces: 84 bars against 83 in every instance;
    // 501 pieces: 168 against 167 in most; bars of 100 m: one or two above).
    struct Case {
        Family family;
        int pieces;
        unsigned seed;
    } cases[] = {
        {Family::Triplets, 249, 1994 + 249},
        {Family::Triplets, 501, 1994 + 501},
        {Family::Large, 200, 1994 + 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << cutting_test::familyName(c.family) << " " << c.pieces);
        std::mt19937 rng(c.seed);
        int known = 0;
        Group g = familyInstance(c.family, rng, c.pieces, 10, &known);
        g.settings.exactStep = false;   // the dive alone
        const Plan p = planGroup(g);
        EXPECT_EQ(checkPlan(g, p), "");
        EXPECT_TRUE(p.optimal);
        EXPECT_EQ(p.bars, p.lowerBound);
        if (known > 0)
            EXPECT_EQ(p.bars, known);
        EXPECT_LT(p.seconds, 10.5);
    }
}

TEST(PriceDive, HonoursTheTimeLimitAndStop)
{
    std::mt19937 rng(8);
    int known = 0;
    const Group g = familyInstance(Family::Triplets, rng, 501, 1, &known);
    const ArcFlowInput in = modelOf(piecesOf(g), {{1000, 1}}, 0, 0);
    // Asked for one bar below the optimum: the dive can only end by its limit.
    auto begin = Clock::now();
    DiveResult r = diveForPlan(in, {}, known - 1, known, begin + std::chrono::milliseconds(200), {});
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), 1.0);
    EXPECT_TRUE(r.bars.empty());
    begin = Clock::now();
    r = diveForPlan(in, {}, known - 1, known, begin + std::chrono::seconds(60),
                    [begin] { return Clock::now() - begin > std::chrono::milliseconds(200); });
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), 1.0);

    // Through the planner, on bars of 100 m (pricing by branch and bound
    // and the large table): the limit holds and a cancel ends it, each with
    // a whole plan.
    std::mt19937 large(77);
    Group big = familyInstance(Family::Large, large, 400, 0.3);
    begin = Clock::now();
    Plan p = planGroup(big);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), 1.0);
    EXPECT_EQ(checkPlan(big, p), "");
    EXPECT_GE(p.bars, p.lowerBound);
    big.settings.timeLimitSeconds = 30;
    begin = Clock::now();
    p = planGroup(big, [begin] { return Clock::now() - begin > std::chrono::milliseconds(200); });
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), 1.5);
    EXPECT_EQ(checkPlan(big, p), "");
    EXPECT_TRUE(p.cancelled);
}

TEST(PriceDive, PlanNeverWorseThanTheBarFillingOrFirstFit)
{
    std::mt19937 rng(52);
    for (const Family f : {Family::Uniform, Family::Triplets, Family::Large, Family::Hard}) {
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(testing::Message() << cutting_test::familyName(f) << " " << n);
            const Group g = familyInstance(f, rng, 150, 0.5);
            FillInput fill;
            for (const Piece& pc : g.pieces) {
                fill.weights.push_back(std::int64_t(pc.length));
                fill.demand.push_back(pc.count);
            }
            fill.capacity = {std::int64_t(g.stock.front().length)};
            fill.available = {-1};
            const auto filled = fillBars(fill);
            ASSERT_TRUE(filled.has_value());
            const Plan p = planGroup(g);
            EXPECT_EQ(checkPlan(g, p), "");
            EXPECT_LE(p.bars, int(filled->size()));
            EXPECT_LE(p.bars, p.firstFitBars);
            EXPECT_GE(p.bars, p.lowerBound);
        }
    }
}
