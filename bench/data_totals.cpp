// Project totals and view reads of a 5,000-bill project: what the packing
// sheet and the binding summary ask before they write, and the packing sheet
// and the main-material shipping list from the database to the .xlsx file.
// The argument is the number of other 5,000-bill projects in the database
// (the workshop's history): neither the time nor the number of statements
// may grow with it. The packing sheet is also written for projects of 1,250
// to 10,000 bills: it may grow no faster than the project. SQLite by
// default; PostgreSQL with GUARDRAIL_BENCH_PG.
#include "support/BenchDb.h"
#include "work/Config.h"
#include "data/DetailBillParams.h"
#include "data/Lookups.h"
#include "prompt/Prompt.h"
#include "work/SheetExport.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

// Other projects for the second run: 20 x 5,000 = 100,000 bills of history.
constexpr int kHistory = 20;

struct Project {
    QTemporaryDir dir;
    AppConfig config;
    TDM dm;
    int id = 0;
};

// How a project's sizes repeat: a few sizes over and over (the totals and
// view reads), or as a workshop's balconies come, nearly every piece a
// length of its own (800 to 9,000 mm) with varied heights and pieces.
enum class Sizes { Repeated, Workshop };

// `bills` bills into the project, every tenth a two-segment corner piece.
void fillProject(TDM& dm, int project, int bills, Sizes sizes = Sizes::Repeated)
{
    Transaction tx(dm);
    for (int i = 1; i <= bills; ++i) {
        BillSpec b;
        const bool corner = i % 10 == 0;
        b.suit = corner ? QStringLiteral("%1*%2").arg(i / 20 + 10000).arg(i % 20 == 0 ? 1 : 2)
                        : QString::number(i);
        b.pin = QString::number(1 + i % 3);
        b.handrailSize = QString::number(1000 + (i % 40) * 50);
        b.crossSize = QString::number(700 + (i % 7) * 10);
        if (sizes == Sizes::Workshop) {
            const int length = 800 + int((i * 7919L) % 8201);
            b.length = QString::number(length);
            b.handrailSize = b.length;
            b.crossSize = QString::number(length - 100 - (i % 5) * 10);
            b.columnSize = QString::number(1000 + (i % 11) * 10);
            b.standSize = QString::number(900 + (i % 13) * 10);
            b.columnCount = QString::number(2 + length / 1200);
            b.standCount = QString::number(length / 110);
            b.color = i % 3 ? QStringLiteral("白色") : QStringLiteral("黑色");
        }
        b.holeNum = i % 2 ? QString("20") : QString();
        if (corner) {
            b.conerSetNum = QString::number(i / 20 + 1);
            b.inputLen = QString::number(1020 + (i % 40) * 50);
            b.publicColumns = i % 20 == 0 ? "1" : "0";
        }
        if (addBill(dm, project, b) == 0)
            qFatal("bill %d not stored", i);
    }
    tx.commit();
}

std::unique_ptr<Project> projectOf(const QString& database, int bills, Sizes sizes = Sizes::Repeated)
{
    auto p = std::make_unique<Project>();
    p->config = benchDatabaseConfig(p->dir, database);
    if (!p->dm.open(p->config.db))
        qFatal("cannot open the benchmark database");
    p->id = addProject(p->dm);
    fillProject(p->dm, p->id, bills, sizes);
    return p;
}

// One shared database: 5,000 bills.
Project& bigProject()
{
    static std::unique_ptr<Project> p = projectOf(QStringLiteral("bench_totals"), 5000);
    return *p;
}

// The big project with `state.range(0)` other projects beside it.
Project& projectWithHistory(benchmark::State& state)
{
    Project& p = bigProject();
    state.counters["otherBills"] = growHistory(p.dm, p.id, int(state.range(0)));
    state.SetLabel(benchBackendName().toStdString());
    return p;
}

// The eleven totals `guardrailctl totals` and the packing sheet show, in the
// one statement they read them with.
void askAllTotals(TDM& dm, int project)
{
    benchmark::DoNotOptimize(projectTotals(dm, project));
}

// The same totals asked one by one, as a window asking for single totals
// does.
void askEachTotal(TDM& dm, int project)
{
    benchmark::DoNotOptimize(getTotalMeters(dm, project) + getTotalInputLength(dm, project)
                             + getTotalSurface(dm, project) + getTotalWeight(dm, project));
    for (auto fn : {getGuardrailSets, getHandrailPieces, getColumnTotal, getBayTotal, getCrosspiecePieces,
                    getHoleTotal, getStandpipeTotal})
        benchmark::DoNotOptimize(fn(dm, project));
}

void measureTotals(benchmark::State& state, void (*ask)(TDM&, int))
{
    Project& p = projectWithHistory(state);
    for (auto _ : state) {
        p.dm.resetStatementCount();
        ask(p.dm, p.id);
        state.counters["statements"] = double(p.dm.statementCount());
    }
}

void BM_ProjectTotals(benchmark::State& state)
{
    measureTotals(state, askAllTotals);
}

void BM_ProjectTotalsOneByOne(benchmark::State& state)
{
    measureTotals(state, askEachTotal);
}

// Ten clients asking at once, each on its own connection. The time column
// of a threaded benchmark is the wall time divided by the calls of all
// threads, a throughput figure; `clientCall` is what each client waits for
// its eleven totals (mean over every call of every client).
void BM_ProjectTotalsTenClients(benchmark::State& state)
{
    Project& p = bigProject();   // made once, the other threads wait for it
    if (state.thread_index() == 0)
        projectWithHistory(state);
    TDM client;
    if (!client.open(p.config.db))
        state.SkipWithError("no connection");
    double waited = 0;
    // The timed loop starts when every thread is here (and the history grown).
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        askAllTotals(client, p.id);
        waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Summed over the threads, then divided by the calls of all threads.
    state.counters["clientCall"] = benchmark::Counter(waited, benchmark::Counter::kAvgIterations);
}

// The data part of saving a bill (duplicate test and insertDetailBill in one
// transaction): statements and round trips per save. The bills go to a
// project of their own so that the other cases keep their 5,000 bills.
void BM_BillSave(benchmark::State& state)
{
    Project& p = projectWithHistory(state);
    static const int project = addProject(p.dm, QStringLiteral("保存测试"));
    static int suit = 0;
    // The models are the editor's working values: looked up before, not per save.
    QVariantMap bill = billParams(p.dm, project, BillSpec{});
    long long statements = 0, roundTrips = 0;
    for (auto _ : state) {
        p.dm.resetStatementCount();
        const QString suitOrder = QString::number(++suit);
        bill["@SuitOrderNum"] = suitOrder;
        Transaction tx(p.dm);
        if (suitOrderExists(p.dm, project, suitOrder) || !p.dm.callProc("insertDetailBill", bill).ok())
            state.SkipWithError("bill not stored");
        tx.commit();
        statements += p.dm.statementCount();
        roundTrips += p.dm.roundTripCount();
    }
    state.counters["statements"] = benchmark::Counter(double(statements), benchmark::Counter::kAvgIterations);
    state.counters["roundTrips"] = benchmark::Counter(double(roundTrips), benchmark::Counter::kAvgIterations);
}

void BM_FeedViewsRead(benchmark::State& state)
{
    Project& p = projectWithHistory(state);
    for (auto _ : state) {
        int rows = 0;
        for (const char* v : {"mainMaterFeed11_view", "mainMaterFeed12_view", "mainMaterFeed13_view",
                              "mainMaterFeed15_view", "mainMaterFeed17_view"}) {
            QSqlQuery q = p.dm.run(QStringLiteral("SELECT * FROM %1 WHERE projectID = ?").arg(v), {p.id});
            while (q.next())
                ++rows;
        }
        state.counters["rows"] = rows;
    }
}

void BM_SuitOrderListsOfAllSizes(benchmark::State& state)
{
    Project& p = projectWithHistory(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(suitOrderNumsBySize(p.dm, p.id, 13));
}

// Database to file, as guardrailctl sheet does it (pictures from the source tree).
void sheetToFile(benchmark::State& state, const SheetExport& run)
{
    Project& p = projectWithHistory(state);
    ScriptedPrompt prompt;
    const QString folder = QStringLiteral(GUARDRAIL_SOURCE_DIR "/resources");
    for (auto _ : state) {
        p.dm.resetStatementCount();
        const SheetExportResult r = run(p.dm, prompt, {p.id, 0, QStringLiteral("公司"), folder},
                                        p.dir.filePath("sheet.xlsx"));
        if (!r.written)
            state.SkipWithError("the sheet was not written");
        state.counters["statements"] = double(p.dm.statementCount());
    }
}

void BM_PackingSheetToFile(benchmark::State& state)
{
    sheetToFile(state, mainmaterFeedpackToExcel);
}

void BM_MainShippingListToFile(benchmark::State& state)
{
    sheetToFile(state, mainmaterSendtoExecl);
}

// The packing sheet of projects of 1,250 to 10,000 bills of workshop-like
// sizes (nearly a sheet row per bill and block), each in a database of its
// own without history: how the sheet grows with the project (CPU time; each
// doubling should cost about twice, 10,000 bills within a second).
void BM_PackingSheetBySize(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<Project>> projects;
    const int bills = int(state.range(0));
    auto& p = projects[bills];
    if (!p)
        p = projectOf(QStringLiteral("bench_sheet_%1").arg(bills), bills, Sizes::Workshop);
    state.SetLabel(benchBackendName().toStdString());
    ScriptedPrompt prompt;
    const QString folder = QStringLiteral(GUARDRAIL_SOURCE_DIR "/resources");
    for (auto _ : state) {
        const SheetExportResult r = mainmaterFeedpackToExcel(p->dm, prompt, {p->id, 0, QStringLiteral("公司"), folder},
                                                             p->dir.filePath("sheet.xlsx"));
        if (!r.written)
            state.SkipWithError("the sheet was not written");
    }
}
BENCHMARK(BM_PackingSheetBySize)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// All cases without history first: the history only grows.
#define TOTALS_BENCHMARK(fn, history) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Arg(history)
TOTALS_BENCHMARK(BM_ProjectTotals, 0);
TOTALS_BENCHMARK(BM_ProjectTotalsOneByOne, 0);
TOTALS_BENCHMARK(BM_ProjectTotalsTenClients, 0)->Threads(10)->UseRealTime();
TOTALS_BENCHMARK(BM_FeedViewsRead, 0);
TOTALS_BENCHMARK(BM_SuitOrderListsOfAllSizes, 0);
TOTALS_BENCHMARK(BM_PackingSheetToFile, 0);
TOTALS_BENCHMARK(BM_MainShippingListToFile, 0);
TOTALS_BENCHMARK(BM_BillSave, 0);
TOTALS_BENCHMARK(BM_ProjectTotals, kHistory);
TOTALS_BENCHMARK(BM_ProjectTotalsOneByOne, kHistory);
TOTALS_BENCHMARK(BM_ProjectTotalsTenClients, kHistory)->Threads(10)->UseRealTime();
TOTALS_BENCHMARK(BM_FeedViewsRead, kHistory);
TOTALS_BENCHMARK(BM_SuitOrderListsOfAllSizes, kHistory);
TOTALS_BENCHMARK(BM_PackingSheetToFile, kHistory);
TOTALS_BENCHMARK(BM_MainShippingListToFile, kHistory);
TOTALS_BENCHMARK(BM_BillSave, kHistory);

} // namespace
