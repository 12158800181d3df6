#pragma once
// Earlier versions of a bill. An edit of a straight bill keeps what the bill
// was before (its row, its result rows, its building-code findings and the
// name of a copy of its diagram) in billVersion, inside the edit's own
// transaction; a deletion keeps the last version, so that a system
// administrator can bring the bill back. The rows are kept as JSON: the
// table does not follow every column change of DetailBill.
#include "Audit.h"
#include "CodeCheckData.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TDM;

// Why a version was kept, as the versions dialog lists it.
inline const QString kVersionEdited = QStringLiteral("修改");
inline const QString kVersionDeleted = QStringLiteral("删除");

// A bill as stored at one moment.
struct BillSnapshot {
    StoredRow bill;              // DetailBill, column -> value
    QList<StoredRow> results;    // subfieldMaterResult, in their order, without ResultID
    QList<StoredFinding> findings;
    bool isEmpty() const { return bill.isEmpty(); }
};

// The bill's rows now; empty when there is no such bill. Throws DbError.
BillSnapshot readBillSnapshot(TDM& dm, int detailBillID);
// Whether two snapshots hold the same values (the time stamp of the last
// write left out): an edit that changed nothing keeps no version.
bool sameSnapshot(const BillSnapshot& a, const BillSnapshot& b);

struct BillVersion {
    qint64 versionID = 0;
    int detailBillID = 0;
    int projectID = 0;
    QString projectName;   // filled by deletedBills
    int versionNo = 0;     // 1, 2, ... per bill, oldest first
    QString reason;        // kVersionEdited or kVersionDeleted
    QDateTime savedAt;
    int userID = 0;
    QString logname;
    BillSnapshot snapshot;
    QString diagramName;   // the copy of the diagram on the store; empty: there was none
    // 0 while the bill lives; after its deletion the versionID of the
    // deletion's version, in every version of the bill.
    qint64 deletion = 0;
};

// Inserts the snapshot as the bill's next version, as the connection's
// acting user at the server's time; returns its versionID. Throws DbError.
qint64 insertBillVersion(TDM& dm, int detailBillID, const BillSnapshot& snapshot, const QString& reason);
// Names the copy of the version's diagram.
void setVersionDiagram(TDM& dm, qint64 versionID, const QString& diagramName);
// The versions of a bill that is there, oldest first.
QList<BillVersion> billVersions(TDM& dm, int detailBillID);
std::optional<BillVersion> readBillVersion(TDM& dm, qint64 versionID);
// The bill was deleted: its versions belong to the deletion's version now
// (a later bill may get the same key on some databases).
void markBillDeleted(TDM& dm, int detailBillID, qint64 deletionVersionID);
// The deleted bills that can be restored: the last version of each, newest
// deletion first, with the project's name (empty when the project is gone).
QList<BillVersion> deletedBills(TDM& dm);
// A restored bill takes the versions of its deleted self.
void reattachVersions(TDM& dm, qint64 deletionVersionID, int detailBillID);
// Every stored diagram copy the versions name (for backups and the sweep).
QStringList versionDiagramNames(TDM& dm);
// Rows in billVersion, for the cost figures and tests.
qint64 billVersionRowCount(TDM& dm);

// The schema step that adds billVersion and its index.
void createBillVersionTable(TDM& dm);
