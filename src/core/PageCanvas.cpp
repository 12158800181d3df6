#include "PageCanvas.h"

#include "DiagramCanvas.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

QFont pageFont(double pointSize, bool bold)
{
    QFont font = captionFont(9);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Without shaping: the CJK faces' contextual forms (an "x" between digits
    // drawn as a times sign) leave the PDF's text unreadable after them.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

PageCanvas::PageCanvas(QPainter& painter, QPointF origin)
    : m_painter(painter)
    , m_origin(origin)
    , m_dotsPerMm(dotsPerMm(*painter.device()))
{
}

double PageCanvas::dotsPerMm(const QPaintDevice& device)
{
    return device.logicalDpiX() / 25.4;
}

QPointF PageCanvas::at(QPointF mm) const
{
    return (mm + m_origin) * m_dotsPerMm;
}

void PageCanvas::line(QPointF a, QPointF b, double widthMm, const QColor& colour)
{
    QPen pen(colour, dots(widthMm), Qt::SolidLine, Qt::FlatCap);
    m_painter.setPen(pen);
    m_painter.drawLine(at(a), at(b));
}

void PageCanvas::rect(const QRectF& mm, double widthMm, const QBrush& fill)
{
    m_painter.setPen(widthMm > 0 ? QPen(Qt::black, dots(widthMm), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                                 : QPen(Qt::NoPen));
    m_painter.setBrush(fill);
    m_painter.drawRect(QRectF(at(mm.topLeft()), at(mm.bottomRight())));
    m_painter.setBrush(Qt::NoBrush);
}

QSizeF PageCanvas::textSize(const QString& text, const QFont& font) const
{
    const QFontMetricsF metrics(font, m_painter.device());
    return QSizeF(metrics.horizontalAdvance(text), metrics.height()) / m_dotsPerMm;
}

QRectF PageCanvas::text(QPointF mm, const QString& text, const QFont& font, Qt::Alignment align)
{
    const QSizeF size = textSize(text, font);
    double x = mm.x(), y = mm.y();
    if (align & Qt::AlignRight)
        x -= size.width();
    else if (align & Qt::AlignHCenter)
        x -= size.width() / 2;
    if (align & Qt::AlignBottom)
        y -= size.height();
    else if (align & Qt::AlignVCenter)
        y -= size.height() / 2;
    const QRectF box(QPointF(x, y), size);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    m_painter.drawText(QRectF(at(box.topLeft()), at(box.bottomRight())), Qt::AlignLeft | Qt::AlignTop, text);
    return box;
}

void PageCanvas::upwardText(QPointF mm, const QString& text, const QFont& font)
{
    const QSizeF size = textSize(text, font);
    m_painter.save();
    m_painter.translate(at(mm));
    m_painter.rotate(-90);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    m_painter.drawText(QRectF(0, -dots(size.height()) / 2, dots(size.width()), dots(size.height())),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
    m_painter.restore();
}

double PageCanvas::wrappedHeight(double widthMm, const QString& text, const QFont& font) const
{
    const QFontMetricsF metrics(font, m_painter.device());
    const QRectF r = metrics.boundingRect(QRectF(0, 0, dots(widthMm), 1e9), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                                          text);
    return r.height() / m_dotsPerMm;
}

double PageCanvas::wrappedText(const QRectF& box, const QString& text, const QFont& font)
{
    const double height = wrappedHeight(box.width(), text, font);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    const QRectF area(box.topLeft(), QSizeF(box.width(), height));
    m_painter.drawText(QRectF(at(area.topLeft()), at(area.bottomRight())),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    return height;
}
