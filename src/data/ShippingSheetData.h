#pragma once
// What the shipping and parts sheets read. One statement per sheet or
// block; errors reach the caller as DbError.
#include "RecordSet.h"

class TDM;

// Every production row of the project, ungrouped (one row per bill and
// material): handrails, columns, crosspieces, then vertical bars and glass,
// each in bill order.
RecordSet mainShippingRows(TDM& dm, int projectID);

// The parts bound to the project (handBindParts_view) summed per part, with
// rownum in part order; with Dusting too when `withDusting`.
RecordSet projectPartsRows(TDM& dm, int projectID, bool withDusting);

// The four main-material groups of the guardrail shipping note.
enum class ShippingGroup { Handrails, Columns, Crosspieces, StandpipesAndGlass };
// Rows grouped by size, model, shape and material with `count` (columns: all
// less the shared ones); by size as a number, vertical bars and glass by
// size as text, descending.
RecordSet shippingGroupRows(TDM& dm, int projectID, ShippingGroup group);
// The coated ("喷粉") or uncoated ("不喷粉") parts of the project summed per part.
RecordSet dustingPartsRows(TDM& dm, int projectID, bool coated);
