#pragma once
// The handrail split as the user runs it: a bill's handrail result row
// replaced by several rows whose sizes add up to the original size.
#include "data/HandrailRows.h"

#include <QList>

struct SplitPiece {
    QString suitOrderNum;
    double size = 0;
};

// In one transaction: deletes the handrail row and inserts one row per piece
// with the piece's number and size (as the sheets print numbers) and the
// replaced row's model and count. Throws DbError after rolling back, also
// when the handrail row is gone.
void splitHandrail(TDM& dm, int projectID, int detailBillID, const HandrailResultRow& row,
                   const QList<SplitPiece>& pieces);
