#pragma once
// A cutting plan on paper or on screen: each pattern's bar drawn to scale
// with its pieces' lengths and order numbers, and the whole plan printed
// page by page (a header per group, patterns continued over pages). Painting
// is in the device's own units with fonts in points, so a 1200-dpi printer
// gets the same sizes on paper as a PDF.
#include "ProjectCutting.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QPagedPaintDevice;

// Sizes of one pattern's row, in the painter's units.
struct CutBarStyle {
    double textHeight = 20;   // the pattern's text line above the bar
    double barHeight = 34;
    QFont text;               // the text line and the lengths
    QFont small;              // order numbers inside the bar
};

// Paints one pattern into `row` (its width stands for `scaleLength` mm): the
// text line, then the bar with the trim, each piece with its length and order
// numbers (shortened with "…" where the piece is too narrow), the kerfs and
// the remnant (green when it is kept).
void paintCutPattern(QPainter& painter, const QRectF& row, const cutting::Pattern& pattern,
                     const cutting::Settings& settings, double scaleLength, const CutBarStyle& style);

// The longest bar of the patterns, so that all bars of a group share a scale.
double longestStock(const std::vector<cutting::Pattern>& patterns);

// Prints the plan on the device's pages as they are laid out (a PDF writer
// with no margins, or a printer painting the full page): title and settings,
// then per group its header (category, model, colour, bars, lower bound,
// waste …) and every pattern, a new page whenever the next row does not fit.
// False when the device cannot be painted on.
bool printCutPlan(QPagedPaintDevice& device, const ProjectCutPlan& plan, const QString& projectName,
                  const cutting::Settings& settings);
