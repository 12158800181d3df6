#include "CutBarView.h"

#include "work/CutPlanReport.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int kTextHeight = 20;
constexpr int kBarHeight = 34;
const QColor kPieceColour(204, 224, 255);
const QColor kKeptColour(190, 235, 190);
const QColor kWasteColour(220, 220, 220);

void hatched(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.fillRect(r, colour);
    p.fillRect(r, QBrush(Qt::gray, Qt::BDiagPattern));
    p.drawRect(r);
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
                     const cutting::Settings& settings, double scaleLength)
{
    p.save();
    p.setPen(Qt::black);
    p.drawText(QRectF(row.left(), row.top(), row.width(), kTextHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1    ×%2").arg(patternText(pattern)).arg(pattern.count));
    const double scale = scaleLength > 0 ? row.width() / scaleLength : 0;
    const double top = row.top() + kTextHeight;
    double x = row.left();
    const auto span = [&](double length) { return QRectF(x, top, length * scale, kBarHeight); };

    hatched(p, span(settings.trim), kWasteColour);
    x += settings.trim * scale;
    QFont small = p.font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    p.setFont(small);
    for (size_t i = 0; i < pattern.cuts.size(); ++i) {
        const auto& cut = pattern.cuts[i];
        const QRectF piece = span(cut.length);
        p.fillRect(piece, kPieceColour);
        p.drawRect(piece);
        const QString labels = cutLabelText(cut);
        p.drawText(piece.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWrapAnywhere,
                   labels.isEmpty() ? lengthText(cut.length)
                                    : QStringLiteral("%1\n%2").arg(lengthText(cut.length), labels));
        x += (cut.length + settings.kerf) * scale;
    }
    const double end = row.left() + pattern.stock * scale;
    if (end > x + 0.5) {
        const QRectF rest(x, top, end - x, kBarHeight);
        if (pattern.reusable) {
            p.fillRect(rest, kKeptColour);
            p.drawRect(rest);
        } else {
            hatched(p, rest, kWasteColour);
        }
    }
    p.restore();
}

CutBarView::CutBarView(QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(400);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CutBarView::setPatterns(std::vector<cutting::Pattern> patterns, const cutting::Settings& settings)
{
    m_patterns = std::move(patterns);
    m_settings = settings;
    setMinimumHeight(int(m_patterns.size()) * kCutRowHeight + 8);
    updateGeometry();
    update();
}

QSize CutBarView::sizeHint() const
{
    return {800, int(m_patterns.size()) * kCutRowHeight + 8};
}

void CutBarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double scaleLength = longestStock(m_patterns);
    for (size_t i = 0; i < m_patterns.size(); ++i)
        paintCutPattern(p, QRectF(8, 4 + double(i) * kCutRowHeight, width() - 16, kCutRowHeight - 8),
                        m_patterns[i], m_settings, scaleLength);
}
