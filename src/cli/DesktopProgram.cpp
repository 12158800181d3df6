#include "DesktopProgram.h"

#include <cstdio>

const CliProgram& desktopProgram()
{
    static const CliProgram program = [] {
        CliProgram p;
        p.name = QStringLiteral("guardrail");
        p.summary = QStringLiteral("Talvik智能护栏系统, the desktop program of a balcony guardrail workshop");
        p.description = QStringLiteral(
            "guardrail keeps the projects of a workshop that makes balcony guardrails, their feeding bills "
            "(下料单) with the layout computation and division diagrams (分栏图), the base data of materials, "
            "parts and colours, drawing documents, users and their rights, and writes the production and "
            "shipping sheets.\n\n"
            "It starts with the database named by Config.ini (SQLite in the user's data folder when there is "
            "none). When the database cannot be opened it says which one it tried and why, and offers to try "
            "again or to quit; the login window opens only on a working connection.\n\n"
            "Messages of the program and of Qt are written to the log file below; 帮助 → 关于 in the main "
            "window shows the version and where the log is.");
        p.options = {{"help", "", "show this help and end"}, {"version", "", "print the version and end"}};
        p.exitStatus = QStringLiteral(
            "0: the program ended normally (also after --help and --version, or 退出 at a failed start).\n\n"
            "2: the command line is wrong.");
        p.files = QStringLiteral(
            "/etc/guardrail/Config.ini\tthe configuration of a shared installation: [Database], "
            "[TitleCompanyName], [FtpTransfer]; read first\n"
            "/usr/lib/guardrail/Config.ini\tread when /etc/guardrail has none (older installations)\n"
            "~/.local/state/Talvik/guardrail/guardrail.log\tthe log (XDG_STATE_HOME), kept to a few MB\n"
            "~/.local/share/Talvik/guardrail/GuardrailProject.sqlite\tthe default database (XDG_DATA_HOME)");
        return p;
    }();
    return program;
}

std::optional<int> handleDesktopCommandLine(const QStringList& arguments, const QString& version)
{
    const CliProgram& program = desktopProgram();
    const CliGlobal line = parseGlobal(program, arguments);
    QString text;
    FILE* to = stdout;
    int code = 0;
    if (!line.error.isEmpty()) {
        text = line.error + '\n' + programHelp(program);
        to = stderr;
        code = 2;
    } else if (line.has("help")) {
        text = programHelp(program);
    } else if (line.has("version")) {
        text = versionLine(program, version);
    } else {
        return std::nullopt;
    }
    std::fputs(text.toUtf8().constData(), to);
    std::fflush(to);
    return code;
}
