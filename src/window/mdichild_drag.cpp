// Dragging objects with the mouse (mode Moving object): a single object by
// its kind and the part of it that was hit, or with Ctrl a column of
// objects, a whole curve or a line of texts; the release ends the move and,
// for a barline dropped with Ctrl, respaces the bars on either side.
#include "window/mdichild.h"
#include "window/commands_place.h"

#include "layout/drawprep.h"
#include "layout/barqueries.h"
#include "layout/respacebars.h"
#include "model/chordlayout.h"
#include "model/common.h"
#include "model/notelinks.h"
#include "model/objectgroups.h"
#include "model/pointerstate.h"
#include "model/selection.h"
#include "model/systems.h"
#include "model/toolstate.h"
#include "operations/curves.h"
#include "operations/pitchnames.h"
#include "render/curvedraw.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "services/library1.h"
#include "services/programstate.h"

#include <algorithm>
#include <string>

namespace sv {

namespace {

// Ctrl tests these kinds first in dragfocusobject, then curves, then textkinds. A kind in none of
// them, a barline for example, drags as a single object even with Ctrl held.
const Tkindset columnkinds = kindset({okclef, okkeysig, oktimesig, oknote, oksymbol});
const Tkindset textkinds = kindset({oktext, okfulltext});

// Such a text does not move freely: movedraggedpart steps it from string to string and rewrites
// fwire and fstr, and dragfocusobject keeps it out of the Ctrl line move.
bool istabnotetext(const Tobjectrecord &o) { return o.typ == okfulltext && o.ttyp == 15; }

} // namespace

// With Ctrl, the notes (or clefs, signatures, symbols) of the object's
// column on every stave of the system move with it across.
void TMDIChild::dragcolumn(uint16_t s, Tobjectrecord &o, int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    const uint8_t kind = o.typ;
    // dx is the step since the last mouse position, not since the button went down. oldx is copied
    // because o refers to the record in the stave, which the loop below may shift, while the old
    // and new places are both still needed for drawing.
    const int32_t dx = x - session.tools.dragpoint.x(), oldx = o.x;
    // The column is collected again at each step, at the x the object has now. The selection is
    // left standing at the end, because finishobjectmove goes through it to draw the objects in
    // ink.
    selectcolumn(sc, session, s, kindbit(o.typ), o.x);
    uint16_t first = s, last = s;
    systemextent(sc, s, first, last);
    colourstaverange(sc, session, first, last, inkcolour);
    if (kind == oknote) {
        for (uint16_t t = first; t <= last; ++t) {
            // Painting in the paper colour is the erase, so it has to happen while the records
            // still hold the old positions.
            drawchordat(layoutchordat(sc, session, t, oldx).score(), session, t, oldx, papercolour);
        }
        for (int e = 1; e <= session.selectioncount; ++e) {
            Tobjectrecord so;
            // The selection can also hold symbols, arpeggios and texts that go along with the
            // notes. They are erased one by one here, the chords having been erased stave by stave
            // above.
            if (getselectedobject(sc, session, e, so) &&
                (so.typ == oksymbol || so.typ == okarpeggiando || so.typ == oktext || so.typ == okfulltext)) {
                drawselectedobject(layoutselected(sc, session, e).score(), session, e, Tink{papercolour, false});
            }
        }
    } else {
        drawselection(layoutselection(sc, session).score(), session, Tink{papercolour, false});
    }
    // Entries count from 1, and both the count and the vector's size limit the loop. Stave and
    // object numbers are checked again before use.
    for (int e = 1; e <= session.selectioncount && e < int(session.selection.size()); ++e) {
        const Tselectionentry &entry = session.selection[size_t(e)];
        if (entry.stave > sc.stavecount || !sc.staves[entry.stave]) continue;
        Tstaverecord &t = *sc.staves[entry.stave];
        if (entry.object < 1 || entry.object > t.nobj) continue;
        Tobjectrecord &m = t.objects[entry.object];
        m.x = int16_t(m.x + dx);
        // The object linked through nalink takes the same step, so its distance from the note
        // stays as it was. A link below 1 or above nobj is ignored.
        if (m.typ == oknote && m.note.nalink >= 1 && m.note.nalink <= t.nobj)
            t.objects[m.note.nalink].x = int16_t(t.objects[m.note.nalink].x + dx);
    }
    // Erasing in the paper colour also wipes the stave lines it crosses, so they are put back
    // before the objects are drawn at the new place.
    colourstaverange(sc, session, first, last, inkcolour);
    if (kind == oknote)
        for (uint16_t t = first; t <= last; ++t) {
            // The notes have moved, so what is cached for them goes before the chord is laid out
            // again, now at oldx + dx.
            clearnotecaches(sc, t);
            drawchordat(layoutchordat(sc, session, t, oldx + dx).score(), session, t, oldx + dx, editcolour);
        }
    drawselection(layoutselection(sc, session).score(), session, Tink{editcolour, false});
    // The next step is measured from here. Without this the distance already covered would be
    // added again on every call.
    session.tools.dragpoint = QPoint(x, y);
    repaintpage();
}

// With Ctrl, the whole curve, every anchor of its chain, moves up or down.
void TMDIChild::dragcurvegroup(uint16_t s, Tobjectrecord &o, int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    Tstaverecord &r = *sc.staves[s];
    // Only the vertical step counts: x is used for nothing but the new dragpoint, so the curve
    // keeps its place across.
    const int32_t dy = y - session.tools.dragpoint.y();
    selectobjectgroup(sc, session, s, o);
    sortselection(sc, session);
    // One anchor is enough to draw the whole chain. The same index serves the erase and the
    // redraw, since the move changes y and not the order of the objects.
    const int firstanchor = chainend(sc, s, session.focusobject);
    drawcurveobject(layoutcurve(sc, s, firstanchor).score(), session, s, firstanchor, Tink{papercolour, false}, true);
    for (int e = 1; e <= session.selectioncount && e < int(session.selection.size()); ++e) {
        const Tselectionentry &entry = session.selection[size_t(e)];
        if (entry.stave == s && entry.object >= 1 && entry.object <= r.nobj)
            r.objects[entry.object].y += dy;
    }
    colourstavelines(sc, session, s, inkcolour);
    drawcurveobject(layoutcurve(sc, s, firstanchor).score(), session, s, firstanchor, Tink{editcolour, false}, true);
    session.tools.dragpoint = QPoint(x, y);
    // Unlike dragcolumn and dragtextline, the group is given up after each step; the next call
    // collects it again from the focus object.
    session.selectioncount = 0;
    repaintpage();
}

// With Ctrl, the texts at the object's height on its stave move up or down
// as one line.
void TMDIChild::dragtextline(uint16_t s, Tobjectrecord &o, int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    Tstaverecord &r = *sc.staves[s];
    const int32_t dy = y - session.tools.dragpoint.y();
    selectobjectsatheight(sc, session, s, textkinds, o.y);
    colourstavelines(sc, session, s, inkcolour);
    drawselection(layoutselection(sc, session).score(), session, Tink{papercolour, false});
    // Worked out before the loop, since o may be one of the selected texts and its y would change
    // on the way. All texts get this one height instead of adding dy to their own: with o at 40
    // and dy 5, a text selected at 42 also lands on 45.
    const int32_t newy = o.y + dy;
    for (int e = 1; e <= session.selectioncount && e < int(session.selection.size()); ++e) {
        const Tselectionentry &entry = session.selection[size_t(e)];
        if (entry.stave == s && entry.object >= 1 && entry.object <= r.nobj) r.objects[entry.object].y = newy;
    }
    // Restores the lines the erase went through before the texts are drawn again on top.
    colourstavelines(sc, session, s, inkcolour);
    drawselection(layoutselection(sc, session).score(), session, Tink{editcolour, false});
    session.tools.dragpoint = QPoint(x, y);
    repaintpage();
}

// The single object's move by the part of it that was hit.
void TMDIChild::movedraggedpart(uint16_t s, Tobjectrecord &o, int32_t x, int32_t y, int32_t dx, int32_t dy,
                                bool withshift)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    const uint8_t kind = o.typ;
    // Which fields change depends on hitpart; dx and dy are steps since the last call. Lines keep
    // their far end relative to o.x and o.y, so moving one end alone means correcting the other.
    // The caller has erased the object before and draws it again afterwards.
    switch (Tobjectkind(kind)) {
    case okline: {
        Tlinedata &l = o.line;
        const bool pedal = l.ltyp == linepedal;
        // The near end is dragged and the far end must stay put, so relx and rely lose what o.x
        // and o.y gain. With o.x 100 and relx 50 the far end is at 150; a dx of 10 gives 110 and
        // 40, still 150.
        if (session.pointer.hitpart == 0) {
            if (!withshift) {
                o.x = int16_t(o.x + dx);
                l.relx = int16_t(l.relx - dx);
                // Pedal points are relative to o.x as well and are shifted back by dx to stay
                // where they are on the page. A pedal line does not change its height here.
                if (pedal)
                    for (int k = 1; k <= std::min<int>(l.count, 30); ++k) l.pedpts[k] = uint16_t(l.pedpts[k] - dx);
                else {
                    o.y += dy;
                    l.rely = int16_t(l.rely - dy);
                }
            } else if (std::abs(o.x - session.tools.dragorigin.x()) < std::abs(o.y - session.tools.dragorigin.y())) {
                // Shift holds the move to one axis, the one on which the object is further from
                // dragorigin. Here that is the vertical, so x returns to the origin and relx takes
                // up the difference: x 103, origin 100 and relx 50 become 100 and 53, with the far
                // end still at 153.
                l.relx = int16_t(l.relx + o.x - session.tools.dragorigin.x());
                o.x = int16_t(session.tools.dragorigin.x());
                o.y += dy;
                l.rely = int16_t(l.rely - dy);
            } else {
                // The horizontal case, also taken when both distances are equal, as at the start
                // of a drag when both are 0.
                l.rely = int16_t(l.rely + o.y - session.tools.dragorigin.y());
                o.y = session.tools.dragorigin.y();
                o.x = int16_t(o.x + dx);
                l.relx = int16_t(l.relx - dx);
            }
        } else if (session.pointer.hitpart == 1) {
            // The line moves as a whole: relx and rely are relative and stay untouched, so length
            // and slope are kept.
            if (!withshift) {
                o.x = int16_t(o.x + dx);
                o.y += dy;
            } else if (std::abs(o.x - session.tools.dragorigin.x()) < std::abs(o.y - session.tools.dragorigin.y())) {
                o.x = int16_t(session.tools.dragorigin.x());
                o.y += dy;
            } else {
                o.y = session.tools.dragorigin.y();
                o.x = int16_t(o.x + dx);
            }
        } else if (session.pointer.hitpart == 2) {
            // Only the far end moves, so o.x and o.y stay. With Shift, or for a pedal line, rely
            // is kept and the end slides across only.
            l.relx = int16_t(l.relx + dx);
            if (!withshift && !pedal) l.rely = int16_t(l.rely + dy);
        } else if (session.pointer.hitpart == 5 && session.pointer.hitpedalpoint >= 1 &&
                   session.pointer.hitpedalpoint <= 30) {
            // The point follows only while the mouse is between the two ends, less the gap on each
            // side. With o.x 100, relx 60 and gap 5 that is from 105 to 155.
            if (isbetween(o.x + l.gap, x, o.x + l.relx - l.gap))
                l.pedpts[session.pointer.hitpedalpoint] = uint16_t(l.pedpts[session.pointer.hitpedalpoint] + dx);
        }
        break;
    }
    case oktext:
        if (session.pointer.hitpart == 2) {
            // Part 2 changes the width and leaves the text in place; the width stops at 0 however
            // far left the mouse goes.
            o.text.emel = int16_t(std::max(0, o.text.emel + dx));
        } else {
            o.x = int16_t(o.x + dx);
            // With Shift the text goes back to the height it had at the start of the drag and
            // moves across only.
            o.y = withshift ? session.tools.dragorigin.y() : o.y + dy;
        }
        break;
    case okhairpin:
        if (session.pointer.hitpart == 0) {
            o.x = int16_t(o.x + dx);
            o.y += dy;
        } else if (session.pointer.hitpart == 1) {
            o.hairpin.hwid = int16_t(o.hairpin.hwid + dx);
            // Parts 1 and 2 both widen the hairpin but treat the height in opposite ways: dragging
            // down by 4 adds 4 to high for part 1 and takes 4 off for part 2.
            o.hairpin.high = int16_t(o.hairpin.high + dy);
        } else if (session.pointer.hitpart == 2) {
            o.hairpin.hwid = int16_t(o.hairpin.hwid + dx);
            o.hairpin.high = int16_t(o.hairpin.high - dy);
        }
        break;
    case okfulltext:
        if (session.pointer.hitpart == 2) {
            o.ftext.fmel = int16_t(std::max(0, o.ftext.fmel + dx));
        } else if (istabnotetext(o)) {
            int s1 = 0, s0 = 0;
            // Compares the string nearest the mouse now with the one nearest its last position.
            // Until the two differ nothing changes, so the number jumps from string to string, and
            // x is never touched.
            const int32_t y1 = nearesttabstring(sc, s, y, s1),
                          y0 = nearesttabstring(sc, s, session.tools.dragpoint.y(), s0);
            if (y1 != y0 && s1 != s0) {
                drawobject(layoutobject(sc, session, s, session.focusobject).score(), session, s, session.focusobject,
                           Tink{papercolour, false}, false, false);
                o.y += y1 - y0;
                // fmidi stays the same, so the pitch is kept and only the fret is worked out for
                // the new string. A negative result is shown as "?".
                const int fret = fretnumber(sc, s, s1, o.ftext.fmidi);
                o.ftext.fwire = int8_t(s1);
                o.ftext.fstr = fret < 0 ? std::string("?") : std::to_string(fret);
            }
        } else {
            o.x = int16_t(o.x + dx);
            o.y = withshift ? session.tools.dragorigin.y() : o.y + dy;
        }
        break;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
    case okaccidental: case oknothing: case okoldtext: case oktie: case okcurve: case oksymbol: case okarpeggiando:
    case okdynamic: case okdrawobject: case okslur: case okheadertext: case okfootertext: case okstavename:
    case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
        o.x = int16_t(o.x + dx);
        // Height follows the mouse only for kinds placed by a point, and not for symbols that
        // belong on a stave line. Otherwise, and with Shift, y is set back to its value at the
        // start of the drag.
        if (!withshift && placedbypoint(kind) && !(kind == oksymbol && onstavelinesymbol(o.sy))) o.y += dy;
        else o.y = session.tools.dragorigin.y();
        break;
    }
}

// Moves the focus object by the distance from dragpoint to x, y, so repeated calls add up to the
// mouse's path. The Ctrl moves do their own drawing and return early; the single move erases,
// restores the stave lines, changes the record and draws again, in that order.
void TMDIChild::dragfocusobject(uint8_t shift, int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    if (session.focusstave < 1 || session.focusstave > sc.stavecount || !sc.staves[session.focusstave] ||
        session.focusobject < 1 || session.focusobject > sc.staves[session.focusstave]->nobj)
        return;
    const uint16_t s = uint16_t(session.focusstave);
    Tstaverecord &r = *sc.staves[s];
    Tobjectrecord &o = r.objects[session.focusobject];
    const uint8_t kind = o.typ;
    const bool ctrl = shift & ssctrl, withshift = shift & ssshift;

    if (ctrl && inkinds(columnkinds, kind)) {
        dragcolumn(s, o, x, y);
        return;
    }
    if (ctrl && kind == okcurve) {
        dragcurvegroup(s, o, x, y);
        return;
    }
    if (ctrl && inkinds(textkinds, kind)) {
        // A text on a tablature string ignores the drag altogether while Ctrl is held, instead of
        // falling through to the single move.
        if (!istabnotetext(o)) dragtextline(s, o, x, y);
        return;
    }

    // A single object, kept inside the area worked out when the drag began.
    x = std::clamp(x, moverect.left(), moverect.right());
    // std::clamp needs its lower limit not to exceed the upper one, so moverect must be a proper,
    // non-empty area by now.
    y = std::clamp(y, moverect.top(), moverect.bottom());
    const int32_t dx = x - session.tools.dragpoint.x(), dy = y - session.tools.dragpoint.y();
    if (kind == oknote) {
        drawobject(layoutobject(sc, session, s, session.focusobject).score(), session, s, session.focusobject,
                   Tink{papercolour, false}, false, false);
        // Erasing the note can damage what stands close to it, so the other kinds of objects
        // nearby are drawn again in ink.
        redrawnearbyobjects(layoutnearby(sc, session, s, session.focusobject, 20, allkinds & ~kindbit(oknote)).score(),
                            session, s, session.focusobject, 20, allkinds & ~kindbit(oknote), inkcolour);
        // movedraggedpart changes only the note itself. Its linked object is erased at the old x
        // and shifted here, and drawn again further down.
        const int a = o.note.nalink;
        if (a >= 1 && a <= r.nobj) {
            drawobject(layoutobject(sc, session, s, a).score(), session, s, a, Tink{papercolour, false}, false, false);
            r.objects[a].x = int16_t(r.objects[a].x + dx);
        }
    } else {
        if (kind == okaccidental) o.acc.auser = true;
        drawobject(layoutobject(sc, session, s, session.focusobject).score(), session, s, session.focusobject,
                   Tink{papercolour, false}, false, false);
    }
    colourstavelines(sc, session, s, inkcolour);

    movedraggedpart(s, o, x, y, dx, dy, withshift);

    if (kind == okbarline) {
        uint16_t first = s, last = s;
        systemextent(sc, session.currentstave, first, last);
        for (uint16_t t = uint16_t(first + 1); t <= last; ++t) redrawstavelines(sc, session, t);
    } else if (kind == oknote) {
        // The note's x has changed, so the caches go first and the stems are worked out at the new
        // x before anything is drawn.
        clearnotecaches(sc, s);
        computechordstems(sc, session, s, o.x, false);
    }
    if (kind == oknote && o.note.nalink >= 1 && o.note.nalink <= r.nobj) {
        drawobject(layoutobject(sc, session, s, o.note.nalink).score(), session, s, o.note.nalink,
                   Tink{editcolour, false}, false, false);
    }
    if (kind == oknote || kind == okcurve) {
        showfocusobject(Tink{editcolour, false}, false);
    } else if (focusonshownpage()) {
        const Tpagelayout laid = layoutfocus(sc, session);
        redrawfocusobject(laid.score(), session, Tink{editcolour, false}, false);
    }
    // x and y are the clamped values. With the right limit at 500 and the mouse at 520, 500 is
    // stored, and moving back to 510 gives a dx of 0: the object waits until the mouse is inside
    // again.
    session.tools.dragpoint = QPoint(x, y);
    repaintpage();
}

void TMDIChild::finishobjectmove(uint16_t s, uint8_t k, bool respace)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    Tobjectrecord o;
    getobject(sc, s, k, o);
    // Requires a real move, so pressing and releasing on a barline without dragging it respaces
    // nothing.
    const bool barline = respace && objectmoved && o.typ == okbarline;
    const bool column = respace && (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig || o.typ == oknote ||
                                    o.typ == oktext || o.typ == okfulltext);
    const bool anchor = respace && o.typ == okcurve;
    drawfocus(false);
    movecursorto(s, session.cursorx);
    if (barline && s >= 1 && s <= sc.stavecount) {
        uint16_t first = s, last = s;
        systemextent(sc, s, first, last);
        bool startsbar = false;
        // Entry 0 is where the music of the system begins; the barlines of stave s follow in
        // object order, so bar n lies between entries n - 1 and n.
        std::vector<int32_t> current{firstmusicxflag(sc, first, last, startsbar)};
        int b = -1;
        Tstaverecord &r = *sc.staves[s];
        bool skipped = false;
        for (int i = 1; i <= lastobject(r); ++i) {
            if (r.objects[i].typ != okbarline) continue;
            // When the music starts with a barline, the first one at or before that point is
            // already entry 0 and is not listed twice, unless it is the dropped one, which needs
            // an index of its own. With a start at 80 and barlines at 78, 200 and 320 the list is
            // 80, 200, 320.
            if (startsbar && !skipped && r.objects[i].x <= current[0]) {
                skipped = true;
                if (i != k) continue;
            }
            if (i == k) b = int(current.size());
            current.push_back(r.objects[i].x);
        }
        // b stays -1 when k was not met among the barlines. From 1 up there is always an entry to
        // its left, so b - 1 is valid.
        if (b >= 1) {
            std::vector<int32_t> before = current;
            // The two lists differ only at the dropped barline. Moved from 200 to 230, before is
            // 80, 200, 320 and current is 80, 230, 320; respacing runs from entry b - 1 to b + 1,
            // or to b when it is the last.
            before[size_t(b)] = mousedownx;
            // The drag's undo step already holds the system as it was.
            const int last2 = b + 1 < int(current.size()) ? b + 1 : b;
            const Tkindset texts = kindset({oktext, okheadertext, okfootertext, okfulltext});
            for (uint16_t t = first; t <= last; ++t) {
                // Only this stave's barline was changed by the drag. It goes back to where it was
                // pressed, so that all staves match the before list when respacebars moves them.
                if (t == s) r.objects[k].x = int16_t(mousedownx);
                respacebars(sc, t, before, current, b - 1, last2, allkinds & ~texts);
            }
            // Respacing can shift objects on all staves of the system, so the system is erased and
            // drawn as a whole.
            erasestaves(first, last);
            redrawstaves(first, last);
        }
    }
    if (column) {
        // The Ctrl drag left these objects in the edit colour; they return to ink before the
        // selection is given up.
        for (int e = 1; e <= session.selectioncount; ++e) {
            drawselectedobject(layoutselected(sc, session, e).score(), session, e, Tink{inkcolour, false});
        }
        session.selectioncount = 0;
    }
    if (anchor) {
        for (int e = 1; e <= session.selectioncount; ++e) {
            Tobjectrecord a;
            // Painting the mark in the paper colour takes it off the page.
            if (getselectedobject(sc, session, e, a)) drawanchormark(a.x, a.y, Tink{papercolour, false});
        }
        session.selectioncount = 0;
    }
    drawfocus(true);
    repaintpage();
}

} // namespace sv
