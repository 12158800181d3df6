// The dimensioned diagram: every dimension the engine's geometry gives is
// written on the page (read back from the SVG's texts), the paper and scale
// follow the piece, and the PDF has one page per diagram page.
#include "core/DimensionedDiagram.h"
#include "core/DivisionDiagram.h"
#include "core/Numeric.h"
#include "support/DiagramReadBack.h"
#include "support/PopplerReadBack.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "WorkedExample.h"

namespace {

DiagramPage pageOf(const LayoutInput& in)
{
    GuardrailLayout g;
    EXPECT_TRUE(AccountingGuardrail(in, g));
    DiagramPage page;
    page.title = QStringLiteral("测试工程    序号：1");
    page.captions << DivisionCaption(in, g);
    page.pieces << DiagramPiece{in, g, 0, false, {}};
    page.cuts << DiagramCut{QStringLiteral("立柱"), "C1", QStringLiteral("白色"), "1050", 3, 6};
    return page;
}

class DimensionedDiagramTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

} // namespace

TEST_F(DimensionedDiagramTest, SvgCarriesEveryDimensionOfTheGeometry)
{
    LayoutInput fixed = workedInput();
    fixed.spaceCalmethod = 1;
    LayoutInput glass = workedInput();
    glass.Standpipetype = 1;
    glass.standpipeLeft = glass.StandpipeRight = 15;
    LayoutInput doubled = workedInput();
    doubled.ColumnIsTwo = true;
    const struct {
        const char* name;
        LayoutInput in;
        QStringList literal;   // values of the reference examples, as printed
    } cases[] = {
        {"divide", workedInput(), {"2400", "1100", "1025", "100", "125", "1200", "2275", "96.1", "106.1", "810"}},
        {"fixed", fixed, {"1025", "47.5", "57.5", "810"}},
        {"glass", glass, {"1025", "995", "15", "810"}},
        {"double", doubled, {"945", "110", "100.6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("%1.svg").arg(c.name));
        ASSERT_EQ(writeDiagramSvg({pageOf(c.in)}, path), QString());
        const QSet<QString> texts = svgTexts(path);
        for (const QString& v : expectedDimensions(c.in))
            EXPECT_TRUE(texts.contains(v)) << v.toStdString();
        for (const QString& v : c.literal)
            EXPECT_TRUE(texts.contains(v)) << v.toStdString();
        const QString joined = svgJoinedText(path);
        EXPECT_TRUE(joined.contains(QStringLiteral("比例 1:%1    A4").arg(chooseSheet(pageOf(c.in)).scale)));
        GuardrailLayout g;
        EXPECT_TRUE(AccountingGuardrail(c.in, g));
        EXPECT_TRUE(joined.contains(DivisionCaption(c.in, g))) << joined.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("立柱")));
        EXPECT_TRUE(texts.contains("1050"));
    }
}

TEST_F(DimensionedDiagramTest, PaperAndScaleFollowThePiece)
{
    const struct {
        double length;
        QPageSize::PageSizeId paper;
    } cases[] = {{2400, QPageSize::A4}, {6000, QPageSize::A4}, {30000, QPageSize::A3}};
    for (const auto& c : cases) {
        LayoutInput in = workedInput();
        in.Guardraillen = c.length;
        const DiagramPage page = pageOf(in);
        const DiagramSheet sheet = chooseSheet(page);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(sheet.paper, c.paper);
        // The piece fits inside the frame at the printed scale.
        EXPECT_LE(c.length / sheet.scale, sheet.size().width() - 20);
        EXPECT_LE(in.GuardrailHeight / sheet.scale, sheet.size().height() / 2);
    }
    EXPECT_EQ(fittingScale(2400, 1100, 250, 60), 20);
    EXPECT_EQ(fittingScale(2400, 1100, 250, 40), 50);
    EXPECT_EQ(fittingScale(100, 50, 250, 60), 1);
}

TEST_F(DimensionedDiagramTest, PdfHasOnePagePerPageOnItsOwnPaper)
{
    LayoutInput longPiece = workedInput();
    longPiece.Guardraillen = 30000;
    const QString path = dir.filePath("pages.pdf");
    ASSERT_EQ(writeDiagramPdf({pageOf(workedInput()), pageOf(longPiece), pageOf(workedInput())}, path), QString());
    EXPECT_EQ(pdfPageCount(path), 3);
    const QSizeF a4(842, 595), a3(1191, 842);
    EXPECT_NEAR(pdfPageSize(path, 1).width(), a4.width(), 1);
    EXPECT_NEAR(pdfPageSize(path, 1).height(), a4.height(), 1);
    EXPECT_NEAR(pdfPageSize(path, 2).width(), a3.width(), 1);
    EXPECT_NEAR(pdfPageSize(path, 3).width(), a4.width(), 1);
    EXPECT_TRUE(pdfText(path, 2).contains("30000"));
    EXPECT_TRUE(pdfText(path, 1).contains(QStringLiteral("冲孔位置")));
}

TEST_F(DimensionedDiagramTest, UnwritablePlaceIsNamed)
{
    const QString path = dir.filePath("missing/x.pdf");
    EXPECT_TRUE(writeDiagramPdf({pageOf(workedInput())}, path).contains("x.pdf"));
    EXPECT_TRUE(writeDiagramSvg({}, dir.filePath("x.svg")).contains("x.svg"));
}
