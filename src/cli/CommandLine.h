#pragma once
// The command lines of both programs as one table each: the parser, --help,
// the manual page and the bash completion are all made from it, so they
// cannot tell different stories.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QCommandLineParser;

// One option: --name VALUE, or a bare flag when valueName is empty.
struct CliOption {
    QString name;
    QString valueName;
    QString help;
    bool required = false;
};

// One command of a program with commands ("totals", "bill add").
struct CliCommand {
    QString name;
    QString summary;
    QList<CliOption> options;
    QString details;   // what it reads, what it prints, its exit codes
    QString operand;   // the positional argument it takes ("[FILE]"), empty: none
};

// A program: its global options and (for guardrailctl) its commands.
struct CliProgram {
    QString name;
    QString summary;       // one line: the NAME of the manual page
    QString description;   // paragraphs of the manual page, blank-line separated
    QList<CliOption> options;
    QList<CliCommand> commands;
    // What usage lines show before a command ("[--config FILE]"); empty: every
    // global option that takes a value.
    QString globalUsage;
    QString exitStatus;    // the EXIT STATUS section
    QString environment;   // the ENVIRONMENT section: "NAME\tmeaning" lines
    QString files;         // the FILES section: "PATH\tmeaning" lines
};

// The global options as parsed, and the words after them (the command and
// everything that belongs to it).
struct CliGlobal {
    QString error;   // why the command line is wrong; empty when it parsed
    QMap<QString, QString> values;
    QStringList flags;
    QStringList words;

    bool has(const QString& name) const { return flags.contains(name) || values.contains(name); }
};

// argv as Qt would give it, before any application object exists (the
// command line decides which one to make).
QStringList commandLineArguments(int argc, char** argv);

// Parses the program's global options from `arguments` (program name
// first); options after the first word belong to the command.
CliGlobal parseGlobal(const CliProgram& program, const QStringList& arguments);

// The message of a failed QCommandLineParser::parse: for an unknown option
// "unknown option: --name" as typed.
QString parseErrorText(const QCommandLineParser& parser, const QStringList& args);

// "usage: PROGRAM [--config FILE] NAME OPTIONS..." and the option list.
QString commandUsage(const CliProgram& program, const CliCommand& command);
// The usage, the summary and the details: the text of COMMAND --help.
QString commandHelp(const CliProgram& program, const CliCommand& command);
// The global options and the command list: the text of --help.
QString programHelp(const CliProgram& program);
// The commands under a group word ("bill"), with their summaries.
QString groupHelp(const CliProgram& program, const QString& group);
// "PROGRAM VERSION"
QString versionLine(const CliProgram& program, const QString& version);

// The manual page (roff, section 1).
QString manPage(const CliProgram& program, const QString& version);
// A bash completion script for the program's commands and options.
QString bashCompletion(const CliProgram& program);
