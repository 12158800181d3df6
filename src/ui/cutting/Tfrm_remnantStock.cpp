#include "Tfrm_remnantStock.h"

#include "CutMessages.h"

#include "data/BaseData.h"
#include "data/CuttingData.h"
#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"
#include "work/CutPlanReport.h"
#include "work/Rights.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

enum Column { kCategory, kModel, kColour, kLength, kCount };

QTableWidgetItem* cell(const QString& text, bool editable = false)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

bool Tfrm_remnantStock::workshopDataEditable(AppContext& ctx)
{
    try {
        return mayChangeBaseData(ctx.dm, ctx.session.CurrentUser.userID.toInt());
    } catch (const DbError&) {
        return false;
    }
}

Tfrm_remnantStock::Tfrm_remnantStock(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_editable(workshopDataEditable(ctx))
{
    setWindowTitle(QStringLiteral("余料库存"));
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("类别"), QStringLiteral("型号"), QStringLiteral("颜色"),
                                       QStringLiteral("长度(mm)"), QStringLiteral("数量")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling && column == kCount)
            countEdited(row);
    });

    m_model = new QComboBox(this);
    m_colour = new QComboBox(this);
    m_colour->setEditable(true);
    m_length = new QLineEdit(this);
    m_count = new QLineEdit(QStringLiteral("1"), this);
    auto* add = new QPushButton(QStringLiteral("增加"), this);
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // Enter adds only from the entry row: on the grid it would add whatever
    // the boxes still hold from the last offcut.
    for (QPushButton* b : {add, remove, close})
        b->setAutoDefault(false);
    connect(m_length, &QLineEdit::returnPressed, this, &Tfrm_remnantStock::addClick);
    connect(m_count, &QLineEdit::returnPressed, this, &Tfrm_remnantStock::addClick);
    connect(add, &QPushButton::clicked, this, &Tfrm_remnantStock::addClick);
    connect(remove, &QPushButton::clicked, this, &Tfrm_remnantStock::deleteClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("型号"), this));
    entry->addWidget(m_model, 2);
    entry->addWidget(new QLabel(QStringLiteral("颜色"), this));
    entry->addWidget(m_colour, 1);
    entry->addWidget(new QLabel(QStringLiteral("长度(mm)"), this));
    entry->addWidget(m_length, 1);
    entry->addWidget(new QLabel(QStringLiteral("数量"), this));
    entry->addWidget(m_count, 1);
    entry->addWidget(add);
    entry->addWidget(remove);
    entry->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    if (!m_editable) {
        layout->addWidget(new QLabel(kWorkshopDataReadOnlyText, this));
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (QWidget* w : std::initializer_list<QWidget*>{m_model, m_colour, m_length, m_count, add, remove})
            w->setEnabled(false);
    }
    layout->addWidget(m_grid, 1);
    layout->addLayout(entry);
    resize(900, 560);

    loadChoices();
    RefreshGrid();
}

// The models of the cut categories (not glass) and the colours.
void Tfrm_remnantStock::loadChoices()
{
    for (int category : {kHandrailCategory, kColumnCategory, kCrosspieceCategory, kStandpipeCategory})
        if (const auto models = listMaterials(m_ctx.dm, category))
            for (const auto& m : *models)
                m_model->addItem(QStringLiteral("%1 %2").arg(m.ModelName, m.materialType), m.mainmaterialID);
    if (const auto colours = listColours(m_ctx.dm))
        for (const auto& c : *colours)
            m_colour->addItem(c.ColorValue);
}

void Tfrm_remnantStock::RefreshGrid()
{
    QList<RemnantRow> rows;
    try {
        rows = readRemnants(m_ctx.dm);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    m_filling = true;
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const RemnantRow& r = rows[i];
        auto* category = cell(r.category);
        category->setData(Qt::UserRole, r.remnantStockID);
        m_grid->setItem(i, kCategory, category);
        m_grid->setItem(i, kModel, cell(r.model));
        m_grid->setItem(i, kColour, cell(r.colour));
        m_grid->setItem(i, kLength, cell(lengthText(r.length)));
        auto* count = cell(QString::number(r.count), true);
        count->setData(Qt::UserRole, r.count);
        m_grid->setItem(i, kCount, count);
    }
    m_filling = false;
}

void Tfrm_remnantStock::countEdited(int row)
{
    QTableWidgetItem* item = m_grid->item(row, kCount);
    if (!m_editable) {
        RefreshGrid();
        return;
    }
    bool ok = false;
    const int count = item->text().trimmed().toInt(&ok);
    if (!ok || count < 0) {
        m_ctx.prompt.information(kNotANumberText.arg(QStringLiteral("数量")));
        m_filling = true;
        item->setText(item->data(Qt::UserRole).toString());
        m_filling = false;
        return;
    }
    try {
        setRemnantCount(m_ctx.dm, m_grid->item(row, kCategory)->data(Qt::UserRole).toInt(), count);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
    }
    RefreshGrid();
}

void Tfrm_remnantStock::addClick()
{
    if (!m_editable)
        return;
    if (m_model->currentIndex() < 0) {
        m_ctx.prompt.information(QStringLiteral("型号不能为空"));
        return;
    }
    const QString colour = m_colour->currentText().trimmed();
    if (colour.isEmpty()) {
        m_ctx.prompt.information(QStringLiteral("颜色不能为空"));
        m_colour->setFocus();
        return;
    }
    bool ok = false;
    const double length = m_length->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(length) || length <= 0) {
        m_ctx.prompt.information(kNotPositiveText.arg(QStringLiteral("长度")));
        m_length->setFocus();
        return;
    }
    const int count = m_count->text().trimmed().toInt(&ok);
    if (!ok || count <= 0) {
        m_ctx.prompt.information(kNotACountText.arg(QStringLiteral("数量")));
        m_count->setFocus();
        return;
    }
    try {
        addRemnants(m_ctx.dm, m_model->currentData().toInt(), colour, length, count);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    RefreshGrid();
}

void Tfrm_remnantStock::deleteClick()
{
    if (!m_editable)
        return;
    const int row = m_grid->currentRow();
    if (m_grid->rowCount() == 0 || row < 0) {
        m_ctx.prompt.information(kNoRecordText);
        return;
    }
    if (!m_ctx.prompt.question(kConfirmDeleteRemnantText))
        return;
    try {
        deleteRemnant(m_ctx.dm, m_grid->item(row, kCategory)->data(Qt::UserRole).toInt());
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
    }
    RefreshGrid();
}
