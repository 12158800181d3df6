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
    // authorize() has checked that the project exists and is the user's.
    return {a.intValue("project"), ctx.user().userID, ctx.config().companyName,
            QCoreApplication::applicationDirPath()};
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

// The workbook is written last: a path that cannot take it is told before
// the sheet is built, in one line, rather than by the spreadsheet library's
// own lines and a message about a missing spreadsheet program.
void checkWritable(const QString& out)
{
    if (out.trimmed().isEmpty())
        throw CtlUsageError(QStringLiteral("--out must name a file"));
    const QFileInfo file(out);
    const QFileInfo folder(file.absolutePath());
    if (file.isDir() || !folder.isDir() || !folder.isWritable() || (file.exists() && !file.isWritable()))
        throw CtlError(QStringLiteral("cannot write %1").arg(out));
}

} // namespace

// sheet KIND --project ID --user LOGIN --out FILE: the handler of every kind.
int runSheetCommand(CtlContext& ctx, const CtlArgs& a, const SheetExport& run)
{
    const QString out = a.required("out");   // "-" was refused with the command line: no stream
    const sheets::SheetRequest req = request(ctx, a);
    checkWritable(out);
    return finish(run(ctx.dm(), ctx.prompt(), req, out), out);
}
