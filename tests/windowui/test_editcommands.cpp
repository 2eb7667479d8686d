// The Edit commands of the score window: Undo from the menu, Ctrl+Z and
// Alt+Backspace after a confirmation, its item enabled exactly when a step
// can be undone; the Delete key on the object under the pointer and the
// deletion of the selection, each one step that Undo takes back.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "editfixture.h"
#include "menushown.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "documents/readwrite.h"
#include "layout/barnumbers.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/pointerstate.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/staves.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "window/keymap.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <string>

namespace {

using namespace sv;
using svtest::add;
using svtest::note;

// Drives the score window with synthetic key and mouse events and triggered actions, then checks
// the stave objects, the modified flag and the undo journal. A test fills its staves first and
// calls open() afterwards, which builds the window on the shared document and session. Many tests
// keep the saved text from before an edit and expect the same text after Undo. The hooks record
// the messages shown and supply scripted answers to them. Stave objects count from 1 and the clef
// comes first, so the first note or accidental is object 2.
class Editcommands : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;

    void SetUp() override
    {
        svtest::reseteditstate(doc, session, 1);
    }
    void TearDown() override
    {
        // The window goes first, while the document and session it works on are still whole; the
        // resets after it empty them.
        w.reset();
        suppressedmessages.reset();
        resetundo(doc);
        resetdrawstate();
        resetscore(doc, session);
    }
    Tstaverecord &stave(int sy, bool join = false) { return svtest::pagestave(score, sy, join); }
    void open() { svtest::openeditwindow(owneddocument, ownedsession, w); }
    // The score as text, for comparing before and after an edit. What comes before the first
    // "SCORE 1 of" is cut off, so differences there do not count; without that mark the whole text
    // is returned.
    std::string saved()
    {
        const std::string text = writepreparedscoretext(score, "a.svq", Tsavescope::whole(score));
        const size_t at = text.find("SCORE 1 of");
        return at == std::string::npos ? text : text.substr(at);
    }
    void key(QEvent::Type type, int k, Qt::KeyboardModifiers mods, const QString &text = {})
    {
        QKeyEvent e(type, k, mods, text);
        // sendEvent delivers before it returns, so the event can live on the stack and a test can
        // check the result on its next line.
        QCoreApplication::sendEvent(w.get(), &e);
    }
    void type(int k, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        key(QEvent::KeyPress, k, mods, text);
        key(QEvent::KeyRelease, k, mods, text);
    }
    // Takes lower-case a to z only, since Qt numbers its letter keys in sequence: 'c' gives Key_A
    // + 2, which is Key_C.
    void letter(char c) { type(Qt::Key_A + (c - 'a'), QString(QChar(c))); }
    // The pointer over a page point, as the window system moves it.
    void pointat(int x, int y)
    {
        // The real cursor is moved too, for code that asks QCursor where the pointer is; the event
        // sent by hand brings the move to the image at once, without waiting for the event loop.
        const QPointF global = w->MainImage->mapToGlobal(QPointF(x, y));
        QCursor::setPos(global.toPoint());
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->MainImage, &e);
    }
    QAction *undoitem() const { return w->action(QStringLiteral("Undo1")); }
    bool asked(int ident) const
    {
        // Compares the whole text with the string table's entry, so a message that merely contains
        // it does not count.
        for (const Tmessagerequest &m : hooks.messages)
            if (m.text == loadstr(ident)) return true;
        return false;
    }
};

TEST_F(Editcommands, UndoTakesBackTheLastNoteAfterTheConfirmation)
{
    Tstaverecord &r = stave(100);
    add(r, okclef, 30, 100).clef.clef = cleftreble;
    open();
    EXPECT_FALSE(svtest::shownenabled(undoitem())) << "nothing to undo yet";
    letter('c');
    // The letter only starts a note; Space stores it in the stave, which makes it a step that can
    // be undone.
    type(Qt::Key_Space, " ");
    letter('e');
    type(Qt::Key_Space, " ");
    ASSERT_EQ(r.nobj, 3);
    // The pitch counts staff steps: the C is 1, so the E two steps above it is 3.
    ASSERT_EQ(r.objects[3].note.p, 3);
    ASSERT_EQ(undoitem(), w->acUndo) << "the menu item is the Undo command";
    EXPECT_TRUE(svtest::shownenabled(undoitem()));
    // Cleared so that the check after the undo proves that Undo itself marks the score as changed.
    w->setmodified(false);

    undoitem()->trigger();
    EXPECT_TRUE(asked(719)) << "the user confirms first";
    ASSERT_EQ(r.nobj, 2) << "the second note is gone";
    EXPECT_EQ(r.objects[2].typ, oknote);
    EXPECT_EQ(r.objects[2].note.p, 1) << "the first one, the C, stays";
    EXPECT_TRUE(w->modified());
    EXPECT_TRUE(svtest::shownenabled(undoitem()));

    undoitem()->trigger();
    EXPECT_EQ(r.nobj, 1);
    EXPECT_FALSE(svtest::shownenabled(undoitem()));
    // The key still reaches the command, which says there is nothing left.
    hooks.messages.clear();
    // The item is disabled by now and triggering a disabled QAction does nothing, so the key
    // events go to the window instead. Character 26 is the text Ctrl+Z carries, Z being the 26th
    // letter.
    key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
    key(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
    EXPECT_TRUE(asked(981));
    EXPECT_EQ(r.nobj, 1);
}

TEST_F(Editcommands, UndoCancelledChangesNothing)
{
    Tstaverecord &r = stave(100);
    add(r, okclef, 30, 100).clef.clef = cleftreble;
    open();
    letter('g');
    type(Qt::Key_Space, " ");
    const std::string before = saved();
    // Answers the confirmation with Cancel. The step must then stay in the journal, still there to
    // be undone.
    hooks.answers.push_back(mrcancel);
    w->acUndo->trigger();
    EXPECT_TRUE(asked(719));
    EXPECT_EQ(saved(), before);
    EXPECT_TRUE(canundo(doc.journal));
}

// Ctrl+Z is undo however the two keys are let go; Alt+Backspace is its shortcut.
TEST_F(Editcommands, CtrlZUndoesWhicheverKeyIsReleasedFirst)
{
    Tstaverecord &r = stave(100);
    add(r, okclef, 30, 100).clef.clef = cleftreble;
    open();
    EXPECT_EQ(w->acUndo->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Backspace));
    // Each round stores a D and undoes it, so the second round starts from the clef alone like the
    // first.
    for (const bool ctrlfirst : {false, true}) {
        SCOPED_TRACE(ctrlfirst ? "Ctrl let go first" : "Z let go first");
        letter('d');
        type(Qt::Key_Space, " ");
        ASSERT_EQ(r.nobj, 2);
        key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
        if (ctrlfirst) {
            key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
            // With Ctrl already up, this release looks just like that of a plain Z, the key that
            // starts a rest. The window has to remember that the press came with Ctrl.
            key(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
        } else {
            key(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
            key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        }
        EXPECT_FALSE(session.inserting) << "no rest started";
        EXPECT_EQ(r.nobj, 1) << "the note is undone";
    }
    // A plain Z still starts a rest.
    type(Qt::Key_Z, QStringLiteral("z"));
    EXPECT_TRUE(session.inserting);
    EXPECT_EQ(r.nobj, 1) << "the pending rest stays out of the stave";
    EXPECT_TRUE(session.inserttemplate.note.rest);
}

TEST_F(Editcommands, UndoItemFollowsTheJournalThePendingNoteAndTheMode)
{
    Tstaverecord &r = stave(100);
    add(r, okclef, 30, 100).clef.clef = cleftreble;
    open();
    EXPECT_FALSE(svtest::shownenabled(w->acUndo));
    letter('c');
    EXPECT_FALSE(svtest::shownenabled(w->acUndo)) << "nothing stored yet";
    type(Qt::Key_Space, " ");
    EXPECT_TRUE(svtest::shownenabled(w->acUndo));
    letter('d');
    EXPECT_FALSE(svtest::shownenabled(w->acUndo)) << "a note is pending";
    // Escape drops the pending D, and the stored C can be undone again.
    type(Qt::Key_Escape);
    EXPECT_TRUE(svtest::shownenabled(w->acUndo));
    w->setmode(emtext);
    EXPECT_FALSE(svtest::shownenabled(w->acUndo)) << "Undo is a Music command";
    w->setmode(emmusic);
    EXPECT_TRUE(svtest::shownenabled(w->acUndo));
    // Pending, the command does nothing even when reached.
    letter('e');
    const int before = r.nobj;
    w->acUndo->trigger();
    EXPECT_EQ(r.nobj, before);
    // No confirmation either: the command stops before it asks, and the pending note is left
    // alone.
    EXPECT_FALSE(asked(719));
}

TEST_F(Editcommands, DeleteKeyRemovesTheNoteUnderThePointerWithItsAccidental)
{
    Tstaverecord &r = stave(100);
    add(r, okclef, 30, 100).clef.clef = cleftreble;              // 1
    Tobjectrecord &acc = add(r, okaccidental, 130, 100);         // 2
    acc.acc.ap = 1;
    acc.acc.atyp = 1;
    acc.sy = accidentalcodeglyph(1);
    // nalink holds the accidental's object number on the same stave, which is how deleting note 3
    // finds object 2 to take with it. The note at 250 then moves down from 4 to 2.
    note(r, 150, 1, 3).note.nalink = 2;                          // 3
    note(r, 250, 3, 3);                                          // 4
    open();
    const std::string before = saved();
    // The layout may draw the head away from the note's x, so the pointer aims at headx and falls
    // back to 150 when that is zero.
    const int headx = r.objects[3].note.headx ? r.objects[3].note.headx : 150;

    pointat(450, 300); // nothing there
    type(Qt::Key_Delete);
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(canundo(doc.journal));

    pointat(headx, r.objects[3].y);
    ASSERT_EQ(session.focusobject, 3) << "the note is under the pointer";
    w->setmodified(false);
    type(Qt::Key_Delete);
    ASSERT_EQ(r.nobj, 2) << "the note and its sharp are gone";
    EXPECT_EQ(r.objects[2].typ, oknote);
    EXPECT_EQ(r.objects[2].x, 250);
    EXPECT_EQ(session.focusobject, -1);
    EXPECT_FALSE(w->session().focusopen);
    EXPECT_TRUE(w->modified());
    EXPECT_TRUE(svtest::shownenabled(w->acUndo));
    w->acUndo->trigger();
    EXPECT_EQ(saved(), before) << "one step takes it all back";
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Editcommands, DeletingABeamedQuaverCutsItsNeighboursBeams)
{
    Tstaverecord &r = stave(100);
    add(r, okclef, 30, 100).clef.clef = cleftreble; // 1
    for (int i = 0; i < 3; ++i) {
        Tobjectrecord &n = note(r, 150 + 40 * i, 1, 4); // 2, 3, 4
        n.note.s = 0;
        // The links are object numbers, with 0 for none. The three quavers, objects 2, 3 and 4,
        // get left links 0, 2, 3 and right links 3, 4, 0.
        n.note.b_lf = uint8_t(i == 0 ? 0 : i + 1);
        n.note.b_rt = uint8_t(i == 2 ? 0 : i + 3);
    }
    open();
    const std::string before = saved();
    // Sets the focus by hand on the middle quaver, in place of a pointer move.
    session.focusstave = 1;
    session.focusobject = 3;
    w->session().focusopen = true;
    w->action(QStringLiteral("acDelFocusobject"))->trigger();
    ASSERT_EQ(r.nobj, 3);
    EXPECT_EQ(r.objects[2].note.b_rt, 0) << "the first quaver loses its beam on";
    EXPECT_EQ(r.objects[3].note.b_lf, 0) << "the last one its beam back";
    // The last quaver, made at 150 + 2 * 40 = 230, has moved down from object 4 to 3.
    EXPECT_EQ(r.objects[3].x, 230);
    w->acUndo->trigger();
    EXPECT_EQ(saved(), before);
}

TEST_F(Editcommands, DeletingTheSelectionIsOneStepAndEndsSelecting)
{
    Tstaverecord &a = stave(100, true);
    add(a, okclef, 30, 100).clef.clef = cleftreble;
    note(a, 150, 1, 3);
    note(a, 250, 2, 3);
    Tstaverecord &b = stave(200);
    add(b, okclef, 30, 200).clef.clef = clefbass;
    note(b, 150, -1, 3);
    note(b, 250, -2, 3);
    open();
    const std::string before = saved();
    w->setmode(emselecting);
    // A different object on each stave: the note at 150 on the first, the one at 250 on the
    // second. A deletion that used one object number for both staves would leave the wrong note
    // behind.
    selectobject(session, 1, 2);
    selectobject(session, 2, 3);
    QAction *del = w->action(QStringLiteral("acDeleteBlk"));
    ASSERT_TRUE(del);
    EXPECT_TRUE(w->toolbarblockactions->actions().contains(del)) << "a button of the Selecting tool bar";
    del->trigger();
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(session.selectioncount, 0);
    ASSERT_EQ(a.nobj, 2);
    EXPECT_EQ(a.objects[2].x, 250);
    ASSERT_EQ(b.nobj, 2);
    EXPECT_EQ(b.objects[2].x, 150);
    EXPECT_TRUE(w->modified());
    w->acUndo->trigger();
    EXPECT_EQ(saved(), before) << "both staves come back with one undo";
    // An empty journal after a single undo shows that both staves were stored as one step.
    EXPECT_FALSE(canundo(doc.journal));
}

// The Delete key takes what the user marked: the selection first, else the
// object picked last, when the pointer has moved off it.
TEST_F(Editcommands, DeleteKeyRemovesTheSelectionOrThePickedObject)
{
    Tstaverecord &a = stave(100, true);
    add(a, okclef, 30, 100).clef.clef = cleftreble;
    note(a, 150, 1, 3);
    note(a, 250, 2, 3);
    note(a, 350, 3, 3);
    open();
    const std::string before = saved();
    pointat(450, 300); // nothing under the pointer
    w->setmode(emselecting);
    selectobject(session, 1, 2);
    type(Qt::Key_Delete);
    EXPECT_EQ(session.editmode, emmusic);
    ASSERT_EQ(a.nobj, 3) << "the selected note is gone";
    EXPECT_EQ(a.objects[2].x, 250);

    session.focusstave = 1;
    // With the note at 150 gone, object 3 is the one that stood at 350, so 250 is again what
    // remains.
    session.focusobject = 3;
    w->session().focusopen = true;
    type(Qt::Key_Delete);
    ASSERT_EQ(a.nobj, 2) << "the picked note is gone";
    EXPECT_EQ(a.objects[2].x, 250);
    // Two deletions made two steps, so it takes two undos to reach the first text.
    w->acUndo->trigger();
    w->acUndo->trigger();
    EXPECT_EQ(saved(), before);
}

// A key that changes the focus note is one edit: the score is marked, and
// one undo gives it back as it was.
TEST_F(Editcommands, FocusNoteKeysAreEachOneUndoableEdit)
{
    Tstaverecord &r = stave(100);
    add(r, okclef, 30, 100).clef.clef = cleftreble;
    note(r, 150, 1, 3);
    note(r, 250, 1, 4);
    open();
    const std::string before = saved();
    for (const char c : {'s', '.', 'j', '\'', '5', '%'}) {
        SCOPED_TRACE(std::string(1, c));
        session.focusstave = 1;
        session.focusobject = 2;
        w->session().focusopen = true;
        // The insert template is made equal to the focus note, so each key starts from the same
        // note and template whatever the key before it did.
        session.inserttemplate = r.objects[2];
        w->setmodified(false);
        // Letters and 5 get their Qt key codes, 's' being Key_A + 18; the other characters go as
        // Key_unknown, so the window can tell them by their text alone.
        type(c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : c == '5' ? Qt::Key_5 : Qt::Key_unknown, QString(QChar(c)));
        EXPECT_NE(saved(), before) << "the key changed the note";
        EXPECT_TRUE(w->modified());
        EXPECT_TRUE(svtest::shownenabled(w->acUndo));
        w->acUndo->trigger();
        EXPECT_EQ(saved(), before);
        // Nothing left after one undo means that the key stored exactly one step, and the next key
        // starts from the unchanged score.
        EXPECT_FALSE(canundo(doc.journal));
    }
}

} // namespace
