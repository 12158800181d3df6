// What the trail of changes costs a bill save: 保存 of a straight bill (new,
// and an edit that changes 长度 each time) with the trail on (the entry in
// auditLog; an edit also keeps its earlier version in billVersion with a
// copy of the diagram) and off. Statements and time per save, and how the
// two tables and the store grow per 1,000 saves. The computation is left
// out: it is the same either way. SQLite by default; PostgreSQL with
// GUARDRAIL_BENCH_PG=host:port.
#include "support/BenchDb.h"
#include "support/SampleBill.h"

#include "data/Audit.h"
#include "data/BillVersions.h"
#include "store/LocalFolderStore.h"
#include "work/BillSave.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// A diagram of a usual bill as the editor stores it: a 3000 x 249 picture
// with its bays and standpipes.
QByteArray sampleDiagram()
{
    QImage image(3000, 249, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int x = 20; x < 2980; x += 24)
        p.drawLine(x, 30, x, 220);
    for (int x = 20; x < 2980; x += 740)
        p.fillRect(x, 10, 20, 230, Qt::black);
    p.drawRect(10, 10, 2980, 229);
    p.drawText(1400, 245, QStringLiteral("2400"));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}


// Bytes a table takes: the server's own count, or SQLite's page statistics.
double tableBytes(TDM& dm, const QString& table)
{
    if (dm.isPostgres())
        return dm.scalar(QStringLiteral("SELECT pg_total_relation_size(?::regclass)"), {table.toLower()}).toDouble();
    return dm.scalar(QStringLiteral("SELECT COALESCE(SUM(pgsize), 0) FROM dbstat WHERE name = ?"), {table}).toDouble();
}

qint64 folderBytes(const QString& folder)
{
    qint64 total = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        total += QFileInfo(it.next()).size();
    return total;
}

// Arguments: 1 trail on, 0 off; 0 new bills, 1 edits.
void saveStraightBillWithTrail(benchmark::State& state)
{
    const bool trail = state.range(0) != 0;
    const bool edits = state.range(1) != 0;
    QTemporaryDir dir;
    TDM dm;
    const AppConfig config = benchDatabaseConfig(dir, QStringLiteral("bench_bill_trail"));
    if (!dm.open(config.db))
        qFatal("cannot open the database: %s", qPrintable(dm.lastError()));
    const int user = dm.scalar("INSERT INTO projectuser (logname, passwd, username) VALUES ('bench', '', 'bench') "
                               "RETURNING userID").toInt();
    dm.setActor(user, QStringLiteral("bench"));
    const int project =
        dm.scalar("INSERT INTO mainProject (proJectName, userID) VALUES ('P', ?) RETURNING projectID", {user}).toInt();
    const QString storeRoot = dir.filePath("store");
    const StoreFactory makeStore = [&storeRoot] {
        return std::make_unique<LocalFolderStore>(storeRoot, "billbmp", "docs");
    };
    const QByteArray diagram = sampleDiagram();
    const DiagramExport exportDiagram = [&diagram] { return diagram; };
    setTrailEnabled(true);
    int edited = 0;
    if (edits) {
        const BillSaveResult r = saveStraightBill(dm, BillMode::Add, sampleStraightBill(project, "E", "2400"), makeStore, exportDiagram);
        if (!r.succeeded)
            qFatal("%s", qPrintable(r.message));
        edited = r.billID;
    }
    setTrailEnabled(trail);
    const double auditBefore = tableBytes(dm, "auditLog");
    const double versionsBefore = tableBytes(dm, "billVersion");
    const qint64 auditRowsBefore = auditRowCount(dm);
    const qint64 storeBefore = folderBytes(storeRoot);

    int n = 0;
    dm.resetStatementCount();
    for (auto _ : state) {
        ++n;
        StraightBill b = sampleStraightBill(project, QString::number(n), QString::number(2400 + n % 2));
        if (edits) {
            b.SuitOrderNum = "E";
            b.DetailBillID = edited;
        }
        const BillSaveResult r = saveStraightBill(dm, edits ? BillMode::Edit : BillMode::Add, b, makeStore, exportDiagram);
        if (!r.succeeded) {
            state.SkipWithError(qPrintable(r.message));
            break;
        }
    }
    state.counters["statements"] = benchmark::Counter(double(dm.statementCount()), benchmark::Counter::kAvgIterations);
    dm.refreshStatistics();
    const double perThousand = 1000.0 / std::max(n, 1);
    state.counters["auditRowsPer1000"] = double(auditRowCount(dm) - auditRowsBefore) * perThousand;
    state.counters["auditKBPer1000"] = (tableBytes(dm, "auditLog") - auditBefore) / 1024.0 * perThousand;
    state.counters["versionRowsPer1000"] = double(billVersionRowCount(dm)) * perThousand;
    state.counters["versionKBPer1000"] = (tableBytes(dm, "billVersion") - versionsBefore) / 1024.0 * perThousand;
    state.counters["storeKBPer1000"] =
        edits ? double(folderBytes(storeRoot) - storeBefore) / 1024.0 * perThousand : 0.0;
    state.SetLabel(QStringLiteral("%1, %2, trail %3")
                       .arg(benchBackendName(), edits ? QStringLiteral("edit") : QStringLiteral("new bill"),
                            trail ? QStringLiteral("on") : QStringLiteral("off"))
                       .toStdString());
    setTrailEnabled(true);
}
BENCHMARK(saveStraightBillWithTrail)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);

} // namespace
