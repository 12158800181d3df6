#include "CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QSet>

namespace {

// Two columns, the second aligned.
QString columns(const QList<std::pair<QString, QString>>& rows)
{
    qsizetype width = 0;
    for (const auto& [left, right] : rows)
        width = std::max(width, left.size());
    QString text;
    for (const auto& [left, right] : rows)
        text += "  " + left.leftJustified(width + 2) + right + '\n';
    return text;
}

bool isHelp(const CliOption& o)
{
    return o.name == QLatin1String("help");
}

QString optionSyntax(const CliOption& o)
{
    return (isHelp(o) ? QStringLiteral("-h, --") : QStringLiteral("--")) + o.name +
           (o.valueName.isEmpty() ? QString() : ' ' + o.valueName);
}

QCommandLineOption parserOption(const CliOption& o)
{
    const QStringList names = isHelp(o) ? QStringList{"h", "help"} : QStringList{o.name};
    return QCommandLineOption(names, o.help, o.valueName);
}

// "[--config FILE]": the global options a command line may carry before the
// command; help and version stand alone.
QString globalSyntax(const CliProgram& program)
{
    if (!program.globalUsage.isEmpty())
        return ' ' + program.globalUsage;
    QString text;
    for (const CliOption& o : program.options) {
        if (!o.valueName.isEmpty())
            text += " [" + optionSyntax(o) + ']';
    }
    return text;
}

QString helpFooter(const CliProgram& program)
{
    return program.commands.isEmpty()
               ? QString()
               : '\n' + program.name + " COMMAND --help shows what a command reads, prints and its exit codes.\n";
}

// --- roff ---------------------------------------------------------------

// Text for a roff line: backslashes printed as such, and no line that groff
// would take for a request.
QString roffText(const QString& text)
{
    QString out = text;
    out.replace('\\', QLatin1String("\\e"));
    QStringList lines = out.split('\n');
    for (QString& line : lines) {
        if (line.startsWith('.') || line.startsWith('\''))
            line.prepend(QLatin1String("\\&"));
    }
    return lines.join('\n');
}

// Option names are typed as they stand: minus signs, not hyphens.
QString roffDashes(const QString& text)
{
    QString out = roffText(text);
    out.replace('-', QLatin1String("\\-"));
    return out;
}

QString roffOption(const CliOption& o)
{
    QString text = "\\fB" + roffDashes(optionSyntax(o).section(' ', 0, isHelp(o) ? 1 : 0)) + "\\fR";
    if (!o.valueName.isEmpty())
        text += " \\fI" + roffText(o.valueName) + "\\fR";
    return text;
}

QString roffOptionList(const QList<CliOption>& options)
{
    QString text;
    for (const CliOption& o : options)
        text += ".TP\n" + roffOption(o) + '\n' + roffText(o.help) + (o.required ? " (required)" : "") + '\n';
    return text;
}

// Paragraphs separated by blank lines become .PP paragraphs.
QString roffParagraphs(const QString& text)
{
    QString out;
    for (const QString& p : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        out += ".PP\n" + roffText(p.trimmed()) + '\n';
    return out;
}

// Hand-wrapped text with its own indentation, kept as it is.
QString roffVerbatim(const QString& text)
{
    QString body = roffText(text);
    while (body.endsWith('\n'))
        body.chop(1);
    return ".PP\n.nf\n" + body + "\n.fi\n";
}

QString roffCommand(const CliProgram& program, const CliCommand& c)
{
    QString synopsis = "\\fB" + roffText(program.name) + "\\fR " + roffDashes(globalSyntax(program).trimmed()) +
                       " \\fB" + roffText(c.name) + "\\fR";
    for (const CliOption& o : c.options)
        synopsis += ' ' + (o.required ? roffOption(o) : '[' + roffOption(o) + ']');
    if (!c.operand.isEmpty())
        synopsis += " \\fI" + roffText(c.operand) + "\\fR";
    QString text = ".SS \"" + roffText(c.name) + "\"\n" + roffText(c.summary) + ".\n.PP\n" + synopsis + '\n';
    if (!c.options.isEmpty())
        text += ".RS\n" + roffOptionList(c.options) + ".RE\n";
    return text + roffVerbatim(c.details);
}

// "NAME\tmeaning" lines as a tagged list, the names in bold (B) or italic (I).
QString roffTable(const QString& lines, const char* font)
{
    QString text;
    for (const QString& line : lines.split('\n', Qt::SkipEmptyParts))
        text += ".TP\n." + QLatin1String(font) + ' ' + roffText(line.section('\t', 0, 0)) + '\n' +
                roffText(line.section('\t', 1)) + '\n';
    return text;
}

// --- bash ----------------------------------------------------------------

QString words(const QStringList& list)
{
    return list.join(' ');
}

QString optionNames(const QList<CliOption>& options, bool valuesOnly)
{
    QStringList names;
    for (const CliOption& o : options) {
        if (!valuesOnly || !o.valueName.isEmpty())
            names << "--" + o.name;
    }
    return words(names);
}

// Options whose value is a file name complete file names.
QString fileOptions(const QList<CliOption>& options)
{
    QStringList names;
    for (const CliOption& o : options) {
        if (o.valueName.contains(QLatin1String("FILE")))
            names << "--" + o.name;
    }
    return words(names);
}

} // namespace

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

CliGlobal parseGlobal(const CliProgram& program, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    for (const CliOption& o : program.options)
        parser.addOption(parserOption(o));
    CliGlobal g;
    if (!parser.parse(arguments)) {
        g.error = parseErrorText(parser, arguments);
        return g;
    }
    for (const CliOption& o : program.options) {
        if (!parser.isSet(o.name))
            continue;
        if (o.valueName.isEmpty())
            g.flags << o.name;
        else
            g.values[o.name] = parser.value(o.name);
    }
    g.words = parser.positionalArguments();
    if (program.commands.isEmpty() && !g.words.isEmpty() && !g.has("help") && !g.has("version"))
        g.error = QStringLiteral("unexpected argument: %1").arg(g.words.first());
    return g;
}

QString parseErrorText(const QCommandLineParser& parser, const QStringList& args)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    for (const QString& a : args) {
        if (a == "--" + unknown.first() || a.startsWith("--" + unknown.first() + '='))
            return QStringLiteral("unknown option: --%1").arg(unknown.first());
    }
    return QStringLiteral("unknown option: -%1").arg(unknown.first());
}

QString commandUsage(const CliProgram& program, const CliCommand& command)
{
    QString line = "usage: " + program.name + globalSyntax(program) + ' ' + command.name;
    for (const CliOption& o : command.options)
        line += ' ' + (o.required ? optionSyntax(o) : '[' + optionSyntax(o) + ']');
    if (!command.operand.isEmpty())
        line += ' ' + command.operand;
    QList<std::pair<QString, QString>> rows;
    for (const CliOption& o : command.options)
        rows.emplaceBack(optionSyntax(o), o.help + (o.required ? " (required)" : ""));
    rows.emplaceBack("-h, --help", "show this help");
    return line + "\n\nOptions:\n" + columns(rows);
}

QString commandHelp(const CliProgram& program, const CliCommand& command)
{
    return command.name + ": " + command.summary + "\n\n" + commandUsage(program, command) + '\n' + command.details;
}

QString programHelp(const CliProgram& program)
{
    QList<std::pair<QString, QString>> options;
    for (const CliOption& o : program.options)
        options.emplaceBack(optionSyntax(o), o.help);
    if (program.commands.isEmpty())
        return "usage: " + program.name + " [options]\n" + program.summary + "\n\nOptions:\n" + columns(options);
    QList<std::pair<QString, QString>> commands;
    for (const CliCommand& c : program.commands)
        commands.emplaceBack(c.name, c.summary);
    commands.emplaceBack("help [COMMAND]", "this help, or the help of COMMAND");
    return "usage: " + program.name + globalSyntax(program) + " COMMAND [options]\n\nGlobal options:\n" +
           columns(options) + "\nCommands:\n" + columns(commands) + helpFooter(program);
}

QString groupHelp(const CliProgram& program, const QString& group)
{
    QList<std::pair<QString, QString>> commands;
    for (const CliCommand& c : program.commands) {
        if (c.name.startsWith(group + ' '))
            commands.emplaceBack(c.name, c.summary);
    }
    return "usage: " + program.name + globalSyntax(program) + ' ' + group + " COMMAND [options]\n\nCommands:\n" +
           columns(commands);
}

QString versionLine(const CliProgram& program, const QString& version)
{
    return program.name + ' ' + version + '\n';
}

QString manPage(const CliProgram& program, const QString& version)
{
    const QString title = program.name.toUpper();
    QString page = ".TH " + title + " 1 \"\" \"guardrail " + version + "\" \"User Commands\"\n";
    page += ".SH NAME\n" + roffText(program.name) + " \\- " + roffText(program.summary) + '\n';
    page += ".SH SYNOPSIS\n.B " + roffText(program.name) + '\n';
    if (program.commands.isEmpty())
        page += "[\\fIoptions\\fR]\n";
    else
        page += roffDashes(globalSyntax(program).trimmed()) + " \\fICOMMAND\\fR [\\fIoptions\\fR]\n";
    page += ".SH DESCRIPTION\n" + roffParagraphs(program.description);
    page += ".SH OPTIONS\n" + roffOptionList(program.options);
    if (!program.commands.isEmpty()) {
        page += ".SH COMMANDS\n";
        for (const CliCommand& c : program.commands)
            page += roffCommand(program, c);
        page += ".SS \"help\"\n" + roffText(program.name) + " help [\\fICOMMAND\\fR] prints the help of the program, "
                "of a group of commands or of one command.\n";
    }
    if (!program.exitStatus.isEmpty())
        page += ".SH \"EXIT STATUS\"\n" + roffParagraphs(program.exitStatus);
    if (!program.environment.isEmpty())
        page += ".SH ENVIRONMENT\n" + roffTable(program.environment, "B");
    if (!program.files.isEmpty())
        page += ".SH FILES\n" + roffTable(program.files, "I");
    page += ".SH \"SEE ALSO\"\n";
    page += program.name == QLatin1String("guardrailctl") ? ".BR guardrail (1)\n" : ".BR guardrailctl (1)\n";
    return page;
}

QString bashCompletion(const CliProgram& program)
{
    const QString fn = '_' + QString(program.name).replace('-', '_');
    QStringList firstWords;
    QMap<QString, QStringList> secondWords;
    QString commandCases, optionCases;
    for (const CliCommand& c : program.commands) {
        const QString first = c.name.section(' ', 0, 0);
        if (!firstWords.contains(first))
            firstWords << first;
        if (c.name.contains(' '))
            secondWords[first] << c.name.section(' ', 1);
        commandCases += "        \"" + c.name + "\") cmd=\"$joined\" ;;\n";
        optionCases += "    \"" + c.name + "\")\n        opts=\"" + optionNames(c.options, false) +
                       " --help\"\n        values=\"" + optionNames(c.options, true) + "\"\n        files=\"" +
                       fileOptions(c.options) + "\"\n        operand=" + (c.operand.isEmpty() ? "0" : "1") +
                       " ;;\n";
    }
    firstWords << "help";
    QString groupCases;
    for (auto it = secondWords.cbegin(); it != secondWords.cend(); ++it)
        groupCases += "        " + it.key() + ") COMPREPLY=($(compgen -W \"" + words(it.value()) +
                      "\" -- \"$cur\")) ;;\n";

    return "# bash completion for " + program.name + ", made from its command table at build time\n" + fn +
           "()\n{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    local global_opts=\"" + optionNames(program.options, false) + " -h\"\n"
           "    local global_values=\"" + optionNames(program.options, true) + "\"\n"
           "    local global_files=\"" + fileOptions(program.options) + "\"\n"
           "    local i w cmd= joined= typed=()\n"
           "    # The command: the first one or two words that are not global options.\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        [[ -n $cmd ]] && break\n"
           "        w=${COMP_WORDS[i]}\n"
           "        if [[ \" $global_values \" == *\" $w \"* ]]; then ((i++)); continue; fi\n"
           "        [[ $w == -* ]] && continue\n"
           "        typed+=(\"$w\")\n"
           "        joined=\"${typed[*]}\"\n"
           "        case $joined in\n" + commandCases +
           "        esac\n"
           "    done\n"
           "    if [[ -z $cmd ]]; then\n"
           "        if [[ \" $global_values \" == *\" $prev \"* ]]; then\n"
           "            [[ \" $global_files \" == *\" $prev \"* ]] && COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "            return\n"
           "        fi\n"
           "        if [[ $cur == -* ]]; then\n"
           "            COMPREPLY=($(compgen -W \"$global_opts\" -- \"$cur\"))\n"
           "        elif [[ ${#typed[@]} -eq 0 ]]; then\n"
           "            COMPREPLY=($(compgen -W \"" + words(firstWords) + "\" -- \"$cur\"))\n"
           "        else\n"
           "            case ${typed[0]} in\n" + groupCases +
           "            esac\n"
           "        fi\n"
           "        return\n"
           "    fi\n"
           "    local opts= values= files= operand=0\n"
           "    case $cmd in\n" + optionCases +
           "    esac\n"
           "    if [[ \" $values \" == *\" $prev \"* ]]; then\n"
           "        [[ \" $files \" == *\" $prev \"* ]] && COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    if [[ $cur == -* || $operand == 0 ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -F " + fn + " " + program.name + "\n";
}
