/*
 * Fills in the values that drawing reads from the object records: chords, beams, ties, rest
 * glyphs, tempo extents and curve reach. The layout functions take a const score, copy the staves
 * concerned with scratchscore, run an internal lay routine on the copy and return it as a
 * Tpagelayout. writebacklayout is the exception and works on the score it is given. Single objects
 * go through layobject, which settles the magnification, and prepareobjectbody, which chooses the
 * work by kind. Tkeptpagelayout holds one such result and reuses it while the staves it was made
 * from are unchanged.
 */
#include "layout/drawprep.h"

#include "layout/notegeometry.h"
#include "model/chordsets.h"
#include "model/curvespline.h"
#include "model/extents.h"
#include "model/objectpoints.h"
#include "model/notelinks.h"
#include "model/notequeries.h"
#include "model/objects.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/presets.h"
#include "operations/curves.h"
#include "operations/tabstaves.h"
#include "platform/canvas.h"
#include "platform/fontmetrics.h"
#include "services/programstate.h"
#include "services/rounding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sv {

namespace {
// One set shared by the whole program run. It starts with every bit on, and
// resetmagnifiablesymbols puts it back to that state.
Tobjectset magnifiablesymbols = Tobjectset().set();
} // namespace

void resetmagnifiablesymbols() { magnifiablesymbols.set(); }

bool magnifiable(uint8_t sy)
{
    // These six codes are refused before the set is consulted, so filling the set again cannot
    // make them magnifiable.
    if (sy == 137 || sy == 180 || sy == 224 || sy == 225 || sy == 240 || sy == 241) return false;
    return magnifiablesymbols.test(sy);
}

uint8_t restglyph(const Tnotedata &n)
{
    // The first two entries of each row are out of numeric order, so the glyph has to be looked up
    // and cannot be computed from d. With d 2 the result is 232 when nsize is 1 and 51 otherwise.
    // A d above 7 would index past the row and gives 0 instead.
    static constexpr uint8_t glyphs[2][8] = {{50, 49, 51, 52, 53, 54, 55, 56},
                                              {231, 230, 232, 233, 234, 235, 236, 237}};
    return n.d > 7 ? 0 : glyphs[n.nsize == 1 ? 1 : 0][n.d];
}

bool brokentieover(const Tscore &score, uint16_t s, int n, bool over)
{
    // The matching note is the first non-rest note on the next system's stave with the same p and
    // t_lf 255, the mark of a tie arriving from the system before. Without a next stave or such a
    // note the caller's own value comes back.
    const Tobjectrecord &o = score.staves[s]->objects[n];
    const uint16_t next = nextsystemstave(score, s);
    if (!isstave(score, next)) return over;
    const Tstaverecord &nr = *score.staves[next];
    for (int i = 1; i <= lastobject(nr); ++i) {
        const Tobjectrecord &c = nr.objects[i];
        if (c.typ == oknote && !c.note.rest && c.note.p == o.note.p && c.note.t_lf == 255) return c.note.t_ov;
    }
    return over;
}

namespace {

// The bounds check for object indexes: slots count from 1, and a missing stave, an index past the
// last object or one beyond the slot array gives null. The pointer leads into the score passed in,
// so writes through it change that score.
Tobjectrecord *objectat(Tscore &score, uint16_t s, int i)
{
    if (!isstave(score, s)) return nullptr;
    Tstaverecord &r = *score.staves[s];
    if (i < 1 || i > lastobject(r) || i >= objectslots) return nullptr;
    return &r.objects[i];
}

// A copy around stave s (when it is one) laid out by the routine.
template <class Layout> Tpagelayout laidaround(const Tscore &score, int s, Layout layout)
{
    // A stave number outside the score becomes 0 before the cast; -1 would otherwise turn into
    // 65535. The routine still runs then, so each one has to check its stave itself.
    Tscratchscore laid = scratchscore(score, s >= 1 && s <= score.stavecount ? uint16_t(s) : uint16_t(0));
    layout(*laid);
    return Tpagelayout(std::move(laid));
}

// Declared ahead because laychordset and layobjectorchord call each other when a note has a linked
// object.
void layobjectorchord(Tscore &score, const Tsession &session, uint16_t s, int i);
void layobject(Tscore &score, const Tsession &session, uint16_t s, int i);
void laynearby(Tscore &score, const Tsession &session, uint16_t s, int i, int distance, Tkindset kinds);
void laynearx(Tscore &score, const Tsession &session, uint16_t s, int32_t x, Tkindset kinds);

// Any nonzero link counts as beamed, while beamlinked asks for a positive one. The two tests are
// not interchangeable.
bool beamed(const Tnotedata &n) { return n.b_lf != 0 || n.b_rt != 0; }
bool beamlinked(const Tnotedata &n) { return n.b_lf > 0 || n.b_rt > 0; }
bool stemup(const Tnotedata &n) { return stemdirection(n) == 0; }
bool stemless(const Tnotedata &n) { return n.d < 2 || n.s == 2; }
bool vertical(int angle) { return angle == 90 || angle == -90; }

// Head of a tempo mark's note: a small plain head of that duration.
uint8_t tempohead(uint8_t d) { return d == 0 ? 97 : d <= 2 ? 89 : 90; }

// A tempo mark's extent about its x as it is drawn: bold 10-point Arial
// text, small notes; the percentage only on the screen.
void tempoextent(Tobjectrecord &o)
{
    // Extra width for 0, 1 or 2 augmentation dots. The dot counts are capped at 2 below to stay
    // inside this table.
    static constexpr int dotwidths[3] = {0, 3, 8};
    const Ttempodata &t = o.tempo;
    Font font;
    font.name = "Arial";
    font.size = 10;
    font.style = fsBold;
    auto width = [&](const std::string &s) { return fontmetrics().textwidth(font, QString::fromStdString(s)); };
    const int dots1 = std::min<int>(t.tdots, 2), dots2 = std::min<int>(t.tdots2, 2);
    // Negative because it lies left of the object's x. A head 12 wide with one dot gives -(12 + 10
    // + 3) = -25.
    const int left = -(symbolwidth(tempohead(t.tdur)) + 10 + dotwidths[dots1]);
    if (t.tetyp == 0) {
        o.extleft = int16_t(left);
        o.extright = int16_t(10 + width(std::to_string(t.tbpm)));
    } else if (t.tetyp == 1) {
        o.extleft = int16_t(left);
        o.extright = int16_t(symbolwidth(tempohead(t.tdur2)) + 13 + dotwidths[dots2]);
    } else if (t.tetyp == 2 && !rendertobitmap) {
        // tpercent is stored as a difference from 100, so 20 is measured as the text 120%.
        const int x = -(width(std::to_string(100 + t.tpercent) + "%") / 2);
        o.extleft = int16_t(x - 10);
        o.extright = int16_t(x + 10);
    }
}

// The half of a tie at note n of stave s that runs on to the next system
// keeps the direction of its other half. A note tied from the left keeps
// its own direction: that one belongs to the tie it ends.
void syncbrokentie(Tscore &score, uint16_t s, int n)
{
    Tobjectrecord *o = objectat(score, s, n);
    if (!o || o->typ != oknote || o->note.t_lf != 0) return;
    // The note's own t_ov goes in as the fallback, so it stays as it is when no continuation is
    // found on the next system.
    o->note.t_ov = brokentieover(score, s, n, o->note.t_ov);
}

// The beam points a tie from left to right ends on: those of a beamed end
// not yet laid out, when the tie runs from stem to stem.

void laytie(Tscore &score, const Tsession &session, uint16_t s, int left, int right, bool over)
{
    // Both chords are prepared before anything is read, so the stem tests below see the state
    // preparechord leaves behind.
    for (int i : {left, right}) preparechord(score, session, s, i);
    const Tstaverecord &r = *score.staves[s];
    const Tobjectrecord &lo = r.objects[left], &ro = r.objects[right];
    const Tnotedata &l = lo.note, &n = ro.note;
    // True when the tie can run from head to head, which needs no beam points: the heads differ in
    // height, the stems point different ways, the tie lies on the side away from a stem, or an end
    // has no stem. Two up stems at equal y with over true and d 4 fail every test, so their beams
    // are needed.
    const bool heads = lo.y == ro.y || stemdirection(l) != stemdirection(n) || (!stemup(l) && over) ||
                       (stemup(n) && !over) || stemless(l) || stemless(n);
    const bool middles = (l.d == 2 || l.d == 3) && (n.d == 2 || n.d == 3);
    if (heads || middles) return;
    // fbx 0 stands for a beam point not yet computed. The test for the right end is made after the
    // left group is laid out, so a group that holds both ends is not laid out again once its
    // points are filled.
    if (beamlinked(l) && l.fbx == 0) layoutbeamgroup(score, session, s, left);
    if (beamlinked(n) && n.fbx == 0) layoutbeamgroup(score, session, s, right);
}

// The ties drawnoteties draws for note i.
void prepareties(Tscore &score, const Tsession &session, uint16_t s, int i)
{
    const Tstaverecord &r = *score.staves[s];
    const Tnotedata &n = r.objects[i].note;
    // t_lf from 1 to 251 is the slot of the left note on the same stave, and 255 means the tie
    // comes from the system before. Other values prepare nothing on the left.
    if (n.t_lf >= 1 && n.t_lf <= 251) {
        const int left = n.t_lf;
        if (left < objectslots && r.objects[left].typ == oknote) laytie(score, session, s, left, i, n.t_ov);
    } else if (n.t_lf == 255) {
        const uint16_t prev = prevsystemstave(score, s);
        // The half on the previous system matters only if that system is on the same page as this
        // note.
        if (isstave(score, prev) && score.staves[prev]->pagen == r.pagen) {
            const int k = lastnoteatpitch(score, prev, n.p);
            if (k > 0) syncbrokentie(score, prev, k);
        }
    }
    // On the right only a tie that leaves the system is handled. A tie that ends on this stave is
    // prepared when its right note is laid out.
    if (n.t_rt == 255) syncbrokentie(score, s, i);
}

void preparenote(Tscore &score, const Tsession &session, uint16_t s, int i)
{
    // The chord comes first because the tests below read the note's stem direction and stem end.
    preparechord(score, session, s, i);
    const Tnotedata &n = score.staves[s]->objects[i].note;
    // Marks on the beam side of a group's first note read its beam points.
    const bool beamside = (n.emp >= 4 && n.emp <= 6) || n.stac == 3 || n.stac == 4;
    if (n.b_rt != 0 && n.b_lf == 0 && beamside) layoutbeamgroup(score, session, s, i);
    // The last note of a group, b_lf set and b_rt 0, lays out the whole beam group. It must carry
    // the stem end, have a stem and be of d 4 or more.
    if (beamed(n) && n.b_rt == 0 && n.stemendnote && stemdirection(n) != 2 && n.d >= 4)
        layoutbeamgroup(score, session, s, i);
    // A tremolo between two longer notes is drawn with the second one, from
    // the stems of both.
    if (n.b_lf != 0 && n.b_rt == 0 && n.d <= 3) {
        // b_lf is a slot on the stave below when b_bdn is set, above when b_bup is set, and on
        // this stave otherwise. On stave 1 with b_bup the result is 0, which the range test
        // rejects.
        const int partner = n.b_lf;
        const int ps = n.b_bdn ? s + 1 : n.b_bup ? s - 1 : s;
        if (ps >= 1 && ps <= score.stavecount) preparechord(score, session, uint16_t(ps), partner);
    }
    prepareties(score, session, s, i);
}

void laycurve(Tscore &score, uint16_t s, int first)
{
    // Only the screen measures a curve's reach.
    if (rendertobitmap || !isstave(score, s)) return;
    const Tstaverecord &r = *score.staves[s];
    if (first < 1 || first >= objectslots || r.objects[first].typ != okcurve) return;
    const Tobjectrecord &a = r.objects[first];
    const bool small = r.size != 0;
    // Small staves scale the curve's depth to five eighths, so 16 becomes 10.
    const int t = small ? muldiv(a.curve.cdep, 5, 8) : a.curve.cdep;
    Tcurvepointi p[maxcurvepoints];
    int endangle = 90;
    const int n = curvechainpoints(r, first, p, endangle);
    int32_t lowest = 0, highest = 0;
    // Bit 0 of catt selects the dotted form, which has no thickness to add to the reach.
    screencurvereach(p, n, t, a.curve.catt & 1, a.curve.cgrad, endangle, lowest, highest);
    recordcurvereach(score, s, first, lowest, highest);
}

void laycurveatanchor(Tscore &score, uint16_t s, int anchor)
{
    if (!isstave(score, s)) return;
    // Any point of a curve may serve as the anchor; chainend leads to the slot that laycurve
    // starts from.
    laycurve(score, s, chainend(score, s, anchor));
}

// What drawing object i writes, but its magnification.
void prepareobjectbody(Tscore &score, const Tsession &session, uint16_t s, int i)
{
    Tobjectrecord *o = objectat(score, s, i);
    if (!o) return;
    // Kinds that need no preparation are named one by one with no default, so a compiler with
    // switch warnings on reports a newly added kind that is not handled.
    switch (o->typ) {
    case oknote:
        // A rest takes its glyph from its duration. With d above 7 it keeps the sy it has, since
        // restglyph would give 0.
        if (!o->note.rest) preparenote(score, session, s, i);
        else if (o->note.d <= 7) o->sy = restglyph(o->note);
        break;
    case oksymbol:
        if (o->sy == 137) multirestbars(score, s, i);
        break;
    case okcurve:
        // Only the start of a chain, with a right link and no left one, does the work, so a curve
        // of several points is measured once when a whole stave is laid out.
        if (o->curve.c_rt != 0 && o->curve.c_lf == 0) laycurve(score, s, i);
        break;
    case oktempo: tempoextent(*o); break;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother: case okaccidental:
    case oknothing: case okoldtext: case oktie: case okline: case okarpeggiando: case okdynamic: case oktext:
    case okhairpin: case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext:
    case okstavename: case okarc: case okhairpinend: case okpatch: case okothersym: break;
    }
}

void layobject(Tscore &score, const Tsession &session, uint16_t s, int i)
{
    Tobjectrecord *o = objectat(score, s, i);
    if (!o) return;
    // Magnification is cleared here and not in prepareobjectbody, so the chord routines that call
    // the body directly leave omag alone.
    if (!magnifiable(o->sy)) o->omag = 0;
    prepareobjectbody(score, session, s, i);
}

void laybeams(Tscore &score, const Tsession &session, uint16_t s, int note)
{
    layoutbeamgroup(score, session, s, note);
}

void layobject(Tscore &score, const Tsession &session, uint16_t s, int i, bool neighbours)
{
    // The neighbours go first and the object last. The value 10 reaches 20 units to each side
    // because preparenear doubles it.
    if (neighbours) laynearby(score, session, s, i, 10, allkinds);
    layobject(score, session, s, i);
}

void laychordset(Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set, int extra)
{
    if (set.none() || !isstave(score, s)) return;
    // Has to precede the loop: chords remembered for this stave are discarded so that the notes
    // below are laid out anew.
    invalidatestavechords(score, s);
    const Tstaverecord &r = *score.staves[s];
    // The sets drawn as chords hold the stave's own objects only.
    const int last = std::min(lastobject(r), 255);
    for (int j = 1; j <= last; ++j) {
        // The extra note is held back and prepared after the others, outside the loop.
        if (!set[size_t(j)] || j == extra) continue;
        const Tobjectrecord &o = r.objects[j];
        if (o.typ != oknote) continue;
        prepareobjectbody(score, session, s, j);
        // An object linked to the note is laid out along with it, and if that object is itself a
        // note its whole chord is done.
        if (!o.note.rest && o.note.nalink) layobjectorchord(score, session, s, o.note.nalink);
    }
    // An extra of 0 means there is none. The index is tested against the stave before use because
    // it comes straight from the caller.
    const Tobjectrecord *e = extra != 0 && extra <= lastobject(r) ? objectat(score, s, extra) : nullptr;
    if (e && e->typ == oknote && !e->note.rest) prepareobjectbody(score, session, s, extra);
}

void laychordat(Tscore &score, const Tsession &session, uint16_t s, int32_t x)
{
    if (!isstave(score, s)) return;
    // Notes and rests are gathered separately and joined, so a rest at the same x is prepared with
    // the chord.
    Tobjectset notes, rests;
    notesatx(score, s, x, notes);
    restsatx(score, s, x, rests);
    laychordset(score, session, s, notes | rests, 0);
}

void laychordnotes(Tscore &score, const Tsession &session, uint16_t s, int32_t x)
{
    // Lighter than laychordat: it takes notes only, keeps the remembered chords and does not
    // follow nalink.
    if (!isstave(score, s)) return;
    Tobjectset chord;
    notesatx(score, s, x, chord);
    const int last = std::min(lastobject(*score.staves[s]), 255);
    for (int j = 1; j <= last; ++j)
        if (chord[size_t(j)]) prepareobjectbody(score, session, s, j);
}

// The chord of note i laid out afresh with its note i, or object i alone.
void layobjectorchord(Tscore &score, const Tsession &session, uint16_t s, int i)
{
    const Tobjectrecord *o = objectat(score, s, i);
    // Curves are left out here; they are measured through laycurve or laycurveatanchor.
    if (!o || o->typ == okcurve) return;
    if (o->typ == oknote && !o->note.rest) {
        Tobjectset chord;
        notesatx(score, s, o->x, chord);
        laychordset(score, session, s, chord, i);
        // laychordset follows the links of the other notes but not of the extra one, so the link
        // of note i is handled here.
        if (o->note.nalink) layobject(score, session, s, o->note.nalink);
        return;
    }
    layobject(score, session, s, i);
}

// Objects of the kinds within twice the distance of x, but one.
void preparenear(Tscore &score, const Tsession &session, uint16_t s, int32_t x, int distance, Tkindset kinds,
                 int except)
{
    if (!isstave(score, s)) return;
    const Tstaverecord &r = *score.staves[s];
    for (int j = 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &o = r.objects[j];
        if (j == except || !inkinds(kinds, o.typ)) continue;
        // The limit is inclusive and twice the given distance: with 10, an object at x 120 is
        // taken for x 100 and one at 121 is not.
        if (std::abs(o.x - x) <= 2 * distance) layobject(score, session, s, j);
    }
}

void laynearby(Tscore &score, const Tsession &session, uint16_t s, int i, int distance, Tkindset kinds)
{
    const Tobjectrecord *o = objectat(score, s, i);
    if (o) preparenear(score, session, s, o->x, distance, kinds, i);
}

void laynearx(Tscore &score, const Tsession &session, uint16_t s, int32_t x, Tkindset kinds)
{
    // Slots start at 1, so an exception of 0 leaves out nothing.
    preparenear(score, session, s, x, 10, kinds, 0);
}

void laycurrentobject(Tscore &score, const Tsession &session, int slot, bool show)
{
    const uint16_t s = session.currentstave;
    if (!isstave(score, s)) return;
    const Tobjectrecord &t = session.inserttemplate;
    const int32_t x = session.cursorx;
    // When the object is being hidden, the neighbours are those around its last place, t.x. When
    // it is shown, the call at the end uses the cursor's x instead. Neither happens while
    // inserting.
    if (!show && !session.inserting) laynearx(score, session, s, t.x, allkinds);
    if (t.typ == oknote && !t.note.rest) {
        // The pending note must be placed before the chord at x is laid out, so that the chord
        // includes its effect.
        placependingnote(score, session, s, x, show);
        laychordnotes(score, session, s, x);
    } else if (slot) {
        // A slot of 0 means no object was placed, and nothing is laid out.
        layobject(score, session, s, slot);
    }
    if (show && !session.inserting) laynearx(score, session, s, x, allkinds);
}

void laystave(Tscore &score, const Tsession &session, uint16_t s, const Tkindset &kinds, bool printed)
{
    if (!isstave(score, s)) return;
    // Done ahead of the objects, and only for printed output.
    if (printed) tabextent(score, s);
    // Chords are prepared for the whole stave before any object is visited, since the notes in the
    // loop rely on them.
    preparestavechords(score, session, s);
    const Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i) {
        if (inkinds(kinds, r.objects[i].typ)) layobject(score, session, s, i);
    }
}

void layselection(Tscore &score, const Tsession &session, int first, int last)
{
    const auto &selection = session.selection;
    // Selection entries count from 1. The upper end is held to the vector's size, so a last beyond
    // it is harmless.
    for (int k = std::max(first, 1); k <= last && k < int(selection.size()); ++k)
        layobject(score, session, uint16_t(selection[k].stave), selection[k].object);
}

void layselected(Tscore &score, const Tsession &session, int k)
{
    // Both limits are needed because selectioncount and the size of the vector are separate
    // values.
    if (k < 1 || k > session.selectioncount || k >= int(session.selection.size())) return;
    const Tselectionentry &e = session.selection[size_t(k)];
    const Tobjectrecord *o = objectat(score, e.stave, e.object);
    if (o && o->typ != okcurve) layobject(score, session, e.stave, e.object);
}

void layselection(Tscore &score, const Tsession &session)
{
    for (int k = 1; k <= session.selectioncount; ++k) layselected(score, session, k);
}

void layfocus(Tscore &score, const Tsession &session)
{
    // The sign is tested before the cast, which would turn a negative stave into a large positive
    // one.
    if (session.focusstave < 1 || !isstave(score, uint16_t(session.focusstave))) return;
    const uint16_t s = uint16_t(session.focusstave);
    const Tobjectrecord *o = objectat(score, s, session.focusobject);
    if (!o) return;
    if (o->typ == okcurve) {
        laycurveatanchor(score, s, session.focusobject);
    } else if (o->typ == oknote && !o->note.rest) {
        Tobjectset chord;
        notesatx(score, s, o->x, chord);
        laychordset(score, session, s, chord, session.focusobject);
        // The focus highlight draws the tied note and the beam's last note too.
        uint16_t ps = 0;
        int partner = 0;
        Tnotedata payload{};
        // ps and partner are filled only for use inside this branch; the next call overwrites
        // both. The payload is needed for the call and not read afterwards.
        if (findnextsystemtiepartner(score, s, session.focusobject, ps, payload, partner))
            preparenote(score, session, ps, partner);
        lastbeamnote(score, s, session.focusobject, ps, partner);
        // When the focus note is itself the last of its beam it was prepared with its chord above,
        // so it is not done twice.
        if (ps != s || partner != session.focusobject) preparenote(score, session, ps, partner);
    } else {
        layobject(score, session, s, session.focusobject);
    }
}

void laydragged(Tscore &score, const Tsession &session, int k)
{
    const uint16_t s = session.currentstave;
    // Outside edit mode the object counts as absent and the copy is returned without any layout.
    const Tobjectrecord *o = session.editmode == emedit ? objectat(score, s, k) : nullptr;
    if (!o) return;
    if (o->typ == okcurve)
        laycurveatanchor(score, s, k);
    else if (o->typ != okbarline)
        layobject(score, session, s, k);
}

} // namespace

Tpagelayout layouttie(const Tscore &score, const Tsession &session, uint16_t s, int left, int right, bool over)
{
    return laidaround(score, s, [&](Tscore &laid) { laytie(laid, session, s, left, right, over); });
}

Tpagelayout layoutbeams(const Tscore &score, const Tsession &session, uint16_t s, int note)
{
    return laidaround(score, s, [&](Tscore &laid) { laybeams(laid, session, s, note); });
}

Tpagelayout layoutobject(const Tscore &score, const Tsession &session, uint16_t s, int i, bool neighbours)
{
    return laidaround(score, s, [&](Tscore &laid) { layobject(laid, session, s, i, neighbours); });
}

Tpagelayout layoutobjectorchord(const Tscore &score, const Tsession &session, uint16_t s, int i)
{
    return laidaround(score, s, [&](Tscore &laid) { layobjectorchord(laid, session, s, i); });
}

Tpagelayout layoutchordset(const Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set, int extra)
{
    return laidaround(score, s, [&](Tscore &laid) { laychordset(laid, session, s, set, extra); });
}

Tpagelayout layoutchordat(const Tscore &score, const Tsession &session, uint16_t s, int32_t x)
{
    return laidaround(score, s, [&](Tscore &laid) { laychordat(laid, session, s, x); });
}

Tpagelayout layoutnearby(const Tscore &score, const Tsession &session, uint16_t s, int i, int distance, Tkindset kinds)
{
    return laidaround(score, s, [&](Tscore &laid) { laynearby(laid, session, s, i, distance, kinds); });
}

Tpagelayout layoutcurrentobject(const Tscore &score, const Tsession &session, bool show, int &slot)
{
    slot = 0;
    return laidaround(score, session.currentstave, [&](Tscore &laid) {
        // The pending object is placed in the copy, so slot is an index into the returned layout
        // and not into the score. A bar line is not placed and leaves slot at 0.
        if (session.inserttemplate.typ != okbarline) slot = placepending(laid, session);
        laycurrentobject(laid, session, slot, show);
    });
}

Tpagelayout layoutghost(const Tscore &score, const Tsession &session, uint16_t s, const Tobjectrecord &t, int &slot)
{
    slot = 0;
    return laidaround(score, s, [&](Tscore &laid) {
        if (!isstave(laid, s)) return;
        Tstaverecord &r = *laid.staves[s];
        // Keeps the new index at most objectslots - 1. With a full or missing stave slot stays 0,
        // which tells the caller that there is no ghost.
        if (r.nobj >= objectslots - 1) return;
        // The template is appended after the last object of the copy, so the slots of the existing
        // objects do not shift.
        r.objects[++r.nobj] = t;
        slot = r.nobj;
        layobject(laid, session, s, slot);
    });
}

Tpagelayout layoutunbeamed(const Tscore &score, const Tsession &session, uint16_t s, int last,
                           const std::function<bool(int k)> &wanted)
{
    return laidaround(score, s, [&](Tscore &laid) {
        if (!isstave(laid, s)) return;
        Tstaverecord &r = *laid.staves[s];
        // Beam links are removed from every note of the stave before any is laid out, because
        // preparing one note also reads its tie partners. With the links at 0, preparenote and
        // laytie ask for no beam group.
        for (int k = 1; k <= lastobject(r); ++k) {
            if (r.objects[k].typ != oknote) continue;
            Tnotedata &n = r.objects[k].note;
            n.b_lf = n.b_rt = 0;
            n.b_bup = n.b_bdn = n.boup = n.bodn = false;
        }
        for (int k = 1; k <= last; ++k)
            if (wanted(k)) layobject(laid, session, s, k);
    });
}

Tpagelayout layoutstaves(const Tscore &score, const Tsession &session, uint16_t first, uint16_t last,
                         const Tkindset &kinds, bool printed)
{
    Tscratchscore laid = scratchscore(score, first, last);
    // The counter is wider than the stave number, so a last of 65535 cannot make it wrap and loop
    // forever. A first of 0 means no staves and skips the loop.
    for (uint32_t s = first; first && s <= last; ++s) laystave(*laid, session, uint16_t(s), kinds, printed);
    return Tpagelayout(std::move(laid));
}

Tpagelayout layoutstave(const Tscore &score, const Tsession &session, uint16_t s, const Tkindset &kinds)
{
    return layoutstaves(score, session, s, s, kinds);
}

namespace {

bool samestave(const Tstaverecord &a, const Tstaverecord &b)
{
    const Tstavefields &fa = a, &fb = b;
    // The reference to Tstavefields limits memcmp to the plain fields, and the objects are
    // compared through sameas. Only bytes are compared, so a field that held its data elsewhere
    // would need a test of its own.
    return std::memcmp(&fa, &fb, sizeof fa) == 0 && a.objects.sameas(b.objects);
}

} // namespace

// The kept layout holds for the same range and stave count as long as each stave in the snapshot
// equals the score's. The session is not part of the test; drop forces a new layout.
bool Tkeptpagelayout::current(const Tscore &score, uint16_t first, uint16_t last) const
{
    if (!laid_ || !from_ || first != first_ || last != last_ || score.stavecount != from_->stavecount) return false;
    for (uint32_t s = 0; s <= score.stavecount; ++s) {
        const Tstaverecord *was = from_->staves[s].get();
        // Staves absent from the snapshot are passed over, so edits to them do not discard the
        // layout.
        if (was && (!score.staves[s] || !samestave(*was, *score.staves[s]))) return false;
    }
    return true;
}

const Tpagelayout &Tkeptpagelayout::of(const Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    if (!current(score, first, last)) {
        drop();
        // The snapshot is taken apart from the layout because laying out writes into the records.
        // Comparing the score with the laid copy would report changes that nobody made.
        from_ = scratchscore(score, first, last);
        laid_.emplace(layoutstaves(score, session, first, last));
        first_ = first;
        last_ = last;
    }
    // The reference stays valid until drop is called or a later call has to lay out again.
    return *laid_;
}

void Tkeptpagelayout::drop()
{
    laid_.reset();
    from_.reset();
}

Tpagelayout layoutpage(const Tscore &score, const Tsession &session, int page, bool printed)
{
    uint16_t first = 0, last = 0;
    // A stave with pagen 0 counts as page 1. Only the first and last match are kept, and the whole
    // range between them is laid out; with no match both stay 0 and nothing is.
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        if (score.staves[s] && (score.staves[s]->pagen ? score.staves[s]->pagen : 1) == page) {
            if (!first) first = s;
            last = s;
        }
    return layoutstaves(score, session, first, last, allkinds, printed);
}

namespace {

// A copy holding every stave the selection entries first..last name.
template <class Layout>
Tpagelayout laidacrossselection(const Tscore &score, const Tsession &session, int first, int last, Layout layout)
{
    const auto &selection = session.selection;
    uint16_t from = 0, to = 0;
    for (int k = std::max(first, 1); k <= last && k < int(selection.size()); ++k) {
        const uint16_t s = uint16_t(selection[size_t(k)].stave);
        if (!isstave(score, s)) continue;
        // 0 marks that no stave was found yet. Entries on staves 5, 3 and 7 give a copy of 3 to 7,
        // including those between that hold no selected object.
        from = from ? std::min(from, s) : s;
        to = std::max(to, s);
    }
    Tscratchscore laid = scratchscore(score, from, to);
    layout(*laid);
    return Tpagelayout(std::move(laid));
}

} // namespace

Tpagelayout layoutselection(const Tscore &score, const Tsession &session, int first, int last)
{
    return laidacrossselection(score, session, first, last,
                               [&](Tscore &laid) { layselection(laid, session, first, last); });
}

Tpagelayout layoutselection(const Tscore &score, const Tsession &session)
{
    return laidacrossselection(score, session, 1, session.selectioncount,
                               [&](Tscore &laid) { layselection(laid, session); });
}

Tpagelayout layoutselected(const Tscore &score, const Tsession &session, int k)
{
    return laidacrossselection(score, session, k, k, [&](Tscore &laid) { layselected(laid, session, k); });
}

Tpagelayout layoutfocus(const Tscore &score, const Tsession &session)
{
    return laidaround(score, session.focusstave, [&](Tscore &laid) { layfocus(laid, session); });
}

Tpagelayout layoutdragged(const Tscore &score, const Tsession &session, int k)
{
    return laidaround(score, session.currentstave, [&](Tscore &laid) { laydragged(laid, session, k); });
}

Tpagelayout layoutcurve(const Tscore &score, uint16_t s, int first)
{
    return laidaround(score, s, [&](Tscore &laid) { laycurve(laid, s, first); });
}

void screencurvereach(const Tcurvepointi *in, int count, int t, bool dotted, int startangle, int endangle,
                      int32_t &lowest, int32_t &highest)
{
    Tcurvepointi p[maxcurvepoints];
    count = std::min(count, maxcurvepoints);
    // Pruning changes the points in place, so it works on a local copy cut to the array's
    // capacity.
    std::copy(in, in + count, p);
    const int n = prunecurvepoints(p, count);
    // The reach starts as one unit at the first point and stands if fewer than two points survive
    // pruning. y alone is measured: lowest is the smallest value and highest the largest.
    lowest = count > 0 ? in[0].y : 0;
    highest = lowest + 1;
    if (n < 2) return;
    // A straight vertical piece has no single y for an x, so the spline is bypassed and the second
    // end is used directly.
    if (n == 2 && vertical(startangle) && vertical(endangle)) {
        lowest = std::min(lowest, p[1].y);
        highest = std::max(highest, p[1].y + t);
        return;
    }
    // An end angle is imposed only when it is not vertical, since a slope of 90 degrees has no
    // finite value.
    const Tcurvespline spline(p, n, !vertical(startangle), startangle, !vertical(endangle), endangle);
    // The curve is sampled at each whole x, so the pruned points must run from left to right;
    // otherwise the loop takes no sample.
    for (int32_t x = p[0].x; x <= p[n - 1].x; ++x) {
        const int32_t y = roundaway(spline.at(x));
        lowest = std::min(lowest, y);
        // The thickness counts on the larger side only: y 40 with t 6 reaches 46, or 40 when
        // dotted.
        highest = std::max(highest, y + (dotted ? 0 : t));
    }
}

void writebacklayout(Tscore &score, const Tsession &session)
{
    // Changes the records of the given score itself, stave by stave, without the printed extent.
    // Missing staves are skipped by laystave.
    for (uint32_t s = 1; s <= score.stavecount; ++s) laystave(score, session, uint16_t(s), allkinds, false);
}

} // namespace sv
