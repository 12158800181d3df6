#pragma once
// The data layer's log lines: connections and failed statements (category guardrail.data).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcData)
