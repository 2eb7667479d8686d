// Writing and reading a tagged score of 2,000 staves and about 200,000
// objects: bytes per second and objects per second in each direction; and
// opening the same score from a file as the program does (check, read,
// conversions, compaction, tidying).
#include "benchscores.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "layout/drawprep.h"
#include "model/compact.h"
#include "model/session.h"
#include "model/undo.h"
#include "platform/canvas.h"
#include "platform/memory.h"
#include "render/draw.h"
#include "render/objectdraw.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int stavecount = 2000;

void buildscore(sv::Tdocument &doc, sv::Tsession &session, int count = stavecount)
{
    svbench::buildpagesscore(doc, session, count);
}

int64_t objectcount(const sv::Tscore &score)
{
    int64_t n = 0;
    for (int s = 0; s <= score.stavecount; ++s) n += score.staves[s]->nobj;
    return n;
}

const std::string &plaintext()
{
    static const std::string text = [] {
        svbench::Tbenchdocument bench;
        buildscore(bench.doc, bench.session);
        return sv::writepreparedscoretext(bench.score, "bench.svq", sv::Tsavescope::whole(bench.score));
    }();
    return text;
}

std::string writetemporary(const std::string &text)
{
    char name[] = "/tmp/svopenXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("no temporary file");
    close(fd);
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

// A text saved as the program saves: scrambled with a key letter.
std::string scrambled(const std::string &plain)
{
    const std::string name = writetemporary(plain);
    sv::scramblescorefile(name, 'k');
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::remove(name.c_str());
    return s.str();
}

const std::string &scrambledtext()
{
    static const std::string text = scrambled(plaintext());
    return text;
}

// The same kind of score cut to about 10 MB as saved: the size the goal for
// opening names.
const std::string &tenmegabytetext()
{
    static const std::string text = [] {
        svbench::Tbenchdocument bench;
        buildscore(bench.doc, bench.session, int(stavecount * 10e6 / double(scrambledtext().size())));
        return scrambled(
            sv::writepreparedscoretext(bench.score, "bench.svq", sv::Tsavescope::whole(bench.score)));
    }();
    return text;
}

void readonce(sv::Tscore &score, const std::string &text)
{
    const sv::Ttaggedread read = sv::replacewithtaggedscoretext(score, text);
    if (read.status != 0) throw std::runtime_error(read.error);
}

void BM_write(benchmark::State &state)
{
    svbench::Tbenchdocument bench;
    sv::Tscore &score = bench.score;
    buildscore(bench.doc, bench.session);
    const int64_t objects = objectcount(score);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = sv::writepreparedscoretext(score, "bench.svq", sv::Tsavescope::whole(score));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * objects);
    state.counters["objects"] = static_cast<double>(objects);
}

// What is read writes back as the same text, once the reader's own
// normalisations (an unset page number of stave 0 reads as 1) are in it.
void checkroundtrip(sv::Tscore &score, const std::string &text)
{
    const auto scorepart = [](const std::string &t) { return t.substr(t.find("SCORE")); };
    readonce(score, text);
    const std::string first = sv::writepreparedscoretext(score, "bench.svq", sv::Tsavescope::whole(score));
    readonce(score, first);
    if (scorepart(sv::writepreparedscoretext(score, "bench.svq", sv::Tsavescope::whole(score))) !=
        scorepart(first))
        throw std::runtime_error("the score read back differs from the score written");
}

void readbench(benchmark::State &state, const std::string &text)
{
    svbench::Tbenchdocument bench;
    checkroundtrip(bench.score, text);
    int64_t objects = 0;
    for (auto _ : state) {
        readonce(bench.score, text);
        state.PauseTiming();
        objects = objectcount(bench.score);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * objects);
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_readplain(benchmark::State &state)
{
    readbench(state, plaintext());
}

void BM_readscrambled(benchmark::State &state)
{
    readbench(state, scrambledtext());
}

// Opening the scrambled score from a file through the program's one entry.
void BM_open(benchmark::State &state)
{
    const std::string name = writetemporary(scrambledtext());
    svbench::Tbenchdocument bench;
    sv::Tdocument &doc = bench.doc;
    sv::Tsession &session = bench.session;
    doc.journal.levels = 0;
    int64_t objects = 0;
    for (auto _ : state) {
        sv::resetscore(doc, session);
        const sv::Tscoreopening opening = sv::readscorefile(doc, session, name, false);
        if (!opening.ok) throw std::runtime_error("the score did not open");
        state.PauseTiming();
        objects = objectcount(doc.score);
        state.ResumeTiming();
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scrambledtext().size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * objects);
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["staves"] = static_cast<double>(doc.score.stavecount);
}

// The anchor of reading: std::from_chars over every number of the same
// plain text, found by a scan for digits. The reader converts all these
// numbers, and finds the keys and the rest besides.
void BM_fromcharsanchor(benchmark::State &state)
{
    const std::string &text = plaintext();
    int64_t numbers = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        numbers = 0;
        const char *p = text.data(), *const end = p + text.size();
        while (p < end) {
            if ((*p >= '0' && *p <= '9') || *p == '-') {
                int32_t v = 0;
                const auto r = std::from_chars(p, end, v);
                if (r.ec == std::errc()) {
                    sum += v;
                    ++numbers;
                    p = r.ptr;
                    continue;
                }
            }
            ++p;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["numbers"] = static_cast<double>(numbers);
}

// Opening as BM_open, then drawing page 1 into the page image: what the
// user waits for after choosing the file.
void openanddrawpage1(benchmark::State &state, const std::string &text)
{
    const std::string name = writetemporary(text);
    svbench::Tbenchdocument bench;
    sv::Tdocument &doc = bench.doc;
    sv::Tsession &session = bench.session;
    sv::Tscore &score = doc.score;
    doc.journal.levels = 0;
    for (auto _ : state) {
        sv::resetscore(doc, session);
        const sv::Tscoreopening opening = sv::readscorefile(doc, session, name, false);
        if (!opening.ok) throw std::runtime_error("the score did not open");
        const sv::Tpagesetup &p = score.pagesetup;
        sv::Bitmap image(int((p.width - p.leftm - p.rightm) * score.pixelsperinch),
                         int((p.height - p.topm - p.botm) * score.pixelsperinch));
        sv::Bitmap bitmap(1, 1, true);
        sv::resetdrawstate();
        sv::setrendertargets(&image.canvas(), &bitmap.canvas(), nullptr);
        const sv::Tpagelayout laid = sv::layoutpage(score, session, 1);
        sv::drawpageobjects(laid.score(), session, 1);
        sv::setrendertargets(nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(image.image().constBits());
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = double(text.size()) / 1e6;
}

void BM_openanddrawpage1(benchmark::State &state)
{
    openanddrawpage1(state, scrambledtext());
}

void BM_open10mbanddrawpage1(benchmark::State &state)
{
    openanddrawpage1(state, tenmegabytetext());
}

// Compacting every stave of the score when each holds its objects in the
// reverse of drawing order (as a tool that moves objects may leave them):
// the drawing-order sort is the work.
void BM_compactreversed(benchmark::State &state)
{
    svbench::Tbenchdocument bench;
    sv::Tscore &score = bench.score;
    sv::Tsession &session = bench.session;
    buildscore(bench.doc, session);
    for (int s = 1; s <= score.stavecount; ++s) {
        sv::Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k) r.objects[k].x = static_cast<int16_t>(700 - 6 * k);
    }
    std::vector<std::unique_ptr<sv::Tstaverecord>> reversed;
    for (int s = 0; s <= score.stavecount; ++s) reversed.push_back(std::make_unique<sv::Tstaverecord>(*score.staves[s]));
    for (auto _ : state) {
        state.PauseTiming();
        for (int s = 0; s <= score.stavecount; ++s) *score.staves[s] = *reversed[size_t(s)];
        state.ResumeTiming();
        for (int s = 1; s <= score.stavecount; ++s) sv::compactstave(score, session, static_cast<uint16_t>(s), true);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * objectcount(score));
    state.counters["staves"] = static_cast<double>(score.stavecount);
}

// Compacting every stave again when pairs of accidentals share a drawing x
// (as in chords): such pairs exchange at every pass of a stable sort by
// objectorder, so no pass ever finds the stave in order.
void BM_compactsharedaccidentals(benchmark::State &state)
{
    svbench::Tbenchdocument bench;
    sv::Tscore &score = bench.score;
    sv::Tsession &session = bench.session;
    buildscore(bench.doc, session);
    for (int s = 1; s <= score.stavecount; ++s) {
        sv::Tstaverecord &r = *score.staves[s];
        for (int k = 10; k + 1 <= r.nobj; k += 10) {
            const int16_t x = r.objects[k].x;
            for (int a : {k, k + 1}) {
                sv::Tobjectrecord &o = r.objects[a];
                sv::initobjectkind(o, sv::okaccidental);
                o.x = static_cast<int16_t>(x + 10);
                o.y = r.sy;
                o.acc.ap = static_cast<int8_t>(a - k);
                o.acc.atyp = 1;
            }
        }
        sv::compactstave(score, session, static_cast<uint16_t>(s), true);
    }
    std::vector<std::unique_ptr<sv::Tstaverecord>> kept;
    for (int s = 0; s <= score.stavecount; ++s) kept.push_back(std::make_unique<sv::Tstaverecord>(*score.staves[s]));
    for (auto _ : state) {
        state.PauseTiming();
        for (int s = 0; s <= score.stavecount; ++s) *score.staves[s] = *kept[size_t(s)];
        state.ResumeTiming();
        for (int s = 1; s <= score.stavecount; ++s) sv::compactstave(score, session, static_cast<uint16_t>(s), true);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * objectcount(score));
    state.counters["staves"] = static_cast<double>(score.stavecount);
}

int64_t statusbytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field))) * 1024;
    return 0;
}

int64_t residentbytes() { return statusbytes("VmRSS:"); }

// The peak resident set from now on.
void resetpeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
int64_t peakbytes() { return statusbytes("VmHWM:"); }

// Memory the opened score holds above the program's base, against the
// size of its file: 6,000 staves of 100 objects; and the most the process
// held while opening, against what it holds once the score is open.
void BM_memory6000staves(benchmark::State &state)
{
    svbench::Tbenchdocument bench;
    sv::Tdocument &doc = bench.doc;
    sv::Tsession &session = bench.session;
    sv::Tscore &score = doc.score;
    buildscore(doc, session, 6000);
    const std::string name =
        writetemporary(sv::writepreparedscoretext(score, "bench.svq", sv::Tsavescope::whole(score)));
    std::ifstream file(name, std::ios::binary | std::ios::ate);
    const double filesize = double(file.tellg());
    doc.journal.levels = 0;
    double above = 0, peakabove = 0, settled = 0, peak = 0;
    for (auto _ : state) {
        sv::resetscore(doc, session);
        malloc_trim(0);
        const int64_t base = residentbytes();
        resetpeak();
        const sv::Tscoreopening opening = sv::readscorefile(doc, session, name, false);
        if (!opening.ok) throw std::runtime_error("the score did not open");
        settled = double(residentbytes());
        peak = double(peakbytes());
        above = settled - double(base);
        peakabove = peak - double(base);
    }
    sv::resetscore(doc, session);
    std::remove(name.c_str());
    state.counters["fileMB"] = filesize / 1e6;
    state.counters["aboveMB"] = above / 1e6;
    state.counters["ratio"] = above / filesize;
    state.counters["peakMB"] = peak / 1e6;
    state.counters["settledMB"] = settled / 1e6;
    state.counters["peak/settled"] = peak / settled;
    state.counters["peakabove/above"] = peakabove / above;
}

} // namespace

BENCHMARK(BM_write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fromcharsanchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readplain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readscrambled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compactreversed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compactsharedaccidentals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_openanddrawpage1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_open10mbanddrawpage1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memory6000staves)->Unit(benchmark::kMillisecond)->Iterations(1);

// Drawing measures texts: the fonts need the application.
int main(int argc, char **argv)
{
    // As the program starts.
    sv::platform::keepfreedmemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
