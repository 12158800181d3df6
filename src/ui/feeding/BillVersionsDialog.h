#pragma once
// 历史版本 of both editors' edit windows: the bill (or the corner piece) now
// and its earlier versions side by side (a column each, newest first; a row
// per box and result, for a piece per segment and only the rows that differ
// somewhere), each cell a version changed marked; 恢复所选版本 saves the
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
    // The corner piece `conerSetNum` of the project.
    BillVersionsDialog(AppContext& ctx, int projectID, QString conerSetNum, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }
    QPushButton* restoreButton() const { return m_restore; }
    // The earlier versions shown, newest first (grid column i + 1); of a
    // piece, the first row's version of each piece version.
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
    void build();
    // The column of the selected cells; -1 when none is selected.
    int selectedColumn() const;
    // Reads the subject now and its versions: one list of row snapshots per
    // column (in the order of m_rowIDs) and the diagram each names.
    bool read(QList<QList<BillSnapshot>>* columns, QStringList* diagrams);

    AppContext& m_ctx;
    int m_billID = 0;          // a straight bill
    int m_projectID = 0;       // or a corner piece
    QString m_conerSetNum;
    QList<int> m_rowIDs;       // the rows shown now
    QTableWidget* m_grid;
    QLabel* m_note;
    QPushButton* m_restore;
    QList<BillVersion> m_versions;
    bool m_restored = false;
};
