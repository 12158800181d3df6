#pragma once
// Diving in the branch-and-price tree: the LP relaxation is solved by column
// generation, one bar of the pattern it uses most is fixed, and the LP of
// what is left is solved again, until the LP's own plan is whole. A fix
// after which the LP of the rest can no longer reach the goal is undone and
// the next pattern tried (limited discrepancy: at most a few such turns on
// any path, tried with 0, 1, 2, ... of them).
//
// On groups whose optimum is the LP bound rounded up (no-waste groups such
// as triplets, bars of few large pieces) this is what finds the plan: the
// LP of the rest tells at once when a fix leaves waste the plan cannot
// afford, where rounding several patterns at a time or filling bars one by
// one runs into it only at the end.
#include "ArcFlow.h"

#include <chrono>
#include <functional>
#include <vector>

namespace cutting {

struct DiveResult {
    std::vector<FilledBar> bars;   // a complete plan of cost <= the goal, or empty
    double lpBound = 0;            // a proven lower bound of the LP of the whole demand (its optimum, or
                                   // Farley's bound where pricing stopped before the end), rounded up to a
                                   // step of the costs; 0 when the root was not solved
};

// Looks for a plan costing at most `goal` (in the costs of `in`; raised to
// the LP bound when that is higher) and less than `beat` (the plan so far)
// until `deadline` or `stop`. `columns` are patterns to start from (a plan
// found so far, earlier column generations' pool).
DiveResult diveForPlan(const ArcFlowInput& in, const std::vector<FilledBar>& columns, std::int64_t goal,
                       std::int64_t beat, std::chrono::steady_clock::time_point deadline,
                       const std::function<bool()>& stop);

} // namespace cutting
