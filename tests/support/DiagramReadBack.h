#pragma once
// What a dimensioned diagram must say, from the engine's geometry, and the
// texts an SVG file says.
#include "core/GuardrailLayout.h"

#include <QSet>
#include <QString>

// The texts of the <text> elements of an SVG file, trimmed.
QSet<QString> svgTexts(const QString& path);
// All of them in document order, joined: a line of mixed scripts is written
// as several elements, one per run.
QString svgJoinedText(const QString& path);

// The dimension values (one decimal, shortest text) of a straight piece as
// the engine lays it out: length, height, margins, bay width, column
// centres, and the first bay's standpipe gaps, punch positions and standpipe
// length, or its glass clearance, width and height.
QSet<QString> expectedDimensions(const LayoutInput& in);
