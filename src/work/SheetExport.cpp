#include "SheetExport.h"

#include "data/DM.h"
#include "data/Lookups.h"
#include "prompt/Prompt.h"
#include "sheets/SheetMessages.h"
#include "sheets/ShippingNotes.h"
#include "sheets/ShippingSheets.h"
#include "sheets/XlsxWriter.h"

SheetExportResult SheetExport::operator()(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                          const QString& outPath) const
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

const SheetExport mainmaterFeedpackToExcel{&sheets::buildPackingSheet};
const SheetExport GuardrailSendToExcel{&sheets::buildGuardrailShippingNote};
const SheetExport PartsFeedpackToExcel{&sheets::buildPartsPackingSheet};
const SheetExport mainmaterSendtoExecl{&sheets::buildMainShippingList};
const SheetExport mainmaterFeedtoExecl{&sheets::buildMainSummaryList};
const SheetExport PartsSendOuttoExecl{&sheets::buildPartsShippingList};
const SheetExport mainmaterPartstoExecl{&sheets::buildPartsSummaryList};
