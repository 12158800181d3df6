// bind --project ID --part ID --nodes N --per-node M [--group G]
// bind --bill ID --part ID
// authorize() has checked that the project (or the bill's) exists and is the user's.
#include "Ctl.h"

#include "core/PartsBinding.h"
#include "data/Bindings.h"

namespace {

// A node count or per-node quantity: a whole number, 0 or more.
int countOption(const CtlArgs& args, const QString& name)
{
    bool ok = false;
    const int v = args.required(name).trimmed().toInt(&ok);
    if (!ok || v < 0)
        throw CtlUsageError(QStringLiteral("--%1 must be a whole number, 0 or more").arg(name));
    return v;
}

int bindToProject(CtlContext& ctx, const CtlArgs& args, int part)
{
    if (args.has("bill"))
        throw CtlUsageError(QStringLiteral("--project and --bill cannot be given together"));
    const int project = args.intValue("project");
    const int nodes = countOption(args, "nodes");
    const int perNode = countOption(args, "per-node");
    const QString group = args.value("group", QStringLiteral("其他")).trimmed();
    if (!bindGroups().contains(group))
        throw CtlUsageError("--group must be one of " + bindGroups().join(", "));
    const std::optional<long long> total = bindingUseCount(QString::number(nodes), QString::number(perNode));

    TDM& dm = ctx.dm();
    if (!partIDExists(dm, part))
        throw CtlError(QStringLiteral("no part with ID %1").arg(part));
    ProjectBinding b;
    b.partsID = QString::number(part);
    b.projectID = project;
    b.bindmode = group;
    b.UseCount = QString::number(*total);
    int id = 0;
    const BindOutcome outcome = bindPartToProject(dm, b, &id);
    if (outcome != BindOutcome::Bound)
        throw CtlError(bindOutcomeMessage(outcome));
    printJson({{"mountBindPartsID", id}, {"UseCount", qint64(*total)}});
    return 0;
}

int bindToBill(CtlContext& ctx, const CtlArgs& args, int part)
{
    for (const char* projectOnly : {"nodes", "per-node", "group"})
        if (args.has(projectOnly))
            throw CtlUsageError(QStringLiteral("--%1 is for a project binding (--project)").arg(projectOnly));
    const int bill = args.intValue("bill");
    TDM& dm = ctx.dm();
    if (!partIDExists(dm, part))
        throw CtlError(QStringLiteral("no part with ID %1").arg(part));
    // The dialog offers only unbound parts; a script is told instead, also
    // when another client bound the part since the check.
    const QString alreadyBound = QStringLiteral("part %1 is already bound to bill %2").arg(part).arg(bill);
    if (billBindingExists(dm, bill, part) || !bindPartsToBill(dm, bill, {part}).isEmpty())
        throw CtlError(alreadyBound);
    printJson({{"DetailBillID", bill}, {"partsID", part}});
    return 0;
}

} // namespace

int cmdBind(CtlContext& ctx, const CtlArgs& args)
{
    const int part = args.intValue("part");
    if (args.has("project"))
        return bindToProject(ctx, args, part);
    if (args.has("bill"))
        return bindToBill(ctx, args, part);
    throw CtlUsageError(QStringLiteral("give --project (a project binding) or --bill (a bill binding)"));
}
