#pragma once
// 历史版本 of the straight bill editor's edit window: the bill now and its
// earlier versions side by side (a column each, newest first; a row per box
// and result), each cell a version changed marked; 恢复所选版本 saves the
// chosen version as a new edit (work/BillVersions).
#include "data/BillVersions.h"

#include <QDialog>
#include <QList>

struct AppContext;
class QLabel;
class QPushButton;
class QTableWidget;

class BillVersionsDialog : public QDialog {
public:
    BillVersionsDialog(AppContext& ctx, int detailBillID, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }
    QPushButton* restoreButton() const { return m_restore; }
    // The earlier versions shown, newest first (grid column i + 1).
    const QList<BillVersion>& versions() const { return m_versions; }
    // A version was restored: the editor shows the bill again.
    bool restored() const { return m_restored; }

    // Fills the grid from the database.
    void load();
    // "恢复所选版本": the version of the selected column, after the user agrees.
    void restoreClick();
    // The cell is marked: its version changed it from the one before.
    bool isMarked(int row, int column) const;

private:
    // The column of the selected cells; -1 when none is selected.
    int selectedColumn() const;

    AppContext& m_ctx;
    int m_billID;
    QTableWidget* m_grid;
    QLabel* m_note;
    QPushButton* m_restore;
    QList<BillVersion> m_versions;
    bool m_restored = false;
};
