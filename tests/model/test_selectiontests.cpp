/*
 * Checks the questions asked about selected notes, and the commands that change them, for beams,
 * ties and tuplets. A test builds staves, sets link fields by hand where it needs them, picks
 * notes through select, then reads an answer or the changed links. Staves and objects count from
 * 1, so 0 in a link field means no link. A beam link between staves holds the object number on the
 * other stave, with a flag beside it to say so. In the tie fields, 255 marks a tie that runs over
 * a system break. The fixture installs its own hooks first, so work handed to the window ends in a
 * counter.
 */
#include "model/selectiontests.h"

#include "model/noteselection.h"
#include "model/selection.h"
#include "model/session.h"
#include "scorebuilder.h"

#include <vector>

using namespace sv;

namespace {

// Stands in for the window's side of the hooks and counts the requests to toggle a beam, so a test
// can tell whether a command handed over or did the work itself.
struct Beamlinks : svtest::Recordinglinks {
    int toggles = 0;
    void togglefocusbeam() override { ++toggles; }
};

class SelectionTests : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the steps after it use the session it provides. The
        // hooks receive the address of a member, which lives as long as the test object.
        ScoreTest::SetUp();
        installuihooks(&beams);
        resetselection(session);
    }
    // Builds a note that can be beamed: length code 4 with its tail shown. The tests that clear
    // showtail see the note left out of beams. The reference returned lets a caller change one
    // more field in the same statement.
    static Tobjectrecord &quaver(Tstaverecord &st, int x, int p, uint8_t stem = 0)
    {
        Tobjectrecord &o = addnote(st, x, p, 4);
        o.note.s = stem;
        o.note.showtail = true;
        return o;
    }
    void select(std::initializer_list<std::pair<int, int>> entries)
    {
        // Each call replaces the earlier selection instead of adding to it. Entries go in as
        // listed, so a test can pick notes out of score order on purpose.
        clearselection(session);
        for (auto [s, k] : entries) selectobject(session, s, k);
    }
    Beamlinks beams;
};

} // namespace

TEST_F(SelectionTests, CrossStaveBeamPairNeedsMoreThanTenUnits)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    // The upper note at 100 is tried against lower notes at 110 and 111. A distance of 10 is
    // refused and 11 is accepted, which fixes the limit from both sides.
    quaver(a, 100, 0);
    quaver(b, 110, 0);
    quaver(b, 111, 0);
    select({{1, 1}, {2, 1}});
    EXPECT_FALSE(crossstavebeampair(score, session));
    select({{1, 1}, {2, 2}});
    EXPECT_TRUE(crossstavebeampair(score, session));
    a.objects[1].note.b_rt = 5; // the upper note's right end is taken
    EXPECT_FALSE(crossstavebeampair(score, session));
    a.objects[1].note.b_rt = 2; // ... by the lower note itself: already partners
    a.objects[1].note.bodn = true;
    // The number 2 in b_rt could equally be an object of the upper stave; bodn is what points it
    // at the stave below. The upper note's fields are enough for this answer, as the lower note's
    // b_lf has not been set here.
    EXPECT_TRUE(crossstavebeamlinked(score, 1, 1, 2, 2));
    EXPECT_TRUE(crossstavebeampair(score, session));
    // The link is taken away again so that the next refusal can come from the missing join alone.
    // The join is then restored before the tail is tested, for the same reason.
    a.objects[1].note.b_rt = 0;
    a.objects[1].note.bodn = false;
    a.join = false;
    EXPECT_FALSE(crossstavebeampair(score, session));
    a.join = true;
    b.objects[2].note.showtail = false;
    EXPECT_FALSE(crossstavebeampair(score, session));
}

TEST_F(SelectionTests, TwoNoteBeamsAcrossTheHandsOfAPiano)
{
    // Right hand: a beamed pair (1-2), a group of three (3-4-5) and a
    // quaver (6) beamed down to the left hand's quaver 1, which goes on to
    // its quaver 2 in the three-note cross-stave group 6 / 1-2. Left hand
    // quavers 3-4 are a pair; 5 stands alone.
    Tstaverecord &rh = addstave(true);
    Tstaverecord &lh = addstave();
    for (int x : {100, 130, 200, 230, 260, 300}) quaver(rh, x, 2);
    for (int x : {310, 340, 400, 430, 500}) quaver(lh, x, -2);
    // Writes both halves of a link, since a beam is stored as a forward number in one note and a
    // back number in the other. The flags for a link between staves are not set here; the caller
    // adds them.
    auto beam = [](Tstaverecord &a, int i, Tstaverecord &b, int j) {
        a.objects[i].note.b_rt = uint8_t(j);
        b.objects[j].note.b_lf = uint8_t(i);
    };
    beam(rh, 1, rh, 2);
    beam(rh, 3, rh, 4);
    beam(rh, 4, rh, 5);
    beam(rh, 6, lh, 1);
    // Right hand 6 holds b_rt 1, and left hand 1 holds b_lf 6. These two flags tell that the
    // numbers belong to the other stave.
    rh.objects[6].note.bodn = true;
    lh.objects[1].note.b_bup = true;
    // Left hand 1 now has a link on both sides, back to right hand 6 and on to its own 2. That
    // makes three notes in one beam, so none of them may count as part of a pair.
    beam(lh, 1, lh, 2);
    beam(lh, 3, lh, 4);

    const struct {
        uint16_t s;
        int k;
        bool pair;
    } members[] = {
        {1, 1, true}, {1, 2, true}, {1, 3, false}, {1, 4, false}, {1, 5, false}, {1, 6, false},
        {2, 1, false}, {2, 2, false}, {2, 3, true}, {2, 4, true}, {2, 5, false},
    };
    // Asks about one note at a time. A note belongs to a pair when it has one link and the note at
    // the other end has no further one: right hand 3 has a single link, but 4 goes on to 5, so the
    // answer is false.
    for (const auto &m : members)
        EXPECT_EQ(intwonotebeam(score, m.s, m.k), m.pair) << "stave " << m.s << " note " << m.k;

    const struct {
        uint16_t s1;
        int k1;
        uint16_t s2;
        int k2;
        bool formed;
    } pairs[] = {
        {1, 1, 1, 2, true}, {1, 2, 1, 1, true}, // either order
        {1, 3, 1, 4, false},                    // 4 goes on to 5
        {1, 4, 1, 5, false},                    // 4 comes from 3
        {2, 3, 2, 4, true},  {1, 6, 2, 1, false}, // 1 goes on to 2
        {1, 2, 1, 3, false},                    // not beamed to each other
        {1, 1, 2, 2, false},
    };
    // Asks about two named notes. Both must be linked to each other and to nothing else, so right
    // hand 1 and left hand 2 fail although each of them is in a beam.
    for (const auto &p : pairs)
        EXPECT_EQ(formtwonotebeam(score, p.s1, p.k1, p.s2, p.k2), p.formed)
            << p.s1 << ":" << p.k1 << " and " << p.s2 << ":" << p.k2;

    // Without its onward link the cross-stave beam is a pair of its own.
    lh.objects[1].note.b_rt = 0;
    // Both halves of the link have to go. Left hand 2 is then without any beam, which is why the
    // last check expects false for it.
    lh.objects[2].note.b_lf = 0;
    EXPECT_TRUE(intwonotebeam(score, 2, 1));
    EXPECT_TRUE(intwonotebeam(score, 1, 6));
    EXPECT_TRUE(formtwonotebeam(score, 2, 1, 1, 6));
    EXPECT_FALSE(intwonotebeam(score, 2, 2));
}

TEST_F(SelectionTests, SameStavePairsAndTremolos)
{
    Tstaverecord &a = addstave();
    quaver(a, 100, 0);
    quaver(a, 130, 0);
    addnote(a, 160, 0);
    addnote(a, 190, 0);
    // The later note is picked first; the answer must not depend on the order of picking.
    select({{1, 2}, {1, 1}});
    EXPECT_TRUE(samestavebeampair(score, session));
    // A single half of the link is enough to make the pair count as already beamed.
    a.objects[1].note.b_rt = 2;
    EXPECT_FALSE(samestavebeampair(score, session));
    a.objects[2].note.b_lf = 1;
    EXPECT_TRUE(tremolopairselected(score, session)); // linked to each other only, 30 apart
    // The notes are now 19 apart instead of 30. Their links are unchanged, so the refusal comes
    // from the distance.
    a.objects[2].x = 119;
    EXPECT_FALSE(tremolopairselected(score, session));
    select({{1, 3}, {1, 4}});
    EXPECT_FALSE(samestavebeampair(score, session)); // crotchets cannot be beamed
    EXPECT_TRUE(tremolopairselected(score, session));
    EXPECT_TRUE(equaldurationpair(score, session, 2));
    // Only one of the two lengths changes, so the pair is no longer equal.
    a.objects[4].note.d = 2;
    EXPECT_FALSE(equaldurationpair(score, session, 2));
    EXPECT_FALSE(equaldurationpair(score, session, 3));
}

TEST_F(SelectionTests, TupletPossible)
{
    Tstaverecord &a = addstave();
    quaver(a, 100, 0);
    quaver(a, 140, 0);
    quaver(a, 180, 0);
    select({{1, 3}, {1, 1}, {1, 2}});
    // Three quavers of 16 units make 48, which divides into three equal parts of a quaver. Five
    // parts do not fit the same total.
    EXPECT_TRUE(tupletpossible(score, session, 3));   // 48 units
    EXPECT_FALSE(tupletpossible(score, session, 5));
    // Object 3 was picked first, yet slot 1 of the selection now holds object 1. The slots count
    // from 1.
    EXPECT_EQ(session.selection[1].object, 1); // sorted
    select({{1, 1}, {1, 3}});
    EXPECT_FALSE(tupletpossible(score, session, 2));  // the quaver at 140 is not selected
    // The quaver at 140 still lies between the two selected ones, but a note of another voice does
    // not interrupt the group. The remaining 32 units make two quavers.
    a.objects[2].note.s = 1;          // another voice
    EXPECT_TRUE(tupletpossible(score, session, 2));

    // a chord of two quavers plus one quaver: 16 + 16 units
    resetscore(doc, session);
    // The score is empty after the reset, and stave 0 has to be there before real staves are
    // added. The next addstave then yields stave 1, which the picks below rely on.
    createstavezero(score);
    Tstaverecord &b = addstave();
    quaver(b, 100, 0);
    quaver(b, 100, 4);
    quaver(b, 140, 0);
    select({{1, 1}, {1, 2}, {1, 3}});
    // Three notes are selected, but the two at 100 sound together and count once. That leaves two
    // columns and 32 units, enough for a group of two and not for three.
    EXPECT_FALSE(tupletpossible(score, session, 3));
    EXPECT_TRUE(tupletpossible(score, session, 2));
    Tstaverecord &c = addstave();
    quaver(c, 120, 0);
    select({{1, 1}, {2, 1}});
    EXPECT_FALSE(tupletpossible(score, session, 2)); // two staves
}

// The function returns the size of the group whose button is to be shown and reports through its
// last argument whether that button can be used. The two results are separate: a button is shown
// even when the selection fits none.
TEST_F(SelectionTests, OneTupletButtonIsShown)
{
    Tstaverecord &a = addstave();
    for (int i = 0; i < 5; ++i) quaver(a, 100 + 30 * i, 0);
    bool enabled = false;
    select({{1, 1}, {1, 2}});
    EXPECT_EQ(tupletbutton(score, session, enabled), 2);
    EXPECT_TRUE(enabled);
    select({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}});
    EXPECT_EQ(tupletbutton(score, session, enabled), 5);
    select({{1, 1}, {1, 2}, {1, 3}});
    EXPECT_EQ(tupletbutton(score, session, enabled), 3);
    EXPECT_TRUE(enabled);
    select({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
    // Four quavers suit none of the groups, so the answer falls back to 3 and the button is
    // disabled. The flag was true before this call, so it has to be written in the refusing case
    // too.
    EXPECT_EQ(tupletbutton(score, session, enabled), 3);
    EXPECT_FALSE(enabled);
}

// The duplet button wants two notes or rests of one stave of one length;
// the tuplet button takes any two notes or rests of one stave.
TEST_F(SelectionTests, DupletAndTupletPairs)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    quaver(a, 100, 0);                   // 1
    quaver(a, 130, 2);                   // 2
    addnote(a, 160, 0);                  // 3: crotchet
    addnote(a, 190, 0, 4).note.rest = true; // 4: quaver rest
    add(a, okbarline, 220);              // 5
    quaver(a, 250, 0).note.dots = 1;     // 6: dotted quaver
    quaver(b, 100, 0);                   // stave 2, 1
    // The two answers are kept side by side because the second is the wider one: whenever duplet
    // is true in this table, ends is true as well, and unequal lengths separate them.
    const struct {
        std::vector<std::pair<int, int>> picks;
        bool duplet, ends;
    } cases[] = {
        {{{1, 1}, {1, 2}}, true, true},
        {{{1, 2}, {1, 1}}, true, true},          // order of picking does not matter
        {{{1, 1}, {1, 4}}, true, true},          // a rest of the same length
        {{{1, 1}, {1, 3}}, false, true},         // lengths differ
        {{{1, 1}, {1, 6}}, false, true},         // a dot counts
        {{{1, 1}, {2, 1}}, false, false},        // two staves
        {{{1, 1}, {1, 5}}, false, false},        // a barline
        {{{1, 1}}, false, false},
        {{{1, 1}, {1, 2}, {1, 4}}, false, false}, // three
    };
    for (const auto &c : cases) {
        // The same two expectations serve all the cases, so a failure names the picks it came
        // from.
        SCOPED_TRACE(testing::PrintToString(c.picks));
        clearselection(session);
        for (auto [s, k] : c.picks) selectobject(session, s, k);
        EXPECT_EQ(dupletselection(score, session), c.duplet);
        EXPECT_EQ(tupletendsselected(score, session), c.ends);
    }
}

// Objects 2 and 3 form a chord at 140, and the chord is judged by the first of them. With 2
// selected, the unselected 3 is no obstacle; with 3 selected instead, the unselected 2 is
// reported.
TEST_F(SelectionTests, UnselectedVoiceNoteBetweenLooksAtAChordOnce)
{
    Tstaverecord &a = addstave();
    quaver(a, 100, 0);
    quaver(a, 140, 0);
    quaver(a, 140, 3);
    quaver(a, 180, 0);
    select({{1, 1}, {1, 2}, {1, 4}});
    EXPECT_FALSE(unselectedvoicenotebetween(score, session, 1, 100, 180, 0, 0));
    select({{1, 1}, {1, 3}, {1, 4}});
    EXPECT_TRUE(unselectedvoicenotebetween(score, session, 1, 100, 180, 0, 0));
    // The chord stands exactly at the right limit, and a note at a limit is not between the two.
    EXPECT_FALSE(unselectedvoicenotebetween(score, session, 1, 100, 140, 0, 0));
}

TEST_F(SelectionTests, ChordsStemsAndBeamEnds)
{
    Tstaverecord &a = addstave();
    quaver(a, 100, 0);
    quaver(a, 100, 3);
    quaver(a, 130, 2, 1);
    select({{1, 1}, {1, 2}});
    EXPECT_TRUE(selectedbeamablechord(score, session));
    // Notes 1 and 3 stand at 100 and 130, so they are no chord.
    select({{1, 1}, {1, 3}});
    EXPECT_FALSE(selectedbeamablechord(score, session));
    // The set holds object numbers of one stave. Notes 1 and 2 share stem value 0; adding note 3,
    // whose value is 1, makes the stems mixed.
    Tobjectset set;
    set.set(1).set(2);
    EXPECT_TRUE(stemsnotmixed(score, 1, set));
    set.set(3);
    EXPECT_FALSE(stemsnotmixed(score, 1, set));
    a.objects[1].note.b_rt = 3;
    a.objects[3].note.b_lf = 1;
    // This question has a direction: note 3 links back to note 1, so the earlier note is named
    // first and the reverse order fails. The pair question below accepts either order.
    EXPECT_TRUE(beamedbackto(score, 1, 1, 1, 3));
    EXPECT_FALSE(beamedbackto(score, 1, 3, 1, 1));
    EXPECT_TRUE(twonotebeam(score, 1, 1, 1, 3));
    EXPECT_TRUE(twonotebeam(score, 1, 3, 1, 1));
    EXPECT_TRUE(twonotebeamend(score, 1, 1));
    EXPECT_TRUE(twonotebeamend(score, 1, 3));
    quaver(a, 160, 0);
    // The beam grows to 1, 3, 4. Note 1 keeps its own fields unchanged, so the answers about it
    // can only turn false if the check also looks at what lies beyond note 3.
    a.objects[3].note.b_rt = 4;
    a.objects[4].note.b_lf = 3;
    EXPECT_FALSE(twonotebeamend(score, 1, 1));
    EXPECT_FALSE(twonotebeam(score, 1, 1, 1, 3));
    // A note that is already beamed is still a candidate. Its stem value decides here: 0 is
    // accepted and 3 is not.
    EXPECT_TRUE(isbeamcandidate(score, 1, 1));
    a.objects[1].note.s = 3;
    EXPECT_FALSE(isbeamcandidate(score, 1, 1));
}

TEST_F(SelectionTests, BeamAndUnbeamTheSelection)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    quaver(a, 100, 0);
    // This note cannot take part because its tail is hidden. The beam has to pass over it and link
    // 1 straight to 3.
    quaver(a, 130, 0).note.showtail = false;
    quaver(a, 160, 0);
    quaver(a, 190, 0);
    // Note 4 is picked first, yet the links must run from left to right in the order 1, 3, 4.
    select({{1, 4}, {1, 1}, {1, 2}, {1, 3}});
    beamselection(score, session);
    EXPECT_EQ(a.objects[1].note.b_rt, 3);
    EXPECT_EQ(a.objects[3].note.b_lf, 1);
    EXPECT_EQ(a.objects[3].note.b_rt, 4);
    EXPECT_EQ(a.objects[4].note.b_lf, 3);
    EXPECT_EQ(a.objects[2].note.b_lf, 0);
    // Note 1 is left out, though it is linked to 3. Removing the beam must clear its b_rt as well,
    // or it would point to a note that no longer points back.
    select({{1, 3}, {1, 4}});
    unbeamselection(score, session);
    EXPECT_EQ(a.objects[1].note.b_rt, 0);
    EXPECT_EQ(a.objects[3].note.b_lf, 0);
    EXPECT_EQ(a.objects[3].note.b_rt, 0);
    EXPECT_EQ(a.objects[4].note.b_lf, 0);

    // a cross-stave partner loses its forward link and flags
    quaver(b, 220, 0);
    // The link from upper note 4 to lower note 1 is written by hand with both numbers and both
    // flags. Only the lower note is selected afterwards, so the upper one has to be found through
    // b_lf and b_bup.
    a.objects[4].note.b_rt = 1;
    a.objects[4].note.bodn = true;
    b.objects[1].note.b_lf = 4;
    b.objects[1].note.b_bup = true;
    select({{2, 1}});
    unbeamselection(score, session);
    EXPECT_EQ(a.objects[4].note.b_rt, 0);
    EXPECT_FALSE(a.objects[4].note.bodn);
    EXPECT_FALSE(b.objects[1].note.b_bup);

    // two staves: nothing; one entry: the window's toggle
    select({{1, 1}, {2, 1}});
    beamselection(score, session);
    EXPECT_EQ(beams.toggles, 0);
    select({{2, 1}});
    // The hook takes no arguments, so the note in question is known to the window by the session's
    // focus. The focus must therefore stand on the selected entry, stave 2 object 1.
    beamselection(score, session);
    EXPECT_EQ(beams.toggles, 1);
    EXPECT_EQ(session.focusstave, 2);
    EXPECT_EQ(session.focusobject, 1);
}

TEST_F(SelectionTests, TiesLeavingTheSelectionCrossASystemBreakAndResolveAgain)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 2);
    addnote(a, 150, 2);
    addnote(a, 200, 2);
    // Links the three notes into a chain of ties, 1 to 2 and 2 to 3, with both halves of each tie.
    a.objects[1].note.t_rt = 2;
    a.objects[2].note.t_lf = 1;
    a.objects[2].note.t_rt = 3;
    a.objects[3].note.t_lf = 2;
    select({{1, 1}, {1, 2}});
    cleanselectiontielinks(score, session);
    EXPECT_EQ(a.objects[1].note.t_rt, 2); // both ends selected: kept
    // Note 3 is outside the selection, so the tie from 2 to 3 is cut into two markers of 255, one
    // in each note.
    EXPECT_EQ(a.objects[2].note.t_rt, 255);
    EXPECT_EQ(a.objects[3].note.t_lf, 255);
    EXPECT_EQ(resolvependingties(score, session, 1, 1), 0);
    // The two markers stand in neighbouring columns at one pitch, so they find each other and
    // become ordinary links again.
    EXPECT_EQ(a.objects[2].note.t_rt, 3);
    EXPECT_EQ(a.objects[3].note.t_lf, 2);

    // Markers at the outer ends have no column beyond them on this stave. They stay 255, since the
    // partner may lie in another system.
    a.objects[1].note.t_lf = 255; // nothing earlier at that position
    a.objects[3].note.t_rt = 255;
    resolvependingties(score, session, 1, 1);
    EXPECT_EQ(a.objects[1].note.t_lf, 255);
    EXPECT_EQ(a.objects[3].note.t_rt, 255);
}

// A tie marker at a break finds its partner only in the neighbouring column:
// a later note of the pitch is another note, and a link between two pitches
// is no tie to carry across the break.
TEST_F(SelectionTests, TiesAtABreakJoinOnlyTheNeighbouringColumnAtOnePitch)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> notes;  // x, position
        int k;                                   // the note marked as tied across
        int8_t marked;                           // +1: it ties on; -1: it ties back
        uint8_t left;                            // the marker afterwards
        int partner;                             // object tied to, 0 for none
    };
    // The marker ends in one of three ways. It becomes the partner's number when the next column
    // has the pitch, 0 when that column exists without it, and 255 when there is no column. In the
    // third case, note 3 looks back from 200, finds position 4 at 150 and loses its marker,
    // although position 2 occurs at 100.
    const Case cases[] = {
        {"the column before has it", {{100, 2}, {150, 2}}, 2, -1, 1, 1},
        {"the column before in a chord", {{100, 0}, {100, 2}, {150, 2}}, 3, -1, 2, 2},
        {"only an earlier column has it", {{100, 2}, {150, 4}, {200, 2}}, 3, -1, 0, 0},
        {"nothing before: still across", {{100, 2}}, 1, -1, 255, 0},
        {"the next column lacks it", {{100, 2}, {150, 4}}, 1, 1, 0, 0},
        {"nothing after: still across", {{100, 4}, {150, 2}}, 2, 1, 255, 0},
        {"the pitch again after the next column", {{100, 2}, {150, 2}, {200, 2}}, 1, 1, 2, 2},
        {"the next column appended before it", {{100, 2}, {300, 2}, {200, 2}}, 1, 1, 2, 2},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        for (const auto &[x, p] : c.notes) addnote(a, int16_t(x), int8_t(p));
        const int k = c.k;
        (c.marked > 0 ? a.objects[k].note.t_rt : a.objects[k].note.t_lf) = 255;
        resolvependingties(score, session, 1, 1);
        EXPECT_EQ(c.marked > 0 ? a.objects[k].note.t_rt : a.objects[k].note.t_lf, c.left) << c.name;
        // A resolved tie must be stored in both notes, so the partner is read through the opposite
        // field: t_lf for a tie going on, t_rt for one going back.
        if (c.partner) EXPECT_EQ(c.marked > 0 ? a.objects[c.partner].note.t_lf : a.objects[c.partner].note.t_rt, k) << c.name;
    }

    // Selected notes tied to notes of another pitch outside the selection.
    resetscore(doc, session);
    createstavezero(score);
    Tstaverecord &a = addstave();
    addnote(a, 100, 2);
    addnote(a, 150, 4);
    addnote(a, 200, 4);
    a.objects[1].note.t_rt = 2;
    a.objects[2].note.t_lf = 1;
    a.objects[2].note.t_rt = 3;
    a.objects[3].note.t_lf = 2;
    // Note 2 has two ties leaving the selection. The one from note 1 joins positions 2 and 4 and
    // is dropped to 0 at both ends; the one to note 3 stays at position 4 and becomes 255 at both
    // ends.
    select({{1, 2}});
    cleanselectiontielinks(score, session);
    EXPECT_EQ(a.objects[1].note.t_rt, 0);
    EXPECT_EQ(a.objects[2].note.t_lf, 0);
    EXPECT_EQ(a.objects[2].note.t_rt, 255);
    EXPECT_EQ(a.objects[3].note.t_lf, 255);
}
