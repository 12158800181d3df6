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

// A sum as the packing sheet shows it: 15 significant digits, so that the
// error of adding up many lengths (744.5279999999999) is not printed.
double asShown(double sum)
{
    return QString::number(sum, 'g', 15).toDouble();
}

// Kilograms as the packing sheet shows them: two decimals.
double kilograms(double sum)
{
    return QString::number(sum, 'f', 2).toDouble();
}
} // namespace

// totals --project ID: the project totals of the packing sheet as one JSON object.
int cmdTotals(CtlContext& ctx, const CtlArgs& a)
{
    // authorize() has checked that the project exists and is the user's.
    const ProjectTotals t = projectTotals(ctx.dm(), a.intValue("project"));
    const QJsonObject totals{
        {"getTotalMeters", asShown(t.totalMeters)},
        {"getTotalInputLength", asShown(t.totalInputLength)},
        {"getTotalSurface", asShown(t.totalSurface)},
        {"getTotalWeight", kilograms(t.totalWeight)},
        {"getGuardrailSets", number(t.guardrailSets)},
        {"getHandrailPieces", number(t.handrailPieces)},
        {"getColumnTotal", number(t.columnTotal)},
        {"getBayTotal", number(t.bayTotal)},
        {"getCrosspiecePieces", number(t.crosspiecePieces)},
        {"getHoleTotal", number(t.holeTotal)},
        {"getStandpipeTotal", number(t.standpipeTotal)},
    };
    printJson(totals);
    return 0;
}
