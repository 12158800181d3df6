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

// Maximises sum(values[i] * counts[i]) with sum(weights[i] * counts[i]) <=
// capacity and 0 <= counts[i] <= bounds[i]. Weights are positive integers;
// items of value <= 0 are never taken. Exact (dynamic programming over the
// capacity, bounded items split into powers of two).
KnapsackResult boundedKnapsack(const std::vector<double>& values, const std::vector<std::int64_t>& weights,
                               const std::vector<int>& bounds, std::int64_t capacity);

// The best filling first, then up to `most` - 1 other fillings: the best ones
// for smaller capacities, read from the same table, best value first, no two
// alike. Column generation adds several columns per LP solve this way.
std::vector<KnapsackResult> boundedKnapsackTop(const std::vector<double>& values,
                                               const std::vector<std::int64_t>& weights,
                                               const std::vector<int>& bounds, std::int64_t capacity, int most);

} // namespace cutting
