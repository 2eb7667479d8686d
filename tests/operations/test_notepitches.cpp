#include "scorefixture.h"

#include "model/presets.h"
#include "operations/notepitches.h"
#include "model/stavelookups.h"

namespace {

using namespace sv;
using svtest::ScoreFixture;

class NotePitches : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
    }
    static Tobjectrecord &accidental(Tstaverecord &r, int16_t x, int8_t p, int8_t code)
    {
        Tobjectrecord &o = add(r, okaccidental, x, r.sy);
        o.acc.ap = p;
        o.acc.atyp = code;
        return o;
    }
    static float m(const Tstaverecord &r, int i) { return r.objects[i].note.m; }
};

TEST_F(NotePitches, ClefKeyAndBarAccidentals)
{
    Tstaverecord &r = stave(100);
    note(r, 10, -6);                   // 1: no clef, no key: middle C
    note(r, 20, 0);                    // 2: B
    accidental(r, 30, -6, 1);          // 3: sharp on C
    note(r, 40, -5);                   // 4: D, untouched
    note(r, 50, -6);                   // 5: C sharp
    note(r, 60, 1);                    // 6
    note(r, 70, -6);                   // 7: still C sharp
    add(r, okbarline, 80, 100);        // 8
    note(r, 90, -6);                   // 9: C again
    add(r, okclef, 100, 100).clef.clef = clefbass;
    add(r, okkeysig, 110, 100).keysig.ks = -2;   // B flat, E flat
    note(r, 120, -1);                  // 12: C3 in the bass clef
    note(r, 130, -3);                  // 13: A2
    note(r, 140, -4);                  // 14: G2
    note(r, 150, 3, true);             // 15: a rest keeps no pitch
    note(r, 160, 1);                   // 16: E flat 3
    EXPECT_FLOAT_EQ(float(computestavepitches(score, session, 1, false)), 51);
    EXPECT_FLOAT_EQ(m(r, 1), 60);
    EXPECT_FLOAT_EQ(m(r, 2), 71);
    EXPECT_FLOAT_EQ(r.objects[3].acc.accpitch, 61);
    EXPECT_FLOAT_EQ(m(r, 4), 62);
    EXPECT_FLOAT_EQ(m(r, 5), 61);
    EXPECT_FLOAT_EQ(m(r, 7), 61);
    EXPECT_FLOAT_EQ(m(r, 9), 60);
    EXPECT_FLOAT_EQ(m(r, 12), 48);
    EXPECT_FLOAT_EQ(m(r, 13), 45);
    EXPECT_FLOAT_EQ(m(r, 14), 43);
    EXPECT_FLOAT_EQ(m(r, 15), 0);
    EXPECT_FLOAT_EQ(m(r, 16), 51);
}

TEST_F(NotePitches, TiesCarryThePitchUnlessAnAccidentalCame)
{
    Tstaverecord &r = stave(100);
    note(r, 10, -3);                                   // 1: F
    add(r, okkeysig, 20, 100).keysig.ks = 1;           // 2: F sharp from here
    note(r, 30, -3).note.t_lf = 1;                     // 3: tied: stays F
    note(r, 40, -3);                                   // 4: F sharp
    add(r, okbarline, 50, 100);                        // 5
    note(r, 60, -3);                                   // 6: F sharp
    accidental(r, 70, -3, 0);                          // 7: natural
    note(r, 80, -3).note.t_lf = 6;                     // 8: tied, but the natural counts
    note(r, 90, -2).note.t_lf = 8;                     // 9: a slur: own pitch
    computestavepitches(score, session, 1, false);
    EXPECT_FLOAT_EQ(m(r, 3), 65);
    EXPECT_EQ(r.objects[3].note.tiedpitch, 1);
    EXPECT_FLOAT_EQ(m(r, 4), 66);
    EXPECT_FLOAT_EQ(m(r, 6), 66);
    EXPECT_FLOAT_EQ(m(r, 8), 65);
    EXPECT_EQ(r.objects[8].note.tiedpitch, 0);
    EXPECT_FLOAT_EQ(m(r, 9), 67);
    EXPECT_EQ(r.objects[9].note.tiedpitch, 0);
}

TEST_F(NotePitches, TiesFromThePreviousSystem)
{
    Tstaverecord &a = stave(100);
    a.sname = "Flute";
    Tstaverecord &b = stave(300);
    b.sname = " flute";
    accidental(a, 10, 0, 1);
    note(a, 20, 0);                         // B sharp: 72
    note(a, 30, 2);                         // D
    note(b, 20, 0).note.t_lf = tieacrosssystem;
    note(b, 30, 2).note.t_lf = tieacrosssystem;
    // On the first system a tie from before keeps its own pitch.
    note(a, 40, 1).note.t_lf = tieacrosssystem;
    computestavepitches(score, session, 1, false);
    computestavepitches(score, session, 2, false);
    EXPECT_FLOAT_EQ(m(a, 2), 72);
    EXPECT_FLOAT_EQ(m(a, 4), 72);
    EXPECT_FLOAT_EQ(m(b, 1), 72);
    EXPECT_FLOAT_EQ(m(b, 2), 74);

    // Without a stave of the same name the pitch is the note's own.
    b.sname = "Oboe";
    computestavepitches(score, session, 2, false);
    EXPECT_FLOAT_EQ(m(b, 1), 71);
}

TEST_F(NotePitches, ATieFromThePreviousSystemSpeltOnAnotherPositionKeepsItsOwnPitch)
{
    // E flat tied over to a system in six sharps, which writes it D sharp;
    // the D natural before the E flat is no partner of the tie.
    Tstaverecord &a = stave(100);
    Tstaverecord &b = stave(300);
    note(a, 20, 2);                         // D: 74
    accidental(a, 30, 3, -1);
    note(a, 40, 3).note.t_rt = tieacrosssystem; // E flat: 75
    add(b, okkeysig, 10, 300).keysig.ks = 6;
    note(b, 20, 2).note.t_lf = tieacrosssystem;
    computestavepitches(score, session, 1, false);
    computestavepitches(score, session, 2, false);
    EXPECT_FLOAT_EQ(m(b, 2), 75);
}

TEST_F(NotePitches, TiesFromThePreviousSystemFindTheBracedStaveOfTheSameName)
{
    // A piano: two staves of one name, the upper one braced to the lower.
    Tstaverecord &upper1 = stave(100, true);
    Tstaverecord &lower1 = stave(200);
    Tstaverecord &upper2 = stave(400, true);
    Tstaverecord &lower2 = stave(500);
    for (Tstaverecord *r : {&upper1, &lower1, &upper2, &lower2}) r->sname = "Piano";
    upper1.brace = upper2.brace = true;
    accidental(upper1, 10, 0, 1);
    note(upper1, 20, 0);                        // B sharp: 72
    accidental(lower1, 10, 0, -1);
    note(lower1, 20, 0);                        // B flat: 70
    note(upper2, 20, 0).note.t_lf = tieacrosssystem;
    note(lower2, 20, 0).note.t_lf = tieacrosssystem;
    for (uint16_t s = 1; s <= 4; ++s) computestavepitches(score, session, s, false);
    EXPECT_FLOAT_EQ(m(upper2, 1), 72);
    EXPECT_FLOAT_EQ(m(lower2, 1), 70);
}

// Unnamed soprano and alto: the alto's tie from the previous system comes
// from the alto's stave there, not from the soprano's above it.
TEST_F(NotePitches, UnnamedStavesTakeATieFromTheirOwnStaveInThePreviousSystem)
{
    Tstaverecord &soprano1 = stave(100, true);
    Tstaverecord &alto1 = stave(200);
    Tstaverecord &soprano2 = stave(400, true);
    Tstaverecord &alto2 = stave(500);
    accidental(soprano1, 10, 0, 1);
    note(soprano1, 20, 0);                              // B sharp: 72
    accidental(alto1, 10, 0, -1);
    note(alto1, 20, 0).note.t_rt = tieacrosssystem;     // B flat: 70
    note(soprano2, 20, 0);
    note(alto2, 20, 0).note.t_lf = tieacrosssystem;
    for (uint16_t s = 1; s <= 4; ++s) computestavepitches(score, session, s, false);
    EXPECT_FLOAT_EQ(m(alto2, 1), 70);
}

TEST_F(NotePitches, OctaveSignsAndTheirLines)
{
    struct Case {
        uint8_t sign;
        int32_t liney;
        uint8_t legdir, wend;
        float shift;
    } cases[] = {
        {146, 70, 0, 0, 12},   // line above the stave
        {146, 130, 0, 0, -12}, // line below it
        {242, 70, 0, 0, 24},
        {242, 130, 0, 0, -24},
        {146, 70, 2, 4, -12},  // legs pointing down
        {146, 70, 2, 2, 12},
        {146, 70, 1, 4, 12},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = stave(100);
        note(r, 50, 0);                                     // 1: before the sign
        symbol(r, c.sign, 100, c.liney);                    // 2
        Tobjectrecord &line = add(r, okline, 110, c.liney); // 3: ends at 300
        line.line.relx = 190;
        line.line.rely = 2;
        line.line.legdir = c.legdir;
        line.line.wend = c.wend;
        note(r, 200, 0);                                    // 4
        accidental(r, 250, 2, 1);                           // 5
        note(r, 300, 0);                                    // 6: at the end: still shifted
        note(r, 301, 0);                                    // 7: beyond it
        note(r, 400, 2);                                    // 8: the sharp still holds
        computestavepitches(score, session, 1, false);
        EXPECT_FLOAT_EQ(m(r, 1), 71);
        EXPECT_FLOAT_EQ(m(r, 4), 71 + c.shift) << int(c.sign) << " " << c.liney;
        EXPECT_FLOAT_EQ(r.objects[5].acc.accpitch, 75 + c.shift);
        EXPECT_FLOAT_EQ(m(r, 6), 71 + c.shift);
        EXPECT_FLOAT_EQ(m(r, 7), 71);
        EXPECT_FLOAT_EQ(m(r, 8), 75);
    }
}

TEST_F(NotePitches, OctaveSignWithoutAHorizontalLine)
{
    Tstaverecord &r = stave(100);
    symbol(r, 146, 100, 130);                       // below the stave, but no line
    Tobjectrecord &slanted = add(r, okline, 110, 130);
    slanted.line.relx = 200;
    slanted.line.rely = 3;                          // not horizontal
    add(r, okline, 100 + symbolwidth(146) + 21, 130).line.relx = 200;   // too far right
    note(r, 100 + symbolwidth(146), 0);
    note(r, 101 + symbolwidth(146), 0);
    int32_t end = 0, shift = 0;
    octavelineextent(score, 1, 100, 1, end, shift);
    EXPECT_EQ(end, 100 + symbolwidth(146));
    EXPECT_EQ(shift, 12);
    computestavepitches(score, session, 1, false);
    EXPECT_FLOAT_EQ(m(r, 4), 83);
    EXPECT_FLOAT_EQ(m(r, 5), 71);
}

TEST_F(NotePitches, TranspositionAfterTheClamp)
{
    Tstaverecord &r = stave(100);
    r.xpose = -3;
    note(r, 10, 0);
    note(r, 20, 60);          // far above: clamped to 127 first
    accidental(r, 30, 1, -1);
    EXPECT_FLOAT_EQ(float(computestavepitches(score, session, 1, true)), 124);
    EXPECT_FLOAT_EQ(m(r, 1), 68);
    EXPECT_FLOAT_EQ(r.objects[3].acc.accpitch, 68);
    EXPECT_FLOAT_EQ(float(computestavepitches(score, session, 1, false)), 127);
    EXPECT_FLOAT_EQ(m(r, 1), 71);
}

TEST_F(NotePitches, LowerStavesUseTheSystemsBarlinesForAMoment)
{
    Tstaverecord &top = stave(100, true);
    Tstaverecord &low = stave(200);
    add(top, okbarline, 100, 100);
    add(top, okbarline, 300, 100).barline.bind = true;   // bound barlines are not copied
    accidental(low, 50, 0, 1);
    note(low, 60, 0);          // sharp
    note(low, 150, 0);         // after the top stave's barline: natural again
    note(low, 350, 0);
    add(low, oktempo, 400, 200);
    computestavepitches(score, session, 2, false);
    ASSERT_EQ(low.nobj, 4);    // the copies and the tempo mark are gone again
    EXPECT_FLOAT_EQ(m(low, 2), 72);
    EXPECT_FLOAT_EQ(m(low, 3), 71);
    EXPECT_FLOAT_EQ(m(low, 4), 71);
    for (int i = 1; i <= low.nobj; ++i) EXPECT_NE(low.objects[i].typ, okbarline);
}

TEST_F(NotePitches, EmptyStaveAndLastNoteAtPitch)
{
    Tstaverecord &r = stave(100);
    EXPECT_EQ(computestavepitches(score, session, 1, true), 0.0);
    EXPECT_EQ(computestavepitches(score, session, 5, true), 0.0);
    note(r, 10, 3);
    note(r, 20, 3, true);
    note(r, 30, 3);
    note(r, 40, 2);
    EXPECT_EQ(lastnoteatpitch(score, 1, 3), 3);
    EXPECT_EQ(lastnoteatpitch(score, 1, 4), 0);
    EXPECT_EQ(lastnoteatpitch(score, 2, 3), 0);
}

} // namespace
