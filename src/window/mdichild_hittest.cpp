// Finding what lies under the mouse pointer on the shown page: three passes
// over the page's staves (body boxes, then line and hairpin ends, then line
// middles), the stave band under the pointer, and the edit cursor's place.
#include "window/mdichild.h"

#include "layout/hitboxes.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/pointerstate.h"
#include "model/systems.h"
#include "services/library1.h"
#include "services/programstate.h"

#include <cstdlib>

namespace sv {

namespace {

// The modes in which the three passes look for objects; in the others findfocusobject finds none.
bool passesallowed(uint8_t mode)
{
    return mode == emmusic || mode == emselecting || mode == emkeyboard || mode == emhead || mode == emfoot;
}

} // namespace

// Leaves the stave in focusstave, or -1, and clears focusobject either way, so callers lose the
// earlier focus. Where bands overlap, the upper stave in the numbering wins.
bool TMDIChild::findstaveunderpointer()
{
    Tsession &session = this->session();
    session.focusstave = -1;
    const QPoint p = pointerposition();
    const uint16_t page = uint16_t(shownpage);
    const uint16_t first = firststaveonpage(score(), page), last = laststaveonpage(score(), page);
    bool found = false;
    // The counter is wider than the stave numbers, so it can pass the last one without wrapping. A
    // first of 0, for a page without staves, ends the loop at once.
    for (uint32_t s = first; s >= 1 && s <= last && s <= score().stavecount; ++s) {
        if (pointonstaveband(score(), int32_t(s), {p.x(), p.y()})) {
            session.focusstave = int32_t(s);
            found = true;
            break;
        }
    }
    session.focusobject = -1;
    return found;
}

// Sets the focus to the object under the pointer and copies that object to inserttemplate. The hit
// part is noted in pointer.hitpart, which movefocusobject later reads to decide what a key moves.
bool TMDIChild::findfocusobject()
{
    Tscore &sc = score();
    Tsession &session = this->session();
    // While an object is being moved, the focus stays on it wherever the pointer is.
    if (session.editmode == emmovingobject) return true;
    // A stave whose size is not 0 takes no focus: with the pointer in its band the search ends
    // here.
    if (findstaveunderpointer() && sc.staves[session.focusstave]->size != 0) {
        session.focusstave = session.focusobject = -1;
        return false;
    }
    // The stave just found is dropped again. The passes go through all staves of the page, since
    // an object can lie outside its own stave's band.
    session.focusstave = session.focusobject = -1;
    setfocusopen(false);
    bool found = false;
    const QPoint pointer = pointerposition();
    const Tpagepoint p{pointer.x(), pointer.y()};
    auto hit = [&](uint16_t s, int i) {
        setfocusopen(true);
        session.focusobject = i;
        session.focusstave = s;
        session.inserttemplate = sc.staves[s]->objects[i];
        found = true;
    };
    // During insertion the template holds the pending object, which a hit would overwrite, so no
    // search is made.
    if (editingallowed() && passesallowed(session.editmode) && !session.inserting) {
        const uint16_t page = uint16_t(shownpage);
        const uint16_t first = std::max<uint16_t>(firststaveonpage(sc, page), 1), last = laststaveonpage(sc, page);
        // Pass 1: body boxes; the first object found wins.
        for (uint32_t s = first; s <= last && s <= sc.stavecount && !found; ++s) {
            if (!sc.staves[s] || sc.staves[s]->size != 0) continue;
            for (int i = 1; i <= lastobject(*sc.staves[s]) && !found; ++i) {
                Tpagerect body, second;
                // The body box is widened and tested first, giving part 0; the second box is
                // tested as it is and gives part 2. Where both contain the pointer, the body wins.
                objecthitboxes(sc, uint16_t(s), i, session.editmode, body, second);
                widenhitbox(body);
                if (pointinbox(body, p)) {
                    session.pointer.hitpart = 0;
                    hit(uint16_t(s), i);
                } else if (pointinbox(second, p)) {
                    session.pointer.hitpart = 2;
                    hit(uint16_t(s), i);
                }
            }
        }
        // Pass 2: ends of lines and hairpins; a later stave replaces a hit.
        if (!found) {
            // Values from an earlier search are cleared, so that a pedal point or offset does not
            // cling to the next hit.
            session.pointer.hitlineoffset = 0;
            session.pointer.hitpedalpoint = 0;
            session.pointer.hitpart = 5;
            for (uint32_t s = first; s <= last && s <= sc.stavecount; ++s) {
                if (!sc.staves[s]) continue;
                const Tstaverecord &r = *sc.staves[s];
                for (int i = 1; i <= lastobject(r); ++i) {
                    const Tobjectrecord &o = r.objects[i];
                    if (o.typ == okline) {
                        const Tlinedata &l = o.line;
                        // The far end is stored relative to the start: a line at x 100 with relx
                        // 80 is caught around x 180.
                        if (pointinbox(boxaround(o.x + l.relx, o.y + l.rely), p)) {
                            session.pointer.hitpart = 2;
                            hit(uint16_t(s), i);
                            break;
                        }
                        if (l.ltyp == linepedal && !found) {
                            // Pedal points are counted from 1, and no more than 30 are looked at
                            // even if count is larger.
                            for (int k = 1; k <= std::min<int>(l.count, 30); ++k) {
                                if (pointinbox(boxaround(o.x + l.pedpts[k], o.y - l.seg), p)) {
                                    session.pointer.hitpart = 5;
                                    session.pointer.hitpedalpoint = uint8_t(k);
                                    hit(uint16_t(s), i);
                                    break;
                                }
                            }
                            // A point hit leaves the next objects free to replace it.
                            if (found) continue;
                        }
                        // The stretch of a pedal line between its points: within 4 rows of the
                        // line and 10 pixels in from both ends. With x 100 and relx 200 that runs
                        // from 110 to 290, and a pointer at 150 stores the offset 50.
                        if (l.ltyp == linepedal && !found && std::abs(p.y - o.y) < 5 &&
                            isbetween(o.x + 10, p.x, o.x + l.relx - 10)) {
                            session.pointer.hitpart = 5;
                            session.pointer.hitlineoffset = p.x - o.x;
                            session.pointer.hitpedalpoint = 0;
                            hit(uint16_t(s), i);
                            break;
                        }
                    } else if (o.typ == okhairpin) {
                        const Thairpindata &h = o.hairpin;
                        // The open end of a hairpin has two tips, high below and high above its
                        // axis. The lower one is part 1, the upper one part 2, and movefocusobject
                        // changes the opening with opposite signs for them.
                        if (pointinbox(boxaround(o.x + h.hwid, o.y + h.high), p)) {
                            session.pointer.hitpart = 1;
                            hit(uint16_t(s), i);
                            break;
                        }
                        if (pointinbox(boxaround(o.x + h.hwid, o.y - h.high), p)) {
                            session.pointer.hitpart = 2;
                            hit(uint16_t(s), i);
                            break;
                        }
                    }
                }
            }
        }
        // Pass 3: middles of lines.
        if (!found) {
            // Middles come last, so that on a short line, where the boxes overlap, the ends can
            // still be caught. Part 1 of a line makes movefocusobject shift it whole.
            for (uint32_t s = first; s <= last && s <= sc.stavecount; ++s) {
                if (!sc.staves[s]) continue;
                const Tstaverecord &r = *sc.staves[s];
                for (int i = 1; i <= lastobject(r); ++i) {
                    const Tobjectrecord &o = r.objects[i];
                    if (o.typ == okline && pointinbox(boxaround(o.x + o.line.relx / 2, o.y + o.line.rely / 2), p)) {
                        session.pointer.hitpart = 1;
                        hit(uint16_t(s), i);
                        break;
                    }
                }
            }
        }
    }
    // A hit while selecting is still reported and recorded, but the focus is not opened, so move
    // keys do not act on the object.
    setfocusopen(found && (session.editmode == emmusic || session.editmode == emkeyboard ||
                           session.editmode == emhead || session.editmode == emfoot));
    checkautosaveready();
    // The symbol tool's template is its chosen symbol, kept while the mouse roams.
    if (!found && !session.inserting && session.editmode != emsymbol) resetinserttemplate();
    return found;
}

// Gives the template the values of a fresh record, so that nothing of the object last under the
// pointer remains. Its x is then that of the insertion point.
void TMDIChild::resetinserttemplate()
{
    Tsession &session = this->session();
    initobjectrecord(session.inserttemplate);
    session.inserttemplate.x = int16_t(session.cursorx);
}

// Unlike gotostaveat it changes neither page nor scroll position, and it lets stave 0 through, the
// stave of the header and footer strip. The cursor is hidden before stave and x change and shown
// at the new place.
void TMDIChild::movecursorto(uint16_t s, int32_t x)
{
    Tscore &sc = score();
    if (s > sc.stavecount || !sc.staves[s]) return;
    showeditcursor(false, false);
    setcurrentstave(s, true);
    session().cursorx = x;
    showeditcursor(true, true);
}

} // namespace sv
