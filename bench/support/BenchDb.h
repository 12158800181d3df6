#pragma once
// The database a benchmark runs on: a fresh SQLite file, or, when the
// environment variable GUARDRAIL_BENCH_PG names a PostgreSQL server
// ("host:port", user postgres without password, as the tests' throwaway
// server), a fresh database on that server. Projects of other customers can
// be added to show how the figures grow with the workshop's history.
#include "data/DM.h"
#include "work/Config.h"

#include <QString>
#include <QTemporaryDir>

// True when GUARDRAIL_BENCH_PG is set.
bool benchOnPostgres();

// "SQLite" or "PostgreSQL", for the benchmark's label.
QString benchBackendName();

// A configuration naming an empty database called `name` (dropped and made
// again on PostgreSQL; a file in `dir` on SQLite).
AppConfig benchDatabaseConfig(const QTemporaryDir& dir, const QString& name);

// Copies the bills and result rows of `sourceProject` into new projects until
// the database holds `projects` projects besides the source; returns the
// number of bills outside the source project. The copies are made by the
// database itself (INSERT ... SELECT), so a history of 100,000 bills takes
// seconds. The statistics are then refreshed, as a server's autovacuum keeps
// them, unless `analyse` is false (a database right after a bulk import).
int growHistory(TDM& dm, int sourceProject, int projects, bool analyse = true);
