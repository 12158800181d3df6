#pragma once
// Deleting from a corner piece as the feeding workspace runs it. The rows of
// a piece share its columns (publicColumns on the first row) and one diagram,
// so a segment is never deleted alone: the rest of the piece is computed and
// stored again, or the whole piece goes.
#include "BillSave.h"

#include <QString>

class TDM;

struct CornerDeleteResult {
    bool deleted = false; // the rows are gone (and the rest stored again)
    QString message;      // what the user is told; empty when all went well
    // The rest of the piece does not compute without the segment: nothing
    // was deleted, and deleting the whole piece is what remains.
    bool restDoesNotCompute = false;
};

// Deletes the segment row `detailBillID` of piece `conerSetNum` and, in the
// same transaction, stores the remaining segments again as the corner save
// does: moved up in order, computed anew, the shared columns on the new
// first row, the piece's one picture drawn anew. On any refusal or failure
// nothing is deleted. The last segment of a piece is deleted like a bill.
// A copy of the picture the deleted row kept from before the piece had one
// is removed from the store afterwards (kBillDiagramNotRemovedText when the
// store cannot be reached; the rows stay deleted).
CornerDeleteResult deleteCornerSegment(TDM& dm, int projectID, const QString& conerSetNum, int detailBillID,
                                       const StoreFactory& makeStore);

// Deletes every row of piece `conerSetNum` with its result rows and bound
// parts in one transaction, then the piece's picture (and the rows' copies
// from before) from the store.
CornerDeleteResult deleteCornerPiece(TDM& dm, int projectID, const QString& conerSetNum,
                                     const StoreFactory& makeStore);
