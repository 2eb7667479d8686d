#include "../support/scoretest.h"
#include "playback/performance.h"

#include "operations/playbackprep.h"

#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "model/objectgroups.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "model/tempo.h"
#include "operations/texttypes.h"
#include "playback/tracks.h"
#include "services/programstate.h"
#include "smfreader.h"
#include "../support/stavebytes.h"

#include <array>
#include <map>
#include <set>
#include <cmath>
#include <random>
#include <tuple>
#include <utility>

#include "../model/scorebuilder.h"

#include <filesystem>
#include <functional>

namespace {
using Svmidi = svtest::Scoretest;
using Temperaments = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

struct Heard {
    int key;
    uint32_t on, off;
    int velocity;
    bool operator==(const Heard &) const = default;
};

class Performance : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        score.scoreoptions.fullbarrest = 1; // a semibreve rest fills a bar
        path = (std::filesystem::temp_directory_path() / "svtest_performance.mid").string();
    }
    void TearDown() override
    {
        std::filesystem::remove(path);
        ScoreTest::TearDown();
    }
    static Tobjectrecord &note(Tstaverecord &st, int x, int p = -6, uint8_t d = 3)
    {
        Tobjectrecord &o = addnote(st, x, p, d);
        o.note.s = 0;
        return o;
    }
    static Tobjectrecord &rest(Tstaverecord &st, int x, uint8_t d)
    {
        Tobjectrecord &o = addnote(st, x, 0, d);
        o.note.rest = true;
        return o;
    }
    static Tobjectrecord &barline(Tstaverecord &st, int x, uint8_t type = 0)
    {
        Tobjectrecord &b = add(st, okbarline, x, st.sy);
        b.barline.btyp = type;
        return b;
    }
    static void timesig(Tstaverecord &st, int x, uint8_t top, uint8_t bot)
    {
        Tobjectrecord &t = add(st, oktimesig, x, st.sy);
        t.timesig.top = top;
        t.timesig.bot = bot;
    }
    // A C minim at x 40 alternating with a G minim at x 70, stems up: the
    // stave's first two objects.
    static void twochordtremolo(Tstaverecord &st, uint8_t strokes)
    {
        Tobjectrecord &first = note(st, 40, -6, 2);
        Tobjectrecord &second = note(st, 70, -2, 2);
        first.note.b_rt = 2;
        second.note.b_lf = 1;
        second.note.btrem = true;
        second.note.tbars = strokes;
    }
    // An absolute tempo mark (crotchet = bpm), or a percentage one (tetyp 2).
    static Tobjectrecord &tempomark(Tstaverecord &st, int x, int bpm, uint8_t tetyp = 0)
    {
        Tobjectrecord &m = add(st, oktempo, x, st.sy - 30);
        m.tempo.tetyp = tetyp;
        m.tempo.tdur = 3;
        if (tetyp == 2) m.tempo.tpercent = int16_t(bpm);
        else m.tempo.tbpm = int16_t(bpm);
        return m;
    }
    static Tobjectrecord &symbol(Tstaverecord &st, int x, uint8_t sy, int y)
    {
        Tobjectrecord &o = add(st, oksymbol, x, y);
        o.sy = sy;
        return o;
    }
    Tbuildoptions options() const
    {
        Tbuildoptions o;
        o.tempo = 120;
        o.nomessages = false;
        return o;
    }
    // What the last build made.
    Tperformance made;
    // Every note heard in the file written, in time order.
    std::vector<Heard> heard(const Tbuildoptions &o)
    {
        EXPECT_TRUE(buildmidifile(score, path, o, made));
        svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
        std::vector<Heard> notes;
        for (const auto &track : f.tracks)
            for (const svtest::Smfevent &e : track) {
                const uint8_t kind = e.bytes[0] & 0xF0;
                if (kind == 0x90 && e.bytes[2] > 0) notes.push_back({e.bytes[1], e.tick, 0, e.bytes[2]});
                if (kind == 0x80)
                    for (auto it = notes.rbegin(); it != notes.rend(); ++it)
                        if (it->key == e.bytes[1] && it->off == 0 && it->on <= e.tick) {
                            it->off = e.tick;
                            break;
                        }
            }
        std::stable_sort(notes.begin(), notes.end(), [](const Heard &a, const Heard &b) { return a.on < b.on; });
        return notes;
    }
    std::vector<uint32_t> onsets(const Tbuildoptions &o)
    {
        std::vector<uint32_t> v;
        for (const Heard &h : heard(o)) v.push_back(h.on);
        return v;
    }
    std::string path;
};

TEST_F(Performance, ArticulationSetsTheSoundingLength)
{
    Tstaverecord &a = addstave();
    note(a, 50);
    note(a, 80).note.stac = 1;
    note(a, 110).note.stac = 2;
    note(a, 140).note.emp = 1;
    note(a, 170).note.legato = true;
    std::vector<uint32_t> lengths;
    for (const Heard &h : heard(options())) lengths.push_back(h.off - h.on);
    // 0.9479 x 96, 0.625 x 96, 0.3125 x 96, then a tenuto and a legato crotchet whole.
    EXPECT_EQ(lengths, (std::vector<uint32_t>{91, 60, 30, 96, 96}));
}

TEST_F(Performance, TiesSumAndPitchesFollowTheClef)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &first = note(a, 50);
    note(a, 80);
    first.note.t_rt = 2;
    a.objects[2].note.t_lf = 1;
    note(a, 110, -5);
    std::vector<Heard> h = heard(options());
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].on, 0u);
    EXPECT_EQ(h[0].off, 187u); // two crotchets less the gap of the last
    EXPECT_EQ(h[1].on, 192u);
    EXPECT_EQ(h[1].key, h[0].key + 2);
}

// E flat tied into the next system, where six sharps spell it D sharp.
TEST_F(Performance, ATieIntoTheNextSystemFindsItsPitchSpeltAnotherWay)
{
    Tstaverecord &a = addstave();
    add(a, okkeysig, 20, a.sy).keysig.ks = 0;
    Tobjectrecord &flat = add(a, okaccidental, 40, a.sy);
    flat.acc.ap = 3;
    flat.acc.atyp = -1;
    note(a, 50, 3).note.t_rt = 255;
    Tstaverecord &b = addstave();
    add(b, okkeysig, 20, b.sy).keysig.ks = 6;
    note(b, 50, 2).note.t_lf = 255;
    note(b, 80, -6);
    std::vector<Heard> h = heard(options());
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].key, 75);
    EXPECT_EQ(h[0].off - h[0].on, 187u) << "two crotchets less the gap of the last";
    EXPECT_EQ(h[1].on, 192u);
}

// Unnamed soprano and bass in two systems: the bass's tie across the break
// goes on in the bass stave, not in the soprano's above it, and the bass
// sounds both crotchets.
TEST_F(Performance, AnUnnamedLowerPartTiesAcrossTheBreakIntoItsOwnStave)
{
    for (int system = 0; system < 2; ++system) {
        note(addstave(true), 50, 0);
        Tstaverecord &bass = addstave(false);
        add(bass, okclef, 20, bass.sy).clef.clef = clefbass;
        note(bass, 50, 0).note.t_lf = system == 1 ? 255 : 0;
        if (system == 0) bass.objects[2].note.t_rt = 255;
        else note(bass, 80, 0);
    }
    std::map<int, std::vector<std::pair<uint32_t, uint32_t>>> bykey;
    for (const Heard &n : heard(options())) bykey[n.key].push_back({n.on, n.off});
    using Spans = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(bykey[71], (Spans{{0, 91}, {96, 187}}));
    EXPECT_EQ(bykey[50], (Spans{{0, 187}, {192, 283}})) << "the tied crotchets sound as one";
    EXPECT_EQ(bykey.size(), 2u);
}

TEST_F(Performance, BarRestsAndPickups)
{
    Tstaverecord &a = addstave();
    timesig(a, 20, 4, 4);
    note(a, 40);          // a crotchet upbeat
    barline(a, 60);
    note(a, 80, -6, 1);   // a semibreve
    barline(a, 120);
    rest(a, 140, 1);      // a full bar's rest
    barline(a, 180);
    barline(a, 240);      // an empty bar keeps its time
    note(a, 260);
    EXPECT_EQ(onsets(options()), (std::vector<uint32_t>{0, 96, 96 + 384 * 3}));
    Tbuildoptions shifted = options();
    shifted.pickupshift = true;
    // Shifted by the upbeat's missing three crotchets the first downbeat is on bar 2.
    EXPECT_EQ(onsets(shifted), (std::vector<uint32_t>{288, 384, 384 + 384 * 3}));
}

TEST_F(Performance, RepeatsAndSecondTimeBars)
{
    Tstaverecord &a = addstave();
    note(a, 40, -6);
    barline(a, 60, 2);
    note(a, 80, -5);
    Tobjectrecord &first = add(a, okline, 100, a.sy - 20);
    first.line.relx = 40;
    first.line.legdir = 1;
    first.line.wend = 2;
    note(a, 120, -4);
    barline(a, 150, 3);
    Tobjectrecord &second = add(a, okline, 160, a.sy - 20);
    second.line = first.line;
    note(a, 180, -3);
    std::vector<Heard> h = heard(options());
    std::vector<std::pair<int, uint32_t>> v;
    for (const Heard &n : h) v.push_back({n.key - h[0].key, n.on / 96});
    // A B C | B D: the second-time bar follows the repeated B at once.
    EXPECT_EQ(v, (std::vector<std::pair<int, uint32_t>>{{0, 0}, {2, 1}, {4, 2}, {2, 3}, {5, 4}}));
    Tbuildoptions plain = options();
    plain.repeats = false;
    EXPECT_EQ(heard(plain).size(), 4u);
}

TEST_F(Performance, ASecondPartEndingInARepeatRepeatsFromTheFirstEnd)
{
    // A :| B :|  (AABB, no repeat start anywhere)
    Tstaverecord &a = addstave();
    note(a, 40, -6);
    barline(a, 60, 3);
    note(a, 80, -5);
    barline(a, 100, 3);
    std::vector<int> keys;
    const std::vector<Heard> h = heard(options());
    for (const Heard &n : h) keys.push_back(n.key - h[0].key);
    EXPECT_EQ(keys, (std::vector<int>{0, 0, 2, 2}));
}

TEST_F(Performance, AGroupOfGraceNotesTakesItsTimeFromItsNote)
{
    Tstaverecord &a = addstave();
    timesig(a, 20, 4, 4);
    Tobjectrecord &g1 = note(a, 60, -4, 4);  // two beamed small quavers before a crotchet
    Tobjectrecord &g2 = note(a, 70, -3, 4);
    g1.note.nsize = g2.note.nsize = 1;
    g1.note.b_rt = 3;
    g2.note.b_lf = 2;
    note(a, 80, -6);
    note(a, 110, -5);
    const std::vector<Heard> h = heard(options());
    std::vector<int> keys;
    for (const Heard &n : h) keys.push_back(n.key - h[2].key);
    ASSERT_EQ(keys, (std::vector<int>{4, 5, 0, 2}));
    EXPECT_EQ(h[0].on, 0u);
    EXPECT_GT(h[1].on, h[0].on);
    EXPECT_GT(h[2].on, h[1].on);
    EXPECT_EQ(h[3].on, 96u);  // the group takes nothing from the bar
}

// Every written grace sounds, before the notes it leads to, whatever the
// shape of the group or of what follows it. Keys from C4, ticks of 96 a
// crotchet at 120 a minute.
TEST_F(Performance, EveryWrittenGraceSoundsBeforeWhatItLeadsTo)
{
    struct Tcase {
        const char *what;
        std::vector<std::array<int, 4>> objects; // x, stave position, duration code, 0 note 1 small 2 rest
        std::vector<std::pair<int, uint32_t>> heard;  // key, onset
    };
    const Tcase cases[] = {
        {"a grace before a chord leads every note of it",
         {{60, -2, 4, 1}, {80, -6, 3, 0}, {80, -4, 3, 0}, {110, -5, 3, 0}},
         {{7, 0}, {0, 48}, {4, 48}, {2, 96}}},
        {"a chord of small notes sounds together",
         {{60, -2, 4, 1}, {60, 0, 4, 1}, {80, -6, 3, 0}, {110, -5, 3, 0}},
         {{7, 0}, {11, 0}, {0, 48}, {2, 96}}},
        {"small crotchets no beam joins sound in turn",
         {{60, -2, 3, 1}, {70, -1, 3, 1}, {80, -6, 3, 0}, {110, -5, 3, 0}},
         {{7, 0}, {9, 16}, {0, 32}, {2, 96}}},
        {"graces before a rest sound in its time",
         {{60, -2, 4, 1}, {70, -1, 4, 1}, {80, 0, 3, 2}, {110, -5, 3, 0}},
         {{7, 0}, {9, 16}, {2, 96}}},
        {"a grace chord before a chord",
         {{60, -2, 4, 1}, {60, 0, 4, 1}, {80, -6, 3, 0}, {80, -4, 3, 0}, {110, -5, 3, 0}},
         {{7, 0}, {11, 0}, {0, 48}, {4, 48}, {2, 96}}},
    };
    for (const Tcase &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        timesig(a, 20, 4, 4);
        for (const auto &o : c.objects) {
            Tobjectrecord &n = note(a, o[0], o[1], uint8_t(o[2]));
            n.note.nsize = o[3] == 1 ? 1 : 0;
            n.note.rest = o[3] == 2;
        }
        std::vector<std::pair<int, uint32_t>> got;
        for (const Heard &h : heard(options())) got.push_back({h.key - 60, h.on});
        std::sort(got.begin(), got.end(), [](const auto &p, const auto &q) {
            return std::tie(p.second, p.first) < std::tie(q.second, q.first);
        });
        EXPECT_EQ(got, c.heard);
    }
}

TEST_F(Performance, AnOverfullFirstBarIsNoPickup)
{
    Tstaverecord &a = addstave();
    timesig(a, 20, 2, 4);
    note(a, 40);
    note(a, 60);
    note(a, 80);            // three crotchets in a 2/4 bar
    barline(a, 100);
    note(a, 120);
    Tbuildoptions shifted = options();
    shifted.pickupshift = true;
    EXPECT_EQ(onsets(shifted), (std::vector<uint32_t>{0, 96, 192, 288}));
}

// The first note after the first barline may stand in the next system: a
// first system of one bar. Crotchets in 4/4.
TEST_F(Performance, AFirstSystemOfOneBarFindsThePickupInTheNextSystem)
{
    const struct {
        const char *what;
        int firstbar;       // crotchets in system 1, a barline closing it
        uint32_t shift;     // ticks the file starts later
    } cases[] = {
        {"a full bar", 4, 0},
        {"a one-crotchet upbeat", 1, 3 * 96},
        {"three crotchets", 3, 96},
    };
    for (const auto &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        timesig(a, 20, 4, 4);
        for (int i = 0; i < c.firstbar; ++i) note(a, 40 + 20 * i);
        barline(a, 990);
        Tstaverecord &b = addstave();
        note(b, 40, -5);
        note(b, 60, -4);
        barline(b, 990);
        Tbuildoptions shifted = options();
        shifted.pickupshift = true;
        std::vector<uint32_t> wanted;
        for (int i = 0; i < c.firstbar + 2; ++i) wanted.push_back(c.shift + 96 * uint32_t(i));
        EXPECT_EQ(onsets(shifted), wanted) << c.what;
    }
}

TEST_F(Performance, BadRepeatsAreRefused)
{
    Tstaverecord &a = addstave();
    note(a, 40);
    barline(a, 60, 2);
    note(a, 80);
    barline(a, 100, 2);
    note(a, 120);
    EXPECT_FALSE(buildmidifile(score, path, options()));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_FALSE(messagetexts().empty());
    EXPECT_EQ(messagetexts().back(), "Consecutive repeat start bars found in stave 1.\nPlayback aborted.");
}

// The repeats checked are those of the music played: a fault in another
// system refuses only what plays it.
TEST_F(Performance, BadRepeatsRefuseOnlyTheMusicThatHasThem)
{
    Tstaverecord &a = addstave();
    note(a, 40);
    barline(a, 60, 2);
    note(a, 80);
    barline(a, 100, 2);
    note(a, 120);
    Tstaverecord &b = addstave();
    note(b, 40);
    barline(b, 60, 2);
    note(b, 80);
    barline(b, 100, 3);
    a.sname = b.sname = "Flute";
    struct Case {
        const char *what;
        uint8_t rangekind;
        uint16_t first;
        bool continueon, built;
    } cases[] = {
        {"the sound second system", 0, 2, false, true},
        {"the faulty first system", 0, 1, false, false},
        {"the first system and on", 0, 1, true, false},
        {"the whole piece", 4, 1, false, false},
    };
    for (const Case &c : cases) {
        links.messages.clear();
        Tbuildoptions o = options();
        o.rangekind = c.rangekind;
        o.firststave = o.laststave = c.first;
        o.continueon = c.continueon;
        EXPECT_EQ(buildmidifile(score, path, o), c.built) << c.what;
        EXPECT_EQ(messagetexts(), c.built ? std::vector<std::string>{}
                                          : std::vector<std::string>{"Consecutive repeat start bars found in stave "
                                                                     "1.\nPlayback aborted."})
            << c.what;
    }
}

TEST_F(Performance, NoNotesNoFile)
{
    Tstaverecord &a = addstave();
    rest(a, 40, 3);
    EXPECT_FALSE(buildmidifile(score, path, options()));
    EXPECT_EQ(messagetexts(), (std::vector<std::string>{"No notes to play in these staves!"}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(Performance, OrnamentFigures)
{
    Tstaverecord &a = addstave();
    note(a, 50, -6);
    symbol(a, 50, 129, a.sy - 30); // upper mordent
    note(a, 80, -6);
    std::vector<Heard> h = heard(options());
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].on, 0u);
    EXPECT_EQ(h[1].on, 12u);
    EXPECT_EQ(h[1].key, h[0].key + 2); // the upper neighbour in C major
    EXPECT_EQ(h[2].on, 24u);
    EXPECT_EQ(h[2].off, 96u);
    EXPECT_EQ(h[3].on, 96u);
}

// The ornament's own accidentals bend its neighbours; without them the key
// and the accidentals written before decide.
TEST_F(Performance, OrnamentAccidentalsBendTheNeighbours)
{
    struct Case {
        const char *what;
        uint8_t symbol;
        int8_t upper, lower; // none 0, sharp 1, natural 2, flat 3
        int written;         // an accidental on the neighbour earlier in the bar: 0 none
        int step;            // the neighbour's semitones from C
    };
    for (const Case &c : {Case{"upper, none", 129, 0, 0, 0, 2}, Case{"upper flat", 129, 3, 0, 0, 1},
                          Case{"upper sharp", 129, 1, 0, 0, 3}, Case{"upper natural over a written flat", 129, 2, 0, -1, 2},
                          Case{"upper, none, after a written flat", 129, 0, 0, -1, 1},
                          Case{"lower, none", 130, 0, 0, 0, -1}, Case{"lower flat", 130, 0, 3, 0, -2},
                          Case{"lower sharp", 130, 0, 1, 0, 0}}) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        const int neighbour = c.symbol == 129 ? -5 : -7;
        if (c.written) {
            Tobjectrecord &acc = add(a, okaccidental, 35, a.sy);
            acc.acc.ap = int8_t(neighbour);
            acc.acc.atyp = int8_t(c.written);
            note(a, 40, neighbour);
        }
        note(a, 60, -6);
        Tobjectrecord &o = symbol(a, 60, c.symbol, a.sy - 30);
        o.sypar1 = c.upper;
        o.sypar2 = c.lower;
        const std::vector<Heard> h = heard(options());
        const size_t main = c.written ? 1 : 0;
        ASSERT_EQ(h.size(), main + 3);
        EXPECT_EQ(h[main + 1].key - h[main].key, c.step);
    }
}

// A figure whose lengths do not add up exactly in binary fractions still
// ends where the next note of its pitch starts: that note sounds whole,
// not cut off by the figure's last Note Off at the same tick.
TEST_F(Performance, TheNoteAfterAnOrnamentOfItsPitchSoundsWhole)
{
    struct Case {
        const char *what;
        uint8_t symbol, d, dots;
        int symbolx, lead;   // crotchets of another pitch before the ornament
    };
    for (const Case &c : {Case{"trilled crotchet", 166, 3, 0, 0, 4}, Case{"trilled crotchet later", 166, 3, 0, 0, 6},
                          Case{"trilled minim", 166, 2, 0, 0, 0}, Case{"trilled quaver", 166, 4, 0, 0, 3},
                          Case{"turn after a dotted crotchet", 136, 3, 1, 40, 4},
                          Case{"turn after a dotted minim", 136, 2, 1, 40, 5}}) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        for (int i = 0; i < c.lead; ++i) note(a, 20 + 10 * i, -2);
        note(a, 100, -6, c.d).note.dots = c.dots;
        symbol(a, 100 + c.symbolx, c.symbol, a.sy - 30);
        note(a, 190, -6);   // the same pitch straight after
        note(a, 230, -4);   // a plain crotchet to measure against
        const std::vector<Heard> h = heard(options());
        ASSERT_GE(h.size(), size_t(c.lead) + 4);
        EXPECT_GT(h.size(), size_t(c.lead) + 3) << "the ornament sounds as a figure";
        for (const Heard &n : h) EXPECT_GT(n.off, n.on) << "key " << n.key << " at " << n.on;
        const Heard &after = h[h.size() - 2], &plain = h.back();
        EXPECT_EQ(after.key, h[size_t(c.lead)].key);
        EXPECT_EQ(after.off - after.on, plain.off - plain.on);
    }
}

TEST_F(Performance, DynamicsAndHairpins)
{
    Tstaverecord &a = addstave();
    symbol(a, 40, 139, a.sy + 30); // piano
    note(a, 40);
    Tobjectrecord &hp = add(a, okhairpin, 40, a.sy + 30);
    hp.hairpin.hwid = 100;
    hp.hairpin.hvol = 99; // no target: the next level up
    note(a, 90);
    note(a, 140);
    note(a, 200);
    symbol(a, 230, 142, a.sy + 30); // forte
    note(a, 230).note.emp = 3;      // marcato
    Tplaystaves live(score, session);
    dynamicvelocities(live, 1, 1);
    std::vector<int> v;
    for (int i = 1; i <= a.nobj; ++i)
        if (a.objects[i].typ == oknote) v.push_back(a.objects[i].note.velocity);
    EXPECT_EQ(v, (std::vector<int>{60, 68, 75, 75, 127}));
}

TEST_F(Performance, AccentsAndQuietening)
{
    EXPECT_EQ(noteonvelocity(90, 50, true, true), 22);
    EXPECT_EQ(noteonvelocity(90, 50, false, true), 20);
    EXPECT_EQ(noteonvelocity(90, 0, true, false), 81);
    Tstaverecord &a = addstave();
    a.midiU = a.midiD = 7; // a harpsichord plays every note at 90 %
    note(a, 40);
    for (const Heard &h : heard(options())) EXPECT_EQ(h.velocity, 81);
}

// Barlines stand on a system's first stave only; every stave's first note of a bar takes the accent.
TEST_F(Performance, EveryStaveOfASystemAccentsTheFirstNoteOfABar)
{
    Tstaverecord &upper = addstave();
    Tstaverecord &lower = addstave();
    upper.join = true;
    for (Tstaverecord *st : {&upper, &lower})
        for (int x : {40, 70, 100, 130, 160}) {
            if (x != 100) note(*st, x, st == &upper ? 0 : -6);
            else if (st == &upper) barline(upper, x);
        }
    std::map<std::pair<int, uint32_t>, int> velocity;
    for (const Heard &h : heard(options())) velocity[{h.key, h.on}] = h.velocity;
    ASSERT_EQ(velocity.size(), 8u);
    const uint32_t bar2 = 2 * 96;
    for (const auto &[at, v] : velocity)
        EXPECT_EQ(v, at.second == 0 || at.second == bar2 ? 90 : 81) << "key " << at.first << " at " << at.second;
}

TEST_F(Performance, FixedAndAutomaticTempo)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &mark = add(a, oktempo, 40, a.sy - 30);
    mark.tempo.tdur = 3;
    mark.tempo.tbpm = 100;
    note(a, 40);
    Tbuildoptions fixed = options();
    fixed.tempo = 90;
    ASSERT_TRUE(buildmidifile(score, path, fixed));
    svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    std::vector<std::vector<uint8_t>> tempos;
    for (const auto &e : f.tracks[0])
        if (e.bytes[0] == 0xFF && e.bytes[1] == 0x51) tempos.push_back(e.bytes);
    EXPECT_EQ(tempos, (std::vector<std::vector<uint8_t>>{{0xFF, 0x51, 0x0A, 0x2C, 0x2A}}));
    Tbuildoptions automatic = options();
    automatic.tempo = -60; // half speed
    ASSERT_TRUE(buildmidifile(score, path, automatic));
    f = svtest::readsmf(svtest::filebytes(path));
    tempos.clear();
    for (const auto &e : f.tracks[0])
        if (e.bytes[0] == 0xFF && e.bytes[1] == 0x51) tempos.push_back(e.bytes);
    ASSERT_EQ(tempos.size(), 2u);
    EXPECT_EQ(tempos.back(), (std::vector<uint8_t>{0xFF, 0x51, 0x12, 0x4F, 0x80})); // 50 a minute
}

// Each mark sounds at the tempo in force where it stands, a percentage
// mark as that tempo times its factor; nothing of it outlasts the build.
TEST_F(Performance, TempoMarksAlongTheSystemSoundInTurn)
{
    Tstaverecord &a = addstave();
    tempomark(a, 40, 100);
    tempomark(a, 100, 50, 2);
    Tobjectrecord &change = add(a, oktempo, 160, a.sy - 30);
    change.tempo.tetyp = 1; // crotchet = minim
    change.tempo.tdur = 3;
    change.tempo.tdur2 = 2;
    for (int x = 40; x <= 190; x += 30) note(a, x);
    Tbuildoptions automatic = options();
    automatic.tempo = -120;
    ASSERT_TRUE(buildmidifile(score, path, automatic));
    const svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    std::vector<uint32_t> micros;
    for (const auto &e : f.tracks[0])
        if (e.bytes[0] == 0xFF && e.bytes[1] == 0x51) {
            const uint32_t m = uint32_t(e.bytes[2]) << 16 | uint32_t(e.bytes[3]) << 8 | e.bytes[4];
            if (micros.empty() || micros.back() != m) micros.push_back(m);
        }
    EXPECT_EQ(micros, (std::vector<uint32_t>{600000, 400000, 300000})); // 100, 150, 200 a minute
}

// A build from another score than the open one times it by its own marks.
TEST_F(Performance, ABuildFromACopyReadsTheCopysTempoMarks)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &mark = add(a, oktempo, 40, a.sy - 30);
    mark.tempo.tdur = 3;
    mark.tempo.tbpm = 100;
    for (int x = 40; x <= 130; x += 30) note(a, x);
    auto copy = std::make_unique<Tscore>();
    copy->scoreoptions = score.scoreoptions;
    copy->stavecount = score.stavecount;
    for (uint16_t s = 0; s <= score.stavecount; ++s)
        if (score.staves[s]) copy->staves[s] = std::make_unique<Tstaverecord>(*score.staves[s]);
    copy->staves[1]->objects[1].tempo.tbpm = 150;
    Tbuildoptions automatic = options();
    automatic.tempo = -120;
    uint8_t temperament = 0;
    ASSERT_TRUE(buildperformance(*copy, path, automatic, temperament, made));
    const svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    std::vector<uint32_t> micros;
    for (const auto &e : f.tracks[0])
        if (e.bytes[0] == 0xFF && e.bytes[1] == 0x51)
            micros.push_back(uint32_t(e.bytes[2]) << 16 | uint32_t(e.bytes[3]) << 8 | e.bytes[4]);
    EXPECT_EQ(micros, (std::vector<uint32_t>{400000, 400000})); // 150 a minute from the start and at the mark
}

// The build only reads the score: what it works out it keeps to itself.
TEST_F(Performance, TheScoreIsTheSameAfterwards)
{
    installtexttypeguessing(); // as the program has it
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    Tobjectrecord &word = add(a, okfulltext, 10, a.sy - 30);
    word.ftext.fstr = "Allegro";
    word.ttyp = 16; // a tempo word only to a fresh guess of its type
    timesig(a, 15, 3, 4);
    symbol(a, 20, 137, a.sy);     // a multi-bar rest ...
    symbol(a, 20, 11, a.sy - 10); // ... of 3 bars by the figure above it
    barline(a, 30);
    symbol(a, 40, 139, a.sy + 30);
    note(a, 40);
    symbol(a, 70, 166, a.sy - 30); // a trill whose speed the build settles
    note(a, 70, -6, 2);
    note(b, 40, 2, 2);
    barline(a, 120, 3);
    const auto staves = [&] {
        std::vector<std::vector<uint8_t>> bytes;
        for (uint32_t s = 1; s <= score.stavecount; ++s) bytes.push_back(svtest::stavebytes(*score.staves[s]));
        return bytes;
    };
    const auto before = staves();
    Tbuildoptions automatic = options();
    automatic.tempo = -120;
    // A second build finds the figure and the type as the first did.
    for (int build = 1; build <= 2; ++build) {
        ASSERT_FALSE(heard(automatic).empty());
        EXPECT_EQ(heard(automatic).front().on, 9u * 96) << build; // after three bars of 3/4
        ASSERT_FALSE(made.playpositions.empty());
        EXPECT_DOUBLE_EQ(made.playpositions.front().secondspercrotchet, 60.0 / 140) << build; // Allegro
        EXPECT_EQ(staves(), before) << build;
    }
    EXPECT_EQ(svtest::independentreaders(path), "");
    installtexttypeguesser(nullptr);
    installtexttypeguess(nullptr);
}

// Each score of the fixtures, opened as the program opens it, the same
// after the whole of it is played.
TEST_F(Performance, NoFixtureChangesWhilePlayed)
{
    installtexttypeguessing();
    std::vector<std::filesystem::path> fixtures;
    for (const auto &e : std::filesystem::directory_iterator(SV_FIXTURES))
        if (e.path().extension() == ".svq") fixtures.push_back(e.path());
    std::sort(fixtures.begin(), fixtures.end());
    Tbuildoptions whole = options();
    whole.tempo = -120;
    whole.nomessages = true;
    whole.pickupshift = true;
    bool played = false;
    for (const std::filesystem::path &fixture : fixtures) {
        // Some are refused on opening, as they are meant to be.
        if (!readscorefile(doc, session, fixture.string(), false).ok) continue;
        std::vector<std::vector<uint8_t>> before;
        for (uint32_t s = 0; s <= score.stavecount; ++s) before.push_back(svtest::stavebytes(*score.staves[s]));
        uint8_t temperament = 0;
        played = buildperformance(std::as_const(score), path, whole, temperament, made) || played;
        for (uint32_t s = 0; s <= score.stavecount; ++s)
            EXPECT_EQ(svtest::stavebytes(*score.staves[s]), before[s]) << fixture.filename() << " stave " << s;
    }
    EXPECT_TRUE(played);
    installtexttypeguesser(nullptr);
    installtexttypeguess(nullptr);
}

// What runs while the build shows a message (the window repaints under a
// modal box) finds the score as saved, not as the build prepares it: a
// pitch worked out, a pizzicato's instrument change, a mark copied to the
// braced stave, a velocity.
TEST_F(Performance, TheScoreIsAsSavedWhileTheBuildShowsAMessage)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    a.brace = true;
    a.midiU = a.midiD = 41;
    add(a, okfulltext, 30, a.sy - 30).ftext.fstr = "pizz";
    symbol(a, 40, 139, a.sy - 30).gaset |= gaglobal;
    note(a, 40, -3);
    note(b, 40, -6);
    rest(a, 80, 1); // a bar rest without a time signature: "4/4 assumed"
    barline(a, 120);
    const auto saved = [&] {
        const std::string text = writepreparedscoretext(score, path + ".svq", Tsavescope::whole(score));
        return text.substr(text.find("SCORE 1 of 1"));
    };
    struct Watching : svtest::Recordinglinks {
        std::function<std::string()> saved;
        std::vector<std::string> seen;
        int messagebox(const Tmessagerequest &request, bool &ticked) override
        {
            seen.push_back(saved());
            return Recordinglinks::messagebox(request, ticked);
        }
    } watching;
    watching.saved = saved;
    const std::string before = saved();
    installuihooks(&watching);
    const bool built = buildmidifile(score, path, options());
    installuihooks(&links);
    ASSERT_TRUE(built);
    ASSERT_EQ(watching.seen.size(), 1u);
    EXPECT_EQ(watching.seen[0], before);
    EXPECT_EQ(saved(), before);
}

#ifdef SV_SVMIDI
TEST_F(Svmidi, WritesAFileTheSynthesizerPlays)
{
    const std::string out = (std::filesystem::temp_directory_path() / "svtest_svmidi.mid").string();
    const std::string wav = out + ".wav";
    const std::string cmd = std::string(SV_SVMIDI) + " " + SV_FIXTURES +
                            "/beamed-triplet-loose-stems-plain.svq " + out + " --wav " + wav + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NO_THROW(svtest::readsmf(svtest::filebytes(out)));
    EXPECT_EQ(svtest::independentreaders(out), "");
    std::vector<uint8_t> w = svtest::filebytes(wav);
    ASSERT_GT(w.size(), 44u);
    int peak = 0;
    for (size_t i = 44; i + 1 < w.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(uint16_t(w[i] | (w[i + 1] << 8))))));
    EXPECT_GT(peak, 1000);
    // Bad input: a message and a non-zero exit.
    EXPECT_NE(std::system((std::string(SV_SVMIDI) + " /nonexistent.svq " + out + " 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((std::string(SV_SVMIDI) + " 2>/dev/null").c_str()), 0);
    std::filesystem::remove(out);
    std::filesystem::remove(wav);
}
#endif

} // namespace

namespace {

// Each build makes its own value: a build of one stave leaves the whole
// score's build as it was, and a build into a value used before replaces
// what it held.
TEST_F(Performance, EachBuildMakesItsOwnValue)
{
    Tstaverecord &voice = addstave(true);
    note(voice, 40, -6);
    note(voice, 80, -5);
    Tstaverecord &piano = addstave();
    piano.midiU = piano.midiD = 1;
    note(piano, 40, 2);
    note(piano, 80, 3, 2);
    const auto heardof = [](const Tperformance &p) {
        std::vector<std::tuple<double, int, int, int>> v;
        for (const Tperformanceevent &e : p.events) v.emplace_back(e.time, e.track, e.kind, e.data1);
        return v;
    };
    Tbuildoptions whole = options(), top = options();
    top.rangekind = 0;
    top.firststave = top.laststave = 1;
    Tperformance first, second;
    ASSERT_TRUE(buildmidifile(score, path, whole, first));
    const auto before = heardof(first);
    const uint8_t tracks = first.tracks.trackcount;
    ASSERT_TRUE(buildmidifile(score, path, top, second));
    EXPECT_LT(second.events.size(), first.events.size());
    EXPECT_EQ(heardof(first), before) << "the stave's build left the whole score's alone";
    EXPECT_EQ(first.tracks.trackcount, tracks);
    ASSERT_TRUE(buildmidifile(score, path, whole, second));
    EXPECT_EQ(heardof(second), before) << "built again into a used value: the same, nothing kept";
    EXPECT_EQ(second.tracks.trackcount, tracks);
    EXPECT_EQ(second.playpositions.size(), first.playpositions.size());
}

TEST_F(Performance, SignaturesGoToTheConductorTrack)
{
    Tstaverecord &a = addstave();
    add(a, okkeysig, 20, a.sy).keysig.ks = -3;
    timesig(a, 30, 6, 8);
    note(a, 40);
    ASSERT_TRUE(buildmidifile(score, path, options()));
    svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    std::vector<std::vector<uint8_t>> metas;
    for (const auto &e : f.tracks[0])
        if (e.bytes[0] == 0xFF && (e.bytes[1] == 0x58 || e.bytes[1] == 0x59)) metas.push_back(e.bytes);
    EXPECT_EQ(metas, (std::vector<std::vector<uint8_t>>{{0xFF, 0x59, 0xFD, 0x00}, {0xFF, 0x58, 6, 3, 0x18, 0x08}}));
}

// Voice and piano: every stave's key signature is written, the first on the
// conductor track, the piano's on its own track; the time signature of the
// system's first stave only.
TEST_F(Performance, EveryStavesKeySignatureGoesToItsTrack)
{
    Tstaverecord &voice = addstave(true);
    Tstaverecord &piano = addstave();
    piano.midiU = 1;
    voice.midiU = 53;
    for (Tstaverecord *st : {&voice, &piano}) {
        add(*st, okkeysig, 20, st->sy).keysig.ks = -3;
        timesig(*st, 30, 3, 4);
        note(*st, 40);
    }
    Tbuildoptions o = options();
    o.rangekind = 2;
    o.laststave = 2;
    ASSERT_TRUE(buildmidifile(score, path, o));
    const svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    std::vector<std::vector<int>> metas; // track, meta kind
    for (size_t t = 0; t < f.tracks.size(); ++t)
        for (const auto &e : f.tracks[t])
            if (e.bytes[0] == 0xFF && (e.bytes[1] == 0x58 || e.bytes[1] == 0x59)) metas.push_back({int(t), e.bytes[1]});
    EXPECT_EQ(metas, (std::vector<std::vector<int>>{{0, 0x59}, {0, 0x58}, {2, 0x59}}));
}

TEST_F(Performance, PercussionAndTremolo)
{
    Tstaverecord &a = addstave();
    a.stype = 1;
    a.percmap[0][-2 + 5] = 38;
    note(a, 40, -2);
    Tstaverecord &b = addstave();
    Tobjectrecord &t = note(b, 40, -6, 2);
    t.note.dots = 1;
    t.note.strem = true;
    t.note.tbars = 1;
    ASSERT_TRUE(buildmidifile(score, path, options()));
    svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    int drums = 0, repeats = 0;
    for (const auto &track : f.tracks)
        for (const auto &e : track) {
            if (e.bytes[0] == 0x99 && e.bytes[1] == 38) ++drums;
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[0] != 0x99) ++repeats;
        }
    EXPECT_EQ(drums, 1);
    EXPECT_EQ(repeats, 6);
    EXPECT_EQ(tremolocount(2, 1, 1), 6);
    EXPECT_EQ(tremolocount(2, 1, 2), 12);
}

TEST_F(Performance, GroupNotesBecomeTheirMembers)
{
    score.stavegroups[130].name = "Layered";
    score.stavegroups[130].members[1] = {49, 0, 100};
    score.stavegroups[130].members[2] = {41, 12, 50};
    Tstaverecord &a = addstave();
    a.midiU = a.midiD = 130;
    note(a, 40);
    std::vector<Heard> h = heard(options());
    ASSERT_EQ(h.size(), 2u);
    std::sort(h.begin(), h.end(), [](const Heard &p, const Heard &q) { return p.key < q.key; });
    EXPECT_EQ(h[1].key, h[0].key + 12);
    EXPECT_EQ(h[1].velocity, int(std::nearbyint(h[0].velocity * 0.5)));
    score.stavegroups[130] = {};
}

TEST_F(Performance, BarRestsWithoutATimeSignatureAndLostContinuations)
{
    Tstaverecord &a = addstave();
    a.sname = "Flute";
    note(a, 40);
    barline(a, 60);
    rest(a, 80, 1);
    barline(a, 120);
    Tstaverecord &b = addstave();
    b.sname = "Oboe";
    note(b, 40);
    Tbuildoptions o = options();
    o.rangekind = 0;
    o.continueon = true;
    ASSERT_TRUE(buildmidifile(score, path, o));
    EXPECT_EQ(messagetexts(),
              (std::vector<std::string>{
                  "Scorevane works out which staves follow on from this stave by using the Stave Name "
                  "characteristic, in this case Flute.\n\nBut no more staves with this name were found in "
                  "subsequent systems.",
                  "There is no time signature in this piece yet full bar rests have been found.\n\n4/4 assumed "
                  "for time signature."}));
}

TEST_F(Temperaments, DemonstrationFile)
{
    const std::string path = writetemperamentdemo(1);
    svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    ASSERT_EQ(f.tracks.size(), 2u);
    int justbends = 0;
    for (const auto &e : f.tracks[1])
        if (e.bytes[0] == 0xE1 && (e.bytes[1] | e.bytes[2] << 7) == 7631) ++justbends;
    EXPECT_EQ(justbends, 3);
    EXPECT_EQ(f.tracks[1].back().tick, 27u * 96);
    EXPECT_EQ(svtest::independentreaders(path), "");
    std::filesystem::remove(path);
}

} // namespace

namespace {

TEST_F(Performance, ArpeggiatedChord)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &mark = add(a, okarpeggiando, 30, a.sy + 30); // positions -10 up to 0
    mark.arpeggio.aup = true;
    mark.arpeggio.ntw = 5;
    for (int p : {-6, -4, -2, 0}) note(a, 40, p);
    std::vector<Heard> h = heard(options());
    ASSERT_EQ(h.size(), 4u);
    std::sort(h.begin(), h.end(), [](const Heard &p, const Heard &q) { return p.key < q.key; });
    std::vector<uint32_t> on, off;
    for (const Heard &n : h) on.push_back(n.on), off.push_back(n.off);
    EXPECT_EQ(on, (std::vector<uint32_t>{0, 12, 24, 36}));
    EXPECT_EQ(off, (std::vector<uint32_t>{91, 91, 91, 91}));
}

} // namespace

namespace {

TEST_F(Performance, TuningsGiveTracksTheirBends)
{
    Tstaverecord &a = addstave();
    note(a, 40, -6);     // C
    note(a, 70, -4);     // E
    score.scoreoptions.temperament = 2; // just intonation
    ASSERT_TRUE(buildmidifile(score, path, options()));
    svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    ASSERT_EQ(f.tracks.size(), 13u);
    // Pitch class 4 (E) plays on track 6 with its bend before its first note.
    std::vector<std::vector<uint8_t>> e;
    for (const auto &ev : f.tracks[5]) e.push_back(ev.bytes);
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[e.size() - 4][0], 0xE4);
    EXPECT_EQ(e[e.size() - 4][1] | e[e.size() - 4][2] << 7, 7631);
    EXPECT_EQ(score.scoreoptions.temperament, 2);
    score.scoreoptions.temperament = 0;
}

TEST_F(Performance, RaisedQuarterTonesMoveToTheBentTwin)
{
    score.scoreoptions.quartertones = true;
    Tstaverecord &a = addstave();
    note(a, 40, -6);
    Tobjectrecord &acc = add(a, okaccidental, 65, a.sy);
    acc.acc.ap = -6;
    acc.acc.atyp = 3; // a quarter-tone sharp
    note(a, 70, -6);
    ASSERT_TRUE(buildmidifile(score, path, options()));
    EXPECT_EQ(score.scoreoptions.temperament, 5);
    svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    ASSERT_EQ(f.tracks.size(), 3u);
    int plain = 0, raised = 0;
    bool bent = false;
    for (const auto &ev : f.tracks[1]) plain += (ev.bytes[0] & 0xF0) == 0x90;
    for (const auto &ev : f.tracks[2]) {
        raised += (ev.bytes[0] & 0xF0) == 0x90;
        bent = bent || (ev.bytes[0] == 0xE1 && (ev.bytes[1] | ev.bytes[2] << 7) == 10240);
    }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(bent);
    score.scoreoptions.temperament = 0;
    score.scoreoptions.quartertones = false;
}

} // namespace

namespace {

TEST_F(Performance, ArtificialHarmonics)
{
    Tstaverecord &a = addstave();
    note(a, 40, -6);                      // stopped C
    note(a, 40, -3).note.head = 2;        // touched a fourth above: two octaves up
    note(a, 80, -6);
    note(a, 80, -4).note.head = 2;        // touched a major third above: two octaves and a third up
    std::vector<Heard> h = heard(options());
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].key, 60 + 24);
    EXPECT_EQ(h[1].key, 60 + 31);
}

} // namespace

namespace {

TEST_F(Performance, ChordSymbolsSoundOnTheirOwnTrack)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &c = add(a, okfulltext, 42, a.sy - 40);
    c.ftext.fstr = "Dm7";
    c.ftext.fatt = 4;
    note(a, 40, -6, 2);
    ASSERT_TRUE(buildmidifile(score, path, options()));
    svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    ASSERT_EQ(f.tracks.size(), 3u);
    std::vector<int> keys;
    for (const auto &e : f.tracks[2]) {
        if ((e.bytes[0] & 0xF0) == 0x90) {
            keys.push_back(e.bytes[1]);
            EXPECT_EQ(e.bytes[2], 76); // 60 x 1.27
        }
        if ((e.bytes[0] & 0xF0) == 0x80) {
            EXPECT_EQ(e.tick, 192u); // the minim under it
        }
    }
    EXPECT_EQ(keys, (std::vector<int>{50, 53, 57, 60}));
}

// The chord-name tool centres a name on its note, so a long name's left
// edge may lie nearer the note before; an imported name may stand just
// after the note before the one it names. Either way the name plays with
// the first note under or after its middle.
TEST_F(Performance, AChordNamePlaysWithTheNoteUnderItsMiddle)
{
    struct Case {
        const char *name;
        int middle;
        uint32_t onset;
    } cases[] = {{"Cmaj7", 60, 96}, {"Cmaj7", 40, 0}, {"Cmaj7", 61, 96}, {"C", 50, 96}, {"C", 42, 0}, {"C", 90, 96}};
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        note(a, 40);
        Tobjectrecord &t = add(a, okfulltext, 0, a.sy - 40);
        t.ftext.fstr = c.name;
        t.ftext.fatt = 4;
        const int32_t width = textwidth(score, 1, 2);
        ASSERT_GT(width, 0);
        t.x = c.middle - width / 2;
        note(a, 60);
        ASSERT_TRUE(buildmidifile(score, path, options()));
        svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
        ASSERT_EQ(f.tracks.size(), 3u);
        uint32_t first = UINT32_MAX;
        for (const auto &e : f.tracks[2])
            if ((e.bytes[0] & 0xF0) == 0x90) first = std::min(first, e.tick);
        EXPECT_EQ(first, c.onset) << c.name << " centred at " << c.middle << ", " << width << " wide";
    }
}

} // namespace

namespace {

TEST_F(Performance, TwoChordTremolo)
{
    Tstaverecord &a = addstave();
    twochordtremolo(a, 2); // semiquavers
    note(a, 100, -6);
    std::vector<Heard> h = heard(options());
    ASSERT_EQ(h.size(), 9u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(h[size_t(k)].on, uint32_t(24 * k)) << k;
        EXPECT_EQ(h[size_t(k)].key, k % 2 ? 67 : 60) << k;
    }
    EXPECT_EQ(h[8].on, 192u); // the tremolo lasts one minim
}

} // namespace

namespace {

// A tremolo between two chords of the upper part leaves the lower part's
// notes standing at either chord to sound as written.
TEST_F(Performance, ATwoChordTremoloLeavesTheOtherPartSounding)
{
    Tstaverecord &a = addstave();
    twochordtremolo(a, 1);
    note(a, 100, -6);
    for (const auto &[x, p] : {std::pair{40, -10}, {70, -12}, {100, -11}}) note(a, x, p).note.s = 1;
    std::vector<Heard> h = heard(options());
    std::vector<std::pair<uint32_t, int>> upper, lower;
    for (const Heard &n : h) (n.key < 60 ? lower : upper).emplace_back(n.on, n.key);
    EXPECT_EQ(upper, (std::vector<std::pair<uint32_t, int>>{{0, 60}, {48, 67}, {96, 60}, {144, 67}, {192, 60}}));
    EXPECT_EQ(lower, (std::vector<std::pair<uint32_t, int>>{{0, 53}, {96, 50}, {192, 52}}));
}

TEST_F(Performance, RangeKinds)
{
    for (int page = 1; page <= 2; ++page)
        for (int k = 0; k < 2; ++k) {
            Tstaverecord &s = addstave();
            s.pagen = uint16_t(page);
            note(s, 40, -6 + page * 2 + k); // a pitch for each stave
        }
    Tbuildoptions o = options();
    o.rangekind = 3; // this page: staves 3 and 4
    o.firststave = 3;
    o.laststave = 3;
    std::vector<Heard> h = heard(o);
    ASSERT_EQ(h.size(), 2u);
    o.continueon = true; // on to the end of the score from the page's first stave
    EXPECT_EQ(heard(o).size(), 2u);
    o = options();
    o.rangekind = 0; // one stave
    o.firststave = o.laststave = 2;
    ASSERT_EQ(heard(o).size(), 1u);
    o.rangekind = 4; // a range of one stave plays that stave, whatever the kind
    EXPECT_EQ(heard(o).size(), 1u);
    o.laststave = 4;
    EXPECT_EQ(heard(o).size(), 4u);
}

TEST_F(Performance, ThisPagePastPage255)
{
    for (uint16_t page : {255, 300, 300}) {
        Tstaverecord &s = addstave();
        s.pagen = page;
        note(s, 40, 0);
    }
    Tbuildoptions o = options();
    o.rangekind = 3;
    o.firststave = o.laststave = 2;
    EXPECT_EQ(heard(o).size(), 2u) << "the two staves of page 300";
}

} // namespace

namespace {

TEST_F(Performance, MultiBarRests)
{
    Tstaverecord &a = addstave();
    timesig(a, 20, 3, 4);
    Tobjectrecord &multi = symbol(a, 40, 137, a.sy);
    multi.spare = 4; // four bars
    barline(a, 80);
    note(a, 100);
    EXPECT_EQ(onsets(options()), (std::vector<uint32_t>{12 * 96}));
    Tbuildoptions one = options();
    one.onebarmultirests = true;
    EXPECT_EQ(onsets(one), (std::vector<uint32_t>{3 * 96}));
}

TEST_F(Performance, FullBarRestUnderAFermata)
{
    Tstaverecord &a = addstave();
    timesig(a, 20, 6, 8);
    rest(a, 40, 1);
    symbol(a, 45, 65, a.sy - 30);
    barline(a, 80);
    note(a, 100);
    EXPECT_EQ(onsets(options()), (std::vector<uint32_t>{6 * 96}));
}

} // namespace

namespace {

TEST_F(Performance, RangesOutsideTheScoreAreClamped)
{
    Tstaverecord &a = addstave();
    note(a, 40);
    Tbuildoptions o = options();
    o.firststave = 7;
    o.laststave = 3;
    o.rangekind = 9;
    EXPECT_EQ(heard(o).size(), 1u);
}

} // namespace

namespace {

// Note Ons of the file written, in time order: status byte and key.
std::vector<std::pair<int, int>> noteons(const std::string &path)
{
    svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    std::vector<std::pair<uint32_t, std::pair<int, int>>> timed;
    for (const auto &track : f.tracks)
        for (const svtest::Smfevent &e : track)
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) timed.push_back({e.tick, {e.bytes[0], e.bytes[1]}});
    std::stable_sort(timed.begin(), timed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::pair<int, int>> v;
    for (const auto &t : timed) v.push_back(t.second);
    return v;
}

TEST_F(Performance, DrumHeadsOnAPitchedStavePlayAsDrums)
{
    Tstaverecord &a = addstave();
    a.percmap[1][-2 + 5] = 42;
    note(a, 40, -2).note.head = 1;  // an x head the map knows at this place
    note(a, 80, -2);                // an ordinary head at the same place
    note(a, 120, 0).note.head = 1;  // an x head the map has no key for
    ASSERT_TRUE(buildmidifile(score, path, options()));
    const auto on = noteons(path);
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[0], std::make_pair(0x99, 42));
    EXPECT_NE(on[1].first, 0x99);
    EXPECT_NE(on[2].first, 0x99);
    EXPECT_EQ(on[1].second, 67); // G above middle C
}

TEST_F(Performance, BracedStavesContinueWithTheirGroupInLaterSystems)
{
    // Two systems, each a braced pair and a flute; stave names find the
    // pair again, blanks and case aside. One pitch per stave, rising.
    const char *names[6] = {"Piano", "Piano L", "Flute", " piano ", "Piano L", "Flute"};
    for (int s = 1; s <= 6; ++s) {
        Tstaverecord &st = addstave(s != 3 && s != 6);
        st.sname = names[s - 1];
        st.brace = s == 1 || s == 4;
        note(st, 40, -7 + s);
    }
    Tbuildoptions o = options();
    o.rangekind = 4;
    std::vector<int> all;
    for (const Heard &h : heard(o)) all.push_back(h.key);
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), 6u);

    o.rangekind = 1;
    o.firststave = 1;
    o.laststave = 2;
    o.continueon = true;
    std::vector<int> played;
    for (const Heard &h : heard(o)) played.push_back(h.key);
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, (std::vector<int>{all[0], all[1], all[3], all[4]}));
    EXPECT_TRUE(messagetexts().empty());
}

TEST_F(Performance, TracksWithoutAnInstrumentTakeTheSoundSetting)
{
    struct Keep {
        uint8_t sound = soundoption;
        ~Keep() { soundoption = sound; }
    } keep;
    Tstaverecord &a = addstave();
    a.midiU = a.midiD = 0;
    note(a, 40);
    Tstaverecord &b = addstave();
    b.midiU = b.midiD = 74;
    note(b, 40, -4);
    soundoption = 41;
    score.scoreoptions.patch = 1; // pipe music: no instrument
    ASSERT_TRUE(buildmidifile(score, path, options()));
    svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    std::vector<int> programs;
    for (const auto &track : f.tracks)
        for (const svtest::Smfevent &e : track)
            if ((e.bytes[0] & 0xF0) == 0xC0) programs.push_back(e.bytes[1]);
    EXPECT_EQ(programs, (std::vector<int>{40, 73}));
}

// The performance's sort against a stable sort: many equal times (zero of
// both signs among them), tracks and kinds, in three orders of making.
TEST(Performancesort, GivesTheStableSortsOrder)
{
    std::mt19937 random(7);
    for (int order = 0; order < 3; ++order) {
        std::vector<Tperformanceevent> performance;
        const double times[] = {0.0, -0.0, 0.5, 1.0, 1.5, 2.0, 0.25};
        for (int i = 0; i < 5000; ++i) {
            Tperformanceevent p;
            p.time = order == 1 ? double(i / 4) * 0.5 : times[random() % 7];
            if (order == 2 && i % 2) p.time = double(i) / 3 + 0.5; // notes off after their notes on
            p.track = uint16_t(1 + random() % 3);
            p.kind = uint8_t(random() % 2 ? pknoteon : pknoteoff);
            p.key = i; // the place it was made in
            performance.push_back(p);
        }
        std::vector<Tperformanceevent> expected = performance;
        std::stable_sort(expected.begin(), expected.end(), compareperformanceevents);
        sortperformance(performance);
        ASSERT_EQ(performance.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(performance[i].key, expected[i].key) << order << " at " << i;
    }
}

} // namespace

namespace {

using namespace sv;

// The tempo in force at a tick, in microseconds a crotchet.
uint32_t tempoattick(const std::string &path, uint32_t tick)
{
    const svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    uint32_t micros = 0;
    for (const auto &e : f.tracks[0])
        if (e.tick <= tick && e.bytes[0] == 0xFF && e.bytes[1] == 0x51)
            micros = uint32_t(e.bytes[2]) << 16 | uint32_t(e.bytes[3]) << 8 | e.bytes[4];
    return micros;
}

// Voice and piano over two systems, the tempo marks on the voice; any one
// stave of the second system played alone, under automatic tempo, starts at
// the tempo the first system left in force and follows the marks of its
// own system.
TEST_F(Performance, PlayingFromALaterSystemStartsAtTheTempoInForceThere)
{
    struct Case {
        int first;          // the mark of the first system, 0 none
        int second, at;     // a mark of the second system and its x, 0 none
        uint16_t stave;     // the stave played
        uint32_t start, next; // microseconds a crotchet at the first and the second note
        int32_t speed = -120; // the play window's automatic speed, kept in the score's tempo
    };
    const Case cases[] = {
        {60, 0, 0, 3, 1000000, 1000000}, {60, 0, 0, 4, 1000000, 1000000}, {0, 0, 0, 4, 500000, 500000},
        {60, 90, 20, 4, 666666, 666666}, {60, 90, 300, 4, 1000000, 666666},
        {0, 0, 0, 1, 1000000, 1000000, -60}, // no mark: 120 a minute at half speed
    };
    for (const Case &c : cases) {
        svtest::ScoreTest::TearDown();
        svtest::ScoreTest::SetUp();
        score.scoreoptions.tempo = int16_t(c.speed == -120 ? 120 : c.speed);
        for (int s = 1; s <= 4; ++s) {
            Tstaverecord &st = addstave(s % 2 == 1);
            const int mark = s == 1 ? c.first : s == 3 ? c.second : 0;
            if (mark) tempomark(st, s == 3 ? c.at : 20, mark);
            note(st, 40, -6 + s);
            note(st, 400, -6 + s);
        }
        Tbuildoptions o = options();
        o.tempo = c.speed;
        o.rangekind = 0;
        o.firststave = o.laststave = c.stave;
        ASSERT_TRUE(buildmidifile(score, path, o, made));
        const std::string shown = std::to_string(c.first) + " " + std::to_string(c.second) + "@" +
                                  std::to_string(c.at) + " stave " + std::to_string(c.stave);
        EXPECT_EQ(tempoattick(path, 0), c.start) << shown;
        EXPECT_EQ(tempoattick(path, 96), c.next) << shown;
        ASSERT_EQ(made.playpositions.size(), 2u);
        EXPECT_NEAR(made.playpositions[0].secondspercrotchet, c.start / 1e6, 1e-6) << shown;
        EXPECT_NEAR(made.playpositions[1].secondspercrotchet, c.next / 1e6, 1e-6) << shown;
    }
}

// Under a historical tuning with no instrument chosen every pitch-class
// track plays the first instrument set on a stave of the first played
// stave's system.
TEST_F(Performance, AHistoricalTuningPlaysTheFirstInstrumentOfTheSystem)
{
    struct Case {
        uint8_t voice, piano;   // upper instruments of the system's two staves
        uint16_t stave;         // the stave played first
        int program;            // the Program Change byte every track takes
    };
    const Case cases[] = {{0, 41, 1, 40}, {53, 41, 2, 52}, {0, 0, 1, 0}};
    for (const Case &c : cases) {
        svtest::ScoreTest::TearDown();
        svtest::ScoreTest::SetUp();
        Tstaverecord &voice = addstave(true);
        Tstaverecord &piano = addstave();
        voice.midiU = c.voice;
        piano.midiU = c.piano;
        note(voice, 40, -6);
        note(piano, 40, -10);
        score.scoreoptions.temperament = 2;
        Tbuildoptions o = options();
        o.instrument = 0;
        o.firststave = c.stave;
        o.laststave = 2;
        o.rangekind = 2;
        ASSERT_TRUE(buildmidifile(score, path, o));
        const svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
        std::set<int> programs;
        for (const auto &track : f.tracks)
            for (const auto &e : track)
                if ((e.bytes[0] & 0xF0) == 0xC0) programs.insert(e.bytes[1]);
        EXPECT_EQ(programs, std::set<int>{c.program}) << int(c.voice) << " " << int(c.piano);
    }
}

// A staccato written on one note of a chord shortens every note of its
// chord, and only of its part: the other part at that x sounds on.
TEST_F(Performance, StaccatoOnOneNoteOfAChordShortensThatChord)
{
    Tstaverecord &a = addstave();
    note(a, 40, -6);                  // C, upper part
    note(a, 40, -4).note.stac = 1;    // E above it, the dot written on it
    note(a, 40, -10).note.s = 1;      // the lower part's F, stem down
    note(a, 70, -6);
    note(a, 70, -10).note.s = 1;
    std::map<int, uint32_t> length;
    for (const Heard &h : heard(options()))
        if (h.on == 0) length[h.key] = h.off - h.on;
    EXPECT_EQ(length, (std::map<int, uint32_t>{{53, 91}, {60, 60}, {64, 60}}));
}

// Notes of the head shapes a performance does not sound (white, none,
// slash, circle, square) keep their time in silence on a pitched stave;
// a drum stave sounds every head.
TEST_F(Performance, HeadShapesThatDoNotSoundKeepTheirTime)
{
    const std::set<int> silent = {3, 4, 5, 6, 7};
    for (const uint8_t stype : {0, 1}) {
        svtest::ScoreTest::TearDown();
        svtest::ScoreTest::SetUp();
        score.scoreoptions.fullbarrest = 1;
        Tstaverecord &a = addstave(true);
        Tstaverecord &b = addstave();
        a.stype = stype;
        for (int head = 0; head <= 11; ++head) {
            note(a, 40 + 30 * head, -6 + head).note.head = uint8_t(head);
            note(b, 40 + 30 * head, -20).note.head = 0;
        }
        b.midiU = 33;
        std::vector<std::pair<uint32_t, int>> expected;
        for (int head = 0; head <= 11; ++head) {
            const bool sounds = stype == 1 || !silent.count(head);
            if (sounds && !(head == 2 && stype == 0)) expected.push_back({uint32_t(96 * head), head});
        }
        Tbuildoptions o = options();
        o.rangekind = 2;
        o.firststave = 1;
        o.laststave = 2;
        ASSERT_TRUE(buildmidifile(score, path, o, made));
        std::vector<std::pair<uint32_t, int>> got;
        for (const Tperformanceevent &p : made.events)
            if (p.kind == pknoteon && p.stave == 1) got.push_back({uint32_t(std::lround(p.time * 96)), p.object - 1});
        EXPECT_EQ(got, expected) << "stave type " << int(stype);
    }
}

} // namespace

namespace {

using namespace sv;

// Two parts on one stave, each with its instrument, and a one-part stave
// with a second instrument it never uses: the parts play on two tracks,
// each with its Program Change; the one-part stave on one.
TEST_F(Performance, TwoPartsOnAStaveWithTwoInstrumentsPlayOnTwoTracks)
{
    Tstaverecord &a = addstave(true);
    a.midiU = 74; // flute
    a.midiD = 69; // oboe
    for (int x : {40, 70}) {
        note(a, x, -2);
        note(a, x, -8).note.s = 1;
    }
    Tstaverecord &b = addstave();
    b.midiU = 33;
    b.midiD = 41;
    note(b, 40, -6);
    note(b, 70, -6);
    Tbuildoptions o = options();
    o.rangekind = 2;
    o.firststave = 1;
    o.laststave = 2;
    ASSERT_TRUE(buildmidifile(score, path, o));
    const svtest::Smffile f = svtest::readsmf(svtest::filebytes(path));
    // Per track: its Program Change and the keys it sounds.
    std::map<int, std::set<int>> keysbyprogram;
    for (const auto &track : f.tracks) {
        int program = -1;
        for (const auto &e : track) {
            if ((e.bytes[0] & 0xF0) == 0xC0) program = e.bytes[1];
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) keysbyprogram[program].insert(e.bytes[1]);
        }
    }
    EXPECT_EQ(keysbyprogram, (std::map<int, std::set<int>>{{73, {67}}, {68, {57}}, {32, {60}}}));
}

} // namespace

namespace {

using namespace sv;

// The follow marker keeps pace with what is heard: after a percentage mark
// the music slows or quickens, and so does the marker, at every speed.
TEST_F(Performance, TheFollowMarkerKeepsTheTempoOfWhatIsHeard)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    tempomark(a, 20, 100);
    tempomark(a, 90, 50, 2); // half as fast again
    for (Tstaverecord *st : {&a, &b})
        for (int x : {40, 70, 100, 130}) note(*st, x);
    for (const int32_t tempo : {-120, -60, 90}) {
        Tbuildoptions o = options();
        o.tempo = tempo;
        o.rangekind = 2;
        o.laststave = 2;
        ASSERT_TRUE(buildmidifile(score, path, o, made));
        const double speed = tempo > 0 ? 1 : -tempo / 120.0;
        const double before = tempo > 0 ? 60.0 / tempo : 60.0 / (100 * speed);
        const double after = tempo > 0 ? 60.0 / tempo : 60.0 / (150 * speed);
        ASSERT_EQ(made.playpositions.size(), 8u);
        for (const Tplayposition &p : made.playpositions)
            EXPECT_NEAR(p.secondspercrotchet, p.x < 90 ? before : after, 1e-9) << "tempo " << tempo << " x " << p.x;
    }
}

} // namespace

namespace {

using namespace sv;

// A full-bar rest in a bar that holds other music takes no time: the
// crotchets beside it follow one another and the next bar starts a bar in,
// wherever the rest is stored and whichever way its stem is set.
TEST_F(Performance, AFullBarRestBesideMusicTakesNoTime)
{
    for (const bool after : {false, true})
        for (const uint8_t stem : {0, 1, 3}) {
            svtest::ScoreTest::TearDown();
            svtest::ScoreTest::SetUp();
            score.scoreoptions.fullbarrest = 1;
            Tstaverecord &a = addstave();
            timesig(a, 20, 4, 4);
            if (!after) rest(a, 40, 1).note.s = stem;
            note(a, 40, -6);
            if (after) rest(a, 40, 1).note.s = stem;
            for (int x : {70, 100, 130}) note(a, x, -6);
            barline(a, 160);
            note(a, 180, -4, 1);
            EXPECT_EQ(onsets(options()), (std::vector<uint32_t>{0, 96, 192, 288, 384}))
                << (after ? "rest after the note" : "rest before the note") << ", stem " << int(stem);
        }
}

} // namespace

namespace {

using namespace sv;

// Piano: a two-chord tremolo beamed from the right hand's C-E minim down to
// the left hand's G minim, one stroke: four repetitions of a quaver, the
// chords in turn on the right hand's track; the left hand's chord makes no
// sound or time of its own. Played as the pair, as the right hand alone, or
// upside down (the left hand beamed up to the right).
TEST_F(Performance, ATwoChordTremoloBetweenStavesAlternatesItsChords)
{
    for (const int kind : {0, 1, 2}) {
        svtest::ScoreTest::TearDown();
        svtest::ScoreTest::SetUp();
        Tstaverecord &right = addstave(true);
        Tstaverecord &left = addstave();
        right.brace = true;
        const bool up = kind == 2; // the first chord stands on the lower stave
        Tstaverecord &first = up ? left : right, &second = up ? right : left;
        note(first, 40, -6, 2);                    // C
        note(first, 40, -4, 2);                    // E, its chord-mate
        note(second, 70, up ? 3 : -10, 2).note.s = 1; // G
        first.objects[1].note.b_rt = 1;
        (up ? first.objects[1].note.boup : first.objects[1].note.bodn) = true;
        second.objects[1].note.b_lf = 1;
        second.objects[1].note.btrem = true;
        second.objects[1].note.tbars = 1;
        note(right, 100, -6);
        note(left, 100, -10).note.s = 1;
        Tbuildoptions o = options();
        o.rangekind = kind == 1 ? 0 : 1;
        o.firststave = 1;
        o.laststave = kind == 1 ? 1 : 2;
        const int c = 60, e = 64, g = up ? 76 : 53, after = 60, below = 53;
        std::vector<std::pair<uint32_t, int>> expected = {{0, c}, {0, e}, {48, g}, {96, c}, {96, e}, {144, g}, {192, after}};
        if (kind != 1) expected.push_back({192, below});
        std::vector<std::pair<uint32_t, int>> got;
        for (const Heard &h : heard(o)) got.push_back({h.on, h.key});
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "case " << kind;
    }
}

} // namespace
