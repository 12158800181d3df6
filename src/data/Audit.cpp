/*
 * Records and reads a trail of data changes in the auditLog table. AuditedRow reads a row before a
 * write; record then reads or takes the row after the write and turns the pair into an add, delete
 * or edit entry, which writeAudit inserts with the server's time and the acting user.
 * callAuditedProc and deleteAudited put the write and its entry in one transaction. The label maps
 * turn table and column names into the captions that entries show. readAudit builds a filtered
 * query over the log, joined with projects, and g_trail switches all recording on or off.
 */
#include "Audit.h"

#include "DM.h"
#include "Schema.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The same pattern formats filter bounds and parses times that the driver returns as text.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A description stays a line: a long text box is cut, not stored twice.
constexpr int kMaxValueLength = 80;

// The schema of the log itself, used only by createAuditTable.
TableDef auditLogTable()
{
    using K = ColumnKind;
    return TableDef{QStringLiteral("auditLog"),
                    {{"auditID", K::Key},
                     {"auditTime", K::Timestamp},
                     {"userID", K::Integer},
                     {"logname", K::Text},
                     {"action", K::Text},
                     {"tableName", K::Text},
                     {"rowKey", K::Text},
                     {"projectID", K::Integer},
                     {"description", K::Text}}};
}

QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("(空)");
    // Doubles are printed with 12 significant digits in 'g' form. So 3000.0 shows as "3000", and
    // 0.1 + 0.2 shows as "0.3" instead of its long binary tail.
    QString text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12) : v.toString();
    if (text.isEmpty())
        return QStringLiteral("(空)");
    // For example, a 100-character text becomes its first 80 characters plus one ellipsis
    // character.
    if (text.size() > kMaxValueLength)
        text = text.left(kMaxValueLength) + QStringLiteral("…");
    return text;
}

// The captions of the bill editors' boxes, by column.
const QMap<QString, QString>& billLabels()
{
    // These keys keep their case, so auditColumnLabel searches them case-insensitively instead of
    // looking them up directly.
    static const QMap<QString, QString> labels{
        {"SuitOrderNum", "序号"},        {"conerSetNum", "转角编号"},     {"Guardraillen", "长度"},
        {"GuardrailHeight", "总高"},     {"GuardrailPin", "榀数"},        {"GuardrailColor", "颜色"},
        {"subfield", "分档数"},          {"LeftValue", "左边距"},         {"Rightvalue", "右边距"},
        {"TopValue", "上边距"},          {"lowerValue", "下边距"},        {"handrailname", "面管型号"},
        {"HandrailHas", "有无面管"},     {"ColumnName", "立柱型号"},      {"ColumnIsTwo", "是否双立柱"},
        {"TwoSpace", "双立柱间距"},      {"ColumnMargin", "接插量或者焊接损耗量"},
        {"CrosspieceName", "横杆型号"},  {"CrosspieceTopHas", "上横杆"},  {"CrosspieceLowHas", "下横杆"},
        {"CrosspieceMargin", "余量"},    {"standpipeName", "竖杆型号"},   {"glassName", "玻璃型号"},
        {"ColumnMaxSpace", "每档<="},    {"StandPipeSpace", "竖杆最大间距"}, {"FixedValue", "固定间距值"},
        {"standpipeLeft", "接插量/超出间距 左"}, {"StandpipeRight", "接插量/超出间距 右"},
        {"StandpipeTop", "接插量/超出间距 上"},  {"StandpipeLow", "接插量/超出间距 下"},
        {"remark", "备注"},              {"inputLen", "输入长度"},
    };
    return labels;
}

// Names (looked up in lower case) and what a person calls them.
QMap<QString, QString> lowerCaseLabels(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    QMap<QString, QString> m;
    // Keys are lower-cased when stored, so callers must lower-case the name they look up.
    for (const auto& [name, label] : pairs)
        m.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(label));
    return m;
}

// The other tables' columns as their windows name them.
const QMap<QString, QString>& columnLabels()
{
    static const QMap<QString, QString> labels = lowerCaseLabels({
            {"projectID", "工程"},           {"userID", "用户"},            {"partsID", "配件"},
            {"mainmaterialID", "主材"},      {"DetailBillID", "下料单"},    {"MainMaterialTypeID", "主材类别"},
            {"MainmaterialTypeName", "主材类别"}, {"ModelName", "型号"},    {"materialType", "材料类型"},
            {"length", "长度"},              {"Width", "宽度"},             {"Thick", "厚度"},
            {"Weight", "重量"},              {"ShapeType", "形状"},         {"SurfaceArea", "表面积"},
            {"MHeavy", "米重"},              {"girth", "周长"},             {"Remark", "备注"},
            {"Iscommon", "常用"},            {"useNum", "用量"},            {"UseNumMount", "安装用量"},
            {"craftwork", "工艺"},           {"PartsTypeID", "配件类别"},   {"PartsTypeName", "配件类别"},
            {"partsName", "配件名称"},       {"PartsModel", "配件型号"},    {"PartsQuality", "材质"},
            {"PartsUsed", "用途"},           {"Dusting", "喷涂"},           {"ColorValue", "颜色"},
            {"craftworkCate", "工艺类别"},   {"craftworkValue", "工艺"},    {"craftworkDesc", "工艺说明"},
            {"bindmode", "绑定方式"},        {"UseCount", "数量"},          {"BindPartsModel", "配件型号"},
            {"mapDocumentTypeID", "文档类别"}, {"mapDocumentTypeName", "文档类别"}, {"mapDocumentName", "文档名称"},
            {"PojectName", "工程名称"},      {"proJectName", "工程名称"},   {"description", "描述"},
            {"VerNo", "版本号"},             {"DocumentPathFileName", "源文件"}, {"FunID", "功能"},
            {"logname", "登录名"},           {"username", "姓名"},          {"email", "邮箱"},
            {"telphone", "电话"},            {"name", "名称"},              {"projectDesc", "工程描述"},
            {"startDate", "下单日期"},       {"endDate", "发货日期"},
    });
    return labels;
}

// Numbers read back as 3000 or 3000.0 or "3000" depending on the column's
// type and the driver: equal when their texts are.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // A null value and an empty string both print as the same placeholder, so they count as equal.
    // Two texts that differ only after character 80 also count as equal, because both are cut.
    return valueText(a) == valueText(b);
}

// Columns that tell a row apart, where the table has a few that do.
QStringList identifyingColumns(const QString& table)
{
    // The table name is matched in any case. Only this table has identifying columns; every other
    // table gets an empty list, which rowSummary and addedRowColumns treat as "use every column".
    if (table.compare(QLatin1String("DetailBill"), Qt::CaseInsensitive) == 0)
        return {"SuitOrderNum", "conerSetNum", "Guardraillen", "GuardrailHeight", "GuardrailPin", "GuardrailColor"};
    return {};
}

int projectOf(const StoredRow& row)
{
    // The column name is matched in any case. A row without projectID gives 0, and so does a value
    // that toInt cannot read.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(QLatin1String("projectID"), Qt::CaseInsensitive) == 0)
            return it.value().toInt();
    return 0;
}

} // namespace

// SQLite's CURRENT_TIMESTAMP is UTC.
QString serverTime(const TDM& dm)
{
    // The result is inserted as SQL text, not bound as a value, so the database's clock stamps
    // each entry.
    return dm.isPostgres() ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now', 'localtime')");
}

QString auditTableLabel(const QString& table)
{
    static const QMap<QString, QString> labels = lowerCaseLabels({
            {"DetailBill", "下料单"},          {"billBindingParts", "下料单配件"}, {"mountBindParts", "工程配件"},
            {"mainmaterial", "主材"},          {"mainMaterCategory", "主材类别"}, {"mainMaterParts", "主材配件"},
            {"PartsTab", "配件"},              {"PartsType", "配件类别"},        {"colorTab", "颜色"},
            {"craftworkTab", "工艺"},          {"projectMapDocument", "图文档"}, {"mapDocumentCate", "文档类别"},
            {"userDataAuth", "数据权限"},      {"userFunAuth", "功能权限"},      {"projectuser", "用户"},
            {"mainProject", "工程"},           {"database", "数据库"},
    });
    // A table not in the map is shown under its own name.
    return labels.value(table.toLower(), table);
}

QString auditColumnLabel(const QString& table, const QString& column)
{
    // The bill editors' captions for a bill; a column no box shows keeps its name.
    if (table.compare(QLatin1String("DetailBill"), Qt::CaseInsensitive) != 0)
        return columnLabels().value(column.toLower(), column);
    // A linear scan, because billLabels keys are stored with their original case.
    for (auto it = billLabels().begin(); it != billLabels().end(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return column;
}

const QStringList& auditActions()
{
    static const QStringList actions{kAuditAdd,    kAuditEdit,  kAuditDelete, kAuditBind,   kAuditUnbind,
                                     kAuditUpload, kAuditGrant, kAuditRevoke, kAuditBackup, kAuditRestore};
    return actions;
}

namespace {
// On by default. When off, writeAudit, the AuditedRow constructor and record do nothing, so no row
// is read before a write.
bool g_trail = true;
}

void setTrailEnabled(bool on)
{
    g_trail = on;
}

bool trailEnabled()
{
    return g_trail;
}

void writeAudit(TDM& dm, const AuditEntry& e)
{
    if (!g_trail)
        return;
    // The time goes into the statement as an expression. Everything else is bound, and the user's
    // ID and login come from dm, not from the entry.
    dm.execKept(QStringLiteral("INSERT INTO auditLog (auditTime, userID, logname, action, tableName, rowKey, projectID,"
                               " description) VALUES (%1, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(serverTime(dm)),
                {dm.actorID(), dm.actorLogin(), e.action, e.table, e.key, e.projectID, e.description});
}

namespace {

// The named columns of one row (all of them the table's own).
StoredRow readColumns(TDM& dm, const TableDef& t, const QString& keyColumn, const QVariant& key,
                      const QStringList& columns)
{
    QStringList names;
    // Each requested name is replaced by the schema's spelling, and an unknown name throws before
    // any query is built.
    for (const QString& c : columns) {
        const ColumnDef* def = t.column(c);
        if (!def)
            throw DbError(QStringLiteral("%1 has no column %2").arg(t.name, c));
        names << def->name;
    }
    const QSqlRecord rec =
        dm.keptRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(names.join(", "), t.name, keyColumn), {key});
    StoredRow row;
    // Values are paired with names by position, which follows the order of the SELECT list.
    for (int i = 0; i < rec.count() && i < names.size(); ++i)
        row.insert(names.at(i), rec.value(i));
    return row;
}

// What the entry of a new row needs of it: the columns of its summary and
// its project.
QStringList addedRowColumns(const QString& table)
{
    QStringList columns = identifyingColumns(table);
    if (columns.isEmpty())
        return {};   // the summary shows every column
    // projectID is added only where the schema has it, so projectOf can find the entry's project.
    if (tableDef(table).column(QStringLiteral("projectID")))
        columns << QStringLiteral("projectID");
    return columns;
}

// The `columns` of a row from its values by column (any case); empty when
// one is missing.
StoredRow columnsOf(const StoredRow& values, const QStringList& columns)
{
    StoredRow row;
    if (values.isEmpty())
        return row;
    for (const QString& c : columns) {
        auto it = values.constFind(c);
        if (it == values.constEnd())
            it = std::find_if(values.constKeyValueBegin(), values.constKeyValueEnd(),
                              [&](const auto& kv) { return kv.first.compare(c, Qt::CaseInsensitive) == 0; }).base();
        // One missing column empties the whole result, which makes record read the row from the
        // database instead.
        if (it == values.constEnd())
            return {};
        row.insert(c, it.value());
    }
    return row;
}

} // namespace

StoredRow readStoredRow(TDM& dm, const QString& table, const QString& keyColumn, const QVariant& key,
                        const QStringList& only)
{
    StoredRow row;
    // An invalid key or one whose text is empty gives an empty row, and record treats an empty row
    // as "no row".
    if (!key.isValid() || key.toString().isEmpty())
        return row;
    // Names come from the schema, never from values.
    const TableDef& t = tableDef(table);
    if (!t.column(keyColumn))
        throw DbError(QStringLiteral("%1 has no column %2").arg(table, keyColumn));
    if (!only.isEmpty())
        return readColumns(dm, t, keyColumn, key, only);
    const QSqlRecord rec = dm.keptRow(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(t.name, keyColumn), {key});
    // SELECT * gives the columns in the table's order: each is looked for at
    // its own place first. Asking indexOf for every column compared every
    // pair of names (a DetailBill row has some seventy), on every save.
    const int fields = rec.count();
    for (int j = 0; j < int(t.columns.size()); ++j) {
        const ColumnDef& c = t.columns[size_t(j)];
        // If the field at the same position has the column's name, it is used; otherwise indexOf
        // searches. A column the result lacks is left out of the row.
        const int i = j < fields && rec.fieldName(j).compare(c.name, Qt::CaseInsensitive) == 0 ? j : rec.indexOf(c.name);
        if (i >= 0)
            row.insert(c.name, rec.value(i));
    }
    return row;
}

QString changedColumns(const QString& table, const StoredRow& before, const StoredRow& after)
{
    QStringList parts;
    // In the table's order, as the editor shows its boxes.
    for (const ColumnDef& c : tableDef(table).columns) {
        // The time the database stamps on every write is no change of the user's.
        if (c.kind == ColumnKind::Timestamp || !after.contains(c.name))
            continue;
        const QVariant old = before.value(c.name);
        const QVariant now = after.value(c.name);
        if (!sameValue(old, now))
            parts << QStringLiteral("%1: %2 → %3").arg(auditColumnLabel(table, c.name), valueText(old), valueText(now));
    }
    return parts.join(QStringLiteral("; "));
}

QString rowSummary(const QString& table, const StoredRow& row)
{
    QStringList columns = identifyingColumns(table);
    // Without identifying columns, every column except the key and the timestamps is summarised.
    if (columns.isEmpty())
        for (const ColumnDef& c : tableDef(table).columns)
            if (c.kind != ColumnKind::Key && c.kind != ColumnKind::Timestamp)
                columns << c.name;
    QStringList parts;
    for (const QString& c : columns) {
        const QVariant v = row.value(c);
        // Empty and null values are left out of the summary.
        if (!v.isNull() && !v.toString().isEmpty())
            parts << QStringLiteral("%1: %2").arg(auditColumnLabel(table, c), valueText(v));
    }
    return parts.join(QStringLiteral("; "));
}

AuditedRow::AuditedRow(TDM& dm, QString table, QString keyColumn, const QVariant& key)
    : m_dm(dm), m_table(std::move(table)), m_keyColumn(std::move(keyColumn)), m_key(key)
{
    // The before-row has to be read here, before the caller writes, so the object must be created
    // before the write.
    if (g_trail)
        m_before = readStoredRow(m_dm, m_table, m_keyColumn, m_key);
}

void AuditedRow::record(const QVariant& key, const QString& action, const StoredRow& written)
{
    if (!g_trail)
        return;
    // A key passed in takes precedence, for example a new row's key that is known only after the
    // write.
    const QVariant rowKey = key.isValid() ? key : m_key;
    // A row that was not there before is summed up: only what the summary
    // shows is needed (a new bill's sixty-odd columns were read for six),
    // and a batch of new bills takes it from the values written instead of
    // asking the server again for each.
    const QStringList summed = m_before.isEmpty() ? addedRowColumns(m_table) : QStringList();
    // A new DetailBill row whose written values hold all the summary columns is summed up from
    // them with no query. Otherwise the row is read back: only the summary columns for a new row,
    // or every column for an existing row.
    StoredRow after = summed.isEmpty() ? StoredRow() : columnsOf(written, summed);
    if (after.isEmpty())
        after = readStoredRow(m_dm, m_table, m_keyColumn, rowKey, summed);
    // The before and after rows are both empty, so no entry is written.
    if (m_before.isEmpty() && after.isEmpty())
        return;   // nothing was there, nothing is: no change
    // The project comes from the after-row, or from the before-row when the row is gone.
    AuditEntry e{action, tableDef(m_table).name, rowKey.toString(), projectOf(after.isEmpty() ? m_before : after), {}};
    if (m_before.isEmpty()) {
        // A given action replaces the default add, and below it replaces the default delete.
        e.action = action.isEmpty() ? kAuditAdd : action;
        e.description = rowSummary(m_table, after);
    } else if (after.isEmpty()) {
        e.action = action.isEmpty() ? kAuditDelete : action;
        e.description = rowSummary(m_table, m_before);
    } else {
        // A change to an existing row is always logged as an edit, whatever action was passed. An
        // edit that changed no compared column writes no entry.
        e.action = kAuditEdit;
        e.description = changedColumns(m_table, m_before, after);
        if (e.description.isEmpty())
            return;
    }
    writeAudit(m_dm, e);
}

ProcResult callAuditedProc(TDM& dm, const QString& proc, const QVariantMap& params, const AuditTarget& target)
{
    try {
        // The audit read, the call and the entry share this transaction, which is committed only
        // when the call succeeds and record returns.
        Transaction tx(dm);   // the procedure's own transaction nests in this one
        AuditedRow audit(dm, target.table, target.keyColumn, target.key);
        ProcResult r = dm.callProc(proc, params);
        if (!r.ok())
            return r;
        // outKey names an output parameter that carries the row's key, for procedures that create
        // the row.
        audit.record(target.outKey.isEmpty() ? target.key : r.out.value(target.outKey), target.action);
        tx.commit();
        return r;
    } catch (const DbError& e) {
        // A database error becomes a failed result: error -1, the error text as the message, and
        // the same code in the "@error" output.
        ProcResult r;
        r.error = -1;
        r.message = e.text;
        r.out.insert(QStringLiteral("@error"), r.error);
        return r;
    }
}

bool deleteAudited(TDM& dm, const QString& table, const QString& keyColumn, const QVariant& key, const QString& action)
{
    try {
        const TableDef& t = tableDef(table);
        const ColumnDef* column = t.column(keyColumn);
        if (!column)
            throw DbError(QStringLiteral("%1 has no column %2").arg(table, keyColumn));
        Transaction tx(dm);
        AuditedRow audit(dm, table, keyColumn, key);
        // The table and column names in the statement come from the schema, and the key is bound.
        dm.run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.name, column->name), {key});
        // With no key, record uses the constructor's key. The row is gone, so a delete entry
        // summarises the before-row.
        audit.record({}, action);
        tx.commit();
        return true;
    } catch (const DbError& e) {
        // The error is reported through dm and the caller gets false.
        dm.reportDbError(e);
        return false;
    }
}

QList<AuditRecord> readAudit(TDM& dm, const AuditFilter& f)
{
    QString sql = QStringLiteral("SELECT a.auditID, a.auditTime, a.userID, a.logname, a.action, a.tableName, a.rowKey,"
                                 " a.projectID, p.projectName, a.description FROM auditLog a"
                                 " LEFT JOIN mainProject p ON p.projectID = a.projectID WHERE 1 = 1");
    QVariantList params;
    if (f.projectID) {
        sql += QStringLiteral(" AND a.projectID = ?");
        params << *f.projectID;
    }
    if (!f.logname.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.logname = ?");
        params << f.logname.trimmed();
    }
    if (f.since.isValid()) {
        sql += QStringLiteral(" AND a.auditTime >= ?");
        params << f.since.toString(kTimeFormat);
    }
    if (f.until.isValid()) {
        sql += QStringLiteral(" AND a.auditTime <= ?");
        params << f.until.toString(kTimeFormat);
    }
    if (!f.action.isEmpty()) {
        sql += QStringLiteral(" AND a.action = ?");
        params << f.action;
    }
    // Without seesAll, only entries of projects that the viewer owns or has been granted in
    // userDataAuth are returned, so entries without a project are left out.
    if (!f.seesAll) {
        // The workspace's rule: his own projects and those granted to him.
        sql += QStringLiteral(" AND (p.userID = ? OR a.projectID IN (SELECT projectID FROM userDataAuth WHERE userID = ?))");
        params << f.viewerID << f.viewerID;
    }
    // Entries come oldest first, and the limit keeps the first f.limit matches.
    sql += QStringLiteral(" ORDER BY a.auditID LIMIT ?");
    params << f.limit;
    QSqlQuery q = dm.run(sql, params);
    QList<AuditRecord> out;
    while (q.next()) {
        AuditRecord r;
        r.auditID = q.value(0).toLongLong();
        const QVariant time = q.value(1);
        // Depending on the driver, the time arrives as a QDateTime or as text in kTimeFormat.
        r.time = time.typeId() == QMetaType::QDateTime ? time.toDateTime()
                                                       : QDateTime::fromString(time.toString(), kTimeFormat);
        r.userID = q.value(2).toInt();
        r.logname = q.value(3).toString();
        r.action = q.value(4).toString();
        r.table = q.value(5).toString();
        r.key = q.value(6).toString();
        r.projectID = q.value(7).toInt();
        r.projectName = q.value(8).toString();
        r.description = q.value(9).toString();
        out << r;
    }
    return out;
}

qint64 auditRowCount(TDM& dm)
{
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM auditLog")).toLongLong();
}

void createAuditTable(TDM& dm)
{
    dm.run(createTableSql(auditLogTable(), dm.isPostgres()));
    // The indexes serve filtering by project in ID order and by time.
    dm.run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_auditLog_project ON auditLog (projectID, auditID)"));
    dm.run(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_auditLog_time ON auditLog (auditTime)"));
}
