#include "ArcFlow.h"

// CBC's headers are not clean under our warnings; they are included only here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
#include <CbcEventHandler.hpp>
#include <CbcHeuristic.hpp>
#include <CbcHeuristicDiveCoefficient.hpp>
#include <CbcModel.hpp>
#include <ClpEventHandler.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace cutting {

namespace {

using i64 = std::int64_t;
using Clock = std::chrono::steady_clock;

struct Arc {
    int from = 0, to = 0;           // node indices
    int type = -1;                  // piece type, -1 for a loss arc
};

struct Graph {
    std::vector<int> order;         // piece types, heaviest first
    std::vector<i64> nodes;         // sorted lengths
    std::vector<Arc> arcs;          // piece arcs, then loss arcs
    std::vector<int> stockNode;     // per stock: its end node, -1 when none can be used
    std::unordered_map<i64, int> pieceArc;   // (from node, type) -> arc

    int node(i64 length) const
    {
        return int(std::lower_bound(nodes.begin(), nodes.end(), length) - nodes.begin());
    }
    i64 key(int from, int type) const { return i64(from) * i64(order.size()) + type; }
};

// Lengths a bar is filled to by paths that take the pieces heaviest first,
// each type at most as often as it is needed or fits. Empty (no nodes) when
// the arcs pass maxArcs.
Graph buildGraph(const ArcFlowInput& in, std::size_t maxArcs)
{
    Graph g;
    const size_t m = in.weights.size();
    i64 top = 0;
    for (size_t s = 0; s < in.capacity.size(); ++s)
        if (in.available[s] != 0)
            top = std::max(top, in.capacity[s]);
    g.order.resize(m);
    std::iota(g.order.begin(), g.order.end(), 0);
    std::stable_sort(g.order.begin(), g.order.end(), [&](int a, int b) { return in.weights[a] > in.weights[b]; });

    std::unordered_set<i64> reached{0};
    std::vector<std::pair<i64, int>> pieceArcs;   // (from length, type)
    for (int t : g.order) {
        const i64 w = in.weights[t];
        const int copies = int(std::min<i64>(in.demand[t], top / w));
        // Breadth first over the copies: a length first met after fewer
        // copies leaves more copies to place, so later meetings add nothing.
        std::unordered_set<i64> from;
        std::vector<i64> layer(reached.begin(), reached.end());
        for (int k = 0; k < copies && !layer.empty(); ++k) {
            std::vector<i64> next;
            for (i64 x : layer) {
                if (x + w > top || !from.insert(x).second)
                    continue;
                next.push_back(x + w);
            }
            layer = std::move(next);
            if (pieceArcs.size() + from.size() > maxArcs)
                return {};
        }
        for (i64 x : from) {
            pieceArcs.emplace_back(x, t);
            reached.insert(x + w);
        }
    }
    for (size_t s = 0; s < in.capacity.size(); ++s)
        if (in.available[s] != 0)
            reached.insert(in.capacity[s]);
    g.nodes.assign(reached.begin(), reached.end());
    std::sort(g.nodes.begin(), g.nodes.end());
    if (pieceArcs.size() + g.nodes.size() > maxArcs)
        return {};

    std::sort(pieceArcs.begin(), pieceArcs.end());
    for (const auto& [x, t] : pieceArcs) {
        g.pieceArc.emplace(g.key(g.node(x), t), int(g.arcs.size()));
        g.arcs.push_back({g.node(x), g.node(x + in.weights[t]), t});
    }
    for (size_t n = 0; n + 1 < g.nodes.size(); ++n)
        g.arcs.push_back({int(n), int(n + 1), -1});
    for (size_t s = 0; s < in.capacity.size(); ++s)
        g.stockNode.push_back(in.available[s] != 0 ? g.node(in.capacity[s]) : -1);
    return g;
}

// Whether to stop: the planner's deadline and the user's cancel. Asked by
// CBC between its steps and by CLP after every simplex iteration, so neither
// a long node nor a long heuristic dive runs past the limit. Once it has
// said stop, `stopped` stays set: a search cut short proves nothing, even
// where CBC took an LP stopped halfway for a finished one.
struct StopCheck {
    Clock::time_point deadline;
    std::function<bool()> stop;
    std::shared_ptr<bool> stopped = std::make_shared<bool>(false);

    bool now() const
    {
        if (!*stopped && (Clock::now() >= deadline || (stop && stop())))
            *stopped = true;
        return *stopped;
    }
};

class StopHandler : public CbcEventHandler {
public:
    explicit StopHandler(StopCheck check) : m_check(std::move(check)) {}
    CbcAction event(CbcEvent) override { return m_check.now() ? CbcEventHandler::stop : noAction; }
    CbcEventHandler* clone() const override { return new StopHandler(*this); }

private:
    StopCheck m_check;
};

class LpStopHandler : public ClpEventHandler {
public:
    explicit LpStopHandler(StopCheck check) : m_check(std::move(check)) {}
    int event(Event which) override { return which == endOfIteration && m_check.now() ? 0 : -1; }
    ClpEventHandler* clone() const override { return new LpStopHandler(*this); }

private:
    StopCheck m_check;
};

// The flow of a plan: each bar a path, pieces heaviest first, then loss arcs
// to its stock's node. Empty when a bar has no path (it holds more than fits).
std::vector<double> flowOf(const Graph& g, const ArcFlowInput& in, const std::vector<FilledBar>& bars)
{
    const size_t pieceArcs = g.pieceArc.size();
    std::vector<double> x(g.arcs.size() + in.capacity.size(), 0.0);
    std::vector<double> lossFrom(g.nodes.size() + 1, 0.0);   // differences along the loss chain
    for (const FilledBar& b : bars) {
        int v = 0;
        for (int t : g.order) {
            for (int k = 0; k < b.counts[t]; ++k) {
                const auto arc = g.pieceArc.find(g.key(v, t));
                if (arc == g.pieceArc.end())
                    return {};
                x[size_t(arc->second)] += 1;
                v = g.arcs[size_t(arc->second)].to;
            }
        }
        const int end = g.stockNode[size_t(b.stock)];
        if (end < v)
            return {};
        lossFrom[size_t(v)] += 1;
        lossFrom[size_t(end)] -= 1;
        x[g.arcs.size() + size_t(b.stock)] += 1;
    }
    double running = 0;
    for (size_t n = 0; n + 1 < g.nodes.size(); ++n) {
        running += lossFrom[n];
        x[pieceArcs + n] = running;
    }
    return x;
}

// The bars of an integer flow: paths from node 0 peeled off with their
// bottleneck (so thousands of equal bars cost one walk), each cut down to
// what is still needed (the demand rows allow a piece more than asked).
std::vector<FilledBar> barsOf(const Graph& g, const ArcFlowInput& in, const double* solution)
{
    const size_t arcs = g.arcs.size(), m = in.weights.size();
    std::vector<i64> flow(arcs + in.capacity.size());
    for (size_t j = 0; j < flow.size(); ++j)
        flow[j] = std::llround(solution[j]);
    std::vector<std::vector<int>> out(g.nodes.size());
    for (size_t j = 0; j < arcs; ++j)
        out[size_t(g.arcs[j].from)].push_back(int(j));
    std::vector<std::vector<int>> ends(g.nodes.size());
    for (size_t s = 0; s < in.capacity.size(); ++s)
        if (g.stockNode[s] >= 0)
            ends[size_t(g.stockNode[s])].push_back(int(s));
    std::vector<size_t> next(g.nodes.size(), 0);

    std::vector<int> demand = in.demand;
    std::vector<FilledBar> bars;
    for (;;) {
        std::vector<int> path;
        int v = 0, stock = -1;
        while (stock < 0) {
            for (int s : ends[size_t(v)])
                if (flow[arcs + size_t(s)] > 0 && !path.empty())
                    stock = s;
            if (stock >= 0)
                break;
            auto& at = next[size_t(v)];
            while (at < out[size_t(v)].size() && flow[size_t(out[size_t(v)][at])] <= 0)
                ++at;
            if (at == out[size_t(v)].size())
                break;
            path.push_back(out[size_t(v)][at]);
            v = g.arcs[size_t(path.back())].to;
        }
        if (stock < 0)
            break;   // no flow left out of node 0
        i64 times = flow[arcs + size_t(stock)];
        for (int j : path)
            times = std::min(times, flow[size_t(j)]);
        flow[arcs + size_t(stock)] -= times;
        for (int j : path)
            flow[size_t(j)] -= times;
        FilledBar bar{stock, std::vector<int>(m, 0)};
        for (int j : path)
            if (g.arcs[size_t(j)].type >= 0)
                ++bar.counts[size_t(g.arcs[size_t(j)].type)];
        for (i64 n = 0; n < times; ++n) {
            FilledBar cut{stock, std::vector<int>(m, 0)};
            bool any = false;
            for (size_t i = 0; i < m; ++i) {
                cut.counts[i] = std::min(bar.counts[i], demand[i]);
                demand[i] -= cut.counts[i];
                any = any || cut.counts[i] > 0;
            }
            if (any)
                bars.push_back(std::move(cut));
        }
    }
    if (std::any_of(demand.begin(), demand.end(), [](int d) { return d > 0; }))
        return {};   // cannot happen for a feasible flow; never hand out a partial plan
    return bars;
}

} // namespace

std::size_t arcFlowArcs(const ArcFlowInput& in, std::size_t maxArcs)
{
    return buildGraph(in, maxArcs).arcs.size();
}

ArcFlowResult solveArcFlow(const ArcFlowInput& in, const std::vector<FilledBar>& start, Clock::time_point deadline,
                           const std::function<bool()>& stop, std::size_t maxArcs)
{
    ArcFlowResult result;
    const Graph g = buildGraph(in, maxArcs);
    if (g.arcs.empty())
        return result;
    result.built = true;
    result.arcs = g.arcs.size();

    // Costs in their greatest common step, so CBC sees small whole numbers
    // and knows a better plan costs at least one step less.
    i64 step = 0;
    for (i64 c : in.cost)
        step = std::gcd(step, c);
    step = std::max<i64>(step, 1);

    const size_t m = in.weights.size(), arcs = g.arcs.size(), columns = arcs + in.capacity.size();
    const int nodeRows = int(g.nodes.size());
    std::vector<double> colLower(columns, 0.0), colUpper(columns, COIN_DBL_MAX), objective(columns, 0.0);
    std::vector<double> rowLower(size_t(nodeRows) + m, 0.0), rowUpper(size_t(nodeRows) + m, 0.0);
    for (size_t i = 0; i < m; ++i) {
        rowLower[size_t(nodeRows) + i] = in.demand[i];
        rowUpper[size_t(nodeRows) + i] = COIN_DBL_MAX;
    }
    // Triplets (row, column, value), made into the matrix in one go.
    std::vector<int> rowOf, colOf;
    std::vector<double> valueOf;
    const auto put = [&](int row, size_t column, double value) {
        rowOf.push_back(row);
        colOf.push_back(int(column));
        valueOf.push_back(value);
    };
    for (size_t j = 0; j < arcs; ++j) {
        const Arc& a = g.arcs[j];
        put(a.from, j, -1);
        put(a.to, j, 1);
        if (a.type >= 0) {
            colUpper[j] = in.demand[size_t(a.type)];
            put(nodeRows + a.type, j, 1);
        }
    }
    for (size_t s = 0; s < in.capacity.size(); ++s) {
        const size_t j = arcs + s;
        objective[j] = double(in.cost[s] / step);
        if (g.stockNode[s] < 0) {
            colUpper[j] = 0;
            continue;
        }
        if (in.available[s] >= 0)
            colUpper[j] = in.available[s];
        put(g.stockNode[s], j, -1);
        put(0, j, 1);
    }
    CoinPackedMatrix matrix(true, rowOf.data(), colOf.data(), valueOf.data(), CoinBigIndex(valueOf.size()));
    matrix.setDimensions(nodeRows + int(m), int(columns));

    OsiClpSolverInterface solver;
    solver.messageHandler()->setLogLevel(0);
    solver.loadProblem(matrix, colLower.data(), colUpper.data(), objective.data(), rowLower.data(), rowUpper.data());
    for (size_t j = 0; j < columns; ++j)
        solver.setInteger(int(j));

    const double seconds = std::max(0.0, std::chrono::duration<double>(deadline - Clock::now()).count());
    const StopCheck check{deadline, stop};
    solver.getModelPtr()->setMaximumSeconds(seconds);
    LpStopHandler lpHandler(check);
    solver.getModelPtr()->passInEventHandler(&lpHandler);
    CbcModel model(solver);
    model.setLogLevel(0);
    model.messageHandler()->setLogLevel(0);
    model.setUseElapsedTime(true);
    model.setMaximumSeconds(seconds);
    model.setNumberThreads(0);
    StopHandler handler(check);
    model.passInEventHandler(&handler);

    // Cuts and the costlier heuristics were measured to slow the root more
    // than they help on these graphs; rounding and diving find the plans.
    CbcRounding rounding(model);
    model.addHeuristic(&rounding);
    CbcHeuristicDiveCoefficient dive(model);
    model.addHeuristic(&dive);

    // The plan to beat: its flow is CBC's first solution and cutoff.
    i64 startCost = 0;
    for (const FilledBar& b : start)
        startCost += in.cost[size_t(b.stock)] / step;
    if (!start.empty()) {
        const std::vector<double> x = flowOf(g, in, start);
        if (!x.empty())
            model.setBestSolution(x.data(), int(columns), double(startCost), false);
    }
    // Costs are whole steps: a better plan is at least one step cheaper. Not
    // a hair less than one: an LP bound of 167.0000002 against a plan of 168
    // would then cut off the plans of 167 and "prove" 168.
    model.setCutoffIncrement(0.9);
    model.branchAndBound();

    const double* best = model.bestSolution();
    if (best)
        result.bars = barsOf(g, in, best);
    // Only a finished search proves a bound: CBC's best possible value of a
    // stopped run can be the plan it started from.
    result.proven = best && model.isProvenOptimal() && !*check.stopped;
    if (result.proven)
        result.bound = std::round(model.getObjValue()) * double(step);
    return result;
}

} // namespace cutting
