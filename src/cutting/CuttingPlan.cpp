#include "CuttingPlan.h"

#include "ArcFlow.h"
#include "BarFilling.h"
#include "Knapsack.h"
#include "LpMaster.h"
#include "PriceDive.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <unordered_set>

namespace cutting {

namespace {

using i64 = std::int64_t;
using Clock = std::chrono::steady_clock;

// Lengths are planned in whole units of 1, 1/10, 1/100 or 1/1000 mm, the
// coarsest that holds every length given; the knapsack table is then as
// small as the data allows and the bar rule is checked exactly.
i64 unitsPerMm(const Group& g)
{
    std::vector<double> all{g.settings.kerf, g.settings.trim};
    for (const Stock& s : g.stock)
        all.push_back(s.length);
    for (const Piece& p : g.pieces)
        all.push_back(p.length);
    for (i64 f : {1, 10, 100, 1000}) {
        if (std::all_of(all.begin(), all.end(), [f](double v) { return std::abs(v * f - std::round(v * f)) < 1e-6; }))
            return f;
    }
    return 1000;
}

// Rounded so that a bar that holds in units also holds in millimetres:
// stock lengths down, pieces, kerf and trim up.
i64 down(double v, i64 f) { return i64(std::floor(v * f + 1e-6)); }
i64 up(double v, i64 f) { return i64(std::ceil(v * f - 1e-6)); }

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// One length of piece, with the labels of the pieces of that length.
struct PieceType {
    double length = 0;
    i64 weight = 0;                 // length + kerf, in units
    int demand = 0;
    std::vector<std::pair<std::string, int>> labels;
};

struct StockType {
    double length = 0;
    i64 capacity = 0;               // length - trim + kerf, in units: the sum of weights a bar holds
    i64 cost = 0;                   // in the objective's integer units
    int available = -1;
    bool remnant = false;
};

struct Bar {
    int stock = 0;
    std::vector<int> counts;        // per piece type
};

struct Problem {
    std::vector<PieceType> types;
    std::vector<StockType> stocks;
    Objective objective = Objective::Bars;
    double costUnit = 1;            // objective value of one cost unit
    i64 costStep = 1;               // every plan's cost is a multiple of this (0: none known)
    Clock::time_point deadline;
    std::function<bool()> cancelled;

    bool stop() const { return Clock::now() >= deadline || (cancelled && cancelled()); }
    double secondsLeft() const { return std::chrono::duration<double>(deadline - Clock::now()).count(); }
};

i64 barWeight(const Problem& p, const std::vector<int>& counts)
{
    i64 w = 0;
    for (size_t i = 0; i < counts.size(); ++i)
        w += p.types[i].weight * counts[i];
    return w;
}

i64 planCost(const Problem& p, const std::vector<Bar>& bars)
{
    i64 c = 0;
    for (const Bar& b : bars)
        c += p.stocks[b.stock].cost;
    return c;
}

// Each bar onto the cheapest stock that holds it: remnants first (they cost
// nothing, the shortest that fits), then the cheapest new length. The fullest
// bars choose first so they get the remnants they need.
std::vector<Bar> cheapestStocks(const Problem& p, std::vector<Bar> bars)
{
    std::vector<int> left;
    for (const StockType& s : p.stocks)
        left.push_back(s.available);
    std::vector<std::pair<i64, size_t>> order;
    for (size_t b = 0; b < bars.size(); ++b)
        order.emplace_back(barWeight(p, bars[b].counts), b);
    std::sort(order.begin(), order.end(), std::greater<>());
    for (const auto& [weight, b] : order) {
        int best = -1;
        for (size_t s = 0; s < p.stocks.size(); ++s) {
            const StockType& st = p.stocks[s];
            if (st.capacity < weight || left[s] == 0)
                continue;
            if (best < 0 || st.cost < p.stocks[best].cost ||
                (st.cost == p.stocks[best].cost && st.capacity < p.stocks[best].capacity))
                best = int(s);
        }
        if (best < 0)
            continue;   // keeps its stock (cannot happen: it held the bar before)
        bars[b].stock = best;
        if (left[best] > 0)
            --left[best];
    }
    return bars;
}

// First-fit decreasing: every piece, longest first, onto the first open bar
// it fits; a new bar is a fitting remnant if one is left (the shortest),
// else the longest new length.
std::vector<Bar> firstFitDecreasing(const Problem& p, const std::vector<int>& demand, std::vector<int> available)
{
    std::vector<int> order(p.types.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&p](int a, int b) { return p.types[a].weight > p.types[b].weight; });
    std::vector<Bar> bars;
    std::vector<i64> room;
    for (int t : order) {
        const i64 w = p.types[t].weight;
        // Rooms only shrink: a bar too full for one piece of this length is
        // too full for the next one, so the search goes on where it stopped.
        size_t b = 0;
        for (int n = 0; n < demand[t]; ++n) {
            while (b < bars.size() && room[b] < w)
                ++b;
            if (b == bars.size()) {
                int best = -1;
                for (size_t s = 0; s < p.stocks.size(); ++s) {
                    const StockType& st = p.stocks[s];
                    if (!st.remnant || available[s] == 0 || st.capacity < w)
                        continue;
                    if (best < 0 || st.capacity < p.stocks[best].capacity)
                        best = int(s);
                }
                if (best >= 0) {
                    --available[best];
                } else {
                    for (size_t s = 0; s < p.stocks.size(); ++s) {
                        if (!p.stocks[s].remnant && (best < 0 || p.stocks[s].capacity > p.stocks[best].capacity))
                            best = int(s);
                    }
                }
                bars.push_back({best, std::vector<int>(p.types.size(), 0)});
                room.push_back(p.stocks[best].capacity);
            }
            ++bars[b].counts[t];
            room[b] -= w;
        }
    }
    return bars;
}

// A proven lower bound of the cost when column generation did not finish:
// no bar carries more weight per cost unit than the best new stock, and the
// remnants carry at most what they hold.
double weightBound(const Problem& p, const std::vector<int>& demand)
{
    double weight = 0;
    for (size_t i = 0; i < p.types.size(); ++i)
        weight += double(p.types[i].weight) * demand[i];
    double best = 0;
    for (const StockType& s : p.stocks) {
        if (s.remnant)
            weight -= double(s.capacity) * std::max(0, s.available);
        else
            best = std::max(best, double(s.capacity) / double(s.cost));
    }
    return std::max(0.0, weight / best);
}

struct Search {
    std::vector<Bar> bars;
    std::optional<double> lpBound;  // proven lower bound of the cost (Lagrangian or the LP's optimum)
};

// Column generation and diving: solve the LP relaxation over the patterns
// found so far, price new patterns by a bounded knapsack until none has a
// negative reduced cost, then take every pattern the LP uses at least once
// (or, when none is, the most used one), and solve again for what is left.
// Patterns used for at least `roundUp` of a bar are rounded up.
// Whatever the time limit leaves undone goes to first-fit decreasing.
// roundUp: the share of a bar from which a pattern is rounded up. pool: the
// patterns of earlier runs (a warm start), and on return every pattern found.
Search columnGeneration(const Problem& p, double roundUp, std::vector<Bar>& pool)
{
    Search out;
    const size_t m = p.types.size();
    std::vector<int> demand(m), available;
    for (size_t i = 0; i < m; ++i)
        demand[i] = p.types[i].demand;
    for (const StockType& s : p.stocks)
        available.push_back(s.available);

    double maxCost = 1;
    for (const StockType& s : p.stocks)
        maxCost = std::max(maxCost, double(s.cost));
    const auto lpCost = [&](int s) { return double(p.stocks[s].cost) / maxCost; };

    std::vector<i64> weights(m);
    for (size_t i = 0; i < m; ++i)
        weights[i] = p.types[i].weight;
    LpMaster master(demand, available);
    std::vector<Bar> columns;
    const auto addColumn = [&](int s, std::vector<int> counts) {
        master.addColumn(s, lpCost(s), counts);
        columns.push_back({s, std::move(counts)});
    };
    // One pattern of a single length per piece type and stock: always a
    // feasible start, since every piece fits some new stock.
    for (size_t s = 0; s < p.stocks.size(); ++s) {
        for (size_t i = 0; i < m; ++i) {
            if (p.types[i].weight > p.stocks[s].capacity)
                continue;
            std::vector<int> counts(m, 0);
            counts[i] = int(std::min<i64>(demand[i], p.stocks[s].capacity / p.types[i].weight));
            addColumn(int(s), std::move(counts));
        }
    }

    // Exchanges between neighbours in length order imply all the others.
    std::vector<int> byWeight(m);
    std::iota(byWeight.begin(), byWeight.end(), 0);
    std::sort(byWeight.begin(), byWeight.end(), [&](int a, int b) { return weights[a] > weights[b]; });
    for (size_t k = 0; k + 1 < m; ++k)
        master.addExchange(byWeight[k], byWeight[k + 1]);
    // The bars of first-fit decreasing are a good start, earlier patterns a better one.
    if (pool.empty())
        pool = firstFitDecreasing(p, demand, available);
    for (const Bar& b : pool)
        addColumn(b.stock, b.counts);

    const auto remaining = [&demand] { return std::any_of(demand.begin(), demand.end(), [](int d) { return d > 0; }); };
    const auto take = [&](const Bar& column) {
        Bar bar{column.stock, std::vector<int>(m, 0)};
        bool any = false;
        for (size_t i = 0; i < m; ++i) {
            bar.counts[i] = std::min(column.counts[i], demand[i]);
            demand[i] -= bar.counts[i];
            any = any || bar.counts[i] > 0;
        }
        if (!any)
            return false;
        if (available[bar.stock] > 0)
            --available[bar.stock];
        out.bars.push_back(std::move(bar));
        return true;
    };

    // Bars of each stock an optimal plan can use: limited ones as held, new
    // ones as many as the cost of first-fit decreasing pays for.
    const auto barLimits = [&] {
        const i64 ffdCost = planCost(p, firstFitDecreasing(p, demand, available));
        std::vector<double> limit(p.stocks.size());
        for (size_t s = 0; s < p.stocks.size(); ++s)
            limit[s] = available[s] >= 0 ? available[s] : std::floor(double(ffdCost) / double(p.stocks[s].cost));
        return limit;
    };
    // What one step of the objective is in LP units, and the gap at which
    // the LP is close enough to dive from: a third of the cheapest bar.
    double cheapest = 1;
    for (size_t s = 0; s < p.stocks.size(); ++s)
        if (!p.stocks[s].remnant)
            cheapest = std::min(cheapest, lpCost(int(s)));
    const double step = p.costStep > 0 ? double(p.costStep) / maxCost : 0.0;

    bool first = true;
    std::vector<double> smoothed;
    while (remaining()) {
        const std::vector<double> limit = barLimits();
        bool limited = false;
        for (size_t s = 0; s < p.stocks.size(); ++s)
            limited = limited || available[s] > 0;
        double bound = 0;   // proven, in LP units, for what is still needed
        bool ready = false;
        while (!p.stop()) {
            if (!master.solve(p.secondsLeft()))
                break;
            std::vector<double> duals(m);
            for (size_t i = 0; i < m; ++i)
                duals[i] = std::max(0.0, master.demandDual(int(i)));
            // Prices are smoothed towards the previous round's: the LP's
            // duals jump between extreme points on these degenerate
            // problems, and patterns priced at the smoothed point are
            // usually better. A smoothed round that finds nothing is
            // repeated at the LP's own duals, so convergence is proven there.
            bool added = false;
            for (const bool smooth : {true, false}) {
                if (smooth && smoothed.size() != m)
                    continue;
                std::vector<double> price = duals;
                if (smooth)
                    for (size_t i = 0; i < m; ++i)
                        price[i] = 0.5 * smoothed[i] + 0.5 * duals[i];
                // Every price gives a Lagrangian bound (and Farley's when no
                // stock is limited): the LP need not converge to prove one.
                double priced = 0, lagrange = 0, ratio = 0;
                for (size_t i = 0; i < m; ++i)
                    priced += price[i] * demand[i];
                lagrange = priced;
                for (size_t s = 0; s < p.stocks.size(); ++s) {
                    if (available[s] == 0)
                        continue;
                    const double mu = master.stockDual(int(s));
                    // On large capacities a quick search first; the exact
                    // table only when it finds no column and its bound
                    // cannot show there is none.
                    KnapsackSearch search = boundedKnapsackQuick(price, weights, demand, p.stocks[s].capacity, 8,
                                                                 kQuickPricingNodes);
                    const auto improves = [&](const KnapsackResult& k) {
                        double value = 0;   // at the LP's duals
                        for (size_t i = 0; i < m; ++i)
                            value += duals[i] * k.counts[i];
                        return lpCost(int(s)) - value - mu < -1e-9;
                    };
                    if (!search.exact && std::none_of(search.fillings.begin(), search.fillings.end(), improves) &&
                        lpCost(int(s)) - search.upper - mu < -1e-9) {
                        search.fillings = boundedKnapsackTop(price, weights, demand, p.stocks[s].capacity, 8);
                        search.upper = search.fillings.front().value;
                        search.exact = true;
                    }
                    // No bar is worth more than the search's bound: the
                    // Lagrangian and Farley's bounds hold from every round.
                    lagrange += (available[s] > 0 ? mu * available[s] : 0.0) +
                                limit[s] * std::min(0.0, lpCost(int(s)) - search.upper - mu);
                    ratio = std::max(ratio, search.upper / lpCost(int(s)));
                    for (const KnapsackResult& k : search.fillings) {
                        if (improves(k)) {
                            addColumn(int(s), k.counts);
                            added = true;
                        }
                    }
                }
                bound = std::max(bound, lagrange);
                if (!limited && ratio > 0)
                    bound = std::max(bound, priced / ratio);
                smoothed = price;
                if (added)
                    break;
            }
            const double z = master.objective();
            if (!added) {
                ready = true;
                bound = std::max(bound, z);
                break;
            }
            // Stop pricing when the rounded bound cannot rise any more, or
            // when the LP is close enough to its bound to dive from.
            if ((step > 0 && std::ceil(bound / step - 1e-7) >= std::ceil(z / step - 1e-7))) {
                ready = true;
                break;
            }
        }
        if (first && bound > 0)
            out.lpBound = bound * maxCost;
        first = false;
        if (!ready)
            break;

        // Most used patterns first. Whole bars of the LP are taken as they
        // are; a pattern used at least half a bar is rounded up when all its
        // pieces are still needed; when neither happens, the most used
        // pattern is taken. Trimming a taken pattern to what is still needed
        // keeps every plan an exact cutting of the demand.
        std::vector<std::pair<double, size_t>> used;
        for (size_t j = 0; j < columns.size(); ++j)
            if (const double x = master.value(int(j)); x > 1e-9)
                used.emplace_back(x, j);
        std::sort(used.begin(), used.end(), std::greater<>());
        bool took = false;
        for (const auto& [x, j] : used) {
            const Bar& column = columns[j];
            int n = int(std::floor(x + 1e-9));
            const bool whole = std::equal(column.counts.begin(), column.counts.end(), demand.begin(),
                                          [](int c, int d) { return c <= d; });
            if (x - n >= roundUp && whole)
                ++n;
            for (; n > 0 && available[column.stock] != 0; --n)
                took = take(column) || took;
        }
        if (!took && (used.empty() || !take(columns[used.front().second])))
            break;
        for (size_t i = 0; i < m; ++i)
            master.setDemand(int(i), demand[i]);
        for (size_t s = 0; s < p.stocks.size(); ++s)
            master.setAvailable(int(s), available[s]);
    }
    if (remaining()) {
        std::vector<Bar> rest = firstFitDecreasing(p, demand, available);
        out.bars.insert(out.bars.end(), rest.begin(), rest.end());
    }
    pool = std::move(columns);
    return out;
}

// Branch-and-bound over every pattern found: the integer master of the full
// demand with GLPK's MIP, for the time that is left. Empty when it finds no
// plan in time.
std::vector<Bar> poolInteger(const Problem& p, const std::vector<Bar>& pool)
{
    std::vector<int> demand, available;
    for (const PieceType& t : p.types)
        demand.push_back(t.demand);
    for (const StockType& s : p.stocks)
        available.push_back(s.available);
    LpMaster master(demand, available);
    for (const Bar& b : pool)
        master.addColumn(b.stock, double(p.stocks[b.stock].cost), b.counts);
    const std::vector<int> use = master.solveInteger(p.secondsLeft());
    std::vector<Bar> bars;
    for (size_t j = 0; j < use.size(); ++j) {
        for (int n = 0; n < use[j]; ++n) {
            // Trimmed to the demand: a covering may cut a piece more than asked.
            Bar bar{pool[j].stock, std::vector<int>(demand.size(), 0)};
            bool any = false;
            for (size_t i = 0; i < demand.size(); ++i) {
                bar.counts[i] = std::min(pool[j].counts[i], demand[i]);
                demand[i] -= bar.counts[i];
                any = any || bar.counts[i] > 0;
            }
            if (any)
                bars.push_back(std::move(bar));
        }
    }
    return bars;
}

// Bars filled one at a time, then emptied one by one while the time allows
// (see BarFilling.h). Works on bars of one new length; the plan is moved to
// the cheapest stocks afterwards.
class BarFillingSearch {
public:
    BarFillingSearch(const Problem& p, const std::vector<int>& demand, const std::vector<int>& available)
        : m_rng(20261212)
    {
        for (const PieceType& t : p.types)
            m_in.weights.push_back(t.weight);
        m_in.demand = demand;
        m_in.available = available;
        m_in.newStock = -1;
        for (size_t s = 0; s < p.stocks.size(); ++s) {
            m_in.capacity.push_back(p.stocks[s].capacity);
            if (!p.stocks[s].remnant && (m_in.newStock < 0 || p.stocks[s].capacity > m_in.capacity[size_t(m_in.newStock)]))
                m_in.newStock = int(s);
        }
        if (std::optional<std::vector<FilledBar>> filled = fillBars(m_in))
            m_bars = std::move(*filled);
    }

    // The packing, after trying until `until` to bring its new bars down to `goal`.
    std::vector<Bar> improve(int goal, Clock::time_point until, const Problem& p)
    {
        if (!m_bars.empty())
            removeBars(m_in, m_bars, goal, m_rng, [&] { return Clock::now() >= until || p.stop(); });
        std::vector<Bar> bars;
        for (const FilledBar& b : m_bars)
            bars.push_back({b.stock, b.counts});
        return bars;
    }

private:
    FillInput m_in;
    std::mt19937 m_rng;
    std::vector<FilledBar> m_bars;
};

ArcFlowInput arcFlowInput(const Problem& p)
{
    ArcFlowInput in;
    for (const PieceType& t : p.types) {
        in.weights.push_back(t.weight);
        in.demand.push_back(t.demand);
    }
    for (const StockType& s : p.stocks) {
        in.capacity.push_back(s.capacity);
        in.available.push_back(s.available);
        in.cost.push_back(s.cost);
    }
    return in;
}

std::string validate(const Group& g)
{
    const Settings& s = g.settings;
    if (!std::isfinite(s.kerf) || s.kerf < 0)
        return "kerf must be a number >= 0";
    if (!std::isfinite(s.trim) || s.trim < 0)
        return "trim must be a number >= 0";
    if (!std::isfinite(s.minRemnant) || s.minRemnant < 0)
        return "minRemnant must be a number >= 0";
    if (!std::isfinite(s.timeLimitSeconds) || s.timeLimitSeconds <= 0)
        return "the time limit must be a number > 0";
    bool newStock = false;
    double shortest = 0;
    for (const Stock& st : g.stock) {
        if (!std::isfinite(st.length) || st.length <= 0 || st.length > 1e6)
            return "a stock length must be a number > 0 (mm, at most 1000000)";
        if (st.price && (!std::isfinite(*st.price) || *st.price < 0 || *st.price >= kMaxStockPrice))
            return "a stock price must be a number >= 0 and below 1000000000";
        if (st.remnant && st.available < 0)
            return "a remnant needs its count";
        newStock = newStock || (!st.remnant && st.available < 0);
        shortest = shortest == 0 ? st.length : std::min(shortest, st.length);
    }
    if (!newStock)
        return "no stock length to buy bars in";
    // A kerf or trim as long as a bar leaves it nothing to cut; far beyond,
    // the sums of the bar model stop being exact.
    if (s.kerf >= shortest)
        return "kerf must be below the shortest stock length";
    if (s.trim >= shortest)
        return "trim must be below the shortest stock length";
    for (const Piece& pc : g.pieces) {
        if (!std::isfinite(pc.length) || pc.length <= 0 || pc.length > 1e6)
            return "a piece length must be a number > 0 (mm, at most 1000000)";
        if (pc.count < 0)
            return "a piece count must be >= 0";
    }
    return {};
}

} // namespace

bool fitsOnBar(double stockLength, const std::vector<double>& pieces, const Settings& settings)
{
    double used = settings.trim;
    for (double l : pieces)
        used += l;
    if (!pieces.empty())
        used += double(pieces.size() - 1) * settings.kerf;
    return used <= stockLength + 1e-9;
}

double barRemnant(double stockLength, const std::vector<double>& pieces, const Settings& settings)
{
    double r = stockLength - settings.trim - double(pieces.size()) * settings.kerf;
    for (double l : pieces)
        r -= l;
    return std::max(0.0, round3(r));
}

Plan planGroup(const Group& group, const std::function<bool()>& cancelled)
{
    const auto start = Clock::now();
    Plan plan;
    plan.group = group.name;
    plan.error = validate(group);
    if (!plan.error.empty())
        return plan;

    const Settings& set = group.settings;
    const i64 f = unitsPerMm(group);
    Problem p;
    p.cancelled = cancelled;
    p.deadline = start + std::chrono::microseconds(i64(set.timeLimitSeconds * 1e6));

    // Costs: one bar each for a single new length; else each bar's price
    // when every new length has one (above 0), in cents; else its length.
    std::set<double> newLengths;
    bool allPriced = true;
    for (const Stock& s : group.stock) {
        if (!s.remnant) {
            newLengths.insert(s.length);
            allPriced = allPriced && s.price.has_value() && *s.price > 0;
        }
    }
    p.objective = allPriced ? Objective::Cost : newLengths.size() == 1 ? Objective::Bars : Objective::Length;
    plan.objective = p.objective;
    bool wholeCents = true;
    for (const Stock& s : group.stock) {
        if (s.available == 0)
            continue;
        StockType st;
        st.length = s.length;
        st.capacity = down(s.length, f) - up(set.trim, f) + up(set.kerf, f);
        st.available = s.available;
        st.remnant = s.remnant;
        if (!s.remnant) {
            if (p.objective == Objective::Cost) {
                st.cost = std::llround(*s.price * 100);
                wholeCents = wholeCents && std::abs(*s.price * 100 - double(st.cost)) < 1e-6;
                st.cost = std::max<i64>(st.cost, 1);
            } else {
                st.cost = p.objective == Objective::Bars ? 1 : down(s.length, f);
            }
        }
        p.stocks.push_back(st);
    }
    p.costUnit = p.objective == Objective::Cost ? 0.01 : p.objective == Objective::Length ? 1.0 / double(f) : 1.0;
    p.costStep = 0;
    for (const StockType& s : p.stocks)
        if (!s.remnant)
            p.costStep = std::gcd(p.costStep, s.cost);
    if (p.objective == Objective::Cost && !wholeCents)
        p.costStep = 0;

    i64 longest = 0;
    for (const StockType& s : p.stocks)
        if (!s.remnant)
            longest = std::max(longest, s.capacity);

    std::map<i64, size_t> typeOf;
    for (const Piece& pc : group.pieces) {
        if (pc.count == 0)
            continue;
        const i64 w = up(pc.length, f) + up(set.kerf, f);
        if (w > longest) {
            plan.tooLong.push_back(pc);
            continue;
        }
        auto [it, isNew] = typeOf.try_emplace(w, p.types.size());
        if (isNew)
            p.types.push_back({pc.length, w, 0, {}});
        PieceType& t = p.types[it->second];
        t.length = std::max(t.length, pc.length);
        t.demand += pc.count;
        t.labels.emplace_back(pc.label, pc.count);
    }

    std::vector<int> demand, available;
    for (const PieceType& t : p.types)
        demand.push_back(t.demand);
    for (const StockType& s : p.stocks)
        available.push_back(s.available);

    std::vector<Bar> bars;
    double boundCost = 0;
    if (!p.types.empty()) {
        const std::vector<Bar> ffd = cheapestStocks(p, firstFitDecreasing(p, demand, available));
        plan.firstFitValue = double(planCost(p, ffd)) * p.costUnit;
        for (const Bar& b : ffd)
            plan.firstFitBars += p.stocks[b.stock].remnant ? 0 : 1;
        // Dives that round up from different shares reach different plans
        // on these degenerate problems; later ones start from all patterns
        // found so far and stop as soon as a plan meets the bound.
        std::vector<Bar> pool;
        Search search;
        bars = ffd;
        // A plan replaces the best so far when it costs less (or as much on
        // fewer bars), on its own stocks or moved to the cheapest ones.
        const auto keepIfBetter = [&](std::vector<Bar> candidate) {
            const std::vector<Bar> moved = cheapestStocks(p, candidate);
            if (planCost(p, moved) < planCost(p, candidate))
                candidate = moved;
            if (planCost(p, candidate) < planCost(p, bars) ||
                (planCost(p, candidate) == planCost(p, bars) && candidate.size() < bars.size()))
                bars = std::move(candidate);
        };
        // The cost no plan can go below, in whole steps of the objective:
        // the weight bound, or the LP's when column generation gave one.
        const auto rounded = [&p](double cost) {
            return p.costStep > 0 ? std::ceil(cost / double(p.costStep) - 1e-7) * double(p.costStep) : cost;
        };
        const double weightGoal = rounded(weightBound(p, demand));
        double exactBound = 0;   // what the exact model proved
        const auto provenBound = [&] {
            return std::max({weightGoal, search.lpBound ? rounded(*search.lpBound) : 0.0, rounded(exactBound)});
        };
        const auto meetsBound = [&] { return double(planCost(p, bars)) <= provenBound() + 1e-7; };
        // New bars the cost goal allows when every bar is of the longest new length.
        const auto barsFor = [&p](double cost) {
            i64 perBar = 0;
            for (const StockType& s : p.stocks)
                if (!s.remnant)
                    perBar = std::max(perBar, s.cost);
            return int(std::floor(cost / double(perBar) + 1e-7));
        };
        BarFillingSearch filling(p, demand, available);
        const auto fillUntil = [&](Clock::time_point until, double goal) {
            if (double(planCost(p, bars)) > goal + 1e-7)
                keepIfBetter(filling.improve(barsFor(goal), until, p));
        };
        // Many distinct lengths, few of each: past about a hundred lengths
        // column generation seldom ends within the limit, while filling bars
        // one at a time often meets the weight bound, so it gets nearly all
        // the time. Not where a bar holds at most four pieces (the triplet
        // kind): there its moves are few and it stalls a bar above, while
        // the LP bound is tight and the dive below finds the plan. Those and
        // the rest get a short start (10 %), column generation (quick on
        // fewer lengths) or the dive the rest. Its subset sums grow with the
        // capacity: past 2^16 units (bars of 65 m in mm, of 6.5 m in 1/10
        // mm) it gets 5 %.
        int pieceCount = 0;
        i64 lightest = longest;
        for (size_t i = 0; i < p.types.size(); ++i) {
            pieceCount += demand[i];
            lightest = std::min(lightest, p.types[i].weight);
        }
        constexpr size_t kManyLengths = 100;
        const bool largeCapacity = longest > (i64(1) << 16);
        const bool fewPerBar = longest / lightest <= 4;
        const bool fillFirst = pieceCount < 2 * int(p.types.size()) && p.types.size() >= kManyLengths &&
                               !largeCapacity && !fewPerBar;
        const int fillShare = fillFirst ? 19 : largeCapacity ? 1 : 2;   // of 20
        fillUntil(start + (p.deadline - start) * fillShare / 20, weightGoal);
        if (!meetsBound()) {
            pool = bars;
            pool.insert(pool.end(), ffd.begin(), ffd.end());
        }
        // The exact model closes the gap after one dive where its graph is
        // small: few lengths in many pieces (a project's groups) or a small
        // group. Groups of many lengths, few of each, are left to filling,
        // which finds their plans without waste far sooner than CBC does;
        // they keep diving and end with branch-and-bound over the patterns.
        const ArcFlowInput arcFlow = arcFlowInput(p);
        const std::size_t arcs = set.exactStep && !meetsBound() ? arcFlowArcs(arcFlow) : 0;
        constexpr std::size_t kSmallGraph = 2000;
        const bool exact = arcs > 0 && (pieceCount >= 4 * int(p.types.size()) || arcs <= kSmallGraph);
        // Rounding dives: each takes the patterns the LP uses, rounds up
        // those used for at least `roundUp` of a bar and solves the rest.
        const auto roundingDives = [&](std::initializer_list<double> shares) {
            for (const double roundUp : shares) {
                if (meetsBound() || p.stop())
                    break;
                const Search dive = columnGeneration(p, roundUp, pool);
                if (dive.lpBound)
                    search.lpBound = std::max(search.lpBound.value_or(0.0), *dive.lpBound);
                if (!dive.bars.empty())
                    keepIfBetter(dive.bars);
                if (!search.lpBound)
                    break;
            }
        };
        // Groups the exact model is not built for dive with the LP of the rest
        // re-solved after every fixed pattern (its root LP is the bound);
        // the rounding dives and branch-and-bound over their patterns get
        // what it leaves. Groups filling has had most of the time for keep
        // what it leaves to the rounding dives, as before. The others take
        // one rounding dive for the bound and their patterns, then the
        // exact model.
        if (!exact && !fillFirst && !meetsBound() && !p.stop()) {
            std::vector<FilledBar> columns;
            for (const Bar& b : bars)
                columns.push_back({b.stock, b.counts});
            for (const Bar& b : ffd)
                columns.push_back({b.stock, b.counts});
            const DiveResult dived = diveForPlan(arcFlow, columns, i64(std::llround(provenBound())), planCost(p, bars),
                                                 start + (p.deadline - start) * 18 / 20, p.cancelled);
            if (dived.lpBound > 0)
                search.lpBound = std::max(search.lpBound.value_or(0.0), dived.lpBound);
            std::vector<Bar> found;
            for (const FilledBar& b : dived.bars)
                found.push_back({b.stock, b.counts});
            if (!found.empty())
                keepIfBetter(found);
        }
        roundingDives({0.5});
        if (!exact)
            roundingDives({1.0, 0.3, 0.7, 0.9, 0.4, 0.6, 0.8});
        if (exact && !meetsBound() && !p.stop()) {
            std::vector<FilledBar> start;
            for (const Bar& b : bars)
                start.push_back({b.stock, b.counts});
            const ArcFlowResult solved = solveArcFlow(arcFlow, start, p.deadline, p.cancelled);
            std::vector<Bar> found;
            for (const FilledBar& b : solved.bars)
                found.push_back({b.stock, b.counts});
            if (!found.empty())
                keepIfBetter(found);
            exactBound = std::max(exactBound, solved.bound);
        } else if (!meetsBound() && !p.stop() && !pool.empty()) {
            const std::vector<Bar> mip = poolInteger(p, pool);
            if (!mip.empty())
                keepIfBetter(mip);
        }
        // The time left goes to filling again, against the best bound known.
        if (!meetsBound())
            fillUntil(p.deadline, provenBound());
        boundCost = std::max(0.0, provenBound());
        plan.optimal = double(planCost(p, bars)) <= boundCost + 1e-7;
        plan.timedOut = p.stop();
        plan.cancelled = cancelled && cancelled();
    } else {
        plan.optimal = true;
    }
    plan.value = double(planCost(p, bars)) * p.costUnit;
    plan.bound = boundCost * p.costUnit;

    // Bars never fewer than the weight that has to go onto new bars.
    if (p.objective == Objective::Bars) {
        plan.lowerBound = int(std::llround(boundCost));
    } else if (!p.types.empty()) {
        double weight = 0;
        for (const PieceType& t : p.types)
            weight += double(t.weight) * t.demand;
        for (const StockType& s : p.stocks)
            if (s.remnant)
                weight -= double(s.capacity) * s.available;
        plan.lowerBound = std::max(0, int(std::ceil(weight / double(longest) - 1e-9)));
    }

    // The same bars of the same stock make one pattern.
    std::map<std::pair<int, std::vector<int>>, int> same;
    for (const Bar& b : bars)
        ++same[{b.stock, b.counts}];
    std::vector<std::pair<std::pair<int, std::vector<int>>, int>> groups(same.begin(), same.end());
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<size_t> labelAt(p.types.size(), 0);
    std::vector<int> labelLeft(p.types.size(), 0);
    for (size_t t = 0; t < p.types.size(); ++t)
        labelLeft[t] = p.types[t].labels.empty() ? 0 : p.types[t].labels[0].second;
    const auto nextLabel = [&](size_t t) {
        auto& labels = p.types[t].labels;
        while (labelLeft[t] == 0 && labelAt[t] + 1 < labels.size())
            labelLeft[t] = labels[++labelAt[t]].second;
        --labelLeft[t];
        return labels[labelAt[t]].first;
    };
    std::vector<size_t> byLength(p.types.size());
    std::iota(byLength.begin(), byLength.end(), 0);
    std::sort(byLength.begin(), byLength.end(), [&p](size_t a, size_t b) { return p.types[a].length > p.types[b].length; });
    for (const auto& [key, count] : groups) {
        const StockType& st = p.stocks[key.first];
        Pattern pat;
        pat.stock = st.length;
        pat.remnantStock = st.remnant;
        pat.count = count;
        std::vector<double> lengths;
        for (size_t t : byLength) {
            const int per = key.second[t];
            const size_t first = pat.cuts.size();
            for (int n = 0; n < per; ++n) {
                pat.cuts.push_back({p.types[t].length, {}});
                lengths.push_back(p.types[t].length);
            }
            // A set per cut: a pattern of thousands of bars gathers thousands of labels.
            std::vector<std::unordered_set<std::string>> seen(static_cast<size_t>(per));
            pat.barLabels.resize(size_t(count));
            for (int b = 0; b < count; ++b) {
                for (int n = 0; n < per; ++n) {
                    const std::string label = nextLabel(t);
                    pat.barLabels[size_t(b)].push_back(label);
                    if (!label.empty() && seen[size_t(n)].insert(label).second)
                        pat.cuts[first + size_t(n)].labels.push_back(label);
                }
            }
        }
        pat.remnant = barRemnant(st.length, lengths, set);
        pat.reusable = pat.remnant > 0 && pat.remnant >= set.minRemnant;
        (st.remnant ? plan.remnantBars : plan.bars) += count;
        plan.stockLength += st.length * count;
        for (double l : lengths)
            plan.pieceLength += l * count;
        plan.patterns.push_back(std::move(pat));
    }
    plan.stockLength = round3(plan.stockLength);
    plan.pieceLength = round3(plan.pieceLength);
    plan.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return plan;
}

} // namespace cutting
