#pragma once
// 操作日志 as a workbook: one row per entry under a header row, the columns
// of the window.
#include "Workbook.h"
#include "data/Audit.h"

namespace sheets {

// The captions of the log's columns, as the window shows them.
const QStringList& auditLogColumns();
// The cell texts of one entry, in the order of auditLogColumns().
QStringList auditLogRow(const AuditRecord& r);

Sheet auditLogSheet(const QList<AuditRecord>& records);
// Throws SheetFileError.
void writeAuditLog(const QList<AuditRecord>& records, const QString& path);

} // namespace sheets
