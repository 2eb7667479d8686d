/*
 * Runs the stave editing calls on small systems and checks the staves, the objects handed between
 * them and the messages shown. The fixture installs its own hooks in place of the program's
 * windows: joinstaves with a last argument of true reaches the dialog function a test has set, and
 * repagination is only counted. Answers to questions are queued in links.answers before the call
 * that asks, and messages pile up in links.messages over a whole test. The builder puts staves at
 * heights 100, 200, 300 and so on, from which the expected heights are worked out.
 */
#include "model/edit.h"
#include "model/extents.h"
#include "layout/staveops.h"

#include "../model/scorebuilder.h"

#include <functional>
#include <map>
#include <set>
#include <vector>
#include "model/pitch.h"
#include "model/session.h"
#include "services/programstate.h"
#include "services/terminology.h"

using namespace sv;

namespace {

// Stands in for the user and the page layout. With no dialog function set, the dialog answers
// Cancel. Nothing here clears the counters, so a test that loops has to do it between passes.
struct Dialoghooks : Tstaveophooks {
    // What the dialog's user does to the loaded record; false is Cancel.
    std::function<bool(Tstaveattributes &)> dialog;
    int repaginations = 0, tabfills = 0;
    bool staveattributesdialog(Tstaveattributes &a) override { return dialog ? dialog(a) : false; }
    void repaginate() override { ++repaginations; }
    void filltabstave(uint16_t) override { ++tabfills; }
};

class StaveOps : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetterminology();
        installstaveophooks(&hooks);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        installstaveophooks(nullptr);
        ScoreTest::TearDown();
    }
    // Stave n of a system of `size` staves from `first`.
    void system(int size)
    {
        // Every stave but the last is joined to the one below, which is what makes them one
        // system; a second call therefore starts a new system.
        for (int i = 1; i <= size; ++i) {
            Tstaverecord &st = addstave(i < size);
            st.miny = st.sy - 20;
            st.maxy = st.sy + 20;
            st.pagen = 3;
            st.minx = 15;
            st.maxx = 900;
        }
    }
    static int count(const Tstaverecord &st, uint8_t kind)
    {
        int n = 0;
        // Object slots run from 1 to nobj inclusive, and each comparison adds 0 or 1.
        for (int k = 1; k <= st.nobj; ++k) n += st.objects[k].typ == kind;
        return n;
    }
    Dialoghooks hooks;
};

} // namespace

TEST_F(StaveOps, AddingAfterTheLastStaveOfASystemExtendsIt)
{
    system(3);
    // The qualified name reaches the editing function under test; a bare addstave here is the
    // fixture's builder. The new stave takes page and both ends from its system, and its height is
    // 300 + 20 for the old last stave's lower extent, plus 50.
    ASSERT_TRUE(sv::addstave(doc, session, 3, false, 0, 0, false, false));
    ASSERT_EQ(score.stavecount, 4);
    EXPECT_TRUE(score.staves[3]->join);
    EXPECT_FALSE(score.staves[4]->join);
    EXPECT_EQ(score.staves[4]->pagen, 3);
    EXPECT_EQ(score.staves[4]->minx, 15);
    EXPECT_EQ(score.staves[4]->maxx, 900);
    EXPECT_EQ(score.staves[4]->sy, 370); // 50 below the old last stave's extent
    EXPECT_TRUE(links.messages.empty());
}

TEST_F(StaveOps, AddingInsideASystemAsksAndAddingAboveTheHeadTakesItsBarlines)
{
    system(2);
    add(*score.staves[1], okbarline, 300, 100);
    add(*score.staves[1], oktempo, 40, 100);
    // Adding below stave 1 would split the system, so a question comes first, and Cancel must
    // leave the stave count as it was.
    links.answers.push_back(mrcancel);
    EXPECT_FALSE(sv::addstave(doc, session, 1, false, 0, 0, true, false));
    EXPECT_EQ(score.stavecount, 2);
    EXPECT_NE(links.messages.at(0).text.find("via Stave > System wizard."), std::string::npos);

    // Stave number 0 with the next argument true puts the new stave above the head. It becomes
    // stave 1, and the old head, now stave 2, must give up its barlines and tempo mark.
    ASSERT_TRUE(sv::addstave(doc, session, 0, true, 0, 0, false, true));
    ASSERT_EQ(score.stavecount, 3);
    EXPECT_EQ(count(*score.staves[1], okbarline), 1);
    EXPECT_EQ(count(*score.staves[2], okbarline), 0);
    EXPECT_EQ(count(*score.staves[2], oktempo), 0);
    // The tempo mark heads the system with the barlines, the same height
    // above its new stave.
    ASSERT_EQ(count(*score.staves[1], oktempo), 1);
    // The mark stood at 100, level with the old head's own height of 100, so the distance to keep
    // is 0.
    for (int k = 1; k <= score.staves[1]->nobj; ++k)
        if (score.staves[1]->objects[k].typ == oktempo) EXPECT_EQ(score.staves[1]->objects[k].y, score.staves[1]->sy);
    EXPECT_TRUE(score.staves[1]->join);
    EXPECT_EQ(score.staves[2]->sy, 200); // moved down by the gap of 100
    // The counter spans both calls of this test, the cancelled one included.
    EXPECT_EQ(hooks.repaginations, 1);
}

TEST_F(StaveOps, NoStaveIsAddedToAFullTable)
{
    system(1);
    const uint16_t real = score.stavecount;
    // Only the count is raised; no staves exist behind it. The call has to refuse before it
    // touches a stave slot, and the true count goes back at once so that nothing later walks
    // staves that are not there.
    score.stavecount = maxstaves;
    EXPECT_FALSE(sv::addstave(doc, session, 1, false, 0, 0, false, false));
    score.stavecount = real;
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text, "Not enough staves available to complete this operation.");
    EXPECT_EQ(links.messages[0].caption, "Stave addition");
    EXPECT_EQ(links.messages[0].kind, mterror);
}

TEST_F(StaveOps, DeletingTheHeadHandsBarlinesAndTempoDownWithoutDanglingBeams)
{
    system(2);
    Tstaverecord &head = *score.staves[1];
    head.showbn = true;
    add(head, oktempo, 40, 90);
    add(head, okbarline, 300, 100).barline.bn = 2;
    Tobjectrecord &up = addnote(head, 200, 0, 4);
    Tobjectrecord &down = addnote(*score.staves[2], 250, 0, 4);
    // The two notes are beamed across the staves by object index: the head's note is object 3,
    // after the tempo mark and the barline, and the lower one is object 1 of its stave. Once the
    // head is gone the index 3 would point at an unrelated object, so the link and its upward flag
    // must both be cleared.
    up.note.b_rt = 1;
    up.note.bodn = true;
    down.note.b_lf = 3;
    down.note.b_bup = true;
    session.currentstave = 1;
    deletestave(doc, session, session.currentstave);
    ASSERT_EQ(score.stavecount, 1);
    const Tstaverecord &r = *score.staves[1];
    EXPECT_TRUE(r.showbn);
    EXPECT_EQ(count(r, okbarline), 1);
    EXPECT_EQ(count(r, oktempo), 1);
    // Objects are found by kind, so the test does not depend on where the handed-down ones are
    // inserted. Heights keep their distance from the stave: 90 was 10 above 100, so 190 is 10
    // above 200.
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == oktempo) {
            EXPECT_EQ(o.y, 190);
        } else if (o.typ == okbarline) {
            EXPECT_EQ(o.y, 200);
        } else if (o.typ == oknote) {
            EXPECT_EQ(o.note.b_lf, 0);
            EXPECT_FALSE(o.note.b_bup);
        }
    }
    EXPECT_EQ(session.currentstave, 1);
    EXPECT_EQ(score.staves[2], nullptr);
}

TEST_F(StaveOps, TheMinusDebugLetterLeavesDeletionUnpaginated)
{
    for (const bool letter : {false, true}) {
        // The score is not reset between passes. The second pass adds its system below the one
        // stave left by the first, and stavecount still names the last stave of the new system.
        system(2);
        setdebugoption('-', letter);
        hooks.repaginations = 0;
        deletestave(doc, session, score.stavecount);
        // The option is switched off right after the call, so that it cannot leak into the next
        // pass or another test.
        setdebugoption('-', false);
        EXPECT_EQ(hooks.repaginations, letter ? 0 : 1) << letter;
    }
}

TEST_F(StaveOps, FoldingHandsTempoMarksUpWithoutDoublingThem)
{
    system(3);
    // With the joins cleared, each stave heads a system of its own and may carry tempo marks,
    // which is the state before a fold.
    for (int s = 1; s <= 3; ++s) score.staves[s]->join = false;
    // Three marks stand at two places, 40 and 400. The head must end with one at each, so the
    // second mark at 40 is dropped rather than moved.
    add(*score.staves[2], oktempo, 40, score.staves[2]->sy - 10);
    add(*score.staves[3], oktempo, 40, score.staves[3]->sy - 10);
    add(*score.staves[3], oktempo, 400, score.staves[3]->sy - 10);
    foldbarlines(score, session, 1, 3);
    EXPECT_EQ(count(*score.staves[1], oktempo), 2);
    EXPECT_EQ(count(*score.staves[2], oktempo), 0);
    EXPECT_EQ(count(*score.staves[3], oktempo), 0);
    for (int k = 1; k <= score.staves[1]->nobj; ++k)
        if (score.staves[1]->objects[k].typ == oktempo) EXPECT_EQ(score.staves[1]->objects[k].y, score.staves[1]->sy - 10);
}

TEST_F(StaveOps, DeletingAHeadAboveAFullStaveKeepsWhatFits)
{
    system(2);
    add(*score.staves[1], oktempo, 40, 90);
    add(*score.staves[1], okbarline, 300, 100);
    // These notes leave exactly one free slot on the stave that becomes the head. The tempo mark
    // takes it, and the barline no longer fits, which brings the message.
    for (int i = 0; i < maxobjects - 1; ++i) addnote(*score.staves[2], 50 + i, 0);
    session.currentstave = 1;
    deletestave(doc, session, session.currentstave);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text,
              "Too many objects on new top stave to retain bar lines and tempo marks correctly.");
    EXPECT_EQ(links.messages[0].caption, "Stave deletion");
    EXPECT_EQ(count(*score.staves[1], oktempo), 1);
    EXPECT_EQ(count(*score.staves[1], okbarline), 0);
}

TEST_F(StaveOps, DeletingTheLastStaveOfASystemEndsItAbove)
{
    system(3);
    // Both marks reach towards the stave below. With stave 3 gone nothing is left for them to
    // reach, so they have to go together with the join.
    score.staves[2]->brackdown = score.staves[2]->brace = true;
    session.currentstave = 1;
    deletestave(doc, session, 3); // the stave given, not the cursor's
    EXPECT_EQ(score.stavecount, 2);
    EXPECT_EQ(session.currentstave, 1);
    EXPECT_FALSE(score.staves[2]->join);
    EXPECT_FALSE(score.staves[2]->brackdown);
    EXPECT_FALSE(score.staves[2]->brace);
    EXPECT_TRUE(score.staves[1]->join);
}

TEST_F(StaveOps, JoiningHandsTheNextStavesTempoMarksToTheHead)
{
    system(1);
    system(1);
    add(*score.staves[1], oktempo, 40, 90);
    add(*score.staves[2], oktempo, 40, 190);   // the head has one here already
    add(*score.staves[2], oktempo, 400, 190);
    // The mark at 400 goes up to y 90, keeping its 10 above the stave, while the one at 40 is
    // dropped as a duplicate.
    joinstaves(doc, session, 1, false);
    ASSERT_TRUE(score.staves[1]->join);
    EXPECT_EQ(count(*score.staves[2], oktempo), 0);
    ASSERT_EQ(count(*score.staves[1], oktempo), 2);
    for (int k = 1; k <= score.staves[1]->nobj; ++k)
        if (score.staves[1]->objects[k].typ == oktempo) EXPECT_EQ(score.staves[1]->objects[k].y, 90);
}

TEST_F(StaveOps, ReleasingGivesTheNextStaveBarlinesAndJoiningStripsThem)
{
    system(2);
    add(*score.staves[1], okbarline, 300, 100);
    add(*score.staves[1], okbarline, 600, 100);
    add(*score.staves[1], oktempo, 40, 90);
    add(*score.staves[2], okbarline, 604, 200); // within 5 units: no second copy
    session.currentstave = 1;
    // The same call works as a switch: it releases a joined stave and joins a released one.
    // Released, stave 2 needs barlines of its own, so it gets a copy of the one at 300 and keeps
    // its own at 604 in place of one at 600.
    joinstaves(doc, session, session.currentstave, false);
    EXPECT_FALSE(score.staves[1]->join);
    EXPECT_EQ(count(*score.staves[2], okbarline), 2);
    // Copied barlines must be put in by position, not at the end: objects have to stay in rising x
    // order.
    for (int k = 2; k <= score.staves[2]->nobj; ++k) EXPECT_GE(score.staves[2]->objects[k].x, score.staves[2]->objects[k - 1].x);
    joinstaves(doc, session, session.currentstave, false);
    EXPECT_TRUE(score.staves[1]->join);
    EXPECT_EQ(count(*score.staves[2], okbarline), 0);
    EXPECT_EQ(count(*score.staves[1], okbarline), 2); // its own barline at 604 lay within 5 of 600
    EXPECT_EQ(count(*score.staves[1], oktempo), 1);
    EXPECT_TRUE(scoremodified(doc));

    // Stave 2 is the last one, so there is nothing below to join. The call reports this and leaves
    // the join flag alone.
    session.currentstave = 2;
    joinstaves(doc, session, session.currentstave, false);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "Joining Staves");
    EXPECT_FALSE(score.staves[2]->join);

    joinstaves(doc, session, 1, false); // the stave given, not the cursor's
    EXPECT_EQ(links.messages.size(), 1u);
    EXPECT_FALSE(score.staves[1]->join);
}

TEST_F(StaveOps, TranspositionAnsweredYesMovesEveryNote)
{
    system(1);
    Tstaverecord &st = *score.staves[1];
    add(st, okclef, 20, 100).clef.clef = cleftreble;
    addnote(st, 100, 0);  // B
    addnote(st, 150, 1);  // C
    addnote(st, 200, -1); // A
    session.currentstave = 1;
    hooks.dialog = [](Tstaveattributes &a) {
        a.xpose = 2;
        return true;
    };
    // The dialog only changes the distance. This queued Yes answers the question that follows it,
    // whether the notes should move as well.
    links.answers.push_back(mryes);
    joinstaves(doc, session, session.currentstave, true);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "Change of transposition distance");
    EXPECT_NE(links.messages[0].text.find("from no transposition to 2 semitones up"), std::string::npos);
    EXPECT_NE(links.messages[0].text.find("by 2 semitones"), std::string::npos);
    EXPECT_EQ(st.xpose, 2);
    // written two semitones down: B -> A, C -> Bb, A -> G
    const int8_t ps[] = {-1, 0, -2};
    for (int i = 0; i < 3; ++i) {
        const Tnotedata &n = st.objects[2 + i].note;
        EXPECT_EQ(n.p, ps[i]) << i;
        EXPECT_EQ(st.objects[2 + i].y, 100 - 4 * n.p);
    }
    EXPECT_EQ(st.objects[2].note.naccid, int8_t(naccidnone));
    EXPECT_EQ(accidentalalteration(uint8_t(st.objects[3].note.naccid + 16)), -1.0f);

    // answered No: the written music stays
    hooks.dialog = [](Tstaveattributes &a) {
        a.xpose = 0;
        return true;
    };
    // No still stores the new distance of 0; it only keeps the notes from moving, so the first one
    // stays at p -1.
    links.answers.push_back(mrno);
    joinstaves(doc, session, session.currentstave, true);
    EXPECT_EQ(st.xpose, 0);
    EXPECT_EQ(st.objects[2].note.p, -1);
}

TEST_F(StaveOps, DialogRenamesAndReplicatesToLaterSystems)
{
    for (int sys = 0; sys < 2; ++sys) {
        Tstaverecord &a = addstave(true);
        a.sname = "Flute";
        Tstaverecord &b = addstave();
        b.sname = "Oboe";
    }
    session.currentstave = 1;
    // Stave 3 shares the name Flute and so takes the same changes, which makes two renamed staves
    // in the message. Stave 4 is an Oboe and gets only the bracket, because brackdown on stave 3
    // carries it down.
    hooks.dialog = [](Tstaveattributes &a) {
        a.name = "Piccolo";
        a.midiU = 73;
        a.bracket = true;
        a.brackdown = true;
        a.size = 1;
        return true;
    };
    addnote(*score.staves[1], 100, 2);
    joinstaves(doc, session, session.currentstave, true);
    EXPECT_EQ(score.staves[1]->sname, "Piccolo");
    EXPECT_EQ(score.staves[3]->sname, "Piccolo");
    EXPECT_EQ(score.staves[3]->midiU, 73);
    EXPECT_TRUE(score.staves[3]->bracket);
    EXPECT_TRUE(score.staves[4]->bracket); // bracket continued down the system
    EXPECT_EQ(score.staves[1]->size, 1);
    EXPECT_EQ(score.staves[1]->objects[1].y, 100 - 5); // re-placed on the small stave
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "2 stave names changed from Flute to Piccolo.");
    EXPECT_EQ(links.messages.back().caption, "Stave name change");

    // Cancel changes nothing
    hooks.dialog = [](Tstaveattributes &a) {
        a.name = "Nothing";
        // The record has been edited by now, but false means Cancel, so the edit must not reach
        // the stave.
        return false;
    };
    joinstaves(doc, session, session.currentstave, true);
    EXPECT_EQ(score.staves[1]->sname, "Piccolo");
}

// A size chosen in the dialog re-places the stave's notes, accidentals and
// the time-signature digits of the size it had, as the size key does, and
// the stave's extents follow.
TEST_F(StaveOps, ASizeChangeReplacesTheStavesObjectsAndItsExtents)
{
    // A step measures 4 units on a normal stave and 2.5 on a small one. At position 6 that gives
    // 100 - 24 = 76 and 100 - 15 = 85, the two noteto values.
    const struct {
        const char *name;
        uint8_t from, to, digit;
        int32_t digitfrom, noteto, digitto;
    } cases[] = {{"normal to small", 0, 1, 10, 108, 85, 110}, {"small to normal", 1, 0, 192, 105, 76, 116}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = addstave(); // sy 100
        st.size = c.from;
        addnote(st, 100, 6);
        Tobjectrecord &acc = add(st, okaccidental, 90, st.sy);
        acc.acc.ap = 6;
        // The sy set here is the object's own field and holds the digit's number; it is not a
        // stave height.
        add(st, oksymbol, 200, c.digitfrom).sy = c.digit;
        computestaveextents(score, st);
        session.currentstave = 1;
        hooks.dialog = [&c](Tstaveattributes &a) {
            a.size = c.to;
            return true;
        };
        joinstaves(doc, session, 1, true);
        ASSERT_EQ(st.size, c.to);
        EXPECT_EQ(st.objects[1].y, c.noteto);
        EXPECT_EQ(st.objects[2].y, c.noteto);
        EXPECT_EQ(st.objects[3].y, c.digitto);
        // A copy is measured afresh and compared, so the test fails if the size change leaves the
        // extents of the old size behind.
        Tstaverecord fresh = st;
        computestaveextents(score, fresh);
        EXPECT_EQ(st.miny, fresh.miny);
        EXPECT_EQ(st.maxy, fresh.maxy);
    }
}

TEST_F(StaveOps, RenamingToANameInUseAsksFirst)
{
    for (const char *name : {"A", "B", "A"}) addstave().sname = name;
    // B is already in use, so the call asks. No limits the change to the starting stave, hence the
    // result 1; Yes takes in stave 3 as well, hence 2.
    links.answers.push_back(mrno);
    EXPECT_EQ(renamestaves(score, "A", "B", 1), 1);
    EXPECT_EQ(score.staves[3]->sname, "A");
    links.answers.push_back(mryes);
    EXPECT_EQ(renamestaves(score, "A", "B", 1), 2);
    EXPECT_EQ(score.staves[3]->sname, "B");
    EXPECT_EQ(score.staves[1]->sname, "A"); // the caller stores the new name
}

// A stave without a name names nothing that others share: naming it names
// it alone in its system, and the stave at its place in each later system
// of that shape.
TEST_F(StaveOps, NamingAnUnnamedStaveNamesOnlyItAndItsPlaceLaterOn)
{
    for (int sys = 0; sys < 2; ++sys) {
        addstave(true).sname = "Voice";
        addstave(true);
        addstave();
    }
    // Stave 5 holds the same place in the second system as stave 2 in the first. Staves 3 and 6
    // have no name either and must stay that way, which is why all six names are compared.
    session.currentstave = 2;
    hooks.dialog = [](Tstaveattributes &a) {
        a.name = "Piano";
        return true;
    };
    joinstaves(doc, session, session.currentstave, true);
    std::vector<std::string> names;
    for (int s = 1; s <= score.stavecount; ++s) names.push_back(score.staves[s]->sname.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Voice", "Piano", "", "Voice", "Piano", ""}));
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "1 stave name changed from  to Piano.");
}

TEST_F(StaveOps, TranspositionTextsAndBracketContinuation)
{
    EXPECT_EQ(transpositiontext(0), "no transposition");
    EXPECT_EQ(transpositiontext(-1), "1 semitone down");
    EXPECT_EQ(transpositiontext(3), "3 semitones up");
    EXPECT_EQ(transpositiondirection(0), " no");
    system(3);
    score.staves[1]->brackdown = score.staves[1]->bracket = true;
    score.staves[2]->brackdown = true;
    // The bracket travels one stave for each brackdown: from 1 to 2, then from 2 to 3.
    applybracketcontinuation(score, 1);
    EXPECT_TRUE(score.staves[2]->bracket);
    EXPECT_TRUE(score.staves[3]->bracket);
    score.staves[3]->bracket = false;
    score.staves[2]->bracket = false;
    // Stave 2 has lost its bracket, so stave 1 may no longer claim to continue into it.
    applybracketcontinuation(score, 2);
    EXPECT_FALSE(score.staves[1]->brackdown);
}

TEST_F(StaveOps, RescaleStaveLeftKeepsTheRightEnd)
{
    system(1);
    Tstaverecord &st = *score.staves[1];
    st.minx = 10;
    st.maxx = 1000;
    addnote(st, 60, 0);
    add(st, okbarline, 550, 100);
    addnote(st, 600, 0);
    add(st, okbarline, 1000, 100);
    // The left end goes from 50 to 100 while the last barline at 1000 stays fixed. Distances from
    // 1000 therefore shrink by 900 / 950, the new length over the old.
    rescalestaveleft(score, session, 1, 50, 100);
    // 1000 - (1000 - 550) * 900 / 950 = 573.7 -> 574
    EXPECT_EQ(st.objects[2].x, 574);
    EXPECT_EQ(st.objects[4].x, 1000);
    // Equal old and new ends must leave everything in place.
    rescalestaveleft(score, session, 1, 100, 100);
    EXPECT_EQ(st.objects[2].x, 574);
}

// Notes that stand together on the staves of a system stand together after
// the move, though only the first stave has barlines and the staves differ
// in ink; what stands past the right end stays.
TEST_F(StaveOps, RescaleStaveLeftMovesTheWholeSystemTogether)
{
    system(3);
    for (int s = 1; s <= 3; ++s) {
        Tstaverecord &st = *score.staves[s];
        st.maxx = 600;
        // Staves 1 and 3 have a note every 30 units and stave 2 every 60, so each note of stave 2
        // has a partner on both others.
        for (int x = 120; x <= 540; x += (s == 2 ? 60 : 30)) addnote(st, x, s - 2);
    }
    for (int x : {300, 480, 580, 700}) add(*score.staves[1], okbarline, x, score.staves[1]->sy);
    addnote(*score.staves[3], 600, 0);
    addnote(*score.staves[3], 650, 0);
    // Adding order puts the barline at 700 and the note at 650 last on their staves. Both lie past
    // the right end of 600, and their places are noted before the move.
    const std::vector<int> beyond{score.staves[1]->objects[score.staves[1]->nobj].x, score.staves[3]->objects[score.staves[3]->nobj].x};
    // The middle stave is named, yet all three must move.
    rescalestaveleft(score, session, 2, 90, 118);
    std::map<int, std::set<int>> columns;   // old x -> new x over the staves
    for (int s = 1; s <= 3; ++s) {
        const Tstaverecord &st = *score.staves[s];
        // The old positions are not stored but replayed with the steps used in building, which
        // works because the notes are still in their first order. Barlines and the notes past 540
        // are skipped so that the replay stays in step.
        int old = 120, previous = 0;
        for (int k = 1; k <= st.nobj; ++k) {
            if (st.objects[k].typ != oknote || old > 540) continue;
            columns[old].insert(st.objects[k].x);
            EXPECT_GT(st.objects[k].x, previous) << "stave " << s << " keeps its order";
            previous = st.objects[k].x;
            old += s == 2 ? 60 : 30;
        }
    }
    for (const auto &[old, now] : columns) EXPECT_EQ(now.size(), 1u) << "the notes at " << old << " part company";
    EXPECT_GT(*columns[120].begin(), 120);
    EXPECT_EQ(score.staves[1]->objects[score.staves[1]->nobj].x, beyond[0]);
    EXPECT_EQ(score.staves[3]->objects[score.staves[3]->nobj].x, beyond[1]);
    EXPECT_EQ(score.staves[3]->objects[score.staves[3]->nobj - 1].x, 600) << "the right end stays";
}
