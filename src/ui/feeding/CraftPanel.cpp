#include "CraftPanel.h"

#include "CraftWorkDialogs.h"
#include "data/CraftWork.h"
#include "prompt/Prompt.h"
#include "ui/grid/DataGrid.h"
#include "ui/shell/AppContext.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CraftPanel::CraftPanel(AppContext& ctx, Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_hooks(std::move(hooks))
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    const std::pair<QString, const char*> captions[] = {
        {QStringLiteral("增加工艺"), "addCraft"}, {QStringLiteral("修改"), "editCraft"}, {QStringLiteral("删除"), "deleteCraft"}};
    QList<QPushButton*> made;
    for (const auto& [caption, name] : captions) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        made << b;
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    m_grid = new DataGrid(this);
    m_grid->setObjectName("craftGrid");
    m_grid->setColumns({{QStringLiteral("序号"), "SuitOrderNum"},
                        {QStringLiteral("工艺名称"), "craftworkName"},
                        {QStringLiteral("主材类别"), "mainmaterialType"},
                        {QStringLiteral("数量"), "craftworkCount"},
                        {QStringLiteral("尺寸"), "craftworkSize"},
                        {QStringLiteral("榀数"), "GuardrailPin"},
                        {QStringLiteral("备注"), "remark"}});
    layout->addWidget(m_grid);
    connect(made[0], &QPushButton::clicked, this, [this] { addCraftClick(); });
    connect(made[1], &QPushButton::clicked, this, [this] { editCraftClick(); });
    connect(made[2], &QPushButton::clicked, this, [this] { deleteCraftClick(); });
    // Clicking a row loads nothing; it fits the columns to their texts.
    connect(m_grid, &DataGrid::cellClicked, this, [this] { m_grid->FitGridColumns(5); });
}

bool CraftPanel::requireFilled(AppContext& ctx, const QList<std::pair<QLineEdit*, QString>>& boxes)
{
    for (const auto& [box, message] : boxes) {
        if (box->text().trimmed().isEmpty()) {
            ctx.prompt.error(message);
            box->setFocus();
            return false;
        }
    }
    return true;
}

void CraftPanel::loadCraftGrid()
{
    try {
        m_grid->setRecords(loadCraftRows(m_ctx.dm, m_ctx.session.CurrentProjectID, m_hooks.key()));
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
        m_grid->clearRecords();
    }
}

void CraftPanel::addCraftClick()
{
    if (!m_hooks.readyToAdd())
        return;
    Tfrm_mainmaterialcraftwork dialog(m_ctx, m_hooks.key(), m_hooks.pin(), window());
    dialog.exec();
    loadCraftGrid();
}

int CraftPanel::currentRow() const
{
    return m_grid->isLoaded() ? m_grid->currentRecord() : -1;
}

void CraftPanel::editCraftClick()
{
    const int row = currentRow();
    if (row < 0) {
        m_ctx.prompt.error(QStringLiteral("当前没有记录！"));
        return;
    }
    Tfrm_editMainMaterialCraftWork dialog(m_ctx, craftRowOf(m_grid->records(), row), m_hooks.pin(), window());
    dialog.exec();
    loadCraftGrid();
}

void CraftPanel::deleteCraftClick()
{
    const int row = currentRow();
    if (row < 0) {
        m_ctx.prompt.error(QStringLiteral("当前没有记录"));
        return;
    }
    if (!m_ctx.prompt.question(QStringLiteral("删除操作是不可逆的、确定要删除选择的记录吗?")))
        return;
    try {
        deleteCraftRow(m_ctx.dm, craftRowOf(m_grid->records(), row).mainmaterialcraftworkID);
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
    loadCraftGrid();
}
