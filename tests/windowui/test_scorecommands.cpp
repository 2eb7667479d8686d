// The Stave, Bar and Tools commands over the window's score: Delete empty
// staves, Merge to multi-bar rest and the neaten items, each with its undo.
#include "windowfixture.h"

#include "dialogs/neatendialogs.h"

#include "layout/undorestore.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "model/undo.h"
#include "services/mydialoglib.h"

#include <QAction>
#include <QPushButton>

#include <vector>

namespace {

using namespace sv;

// Each test puts staves and objects straight into the score, calls extents() and open() once the
// layout is finished, then triggers window actions by name, as a menu would. Answers to message
// boxes are queued in hooks beforehand, because the boxes run inside the trigger, and what was
// said is read back from hooks.messages. Results are checked in the score itself, in the undo
// journal and in the window's modified flag. The journal and the message settings are reset on
// both sides of a test, so no step or suppressed message reaches the next one.
class Scorecommands : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        doc.journal.levels = 20;
        // The journal is opened after its depth is set; the tests below go back two steps at most.
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    QAction *item(const char *name) { return window->action(QString::fromLatin1(name)); }
    // A rest is an ordinary note object with the rest flag set, so its typ stays oknote; the merge
    // test relies on this when it checks the undo.
    Tobjectrecord &rest(Tstaverecord &r, int x)
    {
        Tobjectrecord &o = svtest::note(r, x, 0, score.scoreoptions.fullbarrest);
        o.note.rest = true;
        return o;
    }
    std::vector<std::string> headings() const
    {
        std::vector<std::string> v;
        for (const auto &m : hooks.messages) v.push_back(m.heading);
        return v;
    }
    // Objects count from 1 to nobj inclusive. The positions are copied out, so a list taken before
    // a command stays valid for comparison after it.
    std::vector<int16_t> xs(uint16_t s)
    {
        std::vector<int16_t> v;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) v.push_back(score.staves[s]->objects[k].x);
        return v;
    }
};

TEST_F(Scorecommands, DeleteEmptyStavesCountsAsThePartSaysAndAsksFirst)
{
    // System 1: a stave of music and an empty one (they stay).
    svtest::note(stave(100, 1, true), 100, 0, 3);
    stave(150);
    // System 2: music and an empty stave.
    svtest::note(stave(250, 1, true), 100, 0, 3);
    stave(300);
    // System 3: music, then an empty braced pair.
    svtest::note(stave(400, 1, true), 100, 0, 3);
    Tstaverecord &upper = stave(450, 1, true);
    upper.brace = true;
    // A stave holding just a rest counts as empty: this one, its partner at 500 and the stave at
    // 300 make the three that the prompt names.
    rest(upper, 200);
    stave(500);
    // System 4: one empty stave alone.
    stave(600);
    extents();
    open();
    ASSERT_EQ(score.stavecount, 8);

    // The first answer closes the notice about system 1, the second refuses the deletion.
    hooks.answers = {mrok, mrno};
    item("acDelEmptyStaves")->trigger();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].text,
              "One or more empty staves found in the first system. This procedure does not delete empty staves in "
              "the first system.");
    EXPECT_EQ(hooks.messages[1].heading, "Deleting empty staves");
    EXPECT_EQ(hooks.messages[1].text, "3 staves found to delete.\n\nPlease confirm deletion.");
    EXPECT_EQ(score.stavecount, 8) << "No deletes nothing";

    hooks.messages.clear();
    // The confirmed run gets a third button answer and a typed one too, all queued before the
    // trigger.
    hooks.answers = {mrok, mryes, mrok};
    hooks.inputanswers = {std::string("30")};
    item("acDelEmptyStaves")->trigger();
    EXPECT_EQ(score.stavecount, 5);
    // Left: music and the empty stave of system 1, the music of systems 2
    // and 3, and the lone empty stave.
    const int objects[] = {2, 1, 2, 2, 1};
    // Each stave starts with one object of its own, so a music stave with one note has 2 and an
    // empty one has 1. Staves count from 1, the array from 0.
    for (int s = 1; s <= 5; ++s) EXPECT_EQ(score.staves[s]->nobj, objects[s - 1]) << "stave " << s;
    EXPECT_TRUE(score.staves[1]->join);
    // The join led to the stave below, which is gone; a flag left set would tie this stave to the
    // next system.
    EXPECT_FALSE(score.staves[3]->join) << "system 2 is one stave now";
    EXPECT_FALSE(score.staves[4]->join) << "system 3 too";
    EXPECT_EQ(session.currentstave, 1);
    EXPECT_TRUE(window->modified());
    // The deletion, then the repagination: two steps back restore the score.
    undolaststep(doc, session);
    undolaststep(doc, session);
    EXPECT_EQ(score.stavecount, 8);
}

TEST_F(Scorecommands, DeleteEmptyStavesWithNoneToDeleteSaysSo)
{
    svtest::note(stave(100, 1, true), 100, 0, 3);
    svtest::note(stave(150), 100, 0, 3);
    // An empty stave that is the whole of its system is not a candidate, so the count stays at
    // none and no confirmation is asked.
    stave(300); // alone in its system
    extents();
    open();
    item("acDelEmptyStaves")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "No empty staves found. No action taken");
    EXPECT_EQ(score.stavecount, 3);
    EXPECT_FALSE(canundo(doc.journal));
}

// Objects on the stave: 1 its own, 2 rest, 3 barline, 4 rest, 5 barline, 6 note, 7 barline.
// Merging 2 and 4 turns 2 into the symbol and removes 4 and 5, so the note moves from 6 to 4 and
// five objects remain.
TEST_F(Scorecommands, MergeTurnsTheSelectedRestsIntoOneMultiBarRest)
{
    Tstaverecord &r = stave(100);
    rest(r, 100);
    svtest::add(r, okbarline, 200, r.sy);
    rest(r, 250);
    svtest::add(r, okbarline, 400, r.sy);
    svtest::note(r, 450, 0, 3);
    svtest::add(r, okbarline, 490, r.sy);
    extents();
    open();
    session.currentstave = 1;

    // Nothing selected: the command says what it needs and changes nothing.
    item("miMergetomultibarrest")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Merge to multi-bar rest");
    EXPECT_EQ(r.nobj, 7);
    EXPECT_FALSE(canundo(doc.journal));

    clearselection(session);
    // Just the two rests are selected, not the barline between them. The selection is made
    // directly in the session, so the selecting mode has to be set by hand as well.
    selectobject(session, 1, 2);
    selectobject(session, 1, 4);
    session.editmode = emselecting;
    item("acmultbarcompress")->trigger();
    EXPECT_EQ(session.editmode, emmusic);
    ASSERT_EQ(r.nobj, 5) << "the second rest and the barline after it went";
    EXPECT_EQ(r.objects[2].typ, oksymbol);
    EXPECT_EQ(r.objects[2].sy, 137);
    // The symbol carries the number of rests merged, here 2.
    EXPECT_EQ(r.objects[2].spare, 2);
    EXPECT_EQ(r.objects[4].typ, oknote);
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    // The stave is looked up again after the undo, so the check does not depend on r still
    // referring to the live record.
    EXPECT_EQ(score.staves[1]->nobj, 7);
    EXPECT_EQ(score.staves[1]->objects[2].typ, oknote);
}

TEST_F(Scorecommands, NeatenItemsRespaceTheirExtentAsOneStep)
{
    // Two systems of crowded music on one page.
    for (int y : {100, 300}) {
        Tstaverecord &r = stave(y);
        const uint8_t d[] = {2, 3, 4, 4};
        // The notes stand 30 apart, at 67, 97, 127 and 157, whatever their durations, so neatening
        // has something to move.
        for (int i = 0; i < 4; ++i) svtest::note(r, 67 + 30 * i, 0, d[i]).note.s = 0;
        svtest::add(r, okbarline, 220, r.sy);
    }
    extents();
    open();
    window->drawall(1);
    const std::vector<int16_t> before1 = xs(1), before2 = xs(2);
    ASSERT_EQ(item("NeatenBars")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F6));
    // The current stave picks the system: stave 2 is the second system, and stave 1 must keep its
    // positions.
    session.currentstave = 2;
    item("NeatenBars")->trigger();
    EXPECT_EQ(xs(1), before1) << "this system only";
    EXPECT_NE(xs(2), before2);
    EXPECT_TRUE(window->modified());
    // This undo also brings the score back to the saved positions, which the whole-score run below
    // is compared with.
    undolaststep(doc, session);
    EXPECT_EQ(xs(2), before2);

    hooks.messages.clear();
    item("Neatenwholescore1")->trigger();
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages[0].text.substr(0, 45), "You are about to neaten the notes in EVERY sy");
    EXPECT_NE(xs(1), before1);
    EXPECT_NE(xs(2), before2);
    undolaststep(doc, session);
    EXPECT_EQ(xs(1), before1) << "one step for the whole score";
    EXPECT_EQ(xs(2), before2);

    // Neaten music opens its dialog on the choices kept from last time (here
    // the page) and runs them when confirmed.
    neatenextent = 1;
    neatenaligntime = false;
    // The runner stands in for showing the dialog: it clicks OK and returns the result. The cast
    // to a reference throws if some other dialog is opened.
    TMDIChild::dialogrunner = [](QDialog &d) {
        auto &form = dynamic_cast<TNeatendlg2 &>(d);
        EXPECT_EQ(form.extent(), 1);
        form.ok->click();
        return form.result();
    };
    item("acBarNeaten")->trigger();
    // The runner is static and would outlive this test, so it is cleared at once.
    TMDIChild::dialogrunner = nullptr;
    EXPECT_NE(xs(1), before1);
    EXPECT_NE(xs(2), before2);
}

// A barline alone gives nothing to space. The refusal has to come before the journal or the
// modified flag is touched.
TEST_F(Scorecommands, NeatenWithoutNotesRefusesAndRecordsNothing)
{
    Tstaverecord &r = stave(100);
    svtest::add(r, okbarline, 220, r.sy);
    extents();
    open();
    item("NeatenBars")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "No notes to neaten on these staves!");
    EXPECT_FALSE(canundo(doc.journal));
    EXPECT_FALSE(window->modified());
}

} // namespace
