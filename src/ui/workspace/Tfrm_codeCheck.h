#pragma once
// 合规检查: every bill of a project checked against the building-code rules
// its settings select, one row per finding (order number, rule, value,
// limit), exportable as a workbook.
#include "sheets/CodeCheckSheet.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QTableWidget;
struct AppContext;

class Tfrm_codeCheck : public QDialog {
    Q_OBJECT
public:
    Tfrm_codeCheck(AppContext& ctx, int projectID, QWidget* parent = nullptr);

    // Checks the bills again (recording what is found) and shows the rows.
    void refreshClick();   // 重新检查
    // Writes the report as .xlsx into the export folder and opens it.
    void exportClick();    // 导出Excel

    const sheets::CodeCheckReport& report() const { return m_report; }
    QTableWidget* grid() const { return m_grid; }
    // Where the workbook goes (the documents folder unless told) and what
    // opens it (the desktop unless told): tests replace both.
    void setExportFolder(const QString& folder) { m_folder = folder; }
    void setWorkbookLauncher(std::function<bool(const QUrl&)> open) { m_open = std::move(open); }
    QString lastExport() const { return m_lastExport; }

private:
    void showReport();

    AppContext& m_ctx;
    int m_projectID;
    sheets::CodeCheckReport m_report;
    QLabel* m_settings;
    QTableWidget* m_grid;
    QLabel* m_status;
    QString m_folder;
    std::function<bool(const QUrl&)> m_open;
    QString m_lastExport;
};
