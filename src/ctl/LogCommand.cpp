#include "Ctl.h"

#include "data/Audit.h"
#include "data/Bindings.h"

#include <QJsonObject>
#include <limits>

namespace {

QJsonObject entryJson(const AuditRecord& r)
{
    return QJsonObject{
        {"id", double(r.auditID)},
        {"time", r.time.toString(Qt::ISODate)},
        {"user", r.logname},
        {"action", r.action},
        {"table", r.table},
        {"key", r.key},
        {"projectID", r.projectID},
        {"project", r.projectName},
        {"description", r.description},
    };
}

} // namespace

// log [--project ID] [--since DATE] --user LOGIN: the audit trail the user
// may read, one JSON object per line, oldest first.
int cmdLog(CtlContext& ctx, const CtlArgs& a)
{
    TDM& dm = ctx.dm();
    AuditFilter filter;
    if (a.has("project")) {
        const int project = a.intValue("project");
        if (!projectIDExists(dm, project))
            throw CtlError(QStringLiteral("no project with ID %1").arg(project));
        filter.projectID = project;
    }
    if (a.has("since"))
        filter.since = a.dateValue("since", {}).startOfDay();
    filter.viewerID = ctx.user().userID;
    filter.seesAll = mayManageSystem(dm, filter.viewerID);
    filter.limit = std::numeric_limits<int>::max();
    for (const AuditRecord& r : readAudit(dm, filter))
        printJson(entryJson(r));
    return 0;
}
