#include "Tfrm_billBindParts.h"

#include "data/Bindings.h"
#include "data/BaseData.h"
#include "prompt/Prompt.h"
#include "ui/basedata/BaseDataUi.h"
#include "ui/shell/AppContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

Tfrm_billBindParts::Tfrm_billBindParts(AppContext& ctx, int detailBillID, const QString& guardrailsize,
                                       QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_billID(detailBillID)
    , m_name(new QLineEdit(this))
    , m_types(new QTreeWidget(this))
    , m_parts(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("护栏:") + guardrailsize + QStringLiteral("手动绑定配件及造型"));
    resize(820, 520);

    auto* bind = new QPushButton(QStringLiteral("绑定"), this);
    m_types->setHeaderHidden(true);
    m_parts->setColumnCount(4);
    m_parts->setHeaderLabels({QStringLiteral("配件名称"), QStringLiteral("配件规格"), QStringLiteral("备注"),
                              QStringLiteral("ID")});
    m_parts->setRootIsDecorated(false);
    m_parts->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    basedata_ui::layOutPartsPicker(this, m_name, bind, m_types, m_parts);


    connect(m_types, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    connect(m_name, &QLineEdit::textChanged, this, &Tfrm_billBindParts::nameChanged);
    connect(bind, &QPushButton::clicked, this, &Tfrm_billBindParts::bindClick);

    buildTypeTree();
    showParts(std::nullopt, {});
}

void Tfrm_billBindParts::buildTypeTree()
{
    if (const auto types = listPartTypes(m_ctx.dm))   // a failed read has been reported
        basedata_ui::fillTree(m_types, QStringLiteral("配件类别"), *types);
}

void Tfrm_billBindParts::showParts(std::optional<int> typeID, const QString& name)
{
    RecordSet parts;
    try {
        parts = unboundParts(m_ctx.dm, m_billID, typeID, name);
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
        return;
    }
    m_parts->clear();
    for (int r = 0; r < parts.rowCount(); ++r) {
        auto* row = new QTreeWidgetItem(m_parts, {parts.text(r, "partsName"), parts.text(r, "PartsModel"),
                                                  parts.text(r, "Remark"), parts.text(r, "partsID")});
        row->setCheckState(0, Qt::Unchecked);
    }
}

void Tfrm_billBindParts::TreeView1Click(QTreeWidgetItem* item)
{
    if (!basedata_ui::nodeId(item))
        return;   // the root lists nothing of its own
    showParts(basedata_ui::nodeId(item), {});
}

void Tfrm_billBindParts::nameChanged()
{
    showParts(std::nullopt, m_name->text());
}

QList<int> Tfrm_billBindParts::listedPartIDs() const
{
    QList<int> ids;
    for (int i = 0; i < m_parts->topLevelItemCount(); ++i)
        ids << m_parts->topLevelItem(i)->text(kIdColumn).toInt();
    return ids;
}

void Tfrm_billBindParts::bindClick()
{
    QList<int> ticked;
    for (int i = 0; i < m_parts->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_parts->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            ticked << row->text(kIdColumn).toInt();
    }
    if (ticked.isEmpty()) {
        accept();
        return;
    }
    try {
        bindPartsToBill(m_ctx.dm, m_billID, ticked);
    } catch (const DbError&) {
        // Nothing was bound: the dialog stays open with its ticks to try again.
        m_ctx.prompt.error(kDbErrorText);
        return;
    }
    m_ctx.prompt.information(QStringLiteral("操作成功"));
    accept();
}
