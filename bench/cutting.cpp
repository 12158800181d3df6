// The cutting planner on instances made by cutting whole bars with no waste,
// so the optimum is known: the share of plans that reach it, how far the
// others are off, and the time per group. Counters, not timings, are the
// figures that matter here.
#include "cutting/CuttingPlan.h"
#include "cutting/CuttingTestUtil.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// What every planned group adds to a benchmark's figures.
struct Tally {
    int groups = 0, savedOnFfd = 0;
    double seconds = 0, slowest = 0;

    void add(const cutting::Plan& p)
    {
        ++groups;
        savedOnFfd += p.firstFitBars - p.bars;
        seconds += p.seconds;
        slowest = std::max(slowest, p.seconds);
    }
    void report(benchmark::State& state) const
    {
        state.counters["barsSavedOnFfd"] = savedOnFfd;
        state.counters["meanSeconds"] = seconds / std::max(1, groups);
        state.counters["maxSeconds"] = slowest;
    }
};

// Args: grid of the cut points (mm), time limit per group (ms), instances.
void noWasteInstances(benchmark::State& state)
{
    const int grid = int(state.range(0));
    const double limit = double(state.range(1)) / 1000.0;
    const int instances = int(state.range(2));
    const cutting::Settings settings{3, 10, 500, limit};
    for (auto _ : state) {
        std::mt19937 rng(2026);
        std::uniform_int_distribution<int> pieces(50, 500);
        int hit = 0, worst = 0, pieceMin = 1 << 30, pieceMax = 0, ffdHit = 0;
        Tally tally;
        for (int n = 0; n < instances; ++n) {
            // About four pieces per bar; the count of pieces is what varies.
            const int bars = std::max(1, pieces(rng) / 4);
            const cutting::Group g = cutting_test::noWasteInstance(rng, bars, 6000, 200, settings, grid);
            const cutting::Plan p = cutting::planGroup(g);
            if (!p.error.empty()) {
                state.SkipWithError(p.error.c_str());
                return;
            }
            int count = 0;
            for (const cutting::Piece& pc : g.pieces)
                count += pc.count;
            pieceMin = std::min(pieceMin, count);
            pieceMax = std::max(pieceMax, count);
            hit += p.bars == bars;
            ffdHit += p.firstFitBars == bars;
            worst = std::max(worst, p.bars - bars);
            tally.add(p);
        }
        tally.report(state);
        state.counters["optimumShare"] = double(hit) / instances;
        state.counters["ffdOptimumShare"] = double(ffdHit) / instances;
        state.counters["worstBarsAbove"] = worst;
        state.counters["piecesMin"] = pieceMin;
        state.counters["piecesMax"] = pieceMax;
    }
}

// Groups shaped like a project's: few distinct lengths, many of each (a
// model in one colour over many bills). Optimum unknown: the figures are the
// share proven optimal, the mean gap to the bound and the bars saved on FFD.
// Args: groups, time limit per group (ms).
void projectLikeGroups(benchmark::State& state)
{
    const int groups = int(state.range(0));
    const cutting::Settings settings{3, 10, 500, double(state.range(1)) / 1000.0};
    for (auto _ : state) {
        std::mt19937 rng(5000);
        std::uniform_int_distribution<int> kinds(2, 15), length(300, 3000), count(1, 120);
        int proven = 0, gapBars = 0, ffdBars = 0;
        Tally tally;
        for (int n = 0; n < groups; ++n) {
            cutting::Group g;
            g.stock = {{6000}};
            g.settings = settings;
            for (int k = kinds(rng); k > 0; --k)
                g.pieces.push_back({double(length(rng)), count(rng), std::to_string(k)});
            const cutting::Plan p = cutting::planGroup(g);
            proven += p.optimal;
            gapBars += p.bars - p.lowerBound;
            ffdBars += p.firstFitBars;
            tally.add(p);
        }
        tally.report(state);
        state.counters["provenOptimalShare"] = double(proven) / groups;
        state.counters["meanGapBars"] = double(gapBars) / groups;
        state.counters["ffdBars"] = ffdBars;
    }
}

} // namespace

BENCHMARK(projectLikeGroups)->ArgNames({"groups", "limitMs"})->Args({100, 1000})->Iterations(1)->Unit(benchmark::kSecond);

// 200 instances of 50-500 pieces: cut points on a 10 mm grid with one and
// five seconds per group, and at every millimetre with one.
BENCHMARK(noWasteInstances)
    ->ArgNames({"grid", "limitMs", "instances"})
    ->Args({10, 1000, 200})
    ->Args({10, 5000, 200})
    ->Args({1, 1000, 200})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

namespace {

// The classic families (see CuttingTestUtil.h), kerf and trim 0: the share
// of plans proven optimal in the time limit, the share at the optimum where
// the construction knows it, the mean gap to the bound in bars.
// Args: family, pieces, time limit per group (ms), instances, exact step on.
void classicFamilies(benchmark::State& state)
{
    const auto family = cutting_test::Family(state.range(0));
    const int pieces = int(state.range(1));
    const double limit = double(state.range(2)) / 1000.0;
    const int instances = int(state.range(3));
    state.SetLabel(cutting_test::familyName(family));
    for (auto _ : state) {
        std::mt19937 rng(1994 + pieces);
        int proven = 0, atKnown = 0, knownCount = 0, gapBars = 0;
        Tally tally;
        for (int n = 0; n < instances; ++n) {
            int known = 0;
            cutting::Group g = cutting_test::familyInstance(family, rng, pieces, limit, &known);
            g.settings.exactStep = state.range(4) != 0;
            const cutting::Plan p = cutting::planGroup(g);
            if (!p.error.empty()) {
                state.SkipWithError(p.error.c_str());
                return;
            }
            proven += p.optimal;
            gapBars += p.bars - p.lowerBound;
            if (known > 0) {
                ++knownCount;
                atKnown += p.bars == known;
            }
            tally.add(p);
        }
        tally.report(state);
        state.counters["provenOptimalShare"] = double(proven) / instances;
        state.counters["meanGapBars"] = double(gapBars) / instances;
        if (knownCount > 0)
            state.counters["knownOptimumShare"] = double(atKnown) / knownCount;
    }
}

} // namespace

// 20 instances per size as the classic sets have; 1 s per group, and the
// triplets again with 10 s. The last argument 0 runs the heuristics alone.
BENCHMARK(classicFamilies)
    ->ArgNames({"family", "pieces", "limitMs", "instances", "exact"})
    ->Args({0, 120, 1000, 20, 1})
    ->Args({0, 250, 1000, 20, 1})
    ->Args({0, 500, 1000, 20, 1})
    ->Args({0, 1000, 1000, 20, 1})
    ->Args({1, 60, 1000, 20, 1})
    ->Args({1, 120, 1000, 20, 1})
    ->Args({1, 249, 1000, 20, 1})
    ->Args({1, 501, 1000, 20, 1})
    ->Args({1, 249, 10000, 20, 1})
    ->Args({1, 501, 10000, 20, 1})
    ->Args({2, 200, 1000, 20, 1})
    ->Args({3, 100, 1000, 20, 1})
    ->Args({3, 120, 1000, 20, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
