/*
 * Searches and repairs the objects in a stave's list, which are reached by stave number and an
 * index that starts at 1. Lookups by number go through staverec, so a missing stave gives an empty
 * result. Bar limits come from the barlines on the first stave of a system: firstnoteinbar reads
 * them there, and fixfullbarrests uses its answer to line a lone rest up with the notes of the
 * other staves. alignbraces carries the brace it has just settled on forward as the model for the
 * next clef comparison.
 */
#include "layout/stavehelpers.h"

#include "documents/fonttable.h"
#include "layout/objectextents.h"
#include "model/chordsets.h"
#include "model/compact.h"
#include "model/defaultnames.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/systems.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

namespace sv {

namespace {

enum { msgdeleteoffplate = 1087 };

// Turns any stave number into a record or null, so callers need a single pointer test before they
// touch the object list.
Tstaverecord *staverec(const Tscore &score, uint16_t s) { return isstave(score, s) ? score.staves[s].get() : nullptr; }

// A later piece of a longer text, marked by the top bit of its attribute byte.
// gathermovableobjects passes over such pieces in its main walk and reaches them through the text
// that heads the chain.
bool iscontinuationtext(const Tobjectrecord &o)
{
    return (o.typ == oktext && (o.text.tatt & 0x80)) || (o.typ == okfulltext && (o.ftext.fatt & 0x80));
}

} // namespace

// Both ends of the range count, so d = 0 asks for an object at exactly x, and a negative d matches
// nothing.
bool hasobjectnear(const Tscore &score, uint16_t s, uint8_t kind, int32_t x, int32_t d)
{
    const Tstaverecord *r = staverec(score, s);
    if (!r) return false;
    for (int k = 1; k <= lastobject(*r); ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (o.typ == kind && o.x >= x - d && o.x <= x + d) return true;
    }
    return false;
}

// Ordinary rests count as real here, because rests are stored as notes too; a full-bar rest is the
// one kind left out.
bool hasrealnotebetween(const Tscore &score, uint16_t s, int32_t a, int32_t b)
{
    const Tstaverecord *r = staverec(score, s);
    if (!r) return false;
    for (int k = 1; k <= lastobject(*r); ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (o.typ == oknote && o.x >= a && o.x <= b && !isfullbarrest(score, o.note)) return true;
    }
    return false;
}

int32_t gathermovableobjects(const Tscore &score, Tsession &session, uint16_t first, uint16_t last, int32_t a, int32_t b)
{
    clearselection(session);
    if (a > b) return 0;
    // The counter is wider than the stave numbers, so a last of 65535 cannot make it wrap round to
    // 0 and loop for ever.
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        const Tstaverecord *r = staverec(score, uint16_t(s));
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            const Tobjectrecord &o = r->objects[k];
            if (o.x < a || o.x > b || o.typ == oknothing) continue;
            // The x of a curve object is one point of it; a curve that starts in the range but
            // reaches outside must stay behind.
            if (o.typ == okcurve && !objectwithinx(score, uint16_t(s), k, a, b)) continue;
            if (hasimmobileattribute(o) || iscontinuationtext(o)) continue;
            selectobject(session, int32_t(s), k);
            // Opening makes simple texts full texts: both carry their pieces.
            if (o.typ != oktext && o.typ != okfulltext) continue;
            // Remembers the pieces already visited, so links that run in a circle end the walk
            // instead of repeating it.
            std::vector<bool> seen(objectslots);
            seen[size_t(k)] = true;
            // Follows the text from piece to piece and selects each one even when its own x lies
            // outside a..b, so that a text is never moved in part. The walk ends at a link outside
            // the list, at a piece already seen, or after a piece that is not a continuation.
            for (int at = textlinkof(o); at >= 1 && at <= lastobject(*r) && !seen[size_t(at)];
                 at = istextcontinuation(r->objects[at]) ? textlinkof(r->objects[at]) : 0) {
                seen[size_t(at)] = true;
                selectobject(session, int32_t(s), at);
            }
        }
    }
    return session.selectioncount;
}

// Any link to a neighbour, left or right, rules the note out. noteheadextent uses this to pick a
// different glyph and a wider right edge.
bool isflaggednoteup(const Tnotedata &n) { return n.b_lf == 0 && n.b_rt == 0 && n.d >= 4 && n.s == 0; }

// Picks a glyph number g and an extra width e, then reads the edges from the glyph's box plus its
// drawing offset. A rest of size 0 with d = 0, for instance, takes glyph 50 and 5 more units on
// the right.
void noteheadextent(const Tnotedata &n, int32_t &left, int32_t &right)
{
    int g = -1, e = 0;
    if (n.rest) {
        static constexpr int normal[8] = {50, 49, 51, 52, 234, 235, 236, 237};
        static constexpr int small[7] = {231, 230, 232, 233, 234, 235, 236};
        // The limits on d match the table lengths, eight entries for the normal size and seven for
        // the small one, and keep the index inside them.
        if (n.nsize == 0 && n.d <= 7) {
            g = normal[n.d];
            e = 5;
        } else if (n.nsize == 1 && n.d <= 6) {
            g = small[n.d];
            e = 3;
        }
    } else if (n.nsize == 0 || n.nsize == 1) {
        if (n.d <= 1) {
            g = n.d == 0 ? 21 : 156;
            e = 5;
        } else if (n.nsize == 0) {
            g = isflaggednoteup(n) ? 30 : 22;
            e = isflaggednoteup(n) ? 5 : 0;
        } else if (isflaggednoteup(n)) {
            left = glyphboxes[57].left + glyphoffsets[57].x;
            right = glyphboxes[59].right + glyphoffsets[30].x + 5;
            return;
        } else {
            g = 57;
        }
    } else if (n.nsize == 5) {
        g = n.s == 0 ? 91 : 92;
    }
    // No glyph was chosen, so left and right keep what the caller put in them; callers must set
    // both beforehand.
    if (g < 0) return;
    left = glyphboxes[size_t(g)].left + glyphoffsets[size_t(g)].x;
    right = glyphboxes[size_t(g)].right + glyphoffsets[size_t(g)].x + e;
}

// Each character 30 becomes one space, so the length and all other positions stay the same.
std::string plaintitletext(const std::string &text)
{
    std::string out = text;
    std::replace(out.begin(), out.end(), char(30), ' ');
    return out;
}

uint8_t fontindexfromtext(Tscore &score, const std::string &description)
{
    // Starting from the default font means it stands whenever the lookup writes nothing into it.
    // The score's font table may grow by one entry.
    Tscorefont font = defaultfont;
    favouritefontbyname(description, font);
    return findoraddfont(score, font);
}

int setchorddots(Tscore &score, uint16_t s, int k, uint8_t dots)
{
    Tstaverecord *r = staverec(score, s);
    if (!r || k < 1 || k > lastobject(*r)) return 0;
    const Tobjectrecord &o = r->objects[k];
    Tobjectset set, rests;
    // Object k need not be a note: any object gives the x, and stem direction 0 is then assumed.
    // Rests at that x are added whichever way the stem points.
    notesatxstem(score, s, o.x, o.typ == oknote ? o.note.s : 0, set);
    restsatx(score, s, o.x, rests);
    set |= rests;
    int count = 0;
    for (int j = 1; j <= lastobject(*r); ++j)
        if (set.test(size_t(j)) && r->objects[j].typ == oknote) {
            r->objects[j].note.dots = dots;
            ++count;
        }
    return count;
}

int32_t firstnoteinbar(const Tscore &score, int32_t x, uint16_t first, uint16_t last)
{
    const Tstaverecord *head = staverec(score, firststaveofsystem(score, first));
    if (!head) return INT32_MAX;
    // Finds the nearest barline on either side of x; one exactly at x counts for neither. With
    // barlines at 100, 300 and 500, x = 350 gives the bar 300..500. Without a barline the bar is
    // open on that side, from 0 or up to the largest value.
    int32_t b = 0, d = INT32_MAX;
    for (int k = 1; k <= lastobject(*head); ++k) {
        const Tobjectrecord &o = head->objects[k];
        if (o.typ != okbarline) continue;
        if (o.x < x) b = std::max<int32_t>(b, o.x);
        else if (o.x > x) d = std::min<int32_t>(d, o.x);
    }
    int32_t best = INT32_MAX;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        const Tstaverecord *r = staverec(score, uint16_t(s));
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            const Tobjectrecord &o = r->objects[k];
            if (o.typ == oknote && o.x >= b && o.x <= d) {
                // One hit per stave is enough, which relies on the objects being stored by rising
                // x. INT32_MAX survives when no stave has a note in the bar, and callers test for
                // it.
                best = std::min<int32_t>(best, o.x);
                break;
            }
        }
    }
    return best;
}

int fixfullbarrests(Tscore &score, uint16_t s, uint32_t timesig, bool group, bool fixedratio)
{
    Tstaverecord *r = staverec(score, s);
    if (!r) return 0;
    uint8_t t[4];
    std::memcpy(t, &timesig, 4);
    int count = 0, n = 0, rest = 0;
    const bool onestave = systemstavecount(score, s) == 1;
    uint16_t gfirst = s, glast = s;
    if (!onestave) stavegroupextent(score, s, gfirst, glast, false, group);
    // Between two barlines n counts the size 0 notes and rests, and rest holds the index of a
    // full-bar rest. The decision falls at the closing barline, so whatever follows the last
    // barline is left alone. A time signature on the way replaces the one passed in.
    for (int k = 1; k <= lastobject(*r); ++k) {
        Tobjectrecord &o = r->objects[k];
        if (o.typ == oktimesig) {
            const uint32_t packed = packedtimesignature(o);
            std::memcpy(t, &packed, 4);
        } else if (o.typ == oknote && o.note.nsize == 0) {
            ++n;
            if (isfullbarrest(score, o.note)) rest = k;
        } else if (o.typ == okbarline) {
            if (n == 1 && rest != 0) {
                Tnotedata &q = r->objects[rest].note;
                uint8_t low = t[1], high = t[0];   // (denominator, numerator)
                if (q.d == 0) low = uint8_t(2 * t[1]);
                if (fixedratio) low = high = 1;
                // The denominator goes into the low byte and the numerator into the high one. In
                // 3/4 a rest with d = 1 gets 4 + 3 * 256 = 772; with d = 0 the denominator is
                // doubled first, giving 8 + 768 = 776.
                if (q.d <= 1 || fixedratio) q.dm = uint16_t(low | (high << 8));
                if (!onestave) {
                    // The rest moves to the first note of its bar in the stave group; if the
                    // search finds none, it keeps its x.
                    const int32_t x = firstnoteinbar(score, r->objects[rest].x, gfirst, glast);
                    if (x != INT32_MAX) r->objects[rest].x = int16_t(x);
                }
                ++count;
            } else if (n > 1 && rest != 0) {
                deleteobject(score, s, uint8_t(rest));
            }
            n = 0;
            rest = 0;
        }
    }
    return count;
}

int alignbraces(Tscore &score, uint16_t first, uint16_t last, bool)
{
    if (countsystems(score, 1, score.stavecount) <= 1) return 2;
    uint16_t f0 = 0, l0 = 0;
    systemextent(score, first, f0, l0);
    uint16_t brace = 0;
    for (uint16_t i = f0; i < l0; ++i)
        if (score.staves[i] && score.staves[i]->brace) {
            brace = i;
            break;
        }
    if (brace == 0) return 1;
    // All staves start from the same large negative weight, so only the differences matter.
    std::vector<int64_t> weight(size_t(score.stavecount) + 2, -1073741823);
    for (uint32_t j = first; j <= last && j <= score.stavecount; ++j) {
        uint16_t f = 0, l = 0;
        systemextent(score, uint16_t(j), f, l);
        // This can come after earlier systems have already been given their brace, and those
        // changes stay.
        if (f == l) return 3;
        for (uint16_t i = f; i < l; ++i) {
            const Tstaverecord &r = *score.staves[i];
            if (r.brace) weight[i] += 8;
            // Staves after the first system's are compared in pairs: the clefs in force at the end
            // of the model brace's two staves must equal the opening clefs of this stave and the
            // one below it.
            if (i > l0 && sameclef(lastclef(score, brace), firstclef(score, i)) &&
                sameclef(lastclef(score, uint16_t(brace + 1)), firstclef(score, uint16_t(i + 1))))
                weight[i] += 10;
            for (int k = 1; k <= lastobject(r); ++k) {
                const Tobjectrecord &o = r.objects[k];
                if ((o.typ != oktext && o.typ != okfulltext) || istextcontinuation(o)) continue;
                // Each small text at least two line spacings below the stave's sy speaks against a
                // brace there. In one pass a braced stave with three such texts gets 8 - 3 = 5 and
                // loses to a clef match worth 10.
                if (o.y >= r.sy + 2 * stavespacing(score, i) && score.scorefonts[textfontof(o)].size < 16)
                    weight[i] -= 1;
            }
        }
        uint16_t best = f;
        // The strict comparison lets the upper stave win a tie.
        for (uint16_t i = f; i < l; ++i)
            if (weight[i] > weight[best]) best = i;
        for (uint16_t i = f; i <= l; ++i) score.staves[i]->brace = false;
        score.staves[best]->brace = true;
        score.staves[best]->bthru = true;
        brace = best;
    }
    return 0;
}

void deleteoffplate(Tscore &score, const Tsession &session)
{
    // The first call passes false and only supplies the number to ask about; the second, with
    // true, removes the objects once the answer is yes.
    const int count = deleteoffplateobjects(score, session, 1, score.stavecount, false);
    if (count == 0) return;
    // A bare Return keeps the user's notes.
    if (showmessageboxwithdefault("Deletion of off-plate objects", loadstr(msgdeleteoffplate), mtwarning, mbyes | mbno,
                                  mrno) != mryes)
        return;
    deleteoffplateobjects(score, session, 1, score.stavecount, true);
    showmessagebox("", count == 1 ? "1 object was found which was not on the paper. It has been removed."
                                  : std::to_string(count) +
                                        " objects were found which were not on the paper. They have been removed.",
                   mtinformation, mbok);
}

// The open score, for callers not yet handed one.

} // namespace sv
