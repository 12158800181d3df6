#include "ExplanatoryPictures.h"

#include "core/SizeReference.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <tuple>

namespace {

const QColor kHandrail(70, 110, 170);
const QColor kColumn(60, 60, 60);
const QColor kDimension(200, 40, 40);

void setup(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setFamily(QStringLiteral("宋体"));
    f.setPixelSize(13);
    p.setFont(f);
}

// A column seen from above, centred on c.
void column(QPainter& p, QPointF c, double size = 14)
{
    p.fillRect(QRectF(c.x() - size / 2, c.y() - size / 2, size, size), kColumn);
}

// A handrail seen from above between two points (horizontal or vertical).
void handrail(QPainter& p, QPointF a, QPointF b, double width = 8)
{
    p.setPen(QPen(kHandrail, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
}

void arrowHead(QPainter& p, QPointF tip, QPointF from)
{
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    if (len == 0)
        return;
    const QPointF u = d / len, n(-u.y(), u.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - u * 8 + n * 3.5);
    head.lineTo(tip - u * 8 - n * 3.5);
    head.closeSubpath();
    p.fillPath(head, kDimension);
}

// A dimension line with arrows at both ends and its text beside the middle.
void dimension(QPainter& p, QPointF a, QPointF b, const QString& text, QPointF textOffset)
{
    p.setPen(QPen(kDimension, 1.2));
    p.drawLine(a, b);
    arrowHead(p, a, b);
    arrowHead(p, b, a);
    p.drawText((a + b) / 2 + textOffset, text);
}

void note(QPainter& p, QPointF at, const QString& text)
{
    p.setPen(Qt::black);
    p.drawText(at, text);
}

} // namespace

QImage cornerInputPicture()
{
    QImage img(720, 380, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    setup(p);

    // The U: a goes down the left, c along the bottom, b up the right. The
    // corner columns are shared; their centres are where lengths meet.
    const QPointF aFree(60, 40), cornerL(60, 250), cornerR(380, 250), bFree(380, 40);
    handrail(p, aFree, cornerL);
    handrail(p, cornerL, cornerR);
    handrail(p, cornerR, bFree);
    for (double y = 40; y < 250; y += 70)
        column(p, {60, y});
    for (double x = 140; x < 380; x += 80)
        column(p, {x, 250});
    for (double y = 40; y < 250; y += 70)
        column(p, {380, y});
    column(p, cornerL, 18);
    column(p, cornerR, 18);

    dimension(p, {30, 40}, {30, 250}, QStringLiteral("a"), {-18, 4});
    dimension(p, {60, 285}, {380, 285}, QStringLiteral("c"), {-4, 18});
    dimension(p, {410, 40}, {410, 250}, QStringLiteral("b"), {8, 4});
    note(p, {70, 320}, QStringLiteral("a、b：自由端至转角立柱中心（L转角一端公用立柱）"));
    note(p, {70, 342}, QStringLiteral("c：两个转角立柱中心之间（L转角两端公用立柱）"));

    // A straight run: its plain length.
    const QPointF s0(470, 150), s1(690, 150);
    handrail(p, s0, s1);
    for (double x = 470; x <= 690; x += 55)
        column(p, {x, 150});
    dimension(p, {470, 185}, {690, 185}, QStringLiteral("A"), {-4, 18});
    note(p, {470, 230}, QStringLiteral("A：直段全长（不转角间距分隔）"));
    note(p, {470, 252}, QStringLiteral("第一段按一端公用立柱输入"));
    return img;
}

QImage handrailJointPicture()
{
    const auto& types = SizeReference::jointTypes();
    const int rowHeight = 100;
    QImage img(720, 10 + rowHeight * int(types.size()), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    setup(p);

    // How each end of the handrail meets its neighbour, seen from above.
    enum class End { LCorner, ButtJoint, Free, SpanningButt };
    const std::pair<End, End> ends[] = {
        {End::LCorner, End::ButtJoint},   {End::LCorner, End::Free},         {End::LCorner, End::LCorner},
        {End::SpanningButt, End::LCorner}, {End::SpanningButt, End::Free},
    };
    for (int i = 0; i < int(types.size()); ++i) {
        const double top = 10 + rowHeight * i;
        const double y = top + 40;
        const double x0 = 340, x1 = 620;
        p.setPen(Qt::black);
        p.drawText(QPointF(10, top + 30), QStringLiteral("%1. %2").arg(i + 1).arg(types[size_t(i)].caption));
        p.drawText(QPointF(26, top + 52), types[size_t(i)].formula);
        handrail(p, {x0, y}, {x1, y});
        for (const auto& [end, x, outward] : {std::tuple{ends[i].first, x0, -1.0}, std::tuple{ends[i].second, x1, 1.0}}) {
            switch (end) {
            case End::LCorner:
                // The neighbour turns a right angle over the shared column.
                handrail(p, {x + outward * 4, y - 4}, {x + outward * 4, y + 38});
                column(p, {x, y}, 16);
                break;
            case End::ButtJoint:
                // The next handrail starts where this one ends, over the column.
                handrail(p, {x + outward * 2, y}, {x + outward * 70, y});
                column(p, {x, y}, 16);
                p.setPen(QPen(Qt::white, 2));
                p.drawLine(QPointF(x, y - 6), QPointF(x, y + 6));
                break;
            case End::Free:
                column(p, {x - outward * 8, y}, 16);
                break;
            case End::SpanningButt:
                // The joint lies in the bay: the handrail passes the column by half of it.
                column(p, {x - outward * 20, y}, 16);
                handrail(p, {x + outward * 3, y}, {x + outward * 70, y});
                break;
            }
        }
        dimension(p, {x0, y + 28}, {x1, y + 28}, QStringLiteral("扶手尺寸"), {-28, 16});
    }
    return img;
}
