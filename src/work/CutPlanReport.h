#pragma once
// How a project's cutting plan is shown: the texts of a group's row and of a
// pattern, and the plan as a sheet (one block per group) for .xlsx export.
#include "ProjectCutting.h"
#include "sheets/Workbook.h"

#include <QString>
#include <QStringList>

// "6000: 2400 ×2 + 1070 ×1, 余料 117"; a bar of the offcut stock is marked
// "(余料)" after its length.
QString patternText(const cutting::Pattern& pattern);
// The suit order numbers cut on this pattern, distinct, in order of the cuts.
QString patternLabels(const cutting::Pattern& pattern);
// The suit order numbers cut at one position, distinct.
QString cutLabelText(const cutting::Cut& cut);
// "最优", or how far the plan may be from the best one ("差 1 支", or in
// per cent of the bound when the plan minimised length or cost).
QString boundText(const cutting::Plan& plan);
// Share of the bars' length that is neither a piece nor a reusable remnant.
double wastePercent(const cutting::Plan& plan);
// Reusable remnants the plan leaves (bars of patterns whose remnant is kept).
int reusableRemnants(const cutting::Plan& plan);
int pieceCount(const cutting::Group& group);
// "6500 ×2 (7,8)" per piece that fits no stock length, joined by "; ".
QString tooLongText(const cutting::Plan& plan);
// Plain number text: 2400, 117.5 (never an exponent).
QString lengthText(double length);

// The columns of a group's row (类别, 型号, 颜色, 件数, 新料支数, 余料支数,
// 下界, 最优/差距, 废料率, 可用余料, 超长件) and a group's cells; a group that
// could not be planned shows its error in the last column.
const QStringList& cutGroupHeader();
QStringList cutGroupCells(const ProjectCutGroup& group, const cutting::Plan& plan);

inline const QString kCutPlanTitle = QStringLiteral("开料优化");

// Title and settings, then per group a row of its figures and one row per
// pattern (方案, 支数, 序号).
sheets::Sheet cutPlanSheet(const ProjectCutPlan& plan, const QString& projectName, const cutting::Settings& settings);
