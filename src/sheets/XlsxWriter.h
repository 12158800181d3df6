#pragma once
// Writes a Sheet as an .xlsx file with libxlsxwriter: values, merges, borders,
// fills, alignment, row heights and fonts, column widths fitted to the texts
// and the pictures (as PNG, sized to their cell boxes).
#include "Workbook.h"

#include <QList>
#include <QString>
#include <stdexcept>

namespace sheets {

// The file could not be written (folder missing, no permission, disk full):
// which file, and the system's reason.
struct SheetFileError : std::runtime_error {
    SheetFileError(const QString& path, const QString& reason)
        : std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, reason).toStdString())
        , path(path)
        , reason(reason)
    {
    }
    QString path;
    QString reason;
};
using XlsxError = SheetFileError;

// Opens the file for writing once, so a file that cannot be written is told
// with the system's own reason ("No such file or directory", "Permission
// denied") before anything is built into it. Leaves no new file behind.
void probeWritable(const QString& path);

// Throws SheetFileError; a partial file is removed.
void writeXlsx(const QList<const Sheet*>& sheets, const QString& path);
inline void writeXlsx(const Sheet& sheet, const QString& path)
{
    writeXlsx(QList<const Sheet*>{&sheet}, path);
}

} // namespace sheets
