#pragma once
// The packing sheet's blocks grouped from the project's result rows, read
// once (packingProjectRows), instead of one statement per block. The rows,
// their fields, sums and order are those the blocks' own statements give
// (packingHandrailRows and the others): groups compare as the database
// compares (numbers by value, texts by code point, NULL only equal to
// NULL and first on SQLite, last on PostgreSQL); the sums are whole
// numbers, the same in any order.
#include "data/RecordSet.h"

namespace sheets {

struct PackingBlocks {
    RecordSet handrails, columns, crosspieces, standpipes;
};

PackingBlocks groupPackingBlocks(const RecordSet& projectRows, bool nullsLast);

// -1, 0 or 1 as the database orders two values of a field.
int sqlCompare(const QVariant& a, const QVariant& b, bool nullsLast);

} // namespace sheets
