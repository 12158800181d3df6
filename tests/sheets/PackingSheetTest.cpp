// The main-material packing sheet built from a fixture project on both
// databases: cells block by block, merges, borders, pictures, the stop and
// go-on rules, and a round trip of the written workbook.
#include "SheetDbTest.h"
#include "XlsxReadBack.h"
#include "data/CodeCheckData.h"
#include "data/Lookups.h"
#include "data/PackingSheetData.h"
#include "sheets/PackingBlocks.h"
#include "sheets/PackingSheet.h"
#include "sheets/SheetMessages.h"
#include "sheets/XlsxWriter.h"
#include "support/BillFixture.h"
#include "support/SheetFixture.h"
#include "support/TestDb.h"
#include "work/SheetExport.h"

#include <QFileInfo>

using namespace sheets;

// Parameterised fixture: every TEST_P below runs once for each parameter that the
// INSTANTIATE_DB_TEST line gives, using the dm, prompt and tempDir the tests reach through it.
class PackingSheetTest : public SheetDbTest {
protected:
    // Builds the packing sheet into s in place and returns the outcome whose complete flag and
    // stopMessage the tests check. The options carry the project id, the user id, the title prefix
    // 公司 and the picture folder. Messages the build raises collect in prompt. The default folder
    // holds the pictures; a test may pass an empty folder instead.
    SheetOutcome build(const SheetProject& p, Sheet& s, const QString& folder = sheetPictureFolder())
    {
        return buildPackingSheet(*dm, {p.projectID, p.userID, QStringLiteral("公司"), folder}, prompt, s);
    }
};

// Builds the full fixture project and pins the sheet cell for cell: the head, the four blocks, the
// rules and the signatures, then the merges, borders, fills and pictures.
TEST_P(PackingSheetTest, WritesEveryBlockCellForCell)
{
    const SheetProject p = makeSheetProject(*dm, "alice");
    Sheet s;
    const SheetOutcome out = build(p, s);
    // The failure message carries the stop text, and a complete build must raise no prompt at all.
    ASSERT_TRUE(out.complete) << out.stopMessage.toStdString();
    EXPECT_EQ(prompt.texts(), QStringList{});

    // Model texts come from the fixture through model(), so the expected cells follow the fixture
    // data rather than fixed strings.
    const QString hr = model(11), hrShape = model(11, "ShapeType"), col = model(12), cross = model(13),
                  pipe = model(15);
    // Head totals are computed by the same helpers the sheet reads (getTotalWeight,
    // getGuardrailSets, getHoleTotal), so only the formatting is pinned here.
    const int pr = p.projectID;
    const struct {
        const char* cell;
        QString text;
    } cases[] = {
        {"D1", QStringLiteral("公司 阳 台 护 栏 主 材 生 产 下 料 包 装 单")}, {"L1", "编号："},
        {"A2", "客户："}, {"B2", "阳光花园"}, {"C2", "下单日期："}, {"D2", "2026-03-01"}, {"E2", "出货日期:"},
        {"F2", "2026-04-15"}, {"G2", "总米数:"}, {"H2", "24"}, {"I2", "总重量(kg):"},
        {"J2", QString::number(getTotalWeight(*dm, pr), 'f', 2)}, {"K2", "塑粉量(kg)："}, {"L2", "0.00"},
        {"M2", "总长(输入):"}, {"N2", "24"},
        {"A3", "颜色"}, {"B3", "材料规格-厚度"}, {"D3", "序号"}, {"L3", "合计"}, {"N3", "审核数据"},
        // handrails: 9 before 10 (leading numbers), sizes grouped over bills 10 and 2
        {"A4", "白色"}, {"B4", hr}, {"C4", hrShape}, {"D4", "9"}, {"E4", "3200"}, {"F4", "2"},
        {"D5", "10,2"}, {"E5", "3000"}, {"F5", "4"},
        {"D6", "12*3"}, {"E6", "2800"}, {"F6", "2"}, {"A7", "白色"}, {"D7", ""},
        {"N4", "面管总支数：8"}, {"N5", "阳台总套数：" + getGuardrailSets(*dm, pr)},
        {"M4", ""}, {"M5", "每件   支"}, {"M6", "多余另包"}, {"M7", "多余另包"}, {"M8", "单只包膜"}, {"M9", "是   否"},
        // columns: header at 11, crafts beside the rows, closing row 17
        {"H10", "工艺要求"}, {"E11", "生产数据"}, {"F11", "支数"}, {"G11", "备注"}, {"H11", "工艺名称"},
        {"I11", "加工数量"}, {"J11", "尺寸"},
        {"A12", "白色"}, {"B12", col}, {"E12", "1070"}, {"F12", "32"}, {"N12", "立柱所需总数：32"},
        {"H12", "钻孔"}, {"I12", "5"}, {"J12", "10"}, {"H13", "攻丝"}, {"I13", "6"}, {"J13", "M6"},
        {"M11", "每件   支"}, {"M12", "多余另包"}, {"M14", "单只包膜"}, {"M15", "是   否"},
        {"B17", "钻孔"}, {"C17", "打拉铆"},
        // crosspieces from 18
        {"D18", "序号"}, {"E18", "生产数据"}, {"F18", "总档数"}, {"G18", "支数"}, {"H18", "冲孔数"},
        {"I18", "定位"}, {"J18", "备注"},
        {"B19", cross}, {"D19", "10,9,12*3,2"}, {"E19", "960"}, {"F19", "24"}, {"G19", "48"},
        {"N19", "总档数：24"}, {"N20", "横杆总支数：48"}, {"N21", "总冲孔数：" + getHoleTotal(*dm, pr)},
        {"M19", "每件   支"}, {"M23", "是   否"}, {"B23", "钻孔"}, {"C23", "冲半孔"},
        // vertical bars from 24
        {"E24", "生产数据"}, {"F24", "支数"}, {"G24", "备注"}, {"H24", "竖杆净空间距"},
        {"B25", pipe}, {"E25", "980"}, {"F25", "192"}, {"N25", "竖杆所需总数:192"}, {"M29", "是   否"},
        // rules and signatures
        {"A30", "注意要点"}, {"A31", "说明"},
        {"B31", QStringLiteral("1、在“口”打√表示确认该选项。2、面管与型材部分必须包膜。")},
        {"B36", QStringLiteral("8、非标护栏特殊对待，收单人必须与下单人沟通清楚才能签字收单。")},
        {"A37", "制表人:"}, {"C37", "收单人:"}, {"G37", "审核:"}, {"J37", "财务："},
    };
    // The failure names the cell, so a shifted block shows which address moved.
    for (const auto& c : cases)
        EXPECT_EQ(at(s, c.cell), c.text) << c.cell;
    // Row 37 is the signature row; nothing may be written below it.
    EXPECT_EQ(s.lastRow(), 37);

    // Title, run, model and note merges that must exist, spanning each block's rows.
    for (const char* m : {"D1:K1", "A1:C1", "A4:A29", "B4:B9", "C4:C9", "L4:L9", "N5:N9", "B12:B16", "N12:N17",
                          "B19:B22", "B25:B29", "B31:N31", "B36:N36"})
        EXPECT_TRUE(merged(s, m)) << m;
    // Picture cells and single note cells must stay unmerged; parsing a one-cell range gives that
    // cell's top and left.
    for (const char* free : {"B17", "C17", "B23", "M9", "M5", "N4"})
        EXPECT_FALSE(s.mergeAt(Range::parse(free).top, Range::parse(free).left)) << free;

    // Thick lines frame the blocks (left of A3, top of M4); inner grid lines are thin, and the
    // bottom of B16 is a dashed hairline.
    const Border thick{LineStyle::Continuous, Weight::Thick};
    EXPECT_EQ(s.border(2, 5, Edge::Bottom), (Border{LineStyle::Continuous, Weight::Thin}));
    EXPECT_EQ(s.border(3, 1, Edge::Left), thick);
    EXPECT_EQ(s.border(4, 13, Edge::Top), thick);
    EXPECT_EQ(s.border(16, 2, Edge::Bottom), (Border{LineStyle::Dashed, Weight::Hairline}));
    EXPECT_EQ(s.border(5, 5, Edge::Top), (Border{LineStyle::Continuous, Weight::Thin}));
    EXPECT_EQ(s.rowStyle(1).fontColor, QColor(0, 0, 255));
    // The title row height is 200/7 points, about 28.5714.
    EXPECT_NEAR(*s.rowStyle(1).height, 28.5714, 1e-3);
    // White from the second row for M in the handrail block, from the first in the column block.
    EXPECT_FALSE(s.cell(4, 13)->format.fill);
    EXPECT_EQ(s.cell(10, 13)->format.fill, QColor(Qt::white));

    // One expected picture: anchor row and column, horizontal offset dx inside the cell, and file
    // name.
    struct Pic {
        int row, col, dx;
        QString name;
    };
    // The order matters, since pictures are compared by index. The header image comes first, then
    // each tick pair in column M at dx 5 and 55, with black first in the handrail block and white
    // first in the later blocks, and the drilling marks in B and C.
    const QList<Pic> pics = {{1, 3, 0, "\\images\\123.bmp"}, {9, 13, 5, "black.jpg"}, {9, 13, 55, "white.jpg"},
                             {15, 13, 5, "white.jpg"}, {15, 13, 55, "black.jpg"}, {17, 2, 5, "black.jpg"},
                             {17, 3, 5, "black.jpg"}, {23, 13, 5, "white.jpg"}, {23, 13, 55, "black.jpg"},
                             {23, 2, 5, "black.jpg"}, {23, 3, 5, "black.jpg"}, {29, 13, 5, "white.jpg"},
                             {29, 13, 55, "black.jpg"}};
    // ASSERT stops the test before indexing past a shorter list.
    ASSERT_EQ(s.pictures().size(), pics.size());
    for (int i = 0; i < pics.size(); ++i) {
        const Picture& got = s.pictures()[i];
        EXPECT_EQ(got.row, pics[i].row) << i;
        EXPECT_EQ(got.col, pics[i].col) << i;
        EXPECT_EQ(got.dx, pics[i].dx) << i;
        EXPECT_EQ(got.name, pics[i].name) << i;
    }
    // The header image keeps its own 29 × 17 size.
    EXPECT_EQ(s.pictures()[0].image.size(), QSize(29, 17));
    // The ticks keep their own 40 × 40 pixels inside the cell, the words below them.
    const PixelRect m9 = s.cellBox(9, 13), tick = s.pictureRect(s.pictures()[1]),
                    second = s.pictureRect(s.pictures()[2]);
    // The tick sits 5 pixels in from the cell's left and top edges.
    EXPECT_EQ(tick.x, m9.x + 5);
    EXPECT_EQ(tick.y, m9.y + 5);
    EXPECT_EQ(tick.width, 40);
    EXPECT_EQ(tick.height, 40);
    // The second picture starts right of the first tick and ends inside the cell.
    EXPECT_GE(second.x, tick.x + tick.width);
    EXPECT_LE(second.x + second.width, m9.x + m9.width);
    // A cell height of at least 5 + 40 + 20 = 65 pixels leaves 20 pixels under the tick for the
    // bottom-aligned words.
    EXPECT_GE(m9.height, 5 + 40 + 20);
    EXPECT_EQ(s.cell(9, 13)->format.valign, VAlign::Bottom);
    // The drilling mark in B17 must stay inside that cell's box on both the right and the bottom.
    const PixelRect b17 = s.cellBox(17, 2), drill = s.pictureRect(s.pictures()[5]);
    EXPECT_LE(drill.x + drill.width, b17.x + b17.width);
    EXPECT_LE(drill.y + drill.height, b17.y + b17.height);
}

// The edge cases, each a project variant and what it must show.
TEST_P(PackingSheetTest, StopsAndGoesOnAsTold)
{
    // One variant of the project: its options, the expected complete flag, the exact prompts in
    // order, cells to spot-check and the last row written.
    struct Case {
        const char* name;
        SheetProjectOptions options;
        bool complete;
        QStringList messages;
        QList<std::pair<const char*, QString>> cells;
        int lastRow;
    } cases[] = {
        {"glass", {.glass = true}, true, {}, {{"C23", "无孔"}, {"E26", "800x600"}, {"F26", "6"}}, 37},
        {"no crafts",
         {.crafts = false},
         true,
         {QStringLiteral("立柱工艺没有数据，按确定后跳过继续输出其他数据！")},
         {{"H12", ""}, {"F12", "32"}, {"B17", "钻孔"}},
         37},
        {"no drilling binding", {.drilling = false}, true, {}, {{"B17", "不钻孔"}, {"B23", "不钻孔"}}, 37},
        {"no columns",
         {.columns = false},
         false,
         {QStringLiteral("立柱记录没有数据!")},
         {{"D4", "9"}, {"M9", "是   否"}, {"H10", "工艺要求"}, {"E11", "生产数据"}, {"A12", ""}},
         11},
    };
    // A counter that gives each case a distinct login, u0, u1 and so on.
    int n = 0;
    for (const auto& c : cases) {
        // Failures inside the loop carry the case name.
        SCOPED_TRACE(c.name);
        // Cleared so that each case's prompts are compared on their own.
        prompt.clear();
        const SheetProject p = makeSheetProject(*dm, QStringLiteral("u%1").arg(n++), c.options);
        Sheet s;
        const SheetOutcome out = build(p, s);
        // For no columns the build stops (complete false) after the column header, so row 11 is
        // the last row, the handrail block is still whole and A12 is empty.
        EXPECT_EQ(out.complete, c.complete);
        EXPECT_EQ(prompt.texts(), c.messages);
        for (const auto& [cell, text] : c.cells)
            EXPECT_EQ(at(s, cell), text) << cell;
        EXPECT_EQ(s.lastRow(), c.lastRow);
    }
}

// The smallest project: one user, one project and a single bill numbered 1.
TEST_P(PackingSheetTest, OneHandrailRowKeepsTheMinimumBlock)
{
    const int user = insertTestUser(*dm, "solo", "S");
    const int project = insertTestProject(*dm, user, "P");
    insertTestBill(*dm, project, TestBill("1"));
    Sheet s;
    ASSERT_TRUE(build({user, project, {}}, s).complete);
    EXPECT_EQ(at(s, "D4"), "1");
    // Rows 5 to 9 still exist: the note texts in M are filled and L4:L9 is merged, so the handrail
    // block keeps six rows whatever its data.
    EXPECT_EQ(at(s, "E5"), "");   // one data row only
    for (const char* cell : {"M5", "M6", "M8", "M9"})
        EXPECT_FALSE(at(s, cell).isEmpty()) << cell;
    EXPECT_TRUE(merged(s, "L4:L9"));
    // The column block starts at row 10, as in the full project.
    EXPECT_EQ(at(s, "H10"), "工艺要求");   // the column block starts right after row 9
    // The minimal project has no craft data, so the build raises the same message as the no-crafts
    // case and goes on.
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("立柱工艺没有数据，按确定后跳过继续输出其他数据！")});
}

// An empty picture folder: every picture is reported and skipped, and the build still completes.
TEST_P(PackingSheetTest, MissingPicturesAreReportedAndSkipped)
{
    const SheetProject p = makeSheetProject(*dm, "alice");
    QTemporaryDir empty;
    Sheet s;
    ASSERT_TRUE(build(p, s, empty.path()).complete);
    EXPECT_TRUE(s.pictures().isEmpty());
    const QStringList texts = prompt.texts();
    // One header message plus one for each of the 12 other pictures, matching the 13 pictures of
    // the full sheet.
    ASSERT_EQ(texts.size(), 1 + 12);
    EXPECT_EQ(texts.first(),
              QStringLiteral("报表头图片路径不对，或者图片不存在！请在\"辅助下料\"模块中的\"设置\"窗体进行设置"));
    EXPECT_EQ(texts.count(QStringLiteral("图片路径不对，或者图片不存在！")), 12);
    // The signature row is still written, so a missing picture never stops the sheet.
    EXPECT_EQ(at(s, "A37"), "制表人:");
}

// Stores code findings for bills 9 (one finding) and 12*3 (two findings) and checks the remark
// columns.
TEST_P(PackingSheetTest, BillsWithCodeFindingsAreMarkedInTheirRemarks)
{
    const SheetProject p = makeSheetProject(*dm, "alice");
    const StoredFinding low{"height", 1000, 1050, QStringLiteral("全长"), QStringLiteral("护栏高度 1000 mm")};
    replaceBillFindings(*dm, p.bills[1], {low});   // 9
    replaceBillFindings(*dm, p.bills[2], {low, low});   // 12*3
    Sheet s;
    ASSERT_TRUE(build(p, s).complete);
    // 备注 of the handrail rows (G) and of the crosspiece rows (J).
    EXPECT_EQ(at(s, "G4"), kCodeFindingMark + "9");
    EXPECT_EQ(at(s, "G5"), "");   // 10,2
    // A bill with two findings still gets one mark before its number.
    EXPECT_EQ(at(s, "G6"), kCodeFindingMark + "12*3");
    // The crosspiece row groups several bills, so its remark lists each marked number once, joined
    // by 、.
    EXPECT_EQ(at(s, "J19"), kCodeFindingMark + QStringLiteral("9、12*3"));
}

// The number of database statements for a build must not depend on the number of bills.
TEST_P(PackingSheetTest, StatementsDoNotGrowWithTheProject)
{
    auto count = [&](int extra, const QString& login) {
        const SheetProject p = makeSheetProject(*dm, login, {.extraBills = extra});
        Sheet s;
        // Reset after the project is created, so only the build's statements are counted.
        dm->resetStatementCount();
        EXPECT_TRUE(build(p, s).complete);
        return dm->statementCount();
    };
    const long long small = count(0, "small");
    EXPECT_EQ(count(25, "large"), small);
    // Beyond being equal, the count stays small in absolute terms: at most 30.
    EXPECT_LE(small, 30);
}

// The sheet adds up each block's piece counts from the block's own rows and
// reads the head's lengths and weights apart: all of them are the
// project's totals, as `guardrailctl totals` reads them in one statement.
TEST_P(PackingSheetTest, TotalsAreTheProjectTotals)
{
    // Checks both the glass and the bar variants with 12 extra bills, so the totals cover several
    // groups.
    for (const bool glass : {false, true}) {
        const SheetProject p = makeSheetProject(*dm, glass ? "glass" : "bars", {.glass = glass, .extraBills = 12});
        Sheet s;
        ASSERT_TRUE(build(p, s).complete);
        const ProjectTotals t = projectTotals(*dm, p.projectID);
        // Collects every nonempty text in column N from row 4 on; each total label must appear
        // among them, wherever its block puts it.
        QStringList inN;
        for (int r = 4; r <= s.lastRow(); ++r)
            if (!s.text(r, 14).isEmpty())
                inN << s.text(r, 14);
        for (const QString& total :
             {QStringLiteral("面管总支数：") + t.handrailPieces, QStringLiteral("阳台总套数：") + t.guardrailSets,
              QStringLiteral("立柱所需总数：") + t.columnTotal, QStringLiteral("总档数：") + t.bayTotal,
              QStringLiteral("横杆总支数：") + t.crosspiecePieces, QStringLiteral("总冲孔数：") + t.holeTotal,
              QStringLiteral("竖杆所需总数:") + t.standpipeTotal})
            EXPECT_TRUE(inN.contains(total)) << total.toStdString() << " not in " << inN.join(" | ").toStdString();
        // Lengths use up to 15 significant digits, so 24.0 shows as 24; weight and powder keep two
        // decimals.
        EXPECT_EQ(at(s, "H2"), QString::number(t.totalMeters, 'g', 15)) << glass;
        EXPECT_EQ(at(s, "J2"), QString::number(t.totalWeight, 'f', 2)) << glass;
        // Powder is the user's powder setting times the project's total surface.
        EXPECT_EQ(at(s, "L2"), QString::number(getSetPowder(*dm, p.userID) * t.totalSurface, 'f', 2)) << glass;
        EXPECT_EQ(at(s, "N2"), QString::number(t.totalInputLength, 'g', 15)) << glass;
    }
}

// Runs the whole export to a file and reads the written workbook back.
TEST_P(PackingSheetTest, ExportWritesTheWorkbook)
{
    const SheetProject p = makeSheetProject(*dm, "alice", {.glass = true});
    const QString path = tempDir.filePath("packing.xlsx");
    const SheetExportResult r =
        mainmaterFeedpackToExcel(*dm, prompt, {p.projectID, p.userID, QStringLiteral("公司"), sheetPictureFolder()}, path);
    ASSERT_TRUE(r.written && r.complete) << r.message.toStdString();

    const QJsonObject back = readXlsxSheet(path);
    EXPECT_EQ(xlsxValue(back, "D1"), QStringLiteral("公司 阳 台 护 栏 主 材 生 产 下 料 包 装 单"));
    EXPECT_EQ(xlsxValue(back, "D4"), "9");
    EXPECT_EQ(xlsxValue(back, "C23"), "无孔");
    EXPECT_EQ(xlsxValue(back, "J37"), "财务：");
    const QStringList merges = xlsxMerges(back);
    for (const char* m : {"D1:K1", "A1:C1", "A4:A29", "B4:B9", "B31:N31"})
        EXPECT_TRUE(merges.contains(m)) << m;
    // The title row height survives the write as about 28.57.
    EXPECT_NEAR(back["rows"].toObject()["1"].toDouble(), 28.57, 0.01);
    // Thirteen images, the same count as the built sheet's pictures.
    EXPECT_EQ(back["images"].toArray().size(), 13);
    // Column B fits the longest model name of the blocks (CJK counted twice).
    EXPECT_GT(back["widths"].toObject()["B"].toDouble(), 8.43);

    // No bills: the message and no file.
    const int empty = insertTestProject(*dm, p.userID, "empty");
    prompt.clear();
    const QString none = tempDir.filePath("none.xlsx");
    // A project with no bills: the only prompt is kNoBillsText and no file is created.
    const SheetExportResult e = mainmaterFeedpackToExcel(*dm, prompt, {empty, p.userID, {}, sheetPictureFolder()}, none);
    EXPECT_FALSE(e.written);
    EXPECT_EQ(prompt.texts(), QStringList{kNoBillsText});
    EXPECT_FALSE(QFileInfo::exists(none));

    // A file that cannot be written.
    prompt.clear();
    // A path inside a folder that does not exist: written is false and the last prompt names the
    // path and the system's reason.
    const SheetExportResult f = mainmaterFeedpackToExcel(
        *dm, prompt, {p.projectID, p.userID, {}, sheetPictureFolder()}, tempDir.filePath("no/folder/x.xlsx"));
    EXPECT_FALSE(f.written);
    EXPECT_EQ(prompt.last(), exportFailedText(tempDir.filePath("no/folder/x.xlsx"), "No such file or directory"));
}

// The workbook written from the fixture project stays byte for byte the one
// kept in tests/sheets/data: cells, formats, merges, row and column sizes,
// pictures. The footer's export time is fixed for the comparison.
TEST_P(PackingSheetTest, WrittenWorkbookStaysByteIdentical)
{
    // Glass and 12 extra bills make the kept workbook cover both kinds of rows.
    const SheetProject p = makeSheetProject(*dm, "alice", {.glass = true, .extraBills = 12});
    Sheet s;
    ASSERT_TRUE(build(p, s).complete);
    // The footer gets a fixed export time so the written XML is stable.
    s.setFooter({QStringLiteral("阳光花园"), QStringLiteral("包装单"), QDateTime(QDate(2026, 3, 1), QTime(8, 30))});
    const QString path = tempDir.filePath("kept.xlsx");
    writeXlsx(s, path);
    const struct {
        const char* part;
        const char* kept;
    } parts[] = {
        {"xl/worksheets/sheet1.xml", "packing_sheet1.xml"},
        {"xl/styles.xml", "packing_styles.xml"},
        {"xl/drawings/drawing1.xml", "packing_drawing1.xml"},
    };
    // Each zip part must match its kept file in tests/sheets/data.
    for (const auto& part : parts)
        expectKeptPart(xlsxPart(path, part.part), part.kept);
}

// The sheet groups the project's rows itself: its blocks are the rows the
// blocks' own statements give (still read by the summary window and the
// shipping sheets), field for field and in the same order, also with
// colours the databases order apart from a plain UTF-16 comparison (NULL,
// a character beyond the basic plane, one above the surrogates).
TEST_P(PackingSheetTest, GroupedBlocksAreTheBlockStatementsRows)
{
    for (const bool glass : {false, true}) {
        const SheetProject p = makeSheetProject(*dm, glass ? "glass" : "bars", {.glass = glass, .extraBills = 12});
        const RecordSet bills =
            RecordSet::read(*dm, "SELECT DetailBillID FROM DetailBill WHERE projectID = ? ORDER BY DetailBillID",
                            {p.projectID});
        ASSERT_GE(bills.rowCount(), 4);
        // NULL, a character beyond the basic plane, U+FF01 and a plain letter. UTF-16 units put
        // the beyond-plane character before U+FF01, while code points put it after.
        const QVariant colours[] = {QVariant(), QString::fromUtf8("\xF0\x9F\x98\x80"), QString(QChar(0xFF01)),
                                    QStringLiteral("a")};
        // The four colours go onto the first four bills in id order.
        for (int i = 0; i < 4; ++i)
            dm->run("UPDATE DetailBill SET GuardrailColor = ? WHERE DetailBillID = ?", {colours[i], bills.rows[i][0]});

        // All blocks are grouped from one read of the project's rows. isPostgres() is passed in,
        // and sqlCompare's nullsLast flag shows NULL placement differing between the databases.
        const PackingBlocks blocks = groupPackingBlocks(packingProjectRows(*dm, p.projectID), dm->isPostgres());
        const struct {
            const char* name;
            const RecordSet& grouped;
            RecordSet read;
        } cases[] = {
            {"handrails", blocks.handrails, packingHandrailRows(*dm, p.projectID)},
            {"columns", blocks.columns, packingColumnRows(*dm, p.projectID)},
            {"crosspieces", blocks.crosspieces, packingCrosspieceRows(*dm, p.projectID)},
            {"standpipes", blocks.standpipes, packingStandpipeRows(*dm, p.projectID)},
        };
        for (const auto& c : cases) {
            // An empty block would make the comparison pass trivially.
            ASSERT_FALSE(c.read.isEmpty()) << c.name;
            ASSERT_EQ(c.grouped.rowCount(), c.read.rowCount()) << c.name << " glass " << glass;
            // Every field of the statement's rows must exist in the grouped set and match text for
            // text, row by row, so the row order must match too.
            for (const QString& field : c.read.fields) {
                const int from = c.grouped.column(field), want = c.read.column(field);
                ASSERT_GE(from, 0) << c.name << " " << field.toStdString();
                for (int r = 0; r < c.read.rowCount(); ++r)
                    EXPECT_EQ(c.grouped.text(r, from), c.read.text(r, want))
                        << c.name << " row " << r << " " << field.toStdString() << " glass " << glass;
            }
        }
    }
}

INSTANTIATE_DB_TEST(PackingSheetTest);

// Values ordered as the databases order a grouping's fields.
TEST(PackingOrder, ValuesCompareAsTheDatabaseOrdersThem)
{
    // U+FF01 inside the basic plane, and a four-byte UTF-8 character beyond it.
    const QString basic = QString(QChar(0xFF01)), beyond = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        QVariant a, b;
        bool nullsLast;
        int order;
    } cases[] = {
        {QVariant(), QVariant(), false, 0},
        {QVariant(), QStringLiteral(""), false, -1},
        {QVariant(), QStringLiteral(""), true, 1},
        {QStringLiteral("a"), QVariant(), true, -1},
        {QStringLiteral(""), QStringLiteral("a"), false, -1},
        {QStringLiteral("ab"), QStringLiteral("a"), false, 1},
        {QStringLiteral("B"), QStringLiteral("a"), false, -1},
        {basic, beyond, false, -1},   // code points, not UTF-16 units
        {beyond, basic, true, 1},
        {QVariant(2.5), QVariant(10.0), false, -1},
        {QVariant(qlonglong(10)), QVariant(10.0), false, 0},
        {QVariant(qlonglong(9007199254740993LL)), QVariant(qlonglong(9007199254740992LL)), false, 1},
        {QVariant(100.0), QStringLiteral("2"), false, -1},   // numbers before texts
    };
    // Each case is checked both ways: swapping the operands must negate the order.
    for (const auto& c : cases) {
        // Examples: NULL against an empty text gives -1 with nulls first and 1 with nulls last.
        // 2^53 + 1 against 2^53 gives 1, because the integers are compared exactly, while as
        // doubles they would be equal. qlonglong 10 equals 10.0.
        EXPECT_EQ(sqlCompare(c.a, c.b, c.nullsLast), c.order)
            << c.a.toString().toStdString() << " / " << c.b.toString().toStdString() << " " << c.nullsLast;
        EXPECT_EQ(sqlCompare(c.b, c.a, c.nullsLast), -c.order);
    }
}

// leadingNumber reads the digits at the start of an order text: 12*3 gives 12, 007 gives 7, and a
// text with no leading digit, empty or A3, gives 0.
TEST(PackingOrder, LeadingNumberOfOrderTexts)
{
    const struct {
        const char* text;
        long long n;
    } cases[] = {{"12*3", 12}, {"9,10", 9}, {"10#2", 10}, {"", 0}, {"A3", 0}, {"007", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(leadingNumber(c.text), c.n) << c.text;
}
