#include "HandrailSplit.h"

#include "core/Numeric.h"

void splitHandrail(TDM& dm, int projectID, int detailBillID, const HandrailResultRow& row,
                   const QList<SplitPiece>& pieces)
{
    QList<HandrailPieceRow> rows;
    rows.reserve(pieces.size());
    for (const SplitPiece& p : pieces)
        rows.append({p.suitOrderNum, numberText(p.size)});
    replaceHandrailRow(dm, projectID, detailBillID, row, rows);
}
