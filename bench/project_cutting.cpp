// Cutting plans of a 5,000-bill project: reading the groups from the feed
// views (also right after a bulk import of 100,000 bills, never analysed), then planning each group with 1 s; the counters give the slowest
// group, the share planned provably optimal, the mean gap to the bound and
// the bars saved against first-fit decreasing in the same run. SQLite by
// default; PostgreSQL with GUARDRAIL_BENCH_PG.
#include "support/BenchDb.h"
#include "work/Config.h"
#include "data/DetailBillParams.h"
#include "work/ProjectCutting.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

namespace {

struct Project {
    QTemporaryDir dir;
    TDM dm;
    int id = 0;
};

// The tables a bulk import fills, left as the import leaves them: the
// server's autovacuum is kept away so that the case stays never analysed.
const char* const kFilledTables[] = {"DetailBill", "subfieldMaterResult"};

// 5,000 bills in three colours; handrail, column, crosspiece and bar sizes
// vary with the bill, as the pieces of a housing estate do.
std::unique_ptr<Project> makeProject(const QString& database, bool neverAnalysed)
{
    auto p = std::make_unique<Project>();
    const AppConfig c = benchDatabaseConfig(p->dir, database);
    if (!p->dm.open(c.db))
        qFatal("cannot open the benchmark database");
    if (neverAnalysed && p->dm.isPostgres())
        for (const char* table : kFilledTables)
            p->dm.run(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = off)").arg(QLatin1String(table)));
    p->id = addProject(p->dm);
    {
        const QString colours[] = {QStringLiteral("白色"), QStringLiteral("黑色"), QStringLiteral("咖啡色")};
        Transaction tx(p->dm);
        for (int i = 1; i <= 5000; ++i) {
            BillSpec b;
            b.suit = QString::number(i);
            b.pin = QString::number(1 + i % 3);
            b.color = colours[i % 3];
            b.handrailSize = QString::number(1000 + (i % 40) * 50);
            b.columnSize = QString::number(1030 + (i % 5) * 20);
            b.crossSize = QString::number(700 + (i % 7) * 10);
            b.standSize = QString::number(900 + (i % 11) * 10);
            if (addBill(p->dm, p->id, b) == 0)
                qFatal("bill %d not stored", i);
        }
        tx.commit();
    }
    return p;
}

Project& bigProject()
{
    static std::unique_ptr<Project> p = makeProject(QStringLiteral("bench_cutting"), false);
    return *p;
}

// The same project beside 100,000 bills of history, right after they were
// imported: no statistics at all.
Project& freshImport()
{
    static std::unique_ptr<Project> p = [] {
        auto p = makeProject(QStringLiteral("bench_cutting_fresh"), true);
        growHistory(p->dm, p->id, 20, false);
        return p;
    }();
    return *p;
}

// 1 when the planner has statistics of the filled tables (PostgreSQL).
double analysed(TDM& dm)
{
    if (!dm.isPostgres())
        return 0;
    return dm.scalar("SELECT COUNT(*) FROM pg_stat_user_tables WHERE relname IN ('detailbill', "
                     "'subfieldmaterresult') AND (last_analyze IS NOT NULL OR last_autoanalyze IS NOT NULL)")
                   .toInt() > 0
        ? 1
        : 0;
}

void BM_ReadProjectGroups(benchmark::State& state)
{
    Project& p = bigProject();
    for (auto _ : state) {
        const ProjectCutInput in = readProjectCutInput(p.dm, p.id);
        state.counters["groups"] = double(in.groups.size());
    }
}
BENCHMARK(BM_ReadProjectGroups)->Unit(benchmark::kMillisecond);

// The groups read right after a bulk import, before any statistics exist.
void BM_ReadProjectGroupsNeverAnalysed(benchmark::State& state)
{
    Project& p = freshImport();
    state.SetLabel(benchBackendName().toStdString());
    for (auto _ : state) {
        const ProjectCutInput in = readProjectCutInput(p.dm, p.id);
        state.counters["groups"] = double(in.groups.size());
    }
    state.counters["analysed"] = analysed(p.dm);
}
BENCHMARK(BM_ReadProjectGroupsNeverAnalysed)->Unit(benchmark::kMillisecond);

void BM_PlanProjectGroups(benchmark::State& state)
{
    Project& p = bigProject();
    const ProjectCutInput in = readProjectCutInput(p.dm, p.id);
    for (auto _ : state) {
        const ProjectCutPlan plan = planProjectCuts(in);
        double slowest = 0, gap = 0, worstShare = 0;
        int optimal = 0, saved = 0, bars = 0;
        for (const auto& g : plan.plans) {
            slowest = std::max(slowest, g.seconds);
            gap += g.bars - g.lowerBound;
            if (g.lowerBound > 0)
                worstShare = std::max(worstShare, double(g.bars - g.lowerBound) / g.lowerBound);
            optimal += g.optimal ? 1 : 0;
            saved += g.firstFitBars - g.bars;
            bars += g.bars;
        }
        const double n = double(std::max<size_t>(1, plan.plans.size()));
        state.counters["groups"] = double(plan.plans.size());
        state.counters["bars"] = bars;
        state.counters["slowestGroupSeconds"] = slowest;
        state.counters["optimalShare"] = optimal / n;
        state.counters["meanGapBars"] = gap / n;
        // The largest gap of a group to its bound, as a share of the bound.
        state.counters["worstGapShare"] = worstShare;
        state.counters["barsSavedOnFFD"] = saved;
    }
}
BENCHMARK(BM_PlanProjectGroups)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
