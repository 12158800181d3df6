#pragma once
// The dimensioned division diagram: a bill's piece drawn to scale on A4 or
// A3 landscape from the engine's own geometry (DiagramGeometry), with
// dimension lines for the overall length, the margins, each bay, the column
// positions, and in a detail of the first bay the standpipe or glass
// positions and the punch positions; under it the caption and a table of the
// bill's cuts. Written as PDF or SVG, or painted on a printer.
#include "GuardrailLayout.h"

#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

// One straight piece, or one segment of a corner piece, as the engine laid it out.
struct DiagramPiece {
    LayoutInput input;
    GuardrailLayout layout;
    double startX = 0;            // millimetres from the left end of the whole piece
    bool cornerSegment = false;   // drawn with the corner segment's geometry
    QString label;                // "第二段 序号 1*2" above a corner segment
};

// One cut of the bill: a stored result row.
struct DiagramCut {
    QString category;   // 扶手, 立柱, ...
    QString model;
    QString colour;
    QString length;     // as stored ("1025", or "1025x810" for glass)
    qint64 perSet = 0;  // count in one set
    qint64 total = 0;   // count × 榀数
};

struct DiagramPage {
    QString title;           // project, order number, size
    QStringList captions;    // the stored caption line(s)
    QStringList notes;       // hole values, and what could not be drawn
    QList<DiagramPiece> pieces;
    QList<DiagramCut> cuts;
};

// The paper and the scales a page is drawn at (1:scale).
struct DiagramSheet {
    QPageSize::PageSizeId paper = QPageSize::A4;
    int scale = 1;         // the whole piece
    int detailScale = 1;   // the first bay of each piece
    bool detailBeside = false; // the details stand right of the piece, not under it
    QSizeF size() const;   // landscape, millimetres
    QString paperName() const;
};

// The smallest standard scale (1:1, 1:2, 1:5, 1:10, 1:20, 1:25, 1:50 …) at
// which `length` × `height` millimetres fit into `width` × `room`.
int fittingScale(double length, double height, double width, double room);

// A4 when the piece fits there with its bays at least 8 mm wide, else A3.
DiagramSheet chooseSheet(const DiagramPage& page);

// Paints one page on a landscape sheet whose top left corner is the painter's origin.
void paintDiagramPage(QPainter& painter, const DiagramPage& page, const DiagramSheet& sheet);

// Every page on its own sheet of the device (a PDF writer or a printer).
// False when the device cannot be painted on.
bool paintDiagramPages(QPagedPaintDevice& device, const QList<DiagramPage>& pages);

// The pages as one PDF file, or as one SVG drawing with the pages one under
// the other. An empty error is success.
QString writeDiagramPdf(const QList<DiagramPage>& pages, const QString& path);
QString writeDiagramSvg(const QList<DiagramPage>& pages, const QString& path);
