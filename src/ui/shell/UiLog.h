#pragma once
// The windows' log lines: start-up and what the user was shown (category guardrail.ui).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUi)
