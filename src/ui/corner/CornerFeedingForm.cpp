#include "CornerFeedingForm.h"
#include "ui/shell/BusyWindow.h"

#include "Tfrm_sizetext1.h"
#include "ExplanatoryPictures.h"
#include "core/MainMaterSummary.h"
#include "core/Numeric.h"
#include "core/SuitOrder.h"
#include "data/FeedingParams.h"
#include "data/Lookups.h"
#include "prompt/Prompt.h"
#include "ui/feeding/CraftPanel.h"
#include "ui/feeding/DiagramView.h"
#include "ui/feeding/EditorParts.h"
#include "ui/grid/DataGrid.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/WindowRoutines.h"
#include "data/ChangeNotices.h"
#include "work/ChangeWatch.h"
#include "work/EditGuard.h"
#include "ui/feeding/BillVersionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

QString segmentName(const char* field, int k)
{
    return QString::fromLatin1(field) + QString::number(k);
}

bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The text boxes of a segment row, left to right, with the keys they take.
struct SegmentField {
    const char* name;
    const char* caption;
    std::optional<KeyKind> keys;
    QString CornerSegmentInput::*text;
};
const SegmentField kSegmentFields[] = {
    {"SuitOrderNum", "序号", KeyKind::SuitOrder, &CornerSegmentInput::SuitOrderNum},
    {"inputLen", "长度（mm）", KeyKind::Numeric, &CornerSegmentInput::inputLen},
    {"LeftValue", "左边距", std::nullopt, &CornerSegmentInput::LeftValue},
    {"Rightvalue", "右边距", std::nullopt, &CornerSegmentInput::Rightvalue},
    {"TopValue", "上边距", std::nullopt, &CornerSegmentInput::TopValue},
    {"lowerValue", "下边距", std::nullopt, &CornerSegmentInput::lowerValue},
};

// Shared number boxes whose value the pass uses only after Enter: the value
// they set, and the check Enter runs before the pass (none: no check).
struct SharedNumber {
    const char* name;
    double LayoutInput::*value;
    std::optional<LayoutField> check;
};
const SharedNumber kSharedNumbers[] = {
    {"ColumnMaxSpace", &LayoutInput::ColumnMaxSpace, std::nullopt},
    {"GuardrailHeight", &LayoutInput::GuardrailHeight, std::nullopt},
    {"ColumnMargin", &LayoutInput::ColumnMargin, std::nullopt},
    {"CrosspieceMargin", &LayoutInput::CrosspieceMargin, std::nullopt},
    {"StandPipeSpace", &LayoutInput::StandPipeSpace, LayoutField::StandPipeSpace},
    {"FixedValue", &LayoutInput::FixedValue, LayoutField::FixedValue},
    {"standpipeLeft", &LayoutInput::standpipeLeft, LayoutField::GapLeft},
    {"StandpipeRight", &LayoutInput::StandpipeRight, LayoutField::GapRight},
    {"StandpipeTop", &LayoutInput::StandpipeTop, LayoutField::GapTop},
    {"StandpipeLow", &LayoutInput::StandpipeLow, LayoutField::GapLow},
};

const SharedNumber* sharedNumber(const QString& name)
{
    for (const SharedNumber& n : kSharedNumbers)
        if (name == QLatin1String(n.name))
            return &n;
    return nullptr;
}

} // namespace

CornerFeedingForm::CornerFeedingForm(AppContext& ctx, BillMode mode, QWidget* parent)
    : EditorDialog(parent)
    , m_ctx(ctx)
    , m_mode(mode)
{
    m_shared.mode = mode == BillMode::Add ? LayoutInput::Mode::Add : LayoutInput::Mode::Edit;
    m_codeSettings = editorCodeSettings(ctx, ctx.session.CurrentProjectID);
    buildForm();
    connectTriggers();
    clearEdits();
}

CornerFeedingForm::~CornerFeedingForm() = default;

QLineEdit* CornerFeedingForm::box(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

QLineEdit* CornerFeedingForm::segmentBox(const char* field, int k) const
{
    return box(segmentName(field, k));
}

QComboBox* CornerFeedingForm::cornerList(int k) const
{
    return widget<QComboBox>(segmentName("cornerMode", k));
}

QLineEdit* CornerFeedingForm::addBox(const QString& name, std::optional<KeyKind> keys)
{
    return editorBox(this, name, keys);
}

// ---- layout -----------------------------------------------------------------

void CornerFeedingForm::buildForm()
{
    layOutEditor(this, buildDiagramPage(), buildLeftSide(), buildRightSide(), 1, 2);
    layout()->setContentsMargins(4, 4, 4, 4);
    resize(1400, 900);
}

void CornerFeedingForm::resizeEvent(QResizeEvent* event)
{
    EditorDialog::resizeEvent(event);
    // The boxes get the height they ask for, the diagram what is left: on a
    // 1366 x 768 screen nothing below the diagram needs scrolling.
    auto* split = findChild<QSplitter*>(QString(), Qt::FindDirectChildrenOnly);
    if (!split || split->count() != 2)
        return;
    const int total = split->height() - split->handleWidth();
    // The diagram page sits in a box with the findings line: its layout knows the least height.
    const QWidget* diagram = split->widget(0);
    const int diagramMin = std::max(diagram->minimumHeight(), diagram->minimumSizeHint().height());
    // The right side holds the boxes; the lists on the left take what it leaves.
    auto* bottom = qobject_cast<QSplitter*>(split->widget(1));
    if (!bottom || bottom->count() != 2)
        return;
    const int boxes = std::min(bottom->widget(1)->sizeHint().height(), total - diagramMin);
    split->setSizes({total - boxes, boxes});
}

QWidget* CornerFeedingForm::buildDiagramPage()
{
    auto* tabs =
        diagramPage(this, [this]() -> const QImage& { return m_batch.diagram().picture(); }, &m_diagramView);
    tabs->setMaximumHeight(320 + 50);
    // Low enough that the boxes below fit a 1366 x 768 screen.
    tabs->setMinimumHeight(110);
    return withCodeFindingsLine(tabs, &m_codeLine);
}

QWidget* CornerFeedingForm::buildLeftSide()
{
    auto* side = new QWidget(this);
    // Wide enough for the five columns of the summary list.
    side->setMinimumWidth(430);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* summaryTabs = new QTabWidget(side);
    auto* list = new QTableWidget(0, 5, summaryTabs);
    list->setObjectName("summaryList");
    list->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("主材名称"), QStringLiteral("型号"),
                                     QStringLiteral("尺寸"), QStringLiteral("数量")});
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->setVisible(false);
    list->verticalHeader()->setDefaultSectionSize(20);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    summaryTabs->addTab(list, QStringLiteral("主材汇总表"));
    layout->addWidget(summaryTabs, 3);

    auto* tabs = new QTabWidget(side);
    tabs->setObjectName("leftTabs");
    tabs->addTab(buildMarginTab("columnMargin", QStringLiteral("立柱接插量")), QStringLiteral("各分段立柱接插量"));
    tabs->addTab(buildMarginTab("crosspieceMargin", QStringLiteral("横杆余量")), QStringLiteral("各分段横杆余量"));
    m_crafts = new CraftPanel(m_ctx, {[this] { return craftKey(); },
                                      [this] { return box("GuardrailPin")->text().trimmed(); },
                                      [this] { return readyToAddCraft(); }},
                              tabs);
    tabs->addTab(m_crafts, QStringLiteral("主材工艺要求"));
    layout->addWidget(tabs, 2);
    return side;
}

QWidget* CornerFeedingForm::buildMarginTab(const char* field, const QString& caption)
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        const int row = (k - 1) / 2, col = ((k - 1) % 2) * 2;
        g->addWidget(editorLabel(cornerSegmentName(k) + caption, page), row, col);
        g->addWidget(addBox(segmentName(field, k), KeyKind::Signed), row, col + 1);
    }
    auto* note = editorLabel(QStringLiteral("文本框置空后不参与计算"), page);
    note->setStyleSheet("color: #a00;");
    g->addWidget(note, 4, 0, 1, 4);
    g->setRowStretch(5, 1);
    return page;
}

QWidget* CornerFeedingForm::buildRightSide()
{
    auto* side = new QWidget(this);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* params = new QGroupBox(QStringLiteral("分栏参数"), side);
    auto* pl = new QVBoxLayout(params);
    pl->setContentsMargins(4, 2, 4, 4);
    auto* tabs = new QTabWidget(params);
    tabs->setObjectName("paramTabs");
    tabs->addTab(buildSegmentTab(), QStringLiteral("转角下料批量处理"));
    auto* pictureScroll = new QScrollArea(tabs);
    auto* picture = new QLabel(pictureScroll);
    picture->setObjectName("inputMethodPicture");
    picture->setPixmap(QPixmap::fromImage(cornerInputPicture()));
    pictureScroll->setWidget(picture);
    tabs->addTab(pictureScroll, QStringLiteral("转角尺寸输入方法"));
    // 保存 and 关闭 beside the tabs: they take no height the boxes need.
    auto* buttonBar = new QWidget(tabs);
    auto* buttons = new QHBoxLayout(buttonBar);
    buttons->setContentsMargins(0, 0, 0, 2);
    auto* save = editorButton(QStringLiteral("保存"), "BitBtn1", buttonBar);
    auto* close = editorButton(QStringLiteral("关闭"), "BitBtn2", buttonBar);
    QList<QPushButton*> barButtons{save, close};
    if (m_mode == BillMode::Edit) {
        auto* versions = editorButton(QStringLiteral("历史版本"), "versionsButton", buttonBar);
        buttons->addWidget(versions);
        barButtons << versions;
        connect(versions, &QPushButton::clicked, this,
                [this] { static_cast<Tfrm_editCornerFeeding*>(this)->versionsClick(); });
    }
    buttons->addWidget(save);
    buttons->addWidget(close);
    // As high as the tabs, so that they show whole beside them.
    const int barHeight = tabs->tabBar()->sizeHint().height();
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : barButtons)
        b->setFixedHeight(barHeight - 2);
    tabs->setCornerWidget(buttonBar, Qt::TopRightCorner);
    pl->addWidget(tabs);
    layout->addWidget(params);
    connect(save, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(close, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    // The groups fit a 1366 x 768 screen as they are; on a smaller one they scroll.
    auto* scroll = new QScrollArea(side);
    scroll->setObjectName("materialScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildMaterialGroups());
    layout->addWidget(scroll, 1);
    return side;
}

QWidget* CornerFeedingForm::buildSegmentTab()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);

    // The shared first line.
    auto* first = new QHBoxLayout;
    auto addShared = [&](const QString& caption, QWidget* w, int width) {
        first->addWidget(editorLabel(caption, page));
        if (width > 0)
            w->setMaximumWidth(width);
        first->addWidget(w);
    };
    addShared(QStringLiteral("每档<="), addBox("ColumnMaxSpace", KeyKind::Signed), 60);
    first->addWidget(editorLabel(QStringLiteral("(mm)"), page));
    addShared(QStringLiteral("总高（mm）"), addBox("GuardrailHeight", KeyKind::Signed), 60);
    addShared(QStringLiteral("榀数"), addBox("GuardrailPin", std::nullopt), 40);
    auto* colour = new QComboBox(page);
    colour->setObjectName("GuardrailColor");
    addShared(QStringLiteral("颜色"), colour, 0);
    addShared(QStringLiteral("备注"), addBox("remark", std::nullopt), 0);
    g->addLayout(first, 0, 0, 1, 11);

    const QStringList headers = {QStringLiteral("序号"),   QStringLiteral("长度（mm）"), QStringLiteral("左边距"),
                                 QStringLiteral("右边距"), QStringLiteral("上边距"),     QStringLiteral("下边距"),
                                 QStringLiteral("转角"),   QStringLiteral("扶手"),       QString(),
                                 QStringLiteral("分档数")};
    for (int c = 0; c < headers.size(); ++c)
        g->addWidget(editorLabel(headers.at(c), page), 1, c + 1, Qt::AlignCenter);
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        const int row = k + 1;
        g->addWidget(editorLabel(cornerSegmentName(k), page), row, 0);
        int col = 1;
        for (const SegmentField& f : kSegmentFields) {
            auto* e = addBox(segmentName(f.name, k), f.keys);
            e->setMinimumWidth(f.keys == KeyKind::SuitOrder || f.keys == KeyKind::Numeric ? 60 : 44);
            g->addWidget(e, row, col++);
        }
        auto* mode = new QComboBox(page);
        mode->setObjectName(segmentName("cornerMode", k));
        mode->setFixedWidth(120);
        // The list is 120 px wide; its texts are shown whole when it opens.
        mode->view()->setMinimumWidth(170);
        g->addWidget(mode, row, col++);
        auto* handrail = addBox(segmentName("handrailSize", k), std::nullopt);
        handrail->setMinimumWidth(56);
        g->addWidget(handrail, row, col++);
        auto* ref = editorButton(QStringLiteral("尺寸参考"), segmentName("sizeRef", k), page);
        g->addWidget(ref, row, col++);
        auto* bays = addBox(segmentName("subfield", k), std::nullopt);
        bays->setReadOnly(true);
        bays->setMaximumWidth(44);
        g->addWidget(bays, row, col++);
        connect(ref, &QPushButton::clicked, this, [this, k] { sizeReferenceClick(k); });
    }
    g->setRowStretch(kCornerSegmentCount + 2, 1);
    return page;
}

namespace {
// A group whose rows sit close together, so that all groups fit side by side.
QGridLayout* compactGrid(QWidget* group)
{
    auto* g = new QGridLayout(group);
    g->setContentsMargins(6, 2, 6, 4);
    g->setVerticalSpacing(3);
    return g;
}
} // namespace

QWidget* CornerFeedingForm::buildMaterialGroups()
{
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    const bool add = m_mode == BillMode::Add;

    auto pickerRow = [&](QGridLayout* g, int row, const QString& name, int category, const QString& caption) {
        const ModelPickerRow r = addModelPicker(g, row, name, caption, add && category != kGlassCategory, 9);
        if (r.filter)
            r.filter->setMaximumWidth(70);
        m_pickers.insert(category, Picker{category, r.combo, r.filter});
    };

    auto* handrail = new QGroupBox(QStringLiteral("面管"), panel);
    auto* hg = compactGrid(handrail);
    pickerRow(hg, 0, "handrailPicker", kHandrailCategory, QStringLiteral("型号"));

    auto* column = new QGroupBox(QStringLiteral("立柱"), panel);
    auto* cg = compactGrid(column);
    pickerRow(cg, 0, "columnPicker", kColumnCategory, QStringLiteral("型号"));
    cg->addWidget(editorLabel(QStringLiteral("接插量或者焊接损耗量"), column), 1, 0, 1, 2);
    cg->addWidget(addBox("ColumnMargin", KeyKind::Signed), 1, 2);
    cg->addWidget(editorLabel(QStringLiteral("公用立柱数量"), column), 2, 0, 1, 2);
    cg->addWidget(addBox("sharedColumnCount", std::nullopt), 2, 2);
    auto* single = new QCheckBox(QStringLiteral("单立柱"), column);
    single->setObjectName("singleColumn");
    single->setChecked(true);
    // Corner pieces always have single columns.
    single->setEnabled(!add);
    cg->addWidget(single, 3, 0, 1, 2);
    if (!add) {
        auto* spacing = new QHBoxLayout;
        spacing->addWidget(editorLabel(QStringLiteral("间距"), column));
        spacing->addWidget(addBox("TwoSpace", KeyKind::Signed));
        cg->addLayout(spacing, 3, 2);
    }

    auto* cross = new QGroupBox(QStringLiteral("横杆"), panel);
    auto* xg = compactGrid(cross);
    pickerRow(xg, 0, "crosspiecePicker", kCrosspieceCategory, QStringLiteral("型号"));
    auto* top = tickedBox(QStringLiteral("上横杆"), "CrosspieceTopHas", cross);
    auto* low = tickedBox(QStringLiteral("下横杆"), "CrosspieceLowHas", cross);
    xg->addWidget(top, 1, 0, 1, 2);
    xg->addWidget(low, 1, 2);
    xg->addWidget(editorLabel(QStringLiteral("余量"), cross), 2, 0);
    xg->addWidget(addBox("CrosspieceMargin", KeyKind::Signed), 2, 1, 1, 2);

    // 竖杆 in two columns: type and models, then spacing and allowances.
    auto* pipes = new QGroupBox(QStringLiteral("竖杆"), panel);
    auto* sg = compactGrid(pipes);
    auto* typeBox = infillTypeGroup(pipes);
    typeBox->layout()->setContentsMargins(6, 0, 6, 0);
    sg->addWidget(typeBox, 0, 0, 1, 3);
    pickerRow(sg, 1, "standpipePicker", kStandpipeCategory, QStringLiteral("竖杆型号"));
    pickerRow(sg, 2, "glassPicker", kGlassCategory, QStringLiteral("玻璃型号"));
    sg->addWidget(spacingMethodRow(pipes), 3, 0, 1, 3);
    auto* gaps = new QGridLayout;
    gaps->setVerticalSpacing(3);
    gaps->addWidget(editorLabel(QStringLiteral("竖杆最大间距"), pipes), 0, 0);
    gaps->addWidget(addBox("StandPipeSpace", KeyKind::Numeric), 0, 1);
    gaps->addWidget(editorLabel(QStringLiteral("固定间距值"), pipes), 1, 0);
    gaps->addWidget(addBox("FixedValue", KeyKind::Numeric), 1, 1);
    auto* insert = allowanceGroup(pipes, QStringLiteral(" 左"));
    insert->layout()->setContentsMargins(6, 0, 6, 2);
    gaps->addWidget(insert, 2, 0, 1, 2);
    sg->addLayout(gaps, 0, 3, 4, 1);
    sg->setColumnStretch(1, 1);

    grid->addWidget(handrail, 0, 0);
    grid->addWidget(cross, 1, 0);
    grid->addWidget(column, 0, 1, 2, 1);
    grid->addWidget(pipes, 0, 2, 2, 1);
    grid->setRowStretch(2, 1);
    return panel;
}

void CornerFeedingForm::clearEdits()
{
    for (auto* e : findChildren<QLineEdit*>()) {
        // The pickers' own edit lines are not boxes of the form.
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    }
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        QComboBox* list = cornerList(k);
        list->clear();
        list->addItems(cornerModeItems(k - 1));
        list->setCurrentIndex(-1);
    }
    box("GuardrailPin")->setText("1");
}

// ---- triggers ---------------------------------------------------------------

void CornerFeedingForm::connectTriggers()
{
    const bool add = m_mode == BillMode::Add;
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        connect(segmentBox("inputLen", k), &QLineEdit::returnPressed, this, [this, k] { onLengthEnter(k); });
        for (const char* field : {"columnMargin", "crosspieceMargin"}) {
            QLineEdit* e = segmentBox(field, k);
            connect(e, &QLineEdit::returnPressed, this, [this, e] { onSegmentMarginEnter(e); });
        }
        if (add)
            connect(cornerList(k), &QComboBox::activated, this, [this, k] { onCornerModeChanged(k); });
        if (k >= 2)
            segmentBox("SuitOrderNum", k)->installEventFilter(this);
    }
    if (add)
        segmentBox("SuitOrderNum", 1)->installEventFilter(this);

    for (const SharedNumber& n : kSharedNumbers) {
        const QString name = QString::fromLatin1(n.name);
        if (name == "ColumnMargin")
            connect(box(name), &QLineEdit::returnPressed, this, [this] { onColumnMarginEnter(); });
        else if (n.check)
            connect(box(name), &QLineEdit::returnPressed, this, [this, name] { onCheckedNumberEnter(name); });
        else
            connect(box(name), &QLineEdit::returnPressed, this, [this, name] { onStoredNumberEnter(name); });
    }
    if (!add)
        connect(box("TwoSpace"), &QLineEdit::returnPressed, this, [this] { onColumnMarginEnter(); });
    // Keys in these boxes run the pass as well (Enter stores first).
    box("ColumnMaxSpace")->installEventFilter(this);
    box("GuardrailHeight")->installEventFilter(this);
    if (add)
        box("ColumnMargin")->installEventFilter(this);
    // Double-clicks copy the common margins into the eight segment boxes.
    box("ColumnMargin")->installEventFilter(this);
    box("CrosspieceMargin")->installEventFilter(this);

    for (const char* name : {"CrosspieceTopHas", "CrosspieceLowHas"})
        connect(widget<QCheckBox>(name), &QCheckBox::clicked, this, [this] { BatchCornerFeed(); });
    for (const char* name : {"spaceDivide", "spaceFixed"})
        connect(widget<QRadioButton>(name), &QRadioButton::clicked, this, [this] { BatchCornerFeed(); });
    for (const char* name : {"typeStandpipe", "typeGlass"})
        connect(widget<QRadioButton>(name), &QRadioButton::clicked, this, [this] { onTypeClicked(); });
    for (const Picker& p : m_pickers) {
        const int category = p.category;
        connect(p.combo, &QComboBox::activated, this, [this, category] { onPickerActivated(category); });
        if (p.filter)
            connect(p.filter, &QLineEdit::returnPressed, this, [this, category] { onFilterEnter(category); });
    }
}

bool CornerFeedingForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e)
        return QDialog::eventFilter(watched, event);
    const QString name = e->objectName();
    switch (event->type()) {
    case QEvent::KeyPress:
        // Every key, taken or refused, runs the pass; Enter runs it through
        // its own handler after storing the value.
        if ((name == "ColumnMaxSpace" || name == "GuardrailHeight" || name == "ColumnMargin")
            && !isEnter(static_cast<QKeyEvent*>(event)))
            runPass(true);
        break;
    case QEvent::MouseButtonDblClick:
        if (name == "ColumnMargin")
            onMarginCopy("ColumnMargin", "columnMargin");
        else if (name == "CrosspieceMargin")
            onMarginCopy("CrosspieceMargin", "crosspieceMargin");
        break;
    case QEvent::MouseButtonPress:
        if (name.startsWith("SuitOrderNum") && name != "SuitOrderNum1")
            onSuitOrderClicked(name.mid(int(qstrlen("SuitOrderNum"))).toInt());
        break;
    case QEvent::FocusOut: {
        // A message box taking the focus is not the user leaving the box.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (name == "SuitOrderNum1" && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            onFirstSuitOrderLeft();
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void CornerFeedingForm::focusSegmentField(int k, CornerSegmentField field)
{
    switch (field) {
    case CornerSegmentField::SuitOrderNum:
        segmentBox("SuitOrderNum", k)->setFocus();
        break;
    case CornerSegmentField::handrailSize:
        segmentBox("handrailSize", k)->setFocus();
        break;
    case CornerSegmentField::cornerMode:
        cornerList(k)->setFocus();
        break;
    }
}

void CornerFeedingForm::onLengthEnter(int k)
{
    const CornerSegmentInput segment = pieceInput().segments[size_t(k - 1)];
    if (const auto problem = checkSegmentBeforeFeed(segment)) {
        m_ctx.prompt.error(problem->message);
        focusSegmentField(k, problem->field);
        return;
    }
    BatchCornerFeed();
}

namespace {
QString notANumber(const QString& name, const QString& text)
{
    return layoutBoxLabel(name) + QStringLiteral("：") + notANumberMessage(text);
}
} // namespace

bool CornerFeedingForm::takeEnteredNumber(const QString& name)
{
    const QString text = box(name)->text().trimmed();
    // An empty box leaves the value in force.
    if (text.isEmpty())
        return true;
    const auto v = parseNumber(text);
    if (!v) {
        m_ctx.prompt.error(notANumber(name, text));
        return false;
    }
    m_shared.*(sharedNumber(name)->value) = *v;
    return true;
}

void CornerFeedingForm::onStoredNumberEnter(const QString& name)
{
    if (takeEnteredNumber(name))
        BatchCornerFeed();
}

void CornerFeedingForm::onColumnMarginEnter()
{
    onStoredNumberEnter(QStringLiteral("ColumnMargin"));
}

void CornerFeedingForm::onCheckedNumberEnter(const QString& name)
{
    if (!takeEnteredNumber(name))
        return;
    // Allowances and standpipe gaps are tested against the segment computed last.
    LayoutInput probe = m_shared;
    probe.Guardraillen = m_batch.currentLayoutLength();
    if (!enteredValueValid(*sharedNumber(name)->check, probe)) {
        m_ctx.prompt.error(kUnreasonableDataText);
        return;
    }
    BatchCornerFeed();
}

void CornerFeedingForm::onSegmentMarginEnter(const QLineEdit* e)
{
    if (!e->text().trimmed().isEmpty())
        BatchCornerFeed();
}

void CornerFeedingForm::onMarginCopy(const char* commonBox, const char* field)
{
    const QString text = box(commonBox)->text().trimmed();
    for (int k = 1; k <= kCornerSegmentCount; ++k)
        segmentBox(field, k)->setText(text);
}

void CornerFeedingForm::onCornerModeChanged(int k)
{
    const auto preset =
        presetMarginsForCornerMode(k - 1, cornerModeFromText(cornerList(k)->currentText()), m_batch.valuesInForce());
    if (!preset)
        return;
    segmentBox("LeftValue", k)->setText(preset->left);
    segmentBox("Rightvalue", k)->setText(preset->right);
    segmentBox("TopValue", k)->setText(preset->top);
    segmentBox("lowerValue", k)->setText(preset->bottom);
}

void CornerFeedingForm::onSuitOrderClicked(int k)
{
    if (k < 2 || k > kCornerSegmentCount)
        return;
    QLineEdit* e = segmentBox("SuitOrderNum", k);
    // A disabled box (a segment the edited piece does not have) takes no click.
    if (!e->isEnabled())
        return;
    e->setText(getSuitOrderNumStr(segmentBox("SuitOrderNum", k - 1)->text().trimmed()));
}

void CornerFeedingForm::onFirstSuitOrderLeft()
{
    QLineEdit* e = segmentBox("SuitOrderNum", 1);
    const QString text = e->text().trimmed();
    // An empty number is the save's concern ("序号不能为空"); refusing it here
    // would keep the user in the box.
    if (text.isEmpty() || containsStar(text))
        return;
    m_ctx.prompt.error(QStringLiteral("序号输入格式为（1*1，1*2...）"));
    // Back into the box once the focus change under way has finished.
    QTimer::singleShot(0, e, [e] { e->setFocus(); });
}

void CornerFeedingForm::applyTypeEnables()
{
    const bool glass = widget<QRadioButton>("typeGlass")->isChecked();
    box("standpipeLeft")->setEnabled(glass);
    box("StandpipeRight")->setEnabled(glass);
}

void CornerFeedingForm::onTypeClicked()
{
    applyTypeEnables();
    BatchCornerFeed();
}

bool CornerFeedingForm::takeModel(int category, const MaterialModel& m)
{
    if (category == kGlassCategory) {
        m_modelIDs[category] = m.mainmaterialID;
        m_glassThick = m.Thick;
        return true;
    }
    const auto width = parseNumber(m.Width);
    const auto height = category == kHandrailCategory ? parseNumber(m.length) : std::optional<double>(0);
    if (!width || !height) {
        m_ctx.prompt.error(QStringLiteral("型号“%1”的尺寸不是有效的数字").arg(m.pickerText(category)));
        return false;
    }
    m_modelIDs[category] = m.mainmaterialID;
    switch (category) {
    case kHandrailCategory:
        m_shared.HandrailWidth = *height;
        m_handrailWidth = *width;
        break;
    case kColumnCategory:
        m_shared.ColumnWidth = *width;
        break;
    case kCrosspieceCategory:
        m_shared.CrosspieceWidth = *width;
        break;
    case kStandpipeCategory:
        m_shared.standpipeWidth = *width;
        break;
    }
    return true;
}

void CornerFeedingForm::onPickerActivated(int category)
{
    const Picker& p = m_pickers[category];
    const QList<MaterialModel>& listed = m_listed[category];
    const int i = p.combo->currentIndex();
    if (i < 0 || i >= listed.size())
        return;
    if (!takeModel(category, listed.at(i)))
        return;
    // Choosing glass changes nothing that is computed.
    if (category != kGlassCategory)
        BatchCornerFeed();
}

void CornerFeedingForm::onFilterEnter(int category)
{
    const Picker& p = m_pickers[category];
    const QString filter = p.filter->text().trimmed();
    if (isIgnoredModelFilter(filter))
        return;
    // The model in use stays the one chosen before until an entry is picked.
    fillPicker(p, loadPickerModels(m_ctx, category, filter), true);
}

// ---- the pass ------------------------------------------------------------------

LayoutInput CornerFeedingForm::currentShared() const
{
    LayoutInput in = m_shared;
    in.CrosspieceTopHas = widget<QCheckBox>("CrosspieceTopHas")->isChecked();
    in.CrosspieceLowHas = widget<QCheckBox>("CrosspieceLowHas")->isChecked();
    in.Standpipetype = widget<QRadioButton>("typeGlass")->isChecked() ? 1 : 0;
    in.spaceCalmethod = widget<QRadioButton>("spaceFixed")->isChecked() ? 1 : 0;
    setModename(in, {m_pickers[kHandrailCategory].combo->currentText(), m_pickers[kColumnCategory].combo->currentText(),
                     m_pickers[kCrosspieceCategory].combo->currentText(),
                     m_pickers[kStandpipeCategory].combo->currentText(), m_pickers[kGlassCategory].combo->currentText()});
    return in;
}

CornerPieceInput CornerFeedingForm::pieceInput() const
{
    CornerPieceInput in;
    in.shared = currentShared();
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        CornerSegmentInput& s = in.segments[size_t(k - 1)];
        for (const SegmentField& f : kSegmentFields)
            s.*(f.text) = segmentBox(f.name, k)->text();
        s.cornerMode = cornerList(k)->currentText();
        s.handrailSize = segmentBox("handrailSize", k)->text();
        s.columnMargin = segmentBox("columnMargin", k)->text();
        s.crosspieceMargin = segmentBox("crosspieceMargin", k)->text();
    }
    return in;
}

void CornerFeedingForm::BatchCornerFeed()
{
    runPass(false);
}

void CornerFeedingForm::runPass(bool quiet)
{
    if (m_loading)
        return;
    const CornerPassResult r = m_batch.BatchCornerFeed(pieceInput());
    showPass(r);
    if (r.error && !quiet)
        m_ctx.prompt.error(r.error->text());
}

void CornerFeedingForm::showPass(const CornerPassResult& r)
{
    // 分档数 shows the bays of this pass only: a segment it did not reach shows none.
    for (int k = 1; k <= kCornerSegmentCount; ++k)
        segmentBox("subfield", k)->clear();
    for (const CornerSegmentResult& s : r.segments)
        segmentBox("subfield", s.segment)->setText(QString::number(s.layout.bayCount));
    showSummary();
    m_diagramView->update();
    const QList<CodeFinding> findings = checkCornerPiece(r, m_codeSettings);
    showCodeFindings(m_codeLine, m_diagramView, codeFindingLines(findings),
                     cornerFindingMarks(findings, r, m_batch.diagram().picture().width()));
}

void CornerFeedingForm::showSummary()
{
    auto* list = widget<QTableWidget>("summaryList");
    const QList<corner::TMainMaterSummary> rows = corner::listViewloadMainMater(m_batch.cornerSummary());
    list->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const corner::TMainMaterSummary& r = rows.at(i);
        const QString cells[] = {r.suitNum, r.title, r.model, r.size, r.count};
        for (int c = 0; c < 5; ++c)
            list->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

// ---- size reference ----------------------------------------------------------------

void CornerFeedingForm::sizeReferenceClick(int k)
{
    const QString lengthText = segmentBox("inputLen", k)->text().trimmed();
    if (lengthText.isEmpty()) {
        m_ctx.prompt.information(QStringLiteral("请参考“转角尺寸输入方法”后，输入对应分段的尺寸！"));
        return;
    }
    const auto length = parseNumber(lengthText);
    if (!length) {
        m_ctx.prompt.error(QStringLiteral("长度（mm）：") + notANumberMessage(lengthText));
        return;
    }
    const CornerSizeReference ref =
        cornerSizeReference(cornerModeFromText(cornerList(k)->currentText()), m_shared.ColumnWidth, *length);
    Tfrm_sizetext1 dialog(m_ctx.prompt, this);
    dialog.setWindowTitle(cornerSegmentName(k) + QStringLiteral("尺寸参考"));
    dialog.setInputs({lengthText, ref.guardrailLength, ref.formula, lengthText, m_handrailWidth, m_shared.ColumnWidth,
                      *length});
    // Only 确定 hands a length back: 取消 leaves the box as it was.
    if (dialog.exec() == QDialog::Accepted)
        segmentBox("handrailSize", k)->setText(numberText(dialog.result()));
}

// ---- loading -------------------------------------------------------------------------

void CornerFeedingForm::loadParams()
{
    FeedingParams p;
    try {
        p = userFeedingParams(m_ctx.dm, m_ctx.session.CurrentUser.userID);
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
        return;
    }
    // The parameters a new bill copies, for the boxes all segments share
    // (the margins of single segments are per-segment boxes here).
    for (const BillParamCopy& c : billParamCopies()) {
        const SharedNumber* shared = sharedNumber(QLatin1String(c.column));
        if (!shared)
            continue;
        const QString& text = p.*(c.field);
        box(c.column)->setText(text);
        m_shared.*(shared->value) = parseNumber(text).value_or(0);
    }
    if (QLineEdit* twoSpace = box("TwoSpace")) {
        twoSpace->setText(p.doubleColumnSpace);
        m_shared.TwoSpace = parseNumber(p.doubleColumnSpace).value_or(0);
    }
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        segmentBox("columnMargin", k)->setText(p.ColumnMargin);
        segmentBox("crosspieceMargin", k)->setText(p.CrosspieceMargin);
    }
    // The margins in force until a pass has run: what the presets start from.
    CornerValuesInForce v;
    v.left = parseNumber(p.SpacingDefaultLeft).value_or(0);
    v.top = parseNumber(p.SpacingDefaultTop).value_or(0);
    v.bottom = parseNumber(p.SpacingDefaultLow).value_or(0);
    v.columnMargin = m_shared.ColumnMargin;
    v.crosspieceMargin = m_shared.CrosspieceMargin;
    m_batch.setValuesInForce(v);
    segmentBox("LeftValue", 1)->setText(p.SpacingDefaultLeft);
    segmentBox("Rightvalue", 1)->setText("0");
    segmentBox("TopValue", 1)->setText(p.SpacingDefaultTop);
    segmentBox("lowerValue", 1)->setText(p.SpacingDefaultLow);
    for (int k = 2; k <= kCornerSegmentCount; ++k) {
        segmentBox("LeftValue", k)->setText("0");
        segmentBox("Rightvalue", k)->setText("0");
        segmentBox("TopValue", k)->setText(numberText(v.top));
        segmentBox("lowerValue", k)->setText(numberText(v.bottom));
    }
    const bool fixed = spaceCalmethodFromDefault(p.spaceCalmethod) == 1;
    widget<QRadioButton>(fixed ? "spaceFixed" : "spaceDivide")->setChecked(true);
}

void CornerFeedingForm::loadColours()
{
    loadColourList(m_ctx, widget<QComboBox>("GuardrailColor"));
}

void CornerFeedingForm::fillPicker(const Picker& p, const QList<MaterialModel>& models, bool selectFirst)
{
    m_listed[p.category] = models;
    fillModelPicker(p.combo, p.category, models, selectFirst);
}

void CornerFeedingForm::loadPickers(bool selectFirst)
{
    for (const Picker& p : m_pickers) {
        const QList<MaterialModel> models = loadPickerModels(m_ctx, p.category);
        fillPicker(p, models, selectFirst);
        if (selectFirst && !models.isEmpty())
            takeModel(p.category, models.first());
    }
}

void CornerFeedingForm::setPickerText(QComboBox* combo, const QString& text)
{
    // A model no longer listed shows no entry.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
}

// ---- crafts --------------------------------------------------------------------------

QString CornerFeedingForm::craftKey() const
{
    return suitPrefix(segmentBox("SuitOrderNum", 1)->text().trimmed());
}

bool CornerFeedingForm::readyToAddCraft()
{
    return CraftPanel::requireFilled(m_ctx, {{segmentBox("SuitOrderNum", 1), kSuitOrderEmptyText},
                                             {segmentBox("inputLen", 1), kLengthEmptyText}});
}

// ---- save and close ---------------------------------------------------------------------

CornerBill CornerFeedingForm::billFromForm() const
{
    CornerBill c;
    c.projectID = m_ctx.session.CurrentProjectID;
    c.UserID = m_ctx.session.CurrentUser.userID;
    if (m_mode == BillMode::Edit) {
        const auto* edit = static_cast<const Tfrm_editCornerFeeding*>(this);
        c.conerSetNum = edit->conerSetNum();
        for (int j = 0; j < edit->billIDs().size() && j < kCornerSegmentCount; ++j)
            c.DetailBillIDs[size_t(j)] = edit->billIDs().at(j);
    }
    const std::pair<QString CornerBill::*, const char*> texts[] = {
        {&CornerBill::ColumnMaxSpace, "ColumnMaxSpace"},   {&CornerBill::GuardrailHeight, "GuardrailHeight"},
        {&CornerBill::GuardrailPin, "GuardrailPin"},       {&CornerBill::remark, "remark"},
        {&CornerBill::sharedColumnCount, "sharedColumnCount"}, {&CornerBill::ColumnMargin, "ColumnMargin"},
        {&CornerBill::CrosspieceMargin, "CrosspieceMargin"}, {&CornerBill::StandPipeSpace, "StandPipeSpace"},
        {&CornerBill::FixedValue, "FixedValue"},           {&CornerBill::standpipeLeft, "standpipeLeft"},
        {&CornerBill::StandpipeRight, "StandpipeRight"},   {&CornerBill::StandpipeTop, "StandpipeTop"},
        {&CornerBill::StandpipeLow, "StandpipeLow"},
    };
    for (const auto& [member, name] : texts)
        c.*member = box(name)->text().trimmed();
    if (const QLineEdit* twoSpace = box("TwoSpace"))
        c.TwoSpace = twoSpace->text().trimmed();
    c.GuardrailColor = widget<QComboBox>("GuardrailColor")->currentText().trimmed();
    c.CrosspieceTopHas = widget<QCheckBox>("CrosspieceTopHas")->isChecked();
    c.CrosspieceLowHas = widget<QCheckBox>("CrosspieceLowHas")->isChecked();
    c.glass = widget<QRadioButton>("typeGlass")->isChecked();
    c.fixedSpacing = widget<QRadioButton>("spaceFixed")->isChecked();

    const LayoutInput shared = currentShared();
    c.handrailID = m_modelIDs.value(kHandrailCategory);
    c.handrailname = shared.handrailname;
    c.HandrailWidth = shared.HandrailWidth;
    c.handrailBreadth = m_handrailWidth;
    c.ColumnID = m_modelIDs.value(kColumnCategory);
    c.ColumnName = shared.ColumnName;
    c.ColumnWidth = shared.ColumnWidth;
    c.CrosspieceID = m_modelIDs.value(kCrosspieceCategory);
    c.CrosspieceName = shared.CrosspieceName;
    c.CrosspieceWidth = shared.CrosspieceWidth;
    c.standpipeID = m_modelIDs.value(kStandpipeCategory);
    c.standpipeName = shared.standpipeName;
    c.standpipeWidth = shared.standpipeWidth;
    c.glassID = m_modelIDs.value(kGlassCategory);
    c.glassName = m_pickers[kGlassCategory].combo->currentText().trimmed();
    c.glassThick = m_glassThick;
    c.segments = pieceInput().segments;
    return c;
}

void CornerFeedingForm::focusSaveField(const CornerSaveResult& r)
{
    if (r.field.isEmpty())
        return;
    QWidget* w = r.segment > 0 ? findChild<QWidget*>(r.field + QString::number(r.segment))
                               : findChild<QWidget*>(r.field);
    if (w) {
        // The user is sent to the box: it must be in sight, not only focused.
        bringIntoView(w);
        w->setFocus();
    }
}

bool CornerFeedingForm::BitBtn1Click()
{
    // Another client's change of the piece is overwritten only when the user says so.
    if (m_guard && !m_guard->confirmSave())
        return false;
    const CornerBill bill = billFromForm();
    // Asked once, from the pass the save will run on these boxes.
    if (const auto input = cornerPieceInput(bill, m_mode)) {
        const CornerPassResult preview = m_batch.BatchCornerFeed(*input);
        if (preview.ok() && !confirmStoringFindings(m_ctx.prompt, codeFindingLines(checkCornerPiece(preview, m_codeSettings)))) {
            showPass(preview);
            return false;
        }
    }
    // A diagram per segment goes to the file store: the window waits visibly.
    const CornerSaveResult r = [&] {
        BusyWindow busy(this);
        return batchSave(m_ctx.dm, m_mode, m_batch, bill, m_ctx.makeStore,
                         [this] { return m_guard ? m_guard->stillAsConfirmed() : QString(); });
    }();
    // Show the piece as the boxes read now: the save's own pass when it got
    // that far, else a pass of its own.
    if (r.pass)
        showPass(*r.pass);
    else if (const auto input = cornerPieceInput(bill, m_mode))
        showPass(m_batch.BatchCornerFeed(*input));
    if (r.messageIsError)
        m_ctx.prompt.error(r.message);
    else
        m_ctx.prompt.information(r.message);
    focusSaveField(r);
    if (r.succeeded) {
        m_crafts->loadCraftGrid();
        if (m_mode == BillMode::Edit)
            markSaved(m_ctx.prompt);
        if (m_guard)
            m_guard->take();
    }
    // A count that is not a whole number stops before anything is asked of
    // the database; every other outcome is shown in the workspace.
    const bool conversionError = r.field == QLatin1String("GuardrailPin") || r.message == kSharedColumnsNotWholeText;
    if (!conversionError && m_refreshWorkspace)
        m_refreshWorkspace();
    return r.succeeded;
}

void CornerFeedingForm::BitBtn2Click()
{
    close();
}

// ---- the two windows ------------------------------------------------------------------------

Tfrm_addCornerFeeding::Tfrm_addCornerFeeding(AppContext& ctx, QWidget* parent)
    : CornerFeedingForm(ctx, BillMode::Add, parent)
{
    setWindowTitle(ctx.session.CurrentProjectName + QStringLiteral("工程-新增转角下料单"));
}

void Tfrm_addCornerFeeding::firstShow()
{
    loadParams();
    loadColours();
    loadPickers(true);
}

Tfrm_editCornerFeeding::Tfrm_editCornerFeeding(AppContext& ctx, const QString& conerSetNum, const QString& suitPrefix,
                                               QWidget* parent)
    : CornerFeedingForm(ctx, BillMode::Edit, parent)
    , m_conerSetNum(conerSetNum)
    , m_suitPrefix(suitPrefix)
{
    setWindowTitle(QStringLiteral("修改转角下料"));
}

void Tfrm_editCornerFeeding::versionsClick()
{
    BillVersionsDialog dialog(m_ctx, m_ctx.session.CurrentProjectID, m_conerSetNum, this);
    if (m_versionsShown)
        m_versionsShown(dialog);
    else
        dialog.exec();
    // A restored version is the piece now: the window shows it.
    if (dialog.restored() && loadDetailBill()) {
        crafts()->loadCraftGrid();
        markSaved(m_ctx.prompt);
        if (m_guard)
            m_guard->take();
        refreshWorkspace();
    }
}

void Tfrm_editCornerFeeding::setEditsEnableFalse()
{
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        segmentBox("SuitOrderNum", k)->setEnabled(false);
        segmentBox("inputLen", k)->setEnabled(false);
    }
}

void Tfrm_editCornerFeeding::firstShow()
{
    setEditsEnableFalse();
    loadParams();
    loadColours();
    loadPickers(false);
    if (loadDetailBill()) {
        crafts()->loadCraftGrid();
        // Closing asks before it drops what is changed from here on.
        markSaved(m_ctx.prompt);
        const int projectID = m_ctx.session.CurrentProjectID;
        const QString piece = m_conerSetNum;
        m_guard = new EditGuard(
            m_ctx.prompt, kCornerPieceNoun, [this, projectID, piece](bool lock) { return storedCornerPiece(m_ctx.dm, projectID, piece, lock); },
            [projectID](const ChangeBatch& b) { return b.concernsBills(projectID, {}); }, m_ctx.changes, this);
        m_guard->take();
    }
}

bool Tfrm_editCornerFeeding::loadDetailBill()
{
    std::optional<CornerBill> piece;
    QMap<int, QString> shapes;
    try {
        piece = ::loadDetailBill(m_ctx.dm, m_ctx.session.CurrentProjectID, m_conerSetNum);
        if (piece) {
            shapes[kHandrailCategory] = getShapeType(m_ctx.dm, piece->handrailID);
            shapes[kColumnCategory] = getShapeType(m_ctx.dm, piece->ColumnID);
            shapes[kCrosspieceCategory] = getShapeType(m_ctx.dm, piece->CrosspieceID);
            shapes[kStandpipeCategory] = getShapeType(m_ctx.dm, piece->standpipeID);
        }
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
        return false;
    }
    if (!piece) {
        m_ctx.prompt.error(QStringLiteral("转角下料单不存在，可能已被删除"));
        return false;
    }
    m_loading = true;
    const CornerBill& c = *piece;
    const std::pair<const char*, const QString&> texts[] = {
        {"ColumnMaxSpace", c.ColumnMaxSpace}, {"GuardrailHeight", c.GuardrailHeight},
        {"GuardrailPin", c.GuardrailPin},     {"remark", c.remark},
        {"sharedColumnCount", c.sharedColumnCount}, {"ColumnMargin", c.ColumnMargin},
        {"CrosspieceMargin", c.CrosspieceMargin}, {"StandPipeSpace", c.StandPipeSpace},
        {"FixedValue", c.FixedValue},         {"standpipeLeft", c.standpipeLeft},
        {"StandpipeRight", c.StandpipeRight}, {"StandpipeTop", c.StandpipeTop},
        {"StandpipeLow", c.StandpipeLow},
    };
    for (const auto& [name, text] : texts) {
        box(name)->setText(text);
        if (const SharedNumber* n = sharedNumber(name))
            m_shared.*(n->value) = parseNumber(text).value_or(0);
    }
    setPickerText(widget<QComboBox>("GuardrailColor"), c.GuardrailColor);
    const std::tuple<int, const QString&, const QString&> models[] = {
        {kHandrailCategory, c.handrailID, c.handrailname},
        {kColumnCategory, c.ColumnID, c.ColumnName},
        {kCrosspieceCategory, c.CrosspieceID, c.CrosspieceName},
        {kStandpipeCategory, c.standpipeID, c.standpipeName},
    };
    for (const auto& [category, id, name] : models) {
        setPickerText(m_pickers[category].combo, name + "-" + shapes.value(category));
        m_modelIDs[category] = id;
    }
    // The stored sizes, whatever the catalogue says today.
    m_shared.HandrailWidth = c.HandrailWidth;
    m_shared.ColumnWidth = c.ColumnWidth;
    m_shared.CrosspieceWidth = c.CrosspieceWidth;
    m_shared.standpipeWidth = c.standpipeWidth;
    m_handrailWidth = c.handrailBreadth;
    widget<QCheckBox>("CrosspieceTopHas")->setChecked(c.CrosspieceTopHas);
    widget<QCheckBox>("CrosspieceLowHas")->setChecked(c.CrosspieceLowHas);
    widget<QRadioButton>(c.glass ? "typeGlass" : "typeStandpipe")->setChecked(true);
    if (c.glass) {
        setPickerText(m_pickers[kGlassCategory].combo, c.glassName);
        m_modelIDs[kGlassCategory] = c.glassID;
        m_glassThick = c.glassThick;
    } else {
        widget<QRadioButton>(c.fixedSpacing ? "spaceFixed" : "spaceDivide")->setChecked(true);
    }
    applyTypeEnables();

    m_billIDs.clear();
    for (int k = 1; k <= kCornerSegmentCount; ++k) {
        const int id = c.DetailBillIDs[size_t(k - 1)];
        if (id == 0)
            continue;
        m_billIDs << id;
        const CornerSegmentInput& s = c.segments[size_t(k - 1)];
        segmentBox("SuitOrderNum", k)->setEnabled(true);
        segmentBox("inputLen", k)->setEnabled(true);
        const std::pair<const char*, const QString&> row[] = {
            {"SuitOrderNum", s.SuitOrderNum}, {"inputLen", s.inputLen},        {"LeftValue", s.LeftValue},
            {"Rightvalue", s.Rightvalue},     {"TopValue", s.TopValue},        {"lowerValue", s.lowerValue},
            {"handrailSize", s.handrailSize}, {"columnMargin", s.columnMargin}, {"crosspieceMargin", s.crosspieceMargin},
        };
        for (const auto& [field, text] : row)
            segmentBox(field, k)->setText(text);
        setPickerText(cornerList(k), s.cornerMode.trimmed());
    }
    m_loading = false;
    BatchCornerFeed();
    return true;
}
