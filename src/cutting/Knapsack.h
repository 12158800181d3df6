#pragma once
// The pricing step of column generation: the most valuable way to fill one
// bar, each piece type at most a given number of times.
#include <cstdint>
#include <vector>

namespace cutting {

struct KnapsackResult {
    double value = 0;
    std::vector<int> counts;   // per item
};

// Capacities (in units of the weights' common divisor) above which a branch
// and bound is tried before the table.
inline constexpr std::int64_t kBranchAndBoundCapacity = 8192;

// Maximises sum(values[i] * counts[i]) with sum(weights[i] * counts[i]) <=
// capacity and 0 <= counts[i] <= bounds[i]. Weights are positive integers;
// items of value <= 0 are never taken. Exact (dynamic programming over the
// capacity, bounded items split into powers of two; on large capacities a
// branch and bound first, while it stays cheaper).
KnapsackResult boundedKnapsack(const std::vector<double>& values, const std::vector<std::int64_t>& weights,
                               const std::vector<int>& bounds, std::int64_t capacity);

// The best filling first, then up to `most` - 1 other fillings: the best ones
// for smaller capacities, read from the same table, best value first, no two
// alike. Column generation adds several columns per LP solve this way.
std::vector<KnapsackResult> boundedKnapsackTop(const std::vector<double>& values,
                                               const std::vector<std::int64_t>& weights,
                                               const std::vector<int>& bounds, std::int64_t capacity, int most);

// A quick look for good fillings where the table is large: the branch and
// bound stopped after `nodeLimit` nodes, and when it does not finish, two
// coarse tables over the weights in steps of about capacity / 4096 units:
// weights rounded up (what fits there fits the bar: real fillings) and
// rounded down (every filling of the bar fits there: a bound). `exact` when
// the first filling is the best (the search finished, or the capacity is
// small enough for the table). `upper` is proven either way: no filling is
// worth more, so Farley's and the Lagrangian bounds of column generation
// hold from every round, and a round whose `upper` is below a column's price
// proves there is none. Column generation prices with it first and goes to
// the exact table only when it finds no column and cannot prove that none
// exists.
inline constexpr long kQuickPricingNodes = 20000;
inline constexpr std::int64_t kCoarseCells = 4096;
struct KnapsackSearch {
    std::vector<KnapsackResult> fillings;
    bool exact = true;
    double upper = 0;
};
KnapsackSearch boundedKnapsackQuick(const std::vector<double>& values, const std::vector<std::int64_t>& weights,
                                    const std::vector<int>& bounds, std::int64_t capacity, int most, long nodeLimit);

} // namespace cutting
