// Who a command acts as: --as LOGIN (or --user where the table says so),
// signed in with his password, and the right his command line needs.
#include "Ctl.h"

#include "data/Bindings.h"
#include "data/Users.h"

#include <QFile>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const kPasswordVariable = "GUARDRAIL_PASSWORD";

// The login named by --as and, where it is the acting user, --user.
QString actingLogin(const CtlAccess& access, const CtlArgs& args)
{
    const QString as = args.value("as").trimmed();
    const QString user = access.userIsActing ? args.value("user").trimmed() : QString();
    if (!as.isEmpty() && !user.isEmpty() && as != user)
        throw CtlUsageError(QStringLiteral("--as %1 and --user %2 name two different users").arg(as, user));
    const QString login = as.isEmpty() ? user : as;
    if (login.isEmpty())
        throw CtlUsageError(access.userIsActing ? QStringLiteral("give the user: --as LOGIN (or --user LOGIN)")
                                                : QStringLiteral("give the user: --as LOGIN"));
    return login;
}

QString passwordFromFile(const CtlAccess& access, const CtlArgs& args)
{
    const QString file = args.value("password-file");
    if (file == "-") {
        if (access.readsStdin && access.readsStdin(args))
            throw CtlUsageError(QStringLiteral("--password-file -: this command reads its input from standard input"));
        return readStdinLine();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw CtlError(QStringLiteral("cannot read %1").arg(file));
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Never from an option's value: every local user can read the process list.
QString actingPassword(CtlContext& ctx, const CtlAccess& access, const CtlArgs& args, const QString& login)
{
    if (args.has("password-file"))
        return passwordFromFile(access, args);
    if (qEnvironmentVariableIsSet(kPasswordVariable))
        return qEnvironmentVariable(kPasswordVariable);
    if (isatty(STDIN_FILENO))
        return askOnTerminal(ctx.prompt(), QStringLiteral("%1 的登录密码：").arg(login));
    throw CtlUsageError(QStringLiteral("no password for %1: set %2, give --password-file FILE, or run on a terminal")
                            .arg(login, QLatin1String(kPasswordVariable)));
}

// The project a command line names: --project ID, or --bill ID (a bill of it).
struct ProjectReference {
    QString option;   // "project" or "bill"; empty when neither is given
    int id = 0;
};

// Read before anything else, so that a malformed ID is a usage error before
// a password is asked for or the database opened.
ProjectReference projectReference(const CtlArgs& args)
{
    for (const QString option : {QStringLiteral("project"), QStringLiteral("bill")})
        if (args.has(option))
            return {option, args.intValue(option)};
    return {};
}

// The project itself; CtlError when the project or bill does not exist.
int projectOf(TDM& dm, const ProjectReference& ref)
{
    if (ref.option == QLatin1String("project")) {
        if (!projectIDExists(dm, ref.id))
            throw CtlError(QStringLiteral("no project with ID %1").arg(ref.id));
        return ref.id;
    }
    const std::optional<int> project = projectOfBill(dm, ref.id);
    if (!project)
        throw CtlError(QStringLiteral("no bill with ID %1").arg(ref.id));
    return *project;
}

} // namespace

QString readStdinLine()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

QString askOnTerminal(Prompt& prompt, const QString& label)
{
    prompt.information(label);
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const QString answer = readStdinLine();
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return answer;
}

void authorize(CtlContext& ctx, const CtlCommand& command, const CtlArgs& args)
{
    const CtlAccess& access = command.access;
    if (access.right == Right::None || (!access.onlyWith.isEmpty() && !args.has(access.onlyWith)))
        return;
    const ProjectReference project = access.right == Right::Project ? projectReference(args) : ProjectReference{};
    // The first user of an empty database is made without one, as the
    // first start's dialog makes the administrator.
    if (access.firstUserFree && projectUserCount(ctx.dm()) == 0)
        return;
    const QString login = actingLogin(access, args);
    const QString password = actingPassword(ctx, access, args, login);
    TDM& dm = ctx.dm();
    const std::optional<SignedInUser> user = signIn(dm, login, password);
    if (!user)
        throw CtlError(kWrongLoginText);
    // A command of the project right without --project or --bill stops on
    // its own usage error and touches nothing.
    const QString refusal =
        access.right != Right::Project ? rightRefusal(dm, user->userID, access.right)
        : project.option.isEmpty()     ? QString()
                                       : rightRefusal(dm, user->userID, Right::Project, projectOf(dm, project));
    if (!refusal.isEmpty())
        throw CtlError(refusal);
    ctx.setUser(*user);
}
