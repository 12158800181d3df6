#pragma once
// Writes a Sheet as an .xlsx file with libxlsxwriter: values, merges, borders,
// fills, alignment, row heights and fonts, column widths fitted to the texts
// and the pictures (as PNG, sized to their cell boxes).
#include "Workbook.h"

#include <QList>
#include <QString>
#include <stdexcept>

namespace sheets {

// The file could not be written (folder missing, no permission, disk full).
struct XlsxError : std::runtime_error {
    explicit XlsxError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// Throws XlsxError; a partial file is removed.
void writeXlsx(const QList<const Sheet*>& sheets, const QString& path);
inline void writeXlsx(const Sheet& sheet, const QString& path)
{
    writeXlsx(QList<const Sheet*>{&sheet}, path);
}

} // namespace sheets
