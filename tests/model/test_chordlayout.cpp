#include "model/chordlayout.h"
#include "model/session.h"
#include "scorebuilder.h"
#include "services/programstate.h"

#include <cstring>
#include <tuple>

namespace {

using svtest::ScoreTest;

class ChordLayout : public ScoreTest {
protected:
    void TearDown() override
    {
        sv::rendertobitmap = false;
        session.editmode = 0;
        ScoreTest::TearDown();
    }
    sv::Tnotedata &note(int i) { return score.staves[1]->objects[i].note; }
    sv::Tobjectrecord &obj(int i) { return score.staves[1]->objects[i]; }
};

TEST_F(ChordLayout, SideOffsetsAndHeadWidths)
{
    sv::Tnotedata n{};
    n.d = 3;
    n.s = 0;
    EXPECT_EQ(sv::stemsideoffset(n), 5);
    n.s = 1;
    EXPECT_EQ(sv::stemsideoffset(n), -4);
    EXPECT_EQ(sv::headwidth(n, false), 9);
    EXPECT_EQ(sv::headwidth(n, true), 6); // 45/8 = 5.625
    n.d = 0;
    EXPECT_EQ(sv::headwidth(n, false), 21);
    n.d = 3;
    n.s = 3;
    n.p = -1; // automatic below the middle line: up
    EXPECT_EQ(sv::stemsideoffset(n), 5);
    n.s = 2;
    EXPECT_EQ(sv::stemsideoffset(n), 0);
    n.s = 0;
    n.head = 5;
    EXPECT_EQ(sv::stemsideoffset(n), 9);
    n.head = 0;
    n.nsize = 5;
    n.d = 4; // grace quaver
    EXPECT_EQ(sv::stemsideoffset(n), 2);
    n.d = 3; // other grace notes are drawn small
    EXPECT_EQ(sv::stemsideoffset(n), 3);
    n.nsize = 3;
    EXPECT_EQ(sv::headwidth(n, false), 0);

    EXPECT_DOUBLE_EQ(sv::shortstemlength(3, false), 6.0);
    EXPECT_DOUBLE_EQ(sv::shortstemlength(-5, false), 7.0 - 5.0 / 3);
    EXPECT_DOUBLE_EQ(sv::shortstemlength(9, false), 5.0);
    EXPECT_DOUBLE_EQ(sv::shortstemlength(1, true), 4.0);
}

TEST_F(ChordLayout, StemLengths)
{
    sv::Tstaverecord &st = addstave(); // sy 100
    addnote(st, 200, 0).note.s = 3;                    // 1: crotchet, middle line
    addnote(st, 300, 3, 4).note.s = 0;                 // 2: quaver step 3 up
    addnote(st, 400, 10).note.s = 1;                   // 3: far above, stem down
    auto &q = addnote(st, 500, 3, 4);                  // 4: shortening off
    q.note.s = 0;
    q.note.xautosh = true;
    auto &l = addnote(st, 600, -2);                    // 5: lengthened stem
    l.note.s = 0;
    l.note.linc = 2;
    for (int x : {200, 300, 400, 500, 600}) sv::computechordstems(score, session, 1, x, false);

    EXPECT_EQ(obj(1).y, 100);
    EXPECT_EQ(note(1).stemstartx, 196);
    EXPECT_EQ(note(1).stemendy, note(1).stemstarty + 28);
    EXPECT_EQ(obj(2).y, 88);
    EXPECT_EQ(note(2).stemstartx, 305);
    EXPECT_EQ(note(2).stemendy, note(2).stemstarty - 24);
    EXPECT_EQ(obj(3).y, 60);
    EXPECT_EQ(note(3).stemendy, 100); // reaches the middle line
    EXPECT_EQ(note(4).stemendy, note(4).stemstarty - 28);
    EXPECT_EQ(note(5).stemendy, note(5).stemstarty - 36);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(note(i).validated) << i;
        EXPECT_EQ(note(i).stemendx, note(i).stemstartx) << i;
    }
}

TEST_F(ChordLayout, SemibreveStubOnScreenOnly)
{
    sv::Tstaverecord &st = addstave();
    addnote(st, 200, -1, 1).note.s = 0;
    sv::computechordstems(score, session, 1, 200, false);
    EXPECT_TRUE(note(1).stemstub);
    EXPECT_EQ(note(1).stemstartx, 206);
    EXPECT_EQ(note(1).stemendy, note(1).stemstarty - 16);

    sv::rendertobitmap = true;
    sv::computechordstems(score, session, 1, 200, false);
    EXPECT_FALSE(note(1).stemstub);
    EXPECT_EQ(note(1).stemendy, note(1).stemstarty);
    sv::rendertobitmap = false;
    session.editmode = sv::empreview;
    sv::computechordstems(score, session, 1, 200, false);
    EXPECT_FALSE(note(1).stemstub);
}

TEST_F(ChordLayout, SecondsAlternateSidesAndDotsFollow)
{
    sv::Tstaverecord &st = addstave();
    for (int p : {0, 1}) {
        auto &n = addnote(st, 200, p);
        n.note.s = 0;
        n.note.dots = 1;
    }
    addnote(st, 300, 2).note.s = 1; // a down chord of three adjacent steps
    addnote(st, 300, 1).note.s = 1;
    addnote(st, 300, 0).note.s = 1;
    sv::computechordstems(score, session, 1, 200, false);
    sv::computechordstems(score, session, 1, 300, false);

    EXPECT_EQ(note(1).headx, 200);
    EXPECT_FALSE(note(1).wrongside);
    EXPECT_EQ(note(2).headx, 209);
    EXPECT_TRUE(note(2).wrongside);
    // Dots: step 0 takes space 1, step 1 is taken so it goes to 3; both at
    // the moved head's dot x.
    EXPECT_EQ(note(1).doty, 100 - 4 + 3);
    EXPECT_EQ(note(2).doty, 100 - 12 + 3);
    EXPECT_EQ(note(1).dotx, 209);
    EXPECT_EQ(note(2).dotx, 209);
    // Both stems at the up side; the lower note's stem stops at the upper head.
    EXPECT_EQ(note(1).stemstartx, 205);
    EXPECT_EQ(note(2).stemstartx, 205);
    EXPECT_TRUE(note(2).stemendnote);
    EXPECT_TRUE(note(1).stemstartnote);
    EXPECT_EQ(note(1).stemendy, obj(2).y);
    EXPECT_EQ(note(2).stemendy, obj(2).y - 27); // shortened: 4 x (7 - 1/3)

    // Down stems scan from the top: 2 normal, 1 moved left, 0 normal.
    EXPECT_EQ(note(3).headx, 300);
    EXPECT_EQ(note(4).headx, 291);
    EXPECT_EQ(note(5).headx, 300);
    EXPECT_TRUE(note(5).stemendnote);
    EXPECT_TRUE(note(3).stemstartnote);
}

TEST_F(ChordLayout, DotsOnLinesTakeSeparateSpaces)
{
    sv::Tstaverecord &st = addstave();
    for (int p : {0, 2}) {
        auto &n = addnote(st, 200, p, 2);
        n.note.s = 1;
        n.note.dots = 1;
    }
    sv::computechordstems(score, session, 1, 200, false);
    EXPECT_EQ(note(1).doty, 100 - 4 + 3);  // space 1
    EXPECT_EQ(note(2).doty, 100 - 12 + 3); // space 3
    // A third dotted note at step 1 finds 1 and 3 taken: space 1 - 2 = -1.
    auto &n = addnote(st, 200, 1, 2);
    n.note.s = 1;
    n.note.dots = 1;
    sv::computechordstems(score, session, 1, 200, false);
    EXPECT_EQ(note(3).doty, 100 + 4 + 3);
}

TEST_F(ChordLayout, DotClearsTheFlagOfAnUpStem)
{
    sv::Tstaverecord &st = addstave();
    auto &q = addnote(st, 200, -3, 4);
    q.note.s = 0;
    q.note.dots = 1;
    auto &c = addnote(st, 300, -3, 0);
    c.note.s = 0;
    c.note.dots = 1;
    sv::computechordstems(score, session, 1, 200, false);
    sv::computechordstems(score, session, 1, 300, false);
    EXPECT_EQ(note(1).dotx, 207);
    EXPECT_EQ(note(2).dotx, 304); // breve: 4 further
}

TEST_F(ChordLayout, VoicesASecondApartStepAside)
{
    sv::Tstaverecord &st = addstave();
    addnote(st, 200, 1).note.s = 0; // upper voice
    addnote(st, 200, 0).note.s = 1; // lower voice a step below
    sv::computechordstems(score, session, 1, 200, false);
    EXPECT_EQ(note(1).headx, 200);
    // Right by a head and 2, back 2 because the voices interlock.
    EXPECT_EQ(note(2).headx, 200 + 9 + 2 - 2);
    EXPECT_EQ(note(2).stemstartx, 200 - 4 + 9);

    // Unison of two voices of one duration class: no shift.
    score.staves[1]->objects[1].note.p = 0;
    sv::computechordstems(score, session, 1, 200, false);
    EXPECT_EQ(note(2).headx, 200);
    // Unison of a minim and a crotchet: shifted, back 1.
    note(1).d = 2;
    sv::computechordstems(score, session, 1, 200, false);
    EXPECT_EQ(note(2).headx, 200 + 9 + 2 - 1);
}

TEST_F(ChordLayout, BeamLinksMoveToTheStemEndNote)
{
    sv::Tstaverecord &st = addstave();
    addnote(st, 100, 0, 4).note.s = 0; // 1: previous note of the beam
    addnote(st, 200, -2, 4).note.s = 0; // 2: lower chord note holding the link
    addnote(st, 200, 2, 4).note.s = 0;  // 3: upper note: the stem end
    note(1).b_rt = 2;
    note(2).b_lf = 1;
    EXPECT_EQ(sv::beamedchordnote(score, 1, 3, 200, 0), 2);
    EXPECT_EQ(sv::beamedchordnote(score, 1, 2, 200, 0), 0);
    sv::Tobjectset chord;
    chord.set(2);
    chord.set(3);
    EXPECT_TRUE(sv::chordhasbeamedstem(score, 1, chord, 0));
    EXPECT_FALSE(sv::chordhasbeamedstem(score, 1, chord, 1));
    const sv::Tbeamholders h = sv::chordbeamholders(score, 1, chord);
    EXPECT_EQ(h.leftnote[0], 2);
    EXPECT_EQ(h.leftvalue[0], 1);

    sv::computechordstems(score, session, 1, 200, false);
    EXPECT_EQ(note(2).b_lf, 1); // left alone without the flag
    sv::computechordstems(score, session, 1, 200, true);
    EXPECT_EQ(note(2).b_lf, 0);
    EXPECT_EQ(note(3).b_lf, 1);
    EXPECT_EQ(note(1).b_rt, 3);
}

// A stave laid out at once gives each chord what laying it out alone gives,
// however its objects are ordered, leaving chords outside the range alone.
TEST_F(ChordLayout, StaveChordsMatchOneChordAtATime)
{
    sv::Tstaverecord &st = addstave();
    const struct {
        int x, p;
        uint8_t s, d, dots;
    } notes[] = {{300, 2, 1, 3, 1}, {200, 0, 0, 4, 1}, {300, 1, 1, 3, 0}, {500, 0, 2, 0, 0},
                 {200, 1, 0, 4, 1}, {300, 1, 0, 2, 0}, {400, 3, 0, 3, 0}, {200, -4, 1, 3, 0}};
    for (const auto &n : notes) {
        sv::Tnotedata &d = addnote(st, n.x, n.p, n.d).note;
        d.s = n.s;
        d.dots = n.dots;
    }
    addnote(st, 300, 4).note.rest = true;
    const sv::Tstaverecord before = st;
    for (int x : {200, 300, 400, 500}) sv::computechordstems(score, session, 1, x, false);
    const sv::Tstaverecord alone = st;
    st = before;
    sv::computestavechords(score, session, 1, 200, 500);
    for (int i = 1; i <= st.nobj; ++i)
        EXPECT_EQ(std::memcmp(&st.objects[i], &alone.objects[i], sizeof(sv::Tobjectrecord)), 0) << "object " << i;
    EXPECT_TRUE(note(1).validated);
    st = before;
    sv::computestavechords(score, session, 1, 201, 499);
    EXPECT_FALSE(note(2).validated);
    EXPECT_TRUE(note(1).validated);
    EXPECT_TRUE(note(7).validated);
    EXPECT_FALSE(note(4).validated);
}

TEST_F(ChordLayout, InvalidateClearsOnlyTheChord)
{
    sv::Tstaverecord &st = addstave();
    addnote(st, 200, 0);
    addnote(st, 200, 4);
    addnote(st, 300, 0);
    sv::computechordstems(score, session, 1, 200, false);
    sv::computechordstems(score, session, 1, 300, false);
    sv::invalidatechordstems(score, 1, 200);
    EXPECT_FALSE(note(1).validated);
    EXPECT_FALSE(note(2).validated);
    EXPECT_TRUE(note(3).validated);
    // Nothing at the x, a stave out of range: no effect, no crash.
    sv::computechordstems(score, session, 1, 999, true);
    sv::computechordstems(score, session, 7, 200, true);
    sv::invalidatechordstems(score, 7, 200);
}

// A chord of one note is placed without the position sets the chord rules
// use; a set naming a slot past the stave's last object goes the long way
// with the same one note, and both must agree on every kind of note.
TEST_F(ChordLayout, ALoneNoteIsPlacedAsTheChordRulesPlaceIt)
{
    sv::Tstaverecord &st = addstave();
    sv::Tobjectrecord &o = addnote(st, 300, 0);
    for (bool bitmap : {false, true})
        for (uint8_t size : {0, 1})
            for (int p = -9; p <= 9; ++p)
                for (uint8_t stem : {0, 1, 2, 3})
                    for (uint8_t d : {0, 1, 2, 3, 4, 6, 7, 8})
                        for (uint8_t dots : {0, 1, 2})
                            for (uint8_t nsize : {0, 1, 5})
                                for (uint8_t head : {0, 1, 5, 7})
                                    for (uint8_t beam : {0, 1}) {
                                        sv::rendertobitmap = bitmap;
                                        st.size = size;
                                        o.note.p = int8_t(p);
                                        o.note.s = stem;
                                        o.note.d = d;
                                        o.note.dots = dots;
                                        o.note.nsize = nsize;
                                        o.note.head = head;
                                        o.note.b_rt = beam;
                                        sv::Tobjectset lone, longway;
                                        lone.set(1);
                                        longway.set(1);
                                        longway.set(200);
                                        const sv::Tchordplacement a = sv::placechordnote(score, 1, 1, lone);
                                        const sv::Tchordplacement b = sv::placechordnote(score, 1, 1, longway);
                                        const auto fields = [](const sv::Tchordplacement &c) {
                                            return std::tuple(c.headx, c.stemadjust, c.dotx, c.doty, c.stemend,
                                                              c.stemstart, c.headmoved);
                                        };
                                        ASSERT_EQ(fields(a), fields(b))
                                            << "p " << p << " stem " << int(stem) << " d " << int(d) << " dots "
                                            << int(dots) << " size " << int(nsize) << " head " << int(head);
                                    }
}

// The same for the whole layout of a chord of one note: every field it
// stores, the stem's included, on screen, in preview and on a bitmap, and
// with links to move.
TEST_F(ChordLayout, ALoneNoteIsLaidOutAsTheChordRulesLayItOut)
{
    sv::Tstaverecord &st = addstave();
    addnote(st, 300, 0);
    for (int target : {0, 1, 2})
        for (uint8_t size : {0, 1})
            for (int p = -9; p <= 9; ++p)
                for (uint8_t stem : {0, 1, 2, 3})
                    for (uint8_t d : {0, 1, 2, 4, 8})
                        for (uint8_t dots : {0, 1})
                            for (uint8_t nsize : {0, 1, 5})
                                for (uint8_t head : {0, 5})
                                    for (uint8_t beam : {0, 1}) {
                                        sv::rendertobitmap = target == 2;
                                        session.editmode = target == 1 ? sv::empreview : 0;
                                        st.size = size;
                                        sv::Tnotedata &n = note(1);
                                        n.p = int8_t(p);
                                        n.s = stem;
                                        n.d = d;
                                        n.dots = dots;
                                        n.nsize = nsize;
                                        n.head = head;
                                        n.b_lf = beam;
                                        n.linc = int8_t(p % 3);
                                        n.xautosh = (p & 1) != 0;
                                        sv::Tobjectset lone, longway;
                                        lone.set(1);
                                        longway.set(1);
                                        longway.set(200);
                                        const sv::Tobjectrecord before = obj(1);
                                        sv::layoutchord(score, session, 1, lone, beam != 0);
                                        const sv::Tobjectrecord a = obj(1);
                                        obj(1) = before;
                                        sv::layoutchord(score, session, 1, longway, beam != 0);
                                        ASSERT_EQ(std::memcmp(&a, &obj(1), sizeof a), 0)
                                            << "p " << p << " stem " << int(stem) << " d " << int(d) << " size "
                                            << int(nsize) << " head " << int(head) << " target " << target;
                                        ASSERT_TRUE(obj(1).note.validated);
                                    }
}

// The headed chords are laid out as one chord at a time lays them out;
// every other note, a rest and a chord of graces alone, is left with its
// layout cleared and the rest of its record as it was.
TEST_F(ChordLayout, HeadedChordsLaidOutAndTheOthersCleared)
{
    sv::Tstaverecord &st = addstave();
    addnote(st, 300, 2).note.s = 1;               // 1: a chord of two
    addnote(st, 200, 0).note.s = 0;               // 2: alone
    addnote(st, 300, 3).note.s = 1;               // 3
    addnote(st, 250, 5).note.nsize = 1;           // 4: a grace alone
    addnote(st, 300, -4, 4).note.nsize = 1;       // 5: a grace in the headed chord
    addnote(st, 400, 1).note.rest = true;         // 6: a rest
    for (int i = 1; i <= st.nobj; ++i) {
        // Left from an earlier layout somewhere else.
        note(i).validated = true;
        note(i).stemendx = 77;
        note(i).stemendy = 88;
        note(i).headx = 99;
    }
    const sv::Tstaverecord before = st;
    for (int x : {200, 300}) sv::computechordstems(score, session, 1, x, false);
    const sv::Tstaverecord alone = st;
    st = before;
    sv::layoutheadedchords(score, session, 1);
    for (int i : {1, 2, 3, 5})
        EXPECT_EQ(std::memcmp(&st.objects[i], &alone.objects[i], sizeof(sv::Tobjectrecord)), 0) << "object " << i;
    for (int i : {4, 6}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(note(i).validated);
        EXPECT_EQ(note(i).stemendx, 0);
        EXPECT_EQ(note(i).stemendy, 0);
        EXPECT_EQ(note(i).headx, 99);
    }
}

} // namespace
