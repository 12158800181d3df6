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
    // A corner piece's rows are kept together: every row's version of one
    // change names the first of them here (0 for a straight bill).
    qint64 pieceVersion = 0;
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
// The versions one change of a corner piece kept belong together: each of
// `versionIDs` names the first. Throws DbError.
void groupPieceVersions(TDM& dm, const QList<qint64>& versionIDs);
// Names the one copy of the piece's picture in every version of the group.
void setPieceVersionDiagram(TDM& dm, qint64 pieceVersion, const QString& diagramName);
// The rows one change of a piece kept, in the order they were kept.
QList<BillVersion> pieceVersionRows(TDM& dm, qint64 pieceVersion);
// The piece versions of the living rows `detailBillIDs`, oldest first and
// in the order they were kept within each.
QList<BillVersion> cornerPieceVersions(TDM& dm, const QList<int>& detailBillIDs);

// Writes a kept bill back: over the row `detailBillID` (its results and
// findings replaced), or as a new row whose key is returned. Only columns
// the schema knows are written; the key and the time stamp are the
// database's. Throws DbError.
void writeBillSnapshot(TDM& dm, int detailBillID, const BillSnapshot& snapshot);
int insertBillSnapshot(TDM& dm, const BillSnapshot& snapshot);

// Rows in billVersion, for the cost figures and tests.
qint64 billVersionRowCount(TDM& dm);

// The schema step that adds billVersion and its index.
void createBillVersionTable(TDM& dm);
