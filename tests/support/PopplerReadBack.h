#pragma once
// Reads a written PDF back with poppler's tools (pdfinfo, pdftotext), as a
// reader of the file would see it.
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Number of pages; -1 when pdfinfo cannot read the file.
int pdfPageCount(const QString& path);
// Size of a page in points (1-based page number).
QSizeF pdfPageSize(const QString& path, int page = 1);
// The text of one page (1-based), or of all pages when page is 0.
QString pdfText(const QString& path, int page = 0);

// A word with its box in points, from pdftotext -bbox.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString& path);

// Renders a page (1-based) with pdftoppm into docs/screenshots/<name>.png
// when GUARDRAIL_SCREENSHOT_DIR is set, otherwise into a temporary folder;
// returns the picture's path, empty when pdftoppm failed.
QString pdfScreenshot(const QString& pdf, const QString& name, int page = 1, int dpi = 80);
