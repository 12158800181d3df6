#pragma once
// Users, passwords and function rights. Passwords are kept as argon2id hashes
// (libsodium); no function returns or shows a password.
#include <QList>
#include <QString>
#include <optional>

class TDM;

// The function IDs of funTab that the main window tests.
enum FunID : int {
    kFunFeeding = 1,       // 辅助下料
    kFunQuotation = 2,     // 报价
    kFunDocuments = 3,     // 图文档管理
    kFunBillData = 4,      // 下料单数据
    kFunBaseData = 5,      // 基础数据维护
    kFunSystem = 6,        // 系统管理维护
};
inline constexpr int kFunctionCount = 6;

QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);

// The user whose password matches, among the rows with this login name
// (both texts trimmed first); nothing when none matches. Throws DbError when
// the database cannot be read.
std::optional<int> verifyLogin(TDM& dm, const QString& logname, const QString& password);

// Throws DbError when the database cannot be read.
bool hasFunction(TDM& dm, int userID, int funID);
QList<int> userFunctions(TDM& dm, int userID);
// Users in projectuser; 0 means the first start (ask for the administrator).
int projectUserCount(TDM& dm);
bool lognameExists(TDM& dm, const QString& logname);
// The key of the user with this login name (the first one); nothing when
// there is none. For guardrailctl's --user.
std::optional<int> userIDOfLogin(TDM& dm, const QString& logname);

struct UserFields {
    QString logname;
    QString password;
    QString username;
    QString email;
    QString telphone;
};

struct AddUserResult {
    std::optional<int> userID;
    QString reason;   // why it failed: a duplicate login name, a missing field, a database error
};

// Adds a user (through insertProjectUser) and, when asked, grants every
// function of funTab — all in one transaction. Used by the first start and
// by guardrailctl.
AddUserResult addUser(TDM& dm, const UserFields& user, bool allFunctions);

inline const QString kNotFirstUserText = QStringLiteral("已经有用户了，请以系统管理员的身份增加用户");
// The first user of an empty projectuser: the administrator, who always gets
// 系统管理维护 (every function with allFunctions), since nobody else could
// ever manage users. Refused with kNotFirstUserText when a user exists by
// then, also when two clients try at the same moment.
AddUserResult addFirstAdministrator(TDM& dm, const UserFields& user, bool allFunctions);

// One row of the users grid and of `guardrailctl user list`: everything
// but the password hash, which never leaves the database layer.
struct UserListRow {
    int userID = 0;
    QString logname;
    QString username;
    QString email;
    QString telphone;
};
// In userID order. Throws DbError.
QList<UserListRow> listUsers(TDM& dm);

// Refusals of a grant or a withdrawal, as shown to the user.
inline const QString kNoSuchUserText = QStringLiteral("没有这个用户");
inline const QString kNoSuchFunctionText = QStringLiteral("没有这个功能");
inline const QString kNoSuchProjectText = QStringLiteral("没有这个工程");
inline const QString kOwnProjectText = QStringLiteral("该工程是这个用户自己创建的，不需要授权");
inline const QString kLastAdminText = QStringLiteral("这是最后一个系统管理员，不能撤销他的系统管理维护权限");

struct AuthResult {
    bool ok = false;
    bool changed = false;   // false: the grant was already there, or already gone
    QString reason;         // why it was refused, or the database error
};

// Function rights (userFunAuth) and project rights (userDataAuth) of one
// user; the rows of every other user are never touched. Granting twice and
// withdrawing what is not granted are no-ops (ok, not changed).
// Withdrawing function 6 (系统管理维护) is refused when no other existing
// user would keep it: nobody could manage users any more. An unknown
// function or project is refused, for a grant and for a withdrawal.
AuthResult grantFunction(TDM& dm, int userID, int funID);
AuthResult revokeFunction(TDM& dm, int userID, int funID);
// A project is only granted to a user who did not create it (the creator
// sees it anyway).
AuthResult grantProject(TDM& dm, int userID, int projectID);
AuthResult revokeProject(TDM& dm, int userID, int projectID);

struct FunctionRow {
    int funID = 0;
    QString funName;
};
// The functions granted to the user, and those not granted (every function
// when no user is chosen), in FunID order. Throw DbError.
QList<FunctionRow> grantedFunctions(TDM& dm, int userID);
QList<FunctionRow> ungrantedFunctions(TDM& dm, std::optional<int> userID);

inline const QString kOwnsProjectsText = QStringLiteral("该用户还有他创建的工程，不能删除");
inline const QString kLastAdminDeleteText = QStringLiteral("这是最后一个系统管理员，不能删除");

// Deletes the user with his function and project grants and his saved
// parameters, in one transaction. Refused while he owns projects (nobody
// could open them any more) and when he is the last user holding function 6.
AuthResult deleteUser(TDM& dm, int userID);

// 用户数据权限: the projects another user created that the target user may
// still be granted, and those granted to him. A search text is matched as
// %text% (case ignored); empty matches every row.
struct GrantableProject {
    int projectID = 0;
    QString projectName;
    QString creator;
    QString createDate;
    QString startDate;
    QString endDate;
    QString description;
    QString remark;
};
struct GrantedProject {
    int projectID = 0;
    QString username;      // the target user
    QString projectName;
    QString creator;
};
enum class ProjectSearch { Name, Creator };
// Throw DbError.
QList<GrantableProject> grantableProjects(TDM& dm, int targetUserID, ProjectSearch by = ProjectSearch::Name,
                                          const QString& text = {});
QList<GrantedProject> grantedProjects(TDM& dm, int targetUserID, ProjectSearch by = ProjectSearch::Name,
                                      const QString& text = {});
