#pragma once
// The shipping and parts sheets: same start as the packing sheet (request,
// prompt, outcome), plain lists or headed notes.
#include "PackingSheet.h"

namespace sheets {

// The four plain lists: a title in A1, headings in row 2, one row per
// result row from row 3. Without rows: "没有数据数据!" and nothing is built.

// 主材发货单: every production row of the project, one per bill and material.
SheetOutcome buildMainShippingList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet);
// 主材生产下料汇总: the packing sheet's groups as one list (bays, counts,
// order numbers), handrails, columns, crosspieces, vertical bars, glass.
SheetOutcome buildMainSummaryList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet);
// 工程配件发货单: the project's parts summed per part.
SheetOutcome buildPartsShippingList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet);
// 工程配件汇总: the same with coated or not.
SheetOutcome buildPartsSummaryList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet);

} // namespace sheets
