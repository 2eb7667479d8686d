#include "layout/neaten.h"
#include "layout/barqueries.h"
#include "layout/justify.h"
#include "layout/objectextents.h"
#include "model/objectpoints.h"
#include "model/noteentry.h"
#include "model/presets.h"
#include "operations/playbackprep.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"
#include "../support/keyclearance.h"
#include "documents/openscore.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace sv;

class Neaten : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        score.scoreoptions.platewidth = 1200;
        score.scoreoptions.plateheight = 1600;
    }
    // An empty score again, on the same plate.
    void freshscore()
    {
        resetscore(doc, session);
        createstavezero(score);
        score.scoreoptions.platewidth = 1200;
        score.scoreoptions.plateheight = 1600;
    }
    // Clef, minim, crotchet, quaver, quaver, closing barline, crowded at the
    // left; the clef and the first note already stand at their opening gaps
    // for standard spacing, so no column moves before the spacing by time.
    void onesystem()
    {
        Tstaverecord &a = addstave();
        add(a, okclef, 30, a.sy);
        const int d[] = {2, 3, 4, 4};
        for (int i = 0; i < 4; ++i) addnote(a, 67 + 30 * i, 0, uint8_t(d[i])).note.s = 0;
        add(a, okbarline, 220, a.sy);
    }
    // Gaps between the right edge of each timed object and the left edge of the next.
    std::vector<int32_t> gaps() const
    {
        std::vector<int32_t> v;
        for (int k = 2; k <= 5; ++k) v.push_back(objectleftx(score, 1, k + 1, true, false) - objectrightx(score, 1, k, true));
        return v;
    }
};

TEST_F(Neaten, OpeningGapTableForEveryPairAndLevel)
{
    struct Row { uint8_t a, b; int32_t g[3]; };
    const Row rows[] = {
        {ncopeningclef, ncopeningkey, {5, 7, 9}},     {ncopeningclef, ncopeningtime, {5, 7, 9}},
        {ncopeningclef, ncbarline, {18, 24, 32}},     {ncopeningclef, ncnote, {18, 24, 32}},
        {ncopeningclef, ncaccidental, {15, 20, 30}},  {ncopeningkey, ncopeningtime, {10, 14, 21}},
        {ncopeningkey, ncbarline, {16, 22, 30}},      {ncopeningkey, ncnote, {16, 22, 30}},
        {ncopeningkey, ncaccidental, {12, 16, 24}},   {ncopeningtime, ncbarline, {12, 16, 24}},
        {ncopeningtime, ncnote, {14, 18, 22}},        {ncopeningtime, ncaccidental, {10, 14, 21}},
    };
    for (uint8_t level = 0; level <= 2; ++level)
        for (uint8_t a = 0; a <= 15; ++a)
            for (uint8_t b = 0; b <= 15; ++b) {
                int32_t want = 0;
                if (a == ncstart) want = b == ncopeningclef ? 8 : 16;
                for (const Row &r : rows)
                    if (r.a == a && r.b == b) want = r.g[level];
                EXPECT_EQ(neatengap(a, b, level), want) << int(a) << " " << int(b) << " " << int(level);
            }
}

TEST_F(Neaten, NoteSpacingByDurationEqualOrHalfway)
{
    std::vector<int32_t> result[3];
    const double spacing[3] = {0, 1, 0.5};
    for (int i = 0; i < 3; ++i) {
        resetscore(doc, session);
        createstavezero(score);
        onesystem();
        respacesystem(score, session, 1, 0, spacing[i]);
        result[i] = gaps();
    }
    const double times[4] = {2, 1, 0.5, 0.5};
    const double perunit = (result[0][0] + result[0][1] + result[0][2] + result[0][3]) / 4.0;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(result[0][k], perunit * times[k], 1.0) << k;
    EXPECT_GT(result[0][0], 3 * result[0][2]);
    const auto [lo, hi] = std::minmax_element(result[1].begin(), result[1].end());
    EXPECT_LE(*hi - *lo, 1);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(result[2][k], (result[0][k] + result[1][k]) / 2.0, 1.0) << k;
    EXPECT_TRUE(messagetexts().empty());
    // Order and the system's end are kept.
    for (int k = 1; k < 6; ++k) EXPECT_LT(score.staves[1]->objects[k].x, score.staves[1]->objects[k + 1].x);
}

// Opening makes simple texts full texts: chord names of either kind over
// neighbouring notes keep apart.
TEST_F(Neaten, NeighbouringChordNamesOfEitherKindKeepApart)
{
    for (const uint8_t kind : {oktext, okfulltext}) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        add(a, okclef, 30, a.sy);
        for (int i = 0; i < 6; ++i) addnote(a, 67 + 22 * i, 0, 4).note.s = 0;
        add(a, okbarline, 220, a.sy);
        for (int i : {2, 3}) {
            Tobjectrecord &name = add(a, kind, 0, a.sy - 60);
            if (kind == oktext) {
                name.text.text = "Cm7/G";
                name.text.tatt = tatransposable;
            } else {
                name.ftext.fstr = "Cm7/G";
                name.ftext.fatt = tatransposable;
            }
            name.x = int16_t(67 + 22 * i - textwidth(score, 1, a.nobj) / 2); // centred on its note
        }
        respacesystem(score, session, 1, 0, 1);
        int first = 0, second = 0;
        for (int k = 1; k <= a.nobj; ++k)
            if (a.objects[k].typ == kind) (first ? second : first) = k;
        ASSERT_TRUE(first && second);
        EXPECT_GE(a.objects[second].x, a.objects[first].x + textwidth(score, 1, first)) << "kind " << int(kind);
    }
}

// Two verses under soprano and alto on one stave, the notes crowded: after
// neatening, the syllables of each verse stand apart, each still centred
// on its note, at any note spacing.
TEST_F(Neaten, SyllablesOfEachVerseKeepApart)
{
    const char *const verses[2][6] = {{"Lord", "who", "made", "the", "earth", "and"},
                                      {"Praise", "him", "all", "ye", "saints", "be-"}};
    for (const double spacing : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE("note spacing " + std::to_string(spacing));
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        add(a, okclef, 30, a.sy);
        // Crotchets, then a semibreve: spaced by time the crotchets crowd.
        const uint8_t lengths[6] = {3, 3, 3, 3, 3, 1};
        for (int i = 0; i < 6; ++i) {
            addnote(a, 67 + 20 * i, 2, lengths[i]).note.s = 0;
            addnote(a, 67 + 20 * i, -2, lengths[i]).note.s = 1;
        }
        add(a, okbarline, 220, a.sy);
        for (int v = 0; v < 2; ++v)
            for (int i = 0; i < 6; ++i) {
                Tobjectrecord &syllable = add(a, okfulltext, 0, a.sy + 50 + 18 * v);
                syllable.ftext.fstr = verses[v][i];
                syllable.ttyp = 1;
                syllable.tal = 1;
                syllable.x = int16_t(67 + 20 * i - textwidth(score, 1, a.nobj) / 2);
            }
        respacesystem(score, session, 1, 0, spacing);
        for (int v = 0; v < 2; ++v) {
            std::vector<std::pair<int32_t, int>> line;
            for (int k = 1; k <= a.nobj; ++k)
                if (a.objects[k].typ == okfulltext && a.objects[k].y == a.sy + 50 + 18 * v) line.push_back({a.objects[k].x, k});
            ASSERT_EQ(line.size(), 6u);
            std::sort(line.begin(), line.end());
            for (size_t i = 0; i + 1 < line.size(); ++i)
                EXPECT_GE(line[i + 1].first, line[i].first + textwidth(score, 1, line[i].second) + 4)
                    << "verse " << v + 1 << ": " << a.objects[line[i].second].ftext.fstr.str() << a.objects[line[i + 1].second].ftext.fstr.str();
            for (const auto &[x, k] : line) {
                int32_t nearest = INT32_MAX;
                for (int j = 1; j <= a.nobj; ++j)
                    if (a.objects[j].typ == oknote && std::abs(a.objects[j].x - (x + textwidth(score, 1, k) / 2)) < std::abs(nearest))
                        nearest = a.objects[j].x - (x + textwidth(score, 1, k) / 2);
                EXPECT_LE(std::abs(nearest), 1) << a.objects[k].ftext.fstr.str() << " left its note";
            }
        }
    }
}

// The song's syllables stand under their notes, some a little right of
// the middle ("light," starts just before its note and runs on past it).
// Neatened at any note spacing, or justified, each keeps its place beside
// the note it is sung to.
TEST_F(Neaten, SyllablesKeepToTheNotesTheyAreSungTo)
{
    struct Case { const char *name; double spacing; bool justify; } cases[] = {
        {"durational", 0.0, false}, {"halfway", 0.5, false}, {"equal", 1.0, false}, {"justified", 0.0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetscore(doc, session);
        ASSERT_TRUE(readscorefile(doc, session,
                                  std::string(SV_FIXTURES) + "/song-six-eight-dotted-tempo-lyrics-slurs-endings-plain.svq", false)
                        .ok);
        const Tstaverecord &r = *score.staves[1];
        // Each syllable, its note, and how far it stands from it.
        struct Sung { int syllable, note; int32_t offset; };
        std::vector<Sung> sung;
        for (int k = 1; k <= r.nobj; ++k) {
            if (!lyricsyllable(score, 1, k)) continue;
            int note = 0;
            for (int j = 1; j <= r.nobj; ++j)
                if (r.objects[j].typ == oknote && !r.objects[j].note.rest &&
                    (!note || std::abs(r.objects[j].x - r.objects[k].x) < std::abs(r.objects[note].x - r.objects[k].x)))
                    note = j;
            sung.push_back({k, note, r.objects[k].x - r.objects[note].x});
        }
        ASSERT_EQ(sung.size(), 9u);
        if (c.justify)
            ASSERT_EQ(justifysystem(doc, session, 1, firstmusicx(score, 1, 1), false), 1);
        else
            respacesystem(score, session, 1, score.scoreoptions.proximity, c.spacing);
        for (const Sung &w : sung)
            EXPECT_NEAR(r.objects[w.syllable].x - r.objects[w.note].x, w.offset, 1)
                << rawobjecttext(score, 1, w.syllable) << " left its note";
    }
}

TEST_F(Neaten, OpeningClefDistanceByLeftSpacing)
{
    for (uint8_t level : {uint8_t(2), uint8_t(0)}) {
        resetscore(doc, session);
        createstavezero(score);
        onesystem();
        score.scoreoptions.neaten1 = level;
        respacesystem(score, session, 1, 0, 0);
        EXPECT_EQ(objectleftx(score, 1, 2, true, false) - objectrightx(score, 1, 1, true), level == 2 ? 32 : 18);
    }
}

// A key change placed straight after the system's own key signature, on
// every stave of a system or on one stave alone, keeps clear of it.
TEST_F(Neaten, AKeyChangeAfterTheOpeningKeyKeepsClearOfIt)
{
    for (const int staves : {1, 2}) {
        SCOPED_TRACE(staves);
        resetscore(doc, session);
        createstavezero(score);
        for (int n = 1; n <= staves; ++n) {
            Tstaverecord &a = addstave();
            a.join = n < staves;
            add(a, okclef, 30, a.sy);
            add(a, okkeysig, 55, a.sy).keysig.ks = -3;
            add(a, okkeysig, 62, a.sy).keysig.ks = 1;
            addnote(a, 110, 0).note.s = 0;
            addnote(a, 160, 1).note.s = 0;
            if (n == 1) add(a, okbarline, 220, a.sy);
        }
        respacesystem(score, session, 1, 0, 0.5);
        for (int n = 1; n <= staves; ++n)
            EXPECT_GT(objectleftx(score, uint16_t(n), 3, true, false), objectrightx(score, uint16_t(n), 2, true))
                << "stave " << n << ": the key change overprints the opening key";
    }
}

// The hymn's last system restates its key just after its own signature and
// changes key just after a barline, on both staves: neatened at each left
// spacing, every such key stands clear of what is before it and of its note.
TEST_F(Neaten, KeySignaturesInsideASystemStandClearOfTheirNeighbours)
{
    for (const uint8_t level : {0, 1, 2}) {
        SCOPED_TRACE("left spacing " + std::to_string(level));
        resetscore(doc, session);
        ASSERT_TRUE(readscorefile(doc, session, std::string(SV_FIXTURES) + "/hymn-key-restated-after-a-systems-own-plain.svq",
                                  false)
                        .ok);
        ASSERT_EQ(score.stavecount, 8);
        score.scoreoptions.neaten1 = level;
        const auto keys = [this] {
            int n = 0;
            for (uint16_t s = 7; s <= 8; ++s)
                for (int k = 1; k <= score.staves[s]->nobj; ++k) n += score.staves[s]->objects[k].typ == okkeysig;
            return n;
        };
        ASSERT_EQ(keys(), 6);
        respacesystem(score, session, 7, 0, 0.5);
        EXPECT_EQ(keys(), 6);
        for (const std::string &fault : svtest::keysnotclear(score, 7, 8)) ADD_FAILURE() << fault;
    }
}

TEST_F(Neaten, GraceNoteGapsBeforeAStemDownNote)
{
    Tstaverecord &a = addstave();
    struct Case { int gracep; bool beamed; int notep; uint8_t spin; int32_t want; } cases[] = {
        {0, false, 2, 0, 8},   // the note reaches up to the grace notes
        {0, true, 2, 0, 4},
        {4, false, 2, 0, 2},   // the note lies wholly below
        {0, false, 2, 0, 8},
    };
    Tneatencolumns col;
    for (const Case &c : cases) {
        a.nobj = 0;
        Tobjectrecord &g = addnote(a, 100, c.gracep);
        g.note.nsize = 1;
        g.note.s = 0;
        g.note.b_lf = c.beamed ? 9 : 0;
        addnote(a, 110, c.notep).note.s = 1;
        col.columns.assign(3, Tneatencolumn{});
        col.count = 2;
        col(1).cls = ncgrace;
        col(1).members = {{1, 1}};
        col(2).cls = ncnote;
        col(2).members = {{1, 2}};
        EXPECT_EQ(gracenotegap(col, score, 1, 2, -1), c.want) << c.gracep << c.beamed;
    }
    a.objects[2].note.s = 0;
    EXPECT_EQ(gracenotegap(col, score, 1, 2, -1), -1) << "a stem-up note";
    EXPECT_EQ(gracenotegap(col, score, 1, 2, 0), 0) << "the gap with spin 1";
    col(1).cls = ncnote;
    EXPECT_EQ(gracenotegap(col, score, 1, 2, 5), 5);
}

TEST_F(Neaten, RefusesStavesWithoutBarlinesAndSurvivesOneColumn)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    // The session of a queued neaten passes the line over without a word.
    for (const bool quietly : {false, true}) {
        links.messages.clear();
        session.neatenquietly = quietly;
        respacesystem(score, session, 1, 0, 0);
        EXPECT_EQ(messagetexts(), quietly ? std::vector<std::string>{}
                                          : std::vector<std::string>{"Cannot neaten on staves without barlines"});
        EXPECT_EQ(a.objects[1].x, 100);
    }
    session.neatenquietly = false;

    add(a, okbarline, 300, a.sy);
    links.messages.clear();
    respacesystem(score, session, 1, 0, 0.5);
    EXPECT_LT(a.objects[1].x, a.objects[2].x);
    EXPECT_LE(objectrightx(score, 1, 2, true), a.maxx);

    // A barline and one note after it: one timed column only.
    a.nobj = 0;
    add(a, okbarline, 50, a.sy);
    addnote(a, 200, 0);
    respacesystem(score, session, 1, 0, 0.5);
    EXPECT_GT(a.objects[2].x, a.objects[1].x);
    EXPECT_LE(a.objects[2].x, a.maxx);
}

// A refused neatening still lays out the accidentals of every chord of the
// system, on each of its staves; a chord holding a hand-placed accidental
// is left as it stands. Voice over piano, no barline: the piano's chord of
// a third, both notes sharpened, its sharps left at the chord's x.
TEST_F(Neaten, RefusedNeatenStillLaysOutTheChordsAccidentals)
{
    struct Case {
        bool handplaced;
        bool moved;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.handplaced ? "hand-placed" : "laid out");
        freshscore();
        Tstaverecord &voice = addstave(true);
        Tstaverecord &piano = addstave();
        for (Tstaverecord *r : {&voice, &piano}) add(*r, okclef, 30, r->sy);
        addnote(voice, 100, 4, 3).note.s = 1;
        for (const int p : {0, 2}) {
            Tobjectrecord &sharp = add(piano, okaccidental, 100, piano.sy);
            sharp.acc.ap = int8_t(p);
            sharp.acc.atyp = 1;
            sharp.acc.auser = c.handplaced;
        }
        for (const int p : {0, 2}) {
            Tobjectrecord &n = addnote(piano, 100, p, 3);
            n.note.s = 0;
            n.note.nalink = uint8_t(p == 0 ? 2 : 3);
        }
        links.messages.clear();
        respacesystem(score, session, 1, 0, 0);
        EXPECT_EQ(messagetexts(), std::vector<std::string>{"Cannot neaten on staves without barlines"});
        const int32_t lower = piano.objects[2].x, upper = piano.objects[3].x;
        if (c.moved) {
            EXPECT_TRUE(lower < 100 || upper < 100) << "the sharps still stand on the heads";
            EXPECT_NE(lower, upper) << "the sharps of a third stand one over the other";
        } else {
            EXPECT_EQ(lower, 100);
            EXPECT_EQ(upper, 100);
        }
    }
}

// A fermata holds the note it stands nearest, within 15: over a semibreve
// it stands well right of the head's x, in the gap after the note's column.
// However the gap before the barline grows or shrinks, it keeps to its note.
TEST_F(Neaten, AFermataStaysOverTheNoteItHolds)
{
    const struct {
        const char *name;
        int fermata;           // symbol
        int offset;            // from its note
        std::vector<int> xs;   // the crotchets before the semibreve
        int semibreve, barline;
    } cases[] = {
        {"squeezed", 65, 14, {70, 160, 250, 340}, 430, 1000},
        {"squeezed, inverted", 66, 13, {70, 160, 250, 340}, 430, 1000},
        {"spread", 65, 14, {70, 90, 110, 130}, 150, 1000},
        {"spread, left of its note", 65, -8, {70, 90, 110, 130}, 150, 1000},
        {"a crowded bar widened", 65, 14, {70, 80, 90, 100}, 110, 1000},
        {"a wide bar squeezed", 65, 14, {70, 230, 390, 550}, 710, 760},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        add(a, okclef, 30, a.sy);
        add(a, okbarline, 60, a.sy);
        for (const int x : c.xs) addnote(a, x, 0).note.s = 0;
        const int note = a.nobj + 1;
        addnote(a, c.semibreve, 0, 1).note.s = 0;
        const int fermata = a.nobj + 1;
        add(a, oksymbol, c.semibreve + c.offset, a.sy - 30).sy = uint8_t(c.fermata);
        add(a, okbarline, c.barline, a.sy);
        ASSERT_EQ(fermatanote(a, fermata), note);
        respacesystem(score, session, 1, 0, 0);
        EXPECT_NE(a.objects[note].x, c.semibreve) << "the note moved";
        EXPECT_EQ(a.objects[fermata].x - a.objects[note].x, c.offset);
        EXPECT_EQ(fermatanote(a, fermata), note);
    }
}

// A bar whose only notes are on the system's last stave is no empty bar:
// the full-bar rests above it stay out of the note columns. The staves above
// come out respaced exactly as when a copy of that last stave follows it
// (so that the notes stand on a stave that is not the last).
TEST_F(Neaten, ABarWithNotesOnlyOnTheLastStaveRespacesTheStavesAboveAlike)
{
    // The staves, the last `noted` of them with the quavers of bar 2, the
    // others with a full-bar rest there; the x of every object of the
    // first three staves after the system is neatened.
    const auto respaced = [&](int staves, int noted) {
        freshscore();
        for (int i = 1; i <= staves; ++i) {
            Tstaverecord &a = addstave(i < staves);
            add(a, okclef, 30, a.sy);
            for (int k = 0; k < 4; ++k) addnote(a, 70 + 20 * k, 0, 3).note.s = 0;
            add(a, okbarline, 160, a.sy);
            if (i > staves - noted) {
                for (int k = 0; k < 8; ++k) addnote(a, 170 + 12 * k, 0, 4).note.s = 0;
            } else {
                Tobjectrecord &rest = addnote(a, 200, 0, score.scoreoptions.fullbarrest);
                rest.note.rest = true;
            }
            add(a, okbarline, 300, a.sy);
        }
        const auto xs = [&] {
            std::vector<int32_t> v;
            for (uint16_t s = 1; s <= 3; ++s)
                for (int k = 1; k <= score.staves[s]->nobj; ++k) v.push_back(score.staves[s]->objects[k].x);
            return v;
        };
        const std::vector<int32_t> before = xs();
        respacesystem(score, session, 1, 0, 0);
        EXPECT_TRUE(messagetexts().empty());
        EXPECT_NE(xs(), before) << "nothing was respaced";
        return xs();
    };
    const std::vector<int32_t> last = respaced(3, 1), notlast = respaced(4, 2);
    EXPECT_EQ(last, notlast);
}

TEST_F(Neaten, AnOpeningClefOutOfPlaceRespacesAsOneInPlace)
{
    // Two staves: the first with crotchets in bar 1, the second with a
    // full-bar rest there; the first's opening clef at `clefx`. The clef is
    // put in its place before the notes are read, so where it stood before
    // cannot make bar 1 read as holding no note.
    const auto respaced = [&](int clefx) {
        freshscore();
        for (int i = 1; i <= 2; ++i) {
            Tstaverecord &a = addstave(i < 2);
            add(a, okclef, i == 1 ? clefx : 30, a.sy);
            if (i == 1) {
                for (int k = 0; k < 4; ++k) addnote(a, 70 + 20 * k, 0, 3).note.s = 0;
            } else {
                Tobjectrecord &rest = addnote(a, 95, 0, score.scoreoptions.fullbarrest);
                rest.note.rest = true;
            }
            add(a, okbarline, 160, a.sy);
            for (int k = 0; k < 4; ++k) addnote(a, 170 + 30 * k, 0, 3).note.s = 0;
            add(a, okbarline, 300, a.sy);
        }
        respacesystem(score, session, 1, 0, 0);
        EXPECT_TRUE(messagetexts().empty());
        std::vector<int32_t> v;
        for (uint16_t s = 1; s <= 2; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k) v.push_back(score.staves[s]->objects[k].x);
        return v;
    };
    EXPECT_EQ(respaced(500), respaced(30));
}

TEST_F(Neaten, AnAccidentalAwayFromItsNoteRespacesAsOneAtIt)
{
    // A sharp not linked to its note, at `accx`, before the note of its
    // place in a bar of crotchets; every object's x after the respacing.
    const auto respaced = [&](int accx) {
        freshscore();
        Tstaverecord &a = addstave();
        add(a, okclef, 30, a.sy);
        addnote(a, 70, 0, 3).note.s = 0;
        Tobjectrecord &acc = add(a, okaccidental, accx, a.sy);
        acc.sy = 29;
        acc.acc.ap = 2;
        acc.acc.atyp = 1;
        addnote(a, 120, 2, 3).note.s = 0;
        addnote(a, 150, 0, 3).note.s = 0;
        addnote(a, 180, 0, 3).note.s = 0;
        add(a, okbarline, 220, a.sy);
        respacesystem(score, session, 1, 0, 0);
        EXPECT_TRUE(messagetexts().empty());
        std::vector<int32_t> v;
        for (int k = 1; k <= score.staves[1]->nobj; ++k) v.push_back(score.staves[1]->objects[k].x);
        return v;
    };
    EXPECT_EQ(respaced(95), respaced(120));
}

// Respelling, transposing, scanning and playing in from a MIDI keyboard
// leave an accidental's stored glyph number stale or unset. Voice over
// piano, the piano's grace note before a sharpened crotchet: the sharp is
// spaced by the sign it shows whatever glyph is stored, and stands clear
// of the grace note.
TEST_F(Neaten, AnAccidentalIsSpacedByTheSignItShows)
{
    const auto respaced = [&](uint8_t glyph) {
        freshscore();
        Tstaverecord &voice = addstave(true);
        Tstaverecord &piano = addstave();
        for (Tstaverecord *r : {&voice, &piano}) add(*r, okclef, 30, r->sy);
        for (int x : {70, 100, 130, 160}) addnote(voice, x, 4, 3).note.s = 1;
        add(voice, okbarline, 200, voice.sy);
        addnote(piano, 70, -2, 3).note.s = 1;
        Tobjectrecord &grace = addnote(piano, 85, 3, 4);
        grace.note.nsize = 1;
        grace.note.s = 0;
        Tobjectrecord &sharp = add(piano, okaccidental, 90, piano.sy);
        sharp.sy = glyph;
        sharp.acc.ap = 2;
        sharp.acc.atyp = 1;
        Tobjectrecord &sharpened = addnote(piano, 100, 2, 3);
        sharpened.note.s = 1;
        sharpened.note.nalink = 4;
        for (int x : {130, 160}) addnote(piano, x, -2, 3).note.s = 1;
        respacesystem(score, session, 1, 0, 0);
        EXPECT_TRUE(messagetexts().empty());
        EXPECT_LT(objectrightx(score, 2, 3, true), objectleftx(score, 2, 4, false, false))
            << "the grace note runs into the sharp";
        std::vector<int32_t> v;
        for (uint16_t s = 1; s <= 2; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k) v.push_back(score.staves[s]->objects[k].x);
        return v;
    };
    const std::vector<int32_t> shown = respaced(accidentalcodeglyph(1));
    for (const uint8_t stale : {nosymbol, uint8_t(0), accidentalcodeglyph(-1)}) {
        SCOPED_TRACE("stored glyph " + std::to_string(stale));
        EXPECT_EQ(respaced(stale), shown);
    }
}

TEST_F(Neaten, KnotMapShiftsInsideColumnsAndStretchesBetween)
{
    const std::vector<double> o = {0, 100, 110, 200, 210};
    const std::vector<double> n = {0, 100, 110, 300, 310};
    EXPECT_EQ(knotmap(50, o, n, 4), 50);
    EXPECT_EQ(knotmap(105, o, n, 4), 105);
    EXPECT_EQ(knotmap(155, o, n, 4), 205);
    EXPECT_EQ(knotmap(205, o, n, 4), 305);
    EXPECT_EQ(knotmap(400, o, n, 4), 500);
    const std::vector<double> flat = {0, 100, 100};
    EXPECT_EQ(knotmap(100, flat, flat, 2), 100) << "zero-width column";
}

TEST_F(Neaten, LoneBarRestsAreCentred)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    add(a, okbarline, 100, a.sy);
    addnote(a, 150, 0);
    add(a, okbarline, 400, a.sy);
    Tobjectrecord &r = addnote(b, 120, 0, 1);
    r.note.rest = true;
    Tobjectrecord &m = add(b, oksymbol, 420, b.sy);
    m.sy = 137;
    centrebarrests(score, session, 2);
    EXPECT_EQ(b.objects[1].x, 250);
    EXPECT_EQ(b.objects[2].x, (1000 + 400) / 2) << "the last bar runs to the stave end";
    EXPECT_EQ(b.nobj, 2) << "the copied barlines are gone again";
}

} // namespace
