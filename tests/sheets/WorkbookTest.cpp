// The workbook model's rules and a round trip of a written file through openpyxl.
#include "XlsxReadBack.h"
#include "sheets/Workbook.h"
#include "sheets/XlsxWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sheets;

TEST(SheetRange, ParsesAddresses)
{
    struct Case {
        const char* address;
        Range expected;
    } cases[] = {
        {"A1", {1, 1, 1, 1}},
        {"D1:K1", {1, 4, 1, 11}},
        {"a3:k3", {3, 1, 3, 11}},
        {"A2:N2", {2, 1, 2, 14}},
        {"AA10:AB12", {10, 27, 12, 28}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Range::parse(c.address), c.expected) << c.address;
        EXPECT_EQ(Range::parse(c.expected.address()), c.expected) << c.address;
    }
    for (const char* bad : {"1A", "B2:A1", "A0", "", "A1:B"})
        EXPECT_THROW(Range::parse(bad), SheetError) << bad;
    EXPECT_EQ(columnName(14), "N");
    EXPECT_EQ(columnName(27), "AA");
}

TEST(SheetMerge, RefusesOverlapsAndHiddenValues)
{
    Sheet s;
    s.merge(Range::parse("D1:K1"));
    s.merge(Range::parse("A1:C1"));
    struct Case {
        const char* range;
        bool refused;
    } cases[] = {
        {"K1:L1", true},   // shares K1
        {"C1:D2", true},   // touches both
        {"A2:C2", false},  // the row below
        {"L1:M1", false},  // right of D1:K1
        {"B1", false},     // a single cell is no merge
    };
    for (const auto& c : cases) {
        if (c.refused)
            EXPECT_THROW(s.merge(Range::parse(c.range)), SheetError) << c.range;
        else
            EXPECT_NO_THROW(s.merge(Range::parse(c.range))) << c.range;
    }
    EXPECT_EQ(s.merges().size(), 4);   // the single cell added nothing

    s.setText(5, 2, "top");
    s.setText(6, 2, "below");
    s.setText(3, 5, "same");
    s.setText(4, 5, "same");
    EXPECT_NO_THROW(s.merge(Range::parse("E3:E4")));
    EXPECT_EQ(s.text(4, 5), "");
    EXPECT_EQ(s.shownText(4, 5), "same");
    EXPECT_THROW(s.merge(Range::parse("B5:B6")), SheetError);
    s.setText(7, 2, "only");
    EXPECT_NO_THROW(s.merge(Range::parse("B7:B9")));
    EXPECT_EQ(s.mergeAt(8, 2), Range::parse("B7:B9"));
    // A lone value elsewhere in the range is what the merge shows.
    s.setText(12, 3, "主   材");
    s.merge(Range::parse("A12:K12"));
    EXPECT_EQ(s.text(12, 1), "主   材");
    EXPECT_EQ(s.text(12, 3), "");
    EXPECT_EQ(s.shownText(12, 5), "主   材");
    EXPECT_FALSE(s.mergeAt(10, 2));
}

TEST(SheetMerge, MergesRunsOfOneValue)
{
    struct Case {
        QStringList column;   // values from row 1
        QStringList merges;
    } cases[] = {
        {{"m1", "m1", "m2", "", "", ""}, {"A1:A2", "A3:A6"}},
        {{"m1", "", "", "", "", ""}, {"A1:A6"}},
        {{"", "", "m1", "m2", "m3", "m3"}, {"A1:A2", "A5:A6"}},
        {{"a", "b", "c"}, {}},
        {{"白色", "白色", "", "白色"}, {"A1:A4"}},
    };
    for (const auto& c : cases) {
        Sheet s;
        for (int i = 0; i < c.column.size(); ++i)
            s.setText(i + 1, 1, c.column[i]);
        s.mergeRuns({1, 1, int(c.column.size()), 1});
        QStringList got;
        for (const Range& r : s.merges())
            got << r.address();
        EXPECT_EQ(got, c.merges) << c.column.join('|').toStdString();
        // Every value still shows; the empty rows of a run show the value above.
        QString above;
        for (int i = 0; i < c.column.size(); ++i) {
            const bool inMerge = s.mergeAt(i + 1, 1).has_value();
            above = c.column[i].isEmpty() && inMerge ? above : c.column[i];
            EXPECT_EQ(s.shownText(i + 1, 1), above) << i;
        }
    }
}

TEST(SheetBorders, BoxAndGridSetTheRightEdges)
{
    Sheet s;
    const Border thick{LineStyle::Continuous, Weight::Thick};
    const Border thin{LineStyle::Continuous, Weight::Thin};
    s.grid(Range::parse("B2:D4"));
    s.box(Range::parse("F2:G3"));
    s.setBorder(Range::parse("A6:C6"), Edge::Bottom, {LineStyle::Dashed, Weight::Hairline});

    struct Case {
        const char* cell;
        Edge edge;
        std::optional<Border> expected;
    } cases[] = {
        {"B2", Edge::Left, thick}, {"B2", Edge::Top, thick}, {"B2", Edge::Right, thin}, {"B2", Edge::Bottom, thin},
        {"C3", Edge::Left, thin},  {"C3", Edge::Top, thin},  {"C3", Edge::Right, thin}, {"C3", Edge::Bottom, thin},
        {"D4", Edge::Right, thick}, {"D4", Edge::Bottom, thick}, {"D4", Edge::Left, thin},
        // boxed: outer edges only
        {"F2", Edge::Left, thick}, {"F2", Edge::Top, thick}, {"F2", Edge::Right, std::nullopt},
        {"F2", Edge::Bottom, std::nullopt}, {"G3", Edge::Right, thick}, {"G3", Edge::Bottom, thick},
        {"G3", Edge::Top, std::nullopt},
        {"B6", Edge::Bottom, Border{LineStyle::Dashed, Weight::Hairline}}, {"B6", Edge::Top, std::nullopt},
        {"E3", Edge::Left, std::nullopt},
    };
    for (const auto& c : cases) {
        const Range r = Range::parse(c.cell);
        EXPECT_EQ(s.border(r.top, r.left, c.edge), c.expected) << c.cell << " edge " << int(c.edge);
    }
}

TEST(SheetGeometry, WidthsCountCjkTwiceAndPicturesFollowTheBox)
{
    EXPECT_EQ(textWidth("abc"), 3);
    EXPECT_EQ(textWidth("主材"), 4);
    EXPECT_EQ(textWidth("客户：A"), 7);   // the full-width colon is wide too

    Sheet s;
    s.setText(1, 1, "ab");                       // narrower than the default
    s.setText(2, 2, "材料规格-厚度材料规格");      // 10 CJK + 1 Latin = 21
    s.setText(3, 2, "x");
    s.setText(1, 4, QString(40, 'w'));           // over D1:K1: does not widen D
    s.merge(Range::parse("D1:K1"));
    s.setText(1, 12, "编号：");                   // 6 wide, but font 15 on row 1
    s.setRowFont(1, Qt::blue, 15);
    const auto w = s.fittedColumnWidths();
    EXPECT_DOUBLE_EQ(w.value(1), kDefaultColumnWidth);
    EXPECT_DOUBLE_EQ(w.value(2), 22.0);
    EXPECT_FALSE(w.contains(4));
    EXPECT_NEAR(w.value(12), 6 * 15.0 / 11.0 + 1, 1e-9);

    s.setRowHeight(1, 200.0 / 7);
    const PixelRect b = s.cellBox(2, 2);
    EXPECT_EQ(b.x, 64);                          // column A: 8.43 chars = 64 px
    EXPECT_EQ(b.y, 38);                          // row 1: 28.57 pt = 38 px
    EXPECT_EQ(b.width, 22 * 7 + 5);
    EXPECT_EQ(b.height, 20);
    Picture tick;
    tick.row = 2;
    tick.col = 2;
    tick.dx = 5;
    tick.dy = 5;
    tick.widthShare = tick.heightShare = 0.5;
    const PixelRect p = s.pictureRect(tick);
    EXPECT_EQ(p.x, b.x + 5);
    EXPECT_EQ(p.width, (22 * 7 + 5 + 1) / 2);
    EXPECT_EQ(p.height, 10);
}

TEST(SheetValues, NumericFieldsBecomeNumbersWhenTheyAreOne)
{
    const struct {
        const char* text;
        Cell::Kind kind;
        double number;
        const char* shown;
    } cases[] = {
        {"32", Cell::Kind::Number, 32, "32"},
        {"117.5", Cell::Kind::Number, 117.5, "117.5"},
        {"-3", Cell::Kind::Number, -3, "-3"},
        {" 980 ", Cell::Kind::Number, 980, "980"},
        {"800x600", Cell::Kind::Text, 0, "800x600"},
        {"3*1", Cell::Kind::Text, 0, "3*1"},
        {"1e5", Cell::Kind::Text, 0, "1e5"},
        {"M6", Cell::Kind::Text, 0, "M6"},
        {"", Cell::Kind::Empty, 0, ""},
        // Only -?digits(.digits)? is a number: no sign of its own, no bare
        // point, no digits of other scripts.
        {"1.", Cell::Kind::Text, 0, "1."},
        {".5", Cell::Kind::Text, 0, ".5"},
        {"-", Cell::Kind::Text, 0, "-"},
        {"+1", Cell::Kind::Text, 0, "+1"},
        {"--1", Cell::Kind::Text, 0, "--1"},
        {"1.2.3", Cell::Kind::Text, 0, "1.2.3"},
        {"-0.25", Cell::Kind::Number, -0.25, "-0.25"},
        {"\xef\xbc\x91\xef\xbc\x92", Cell::Kind::Text, 0, "\xef\xbc\x91\xef\xbc\x92"},
    };
    Sheet s;
    for (const auto& c : cases) {
        s.setNumeric(1, 1, c.text);
        EXPECT_EQ(s.cell(1, 1)->kind, c.kind) << c.text;
        if (c.kind == Cell::Kind::Number) {
            EXPECT_DOUBLE_EQ(s.cell(1, 1)->number, c.number) << c.text;
        }
        EXPECT_EQ(s.text(1, 1), c.shown) << c.text;
    }
}

TEST(SheetValues, NumberFormatsShowAsTheSpreadsheetShowsThem)
{
    const struct {
        double value;
        const char* format;
        const char* shown;
    } cases[] = {
        {1, "", "1"}, {2.5, "", "2.5"}, {0.1 + 0.2, "", "0.3"}, {3, "0.00", "3.00"},
        {12.345, "0.00", "12.35"}, {0.125, "0.0%", "12.5%"}, {0.5, "0%", "50%"},
        // Whole numbers under General: every digit up to 15 of them, beyond
        // that the exponent.
        {100000, "", "100000"}, {-42, "", "-42"}, {0, "", "0"}, {999999999999999, "", "999999999999999"},
        {1e15, "", "1e+15"}, {-1e16, "", "-1e+16"}, {2500.5, "", "2500.5"},
    };
    Sheet s;
    for (const auto& c : cases) {
        s.setNumber(1, 1, c.value, c.format);
        EXPECT_EQ(s.text(1, 1), c.shown) << c.value << ' ' << c.format;
    }
}

// A picture at its own size widens its column and heightens its row so that
// it stays inside the cell with a line of text below it.
TEST(SheetGeometry, PicturesAtTheirOwnSizeFitTheirCell)
{
    Sheet s;
    s.setText(2, 2, "是   否");
    QImage tick(40, 40, QImage::Format_RGB32);
    tick.fill(Qt::white);
    s.addPicture(Picture::atOwnSize(tick, 2, 2, 5, 5, "a"));
    s.addPicture(Picture::atOwnSize(tick, 2, 2, 55, 5, "b"));
    const PixelRect box = s.cellBox(2, 2);
    for (const Picture& p : s.pictures()) {
        const PixelRect r = s.pictureRect(p);
        EXPECT_EQ(r.width, 40);
        EXPECT_EQ(r.height, 40);
        EXPECT_GE(r.x, box.x);
        EXPECT_LE(r.x + r.width, box.x + box.width);
        EXPECT_LE(r.y + r.height + 20, box.y + box.height) << "a line of text below the picture";
    }
    EXPECT_GT(s.rowHeight(2), kDefaultRowHeight);
    EXPECT_DOUBLE_EQ(s.rowHeight(1), kDefaultRowHeight);
    EXPECT_TRUE(s.rowHeights().contains(2));
    // A taller row set by the sheet stays.
    s.setRowHeight(2, 100);
    EXPECT_DOUBLE_EQ(s.rowHeight(2), 100);
}

TEST(XlsxRoundTrip, NumbersFormatsAndPageSetup)
{
    QTemporaryDir dir;
    Sheet s;
    s.setText(1, 1, "总重量(kg):");
    s.setNumber(1, 2, 12.5, "0.00");
    s.setNumeric(2, 2, "32");
    s.setNumeric(3, 2, "800x600");
    s.setTitleRows(1, 2);
    s.setFooter({"A&B 花园", "主材发货单", QDateTime(QDate(2026, 3, 1), QTime(9, 5))});
    const QString path = dir.filePath("book.xlsx");
    writeXlsx(s, path);
    const QJsonObject back = readXlsxSheet(path);
    const QJsonObject cells = back["cells"].toObject();
    EXPECT_EQ(cells["B1"].toObject()["type"].toString(), "n");
    EXPECT_EQ(cells["B1"].toObject()["format"].toString(), "0.00");
    EXPECT_EQ(cells["B2"].toObject()["type"].toString(), "n");
    EXPECT_EQ(cells["B3"].toObject()["type"].toString(), "s");
    const QJsonObject page = back["page"].toObject();
    EXPECT_EQ(page["paper"].toInt(), 9);
    EXPECT_EQ(page["orientation"].toString(), "landscape");
    EXPECT_EQ(page["titleRows"].toString(), "$1:$2");
    const QJsonObject footer = page["footer"].toObject();
    EXPECT_EQ(footer["left"].toString(), "A&&B 花园");   // a literal "&" is doubled in the footer codes
    EXPECT_EQ(footer["center"].toString(), "主材发货单");
    EXPECT_EQ(footer["right"].toString(), "第 &P 页 / 共 &N 页  导出 2026-03-01 09:05");
}

TEST(XlsxRoundTrip, ValuesMergesRowsBordersAndPictures)
{
    QTemporaryDir dir;
    Sheet s(QStringLiteral("包装单"));
    s.merge(Range::parse("D1:K1"));
    s.setText(1, 4, "公司 阳 台 护 栏");
    s.setRowFont(1, QColor(0, 0, 255), 15);
    s.setRowHeight(1, 200.0 / 7);
    s.setHAlign(Range::parse("D1"), HAlign::Left);
    s.setText(2, 1, "客户：");
    s.setNumber(2, 2, 12.5);
    s.fill(Range::parse("A2:C3"), Qt::white);
    s.grid(Range::parse("A3:C4"));
    s.setText(4, 2, "m1");
    s.setText(5, 2, "m1");
    s.setText(6, 2, "m2");
    s.mergeRuns(Range::parse("B4:B7"));
    s.setVAlign(Range::parse("B4:B7"), VAlign::Center);
    QImage img(29, 17, QImage::Format_RGB32);
    img.fill(Qt::red);
    s.addPicture({img, 1, 3, 0, 1, 1.0, 1.0, -2, -2, "123.bmp"});

    const QString path = dir.filePath("book.xlsx");
    writeXlsx(s, path);
    const QJsonObject back = readXlsxSheet(path);

    EXPECT_EQ(back["title"].toString(), "包装单");
    EXPECT_EQ(xlsxValue(back, "D1"), "公司 阳 台 护 栏");
    EXPECT_EQ(xlsxValue(back, "A2"), "客户：");
    EXPECT_EQ(xlsxValue(back, "B2"), "12.5");
    EXPECT_EQ(xlsxValue(back, "B4"), "m1");
    EXPECT_EQ(xlsxValue(back, "B6"), "m2");
    EXPECT_EQ(xlsxMerges(back), (QStringList{"B4:B5", "B6:B7", "D1:K1"}));
    EXPECT_NEAR(back["rows"].toObject()["1"].toDouble(), 28.57, 0.01);

    const QJsonObject cells = back["cells"].toObject();
    const QJsonObject d1 = cells["D1"].toObject();
    EXPECT_EQ(d1["h"].toString(), "left");
    EXPECT_EQ(d1["fontColor"].toString().right(6), "0000FF");
    EXPECT_EQ(d1["fontSize"].toDouble(), 15);
    const QJsonArray a3 = cells["A3"].toObject()["borders"].toArray();
    EXPECT_EQ(a3.at(0).toString(), "thick");
    EXPECT_EQ(a3.at(1).toString(), "thick");
    EXPECT_EQ(a3.at(2).toString(), "thin");
    EXPECT_EQ(a3.at(3).toString(), "thin");
    EXPECT_EQ(cells["B2"].toObject()["fill"].toString().right(6), "FFFFFF");
    EXPECT_EQ(cells["B4"].toObject()["v"].toString(), "center");

    const QJsonArray images = back["images"].toArray();
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.at(0)["col"].toInt(), 3);
    EXPECT_EQ(images.at(0)["row"].toInt(), 1);
    EXPECT_EQ(images.at(0)["format"].toString(), "png");
    // Column C keeps the default width: 64 px less 2 (EMU, 9525 per pixel).
    EXPECT_NEAR(images.at(0)["width"].toInt(), 62 * 9525, 9525);
    EXPECT_NEAR(images.at(0)["height"].toInt(), (38 - 2) * 9525, 9525);
    EXPECT_EQ(images.at(0)["rowOff"].toInt(), 1 * 9525);

    try {
        writeXlsx(s, dir.filePath("no/such/folder/book.xlsx"));
        ADD_FAILURE() << "written into a missing folder";
    } catch (const SheetFileError& e) {
        EXPECT_EQ(e.path, dir.filePath("no/such/folder/book.xlsx"));
        EXPECT_EQ(e.reason, "No such file or directory");
    }
}
