// guardrailctl diagram: the dimensioned division diagrams of a bill or a project.
#include "Ctl.h"

#include "data/Lookups.h"
#include "work/DiagramExport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

int cmdDiagram(CtlContext& ctx, const CtlArgs& a)
{
    if (a.has("bill") == a.has("project"))
        throw CtlUsageError(QStringLiteral("give exactly one of --bill and --project"));
    const QString out = a.required("out");
    if (out.trimmed().isEmpty())
        throw CtlUsageError(QStringLiteral("--out must name a file"));
    // The acting user is signed in and holds the project's right (authorize).
    TDM& dm = ctx.dm();
    QList<DiagramPage> pages;
    if (a.has("bill")) {
        const int bill = a.intValue("bill");
        pages = billDiagramPages(dm, {bill});
        if (pages.isEmpty())
            throw CtlError(QStringLiteral("no bill %1").arg(bill));
    } else {
        const int project = a.intValue("project");
        if (getProjectName(dm, project).isEmpty())
            throw CtlError(QStringLiteral("no project %1").arg(project));
        pages = projectDiagramPages(dm, project);
    }
    const DiagramExportResult r = writeDiagramFile(pages, out);
    if (!r.written)
        throw CtlError(r.message);
    printLine(QJsonDocument(QJsonObject{{"file", QFileInfo(out).absoluteFilePath()}, {"pages", r.pages}})
                  .toJson(QJsonDocument::Compact));
    return 0;
}
