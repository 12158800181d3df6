// 保存 of an eight-segment corner piece into the local folder store: the
// pass, eight bill rows with their result rows, eight diagram copies. The
// argument is the number of bills already in the project; the statements
// per save must not grow with it.
#include "data/DM.h"
#include "support/CornerSample.h"
#include "store/LocalFolderStore.h"
#include "work/Config.h"
#include "work/CornerSave.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    TDM dm;
    int projectID = 0;

    explicit Fixture(int existingBills)
    {
        AppConfig config = AppConfig::load(QString());
        config.db.database = dir.filePath("bench.sqlite");
        if (!dm.open(config.db))
            qFatal("cannot open the database: %s", qPrintable(dm.lastError()));
        dm.run("insert into projectuser (logname, passwd, username) values ('bench', '', 'bench')");
        projectID = dm.scalar("insert into mainProject (proJectName, userID) values ('P', 1) returning projectID").toInt();
        // Every tenth bill a corner row, so the next piece number has rows to look at.
        dm.run("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
               "insert into DetailBill (projectID, SuitOrderNum, Guardraillen, GuardrailHeight, GuardrailPin, "
               "conerSetNum) select ?, 'b' || i, '2000', '1100', '1', "
               "case when i % 10 = 0 then cast(i / 10 as text) else '' end from n",
               {existingBills, projectID});
    }
};

// 2000 mm each; the two ends share one column, the six inner segments two.
CornerBill eightSegments(int projectID, int piece)
{
    CornerBill c = sampleCornerBill(projectID);
    c.GuardrailPin = "2";
    c.sharedColumnCount = "7";
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        const bool end = k == 1 || k == kCornerSegmentCount;
        c.segments[size_t(k - 1)] = sampleCornerSegment(QStringLiteral("%1*%2").arg(piece).arg(k), "2000",
                                                        k == 1 ? "100" : "0", k == kCornerSegmentCount ? "100" : "0",
                                                        end ? CornerMode::OneEndShared : CornerMode::BothEndsShared,
                                                        "2000");
    }
    return c;
}

void saveEightSegmentPiece(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    CornerBatch batch;
    const QString storeRoot = f.dir.filePath("store");
    const StoreFactory makeStore = [&storeRoot] {
        return std::make_unique<LocalFolderStore>(storeRoot, "billbmp", "docs");
    };
    int piece = 0;
    f.dm.resetStatementCount();
    for (auto _ : state) {
        const CornerSaveResult r = batchSave(f.dm, BillMode::Add, batch, eightSegments(f.projectID, ++piece), makeStore);
        if (!r.succeeded || r.DetailBillIDs.size() != kCornerSegmentCount)
            state.SkipWithError(qPrintable(r.message));
    }
    state.counters["statements"] =
        benchmark::Counter(double(f.dm.statementCount()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(saveEightSegmentPiece)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
