#include "ShippingSheets.h"

#include "data/DM.h"
#include "data/ShippingSheetData.h"
#include "prompt/Prompt.h"

namespace sheets {

namespace {

void writeRow(Sheet& s, int row, const QStringList& texts)
{
    for (int i = 0; i < texts.size(); ++i)
        s.setText(row, i + 1, texts[i]);
}

} // namespace

SheetOutcome buildMainShippingList(TDM& dm, const SheetRequest& request, Prompt& prompt, Sheet& sheet)
{
    RecordSet rows;
    try {
        rows = mainShippingRows(dm, request.projectID);
    } catch (const DbError&) {
        prompt.error(kDbErrorText);
        return {false, kDbErrorText, false};
    }
    if (rows.isEmpty()) {
        const QString message = QStringLiteral("没有数据数据!");
        prompt.information(message);
        return {false, message, false};
    }
    sheet.setText(1, 1, QStringLiteral("主材发货单"));
    writeRow(sheet, 2,
             {QStringLiteral("单元"), QStringLiteral("规格"), QStringLiteral("品名"), QStringLiteral("类别"),
              QStringLiteral("总件数"), QStringLiteral("尺寸（毫米）"), QStringLiteral("支数"), QStringLiteral("件数"),
              QStringLiteral("应发件数"), QStringLiteral("实发件数"), QStringLiteral("未发件数")});
    // The blank cells are spaces, as the printed form has them to fill in by hand.
    const QString ten(10, ' '), seven(7, ' ');
    for (int i = 0; i < rows.rowCount(); ++i)
        writeRow(sheet, 3 + i,
                 {ten, rows.text(i, "modename"), rows.text(i, "mainmater"), rows.text(i, "ShapeType"), QString(),
                  rows.text(i, "Size"), rows.text(i, "totalcount"), seven, seven, seven, seven});
    return {};
}

} // namespace sheets
