// guardrailctl labels: a label for every cut piece of a project's cutting plan.
#include "Ctl.h"

#include "data/Lookups.h"
#include "work/CutLabels.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

int cmdLabels(CtlContext& ctx, const CtlArgs& a)
{
    const QString out = a.required("out");
    if (out.trimmed().isEmpty())
        throw CtlUsageError(QStringLiteral("--out must name a file"));
    // The acting user is signed in and holds the project's right (authorize).
    TDM& dm = ctx.dm();
    const int project = a.intValue("project");
    if (getProjectName(dm, project).isEmpty())
        throw CtlError(QStringLiteral("no project %1").arg(project));
    const LabelFileResult r = writeProjectLabels(dm, project, a.has("plan"), out);
    if (!r.written)
        throw CtlError(r.message);
    printLine(QJsonDocument(QJsonObject{{"file", QFileInfo(out).absoluteFilePath()}, {"pages", r.pages}})
                  .toJson(QJsonDocument::Compact));
    return 0;
}
