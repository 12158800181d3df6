// Live refresh between clients: what announcing costs a writer, and how long
// another client's change takes to reach a watching client.
//   BM_SaveBills/announced:{0,1}  a batch of 100 bills (insertDetailBill,
//     five result rows each) in one transaction, without and with the change
//     triggers (PostgreSQL; on SQLite both are the same)
//   BM_ChangeToBatch  a bill committed by a second client until the watch of
//     the first hands out its batch (PostgreSQL: the notice; SQLite: the
//     next data_version reading, so half the poll interval on average)
//   BM_DataVersion  one reading of PRAGMA data_version (SQLite)
// SQLite by default; PostgreSQL with GUARDRAIL_BENCH_PG (support/BenchDb.h).
#include "data/ChangeNotices.h"
#include "data/DetailBillParams.h"
#include "data/Users.h"
#include "support/BenchDb.h"
#include "work/ChangeWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kBatch = 100;

struct Setup {
    QTemporaryDir dir;
    AppConfig config;
    TDM dm;
    TDM second;
    int projectID = 0;
    int nextSuit = 0;
};

Setup& setup()
{
    static std::unique_ptr<Setup> s = [] {
        auto s = std::make_unique<Setup>();
        s->config = benchDatabaseConfig(s->dir, QStringLiteral("bench_live"));
        if (!s->dm.open(s->config.db) || !s->second.open(s->config.db))
            qFatal("cannot open the benchmark database");
        const AddUserResult user = addUser(s->dm, {"bench", "bench-secret", "bench", {}, {}}, true);
        if (!user.userID)
            qFatal("cannot add the benchmark's user");
        s->projectID = addProject(s->dm, QStringLiteral("实时"), *user.userID);
        return s;
    }();
    return *s;
}

void saveBill(TDM& dm, Setup& s)
{
    BillSpec bill;
    bill.suit = QString::number(++s.nextSuit);
    const ProcResult r = dm.callProc("insertDetailBill", billParams(dm, s.projectID, bill));
    if (!r.ok())
        qFatal("insertDetailBill failed: %s", qPrintable(r.message));
}

void BM_SaveBills(benchmark::State& state)
{
    Setup& s = setup();
    const bool announced = state.range(0) != 0;
    if (announced)
        createChangeTriggers(s.dm);
    else
        dropChangeTriggers(s.dm);
    for (auto _ : state) {
        Transaction tx(s.dm);
        for (int i = 0; i < kBatch; ++i)
            saveBill(s.dm, s);
        tx.commit();
    }
    createChangeTriggers(s.dm);
    state.counters["bills/s"] = benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
    state.SetLabel(benchBackendName().toStdString());
}
BENCHMARK(BM_SaveBills)->ArgName("announced")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChangeToBatch(benchmark::State& state)
{
    Setup& s = setup();
    ChangeWatch watch(s.dm);
    int batches = 0;
    QObject::connect(&watch, &ChangeWatch::changed, [&batches](const ChangeBatch&) { ++batches; });
    watch.start();
    for (auto _ : state) {
        batches = 0;
        QElapsedTimer clock;
        clock.start();
        saveBill(s.second, s);
        while (batches == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
            if (clock.elapsed() > 5000)
                qFatal("no batch within 5 s");
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.SetLabel(benchBackendName().toStdString());
}
BENCHMARK(BM_ChangeToBatch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_DataVersion(benchmark::State& state)
{
    Setup& s = setup();
    if (s.dm.isPostgres()) {
        state.SkipWithError("SQLite only");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(dataVersion(s.dm));
    state.SetLabel(benchBackendName().toStdString());
}
BENCHMARK(BM_DataVersion)->Unit(benchmark::kMicrosecond);

} // namespace
