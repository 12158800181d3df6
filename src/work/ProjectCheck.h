#pragma once
// The checks a project passes before it is stored, the same for 增加工程,
// 修改工程 and `guardrailctl project add`.
#include "data/Projects.h"

#include <QString>

// Which input a refusal names.
enum class ProjectField { None, Name, EndDate, Description, Remark };

// The message for a project that cannot be stored (empty when it can): a
// name that is empty after trimming, a text too long or with control
// characters, a delivery date before the order date.
QString projectProblem(const NewProject& p, ProjectField* field = nullptr);

inline const QString kProjectNameEmptyText = QStringLiteral("工程名称不能为空");
inline const QString kDeliveryBeforeOrderText = QStringLiteral("工程发货日期不能早于工程下单日期");
