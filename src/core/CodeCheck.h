#pragma once
// The building-code check of a piece: its finished height, the clear gaps of
// its infill and the opening under its lowest member, measured on the
// engine's geometry (never on its captions) and compared with the rules the
// project's settings select. A corner piece is checked segment by segment.
#include "core/CodeRules.h"
#include "core/DivisionDiagram.h"
#include "core/GuardrailLayout.h"

#include <QList>
#include <QRectF>
#include <QString>

struct CornerPassResult;

struct CodeFinding {
    CodeRuleKind rule = CodeRuleKind::Height;
    QString what;        // the measure: "护栏高度", "竖杆净间距", ...
    double value = 0;    // measured, millimetres to one decimal
    double limit = 0;    // millimetres
    QString reason;      // the rule's reason: "住宅防攀爬"
    int segment = 0;     // corner segment (1-based); 0 for a straight piece
    QString place;       // "第1～2档", "第二段 第1档", "全长"

    // Where the offending gap lies in the first bay it occurs in
    // (millimetres, the piece's top left at 0, y down), repeated `repeats`
    // times `pitch` apart along the piece. Empty for the height.
    QList<QRectF> areas;
    qint64 repeats = 0;
    double pitch = 0;

    // "竖杆净间距 118 mm，超过 110 mm（住宅防攀爬）"
    QString text() const;
};

// The findings of one straight piece or corner segment from its geometry in
// millimetres (DiagramGeometry::of(in, g, 1), or the corner segment's).
// Nothing when the checks are off.
QList<CodeFinding> checkPiece(const DiagramGeometry& geometry, const CodeSettings& settings,
                              const CodeRuleSet& rules = nationalCodeRules(), int segment = 0);
// A straight piece.
QList<CodeFinding> checkStraightPiece(const LayoutInput& in, const GuardrailLayout& g, const CodeSettings& settings,
                                      const CodeRuleSet& rules = nationalCodeRules());
// Every segment a corner pass computed, in order.
QList<CodeFinding> checkCornerPiece(const CornerPassResult& pass, const CodeSettings& settings,
                                    const CodeRuleSet& rules = nationalCodeRules());

// The marks of the findings on a diagram drawn at `scale` millimetres per
// pixel with the piece (segment `segment`'s start for a corner) at `origin`
// in pixels; only what lands within [0, width).
QList<QRectF> findingMarks(const QList<CodeFinding>& findings, int scale, QPointF origin, double width);
// The marks on the corner diagram (DrawScale), each segment at its start.
QList<QRectF> cornerFindingMarks(const QList<CodeFinding>& findings, const CornerPassResult& pass, double width);
