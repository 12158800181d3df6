#pragma once
// guardrailctl: shared pieces of the subcommands. A failure prints one line
// on stderr and exits 1; a wrong command line prints the usage after its
// line and exits 2.
#include "cli/CommandLine.h"
#include "work/Config.h"
#include "work/Rights.h"
#include "data/DM.h"
#include "prompt/Prompt.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

// A failure of a subcommand: printed as one line, exit code 1.
struct CtlError : std::runtime_error {
    explicit CtlError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

class CtlContext {
public:
    explicit CtlContext(QString configPath) : m_configPath(std::move(configPath)) {}

    const AppConfig& config();
    // The open database (schema ensured); throws CtlError when unreachable.
    TDM& dm();
    Prompt& prompt() { return m_prompt; }

    // The user the command acts as, once signed in (authorize()).
    void setUser(const SignedInUser& user) { m_user = user; }
    const SignedInUser& user() const;
    bool signedIn() const { return m_user.has_value(); }

private:
    QString m_configPath;
    std::optional<SignedInUser> m_user;
    std::optional<AppConfig> m_config;
    StderrPrompt m_prompt;
    std::unique_ptr<TDM> m_dm;
};

// Wrong use of the command line (unknown option or command, missing or bad
// option value): the message, then the usage, exit code 2.
struct CtlUsageError : std::runtime_error {
    explicit CtlUsageError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// One option of a command: --name VALUE, or a bare flag when valueName is empty.
using CtlOption = CliOption;

struct CtlCommand;
class QCommandLineParser;

// --as LOGIN and --password-file FILE: who a command acts as. Taken before
// the command (global) and after it, by every command.
const QList<CtlOption>& actingUserOptions();

// The options of one command line, checked against its command: unknown
// options are refused, so a typo never runs a command with a default.
class CtlArgs {
public:
    // Throws CtlUsageError. --help is always known and skips the required check.
    // `global` holds the acting-user options given before the command; one
    // given on both sides must say the same.
    CtlArgs(const CtlCommand& command, const QStringList& args, const QMap<QString, QString>& global = {});
    QString value(const QString& name, const QString& fallback = {}) const;
    QString required(const QString& name) const;
    bool has(const QString& name) const;
    int intValue(const QString& name) const;
    // A date YYYY-MM-DD; `fallback` when the option is absent.
    QDate dateValue(const QString& name, const QDate& fallback) const;
    bool helpRequested() const { return m_help; }
    // The operand of a command that takes one ("-" when none was given:
    // standard input).
    QString operand() const { return m_operand; }

private:
    QMap<QString, QString> m_values;
    QStringList m_flags;
    void checkValue(const CtlOption& option) const;

    QString m_operand = QStringLiteral("-");
    bool m_help = false;
};

using CtlHandler = int (*)(CtlContext&, const CtlArgs&);

// Who may run a command: the signed-in user and the right he must hold.
struct CtlAccess {
    Right right = Right::System;   // a row that does not say: the strictest
    QString onlyWith;              // the right applies only when this option is given
    bool userIsActing = false;     // --user LOGIN names the acting user, as --as does
    bool firstUserFree = false;    // nobody needs to sign in while the database has no user
    bool (*readsStdin)(const CtlArgs&) = nullptr;   // then --password-file - is refused
};

// A row of the command table: help, usage and parsing all come from here.
struct CtlCommand {
    QString name;          // "totals", or "bill add" for a sub-command
    QString summary;       // the line in the command list
    QList<CtlOption> options;
    QString details;       // what it reads, what it prints, its exit codes
    CtlHandler run;
    CtlAccess access;
    // Needs a GUI application: it draws diagrams or pictures (fonts, images).
    // The others run on a plain core application.
    bool draws = true;
    QString operand = {};  // "[FILE]": a file to read instead of stdin ("-" is stdin)
};

// Signs the acting user in and checks his right for this command line
// before the command runs: CtlUsageError without a user (or a password to
// read), CtlError for a wrong login or a missing right. Nothing is written.
void authorize(CtlContext& ctx, const CtlCommand& command, const CtlArgs& args);

const QList<CtlCommand>& ctlCommands();
// The command line of guardrailctl: global options and every command, from
// which --help, the manual page and the completion are made.
const CliProgram& ctlProgram();
CliCommand cliCommand(const CtlCommand& command);

// "usage: guardrailctl [--config FILE] NAME OPTIONS..." and the option list.
QString commandUsage(const CtlCommand& command);

// The usage, the summary and the details: the text of COMMAND --help.
QString commandHelp(const CtlCommand& command);
// The global options and the command list: the text of --help.
QString globalHelp();
// The commands under a group word ("bill"), with their summaries.
QString groupHelp(const QString& group);

// The lines of a file the command reads, or of standard input for "-".
class InputLines {
public:
    // Throws CtlError when the file cannot be read.
    explicit InputLines(const QString& source);
    ~InputLines();
    InputLines(const InputLines&) = delete;
    InputLines& operator=(const InputLines&) = delete;
    // The next line, trimmed; false at the end.
    bool next(QByteArray& line);

private:
    std::ifstream m_file;
    std::istream* m_in;
    char* m_stdinLine = nullptr;   // getline's buffer for stdin
    size_t m_stdinCapacity = 0;
};

// One line of standard input without its line end.
QString readStdinLine();
// Asks on the terminal (standard input) with the echo off, so the answer is
// neither shown nor left in the terminal's scroll-back.
QString askOnTerminal(Prompt& prompt, const QString& label);

// Writes one line of UTF-8 to stdout.
void printLine(const QByteArray& line);
// Writes one JSON object as one compact line (keys in QJsonObject's order:
// sorted by their UTF-16 code units, capitals before small letters).
void printJson(const QJsonObject& object);
