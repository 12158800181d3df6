#pragma once
// What the file store and the database disagree on: diagrams whose bill is
// gone, bills without their diagram, document rows without their file and
// document files no row names. A diagram upload that outlived a lost
// connection, or a delete that could not reach the server, leaves them.
#include "BillSave.h"
#include "data/Documents.h"
#include "data/Workspace.h"
#include "store/StoreNames.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class FileStore;
class TDM;

// Whose diagram the bill shows, as the store names it (a corner segment
// shows its piece's picture).
StoreNames::DiagramOwner diagramOwner(const BillRef& bill);
// The store holds the bill's diagram under one of the names it may have.
bool hasStoredDiagram(const BillRef& bill, const QSet<QString>& storedNames);

struct StoreLeftovers {
    QStringList diagramsWithoutBill;            // stored diagram names (a piece's picture: no row left)
    QList<BillRef> billsWithoutDiagram;
    QList<StoredDocument> documentsWithoutFile;
    QStringList filesWithoutDocument;           // stored document names
};

// Compares the rows with the listings of both store folders. The store must
// be set up (InitFtpClient). Nothing when a folder cannot be listed (*error
// says why); throws DbError when the rows cannot be read.
std::optional<StoreLeftovers> findLeftovers(TDM& dm, FileStore& store, QString* error);

struct SweepOptions {
    bool deleteFiles = false;   // remove the files no row names
    bool redraw = false;        // draw and store the missing diagrams (DiagramRedraw)
};

// One leftover and what was done about it, as guardrailctl prints it.
struct SweepFinding {
    QString kind;     // "diagramWithoutBill", "billWithoutDiagram", "documentWithoutFile", "fileWithoutDocument"
    QString file;     // the stored name (expected name for a missing file)
    int DetailBillID = 0;
    int projectID = 0;
    QString SuitOrderNum;
    int mapDocumentID = 0;
    bool deleted = false;
    bool redrawn = false;
    QString problem;  // why a delete or redraw failed
};

struct SweepReport {
    bool ok = false;          // the store was listed (and every delete asked for done)
    QString message;          // what the user is told
    QList<SweepFinding> findings;
    int diagramsWithoutBill = 0;
    int billsWithoutDiagram = 0;
    int documentsWithoutFile = 0;
    int filesWithoutDocument = 0;
    int deleted = 0;
    int redrawn = 0;
};

// The sweep of `guardrailctl store sweep` and its window.
SweepReport sweepStore(TDM& dm, const StoreFactory& makeStore, const SweepOptions& options);
