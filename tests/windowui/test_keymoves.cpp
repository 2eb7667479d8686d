// What the arrow keys, Tab and Shift+Tab move in the score window: the focus
// note by an octave (its chord's accidentals laid out again, the note
// sounded), by Tab to the next note or clef of its system, an arpeggio mark
// by stave steps, a fret number from string to string, and the outline of a
// block being moved or copied.
#include "../support/scoretest.h"
#include "keyfixture.h"

#include "../support/scriptedhooks.h"
#include "layout/barqueries.h"
#include "layout/objectextents.h"
#include "model/common.h"
#include "model/selection.h"
#include "model/session.h"
#include "operations/accidentals.h"
#include "platform/midi.h"
#include "playback/midiout.h"
#include "render/draw.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "window/commands_text.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

namespace {

using namespace sv;

class Keymoves : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        userlevel = 1;
        createsuppressedmessages();
        Tstaverecord &r = svtest::plainstave(score, 100);
        add(r, okclef, 30).clef.clef = cleftreble;
    }
    void open() { svtest::openkeywindow(owneddocument, ownedsession, w); }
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
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectkind(o, kind);
        o.x = x;
        o.y = r.sy;
        return o;
    }
    static Tobjectrecord &note(Tstaverecord &r, int16_t x, int8_t p, uint8_t d = 3)
    {
        Tobjectrecord &o = add(r, oknote, x);
        o.note.p = p;
        o.note.d = d;
        o.note.naccid = int8_t(naccidnone);
        o.y = r.sy - 4 * p;
        return o;
    }
    // A note with a sharp linked to it.
    static int sharpnote(Tstaverecord &r, int16_t x, int8_t p)
    {
        Tobjectrecord &a = add(r, okaccidental, int16_t(x - 12));
        a.acc.ap = p;
        a.acc.atyp = 1;
        a.y = r.sy - 4 * p;
        const int accidental = r.nobj;
        note(r, x, p).note.nalink = uint8_t(accidental);
        return r.nobj;
    }
    void type(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(w.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(w.get(), &release);
    }
    Tstaverecord &stave(int s = 1) { return *score.staves[s]; }
    void focuson(int k, int s = 1)
    {
        session.focusstave = s;
        session.focusobject = k;
        w->session().focusopen = true;
        session.inserttemplate = stave(s).objects[k];
    }
    std::vector<std::string> told() const
    {
        std::vector<std::string> v;
        for (const Tmessagerequest &m : hooks.messages) v.push_back(m.text);
        return v;
    }
};

// A chord of C sharp and D sharp needs its sharps side by side; moved up an
// octave, the D sharp no longer touches the C sharp's and both stand in the
// first column again, the hand placing given up.
TEST_F(Keymoves, AnOctaveMoveLaysTheChordsAccidentalsOutAgain)
{
    Tstaverecord &r = stave();
    const int c = sharpnote(r, 200, -6);
    const int d = sharpnote(r, 200, -5);
    arrangechordaccidentals(score, 1, 200);
    const int ca = r.objects[c].note.nalink, da = r.objects[d].note.nalink;
    ASSERT_NE(r.objects[ca].x, r.objects[da].x) << "a second apart: two columns";
    r.objects[ca].acc.auser = true;
    open();
    focuson(d);
    type(Qt::Key_Up);
    ASSERT_EQ(r.objects[d].note.p, 2);
    EXPECT_EQ(r.objects[da].acc.ap, 2);
    EXPECT_FALSE(r.objects[ca].acc.auser) << "the chord's hand placing is given up";
    EXPECT_EQ(r.objects[ca].x, r.objects[da].x) << "an octave and a second apart: one column";
    type(Qt::Key_Down);
    EXPECT_NE(r.objects[ca].x, r.objects[da].x) << "back a second apart: two columns";
}

TEST_F(Keymoves, AnOctaveMoveSoundsTheNoteWithFeedbackOn)
{
    Tstaverecord &r = stave();
    note(r, 200, 3); // E5
    open();
    midioutput = std::make_unique<Tmidioutput>();
    TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
    w->actogglefeedbackExecute();
    ASSERT_TRUE(w->feedbackon());
    focuson(2);
    platform::resetmidilog();
    type(Qt::Key_Up);
    ASSERT_EQ(r.objects[2].note.p, 10);
    bool sounded = false;
    for (const auto &m : platform::midilog()) sounded |= m.size() == 3 && m[0] == 0x90 && m[1] == 88 && m[2] > 0;
    EXPECT_TRUE(sounded) << "E6 sounded";
    w->notesoff();

    w->actogglefeedbackExecute();
    ASSERT_FALSE(w->feedbackon());
    platform::resetmidilog();
    type(Qt::Key_Down);
    EXPECT_TRUE(platform::midilog().empty()) << "feedback off: silent";
}

// Tab moves the focus note to the next note or clef x of its system (a
// second stave's notes count), Shift+Tab to the previous one; onto the x of
// the note it is beamed with on that side it is refused.
TEST_F(Keymoves, TabMovesTheFocusNoteToTheNextPlaceOfItsSystem)
{
    Tstaverecord &r = stave();
    r.join = true;
    Tstaverecord &lower = svtest::plainstave(score, 200);
    add(lower, okclef, 30).clef.clef = 1;
    note(r, 100, 0);
    note(r, 200, 1);
    note(lower, 250, -2);
    note(r, 300, 2);
    open();
    focuson(3);
    const QString tab = QStringLiteral("\t");
    type(Qt::Key_Tab, Qt::NoModifier, tab);
    EXPECT_EQ(r.objects[3].x, 250) << "the lower stave's note";
    type(Qt::Key_Tab, Qt::NoModifier, tab);
    EXPECT_EQ(r.objects[3].x, 300);
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(r.objects[3].x, 250);
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(r.objects[3].x, 100);
    EXPECT_TRUE(hooks.messages.empty());

    // Beamed to the note at 300 on its right.
    r.objects[3].x = 200;
    r.objects[3].note.d = r.objects[4].note.d = 4;
    r.objects[3].note.b_rt = 4;
    r.objects[4].note.b_lf = 3;
    focuson(3);
    type(Qt::Key_Tab, Qt::NoModifier, tab);
    EXPECT_EQ(r.objects[3].x, 250) << "the note at 250 is not its partner";
    type(Qt::Key_Tab, Qt::NoModifier, tab);
    EXPECT_EQ(r.objects[3].x, 250) << "onto its partner's x: refused";
    EXPECT_EQ(told(), (std::vector<std::string>{loadstr(1088)}));
    focuson(4);
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(r.objects[4].x, 300) << "leftward onto its left partner: refused too";
    EXPECT_EQ(told().size(), 2u);
}

TEST_F(Keymoves, UpAndDownMoveAFocusArpeggioByStaveSteps)
{
    Tstaverecord &r = stave();
    note(r, 200, 0);
    Tobjectrecord &a = add(r, okarpeggiando, 190);
    a.y = 90;
    open();
    focuson(3);
    type(Qt::Key_Up);
    EXPECT_EQ(r.objects[3].y, 90 - 7) << "an octave's steps on a five-line stave";
    type(Qt::Key_Down);
    type(Qt::Key_Down);
    EXPECT_EQ(r.objects[3].y, 90 + 7);
}

// Strings tuned E A D G B E from the bottom; the fret number of E3 (MIDI 52)
// on the D string.
TEST_F(Keymoves, UpAndDownMoveAFretNumberFromStringToString)
{
    Tstaverecord &r = stave();
    r.stype = 2;
    r.lines = 6;
    r.tabsize = 0;
    const uint8_t tuning[] = {40, 45, 50, 55, 59, 64};
    std::copy(std::begin(tuning), std::end(tuning), std::begin(r.tabp));
    Tobjectrecord &t = add(r, okfulltext, 200);
    t.ttyp = 15;
    t.ftext.fmidi = 52;
    t.ftext.fwire = 3;
    t.ftext.fstr = std::string("2");
    t.y = 120;
    open();
    focuson(2);
    type(Qt::Key_Down);
    EXPECT_EQ(r.objects[2].ftext.fwire, 2);
    EXPECT_EQ(std::string(r.objects[2].ftext.fstr), "7") << "E3 on the A string";
    EXPECT_EQ(r.objects[2].y, 120 + tabspacing[0]);
    type(Qt::Key_Up);
    type(Qt::Key_Up);
    EXPECT_EQ(r.objects[2].ftext.fwire, 4);
    EXPECT_EQ(std::string(r.objects[2].ftext.fstr), "?") << "below the G string's open note";
    EXPECT_EQ(r.objects[2].y, 120 - tabspacing[0]);
    r.objects[2].ftext.fwire = 6;
    focuson(2);
    type(Qt::Key_Up);
    EXPECT_EQ(r.objects[2].ftext.fwire, 6) << "no string above the top one";
    EXPECT_EQ(r.objects[2].y, 120 - tabspacing[0]);
}

// While a block is moved or copied, Left and Right move its outline, and
// Up and Down do too when it holds objects that move freely.
TEST_F(Keymoves, ArrowsMoveTheOutlineOfABlockBeingMoved)
{
    note(stave(), 200, 0);
    open();
    for (uint8_t mode : {uint8_t(emblockmove), uint8_t(emblockcopy)}) {
        SCOPED_TRACE(int(mode));
        session.editmode = mode;
        Tblockstate &block = session.block;
        block.firststave = block.laststave = block.targetfirststave = block.targetlaststave = 1;
        session.block.start = QPoint(150, 70);
        session.block.end = QPoint(250, 130);
        session.block.dragstart = QPoint(300, 70);
        session.block.dragend = QPoint(400, 130);
        session.tools.lastmousex = 400;
        session.tools.lastmousey = 130;
        session.pointer.blockhasfreeobjects = false;
        type(Qt::Key_Right);
        EXPECT_EQ(session.block.dragstart, QPoint(301, 70));
        EXPECT_EQ(session.block.dragend, QPoint(401, 130));
        EXPECT_EQ(session.tools.lastmousex, 401);
        type(Qt::Key_Left, Qt::ControlModifier);
        EXPECT_EQ(session.block.dragend, QPoint(391, 130));
        EXPECT_EQ(session.tools.lastmousex, 391);
        type(Qt::Key_Down);
        EXPECT_EQ(session.block.dragend, QPoint(391, 130)) << "nothing free in the block: it keeps to its staves";
        session.pointer.blockhasfreeobjects = true;
        type(Qt::Key_Down);
        EXPECT_EQ(session.block.dragstart, QPoint(291, 71));
        EXPECT_EQ(session.block.dragend, QPoint(391, 131));
        EXPECT_EQ(session.tools.lastmousey, 131);
        EXPECT_EQ(stave().objects[2].x, 200) << "the music waits for the drop";
    }
}

// Home takes the insertion point to where the stave's music starts, past a
// clef standing where a plain Home would land, so the next note comes after
// the clef; Ctrl+Home still goes to the stave's very start.
// Home takes the insertion point past the clef, key and time signatures,
// so the note typed there stands clear of them and before the stave's
// first note; Ctrl+Home still goes to the stave's very start.
TEST_F(Keymoves, HomeGoesToTheMusicStartPastTheSignatures)
{
    struct Case {
        const char *what;
        bool key, time;
        int16_t firstnote; // 0: none
    } cases[] = {{"a clef", false, false, 0},
                 {"clef and key", true, false, 0},
                 {"clef, key and time", true, true, 0},
                 {"clef and time, music after", false, true, 150},
                 {"clef, key and time, music after", true, true, 180}};
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tstaverecord &r = stave();
        r.nobj = 1;
        r.objects[1].x = int16_t(r.minx + 20);
        int16_t x = r.objects[1].x;
        if (c.key) {
            x = int16_t(x + 25);
            add(r, okkeysig, x).keysig.ks = -3;
        }
        if (c.time) {
            // As the voice of the voice-and-piano fixture stands.
            x = int16_t(x + (c.key ? 40 : 30));
            Tobjectrecord &t = add(r, oktimesig, x);
            t.timesig.top = 6;
            t.timesig.bot = 8;
        }
        if (c.firstnote) note(r, c.firstnote, 0);
        const int signs = r.nobj - (c.firstnote ? 1 : 0);
        session.cursorx = 300;
        type(Qt::Key_Home);
        type(Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
        type(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        int typed = 0;
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote && r.objects[k].x != c.firstnote) typed = k;
        ASSERT_NE(typed, 0);
        int32_t signsright = 0;
        for (int k = 1; k <= signs; ++k) signsright = std::max(signsright, objectrightx(score, 1, k, false));
        // A space's room at least between them, as between the signatures.
        EXPECT_GE(objectleftx(score, 1, typed, false, false) - signsright, 8) << "clear of the signatures";
        if (c.firstnote) EXPECT_LT(r.objects[typed].x, c.firstnote) << "before the stave's first note";
    }
    type(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(session.cursorx, stave().minx);
}

// The text tool bar's "Complete text and return" button stores the typed
// text and leaves the text mode.
TEST_F(Keymoves, TheCompleteButtonStoresTheTextAndReturns)
{
    open();
    QAction *complete = w->action(QStringLiteral("tbcompletetxt"));
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->toolTip(), QStringLiteral("Complete text and return"));
    w->setmode(emtext);
    ASSERT_EQ(session.editmode, emtext);
    session.tools.textposition = session.tools.tetherpoint = QPoint(250, 60);
    for (const char c : std::string("Allegro")) w->FormKeyPress(c, 0);
    const int before = stave().nobj;
    complete->trigger();
    EXPECT_NE(session.editmode, emtext);
    ASSERT_EQ(stave().nobj, before + 1);
    EXPECT_EQ(stave().objects[before + 1].typ, okfulltext);
    EXPECT_EQ(std::string(stave().objects[before + 1].ftext.fstr), "Allegro");
}

} // namespace
