// PDF export of a 100-page score: time and bytes per page.
#include "benchscores.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/session.h"
#include "platform/canvas.h"
#include "print/pagerender.h"
#include "print/pdflib.h"
#include "render/draw.h"
#include "services/files.h"
#include "services/uihooks.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int pages = 100;

// Four staves a page, each with a title text, boxes and lines across it.
void makescore(sv::Tdocument &doc, sv::Tsession &session)
{
    // The reset has to come first, since everything set after it would be lost, and stave zero is
    // made before the staves that carry the music are appended.
    sv::resetscore(doc, session);
    sv::Tscore &score = doc.score;
    sv::createstavezero(score);
    sv::setstavescale(score, 0.27);
    score.pagesetup = sv::Tpagesetup{8.27, 11.69, 0.6, 0.6, 0.6, 0.6, 0, 0, 0, false, 0};
    score.scorefonts[1] = sv::Tscorefont{true, "Times New Roman", 14, 0, 0, 0};
    for (int p = 1; p <= pages; ++p) {
        // The four staves of a page stand 180 apart, at 80, 260, 440 and 620.
        for (int k = 0; k < 4; ++k) {
            sv::Tstaverecord *r = sv::appendstave(score);
            r->sy = 80 + 180 * k;
            r->lines = 5;
            r->pagen = static_cast<uint16_t>(p);
            // The count is raised before it is used as the index, so the first object goes into
            // slot 1 and nobj is also the index of the last one.
            auto add = [&](uint8_t kind, int x, int y) -> sv::Tobjectrecord & {
                sv::Tobjectrecord &o = r->objects[++r->nobj];
                sv::initobjectkind(o, kind);
                o.x = static_cast<int16_t>(x);
                o.y = y;
                return o;
            };
            sv::Tobjectrecord &t = add(sv::oktext, 40, r->sy - 40);
            t.text.font = 1;
            t.text.text = "Allegro";
            for (int line = -2; line <= 2; ++line) {
                sv::Tobjectrecord &l = add(sv::okline, 20, r->sy + 8 * line);
                l.line.relx = 700;
                l.line.ldep = 1;
            }
            // Sixteen boxes, at x 60 to 660. The term x % 3 runs 0, 1, 2 as x goes 60, 100, 140,
            // so they sit at sy - 4, sy and sy + 4 in turn.
            for (int x = 60; x < 700; x += 40) {
                sv::Tobjectrecord &b = add(sv::okdrawobject, x, r->sy - 4 + (x % 3) * 4);
                b.draw.dtyp = 3;
                b.draw.solid = true;
                b.draw.p1x = 10;
                b.draw.p1y = 7;
            }
        }
    }
    score.scorepagecount = pages;
}

void BM_PdfExport100Pages(benchmark::State &state)
{
    sv::ensureguiapplication();
    sv::initpresets();
    sv::resetdrawstate();
    svbench::Tbenchdocument bench;
    makescore(bench.doc, bench.session);
    // The hooks are installed by address, so they must be taken out again before this local object
    // goes out of scope.
    sv::Tuihooks quiet;
    sv::installuihooks(&quiet);
    const std::string name = QDir::temp().filePath(QStringLiteral("bench_pdf.pdf")).toStdString();
    int64_t size = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Only the export is summed here; the file size is read after the clock stops.
        const auto start = std::chrono::steady_clock::now();
        sv::exportpdf(bench.score, bench.session, name, "Bench", 1, pages);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        size = sv::filesize64(name);
    }
    // Three rounds taking 1.5 s together give 1500 / (100 * 3) = 5 ms a page.
    state.counters["ms_per_page"] = seconds * 1000 / (static_cast<double>(pages) * state.iterations());
    state.counters["bytes_per_page"] = static_cast<double>(size) / pages;
    sv::installuihooks(nullptr);
    // Setting SV_BENCH_KEEP to anything, even to nothing, keeps the file for a look at it.
    if (!std::getenv("SV_BENCH_KEEP")) std::remove(name.c_str());
}
BENCHMARK(BM_PdfExport100Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
