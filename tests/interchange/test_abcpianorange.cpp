// Every key of the piano under every clef code, saved, exported by the
// driver as the editor exports it and played by abc2midi: each note sounds
// at the pitch the program itself plays it at. An octave mark one step off,
// or a clef that carries over to the next line, shows here.
#if defined(SV_SVABC) && defined(SV_SVMIDI)
#include "../model/scorebuilder.h"
#include "../playback/smfreader.h"

#include "documents/readwrite.h"
#include "model/pitch.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace sv;

class Abcpianorange : public svtest::ScoreTest {};

// The pitches of a MIDI file's notes in the order they start.
std::vector<int> playedpitches(const std::string &midi)
{
    const svtest::Smffile f = svtest::readsmf(svtest::filebytes(midi));
    std::vector<std::pair<uint32_t, int>> on;
    for (const auto &track : f.tracks)
        for (const auto &e : track)
            if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) on.emplace_back(e.tick, e.bytes[1]);
    std::stable_sort(on.begin(), on.end(), [](auto &a, auto &b) { return a.first < b.first; });
    std::vector<int> pitches;
    for (auto &n : on) pitches.push_back(n.second);
    return pitches;
}

TEST_F(Abcpianorange, EveryKeyUnderEveryClefPlaysAtItsPitch)
{
    // A stave without a clef plays as treble, whatever clef the line before had.
    const std::vector<uint8_t> clefs = {cleftreble, clefbass, clefalto, cleftenor, clefnone, clefperc1, clefperc2, clefgrand};
    if (std::system("command -v abc2midi > /dev/null 2>&1") != 0) GTEST_SKIP() << "abc2midi (scripts/deps.sh)";
    // Each clef in turn, A0 to C8 rising by a semitone, eleven crotchets a
    // stave, one bar each so that a sharp holds for its own note only.
    std::vector<int> wanted;
    for (const uint8_t clef : clefs) {
        std::vector<std::pair<int, bool>> keys;   // position, sharp
        for (int p = -60; p <= 60; ++p) {
            const int white = int(std::lround(pitchtomidinote(int8_t(p), clef, 0, 0, 0, 0)));
            for (const bool sharp : {false, true}) {
                const int pitch = white + (sharp ? 1 : 0);
                if (pitch < 21 || pitch > 108) continue;
                if (sharp && pitchtomidinote(int8_t(p + 1), clef, 0, 0, 0, 0) <= float(pitch)) continue;
                keys.emplace_back(p, sharp);
                wanted.push_back(pitch);
            }
        }
        ASSERT_EQ(keys.size(), 88u) << int(clef);
        for (size_t i = 0; i < keys.size(); i += 11) {
            Tstaverecord &r = addstave();
            add(r, okclef, 20, r.sy).clef.clef = clef;
            Tobjectrecord &ts = add(r, oktimesig, 50, r.sy);
            ts.timesig.top = 1;
            ts.timesig.bot = 4;
            for (size_t j = i; j < i + 11; ++j) {
                const int x = 100 + 80 * int(j - i);
                if (keys[j].second) {
                    Tobjectrecord &a = add(r, okaccidental, x - 12, r.sy);
                    a.acc.ap = int8_t(keys[j].first);
                    a.acc.atyp = 1;
                }
                addnote(r, x, keys[j].first, 3);
                add(r, okbarline, x + 40, r.sy);
            }
        }
    }
    QTemporaryDir dir;
    const std::string file = dir.filePath("keys.svq").toStdString(), abc = dir.filePath("keys.abc").toStdString(),
                      ours = dir.filePath("ours.mid").toStdString(), theirs = dir.filePath("theirs.mid").toStdString();
    writepreparedscorefile(score, file, Tsavescope::whole(score));
    ASSERT_EQ(std::system((std::string(SV_SVMIDI) + " " + file + " " + ours + " > /dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(playedpitches(ours), wanted) << "the program's own performance";
    ASSERT_EQ(std::system((std::string(SV_SVABC) + " --export " + file + " " + abc + " > /dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system(("abc2midi " + abc + " -o " + theirs + " > /dev/null 2>&1").c_str()), 0);
    const std::vector<int> played = playedpitches(theirs);
    ASSERT_EQ(played.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(played[i], wanted[i]) << "clef " << int(clefs[i / 88]) << ", key " << i % 88 + 1;
}

TEST_F(Abcpianorange, AStaveWithoutAKeySignaturePlaysInC)
{
    if (std::system("command -v abc2midi > /dev/null 2>&1") != 0) GTEST_SKIP() << "abc2midi (scripts/deps.sh)";
    struct Case {
        const char *what;
        bool together;   // the two staves form one system
    };
    for (const Case c : {Case{"the next line", false}, Case{"the stave below", true}}) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        // F above middle C's octave, in D major and then under no key signature.
        Tstaverecord &upper = addstave(c.together);
        add(upper, okclef, 20, upper.sy).clef.clef = cleftreble;
        add(upper, okkeysig, 40, upper.sy).keysig.ks = 2;
        addnote(upper, 100, 4, 3);
        add(upper, okbarline, 300, upper.sy);
        Tstaverecord &lower = addstave();
        add(lower, okclef, 20, lower.sy).clef.clef = cleftreble;
        if (c.together) addnote(lower, 100, 4, 3).note.rest = true;
        addnote(lower, c.together ? 200 : 100, 4, 3);
        if (!c.together) add(lower, okbarline, 300, lower.sy);
        QTemporaryDir dir;
        const std::string file = dir.filePath("keys.svq").toStdString(), abc = dir.filePath("keys.abc").toStdString(),
                          ours = dir.filePath("ours.mid").toStdString(),
                          theirs = dir.filePath("theirs.mid").toStdString();
        writepreparedscorefile(score, file, Tsavescope::whole(score));
        ASSERT_EQ(std::system((std::string(SV_SVMIDI) + " " + file + " " + ours + " > /dev/null 2>&1").c_str()), 0);
        ASSERT_EQ(playedpitches(ours), (std::vector<int>{78, 77})) << "the program's own performance";
        ASSERT_EQ(std::system((std::string(SV_SVABC) + " --export " + file + " " + abc + " > /dev/null 2>&1").c_str()),
                  0);
        ASSERT_EQ(std::system(("abc2midi " + abc + " -o " + theirs + " > /dev/null 2>&1").c_str()), 0);
        EXPECT_EQ(playedpitches(theirs), (std::vector<int>{78, 77}));
    }
}

} // namespace
#endif
