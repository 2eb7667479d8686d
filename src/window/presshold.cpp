/*
 * Carries out what a left press held still on the page does, and draws guide lines while one of
 * two tool-bar buttons is down. TimerHoldTimer stops its timer, reads the setting and then tries
 * its branches in order: a note with Shift, a stave band, empty paper, and last an object being
 * dragged. The buttons share one event filter, which redraws the page view after each press or
 * release it handles. Their lines are drawn inverted straight onto the page image, so drawing the
 * same lines a second time removes them, provided page and score have not changed in between.
 */
#include "window/presshold.h"

#include "window/commands_stave.h"
#include "window/commandsupport.h"
#include "window/mdichild.h"

#include "layout/bartools.h"
#include "layout/drawprep.h"
#include "layout/hitboxes.h"
#include "model/common.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/scoreservices.h"
#include "render/objectdraw.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/library1.h"
#include "services/terminology.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/compact.h"
#include "model/edit.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/staves.h"
#include "render/editmarks.h"
#include "services/uihooks.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace sv {

namespace {

// The stave of the page shown whose band holds the point; 0 when none.
uint16_t staveatpoint(TMDIChild &w, QPoint p)
{
    Tscore &score = w.score();
    const uint16_t page = uint16_t(w.shownpage);
    // A first stave of 0 ends the loop at once, so a page without staves gives 0. The counter is
    // wider than the uint16_t stave number, so it can step past 65535 without wrapping back to 0.
    for (uint32_t s = firststaveonpage(score, page);
         s >= 1 && s <= laststaveonpage(score, page) && s <= score.stavecount; ++s)
        if (pointonstaveband(score, int32_t(s), {p.x(), p.y()})) return uint16_t(s);
    return 0;
}

// Decides which objects get a line to their stave. A rest counts from p = 3 or p = -3 outwards,
// while p = 2 does not; a sounding note never does. The text and drawing kinds count unless
// isimmobiletext holds them in place.
bool tiedtostave(const Tobjectrecord &o)
{
    switch (o.typ) {
    case oknote: return o.note.rest && std::abs(o.note.p) > 2; // a rest away from the middle line
    case okoldtext: case okline: case okcurve: case oksymbol: case okarpeggiando: case oktext: case okhairpin:
    case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext: case oktempo: case okpatch:
        return !isimmobiletext(o);
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother: case okaccidental:
    case oknothing: case oktie: case okdynamic: case okstavename: case okarc: case okhairpinend: case okothersym: break;
    }
    return false;
}

// Lines from the stave to each object tied to it, drawn inverted.
void drawattachments(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        if (!tiedtostave(r.objects[k])) continue;
        // The object's own position is the starting value, so it stands wherever objectanchorpoint
        // leaves the point alone.
        Tpagepoint c{r.objects[k].x, r.objects[k].y};
        objectanchorpoint(score, s, k, c);
        drawtetherline(score, s, c.x, c.y, 1);
    }
}

// A line down each system of the page at every x where a note stands,
// drawn inverted.
void drawnotepositions(TMDIChild &w, uint16_t page)
{
    Tscore &score = w.score();
    Canvas &c = w.pageimage.canvas();
    // The canvas is shared with the other page drawing, so its pen is put back at the end;
    // otherwise later drawing would go on inverting.
    const Pen keep = c.pen;
    // On white paper 0xFFFFFF the inversion gives 0x00FF00, and a second pass over the same pixels
    // gives 0xFFFFFF again.
    c.pen = Pen{0xFF00FFu, 1, PenStyle::Solid, PenMode::Xor}; // green on white paper
    std::vector<int32_t> xs;
    uint16_t first = 0, last = 0;
    // Draws the system gathered so far, from above its first stave to below its last, and empties
    // the list for the next one. On the first call no stave has been gathered, so nothing is
    // drawn.
    auto drawsystem = [&] {
        if (first == 0) return;
        const int32_t top = score.staves[first]->sy - doublestavespacing(score, first);
        const int32_t bottom = score.staves[last]->sy + doublestavespacing(score, last);
        for (int32_t x : xs) {
            c.MoveTo(x, top);
            c.LineTo(x, bottom);
        }
        xs.clear();
    };
    for (uint32_t s = firststaveonpage(score, page);
         s >= 1 && s <= laststaveonpage(score, page) && s <= score.stavecount; ++s) {
        // The page's first stave opens a system even if isfirstofsystem denies it. With staves 4,
        // 5 and 6 where 4 and 6 start systems, reaching 6 draws the lines for 4 to 5, and the call
        // after the loop draws those for 6.
        if (first == 0 || isfirstofsystem(score, uint16_t(s))) {
            drawsystem();
            first = uint16_t(s);
        }
        last = uint16_t(s);
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != oknote || (o.note.rest && o.note.d == 1)) continue;
            // An x is kept once per system. Notes on two staves at the same x would otherwise draw
            // the line twice, and the second inversion would wipe out the first.
            if (std::find(xs.begin(), xs.end(), int32_t(o.x)) == xs.end()) xs.push_back(o.x);
        }
    }
    // The loop draws a system when the next one begins, so the last system on the page is still
    // waiting here.
    drawsystem();
    c.pen = keep;
}

void drawpageattachments(TMDIChild &w)
{
    Tscore &score = w.score();
    const uint16_t page = uint16_t(w.shownpage);
    for (uint32_t s = firststaveonpage(score, page);
         s >= 1 && s <= laststaveonpage(score, page) && s <= score.stavecount; ++s)
        drawattachments(score, uint16_t(s));
}

// Masking with these three drops other modifiers Qt may report, such as the keypad's, which would
// upset the tests for no key and for all three keys.
const Qt::KeyboardModifiers modifierkeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

void stringspressed(TMDIChild &w, Qt::KeyboardModifiers held)
{
    Tscore &score = w.score();
    held &= modifierkeys;
    if (!held) {
        drawpageattachments(w);
    } else if (held == modifierkeys && isstave(score, w.session().currentstave)) {
        const uint16_t s = w.session().currentstave;
        // Housekeeping the user does not undo: the score is only marked changed.
        Tedit edit(w.document(), s, s, uoinplace, Tedit::unrecorded);
        compactstave(score, w.session(), s, true);
        // No redraw is asked of the commit, because the stave and the cursor are drawn by hand
        // just below.
        edit.commit(Tedit::redrawnone);
        w.redrawstave(s);
        w.showeditcursor(true, false);
        uihooks().beep();
    }
}

void stringsreleased(TMDIChild &w, Qt::KeyboardModifiers held)
{
    // The keys held at the release decide, and Shift is tested first, so Shift with Ctrl still
    // draws the note positions. Ctrl or Alt without Shift draws nothing.
    if (held & Qt::ShiftModifier) drawnotepositions(w, uint16_t(w.shownpage));
    else if (!(held & (Qt::ControlModifier | Qt::AltModifier))) drawpageattachments(w);
}

// The left button's press and release on the two buttons, with the keys
// held at each; the buttons still go down and up as usual.
class Theldbuttons : public QObject {
public:
    // The window is the filter's parent and deletes it, so the reference kept here does not
    // outlive the window.
    explicit Theldbuttons(TMDIChild &w) : QObject(&w), window_(w) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if (!press && event->type() != QEvent::MouseButtonRelease) return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // An event filter runs before the button's own handling, which is where Qt ignores the
        // mouse on a disabled widget, so the test has to be made here too. The cast holds because
        // the filter is installed on widgets alone.
        if (mouse->button() != Qt::LeftButton || !static_cast<QWidget *>(watched)->isEnabled()) return false;
        if (watched == window_.tbstrings) {
            if (press) stringspressed(window_, mouse->modifiers());
            else stringsreleased(window_, mouse->modifiers());
        } else {
            drawnotepositions(window_, uint16_t(window_.shownpage));
        }
        window_.repaintpage();
        return false;
    }

private:
    TMDIChild &window_;
};

} // namespace

void installheldbuttons(TMDIChild &w)
{
    auto *filter = new Theldbuttons(w);
    w.tbstrings->installEventFilter(filter);
    w.tbnotepos->installEventFilter(filter);
}

void TimerHoldTimer(TMDIChild &w)
{
    Tsession &session = w.session();
    Tscore &score = w.score();
    // Stopped before the setting is read, so the timer does not fire again for this press even
    // when holding is switched off.
    w.TimerHold->stop();
    if (!readsettingbool("Options", "AllowHold", false)) return;
    const QPoint at(w.mousedownx, w.mousedowny);
    // Taken before the selection changes, because it chooses whether changeselection below is
    // given 0 or 1.
    const bool selected = session.focusstave > 0 && session.focusobject > 0 &&
                          isselected(session, session.focusstave, session.focusobject);
    Tobjectrecord focus;
    // When this is false, focus may hold nothing useful, so the branches below test hasfocus
    // before they look at focus.typ.
    const bool hasfocus = session.focusstave > 0 && session.focusobject > 0 && getfocusobject(score, session, focus);
    const bool shift = shiftdown();

    if ((session.editmode == emmusic || session.editmode == emselecting) && hasfocus && focus.typ == oknote && shift) {
        playclick();
        if (session.editmode != emselecting) w.setmode(emselecting);
        // The note's whole beam group on its stave.
        changeselection(score, session, session.focusstave, session.focusobject, selected ? 0 : 1, 2);
        w.showfocusobject(Tink{selectingcolour, false}, false);
        drawselectionrange(layoutselection(score, session, 1, session.selectioncount).score(), session, 1,
                           session.selectioncount, selectingcolour);
        w.enableselectiontools();
        w.holdacted = true;
        w.repaintpage();
        return;
    }
    if (session.editmode == emmusic && !shift) {
        if (const uint16_t s = staveatpoint(w, at)) {
            playclick();
            session.focusstave = s;
            // The value -1 fails the tests for an object number above 0, so the stave has the
            // focus without any object.
            session.focusobject = -1;
            w.setcurrentstave(s, false);
            acStaveAttributesExecute(w);
            w.setmode(emmusic);
            w.redrawstave(s);
            w.drawfocus(true);
            return;
        }
        // Reached when the point lies on no stave band. A real focus object here starts no block,
        // and the hold then ends without doing anything.
        if (!hasfocus || focus.typ == oknothing) {
            playclick();
            w.setmode(emblocksoon);
            session.tools.dragpoint = at;
            w.setcurrentstave(nearestpagestave(score, at.x(), at.y()), false);
            w.drawcrosshair(session.tools.crosshairpoint, blockcolour);
            session.tools.crosshairpoint = QPoint(-1, -1);
            w.setmode(emdefblock);
            // Both corners start at the press, so the block has no extent yet.
            session.block.start = session.block.end = at;
            w.repaintpage();
            return;
        }
    }
    if (session.editmode == emmovingobject) {
        playclick();
        w.holdacted = true;
        w.openfocusproperties();
        // The focus is read from the session again after the properties have been open, and the
        // move is finished only if it still names a stave and object in range.
        if (session.focusstave >= 1 && session.focusstave <= score.stavecount && session.focusobject >= 1)
            w.finishobjectmove(uint16_t(session.focusstave), uint8_t(session.focusobject), false);
        w.setmode(session.previouseditmode);
        if (isstave(score, uint16_t(session.focusstave))) w.redrawstave(uint16_t(session.focusstave));
        w.drawfocus(true);
    }
}

} // namespace sv
