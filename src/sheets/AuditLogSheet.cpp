#include "AuditLogSheet.h"

#include "XlsxWriter.h"

namespace sheets {

const QStringList& auditLogColumns()
{
    static const QStringList columns{QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("操作"),
                                     QStringLiteral("表"),   QStringLiteral("键"),   QStringLiteral("工程"),
                                     QStringLiteral("说明")};
    return columns;
}

QStringList auditLogRow(const AuditRecord& r)
{
    const QString project = r.projectID == 0 ? QString()
                            : r.projectName.isEmpty() ? QString::number(r.projectID)
                                                      : r.projectName;
    return {r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.logname, r.action, auditTableLabel(r.table), r.key,
            project,
            r.description};
}

Sheet auditLogSheet(const QList<AuditRecord>& records)
{
    Sheet sheet(QStringLiteral("操作日志"));
    const QStringList& header = auditLogColumns();
    for (int c = 0; c < header.size(); ++c)
        sheet.setText(1, c + 1, header[c]);
    sheet.fill(Range{1, 1, 1, int(header.size())}, QColor(0xdd, 0xeb, 0xf7));
    int row = 2;
    for (const AuditRecord& r : records) {
        const QStringList cells = auditLogRow(r);
        for (int c = 0; c < cells.size(); ++c)
            sheet.setText(row, c + 1, cells[c]);
        ++row;
    }
    sheet.grid(Range{1, 1, row - 1, int(header.size())});
    sheet.setTitleRows(1, 1);
    return sheet;
}

void writeAuditLog(const QList<AuditRecord>& records, const QString& path)
{
    writeXlsx(auditLogSheet(records), path);
}

} // namespace sheets
