#include "CodeCheck.h"

#include "CornerDiagram.h"
#include "CornerFeed.h"
#include "CornerModel.h"
#include "Numeric.h"

#include <algorithm>
#include <cmath>

QString CodeFinding::text() const
{
    const QString relation = rule == CodeRuleKind::Height ? QStringLiteral("低于") : QStringLiteral("超过");
    return QStringLiteral("%1 %2 mm，%3 %4 mm（%5）")
        .arg(what, numberText(value), relation, numberText(limit), reason);
}

namespace {

// One measured gap: its size and where it lies in the first bay.
struct Gap {
    double size = 0;
    QRectF area;
};

// The measures of one piece, each compared with the rules of its kind.
class PieceCheck {
public:
    PieceCheck(const DiagramGeometry& d, const CodeSettings& settings, const CodeRuleSet& rules, int segment)
        : m_d(d)
        , m_settings(settings)
        , m_rules(rules)
        , m_segment(segment)
    {
    }

    QList<CodeFinding> run()
    {
        checkHeight();
        if (m_d.bays > 0) {
            if (m_d.glass)
                checkGlassGaps();
            else
                checkStandpipeGaps();
            checkPairGap();
            checkBottomOpening();
        }
        return m_findings;
    }

private:
    double handrailBottom() const { return m_d.handrailHas ? m_d.handrail : 0; }
    double topRailBottom() const { return handrailBottom() + m_d.top + m_d.crosspieceWidth; }
    double lowRailTop() const { return m_d.height - m_d.low - m_d.crosspieceWidth; }
    // The infill stands between the rails, or reaches the handrail / the foot without them.
    double infillTop() const { return m_d.topRail ? topRailBottom() : handrailBottom(); }
    double infillBottom() const { return m_d.lowRail ? lowRailTop() : m_d.height; }
    double bayLeft() const { return m_d.bayInnerLeft(0); }
    double bayRight() const { return bayLeft() + m_d.spacing; }

    QRectF band(double x1, double x2) const { return QRectF(QPointF(x1, infillTop()), QPointF(x2, infillBottom())); }

    QString bayPlace() const
    {
        if (m_d.bays == 1)
            return prefixed(QStringLiteral("第1档"));
        return prefixed(QStringLiteral("第1～%1档").arg(m_d.bays));
    }
    QString prefixed(const QString& place) const
    {
        return m_segment > 0 ? cornerSegmentName(m_segment) + u' ' + place : place;
    }

    // The finding of `kind` for `value` when a rule of that kind applies and
    // the value lies beyond its limit.
    void compare(CodeRuleKind kind, const QString& what, double measured, const QString& place,
                 const QList<QRectF>& areas = {}, qint64 repeats = 0)
    {
        const double value = oneDecimal(measured);
        for (const CodeRule& r : m_rules.rules) {
            if (r.kind != kind || !r.appliesTo(m_settings))
                continue;
            const bool beyond = kind == CodeRuleKind::Height ? value < r.limit : value > r.limit;
            if (!beyond)
                continue;
            m_findings.append({kind, what, value, r.limit, r.reason, m_segment, place, areas, repeats,
                               m_d.bayOffset(1)});
            return; // one finding per measure, from the first rule it breaks
        }
    }

    // The widest of the gaps named `what`, marking every gap that is as wide.
    void compareWidest(const QString& what, const QList<Gap>& gaps)
    {
        if (gaps.isEmpty())
            return;
        const double widest =
            std::max_element(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.size < b.size; })
                ->size;
        QList<QRectF> areas;
        for (const Gap& g : gaps)
            if (oneDecimal(g.size) == oneDecimal(widest))
                areas << g.area;
        compare(CodeRuleKind::Gap, what, widest, bayPlace(), areas, m_d.bays);
    }

    // From the foot of the piece to the top of its handrail (or of its columns).
    void checkHeight() { compare(CodeRuleKind::Height, QStringLiteral("护栏高度"), m_d.height, prefixed(QStringLiteral("全长"))); }

    void checkStandpipeGaps()
    {
        const qint64 n = m_d.perBay;
        if (n <= 0) {
            compareWidest(QStringLiteral("立柱净间距"), {{m_d.spacing, band(bayLeft(), bayRight())}});
            return;
        }
        const double half = m_d.standpipeWidth / 2;
        const double first = m_d.standpipeX(0, 0) - half;
        const double last = m_d.standpipeX(0, n - 1) + half;
        compareWidest(QStringLiteral("立柱与竖杆净间距"), {{first - bayLeft(), band(bayLeft(), first)},
                                                           {bayRight() - last, band(last, bayRight())}});
        // The bars stand at one pitch: one gap measures them all, and the
        // mark covers the bars of the bay.
        if (n >= 2) {
            const double a = m_d.standpipeX(0, 0) + half, b = m_d.standpipeX(0, 1) - half;
            compareWidest(QStringLiteral("竖杆净间距"), {{b - a, band(a, last - m_d.standpipeWidth)}});
        }
    }

    void checkGlassGaps()
    {
        const QRectF pane = m_d.glassRect(0);
        compareWidest(QStringLiteral("玻璃与立柱净间距"),
                      {{pane.left() - bayLeft(), band(bayLeft(), pane.left())},
                       {bayRight() - pane.right(), band(pane.right(), bayRight())}});
        // Above the pane: the top rail, else the handrail; nothing to measure without both.
        if (m_d.topRail || m_d.handrailHas) {
            const double frame = infillTop();
            compareWidest(QStringLiteral("玻璃上沿净间距"),
                          {{pane.top() - frame, QRectF(QPointF(pane.left(), frame), QPointF(pane.right(), pane.top()))}});
        }
        const double below = infillBottom();
        compareWidest(QStringLiteral("玻璃下沿净间距"),
                      {{below - pane.bottom(), QRectF(QPointF(pane.left(), pane.bottom()), QPointF(pane.right(), below))}});
    }

    // Double columns: the clear gap between the pairs of neighbouring bays.
    void checkPairGap()
    {
        if (!m_d.doubleColumns || m_d.bays < 2)
            return;
        const double x1 = bayRight() + m_d.columnWidth;
        const double x2 = m_d.bayInnerLeft(1) - m_d.columnWidth;
        const QString place = m_d.bays == 2 ? QStringLiteral("第1、2档之间") : QStringLiteral("第1～%1档各档之间").arg(m_d.bays);
        compare(CodeRuleKind::Gap, QStringLiteral("双立柱净间距"), x2 - x1, prefixed(place),
                {QRectF(QPointF(x1, handrailBottom()), QPointF(x2, m_d.height))}, m_d.bays - 1);
    }

    // The opening between the floor and the lowest horizontal member: the
    // bottom rail, else the glass pane, else the top rail or the handrail.
    void checkBottomOpening()
    {
        double lowest = 0;
        if (m_d.lowRail)
            lowest = m_d.height - m_d.low;
        else if (m_d.glass)
            lowest = m_d.glassRect(0).bottom();
        else if (m_d.topRail)
            lowest = topRailBottom();
        else
            lowest = handrailBottom();
        compare(CodeRuleKind::Bottom, QStringLiteral("底部离地空隙"), m_d.height - lowest, bayPlace(),
                {QRectF(QPointF(bayLeft(), lowest), QPointF(bayRight(), m_d.height))}, m_d.bays);
    }

    const DiagramGeometry& m_d;
    const CodeSettings& m_settings;
    const CodeRuleSet& m_rules;
    int m_segment;
    QList<CodeFinding> m_findings;
};

} // namespace

QList<CodeFinding> checkPiece(const DiagramGeometry& geometry, const CodeSettings& settings, const CodeRuleSet& rules,
                              int segment)
{
    if (!settings.checksOn)
        return {};
    return PieceCheck(geometry, settings, rules, segment).run();
}

QList<CodeFinding> checkStraightPiece(const LayoutInput& in, const GuardrailLayout& g, const CodeSettings& settings,
                                      const CodeRuleSet& rules)
{
    return checkPiece(DiagramGeometry::of(in, g, 1), settings, rules);
}

QList<CodeFinding> checkCornerPiece(const CornerPassResult& pass, const CodeSettings& settings, const CodeRuleSet& rules)
{
    QList<CodeFinding> out;
    for (const CornerSegmentResult& s : pass.segments)
        out << checkPiece(cornerSegmentGeometry(s.input, s.layout, 1), settings, rules, s.segment);
    return out;
}

QList<QRectF> findingMarks(const QList<CodeFinding>& findings, int scale, QPointF origin, double width)
{
    QList<QRectF> marks;
    const double s = scale;
    for (const CodeFinding& f : findings) {
        for (const QRectF& a : f.areas) {
            const QRectF first(origin + a.topLeft() / s, a.size() / s);
            const double step = f.pitch / s;
            // Only the repeats that land on the picture.
            qint64 from = 0, to = std::max<qint64>(f.repeats, 1);
            if (step > 0) {
                from = std::clamp<qint64>(qint64(std::floor((0 - first.right()) / step)), 0, to);
                to = std::clamp<qint64>(qint64(std::ceil((width - first.left()) / step)) + 1, from, to);
            }
            for (qint64 i = from; i < to; ++i) {
                const QRectF r = first.translated(double(i) * step, 0);
                if (r.right() >= 0 && r.left() < width)
                    marks << r;
            }
        }
    }
    return marks;
}

QList<QRectF> cornerFindingMarks(const QList<CodeFinding>& findings, const CornerPassResult& pass, double width)
{
    QList<QRectF> marks;
    for (const CornerSegmentResult& s : pass.segments) {
        QList<CodeFinding> own;
        for (const CodeFinding& f : findings)
            if (f.segment == s.segment)
                own << f;
        marks << findingMarks(own, DrawScale, QPointF(s.startX, CornerDiagramTop) / DrawScale, width);
    }
    return marks;
}
