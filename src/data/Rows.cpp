#include "Rows.h"

#include "DM.h"
#include "TextLimits.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {

bool isBlank(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

[[noreturn]] void refuse(const ColumnDef& c, const QVariant& v)
{
    throw DbError(QStringLiteral("%1: \"%2\" is not a valid value").arg(c.name, v.toString()));
}

QVariant numberValue(const ColumnDef& c, const QVariant& v)
{
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        refuse(c, v);
    if (c.kind == ColumnKind::Real)
        return d;
    if (d != std::floor(d))
        refuse(c, v);
    return QVariant(qlonglong(d));
}

QVariant dateValue(const ColumnDef& c, const QVariant& v)
{
    QDate d;
    if (v.typeId() == QMetaType::QDate)
        d = v.toDate();
    else if (v.typeId() == QMetaType::QDateTime)
        d = v.toDateTime().date();
    else
        d = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
    if (!d.isValid())
        refuse(c, v);
    return d;
}

QVariant timestampValue(const ColumnDef& c, const QVariant& v)
{
    QDateTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                      : QDateTime::fromString(v.toString().trimmed(), Qt::ISODate);
    if (!t.isValid())
        refuse(c, v);
    // The same text as the database's CURRENT_TIMESTAMP on both databases.
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

const ColumnDef& columnOf(const TableDef& t, const QString& name)
{
    const ColumnDef* c = t.column(name);
    if (!c)
        throw DbError(QStringLiteral("%1 has no column %2").arg(t.name, name));
    return *c;
}

} // namespace

QVariant columnValue(const ColumnDef& c, const QVariant& v)
{
    switch (c.kind) {
    case ColumnKind::Text:
        // An absent text is stored as the empty text (never NULL), so that
        // comparisons with '' find it.
        return v.isValid() && !v.toString().isNull() ? v.toString() : QStringLiteral("");
    case ColumnKind::Key:
    case ColumnKind::Integer:
    case ColumnKind::Real:
        return isBlank(v) ? QVariant() : numberValue(c, v);
    case ColumnKind::Date:
        return isBlank(v) ? QVariant() : dateValue(c, v);
    case ColumnKind::Timestamp:
        return isBlank(v) ? QVariant() : timestampValue(c, v);
    }
    return v;
}

namespace {
// The same typed texts are refused on both databases, before the statement.
void checkTypedTexts(const QString& table, const QVariantMap& values)
{
    const QString problem = rowTextProblem(table, values);
    if (!problem.isEmpty())
        throw DbError(problem, kTextRefusedCode);
}
} // namespace

namespace {
std::optional<int> insertOne(TDM& dm, const QString& table, const QVariantMap& values, bool unlessPresent)
{
    checkTypedTexts(table, values);
    const TableDef& t = tableDef(table);
    QStringList names, marks;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const ColumnDef& c = columnOf(t, it.key());
        names << c.name;
        marks << QStringLiteral("?");
        params << columnValue(c, it.value());
    }
    const QString key = t.keyColumn();
    QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t.name)
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(t.name, names.join(", "), marks.join(", "));
    // Both databases know this form; the row is skipped, not refused, so a
    // PostgreSQL transaction is not broken by it.
    if (unlessPresent)
        sql += QStringLiteral(" ON CONFLICT DO NOTHING");
    if (key.isEmpty()) {
        if (dm.execKept(sql, params) == 0 && unlessPresent)
            return std::nullopt;
        return 0;
    }
    sql += QStringLiteral(" RETURNING ") + key;
    const QVariant newKey = dm.scalar(sql, params);
    if (!newKey.isValid()) {
        if (unlessPresent)
            return std::nullopt;
        throw DbError(QStringLiteral("no key returned for %1").arg(t.name));
    }
    return newKey.toInt();
}
} // namespace

int insertRow(TDM& dm, const QString& table, const QVariantMap& values)
{
    return *insertOne(dm, table, values, false);
}

std::optional<int> insertRowIfNew(TDM& dm, const QString& table, const QVariantMap& values)
{
    return insertOne(dm, table, values, true);
}

void insertRows(TDM& dm, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    if (rows.isEmpty())
        return;
    const TableDef& t = tableDef(table);
    std::vector<const ColumnDef*> defs;
    QStringList names;
    for (const QString& name : columns) {
        defs.push_back(&columnOf(t, name));
        names << defs.back()->name;
    }
    QStringList tuples;
    QVariantList params;
    const QString tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(", ")
        + QLatin1Char(')');
    for (const QVariantList& row : rows) {
        if (row.size() != columns.size())
            throw DbError(QStringLiteral("%1 values for %2 columns of %3").arg(row.size()).arg(columns.size()).arg(t.name));
        QVariantMap byName;
        for (int i = 0; i < columns.size(); ++i)
            byName.insert(columns.at(i), row.at(i));
        checkTypedTexts(table, byName);
        for (int i = 0; i < columns.size(); ++i)
            params << columnValue(*defs[i], row.at(i));
        tuples << tuple;
    }
    dm.execKept(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(t.name, names.join(", "), tuples.join(", ")),
                params);
}

int updateRows(TDM& dm, const QString& table, const QVariantMap& values, const QVariantMap& where,
               const QStringList& touch)
{
    checkTypedTexts(table, values);
    const TableDef& t = tableDef(table);
    QStringList sets, conditions;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const ColumnDef& c = columnOf(t, it.key());
        sets << c.name + QStringLiteral(" = ?");
        params << columnValue(c, it.value());
    }
    for (const auto& name : touch)
        sets << columnOf(t, name).name + QStringLiteral(" = CURRENT_TIMESTAMP");
    for (auto it = where.begin(); it != where.end(); ++it) {
        const ColumnDef& c = columnOf(t, it.key());
        const QVariant v = columnValue(c, it.value());
        if (v.isNull())
            throw DbError(QStringLiteral("%1 is required").arg(c.name));
        conditions << c.name + QStringLiteral(" = ?");
        params << v;
    }
    if (conditions.isEmpty())
        throw DbError(QStringLiteral("update of %1 without a condition").arg(t.name));
    if (sets.isEmpty())
        return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(t.name, conditions.join(" AND ")),
                         params)
            .toInt();
    return dm.execKept(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t.name, sets.join(", "), conditions.join(" AND ")),
                       params);
}
