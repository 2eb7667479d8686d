// From a key press to the redrawn stave, on a score of 100 pages of 8
// staves: a letter making the pending note, and a letter then Enter
// storing it (undo step, stave drawn again), read against a page draw.
#include "benchscores.h"
#include "benchwindow.h"
#include "window/mdichild.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/programstate.h"
#include "model/session.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <memory>

namespace {

constexpr int pages = 100;
constexpr int stavesperpage = 8;
constexpr uint16_t shownstave = 50 * stavesperpage + 3;

sv::Tobjectrecord &add(sv::Tstaverecord &r, uint8_t kind, int16_t x)
{
    sv::Tobjectrecord &o = r.objects[++r.nobj];
    sv::initobjectkind(o, kind);
    o.x = x;
    o.y = r.sy;
    return o;
}

// Bars of four crotchets with a barline after each, leaving room at the
// end of each stave for the notes typed.
svbench::Tbenchdocument builtscore()
{
    svbench::Tbenchdocument bench;
    sv::Tscore &score = bench.score;
    sv::Tsession &session = bench.session;
    sv::initpresets();
    sv::resetscore(bench.doc, session);
    sv::resetprogramstate();
    session.editmode = session.previouseditmode = sv::emnothing;
    sv::initscoreoptions(score.scoreoptions);
    sv::setstavescale(score, 0.25);
    score.pagesetup = {8.27, 11.69, 0.5, 0.5, 0.6, 0.6, 0, 0.3, 0.3, false, 0};
    sv::createstavezero(score);
    for (int s = 1; s <= pages * stavesperpage; ++s) {
        sv::Tstaverecord &r = *sv::appendstave(score);
        r.sy = 80 + ((s - 1) % stavesperpage) * 150;
        r.minx = 20;
        r.maxx = 840;
        r.miny = r.sy - 40;
        r.maxy = r.sy + 40;
        r.pagen = static_cast<uint16_t>(1 + (s - 1) / stavesperpage);
        r.lines = 5;
        r.midiU = 1;
        add(r, sv::okclef, 30).clef.clef = 0;
        add(r, sv::okkeysig, 55).keysig.ks = 2;
        int16_t x = 90;
        for (int bar = 0; bar < 6; ++bar) {
            for (int n = 0; n < 4; ++n, x += 26) {
                sv::Tobjectrecord &o = add(r, sv::oknote, x);
                o.note.d = 3;
                o.note.p = static_cast<int8_t>((n * 3 + bar) % 9 - 4);
                o.note.s = o.note.p >= 0 ? 1 : 0;
                o.note.naccid = 127;
                o.y = r.sy - 4 * o.note.p;
            }
            add(r, sv::okbarline, x);
            x += 10;
        }
        sv::updatestave(score, session, static_cast<uint16_t>(s));
    }
    return bench;
}

struct Keyentry : svbench::Tbenchwindow {
    Keyentry() : Tbenchwindow(builtscore(), shownstave) {}
};

void BM_LetterToPendingNote(benchmark::State &state)
{
    Keyentry entry;
    entry.held.session.cursorx = 790;
    for (auto _ : state) {
        entry.type(Qt::Key_E, QStringLiteral("e"));
        state.PauseTiming();
        entry.send(Qt::Key_Escape, QStringLiteral("\x1b"));
        state.ResumeTiming();
    }
    state.counters["objects"] = entry.held.score.staves[shownstave]->nobj;
}
BENCHMARK(BM_LetterToPendingNote)->Unit(benchmark::kMicrosecond);

void BM_LetterAndEnterStoreTheNote(benchmark::State &state)
{
    Keyentry entry;
    sv::Tstaverecord &r = *entry.held.score.staves[shownstave];
    const uint8_t before = r.nobj;
    for (auto _ : state) {
        entry.held.session.cursorx = 790;
        entry.type(Qt::Key_E, QStringLiteral("e"));
        entry.type(Qt::Key_Return, QStringLiteral("\r"));
        state.PauseTiming();
        entry.takeback(state, 790, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LetterAndEnterStoreTheNote)->Unit(benchmark::kMicrosecond);

// The same with the window on the screen: the events that follow each key,
// the page's repaint among them, are done before the time stops.
void BM_LetterAndEnterOnTheScreen(benchmark::State &state)
{
    Keyentry entry;
    if (entry.window->activatetimer) entry.window->activatetimer->stop();
    entry.window->resize(1000, 800);
    entry.window->show();
    QCoreApplication::processEvents();
    sv::Tstaverecord &r = *entry.held.score.staves[shownstave];
    const uint8_t before = r.nobj;
    for (auto _ : state) {
        entry.held.session.cursorx = 790;
        entry.keyandevents(Qt::Key_E, QStringLiteral("e"));
        entry.keyandevents(Qt::Key_Return, QStringLiteral("\r"));
        state.PauseTiming();
        entry.takeback(state, 790, before);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LetterAndEnterOnTheScreen)->Unit(benchmark::kMicrosecond);

// The anchor the figures above are read against.
void BM_DrawDensePage(benchmark::State &state) { svbench::drawdensepage(state); }
BENCHMARK(BM_DrawDensePage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
