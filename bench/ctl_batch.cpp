// `guardrailctl bill add` and `corner add` as a script runs them: the whole
// command (start, database, drawing, diagram store) for a batch of lines, on
// the local folder store. The counters give bills (corner pieces) stored per
// second and the store's bytes per bill. SQLite by default; PostgreSQL with
// GUARDRAIL_BENCH_PG.
#include "support/BenchDb.h"
#include "data/DetailBillParams.h"
#include "data/Users.h"
#include "work/Config.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("bench-secret");

struct Setup {
    QTemporaryDir dir;
    AppConfig config;
    TDM dm;
    int projectID = 0;
    QString ini;
    int nextSuit = 0;
};

Setup& setup()
{
    static std::unique_ptr<Setup> s = [] {
        auto s = std::make_unique<Setup>();
        s->config = benchDatabaseConfig(s->dir, QStringLiteral("bench_ctl_batch"));
        if (!s->dm.open(s->config.db))
            qFatal("cannot open the benchmark database");
        const AddUserResult user = addUser(s->dm, {"bench", kPassword, "bench", {}, {}}, true);
        if (!user.userID)
            qFatal("cannot add the benchmark's user");
        s->projectID = addProject(s->dm, QStringLiteral("批量"), *user.userID);
        s->ini = s->dir.filePath("Config.ini");
        QFile f(s->ini);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write Config.ini");
        // No FTP server: the local folder store below XDG_DATA_HOME.
        f.write(QStringLiteral("[Database]\nDriver=%1\nDataSource=%2\nDatabase=%3\nUserID=%4\nDatabasePassword=%5\n")
                    .arg(s->config.db.driver, s->config.db.dataSource, s->config.db.database, s->config.db.userID,
                         s->config.db.password)
                    .toUtf8());
        return s;
    }();
    return *s;
}

QString storeFolder()
{
    return setup().dir.filePath("data");
}

qint64 storeBytes()
{
    qint64 bytes = 0;
    QDirIterator it(storeFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

const char* const kModels =
    R"("handrail": {"model": "50x50", "shape": "方管"}, "column": {"model": "50x50", "shape": "方管"},)"
    R"( "crosspiece": {"model": "40x20", "shape": "矩形管"}, "standpipe": {"model": "20x20", "shape": "方管"})";

// Straight pieces of 1 to 6 m, as a housing estate's balconies.
QByteArray straightLine(int suit)
{
    return QStringLiteral(R"({"SuitOrderNum": "%1", "Guardraillen": %2, "GuardrailHeight": 1100, "LeftValue": 100,)"
                          R"( "Rightvalue": 100, "TopValue": 100, "lowerValue": 100, "ColumnMaxSpace": 1200,)"
                          R"( "StandPipeSpace": 110, "FixedValue": 110, "GuardrailPin": 2, "GuardrailColor": "黑色",)"
                          R"( %3})")
               .arg(suit)
               .arg(1200 + (suit * 370) % 4800)
               .arg(QString::fromUtf8(kModels))
               .toUtf8();
}

// Three-segment corner pieces.
QByteArray cornerLine(int piece)
{
    QString segments;
    const char* const modes[] = {"L转角一端公用立柱", "L转角一端公用立柱", "L转角两端公用立柱"};
    for (int k = 1; k <= 3; ++k) {
        const int len = 1000 + (piece * 130 + k * 500) % 3000;
        segments += QStringLiteral(R"(%1{"SuitOrderNum": "C%2*%3", "inputLen": %4, "LeftValue": %5,)"
                                   R"( "Rightvalue": %6, "TopValue": 100, "lowerValue": 100, "cornerMode": "%7",)"
                                   R"( "handrailSize": %4})")
                        .arg(k == 1 ? "" : ", ")
                        .arg(piece)
                        .arg(k)
                        .arg(len)
                        .arg(k == 1 ? 100 : 0)
                        .arg(k == 2 ? 100 : 0)
                        .arg(QString::fromUtf8(modes[k - 1]));
    }
    return QStringLiteral(R"({"GuardrailHeight": 1100, "ColumnMaxSpace": 1200, "StandPipeSpace": 110,)"
                          R"( "GuardrailPin": 3, "sharedColumnCount": 2, "GuardrailColor": "黑色", %1,)"
                          R"( "segments": [%2]})")
        .arg(QString::fromUtf8(kModels), segments)
        .toUtf8();
}

// One run of the command with `lines` lines; false when a line failed.
bool runCommand(const char* command, int lines, QByteArray (*line)(int))
{
    Setup& s = setup();
    QByteArray input;
    for (int i = 0; i < lines; ++i)
        input += line(++s.nextSuit) + '\n';
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", storeFolder());
    env.insert("GUARDRAIL_PASSWORD", kPassword); // signs in as the user the lines are saved for
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/guardrailctl",
            {"--config", s.ini, command, "add", "--project", QString::number(s.projectID), "--user", "bench"});
    if (!p.waitForStarted())
        return false;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardOutput().left(2000).constData());
        return false;
    }
    return true;
}

void measure(benchmark::State& state, const char* command, QByteArray (*line)(int))
{
    Setup& s = setup();
    state.SetLabel(benchBackendName().toStdString());
    const int lines = int(state.range(0));
    const qint64 bytesBefore = storeBytes();
    int stored = 0;
    for (auto _ : state) {
        if (!runCommand(command, lines, line))
            state.SkipWithError("a line was not stored");
        stored += lines;
    }
    state.counters["perSecond"] = benchmark::Counter(double(stored), benchmark::Counter::kIsRate);
    state.counters["storeBytesPerLine"] = double(storeBytes() - bytesBefore) / std::max(1, stored);
    benchmark::DoNotOptimize(s.projectID);
}

void BM_BillAddCommand(benchmark::State& state)
{
    measure(state, "bill", straightLine);
}

void BM_CornerAddCommand(benchmark::State& state)
{
    measure(state, "corner", cornerLine);
}

BENCHMARK(BM_BillAddCommand)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CornerAddCommand)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
