#include "ProjectCutting.h"

#include "data/CuttingData.h"
#include "data/DM.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

namespace {

// What a confirmed plan keeps: the groups and what is cut from each bar.
QJsonObject patternJson(const cutting::Pattern& p)
{
    QJsonArray cuts, bars;
    for (const cutting::Cut& c : p.cuts)
        cuts.append(c.length);
    for (const auto& labels : p.barLabels) {
        QJsonArray bar;
        for (const std::string& l : labels)
            bar.append(QString::fromStdString(l));
        bars.append(bar);
    }
    return {{"stock", p.stock}, {"fromRemnant", p.remnantStock}, {"count", p.count}, {"cuts", cuts},
            {"remnant", p.remnant}, {"reusable", p.reusable}, {"barLabels", bars}};
}

cutting::Pattern patternOf(const QJsonObject& o)
{
    cutting::Pattern p;
    p.stock = o.value("stock").toDouble();
    p.remnantStock = o.value("fromRemnant").toBool();
    p.count = o.value("count").toInt();
    p.remnant = o.value("remnant").toDouble();
    p.reusable = o.value("reusable").toBool();
    for (const QJsonValue& c : o.value("cuts").toArray())
        p.cuts.push_back({c.toDouble(), {}});
    for (const QJsonValue& bar : o.value("barLabels").toArray()) {
        std::vector<std::string> labels;
        for (const QJsonValue& l : bar.toArray())
            labels.push_back(l.toString().toStdString());
        p.barLabels.push_back(std::move(labels));
    }
    return p;
}

QString confirmedPlanJson(const ProjectCutPlan& plan)
{
    QJsonArray groups;
    for (size_t i = 0; i < plan.groups.size(); ++i) {
        const ProjectCutGroup& g = plan.groups[i];
        QJsonArray patterns;
        for (const cutting::Pattern& p : plan.plans[i].patterns)
            patterns.append(patternJson(p));
        groups.append(QJsonObject{{"categoryID", g.categoryID}, {"category", g.category},
                                  {"mainmaterialID", g.mainmaterialID}, {"model", g.model}, {"colour", g.colour},
                                  {"name", QString::fromStdString(g.group.name)}, {"patterns", patterns}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"minRemnant", plan.minRemnant}, {"groups", groups}}).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<ProjectCutPlan> readConfirmedCutPlan(TDM& dm, int projectID)
{
    const QString text = readConfirmedCutPlanText(dm, projectID);
    if (text.isEmpty())
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    ProjectCutPlan plan;
    plan.projectID = projectID;
    plan.minRemnant = o.value("minRemnant").toDouble(plan.minRemnant);
    for (const QJsonValue& gv : o.value("groups").toArray()) {
        const QJsonObject go = gv.toObject();
        ProjectCutGroup g;
        g.categoryID = go.value("categoryID").toInt();
        g.category = go.value("category").toString();
        g.mainmaterialID = go.value("mainmaterialID").toInt();
        g.model = go.value("model").toString();
        g.colour = go.value("colour").toString();
        g.group.name = go.value("name").toString().toStdString();
        cutting::Plan p;
        p.group = g.group.name;
        for (const QJsonValue& pv : go.value("patterns").toArray()) {
            p.patterns.push_back(patternOf(pv.toObject()));
            (p.patterns.back().remnantStock ? p.remnantBars : p.bars) += p.patterns.back().count;
        }
        plan.groups.push_back(std::move(g));
        plan.plans.push_back(std::move(p));
    }
    return plan;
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
    saveConfirmedCutPlanText(dm, plan.projectID, confirmedPlanJson(plan));
    tx.commit();
    r.ok = true;
    r.message = kCutPlanConfirmedText.arg(r.remnantsTaken).arg(r.remnantsAdded);
    return r;
}
