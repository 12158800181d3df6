#pragma once
// Exports of the production sheets: check that the project has bills, build
// the sheet from the database, write it as a workbook (.xlsx) or a PDF, or
// hand it to the printer. Messages go through the Prompt; the window then
// opens the file, guardrailctl prints where it is.
#include "sheets/PackingSheet.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>

class TDM;
class Prompt;

struct SheetExportResult {
    bool written = false;    // the file exists (also after a stop: it holds what was built)
    bool complete = false;   // every block was written
    QString message;         // the stop or failure message shown, empty when complete
};

// One export: the sheet's builder behind the operation's name, called as
// `mainmaterFeedpackToExcel(dm, prompt, request, outPath)`.
struct SheetExport {
    sheets::SheetOutcome (*build)(TDM&, const sheets::SheetRequest&, Prompt&, sheets::Sheet&);
    QString title;   // the sheet's name, as its button says it

    // Writes a PDF when the name ends in ".pdf", else a workbook.
    SheetExportResult operator()(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                 const QString& outPath) const;
    // The sheet with its page footer (project, name, now), for the printer;
    // `written` tells whether there is anything to print.
    SheetExportResult buildSheet(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                 sheets::Sheet& sheet) const;
};

// 主材生产下料包装单: a stopped sheet is written with what was built.
extern const SheetExport mainmaterFeedpackToExcel;
// 阳台护栏发货单 and 配件生产下料包装单: as the packing sheet.
extern const SheetExport GuardrailSendToExcel;
extern const SheetExport PartsFeedpackToExcel;
// 主材发货单, 主材生产下料汇总, 工程配件发货单, 工程配件汇总: no file when
// the project has no rows.
extern const SheetExport mainmaterSendtoExecl;
extern const SheetExport mainmaterFeedtoExecl;
extern const SheetExport PartsSendOuttoExecl;
extern const SheetExport mainmaterPartstoExecl;

// True when the name ends in ".pdf" (any case).
bool isPdfPath(const QString& path);

// The folder the windows export into: the desktop's documents folder,
// created when missing; the user's home folder when it cannot be.
QString exportFolder();

// Where a window saves a sheet: "<folder>/<project>_<sheet>_<yyyyMMdd_HHmmss>.<suffix>",
// characters a file name cannot hold replaced by "_". The folder is
// exportFolder() when empty.
QString sheetFilePath(const QString& projectName, const QString& sheetName, const QDateTime& when,
                      const QString& folder = {}, const QString& suffix = QStringLiteral("xlsx"));

// Opens a written workbook or PDF with the desktop's application for it;
// when none opens it, says where the file is. `open` is the desktop's
// launcher (QDesktopServices::openUrl unless told).
bool openWorkbook(Prompt& prompt, const QString& path, const std::function<bool(const QUrl&)>& open = {});
// The message when no application opened the file.
QString workbookNotOpenedText(const QString& path);
