// Writing music from the keyboard in the score window: letters become a
// pending note that Enter stores with an undo step, Space advances, Esc
// abandons; the sound of an entered note; the keys that shape notes,
// accidentals and signatures.
#include "../support/scoretest.h"
#include "keyfixture.h"

#include "../support/scriptedhooks.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/presets.h"
#include "model/undo.h"
#include "operations/accidentals.h"
#include "platform/midi.h"
#include "playback/midiout.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <vector>

namespace {

using namespace sv;

// Types keys into a real score window and checks the pending object, the stored stave, the
// messages and the MIDI log. SetUp builds one stave with a treble clef as object 1 and opens the
// window on it, so objects added by a test start at index 2. A letter or sign key fills
// session.inserttemplate, which stays out of the stave until Enter or Space stores it or Esc drops
// it. When the focus is open on a stored note, the same keys change that note instead. The hooks
// record messages, flashes and changes of the Undo state.
struct Keyhooks : svtest::Scriptedhooks {
    std::vector<bool> undoenabled;
    void setundoenabled(bool e) override { undoenabled.push_back(e); }
};

class Keys : public svtest::Scoretest {
protected:
    Keyhooks hooks;
    std::unique_ptr<TMDIChild> w;
    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        userlevel = 1;
        createsuppressedmessages();
        Tstaverecord &r = svtest::plainstave(score, 100);
        add(r, okclef, 30).clef.clef = cleftreble;
        svtest::openkeywindow(owneddocument, ownedsession, w);
    }
    // The window goes first, while the journal, the MIDI output and the score it works on still
    // exist. The rest puts back state that is shared between tests.
    void TearDown() override
    {
        w.reset();
        resetundo(doc);
        midioutput.reset();
        suppressedmessages.reset();
        TMDIChild::feedbackdevice = 0;
        resetdrawstate();
        resetscore(doc, session);
    }
    static Tobjectrecord &add(Tstaverecord &r, uint8_t kind, int16_t x)
    {
        // Objects count from 1, so the raised nobj is the index of the new object. Tests use that
        // number for links and focus.
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectkind(o, kind);
        o.x = x;
        o.y = r.sy;
        return o;
    }
    static Tobjectrecord &note(Tstaverecord &r, int16_t x, int8_t p, uint8_t d = 3, uint8_t stem = 0)
    {
        Tobjectrecord &o = add(r, oknote, x);
        o.note.p = p;
        o.note.d = d;
        o.note.s = stem;
        o.note.naccid = int8_t(naccidnone);
        // A step is 4 units high and y grows downwards: step 3 on a stave at 100 gives y 88.
        o.y = r.sy - 4 * p;
        return o;
    }
    // A key typed as the window receives it: press, then release.
    void type(int key, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        // sendEvent runs the handlers before it returns, so a test can check the result on the
        // next line.
        QCoreApplication::sendEvent(w.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(w.get(), &release);
    }
    // The case of c reaches the window in the text alone; no Shift modifier is set. Tests of Shift
    // plus a letter call type with the modifier.
    void letter(char c) { type(Qt::Key_A + (std::toupper(c) - 'A'), QString(QChar(c))); }
    Tstaverecord &stave() { return *score.staves[1]; }
    Tobjectrecord &pending() { return session.inserttemplate; }
    // Puts the focus on a stored object without moving a pointer. The template gets a copy, so
    // edits to the stored note must be read from the stave and not from pending().
    void focuson(int k)
    {
        session.focusstave = 1;
        session.focusobject = k;
        w->session().focusopen = true;
        session.inserttemplate = stave().objects[k];
    }
};

TEST_F(Keys, LetterMakesAPendingNoteThatEnterStores)
{
    letter('e');
    ASSERT_TRUE(session.inserting);
    // One is the clef, which stands there from SetUp.
    ASSERT_EQ(stave().nobj, 1) << "the pending note stays out of the stave";
    EXPECT_EQ(pending().typ, oknote);
    EXPECT_EQ(pending().note.p, 3) << "E nearest step 0 in treble";
    EXPECT_EQ(pending().note.d, 3);
    EXPECT_EQ(pending().y, 100 - 4 * 3);
    EXPECT_EQ(pending().x, 200);
    EXPECT_EQ(pending().sy, noteglyphs[3][3][0]);
    letter('e');
    EXPECT_EQ(pending().note.d, 4) << "the same letter again: one value shorter";
    type(Qt::Key_E, "E", Qt::ShiftModifier);
    EXPECT_EQ(pending().note.d, 3) << "Shift: one value longer";
    letter('d');
    EXPECT_EQ(pending().note.p, 2) << "another letter re-pitches";
    EXPECT_EQ(pending().note.d, 3);
    EXPECT_FALSE(canundo(doc.journal));
    // Earlier calls are dropped, so the last entry checked below comes from Enter.
    hooks.undoenabled.clear();
    type(Qt::Key_Return, "\r");
    EXPECT_FALSE(session.inserting);
    EXPECT_EQ(stave().nobj, 2);
    EXPECT_EQ(stave().objects[2].note.p, 2);
    EXPECT_EQ(stave().laststep, 2);
    EXPECT_EQ(session.cursorx, 200) << "Enter does not advance";
    EXPECT_TRUE(canundo(doc.journal));
    ASSERT_FALSE(hooks.undoenabled.empty());
    EXPECT_TRUE(hooks.undoenabled.back()) << "Undo becomes enabled";
    EXPECT_TRUE(w->modified());
}

TEST_F(Keys, SpaceAdvancesByTheNotesSpacing)
{
    // The advances checked below are worked out for these two settings.
    score.scoreoptions.pulse = 3;
    score.scoreoptions.spacing = 3;
    letter('c');
    type(Qt::Key_Space, " ");
    EXPECT_FALSE(session.inserting);
    EXPECT_EQ(session.cursorx, 226);
    letter('c');
    type(Qt::Key_Period, ".");
    EXPECT_EQ(pending().note.dots, 1);
    type(Qt::Key_Space, " ");
    EXPECT_EQ(session.cursorx, 261) << "a dotted crotchet: 26 x 1.35 rounds to 35";
    type(Qt::Key_Space, " ");
    EXPECT_EQ(session.cursorx, 288) << "nothing pending: the other-symbols step, 27";
    // A crotchet's 26 would lead to 516, beyond the stave's end at 500.
    session.cursorx = 490;
    letter('c');
    type(Qt::Key_Space, " ");
    EXPECT_EQ(session.cursorx, 500) << "never past the stave's end";
}

TEST_F(Keys, EnteredNoteSoundsOnItsStavesInstrument)
{
    midioutput = std::make_unique<Tmidioutput>();
    TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
    platform::resetmidilog();
    stave().midiU = 41; // violin
    // This value sets the loudness here, whatever its name says: it is the 60 in the velocity
    // check below.
    feedbackpatch = 60;
    w->actogglefeedbackExecute();
    ASSERT_TRUE(w->feedbackon());
    letter('e');
    const auto log = platform::midilog();
    ASSERT_EQ(log.size(), 2u);
    // The program number sent is one less than midiU: 41 goes out as 40.
    EXPECT_EQ(log[0], (std::vector<uint8_t>{0xC0, 40, 0})) << "program change first";
    // The two 76s are different things: the first is the key number of E5, the second is 60 x 1.27
    // = 76.2 rounded.
    EXPECT_EQ(log[1], (std::vector<uint8_t>{0x90, 76, 76})) << "E5 on channel 1, velocity round(60 x 1.27)";
    w->notesoff();
    EXPECT_EQ(platform::midilog().back(), (std::vector<uint8_t>{0x80, 76, 0}));

    platform::resetmidilog();
    feedbacklevel = 0;
    letter('f');
    EXPECT_TRUE(platform::midilog().empty()) << "feedback level 0 is silent";
    // Sound is switched on again, so that the silence of the next letter can come from the
    // instrument alone.
    feedbacklevel = 1;
    stave().midiU = 129;
    letter('g');
    EXPECT_TRUE(platform::midilog().empty()) << "instrument 129 is silence";
}

TEST_F(Keys, EscInsideAChordGivesTheBeamBackToItsNotes)
{
    Tstaverecord &r = stave();
    note(r, 100, -2, 4, 0);
    note(r, 200, -2, 4, 0);
    r.objects[2].note.b_rt = 3;
    r.objects[3].note.b_lf = 2;
    // The new note takes the stem and value of the stored quavers, so it can join their chord.
    defaultnote.s = 0;
    defaultnote.d = 4;
    // The letter takes the D nearest this step: step 2 is two away, step -5 is five away.
    r.laststep = 0;
    letter('d'); // joins the chord at the cursor above the A
    ASSERT_TRUE(session.inserting);
    // The pending D is not counted, although it belongs to the chord at 200 while it is being
    // entered.
    ASSERT_EQ(r.nobj, 3);
    EXPECT_EQ(pending().note.p, 2);
    type(Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(session.inserting);
    ASSERT_EQ(r.nobj, 3);
    EXPECT_EQ(r.objects[3].note.b_lf, 2) << "the remaining note holds the beam";
    EXPECT_EQ(r.objects[2].note.b_rt, 3);
}

TEST_F(Keys, KeyReleasedAfterAMenuClickDoesNothing)
{
    // The flag costs one key: the first e is swallowed and clears it, and the second e enters a
    // note as usual.
    w->menuclicked = true;
    letter('e');
    EXPECT_FALSE(session.inserting);
    EXPECT_FALSE(w->menuclicked);
    letter('e');
    EXPECT_TRUE(session.inserting);
}

// A pending note runs through the accents in an order of its own and is plain again after seven
// presses. A focus note takes them in numerical order, as FocusNoteMarksStepThroughTheirCycles
// shows.
TEST_F(Keys, PendingNoteAccentsCycleFromGreater)
{
    letter('a');
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        type(Qt::Key_Greater, ">");
        seen.push_back(pending().note.emp);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 5, 3, 6, 1, 4, 0}));
}

// The key goes through spellings of one sounding pitch: F sharp at step -3, G flat at step -2, E
// double sharp at step -4. The note and its sign are found through focusobject and nalink each
// time, so the checks do not rely on fixed indexes.
TEST_F(Keys, EnharmonicKeyRespellsTheFocusNote)
{
    Tstaverecord &r = stave();
    Tobjectrecord &a = add(r, okaccidental, 200);
    a.acc.ap = -3;
    a.acc.atyp = 1;
    note(r, 200, -3).note.nalink = 2;
    focuson(3);
    type(Qt::Key_NumberSign, "#");
    EXPECT_EQ(w->lastkeyroutine, "enharmonicchange");
    EXPECT_EQ(r.objects[session.focusobject].note.p, -2);
    EXPECT_EQ(r.objects[r.objects[session.focusobject].note.nalink].acc.atyp, -1) << "G flat";
    type(Qt::Key_NumberSign, "#");
    EXPECT_EQ(r.objects[session.focusobject].note.p, -4);
    EXPECT_EQ(r.objects[r.objects[session.focusobject].note.nalink].acc.atyp, 2) << "E double sharp";
}

// A sharp A over a sharp G, stems down: the G's head stands left of the
// stem and both sharps left of it. B over the A leaves a third: the chord's
// sharps close up to the heads, and the window shows them there as a page
// drawn afresh does.
TEST_F(Keys, ALetterThatUndoesASecondShowsTheChordsAccidentalsMoved)
{
    Tstaverecord &r = stave();
    for (int8_t p : {-1, -2}) {
        Tobjectrecord &a = add(r, okaccidental, 190);
        a.acc.ap = p;
        a.acc.atyp = 1;
        a.y = r.sy - 4 * p;
        // Taken before note() adds its own object and raises nobj. The A gets sign 2 and is object
        // 3; the G gets sign 4 and is object 5.
        const uint8_t link = r.nobj;
        note(r, 200, p, 3, 1).note.nalink = link;
    }
    ASSERT_EQ(arrangechordaccidentals(score, 1, 200), 2);
    const int16_t before = r.objects[2].x;
    // The page must show the signs at their old places first, or a sign left behind by the key
    // could not be seen.
    w->drawall(1);
    focuson(3);
    letter('b');
    ASSERT_EQ(r.objects[3].note.p, 0);
    // Without a real move the picture comparison below would prove nothing.
    ASSERT_NE(r.objects[2].x, before) << "the B sharp stands nearer the heads";
    const QRect signs(200 - 40, 100 - 20, 56, 40); // the sharps and the heads
    // Copied before the full redraw, which then supplies the picture to compare with.
    const QImage shown = w->pageimage.image().copy(signs);
    w->drawall(1);
    EXPECT_EQ(shown, w->pageimage.image().copy(signs));
}

TEST_F(Keys, QuarterToneKeyCyclesThePendingAccidental)
{
    letter('a');
    type(Qt::Key_Q, "q");
    // With the option off the key gives a message and the pending note stays a note. With it on,
    // the pending object turns into an accidental.
    ASSERT_EQ(hooks.messages.size(), 1u) << "quarter tones off";
    EXPECT_EQ(hooks.messages[0].text, loadstr(1090));
    EXPECT_EQ(pending().typ, oknote);
    score.scoreoptions.quartertones = true;
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        type(Qt::Key_Q, "q");
        ASSERT_EQ(pending().typ, okaccidental);
        seen.push_back(pending().acc.atyp);
    }
    // The cycle has four signs; the fifth press shows that it starts over.
    EXPECT_EQ(seen, (std::vector<int>{-3, -4, 4, 3, -3}));
    EXPECT_EQ(pending().acc.ap, -1) << "at the note's step";
    EXPECT_EQ(pending().sy, 117);
}

TEST_F(Keys, KeySignatureKeys)
{
    type(Qt::Key_K, "k");
    ASSERT_TRUE(session.inserting);
    EXPECT_EQ(pending().typ, okkeysig);
    EXPECT_EQ(pending().keysig.ks, -1);
    type(Qt::Key_K, "K", Qt::ShiftModifier);
    EXPECT_EQ(pending().keysig.ks, 0);
    // Set straight to the end of the range, to test the step past it without pressing k seven
    // times.
    session.inserttemplate.keysig.ks = -7;
    type(Qt::Key_K, "k");
    EXPECT_EQ(pending().keysig.ks, 7) << "past seven flats to seven sharps";
}

// A tie is held as two links that must agree: t_lf of the right note names the left one, and t_rt
// of the left note names the right one. T and t choose the side: the key of the other side flips a
// tie, the key of the side it is on removes it and clears both links.
TEST_F(Keys, TieKeyTiesThenUnties)
{
    Tstaverecord &r = stave();
    note(r, 100, 0);
    note(r, 200, 0);
    focuson(3);
    type(Qt::Key_T, "T", Qt::ShiftModifier);
    EXPECT_EQ(r.objects[3].note.t_lf, 2);
    EXPECT_EQ(r.objects[2].note.t_rt, 3);
    EXPECT_TRUE(r.objects[3].note.t_ov);
    type(Qt::Key_T, "t");
    EXPECT_EQ(r.objects[3].note.t_lf, 2) << "t flips the tie under";
    EXPECT_FALSE(r.objects[3].note.t_ov);
    type(Qt::Key_T, "t");
    EXPECT_EQ(r.objects[3].note.t_lf, 0) << "the same side again removes it";
    EXPECT_EQ(r.objects[2].note.t_rt, 0);
}

// The keys that shape the open focus note step its marks through their
// cycles; its dots go to the rest at its x as well.
TEST_F(Keys, FocusNoteMarksStepThroughTheirCycles)
{
    Tstaverecord &r = stave();
    note(r, 100, 0);
    note(r, 100, 4).note.rest = true;
    // A reference into the stave, so it shows the stored note as it stands after each key.
    const Tnotedata &n = r.objects[2].note;
    // Packs both dot counts into one number: 11 means one dot on the note and one on the rest, so
    // a key that reached just one of them would give 10 or 1.
    const auto dots = [&] { return n.dots * 10 + r.objects[3].note.dots; };
    const struct {
        int key;
        const char *text;
        std::function<int()> field;
        std::vector<int> steps;
    } cases[] = {
        {Qt::Key_Apostrophe, "'", [&] { return int(n.stac); }, {1, 2, 3, 4, 0}},
        {Qt::Key_Greater, ">", [&] { return int(n.emp); }, {1, 2, 3, 4, 5, 6, 0}},
        {Qt::Key_Minus, "-", [&] { return int(n.emp); }, {1, 2, 3, 4, 5, 6, 0}},
        {Qt::Key_Period, ".", dots, {11, 0}},
        {Qt::Key_Percent, "%", [&] { return n.nsize * 10 + n.d; }, {54, 4}}, // an acciaccatura quaver, and back
    };
    // All cases run on the same note. The accent cycle of > ends at 0, which is where the cycle of
    // - on the same field has to start.
    focuson(2);
    for (const auto &c : cases)
        for (const int expected : c.steps) {
            type(c.key, QString::fromLatin1(c.text));
            EXPECT_EQ(c.field(), expected) << c.text;
        }
    // The setting lengthens the dot cycle from one dot to three. It is put back below, since the
    // cycle 11, 0 in the table holds with it off.
    threedot = true;
    for (const int expected : {11, 22, 33, 0}) {
        type(Qt::Key_Period, ".");
        EXPECT_EQ(dots(), expected) << "three dots";
    }
    threedot = false;
}

// ~ with nothing pending makes a pending arpeggio mark three spaces long at
// the insertion point; Backspace shortens it, and at nothing the insertion
// closes.
TEST_F(Keys, APendingArpeggioShortenedToNothingEndsTheInsertion)
{
    session.cursorx = 150;
    type(Qt::Key_AsciiTilde, "~");
    ASSERT_TRUE(session.inserting);
    EXPECT_EQ(pending().typ, okarpeggiando);
    EXPECT_EQ(pending().x, 150);
    EXPECT_EQ(pending().sy, nosymbol);
    EXPECT_EQ(pending().arpeggio.ntw, 3);
    type(Qt::Key_AsciiTilde, "~");
    EXPECT_EQ(pending().arpeggio.ntw, 4);
    // One is the shortest length a pending mark can have; the next Backspace closes the insertion.
    for (const int left : {3, 2, 1}) {
        type(Qt::Key_Backspace);
        EXPECT_EQ(pending().arpeggio.ntw, left);
        EXPECT_TRUE(session.inserting);
    }
    type(Qt::Key_Backspace);
    EXPECT_FALSE(session.inserting);
}

TEST_F(Keys, HidingANoteAsksFirstShowingItDoesNot)
{
    Tstaverecord &r = stave();
    note(r, 200, 0);
    focuson(2);
    // One Cancel is queued, for the first y. The second y is not cancelled and hides the note.
    hooks.answers.push_back(mrcancel);
    type(Qt::Key_Y, "y");
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(1103));
    EXPECT_FALSE(r.objects[2].gaset & gainvisible) << "Cancel leaves it";
    type(Qt::Key_Y, "y");
    EXPECT_TRUE(r.objects[2].gaset & gainvisible);
    EXPECT_EQ(hooks.flashes.back(), "Invisible");
    // Counted after the hiding, so that a question asked by the Y that follows would show.
    const size_t asked = hooks.messages.size();
    type(Qt::Key_Y, "Y", Qt::ShiftModifier);
    EXPECT_FALSE(r.objects[2].gaset & gainvisible);
    EXPECT_EQ(hooks.messages.size(), asked) << "showing again asks nothing";
    EXPECT_EQ(hooks.flashes.back(), "Visible");
    type(Qt::Key_G, "g");
    EXPECT_FALSE(r.objects[2].gaset & gaglobal) << "G changes nothing on a note";
}

} // namespace

namespace {

TEST_F(Keys, DefaultsRestsAndTheFocusNoteByLetter)
{
    // The digit is one more than the stored value: 5 gives d 4, as 4 gives the crotchet, d 3.
    type(Qt::Key_5, "5");
    EXPECT_EQ(defaultnote.d, 4) << "5 is a quaver";
    type(Qt::Key_J, "j");
    EXPECT_EQ(defaultnote.s, 0);
    // The pending note starts from the two defaults just set, a quaver with its stem up.
    letter('g');
    EXPECT_EQ(pending().note.d, 4);
    EXPECT_EQ(pending().note.s, 0);
    type(Qt::Key_P, "p");
    EXPECT_EQ(pending().note.s, 1) << "the pending note follows the stem key";
    type(Qt::Key_Percent, "%");
    EXPECT_EQ(pending().note.nsize, 5);
    // The first Z turns the pending note into a rest and keeps its value; from then on Z shortens
    // it.
    type(Qt::Key_Z, "z");
    EXPECT_TRUE(pending().note.rest);
    EXPECT_EQ(pending().note.d, 4);
    type(Qt::Key_Z, "z");
    EXPECT_EQ(pending().note.d, 5) << "Z again: one value shorter";
    type(Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(session.inserting);
    EXPECT_EQ(stave().nobj, 1);

    Tstaverecord &r = stave();
    note(r, 200, 0);
    // From here the keys have a stored note to act on. A plain letter changes its step and y, 100
    // - 4 x 3 = 88, and can be undone; Shift with a letter leaves it and starts a new pending
    // note.
    focuson(2);
    letter('e');
    EXPECT_FALSE(session.inserting) << "with the focus open a letter re-pitches";
    EXPECT_EQ(r.objects[2].note.p, 3);
    EXPECT_EQ(r.objects[2].y, 100 - 12);
    EXPECT_TRUE(canundo(doc.journal));
    type(Qt::Key_E, "E", Qt::ShiftModifier);
    EXPECT_TRUE(session.inserting) << "Shift+letter enters a note even so";
}

// The pointer rests on a stored dotted chord when Shift+letter or Z starts a
// pending object: from then on the note keys shape the pending object, and
// the stored notes keep their dots.
TEST_F(Keys, KeysOfAPendingObjectActOnItNotOnTheNoteThePointerRestedOn)
{
    for (const bool rest : {false, true}) {
        SCOPED_TRACE(rest ? "a pending rest" : "a pending note");
        Tstaverecord &r = stave();
        // Keeps the clef and drops the notes of the previous round.
        r.nobj = 1;
        note(r, 200, 0).note.dots = 1;
        note(r, 200, 2).note.dots = 1;
        focuson(2);
        // Away from the chord at 200, so the new object gets a place of its own and is the last
        // one once stored.
        session.cursorx = 260;
        if (rest)
            type(Qt::Key_Z, "z");
        else
            type(Qt::Key_E, "E", Qt::ShiftModifier);
        ASSERT_TRUE(session.inserting);
        EXPECT_FALSE(w->session().focusopen);
        type(Qt::Key_Period, ".");
        EXPECT_EQ(pending().note.dots, 1) << "the pending object is dotted";
        // Had the key gone to the stored chord, its single dots would have stepped on to none.
        EXPECT_EQ(r.objects[2].note.dots, 1);
        EXPECT_EQ(r.objects[3].note.dots, 1);
        type(Qt::Key_Space, " ");
        ASSERT_FALSE(session.inserting);
        EXPECT_EQ(r.objects[r.nobj].note.dots, 1);
        EXPECT_EQ(r.objects[r.nobj].note.rest, rest);
    }
}

// The upper part written with its stems up; then the stems down and a click
// a little left of its first note: each letter of the lower part goes into
// the column of the upper part's note that starts when the lower part's
// notes before it end, and a lower note that starts between two upper
// notes stays where Space put it. With automatic stems a letter stays where
// the click put it.
TEST_F(Keys, TheLowerPartTypedBesideTheUpperPartGoesIntoItsColumns)
{
    // The upper part starts on beats 0, 1, 2 and 4. The typed part is a crotchet g and the quavers
    // e, f and f, starting on beats 0, 1, 1.5 and 2. So the first, second and fourth find an upper
    // note to stand under, at 200, 230 and 260, and the third does not.
    score.scoreoptions.pulse = 3;
    score.scoreoptions.spacing = 3;
    Tstaverecord &r = stave();
    note(r, 200, 2);
    note(r, 230, 1);
    note(r, 260, 0, 2); // a minim
    note(r, 300, -1);
    type(Qt::Key_P, "p");
    // 16 left of the first upper note, near enough for the first letter to move into its column.
    w->setcursorx(184);
    for (const char k : std::string("g4 e5 f f ")) {
        // A digit follows its letter and so sets the value of the pending note; the last two
        // letters have none and stay quavers. Each space stores a note and moves on.
        if (k == ' ')
            type(Qt::Key_Space, " ");
        else if (k >= '1' && k <= '8')
            type(Qt::Key_0 + (k - '0'), QString(QChar(k)));
        else
            letter(k);
    }
    std::vector<int> lower;
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == oknote && r.objects[k].note.s == 1) lower.push_back(r.objects[k].x);
    // Sorted by place, so the checks do not depend on the order in which the stave holds its
    // objects.
    std::sort(lower.begin(), lower.end());
    ASSERT_EQ(lower.size(), 4u);
    EXPECT_EQ(lower[0], 200);
    EXPECT_EQ(lower[1], 230);
    EXPECT_GT(lower[2], 230) << "a quaver after the upper part's second note";
    EXPECT_LT(lower[2], 260);
    EXPECT_EQ(lower[3], 260) << "the second quaver ends where the minim starts";

    type(Qt::Key_I, "i");
    // The same 16 to the left of an upper note, here the one at 300, so the different result comes
    // from the stem setting.
    w->setcursorx(284);
    letter('c');
    EXPECT_EQ(pending().x, 284) << "automatic stems: no part to join";
}

} // namespace
