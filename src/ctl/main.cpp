// guardrailctl [--config FILE] COMMAND [options]; the commands are in Commands.cpp.
#include "Ctl.h"
#include "CtlLog.h"
#include "cli/LogFile.h"
#include "core/DiagramCanvas.h"

#include <malloc.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

#ifndef GUARDRAIL_VERSION
#define GUARDRAIL_VERSION "1.0.0"
#endif

namespace {

void printText(FILE* to, const QString& text)
{
    std::fputs(text.toUtf8().constData(), to);
    std::fflush(to);
}

// A failure is one line on stderr: a driver's message may span several
// (PostgreSQL adds a hint line), which a script reading one line would cut.
// The log keeps it as it came.
void printFailure(const QString& command, const char* message)
{
    qCWarning(lcCtl).noquote() << command << "failed:" << QString::fromUtf8(message);
    const QStringList parts = QString::fromUtf8(message).split(QRegularExpression("\\s*[\\r\\n]+\\s*"),
                                                                Qt::SkipEmptyParts);
    printText(stderr, parts.join(' ') + '\n');
}

// The message, then the usage that helps with it; exit code 2.
int usageError(const QString& message, const QString& usage)
{
    printText(stderr, message + '\n' + usage);
    return 2;
}

// The command named by the first words: "bill add" takes two, "totals" one.
// A group word alone ("bill") gives no command but the group.
struct Resolved {
    const CtlCommand* command = nullptr;
    qsizetype words = 0;
    QString group;
};

Resolved resolve(const QStringList& words)
{
    Resolved r;
    // Two words first: "corner add" is a command of its own beside "corner".
    for (const CtlCommand& c : ctlCommands()) {
        if (words.size() >= 2 && c.name == words.at(0) + ' ' + words.at(1))
            return {&c, 2, {}};
    }
    for (const CtlCommand& c : ctlCommands()) {
        if (c.name == words.value(0))
            return {&c, 1, {}};
        if (c.name.startsWith(words.value(0) + ' '))
            r.group = words.value(0);
    }
    return r;
}

QString unknownCommand(const QStringList& words)
{
    return QStringLiteral("unknown command: %1").arg(words.join(' '));
}

// help [COMMAND]: the global help, a group's commands or a command's help.
int help(const QStringList& words)
{
    if (words.isEmpty()) {
        printText(stdout, globalHelp());
        return 0;
    }
    const Resolved r = resolve(words);
    if (r.command && r.words == words.size()) {
        printText(stdout, commandHelp(*r.command));
        return 0;
    }
    if (!r.group.isEmpty() && words.size() == 1) {
        printText(stdout, groupHelp(r.group));
        return 0;
    }
    return usageError(unknownCommand(words), globalHelp());
}

// Drawing (diagrams, pictures, fonts) needs a QGuiApplication, on the
// offscreen platform when there is no display; everything else runs on a
// plain core application, which loads no platform at all.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, bool draws)
{
    ensureRuntimeFolder();
    if (!draws)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    installFontSubstitutions();
    return app;
}

int runCommand(const CtlCommand& command, const QStringList& rest, const QString& configPath,
               const QMap<QString, QString>& acting)
{
    try {
        const CtlArgs args(command, rest, acting);
        if (args.helpRequested()) {
            printText(stdout, commandHelp(command));
            return 0;
        }
        qCInfo(lcCtl).noquote() << "running" << command.name;
        CtlContext ctx(configPath);
        authorize(ctx, command, args);
        return command.run(ctx, args);
    } catch (const CtlUsageError& e) {
        return usageError(QString::fromUtf8(e.what()), commandUsage(command));
    } catch (const CtlError& e) {
        printFailure(command.name, e.what());
        return 1;
    } catch (const DbError& e) {
        printFailure(command.name, e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A batch draws and encodes a picture per line: freed memory stays with
    // the program for the next line instead of going back to the system and
    // being faulted in again, page by page.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    QCoreApplication::setApplicationName("guardrail");
    QCoreApplication::setOrganizationName("Talvik");
    QCoreApplication::setApplicationVersion(GUARDRAIL_VERSION);

    // The command line is read before the application exists: the command
    // decides which kind of application it needs. Global options come before
    // the command; everything after it is the command's to parse.
    const CliGlobal line = parseGlobal(ctlProgram(), commandLineArguments(argc, argv));
    if (!line.error.isEmpty())
        return usageError(line.error, globalHelp());
    if (line.has("version")) {
        printText(stdout, versionLine(ctlProgram(), QStringLiteral(GUARDRAIL_VERSION)));
        return 0;
    }
    const QStringList& words = line.words;
    if (line.has("help"))
        return help(words);
    if (words.isEmpty())
        return usageError(QStringLiteral("missing command"), globalHelp());
    if (words.first() == "help")
        return help(words.mid(1));

    const Resolved r = resolve(words);
    if (r.command) {
        const auto app = makeApplication(argc, argv, r.command->draws);
        installLogFile(QStringLiteral("guardrailctl"), LogEcho::None);
        QMap<QString, QString> acting;
        for (const CtlOption& o : actingUserOptions())
            if (line.values.contains(o.name))
                acting[o.name] = line.values.value(o.name);
        return runCommand(*r.command, words.mid(r.words), line.values.value("config"), acting);
    }
    if (!r.group.isEmpty()) {
        if (words.size() == 1)
            return usageError(QStringLiteral("%1 needs a command").arg(r.group), groupHelp(r.group));
        if (words.at(1) == "--help" || words.at(1) == "-h")
            return help({r.group});
        return usageError(unknownCommand(words.mid(0, 2)), groupHelp(r.group));
    }
    return usageError(unknownCommand(words.mid(0, 1)), globalHelp());
}
