#include "model/chordlayout.h"

#include "model/chordsets.h"
#include "model/objects.h"
#include "model/score.h"
#include "model/session.h"
#include "model/staves.h"
#include "services/programstate.h"
#include "services/rounding.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <utility>

namespace sv {

namespace {

using Tpositionset = std::bitset<256>;

// Members of an object set in index order, object 0 never among them.
int firstmember(const Tobjectset &set)
{
    const size_t i = set._Find_first();
    return i == 0 ? static_cast<int>(set._Find_next(0)) : static_cast<int>(i);
}
int nextmember(const Tobjectset &set, int i) { return static_cast<int>(set._Find_next(static_cast<size_t>(i))); }
// The one member of a set of one, object 0 included; -1 otherwise. Cheaper
// than counting: counting calls a population count for every word.
int onlymember(const Tobjectset &set)
{
    const size_t i = set._Find_first();
    return i < set.size() && set._Find_next(i) == set.size() ? static_cast<int>(i) : -1;
}

Tstaverecord *staverecord(Tscore &score, uint16_t s) { return s <= score.stavecount ? score.staves[s].get() : nullptr; }
const Tstaverecord *staverecord(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

bool validindex(const Tstaverecord &r, int i)
{
    return i >= 1 && i <= lastobject(r);
}

int pos(int p) { return p + 128; }

// Chords hold a few notes: the sets are walked by their members, not by
// every position.
int lowest(const Tpositionset &set)
{
    const size_t i = set._Find_first();
    return i < 256 ? static_cast<int>(i) - 128 : 1000;
}

int highest(const Tpositionset &set)
{
    int last = -1;
    for (size_t i = set._Find_first(); i < 256; i = set._Find_next(i)) last = static_cast<int>(i);
    return last >= 0 ? last - 128 : -1000;
}

// The note with its grace size read as the size it is drawn at.
int drawnsize(const Tnotedata &n)
{
    if (n.nsize == 5 && n.d != 4) return 1;
    return n.nsize;
}

// Offsets of the stem up and down by size, head and duration.
void sideoffsets(const Tnotedata &n, int &up, int &down)
{
    up = down = 0;
    switch (drawnsize(n)) {
    case 0:
        switch (n.head) {
        case 0:
            up = n.d == 0 ? 11 : n.d == 1 ? 6 : 5;
            down = n.d == 0 ? -10 : n.d == 1 ? -5 : -4;
            break;
        case 1: up = 6; down = -3; break;
        case 5: up = 9; down = -8; break;
        case 6: case 8: up = 5; down = -5; break;
        case 2: case 7: case 9: case 10: up = 5; down = -3; break;
        default: up = 5; down = -4; break;
        }
        break;
    case 1:
        up = n.head == 1 ? 4 : 3;
        down = -2;
        break;
    case 5:
        up = 2;
        down = 1;
        break;
    default: break;
    }
}

bool smallstave(const Tstaverecord &r) { return r.size != 0; }

} // namespace

int durationclass(uint8_t d)
{
    if (d <= 1) return 2;
    if (d == 2) return 1;
    return 0;
}

int stemsideoffset(const Tnotedata &n)
{
    int up, down;
    sideoffsets(n, up, down);
    const uint8_t stem = stemdirection(n);
    if (stem == 0) return up;
    if (stem == 1) return down;
    return 0;
}

int headwidth(const Tnotedata &n, bool small)
{
    int up, down;
    sideoffsets(n, up, down);
    const int w = up - down;
    return small ? static_cast<int>(roundeven(w * 5.0 / 8.0)) : w;
}

double shortstemlength(int p, bool fixed)
{
    if (fixed) return 4;
    const int a = std::abs(p);
    if (a < 6) return 7.0 - a / 3.0;
    return 5;
}

Tbeamholders chordbeamholders(const Tscore &score, uint16_t s, const Tobjectset &set)
{
    Tbeamholders h;
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return h;
    for (int i = firstmember(set); i < 256; i = nextmember(set, i)) {
        if (!set[i] || !validindex(*r, i)) continue;
        const Tnotedata &n = r->objects[i].note;
        const uint8_t dir = stemdirection(n);
        if (dir > 1) continue;
        if (n.b_lf != 0) {
            h.leftnote[dir] = i;
            h.leftvalue[dir] = n.b_lf;
        }
        if (n.b_rt != 0) {
            h.rightnote[dir] = i;
            h.rightvalue[dir] = n.b_rt;
        }
    }
    return h;
}

bool chordhasbeamedstem(const Tscore &score, uint16_t s, const Tobjectset &set, uint8_t stem)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return false;
    for (int i = firstmember(set); i < 256; i = nextmember(set, i)) {
        if (!set[i] || !validindex(*r, i)) continue;
        const Tnotedata &n = r->objects[i].note;
        if (stemdirection(n) == stem && (n.b_lf != 0 || n.b_rt != 0)) return true;
    }
    return false;
}

int beamedchordnote(const Tscore &score, uint16_t s, int note, int32_t x, uint8_t stem)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return 0;
    Tobjectset chord;
    notesatxrecord(*r, x, chord);
    for (int i = firstmember(chord); i < 256; i = nextmember(chord, i)) {
        if (!chord[i] || i == note) continue;
        const Tnotedata &n = r->objects[i].note;
        if (stemdirection(n) == stem && n.b_lf != 0) return i;
    }
    return 0;
}

namespace {

// Position sets of a chord: the note's own voice, each stem group and each
// duration class, counting only notes of the note's size.
struct Tchordpositions {
    Tpositionset same, up, down, whole, half, shorter;
    bool hasup = false;
};

Tchordpositions chordpositions(const Tstaverecord &r, const Tobjectset &chord, const Tnotedata &n)
{
    Tchordpositions c;
    const uint8_t dir = stemdirection(n);
    for (int i = firstmember(chord); i < 256; i = nextmember(chord, i)) {
        if (!chord[i] || !validindex(r, i)) continue;
        const Tnotedata &m = r.objects[i].note;
        const uint8_t md = stemdirection(m);
        if (md == 0) c.hasup = true;
        if (m.nsize != n.nsize) continue;
        const int k = pos(m.p);
        if (md == dir) c.same.set(k);
        if (md == 0) c.up.set(k);
        if (md == 1) c.down.set(k);
        if (m.d <= 1) c.whole.set(k);
        else if (m.d == 2) c.half.set(k);
        else c.shorter.set(k);
    }
    return c;
}

// The space a note's dot takes before others push it: the space it stands
// in, or the one above (below for a down stem beside an up one).
int dotbase(const Tnotedata &m, bool hasup)
{
    if (m.p % 2 != 0) return static_cast<int>(m.p);
    return stemdirection(m) == 1 && hasup ? m.p - 1 : m.p + 1;
}

// The space of the note's dot: each dotted note of the voice takes a space
// no other dot of the chord holds, nearest its own.
int dotspace(const Tstaverecord &r, const Tobjectset &chord, int note, bool hasup)
{
    const Tnotedata &n = r.objects[note].note;
    Tpositionset taken;
    int ownspace = 0;
    bool ownset = false;
    auto basespace = [&](const Tnotedata &m) { return dotbase(m, hasup); };
    for (int i = firstmember(chord); i < 256; i = nextmember(chord, i)) {
        if (!chord[i] || !validindex(r, i)) continue;
        const Tnotedata &m = r.objects[i].note;
        if (m.dots == 0 || m.s != n.s) continue;
        const int base = basespace(m);
        const bool online = m.p % 2 == 0;
        int space = base;
        for (int k = 1; taken[pos(space) & 255] && k < 256; ++k) {
            // Odd steps try +2, -2, +4, -4 ...; even ones -2, +4, -4, +6 ...
            const int step = online ? (k == 1 ? -2 : (k % 2 == 0 ? 2 * (k / 2 + 1) : -2 * ((k + 1) / 2)))
                                    : (k % 2 == 1 ? 2 * ((k + 1) / 2) : -2 * (k / 2));
            space = base + step;
            if (space < -128 || space > 127) {
                space = base;
                break;
            }
        }
        taken.set(pos(space) & 255);
        if (i == note) {
            ownspace = space;
            ownset = true;
        }
    }
    if (!ownset) ownspace = basespace(n);
    return ownspace;
}

// Seconds: along each run of adjacent steps the heads alternate sides, the
// run starting on the normal side at its stem end. True when the head at
// position p stands on the other side.
bool headonotherside(const Tpositionset &same, int p, uint8_t dir)
{
    bool otherside = false;
    if (dir == 0 || dir == 1) {
        bool side = false;
        int prev = -1000;
        if (dir == 0) {
            for (size_t at = same._Find_first(); at < 256; at = same._Find_next(at)) {
                const int k = static_cast<int>(at);
                side = (k - 128 == prev + 1) ? !side : false;
                prev = k - 128;
                if (k - 128 == p) otherside = side;
            }
        } else {
            prev = 1000;
            int members[256], count = 0;
            for (size_t at = same._Find_first(); at < 256; at = same._Find_next(at)) members[count++] = int(at);
            while (count > 0) {
                const int k = members[--count];
                side = (k - 128 == prev - 1) ? !side : false;
                prev = k - 128;
                if (k - 128 == p) otherside = side;
            }
        }
    }
    return otherside;
}

// The placement of a note that is its chord's only member: what the rules
// of placenote come to with no other note, without the position sets.
inline Tchordplacement placelonenote(const Tstaverecord &r, int ls, const Tobjectrecord &obj, uint8_t dir)
{
    const Tnotedata &n = obj.note;
    Tchordplacement out;
    const int ownspace = n.p % 2 != 0 ? int(n.p) : n.p + 1;
    out.doty = r.sy - (ls * ownspace) / 2 + 3;
    // A stemless note is its own stem group: it carries its marks.
    out.stemend = out.stemstart = dir <= 2;
    const bool beamed = n.b_lf != 0 || n.b_rt != 0;
    const bool flagright = dir == 0 && n.d >= 4 && n.d <= 7 && !beamed;
    int dotoffset;
    if (n.nsize == 0 && !smallstave(r)) dotoffset = flagright ? 7 : 0;
    else dotoffset = flagright ? 1 : -3;
    if (n.d == 0) dotoffset += 4;
    else if (n.d == 1) dotoffset += 1;
    out.headx = obj.x;
    out.stemadjust = rendertobitmap && dir == 1 ? -1 : 0;
    out.dotx = obj.x + dotoffset;
    return out;
}

// The placement of a note of a chord on stave record r whose line spacing
// is ls; lone when the note is the chord's only member.
Tchordplacement placenote(const Tscore &score, uint16_t s, const Tstaverecord &rec, int ls, int note,
                          const Tobjectset &chord, bool lone)
{
    Tchordplacement out;
    const Tstaverecord *r = &rec;
    const Tobjectrecord &obj = r->objects[note];
    const Tnotedata &n = obj.note;
    const uint8_t dir = stemdirection(n);
    if (lone) return placelonenote(rec, ls, obj, dir);
    const bool small = smallstave(*r);
    const int hw = headwidth(n, false);

    const Tchordpositions c = chordpositions(*r, chord, n);
    const bool hasup = c.hasup;
    const Tpositionset &same = c.same, &up = c.up, &down = c.down, &whole = c.whole;

    int32_t headx = obj.x, stemx = obj.x, dotx = obj.x;

    const int ownspace = dotspace(*r, chord, note, hasup);
    out.doty = r->sy - (ls * ownspace) / 2 + 3;

    const bool otherside = headonotherside(same, n.p, dir);
    if (otherside) {
        if (dir == 0) {
            headx += hw;
            dotx += hw;
        } else {
            headx -= hw;
        }
    }
    out.headmoved = otherside;

    const int lowup = lowest(up);
    const int highdown = highest(down);
    const bool bothvoices = up.any() && down.any();

    // Two whole-note voices in unison share the place half a head apart.
    if (bothvoices && (up & ~whole).none() && (down & ~whole).none() && lowup == highdown) {
        const int d = hw / 2;
        if (dir == 1) {
            headx -= d;
            stemx -= d;
            dotx -= d;
        } else if (dir == 0) {
            headx += d;
            stemx += d;
            dotx += d;
        }
    }

    // Voice clash: the lower voice steps right of the upper one.
    bool shifted = false;
    // A position of a (not the first or last) with a neighbour in b.
    auto stepapart = [](const Tpositionset &a, const Tpositionset &b) {
        Tpositionset inner = a;
        inner.reset(0);
        inner.reset(255);
        return (inner & ((b << 1) | (b >> 1))).any();
    };
    if (dir == 1 && bothvoices) {
        bool clash = stepapart(down, up);
        if (!clash) {
            // A shared position whose two notes differ in duration class.
            for (int i = 1; i < 256 && !clash; ++i) {
                if (!chord[i] || !validindex(*r, i)) continue;
                const Tnotedata &a = r->objects[i].note;
                if (stemdirection(a) != 0 || a.nsize != n.nsize) continue;
                for (int j = 1; j < 256 && !clash; ++j) {
                    if (!chord[j] || !validindex(*r, j)) continue;
                    const Tnotedata &b = r->objects[j].note;
                    if (stemdirection(b) == 1 && b.nsize == n.nsize && b.p == a.p &&
                        durationclass(a.d) != durationclass(b.d))
                        clash = true;
                }
            }
        }
        if (clash) {
            headx += hw + 2;
            stemx += hw + 2;
            shifted = true;
        }
    } else if (dir == 2 && stepapart(down, whole)) {
        headx += hw + 2;
        stemx += hw + 2;
        dotx += hw + 2;
        shifted = true;
    }
    if (shifted && bothvoices) {
        const int back = lowup == highdown + 1 ? 2 : lowup == highdown ? 1 : 0;
        headx -= back;
        stemx -= back;
        dotx -= back;
    }

    out.stemend = (dir == 0 && n.p == highest(up)) || (dir == 1 && n.p == lowest(down));
    out.stemstart = (dir == 0 && n.p == lowup) || (dir == 1 && n.p == highdown);
    // Stemless notes draw their marks from the outer notes of their group:
    // below the lowest (the head side), above the highest.
    if (dir == 2) {
        out.stemend = n.p == highest(same);
        out.stemstart = n.p == lowest(same);
    }

    if (bothvoices && lowup == highdown + 1 && dir == 0) dotx += hw;

    // Dots clear the head, and a flag on the right of an up stem.
    const bool beamedup = chordhasbeamedstem(score, s, chord, 0);
    const bool flagright = dir == 0 && n.d >= 4 && n.d <= 7 && !otherside && !beamedup;
    int dotoffset;
    if (n.nsize == 0 && !small) dotoffset = flagright ? 7 : 0;
    else dotoffset = flagright ? 1 : -3;
    if (n.d == 0) dotoffset += 4;
    else if (n.d == 1) dotoffset += 1;
    dotx += dotoffset;

    if (rendertobitmap && dir == 1 && (out.stemend || out.stemstart)) stemx -= 1;

    out.headx = headx;
    out.stemadjust = stemx - obj.x;
    out.dotx = dotx;
    return out;
}

} // namespace

Tchordplacement placechordnote(const Tscore &score, uint16_t s, int note, const Tobjectset &chord)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || !validindex(*r, note)) return {};
    // Most chords are one note.
    return placenote(score, s, *r, stavespacing(score, s), note, chord, onlymember(chord) == note);
}

namespace {

// Moves a beam link of holder h onto note n of the same stave, the
// neighbour's reciprocal link following it.
void movebeamlink(Tscore &score, uint16_t s, int h, int n, bool left)
{
    Tstaverecord &r = *score.staves[s];
    Tnotedata &from = r.objects[h].note;
    Tnotedata &to = r.objects[n].note;
    const uint8_t value = left ? from.b_lf : from.b_rt;
    const bool above = left ? from.b_bup : from.boup;
    const bool below = left ? from.b_bdn : from.bodn;
    if (left) {
        from.b_lf = 0;
        from.b_bup = from.b_bdn = false;
        to.b_lf = value;
        to.b_bup = above;
        to.b_bdn = below;
    } else {
        from.b_rt = 0;
        from.boup = from.bodn = false;
        to.b_rt = value;
        to.boup = above;
        to.bodn = below;
    }
    const int ns = above ? s - 1 : below ? s + 1 : s;
    if (ns < 1 || ns > score.stavecount) return;
    Tstaverecord *nr = score.staves[ns].get();
    if (!nr || !validindex(*nr, value) || nr->objects[value].typ != oknote) return;
    Tnotedata &neighbour = nr->objects[value].note;
    if (left) neighbour.b_rt = static_cast<uint8_t>(n);
    else neighbour.b_lf = static_cast<uint8_t>(n);
}

} // namespace

void computechordstems(Tscore &score, const Tsession &session, uint16_t s, int32_t x, bool movelinks)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    Tobjectset chord;
    notesatxrecord(*r, x, chord);
    layoutchord(score, session, s, chord, movelinks);
}


namespace {

inline void laynote(Tstaverecord &r, int i, const Tchordplacement &place, uint8_t dir, int ls, bool stubs);

// A note of a stave by its x and its index.
struct Tnoteat {
    int32_t x;
    int i;
    bool operator<(const Tnoteat &o) const { return x != o.x ? x < o.x : i < o.i; }
};

// Lays out, links kept, each chord of stave s that wanted(notes, count)
// picks, in order of x: the chords stavechords finds, found without a set
// for each, and a chord of one note laid out directly. With clear every
// note's layout is cleared first, as clearnotecaches clears it.
template <bool clear, typename Pick>
void layoutstavechords(Tscore &score, const Tsession &session, uint16_t s, Pick wanted)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    Tnoteat notes[objectslots];
    int count = 0;
    const int last = lastobject(*r);
    for (int i = 1; i <= last; ++i) {
        Tobjectrecord &o = r->objects[i];
        if (o.typ != oknote) continue;
        if (clear) {
            o.note.stemendx = 0;
            o.note.stemendy = 0;
            o.note.validated = false;
        }
        if (!o.note.rest) notes[count++] = {o.x, i};
    }
    // A laid-out stave is mostly in order of x already.
    if (!std::is_sorted(notes, notes + count)) std::sort(notes, notes + count);
    const int ls = stavespacing(score, s);
    const bool stubs = !rendertobitmap && session.editmode != empreview;
    for (int k = 0; k < count;) {
        int e = k + 1;
        while (e < count && notes[e].x == notes[k].x) ++e;
        if (wanted(notes + k, e - k)) {
            if (e == k + 1) {
                Tobjectrecord &o = r->objects[notes[k].i];
                const uint8_t dir = stemdirection(o.note);
                laynote(*r, notes[k].i, placelonenote(*r, ls, o, dir), dir, ls, stubs);
                o.note.validated = true;
            } else {
                Tobjectset chord;
                for (int j = k; j < e; ++j) chord.set(size_t(notes[j].i));
                layoutchord(score, session, s, chord, false);
            }
        }
        k = e;
    }
}

} // namespace

void computestavechords(Tscore &score, const Tsession &session, uint16_t s, int32_t fromx, int32_t tox)
{
    layoutstavechords<false>(score, session, s,
                             [fromx, tox](const Tnoteat *notes, int) { return notes->x >= fromx && notes->x <= tox; });
}

void layoutheadedchords(Tscore &score, const Tsession &session, uint16_t s)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    layoutstavechords<true>(score, session, s, [r](const Tnoteat *notes, int count) {
        for (int j = 0; j < count; ++j)
            if (r->objects[notes[j].i].note.nsize == 0) return true;
        return false;
    });
}

namespace {

// Stores the layout of note i of stave record r placed as place.
inline void laynote(Tstaverecord &r, int i, const Tchordplacement &place, uint8_t dir, int ls, bool stubs)
{
    Tobjectrecord &o = r.objects[i];
    Tnotedata &n = o.note;
    o.y = r.sy - 4 * n.p;
    int v = 0;
    if (n.head == 5) v = dir == 0 ? -ls : ls;
    int up, down;
    sideoffsets(n, up, down);
    n.stemstartx = o.x + (dir == 0 ? up : dir == 1 ? down : 0) + place.stemadjust;
    n.stemstarty = o.y + v;

    double length;
    // Only a shortened stem has a length in thirds: the others need no rounding.
    bool whole = true;
    if (n.nsize == 0) {
        length = n.linc + 7;
        if ((dir == 1 && n.p > 7) || (dir == 0 && n.p < -7)) length = std::abs(n.p) + n.linc;
        if (!n.xautosh && n.d <= 7 && ((dir == 0 && n.p > 0) || (dir == 1 && n.p < 0))) {
            length = shortstemlength(n.p, false);
            whole = false;
        }
    } else if (n.nsize == 1 || n.nsize == 5) {
        length = n.linc + 4;
    } else {
        length = 7;
    }
    if (dir == 1) length = -length;
    else if (dir != 0) length = 0;

    // Breves and semibreves have no stem: on screen a short stub shows
    // the stem side, on a printed page the stem ends at its base.
    n.stemstub = n.d <= 1 && stubs;
    n.stemendx = n.stemstartx;
    if (n.stemstub) n.stemendy = n.stemstarty + (dir == 0 ? -16 : dir == 1 ? 16 : 0);
    else if (n.d <= 1) n.stemendy = n.stemstarty;
    else n.stemendy = n.stemstarty - static_cast<int32_t>(whole ? int64_t(4 * length) : roundeven(4 * length));

    n.headx = static_cast<int16_t>(place.headx);
    n.dotx = place.dotx;
    n.doty = place.doty;
    n.stemendnote = place.stemend;
    n.showtail = place.stemend && dir <= 1; // the note that draws the tail takes the beams
    n.stemstartnote = place.stemstart;
    n.wrongside = place.headmoved;
}

} // namespace

void layoutchord(Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &chord, bool movelinks)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r || chord.none()) return;
    const int ls = stavespacing(score, s);
    const bool stubs = !rendertobitmap && session.editmode != empreview;

    // A chord of one note moves no links and has no inner notes.
    if (const int i = onlymember(chord); i >= 0) {
        if (!validindex(*r, i)) return;
        const uint8_t dir = stemdirection(r->objects[i].note);
        laynote(*r, i, placelonenote(*r, ls, r->objects[i], dir), dir, ls, stubs);
        r->objects[i].note.validated = true;
        return;
    }

    // Only a layout that moves links needs to know who holds them.
    const Tbeamholders holders = movelinks ? chordbeamholders(score, s, chord) : Tbeamholders{};
    int32_t maxdotx = INT32_MIN;
    for (int i = firstmember(chord); i < 256; i = nextmember(chord, i)) {
        if (!chord[i] || !validindex(*r, i)) continue;
        const Tchordplacement place = placenote(score, s, *r, ls, i, chord, false);
        const uint8_t dir = stemdirection(r->objects[i].note);

        if (movelinks && place.stemend && dir <= 1) {
            if (holders.leftnote[dir] != 0 && holders.leftnote[dir] != i) movebeamlink(score, s, holders.leftnote[dir], i, true);
            if (holders.rightnote[dir] != 0 && holders.rightnote[dir] != i)
                movebeamlink(score, s, holders.rightnote[dir], i, false);
        }
        laynote(*r, i, place, dir, ls, stubs);
        maxdotx = std::max(maxdotx, place.dotx);
    }

    // Inner notes draw their stem only as far as the outer head.
    int upouter = 0, downouter = 0;
    for (int i = firstmember(chord); i < 256; i = nextmember(chord, i)) {
        if (!chord[i] || !validindex(*r, i)) continue;
        const Tobjectrecord &o = r->objects[i];
        const uint8_t dir = stemdirection(o.note);
        if (dir == 0 && (upouter == 0 || o.y < r->objects[upouter].y)) upouter = i;
        if (dir == 1 && (downouter == 0 || o.y > r->objects[downouter].y)) downouter = i;
    }
    for (int i = firstmember(chord); i < 256; i = nextmember(chord, i)) {
        if (!chord[i] || !validindex(*r, i)) continue;
        Tnotedata &n = r->objects[i].note;
        const uint8_t dir = stemdirection(n);
        if (dir == 0 && i != upouter) n.stemendy = r->objects[upouter].y;
        if (dir == 1 && i != downouter) n.stemendy = r->objects[downouter].y;
        n.validated = true;
        n.dotx = maxdotx;
    }
}

void invalidatechordstems(Tscore &score, uint16_t s, int32_t x)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    Tobjectset chord;
    notesatxrecord(*r, x, chord);
    for (int i = firstmember(chord); i < 256; i = nextmember(chord, i))
        if (chord[i] && validindex(*r, i)) r->objects[i].note.validated = false;
}

} // namespace sv
