#pragma once
// "辅助下料": the opened projects as a tree, the bills of the clicked project,
// the results, bindings and division diagram of the clicked bill, and the
// buttons that start the editors, the split, the bindings and the sheets.
//
// The bill editors call back after saving: loadDetailBill(CurrentProjectID),
// then DBGrid3CellClick(), so that the workspace shows the new state.
#include "data/RecordSet.h"
#include "sheets/PackingSheet.h"
#include "ui/shell/FileDialogs.h"
#include "ui/workspace/DiagramPrinting.h"

#include <functional>
#include <optional>
#include <QImage>
#include <QWidget>

class DataGrid;
struct ChangeBatch;
class Tfrm_codeCheck;
class QLabel;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QToolBar;
struct AppContext;
struct SheetExport;

class Tfrm_Feeding : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm_Feeding(AppContext& ctx, QWidget* parent = nullptr);

    // The tree of the session's OpenedProjectIDs (root "工程项目", one node per
    // project with its four detail nodes).
    void CreateProjectTree();
    // Bills of the project in the bills grid; the last one becomes current.
    void loadDetailBill(int projectID);
    // The click on the current bill: results, bindings and diagram.
    void DBGrid3CellClick();
    void loadSubfieldMaterResult(int detailBillID);
    void loadSummaryResult();

    // Tree click: a project node becomes the current project.
    void TreeView1Click(QTreeWidgetItem* item);

    // What another client changed (AppContext::changes): the tree, the bills,
    // results and bindings of the current project are read again and shown
    // where they differ, the current bill, the selection and the scroll
    // positions kept; the diagram is fetched again when the current bill
    // changed. Nothing is said to the user: a failed read is logged and the
    // grids stay as they were.
    void refreshFromDatabase(const ChangeBatch& batch);

    // Toolbar and tab buttons.
    void openProjectClick();
    void addFeedingClick();       // 标准下料
    void addCornerFeedingClick(); // 转角下料
    void editFeedingClick();      // 修改
    void deleteFeedingClick();    // 删除
    void exportDiagramClick();    // 导出分栏图
    // 打印分栏图 / 导出PDF: the dimensioned diagrams of the selected bills, or
    // of every bill of the current project.
    void printDiagramsClick(bool wholeProject);
    void exportDiagramPdfClick(bool wholeProject);
    DiagramPrinting& diagramPrinting() { return m_diagramPrinting; }
    void handrailSplitClick();    // 面管（扶手）拆分
    void summaryBindClick();      // 汇总主材绑定配件
    void directBindClick();       // 直接绑定配件: the bill binding dialog of the current bill
    void paramsClick();           // 设置
    void cutOptimizeClick();      // 开料优化 of the current project
    void codeCheckClick();        // 合规检查 of the current project

    // A production sheet of the current bill's project, written into the
    // sheet folder as a workbook ("xlsx") or a PDF ("pdf") and opened with
    // the desktop's application for it.
    void exportSheet(const QString& caption, const SheetExport& run, const QString& suffix = QStringLiteral("xlsx"));
    // The same sheet in the print preview (A4 landscape, as its PDF).
    void printSheet(const QString& caption, const SheetExport& run);

    // Where 导出分栏图 asks for its file; the desktop's dialogs by default.
    void setFileDialogs(FileDialogs* dialogs) { m_fileDialogs = dialogs; }
    // Where sheets are written (the documents folder when empty) and what
    // opens them (the desktop's launcher when empty).
    void setSheetFolder(const QString& folder) { m_sheetFolder = folder; }
    void setWorkbookLauncher(std::function<bool(const QUrl&)> open) { m_openWorkbook = std::move(open); }
    // Shows the 合规检查 window instead of running it modally (tests look at it).
    void setCodeCheckShower(std::function<void(Tfrm_codeCheck&)> show) { m_showCodeCheck = std::move(show); }
    // What prints a built sheet (the print preview when empty).
    void setSheetPrinter(std::function<void(const sheets::Sheet&)> print) { m_printSheet = std::move(print); }

    QTreeWidget* projectTree() const { return m_tree; }
    DataGrid* billsGrid() const { return m_bills; }
    DataGrid* resultsGrid() const { return m_results; }
    DataGrid* bindingsGrid() const { return m_bindings; }
    QPushButton* directBindButton() const { return m_directBind; }
    const QImage& diagram() const { return m_diagram; }
    QString billsCaption() const;
    QString resultsCaption() const;
    QString diagramCaption() const;

private:
    QWidget* buildBillsPage();
    QWidget* buildResultsPage();
    QWidget* buildBindingsPage();
    QWidget* buildToolbar();
    void showDiagram();
    // The bill's diagram from the store; `quiet` leaves a failure unsaid and
    // the picture empty (a refresh nobody asked for).
    void loadDiagram(int billID, bool quiet);
    void fillProjectTree(const RecordSet& rows);
    // Reads the opened projects again; false when the current one is gone.
    bool refreshProjectTree();
    // Empty results, bindings and diagram, with their plain captions.
    void clearBillPanes();
    // The message of deleting the current row (empty: all went well), or
    // nothing when the user cancelled.
    std::optional<QString> deleteCurrentBill();
    std::optional<QString> deleteCornerRow(int detailBillID, const QString& conerSetNum);
    int rowsOfPiece(const QString& conerSetNum) const;
    bool projectSelected() const;
    // The bills selected in the grid (the current one when none is), by key.
    QList<int> selectedBills() const;
    void addSheetButton(QToolBar* bar, const QString& caption, const SheetExport& run);
    // The request for the current bill's project; none (after the message)
    // when the bills are not loaded or there are none.
    std::optional<sheets::SheetRequest> sheetRequest() const;
    QString m_sheetFolder;
    std::function<bool(const QUrl&)> m_openWorkbook;
    std::function<void(Tfrm_codeCheck&)> m_showCodeCheck;
    std::function<void(const sheets::Sheet&)> m_printSheet;

    AppContext& m_ctx;
    QTreeWidget* m_tree;
    DataGrid* m_bills;
    DataGrid* m_results;
    DataGrid* m_bindings;
    QTabWidget* m_billsTab;
    QTabWidget* m_resultsTab;
    QTabWidget* m_diagramTab;
    QScrollArea* m_diagramArea;
    QLabel* m_diagramLabel;
    QPushButton* m_directBind = nullptr;
    QImage m_diagram;
    RecordSet m_treeRows;        // the opened projects the tree shows
    int m_shownBillID = 0;       // the bill of the results and the diagram
    RecordSet m_shownBill;       // its stored row then (while changes are watched)
    bool m_refreshing = false;
    QtFileDialogs m_desktopDialogs;
    FileDialogs* m_fileDialogs = &m_desktopDialogs;
    DiagramPrinting m_diagramPrinting;
};
