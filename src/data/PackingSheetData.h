#pragma once
// What the main-material packing sheet reads: its header values and one
// statement per block (plus the order-number lists of a whole category in
// one more), so the number of statements does not grow with the project.
// Errors reach the caller as DbError.
#include "RecordSet.h"

#include <QString>

class TDM;

struct PackingHeader {
    QString customer, orderDate, shippingDate;
    QString totalMeters, totalWeight, powder, totalInputLength;
    QString guardrailSets, handrailPieces, columnTotal, bayTotal, crosspiecePieces, holeTotal, standpipeTotal;
    QString bmpPath;   // the user's, or the default header picture
    bool hasDrilling = false;
    bool hasGlass = false;
};

PackingHeader readPackingHeader(TDM& dm, int projectID, int userID);

// Handrail rows grouped by model, shape, size, colour and material, with
// orderNum (the size's suit order numbers), ordered by material, then the
// leading number of orderNum as an integer, then orderNum as text.
RecordSet packingHandrailRows(TDM& dm, int projectID);
// Column rows with totalColumns = all columns less the shared ones.
RecordSet packingColumnRows(TDM& dm, int projectID);
// The column craft processes of the project, counted per set.
RecordSet packingColumnCraftRows(TDM& dm, int projectID);
// As the handrail rows, with bays, holes and hole positions.
RecordSet packingCrosspieceRows(TDM& dm, int projectID);
// Vertical bars, then glass.
RecordSet packingStandpipeRows(TDM& dm, int projectID);

// Leading digits of an order number as an integer (0 without any):
// "12*3" -> 12, "9,10" -> 9.
long long leadingNumber(const QString& orderNum);
