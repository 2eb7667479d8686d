#include "operations/playinchords.h"

#include "model/compact.h"
#include "model/pitch.h"
#include "model/stavelookups.h"
#include "model/stavewalk.h"
#include "operations/accidentals.h"
#include "services/rounding.h"

#include <algorithm>
#include <array>

namespace sv {

namespace {

Tstaverecord *stavep(int s) { return s >= 1 && s <= stavecount ? staves[s].get() : nullptr; }

int32_t positiony(const Tstaverecord &r, int position)
{
    return r.sy - linespacing[std::min<int>(r.size, 2)] * position / 2;
}

int roundedpitch(int position, uint8_t clef, int8_t key, uint8_t kind)
{
    return int(roundeven(pitchtomidinote(int8_t(position), clef, key, kind, 0, 0)));
}

} // namespace

bool spellmidipitch(int pitch, uint16_t s, int32_t x, uint8_t clef, int8_t key, int &position,
                    int8_t &accidental)
{
    // The accidentals of the bar up to x; the one nearest the bar's start
    // counts at its position.
    std::array<uint8_t, 61> inbar{};
    if (const Tstaverecord *r = stavep(s))
        for (int i = lastobject(*r); i >= 1; --i) {
            const Tobjectrecord &o = r->objects[i];
            if (o.x > x + 2) continue;
            if (o.typ == okkeysig || o.typ == okbarline) break;
            if (o.typ == okaccidental && o.acc.ap >= -30 && o.acc.ap <= 30)
                inbar[std::size_t(o.acc.ap + 30)] = uint8_t(o.acc.atyp + 16);
        }
    for (int p = -30; p <= 30; ++p) {
        const uint8_t kind = inbar[std::size_t(p + 30)];
        const int barpitch = kind ? roundedpitch(p, clef, key, kind) : roundedpitch(p, clef, key, 0);
        if (barpitch == pitch) {
            position = p;
            accidental = 127;
            return true;
        }
    }
    for (int p = -30; p <= 30; ++p)
        if (roundedpitch(p, clef, 0, 0) == pitch) {
            position = p;
            accidental = 0;
            return true;
        }
    for (int p = -30; p <= 30; ++p) {
        const int keypitch = roundedpitch(p, clef, key, 0);
        if (key < 0 ? keypitch - 1 == pitch : keypitch + 1 == pitch) {
            position = p;
            accidental = key < 0 ? -1 : 1;
            return true;
        }
    }
    return false;
}

Tpitchset highestpitches(const Tpitchset &set, int n)
{
    Tpitchset out;
    for (int p = 255; p >= 1 && n > 0; --p)
        if (set.test(std::size_t(p))) {
            out.set(std::size_t(p));
            --n;
        }
    return out;
}

uint8_t playin::chordstemdirection(uint16_t s, const std::vector<int> &indices)
{
    const Tstaverecord *r = stavep(s);
    if (!r || indices.empty()) return 0;
    int hi = -128, lo = 127, above = 0, below = 0;
    for (int k : indices) {
        const int p = r->objects[k].note.p;
        hi = std::max(hi, p);
        lo = std::min(lo, p);
        above += p > 0;
        below += p < 0;
    }
    if (hi == lo) return hi >= 0 ? 1 : 0;
    if (hi > -lo) return 1;
    if (hi < -lo) return 0;
    return above >= below ? 1 : 0;
}

bool appendchordnote(uint16_t s, int32_t x, int position, uint8_t stem, uint8_t duration, int pitch)
{
    Tstaverecord *r = stavep(s);
    if (!r || r->nobj >= maxobjects) return false;
    Tobjectrecord &o = r->objects[++r->nobj];
    initobjectrecord(o);
    o.typ = oknote;
    o.x = int16_t(x);
    o.y = positiony(*r, position);
    o.note.d = duration;
    o.note.p = int8_t(position);
    o.note.s = stem;
    o.note.m = float(pitch);
    return true;
}

bool appendchordaccidental(uint16_t s, int32_t x, int position, int8_t code)
{
    Tstaverecord *r = stavep(s);
    if (!r || r->nobj >= maxobjects) return false;
    Tobjectrecord &o = r->objects[++r->nobj];
    initobjectrecord(o);
    o.typ = okaccidental;
    o.x = int16_t(x);
    o.y = positiony(*r, position);
    o.acc.ap = int8_t(position);
    o.acc.atyp = code;
    return true;
}

void enterchordnotes(uint16_t s, int32_t x, const Tpitchset &set, uint8_t stem, uint8_t duration)
{
    Tstaverecord *r = stavep(s);
    if (!r || set.none() || r->stype != 0) return;
    const int8_t key = keysigat(s, x).ks;
    const uint8_t clef = clefat(s, x).clef;
    const int firstnew = r->nobj + 1;
    const int n = int(set.count());
    int i = 0;
    for (int pitch = 0; pitch < 256; ++pitch) {
        if (!set.test(std::size_t(pitch))) continue;
        const int done = i++;
        int position = 0;
        int8_t code = 127;
        // A pitch no position can spell is left out.
        if (!spellmidipitch(pitch, s, x, clef, key, position, code)) continue;
        std::vector<uint8_t> stems;
        if (stem == psparts) {
            if (n == 1) stems = {0, 1};
            else if (n == 2) stems = {uint8_t(done == 0 ? 1 : 0)};
            else stems = {uint8_t(done < n / 2 ? 1 : 0)};
        } else {
            stems = {stem};
        }
        // Room for the notes and the accidental, else the chord stops here.
        if (r->nobj + int(stems.size()) + (code != 127) > maxobjects) break;
        for (uint8_t st : stems) appendchordnote(s, x, position, st, duration, pitch);
        if (code != 127) {
            r->objects[r->nobj].note.nalink = uint8_t(r->nobj + 1);
            appendchordaccidental(s, x, position, code);
        }
    }
    if (stem == psbyposition) {
        std::vector<int> notes;
        for (int k = firstnew; k <= r->nobj; ++k)
            if (r->objects[k].typ == oknote) notes.push_back(k);
        const uint8_t direction = playin::chordstemdirection(s, notes);
        for (int k : notes) r->objects[k].note.s = direction;
    }
    linkaccidentals(s);
    arrangechordaccidentals(s, x);
    compactstave(s, true);
}

int splitchordtostaves(uint16_t s, int32_t x, const Tpitchset &set, uint8_t stem, uint8_t duration)
{
    Tpitchset upper, lower;
    switch (set.count()) {
    case 2:
        for (int p = 1; p < 256; ++p)
            if (set.test(std::size_t(p))) (p >= 60 ? upper : lower).set(std::size_t(p));
        break;
    case 3: upper = highestpitches(set, 1); break;
    case 4: upper = highestpitches(set, 2); break;
    default: enterchordnotes(s, x, set, stem, duration); return 1;
    }
    if (set.count() != 2) lower = set & ~upper;
    enterchordnotes(s, x, upper, psparts, duration);
    enterchordnotes(uint16_t(s + 1), x, lower, psparts, duration);
    return 2;
}

} // namespace sv
