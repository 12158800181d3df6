#include "DivisionDiagram.h"
#include "PngEncoder.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <cmath>

namespace {

// The indices k of [0, count) whose x0 + k·pitch lies within [lo, hi]: the
// loops below visit only what lands on the canvas, so their length is bounded
// by the canvas, whatever the numbers of the piece.
struct IndexRange {
    qint64 first = 0;
    qint64 end = 0;
};

IndexRange onCanvas(double x0, double pitch, qint64 count, double lo, double hi)
{
    if (count <= 0 || !std::isfinite(x0) || !std::isfinite(pitch) || !(lo <= hi))
        return {};
    if (pitch == 0) // all at one place: one of them shows it
        return x0 >= lo && x0 <= hi ? IndexRange{0, 1} : IndexRange{};
    double a = (lo - x0) / pitch, b = (hi - x0) / pitch;
    if (pitch < 0)
        std::swap(a, b);
    // Clamped in double first, so that no conversion overflows.
    const auto index = [count](double v) { return v <= 0 ? qint64(0) : v >= double(count) ? count : qint64(v); };
    const IndexRange r{index(std::ceil(a)), index(std::floor(b) + 1)};
    return r.first < r.end ? r : IndexRange{};
}

// The horizontal band of the canvas a mark of half width `reach` can touch.
double leftEdge(double reach) { return -reach; }
double rightEdge(const DiagramCanvas& canvas, double reach) { return canvas.width() + reach; }

} // namespace

DiagramGeometry DiagramGeometry::of(const LayoutInput& in, const GuardrailLayout& g, int scale)
{
    const double s = scale;
    DiagramGeometry d;
    d.length = g.length / s;
    d.height = in.GuardrailHeight / s;
    d.left = in.LeftValue / s;
    d.top = in.TopValue / s;
    d.low = in.lowerValue / s;
    d.handrail = in.HandrailWidth / s;
    d.columnWidth = in.ColumnWidth / s;
    d.crosspieceWidth = in.CrosspieceWidth / s;
    d.standpipeWidth = in.standpipeWidth / s;
    d.twoSpace = in.TwoSpace / s;
    d.spacing = g.columnSpacing / s;
    d.insertTop = in.StandpipeTop / s;
    d.insertLow = in.StandpipeLow / s;
    d.clearLeft = in.standpipeLeft / s;
    d.fixedGap = in.FixedValue / s;
    d.endGap = g.endGap / s;
    d.standpipeGap = g.standpipeGap / s;
    d.glassWidth = g.glassWidth / s;
    d.glassHeight = g.glassHeight / s;
    d.bays = g.bayCount;
    d.perBay = g.standpipesPerBay;
    d.handrailHas = in.HandrailHas;
    d.doubleColumns = in.ColumnIsTwo;
    d.topRail = in.CrosspieceTopHas;
    d.lowRail = in.CrosspieceLowHas;
    d.glass = in.isGlass();
    d.fixedSpacing = in.isFixedSpacing();
    d.columnTop = in.handrailFactor() * d.handrail;
    d.columnBottom = g.columnHeight / s;
    return d;
}

double DiagramGeometry::columnX(qint64 k) const
{
    const double Wc = columnWidth, D = spacing, T = twoSpace;
    if (!doubleColumns)
        return left + k * (D + Wc) + Wc / 2;
    const qint64 i = k / 2;
    if (k % 2 == 0)
        return left + 2 * i * Wc + i * D + i * T + Wc / 2;
    return left + (2 * i + 1) * Wc + (i + 1) * D + i * T + Wc / 2;
}

double DiagramGeometry::bayOffset(qint64 i) const
{
    return doubleColumns ? i * (2 * columnWidth + spacing + twoSpace) : i * (spacing + columnWidth);
}

double DiagramGeometry::bayInnerLeft(qint64 i) const
{
    if (!doubleColumns)
        return left + (i + 1) * columnWidth + i * spacing;
    return left + (2 * i + 1) * columnWidth + i * spacing + i * twoSpace;
}

double DiagramGeometry::topRailY() const
{
    return crosspieceWidth / 2 + (handrailHas ? handrail : 0) + top;
}

double DiagramGeometry::lowRailY() const
{
    return height - low - crosspieceWidth / 2;
}

double DiagramGeometry::standpipeTopY() const
{
    return (handrailHas ? handrail : 0) + (topRail ? top + crosspieceWidth : 0) - insertTop;
}

double DiagramGeometry::standpipeBottomY() const
{
    return insertLow + height - (lowRail ? low + crosspieceWidth : 0);
}

double DiagramGeometry::standpipeX(qint64 bay, qint64 j) const
{
    const double first = fixedSpacing ? endGap : standpipeGap;
    const double pitch = fixedSpacing ? fixedGap : standpipeGap;
    return bayOffset(bay) + left + columnWidth + first + standpipeWidth / 2 + j * (standpipeWidth + pitch);
}

QRectF DiagramGeometry::glassRect(qint64 bay) const
{
    const double y = insertTop + (handrailHas ? handrail : 0) + (topRail ? top + crosspieceWidth : 0);
    return QRectF(left + columnWidth + clearLeft + bayOffset(bay), y, glassWidth, glassHeight);
}

bool isColumnRemoved(qint64 k, const QString& list)
{
    const QString t = list.trimmed();
    return !t.isEmpty() && t.contains(QString::number(k));
}

ListedNumbers::ListedNumbers(const QString& list, qint64 largest)
    : m_list(list.trimmed())
    , m_largest(largest)
{
    const auto digit = [this](qsizetype i) { return m_list.at(i) >= u'0' && m_list.at(i) <= u'9'; };
    // Every run of digits names its number; a run with a leading zero needs
    // no entry of its own, as the run after the zero names the same number
    // (only "0" itself starts with a zero). Runs stop beyond `largest`.
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        if (!digit(i) || largest < 0)
            continue;
        if (m_list.at(i) == u'0') {
            m_numbers.insert(0);
            continue;
        }
        qint64 value = 0;
        for (qsizetype j = i; j < m_list.size() && digit(j) && value <= largest / 10; ++j) {
            value = value * 10 + (m_list.at(j).unicode() - u'0');
            if (value > largest)
                break;
            m_numbers.insert(value);
        }
    }
}

bool ListedNumbers::contains(qint64 k) const
{
    if (k < 0 || k > m_largest)
        return isColumnRemoved(k, m_list);
    return m_numbers.contains(k);
}

void drawHandrail(DiagramCanvas& canvas, const DiagramGeometry& d, QPointF origin)
{
    const double y = origin.y() + d.handrail / 2;
    canvas.line(QPointF(origin.x(), y), QPointF(origin.x() + d.length, y), double(Ceil(2 * d.handrail)));
}

void drawColumns(DiagramCanvas& canvas, const DiagramGeometry& d, QPointF origin, const QString& removedColumns)
{
    const double pen = double(Ceil(d.columnWidth));
    const double lo = leftEdge(pen), hi = rightEdge(canvas, pen);
    const ListedNumbers removed(removedColumns, d.columnTotal() - 1);
    const auto drawColumn = [&](qint64 k) {
        const double x = origin.x() + d.columnX(k);
        if (x < lo || x > hi || removed.contains(k))
            return;
        canvas.line(QPointF(x, origin.y() + d.columnTop), QPointF(x, origin.y() + d.columnBottom), pen);
    };
    if (!d.doubleColumns) {
        const IndexRange r = onCanvas(origin.x() + d.columnX(0), d.spacing + d.columnWidth, d.columnTotal(), lo, hi);
        for (qint64 k = r.first; k < r.end; ++k)
            drawColumn(k);
        return;
    }
    // Pairs: the second column of pair i stands one column and one spacing
    // right of the first.
    const double pairReach = d.columnWidth + d.spacing;
    const IndexRange r = onCanvas(origin.x() + d.columnX(0), d.bayOffset(1), d.bays, lo - std::fabs(pairReach),
                                  hi + std::fabs(pairReach));
    for (qint64 i = r.first; i < r.end; ++i) {
        drawColumn(2 * i);
        drawColumn(2 * i + 1);
    }
}

void drawCrosspieces(DiagramCanvas& canvas, const DiagramGeometry& d, QPointF origin)
{
    const double pen = double(Ceil(d.crosspieceWidth));
    const double reach = pen + std::fabs(d.spacing);
    const IndexRange r = onCanvas(origin.x() + d.bayInnerLeft(0), d.bayOffset(1), d.bays, leftEdge(reach),
                                  rightEdge(canvas, reach));
    for (qint64 i = r.first; i < r.end; ++i) {
        const double x1 = origin.x() + d.bayInnerLeft(i);
        const double x2 = x1 + d.spacing;
        if (d.lowRail)
            canvas.line(QPointF(x1, origin.y() + d.lowRailY()), QPointF(x2, origin.y() + d.lowRailY()), pen);
        if (d.topRail)
            canvas.line(QPointF(x1, origin.y() + d.topRailY()), QPointF(x2, origin.y() + d.topRailY()), pen);
    }
}

void drawStandpipes(DiagramCanvas& canvas, const DiagramGeometry& d, QPointF origin, const QString& replacedBays,
                    const QString& replacedStandpipes)
{
    const double pen = double(Ceil(d.standpipeWidth / 2));
    const bool replacing = !replacedBays.trimmed().isEmpty() && !replacedStandpipes.trimmed().isEmpty();
    const double y1 = origin.y() + d.standpipeTopY(), y2 = origin.y() + d.standpipeBottomY();
    if (d.perBay <= 0)
        return;
    const double lo = leftEdge(pen), hi = rightEdge(canvas, pen);
    const double pitch = d.standpipeX(0, 1) - d.standpipeX(0, 0);
    const double span = std::fabs(pitch) * double(d.perBay - 1); // first to last standpipe of a bay
    const IndexRange bays = onCanvas(origin.x() + d.standpipeX(0, 0), d.bayOffset(1), d.bays, lo - span, hi + span);
    const ListedNumbers listedBays(replacing ? replacedBays : QString(), d.bays - 1);
    const ListedNumbers listedPipes(replacing ? replacedStandpipes : QString(), d.perBay - 1);
    for (qint64 i = bays.first; i < bays.end; ++i) {
        const bool bayReplaced = replacing && listedBays.contains(i);
        const IndexRange pipes = onCanvas(origin.x() + d.standpipeX(i, 0), pitch, d.perBay, lo, hi);
        for (qint64 j = pipes.first; j < pipes.end; ++j) {
            if (bayReplaced && listedPipes.contains(j))
                continue;
            const double x = origin.x() + d.standpipeX(i, j);
            canvas.line(QPointF(x, y1), QPointF(x, y2), pen);
        }
    }
}

void drawGlass(DiagramCanvas& canvas, const DiagramGeometry& d, QPointF origin)
{
    const double reach = 2 + std::fabs(d.glassWidth);
    const IndexRange r = onCanvas(origin.x() + d.glassRect(0).left(), d.bayOffset(1), d.bays, leftEdge(reach),
                                  rightEdge(canvas, reach));
    for (qint64 i = r.first; i < r.end; ++i)
        canvas.hatchedRect(d.glassRect(i).translated(origin));
}

void drawInfill(DiagramCanvas& canvas, const DiagramGeometry& d, QPointF origin, const QString& replacedBays,
                const QString& replacedStandpipes)
{
    if (d.glass)
        drawGlass(canvas, d, origin);
    else
        drawStandpipes(canvas, d, origin, replacedBays, replacedStandpipes);
}

QRectF drawCaption(DiagramCanvas& canvas, QPointF topLeft, const QString& text, int pointSize)
{
    return canvas.text(topLeft, text, captionFont(pointSize));
}

void drawGuardrail(DiagramCanvas& canvas, const LayoutInput& in, const GuardrailLayout& g, bool drawPiece)
{
    canvas.clear();
    if (!drawPiece)
        return;
    const DiagramGeometry d = DiagramGeometry::of(in, g);
    const QPointF origin(0, 0);
    if (d.handrailHas)
        drawHandrail(canvas, d, origin);
    drawColumns(canvas, d, origin, in.removedColumns);
    drawCrosspieces(canvas, d, origin);
    drawInfill(canvas, d, origin, in.replacedBays, in.replacedStandpipes);
    drawCaption(canvas, QPointF(20, d.height), DivisionCaption(in, g), kStraightCaptionPointSize);
}

void drawGuardrailByParams(DiagramCanvas& canvas, const LayoutInput& in, const StoredBranchTexts& stored,
                           const GuardrailLayout& g)
{
    drawGuardrail(canvas, withStoredBranches(in, stored), g);
}

namespace {

// The part of the picture a bitmap of the piece shows, from its top left.
QSize exportSize(const QImage& picture, double length, int height)
{
    const double minimum = 8000;
    const qint64 wanted = length >= minimum ? Ceil(length / DrawScale) : Ceil(minimum / DrawScale);
    return {int(std::clamp<qint64>(wanted, 1, std::max(1, picture.width()))), std::max(1, height)};
}

// exportBitmap's picture without a copy where it can be had so: the part of
// a canvas lies inside it, and its pixels are then only read.
QImage exportedPart(const QImage& picture, double length, int height)
{
    const QSize size = exportSize(picture, length, height);
    if (picture.format() != QImage::Format_RGB32 || size.height() > picture.height())
        return exportBitmap(picture, length, height);
    return QImage(picture.constBits(), size.width(), size.height(), picture.bytesPerLine(), QImage::Format_RGB32);
}

} // namespace

QImage exportBitmap(const QImage& picture, double length, int height)
{
    const QSize size = exportSize(picture, length, height);
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter p(&bitmap);
    p.drawImage(QPointF(0, 0), picture, QRectF(QPointF(0, 0), QSizeF(size)));
    return bitmap;
}

QImage smallestExactBitmap(const QImage& bitmap)
{
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    QList<QRgb> table;
    QHash<QRgb, uchar> indexOf;
    const int width = rgb.width(), height = rgb.height();
    for (int y = 0; y < height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        // Runs of one colour are long: look a colour up once per run and
        // fill the run in one go.
        for (int x = 0; x < width;) {
            const QRgb c = in[x] | 0xff000000u;
            auto it = indexOf.constFind(c);
            if (it == indexOf.constEnd()) {
                if (table.size() == 256)
                    return rgb.copy(); // its own pixels: `bitmap` may share a canvas's
                it = indexOf.insert(c, uchar(table.size()));
                table.append(c);
            }
            int end = x + 1;
            while (end < width && (in[end] | 0xff000000u) == c)
                ++end;
            std::memset(out + x, *it, size_t(end - x));
            x = end;
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

QByteArray diagramFileFormat(const QString& filePath)
{
    // Asked once: Qt builds the list from its plugins on every call.
    static const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    const QByteArray suffix = QFileInfo(filePath).suffix().toLower().toLatin1();
    return writable.contains(suffix) ? suffix : QByteArrayLiteral("bmp");
}

namespace {

// PNG at zlib's fastest level (Qt's quality 80), for the rare picture of
// more than 256 colours. Lossless either way.
constexpr int kPngQuality = 80;

bool writeDiagram(const QImage& bitmap, QIODevice* device, const QByteArray& format)
{
    QImageWriter writer(device, format);
    if (format == "png")
        writer.setQuality(kPngQuality);
    return writer.write(bitmap);
}

} // namespace

QByteArray imagePng(const QImage& part)
{
    if (std::optional<QByteArray> png = encodePalettePng(part))
        return *png;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!writeDiagram(part.convertToFormat(QImage::Format_RGB32), &buffer, "png"))
        return {};
    return bytes;
}

QByteArray diagramPng(const QImage& picture, double length, int height)
{
    return imagePng(exportedPart(picture, length, height));
}

LayoutStatus SaveBmpFromPaintBox(const QImage& picture, const QString& folder, const QString& filePath, double length,
                                 int height, DiagramFile kind)
{
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        return LayoutStatus::fail(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(folder)));
    const QByteArray format = diagramFileFormat(filePath);
    // PNG through the diagram encoder, other formats through Qt's writer.
    QByteArray png;
    QImage bitmap;
    if (format == "png")
        png = diagramPng(picture, length, height);
    else
        bitmap = smallestExactBitmap(exportedPart(picture, length, height));
    const auto writeTo = [&](QIODevice* device) {
        return format == "png" ? !png.isEmpty() && device->write(png) == png.size()
                               : writeDiagram(bitmap, device, format);
    };
    bool written = false;
    if (kind == DiagramFile::Temporary) {
        QFile file(filePath);
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writeTo(&file);
    } else {
        QSaveFile file(filePath);
        written = file.open(QIODevice::WriteOnly) && writeTo(&file) && file.commit();
    }
    if (!written)
        return LayoutStatus::fail(QStringLiteral("无法保存分栏图文件：%1").arg(QDir::toNativeSeparators(filePath)));
    return LayoutStatus::ok();
}
