#pragma once
// The database schema, described once and turned into DDL for SQLite or
// PostgreSQL. The descriptions also let the row writers (Rows.h) bind each
// value with the column's type, so an empty text never reaches a number
// column.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TDM;

// Highest version ensureSchema brings a database to.
inline constexpr int kSchemaVersion = 13;

// Remark of the starter catalogue rows, so users can tell them from their own.
inline const QString kSampleDataRemark = QStringLiteral("示例数据");

enum class ColumnKind {
    Key,        // identity integer assigned by the database
    Integer,
    Real,       // decimal: REAL / double precision
    Text,
    Date,       // date only (yyyy-MM-dd)
    Timestamp,  // date and time, set by the database on insert
};

struct ColumnDef {
    QString name;
    ColumnKind kind;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;

    // The identity column, or an empty name when the table has none.
    QString keyColumn() const;
    // Case-insensitive lookup; nullptr when the table has no such column.
    const ColumnDef* column(const QString& name) const;
    // Column names after the identity, in their defined order.
    QStringList valueColumns() const;

    // Column positions by name as defined and in lower case, filled for the
    // schema's tables (a save looks up some seventy columns); column()
    // scans the columns of a table without them.
    QHash<QString, int> columnAt{};
    QHash<QString, int> lowerColumnAt{};
};

const std::vector<TableDef>& schemaTables();
// `name` in lower case. Names of tables, columns and procedure parameters
// come from the code and the schema, the same few hundred on every save:
// each spelling is folded once per thread.
const QString& lowerName(const QString& name);
// Case-insensitive; throws std::out_of_range for an unknown table.
const TableDef& tableDef(const QString& name);

// DetailBill's 66 columns after DetailBillID, in the order rows are written.
QStringList detailBillColumns();
// subfieldMaterResult's 7 columns after ResultID.
QStringList subfieldMaterResultColumns();

// CREATE TABLE IF NOT EXISTS for the table in the dialect.
QString createTableSql(const TableDef& t, bool pg);
// The indexes of every table (IF NOT EXISTS).
void createIndexes(TDM& dm);

struct SchemaUpgrade {
    int from = 0;          // version found
    int to = 0;            // version left
    int unconverted = 0;   // stored texts this upgrade could not type (see TypedResults.h)
    int duplicates = 0;    // copies of grants and bindings it moved to duplicateRows
};

// Said once, at the start whose upgrade moved copies of grants or bindings.
inline const QString kDuplicateRowsText =
    QStringLiteral("升级数据库时发现%1行重复的权限或配件绑定：每组只保留了一行，多余的行已移到表 duplicateRows 中");

// Rows in duplicateRows (0 before the upgrade that made the table).
int duplicateRowCount(TDM& dm);

// Creates or upgrades the schema, with the installation data, on either
// database. Idempotent and safe against a second client doing the same;
// throws DbError on failure.
SchemaUpgrade ensureSchema(TDM& dm);
// The version stored in the database (0 before the first creation).
int schemaVersion(TDM& dm);
