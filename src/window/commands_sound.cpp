/*
 * Turns keys played on a MIDI keyboard into notes, and holds the commands for swing, tempo marks,
 * instrument changes and the percussion map. midiinputevent gathers the held keys and, once as
 * many were let go as pressed, starts a timer; timeredrawTimer then writes the chord at the
 * cursor, moves the cursor on and clears the keys. The toolbar groups and the Set menu supply the
 * octave, spacing and stems used on the way. New tempo and instrument objects go through the
 * pending insertion template, while the note commands work on the focused object after focusof has
 * checked it.
 */
#include "window/commands_sound.h"

#include "layout/drawprep.h"
#include "services/messages.h"
#include "window/commandregistry.h"
#include "window/commands_toolbar.h"
#include "dialogs/swungdialog.h"
#include "layout/barqueries.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/swing.h"
#include "model/chordsets.h"
#include "model/notequeries.h"
#include "model/notevalues.h"
#include "model/pitch.h"
#include "playback/ui/percmapform.h"
#include "render/objectdraw.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "operations/importtexts.h"
#include "operations/instrumentchains.h"
#include "operations/instrumentgroups.h"
#include "operations/playinchords.h"
#include "playback/midiout.h"
#include "playback/midiservices.h"
#include "services/programstate.h"
#include "services/uihooks.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"
#include "window/playwindow.h"

#include "dialogs/tempodialog.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "model/staves.h"
#include "model/tristate.h"

#include <QAction>
#include <QActionGroup>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <mutex>
#include <numeric>
#include <tuple>

namespace sv {

namespace {

// The set and both counters go together. A count left over from an abandoned chord would make the
// next one complete too early or not at all.
void forgetheldkeys(TMDIChild &w)
{
    w.heldkeys.reset();
    w.heldpressed = 0;
    w.heldreleased = 0;
}

// Without an open output the message is dropped, so callers need not test for one.
void echo(TMDIChild &w, uint8_t status, int data1, int data2)
{
    if (!midioutput) return;
    w.sendfeedback(status, data1, data2);
}

// The meaning of tag depends on the group: an octave shift, a cursor distance or a stem choice.
// makebuttons stores it in the action's data, where pressplayin finds it.
struct Tplayinbutton {
    const char *name;
    int tag;
    const char *hint; // the caption is the row's
};

const Tplayinbutton octavebuttons[] = {
    {"tbmidoctm2", -2, "Set the keyboard two octaves low"},
    {"tbmidoctm1", -1, "Set the keyboard one octaves low"},
    {"tbmidoct0", 0, "Set the keyboard at pitch"},
    {"tbmidoctp1", 1, "Set the keyboard one octaves high"},
    {"tbmidoctp2", 2, "Set the keyboard two octaves high"},
};
// A positive tag is the distance the cursor moves after a chord. The -1 makes timeredrawTimer look
// for the next clef or note position instead.
const Tplayinbutton spacingbuttons[] = {
    {"tbmidisp1", 20, "Close note spacing"},
    {"tbmidisp1_5", 30, "Medium note spacing"},
    {"tbmidisp2", 40, "Wide note spacing"},
    {"tbmidisptab", -1, "Note spacing in tabs"},
};
// These values go to the chord entry as they are, except the one equal to playinstemhymn, which
// stemclick sends to the hymn command.
const Tplayinbutton stembuttons[] = {
    {"tbmidistemup", 0, "Set stems up"},
    {"tbmidistemdown", 1, "Set stems down"},
    {"tbmidistemauto", 3, "Set stem by note position"},
    {"tbmidistemboth", 5, "Divide stems as for parts"},
    {"tbhymnstem", 6, "Stems as hymn tune"},
};

// Builds one group in which at most one button is down, starting with the one whose tag equals
// down. The names must be those of rows in soundrows, since the actions are looked up by name.
QActionGroup *makebuttons(TMDIChild &w, const Tplayinbutton *buttons, size_t n, int down)
{
    auto *group = new QActionGroup(&w);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (size_t i = 0; i < n; ++i) {
        const Tplayinbutton &b = buttons[i];
        QAction *a = w.action(QString::fromLatin1(b.name));
        a->setToolTip(QString::fromLatin1(b.hint));
        a->setStatusTip(QString::fromLatin1(b.hint));
        a->setChecked(b.tag == down);
        a->setData(b.tag);
        group->addAction(a);
        if (w.toolbarMidiIn) w.toolbarMidiIn->addAction(a);
    }
    if (w.toolbarMidiIn) w.toolbarMidiIn->addSeparator();
    return group;
}

void octaveclick(TMDIChild &, int tag) { keyboardoctave = tag; }
void spacingclick(TMDIChild &w, int tag) { w.midinotespacing = tag; }
void stemclick(TMDIChild &w, int tag)
{
    // Hymn mode leaves midistemchoice alone; timeredrawTimer reads the hymn button itself and
    // overrides the stem choice while it is down.
    if (tag == playinstemhymn) tbhymnstemClick(w);
    else w.midistemchoice = uint8_t(tag);
}

// A grouped button stays down when pressed again.
void pressplayin(TMDIChild &w, const char *name, void (*clicked)(TMDIChild &, int))
{
    QAction *a = w.action(QString::fromLatin1(name));
    // The group is ExclusiveOptional, so a second press would leave the button up. Checking it
    // again also lifts the others of its group. The tag then comes from the data that makebuttons
    // stored.
    a->setChecked(true);
    clicked(w, a->data().toInt());
}

bool hymnbuttondown(TMDIChild &w)
{
    const QAction *a = w.action(QStringLiteral("tbhymnstem"));
    // An action that does not exist counts as a button that is up.
    return a && a->isChecked();
}

// The "S&et" menu's items: the default note length and stem direction, and
// the keyboard's octave shift, each ticked at the current value.
template <uint8_t D> void setlength(TMDIChild &w) { w.setdefaultlength(D); }
// Lengths run from 0 for the breve through 3 for the crotchet to 7 for the hemidemisemiquaver.
// Each pair of set and test is made for one fixed value, so a table row can name it directly.
template <uint8_t D> bool lengthis(const TMDIChild &) { return defaultnote.d == D; }
template <uint8_t S> void setstem(TMDIChild &w) { w.setstemdirection(S); }
// Stem values are 0 up, 1 down, 2 none and 3 automatic, as the rows below pair them with their
// captions.
template <uint8_t S> bool stemis(const TMDIChild &) { return defaultnote.s == S; }
// Changes the shift without touching the toolbar; showkeyboardoctave brings the buttons into line
// when keyboard mode is entered.
template <int O> void setoctave(TMDIChild &) { keyboardoctave = O; }
template <int O> bool octaveis(const TMDIChild &) { return keyboardoctave == O; }

} // namespace

// The brace must span exactly two staves: 4..5 gives a difference of 1 and passes, 4..6 gives 2
// and fails. The range starts as s..s, so a stave whose range is left as it was gives 0 and fails
// too.
bool ishymnpair(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return false;
    uint16_t first = s, last = s;
    braceextent(score, s, first, last);
    return last - first == 1 && !score.staves[s]->brackdown;
}

bool isbraceupper(const Tscore &score, uint16_t s)
{
    return isstave(score, s) && score.staves[s]->brace && !score.staves[s]->brackdown;
}

// Collects the keys of one chord while keyboard mode is on and echoes them if feedback is wanted.
// It writes no notes; that is left to the timer, which starts when the last counted key is let go.
// Active sensing, status 0xFE, arrives continually from some keyboards and is dropped at once.
void midiinputevent(TMDIChild &w, int, uint8_t status, uint8_t key, uint8_t velocity)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.editmode != emkeyboard || status == 0xFE || !isstave(score, session.currentstave)) return;
    const Tstaverecord &r = *score.staves[session.currentstave];
    // With no extra spacing set, 30 is kept free before the end of the stave, so that a chord is
    // refused where it would crowd the end.
    const int32_t margin = keyboardspacing ? keyboardspacing : 30;
    const int32_t left = firstmusicx(score, session.currentstave, session.currentstave);
    // The check comes before the key is recorded, so a key refused here adds nothing to the chord.
    if (status == 0x90 && (session.cursorx < left || session.cursorx > r.maxx - 10 - margin)) {
        uihooks().beep();
        return;
    }
    std::unique_lock<std::mutex> lock;
    // Guards the held keys and their counters until the function returns. timeredrawTimer takes
    // the same mutex when it copies the set; without a mutex the lock object just stays empty.
    if (w.midiinlock) lock = std::unique_lock<std::mutex>(*w.midiinlock);
    // By MIDI convention a note-on with velocity 0 means that the key was let go, so it has to
    // reach the release branch.
    if (status == 0x90 && velocity == 0) status = 0x80;
    if (status == 0x90) {
        const bool feedback = w.feedbackon();
        if (feedback) selectmidioutput(TMDIChild::feedbackdevice);
        // An octave is 12 semitones: key 60 with a shift of -1 is held as 48. Key 10 with a shift
        // of -2 would be -14, outside the set, and is neither held nor counted.
        const int shifted = key + 12 * keyboardoctave;
        if (shifted >= 0 && shifted <= 255) {
            w.heldkeys.set(size_t(shifted));
            ++w.heldpressed;
        }
        if (feedback && midioutput) {
            // midiU counts instruments from 1 while the MIDI program number counts from 0, so 41
            // is sent as 40; 0 and 1 both send 0. The program change goes before the note, so that
            // the note sounds on the stave's instrument.
            echo(w, 0xC0, r.midiU == 0 ? 0 : r.midiU - 1, 0);
            // The echo follows the stave's transposition but not the octave shift, and uses a
            // fixed velocity of 60.
            echo(w, 0x90, key + r.xpose, 60);
        }
    } else if (status == 0x80) {
        if (session.cursorx >= left && session.cursorx <= r.maxx - 10 - keyboardspacing && keyboardfeedback)
            selectmidioutput(TMDIChild::feedbackdevice);
        // The release is echoed with the same pitch sum as the press, as a note-off for another
        // pitch would leave the first one sounding.
        if (keyboardfeedback && midioutput) echo(w, 0x80, key + r.xpose, 60);
        // A key that could not be held is not counted when it is let go
        // either, so that the chord still completes.
        const int shifted = key + 12 * keyboardoctave;
        // An empty set means that there is no chord to complete. For three keys pressed together
        // heldpressed reaches 3, and the third release makes the two counts equal.
        if (w.heldkeys.any() && shifted >= 0 && shifted <= 255) {
            ++w.heldreleased;
            if (w.heldreleased == w.heldpressed) {
                // The counters restart here, but the set of keys stays: timeredrawTimer still has
                // to read it and clears it when done.
                w.heldpressed = 0;
                w.heldreleased = 0;
                if (w.timeredraw) w.timeredraw->start();
            }
        }
    }
}

// Writes the chord that midiinputevent gathered and moves the cursor to the next place, as one
// edit. Each way out after the cursor test forgets the held keys, so they cannot run into the next
// chord.
void timeredrawTimer(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // Stopped first, so that one start of the timer enters one chord.
    if (w.timeredraw) w.timeredraw->stop();
    if (!isstave(score, session.currentstave)) return;
    const uint16_t cs = session.currentstave;
    // Tested again because the cursor may have moved since the keys were pressed.
    if (session.cursorx < firstmusicx(score, cs, cs) || session.cursorx > score.staves[cs]->maxx - 10) {
        uihooks().beep();
        forgetheldkeys(w);
        return;
    }
    const bool hymn = hymnbuttondown(w);
    w.midihymn = hymn ? 1 : 0;
    uint16_t target = cs;
    // In hymn mode the chord belongs to the whole brace, so the target becomes its first stave
    // even when the cursor is on the lower one.
    if (hymn) {
        uint16_t last = cs;
        braceextent(score, cs, target, last);
    }
    // The chord is divided only if the target is joined to a stave below; otherwise hymn stems are
    // used on the one stave.
    const bool split = hymn && score.staves[target]->join && isstave(score, uint16_t(target + 1));
    const uint8_t stem = hymn ? playinstemhymn : w.midistemchoice;
    Tpitchset keys;
    {
        std::unique_lock<std::mutex> lock;
        if (w.midiinlock) lock = std::unique_lock<std::mutex>(*w.midiinlock);
        // Copied under the lock and used after it is released, so key input does not have to wait
        // for the layout work.
        keys = w.heldkeys;
    }
    // A divided chord writes to two staves, so the edit has to cover both.
    Tedit edit(w.document(), target, split ? uint16_t(target + 1) : target, split ? uorange : uoinplace);
    // The edit cursor is hidden before the music under it changes. Both the refused and the
    // successful path show it again.
    w.showeditcursor(false, false);
    // Keeps the duration inside the codes for breve to hemidemisemiquaver.
    const uint8_t duration = uint8_t(std::clamp(w.keyboardduration, 0, 7));
    if (split) splitchordtostaves(score, session, target, session.cursorx, keys, stem, duration);
    else if (!enterchordnotes(score, session, target, session.cursorx, keys, stem, duration)) {
        // A stave with no room for the chord keeps what it had.
        uihooks().beep();
        edit.abandon();
        forgetheldkeys(w);
        w.showeditcursor(true, true);
        return;
    }
    const Tstaverecord &t = *score.staves[target];
    int32_t x = session.cursorx;
    // A fixed distance moves the cursor regardless of what follows: from 100, the wide spacing
    // gives 140.
    if (w.midinotespacing > 0) {
        x += w.midinotespacing;
    } else {
        // To the next clef or note position of the system, else 30 on.
        uint16_t first = target, last = target;
        systemextent(score, target, first, last);
        // INT32_MAX stands for nothing found. Only positions right of the cursor count, which also
        // leaves out the chord just entered at the cursor. If the staves have notes at 130 and 160
        // beyond a cursor at 100, the result is 130.
        int32_t next = INT32_MAX;
        for (uint16_t s = first; s <= last; ++s) {
            const Tstaverecord &st = *score.staves[s];
            for (int k = 1; k <= lastobject(st); ++k) {
                const Tobjectrecord &o = st.objects[k];
                if ((o.typ == okclef || o.typ == oknote) && !objectisfullbarrest(score, o) && o.x > x)
                    next = std::min<int32_t>(next, o.x);
            }
        }
        x = next == INT32_MAX ? x + 30 : next;
        // A place within 10 of the end is moved to the end itself.
        if (x > t.maxx - 10) x = t.maxx;
    }
    // The extra spacing is cut to the room that is left: at 480 with an end of 500, a spacing of
    // 30 adds 20. If the fixed distance has overshot to 525, the room is -25 and brings the cursor
    // back to 500.
    x += std::min<int32_t>(keyboardspacing, t.maxx - x);
    session.cursorx = x;
    edit.commit();
    w.showeditcursor(true, true);
    // Done last, since a set left full would add these pitches to the following chord.
    forgetheldkeys(w);
}

void acMidiInExecute(TMDIChild &w)
{
    // Without the input mutex there is no keyboard mode to switch to, so the command falls back to
    // music mode.
    if (!w.midiinlock) {
        w.setmode(emmusic);
        return;
    }
    w.setmode(w.session().editmode == emkeyboard ? emmusic : emkeyboard);
    // The mode is read back after setmode, so the buttons are set only if keyboard mode is really
    // on.
    if (w.session().editmode == emkeyboard) showkeyboardoctave(w);
}

// A shift of 3 or -3, which the Set menu offers, has no button here, and all five are then up.
void showkeyboardoctave(TMDIChild &w)
{
    for (const Tplayinbutton &b : octavebuttons)
        if (QAction *a = w.action(QString::fromLatin1(b.name))) a->setChecked(b.tag == keyboardoctave);
}

void tbhymnstemClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // The button has no effect on the cursor or the mode flag outside a brace of two staves.
    if (!ishymnpair(score, session.currentstave)) return;
    // The cursor goes to the upper stave of the pair: with staves 4 and 5 braced and the cursor on
    // 5, it moves to 4. Since the lower stave is not the first of its system, the number cannot
    // fall below 1.
    if (!isbraceupper(score, session.currentstave) && !isfirstofsystem(score, session.currentstave))
        w.setcurrentstave(uint16_t(session.currentstave - 1), true);
    w.midihymn = 1;
}

namespace {

// The focus is checked against the score on every call, as its object may have gone or be of
// another kind. The pointer leads into the stave's own array and is good only while objects are
// neither added nor removed.
Tobjectrecord *focusof(Tscore &score, const Tsession &session, uint8_t kind)
{
    if (!isstave(score, uint16_t(session.focusstave)) || session.focusobject < 1 ||
        session.focusobject > score.staves[session.focusstave]->nobj)
        return nullptr;
    Tobjectrecord &o = score.staves[session.focusstave]->objects[session.focusobject];
    return o.typ == kind ? &o : nullptr;
}

} // namespace

namespace {

// The pending insertion of a new object of that kind on the cursor stave;
// nullptr when no insertion could be opened.
Tobjectrecord *beginnewobject(TMDIChild &w, uint8_t kind, int32_t x, int32_t y)
{
    Tsession &session = w.session();
    // An insertion already under way is taken over: its ghost is hidden and its template reused
    // below. Otherwise a new one is started.
    if (session.inserting) w.showcurrentobject(false);
    else w.startinsertion(true);
    Tstaverecord *r = cursorrecord(w.score(), session);
    // Tested after startinsertion, which may not have opened an insertion.
    if (!session.inserting || !r) return nullptr;
    clearselection(session);
    Tobjectrecord &o = session.inserttemplate;
    // The order matters: the record is emptied, then filled for its kind, and the position comes
    // last so that neither step overwrites it.
    initobjectrecord(o);
    initobjectkind(o, kind);
    o.x = int16_t(x);
    // The pointer is to the session's template itself, not to a copy, so what the caller writes
    // through it is what will be placed.
    o.y = y;
    return &o;
}

// After the dialog's OK the object is the ghost to place.
void placenewobject(TMDIChild &w, const Tobjectrecord &o)
{
    w.startinsertion(true);
    w.session().inserttemplate = o;
    w.showcurrentobject(true);
}

void abandonnewobject(TMDIChild &w)
{
    // The ghost is hidden while the template still describes it; then the insertion ends and the
    // template is emptied.
    w.showcurrentobject(false);
    w.startinsertion(false);
    initobjectrecord(w.session().inserttemplate);
}

} // namespace

void miAddTempoClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    // A tempo mark may be placed from the first stave of a system only. The message comes in two
    // versions, chosen by language.
    if (!isfirstofsystem(score, session.currentstave)) {
        showmessageonce(language == 1 ? 1093 : 1092, 4, false);
        return;
    }
    const uint16_t c = session.currentstave;
    Tobjectrecord *made =
        beginnewobject(w, oktempo, session.cursorx, score.staves[c]->sy - doublestavespacing(score, c) - 30);
    if (!made) return;
    Tobjectrecord &o = *made;
    o.tempo.tdur = 3;
    // The dialog opens on 120 beats a minute.
    o.tempo.tbpm = 120;
    session.inserttemplate = o;
    // The ghost stays hidden while the dialog is open; placenewobject shows it again after OK.
    w.showcurrentobject(false);
    Ttempodialog d(&w);
    d.settempo(session.inserttemplate.tempo);
    d.setinvisible(session.inserttemplate.gaset & gainvisible);
    if (w.showdialog(d) == mrok) {
        o.tempo = d.gettempo();
        // The choice of invisible is kept in the object's gaset, from which the dialog was filled
        // above.
        settristatebit(o.gaset, 1, booltotristate(d.invisible()));
        placenewobject(w, o);
        // User levels up to 2 are told how to place the mark, which so far exists just as a ghost.
        if (userlevel <= 2) {
            std::string text = loadstr(msgplacement);
            if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, "tempo mark");
            showmessagebox("Tempo object addition", text, mtinformation, mbok);
        }
    } else {
        abandonnewobject(w);
    }
    clearselection(session);
}

// The new object starts with the stave's own stem-up and stem-down instruments. Choosing one sets
// both, and the object then follows the pointer like any other insertion.
void acInstrumentchangeExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    const uint16_t c = session.currentstave;
    const Tstaverecord &st = *score.staves[c];
    Tobjectrecord *made = beginnewobject(w, okpatch, session.cursorx + 8, st.sy - doublestavespacing(score, c));
    if (!made) return;
    Tobjectrecord &o = *made;
    o.patch.cpatch1 = st.midiU;
    o.patch.cpatch2 = st.midiD;
    // Sets the same bit that the tempo command uses for invisible.
    settristatebit(o.gaset, 1, booltotristate(true));
    session.inserttemplate = o;
    w.showcurrentobject(false);
    // The list opens on the stave's stem-up instrument and returns the choice through this
    // variable.
    uint8_t chosen = st.midiU;
    if (playsettingshook().chooseinstrument(score, session.currentstave, chosen)) {
        o.patch.cpatch1 = o.patch.cpatch2 = chosen;
        placenewobject(w, o);
    } else {
        abandonnewobject(w);
    }
    clearselection(session);
}

// stemdown decides only which of the two instruments the list opens on; the choice is written to
// both.
void miChangePatchClick(TMDIChild &w, bool stemdown)
{
    Tscore &score = w.score();
    Tobjectrecord *o = focusof(score, w.session(), okpatch);
    if (!o) return;
    uint8_t chosen = uint8_t(stemdown ? o->patch.cpatch2 : o->patch.cpatch1);
    if (!playsettingshook().chooseinstrument(score, w.session().currentstave, chosen)) return;
    o->patch.cpatch1 = o->patch.cpatch2 = chosen;
    // Called after the object is changed, so that the instrument passed on is the new one.
    propagatepatchchanges(score, uint16_t(w.session().focusstave));
    w.changedwithoutundo();
}

void mipatchnameClick(TMDIChild &) { showmessagebox("Instrument change", "No change made", mtconfirmation, mbok); }

// Takes a typed number from 1 to 255 for the focused tempo mark. Text that fails a check leaves
// the mark as it was.
void miChangebeatsperminuteClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusof(score, session, oktempo);
    if (!o) return;
    std::string text = std::to_string(o->tempo.tbpm);
    if (!askforstring("Tempo change", "New Beats/min", text)) {
        w.changedwithoutundo();
        return;
    }
    // Only digits pass, so "-5", "12.5" and an empty answer are refused here, and std::stol below
    // always has a number to read.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        showmessagebox("Input error", "Bad number: only 0-9 allowed", mterror, mbok);
        return;
    }
    // Leading zeros do not make a number longer than it is.
    const size_t lead = std::min(text.find_first_not_of('0'), text.size());
    // More than four significant digits become 100000, which the range test refuses, so std::stol
    // never meets a number too long for it. "00120" has two leading zeros and three digits left
    // and gives 120; "000" gives 0 and is refused.
    const long bpm = text.size() - lead > 4 ? 100000 : std::stol(text);
    if (bpm < 1 || bpm > 255) {
        showmessagebox("Input error", "Number out of range: must be 1-255 inclusive", mterror, mbok);
        return;
    }
    // The mark is painted over in the paper colour while it still holds the old number, since the
    // new one may cover a different area. It is then laid out afresh and drawn in ink.
    drawobject(layoutobject(score, session, uint16_t(session.focusstave), session.focusobject).score(), session,
               uint16_t(session.focusstave), session.focusobject, Tink{papercolour, false}, false, false);
    o->tempo.tbpm = int32_t(bpm);
    drawobject(layoutobject(score, session, uint16_t(session.focusstave), session.focusobject).score(), session,
               uint16_t(session.focusstave), session.focusobject, Tink{inkcolour, false}, false, false);
    w.changedwithoutundo();
}

// Needs a note on a stave of type 1 whose head and position lie inside the map: heads 0 to 15 and
// positions -5 to 7, stored at 0 to 12 by adding 5.
void miChangepercmapClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusof(score, session, oknote);
    if (!o || score.staves[session.focusstave]->stype != 1 || o->note.head >= 16 || o->note.p < -5 || o->note.p > 7)
        return;
    // The pointer may move the focus while the form is open: the stave is
    // the one the menu was opened on.
    const uint16_t s = uint16_t(session.focusstave);
    // A reference into the map, so the assignment below changes the stave itself. The question
    // that follows is asked only when the place already holds a sound.
    uint8_t &entry = score.staves[s]->percmap[o->note.head][o->note.p + 5];
    if (entry != 0 && showmessageonce(1126, everylevel, true) != mrok) return;
    TPercmapform form(&w);
    form.selectsound(entry);
    if (w.showdialog(form) != QDialog::Accepted) return;
    // Sound 0 stands for no choice and leaves the map as it was.
    if (form.chosensound() == 0) {
        showmessageboxtext("Percussion map'Percussion map not changed", mtinformation, mbok);
        return;
    }
    // The part's later staves (its staves of the same name) play the new
    // sound too; the maps are outside the notes: one step back takes them.
    const uint8_t row = o->note.head;
    const int position = o->note.p;
    uint16_t last = s;
    // Finds the last stave of the same name. If staves 2, 5 and 8 share it, the edit covers 2..8,
    // including the staves of other names in between.
    for (uint16_t t = s + 1; t <= score.stavecount; ++t)
        if (score.staves[t]->sname.view() == score.staves[s]->sname.view()) last = t;
    Tedit edit{w.document(), s, last, last == s ? uoinplace : uorange};
    // Written after the edit is opened, so that the step covers the stave's own map as well as the
    // copies.
    entry = form.chosensound();
    copypercussionentry(score, s, last, row, position, entry);
    edit.commit(Tedit::redrawnone);
    showmessagebox("Percussion map", "Percussion map for this note set to " + drumsoundname(entry), mtinformation, mbok);
}

// Sounds the note's entry in the percussion map at full velocity. It has the same limits as the
// map command, as they keep the index inside the table; an entry of 0 stays silent.
void minoteInfoClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const Tobjectrecord *o = focusof(score, session, oknote);
    if (!o || score.staves[session.focusstave]->stype != 1 || o->note.head >= 16 || o->note.p < -5 || o->note.p > 7)
        return;
    const uint8_t key = score.staves[session.focusstave]->percmap[o->note.head][o->note.p + 5];
    if (key != 0) w.playnote(key, 127);
}

void miAddastextClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!focusof(score, session, oknote)) return;
    const uint16_t s = uint16_t(session.focusstave);
    Tedit edit(w.document(), s);
    addpercussionlabel(score, session, s, session.focusobject);
    // The commit draws nothing, because the stave is redrawn as a whole straight after it.
    edit.commit(Tedit::redrawnone);
    w.redrawstave(s);
}

// Builds the caption of the menu item that writes the drum's name as text. shown is true on a
// stave of type 1, even for an unmapped note, and elsewhere only if the map has a sound; an
// invalid object gives an empty caption and false.
std::string drumnamecaption(const Tscore &score, uint16_t s, int k, bool &shown)
{
    shown = false;
    if (!isstave(score, s) || k < 1 || k > lastobject(*score.staves[s]) || score.staves[s]->objects[k].typ != oknote)
        return {};
    const Tstaverecord &r = *score.staves[s];
    const Tnotedata &n = r.objects[k].note;
    // A head or position outside the table counts as sound 0 and is not looked up.
    const bool inmap = n.head < 16 && n.p >= -5 && n.p <= 7;
    const uint8_t sound = inmap ? r.percmap[n.head][n.p + 5] : 0;
    shown = r.stype == 1 || sound != 0;
    return "Add \"" + drumsoundname(sound) + "\" as text";
}

// Turns a note's percentage of the pair into its length factor, share / 50, packed with the
// denominator in the low byte and the numerator in the high one. A share of 67 gives (3, 4), so
// the note plays 4/3 of its written length; 25 gives (2, 1), a half. Shares without a simple
// fraction use 50 as denominator.
uint16_t swingratiofromshare(int share)
{
    auto ratio = [](int a, int b) { return uint16_t((a & 0xFF) | ((b & 0xFF) << 8)); };
    switch (share) {
    case 25: return ratio(2, 1);
    case 33: return ratio(3, 2);
    case 40: return ratio(5, 4);
    case 50: return ratio(1, 1);
    case 60: return ratio(5, 6);
    case 67: return ratio(3, 4);
    case 75: return ratio(2, 3);
    default: return ratio(50, share);
    }
}

// Gives the first note r per cent and the second its remainder, keeping the pair's total length.
// The caller must pass two notes of stave s, left one first. Every test that can fail comes before
// the first write, so false leaves both notes as they were.
bool swingpair(Tscore &score, uint16_t s, int k1, int k2, int r)
{
    Tstaverecord &st = *score.staves[s];
    Tnotedata &n1 = st.objects[k1].note, &n2 = st.objects[k2].note;
    // Lengths in 128ths of a crotchet: every written length is whole in them.
    const int64_t l1 = std::llround(noteduration(n1, false) * 128), l2 = std::llround(noteduration(n2, false) * 128);
    // The second note's factor comes first, from what r leaves: r = 67 leaves 33, which is (3, 2),
    // so the second note plays 2/3 of its length.
    uint16_t g = simplifyratio(swingratiofromshare(100 - r));
    // A zero byte would mean no length or a division by zero, so the note then keeps its written
    // length.
    if ((g & 0xFF) == 0 || (g >> 8) == 0) g = 0x0101;
    const int64_t a = g & 0xFF, b = g >> 8;
    // u / v is the first note's factor, found from what the second leaves over. For two quavers l1
    // and l2 are 64; with a = 3 and b = 2, u is 128 * 3 - 2 * 64 = 256 and v is 3 * 64 = 192.
    // Their common divisor 64 gives 4/3, and 4/3 with 2/3 fills the pair.
    const int64_t u = (l1 + l2) * a - b * l2, v = a * l1;
    // Negative when the second note alone would take more than the whole pair.
    if (u < 0) return false;
    uint16_t first = 0x0101;
    if (u != 0) {
        const int64_t h = std::gcd(u, v);
        const int64_t lo = v / h, hi = u / h;
        if (lo > 255 || hi > 255) return false; // not a ratio a byte pair can hold
        first = uint16_t(lo | (hi << 8));
    }
    n1.dm = first;
    n2.dm = g;
    // Each factor is copied to the other notes of its chord, those at the same x with the same
    // stem, as a chord whose notes differ in length would not play together.
    for (auto [k, dm] : {std::pair{k1, first}, std::pair{k2, g}}) {
        Tobjectset chord;
        notesatxstem(score, s, st.objects[k].x, st.objects[k].note.s, chord);
        for (int j = 1; j <= st.nobj; ++j)
            if (chord.test(size_t(j))) st.objects[j].note.dm = dm;
    }
    return true;
}

// The reverse of swingratiofromshare: (3, 4) gives 4 * 50 / 3, rounded to 67. A zero low byte
// cannot be divided by and counts as an even 50.
int startingswingratio(uint16_t dm)
{
    const int a = dm & 0xFF, b = dm >> 8;
    if (a == 0) return 50;
    return int(std::lround(b * 50.0 / a));
}

// Swings beamed notes over the range chosen in the dialog, from one pair up to the whole score. It
// needs a focused note, not a rest, that is beamed on at least one side.
void acswungExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    const Tobjectrecord *o = focusof(score, session, oknote);
    if (!o || o->note.rest || (o->note.b_lf == 0 && o->note.b_rt == 0)) return;
    const uint16_t s = uint16_t(session.focusstave);
    const Tstaverecord &r = *score.staves[s];
    // The dialog opens on the ratio of the pair's first note: the left beam neighbour if there is
    // one, else the focused note itself.
    const int first = o->note.b_lf != 0 ? o->note.b_lf : int(session.focusobject);
    if (first < 1 || first > lastobject(r) || r.objects[first].typ != oknote) return;
    TFormSwung form;
    form.setrange(0);
    form.setswingratio(startingswingratio(r.objects[first].note.dm));
    if (w.showdialog(form) != mrok) return;
    const int range = form.range(), ratio = form.swingratio();
    // A typed share of 0 or of 100 and more leaves one of the notes no
    // length, or less than none: nothing is changed.
    if (ratio <= 0 || ratio >= 100) return;
    // Ranges beyond the single pair are passed this length code along with the ratio.
    const uint8_t d = o->note.d;
    uint16_t lo = s, hi = s;
    // Staves of the same name may lie anywhere in the score, so range 2 needs the edit as wide as
    // range 4. Range 3 covers the system, and the pair and the single stave need s alone.
    if (range == 2 || range == 4) {
        lo = 1;
        hi = score.stavecount;
    } else if (range == 3) {
        systemextent(score, s, lo, hi);
    }
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
    switch (range) {
    case 0: setswingpair(score, s, int(session.focusobject), ratio); break;
    case 1: swingstave(score, s, d, ratio, false); break;
    // The name is passed as a string of its own, so the call does not depend on the view into the
    // stave record.
    case 2: swingbyname(score, std::string(r.sname.view()), d, ratio); break;
    case 3: swingstave(score, s, d, ratio, true); break;
    default:
        for (uint16_t t = 1; t <= score.stavecount; ++t) swingstave(score, t, d, ratio, false);
        break;
    }
    edit.commit();
}

// Finds out whether the selection is two neighbouring positions on one stave, and returns them
// through s, k1 and k2. Rests and other kinds are not ruled out here, so a caller that needs notes
// has to check.
bool swingselection(const Tscore &score, const Tsession &session, uint16_t &s, int &k1, int &k2)
{
    // Entries count from 1, so two of them need a vector of at least three.
    if (session.selectioncount != 2 || session.selection.size() < 3) return false;
    const Tselectionentry a = session.selection[1], b = session.selection[2];
    if (a.stave != b.stave || !isstave(score, a.stave)) return false;
    const Tstaverecord &r = *score.staves[a.stave];
    if (a.object < 1 || a.object > lastobject(r) || b.object < 1 || b.object > lastobject(r)) return false;
    const Tobjectrecord &o1 = r.objects[a.object], &o2 = r.objects[b.object];
    // Two objects at the same x sound together and cannot be a pair in time.
    if (o1.x == o2.x) return false;
    // One stem up and one down means two separate voices; values above 1 are neither and pass.
    if (o1.typ == oknote && o2.typ == oknote && o1.note.s <= 1 && o2.note.s <= 1 && o1.note.s != o2.note.s)
        return false;
    // Taken left to right whatever order they were picked in.
    const bool inorder = o1.x < o2.x;
    s = a.stave;
    k1 = inorder ? a.object : b.object;
    k2 = inorder ? b.object : a.object;
    // The search leaves out the two positions themselves: for 100 and 140 it covers 101 to 139.
    return nonotesbetween(score, s, s, r.objects[k1].x + 1, true, r.objects[k2].x - 1) == 1;
}

void enableswingbutton(TMDIChild &w)
{
    Tscore &score = w.score();
    QToolButton *b = w.ToolBar1 ? w.ToolBar1->findChild<QToolButton *>(QStringLiteral("tbswung")) : nullptr;
    uint16_t s = 0;
    int k1 = 0, k2 = 0;
    // Just the answer is wanted here; the stave and the two objects are found again when the
    // button is pressed.
    if (QAction *a = w.action(QStringLiteral("tbswung")); a && b)
        a->setEnabled(swingselection(score, w.session(), s, k1, k2));
}

void tbswungClick(TMDIChild &w)
{
    Tscore &score = w.score();
    uint16_t s = 0;
    int k1 = 0, k2 = 0;
    // Tested again rather than relying on the button being disabled, as the selection may have
    // changed.
    if (!swingselection(score, w.session(), s, k1, k2)) return;
    const Tstaverecord &r = *score.staves[s];
    // swingselection accepts rests and other objects, but swingpair reads and writes note data, so
    // both must be sounding notes.
    for (int k : {k1, k2})
        if (r.objects[k].typ != oknote || r.objects[k].note.rest) return;
    TFormSwung form;
    form.setrange(0);
    form.thisdupletonly();
    // Opens on an even pair whatever ratio the notes have now.
    form.setswingratio(50);
    if (w.showdialog(form) != mrok) return;
    Tedit edit(w.document(), s);
    // A share that leaves the first note no length changes nothing.
    if (!swingpair(score, s, k1, k2, form.swingratio())) return;
    // Committed without drawing; the stave is redrawn once after the change of mode.
    edit.commit(Tedit::redrawnone);
    w.setmode(emmusic);
    w.redrawstave(s);
}

// Makes the toolbar groups, connects the chord timer and adds the Swing button. The spacing starts
// at medium and the stems at automatic, while the octave follows the current shift.
void installsoundcommands(TMDIChild &w)
{
    makebuttons(w, octavebuttons, std::size(octavebuttons), keyboardoctave);
    makebuttons(w, spacingbuttons, std::size(spacingbuttons), 30);
    makebuttons(w, stembuttons, std::size(stembuttons), 3);
    // The window is given as the context object, so Qt drops the connection when the window is
    // destroyed and the captured reference is not used after that.
    if (w.timeredraw) QObject::connect(w.timeredraw, &QTimer::timeout, &w, [&w] { timeredrawTimer(w); });
    // Shared by all percussion forms, so it looks up the score window when a sound is heard and
    // does not hold on to w.
    TPercmapform::hear = [](uint8_t note) {
        if (TMDIChild *active = scorewindow()) active->playnote(note, 127);
    };
    placerow(w, "pumNote", "miAddastext");
    // The search for an existing button keeps a repeated call from adding a second one.
    if (w.ToolBar1 && !w.ToolBar1->findChild<QToolButton *>(QStringLiteral("tbswung"))) {
        auto *b = new QToolButton(w.ToolBar1);
        b->setObjectName(QStringLiteral("tbswung"));
        b->setText(QStringLiteral("Swing"));
        b->setToolTip(QStringLiteral("Swung or hornpipe playback rhythm"));
        // Stays disabled until enableswingbutton finds a suitable pair.
        b->setEnabled(false);
        w.ToolBar1->addWidget(b);
        rowbutton(w, b, "tbswung");
    }
}

namespace {

// The play-in button rows pass their own name to pressplayin, which looks up the action by it, so
// the two strings must stay the same. In the length, stem and octave rows the setter and the test
// at the end must carry the same value, or the tick would show at the wrong item.
const Tcommandrow soundrows[] = {
    {"acMidiIn", "Mode1", 4010, "tbMidiIn", "&MIDI keyboard", "Alt+F2", true,
     [](TMDIChild &w) { acMidiInExecute(w); },
     rule::redrawcommands},
    {"acInstrumentchange", "Mode1", 4020, "", "Instrument Change", "Shift+F12", false,
     [](TMDIChild &w) { acInstrumentchangeExecute(w); },
     nullptr},
    {"miAddTempo", "Add1", 5040, "", "Tem&po mark", "Ctrl+E", false,
     [](TMDIChild &w) { miAddTempoClick(w); },
     rule::notationstave, Tundokind::none},
    {"miSwungDuplets", "pumNote", 10096, "", "S&wung duplets", "", false,
     [](TMDIChild &w) { acswungExecute(w); },
     nullptr, Tundokind::step},
    {"miSet", "Tools1", 9120, "", "S&et...", "", false,
     nullptr,
     nullptr},
    {"miMidiInput", "miSet", 9400, "", "Midi Input", "", false,
     [](TMDIChild &w) { acMidiInExecute(w); },
     nullptr},
    {"miSetlength", "miSet", 9410, "", "Default Note Length", "", false, nullptr, nullptr},
    {"miSetstem", "miSet", 9420, "", "Default Stem Direction", "", false, nullptr, nullptr},
    {"miSetoctave", "miSet", 9430, "", "Midi Input Octave shift", "", false, nullptr, nullptr},
    {"miSetBreve", "miSetlength", 9440, "", "Breve (&1)", "", true, setlength<0>, nullptr, Tundokind::none, nullptr,
     nullptr, lengthis<0>},
    {"miSetSemibreve", "miSetlength", 9450, "", "Semibreve (&2)", "", true, setlength<1>, nullptr, Tundokind::none,
     nullptr, nullptr, lengthis<1>},
    {"miSetMinim", "miSetlength", 9460, "", "Minim ", "", true, setlength<2>, nullptr, Tundokind::none, nullptr,
     nullptr, lengthis<2>},
    {"miSetCrotchet", "miSetlength", 9470, "", "Crotchet", "", true, setlength<3>, nullptr, Tundokind::none, nullptr,
     nullptr, lengthis<3>},
    {"miSetQuaver", "miSetlength", 9480, "", "Quaver", "", true, setlength<4>, nullptr, Tundokind::none, nullptr,
     nullptr, lengthis<4>},
    {"miSetSemiquaver", "miSetlength", 9490, "", "Semiquaver", "", true, setlength<5>, nullptr, Tundokind::none,
     nullptr, nullptr, lengthis<5>},
    {"miSetDemisemiquaver", "miSetlength", 9500, "", "Demisemiquaver", "", true, setlength<6>, nullptr,
     Tundokind::none, nullptr, nullptr, lengthis<6>},
    {"miSetHemidemisemiquaver", "miSetlength", 9510, "", "Hemidemisemiquaver", "", true, setlength<7>, nullptr,
     Tundokind::none, nullptr, nullptr, lengthis<7>},
    {"miSetAutomatic", "miSetstem", 9520, "", "Automatic (&I)", "", true, setstem<3>, nullptr, Tundokind::none,
     nullptr, nullptr, stemis<3>},
    {"miSetUp", "miSetstem", 9530, "", "Up (&J)", "", true, setstem<0>, nullptr, Tundokind::none, nullptr, nullptr,
     stemis<0>},
    {"miSetDown", "miSetstem", 9540, "", "Down (&P)", "", true, setstem<1>, nullptr, Tundokind::none, nullptr,
     nullptr, stemis<1>},
    {"miSetNone", "miSetstem", 9550, "", "None (&O)", "", true, setstem<2>, nullptr, Tundokind::none, nullptr,
     nullptr, stemis<2>},
    {"miMidOcp3", "miSetoctave", 9560, "", "+3", "", true, setoctave<3>, nullptr, Tundokind::none, nullptr, nullptr,
     octaveis<3>},
    {"miMidOcp2", "miSetoctave", 9570, "", "+2", "", true, setoctave<2>, nullptr, Tundokind::none, nullptr, nullptr,
     octaveis<2>},
    {"miMidOcp1", "miSetoctave", 9580, "", "+1", "", true, setoctave<1>, nullptr, Tundokind::none, nullptr, nullptr,
     octaveis<1>},
    {"miMidOc0", "miSetoctave", 9590, "", "At pitch", "", true, setoctave<0>, nullptr, Tundokind::none, nullptr,
     nullptr, octaveis<0>},
    {"miMidOcm1", "miSetoctave", 9600, "", "-1", "", true, setoctave<-1>, nullptr, Tundokind::none, nullptr, nullptr,
     octaveis<-1>},
    {"miMidOcm2", "miSetoctave", 9610, "", "-2", "", true, setoctave<-2>, nullptr, Tundokind::none, nullptr, nullptr,
     octaveis<-2>},
    {"miMidOcm3", "miSetoctave", 9620, "", "-3", "", true, setoctave<-3>, nullptr, Tundokind::none, nullptr, nullptr,
     octaveis<-3>},
    {"acsound", "Sound1", 10010, "", "&Play", "F2", false,
     [](TMDIChild &w) { w.acsoundExecute(); },
     rule::scorehasnotes, Tundokind::nostep},
    {"acPlaysystem", "Sound1", 10020, "", "Play system", "", false,
     [](TMDIChild &w) { w.acPlaysystemExecute(); },
     nullptr, Tundokind::nostep},
    {"acPlayAll", "Sound1", 10030, "", "Play whole score", "", false,
     [](TMDIChild &w) { w.acPlayAllExecute(); },
     nullptr, Tundokind::nostep},
    {"miPlayagain", "Sound1", 10040, "", "Play &again", "Shift+F2", false,
     [](TMDIChild &w) { w.miPlayagainClick(); },
     nullptr},
    {"tbfeedback", "Sound1", 10050, "", "Audible &feedback", "", true,
     nullptr,
     nullptr},
    {"acswung", "Sound1", 10060, "", "Swung Duplets", "", false,
     [](TMDIChild &w) { acswungExecute(w); },
     nullptr, Tundokind::step},
    {"miChangebeatsperminute", "pumtempo", 10070, "", "Change beats per minute", "", false,
     [](TMDIChild &w) { miChangebeatsperminuteClick(w); },
     nullptr, Tundokind::nostep},
    {"miChangepercmap", "pumNote", 10080, "", "Change percussion map", "", false,
     [](TMDIChild &w) { miChangepercmapClick(w); },
     nullptr, Tundokind::step},
    {"minoteInfo", "pumNote", 10090, "", "Info", "", false,
     [](TMDIChild &w) { minoteInfoClick(w); },
     nullptr},
    // The patch menu's own items head it.
    {"tbswung", "", 0, "", "Swing", "", false, [](TMDIChild &w) { tbswungClick(w); }, nullptr, Tundokind::step},
    {"miChangePatch", "pumpatch", 10091, "", "Change instrument", "", false,
     [](TMDIChild &w) { miChangePatchClick(w, false); },
     nullptr, Tundokind::nostep},
    {"miChangestemdowninstrument2", "pumpatch", 10092, "", "Change stem down instrument", "", false,
     [](TMDIChild &w) { miChangePatchClick(w, true); },
     nullptr, Tundokind::nostep},
    {"mipatchname", "pumpatch", 10093, "", "Instrument", "", false,
     [](TMDIChild &w) { mipatchnameClick(w); },
     nullptr, Tundokind::nostep},
    {"miAddastext", "pumNote", 10094, "", "Add as text", "", false,
     [](TMDIChild &w) { miAddastextClick(w); },
     nullptr, Tundokind::step},
    {"tbmidiin2", "", 0, "", "MIDI in", "", true, [](TMDIChild &w) { acMidiInExecute(w); }, rule::redrawcommands},
    {"tbMidiOff", "", 0, "", "Turn off Midi Input", "", false,
     [](TMDIChild &w) { w.tbMidiOffClick(); },
     nullptr},
    {"tbmidoctm2", "", 0, "", "-2", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidoctm2", octaveclick); },
     nullptr},
    {"tbmidoctm1", "", 0, "", "-1", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidoctm1", octaveclick); },
     nullptr},
    {"tbmidoct0", "", 0, "", "0", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidoct0", octaveclick); },
     nullptr},
    {"tbmidoctp1", "", 0, "", "+1", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidoctp1", octaveclick); },
     nullptr},
    {"tbmidoctp2", "", 0, "", "+2", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidoctp2", octaveclick); },
     nullptr},
    {"tbmidisp1", "", 0, "", "Close", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidisp1", spacingclick); },
     nullptr},
    {"tbmidisp1_5", "", 0, "", "Medium", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidisp1_5", spacingclick); },
     nullptr},
    {"tbmidisp2", "", 0, "", "Wide", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidisp2", spacingclick); },
     nullptr},
    {"tbmidisptab", "", 0, "", "Tabs", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidisptab", spacingclick); },
     nullptr},
    {"tbmidistemup", "", 0, "", "Up", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidistemup", stemclick); },
     nullptr},
    {"tbmidistemdown", "", 0, "", "Down", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidistemdown", stemclick); },
     nullptr},
    {"tbmidistemauto", "", 0, "", "Auto", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidistemauto", stemclick); },
     nullptr},
    {"tbmidistemboth", "", 0, "", "Parts", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbmidistemboth", stemclick); },
     nullptr},
    {"tbhymnstem", "", 0, "", "Hymn", "", true,
     [](TMDIChild &w) { pressplayin(w, "tbhymnstem", stemclick); },
     nullptr},
};

} // namespace

// Refers to the static table above without copying it, so the rows may be kept for the life of the
// program.
std::span<const Tcommandrow> soundcommandrows() { return soundrows; }

} // namespace sv
