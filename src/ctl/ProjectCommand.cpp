// project add --user LOGIN --name N [--start YYYY-MM-DD] [--end YYYY-MM-DD]
//             [--desc D] [--remark R] [--use USE] [--drop CLASS]
#include "Ctl.h"

#include "data/Projects.h"
#include "work/CodeCheckWork.h"
#include "work/ProjectCheck.h"

namespace {

// The building-code settings of the options; absent ones keep the defaults.
CodeSettings codeSettingsOf(const CtlArgs& args)
{
    CodeSettings s;
    if (args.has("use")) {
        const auto use = buildingUseFromKey(args.value("use"));
        if (!use)
            throw CtlUsageError(QStringLiteral("--use must be residential, children, public or other"));
        s.use = *use;
    }
    if (args.has("drop")) {
        const auto drop = dropClassFromKey(args.value("drop"));
        if (!drop)
            throw CtlUsageError(QStringLiteral("--drop must be below24, above24 or roof"));
        s.drop = *drop;
    }
    return s;
}

} // namespace

int cmdProjectAdd(CtlContext& ctx, const CtlArgs& args)
{
    NewProject p;
    p.name = args.required("name").trimmed();
    // Absent dates are today, as the dialog's pickers start on today.
    p.startDate = args.dateValue("start", QDate::currentDate());
    p.endDate = args.dateValue("end", QDate::currentDate());
    const CodeSettings settings = codeSettingsOf(args);
    if (const QString problem = projectProblem(p); !problem.isEmpty())
        throw CtlError(problem);
    p.description = args.value("desc").trimmed();
    p.remark = args.value("remark").trimmed();

    // The signed-in user creates it, as 增加工程 does for the one logged in.
    const ProcResult r = insertProjectWithSettings(ctx.dm(), ctx.user().userID, p, settings);
    if (!r.ok())
        throw CtlError(kProcFailedText + (r.message.isEmpty() ? QString() : ": " + r.message));
    printJson({{"projectID", r.out.value("@returnProjectID").toInt()}});
    return 0;
}
