#include "Tfrm_storeSweep.h"

#include "AppContext.h"
#include "BusyWindow.h"
#include "prompt/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString kindText(const QString& kind)
{
    if (kind == QLatin1String("diagramWithoutBill"))
        return QStringLiteral("无主分栏图");
    if (kind == QLatin1String("billWithoutDiagram"))
        return QStringLiteral("缺少分栏图的下料单");
    if (kind == QLatin1String("documentWithoutFile"))
        return QStringLiteral("缺少文件的文档");
    return QStringLiteral("无主文档文件");
}

QString outcomeText(const SweepFinding& f)
{
    if (f.deleted)
        return QStringLiteral("已删除");
    if (f.redrawn)
        return QStringLiteral("已重画");
    return f.problem;
}

QString keyText(const SweepFinding& f)
{
    if (f.DetailBillID > 0)
        return QStringLiteral("下料单 %1（工程 %2，序号 %3）").arg(f.DetailBillID).arg(f.projectID).arg(f.SuitOrderNum);
    if (f.mapDocumentID > 0)
        return QStringLiteral("文档 %1（工程 %2）").arg(f.mapDocumentID).arg(f.projectID);
    return {};
}

} // namespace

Tfrm_storeSweep::Tfrm_storeSweep(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_counts(new QLabel(this))
    , m_grid(new QTableWidget(0, 4, this))
{
    setWindowTitle(QStringLiteral("文件存储清理"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString& text, void (Tfrm_storeSweep::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(text);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("检查"), &Tfrm_storeSweep::checkClick);
    button(QStringLiteral("删除无主文件"), &Tfrm_storeSweep::deleteClick);
    button(QStringLiteral("重画缺少的分栏图"), &Tfrm_storeSweep::redrawClick);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_counts->setWordWrap(true);
    layout->addWidget(m_counts);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("类别"), QStringLiteral("文件"), QStringLiteral("记录"),
                                       QStringLiteral("处理结果")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setVisible(false);
    layout->addWidget(m_grid, 1);
}

void Tfrm_storeSweep::checkClick()
{
    run({});
}

void Tfrm_storeSweep::deleteClick()
{
    if (!m_ctx.prompt.question(QStringLiteral("删除操作是不可逆的、确定要删除选择的记录吗?")))
        return;
    SweepOptions options;
    options.deleteFiles = true;
    run(options);
}

void Tfrm_storeSweep::redrawClick()
{
    SweepOptions options;
    options.redraw = true;
    run(options);
}

void Tfrm_storeSweep::run(const SweepOptions& options)
{
    {
        BusyWindow busy(window());
        m_report = sweepStore(m_ctx.dm, m_ctx.makeStore, options);
    }
    showReport();
    if (!m_report.ok)
        m_ctx.prompt.error(m_report.message);
}

void Tfrm_storeSweep::showReport()
{
    m_counts->setText(m_report.message);
    m_grid->setRowCount(int(m_report.findings.size()));
    for (int row = 0; row < m_report.findings.size(); ++row) {
        const SweepFinding& f = m_report.findings[row];
        const QStringList cells = {kindText(f.kind), f.file, keyText(f), outcomeText(f)};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    m_grid->resizeColumnsToContents();
}
