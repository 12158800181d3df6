// Bars filled one at a time and emptied by re-packing: every packing is a
// complete one within the bars' capacity, limited bars are used first and
// never more often than held, and emptying reaches the optimum of instances
// cut from whole bars.
#include "CuttingTestUtil.h"
#include "cutting/BarFilling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

using namespace cutting;

namespace {

// Empty when `bars` packs exactly the demand within each bar's capacity and
// uses each limited stock at most as often as held.
std::string checkPacking(const FillInput& in, const std::vector<FilledBar>& bars)
{
    std::ostringstream err;
    std::vector<int> cut(in.demand.size(), 0), used(in.capacity.size(), 0);
    for (const FilledBar& b : bars) {
        std::int64_t load = 0;
        for (size_t t = 0; t < b.counts.size(); ++t) {
            load += in.weights[t] * b.counts[t];
            cut[t] += b.counts[t];
        }
        if (load > in.capacity[size_t(b.stock)])
            err << "a bar of stock " << b.stock << " holds " << load << "; ";
        if (load == 0)
            err << "an empty bar; ";
        ++used[size_t(b.stock)];
    }
    if (cut != in.demand)
        err << "the cuts differ from the demand; ";
    for (size_t s = 0; s < in.capacity.size(); ++s)
        if (in.available[s] >= 0 && used[s] > in.available[s])
            err << "stock " << s << " used " << used[s] << " times, held " << in.available[s] << "; ";
    return err.str();
}

// The weights (length + kerf) of a group, in whole millimetres.
FillInput inputOf(const Group& g)
{
    FillInput in;
    for (const Piece& p : g.pieces) {
        in.weights.push_back(std::llround(p.length + g.settings.kerf));
        in.demand.push_back(p.count);
    }
    in.capacity = {std::llround(g.stock[0].length - g.settings.trim + g.settings.kerf)};
    in.available = {-1};
    return in;
}

int newBars(const FillInput& in, const std::vector<FilledBar>& bars)
{
    return int(std::count_if(bars.begin(), bars.end(), [&in](const FilledBar& b) { return b.stock == in.newStock; }));
}

} // namespace

TEST(BarFilling, SmallPackings)
{
    struct Case {
        const char* name;
        FillInput in;
        int bars;            // what filling alone gives
        int limitedBars;
    } cases[] = {
        // 6 + 4 fill one bar exactly, so do 5 + 5: two bars, no waste.
        {"exact pairs", {{6, 4, 5}, {1, 1, 2}, {10}, {-1}, 0}, 2, 0},
        // The longest piece first, the fullest set beside it.
        {"longest first", {{7, 3, 2}, {2, 1, 1}, {10}, {-1}, 0}, 2, 0},
        // A remnant of 6 takes the fullest set it can (4 + 2) before new bars.
        {"remnant first", {{4, 2, 9}, {1, 1, 1}, {10, 6}, {-1, 1}, 0}, 2, 1},
        // Two remnants held, one needed.
        {"remnant spare", {{5}, {1}, {10, 5}, {-1, 2}, 0}, 1, 1},
        // Beside 6 the room of 4 takes 4 or 3 + 1 alike: the longer piece goes.
        {"equal fills", {{6, 4, 3, 1}, {1, 1, 1, 1}, {10}, {-1}, 0}, 2, 0},
    };
    for (const Case& c : cases) {
        const std::optional<std::vector<FilledBar>> bars = fillBars(c.in);
        ASSERT_TRUE(bars) << c.name;
        EXPECT_EQ(checkPacking(c.in, *bars), "") << c.name;
        EXPECT_EQ(int(bars->size()), c.bars) << c.name;
        EXPECT_EQ(int(bars->size()) - newBars(c.in, *bars), c.limitedBars) << c.name;
    }
    // Of equally full sets, the one of longer pieces: 6 + 4, then 3 + 1.
    const FillInput ties{{6, 4, 3, 1}, {1, 1, 1, 1}, {10}, {-1}, 0};
    EXPECT_EQ(fillBars(ties)->front().counts, (std::vector<int>{1, 1, 0, 0}));
}

TEST(BarFilling, RefusesCapacitiesTooLargeForItsTables)
{
    const FillInput in{{5}, {1}, {kMaxFillCapacity + 1}, {-1}, 0};
    EXPECT_FALSE(fillBars(in));
}

TEST(BarFilling, EmptyingReachesTheOptimumOfNoWasteInstances)
{
    std::mt19937 rng(7);
    for (int n = 0; n < 6; ++n) {
        const int optimum = 8 + 6 * n;
        const Group g = cutting_test::noWasteInstance(rng, optimum, 6000, 200, {3, 10, 500, 1}, 10);
        const FillInput in = inputOf(g);
        std::vector<FilledBar> bars = *fillBars(in);
        std::mt19937 moves(n);
        int asked = 0;   // a bound on the moves, far above what these need
        removeBars(in, bars, optimum, moves, [&asked] { return ++asked > 20000; });
        EXPECT_EQ(checkPacking(in, bars), "") << optimum << " bars";
        EXPECT_EQ(int(bars.size()), optimum);
    }
}

TEST(BarFilling, StoppedEarlyStillACompletePacking)
{
    std::mt19937 rng(11);
    const Group g = cutting_test::noWasteInstance(rng, 60, 6000, 200, {3, 10, 500, 1}, 10);
    const FillInput in = inputOf(g);
    std::vector<FilledBar> bars = *fillBars(in);
    const size_t before = bars.size();
    std::mt19937 moves(1);
    int asked = 0;
    removeBars(in, bars, 1, moves, [&asked] { return ++asked > 3; });
    EXPECT_EQ(checkPacking(in, bars), "");
    EXPECT_LE(bars.size(), before);
}
