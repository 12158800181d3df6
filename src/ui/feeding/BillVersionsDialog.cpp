/*
 * Shows the current state of one bill, or of a corner piece made of several bill rows, beside its
 * saved versions, one grid column per state: column 0 is the state now and the columns after it go
 * back in time. The constructor used picks the subject: a non-zero m_billID means a bill,
 * otherwise the project and m_conerSetNum name a piece. build lays out the widgets and calls load;
 * load has read gather a list of row snapshots and a diagram name per column, turns versionRows
 * into grid rows and marks each cell that differs from the one to its right. restoreClick restores
 * the version of the selected column through the work layer and loads again; m_versions, filled by
 * read, maps grid column i + 1 to version i.
 */
#include "BillVersionsDialog.h"

#include "data/Audit.h"
#include "data/CornerPiece.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "prompt/Prompt.h"
#include "store/StoreNames.h"
#include "ui/shell/AppContext.h"
#include "work/BillVersions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QColor kChangedColour(255, 226, 140);
// A marked cell stores true under this role; isMarked reads the role, not the colour.
constexpr int kChangedRole = Qt::UserRole + 1;

// The rows: every bill column an editor box shows, then the results and
// the findings; the diagram is a row of its own.
struct VersionRow {
    QString caption;
    // Produces the cell text of this row from one row snapshot.
    std::function<QString(const BillSnapshot&)> value;
};

QList<VersionRow> versionRows()
{
    QList<VersionRow> rows;
    for (const ColumnDef& c : tableDef(QStringLiteral("DetailBill")).columns) {
        const QString caption = auditColumnLabel(QStringLiteral("DetailBill"), c.name);
        // A label equal to the raw column name is taken to mean no box shows the column, and the
        // row is left out.
        if (caption == c.name)
            continue;   // a column no box shows (keys, widths, the time)
        rows.append({caption, [name = c.name](const BillSnapshot& s) {
                         return displayText(s.bill.value(name)).trimmed();
                     }});
    }
    static const char* const materials[] = {"扶手", "立柱", "横杆", "竖杆", "玻璃"};
    // Five materials with a size and a count each give ten rows; material i reads result i, so a
    // snapshot with three results shows empty text for the last two materials.
    for (int i = 0; i < 5; ++i) {
        for (const auto& [suffix, column] : {std::pair{"尺寸", "Size"}, std::pair{"数量", "count"}}) {
            rows.append({QString::fromUtf8(materials[i]) + QString::fromUtf8(suffix),
                         [i, column = QString::fromLatin1(column)](const BillSnapshot& s) {
                             return i < s.results.size() ? displayText(s.results[i].value(column)).trimmed()
                                                         : QString();
                         }});
        }
    }
    rows.append({QStringLiteral("规范检查"), [](const BillSnapshot& s) {
                     QStringList lines;
                     for (const StoredFinding& f : s.findings)
                         lines << f.text;
                     // All findings of a row share one cell, joined by a full-width semicolon.
                     return lines.join(QStringLiteral("；"));
                 }});
    return rows;
}

// One grid row: its caption and its text in every column.
struct GridRow {
    QString caption;
    QStringList texts;
    bool isDiagram = false;
    // True when there are at least two texts and not all equal the first, e.g. {"a","a","b"}
    // counts 2 of 3 and differs; a single column never differs.
    bool differs() const { return texts.size() > 1 && texts.count(texts.first()) != texts.size(); }
};

} // namespace

BillVersionsDialog::BillVersionsDialog(AppContext& ctx, int detailBillID, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_billID(detailBillID)
    , m_grid(new QTableWidget(this))
    , m_note(new QLabel(this))
    , m_restore(new QPushButton(QStringLiteral("恢复所选版本"), this))
{
    // m_projectID stays 0; the non-zero bill id selects the bill path everywhere.
    build();
}

BillVersionsDialog::BillVersionsDialog(AppContext& ctx, int projectID, QString conerSetNum, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_projectID(projectID)
    , m_conerSetNum(std::move(conerSetNum))
    , m_grid(new QTableWidget(this))
    , m_note(new QLabel(this))
    , m_restore(new QPushButton(QStringLiteral("恢复所选版本"), this))
{
    // m_billID stays 0, which selects the piece path in read, load and restoreClick.
    build();
}

void BillVersionsDialog::build()
{
    setObjectName(QStringLiteral("frm_billVersions"));
    setWindowTitle(m_billID ? QStringLiteral("历史版本") : QStringLiteral("历史版本 - 转角下料单 %1").arg(m_conerSetNum));
    m_grid->setObjectName(QStringLiteral("versionsGrid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selection is by whole column because a column is a version; single selection leaves one
    // column for selectedColumn.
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

bool BillVersionsDialog::read(QList<QList<BillSnapshot>>* columns, QStringList* diagrams)
{
    try {
        if (m_billID) {
            m_rowIDs = {m_billID};
            m_versions = billVersions(m_ctx.dm, m_billID);
            std::reverse(m_versions.begin(), m_versions.end());   // newest first, beside the bill now
            // A bill has one row, so each column holds a single snapshot.
            columns->append({readBillSnapshot(m_ctx.dm, m_billID)});
            diagrams->append(StoreNames::billDiagramName(m_billID));
            for (const BillVersion& v : m_versions) {
                columns->append({v.snapshot});
                diagrams->append(v.diagramName);
            }
            return true;
        }
        m_rowIDs.clear();
        QList<BillSnapshot> now;
        // The current rows fix m_rowIDs and with it the segment order of every column.
        for (const CornerPieceRow& row : cornerPieceRows(m_ctx.dm, m_projectID, m_conerSetNum)) {
            m_rowIDs << row.DetailBillID;
            now << readBillSnapshot(m_ctx.dm, row.DetailBillID);
        }
        columns->append(now);
        diagrams->append(StoreNames::cornerDiagramName(m_projectID, m_conerSetNum));
        // A piece version: the rows one change kept, by the rows shown now;
        // its first kept row stands for it. Newest first.
        QMap<qint64, QList<BillVersion>> byPiece;
        // QMap keeps keys in ascending order; the loop below walks them from the largest key down.
        for (const BillVersion& v : cornerPieceVersions(m_ctx.dm, m_rowIDs))
            byPiece[v.pieceVersion] << v;
        m_versions.clear();
        for (auto it = byPiece.constEnd(); it != byPiece.constBegin();) {
            --it;
            // Rows a piece version did not keep stay default snapshots, which load shows with the
            // texts they give.
            QList<BillSnapshot> rows(m_rowIDs.size());
            for (const BillVersion& w : it.value())
                rows[m_rowIDs.indexOf(w.detailBillID)] = w.snapshot;
            columns->append(rows);
            diagrams->append(it.value().first().diagramName);
            // The first kept row stands for the whole piece version in the header and in a
            // restore.
            m_versions << it.value().first();
        }
        return true;
    } catch (const DbError& e) {
        // On a database error load leaves the grid as it was.
        m_ctx.prompt.error(e.userText());
        return false;
    }
}

void BillVersionsDialog::load()
{
    QList<QList<BillSnapshot>> columns;
    QStringList diagrams;
    if (!read(&columns, &diagrams))
        return;

    // A piece shows each segment's rows that differ somewhere, and its 序号.
    const bool piece = m_billID == 0;
    const QList<VersionRow> boxes = versionRows();
    QList<GridRow> rows;
    // One segment per current row; a bill has exactly one.
    for (qsizetype seg = 0; seg < m_rowIDs.size(); ++seg) {
        for (const VersionRow& box : boxes) {
            // A piece caption carries the segment number, e.g. segment 0 of a box gives "第1段"
            // before its caption.
            GridRow row{piece ? QStringLiteral("第%1段 %2").arg(seg + 1).arg(box.caption) : box.caption, {}};
            for (const QList<BillSnapshot>& column : columns)
                row.texts << (seg < column.size() ? box.value(column[seg]) : QString());
            // A bill keeps every row; a piece keeps rows that differ somewhere plus its
            // SuitOrderNum row, so each segment shows at least its number.
            if (!piece || row.differs() || box.caption == auditColumnLabel(QStringLiteral("DetailBill"), QStringLiteral("SuitOrderNum")))
                rows << row;
        }
    }
    // The diagram names fill the last row; isDiagram keeps them from being marked.
    rows << GridRow{QStringLiteral("分栏图"), diagrams, true};

    m_grid->clear();
    m_grid->setRowCount(int(rows.size()));
    m_grid->setColumnCount(int(columns.size()));
    // One header per column: "当前", then each version's number, reason, save time and login name,
    // matching the columns read appended.
    QStringList headers{QStringLiteral("当前")};
    for (const BillVersion& v : m_versions)
        headers << QStringLiteral("版本 %1 (%2)\n%3 %4")
                       .arg(v.versionNo)
                       .arg(v.reason, v.savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), v.logname);
    m_grid->setHorizontalHeaderLabels(headers);
    QStringList captions;
    for (const GridRow& r : rows)
        captions << r.caption;
    m_grid->setVerticalHeaderLabels(captions);

    // Column 0 is the bill now; the columns after it go back in time.
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList& texts = rows[row].texts;
        for (int col = 0; col < texts.size(); ++col) {
            auto* item = new QTableWidgetItem(texts[col]);
            // Changed by this version: it differs from the one before it.
            // The diagram is a new file each time: its name says nothing.
            const bool changed = col + 1 < texts.size() && !rows[row].isDiagram && texts[col] != texts[col + 1];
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
    const QString none = piece ? QStringLiteral("这张转角下料单还没有历史版本") : QStringLiteral("这张下料单还没有历史版本");
    m_note->setText(m_versions.isEmpty() ? none
                                         : QStringLiteral("共 %1 个历史版本；着色的格子是该版本改动过的内容")
                                               .arg(m_versions.size()));
    // Re-evaluated because clear() replaced every item along with the selection.
    m_restore->setEnabled(selectedColumn() > 0);
}

int BillVersionsDialog::selectedColumn() const
{
    const QList<QTableWidgetItem*> items = m_grid->selectedItems();
    // Column selection puts all selected items in one column, so the first item's column serves.
    return items.isEmpty() ? -1 : items.first()->column();
}

bool BillVersionsDialog::isMarked(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row, column);
    // A position with no item reads as unmarked.
    return item && item->data(kChangedRole).toBool();
}

void BillVersionsDialog::restoreClick()
{
    const int column = selectedColumn();
    // Guards against no selection, column 0 (the state now) and columns past the versions.
    if (column < 1 || column > m_versions.size())
        return;
    const BillVersion& v = m_versions[column - 1];
    const QString noun = m_billID ? QStringLiteral("下料单") : QStringLiteral("转角下料单");
    if (!m_ctx.prompt.question(
            QStringLiteral("把%1恢复到版本 %2 吗？现在的内容会保存为新的历史版本。").arg(noun).arg(v.versionNo)))
        return;
    const BillSaveResult r =
        m_billID ? restoreBillVersion(m_ctx.dm, m_billID, v.versionID, m_ctx.makeStore)
                 : restoreCornerVersion(m_ctx.dm, m_projectID, m_conerSetNum, v.pieceVersion, m_ctx.makeStore);
    if (r.messageIsError) {
        m_ctx.prompt.error(r.message);
        return;
    }
    m_ctx.prompt.information(r.message);
    // Tells the calling editor to show the bill again; the reload shows the restored state as the
    // new current column.
    m_restored = true;
    load();
}
