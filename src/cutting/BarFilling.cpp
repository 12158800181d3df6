#include "BarFilling.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace cutting {

namespace {

using i64 = std::int64_t;
using Word = std::uint64_t;

// Pieces of one type taken together: a single piece, or a share of a
// demand split into powers of two (so every count up to the demand is a sum
// of shares).
struct Chunk {
    int type;
    int count;
    i64 weight;
};

// The fullest set of chunks that fits a room, by subset sums held as bits.
// The stages live in one buffer reused from call to call, each only as long
// as the sums it can reach.
class FullestSet {
public:
    // Marks in `taken` the fullest set of `items` within `room`; of equally
    // full sets, the one of earlier items. Returns the set's weight.
    i64 choose(const std::vector<Chunk>& items, i64 room, std::vector<char>& taken)
    {
        m_room = room;
        m_words = size_t(room / 64 + 1);
        if (m_stages.size() < (items.size() + 1) * m_words)
            m_stages.resize((items.size() + 1) * m_words);
        m_top.assign(items.size() + 1, 0);
        stage(0)[0] = 1;
        i64 reach = 0;   // the largest sum the stage can hold
        for (size_t j = 0; j < items.size(); ++j) {
            reach = std::min(room, reach + items[j].weight);
            m_top[j + 1] = reach / 64;
            shiftOr(stage(j), m_top[j], stage(j + 1), m_top[j + 1], items[j].weight);
        }
        i64 sum = largest(stage(items.size()), m_top[items.size()]);
        const i64 full = sum;
        taken.assign(items.size(), 0);
        // Read back from the last stage: an item is taken only when the sum
        // cannot be reached without it, so earlier items are preferred.
        for (size_t j = items.size(); j > 0 && sum > 0; --j) {
            if (!test(j - 1, sum)) {
                taken[j - 1] = 1;
                sum -= items[j - 1].weight;
            }
        }
        return full;
    }

private:
    Word* stage(size_t j) { return m_stages.data() + j * m_words; }
    bool test(size_t j, i64 s) { return s / 64 <= m_top[j] && ((stage(j)[s / 64] >> (s % 64)) & 1u); }

    // to = from | from << shift over the words 0..toTop (from holds 0..fromTop).
    void shiftOr(const Word* __restrict from, i64 fromTop, Word* __restrict to, i64 toTop, i64 shift) const
    {
        const i64 kept = std::min(fromTop, toTop);
        std::copy(from, from + kept + 1, to);
        std::fill(to + kept + 1, to + toTop + 1, Word(0));
        if (shift <= m_room) {
            const i64 ws = shift / 64;
            const int bs = int(shift % 64);
            const i64 last = std::min(toTop, fromTop + ws + (bs ? 1 : 0));
            if (bs == 0) {
                for (i64 i = ws; i <= last; ++i)
                    to[i] |= from[i - ws];
            } else {
                to[ws] |= from[0] << bs;
                for (i64 i = ws + 1; i <= last; ++i) {
                    const i64 k = i - ws;
                    to[i] |= (k <= fromTop ? from[k] << bs : 0) | (from[k - 1] >> (64 - bs));
                }
            }
        }
        if (toTop == i64(m_words) - 1)
            if (const int tail = int((m_room + 1) % 64))
                to[toTop] &= (Word(1) << tail) - 1;
    }

    static i64 largest(const Word* w, i64 top)
    {
        for (i64 i = top; i >= 0; --i)
            if (w[i])
                return i * 64 + 63 - std::countl_zero(w[i]);
        return 0;
    }

    i64 m_room = 0;
    size_t m_words = 1;
    std::vector<Word> m_stages;
    std::vector<i64> m_top;
};

// The fullest set of the pieces left that fits `room`, as counts per type;
// of equally full sets, the one of longer pieces.
std::vector<int> fullestSet(const FillInput& in, const std::vector<int>& demand, i64 room, FullestSet& sets)
{
    std::vector<int> counts(demand.size(), 0);
    if (room <= 0)
        return counts;
    std::vector<Chunk> chunks;
    for (size_t t = 0; t < demand.size(); ++t) {
        const i64 w = in.weights[t];
        int left = int(std::min<i64>(demand[t], w > 0 ? room / w : 0));
        for (int c = 1; left > 0; c *= 2) {
            const int take = std::min(c, left);
            chunks.push_back({int(t), take, w * take});
            left -= take;
        }
    }
    std::stable_sort(chunks.begin(), chunks.end(), [&in](const Chunk& a, const Chunk& b) {
        return in.weights[size_t(a.type)] > in.weights[size_t(b.type)];
    });
    std::vector<char> taken;
    sets.choose(chunks, room, taken);
    for (size_t j = 0; j < chunks.size(); ++j)
        if (taken[j])
            counts[size_t(chunks[j].type)] += chunks[j].count;
    return counts;
}

bool anyLeft(const std::vector<int>& demand)
{
    return std::any_of(demand.begin(), demand.end(), [](int d) { return d > 0; });
}

} // namespace

std::optional<std::vector<FilledBar>> fillBars(const FillInput& in)
{
    for (i64 c : in.capacity)
        if (c > kMaxFillCapacity)
            return std::nullopt;
    std::vector<int> demand = in.demand;
    std::vector<FilledBar> bars;
    FullestSet sets;
    // A set that is fullest for what is left stays fullest while its pieces
    // are left, so it is cut as often as they last (at most `most` times):
    // groups of a few lengths asked thousands of times fill in a few steps.
    const auto cut = [&](int stock, const std::vector<int>& counts, int most) {
        int times = most;
        for (size_t t = 0; t < counts.size(); ++t)
            if (counts[t] > 0)
                times = std::min(times, demand[t] / counts[t]);
        for (size_t t = 0; t < counts.size(); ++t)
            demand[t] -= counts[t] * times;
        bars.insert(bars.end(), size_t(times), FilledBar{stock, counts});
        return times;
    };

    // Limited bars (remnants) first, longest first, as full as they go.
    std::vector<int> limited;
    for (size_t s = 0; s < in.capacity.size(); ++s)
        if (in.available[s] > 0)
            limited.push_back(int(s));
    std::sort(limited.begin(), limited.end(), [&in](int a, int b) { return in.capacity[a] > in.capacity[b]; });
    for (int s : limited) {
        for (int n = 0; n < in.available[size_t(s)] && anyLeft(demand);) {
            const std::vector<int> counts = fullestSet(in, demand, in.capacity[size_t(s)], sets);
            if (std::all_of(counts.begin(), counts.end(), [](int c) { return c == 0; }))
                break;
            n += cut(s, counts, in.available[size_t(s)] - n);
        }
    }

    // New bars: the longest piece left, and the fullest set beside it.
    const i64 capacity = in.capacity[size_t(in.newStock)];
    while (anyLeft(demand)) {
        int longest = -1;
        for (size_t t = 0; t < demand.size(); ++t)
            if (demand[t] > 0 && (longest < 0 || in.weights[t] > in.weights[size_t(longest)]))
                longest = int(t);
        if (in.weights[size_t(longest)] > capacity)
            return std::nullopt;   // the caller keeps such pieces out
        --demand[size_t(longest)];
        std::vector<int> counts = fullestSet(in, demand, capacity - in.weights[size_t(longest)], sets);
        ++demand[size_t(longest)];
        ++counts[size_t(longest)];
        cut(in.newStock, counts, std::numeric_limits<int>::max());
    }
    return bars;
}

namespace {

// Splits a pool of single pieces into the fullest set that fits `room` and
// the rest; the pool is shuffled first, so any of the equally full sets may
// come out. Returns the set's weight.
i64 splitPool(std::vector<Chunk>& pool, i64 room, std::mt19937& rng, FullestSet& sets, std::vector<char>& flags,
              std::vector<Chunk>& taken, std::vector<Chunk>& rest)
{
    std::shuffle(pool.begin(), pool.end(), rng);
    const i64 full = sets.choose(pool, room, flags);
    taken.clear();
    rest.clear();
    for (size_t j = pool.size(); j > 0; --j)
        (flags[j - 1] ? taken : rest).push_back(pool[j - 1]);
    return full;
}

i64 load(const std::vector<Chunk>& pieces)
{
    i64 w = 0;
    for (const Chunk& c : pieces)
        w += c.weight;
    return w;
}

std::vector<Chunk> piecesOf(const FillInput& in, const std::vector<int>& counts)
{
    std::vector<Chunk> pieces;
    for (size_t t = 0; t < counts.size(); ++t)
        pieces.insert(pieces.end(), size_t(counts[t]), Chunk{int(t), 1, in.weights[t]});
    return pieces;
}

// One bar fewer: the least full new bar is emptied and its pieces offered
// round until every one has a place. False (bars unchanged) when `stop`
// comes first.
bool removeOneBar(const FillInput& in, std::vector<FilledBar>& bars, std::mt19937& rng,
                  const std::function<bool()>& stop)
{
    std::vector<std::vector<Chunk>> work;
    for (const FilledBar& b : bars)
        if (b.stock == in.newStock)
            work.push_back(piecesOf(in, b.counts));
    if (work.size() < 3)
        return false;
    const i64 capacity = in.capacity[size_t(in.newStock)];
    const auto lightest =
        std::min_element(work.begin(), work.end(), [](const auto& a, const auto& b) { return load(a) < load(b); });
    std::vector<Chunk> offer = std::move(*lightest);
    work.erase(lightest);
    std::vector<i64> loads;
    for (const std::vector<Chunk>& pieces : work)
        loads.push_back(load(pieces));

    std::uniform_int_distribution<size_t> pick(0, work.size() - 1);
    std::bernoulli_distribution preferRoom(0.5);
    // A bar with room left is where the offer can go.
    const auto chooseFirst = [&] {
        if (preferRoom(rng)) {
            for (int tries = 0; tries < 8; ++tries) {
                const size_t b = pick(rng);
                if (loads[b] < capacity)
                    return b;
            }
        }
        return pick(rng);
    };
    // Two bars and the offer are pooled; one bar takes the fullest set of
    // the pool, the other the fullest of the rest, the rest is offered. A
    // move is kept when the offer does not grow: equally good moves keep the
    // offer changing until it fits the room the bars have left.
    FullestSet sets;
    std::vector<char> flags;
    i64 offered = load(offer);
    std::vector<Chunk> pool, first, second, rest, left;
    for (long step = 0; offered > 0; ++step) {
        if ((step & 1023) == 0 && stop && stop())
            return false;
        const size_t a = chooseFirst(), b = pick(rng);
        if (a == b)
            continue;
        pool = offer;
        pool.insert(pool.end(), work[a].begin(), work[a].end());
        pool.insert(pool.end(), work[b].begin(), work[b].end());
        const i64 firstLoad = splitPool(pool, capacity, rng, sets, flags, first, rest);
        const i64 secondLoad = splitPool(rest, capacity, rng, sets, flags, second, left);
        const i64 leftLoad = offered + loads[a] + loads[b] - firstLoad - secondLoad;
        if (leftLoad > offered)
            continue;
        work[a].swap(first);
        work[b].swap(second);
        loads[a] = firstLoad;
        loads[b] = secondLoad;
        offer.swap(left);
        offered = leftLoad;
    }

    std::vector<FilledBar> kept;
    for (const FilledBar& b : bars)
        if (b.stock != in.newStock)
            kept.push_back(b);
    for (const std::vector<Chunk>& pieces : work) {
        FilledBar bar{in.newStock, std::vector<int>(in.weights.size(), 0)};
        for (const Chunk& c : pieces)
            ++bar.counts[size_t(c.type)];
        kept.push_back(std::move(bar));
    }
    bars = std::move(kept);
    return true;
}

} // namespace

bool removeBars(const FillInput& in, std::vector<FilledBar>& bars, int goal, std::mt19937& rng,
                const std::function<bool()>& stop)
{
    bool improved = false;
    const auto freshBars = [&] {
        return int(std::count_if(bars.begin(), bars.end(), [&in](const FilledBar& b) { return b.stock == in.newStock; }));
    };
    while (freshBars() > goal && removeOneBar(in, bars, rng, stop))
        improved = true;
    return improved;
}

} // namespace cutting
