// Reflow music on a score of about 100 pages: 500 systems of a treble and a
// bass stave, six bars of four notes each, a tie into every system's third
// bar, and a hairpin across a barline. The whole command is timed:
// checks, preparation, schemes, rebuild, repairs, tidying and repagination.
// Users wait for this one; it should stay well under a second.
#include "benchscores.h"
#include "layout/pagination.h"
#include "layout/reflowhooks.h"
#include "layout/reflowlib.h"
#include "model/document.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/undo.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int systems = 500;
constexpr int barspersystem = 6;

sv::Tobjectrecord &add(sv::Tstaverecord &r, uint8_t kind, int x, int y)
{
    sv::Tobjectrecord &o = r.objects[++r.nobj];
    sv::initobjectkind(o, kind);
    o.x = int16_t(x);
    o.y = y;
    return o;
}

void buildscore(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::resetscore(doc, session);
    sv::Tscore &score = doc.score;
    sv::initscoreoptions(score.scoreoptions);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, false, 0};
    sv::setstavescale(score, 0.3);
    score.scoreoptions.platewidth = 800;
    score.scoreoptions.lsg = 30;
    sv::createstavezero(score);
    int y = 60;
    for (int sys = 0; sys < systems; ++sys) {
        for (int i = 0; i < 2; ++i) {
            sv::Tstaverecord &r = *sv::appendstave(score);
            r.sy = y;
            y += i == 0 ? 80 : 110;
            r.lines = 5;
            r.minx = 20;
            r.maxx = 780;
            r.pagen = uint16_t(1 + sys / 7);
            r.join = i == 0;
            r.sname = i == 0 ? "Treble" : "Bass";
            add(r, sv::okclef, 40, r.sy).clef.clef = uint8_t(i);
            add(r, sv::okkeysig, 70, r.sy).keysig.ks = 1;
            if (sys == 0) {
                sv::Tobjectrecord &t = add(r, sv::oktimesig, 95, r.sy);
                t.timesig.top = 4;
                t.timesig.bot = 4;
            }
            int tiefrom = 0;
            for (int b = 0; b < barspersystem; ++b) {
                const int x = 120 + b * 110;
                for (int k = 0; k < 4; ++k) {
                    // The first note of the third bar repeats the last of the second.
                    const int p = b == 2 && k == 0 ? (sys + 3 + 6) % 9 - 4 : (sys + b * 3 + k * 2) % 9 - 4;
                    sv::Tobjectrecord &n = add(r, sv::oknote, x + 8 + k * 24, r.sy - 4 * p);
                    n.note.p = int8_t(p);
                    n.note.d = 3;
                    n.note.s = 3;
                    n.note.naccid = int8_t(sv::naccidnone);
                    if (i == 0 && b == 1 && k == 3) tiefrom = r.nobj;
                    if (i == 0 && b == 2 && k == 0) {
                        n.note.t_lf = uint8_t(tiefrom);
                        r.objects[tiefrom].note.t_rt = uint8_t(r.nobj);
                    }
                }
                if (i == 0) add(r, sv::okbarline, x + 106, r.sy);
            }
            if (i == 1) add(r, sv::okhairpin, 250, r.sy + 40).hairpin.hwid = 140;
        }
    }
}

// Takes the scheme next to the present layout's, with more systems.
struct Chooser : sv::Treflowdialogs {
    int choosescheme(const sv::Tscore &, const sv::Treflowchoice &choice, int &chosen) override
    {
        chosen = choice.selected >= 1 ? choice.selected - 1 : choice.schemes.size() > 1 ? 1 : 0;
        return 1;
    }
};

void BM_ReflowHundredPages(benchmark::State &state)
{
    sv::initpresets();
    Chooser chooser;
    sv::installreflowdialogs(&chooser);
    svbench::Tbenchdocument bench;
    sv::Tdocument &doc = bench.doc;
    sv::Tsession &session = bench.session;
    const sv::Tscore &score = doc.score;
    int64_t pages = 0, bars = 0, staves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildscore(doc, session);
        state.ResumeTiming();
        const int32_t scheme = sv::reflowscore(doc, session, 0.3, score.staves[1]->maxx);
        if (scheme < 0) state.SkipWithError("the reflow was refused");
        pages = score.scorepagecount;
        staves = score.stavecount;
    }
    // The bars the reflow moved, counted again on its result.
    bars = sv::collectscorebars(doc.score, session).count;
    sv::installreflowdialogs(nullptr);
    state.counters["pages"] = double(pages);
    state.counters["bars"] = double(bars);
    state.counters["staves"] = double(staves);
}
BENCHMARK(BM_ReflowHundredPages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

} // namespace

BENCHMARK_MAIN();
