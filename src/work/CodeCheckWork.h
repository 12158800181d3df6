#pragma once
// The building-code check as the windows and guardrailctl run it: the
// project's settings read and stored, the findings of a piece turned into the
// rows recorded with its bill, and the check of every bill of a project.
#include "core/CodeCheck.h"
#include "data/CodeCheckData.h"
#include "data/Projects.h"
#include "sheets/CodeCheckSheet.h"

#include <QList>
#include <QString>

class TDM;

// Keys the core does not know (a newer program's) read as the defaults.
CodeSettings codeSettingsFrom(const StoredCodeSettings& stored);
StoredCodeSettings storedCodeSettings(const CodeSettings& settings);
// The project's settings; the defaults (住宅, < 24 m, checks on) for a
// project without its row. Throws DbError.
CodeSettings projectCodeSettings(TDM& dm, int projectID);

QList<StoredFinding> storedFindings(const QList<CodeFinding>& findings);
// The findings of corner segment k (1-based).
QList<StoredFinding> segmentFindings(const QList<CodeFinding>& findings, int segment);

// One bill of a project as the check found it.
struct BillCheck {
    int DetailBillID = 0;
    QString SuitOrderNum;
    QList<StoredFinding> findings;
    QString error;   // the stored inputs no longer compute: not checked
};

// Every bill of the project computed again from its stored inputs with the
// project's settings, in DetailBillID order; what is found is recorded with
// each bill (replacing what its save recorded), in one transaction. Throws
// DbError.
QList<BillCheck> checkProjectBills(TDM& dm, int projectID);

// Stores the project's settings and checks its bills again under them, in
// one transaction. Throws DbError.
void storeProjectCodeSettings(TDM& dm, int projectID, const CodeSettings& settings);

// 增加工程 and `guardrailctl project add`: the project and its settings in
// one transaction (nothing stored when the procedure fails).
ProcResult insertProjectWithSettings(TDM& dm, int userID, const NewProject& project, const CodeSettings& settings);
// 修改工程: the project, its settings and its bills checked again under them.
ProcResult updateProjectWithSettings(TDM& dm, int projectID, const NewProject& project, const CodeSettings& settings);

// 合规检查: every bill checked (checkProjectBills) with the project's name,
// settings and the standards of the rules. Throws DbError.
sheets::CodeCheckReport projectCodeCheckReport(TDM& dm, int projectID);
// The report as a workbook. Throws sheets::SheetFileError.
void writeCodeCheckWorkbook(const sheets::CodeCheckReport& report, const QString& path);
