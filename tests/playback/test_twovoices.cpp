// A hymn with two parts on each stave, each second part's notes stored a
// few units left of the first part's (where the click put them): the MIDI
// file of the whole score sounds the parts together, as the same hymn with
// its columns exact does, and the bar check measures the bars as they sound.
#include "../support/scoretest.h"
#include "playback/midiservices.h"
#include "playback/performance.h"

#include "documents/openscore.h"
#include "interchange/abcexport.h"
#include "layout/barlengthcheck.h"
#include "model/barerrors.h"
#include "model/objects.h"
#include "services/programstate.h"
#include "smfreader.h"

#include "../model/scorebuilder.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace sv;

const std::string hymn = SV_FIXTURES "/hymn-two-voices-a-stave-voltas-plain.svq";

class Twovoices : public svtest::ScoreTest {
protected:
    QTemporaryDir dir;
    std::string file(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)).toStdString(); }
    void open() { ASSERT_TRUE(readscorefile(doc, session, hymn, false).ok); }
    // Every stem-down note moved onto the stem-up note it stands beside.
    void exactcolumns()
    {
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            Tstaverecord &r = *score.staves[s];
            for (int k = 1; k <= lastobject(r); ++k) {
                Tobjectrecord &o = r.objects[k];
                if (o.typ != oknote || o.note.rest || o.note.s != 1) continue;
                for (int j = 1; j <= lastobject(r); ++j) {
                    const Tobjectrecord &u = r.objects[j];
                    if (u.typ == oknote && !u.note.rest && u.note.s == 0 && u.x >= o.x && u.x - o.x <= 16) {
                        o.x = u.x;
                        break;
                    }
                }
            }
        }
    }
    // (tick, key) of every note sounded, in order.
    static std::vector<std::pair<uint32_t, int>> noteons(const std::string &path)
    {
        std::vector<std::pair<uint32_t, int>> on;
        for (const auto &track : svtest::readsmf(svtest::filebytes(path)).tracks)
            for (const svtest::Smfevent &e : track)
                if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) on.emplace_back(e.tick, e.bytes[1]);
        std::sort(on.begin(), on.end());
        return on;
    }
};

TEST_F(Twovoices, TheScoresMidiFileSoundsEachPartWithTheOther)
{
    open();
    ASSERT_GT(writescoremidifile(score, file("hymn.mid")), 0);
    open();
    exactcolumns();
    ASSERT_GT(writescoremidifile(score, file("exact.mid")), 0);
    const auto heard = noteons(file("hymn.mid")), exact = noteons(file("exact.mid"));
    ASSERT_EQ(exact.size(), 62u) << "four parts, with the repeat";
    EXPECT_EQ(heard, exact);
    // Four parts start together at every beat of a part that moves: never a
    // note alone where two parts of a stave move together.
    std::map<uint32_t, int> atonce;
    for (const auto &[tick, key] : heard) ++atonce[tick];
    EXPECT_EQ(atonce.begin()->second, 4) << "the upbeat's four notes";
}

#ifdef SV_SVMIDI
TEST_F(Twovoices, TheDriverWritesWhatTheExportWrites)
{
    open();
    ASSERT_GT(writescoremidifile(score, file("export.mid")), 0);
    const std::string cmd = std::string(SV_SVMIDI) + " '" + hymn + "' '" + file("driver.mid") + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(svtest::filebytes(file("driver.mid")), svtest::filebytes(file("export.mid")));
}
#endif

// The check measures with the columns the performance hears: within the
// score's proximity the two parts of a stave are one column; with none,
// the lower part's notes follow the upper part's and every bar overflows.
TEST_F(Twovoices, TheBarCheckMeasuresTheBarsAsTheyAreHeard)
{
    for (const auto &[proximity, wrong] : {std::pair{16, false}, std::pair{0, true}}) {
        SCOPED_TRACE(proximity);
        open();
        score.scoreoptions.proximity = uint8_t(proximity);
        bool aborted = false;
        const int32_t errors = checkbarlengths(score, session, 1, score.stavecount, true, aborted, false, 0xFFFF, true);
        if (wrong)
            EXPECT_GT(errors, 0);
        else
            EXPECT_EQ(errors, 0);
        EXPECT_FALSE(aborted);
    }
}

// The ABC export writes each stave's parts as chords where they sound
// together; abc2midi, reading it, finds every bar after the upbeat as long
// as its time signature.
TEST_F(Twovoices, AbcExportWritesEachBarAsLongAsItsTimeSignature)
{
    if (std::system("command -v abc2midi > /dev/null 2>&1") != 0) GTEST_SKIP() << "abc2midi is not installed";
    open();
    {
        std::ofstream out(file("hymn.abc"));
        for (const std::string &line : buildabctext(score, abcexportdefaults(score))) out << line << "\n";
    }
    const std::string cmd = "abc2midi '" + file("hymn.abc") + "' -o '" + file("abc.mid") + "' > '" + file("log") + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream log(file("log"));
    std::string line;
    // Its counts of the bars played again (the repeat from the upbeat) are
    // its own: the bars as written are measured on the first pass.
    bool written = false;
    while (std::getline(log, line)) {
        written = written || line.find("writing MIDI file") != std::string::npos;
        if (line.find("time units") == std::string::npos || line.find("in repeat") != std::string::npos) continue;
        EXPECT_NE(line.find("Bar 0 "), std::string::npos) << "only the upbeat may be short: " << line;
    }
    EXPECT_TRUE(written) << "abc2midi read the tune";
}

} // namespace
