#include "core/DivisionDiagram.h"
#include "core/GuardrailLayout.h"
#include "core/PngEncoder.h"

#include <QImage>
#include <gtest/gtest.h>

#include "WorkedExample.h"

namespace {

// A picture of `colours` colours in runs and repeated rows, as a diagram has
// them, with odd sizes so that packed rows end inside a byte.
QImage picture(int colours, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y) {
        if (y % 4 == 3)
            continue;   // repeats the row above: left as it is below
        for (int x = 0; x < width; ++x) {
            const int k = ((x / 3) * 7 + y * 5) % colours;
            image.setPixel(x, y, qRgb(k % 256, (k * 37) % 256, k / 256 * 50));
        }
    }
    for (int y = 3; y < height; y += 4)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, image.pixel(x, y - 1));
    return image;
}

QImage decoded(const QByteArray& png)
{
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

struct EncodingCase {
    int colours;
    int width;
    int height;
    int bitDepth;   // of the written file, from its IHDR
};

class PngEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Every colour count packs at the smallest depth and reads back exactly.
TEST_P(PngEncoding, ReadsBackPixelIdenticalAtTheSmallestDepth)
{
    const EncodingCase c = GetParam();
    const QImage image = picture(c.colours, c.width, c.height);
    const std::optional<QByteArray> png = encodePalettePng(image);
    ASSERT_TRUE(png.has_value());
    ASSERT_GT(png->size(), 33);
    EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(int(uchar(png->at(24))), c.bitDepth) << "IHDR bit depth";
    EXPECT_EQ(int(uchar(png->at(25))), 3) << "palette image";
    EXPECT_EQ(decoded(*png), image);
}

INSTANTIATE_TEST_SUITE_P(Depths, PngEncoding,
                         ::testing::Values(EncodingCase{1, 13, 5, 1}, EncodingCase{2, 9, 7, 1},
                                           EncodingCase{3, 11, 9, 2}, EncodingCase{4, 801, 3, 2},
                                           EncodingCase{16, 17, 12, 4}, EncodingCase{17, 800, 135, 8},
                                           EncodingCase{256, 1000, 40, 8}, EncodingCase{5, 1, 1, 1}));

TEST(PngEncoder, MoreThan256ColoursAreLeftToTheTrueColourWriter)
{
    const QImage image = picture(300, 320, 6);
    EXPECT_FALSE(encodePalettePng(image).has_value());
    EXPECT_FALSE(encodePalettePng(QImage()).has_value());
    const QByteArray png = imagePng(image);
    ASSERT_FALSE(png.isEmpty());
    EXPECT_EQ(decoded(png), image);
}

// The stored form of a drawn diagram: its export part, exactly, and small.
TEST(PngEncoder, DrawnDiagramStoresItsExportPartExactlyAndSmall)
{
    DiagramCanvas canvas;
    const LayoutInput in = workedInput();
    GuardrailLayout layout;
    ASSERT_TRUE(AccountingGuardrail(in, layout));
    drawGuardrail(canvas, in, layout);
    const QByteArray png = diagramPng(canvas.image(), in.Guardraillen);
    const QImage exported = exportBitmap(canvas.image(), in.Guardraillen).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(decoded(png), exported);
    EXPECT_LT(png.size(), 10 * 1024);
}

} // namespace
