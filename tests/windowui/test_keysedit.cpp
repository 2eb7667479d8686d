// The keys that finish, move and reshape what is typed: completion of
// barlines, signatures and notes into bars, the beam key, the length keys
// on a beamed focus note, accidentals and clefs made pending, and the
// pending note moved by octaves.
#include "layout/drawprep.h"
#include "model/extents.h"
#include "../support/scoretest.h"
#include "keyfixture.h"

#include "../support/scriptedhooks.h"
#include "layout/undorestore.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/presets.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace sv;

// The fixture builds a document with two staves, at y 100 and y 200, the upper one with its join
// flag set, and opens a window on it. The tests drive the window through real key events and read
// the results from score and session. Staves and objects are both counted from 1 throughout.
class Keysedit : public svtest::Scoretest {
protected:
    // Declared before the window, so it is destroyed after it. It supplies the answers to
    // questions and keeps the messages and flashes; messages pile up over a whole test, so their
    // indices do too.
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        userlevel = 1;
        createsuppressedmessages();
        stave(100, true);
        stave(200, false);
        svtest::openkeywindow(owneddocument, ownedsession, w);
    }
    void TearDown() override
    {
        // The window goes first, because the undo journal, the score and the session it works on
        // are reset in the steps below.
        w.reset();
        resetundo(doc);
        suppressedmessages.reset();
        resetdrawstate();
        resetscore(doc, session);
    }
    Tstaverecord &stave(int32_t y, bool join)
    {
        Tstaverecord &r = svtest::plainstave(score, y);
        r.join = join;
        return r;
    }
    Tobjectrecord &add(uint16_t s, uint8_t kind, int16_t x)
    {
        Tstaverecord &r = *score.staves[s];
        // The count is raised before it is used as an index, since slot 1 holds the first object.
        // The reference returned points into the stave's own array, so it names a slot: once an
        // edit removes or moves objects, it may show a different one.
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectkind(o, kind);
        o.x = x;
        o.y = r.sy;
        return o;
    }
    Tobjectrecord &note(uint16_t s, int16_t x, int8_t p, uint8_t d = 3)
    {
        Tobjectrecord &o = add(s, oknote, x);
        o.note.p = p;
        o.note.d = d;
        o.note.s = 0;
        o.note.naccid = int8_t(naccidnone);
        // One step of pitch is 4 units upward: p 6 on the stave at 100 gives y 76, and p -4 gives
        // 116. The length d is one less than the digit key that sets it, so the default 3 is what
        // the 4 key gives.
        o.y = score.staves[s]->sy - 4 * p;
        return o;
    }
    // Sends both halves of a keystroke, because the window acts on both: digits and signs work as
    // characters on the press, while note letters, Backspace and the arrows work on the release.
    // sendEvent delivers at once, so the outcome can be checked as soon as this returns.
    void type(int key, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(w.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(w.get(), &release);
    }
    // The key code is found from the capital letter, 'c' giving Key_A + 2, while the text keeps
    // the case it was given and no Shift is reported.
    void letter(char c) { type(Qt::Key_A + (std::toupper(c) - 'A'), QString(QChar(c))); }
    // The same record serves two purposes: it is the object being inserted, and, in the tests that
    // open a focus, a copy of the focus object.
    Tobjectrecord &pending() { return session.inserttemplate; }
};

// The pending object is the session's alone: making it, showing it and
// drawing the page leave every stave as it was; Enter stores it as one undo
// step, which takes the score back to what it was.
TEST_F(Keysedit, PendingObjectsStayOutOfTheScoreUntilStored)
{
    note(1, 150, 0, 4);
    note(2, 150, 2, 4);
    writebacklayout(score, session); // the layout marks the notes as ones that can take a beam
    w->drawall(1);
    // Takes an image of each stave, to be compared later with another set taken the same way.
    auto images = [&] {
        std::vector<std::unique_ptr<Tstaveimage>> all;
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            all.push_back(std::make_unique<Tstaveimage>());
            staveimage(*score.staves[s], *all.back());
        }
        return all;
    };
    // Compares byte for byte, so a change in any field held in the image counts, not just those a
    // test thinks of. A different number of staves is unequal from the start.
    auto same = [](const auto &a, const auto &b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp(a[i].get(), b[i].get(), sizeof(Tstaveimage)) != 0) return false;
        return true;
    };
    // Here receiving is the stave that gets the object on Enter. It differs from the cursor stave
    // for the barline, which is typed on stave 2 and stored on stave 1.
    struct Case {
        const char *name;
        std::function<void()> make;
        uint8_t kind;
        uint16_t receiving;
    };
    const Case cases[] = {
        {"a note beamed back",
         [&] {
             // The typed note gets the same length as the one standing at x 150 on stave 2, so
             // that Backspace has a partner to beam it back to.
             defaultnote.d = 4;
             defaultnote.s = 0;
             letter('e');
             type(Qt::Key_Backspace, "\b");
         },
         oknote, 2},
        {"a clef", [&] { w->pendingclef(); }, okclef, 2},
        {"a barline", [&] { type(Qt::Key_Slash, "/"); }, okbarline, 1},
    };
    // The cases share one score. Each ends by undoing its insertion, so the next one starts from
    // the same staves, and each takes its own images before touching a key.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.currentstave = 2;
        session.cursorx = 250;
        const auto before = images();
        const uint8_t count = score.staves[c.receiving]->nobj;
        c.make();
        ASSERT_TRUE(session.inserting);
        EXPECT_EQ(session.inserttemplate.typ, c.kind);
        EXPECT_TRUE(same(images(), before)) << "made pending";
        // Hides the pending object, redraws the page and shows it again, which is the round a
        // repaint goes through. None of the three may leave a trace in the staves.
        w->showcurrentobject(false);
        w->drawall(1);
        w->showcurrentobject(true);
        EXPECT_TRUE(same(images(), before)) << "drawn with the pending object shown";
        // A copy, because Enter ends the insertion and the template need not keep its value after
        // that.
        const Tobjectrecord pending = session.inserttemplate;
        type(Qt::Key_Return, "\r");
        EXPECT_FALSE(session.inserting);
        const Tstaverecord &r = *score.staves[c.receiving];
        // The cursor at 250 lies to the right of the note at 150, so the new object is expected as
        // the last in the list.
        ASSERT_EQ(r.nobj, count + 1);
        EXPECT_EQ(r.objects[r.nobj].typ, c.kind);
        EXPECT_EQ(r.objects[r.nobj].x, pending.x);
        if (c.kind == oknote) {
            // Beam links are object numbers: the new note's b_lf names object 1, and that note's
            // b_rt names the new one. Both ends must agree once the note is stored.
            EXPECT_EQ(r.objects[r.nobj].note.b_lf, 1) << "beamed back to the note before";
            EXPECT_EQ(r.objects[1].note.b_rt, r.nobj);
        }
        EXPECT_TRUE(undolaststep(doc, session));
        EXPECT_TRUE(same(images(), before)) << "one undo step takes the insertion back";
    }
}

TEST_F(Keysedit, BarlineTypedOnALowerStaveGoesToTheSystemsFirst)
{
    session.currentstave = 2;
    // The first slash makes the barline pending. The second steps the type of that same barline to
    // 1 instead of adding another, so just one object is stored at the end.
    type(Qt::Key_Slash, "/");
    ASSERT_TRUE(session.inserting);
    EXPECT_EQ(pending().typ, okbarline);
    EXPECT_EQ(pending().y, 100) << "drawn from the system's first stave";
    type(Qt::Key_Slash, "/");
    EXPECT_EQ(pending().barline.btyp, 1);
    type(Qt::Key_Return, "\r");
    EXPECT_FALSE(session.inserting);
    EXPECT_EQ(score.staves[2]->nobj, 0);
    ASSERT_EQ(score.staves[1]->nobj, 1);
    EXPECT_EQ(score.staves[1]->objects[1].typ, okbarline);
    EXPECT_EQ(score.staves[1]->objects[1].barline.btyp, 1);
}

TEST_F(Keysedit, KeySignatureOffersTheWholeSystem)
{
    // One scripted yes for the one question Enter raises, namely whether the other stave should
    // get the signature too.
    hooks.answers = {mryes};
    type(Qt::Key_K, "K", Qt::ShiftModifier);
    type(Qt::Key_K, "K", Qt::ShiftModifier); // two sharps
    type(Qt::Key_Return, "\r");
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(317));
    EXPECT_EQ(hooks.messages[0].heading, "Key signature completion");
    ASSERT_EQ(score.staves[2]->nobj, 1);
    EXPECT_EQ(score.staves[2]->objects[1].keysig.ks, 2);
    // The copy stands at its own stave's y, not at that of the signature it was made from.
    EXPECT_EQ(score.staves[2]->objects[1].y, 200);

    // A second one at the same place: the lower stave already has one.
    hooks.answers = {mryes};
    type(Qt::Key_K, "K", Qt::ShiftModifier);
    type(Qt::Key_Return, "\r");
    // The count includes the question from the first round: message 0 is that question, 1 is the
    // new question and 2 the refusal for stave 2.
    ASSERT_EQ(hooks.messages.size(), 3u);
    EXPECT_EQ(hooks.messages[2].text, "Stave 2 already contains a key signature at (or close to) this position.\n\n"
                                      "Key signature not added.");
    EXPECT_EQ(score.staves[2]->nobj, 1);
}

TEST_F(Keysedit, CMajorOnTheFirstStaveAsksForTheWholeScore)
{
    hooks.answers = {mryes};
    // A plain k steps the signature down and Shift+K steps it up, so the pair ends on 0. That is a
    // signature in its own right, and Enter asks question 319 for it where two sharps brought 317.
    type(Qt::Key_K, "k");
    type(Qt::Key_K, "K", Qt::ShiftModifier);
    EXPECT_EQ(pending().keysig.ks, 0);
    type(Qt::Key_Return, "\r");
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(319));
    ASSERT_EQ(score.staves[2]->nobj, 1);
    EXPECT_EQ(score.staves[2]->objects[1].x, 200) << "at the same distance from the stave's start";
}

TEST_F(Keysedit, NoteIntoABarRemovesItsLoneWholeBarRest)
{
    // The barlines at 100 and 300 close a bar that holds both the rest at 150 and the cursor at
    // 250, which is the condition for removing the rest.
    add(1, okbarline, 100);
    add(1, okbarline, 300);
    Tobjectrecord &rest = note(1, 150, 0, 1);
    rest.note.rest = true;
    // The helper leaves sy as initobjectkind set it, so a rest of length 1 needs its value filled
    // in here.
    rest.sy = noteglyphs[1][0][0];
    session.cursorx = 250;
    letter('c');
    type(Qt::Key_Return, "\r");
    // Counts by kind and does not look at fixed slots, as removing the rest and storing the note
    // change which object stands where.
    int rests = 0, notes = 0;
    for (int k = 1; k <= score.staves[1]->nobj; ++k) {
        const Tobjectrecord &o = score.staves[1]->objects[k];
        if (o.typ == oknote) (o.note.rest ? rests : notes) += 1;
    }
    EXPECT_EQ(rests, 0);
    EXPECT_EQ(notes, 1);
    // Outside any closed bar nothing is removed.
    Tobjectrecord &late = note(1, 400, 0, 1);
    late.note.rest = true;
    session.cursorx = 450;
    letter('c');
    type(Qt::Key_Return, "\r");
    rests = 0;
    for (int k = 1; k <= score.staves[1]->nobj; ++k) rests += score.staves[1]->objects[k].typ == oknote && score.staves[1]->objects[k].note.rest;
    EXPECT_EQ(rests, 1);
}

TEST_F(Keysedit, BeamKeyBeamsBackAndUnbeams)
{
    note(1, 150, 0, 4);
    writebacklayout(score, session); // the layout marks the note as one that can take a beam
    w->drawall(1);
    defaultnote.d = 4;
    defaultnote.s = 0;
    letter('b');
    type(Qt::Key_Backspace, "\b");
    EXPECT_EQ(pending().note.b_lf, 1);
    EXPECT_EQ(score.staves[1]->objects[1].note.b_rt, 0) << "the partner answers when the note is stored";
    // Backspace is a toggle. The second press takes the beam off again, and the third puts it back
    // so that Enter has a beam to store.
    type(Qt::Key_Backspace, "\b");
    EXPECT_EQ(pending().note.b_lf, 0);
    EXPECT_EQ(score.staves[1]->objects[1].note.b_rt, 0);
    type(Qt::Key_Backspace, "\b");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(score.staves[1]->objects[2].note.b_lf, 1) << "the beam is kept when the note is stored";
    EXPECT_EQ(score.staves[1]->objects[1].note.b_rt, 2);
    // Nothing to beam back to: #917.
    session.cursorx = 100;
    // With the cursor at 100, left of both stored notes, no earlier note exists for the new one to
    // join. That the list then holds exactly one message also shows that the presses above raised
    // none.
    letter('b');
    type(Qt::Key_Backspace, "\b");
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(917));
}

TEST_F(Keysedit, LengthKeyOnABeamedQuaverBreaksItsBeamsAcrossStaves)
{
    // Three notes form one beam: 1 and 2 on the upper stave, then 1 on the lower. The links are
    // numbers within the partner's stave, so the middle note's b_rt of 1 means object 1 of stave 2
    // because bodn is set. Likewise b_bup makes the lower note's b_lf of 2 point to stave 1.
    note(1, 100, 0, 4);
    note(1, 200, 0, 4);
    note(2, 300, 0, 4);
    Tnotedata &mid = score.staves[1]->objects[2].note;
    score.staves[1]->objects[1].note.b_rt = 2;
    mid.b_lf = 1;
    mid.b_rt = 1;
    mid.bodn = true;
    score.staves[2]->objects[1].note.b_lf = 2;
    score.staves[2]->objects[1].note.b_bup = true;
    // A focus is opened by hand in the same way in several tests: stave and object number, the
    // open flag, and a copy of the object in the template. All four are set so that the key finds
    // a consistent focus.
    session.focusstave = 1;
    session.focusobject = 2;
    w->session().focusopen = true;
    session.inserttemplate = score.staves[1]->objects[2];
    // The 4 key sets d to 3, a length that carries no beam. The links must therefore go on both
    // sides, with the stave flags and the partners' ends, or a neighbour would still point to a
    // note that no longer answers.
    type(Qt::Key_4, "4");
    EXPECT_EQ(mid.d, 3);
    EXPECT_EQ(mid.b_lf, 0);
    EXPECT_EQ(mid.b_rt, 0);
    EXPECT_FALSE(mid.bodn);
    EXPECT_EQ(score.staves[1]->objects[1].note.b_rt, 0);
    EXPECT_EQ(score.staves[2]->objects[1].note.b_lf, 0);
    EXPECT_FALSE(score.staves[2]->objects[1].note.b_bup);
    EXPECT_TRUE(canundo(doc.journal));
}

TEST_F(Keysedit, AccidentalKeysOnPendingObjects)
{
    letter('f'); // F at step -3
    // The pending note turns into an accidental on the same step, -3. No note is stored on the
    // way.
    type(Qt::Key_S, "s");
    ASSERT_EQ(pending().typ, okaccidental);
    EXPECT_EQ(pending().acc.ap, -3);
    EXPECT_EQ(pending().acc.atyp, 1);
    EXPECT_EQ(pending().sy, 46);
    type(Qt::Key_S, "s");
    EXPECT_EQ(pending().acc.atyp, 2) << "a sharp on a sharp is a double sharp";
    type(Qt::Key_ParenLeft, "(");
    EXPECT_TRUE(pending().acc.abrk);
    // The bracket sets the accidental 5 units to the left of the cursor, which is still at 200
    // when the test ends.
    EXPECT_EQ(pending().x, 195);
    letter('a'); // the letter moves the pending accidental
    EXPECT_EQ(pending().acc.ap, -1);
    // The stave's last step follows the letter at once, although nothing has been stored yet.
    EXPECT_EQ(score.staves[1]->laststep, -1);
    // Space completes an insertion just as Enter and Tab do.
    type(Qt::Key_Space, " ");
    EXPECT_FALSE(session.inserting);
    EXPECT_EQ(session.cursorx, 200) << "an accidental completes without moving on";
}

TEST_F(Keysedit, ClefKeyAlternatesOrCyclesAllClefs)
{
    // Seven presses are enough to come round to the start of the longer series, which has six
    // clefs. Escape then drops the pending clef, so that the next call begins at 0 again and does
    // not go on from where this one stopped.
    auto cycle = [this] {
        std::vector<int> seen;
        for (int i = 0; i < 7; ++i) {
            type(Qt::Key_Q, "\x11", Qt::ControlModifier);
            seen.push_back(pending().clef.clef);
        }
        type(Qt::Key_Escape, "\x1b");
        return seen;
    };
    cclefoption = false;
    EXPECT_EQ(cycle(), (std::vector<int>{0, 1, 0, 1, 0, 1, 0}));
    cclefoption = true;
    // Number 4 is not part of the round: 3 is followed by 5.
    EXPECT_EQ(cycle(), (std::vector<int>{0, 1, 2, 3, 5, 6, 0}));
}

TEST_F(Keysedit, PendingNoteMovesByOctavesAndStaysOnThePaper)
{
    letter('c');
    // The starting step is read, not assumed, so the test holds whichever octave the letter picks.
    const int8_t p = pending().note.p;
    type(Qt::Key_Up, {}, Qt::ShiftModifier);
    EXPECT_EQ(pending().note.p, p + 7);
    // An octave is 7 steps, which at 4 units each moves the note 28 units up.
    EXPECT_EQ(pending().y, 100 - 4 * (p + 7));
    // Exactly one of these three presses may be refused with message 214, so the octaves before it
    // still have to fit.
    for (int i = 0; i < 3; ++i) type(Qt::Key_Up, {}, Qt::ShiftModifier);
    EXPECT_EQ(hooks.messages.size(), 1u) << "off the paper";
    EXPECT_EQ(hooks.messages[0].text, loadstr(214));
    type(Qt::Key_Z, "z");
    EXPECT_TRUE(pending().note.rest);
    // Read afresh, as turning the note into a rest may have put it on another step.
    const int8_t r = pending().note.p;
    type(Qt::Key_Down, {}, Qt::ShiftModifier);
    // For a rest the same key moves 2 steps, or 8 units, where a note would move 7 steps.
    EXPECT_EQ(pending().note.p, r - 2) << "a rest moves by a line";
}

} // namespace

namespace {

TEST_F(Keysedit, ArpeggioKeysOnAPlacedMarkAreEditsOfTheirOwn)
{
    add(1, okarpeggiando, 90).arpeggio.ntw = 4;
    note(1, 100, 0);
    session.focusstave = 1;
    session.focusobject = 1;
    w->session().focusopen = true;
    session.inserttemplate = score.staves[1]->objects[1];
    // Backspace as a typed character; its key coming up shortens once more.
    const std::function<void()> keys[] = {[&] { type(Qt::Key_AsciiTilde, "~"); },
                                          [&] { w->FormKeyPress(8, 0); }};
    // Each key starts from 4, since the undo at the end of the first round restores it: the tilde
    // lengthens to 5 and Backspace shortens to 3.
    const int lengths[] = {5, 3};
    for (int k = 0; k < 2; ++k) {
        // The flag is cleared and the number of journal records noted before each key, so that
        // both checks below speak of this key alone.
        w->setmodified(false);
        const int32_t records = doc.journal.recordcount;
        keys[k]();
        EXPECT_EQ(score.staves[1]->objects[1].arpeggio.ntw, lengths[k]) << k;
        EXPECT_TRUE(w->modified()) << k << ": Close must ask";
        EXPECT_GT(doc.journal.recordcount, records) << k;
        undolaststep(doc, session);
        ASSERT_EQ(score.staves[1]->objects[1].typ, okarpeggiando);
        EXPECT_EQ(score.staves[1]->objects[1].arpeggio.ntw, 4) << k << ": one Undo takes it back";
    }
}

TEST_F(Keysedit, LengthDigitShowsTheFocusPlaceUnderTheQuestionMarkLetter)
{
    note(1, 100, 0, 4);
    note(1, 200, 2, 4);
    session.focusstave = 1;
    session.focusobject = 2;
    w->session().focusopen = true;
    session.inserttemplate = score.staves[1]->objects[2];
    type(Qt::Key_3, "3");
    EXPECT_TRUE(hooks.flashes.empty()) << "nothing without the letter";
    setdebugoption('?', true);
    // Another object is put in focus, so the expected text, stave 1 and object 1, cannot be that
    // of the press before, which was on object 2.
    session.focusobject = 1;
    session.inserttemplate = score.staves[1]->objects[1];
    type(Qt::Key_5, "5");
    // Switched off before the assertions, because a failing ASSERT leaves the test at once and
    // would leave the letter set.
    setdebugoption('?', false);
    ASSERT_FALSE(hooks.flashes.empty());
    EXPECT_EQ(hooks.flashes.back(), "(1,1)");
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("labtoolbar"))->text(), QStringLiteral("(1,1)"));
}


// "+" makes the cursor stave small and back: its notes and time-signature
// digits are re-placed and its extents follow, so that the band drawn again
// covers what it holds.
TEST_F(Keysedit, PlusResizesTheStaveAndItsExtentsFollow)
{
    Tstaverecord &r = *score.staves[1];
    note(1, 150, 6);
    Tobjectrecord &digit = add(1, oksymbol, 250);
    digit.sy = 10;
    digit.y = r.sy + 8;
    computestaveextents(score, r);
    // A note on step 6 stands 24 units above a normal stave and 15 above a small one, so a step
    // shrinks from 4 units to 2.5. The digit begins at 108 but is expected at 110 for both sizes:
    // the key places it anew and does not return it to where it stood.
    const struct {
        uint8_t size;
        int32_t note, digit;
    } steps[] = {{1, 100 - 15, 100 + 10}, {0, 100 - 24, 100 + 10}};
    for (const auto &step : steps) {
        SCOPED_TRACE(int(step.size));
        type(Qt::Key_Plus, "+");
        ASSERT_EQ(r.size, step.size);
        EXPECT_EQ(r.objects[1].y, step.note);
        EXPECT_EQ(r.objects[2].y, step.digit);
        // The extents are worked out again on a copy and compared with those the key left on the
        // stave. Doing this on the stave itself would hide extents that had not been brought up to
        // date.
        Tstaverecord fresh = r;
        computestaveextents(score, fresh);
        EXPECT_EQ(r.miny, fresh.miny);
        EXPECT_EQ(r.maxy, fresh.maxy);
    }
}

// The 0 key: with nothing pending the default note size toggles; a pending
// rest takes the default size with it; a pending grace note becomes normal.
TEST_F(Keysedit, ZeroTogglesTheDefaultOrThePendingNoteSize)
{
    // The first pair of numbers is the size of the pending note and of the default before the key,
    // the second pair what they should be after it. With nothing pending, the note's own columns
    // are not looked at.
    const struct {
        const char *name;
        bool pending, rest;
        uint8_t before, defaultbefore, after, defaultafter;
    } cases[] = {{"nothing pending, normal", false, false, 0, 0, 0, 1},
                 {"nothing pending, small", false, false, 0, 1, 0, 0},
                 {"a pending rest", true, true, 0, 0, 1, 1},
                 {"a pending grace note", true, false, 5, 0, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        defaultnote.nsize = c.defaultbefore;
        if (c.pending) {
            c.rest ? type(Qt::Key_Z, "z") : letter('c');
            ASSERT_TRUE(session.inserting);
            // Written straight into the template, because a newly entered note cannot be relied on
            // to have the size the case needs, such as 5 for a grace note.
            pending().note.nsize = c.before;
        }
        type(Qt::Key_0, "0");
        if (c.pending) EXPECT_EQ(pending().note.nsize, c.after);
        EXPECT_EQ(defaultnote.nsize, c.defaultafter);
        // Drops the pending object, or the next case would begin with it still there and its
        // letter would meet a pending rest.
        if (c.pending) type(Qt::Key_Escape);
    }
}

// A length digit on a focus note gives the new length to the notes of its
// chord with the same stem and to no other part.
TEST_F(Keysedit, LengthDigitReachesTheFocusNotesChordOnly)
{
    // Three notes share x 150, but the third has the other stem value, 1. The 3 key gives d 2 to
    // the first two, while the third keeps 4.
    note(1, 150, 0, 4);
    note(1, 150, 2, 4);
    note(1, 150, -4, 4).note.s = 1;
    session.focusstave = 1;
    session.focusobject = 1;
    w->session().focusopen = true;
    session.inserttemplate = score.staves[1]->objects[1];
    type(Qt::Key_3, "3");
    EXPECT_EQ(score.staves[1]->objects[1].note.d, 2);
    EXPECT_EQ(score.staves[1]->objects[2].note.d, 2);
    EXPECT_EQ(score.staves[1]->objects[3].note.d, 4);
}

// "=" on any anchor of a curve flattens the curve: the last anchor's style
// with its flat bit turned over, and its thickness, go to every anchor.
TEST_F(Keysedit, EqualsFlattensTheWholeCurveFromItsLastAnchor)
{
    Tstaverecord &r = *score.staves[1];
    for (int16_t x : {100, 150, 200}) add(1, okcurve, x);
    // The anchors are linked into a chain, 1 to 2 to 3, by object number. The last one is found by
    // following c_rt until it is 0.
    r.objects[1].curve.c_rt = 2;
    r.objects[2].curve.c_lf = 1;
    r.objects[2].curve.c_rt = 3;
    r.objects[3].curve.c_lf = 2;
    // First and last anchor differ in both values, so the result shows which one was the source.
    r.objects[1].curve.catt = 2;
    r.objects[1].curve.cdep = 1;
    r.objects[3].curve.catt = 1;
    r.objects[3].curve.cdep = 3;
    session.focusstave = 1;
    session.focusobject = 1;
    w->session().focusopen = true;
    session.inserttemplate = r.objects[1];
    type(Qt::Key_Equal, "=");
    for (int k = 1; k <= 3; ++k) {
        // The last anchor's 1 with the flat bit, 4, turned on gives 5. Taken from the focus anchor
        // it would have been 2 | 4, or 6.
        EXPECT_EQ(r.objects[k].curve.catt, 1 | 4) << k;
        EXPECT_EQ(r.objects[k].curve.cdep, 3) << k;
    }
}

} // namespace
