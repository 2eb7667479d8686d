// The performance of a 100-page score (eight staves a page, two-stave
// systems of about sixty notes a stave) built and written as a MIDI file.
#include "model/common.h"
#include "model/notevalues.h"
#include "playback/performance.h"

#include "benchscores.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

constexpr int pages = 100;
constexpr int stavesperpage = 8;

// Slot 0 stays unused, because the count is raised before it serves as the index. The object takes
// its y from the stave, so r.sy must be set before the first call; the caller fills in the fields
// of its kind through the reference.
sv::Tobjectrecord &add(sv::Tstaverecord &r, uint8_t kind, int16_t x)
{
    sv::Tobjectrecord &o = r.objects[++r.nobj];
    sv::initobjectkind(o, kind);
    o.x = x;
    o.y = r.sy;
    return o;
}

void buildscore(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::resetscore(doc, session);
    sv::Tscore &score = doc.score;
    sv::resetscoreoptions(score.scoreoptions);
    sv::createstavezero(score);
    for (int s = 1; s <= pages * stavesperpage; ++s) {
        sv::Tstaverecord &r = *sv::appendstave(score);
        r.sy = 100 + (s % stavesperpage) * 120;
        r.minx = 25;
        r.maxx = 720;
        r.pagen = static_cast<uint16_t>(1 + (s - 1) / stavesperpage);
        r.lines = 5;
        // Odd staves carry the join, and name, MIDI value and clef go by the same parity, so
        // staves 1 and 2 make the first system, 3 and 4 the next.
        r.join = s % 2 == 1;
        r.midiU = r.midiD = s % 2 ? 1 : 33;
        r.sname = s % 2 ? "Right" : "Left";
        add(r, sv::okclef, 30).clef.clef = s % 2 ? 0 : 1;
        add(r, sv::okkeysig, 50).keysig.ks = 2;
        sv::Tobjectrecord &ts = add(r, sv::oktimesig, 65);
        ts.timesig.top = 4;
        ts.timesig.bot = 4;
        if (s % 2) add(r, sv::oksymbol, 80).sy = 141;
        int16_t x = 80;
        // Every fifth step is a barline, so 75 steps give 60 notes and 15 barlines. Steps of 8
        // from x 80 put the last one at 672, inside maxx.
        for (int k = 0; k < 75; ++k) {
            if (k % 5 == 4) {
                add(r, sv::okbarline, x);
            } else {
                sv::Tobjectrecord &n = add(r, sv::oknote, x);
                // Cycles through the nine values -4 to 4; k = 13 gives 0.
                n.note.p = static_cast<int8_t>(k % 9 - 4);
                n.note.s = 3;
                n.note.d = 3;
                n.note.naccid = 127;
                if (k % 7 == 0) n.note.stac = 1;
            }
            x = static_cast<int16_t>(x + 8);
        }
    }
}

void BM_BuildAndWritePerformance(benchmark::State &state)
{
    svbench::Tbenchdocument bench;
    buildscore(bench.doc, bench.session);
    // The process id keeps two runs at the same time from writing to one file.
    const std::string path = "/tmp/svbench_playback_" + std::to_string(getpid()) + ".mid";
    sv::Tbuildoptions options;
    options.nomessages = true;
    sv::Tperformance made;
    for (auto _ : state) {
        if (!sv::buildmidiwithoutundo(bench.score, path, options, made)) state.SkipWithError("no performance");
        benchmark::DoNotOptimize(made.events.size());
    }
    // The count comes from the last round's performance, as made is used again in each.
    state.counters["events"] = double(made.events.size());
    std::remove(path.c_str());
}
BENCHMARK(BM_BuildAndWritePerformance)->Unit(benchmark::kMillisecond);

// The shared generated score at state.range(0) pages.
void buildandtime(benchmark::State &state, sv::Tbuildoptions options, bool tofile)
{
    // The argument counts pages, so 10 gives 80 staves. The score is built once, before the loop,
    // and is not part of the time.
    svbench::Tbenchdocument bench;
    svbench::buildpagesscore(bench.doc, bench.session, int(state.range(0)) * svbench::stavesperpage);
    const std::string path = "/tmp/svbench_playback_" + std::to_string(getpid()) + ".mid";
    // These two are set on this function's own copy of the options, so callers choose only the
    // range to play.
    options.nomessages = true;
    options.nofile = !tofile;
    sv::Tperformance made;
    for (auto _ : state) {
        if (!sv::buildmidifile(bench.score, path, options, made)) state.SkipWithError("no performance");
        benchmark::DoNotOptimize(made.events.size());
    }
    state.counters["events"] = double(made.events.size());
    std::remove(path.c_str());
}

// Save MIDI of the whole score.
void BM_Playback_MidiExport(benchmark::State &state) { buildandtime(state, sv::Tbuildoptions{}, true); }

// Play, the whole piece: the file the player is given.
void BM_Playback_PlayWhole(benchmark::State &state)
{
    sv::Tbuildoptions o;
    o.rangekind = 4;
    o.continueon = true;
    buildandtime(state, o, true);
}

// Play, one stave: the first stave, on its own.
void BM_Playback_PlayOneStave(benchmark::State &state)
{
    // The range is one stave however long the score is, so the figures for 1 to 500 pages show
    // what the score's length alone costs.
    sv::Tbuildoptions o;
    o.rangekind = 0;
    o.firststave = 1;
    o.laststave = 1;
    buildandtime(state, o, true);
}

BENCHMARK(BM_Playback_MidiExport)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Playback_PlayWhole)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Playback_PlayOneStave)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
