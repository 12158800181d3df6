#include "CutPlanPrint.h"

#include "CutPlanReport.h"

#include "core/PageCanvas.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace {

const QColor kPieceColour(204, 224, 255);
const QColor kKeptColour(190, 235, 190);
const QColor kWasteColour(220, 220, 220);

void hatched(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.fillRect(r, colour);
    p.fillRect(r, QBrush(Qt::gray, Qt::BDiagPattern));
    p.drawRect(r);
}

// A line of text centred in `box`, shortened with "…" when it is wider.
void centredLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font, p.device());
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace

double longestStock(const std::vector<cutting::Pattern>& patterns)
{
    double longest = 0;
    for (const auto& p : patterns)
        longest = std::max(longest, p.stock);
    return longest;
}

void paintCutPattern(QPainter& p, const QRectF& row, const cutting::Pattern& pattern,
                     const cutting::Settings& settings, double scaleLength, const CutBarStyle& style)
{
    p.save();
    p.setPen(QPen(Qt::black, 0));
    p.setFont(style.text);
    p.drawText(QRectF(row.left(), row.top(), row.width(), style.textHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1    ×%2").arg(patternText(pattern)).arg(pattern.count));
    const double scale = scaleLength > 0 ? row.width() / scaleLength : 0;
    const double top = row.top() + style.textHeight;
    const double h = style.barHeight;
    double x = row.left();
    const auto span = [&](double length) { return QRectF(x, top, length * scale, h); };

    hatched(p, span(settings.trim), kWasteColour);
    x += settings.trim * scale;
    for (const auto& cut : pattern.cuts) {
        const QRectF piece = span(cut.length);
        p.fillRect(piece, kPieceColour);
        p.drawRect(piece);
        const QString labels = cutLabelText(cut);
        const QRectF inner = piece.adjusted(1, 0, -1, 0);
        if (labels.isEmpty()) {
            centredLine(p, inner, lengthText(cut.length), style.text);
        } else {
            centredLine(p, QRectF(inner.left(), top, inner.width(), h / 2), lengthText(cut.length), style.text);
            centredLine(p, QRectF(inner.left(), top + h / 2, inner.width(), h / 2), labels, style.small);
        }
        x += (cut.length + settings.kerf) * scale;
    }
    const double end = row.left() + pattern.stock * scale;
    if (end > x + 0.5) {
        const QRectF rest(x, top, end - x, h);
        if (pattern.reusable) {
            p.fillRect(rest, kKeptColour);
            p.drawRect(rest);
        } else {
            hatched(p, rest, kWasteColour);
        }
    }
    p.restore();
}

namespace {

// Page plan, millimetres and points.
constexpr double kPageMargin = 12;
constexpr double kTitlePt = 13, kHeaderPt = 10, kGroupPt = 11, kTextPt = 9, kSmallPt = 7.5;
constexpr double kPatternText = 6, kBar = 11, kRowGap = 3;

class PlanPrinter {
public:
    PlanPrinter(QPagedPaintDevice& device, QPainter& painter, const QString& projectName,
                const cutting::Settings& settings)
        : m_device(device)
        , m_painter(painter)
        , m_c(painter)
        , m_projectName(projectName)
        , m_settings(settings)
    {
        const QSizeF paper = device.pageLayout().fullRect(QPageLayout::Millimeter).size();
        m_area = QRectF(kPageMargin, kPageMargin, paper.width() - 2 * kPageMargin, paper.height() - 2 * kPageMargin);
        startPage();
    }

    void group(const ProjectCutGroup& g, const cutting::Plan& plan)
    {
        const QStringList cells = cutGroupCells(g, plan);
        const QStringList& header = cutGroupHeader();
        QStringList figures;
        for (int c = 3; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                figures << header[c] + QStringLiteral(" ") + cells[c];
        const QString figureText = figures.join(QStringLiteral("    "));
        const double figureHeight = m_c.wrappedHeight(m_area.width(), figureText, pageFont(kTextPt));
        const double first = plan.patterns.empty() ? 0 : patternHeight(plan.patterns.front());
        // A group's header never stands alone at the foot of a page.
        need(8 + figureHeight + first);
        m_y += 2;
        m_c.line({m_area.left(), m_y}, {m_area.right(), m_y}, 0.3);
        m_y += 1;
        m_c.text({m_area.left(), m_y}, QStringList{cells[0], cells[1], cells[2]}.join(QStringLiteral("    ")),
                 pageFont(kGroupPt));
        m_y += 5.5;
        m_y += m_c.wrappedText(QRectF(m_area.left(), m_y, m_area.width(), 0), figureText, pageFont(kTextPt)) + 1;
        const double scaleLength = longestStock(plan.patterns);
        for (const auto& pattern : plan.patterns) {
            need(patternHeight(pattern));
            pattern_(pattern, scaleLength);
        }
    }

    void line(const QString& text, bool bold)
    {
        need(7);
        m_c.text({m_area.left(), m_y + 1}, text, pageFont(kHeaderPt, bold));
        m_y += 7;
    }

private:
    QString labelLine(const cutting::Pattern& pattern) const
    {
        const QString labels = patternLabels(pattern);
        return labels.isEmpty() ? QString() : QStringLiteral("序号：") + labels;
    }

    double patternHeight(const cutting::Pattern& pattern) const
    {
        const QString labels = labelLine(pattern);
        const double labelHeight = labels.isEmpty() ? 0 : m_c.wrappedHeight(m_area.width(), labels, pageFont(kSmallPt));
        return kPatternText + kBar + labelHeight + kRowGap;
    }

    void pattern_(const cutting::Pattern& pattern, double scaleLength)
    {
        const CutBarStyle style{m_c.dots(kPatternText), m_c.dots(kBar), pageFont(kTextPt), pageFont(kSmallPt)};
        const QRectF row(m_c.at({m_area.left(), m_y}), QSizeF(m_c.dots(m_area.width()), m_c.dots(kPatternText + kBar)));
        paintCutPattern(m_painter, row, pattern, m_settings, scaleLength, style);
        m_y += kPatternText + kBar + 0.8;
        if (const QString labels = labelLine(pattern); !labels.isEmpty())
            m_y += m_c.wrappedText(QRectF(m_area.left(), m_y, m_area.width(), 0), labels, pageFont(kSmallPt));
        m_y += kRowGap;
    }

    void need(double height)
    {
        if (m_y + height > m_area.bottom() && m_y > m_bodyTop + 0.1) {
            m_device.newPage();
            startPage();
        }
    }

    // The title, the settings and the page number on every page.
    void startPage()
    {
        ++m_page;
        m_y = m_area.top();
        m_c.text({m_area.left(), m_y}, QStringLiteral("%1：%2").arg(kCutPlanTitle, m_projectName),
                 pageFont(kTitlePt, true));
        m_c.text({m_area.right(), m_y}, QStringLiteral("第 %1 页").arg(m_page), pageFont(kTextPt),
                 Qt::AlignRight | Qt::AlignTop);
        m_y += 7;
        m_c.text({m_area.left(), m_y},
                 QStringLiteral("锯缝 %1 mm    端头切除 %2 mm    最短余料 %3 mm")
                     .arg(lengthText(m_settings.kerf), lengthText(m_settings.trim), lengthText(m_settings.minRemnant)),
                 pageFont(kTextPt));
        m_y += 6;
        m_bodyTop = m_y;
    }

    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    PageCanvas m_c;
    QString m_projectName;
    cutting::Settings m_settings;
    QRectF m_area;
    double m_y = 0;
    double m_bodyTop = 0;
    int m_page = 0;
};

} // namespace

bool printCutPlan(QPagedPaintDevice& device, const ProjectCutPlan& plan, const QString& projectName,
                  const cutting::Settings& settings)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    PlanPrinter printer(device, painter, projectName, settings);
    for (size_t i = 0; i < plan.plans.size(); ++i)
        printer.group(plan.groups[i], plan.plans[i]);
    if (!plan.complete())
        printer.line(kCutPlanIncompleteText, true);
    return painter.end();
}
