// How the cost of each command grows with the score: the generated score of
// 1, 10, 100 and 500 pages (eight staves a page), every command through the
// calls the score window makes for it. BM_DrawDensePage is the anchor: the
// figures are read as page draws of the same run.
#include "benchscores.h"
#include "benchwindow.h"

#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/savescore.h"
#include "documents/scramble.h"
#include "layout/reflowhooks.h"
#include "layout/reflowlib.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/systems.h"
#include "model/undo.h"
#include "platform/memory.h"
#include "playback/performance.h"
#include "print/pdflib.h"
#include "render/draw.h"
#include "services/files.h"
#include "services/programstate.h"
#include "model/session.h"
#include "services/uihooks.h"
#include "window/commands_edit.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <stdexcept>
#include <string>

#include <time.h>
#include <unistd.h>

namespace {

using svbench::stavesperpage;

// Where notes are typed: room after the last bar of every stave.
constexpr int typedx = 700;

void buildpages(sv::Tdocument &doc, sv::Tsession &session, int pages)
{
    sv::initpresets();
    sv::resetprogramstate();
    session.editmode = session.previouseditmode = sv::emnothing;
    svbench::buildpagesscore(doc, session, pages * stavesperpage);
    doc.score.scorepagecount = pages;
}

svbench::Tbenchdocument builtpages(int pages)
{
    svbench::Tbenchdocument bench;
    buildpages(bench.doc, bench.session, pages);
    return bench;
}

// The stave typed on: in the middle page, the first of a system.
uint16_t middlestave(int pages) { return uint16_t(((pages + 1) / 2 - 1) * stavesperpage + 3); }

std::string temporaryname(const char *extension)
{
    return "/tmp/svgrowth_" + std::to_string(getpid()) + extension;
}

// The pages the score reached, for the figures to be read against.
void countpages(benchmark::State &state, const sv::Tscore &score)
{
    state.counters["pages"] = score.stavecount ? score.staves[score.stavecount]->pagen : 0;
    state.counters["staves"] = score.stavecount;
}

// The first build in a process also pays for its lists' memory, fresh from
// the system page by page, and the large scores run one timed iteration
// where the small ones run many: one untimed build first, so that the mean
// is of builds that reuse their memory at every size alike.
template <class Build> void warmup(benchmark::State &state, Build build)
{
    if (!build()) state.SkipWithError("no performance");
}

void BM_Growth_Open(benchmark::State &state)
{
    const svbench::Tbenchdocument bench = builtpages(int(state.range(0)));
    sv::Tdocument &doc = bench.doc;
    sv::Tsession &session = bench.session;
    sv::Tscore &score = doc.score;
    const std::string name = temporaryname(".svq");
    {
        const std::string text = sv::writepreparedscoretext(score, "bench.svq", sv::Tsavescope::whole(score));
        std::FILE *f = std::fopen(name.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) throw std::runtime_error("no file");
        std::fclose(f);
        sv::scramblescorefile(name, 'k');
    }
    doc.journal.levels = 0;
    for (auto _ : state) {
        sv::resetscore(doc, session);
        const sv::Tscoreopening opening = sv::readscorefile(doc, session, name, false);
        if (!opening.ok) state.SkipWithError("the score did not open");
    }
    countpages(state, score);
    state.counters["bytes"] = double(sv::filesize64(name));
    std::remove(name.c_str());
}

void BM_Growth_Save(benchmark::State &state)
{
    const svbench::Tbenchdocument bench = builtpages(int(state.range(0)));
    sv::Tscore &score = bench.score;
    sv::Tsession &session = bench.session;
    const std::string name = temporaryname(".svq");
    for (auto _ : state)
        if (!sv::savescoredispatch(score, session, name, sv::Tsavescope::whole(score), false,
                                   score.scoreoptions.fileformat))
            state.SkipWithError("the score was not saved");
    countpages(state, score);
    state.counters["bytes"] = double(sv::filesize64(name));
    std::remove(name.c_str());
}

// Save as MIDI: the whole piece with its repeats.
void BM_Growth_MidiExport(benchmark::State &state)
{
    const svbench::Tbenchdocument bench = builtpages(int(state.range(0)));
    sv::Tscore &score = bench.score;
    const std::string name = temporaryname(".mid");
    sv::Tbuildoptions options;
    options.rangekind = 4;
    options.repeats = true;
    options.nomessages = true;
    warmup(state, [&] { return sv::buildmidiwithoutundo(score, name, options); });
    sv::Tperformance made;
    for (auto _ : state)
        if (!sv::buildmidiwithoutundo(score, name, options, made)) state.SkipWithError("no performance");
    countpages(state, score);
    state.counters["events"] = double(made.events.size());
    std::remove(name.c_str());
}

// The play window's build of its file: from the first system on to the
// end, or the one stave typed on.
void playbench(benchmark::State &state, bool whole)
{
    const int pages = int(state.range(0));
    const svbench::Tbenchdocument bench = builtpages(pages);
    sv::Tscore &score = bench.score;
    sv::Tsession &session = bench.session;
    session.currentstave = middlestave(pages);
    const std::string name = temporaryname(".MID");
    sv::Tbuildoptions o;
    o.pickupshift = false;
    o.tempo = score.scoreoptions.tempo;
    o.rangekind = whole ? 4 : 0;
    o.continueon = whole;
    o.nomessages = true;
    o.firststave = o.laststave = session.currentstave;
    if (whole) sv::systemextent(score, 1, o.firststave, o.laststave);
    warmup(state, [&] { return sv::buildmidifile(score, name, o); });
    sv::Tperformance made;
    for (auto _ : state)
        if (!sv::buildmidifile(score, name, o, made)) state.SkipWithError("no performance");
    countpages(state, score);
    state.counters["events"] = double(made.events.size());
    std::remove(name.c_str());
}

void BM_Growth_PlayWhole(benchmark::State &state) { playbench(state, true); }

void BM_Growth_PlayOneStave(benchmark::State &state) { playbench(state, false); }

// Takes the scheme next to the present layout's, with more systems.
struct Chooser : sv::Treflowdialogs {
    int choosescheme(const sv::Tscore &, const sv::Treflowchoice &choice, int &chosen) override
    {
        chosen = choice.selected >= 1 ? choice.selected - 1 : choice.schemes.size() > 1 ? 1 : 0;
        return 1;
    }
};

// The Reflow command on the score as built, each time afresh.
void BM_Growth_Reflow(benchmark::State &state)
{
    Chooser chooser;
    sv::installreflowdialogs(&chooser);
    const svbench::Tbenchdocument bench;
    sv::Tdocument &doc = bench.doc;
    sv::Tsession &session = bench.session;
    const sv::Tscore &score = doc.score;
    int64_t bars = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildpages(doc, session, int(state.range(0)));
        state.ResumeTiming();
        if (sv::reflowscore(doc, session, score.stavescale, score.staves[1]->maxx) < 0)
            state.SkipWithError("the reflow was refused");
    }
    // The bars the reflow moved, counted again on its result.
    bars = sv::collectscorebars(doc.score, session).count;
    sv::installreflowdialogs(nullptr);
    countpages(state, score);
    state.counters["bars"] = double(bars);
}

// The Reflow command as the user gives it: chosen from the menu of a window
// open and shown at the first page, a scheme taken, and the window's redraws and the
// events after them done before the time stops.
void BM_ReflowInWindow(benchmark::State &state)
{
    const int pages = int(state.range(0));
    Chooser chooser;
    const sv::Tscore *score = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        {
            svbench::Tbenchwindow shown(builtpages(pages), 1);
            sv::TMDIChild &window = *shown.window;
            if (window.activatetimer) window.activatetimer->stop();
            window.resize(1000, 800);
            window.show();
            QCoreApplication::processEvents();
            sv::installreflowdialogs(&chooser);
            const int before = shown.held.score.stavecount;
            QAction *reflowitem = window.action(QStringLiteral("acReflow"));
            if (!reflowitem || !reflowitem->isEnabled()) state.SkipWithError("no Reflow in the menu");
            state.ResumeTiming();
            reflowitem->trigger();
            QCoreApplication::processEvents();
            state.PauseTiming();
            sv::installreflowdialogs(nullptr);
            score = &shown.held.score;
            if (score->stavecount == before || window.shownpage != 1) state.SkipWithError("the score was not reflowed");
            countpages(state, *score);
        }
        state.ResumeTiming();
    }
}

// The print form's PDF of one page, the middle one.
void BM_Growth_PdfPage(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const svbench::Tbenchdocument bench = builtpages(pages);
    sv::Tscore &score = bench.score;
    sv::Tsession &session = bench.session;
    sv::resetdrawstate();
    sv::Tuihooks quiet;
    sv::installuihooks(&quiet);
    const std::string name = temporaryname(".pdf");
    const int page = (pages + 1) / 2;
    for (auto _ : state)
        if (!sv::exportpdf(score, session, name, "Bench", page, page)) state.SkipWithError("no PDF");
    sv::installuihooks(nullptr);
    countpages(state, score);
    state.counters["bytes"] = double(sv::filesize64(name));
    std::remove(name.c_str());
}

// The keys, typed into the window on the middle page.
struct Typing : svbench::Tbenchwindow {
    explicit Typing(int pages) : Tbenchwindow(builtpages(pages), middlestave(pages)) {}
    void letter()
    {
        held.session.cursorx = typedx;
        type(Qt::Key_E, QStringLiteral("e"));
    }
    void enter() { type(Qt::Key_Return, QStringLiteral("\r")); }
    int objects() const { return held.score.staves[stave]->nobj; }
};

void BM_Growth_Letter(benchmark::State &state)
{
    Typing typing(int(state.range(0)));
    const sv::Tscore &score = typing.held.score;
    for (auto _ : state) {
        typing.letter();
        state.PauseTiming();
        typing.send(Qt::Key_Escape, QStringLiteral("\x1b"));
        state.ResumeTiming();
    }
    countpages(state, score);
}

void BM_Growth_LetterEnter(benchmark::State &state)
{
    Typing typing(int(state.range(0)));
    const sv::Tscore &score = typing.held.score;
    const int before = typing.objects();
    for (auto _ : state) {
        typing.letter();
        typing.enter();
        state.PauseTiming();
        typing.takeback(state, typedx, before);
        state.ResumeTiming();
    }
    countpages(state, score);
}

double threadcpums()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The first note stored in a window just opened on the score. The mean
// hides the first Enter of the process, which may pay for what later ones
// reuse: "first" is its own CPU time, the first iteration's.
void BM_Growth_FirstLetterEnter(benchmark::State &state)
{
    const int pages = int(state.range(0));
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Typing typing(pages);
            const int before = typing.objects();
            state.ResumeTiming();
            const double start = threadcpums();
            typing.letter();
            typing.enter();
            const double spent = threadcpums() - start;
            state.PauseTiming();
            if (first) state.counters["first"] = spent;
            first = false;
            if (typing.objects() != before + 1) state.SkipWithError("the note was not stored");
            countpages(state, typing.held.score);
        }
        state.ResumeTiming();
    }
}

// Undo of a stored note, as the Undo command does it: the page drawn again.
void BM_Growth_Undo(benchmark::State &state)
{
    Typing typing(int(state.range(0)));
    const sv::Tscore &score = typing.held.score;
    const int before = typing.objects();
    for (auto _ : state) {
        state.PauseTiming();
        typing.letter();
        typing.enter();
        if (typing.objects() != before + 1) state.SkipWithError("the note was not stored");
        state.ResumeTiming();
        sv::acUndoExecute(*typing.window);
        state.PauseTiming();
        if (typing.objects() != before) state.SkipWithError("the note was not undone");
        state.ResumeTiming();
    }
    countpages(state, score);
}

void BM_DrawDensePage(benchmark::State &state) { svbench::drawdensepage(state); }

void pagecounts(benchmark::internal::Benchmark *b)
{
    for (int pages : {1, 10, 100, 500}) b->Arg(pages);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_DrawDensePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Growth_Open)->Apply(pagecounts);
BENCHMARK(BM_Growth_Letter)->Apply(pagecounts);
BENCHMARK(BM_Growth_LetterEnter)->Apply(pagecounts);
BENCHMARK(BM_Growth_FirstLetterEnter)->Apply(pagecounts)->Iterations(5);
BENCHMARK(BM_Growth_Undo)->Apply(pagecounts);
BENCHMARK(BM_Growth_Save)->Apply(pagecounts);
BENCHMARK(BM_Growth_MidiExport)->Apply(pagecounts);
BENCHMARK(BM_Growth_PlayWhole)->Apply(pagecounts);
BENCHMARK(BM_Growth_PlayOneStave)->Apply(pagecounts);
BENCHMARK(BM_Growth_Reflow)->Apply(pagecounts)->Iterations(3);
BENCHMARK(BM_Growth_PdfPage)->Apply(pagecounts);
BENCHMARK(BM_ReflowInWindow)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window and the fonts need the application.
int main(int argc, char **argv)
{
    // As the program starts.
    sv::platform::keepfreedmemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
