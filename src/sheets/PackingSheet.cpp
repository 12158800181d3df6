#include "PackingSheet.h"

#include "PackingBlocks.h"
#include "SheetMessages.h"
#include "data/CodeCheckData.h"
#include "data/DM.h"
#include "data/PackingSheetData.h"
#include "prompt/Prompt.h"

#include <QDir>
#include <QImage>
#include <algorithm>

namespace sheets {

namespace {

enum Column { A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N };

const QColor kWhite(Qt::white);
// The second tick box of "是   否" starts after the first (40 pixels wide at
// 5) with a gap, so the two never overlap.
constexpr int kSecondTickX = 55;

// The spreadsheet's colour values are BGR: 16711680 (FF0000) is blue.
QColor fromBgr(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Where a block's formatting starts and what of it is white only from the
// second row (the header rows of some blocks stay unfilled).
struct BlockFormat {
    int first = 0, end = 0;
    bool mFillLate = false, lnFillLate = false, akFillLate = false;
    int bcTop = 0, bcBottom = 0;
    bool bcHairlineBottom = false;
};

// The texts of a field of a block's rows by row index, the field found once
// for the block (a block has a row per size, thousands in a large project).
auto fieldOf(const RecordSet& rows, const char* name)
{
    const int column = rows.column(QString::fromLatin1(name));
    return [&rows, column](int row) { return rows.text(row, column); };
}

class PackingBuilder {
public:
    PackingBuilder(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet)
        : m_dm(dm), m_req(request), m_prompt(prompt), m_s(sheet)
    {
    }

    void build()
    {
        m_h = readPackingHeader(m_dm, m_req.projectID, m_req.userID);
        m_flagged = flaggedSuitOrderNums(m_dm, m_req.projectID);
        m_ticked = QImage(picturePath(m_req.programFolder, QStringLiteral("\\images\\black.jpg")));
        m_unticked = QImage(picturePath(m_req.programFolder, QStringLiteral("\\images\\white.jpg")));
        if (m_unticked.isNull())
            m_unticked = QImage(picturePath(m_req.programFolder, QStringLiteral("\\images\\White.jpg")));
        head();
        // PostgreSQL: the project's result rows once, grouped here into the
        // blocks. The block statements over the feed views let a database
        // without statistics take the bills first (minutes for a large
        // project); one statement that reads the project's rows first does
        // not. SQLite plans them well, and there one statement per block
        // costs less CPU than fetching and grouping all the project's rows
        // (0.75 s against 0.85 s for 10,000 bills, though fewer
        // instructions).
        m_grouped = m_dm.isPostgres();
        if (m_grouped)
            m_blocks = groupPackingBlocks(packingProjectRows(m_dm, m_req.projectID), true);
        const int handrailEnd = handrails();
        const int columnEnd = columns(handrailEnd);
        const int crossEnd = crosspieces(columnEnd + 1);
        const int last = standpipes(crossEnd + 1);
        const Range a{4, A, last, A};
        m_s.fill(a, kWhite);
        m_s.mergeRuns(a);
        m_s.setVAlign(a, VAlign::Center);
        m_s.box(a);
        notes(last + 1);
        // The tick boxes sit in the top of their cells; the words go below them.
        for (const Picture& p : m_s.pictures())
            if (p.ownSize)
                m_s.setVAlign(Range::cell(p.row, p.col), VAlign::Bottom);
        m_s.setTitleRows(1, 3);
    }

private:
    void write(int row, int col, const QString& text) { m_s.setText(row, col, text); }
    // A count, a length or a total: a number cell when the text is one.
    void number(int row, int col, const QString& text, const QString& format = {})
    {
        m_s.setNumeric(row, col, text, format);
    }
    void numbers(int row, int from, std::initializer_list<QString> texts)
    {
        int c = from;
        for (const QString& t : texts)
            number(row, c++, t);
    }

    void writeRow(int row, std::initializer_list<QString> texts, int from = A)
    {
        int c = from;
        for (const QString& t : texts)
            write(row, c++, t);
    }

    // A block's rows: grouped already, or read by the block's statement.
    RecordSet blockRows(RecordSet PackingBlocks::*block, RecordSet (*read)(TDM&, int))
    {
        return m_grouped ? std::move(m_blocks.*block) : read(m_dm, m_req.projectID);
    }

    RecordSet rowsOrStop(RecordSet rows, const QString& message)
    {
        if (rows.isEmpty()) {
            m_prompt.information(message);
            throw SheetStop{message};
        }
        return rows;
    }

    void picture(int row, int col, const QImage& image, int dx, const QString& name)
    {
        if (image.isNull()) {
            m_prompt.information(kPictureMissingText);
            return;
        }
        m_s.addPicture(Picture::atOwnSize(image, row, col, dx, 5, name));
    }

    // Notes in M at the offsets from the anchor, two tick boxes in "是   否".
    void packingNotes(int anchor, std::array<int, 4> offsets, bool firstTicked)
    {
        write(anchor + offsets[0], M, QStringLiteral("每件   支"));
        write(anchor + offsets[1], M, QStringLiteral("多余另包"));
        write(anchor + offsets[2], M, QStringLiteral("单只包膜"));
        const int yesNo = anchor + offsets[3];
        write(yesNo, M, QStringLiteral("是   否"));
        picture(yesNo, M, firstTicked ? m_ticked : m_unticked, 5, firstTicked ? "black.jpg" : "white.jpg");
        picture(yesNo, M, firstTicked ? m_unticked : m_ticked, kSecondTickX, firstTicked ? "white.jpg" : "black.jpg");
    }

    void formatBlock(const BlockFormat& f)
    {
        auto from = [&](bool late) { return late ? f.first + 1 : f.first; };
        m_s.setHAlign({f.first, M, f.end, M}, HAlign::Center);
        m_s.fill({from(f.mFillLate), M, f.end, M}, kWhite);
        mergedBox({f.first, M, f.end, M});
        m_s.fill({from(f.akFillLate), A, f.end, K}, kWhite);
        m_s.grid({f.first, A, f.end, K});
        for (int col : {L, N}) {
            m_s.fill({from(f.lnFillLate), col, f.end, col}, kWhite);
            mergedBox({f.first, col, f.end, col});
        }
        for (int col : {B, C}) {
            const Range r{f.bcTop, col, f.bcBottom, col};
            m_s.fill(r, kWhite);
            mergedBox(r);
            if (f.bcHairlineBottom)
                m_s.setBorder(r, Edge::Bottom, {LineStyle::Dashed, Weight::Hairline});
        }
    }

    // Merged where rows show one value (never over two values), boxed.
    void mergedBox(const Range& r)
    {
        m_s.mergeRuns(r);
        m_s.setVAlign(r, VAlign::Center);
        m_s.box(r);
    }

    // The closing row of the column and crosspiece blocks: two ticked choices.
    void closingRow(int row, const QString& inB, const QString& inC)
    {
        write(row, B, inB);
        write(row, C, inC);
        picture(row, B, m_ticked, 5, QStringLiteral("black.jpg"));
        picture(row, C, m_ticked, 5, QStringLiteral("black.jpg"));
    }

    // 备注 of a row whose order numbers include bills with building-code
    // findings: the shop floor sees which before cutting.
    void codeMark(int row, int col, const QString& orderNums)
    {
        QStringList flagged;
        for (const QString& n : orderNums.split(u','))
            if (m_flagged.contains(n) && !flagged.contains(n))
                flagged << n;
        if (!flagged.isEmpty())
            write(row, col, kCodeFindingMark + flagged.join(QStringLiteral("、")));
    }

    QString drilling() const { return m_h.hasDrilling ? QStringLiteral("钻孔") : QStringLiteral("不钻孔"); }

    void head()
    {
        m_s.merge(Range::parse("D1:K1"));
        m_s.merge(Range::parse("A1:C1"));
        m_s.setRowFont(1, fromBgr(16711680), 15);
        m_s.setRowHeight(1, 200.0 / 7);
        write(1, D, m_req.companyTitle + QStringLiteral(" 阳 台 护 栏 主 材 生 产 下 料 包 装 单"));
        write(1, L, QStringLiteral("编号："));
        const QImage header(picturePath(m_req.programFolder, m_h.bmpPath));
        if (header.isNull())
            m_prompt.information(kHeaderPictureMissingText);
        else
            m_s.addPicture({header, 1, C, 0, 1, 1.0, 1.0, -2, -2, m_h.bmpPath});
        m_s.setHAlign(Range::parse("D1"), HAlign::Left);

        writeRow(2, {QStringLiteral("客户："), m_h.customer, QStringLiteral("下单日期："), m_h.orderDate,
                     QStringLiteral("出货日期:"), m_h.shippingDate, QStringLiteral("总米数:"), QString(),
                     QStringLiteral("总重量(kg):"), QString(), QStringLiteral("塑粉量(kg)："), QString(),
                     QStringLiteral("总长(输入):")});
        number(2, H, m_h.totalMeters);
        number(2, J, m_h.totalWeight, QStringLiteral("0.00"));
        number(2, L, m_h.powder, QStringLiteral("0.00"));
        number(2, N, m_h.totalInputLength);
        m_s.fill(Range::parse("A1:N2"), kWhite);
        m_s.setBorder(Range::parse("A2:N2"), Edge::Bottom, {LineStyle::Continuous, Weight::Thin});

        writeRow(3, {QStringLiteral("颜色"), QStringLiteral("材料规格-厚度"), QStringLiteral("类别"),
                     QStringLiteral("序号"), QStringLiteral("生产数据"), QStringLiteral("支数"),
                     QStringLiteral("备注"), QStringLiteral("序号"), QStringLiteral("生产数据"),
                     QStringLiteral("支数"), QStringLiteral("备注"), QStringLiteral("合计"),
                     QStringLiteral("备注"), QStringLiteral("审核数据")});
        m_s.fill(Range::parse("A3:N3"), kWhite);
        m_s.grid(Range::parse("A3:N3"));
    }

    int handrails()
    {
        const int anchor = 4;
        const RecordSet rows = rowsOrStop(blockRows(&PackingBlocks::handrails, packingHandrailRows), QStringLiteral("面管记录没有数据!"));
        write(anchor, N, QStringLiteral("面管总支数：") + packingSum(rows, QStringLiteral("totalcount")));
        write(anchor + 1, N, QStringLiteral("阳台总套数：") + m_h.guardrailSets);
        const auto colour = fieldOf(rows, "GuardrailColor"), model = fieldOf(rows, "modename"),
                   shape = fieldOf(rows, "ShapeType"), orders = fieldOf(rows, "orderNum"), size = fieldOf(rows, "Size"),
                   count = fieldOf(rows, "totalcount");
        int r = anchor;
        for (int i = 0; i < rows.rowCount(); ++i, ++r) {
            const QString orderNums = orders(i);
            writeRow(r, {colour(i), model(i), shape(i), orderNums});
            numbers(r, E, {size(i), count(i)});
            codeMark(r, G, orderNums);
        }
        const int end = std::max(r, anchor + 5);
        packingNotes(anchor, {1, 2, 4, 5}, true);
        formatBlock({anchor, end, true, true, false, anchor, end, false});
        return end;
    }

    int columns(int handrailEnd)
    {
        const int header = handrailEnd + 2;
        write(header - 1, H, QStringLiteral("工艺要求"));
        writeRow(header, {QStringLiteral("生产数据"), QStringLiteral("支数"), QStringLiteral("备注"),
                          QStringLiteral("工艺名称"), QStringLiteral("加工数量"), QStringLiteral("尺寸")},
                 E);
        const int anchor = header + 1;
        const RecordSet rows = rowsOrStop(blockRows(&PackingBlocks::columns, packingColumnRows), QStringLiteral("立柱记录没有数据!"));
        write(anchor, N, QStringLiteral("立柱所需总数：") + packingSum(rows, QStringLiteral("totalColumns")));
        const auto colour = fieldOf(rows, "GuardrailColor"), model = fieldOf(rows, "modename"),
                   shape = fieldOf(rows, "ShapeType"), size = fieldOf(rows, "Size"),
                   count = fieldOf(rows, "totalColumns");
        int r = anchor;
        for (int i = 0; i < rows.rowCount(); ++i, ++r) {
            writeRow(r, {colour(i), model(i), shape(i)});
            numbers(r, E, {size(i), count(i)});
        }
        const RecordSet crafts = packingColumnCraftRows(m_dm, m_req.projectID);
        int craftRow = anchor;
        if (crafts.isEmpty())
            m_prompt.information(QStringLiteral("立柱工艺没有数据，按确定后跳过继续输出其他数据！"));
        const auto craft = fieldOf(crafts, "craftworkName"), craftCount = fieldOf(crafts, "craftworkCountSUM"),
                   craftSize = fieldOf(crafts, "craftworkSize");
        for (int i = 0; i < crafts.rowCount(); ++i, ++craftRow) {
            write(craftRow, H, craft(i));
            numbers(craftRow, I, {craftCount(i), craftSize(i)});
        }
        const int end = std::max({r, craftRow, anchor + 5});
        packingNotes(anchor, {-1, 0, 2, 3}, false);
        formatBlock({header - 1, end, false, false, false, header - 1, end - 1, true});
        closingRow(end, drilling(), QStringLiteral("打拉铆"));
        return end;
    }

    int crosspieces(int anchor)
    {
        writeRow(anchor, {QStringLiteral("序号"), QStringLiteral("生产数据"), QStringLiteral("总档数"),
                          QStringLiteral("支数"), QStringLiteral("冲孔数"), QStringLiteral("定位"),
                          QStringLiteral("备注")},
                 D);
        const RecordSet rows =
            rowsOrStop(blockRows(&PackingBlocks::crosspieces, packingCrosspieceRows), QStringLiteral("横杆记录没有数据!"));
        write(anchor + 1, N, QStringLiteral("总档数：") + packingSum(rows, QStringLiteral("totalfield")));
        write(anchor + 2, N, QStringLiteral("横杆总支数：") + packingSum(rows, QStringLiteral("totalcount")));
        write(anchor + 3, N, QStringLiteral("总冲孔数：") + packingSum(rows, QStringLiteral("holeTotal")));
        const auto colour = fieldOf(rows, "GuardrailColor"), model = fieldOf(rows, "modename"),
                   shape = fieldOf(rows, "ShapeType"), orders = fieldOf(rows, "orderNum"), size = fieldOf(rows, "Size"),
                   bays = fieldOf(rows, "totalfield"), count = fieldOf(rows, "totalcount"),
                   holes = fieldOf(rows, "CrosspieceHoleNum"), holeAt = fieldOf(rows, "CrosspieceHolePosition");
        int r = anchor + 1;
        for (int i = 0; i < rows.rowCount(); ++i, ++r) {
            const QString orderNums = orders(i);
            writeRow(r, {colour(i), model(i), shape(i), orderNums});
            numbers(r, E, {size(i), bays(i), count(i), holes(i), holeAt(i)});
            codeMark(r, J, orderNums);
        }
        const int end = std::max(r, anchor + 5);
        packingNotes(anchor, {1, 2, 4, 5}, false);
        formatBlock({anchor, end, true, false, true, anchor, end - 1, false});
        // Whether there is glass the next block's rows tell: read them now
        // rather than the project's rows once more.
        m_blocks.standpipes = blockRows(&PackingBlocks::standpipes, packingStandpipeRows);
        closingRow(end, drilling(), packingHasGlass(m_blocks.standpipes) ? QStringLiteral("无孔") : QStringLiteral("冲半孔"));
        return end;
    }

    int standpipes(int anchor)
    {
        writeRow(anchor, {QStringLiteral("生产数据"), QStringLiteral("支数"), QStringLiteral("备注"),
                          QStringLiteral("竖杆净空间距")},
                 E);
        const RecordSet rows = rowsOrStop(std::move(m_blocks.standpipes), QStringLiteral("竖杆没有数据!"));
        write(anchor + 1, N, QStringLiteral("竖杆所需总数:") + packingSum(rows, QStringLiteral("totalcount"), kBarRows));
        const auto colour = fieldOf(rows, "GuardrailColor"), model = fieldOf(rows, "modename"),
                   shape = fieldOf(rows, "ShapeType"), size = fieldOf(rows, "Size"), count = fieldOf(rows, "totalcount"),
                   space = fieldOf(rows, "StandPipeSpace");
        int r = anchor + 1;
        for (int i = 0; i < rows.rowCount(); ++i, ++r) {
            writeRow(r, {colour(i), model(i), shape(i)});
            numbers(r, E, {size(i), count(i)});
            number(r, H, space(i));
        }
        const int end = std::max(r, anchor + 5);
        packingNotes(anchor, {1, 2, 4, 5}, false);
        formatBlock({anchor, end, true, false, true, anchor, end, false});
        return end;
    }

    void notes(int n)
    {
        write(n, A, QStringLiteral("注意要点"));
        write(n + 1, A, QStringLiteral("说明"));
        const QString rules[] = {
            QStringLiteral("1、在“口”打√表示确认该选项。2、面管与型材部分必须包膜。"),
            QStringLiteral("3、每不同尺寸打包时都必须标明改尺寸。4、相同序号的面管，与相同序号的横杆是用在同一套护栏上的。"),
            QStringLiteral("5、每两立柱之间的管材组合为一档，每一个尺寸的管材组合为一套。"),
            QStringLiteral("6、收单人确认明白单中内容才能签字，如签字后，生产与单中不符，则收单人负全责。"),
            QStringLiteral("7、每份单分为主材生产下料包装单、配件下料单、尺寸图、析解图四种，如数量不齐，则收单人拒绝接收。"),
            QStringLiteral("8、非标护栏特殊对待，收单人必须与下单人沟通清楚才能签字收单。"),
        };
        for (int i = 0; i < 6; ++i) {
            write(n + 1 + i, B, rules[i]);
            m_s.merge({n + 1 + i, B, n + 1 + i, N});
        }
        m_s.fill({n + 1, B, n + 6, B}, kWhite);
        m_s.box({n, A, n + 6, N});
        m_s.box({n + 1, A, n + 6, N});
        m_s.setHAlign({2, A, n, 15}, HAlign::Center);
        writeRow(n + 7, {QStringLiteral("制表人:")});
        write(n + 7, C, QStringLiteral("收单人:"));
        write(n + 7, G, QStringLiteral("审核:"));
        write(n + 7, J, QStringLiteral("财务："));
    }

    TDM& m_dm;
    const SheetRequest& m_req;
    Prompt& m_prompt;
    Sheet& m_s;
    PackingHeader m_h;
    bool m_grouped = false;
    PackingBlocks m_blocks;   // the standpipe rows also when read with the crosspiece block
    QSet<QString> m_flagged;
    QImage m_ticked, m_unticked;
};

} // namespace

QString picturePath(const QString& programFolder, const QString& storedPath)
{
    QString rel = storedPath;
    rel.replace('\\', '/');
    while (rel.startsWith('/'))
        rel.remove(0, 1);
    return QDir(programFolder).filePath(rel);
}

SheetOutcome buildPackingSheet(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet)
{
    return guardedBuild(prompt, [&] { PackingBuilder(dm, request, prompt, sheet).build(); });
}

} // namespace sheets
