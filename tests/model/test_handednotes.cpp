// The stem, link, tempo, chord, column, tuplet and compaction routines work
// on the score (and session) they are handed: a second score in memory is
// read and changed while the open one, built differently, stays byte for
// byte as it was.
#include "model/chordlayout.h"
#include "model/compact.h"
#include "model/importlinks.h"
#include "model/notecolumns.h"
#include "model/notelinks.h"
#include "model/notevalues.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/session.h"
#include "model/stems.h"
#include "model/tempo.h"
#include "model/timegrid.h"
#include "model/tuplets.h"
#include "services/programstate.h"

#include "scorebuilder.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace sv;

namespace {

class Handednotes : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        // The open score: one stave with a lone tied crotchet and a rest,
        // no time signature and no tempo.
        Tstaverecord &open = addstave();
        // The open score is made unlike the held ones, with its own tie, rest and tempo values, so
        // a routine that reads or writes the wrong score either returns a wrong answer or leaves a
        // visible change.
        addnote(open, 40, 1).note.t_lf = tieacrosssystem;
        addnote(open, 100, -2).note.rest = true;
        score.scoreoptions.tempofactor = 0.25f;
        score.scoreoptions.tempo = 77;
        session.currentstave = 1;
        // An image is taken of each stave, including number 0, only after the score is finished; a
        // later change in SetUp would make every comparison fail.
        for (int s = 0; s <= score.stavecount; ++s) {
            Tstaveimage &image = openimages.emplace_back();
            staveimage(*score.staves[s], image);
        }
    }

    // The open score is as SetUp left it.
    void expectopenunchanged()
    {
        // The stave count is settled first, because the loop below uses it to index the stored
        // images.
        ASSERT_EQ(score.stavecount, 1);
        // The factor is checked separately as it lies outside the stave images, and one of the
        // tempo queries writes such a factor to the score it reads.
        EXPECT_EQ(score.scoreoptions.tempofactor, 0.25f);
        for (int s = 0; s <= score.stavecount; ++s) {
            auto image = std::make_unique<Tstaveimage>();
            staveimage(*score.staves[s], *image);
            EXPECT_EQ(std::memcmp(image.get(), &openimages[size_t(s)], sizeof(Tstaveimage)), 0) << "stave " << s;
        }
    }

    // This helper and beam are static so that the case lambdas, several of which capture nothing,
    // can call them. The stem is passed openly because many of the routines tested depend on it.
    static Tobjectrecord &note(Tstaverecord &st, int x, int p, uint8_t d, uint8_t stem)
    {
        Tobjectrecord &o = addnote(st, x, p, d);
        o.note.s = stem;
        return o;
    }

    // Sets both ends of the link by object number. A beam with only one end set would be a broken
    // chain for the routines that walk it from either side.
    static void beam(Tstaverecord &st, int a, int b)
    {
        st.objects[a].note.b_rt = uint8_t(b);
        st.objects[b].note.b_lf = uint8_t(a);
    }

    // Runs the cases, the open score checked after each.
    void run(const std::vector<svtest::Scorecase> &cases)
    {
        // The open score is checked after each case, so a stray write is reported under the case
        // that made it and not at the end of the test.
        for (const svtest::Scorecase &c : cases) {
            SCOPED_TRACE(c.what);
            c.check();
            expectopenunchanged();
        }
    }

    std::vector<Tstaveimage> openimages;
};

TEST_F(Handednotes, StemsAndChordQueriesReadTheHeldScore)
{
    const std::vector<svtest::Scorecase> cases = {
        {"stems are set on the held stave",
         [] {
             auto held = svtest::heldscore(2);
             Tstaverecord &st = *held->staves[2];
             // The three notes start with stem 3, not yet settled, which is why the count returned
             // is 3: the chord of positions 4 and 6 and the low note at -3 each get a direction.
             note(st, 100, 4, 3, 3);
             note(st, 100, 6, 3, 3);
             note(st, 200, -3, 3, 3);
             Tobjectset all;
             all.set();
             EXPECT_EQ(optimisenotestems(*held, 2, all), 3);
             EXPECT_EQ(st.objects[1].note.s, 1) << "a high chord points down";
             EXPECT_EQ(st.objects[3].note.s, 0) << "a low note points up";
             Tobjectset chord;
             chord.set(1);
             chord.set(2);
             EXPECT_EQ(chordstemdirection(*held, 2, chord), 1);
             EXPECT_TRUE(islowestofchord(*held, 2, 1));
             EXPECT_TRUE(ishighestofchord(*held, 2, 2));
             EXPECT_FALSE(ishighestofchord(*held, 2, 1));
         }},
        {"stemless notes of the held range get a stem",
         [] {
             auto held = svtest::heldscore(2);
             // Stem 2 is a note without a stem. It stands on the last stave of the range 1 to 2,
             // so the range must include its upper end.
             note(*held->staves[2], 100, 3, 3, 2);
             splitstemlesschords(*held, 1, 2);
             EXPECT_EQ(held->staves[2]->objects[1].note.s, 1);
         }},
        {"a tie turns away from the stem on the held stave",
         [] {
             auto held = svtest::heldscore(1);
             Tobjectrecord &o = note(*held->staves[1], 100, 1, 3, 1);
             o.note.t_lf = tieacrosssystem;
             tiesfollowstems(*held, 1);
             EXPECT_TRUE(o.note.t_ov);
         }},
        {"two parts, tremolo bars and the tail note of the held chord",
         [] {
             auto held = svtest::heldscore(1);
             Tstaverecord &st = *held->staves[1];
             // Opposite stems at x 100 make two parts; the single note at 200 does not. That note
             // also begins the beam and carries the tail flag, so chordtailnote finds object 3 by
             // itself but returns 0 for its beam partner at 300.
             note(st, 100, 0, 5, 0);
             note(st, 100, -4, 5, 1);
             note(st, 200, 2, 5, 0).note.showtail = true;
             note(st, 300, 2, 5, 0);
             beam(st, 3, 4);
             st.objects[3].note.btrem = true;
             st.objects[3].note.tbars = 2;
             EXPECT_TRUE(twopartsat(*held, 1, 100, false));
             EXPECT_FALSE(twopartsat(*held, 1, 200, false));
             EXPECT_EQ(chordtremolobars(*held, 1, 3), 2);
             EXPECT_EQ(chordtailnote(*held, 1, 3), 3);
             EXPECT_EQ(chordtailnote(*held, 1, 4), 0);
         }},
    };
    run(cases);
}

TEST_F(Handednotes, NoteLinksReadAndChangeTheHeldScore)
{
    // Stave 1: quavers at 100 and 200 beamed, tied 200 to 300; a chord at 400.
    auto make = [] {
        auto held = svtest::heldscore(1);
        Tstaverecord &st = *held->staves[1];
        note(st, 100, 2, 5, 0);
        note(st, 200, 2, 5, 0);
        note(st, 300, 2, 5, 0);
        // The two notes of the chord differ in duration and dots on purpose, so the cases below
        // can tell which of them passed its setting to the other.
        note(st, 400, 0, 4, 0).note.dots = 1;
        note(st, 400, 3, 2, 0).note.dots = 0;
        beam(st, 1, 2);
        st.objects[2].note.t_rt = 3;
        st.objects[3].note.t_lf = 2;
        return held;
    };
    const std::vector<svtest::Scorecase> cases = {
        {"beam queries",
         [&] {
             auto held = make();
             EXPECT_TRUE(isbeamednote(*held, 1, 2));
             EXPECT_FALSE(isbeamednote(*held, 1, 3));
             EXPECT_EQ(forwardbeamstave(*held, 1, 1), 1);
             uint16_t lo = 0, hi = 0;
             // The beam lies on one stave, so the range it spans begins and ends at 1.
             chainstaverange(*held, 1, 2, lo, hi);
             EXPECT_EQ(lo, 1);
             EXPECT_EQ(hi, 1);
             EXPECT_TRUE(chordhasnote(*held, 1, 400, held->staves[1]->objects[5].note));
             EXPECT_EQ(chordbeamcarrier(*held, 1, 200, held->staves[1]->objects[2].note), 2);
         }},
        {"the chain is tagged and the beam cut on the held stave",
         [&] {
             auto held = make();
             Tstaverecord &st = *held->staves[1];
             // Tagging starts at the second note but must reach the first, which shows the chain
             // is followed to the left as well.
             tagchain(*held, 1, 2, true);
             EXPECT_TRUE(st.objects[1].note.flatb);
             unbeamnote(*held, 1, 2);
             EXPECT_EQ(st.objects[1].note.b_rt, 0);
             EXPECT_EQ(st.objects[2].note.b_lf, 0);
         }},
        {"the tie is found and undone on the held stave",
         [&] {
             auto held = make();
             Tstaverecord &st = *held->staves[1];
             uint16_t stave = 0;
             Tnotedata payload;
             int index = 0;
             // The partner may stand on the same stave: from object 2 the search gives stave 1,
             // object 3. Untying is then asked for at the right-hand note and has to clear the
             // left-hand end too.
             ASSERT_TRUE(findnextsystemtiepartner(*held, 1, 2, stave, payload, index));
             EXPECT_EQ(stave, 1);
             EXPECT_EQ(index, 3);
             untienote(*held, 1, 3);
             EXPECT_EQ(st.objects[2].note.t_rt, 0);
             EXPECT_EQ(st.objects[3].note.t_lf, 0);
         }},
        {"a chord takes one setting on the held stave",
         [&] {
             auto held = make();
             Tstaverecord &st = *held->staves[1];
             // The two calls work in opposite directions though both name object 4. Here its
             // duration 4 and its dot go to object 5; in the merge below, object 4 takes duration
             // 6 from object 5.
             matchchordnotes(*held, 1, 4);
             EXPECT_EQ(st.objects[5].note.d, 4);
             EXPECT_EQ(st.objects[5].note.dots, 1);
             st.objects[5].note.d = 6;
             mergechordsettings(*held, 1, 4);
             EXPECT_EQ(st.objects[4].note.d, 6);
         }},
        {"the chord summary is the held stave's",
         [&] {
             auto held = make();
             Tnotedata out;
             bool found = false;
             chordsummaryat(*held, 1, 400, 1, out, found);
             ASSERT_TRUE(found);
             // The summary mixes the notes: the position comes from object 5, but the dot comes
             // from object 4, since object 5 has none.
             EXPECT_EQ(out.p, 3) << "the last note at 400 speaks for the chord";
             EXPECT_EQ(out.dots, 1);
         }},
        {"the note caches and the chord object set are the held stave's",
         [&] {
             auto held = make();
             Tstaverecord &st = *held->staves[1];
             st.objects[1].note.validated = true;
             st.objects[1].note.stemendx = 9;
             clearnotecaches(*held, 1);
             EXPECT_FALSE(st.objects[1].note.validated);
             EXPECT_EQ(st.objects[1].note.stemendx, 0);
             // Both ends of the beam carry the same tremolo. Object 2 then enters the set while
             // object 3, outside the beam, stays out.
             st.objects[1].note.btrem = true;
             st.objects[1].note.tbars = 1;
             st.objects[2].note.btrem = true;
             st.objects[2].note.tbars = 1;
             buildchordobjectset(*held, 1);
             EXPECT_TRUE(instaveobjectset(*held, 1, 2));
             EXPECT_FALSE(instaveobjectset(*held, 1, 3));
         }},
    };
    run(cases);
}

TEST_F(Handednotes, TempoValuesAndLayoutReadTheHeldScore)
{
    const std::vector<svtest::Scorecase> cases = {
        {"tempo marks and beats of the held score",
         [] {
             auto held = svtest::heldscore(2);
             Tobjectrecord &mark = add(*held->staves[1], oktempo, 50);
             mark.tempo.tdur = 3;
             mark.tempo.tbpm = 96;
             // The second mark gives a change by 50 percent rather than a tempo. The queries still
             // return 96, and the change appears as a factor of 1.5 stored in the held score's
             // options.
             Tobjectrecord &change = add(*held->staves[1], oktempo, 60);
             change.tempo.tetyp = 2;
             change.tempo.tpercent = 50;
             Tobjectrecord &sig = add(*held->staves[2], oktimesig, 20);
             const uint8_t sixeight[4] = {6, 8, 0, 0};
             std::memcpy(sig.payload, sixeight, 4);
             EXPECT_EQ(firsttempoonstave(*held, 1), 96);
             EXPECT_EQ(tempoat(*held, 1, 500), 96);
             EXPECT_FLOAT_EQ(held->scoreoptions.tempofactor, 1.5f);
             // Six-eight has a beat of three quavers, hence 1.5 when counted in crotchets.
             EXPECT_DOUBLE_EQ(stavebeatlength(*held, 2), 1.5);
             EXPECT_EQ(systemstarttempo(*held, 1), 96);
         }},
        {"music after a point and the fitting scale are the held score's",
         [] {
             auto held = svtest::heldscore(3);
             addnote(*held->staves[2], 900, 0);
             // The comparison is strict: the note at 900 counts as music after 500 but not as
             // music after 900.
             EXPECT_FALSE(nomusicafter(*held, 2, 3, 500));
             EXPECT_TRUE(nomusicafter(*held, 2, 3, 900));
             EXPECT_FALSE(hasmusic(*held, 1, 1));
             EXPECT_TRUE(hasmusic(*held, 1, 2));
             // Without margins the whole width of 2 is usable. At a line spacing of 8 the expected
             // scale is 2 * 4 * 8 / 905, about 0.071.
             held->pagesetup.width = 2;
             held->pagesetup.leftm = held->pagesetup.rightm = held->pagesetup.gutm = 0;
             EXPECT_DOUBLE_EQ(fitscale(*held), 2.0 * 4 * linespacing[0] / 905);
         }},
        {"chord layout places the held notes, stubs as the held session's mode has them",
         [] {
             auto held = svtest::heldscore(1);
             Tstaverecord &st = *held->staves[1];
             note(st, 100, 0, 1, 0);
             note(st, 200, 2, 5, 0);
             note(st, 300, 2, 5, 0);
             beam(st, 2, 3);
             Tobjectset chord;
             chord.set(2);
             EXPECT_TRUE(chordhasbeamedstem(*held, 1, chord, 0));
             EXPECT_EQ(chordbeamholders(*held, 1, chord).rightnote[0], 2);
             EXPECT_EQ(beamedchordnote(*held, 1, 0, 300, 0), 3);
             Tsession session;
             computechordstems(*held, session, 1, 100, false);
             EXPECT_TRUE(st.objects[1].note.validated);
             EXPECT_EQ(st.objects[1].y, st.sy);
             EXPECT_TRUE(st.objects[1].note.stemstub);
             // Only the mode changes between the two calls. The note is already validated by the
             // first, yet the second must still drop the stub, so the result may not be reused
             // across modes.
             session.editmode = empreview;
             computechordstems(*held, session, 1, 100, false);
             EXPECT_FALSE(st.objects[1].note.stemstub);
             invalidatechordstems(*held, 1, 100);
             EXPECT_FALSE(st.objects[1].note.validated);
             // A second on an up stem: the upper head steps to the right.
             note(st, 400, 0, 3, 0);
             note(st, 400, 1, 3, 0);
             // The notes are objects 4 and 5, one position apart, and the same set is passed for
             // both: placement needs the whole chord to decide which head moves aside.
             Tobjectset second;
             second.set(4);
             second.set(5);
             EXPECT_FALSE(placechordnote(*held, 1, 4, second).headmoved);
             const Tchordplacement upper = placechordnote(*held, 1, 5, second);
             EXPECT_TRUE(upper.headmoved);
             EXPECT_TRUE(upper.stemend);
         }},
    };
    run(cases);
}

TEST_F(Handednotes, CompactionColumnsAndMarksChangeTheHeldScore)
{
    const std::vector<svtest::Scorecase> cases = {
        {"compaction drops the held stave's dead objects; the held session's stave sees its status",
         [this] {
             auto held = svtest::heldscore(2);
             Tstaverecord &st = *held->staves[2];
             addnote(st, 100, 0);
             add(st, oknothing, 150);
             addnote(st, 200, 0);
             Tsession session;
             session.currentstave = 2;
             // The counter is shared by the program and not part of a score, so the test compares
             // it with its value before the call. Stave 1 leaves it alone; stave 2, the session's
             // current one, raises it by 1.
             const int before = links.statuslines;
             compactstave(*held, session, 1, false);
             EXPECT_EQ(links.statuslines, before);
             compactstave(*held, session, 2, false);
             EXPECT_EQ(links.statuslines, before + 1);
             EXPECT_EQ(st.nobj, 2);
         }},
        {"deleting an object unhooks its beam on the held stave; duplicates are found there",
         [] {
             auto held = svtest::heldscore(1);
             Tstaverecord &st = *held->staves[1];
             note(st, 100, 2, 5, 0);
             note(st, 200, 2, 5, 0);
             beam(st, 1, 2);
             // Deletion only empties the slot, so object numbers stay valid and the note added
             // below becomes object 3. It repeats object 2, and the later of the two is the one
             // struck out.
             deleteobject(*held, 1, 1);
             EXPECT_EQ(st.objects[1].typ, oknothing);
             EXPECT_EQ(st.objects[2].note.b_lf, 0);
             note(st, 200, 2, 5, 0);
             EXPECT_EQ(findduplicateobjects(*held, 1, true, false), 1);
             EXPECT_EQ(st.objects[3].typ, oknothing);
         }},
        {"the tie marker moves to the held stave's last note at the position",
         [] {
             auto held = svtest::heldscore(1);
             Tstaverecord &st = *held->staves[1];
             // The marker says that the tie goes on past the system, so it belongs on the last
             // note; it has to leave the first note when it moves to the second.
             note(st, 100, 2, 3, 0).note.t_rt = tieacrosssystem;
             note(st, 200, 2, 3, 0);
             movetiemarkerforward(*held, 1, 1);
             EXPECT_EQ(st.objects[1].note.t_rt, 0);
             EXPECT_EQ(st.objects[2].note.t_rt, tieacrosssystem);
         }},
        {"columns, parts and bars of the held staves",
         [] {
             auto held = svtest::heldscore(2);
             Tstaverecord &a = *held->staves[1], &b = *held->staves[2];
             note(a, 100, 0, 3, 0);
             Tobjectrecord &rest = addnote(a, 100, 4);
             // The rest starts with the lower voice's stem although it stands at position 4 above
             // the note, so setrestvoices has something to correct.
             rest.note.rest = true;
             rest.note.s = 1;
             add(a, okbarline, 300);
             note(a, 400, 0, 3, 0);
             note(b, 104, 0, 3, 1);
             EXPECT_EQ(twopartsonstave(*held, 1, true), 2);
             EXPECT_EQ(twopartsonstave(*held, 2, true), 1);
             EXPECT_EQ(firstnoteatx(*held, 1, 100), 1);
             setrestvoices(*held, 1);
             EXPECT_EQ(a.objects[2].note.s, 0) << "the rest stands above the note";
             // The barline at 300 is object 3, so the note at 400 is object 4 and falls in bar 2,
             // which is also the count returned.
             EXPECT_EQ(numbernotebars(*held, 1, 0), 2);
             EXPECT_EQ(a.objects[4].note.bar, 2);
             Tobjectset positions;
             // Bit 128 matches the note at position 0 on stave 2; it stands at 104, inside the
             // range 100 to 110 that is searched.
             positions.set(128);
             EXPECT_EQ(findalignpartner(*held, 2, 100, 110, positions, 1, 0), 1);
             Tsession session;
             // With a tolerance of 10 the note at 104 is taken as the same column as the one at
             // 100. One note moves, and it is the one on the lower stave.
             EXPECT_EQ(alignnotecolumns(*held, session, 1, 2, 10, false, false, false), 1);
             EXPECT_EQ(b.objects[1].x, 100);
         }},
        {"import links beam and find the held stave's notes",
         [] {
             auto held = svtest::heldscore(1);
             Tstaverecord &st = *held->staves[1];
             // The y values are set by hand because the point searches below compare against them
             // and no layout has run.
             note(st, 100, 2, 5, 0).y = 100;
             note(st, 200, 4, 5, 0).y = 96;
             ASSERT_TRUE(beamnotes(*held, 1, 1, 2));
             EXPECT_EQ(st.objects[1].note.b_rt, 2);
             EXPECT_EQ(notenearpoint(*held, 1, QPoint(198, 98), 5), 2);
             // The last argument narrows the search to one position. The note in reach has
             // position 4, so asking for 2 finds nothing and gives 0, which is never an object
             // number.
             EXPECT_EQ(notenearpoint(*held, 1, QPoint(198, 98), 5, int8_t(2)), 0);
             Tobjectset near;
             // Both notes lie 50 to the side of x 150, so a radius of 60 takes in the two of them.
             notesnearpoint(*held, 1, QPoint(150, 100), 60, near);
             EXPECT_EQ(near.count(), 2u);
             EXPECT_TRUE(hasnotewithposition(*held, 1, 1, 2, 4));
             EXPECT_FALSE(hasnotewithposition(*held, 1, 1, 1, 4));
         }},
        {"tuplet marks go on the held stave, the bracket over the held session's selection",
         [] {
             auto count = [](const Tstaverecord &st, uint8_t kind) {
                 int n = 0;
                 for (int k = 1; k <= st.nobj; ++k) n += st.objects[k].typ == kind;
                 return n;
             };
             auto held = svtest::heldscore(2);
             Tstaverecord &beamed = *held->staves[1], &loose = *held->staves[2];
             for (int x : {100, 200, 300}) {
                 // The shift binds before the or, so dm holds 3 in its low byte and 2 in its high
                 // byte, 515 in all. The loose notes carry no such value, and so the range call
                 // leaves stave 2 without a mark.
                 note(beamed, x, 2, 4, 0).note.dm = 3 | 2 << 8;
                 note(loose, x, 2, 3, 0);
             }
             beam(beamed, 1, 2);
             beam(beamed, 2, 3);
             beamedtupletmarksrange(*held, 1, 2);
             EXPECT_EQ(count(beamed, oksymbol), 1);
             EXPECT_EQ(count(loose, oksymbol), 0);
             Tsession session;
             // Entries count from 1, so three selected objects need a size of 4 and entry 0 stays
             // unused. Each entry names stave 2 and the object's number.
             session.selection.resize(4);
             for (uint8_t k = 1; k <= 3; ++k) session.selection[k] = {2, k, 0};
             session.selectioncount = 3;
             placetupletbracket(*held, session, 3);
             EXPECT_EQ(count(loose, oksymbol), 1);
             EXPECT_EQ(count(loose, okline), 1) << "notes under no beam take a bracket";
         }},
        {"text pieces and the time grid are the held stave's",
         [] {
             auto held = svtest::heldscore(1);
             Tstaverecord &st = *held->staves[1];
             // A continuation piece with no text in front of it to belong to; removal empties its
             // slot, so the notes added afterwards start at object 2.
             add(st, oktext, 50).text.tatt = tacontinuation;
             EXPECT_TRUE(isunmeasuredtext(*held, 1, 1));
             EXPECT_EQ(removeorphantextpieces(*held, 1), 1);
             EXPECT_EQ(st.objects[1].typ, oknothing);
             for (int x : {100, 200, 300}) note(st, x, 0, 3, 0);
             // The event list is shared and not held by the score. It is cleared before collecting
             // so that old events are not counted, and again at the end so that none are left for
             // other tests.
             cleartimegrid();
             collectstaveevents(*held, 1);
             int timed = 0;
             for (const Ttimegridevent &e : timegridevents) timed += e.kind == gridtimed && e.stave == 1;
             EXPECT_EQ(timed, 3);
             cleartimegrid();
         }},
    };
    run(cases);
}

} // namespace
