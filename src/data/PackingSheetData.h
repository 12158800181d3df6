#pragma once
// What the main-material packing sheet reads: its header values and one
// statement per block, or on PostgreSQL the project's result rows of all
// blocks in one statement (the sheet groups them), so the number of
// statements does not grow with the project. Errors reach the caller as
// DbError.
#include "RecordSet.h"

#include <QHash>
#include <QString>

#include <vector>

class TDM;

// The piece counts of the blocks (handrail pieces, columns, bays, ...) are
// not here: packingSum adds them up from the block's own rows.
struct PackingHeader {
    QString customer, orderDate, shippingDate;
    QString totalMeters, totalWeight, powder, totalInputLength;
    QString guardrailSets;
    QString bmpPath;   // the user's, or the default header picture
    bool hasDrilling = false;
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
// As the handrail rows, with bays, holes and hole positions, and
// holeTotal = bays times holes per bay.
RecordSet packingCrosspieceRows(TDM& dm, int projectID);
// Vertical bars (mainmaterorder "d"), then glass ("e").
RecordSet packingStandpipeRows(TDM& dm, int projectID);
inline const QString kBarRows = QStringLiteral("d");
inline const QString kGlassRows = QStringLiteral("e");

// The result rows of all blocks, once, unordered (projectPackingRowsSql):
// the sheet groups them itself rather than reading the project's rows once
// per block (PostgreSQL).
RecordSet packingProjectRows(TDM& dm, int projectID);

// A suit order number of a size and a bill that has it with that size.
struct SizeSuit {
    double size;
    bool isNull;
    QString suit;
    qint64 firstBill;
};
// Each size's suit order numbers, distinct, in the order of their first
// (lowest) bill, joined by ",".
QHash<double, QString> ordersBySize(std::vector<SizeSuit> suits);
// Puts each size's suit order numbers into orderNum and sorts as the sheet
// lists them: by material, then the leading number of orderNum as an
// integer, then orderNum as text; rows alike in these keep their order.
void addOrderNumbers(RecordSet& rows, const QHash<double, QString>& bySize);

// The sum of a whole-number field over the block's rows (those whose
// mainmaterorder is `onlyOrder`, when given), as the head shows a total:
// empty without rows. The same number as the total over the project's
// result rows: the block's rows are those rows grouped, with their fields
// summed.
QString packingSum(const RecordSet& rows, const QString& field, const QString& onlyOrder = {});
// Whether the standpipe rows hold glass.
bool packingHasGlass(const RecordSet& standpipeRows);

// Leading digits of an order number as an integer (0 without any):
// "12*3" -> 12, "9,10" -> 9.
long long leadingNumber(const QString& orderNum);
