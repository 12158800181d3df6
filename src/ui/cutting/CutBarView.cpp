#include "CutBarView.h"

#include <QPainter>
#include <algorithm>

namespace {

CutBarStyle screenStyle(const QFont& font)
{
    QFont small = font;
    small.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
    return {20, 34, font, small};
}

} // namespace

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
                        m_patterns[i], m_settings, scaleLength, screenStyle(font()));
}
