#include "Tfrm_addSummaryBindParts.h"

#include "core/PartsBinding.h"
#include "data/Bindings.h"
#include "data/Lookups.h"
#include "data/PackingSheetData.h"
#include "data/Workspace.h"
#include "prompt/Prompt.h"
#include "store/FileStore.h"
#include "store/DiagramFiles.h"
#include "store/StoreMessages.h"
#include "data/BaseData.h"
#include "ui/basedata/BaseDataUi.h"
#include "ui/grid/DataGrid.h"
#include "ui/workspace/WorkspaceGrids.h"
#include "ui/shell/AppContext.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kNoRecord = QStringLiteral("当前没有记录");
const QString kDiagramCaption = QStringLiteral("分栏图");
// The material of each material tab, as its captions name it.
const QString kMaterialNames[] = {QStringLiteral("面管"), QStringLiteral("立柱"), QStringLiteral("横杆"),
                                  QStringLiteral("竖杆")};

QList<GridColumn> summaryColumns(const QList<GridColumn>& counts)
{
    return QList<GridColumn>{{QStringLiteral("护栏颜色"), "GuardrailColor"},
                             {QStringLiteral("规格"), "modename"},
                             {QStringLiteral("类别"), "ShapeType"},
                             {QStringLiteral("序号"), "orderNum"}} +
           counts + QList<GridColumn>{{QStringLiteral("主材类别"), "mainmater"}};
}

QList<GridColumn> partsColumns()
{
    return {{QStringLiteral("配件ID"), "partsID"},    {QStringLiteral("配件名称"), "partsName"},
            {QStringLiteral("材质"), "PartsQuality"}, {QStringLiteral("用途"), "PartsUsed"},
            {QStringLiteral("喷粉"), "Dusting"},      {QStringLiteral("安装节点单位用量"), "usenumMount"},
            {QStringLiteral("备注"), "Remark"}};
}

QGroupBox* boxed(const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(content);
    return box;
}

} // namespace

Tfrm_addSummaryBindParts::Tfrm_addSummaryBindParts(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_bills(new DataGrid(this))
    , m_bindings(new DataGrid(this))
    , m_groupTabs(new QTabWidget(this))
    , m_diagramTab(new QTabWidget(this))
    , m_diagram(new QLabel(this))
{
    setWindowTitle(QStringLiteral("汇总统计方式绑定配件"));
    setWindowState(windowState() | Qt::WindowMaximized);

    m_tabs = {
        {QStringLiteral("扶手"), 1, 11}, {QStringLiteral("立柱"), 2, 12}, {QStringLiteral("横杆"), 3, 13},
        {QStringLiteral("竖杆"), 7, 15}, {QStringLiteral("其他"), 0, 0},
    };

    m_bills->setColumns(billColumns(false));
    connect(m_bills, &DataGrid::cellClicked, this, &Tfrm_addSummaryBindParts::billClick);
    auto* billsTab = new QTabWidget(this);
    billsTab->addTab(m_bills, QStringLiteral("待绑定的护栏"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_diagram);
    m_diagramTab->addTab(scroll, kDiagramCaption);
    auto* left = new QSplitter(Qt::Vertical, this);
    left->addWidget(billsTab);
    left->addWidget(m_diagramTab);

    m_groupTabs->addTab(buildMaterialTab(Handrail,
                                         {{QStringLiteral("阳台总套数"), "getGuardrailSets"},
                                          {QStringLiteral("面管总支数"), "getHandrailPieces"}},
                                         true),
                        QStringLiteral("面管安装"));
    m_groupTabs->addTab(buildMaterialTab(Column, {{QStringLiteral("立柱所需总数"), "getColumnTotal"}}, false),
                        QStringLiteral("立柱安装"));
    m_groupTabs->addTab(buildMaterialTab(Crosspiece,
                                         {{QStringLiteral("总档数"), "getBayTotal"},
                                          {QStringLiteral("横杆总支数"), "getCrosspiecePieces"}},
                                         true),
                        QStringLiteral("横杆安装"));
    m_groupTabs->addTab(buildMaterialTab(Standpipe, {{QStringLiteral("竖杆所需总数"), "getStandpipeTotal"}}, true),
                        QStringLiteral("竖杆安装"));
    m_groupTabs->addTab(buildOtherTab(), QStringLiteral("其他"));

    m_bindings->setColumns(bindingColumns());
    auto* bindingsTab = new QTabWidget(this);
    bindingsTab->addTab(m_bindings, QStringLiteral("绑定的配件"));
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(m_groupTabs);
    right->addWidget(bindingsTab);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    loadAll();
}

QWidget* Tfrm_addSummaryBindParts::buildMaterialTab(Tab t, const QList<std::pair<QString, QString>>& totals,
                                                    bool hasTimes2)
{
    GroupTab& g = m_tabs[t];
    auto* page = new QWidget(this);
    g.summary = new DataGrid(page);
    switch (t) {
    case Handrail:
    case Standpipe:
        g.summary->setColumns(summaryColumns({{QStringLiteral("数量"), "totalcount"}}));
        break;
    case Column:
        g.summary->setColumns(summaryColumns({{QStringLiteral("数量"), "totalColumns"}}));
        break;
    default:
        g.summary->setColumns(summaryColumns({{QStringLiteral("总档数"), "totalfield"},
                                              {QStringLiteral("数量"), "totalcount"},
                                              {QStringLiteral("冲孔数"), "CrosspieceHoleNum"},
                                              {QStringLiteral("冲孔定位"), "CrosspieceHolePosition"}}));
    }
    connect(g.summary, &DataGrid::cellClicked, this, [this, t] { summaryClick(t); });
    g.parts = new DataGrid(page);
    g.parts->setColumns(partsColumns());
    connect(g.parts, &DataGrid::cellClicked, this, [this, t] { partClick(t); });

    auto* totalsRow = new QHBoxLayout;
    for (const auto& [caption, lookup] : totals) {
        auto* box = new QLineEdit(page);
        box->setReadOnly(true);
        totalsRow->addWidget(new QLabel(caption, page));
        totalsRow->addWidget(box);
        m_totals.append({lookup, box});
        if (lookup != QStringLiteral("getBayTotal")) {   // 总档数 is shown, not copied
            g.totalBoxes << box;
            box->installEventFilter(this);
        }
    }
    totalsRow->addStretch(1);

    auto* summaryPane = new QWidget(page);
    auto* sl = new QVBoxLayout(summaryPane);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(g.summary, 1);
    if (t == Column) {
        m_craftSummary = new DataGrid(page);
        m_craftSummary->setColumns(
            {{QStringLiteral("工艺名称"), "craftworkName"}, {QStringLiteral("工艺数量"), "craftworkCountSUM"}});
        sl->addWidget(boxed(QStringLiteral("立柱加工汇总"), m_craftSummary, page));
    }
    sl->addLayout(totalsRow);

    auto* top = new QSplitter(Qt::Horizontal, page);
    top->addWidget(boxed(kMaterialNames[t] + QStringLiteral("统计汇总信息"), summaryPane, page));
    top->addWidget(boxed(kMaterialNames[t] + QStringLiteral("预绑定的配件"), g.parts, page));
    auto* l = new QVBoxLayout(page);
    l->addWidget(top, 1);
    l->addWidget(buildPanel(t, true));
    if (!hasTimes2)
        g.times2->hide();
    return page;
}

QWidget* Tfrm_addSummaryBindParts::buildOtherTab()
{
    GroupTab& g = m_tabs[Other];
    auto* page = new QWidget(this);
    m_typeTree = new QTreeWidget(page);
    m_typeTree->setHeaderLabel(QStringLiteral("配件类型"));
    connect(m_typeTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { typeClick(item); });
    g.parts = new DataGrid(page);
    g.parts->setColumns(partsColumns());
    connect(g.parts, &DataGrid::cellClicked, this, [this] { partClick(Other); });
    auto* top = new QSplitter(Qt::Horizontal, page);
    top->addWidget(m_typeTree);
    top->addWidget(boxed(QStringLiteral("其他预绑定的配件"), g.parts, page));
    auto* l = new QVBoxLayout(page);
    l->addWidget(top, 1);
    l->addWidget(buildPanel(Other, false));
    return page;
}

QWidget* Tfrm_addSummaryBindParts::buildPanel(Tab t, bool material)
{
    GroupTab& g = m_tabs[t];
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    if (material) {
        g.model = new QComboBox(panel);
        g.model->setEditable(true);
        form->addRow(kMaterialNames[t] + QStringLiteral("名称规格"), g.model);
        g.nodes = new QLineEdit(panel);
        g.times2 = new QPushButton(QStringLiteral("乘2"), panel);
        auto* nodesRow = new QHBoxLayout;
        nodesRow->addWidget(g.nodes);
        nodesRow->addWidget(g.times2);
        form->addRow(QStringLiteral("安装节点数量："), nodesRow);
        g.perNode = new QLineEdit(panel);
        form->addRow(QStringLiteral("节点单位数量："), g.perNode);
        connect(g.times2, &QPushButton::clicked, this, [this, t] { times2Click(t); });
        connect(g.nodes, &QLineEdit::textChanged, this, [this, t] { updateTotal(t); });
        connect(g.perNode, &QLineEdit::textChanged, this, [this, t] { updateTotal(t); });
    }
    g.total = new QLineEdit(panel);
    g.total->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), g.total));
    form->addRow(QStringLiteral("总用量："), g.total);
    if (material) {
        g.craftList = new QComboBox(panel);   // pick-only
        form->addRow(QStringLiteral("工艺要求："), g.craftList);
    } else {
        g.craftText = new QLineEdit(panel);
        form->addRow(QStringLiteral("工艺要求："), g.craftText);
    }
    g.remark = new QLineEdit(panel);
    form->addRow(QStringLiteral("备注："), g.remark);
    g.partsModel = new QLineEdit(panel);
    form->addRow(QStringLiteral("配件规格:"), g.partsModel);
    g.search = new QLineEdit(panel);
    auto* find = new QPushButton(QStringLiteral("查找"), panel);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(g.search);
    searchRow->addWidget(find);
    form->addRow(QStringLiteral("配件名称："), searchRow);
    auto* bind = new QPushButton(QStringLiteral("绑定"), panel);
    auto* unbind = new QPushButton(QStringLiteral("解除绑定"), panel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bind);
    buttons->addWidget(unbind);
    form->addRow(buttons);
    // Enter in a box must not press a button: the first one of the tab is 乘2,
    // which would double the node count typed. Enter searches in the name box.
    for (QPushButton* b : {g.times2, find, bind, unbind})
        if (b)
            b->setAutoDefault(false);
    connect(g.search, &QLineEdit::returnPressed, this, [this, t] { searchClick(t); });
    connect(find, &QPushButton::clicked, this, [this, t] { searchClick(t); });
    connect(bind, &QPushButton::clicked, this, [this, t] { bindClick(t); });
    connect(unbind, &QPushButton::clicked, this, &Tfrm_addSummaryBindParts::unbindClick);
    return panel;
}

void Tfrm_addSummaryBindParts::loadAll()
{
    TDM& dm = m_ctx.dm;
    const int project = m_ctx.session.CurrentProjectID;
    // Each grid on its own: a failed read leaves only that one empty.
    const auto load = [this](DataGrid* grid, const std::function<RecordSet()>& read) {
        try {
            grid->setRecords(read());
        } catch (const DbError&) {
            grid->clearRecords();
            m_ctx.prompt.error(kDbErrorText);
        }
        grid->FitGridColumns(5);
    };
    load(m_bills, [&] { return detailBills(dm, project); });
    load(m_tabs[Handrail].summary, [&] { return packingHandrailRows(dm, project); });
    load(m_tabs[Column].summary, [&] { return packingColumnRows(dm, project); });
    load(m_tabs[Crosspiece].summary, [&] { return packingCrosspieceRows(dm, project); });
    load(m_tabs[Standpipe].summary, [&] { return packingStandpipeRows(dm, project); });
    load(m_craftSummary, [&] { return packingColumnCraftRows(dm, project); });
    for (Tab t : {Handrail, Column, Crosspiece, Standpipe})
        load(m_tabs[t].parts, [&] { return partsOfType(dm, m_tabs[t].partsTypeID); });
    loadBindings();

    try {
        const std::map<QString, std::function<QString()>> lookups{
            {"getGuardrailSets", [&] { return getGuardrailSets(dm, project); }},
            {"getHandrailPieces", [&] { return getHandrailPieces(dm, project); }},
            {"getColumnTotal", [&] { return getColumnTotal(dm, project); }},
            {"getBayTotal", [&] { return getBayTotal(dm, project); }},
            {"getCrosspiecePieces", [&] { return getCrosspiecePieces(dm, project); }},
            {"getStandpipeTotal", [&] { return getStandpipeTotal(dm, project); }},
        };
        for (auto& [name, box] : m_totals)
            box->setText(lookups.at(name)());
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }

    if (const auto types = listPartTypes(dm))   // a failed read has been reported
        basedata_ui::fillTree(m_typeTree, QStringLiteral("配件类别"), *types);

    try {
        const QStringList crafts = cuttingCraftNames(dm);
        for (Tab t : {Handrail, Column, Crosspiece, Standpipe}) {
            m_tabs[t].craftList->addItems(crafts);
            m_tabs[t].craftList->setCurrentIndex(-1);   // starts empty
        }
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
}

void Tfrm_addSummaryBindParts::loadBindings()
{
    try {
        m_bindings->setRecords(projectBindings(m_ctx.dm, m_ctx.session.CurrentProjectID));
    } catch (const DbError&) {
        m_bindings->clearRecords();
        m_ctx.prompt.error(kDbErrorText);
    }
    m_bindings->FitGridColumns(5);
}

QLineEdit* Tfrm_addSummaryBindParts::totalBox(const QString& name) const
{
    for (const auto& [lookup, box] : m_totals)
        if (lookup == name)
            return box;
    return nullptr;
}

QString Tfrm_addSummaryBindParts::diagramCaption() const
{
    return m_diagramTab->tabText(0);
}

void Tfrm_addSummaryBindParts::billClick()
{
    if (m_bills->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    m_diagramTab->setTabText(0, QStringLiteral("护栏:") + m_bills->currentText("Guardrailsize") + kDiagramCaption);
    std::unique_ptr<FileStore> store = m_ctx.makeStore ? m_ctx.makeStore() : nullptr;
    if (!store || !store->InitFtpClient()) {
        m_ctx.prompt.error(StoreMessages::kDownloadConnectFailed);
        return;
    }
    const std::optional<QByteArray> bytes =
        downloadDiagram(*store, {m_bills->currentValue("DetailBillID").toInt(),
                                 m_bills->currentValue("projectID").toInt(),
                                 m_bills->currentText("conerSetNum").trimmed()});
    QImage image;
    if (!bytes || !image.loadFromData(*bytes)) {
        m_diagram->clear();
        m_ctx.prompt.error(StoreMessages::kDiagramNotFound);
        return;
    }
    m_diagram->setPixmap(QPixmap::fromImage(image));
    m_diagram->resize(image.size());
}

void Tfrm_addSummaryBindParts::summaryClick(Tab t)
{
    GroupTab& g = m_tabs[t];
    if (g.summary->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    const QString model = g.summary->currentText("modename");
    g.model->setCurrentText(model);
    try {
        g.partsModel->setText(getMaterialType(m_ctx.dm, model, g.materialCategory));
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
}

void Tfrm_addSummaryBindParts::partClick(Tab t)
{
    GroupTab& g = m_tabs[t];
    if (g.parts->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    m_partID = g.parts->currentText("partsID").trimmed();
    if (g.perNode)
        g.perNode->setText(g.parts->currentText("usenumMount"));
}

void Tfrm_addSummaryBindParts::copyTotal(Tab t, QLineEdit* box)
{
    if (m_tabs[t].nodes)
        m_tabs[t].nodes->setText(box->text().trimmed());
}

bool Tfrm_addSummaryBindParts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        for (Tab t : {Handrail, Column, Crosspiece, Standpipe})
            for (QLineEdit* box : m_tabs[t].totalBoxes)
                if (box == watched)
                    copyTotal(t, box);
    return QDialog::eventFilter(watched, event);
}

void Tfrm_addSummaryBindParts::times2Click(Tab t)
{
    QLineEdit* nodes = m_tabs[t].nodes;
    const QString text = nodes->text().trimmed();
    if (text.isEmpty())
        return;
    bool ok = false;
    const long long n = text.toLongLong(&ok);
    if (!ok) {
        m_ctx.prompt.error(QStringLiteral("“%1”不是整数").arg(text));
        return;
    }
    nodes->setText(QString::number(n * 2));
}

void Tfrm_addSummaryBindParts::updateTotal(Tab t)
{
    GroupTab& g = m_tabs[t];
    const QString nodes = g.nodes->text().trimmed(), perNode = g.perNode->text().trimmed();
    if (nodes.isEmpty() || perNode.isEmpty())
        return;
    if (const std::optional<long long> total = bindingUseCount(nodes, perNode))
        g.total->setText(QString::number(*total));
    else
        m_ctx.prompt.error(QStringLiteral("“%1”×“%2”不是整数相乘").arg(nodes, perNode));
}

void Tfrm_addSummaryBindParts::searchClick(Tab t)
{
    GroupTab& g = m_tabs[t];
    // On 其他 before a type is chosen the search runs over the parts of every type.
    const bool everyType = t == Other && g.partsTypeID == 0;
    try {
        g.parts->setRecords(everyType ? partsOfAnyType(m_ctx.dm, g.search->text())
                                      : partsOfType(m_ctx.dm, g.partsTypeID, g.search->text()));
    } catch (const DbError&) {
        g.parts->clearRecords();
        m_ctx.prompt.error(kDbErrorText);
    }
    g.parts->FitGridColumns(5);
}

void Tfrm_addSummaryBindParts::typeClick(QTreeWidgetItem* item)
{
    if (!basedata_ui::nodeId(item))
        return;   // the root
    GroupTab& g = m_tabs[Other];
    g.partsTypeID = basedata_ui::nodeId(item);
    try {
        g.parts->setRecords(partsOfType(m_ctx.dm, g.partsTypeID));
    } catch (const DbError&) {
        g.parts->clearRecords();
        m_ctx.prompt.error(kDbErrorText);
    }
    g.parts->FitGridColumns(5);
    m_groupTabs->setTabText(Other, item->text(0) + QStringLiteral("----预绑定的配件"));
}

void Tfrm_addSummaryBindParts::bindClick(Tab t)
{
    GroupTab& g = m_tabs[t];
    const int project = m_ctx.session.CurrentProjectID;
    try {
        if (projectBindingExists(m_ctx.dm, m_partID, project, g.group)) {
            m_ctx.prompt.information(kDuplicateBindingMessage);
            return;
        }
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
        return;
    }
    const struct {
        QLineEdit* box;
        QString message;
    } required[] = {
        {g.nodes, QStringLiteral("安装节点数量不能为空")},
        {g.perNode, QStringLiteral("节点单位用量不能为空")},
        {g.total, QStringLiteral("当前总量不能为空")},
    };
    for (const auto& r : required) {
        if (r.box && r.box->text().trimmed().isEmpty()) {
            m_ctx.prompt.information(r.message);
            r.box->setFocus();
            return;
        }
    }
    ProjectBinding b;
    b.partsID = m_partID;
    b.projectID = project;
    b.bindmode = g.group;
    b.craftwork = g.craftList ? g.craftList->currentText() : g.craftText->text();
    b.UseCount = g.total->text();
    b.BindPartsModel = g.partsModel->text();
    b.remark = g.remark->text();
    BindOutcome outcome = BindOutcome::Failed;
    try {
        outcome = bindPartToProject(m_ctx.dm, b);
    } catch (const DbError&) {
    }
    if (outcome == BindOutcome::Bound)
        m_ctx.prompt.information(bindOutcomeMessage(outcome));
    else
        m_ctx.prompt.error(bindOutcomeMessage(outcome));
    loadBindings();
}

void Tfrm_addSummaryBindParts::unbindClick()
{
    if (m_bindings->rowCount() == 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    if (!m_ctx.prompt.question(QStringLiteral("确定要解除配件绑定吗?")))
        return;
    // A failed delete has been reported by the gateway ("数据库连接失败,请检查连接").
    unbindProjectBinding(m_ctx.dm, m_bindings->currentValue("mountBindPartsID").toInt());
    loadBindings();
}
