// Drawing one full page of a dense score into the page image: 8 staves in
// two systems of 20 bars each (40 bars), every bar holding two beamed
// quaver pairs, a three-note chord and a crotchet with its accidental.
// A keystroke redraws at most this much, so it should stay well under 5 ms.
#include "../tests/tools/pagesketch.h"
#include "model/presets.h"
#include "render/draw.h"
#include "render/objectdraw.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

constexpr int stavesonpage = 8;
constexpr int barsperstave = 20;

sv::Tobjectrecord &add(sv::Tstaverecord &r, uint8_t kind, int x, int y)
{
    sv::Tobjectrecord &o = r.objects[++r.nobj];
    sv::initobjectkind(o, kind);
    o.x = int16_t(x);
    o.y = y;
    return o;
}

sv::Tobjectrecord &note(sv::Tstaverecord &r, int x, int p, uint8_t d)
{
    sv::Tobjectrecord &o = add(r, sv::oknote, x, r.sy - 4 * p);
    o.note.p = int8_t(p);
    o.note.d = d;
    o.note.s = 3;
    o.note.naccid = int8_t(sv::naccidnone);
    return o;
}

void buildscore()
{
    sv::initpresets();
    sv::resetscore();
    sv::initscoreoptions(sv::scoreoptions);
    sv::pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, false, 0};
    sv::createstavezero();
    for (int s = 1; s <= stavesonpage; ++s) {
        sv::Tstaverecord &r = *sv::appendstave();
        r.sy = 60 + (s - 1) * 110 + (s > 4 ? 40 : 0);
        r.lines = 5;
        r.minx = 20;
        r.maxx = 780;
        r.pagen = 1;
        r.join = s != 4 && s != 8;
        add(r, sv::okclef, 30, r.sy).clef.clef = 0;
        for (int b = 0; b < barsperstave; ++b) {
            const int x = 60 + b * 36;
            const int shift = (b + s) % 5;
            for (int pair = 0; pair < 2; ++pair) {
                sv::Tobjectrecord &q1 = note(r, x + pair * 10, shift - 2, 4);
                const int i1 = r.nobj;
                sv::Tobjectrecord &q2 = note(r, x + pair * 10 + 5, shift + pair, 4);
                q1.note.b_rt = uint8_t(r.nobj);
                q2.note.b_lf = uint8_t(i1);
            }
            for (int p : {-4, -2, 1}) note(r, x + 21, p + shift, 3);
            sv::Tobjectrecord &a = add(r, sv::okaccidental, x + 26, 0);
            a.acc.ap = int8_t(shift - 6);
            a.acc.atyp = 1;
            note(r, x + 29, shift - 6, 3).note.nalink = uint8_t(r.nobj - 1);
            add(r, sv::okbarline, x + 35, r.sy);
        }
    }
}

QSize builtpage()
{
    buildscore();
    return svtool::pageimagesize();
}

struct Page {
    QSize size = builtpage();
    sv::Bitmap image{size.width(), size.height()};
    Page()
    {
        sv::resetdrawstate();
        sv::setrendertargets(&image.canvas(), nullptr, nullptr);
    }
    void draw()
    {
        image.canvas().brush = sv::Brush{0xFFFFFF, sv::BrushStyle::Solid};
        image.canvas().FillRect(0, 0, image.width(), image.height());
        sv::drawpageobjects(1);
    }
};

// The redraw after an edit: chord layouts are computed, the page is drawn.
void BM_DrawDensePage(benchmark::State &state)
{
    Page page;
    page.draw();
    int objects = 0;
    for (int s = 1; s <= sv::stavecount; ++s) objects += sv::staves[s]->nobj;
    for (auto _ : state) {
        page.draw();
        benchmark::DoNotOptimize(page.image.image().constBits());
    }
    state.counters["objects"] = objects;
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_DrawDensePage)->Unit(benchmark::kMillisecond);

// The first drawing of a page: every chord laid out afresh.
void BM_DrawDensePageWithLayout(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        for (int s = 1; s <= sv::stavecount; ++s)
            for (int i = 1; i <= sv::staves[s]->nobj; ++i)
                if (sv::staves[s]->objects[i].typ == sv::oknote) sv::staves[s]->objects[i].note.validated = false;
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
