#pragma once
// Paints a Sheet on pages with QPainter: cells, merges, borders, fills, row
// fonts, pictures and row heights as the workbook has them, on A4 landscape,
// all columns on the width of one page, the title rows repeated, a footer
// with the project, the sheet's name, the page and the export time. The same
// painting serves the PDF file and the printer, so both show one layout.
#include "Workbook.h"

#include <QList>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace sheets {

// A4 landscape with the margins the pages are painted in.
QPageLayout sheetPageLayout();

// The rows of each page (the repeated title rows not counted) and the scale
// that fits the columns on the page's width (1 when they fit as they are).
struct SheetPages {
    double scale = 1.0;
    QList<std::pair<int, int>> rows;   // first and last row of each page
    // The rows repeated on the top of every page after the first (none when
    // titleHeight is 0) and their height in sheet pixels.
    std::pair<int, int> titleRows{0, 0};
    double titleHeight = 0;
};

// How the sheet falls on pages of `width` × `height` sheet pixels (96 per inch).
SheetPages paginate(const Sheet& sheet, double width, double height);

// Paints every page on the device (a QPdfWriter, or a QPrinter of the print
// preview), starting on its current page. Returns false when the device
// cannot be painted on.
bool paintSheet(const Sheet& sheet, QPagedPaintDevice& device);

// Writes the sheet as a PDF file. Throws SheetFileError naming the file and
// the system's reason when it cannot be written.
void writePdf(const Sheet& sheet, const QString& path);

} // namespace sheets
