#pragma once
// The rows of one corner piece: what the edit window reads per segment, and
// the corner columns a segment's update rewrites (the bill procedures keep
// them). Throws DbError.
#include <QList>
#include <QString>

class TDM;

// The per-segment values of one stored row of a piece.
struct CornerPieceRow {
    int DetailBillID = 0;
    QString SuitOrderNum;
    QString inputLen;
    QString cornerMode;
    QString publicColumns;
    QString subfield;
    QString LeftValue, Rightvalue, TopValue, lowerValue;
    QString ColumnMargin, CrosspieceMargin;
};

// The rows of the piece, ordered by the text of SuitOrderNum (byte order on
// both databases, so "2*10" comes before "2*2" everywhere).
QList<CornerPieceRow> cornerPieceRows(TDM& dm, int projectID, const QString& conerSetNum);

// Sets the typed length and the corner type of a stored segment row.
void updateCornerSegmentInput(TDM& dm, int detailBillID, const QString& inputLen, const QString& cornerMode);
