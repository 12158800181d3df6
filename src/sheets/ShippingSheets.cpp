#include "ShippingSheets.h"

#include "data/DM.h"
#include "data/Lookups.h"
#include "data/PackingSheetData.h"
#include "data/ShippingSheetData.h"
#include "prompt/Prompt.h"

namespace sheets {

namespace {

// Columns (1-based) that hold counts, lengths or numbers of a list.
using NumberColumns = QList<int>;

void writeRow(Sheet& s, int row, const QStringList& texts, const NumberColumns& numbers = {})
{
    for (int i = 0; i < texts.size(); ++i) {
        if (numbers.contains(i + 1))
            s.setNumeric(row, i + 1, texts[i]);
        else
            s.setText(row, i + 1, texts[i]);
    }
}

// The head every sheet of the family has: the company's title over the
// width of the list, then customer, dates and the project's colours.
struct ListHead {
    QString customer, orderDate, shippingDate, colours;
};

ListHead readListHead(TDM& dm, int projectID)
{
    return {getProjectName(dm, projectID), getStartDate(dm, projectID), getEndDate(dm, projectID),
            getProjectColors(dm, projectID).join(QStringLiteral("、"))};
}

void writeListHead(Sheet& s, const SheetRequest& request, const ListHead& head, const QString& title, int width)
{
    const QString company = request.companyTitle.trimmed();
    s.setText(1, 1, company.isEmpty() ? title : company + ' ' + title);
    s.merge({1, 1, 1, width});
    s.setRowFont(1, QColor(0, 0, 255), 15);
    s.setRowHeight(1, 200.0 / 7);
    s.setHAlign({1, 1, 1, width}, HAlign::Left);
    s.setVAlign({1, 1, 1, width}, VAlign::Center);
    writeRow(s, 2,
             {QStringLiteral("客户："), head.customer, QStringLiteral("下单日期："), head.orderDate,
              QStringLiteral("出货日期:"), head.shippingDate, QStringLiteral("颜色:"), head.colours});
    s.fill({1, 1, 2, width}, Qt::white);
    s.setBorder({2, 1, 2, width}, Edge::Bottom, {LineStyle::Continuous, Weight::Thin});
}

// The frame of the plain lists: read first (a read error or no rows ends
// before anything is built), then the head, the headings in row 3 and the
// rows from row 4, gridded; the head and headings repeat on every page.
template<class Read, class Cells>
SheetOutcome plainList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet, const QString& title,
                       const QStringList& headings, const NumberColumns& numbers, Read read, Cells cells)
{
    QList<QStringList> rows;
    ListHead head;
    try {
        rows = read();
        if (!rows.isEmpty())
            head = readListHead(dm, request.projectID);
    } catch (const DbError&) {
        prompt.error(kDbErrorText);
        return {false, kDbErrorText, false};
    }
    if (rows.isEmpty()) {
        const QString message = QStringLiteral("没有数据数据!");
        prompt.information(message);
        return {false, message, false};
    }
    const int width = int(headings.size());
    writeListHead(sheet, request, head, title, width);
    writeRow(sheet, 3, headings);
    for (int i = 0; i < rows.size(); ++i)
        writeRow(sheet, 4 + i, cells(rows[i]), numbers);
    const Range table{3, 1, 3 + int(rows.size()), width};
    sheet.fill(table, Qt::white);
    sheet.grid(table);
    sheet.setTitleRows(1, 3);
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
        dm, request, prompt, sheet, QStringLiteral("主材发货单"),
        {QStringLiteral("单元"), QStringLiteral("规格"), QStringLiteral("品名"), QStringLiteral("类别"),
         QStringLiteral("总件数"), QStringLiteral("尺寸（毫米）"), QStringLiteral("支数"), QStringLiteral("件数"),
         QStringLiteral("应发件数"), QStringLiteral("实发件数"), QStringLiteral("未发件数")},
        {6, 7},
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
        dm, request, prompt, sheet, QStringLiteral("主材生产下料汇总"),
        {QStringLiteral("颜色"), QStringLiteral("材料规格-厚度"), QStringLiteral("类别"), QStringLiteral("序号"),
         QStringLiteral("生产数据"), QStringLiteral("总档数"), QStringLiteral("支数"), QStringLiteral("主材类别")},
        {5, 6, 7},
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
        dm, request, prompt, sheet, QStringLiteral("配件汇总"),
        kPartsHeadings + QStringList{QStringLiteral("应发个数"), QStringLiteral("未发个数")}, {1, 7},
        [&] { return texts(projectPartsRows(dm, request.projectID, false), kPartsFields + QStringList{"sumuse"}); },
        [&](const QStringList& r) { return r + QStringList{eight}; });
}

SheetOutcome buildPartsSummaryList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet)
{
    return plainList(
        dm, request, prompt, sheet, QStringLiteral("配件汇总"),
        kPartsHeadings + QStringList{QStringLiteral("是否喷粉"), QStringLiteral("用量")}, {1, 8},
        [&] {
            return texts(projectPartsRows(dm, request.projectID, true), kPartsFields + QStringList{"Dusting", "sumuse"});
        },
        same);
}

} // namespace sheets
