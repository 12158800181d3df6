#include "ProjectCutting.h"

#include "data/CuttingData.h"
#include "data/DM.h"

#include <QMap>
#include <algorithm>
#include <utility>

QString cutSettingsProblem(double kerf, double trim, const QList<double>& stockLengths, const QList<double>& prices,
                           QString* box)
{
    const auto refuse = [box](const char* name, const QString& message) {
        if (box)
            *box = QString::fromLatin1(name);
        return message;
    };
    double shortest = kDefaultStockLength;
    for (double length : stockLengths)
        shortest = std::min(shortest, length);
    if (kerf >= shortest)
        return refuse("kerf", QStringLiteral("锯缝必须小于最短的定尺长度（%1）").arg(shortest));
    if (trim >= shortest)
        return refuse("trim", QStringLiteral("端头切除必须小于最短的定尺长度（%1）").arg(shortest));
    for (double price : prices)
        if (!(price < cutting::kMaxStockPrice))
            return refuse("price", QStringLiteral("单价必须小于%1").arg(qint64(cutting::kMaxStockPrice)));
    return {};
}

namespace {

cutting::Settings settingsFor(const CutSettingsRow& stored, const CutPlanOptions& o)
{
    cutting::Settings s;
    s.kerf = o.kerf.value_or(stored.kerf);
    s.trim = o.trim.value_or(stored.trim);
    s.minRemnant = o.minRemnant.value_or(stored.minRemnant);
    s.timeLimitSeconds = o.timeLimit.value_or(stored.timeLimit);
    return s;
}

std::vector<cutting::Stock> newStockFor(int mainmaterialID, const QList<StockLengthRow>& stored,
                                        const CutPlanOptions& o)
{
    std::vector<cutting::Stock> out;
    if (!o.stock.empty()) {
        for (double l : o.stock)
            out.emplace_back(l);
        return out;
    }
    for (const auto& r : stored)
        if (r.mainmaterialID == mainmaterialID)
            out.emplace_back(r.length, r.price);
    if (out.empty())
        out.emplace_back(kDefaultStockLength);
    return out;
}

// The offcut stock of each model and colour, longest first, read in one
// statement rather than one per group.
using RemnantsByGroup = QMap<std::pair<int, QString>, QList<RemnantRow>>;

RemnantsByGroup remnantsByGroup(TDM& dm)
{
    RemnantsByGroup out;
    for (const auto& r : readRemnants(dm))
        out[{r.mainmaterialID, r.colour}].prepend(r);   // read shortest first
    return out;
}

void addRemnantStock(const RemnantsByGroup& remnants, ProjectCutGroup& g)
{
    for (const auto& r : remnants.value({g.mainmaterialID, g.colour})) {
        cutting::Stock s(r.length);
        s.available = r.count;
        s.remnant = true;
        g.group.stock.push_back(s);
    }
}

bool sameGroup(const ProjectCutGroup& g, const CutPieceRow& r)
{
    return g.categoryID == r.categoryID && g.mainmaterialID == r.mainmaterialID && g.colour == r.colour;
}

} // namespace

ProjectCutInput readProjectCutInput(TDM& dm, int projectID, const CutPlanOptions& options)
{
    ProjectCutInput in;
    in.projectID = projectID;
    in.settings = settingsFor(readCutSettings(dm), options);
    const QList<StockLengthRow> stock = readStockLengths(dm);
    const RemnantsByGroup remnants = options.useRemnants ? remnantsByGroup(dm) : RemnantsByGroup();
    for (const auto& r : readCutPieces(dm, projectID)) {
        if (in.groups.empty() || !sameGroup(in.groups.back(), r)) {
            ProjectCutGroup g{r.categoryID, r.category, r.mainmaterialID, r.model, r.colour, {}};
            g.group.name = QStringList{r.category, r.model, r.colour}.join(' ').trimmed().toStdString();
            g.group.settings = in.settings;
            g.group.stock = newStockFor(r.mainmaterialID, stock, options);
            if (options.useRemnants)
                addRemnantStock(remnants, g);
            in.groups.push_back(std::move(g));
        }
        in.groups.back().group.pieces.push_back({r.size, r.count, r.suitOrderNum.toStdString()});
    }
    return in;
}

ProjectCutPlan planProjectCuts(const ProjectCutInput& input, const std::function<void(int, int)>& progress,
                               const std::function<bool()>& cancelled)
{
    ProjectCutPlan out;
    out.projectID = input.projectID;
    out.groups = input.groups;
    out.minRemnant = input.settings.minRemnant;
    const int total = int(input.groups.size());
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total);
        if (cancelled && cancelled()) {
            out.cancelled = true;
            return out;
        }
        out.plans.push_back(cutting::planGroup(input.groups[size_t(i)].group, cancelled));
        if (out.plans.back().cancelled) {
            // A cancelled group still has a complete plan, but not a searched one.
            out.cancelled = true;
            return out;
        }
    }
    if (progress)
        progress(total, total);
    return out;
}

CutConfirmResult confirmCutPlan(TDM& dm, const ProjectCutPlan& plan)
{
    CutConfirmResult r;
    if (!plan.complete()) {
        r.message = kCutPlanIncompleteText;
        return r;
    }
    Transaction tx(dm);
    for (size_t i = 0; i < plan.plans.size(); ++i) {
        const ProjectCutGroup& g = plan.groups[i];
        for (const auto& p : plan.plans[i].patterns) {
            if (p.remnantStock) {
                if (!takeRemnants(dm, g.mainmaterialID, g.colour, p.stock, p.count)) {
                    r.message = kRemnantStockChangedText;
                    return r;   // rolls back what was taken so far
                }
                r.remnantsTaken += p.count;
            }
            if (p.reusable) {
                addRemnants(dm, g.mainmaterialID, g.colour, p.remnant, p.count);
                r.remnantsAdded += p.count;
            }
        }
    }
    tx.commit();
    r.ok = true;
    r.message = kCutPlanConfirmedText.arg(r.remnantsTaken).arg(r.remnantsAdded);
    return r;
}
