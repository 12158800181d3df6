#include "PngEncoder.h"

#include "RowDeflate.h"

#include <zlib.h>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

struct Palette {
    std::array<QRgb, 256> colours{};
    int count = 0;
};

// The palette of a picture being indexed, in the order the colours are met.
// The caption is anti-aliased, so a diagram has up to a few hundred
// colours: a colour is looked up in a small direct-mapped cache before the
// palette is searched.
class PaletteBuilder {
public:
    PaletteBuilder() { m_slotIndex.fill(-1); }

    // The colour's index, added when new; -1 when the palette is full.
    int indexOf(QRgb c, Palette& palette)
    {
        const size_t slot = (c * 2654435761u) >> (32 - kSlotBits);
        if (m_slotIndex[slot] >= 0 && m_slotColour[slot] == c)
            return m_slotIndex[slot];
        int i = 0;
        while (i < palette.count && palette.colours[size_t(i)] != c)
            ++i;
        if (i == palette.count) {
            if (palette.count == 256)
                return -1;
            palette.colours[size_t(palette.count++)] = c;
        }
        m_slotColour[slot] = c;
        m_slotIndex[slot] = qint16(i);
        return i;
    }

private:
    static constexpr int kSlotBits = 10;
    std::array<QRgb, size_t(1) << kSlotBits> m_slotColour{};
    std::array<qint16, size_t(1) << kSlotBits> m_slotIndex{};
};

// Scratch space of one thread's encodings, kept for the next picture
// (allocating and clearing it per picture costs as much as filling it).
struct Buffers {
    std::vector<uchar> indices;   // one palette index per pixel, row by row
    std::vector<char> repeats;    // per row: the same pixels as the row above
    std::vector<uchar> packed[2]; // this row and the row above at the PNG's bit depth
    std::vector<uchar> raw;       // PNG's image data before compression
};

// The palette indices of every pixel. A row that repeats the row above
// (most rows: the bars run top to bottom) is only marked as such; in the
// others a colour is looked up once per run.
bool indexPixels(const QImage& rgb, Buffers& b, Palette& palette)
{
    PaletteBuilder builder;
    const int width = rgb.width(), height = rgb.height();
    const size_t rowPixels = size_t(width);
    b.indices.resize(rowPixels * size_t(height));
    b.repeats.assign(size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* to = b.indices.data() + size_t(y) * rowPixels;
        if (y > 0 && std::memcmp(in, rgb.constScanLine(y - 1), rowPixels * sizeof(QRgb)) == 0) {
            b.repeats[size_t(y)] = 1;
            std::memcpy(to, to - rowPixels, rowPixels);
            continue;
        }
        for (int x = 0; x < width;) {
            const QRgb c = in[x];
            const int index = builder.indexOf(c | 0xff000000u, palette);
            if (index < 0)
                return false;
            int end = x + 1;
            while (end < width && in[end] == c)
                ++end;
            std::memset(to + x, index, size_t(end - x));
            x = end;
        }
    }
    return true;
}

int bitDepthFor(int colours)
{
    if (colours <= 2)
        return 1;
    if (colours <= 4)
        return 2;
    return colours <= 16 ? 4 : 8;
}

// One row's indices at `depth` bits, the leftmost pixel in the high bits.
const uchar* packedRow(const uchar* indices, int width, int depth, std::vector<uchar>& out)
{
    if (depth == 8)
        return indices;
    std::fill(out.begin(), out.end(), uchar(0));
    const int perByte = 8 / depth;
    for (int x = 0; x < width; ++x)
        out[size_t(x / perByte)] |= uchar(indices[x] << (8 - depth * (x % perByte + 1)));
    return out.data();
}

// PNG's image data: per row a filter byte and the row. Every row but the
// first is filtered "up" (2: each byte less the byte above it), so a row
// that repeats the row above is all zeros, and a run of such rows is one
// match per 258 bytes.
// Returns the length of a row with its filter byte.
size_t fillScanlines(Buffers& b, int width, int height, int depth)
{
    const size_t rowBytes = (size_t(width) * size_t(depth) + 7) / 8;
    b.raw.resize((rowBytes + 1) * size_t(height));
    for (std::vector<uchar>& row : b.packed)
        row.resize(rowBytes);
    const uchar* above = nullptr;
    for (int y = 0; y < height; ++y) {
        uchar* out = b.raw.data() + size_t(y) * (rowBytes + 1);
        if (y == 0) {
            out[0] = 0;
            above = packedRow(b.indices.data(), width, depth, b.packed[0]);
            std::memcpy(out + 1, above, rowBytes);
            continue;
        }
        out[0] = 2;
        if (b.repeats[size_t(y)]) {
            std::memset(out + 1, 0, rowBytes);
            continue;
        }
        std::vector<uchar>& spare = above == b.packed[0].data() ? b.packed[1] : b.packed[0];
        const uchar* row = packedRow(b.indices.data() + size_t(y) * size_t(width), width, depth, spare);
        for (size_t i = 0; i < rowBytes; ++i)
            out[i + 1] = uchar(row[i] - above[i]);
        above = row;
    }
    return rowBytes + 1;
}

void appendChunk(QByteArray& png, const char type[4], const uchar* data, size_t size)
{
    uchar header[8];
    qToBigEndian(quint32(size), header);
    std::memcpy(header + 4, type, 4);
    png.append(reinterpret_cast<const char*>(header), 8);
    png.append(reinterpret_cast<const char*>(data), qsizetype(size));
    // The CRC covers the type and the data (zlib starts again on a null
    // buffer: IEND has none).
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0)
        crc = crc32(crc, data, uInt(size));
    uchar tail[4];
    qToBigEndian(quint32(crc), tail);
    png.append(reinterpret_cast<const char*>(tail), 4);
}

} // namespace

std::optional<QByteArray> encodePalettePng(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width(), height = rgb.height();
    thread_local Buffers buffers;
    thread_local std::vector<uchar> compressed;
    Palette palette;
    if (!indexPixels(rgb, buffers, palette))
        return std::nullopt;
    const int depth = bitDepthFor(palette.count);
    deflateRows(buffers.raw, fillScanlines(buffers, width, height, depth), compressed);

    uchar ihdr[13];
    qToBigEndian(quint32(width), ihdr);
    qToBigEndian(quint32(height), ihdr + 4);
    ihdr[8] = uchar(depth);
    ihdr[9] = 3;    // colour type: palette
    ihdr[10] = 0;   // deflate
    ihdr[11] = 0;   // adaptive filtering (each row says its filter)
    ihdr[12] = 0;   // not interlaced
    std::array<uchar, 3 * 256> plte{};
    for (int i = 0; i < palette.count; ++i) {
        const QRgb colour = palette.colours[size_t(i)];
        plte[size_t(3 * i)] = uchar(qRed(colour));
        plte[size_t(3 * i + 1)] = uchar(qGreen(colour));
        plte[size_t(3 * i + 2)] = uchar(qBlue(colour));
    }

    QByteArray png;
    png.reserve(qsizetype(compressed.size()) + 3 * palette.count + 64);
    png.append("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", ihdr, sizeof ihdr);
    appendChunk(png, "PLTE", plte.data(), size_t(3 * palette.count));
    appendChunk(png, "IDAT", compressed.data(), compressed.size());
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}
