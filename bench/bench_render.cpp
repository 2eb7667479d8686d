// Drawing one full page of a dense score into the page image: 8 staves in
// two systems of 20 bars each (40 bars), every bar holding two beamed
// quaver pairs, a three-note chord and a crotchet with its accidental.
// A keystroke redraws at most this much, so it should stay well under 5 ms.
#include "benchscores.h"
#include "model/common.h"
#include "render/draw.h"
#include "render/objectdraw.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

using Page = svbench::Tdensepage;

void BM_DrawDensePage(benchmark::State &state) { svbench::drawdensepage(state); }
BENCHMARK(BM_DrawDensePage)->Unit(benchmark::kMillisecond);

// The first drawing of a page: every chord laid out afresh.
void BM_DrawDensePageWithLayout(benchmark::State &state)
{
    Page page;
    sv::Tscore &score = page.held.score;
    for (auto _ : state) {
        for (int s = 1; s <= score.stavecount; ++s)
            for (int i = 1; i <= score.staves[s]->nobj; ++i)
                if (score.staves[s]->objects[i].typ == sv::oknote) score.staves[s]->objects[i].note.validated = false;
        page.draw();
        benchmark::DoNotOptimize(page.image.image().constBits());
    }
}
BENCHMARK(BM_DrawDensePageWithLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
