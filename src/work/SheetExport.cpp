#include "SheetExport.h"

#include "data/DM.h"
#include "data/Lookups.h"
#include "prompt/Prompt.h"
#include "sheets/SheetMessages.h"
#include "sheets/SheetPainter.h"
#include "sheets/ShippingNotes.h"
#include "sheets/ShippingSheets.h"
#include "sheets/XlsxWriter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

SheetExportResult SheetExport::buildSheet(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                          sheets::Sheet& sheet) const
{
    SheetExportResult result;
    QString project;
    try {
        if (!projectHasBills(dm, request.projectID)) {
            prompt.information(sheets::kNoBillsText);
            result.message = sheets::kNoBillsText;
            return result;
        }
        project = getProjectName(dm, request.projectID);
    } catch (const DbError&) {
        prompt.error(kDbErrorText);
        result.message = kDbErrorText;
        return result;
    }
    try {
        const sheets::SheetOutcome outcome = build(dm, request, prompt, sheet);
        result.complete = outcome.complete;
        result.message = outcome.stopMessage;
        if (!outcome.begun)
            return result;
    } catch (const std::exception& e) {
        // A fault of the sheet's own layout: nothing sensible to write.
        result.complete = false;
        result.message = QStringLiteral("导出失败：%1").arg(QString::fromStdString(e.what()));
        prompt.error(result.message);
        return result;
    }
    sheet.setFooter({project, title, QDateTime::currentDateTime()});
    // A stopped sheet is still there to write or print: the user gets what
    // was built, as the workbook stayed open in the spreadsheet application.
    result.written = true;
    return result;
}

SheetExportResult SheetExport::operator()(TDM& dm, Prompt& prompt, const sheets::SheetRequest& request,
                                          const QString& outPath) const
{
    sheets::Sheet sheet(QStringLiteral("Sheet1"));
    SheetExportResult result = buildSheet(dm, prompt, request, sheet);
    if (!result.written)
        return result;
    try {
        if (isPdfPath(outPath))
            sheets::writePdf(sheet, outPath);
        else
            sheets::writeXlsx(sheet, outPath);
    } catch (const sheets::SheetFileError& e) {
        result.written = false;
        result.complete = false;
        result.message = sheets::exportFailedText(QDir::toNativeSeparators(e.path), e.reason);
        prompt.error(result.message);
    }
    return result;
}

const SheetExport mainmaterFeedpackToExcel{&sheets::buildPackingSheet, QStringLiteral("主材生产下料包装单")};
const SheetExport GuardrailSendToExcel{&sheets::buildGuardrailShippingNote, QStringLiteral("阳台护栏发货单")};
const SheetExport PartsFeedpackToExcel{&sheets::buildPartsPackingSheet, QStringLiteral("配件生产下料包装单")};
const SheetExport mainmaterSendtoExecl{&sheets::buildMainShippingList, QStringLiteral("主材发货单")};
const SheetExport mainmaterFeedtoExecl{&sheets::buildMainSummaryList, QStringLiteral("主材生产下料汇总")};
const SheetExport PartsSendOuttoExecl{&sheets::buildPartsShippingList, QStringLiteral("工程配件发货单")};
const SheetExport mainmaterPartstoExecl{&sheets::buildPartsSummaryList, QStringLiteral("工程配件汇总")};

bool isPdfPath(const QString& path)
{
    return path.trimmed().endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

QString exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents) && QFileInfo(documents).isWritable())
        return documents;
    return QDir::homePath();
}

QString sheetFilePath(const QString& projectName, const QString& sheetName, const QDateTime& when,
                      const QString& folder, const QString& suffix)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = QStringLiteral("%1_%2_%3")
                       .arg(projectName.trimmed(), sheetName.trimmed(), when.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    name.replace(unsafe, QStringLiteral("_"));
    return QDir(folder.isEmpty() ? exportFolder() : folder).filePath(name + '.' + suffix);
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
