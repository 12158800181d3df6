#pragma once
// Bars filled one at a time, each as full as the pieces left allow (the
// "minimum bin slack" way of packing), then emptied one by one by re-packing
// pairs of bars. On groups of many distinct lengths, where column generation
// is slow to reach a whole plan, this finds a plan without waste when there
// is one.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace cutting {

struct FillInput {
    std::vector<std::int64_t> weights;   // per piece type: length + kerf, in units
    std::vector<int> demand;             // per piece type
    std::vector<std::int64_t> capacity;  // per stock: length - trim + kerf, in units
    std::vector<int> available;          // per stock; < 0: as many as needed
    int newStock = 0;                    // the unlimited stock new bars come from
};

struct FilledBar {
    int stock = 0;
    std::vector<int> counts;             // per piece type
};

// The largest capacity the exact subset sums are worth their memory for.
inline constexpr std::int64_t kMaxFillCapacity = 1 << 20;

// One packing: every limited bar filled as full as it can be, then new bars,
// each holding the longest piece left and the fullest set of others beside
// it (of equally full sets, the one of longer pieces). Empty when a capacity
// is above kMaxFillCapacity.
std::optional<std::vector<FilledBar>> fillBars(const FillInput& in);

// Tries to do with fewer new bars: the least full one is emptied and its
// pieces are offered to the others, each taking the fullest set of its own
// and the offered pieces; what it leaves is offered on. Swaps between
// equally full sets keep the offer changing. Stops when no piece is left on
// offer (one bar fewer; then the next one is tried) as long as there are
// more new bars than `goal`, or when `stop` says so. Returns whether the
// packing was improved; `bars` is always a complete packing.
bool removeBars(const FillInput& in, std::vector<FilledBar>& bars, int goal, std::mt19937& rng,
                const std::function<bool()>& stop);

} // namespace cutting
