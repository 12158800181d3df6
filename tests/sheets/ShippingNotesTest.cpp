// The guardrail shipping note and the parts packing sheet: cells block by
// block, the merges that carry captions, and the skip and stop rules.
#include "SheetDbTest.h"
#include "XlsxReadBack.h"
#include "data/Lookups.h"
#include "sheets/ShippingNotes.h"
#include "support/BillFixture.h"
#include "support/SheetFixture.h"
#include "support/TestDb.h"
#include "work/SheetExport.h"

using namespace sheets;

class ShippingNotesTest : public SheetDbTest {
protected:
    // A project with one coated part bound to two bills (2 sets each) and
    // two uncoated parts bound to the project.
    SheetProject project(const QString& login, SheetProjectOptions options = {})
    {
        options.drilling = false;
        const SheetProject p = makeSheetProject(*dm, login, options);
        if (withParts) {
            const int cap = addTestPart(*dm, 1, QStringLiteral("扶手堵头"), "M1", QStringLiteral("喷粉"));
            bindPartToBill(*dm, p.bills[0], cap);
            bindPartToBill(*dm, p.bills[1], cap);
            bindPartToProject(*dm, p.projectID, addTestPart(*dm, 2, QStringLiteral("螺丝"), "M6", QStringLiteral("不喷粉")),
                              "M6x20", 4);
            bindPartToProject(*dm, p.projectID, addTestPart(*dm, 2, QStringLiteral("垫片"), "D8", QStringLiteral("不喷粉")),
                              "D8", 10);
        }
        return p;
    }

    bool withParts = true;
};

TEST_P(ShippingNotesTest, GuardrailShippingNoteCellForCell)
{
    const SheetProject p = project("alice");
    Sheet s;
    const SheetOutcome out = buildGuardrailShippingNote(*dm, {p.projectID, p.userID, "公司", sheetPictureFolder()}, prompt, s);
    ASSERT_TRUE(out.complete) << out.stopMessage.toStdString();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();

    const struct {
        const char* cell;
        QString text;
    } cases[] = {
        {"D1", "公司 阳 台 护 栏 发 货 单 "}, {"J1", "编号："},
        {"A2", "客户："}, {"B2", "阳光花园"}, {"D2", "2026-03-01"}, {"F2", "2026-04-15"}, {"G2", "颜色:"},
        {"H2", "白色"}, {"C3", "主                材"}, {"A4", "单元"}, {"F4", "尺寸(毫米)"}, {"K4", "未发件数"},
        // handrails by size as a number, one empty row after each of the first three groups
        {"A5", ""}, {"B5", model(11)}, {"C5", "扶手"}, {"F5", "2800"}, {"G5", "2"}, {"H5", ""}, {"I5", "2"},
        {"F6", "3000"}, {"G6", "4"}, {"I6", "4"}, {"F7", "3200"}, {"B8", ""},
        {"B9", model(12)}, {"F9", "1070"}, {"G9", "32"}, {"B10", ""},
        {"B11", model(13)}, {"F11", "960"}, {"G11", "48"}, {"B12", ""},
        {"B13", model(15)}, {"C13", "竖杆"}, {"F13", "980"}, {"G13", "192"}, {"B14", ""},
        // parts
        {"A15", "配                   件"}, {"E15", "配                   件"},
        {"C16", "需  喷   粉  配  件"}, {"G16", "不  喷   粉  配  件"},
        {"A17", "规格"}, {"E17", "未发数量"}, {"F17", "规格"}, {"J17", "未发数量"},
        {"A18", "M1"}, {"B18", "扶手堵头"}, {"C18", "304"}, {"D18", "4"}, {"E18", ""},
        {"F18", "M6x20"}, {"G18", "螺丝"}, {"I18", "4"}, {"F19", "D8"}, {"I19", "10"}, {"A19", ""},
        // footer after the empty row 20
        {"A21", "客户要求:"}, {"A22", "实际金额:"}, {"F22", "售货方"}, {"A23", "联系电话"}, {"F23", "联系电话"},
        {"A24", "传真"}, {"F24", "传真"}, {"G24", ""},
        {"A25", "  感谢贵公司对我公司的支持与惠顾，请收货时按发货清单验收,"},
        {"A27", "发货人签名："}, {"F27", "到货日期："}, {"A28", "发货日期："}, {"F28", "收货人签名："},
        {"A29", "配送方式："}, {"F29", "制表人签名："},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(s, c.cell), c.text) << c.cell;
    EXPECT_EQ(s.lastRow(), 29);

    for (const char* m : {"D1:H1", "A1:C1", "A3:K3", "A15:K15", "A16:E16", "F16:K16", "A21:K21", "B22:E22",
                          "G22:K22", "A26:K26", "B27:E27", "F27:K27", "F29:K29"})
        EXPECT_TRUE(merged(s, m)) << m;
    const Border thick{LineStyle::Continuous, Weight::Thick}, thin{LineStyle::Continuous, Weight::Thin};
    EXPECT_EQ(s.border(4, 1, Edge::Top), thick);     // A4:K14 gridded
    EXPECT_EQ(s.border(14, 11, Edge::Bottom), thick);
    EXPECT_EQ(s.border(9, 5, Edge::Right), thin);
    EXPECT_EQ(s.border(16, 1, Edge::Top), thick);    // captions to the empty row 20
    EXPECT_EQ(s.border(20, 1, Edge::Left), thick);
    EXPECT_EQ(s.border(20, 1, Edge::Bottom), thin);   // the footer grid begins at the empty row
    EXPECT_EQ(s.border(24, 11, Edge::Bottom), thick);
    EXPECT_EQ(s.border(2, 3, Edge::Bottom), thin);
    EXPECT_EQ(s.cell(3, 1)->format.halign, HAlign::Center);
    EXPECT_EQ(s.cell(3, 1)->format.valign, VAlign::Center);
    EXPECT_EQ(s.cell(21, 1)->format.halign, HAlign::Left);
    EXPECT_EQ(s.rowStyle(1).fontColor, QColor(0, 0, 255));
    EXPECT_FALSE(s.rowStyle(1).fontSize);
    ASSERT_EQ(s.pictures().size(), 1);
    EXPECT_EQ(s.pictures()[0].col, 3);
}

TEST_P(ShippingNotesTest, GuardrailShippingNoteStopsOrSkips)
{
    // No vertical bars and no glass: the last group stops the note.
    SheetProject p = project("alice");
    dm->run("update subfieldMaterResult set count = '0' where projectID = ? and mainmaterialID = ?",
            {p.projectID, QString::number(testModelID(*dm, 15))});
    Sheet s;
    SheetOutcome out = buildGuardrailShippingNote(*dm, {p.projectID, p.userID, {}, sheetPictureFolder()}, prompt, s);
    EXPECT_FALSE(out.complete);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("没有数据!")});
    EXPECT_EQ(at(s, "G11"), "48");
    EXPECT_EQ(s.lastRow(), 11);

    // Glass alone fills the last group.
    addGlassRow(*dm, p.projectID, p.bills[0]);
    prompt.clear();
    Sheet g;
    ASSERT_TRUE(buildGuardrailShippingNote(*dm, {p.projectID, p.userID, {}, sheetPictureFolder()}, prompt, g).complete);
    EXPECT_EQ(at(g, "F13"), "800x600");
    EXPECT_EQ(at(g, "G13"), "6");

    // No parts: both halves are skipped with their messages, the footer follows.
    withParts = false;
    const SheetProject bare = project("bob");
    prompt.clear();
    Sheet b;
    ASSERT_TRUE(buildGuardrailShippingNote(*dm, {bare.projectID, bare.userID, {}, QStringLiteral("/nonexistent")},
                                           prompt, b)
                    .complete);
    EXPECT_EQ(prompt.texts(), (QStringList{QStringLiteral("报表头图片路径不对，或者图片不存在！"),
                                           QStringLiteral("喷粉记录没有数据，按确定后跳过继续输出其他数据！"),
                                           QStringLiteral("不喷粉记录没有数据，按确定后跳过继续输出其他数据！")}));
    EXPECT_EQ(at(b, "A18"), "");
    EXPECT_EQ(at(b, "A19"), "客户要求:");
    EXPECT_TRUE(b.pictures().isEmpty());
}

TEST_P(ShippingNotesTest, PartsPackingSheetSideBySide)
{
    const SheetProject p = project("alice");
    Sheet s;
    ASSERT_TRUE(buildPartsPackingSheet(*dm, {p.projectID, p.userID, "公司", sheetPictureFolder()}, prompt, s).complete);
    EXPECT_TRUE(prompt.texts().isEmpty());
    const struct {
        const char* cell;
        QString text;
    } cases[] = {
        {"D1", "公司 阳 台 护 栏 配 件 生 产 下 料 包 装 单"}, {"L1", "编号："}, {"H2", "白色"},
        {"A3", "需  喷   粉  配  件"}, {"G3", "不  喷   粉  配  件"}, {"M3", "注意要点"},
        {"A4", "型号"}, {"F4", "用途"}, {"G4", "型号"}, {"L4", "用途"},
        {"A5", "M1"}, {"B5", "扶手堵头"}, {"C5", "4"}, {"D5", "4"}, {"E5", "304"}, {"F5", "固定"},
        {"G5", "M6x20"}, {"H5", "螺丝"}, {"I5", "4"}, {"J5", "4"}, {"K5", "304"}, {"L5", "固定"},
        {"A6", ""}, {"G6", "D8"}, {"I6", "10"},
        {"A7", "制表人:"}, {"J7", "财务："},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(s, c.cell), c.text) << c.cell;
    EXPECT_EQ(s.lastRow(), 7);
    EXPECT_TRUE(merged(s, "A3:F3"));
    EXPECT_TRUE(merged(s, "G3:L3"));
    EXPECT_TRUE(merged(s, "D1:K1"));
    const Border thick{LineStyle::Continuous, Weight::Thick};
    EXPECT_EQ(s.border(3, 13, Edge::Left), thick);   // inner lines of row 3 are thick too
    EXPECT_EQ(s.border(6, 6, Edge::Bottom), thick);  // A4:F6 gridded
    EXPECT_EQ(s.border(6, 13, Edge::Right), thick);  // G4:M6 gridded
    EXPECT_FALSE(s.border(7, 1, Edge::Bottom));
    EXPECT_EQ(s.rowStyle(1).fontSize, 15.0);
}

TEST_P(ShippingNotesTest, WrittenWorkbooksReadBack)
{
    const SheetProject p = project("alice");
    const struct {
        const char* name;
        const SheetExport* run;
        QString d1;
        const char* merge;
        const char* cell;
        QString value;
    } cases[] = {
        {"guardrail", &GuardrailSendToExcel, "公司 阳 台 护 栏 发 货 单 ", "A3:K3", "A29", "配送方式："},
        {"parts", &PartsFeedpackToExcel, "公司 阳 台 护 栏 配 件 生 产 下 料 包 装 单", "G3:L3", "G6", "D8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tempDir.filePath(QString(c.name) + ".xlsx");
        const SheetExportResult r = (*c.run)(*dm, prompt, {p.projectID, p.userID, "公司", sheetPictureFolder()}, path);
        ASSERT_TRUE(r.written && r.complete) << r.message.toStdString();
        const QJsonObject back = readXlsxSheet(path);
        EXPECT_EQ(xlsxValue(back, "D1"), c.d1);
        EXPECT_EQ(xlsxValue(back, c.cell), c.value);
        EXPECT_TRUE(xlsxMerges(back).contains(c.merge));
        EXPECT_NEAR(back["rows"].toObject()["1"].toDouble(), 28.57, 0.01);
        EXPECT_EQ(back["images"].toArray().size(), 1);
    }
}

// A project of white and coffee bills names both colours in the head, in
// the order of the bills; the single-colour lookup keeps its first colour.
TEST_P(ShippingNotesTest, HeadNamesEveryColourOfTheProject)
{
    const SheetProject p = project("alice");
    dm->run("update DetailBill set GuardrailColor = ? where DetailBillID in (?, ?)",
            {QStringLiteral("咖啡色"), p.bills[1], p.bills[3]});
    for (auto build : {&buildGuardrailShippingNote, &buildPartsPackingSheet}) {
        Sheet s;
        build(*dm, {p.projectID, p.userID, {}, sheetPictureFolder()}, prompt, s);
        EXPECT_EQ(at(s, "G2"), "颜色:");
        EXPECT_EQ(at(s, "H2"), QStringLiteral("白色、咖啡色"));
    }
    EXPECT_EQ(getProjectColors(*dm, p.projectID), (QStringList{QStringLiteral("白色"), QStringLiteral("咖啡色")}));
    EXPECT_EQ(getProjectColor(*dm, p.projectID), QStringLiteral("白色"));
    const int empty = insertTestProject(*dm, p.userID, "empty");
    EXPECT_TRUE(getProjectColors(*dm, empty).isEmpty());
}

INSTANTIATE_DB_TEST(ShippingNotesTest);
