// The choir-to-piano reduction's pieces: five-position clef moves, the
// three-voice system, which treble voices move to the bass clef and the rests
// merged on a piano stave.
#include "layout/pianoreduction.h"

#include "../model/scorebuilder.h"
#include "model/pitch.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "operations/glyphgeometry.h"
#include "operations/playbackprep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace sv;

class Pianoreduction : public svtest::ScoreTest {
protected:
    // A system of n voices, each with a clef, two notes and a rest at x 300.
    void choir(int n, uint8_t clef = cleftreble)
    {
        for (int i = 1; i <= n; ++i) {
            Tstaverecord &r = addstave(i < n);
            add(r, okclef, 20, r.sy).clef.clef = i == n ? clefbass : clef;
            addnote(r, 100, i).note.s = 3;
            addnote(r, 200, -i).note.s = 3;
            Tobjectrecord &rest = addnote(r, 300, 0);
            rest.note.rest = true;
        }
    }
    int count(uint16_t s, bool rests, uint8_t stem = 4)
    {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) {
            const Tobjectrecord &o = score.staves[s]->objects[k];
            n += o.typ == oknote && o.note.rest == rests && (stem == 4 || o.note.s == stem);
        }
        return n;
    }
};

TEST_F(Pianoreduction, FivePositionsByStaveSize)
{
    const struct {
        int direction;
        uint8_t size;
        int8_t p;
        int32_t y;
    } cases[] = {{-1, 0, 5, -20}, {1, 0, -5, 20}, {-1, 1, 5, -12}, {1, 2, -5, 12}};
    for (const auto &c : cases) {
        int32_t y = 0;
        int8_t p = 0;
        shiftstaveposition(y, p, c.direction, c.size);
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(y, c.y);
    }
    Tstaverecord &r = addstave();
    Tobjectrecord &clef = add(r, okclef, 20, r.sy);
    clef.clef.clef = cleftreble;
    clef.clef.dn8 = true;
    addnote(r, 100, -2);
    Tobjectrecord &acc = add(r, okaccidental, 90, r.sy + 8);
    acc.acc.ap = -2;
    changestaveclef(r, 0, cleftreble, clefbass, 0);
    EXPECT_EQ(r.objects[1].clef.clef, cleftreble) << "only -1 and +1 move";
    changestaveclef(r, -1, cleftreble, clefbass, 0);
    EXPECT_EQ(r.objects[1].clef.clef, clefbass);
    EXPECT_FALSE(r.objects[1].clef.dn8);
    EXPECT_EQ(r.objects[2].note.p, 3);
    EXPECT_EQ(r.objects[2].y, r.sy - 20);
    EXPECT_EQ(r.objects[3].acc.ap, 3);
}

TEST_F(Pianoreduction, AThreeVoiceSystemPutsVoiceThreeAloneStemUp)
{
    choir(3);
    ASSERT_TRUE(pianoreduction(doc, session, 1, 3, reducesatb));
    ASSERT_EQ(score.stavecount, 5);
    EXPECT_EQ(count(4, false, 0), 2);
    EXPECT_EQ(count(4, false, 1), 2);
    EXPECT_EQ(count(5, false, 0), 2) << "voice 3 keeps its stems up";
    EXPECT_EQ(count(5, false, 1), 0);
    EXPECT_EQ(count(4, true), 1) << "the two rests at one place merge";
    EXPECT_EQ(count(5, true), 1);
    for (int k = 1; k <= score.staves[5]->nobj; ++k)
        if (score.staves[5]->objects[k].typ == oknote && score.staves[5]->objects[k].note.rest)
            EXPECT_EQ(score.staves[5]->objects[k].note.p, 5) << "a lone upper-voice rest sits high";
    EXPECT_EQ(firstclef(score, 5).clef, clefbass);
}

// Voice 3 in the treble clef goes an octave down into the bass clef only
// where it is written an octave above its sound: a tenor by name, by the
// clef's 8 below or by its transposition. Any other treble voice sounds as
// written, and so does its piano copy.
TEST_F(Pianoreduction, TypesDecideWhichTrebleVoicesMoveToTheBassClef)
{
    const struct {
        uint8_t type;
        const char *name;
        bool eightbelow;
        int8_t xpose;
        int8_t upperfirst; // voice 1's first note on the upper piano stave
        uint8_t lowerclef;
        int8_t lowerfirst; // voice 3's first note on the lower piano stave
    } cases[] = {
        {reducesatb, "Tenor", false, 0, 1, clefbass, 8},
        {reducesatb, "2nd tenors", false, 0, 1, clefbass, 8},
        {reducesatb, "", true, 0, 1, clefbass, 8},
        {reducesatb, "", false, -12, 1, clefbass, 8},
        {reducesatb, "", false, 0, 1, cleftreble, 3},
        {reducesatb, "Piano", false, 0, 1, cleftreble, 3},
        {reducettbb, "", false, 0, 6, clefbass, 8},
        {reduceother, "Tenor", false, 0, 1, cleftreble, 3},
        {reduceother, "", false, -12, 1, cleftreble, -4},
    };
    for (const auto &c : cases) {
        const std::string name = std::to_string(c.type) + " '" + c.name + "' 8 below " + std::to_string(c.eightbelow) +
                                 " xpose " + std::to_string(c.xpose);
        resetscore(doc, session);
        createstavezero(score);
        choir(4);
        score.staves[3]->objects[1].clef.clef = cleftreble;
        score.staves[3]->objects[1].clef.dn8 = c.eightbelow;
        score.staves[3]->sname = c.name;
        score.staves[3]->xpose = c.xpose;
        ASSERT_TRUE(pianoreduction(doc, session, 1, 4, c.type)) << name;
        EXPECT_EQ(score.staves[5]->objects[2].note.p, c.upperfirst) << name;
        EXPECT_EQ(firstclef(score, 6).clef, c.lowerclef) << name;
        int8_t lowerfirst = 0;
        for (int k = 1; k <= score.staves[6]->nobj; ++k) {
            const Tobjectrecord &o = score.staves[6]->objects[k];
            if (o.typ == oknote && !o.note.rest && o.x == 100 && o.note.s == 0) lowerfirst = o.note.p;
        }
        EXPECT_EQ(lowerfirst, c.lowerfirst) << name;
        EXPECT_EQ(score.staves[1]->objects[2].note.p, 1) << "the choral stave is left alone";
        EXPECT_EQ(score.staves[3]->objects[2].note.p, 3) << "the choral stave is left alone";
    }
}

// A tenor written in the treble clef that turns to the bass clef later on:
// only the music the treble clef governs goes five positions up; what the
// bass clef governs reaches the lower piano stave as it was written.
TEST_F(Pianoreduction, MusicUnderALaterBassClefKeepsItsPlace)
{
    for (int i = 1; i <= 4; ++i) {
        Tstaverecord &r = addstave(i < 4);
        add(r, okclef, 20, r.sy).clef.clef = i == 4 ? clefbass : cleftreble;
        if (i == 3) {
            r.sname = "Tenor";
            addnote(r, 100, -2).note.s = 3;
            add(r, okclef, 150, r.sy).clef.clef = clefbass;
            addnote(r, 200, 2).note.s = 3;
        } else {
            addnote(r, 100, 0).note.s = 3;
            addnote(r, 200, 0).note.s = 3;
        }
    }
    ASSERT_TRUE(pianoreduction(doc, session, 1, 4, reducesatb));
    ASSERT_EQ(score.stavecount, 6);
    const Tstaverecord &lower = *score.staves[6];
    std::vector<std::pair<int, int>> tenor; // x and position of voice 3's notes
    for (int k = 1; k <= lower.nobj; ++k) {
        const Tobjectrecord &o = lower.objects[k];
        if (o.typ == oknote && !o.note.rest && o.note.s == 0) tenor.emplace_back(o.x, o.note.p);
    }
    EXPECT_EQ(tenor, (std::vector<std::pair<int, int>>{{100, 3}, {200, 2}}));
    EXPECT_EQ(clefcodeat(lower, 200), clefbass);
}

// The trills of a soprano and a low alto, kept on the upper piano stave:
// each sign stands on its part's side of the stave, clear of its note's
// head and stem, and is played as that note's ornament.
TEST_F(Pianoreduction, AKeptTrillClearsItsNoteOnItsPartsSide)
{
    const int8_t positions[] = {0, -4, 0, 0};
    for (int i = 1; i <= 4; ++i) {
        Tstaverecord &r = addstave(i < 4);
        add(r, okclef, 20, r.sy).clef.clef = i == 4 ? clefbass : cleftreble;
        if (i <= 2) add(r, oksymbol, 100, r.sy - 30).sy = 166;
        Tobjectrecord &n = addnote(r, 100, positions[i - 1], 2);
        n.y = r.sy - 4 * n.note.p;
        n.note.s = 3;
    }
    ASSERT_TRUE(pianoreduction(doc, session, 1, 4, reducesatb));
    const Tstaverecord &upper = *score.staves[5];
    int signs = 0;
    for (int k = 1; k <= upper.nobj; ++k) {
        const Tobjectrecord &o = upper.objects[k];
        if (o.typ != oksymbol || o.sy != 166) continue;
        ++signs;
        const int n = ornamentnote(upper, k);
        ASSERT_GT(n, 0) << "a trill played on no note";
        const Tobjectrecord &note = upper.objects[n];
        const QRect box = symbolglyphbounds(o.sy).translated(o.x, o.y);
        const bool stemup = note.note.s == 0;
        // The head and the stem, from the stem's end to the far side of the head.
        const int top = stemup ? note.y - 28 : note.y - 4, bottom = stemup ? note.y + 4 : note.y + 28;
        EXPECT_EQ(box.center().y() < upper.sy, stemup) << "the sign of the part with stems " << (stemup ? "up" : "down");
        EXPECT_TRUE(box.bottom() < top || box.top() > bottom)
            << "the sign from " << box.top() << " to " << box.bottom() << " touches its note from " << top << " to "
            << bottom;
    }
    EXPECT_EQ(signs, 2);
}

// Bar rests of the two parts on one piano stave: where both rest the whole
// bar one rest remains, centred on the stave; where only the soprano rests,
// its rest stays, high, beside the alto's notes.
TEST_F(Pianoreduction, TwoPartsBarRestsMergeAndALoneOneStays)
{
    score.scoreoptions.fullbarrest = 1;
    const auto barrest = [](Tstaverecord &r, int x) {
        Tobjectrecord &o = addnote(r, x, 0, 1);
        o.note.rest = true;
    };
    for (int i = 1; i <= 4; ++i) {
        Tstaverecord &r = addstave(i < 4);
        add(r, okclef, 20, r.sy).clef.clef = i == 4 ? clefbass : cleftreble;
        addnote(r, 100, 0).note.s = 3;
        if (i == 1) add(r, okbarline, 200, r.sy);
        if (i <= 2) barrest(r, i == 1 ? 300 : 290);
        else addnote(r, 300, 0).note.s = 3;
        if (i == 1) add(r, okbarline, 400, r.sy);
        if (i == 1) barrest(r, 500);
        else addnote(r, 500, 0).note.s = 3;
        if (i == 1) add(r, okbarline, 600, r.sy);
    }
    ASSERT_TRUE(pianoreduction(doc, session, 1, 4, reducesatb));
    const Tstaverecord &upper = *score.staves[5];
    std::vector<std::pair<int, int>> rests; // bar and position
    for (int k = 1; k <= upper.nobj; ++k) {
        const Tobjectrecord &o = upper.objects[k];
        if (o.typ != oknote || !o.note.rest) continue;
        rests.emplace_back(1 + (o.x > 200) + (o.x > 400), o.note.p);
        if (o.note.p == 0) EXPECT_EQ(o.y, upper.sy) << "the merged rest stands on the middle line";
    }
    EXPECT_EQ(rests, (std::vector<std::pair<int, int>>{{2, 0}, {3, 5}}));
}

// Rests of the soprano and the alto at one place on the upper piano stave:
// one rest stands for both only where both last as long; a dotted rest
// beside a plain one keeps both, each on its part's side.
TEST_F(Pianoreduction, RestsMergeOnlyWhenTheyLastAsLong)
{
    const struct {
        uint8_t sopranodots, altodots;
        std::vector<int> positions; // of the upper stave's rests
    } cases[] = {{0, 0, {0}}, {1, 1, {0}}, {1, 0, {-5, 5}}, {0, 1, {-5, 5}}};
    for (const auto &c : cases) {
        const std::string name = std::to_string(c.sopranodots) + " and " + std::to_string(c.altodots) + " dots";
        resetscore(doc, session);
        createstavezero(score);
        for (int i = 1; i <= 4; ++i) {
            Tstaverecord &r = addstave(i < 4);
            add(r, okclef, 20, r.sy).clef.clef = i == 4 ? clefbass : cleftreble;
            addnote(r, 100, 0).note.s = 3;
            Tobjectrecord &rest = addnote(r, 200, 0);
            rest.note.rest = true;
            rest.note.dots = i == 1 ? c.sopranodots : i == 2 ? c.altodots : 0;
        }
        ASSERT_TRUE(pianoreduction(doc, session, 1, 4, reducesatb)) << name;
        std::vector<int> positions;
        for (int k = 1; k <= score.staves[5]->nobj; ++k) {
            const Tobjectrecord &o = score.staves[5]->objects[k];
            if (o.typ == oknote && o.note.rest) positions.push_back(o.note.p);
        }
        std::sort(positions.begin(), positions.end());
        EXPECT_EQ(positions, c.positions) << name;
    }
}

// A multi-bar rest on every choral stave: each piano stave shows it once,
// with its count, where the choir has it; the bars are not left empty.
TEST_F(Pianoreduction, AMultiBarRestReachesEachPianoStaveOnce)
{
    for (const int voices : {3, 4}) {
        resetscore(doc, session);
        createstavezero(score);
        for (int i = 1; i <= voices; ++i) {
            Tstaverecord &r = addstave(i < voices);
            add(r, okclef, 20, r.sy).clef.clef = i == voices ? clefbass : cleftreble;
            addnote(r, 100, 0, 1).note.s = 3;
            if (i == 1) add(r, okbarline, 200, r.sy);
            Tobjectrecord &rest = add(r, oksymbol, 300 + (i == 2), r.sy);
            rest.sy = 137;
            rest.spare = 3;
            if (i == 1) add(r, okbarline, 400, r.sy);
            addnote(r, 500, 0, 1).note.s = 3;
        }
        ASSERT_TRUE(pianoreduction(doc, session, 1, uint16_t(voices), reducesatb));
        for (const uint16_t s : {uint16_t(voices + 1), uint16_t(voices + 2)}) {
            const Tstaverecord &r = *score.staves[s];
            std::vector<std::pair<int, int>> rests; // x and count
            for (int k = 1; k <= r.nobj; ++k)
                if (r.objects[k].typ == oksymbol && r.objects[k].sy == 137) {
                    rests.emplace_back(r.objects[k].x / 10 * 10, r.objects[k].spare);
                    EXPECT_EQ(r.objects[k].y, r.sy) << voices << " voices, stave " << s;
                }
            EXPECT_EQ(rests, (std::vector<std::pair<int, int>>{{300, 3}})) << voices << " voices, stave " << s;
        }
    }
}

// A tie on the upper piano stave goes away from the other part: over for
// the soprano, under for the alto, wherever the other part has a note under
// the tie; with the other part nowhere near, it goes against the stem.
TEST_F(Pianoreduction, ATieGoesAwayFromTheOtherPartsNotes)
{
    const struct {
        int tied;    // voice with the tie
        int otherx;  // x of the other voice's note
        bool over;
    } cases[] = {{1, 100, true}, {1, 175, true}, {1, 250, true}, {1, 400, false},
                 {2, 100, false}, {2, 175, false}, {2, 250, false}, {2, 400, true}};
    for (const auto &c : cases) {
        const std::string name = "voice " + std::to_string(c.tied) + ", other note at " + std::to_string(c.otherx);
        resetscore(doc, session);
        createstavezero(score);
        for (int i = 1; i <= 4; ++i) {
            Tstaverecord &r = addstave(i < 4);
            add(r, okclef, 20, r.sy).clef.clef = i == 4 ? clefbass : cleftreble;
            if (i == c.tied) {
                const int left = r.nobj + 1;
                addnote(r, 100, 0, 2).note.t_rt = uint8_t(left + 1);
                addnote(r, 250, 0, 2).note.t_lf = uint8_t(left);
            } else {
                addnote(r, c.otherx, i <= 2 ? (c.tied == 1 ? -4 : 4) : 0, 2);
            }
        }
        ASSERT_TRUE(pianoreduction(doc, session, 1, 4, reducesatb)) << name;
        const Tstaverecord &upper = *score.staves[5];
        int ends = 0;
        for (int k = 1; k <= upper.nobj; ++k) {
            const Tobjectrecord &o = upper.objects[k];
            if (o.typ != oknote || o.note.t_lf == 0) continue;
            ++ends;
            EXPECT_EQ(o.note.t_ov, c.over) << name;
        }
        EXPECT_EQ(ends, 1) << name;
    }
}

// A sharp ends with its bar: the soprano's F sharp in bar 1 and its plain F
// after the barline, on the piano stave it shares with the alto, come back
// as they were written, the F of bar 2 without a sign of its own.
TEST_F(Pianoreduction, ANoteAfterTheBarlineThatEndsASharpsBarNeedsNoSign)
{
    const auto position = [](int midi) {
        for (int p = -20; p <= 20; ++p)
            if (pitchtomidinote(int8_t(p), cleftreble, 0, 0, 0, 0) == float(midi)) return p;
        return 99;
    };
    const int f = position(65), d = position(62);
    ASSERT_NE(f, 99);
    ASSERT_NE(d, 99);
    for (int i = 1; i <= 4; ++i) {
        Tstaverecord &r = addstave(i < 4);
        add(r, okclef, 20, r.sy).clef.clef = i == 4 ? clefbass : cleftreble;
        const int p = i == 1 ? f : i == 2 ? d : -2;
        if (i == 1) {
            Tobjectrecord &sharp = add(r, okaccidental, 90, r.sy);
            sharp.acc.ap = int8_t(p);
            sharp.acc.atyp = 1;
        }
        addnote(r, 100, p).note.s = 3;
        add(r, okbarline, 200, r.sy);
        addnote(r, 250, p).note.s = 3;
    }
    ASSERT_TRUE(pianoreduction(doc, session, 1, 4, reducesatb));
    ASSERT_EQ(score.stavecount, 6);
    const Tstaverecord &upper = *score.staves[5];
    int sharps = 0, signsinbar2 = 0;
    for (int k = 1; k <= upper.nobj; ++k) {
        const Tobjectrecord &o = upper.objects[k];
        if (o.typ != okaccidental) continue;
        ++sharps;
        signsinbar2 += o.x > 200;
    }
    EXPECT_EQ(sharps, 1) << "the soprano's sharp, and no other sign";
    EXPECT_EQ(signsinbar2, 0) << "the F after the barline was given a sign";
    // The soprano's F of bar 2 is there, where it was written.
    int bar2 = 0;
    for (int k = 1; k <= upper.nobj; ++k) {
        const Tobjectrecord &o = upper.objects[k];
        bar2 += o.typ == oknote && !o.note.rest && o.x == 250 && o.note.p == f;
    }
    EXPECT_EQ(bar2, 1);
}

TEST_F(Pianoreduction, EverySystemOfTheWholeScoreGetsItsPair)
{
    choir(4);
    choir(4);
    ASSERT_TRUE(pianoreduction(doc, session, 1, score.stavecount, reducesatb));
    EXPECT_EQ(score.stavecount, 12);
    for (uint16_t s : {5, 11}) EXPECT_TRUE(score.staves[s]->brace) << s;
    for (uint16_t s : {6, 12}) EXPECT_FALSE(score.staves[s]->join) << s;
    EXPECT_EQ(firstclef(score, 7).clef, cleftreble) << "the second system's soprano";
}

} // namespace
