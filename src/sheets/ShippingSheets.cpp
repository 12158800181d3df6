#include "ShippingSheets.h"

#include "data/DM.h"
#include "data/PackingSheetData.h"
#include "data/ShippingSheetData.h"
#include "prompt/Prompt.h"

namespace sheets {

namespace {

void writeRow(Sheet& s, int row, const QStringList& texts)
{
    for (int i = 0; i < texts.size(); ++i)
        s.setText(row, i + 1, texts[i]);
}

// The frame of the plain lists: read first (a read error or no rows ends
// before anything is built), then title, headings and the rows.
template<class Read, class Cells>
SheetOutcome plainList(Prompt& prompt, Sheet& sheet, const QString& title, const QStringList& headings, Read read,
                       Cells cells)
{
    QList<QStringList> rows;
    try {
        rows = read();
    } catch (const DbError&) {
        prompt.error(kDbErrorText);
        return {false, kDbErrorText, false};
    }
    if (rows.isEmpty()) {
        const QString message = QStringLiteral("没有数据数据!");
        prompt.information(message);
        return {false, message, false};
    }
    sheet.setText(1, 1, title);
    writeRow(sheet, 2, headings);
    for (int i = 0; i < rows.size(); ++i)
        writeRow(sheet, 3 + i, cells(rows[i]));
    return {};
}

// The rows of a record set as texts of the named fields.
QList<QStringList> texts(const RecordSet& rs, const QStringList& fields)
{
    QList<QStringList> out;
    for (int i = 0; i < rs.rowCount(); ++i) {
        QStringList row;
        for (const QString& f : fields)
            row << rs.text(i, f);
        out << row;
    }
    return out;
}

QStringList same(const QStringList& row)
{
    return row;
}

const QStringList kPartsHeadings = {QStringLiteral("序号"), QStringLiteral("配件名称"), QStringLiteral("配件规格"),
                                    QStringLiteral("配件材质"), QStringLiteral("配件用途"), QStringLiteral("配件类型")};
const QStringList kPartsFields = {"rownum", "partsName", "BindPartsModel", "PartsQuality", "PartsUsed", "PartsTypeName"};

} // namespace

SheetOutcome buildMainShippingList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet)
{
    // The blank cells are spaces, as the printed form has them to fill in by hand.
    const QString ten(10, ' '), seven(7, ' ');
    return plainList(
        prompt, sheet, QStringLiteral("主材发货单"),
        {QStringLiteral("单元"), QStringLiteral("规格"), QStringLiteral("品名"), QStringLiteral("类别"),
         QStringLiteral("总件数"), QStringLiteral("尺寸（毫米）"), QStringLiteral("支数"), QStringLiteral("件数"),
         QStringLiteral("应发件数"), QStringLiteral("实发件数"), QStringLiteral("未发件数")},
        [&] {
            return texts(mainShippingRows(dm, request.projectID), {"modename", "mainmater", "ShapeType", "Size",
                                                                   "totalcount"});
        },
        [&](const QStringList& r) {
            return QStringList{ten, r[0], r[1], r[2], QString(), r[3], r[4], seven, seven, seven, seven};
        });
}

SheetOutcome buildMainSummaryList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet)
{
    return plainList(
        prompt, sheet, QStringLiteral("主材生产下料汇总"),
        {QStringLiteral("颜色"), QStringLiteral("材料规格-厚度"), QStringLiteral("类别"), QStringLiteral("序号"),
         QStringLiteral("生产数据"), QStringLiteral("总档数"), QStringLiteral("支数"), QStringLiteral("主材类别")},
        [&] {
            const int p = request.projectID;
            auto fields = [](const char* count) {
                return QStringList{"GuardrailColor", "modename", "ShapeType", "orderNum", "Size",
                                   "totalfield", count, "mainmater"};
            };
            // Columns count what is cut: all less the shared ones.
            return texts(packingHandrailRows(dm, p), fields("totalcount")) +
                   texts(packingColumnRows(dm, p), fields("totalColumns")) +
                   texts(packingCrosspieceRows(dm, p), fields("totalcount")) +
                   texts(packingStandpipeRows(dm, p), fields("totalcount"));
        },
        same);
}

SheetOutcome buildPartsShippingList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet)
{
    const QString eight(8, ' ');
    return plainList(
        prompt, sheet, QStringLiteral("配件汇总"),
        kPartsHeadings + QStringList{QStringLiteral("应发个数"), QStringLiteral("未发个数")},
        [&] { return texts(projectPartsRows(dm, request.projectID, false), kPartsFields + QStringList{"sumuse"}); },
        [&](const QStringList& r) { return r + QStringList{eight}; });
}

SheetOutcome buildPartsSummaryList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet)
{
    return plainList(
        prompt, sheet, QStringLiteral("配件汇总"),
        kPartsHeadings + QStringList{QStringLiteral("是否喷粉"), QStringLiteral("用量")},
        [&] {
            return texts(projectPartsRows(dm, request.projectID, true), kPartsFields + QStringList{"Dusting", "sumuse"});
        },
        same);
}

} // namespace sheets
