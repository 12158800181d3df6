#include "CuttingTestUtil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace cutting_test {

std::string checkPlan(const cutting::Group& group, const cutting::Plan& plan)
{
    std::ostringstream err;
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
        if (std::abs(cutting::barRemnant(pat.stock, lengths, group.settings) - pat.remnant) > 1e-6)
            err << "remnant " << pat.remnant << " is wrong; ";
        for (double l : lengths)
            got[l] += pat.count;
        (pat.remnantStock ? remnantBars : bars) += pat.count;
    }
    for (auto& [l, n] : want)
        if (n != got[l])
            err << "length " << l << ": demand " << n << ", cut " << got[l] << "; ";
    for (auto& [l, n] : got)
        if (!want.count(l))
            err << "length " << l << " cut but not asked for; ";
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
        const int parts = std::max(1, std::min(n, int(room / shortest)));
        room = stock - settings.trim - (parts - 1) * settings.kerf;
        // Cut points on the grid, every piece at least `shortest`.
        const int slack = int(room - parts * shortest) / grid;
        std::uniform_int_distribution<int> at(0, slack);
        std::vector<int> cuts{0, slack};
        for (int i = 1; i < parts; ++i)
            cuts.push_back(at(rng));
        std::sort(cuts.begin(), cuts.end());
        double used = 0;
        for (int i = 0; i < parts; ++i) {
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

} // namespace cutting_test
