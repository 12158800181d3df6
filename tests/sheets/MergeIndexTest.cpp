// Many merges on one sheet, as the packing sheet of a large project makes
// them: the written sheet XML stays byte for byte the one kept in
// tests/sheets/data, and the merge lookups answer as a scan of every merge
// would.
#include "sheets/Workbook.h"
#include "sheets/XlsxWriter.h"
#include "XlsxReadBack.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sheets;

namespace {

// Blocks of rows like the packing sheet's: a title merged over columns,
// a header row, sizes whose runs of one value merge down a column, notes
// merged over two columns, grids, a larger row font.
Sheet manyMerges(int blocks)
{
    Sheet s(QStringLiteral("包装单"));
    s.setText(1, 4, QStringLiteral("公司 阳 台 护 栏 主 材 生 产 下 料 包 装 单"));
    s.merge(Range::parse("D1:K1"));
    s.setRowFont(1, QColor(0, 0, 255), 15);
    s.setRowHeight(1, 200.0 / 7);
    int row = 2;
    for (int b = 0; b < blocks; ++b) {
        const int top = row;
        s.setText(row, 1, QStringLiteral("颜色"));
        s.setText(row, 2, QStringLiteral("材料规格-厚度"));
        s.merge({row, 2, row, 3});
        s.setText(row, 4, QStringLiteral("序号"));
        ++row;
        for (int i = 0; i < 6; ++i, ++row) {
            if (i % 3 == 0)
                s.setText(row, 1, b % 2 ? QStringLiteral("白色") : QStringLiteral("咖啡色"));
            s.setText(row, 4, QString::number(b * 10 + i) + (i % 2 ? QStringLiteral(",12*3") : QString()));
            s.setNumber(row, 5, 1000 + 50 * ((b + i) % 7));
            s.setNumber(row, 6, 2 + i);
            s.setText(row, 13, QStringLiteral("每件   支"));
            s.merge({row, 13, row, 14});
        }
        s.mergeRuns({top + 1, 1, row - 1, 1});
        s.grid({top, 1, row - 1, 12});
        s.setVAlign({top + 1, 1, row - 1, 1}, VAlign::Center);
        if (b % 5 == 0)
            s.setRowFont(top, Qt::red, 12);
    }
    return s;
}

} // namespace

TEST(MergeIndex, WrittenSheetStaysByteIdentical)
{
    QTemporaryDir dir;
    const Sheet s = manyMerges(40);
    const QString path = dir.filePath("book.xlsx");
    writeXlsx(s, path);
    expectKeptPart(xlsxPart(path, "xl/worksheets/sheet1.xml"), "many_merges_sheet1.xml");
    expectKeptPart(xlsxPart(path, "xl/styles.xml"), "many_merges_styles.xml");
}

TEST(MergeIndex, LookupsAgreeWithEveryMerge)
{
    const Sheet s = manyMerges(12);
    const int rows = s.lastRow() + 1, cols = s.lastColumn() + 1;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            std::optional<Range> expected;
            for (const Range& m : s.merges())
                if (m.contains(r, c))
                    expected = m;
            EXPECT_EQ(s.mergeAt(r, c), expected) << r << "," << c;
        }
}

TEST(MergeIndex, RefusesOverlapsWithAnyEarlierMerge)
{
    Sheet s = manyMerges(12);
    Sheet before = s;
    const struct {
        const char* range;
        bool refused;
    } cases[] = {
        {"A1:C1", false},   // beside the title
        {"K1:L1", true},    // the title's last cell
        {"C2:C2", false},   // one cell: nothing to merge
        {"N3:O3", true},    // the notes' right half
        {"O3:P9", false},   // right of every merge
        {"A4:A5", true},    // inside a run
        {"G3:H3", false},   // empty cells, no merge there
        {"A20:N20", true},  // across a block's merges
    };
    for (const auto& c : cases) {
        Sheet t = before;
        if (c.refused)
            EXPECT_THROW(t.merge(Range::parse(c.range)), SheetError) << c.range;
        else
            EXPECT_NO_THROW(t.merge(Range::parse(c.range))) << c.range;
    }
    // Merges made after a copy stay in their own sheet.
    s.merge(Range::parse("O3:P9"));
    EXPECT_TRUE(s.mergeAt(5, 16));
    EXPECT_FALSE(before.mergeAt(5, 16));
}
