#include "Ctl.h"

#include "data/Lookups.h"
#include "data/Users.h"
#include "work/SheetExport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

sheets::SheetRequest request(CtlContext& ctx, const CtlArgs& a)
{
    TDM& dm = ctx.dm();
    const int project = a.intValue("project");
    if (getProjectName(dm, project).isEmpty())
        throw CtlError(QStringLiteral("no project %1").arg(project));
    const QString login = a.required("user");
    const std::optional<int> user = userIDOfLogin(dm, login);
    if (!user)
        throw CtlError(QStringLiteral("no user %1").arg(login));
    return {project, *user, ctx.config().companyName, QCoreApplication::applicationDirPath()};
}

// The sheet's messages are already on stderr (the context's prompt); exit 1
// when the sheet stopped or could not be written.
int finish(const SheetExportResult& r, const QString& out)
{
    if (r.written)
        printLine(QJsonDocument(QJsonObject{{"file", QFileInfo(out).absoluteFilePath()}, {"complete", r.complete}})
                      .toJson(QJsonDocument::Compact));
    return r.written && r.complete ? 0 : 1;
}

} // namespace

namespace {
int sheetCommand(CtlContext& ctx, const CtlArgs& a, const SheetExport& run)
{
    const sheets::SheetRequest req = request(ctx, a);
    const QString out = a.required("out");
    return finish(run(ctx.dm(), ctx.prompt(), req, out), out);
}
} // namespace

// sheet KIND --project ID --user LOGIN --out FILE, one handler per kind.
int cmdSheetPacking(CtlContext& ctx, const CtlArgs& a)
{
    return sheetCommand(ctx, a, mainmaterFeedpackToExcel);
}
int cmdSheetMainShipping(CtlContext& ctx, const CtlArgs& a)
{
    return sheetCommand(ctx, a, mainmaterSendtoExecl);
}
int cmdSheetMainSummary(CtlContext& ctx, const CtlArgs& a)
{
    return sheetCommand(ctx, a, mainmaterFeedtoExecl);
}
int cmdSheetPartsShipping(CtlContext& ctx, const CtlArgs& a)
{
    return sheetCommand(ctx, a, PartsSendOuttoExecl);
}
int cmdSheetPartsSummary(CtlContext& ctx, const CtlArgs& a)
{
    return sheetCommand(ctx, a, mainmaterPartstoExecl);
}
int cmdSheetGuardrailShipping(CtlContext& ctx, const CtlArgs& a)
{
    return sheetCommand(ctx, a, GuardrailSendToExcel);
}
int cmdSheetPartsPacking(CtlContext& ctx, const CtlArgs& a)
{
    return sheetCommand(ctx, a, PartsFeedpackToExcel);
}
