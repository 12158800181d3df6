#pragma once
// The command line of the desktop program `guardrail`: only --help and
// --version, read by the same parser as guardrailctl's, before any window.
#include "CommandLine.h"

#include <optional>

const CliProgram& desktopProgram();

// What the desktop program does with its command line: print and end (the
// exit code), or go on to start (nullopt).
std::optional<int> handleDesktopCommandLine(const QStringList& arguments, const QString& version);
