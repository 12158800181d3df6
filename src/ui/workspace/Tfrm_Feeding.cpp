#include "Tfrm_Feeding.h"

#include "prompt/Prompt.h"
#include "data/ChangeNotices.h"
#include "data/Workspace.h"
#include "store/DiagramFiles.h"
#include "store/StoreMessages.h"
#include "ui/feeding/FeedingDialogs.h"
#include "ui/cutting/Tfrm_cutOptimize.h"
#include "ui/feeding/Tfrm_HandRailSplit.h"
#include "ui/workspace/Tfrm_addSummaryBindParts.h"
#include "ui/workspace/Tfrm_billBindParts.h"
#include "ui/workspace/Tfrm_codeCheck.h"
#include "ui/workspace/WorkspaceGrids.h"
#include "ui/grid/DataGrid.h"
#include "ui/projects/Tfrm_openProject.h"
#include "ui/shell/AppContext.h"
#include "core/SuitOrder.h"
#include "data/Lookups.h"
#include "ui/shell/BusyWindow.h"
#include "work/BillDelete.h"
#include "work/CornerDelete.h"
#include "sheets/SheetMessages.h"
#include "sheets/SheetPainter.h"
#include "work/ChangeWatch.h"
#include "work/SheetExport.h"
#include "ui/shell/UiLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QStandardPaths>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kNoRecord = QStringLiteral("当前没有记录");
const QString kNoRecordBang = QStringLiteral("当前没有记录！");
const QString kChooseProject = QStringLiteral("请选取工程项目！");
const QString kConfirmDelete = QStringLiteral("删除操作是不可逆的、确定要删除选择的记录吗?");
const QString kCornerRowDeleteText =
    QStringLiteral("所选行是转角护栏的一段。只删除这一段时，其余各段重新计算并保存（公用立柱记在新的第一段）。");
const QString kDeleteSegmentButton = QStringLiteral("只删除这一段");
const QString kDeletePieceButton = QStringLiteral("删除整个转角护栏");
const QString kDeletePieceInsteadText = QStringLiteral("其余各段无法重新计算，是否删除整个转角护栏？");
const QString kExportFailed = QStringLiteral("分栏图保存失败！");
const QString kExportedTo = QStringLiteral("分栏图已保存到：");
const QString kResultsCaption = QStringLiteral("主材尺寸数量");
const QString kDiagramCaption = QStringLiteral("分栏图");
const QString kSheetAsXlsx = QStringLiteral("导出.xlsx");
const QString kSheetAsPdf = QStringLiteral("导出PDF");
const QString kSheetPrint = QStringLiteral("打印");

constexpr int kProjectIdRole = Qt::UserRole;
constexpr int kProjectNameRole = Qt::UserRole + 1;

// Depth of a tree node: 0 the root, 1 a project, 2 a detail line.
int nodeLevel(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

QToolBar* makeBar(QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

} // namespace

Tfrm_Feeding::Tfrm_Feeding(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_tree(new QTreeWidget(this))
    , m_bills(new DataGrid(this))
    , m_results(new DataGrid(this))
    , m_bindings(new DataGrid(this))
    , m_billsTab(new QTabWidget(this))
    , m_resultsTab(new QTabWidget(this))
    , m_diagramTab(new QTabWidget(this))
    , m_diagramArea(new QScrollArea(this))
    , m_diagramLabel(new QLabel(this))
    , m_diagramPrinting(ctx, this)
{
    setWindowTitle(QStringLiteral("辅助下料"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_tree->setHeaderHidden(true);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    auto* treeTab = new QTabWidget(this);
    treeTab->addTab(m_tree, QStringLiteral("工程项目"));

    m_billsTab->addTab(buildBillsPage(), QStringLiteral("下料单"));
    m_resultsTab->addTab(buildResultsPage(), kResultsCaption);
    auto* bindingsTab = new QTabWidget(this);
    bindingsTab->addTab(buildBindingsPage(), QStringLiteral("定义安装节点方式绑定配件"));

    m_diagramLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_diagramArea->setWidget(m_diagramLabel);
    m_diagramArea->setWidgetResizable(false);
    m_diagramArea->setBackgroundRole(QPalette::Base);
    m_diagramTab->addTab(m_diagramArea, kDiagramCaption);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(m_resultsTab);
    right->addWidget(bindingsTab);
    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(treeTab);
    top->addWidget(m_billsTab);
    top->addWidget(right);
    top->setStretchFactor(0, 1);
    top->setStretchFactor(1, 4);
    top->setStretchFactor(2, 3);
    top->setSizes({270, 650, 500});
    auto* main = new QSplitter(Qt::Vertical, this);
    main->addWidget(top);
    main->addWidget(m_diagramTab);
    main->setStretchFactor(0, 3);
    main->setStretchFactor(1, 1);
    // Room for a straight bill's diagram (135 pixels) and the scroll bar.
    m_diagramTab->setMinimumHeight(210);
    main->setSizes({540, 230});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildToolbar());
    layout->addWidget(main, 1);
    resize(1280, 800);
    // The projects reopened at login are there without visiting 打开工程.
    if (!m_ctx.session.OpenedProjectIDs.isEmpty())
        CreateProjectTree();
    if (m_ctx.changes)
        connect(m_ctx.changes, &ChangeWatch::changed, this, &Tfrm_Feeding::refreshFromDatabase);
}

QWidget* Tfrm_Feeding::buildToolbar()
{
    QToolBar* bar = makeBar(this);
    connect(bar->addAction(QStringLiteral("打开工程")), &QAction::triggered, this, &Tfrm_Feeding::openProjectClick);
    bar->addSeparator();
    // The production and shipping sheets.
    const std::pair<QString, const SheetExport*> sheets[] = {
        {QStringLiteral("主材生产下料汇总"), &mainmaterFeedtoExecl},
        {QStringLiteral("主材发货单"), &mainmaterSendtoExecl},
        {QStringLiteral("工程配件汇总"), &mainmaterPartstoExecl},
        {QStringLiteral("工程配件发货单"), &PartsSendOuttoExecl},
        {QStringLiteral("主材生产下料包装单"), &mainmaterFeedpackToExcel},
        {QStringLiteral("配件生产下料包装单"), &PartsFeedpackToExcel},
        {QStringLiteral("阳台护栏发货单"), &GuardrailSendToExcel},
    };
    for (const auto& [caption, run] : sheets)
        addSheetButton(bar, caption, *run);
    bar->addSeparator();
    connect(bar->addAction(QStringLiteral("开料优化")), &QAction::triggered, this, &Tfrm_Feeding::cutOptimizeClick);
    connect(bar->addAction(sheets::kCodeCheckTitle), &QAction::triggered, this, &Tfrm_Feeding::codeCheckClick);
    connect(bar->addAction(QStringLiteral("设置")), &QAction::triggered, this, &Tfrm_Feeding::paramsClick);
    return bar;
}

QWidget* Tfrm_Feeding::buildBillsPage()
{
    auto* page = new QWidget(this);
    QToolBar* bar = makeBar(page);
    connect(bar->addAction(QStringLiteral("标准下料")), &QAction::triggered, this, &Tfrm_Feeding::addFeedingClick);
    connect(bar->addAction(QStringLiteral("修改")), &QAction::triggered, this, &Tfrm_Feeding::editFeedingClick);
    connect(bar->addAction(QStringLiteral("删除")), &QAction::triggered, this, &Tfrm_Feeding::deleteFeedingClick);
    connect(bar->addAction(QStringLiteral("转角下料")), &QAction::triggered, this, &Tfrm_Feeding::addCornerFeedingClick);
    connect(bar->addAction(QStringLiteral("导出分栏图")), &QAction::triggered, this, &Tfrm_Feeding::exportDiagramClick);
    // Each offers the selected bills or the whole project.
    const std::pair<QString, void (Tfrm_Feeding::*)(bool)> diagramActions[] = {
        {QStringLiteral("打印分栏图"), &Tfrm_Feeding::printDiagramsClick},
        {QStringLiteral("导出PDF"), &Tfrm_Feeding::exportDiagramPdfClick},
    };
    for (const auto& [caption, slot] : diagramActions) {
        auto* menu = new QMenu(page);
        connect(menu->addAction(QStringLiteral("所选下料单")), &QAction::triggered, this,
                [this, slot = slot] { (this->*slot)(false); });
        connect(menu->addAction(QStringLiteral("整个工程")), &QAction::triggered, this,
                [this, slot = slot] { (this->*slot)(true); });
        QAction* action = bar->addAction(caption);
        action->setMenu(menu);
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setPopupMode(QToolButton::InstantPopup);
    }

    m_bills->setColumns(billColumns(true));
    m_bills->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_bills->setRowColor([](const RecordSet& rs, int row) {
        return isCornerBill(rs.value(row, "conerSetNum")) ? QColor(Qt::red) : QColor(Qt::black);
    });
    connect(m_bills, &DataGrid::cellClicked, this, &Tfrm_Feeding::DBGrid3CellClick);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_bills, 1);
    return page;
}

QWidget* Tfrm_Feeding::buildResultsPage()
{
    auto* page = new QWidget(this);
    auto* split = new QPushButton(QStringLiteral("面管（扶手）拆分"), page);
    connect(split, &QPushButton::clicked, this, &Tfrm_Feeding::handrailSplitClick);
    m_results->setColumns({{QStringLiteral("序列号"), "SuitOrderNum"},
                           {QStringLiteral("主材类型"), "MainmaterialTypeName"},
                           {QStringLiteral("主材名称"), "mainmaterialName"},
                           {QStringLiteral("尺寸"), "size"},
                           {QStringLiteral("数量"), "count"}});
    connect(m_results, &DataGrid::cellClicked, this, [this] { m_results->FitGridColumns(5); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(split);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(buttons);
    layout->addWidget(m_results, 1);
    return page;
}

QWidget* Tfrm_Feeding::buildBindingsPage()
{
    auto* page = new QWidget(this);
    auto* summary = new QPushButton(QStringLiteral("汇总主材绑定配件"), page);
    m_directBind = new QPushButton(QStringLiteral("直接绑定配件"), page);
    // Shown: it is the only way into the bill binding dialog.
    connect(summary, &QPushButton::clicked, this, &Tfrm_Feeding::summaryBindClick);
    connect(m_directBind, &QPushButton::clicked, this, &Tfrm_Feeding::directBindClick);
    m_bindings->setColumns(bindingColumns());
    connect(m_bindings, &DataGrid::cellClicked, this, [this] { m_bindings->FitGridColumns(5); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary);
    buttons->addWidget(m_directBind);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(buttons);
    layout->addWidget(m_bindings, 1);
    return page;
}

QString Tfrm_Feeding::billsCaption() const
{
    return m_billsTab->tabText(0);
}

QString Tfrm_Feeding::resultsCaption() const
{
    return m_resultsTab->tabText(0);
}

QString Tfrm_Feeding::diagramCaption() const
{
    return m_diagramTab->tabText(0);
}

// The button writes the workbook; its menu offers the workbook, a PDF and
// the print preview of the same sheet.
void Tfrm_Feeding::addSheetButton(QToolBar* bar, const QString& caption, const SheetExport& run)
{
    QAction* button = bar->addAction(caption);
    connect(button, &QAction::triggered, this, [this, caption, &run] { exportSheet(caption, run); });
    auto* menu = new QMenu(caption, this);
    connect(menu->addAction(kSheetAsXlsx), &QAction::triggered, this, [this, caption, &run] { exportSheet(caption, run); });
    connect(menu->addAction(kSheetAsPdf), &QAction::triggered, this,
            [this, caption, &run] { exportSheet(caption, run, QStringLiteral("pdf")); });
    connect(menu->addAction(kSheetPrint), &QAction::triggered, this, [this, caption, &run] { printSheet(caption, run); });
    button->setMenu(menu);
    if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(button)))
        tool->setPopupMode(QToolButton::MenuButtonPopup);
}

std::optional<sheets::SheetRequest> Tfrm_Feeding::sheetRequest() const
{
    if (!m_bills->isLoaded())
        return std::nullopt;
    if (m_bills->rowCount() == 0) {
        m_ctx.prompt.information(sheets::kNoBillsText);
        return std::nullopt;
    }
    return sheets::SheetRequest{m_bills->currentValue("projectID").toInt(), m_ctx.session.CurrentUser.userID.toInt(),
                                m_ctx.config.companyName, QCoreApplication::applicationDirPath()};
}

void Tfrm_Feeding::printSheet(const QString& caption, const SheetExport& run)
{
    const auto request = sheetRequest();
    if (!request)
        return;
    sheets::Sheet sheet;
    SheetExportResult result;
    {
        BusyWindow busy(this);
        result = run.buildSheet(m_ctx.dm, m_ctx.prompt, *request, sheet);
    }
    if (!result.written)
        return;
    if (m_printSheet) {
        m_printSheet(sheet);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(sheets::sheetPageLayout());
    printer.setDocName(caption);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(caption);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&sheet](QPrinter* p) { sheets::paintSheet(sheet, *p); });
    preview.exec();
}

void Tfrm_Feeding::exportSheet(const QString& caption, const SheetExport& run, const QString& suffix)
{
    const auto request = sheetRequest();
    if (!request)
        return;
    const int projectID = request->projectID;
    SheetExportResult result;
    QString path;
    {
        // A large project takes a moment: say what is being written.
        QProgressDialog progress(QStringLiteral("正在生成%1……").arg(caption), QString(), 0, 0, this);
        progress.setWindowTitle(caption);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.show();
        BusyWindow busy(this);
        try {
            path = sheetFilePath(getProjectName(m_ctx.dm, projectID), caption, QDateTime::currentDateTime(),
                                 m_sheetFolder, suffix);
        } catch (const DbError&) {
            m_ctx.prompt.error(kDbErrorText);
            return;
        }
        result = run(m_ctx.dm, m_ctx.prompt, *request, path);
    }
    if (result.written)
        openWorkbook(m_ctx.prompt, path, m_openWorkbook);
}

void Tfrm_Feeding::CreateProjectTree()
{
    RecordSet rows;
    try {
        rows = openedProjects(m_ctx.dm, m_ctx.session.OpenedProjectIDs, m_ctx.session.CurrentUser.userID.toInt());
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
    fillProjectTree(rows);
}

void Tfrm_Feeding::fillProjectTree(const RecordSet& rows)
{
    m_treeRows = rows;
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("工程项目")});
    for (int r = 0; r < rows.rowCount(); ++r) {
        auto* node = new QTreeWidgetItem(root, {rows.text(r, "proJectName")});
        node->setData(0, kProjectIdRole, rows.value(r, "projectID").toInt());
        node->setData(0, kProjectNameRole, rows.text(r, "proJectName"));
        new QTreeWidgetItem(node, {QStringLiteral("创建日期:") + rows.text(r, "CreateDate")});
        new QTreeWidgetItem(node, {QStringLiteral("下单日期:") + rows.text(r, "startDate")});
        new QTreeWidgetItem(node, {QStringLiteral("发货日期:") + rows.text(r, "endDate")});
        new QTreeWidgetItem(node, {QStringLiteral("创建人:") + rows.text(r, "username")});
    }
    m_tree->expandAll();
}

bool Tfrm_Feeding::refreshProjectTree()
{
    const RecordSet rows = openedProjects(m_ctx.dm, m_ctx.session.OpenedProjectIDs,
                                          m_ctx.session.CurrentUser.userID.toInt());
    const int current = m_ctx.session.CurrentProjectID;
    if (rows.fields == m_treeRows.fields && rows.rows == m_treeRows.rows)
        return true;
    const int scroll = m_tree->verticalScrollBar()->value();
    fillProjectTree(rows);
    m_tree->verticalScrollBar()->setValue(scroll);
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        if (node->data(0, kProjectIdRole).toInt() != current)
            continue;
        m_tree->setCurrentItem(node);
        m_ctx.session.CurrentProjectName = node->data(0, kProjectNameRole).toString().trimmed();
        m_billsTab->setTabText(0, m_ctx.session.CurrentProjectName + QStringLiteral("下料单"));
        return true;
    }
    return current <= 0;
}

void Tfrm_Feeding::refreshFromDatabase(const ChangeBatch& batch)
{
    // A refresh that waits for the store must not start another.
    if (m_refreshing)
        return;
    QScopedValueRollback<bool> busy(m_refreshing, true);
    const int project = m_ctx.session.CurrentProjectID;
    try {
        if (batch.concernsTables({QStringLiteral("mainProject"), QStringLiteral("userDataAuth"),
                                  QStringLiteral("projectuser")})
            && !refreshProjectTree()) {
            // Deleted, or no longer granted: nothing of it stays on screen.
            m_ctx.session.CurrentProjectID = 0;
            m_ctx.session.CurrentProjectName.clear();
            m_billsTab->setTabText(0, QStringLiteral("下料单"));
            m_bills->clearRecords();
            clearBillPanes();
            return;
        }
        if (project <= 0 || !m_bills->isLoaded() || !batch.concernsProject(project))
            return;
        m_bills->replaceRecords(detailBills(m_ctx.dm, project), QStringLiteral("DetailBillID"));
        if (m_bills->rowCount() == 0) {
            clearBillPanes();
            return;
        }
        // Before a bill was clicked the panes show nothing to refresh.
        if (!m_results->isLoaded())
            return;
        const int billID = m_bills->currentValue("DetailBillID").toInt();
        RecordSet stored = storedBill(m_ctx.dm, billID);
        const bool billChanged = billID != m_shownBillID || stored.rows != m_shownBill.rows;
        m_results->replaceRecords(materialResults(m_ctx.dm, billID), QStringLiteral("ResultID"));
        m_bindings->replaceRecords(projectBindings(m_ctx.dm, project), QStringLiteral("mountBindPartsID"));
        if (!billChanged)
            return;
        m_shownBill = std::move(stored);
        m_shownBillID = billID;
        const QString size = m_bills->currentText("Guardrailsize");
        m_resultsTab->setTabText(0, QStringLiteral("护栏:") + size + kResultsCaption);
        m_diagramTab->setTabText(0, QStringLiteral("护栏:") + size + kDiagramCaption);
        loadDiagram(billID, true);
    } catch (const DbError& e) {
        qCWarning(lcUi).noquote() << "refresh of the workspace failed:" << e.text;
    }
}

void Tfrm_Feeding::TreeView1Click(QTreeWidgetItem* item)
{
    if (item && nodeLevel(item) == 1) {
        m_ctx.session.CurrentProjectID = item->data(0, kProjectIdRole).toInt();
        m_ctx.session.CurrentProjectName = item->data(0, kProjectNameRole).toString().trimmed();
        loadDetailBill(m_ctx.session.CurrentProjectID);
        m_billsTab->setTabText(0, m_ctx.session.CurrentProjectName + QStringLiteral("下料单"));
    }
    m_bills->FitGridColumns(5);
}

void Tfrm_Feeding::loadDetailBill(int projectID)
{
    try {
        m_bills->setRecords(detailBills(m_ctx.dm, projectID));
        m_bills->setCurrentRecord(m_bills->rowCount() - 1);
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
    m_bills->FitGridColumns(5);
}

void Tfrm_Feeding::loadSubfieldMaterResult(int detailBillID)
{
    try {
        m_results->setRecords(materialResults(m_ctx.dm, detailBillID));
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
    m_results->FitGridColumns(5);
}

void Tfrm_Feeding::loadSummaryResult()
{
    try {
        m_bindings->setRecords(projectBindings(m_ctx.dm, m_ctx.session.CurrentProjectID));
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
    m_bindings->FitGridColumns(5);
}

void Tfrm_Feeding::DBGrid3CellClick()
{
    if (!m_bills->isLoaded())
        return;
    if (m_bills->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    m_bills->FitGridColumns(5);
    const QString size = m_bills->currentText("Guardrailsize");
    const int billID = m_bills->currentValue("DetailBillID").toInt();
    m_resultsTab->setTabText(0, QStringLiteral("护栏:") + size + kResultsCaption);
    loadSubfieldMaterResult(billID);
    m_diagramTab->setTabText(0, QStringLiteral("护栏:") + size + kDiagramCaption);
    loadSummaryResult();
    m_shownBillID = billID;
    // What the refresh compares with to know whether the diagram changed.
    if (m_ctx.changes) {
        try {
            m_shownBill = storedBill(m_ctx.dm, billID);
        } catch (const DbError&) {
            m_shownBill = {};
        }
    }
    loadDiagram(billID, false);
}

void Tfrm_Feeding::loadDiagram(int billID, bool quiet)
{
    const auto fail = [&](const QString& message) {
        if (quiet) {
            m_diagram = QImage();
            m_diagramLabel->clear();
        } else if (!message.isEmpty()) {
            m_ctx.prompt.error(message);
        }
    };
    std::unique_ptr<FileStore> store = m_ctx.makeStore ? m_ctx.makeStore() : nullptr;
    if (!store || !store->InitFtpClient()) {
        fail(StoreMessages::kDownloadConnectFailed);
        return;
    }
    const std::optional<QByteArray> bytes =
        downloadDiagram(*store, {billID, m_bills->currentValue("projectID").toInt(),
                                 m_bills->currentText("conerSetNum").trimmed()});
    if (!bytes) {
        // A store that dropped the connection leaves the old picture silently.
        fail(store->isConnected() ? StoreMessages::kDiagramNotFound : QString());
        return;
    }
    QImage image;
    if (!image.loadFromData(*bytes)) {
        fail(StoreMessages::kDiagramNotFound);
        return;
    }
    m_diagram = std::move(image);
    showDiagram();
}

void Tfrm_Feeding::clearBillPanes()
{
    m_results->clearRecords();
    m_bindings->clearRecords();
    m_resultsTab->setTabText(0, kResultsCaption);
    m_diagramTab->setTabText(0, kDiagramCaption);
    m_diagram = QImage();
    m_diagramLabel->clear();
    m_shownBillID = 0;
    m_shownBill = {};
}

void Tfrm_Feeding::showDiagram()
{
    m_diagramLabel->setPixmap(QPixmap::fromImage(m_diagram));
    m_diagramLabel->resize(m_diagram.size());
}

bool Tfrm_Feeding::projectSelected() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    // A detail node counts as its project; before any project was clicked
    // there is no project to add a bill to.
    return item && nodeLevel(item) > 0 && m_ctx.session.CurrentProjectID > 0;
}

void Tfrm_Feeding::openProjectClick()
{
    m_tree->clear();
    Tfrm_openProject dialog(m_ctx, this);
    connect(&dialog, &Tfrm_openProject::projectsOpened, this, &Tfrm_Feeding::CreateProjectTree);
    dialog.exec();
}

void Tfrm_Feeding::addFeedingClick()
{
    if (!projectSelected()) {
        m_ctx.prompt.information(kChooseProject);
        return;
    }
    openAddFeeding(m_ctx, this);
}

void Tfrm_Feeding::addCornerFeedingClick()
{
    if (!projectSelected()) {
        m_ctx.prompt.information(kChooseProject);
        return;
    }
    openAddCornerFeeding(m_ctx, this);
}

void Tfrm_Feeding::editFeedingClick()
{
    if (!m_bills->isLoaded())
        return;
    if (m_bills->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecordBang);
        return;
    }
    if (isCornerBill(m_bills->currentValue("conerSetNum"))) {
        openEditCornerFeeding(m_ctx, m_bills->currentText("conerSetNum").trimmed(),
                              suitPrefix(m_bills->currentText("SuitOrderNum")), this);
        return;
    }
    openEditFeeding(m_ctx, m_bills->currentValue("DetailBillID").toInt(), this);
}

void Tfrm_Feeding::deleteFeedingClick()
{
    if (!m_bills->isLoaded())
        return;
    if (m_bills->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    if (!m_ctx.prompt.question(kConfirmDelete))
        return;
    const std::optional<QString> message = deleteCurrentBill();
    if (!message)
        return;
    if (!message->isEmpty())
        m_ctx.prompt.error(*message);
    // The panes never go on showing a deleted bill: they show the bill that
    // is current after the reload, or nothing.
    clearBillPanes();
    loadDetailBill(m_ctx.session.CurrentProjectID);
    if (m_bills->rowCount() > 0)
        DBGrid3CellClick();
}

std::optional<QString> Tfrm_Feeding::deleteCurrentBill()
{
    const int id = m_bills->currentValue("DetailBillID").toInt();
    const QVariant piece = m_bills->currentValue("conerSetNum");
    if (isCornerBill(piece) && rowsOfPiece(piece.toString()) > 1)
        return deleteCornerRow(id, piece.toString());
    BusyWindow busy(this); // the diagram is deleted from the file store
    return deleteBill(m_ctx.dm, id, m_ctx.makeStore).message;
}

int Tfrm_Feeding::rowsOfPiece(const QString& conerSetNum) const
{
    const RecordSet& rs = m_bills->records();
    int n = 0;
    for (int row = 0; row < rs.rowCount(); ++row)
        n += rs.value(row, "conerSetNum").toString() == conerSetNum ? 1 : 0;
    return n;
}

// The segments of a piece share its columns and its diagram: a segment goes
// with the rest computed again, or the whole piece goes.
std::optional<QString> Tfrm_Feeding::deleteCornerRow(int detailBillID, const QString& conerSetNum)
{
    const int choice = m_ctx.prompt.choose(kCornerRowDeleteText, {kDeleteSegmentButton, kDeletePieceButton,
                                                                  QStringLiteral("取消")});
    if (choice != 0 && choice != 1)
        return std::nullopt;
    const int projectID = m_ctx.session.CurrentProjectID;
    auto run = [&](bool wholePiece) {
        BusyWindow busy(this); // diagrams are stored and deleted in the file store
        return wholePiece ? deleteCornerPiece(m_ctx.dm, projectID, conerSetNum, m_ctx.makeStore)
                          : deleteCornerSegment(m_ctx.dm, projectID, conerSetNum, detailBillID, m_ctx.makeStore);
    };
    CornerDeleteResult r = run(choice == 1);
    if (r.restDoesNotCompute) {
        if (!m_ctx.prompt.question(r.message + QStringLiteral("\n") + kDeletePieceInsteadText))
            return std::nullopt;
        r = run(true);
    }
    return r.message;
}

void Tfrm_Feeding::exportDiagramClick()
{
    if (!m_bills->isLoaded())
        return;
    if (m_bills->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    if (m_diagram.isNull()) {
        m_ctx.prompt.information(StoreMessages::kDiagramNotFound);
        return;
    }
    const QString documents = exportFolder();
    const QString path = m_fileDialogs->saveFileNameIn(this, documents, QStringLiteral("BMP文件(*.BMP)"),
                                                       QStringLiteral("BMP"));
    if (path.isEmpty())
        return;
    if (!m_diagram.save(path, "BMP")) {
        m_ctx.prompt.error(kExportFailed);
        return;
    }
    m_ctx.prompt.information(kExportedTo + QDir::toNativeSeparators(path));
}

QList<int> Tfrm_Feeding::selectedBills() const
{
    QList<int> bills;
    for (const QModelIndex& index : m_bills->selectionModel()->selectedRows())
        bills << m_bills->records().value(index.row(), "DetailBillID").toInt();
    if (bills.isEmpty() && m_bills->currentRecord() >= 0)
        bills << m_bills->currentValue("DetailBillID").toInt();
    return bills;
}

void Tfrm_Feeding::printDiagramsClick(bool wholeProject)
{
    if (!m_bills->isLoaded() || m_bills->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    m_diagramPrinting.print(wholeProject ? QList<int>() : selectedBills(), m_ctx.session.CurrentProjectID);
}

void Tfrm_Feeding::exportDiagramPdfClick(bool wholeProject)
{
    if (!m_bills->isLoaded() || m_bills->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    m_diagramPrinting.exportPdf(wholeProject ? QList<int>() : selectedBills(), m_ctx.session.CurrentProjectID,
                                *m_fileDialogs);
}

void Tfrm_Feeding::handrailSplitClick()
{
    if (!m_results->isLoaded())
        return;
    if (m_results->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    Tfrm_HandRailSplit dialog(m_ctx, m_results->currentValue("DetailBillID").toInt(),
                              m_results->currentValue("projectID").toInt(), this);
    dialog.exec();
}

void Tfrm_Feeding::cutOptimizeClick()
{
    if (!projectSelected()) {
        m_ctx.prompt.information(kChooseProject);
        return;
    }
    Tfrm_cutOptimize dialog(m_ctx, m_ctx.session.CurrentProjectID, m_ctx.session.CurrentProjectName, this);
    dialog.exec();
}

void Tfrm_Feeding::codeCheckClick()
{
    if (!projectSelected()) {
        m_ctx.prompt.information(kChooseProject);
        return;
    }
    Tfrm_codeCheck dialog(m_ctx, m_ctx.session.CurrentProjectID, this);
    dialog.setExportFolder(m_sheetFolder);
    if (m_openWorkbook)
        dialog.setWorkbookLauncher(m_openWorkbook);
    if (m_showCodeCheck)
        m_showCodeCheck(dialog);
    else
        dialog.exec();
}

void Tfrm_Feeding::summaryBindClick()
{
    if (!m_bills->isLoaded())
        return;
    if (m_bills->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    {
        Tfrm_addSummaryBindParts dialog(m_ctx, this);
        dialog.exec();
    }
    loadSummaryResult();
}

void Tfrm_Feeding::directBindClick()
{
    if (!m_bills->isLoaded())
        return;
    if (m_bills->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    Tfrm_billBindParts dialog(m_ctx, m_bills->currentValue("DetailBillID").toInt(),
                              m_bills->currentValue("Guardrailsize").toString(), this);
    dialog.exec();
}

void Tfrm_Feeding::paramsClick()
{
    openDefaultParams(m_ctx, this);
}
