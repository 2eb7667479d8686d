/*
 * Carries out the commands on single objects, on pairs of notes to be beamed and on the whole
 * selection, and holds the table that ties these functions to their menu rows. The common path is
 * to check the focus or selection in the session, open a Tedit over all staves that will change,
 * write to the records and commit last; a return before commit keeps no step. Beams are links held
 * at both ends: b_rt and b_lf are object numbers with 0 for none, boup and bodn say that the right
 * partner is on the stave above or below, b_bup and b_bdn say so for the left one. Code that
 * changes one end has to change the other to match. Clef, accidental and symbol changes go through
 * the one helper changefocus.
 */
#include "window/commands_objects.h"

#include "window/commandregistry.h"
#include "dialogs/globalattform.h"
#include "dialogs/ornamentform.h"
#include "dialogs/tremulobeams.h"

#include "layout/enharmonickeys.h"
#include "layout/stavecontents.h"
#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/stems.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/notelinks.h"
#include "model/notequeries.h"
#include "model/selection.h"
#include "model/undo.h"
#include "operations/accidentals.h"
#include "operations/objectedit.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"
#include "window/commands_popup.h"
#include "window/commands_stave.h"
#include "window/commandsupport.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace sv {

namespace {

// Runs from the softest sign to the loudest, in the order of the menu rows ppp to fff. Stepping
// louder or softer relies on this order, and a menu tag is the index less 4, so mf with tag 0 is
// entry 4.
constexpr std::array<uint8_t, 8> dynamicsymbols = {159, 138, 139, 140, 141, 142, 143, 160};
// The order is shared with the groups of setgeneralattributes and with the array acsetGAExecute
// builds from the dialog. A change here must be made there too.
constexpr std::array<uint8_t, 5> attributebits = {gaglobal, gainvisible, gareplicatable, gaimmobile, gaindelible};

// Used both for numbers from the session, which are -1 when nothing is in focus, and for links
// between objects, where 0 means none. Both fail, so a walk along links can use this as its end
// test.
bool validobject(const Tscore &score, int32_t s, int32_t k)
{
    return s >= 0 && s <= score.stavecount && score.staves[s] && k >= 1 && k <= lastobject(*score.staves[s]);
}

// Checks nothing: the numbers must have passed validobject or come from a set of existing objects.
Tobjectrecord &objectat(Tscore &score, int32_t s, int32_t k) { return score.staves[s]->objects[k]; }

bool isnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

// A quaver or shorter that is not a rest: what the beam commands work on.
Tobjectrecord *focusbeamnote(Tscore &score, const Tsession &session)
{
    Tobjectrecord *o = focusrecord(score, session);
    return o && isnote(*o) && o->note.d > 3 ? o : nullptr;
}

// The two selected objects, when exactly two are selected and both exist.
bool twoselected(const Tscore &score, const Tsession &session, Tselectionentry &a, Tselectionentry &b)
{
    // Entries count from 1, so two selected objects need a list of at least three elements. The
    // outputs are written before they are validated and mean nothing if the result is false.
    if (session.selectioncount != 2 || int(session.selection.size()) < 3) return false;
    a = session.selection[1];
    b = session.selection[2];
    return validobject(score, a.stave, a.object) && validobject(score, b.stave, b.object);
}

// The stave a note's left beam partner stands on.
uint16_t leftpartnerstave(const Tscore &score, uint16_t s, const Tnotedata &n)
{
    // Says where to look for b_lf, and does not tell whether there is a partner. A flag that would
    // lead off the top or bottom of the score is ignored and the note's own stave returned.
    if (n.b_bup && s > 1) return uint16_t(s - 1);
    if (n.b_bdn && s < score.stavecount) return uint16_t(s + 1);
    return s;
}

void afteredit(TMDIChild &w)
{
    w.showeditcursor(true, true);
}

// Note k lets go of its partner on one side, and the partner of it, so that
// no note is left linked to one that does not link back.
void releasebeam(Tscore &score, uint16_t s, int k, bool right)
{
    // Opens no edit of its own, so the caller must hold one. The side not named keeps its links.
    Tnotedata &n = objectat(score, s, k).note;
    const int partner = right ? n.b_rt : n.b_lf;
    if (partner == 0) return;
    // The stave is found while the links and flags still stand; once they are cleared below,
    // nothing tells where the partner was.
    const uint16_t ps = right ? forwardbeamstave(score, s, k) : backwardbeamstave(score, s, k);
    if (validobject(score, ps, partner) && objectat(score, ps, partner).typ == oknote) {
        Tnotedata &p = objectat(score, ps, partner).note;
        // The partner lets go only if it points back at k. Otherwise its link belongs to some
        // other note and must stay.
        if (right && p.b_lf == k) {
            p.b_lf = 0;
            p.b_bup = p.b_bdn = false;
        } else if (!right && p.b_rt == k) {
            p.b_rt = 0;
            p.boup = p.bodn = false;
        }
    }
    // The note's own side is cleared even if the partner was missing or not a note, which also
    // gets rid of a link that leads nowhere.
    if (right) {
        n.b_rt = 0;
        n.boup = n.bodn = false;
    } else {
        n.b_lf = 0;
        n.b_bup = n.b_bdn = false;
    }
}

} // namespace

// ------------------------------------------------ deletion, visibility, alignment

void acDeleteObExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // The cursor stave's current object is the one focused on it.
    const uint16_t s = session.currentstave;
    // The focus has to be on the cursor's stave. If it is on another one, nothing is deleted.
    if (session.focusstave != int32_t(s) || !validobject(score, s, session.focusobject)) return;
    Tedit edit(w.document(), s);
    deleteobject(score, s, uint8_t(session.focusobject));
    // The number now names a deleted object, so the focus is dropped before compacting, which can
    // give the number to a different object.
    session.focusstave = session.focusobject = -1;
    w.setfocusopen(false);
    compactstave(score, session, s, true);
    edit.commit();
    uihooks().showstatusline();
    w.updatenavigationactions();
}

// Direction 1 is the horizontal alignment and 0 the vertical one, as the rows pass them. Since the
// aligning call does not report back here, the positions before and after are compared to decide
// whether there is something to commit.
void alignselection(TMDIChild &w, int direction)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    uint16_t lo = 0, hi = 0;
    selectionstaverange(session, lo, hi);
    // Without a selection the range means nothing, so the count is tested along with it. The
    // redraw and the return to music mode below happen in any case.
    if (session.selectioncount > 0 && lo <= hi && hi <= score.stavecount) {
        Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
        // Holds every slot of every stave in the range, slot 0 and unused slots included, so that
        // the comparison can run through the same sequence without any lookup.
        std::vector<Tobjectrecord> before;
        for (uint16_t s = lo; s <= hi; ++s)
            if (score.staves[s])
                for (int k = 0; k < objectslots; ++k) before.push_back(std::as_const(*score.staves[s]).objects[k]);
        alignselectedobjects(score, session, direction == 1, true, session.focusstave, session.focusobject);
        // Nothing moved (too few objects): no step stays behind.
        bool moved = false;
        // Moves in step with the loops that filled the list, which skip absent staves in the same
        // way. Leaving the inner loop early does no harm, as moved then ends the outer one as
        // well.
        size_t i = 0;
        for (uint16_t s = lo; s <= hi && !moved; ++s)
            if (score.staves[s])
                for (int k = 0; k < objectslots; ++k) {
                    const Tobjectrecord &o = std::as_const(*score.staves[s]).objects[k];
                    const Tobjectrecord &b = before[i++];
                    if (o.x != b.x || o.y != b.y) {
                        moved = true;
                        break;
                    }
                }
        if (moved) edit.commit();
    }
    w.redrawchanged();
    w.setmode(emmusic);
}

// Touches no score data, so there is no edit. It ends with the same two calls as alignselection.
void tbAbort2Click(TMDIChild &w)
{
    w.redrawchanged();
    w.setmode(emmusic);
}

// Turns over the flag of the focus object. For a curve made of several linked pieces, the pieces
// then take on the state the focus piece has reached.
void acVisibleExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!validobject(score, session.focusstave, session.focusobject)) return;
    const uint16_t s = uint16_t(session.focusstave);
    Tedit edit(w.document(), s);
    Tobjectrecord &o = objectat(score, s, session.focusobject);
    o.gaset ^= gainvisible;
    // The new state is kept so that it can be copied. Flipping each piece by itself would leave a
    // curve with mixed pieces mixed.
    const uint8_t state = o.gaset & gainvisible;
    if (o.typ == okcurve) {
        // The whole curve shows or hides together.
        for (const bool right : {true, false}) {
            int k = session.focusobject;
            // The guard bounds the walk should the links run in a circle that misses the focus
            // piece. A circle through the focus piece ends at the test below, as does a 0 link.
            for (int guard = 0; guard < objectslots; ++guard) {
                const int next = right ? objectat(score, s, k).curve.c_rt : objectat(score, s, k).curve.c_lf;
                if (!validobject(score, s, next) || next == session.focusobject ||
                    objectat(score, s, next).typ != okcurve)
                    break;
                Tobjectrecord &a = objectat(score, s, next);
                // Clears the one bit and puts in the copied state, so the other attributes of the
                // piece are kept.
                a.gaset = uint8_t((a.gaset & ~gainvisible) | state);
                k = next;
            }
        }
    }
    edit.commit();
}

// ------------------------------------------------ beams, stems, tremolos

void acBeamExecute(TMDIChild &w)
{
    // Joins the focus note to the nearest note before it that can take a beam. A note that already
    // has a left partner is left alone.
    Tscore &score = w.score();
    Tobjectrecord *o = focusbeamnote(score, w.session());
    if (!o || o->note.b_lf != 0) return;
    const uint16_t s = uint16_t(w.session().focusstave);
    const int partner = nearestbeamablenote(*score.staves[s], o->note, o->x);
    if (partner == 0) {
        // Reached when no partner was found. No edit is open yet, so there is nothing to take
        // back.
        showmessageonce(917, 3, false);
        return;
    }
    uint16_t lo = s, hi = s;
    // Asked for the partner and not for the focus note, because the partner may already be in a
    // beam that reaches other staves.
    chainstaverange(score, s, partner, lo, hi);
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
    // Both ends are written, and the stave flags at both ends are cleared, since the partner was
    // looked for on this same stave.
    o->note.b_lf = uint8_t(partner);
    o->note.b_bup = o->note.b_bdn = false;
    Tobjectrecord &p = objectat(score, s, partner);
    p.note.b_rt = uint8_t(w.session().focusobject);
    p.note.boup = p.note.bodn = false;
    edit.commit();
    afteredit(w);
}

void acUnbeamExecute(TMDIChild &w)
{
    // Cuts the link to the left and keeps the one to the right. With four notes beamed 1-2-3-4 and
    // the focus on 3, two beams are left, 1-2 and 3-4.
    Tscore &score = w.score();
    Tobjectrecord *o = focusbeamnote(score, w.session());
    if (!o) return;
    const uint16_t s = uint16_t(w.session().focusstave);
    uint16_t lo = s, hi = s;
    chainstaverange(score, s, w.session().focusobject, lo, hi);
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
    // Must be read before the flags are cleared at the end, as they say on which stave the left
    // partner stands.
    const uint16_t ps = leftpartnerstave(score, s, o->note);
    // A b_lf of 0 fails this test, so a note without a left partner just has its own fields
    // cleared.
    if (validobject(score, ps, o->note.b_lf)) {
        Tobjectrecord &p = objectat(score, ps, o->note.b_lf);
        if (p.typ == oknote) {
            p.note.b_rt = 0;
            p.note.bodn = p.note.boup = false;
        }
    }
    o->note.b_lf = 0;
    o->note.b_bdn = o->note.b_bup = false;
    edit.commit();
    afteredit(w);
}

// Turns the focus note alone and not its whole chord; miReversestemofallClick is the command for a
// group.
void acReverseStemExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tobjectrecord *o = focusrecord(score, w.session());
    if (!o || !isnote(*o)) return;
    const uint16_t s = uint16_t(w.session().focusstave);
    Tedit edit(w.document(), s);
    // The else matters: two separate tests would turn a 0 into 1 and straight back again. Other
    // values stay as they are.
    if (o->note.s == 0) o->note.s = 1;
    else if (o->note.s == 1) o->note.s = 0;
    // With its new stem the note may belong to the chord that has this stem at the same x, so
    // durations are matched before the stems are worked out.
    unifychordduration(score, s, o->x, o->note.s);
    computechordstems(score, w.session(), s, o->x, false);
    edit.commit();
}

// Sets one flag on the whole beam. The new value is the opposite of the focus note's, so a beam
// with mixed flags comes out uniform.
void miFlatbeamClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusbeamnote(score, session);
    if (!o || !hasbeamlinks(*o)) return;
    const uint16_t s = uint16_t(session.focusstave);
    uint16_t lo = s, hi = s;
    chainstaverange(score, s, session.focusobject, lo, hi);
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
    const bool flat = !o->note.flatb;
    // Along the right links, then the left ones, across staves as the flags say.
    for (const bool right : {true, false}) {
        uint16_t cs = s;
        int k = session.focusobject;
        // The walk starts at the focus note both times, which writes the same value twice. The
        // guard allows four staves' worth of slots and stops a chain that runs in a circle.
        for (int guard = 0; guard < 4 * objectslots && validobject(score, cs, k); ++guard) {
            Tnotedata &n = objectat(score, cs, k).note;
            n.flatb = flat;
            const int next = right ? n.b_rt : n.b_lf;
            if (next == 0) break;
            // The stave for the next step comes from the current note's flags, so it has to be
            // found before k moves on. A chain that leaves the score is caught by the check below.
            if (right) cs = n.bodn ? uint16_t(cs + 1) : n.boup ? uint16_t(cs - 1) : cs;
            else cs = leftpartnerstave(score, cs, n);
            k = next;
            if (!validobject(score, cs, k) || objectat(score, cs, k).typ != oknote) break;
        }
    }
    edit.commit();
}

// Works as a switch on two selected notes: it beams them, or lets go if the left one is already
// beamed to the right. The notes may be on one stave or on neighbouring staves; with staves
// further apart nothing is linked.
void acCrossStaveBeamExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tselectionentry a{}, b{};
    if (!twoselected(score, w.session(), a, b)) return;
    if (!isnote(objectat(score, a.stave, a.object)) || !isnote(objectat(score, b.stave, b.object))) return;
    if (a.stave == b.stave) {
        const uint16_t s = a.stave;
        Tedit edit(w.document(), s);
        // On one stave the lower object number is taken as the left note.
        const int l = std::min(a.object, b.object), r = std::max(a.object, b.object);
        Tnotedata &left = objectat(score, s, l).note, &right = objectat(score, s, r).note;
        if (left.b_rt == 0) {
            // The right note may still be beamed to an earlier one. That link is undone at both
            // ends first, or the old partner would go on pointing at it.
            releasebeam(score, s, r, false);
            left.b_rt = uint8_t(r);
            right.b_lf = uint8_t(l);
        } else {
            // The left note lets go to its right and the right note to its left, even if they were
            // beamed to other notes and not to each other.
            releasebeam(score, s, l, true);
            releasebeam(score, s, r, false);
        }
        edit.commit();
    } else if (std::abs(int(a.stave) - int(b.stave)) == 1) {
        // The upper stave has the lower number. Tedit is given the pair in this order.
        const Tselectionentry up = a.stave < b.stave ? a : b, down = a.stave < b.stave ? b : a;
        Tobjectrecord &u = objectat(score, up.stave, up.object), &d = objectat(score, down.stave, down.object);
        // Notes no more than 10 units apart in x have no clear left and right, so they are not
        // beamed and no edit is opened.
        if (std::abs(u.x - d.x) > 10) {
            Tedit edit(w.document(), up.stave, down.stave, uopair);
            Tobjectrecord &upper = objectat(score, up.stave, up.object),
                          &lower = objectat(score, down.stave, down.object);
            // The note further left beams on to the other.
            const bool lowerfirst = lower.x < upper.x - 10;
            const Tselectionentry first = lowerfirst ? down : up, second = lowerfirst ? up : down;
            Tnotedata &l = (lowerfirst ? lower : upper).note, &r = (lowerfirst ? upper : lower).note;
            if (l.b_rt != 0) {
                releasebeam(score, first.stave, first.object, true);
                releasebeam(score, second.stave, second.object, false);
            } else {
                releasebeam(score, second.stave, second.object, false);
                // The flags at the two ends mirror each other. If the lower note comes first, its
                // right partner is above (boup) and the other note's left partner is below
                // (b_bdn).
                l.b_rt = second.object;
                l.boup = lowerfirst;
                l.bodn = !lowerfirst;
                r.b_lf = first.object;
                r.b_bdn = lowerfirst;
                r.b_bup = !lowerfirst;
            }
            edit.commit();
        }
    }
    w.setmode(emmusic);
}

// Offers the present number of tremolo beams in the dialog and passes the answer to beamtremolo.
// Cancel leaves everything as it is, the selection included.
void acbeamtremuloExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tselectionentry a{}, b{};
    if (!twoselected(score, w.session(), a, b)) return;
    // The most tremolo beams any beam-tremolo note of the two chords has.
    int offered = 0;
    for (const Tselectionentry &e : {a, b}) {
        const Tobjectrecord &o = objectat(score, e.stave, e.object);
        if (o.typ != oknote) continue;
        Tobjectset chord;
        // The whole chord is searched because the tremolo may be stored on a note other than the
        // one selected. Bars on notes without btrem do not count.
        notesatxstem(score, e.stave, o.x, o.note.s, chord);
        for (int k = 1; k < objectslots; ++k)
            if (chord.test(k) && objectat(score, e.stave, k).note.btrem)
                offered = std::max<int>(offered, objectat(score, e.stave, k).note.tbars);
    }
    TTremulobeams d(&w);
    d.setbeamcount(offered);
    if (w.showdialog(d) != mrok) return;
    beamtremolo(w, d.beamcount());
}

// A count from 1 to 4 joins the two chords by that many tremolo beams, and 0 takes the tremolo
// away. Both selected objects must have the type oknote.
void beamtremolo(TMDIChild &w, int count)
{
    Tscore &score = w.score();
    Tselectionentry a{}, b{};
    if (!twoselected(score, w.session(), a, b) || count < 0 || count > 4) return;
    if (objectat(score, a.stave, a.object).typ != oknote || objectat(score, b.stave, b.object).typ != oknote) return;
    const uint16_t lo = std::min(a.stave, b.stave), hi = std::max(a.stave, b.stave);
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
    // Each side's note that carries the chord's tail takes the links.
    auto representative = [&score](const Tselectionentry &e) {
        // Falls back on the selected note if no tail note is found, so there is a note to link in
        // every case.
        const int t = chordtailnote(score, e.stave, e.object);
        return t > 0 ? t : int(e.object);
    };
    // Chosen before any link changes. Clearing, linking and unlinking below all rely on the same
    // two notes.
    int ra = representative(a), rb = representative(b);
    // Both chords are wiped first, whatever the count. An earlier tremolo may sit on any of their
    // notes and would otherwise remain beside the new one.
    for (const Tselectionentry &e : {a, b}) {
        const Tobjectrecord &o = objectat(score, e.stave, e.object);
        Tobjectset chord;
        notesatxstem(score, e.stave, o.x, o.note.s, chord);
        for (int k = 1; k < objectslots; ++k)
            if (chord.test(k)) {
                objectat(score, e.stave, k).note.tbars = 0;
                objectat(score, e.stave, k).note.btrem = false;
            }
    }
    // When removing, links are cut just on notes with a d of 3 or less, which can have no beam of
    // their own. Quavers and shorter keep their links, as these may be an ordinary beam.
    if (count == 0) {
        // The chords' tail notes carried the tremolo's links, whichever
        // notes were selected.
        for (const auto &[e, k] : {std::pair{a, ra}, std::pair{b, rb}})
            for (const int j : {int(e.object), k})
                if (objectat(score, e.stave, j).note.d <= 3) unbeamnote(score, e.stave, j);
    } else if (a.stave == b.stave) {
        // On one stave the order goes by object number, and left and right are set to match.
        if (rb < ra) std::swap(ra, rb);
        Tnotedata &l = objectat(score, a.stave, ra).note, &r = objectat(score, a.stave, rb).note;
        l.b_rt = uint8_t(rb);
        l.boup = l.bodn = l.strem = l.btrem = false;
        r.b_lf = uint8_t(ra);
        r.b_bdn = r.b_bup = false;
        // The right note alone carries the mark and the number of beams. With a count of 3 it gets
        // btrem and tbars 3, while the left one has btrem off.
        r.btrem = true;
        r.strem = false;
        r.tbars = uint8_t(count);
    } else {
        Tselectionentry left = a, right = b;
        int rl = ra, rr = rb;
        // Across staves the order goes by x, since object numbers of different staves cannot be
        // compared. Entries and note numbers are swapped together so that they stay matched.
        if (objectat(score, b.stave, rb).x < objectat(score, a.stave, ra).x) {
            std::swap(left, right);
            std::swap(rl, rr);
        }
        Tnotedata &l = objectat(score, left.stave, rl).note, &r = objectat(score, right.stave, rr).note;
        // A higher stave number means further down. If the right note is on the lower stave, the
        // left one gets bodn and the right one b_bup; otherwise both are reversed.
        const bool otherbelow = right.stave > left.stave;
        l.b_rt = uint8_t(rr);
        l.bodn = otherbelow;
        l.boup = !otherbelow;
        r.b_lf = uint8_t(rl);
        r.b_bup = otherbelow;
        r.b_bdn = !otherbelow;
        r.btrem = true;
        r.tbars = uint8_t(count);
    }
    edit.commit();
    w.setmode(emmusic);
}

// Returns 0 when the notes were linked, 1 when the selection does not fit or the staves are more
// than one apart, and 2 when both objects have the same x. It opens no edit and redraws nothing,
// so that is up to the caller.
int makebeamtremolo(Tscore &score, Tsession &session, bool flag, int count)
{
    if (session.selectioncount < 2 || int(session.selection.size()) < 3) return 1;
    // These are references, so the swap below reorders the session's own selection: afterwards
    // entry 1 is the left note for the caller as well.
    Tselectionentry &e1 = session.selection[1], &e2 = session.selection[2];
    if (!validobject(score, e1.stave, e1.object) || !validobject(score, e2.stave, e2.object)) return 1;
    if (std::abs(int(e1.stave) - int(e2.stave)) > 1) return 1;
    if (objectat(score, e1.stave, e1.object).x == objectat(score, e2.stave, e2.object).x) return 2;
    if (objectat(score, e2.stave, e2.object).x < objectat(score, e1.stave, e1.object).x) std::swap(e1, e2);
    // With flag false the count is ignored and the notes are still linked, which gives a beam
    // without tremolo.
    const int used = flag ? count : 0;
    Tnotedata &l = objectat(score, e1.stave, e1.object).note, &r = objectat(score, e2.stave, e2.object).note;
    l.b_rt = e2.object;
    // For a left note on stave 2 and a right one on stave 3, bodn and b_bup come out true and the
    // other two false. On the same stave all four are false.
    l.boup = e2.stave + 1 == e1.stave;
    l.bodn = e2.stave == e1.stave + 1;
    r.b_lf = e1.object;
    r.b_bup = e1.stave + 1 == e2.stave;
    r.b_bdn = e1.stave == e2.stave + 1;
    // Here both ends get the count and the mark, unlike in beamtremolo, where just the right note
    // has them.
    l.tbars = r.tbars = uint8_t(used);
    l.btrem = r.btrem = flag;
    l.validated = r.validated = false;
    return 0;
}

// ------------------------------------------------ attributes, clefs, accidentals, dynamics, sizes

namespace {

// Setting attributes may have selected the focus object by itself. In music mode with an open
// focus that selection is dropped again; Selecting is left for music mode.
void leavegeneralattributes(TMDIChild &w)
{
    Tsession &session = w.session();
    if (session.editmode == emmusic && w.session().focusopen) clearselection(session);
    if (session.editmode == emselecting) w.setmode(emmusic);
}

} // namespace

// Each group holds 1 to set its flag, 2 to leave it alone, and any other value clears it. The
// groups follow the order of attributebits, and the array type makes a call with another length
// fail to compile.
void setgeneralattributes(TMDIChild &w, const int (&groups)[5])
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // Without a selection the focus object stands in for one, so the rest of the function has a
    // single case to deal with.
    if (session.selectioncount <= 0 && validobject(score, session.focusstave, session.focusobject))
        selectobject(session, session.focusstave, session.focusobject);
    uint16_t lo = 0, hi = 0;
    selectionstaverange(session, lo, hi);
    if (session.selectioncount > 0 && lo <= hi && hi <= score.stavecount) {
        Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
        for (int i = 1; i <= session.selectioncount; ++i) {
            // An entry that no longer names an object is passed over, and the others are still
            // changed.
            if (!validobject(score, session.selection[i].stave, session.selection[i].object)) continue;
            Tobjectrecord &o = objectat(score, session.selection[i].stave, session.selection[i].object);
            for (size_t g = 0; g < attributebits.size(); ++g) {
                // Leaving a group alone matters with several objects selected: each keeps the
                // value it had, even where they differ.
                if (groups[g] == 2) continue;
                if (groups[g] == 1) o.gaset |= attributebits[g];
                else o.gaset &= uint8_t(~attributebits[g]);
            }
            // Simple and full texts carry the flags in their own set as well.
            auto sync = [&o](uint8_t &flags) {
                // The three bits are cleared and then built again from gaset, so a flag just taken
                // away goes from the text too, while its other bits stay. The transposable flag is
                // in none of the five groups and is copied as it stands.
                flags = uint8_t(flags & ~(taglobal | taimmobile | tatransposable));
                if (o.gaset & gaglobal) flags |= taglobal;
                if (o.gaset & gaimmobile) flags |= taimmobile;
                if (o.gaset & gatransposable) flags |= tatransposable;
            };
            if (o.typ == oktext) sync(o.text.tatt);
            else if (o.typ == okfulltext) sync(o.ftext.fatt);
        }
        edit.commit();
    }
    leavegeneralattributes(w);
}

// Shows the dialog and turns its choices into groups. The focus object is selected before the
// dialog is made, because the dialog is given the session and no object.
void acsetGAExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.selectioncount <= 0 && validobject(score, session.focusstave, session.focusobject))
        selectobject(session, session.focusstave, session.focusobject);
    if (session.selectioncount <= 0) return;
    TGlobalAttForm d(score, session, &w);
    if (w.showdialog(d) != mrok) {
        // Cancel too lets go of the object picked, or it stays selected
        // behind the next command.
        leavegeneralattributes(w);
        return;
    }
    // Must keep the order of attributebits, since the groups are told apart by position alone.
    const int groups[5] = {d.globalchoice(), d.invisiblechoice(), d.replicatablechoice(), d.immobilechoice(),
                           d.indeliblechoice()};
    setgeneralattributes(w, groups);
}

namespace {

// Changes the focus object, if it is of the kind, as one edit.
template <typename F>
void changefocus(TMDIChild &w, uint8_t kind, F change)
{
    // The test of the kind protects the record: the change writes to fields that have a meaning
    // for that kind of object. With no focus or another kind nothing happens and no edit is
    // opened.
    Tscore &score = w.score();
    Tobjectrecord *o = focusrecord(score, w.session());
    if (!o || o->typ != kind) return;
    const uint16_t s = uint16_t(w.session().focusstave);
    Tedit edit(w.document(), s);
    change(*o);
    // Runs after the change, so that the new kind and place of the accidental are taken into
    // account, and before commit, so that it belongs to the same step.
    if (kind == okaccidental) arrangeaccidentalsoflink(score, s, w.session().focusobject);
    edit.commit();
}

// The -1 marks a symbol that is no dynamic sign, which keeps the dynamic commands off other
// symbols such as ornaments.
int dynamicindex(uint8_t sy)
{
    const auto at = std::find(dynamicsymbols.begin(), dynamicsymbols.end(), sy);
    return at == dynamicsymbols.end() ? -1 : int(at - dynamicsymbols.begin());
}

// Goes one place along the table and stops at its ends. From mf at index 4 a step of 1 gives index
// 5, which is tag 1 and so f.
void stepdynamic(TMDIChild &w, int step)
{
    Tobjectrecord *o = focusrecord(w.score(), w.session());
    if (!o || o->typ != oksymbol) return;
    const int i = dynamicindex(o->sy);
    if (i < 0) return;
    const int next = std::clamp(i + step, 0, int(dynamicsymbols.size()) - 1);
    // Already the softest or loudest: returning here avoids an undo step in which nothing changed.
    if (next == i) return;
    setfocusdynamic(w, next - 4);
}

} // namespace

void setfocusclef(TMDIChild &w, uint8_t kind)
{
    changefocus(w, okclef, [kind](Tobjectrecord &o) { o.clef.clef = kind; });
}

void setfocusclefsize(TMDIChild &w, uint8_t size)
{
    changefocus(w, okclef, [size](Tobjectrecord &o) { o.clef.csize = size; });
}

// Tag 2 is the sign for octave up, 1 for octave down, and any other value takes both away. Writing
// both flags each time keeps them from being set together.
void setfocusclefoctave(TMDIChild &w, int tag)
{
    changefocus(w, okclef, [tag](Tobjectrecord &o) {
        o.clef.up8 = tag == 2;
        o.clef.dn8 = tag == 1;
    });
}

// The kind and the drawn glyph are stored separately and must change together, or the accidental
// would look different from what atyp says.
void setfocusaccidentalkind(TMDIChild &w, int8_t kind)
{
    if (kind < -4 || kind > 4) return;
    changefocus(w, okaccidental, [kind](Tobjectrecord &o) {
        o.acc.atyp = kind;
        o.sy = accidentalcodeglyph(kind);
    });
}

void miCourtesyClick(TMDIChild &w)
{
    changefocus(w, okaccidental, [](Tobjectrecord &o) {
        o.acc.abrk = !o.acc.abrk;
        // Makes 5 units of room on the left when the flag goes on and gives them back when it goes
        // off, so x = 100 becomes 95 and then 100 again.
        o.x = int16_t(o.x + (o.acc.abrk ? -5 : 5));
    });
}

// Tags run from -4 for ppp to 3 for fff. The range is tested first because tag + 4 indexes the
// table of 8 signs.
void setfocusdynamic(TMDIChild &w, int tag)
{
    if (tag < -4 || tag > 3) return;
    Tobjectrecord *o = focusrecord(w.score(), w.session());
    // Checked here as well as in changefocus, which knows just the object type and would let an
    // ornament be turned into a dynamic sign.
    if (!o || o->typ != oksymbol || dynamicindex(o->sy) < 0) return;
    changefocus(w, oksymbol, [tag](Tobjectrecord &r) { r.sy = dynamicsymbols[size_t(tag + 4)]; });
}

void dynamiclouder(TMDIChild &w) { stepdynamic(w, 1); }
void dynamicsofter(TMDIChild &w) { stepdynamic(w, -1); }

// The tag is the difference from the standard size in percent: the row for 75% passes -25, the one
// for 125% passes 25.
void setfocussymbolsize(TMDIChild &w, int tag)
{
    if (tag < -25 || tag > 25) return;
    changefocus(w, oksymbol, [tag](Tobjectrecord &o) { o.omag = int16_t(tag); });
}

// The dialog reads and fills the session's insert template. The focus object just has to be a
// symbol for the command to start; its own record is not written here.
void miOrnamentPropertiesClick(TMDIChild &w)
{
    const Tobjectrecord *o = focusrecord(w.score(), w.session());
    if (!o || o->typ != oksymbol) return;
    Tobjectrecord &t = w.session().inserttemplate;
    // No owner: the dialog centres on the main window.
    TornamentForm form;
    form.setornament(t.sy);
    form.setupperaccidental(t.sypar1);
    form.setloweraccidental(t.sypar2);
    form.setbaroque(t.sypar3 == 1);
    form.setfinalturn(t.sypar4 == 1);
    if (w.showdialog(form) != mrok) return;
    t.sypar1 = int8_t(form.upperaccidental());
    t.sypar2 = int8_t(form.loweraccidental());
    // When the dialog did not show the trill options, its boxes say nothing, and the template
    // keeps the values it had.
    if (form.trilloptionsshown()) {
        t.sypar3 = form.baroque() ? 1 : 0;
        t.sypar4 = form.finalturn() ? 1 : 0;
    }
    storetemplate(w);
}

// Maps any size to one of the eleven menu sizes, so that exactly one is ticked. An omag of 7 is 2
// away from 5 and 3 away from 10, so 5 is chosen; 40 lies beyond the menu and gives 25.
int nearestsizetag(int omag)
{
    int best = -25;
    for (int tag = -25; tag <= 25; tag += 5)
        if (std::abs(tag - omag) < std::abs(best - omag)) best = tag;
    return best;
}

// Direction is -1 for the stave above and 1 for the one below. Both staves must lie between 1 and
// the last one, so stave 0 neither gives nor takes objects.
void acMoveObExecute(TMDIChild &w, int direction)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!validobject(score, session.focusstave, session.focusobject) || session.focusstave < 1) return;
    const uint16_t s = uint16_t(session.focusstave);
    const int t = int(s) + direction;
    if (t < 1 || t > score.stavecount) return;
    // The lower stave number goes first whichever way the object moves.
    Tedit edit(w.document(), uint16_t(std::min<int>(s, t)), uint16_t(std::max<int>(s, t)), uopair);
    // If the move is refused, the return before commit keeps no step, and the focus stays where it
    // was.
    if (!moveobjectstostave(score, session, s, session.focusobject, direction)) return;
    // The focus numbers belonged to the old stave and no longer name the moved object.
    session.focusstave = session.focusobject = -1;
    w.setfocusopen(false);
    edit.commit();
}

void miksEnharmonicChangeClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusrecord(score, session);
    if (!o || o->typ != okkeysig) return;
    const uint16_t s = uint16_t(session.focusstave);
    // The edit reaches from this stave to the last, as a new key can go on affecting the staves
    // that follow.
    Tedit edit(w.document(), s, score.stavecount, uorange);
    const int8_t before = o->keysig.ks;
    enharmonickeychange(score, session, s, session.focusobject);
    // The count leaves out the signature itself: a key with no notes after it changes too.
    if (score.staves[s]->objects[session.focusobject].keysig.ks == before) return;
    // The whole page is redrawn for the same reason: the change is not bound to one stave.
    edit.commit(Tedit::redrawpage);
}

// One command with two meanings: while an object is being inserted it passes on to acProperties,
// otherwise it opens the attributes of the stave.
void acAttributesExecute(TMDIChild &w)
{
    if (w.session().inserting) {
        if (QAction *a = w.action(QStringLiteral("acProperties"))) a->trigger();
        return;
    }
    acStaveAttributesExecute(w);
}

// Gives the commands their places on the selection bar and in the pop-ups of notes, clefs,
// accidentals, symbols and key signatures. Names are matched as text, so a renamed row has to be
// renamed here too.
void installobjectcommands(TMDIChild &w)
{
    // The two beam commands act on two selected notes and have no menu:
    // Selecting's bar is where they are found.
    for (const char *name : {"acAlignV", "acAlignH", "tbAbort2", "acCrossStaveBeam", "acbeamtremulo"})
        if (QAction *a = w.action(QString::fromLatin1(name)); a && w.toolbarblockactions) {
            // The action's text serves as its tip at first. The two beam commands get a longer one
            // further down, which therefore has to come after this loop.
            a->setToolTip(a->text());
            w.toolbarblockactions->addAction(a);
        }

    // The right button in Selecting offers what acts on the selection.
    for (const char *name : {"acDeleteBlk", "acAlignV", "acAlignH", "miPropdelMerge", "tbAbort2"})
        placerow(w, "pumpropdel", name);

    for (const char *name : {"acBeam", "acUnbeam", "acReverseStem", "miFlatbeam"}) placerow(w, "pumNote", name);
    if (w.acCrossStaveBeam) w.acCrossStaveBeam->setToolTip(QStringLiteral("Connected selected notes with a beam"));
    if (w.acbeamtremulo) w.acbeamtremulo->setToolTip(QStringLiteral("Make a tremulo beam"));
    // After the items every object menu carries.
    for (const char *name : {"miTrebleclef", "miBassclef", "miAltoclef", "miTenorclef", "miPerc1clef", "miPerc2clef",
                             "miNormalclef", "miSmallclef", "miNooctaveclef", "miOctavedownclef", "miOctaveupclef"})
        placerow(w, "pumClef", name);
    for (const char *name : {"miDoublesharp", "miSharp", "miNatural", "miFlat", "miDoubleflat", "miAccQuarterflat",
                             "miAccQuartersharp", "miAccThreequarterflat", "miAccThreequartersharp", "miCourtesy"})
        placerow(w, "pumaccidental", name);
    for (const char *name : {"mippp", "mipp", "mip", "mimp", "mimf", "mif", "miff", "mifff"})
        placerow(w, "pumSymbol", name);
    // The sizes are a menu of their own, so the menu is added as one item, between the dynamics
    // and the ornament item.
    if (QMenu *sizes = w.menu(QStringLiteral("miChangeSize")))
        w.menu(QStringLiteral("pumSymbol"))->addAction(sizes->menuAction());
    placerow(w, "pumSymbol", "miOrnamentProperties");
    placerow(w, "pumkeysig", "miksEnharmonicChange");
}

namespace {

// With no focus object the size counts as 0, which ticks Standard.
int sizetick(const Tpopupstate &p) { return nearestsizetag(p.focus ? p.focus->omag : 0); }

// Flat beams are for beamed notes shorter than a crotchet.
bool flatbeamable(const Tpopupstate &p)
{
    // Used in two places of the flat beam row: alone as the condition for the item, and together
    // with flatb for its tick. The two then cannot disagree on what a beamed note is.
    const Tnotedata &n = p.copy.note;
    return isnote(p.copy) && n.d > 3 && (n.b_lf > 0 || n.b_rt > 0);
}

// After the command function a row can carry two tests on the state of the pop-up: the first says
// whether the object suits the command, the second whether the item is ticked. The arguments in
// the rows are the codes that the functions above expect, such as -4 to 3 for dynamics and -25 to
// 25 for sizes. Tests that read clef or accidental fields stand in rows of the menu for that kind.
const Tcommandrow objectsrows[] = {
    {"acsetGA", "Edit1", 2040, "", "Set &attributes...", "", false,
     [](TMDIChild &w) { acsetGAExecute(w); },
     nullptr, Tundokind::step},
    {"acMoveObUp", "Edit1", 2090, "", "Re-attach to previous stave", "", false,
     [](TMDIChild &w) { acMoveObExecute(w, -1); },
     nullptr, Tundokind::step, canmoveup},
    {"acMoveObDn", "Edit1", 2100, "", "Re-attach to next stave", "", false,
     [](TMDIChild &w) { acMoveObExecute(w, 1); },
     nullptr, Tundokind::step, canmovedown},
    {"acAttributes", "", 0, "", "&Attributes...", "", false,
     [](TMDIChild &w) { acAttributesExecute(w); },
     rule::musiccommands, Tundokind::step},
    {"acCrossStaveBeam", "", 0, "", "Cross-stave beam", "", false,
     [](TMDIChild &w) { acCrossStaveBeamExecute(w); },
     nullptr, Tundokind::step},
    {"acbeamtremulo", "", 0, "", "Tremulo beaming", "", false,
     [](TMDIChild &w) { acbeamtremuloExecute(w); },
     nullptr, Tundokind::step},
    {"acDeleteOb", "", 0, "", "Delete", "", false,
     [](TMDIChild &w) { acDeleteObExecute(w); },
     nullptr, Tundokind::step},
    {"acAlignV", "", 0, "", "Align selected objects vertically", "", false,
     [](TMDIChild &w) { alignselection(w, 0); },
     nullptr, Tundokind::step},
    {"acAlignH", "", 0, "", "Align selected objects horizontally", "", false,
     [](TMDIChild &w) { alignselection(w, 1); },
     nullptr, Tundokind::step},
    {"tbAbort2", "", 0, "", "Abandon selecting", "", false,
     [](TMDIChild &w) { tbAbort2Click(w); },
     nullptr},
    {"acVisible", "", 0, "", "Make invisible", "", false,
     [](TMDIChild &w) { acVisibleExecute(w); },
     nullptr, Tundokind::step},
    // The pop-ups' items, placed by installobjectcommands.
    {"acBeam", "pumNote", 12220, "", "Beam to previous", "", false,
     [](TMDIChild &w) { acBeamExecute(w); },
     nullptr, Tundokind::step,
     [](const Tpopupstate &p) { return isnote(p.copy) && p.copy.note.d > 3 && p.copy.note.b_lf == 0; }},
    {"acUnbeam", "pumNote", 12230, "", "Unbeam", "", false,
     [](TMDIChild &w) { acUnbeamExecute(w); },
     nullptr, Tundokind::step,
     [](const Tpopupstate &p) { return isnote(p.copy) && p.copy.note.d > 3 && p.copy.note.b_lf > 0; }},
    {"acReverseStem", "pumNote", 12240, "", "Reverse Stem", "", false,
     [](TMDIChild &w) { acReverseStemExecute(w); },
     nullptr, Tundokind::step, [](const Tpopupstate &p) { return isnote(p.copy) && p.copy.note.s <= 1; }},
    {"miFlatbeam", "pumNote", 12250, "", "Flat beam", "", true,
     [](TMDIChild &w) { miFlatbeamClick(w); },
     nullptr, Tundokind::step, flatbeamable, [](const Tpopupstate &p) { return flatbeamable(p) && p.copy.note.flatb; }},
    {"mippp", "pumSymbol", 12140, "", "ppp", "", false,
     [](TMDIChild &w) { setfocusdynamic(w, -4); },
     nullptr, Tundokind::step},
    {"mipp", "pumSymbol", 12150, "", "pp", "", false,
     [](TMDIChild &w) { setfocusdynamic(w, -3); },
     nullptr, Tundokind::step},
    {"mip", "pumSymbol", 12160, "", "p", "", false,
     [](TMDIChild &w) { setfocusdynamic(w, -2); },
     nullptr, Tundokind::step},
    {"mimp", "pumSymbol", 12170, "", "mp", "", false,
     [](TMDIChild &w) { setfocusdynamic(w, -1); },
     nullptr, Tundokind::step},
    {"mimf", "pumSymbol", 12180, "", "mf", "", false,
     [](TMDIChild &w) { setfocusdynamic(w, 0); },
     nullptr, Tundokind::step},
    {"mif", "pumSymbol", 12190, "", "f", "", false,
     [](TMDIChild &w) { setfocusdynamic(w, 1); },
     nullptr, Tundokind::step},
    {"miff", "pumSymbol", 12200, "", "ff", "", false,
     [](TMDIChild &w) { setfocusdynamic(w, 2); },
     nullptr, Tundokind::step},
    {"mifff", "pumSymbol", 12210, "", "fff", "", false,
     [](TMDIChild &w) { setfocusdynamic(w, 3); },
     nullptr, Tundokind::step},
    {"miOrnamentProperties", "pumSymbol", 12260, "", "Ornament Properties", "", false,
     [](TMDIChild &w) { miOrnamentPropertiesClick(w); },
     nullptr, Tundokind::step},
    {"miksEnharmonicChange", "pumkeysig", 12270, "", "Enharmonic Change", "", false,
     [](TMDIChild &w) { miksEnharmonicChangeClick(w); },
     nullptr, Tundokind::step, [](const Tpopupstate &p) { return enharmonickey(p.copy); }},
    // The clef and accidental menus' items, each ticked by the copy.
    {"miTrebleclef", "pumClef", 12300, "", "Treble", "", true, [](TMDIChild &w) { setfocusclef(w, 0); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.copy.clef.clef == 0; }},
    {"miBassclef", "pumClef", 12310, "", "Bass", "", true, [](TMDIChild &w) { setfocusclef(w, 1); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.copy.clef.clef == 1; }},
    {"miAltoclef", "pumClef", 12320, "", "Alto", "", true, [](TMDIChild &w) { setfocusclef(w, 2); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.copy.clef.clef == 2; }},
    {"miTenorclef", "pumClef", 12330, "", "Tenor", "", true, [](TMDIChild &w) { setfocusclef(w, 3); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.copy.clef.clef == 3; }},
    {"miPerc1clef", "pumClef", 12340, "", "Percussion 1", "", false, [](TMDIChild &w) { setfocusclef(w, 5); },
     nullptr, Tundokind::step},
    {"miPerc2clef", "pumClef", 12350, "", "Percussion 2", "", false, [](TMDIChild &w) { setfocusclef(w, 6); },
     nullptr, Tundokind::step},
    {"miNormalclef", "pumClef", 12360, "", "Normal size", "", true, [](TMDIChild &w) { setfocusclefsize(w, 0); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.copy.clef.csize != 1; }},
    {"miSmallclef", "pumClef", 12370, "", "Small", "", true, [](TMDIChild &w) { setfocusclefsize(w, 1); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.copy.clef.csize == 1; }},
    {"miNooctaveclef", "pumClef", 12380, "", "No octave sign", "", true,
     [](TMDIChild &w) { setfocusclefoctave(w, 0); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return !p.copy.clef.up8 && !p.copy.clef.dn8; }},
    {"miOctavedownclef", "pumClef", 12390, "", "With octave down sign", "", true,
     [](TMDIChild &w) { setfocusclefoctave(w, 1); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return bool(p.copy.clef.dn8); }},
    {"miOctaveupclef", "pumClef", 12400, "", "With octave up sign", "", true,
     [](TMDIChild &w) { setfocusclefoctave(w, 2); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return bool(p.copy.clef.up8); }},
    {"miDoublesharp", "pumaccidental", 12410, "", "Double sharp", "", true,
     [](TMDIChild &w) { setfocusaccidentalkind(w, 2); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return p.copy.acc.atyp == 2; }},
    {"miSharp", "pumaccidental", 12420, "", "Sharp", "", true, [](TMDIChild &w) { setfocusaccidentalkind(w, 1); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.copy.acc.atyp == 1; }},
    {"miNatural", "pumaccidental", 12430, "", "Natural", "", true, [](TMDIChild &w) { setfocusaccidentalkind(w, 0); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.copy.acc.atyp == 0; }},
    {"miFlat", "pumaccidental", 12440, "", "Flat", "", true, [](TMDIChild &w) { setfocusaccidentalkind(w, -1); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return p.copy.acc.atyp == -1; }},
    {"miDoubleflat", "pumaccidental", 12450, "", "Double flat", "", true,
     [](TMDIChild &w) { setfocusaccidentalkind(w, -2); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return p.copy.acc.atyp == -2; }},
    {"miAccQuarterflat", "pumaccidental", 12460, "", "Quarter flat", "", true,
     [](TMDIChild &w) { setfocusaccidentalkind(w, -3); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return p.copy.acc.atyp == -3; }},
    {"miAccQuartersharp", "pumaccidental", 12470, "", "Quarter sharp", "", true,
     [](TMDIChild &w) { setfocusaccidentalkind(w, 3); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return p.copy.acc.atyp == 3; }},
    {"miAccThreequarterflat", "pumaccidental", 12480, "", "Three-quarter flat", "", true,
     [](TMDIChild &w) { setfocusaccidentalkind(w, -4); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return p.copy.acc.atyp == -4; }},
    {"miAccThreequartersharp", "pumaccidental", 12490, "", "Three-quarter sharp", "", true,
     [](TMDIChild &w) { setfocusaccidentalkind(w, 4); }, nullptr, Tundokind::step, nullptr,
     [](const Tpopupstate &p) { return p.copy.acc.atyp == 4; }},
    // The symbol's sizes: the one nearest its size is ticked.
    {"s75", "miChangeSize", 12510, "", "75%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, -25); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == -25; }},
    {"s80", "miChangeSize", 12520, "", "80%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, -20); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == -20; }},
    {"s85", "miChangeSize", 12530, "", "85%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, -15); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == -15; }},
    {"s90", "miChangeSize", 12540, "", "90%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, -10); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == -10; }},
    {"s95", "miChangeSize", 12550, "", "95%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, -5); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == -5; }},
    {"s100", "miChangeSize", 12560, "", "Standard", "", true, [](TMDIChild &w) { setfocussymbolsize(w, 0); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == 0; }},
    {"s105", "miChangeSize", 12570, "", "105%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, 5); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == 5; }},
    {"s110", "miChangeSize", 12580, "", "110%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, 10); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == 10; }},
    {"s115", "miChangeSize", 12590, "", "115%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, 15); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == 15; }},
    {"s120", "miChangeSize", 12600, "", "120%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, 20); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == 20; }},
    {"s125", "miChangeSize", 12610, "", "125%", "", true, [](TMDIChild &w) { setfocussymbolsize(w, 25); }, nullptr,
     Tundokind::step, nullptr, [](const Tpopupstate &p) { return sizetick(p) == 25; }},
    {"miCourtesy", "pumaccidental", 12500, "", "Courtesy", "", true, [](TMDIChild &w) { miCourtesyClick(w); },
     nullptr, Tundokind::step, nullptr, [](const Tpopupstate &p) { return bool(p.copy.acc.abrk); }},
};

} // namespace

// Hands out a view of the constant table and copies nothing; the table lasts as long as the
// program.
std::span<const Tcommandrow> objectscommandrows() { return objectsrows; }

} // namespace sv
