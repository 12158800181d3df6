#include "Tfrm_cutOptimize.h"

#include "CutBarView.h"
#include "CutMessages.h"
#include "Tfrm_remnantStock.h"

#include "data/CuttingData.h"
#include "sheets/XlsxWriter.h"
#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"
#include "work/CutLabels.h"
#include "work/CutPlanPrint.h"
#include "work/CutPlanReport.h"
#include "work/ProjectCutting.h"
#include "work/SheetExport.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <algorithm>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>

namespace {

QTableWidget* makeTable(const QStringList& header, QWidget* parent)
{
    auto* t = new QTableWidget(0, int(header.size()), parent);
    t->setHorizontalHeaderLabels(header);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    return t;
}

QTableWidgetItem* readOnly(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setToolTip(text); // a text wider than its pane reads in full
    return item;
}

// The table's pane of its splitter as wide as its columns (up to three
// fifths of the splitter), so that long plan texts show whole.
void widenPaneToColumns(QTableWidget* t)
{
    auto* split = qobject_cast<QSplitter*>(t->parentWidget());
    if (!split || split->count() != 2 || split->indexOf(t) != 0)
        return;
    const int wanted =
        t->horizontalHeader()->length() + 2 * t->frameWidth() + t->verticalScrollBar()->sizeHint().width();
    const int total = split->width() - split->handleWidth();
    const int pane = std::min(wanted, total * 3 / 5);
    if (split->sizes().value(0) < pane)
        split->setSizes({pane, total - pane});
}

void setRowTexts(QTableWidget* t, int row, const QStringList& texts)
{
    for (int c = 0; c < texts.size(); ++c)
        t->setItem(row, c, readOnly(texts[c]));
}

// Comma-separated numbers; an empty text gives none. Nothing when a part is
// not a number above 0.
std::optional<QList<double>> numberList(const QString& text)
{
    QList<double> out;
    for (const QString& part : text.split(QRegularExpression("[,，]"), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v <= 0)
            return std::nullopt;
        out << v;
    }
    return out;
}

QString numberListText(const QList<double>& values)
{
    QStringList parts;
    for (double v : values)
        parts << lengthText(v);
    return parts.join(',');
}

enum StockColumn { kStockCategory, kStockModel, kStockLengths, kStockPrices };

} // namespace

Tfrm_cutOptimize::Tfrm_cutOptimize(AppContext& ctx, int projectID, const QString& projectName, QWidget* parent)
    : QDialog(parent),
      m_ctx(ctx),
      m_settingsEditable(Tfrm_remnantStock::workshopDataEditable(ctx)),
      m_projectID(projectID),
      m_projectName(projectName)
{
    setWindowTitle(QStringLiteral("开料优化 - %1").arg(projectName));
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(buildSettings());
    split->addWidget(buildResults());
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    m_progress = new QProgressBar(this);
    m_status = new QLabel(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_status);
    m_compute = new QPushButton(QStringLiteral("计算"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(m_compute, &QPushButton::clicked, this, &Tfrm_cutOptimize::computeClick);
    connect(m_cancel, &QPushButton::clicked, this, &Tfrm_cutOptimize::cancelClick);
    buttons->addWidget(m_compute);
    buttons->addWidget(m_cancel);
    const std::pair<QString, void (Tfrm_cutOptimize::*)()> actions[] = {
        {QStringLiteral("确认方案"), &Tfrm_cutOptimize::confirmClick},
        {QStringLiteral("导出"), &Tfrm_cutOptimize::exportClick},
        {QStringLiteral("打印"), &Tfrm_cutOptimize::printClick},
        {QStringLiteral("打印标签"), &Tfrm_cutOptimize::labelsClick},
        {QStringLiteral("余料库存"), &Tfrm_cutOptimize::remnantsClick},
        {QStringLiteral("关闭"), nullptr},
    };
    for (const auto& [caption, slot] : actions) {
        auto* b = new QPushButton(caption, this);
        if (slot)
            connect(b, &QPushButton::clicked, this, slot);
        else
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
        if (slot && slot != &Tfrm_cutOptimize::remnantsClick)
            m_idleOnly.append(b);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    setRunning(false);
    resize(1280, 800);

    loadSettings();
    loadStockTable();
}

Tfrm_cutOptimize::~Tfrm_cutOptimize()
{
    if (m_worker) {
        m_cancelRequested = true;
        m_worker->wait();
        delete m_worker;
    }
}

QWidget* Tfrm_cutOptimize::buildSettings()
{
    auto* box = new QGroupBox(QStringLiteral("设置"), this);
    auto* form = new QFormLayout;
    m_kerf = new QLineEdit(box);
    m_trim = new QLineEdit(box);
    m_minRemnant = new QLineEdit(box);
    m_timeLimit = new QLineEdit(box);
    m_labelWidth = new QLineEdit(box);
    m_labelHeight = new QLineEdit(box);
    m_useRemnants = new QCheckBox(QStringLiteral("先用余料库存"), box);
    m_useRemnants->setChecked(true);
    form->addRow(QStringLiteral("锯缝(mm)"), m_kerf);
    form->addRow(QStringLiteral("端头切除(mm)"), m_trim);
    form->addRow(QStringLiteral("最短余料(mm)"), m_minRemnant);
    form->addRow(QStringLiteral("每组限时(秒)"), m_timeLimit);
    form->addRow(QStringLiteral("标签宽(mm)"), m_labelWidth);
    form->addRow(QStringLiteral("标签高(mm)"), m_labelHeight);
    form->addRow(m_useRemnants);
    m_saveSettings = new QPushButton(QStringLiteral("保存设置"), box);
    connect(m_saveSettings, &QPushButton::clicked, this, &Tfrm_cutOptimize::saveSettingsClick);
    form->addRow(m_saveSettings);

    m_stock = makeTable({QStringLiteral("类别"), QStringLiteral("型号"), QStringLiteral("定尺长度(mm，空为6000)"),
                         QStringLiteral("单价(元/支)")},
                        box);
    m_stock->horizontalHeader()->setStretchLastSection(true);
    // The settings and stock lengths are the workshop's, not the project's.
    if (m_settingsEditable) {
        m_idleOnly.append(m_saveSettings);
    } else {
        form->addRow(new QLabel(kWorkshopDataReadOnlyText, box));
        for (QLineEdit* edit : {m_kerf, m_trim, m_minRemnant, m_timeLimit, m_labelWidth, m_labelHeight})
            edit->setReadOnly(true);
        m_stock->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_saveSettings->setEnabled(false);
    }
    auto* row = new QHBoxLayout(box);
    row->addLayout(form);
    row->addWidget(m_stock, 1);
    return box;
}

QWidget* Tfrm_cutOptimize::buildResults()
{
    auto* split = new QSplitter(Qt::Vertical, this);
    m_groups = makeTable(cutGroupHeader(), split);
    connect(m_groups, &QTableWidget::cellClicked, this, [this](int row, int) { groupClicked(row); });
    auto* lower = new QSplitter(Qt::Horizontal, split);
    m_patterns = makeTable({QStringLiteral("方案"), QStringLiteral("支数"), QStringLiteral("序号")}, lower);
    // The plan and order-number texts wrap in their columns rather than push
    // 支数 and 序号 out of sight.
    m_patterns->setWordWrap(true);
    m_patterns->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_patterns->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_patterns->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Rows follow their wrapped texts whenever the pane or its columns change width.
    m_patterns->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* scroll = new QScrollArea(lower);
    m_bars = new CutBarView(scroll);
    scroll->setWidget(m_bars);
    scroll->setWidgetResizable(true);
    lower->setStretchFactor(0, 2);
    lower->setStretchFactor(1, 3);
    split->addWidget(m_groups);
    split->addWidget(lower);
    return split;
}

void Tfrm_cutOptimize::loadSettings()
{
    try {
        const CutSettingsRow s = readCutSettings(m_ctx.dm);
        m_kerf->setText(lengthText(s.kerf));
        m_trim->setText(lengthText(s.trim));
        m_minRemnant->setText(lengthText(s.minRemnant));
        m_timeLimit->setText(lengthText(s.timeLimit));
        const LabelSizeRow label = readLabelSize(m_ctx.dm);
        m_labelWidth->setText(lengthText(label.width));
        m_labelHeight->setText(lengthText(label.height));
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
    }
}

// One row per model the project cuts, with the lengths it is bought in.
void Tfrm_cutOptimize::loadStockTable()
{
    m_stock->setRowCount(0);
    try {
        m_input = readProjectCutInput(m_ctx.dm, m_projectID);
        const QList<StockLengthRow> stored = readStockLengths(m_ctx.dm);
        QList<int> shown;
        for (const auto& g : m_input.groups) {
            if (shown.contains(g.mainmaterialID))
                continue;
            shown << g.mainmaterialID;
            QList<double> lengths, prices;
            bool allPriced = true;
            for (const auto& s : stored)
                if (s.mainmaterialID == g.mainmaterialID) {
                    lengths << s.length;
                    allPriced = allPriced && s.price.has_value();
                    prices << s.price.value_or(0);
                }
            const int row = m_stock->rowCount();
            m_stock->insertRow(row);
            m_stock->setItem(row, kStockCategory, readOnly(g.category));
            auto* model = readOnly(g.model);
            model->setData(Qt::UserRole, g.mainmaterialID);
            m_stock->setItem(row, kStockModel, model);
            m_stock->setItem(row, kStockLengths, new QTableWidgetItem(numberListText(lengths)));
            m_stock->setItem(row, kStockPrices, new QTableWidgetItem(allPriced ? numberListText(prices) : QString()));
        }
        m_stock->resizeColumnsToContents();
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
    }
}

bool Tfrm_cutOptimize::saveSettings()
{
    const auto number = [this](QLineEdit* edit, const QString& caption, bool positive) -> std::optional<double> {
        bool ok = false;
        const double v = edit->text().trimmed().toDouble(&ok);
        if (ok && std::isfinite(v) && (positive ? v > 0 : v >= 0))
            return v;
        m_ctx.prompt.information((positive ? kNotPositiveText : kNotANumberText).arg(caption));
        edit->setFocus();
        return std::nullopt;
    };
    const auto kerf = number(m_kerf, QStringLiteral("锯缝"), false);
    if (!kerf)
        return false;
    const auto trim = number(m_trim, QStringLiteral("端头切除"), false);
    if (!trim)
        return false;
    const auto minRemnant = number(m_minRemnant, QStringLiteral("最短余料"), false);
    if (!minRemnant)
        return false;
    const auto timeLimit = number(m_timeLimit, QStringLiteral("每组限时"), true);
    if (!timeLimit)
        return false;
    const auto labelSide = [this](QLineEdit* edit, const QString& caption) -> std::optional<double> {
        bool ok = false;
        const double v = edit->text().trimmed().toDouble(&ok);
        if (ok && v >= kMinLabelSide && v <= kMaxLabelSide)
            return v;
        m_ctx.prompt.information(kLabelSideText.arg(caption));
        edit->setFocus();
        return std::nullopt;
    };
    const auto labelWidth = labelSide(m_labelWidth, QStringLiteral("标签宽"));
    if (!labelWidth)
        return false;
    const auto labelHeight = labelSide(m_labelHeight, QStringLiteral("标签高"));
    if (!labelHeight)
        return false;

    QList<std::pair<int, QList<StockLengthRow>>> stock;
    QList<double> allLengths, allPrices;
    for (int row = 0; row < m_stock->rowCount(); ++row) {
        const int model = m_stock->item(row, kStockModel)->data(Qt::UserRole).toInt();
        const auto lengths = numberList(m_stock->item(row, kStockLengths)->text());
        const auto prices = numberList(m_stock->item(row, kStockPrices)->text());
        if (!lengths || !prices || (!prices->isEmpty() && prices->size() != lengths->size())) {
            m_ctx.prompt.information(
                kBadStockText.arg(m_stock->item(row, kStockCategory)->text(), m_stock->item(row, kStockModel)->text()));
            m_stock->setCurrentCell(row, kStockLengths);
            return false;
        }
        QList<StockLengthRow> rows;
        for (int i = 0; i < lengths->size(); ++i)
            rows.append({model, lengths->at(i), prices->isEmpty() ? std::nullopt : std::optional(prices->at(i))});
        stock.append({model, rows});
        allLengths += *lengths;
        allPrices += *prices;
    }
    QString box;
    if (const QString problem = cutSettingsProblem(*kerf, *trim, allLengths, allPrices, &box); !problem.isEmpty()) {
        m_ctx.prompt.information(problem);
        if (box == QLatin1String("kerf"))
            m_kerf->setFocus();
        else if (box == QLatin1String("trim"))
            m_trim->setFocus();
        return false;
    }
    try {
        Transaction tx(m_ctx.dm);
        saveCutSettings(m_ctx.dm, {*kerf, *trim, *minRemnant, *timeLimit});
        saveLabelSize(m_ctx.dm, {*labelWidth, *labelHeight});
        for (const auto& [model, rows] : stock)
            saveStockLengths(m_ctx.dm, model, rows);
        tx.commit();
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return false;
    }
    return true;
}

void Tfrm_cutOptimize::saveSettingsClick()
{
    if (m_settingsEditable && saveSettings())
        m_ctx.prompt.information(kSettingsSavedText);
}

void Tfrm_cutOptimize::computeClick()
{
    // Without the right it plans with the stored settings, which the boxes show.
    if (m_worker || (m_settingsEditable && !saveSettings()))
        return;
    try {
        CutPlanOptions options;
        options.useRemnants = m_useRemnants->isChecked();
        m_input = readProjectCutInput(m_ctx.dm, m_projectID, options);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    if (m_input.groups.empty()) {
        m_ctx.prompt.information(kNothingToCutText);
        return;
    }
    m_cancelRequested = false;
    m_progress->setRange(0, int(m_input.groups.size()));
    m_progress->setValue(0);
    // The worker gets a copy of the input and never touches the connection;
    // progress comes back to this thread as queued calls.
    m_worker = QThread::create([this, input = m_input] {
        m_workerPlan = planProjectCuts(
            input,
            [this](int done, int total) {
                QMetaObject::invokeMethod(
                    this,
                    [this, done, total] {
                        m_progress->setValue(done);
                        m_status->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
                    },
                    Qt::QueuedConnection);
            },
            [this] { return m_cancelRequested.load(); });
    });
    connect(m_worker, &QThread::finished, this, &Tfrm_cutOptimize::planFinished);
    setRunning(true);
    m_worker->start();
}

void Tfrm_cutOptimize::cancelClick()
{
    m_cancelRequested = true;
}

void Tfrm_cutOptimize::planFinished()
{
    m_worker->wait();
    m_worker->deleteLater();
    m_worker = nullptr;
    m_plan = std::move(m_workerPlan);
    m_workerPlan = {};
    m_confirmed = false;
    setRunning(false);
    showPlan();
    if (m_plan.cancelled)
        m_ctx.prompt.information(kPlanCancelledText);
}

void Tfrm_cutOptimize::setRunning(bool running)
{
    m_compute->setEnabled(!running);
    m_cancel->setEnabled(running);
    for (QPushButton* b : m_idleOnly)
        b->setEnabled(!running);
}

void Tfrm_cutOptimize::showPlan()
{
    m_groups->setRowCount(int(m_plan.groups.size()));
    for (size_t i = 0; i < m_plan.groups.size(); ++i) {
        const ProjectCutGroup& g = m_plan.groups[i];
        if (i < m_plan.plans.size()) {
            setRowTexts(m_groups, int(i), cutGroupCells(g, m_plan.plans[i]));
        } else {
            QStringList cells = {g.category, g.model, g.colour, QString::number(pieceCount(g.group))};
            while (cells.size() < cutGroupHeader().size())
                cells << QString();
            cells[7] = kNotPlannedText;
            setRowTexts(m_groups, int(i), cells);
        }
    }
    m_groups->resizeColumnsToContents();
    if (!m_plan.plans.empty()) {
        m_groups->selectRow(0);
        groupClicked(0);
    } else {
        groupClicked(-1);
    }
}

void Tfrm_cutOptimize::groupClicked(int row)
{
    const bool planned = row >= 0 && size_t(row) < m_plan.plans.size();
    const std::vector<cutting::Pattern> patterns = planned ? m_plan.plans[size_t(row)].patterns
                                                           : std::vector<cutting::Pattern>{};
    m_patterns->setRowCount(int(patterns.size()));
    for (size_t i = 0; i < patterns.size(); ++i)
        setRowTexts(m_patterns, int(i),
                    {patternText(patterns[i]), QString::number(patterns[i].count), patternLabels(patterns[i])});
    m_patterns->resizeColumnsToContents();
    m_patterns->resizeRowsToContents();
    widenPaneToColumns(m_patterns);
    m_bars->setPatterns(patterns, m_input.settings);
}

bool Tfrm_cutOptimize::havePlan()
{
    if (m_plan.groups.empty()) {
        m_ctx.prompt.information(kNoPlanYetText);
        return false;
    }
    return true;
}

void Tfrm_cutOptimize::confirmClick()
{
    if (!havePlan())
        return;
    // Confirming twice would take the same offcuts out twice.
    if (m_confirmed) {
        m_ctx.prompt.information(kPlanAlreadyConfirmedText);
        return;
    }
    if (!m_ctx.prompt.question(kConfirmPlanText))
        return;
    CutConfirmResult r;
    try {
        r = confirmCutPlan(m_ctx.dm, m_plan);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    if (!r.ok) {
        m_ctx.prompt.error(r.message);
        return;
    }
    m_confirmed = true;
    m_ctx.prompt.information(r.message);
}

void Tfrm_cutOptimize::exportClick()
{
    if (!havePlan())
        return;
    const QString documents = exportFolder();
    const QString path =
        m_fileDialogs->saveFileNameIn(this, documents, QStringLiteral("Excel文件(*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    try {
        sheets::writeXlsx(cutPlanSheet(m_plan, m_projectName, m_input.settings), path);
    } catch (const sheets::XlsxError& e) {
        m_ctx.prompt.error(kCutExportFailedText.arg(QString::fromStdString(e.what())));
        return;
    }
    m_ctx.prompt.information(kCutExportedText.arg(QDir::toNativeSeparators(path)));
}

void Tfrm_cutOptimize::printClick()
{
    if (!havePlan())
        return;
    // Painted on the full page at the printer's own resolution; A4 landscape
    // unless the user picks otherwise in the preview.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    const auto print = [this](QPrinter* p) { printCutPlan(*p, m_plan, m_projectName, m_input.settings); };
    if (!m_printFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printFile);
        print(&printer);
        return;
    }
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, print);
    preview.exec();
}

void Tfrm_cutOptimize::labelsClick()
{
    if (!havePlan())
        return;
    // Labels follow what is really cut: the plan confirmed into the stock.
    if (!m_confirmed) {
        m_ctx.prompt.information(kConfirmBeforeLabelsText);
        return;
    }
    const std::vector<PieceLabel> labels = pieceLabels(m_plan, m_projectName);
    if (labels.empty()) {
        m_ctx.prompt.information(kNoLabelsText);
        return;
    }
    LabelSizeRow size;
    try {
        size = readLabelSize(m_ctx.dm);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    // The PDF and the printer get the same drawing; its pages are the label's size.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    if (!m_printFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printFile);
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    printPieceLabels(printer, labels, {size.width, size.height});
}

void Tfrm_cutOptimize::remnantsClick()
{
    Tfrm_remnantStock dialog(m_ctx, this);
    dialog.exec();
}
