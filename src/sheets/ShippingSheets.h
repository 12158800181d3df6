#pragma once
// The shipping and parts sheets: same start as the packing sheet (request,
// prompt, outcome), plain lists or headed notes.
#include "PackingSheet.h"

namespace sheets {

// 主材发货单: every production row of the project, one per bill and
// material. Without rows: "没有数据数据!" and nothing is built.
SheetOutcome buildMainShippingList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet);

} // namespace sheets
