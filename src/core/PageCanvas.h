#pragma once
// Painting a printed page in millimetres with fonts in points. Coordinates
// are mapped to the device's own dots rather than scaled by a transform, so
// fonts keep their point size and a page comes out alike on a 1200-dpi PDF,
// a printer and an SVG file.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

// The printed pages' font: "宋体" (a Song face on every system) at a point size.
QFont pageFont(double pointSize, bool bold = false);

class PageCanvas {
public:
    // `origin` is where the page's (0, 0) lies on the device, in millimetres.
    PageCanvas(QPainter& painter, QPointF origin = {});

    static double dotsPerMm(const QPaintDevice& device);

    QPointF at(QPointF mm) const;
    double dots(double mm) const { return mm * m_dotsPerMm; }
    QPainter& painter() { return m_painter; }

    void line(QPointF a, QPointF b, double widthMm, const QColor& colour = Qt::black);
    // Outline of widthMm (none when 0) over the fill.
    void rect(const QRectF& mm, double widthMm, const QBrush& fill = Qt::NoBrush);

    // Width and height of one line of text, in millimetres.
    QSizeF textSize(const QString& text, const QFont& font) const;
    // One line of text placed by `align` against the point `mm` (Qt::AlignRight
    // | Qt::AlignBottom puts its bottom right corner there). Returns its box.
    QRectF text(QPointF mm, const QString& text, const QFont& font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    // Text turned a quarter to read upwards, starting at `mm` and centred on its x.
    void upwardText(QPointF mm, const QString& text, const QFont& font);
    // Text wrapped into the width of `box`, from its top; returns the height used.
    double wrappedText(const QRectF& box, const QString& text, const QFont& font);
    // Height `wrappedText` would use.
    double wrappedHeight(double widthMm, const QString& text, const QFont& font) const;

private:
    QPainter& m_painter;
    QPointF m_origin;
    double m_dotsPerMm;
};
