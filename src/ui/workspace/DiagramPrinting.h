#pragma once
// 打印分栏图 and 导出PDF of the workspace: the dimensioned division diagrams
// of the selected bills or of the whole project, one page per bill (a corner
// piece once), printed through the print preview or written as PDF.
#include <QList>
#include <QString>
#include <optional>

class FileDialogs;
class QWidget;
struct AppContext;
struct DiagramPage;

class DiagramPrinting {
public:
    DiagramPrinting(AppContext& ctx, QWidget* parent) : m_ctx(ctx), m_parent(parent) {}

    // The bills, or every bill of projectID when bills is empty.
    void print(const QList<int>& bills, int projectID);
    void exportPdf(const QList<int>& bills, int projectID, FileDialogs& dialogs);
    // Prints into this PDF file without the preview (tests).
    void setPrintToFile(const QString& pdfPath) { m_printFile = pdfPath; }

private:
    // Nothing (with the message shown) when there is nothing to draw.
    std::optional<QList<DiagramPage>> pages(const QList<int>& bills, int projectID);

    AppContext& m_ctx;
    QWidget* m_parent;
    QString m_printFile;
};
