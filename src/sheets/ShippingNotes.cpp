#include "ShippingNotes.h"

#include "SheetMessages.h"
#include "data/DM.h"
#include "data/Lookups.h"
#include "data/PackingSheetData.h"
#include "data/ShippingSheetData.h"
#include "prompt/Prompt.h"

#include <algorithm>

namespace sheets {

namespace {

enum Column { A = 1, B, C, D, E, F, G, H, I, J, K, L, M };

const QColor kWhite(Qt::white);
const QColor kBlue(0, 0, 255);   // the spreadsheet's colour value 16711680
// The shorter picture message of this family.
const QString kHeaderMissing = QStringLiteral("报表头图片路径不对，或者图片不存在！");

void writeRow(Sheet& s, int row, int from, const QStringList& texts)
{
    for (int i = 0; i < texts.size(); ++i)
        s.setText(row, from + i, texts[i]);
}

// Merged and centred both ways (a caption over the range).
void caption(Sheet& s, const Range& r)
{
    s.merge(r);
    s.setHAlign(r, HAlign::Center);
    s.setVAlign(r, VAlign::Center);
}

// Row 1 and 2 of both sheets: title, number, header picture, customer line.
void head(TDM& dm, const SheetRequest& req, Prompt& prompt, Sheet& s, const QString& titleRange,
          const QString& title, int numberColumn, const QString& whiteRange, const QString& lineRange)
{
    s.merge(Range::parse(titleRange));
    s.merge(Range::parse("A1:C1"));
    s.setRowFont(1, kBlue, numberColumn == L ? std::optional<double>(15) : std::nullopt);
    s.setRowHeight(1, 200.0 / 7);
    s.setText(1, D, req.companyTitle + title);
    s.setText(1, numberColumn, QStringLiteral("编号："));
    QString bmp = getBmpPath(dm, req.userID);
    if (bmp.trimmed().isEmpty())
        bmp = QStringLiteral("\\images\\123.bmp");
    const QImage header(picturePath(req.programFolder, bmp));
    if (header.isNull())
        prompt.information(kHeaderMissing);
    else
        s.addPicture({header, 1, C, 0, 1, 1.0, 1.0, -2, -2, bmp});
    s.setHAlign(Range::parse("D1"), HAlign::Left);
    writeRow(s, 2, A,
             {QStringLiteral("客户："), getProjectName(dm, req.projectID), QStringLiteral("下单日期："),
              getStartDate(dm, req.projectID), QStringLiteral("出货日期:"), getEndDate(dm, req.projectID),
              QStringLiteral("颜色:"), getProjectColors(dm, req.projectID).join(QStringLiteral("、"))});
    s.fill(Range::parse(whiteRange), kWhite);
    s.setBorder(Range::parse(lineRange), Edge::Bottom, {LineStyle::Continuous, Weight::Thin});
}

// The two parts halves, coated first; a half without rows shows its message.
std::pair<RecordSet, RecordSet> partsHalves(TDM& dm, int projectID, Prompt& prompt)
{
    RecordSet coated = dustingPartsRows(dm, projectID, true);
    if (coated.isEmpty())
        prompt.information(QStringLiteral("喷粉记录没有数据，按确定后跳过继续输出其他数据！"));
    RecordSet uncoated = dustingPartsRows(dm, projectID, false);
    if (uncoated.isEmpty())
        prompt.information(QStringLiteral("不喷粉记录没有数据，按确定后跳过继续输出其他数据！"));
    return {coated, uncoated};
}

// Writes each half from `row` with the fields; returns the first row after the longer one.
int writeHalves(Sheet& s, int row, const std::pair<RecordSet, RecordSet>& halves, const QStringList& fields,
                int leftFrom, int rightFrom)
{
    const auto write = [&](const RecordSet& rs, int from) {
        for (int i = 0; i < rs.rowCount(); ++i)
            for (int f = 0; f < fields.size(); ++f) {
                if (fields[f].isEmpty())
                    continue;
                // The summed use is a count; the rest are names and texts.
                if (fields[f] == QLatin1String("sumuse"))
                    s.setNumeric(row + i, from + f, rs.text(i, fields[f]));
                else
                    s.setText(row + i, from + f, rs.text(i, fields[f]));
            }
    };
    write(halves.first, leftFrom);
    write(halves.second, rightFrom);
    return row + std::max(halves.first.rowCount(), halves.second.rowCount());
}

class NoteBuilder {
public:
    NoteBuilder(TDM& dm, const SheetRequest& req, Prompt& prompt, Sheet& s) : m_dm(dm), m_req(req), m_prompt(prompt), m_s(s) {}

    void build()
    {
        head(m_dm, m_req, m_prompt, m_s, QStringLiteral("D1:H1"), QStringLiteral(" 阳 台 护 栏 发 货 单 "), J,
             QStringLiteral("A1:K2"), QStringLiteral("A2:K2"));
        m_s.setText(3, C, QStringLiteral("主                材"));
        caption(m_s, Range::parse("A3:K3"));
        m_s.fill(Range::parse("A3:K3"), kWhite);
        m_s.box(Range::parse("A3:K3"));
        writeRow(m_s, 4, A,
                 {QStringLiteral("单元"), QStringLiteral("规格"), QStringLiteral("品名"), QStringLiteral("类别"),
                  QStringLiteral("总件数"), QStringLiteral("尺寸(毫米)"), QStringLiteral("支数"),
                  QStringLiteral("件数"), QStringLiteral("应发件数"), QStringLiteral("实发件数"),
                  QStringLiteral("未发件数")});
        int row = 5;
        const ShippingGroup groups[] = {ShippingGroup::Handrails, ShippingGroup::Columns, ShippingGroup::Crosspieces,
                                        ShippingGroup::StandpipesAndGlass};
        for (ShippingGroup g : groups) {
            const RecordSet rows = shippingGroupRows(m_dm, m_req.projectID, g);
            if (rows.isEmpty()) {
                m_prompt.information(QStringLiteral("没有数据!"));
                throw SheetStop{QStringLiteral("没有数据!")};
            }
            for (int i = 0; i < rows.rowCount(); ++i, ++row) {
                const QString count = rows.text(i, "count");
                writeRow(m_s, row, B, {rows.text(i, "modename"), rows.text(i, "mainmater"), rows.text(i, "ShapeType")});
                m_s.setNumeric(row, F, rows.text(i, "Size"));
                m_s.setNumeric(row, G, count);
                m_s.setNumeric(row, I, count);
            }
            if (g != ShippingGroup::StandpipesAndGlass)
                ++row;   // one empty row between the groups
        }
        // `row` is the empty row after the last vertical bar.
        m_s.fill({4, A, row, K}, kWhite);
        m_s.grid({4, A, row, K});

        const int partsCaption = row + 1;
        m_s.setText(partsCaption, C, QStringLiteral("配                   件"));
        caption(m_s, {partsCaption, A, partsCaption, K});
        m_s.fill({partsCaption, A, partsCaption, K}, kWhite);
        m_s.box({partsCaption, A, partsCaption, K});

        const int halvesRow = partsCaption + 1;
        m_s.setText(halvesRow, C, QStringLiteral("需  喷   粉  配  件"));
        m_s.setText(halvesRow, G, QStringLiteral("不  喷   粉  配  件"));
        caption(m_s, {halvesRow, A, halvesRow, E});
        caption(m_s, {halvesRow, F, halvesRow, K});
        const QStringList heads = {QStringLiteral("规格"), QStringLiteral("品名"), QStringLiteral("材质"),
                                   QStringLiteral("应发数量"), QStringLiteral("未发数量")};
        writeRow(m_s, halvesRow + 1, A, heads);
        writeRow(m_s, halvesRow + 1, F, heads);
        const int empty = writeHalves(m_s, halvesRow + 2, partsHalves(m_dm, m_req.projectID, m_prompt),
                                      {"BindPartsModel", "partsName", "PartsQuality", "sumuse", ""}, A, F);
        m_s.fill({halvesRow, A, empty, K}, kWhite);
        m_s.grid({halvesRow, A, empty, K});
        footer(empty + 1);
        m_s.setTitleRows(1, 2);
    }

private:
    // A label in A with B:E merged, and one in F with G:K (or F:K) merged.
    void pairRow(int row, const QString& left, const QString& right, bool rightLabelMerged)
    {
        m_s.setText(row, A, left);
        m_s.merge({row, B, row, E});
        m_s.setText(row, F, right);
        if (rightLabelMerged) {
            m_s.merge({row, F, row, K});
            m_s.setHAlign({row, F, row, K}, HAlign::Left);
        } else {
            m_s.merge({row, G, row, K});
            m_s.setHAlign({row, G, row, K}, HAlign::Left);
        }
    }

    void wideRow(int row, const QString& text)
    {
        m_s.setText(row, A, text);
        m_s.merge({row, A, row, K});
    }

    void footer(int f)
    {
        wideRow(f, QStringLiteral("客户要求:"));
        m_s.setHAlign({f, A, f, K}, HAlign::Left);
        m_s.setVAlign({f, A, f, K}, VAlign::Top);
        pairRow(f + 1, QStringLiteral("实际金额:"), QStringLiteral("售货方"), false);
        pairRow(f + 2, QStringLiteral("联系电话"), QStringLiteral("联系电话"), false);
        pairRow(f + 3, QStringLiteral("传真"), QStringLiteral("传真"), false);
        m_s.fill({f - 1, A, f + 3, K}, kWhite);
        m_s.grid({f - 1, A, f + 3, K});
        wideRow(f + 4, QStringLiteral("  感谢贵公司对我公司的支持与惠顾，请收货时按发货清单验收,"));
        wideRow(f + 5, QStringLiteral(
                           "清点数量与重量；如有质量或数量问题的差错，请及时反馈，若超过三天，我公司则不负任何责任。 "));
        pairRow(f + 6, QStringLiteral("发货人签名："), QStringLiteral("到货日期："), true);
        pairRow(f + 7, QStringLiteral("发货日期："), QStringLiteral("收货人签名："), true);
        pairRow(f + 8, QStringLiteral("配送方式："), QStringLiteral("制表人签名："), true);
    }

    TDM& m_dm;
    const SheetRequest& m_req;
    Prompt& m_prompt;
    Sheet& m_s;
};

} // namespace

SheetOutcome buildGuardrailShippingNote(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet)
{
    return guardedBuild(prompt, [&] { NoteBuilder(dm, request, prompt, sheet).build(); });
}

SheetOutcome buildPartsPackingSheet(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& s)
{
    return guardedBuild(prompt, [&] {
        head(dm, request, prompt, s, QStringLiteral("D1:K1"),
             QStringLiteral(" 阳 台 护 栏 配 件 生 产 下 料 包 装 单"), L, QStringLiteral("A1:M2"),
             QStringLiteral("A2:M2"));
        s.setText(3, C, QStringLiteral("需  喷   粉  配  件"));
        s.setText(3, I, QStringLiteral("不  喷   粉  配  件"));
        s.setText(3, M, QStringLiteral("注意要点"));
        caption(s, Range::parse("G3:L3"));
        caption(s, Range::parse("A3:F3"));
        s.fill(Range::parse("A3:M3"), kWhite);
        s.grid(Range::parse("A3:M3"), Weight::Thick);
        const QStringList heads = {QStringLiteral("型号"), QStringLiteral("品名"), QStringLiteral("应发数量"),
                                   QStringLiteral("实发数量"), QStringLiteral("材质说明"), QStringLiteral("用途")};
        writeRow(s, 4, A, heads);
        writeRow(s, 4, G, heads);
        const int free = writeHalves(s, 5, partsHalves(dm, request.projectID, prompt),
                                     {"BindPartsModel", "partsName", "sumuse", "sumuse", "PartsQuality", "PartsUsed"},
                                     A, G);
        s.fill({4, A, free - 1, F}, kWhite);
        s.grid({4, A, free - 1, F});
        s.fill({4, G, free - 1, M}, kWhite);
        s.grid({4, G, free - 1, M});
        s.setText(free, A, QStringLiteral("制表人:"));
        s.setText(free, J, QStringLiteral("财务："));
        s.setTitleRows(1, 4);
    });
}

} // namespace sheets
