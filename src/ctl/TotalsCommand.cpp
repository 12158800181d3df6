#include "Ctl.h"

#include "data/Lookups.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The text totals as numbers; an empty sum is 0.
double number(const QString& text)
{
    return text.isEmpty() ? 0.0 : text.toDouble();
}
} // namespace

// totals --project ID: the project totals of the packing sheet as one JSON object.
int cmdTotals(CtlContext& ctx, const CtlArgs& a)
{
    // authorize() has checked that the project exists and is the user's.
    const ProjectTotals t = projectTotals(ctx.dm(), a.intValue("project"));
    const QJsonObject totals{
        {"getTotalMeters", t.totalMeters},
        {"getTotalInputLength", t.totalInputLength},
        {"getTotalSurface", t.totalSurface},
        {"getTotalWeight", t.totalWeight},
        {"getGuardrailSets", number(t.guardrailSets)},
        {"getHandrailPieces", number(t.handrailPieces)},
        {"getColumnTotal", number(t.columnTotal)},
        {"getBayTotal", number(t.bayTotal)},
        {"getCrosspiecePieces", number(t.crosspiecePieces)},
        {"getHoleTotal", number(t.holeTotal)},
        {"getStandpipeTotal", number(t.standpipeTotal)},
    };
    printLine(QJsonDocument(totals).toJson(QJsonDocument::Compact));
    return 0;
}
