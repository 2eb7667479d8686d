// The score window's keyboard: key-down (modifier keys), key-press (the
// character typed) and key-up (the key released with its modifiers), each
// dispatched through one table by edit mode and focus state.
#include "window/mdichild.h"
#include "layout/barqueries.h"
#include "window/commands_lines.h"
#include "operations/textcompose.h"
#include "window/commands_place.h"
#include "window/commands_preview.h"
#include "window/commands_score.h"
#include "window/commands_stave.h"
#include "window/commands_text.h"
#include "window/commands_textobjects.h"
#include "window/commands_toolbar.h"
#include "window/keymap.h"
#include "window/mdichild_entry.h"
#include "window/commands_edit.h"
#include "window/focusmoves.h"

#include "documents/readwrite.h"
#include "layout/justify.h"
#include "layout/partcopies.h"
#include "layout/staveops.h"
#include "layout/systemops.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/edit.h"
#include "model/tempo.h"
#include "model/undo.h"
#include "operations/curves.h"
#include "operations/glyphgeometry.h"
#include "operations/lyrictexts.h"
#include "window/commands_keyedits.h"
#include "services/debugletters.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/screen.h"
#include "services/programstate.h"
#include "services/uihooks.h"

#include <QAction>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <map>

namespace sv {

// Turns Qt key events into edits of the score. event() is the entry: a modifier key goes to
// FormKeyDown, while another key has its modifiers noted in pressedwith, may move the cursor
// through CMDialogKey, and otherwise becomes a character for FormKeyPress. The release fetches the
// noted modifiers and goes to FormKeyUp. Press and release handlers both ask findroute for a row
// of the table made by buildroutes and call its function, so one physical key can act on the way
// down and again on the way up. lastkeyshift carries the modifiers from one FormKeyDown to the
// next until a key release zeroes it.
uint8_t lastkeyshift = 0;

namespace {

// The modifiers held when each key went down: a key is released as it was
// pressed, so Ctrl+Z let go Ctrl first is still Ctrl+Z.
std::map<int, uint8_t> pressedwith;

} // namespace

// Forgets the keys now held down. A non-modifier key still down at this moment has no entry when
// it comes up, so event() swallows its release instead of dispatching it.
void resetkeymap()
{
    lastkeyshift = 0;
    pressedwith.clear();
}

namespace {

// Bits 0 to 25 set, one for each edit mode number. findroute tests 1 shifted by the edit mode
// against this, so a mode numbered 26 or higher would not match a row marked anymode.
constexpr uint32_t anymode = 0x03FFFFFF;

// Folds edit mode numbers into a bit mask: modes numbered 2 and 5 give 4 | 32 = 36. It needs at
// least one argument, since a fold over | has no value for an empty pack and does not compile.
template <typename... M>
constexpr uint32_t modes(M... m)
{
    return ((1u << m) | ...);
}

using W = TMDIChild;

// Backspace in Music: the beam key for a note, the arpeggio one shorter.
void backspace(W &w, int, uint8_t)
{
    Tsession &session = w.session();
    // A pending insertion or an open focus takes the key for itself, and the cursor then stays
    // where it is even if none of the inner cases applies. The template's type is tested first, so
    // a note template leads to beamkey whether the insertion or the focus brought us here.
    if (session.inserting || session.focusopen) {
        if (session.inserttemplate.typ == oknote)
            w.beamkey();
        else if (session.inserting && session.inserttemplate.typ == okarpeggiando)
            w.steppendingarpeggio(-1);
        else if (session.focusopen)
            w.stepfocusarpeggio(-1);
        return;
    }
    w.movetonextobjectx(-1, session.cursorx, false);
}

void tab(W &w, int, uint8_t modifiers)
{
    const int direction = modifiers & kmshift ? -1 : 1;
    // Whatever is pending is completed before the move, so the choices below are made on the
    // session as it stands after that call.
    w.completeinsertion(false);
    Tsession &session = w.session();
    // With no focus, and in Keyboard mode even with one, Tab moves the cursor from its own x. The
    // code after this block is reached in Music with an open focus.
    if (!session.focusopen || session.editmode == emkeyboard) {
        w.movetonextobjectx(direction, session.cursorx, false);
        return;
    }
    // The focus note itself moves to the next note or clef x of its system.
    const Tobjectrecord *o = focusrecord(w.score(), session);
    if (!o || o->typ != oknote) return;
    // A note beamed to its neighbour on the side it would move to is held back with a message. The
    // check looks in the direction of travel, so the same note may still be free to go the other
    // way.
    if (beamedneighbourat(w, direction)) {
        showmessageonce(1088, 4, false);
        return;
    }
    w.movetonextobjectx(direction, o->x, true);
}

void pagekey(W &w, int key, uint8_t)
{
    // The pending insertion is completed while the cursor is still on its stave; moving first
    // would leave it to be completed with the cursor elsewhere.
    w.completeinsertion(false);
    w.movecursorstave(key == Qt::Key_PageUp ? -1 : 1);
}

void ctrlpagekey(W &w, int key, uint8_t) { w.movetosystem(key == Qt::Key_PageUp ? -1 : 1); }

void endkey(W &w, int, uint8_t modifiers)
{
    const Tstaverecord *r = cursorrecord(w.score(), w.session());
    if (!r || w.hoverobject > 0) return;
    // Plain End aims one unit inside the stave's right edge, Ctrl+End at five units short of the
    // plate width. horizontalkeymove takes a distance, so the cursor's x is subtracted: with maxx
    // 1000 and the cursor at 300 the target is 999 and the move 699.
    const int32_t target = modifiers & kmctrl ? w.score().scoreoptions.platewidth - 5 : r->maxx - 1;
    w.horizontalkeymove(target - w.session().cursorx);
}

void homekey(W &w, int, uint8_t modifiers)
{
    const Tstaverecord *r = cursorrecord(w.score(), w.session());
    // Without a stave under the cursor there is no edge to aim at, and while the pointer is over
    // an object the key does nothing. endkey keeps the same rule.
    if (!r || w.hoverobject > 0) return;
    // A note typed at the stave's clef would stand before it, under it.
    const int32_t target = modifiers & kmctrl ? r->minx : typingstartx(w.score(), w.session().currentstave);
    w.horizontalkeymove(target - w.session().cursorx);
}

// Serves the plain and the Shift rows of A to G. Plain with an open focus changes that note's
// pitch; with Shift it enters a note even when a focus is open, passing false as the last
// argument. Qt's codes for these keys are the capital letters, so char(key) is 'A' to 'G' whatever
// was typed.
void letterup(W &w, int key, uint8_t modifiers)
{
    if (w.session().focusopen && !(modifiers & kmshift))
        w.changepitch(key);
    else
        w.enternote(char(key), !(modifiers & kmshift));
}

void quarterkey(W &w, int, uint8_t modifiers)
{
    // Checked before the focus is looked at, so with quarter tones switched off neither the focus
    // nor the pending note is touched and the user gets a message instead.
    if (!w.score().scoreoptions.quartertones) {
        showmessageonce(1090, 4, false);
        return;
    }
    // Shift raises and the plain key lowers, the same sense of direction as in keysigkey.
    const int direction = modifiers & kmshift ? 1 : -1;
    if (w.session().focusopen)
        w.quartertonefocus(direction);
    else
        w.quartertonepending(direction);
}

void keysigkey(W &w, int, uint8_t modifiers)
{
    const int step = modifiers & kmshift ? 1 : -1;
    if (w.session().focusopen)
        w.stepfocuskey(step);
    else
        w.pendingkey(step);
}

void tremolokey(W &w, int, uint8_t)
{
    if (w.session().focusopen)
        w.stepfocustremolo();
    else
        w.steppendingtremolo();
}

// T released over a focus note, accidental or curve anchor: an undo step.
void tieundo(W &w, int, uint8_t)
{
    const Tobjectrecord *f = focusrecord(w.score(), w.session());
    if (!w.session().focusopen || !f || (f->typ != oknote && f->typ != okaccidental && f->typ != okcurve)) return;
    // Pressing T has already run tiechar. The release alters nothing in the score itself; it opens
    // an edit on the focus stave and commits it at once, with no redraw asked for.
    Tedit step{w.document(), uint16_t(w.session().focusstave)};
    step.commit(Tedit::redrawnone);
}

void sizekey(W &w, int, uint8_t)
{
    if (w.session().focusopen)
        w.togglefocussize();
    else
        w.togglependingsize();
}

void symboldigit(W &w, int key, uint8_t)
{
    // The digit picks within the run 244 to 253, and is ignored unless the current symbol already
    // lies in that run. Digit 3 gives 244 + 3 = 247. The table routes 1 to 9 here, so the result
    // stays between 245 and 253.
    if (currentsymbol >= 244 && currentsymbol <= 253) w.selectsymbol(uint8_t(244 + (key - Qt::Key_0)));
}

// Runs on release for Shift or Ctrl with Up or Down. CMDialogKey lets those presses through
// unhandled, so the cursor moves once per keystroke and does not repeat while the key is held. The
// second argument is true here, against false for a plain arrow.
void arrowup(W &w, int key, uint8_t) { w.verticalkeymove(key == Qt::Key_Up, true); }

bool dynamicglyph(uint8_t g) { return (g >= 138 && g <= 143) || g == 159 || g == 160; }

// F and P step through the dynamic marks of the palette, and no further.
void dynamicstep(W &w, bool louder)
{
    const uint8_t next = louder ? nextpalettesymbol(currentsymbol) : previouspalettesymbol(currentsymbol);
    // Both the symbol being left and the one being entered must be dynamic marks. Otherwise the
    // selection stays, which stops the step at the ends of the group and keeps F and P from acting
    // on other symbols.
    if (dynamicglyph(currentsymbol) && dynamicglyph(next)) w.selectsymbol(next);
}

void runaction(W &w, const char *name)
{
    // Going through the QAction keeps the shortcut in step with the menu or button: a disabled
    // action is not triggered, and a name that finds no action is ignored.
    if (QAction *a = w.action(QString::fromLatin1(name)); a && a->isEnabled()) a->trigger();
}

void undokey(W &w, int, uint8_t) { acUndoExecute(w); }

// The tool starts with the palette: entered without it, it has no symbol to place.
void symbolmode(W &w, int, uint8_t)
{
    // While an insertion is pending the change is put to the session as a mode request; otherwise
    // the palette command is run directly.
    if (w.session().inserting) requestmode(w.session(), 8);
    else w.acSymbolExecute();
}

void joinkey(W &w, int, uint8_t)
{
    // The table row already demands a closed focus, so the inserting test is what this function
    // adds: Ctrl+[ leaves a pending insertion alone.
    if (!w.session().inserting && !w.session().focusopen) acStaveAttributesExecute(w);
}

void lyricextenders(W &w, int, uint8_t)
{
    Tsession &session = w.session();
    // The stave number is checked before the edit is opened, since both Tedit and the update are
    // handed it as an existing stave.
    if (!isstave(w.score(), session.currentstave)) return;
    // The edit must be opened before updatelyricextenders changes the score and committed after
    // it, so that the change falls inside the edit.
    Tedit edit(w.document(), session.currentstave);
    updatelyricextenders(w.score(), int(session.currentstave));
    edit.commit(Tedit::redrawnone);
}

void debugletters(W &w, int, uint8_t)
{
    askdebugletters();
    w.showdebugmenus();
    // Diagnosing print output starts from the plain one-bit page.
    usedib = false;
}

void versionreport(W &w, int, uint8_t)
{
    Tprograminfo info;
    info.versiontext = buildversiontext();
    for (int i = 0; i < 4; ++i) info.version[i] = programversion[size_t(i)];
    info.builddate = __DATE__;
#if defined(__clang__)
    // Clang defines __GNUC__ as well, so its own macro has to be tested first or a clang build
    // would be reported as g++. With neither compiler, buildtool keeps its initial value.
    info.buildtool = "clang " __clang_version__;
#elif defined(__GNUC__)
    info.buildtool = "g++ " __VERSION__;
#endif
    // A widget may have no screen; the three screen fields then keep the values Tprograminfo gave
    // them.
    if (const QScreen *screen = w.screen()) {
        info.screenppi = qRound(screen->logicalDotsPerInch());
        info.screenwidth = screen->size().width();
        info.screenheight = screen->size().height();
    }
    const QWidget *main = w.window();
    // frameGeometry includes the window's title bar and borders while width() and height() leave
    // them out, so the report holds both the outer and the inner size.
    info.mainwidth = main->frameGeometry().width();
    info.mainheight = main->frameGeometry().height();
    info.clientwidth = main->width();
    info.clientheight = main->height();
    info.colourbits = screencolourbits();
    info.backupinterval = backupinterval;
    showprograminfo(w.score(), info);
}

void blocktargetpage(W &w, int key, uint8_t)
{
    moveblocktargetpage(w.score(), w.session(), key == Qt::Key_PageUp ? -1 : 1);
}
void blocktargetsystem(W &w, int key, uint8_t)
{
    moveblocktargetsystem(w.score(), w.session(), key == Qt::Key_PageUp ? -1 : 1);
}

// ---- characters

void enterkey(W &w, int, uint8_t) { w.completeinsertion(false); }

void spacekey(W &w, int, uint8_t)
{
    Tsession &session = w.session();
    // Space completes a pending insertion with true, where Enter passes false. The row requires a
    // closed focus, so an open one never gets here.
    if (session.inserting) {
        w.completeinsertion(true);
        return;
    }
    Tstaverecord *r = cursorrecord(w.score(), session);
    if (!r) return;
    // Advances one spacing step but not past the stave's right edge, then turns the target into a
    // distance. With the cursor at 990, a step of 20 and maxx 1000, the target is min(1010, 1000)
    // = 1000 and the move is 10.
    w.horizontalkeymove(std::min<int32_t>(session.cursorx + spacingstep(w.score().scoreoptions.spacing), r->maxx) -
                        session.cursorx);
}

void textmode(W &w, int, uint8_t) { requestmode(w.session(), 7); }
void typetext(W &w, int key, uint8_t modifiers) { typetextkey(w, key, modifiers); }
void headfoottext(W &w, int, uint8_t)
{
    if (!w.session().inserting) requestmode(w.session(), 7);
}

// The two calls count from different bases: '3' sets the focus length to 3 but the default length
// to 2. The table sends '1' to '8' only, so neither subtraction can go below its range.
void lengthkey(W &w, int key, uint8_t)
{
    if (w.session().focusopen)
        w.setfocuslength(key - '0');
    else
        w.setdefaultlength(uint8_t(key - '1'));
}

void stemkey(W &w, int key, uint8_t)
{
    const char k = char(std::toupper(key));
    const uint8_t stem = k == 'J' ? 0 : k == 'P' ? 1 : k == 'O' ? 2 : 3;
    if (w.session().focusopen) {
        if (stem != 3) w.setfocusstem(stem);
        return;
    }
    if (stem == 1 && isdynamicsymbol(w.session().inserttemplate)) return;
    w.setstemdirection(stem);
}

// Accepts either case and returns the alteration in semitone steps: N 0, S 1, V -1, W -2. X is the
// default case with 2, so a new accidental letter needs its own case or it would count as X.
int8_t accidentalofkey(int key)
{
    switch (std::toupper(key)) {
    case 'N': return 0;
    case 'S': return 1;
    case 'V': return -1;
    case 'W': return -2;
    default: return 2;
    }
}

void accidentalkey(W &w, int key, uint8_t)
{
    if (!w.session().focusopen)
        w.pendingaccidental(accidentalofkey(key));
    else if (std::toupper(key) == 'X')
        w.xkey();
    else
        w.changeaccidental(accidentalofkey(key));
}

void tiechar(W &w, int key, uint8_t)
{
    // The letter's case matters in both branches: the focus note receives the character itself,
    // the pending note just whether it was a capital T. That is why the table lists 'T' and 't'
    // separately.
    if (w.session().focusopen)
        w.tiekey(char(key));
    else
        w.tiependingnote(key == 'T');
}

void slurchar(W &w, int key, uint8_t)
{
    if (w.session().focusopen)
        w.slurfocusnote(key == 'U');
    else
        w.slurpendingnote(key == 'U');
}

void marks(W &w, int key, uint8_t)
{
    // The focus has one function that sorts out the character, while a pending note has a separate
    // one for dots, staccato and accents. The default branch below serves '-' and '>', the
    // remaining characters the table sends here.
    if (w.session().focusopen) {
        w.cyclefocusmarks(char(key));
        return;
    }
    switch (key) {
    case '.': w.cyclependingdots(); break;
    case '\'': w.cyclependingstaccato(); break;
    default: w.cyclependingaccent(char(key)); break;
    }
}

void gracekey(W &w, int, uint8_t)
{
    if (w.session().focusopen)
        w.togglefocusgrace();
    else
        w.togglependinggrace();
}

void bracketchar(W &w, int key, uint8_t)
{
    if (w.session().focusopen)
        w.changepitch(key);
    else
        w.togglependingbrackets();
}

void barlinechar(W &w, int, uint8_t)
{
    if (w.session().focusopen)
        w.cyclefocusbarline();
    else
        w.pendingbarline();
}

void flatchar(W &w, int, uint8_t)
{
    if (w.session().focusopen)
        w.toggleflatfocus();
    else
        w.togglependingflattie();
}

void arpeggiochar(W &w, int, uint8_t)
{
    if (w.session().focusopen)
        w.stepfocusarpeggio(1);
    else
        w.steppendingarpeggio(1);
}

void curvegradient(W &w, int, uint8_t)
{
    adjustcurvegradient(w.score(), w.session(), w.session().focusstave, w.session().focusobject, false);
}

void musicmode(W &w, int, uint8_t) { w.setmode(emmusic); }

// Fills the table in order, and findroute takes the first row that fits, so of two rows that both
// fit a key the earlier one wins. Release rows hold Qt key codes and press rows hold character
// codes; the handler field keeps the two number ranges apart.
std::vector<Tkeyroute> buildroutes()
{
    std::vector<Tkeyroute> t;
    auto up = [&t](uint8_t mods, int key, uint32_t m, uint8_t focus, const char *name,
                   void (*run)(W &, int, uint8_t)) { t.push_back({khup, mods, key, m, focus, name, run}); };
    auto press = [&t](int ch, uint32_t m, uint8_t focus, const char *name, void (*run)(W &, int, uint8_t)) {
        // Press rows carry no modifiers because the character already reflects Shift: '%' and '5'
        // are different rows. findroute skips the modifier test for them.
        t.push_back({khpress, 0, ch, m, focus, name, run});
    };
    const uint32_t music = modes(emmusic), both = modes(emmusic, emkeyboard);
    // Key up without modifiers.
    up(0, Qt::Key_Backspace, music, kfany, "beamkey", backspace);
    // Keyboard mode steps the cursor back without the beam and arpeggio cases that backspace() has
    // for Music.
    up(0, Qt::Key_Backspace, modes(emkeyboard), kfany, "movetonextobjectx",
       [](W &w, int, uint8_t) { w.movetonextobjectx(-1, w.session().cursorx, false); });
    up(0, Qt::Key_Tab, both, kfany, "completeinsertion", tab);
    up(0, Qt::Key_Escape, anymode, kfany, "escapekey", [](W &w, int, uint8_t) { w.escapekey(); });
    for (int key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
        up(0, key, both, kfany, "movecursorstave", pagekey);
        up(0, key, modes(emtext, emsymbol, emline, emcurve, emhairpin, emdrawing), kfany, "stepcursorstave",
           [](W &w, int k, uint8_t) { w.stepcursorstave(k == Qt::Key_PageUp ? -1 : 1); });
        up(0, key, modes(emblockmove, emblockcopy), kfany, "moveblocktarget", [](W &w, int k, uint8_t) {
            // Staves count from 1, so the target moves up while its first stave is above 1 and
            // down while its last is below the stave count. With 12 staves and a target ending at
            // 12, PageDown does nothing.
            const Tblockstate &block = w.session().block;
            if (k == Qt::Key_PageUp ? block.targetfirststave > 1 : block.targetlaststave < w.score().stavecount)
                w.shiftblocktarget(k == Qt::Key_PageUp ? -1 : 1);
        });
        up(0, key, modes(empreview), kfany, "steppreview",
           [](W &w, int k, uint8_t) { steppreview(w, k == Qt::Key_PageUp ? -2 : 2); });
    }
    up(0, Qt::Key_End, music, kfany, "horizontalkeymove", endkey);
    up(0, Qt::Key_Home, both, kfany, "horizontalkeymove", homekey);
    up(0, Qt::Key_Left, modes(emsymbol), kfany, "previouspalettesymbol",
       [](W &w, int, uint8_t) { w.selectsymbol(previouspalettesymbol(currentsymbol)); });
    up(0, Qt::Key_Right, modes(emsymbol), kfany, "nextpalettesymbol",
       [](W &w, int, uint8_t) { w.selectsymbol(nextpalettesymbol(currentsymbol)); });
    up(0, Qt::Key_Delete, anymode, kfany, "acDelFocusobjectExecute", [](W &w, int, uint8_t) { deletekey(w); });
    up(0, Qt::Key_0, music, kfany, "togglefocussize", sizekey);
    for (int d = 1; d <= 9; ++d) up(0, Qt::Key_0 + d, modes(emsymbol), kfany, "selectsymbol", symboldigit);
    for (int key : {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G}) {
        // Both rows run letterup, which tests the focus again itself. They are kept apart for
        // their names: FormKeyUp stores the row's name in lastkeyroutine, so the two outcomes can
        // be told from each other.
        up(0, key, both, kfopen, "changepitch", letterup);
        up(0, key, both, kfclosed, "enternote", letterup);
    }
    up(0, Qt::Key_F, modes(emsymbol), kfany, "nextpalettesymbol", [](W &w, int, uint8_t) { dynamicstep(w, true); });
    up(0, Qt::Key_K, music, kfopen, "stepfocuskey", keysigkey);
    up(0, Qt::Key_K, music, kfclosed, "pendingkey", keysigkey);
    up(0, Qt::Key_P, music, kfopen, "changepitch", [](W &w, int key, uint8_t) { w.changepitch(key); });
    up(0, Qt::Key_P, modes(emsymbol), kfany, "previouspalettesymbol",
       [](W &w, int, uint8_t) { dynamicstep(w, false); });
    up(0, Qt::Key_Q, music, kfopen, "quartertonefocus", quarterkey);
    up(0, Qt::Key_Q, music, kfclosed, "quartertonepending", quarterkey);
    up(0, Qt::Key_R, both, kfopen, "stepfocustremolo", tremolokey);
    up(0, Qt::Key_R, both, kfclosed, "steppendingtremolo", tremolokey);
    up(0, Qt::Key_T, music, kfopen, "undosavestave", tieundo);
    up(0, Qt::Key_Z, both, kfany, "enterrest", [](W &w, int, uint8_t) { w.enterrest(true); });
    // Shift.
    up(kmshift, Qt::Key_Tab, both, kfany, "completeinsertion", tab);
    up(kmshift, Qt::Key_Up, anymode, kfany, "verticalkeymove", arrowup);
    up(kmshift, Qt::Key_Down, anymode, kfany, "verticalkeymove", arrowup);
    // One row for either focus state is enough here, as letterup with Shift enters a note in both.
    // The rows cover Music alone, whereas the plain letters also work in Keyboard mode.
    for (int key : {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G})
        up(kmshift, key, music, kfany, "enternote", letterup);
    up(kmshift, Qt::Key_K, music, kfopen, "stepfocuskey", keysigkey);
    up(kmshift, Qt::Key_K, music, kfclosed, "pendingkey", keysigkey);
    up(kmshift, Qt::Key_Q, music, kfopen, "quartertonefocus", quarterkey);
    up(kmshift, Qt::Key_Q, music, kfclosed, "quartertonepending", quarterkey);
    up(kmshift, Qt::Key_Z, music, kfany, "enterrest", [](W &w, int, uint8_t) { w.enterrest(false); });
    up(kmshift, Qt::Key_F2, music, kfany, "drawbarcheckmarks", [](W &w, int, uint8_t) { w.drawbarcheckmarks(true); });
    // Alt.
    up(kmalt, Qt::Key_PageUp, modes(emblockmove, emblockcopy), kfany, "moveblocktargetpage", blocktargetpage);
    up(kmalt, Qt::Key_PageDown, modes(emblockmove, emblockcopy), kfany, "moveblocktargetpage", blocktargetpage);
    up(kmalt, Qt::Key_Left, music, kfopen, "stepfocusobject",
       [](W &w, int, uint8_t) { w.stepfocusobject(-1, false); });
    up(kmalt, Qt::Key_Right, music, kfopen, "stepfocusobject",
       [](W &w, int, uint8_t) { w.stepfocusobject(1, false); });
    // Ctrl.
    up(kmctrl, Qt::Key_Backspace, music, kfany, "movetonextobjectx", [](W &w, int, uint8_t) {
        w.movetonextobjectx(-1, w.session().cursorx, false);
    });
    up(kmctrl, Qt::Key_PageUp, both, kfany, "movetosystem", ctrlpagekey);
    up(kmctrl, Qt::Key_PageDown, both, kfany, "movetosystem", ctrlpagekey);
    up(kmctrl, Qt::Key_PageUp, modes(emblockmove, emblockcopy), kfany, "moveblocktargetsystem", blocktargetsystem);
    up(kmctrl, Qt::Key_PageDown, modes(emblockmove, emblockcopy), kfany, "moveblocktargetsystem", blocktargetsystem);
    up(kmctrl, Qt::Key_End, music, kfany, "horizontalkeymove", endkey);
    up(kmctrl, Qt::Key_Home, music, kfany, "horizontalkeymove", homekey);
    up(kmctrl, Qt::Key_Up, anymode, kfany, "verticalkeymove", arrowup);
    up(kmctrl, Qt::Key_Down, anymode, kfany, "verticalkeymove", arrowup);
    up(kmctrl, Qt::Key_X, music, kfany, "togglependinghead", [](W &w, int, uint8_t) { w.togglependinghead(); });
    up(kmctrl, Qt::Key_Z, anymode, kfany, "acUndoExecute", undokey);
    up(kmctrl, Qt::Key_F6, anymode, kfany, "Neatenwholescore1Click", nullptr);
    up(kmctrl, Qt::Key_F8, anymode, kfany, "pointtonearestobject", [](W &w, int, uint8_t) { snappointertoobject(w); });
    up(kmctrl, Qt::Key_F12, anymode, kfany, "requestmode", symbolmode);
    up(kmctrl, Qt::Key_BracketLeft, music, kfclosed, "joinstaves", joinkey);
    up(kmctrl, Qt::Key_BracketLeft, modes(emtext), kfany, "textsizesmaller",
       [](W &w, int, uint8_t) { changetextsize(w, -1); });
    up(kmctrl, Qt::Key_BracketRight, modes(emtext), kfany, "textsizelarger",
       [](W &w, int, uint8_t) { changetextsize(w, 1); });
    // Shift+Ctrl.
    up(kmshift | kmctrl, Qt::Key_M, anymode, kfany, "randomtune", [](W &w, int, uint8_t) { randomtune(w); });
    up(kmshift | kmctrl, Qt::Key_F6, anymode, kfany, "acSysWizExecute", [](W &w, int, uint8_t) { runaction(w, "acSysWiz"); });
    up(kmshift | kmctrl, Qt::Key_F12, anymode, kfany, "acPrintExecute", [](W &w, int, uint8_t) { runaction(w, "acPrint"); });
    // Shift+Alt+Ctrl: diagnostics.
    const uint8_t all = kmshift | kmalt | kmctrl;
    up(all, Qt::Key_C, anymode, kfany, "updatelyricextenders", lyricextenders);
    up(all, Qt::Key_D, anymode, kfany, "enterdebugoptions", debugletters);
    up(all, Qt::Key_I, anymode, kfany, "versionreport", versionreport);
    up(all, Qt::Key_J, anymode, kfany, "tempowordtest", [](W &, int, uint8_t) { tempowordtest(); });
    up(all, Qt::Key_R, anymode, kfany, "showreport", [](W &, int, uint8_t) { uihooks().showreport(); });
    up(all, Qt::Key_V, anymode, kfany, "fileheaderreport",
       [](W &w, int, uint8_t) { showfileheader(w.document().fileheaderlines); });
    up(kmctrl, Qt::Key_9, music, kfany, "printimageswap", nullptr);

    // Characters in Music and Keyboard.
    press(8, both, kfopen, "stepfocusarpeggio", [](W &w, int, uint8_t) { w.stepfocusarpeggio(-1); });
    press(13, both, kfany, "completeinsertion", enterkey);
    // Code 17 is what event() makes of Ctrl+Q. The release of Ctrl+Q then matches no row, since
    // the quarter tone rows ask for no modifier or for Shift.
    press(17, both, kfany, "pendingclef", [](W &w, int, uint8_t) { w.pendingclef(); });
    press(' ', both, kfclosed, "completeinsertion", spacekey);
    press('"', both, kfany, "requestmode", textmode);
    press('#', both, kfopen, "enharmonicchange", [](W &w, int, uint8_t) { w.enharmonickey(); });
    press('%', both, kfopen, "togglefocusgrace", gracekey);
    press('%', both, kfclosed, "togglependinggrace", gracekey);
    press('\'', both, kfopen, "cyclefocusmarks", marks);
    press('\'', both, kfclosed, "cyclependingstaccato", marks);
    press('(', both, kfopen, "changepitch", bracketchar);
    press('(', both, kfclosed, "togglependingbrackets", bracketchar);
    press('+', music, kfany, "changestavesize", [](W &w, int, uint8_t) { changestavesize(w); });
    press('-', both, kfopen, "cyclefocusmarks", marks);
    press('-', both, kfclosed, "cyclependingaccent", marks);
    press('.', both, kfopen, "cyclefocusmarks", marks);
    press('.', both, kfclosed, "cyclependingdots", marks);
    press('/', both, kfopen, "cyclefocusbarline", barlinechar);
    press('/', both, kfclosed, "pendingbarline", barlinechar);
    press('|', both, kfopen, "cyclefocusbarline", barlinechar);
    press('|', both, kfclosed, "pendingbarline", barlinechar);
    for (int d = '1'; d <= '8'; ++d) {
        press(d, both, kfopen, "setfocuslength", lengthkey);
        press(d, both, kfclosed, "setdefaultlength", lengthkey);
    }
    press('<', both, kfopen, "adjustcurvegradient", curvegradient);
    press('=', both, kfopen, "toggleflatfocus", flatchar);
    press('=', both, kfclosed, "togglependingflattie", flatchar);
    press('>', both, kfopen, "cyclefocusmarks", marks);
    press('>', both, kfclosed, "cyclependingaccent", marks);
    press('?', both, kfany, "openfocusproperties", [](W &w, int, uint8_t) { w.openfocusproperties(); });
    press('@', both, kfany, "focusnearestobject", [](W &w, int, uint8_t) { locknearestobject(w); });
    // A press is matched by its character, so a letter needs a row for each case. The release rows
    // need one per key and tell the cases apart by the Shift bit.
    for (int c : {'G', 'M', 'R', 'Y', 'g', 'm', 'r', 'y'})
        press(c, both, kfopen, "toggleobjectflag", [](W &w, int key, uint8_t) { w.toggleobjectflag(char(key)); });
    for (int c : {'I', 'i'}) press(c, both, kfclosed, "setstemdirection", stemkey);
    for (int c : {'J', 'j', 'O', 'o', 'P', 'p'}) {
        press(c, both, kfopen, "setfocusstem", stemkey);
        press(c, both, kfclosed, "setstemdirection", stemkey);
    }
    for (int c : {'N', 'S', 'V', 'W', 'n', 's', 'v', 'w'}) {
        press(c, both, kfopen, "changeaccidental", accidentalkey);
        press(c, both, kfclosed, "pendingaccidental", accidentalkey);
    }
    for (int c : {'X', 'x'}) {
        press(c, both, kfopen, "xkey", accidentalkey);
        press(c, both, kfclosed, "pendingaccidental", accidentalkey);
    }
    for (int c : {'T', 't'}) {
        press(c, both, kfopen, "tiekey", tiechar);
        press(c, both, kfclosed, "tiependingnote", tiechar);
    }
    for (int c : {'U', 'u'}) {
        press(c, both, kfopen, "slurfocusnote", slurchar);
        press(c, both, kfclosed, "slurpendingnote", slurchar);
    }
    press('[', both, kfany, "togglebracket", [](W &w, int, uint8_t) { togglebracketdown(w); });
    press('{', both, kfany, "togglebrace", [](W &w, int, uint8_t) { togglebrace(w); });
    press('~', both, kfopen, "stepfocusarpeggio", arpeggiochar);
    press('~', both, kfclosed, "steppendingarpeggio", arpeggiochar);
    // Characters in the other modes.
    press('U', modes(emselecting), kfany, "slurselection", [](W &w, int, uint8_t) { joinwithslur(w, true); });
    press('u', modes(emselecting), kfany, "slurselection", [](W &w, int, uint8_t) { joinwithslur(w, false); });
    // Text mode takes the printable Latin-1 range as typing, leaving out 127, the delete code.
    // Deleting goes through the Delete key's release row instead.
    for (int c = 32; c < 256; ++c)
        if (c != 127) press(c, modes(emtext), kfany, "typetext", typetext);
    press(8, modes(emtext), kfany, "typetext", typetext);
    press(13, modes(emtext), kfany, "typetext", typetext);
    press(27, modes(emtext), kfany, "abandontext", [](W &w, int, uint8_t) { abandontext(w); });
    // Ctrl with a letter, and Tab, in the text tool.
    for (int c = 1; c <= 26; ++c)
        if (c != 8 && c != 13) press(c, modes(emtext), kfany, "typetext", typetext);
    press(8, modes(emsymbol), kfany, "steprepetition", [](W &w, int, uint8_t) { steprepetition(w, -1); });
    press(' ', modes(emsymbol), kfany, "steprepetition", [](W &w, int, uint8_t) { steprepetition(w, 1); });
    press(13, modes(emsymbol), kfany, "placesymbol", [](W &w, int, uint8_t) {
        // Enter stands in for a click: the symbol goes where the pointer is, through the same
        // function that handles a release of the symbol tool. Enter in the curve tool likewise
        // uses the pointer's position.
        const QPoint p = w.pointerposition();
        symboltoolrelease(w, 0, p.x(), p.y());
    });
    press(27, modes(emsymbol), kfany, "endsymbolplacement", [](W &w, int, uint8_t) { endsymbolplacement(w, true); });
    press(13, modes(emcurve), kfany, "addcurvepoint", [](W &w, int, uint8_t) {
        const QPoint p = w.pointerposition();
        addcurvepoint(w, p.x(), p.y(), false);
    });
    press(27, modes(emcurve), kfany, "finishcurve", [](W &w, int, uint8_t) {
        // Escape ends the curve and goes back to Music, except when finishcurve returns 5, in
        // which case the mode is left as it is.
        if (finishcurve(w) != 5) w.setmode(emmusic);
    });
    press(27, modes(emdrawing), kfany, "drawshape", [](W &w, int, uint8_t) { shapetoolrelease(w, 1, 0, 0); });
    press(13, modes(emjustify), kfany, "justifycurrentsystem", [](W &w, int, uint8_t) {
        // The system is redrawn only if the call reports a positive result. The hints are switched
        // off and Music mode is restored either way, so Enter always leaves the justify tool.
        if (justifycurrentsystem(w.document(), w.session(), w.session().currentstave, w.session().cursorx, true) > 0) {
            w.redrawcursorsystem();
            w.showeditcursor(true, false);
        }
        w.setshowhints(false);
        w.setmode(emmusic);
    });
    press(27, modes(emjustify), kfany, "setmode", musicmode);
    press(13, modes(emblockmove, emblockcopy), kfany, "blockaccept",
          [](W &w, int, uint8_t) { w.blockaccept(w.session().editmode); });
    press(27, modes(emblockmove, emblockcopy), kfany, "blockreject", [](W &w, int, uint8_t) { w.blockreject(); });
    press(27, modes(empreview), kfany, "setmode", musicmode);
    press('"', modes(emhead, emfoot), kfany, "requestmode", headfoottext);
    return t;
}

bool focuscondition(uint8_t focus, bool open)
{
    // For a row that is not kfany, the two sides must agree: kfopen with an open focus is true ==
    // true, kfclosed with a closed one is false == false, and the mixed pairs fail.
    return focus == kfany || (focus == kfopen) == open;
}

// The table's rows ordered by handler and key, each key's rows in table
// order: a key looks only at its own rows.
const std::vector<const Tkeyroute *> &routesbykey()
{
    // Built once, on first use. It holds pointers into the table of keyroutes(), which stay valid
    // because that vector is const and lives until the program ends.
    static const std::vector<const Tkeyroute *> index = [] {
        std::vector<const Tkeyroute *> rows;
        for (const Tkeyroute &r : keyroutes()) rows.push_back(&r);
        // The sort must be stable: rows with the same handler and key compare equal, and their
        // table order decides which one findroute tries first.
        std::stable_sort(rows.begin(), rows.end(), [](const Tkeyroute *a, const Tkeyroute *b) {
            return std::pair(a->handler, a->key) < std::pair(b->handler, b->key);
        });
        return rows;
    }();
    return index;
}

// The row of the table a key reaches, or null.
const Tkeyroute *findroute(const Tsession &session, char handler, uint8_t modifiers, int key, bool focusopen)
{
    const std::vector<const Tkeyroute *> &rows = routesbykey();
    // The search uses the same handler-then-key order as the sort; change one and the other must
    // follow, or rows will be missed. It lands on the key's first row, or on a row of another key
    // if there is none, and then the loop ends at once.
    auto row = std::lower_bound(rows.begin(), rows.end(), std::pair(handler, key), [](const Tkeyroute *r, auto k) {
        return std::pair(r->handler, r->key) < k;
    });
    for (; row != rows.end() && (*row)->handler == handler && (*row)->key == key; ++row) {
        const Tkeyroute &r = **row;
        if (!(r.modes & (1u << session.editmode))) continue;
        // Release rows need exactly the same modifiers, not merely a subset. Shift+K in Music with
        // an open focus skips the two plain K rows here and stops at the third, the Shift row for
        // an open focus.
        if (handler == khup && r.modifiers != modifiers) continue;
        if (!focuscondition(r.focus, focusopen)) continue;
        return &r;
    }
    return nullptr;
}

} // namespace

const std::vector<Tkeyroute> &keyroutes()
{
    static const std::vector<Tkeyroute> table = buildroutes();
    return table;
}

bool TMDIChild::keyroutinewired(const std::string &routine)
{
    // Several rows can share a name; the first in table order gives the answer. A name not in the
    // table counts as not wired.
    for (const Tkeyroute &r : keyroutes())
        if (routine == r.routine) return r.run != nullptr;
    return false;
}

uint8_t TMDIChild::modifierset(Qt::KeyboardModifiers m)
{
    // Keeps Shift, Alt and Ctrl and drops Qt's other flags. Keys from the numeric pad therefore
    // match the same rows as their counterparts on the main keyboard.
    return uint8_t((m & Qt::ShiftModifier ? kmshift : 0) | (m & Qt::AltModifier ? kmalt : 0)
                   | (m & Qt::ControlModifier ? kmctrl : 0));
}

void TMDIChild::FormKeyDown(int key, uint8_t modifiers)
{
    Tsession &session = this->session();
    // After a menu click the next modifier press is used up by clearing the flag, without touching
    // the buttons, the cursor or the stored modifiers.
    if (menuclicked) {
        menuclicked = false;
        return;
    }
    if (key == Qt::Key_Shift && session.editmode == emmusic) swaptextbutton(modifiers);
    if (key == Qt::Key_Shift && session.editmode == emselecting && tbslur && tbslurover) showslurbutton(true);
    if (key == Qt::Key_Control && session.editmode == emmusic && !session.inserting) {
        swaptextbutton(modifiers);
        // The pointer tells at once what a Ctrl drag from here would move.
        if ((modifiers ^ lastkeyshift) & kmctrl) setcursorbyshift(ssctrl, true);
    }
    shiftstate = modifiers;
    // Stored last because the Ctrl test above compares against the previous value. A first Ctrl
    // press differs from 0 and sets the cursor; a repeat of the held key finds the bit already
    // stored and does not set it again.
    lastkeyshift = modifiers;
}

void TMDIChild::FormKeyPress(char key, uint8_t modifiers)
{
    Tsession &session = this->session();
    // Ctrl+Enter with the focus open on nothing pending centres the focus
    // text; plain Enter completes.
    const Tkeyroute *r = findroute(session, khpress, modifiers, uint8_t(key), session.focusopen);
    // This must come before the null check on r: Head and Foot have no row for character 13, so
    // Ctrl+Enter would be lost there. It also has to come before the row is run, since in Music
    // and Keyboard the row for 13 would complete an insertion instead.
    if (key == 13 &&
        (session.editmode == emmusic || session.editmode == emkeyboard || session.editmode == emhead ||
         session.editmode == emfoot) &&
        (modifiers & kmctrl) && session.focusopen && !session.inserting) {
        lastkeyroutine = "centrefocustext";
        centretextobject(*this);
        return;
    }
    if (!r) return;
    lastkeyroutine = r->routine;
    // The cast to uint8_t matters here and in the lookup: where char is signed, character 233
    // would otherwise arrive as -23 and match nothing. A row without a function still leaves its
    // name in lastkeyroutine.
    if (r->run) r->run(*this, uint8_t(key), modifiers);
}

void TMDIChild::FormKeyUp(int key, uint8_t modifiers)
{
    Tsession &session = this->session();
    // Insert in text mode is handled outside the table and returns early, leaving the menu flag,
    // the stored modifiers and the timer untouched.
    if (key == Qt::Key_Insert && modifiers == 0 && session.editmode == emtext) {
        lastkeyroutine = "specialtext";
        specialtextkey(*this);
        return;
    }
    // Done before the menu check, whose early return would otherwise leave the space key marked as
    // held after it came up.
    if (key == Qt::Key_Space) setspaceheld(false);
    // Letting go of Alt alone clears the menu flag and carries on. Another key released while the
    // flag is set clears it too, but does nothing more.
    if (key == Qt::Key_Alt && modifiers == 0) {
        menuclicked = false;
    } else if (menuclicked) {
        menuclicked = false;
        return;
    }
    shiftstate = modifiers;
    if ((key == Qt::Key_Shift || key == Qt::Key_Control) && session.editmode == emmusic) swaptextbutton(modifiers);
    if (key == Qt::Key_Shift && session.editmode == emselecting && tbslur && tbslurover) showslurbutton(false);
    if (const Tkeyroute *r = findroute(session, khup, modifiers, key, session.focusopen)) {
        lastkeyroutine = r->routine;
        if (r->run) r->run(*this, key, modifiers);
    }
    if (Timer1) stoptimer1();
    // With no modifiers remembered, the next Ctrl press counts as a change in FormKeyDown and sets
    // the cursor again.
    lastkeyshift = 0;
}

// Moves the cursor on the press itself, so a held arrow keeps moving with the key's repeat. True
// tells event() that the key is used up and must not be turned into a character; the release is
// still dispatched.
bool TMDIChild::CMDialogKey(int key, uint8_t modifiers)
{
    const bool ctrl = modifiers & kmctrl;
    // Shift or Ctrl with Up and Down move once, when the key comes up.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && (modifiers & (kmshift | kmctrl))) return false;
    switch (key) {
    case Qt::Key_Left: horizontalkeymove(ctrl ? -10 : -1); break;
    case Qt::Key_Right: horizontalkeymove(ctrl ? 10 : 1); break;
    // ctrl is false whenever this line is reached, because Shift or Ctrl with Up and Down has
    // already returned above. Plain arrows thus pass false where arrowup passes true.
    case Qt::Key_Up: verticalkeymove(true, ctrl); break;
    case Qt::Key_Down: verticalkeymove(false, ctrl); break;
    default: return false;
    }
    return true;
}

void TMDIChild::selectsymbol(uint8_t glyph)
{
    choosesymbol(*this, glyph);
}

void TMDIChild::swaptextbutton(uint8_t modifiers)
{
    if (session().editmode != emmusic || session().inserting) return;
    // The buttons' places on the main bar, which hiding and restoring set.
    QAction *text = toolbaritem(ToolBar1, QStringLiteral("tbText"));
    QAction *chord = toolbaritem(ToolBar1, QStringLiteral("tbChordname"));
    QAction *lyric = toolbaritem(ToolBar1, QStringLiteral("tbLyric0"));
    if (!text || !chord || !lyric) return;
    // The three buttons share one place, so exactly one should be showing. If none or several are,
    // the bar is left alone instead of forcing a button into view.
    if (int(text->isVisible()) + int(chord->isVisible()) + int(lyric->isVisible()) != 1) return;
    const bool ctrl = modifiers & kmctrl, shift = modifiers & kmshift;
    // Ctrl alone shows the lyric button, Shift alone the chord button, and neither or both the
    // text button. Just one of the three conditions holds for any pair, so the count checked above
    // is still one afterwards.
    lyric->setVisible(ctrl && !shift);
    chord->setVisible(shift && !ctrl);
    text->setVisible(ctrl == shift);
}

namespace {

bool modifierkey(int key) { return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt; }

} // namespace

bool TMDIChild::event(QEvent *e)
{
    Tsession &session = this->session();
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const uint8_t mods = modifierset(k->modifiers());
        const int key = k->key();
        if (modifierkey(key)) {
            // The key's own bit is added by hand, so FormKeyDown sees Shift, Ctrl or Alt as held
            // even if the event's modifiers do not yet include it.
            FormKeyDown(key, uint8_t(mods | (key == Qt::Key_Shift ? kmshift : key == Qt::Key_Control ? kmctrl : kmalt)));
            return true;
        }
        // Must come before CMDialogKey, which returns early for arrows: without this entry their
        // release would be swallowed. Shift+Tab arrives as Backtab and is stored as Tab, as the
        // release branch does, so both ends find the same entry and the table needs no Backtab
        // rows.
        pressedwith[key == Qt::Key_Backtab ? int(Qt::Key_Tab) : key] = mods;
        // Auto-repeat is left out here and on release, so the space key counts as held from the
        // real press until the real release.
        if (key == Qt::Key_Space && !k->isAutoRepeat()) setspaceheld(true);
        if (CMDialogKey(key, mods)) return true;
        // Stays -1 when the key stands for no character, and FormKeyPress is then not called. Ctrl
        // with most letters ends so outside text mode: their text is a control code below 32,
        // which the last test turns down.
        int ch = -1;
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            ch = session.editmode == emtext && (mods & kmctrl) ? 10 : 13;
        else if (key == Qt::Key_Backspace) ch = 8;
        else if (key == Qt::Key_Escape) ch = 27;
        else if ((mods & kmctrl) && key == Qt::Key_Q) ch = 17;
        else if (session.editmode == emtext && (mods & kmctrl) && key >= Qt::Key_A && key <= Qt::Key_Z)
            ch = key - Qt::Key_A + 1;
        else if (session.editmode == emtext && key == Qt::Key_Tab)
            ch = 9;
        // With Ctrl held X11 gives the space key no text (or a NUL): the key
        // itself says what was typed.
        else if (key == Qt::Key_Space) ch = ' ';
        else if (!k->text().isEmpty() && k->text().at(0).unicode() >= 32 && k->text().at(0).unicode() < 256)
            ch = k->text().at(0).unicode();
        if (ch >= 0) FormKeyPress(char(ch), mods);
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return true; // no focus moves
        // The page keys are also handed to the base class, after their press has been noted, while
        // other keys end here as handled.
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) return QWidget::event(e);
        return true;
    }
    if (e->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(e);
        // A held key can send repeated releases. Ignoring them keeps the entry in pressedwith
        // until the key really comes up, so its release row runs once.
        if (k->isAutoRepeat()) return true;
        int key = k->key();
        if (key == Qt::Key_Backtab) key = Qt::Key_Tab;
        uint8_t mods = modifierset(k->modifiers());
        if (const auto held = pressedwith.find(key); held != pressedwith.end()) {
            // Ctrl+Z with Ctrl let go first arrives here with no modifiers. The stored kmctrl
            // replaces them, so the lookup finds undo and not the plain Z row, which would enter a
            // rest. The entry is then erased, so it serves one release.
            mods = held->second;
            pressedwith.erase(held);
        } else if (!modifierkey(key)) {
            // Its press went to a menu shortcut, a box or another window,
            // which did what the key asked.
            return true;
        }
        FormKeyUp(key, mods);
        return true;
    }
    return QWidget::event(e);
}

} // namespace sv
