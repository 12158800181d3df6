/*
 * Shows the craftwork dictionary in a grid whose only action is delete. The selected row is
 * refused when its id marks system data. Otherwise, after confirmation, rows are deleted by
 * craftwork value and the grid is reloaded.
 */
#include "Tfrm_craftwork.h"

#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/WindowRoutines.h"

#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace basedata_ui;

Tfrm_craftwork::Tfrm_craftwork(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_grid(makeGrid(this))
    , m_crafts(new RowTableModel<Craftwork>(
          {
              {QStringLiteral("工艺类别"), [](const Craftwork& c) { return QVariant(c.craftworkCate); }},
              {QStringLiteral("工艺"), [](const Craftwork& c) { return QVariant(c.craftworkValue); }},
              {QStringLiteral("工艺描述"), [](const Craftwork& c) { return QVariant(c.craftworkDesc); }},
          },
          this))
{
    setWindowTitle(QStringLiteral("工艺管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QToolBar(this);
    addToolButton(bar, QStringLiteral("删除"), [this] { deleteClick(); });
    m_grid->setModel(m_crafts);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbarPage(bar, m_grid, this));
    RefreshGrid();
}

void Tfrm_craftwork::RefreshGrid()
{
    const auto rows = listCraftworks(m_ctx.dm);
    // A failed query keeps the current rows.
    if (!rows)
        return;
    m_crafts->setRows(*rows);
    selectFirstRow(m_grid);
    FitGridColumns(m_grid, 5);
}

void Tfrm_craftwork::deleteClick()
{
    const int row = currentRow(m_grid);
    if (row < 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    // A copy of the row, so its id and value stay fixed across the question.
    const Craftwork c = m_crafts->row(row);
    if (isSystemCraftwork(c.craftworkID)) {
        m_ctx.prompt.information(QStringLiteral("系统初始字典数据不能删除！"));
        return;
    }
    if (!m_ctx.prompt.question(kConfirmDelete))
        return;
    // The delete goes by value, not by id, and the grid reloads afterwards whatever the result.
    deleteCraftworkByName(m_ctx.dm, c.craftworkValue);
    RefreshGrid();
}
