// The dive of branch-and-price: exact against exhaustive search on small
// groups, plans at the bound where rounding and filling ended a bar above,
// the time limit and cancel, and the planner's plan against the bar filling
// and first-fit decreasing.
#include "CuttingTestUtil.h"
#include "cutting/BarFilling.h"
#include "cutting/CuttingPlan.h"
#include "cutting/PriceDive.h"

#include <gtest/gtest.h>

#include <chrono>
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

std::vector<int> piecesOf(const Group& g)
{
    std::vector<int> pieces;
    for (const Piece& pc : g.pieces)
        pieces.insert(pieces.end(), size_t(pc.count), int(pc.length));
    return pieces;
}

} // namespace

TEST(PriceDive, MatchesExhaustiveSearchOnSmallGroups)
{
    int found = 0, groups = 0;
    for (const cutting_test::SmallGroup& g : cutting_test::smallGroups(31, 8)) {
        SCOPED_TRACE(g.name);
        const ArcFlowInput in = modelOf(g.pieces, g.stock, g.kerf, g.trim);
        const std::int64_t optimum = exhaustiveCost(g.pieces, g.stock, g.kerf, g.trim);
        // Asked for the optimum with nothing to beat: the plan it finds
        // is optimal and exact, its bound never above the optimum.
        const DiveResult r =
            diveForPlan(in, {}, optimum, std::int64_t(1) << 40, Clock::now() + std::chrono::seconds(10), {});
        EXPECT_LE(r.lpBound, double(optimum));
        ++groups;
        if (r.bars.empty())
            continue;
        ++found;
        EXPECT_EQ(cutting_test::exactCuttingProblem(in, r.bars), "");
        EXPECT_EQ(costOf(in, r.bars), optimum);
        // Asked for less than the optimum it finds nothing.
        const DiveResult below = diveForPlan(in, {}, optimum - 1, optimum, Clock::now() + std::chrono::seconds(10), {});
        EXPECT_TRUE(below.bars.empty());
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
        EXPECT_EQ(cutting_test::exactCuttingProblem(in, r.bars), "");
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
        if (known > 0) {
            EXPECT_EQ(p.bars, known);
        }
        EXPECT_LT(p.seconds, 10.5);
    }
}

TEST(PriceDive, BoundsAndPlansOfLongBarsWithAKnownOptimum)
{
    // Bars cut without waste, so the optimum is the number of bars: on
    // capacities past the exact table's quick range the dive prices with
    // the coarse table and proves its bounds with Farley's bound of every
    // round (at smoothed duals) and the coarse table's bound. Neither bound
    // may pass the optimum, and a plan it finds is exact. Where nearly
    // every piece has a length of its own the dive may not find the plan
    // in its time (filling finds those); `finds` marks the cases it must.
    struct Case {
        const char* name;
        int stock, shortest, bars, kerf, trim;
        bool finds;
    } cases[] = {
        {"100 m, bare saw", 100000, 20000, 40, 0, 0, true},
        {"100 m, kerf and trim", 100000, 15000, 40, 3, 10, false},
        {"65 m, many lengths", 65000, 8000, 30, 3, 10, false},
        {"1000 m", 1000000, 150000, 20, 0, 0, false},
    };
    std::mt19937 rng(404);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settings settings{double(c.kerf), double(c.trim), 500, 1};
        const Group g = cutting_test::noWasteInstance(rng, c.bars, c.stock, c.shortest, settings, 1);
        const ArcFlowInput in = modelOf(piecesOf(g), {{c.stock, 1}}, c.kerf, c.trim);
        const DiveResult r =
            diveForPlan(in, {}, c.bars, std::int64_t(1) << 40, Clock::now() + std::chrono::seconds(2), {});
        EXPECT_LE(r.lpBound, double(c.bars));
        if (c.finds) {
            EXPECT_FALSE(r.bars.empty());
        }
        if (!r.bars.empty()) {
            EXPECT_EQ(cutting_test::exactCuttingProblem(in, r.bars), "");
            EXPECT_EQ(costOf(in, r.bars), c.bars);
        }
        // Through the planner: its bound never above the optimum.
        const Plan p = planGroup(g);
        EXPECT_EQ(checkPlan(g, p), "");
        EXPECT_LE(p.lowerBound, c.bars);
        EXPECT_GE(p.bars, c.bars);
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
