/*
 * Checks planner output against its group and builds test instances whose best answer is known or
 * can be found by brute force. checkPlan tallies each cut length over the patterns and compares
 * the tally with the demand, less the too-long pieces. exactCuttingProblem and costOf do the same
 * for filled bars of the integer model that modelOf builds. noWasteInstance and the triplets of
 * familyInstance fill every bar exactly, so their optimum is the bar count; exhaustiveCost finds
 * the optimum of a small group by dynamic programming over subsets. All random draws come from the
 * caller's seed or generator, so a run repeats for a given seed.
 */
#include "CuttingTestUtil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace cutting_test {

// Errors are gathered into one string, each ending in "; ", so a test sees every fault at once.
// Lengths are matched as exact doubles, so a cut must carry the very value the demand has.
std::string checkPlan(const cutting::Group& group, const cutting::Plan& plan)
{
    std::ostringstream err;
    // Net demand per length: pieces the plan sets aside as too long are subtracted, so a length
    // that is wholly too long wants 0 and must not be cut.
    std::map<double, int> want;
    for (const cutting::Piece& p : group.pieces)
        want[p.length] += p.count;
    for (const cutting::Piece& p : plan.tooLong)
        want[p.length] -= p.count;
    std::map<double, int> got;
    int bars = 0, remnantBars = 0;
    for (const cutting::Pattern& pat : plan.patterns) {
        std::vector<double> lengths;
        for (const cutting::Cut& c : pat.cuts)
            lengths.push_back(c.length);
        if (pat.count <= 0 || lengths.empty())
            err << "pattern of " << pat.stock << " has count " << pat.count << " and " << lengths.size() << " cuts; ";
        if (!cutting::fitsOnBar(pat.stock, lengths, group.settings))
            err << "pattern of " << pat.stock << " does not fit; ";
        // The remnant is recomputed from the pattern and compared within 1e-6 to absorb floating
        // rounding.
        if (std::abs(cutting::barRemnant(pat.stock, lengths, group.settings) - pat.remnant) > 1e-6)
            err << "remnant " << pat.remnant << " is wrong; ";
        for (double l : lengths)
            got[l] += pat.count;
        (pat.remnantStock ? remnantBars : bars) += pat.count;
    }
    // Reading got[l] inserts 0 for a length never cut; the next loop then finds that key in want
    // and skips it.
    for (auto& [l, n] : want)
        if (n != got[l])
            err << "length " << l << ": demand " << n << ", cut " << got[l] << "; ";
    for (auto& [l, n] : got)
        if (!want.count(l))
            err << "length " << l << " cut but not asked for; ";
    // Bars on remnant stock and on new stock are totalled apart, and both totals must equal the
    // plan's own counts.
    if (bars != plan.bars || remnantBars != plan.remnantBars)
        err << "bar counts " << plan.bars << "/" << plan.remnantBars << " differ from the patterns' " << bars << "/"
            << remnantBars << "; ";
    return err.str();
}

cutting::Group noWasteInstance(std::mt19937& rng, int bars, double stock, double shortest,
                               const cutting::Settings& settings, int grid)
{
    cutting::Group g;
    g.stock = {{stock}};
    g.settings = settings;
    std::map<double, int> counts;
    std::uniform_int_distribution<int> pieces(2, 6);
    for (int b = 0; b < bars; ++b) {
        // n pieces fill trim + sum + (n - 1) kerf = stock exactly.
        const int n = pieces(rng);
        double room = stock - settings.trim - (n - 1) * settings.kerf;
        // Fewer pieces are cut when n pieces of `shortest` cannot fit, but always at least one.
        const int parts = std::max(1, std::min(n, int(room / shortest)));
        // Room is recomputed with the kerfs of the pieces actually cut.
        room = stock - settings.trim - (parts - 1) * settings.kerf;
        // Cut points on the grid, every piece at least `shortest`.
        const int slack = int(room - parts * shortest) / grid;
        std::uniform_int_distribution<int> at(0, slack);
        // The bounds 0 and slack, plus parts - 1 random points, give parts gaps that sum to slack.
        std::vector<int> cuts{0, slack};
        for (int i = 1; i < parts; ++i)
            cuts.push_back(at(rng));
        std::sort(cuts.begin(), cuts.end());
        double used = 0;
        for (int i = 0; i < parts; ++i) {
            // Each piece is the shortest plus its gap in grid steps. In the grid 10 example the
            // gaps cover only 970, so the last piece absorbs the 5 mm lost when slack was rounded
            // down.
            double len = shortest + double(cuts[i + 1] - cuts[i]) * grid;
            if (i == parts - 1)
                len = room - used;   // takes the odd fraction of a millimetre
            used += len;
            ++counts[len];
        }
    }
    for (const auto& [len, n] : counts)
        g.pieces.push_back({len, n, ""});
    return g;
}

// Equal pieces merge into one weight with its demand, in order of first appearance. Adding one
// kerf to every piece and to each capacity lets k pieces fit exactly when trim + sum + (k - 1)
// kerfs stays within the stock length.
cutting::ArcFlowInput modelOf(const std::vector<int>& pieces, const std::vector<std::pair<int, int>>& stockAndCost,
                              int kerf, int trim)
{
    cutting::ArcFlowInput in;
    for (int l : pieces) {
        const auto at = std::find(in.weights.begin(), in.weights.end(), l + kerf);
        if (at != in.weights.end()) {
            ++in.demand[size_t(at - in.weights.begin())];
        } else {
            in.weights.push_back(l + kerf);
            in.demand.push_back(1);
        }
    }
    for (const auto& [length, cost] : stockAndCost) {
        in.capacity.push_back(length - trim + kerf);
        in.available.push_back(-1);
        in.cost.push_back(cost);
    }
    return in;
}

std::int64_t exhaustiveCost(const std::vector<int>& pieces, const std::vector<std::pair<int, int>>& stockAndCost,
                            int kerf, int trim)
{
    const int n = int(pieces.size());
    // A sentinel far above any real cost marks a subset that no stock can hold.
    const std::int64_t none = std::int64_t(1) << 50;
    std::vector<std::int64_t> barCost(size_t(1) << n, none), best(size_t(1) << n, none);
    for (unsigned mask = 1; mask < (1u << n); ++mask) {
        // Starting at trim - kerf makes k pieces use trim + sum + (k - 1) kerfs, the same rule as
        // the capacities built by modelOf.
        std::int64_t used = trim - kerf;
        for (int i = 0; i < n; ++i)
            if (mask & (1u << i))
                used += pieces[size_t(i)] + kerf;
        for (const auto& [length, cost] : stockAndCost)
            if (used <= length)
                barCost[mask] = std::min<std::int64_t>(barCost[mask], cost);
    }
    best[0] = 0;
    for (unsigned mask = 1; mask < (1u << n); ++mask) {
        // Only subsets containing the lowest remaining piece are tried as its bar, so each split
        // into bars is counted once rather than in every order. This keeps the work near 3^n, fine
        // for the 5-11 pieces of smallGroups.
        const unsigned low = mask & (~mask + 1);   // the bar of the lowest piece
        // The step sub = (sub - 1) & mask walks every non-empty subset of mask.
        for (unsigned sub = mask; sub; sub = (sub - 1) & mask)
            if ((sub & low) && barCost[sub] < none && best[mask ^ sub] < none)
                best[mask] = std::min(best[mask], barCost[sub] + best[mask ^ sub]);
    }
    // The result is still the sentinel when some piece fits no stock.
    return best[(1u << n) - 1];
}

// Sums the cost of each bar's stock; the stock index must lie within in.cost.
std::int64_t costOf(const cutting::ArcFlowInput& in, const std::vector<cutting::FilledBar>& bars)
{
    std::int64_t c = 0;
    for (const cutting::FilledBar& b : bars)
        c += in.cost[size_t(b.stock)];
    return c;
}

// Each bar's weight, which includes one kerf per piece, must stay within its stock's capacity. The
// totals per piece type must equal the demand exactly, neither more nor less.
std::string exactCuttingProblem(const cutting::ArcFlowInput& in, const std::vector<cutting::FilledBar>& bars)
{
    std::ostringstream err;
    std::vector<int> cut(in.demand.size(), 0);
    for (size_t b = 0; b < bars.size(); ++b) {
        std::int64_t w = 0;
        for (size_t i = 0; i < cut.size(); ++i) {
            w += in.weights[i] * bars[b].counts[i];
            cut[i] += bars[b].counts[i];
        }
        if (w > in.capacity[size_t(bars[b].stock)])
            err << "bar " << b << " holds " << w << " of " << in.capacity[size_t(bars[b].stock)] << "; ";
    }
    for (size_t i = 0; i < cut.size(); ++i)
        if (cut[i] != in.demand[i])
            err << "type " << i << ": demand " << in.demand[i] << ", cut " << cut[i] << "; ";
    return err.str();
}

// One generator, seeded once, feeds every group: the kinds in the order listed and the rounds
// within each. A seed therefore fixes the whole list, and each name carries its kind and round for
// traces.
std::vector<SmallGroup> smallGroups(unsigned seed, int rounds)
{
    struct Kind {
        const char* name;
        std::vector<std::pair<int, int>> stock;
        int kerf, trim;
        int low, high;   // piece lengths drawn between
    } kinds[] = {
        {"one length, bare saw", {{100, 1}}, 0, 0, 15, 60},
        {"kerf and trim", {{1000, 1}}, 3, 10, 150, 600},
        {"two lengths by length", {{1000, 1000}, {700, 700}}, 3, 10, 150, 600},
        {"two lengths by price", {{1000, 100}, {600, 45}}, 0, 5, 120, 550},
        {"long pieces, one a bar", {{100, 1}}, 2, 0, 40, 98},
        {"three a bar", {{1000, 1}}, 0, 0, 250, 500},
        {"a bar of 100 m", {{100000, 1}}, 0, 0, 20000, 35000},
    };
    std::mt19937 rng(seed);
    std::vector<SmallGroup> out;
    for (const Kind& k : kinds) {
        for (int round = 0; round < rounds; ++round) {
            std::uniform_int_distribution<int> len(k.low, k.high), count(5, 11);
            SmallGroup g{std::string(k.name) + " #" + std::to_string(round), {}, k.stock, k.kerf, k.trim};
            g.pieces.resize(size_t(count(rng)));
            for (int& l : g.pieces)
                l = len(rng);
            out.push_back(std::move(g));
        }
    }
    return out;
}

const char* familyName(Family f)
{
    switch (f) {
    case Family::Uniform: return "uniform";
    case Family::Triplets: return "triplets";
    case Family::Large: return "large";
    case Family::Hard: return "hard";
    }
    // Reached only for a value outside the four named ones.
    return "";
}

namespace {

// Lengths are grouped into one piece per distinct length, in ascending order. Kerf and trim are
// set to 0, with the given time limit.
cutting::Group bareGroup(double stock, const std::vector<int>& lengths, double timeLimit)
{
    cutting::Group g;
    g.stock = {{stock}};
    g.settings = {0, 0, 500, timeLimit};
    std::map<int, int> counts;
    for (int l : lengths)
        ++counts[l];
    for (const auto& [l, n] : counts)
        g.pieces.push_back({double(l), n, ""});
    return g;
}

std::vector<int> draws(std::mt19937& rng, int n, int low, int high)
{
    std::uniform_int_distribution<int> d(low, high);
    std::vector<int> out(static_cast<size_t>(n));
    for (int& v : out)
        v = d(rng);
    return out;
}

} // namespace

cutting::Group familyInstance(Family f, std::mt19937& rng, int pieces, double timeLimit, int* known)
{
    // known is cleared first, so every family but triplets reports 0.
    if (known)
        *known = 0;
    switch (f) {
    case Family::Uniform:
        return bareGroup(150, draws(rng, pieces, 20, 100), timeLimit);
    case Family::Triplets: {
        // Each bar: a piece of 380-490, a second of at least 250 that leaves
        // the third between 250 and 500, the third what fills the bar.
        std::vector<int> lengths;
        // The piece count is rounded down to a multiple of three, with at least one bar: 249
        // pieces give 83 bars.
        const int bars = std::max(1, pieces / 3);
        for (int b = 0; b < bars; ++b) {
            const int first = std::uniform_int_distribution<int>(380, 490)(rng);
            const int rest = 1000 - first;
            // With first at 400, rest is 600 and second falls in 250-300; if second is 280, the
            // third is 320. Because second is at most rest/2, the third is at least as long.
            // Because second is at least rest - 500, the third stays at or below 500, so the three
            // pieces fill 1000 exactly.
            const int second = std::uniform_int_distribution<int>(std::max(250, rest - 500), rest / 2)(rng);
            lengths.insert(lengths.end(), {first, second, rest - second});
        }
        if (known)
            *known = bars;
        return bareGroup(1000, lengths, timeLimit);
    }
    case Family::Large:
        return bareGroup(100000, draws(rng, pieces, 20000, 35000), timeLimit);
    case Family::Hard:
        return bareGroup(1000, draws(rng, pieces, 150, 200), timeLimit);
    }
    // Reached only for a Family value outside the four cases.
    return {};
}

} // namespace cutting_test
