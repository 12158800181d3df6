// Draws the pictures of the production sheets once; the results are committed
// in resources/images/. Build and run:
//   g++ -std=c++20 -fPIC draw.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw && /tmp/draw OUTDIR
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A tick box: a square frame, ticked or empty.
QImage tickBox(bool ticked)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(4, 4, 32, 32);
    if (ticked) {
        p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(10, 20);
        tick.lineTo(17, 28);
        tick.lineTo(31, 11);
        p.drawPath(tick);
    }
    return img;
}

// The default header picture: a small guardrail, handrail over bars.
QImage header()
{
    QImage img(29, 17, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(QColor(0, 70, 160), 2));
    p.drawLine(1, 3, 27, 3);     // handrail
    p.drawLine(1, 15, 27, 15);   // bottom rail
    p.setPen(QPen(QColor(0, 70, 160), 1));
    for (int x = 2; x <= 27; x += 5)
        p.drawLine(x, 4, x, 14);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool ok = tickBox(true).save(out + "/black.jpg", "JPG", 95) &&
                    tickBox(false).save(out + "/white.jpg", "JPG", 95) && header().save(out + "/123.bmp", "BMP");
    return ok ? 0 : 1;
}
