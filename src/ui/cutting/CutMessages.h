#pragma once
// Texts of the cutting windows.
#include <QString>

inline const QString kNoPlanYetText = QStringLiteral("请先计算开料方案");
inline const QString kNothingToCutText = QStringLiteral("该工程没有需要开料的主材");
inline const QString kPlanCancelledText = QStringLiteral("已取消计算，只显示已算完的分组");
inline const QString kConfirmPlanText = QStringLiteral("确认开料方案后将从余料库存中取出所用余料，并存入可用余料，确定吗?");
inline const QString kPlanAlreadyConfirmedText = QStringLiteral("该开料方案已确认，请重新计算");
inline const QString kNotPlannedText = QStringLiteral("未计算");
inline const QString kSettingsSavedText = QStringLiteral("设置已保存");
inline const QString kCutExportedText = QStringLiteral("开料方案已导出到：%1");
inline const QString kCutExportFailedText = QStringLiteral("导出失败：%1");
// "%1" is the box's caption.
inline const QString kNotANumberText = QStringLiteral("%1必须是不小于0的数字");
inline const QString kNotPositiveText = QStringLiteral("%1必须是大于0的数字");
inline const QString kNotACountText = QStringLiteral("%1必须是大于0的整数");
// "%1 %2": the category and model of the row.
inline const QString kBadStockText = QStringLiteral("%1 %2 的定尺长度或单价不对：长度用逗号分开，单价与长度一一对应");
inline const QString kConfirmDeleteRemnantText = QStringLiteral("删除操作是不可逆的、确定要删除选择的记录吗?");
inline const QString kNoRecordText = QStringLiteral("当前没有记录");
// Shown above the offcut stock and the cutting settings of a user without the base-data right.
inline const QString kWorkshopDataReadOnlyText =
    QStringLiteral("只读：余料库存和开料设置是全车间共用的，修改需要“基础数据维护”权限");
inline const QString kConfirmBeforeLabelsText = QStringLiteral("请先确认开料方案，再打印标签");
// "%1" is the box's caption.
inline const QString kLabelSideText = QStringLiteral("%1必须是20到300之间的数字");
