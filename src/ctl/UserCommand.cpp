#include "Ctl.h"

#include "data/Users.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

namespace {

// --password is seen by every local user in the process list; standard input
// and the terminal are not.
QString passwordOf(CtlContext& ctx, const CtlArgs& a)
{
    if (a.has("password") && a.has("password-stdin"))
        throw CtlUsageError(QStringLiteral("--password and --password-stdin exclude each other"));
    if (a.has("password"))
        return a.value("password");
    if (a.has("password-stdin"))
        return readStdinLine();
    if (isatty(STDIN_FILENO))
        return askOnTerminal(ctx.prompt(), QStringLiteral("新用户 %1 的密码：").arg(a.value("login").trimmed()));
    throw CtlUsageError(QStringLiteral("--password-stdin is required when standard input is not a terminal"));
}

} // namespace

// user add --login L (--password-stdin | --password P | asked on the terminal)
//          --name N [--email E] [--tel T] [--all-functions]
int cmdUserAdd(CtlContext& ctx, const CtlArgs& a)
{
    const QString login = a.required("login");
    const QString name = a.required("name");
    const UserFields user{login, passwordOf(ctx, a), name, a.value("email"), a.value("tel")};
    // Nobody signed in: the database had no user, this one is its administrator.
    const AddUserResult r = ctx.signedIn() ? addUser(ctx.dm(), user, a.has("all-functions"))
                                           : addFirstAdministrator(ctx.dm(), user, a.has("all-functions"));
    if (!r.userID)
        throw CtlError(r.reason);
    printLine(QJsonDocument(QJsonObject{{"userID", *r.userID}}).toJson(QJsonDocument::Compact));
    return 0;
}

// user list
int cmdUserList(CtlContext& ctx, const CtlArgs&)
{
    TDM& dm = ctx.dm();
    try {
        for (const UserListRow& u : listUsers(dm)) {
            QJsonArray functions;
            for (int f : userFunctions(dm, u.userID))
                functions.append(f);
            printLine(QJsonDocument(QJsonObject{{"userID", u.userID},
                                                {"logname", u.logname},
                                                {"username", u.username},
                                                {"email", u.email},
                                                {"telphone", u.telphone},
                                                {"functions", functions}})
                          .toJson(QJsonDocument::Compact));
        }
    } catch (const DbError& e) {
        throw CtlError(e.isBusy() ? kDbBusyText : e.text);
    }
    return 0;
}

namespace {

// user grant|revoke --user LOGIN (--function ID | --project ID)
int userAuth(CtlContext& ctx, const CtlArgs& a, AuthResult (*onFunction)(TDM&, int, int),
             AuthResult (*onProject)(TDM&, int, int))
{
    const QString login = a.required("user");
    if (a.has("function") == a.has("project"))
        throw CtlUsageError(QStringLiteral("give exactly one of --function and --project"));
    const bool function = a.has("function");
    const QString key = function ? QStringLiteral("function") : QStringLiteral("project");
    const int id = a.intValue(key);
    TDM& dm = ctx.dm();
    const std::optional<int> userID = userIDOfLogin(dm, login);
    if (!userID)
        throw CtlError(QStringLiteral("unknown user: %1").arg(login));
    const AuthResult r = (function ? onFunction : onProject)(dm, *userID, id);
    if (!r.ok)
        throw CtlError(r.reason);
    printLine(QJsonDocument(QJsonObject{{"userID", *userID}, {key, id}, {"changed", r.changed}})
                  .toJson(QJsonDocument::Compact));
    return 0;
}

} // namespace

int cmdUserGrant(CtlContext& ctx, const CtlArgs& a)
{
    return userAuth(ctx, a, grantFunction, grantProject);
}

int cmdUserRevoke(CtlContext& ctx, const CtlArgs& a)
{
    return userAuth(ctx, a, revokeFunction, revokeProject);
}
