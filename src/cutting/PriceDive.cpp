#include "PriceDive.h"

#include "Knapsack.h"
#include "LpMaster.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

namespace cutting {

namespace {

using i64 = std::int64_t;
using Clock = std::chrono::steady_clock;

class Diver {
public:
    Diver(const ArcFlowInput& in, Clock::time_point deadline, const std::function<bool()>& stop)
        : m_in(in), m_deadline(deadline), m_stop(stop), m_master(in.demand, in.available), m_demand(in.demand),
          m_available(in.available)
    {
        for (i64 c : in.cost)
            m_step = std::gcd(m_step, c);
        m_step = std::max<i64>(m_step, 1);
        // Farley's bound holds only when no stock is limited.
        m_limited = std::any_of(in.available.begin(), in.available.end(), [](int a) { return a > 0; });
        const size_t m = in.weights.size();
        // Exchanges (cut a shorter piece where a pattern has a longer one)
        // keep the duals ordered by length, which the degenerate masters of
        // these problems need to converge in few rounds; a bar taken with a
        // piece no longer needed gets the next shorter one instead.
        m_byWeight.resize(m);
        std::iota(m_byWeight.begin(), m_byWeight.end(), 0);
        std::stable_sort(m_byWeight.begin(), m_byWeight.end(),
                         [&](int a, int b) { return in.weights[size_t(a)] > in.weights[size_t(b)]; });
        for (size_t k = 0; k + 1 < m; ++k)
            m_master.addExchange(m_byWeight[k], m_byWeight[k + 1]);
        for (size_t s = 0; s < in.capacity.size(); ++s) {
            for (size_t i = 0; i < m; ++i) {
                if (in.weights[i] > in.capacity[s] || in.available[s] == 0)
                    continue;
                std::vector<int> counts(m, 0);
                counts[i] = int(std::min<i64>(in.demand[i], in.capacity[s] / in.weights[i]));
                addColumn(int(s), std::move(counts));
            }
        }
    }

    void addColumn(int stock, std::vector<int> counts)
    {
        if (!m_known.insert({stock, counts}).second)
            return;
        m_master.addColumn(stock, double(m_in.cost[size_t(stock)] / m_step), counts);
        m_columns.push_back({stock, std::move(counts)});
    }

    // Depth-first with at most `turns` choices other than the first on the
    // path; true when a plan of at most `goal` steps has been fixed.
    bool descend(i64 goal, int turns)
    {
        const bool root = m_root;
        const std::optional<Lp> lp = solveLp(goal + m_goalRaise - m_fixedCost);
        if (!lp)
            return false;
        // Only the proven bound drops a node: the LP itself may have been
        // left a little above its optimum (see solveLp).
        const i64 least = i64(std::ceil(lp->bound - 1e-6));
        if (root) {
            m_root = false;
            m_rootBound = lp->bound;
            m_rootProven = true;
            // No plan costs less than the LP's bound rounded up: that is the
            // goal when the caller's is lower.
            m_goalRaise = std::max<i64>(0, least - goal);
            if (goal + m_goalRaise >= m_beat) {
                m_hopeless = true;
                return false;
            }
        }
        if (m_fixedCost + least > goal + m_goalRaise) {
            m_hopeless = m_hopeless || m_fixed.empty();
            return false;
        }
        std::vector<std::pair<double, size_t>> used;
        bool whole = true;
        for (size_t j = 0; j < m_columns.size(); ++j) {
            const double x = m_master.value(int(j));
            if (x > 1e-9) {
                used.emplace_back(x, j);
                whole = whole && std::abs(x - std::round(x)) < 1e-6;
            }
        }
        if (used.empty())
            return !remaining();
        if (whole) {
            for (const auto& [x, j] : used)
                for (long n = std::lround(x); n > 0; --n)
                    take(m_columns[j]);
            return !remaining();
        }
        std::sort(used.begin(), used.end(), std::greater<>());
        const State saved = save();
        // First choice: every whole bar the LP uses (its own plan for those
        // pieces), or else one bar of the most used pattern. Other choices:
        // the next patterns by use, one bar (or their whole bars) each.
        std::vector<std::vector<std::pair<size_t, long>>> moves;   // (column, bars)
        std::vector<std::pair<size_t, long>> wholeBars;
        for (const auto& [x, j] : used)
            if (x >= 1 - 1e-6)
                wholeBars.emplace_back(j, long(std::floor(x + 1e-6)));
        if (!wholeBars.empty())
            moves.push_back(wholeBars);
        for (size_t k = 0; k < used.size() && moves.size() < 3; ++k)
            if (wholeBars.empty() || used[k].first < 1 - 1e-6)
                moves.push_back({{used[k].second, 1L}});
        for (size_t k = 0; k < moves.size() && int(k) <= turns; ++k) {
            bool took = false;
            for (const auto& [j, bars] : moves[k])
                for (long n = bars; n > 0; --n)
                    took = take(m_columns[j]) || took;
            if (took) {
                sync();
                if (descend(goal, turns - int(k)))
                    return true;
            }
            restore(saved);
            if (stopped() || m_hopeless)
                return false;
        }
        return false;
    }

    std::vector<FilledBar> plan() const { return m_fixed; }
    // The LP's value rounded up to whole steps: what the dive holds as the
    // bound (the LP's last digits are the simplex's tolerance, not a bar).
    double rootBound() const { return m_rootProven ? std::ceil(m_rootBound - 1e-6) : 0.0; }
    i64 step() const { return m_step; }
    bool hopeless() const { return m_hopeless; }
    bool stopped() const { return Clock::now() >= m_deadline || (m_stop && m_stop()); }

    void reset(const std::vector<int>& demand, const std::vector<int>& available, i64 beat)
    {
        m_beat = beat;
        m_demand = demand;
        m_available = available;
        m_fixed.clear();
        m_fixedCost = 0;
        sync();
    }

private:
    struct State {
        std::vector<int> demand, available;
        size_t fixed;
        i64 fixedCost;
    };
    State save() const { return {m_demand, m_available, m_fixed.size(), m_fixedCost}; }
    void restore(const State& s)
    {
        m_demand = s.demand;
        m_available = s.available;
        m_fixed.resize(s.fixed);
        m_fixedCost = s.fixedCost;
        sync();
    }
    void sync()
    {
        for (size_t i = 0; i < m_demand.size(); ++i)
            m_master.setDemand(int(i), m_demand[i]);
        for (size_t s = 0; s < m_available.size(); ++s)
            m_master.setAvailable(int(s), m_available[s]);
    }
    bool remaining() const
    {
        return std::any_of(m_demand.begin(), m_demand.end(), [](int d) { return d > 0; });
    }

    // One bar of the pattern, cut down to what is still needed.
    bool take(const FilledBar& column)
    {
        if (m_available[size_t(column.stock)] == 0)
            return false;
        FilledBar bar{column.stock, std::vector<int>(m_demand.size(), 0)};
        bool any = false;
        int spare = 0;   // places of pieces no longer needed, for shorter ones
        for (const int t : m_byWeight) {
            const size_t i = size_t(t);
            spare += column.counts[i];
            bar.counts[i] = std::min(spare, m_demand[i]);
            spare -= bar.counts[i];
            m_demand[i] -= bar.counts[i];
            any = any || bar.counts[i] > 0;
        }
        if (!any)
            return false;
        if (m_available[size_t(column.stock)] > 0)
            --m_available[size_t(column.stock)];
        m_fixedCost += m_in.cost[size_t(column.stock)] / m_step;
        m_fixed.push_back(std::move(bar));
        return true;
    }

    // The LP of what is left, by column generation, in cost steps, with a
    // proven lower bound of its optimum; empty when stopped. Pricing ends
    // once the bound rounds up to the LP's value, below the root also once
    // it says the node is to be dropped, and when the LP is within kTail of
    // the goal (or, at the root, of the bound rounded up): the dive needs
    // the rounded bound and a near-optimal LP, and the last hundredths of
    // a bar took these masters hundreds of rounds (more than the dive).
    // Quick pricing (see boundedKnapsackQuick) that finds no column is
    // enough while the LP stays within `goalLeft`; otherwise the bound is
    // proven by the quick search's upper bound when it is below every
    // price, else by the exact table.
    struct Lp {
        double z = 0;
        double bound = 0;
    };
    static constexpr double kTail = 0.02;
    std::optional<Lp> solveLp(i64 goalLeft)
    {
        const size_t m = m_demand.size();
        const bool root = m_root;
        bool proving = false;
        // Wentges' smoothing: prices halfway between the LP's duals and the
        // point of the best bound so far. The LP's duals jump between
        // extreme points of these degenerate masters and the LP tails off
        // for hundreds of rounds; columns priced at the smoothed point are
        // nearer the optimum's. A smoothed round that finds nothing is
        // priced again at the LP's own duals, which alone prove the LP
        // optimal. Farley's bound holds at every point priced (each is a
        // dual point ordered by length), so it is kept from all of them.
        std::vector<double> center;
        double best = 0;   // Farley's bound at `center`
        for (;;) {
            if (stopped())
                return std::nullopt;
            const double left = std::chrono::duration<double>(m_deadline - Clock::now()).count();
            if (!m_master.solve(left))
                return std::nullopt;
            const double z = m_master.objective();
            std::vector<double> duals(m);
            for (size_t i = 0; i < m; ++i)
                duals[i] = std::max(0.0, m_master.demandDual(int(i)));
            bool added = false, none = true;   // none: proven that no column has a negative reduced cost
            for (const bool smooth : {true, false}) {
                if (smooth && (center.empty() || m_limited || proving))
                    continue;
                std::vector<double> price = duals;
                if (smooth)
                    for (size_t i = 0; i < m; ++i)
                        price[i] = 0.5 * center[i] + 0.5 * duals[i];
                none = true;
                double ratio = 1;   // proven: no bar is worth more than this times its cost at `price`
                for (size_t s = 0; s < m_in.capacity.size(); ++s) {
                    if (m_available[s] == 0)
                        continue;
                    const double cost = double(m_in.cost[s] / m_step);
                    const double mu = m_master.stockDual(int(s));
                    KnapsackSearch search;
                    if (proving) {
                        search.fillings = boundedKnapsackTop(price, m_in.weights, m_demand, m_in.capacity[s], 4);
                        search.upper = search.fillings.front().value;
                    } else {
                        search = boundedKnapsackQuick(price, m_in.weights, m_demand, m_in.capacity[s], 4,
                                                      kQuickPricingNodes);
                    }
                    none = none && cost - search.upper - mu >= -1e-9;
                    if (cost > 0)
                        ratio = std::max(ratio, search.upper / cost);
                    for (const KnapsackResult& k : search.fillings) {
                        double value = 0;   // at the LP's duals
                        for (size_t i = 0; i < m; ++i)
                            value += duals[i] * k.counts[i];
                        if (cost - value - mu < -1e-9) {
                            const size_t before = m_columns.size();
                            addColumn(int(s), k.counts);
                            added = added || m_columns.size() > before;
                        }
                    }
                }
                if (!m_limited) {
                    double priced = 0;
                    for (size_t i = 0; i < m; ++i)
                        priced += price[i] * m_demand[i];
                    if (center.empty() || priced / ratio > best) {
                        best = priced / ratio;
                        center = price;
                    }
                }
                if (added)
                    break;
            }
            if (!added) {
                // Proven, or the exact table's best is a column the master
                // already has (the LP's tolerance): the LP is optimal.
                if (none || proving)
                    return Lp{z, std::max(z, best)};
                if (!root && i64(std::ceil(z - 1e-6)) <= goalLeft)
                    return Lp{z, best};
                proving = true;
                continue;
            }
            proving = false;   // the quick search again, until it finds nothing
            if (!m_limited) {
                const i64 farley = i64(std::ceil(best - 1e-6));
                if (farley >= i64(std::ceil(z - 1e-6)) || (!root && farley > goalLeft))
                    return Lp{z, best};
                if (z <= double(std::max(goalLeft, farley)) + kTail)
                    return Lp{z, best};
            }
        }
    }

    const ArcFlowInput& m_in;
    Clock::time_point m_deadline;
    std::function<bool()> m_stop;
    LpMaster m_master;
    std::vector<FilledBar> m_columns;
    std::set<std::pair<int, std::vector<int>>> m_known;
    std::vector<int> m_byWeight;     // piece types, heaviest first
    std::vector<int> m_demand, m_available;
    std::vector<FilledBar> m_fixed;
    i64 m_fixedCost = 0;
    i64 m_step = 0;
    bool m_limited = false;
    bool m_root = true;
    bool m_hopeless = false;
    i64 m_beat = 0;                 // the cost of the plan to beat, in steps
    i64 m_goalRaise = 0;            // steps the proven root bound adds to the caller's goal        // the LP of the whole demand is above the goal
    bool m_rootProven = false;
    double m_rootBound = 0;
};

} // namespace

DiveResult diveForPlan(const ArcFlowInput& in, const std::vector<FilledBar>& columns, std::int64_t goal,
                       std::int64_t beat, Clock::time_point deadline, const std::function<bool()>& stop)
{
    DiveResult result;
    Diver diver(in, deadline, stop);
    for (const FilledBar& b : columns)
        diver.addColumn(b.stock, b.counts);
    const i64 goalSteps = goal / diver.step();
    for (int turns = 0; turns <= 6 && !diver.stopped() && !diver.hopeless(); ++turns) {
        diver.reset(in.demand, in.available, beat / diver.step());
        const bool found = diver.descend(goalSteps, turns);
        result.lpBound = diver.rootBound() * double(diver.step());
        if (found) {
            result.bars = diver.plan();
            break;
        }
    }
    return result;
}

} // namespace cutting
