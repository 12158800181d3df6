#pragma once
// guardrailctl's own lines: the command that ran and why it failed (category guardrail.ctl).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCtl)
