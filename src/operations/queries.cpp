/*
 * Answers questions about the score, its staves and the selection for callers that draw or decide
 * whether a command applies, and does some light bookkeeping on objects. The questions mostly
 * reduce to a scan over staves or objects that stops at the first hit, through anystave and
 * anyobject, or to a check of the selected pair. Staves, objects and selection entries count from
 * 1, and stave ranges are cut at the stave count with empty slots passed over. The functions that
 * write are those that set object weights and number lines and hairpins.
 */
#include "operations/queries.h"

#include "model/notelinks.h"
#include "model/score.h"
#include "model/systems.h"
#include "operations/curvechains.h"
#include "services/colourlib.h"
#include "services/library1.h"

#include <bitset>

namespace sv {

const std::array<const char *, 8> attributenames = {"Global",   "Invisible",    "Linestart", "Replicate",
                                                    "Immobile", "Transposable", "Temporary", "Indelible"};

namespace {

// The temporary-object colour: red 214, green 173, blue 169.
constexpr uint32_t temporarycolour = 0xA9ADD6;

// Only the upper bound is tested; stave 0 reads slot 0, which is why selectedpair asks for s >= 1
// itself.
const Tstaverecord *stavefor(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

// The stave records of first..last that exist.
template <typename F>
bool anystave(const Tscore &score, uint16_t first, uint16_t last, F test)
{
    // An int counter can pass a last of 65535, where a uint16_t would wrap to 0.
    for (int s = first; s <= last && s <= score.stavecount; ++s)
        if (score.staves[s] && test(*score.staves[s])) return true;
    return false;
}

template <typename F>
bool anyobject(const Tstaverecord &r, F test)
{
    // The second bound keeps the scan inside the array even when nobj is larger than it.
    for (int i = 1; i <= r.nobj && i < objectslots; ++i)
        if (test(r.objects[i])) return true;
    return false;
}

// Entry 0 of the selection is not looked at, and a count larger than the vector is cut to its
// size.
bool isselectedobject(const Tsession &session, uint16_t s, int i)
{
    const auto &selection = session.selection;
    for (int k = 1; k <= session.selectioncount && k < int(selection.size()); ++k)
        if (selection[k].stave == s && selection[k].object == i) return true;
    return false;
}

bool istext(const Tobjectrecord &o) { return o.typ == oktext || o.typ == okfulltext; }

// Call it only after istext: whatever is not oktext is read as a full text.
uint8_t textflags(const Tobjectrecord &o) { return o.typ == oktext ? o.text.tatt : o.ftext.fatt; }

uint32_t average(std::initializer_list<uint32_t> colours)
{
    return averagecolour(std::span<const uint32_t>(colours.begin(), colours.size()), int(colours.size()) - 1);
}


// The two selected objects when exactly two are selected on one stave.
bool selectedpair(const Tscore &score, const Tsession &session, uint16_t &s, int &a, int &b)
{
    // Two entries counted from 1 need a vector of at least three. a and b come in the order of
    // selection, which need not be left to right, and the outputs may be written even when the
    // answer is false.
    const auto &selection = session.selection;
    if (session.selectioncount != 2 || selection.size() < 3) return false;
    s = selection[1].stave;
    a = selection[1].object;
    b = selection[2].object;
    return selection[2].stave == s && stavefor(score, s) && s >= 1;
}

} // namespace

bool ispreviewmode(const Tsession &session) { return session.editmode == empreview; }

// The tests stand in order of rank. A selected object in selecting mode wins over the caller's
// colour; after that only ink is replaced, and a colour the caller chose passes through. The index
// is checked before the object is read.
uint32_t objectdrawcolour(const Tscore &score, const Tsession &session, uint16_t s, int i, uint32_t colour)
{
    if (session.editmode == emselecting && isselectedobject(session, s, i)) return selectingcolour;
    const Tstaverecord *r = stavefor(score, s);
    if (colour != inkcolour || !r || i < 0 || i >= objectslots) return colour;
    const Tobjectrecord &o = r->objects[i];
    const uint8_t ga = o.gaset;
    const bool picture = rendertobitmap || ispreviewmode(session);
    if (!picture && o.typ == okdrawobject && o.draw.dwhite) return erasecolour;
    const bool global = ga & gaglobal, replicatable = ga & gareplicatable, immobile = ga & gaimmobile;
    // A bitmap or preview shows the page as printed: invisible objects vanish into the paper and
    // the attribute colours below are not used.
    if (picture) return (ga & gainvisible) ? papercolour : inkcolour;
    if (ga & gatemporary) return temporarycolour;
    if (ga & gainvisible) return invisiblecolour;
    // Combinations must be tested before the single flags, or global alone would catch them. Only
    // those with global are mixed: replicatable and immobile without it gives the plain replicate
    // colour. Transposable shows only when none of the others is set.
    if (global && replicatable && immobile) return average({replicatecolour, universalcolour, immobilecolour});
    if (global && replicatable) return average({replicatecolour, universalcolour});
    if (global && immobile) return average({universalcolour, immobilecolour});
    if (global) return universalcolour;
    if (replicatable) return replicatecolour;
    if (immobile) return immobilecolour;
    if (ga & gatransposable) return transposecolour;
    return inkcolour;
}


// Rests count here, while isnote leaves them out; choose between the two by whether a rest should
// stop or satisfy the search.
bool isnotelike(const Tobjectrecord &o) { return o.typ == oknote || (o.typ == oksymbol && o.sy == 137); }

bool isnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

// Searches from the end and lets the first key signature or note-like object decide, so a trailing
// rest after the signature gives false, and a stave with a signature but no notes gives true.
bool keysigafterlastnote(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return false;
    for (int i = lastobject(*r); i >= 1; --i) {
        if (r->objects[i].typ == okkeysig) return true;
        if (isnotelike(r->objects[i])) return false;
    }
    return false;
}

// The ends may come in either order and both count: 300 and 100 become 100 to 300, and a barline
// at 300 is found. Only the first stave of the system is searched, whichever stave s is.
bool barlinebetween(const Tscore &score, uint16_t s, int32_t x1, int32_t x2)
{
    if (x2 < x1) std::swap(x1, x2);
    const Tstaverecord *r = stavefor(score, firststaveofsystem(score, s));
    return r && anyobject(*r, [&](const Tobjectrecord &o) { return o.typ == okbarline && o.x >= x1 && o.x <= x2; });
}

// Only staves that begin a system are tested, so a range starting in the middle of a system says
// nothing about that system.
bool systemstartwithoutbarline(const Tscore &score, uint16_t first, uint16_t last)
{
    for (int s = first; s <= last && s <= score.stavecount; ++s) {
        prefetchstaves(score, uint32_t(s));
        if (score.staves[s] && isfirstofsystem(score, uint16_t(s)) &&
            !anyobject(*score.staves[s], [](const Tobjectrecord &o) { return o.typ == okbarline; }))
            return true;
    }
    return false;
}

bool anystavebraced(const Tscore &score, uint16_t first, uint16_t last)
{
    return anystave(score, first, last, [](const Tstaverecord &r) { return r.brace; });
}

bool anybarlinethrough(const Tscore &score, uint16_t first, uint16_t last)
{
    return anystave(score, first, last, [](const Tstaverecord &r) { return r.bthru; });
}

bool anyuntypedtext(const Tscore &score)
{
    return anystave(score, 1, score.stavecount, [](const Tstaverecord &r) {
        return anyobject(r, [](const Tobjectrecord &o) { return istext(o) && o.ttyp == 0; });
    });
}

// Returns the stave number, or -1 when no stave in the range has such a text.
int32_t firststavewithimmobiletext(const Tscore &score, uint16_t first, uint16_t last)
{
    for (int s = first; s <= last && s <= score.stavecount; ++s)
        if (score.staves[s] && anyobject(*score.staves[s], [](const Tobjectrecord &o) {
                return istext(o) && (textflags(o) & taimmobile);
            }))
            return s;
    return -1;
}

bool anyquartertones(const Tscore &score, uint16_t first, uint16_t last)
{
    return anystave(score, first, last, [](const Tstaverecord &r) {
        return anyobject(r, [](const Tobjectrecord &o) {
            // Accepts the codes -4, -3, 3 and 4 only: 2 fails the first test and 5 the last.
            return o.typ == okaccidental && (o.acc.atyp <= -3 || o.acc.atyp >= 3) && o.acc.atyp >= -4 &&
                   o.acc.atyp <= 4;
        });
    });
}

// Direction 1 searches backwards and 2 forwards; another value, or i outside the stave's objects,
// gives 0. Only the stave position is compared, so a note with a different accidental still
// matches, and rests are passed over. Object i must itself be a note for its position to mean
// anything.
int samepitchnote(const Tstaverecord &r, int i, int direction)
{
    const int last = lastobject(r);
    if (i < 1 || i > last || (direction != 1 && direction != 2)) return 0;
    const int step = direction == 1 ? -1 : 1;
    const int8_t p = r.objects[i].note.p;
    for (int k = i + step; k >= 1 && k <= last; k += step)
        if (isnote(r.objects[k]) && r.objects[k].note.p == p) return k;
    return 0;
}

// Two unnamed staves do not match, or all nameless staves would count as the same part.
bool samestavename(const Tscore &score, uint16_t s1, uint16_t s2)
{
    const Tstaverecord *a = stavefor(score, s1);
    const Tstaverecord *b = stavefor(score, s2);
    return a && b && !a->sname.empty() && samenamenocase(a->sname, b->sname);
}

int findnameinlist(const std::vector<std::string> &list, std::string_view name)
{
    for (size_t k = 0; k < list.size(); ++k)
        if (samenamenocase(list[k], name)) return int(k);
    return -1;
}

// Both must be sounding notes at different x, which rules out rests and two notes of one chord.
bool canslurselection(const Tscore &score, const Tsession &session)
{
    uint16_t s;
    int a, b;
    if (!selectedpair(score, session, s, a, b)) return false;
    const Tstaverecord &r = *score.staves[s];
    return isnote(r.objects[a]) && isnote(r.objects[b]) && r.objects[a].x != r.objects[b].x;
}


// Works from either note of the pair. With k = 7 and a left link to 5, note 5 is the first and 7
// the second; a note without a left link is taken as the first. A middle note of a longer beam
// fails because it still has a right link.
bool isbeamedduplet(const Tscore &score, uint16_t s, int k)
{
    if (!isstave(score, s) || k < 1 || k > lastobject(*score.staves[s])) return false;
    const Tstaverecord &r = *score.staves[s];
    const Tobjectrecord &o = r.objects[k];
    if (!isnote(o)) return false;
    const bool back = o.note.b_lf != 0;
    const int partner = back ? o.note.b_lf : o.note.b_rt;
    if (partner < 1 || partner > lastobject(r) || !isnote(r.objects[partner])) return false;
    // The partner was read from this stave's own objects, so a beam that leads to another stave
    // has to be refused.
    if ((back ? backwardbeamstave(score, s, k) : forwardbeamstave(score, s, k)) != s) return false;
    const Tnotedata &first = back ? r.objects[partner].note : o.note, &second = back ? o.note : r.objects[partner].note;
    // Nothing beamed before the first or after the second.
    return first.b_lf == 0 && second.b_rt == 0 && first.d == second.d && first.dots == 0 && second.dots == 0;
}

// Two selected objects may belong to one curve already; merging needs chains that share no member.
bool canmergecurves(const Tscore &score, const Tsession &session)
{
    uint16_t s;
    int a, b;
    if (!selectedpair(score, session, s, a, b)) return false;
    const Tstaverecord &r = *score.staves[s];
    if (r.objects[a].typ != okcurve || r.objects[b].typ != okcurve) return false;
    return (curvemembers(r, a) & curvemembers(r, b)).none();
}


// False only when another selected object on the same stave belongs to the same curve chain. With
// anchors 4 and 9 of one chain selected, both entries give false, not just the later one. A single
// selection, an entry out of range and an object that is not a curve all give true.
bool isonlyselectedanchor(const Tscore &score, const Tsession &session, int k)
{
    const auto &selection = session.selection;
    const int32_t selectioncount = session.selectioncount;
    if (selectioncount <= 1 || k < 1 || k > selectioncount || k >= int(selection.size())) return true;

    const uint16_t s = selection[k].stave;
    const Tstaverecord *r = stavefor(score, s);
    const int a = selection[k].object;
    if (!r || a >= objectslots || r->objects[a].typ != okcurve) return true;
    const Tobjectset chain = curvechainset(score, s, a);
    for (int j = 1; j <= selectioncount && j < int(selection.size()); ++j)
        if (j != k && selection[j].stave == s && chain.test(selection[j].object)) return false;
    return true;
}


int32_t samevalue(int32_t n) { return n; }

// Carries over three attributes; the other text flags, such as the continuation flag, come back as
// they were passed in.
uint8_t attributestotextflags(uint8_t gaset, uint8_t textflags)
{
    setflag(textflags, taglobal, gaset & gaglobal);
    setflag(textflags, taimmobile, gaset & gaimmobile);
    setflag(textflags, tatransposable, gaset & gatransposable);
    return textflags;
}

// The reverse carries the same three, so attributes such as invisible or replicatable keep the
// value in gaset.
uint8_t textflagstoattributes(uint8_t textflags, uint8_t gaset)
{
    setflag(gaset, gaglobal, textflags & taglobal);
    setflag(gaset, gaimmobile, textflags & taimmobile);
    setflag(gaset, gatransposable, textflags & tatransposable);
    return gaset;
}

// A text made of linked pieces counts as a whole at its head. For a chain 3, 8, 12 whose later
// pieces are flagged as continuations, object 3 weighs 3, the other two 0, and the sum is still 3.
// Objects that are not texts weigh 1.
int32_t setobjectweights(Tstaverecord &r)
{
    int32_t total = 0;
    const int last = lastobject(r);
    for (int i = 1; i <= last; ++i) {
        Tobjectrecord &o = r.objects[i];
        int weight = 1;
        if (istext(o)) {
            if (textflags(o) & tacontinuation) {
                weight = 0;
            } else {
                // One more for every piece along the chain; a link back into
                // the chain ends it.
                std::bitset<objectslots> seen;
                seen.set(i);
                for (int k = i;;) {
                    const int next = o.typ == oktext ? r.objects[k].text.link : r.objects[k].ftext.flink;
                    // The chain also ends at a link outside the stave's objects or to an object of
                    // another type, whose link field would be a different one.
                    if (next < 1 || next > last || seen.test(next) || r.objects[next].typ != o.typ) break;
                    seen.set(next);
                    ++weight;
                    k = next;
                }
            }
        }
        // The stored weight is capped to fit a byte, while the total adds the uncapped value.
        o.weight = uint8_t(std::min(weight, 255));
        total += weight;
    }
    return total;
}

namespace {

// The field function returns a reference, so the number is written into the object itself, over
// any earlier one. Numbers start at 1 in each call and run on across staves, which makes them
// distinct within the range but not against objects outside it.
template <typename F>
int32_t numberobjects(Tscore &score, uint16_t first, uint16_t last, uint8_t kind, F field)
{
    int32_t n = 0;
    for (int s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= r.nobj && i < objectslots; ++i)
            if (r.objects[i].typ == kind) field(r.objects[i]) = uint16_t(++n);
    }
    return n;
}

// Two line spacings, the distance from the middle line of a five-line stave to its outer lines. A
// size above 2 uses the spacing of size 0.
int linegap(const Tstaverecord &r) { return 2 * linespacing[r.size <= 2 ? r.size : 0]; }

// Page y of the top and bottom stave line; 0 for a stave that is neither a
// five-line stave nor a one-line one.
int32_t topliney(const Tstaverecord &r)
{
    if (r.lines <= 1) return r.sy;
    return r.lines == 5 ? r.sy - linegap(r) : 0;
}

int32_t bottomliney(const Tstaverecord &r)
{
    if (r.lines <= 1) return r.sy;
    return r.lines == 5 ? r.sy + linegap(r) : 0;
}

} // namespace

int32_t numberlines(Tscore &score, uint16_t first, uint16_t last)
{
    return numberobjects(score, first, last, okline, [](Tobjectrecord &o) -> uint16_t & { return o.line.lid; });
}

int32_t numberhairpins(Tscore &score, uint16_t first, uint16_t last)
{
    return numberobjects(score, first, last, okhairpin, [](Tobjectrecord &o) -> uint16_t & { return o.hairpin.hid; });
}

// Counts symbols and texts that reach the nearest line of a neighbouring stave or go beyond it.
// Without bit 1 of flags the answer is 0 and nothing is scanned.
int32_t countstrayobjects(const Tscore &score, uint16_t first, uint16_t last, uint32_t flags)
{
    if (!(flags & 1)) return 0;
    int32_t count = 0;
    for (int s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        // A neighbour counts only on the same page, because y is measured on the page and staves
        // of different pages cannot be compared.
        const bool above = !isfirstonpage(score, uint16_t(s)) && s > 1 && score.staves[s - 1];
        const bool below = !islastonpage(score, uint16_t(s)) && s < score.stavecount && score.staves[s + 1];
        const int32_t abovebottom = above ? bottomliney(*score.staves[s - 1]) : 0;
        const int32_t belowtop = below ? topliney(*score.staves[s + 1]) : 0;
        for (int i = 1; i <= r.nobj && i < objectslots; ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ != oksymbol && !istext(o)) continue;
            // y grows downwards. With a five-line stave above at sy 200 and a spacing of 8, its
            // bottom line is at 216: an object at 210 counts, one at 217 does not. An object that
            // meets both conditions is counted once.
            if ((above && o.y <= abovebottom) || (below && o.y >= belowtop)) ++count;
        }
    }
    return count;
}

} // namespace sv
