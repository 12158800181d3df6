#pragma once
// The exact last step of the planner: the arc-flow model of the cutting
// problem (one node per length a bar can be filled to, one arc per piece
// placed there, loss arcs between neighbouring nodes, a return arc per stock
// length that closes the flow and counts its bars), solved as an integer
// program by COIN-OR CBC. Every bar is a path from 0 to its stock's node, so
// an integer flow is a plan and the model's optimum is the problem's.
//
// The graph is kept small the usual ways: pieces are placed longest first
// (a path only takes a piece after the longer ones), each type at most as
// often as it is needed or fits a bar, and only the lengths such paths reach
// are nodes.
#include "BarFilling.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace cutting {

struct ArcFlowInput {
    std::vector<std::int64_t> weights;   // per piece type: length + kerf, in units
    std::vector<int> demand;             // per piece type
    std::vector<std::int64_t> capacity;  // per stock: length - trim + kerf, in units
    std::vector<int> available;          // per stock; < 0: as many as needed
    std::vector<std::int64_t> cost;      // per stock, > 0 for bought bars, 0 for remnants
};

struct ArcFlowResult {
    bool built = false;                  // the graph stayed within the arc limit
    std::size_t arcs = 0;
    std::vector<FilledBar> bars;         // the best plan found (cut down to the demand), or empty
    bool proven = false;                 // the search ended: `bars` is optimal
    double bound = 0;                    // when proven: the optimal cost, else 0
};

// Arcs past which the model is not built: CBC's root relaxation alone then
// takes longer than a group's time limit.
inline constexpr std::size_t kMaxArcFlowArcs = 15000;

// The arcs of the graph, or 0 when there would be more than `maxArcs`.
std::size_t arcFlowArcs(const ArcFlowInput& in, std::size_t maxArcs = kMaxArcFlowArcs);

// Solves the model until `deadline` or until `stop` says so (polled by CBC's
// event handler at every step and by CLP's after every simplex iteration). `start` is a complete plan the search
// must beat (its cost is CBC's first cutoff), so the result is never worse.
ArcFlowResult solveArcFlow(const ArcFlowInput& in, const std::vector<FilledBar>& start,
                           std::chrono::steady_clock::time_point deadline, const std::function<bool()>& stop,
                           std::size_t maxArcs = kMaxArcFlowArcs);

} // namespace cutting
