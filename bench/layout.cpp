// Recompute + redraw of a 20 m straight piece, as the editor does on every
// Enter: layout, summary, caption, drawing on the editor's one canvas.
#include "core/DivisionDiagram.h"
#include "core/MainMaterSummary.h"
#include "core/WorkedExample.h"
#include "ui/feeding/DiagramView.h"
#include "ui/feeding/EditorParts.h"
#include "work/StraightWork.h"

#include <QGuiApplication>
#include <QTabWidget>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

LayoutInput twentyMetres(bool glass, bool doubleColumns)
{
    LayoutInput in = workedInput();
    in.Guardraillen = 20000;
    in.Standpipetype = glass ? 1 : 0;
    in.ColumnIsTwo = doubleColumns;
    in.removedColumns = "3";
    return in;
}

void recomputeAndRedraw(benchmark::State& state)
{
    const LayoutInput in = twentyMetres(state.range(0) != 0, state.range(1) != 0);
    DiagramCanvas canvas; // allocated once, as in the editor
    GuardrailLayout g;
    for (auto _ : state) {
        if (!AccountingGuardrail(in, g))
            state.SkipWithError("layout failed");
        const MainMaterSummary summary = loadMainMaterSummary(in, g);
        drawGuardrail(canvas, in, g);
        benchmark::DoNotOptimize(summary);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}

// The longest piece with bays of 10 mm and removal lists of 10 000 characters:
// the lists are read once per drawing, not once per column or standpipe.
void redrawWithLongRemovalLists(benchmark::State& state)
{
    LayoutInput in = workedInput();
    in.Guardraillen = 100000;
    in.ColumnMaxSpace = 9;
    in.ColumnWidth = 1;
    in.standpipeWidth = 1;
    in.StandPipeSpace = 4;
    const QString list = QString(10000, QLatin1Char('9'));
    in.removedColumns = in.replacedBays = in.replacedStandpipes = list;
    DiagramCanvas canvas;
    GuardrailLayout g;
    if (!AccountingGuardrail(in, g))
        state.SkipWithError("layout failed");
    for (auto _ : state) {
        drawGuardrail(canvas, in, g);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}

// The straight editor's Enter on a 20 m piece, window and all: the
// computation with its summary rows and caption, the drawing on the editor's
// one canvas, and the repaint of what its diagram view shows (the part of the
// 20000-pixel canvas inside the window).
void editorRecomputeAndRedraw(benchmark::State& state)
{
    StraightWork work; // its canvas is allocated once, as in the editor
    work.in = twentyMetres(state.range(0) != 0, false);
    work.setModel(kHandrailCategory, "1", work.in.HandrailWidth, 50);
    work.setModel(kColumnCategory, "2", work.in.ColumnWidth);
    work.setModel(kCrosspieceCategory, "3", work.in.CrosspieceWidth);
    work.setModel(kStandpipeCategory, "4", work.in.standpipeWidth);
    work.setPickerTexts({"H1-50x50", "C1-50x50", "X1-40x20", "S1-20x20", "G8"});
    const bool glass = state.range(0) != 0;
    if (glass)
        work.setGlass("5", "8");
    work.setSwitches(true, false, true, true, glass, false);
    work.setTexts("20000", "1100", QString());
    QWidget window;
    DiagramView* view = nullptr;
    QTabWidget* page = diagramPage(&window, [&work]() -> const QImage& { return work.canvas(); }, &view);
    page->resize(1000, 300);
    window.resize(1000, 300);
    window.show();
    for (auto _ : state) {
        if (const QString problem = work.compute(); !problem.isEmpty())
            state.SkipWithError("the piece does not compute");
        benchmark::DoNotOptimize(work.summaryRows());
        work.draw();
        view->repaint();
    }
}

} // namespace

BENCHMARK(editorRecomputeAndRedraw)
    ->ArgNames({"glass"})
    ->Args({0})
    ->Args({1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(redrawWithLongRemovalLists)->Unit(benchmark::kMillisecond);

BENCHMARK(recomputeAndRedraw)
    ->ArgNames({"glass", "double"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
