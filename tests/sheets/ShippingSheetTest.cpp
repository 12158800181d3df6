// The main-material shipping list: one row per bill and material, in group
// order, and no workbook at all when the project has no rows.
#include "SheetDbTest.h"
#include "XlsxReadBack.h"
#include "sheets/ShippingSheets.h"
#include "sheets/SheetMessages.h"
#include "support/BillFixture.h"
#include "support/SheetFixture.h"
#include "support/TestDb.h"
#include "work/SheetExport.h"

#include <QFileInfo>

using namespace sheets;

class ShippingSheetTest : public SheetDbTest {};

TEST_P(ShippingSheetTest, MainShippingListHasOneRowPerBillAndMaterial)
{
    const SheetProject p = makeSheetProject(*dm, "alice", {.glass = true});
    Sheet s;
    const SheetOutcome out = buildMainShippingList(*dm, {p.projectID, p.userID, {}, {}}, prompt, s);
    ASSERT_TRUE(out.complete);
    EXPECT_TRUE(prompt.texts().isEmpty());

    const QString ten(10, ' '), seven(7, ' ');
    EXPECT_EQ(s.text(1, 1), "主材发货单");
    // The head of the family: customer, dates, colours.
    const QStringList head = {"客户：", "阳光花园", "下单日期：", "2026-03-01", "出货日期:", "2026-04-15", "颜色:", "白色"};
    for (int c = 0; c < head.size(); ++c)
        EXPECT_EQ(s.text(2, c + 1), head[c]) << c;
    const QStringList heads = {"单元", "规格", "品名", "类别", "总件数", "尺寸（毫米）", "支数", "件数",
                               "应发件数", "实发件数", "未发件数"};
    for (int c = 0; c < heads.size(); ++c)
        EXPECT_EQ(s.text(3, c + 1), heads[c]) << c;
    EXPECT_TRUE(merged(s, "A1:K1"));
    EXPECT_EQ(s.border(3, 1, Edge::Top), (Border{LineStyle::Continuous, Weight::Thick}));
    EXPECT_EQ(s.border(20, 11, Edge::Bottom), (Border{LineStyle::Continuous, Weight::Thick}));
    EXPECT_EQ(s.border(10, 5, Edge::Left), (Border{LineStyle::Continuous, Weight::Thin}));
    EXPECT_EQ(s.pageSetup().titleFirstRow, 1);
    EXPECT_EQ(s.pageSetup().titleLastRow, 3);

    // Rows 4-7 handrails (bills 10, 9, 12*3, 2: the two 3000s stay apart),
    // 8-11 columns, 12-15 crosspieces, then bars with bill 10's glass after its bar.
    const struct {
        int row;
        QString model, material, size, count;
    } cases[] = {
        {4, model(11), "扶手", "3000", "2"}, {5, model(11), "扶手", "3200", "2"}, {6, model(11), "扶手", "2800", "2"},
        {7, model(11), "扶手", "3000", "2"}, {8, model(12), "立柱", "1070", "8"}, {11, model(12), "立柱", "1070", "8"},
        {12, model(13), "横杆", "960", "12"}, {16, model(15), "竖杆", "980", "48"},
        {17, model(17), "玻璃", "800x600", "6"}, {20, model(15), "竖杆", "980", "48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(s.text(c.row, 1), ten);
        EXPECT_EQ(s.text(c.row, 2), c.model);
        EXPECT_EQ(s.text(c.row, 3), c.material);
        EXPECT_EQ(s.text(c.row, 5), "");
        EXPECT_EQ(s.text(c.row, 6), c.size);
        EXPECT_EQ(s.text(c.row, 7), c.count);
        for (int col = 8; col <= 11; ++col)
            EXPECT_EQ(s.text(c.row, col), seven);
    }
    EXPECT_EQ(s.lastRow(), 20);
}

TEST_P(ShippingSheetTest, ExportWritesTheListOrNothing)
{
    const SheetProject p = makeSheetProject(*dm, "alice");
    const QString path = tempDir.filePath("main-shipping.xlsx");
    const SheetExportResult r = mainmaterSendtoExecl(*dm, prompt, {p.projectID, p.userID, {}, {}}, path);
    ASSERT_TRUE(r.written && r.complete) << r.message.toStdString();
    const QJsonObject back = readXlsxSheet(path);
    EXPECT_EQ(xlsxValue(back, "A1"), "主材发货单");
    EXPECT_EQ(xlsxValue(back, "F3"), "尺寸（毫米）");
    EXPECT_EQ(xlsxValue(back, "G8"), "8");
    EXPECT_EQ(xlsxValue(back, "A19"), QString(10, ' '));
    EXPECT_EQ(xlsxValue(back, "A20"), "");
    // "尺寸（毫米）": 6 wide characters and a padding character = 13; the file
    // keeps a width of 13 characters as 13 + 5/7 (the cell margins).
    EXPECT_NEAR(back["widths"].toObject()["F"].toDouble(), 13.71, 0.01);

    // Bills whose rows are all absent materials: the message, no workbook.
    const int other = insertTestProject(*dm, p.userID, "zero");
    const int bill = insertTestBill(*dm, other, TestBill("1"));
    dm->run("update subfieldMaterResult set count = '0' where DetailBillID = ?", {bill});
    prompt.clear();
    const QString none = tempDir.filePath("none.xlsx");
    const SheetExportResult e = mainmaterSendtoExecl(*dm, prompt, {other, p.userID, {}, {}}, none);
    EXPECT_FALSE(e.written);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("没有数据数据!")});
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_P(ShippingSheetTest, MainSummaryListsThePackingGroups)
{
    const SheetProject p = makeSheetProject(*dm, "alice");
    Sheet s;
    ASSERT_TRUE(buildMainSummaryList(*dm, {p.projectID, p.userID, {}, {}}, prompt, s).complete);
    EXPECT_EQ(s.text(1, 1), "主材生产下料汇总");
    const QStringList heads = {"颜色", "材料规格-厚度", "类别", "序号", "生产数据", "总档数", "支数", "主材类别"};
    for (int c = 0; c < heads.size(); ++c)
        EXPECT_EQ(s.text(3, c + 1), heads[c]) << c;
    // Handrails by leading order number (9 before 10), then columns (all less
    // shared), crosspieces, vertical bars.
    const QList<QStringList> rows = {
        {"白色", model(11), "9", "3200", "6", "2", "扶手"},
        {"白色", model(11), "10,2", "3000", "12", "4", "扶手"},
        {"白色", model(11), "12*3", "2800", "6", "2", "扶手"},
        {"白色", model(12), "", "1070", "24", "32", "立柱"},
        {"白色", model(13), "10,9,12*3,2", "960", "24", "48", "横杆"},
        {"白色", model(15), "", "980", "24", "192", "竖杆"},
    };
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList got = {s.text(4 + i, 1), s.text(4 + i, 2), s.text(4 + i, 4), s.text(4 + i, 5),
                                 s.text(4 + i, 6), s.text(4 + i, 7), s.text(4 + i, 8)};
        EXPECT_EQ(got, rows[i]) << i;
    }
    EXPECT_EQ(s.lastRow(), 9);
}

TEST_P(ShippingSheetTest, PartsListsSumEachPart)
{
    const SheetProject p = makeSheetProject(*dm, "alice", {.drilling = false});
    const int cap = addTestPart(*dm, 1, QStringLiteral("扶手堵头"), "M1", QStringLiteral("喷粉"));
    const int screw = addTestPart(*dm, 2, QStringLiteral("螺丝"), "M6", QStringLiteral("不喷粉"));
    bindPartToBill(*dm, p.bills[0], cap);   // one per set: 2 sets each
    bindPartToBill(*dm, p.bills[1], cap);
    bindPartToProject(*dm, p.projectID, screw, "M6x20", 4);

    struct Case {
        const char* name;
        SheetOutcome (*build)(TDM&, const SheetRequest&, Prompt&, Sheet&);
        QStringList lastHeadings;
        QList<QStringList> rows;
    } cases[] = {
        {"shipping", &buildPartsShippingList, {"应发个数", "未发个数"},
         {{"1", "扶手堵头", "M1", "304", "固定", "扶手配件", "4", QString(8, ' ')},
          {"2", "螺丝", "M6x20", "304", "固定", "立柱配件", "4", QString(8, ' ')}}},
        {"summary", &buildPartsSummaryList, {"是否喷粉", "用量"},
         {{"1", "扶手堵头", "M1", "304", "固定", "扶手配件", "喷粉", "4"},
          {"2", "螺丝", "M6x20", "304", "固定", "立柱配件", "不喷粉", "4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s;
        ASSERT_TRUE(c.build(*dm, {p.projectID, p.userID, {}, {}}, prompt, s).complete);
        EXPECT_EQ(s.text(1, 1), "配件汇总");
        const QStringList heads = QStringList{"序号", "配件名称", "配件规格", "配件材质", "配件用途", "配件类型"} +
                                  c.lastHeadings;
        for (int col = 0; col < heads.size(); ++col)
            EXPECT_EQ(s.text(3, col + 1), heads[col]) << col;
        for (int i = 0; i < c.rows.size(); ++i)
            for (int col = 0; col < c.rows[i].size(); ++col)
                EXPECT_EQ(s.text(4 + i, col + 1), c.rows[i][col]) << i << ',' << col;
        EXPECT_EQ(s.lastRow(), 5);
    }

    // A project without parts: the message, nothing built.
    const SheetProject bare = makeSheetProject(*dm, "bob", {.drilling = false});
    prompt.clear();
    Sheet s;
    const SheetOutcome none = buildPartsShippingList(*dm, {bare.projectID, bare.userID, {}, {}}, prompt, s);
    EXPECT_FALSE(none.complete);
    EXPECT_FALSE(none.begun);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("没有数据数据!")});
    EXPECT_EQ(s.lastRow(), 0);
}

INSTANTIATE_DB_TEST(ShippingSheetTest);
