// A pending insertion ends: completed where it stands (Enter) or with the
// insertion point advanced (Space), or abandoned (Esc); and the beam key
// that beams a pending note back to the previous note.
#include "services/messages.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"
#include "window/commands_objects.h"
#include "window/commands_place.h"
#include "window/playwindow.h"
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
#include "operations/instrumentchains.h"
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
    // A flag that points above stave 1 or below the last stave is passed over and s itself
    // returned, so a valid s always gives a stave number within the score.
    if (n.b_bup && s > 1) return uint16_t(s - 1);
    if (n.b_bdn && s < score.stavecount) return uint16_t(s + 1);
    return s;
}

// Two symbols count as barlines besides the barline itself, and completing any of the three renews
// the bar numbers.
bool isbarlinelike(const Tobjectrecord &o)
{
    return o.typ == okbarline || (o.typ == oksymbol && (o.sy == 70 || o.sy == 137));
}

// The bar around x on the first stave of s's system, when a barline closes
// it within the stave; its one whole-bar rest at step 0 on s becomes an
// empty object.
void removelonebarrest(Tscore &score, const Tsession &session, uint16_t s, int32_t x)
{
    // The barlines are looked up on the first stave of the system because completeinsertion stores
    // them there, whichever stave the cursor is on.
    const uint16_t first = firststaveofsystem(score, s);
    if (!isstave(score, first) || !isstave(score, s)) return;
    const Tstaverecord &f = *score.staves[first];
    // The limits close in on the nearest barline on either side. With barlines at 100, 250 and 400
    // and x at 300, start becomes 250 and end 400; a barline exactly at x counts for neither side.
    int32_t start = 0, end = INT32_MAX;
    for (int j = 1; j <= lastobject(f); ++j) {
        const Tobjectrecord &o = f.objects[j];
        if (o.typ != okbarline) continue;
        if (o.x < x) start = std::max<int32_t>(start, o.x);
        if (o.x > x) end = std::min<int32_t>(end, o.x);
    }
    // Without a barline after x, end is still INT32_MAX and the bar is left alone. The 2 allows
    // for a closing barline just past the stave's right edge.
    if (end > f.maxx + 2) return;
    Tstaverecord &r = *score.staves[s];
    int found = 0, count = 0;
    // The loop stops at the first object beyond the bar, which relies on the stave's objects being
    // in order of x.
    for (int j = 1; j <= lastobject(r) && r.objects[j].x <= end; ++j) {
        const Tobjectrecord &o = r.objects[j];
        if (objectisfullbarrest(score, o) && o.x >= start && o.note.p == 0) {
            found = j;
            ++count;
        }
    }
    // With two or more such rests in the bar, none is singled out and all stay.
    if (count != 1) return;
    // The rest is painted over in the paper colour while it still has its type, since an empty
    // object could not be laid out as the rest. Its slot is kept, so the numbers by which other
    // objects are linked do not shift.
    drawobject(layoutobject(score, session, s, found).score(), session, s, found, Tink{papercolour, false}, false,
               false);
    r.objects[found].typ = oknothing;
}

// Everything except okkeysig is named a time signature, which covers both oktimesig and
// okcommontime, the other kinds that reach this.
std::string objectname(uint8_t kind) { return kind == okkeysig ? "key signature" : "time signature"; }

// A signature just placed, offered to the other staves: a C major key on the
// first stave to every stave of the score, any other signature to its system.
void copysignature(Tdocument &doc, const Tsession &session, const Tobjectrecord &t, const Tstaverecord &rr,
                   uint16_t receiving, bool signature, uint16_t &sigfirst, uint16_t &siglast, bool &copied,
                   bool &wholepage)
{
    Tscore &score = doc.score;
    // Once this condition holds, the system offer below is not tried, even when the user answers
    // no.
    if (t.typ == okkeysig && t.keysig.ks == 0 && receiving == 1 && score.stavecount >= 2) {
        if (showmessagebox("Key signature", loadstr(msgcmajoreverystave), mtconfirmation, mbyes | mbno) == mryes) {
            // The copies join the insertion's step: one undo takes both.
            Tedit copies(doc, 2, score.stavecount, uorange);
            // The copies keep the distance from the left edge of the stave, not the same x. With
            // minx 100 on stave 1 and the key at 130, dx is 30, and a stave with minx 140 gets its
            // key at 170.
            const int32_t dx = t.x - score.staves[1]->minx;
            compactstave(score, session, 1, true);
            for (uint16_t s = 2; s <= score.stavecount; ++s) {
                Tstaverecord &o = *score.staves[s];
                // A stave that fails noopeningkeysig or is already full is passed over without a
                // message.
                if (!noopeningkeysig(score, s) || o.nobj >= maxobjects) continue;
                Tobjectrecord c = t;
                c.x = int16_t(o.minx + dx);
                c.y = o.sy;
                o.objects[++o.nobj] = c;
                compactstave(score, session, s, true);
                // Copies may now stand anywhere in the score, so the caller draws the whole page
                // instead of single staves.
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
                // A sign of the same kind within 15 units of x counts as already there. The user
                // is told which stave it is, and the remaining staves still get their copies.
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
                // A time signature that does not stand at its stave's own y is placed two spacings
                // from the y of each other stave, measured with that stave's spacing: a spacing of
                // 8 adds 16. Key signatures are put at the stave's y.
                if (t.typ != okkeysig && t.y != rr.sy) c.y += 2 * stavespacing(score, s);
                o.objects[++o.nobj] = c;
                compactstave(score, session, s, true);
                copied = true;
            }
            copies.commit(Tedit::redrawnone);
            // The range tells the caller which staves to draw again, and it includes those that
            // were passed over.
            sigfirst = first;
            siglast = last;
        }
    }
}

} // namespace

// Stores the pending object, makes room for it, offers a signature to other staves, draws the
// result and starts the next insertion. It does nothing unless an insertion is pending and the
// cursor has a stave. A full stave prevents the storing, but the steps after it still run.
void TMDIChild::completeinsertion(bool advance)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tstaverecord *cursor = cursorrecord(sc, session);
    if (!session.inserting || !cursor) return;
    const uint16_t cs = session.currentstave;
    uint16_t receiving = cs;
    Tstaverecord &r = *cursor;

    // The undo step holds the score as it was before the insertion: the
    // pending object reaches the score only here.
    Tedit edit(document(), cs);
    Tobjectrecord &t = session.inserttemplate;
    uint16_t sigfirst = cs, siglast = cs;
    bool store = true;
    std::optional<Tedit> receivingedit;
    if (t.typ == okbarline) {
        // A barline belongs to the whole system and goes to its first stave: entered on stave 7 of
        // a system that starts at 5, it is stored on 5. The other objects stay on the cursor's
        // stave.
        receiving = firststaveofsystem(sc, cs);
        if (receiving != cs) receivingedit.emplace(document(), receiving);
        if (sc.staves[receiving]->nobj >= maxobjects) {
            showmessagebox("Stave full", loadstr(msgbarlinenotsaved), mterror, mbok);
            store = false;
        }
    }
    if (t.typ == oknote) {
        // The bar's old rest has to go before the new object is stored. Afterwards, a whole-bar
        // rest just entered could itself be the only one found and be emptied.
        removelonebarrest(sc, session, cs, session.cursorx);
        if (!t.note.rest) {
            fixstemdirection(t.note);
            r.laststep = t.note.p;
        }
    }
    if (store) {
        Tstaverecord &rr = *sc.staves[receiving];
        if (rr.nobj >= maxobjects) {
            // A full stave keeps its 250 objects.
            showmessagebox("Problem", loadstr(msgstaveholdsmost), mterror, mbok);
        } else {
            int k = 0;
            if (receiving == cs) {
                // Its partners answer the links the pending object holds; a
                // tie from the previous system joins the insertion's step.
                const uint16_t tied = t.typ == oknote && !t.note.rest && t.note.t_lf == tieacrosssystem
                                          ? prevsystemstave(sc, cs)
                                          : uint16_t(0);
                std::optional<Tedit> tie;
                // This edit has to be open before placepending changes the tie's partner on the
                // previous system, or undo would not cover that stave.
                if (tied) tie.emplace(document(), tied);
                k = placepending(sc, session);
                if (tie) tie->commit(Tedit::redrawnone);
                if (t.typ == okpatch) {
                    // The instrument it sets carries on along the stave's chain.
                    Tedit chain(document(), cs, sc.stavecount, uorange);
                    propagatepatchchanges(sc, cs);
                    chain.commit(Tedit::redrawnone);
                }
            } else {
                // A barline on another stave has no links to be answered, so it is simply added
                // behind the last object.
                k = ++rr.nobj;
                rr.objects[k] = t;
            }
            if (t.typ == oknote && t.note.b_lf) redrawstavelines(sc, session, receiving);
            // A column whose ink would touch the music before it moves clear.
            const bool column = t.typ == oknote || t.typ == okaccidental;
            if (const int32_t room = column ? makeroomforcolumn(sc, session, receiving, k) : 0) {
                // The cursor moves by the same distance as the column, so a following advance is
                // measured from the object's new place.
                setcursorx(session.cursorx + room);
                redrawstaves(receiving, receiving);
            }
            bool copied = false, wholepage = false;
            const bool signature = t.typ == okkeysig || t.typ == oktimesig || t.typ == okcommontime;
            copysignature(document(), session, t, rr, receiving, signature, sigfirst, siglast, copied, wholepage);
            if (wholepage) {
                drawall(uint16_t(shownpage));
                drawfocus(true);
            } else {
                drawfocus(false);
                if (t.typ == oknote && !t.note.rest) {
                    // A new note can change the stem its chord shares. The old stems are therefore
                    // invalidated and the notes matched before the chord is laid out, and the
                    // chord is drawn as a whole instead of the new note alone.
                    invalidatechordstems(sc, receiving, t.x);
                    matchchordnotes(sc, receiving, k);
                    drawchordat(layoutchordat(sc, session, receiving, t.x).score(), session, receiving, t.x, inkcolour);
                } else {
                    drawobject(layoutobject(sc, session, receiving, k).score(), session, receiving, k,
                               Tink{inkcolour, false}, false, false);
                }
                // The receiving stave has been drawn already, so only the others in the range
                // follow.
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
            // The insertion point never passes the right edge of the stave: from 480, an advance
            // of 40 with maxx at 500 ends at 500. An accidental leaves it where it is.
            setcursorx(std::min<int32_t>(session.cursorx + entryadvance(sc, session, receiving, t), r.maxx));
        }
        drawfocus(true);
    }
    startinsertion(false);
    // This edit is committed last, after the inner ones, so that they fall within the step it
    // opened.
    edit.commit(Tedit::redrawnone);
    repaintpage();
}

// Stops any playback first and then, with the same key press, abandons whatever the current mode
// has pending. Modes that are not listed ignore the key.
void TMDIChild::escapekey()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    if (playform && playform->playing) {
        playform->stopplayback();
        followingplayback = false;
    }
    switch (session.editmode) {
    case emmusic: {
        Tstaverecord *r = cursorrecord(sc, session);
        if (!session.inserting || !r) return;
        // A pending note joining a chord drew the chord's beam from its own
        // stem; the chord draws it again below.
        Tobjectset chord;
        notesatxstem(sc, session.currentstave, session.cursorx, session.inserttemplate.note.s, chord);
        // The beam is dropped unless a plain note is joining a chord; in that case the chord's own
        // drawing below restores it.
        if (!pendingplainnote(session) || chord.none()) droppendingbeam();
        // The pending object comes off the page before the chord is drawn, and the insertion is
        // restarted only afterwards, because the chord is found through the stave and cursor
        // position in use until then.
        showcurrentobject(false);
        drawchordat(layoutchordat(sc, session, session.currentstave, session.cursorx).score(), session,
                    session.currentstave, session.cursorx, inkcolour);
        startinsertion(false);
        if (ScrollBox1) {
            QPalette pal = ScrollBox1->palette();
            pal.setColor(QPalette::Window, QColor(128, 64, 0));
            ScrollBox1->setPalette(pal);
        }
        repaintpage();
        return;
    }
    case emblocksoon:
        drawcrosshair(session.tools.crosshairpoint, blockcolour);
        session.tools.crosshairpoint = QPoint(-1, -1);
        setmode(emmusic);
        repaintpage();
        return;
    case emselecting: tbAbort2Click(*this); return;
    case emline: endlinemode(); return;
    case emhairpin:
        if (session.tools.rubberbanding) drawhairpinarms(*this, session.tools.dragorigin, session.tools.dragpoint);
        setmode(emmusic);
        repaintpage();
        return;
    case emkeyboard: setmode(emmusic); return;
    // The text tool's Esc is its own key (abandoning asks first).
    default: return;
    }
}

// Undoes the backward beam of the pending note and draws the former partner without it. Only a
// plain pending note with d of at least 4 and a backward link is affected; otherwise nothing is
// touched.
void TMDIChild::droppendingbeam()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    Tnotedata &n = session.inserttemplate.note;
    if (!pendingplainnote(session) || n.d < 4 || n.b_lf == 0) return;
    // The note is hidden while it still has its link, so that it is removed in the shape in which
    // it was drawn. It is shown again only once the link is gone.
    showcurrentobject(false);
    const uint16_t ps = backwardpartnerstave(sc, session.currentstave, n);
    // The partner's number is kept before the link is cleared, as it is needed for drawing it
    // again.
    const int partner = n.b_lf;
    n.b_lf = 0;
    // A link beyond the stave's last object is not followed.
    if (partner <= lastobject(*sc.staves[ps])) {
        drawobject(layoutobject(sc, session, ps, partner, true).score(), session, ps, partner, Tink{inkcolour, false},
                   true, false);
    }
    redrawstavelines(sc, session, session.currentstave);
    showcurrentobject(true);
}

// Switches the backward beam on or off, for the pending note if there is one and otherwise for the
// object in focus. At the end it measures the pending object's area again.
void TMDIChild::beamkey()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    if (!session.inserting && !session.focusopen) return;
    Tstaverecord *rp = cursorrecord(sc, session);
    if (session.inserting && rp) {
        Tnotedata &n = session.inserttemplate.note;
        if (pendingplainnote(session) && n.d >= 4) {
            const uint16_t cs = session.currentstave;
            const Tstaverecord &r = *rp;
            // The beam the pending note holds, else the one of the chord it
            // joins, is undone; else the note is beamed back.
            Tobjectset chord;
            notesatxstem(sc, cs, session.cursorx, n.s, chord);
            int holder = 0;
            // Finds the first note of the chord with a backward link. The search is skipped once
            // pendingunbeam is set, so a first press takes the chord's beam away and a second goes
            // on to beam the note back.
            for (int j = 1; j <= lastobject(r) && !holder && !session.pendingunbeam; ++j)
                if (chord.test(size_t(j)) && r.objects[j].note.b_lf) holder = j;
            if (n.b_lf || holder) {
                showcurrentobject(false);
                // A copy is taken because the pending note's link and flags are cleared a few
                // lines below, while the partner must still be found from the old ones.
                const Tnotedata h = n.b_lf ? n : r.objects[holder].note;
                const uint16_t ps = backwardpartnerstave(sc, cs, h);
                const int partner = h.b_lf;
                // The chord's stored note keeps its link here; the flag alone records that the
                // beam is to be left out.
                if (!n.b_lf) session.pendingunbeam = true;
                n.b_lf = 0;
                n.b_bup = n.b_bdn = false;
                {
                    const Tplacedpending placed = placedpending(sc, session);
                    if (partner <= lastobject(*placed.score->staves[ps])) {
                        drawobject(layoutobject(*placed.score, session, ps, partner, true).score(), session, ps,
                                   partner, Tink{inkcolour, false}, true, false);
                    }
                }
                redrawstavelines(sc, session, cs);
                showcurrentobject(true);
            } else {
                int partner = 0;
                {
                    // The partner is looked for with the pending note in its place in the stave.
                    // It is painted over in its old form now, before the link exists, because
                    // beaming changes how it looks.
                    const Tplacedpending before = placedpending(sc, session);
                    partner = nearestbeamablenote(*before.score->staves[cs], n, session.cursorx);
                    if (partner) {
                        drawobject(layoutobject(*before.score, session, cs, partner).score(), session, cs, partner,
                                   Tink{papercolour, false}, false, false);
                    }
                }
                // Without a partner the key ends here with a message, before any link has been
                // changed or anything painted over.
                if (partner == 0) {
                    showmessageonce(917, 3, false);
                    return;
                }
                redrawstavelines(sc, session, cs);
                showcurrentobject(false);
                // Object numbers fit the byte, since a stave holds at most 250 objects.
                n.b_lf = uint8_t(partner);
                {
                    // The group drawn again from the partner back to its start.
                    const Tplacedpending placed = placedpending(sc, session);
                    const Tscore &vs = *placed.score;
                    uint16_t s = cs;
                    int k = partner;
                    // Follows the backward links until one is 0 or points outside its stave: a
                    // partner 7 linked to 5, and 5 to 3, draws 7, 5 and 3. The stave is worked out
                    // anew at each step, as a beam may cross to a neighbour, and the guard ends
                    // the walk should the links run in a circle.
                    for (int guard = 0; guard < 256 && k > 0 && isstave(vs, s) && k <= lastobject(*vs.staves[s]);
                         ++guard) {
                        drawobject(layoutobject(vs, session, s, k).score(), session, s, k, Tink{inkcolour, false},
                                   false, false);
                        const Tnotedata &b = vs.staves[s]->objects[k].note;
                        const uint16_t next = backwardpartnerstave(vs, s, b);
                        k = b.b_lf;
                        s = next;
                    }
                }
                showcurrentobject(true);
            }
        }
    } else if (session.focusopen) {
        Tobjectrecord *f = focusrecord(sc, session);
        if (f && f->typ == oknote && !f->note.rest && f->note.d >= 4) {
            Tobjectset chord;
            notesatxstem(sc, uint16_t(session.focusstave), f->x, f->note.s, chord);
            const Tstaverecord &fr = *sc.staves[session.focusstave];
            bool other = false;
            // The focus note is not switched while another note of its chord holds the backward
            // link; the user gets a message instead.
            for (int j = 1; j <= lastobject(fr); ++j)
                if (j != session.focusobject && chord.test(size_t(j)) && fr.objects[j].note.b_lf) other = true;
            if (other) {
                showmessageonce(1066, 4, false);
            } else {
                uihooks().togglefocusbeam();
            }
            showfocusobject(Tink{editcolour, false}, false);
            // The template is loaded again from the focus object, so it matches what the hook may
            // have changed.
            getfocusobject(sc, session, session.inserttemplate);
        }
    }
    if (rp) {
        // The area is measured with the pending object placed among the stave's objects, since its
        // extent can depend on the beam that was just added or removed.
        Tplacedpending placed = placedpending(sc, session);
        Tpagerect rect;
        objectredrawrect(*placed.score, session.currentstave, placed.slot,
                         Tpagepoint{session.inserttemplate.x, session.inserttemplate.y}, rect);
        pendingrect = QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom));
    }
}

} // namespace sv
