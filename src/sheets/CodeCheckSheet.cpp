#include "CodeCheckSheet.h"

namespace sheets {

QStringList codeCheckColumns()
{
    return {QStringLiteral("序号"), QStringLiteral("规则"), QStringLiteral("位置"), QStringLiteral("实测（mm）"),
            QStringLiteral("限值（mm）"), QStringLiteral("说明")};
}

void buildCodeCheckSheet(const CodeCheckReport& report, Sheet& sheet)
{
    const QStringList columns = codeCheckColumns();
    const int last = int(columns.size());
    const auto line = [&](int row, const QString& text) {
        sheet.setText(row, 1, text);
        sheet.merge({row, 1, row, last});
    };
    line(1, kCodeCheckTitle + QStringLiteral("：") + report.projectName);
    sheet.setRowFont(1, Qt::black, 14);
    line(2, report.settings);
    line(3, QStringLiteral("依据：") + report.sources);

    int row = 4;
    for (int c = 0; c < last; ++c)
        sheet.setText(row, c + 1, columns[c]);
    sheet.fill({row, 1, row, last}, QColor(230, 230, 230));
    sheet.setTitleRows(row, row);
    for (const CodeCheckLine& l : report.lines) {
        ++row;
        sheet.setText(row, 1, l.SuitOrderNum);
        sheet.setText(row, 2, l.rule);
        sheet.setText(row, 3, l.place);
        sheet.setNumber(row, 4, l.value);
        sheet.setNumber(row, 5, l.limit);
        sheet.setText(row, 6, l.text);
    }
    sheet.grid({4, 1, row, last});
    sheet.setHAlign({4, 1, row, 5}, HAlign::Center);

    row += 2;
    if (!report.checksOn)
        line(row++, kChecksOffText);
    else if (report.lines.isEmpty())
        line(row++, kNoFindingsText);
    for (const QString& u : report.unchecked)
        line(row++, QStringLiteral("未能检查：") + u);
}

} // namespace sheets
