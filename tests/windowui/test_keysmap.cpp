// The score window's key map as a table: every key and modifier set of the
// key-up and character tables reaches the routine the map names for it, in
// the edit modes and focus states it names, and nothing else does.
#include "../support/scoretest.h"
#include "keyfixture.h"

#include "services/debugletters.h"
#include "../support/scriptedhooks.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/presets.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QApplication>
#include <QTimer>

#include <set>

namespace {

using namespace sv;

// Bits for Shift, Alt and Ctrl in the form the key handlers take them. They are combined with |,
// so all three together are 7.
constexpr uint8_t S = 1, A = 2, C = 4;
// An open focus in these tests is on the note in slot 2, so the rows marked open say what a key
// does to a note, not to other kinds of object.
enum Focus { closed, open };

// One key event and the name of the routine it must reach. For 'u' rows key is a Qt key code, for
// 'p' rows a character code. An empty name is a claim as well: the key must reach nothing.
struct Row {
    char handler; // 'u' key released, 'p' character typed
    uint8_t modifiers;
    int key;
    int mode;
    Focus focus;
    const char *routine; // "" nothing
};

// Written from the key map, not from the program's own table.
std::vector<Row> expectedrows()
{
    // The two helpers below write one row for each mode listed, so a line stands for as many
    // checks as it has modes. Character rows carry no modifiers, as the character already tells
    // 'g' from 'G'.
    std::vector<Row> t;
    auto u = [&t](uint8_t m, int key, std::initializer_list<int> modes, Focus f, const char *r) {
        for (int mode : modes) t.push_back({'u', m, key, mode, f, r});
    };
    auto p = [&t](int ch, std::initializer_list<int> modes, Focus f, const char *r) {
        for (int mode : modes) t.push_back({'p', 0, ch, mode, f, r});
    };
    // The same key may have rows in both tables. Backspace beams on release and also arrives as
    // character 8 further down, which is a separate event with its own routine.
    u(0, Qt::Key_Backspace, {1}, closed, "beamkey");
    u(0, Qt::Key_Backspace, {25}, closed, "movetonextobjectx");
    u(0, Qt::Key_Tab, {1, 25}, closed, "completeinsertion");
    u(0, Qt::Key_Escape, {1, 4, 14, 25}, closed, "escapekey");
    for (int k : {Qt::Key_PageUp, Qt::Key_PageDown}) {
        u(0, k, {1, 25}, closed, "movecursorstave");
        u(0, k, {7, 8, 9, 10, 11, 12}, closed, "stepcursorstave");
        u(0, k, {15, 16}, closed, "moveblocktarget");
        u(0, k, {19}, closed, "steppreview");
        // Rows with an empty name pin down the limits of the map: in mode 4 the page keys must do
        // nothing, although they act in the modes above.
        u(0, k, {4}, closed, "");
    }
    u(0, Qt::Key_End, {1}, closed, "horizontalkeymove");
    // End and Home are not a pair in mode 25: Home moves there and End does nothing.
    u(0, Qt::Key_End, {25}, closed, "");
    u(0, Qt::Key_Home, {1, 25}, closed, "horizontalkeymove");
    u(0, Qt::Key_Left, {8}, closed, "previouspalettesymbol");
    u(0, Qt::Key_Right, {8}, closed, "nextpalettesymbol");
    u(0, Qt::Key_Delete, {1, 4, 25}, closed, "acDelFocusobjectExecute");
    u(0, Qt::Key_0, {1}, closed, "togglefocussize");
    u(0, Qt::Key_0, {1}, open, "togglefocussize");
    // Qt's digit key codes follow one another, so Key_0 + d is the key of digit d.
    for (int d = 1; d <= 9; ++d) u(0, Qt::Key_0 + d, {8}, closed, "selectsymbol");
    // Shift decides what a letter does while a focus is open: plain it changes the pitch of the
    // focus note, with Shift it enters a new one. In mode 25 the shifted letters do nothing, at
    // least with the focus closed, and neither do those with Alt in mode 1.
    for (int k : {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G}) {
        u(0, k, {1, 25}, open, "changepitch");
        u(0, k, {1, 25}, closed, "enternote");
        u(S, k, {1}, open, "enternote");
        u(S, k, {1}, closed, "enternote");
        u(S, k, {25}, closed, "");
        u(A, k, {1}, closed, "");
    }
    u(0, Qt::Key_F, {8}, closed, "nextpalettesymbol");
    u(0, Qt::Key_K, {1}, open, "stepfocuskey");
    u(0, Qt::Key_K, {1}, closed, "pendingkey");
    // Shift leads to the same routine as the plain key. Which way the signature steps is settled
    // inside the routine, so the map cannot show it.
    u(S, Qt::Key_K, {1}, open, "stepfocuskey");
    u(S, Qt::Key_K, {1}, closed, "pendingkey");
    u(0, Qt::Key_P, {1}, open, "changepitch");
    u(0, Qt::Key_P, {1}, closed, "");
    u(0, Qt::Key_P, {8}, closed, "previouspalettesymbol");
    u(0, Qt::Key_Q, {1}, open, "quartertonefocus");
    u(0, Qt::Key_Q, {1}, closed, "quartertonepending");
    u(S, Qt::Key_Q, {1}, open, "quartertonefocus");
    u(S, Qt::Key_Q, {1}, closed, "quartertonepending");
    u(0, Qt::Key_R, {1, 25}, open, "stepfocustremolo");
    u(0, Qt::Key_R, {1, 25}, closed, "steppendingtremolo");
    // The release of T has its own routine beside the tie key that the character reaches: the
    // press does the edit, then this runs when the key comes up.
    u(0, Qt::Key_T, {1}, open, "undosavestave");
    u(0, Qt::Key_Z, {1, 25}, closed, "enterrest");
    u(S, Qt::Key_Z, {1}, closed, "enterrest");
    u(S, Qt::Key_Tab, {1, 25}, closed, "completeinsertion");
    u(S, Qt::Key_Up, {1, 7, 19}, closed, "verticalkeymove");
    u(S, Qt::Key_Down, {1, 7, 19}, closed, "verticalkeymove");
    u(S, Qt::Key_F2, {1}, closed, "drawbarcheckmarks");
    u(A, Qt::Key_PageUp, {15, 16}, closed, "moveblocktargetpage");
    u(A, Qt::Key_PageDown, {15, 16}, closed, "moveblocktargetpage");
    u(A, Qt::Key_Left, {1}, open, "stepfocusobject");
    u(A, Qt::Key_Right, {1}, open, "stepfocusobject");
    // Alt with an arrow steps from a focus object, so without an open focus there is nothing for
    // it to do.
    u(A, Qt::Key_Left, {1}, closed, "");
    u(C, Qt::Key_Backspace, {1}, closed, "movetonextobjectx");
    u(C, Qt::Key_PageUp, {1, 25}, closed, "movetosystem");
    u(C, Qt::Key_PageDown, {1, 25}, closed, "movetosystem");
    u(C, Qt::Key_PageUp, {15, 16}, closed, "moveblocktargetsystem");
    u(C, Qt::Key_PageDown, {15, 16}, closed, "moveblocktargetsystem");
    u(C, Qt::Key_End, {1}, closed, "horizontalkeymove");
    u(C, Qt::Key_Home, {1}, closed, "horizontalkeymove");
    u(C, Qt::Key_Up, {1, 8}, closed, "verticalkeymove");
    u(C, Qt::Key_Down, {1, 8}, closed, "verticalkeymove");
    u(C, Qt::Key_X, {1}, closed, "togglependinghead");
    u(C, Qt::Key_Z, {1, 7}, closed, "acUndoExecute");
    u(C, Qt::Key_F6, {1, 4}, closed, "Neatenwholescore1Click");
    u(C, Qt::Key_F8, {1, 4}, closed, "pointtonearestobject");
    u(C, Qt::Key_F12, {1, 4}, closed, "requestmode");
    u(C, Qt::Key_BracketLeft, {1}, closed, "joinstaves");
    // Ctrl+[ joins staves with the focus closed and does nothing with it open; in mode 7 the same
    // keys change the size of text.
    u(C, Qt::Key_BracketLeft, {1}, open, "");
    u(C, Qt::Key_BracketLeft, {7}, closed, "textsizesmaller");
    u(C, Qt::Key_BracketRight, {7}, closed, "textsizelarger");
    u(C, Qt::Key_9, {1}, closed, "printimageswap");
    u(S | C, Qt::Key_M, {1}, closed, "randomtune");
    u(S | C, Qt::Key_F6, {1}, closed, "acSysWizExecute");
    u(S | C, Qt::Key_F12, {1}, closed, "acPrintExecute");
    u(S | A | C, Qt::Key_C, {1}, closed, "updatelyricextenders");
    u(S | A | C, Qt::Key_D, {1}, closed, "enterdebugoptions");
    u(S | A | C, Qt::Key_I, {1}, closed, "versionreport");
    u(S | A | C, Qt::Key_J, {1}, closed, "tempowordtest");
    u(S | A | C, Qt::Key_R, {1}, closed, "showreport");
    u(S | A | C, Qt::Key_V, {1}, closed, "fileheaderreport");
    // A combination that belongs to no routine must fall through, and not be taken for the key
    // with fewer modifiers.
    u(A | C, Qt::Key_E, {1}, closed, "");

    // Characters in Music (1) and Keyboard (25).
    const std::initializer_list<int> both = {1, 25};
    // Character 8 shortens an arpeggio on a focus object. With the focus closed the character does
    // nothing, and the work is left to the release of the key.
    p(8, both, open, "stepfocusarpeggio");
    p(8, both, closed, "");
    p(13, both, closed, "completeinsertion");
    // Character 17 is what Ctrl+Q produces as text. Plain Q is handled on release and reaches the
    // quarter-tone routines.
    p(17, both, closed, "pendingclef");
    p(' ', both, closed, "completeinsertion");
    p(' ', both, open, "");
    p('"', both, closed, "requestmode");
    p('#', both, open, "enharmonicchange");
    p('#', both, closed, "");
    p('%', both, open, "togglefocusgrace");
    p('%', both, closed, "togglependinggrace");
    p('\'', both, open, "cyclefocusmarks");
    p('\'', both, closed, "cyclependingstaccato");
    p('(', both, open, "changepitch");
    p('(', both, closed, "togglependingbrackets");
    // One of the few characters whose result differs between the two modes: staves are resized in
    // mode 1 only.
    p('+', {1}, closed, "changestavesize");
    p('+', {25}, closed, "");
    p('-', both, open, "cyclefocusmarks");
    p('-', both, closed, "cyclependingaccent");
    p('.', both, open, "cyclefocusmarks");
    p('.', both, closed, "cyclependingdots");
    for (int c : {'/', '|'}) {
        p(c, both, open, "cyclefocusbarline");
        p(c, both, closed, "pendingbarline");
    }
    // Digits 1 to 8 set a length, on the focus note or as the default. 9 has none, and 0 is
    // handled on release as the size key.
    for (int c = '1'; c <= '8'; ++c) {
        p(c, both, open, "setfocuslength");
        p(c, both, closed, "setdefaultlength");
    }
    p('9', both, closed, "");
    p('<', both, open, "adjustcurvegradient");
    p('<', both, closed, "");
    p('=', both, open, "toggleflatfocus");
    p('=', both, closed, "togglependingflattie");
    p('>', both, open, "cyclefocusmarks");
    p('>', both, closed, "cyclependingaccent");
    p('?', both, closed, "openfocusproperties");
    p('@', both, closed, "focusnearestobject");
    // Capital and small letters are separate characters to the map, so both are listed even where
    // they reach the same routine.
    for (int c : {'G', 'M', 'R', 'Y', 'g', 'm', 'r', 'y'}) {
        p(c, both, open, "toggleobjectflag");
        p(c, both, closed, "");
    }
    p('I', both, closed, "setstemdirection");
    p('i', both, open, "");
    for (int c : {'J', 'j', 'O', 'o', 'P', 'p'}) {
        p(c, both, open, "setfocusstem");
        p(c, both, closed, "setstemdirection");
    }
    for (int c : {'N', 'S', 'V', 'W', 'n', 's', 'v', 'w'}) {
        p(c, both, open, "changeaccidental");
        p(c, both, closed, "pendingaccidental");
    }
    p('X', both, open, "xkey");
    p('x', both, closed, "pendingaccidental");
    for (int c : {'T', 't'}) {
        p(c, both, open, "tiekey");
        p(c, both, closed, "tiependingnote");
    }
    for (int c : {'U', 'u'}) {
        p(c, both, open, "slurfocusnote");
        p(c, both, closed, "slurpendingnote");
    }
    p('[', both, closed, "togglebracket");
    p('{', both, closed, "togglebrace");
    p('~', both, open, "stepfocusarpeggio");
    p('~', both, closed, "steppendingarpeggio");
    // Characters in the other modes.
    p('U', {4}, closed, "slurselection");
    p('u', {4}, closed, "slurselection");
    p('e', {4}, closed, "");
    // In mode 7 letters, Space, Backspace and Enter all go to the text, even characters such as
    // the quote that change the mode elsewhere. The int casts give the braced list a single
    // element type, without which the loop would not compile.
    for (int c : {int('a'), int('Z'), int(' '), int('"'), 8, 13}) p(c, {7}, closed, "typetext");
    p(8, {8}, closed, "steprepetition");
    p(' ', {8}, closed, "steprepetition");
    p(13, {8}, closed, "placesymbol");
    p(27, {8}, closed, "endsymbolplacement");
    p(13, {10}, closed, "addcurvepoint");
    p(27, {10}, closed, "finishcurve");
    p(27, {12}, closed, "drawshape");
    p(13, {14}, closed, "justifycurrentsystem");
    // Escape counts as a character in these modes, while its release has a routine of its own.
    // Mode 14 has a row in each table.
    p(27, {14, 19}, closed, "setmode");
    p(13, {15, 16}, closed, "blockaccept");
    p(27, {15, 16}, closed, "blockreject");
    p('"', {20, 21}, closed, "requestmode");
    // Plain Enter on an open focus does nothing here. With Ctrl it centres the text, which has a
    // test of its own further down because 'p' rows have no modifiers.
    p(13, {20, 21}, open, "");
    return t;
}

// The fixture calls the window's two key handlers directly, without Qt events, and reads the name
// of the routine reached from lastkeyroutine. The routines really run, so the score is put back
// from a saved copy before each row and dialogs are cancelled as they open.
class Keymap : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    std::unique_ptr<Tstaverecord> saved;
    QTimer closer;
    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        // Switched on for the Q rows, which expect the quarter-tone routines to be reached.
        score.scoreoptions.quartertones = true;
        Tstaverecord &r = svtest::plainstave(score, 100);
        r.nobj = 2;
        initobjectkind(r.objects[1], okclef);
        r.objects[1].x = 30;
        initobjectkind(r.objects[2], oknote);
        r.objects[2].x = 100;
        r.objects[2].y = 100;
        // Taken once both objects are in place. From here on the copy is only read.
        saved = std::make_unique<Tstaverecord>(r);
        // Keys that open a dialog find it cancelled, also one shown by its
        // own event loop (the print dialog).
        TMDIChild::dialogrunner = [](QDialog &) { return int(QDialog::Rejected); };
        // The timer also fires inside the event loop of a modal dialog, which is what lets it
        // close a dialog that would otherwise hold the test for ever. Outside one,
        // activeModalWidget gives null, the cast passes that on and nothing is done.
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
        });
        closer.start();
        w = std::make_unique<TMDIChild>(QStringLiteral("a.svq"), owneddocument, ownedsession);
        // A fatal failure here keeps the test body from running, so no key is sent to a window
        // without its page image.
        ASSERT_TRUE(w->setuppageimage());
    }
    void TearDown() override
    {
        w.reset();
        // The runner is a static member shared by all windows, so it would still cancel dialogs in
        // later tests if it were left set.
        TMDIChild::dialogrunner = nullptr;
        resetdrawstate();
        resetscore(doc, session);
    }
    // Brings stave, cursor, mode and focus back to a known state, as the routine run for the row
    // before may have changed any of them. The handler, key and expected name in the row are not
    // used here, so callers may pass a row just to set the mode and the focus.
    void prepare(const Row &row)
    {
        *score.staves[1] = *saved;
        session.currentstave = 1;
        session.cursorx = 200;
        session.inserting = false;
        initobjectrecord(session.inserttemplate);
        session.editmode = uint8_t(row.mode);
        w->session().focusopen = row.focus == open;
        // -1 stands for no focus in both fields.
        session.focusstave = row.focus == open ? 1 : -1;
        session.focusobject = row.focus == open ? 2 : -1;
        // An open focus goes with a copy of its object in the template; with the focus closed the
        // template keeps the blank record set above.
        if (row.focus == open) session.inserttemplate = score.staves[1]->objects[2];
        // Without this, a key that reaches nothing would still show the name left by the row
        // before, and the rows with an empty name would fail.
        w->lastkeyroutine.clear();
        w->menuclicked = false;
        hooks.answers.clear();
    }
};

TEST_F(Keymap, EveryKeyReachesItsRoutine)
{
    for (const Row &row : expectedrows()) {
        prepare(row);
        if (row.handler == 'u')
            w->FormKeyUp(row.key, row.modifiers);
        else
            w->FormKeyPress(char(row.key), row.modifiers);
        // EXPECT lets the loop go on, so one run lists every row that is wrong. The key is printed
        // in hexadecimal, and the modifiers are cast to int because a uint8_t would be printed as
        // a character.
        EXPECT_EQ(w->lastkeyroutine, row.routine)
            << row.handler << " key " << std::hex << row.key << std::dec << " modifiers " << int(row.modifiers)
            << " mode " << row.mode << (row.focus == open ? " focus open" : "");
    }
}

TEST_F(Keymap, CtrlEnterCentresTheFocusTextOnlyWithNothingPending)
{
    // The table expects the same character without Ctrl, with a focus open in mode 20, to reach
    // nothing, so it is the modifier that makes the difference here.
    for (int mode : {1, 20}) {
        prepare({'p', 0, 13, mode, open, ""});
        w->FormKeyPress(13, C);
        EXPECT_EQ(w->lastkeyroutine, "centrefocustext") << mode;
    }
}

TEST_F(Keymap, ShiftAltCtrlDAsksForTheDebugLetters)
{
    resetdebugletters();
    struct Case {
        // No value means the dialog was cancelled, which is not the same as an empty answer:
        // cancelling keeps the letters, while an empty text clears them.
        std::optional<std::string> answer;
        const char *letters;
        int timer;
    };
    const Case cases[] = {
        {std::string("+9x"), "+9X", 1},
        {std::nullopt, "+9X", 1}, // cancelled: the same letters again
        {std::string(""), "", 0},
    };
    // The order of the cases matters: the cancelled one expects the letters entered by the first,
    // turned into capitals, and the last one clears them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.letters);
        prepare({'u', S | A | C, Qt::Key_D, 1, closed, "enterdebugoptions"});
        hooks.inputanswers = {c.answer};
        // The inputs pile up over the loop, so the number is noted first to show that each key
        // press asks exactly once.
        const size_t asked = hooks.inputs.size();
        // Set to true in each round, so that finding it false afterwards can only be the work of
        // the key.
        usedib = true;
        w->FormKeyUp(Qt::Key_D, S | A | C);
        EXPECT_FALSE(usedib) << "the print bitmap is made one-bit";
        ASSERT_EQ(hooks.inputs.size(), asked + 1);
        EXPECT_EQ(hooks.inputs.back().caption, "Warning: debug options - enter here at your risk!");
        EXPECT_EQ(debuglettersastext(), c.letters);
        EXPECT_EQ(hooks.memorytimer, c.timer);
        // "+" shows the diagnostic menu items.
        EXPECT_EQ(w->action(QStringLiteral("midiagnostic"))->isVisible(), debugoption('+'));
    }
    // Clears the letters again, so that they cannot change how later tests run.
    resetdebugletters();
}

// The routines of the key map that other parts of the window still have to
// provide: the keys reach their names and do nothing yet.
TEST_F(Keymap, RoutinesNotYetWiredAreKnown)
{
    // The comparison works both ways: a routine that gets wired and one that loses its wiring both
    // fail the test, and this set has to be changed with them. Both names also stand in the
    // expected rows, since the name is recorded whether or not a routine is behind it.
    const std::set<std::string> unwired = {
        "Neatenwholescore1Click", // its menu shortcut runs it
        "printimageswap"};
    std::set<std::string> found;
    // Several keys may lead to one routine; the set keeps each name once.
    for (const Tkeyroute &r : keyroutes())
        if (!TMDIChild::keyroutinewired(r.routine)) found.insert(r.routine);
    EXPECT_EQ(found, unwired);
}

} // namespace
