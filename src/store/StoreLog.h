#pragma once
// The file store's log lines: transfers that failed and why (category guardrail.store).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStore)
