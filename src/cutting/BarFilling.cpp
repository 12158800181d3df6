#include "BarFilling.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace cutting {

namespace {

using i64 = std::int64_t;
using Word = std::uint64_t;

// Reachable sums 0..size-1 as bits.
class SumSet {
public:
    explicit SumSet(i64 size) : m_size(size), m_words(size_t((size + 63) / 64), 0) {}

    bool test(i64 s) const { return (m_words[size_t(s / 64)] >> (s % 64)) & 1u; }
    void set(i64 s) { m_words[size_t(s / 64)] |= Word(1) << (s % 64); }

    // this |= this << shift, cut at the size.
    void orShifted(i64 shift)
    {
        const i64 wordShift = shift / 64;
        const int bitShift = int(shift % 64);
        for (i64 i = i64(m_words.size()) - 1; i >= wordShift; --i) {
            Word w = m_words[size_t(i - wordShift)] << bitShift;
            if (bitShift && i - wordShift - 1 >= 0)
                w |= m_words[size_t(i - wordShift - 1)] >> (64 - bitShift);
            m_words[size_t(i)] |= w;
        }
        if (const int tail = int(m_size % 64))
            m_words.back() &= (Word(1) << tail) - 1;
    }

    // The largest reachable sum (0 is always reachable).
    i64 largest() const
    {
        for (i64 i = i64(m_words.size()) - 1; i >= 0; --i)
            if (const Word w = m_words[size_t(i)])
                return i * 64 + 63 - std::countl_zero(w);
        return 0;
    }

private:
    i64 m_size;
    std::vector<Word> m_words;
};

// A piece type taken `count` times at once (counts split into powers of two
// so that every count up to the demand is a sum of chunks).
struct Chunk {
    int type;
    int count;
    i64 weight;
};

double rank(const FillInput& in, int type)
{
    return in.priority.empty() ? double(in.weights[size_t(type)]) : in.priority[size_t(type)];
}

std::vector<Chunk> chunksOf(const FillInput& in, const std::vector<int>& demand, i64 room)
{
    std::vector<Chunk> chunks;
    for (size_t t = 0; t < demand.size(); ++t) {
        const i64 w = in.weights[t];
        int left = std::min<i64>(demand[t], w > 0 ? room / w : 0);
        for (int c = 1; left > 0; c *= 2) {
            const int take = std::min(c, left);
            chunks.push_back({int(t), take, w * take});
            left -= take;
        }
    }
    return chunks;
}

// The fullest set of the pieces left that fits `room`, as counts per type.
// byRank: earlier pieces preferred among equally full sets; otherwise
// (with `rng`) any of them.
std::vector<int> fullestSet(const FillInput& in, const std::vector<int>& demand, i64 room, std::mt19937* rng,
                            bool byRank = true)
{
    std::vector<int> counts(demand.size(), 0);
    if (room <= 0)
        return counts;
    std::vector<Chunk> chunks = chunksOf(in, demand, room);
    // Read back from the last stage, a set prefers the chunks that come first.
    if (rng)
        std::shuffle(chunks.begin(), chunks.end(), *rng);
    if (byRank)
        std::stable_sort(chunks.begin(), chunks.end(),
                         [&in](const Chunk& a, const Chunk& b) { return rank(in, a.type) > rank(in, b.type); });
    // Every stage is kept so that the set can be read back.
    std::vector<SumSet> stages;
    stages.reserve(chunks.size() + 1);
    stages.emplace_back(room + 1);
    stages.back().set(0);
    for (const Chunk& c : chunks) {
        stages.push_back(stages.back());
        stages.back().orShifted(c.weight);
    }
    i64 sum = stages.back().largest();
    for (size_t j = chunks.size(); j > 0 && sum > 0; --j) {
        if (stages[j - 1].test(sum))
            continue;
        counts[size_t(chunks[j - 1].type)] += chunks[j - 1].count;
        sum -= chunks[j - 1].weight;
    }
    return counts;
}

bool anyLeft(const std::vector<int>& demand)
{
    return std::any_of(demand.begin(), demand.end(), [](int d) { return d > 0; });
}

} // namespace

std::optional<std::vector<FilledBar>> fillBars(const FillInput& in, std::mt19937* rng)
{
    for (i64 c : in.capacity)
        if (c > kMaxFillCapacity)
            return std::nullopt;
    std::vector<int> demand = in.demand;
    std::vector<FilledBar> bars;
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
            const std::vector<int> counts = fullestSet(in, demand, in.capacity[size_t(s)], rng);
            if (std::all_of(counts.begin(), counts.end(), [](int c) { return c == 0; }))
                break;
            n += cut(s, counts, in.available[size_t(s)] - n);
        }
    }

    // New bars: the first piece left, and the fullest set beside it.
    const i64 capacity = in.capacity[size_t(in.newStock)];
    while (anyLeft(demand)) {
        int longest = -1;
        for (size_t t = 0; t < demand.size(); ++t)
            if (demand[t] > 0 && (longest < 0 || rank(in, int(t)) > rank(in, longest)))
                longest = int(t);
        if (in.weights[size_t(longest)] > capacity)
            return std::nullopt;   // the caller keeps such pieces out
        --demand[size_t(longest)];
        std::vector<int> counts = fullestSet(in, demand, capacity - in.weights[size_t(longest)], rng);
        ++demand[size_t(longest)];
        ++counts[size_t(longest)];
        cut(in.newStock, counts, std::numeric_limits<int>::max());
    }
    return bars;
}

namespace {

// Splits pools of pieces into the fullest set that fits a bar and the rest.
// The subset-sum stages live in one buffer that is reused from move to move,
// and each stage is only as long as the sums it can reach.
class Splitter {
public:
    Splitter(const FillInput& in, i64 room) : m_in(in), m_room(room), m_words(size_t(room / 64 + 1)) {}

    // `pool` holds piece types, one entry per piece; it is shuffled so that
    // any of the equally full sets may come out. Returns the set's weight.
    i64 split(std::vector<int>& pool, std::mt19937& rng, std::vector<int>& taken, std::vector<int>& rest)
    {
        std::shuffle(pool.begin(), pool.end(), rng);
        if (m_stages.size() < (pool.size() + 1) * m_words)
            m_stages.resize((pool.size() + 1) * m_words);
        m_top.assign(pool.size() + 1, 0);
        stage(0)[0] = 1;
        i64 reach = 0;   // the largest sum the stage can hold
        for (size_t j = 0; j < pool.size(); ++j) {
            const i64 w = m_in.weights[size_t(pool[j])];
            reach = std::min(m_room, reach + w);
            m_top[j + 1] = reach / 64;
            shiftOr(stage(j), m_top[j], stage(j + 1), m_top[j + 1], w);
        }
        i64 sum = largest(stage(pool.size()), m_top[pool.size()]);
        const i64 full = sum;
        taken.clear();
        rest.clear();
        for (size_t j = pool.size(); j > 0; --j) {
            const int t = pool[j - 1];
            if (sum > 0 && !test(j - 1, sum)) {
                taken.push_back(t);
                sum -= m_in.weights[size_t(t)];
            } else {
                rest.push_back(t);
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

    const FillInput& m_in;
    i64 m_room;
    size_t m_words;
    std::vector<Word> m_stages;
    std::vector<i64> m_top;
};

i64 load(const FillInput& in, const std::vector<int>& pieces)
{
    i64 w = 0;
    for (int t : pieces)
        w += in.weights[size_t(t)];
    return w;
}

std::vector<int> piecesOf(const std::vector<int>& counts)
{
    std::vector<int> pieces;
    for (size_t t = 0; t < counts.size(); ++t)
        pieces.insert(pieces.end(), size_t(counts[t]), int(t));
    return pieces;
}

// One bar fewer: the least full new bar is emptied and its pieces offered
// round until every one has a place. False (bars unchanged) when `stop`
// comes first.
bool removeOneBar(const FillInput& in, std::vector<FilledBar>& bars, std::mt19937& rng,
                  const std::function<bool()>& stop)
{
    std::vector<std::vector<int>> work;
    for (const FilledBar& b : bars)
        if (b.stock == in.newStock)
            work.push_back(piecesOf(b.counts));
    if (work.size() < 3)
        return false;
    const i64 capacity = in.capacity[size_t(in.newStock)];
    const auto lightest = std::min_element(work.begin(), work.end(),
                                           [&in](const auto& a, const auto& b) { return load(in, a) < load(in, b); });
    std::vector<int> offer = std::move(*lightest);
    work.erase(lightest);
    std::vector<i64> loads;
    for (const std::vector<int>& pieces : work)
        loads.push_back(load(in, pieces));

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
    Splitter splitter(in, capacity);
    i64 offered = load(in, offer);
    std::vector<int> pool, first, second, rest, left;
    for (long step = 0; offered > 0; ++step) {
        if ((step & 1023) == 0 && stop && stop())
            return false;
        const size_t a = chooseFirst(), b = pick(rng);
        if (a == b)
            continue;
        pool = offer;
        pool.insert(pool.end(), work[a].begin(), work[a].end());
        pool.insert(pool.end(), work[b].begin(), work[b].end());
        const i64 firstLoad = splitter.split(pool, rng, first, rest);
        const i64 secondLoad = splitter.split(rest, rng, second, left);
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
    for (const std::vector<int>& pieces : work) {
        FilledBar bar{in.newStock, std::vector<int>(in.weights.size(), 0)};
        for (int t : pieces)
            ++bar.counts[size_t(t)];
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
