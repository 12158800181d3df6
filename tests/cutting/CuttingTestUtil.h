#pragma once
// Shared by the planner's tests and benchmark: checks that a plan is a real
// cutting of its group, and instances whose optimum is known by construction.
#include "cutting/ArcFlow.h"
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

// A group in whole millimetres as the exact model and the dive see it: a
// piece weighs its length and one kerf, a bar holds its length less the
// trim plus one kerf. stockAndCost: (length, cost) per stock, unlimited.
cutting::ArcFlowInput modelOf(const std::vector<int>& pieces, const std::vector<std::pair<int, int>>& stockAndCost,
                              int kerf, int trim);
// The least cost of cutting every piece (at most about 12), over every way
// of splitting them into bars, each bar on its cheapest stock that holds it.
std::int64_t exhaustiveCost(const std::vector<int>& pieces, const std::vector<std::pair<int, int>>& stockAndCost,
                            int kerf, int trim);
std::int64_t costOf(const cutting::ArcFlowInput& in, const std::vector<cutting::FilledBar>& bars);
// Empty when every bar holds its pieces and every piece is cut exactly as
// often as asked; otherwise what is wrong.
std::string exactCuttingProblem(const cutting::ArcFlowInput& in, const std::vector<cutting::FilledBar>& bars);

// Groups of 5-11 pieces, small enough for exhaustiveCost, `rounds` of each
// kind: one length on a bare saw, kerf and trim, two lengths by length or
// by price, long pieces (one a bar), three a bar, a bar of 100 m.
struct SmallGroup {
    std::string name;
    std::vector<int> pieces;
    std::vector<std::pair<int, int>> stock;   // length, cost
    int kerf = 0, trim = 0;
};
std::vector<SmallGroup> smallGroups(unsigned seed, int rounds);

// Instance families of the classic one-dimensional cutting benchmarks, made
// here with the same character (kerf and trim 0, one stock length):
//  uniform:  capacity 150, pieces 20-100 (optimum unknown);
//  triplets: capacity 1000, pieces 250-500, each bar of the optimum holds
//            exactly three pieces that fill it (optimum n/3 by construction);
//  large:    capacity 100000, pieces 20000-35000 (3-4 pieces a bar);
//  hard:     capacity 1000, pieces 150-200 (five or six a bar, so nearly
//            every bar has room for none more: the LP bound is tight and
//            rounding heuristics end a bar above it).
enum class Family { Uniform, Triplets, Large, Hard };
const char* familyName(Family f);
// An instance of about `pieces` pieces; `known` gets the optimum when the
// construction fixes it, else 0.
cutting::Group familyInstance(Family f, std::mt19937& rng, int pieces, double timeLimit, int* known = nullptr);

} // namespace cutting_test
