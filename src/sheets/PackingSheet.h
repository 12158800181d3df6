#pragma once
// The main-material production and packing sheet of one project: a head with
// customer, dates and totals, one block per material group (handrails,
// columns with their craft processes, crosspieces, vertical bars and glass)
// with packing notes and tick boxes, then the rules and the signature row.
#include "Workbook.h"

#include <QString>

class TDM;
class Prompt;

namespace sheets {

struct SheetRequest {
    int projectID = 0;
    int userID = 0;
    QString companyTitle;
    // The folder the pictures' paths are relative to (the program folder).
    QString programFolder;
};

// Written in 备注 (G of the handrail rows, J of the crosspiece rows) before the
// order numbers of bills stored with building-code findings.
inline const QString kCodeFindingMark = QStringLiteral("不合规：序号");

// How a sheet build ended. A block without rows stops the sheet (what was
// built so far stays, unless the sheet stopped before it began); its message
// has been shown through the Prompt.
struct SheetOutcome {
    bool complete = true;
    QString stopMessage;
    bool begun = true;   // false: nothing to write (the plain lists without rows)
};

// Builds into `sheet`. Messages (a block without rows, a skipped list, a
// missing picture, a database error) go through `prompt`. Throws SheetError
// only for a fault of the sheet's own layout.
SheetOutcome buildPackingSheet(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet);

// The path of a picture named like "\images\123.bmp" below the folder.
QString picturePath(const QString& programFolder, const QString& storedPath);

} // namespace sheets
