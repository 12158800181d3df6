// Recompute + redraw of a 20 m straight piece, as the editor does on every
// Enter: layout, summary, caption, drawing on the editor's one canvas.
#include "core/DivisionDiagram.h"
#include "core/MainMaterSummary.h"
#include "core/WorkedExample.h"

#include <QGuiApplication>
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

} // namespace

BENCHMARK(redrawWithLongRemovalLists)->Unit(benchmark::kMillisecond);

BENCHMARK(recomputeAndRedraw)
    ->ArgNames({"glass", "double"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
