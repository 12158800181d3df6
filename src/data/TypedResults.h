#pragma once
// Upgrade of subfieldMaterResult to typed columns: the model key as a
// nullable integer and the count as a number, so that the views join and
// filter on plain values and PostgreSQL can use the project index instead of
// converting every row of every project.
#include <QString>
#include <QStringList>

class TDM;

// The table that keeps each stored text the upgrade could not convert: the
// typed column holds NULL there (never a made-up 0) and the text stays here
// for the administrator to correct.
inline const QString kUnconvertedTable = QStringLiteral("unconvertedValues");

// Shown once, after the upgrade that left values unconverted.
inline const QString kUnconvertedValuesText =
    QStringLiteral("数据库升级时有 %1 个下料单或下料结果中的数值无法转换为数字，已列在表 unconvertedValues 中，请核对这些下料单。");

// Types the result columns (when they are still text), records what cannot be
// converted, adds the number copies of the texts the views multiply by
// (PostgreSQL), and creates the views again on the typed keys. Idempotent.
void typeResultColumns(TDM& dm);

// SQL expression: the number in text column `column` of the row `alias`,
// 0 when it holds none. PostgreSQL reads the stored copy, SQLite converts.
QString storedNumberExpr(const TDM& dm, const QString& alias, const QString& column);

// The number copies `table` has on this database, after its own columns.
QStringList numberCopyColumns(const TDM& dm, const QString& table);

// Rows of unconvertedValues (0 while the table does not exist).
int unconvertedValueCount(TDM& dm);
