#pragma once
// How one client learns that another changed the rows it shows.
//
// PostgreSQL: triggers on the tables of bills, results, bindings, documents,
// grants and the base data announce every committed change on the channel
// kChangeChannel with a small JSON payload (table, project, key, kind), so
// that every writer announces: the windows, guardrailctl, psql, a restore.
// A client subscribes through its Qt SQL driver.
// SQLite: PRAGMA data_version moves when another connection committed;
// it says nothing about what changed.
#include "RecordSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSqlDriver;
class TDM;

inline const QString kChangeChannel = QStringLiteral("guardrail_change");

// One announced change of a row (or of a whole table).
struct DataChange {
    QString table;       // as the schema spells it ("DetailBill")
    int projectID = 0;   // 0: workshop-wide, or a row whose project is unknown
    QString key;         // the row's key as text (a bill's DetailBillID ...)
    QString kind;        // "insert", "update", "delete", "truncate", "restore"
    bool operator==(const DataChange&) const = default;
};

// The tables whose changes are announced, as the schema spells them.
const QStringList& announcedTables();

// The schema step that makes the triggers (PostgreSQL; nothing on SQLite,
// where data_version needs none). Creates or replaces everything it makes,
// so it may run again and stands alone wherever it is numbered.
void createChangeTriggers(TDM& dm);
// Takes the triggers away again (the benchmark of what they cost).
void dropChangeTriggers(TDM& dm);
// The number of announcing triggers in the database (tests, checks).
int changeTriggerCount(TDM& dm);

// PostgreSQL: subscribes the connection's driver to kChangeChannel; the
// driver's notification signal then carries the payloads. False on SQLite
// or when the driver refused.
bool subscribeToChanges(TDM& dm);
// The driver the subscription lives on (a new one after the connection was
// opened again); nullptr when closed.
QSqlDriver* changeDriver(TDM& dm);

// The payload of a notification; nothing when it is not one of ours.
std::optional<DataChange> parseChange(const QVariant& payload);

// Announces a change from the program itself (a restore, which replaces
// tables rather than changing rows). PostgreSQL only; throws DbError.
void announceChange(TDM& dm, const DataChange& change);

// SQLite: PRAGMA data_version of the connection. Throws DbError.
qint64 dataVersion(TDM& dm);

// The stored rows of a bill as an editor loaded them, every column: read
// again later, a difference means that someone changed the bill meanwhile,
// no row that he deleted it. Throws DbError.
RecordSet storedBill(TDM& dm, int detailBillID, bool lock = false);
// The same for the segments of a corner piece.
RecordSet storedCornerPiece(TDM& dm, int projectID, const QString& conerSetNum, bool lock = false);
