// How a sheet falls on printed pages: scaled to the page's width, rows in
// order over the pages, merges kept whole, the title rows repeated; and a
// PDF written from it.
#include "sheets/SheetPainter.h"
#include "sheets/XlsxWriter.h"
#include "PdfReadBack.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sheets;

namespace {

// A4 landscape less the margins, in sheet pixels (96 per inch).
constexpr double kPageWidth = (297 - 24) / 25.4 * 96, kPageHeight = (210 - 26) / 25.4 * 96;

Sheet longSheet(int rows, int columns)
{
    Sheet s;
    s.setText(1, 1, "title");
    s.setText(2, 1, "heading");
    for (int r = 3; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            s.setNumber(r, c, r * 100 + c);
    s.setTitleRows(1, 2);
    return s;
}

} // namespace

TEST(SheetPages, RowsFollowInOrderAndTheWidthFits)
{
    const struct {
        const char* name;
        int rows, columns;
        bool scaled;
        int minPages;
    } cases[] = {
        {"one short page", 10, 5, false, 1},
        {"long", 200, 5, false, 3},
        {"wide and long", 200, 40, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Sheet s = longSheet(c.rows, c.columns);
        const SheetPages pages = paginate(s, kPageWidth, kPageHeight);
        EXPECT_EQ(pages.scale < 1.0, c.scaled);
        EXPECT_GE(pages.rows.size(), c.minPages);
        int next = 1;
        for (const auto& [first, last] : pages.rows) {
            EXPECT_EQ(first, next);
            EXPECT_GE(last, first);
            next = last + 1;
        }
        EXPECT_EQ(next, c.rows + 1);
        EXPECT_EQ(pages.titleRows, (std::pair{1, 2}));
        EXPECT_GT(pages.titleHeight, 0);
    }
}

TEST(SheetPages, APageBreakDoesNotCutAMerge)
{
    Sheet s = longSheet(200, 3);
    const SheetPages plain = paginate(s, kPageWidth, kPageHeight);
    ASSERT_GE(plain.rows.size(), 2);
    // A merge over the first page break moves the break to its top.
    const int breakRow = plain.rows[0].second;
    s.merge({breakRow - 2, 5, breakRow + 3, 5});
    const SheetPages pages = paginate(s, kPageWidth, kPageHeight);
    EXPECT_EQ(pages.rows[0].second, breakRow - 3);
    EXPECT_EQ(pages.rows[1].first, breakRow - 2);

    // A merge taller than a page is cut where the page ends.
    Sheet tall = longSheet(200, 3);
    tall.merge({3, 5, 200, 5});
    EXPECT_EQ(paginate(tall, kPageWidth, kPageHeight).rows[0].second, breakRow);
}

TEST(SheetPdf, WritesA4LandscapePagesWithTheFooter)
{
    QTemporaryDir dir;
    Sheet s = longSheet(120, 6);
    s.setFooter({"阳光花园", "主材发货单", QDateTime(QDate(2026, 3, 1), QTime(9, 5))});
    const QString path = dir.filePath("list.pdf");
    writePdf(s, path);
    EXPECT_TRUE(allA4Landscape(path));
    const int pages = int(pdfPageSizes(path).size());
    EXPECT_GT(pages, 1) << "120 rows take more than one page";
    const QString words = pdfWords(path);
    EXPECT_TRUE(words.contains(QStringLiteral("第2页/共%1页").arg(pages))) << words.right(200).toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("主材发货单")));
    EXPECT_TRUE(words.contains(QStringLiteral("2026-03-0109:05")));
    EXPECT_EQ(words.count("heading"), pages) << "the title rows on every page";

    try {
        writePdf(s, dir.filePath("missing/list.pdf"));
        ADD_FAILURE() << "written into a missing folder";
    } catch (const SheetFileError& e) {
        EXPECT_EQ(e.reason, "No such file or directory");
    }
}
