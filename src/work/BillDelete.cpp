#include "BillDelete.h"

#include "BillVersions.h"
#include "data/CornerPiece.h"
#include "data/DM.h"
#include "data/Workspace.h"
#include "store/DiagramFiles.h"

namespace {

// The files that go with the bill: its own diagram under the current and the
// older name; for a corner segment the piece's picture too once the piece
// has no row left. `required`: the files of which one must be removed (a
// bill without any diagram is reported); `leftovers` may be missing.
struct DiagramsToRemove {
    QStringList required;
    QStringList leftovers;
};

DiagramsToRemove diagramsToRemove(TDM& dm, int detailBillID, const std::optional<BillPiece>& piece)
{
    const StoreNames::DiagramOwner owner{detailBillID, piece ? piece->projectID : 0,
                                         piece ? piece->conerSetNum : QString()};
    const QStringList own{StoreNames::billDiagramName(detailBillID),
                          StoreNames::legacyBillDiagramName(detailBillID)};
    if (!owner.isCornerSegment())
        return {own, {}};
    if (!cornerPieceRows(dm, owner.projectID, owner.conerSetNum).isEmpty())
        return {{}, own}; // the other rows still show the piece's picture
    // The last row: the piece's picture, or the row's own of a piece stored before.
    return {QStringList{StoreNames::cornerDiagramName(owner.projectID, owner.conerSetNum)} + own, {}};
}

} // namespace

BillDeleteResult deleteBill(TDM& dm, int detailBillID, const StoreFactory& makeStore)
{
    BillDeleteResult r;
    std::optional<BillPiece> piece;
    // The bill keeps its last version, so that it can be restored; a corner
    // segment as a piece version of its own row.
    std::optional<BillVersionKeeper> keeper;
    std::optional<CornerVersionKeeper> cornerKeeper;
    try {
        Transaction tx(dm);
        piece = billPiece(dm, detailBillID);
        if (piece && !isCornerBill(piece->conerSetNum)) {
            keeper.emplace(dm, detailBillID);
            if (keeper->keepRows(kVersionDeleted))
                markBillDeleted(dm, detailBillID, keeper->versionID());
        } else if (piece) {
            cornerKeeper.emplace(dm, QList<int>{detailBillID});
        }
        deleteDetailBill(dm, detailBillID);
        if (cornerKeeper)
            cornerKeeper->keepRows(kVersionDeleted);
        tx.commit();
    } catch (const DbError& e) {
        r.message = e.text;
        return r;
    }
    r.deleted = true;
    // The files go only after the rows: a diagram left behind is harmless,
    // a bill without its diagram is not.
    DiagramsToRemove files;
    try {
        files = diagramsToRemove(dm, detailBillID, piece);
    } catch (const DbError&) {
        r.message = kBillDiagramNotRemovedText;
        return r;
    }
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store) {
        r.message = kBillDiagramNotRemovedText;
        return r;
    }
    // The last version's copy of the diagram first: without it the diagram stays.
    if (keeper || cornerKeeper) {
        QString error;
        bool copied = false;
        try {
            copied = store->InitFtpClient()
                && (keeper ? keeper->copyDiagram(*store, &error)
                           : cornerKeeper->copyPicture(
                                 *store, StoreNames::cornerDiagramName(piece->projectID, piece->conerSetNum), &error));
        } catch (const DbError&) {
            if (keeper)
                keeper->discardDiagram(*store);
            else
                cornerKeeper->discardPicture(*store);
        }
        if (!copied) {
            r.message = kBillDiagramNotRemovedText;
            return r;
        }
    }
    const int removed = deleteDiagrams(*store, files.required);
    if (removed < 0 || (!files.required.isEmpty() && removed == 0))
        r.message = kBillDiagramNotRemovedText;
    if (removed >= 0)
        deleteDiagrams(*store, files.leftovers);
    return r;
}
