#include "Knapsack.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cutting {

namespace {

// Depth first over the types, best value per weight first, each count from
// the most that fits down to none, a branch dropped when even the pieces
// taken in fractions (Dantzig's bound) cannot beat the best filling found.
// Exact; on bars of a large capacity that hold a few pieces it visits a few
// thousand nodes where the table has capacity x items cells. Empty when it
// passes `nodeLimit` (the table is then the surer way). The fillings it
// finds on the way to the best are the other answers, best first.
class BranchAndBound {
public:
    BranchAndBound(const std::vector<double>& values, const std::vector<std::int64_t>& weights,
                   const std::vector<int>& bounds, std::int64_t capacity)
        : m_values(values), m_weights(weights), m_capacity(capacity), m_counts(values.size(), 0)
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] > 0 && bounds[i] > 0 && weights[i] <= capacity)
                m_items.push_back({i, int(std::min<std::int64_t>(bounds[i], capacity / weights[i]))});
        std::sort(m_items.begin(), m_items.end(), [&](const Item& a, const Item& b) {
            return values[a.type] * double(weights[b.type]) > values[b.type] * double(weights[a.type]);
        });
    }

    // The fillings found, best first; `finished` when the search ended
    // within `nodeLimit` nodes, so the first is the best there is.
    std::vector<KnapsackResult> solve(long nodeLimit, int most, bool& finished)
    {
        m_nodeLimit = nodeLimit;
        finished = visit(0, m_capacity, 0.0);
        std::vector<KnapsackResult> out;
        for (size_t k = m_found.size(); k-- > 0 && int(out.size()) < most;)
            out.push_back(std::move(m_found[k]));
        if (out.empty()) {
            out.push_back({});
            out.back().counts.assign(m_values.size(), 0);
        }
        return out;
    }

private:
    struct Item {
        size_t type;
        int most;
    };

    double dantzig(size_t from, std::int64_t room) const
    {
        double v = 0;
        for (size_t k = from; k < m_items.size() && room > 0; ++k) {
            const std::int64_t w = m_weights[m_items[k].type];
            const std::int64_t n = std::min<std::int64_t>(m_items[k].most, room / w);
            v += double(n) * m_values[m_items[k].type];
            room -= n * w;
            if (n < m_items[k].most) {
                v += double(room) / double(w) * m_values[m_items[k].type];
                break;
            }
        }
        return v;
    }

    bool visit(size_t k, std::int64_t room, double value)
    {
        if (++m_nodes > m_nodeLimit)
            return false;
        if (value > m_best + 1e-12) {
            m_best = value;
            m_found.push_back({value, m_counts});
        }
        if (k == m_items.size() || value + dantzig(k, room) <= m_best + 1e-12)
            return true;
        const Item& it = m_items[k];
        const std::int64_t w = m_weights[it.type];
        for (int n = int(std::min<std::int64_t>(it.most, room / w)); n >= 0; --n) {
            m_counts[it.type] = n;
            if (!visit(k + 1, room - n * w, value + n * m_values[it.type]))
                return false;
        }
        m_counts[it.type] = 0;
        return true;
    }

    const std::vector<double>& m_values;
    const std::vector<std::int64_t>& m_weights;
    std::int64_t m_capacity;
    std::vector<Item> m_items;
    std::vector<int> m_counts;
    std::vector<KnapsackResult> m_found;
    double m_best = 0;
    long m_nodes = 0, m_nodeLimit = 0;
};

// One item into the table: best[c] = max(best[c], best[c - w] + value)
// for c from cap down to w, with the bit of c set in `row` where it rose.
// On large capacities this is the planner's hottest loop: for w >= 64 it
// runs 64 cells (a word of the row) at a time from the top, each block's
// cells independent of each other (they read only cells below the block),
// in a loop of fixed length the compiler turns into vector instructions.
void addItem(double* best, std::uint64_t* row, std::int64_t cap, std::int64_t w, double value)
{
    std::int64_t hi = cap;
    if (w >= 64) {
        double fromPad[64], oldPad[64], to[64];
        while (hi >= w) {
            const std::int64_t lo = std::max(w, hi & ~std::int64_t(63));
            const int n = int(hi - lo + 1);
            const double* from = best + (lo - w);
            const double* old = best + lo;
            if (n < 64) {
                std::fill(fromPad + n, fromPad + 64, 0.0);
                std::fill(oldPad + n, oldPad + 64, 0.0);
                std::copy(from, from + n, fromPad);
                std::copy(old, old + n, oldPad);
                from = fromPad;
                old = oldPad;
            }
            for (int k = 0; k < 64; ++k) {
                const double v = from[k] + value;
                to[k] = v > old[k] + 1e-12 ? v : old[k];
            }
            std::uint64_t mask = 0;
#if defined(__SSE2__)
            // Two cells per compare (the bit loop alone took twice the table's time).
            for (int k = 0; k < 64; k += 2)
                mask |= std::uint64_t(_mm_movemask_pd(_mm_cmpneq_pd(_mm_loadu_pd(to + k), _mm_loadu_pd(old + k)))) << k;
            if (n < 64)
                mask &= (std::uint64_t(1) << n) - 1;
#else
            for (int k = 0; k < n; ++k)
                mask |= std::uint64_t(to[k] != old[k]) << k;
#endif
            std::copy(to, to + n, best + lo);
            row[hi >> 6] |= mask << (lo & 63);
            hi = lo - 1;
        }
        return;
    }
    for (std::int64_t c = hi; c >= w; --c) {
        const double v = best[c - w] + value;
        const bool better = v > best[c] + 1e-12;
        best[c] = better ? v : best[c];
        row[c >> 6] |= std::uint64_t(better) << (c & 63);
    }
}

// The table over the cells 0..cap, read back from the best cells: the best
// filling of the whole table first (when `keep` takes it), then up to
// `most` - 1 others, best first, no two alike, each one `keep` takes (all
// when it is empty). `extra` cells are read back as well (a coarse table's
// cell whose fillings are sure to fit). Weights in cells, bounds at most
// what fits.
std::vector<KnapsackResult> tableFillings(const std::vector<double>& values, const std::vector<std::int64_t>& weights,
                                          const std::vector<int>& bounds, std::int64_t cap, int most,
                                          const std::function<bool(const KnapsackResult&)>& keep,
                                          std::int64_t extra = -1, double* tableBest = nullptr)
{
    // Bounded items as 0/1 items of 1, 2, 4, ... copies.
    struct Item {
        size_t type;
        int copies;
        std::int64_t weight;
        double value;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < values.size(); ++i) {
        for (int k = 1, left = bounds[i]; left > 0; k *= 2) {
            const int take = std::min(k, left);
            items.push_back({i, take, weights[i] * take, values[i] * take});
            left -= take;
        }
    }

    // Buffers kept from call to call: pricing calls this hundreds of times
    // with the same sizes. A bit per item and capacity says it was taken.
    thread_local std::vector<double> best;
    thread_local std::vector<std::uint64_t> took;
    const size_t words = size_t(cap / 64 + 1);
    best.assign(size_t(cap + 1), 0.0);
    took.assign(items.size() * words, 0);
    for (size_t j = 0; j < items.size(); ++j)
        addItem(best.data(), took.data() + j * words, cap, items[j].weight, items[j].value);
    // The table answers for every capacity up to cap; reading it back from a
    // smaller one gives the best filling of that capacity.
    const auto readBack = [&](std::int64_t c) {
        KnapsackResult r;
        r.counts.assign(values.size(), 0);
        r.value = best[size_t(c)];
        for (size_t j = items.size(); j-- > 0;) {
            if ((took[j * words + size_t(c >> 6)] >> (c & 63)) & 1u) {
                r.counts[items[j].type] += items[j].copies;
                c -= items[j].weight;
            }
        }
        return r;
    };
    if (tableBest)
        *tableBest = best[size_t(cap)];
    std::vector<KnapsackResult> out;
    const auto offer = [&](KnapsackResult r) {
        if ((!keep || keep(r)) &&
            std::none_of(out.begin(), out.end(), [&r](const KnapsackResult& o) { return o.counts == r.counts; }))
            out.push_back(std::move(r));
    };
    offer(readBack(cap));
    if (most > 1 || out.empty()) {
        std::vector<std::int64_t> order(static_cast<size_t>(cap));
        std::iota(order.begin(), order.end(), 0);
        const size_t look = std::min<size_t>(order.size(), size_t(most) * (keep ? 16 : 4));
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(look), order.end(),
                          [](std::int64_t a, std::int64_t b) { return best[size_t(a)] > best[size_t(b)]; });
        for (size_t k = 0; k < look && int(out.size()) < most; ++k) {
            if (best[size_t(order[k])] <= 0)
                break;
            offer(readBack(order[k]));
        }
    }
    if (extra >= 0 && int(out.size()) < most && best[size_t(extra)] > 0)
        offer(readBack(extra));
    std::stable_sort(out.begin(), out.end(),
                     [](const KnapsackResult& a, const KnapsackResult& b) { return a.value > b.value; });
    if (out.empty()) {
        out.emplace_back();
        out.back().counts.assign(values.size(), 0);
    }
    return out;
}

} // namespace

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

    // A large capacity in few pieces: branch and bound first, as long as it
    // stays well below the work of the table.
    if (cap > kBranchAndBoundCapacity) {
        bool finished = false;
        std::vector<KnapsackResult> found = BranchAndBound(values, weights, bounds, capacity)
                                                .solve(long(cap) * long(values.size()) / 512, most, finished);
        if (finished)
            return found;
    }

    std::vector<int> most1(values.size(), 0);
    std::vector<std::int64_t> cellWeights(values.size(), 1);
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] <= 0 || bounds[i] <= 0 || weights[i] > capacity)
            continue;
        cellWeights[i] = weights[i] / g;
        most1[i] = int(std::min<std::int64_t>(bounds[i], cap / cellWeights[i]));
    }
    return tableFillings(values, cellWeights, most1, cap, most, {});
}

} // namespace cutting

namespace cutting {

KnapsackSearch boundedKnapsackQuick(const std::vector<double>& values, const std::vector<std::int64_t>& weights,
                                    const std::vector<int>& bounds, std::int64_t capacity, int most, long nodeLimit)
{
    std::int64_t g = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] > 0 && bounds[i] > 0 && weights[i] <= capacity)
            g = std::gcd(g, weights[i]);
    KnapsackSearch out;
    if (g == 0 || capacity / g <= kBranchAndBoundCapacity) {
        out.fillings = boundedKnapsackTop(values, weights, bounds, capacity, most);
        out.upper = out.fillings.front().value;
        return out;
    }
    bool finished = false;
    out.fillings = BranchAndBound(values, weights, bounds, capacity).solve(nodeLimit, most, finished);
    out.upper = out.fillings.front().value;
    if (finished)
        return out;

    // Values nearly proportional to weights (the duals of degenerate
    // masters) defeat the bound: then the fillings worth having are the
    // nearly full ones, which a coarse table sees. Its weights are rounded
    // down to steps of about capacity / kCoarseCells units, so every filling
    // of the bar fits it and its best is a bound (pieces lighter than a step
    // count at their full value); of its fillings, those that fit the bar
    // are real ones, and a filling within cells - n (n the most pieces a
    // bar holds) always does.
    const std::int64_t step = (capacity + kCoarseCells - 1) / kCoarseCells;
    const std::int64_t cells = capacity / step;
    std::vector<std::int64_t> down(values.size(), 1);
    std::vector<int> downBounds(values.size(), 0);
    std::int64_t lightest = capacity;
    double loose = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] <= 0 || bounds[i] <= 0 || weights[i] > capacity)
            continue;
        const int most1 = int(std::min<std::int64_t>(bounds[i], capacity / weights[i]));
        lightest = std::min(lightest, weights[i]);
        if (weights[i] < step) {
            loose += values[i] * most1;
        } else {
            down[i] = weights[i] / step;
            downBounds[i] = int(std::min<std::int64_t>(most1, cells / down[i]));
        }
    }
    const auto fits = [&](const KnapsackResult& k) {
        std::int64_t w = 0;
        for (size_t i = 0; i < values.size(); ++i)
            w += weights[i] * k.counts[i];
        return w <= capacity;
    };
    const std::int64_t sure = std::max<std::int64_t>(0, cells - capacity / lightest);
    double coarseBest = 0;   // of all cells: the table's last
    std::vector<KnapsackResult> coarse = tableFillings(values, down, downBounds, cells, most, fits, sure, &coarseBest);
    out.upper = std::max(out.upper, loose + coarseBest);
    for (KnapsackResult& k : coarse)
        if (k.value > 0 && std::none_of(out.fillings.begin(), out.fillings.end(),
                                         [&k](const KnapsackResult& o) { return o.counts == k.counts; }))
            out.fillings.push_back(std::move(k));
    std::stable_sort(out.fillings.begin(), out.fillings.end(),
                     [](const KnapsackResult& a, const KnapsackResult& b) { return a.value > b.value; });
    if (int(out.fillings.size()) > most)
        out.fillings.resize(size_t(most));
    out.exact = out.fillings.front().value >= out.upper - 1e-12;
    return out;
}

} // namespace cutting
