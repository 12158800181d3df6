#pragma once
// Cutting plans for a whole project: its cut pieces grouped by model and
// colour, each group planned on the model's stock lengths and the offcuts
// held for it, and a confirmed plan written back to the offcut stock.
//
// Reading and confirming use the database; planning does not, so a window
// can plan in a worker thread while the connection stays with it.
#include "cutting/CuttingPlan.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TDM;

// A model without stock lengths of its own is bought in bars of 6 m.
inline constexpr double kDefaultStockLength = 6000;

// The settings of 开料优化 a saw can have: 锯缝 and 端头切除 shorter than the
// shortest stock length (the given lengths, and the default bar that models
// without lengths are bought in), every price below cutting::kMaxStockPrice.
// The message naming the box, with the box ("kerf", "trim", "price") in
// *box; empty when they fit.
QString cutSettingsProblem(double kerf, double trim, const QList<double>& stockLengths, const QList<double>& prices,
                           QString* box = nullptr);

// Values given for one run in place of the stored ones (guardrailctl's
// options, the window's boxes).
struct CutPlanOptions {
    std::optional<double> kerf, trim, minRemnant, timeLimit;
    std::vector<double> stock;   // not empty: these new lengths for every model, without prices
    bool useRemnants = true;
};

// One model in one colour: what the planner gets, and what the plan is about.
struct ProjectCutGroup {
    int categoryID = 0;
    QString category;            // 扶手, 立柱, ...
    int mainmaterialID = 0;
    QString model;
    QString colour;
    cutting::Group group;        // named "<category> <model> <colour>"
};

struct ProjectCutInput {
    int projectID = 0;
    cutting::Settings settings;
    std::vector<ProjectCutGroup> groups;
};

// The project's groups in category, model and colour order; each piece is
// one result row (its suit order number as label). Throws DbError.
ProjectCutInput readProjectCutInput(TDM& dm, int projectID, const CutPlanOptions& options = {});

struct ProjectCutPlan {
    int projectID = 0;
    std::vector<ProjectCutGroup> groups;
    std::vector<cutting::Plan> plans;   // one per group planned, in the groups' order
    bool cancelled = false;             // groups after the last plan were not planned
    double minRemnant = 500;

    bool complete() const { return !cancelled && plans.size() == groups.size(); }
};

// Plans group after group; `progress(done, total)` is called before each
// group and at the end, `cancelled` is polled between and inside groups.
ProjectCutPlan planProjectCuts(const ProjectCutInput& input, const std::function<void(int, int)>& progress = {},
                               const std::function<bool()>& cancelled = {});

struct CutConfirmResult {
    bool ok = false;
    QString message;
    int remnantsTaken = 0;   // bars cut from the offcut stock
    int remnantsAdded = 0;   // reusable offcuts put into it
};

inline const QString kCutPlanIncompleteText = QStringLiteral("开料方案未计算完成，不能确认");
inline const QString kRemnantStockChangedText = QStringLiteral("余料库存已变化，请重新计算开料方案");
inline const QString kCutPlanConfirmedText = QStringLiteral("开料方案已确认：用去余料 %1 支，新增余料 %2 支");

// In one transaction: the offcuts the plan cuts leave the stock, every
// reusable remnant of the plan enters it, and the plan is kept as the
// project's confirmed plan (its labels are printed from it). Refused, with
// nothing changed, for an incomplete plan or when the stock no longer holds
// what the plan uses.
CutConfirmResult confirmCutPlan(TDM& dm, const ProjectCutPlan& plan);

// The plan last confirmed for the project: groups and patterns with the
// order number of every piece; nothing when none was confirmed. Throws DbError.
std::optional<ProjectCutPlan> readConfirmedCutPlan(TDM& dm, int projectID);
