#pragma once
// Where an installation's Config.ini is looked for: /etc/guardrail, where a
// shared installation keeps it, then the program folder, where older
// installations have it (the log says when that one is used).
#include "Config.h"

#include <QStringList>

QStringList installedConfigFolders();

// The first Config.ini or config.ini in these folders, in order; the
// defaults when none has one.
AppConfig loadConfigFromFolders(const QStringList& folders);
