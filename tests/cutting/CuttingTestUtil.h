#pragma once
// Shared by the planner's tests and benchmark: checks that a plan is a real
// cutting of its group, and instances whose optimum is known by construction.
#include "cutting/CuttingPlan.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace cutting_test {

// Empty when the plan cuts exactly the demand (every piece once, the too-long
// ones not at all) and every pattern obeys the bar rule with its stated
// remnant; otherwise what is wrong.
std::string checkPlan(const cutting::Group& group, const cutting::Plan& plan);

// Bars of `stock` cut with no waste at all: each bar is split into pieces
// (at least `shortest` long) whose lengths, kerfs and trim fill it exactly,
// cut at multiples of `grid` mm (1: nearly every piece has a length of its
// own; coarser grids repeat lengths as real orders do).
// The optimum is `bars` bars.
cutting::Group noWasteInstance(std::mt19937& rng, int bars, double stock, double shortest,
                               const cutting::Settings& settings, int grid = 1);

} // namespace cutting_test
