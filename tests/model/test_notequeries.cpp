#include "../support/scoretest.h"
#include "model/notequeries.h"

#include "scorebuilder.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/stavelookups.h"

#include <climits>
#include <functional>
#include <cstring>
#include <memory>
#include <vector>

namespace {
using NoteLengths = svtest::Scoretest;
} // namespace

using namespace sv;

namespace {

class NoteQueries : public svtest::ScoreTest {
protected:
    Tobjectrecord &stemmed(Tstaverecord &st, int x, int p, uint8_t stem, uint8_t d = 4)
    {
        Tobjectrecord &o = addnote(st, x, p, d);
        o.note.s = stem;
        return o;
    }
};

} // namespace

TEST_F(NoteQueries, ChordMainNoteFollowsTheStem)
{
    Tstaverecord &a = addstave();
    stemmed(a, 100, -2, 0);
    stemmed(a, 100, 3, 0);
    stemmed(a, 100, 0, 0);
    stemmed(a, 100, 5, 1);
    addnote(a, 100, 9).note.rest = true;
    EXPECT_EQ(chordmainnote(score, 1, 100, 0), 2);
    for (int k = 1; k <= 3; ++k) a.objects[k].note.s = 1;
    EXPECT_EQ(chordmainnote(score, 1, 100, 1), 1);
    EXPECT_EQ(chordmainnote(score, 1, 101, 1), 0);
}

TEST_F(NoteQueries, GatherChordBeamLinksMovesLinksToTheMainNote)
{
    Tstaverecord &a = addstave();
    stemmed(a, 50, 0, 0);         // 1: earlier note beamed to the chord
    stemmed(a, 100, -2, 0);       // 2: low member holding the links
    stemmed(a, 100, 3, 0);        // 3: main note
    stemmed(a, 150, 1, 0);        // 4: later note
    a.objects[1].note.b_rt = 2;
    a.objects[2].note.b_lf = 1;
    a.objects[2].note.b_rt = 4;
    a.objects[4].note.b_lf = 2;
    EXPECT_FALSE(gatherchordbeamlinks(score, 1, 50, 0)); // a single note
    EXPECT_TRUE(gatherchordbeamlinks(score, 1, 100, 0));
    EXPECT_EQ(a.objects[3].note.b_lf, 1);
    EXPECT_EQ(a.objects[3].note.b_rt, 4);
    EXPECT_EQ(a.objects[1].note.b_rt, 3);
    EXPECT_EQ(a.objects[4].note.b_lf, 3);
    EXPECT_EQ(a.objects[2].note.b_lf, 0);
    EXPECT_EQ(a.objects[2].note.b_rt, 0);
    EXPECT_FALSE(gatherchordbeamlinks(score, 1, 100, 0));
}

TEST_F(NoteQueries, PlacedPendingNoteIsAnsweredByItsPartners)
{
    Tstaverecord &a = addstave();
    stemmed(a, 50, 0, 0);  // 1: the note the pending one beams back to
    stemmed(a, 60, 2, 0);  // 2: the note it ties from
    stemmed(a, 20, 4, 0);  // 3: beamed forward to 4
    stemmed(a, 100, 1, 0); // 4: the chord the pending note joins
    a.objects[3].note.b_rt = 4;
    a.objects[4].note.b_lf = 3;
    Tsession session;
    session.currentstave = 1;
    session.inserting = true;
    Tobjectrecord &t = session.inserttemplate;
    initobjectkind(t, oknote);
    t.x = 100;
    t.note.p = 2;
    t.note.s = 0;
    t.note.b_lf = 1;
    t.note.t_lf = 2;

    struct Case {
        const char *name;
        bool unbeam;
        int chordlink, formerpartner;
    };
    for (const Case c : {Case{"the chord keeps its beam", false, 3, 4}, Case{"the chord unbeamed", true, 0, 0}}) {
        session.pendingunbeam = c.unbeam;
        const auto before = std::make_unique<Tstaveimage>();
        staveimage(a, *before);
        {
            const Tplacedpending placed = placedpending(score, session);
            ASSERT_EQ(placed.slot, 5) << c.name;
            const Tstaverecord &v = *placed.score->staves[1];
            EXPECT_NE(&v, &a) << c.name << ": a copy, not the score's record";
            EXPECT_EQ(v.nobj, 5) << c.name;
            EXPECT_EQ(v.objects[5].note.p, 2) << c.name;
            EXPECT_EQ(v.objects[1].note.b_rt, 5) << c.name;
            EXPECT_EQ(v.objects[2].note.t_rt, 5) << c.name;
            EXPECT_EQ(v.objects[4].note.b_lf, c.chordlink) << c.name;
            EXPECT_EQ(v.objects[3].note.b_rt, c.formerpartner) << c.name;
            // One placed while another lives places it once too.
            const Tplacedpending again = placedpending(score, session);
            EXPECT_EQ(again.slot, 5) << c.name;
            EXPECT_EQ(again.score->staves[1]->nobj, 5) << c.name;
        }
        EXPECT_EQ(score.staves[1].get(), &a) << c.name << ": the score's own record back";
        const auto after = std::make_unique<Tstaveimage>();
        staveimage(a, *after);
        EXPECT_EQ(std::memcmp(before.get(), after.get(), sizeof(Tstaveimage)), 0) << c.name << ": the score as it was";
    }

    // Nothing pending, or no slot free: nothing placed.
    session.inserting = false;
    EXPECT_EQ(placepending(score, session), 0);
    session.inserting = true;
    a.nobj = objectslots - 1;
    EXPECT_EQ(placepending(score, session), 0);
    EXPECT_EQ(a.nobj, objectslots - 1);
}

// A pending note on the lower stave of the second system, tied from the
// same part's last note in the system before: the tie shows there while the
// note is drawn, in a copy, and that stave of the score never holds it.
TEST_F(NoteQueries, APendingNoteTiedFromThePreviousSystemNeverWritesItsStave)
{
    for (int system = 0; system < 2; ++system) {
        Tstaverecord &upper = addstave(true);
        upper.sname = "Voice";
        stemmed(upper, 500, 4, 0);
        Tstaverecord &lower = addstave(false);
        lower.sname = "Piano";
        stemmed(lower, 480, -1, 1);
        stemmed(lower, 500, 2, 1);
    }
    ASSERT_EQ(prevsystemstave(score, 4), 2);
    Tsession session;
    session.currentstave = 4;
    session.inserting = true;
    Tobjectrecord &t = session.inserttemplate;
    initobjectkind(t, oknote);
    t.x = 100;
    t.note.p = 2;
    t.note.s = 1;
    t.note.t_lf = tieacrosssystem;

    std::vector<std::unique_ptr<Tstaveimage>> before;
    for (uint16_t s = 1; s <= 4; ++s) {
        before.push_back(std::make_unique<Tstaveimage>());
        staveimage(*score.staves[s], *before.back());
    }
    const Tstaverecord *own = score.staves[2].get();
    {
        const Tplacedpending placed = placedpending(score, session);
        EXPECT_NE(placed.slot, 0);
        const Tstaverecord &shown = *placed.score->staves[2];
        EXPECT_NE(&shown, own) << "the stave the tie comes from is the score's own record";
        EXPECT_EQ(shown.objects[2].note.t_rt, tieacrosssystem) << "the tie is not shown";
        EXPECT_EQ(own->objects[2].note.t_rt, 0) << "the score's stave holds the pending tie";
    }
    EXPECT_EQ(score.staves[2].get(), own);
    for (uint16_t s = 1; s <= 4; ++s) {
        const auto after = std::make_unique<Tstaveimage>();
        staveimage(*score.staves[s], *after);
        EXPECT_EQ(std::memcmp(before[s - 1].get(), after.get(), sizeof(Tstaveimage)), 0) << "stave " << s;
    }
}

TEST_F(NoteQueries, UnifyChordDurationTakesTheShortest)
{
    Tstaverecord &a = addstave();
    stemmed(a, 100, 0, 0, 3);
    stemmed(a, 100, 4, 0, 4);
    stemmed(a, 100, 2, 1, 2); // other stem: another chord
    unifychordduration(score, 1, 100, 0);
    EXPECT_EQ(a.objects[1].note.d, 4);
    EXPECT_EQ(a.objects[2].note.d, 4);
    EXPECT_EQ(a.objects[3].note.d, 2);
}

TEST_F(NoteQueries, BeamGroupStemDirection)
{
    struct Case { std::vector<int> ps; uint8_t stem; };
    const Case cases[] = {
        {{2, 5}, 1}, {{-2, -5}, 0}, {{0, -3}, 1}, {{0, 3}, 0},
        {{1, -1, -2}, 0}, {{1, 2, -4}, 1}, {{2, -3}, 0}, {{3, -3}, 1},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        for (size_t i = 0; i < c.ps.size(); ++i) {
            Tobjectrecord &o = stemmed(a, 100 + 20 * int(i), c.ps[i], 3);
            if (i > 0) o.note.b_lf = uint8_t(i);
            if (i + 1 < c.ps.size()) o.note.b_rt = uint8_t(i + 2);
        }
        const Tnotedata last = a.objects[a.nobj].note;
        EXPECT_EQ(beamgroupstemdirection(score, 1, last), c.stem) << c.ps[0] << "," << c.ps[1];
    }
}

TEST_F(NoteQueries, NearestAndPreviousNotes)
{
    Tstaverecord &a = addstave();
    stemmed(a, 100, 2, 0, 4).note.showtail = true;
    stemmed(a, 150, 2, 0, 4).note.showtail = true;
    stemmed(a, 170, 2, 0, 3).note.showtail = true; // crotchet: not beamable
    stemmed(a, 180, 5, 1, 4).note.showtail = true; // other stem
    Tnotedata n = a.objects[1].note;
    n.s = 0;
    EXPECT_EQ(nearestbeamablenote(a, n, 200), 2);
    a.objects[2].note.b_rt = 9;
    EXPECT_EQ(nearestbeamablenote(a, n, 200), 1);
    EXPECT_EQ(nearestbeamablenote(a, n, 100), 0);
    EXPECT_EQ(previoustiepartner(a, 3), 2);
    EXPECT_EQ(previoustiepartner(a, 4), 0);
    EXPECT_EQ(previousnotewithstem(a, 1, 200), 4);
}

// Two voices on one stave: the upper voice (stems up) and the lower voice
// sing the same pitch at 100 and 200, with a rest of the upper voice at 150
// written where a rest sits, on the middle line.
TEST_F(NoteQueries, ATieReachesBackToANoteOfItsOwnVoice)
{
    Tstaverecord &a = addstave();
    stemmed(a, 100, 0, 0);
    stemmed(a, 100, 0, 1);
    stemmed(a, 150, 0, 0).note.rest = true;
    stemmed(a, 200, 0, 0);
    stemmed(a, 200, 0, 1);
    stemmed(a, 250, 0, 0);
    const struct {
        const char *what;
        int k, partner;
    } cases[] = {
        {"upper voice in unison: past its own rest", 4, 1},
        {"lower voice in unison", 5, 2},
        {"no unison: the nearest note", 6, 4},
        {"nothing earlier", 1, 0},
        {"a rest ties nothing", 3, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(previoustiepartner(a, c.k), c.partner) << c.what;
}

TEST_F(NoteQueries, DuplicatesAmongTheSelection)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 2);
    addnote(a, 104, 2);
    addnote(a, 110, 2);
    selectobject(session, 1, 1);
    selectobject(session, 1, 3);
    EXPECT_FALSE(selectionhasduplicatenotes(score, session));
    selectobject(session, 1, 2);
    EXPECT_TRUE(selectionhasduplicatenotes(score, session));
}

TEST_F(NoteQueries, CountsAndEmptyRanges)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    addstave();
    addnote(a, 100, 0);
    addnote(a, 200, 0).note.nsize = 1;
    addnote(b, 300, 0).note.rest = true;
    addnote(*score.staves[3], 50, 0);
    EXPECT_EQ(countnotesinsizeset(score, 1, 3, 0x01), 3);
    EXPECT_EQ(countnotesinsizeset(score, 1, 3, 0x03), 4);
    EXPECT_EQ(countnotesinsizesetafter(score, 1, 3, 0x03, 150), 2); // 200 on stave 1, all of stave 3
    EXPECT_EQ(nonotesbetween(score, 1, 2, 250, false, 350), 1);
    EXPECT_EQ(nonotesbetween(score, 1, 2, 250, true, 350), 0);
    EXPECT_EQ(nonotesbetween(score, 1, 2, 100, false, 100), 0);
    EXPECT_EQ(nonotesbetween(score, 2, 1, 0, true, 1000), 1);
}

TEST_F(NoteQueries, NextNoteOrBarline)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    add(a, okbarline, 130);
    EXPECT_EQ(nextnoteorbarline(score, 100, 1, 0x01), 120);
    addnote(b, 110, 0);
    EXPECT_EQ(nextnoteorbarline(score, 100, 1, 0x01), 110);
    EXPECT_EQ(nextnoteorbarline(score, 100, 2, 0x02), 120); // the note's size is not asked for
    EXPECT_EQ(nextnoteorbarline(score, 200, 1, 0x01), INT32_MAX);
}

TEST_F(NoteQueries, ReachSetsAndLinks)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    addnote(a, 110, 0).note.nsize = 1;
    addnote(a, 120, 0).note.rest = true;
    EXPECT_EQ(notewithinreach(score, 1, 1, 20), 3);
    EXPECT_EQ(notewithinreach(score, 1, 1, 19), 0);
    Tobjectset set;
    set.set(1).set(2).set(3);
    EXPECT_EQ(chordcount(set), 3);
    a.objects[2].note.b_lf = 1;
    EXPECT_EQ(firstlinkedinset(score, 1, 1, set), 2);
    EXPECT_EQ(firstlinkedinset(score, 1, 0, set), 0);
}

TEST_F(NoteLengths, DottedLengthAndTicksToDuration)
{
    EXPECT_EQ(dottedlength(3, 1), 384);
    EXPECT_EQ(dottedlength(3, 2), 448);
    EXPECT_EQ(dottedlength(3, 3), 480);
    EXPECT_EQ(dottedlength(4, 0), 128);
    struct Case { int32_t ticks; uint8_t code; int32_t num, den; };
    const Case cases[] = {{384, 2, 2, 3}, {1024, 0, 1, 1}, {256, 2, 1, 1}, {3, 7, 8, 3}, {170, 3, 64, 85}};
    for (const Case &c : cases) {
        uint8_t code = 99;
        int32_t num = 0, den = 0;
        EXPECT_TRUE(tickstoduration(c.ticks, code, num, den));
        EXPECT_EQ(code, c.code) << c.ticks;
        EXPECT_EQ(num, c.num) << c.ticks;
        EXPECT_EQ(den, c.den) << c.ticks;
    }
    uint8_t code = 0;
    int32_t num = 0, den = 0;
    EXPECT_FALSE(tickstoduration(0, code, num, den));
    EXPECT_EQ(code, 8);
}

TEST_F(NoteQueries, FormatForPipeMusic)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    addnote(a, 90, 2).note.nsize = 1;
    Tghboptions o;
    o.gracestemup = o.gracethreebeams = o.largestemdown = o.sound = o.transpose = o.impliedkey = o.temperament = true;
    EXPECT_TRUE(formatforghb(doc, o));
    EXPECT_EQ(a.objects[1].note.s, 1);
    EXPECT_EQ(a.objects[2].note.s, 0);
    EXPECT_EQ(a.objects[2].note.d, 6);
    EXPECT_EQ(a.xpose, 1);
    EXPECT_EQ(a.impliedkeysig, 2);
    EXPECT_EQ(a.midiU, 110);
    EXPECT_EQ(score.scoreoptions.temperament, 4);
    Tghboptions r;
    r.remove = true;
    EXPECT_TRUE(formatforghb(doc, r));
    EXPECT_EQ(a.xpose, 0);
    EXPECT_EQ(a.midiD, 0);
    EXPECT_EQ(score.scoreoptions.temperament, 0);
    a.nobj = 0;
    EXPECT_FALSE(formatforghb(doc, r));
}

// A chord member beamed to notes on the staves above and below hands both
// links to the main note, and the partners on those staves answer the main
// note; the main note keeps its own cross-stave flags.
TEST_F(NoteQueries, GatherChordBeamLinksAcrossStaves)
{
    Tstaverecord &above = addstave(true);
    Tstaverecord &mid = addstave(true);
    Tstaverecord &below = addstave();
    stemmed(above, 50, 0, 0);     // above 1: beams on to mid's low member
    stemmed(mid, 50, 0, 0);       // mid 1: a note of its own at the partner's x
    stemmed(mid, 100, -2, 0);     // mid 2: low member holding both links
    stemmed(mid, 100, 3, 0);      // mid 3: main note
    stemmed(below, 150, 0, 0);    // below 1
    stemmed(below, 160, 0, 0);    // below 2: the partner on the stave below
    above.objects[1].note.b_rt = 2;
    above.objects[1].note.bodn = true;
    Tnotedata &member = mid.objects[2].note;
    member.b_lf = 1;
    member.b_bup = true;
    member.b_rt = 2;
    member.bodn = true;
    below.objects[2].note.b_lf = 2;
    below.objects[2].note.b_bup = true;

    EXPECT_TRUE(gatherchordbeamlinks(score, 2, 100, 0));
    EXPECT_EQ(mid.objects[3].note.b_lf, 1);
    EXPECT_EQ(mid.objects[3].note.b_rt, 2);
    EXPECT_EQ(above.objects[1].note.b_rt, 3);
    EXPECT_EQ(below.objects[2].note.b_lf, 3);
    // Nothing on the member's own stave was taken for a partner.
    EXPECT_EQ(mid.objects[1].note.b_rt, 0);
    EXPECT_EQ(mid.objects[1].note.b_lf, 0);
    EXPECT_EQ(below.objects[1].note.b_lf, 0);
    EXPECT_EQ(member.b_lf, 0);
    EXPECT_EQ(member.b_rt, 0);
    EXPECT_FALSE(mid.objects[3].note.b_bup);
    EXPECT_FALSE(mid.objects[3].note.bodn);
}

// The walk along a beam stops at a partner that beams on to another stave:
// it and the notes beyond do not vote for the stem.
TEST_F(NoteQueries, BeamGroupStemDirectionStopsAtAPartnerOnAnotherStave)
{
    struct Case {
        const char *what;
        int left, right;   // positions either side of the middle note at 2
        bool leftacross, rightacross;
        uint8_t stem;
    };
    // The middle note alone would stem down; with both low neighbours up.
    const Case cases[] = {
        {"whole beam on the stave", -8, -1, false, false, 0},
        {"left partner beams to the stave above", -8, -1, true, false, 1},
        {"right partner beams to the stave below", -1, -8, false, true, 1},
        {"both partners beam across", -8, -8, true, true, 1},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        stemmed(a, 100, c.left, 3);
        stemmed(a, 120, 2, 3);
        stemmed(a, 140, c.right, 3);
        a.objects[1].note.b_rt = 2;
        a.objects[2].note.b_lf = 1;
        a.objects[2].note.b_rt = 3;
        a.objects[3].note.b_lf = 2;
        a.objects[1].note.boup = c.leftacross;
        a.objects[3].note.b_bdn = c.rightacross;
        EXPECT_EQ(beamgroupstemdirection(score, 1, a.objects[2].note), c.stem) << c.what;
    }
}

// A note can be beamed back to only the nearest earlier note that is a
// quaver or shorter, not a rest, of the same stem and size, free of a
// forward beam and showing its tail.
TEST_F(NoteQueries, NearestBeamableNoteAsksEveryCondition)
{
    struct Case {
        const char *what;
        void (*spoil)(Tobjectrecord &o);
        int found;
    };
    const Case cases[] = {
        {"beamable", [](Tobjectrecord &) {}, 1},
        {"a rest", [](Tobjectrecord &o) { o.note.rest = true; }, 0},
        {"a crotchet", [](Tobjectrecord &o) { o.note.d = 3; }, 0},
        {"other stem", [](Tobjectrecord &o) { o.note.s = 1; }, 0},
        {"other size", [](Tobjectrecord &o) { o.note.nsize = 1; }, 0},
        {"beamed on already", [](Tobjectrecord &o) { o.note.b_rt = 5; }, 0},
        {"tail hidden", [](Tobjectrecord &o) { o.note.showtail = false; }, 0},
        {"at the new note's x", [](Tobjectrecord &o) { o.x = 200; }, 0},
        {"not a note", [](Tobjectrecord &o) { o.typ = okaccidental; }, 0},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        Tstaverecord &a = addstave();
        Tobjectrecord &earlier = stemmed(a, 150, 2, 0, 5);
        earlier.note.showtail = true;
        c.spoil(earlier);
        Tnotedata fresh{};
        fresh.d = 4;
        fresh.p = -1;
        fresh.s = 3;   // automatic: settled up by its position below the middle line
        EXPECT_EQ(nearestbeamablenote(a, fresh, 200), c.found) << c.what;
    }
}

// A kept copy around a stave is reused for the next key: whatever way the
// score's fonts changed since, the copy lent next holds them.
TEST_F(NoteQueries, ACopyAroundAStaveHoldsTheFontsAsTheyAreNow)
{
    addstave(true);
    addstave();
    addstave();
    score.scorefonts[1] = Tscorefont{true, "Arial", 10, 0, 0, 1};
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"one field through the table", [&] { score.scorefonts[1].size = 14; }},
        {"the whole table", [&] {
             Tfonttable::fonts all{};
             all[5] = Tscorefont{true, "Times New Roman", 12, fontitalic, 0, 0};
             score.scorefonts = all;
         }},
        {"through the table's array", [&] { score.scorefonts.edit()[7].style = fontbold; }},
        {"every font in a loop", [&] { for (Tscorefont &f : score.scorefonts) f.colour = 0x0000FF; }},
    };
    for (const auto &[how, change] : changes) {
        SCOPED_TRACE(how);
        { const Tscratchscore before = scratchscore(score, 2); }
        change();
        const Tscratchscore after = scratchscore(score, 2);
        EXPECT_TRUE(after->scorefonts == score.scorefonts);
    }
}

// A table moved from no longer passes for the table it went to.
TEST(Fonttable, AMovedFromTableIsNotTakenForItsSuccessor)
{
    Tfonttable a;
    a[1] = Tscorefont{true, "Arial", 10, 0, 0, 1};
    Tfonttable b = a;
    EXPECT_TRUE(b.sameas(a));
    Tfonttable c = std::move(a);
    EXPECT_EQ(a.sameas(c), a == c);
    Tfonttable d;
    d = std::move(b);
    EXPECT_EQ(b.sameas(d), b == d);
}
