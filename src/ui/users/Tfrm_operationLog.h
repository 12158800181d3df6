#pragma once
// "操作日志" (frm_operationLog1), under 系统管理维护: the audit trail with
// filters (project, user, period, action) and its export as .xlsx. A user
// without 系统管理维护 reads the entries of his own and granted projects.
#include "data/Audit.h"
#include "ui/shell/FileDialogs.h"

#include <QUrl>
#include <QWidget>
#include <functional>

struct AppContext;
class DeletedBillsDialog;
class QPushButton;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;

class Tfrm_operationLog : public QWidget {
public:
    explicit Tfrm_operationLog(AppContext& ctx, QWidget* parent = nullptr);

    // "查询": the entries that pass the filters, newest first.
    void queryClick();
    // "导出": the entries shown, as a workbook the user names.
    void exportClick();
    // "已删除的下料单" (system administrators): restores deleted bills.
    void deletedBillsClick();
    // Tests run that dialog here instead of its own event loop.
    void setDeletedBillsShown(std::function<void(DeletedBillsDialog&)> show) { m_deletedBillsShown = std::move(show); }
    QPushButton* deletedBillsButton() const { return m_deletedBills; }

    void setFileDialogs(FileDialogs* dialogs) { m_fileDialogs = dialogs; }
    void setWorkbookLauncher(std::function<bool(const QUrl&)> open) { m_openWorkbook = std::move(open); }

    QTableWidget* grid() const { return m_grid; }
    QComboBox* projectBox() const { return m_project; }
    QComboBox* userBox() const { return m_user; }
    QComboBox* actionBox() const { return m_action; }
    QDateEdit* fromBox() const { return m_from; }
    QDateEdit* toBox() const { return m_to; }
    const QList<AuditRecord>& shown() const { return m_shown; }

private:
    AuditFilter filter() const;
    // The projects and users the reader's entries name, for the lists.
    void fillChoices();
    void showRecords();

    AppContext& m_ctx;
    QComboBox* m_project;
    QComboBox* m_user;
    QComboBox* m_action;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLabel* m_count;
    QTableWidget* m_grid;
    QList<AuditRecord> m_shown;
    QtFileDialogs m_desktopDialogs;
    FileDialogs* m_fileDialogs = &m_desktopDialogs;
    std::function<bool(const QUrl&)> m_openWorkbook;
    QPushButton* m_deletedBills = nullptr;
    std::function<void(DeletedBillsDialog&)> m_deletedBillsShown;
};
