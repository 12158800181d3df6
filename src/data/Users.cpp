#include "Users.h"

#include "DM.h"
#include "Procedures.h"
#include "Rows.h"

#include <QDate>
#include <QDateTime>
#include <sodium.h>
#include <stdexcept>

namespace {
void initSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}
} // namespace

QString hashPassword(const QString& password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password)
{
    initSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

std::optional<int> verifyLogin(TDM& dm, const QString& logname, const QString& password)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT userID, passwd FROM projectuser WHERE logname = ? ORDER BY userID"),
                         {logname.trimmed()});
    const QString pw = password.trimmed();
    while (q.next())
        if (verifyPassword(q.value(1).toString(), pw))
            return q.value(0).toInt();
    return std::nullopt;
}

bool hasFunction(TDM& dm, int userID, int funID)
{
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM userFunAuth WHERE userID = ? AND FunID = ?"),
                     {userID, funID})
               .toInt()
        > 0;
}

QList<int> userFunctions(TDM& dm, int userID)
{
    QSqlQuery q = dm.run(QStringLiteral("SELECT DISTINCT FunID FROM userFunAuth WHERE userID = ? ORDER BY FunID"),
                         {userID});
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

int projectUserCount(TDM& dm)
{
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM projectuser")).toInt();
}

bool lognameExists(TDM& dm, const QString& logname)
{
    return dm.scalar(QStringLiteral("SELECT COUNT(*) FROM projectuser WHERE logname = ?"), {logname.trimmed()})
               .toInt()
        > 0;
}

std::optional<int> userIDOfLogin(TDM& dm, const QString& logname)
{
    const QVariant id = dm.scalar(QStringLiteral("SELECT userID FROM projectuser WHERE logname = ? ORDER BY userID"),
                                  {logname.trimmed()});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toInt();
}

namespace {

enum class UserKind { Any, FirstAdministrator };

AddUserResult insertUser(TDM& dm, const UserFields& user, bool allFunctions, UserKind kind)
{
    AddUserResult result;
    try {
        Transaction tx(dm);
        if (kind == UserKind::FirstAdministrator) {
            // Two first starts at once must not both become the first user.
            // SQLite's BEGIN IMMEDIATE already lets one writer in at a time.
            if (dm.isPostgres())
                dm.run(QStringLiteral("LOCK TABLE projectuser IN SHARE ROW EXCLUSIVE MODE"));
            if (projectUserCount(dm) > 0) {
                result.reason = kNotFirstUserText;
                return result;
            }
        }
        const QVariantMap out = runProcedure(dm, QStringLiteral("insertProjectUser"),
                                             {{"@logname", user.logname.trimmed()},
                                              {"@passwd", user.password.trimmed()},
                                              {"@username", user.username.trimmed()},
                                              {"@email", user.email.trimmed()},
                                              {"@telphone", user.telphone.trimmed()}});
        if (out.value("@error").toInt() != 0) {
            result.reason = out.value("@message").toString();
            return result;
        }
        const int userID = out.value("@returnUserID").toInt();
        QList<int> ids;
        if (allFunctions) {
            QSqlQuery q = dm.run(QStringLiteral("SELECT FunID FROM funTab ORDER BY FunID"));
            while (q.next())
                ids << q.value(0).toInt();
        } else if (kind == UserKind::FirstAdministrator) {
            ids << kFunSystem;
        }
        for (int id : ids)
            runProcedure(dm, QStringLiteral("insertUserFunAuth"), {{"@userID", userID}, {"@funID", id}});
        tx.commit();
        result.userID = userID;
    } catch (const DbError& e) {
        result.reason = e.isBusy() ? kDbBusyText : e.text;
    }
    return result;
}

} // namespace

AddUserResult addUser(TDM& dm, const UserFields& user, bool allFunctions)
{
    return insertUser(dm, user, allFunctions, UserKind::Any);
}

AddUserResult addFirstAdministrator(TDM& dm, const UserFields& user, bool allFunctions)
{
    return insertUser(dm, user, allFunctions, UserKind::FirstAdministrator);
}

QList<UserListRow> listUsers(TDM& dm)
{
    QSqlQuery q = dm.run(
        QStringLiteral("SELECT userID, logname, username, email, telphone FROM projectuser ORDER BY userID"));
    QList<UserListRow> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString()});
    return out;
}

namespace {

bool exists(TDM& dm, const QString& sql, const QVariantList& params)
{
    return dm.scalar(sql, params).toInt() > 0;
}

bool functionExists(TDM& dm, int funID)
{
    return exists(dm, QStringLiteral("SELECT COUNT(*) FROM funTab WHERE FunID = ?"), {funID});
}

// True when the user holds function 6 and no other existing user does.
// Two administrators removing each other at once must not both see the
// other one still there: PostgreSQL locks the rows of function 6 for the
// transaction; SQLite lets one writer in at a time anyway.
bool isLastAdministrator(TDM& dm, int userID)
{
    if (dm.isPostgres())
        dm.run(QStringLiteral("SELECT userID FROM userFunAuth WHERE FunID = ? FOR UPDATE"), {int(kFunSystem)});
    if (!hasFunction(dm, userID, kFunSystem))
        return false;
    // Grants left behind by deleted users manage nothing.
    return !exists(dm,
                   QStringLiteral("SELECT COUNT(*) FROM userFunAuth a, projectuser b"
                                  " WHERE a.userID = b.userID AND a.FunID = ? AND a.userID <> ?"),
                   {int(kFunSystem), userID});
}

// Runs one change in a transaction; `change` returns the refusal (empty to
// go on) and sets `changed`. Database errors become the result's reason.
template <typename F>
AuthResult authChange(TDM& dm, int userID, F change)
{
    AuthResult r;
    try {
        Transaction tx(dm);
        if (!exists(dm, QStringLiteral("SELECT COUNT(*) FROM projectuser WHERE userID = ?"), {userID})) {
            r.reason = kNoSuchUserText;
            return r;
        }
        r.reason = change(r.changed);
        if (!r.reason.isEmpty())
            return r;
        tx.commit();
        r.ok = true;
    } catch (const DbError& e) {
        r.changed = false;
        r.reason = e.isBusy() ? kDbBusyText : e.text;
    }
    return r;
}

} // namespace

AuthResult grantFunction(TDM& dm, int userID, int funID)
{
    return authChange(dm, userID, [&](bool& changed) -> QString {
        if (!functionExists(dm, funID))
            return kNoSuchFunctionText;
        // The unique index keeps one row when another client grants the same.
        changed = insertRowIfNew(dm, QStringLiteral("userFunAuth"), {{"userID", userID}, {"FunID", funID}})
                      .has_value();
        return {};
    });
}

AuthResult revokeFunction(TDM& dm, int userID, int funID)
{
    return authChange(dm, userID, [&](bool& changed) -> QString {
        if (!functionExists(dm, funID))
            return kNoSuchFunctionText;
        if (funID == kFunSystem) {
            if (isLastAdministrator(dm, userID))
                return kLastAdminText;
        }
        changed = hasFunction(dm, userID, funID);
        if (changed)
            dm.run(QStringLiteral("DELETE FROM userFunAuth WHERE FunID = ? AND userID = ?"), {funID, userID});
        return {};
    });
}

AuthResult grantProject(TDM& dm, int userID, int projectID)
{
    return authChange(dm, userID, [&](bool& changed) -> QString {
        const QVariant creator
            = dm.scalar(QStringLiteral("SELECT userID FROM mainProject WHERE projectID = ?"), {projectID});
        if (!creator.isValid())
            return kNoSuchProjectText;
        if (creator.toInt() == userID)
            return kOwnProjectText;
        changed = insertRowIfNew(dm, QStringLiteral("userDataAuth"), {{"userID", userID}, {"projectID", projectID}})
                      .has_value();
        return {};
    });
}

AuthResult revokeProject(TDM& dm, int userID, int projectID)
{
    return authChange(dm, userID, [&](bool& changed) -> QString {
        if (!exists(dm, QStringLiteral("SELECT COUNT(*) FROM mainProject WHERE projectID = ?"), {projectID}))
            return kNoSuchProjectText;
        changed = exists(dm, QStringLiteral("SELECT COUNT(*) FROM userDataAuth WHERE userID = ? AND projectID = ?"),
                         {userID, projectID});
        if (changed)
            dm.run(QStringLiteral("DELETE FROM userDataAuth WHERE projectID = ? AND userID = ?"), {projectID, userID});
        return {};
    });
}

namespace {
QList<FunctionRow> functionRows(QSqlQuery q)
{
    QList<FunctionRow> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}
} // namespace

QList<FunctionRow> grantedFunctions(TDM& dm, int userID)
{
    return functionRows(dm.run(QStringLiteral("SELECT b.FunID, b.funName FROM userFunAuth a, funTab b"
                                              " WHERE a.FunID = b.FunID AND a.userID = ? ORDER BY b.FunID"),
                               {userID}));
}

QList<FunctionRow> ungrantedFunctions(TDM& dm, std::optional<int> userID)
{
    if (!userID)
        return functionRows(dm.run(QStringLiteral("SELECT FunID, funName FROM funTab ORDER BY FunID")));
    return functionRows(dm.run(QStringLiteral("SELECT FunID, funName FROM funTab WHERE FunID NOT IN"
                                              " (SELECT FunID FROM userFunAuth WHERE userID = ?) ORDER BY FunID"),
                               {*userID}));
}

AuthResult deleteUser(TDM& dm, int userID)
{
    return authChange(dm, userID, [&](bool& changed) -> QString {
        if (exists(dm, QStringLiteral("SELECT COUNT(*) FROM mainProject WHERE userID = ?"), {userID}))
            return kOwnsProjectsText;
        if (isLastAdministrator(dm, userID))
            return kLastAdminDeleteText;
        for (const QString& sql : {QStringLiteral("DELETE FROM userFunAuth WHERE userID = ?"),
                                   QStringLiteral("DELETE FROM userDataAuth WHERE userID = ?"),
                                   QStringLiteral("DELETE FROM paramsDefault WHERE userID = ?"),
                                   QStringLiteral("DELETE FROM projectuser WHERE userID = ?")})
            dm.run(sql, {userID});
        changed = true;
        return {};
    });
}

namespace {
QString searchCondition(TDM& dm, ProjectSearch by, const QString& projectColumn, const QString& creatorColumn)
{
    return QStringLiteral(" AND %1 %2 ?").arg(by == ProjectSearch::Name ? projectColumn : creatorColumn,
                                             dm.likeOperator());
}

QString dateText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(Qt::ISODate);
}
} // namespace

QList<GrantableProject> grantableProjects(TDM& dm, int targetUserID, ProjectSearch by, const QString& text)
{
    const QString sql
        = QStringLiteral("SELECT a.projectID, a.proJectName, b.username, a.CreateDate, a.startDate, a.endDate,"
                         " a.projectDesc, a.remark FROM mainProject a, projectuser b"
                         " WHERE a.projectID NOT IN (SELECT projectID FROM userDataAuth WHERE userID = ?)"
                         " AND a.userID <> ? AND a.userID = b.userID")
        + searchCondition(dm, by, QStringLiteral("a.proJectName"), QStringLiteral("b.username"))
        + QStringLiteral(" ORDER BY a.projectID");
    QSqlQuery q = dm.run(sql, {targetUserID, targetUserID, '%' + text.trimmed() + '%'});
    QList<GrantableProject> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), dateText(q.value(4)),
                    dateText(q.value(5)), q.value(6).toString(), q.value(7).toString()});
    return out;
}

QList<GrantedProject> grantedProjects(TDM& dm, int targetUserID, ProjectSearch by, const QString& text)
{
    const QString sql
        = QStringLiteral("SELECT b.projectID, c.username, b.proJectName, d.username FROM userDataAuth a,"
                         " mainProject b, projectuser c, projectuser d"
                         " WHERE a.projectID = b.projectID AND a.userID = c.userID AND b.userID = d.userID"
                         " AND a.userID = ?")
        + searchCondition(dm, by, QStringLiteral("b.proJectName"), QStringLiteral("d.username"))
        + QStringLiteral(" ORDER BY b.projectID");
    QSqlQuery q = dm.run(sql, {targetUserID, '%' + text.trimmed() + '%'});
    QList<GrantedProject> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}
