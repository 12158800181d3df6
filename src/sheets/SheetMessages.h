#pragma once
// Texts the production sheets show, shared by every sheet.
#include "PackingSheet.h"
#include "data/DM.h"
#include "prompt/Prompt.h"

#include <QString>

namespace sheets {

inline const QString kNoBillsText = QStringLiteral("当前没有记录！");
// A file that cannot be written: which file and the system's reason (the
// sheets are written directly, no spreadsheet program is involved).
inline QString exportFailedText(const QString& path, const QString& reason)
{
    return QStringLiteral("导出失败：无法写入文件 %1（%2）").arg(path, reason);
}
inline const QString kHeaderPictureMissingText = QStringLiteral(
    "报表头图片路径不对，或者图片不存在！请在\"辅助下料\"模块中的\"设置\"窗体进行设置");
inline const QString kPictureMissingText = QStringLiteral("图片路径不对，或者图片不存在！");

// Thrown by a sheet's builder when a block without rows ends the sheet; its
// message has been shown.
struct SheetStop {
    QString message;
};

// Runs a builder: a stop or a database error ends the sheet with its message.
template<class Build> SheetOutcome guardedBuild(Prompt& prompt, Build build)
{
    try {
        build();
    } catch (const SheetStop& stop) {
        return {false, stop.message};
    } catch (const DbError&) {
        prompt.error(kDbErrorText);
        return {false, kDbErrorText};
    }
    return {};
}

} // namespace sheets
