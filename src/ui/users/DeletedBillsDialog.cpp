#include "DeletedBillsDialog.h"

#include "data/RecordSet.h"
#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"
#include "work/BillVersions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QStringList kColumns{QStringLiteral("工程"), QStringLiteral("序号"), QStringLiteral("长度"),
                           QStringLiteral("总高"), QStringLiteral("榀数"), QStringLiteral("颜色"),
                           QStringLiteral("删除时间"), QStringLiteral("删除人"), QStringLiteral("原编号"),
                           QStringLiteral("类型")};

QString billText(const BillVersion& v, const char* column)
{
    return displayText(v.snapshot.bill.value(QString::fromLatin1(column))).trimmed();
}

} // namespace

DeletedBillsDialog::DeletedBillsDialog(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_grid(new QTableWidget(0, int(kColumns.size()), this))
    , m_restore(new QPushButton(QStringLiteral("恢复"), this))
{
    setObjectName(QStringLiteral("frm_deletedBills"));
    setWindowTitle(QStringLiteral("已删除的下料单"));
    m_grid->setHorizontalHeaderLabels(kColumns);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(m_restore, &QPushButton::clicked, this, &DeletedBillsDialog::restoreClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(900, 480);
    load();
}

QString DeletedBillsDialog::pieceKind(const BillVersion& v) const
{
    if (v.pieceVersion == 0)
        return QStringLiteral("下料单");
    int rows = 0;
    try {
        for (const BillVersion& w : pieceVersionRows(m_ctx.dm, v.pieceVersion))
            rows += w.reason == kVersionDeleted && w.deletion == w.versionID ? 1 : 0;
    } catch (const DbError&) {
        rows = 0;
    }
    const QString piece = QStringLiteral("转角下料单 %1").arg(billText(v, "conerSetNum"));
    return rows > 0 ? piece + QStringLiteral("（%1 段）").arg(rows) : piece;
}

void DeletedBillsDialog::load()
{
    try {
        m_bills = deletedBills(m_ctx.dm);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    m_grid->setRowCount(int(m_bills.size()));
    m_kinds.clear();
    for (int row = 0; row < m_bills.size(); ++row) {
        const BillVersion& v = m_bills[row];
        m_kinds << pieceKind(v);
        const QStringList cells{v.projectName.isEmpty() ? QStringLiteral("(已删除的工程 %1)").arg(v.projectID)
                                                        : v.projectName,
                                billText(v, "SuitOrderNum"), billText(v, "Guardraillen"),
                                billText(v, "GuardrailHeight"), billText(v, "GuardrailPin"),
                                billText(v, "GuardrailColor"),
                                v.savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), v.logname,
                                QString::number(v.detailBillID), m_kinds.last()};
        for (int col = 0; col < cells.size(); ++col)
            m_grid->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    m_grid->resizeColumnsToContents();
    if (!m_bills.isEmpty())
        m_grid->selectRow(0);
    m_restore->setEnabled(!m_bills.isEmpty());
}

void DeletedBillsDialog::restoreClick()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_bills.size())
        return;
    const BillVersion& v = m_bills[row];
    const QString what = v.pieceVersion == 0 ? QStringLiteral("下料单 %1").arg(billText(v, "SuitOrderNum"))
                                             : m_kinds.value(row);
    if (!m_ctx.prompt.question(QStringLiteral("恢复%1吗？").arg(what)))
        return;
    const BillSaveResult r = restoreDeletedBill(m_ctx.dm, v.versionID, m_ctx.makeStore);
    if (r.messageIsError) {
        m_ctx.prompt.error(r.message);
        return;
    }
    m_ctx.prompt.information(r.message);
    ++m_restoredCount;
    load();
}
