#pragma once
// Exports of the production sheets: check that the project has bills, build
// the sheet from the database, write the workbook to a file. Messages go
// through the Prompt; the window then opens the file, guardrailctl prints
// where it is.
#include "sheets/PackingSheet.h"

#include <QString>

class TDM;
class Prompt;

struct SheetExportResult {
    bool written = false;    // the file exists (also after a stop: it holds what was built)
    bool complete = false;   // every block was written
    QString message;         // the stop or failure message shown, empty when complete
};

// 主材生产下料包装单 of the project into `outPath`.
SheetExportResult mainmaterFeedpackToExcel(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                           const QString& outPath);
// 主材发货单 of the project into `outPath`; no file when the project has no rows.
SheetExportResult mainmaterSendtoExecl(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                       const QString& outPath);
// 主材生产下料汇总, 工程配件发货单, 工程配件汇总: as mainmaterSendtoExecl.
SheetExportResult mainmaterFeedtoExecl(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                       const QString& outPath);
SheetExportResult PartsSendOuttoExecl(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                      const QString& outPath);
SheetExportResult mainmaterPartstoExecl(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                        const QString& outPath);
