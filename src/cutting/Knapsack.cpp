#include "Knapsack.h"

#include <algorithm>
#include <numeric>

namespace cutting {

KnapsackResult boundedKnapsack(const std::vector<double>& values, const std::vector<std::int64_t>& weights,
                               const std::vector<int>& bounds, std::int64_t capacity)
{
    return boundedKnapsackTop(values, weights, bounds, capacity, 1).front();
}

std::vector<KnapsackResult> boundedKnapsackTop(const std::vector<double>& values,
                                               const std::vector<std::int64_t>& weights,
                                               const std::vector<int>& bounds, std::int64_t capacity, int most)
{
    KnapsackResult result;
    result.counts.assign(values.size(), 0);
    if (capacity <= 0)
        return {result};

    // Dividing by the common divisor of the weights shrinks the table (pieces
    // plus kerf in whole millimetres often share none, lengths in tenths do).
    std::int64_t g = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] > 0 && bounds[i] > 0 && weights[i] <= capacity)
            g = std::gcd(g, weights[i]);
    if (g == 0)
        return {result};
    const std::int64_t cap = capacity / g;

    // Bounded items as 0/1 items of 1, 2, 4, ... copies.
    struct Item {
        size_t type;
        int copies;
        std::int64_t weight;
        double value;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] <= 0 || bounds[i] <= 0 || weights[i] > capacity)
            continue;
        const std::int64_t w = weights[i] / g;
        int left = std::min<std::int64_t>(bounds[i], cap / w);
        for (int k = 1; left > 0; k *= 2) {
            const int take = std::min(k, left);
            items.push_back({i, take, w * take, values[i] * take});
            left -= take;
        }
    }

    std::vector<double> best(cap + 1, 0.0);
    std::vector<std::vector<bool>> took(items.size());
    for (size_t j = 0; j < items.size(); ++j) {
        const Item& it = items[j];
        took[j].assign(cap + 1, false);
        for (std::int64_t c = cap; c >= it.weight; --c) {
            const double v = best[c - it.weight] + it.value;
            if (v > best[c] + 1e-12) {
                best[c] = v;
                took[j][c] = true;
            }
        }
    }
    // The table answers for every capacity up to cap; reading it back from a
    // smaller one gives the best filling of that capacity.
    const auto readBack = [&](std::int64_t c) {
        KnapsackResult r;
        r.counts.assign(values.size(), 0);
        r.value = best[c];
        for (size_t j = items.size(); j-- > 0;) {
            if (took[j][c]) {
                r.counts[items[j].type] += items[j].copies;
                c -= items[j].weight;
            }
        }
        return r;
    };
    std::vector<KnapsackResult> out{readBack(cap)};
    if (most > 1) {
        std::vector<std::int64_t> order(cap);
        std::iota(order.begin(), order.end(), 0);
        const size_t look = std::min<size_t>(order.size(), size_t(most) * 4);
        std::partial_sort(order.begin(), order.begin() + look, order.end(),
                          [&best](std::int64_t a, std::int64_t b) { return best[a] > best[b]; });
        for (size_t k = 0; k < look && int(out.size()) < most; ++k) {
            KnapsackResult r = readBack(order[k]);
            if (r.value <= 0)
                break;
            if (std::none_of(out.begin(), out.end(), [&r](const KnapsackResult& o) { return o.counts == r.counts; }))
                out.push_back(std::move(r));
        }
    }
    return out;
}

} // namespace cutting
