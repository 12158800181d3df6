#include "GuardrailLayout.h"

#include "Numeric.h"

#include <algorithm>
#include <cmath>

namespace {

LayoutStatus zeroDivisor(const QString& what)
{
    return LayoutStatus::fail(QStringLiteral("%1之和为0，无法计算，请检查输入数据或者参数设置！").arg(what));
}

// The number inputs: key, caption, and whether a negative value means
// anything (allowances and the double-column gap may be negative).
struct InputBox {
    const char* key;
    const char* label;
    double LayoutInput::*value;
    bool signedValue;
};

const InputBox kInputBoxes[] = {
    {"Guardraillen", "长度（mm）", &LayoutInput::Guardraillen, false},
    {"GuardrailHeight", "总高（mm）", &LayoutInput::GuardrailHeight, false},
    {"ColumnMaxSpace", "每档<=", &LayoutInput::ColumnMaxSpace, false},
    {"LeftValue", "左边距", &LayoutInput::LeftValue, false},
    {"Rightvalue", "右边距", &LayoutInput::Rightvalue, false},
    {"TopValue", "上边距", &LayoutInput::TopValue, false},
    {"lowerValue", "下边距", &LayoutInput::lowerValue, false},
    {"TwoSpace", "双立柱间距", &LayoutInput::TwoSpace, true},
    {"ColumnMargin", "接插量或者焊接损耗量", &LayoutInput::ColumnMargin, true},
    {"CrosspieceMargin", "余量", &LayoutInput::CrosspieceMargin, true},
    {"StandPipeSpace", "竖杆最大间距", &LayoutInput::StandPipeSpace, false},
    {"FixedValue", "固定间距值", &LayoutInput::FixedValue, false},
    {"standpipeLeft", "接插量/超出间距 左", &LayoutInput::standpipeLeft, false},
    {"StandpipeRight", "接插量/超出间距 右", &LayoutInput::StandpipeRight, false},
    {"StandpipeTop", "接插量/超出间距 上", &LayoutInput::StandpipeTop, false},
    {"StandpipeLow", "接插量/超出间距 下", &LayoutInput::StandpipeLow, false},
    {"HandrailWidth", "面管型号的尺寸", &LayoutInput::HandrailWidth, false},
    {"ColumnWidth", "立柱型号的尺寸", &LayoutInput::ColumnWidth, false},
    {"CrosspieceWidth", "横杆型号的尺寸", &LayoutInput::CrosspieceWidth, false},
    {"standpipeWidth", "竖杆型号的尺寸", &LayoutInput::standpipeWidth, false},
};

QString rangeText(bool signedValue)
{
    return QStringLiteral("超出范围（%1～%2）").arg(signedValue ? -kMaxMillimetres : 0).arg(kMaxMillimetres);
}

// Also false for NaN and the infinities.
bool inRange(double v, bool signedValue)
{
    return v >= (signedValue ? -kMaxMillimetres : 0) && v <= kMaxMillimetres;
}

LayoutStatus mustBePositive(const char* key)
{
    return refuseBox(QString::fromLatin1(key), QStringLiteral("必须大于0"));
}

// The bay count decides every further count and loop: refuse it before
// anything is derived from it.
LayoutStatus checkBayCount(const GuardrailLayout& g)
{
    if (g.bayCount > kMaxPieceCount)
        return refuseBox(QStringLiteral("ColumnMaxSpace"),
                         QStringLiteral("太小，档数超过%1").arg(kMaxPieceCount));
    if (g.bayCount < 1)
        return LayoutStatus::failAt(QStringLiteral("Guardraillen"),
                                    QStringLiteral("分档数必须是大于0的整数，") + kUnreasonableDataText);
    return LayoutStatus::ok();
}

// L' = L − Ml − Mr: the part of the piece between the margins.
double innerLength(const LayoutInput& in, const GuardrailLayout& g)
{
    return g.length - in.LeftValue - in.Rightvalue;
}

// Height left for standpipes or glass before insertion or clearance.
double infillHeight(const LayoutInput& in)
{
    return in.GuardrailHeight - in.handrailFactor() * in.HandrailWidth
        - in.topRailFactor() * (in.TopValue + in.CrosspieceWidth)
        - in.lowRailFactor() * (in.CrosspieceWidth + in.lowerValue);
}

void setColumnHeight(const LayoutInput& in, GuardrailLayout& g)
{
    g.columnHeight = in.GuardrailHeight - in.handrailFactor() * in.HandrailWidth + in.ColumnMargin;
}

void setCrosspieceCount(GuardrailLayout& g) { g.crosspieceCount = 2 * g.bayCount; }

void setCrosspieceLen(const LayoutInput& in, GuardrailLayout& g)
{
    g.crosspieceLength = g.columnSpacing + in.CrosspieceMargin;
}

void setStandpipeHeight(const LayoutInput& in, GuardrailLayout& g)
{
    g.standpipeHeight = infillHeight(in) + in.StandpipeTop + in.StandpipeLow;
}

void setGlassHeight(const LayoutInput& in, GuardrailLayout& g)
{
    g.glassHeight = infillHeight(in) - in.StandpipeTop - in.StandpipeLow;
}

void setGlassWidth(const LayoutInput& in, GuardrailLayout& g)
{
    g.glassWidth = g.columnSpacing - in.standpipeLeft - in.StandpipeRight;
    g.glassCount = g.bayCount;
}

// Equal division: the least count whose gaps do not exceed S.
LayoutStatus setStandpipeDivideCount(const LayoutInput& in, GuardrailLayout& g)
{
    const double D = g.columnSpacing, S = in.StandPipeSpace, Ws = in.standpipeWidth;
    if (Ws + S == 0)
        return zeroDivisor(QStringLiteral("竖杆宽度与竖杆最大间距"));
    if (!(S > 0))
        return mustBePositive("StandPipeSpace");
    const qint64 n = Ceil((D - S) / (Ws + S));
    if (n + 1 == 0)
        return LayoutStatus::fail(kUnreasonableDataText);
    g.standpipeGap = oneDecimal((D - n * Ws) / (n + 1));
    g.standpipesPerBay = n;
    return LayoutStatus::ok();
}

// Fixed spacing: the least count whose end gaps do not exceed S. The first
// hole of an even count sits half a gap S and half a standpipe off the middle.
LayoutStatus setStandpipeFixCount(const LayoutInput& in, GuardrailLayout& g)
{
    const double D = g.columnSpacing, S = in.StandPipeSpace, F = in.FixedValue, Ws = in.standpipeWidth;
    if (Ws + F == 0)
        return zeroDivisor(QStringLiteral("竖杆宽度与固定间距值"));
    if (!(F > 0))
        return mustBePositive("FixedValue");
    const qint64 f = Ceil((D + F - 2 * S) / (Ws + F));
    g.endGap = oneDecimal((D - (f - 1) * F - f * Ws) / 2);
    g.standpipesPerBay = f;
    g.CrosspieceHoleNum = f;
    const double half = Round(g.crosspieceLength) / 2;
    g.CrosspieceHolePosition = (f % 2 != 0) ? oneDecimal(half) : oneDecimal(half + S / 2 + Ws / 2);
    return LayoutStatus::ok();
}

LayoutStatus infill(const LayoutInput& in, GuardrailLayout& g, bool doubleColumns)
{
    if (in.isGlass()) {
        setGlassHeight(in, g);
        setGlassWidth(in, g);
        return LayoutStatus::ok();
    }
    if (in.isFixedSpacing())
        return doubleColumns ? setDouColStandpipeFixCount(in, g) : setSigleColStandpipeFixCount(in, g);
    return doubleColumns ? setDouColStandpipeDivideCount(in, g) : setSigleColStandpipeDivideCount(in, g);
}

// A cut length below zero cannot be cut, and a negative gap means the
// standpipes overlap each other or the columns: the allowances may be
// negative, but not beyond the profile they shorten, and the least count of
// standpipes for which no gap exceeds 竖杆最大间距 must still fit in the bay.
LayoutStatus checkCutLengthsAndGaps(const LayoutInput& in, const GuardrailLayout& g)
{
    if (!(g.columnHeight > 0))
        return refuseBox(QStringLiteral("ColumnMargin"), QStringLiteral("使立柱下料长度小于等于0"));
    const bool hasRail = in.CrosspieceTopHas || in.CrosspieceLowHas;
    if (hasRail && g.crosspieceLength < 0)
        return refuseBox(QStringLiteral("CrosspieceMargin"), QStringLiteral("使横杆下料长度小于0"));
    const double gap = in.isFixedSpacing() ? g.endGap : g.standpipeGap;
    if (!in.isGlass() && gap < 0)
        return refuseBox(QStringLiteral("StandPipeSpace"), QStringLiteral("太小，一档放不下所需的竖杆"));
    return LayoutStatus::ok();
}

// Anything not finite or a negative count means the inputs describe no
// buildable piece; such numbers must never reach a bill.
LayoutStatus checkResults(const LayoutInput& in, const GuardrailLayout& g)
{
    const double values[] = {g.length, g.columnSpacing, g.columnHeight, g.handrailLength, g.crosspieceLength,
                             g.standpipeHeight, g.standpipeGap, g.endGap, g.CrosspieceHolePosition,
                             g.glassWidth, g.glassHeight};
    for (double v : values) {
        if (!std::isfinite(v))
            return LayoutStatus::fail(kUnreasonableDataText);
    }
    const qint64 counts[] = {g.bayCount, g.columnCount, g.crosspieceCount, g.standpipesPerBay, g.glassCount};
    for (qint64 c : counts) {
        if (c < 0)
            return LayoutStatus::fail(kUnreasonableDataText);
    }
    // Margins that leave no room for a bay, an infill or a pane.
    // (A spacing of exactly 0 is the limit the length check lets through.)
    if (!(g.columnSpacing >= 0))
        return refuseBox(QStringLiteral("LeftValue"), QStringLiteral("与右边距留下的长度放不下一档"));
    if (!(infillHeight(in) > 0))
        return refuseBox(QStringLiteral("TopValue"), QStringLiteral("与下边距留下的高度放不下竖杆或玻璃"));
    if (in.isGlass() && !(g.glassWidth > 0))
        return refuseBox(QStringLiteral("standpipeLeft"), QStringLiteral("与右侧留下的宽度放不下玻璃"));
    if (in.isGlass() && !(g.glassHeight > 0))
        return refuseBox(QStringLiteral("StandpipeTop"), QStringLiteral("与下侧留下的高度放不下玻璃"));
    if (!in.isGlass() && g.standpipesPerBay > kMaxPieceCount / std::max<qint64>(1, g.bayCount)) {
        const char* key = in.isFixedSpacing() ? "FixedValue" : "StandPipeSpace";
        return refuseBox(QString::fromLatin1(key), QStringLiteral("太小，竖杆总数超过%1").arg(kMaxPieceCount));
    }
    return checkCutLengthsAndGaps(in, g);
}

} // namespace

void resetResultSlots(GuardrailLayout& g)
{
    GuardrailLayout cleared;
    cleared.CrosspieceHoleNum = g.CrosspieceHoleNum;
    cleared.CrosspieceHolePosition = g.CrosspieceHolePosition;
    g = cleared;
}

void SetHandrailCount(const LayoutInput& in, GuardrailLayout& g)
{
    g.handrailCount = in.handrailFactor();
}

void SetHandraillen(const LayoutInput& in, GuardrailLayout& g)
{
    if (in.mode == LayoutInput::Mode::Add) {
        g.length = Round(in.Guardraillen);
        g.handrailLength = in.handrailLength ? Round(*in.handrailLength) : g.length;
    } else {
        g.length = in.Guardraillen;
        g.handrailLength = in.handrailLength.value_or(in.Guardraillen);
    }
}

LayoutStatus SetSigleColumnField(const LayoutInput& in, GuardrailLayout& g)
{
    const double Wc = in.ColumnWidth, Cmax = in.ColumnMaxSpace;
    if (Wc + Cmax == 0)
        return zeroDivisor(QStringLiteral("立柱宽度与每档最大间距"));
    if (!(Cmax > 0))
        return mustBePositive("ColumnMaxSpace");
    g.bayCount = Ceil((innerLength(in, g) - Wc) / (Wc + Cmax));
    return checkBayCount(g);
}

void SetSigleColumnDistance(const LayoutInput& in, GuardrailLayout& g)
{
    const qint64 N = g.bayCount;
    if (N != 0)
        g.columnSpacing = oneDecimal((innerLength(in, g) - (N + 1) * in.ColumnWidth) / N);
}

void SetSigleColumnCount(const LayoutInput&, GuardrailLayout& g) { g.columnCount = g.bayCount + 1; }
void SetSigleColumnHeight(const LayoutInput& in, GuardrailLayout& g) { setColumnHeight(in, g); }
void SetSigleColumnCrosspieceCount(const LayoutInput&, GuardrailLayout& g) { setCrosspieceCount(g); }
void SetSigleColumnCrosspieceLen(const LayoutInput& in, GuardrailLayout& g) { setCrosspieceLen(in, g); }
void setSigleColStandpipeHeight(const LayoutInput& in, GuardrailLayout& g) { setStandpipeHeight(in, g); }
void setSigleColumnGlassHeight(const LayoutInput& in, GuardrailLayout& g) { setGlassHeight(in, g); }
void setSigleColumnGlassWidth(const LayoutInput& in, GuardrailLayout& g) { setGlassWidth(in, g); }
LayoutStatus setSigleColStandpipeDivideCount(const LayoutInput& in, GuardrailLayout& g)
{
    return setStandpipeDivideCount(in, g);
}
LayoutStatus setSigleColStandpipeFixCount(const LayoutInput& in, GuardrailLayout& g)
{
    return setStandpipeFixCount(in, g);
}

LayoutStatus SetDoubleColumnField(const LayoutInput& in, GuardrailLayout& g)
{
    const double T = in.TwoSpace, Cmax = in.ColumnMaxSpace, Wc = in.ColumnWidth;
    if (T + Cmax + 2 * Wc == 0)
        return zeroDivisor(QStringLiteral("双立柱间距、每档最大间距与两倍立柱宽度"));
    if (!(Cmax > 0))
        return mustBePositive("ColumnMaxSpace");
    // Below −Wc the left column of a bay would stand left of the right column
    // of the bay before: bays overlap, the spacing can exceed 每档<=, and the
    // bays pile up on one spot of the diagram.
    if (T < -Wc)
        return refuseBox(QStringLiteral("TwoSpace"),
                         QStringLiteral("不能小于%1（负的立柱宽度），否则相邻两档的立柱重叠").arg(numberText(-Wc)));
    g.bayCount = Ceil((innerLength(in, g) + T) / (T + Cmax + 2 * Wc));
    return checkBayCount(g);
}

void SetDoubleColumnDistance(const LayoutInput& in, GuardrailLayout& g)
{
    const qint64 N = g.bayCount;
    if (N != 0)
        g.columnSpacing = oneDecimal((innerLength(in, g) - 2 * N * in.ColumnWidth - (N - 1) * in.TwoSpace) / N);
}

void SetDoubleColumnCount(const LayoutInput&, GuardrailLayout& g) { g.columnCount = 2 * g.bayCount; }
void setdoubleColumnHeight(const LayoutInput& in, GuardrailLayout& g) { setColumnHeight(in, g); }
void SetdoubleColumnCrosspieceCount(const LayoutInput&, GuardrailLayout& g) { setCrosspieceCount(g); }
void SetdoubleColumnCrosspieceLen(const LayoutInput& in, GuardrailLayout& g) { setCrosspieceLen(in, g); }
void setDouColStandpipeHeight(const LayoutInput& in, GuardrailLayout& g) { setStandpipeHeight(in, g); }
void setdoubleColumnGlassHeight(const LayoutInput& in, GuardrailLayout& g) { setGlassHeight(in, g); }
void setdoubleColumnGlassWidth(const LayoutInput& in, GuardrailLayout& g) { setGlassWidth(in, g); }
LayoutStatus setDouColStandpipeDivideCount(const LayoutInput& in, GuardrailLayout& g)
{
    return setStandpipeDivideCount(in, g);
}
LayoutStatus setDouColStandpipeFixCount(const LayoutInput& in, GuardrailLayout& g)
{
    return setStandpipeFixCount(in, g);
}

LayoutStatus computeSingleColumnLayout(const LayoutInput& in, GuardrailLayout& g)
{
    if (auto s = SetSigleColumnField(in, g); !s)
        return s;
    SetSigleColumnDistance(in, g);
    SetSigleColumnCount(in, g);
    SetSigleColumnHeight(in, g);
    SetSigleColumnCrosspieceCount(in, g);
    SetSigleColumnCrosspieceLen(in, g);
    setSigleColStandpipeHeight(in, g);
    if (auto s = infill(in, g, false); !s)
        return s;
    return checkResults(in, g);
}

LayoutStatus computeDoubleColumnLayout(const LayoutInput& in, GuardrailLayout& g)
{
    if (auto s = SetDoubleColumnField(in, g); !s)
        return s;
    SetDoubleColumnDistance(in, g);
    SetDoubleColumnCount(in, g);
    setdoubleColumnHeight(in, g);
    SetdoubleColumnCrosspieceCount(in, g);
    SetdoubleColumnCrosspieceLen(in, g);
    setDouColStandpipeHeight(in, g);
    if (auto s = infill(in, g, true); !s)
        return s;
    return checkResults(in, g);
}

QString layoutBoxLabel(const QString& key)
{
    for (const InputBox& b : kInputBoxes) {
        if (key == QLatin1String(b.key))
            return QString::fromUtf8(b.label);
    }
    if (key == QLatin1String("handrailLength"))
        return QStringLiteral("面管长度");
    return key;
}

LayoutStatus refuseBox(const QString& key, const QString& reason)
{
    return LayoutStatus::failAt(key, layoutBoxLabel(key) + reason + QStringLiteral("，") + kUnreasonableDataText);
}

namespace {

// A spacing narrower than the profile it spaces describes no piece: 每档<=
// of 1e-9 mm gives a bay per column width with 0 mm between the columns, a
// gap between standpipes of a hair piles them side by side. A spacing of 0
// or less is refused where it is divided by, with its own message.
LayoutStatus checkSpacingWidths(const LayoutInput& in)
{
    struct Spacing {
        const char* key;
        double value;
        double width;
        const char* profile;
        bool used;
    };
    const bool standpipes = !in.isGlass();
    const Spacing spacings[] = {
        {"ColumnMaxSpace", in.ColumnMaxSpace, in.ColumnWidth, "立柱", true},
        {"StandPipeSpace", in.StandPipeSpace, in.standpipeWidth, "竖杆", standpipes && !in.isFixedSpacing()},
        {"FixedValue", in.FixedValue, in.standpipeWidth, "竖杆", standpipes && in.isFixedSpacing()},
    };
    for (const Spacing& sp : spacings) {
        if (sp.used && sp.value > 0 && sp.value < sp.width)
            return refuseBox(QString::fromLatin1(sp.key), QStringLiteral("不能小于%1型号的尺寸（%2）")
                                                              .arg(QString::fromUtf8(sp.profile), numberText(sp.width)));
    }
    return LayoutStatus::ok();
}

} // namespace

LayoutStatus checkLayoutInput(const LayoutInput& in)
{
    // A negative value where only a positive one is meant reads better as such.
    const auto positiveOnly = [&in](const QString& key) {
        return key == QLatin1String("Guardraillen") || key == QLatin1String("GuardrailHeight")
            || key == QLatin1String("ColumnMaxSpace") || (key == QLatin1String("StandPipeSpace") && !in.isGlass())
            || (key == QLatin1String("FixedValue") && !in.isGlass() && in.isFixedSpacing());
    };
    for (const InputBox& b : kInputBoxes) {
        const double v = in.*(b.value);
        if (inRange(v, b.signedValue))
            continue;
        const QString key = QString::fromLatin1(b.key);
        if (v < 0 && v >= -kMaxMillimetres && positiveOnly(key))
            return mustBePositive(b.key);
        return refuseBox(key, rangeText(b.signedValue));
    }
    if (in.handrailLength && !inRange(*in.handrailLength, false))
        return refuseBox(QStringLiteral("handrailLength"), rangeText(false));
    if (auto s = checkSpacingWidths(in); !s)
        return s;
    if (!(in.Guardraillen > 0))
        return mustBePositive("Guardraillen");
    if (!(in.GuardrailHeight > 0))
        return mustBePositive("GuardrailHeight");
    // The handrail is cut to the piece: a longer one is a slip, typically a
    // length changed with the handrail length left as it was.
    if (in.HandrailHas && in.handrailLength && *in.handrailLength > in.Guardraillen)
        return refuseBox(QStringLiteral("handrailLength"), QStringLiteral("不能大于长度（mm）"));
    return LayoutStatus::ok();
}

LayoutStatus AccountingGuardrail(const LayoutInput& in, GuardrailLayout& g)
{
    resetResultSlots(g);
    if (auto s = checkLayoutInput(in); !s)
        return s;
    SetHandrailCount(in, g);
    SetHandraillen(in, g);
    return in.ColumnIsTwo ? computeDoubleColumnLayout(in, g) : computeSingleColumnLayout(in, g);
}

LayoutInput withStoredBranches(LayoutInput in, const StoredBranchTexts& stored)
{
    in.HandrailHas = stored.HandrailHas.trimmed() == QLatin1String("1");
    in.ColumnIsTwo = stored.ColumnIsTwo.trimmed() == QLatin1String("1");
    in.Standpipetype = stored.Standpipetype.trimmed() == QLatin1String("0") ? 0 : 1;
    in.spaceCalmethod = stored.spaceCalmethod.trimmed() == QLatin1String("1") ? 1 : 0;
    return in;
}

LayoutStatus AccountingGuardrailByParams(const LayoutInput& in, const StoredBranchTexts& stored, GuardrailLayout& g)
{
    return AccountingGuardrail(withStoredBranches(in, stored), g);
}

int spaceCalmethodFromDefault(const QString& paramsDefaultText)
{
    return paramsDefaultText.trimmed() == QLatin1String("0") ? 1 : 0;
}

LayoutStatus checkLayoutLength(double left, double right, double columnWidth, double length)
{
    if (left + right + 2 * columnWidth > length)
        return LayoutStatus::fail(kUnreasonableDataText);
    return LayoutStatus::ok();
}

bool enteredValueValid(LayoutField field, const LayoutInput& in)
{
    const double L = in.Guardraillen, H = in.GuardrailHeight;
    auto below = [](double v, double limit) { return 0 <= v && v < limit; };
    auto positiveBelow = [](double v, double limit) { return 0 < v && v < limit; };
    switch (field) {
    case LayoutField::Length: return checkLayoutLength(in.LeftValue, in.Rightvalue, in.ColumnWidth, L).isOk();
    case LayoutField::ColumnMaxSpace: return in.ColumnMaxSpace <= L;
    case LayoutField::Height: return H > 0;
    case LayoutField::Left: return below(in.LeftValue, L);
    case LayoutField::Right: return below(in.Rightvalue, L);
    case LayoutField::Top: return below(in.TopValue, H);
    case LayoutField::Low: return below(in.lowerValue, H);
    case LayoutField::StandPipeSpace: return positiveBelow(in.StandPipeSpace, L);
    case LayoutField::FixedValue: return positiveBelow(in.FixedValue, L);
    case LayoutField::GapLeft: return below(in.standpipeLeft, L);
    case LayoutField::GapRight: return below(in.StandpipeRight, L);
    case LayoutField::GapTop: return below(in.StandpipeTop, H);
    case LayoutField::GapLow: return below(in.StandpipeLow, H);
    }
    return false;
}

QString DivisionCaption(const LayoutInput& in, const GuardrailLayout& g)
{
    const QString length = in.lengthText.trimmed().isEmpty() ? numberText(in.Guardraillen) : in.lengthText.trimmed();
    const QString height = in.heightText.trimmed().isEmpty() ? numberText(in.GuardrailHeight) : in.heightText.trimmed();
    QString caption = QStringLiteral("尺寸:") + length + QLatin1Char('x') + height
        + QStringLiteral("    档数:") + QString::number(g.bayCount)
        + QStringLiteral("    立柱间距:") + numberText(g.columnSpacing);
    if (in.isGlass())
        return caption;
    caption += QStringLiteral("   竖杆数量:") + QString::number(g.standpipesPerBay);
    if (in.isFixedSpacing())
        return caption + QStringLiteral("    竖杆间距:") + numberText(in.FixedValue)
            + QStringLiteral("     第一孔距:") + numberText(g.endGap);
    return caption + QStringLiteral("    竖杆间距:") + numberText(g.standpipeGap);
}
