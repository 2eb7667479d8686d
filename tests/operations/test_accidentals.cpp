#include "model/chordlayout.h"
#include "model/presets.h"
#include "operations/accidentals.h"
#include "render/draw.h"
#include "scorefixture.h"

#include <vector>

namespace {

using namespace sv;

class Accidentals : public svtest::ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
        stave(100);
    }
    Tstaverecord &st() { return *score.staves[1]; }
    // An accidental of type t at position p linked to a note at x.
    Tobjectrecord &noteacc(int8_t p, int8_t t, uint8_t stem = 0, int16_t x = 200)
    {
        Tobjectrecord &a = add(st(), okaccidental, 190);
        a.acc.ap = p;
        a.acc.atyp = t;
        const int ai = st().nobj;
        Tobjectrecord &n = note(st(), x, p);
        n.note.s = stem;
        n.note.naccid = t;
        n.note.nalink = uint8_t(ai);
        return a;
    }
    static int gap(int8_t a, int8_t b)
    {
        Taccidentaldata x{}, y{};
        x.atyp = a;
        y.atyp = b;
        return accidentalgap(x, y);
    }
};

TEST_F(Accidentals, GapComesFromTheGlyphBoxes)
{
    // Sharp (46) left of flat (44) with two units between the boxes.
    const int expect = -((symboloffsets[46].x + symbolboxes[46].right) - (symboloffsets[44].x + symbolboxes[44].left) + 2);
    EXPECT_EQ(gap(1, -1), expect);
    EXPECT_LT(expect, 0);
    Taccidentaldata a{}, b{};
    a.atyp = 1;
    a.abrk = true;
    EXPECT_EQ(accidentalgap(a, b), gap(1, 0) - 8);
    EXPECT_EQ(accidentalglyph(-1, 1), 121);
    EXPECT_EQ(accidentalglyph(4, 0), 229);
    EXPECT_EQ(accidentalglyph(9, 0), 0);
    EXPECT_EQ(accidentalkern(true, 1, -1), -6);
    EXPECT_EQ(accidentalkern(false, -4, 2), -7);
    EXPECT_EQ(accidentalkern(true, 5, 0), 0);
}

TEST_F(Accidentals, SingleAccidentalAtTheChordOrLeftOfAShiftedHead)
{
    Tobjectrecord &a = noteacc(0, 1);
    EXPECT_EQ(arrangeaccidentalsatx(score, 1, 200), 1);
    EXPECT_EQ(a.x, 200);
    EXPECT_EQ(arrangeaccidentalsatx(score, 1, 200), 0); // nothing changes the second time

    // A down-stem chord whose head one step below is pushed left.
    Tobjectrecord &n = st().objects[2];
    n.note.s = 1;
    Tobjectrecord &shifted = note(st(), 200, -1);
    shifted.note.s = 1;
    shifted.note.wrongside = true;
    EXPECT_EQ(arrangeaccidentalsatx(score, 1, 200), 1);
    // Left of the pushed head by its width: at -8 a minim's touched it.
    EXPECT_EQ(a.x, 200 - headwidth(shifted.note, false));
    EXPECT_LT(a.x, 192);
}

// A down-stem chord D, G, F: F is pushed left of the stem by its second
// with G. Its sign is placed after D's, a sixth away, where the interlock
// table would let it stand on the pushed head: it goes left of that head.
TEST_F(Accidentals, ALaterSignStandsLeftOfItsPushedHead)
{
    const struct {
        int8_t top, pushed;
        int kern; // what the interlock alone gives the pushed note's sign
    } cases[] = {{0, 0, 0}, {0, -1, -3}};
    for (const auto &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        stave(100);
        Tobjectrecord &top = noteacc(2, c.top, 1);
        Tobjectrecord &g = note(st(), 200, -2);
        g.note.s = 1;
        Tobjectrecord &f = noteacc(-3, c.pushed, 1);
        ASSERT_EQ(accidentalkern(true, c.pushed, c.top), c.kern);
        arrangeaccidentalsatx(score, 1, 200);
        EXPECT_EQ(top.x, 200) << int(c.pushed);
        const Tobjectrecord &fnote = st().objects[st().nobj];
        EXPECT_EQ(f.x, 200 - headwidth(fnote.note, false)) << int(c.pushed);
    }
}

// Which heads are pushed left comes from the chord as it stands, not from
// a layout stored in the notes before the last change (or never made).
TEST_F(Accidentals, PushedHeadsAreTheChordsOwnNotAStoredLayouts)
{
    struct Note {
        int8_t p;
        uint8_t stem;
        bool marked; // stored as pushed by an older layout
    };
    const struct Case {
        const char *what;
        Note top, other; // the top note carries a sharp, the other none
        bool pushed;
    } cases[] = {
        {"down-stem second, nothing stored", {0, 1, false}, {-1, 1, false}, true},
        {"down-stem third, stored from an earlier second", {1, 1, false}, {-1, 1, true}, false},
        {"two voices a second apart", {0, 0, false}, {-1, 1, true}, false},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        stave(100);
        Tobjectrecord &a = noteacc(c.top.p, 1, c.top.stem);
        st().objects[st().nobj].note.wrongside = c.top.marked;
        Tobjectrecord &other = note(st(), 200, c.other.p);
        other.note.s = c.other.stem;
        other.note.wrongside = c.other.marked;
        arrangeaccidentalsatx(score, 1, 200);
        EXPECT_EQ(a.x, c.pushed ? 200 - headwidth(other.note, false) : 200) << c.what;
    }
}

TEST_F(Accidentals, IntervalsPickGapsAndKerns)
{
    struct Case {
        int8_t lowp, lowt, highp, hight;
        int loweroffset;
    };
    const Case cases[] = {
        {0, 1, 1, 1, gap(1, 1) - 1},   // a second: box gap plus 2 and 1 more
        {0, -1, 2, 1, gap(-1, 1) - 2}, // a third
        {0, 1, 4, -1, -6},             // sharp a fifth below a flat: kern table
        {0, -1, 4, 1, gap(-1, 1) - 3}, // flat a fifth below a sharp: gap less 3
        {0, 0, 5, 0, 0},               // a sixth, naturals: kern 0
        {0, 1, 6, 1, 0},               // a seventh: separate groups
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        stave(100);
        Tobjectrecord &low = noteacc(c.lowp, c.lowt);
        Tobjectrecord &high = noteacc(c.highp, c.hight);
        arrangeaccidentalsatx(score, 1, 200);
        EXPECT_EQ(high.x, 200) << int(c.highp);
        EXPECT_EQ(low.x, 200 + c.loweroffset) << int(c.highp);
    }
}

TEST_F(Accidentals, ThreeInZigZagOrder)
{
    // Order (1, 3, 2): top, then bottom, then the middle against both.
    Tobjectrecord &mid = noteacc(2, 1);
    Tobjectrecord &top = noteacc(4, 1);
    Tobjectrecord &bottom = noteacc(0, 1);
    EXPECT_EQ(arrangeaccidentalsatx(score, 1, 200), 3);
    EXPECT_EQ(top.x, 200);
    const int b = std::min(0, gap(1, 1) - 3);               // a fifth below a sharp
    EXPECT_EQ(bottom.x, 200 + b);
    const int m = std::min(gap(1, 1) - 2, gap(1, 1) - 2 + b); // a third from each
    EXPECT_EQ(mid.x, 200 + m);
}

// Larger chords of sharps a third apart (a second for the last), each
// offset as a multiple of the sharp-to-sharp box gap g plus units: the
// placement order picks who stands nearest, and a pair a step apart in that
// order is taken lower first.
TEST_F(Accidentals, LargerChordsFollowTheirPlacementOrders)
{
    struct Place {
        int8_t p;
        int gaps, units;
    };
    const struct Case {
        const char *what;
        std::vector<Place> places;
    } cases[] = {
        {"four: 1, 4, 2, 3", {{6, 0, 0}, {0, 0, 0}, {4, 1, -3}, {2, 2, -5}}},
        {"five: 1, 4, 2, 5, 3", {{8, 0, 0}, {2, 0, 0}, {6, 1, -3}, {0, 1, -3}, {4, 2, -6}}},
        {"six: 1, 4, 6, 2, 5, 3", {{10, 0, 0}, {4, 0, 0}, {0, 1, -3}, {8, 1, -3}, {2, 2, -5}, {6, 3, -8}}},
        {"seven: 1, n, 2 ... n-1",
         {{12, 0, 0}, {0, 0, 0}, {10, 1, -2}, {8, 2, -4}, {6, 3, -6}, {4, 4, -8}, {2, 5, -10}}},
        {"three a step apart: 1, 2, 3 after the exchange", {{2, 0, 0}, {1, 1, -1}, {0, 2, -2}}},
    };
    const int g = gap(1, 1);
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        stave(100);
        std::vector<Tobjectrecord *> signs;
        for (const Place &p : c.places) signs.push_back(&noteacc(p.p, 1));
        arrangeaccidentalsatx(score, 1, 200);
        for (size_t k = 0; k < signs.size(); ++k)
            EXPECT_EQ(signs[k]->x, 200 + c.places[k].gaps * g + c.places[k].units)
                << c.what << ", position " << int(c.places[k].p);
    }
}

TEST_F(Accidentals, HandPlacedChordIsLeftAlone)
{
    Tobjectrecord &a = noteacc(0, 1);
    Tobjectrecord &b = noteacc(1, 1);
    b.acc.auser = true;
    EXPECT_EQ(arrangeaccidentalsatx(score, 1, 200), 200);
    EXPECT_EQ(a.x, 190);
    EXPECT_EQ(b.x, 190);
    EXPECT_EQ(resetchordaccidentals(score, 1, 200), 2);
    EXPECT_FALSE(b.acc.auser);
    b.acc.auser = true;
    a.acc.auser = true;
    EXPECT_EQ(clearuserplacedaccidentals(score, 1), 2);
    EXPECT_EQ(arrangechordaccidentals(score, 1, 0), 2);
    EXPECT_EQ(a.x, 200 + gap(1, 1) - 1);
    EXPECT_EQ(notewithaccidental(score, 1, 3), 4);
    EXPECT_EQ(notewithaccidental(score, 1, 9), 0);
    EXPECT_EQ(resetaccidentalsofnote(score, 1, 9), 0);
}

// A whole stave's arrangement places each chord's accidentals as that
// chord's own would, its notes written in any order of the stave.
TEST_F(Accidentals, EveryChordOfAStaveIsArrangedAsOnItsOwn)
{
    const struct {
        int8_t p, t;
        int16_t x;
    } notes[] = {{0, 1, 300}, {1, 1, 300}, {0, -1, 150}, {2, 1, 150}, {4, 1, 300}, {3, -1, 450}, {1, 0, 150}};
    for (const auto &n : notes) noteacc(n.p, n.t, 0, n.x);
    const Tstaverecord written = st();
    int alone = 0;
    for (int16_t x : {150, 300, 450}) alone += arrangeaccidentalsatx(score, 1, x);
    std::vector<int16_t> expected;
    for (int k = 1; k <= st().nobj; ++k)
        if (st().objects[k].typ == okaccidental) expected.push_back(st().objects[k].x);
    EXPECT_NE(expected, std::vector<int16_t>(expected.size(), 190));

    st() = written;
    EXPECT_EQ(arrangestaveaccidentals(score, 1, 1), alone);
    std::vector<int16_t> arranged;
    for (int k = 1; k <= st().nobj; ++k)
        if (st().objects[k].typ == okaccidental) arranged.push_back(st().objects[k].x);
    EXPECT_EQ(arranged, expected);
}

// The count a stave's arrangement reports (the tidy report shows it) is of
// accidentals moved: a hand-placed chord adds none, whatever its x.
TEST_F(Accidentals, AHandPlacedChordCountsNoMove)
{
    noteacc(0, 1, 0, 200).acc.auser = true;
    noteacc(1, 1, 0, 200);
    noteacc(0, 1, 0, 300);
    noteacc(1, -1, 0, 300);
    const struct {
        int32_t x;
        int moved;
    } cases[] = {{200, 0}, {0, 2}};
    for (const auto &c : cases) {
        const Tstaverecord written = st();
        EXPECT_EQ(arrangechordaccidentals(score, 1, c.x), c.moved) << c.x;
        EXPECT_EQ(st().objects[1].x, 190) << "the hand-placed chord stays";
        st() = written;
    }
    EXPECT_EQ(arrangestaveaccidentals(score, 1, 1), 2);
    EXPECT_EQ(arrangeaccidentalsatx(score, 1, 200), 200) << "the chord's own call still names its x";
}

TEST_F(Accidentals, OnlyTheFirstNoteAtAPositionCounts)
{
    Tobjectrecord &a = noteacc(0, 1);
    // A second note at the same position with its own hand-placed accidental.
    Tobjectrecord &b = noteacc(0, -1);
    b.acc.auser = true;
    EXPECT_EQ(arrangeaccidentalsatx(score, 1, 200), 1);
    EXPECT_EQ(a.x, 200);
    EXPECT_EQ(b.x, 190);
}

} // namespace
