#include "TypedResults.h"

#include "DM.h"
#include "Schema.h"
#include "Views.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QSqlQuery>

namespace {

const QString kResultTable = QStringLiteral("subfieldMaterResult");

// What a stored text must look like to become a key or a number; the
// PostgreSQL conversion uses the same patterns. No "?" in them: statements
// with bound values would take it for a placeholder.
const QString kKeyPattern = QStringLiteral("^[0-9]{1,9}$");
const QString kNumberPattern = QStringLiteral("^[-+]{0,1}([0-9]+[.]{0,1}[0-9]*|[.][0-9]+)$");

struct TypedColumn {
    const char* name;
    const QString& pattern;
    const char* pgType;
};
const TypedColumn kTypedColumns[] = {
    {"mainmaterialID", kKeyPattern, "INTEGER"},
    {"count", kNumberPattern, "DOUBLE PRECISION"},
};

bool stillText(TDM& dm)
{
    if (dm.isPostgres())
        return dm.scalar(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE table_schema = "
                                        "current_schema() AND table_name = ? AND column_name = ?"),
                         {kResultTable.toLower(), QStringLiteral("mainmaterialid")})
                   .toString()
                   .compare(QLatin1String("text"), Qt::CaseInsensitive)
            == 0;
    return dm.scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE LOWER(name) = ?"),
                     {kResultTable, QStringLiteral("mainmaterialid")})
               .toString()
               .compare(QLatin1String("TEXT"), Qt::CaseInsensitive)
        == 0;
}

// Every non-empty text of the column that does not match its pattern goes
// into the report. PostgreSQL tests with the very expression its conversion
// uses (alterOnPostgres), so what becomes NULL there is what is listed.
void reportUnconverted(TDM& dm, const TypedColumn& c)
{
    const QString column = QLatin1String(c.name);
    if (dm.isPostgres()) {
        dm.run(QStringLiteral("INSERT INTO unconvertedValues (tableName, rowKey, columnName, storedText) "
                              "SELECT ?, ResultID, ?, %1 FROM subfieldMaterResult "
                              "WHERE TRIM(%1) <> '' AND NOT (TRIM(%1) ~ '%2') ORDER BY ResultID")
                   .arg(column, c.pattern),
               {kResultTable, column});
        return;
    }
    // SQLite has no regular expressions: the texts are tested here.
    const QRegularExpression valid(c.pattern);
    QSqlQuery q = dm.run(QStringLiteral("SELECT ResultID, %1 FROM subfieldMaterResult WHERE %1 IS NOT NULL "
                                        "ORDER BY ResultID")
                             .arg(column));
    const QString insert = QStringLiteral("INSERT INTO unconvertedValues (tableName, rowKey, columnName, storedText) "
                                          "VALUES (?, ?, ?, ?)");
    QList<QVariantList> bad;
    while (q.next()) {
        const QString text = q.value(1).toString().trimmed();
        if (!text.isEmpty() && !valid.match(text).hasMatch())
            bad.append({kResultTable, q.value(0), column, q.value(1).toString()});
    }
    for (const QVariantList& row : bad)
        dm.execKept(insert, row);
}

// PostgreSQL converts in place; a text that does not match becomes NULL.
void alterOnPostgres(TDM& dm)
{
    QStringList changes;
    for (const TypedColumn& c : kTypedColumns)
        changes << QStringLiteral("ALTER COLUMN %1 TYPE %2 USING (CASE WHEN TRIM(%1) ~ '%3' THEN CAST(TRIM(%1) AS %2) "
                                  "END)")
                       .arg(QLatin1String(c.name), QLatin1String(c.pgType), c.pattern);
    dm.run(QStringLiteral("ALTER TABLE subfieldMaterResult ") + changes.join(QStringLiteral(", ")));
}

// SQLite cannot change a column's type: the table is made again with the
// typed columns and the rows copied, the reported texts as NULL.
void rebuildOnSqlite(TDM& dm)
{
    const QVariant sequence =
        dm.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {kResultTable});
    const TableDef& t = tableDef(kResultTable);
    QStringList columns, typed;
    for (const ColumnDef& c : t.columns) {
        columns << c.name;
        typed << c.name;
    }
    for (const TypedColumn& c : kTypedColumns) {
        const QString name = QString::fromLatin1(c.name);
        const QString cast = name == QLatin1String("count") ? QStringLiteral("REAL") : QStringLiteral("INTEGER");
        typed[columns.indexOf(name)] =
            QStringLiteral("CASE WHEN TRIM(COALESCE(%1, '')) = '' OR ResultID IN (SELECT rowKey FROM unconvertedValues "
                           "WHERE tableName = '%2' AND columnName = '%1') THEN NULL ELSE CAST(TRIM(%1) AS %3) END")
                .arg(name, kResultTable, cast);
    }
    dm.run(QStringLiteral("ALTER TABLE subfieldMaterResult RENAME TO subfieldMaterResult_text"));
    dm.run(createTableSql(t, false));
    dm.run(QStringLiteral("INSERT INTO subfieldMaterResult (%1) SELECT %2 FROM subfieldMaterResult_text")
               .arg(columns.join(QStringLiteral(", ")), typed.join(QStringLiteral(", "))));
    dm.run(QStringLiteral("DROP TABLE subfieldMaterResult_text"));
    createIndexes(dm);
    // Keys of rows deleted before the upgrade are not given out again.
    if (sequence.isValid())
        dm.run(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"), {sequence, kResultTable});
}

// Texts the totals and views multiply by, kept beside the text as a number
// that PostgreSQL computes when the row is written (a stored generated
// column named <column>Value): a total then reads plain numbers instead of
// matching a pattern per row. The texts stay exactly as they were typed.
// SQLite converts with a plain CAST, cheaper than keeping copies, and gets
// none.
struct NumberCopy {
    const char* table;
    const char* key;
    const char* column;
    bool reported;   // glass sizes ("900x1000") are texts by design
};
const NumberCopy kNumberCopies[] = {
    {"DetailBill", "DetailBillID", "GuardrailPin", true},
    {"DetailBill", "DetailBillID", "subfield", true},
    {"DetailBill", "DetailBillID", "publicColumns", true},
    {"DetailBill", "DetailBillID", "CrosspieceHoleNum", true},
    {"subfieldMaterResult", "ResultID", "Size", false},
};

bool hasColumn(TDM& dm, const QString& table, const QString& column)
{
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND table_name = ? AND column_name = ?"),
                     {table.toLower(), column.toLower()})
               .toInt()
        > 0;
}

// A text that is set but no number counts as 0 in the totals, as it always
// did; the report names it so that it does not pass unseen.
void reportNoNumber(TDM& dm, const NumberCopy& c)
{
    dm.run(QStringLiteral("INSERT INTO unconvertedValues (tableName, rowKey, columnName, storedText) "
                          "SELECT ?, %1, ?, %2 FROM %3 WHERE TRIM(%2) <> '' AND NOT (TRIM(%2) ~ '%4') ORDER BY %1")
               .arg(QLatin1String(c.key), QLatin1String(c.column), QLatin1String(c.table), kNumberPattern),
           {QLatin1String(c.table), QLatin1String(c.column)});
}

// Adds the copies a PostgreSQL database lacks, one ALTER (one rewrite) per table.
void addNumberCopies(TDM& dm)
{
    if (!dm.isPostgres())
        return;
    QMap<QString, QStringList> additions;
    for (const NumberCopy& c : kNumberCopies) {
        const QString column = QLatin1String(c.column);
        if (hasColumn(dm, QLatin1String(c.table), column + QLatin1String("Value")))
            continue;
        if (c.reported)
            reportNoNumber(dm, c);
        additions[QLatin1String(c.table)]
            << QStringLiteral("ADD COLUMN %1Value DOUBLE PRECISION GENERATED ALWAYS AS "
                              "(CASE WHEN TRIM(%1) ~ '%2' THEN CAST(TRIM(%1) AS DOUBLE PRECISION) END) STORED")
                   .arg(column, kNumberPattern);
    }
    for (auto it = additions.cbegin(); it != additions.cend(); ++it)
        dm.run(QStringLiteral("ALTER TABLE %1 %2").arg(it.key(), it.value().join(QStringLiteral(", "))));
}

} // namespace

QString storedNumberExpr(const TDM& dm, const QString& alias, const QString& column)
{
    if (dm.isPostgres())
        return QStringLiteral("COALESCE(%1.%2Value, 0)").arg(alias, column);
    return numberExpr(dm, alias + QLatin1Char('.') + column);
}

QStringList numberCopyColumns(const TDM& dm, const QString& table)
{
    QStringList out;
    if (dm.isPostgres())
        for (const NumberCopy& c : kNumberCopies)
            if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0)
                out << QLatin1String(c.column) + QLatin1String("Value");
    return out;
}

void typeResultColumns(TDM& dm)
{
    dm.run(createTableSql(tableDef(kUnconvertedTable), dm.isPostgres()));
    if (stillText(dm)) {
        dropViews(dm);
        for (const TypedColumn& c : kTypedColumns)
            reportUnconverted(dm, c);
        if (dm.isPostgres())
            alterOnPostgres(dm);
        else
            rebuildOnSqlite(dm);
    }
    addNumberCopies(dm);
    createViews(dm);
}

int unconvertedValueCount(TDM& dm)
{
    // Before the upgrade that brings it the table does not exist yet.
    const QVariant exists = dm.isPostgres()
        ? dm.scalar(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {kUnconvertedTable.toLower()})
        : dm.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                    {kUnconvertedTable});
    if (!exists.toBool())
        return 0;
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM unconvertedValues")).toInt();
}
