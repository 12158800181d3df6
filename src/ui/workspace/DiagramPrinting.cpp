#include "DiagramPrinting.h"

#include "data/DM.h"
#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/FileDialogs.h"
#include "work/DiagramExport.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

std::optional<QList<DiagramPage>> DiagramPrinting::pages(const QList<int>& bills, int projectID)
{
    QList<DiagramPage> out;
    try {
        out = bills.isEmpty() ? projectDiagramPages(m_ctx.dm, projectID) : billDiagramPages(m_ctx.dm, bills);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return std::nullopt;
    }
    if (out.isEmpty()) {
        m_ctx.prompt.information(QStringLiteral("当前没有记录！"));
        return std::nullopt;
    }
    return out;
}

void DiagramPrinting::print(const QList<int>& bills, int projectID)
{
    const std::optional<QList<DiagramPage>> all = pages(bills, projectID);
    if (!all)
        return;
    // Each page sets its own paper (A4 or A3 landscape) and is painted on the
    // whole sheet at the printer's resolution.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    const auto paint = [&all](QPrinter* p) { paintDiagramPages(*p, *all); };
    if (!m_printFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printFile);
        paint(&printer);
        return;
    }
    QPrintPreviewDialog preview(&printer, m_parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    preview.exec();
}

void DiagramPrinting::exportPdf(const QList<int>& bills, int projectID, FileDialogs& dialogs)
{
    const std::optional<QList<DiagramPage>> all = pages(bills, projectID);
    if (!all)
        return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        dialogs.saveFileNameIn(m_parent, documents, QStringLiteral("PDF文件(*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    const DiagramExportResult r = writeDiagramFile(*all, path);
    if (r.written)
        m_ctx.prompt.information(r.message);
    else
        m_ctx.prompt.error(r.message);
}
