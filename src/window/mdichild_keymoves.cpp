// The insertion point and the pending object moved by key in Music and
// Keyboard entry: left and right by pixels or to the next object, up and
// down by octaves or staves, and from system to system.
#include "window/mdichild.h"
#include "window/mdichild_entry.h"
#include "model/edit.h"
#include "window/commands_text.h"
#include "window/focusmoves.h"

#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/pointerstate.h"
#include "model/noteentry.h"
#include "model/notelinks.h"
#include "model/undo.h"
#include "model/objects.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/systems.h"
#include "operations/accidentals.h"
#include "operations/pitchnames.h"
#include "operations/queries.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/uihooks.h"

#include <QGuiApplication>

namespace sv {

// What moves depends on the mode: the text tool, the pointer, a dragged block, the pending object,
// the focused object or, failing these, the insertion point. movetonextobjectx also goes through
// here, with the distance to the next object as delta.
void TMDIChild::horizontalkeymove(int32_t delta)
{
    Tsession &session = this->session();
    Tblockstate &block = session.block;
    if (session.editmode == emtext) {
        movetexttool(*this, delta, 0);
        return;
    }
    if (session.editmode == emsymbol) {
        const QPoint p = pointerposition();
        movemouseto(p.x() + delta, p.y());
        return;
    }
    if (session.editmode == emblockmove || session.editmode == emblockcopy) {
        drawblockrect(block.dragstart, block.dragend, 0);
        // Both corners shift alike, so the block keeps its size. lastmousex and the pointer go
        // along, so that the recorded position, the frame and the real pointer agree when the
        // mouse takes over.
        block.dragstart.rx() += delta;
        block.dragend.rx() += delta;
        drawblockrect(block.dragstart, block.dragend, 0);
        session.tools.lastmousex += delta;
        movemouseto(block.dragend.x(), block.dragend.y());
        repaintpage();
        return;
    }
    if (session.editmode != emmusic && session.editmode != emkeyboard) return;
    if (session.editmode == emmusic && session.inserting) {
        // The pending object is taken off the screen before its x changes and drawn again
        // afterwards.
        drawfocus(false);
        showcurrentobject(false);
        session.cursorx += delta;
        // A note or its like may not leave pendingrect: with a right edge of 140, a step of 5 from
        // 138 ends at 140. For other objects the rectangle is opened to the full range instead.
        if (isnotelike(session.inserttemplate))
            session.cursorx = std::clamp<int32_t>(session.cursorx, pendingrect.left(), pendingrect.right());
        else
            pendingrect = QRect(QPoint(0, 0), QPoint(INT32_MAX, INT32_MAX));
        session.inserttemplate.x = int16_t(session.cursorx);
        showcurrentobject(true);
        drawfocus(true);
        return;
    }
    if (session.editmode == emmusic && session.focusopen) {
        // With Alt held the object stays, and the return below keeps the insertion point from
        // moving in its place.
        if (!(QGuiApplication::keyboardModifiers() & Qt::AltModifier)) movefocusobject(*this, delta, 0);
        return;
    }
    // A cursor that was hidden before the move stays hidden after it.
    const bool shown = cursorshown;
    if (shown) showeditcursor(false, false);
    session.cursorx += delta;
    if (shown) showeditcursor(true, true);
}

// Page y grows downwards, so up is negative. The size of the step, 1 or 5, counts for the text
// tool, the symbol pointer and blocks; notes and staves take just the direction.
void TMDIChild::verticalkeymove(bool up, bool large)
{
    Tsession &session = this->session();
    const int32_t delta = (up ? -1 : 1) * (large ? 5 : 1);
    if (session.editmode == emtext) {
        movetexttool(*this, 0, delta);
        return;
    }
    if (session.editmode == emsymbol) {
        const QPoint p = pointerposition();
        movemouseto(p.x(), p.y() + delta);
        return;
    }
    // A block holding objects that move freely follows the key up and down
    // as it follows the mouse.
    if (session.editmode == emblockmove || session.editmode == emblockcopy) {
        // Blocks without freely moving objects can be shifted sideways only.
        if (!session.pointer.blockhasfreeobjects) return;
        const QPoint to = session.block.dragend + QPoint(0, delta);
        movemouseto(to.x(), to.y());
        blockmove(0, to.x(), to.y());
        return;
    }
    if (session.editmode == emkeyboard && session.focusopen) {
        movefocusvertically(*this, up);
        return;
    }
    if (session.editmode != emmusic) return;
    // A pending object comes before a focused one, and the cursor stave changes only when there is
    // neither.
    if (session.inserting)
        movependingvertically(up);
    else if (session.focusopen)
        movefocusvertically(*this, up);
    else
        movecursorstave(up ? -1 : 1);
}

// Moves the focused object, or the part of it under the pointer as findfocusobject left it in
// hitpart, as one undo step. Without a focused object nothing happens.
void movefocusobject(TMDIChild &w, int32_t dx, int32_t dy)
{
    Tsession &session = w.session();
    Tobjectrecord *o = focusrecord(w.score(), session);
    if (!o) return;
    const uint16_t s = uint16_t(session.focusstave);
    Tstaverecord &r = *w.score().staves[s];
    // The undo step is opened before the first change and committed after the last, with the
    // stave's extents already brought up to date.
    Tedit edit(w.document(), s);
    w.drawfocus(false);
    if (o->typ == okline) {
        // Part 0 is the start of the line. The far end is relative to it and has to be corrected
        // the other way to stay put: x 100 and relx 80 become 105 and 75, and the end remains at
        // 180.
        if (session.pointer.hitpart == 0) {
            o->x = int16_t(o->x + dx);
            o->y += dy;
            o->line.relx = int16_t(o->line.relx - dx);
            o->line.rely = int16_t(o->line.rely - dy);
        } else if (session.pointer.hitpart == 2) {
            o->line.relx = int16_t(o->line.relx + dx);
            o->line.rely = int16_t(o->line.rely + dy);
        } else {
            // Caught anywhere else, the line moves whole, since its far end is relative to x and
            // y.
            o->x = int16_t(o->x + dx);
            o->y += dy;
        }
    } else if (o->typ == okhairpin) {
        if (session.pointer.hitpart == 0) {
            o->x = int16_t(o->x + dx);
            o->y += dy;
        } else if (session.pointer.hitpart == 1) {
            o->hairpin.hwid = int16_t(o->hairpin.hwid + dx);
            o->hairpin.high = int16_t(o->hairpin.high + dy);
        } else {
            o->hairpin.hwid = int16_t(o->hairpin.hwid + dx);
            // This is the upper tip: moving it up, with dy negative, widens the opening, and the
            // lower tip mirrors it. For the lower tip above, dy is added.
            o->hairpin.high = int16_t(o->hairpin.high - dy);
        }
    } else {
        o->x = int16_t(o->x + dx);
        // Types not placed by a point take no dy. A note, for instance, gets its y from its step
        // on the stave, which movefocusvertically changes.
        if (placedbypoint(o->typ)) o->y += dy;
        if (o->typ == okaccidental) o->acc.auser = true;
        // The note's accidental is a separate object linked by index, so it has to be taken along.
        // An index outside 1 to nobj means there is none to move.
        if (o->typ == oknote && !o->note.rest && o->note.nalink >= 1 && o->note.nalink <= r.nobj)
            r.objects[o->note.nalink].x = int16_t(r.objects[o->note.nalink].x + dx);
    }
    computestaveextents(w.score(), r);
    edit.widen(s, s);
    edit.commit();
    // The pointer is carried to the object's new place, so that it does not stay behind on empty
    // paper.
    w.movemousetopoint(QPoint(o->x, o->y));
    w.drawfocus(true);
}

// Moves by stave steps rather than pixels where the object has a step: an octave, 7 steps, on
// five-line staves and one step on others. Each type handled here makes its own undo step; the
// remaining types go to movefocusobject.
void movefocusvertically(TMDIChild &w, bool up)
{
    Tobjectrecord *o = focusrecord(w.score(), w.session());
    if (!o) return;
    const uint16_t s = uint16_t(w.session().focusstave);
    const Tstaverecord &r = *w.score().staves[s];
    const int step = (up ? 1 : -1) * (r.lines == 5 ? 7 : 1);
    const int half = stavespacing(w.score(), s) / 2;
    if (o->typ == oknote) {
        if (!o->note.rest) {
            // An estimate with 5 pixels to the step: a note at y 30 sent up an octave gives -5,
            // above the page. It is refused before the undo step is opened, so nothing has
            // changed.
            const int32_t y = o->y - 5 * step;
            if (y < 0 || y > w.pageimage.height()) {
                showmessageonce(214, 3, false);
                return;
            }
        }
        Tnotedata &n = o->note;
        // A tie across a system break loses its other half too, so the
        // undo step takes in the neighbouring systems' staves.
        const uint16_t previous = n.t_lf == tieacrosssystem ? prevsystemstave(w.score(), s) : 0;
        const uint16_t next = n.t_rt == tieacrosssystem ? nextsystemstave(w.score(), s) : 0;
        // The range covers every stave touched. With the note on stave 12 and ties to staves 4 and
        // 20 it runs from 4 to 20; with no such tie it is the note's own stave.
        const uint16_t first = previous >= 1 ? std::min(previous, s) : s;
        const uint16_t last = next >= 1 ? std::max(next, s) : s;
        Tedit edit(w.document(), first, last, first == last ? uint8_t(uoinplace) : uint8_t(uorange));
        w.drawfocus(false);
        // Done while the note still has its old step; the counterpart, arrangechordaccidentals,
        // follows once the new one is set. Rests need neither.
        if (!n.rest) resetchordaccidentals(w.score(), s, o->x);
        const int8_t oldp = n.p;
        // Rests go by 2 steps in either direction. On a one-line stave both notes and rests go by
        // 1.
        int change = n.rest ? (up ? 2 : -2) : step;
        if (r.lines == 1) change = up ? 1 : -1;
        // The step is stored in 8 bits, so it is held within -127 and 127 before it is narrowed.
        n.p = int8_t(std::clamp(n.p + change, -127, 127));
        // On a single line a note has three places: below it, on it and above it.
        if (r.lines == 1 && !n.rest) n.p = int8_t(std::clamp<int>(n.p, -1, 1));
        // The y follows from the step, counted upwards from the stave's sy. With sy 300 and half
        // 4, step 7 stands at 272.
        o->y = r.sy - half * n.p;
        // The partner stands at the step the note left.
        if (n.p != oldp && n.t_lf == tieacrosssystem) {
            n.t_lf = 0;
            clearprevsystemties(w.score(), s, oldp, true);
        }
        if (n.p != oldp && n.t_rt == tieacrosssystem) {
            n.t_rt = 0;
            clearnextsystemties(w.score(), s, oldp, true);
        }
        // The accidental takes over both step and y, as the two are stored apart and must agree.
        if (n.nalink >= 1 && n.nalink <= r.nobj) {
            Tobjectrecord &a = w.score().staves[s]->objects[n.nalink];
            a.acc.ap = n.p;
            a.y = o->y;
        }
        // The chord's accidentals are laid out again round the note's new step.
        if (!n.rest) arrangechordaccidentals(w.score(), s, o->x);
        computestaveextents(w.score(), *w.score().staves[s]);
        edit.commit();
        // Sounded after the commit, so that the note is heard at its new step.
        if (!n.rest && w.feedbackon() && feedbacklevel != 0) w.soundnote(w.score(), s, w.session().focusobject);
        w.drawfocus(true);
        return;
    }
    if (o->typ == okaccidental) {
        Tedit edit(w.document(), s);
        w.drawfocus(false);
        // An accidental moved by itself leaves its note where it is.
        o->acc.ap = int8_t(std::clamp(o->acc.ap + step, -127, 127));
        o->y = r.sy - half * o->acc.ap;
        edit.commit();
        w.drawfocus(true);
        return;
    }
    if (o->typ == okarpeggiando) {
        Tedit edit(w.document(), s);
        w.drawfocus(false);
        // Here the step is used as pixels: 7 on a five-line stave, 1 on others.
        o->y -= step;
        computestaveextents(w.score(), *w.score().staves[s]);
        edit.commit();
        w.movemousetopoint(QPoint(o->x, o->y));
        w.drawfocus(true);
        return;
    }
    // A fret number goes to the next string up or down, showing the fret
    // that plays its pitch there.
    if (o->typ == okfulltext && o->ttyp == 15 && istabstave(r) && tabspacing.inrange(r.tabsize)) {
        // Strings are numbered from the bottom up, so going up adds 1 to the number and takes one
        // spacing off y.
        const int string = o->ftext.fwire + (up ? 1 : -1);
        // Beyond the outer strings the key is ignored, before any undo step is opened.
        if (string < 1 || string > r.lines) return;
        Tedit edit(w.document(), s);
        w.drawfocus(false);
        o->ftext.fwire = int8_t(string);
        o->y += (up ? -1 : 1) * tabspacing[r.tabsize];
        const int fret = fretnumber(w.score(), s, string, o->ftext.fmidi);
        // The pitch in fmidi stays the same and only the digits change. A negative fret means the
        // pitch cannot be shown on that string, and a question mark stands in.
        o->ftext.fstr = fret < 0 ? std::string("?") : std::to_string(fret);
        computestaveextents(w.score(), *w.score().staves[s]);
        edit.commit();
        w.drawfocus(true);
        return;
    }
    if (placedbypoint(o->typ)) {
        const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
        // movefocusobject opens its own undo step, which is why none is opened here. Ctrl makes
        // the step 5 pixels instead of 1.
        movefocusobject(w, 0, (up ? -1 : 1) * (ctrl ? 5 : 1));
    }
}

// Follows the steps and limits of movefocusvertically for notes, accidentals and arpeggiandos, but
// changes the template. That object is not in the score yet, so there is no undo step.
void TMDIChild::movependingvertically(bool up)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *rp = cursorrecord(sc, session);
    if (!rp || !session.inserting) return;
    const Tstaverecord &r = *rp;
    const int step = (up ? 1 : -1) * (r.lines == 5 ? 7 : 1);
    Tobjectrecord &t = session.inserttemplate;
    if (t.typ == oknote && !t.note.rest) {
        const int32_t y = t.y - 5 * step;
        if (y < 0 || y > pageimage.height()) {
            showmessageonce(214, 3, false);
            return;
        }
        // Asks whether the move takes the note across step 0, as from -2 to 5. From 1 to 8 it
        // stays on one side and the pending beam is kept.
        if (t.note.s == 3 && ((t.note.p >= 0) != (t.note.p + step >= 0))) droppendingbeam();
    }
    showcurrentobject(false);
    const int half = stavespacing(sc, session.currentstave) / 2;
    if (t.typ == oknote) {
        Tnotedata &n = t.note;
        if (r.lines == 1) {
            const int s1 = up ? 1 : -1;
            // Notes are kept to the line and the places next to it, while a rest is free to go
            // further.
            n.p = int8_t(n.rest ? n.p + s1 : std::clamp(n.p + s1, -1, 1));
        } else {
            n.p = int8_t(std::clamp(n.p + (n.rest ? (up ? 2 : -2) : step), -127, 127));
        }
        t.y = r.sy - half * n.p;
        // The default note takes the step over, so it agrees with what the user last chose.
        defaultnote.p = n.p;
    } else if (t.typ == okaccidental) {
        t.acc.ap = int8_t(std::clamp(t.acc.ap + step, -127, 127));
        t.y = r.sy - half * t.acc.ap;
    } else if (t.typ == okarpeggiando) {
        t.y -= step;
    }
    showcurrentobject(true);
}

// Looks through all staves of the system for the nearest clef or note beyond x and moves there.
// Returns false, without moving, if there is none.
bool TMDIChild::movetonextobjectx(int direction, int32_t x, bool focus)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    // With focus asked for, the focused stave decides the system; without a focused stave it falls
    // back to the cursor's.
    const uint16_t s = focus && session.focusstave > 0 ? uint16_t(session.focusstave) : session.currentstave;
    if (!isstave(sc, s)) return false;
    uint16_t first = s, last = s;
    systemextent(sc, s, first, last);
    bool found = false;
    int32_t best = 0;
    for (uint16_t t = first; t <= last; ++t) {
        const Tstaverecord &r = *sc.staves[t];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            // Full-bar rests are passed over, as are all types other than clefs and notes.
            if (o.typ != okclef && (o.typ != oknote || objectisfullbarrest(sc, o))) continue;
            // The comparison is strict, so an object exactly at x is not found again and repeated
            // keys move on. From 100, with notes at 90, 130 and 180, going right picks 130.
            if (direction > 0 ? o.x <= x : o.x >= x) continue;
            if (!found || (direction > 0 ? o.x < best : o.x > best)) best = o.x;
            found = true;
        }
    }
    // Handing over the distance lets the current mode decide what is moved by it.
    if (found) horizontalkeymove(best - x);
    return found;
}

// Tells whether the next note in the given direction, over all staves of the system, stands at the
// x of the focused note's beam partner. It is false when the template is not a note or there is no
// beam on that side.
bool beamedneighbourat(TMDIChild &w, int direction)
{
    Tscore &sc = w.score();
    const Tsession &session = w.session();
    const Tobjectrecord *o = focusrecord(sc, session);
    if (!o || o->typ != oknote || session.inserttemplate.typ != oknote) return false;
    const uint16_t s = uint16_t(session.focusstave);
    const Tnotedata &n = o->note;
    const int partner = direction > 0 ? n.b_rt : n.b_lf;
    if (partner == 0) return false;
    const bool above = direction > 0 ? n.boup : n.b_bup, below = direction > 0 ? n.bodn : n.b_bdn;
    // A beam can lead to the adjoining stave: from stave 5 the partner is on 6 if the beam goes
    // below and on 4 if above.
    const int ps = s + (below ? 1 : 0) - (above ? 1 : 0);
    // The link is an index into the other stave's objects, so both stave and index are checked
    // before it is followed.
    if (!isstave(sc, uint16_t(ps)) || partner > lastobject(*sc.staves[ps])) return false;
    const int32_t partnerx = sc.staves[ps]->objects[partner].x;
    uint16_t first = s, last = s;
    systemextent(sc, s, first, last);
    bool found = false;
    int32_t nearest = 0;
    for (uint16_t t = first; t <= last; ++t) {
        const Tstaverecord &r = *sc.staves[t];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &q = r.objects[k];
            if (q.typ != oknote || (direction > 0 ? q.x <= o->x : q.x >= o->x)) continue;
            if (!found || (direction > 0 ? q.x < nearest : q.x > nearest)) nearest = q.x;
            found = true;
        }
    }
    // Positions are compared, not objects, so another note of a chord at the partner's x also
    // counts.
    return found && nearest == partnerx;
}

// Goes to the neighbouring system, turning the page at its edge. Going up lands on the system's
// first stave, and x is kept while staying on the page.
void TMDIChild::movetosystem(int direction)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    if (!isstave(sc, session.currentstave)) return;
    // At the page's edge: the previous page's last system, or the next page.
    const bool nextpage =
        direction > 0 && laststaveofsystem(sc, session.currentstave) == laststaveonpage(sc, uint16_t(shownpage));
    const bool previouspage =
        direction < 0 && firststaveofsystem(sc, session.currentstave) == firststaveonpage(sc, uint16_t(shownpage));
    if (nextpage || previouspage) {
        // On the first or last page the key does nothing, and a pending object stays pending.
        if (nextpage ? shownpage >= sc.scorepagecount : shownpage <= 1) return;
        completeinsertion(false);
        if (nextpage) gotopage(uint16_t(shownpage + 1), true);
        else gotostave(firststaveofsystem(sc, laststaveonpage(sc, uint16_t(shownpage - 1))), true, true);
        return;
    }
    droppendingbeam();
    completeinsertion(false);
    const bool shown = cursorshown;
    if (shown) showeditcursor(false, false);
    int s = session.currentstave;
    if (direction > 0) s = laststaveofsystem(sc, session.currentstave) + 1;
    else s = firststaveofsystem(sc, uint16_t(firststaveofsystem(sc, session.currentstave) - 1));
    // A number that runs off either end wraps round, so that staves[s] below is read with a number
    // within the score.
    if (s < 1) s = sc.stavecount;
    if (s > sc.stavecount) s = 1;
    setcurrentstave(uint16_t(s), true);
    if (shown) showeditcursor(true, true);
    // The new stave may lie outside the visible part of the page, so the view follows the cursor.
    scrollpointintoview(QPoint(session.cursorx, sc.staves[s]->sy));
}

} // namespace sv
