#pragma once
// The building-code settings of each project and the findings recorded with
// its bills. The settings and rule keys are the command line's ("residential",
// "below24", "gap"); core/CodeRules turns them into rules. Throws DbError.
#include "DM.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

struct StoredCodeSettings {
    QString buildingUse = QStringLiteral("residential");
    QString dropClass = QStringLiteral("below24");
    bool checksOn = true;

    bool operator==(const StoredCodeSettings&) const = default;
};

// The project's row; nothing for a project stored before it had settings
// (it keeps the defaults above).
std::optional<StoredCodeSettings> readProjectCodeSettings(TDM& dm, int projectID);
// Stores the project's one row (replacing it).
void writeProjectCodeSettings(TDM& dm, int projectID, const StoredCodeSettings& settings);
// With the project row itself.
void deleteProjectCodeSettings(TDM& dm, int projectID);

struct StoredFinding {
    QString rule;       // "height", "gap", "bottom"
    double value = 0;   // millimetres
    double limit = 0;
    QString place;
    QString text;       // the line the editor showed
};

// What was found when the bill was last stored (or checked): replaces the
// bill's rows.
void replaceBillFindings(TDM& dm, int detailBillID, const QList<StoredFinding>& findings);
QList<StoredFinding> billFindings(TDM& dm, int detailBillID);
// With the bill.
void deleteBillFindings(TDM& dm, int detailBillID);
// The order numbers of the project's bills with findings, in one statement.
QSet<QString> flaggedSuitOrderNums(TDM& dm, int projectID);

// The schema step that brings the tables (idempotent).
void createCodeCheckTables(TDM& dm);
