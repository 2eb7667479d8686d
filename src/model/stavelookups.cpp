/*
 * Looks up what is in force or present on a stave: clefs, key and time signatures, rests, notes by
 * pitch or voice, and the nearest object or stave. Lookups walk a stave's objects in stored order,
 * forwards for the first match and backwards for the last. Where a stave has no answer, some go on
 * to other systems, pairing staves by name and brace, and the rest return a default. Keys and time
 * signatures also travel packed in one integer, lowest byte first. A few setters change an object
 * that is already there; none inserts one.
 */
#include "model/stavelookups.h"

#include "model/compact.h"
#include "model/continuation.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/systems.h"
#include "services/library1.h"
#include "services/uihooks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace sv {

namespace {

const Tstaverecord *stavefor(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}
Tstaverecord *writablestave(Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

// A clef object holding clefnone does not count, so searches go on past it; setfirstclef, which
// tests the kind alone, does fill it in.
bool isclef(const Tobjectrecord &o) { return o.typ == okclef && o.clef.clef != clefnone; }

// Objects before which an opening key or time signature must stand.
bool endsopening(const Tobjectrecord &o)
{
    return o.typ == okbarline || o.typ == oknote || o.typ == okaccidental;
}

bool samepart(const Tstaverecord &a, const Tstaverecord &b)
{
    return uppertrimmed(a.sname.view()) == uppertrimmed(b.sname.view()) && a.brace == b.brace;
}

// The second byte holds the bottom number; 255 there is the default that timesigat passes in to
// recognise a stave without a signature.
bool found(uint32_t packed) { return ((packed >> 8) & 0xFF) != 255; }

// Indexed by key code + 7, each entry is the code one semitone higher: 0 sits at index 7 and
// becomes -5. The two tables are not exact inverses: -6 goes up to 1, but 1 comes down to 6.
constexpr int8_t semitoneup[15] = {0, 1, 2, 3, 4, 5, -6, -5, -4, -3, -2, -1, 0, 1, 2};
constexpr int8_t semitonedown[15] = {-2, -1, 0, 1, 2, 3, 4, 5, 6, -5, -4, -3, -2, -1, 0};

} // namespace

// ---- Rests

bool isfullbarrest(const Tscore &score, const Tnotedata &n)
{
    return n.rest && n.d == score.scoreoptions.fullbarrest && n.dots == 0;
}

bool objectisfullbarrest(const Tscore &score, const Tobjectrecord &o)
{
    return o.typ == oknote && isfullbarrest(score, o.note);
}

// A multirest is a symbol and not a note, so a test on oknote alone misses it; isrest and
// isbarrest cover both forms.
bool ismultirest(const Tobjectrecord &o) { return o.typ == oksymbol && o.sy == 137; }

bool isbarrest(const Tscore &score, const Tobjectrecord &o) { return ismultirest(o) || objectisfullbarrest(score, o); }

bool isrest(const Tobjectrecord &o) { return ismultirest(o) || (o.typ == oknote && o.note.rest); }

bool isnotenotrest(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

int32_t gracereach(const Tobjectrecord &note)
{
    // The note's own accidental stands between them and takes 15 more.
    return 25 + (note.note.nalink ? 15 : 0);
}

bool gracereaches(const Tobjectrecord &grace, const Tobjectrecord &note)
{
    // A grace note at 100 reaches a note at 125, or at 140 if that note has an accidental; one at
    // the same x is refused.
    return note.x != grace.x && note.x - grace.x <= gracereach(note);
}

// ---- Clefs

Tclefdata noclef()
{
    Tclefdata c{};
    c.clef = clefnone;
    return c;
}

Tclefdata firstclef(const Tscore &score, uint16_t s)
{
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = 1; i <= lastobject(*r); ++i)
            if (isclef(r->objects[i])) return r->objects[i].clef;
    return noclef();
}

Tclefdata lastclefinrecord(const Tstaverecord &r)
{
    for (int i = lastobject(r); i >= 1; --i)
        if (isclef(r.objects[i])) return r.objects[i].clef;
    return noclef();
}

Tclefdata lastclef(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    return r ? lastclefinrecord(*r) : noclef();
}

// The clef must stand strictly before x, so one at x itself is not yet in force. The scan takes
// the last match in stored order without comparing x values, and it does not fall back on an
// earlier system.
Tclefdata clefat(const Tscore &score, uint16_t s, int32_t x)
{
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = lastobject(*r); i >= 1; --i)
            if (isclef(r->objects[i]) && r->objects[i].x < x) return r->objects[i].clef;
    return noclef();
}

void setfirstclef(Tscore &score, uint16_t s, const Tclefdata &clef)
{
    Tstaverecord *r = writablestave(score, s);
    if (!r) return;
    // Stops at the first note, so a clef change later in the stave is never overwritten. If no
    // clef stands before that note, nothing changes.
    for (int i = 1; i <= lastobject(*r); ++i) {
        Tobjectrecord &o = r->objects[i];
        if (o.typ == oknote) return;
        if (o.typ == okclef) {
            o.clef.clef = clef.clef;
            o.clef.up8 = clef.up8;
            o.clef.dn8 = clef.dn8;
            o.clef.cspare = clef.cspare;
            o.clef.csize = 0;
            return;
        }
    }
}

// ---- Key signatures

Tkeyrecord keyrecordof(const Tobjectrecord &o) { return Tkeyrecord{o.keysig.ks, o.payload[1], o.payload[2]}; }

// The cast to uint8_t keeps a negative code out of the higher bytes: -3 is stored as 253, and
// unpackkey turns it back into -3.
uint32_t packkey(const Tkeyrecord &k) { return uint8_t(k.ks) | uint32_t(k.nat) << 8 | uint32_t(k.third) << 16; }

Tkeyrecord unpackkey(uint32_t packed)
{
    return Tkeyrecord{int8_t(packed & 0xFF), uint8_t(packed >> 8), uint8_t(packed >> 16)};
}

int8_t findstavekeysig(const Tscore &score, uint16_t s, int32_t &index)
{
    index = 0;
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            if (endsopening(o)) break;
            if (o.typ == okkeysig) {
                index = i;
                return o.keysig.ks;
            }
        }
    return 0;
}

int8_t stavekeysig(const Tscore &score, uint16_t s)
{
    int32_t index;
    return findstavekeysig(score, s, index);
}

// The last signature of the opening wins here, while findstavekeysig stops at the first: with
// codes 2 and then -1 this gives -1 and stavekeysig gives 2.
int8_t openingmusickey(const Tscore &score, uint16_t s)
{
    int8_t key = 0;
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            if (endsopening(o)) break;
            if (o.typ == okkeysig) key = o.keysig.ks;
        }
    return key;
}

// True means that there is no signature, and x is then left unset. Unlike in the other opening
// searches, a barline does not end this one.
bool findopeningkeysig(const Tscore &score, uint16_t s, int32_t &x)
{
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            if (o.typ == oknote || o.typ == okaccidental) break;
            if (o.typ == okkeysig) {
                x = o.x;
                return false;
            }
        }
    return true;
}

bool noopeningkeysig(const Tscore &score, uint16_t s)
{
    int32_t x;
    return findopeningkeysig(score, s, x);
}

void findlastkeysig(const Tscore &score, uint16_t s, int32_t &index, Tkeyrecord &key)
{
    // Cleared first, so a stave without a signature gives index 0 and key code 0.
    index = 0;
    key = Tkeyrecord{};
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = lastobject(*r); i >= 1; --i)
            if (r->objects[i].typ == okkeysig) {
                index = i;
                key = keyrecordof(r->objects[i]);
                return;
            }
}

int8_t lastkeysig(const Tscore &score, uint16_t s)
{
    int32_t index;
    Tkeyrecord key;
    findlastkeysig(score, s, index, key);
    return key.ks;
}

Tkeyrecord keysigat(const Tscore &score, uint16_t s, int32_t x)
{
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = lastobject(*r); i >= 1; --i)
            if (r->objects[i].typ == okkeysig && r->objects[i].x < x) return keyrecordof(r->objects[i]);
    return Tkeyrecord{};
}

void setfirstkeysig(Tscore &score, uint16_t s, int8_t keycode)
{
    Tstaverecord *r = writablestave(score, s);
    if (!r) return;
    for (int i = 1; i <= lastobject(*r); ++i) {
        Tobjectrecord &o = r->objects[i];
        if (o.typ == oknote) return;
        if (o.typ == okkeysig) {
            // Replaces the key code alone; the other two bytes that keyrecordof reads stay as they
            // were.
            o.keysig.ks = keycode;
            return;
        }
    }
}

uint8_t accidentalbefore(const Tscore &score, uint16_t s, int32_t x, int8_t p)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = lastobject(*r); i >= 1; --i) {
        const Tobjectrecord &o = r->objects[i];
        // Objects up to one unit right of x still count. Going backwards, the latest accidental of
        // this pitch wins, and a barline met before it cancels it.
        if (o.x > x + 1) continue;
        if (o.typ == okbarline) return 0;
        // The offset of 16 keeps an accidental of type 0 apart from the 0 that means none: type -1
        // gives 15, type 0 gives 16.
        if (o.typ == okaccidental && o.acc.ap == p) return uint8_t(o.acc.atyp + 16);
    }
    return 0;
}

int8_t transposekeycode(int8_t keycode, int32_t semitones)
{
    // Codes outside -7..7 would index past the tables, so they come back unchanged. The tables
    // stay within that range, so repeated steps are valid: 14 semitones from 0 make two steps, -5
    // and then 2.
    if (keycode < -7 || keycode > 7) return keycode;
    const int32_t steps = std::abs(semitones) % 12; // twelve steps come round again
    for (int32_t i = 0; i < steps; ++i)
        keycode = semitones > 0 ? semitoneup[keycode + 7] : semitonedown[keycode + 7];
    return keycode;
}

void transposekeysig(int32_t semitones, Tkeyrecord &out, const Tkeyrecord &in)
{
    out = in;
    out.ks = transposekeycode(in.ks, semitones);
}

int8_t stepkeycode(int8_t keycode, int32_t step)
{
    // Going past either end lands on the other end, and the excess is not carried over: 6 plus 3
    // gives -7.
    const int32_t k = keycode + step;
    if (k < -7) return 7;
    if (k > 7) return -7;
    return int8_t(k);
}

uint8_t accidentalsymbol(const Taccidentaldata &a)
{
    switch (a.atyp) {
    case -4: return 118;
    case -3: return 117;
    case -2: return 45;
    case -1: return a.asz ? 121 : 44;
    case 0: return a.asz ? 123 : 48;
    case 1: return a.asz ? 122 : 46;
    case 2: return 47;
    case 3: return 228;
    case 4: return 229;
    default: return 0;
    }
}

// The cast leaves the upper bytes 0, so keywidth gets the same packed form as from packkey with
// nat and third 0.
int32_t signedkeywidth(int8_t keycode) { return keywidth(uint8_t(keycode)); }

int32_t keysigwidth(const Tscore &score, uint16_t s, int32_t k, uint32_t newkey)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r || k < 1 || k > lastobject(*r) || r->objects[k].typ != okkeysig) return 0;
    const Tkeyrecord key = unpackkey(newkey);
    const int32_t c = key.ks;
    if (key.nat != 0 || c == 0) {
        // Starts as the new code, so without an earlier signature a change to 0 falls through to
        // keywidth.
        int32_t f = c;
        for (int i = k - 1; i >= 1; --i)
            if (r->objects[i].typ == okkeysig) {
                f = r->objects[i].keysig.ks;
                break;
            }
        if (c != 0 || f != 0) {
            int32_t g = std::abs(f);
            // Counts the signs to draw. On the same side the larger number covers both: 2 after 4
            // gives 4. On opposite sides they add up: 2 after -3 gives 5. A change to 0 after -3
            // keeps 3.
            if (c != 0) g = (c > 0) == (f > 0) ? std::max(std::abs(c), g) : g + std::abs(c);
            if (c <= 0) return symbolwidth(44) + 8 * g - 5;
            return symbolwidth(46) + 10 * g - 10;
        }
    }
    return keywidth(newkey);
}

// ---- Time signatures

uint32_t packtimesig(uint8_t top, uint8_t bot) { return uint32_t(bot) * 256 + top; }

uint32_t stavetimesig(const Tscore &score, uint16_t s, uint8_t top, uint8_t bot)
{
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            if (endsopening(o)) break;
            if (o.typ == oktimesig) return packedtimesignature(o);
        }
    return packtimesig(top, bot);
}

// The signature must stand strictly before x; INT32_MAX as x asks for the last one on the stave.
// top and bot are the fallback.
uint32_t timesigbeforeinrecord(const Tstaverecord &r, uint8_t top, uint8_t bot, int32_t x)
{
    for (int i = lastobject(r); i >= 1; --i)
        if (r.objects[i].typ == oktimesig && r.objects[i].x < x) return packedtimesignature(r.objects[i]);
    return packtimesig(top, bot);
}

uint32_t timesigbefore(const Tscore &score, uint16_t s, uint8_t top, uint8_t bot, int32_t x)
{
    const Tstaverecord *r = stavefor(score, s);
    return r ? timesigbeforeinrecord(*r, top, bot, x) : packtimesig(top, bot);
}

uint32_t timesigbystep(const Tscore &score, uint16_t s, int32_t n)
{
    int32_t t = s;
    // A top of 0 means none here. With n as the number of staves in a system, stave 8 and n = 3
    // try 8, 5 and 2 and then stop, whatever the real system borders are.
    uint32_t v = timesigbefore(score, s, 0, 0, INT32_MAX);
    // A step of 0 or less would never leave the stave.
    while ((v & 0xFF) == 0 && n > 0 && t - n > 0) {
        t -= n;
        v = timesigbefore(score, uint16_t(t), 0, 0, INT32_MAX);
    }
    return v;
}

uint32_t timesigat(const Tscore &score, const Tstavelinks &links, uint16_t s, int32_t x)
{
    if (!isstave(score, s)) return 0;
    auto lasttime = [&](uint16_t t) { return timesigbeforeinrecord(*score.staves[t], 255, 255, INT32_MAX); };
    // The stave itself is searched before x and the others as a whole. After it come the linked
    // predecessors, then earlier staves of the same part, then any earlier stave, the nearest
    // first; 0 means that none has a signature.
    uint32_t v = timesigbeforeinrecord(*score.staves[s], 255, 255, x);
    // Each step goes to an earlier system, so a chain is never longer than
    // the score.
    for (uint16_t p = found(v) ? 0 : links.predecessor(s); p != 0 && !found(v); p = links.predecessor(p))
        v = lasttime(p);
    if (found(v)) return v;

    const uint16_t first = firststaveofsystem(score, s);
    for (int t = first - 1; t >= 1; --t)
        if (samepart(*score.staves[t], *score.staves[s])) {
            v = lasttime(uint16_t(t));
            if (found(v)) return v;
        }
    for (int t = first - 1; t >= 1; --t) {
        v = lasttime(uint16_t(t));
        if (found(v)) return v;
    }
    return 0;
}

// Builds the links anew for each call; for several lookups, one Tstavelinks can be passed to the
// other overload.
uint32_t timesigat(const Tscore &score, uint16_t s, int32_t x) { return timesigat(score, Tstavelinks(score), s, x); }

bool iscompoundtime(uint32_t packed)
{
    const uint32_t top = packed & 0xFF;
    // Tops of 6, 9 and 12 are compound, 3 is not, and anything set above the low two bytes rules
    // it out.
    return (packed >> 16) == 0 && top % 3 == 0 && top != 3;
}

double crotchetsperbar(uint32_t packed)
{
    if ((packed >> 24) != 0) return 4.0;
    const uint32_t top = packed & 0xFF;
    const uint32_t bot = (packed >> 8) & 0xFF;
    // 6/8 gives 6 * 4 / 8 = 3 crotchets. A bottom of 0 is read as 1 to avoid dividing by zero.
    return top * 4.0 / (bot == 0 ? 1 : bot);
}

double tupletratio(uint16_t value)
{
    // Below 256 the high byte is 0 and would be a divisor of zero. A triplet is 2 * 256 + 3 = 515,
    // which gives 3 / 2 = 1.5.
    if (value < 256) return 1.0;
    return double(value & 0xFF) / double(value >> 8);
}

std::string tupletname(uint16_t value)
{
    const int shown = value & 0xFF;
    const int time = value >> 8;
    if (shown == 3 && time == 2) return "Triplets";
    if (shown == 5 && time == 4) return "Quintuplets";
    if (shown == 2 && time == 3) return "Duplets";
    return std::to_string(shown) + " in the time of " + std::to_string(time);
}

// ---- Notes at positions, nearest objects

namespace {

// Index of the first (or, backwards, the last) note of stave s, not a rest,
// that passes the test; 0 when none or s is not a stave.
template <typename Test>
int findnote(const Tscore &score, uint16_t s, bool backwards, Test test)
{
    const Tstaverecord *r = s >= 1 ? stavefor(score, s) : nullptr;
    if (!r) return 0;
    const int n = lastobject(*r);
    for (int j = 1; j <= n; ++j) {
        const int i = backwards ? n + 1 - j : j;
        if (isnotenotrest(r->objects[i]) && test(r->objects[i].note)) return i;
    }
    return 0;
}

} // namespace

int lastnoteatpitch(const Tscore &score, uint16_t s, int8_t p)
{
    return findnote(score, s, true, [p](const Tnotedata &n) { return n.p == p; });
}

int firstnoteatpitch(const Tscore &score, uint16_t s, int8_t p)
{
    return findnote(score, s, false, [p](const Tnotedata &n) { return n.p == p; });
}

int lastnoteinvoice(const Tscore &score, uint16_t s, uint8_t stem)
{
    return findnote(score, s, true, [stem](const Tnotedata &n) { return n.s == stem; });
}

namespace {

// The stave of the system holding stave `system` that carries s's part.
// Staves alike in name and brace (unnamed ones most of all: a choir, or a
// voice over a piano's left hand) pair up in their order in the system,
// so that the n-th goes on to the n-th; without an n-th, the first.
uint16_t partinsystem(const Tscore &score, uint16_t s, uint16_t system)
{
    uint16_t a, b;
    systemextent(score, s, a, b);
    int order = 0;
    // Counted before a and b are reused for the other system. If one like stave precedes s, order
    // is 1 and the second like stave there is returned; if there is just one, first is returned,
    // and 0 if none.
    for (uint16_t t = a; t < s; ++t)
        if (samepart(*score.staves[t], *score.staves[s])) ++order;
    systemextent(score, system, a, b);
    uint16_t first = 0;
    for (uint16_t t = a; t <= b; ++t) {
        if (!samepart(*score.staves[t], *score.staves[s])) continue;
        if (order-- == 0) return t;
        if (!first) first = t;
    }
    return first;
}

} // namespace

uint16_t prevsystemstave(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return 0;
    const uint16_t first = firststaveofsystem(score, s);
    // The stave just above this system belongs to the previous one, and any stave is enough to
    // name a system.
    return first > 1 ? partinsystem(score, s, uint16_t(first - 1)) : 0;
}

uint16_t nextsystemstave(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return 0;
    const uint16_t last = laststaveofsystem(score, s);
    return last < score.stavecount ? partinsystem(score, s, uint16_t(last + 1)) : 0;
}

uint8_t prevsystemhaspitch(const Tscore &score, uint16_t s, int8_t p)
{
    const uint16_t t = prevsystemstave(score, s);
    return t && lastnoteatpitch(score, t, p) ? 255 : 0;
}

void setprevsystemtie(Tscore &score, uint16_t s, int8_t p, uint8_t value)
{
    const uint16_t t = prevsystemstave(score, s);
    // Writes the right end of the tie alone, on the last note of that pitch; the note on stave s
    // is not touched.
    if (const int k = t ? lastnoteatpitch(score, t, p) : 0) score.staves[t]->objects[k].note.t_rt = value;
}

int nearestobjectx(const Tscore &score, int32_t x, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    int best = 0;
    int32_t distance = INT32_MAX;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const int32_t d = std::abs(r->objects[i].x - x);
        // The strict comparison keeps the earlier object when two are equally far. The result is
        // an index, not an x, and 0 if there is no object.
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

uint16_t nearestpagestave(Tscore &score, int32_t page, int32_t x, int32_t y)
{
    const uint16_t pg = uint16_t(std::clamp<int32_t>(page, 0, 65535));
    const uint16_t first = firststaveonpage(score, pg);
    const uint16_t last = laststaveonpage(score, pg);
    uint16_t best = 0;
    int64_t distance = INT64_MAX;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        const Tstaverecord &r = *score.staves[s];
        if (r.minx >= x) continue;
        // Adds the height difference to the distance by which x lies beyond the right end: with sy
        // 100 and maxx 500, the point (530, 120) scores 20 + 30 = 50.
        const int64_t d = std::abs(int64_t(y) - r.sy) + (x - std::min<int32_t>(r.maxx, x));
        if (d < distance) {
            distance = d;
            best = uint16_t(s);
        }
    }
    return isstave(score, best) ? best : first;
}

uint16_t nearestpagestave(Tscore &score, int32_t x, int32_t y)
{
    return nearestpagestave(score, uihooks().currentpage(), x, y);
}

bool systemhasnotes(const Tscore &score, uint16_t s)
{
    // Stops an empty score before a system is asked for. Rests count as notes below, since they
    // have the same kind.
    if (score.stavecount == 0) return false;
    uint16_t a, b;
    systemextent(score, s, a, b);
    for (uint16_t t = a; t <= b; ++t)
        if (stavehaskind(score, t, oknote)) return true;
    return false;
}

bool stavehaskind(const Tscore &score, uint16_t s, uint8_t kind)
{
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = 1; i <= lastobject(*r); ++i)
            if (r->objects[i].typ == kind) return true;
    return false;
}

int32_t uniformsystemsize(const Tscore &score)
{
    if (score.stavecount == 0) return -1;
    int32_t size = -1;
    for (uint32_t s = 1; s <= score.stavecount;) {
        uint16_t a, b;
        const int32_t n = systemextent(score, uint16_t(s), a, b);
        // Systems of 4, 4 and 3 staves give -1, as an empty score does. The wide counter lets s
        // step past b without wrapping.
        if (size >= 0 && n != size) return -1;
        size = n;
        s = uint32_t(b) + 1;
    }
    return size;
}

} // namespace sv
