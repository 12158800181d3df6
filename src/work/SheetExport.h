#pragma once
// Exports of the production sheets: check that the project has bills, build
// the sheet from the database, write the workbook to a file. Messages go
// through the Prompt; the window then opens the file, guardrailctl prints
// where it is.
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
    SheetExportResult operator()(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                 const QString& outPath) const;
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

// Where a window saves a sheet: "<folder>/<project>_<sheet>_<yyyyMMdd_HHmmss>.xlsx",
// characters a file name cannot hold replaced by "_". The folder is the
// user's documents folder when empty.
QString sheetFilePath(const QString& projectName, const QString& sheetName, const QDateTime& when,
                      const QString& folder = {});

// Opens a written workbook with the desktop's application for .xlsx; when
// none opens it, says where the file is. `open` is the desktop's launcher
// (QDesktopServices::openUrl unless told).
bool openWorkbook(Prompt& prompt, const QString& path, const std::function<bool(const QUrl&)>& open = {});
// The message when no application opened the file.
QString workbookNotOpenedText(const QString& path);
