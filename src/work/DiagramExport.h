#pragma once
// The dimensioned division diagrams of bills, as the workspace prints or
// exports them and `guardrailctl diagram` writes them: one page per straight
// bill and one per corner piece (every segment on it), in order-number order,
// drawn from the stored bill through the engine's own computation, with the
// stored caption and cut rows.
#include "core/DimensionedDiagram.h"

#include <QList>
#include <QString>

class TDM;

// The pages of these bills; a corner piece comes once, wherever one of its
// rows is named. Bills that no longer exist are left out. Throws DbError.
QList<DiagramPage> billDiagramPages(TDM& dm, const QList<int>& detailBillIDs);
// The pages of every bill of the project. Throws DbError.
QList<DiagramPage> projectDiagramPages(TDM& dm, int projectID);

struct DiagramExportResult {
    bool written = false;
    int pages = 0;
    QString message;   // what the user is told
};

// Writes the pages as PDF (a name ending in .pdf) or SVG (.svg).
DiagramExportResult writeDiagramFile(const QList<DiagramPage>& pages, const QString& path);

inline const QString kDiagramSuffixText = QStringLiteral("分栏图文件名须以 .pdf 或 .svg 结尾");
inline const QString kDiagramWrittenText = QStringLiteral("分栏图已导出（%1 页）：%2");
