#pragma once
// The 合规检查 report of a project as a workbook sheet: the settings and the
// standards it was checked against, then one row per finding.
#include "Workbook.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sheets {

struct CodeCheckLine {
    QString SuitOrderNum;
    QString rule;      // the rule's caption: 高度, 净间距, 底部空隙
    QString place;
    double value = 0;  // millimetres
    double limit = 0;
    QString text;      // the finding as the editor names it
};

struct CodeCheckReport {
    QString projectName;
    QString settings;     // "建筑用途：住宅　临空高度：< 24 m"
    QString sources;      // the standards of the rule set
    bool checksOn = true;
    QList<CodeCheckLine> lines;
    QStringList unchecked; // bills whose stored inputs no longer compute: "序号 3：message"
};

inline const QString kCodeCheckTitle = QStringLiteral("合规检查");
inline const QString kNoFindingsText = QStringLiteral("没有发现不符合建筑规范的下料单");
inline const QString kChecksOffText = QStringLiteral("本工程未启用合规检查");

// The table's column captions, shared with the report window.
QStringList codeCheckColumns();

void buildCodeCheckSheet(const CodeCheckReport& report, Sheet& sheet);

} // namespace sheets
