// The edits the window's keys run directly: brace and bracket toggles,
// locking the nearest object and the random tune.
#include "windowfixture.h"

#include "layout/undorestore.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "window/commands_keyedits.h"

#include <QAction>

#include <random>

namespace {

using namespace sv;

// Drives the score window's direct key edits through FormKeyPress and FormKeyUp and checks the
// score, the session and the undo journal afterwards. The fixture opens a journal on top of
// WindowTest, so undolaststep can take an edit back. A test builds its staves, calls extents and
// open, sets session.currentstave and then sends keys, since the keys act on that stave. The
// random tune gets its settings from the randomtunechooser hook; the last test calls
// writerandomtune itself, with no window.
class Keyedits : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        // A test's chooser may hold a reference to one of its local variables, so it must not
        // outlive the test.
        randomtunechooser = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
};

TEST_F(Keyedits, BracketSetsBothStavesAndClearsOnlyItsStart)
{
    stave(100, 1, true);
    stave(150, 1, true);
    stave(200);
    extents();
    open();
    session.currentstave = 1;
    window->FormKeyPress('[', 0);
    EXPECT_TRUE(score.staves[1]->brackdown);
    EXPECT_TRUE(score.staves[1]->bracket);
    EXPECT_TRUE(score.staves[2]->bracket);
    EXPECT_FALSE(score.staves[3]->bracket);
    EXPECT_TRUE(window->modified());
    window->FormKeyPress('[', 0);
    EXPECT_FALSE(score.staves[1]->brackdown);
    EXPECT_TRUE(score.staves[1]->bracket);
    EXPECT_TRUE(score.staves[2]->bracket);
    // This takes back the second press alone. Had both presses shared one step, brackdown would go
    // back to false here.
    undolaststep(doc, session);
    EXPECT_TRUE(score.staves[1]->brackdown) << "each press one step";

    // The brace flips alike; a stave not joined to the next refuses both.
    window->FormKeyPress('{', 0);
    EXPECT_TRUE(score.staves[1]->brace);
    struct Case {
        char key;
        const char *start;
    };
    for (const Case c : {Case{'{', "You have pressed a key to put a brace between"},
                         Case{'[', "You have pressed a key to put a bracket between"}}) {
        session.currentstave = 3;
        hooks.messages.clear();
        // A refused key must also leave the journal as it was, or Undo would gain a step that
        // changes nothing.
        const int32_t records = doc.journal.recordcount;
        window->FormKeyPress(c.key, 0);
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_TRUE(hooks.messages[0].text.starts_with(c.start)) << hooks.messages[0].text;
        EXPECT_FALSE(score.staves[3]->brace || score.staves[3]->brackdown);
        EXPECT_EQ(doc.journal.recordcount, records);
    }
}

TEST_F(Keyedits, AtLocksTheFirstOfTheNearestObjects)
{
    Tstaverecord &r = stave(100); // its clef at 30
    // The heads stand where the stems put them.
    svtest::note(r, 80, 0, 3).note.headx = 80;
    svtest::note(r, 120, 0, 3).note.headx = 120;
    extents();
    open();
    session.currentstave = 1;
    // Switched off first, so that finding it checked afterwards shows that the key turned it on.
    window->action(QStringLiteral("acToggleEdit"))->setChecked(false);
    session.cursorx = 100; // 20 from both notes
    window->FormKeyPress('@', 0);
    EXPECT_EQ(session.focusstave, 1);
    EXPECT_EQ(session.focusobject, 2);
    EXPECT_TRUE(window->action(QStringLiteral("acToggleEdit"))->isChecked());
}

TEST_F(Keyedits, ARandomTuneOfFiveIsClefKeyAndBeamedQuavers)
{
    Tstaverecord &r = svtest::plainstave(score, 100);
    extents();
    open();
    session.currentstave = 1;
    // The chooser stands in for the question about the tune: it fills in the settings, and true
    // accepts them.
    randomtunechooser = [](Trandomtune &t) {
        t.length = 5;
        return true;
    };
    window->FormKeyUp(Qt::Key_M, 1 | 4);
    // Five notes plus the clef and the key signature make seven objects, so note n is object n +
    // 3.
    ASSERT_EQ(r.nobj, 7);
    EXPECT_EQ(r.objects[1].typ, okclef);
    EXPECT_EQ(r.objects[1].x, r.minx + 25);
    EXPECT_EQ(r.objects[2].typ, okkeysig);
    EXPECT_EQ(r.objects[2].x, r.minx + 50);
    for (int n = 0; n < 5; ++n) {
        const Tobjectrecord &o = r.objects[n + 3];
        ASSERT_EQ(o.typ, oknote);
        EXPECT_EQ(o.x, r.minx + 60 + 20 * n);
        EXPECT_EQ(o.note.d, 4);
        // Beams join quavers in fours: objects 3 to 6 are linked 3-4-5-6, with 0 at both outer
        // ends. The fifth quaver, object 7, starts a new group alone and has 0 on both sides.
        EXPECT_EQ(o.note.b_lf, n % 4 == 0 ? 0 : n + 2) << n;
        EXPECT_EQ(o.note.b_rt, n < 3 ? n + 4 : 0) << n;
    }
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->nobj, 0);

    // A stave with objects gets no tune and no question.
    bool asked = false;
    // Records that it was called and would accept, so a tune written by mistake would show in the
    // object count too.
    randomtunechooser = [&asked](Trandomtune &) { return asked = true; };
    stave(300);
    session.currentstave = 2;
    window->FormKeyUp(Qt::Key_M, 1 | 4);
    EXPECT_FALSE(asked);
    EXPECT_EQ(score.staves[2]->nobj, 1);
}

TEST_F(Keyedits, SimpleTunesStayWithinTheirSteps)
{
    svtest::plainstave(score, 100);
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        // Emptied each round, so that the loop below reads one fresh tune with its notes from
        // object 3 on. The generator runs on between rounds from its fixed seed.
        score.staves[1]->nobj = 0;
        writerandomtune(score, 1, Trandomtune{32, 0, 0}, random);
        for (int k = 3; k <= score.staves[1]->nobj; ++k) {
            // The bounds work out as steps -14 to 6.
            EXPECT_GE(score.staves[1]->objects[k].note.p, -6 - 2 * 4);
            EXPECT_LE(score.staves[1]->objects[k].note.p, -6 + 3 * 4);
        }
    }
}

} // namespace
