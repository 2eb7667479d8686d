// The stave commands of the Stave menu and the stave pop-up: joins and
// braces, adding staves, the empty staves of one system, the octave marking
// and the pop-up's item states.
#include "windowfixture.h"

#include "layout/undorestore.h"
#include "model/notevalues.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "window/commands_stave.h"
#include "dialogs/form8va.h"

#include <QDialog>

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

namespace {

using namespace sv;

// Shared ground for the tests below. A typical test places staves from the top down, calls
// extents() and open(), sets session.currentstave to the stave the command is to act on, triggers
// the action and then reads the score, the undo journal and the recorded messages. Staves are
// numbered from 1 in the order they were placed.
class Stavecommands : public svtest::WindowTest {
protected:
    // The base fixture comes first because the steps after it work on its document. The journal is
    // open but holds no step when a test begins, so canundo() can show whether a refused command
    // left one behind.
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    // The two callbacks are not members of the fixture and would outlive it. A runner may hold
    // references to locals of a test, so they are cleared here too, which also covers a test that
    // an ASSERT ended early.
    void TearDown() override
    {
        askoctavemarking = nullptr;
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    QAction *item(const char *name) { return window->action(QString::fromLatin1(name)); }
    // A stave of music: clef, a crotchet and a closing barline.
    Tstaverecord &music(int y, bool join, const char *name = "")
    {
        Tstaverecord &r = stave(y, 1, join);
        svtest::note(r, 100, 0, 3);
        svtest::add(r, okbarline, 490, r.sy);
        r.sname = std::string(name);
        return r;
    }
    // Lacks the note and the barline that music() adds, which is what makes it count as empty for
    // the commands that delete empty staves.
    Tstaverecord &empty(int y, bool join, const char *name = "")
    {
        Tstaverecord &r = stave(y, 1, join);
        r.sname = std::string(name);
        return r;
    }
    // Emits the signal by hand, so the handlers that set the item states run without a menu being
    // shown. The ASSERT leaves only this helper; the calling test goes on after it.
    void popup()
    {
        QMenu *m = window->menu(QStringLiteral("pumstave"));
        ASSERT_NE(m, nullptr);
        Q_EMIT m->aboutToShow();
    }
};

TEST_F(Stavecommands, JoinSetsTheFlagAsOneUndoStepButNotOnTheLastStaveOfThePage)
{
    music(100, false);
    music(200, false);
    extents();
    open();

    // The refused case runs first, while the journal is still empty: a step left by an earlier
    // join would hide whether the refusal recorded one.
    session.currentstave = 2;
    item("acJoindown")->trigger();
    EXPECT_FALSE(score.staves[2]->join) << "the last stave on the page has nothing below to join";
    EXPECT_FALSE(canundo(doc.journal));
    EXPECT_FALSE(window->modified());

    session.currentstave = 1;
    item("acJoindown")->trigger();
    EXPECT_TRUE(score.staves[1]->join);
    EXPECT_TRUE(window->modified());
    // A single undo has to take the join back, so the command may not spread its change over
    // several steps.
    undolaststep(doc, session);
    EXPECT_FALSE(score.staves[1]->join);
}

TEST_F(Stavecommands, SeparateClearsTheGroupingThatCrossesTheCut)
{
    // Here c is the stave that is cut from the one below, number 2 of five. So c-1 is stave 1, c+1
    // is stave 3 and c+2 is stave 4.
    struct Case {
        bool bracebelowneighbour; // brace of stave c+2
        bool bracketabove;        // bracket of stave c-1
        bool wantbraceofnext;     // brace of c+1 afterwards
        bool wantbracket;         // bracket of c afterwards
    };
    // The cut runs between staves 2 and 3. In the first row nothing beyond them is grouped, so
    // both the brace of 3 and the bracket of 2 go. In the second, stave 4 is braced as well and
    // the brace of 3 survives. In the third, stave 1 is bracketed and stave 2 keeps its bracket.
    const Case cases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {false, true, false, true},
    };
    for (const Case &k : cases) {
        // Each case builds its page afresh. Stave zero has to exist before the first music() call,
        // so that the staves placed next are numbered from 1.
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = music(100, true);
        a.bracket = k.bracketabove;
        Tstaverecord &c = music(200, true);
        // The cut stave starts with all three marks. Its brace and brackdown must go in every
        // case, while its bracket depends on the stave above.
        c.brace = c.bracket = c.brackdown = true;
        Tstaverecord &n = music(300, true);
        n.brace = true;
        music(400, false).brace = k.bracebelowneighbour;
        music(500, false);
        extents();
        open();
        session.currentstave = 2;
        item("acnojoindown")->trigger();
        EXPECT_FALSE(score.staves[2]->join);
        EXPECT_FALSE(score.staves[2]->brace);
        EXPECT_FALSE(score.staves[2]->brackdown);
        EXPECT_EQ(score.staves[2]->bracket, k.wantbracket);
        EXPECT_EQ(score.staves[3]->brace, k.wantbraceofnext);
        EXPECT_TRUE(window->modified());
        // Drops the step this case recorded and opens the journal again, so that the next case
        // does not build on the history of a score that resetscore() replaces.
        resetundo(doc);
        undoopen(doc.journal);
    }

    // The first stave of the page keeps its bracket whatever is above it.
    resetscore(doc, session);
    createstavezero(score);
    Tstaverecord &first = music(100, true);
    first.bracket = true;
    music(200, false);
    extents();
    open();
    // Stave 1 has no bracketed stave of music above it, which in the cases before cost stave 2 its
    // bracket. The top stave is exempt from that rule, though its join is still cleared.
    session.currentstave = 1;
    item("acnojoindown")->trigger();
    EXPECT_TRUE(score.staves[1]->bracket);
    EXPECT_FALSE(score.staves[1]->join);
}

// A voice over a piano in two systems: cutting a stave from the one below
// takes away only the grouping the cut runs through.
TEST_F(Stavecommands, SeparatingLeavesTheBracesBelowTheCut)
{
    struct Case {
        uint16_t cut;
        // Entry 0 is unused, so that the index is the stave number.
        bool braces[7]; // brace of each stave afterwards, by stave number
    };
    // The systems are staves 1 to 3 and 4 to 6, and the brace of a stave reaches down to the next
    // one: the flag on 2 groups 2 and 3. Cutting below 1 or 4 therefore misses both braces, while
    // cutting below 2 runs through the first and leaves that on 5.
    const Case cases[] = {
        {1, {false, false, true, false, false, true, false}}, // voice from piano: the piano stays braced
        {4, {false, false, true, false, false, true, false}},
        {2, {false, false, false, false, false, true, false}}, // right hand from left hand: their brace goes
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.cut);
        loadfixture("voice-and-piano-key-change-plain.svq");
        ASSERT_EQ(score.stavecount, 6);
        // Confirms the braces before the cut, so that a brace found afterwards was kept by the
        // command and a missing one was removed by it.
        ASSERT_TRUE(score.staves[2]->brace && score.staves[5]->brace && !score.staves[3]->brace);
        session.currentstave = k.cut;
        item("acnojoindown")->trigger();
        EXPECT_FALSE(score.staves[k.cut]->join);
        for (uint16_t s = 1; s <= 6; ++s) EXPECT_EQ(score.staves[s]->brace, k.braces[s]) << "stave " << s;
    }
}

// The stave commands read the same wherever they are offered.
TEST_F(Stavecommands, StaveCommandsCarryTheirCaptions)
{
    music(100, true);
    music(200, false);
    extents();
    open();
    // Runs the pop-up's handlers before the captions are read, so the texts are compared as the
    // user would see them with the menu open.
    popup();
    const QMenu *menu = window->menu(QStringLiteral("pumstave"));
    const struct {
        const char *name, *caption;
        // True demands that the pop-up contains the item. False makes no demand, so it does not
        // check that the item is absent there.
        bool inpopup;
    } cases[] = {{"acDelstave", "Delete this stave", true},
                 {"acDelEmptyStaves", "Delete Empty Staves", false},
                 {"acFillSystem", "Insert Missing Staves", false},
                 {"acJoindown", "Join to stave below", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(item(c.name), nullptr);
        EXPECT_EQ(item(c.name)->text().toStdString(), c.caption);
        if (c.inpopup) EXPECT_TRUE(menu->actions().contains(item(c.name)));
    }
}

TEST_F(Stavecommands, BraceOnlyJoinedStaves)
{
    music(100, false);
    music(200, true);
    music(300, false);
    extents();
    open();
    session.currentstave = 1;
    item("acBracebelow")->trigger();
    EXPECT_FALSE(score.staves[1]->brace) << "no join, no brace";
    EXPECT_FALSE(canundo(doc.journal));
    session.currentstave = 2;
    item("acBracebelow")->trigger();
    EXPECT_TRUE(score.staves[2]->brace);
    item("acNobracebelow")->trigger();
    EXPECT_FALSE(score.staves[2]->brace);
    // Brace and no brace are separate steps: one undo takes back the removal and leaves the brace
    // that the earlier command set.
    undolaststep(doc, session);
    EXPECT_TRUE(score.staves[2]->brace);
}

TEST_F(Stavecommands, AddNewStaveAboveAndBelowIsOneUndoStep)
{
    music(100, false, "Flute");
    music(300, false, "Oboe");
    extents();
    open();
    struct Case {
        const char *item;
        uint16_t cursor;
        uint16_t added; // the new stave's number
    };
    // Both commands must open the same gap. Below stave 1 and above stave 2 each make the new
    // stave number 2 and push Oboe to 3. The second case runs on the score that the first one's
    // undo restored.
    for (const Case k : {Case{"NewstaveBelow", 1, 2}, Case{"NewstaveAbove", 2, 2}}) {
        session.currentstave = k.cursor;
        item(k.item)->trigger();
        ASSERT_EQ(score.stavecount, 3) << k.item;
        EXPECT_EQ(score.staves[k.added]->nobj, 0) << k.item;
        EXPECT_EQ(std::string(score.staves[1]->sname), "Flute");
        EXPECT_EQ(std::string(score.staves[3]->sname), "Oboe");
        EXPECT_TRUE(window->modified());
        undolaststep(doc, session);
        EXPECT_EQ(score.stavecount, 2) << k.item;
    }
}

TEST_F(Stavecommands, AStaveAddedAboveASystemHeadsItWithTheBarlinesAndTempoMarks)
{
    // Voice and piano: the voice heads the system and carries its marks.
    Tstaverecord &voice = music(100, true, "Voice");
    svtest::add(voice, oktempo, 60, voice.sy - 30);
    music(200, true, "Piano");
    music(300, false, "Piano");
    extents();
    open();
    session.currentstave = 1;
    item("NewstaveAbove")->trigger();
    ASSERT_EQ(score.stavecount, 4);
    // Counts the objects of one kind on a stave. Objects are numbered from 1, so the loop includes
    // nobj itself.
    auto count = [this](int s, uint8_t kind) {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) n += score.staves[s]->objects[k].typ == kind;
        return n;
    };
    // The new stave is now 1 and the voice has moved down to 2. The marks must be moved, not
    // copied: one barline and one tempo mark above, none left on the voice.
    EXPECT_EQ(count(1, okbarline), 1);
    EXPECT_EQ(count(1, oktempo), 1);
    EXPECT_EQ(count(2, okbarline), 0);
    EXPECT_EQ(count(2, oktempo), 0);
    EXPECT_EQ(std::string(score.staves[2]->sname), "Voice");
    undolaststep(doc, session);
    ASSERT_EQ(score.stavecount, 3);
    EXPECT_EQ(count(1, oktempo), 1);
}

TEST_F(Stavecommands, DeleteEmptyStavesInSystemRefusesTheFirstSystemAndDeletesElsewhere)
{
    music(100, true, "A");
    empty(150, false, "B");
    music(300, true, "A");
    empty(350, false, "B");
    extents();
    open();
    // No answer is waiting, so the message expected next has to be a plain refusal rather than a
    // question that the test has answered.
    hooks.answers.clear();
    session.currentstave = 1;
    item("miDeleteemptystaves2")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Remove empty staves");
    EXPECT_EQ(score.stavecount, 4);
    EXPECT_FALSE(canundo(doc.journal));

    hooks.messages.clear();
    session.currentstave = 3;
    item("miDeleteemptystaves2")->trigger();
    EXPECT_EQ(score.stavecount, 3);
    // Stave 3 was joined to the empty stave that has gone. It is now the last of its system, and a
    // join left set would tie it to whatever comes below.
    EXPECT_FALSE(score.staves[3]->join);
    undolaststep(doc, session);
    EXPECT_EQ(score.stavecount, 4);
}

TEST_F(Stavecommands, InsertEmptyStavesInSystemFillsFromTheFirstSystemOrListsStrangers)
{
    music(100, true, "Violin");
    music(150, true, "Viola");
    music(200, false, "Cello");
    music(400, true, "Violin");
    music(450, false, "Cello");
    extents();
    open();
    // Stave 4 heads the second system, which lacks the Viola between Violin and Cello. The missing
    // stave therefore becomes number 5 and Cello moves to 6.
    session.currentstave = 4;
    item("miInsertemptystaves")->trigger();
    ASSERT_EQ(score.stavecount, 6);
    EXPECT_EQ(std::string(score.staves[5]->sname), "Viola");
    // No time signature: the bar lasts the crotchet the others play, and so
    // does the new stave's rest.
    std::vector<double> rests;
    // A full-bar rest is entered as 0.0 and any other rest by its duration, with a crotchet as
    // 1.0. The single expected 1.0 thus shows that there is one rest, that it lasts a crotchet and
    // that it is not a full-bar rest.
    for (int k = 1; k <= score.staves[5]->nobj; ++k)
        if (const Tobjectrecord &o = score.staves[5]->objects[k]; o.typ == oknote && o.note.rest)
            rests.push_back(objectisfullbarrest(score, o) ? 0.0 : noteduration(o.note, true));
    EXPECT_EQ(rests, std::vector<double>{1.0});
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().text, "One empty stave inserted.");
    undolaststep(doc, session);
    EXPECT_EQ(score.stavecount, 5);

    // A name that the first system lacks: nothing inserted, the name listed.
    score.staves[5]->sname = std::string("Harp");
    // The undo has brought Cello back to number 5, so it is Cello that now bears the strange name.
    // The earlier report is cleared so that the count below covers this run alone.
    hooks.messages.clear();
    item("miInsertemptystaves")->trigger();
    EXPECT_EQ(score.stavecount, 5);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Inserting empty staves in system");
    EXPECT_NE(hooks.messages[0].text.find("first:\n\n\"Harp\""), std::string::npos) << hooks.messages[0].text;
}

TEST_F(Stavecommands, StavePopupStates)
{
    // System 1 of two staves, system 2 of two, system 3 of one.
    music(100, true, "A");
    music(150, false, "B");
    music(300, true, "A");
    music(350, false, "B");
    music(500, false, "A");
    extents();
    open();
    struct Case {
        uint16_t cursor;
        bool firstup, lastdown, join, separate, insert, deleteempty;
    };
    // Staves 1 and 3 are joined, so they offer separating; stave 4 is unjoined with a stave below
    // and offers joining; stave 5 ends the page and offers neither. Inserting is offered on stave
    // 5 alone, whose system has one stave against the first system's two. Deleting stays enabled
    // in the first system, where the command itself answers with a message.
    const Case cases[] = {
        {1, false, true, false, true, false, true},
        {3, true, false, false, true, false, true},
        {4, true, false, true, false, false, true},
        {5, false, false, false, false, true, false},
    };
    for (const Case &k : cases) {
        session.currentstave = k.cursor;
        popup();
        EXPECT_EQ(item("acMoveFirstUp")->isEnabled(), k.firstup) << k.cursor;
        EXPECT_EQ(item("acMoveLastDown")->isEnabled(), k.lastdown) << k.cursor;
        EXPECT_EQ(item("acJoindown")->isEnabled(), k.join) << k.cursor;
        EXPECT_EQ(item("acnojoindown")->isEnabled(), k.separate) << k.cursor;
        EXPECT_EQ(item("miInsertemptystaves")->isEnabled(), k.insert) << k.cursor;
        EXPECT_EQ(item("miDeleteemptystaves2")->isEnabled(), k.deleteempty) << k.cursor;
    }
    // Stave 2 ends the first system, which is what the page break needs. It is not joined to stave
    // 3, so both brace items are off.
    session.currentstave = 2;
    popup();
    EXPECT_TRUE(item("miPageBreakAfter")->isEnabled());
    EXPECT_TRUE(item("acBracebelow")->isEnabled() == false && item("acNobracebelow")->isEnabled() == false);
    // The handler writes the density into the caption itself. Only the two ends of the text are
    // compared, so the figure may change with the layout.
    EXPECT_TRUE(item("mistavestatistics")->text().startsWith(QStringLiteral("System density ")));
    EXPECT_TRUE(item("mistavestatistics")->text().endsWith(QStringLiteral("%")));
    session.currentstave = 1;
    popup();
    EXPECT_FALSE(item("miPageBreakAfter")->isEnabled()) << "only the last stave of a system";
}

TEST_F(Stavecommands, OctaveMarkingIsAskedForThenPlaced)
{
    music(100, false);
    extents();
    open();
    session.focusstave = 1;
    window->rightclickx = 150;
    const int before = score.staves[1]->nobj;
    int asked = 0;
    int answer = QDialog::Rejected;
    // Takes the place of showing the form. It captures by reference, so changing answer later
    // changes what the same runner returns. The form must open at a shift of 1 with jog on; the
    // shift is then set to 2 before the answer is given, which on Cancel must have no effect.
    TMDIChild::dialogrunner = [&](QDialog &d) {
        ++asked;
        if (auto *form = dynamic_cast<Tform8va *>(&d)) {
            EXPECT_EQ(form->octaveshift(), 1);
            EXPECT_TRUE(form->jog());
            form->setoctaveshift(2);
        }
        return answer;
    };
    item("ac8va")->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(score.staves[1]->nobj, before) << "Cancel places nothing";
    EXPECT_FALSE(window->modified());

    // The same form is now accepted, reached through the other menu item. The messages are cleared
    // so that the explanation of the short line is counted for this placing alone.
    answer = QDialog::Accepted;
    hooks.messages.clear();
    item("mi8vahere")->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_GT(score.staves[1]->nobj, before);
    EXPECT_TRUE(window->modified());
    ASSERT_EQ(hooks.messages.size(), 1u) << "the short line is explained once";
    EXPECT_EQ(hooks.messages[0].text,
              "The length of the line marking the octave section has been set to only a short distance.\n\nTo "
              "extend or contract it just drag the right-hand end (the normal way of extending a line). It's a good "
              "idea to press Shift as you do so because this will keep the end at the same height.");
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->nobj, before);
    // The runner refers to asked and answer, which end with this test.
    TMDIChild::dialogrunner = nullptr;
}

TEST_F(Stavecommands, OctaveMarkingGoesWhereThePressWasWhateverTheHoverDoesMeanwhile)
{
    music(100, false);
    music(200, false);
    extents();
    open();
    // The focus the pointer's hover leaves while the form is open: over
    // nothing, or over an object of the other stave.
    const struct {
        int hovered;
        int32_t pressx;
    } cases[] = {{-1, 150}, {1, 300}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hovered);
        session.focusstave = 2;
        window->rightclickx = c.pressx;
        // Counted anew for each case, because the second one adds to the marking that the first
        // left on stave 2.
        const int before1 = score.staves[1]->nobj, before2 = score.staves[2]->nobj;
        // Moves the focus while the form is open, as the hover would. A command that read the
        // focus after the form closed would place the marking on stave 1, or find no stave at all.
        TMDIChild::dialogrunner = [this, &c](QDialog &) {
            session.focusstave = c.hovered;
            return int(QDialog::Accepted);
        };
        item("mi8vahere")->trigger();
        EXPECT_EQ(score.staves[1]->nobj, before1);
        // A marking is two objects, the sign and its line.
        EXPECT_EQ(score.staves[2]->nobj, before2 + 2);
        bool sign = false;
        for (int k = 1; k <= score.staves[2]->nobj; ++k) {
            const Tobjectrecord &o = score.staves[2]->objects[k];
            // The sign stands 10 to the right of the press: at 160 for the press at 150, and at
            // 310 for the one at 300.
            sign = sign || (o.typ == oksymbol && o.sy == 146 && o.x == c.pressx + 10);
        }
        EXPECT_TRUE(sign) << "the sign starts at the press";
    }
}

// The Add menu has no right-click to go by: the marking starts at the
// insertion cursor of the cursor stave, not at the page's left edge of the
// stave the pointer last hovered.
TEST_F(Stavecommands, OctaveMarkingFromTheAddMenuStartsAtTheInsertionCursor)
{
    music(100, true);
    music(200, false);
    extents();
    open();
    // Everything a right-click would supply points the wrong way: the hovered stave is 1 and the
    // click position is 0. The marking must come from stave 2 and cursorx 300 instead.
    session.focusstave = 1;
    window->rightclickx = 0;
    session.currentstave = 2;
    session.cursorx = 300;
    const int before1 = score.staves[1]->nobj, before2 = score.staves[2]->nobj;
    TMDIChild::dialogrunner = [](QDialog &) { return int(QDialog::Accepted); };
    item("ac8va")->trigger();
    EXPECT_EQ(score.staves[1]->nobj, before1);
    ASSERT_EQ(score.staves[2]->nobj, before2 + 2);
    // Starting at -1 makes a missing sign or line fail the comparison below.
    int signx = -1, linex = -1;
    for (int k = 1; k <= score.staves[2]->nobj; ++k) {
        const Tobjectrecord &o = score.staves[2]->objects[k];
        if (o.typ == oksymbol && o.sy == 146) signx = o.x;
        if (o.typ == okline) linex = o.x;
    }
    EXPECT_EQ(signx, 310);
    EXPECT_EQ(linex, 320);
}

TEST_F(Stavecommands, PlaceItemsFollowTheCursorStaveType)
{
    music(100, false);
    music(200, false).stype = 2;
    extents();
    open();
    // Stave 2 comes first, so the items are seen disabled and the second pass then proves that
    // they are enabled again.
    for (uint16_t s : {2, 1}) {
        session.currentstave = s;
        enableplaceitems(*window);
        for (const char *name : {"PlaceClef", "PlaceTimeSignature", "PlaceKeysignature", "miAddTempo"})
            EXPECT_EQ(item(name)->isEnabled(), s == 1) << name;
    }
}

// Voice and piano with its second system on page 2 while page 1 is shown:
// Append new system turns to the last page, where the system goes, and the
// frame's page tabs follow; a system that no longer fits there starts page 3.
TEST_F(Stavecommands, AppendedSystemIsShownOnItsPage)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    // Lifts the second system by 390 along with moving it to page 2, which leaves room beneath it
    // for the system to be appended.
    for (uint16_t s = 4; s <= 6; ++s) {
        shiftstave(score, s, -390);
        score.staves[s]->pagen = 2;
    }
    score.scorepagecount = 2;
    window->gotopage(1, true);
    ASSERT_EQ(window->shownpage, 1);
    // Forgets the pages shown while setting up, so that what is recorded from here on comes from
    // the command.
    hooks.pagesshown.clear();

    item("AppendNewSystem")->trigger();
    // A new system repeats the three staves, so it takes numbers 7 to 9. Stave 7 must lie below
    // the lowest extent of stave 6 and also receive the cursor.
    ASSERT_EQ(score.stavecount, 9);
    EXPECT_EQ(score.staves[7]->pagen, 2);
    EXPECT_GT(score.staves[7]->sy, score.staves[6]->maxy);
    EXPECT_EQ(window->shownpage, 2);
    EXPECT_EQ(session.currentstave, 7);
    ASSERT_FALSE(hooks.pagesshown.empty());
    EXPECT_EQ(hooks.pagesshown.back(), 2);

    // Appended until page 2 is full: the next asks for a new page.
    hooks.answers.push_back(mryes);
    // The Yes has to be queued before the question comes up inside a trigger. The loop ends at the
    // first message, and the limit of 8 keeps it from running on if page 2 never fills.
    for (int i = 0; i < 8 && hooks.messages.empty(); ++i) item("AppendNewSystem")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "No room on this page for another system of this size.\n\nStart new page?");
    // The last stave belongs to the system that did not fit, and three staves back is the end of
    // the system before it. Their pages, 3 and 2, show that just the new system went to the new
    // page.
    const uint16_t last = score.stavecount;
    EXPECT_EQ(score.staves[last]->pagen, 3);
    EXPECT_EQ(score.staves[last - 3]->pagen, 2);
    EXPECT_EQ(window->shownpage, 3);
    EXPECT_EQ(hooks.pagesshown.back(), 3);
}

} // namespace
