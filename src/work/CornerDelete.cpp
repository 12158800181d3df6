#include "CornerDelete.h"

#include "BillDelete.h"
#include "BillVersions.h"
#include "CornerSave.h"
#include "data/CornerPiece.h"
#include "data/DM.h"
#include "data/Workspace.h"
#include "store/DiagramFiles.h"

#include <algorithm>

namespace {

// The piece with segment `index` (0-based) taken out and the later ones moved up.
CornerBill withoutSegment(const CornerBill& piece, int index)
{
    CornerBill rest = piece;
    for (int j = index; j + 1 < kCornerSegmentCount; ++j) {
        rest.segments[size_t(j)] = piece.segments[size_t(j + 1)];
        rest.DetailBillIDs[size_t(j)] = piece.DetailBillIDs[size_t(j + 1)];
    }
    rest.segments[size_t(kCornerSegmentCount - 1)] = CornerSegmentInput{};
    rest.DetailBillIDs[size_t(kCornerSegmentCount - 1)] = 0;
    return rest;
}

// The rows' own diagrams, under the current and the older name: a piece
// stored before the piece had one picture kept a copy per row.
QStringList ownDiagrams(const QList<int>& ids)
{
    QStringList names;
    for (int id : ids)
        names << StoreNames::billDiagramName(id) << StoreNames::legacyBillDiagramName(id);
    return names;
}

// The files go only after the rows: a diagram left behind is harmless. A
// failure: the store cannot be reached, or (`oneRequired`) none of the
// names was there to remove.
CornerDeleteResult deletedRows(const QStringList& diagrams, bool oneRequired, const StoreFactory& makeStore)
{
    CornerDeleteResult r;
    r.deleted = true;
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    const int removed = store ? deleteDiagrams(*store, diagrams) : -1;
    if (removed < 0 || (oneRequired && removed == 0))
        r.message = kBillDiagramNotRemovedText;
    return r;
}

bool copiedPicture(CornerVersionKeeper& keeper, const QString& picture, const StoreFactory& makeStore)
{
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient())
        return false;
    QString error;
    try {
        return keeper.copyPicture(*store, picture, &error);
    } catch (const DbError&) {
        keeper.discardPicture(*store);
        return false;
    }
}

CornerDeleteResult failed(const QString& message)
{
    CornerDeleteResult r;
    r.message = message;
    return r;
}

} // namespace

CornerDeleteResult deleteCornerSegment(TDM& dm, int projectID, const QString& conerSetNum, int detailBillID,
                                       const StoreFactory& makeStore)
{
    try {
        const std::optional<CornerBill> piece = loadDetailBill(dm, projectID, conerSetNum);
        const auto& ids = piece ? piece->DetailBillIDs : std::array<int, kCornerSegmentCount>{};
        const auto found = std::find(ids.begin(), ids.end(), detailBillID);
        // A lone segment, or a row the piece does not list (beyond the
        // eighth), is a bill of its own to delete.
        if (!piece || found == ids.end() || piece->filledSegmentCount() <= 1) {
            const BillDeleteResult single = deleteBill(dm, detailBillID, makeStore);
            CornerDeleteResult r;
            r.deleted = single.deleted;
            r.message = single.message;
            return r;
        }
        const CornerBill rest = withoutSegment(*piece, int(found - ids.begin()));

        Transaction tx(dm);
        // The piece as it was, the deleted row with it, is one version.
        CornerVersionKeeper keeper(dm, QList<int>(ids.begin(), ids.end()));
        deleteDetailBill(dm, detailBillID);
        CornerBatch batch;
        const CornerSaveResult saved = batchSave(dm, BillMode::Edit, batch, rest, makeStore, {}, &keeper);
        if (!saved.succeeded) {
            CornerDeleteResult r = failed(saved.message);
            r.restDoesNotCompute = saved.pass && !saved.pass->ok();
            return r;
        }
        tx.commit();
    } catch (const DbError& e) {
        return failed(e.text);
    }
    // The piece's picture now shows the remaining segments; only the row's
    // own copy of a piece stored before may be left.
    return deletedRows(ownDiagrams({detailBillID}), false, makeStore);
}

CornerDeleteResult deleteCornerPiece(TDM& dm, int projectID, const QString& conerSetNum,
                                     const StoreFactory& makeStore)
{
    QList<int> ids;
    std::optional<CornerVersionKeeper> keeper;
    try {
        Transaction tx(dm);
        for (const CornerPieceRow& row : cornerPieceRows(dm, projectID, conerSetNum))
            ids << row.DetailBillID;
        // The piece's last version, so that it can be restored.
        keeper.emplace(dm, ids);
        for (int id : ids)
            deleteDetailBill(dm, id);
        keeper->keepRows(kVersionDeleted);
        tx.commit();
    } catch (const DbError& e) {
        return failed(e.text);
    }
    const QString picture = StoreNames::cornerDiagramName(projectID, conerSetNum);
    // The version's copy of the picture first: without it the picture stays.
    if (!copiedPicture(*keeper, picture, makeStore)) {
        CornerDeleteResult r;
        r.deleted = true;
        r.message = kBillDiagramNotRemovedText;
        return r;
    }
    return deletedRows(QStringList{picture} + ownDiagrams(ids), true, makeStore);
}
