#include "BillVersionsDialog.h"

#include "data/Audit.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "prompt/Prompt.h"
#include "store/StoreNames.h"
#include "ui/shell/AppContext.h"
#include "work/BillVersions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QColor kChangedColour(255, 226, 140);
constexpr int kChangedRole = Qt::UserRole + 1;

// The rows: every bill column an editor box shows, then the results.
struct VersionRow {
    QString caption;
    std::function<QString(const BillSnapshot&, const QString& diagram)> value;
};

QList<VersionRow> versionRows()
{
    QList<VersionRow> rows;
    for (const ColumnDef& c : tableDef(QStringLiteral("DetailBill")).columns) {
        const QString caption = auditColumnLabel(QStringLiteral("DetailBill"), c.name);
        if (caption == c.name)
            continue;   // a column no box shows (keys, widths, the time)
        rows.append({caption, [name = c.name](const BillSnapshot& s, const QString&) {
                         return displayText(s.bill.value(name)).trimmed();
                     }});
    }
    static const char* const materials[] = {"扶手", "立柱", "横杆", "竖杆", "玻璃"};
    for (int i = 0; i < 5; ++i) {
        for (const auto& [suffix, column] : {std::pair{"尺寸", "Size"}, std::pair{"数量", "count"}}) {
            rows.append({QString::fromUtf8(materials[i]) + QString::fromUtf8(suffix),
                         [i, column = QString::fromLatin1(column)](const BillSnapshot& s, const QString&) {
                             return i < s.results.size() ? displayText(s.results[i].value(column)).trimmed()
                                                         : QString();
                         }});
        }
    }
    rows.append({QStringLiteral("规范检查"), [](const BillSnapshot& s, const QString&) {
                     QStringList lines;
                     for (const StoredFinding& f : s.findings)
                         lines << f.text;
                     return lines.join(QStringLiteral("；"));
                 }});
    rows.append({QStringLiteral("分栏图"), [](const BillSnapshot&, const QString& diagram) { return diagram; }});
    return rows;
}

} // namespace

BillVersionsDialog::BillVersionsDialog(AppContext& ctx, int detailBillID, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_billID(detailBillID)
    , m_grid(new QTableWidget(this))
    , m_note(new QLabel(this))
    , m_restore(new QPushButton(QStringLiteral("恢复所选版本"), this))
{
    setObjectName(QStringLiteral("frm_billVersions"));
    setWindowTitle(QStringLiteral("历史版本"));
    m_grid->setObjectName(QStringLiteral("versionsGrid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectColumns);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setDefaultSectionSize(150);
    m_restore->setObjectName(QStringLiteral("restoreVersion"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(m_restore, &QPushButton::clicked, this, &BillVersionsDialog::restoreClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this,
            [this] { m_restore->setEnabled(selectedColumn() > 0); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_note, 1);
    buttons->addWidget(m_restore);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(1000, 720);
    load();
}

void BillVersionsDialog::load()
{
    BillSnapshot now;
    try {
        now = readBillSnapshot(m_ctx.dm, m_billID);
        m_versions = billVersions(m_ctx.dm, m_billID);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    std::reverse(m_versions.begin(), m_versions.end());   // newest first, beside the bill now

    const QList<VersionRow> rows = versionRows();
    m_grid->clear();
    m_grid->setRowCount(int(rows.size()));
    m_grid->setColumnCount(int(m_versions.size()) + 1);
    QStringList headers{QStringLiteral("当前")};
    for (const BillVersion& v : m_versions)
        headers << QStringLiteral("版本 %1 (%2)\n%3 %4")
                       .arg(v.versionNo)
                       .arg(v.reason, v.savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), v.logname);
    m_grid->setHorizontalHeaderLabels(headers);
    QStringList captions;
    for (const VersionRow& r : rows)
        captions << r.caption;
    m_grid->setVerticalHeaderLabels(captions);

    // Column 0 is the bill now; the columns after it go back in time.
    QList<std::pair<const BillSnapshot*, QString>> columns{{&now, StoreNames::billDiagramName(m_billID)}};
    for (const BillVersion& v : m_versions)
        columns.append({&v.snapshot, v.diagramName});
    for (int row = 0; row < rows.size(); ++row) {
        for (int col = 0; col < columns.size(); ++col) {
            const QString text = rows[row].value(*columns[col].first, columns[col].second);
            auto* item = new QTableWidgetItem(text);
            // Changed by this version: it differs from the one before it.
            // The diagram is a new file each time: its name says nothing.
            const bool changed = col + 1 < columns.size() && rows[row].caption != QStringLiteral("分栏图")
                && text != rows[row].value(*columns[col + 1].first, columns[col + 1].second);
            item->setData(kChangedRole, changed);
            if (changed) {
                item->setBackground(kChangedColour);
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setToolTip(QStringLiteral("与前一版本不同"));
            }
            m_grid->setItem(row, col, item);
        }
    }
    m_grid->resizeRowsToContents();
    m_note->setText(m_versions.isEmpty() ? QStringLiteral("这张下料单还没有历史版本")
                                         : QStringLiteral("共 %1 个历史版本；着色的格子是该版本改动过的内容")
                                               .arg(m_versions.size()));
    m_restore->setEnabled(selectedColumn() > 0);
}

int BillVersionsDialog::selectedColumn() const
{
    const QList<QTableWidgetItem*> items = m_grid->selectedItems();
    return items.isEmpty() ? -1 : items.first()->column();
}

bool BillVersionsDialog::isMarked(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item && item->data(kChangedRole).toBool();
}

void BillVersionsDialog::restoreClick()
{
    const int column = selectedColumn();
    if (column < 1 || column > m_versions.size())
        return;
    const BillVersion& v = m_versions[column - 1];
    if (!m_ctx.prompt.question(QStringLiteral("把下料单恢复到版本 %1 吗？现在的内容会保存为新的历史版本。").arg(v.versionNo)))
        return;
    const BillSaveResult r = restoreBillVersion(m_ctx.dm, m_billID, v.versionID, m_ctx.makeStore);
    if (r.messageIsError) {
        m_ctx.prompt.error(r.message);
        return;
    }
    m_ctx.prompt.information(r.message);
    m_restored = true;
    load();
}
