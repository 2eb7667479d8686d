// Converting a tune book of 500 tunes into score files. With SV_ABC_BOOK set
// the book is also written to that path, so that another program can be
// timed on the same tunes.
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "services/mydialoglib.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// 500 tunes of four lines of eight bars, in varied keys, meters and values.
std::vector<std::vector<std::string>> makebook()
{
    // The fixed seed gives the same book on every run, so timings can be compared.
    std::mt19937 random(500);
    const char *keys[] = {"G", "D", "Am", "Em", "C", "F", "Bb", "A mix", "D dor"};
    // Indexes 0 to 6 are the lower octave and 7 to 13 the upper; the chord below takes one note
    // from each half.
    const char *letters = "CDEFGABcdefgab";
    std::vector<std::vector<std::string>> book;
    for (int n = 1; n <= 500; ++n) {
        // Nine keys are picked by n % 9, so the jigs, at multiples of three, only meet indexes 0,
        // 3 and 6: G, Em and Bb.
        const bool jig = n % 3 == 0;
        // K: stands last because it ends an ABC header; the music lines follow it.
        std::vector<std::string> tune = {
            "X:" + std::to_string(n), "T:Tune number " + std::to_string(n), "C:Trad", "R:" + std::string(jig ? "jig" : "reel"),
            std::string("M:") + (jig ? "6/8" : "4/4"), "L:1/8", "Q:1/4=120", std::string("K:") + keys[n % 9]};
        for (int line = 0; line < 4; ++line) {
            std::string music = line % 2 == 0 ? "|:" : "|";
            for (int bar = 0; bar < 8; ++bar) {
                // Counted in eighths, the L:1/8 unit. A pick too long for what is left falls
                // through to a single note, so each bar fills exactly.
                int left = jig ? 6 : 8;
                while (left > 0) {
                    const int pick = int(random() % 10);
                    if (pick == 0 && left >= 2) {
                        music += '[';
                        music += letters[random() % 7];
                        music += letters[7 + random() % 7];
                        music += "]2";
                        left -= 2;
                    } else if (pick == 1 && left >= 3 && !jig) {
                        music += "(3" + std::string(1, letters[random() % 14]) + letters[random() % 14] +
                                 letters[random() % 14] + " ";
                        // Three notes in the time of two.
                        left -= 2;
                    } else if (pick == 2) {
                        music += std::string(random() % 2 ? "^" : "=") + letters[random() % 14];
                        left -= 1;
                    } else {
                        music += letters[random() % 14];
                        left -= 1;
                    }
                    // A space breaks the beam when 4 or 0 eighths are left: a reel bar splits 4 +
                    // 4, a jig bar 2 + 4. A chord going from 5 to 3 steps over the break.
                    if (left % 4 == 0) music += " ";
                }
                music += bar == 7 ? (line % 2 == 0 ? ":|" : "|]") : "|";
            }
            tune.push_back(music);
        }
        book.push_back(tune);
    }
    return book;
}

// The book is made and dumped ahead of the state loop, so only the conversions are timed.
void BM_ImportBook(benchmark::State &state)
{
    const auto book = makebook();
    if (const char *dump = std::getenv("SV_ABC_BOOK")) {
        std::ofstream out(dump);
        for (const auto &tune : book) {
            for (const auto &line : tune) out << line << "\n";
            // An empty line ends a tune in an ABC file.
            out << "\n";
        }
    }
    QTemporaryDir dir;
    sv::createsuppressedmessages();
    sv::defaultpagesetup = sv::Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    int files = 0;
    for (auto _ : state) {
        for (const auto &tune : book) {
            sv::Tabccharset unsupported;
            sv::Tabcconversion cv;
            std::string path, title;
            if (!sv::importabc(cv, tune, 1, unsupported, path, title, 0.25, dir.path().toStdString()))
                state.SkipWithError("a tune was refused");
            files += !path.empty();
        }
    }
    // The rate multiplies by the iterations and divides by the time: 20 passes in 4 seconds show
    // 2,500 tunes per second.
    state.counters["tunes"] = benchmark::Counter(double(book.size()), benchmark::Counter::kIsIterationInvariantRate);
    benchmark::DoNotOptimize(files);
}
BENCHMARK(BM_ImportBook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
