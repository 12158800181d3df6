#include "SheetExport.h"

#include "data/DM.h"
#include "data/Lookups.h"
#include "prompt/Prompt.h"
#include "sheets/SheetMessages.h"
#include "sheets/ShippingSheets.h"
#include "sheets/XlsxWriter.h"

namespace {

using Builder = sheets::SheetOutcome (*)(TDM&, const sheets::SheetRequest&, Prompt&, sheets::Sheet&);

SheetExportResult exportSheet(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request, const QString& outPath,
                              Builder build)
{
    SheetExportResult result;
    try {
        if (!projectHasBills(dm, request.projectID)) {
            prompt.information(sheets::kNoBillsText);
            result.message = sheets::kNoBillsText;
            return result;
        }
    } catch (const DbError&) {
        prompt.error(kDbErrorText);
        result.message = kDbErrorText;
        return result;
    }
    sheets::Sheet sheet(QStringLiteral("Sheet1"));
    try {
        const sheets::SheetOutcome outcome = build(dm, request, prompt, sheet);
        result.complete = outcome.complete;
        result.message = outcome.stopMessage;
        if (!outcome.begun)
            return result;
    } catch (const std::exception&) {
        // A fault of the sheet's own layout: nothing sensible to write.
        prompt.error(sheets::kExportFailedText);
        result.message = sheets::kExportFailedText;
        return result;
    }
    // A stopped sheet is still written: the user gets what was built, as the
    // workbook stayed open in the spreadsheet application before.
    try {
        sheets::writeXlsx(sheet, outPath);
        result.written = true;
    } catch (const std::exception&) {
        prompt.error(sheets::kExportFailedText);
        result.complete = false;
        result.message = sheets::kExportFailedText;
    }
    return result;
}

} // namespace

SheetExportResult mainmaterFeedpackToExcel(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                           const QString& outPath)
{
    return exportSheet(dm, prompt, request, outPath, &sheets::buildPackingSheet);
}

SheetExportResult mainmaterSendtoExecl(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                       const QString& outPath)
{
    return exportSheet(dm, prompt, request, outPath, &sheets::buildMainShippingList);
}

SheetExportResult mainmaterFeedtoExecl(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                       const QString& outPath)
{
    return exportSheet(dm, prompt, request, outPath, &sheets::buildMainSummaryList);
}

SheetExportResult PartsSendOuttoExecl(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                      const QString& outPath)
{
    return exportSheet(dm, prompt, request, outPath, &sheets::buildPartsShippingList);
}

SheetExportResult mainmaterPartstoExecl(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                        const QString& outPath)
{
    return exportSheet(dm, prompt, request, outPath, &sheets::buildPartsSummaryList);
}
