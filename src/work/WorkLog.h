#pragma once
// The operations' log lines: which Config.ini was read (category guardrail.work).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWork)
