#include "BillDelete.h"

#include "data/DM.h"
#include "data/Workspace.h"
#include "store/FileStore.h"
#include "store/StoreNames.h"

BillDeleteResult deleteBill(TDM& dm, int detailBillID, const StoreFactory& makeStore)
{
    BillDeleteResult r;
    try {
        deleteDetailBill(dm, detailBillID);
    } catch (const DbError& e) {
        r.message = e.text;
        return r;
    }
    r.deleted = true;
    // The file goes only after the rows: a diagram left behind is harmless,
    // a bill without its diagram is not.
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient()
        || !store->DeleteFtpFile(StoreNames::billDiagramName(detailBillID), FileStore::Folder::BillBmp))
        r.message = kBillDiagramNotRemovedText;
    return r;
}
