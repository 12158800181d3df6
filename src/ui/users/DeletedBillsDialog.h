#pragma once
// "已删除的下料单", opened from 操作日志 by a system administrator: the
// straight bills deleted with their last version kept, newest deletion
// first; 恢复 brings the selected one back with its diagram
// (work/BillVersions).
#include "data/BillVersions.h"

#include <QDialog>

struct AppContext;
class QPushButton;
class QTableWidget;

class DeletedBillsDialog : public QDialog {
public:
    explicit DeletedBillsDialog(AppContext& ctx, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }
    const QList<BillVersion>& bills() const { return m_bills; }
    // Bills restored since the dialog opened.
    int restoredCount() const { return m_restoredCount; }

    void load();
    // "恢复": the selected bill, after the user agrees.
    void restoreClick();

private:
    AppContext& m_ctx;
    QTableWidget* m_grid;
    QPushButton* m_restore;
    QList<BillVersion> m_bills;
    int m_restoredCount = 0;
};
