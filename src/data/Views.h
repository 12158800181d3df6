#pragma once
// The read-only views the sheets and summaries read, and the dialect pieces
// that let statements turn stored texts into numbers the same way on both
// databases (an empty or non-numeric text counts as 0 and never raises).
#include <QString>

class TDM;

// SQL expression: the text column or expression `expr` as a number.
QString numberExpr(const TDM& dm, const QString& expr);
// The same, rounded to a whole number.
QString integerExpr(const TDM& dm, const QString& expr);
// A number expression as a production count: rounded, 64-bit, and held
// within ±kLargestStoredCount, so that a stored text from before the range
// checks (榀数 2147483647) can make no total fail or wrap: PostgreSQL refuses
// an int beyond 2^31, SQLite a sum beyond 2^63.
inline constexpr double kLargestStoredCount = 1e9;
QString countExpr(const TDM& dm, const QString& numberExpression);
// SQL expression: position (1-based, 0 when absent) of `needle` (an SQL
// expression) in `expr`.
QString positionExpr(const TDM& dm, const QString& expr, const QString& needle);

// Drops the views (before the tables they read change).
void dropViews(TDM& dm);
// Drops and creates the views (mainMaterFeed11_view ... 17, subfieldMaterResult_view,
// handBindParts_view).
void createViews(TDM& dm);

// The pieces a project's bars are cut into (handrails, columns less the
// shared ones, crosspieces, vertical bars), one row per result row:
// categoryID, mainmater, mainmaterialID, modename, colour, suit, Size,
// pieces, DetailBillID, ordered by category, model, colour, size and bill.
// Two bound values, both the project. The project's result rows and bills
// are read first, through their project index, whatever the planner knows
// of the tables: right after a bulk import it knows nothing and would
// otherwise join the whole history.
QString projectCutPiecesSql(const TDM& dm);

// The result rows of the packing sheet's blocks (handrails, columns,
// crosspieces, vertical bars, glass), one per row with its category, bill,
// model and production quantities, unordered; bound values: the project
// twice. Glass sizes are texts (sizeText, Size 0), the others numbers.
QString projectPackingRowsSql(const TDM& dm);
