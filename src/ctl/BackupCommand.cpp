// backup, restore and store sweep: the archive of the whole workshop and the
// leftovers between the rows and the file store.
#include "Ctl.h"

#include "work/StoreFolder.h"
#include "work/StoreSweep.h"
#include "work/WorkshopBackup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {


// One line per file on stderr, so a long fetch from an FTP server shows
// where it is without mixing into the JSON on stdout.
BackupProgress progressLines(const char* verb)
{
    return [verb](int done, int total, const QString& name) {
        std::fprintf(stderr, "%s %d/%d %s\n", verb, done + 1, total, name.toUtf8().constData());
        std::fflush(stderr);
    };
}

StoreFactory storeOf(CtlContext& ctx)
{
    const AppConfig config = ctx.config();
    return [config] { return makeStoreFor(config); };
}

QJsonObject findingJson(const SweepFinding& f, const SweepOptions& asked)
{
    QJsonObject o{{"kind", f.kind}, {"file", f.file}};
    if (f.DetailBillID > 0)
        o.insert("DetailBillID", f.DetailBillID);
    if (f.mapDocumentID > 0)
        o.insert("mapDocumentID", f.mapDocumentID);
    if (f.projectID > 0)
        o.insert("projectID", f.projectID);
    if (f.kind == QLatin1String("billWithoutDiagram"))
        o.insert("SuitOrderNum", f.SuitOrderNum);
    const bool removable = f.kind == QLatin1String("diagramWithoutBill") || f.kind == QLatin1String("fileWithoutDocument");
    if (removable && asked.deleteFiles)
        o.insert("deleted", f.deleted);
    if (f.kind == QLatin1String("billWithoutDiagram") && asked.redraw)
        o.insert("redrawn", f.redrawn);
    if (!f.problem.isEmpty())
        o.insert("error", f.problem);
    return o;
}

} // namespace

// backup --out FILE
int cmdBackup(CtlContext& ctx, const CtlArgs& a)
{
    const QString file = a.required("out");
    const WorkshopBackupResult r = backupWorkshop(ctx.dm(), storeOf(ctx), file, progressLines("fetching"));
    if (!r.ok)
        throw CtlError(r.message);
    printJson({{"ok", true},
               {"file", file},
               {"diagrams", r.diagrams},
               {"documents", r.documents},
               {"missing", QJsonArray::fromStringList(r.missing)}});
    return 0;
}

// restore --from FILE
int cmdRestore(CtlContext& ctx, const CtlArgs& a)
{
    const QString file = a.required("from");
    const WorkshopRestoreResult r = restoreWorkshop(ctx.dm(), storeOf(ctx), file, progressLines("storing"));
    if (!r.ok)
        throw CtlError(r.message);
    // An old database-only backup: say what it lacked, on stderr.
    if (!r.filesIncluded)
        ctx.prompt().information(r.message.section(u'\n', 1));
    printJson({{"ok", true},
               {"file", file},
               {"filesIncluded", r.filesIncluded},
               {"diagrams", r.diagrams},
               {"documents", r.documents},
               {"billsWithoutDiagram", r.billsWithoutDiagram}});
    return 0;
}

// store sweep [--delete] [--redraw]
int cmdStoreSweep(CtlContext& ctx, const CtlArgs& a)
{
    SweepOptions options;
    options.deleteFiles = a.has("delete");
    options.redraw = a.has("redraw");
    const SweepReport r = sweepStore(ctx.dm(), storeOf(ctx), options);
    if (r.findings.isEmpty() && !r.ok)
        throw CtlError(r.message);
    for (const SweepFinding& f : r.findings)
        printJson(findingJson(f, options));
    if (!r.ok)
        throw CtlError(r.message);
    return 0;
}
