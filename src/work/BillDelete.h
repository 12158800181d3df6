#pragma once
// The deletion of a bill as the feeding workspace runs it: the rows first,
// then the bill's diagram in the file store.
#include "BillSave.h"

#include <QString>

class TDM;

struct BillDeleteResult {
    bool deleted = false;   // the bill and its rows are gone
    QString message;        // what the user is told; empty when all went well
};

// Deletes the bill, its result rows and its bound parts in one transaction
// (on a database error nothing is deleted and the message is the database's
// own text), then removes the bill's diagram from the store's bill folder
// (under its current and its older name; a corner piece's picture once its
// last row is gone). A store that cannot be reached or a diagram that cannot
// be removed is reported with kBillDiagramNotRemovedText; the rows stay
// deleted.
BillDeleteResult deleteBill(TDM& dm, int detailBillID, const StoreFactory& makeStore);

inline const QString kBillDiagramNotRemovedText = QStringLiteral("下料单已删除，但分栏图删除失败！");
