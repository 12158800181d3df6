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

} // namespace cutting
