#include "SheetExport.h"

#include "data/DM.h"
#include "data/Lookups.h"
#include "prompt/Prompt.h"
#include "sheets/SheetMessages.h"
#include "sheets/ShippingNotes.h"
#include "sheets/ShippingSheets.h"
#include "sheets/XlsxWriter.h"

#include <QDesktopServices>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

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

QString sheetFilePath(const QString& projectName, const QString& sheetName, const QDateTime& when,
                      const QString& folder)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = QStringLiteral("%1_%2_%3.xlsx")
                       .arg(projectName.trimmed(), sheetName.trimmed(), when.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    name.replace(unsafe, QStringLiteral("_"));
    const QString dir =
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : folder;
    return QDir(dir).filePath(name);
}

QString workbookNotOpenedText(const QString& path)
{
    return QStringLiteral("没有可以打开工作簿的程序，文件已保存在：%1").arg(QDir::toNativeSeparators(path));
}

bool openWorkbook(Prompt& prompt, const QString& path, const std::function<bool(const QUrl&)>& open)
{
    const QUrl url = QUrl::fromLocalFile(path);
    const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
    if (!opened)
        prompt.information(workbookNotOpenedText(path));
    return opened;
}
