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
