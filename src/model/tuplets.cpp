/*
 * Marks tuplets with a digit, and where needed a gapped bracket line, appended to the stave as
 * ordinary symbol and line objects. Two ways lead in, one from the selection and one that walks
 * the beams of a stave; both clear old digits and then hand a set of object indices to
 * tupletmarkforgroup, which chooses between the digit alone and digit with bracket. No link is
 * stored between a mark and its notes, so an old mark is found again by its position and look.
 */
#include "model/tuplets.h"

#include "model/objects.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/stems.h"
#include "services/library1.h"
#include "services/programstate.h"
#include "services/rounding.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace sv {

namespace {

bool istupletdigit(const Tobjectrecord &o)
{
    return o.typ == oksymbol && o.sy >= tupletdigitbase && o.sy <= tupletdigitbase + 9;
}

struct Point {
    int32_t x, y;
};

// Where a mark over or under a note starts: above a rest, at the end of a
// stem drawn from the head.
Point anchorpoint(const Tstaverecord &r, const Tobjectrecord &o)
{
    if (o.note.rest) return {o.x, o.y - 20};
    // y grows downward. With linc 0 a head at y 100 has its stem end at 128 when down and at 72
    // when up; max and min carry the stem on to r.sy when it would end short of it.
    const int32_t reach = o.note.linc + 28;
    if (stemdirection(o.note) == 1) return {o.x - 5, std::max(o.y + reach, r.sy)};
    return {o.x + 5, std::min(o.y - reach, r.sy)};
}

// The stem end the chord layout computed, else the anchor point.
Point stemend(const Tstaverecord &r, const Tobjectrecord &o, bool cached)
{
    if (cached) return {o.note.stemendx, o.note.stemendy};
    return anchorpoint(r, o);
}

// The point of a note farthest out on the bracket's side, stem included.
int32_t outerpoint(const Tstaverecord &r, const Tobjectrecord &o, bool below)
{
    if (o.note.rest) return below ? o.y + 20 : o.y - 20;
    const bool down = stemdirection(o.note) == 1;
    // Stem and bracket on the same side: the stem end counts. On opposite sides just the head, 5
    // units out, has to be cleared.
    if (below == down) return anchorpoint(r, o).y;
    return below ? o.y + 5 : o.y - 5;
}

bool room(const Tstaverecord &r, int objects) { return r.nobj + objects <= maxobjects; }

// Clears the digits whose x lies in lo..hi.
void cleardigits(Tstaverecord &r, int32_t lo, int32_t hi)
{
    // The record is emptied in place and nothing moves up, so indices held in a set stay right
    // across the call.
    for (int i = 1; i <= lastobject(r); ++i)
        if (istupletdigit(r.objects[i]) && r.objects[i].x >= lo && r.objects[i].x <= hi)
            initobjectrecord(r.objects[i]);
}

} // namespace

void addtupletdigit(Tstaverecord &r, int32_t x, int32_t y, uint8_t base, uint8_t n)
{
    if (!room(r, 1)) return;
    const uint8_t symbol = uint8_t(base + n);
    const Tglyphbox &box = glyphboxes[symbol];
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectkind(o, oksymbol);
    o.sy = symbol;
    // The middle of the glyph box is taken off, then a fixed shift added: with a box from 10 to
    // 30, x 100 is stored as 100 - 20 + 20 = 100.
    o.x = int16_t(x - (box.left + box.right) / 2 + 20);
    o.y = y - (box.top + box.bottom) / 2 + 32;
}

// Follows the beam from the first member to see whether it reaches all the others. If so the digit
// goes midway between the outer stem ends; if not, a bracket is moved outward until it clears all
// members.
void tupletmarkforgroup(Tstaverecord &r, const Tobjectset &set, uint8_t n)
{
    const int last = lastobject(r);
    Tobjectset members;
    for (int i = 1; i <= last; ++i)
        if (set[i] && r.objects[i].typ == oknote) members.set(i);
    if (members.none()) return;
    int f = 0, l = 0;
    for (int i = 1; i <= last; ++i)
        if (members[i]) {
            if (!f) f = i;
            l = i;
        }

    Tobjectset chain;
    // b_rt leads to the next note of the beam. The walk ends at 0, at an index past the last
    // object, at an object that is no note or at a note already met, so a looped link cannot hang
    // it.
    for (int k = f; k >= 1 && k <= last && r.objects[k].typ == oknote && !chain[k];) {
        const Tnotedata &note = r.objects[k].note;
        if (note.boup || note.bodn) return;
        chain.set(k);
        k = note.b_rt;
    }

    const Tobjectrecord &first = r.objects[f];
    const Tobjectrecord &lastnote = r.objects[l];
    // The beam may run past the set: three of six beamed notes still pass. A lone note without a
    // beam is its own chain and passes too.
    if ((members & ~chain).none()) {
        const bool cached = !first.note.rest && first.note.validated;
        const Point a = stemend(r, first, cached);
        const Point b = stemend(r, lastnote, cached);
        // Stems down ending at 140 and 150 give 145 + 15 = 160, below them; stems up ending at 60
        // and 70 give 65 + 15 - 35 = 45, above them.
        int32_t y = (a.y + b.y) / 2 + 15;
        if (!first.note.rest && stemdirection(first.note) == 0) y -= 35;
        addtupletdigit(r, (a.x + b.x) / 2, y, tupletdigitbase, n);
        return;
    }

    // Room for both objects is asked at once, so a nearly full stave never gets a bracket without
    // its digit.
    if (!room(r, 2)) return;
    // A single stem that is not down moves the bracket above; rests have no say, and rests alone
    // leave it below.
    bool below = true;
    for (int i = 1; i <= last; ++i)
        if (members[i] && !r.objects[i].note.rest && stemdirection(r.objects[i].note) != 1) below = false;
    const int32_t x1 = first.x - 12 + (below ? 0 : 8);
    const int32_t x2 = lastnote.x + 4 + (below ? 0 : 8);
    const double h1 = outerpoint(r, first, below);
    const double h2 = outerpoint(r, lastnote, below);
    // A flatter line than the notes' own slope, centred between the ends.
    const double slope = x2 != x1 ? 0.8 * (h2 - h1) / (x2 - x1) : 0.0;
    const double mid = (h1 + h2) / 2;
    const double away = below ? 1.0 : -1.0;
    double offset = 20 * away;
    auto lineat = [&](int32_t x) { return mid + slope * (x - (x1 + x2) / 2.0) + offset; };
    for (int i = 1; i <= last; ++i) {
        if (!members[i]) continue;
        const Tobjectrecord &o = r.objects[i];
        // Multiplying by away makes a shortage positive on either side. Below, a note reaching to
        // 130 needs the line at 135; if it runs at 128 there, offset grows by 7. lineat sees the
        // new offset at once, and as offset moves just outward, notes already passed stay clear.
        const double clear = outerpoint(r, o, below) + 5 * away;
        const double short_by = (clear - lineat(o.x)) * away;
        if (short_by > 0) offset += short_by * away;
    }
    const int32_t y1 = roundeven32(lineat(x1));
    const int32_t y2 = roundeven32(lineat(x2));

    Tobjectrecord &line = r.objects[++r.nobj];
    initobjectkind(line, okline);
    line.x = int16_t(x1);
    line.y = y1;
    line.line.relx = int16_t(x2 - x1);
    line.line.rely = int16_t(y2 - y1);
    line.line.ldep = 1;
    // bracketover knows a bracket by this type together with ldep 1 and wend 6, so these values
    // must change in both places.
    line.line.ltyp = linegapped;
    line.line.seg = 0;
    line.line.gap = 20;
    line.line.leg = uint8_t(std::clamp<int32_t>(leglength, 0, 255));
    line.line.legdir = below ? 2 : 1;
    line.line.wend = 6;
    addtupletdigit(r, (x1 + x2) / 2, y1 + line.line.rely / 2, tupletdigitbase, n);
}

// Finds the horizontal extent of the selection, removes the mark that stands there and marks the
// notes anew. Entries count from 1.
void placetupletbracket(Tscore &score, const Tsession &session, uint8_t n)
{
    if (session.selectioncount < 1 || session.selection.size() < 2) return;
    const Tselectionentry firstentry = session.selection[1];
    const uint16_t s = firstentry.stave;
    if (s < 1 || s > score.stavecount || !score.staves[s]) return;
    Tstaverecord &r = *score.staves[s];

    int32_t c = INT32_MAX, b = INT32_MIN;
    Tobjectset set;
    // A tool may have set the count past the entries.
    const int32_t entries = std::min<int32_t>(session.selectioncount, int32_t(session.selection.size()) - 1);
    for (int32_t i = 1; i <= entries; ++i) {
        const Tselectionentry &entry = session.selection[i];
        Tobjectrecord o;
        if (!getobject(score, entry.stave, entry.object, o)) continue;
        // Objects of other kinds and staves widen the extent too, though just the notes of stave s
        // go into the set.
        c = std::min<int32_t>(c, o.x);
        b = std::max<int32_t>(b, o.x);
        if (entry.stave != s || o.typ != oknote) continue;
        // A chord whose tail note is not known yet is marked from the entry.
        const int tail = chordtailnote(score, s, entry.object);
        set.set(tail ? tail : entry.object);
    }
    // c is still above b when no entry could be read.
    if (c > b) return;

    const int last = lastobject(r);
    for (int i = 1; i <= last; ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != okline) continue;
        const int32_t start = o.x, end = o.x + o.line.relx;
        // For notes at 100 and 200 tupletmarkforgroup draws from 88 to 204 below or from 96 to 212
        // above, both within 19 of the ends. The second pair of tests takes a line drawn from
        // right to left.
        const bool matches = (std::abs(start - c) <= 19 && std::abs(end - b) <= 19)
                          || (std::abs(start - b) <= 19 && std::abs(end - c) <= 19);
        if (!matches) continue;
        for (int j = 1; j <= last; ++j) {
            Tobjectrecord &p = r.objects[j];
            if (p.typ == okline && p.line.rely == 0 && p.x >= c && p.x <= b) initobjectrecord(p);
            else if (istupletdigit(p) && p.x >= c + 10 && p.x <= b - 10) initobjectrecord(p);
        }
        // The loop above empties flat lines, so a sloping bracket needs its own call.
        initobjectrecord(r.objects[i]);
        break;
    }
    // A digit over beamed notes has no bracket to find it by.
    cleardigits(r, c, b + 10);
    tupletmarkforgroup(r, set, n);
}

namespace {

// A tuplet bracket standing over any part of x1..x2: groups holding rests
// are bracketed one by one though one beam runs through them.
bool bracketover(const Tstaverecord &r, int32_t x1, int32_t x2)
{
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != okline || o.line.ltyp != linegapped || o.line.wend != 6 || o.line.ldep != 1) continue;
        // relx is negative for a line drawn leftward, so the ends are sorted first; a bracket that
        // merely touches the range counts as over it.
        const int32_t a = std::min<int32_t>(o.x, o.x + o.line.relx), b = std::max<int32_t>(o.x, o.x + o.line.relx);
        if (a <= x2 && b >= x1) return true;
    }
    return false;
}

bool realtuplet(uint16_t dm) { return dm != 0 && !sameratio(dm, 257); }

} // namespace

// Starts from a beamed note with a tuplet ratio, collects the rest of its beam in order, and cuts
// that into tuplets. last is read once, so the marks appended on the way are not visited.
void beamedtupletmarks(Tstaverecord &r)
{
    const int last = lastobject(r);
    Tobjectset handled;
    for (int k = 1; k <= last; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || o.note.rest || o.note.b_rt == 0 || handled[k]) continue;
        if (!realtuplet(o.note.dm)) continue;
        Tobjectset chain;
        std::vector<int> order;
        bool crosses = false;
        for (int i = k; i >= 1 && i <= last && r.objects[i].typ == oknote && !chain[i];) {
            const Tnotedata &note = r.objects[i].note;
            chain.set(i);
            order.push_back(i);
            if (note.boup || note.bodn) {
                crosses = true;
                break;
            }
            i = note.b_rt;
        }
        // Set before the crossing test, so the notes collected up to the crossing are not tried
        // again.
        handled |= chain;
        if (crosses) continue;
        // Each tuplet under the beam is marked on its own: a note outside
        // the tuplet or of another ratio ends one, and a run of equal notes
        // a whole number of tuplets long holds that many.
        for (size_t from = 0; from < order.size();) {
            const uint16_t dm = r.objects[order[from]].note.dm;
            size_t to = from;
            if (!realtuplet(dm)) {
                ++from;
                continue;
            }
            bool even = true;
            while (to + 1 < order.size() && r.objects[order[to + 1]].note.dm == dm) {
                ++to;
                even = even && r.objects[order[to]].note.d == r.objects[order[from]].note.d &&
                       r.objects[order[to]].note.dots == r.objects[order[from]].note.dots;
            }
            // The low byte is the figure shown, and max keeps a 0 there from being divided by.
            const size_t p = std::max<size_t>(1, dm & 0xFF);
            const size_t count = to - from + 1;
            // Six equal notes with figure 3 give p 3, count 6 and two groups of three. Five notes,
            // or six of mixed lengths, stay one group, since a count alone cannot say where a
            // tuplet ends.
            const size_t piece = even && count > p && count % p == 0 ? p : count;
            for (size_t at = from; at <= to; at += piece) {
                Tobjectset group;
                for (size_t i = at; i < at + piece; ++i) group.set(order[i]);
                const int32_t x1 = r.objects[order[at]].x, x2 = r.objects[order[at + piece - 1]].x;
                // Groups brackets already mark keep their own figures.
                if (bracketover(r, x1, x2)) continue;
                cleardigits(r, x1, x2 + 10);
                tupletmarkforgroup(r, group, uint8_t(dm & 0xFF));
            }
            from = to + 1;
        }
    }
}

void beamedtupletmarksrange(Tscore &score, uint16_t first, uint16_t last)
{
    // The counter is wider than its bounds, so a last of 65535 cannot wrap it to 0.
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s)
        if (score.staves[s]) beamedtupletmarks(*score.staves[s]);
}

} // namespace sv
