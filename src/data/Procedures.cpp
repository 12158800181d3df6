/*
 * Implements named write procedures for the client. Each takes a map of "@"-prefixed parameters,
 * checks its key parameters and copies the other parameters that name table columns into a row. It
 * then inserts or updates through TDM helpers and returns a map whose "@error" is 0 on success, or
 * a code with "@message" for a refusal. runProcedure finds the function by its name in any case
 * through procedureTable. Invalid keys, unknown names and unexpected database errors throw DbError
 * instead of refusing.
 */
#include "Procedures.h"

#include <QHash>

#include "DM.h"
#include "Lookups.h"
#include "Rows.h"
#include "Schema.h"
#include "Users.h"

#include <QSet>

namespace {

// The parameters of one call; names match in any case, as on the server.
class Args {
public:
    explicit Args(const QVariantMap& params)
    {
        // Names differing only in case collapse to one entry. The map iterates "@A" before "@a",
        // so "@a" overwrites it.
        for (auto it = params.begin(); it != params.end(); ++it)
            m_values.insert(lowerName(it.key()), it.value());
    }
    // The parameter's value, nullptr when it was not passed.
    const QVariant* find(const QString& name) const { return findLowered(lowerName(name)); }
    // Takes a name already lowered, so columnsFrom need not lower it again for each column.
    const QVariant* findLowered(const QString& folded) const
    {
        const auto it = m_values.constFind(folded);
        // The pointer is into m_values and is valid only while this Args lives.
        return it == m_values.cend() ? nullptr : &*it;
    }
    bool has(const QString& name) const { return find(name) != nullptr; }
    QVariant value(const QString& name) const
    {
        const QVariant* v = find(name);
        // A missing parameter gives an invalid QVariant, whose text is empty.
        return v ? *v : QVariant();
    }
    QString text(const QString& name) const { return value(name).toString(); }
    // A key parameter: a positive whole number, or the call fails.
    int key(const QString& name) const
    {
        bool ok = false;
        // " 42 " gives 42, while "0", "-3", "abc" or a missing parameter throw.
        const int v = text(name).trimmed().toInt(&ok);
        if (!ok || v <= 0)
            throw DbError(QStringLiteral("%1 must name an existing row").arg(name));
        return v;
    }

private:
    QHash<QString, QVariant> m_values;   // by name in lower case
};

// The value columns of `table`, each with its parameter's name in lower case
// ("@" + column), worked out once per thread.
const std::vector<std::pair<QString, QString>>& parameterColumns(const QString& table)
{
    // The cache is per thread, so it needs no lock. Each table's columns are read from tableDef
    // only once per thread.
    thread_local QHash<QString, std::vector<std::pair<QString, QString>>> byTable;
    auto it = byTable.find(table);
    if (it == byTable.end()) {
        std::vector<std::pair<QString, QString>> columns;
        for (const QString& col : tableDef(table).valueColumns())
            columns.emplace_back(col, ('@' + col).toLower());
        it = byTable.insert(table, std::move(columns));
    }
    return *it;
}

// Column -> value for every column of `table` whose "@" + name parameter was
// passed; `renamed` maps a parameter spelled differently to its column.
QVariantMap columnsFrom(const QString& table, const Args& a, const QStringList& skip = {},
                        const QMap<QString, QString>& renamed = {})
{
    QVariantMap out;
    for (const auto& [col, parameter] : parameterColumns(table)) {
        if (skip.contains(col, Qt::CaseInsensitive))
            continue;
        // Only passed parameters give entries, so an update leaves the other columns as they are;
        // a parameter passed as null still writes null.
        if (const QVariant* v = a.findLowered(parameter))
            out.insert(col, *v);
    }
    // Renamed entries go in last, overriding a column of the same name.
    for (auto it = renamed.begin(); it != renamed.end(); ++it)
        if (a.has(it.key()))
            out.insert(it.value(), a.value(it.key()));
    return out;
}

QVariantMap ok(QVariantMap out = {})
{
    out.insert(QStringLiteral("@error"), 0);
    return out;
}

QVariantMap refused(int code, const QString& message)
{
    return {{QStringLiteral("@error"), code}, {QStringLiteral("@message"), message}};
}

bool rowExists(TDM& dm, const QString& sql, const QVariantList& params)
{
    return dm.scalar(sql, params).toInt() > 0;
}

QVariantMap updateOne(TDM& dm, const QString& table, const QVariantMap& values, const QVariantMap& where,
                      const QStringList& touch = {})
{
    // An update that touches no row is refused with kRowMissingError instead of throwing.
    if (updateRows(dm, table, values, where, touch) == 0)
        return refused(kRowMissingError, QStringLiteral("%1: the row no longer exists").arg(table));
    return ok();
}

// --- users and rights -------------------------------------------------------

QVariantMap lognameTaken()
{
    // Shared by the pre-check and the unique-violation path, so both give the same code and
    // message.
    return refused(kUniqueViolationError, QStringLiteral("已有同名的登录名，请更换登录名！"));
}

QVariantMap insertProjectUser(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const QString logname = a.text("@logname").trimmed();
    const QString password = a.text("@passwd").trimmed();
    // Blank login names and passwords, after trimming, are refused with code 1.
    if (logname.isEmpty())
        return refused(1, QStringLiteral("登录名不能为空"));
    if (password.isEmpty())
        return refused(1, QStringLiteral("登录密码不能为空"));
    // The lists and grids show users by this name: a nameless one could not
    // be told apart there.
    if (a.text("@username").trimmed().isEmpty())
        return refused(1, QStringLiteral("用户姓名不能为空"));
    // The check gives the common case its refusal without a failed insert; the catch below covers
    // a name added in between.
    if (lognameExists(dm, logname))
        return lognameTaken();
    QVariantMap v = columnsFrom("projectuser", a);
    // columnsFrom copied the raw parameters; these overwrite them with the trimmed name and the
    // hashed password.
    v["logname"] = logname;
    v["passwd"] = hashPassword(password);
    try {
        return ok({{"@returnUserID", insertRow(dm, "projectuser", v)}});
    } catch (const DbError& e) {
        // Another client added the name between the check and the insert.
        if (e.isUniqueViolation())
            return lognameTaken();
        // Other errors reach the caller unchanged.
        throw;
    }
}

QVariantMap updateprojectuser(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int userID = a.key("@userID");
    // passwd is skipped so the plain password is never copied into the row.
    QVariantMap v = columnsFrom("projectuser", a, {"passwd"});
    // Stored as login compares it, so the unique index sees the same name.
    if (v.contains("logname"))
        v["logname"] = v.value("logname").toString().trimmed();
    // An empty password box keeps the password.
    const QString password = a.text("@passwd").trimmed();
    // The hash replaces the password only when a new one is given.
    if (!password.isEmpty())
        v["passwd"] = hashPassword(password);
    try {
        return updateOne(dm, "projectuser", v, {{"userID", userID}});
    } catch (const DbError& e) {
        if (e.isUniqueViolation())
            return lognameTaken();
        throw;
    }
}

QVariantMap insertUserFunAuth(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int userID = a.key("@userID");
    const int funID = a.key("@funID");
    // Granted already (perhaps by another client a moment ago): nothing to add.
    insertRowIfNew(dm, "userFunAuth", {{"userID", userID}, {"FunID", funID}});
    return ok();
}

QVariantMap insertUserDataAuth(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int userID = a.key("@userID");
    const int projectID = a.key("@projectID");
    insertRowIfNew(dm, "userDataAuth", {{"userID", userID}, {"projectID", projectID}});
    return ok();
}

// --- projects and parameters -----------------------------------------------

QVariantMap updateProject(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int id = a.key("@projectID");
    // CreateDate and userID are skipped, so an update cannot change them.
    return updateOne(dm, "mainProject", columnsFrom("mainProject", a, {"CreateDate", "userID"}), {{"projectID", id}});
}

QVariantMap insertProject(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    // Called only to validate: a missing or non-positive userID throws, while the value itself
    // still reaches the row through columnsFrom.
    a.key("@userID");
    return ok({{"@returnProjectID", insertRow(dm, "mainProject", columnsFrom("mainProject", a, {"CreateDate"}))}});
}

// Saves the user's default feeding parameters; the row is created on the
// first save.
QVariantMap updateParams(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int userID = a.key("@userID");
    const QVariantMap v = columnsFrom("paramsDefault", a, {"userID"});
    // The update runs first, and only when it changed no row is the row inserted with its userID.
    if (updateRows(dm, "paramsDefault", v, {{"userID", userID}}) == 0) {
        QVariantMap row = v;
        row["userID"] = userID;
        insertRow(dm, "paramsDefault", row);
    }
    return ok();
}

// --- base data --------------------------------------------------------------

QVariantMap insertMainMaterCate(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    return ok({{"@returnMainmaterialTypeID", insertRow(dm, "mainMaterCategory", columnsFrom("mainMaterCategory", a))}});
}

QVariantMap updateMainMaterCate(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int id = a.key("@MainmaterialTypeID");
    return updateOne(dm, "mainMaterCategory", columnsFrom("mainMaterCategory", a), {{"MainmaterialTypeID", id}});
}

QVariantMap insertmainmaterial(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    // The category must be a valid key on insert; updateMainMaterial never writes it.
    a.key("@MainMaterialTypeID");
    return ok({{"@returnMainmaterialID", insertRow(dm, "mainmaterial", columnsFrom("mainmaterial", a))}});
}

QVariantMap updateMainMaterial(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int id = a.key("@MainmaterialID");
    // The category of a model never changes.
    return updateOne(dm, "mainmaterial", columnsFrom("mainmaterial", a, {"MainMaterialTypeID"}),
                     {{"mainmaterialID", id}});
}

QVariantMap insertMainMaterParts(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int material = a.key("@mainMaterialID");
    const int part = a.key("@partsID");
    // One row per (model, part).
    if (!rowExists(dm, "SELECT COUNT(*) FROM mainMaterParts WHERE mainmaterialID = ? AND partsID = ?",
                   {material, part}))
        insertRow(dm, "mainMaterParts", {{"mainmaterialID", material}, {"partsID", part}});
    return ok();
}

QVariantMap updateMainMaterParts(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int material = a.key("@mainmaterialID");
    const int part = a.key("@partsID");
    // The key columns are skipped, so an update cannot move the row to another model or part.
    return updateOne(dm, "mainMaterParts", columnsFrom("mainMaterParts", a, {"mainmaterialID", "partsID"}),
                     {{"mainmaterialID", material}, {"partsID", part}});
}

QVariantMap insertpartsType(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    return ok({{"@returnPartsTypeID", insertRow(dm, "PartsType", columnsFrom("PartsType", a))}});
}

QVariantMap updatepartsType(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int id = a.key("@PartsTypeID");
    return updateOne(dm, "PartsType", columnsFrom("PartsType", a), {{"PartsTypeID", id}});
}

QVariantMap insertpartsTab(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    // The type is checked on insert and skipped on update, so a part keeps its type.
    a.key("@PartsTypeID");
    return ok({{"@returnPartsID", insertRow(dm, "PartsTab", columnsFrom("PartsTab", a))}});
}

QVariantMap updatepartsTab(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int id = a.key("@partsID");
    return updateOne(dm, "PartsTab", columnsFrom("PartsTab", a, {"PartsTypeID"}), {{"partsID", id}});
}

QVariantMap insertcolorTab(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    // No id is returned for a colour.
    insertRow(dm, "colorTab", columnsFrom("colorTab", a));
    return ok();
}

// --- bindings ---------------------------------------------------------------

QVariantMap insertbillBindingParts(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int bill = a.key("@DetailBillID");
    const int part = a.key("@partsID");
    // A part bound already (perhaps by another client a moment ago) stays
    // bound once; the caller may tell the user.
    const bool added = insertRowIfNew(dm, "billBindingParts", {{"DetailBillID", bill}, {"partsID", part}}).has_value();
    return ok({{"@alreadyBound", added ? 0 : 1}});
}

QVariantMap insertmountBindParts(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int part = a.key("@partsID");
    const int project = a.key("@projectID");
    // One binding per (part, group) in a project; the unique index decides,
    // also between two clients binding at the same moment.
    QVariantMap row = columnsFrom("mountBindParts", a);
    // The validated keys overwrite whatever columnsFrom took for these columns.
    row["partsID"] = part;
    row["projectID"] = project;
    const std::optional<int> id = insertRowIfNew(dm, "mountBindParts", row);
    if (!id)
        return refused(kUniqueViolationError, QStringLiteral("已经存在该配件，可以解除绑定后更改数量！"));
    return ok({{"@returnMountBindPartsID", *id}});
}

// --- documents --------------------------------------------------------------

QVariantMap insertMapDocumentCate(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    return ok({{"@returnMapDocumentTypeID", insertRow(dm, "mapDocumentCate", columnsFrom("mapDocumentCate", a))}});
}

QVariantMap updateMapDocumentCate(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int id = a.key("@mapDocumentTypeID");
    // parent_ID is skipped, so an update keeps the category's place.
    return updateOne(dm, "mapDocumentCate", columnsFrom("mapDocumentCate", a, {"parent_ID"}),
                     {{"mapDocumentTypeID", id}});
}

QVariantMap insertprojectMapDocument(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    a.key("@ProjectID");
    // createTime is skipped on insert, and the project key is checked but copied through
    // columnsFrom.
    return ok({{"@returnMapDocumentID",
                insertRow(dm, "projectMapDocument", columnsFrom("projectMapDocument", a, {"createTime"}))}});
}

// --- feeding bills ----------------------------------------------------------

// The five result rows of a straight bill, in the order handrail, column,
// crosspiece, standpipe, glass: model parameter, name parameter, size, count.
struct ResultParams {
    const char* id;
    const char* name;
    const char* size;
    const char* count;
};
// The order of the entries is the order of the five result rows written per bill.
const ResultParams kResultRows[] = {
    {"@handrailID", "@handrailname", "@handrailSize", "@handrailCount"},
    {"@ColumnID", "@ColumnName", "@ColumnSize", "@ColumnCount"},
    {"@CrosspieceID", "@CrosspieceName", "@CrosspieceSize", "@CrosspieceCount"},
    {"@standpipeID", "@standpipeName", "@standpipeSize", "@standpipeCount"},
    {"@glassID", "@glassName", "@glassSize", "@glassCount"},
};

QString textOrZero(const Args& a, const char* name)
{
    const QString t = a.text(name).trimmed();
    // A blank size or count is stored as "0".
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// The five rows in one statement; a new bill has none to replace.
void writeResultRows(TDM& dm, const Args& a, int billID, bool replace)
{
    if (replace)
        dm.execKept(QStringLiteral("DELETE FROM subfieldMaterResult WHERE DetailBillID = ?"), {billID});
    QList<QVariantList> rows;
    for (const auto& r : kResultRows)
        rows.append({a.value("@projectID"), billID, a.value("@SuitOrderNum"), a.text(r.id).trimmed(),
                     a.value(r.name), textOrZero(a, r.size), textOrZero(a, r.count)});
    insertRows(dm, "subfieldMaterResult", subfieldMaterResultColumns(), rows);
}

// Parameter "@glassID" fills column galssID, as the column is spelled.
const QMap<QString, QString> kBillRenames = {{"@glassID", "galssID"}};

QVariantMap insertDetailBill(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    a.key("@projectID");
    // billdate is skipped, so the caller cannot set it.
    const QVariantMap row = columnsFrom("DetailBill", a, {"billdate"}, kBillRenames);
    const int billID = insertRow(dm, "DetailBill", row);
    writeResultRows(dm, a, billID, false);
    // The values written, for the audit entry of the new bill.
    return ok({{"@returnBillID", billID}, {"@writtenRow", row}});
}

// Rewrites the bill and replaces its result rows; the corner fields stay.
QVariantMap updateDetailBill(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int billID = a.key("@DetailBillID");
    a.key("@projectID");
    const QVariantMap v =
        columnsFrom("DetailBill", a, {"billdate", "conerSetNum", "inputLen", "cornerMode"}, kBillRenames);
    QVariantMap out = updateOne(dm, "DetailBill", v, {{"DetailBillID", billID}}, {"billdate"});
    // A refused update returns before the result rows are touched, so no rows are written for a
    // missing bill.
    if (out.value("@error").toInt() != 0)
        return out;
    writeResultRows(dm, a, billID, true);
    return ok({{"@returnBillID", billID}});
}

QVariantMap insertmainmaterialcraftwork(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    // A craft row of a project deleted since its editor opened would be
    // listed nowhere; the lock keeps the project while the row is written.
    if (!lockProjectForBills(dm, a.key("@projectID")))
        return refused(kProjectMissingError, QStringLiteral("mainProject: the project no longer exists"));
    return ok({{"@returnMainmaterialcraftworkID",
                insertRow(dm, "mainmaterialcraftwork", columnsFrom("mainmaterialcraftwork", a))}});
}

QVariantMap updateMainmaterialcraftwork(TDM& dm, const QVariantMap& p)
{
    const Args a(p);
    const int id = a.key("@mainmaterialcraftworkID");
    return updateOne(dm, "mainmaterialcraftwork", columnsFrom("mainmaterialcraftwork", a),
                     {{"mainmaterialcraftworkID", id}});
}

} // namespace

const std::map<QString, ProcFn>& procedureTable()
{
    // The table is built once, on the first call; a function-local static is initialised once even
    // across threads.
    static const std::map<QString, ProcFn> table = [] {
        const std::pair<const char*, ProcFn> entries[] = {
            {"insertProject", insertProject},
            {"updateProject", updateProject},
            {"insertProjectUser", insertProjectUser},
            {"updateprojectuser", updateprojectuser},
            {"insertUserFunAuth", insertUserFunAuth},
            {"insertUserDataAuth", insertUserDataAuth},
            {"updateParams", updateParams},
            {"insertMainMaterCate", insertMainMaterCate},
            {"updateMainMaterCate", updateMainMaterCate},
            {"insertmainmaterial", insertmainmaterial},
            {"updateMainMaterial", updateMainMaterial},
            {"insertMainMaterParts", insertMainMaterParts},
            {"updateMainMaterParts", updateMainMaterParts},
            {"insertpartsType", insertpartsType},
            {"updatepartsType", updatepartsType},
            {"insertpartsTab", insertpartsTab},
            {"updatepartsTab", updatepartsTab},
            {"insertcolorTab", insertcolorTab},
            {"insertbillBindingParts", insertbillBindingParts},
            {"insertmountBindParts", insertmountBindParts},
            {"insertMapDocumentCate", insertMapDocumentCate},
            {"updateMapDocumentCate", updateMapDocumentCate},
            {"insertprojectMapDocument", insertprojectMapDocument},
            {"insertDetailBill", insertDetailBill},
            {"updateDetailBill", updateDetailBill},
            {"insertmainmaterialcraftwork", insertmainmaterialcraftwork},
            {"updateMainmaterialcraftwork", updateMainmaterialcraftwork},
        };
        std::map<QString, ProcFn> m;
        for (const auto& [name, fn] : entries)
            m.emplace(QString::fromLatin1(name).toLower(), fn);
        return m;
    }();
    return table;
}

QVariantMap runProcedure(TDM& dm, const QString& name, const QVariantMap& params)
{
    // Unknown names throw rather than returning a refusal map.
    const auto it = procedureTable().find(name.toLower());
    if (it == procedureTable().end())
        throw DbError(QStringLiteral("unknown procedure %1").arg(name));
    // Exceptions of the procedure itself propagate to the caller.
    return it->second(dm, params);
}
