#include "TypedResults.h"

#include "DM.h"
#include "Schema.h"
#include "Views.h"

#include <QRegularExpression>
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

} // namespace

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
