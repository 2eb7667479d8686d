// A pending insertion ends: completed where it stands (Enter) or with the
// insertion point advanced (Space), or abandoned (Esc); and the beam key
// that beams a pending note back to the previous note.
#include "services/messages.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"
#include "model/edit.h"

#include "layout/barnumbers.h"
#include "layout/drawprep.h"
#include "layout/stavehelpers.h"
#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/notelinks.h"
#include "model/notequeries.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/queries.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"
#include "model/selection.h"

#include <QPalette>

#include <cstdio>
#include <optional>

namespace sv {

namespace {

// The stave a beam partner stands on, from the flags of the note that
// holds the backward link.
uint16_t backwardpartnerstave(const Tscore &score, uint16_t s, const Tnotedata &n)
{
    if (n.b_bup && s > 1) return uint16_t(s - 1);
    if (n.b_bdn && s < score.stavecount) return uint16_t(s + 1);
    return s;
}

bool isbarlinelike(const Tobjectrecord &o)
{
    return o.typ == okbarline || (o.typ == oksymbol && (o.sy == 70 || o.sy == 137));
}

// The bar around x on the first stave of s's system, when a barline closes
// it within the stave; its one whole-bar rest at step 0 on s becomes an
// empty object.
void removelonebarrest(Tscore &score, const Tsession &session, uint16_t s, int32_t x)
{
    const uint16_t first = firststaveofsystem(score, s);
    if (!isstave(score, first) || !isstave(score, s)) return;
    const Tstaverecord &f = *score.staves[first];
    int32_t start = 0, end = INT32_MAX;
    for (int j = 1; j <= lastobject(f); ++j) {
        const Tobjectrecord &o = f.objects[j];
        if (o.typ != okbarline) continue;
        if (o.x < x) start = std::max<int32_t>(start, o.x);
        if (o.x > x) end = std::min<int32_t>(end, o.x);
    }
    if (end > f.maxx + 2) return;
    Tstaverecord &r = *score.staves[s];
    int found = 0, count = 0;
    const int last = session.inserting && s == session.currentstave ? lastobject(r) - 1 : lastobject(r);
    for (int j = 1; j <= last && r.objects[j].x <= end; ++j) {
        const Tobjectrecord &o = r.objects[j];
        if (objectisfullbarrest(score, o) && o.x >= start && o.note.p == 0) {
            found = j;
            ++count;
        }
    }
    if (count != 1) return;
    preparedrawobject(score, session, s, found);
    drawobject(score, session, s, found, papercolour, false, false, false);
    r.objects[found].typ = oknothing;
}

std::string objectname(uint8_t kind) { return kind == okkeysig ? "key signature" : "time signature"; }

// A signature just placed, offered to the other staves: a C major key on the
// first stave to every stave of the score, any other signature to its system.
void copysignature(Tdocument &doc, const Tsession &session, const Tobjectrecord &t, const Tstaverecord &rr,
                   uint16_t receiving, bool signature, uint16_t &sigfirst, uint16_t &siglast, bool &copied,
                   bool &wholepage)
{
    Tscore &score = doc.score;
    if (t.typ == okkeysig && t.keysig.ks == 0 && receiving == 1 && score.stavecount >= 2) {
        if (showmessagebox("Key signature", loadstr(msgcmajoreverystave), mtconfirmation, mbyes | mbno) == mryes) {
            // The copies join the insertion's step: one undo takes both.
            Tedit copies(doc, 2, score.stavecount, uorange);
            const int32_t dx = t.x - score.staves[1]->minx;
            compactstave(score, session, 1, true);
            for (uint16_t s = 2; s <= score.stavecount; ++s) {
                Tstaverecord &o = *score.staves[s];
                if (!noopeningkeysig(score, s) || o.nobj >= maxobjects) continue;
                Tobjectrecord c = t;
                c.x = int16_t(o.minx + dx);
                c.y = o.sy;
                o.objects[++o.nobj] = c;
                compactstave(score, session, s, true);
                wholepage = true;
            }
            copies.commit(Tedit::redrawnone);
            siglast = score.stavecount;
            sigfirst = 1;
        }
    } else if (signature && systemstavecount(score, receiving) > 1) {
        const std::string heading = objectname(t.typ) + " completion";
        if (showmessagebox(capitalisefirst(heading), loadstr(t.typ == okkeysig ? msgkeysigsystem : msgtimesigsystem),
                           mtconfirmation, mbyes | mbno)
            == mryes) {
            uint16_t first = 0, last = 0;
            systemextent(score, receiving, first, last);
            Tedit copies(doc, first, last, uorange);
            for (uint16_t s = first; s <= last; ++s) {
                if (s == receiving) continue;
                Tstaverecord &o = *score.staves[s];
                if (hasobjectnear(score, s, t.typ, t.x, 15)) {
                    char text[512];
                    const std::string name = objectname(t.typ);
                    std::snprintf(text, sizeof text, loadstr(msgalreadyholdssign).c_str(), int(s), name.c_str(),
                                  capitalisefirst(name).c_str());
                    showmessagebox(heading, text, mtwarning, mbok);
                    continue;
                }
                if (o.nobj >= maxobjects) continue;
                Tobjectrecord c = t;
                c.y = o.sy;
                if (t.typ != okkeysig && t.y != rr.sy) c.y += 2 * stavespacing(score, s);
                o.objects[++o.nobj] = c;
                compactstave(score, session, s, true);
                copied = true;
            }
            copies.commit(Tedit::redrawnone);
            sigfirst = first;
            siglast = last;
        }
    }
}

} // namespace

void TMDIChild::completeinsertion(bool advance)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *cursor = cursorrecord(sc, session);
    if (!session.inserting || !cursor) return;
    const uint16_t cs = session.currentstave;
    uint16_t receiving = cs;
    Tstaverecord &r = *cursor;

    // The undo step holds the stave without the pending object.
    const int slot = r.nobj;
    --r.nobj;
    int heldlink = 0;
    for (int j = 1; j <= lastobject(r); ++j)
        if (isnotelike(r.objects[j]) && r.objects[j].note.b_rt == slot) {
            r.objects[j].note.b_rt = 0;
            heldlink = j;
        }
    Tedit edit(document(), cs);
    ++r.nobj;
    if (heldlink) r.objects[heldlink].note.b_rt = uint8_t(slot);

    Tobjectrecord &t = session.inserttemplate;
    uint16_t sigfirst = cs, siglast = cs;
    bool store = true;
    std::optional<Tedit> receivingedit;
    if (t.typ == okbarline) {
        receiving = firststaveofsystem(sc, cs);
        if (receiving != cs) receivingedit.emplace(document(), receiving);
        Tstaverecord &f = *sc.staves[receiving];
        // On the cursor stave the pending barline already holds its slot.
        const bool full = receiving == cs ? f.nobj > maxobjects : f.nobj >= maxobjects;
        if (full) {
            showmessagebox("Stave full", loadstr(msgbarlinenotsaved), mterror, mbok);
            store = false;
        } else if (receiving != cs) {
            ++f.nobj;
            f.objects[lastobject(f)] = t;
            initobjectrecord(r.objects[slot]);
            --r.nobj;
        }
    }
    if (t.typ == oknote) {
        removelonebarrest(sc, session, cs, session.cursorx);
        if (!t.note.rest) {
            fixstemdirection(t.note);
            mirrorpending(sc, session);
            r.laststep = t.note.p;
        }
    }
    if (store) {
        Tstaverecord &rr = *sc.staves[receiving];
        if (rr.nobj > maxobjects) {
            // A full stave keeps its 250 objects.
            if (receiving == cs) --rr.nobj;
            showmessagebox("Problem", loadstr(msgstaveholdsmost), mterror, mbok);
        } else {
            const int k = lastobject(rr);
            rr.objects[k] = t;
            if (t.typ == oknote && t.note.b_lf) {
                redrawstavelines(sc, session, receiving);
                const uint16_t ps = backwardpartnerstave(sc, receiving, t.note);
                Tstaverecord &p = *sc.staves[ps];
                if (t.note.b_lf <= lastobject(p)) p.objects[t.note.b_lf].note.b_rt = uint8_t(k);
            }
            // A column whose ink would touch the music before it moves clear.
            const bool column = t.typ == oknote || t.typ == okaccidental;
            if (const int32_t room = column ? makeroomforcolumn(sc, session, receiving, k) : 0) {
                setcursorx(session.cursorx + room);
                redrawstaves(receiving, receiving);
            }
            bool copied = false, wholepage = false;
            const bool signature = t.typ == okkeysig || t.typ == oktimesig || t.typ == okcommontime;
            copysignature(document(), session, t, rr, receiving, signature, sigfirst, siglast, copied, wholepage);
            if (wholepage) {
                drawall(uint8_t(shownpage));
                drawfocus(true);
            } else {
                drawfocus(false);
                if (t.typ == oknote && !t.note.rest) {
                    invalidatechordstems(sc, receiving, t.x);
                    matchchordnotes(sc, receiving, k);
                    preparedrawchordat(sc, session, receiving, t.x);
                    drawchordat(sc, session, receiving, t.x, inkcolour);
                } else {
                    preparedrawobject(sc, session, receiving, k);
                    drawobject(sc, session, receiving, k, inkcolour, false, false, false);
                }
                if (copied)
                    for (uint16_t s = sigfirst; s <= siglast; ++s)
                        if (s != receiving) drawstave(s, inkcolour);
                drawfocus(true);
            }
            updatestave(sc, session, receiving);
        }
    }
    if (isbarlinelike(t)) refreshbarnumbers(sc, session);
    if (advance) {
        drawfocus(false);
        if (t.typ != okaccidental) {
            setcursorx(std::min<int32_t>(session.cursorx + entryadvance(sc, session, receiving, t), r.maxx));
        }
        drawfocus(true);
    }
    startinsertion(false);
    edit.commit(Tedit::redrawnone);
    repaintpage();
}

void TMDIChild::escapekey()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    switch (session.editmode) {
    case emmusic: {
        Tstaverecord *r = cursorrecord(sc, session);
        if (!session.inserting || !r) return;
        // A pending note inside a chord may hold the chord's beam: it goes
        // to the remaining notes below instead of being dropped.
        Tobjectset chord;
        notesatxstem(sc, session.currentstave, session.cursorx, session.inserttemplate.note.s, chord);
        if (!pendingplainnote(session) || chord.count() < 2) droppendingbeam();
        showcurrentobject(false);
        if (pendingplainnote(session)) {
            Tnotedata &n = session.inserttemplate.note;
            n.p = n.s == 0 ? -127 : 127;
            mirrorpending(sc, session);
            gatherchordbeamlinks(sc, session.currentstave, session.cursorx, n.s);
        }
        --r->nobj;
        preparedrawchordat(sc, session, session.currentstave, session.cursorx);
        drawchordat(sc, session, session.currentstave, session.cursorx, inkcolour);
        startinsertion(false);
        if (ScrollBox1) {
            QPalette pal = ScrollBox1->palette();
            pal.setColor(QPalette::Window, QColor(128, 64, 0));
            ScrollBox1->setPalette(pal);
        }
        repaintpage();
        return;
    }
    case emkeyboard: setmode(emmusic); return;
    default: return;
    }
}

void TMDIChild::droppendingbeam()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tnotedata &n = session.inserttemplate.note;
    if (!pendingplainnote(session) || n.d < 4 || n.b_lf == 0) return;
    showcurrentobject(false);
    const uint16_t ps = backwardpartnerstave(sc, session.currentstave, n);
    const int partner = n.b_lf;
    if (partner <= lastobject(*sc.staves[ps])) sc.staves[ps]->objects[partner].note.b_rt = 0;
    n.b_lf = 0;
    mirrorpending(sc, session);
    if (partner <= lastobject(*sc.staves[ps])) {
        preparedrawobject(sc, session, ps, partner, true);
        drawobject(sc, session, ps, partner, inkcolour, false, true, false);
    }
    redrawstavelines(sc, session, session.currentstave);
    showcurrentobject(true);
}

void TMDIChild::beamkey()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    if (!session.inserting && !focusopen) return;
    Tstaverecord *rp = cursorrecord(sc, session);
    if (session.inserting && rp) {
        Tnotedata &n = session.inserttemplate.note;
        if (pendingplainnote(session) && n.d >= 4) {
            Tstaverecord &r = *rp;
            const int slot = pendingslot(sc, session);
            mirrorpending(sc, session);
            Tobjectset chord;
            notesatxstem(sc, session.currentstave, session.cursorx, n.s, chord);
            int holder = 0;
            for (int j = 1; j <= lastobject(r) && !holder; ++j)
                if (chord.test(size_t(j)) && r.objects[j].note.b_lf) holder = j;
            if (holder) {
                showcurrentobject(false);
                Tnotedata &h = r.objects[holder].note;
                const uint16_t ps = backwardpartnerstave(sc, session.currentstave, h);
                const int partner = h.b_lf;
                if (partner <= lastobject(*sc.staves[ps])) {
                    Tnotedata &pn = sc.staves[ps]->objects[partner].note;
                    pn.b_rt = 0;
                    pn.boup = pn.bodn = false;
                }
                h.b_lf = 0;
                n.b_lf = 0;
                n.b_bup = n.b_bdn = false;
                mirrorpending(sc, session);
                if (partner <= lastobject(*sc.staves[ps])) {
                    preparedrawobject(sc, session, ps, partner, true);
                    drawobject(sc, session, ps, partner, inkcolour, false, true, false);
                }
                redrawstavelines(sc, session, session.currentstave);
                showcurrentobject(true);
            } else {
                const int partner = nearestbeamablenote(r, n, session.cursorx);
                if (partner == 0) {
                    showmessageonce(917, 3, false);
                    return;
                }
                preparedrawobject(sc, session, session.currentstave, partner);
                drawobject(sc, session, session.currentstave, partner, papercolour, false, false, false);
                redrawstavelines(sc, session, session.currentstave);
                showcurrentobject(false);
                n.b_lf = uint8_t(partner);
                r.objects[partner].note.b_rt = uint8_t(slot);
                mirrorpending(sc, session);
                // The group drawn again from the partner back to its start.
                uint16_t s = session.currentstave;
                int k = partner;
                for (int guard = 0; guard < 256 && k > 0 && isstave(sc, s) && k <= lastobject(*sc.staves[s]); ++guard) {
                    preparedrawobject(sc, session, s, k);
                    drawobject(sc, session, s, k, inkcolour, false, false, false);
                    const Tnotedata &b = sc.staves[s]->objects[k].note;
                    const uint16_t next = backwardpartnerstave(sc, s, b);
                    k = b.b_lf;
                    s = next;
                }
                showcurrentobject(true);
            }
        }
    } else if (focusopen) {
        Tobjectrecord *f = focusrecord(sc, session);
        if (f && f->typ == oknote && !f->note.rest && f->note.d >= 4) {
            Tobjectset chord;
            notesatxstem(sc, uint16_t(session.focusstave), f->x, f->note.s, chord);
            const Tstaverecord &fr = *sc.staves[session.focusstave];
            bool other = false;
            for (int j = 1; j <= lastobject(fr); ++j)
                if (j != session.focusobject && chord.test(size_t(j)) && fr.objects[j].note.b_lf) other = true;
            if (other) {
                showmessageonce(1066, 4, false);
            } else {
                uihooks().togglefocusbeam();
            }
            showfocusobject(editcolour, false, false);
            getfocusobject(sc, session, session.inserttemplate);
        }
    }
    if (rp) {
        Tpagerect rect;
        objectredrawrect(sc, session.currentstave, pendingslot(sc, session),
                         Tpagepoint{session.inserttemplate.x, session.inserttemplate.y}, rect);
        pendingrect = QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom));
    }
}

} // namespace sv
