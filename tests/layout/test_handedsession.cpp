// Routines handed an editing session read and change that session only:
// a second session is read and changed while the open one, set apart,
// stays as it was.
#include "layout/barqueries.h"
#include "layout/compression.h"
#include "layout/layouthooks.h"
#include "layout/macrocommands.h"
#include "layout/pagination.h"
#include "layout/partcopies.h"
#include "layout/staveops.h"
#include "layout/systeminsertion.h"
#include "layout/systemops.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/session.h"
#include "model/undo.h"
#include "operations/enharmonic.h"
#include "services/programstate.h"

#include "../model/scorebuilder.h"

#include <string>
#include <vector>

using namespace sv;

namespace {

// What a neaten asks of the window: the point it was asked at.
struct Neatenpoints : Tlayouthooks {
    std::vector<int32_t> xs;
    // Only x is kept and no note is moved. One entry is stored per request, so comparing the whole
    // list also catches a repeated request.
    void neatennotes(Tdocument &, Tsession &, int32_t x, int32_t, int) override { xs.push_back(x); }
};

// Gives the open session known values before each test, so that expectopensessionkept can tell
// whether a routine reached for it instead of the session it was handed.
class Handedsession : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        // The compression direction and target live outside any session, so they are cleared here
        // and again in TearDown.
        resetcompression();
        score.scoreoptions.platewidth = 1000;
        Tsession &open = session;
        open.currentstave = 1;
        // Differs from the cursor positions written out in the cases, and lies left of the drag to
        // 150, which the compression case depends on.
        open.cursorx = 77;
        open.focusstave = 1;
        open.focusobject = 1;
        open.editmode = emmusic;
        open.inserting = false;
        // A default template is not a note; the enharmonic test relies on this to tell the two
        // sessions apart.
        open.inserttemplate = Tobjectrecord{};
    }
    void TearDown() override
    {
        // The macro case installs a hook object local to its own lambda, so the hook is taken out
        // before another test starts.
        installlayouthooks(nullptr);
        resetundo(doc);
        resetcompression();
        ScoreTest::TearDown();
    }

    // n staves of the open score, each its own system on page 1, with
    // notes at 100, 200 and 300.
    void openstaves(int n)
    {
        for (int s = 1; s <= n; ++s) {
            Tstaverecord &st = addstave();
            st.pagen = 1;
            // Extents are set by hand, 20 either side of the stave, instead of being computed from
            // the notes.
            st.miny = st.sy - 20;
            st.maxy = st.sy + 20;
            for (int x : {100, 200, 300}) addnote(st, x, 0);
        }
    }

    // A session apart from the open one, its cursor on stave s at x.
    static Tsession sessionat(uint16_t s, int32_t x)
    {
        // Whatever is not set here keeps its default, so a test that needs a focus or a template
        // must fill it in itself.
        Tsession other;
        other.currentstave = s;
        other.cursorx = x;
        other.editmode = emmusic;
        return other;
    }

    // The values repeat those given in SetUp; change both together.
    void expectopensessionkept()
    {
        const Tsession &open = session;
        EXPECT_EQ(open.currentstave, 1);
        EXPECT_EQ(open.cursorx, 77);
        EXPECT_EQ(open.focusstave, 1);
        EXPECT_EQ(open.focusobject, 1);
        EXPECT_EQ(open.editmode, emmusic);
    }
};

TEST_F(Handedsession, RoutinesReadAndChangeOnlyTheSessionTheyAreGiven)
{
    const std::vector<svtest::Scorecase> cases = {
        {"the hint follows the given session's mode",
         [&] {
             // The open session stays in emmusic throughout, so the two different ids can only
             // come from the mode of this one.
             Tsession other = sessionat(1, 0);
             other.editmode = emedit;
             EXPECT_EQ(novicehintid(doc, other), 516);
             other.editmode = emsymbol;
             EXPECT_EQ(novicehintid(doc, other), 32767);
         }},
        {"a compression press and drag start from the given session's cursor",
         [&] {
             openstaves(1);
             Tsession other = sessionat(1, 0);
             compresspress(other, 250);
             EXPECT_EQ(other.cursorx, 250);
             // Left of 250 but right of the open cursor at 77.
             compressdrag(doc, other, 150);
             // Measured from the press at 250, a drag to 150 goes left; measured from 77 it would
             // go right and give another direction.
             EXPECT_EQ(compressdirection, 1);
             EXPECT_EQ(other.cursorx, 250);
         }},
        {"deleting the cursor's stave keeps the given session's cursor in the score",
         [&] {
             openstaves(3);
             Tsession other = sessionat(3, 120);
             deletestave(doc, other, 3);
             ASSERT_EQ(score.stavecount, 2);
             // Stave 3 is gone, so the cursor has to fall back to the last stave left.
             EXPECT_EQ(other.currentstave, 2);
         }},
        {"an added system takes the given session's cursor",
         [&] {
             openstaves(1);
             score.staves[1]->minx = 25;
             const int32_t start = systemmusicstart(score, 1);
             // The cursor starts 50 to the right of the music start, so the check below shows that
             // it was really moved back.
             Tsession other = sessionat(1, start + 50);
             ASSERT_TRUE(addsystem(doc, other));
             ASSERT_EQ(score.stavecount, 2);
             EXPECT_EQ(other.currentstave, 2);
             EXPECT_EQ(other.cursorx, start);
         }},
        {"repagination shows the given session's cursor stave",
         [&] {
             openstaves(3);
             Tsession other = sessionat(3, 0);
             // Earlier cases share these links, so old entries are dropped before the whole list
             // is compared.
             links.gotostaves.clear();
             repaginate(doc, other, 150, Tedit::unrecorded);
             EXPECT_EQ(links.gotostaves, std::vector<int>{3});
         }},
        {"deleting a system puts the given session's cursor on the one before",
         [&] {
             openstaves(3);
             Tsession other = sessionat(3, 0);
             // With one stave to a system, system 3 is also stave 3, and the one before it is
             // stave 2.
             deletesystem(doc, other, 3);
             ASSERT_EQ(score.stavecount, 2);
             EXPECT_EQ(other.currentstave, 2);
         }},
        {"a macro's neaten is asked at the given session's x",
         [&] {
             openstaves(1);
             Neatenpoints window;
             installlayouthooks(&window);
             Tsession other = sessionat(1, 345);
             play1macro(doc, other, "NEATEN 1");
             // A result of 77 here would mean the open session's cursor had been used.
             EXPECT_EQ(window.xs, std::vector<int32_t>{345});
         }},
    };
    for (const svtest::Scorecase &c : cases) {
        SCOPED_TRACE(c.what);
        // A failed ASSERT inside a case leaves only its lambda, so the checks and the clearing
        // below still run and the next case starts with an empty score.
        c.check();
        expectopensessionkept();
        resetcompression();
        while (score.stavecount > 0) removestaverecord(score, score.stavecount);
    }
}

// An F sharp with its accidental object before it.
TEST_F(Handedsession, EnharmonicChangeReadsAndMovesTheGivenSessionsFocus)
{
    openstaves(1);
    Tstaverecord &r = *score.staves[1];
    // The height matches step -3 at 4 units a step: 12 below the stave's own position.
    Tobjectrecord &a = add(r, okaccidental, 400, r.sy + 12);
    a.acc.ap = -3;
    a.acc.atyp = 1;
    const int accidental = r.nobj;
    Tobjectrecord &n = addnote(r, 400, -3);
    // The link is the accidental's index in the same stave, here 4 after the three notes from
    // openstaves, so the accidental has to be added first.
    n.note.nalink = uint8_t(accidental);
    const int k = r.nobj;

    Tsession other = sessionat(1, 0);
    other.focusstave = 1;
    other.focusobject = k;
    other.inserttemplate = n;
    std::string list;
    ASSERT_EQ(enharmonicchange(doc, other, 1, k, true, list), enharmonicapplied)
        << "the given session's template is a note; the open one's is not";
    // Looked up through the focus and not through k, since the focus is what must still point at
    // the note after the change.
    const Tobjectrecord &moved = r.objects[other.focusobject];
    EXPECT_EQ(moved.typ, oknote);
    // The sounding pitch stays while the note moves up one step, from -3 to -2.
    EXPECT_EQ(moved.note.p, -2) << "G flat";
    EXPECT_EQ(other.inserttemplate.note.p, -2) << "the template follows the focus note";
    EXPECT_EQ(session.inserttemplate.typ, Tobjectrecord{}.typ);
    expectopensessionkept();

    // This session keeps the default template, so the call is refused although the object it names
    // is a note.
    Tsession plain = sessionat(1, 0);
    EXPECT_EQ(enharmonicchange(doc, plain, 1, other.focusobject, true, list), enharmonicnotnote);
}

// A compression step is told where it starts: it neither reads nor moves
// any cursor, so a column that happens to lie under the cursor is found.
TEST_F(Handedsession, CompressionStepLeavesTheCursorAlone)
{
    openstaves(1);
    bool done = false;
    compressstep(doc, session, 1, 2, 150, done, false, false);
    ASSERT_TRUE(done);
    // Copied because the second step writes the same variable again.
    const int32_t target = compressiontarget;
    EXPECT_EQ(session.cursorx, 77);

    session.cursorx = target;
    // Cleared so that a true left over from the first step cannot pass for success of the second.
    done = false;
    compressstep(doc, session, 1, 2, 150, done, false, false);
    EXPECT_TRUE(done) << "the column under the cursor is a column like any other";
    EXPECT_EQ(compressiontarget, target);
    EXPECT_EQ(session.cursorx, target);
}

} // namespace
