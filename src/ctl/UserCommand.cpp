#include "Ctl.h"

#include "data/Users.h"

#include <QJsonDocument>
#include <QJsonObject>

// user add --login L --password P --name N [--email E] [--tel T] [--all-functions]
int cmdUserAdd(CtlContext& ctx, const CtlArgs& a)
{
    const UserFields user{a.required("login"), a.required("password"), a.required("name"), a.value("email"),
                          a.value("tel")};
    const AddUserResult r = addUser(ctx.dm(), user, a.has("all-functions"));
    if (!r.userID)
        throw CtlError(r.reason);
    printLine(QJsonDocument(QJsonObject{{"userID", *r.userID}}).toJson(QJsonDocument::Compact));
    return 0;
}
