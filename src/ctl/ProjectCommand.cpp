// project add --user LOGIN --name N [--start YYYY-MM-DD] [--end YYYY-MM-DD]
//             [--desc D] [--remark R]
#include "Ctl.h"

#include "data/Projects.h"
#include "work/ProjectCheck.h"

int cmdProjectAdd(CtlContext& ctx, const CtlArgs& args)
{
    NewProject p;
    p.name = args.required("name").trimmed();
    // Absent dates are today, as the dialog's pickers start on today.
    p.startDate = args.dateValue("start", QDate::currentDate());
    p.endDate = args.dateValue("end", QDate::currentDate());
    if (const QString problem = projectProblem(p); !problem.isEmpty())
        throw CtlError(problem);
    p.description = args.value("desc").trimmed();
    p.remark = args.value("remark").trimmed();

    // The signed-in user creates it, as 增加工程 does for the one logged in.
    const ProcResult r = insertProject(ctx.dm(), ctx.user().userID, p);
    if (!r.ok())
        throw CtlError(kProcFailedText + (r.message.isEmpty() ? QString() : ": " + r.message));
    printJson({{"projectID", r.out.value("@returnProjectID").toInt()}});
    return 0;
}
