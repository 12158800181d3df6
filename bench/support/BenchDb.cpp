#include "BenchDb.h"

#include "data/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString pgServer()
{
    return qEnvironmentVariable("GUARDRAIL_BENCH_PG");
}

// CREATE/DROP DATABASE cannot run inside a transaction or take bound values:
// the name is the benchmark's own constant.
void runOnServer(const QString& sql)
{
    const QString connection = QStringLiteral("bench_admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connection);
        db.setHostName(pgServer().section(':', 0, 0));
        db.setPort(pgServer().section(':', 1, 1).toInt());
        db.setUserName("postgres");
        db.setDatabaseName("postgres");
        if (!db.open())
            qFatal("cannot reach the benchmark server %s: %s", qPrintable(pgServer()), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        q.exec("SET client_min_messages = warning");
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(connection);
}

int countOf(TDM& dm, const QString& sql, const QVariantList& params = {})
{
    return dm.scalar(sql, params).toInt();
}

} // namespace

bool benchOnPostgres()
{
    return !pgServer().isEmpty();
}

QString benchBackendName()
{
    return benchOnPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

AppConfig benchDatabaseConfig(const QTemporaryDir& dir, const QString& name)
{
    AppConfig c = AppConfig::load(QString());
    if (!benchOnPostgres()) {
        c.db.driver = "SQLITE";
        c.db.database = dir.filePath(name + ".sqlite");
        return c;
    }
    runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    runOnServer(QStringLiteral("CREATE DATABASE %1").arg(name));
    c.db.driver = "QPSQL";
    c.db.dataSource = pgServer();
    c.db.database = name;
    c.db.userID = "postgres";
    return c;
}

int growHistory(TDM& dm, int sourceProject, int projects, bool analyse)
{
    const QStringList billColumns = detailBillColumns();
    QStringList copied = billColumns;
    copied.replace(billColumns.indexOf("projectID"), QStringLiteral("?"));
    const QString copyBills = QStringLiteral("INSERT INTO DetailBill (%1) SELECT %2 FROM DetailBill WHERE projectID = ? "
                                             "ORDER BY DetailBillID")
                                  .arg(billColumns.join(", "), copied.join(", "));
    // The copied bill is found by its suit order number, unique in a project.
    const QString copyResults = QStringLiteral(
        "INSERT INTO subfieldMaterResult (projectID, DetailBillID, SuitOrderNum, mainmaterialID, mainmaterialName, "
        "Size, count) SELECT nb.projectID, nb.DetailBillID, r.SuitOrderNum, r.mainmaterialID, r.mainmaterialName, "
        "r.Size, r.count FROM subfieldMaterResult r JOIN DetailBill ob ON ob.DetailBillID = r.DetailBillID "
        "JOIN DetailBill nb ON nb.projectID = ? AND nb.SuitOrderNum = ob.SuitOrderNum "
        "WHERE r.projectID = ? ORDER BY r.ResultID");
    int have = countOf(dm, "SELECT COUNT(*) FROM mainProject WHERE projectID <> ?", {sourceProject});
    if (have < projects) {
        Transaction tx(dm);
        for (; have < projects; ++have) {
            const int project = dm.scalar("INSERT INTO mainProject (proJectName, userID) VALUES (?, ?) "
                                          "RETURNING projectID",
                                          {QStringLiteral("往期工程%1").arg(have + 1), 1})
                                    .toInt();
            dm.run(copyBills, {project, sourceProject});
            dm.run(copyResults, {project, sourceProject});
        }
        tx.commit();
    }
    // A server keeps its statistics and visibility maps current by itself
    // (autovacuum); a benchmark cannot wait for it, also when the database
    // holds the benchmark's own project only.
    if (analyse)
        dm.run(dm.isPostgres() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    return countOf(dm, "SELECT COUNT(*) FROM DetailBill WHERE projectID <> ?", {sourceProject});
}
