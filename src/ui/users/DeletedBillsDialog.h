#pragma once
// "已删除的下料单", opened from 操作日志 by a system administrator: the
// bills deleted with their last version kept (a corner piece once), newest
// deletion first; 恢复 brings the selected one back with its diagram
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
    // 下料单, or 转角下料单 N（k 段）.
    QString pieceKind(const BillVersion& v) const;

    AppContext& m_ctx;
    QTableWidget* m_grid;
    QPushButton* m_restore;
    QList<BillVersion> m_bills;
    QStringList m_kinds;   // pieceKind of each row
    int m_restoredCount = 0;
};
