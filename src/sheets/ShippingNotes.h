#pragma once
// The two headed sheets of the shipping family: the guardrail shipping note
// (main materials and parts with a footer to sign) and the parts production
// packing sheet (coated and uncoated parts side by side).
#include "PackingSheet.h"

namespace sheets {

// 阳台护栏发货单. A main-material group without rows: "没有数据!" and stop;
// a parts half without rows: its message, the sheet goes on.
SheetOutcome buildGuardrailShippingNote(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet);
// 配件生产下料包装单. A parts half without rows: its message, the sheet goes on.
SheetOutcome buildPartsPackingSheet(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet);

} // namespace sheets
