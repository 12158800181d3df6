// project add --user LOGIN --name N [--start YYYY-MM-DD] [--end YYYY-MM-DD]
//             [--desc D] [--remark R]
#include "Ctl.h"

#include "data/Projects.h"
#include "work/ProjectCheck.h"

namespace {

QDate dateOption(const CtlArgs& args, const QString& name)
{
    if (!args.has(name))
        return QDate::currentDate();   // as the dialog's pickers start on today
    const QDate d = QDate::fromString(args.value(name).trimmed(), Qt::ISODate);
    if (!d.isValid())
        throw CtlError(QStringLiteral("--%1 must be a date YYYY-MM-DD").arg(name));
    return d;
}

} // namespace

int cmdProjectAdd(CtlContext& ctx, const CtlArgs& args)
{
    NewProject p;
    p.name = args.required("name").trimmed();
    p.startDate = dateOption(args, "start");
    p.endDate = dateOption(args, "end");
    if (const QString problem = projectProblem(p); !problem.isEmpty())
        throw CtlError(problem);
    p.description = args.value("desc").trimmed();
    p.remark = args.value("remark").trimmed();

    // The signed-in user creates it, as 增加工程 does for the one logged in.
    const ProcResult r = insertProject(ctx.dm(), ctx.user().userID, p);
    if (!r.ok())
        throw CtlError(kProcFailedText + (r.message.isEmpty() ? QString() : ": " + r.message));
    printLine("{\"projectID\": " + QByteArray::number(r.out.value("@returnProjectID").toInt()) + "}");
    return 0;
}
