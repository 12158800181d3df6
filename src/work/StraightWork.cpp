#include "StraightWork.h"

#include "core/DivisionDiagram.h"
#include "core/Numeric.h"

#include <QFileInfo>

StraightWork::StraightWork()
    : StraightWork(std::make_shared<DiagramCanvas>())
{
}

StraightWork::StraightWork(std::shared_ptr<DiagramCanvas> canvas)
    : m_canvas(std::move(canvas))
{
}

StraightWork::~StraightWork() = default;

void StraightWork::takeModel(int category, const MaterialModel& m)
{
    if (category == kGlassCategory)
        setGlass(m.mainmaterialID, m.Thick);
    else if (category == kHandrailCategory)
        setModel(category, m.mainmaterialID, m.length.toDouble(), m.Width.toDouble());
    else
        setModel(category, m.mainmaterialID, m.Width.toDouble());
}

void StraightWork::setModel(int category, const QString& id, double dimension, double handrailWidth)
{
    switch (category) {
    case kHandrailCategory:
        m_handrail = {id, handrailWidth};
        in.HandrailWidth = dimension;
        break;
    case kColumnCategory:
        m_column = {id, dimension};
        in.ColumnWidth = dimension;
        break;
    case kCrosspieceCategory:
        m_crosspiece = {id, dimension};
        in.CrosspieceWidth = dimension;
        break;
    case kStandpipeCategory:
        m_standpipe = {id, dimension};
        in.standpipeWidth = dimension;
        break;
    default:
        break;
    }
}

void StraightWork::setGlass(const QString& id, const QString& thick)
{
    m_glass = {id, 0};
    m_glassThick = thick;
}

void StraightWork::resetHoles()
{
    m_layout.CrosspieceHoleNum = 0;
    m_layout.CrosspieceHolePosition = 0;
}

void StraightWork::setSwitches(bool handrail, bool doubleColumns, bool topRail, bool lowRail, bool glass,
                               bool fixedSpacing)
{
    in.HandrailHas = handrail;
    in.ColumnIsTwo = doubleColumns;
    in.CrosspieceTopHas = topRail;
    in.CrosspieceLowHas = lowRail;
    in.Standpipetype = glass ? 1 : 0;
    in.spaceCalmethod = fixedSpacing ? 1 : 0;
}

void StraightWork::setDiagramLists(const QString& removedColumns, const QString& bays, const QString& standpipes)
{
    in.removedColumns = removedColumns.trimmed();
    in.replacedBays = bays.trimmed();
    in.replacedStandpipes = standpipes.trimmed();
}

void StraightWork::setTexts(const QString& length, const QString& height, const QString& handrailLength)
{
    in.lengthText = length.trimmed();
    in.heightText = height.trimmed();
    m_handrailLengthText = handrailLength.trimmed();
}

QString StraightWork::compute()
{
    if (in.lengthText.isEmpty())
        return {};
    in.handrailLength.reset();
    if (!m_handrailLengthText.isEmpty()) {
        in.handrailLength = parseNumber(m_handrailLengthText);
        if (!in.handrailLength)
            return QStringLiteral("面管长度不是有效的数字，请检查输入");
    }
    in.mode = addMode ? LayoutInput::Mode::Add : LayoutInput::Mode::Edit;
    setModename(in, m_pickers);
    GuardrailLayout g = m_layout;   // keeps the hole values of the last fixed-spacing run
    const LayoutStatus status = AccountingGuardrail(in, g);
    m_refusedField = status.field;
    if (!status)
        return status.error;
    m_layout = g;
    m_computed = true;
    m_adjustments.clear();
    m_summary = loadMainMaterSummary(in, m_layout);
    m_caption = DivisionCaption(in, m_layout);
    return {};
}

QString StraightWork::handrailPreset(int presetIndex, double L) const
{
    const auto preset = presetIndex == 0 ? HandrailPreset::OneEndLCorner : HandrailPreset::BothEndsLCorner;
    return numberText(handrailPresetLength(preset, L, m_handrail.width));
}

QString StraightWork::adjustSummary(SummaryRow row, const QString& kText)
{
    const LayoutStatus s = adjustSummaryCount(m_summary, row, kText);
    if (s)
        m_adjustments.append({row, kText});
    return s.error;
}

namespace {

struct BillBox {
    const char* key;
    QString StraightBill::*text;
    double LayoutInput::*value;
    std::optional<LayoutField> check;
};

// The number boxes of the bill in the order the window shows them, with the
// working value each one sets and the check Enter runs in it.
const BillBox kBillBoxes[] = {
    {"Guardraillen", &StraightBill::Guardraillen, &LayoutInput::Guardraillen, LayoutField::Length},
    {"ColumnMaxSpace", &StraightBill::ColumnMaxSpace, &LayoutInput::ColumnMaxSpace, LayoutField::ColumnMaxSpace},
    {"GuardrailHeight", &StraightBill::GuardrailHeight, &LayoutInput::GuardrailHeight, LayoutField::Height},
    {"LeftValue", &StraightBill::LeftValue, &LayoutInput::LeftValue, LayoutField::Left},
    {"Rightvalue", &StraightBill::Rightvalue, &LayoutInput::Rightvalue, LayoutField::Right},
    {"TopValue", &StraightBill::TopValue, &LayoutInput::TopValue, LayoutField::Top},
    {"lowerValue", &StraightBill::lowerValue, &LayoutInput::lowerValue, LayoutField::Low},
    {"TwoSpace", &StraightBill::TwoSpace, &LayoutInput::TwoSpace, std::nullopt},
    {"ColumnMargin", &StraightBill::ColumnMargin, &LayoutInput::ColumnMargin, std::nullopt},
    {"CrosspieceMargin", &StraightBill::CrosspieceMargin, &LayoutInput::CrosspieceMargin, std::nullopt},
    {"StandPipeSpace", &StraightBill::StandPipeSpace, &LayoutInput::StandPipeSpace, LayoutField::StandPipeSpace},
    {"FixedValue", &StraightBill::FixedValue, &LayoutInput::FixedValue, LayoutField::FixedValue},
    {"standpipeLeft", &StraightBill::standpipeLeft, &LayoutInput::standpipeLeft, LayoutField::GapLeft},
    {"StandpipeRight", &StraightBill::StandpipeRight, &LayoutInput::StandpipeRight, LayoutField::GapRight},
    {"StandpipeTop", &StraightBill::StandpipeTop, &LayoutInput::StandpipeTop, LayoutField::GapTop},
    {"StandpipeLow", &StraightBill::StandpipeLow, &LayoutInput::StandpipeLow, LayoutField::GapLow},
};

// Whether the chosen method uses the box at all: the spacing boxes only for
// standpipes (固定间距值 only with fixed spacing), the side gaps only for glass.
bool boxInUse(const QString& key, const LayoutInput& in)
{
    if (key == QLatin1String("StandPipeSpace"))
        return !in.isGlass();
    if (key == QLatin1String("FixedValue"))
        return !in.isGlass() && in.isFixedSpacing();
    if (key == QLatin1String("standpipeLeft") || key == QLatin1String("StandpipeRight"))
        return in.isGlass();
    if (key == QLatin1String("TwoSpace"))
        return in.ColumnIsTwo;
    return true;
}

// A box the computation cannot do without: its emptiness is refused rather
// than read as 0.
bool boxRequired(const QString& key)
{
    return key == QLatin1String("Guardraillen") || key == QLatin1String("GuardrailHeight")
        || key == QLatin1String("ColumnMaxSpace") || key == QLatin1String("StandPipeSpace")
        || key == QLatin1String("FixedValue");
}

} // namespace

LayoutStatus StraightWork::computeFromBoxes(const StraightBill& boxes)
{
    in.lengthText = boxes.Guardraillen.trimmed();
    in.heightText = boxes.GuardrailHeight.trimmed();
    for (const BillBox& b : kBillBoxes) {
        const QString key = QString::fromLatin1(b.key);
        const QString text = (boxes.*(b.text)).trimmed();
        if (!boxInUse(key, in)) {
            in.*(b.value) = parseNumber(text).value_or(0);
            continue;
        }
        if (text.isEmpty() && boxRequired(key))
            return LayoutStatus::failAt(key, layoutBoxLabel(key) + QStringLiteral("不能为空"));
        const std::optional<double> v = text.isEmpty() ? std::optional<double>(0) : parseNumber(text);
        if (!v)
            return LayoutStatus::failAt(key, layoutBoxLabel(key) + QStringLiteral("不是有效的数字，请检查输入"));
        if (boxRequired(key) && !(*v > 0))
            return refuseBox(key, QStringLiteral("必须大于0"));
        in.*(b.value) = *v;
    }
    // The handrail length as its box reads now: the range check compares it with 长度.
    // Text that is no number is compute()'s to report.
    in.handrailLength.reset();
    if (!m_handrailLengthText.isEmpty())
        in.handrailLength = parseNumber(m_handrailLengthText);
    // The range check first: Enter's checks compare boxes with each other.
    if (auto s = checkLayoutInput(in); !s)
        return s;
    for (const BillBox& b : kBillBoxes) {
        const QString key = QString::fromLatin1(b.key);
        if (b.check && boxInUse(key, in) && !enteredValueValid(*b.check, in))
            return LayoutStatus::failAt(key, layoutBoxLabel(key) + QStringLiteral("：") + kUnreasonableDataText);
    }
    const auto adjustments = m_adjustments;
    const QString problem = compute();
    if (!problem.isEmpty())
        return LayoutStatus::failAt(m_refusedField, problem);
    if (!m_computed)   // the length text is empty
        return LayoutStatus::failAt(QStringLiteral("Guardraillen"),
                                    layoutBoxLabel(QStringLiteral("Guardraillen")) + QStringLiteral("不能为空"));
    for (const auto& [row, k] : adjustments)
        adjustSummary(row, k);
    return LayoutStatus::ok();
}

QList<QStringList> StraightWork::summaryRows() const
{
    QList<QStringList> rows;
    if (!m_computed)
        return rows;
    for (const TMainMaterSummary& r : m_summary)
        rows << QStringList{r.title, r.model, r.size, r.count};
    return rows;
}

void StraightWork::draw()
{
    drawGuardrail(*m_canvas, in, m_layout, drawsPiece());
}

const QImage& StraightWork::canvas() const
{
    return m_canvas->image();
}

bool StraightWork::exportBmp(const QString& path, double L) const
{
    return SaveBmpFromPaintBox(m_canvas->image(), QFileInfo(path).absolutePath(), path, L, kStraightBitmapHeight,
                               DiagramFile::Temporary)
        .isOk();
}

std::function<QByteArray()> StraightWork::diagramJob(double L) const
{
    return [canvas = m_canvas, in = in, layout = m_layout, drawPiece = drawsPiece(), L] {
        drawGuardrail(*canvas, in, layout, drawPiece);
        return diagramPng(canvas->image(), L, kStraightBitmapHeight);
    };
}

StraightBill StraightWork::billValues() const
{
    StraightBill b;
    b.handrailID = m_handrail.id;
    b.handrailname = in.handrailname;
    b.HandrailWidth = in.HandrailWidth;
    b.ColumnID = m_column.id;
    b.ColumnName = in.ColumnName;
    b.ColumnWidth = in.ColumnWidth;
    b.CrosspieceID = m_crosspiece.id;
    b.CrosspieceName = in.CrosspieceName;
    b.CrosspieceWidth = in.CrosspieceWidth;
    b.standpipeID = m_standpipe.id;
    b.standpipeName = in.standpipeName;
    b.standpipeWidth = in.standpipeWidth;
    b.glassID = m_glass.id;
    b.glassName = in.glassName;
    b.glassThick = m_glassThick;
    b.CrosspieceHoleNum = QString::number(m_layout.CrosspieceHoleNum);
    b.CrosspieceHolePosition = numberText(m_layout.CrosspieceHolePosition);
    b.feedSubFieldstr = m_caption;
    for (size_t i = 0; i < m_summary.size(); ++i)
        b.results[i] = {m_summary[i].size, m_summary[i].count};
    return b;
}

LayoutStatus StraightWork::computeStoredBill(const StraightBill& b)
{
    addMode = true;
    spaceCalmethodText = QString::number(b.fixedSpacing ? 1 : 0);
    setSwitches(b.HandrailHas, b.ColumnIsTwo, b.CrosspieceTopHas, b.CrosspieceLowHas, b.glass, b.fixedSpacing);
    setModel(kHandrailCategory, b.handrailID, b.HandrailWidth);
    setModel(kColumnCategory, b.ColumnID, b.ColumnWidth);
    setModel(kCrosspieceCategory, b.CrosspieceID, b.CrosspieceWidth);
    if (b.glass)
        setGlass(b.glassID, b.glassThick);
    else
        setModel(kStandpipeCategory, b.standpipeID, b.standpipeWidth);
    // The names are the picker texts up to their first "-": a stored name
    // followed by one gives that name back.
    const auto picker = [](const QString& name) { return name + u'-'; };
    setPickerTexts({picker(b.handrailname), picker(b.ColumnName), picker(b.CrosspieceName), picker(b.standpipeName),
                    b.glassName});
    setDiagramLists(QString(), b.standpipeTomodelFields, b.replaceedStandpipes);
    // 面管长度 as stored in the handrail result row (the length when there is none).
    const QString handrailSize = b.results[0].size.trimmed();
    setTexts(b.Guardraillen, b.GuardrailHeight,
             b.HandrailHas && handrailSize != QLatin1String("0") ? handrailSize : QString());
    return computeFromBoxes(b);
}
