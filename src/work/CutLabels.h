#pragma once
// A label for every cut piece (打印标签): project, order number, category,
// model, colour, length, bar and position on the bar, with a QR code of the
// same fields. One label per page of the label's size, so a label printer
// takes the PDF as it is; the printer and the PDF get the same drawing.
#include "ProjectCutting.h"

#include <QSizeF>
#include <QString>
#include <vector>

class QPagedPaintDevice;
class TDM;

struct PieceLabel {
    QString project;
    QString suit;          // 序号
    QString category;
    QString model;
    QString colour;
    double length = 0;
    int bar = 0;           // the bar of its group, from 1 in cutting order
    int bars = 0;          // bars in the group
    int position = 0;      // the piece's place on its bar, from 1 at the trimmed end
};

// Every piece of the plan in cutting order: group by group, bar by bar, the
// pieces of a bar in the order they are cut (longest first).
std::vector<PieceLabel> pieceLabels(const ProjectCutPlan& plan, const QString& projectName);

// What the QR code holds: one "name:value" line per field.
QString pieceLabelCode(const PieceLabel& label);

// Paints the labels on the device, one per page; the device's pages are set
// to `sizeMm` with no margins. False when it cannot be painted on or a QR
// code cannot be made.
bool printPieceLabels(QPagedPaintDevice& device, const std::vector<PieceLabel>& labels, QSizeF sizeMm);

// The smallest and largest label sides accepted, in millimetres.
inline constexpr double kMinLabelSide = 20, kMaxLabelSide = 300;

struct LabelFileResult {
    bool written = false;
    int pages = 0;
    QString message;       // why not, when not written
};
// Writes the labels to a PDF at `path`.
LabelFileResult writePieceLabelsPdf(const QString& path, const std::vector<PieceLabel>& labels, QSizeF sizeMm);

// The labels of the project's confirmed plan or, with `freshPlan`, of a
// plan made now with the stored settings (nothing confirmed, the offcut
// stock untouched), written to a PDF of the stored label size. Throws DbError.
LabelFileResult writeProjectLabels(TDM& dm, int projectID, bool freshPlan, const QString& path);

inline const QString kNoConfirmedPlanText = QStringLiteral("该工程还没有确认的开料方案");
inline const QString kNoLabelsText = QStringLiteral("开料方案中没有需要贴标签的工件");
