// guardrailctl [--config FILE] COMMAND [options]; the commands are in Commands.cpp.
#include "Ctl.h"
#include "core/DiagramCanvas.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>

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
void printFailure(const char* message)
{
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

int runCommand(const CtlCommand& command, const QStringList& rest, const QString& configPath,
               const QMap<QString, QString>& acting)
{
    try {
        const CtlArgs args(command, rest, acting);
        if (args.helpRequested()) {
            printText(stdout, commandHelp(command));
            return 0;
        }
        CtlContext ctx(configPath);
        authorize(ctx, command, args);
        return command.run(ctx, args);
    } catch (const CtlUsageError& e) {
        return usageError(QString::fromUtf8(e.what()), commandUsage(command));
    } catch (const CtlError& e) {
        printFailure(e.what());
        return 1;
    } catch (const DbError& e) {
        printFailure(e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing and fonts need a QGuiApplication; without a display use offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("guardrail");
    QCoreApplication::setOrganizationName("Talvik");
    QCoreApplication::setApplicationVersion(GUARDRAIL_VERSION);
    installFontSubstitutions();

    // Global options come before the command; everything after it is the
    // command's to parse.
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption config("config", "the Config.ini to use", "FILE");
    const QCommandLineOption helpOption(QStringList{"h", "help"});
    const QCommandLineOption version("version");
    parser.addOptions({config, helpOption, version});
    for (const CtlOption& o : actingUserOptions())
        parser.addOption(QCommandLineOption(o.name, o.help, o.valueName));
    const QStringList arguments = app.arguments();
    if (!parser.parse(arguments))
        return usageError(parseErrorText(parser, arguments), globalHelp());
    if (parser.isSet(version)) {
        printText(stdout, "guardrailctl " + QCoreApplication::applicationVersion() + '\n');
        return 0;
    }
    const QStringList words = parser.positionalArguments();
    if (parser.isSet(helpOption))
        return help(words);
    if (words.isEmpty())
        return usageError(QStringLiteral("missing command"), globalHelp());
    if (words.first() == "help")
        return help(words.mid(1));

    const Resolved r = resolve(words);
    if (r.command) {
        QMap<QString, QString> acting;
        for (const CtlOption& o : actingUserOptions())
            if (parser.isSet(o.name))
                acting[o.name] = parser.value(o.name);
        return runCommand(*r.command, words.mid(r.words), parser.value(config), acting);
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
