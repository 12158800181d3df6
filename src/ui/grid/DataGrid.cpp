/*
 * Shows a RecordSet in a read-only table view. RecordModel maps each GridColumn to a record column
 * by field name and supplies display text and an optional per-row text colour. DataGrid adds
 * current-record access, a reload that keeps the user's place, and column fitting. Column widths
 * follow the widest text measured per column: MeasuringDelegate records every painted cell, and
 * FitGridColumns also measures the rows on screen before it sets the widths. Selection is whole
 * rows, one at a time, and both click and activation emit cellClicked with the row.
 */
#include "DataGrid.h"

#include <QStyle>
#include <QStyledItemDelegate>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>

class RecordModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The column map depends on both the columns and the record fields, so both setters rebuild it
    // inside the model reset.
    void setColumns(const QList<GridColumn>& columns)
    {
        beginResetModel();
        m_columns = columns;
        mapColumns();
        endResetModel();
    }
    void setRecords(RecordSet records)
    {
        beginResetModel();
        m_records = std::move(records);
        mapColumns();
        endResetModel();
    }
    const RecordSet& records() const { return m_records; }
    const GridColumn& column(int c) const { return m_columns.at(c); }
    void setRowColor(std::function<QColor(const RecordSet&, int)> f) { m_rowColor = std::move(f); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_records.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole) {
            // A grid column mapped to -1, such as one with an empty field, shows empty text.
            const int src = m_sourceColumn.value(index.column(), -1);
            return src < 0 ? QString() : displayText(m_records.rows.at(index.row()).at(src));
        }
        // The callback receives the whole record set and the row, so it can choose a colour from
        // any field; every cell of that row gets the same colour.
        if (role == Qt::ForegroundRole && m_rowColor)
            return m_rowColor(m_records, index.row());
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return section < m_columns.size() ? m_columns.at(section).caption : QString();
        return {};
    }

private:
    // Grid column -> record column, looked up once per load.
    void mapColumns()
    {
        m_sourceColumn.clear();
        for (int c = 0; c < m_columns.size(); ++c)
            m_sourceColumn.push_back(m_columns.at(c).field.isEmpty() ? -1 : m_records.column(m_columns.at(c).field));
    }

    QList<GridColumn> m_columns;
    QVector<int> m_sourceColumn;
    RecordSet m_records;
    std::function<QColor(const RecordSet&, int)> m_rowColor;
};


namespace {

// Rows a grid that has not been laid out yet counts as its screen.
constexpr int kUnlaidRows = 40;

// Keeps the widest text drawn per column, for FitGridColumns.
class MeasuringDelegate : public QStyledItemDelegate {
public:
    explicit MeasuringDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Only painted cells are measured. Widths can therefore grow as the user scrolls, and the
        // next FitGridColumns call picks up the wider texts.
        m_grid->MeasureGridCell(index.column(), index.data(Qt::DisplayRole).toString());
    }

private:
    DataGrid* m_grid;
};

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new RecordModel(this))
{
    setModel(m_model);
    setItemDelegate(new MeasuringDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    // Rows have a fixed height of the font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) { emit cellClicked(i.row()); });
    connect(this, &QTableView::activated, this, [this](const QModelIndex& i) { emit cellClicked(i.row()); });
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
    // The measured widths are dropped when the columns change, because the indices now name
    // different columns. New records keep them, so widths never shrink across reloads.
    m_widest.clear();
}

void DataGrid::setRecords(RecordSet records)
{
    m_model->setRecords(std::move(records));
    // m_loaded records that records were set at least once; replaceRecords and FitGridColumns
    // depend on it.
    m_loaded = true;
}

bool DataGrid::replaceRecords(RecordSet records, const QString& keyField)
{
    const RecordSet& shown = m_model->records();
    // When the fields and rows are identical, nothing is touched and false is returned, so a
    // refresh that finds no change leaves the selection and scroll position alone. The first load
    // always goes through.
    if (m_loaded && records.fields == shown.fields && records.rows == shown.rows)
        return false;
    // Before the swap, the grid remembers the current row's key, the current column, the keys of
    // every selected row and both scroll positions. Rows are matched afterwards by the text of
    // keyField, not by their position.
    const int currentRow = currentRecord();
    const QString currentKey = currentRow >= 0 ? shown.text(currentRow, keyField) : QString();
    const int currentColumn = std::max(0, currentIndex().column());
    QSet<QString> selectedKeys;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        selectedKeys.insert(shown.text(i.row(), keyField));
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();

    setRecords(std::move(records));
    // The scroll bars take the new row count before they are set back.
    executeDelayedItemsLayout();
    const RecordSet& now = m_model->records();
    int row = -1;
    for (int r = 0; r < now.rowCount() && row < 0; ++r)
        if (now.text(r, keyField) == currentKey)
            row = r;
    // If the current key is gone, the same row index is kept, clamped to the last row. For
    // example, current row 7 in a new set of 5 rows becomes row 4. With no previous current row,
    // or an empty new set, no row is current.
    if (row < 0 && currentRow >= 0 && now.rowCount() > 0)
        row = std::min(currentRow, now.rowCount() - 1);
    // The current row is always part of the selection.
    if (row >= 0 && !selectedKeys.contains(now.text(row, keyField)))
        selectedKeys.insert(now.text(row, keyField));
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    for (int r = 0; r < now.rowCount(); ++r)
        if (selectedKeys.contains(now.text(r, keyField)))
            selection.select(m_model->index(r, 0), m_model->index(r, lastColumn));
    // NoUpdate moves the current index without touching the selection. The ClearAndSelect that
    // follows then replaces the selection, so rows whose keys vanished drop out of it.
    if (row >= 0)
        selectionModel()->setCurrentIndex(m_model->index(row, std::min(currentColumn, lastColumn)),
                                          QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
    viewport()->update();
    return true;
}

void DataGrid::clearRecords()
{
    // The field list is kept, so the column map still resolves against the empty set.
    setRecords(RecordSet{m_model->records().fields, {}});
}

const RecordSet& DataGrid::records() const
{
    return m_model->records();
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

int DataGrid::currentRecord() const
{
    if (rowCount() == 0)
        return -1;
    const QModelIndex i = currentIndex();
    // A non-empty grid with no valid current index counts as being on row 0, so currentValue and
    // currentText then read the first row.
    return i.isValid() ? i.row() : 0;
}

void DataGrid::setCurrentRecord(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex i = m_model->index(row, 0);
    setCurrentIndex(i);
    scrollTo(i);
}

QVariant DataGrid::currentValue(const QString& field) const
{
    return records().value(currentRecord(), field);
}

QString DataGrid::currentText(const QString& field) const
{
    return records().text(currentRecord(), field);
}

void DataGrid::setRowColor(std::function<QColor(const RecordSet&, int)> color)
{
    m_model->setRowColor(std::move(color));
}

void DataGrid::FitGridColumns(int margin)
{
    if (!m_loaded)
        return;
    // The rows on screen count as drawn even before they are painted; a grid
    // not laid out yet counts its first screenful.
    int first = 0;
    // Before layout, rows 0 to min(rowCount, 40)-1 are measured; for example, 100 rows gives rows
    // 0 to 39.
    int last = std::min(rowCount(), kUnlaidRows) - 1;
    const int height = viewport()->height();
    if (height > 0 && rowCount() > 0) {
        first = std::max(0, rowAt(0));
        // rowAt gives -1 when the bottom of the viewport lies below the last row; for example, 3
        // rows in a tall view measure rows 0 to 2.
        last = rowAt(height - 1);
        if (last < 0)
            last = rowCount() - 1;
    }
    for (int row = first; row <= last; ++row)
        for (int c = 0; c < m_model->columnCount(); ++c)
            MeasureGridCell(c, m_model->index(row, c).data().toString());

    const QFontMetrics titleMetrics(horizontalHeader()->font());
    // The padding is the focus-frame margin plus one pixel, on each side; a margin of 2 gives 6
    // pixels.
    const int cellPad = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        // A column with no field is sized by its header alone. Otherwise the width is the larger
        // of the widest text plus padding and the header's size hint, plus margin.
        const int text = m_model->column(c).field.isEmpty() ? 0 : m_widest.value(c, 0) + cellPad;
        setColumnWidth(c, std::max(text, horizontalHeader()->sectionSizeHint(c)) + margin);
    }
    viewport()->update();
}

void DataGrid::MeasureGridCell(int column, const QString& text)
{
    int& widest = m_widest[column];
    // operator[] starts a new column at 0. Text is measured with the grid's font, not the
    // header's.
    widest = std::max(widest, fontMetrics().horizontalAdvance(text));
}
