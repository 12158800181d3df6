#pragma once
// The JSON side of `guardrailctl cutplan`: a group line in, a plan line out.
// Kept apart from the command so that planning a project prints the same lines.
#include "cutting/CuttingPlan.h"

#include <QByteArray>
#include <QJsonObject>

// {"group", "stock": [6000, {"length": 5800, "price": 95}], "kerf", "trim",
// "minRemnant", "timeLimit", "remnants": [{"length", "count"}],
// "pieces": [{"length", "count", "label"}]}. Throws JsonInputError naming the
// key that is missing, of the wrong type or unknown.
cutting::Group readCutGroup(const QJsonObject& o);

// {"bars", "group", "lowerBound", "optimal", "patterns": [{"count", "cuts",
// "remnant", "stock"}], "seconds", "tooLong": [{"count", "label", "length"}]},
// or {"group", "error"} for a group that could not be planned; one compact
// line without the newline, keys sorted as every JSON line of guardrailctl.
QByteArray cutPlanLine(const cutting::Plan& plan);
QByteArray cutErrorLine(const QString& group, const QString& message);
