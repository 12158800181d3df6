#pragma once
// What a signed-in user may do. The windows and guardrailctl ask these same
// questions, so that neither grants what the other refuses.
#include <QString>
#include <optional>

class TDM;

// The right an action needs.
enum class Right {
    None,       // touches no stored data (or only creates or upgrades the schema)
    SignedIn,   // any signed-in user: creating his own project
    Project,    // the project's creator or a user it was granted to (用户数据权限)
    BaseData,   // function 5 (基础数据维护): base data, the workshop's offcut stock and cutting settings
    System,     // function 6 (系统管理维护): users and their rights, backup, restore, the file store
};

inline const QString kWrongLoginText = QStringLiteral("用户名或密码不正确");
inline const QString kNoProjectRightText = QStringLiteral("没有这个工程的权限：它不是你创建的，也没有授权给你");
// %1: the function's name in funTab.
inline const QString kNoFunctionRightText = QStringLiteral("没有“%1”的权限");

struct SignedInUser {
    int userID = 0;
    QString logname;
};

// The login window's check: the login name and password (both trimmed)
// against the stored hashes; nothing when either is wrong. Throws DbError.
std::optional<SignedInUser> signIn(TDM& dm, const QString& logname, const QString& password);

// Whether the user holds the function (FunID of funTab). Throws DbError.
bool mayUseFunction(TDM& dm, int userID, int funID);
// The project's creator, or a user it was granted to: the projects the
// open-project dialog offers and the workspace shows. Throws DbError.
bool mayUseProject(TDM& dm, int userID, int projectID);
// The workshop-wide data of the base-data windows, the offcut stock and the
// cutting settings. Throws DbError.
bool mayChangeBaseData(TDM& dm, int userID);
bool mayManageSystem(TDM& dm, int userID);

// Why the user may not do what needs `right` (for Right::Project on that
// project); empty when he may. Throws DbError.
QString rightRefusal(TDM& dm, int userID, Right right, int projectID = 0);

// The right in words, for help texts: "系统管理维护 (function 6)".
QString rightDescription(Right right);
