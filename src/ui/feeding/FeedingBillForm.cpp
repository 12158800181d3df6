#include "FeedingBillForm.h"

#include "ui/shell/BusyWindow.h"

#include "BillVersionsDialog.h"

#include "CraftPanel.h"
#include "DiagramView.h"
#include "EditorParts.h"
#include "KeyFilter.h"
#include "prompt/Prompt.h"
#include "core/Numeric.h"
#include "data/FeedingParams.h"
#include "data/Lookups.h"
#include "data/Workspace.h"
#include "ui/grid/DataGrid.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/WindowRoutines.h"
#include "data/ChangeNotices.h"
#include "work/ChangeWatch.h"
#include "work/EditGuard.h"

#include <utility>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* grid(const QString& name, const QStringList& headers, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    installGridMeasure(g);
    return g;
}

void setRow(QTableWidget* g, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        g->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

} // namespace

FeedingBillForm::FeedingBillForm(AppContext& ctx, BillMode mode, QWidget* parent)
    : EditorDialog(parent)
    , m_ctx(ctx)
    , m_mode(mode)
{
    m_work.addMode = mode == BillMode::Add;
    m_codeSettings = editorCodeSettings(ctx, ctx.session.CurrentProjectID);
    buildForm();
    connectTriggers();
    clearEdits();
}

FeedingBillForm::~FeedingBillForm() = default;

QLineEdit* FeedingBillForm::box(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

QLineEdit* FeedingBillForm::addBox(const QString& name, std::optional<KeyKind> keys)
{
    return editorBox(this, name, keys);
}

void FeedingBillForm::buildForm()
{
    auto* outer = layOutEditor(this, buildDiagramPage(), buildLeftSide(), buildParameterGroups(), 2, 3);

    auto* buttons = new QHBoxLayout;
    if (m_mode == BillMode::Edit) {
        auto* versions = editorButton(QStringLiteral("历史版本"), "versionsButton", this);
        buttons->addWidget(versions);
        connect(versions, &QPushButton::clicked, this, [this] { versionsClick(); });
    }
    buttons->addStretch();
    auto* save = editorButton(QStringLiteral("保存"), "BitBtn1", this);
    auto* close = editorButton(QStringLiteral("关闭"), "BitBtn2", this);
    buttons->addWidget(save);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(close, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    resize(1280, 860);
}

QWidget* FeedingBillForm::buildDiagramPage()
{
    auto* tabs = diagramPage(this, [this]() -> const QImage& { return m_work.canvas(); }, &m_diagramView);
    tabs->findChild<QWidget*>("diagramScroll")->setMinimumHeight(249 + 24);
    tabs->setMaximumHeight(249 + 70);
    return withCodeFindingsLine(tabs, &m_codeLine);
}

QWidget* FeedingBillForm::buildLeftSide()
{
    auto* side = new QWidget(this);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(side);
    tabs->setObjectName("leftTabs");

    tabs->addTab(grid("summaryGrid", {QStringLiteral("主材名称"), QStringLiteral("型号"), QStringLiteral("尺寸"),
                                      QStringLiteral("数量")},
                      tabs),
                 QStringLiteral("主材汇总表"));

    auto* replace = new QWidget(tabs);
    auto* rf = new QFormLayout(replace);
    rf->addRow(QStringLiteral("档数（以逗号分隔）"), addBox("standpipeTomodelFields", KeyKind::DigitList));
    rf->addRow(QStringLiteral("竖杆序号（以逗号分隔）"), addBox("replaceedStandpipes", KeyKind::DigitList));
    rf->addRow(QStringLiteral("造型更换的竖杆数量（根）"), addBox("replaceedStandpipesCount", KeyKind::Digits));
    rf->addRow(QStringLiteral("备注"), addBox("replaceRemark", std::nullopt));
    tabs->addTab(replace, QStringLiteral("竖杆换造型"));

    auto* columns = new QWidget(tabs);
    auto* cf = new QFormLayout(columns);
    cf->addRow(QStringLiteral("立柱序号（以逗号分隔）"), addBox("removedColumns", KeyKind::DigitList));
    cf->addRow(QStringLiteral("去掉的立柱数量"), addBox("removedColumnCount", KeyKind::Digits));
    cf->addRow(QStringLiteral("备注"), addBox("columnAdjustRemark", std::nullopt));
    tabs->addTab(columns, QStringLiteral("L/U型护栏立柱调整"));

    m_crafts = new CraftPanel(m_ctx,
                              {[this] { return box("SuitOrderNum")->text().trimmed(); },
                               [this] { return box("GuardrailPin")->text().trimmed(); },
                               [this] { return readyToAddCraft(); }},
                              tabs);
    tabs->addTab(m_crafts, QStringLiteral("主材安装及下料工艺"));
    layout->addWidget(tabs, 1);

    if (m_mode == BillMode::Add) {
        auto* bills = new DataGrid(side);
        bills->setObjectName("billGrid");
        bills->setColumns({{QStringLiteral("序号"), "SuitOrderNum"},
                           {QStringLiteral("护栏尺寸"), "Guardrailsize"},
                           {QStringLiteral("榀数"), "GuardrailPin"},
                           {QStringLiteral("颜色"), "GuardrailColor"},
                           {QStringLiteral("分栏数"), "subfield"}});
        layout->addWidget(bills, 1);
    }
    return side;
}

QWidget* FeedingBillForm::buildParameterGroups()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* panel = new QWidget(scroll);
    auto* grid2 = new QGridLayout(panel);
    const bool add = m_mode == BillMode::Add;

    // 分栏参数
    auto* params = new QGroupBox(QStringLiteral("分栏参数"), panel);
    auto* pg = new QGridLayout(params);
    auto* suit = addBox("SuitOrderNum", KeyKind::SuitOrder);
    suit->setPlaceholderText(QStringLiteral("单一护栏输入格式（1，2，3）同套内护栏输入格式（1*1，1*2）"));
    suit->setToolTip(suit->placeholderText());
    auto* colour = new QComboBox(params);
    colour->setObjectName("GuardrailColor");
    auto* bays = addBox("subfield", std::nullopt);
    bays->setReadOnly(true);
    auto* remark = new QPlainTextEdit(params);
    remark->setObjectName("remark");
    remark->setMaximumHeight(48);
    remark->setTabChangesFocus(true);
    pg->addWidget(editorLabel(QStringLiteral("序号"), params), 0, 0);
    pg->addWidget(suit, 0, 1, 1, 3);
    pg->addWidget(editorLabel(QStringLiteral("长度（mm）"), params), 1, 0);
    pg->addWidget(addBox("Guardraillen", KeyKind::Numeric), 1, 1);
    pg->addWidget(editorLabel(QStringLiteral("每档<=  (mm)"), params), 1, 2);
    pg->addWidget(addBox("ColumnMaxSpace", KeyKind::Numeric), 1, 3);
    pg->addWidget(editorLabel(QStringLiteral("总高（mm）"), params), 2, 0);
    pg->addWidget(addBox("GuardrailHeight", KeyKind::Numeric), 2, 1);
    pg->addWidget(editorLabel(QStringLiteral("颜色"), params), 2, 2);
    pg->addWidget(colour, 2, 3);
    pg->addWidget(editorLabel(QStringLiteral("分档数"), params), 3, 0);
    pg->addWidget(bays, 3, 1);
    pg->addWidget(editorLabel(QStringLiteral("榀数"), params), 3, 2);
    pg->addWidget(addBox("GuardrailPin", std::nullopt), 3, 3);
    pg->addWidget(editorLabel(QStringLiteral("左边距"), params), 4, 0);
    pg->addWidget(addBox("LeftValue", KeyKind::Numeric), 4, 1);
    pg->addWidget(editorLabel(QStringLiteral("右边距"), params), 4, 2);
    pg->addWidget(addBox("Rightvalue", KeyKind::Numeric), 4, 3);
    pg->addWidget(editorLabel(QStringLiteral("上边距"), params), 5, 0);
    pg->addWidget(addBox("TopValue", KeyKind::Numeric), 5, 1);
    pg->addWidget(editorLabel(QStringLiteral("下边距"), params), 5, 2);
    pg->addWidget(addBox("lowerValue", KeyKind::Numeric), 5, 3);
    pg->addWidget(editorLabel(QStringLiteral("备注"), params), 6, 0);
    pg->addWidget(remark, 6, 1, 1, 3);

    auto pickerRow = [&](QGridLayout* g, int row, const QString& name, int category, const QString& caption) {
        const ModelPickerRow r = addModelPicker(g, row, name, caption, add, 14);
        m_pickers.insert(category, Picker{category, r.combo, r.filter});
    };

    // 面管
    auto* handrail = new QGroupBox(QStringLiteral("面管"), panel);
    auto* hg = new QGridLayout(handrail);
    pickerRow(hg, 0, "handrailPicker", kHandrailCategory, QStringLiteral("型号"));
    auto* hasHandrail = new QCheckBox(QStringLiteral("有无面管"), handrail);
    hasHandrail->setObjectName("HandrailHas");
    hasHandrail->setChecked(true);
    auto* preset = new QComboBox(handrail);
    preset->setObjectName("handrailPreset");
    preset->addItems({QStringLiteral("一端L转角"), QStringLiteral("两端L转角")});
    preset->setCurrentIndex(-1);
    hg->addWidget(hasHandrail, 1, 0);
    hg->addWidget(editorLabel(QStringLiteral("面管长度："), handrail), 1, 1);
    auto* handrailLength = addBox("handrailLength", KeyKind::Numeric);
    hg->addWidget(handrailLength, 2, 1);
    hg->addWidget(preset, 2, 2);

    // 立柱
    auto* column = new QGroupBox(QStringLiteral("立柱"), panel);
    auto* cg = new QGridLayout(column);
    pickerRow(cg, 0, "columnPicker", kColumnCategory, QStringLiteral("型号"));
    auto* twoColumns = new QCheckBox(QStringLiteral("是否双立柱"), column);
    twoColumns->setObjectName("ColumnIsTwo");
    cg->addWidget(twoColumns, 1, 0);
    cg->addWidget(editorLabel(add ? QStringLiteral("双立柱间距") : QStringLiteral("间距"), column), 1, 1);
    cg->addWidget(addBox("TwoSpace", add ? std::optional<KeyKind>(KeyKind::Signed) : std::nullopt), 1, 2);
    cg->addWidget(editorLabel(QStringLiteral("接插量或者焊接损耗量"), column), 2, 0, 1, 2);
    cg->addWidget(addBox("ColumnMargin", KeyKind::Signed), 2, 2);

    // 横杆
    auto* cross = new QGroupBox(QStringLiteral("横杆"), panel);
    auto* xg = new QGridLayout(cross);
    pickerRow(xg, 0, "crosspiecePicker", kCrosspieceCategory, QStringLiteral("型号"));
    auto* top = new QCheckBox(QStringLiteral("上横杆"), cross);
    top->setObjectName("CrosspieceTopHas");
    top->setChecked(true);
    auto* low = new QCheckBox(QStringLiteral("下横杆"), cross);
    low->setObjectName("CrosspieceLowHas");
    low->setChecked(true);
    xg->addWidget(top, 1, 0);
    xg->addWidget(low, 1, 1);
    auto* marginRow = new QHBoxLayout;
    marginRow->addWidget(editorLabel(QStringLiteral("余量"), cross));
    marginRow->addWidget(addBox("CrosspieceMargin", KeyKind::Signed));
    xg->addLayout(marginRow, 1, 2);
    for (int i = 0; i < 2; ++i) {
        const QString suffix = i == 0 ? "A" : "B";
        auto* row = new QHBoxLayout;
        row->addWidget(editorLabel(QStringLiteral("型号"), cross));
        row->addWidget(addBox("reinforcePiecename" + suffix, std::nullopt));
        row->addWidget(editorLabel(QStringLiteral("高度"), cross));
        row->addWidget(addBox("reinforcePieceHeight" + suffix, std::nullopt));
        auto* has = new QCheckBox(QStringLiteral("加固横档"), cross);
        has->setObjectName("reinforcePiece" + suffix + "Has");
        row->addWidget(has);
        xg->addLayout(row, 2 + i, 0, 1, 3);
    }

    // 竖杆
    auto* pipes = new QGroupBox(QStringLiteral("竖杆"), panel);
    auto* sg = new QGridLayout(pipes);
    auto* typeBox = infillTypeGroup(pipes);
    sg->addWidget(typeBox, 0, 0, 1, 3);
    pickerRow(sg, 1, "standpipePicker", kStandpipeCategory, QStringLiteral("竖杆型号"));
    auto* spacing = spacingMethodRow(pipes);
    sg->addWidget(spacing, 2, 0, 1, 3);
    sg->addWidget(editorLabel(QStringLiteral("竖杆最大间距"), pipes), 3, 0);
    sg->addWidget(addBox("StandPipeSpace", KeyKind::Numeric), 3, 1);
    sg->addWidget(editorLabel(QStringLiteral("固定间距值"), pipes), 4, 0);
    sg->addWidget(addBox("FixedValue", KeyKind::Numeric), 4, 1);
    sg->addWidget(editorLabel(QStringLiteral("玻璃型号"), pipes), 5, 0);
    auto* glassPicker = new QComboBox(pipes);
    glassPicker->setObjectName("glassPicker");
    sg->addWidget(glassPicker, 5, 1);
    m_pickers.insert(kGlassCategory, Picker{kGlassCategory, glassPicker, nullptr});
    auto* insert = allowanceGroup(pipes, QStringLiteral("左"));
    sg->addWidget(insert, 6, 0, 1, 3);

    grid2->addWidget(params, 0, 0);
    grid2->addWidget(handrail, 1, 0);
    grid2->addWidget(column, 2, 0);
    grid2->addWidget(cross, 0, 1);
    grid2->addWidget(pipes, 1, 1, 2, 1);
    grid2->setRowStretch(3, 1);
    scroll->setWidget(panel);
    return scroll;
}

// The number boxes that feed the computation: their label (for messages),
// the working value they set and the check Enter runs before recomputing.
namespace {
struct NumberBox {
    const char* name;   // its caption for messages: layoutBoxLabel(name)
    double LayoutInput::*value;
    std::optional<LayoutField> check;   // none: Enter recomputes without a check
};

const NumberBox kNumberBoxes[] = {
    {"Guardraillen", &LayoutInput::Guardraillen, LayoutField::Length},
    {"ColumnMaxSpace", &LayoutInput::ColumnMaxSpace, LayoutField::ColumnMaxSpace},
    {"GuardrailHeight", &LayoutInput::GuardrailHeight, LayoutField::Height},
    {"LeftValue", &LayoutInput::LeftValue, LayoutField::Left},
    {"Rightvalue", &LayoutInput::Rightvalue, LayoutField::Right},
    {"TopValue", &LayoutInput::TopValue, LayoutField::Top},
    {"lowerValue", &LayoutInput::lowerValue, LayoutField::Low},
    {"StandPipeSpace", &LayoutInput::StandPipeSpace, LayoutField::StandPipeSpace},
    {"FixedValue", &LayoutInput::FixedValue, LayoutField::FixedValue},
    {"standpipeLeft", &LayoutInput::standpipeLeft, LayoutField::GapLeft},
    {"StandpipeRight", &LayoutInput::StandpipeRight, LayoutField::GapRight},
    {"StandpipeTop", &LayoutInput::StandpipeTop, LayoutField::GapTop},
    {"StandpipeLow", &LayoutInput::StandpipeLow, LayoutField::GapLow},
    {"ColumnMargin", &LayoutInput::ColumnMargin, std::nullopt},
    {"CrosspieceMargin", &LayoutInput::CrosspieceMargin, std::nullopt},
    {"TwoSpace", &LayoutInput::TwoSpace, std::nullopt},
};

const NumberBox* numberBox(const QString& name)
{
    for (const NumberBox& b : kNumberBoxes) {
        if (name == QLatin1String(b.name))
            return &b;
    }
    return nullptr;
}

} // namespace

void FeedingBillForm::connectTriggers()
{
    for (const NumberBox& b : kNumberBoxes) {
        const QString name = QString::fromLatin1(b.name);
        // 间距 of the edit window is kept as loaded; only the add window reacts to Enter there.
        if (name == "TwoSpace" && m_mode == BillMode::Edit)
            continue;
        if (name == "Guardraillen")
            connect(box(name), &QLineEdit::returnPressed, this, [this] { onLengthEnter(); });
        else
            connect(box(name), &QLineEdit::returnPressed, this, [this, name] { onNumberEnter(name); });
    }
    connect(box("Guardraillen"), &QLineEdit::textChanged, this, [this](const QString& t) { followLength(t); });
    if (m_mode == BillMode::Add)
        connect(box("StandpipeRight"), &QLineEdit::textChanged, this,
                [this](const QString& t) { onStandpipeRightChanged(t); });

    for (const char* name : {"HandrailHas", "ColumnIsTwo", "CrosspieceTopHas", "CrosspieceLowHas"})
        connect(widget<QCheckBox>(name), &QCheckBox::clicked, this, [this] { recomputeAndRedraw(); });
    for (const char* name : {"spaceDivide", "spaceFixed"})
        connect(widget<QRadioButton>(name), &QRadioButton::clicked, this, [this] { recomputeAndRedraw(); });
    for (const char* name : {"typeStandpipe", "typeGlass"})
        connect(widget<QRadioButton>(name), &QRadioButton::clicked, this, [this] { onTypeClicked(); });

    for (const Picker& p : m_pickers) {
        const int category = p.category;
        connect(p.combo, &QComboBox::activated, this, [this, category] { onPickerActivated(category); });
        if (p.filter)
            connect(p.filter, &QLineEdit::returnPressed, this, [this, category] { onFilterEnter(category); });
    }
    connect(widget<QComboBox>("handrailPreset"), &QComboBox::activated, this,
            [this](int i) { onHandrailPreset(i); });

    connect(box("removedColumnCount"), &QLineEdit::returnPressed, this, [this] { onRemovedColumnCountEnter(); });
    connect(box("replaceedStandpipesCount"), &QLineEdit::returnPressed, this,
            [this] { onReplacedStandpipeCountEnter(); });
    // Any key in the two count boxes shows the summary again.
    connect(box("removedColumnCount"), &QLineEdit::textEdited, this, [this] { showSummary(); });
    connect(box("replaceedStandpipesCount"), &QLineEdit::textEdited, this, [this] { showSummary(); });
    // The lists change only the drawing.
    for (const char* name : {"removedColumns", "standpipeTomodelFields", "replaceedStandpipes"})
        connect(box(name), &QLineEdit::textChanged, this, [this] { redraw(); });

    // Clicking a row loads nothing; it fits the columns to their texts.
    if (auto* bills = widget<DataGrid>("billGrid"))
        connect(bills, &DataGrid::cellClicked, this, [bills] { bills->FitGridColumns(5); });
}

void FeedingBillForm::clearEdits()
{
    for (auto* group : findChildren<QGroupBox*>())
        ClearEdits(group);
    box("subfield")->clear();
    if (m_mode == BillMode::Add)
        box("GuardrailPin")->setText("1");
    applyTypeEnables();
}

// ---- loading -------------------------------------------------------------

void FeedingBillForm::loadColours()
{
    loadColourList(m_ctx, widget<QComboBox>("GuardrailColor"));
}

void FeedingBillForm::loadPickers(bool selectFirst)
{
    for (const Picker& p : m_pickers) {
        const QList<MaterialModel> models = loadPickerModels(m_ctx, p.category);
        fillModelPicker(p.combo, p.category, models, selectFirst);
        if (selectFirst && !models.isEmpty())
            m_work.takeModel(p.category, models.first());
    }
}

void FeedingBillForm::loadBillGrid()
{
    auto* bills = widget<DataGrid>("billGrid");
    if (!bills)
        return;
    try {
        bills->setRecords(detailBills(m_ctx.dm, m_ctx.session.CurrentProjectID));
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
        bills->clearRecords();
    }
    if (bills->rowCount() > 0)
        bills->setCurrentRecord(bills->rowCount() - 1);
}

void FeedingBillForm::loadDefaultParams()
{
    m_work.resetHoles();
    std::optional<FeedingParams> p;
    try {
        p = userFeedingParams(m_ctx.dm, m_ctx.session.CurrentUser.userID);
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
        return;
    }
    m_loading = true;
    for (const BillParamCopy& c : billParamCopies()) {
        const QString& text = (*p).*(c.field);
        box(c.column)->setText(text);
        m_work.in.*(numberBox(c.column)->value) = parseNumber(text).value_or(0);
    }
    m_loading = false;
    const bool fixed = spaceCalmethodFromDefault(p->spaceCalmethod) == 1;
    widget<QRadioButton>(fixed ? "spaceFixed" : "spaceDivide")->setChecked(true);
    m_work.spaceCalmethodText = p->spaceCalmethod;
}

void FeedingBillForm::setPickerText(QComboBox* combo, const QString& text)
{
    int i = combo->findText(text, Qt::MatchExactly);
    if (i < 0 && !text.isEmpty()) {
        // A model no longer marked common still shows as stored.
        combo->addItem(text);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

namespace {
// Stored number text, or "0" when the stored value is empty.
QString orZero(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}
} // namespace

bool FeedingBillForm::loadStoredBill(int detailBillID)
{
    std::optional<StraightBill> stored;
    QString handrailShape, columnShape, crosspieceShape, standpipeShape, handrailSize, handrailHw;
    try {
        stored = readStraightBill(m_ctx.dm, detailBillID);
        if (stored) {
            handrailShape = getShapeType(m_ctx.dm, stored->handrailID);
            columnShape = getShapeType(m_ctx.dm, stored->ColumnID);
            crosspieceShape = getShapeType(m_ctx.dm, stored->CrosspieceID);
            standpipeShape = getShapeType(m_ctx.dm, stored->standpipeID);
            handrailHw = getMaterialWidth(m_ctx.dm, stored->handrailID);
            handrailSize = getResultSize(m_ctx.dm, detailBillID, stored->handrailname);
        }
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
        return false;
    }
    if (!stored) {
        m_ctx.prompt.error(QStringLiteral("下料单不存在，可能已被删除"));
        return false;
    }
    const StraightBill& b = *stored;
    m_loading = true;
    auto setText = [this](const char* name, const QString& text) { box(name)->setText(text); };
    auto setNumber = [this](const char* name, const QString& text) {
        box(name)->setText(text);
        m_work.in.*(numberBox(name)->value) = parseNumber(text).value_or(0);
    };
    setText("SuitOrderNum", b.SuitOrderNum);
    setNumber("Guardraillen", b.Guardraillen);
    setNumber("ColumnMaxSpace", b.ColumnMaxSpace);
    setNumber("GuardrailHeight", b.GuardrailHeight);
    setText("GuardrailPin", b.GuardrailPin);
    setPickerText(widget<QComboBox>("GuardrailColor"), b.GuardrailColor);
    setText("subfield", b.subfield);
    setNumber("LeftValue", b.LeftValue);
    setNumber("Rightvalue", b.Rightvalue);
    setNumber("TopValue", b.TopValue);
    setNumber("lowerValue", b.lowerValue);
    widget<QPlainTextEdit>("remark")->setPlainText(b.remark);

    setPickerText(m_pickers[kHandrailCategory].combo, b.handrailname + "-" + handrailShape);
    m_work.setModel(kHandrailCategory, b.handrailID, b.HandrailWidth, parseNumber(handrailHw).value_or(0));
    setText("handrailLength", handrailSize);

    setPickerText(m_pickers[kColumnCategory].combo, b.ColumnName + "-" + columnShape);
    m_work.setModel(kColumnCategory, b.ColumnID, b.ColumnWidth);
    setNumber("TwoSpace", b.TwoSpace);
    setNumber("ColumnMargin", orZero(b.ColumnMargin));

    setPickerText(m_pickers[kCrosspieceCategory].combo, b.CrosspieceName + "-" + crosspieceShape);
    m_work.setModel(kCrosspieceCategory, b.CrosspieceID, b.CrosspieceWidth);
    setNumber("CrosspieceMargin", orZero(b.CrosspieceMargin));

    if (b.glass) {
        setPickerText(m_pickers[kGlassCategory].combo, b.glassName);
        m_work.setGlass(b.glassID, b.glassThick);
    } else {
        setPickerText(m_pickers[kStandpipeCategory].combo, b.standpipeName + "-" + standpipeShape);
        m_work.setModel(kStandpipeCategory, b.standpipeID, b.standpipeWidth);
        widget<QRadioButton>(b.fixedSpacing ? "spaceFixed" : "spaceDivide")->setChecked(true);
    }
    m_work.spaceCalmethodText = QString::number(b.fixedSpacing ? 1 : 0);
    setNumber("FixedValue", b.FixedValue);
    setNumber("standpipeLeft", orZero(b.standpipeLeft));
    setNumber("StandpipeRight", orZero(b.StandpipeRight));
    setNumber("StandpipeTop", orZero(b.StandpipeTop));
    setNumber("StandpipeLow", orZero(b.StandpipeLow));
    setNumber("StandPipeSpace", orZero(b.StandPipeSpace));

    setText("standpipeTomodelFields", b.standpipeTomodelFields);
    setText("replaceedStandpipes", b.replaceedStandpipes);
    setText("replaceedStandpipesCount", b.replaceedStandpipesCount);
    setText("replaceRemark", b.replaceRemark);
    // The reinforcing rails are shown as stored, so that saving keeps them.
    setText("reinforcePiecenameA", b.reinforcePiecenameA);
    setText("reinforcePieceHeightA", b.reinforcePieceHeightA);
    widget<QCheckBox>("reinforcePieceAHas")->setChecked(b.reinforcePieceAHas);
    setText("reinforcePiecenameB", b.reinforcePiecenameB);
    setText("reinforcePieceHeightB", b.reinforcePieceHeightB);
    widget<QCheckBox>("reinforcePieceBHas")->setChecked(b.reinforcePieceBHas);

    widget<QCheckBox>("HandrailHas")->setChecked(b.HandrailHas);
    widget<QCheckBox>("ColumnIsTwo")->setChecked(b.ColumnIsTwo);
    widget<QCheckBox>("CrosspieceTopHas")->setChecked(b.CrosspieceTopHas);
    widget<QCheckBox>("CrosspieceLowHas")->setChecked(b.CrosspieceLowHas);
    widget<QRadioButton>(b.glass ? "typeGlass" : "typeStandpipe")->setChecked(true);
    applyTypeEnables();
    setWindowTitle(m_ctx.session.CurrentProjectName + QStringLiteral("护栏:") + b.Guardraillen + "X"
                   + b.GuardrailHeight + QStringLiteral("-修改下料单"));
    m_loading = false;
    // The switches now show the stored choices: one computation from them
    // gives what the stored texts say.
    recomputeAndRedraw();
    return true;
}

// ---- computation triggers -------------------------------------------------

namespace {
QString notANumber(const QString& label)
{
    return label + QStringLiteral("不是有效的数字，请检查输入");
}
} // namespace

void FeedingBillForm::onNumberEnter(const QString& name)
{
    const NumberBox* b = numberBox(name);
    const QString text = box(name)->text().trimmed();
    if (!text.isEmpty()) {
        const auto v = parseNumber(text);
        if (!v) {
            m_ctx.prompt.error(notANumber(layoutBoxLabel(name)));
            return;
        }
        m_work.in.*(b->value) = *v;
    }
    if (b->check && !enteredValueValid(*b->check, m_work.in)) {
        m_ctx.prompt.error(kUnreasonableDataText);
        return;
    }
    recomputeAndRedraw();
}

void FeedingBillForm::onLengthEnter()
{
    onNumberEnter("Guardraillen");
}

void FeedingBillForm::followLength(const QString& length)
{
    const QString before = std::exchange(m_lengthText, length.trimmed());
    if (m_loading)
        return;
    QLineEdit* handrail = box("handrailLength");
    const QString cut = handrail->text().trimmed();
    const auto cutValue = parseNumber(cut);
    const auto beforeValue = parseNumber(before);
    const bool equal = cutValue && beforeValue ? *cutValue == *beforeValue : cut == before;
    // An empty handrail box means "the length" already; it starts to follow
    // only from a length it was equal to.
    m_handrailFollows = equal && (!cut.isEmpty() || m_handrailFollows);
    if (m_handrailFollows)
        handrail->setText(length.trimmed());
}

void FeedingBillForm::onStandpipeRightChanged(const QString& text)
{
    if (m_loading || text.trimmed().isEmpty())
        return;
    const auto v = parseNumber(text);
    // A half-typed number waits for the next key.
    if (!v)
        return;
    m_work.in.StandpipeRight = *v;
    recomputeAndRedraw();
}

void FeedingBillForm::applyTypeEnables()
{
    const bool glass = widget<QRadioButton>("typeGlass")->isChecked();
    for (const char* name : {"standpipeTomodelFields", "replaceedStandpipes", "replaceedStandpipesCount",
                             "replaceRemark"})
        box(name)->setEnabled(!glass);
    box("standpipeLeft")->setEnabled(glass);
    box("StandpipeRight")->setEnabled(glass);
}

void FeedingBillForm::onTypeClicked()
{
    applyTypeEnables();
    recomputeAndRedraw();
}

void FeedingBillForm::onPickerActivated(int category)
{
    const Picker& p = m_pickers[category];
    const QString text = p.combo->currentText().trimmed();
    try {
        if (category == kGlassCategory) {
            QString id = findMaterialID(m_ctx.dm, text, text, category);
            QString thick = id.isEmpty() ? QString() : getMaterialWidth(m_ctx.dm, id);
            // Glass models without a shape type are found through the listed row.
            if (id.isEmpty()) {
                for (const MaterialModel& m : loadCommonModels(m_ctx.dm, category)) {
                    if (m.ModelName == text) {
                        id = m.mainmaterialID;
                        thick = m.Thick;
                    }
                }
            }
            m_work.setGlass(id, thick);
            return;
        }
        const PickerItem item = splitPickerText(text);
        const QString id = findMaterialID(m_ctx.dm, item.name, item.shape, category);
        const auto width = parseNumber(getMaterialWidth(m_ctx.dm, id));
        const auto height = category == kHandrailCategory ? parseNumber(getMaterialLength(m_ctx.dm, id))
                                                          : std::optional<double>(0);
        if (id.isEmpty() || !width || !height) {
            m_ctx.prompt.error(QStringLiteral("型号“%1”在主材表中找不到或尺寸不是有效的数字").arg(text));
            return;
        }
        if (category == kHandrailCategory)
            m_work.setModel(category, id, *height, *width);
        else
            m_work.setModel(category, id, *width);
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
        return;
    }
    recomputeAndRedraw();
}

void FeedingBillForm::onFilterEnter(int category)
{
    const Picker& p = m_pickers[category];
    const QString filter = p.filter->text().trimmed();
    if (isIgnoredModelFilter(filter))
        return;
    // The working model stays the one chosen before until an item is picked.
    fillModelPicker(p.combo, category, loadPickerModels(m_ctx, category, filter), true);
}

void FeedingBillForm::onHandrailPreset(int index)
{
    const QString lengthText = box("Guardraillen")->text().trimmed();
    if (lengthText.isEmpty() || index < 0)
        return;
    const auto L = parseNumber(lengthText);
    if (!L) {
        m_ctx.prompt.error(notANumber(layoutBoxLabel(QStringLiteral("Guardraillen"))));
        return;
    }
    box("handrailLength")->setText(m_work.handrailPreset(index, *L));
}

void FeedingBillForm::onRemovedColumnCountEnter()
{
    const QString problem = m_work.adjustSummary(ColumnRow, box("removedColumnCount")->text());
    if (!problem.isEmpty())
        m_ctx.prompt.error(problem);
    showSummary();
}

void FeedingBillForm::onReplacedStandpipeCountEnter()
{
    const QString problem = m_work.adjustSummary(StandpipeRow, box("replaceedStandpipesCount")->text());
    if (!problem.isEmpty())
        m_ctx.prompt.error(problem);
    showSummary();
}

void FeedingBillForm::readSwitches()
{
    m_work.setSwitches(widget<QCheckBox>("HandrailHas")->isChecked(), widget<QCheckBox>("ColumnIsTwo")->isChecked(),
                       widget<QCheckBox>("CrosspieceTopHas")->isChecked(),
                       widget<QCheckBox>("CrosspieceLowHas")->isChecked(),
                       widget<QRadioButton>("typeGlass")->isChecked(), widget<QRadioButton>("spaceFixed")->isChecked());
    m_work.setPickerTexts({m_pickers[kHandrailCategory].combo->currentText(),
                           m_pickers[kColumnCategory].combo->currentText(),
                           m_pickers[kCrosspieceCategory].combo->currentText(),
                           m_pickers[kStandpipeCategory].combo->currentText(),
                           m_pickers[kGlassCategory].combo->currentText()});
    m_work.setDiagramLists(box("removedColumns")->text(), box("standpipeTomodelFields")->text(),
                           box("replaceedStandpipes")->text());
    m_work.setTexts(box("Guardraillen")->text().trimmed(), box("GuardrailHeight")->text().trimmed(),
                    box("handrailLength")->text().trimmed());
}

void FeedingBillForm::recomputeAndRedraw()
{
    if (m_loading)
        return;
    readSwitches();
    const QString problem = m_work.compute();
    if (!problem.isEmpty()) {
        m_ctx.prompt.error(problem);
        return;
    }
    if (m_work.hasResult())
        box("subfield")->setText(QString::number(m_work.bayCount()));
    showSummary();
    redraw();
}

void FeedingBillForm::redraw()
{
    if (m_loading)
        return;
    readSwitches();
    m_work.draw();
    m_diagramView->update();
    showCodeCheck();
}

QList<CodeFinding> FeedingBillForm::codeFindings() const
{
    if (!m_work.hasResult() || m_work.in.lengthText.isEmpty())
        return {};
    return checkStraightPiece(m_work.in, m_work.layout(), m_codeSettings);
}

void FeedingBillForm::showCodeCheck()
{
    const QList<CodeFinding> findings = codeFindings();
    showCodeFindings(m_codeLine, m_diagramView, codeFindingLines(findings),
                     findingMarks(findings, DrawScale, QPointF(0, 0), m_work.canvas().width()));
}

void FeedingBillForm::showSummary()
{
    auto* g = widget<QTableWidget>("summaryGrid");
    const QList<QStringList> rows = m_work.summaryRows();
    g->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        setRow(g, i, rows.at(i));
}

// ---- save and close ---------------------------------------------------------

StraightBill FeedingBillForm::billFromForm() const
{
    StraightBill b = m_work.billValues();
    b.DetailBillID = m_mode == BillMode::Edit ? static_cast<const Tfrm_editFeeding*>(this)->detailBillID() : 0;
    b.projectID = m_ctx.session.CurrentProjectID;
    b.UserID = m_ctx.session.CurrentUser.userID;
    auto text = [this](const char* name) { return box(name)->text().trimmed(); };
    b.SuitOrderNum = text("SuitOrderNum");
    b.Guardraillen = text("Guardraillen");
    b.ColumnMaxSpace = text("ColumnMaxSpace");
    b.GuardrailHeight = text("GuardrailHeight");
    b.GuardrailPin = text("GuardrailPin");
    b.GuardrailColor = widget<QComboBox>("GuardrailColor")->currentText().trimmed();
    b.subfield = text("subfield");
    b.LeftValue = text("LeftValue");
    b.Rightvalue = text("Rightvalue");
    b.TopValue = text("TopValue");
    b.lowerValue = text("lowerValue");
    b.remark = widget<QPlainTextEdit>("remark")->toPlainText().trimmed();
    b.HandrailHas = widget<QCheckBox>("HandrailHas")->isChecked();
    b.ColumnIsTwo = widget<QCheckBox>("ColumnIsTwo")->isChecked();
    b.TwoSpace = text("TwoSpace");
    b.ColumnMargin = text("ColumnMargin");
    b.CrosspieceTopHas = widget<QCheckBox>("CrosspieceTopHas")->isChecked();
    b.CrosspieceLowHas = widget<QCheckBox>("CrosspieceLowHas")->isChecked();
    b.CrosspieceMargin = text("CrosspieceMargin");
    b.reinforcePiecenameA = text("reinforcePiecenameA");
    b.reinforcePieceHeightA = text("reinforcePieceHeightA");
    b.reinforcePieceAHas = widget<QCheckBox>("reinforcePieceAHas")->isChecked();
    b.reinforcePiecenameB = text("reinforcePiecenameB");
    b.reinforcePieceHeightB = text("reinforcePieceHeightB");
    b.reinforcePieceBHas = widget<QCheckBox>("reinforcePieceBHas")->isChecked();
    b.glass = widget<QRadioButton>("typeGlass")->isChecked();
    b.fixedSpacing = widget<QRadioButton>("spaceFixed")->isChecked();
    b.StandPipeSpace = text("StandPipeSpace");
    b.FixedValue = text("FixedValue");
    b.standpipeLeft = text("standpipeLeft");
    b.StandpipeRight = text("StandpipeRight");
    b.StandpipeTop = text("StandpipeTop");
    b.StandpipeLow = text("StandpipeLow");
    b.standpipeTomodelFields = text("standpipeTomodelFields");
    b.replaceedStandpipes = text("replaceedStandpipes");
    b.replaceedStandpipesCount = text("replaceedStandpipesCount");
    b.replaceRemark = text("replaceRemark");
    // The edit window refuses a bill whose infill picker is empty.
    if (!b.glass && m_pickers[kStandpipeCategory].combo->currentText().trimmed().isEmpty())
        b.standpipeName.clear();
    if (b.glass && m_pickers[kGlassCategory].combo->currentText().trimmed().isEmpty())
        b.glassName.clear();
    return b;
}

void FeedingBillForm::focusField(const QString& field)
{
    if (field.isEmpty())
        return;
    if (field == "standpipeName")
        m_pickers[kStandpipeCategory].combo->setFocus();
    else if (field == "glassName")
        m_pickers[kGlassCategory].combo->setFocus();
    else if (QLineEdit* e = box(field))
        e->setFocus();
}

void FeedingBillForm::BitBtn1Click()
{
    // The save computes from the boxes as they read now (typed without Enter
    // included) and stores what that computation gives; the window then shows it.
    readSwitches();
    // Another client's change of the bill is overwritten only when the user says so.
    if (m_guard && !m_guard->confirmSave())
        return;
    // Asked once, from the boxes as the save will compute them.
    const StraightBill boxes = billFromForm();
    if (m_work.computeFromBoxes(boxes).isOk() && !confirmStoringFindings(m_ctx.prompt, codeFindingLines(codeFindings()))) {
        redraw();
        return;
    }
    // The diagram goes to the file store: the window waits visibly.
    const BillSaveResult r = [&] {
        BusyWindow busy(this);
        return saveStraightBillFromBoxes(m_ctx.dm, m_mode, m_work, billFromForm(), m_ctx.makeStore,
                                         [this] { return m_guard ? m_guard->stillAsConfirmed() : QString(); });
    }();
    if (m_work.hasResult())
        box("subfield")->setText(QString::number(m_work.bayCount()));
    showSummary();
    m_diagramView->update();
    showCodeCheck();
    if (r.messageIsError)
        m_ctx.prompt.error(r.message);
    else
        m_ctx.prompt.information(r.message);
    focusField(r.focusField);
    if (r.written)
        ++m_savedBills;
    if (m_mode == BillMode::Add) {
        if (r.written) {
            loadBillGrid();
            box("handrailLength")->clear();
        }
        return;
    }
    if (r.succeeded) {
        markSaved(m_ctx.prompt);
        accept();
        if (m_refreshWorkspace)
            m_refreshWorkspace();
    }
}

void FeedingBillForm::versionsClick()
{
    if (m_mode != BillMode::Edit)
        return;
    const int billID = static_cast<const Tfrm_editFeeding*>(this)->detailBillID();
    BillVersionsDialog dialog(m_ctx, billID, this);
    if (m_versionsShown)
        m_versionsShown(dialog);
    else
        dialog.exec();
    // A restored version is the bill now: the window shows it.
    if (dialog.restored() && loadStoredBill(billID)) {
        loadCraftGrid();
        markSaved(m_ctx.prompt);
        if (m_refreshWorkspace)
            m_refreshWorkspace();
    }
}

bool FeedingBillForm::saveBeforeClose()
{
    BitBtn1Click();
    return !isVisible();
}

void FeedingBillForm::BitBtn2Click()
{
    if (m_mode == BillMode::Add)
        accept();
    else
        reject();
}

void FeedingBillForm::done(int result)
{
    QDialog::done(result);
    // However the add window is closed (关闭, Esc, the title bar), the
    // workspace shows the bills entered meanwhile.
    if (m_mode == BillMode::Add && m_refreshWorkspace)
        m_refreshWorkspace();
}

// ---- crafts -------------------------------------------------------------------

void FeedingBillForm::loadCraftGrid()
{
    m_crafts->loadCraftGrid();
}

bool FeedingBillForm::readyToAddCraft()
{
    return CraftPanel::requireFilled(m_ctx, {{box("SuitOrderNum"), kSuitOrderEmptyText},
                                             {box("Guardraillen"), kLengthEmptyText},
                                             {box("GuardrailPin"), QStringLiteral("榀数不能为空")}});
}

void FeedingBillForm::addCraftClick()
{
    m_crafts->addCraftClick();
}

void FeedingBillForm::editCraftClick()
{
    m_crafts->editCraftClick();
}

void FeedingBillForm::deleteCraftClick()
{
    m_crafts->deleteCraftClick();
}

// ---- the two windows ------------------------------------------------------------

Tfrm_addFeeding::Tfrm_addFeeding(AppContext& ctx, QWidget* parent)
    : FeedingBillForm(ctx, BillMode::Add, parent)
{
    setWindowTitle(ctx.session.CurrentProjectName + QStringLiteral("工程-新增下料单"));
}

void Tfrm_addFeeding::firstShow()
{
    loadDefaultParams();
    loadColours();
    loadPickers(true);
    loadBillGrid();
}

Tfrm_editFeeding::Tfrm_editFeeding(AppContext& ctx, int detailBillID, QWidget* parent)
    : FeedingBillForm(ctx, BillMode::Edit, parent)
    , m_detailBillID(detailBillID)
{
    setWindowTitle(QStringLiteral("辅助下料修改"));
}

void Tfrm_editFeeding::firstShow()
{
    loadPickers(false);
    loadColours();
    if (loadStoredBill(m_detailBillID)) {
        loadCraftGrid();
        // Closing asks before it drops what is changed from here on.
        markSaved(m_ctx.prompt);
        const int id = m_detailBillID;
        const int projectID = m_ctx.session.CurrentProjectID;
        m_guard = new EditGuard(
            m_ctx.prompt, kStraightBillNoun, [this, id](bool lock) { return storedBill(m_ctx.dm, id, lock); },
            [projectID, id](const ChangeBatch& b) { return b.concernsBills(projectID, {id}); }, m_ctx.changes, this);
        m_guard->take();
    }
}
