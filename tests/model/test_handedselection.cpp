// The note, selection, stave and group routines of the model work on the
// score and the session they are handed: a score and a session held apart
// are read and changed, while the open score and the program's session,
// built differently, stay byte for byte as they were.
#include "model/chordsets.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/notequeries.h"
#include "model/notereport.h"
#include "model/noteselection.h"
#include "model/objectgroups.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "model/rangequeries.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/selectiontests.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/tempo.h"

#include "scorebuilder.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace sv;

namespace {

// Sets an open score and session against a held pair built from other numbers, then runs cases
// that query and edit the held pair through the note, selection and group routines. Each case
// makes its own score and, where needed, its own session, so edits in one don't reach the next;
// within a case, later checks often depend on earlier edits. After each case the open stave's
// objects, some options and the session's selection, cursor and focus are compared with copies
// taken before the first. Objects and selection entries are numbered from 1, and the expected sets
// and links are written in those numbers.
class Handedselection : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the presets, the selection and the open stave are laid on
        // top of it.
        ScoreTest::SetUp();
        initpresets();
        resetselection(session);
        // The open score: one treble stave, a rest where the held score has
        // its chord and a crotchet; no full-bar rest code, no fixed octave.
        Tstaverecord &open = addstave();
        add(open, okclef, 20, open.sy).clef.clef = cleftreble;
        addnote(open, 100, 0).note.rest = true;
        addnote(open, 200, 7);
        // These three options are set opposite to the held score's 1, 1 and 1234, so an answer
        // that used the open score's would differ.
        score.scoreoptions.fullbarrest = 0;
        score.scoreoptions.spin = 0;
        score.scoreoptions.plateheight = 900;
        session.currentstave = 1;
    }

    // Three staves, each a system of its own. Stave 1: a bass clef, three
    // sharps, a quaver chord at 100 (steps 2 and 5), a quaver at 200, a
    // barline at 300 and a full-bar rest at 400. Stave 2: quavers at 150
    // and 250 on step 0, a multi-bar rest at 500 with the figure 3 over
    // it. Stave 3: a crotchet at 600. Every note's stem is up.
    static std::unique_ptr<Tscore> heldscore()
    {
        // The namespace must be written out: inside this class the bare name means this very
        // function, which takes no argument.
        auto score = svtest::heldscore(3);
        score->scoreoptions.fullbarrest = 1;
        score->scoreoptions.spin = 1;
        score->scoreoptions.plateheight = 1234;
        // Object numbers on stave 1 follow the order of the calls: clef 1, key 2, chord notes 3
        // and 4, note at 200 is 5, barline 6, rest 7.
        Tstaverecord &first = *score->staves[1];
        add(first, okclef, 20, first.sy).clef.clef = clefbass;
        add(first, okkeysig, 40, first.sy).keysig.ks = 3;
        // The head is set 4 to the right of the note's x, so routines that use one or the other
        // can be told apart. This lower chord note has duration code 4, the upper one 5.
        addnote(first, 100, 2, 4).note.headx = 104;
        addnote(first, 100, 5, 5);
        addnote(first, 200, 1, 4);
        for (int k : {3, 4, 5}) first.objects[k].note.s = 0;
        add(first, okbarline, 300, first.sy);
        Tobjectrecord &rest = addnote(first, 400, 0, 1);
        rest.note.rest = true;
        Tstaverecord &second = *score->staves[2];
        // The two quavers become objects 1 and 2, 100 apart on the same step, which the beam, tie
        // and pitch cases all build on.
        for (int x : {150, 250}) {
            Tobjectrecord &n = addnote(second, x, 0, 4);
            n.note.s = 0;
            n.note.showtail = true;
        }
        // The rest is object 3 and its figure object 4, at the same x and 10 higher, at y 190.
        add(second, oksymbol, 500, second.sy).sy = 137;
        add(second, oksymbol, 500, second.sy - 10).sy = 11;
        addnote(*score->staves[3], 600, -1).note.s = 0;
        return score;
    }

    // Entries are selected in the order given, so a caller can start with an unsorted list. Just
    // the stave and the object of each entry are passed on.
    static Tsession heldsession(std::vector<Tselectionentry> entries)
    {
        Tsession session;
        resetselection(session);
        for (const Tselectionentry &e : entries) selectobject(session, e.stave, e.object);
        return session;
    }
};

TEST_F(Handedselection, RoutinesReadAndChangeOnlyTheScoreAndSessionTheyAreHanded)
{
    // A copy by value, so later edits to the open stave can't reach it. It is made after SetUp has
    // finished and before any case runs.
    const Tstaverecord before = *score.staves[1];
    const Tscoreoptions optionsbefore = score.scoreoptions;
    const Tsession sessionbefore = session;

    const std::vector<svtest::Scorecase> cases = {
        {"chord sets are the held stave's",
         [] {
             const auto h = heldscore();
             Tobjectset set;
             // Bit k stands for object k, so the two chord notes, 3 and 4, give 0b11000.
             notesatx(*h, 1, 100, set);
             EXPECT_EQ(set, Tobjectset(0b11000));
             notesatxstem(*h, 1, 100, 0, set);
             EXPECT_EQ(set, Tobjectset(0b11000));
             // The set still holds both notes from the call before; just bit 4 may remain, so the
             // routine must replace the contents and not add to them.
             notesatxstep(*h, 1, 100, 5, set);
             EXPECT_EQ(set, Tobjectset(0b10000));
             // The mask has one bit for each duration code, so bit 5 picks the upper note and
             // leaves out the lower one with code 4.
             notesatxdurations(*h, 1, 100, 1u << 5, set);
             EXPECT_EQ(set, Tobjectset(0b10000));
             restsatx(*h, 1, 400, set);
             EXPECT_EQ(set, Tobjectset(1u << 7));
         }},
        {"chord questions and chord edits",
         [] {
             const auto h = heldscore();
             Tstaverecord &r = *h->staves[1];
             EXPECT_EQ(chordmainnote(*h, 1, 100, 0), 4) << "the higher note for stem up";
             // The link starts on the lower note, which is not the main one. Gathering must move
             // it to note 4 and also turn the far end, note 5, from 3 to 4, or the two ends would
             // disagree.
             r.objects[3].note.b_rt = 5;
             r.objects[5].note.b_lf = 3;
             EXPECT_TRUE(gatherchordbeamlinks(*h, 1, 100, 0));
             EXPECT_EQ(r.objects[4].note.b_rt, 5);
             EXPECT_EQ(r.objects[5].note.b_lf, 4);
             // The lower note takes the main note's code: 4 becomes 5.
             unifychordduration(*h, 1, 100, 0);
             EXPECT_EQ(r.objects[3].note.d, 5);
         }},
        {"note counts and searches over the held staves",
         [] {
             const auto h = heldscore();
             // The total counts rests as well: four on stave 1 with the full-bar rest, two on
             // stave 2 and one on stave 3.
             EXPECT_EQ(countnotesinsizeset(*h, 1, 3, 1), 7);
             EXPECT_EQ(countnotesinsizesetafter(*h, 1, 3, 1, 150), 4) << "one note of stave 1, every note after it";
             // The crotchet stands at 600. It counts from 599 but not from 600, so a note exactly
             // on the bound is left out.
             EXPECT_EQ(nonotesbetween(*h, 3, 3, 0, false, 599), 1);
             EXPECT_EQ(nonotesbetween(*h, 3, 3, 0, false, 600), 0);
             EXPECT_EQ(nextnoteorbarline(*h, 210, 1, 1), 290) << "10 before the barline at 300";
             EXPECT_EQ(notewithinreach(*h, 2, 1, 100), 2);
             Tobjectset set;
             set.set(1).set(2);
             // One side of a link is enough here: note 2 points back to note 1, and the search of
             // the set finds it from there.
             h->staves[2]->objects[2].note.b_lf = 1;
             EXPECT_EQ(firstlinkedinset(*h, 2, 1, set), 2);
         }},
        {"the pending object is placed in a copy of the held score, never in its own",
         [] {
             const auto h = heldscore();
             Tsession session = heldsession({});
             session.currentstave = 3;
             session.inserting = true;
             initobjectkind(session.inserttemplate, oknote);
             session.inserttemplate.x = 700;
             // The address is kept so that the check after the block can tell whether the held
             // score still has the very same stave record.
             const Tstaverecord *own = h->staves[3].get();
             {
                 const Tplacedpending placed = placedpending(*h, session);
                 EXPECT_EQ(placed.slot, 2);
                 EXPECT_EQ(placed.score->staves[3]->nobj, 2);
                 EXPECT_EQ(placed.score->staves[3]->objects[2].x, 700);
                 EXPECT_EQ(own->nobj, 1);
             }
             EXPECT_EQ(h->staves[3].get(), own);
             EXPECT_EQ(own->nobj, 1);
         }},
        {"the held selection enables the note tools",
         [] {
             const auto h = heldscore();
             Tsession pair = heldsession({{2, 1, 0}, {2, 2, 0}});
             EXPECT_TRUE(samestavebeampair(*h, pair));
             EXPECT_TRUE(tremolopairselected(*h, pair));
             EXPECT_TRUE(tupletendsselected(*h, pair));
             EXPECT_TRUE(dupletselection(*h, pair));
             // Starts false so that true can come from the call alone.
             bool enabled = false;
             EXPECT_EQ(tupletbutton(*h, pair, enabled), 2);
             EXPECT_TRUE(enabled);
             EXPECT_FALSE(selectionhasduplicatenotes(*h, pair));
             Tsession twice = heldsession({{1, 3, 0}});
             // The same note is entered a second time directly in the list. The count is raised
             // first because the list starts at 1, so this fills entry 2.
             twice.selection[++twice.selectioncount] = {1, 3, 0};
             EXPECT_TRUE(selectionhasduplicatenotes(*h, twice));
         }},
        {"beaming the held selection links the held notes",
         [] {
             const auto h = heldscore();
             Tsession pair = heldsession({{2, 1, 0}, {2, 2, 0}});
             beamselection(*h, pair);
             // The questions below ask about the one beam from both of its ends and with the pair
             // in order, so both link fields must be right.
             EXPECT_TRUE(twonotebeam(*h, 2, 1, 2, 2));
             EXPECT_TRUE(twonotebeamend(*h, 2, 1));
             EXPECT_TRUE(beamedbackto(*h, 2, 1, 2, 2));
             EXPECT_TRUE(crossstavebeamlinked(*h, 2, 1, 2, 2));
             EXPECT_TRUE(intwonotebeam(*h, 2, 2));
             EXPECT_TRUE(formtwonotebeam(*h, 2, 1, 2, 2));
             EXPECT_TRUE(beamlinkednote(*h, 2, 1));
             EXPECT_TRUE(isbeamedback(*h, 2, 1, 2, 2));
             unbeamselection(*h, pair);
             // Zero means no link, which can't be mistaken for a note because objects start at 1.
             EXPECT_EQ(h->staves[2]->objects[1].note.b_rt, 0);
             EXPECT_EQ(h->staves[2]->objects[2].note.b_lf, 0);
         }},
        {"ties of the held notes",
         [] {
             const auto h = heldscore();
             Tstaverecord &r = *h->staves[2];
             // The marker stands for a partner on another system. The search finds one on the same
             // stave, so the marker gives way to real object numbers: 2 on the first note, 1 on
             // the second.
             r.objects[1].note.t_rt = tieacrosssystem;
             tiepartnerafter(*h, 2, 1);
             EXPECT_EQ(r.objects[1].note.t_rt, 2);
             EXPECT_EQ(r.objects[2].note.t_lf, 1);
             EXPECT_EQ(tiestate(*h, 2, 2), 2);
             EXPECT_EQ(slurstate(*h, 2, 2), 0);
             // With just the first note selected, the link crosses the edge of the selection, and
             // both ends go back to the marker. The unselected note is changed too.
             const Tsession first = heldsession({{2, 1, 0}});
             cleanselectiontielinks(*h, first);
             EXPECT_EQ(r.objects[1].note.t_rt, tieacrosssystem) << "the partner is not selected";
             EXPECT_EQ(r.objects[2].note.t_lf, tieacrosssystem);
         }},
        {"the held selection list",
         [] {
             const auto h = heldscore();
             // The later note is entered first, so the order by x can't be right before sorting:
             // 200 and 100 must become 100 and 200.
             Tsession session = heldsession({{1, 5, 0}, {1, 3, 0}});
             sortselection(*h, session);
             EXPECT_EQ(session.selection[1].object, 3) << "sorted by the held x";
             EXPECT_EQ(selectionentryx(*h, session, 2), 200);
             Tobjectrecord o;
             ASSERT_TRUE(getselectedobject(*h, session, 2, o));
             EXPECT_EQ(o.x, 200);
             EXPECT_TRUE(isselected(session, 1, 5));
             EXPECT_EQ(selectionindex(session, 1, 5), 2);
             // Object 4 shares x 100 and the stem with object 3, so the list grows from 2 to 3
             // entries.
             changeselection(*h, session, 1, 3, 1, 1);
             EXPECT_EQ(session.selectioncount, 3) << "the chord's other note joins";
             EXPECT_TRUE(isselected(session, 1, 4));
             uint16_t lo = 0, hi = 0;
             selectionstaverange(session, lo, hi);
             EXPECT_EQ(lo, 1);
             EXPECT_EQ(hi, 1);
             deselectobject(session, 1, 4);
             EXPECT_EQ(session.selectioncount, 2);
             // The focus is kept apart from the selection: this note is on stave 2, where nothing
             // is selected, and is still found.
             session.focusstave = 2;
             session.focusobject = 2;
             ASSERT_TRUE(getfocusobject(*h, session, o));
             EXPECT_EQ(o.x, 250);
             clearselection(session);
             EXPECT_EQ(session.selectioncount, 0);
         }},
        {"what the held selection has in common",
         [] {
             const auto h = heldscore();
             const Tsession chord = heldsession({{1, 3, 0}, {1, 4, 0}});
             // The codes are 4 and 5, so there is no shared one and the answer is 8; the run below
             // has 4 twice and gives 4.
             EXPECT_EQ(commonduration(*h, chord), 8) << "a quaver and a semiquaver";
             EXPECT_EQ(commonstem(*h, chord), 0);
             const Tsession run = heldsession({{1, 3, 0}, {1, 5, 0}});
             EXPECT_EQ(commonduration(*h, run), 4);
             EXPECT_TRUE(canbeamselection(*h, run));
             EXPECT_FALSE(allrests(*h, run));
             EXPECT_TRUE(allrests(*h, heldsession({{1, 7, 0}})));
         }},
        {"points, reaches and multi-bar rests of the held objects",
         [] {
             const auto h = heldscore();
             Tpagepoint p;
             objectreferencepoint(*h, 1, 3, p);
             // The reference point uses the head at 104, not the note's x of 100.
             EXPECT_EQ(p.x, 104);
             EXPECT_EQ(p.y, 100);
             EXPECT_TRUE(objectwithinx(*h, 1, 3, 90, 110));
             // The range holds the head at 104 but not the x at 100, so the false answer shows
             // that this test goes by x.
             EXPECT_FALSE(objectwithinx(*h, 1, 3, 101, 110));
             Tpagerect r;
             noteredrawrect(*h, 1, 3, {100, 100}, r);
             EXPECT_EQ(r.bottom, 1234) << "the held plate's height";
             // This question also edits the score: the count moves into the rest's spare field and
             // the figure's slot becomes oknothing. Its position in this case is therefore
             // important for the two checks after it.
             EXPECT_EQ(multirestbars(*h, 2, 3), 3);
             EXPECT_EQ(h->staves[2]->objects[4].typ, oknothing) << "the figure is used up";
             EXPECT_EQ(h->staves[2]->objects[3].spare, 3);
         }},
        {"clefs, keys and rests of the held staves",
         [] {
             const auto h = heldscore();
             EXPECT_TRUE(objectisfullbarrest(*h, h->staves[1]->objects[7]));
             EXPECT_TRUE(isbarrest(*h, h->staves[1]->objects[7]));
             EXPECT_EQ(firstclef(*h, 1).clef, clefbass);
             EXPECT_EQ(lastclef(*h, 1).clef, clefbass);
             EXPECT_EQ(stavekeysig(*h, 1), 3);
             EXPECT_EQ(lastkeysig(*h, 1), 3);
             EXPECT_FALSE(noopeningkeysig(*h, 1));
             // The index comes back through this argument, and 2 is the key's object number after
             // the clef.
             int32_t index = 0;
             EXPECT_EQ(findstavekeysig(*h, 1, index), 3);
             EXPECT_EQ(index, 2);
             setfirstkeysig(*h, 1, -2);
             EXPECT_EQ(h->staves[1]->objects[2].keysig.ks, -2);
             // The record starts from noclef() so that its other fields have defined values before
             // it is copied onto the stave.
             Tclefdata alto = noclef();
             alto.clef = clefalto;
             setfirstclef(*h, 1, alto);
             EXPECT_EQ(h->staves[1]->objects[1].clef.clef, clefalto);
             // This depends on the edit just above: x 150 is right of the first clef, which is
             // alto by now and no longer bass.
             EXPECT_EQ(letterclefkind(*h, 1, 150, 0), clefalto);
             EXPECT_EQ(nearestnotestep(*h, cleftreble, 'C', 20, 5), 1) << "the held score fixes the octave";
         }},
        {"notes and systems of the held staves",
         [] {
             const auto h = heldscore();
             EXPECT_EQ(lastnoteatpitch(*h, 2, 0), 2);
             EXPECT_EQ(firstnoteatpitch(*h, 2, 0), 1);
             EXPECT_EQ(lastnoteinvoice(*h, 2, 0), 2);
             EXPECT_EQ(prevsystemstave(*h, 2), 1);
             EXPECT_EQ(nextsystemstave(*h, 2), 3);
             EXPECT_EQ(prevsystemhaspitch(*h, 3, 0), 255);
             // The previous system of stave 3 is stave 2. It has two notes on step 0, and the
             // later one, object 2, gets the value.
             setprevsystemtie(*h, 3, 0, 9);
             EXPECT_EQ(h->staves[2]->objects[2].note.t_rt, 9);
             // From 245 the note at 250 is 5 away and the one at 150 is 95 away.
             EXPECT_EQ(nearestobjectx(*h, 245, 2), 2);
             EXPECT_TRUE(systemhasnotes(*h, 3));
             EXPECT_TRUE(stavehaskind(*h, 2, oksymbol));
             EXPECT_EQ(uniformsystemsize(*h), 1);
             EXPECT_FALSE(systemsizesdiffer(*h));
             // Until now the three systems had one stave each; joining stave 2 to stave 3 leaves
             // sizes of 1 and 2.
             h->staves[2]->join = true;
             EXPECT_TRUE(systemsizesdiffer(*h)) << "one stave, then two";
         }},
        {"groups and barline numbers of the held score",
         [] {
             const auto h = heldscore();
             Tobjectset set;
             objectgroupset(*h, 1, 3, set);
             // An object without a group makes a set of itself alone; sharing a chord with object
             // 4 does not count as being grouped.
             EXPECT_EQ(set, Tobjectset(1u << 3));
             EXPECT_EQ(objectsetminy(*h, 2, Tobjectset(1u << 4)), 190) << "the figure over the rest";
             Tsession session = heldsession({});
             EXPECT_EQ(selectobjectgroup(*h, session, 1, h->staves[1]->objects[5]), 5);
             EXPECT_EQ(session.selectioncount, 1);
             // The multi-bar rest is also at height 200, but the kind mask lets notes through and
             // nothing else, so the answer is 2.
             EXPECT_EQ(selectobjectsatheight(*h, session, 2, kindbit(oknote), 200), 2);
             EXPECT_EQ(selectcolumn(*h, session, 1, kindbit(oknote), 100), 2);
             Tobjectset first;
             // The object is blanked in place: its slot can still be read afterwards and has the
             // kind oknothing.
             clearobjectset(*h, 3, first.set(1));
             EXPECT_EQ(h->staves[3]->objects[1].typ, oknothing);
             EXPECT_FALSE(hasbarnumbers(*h));
             // No barline had a number before this, so the questions below turn on this one value.
             h->staves[1]->objects[6].barline.bn = 1;
             EXPECT_TRUE(hasbarnumbers(*h));
             EXPECT_TRUE(beginsystemforbarnumbers(*h, 2));
             showbarnumbersrange(*h, 1, 3);
             EXPECT_TRUE(h->staves[3]->showbn);
             // The set 0b110 names objects 1 and 2; the byte written is read back as the duration
             // of the second.
             setpayloadbyteforset(*h, 2, Tobjectset(0b110), 6);
             EXPECT_EQ(h->staves[2]->objects[2].note.d, 6);
         }},
        {"the dialogs' questions of the held score and session",
         [this] {
             const auto h = heldscore();
             Tsession session = heldsession({});
             session.currentstave = 2;
             EXPECT_TRUE(rangehasmultirest(*h, session, 2, rangestave));
             // Moving the cursor is the one change between the two calls, so the range must come
             // from the session passed in and not from the number 2.
             session.currentstave = 1;
             EXPECT_FALSE(rangehasmultirest(*h, session, 2, rangestave)) << "the range is the cursor stave's";
             EXPECT_TRUE(gotostaveobject(*h, session, 2, 2));
             EXPECT_EQ(session.currentstave, 2);
             EXPECT_EQ(links.gotostaves.back(), 2);
             // Group 130 of the open score has no name, and the loop at the end checks that it
             // stays empty.
             h->stavegroups[130].name = "Brass";
             EXPECT_EQ(instrumentnametext(*h, 130), "130 Brass");
             EXPECT_EQ(instrumentshortname(*h, 130), "Brass group");
         }},
        {"the pending insertion and the report are the held session's",
         [this] {
             const auto h = heldscore();
             Tsession session = heldsession({});
             session.inserting = true;
             // The size is kept because the list may already hold requests; the checks then count
             // from here.
             const size_t modes = links.modes.size();
             requestmode(session, 3);
             EXPECT_EQ(links.modes.size(), modes) << "an insertion is pending";
             resetmodelhelpers(session);
             // Clearing the pending insertion is what lets the same request through the second
             // time.
             EXPECT_FALSE(session.inserting);
             requestmode(session, 3);
             ASSERT_EQ(links.modes.size(), modes + 1);
             session.focusstave = 2;
             session.focusobject = 2;
             // The report describes the focus object: note 2 of stave 2 is at x 250 and y 200. The
             // line count is checked first, since reading past the end of the list would be
             // undefined.
             notereport(*h, session, 0, Ttempotable{});
             ASSERT_GE(links.reportlines.size(), 2u);
             EXPECT_EQ(links.reportlines[0], "Focus object");
             EXPECT_EQ(links.reportlines[1], "Position=(250,200)");
         }},
    };
    // An ASSERT that fails inside a case leaves just its lambda, but one that fails here ends the
    // whole test.
    for (const svtest::Scorecase &c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
        // The stave count and then the object count are checked before anything is indexed, so the
        // byte comparison can't run past either object list.
        ASSERT_EQ(score.stavecount, 1);
        const Tstaverecord &open = *score.staves[1];
        ASSERT_EQ(open.nobj, before.nobj) << "the open score is left alone";
        for (int k = 1; k <= open.nobj; ++k)
            EXPECT_EQ(std::memcmp(&open.objects[k], &before.objects[k], sizeof(Tobjectrecord)), 0) << k;
        EXPECT_FALSE(open.showbn);
        EXPECT_EQ(score.scoreoptions.fullbarrest, optionsbefore.fullbarrest);
        EXPECT_EQ(score.scoreoptions.spin, optionsbefore.spin);
        EXPECT_EQ(score.scoreoptions.plateheight, optionsbefore.plateheight);
        // The name, the bar-number flag and the options are outside the compared objects, so the
        // edits that the cases make to them need these checks of their own.
        EXPECT_TRUE(score.stavegroups[130].name.str().empty());
        EXPECT_EQ(session.selectioncount, sessionbefore.selectioncount);
        EXPECT_EQ(session.currentstave, sessionbefore.currentstave);
        EXPECT_EQ(session.focusstave, sessionbefore.focusstave);
        EXPECT_EQ(session.focusobject, sessionbefore.focusobject);
        EXPECT_EQ(session.inserting, sessionbefore.inserting);
    }
}

} // namespace
