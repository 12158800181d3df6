// cutplan: stock-bar cutting plans for groups of pieces given as JSON Lines,
// or for the pieces of a project.
#include "Ctl.h"
#include "CutplanJson.h"
#include "LayoutJson.h"

#include "data/Lookups.h"
#include "data/Users.h"
#include "data/Workspace.h"
#include "work/ProjectCutting.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cmath>
#include <fstream>
#include <iostream>

namespace {

// One output line for one input line; false when it is an error line.
bool planLine(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        printLine(cutErrorLine({}, QStringLiteral("not valid JSON: %1").arg(parseError.errorString())));
        return false;
    }
    if (!doc.isObject()) {
        printLine(cutErrorLine({}, QStringLiteral("each line must be a JSON object")));
        return false;
    }
    const QJsonObject o = doc.object();
    try {
        const cutting::Plan plan = cutting::planGroup(readCutGroup(o));
        printLine(cutPlanLine(plan));
        return plan.error.empty();
    } catch (const JsonInputError& e) {
        printLine(cutErrorLine(o.value("group").toString(), e.message));
        return false;
    }
}

// A number option: absent gives nothing; a value below `least` (or one that
// is no number) is refused rather than planned with a default.
std::optional<double> numberOption(const CtlArgs& args, const QString& name, double least, bool leastAllowed)
{
    if (!args.has(name))
        return {};
    bool ok = false;
    const double v = args.value(name).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < least || (!leastAllowed && v == least))
        throw CtlUsageError(QStringLiteral("--%1 must be a number %2 %3")
                                .arg(name, leastAllowed ? QStringLiteral(">=") : QStringLiteral(">"))
                                .arg(least));
    return v;
}

std::vector<double> stockOption(const CtlArgs& args)
{
    std::vector<double> out;
    if (!args.has("stock"))
        return out;
    for (const QString& part : args.value("stock").split(',')) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v <= 0)
            throw CtlUsageError(QStringLiteral("--stock must be lengths > 0 separated by commas"));
        out.push_back(v);
    }
    return out;
}

CutPlanOptions projectOptions(const CtlArgs& args)
{
    CutPlanOptions o;
    o.kerf = numberOption(args, "kerf", 0, true);
    o.trim = numberOption(args, "trim", 0, true);
    o.minRemnant = numberOption(args, "min-remnant", 0, true);
    o.timeLimit = numberOption(args, "time-limit", 0, false);
    o.stock = stockOption(args);
    return o;
}

// The project as its user sees it.
int planProject(CtlContext& ctx, const CtlArgs& args)
{
    const CutPlanOptions options = projectOptions(args);
    // authorize() has checked that the project exists and is the user's.
    const ProjectCutPlan plan = planProjectCuts(readProjectCutInput(ctx.dm(), args.intValue("project"), options));
    bool allPlanned = true;
    for (const auto& p : plan.plans) {
        printLine(cutPlanLine(p));
        allPlanned = allPlanned && p.error.empty();
    }
    return allPlanned ? 0 : 1;
}

} // namespace

int cmdCutplan(CtlContext& ctx, const CtlArgs& args)
{
    if (args.has("project")) {
        if (args.has("pieces"))
            throw CtlUsageError(QStringLiteral("cutplan takes --pieces or --project, not both"));
        return planProject(ctx, args);
    }
    for (const char* projectOnly : {"user", "kerf", "trim", "stock", "min-remnant", "time-limit"})
        if (args.has(projectOnly))
            throw CtlUsageError(QStringLiteral("--%1 belongs to --project").arg(projectOnly));
    const QString source = args.value("pieces");
    if (source.isEmpty())
        throw CtlUsageError(QStringLiteral("cutplan needs --pieces FILE (or - for stdin) or --project ID"));
    InputLines input(source);
    bool allPlanned = true;
    QByteArray bytes;
    while (input.next(bytes)) {
        if (!bytes.isEmpty())   // a blank line is no group
            allPlanned = planLine(bytes) && allPlanned;
    }
    return allPlanned ? 0 : 1;
}
