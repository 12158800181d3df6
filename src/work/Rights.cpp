#include "Rights.h"

#include "data/Users.h"
#include "data/Workspace.h"

namespace {

int functionOf(Right right)
{
    return right == Right::BaseData ? kFunBaseData : kFunSystem;
}

QString functionName(Right right)
{
    return right == Right::BaseData ? QStringLiteral("基础数据维护") : QStringLiteral("系统管理维护");
}

} // namespace

std::optional<SignedInUser> signIn(TDM& dm, const QString& logname, const QString& password)
{
    const std::optional<int> userID = verifyLogin(dm, logname, password);
    if (!userID)
        return std::nullopt;
    return SignedInUser{*userID, logname.trimmed()};
}

bool mayUseFunction(TDM& dm, int userID, int funID)
{
    return hasFunction(dm, userID, funID);
}

bool mayUseProject(TDM& dm, int userID, int projectID)
{
    // The workspace's own query: what it would show is what may be used.
    return userID > 0 && openedProjects(dm, {projectID}, userID).rowCount() > 0;
}

bool mayChangeBaseData(TDM& dm, int userID)
{
    return mayUseFunction(dm, userID, kFunBaseData);
}

bool mayManageSystem(TDM& dm, int userID)
{
    return mayUseFunction(dm, userID, kFunSystem);
}

QString rightRefusal(TDM& dm, int userID, Right right, int projectID)
{
    switch (right) {
    case Right::None:
    case Right::SignedIn:
        return {};
    case Right::Project:
        return mayUseProject(dm, userID, projectID) ? QString() : kNoProjectRightText;
    case Right::BaseData:
    case Right::System:
        return mayUseFunction(dm, userID, functionOf(right)) ? QString() : kNoFunctionRightText.arg(functionName(right));
    }
    return kNoProjectRightText;   // not reached: every right is named above
}

QString rightDescription(Right right)
{
    switch (right) {
    case Right::None:
        return QStringLiteral("none (no signed-in user)");
    case Right::SignedIn:
        return QStringLiteral("a signed-in user");
    case Right::Project:
        return QStringLiteral("the project's creator or a user it was granted to");
    case Right::BaseData:
    case Right::System:
        return QStringLiteral("%1 (function %2)").arg(functionName(right)).arg(functionOf(right));
    }
    return {};
}
