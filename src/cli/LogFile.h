#pragma once
// The one log of both programs: every message of Qt and of the program goes
// through one handler into guardrail.log under the XDG state folder, so a
// user can send it and an administrator can read what happened. The layers
// log through their own categories (guardrail.data, guardrail.store, ...).
#include <QString>

enum class LogEcho {
    None,       // guardrailctl: stderr belongs to its one-line messages
    Warnings,   // the desktop program: warnings and worse also on stderr
};

// "$XDG_STATE_HOME/<organisation>/<application>/guardrail.log"
// (~/.local/state when the variable is not set).
QString logFilePath();

// Installs the handler; each line names `program`. Messages below info are
// not written unless QT_LOGGING_RULES asks for them. The categories of the
// layers are declared with warnings as their default (QtWarningMsg), so
// programs without this log (tests, benchmarks) print no information lines.
void installLogFile(const QString& program, LogEcho echo);

// Rotation: a log over this size is renamed to guardrail.log.1 (the older
// one dropped) before the next line, so the log never holds more than twice it.
constexpr qint64 kLogFileLimit = 2 * 1024 * 1024;

// Qt wants a private runtime folder and warns on stderr without one (cron,
// sudo, services). When XDG_RUNTIME_DIR is not set, point it at a folder of
// our own (mode 0700) under the temp folder.
void ensureRuntimeFolder();
