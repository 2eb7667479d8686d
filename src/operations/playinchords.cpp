/*
 * Turns a set of MIDI pitches into note and accidental objects at one x. splitchordtostaves
 * decides which pitches go to stave s and which to s + 1, and enterchordnotes then treats each
 * stave by itself: it spells the pitches from the clef, the key and the signs already in the bar,
 * checks the room, appends the objects, and only then links, arranges and compacts. All spelling
 * is done before the first append, so the chord's own new accidentals cannot change how its other
 * notes are spelt. The append helpers test no limit themselves and depend on that room check.
 */
#include "operations/playinchords.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/pitch.h"
#include "model/stavelookups.h"
#include "model/stavewalk.h"
#include "operations/accidentals.h"

#include <array>
#include <cmath>

namespace sv {

namespace {

// Position 0 lies at sy and positive positions lie above it, at a smaller y. With a spacing of 5,
// position 3 gives 15 / 2 = 7, so sy - 7, and position -3 gives sy + 7.
int32_t positiony(const Tstaverecord &r, int p)
{
    // Truncated toward zero, as the enharmonic change places notes.
    return r.sy - (linespacing[r.size < 3 ? r.size : 0] * p) / 2;
}

void appendchordnote(Tscore &score, uint16_t s, int32_t x, int8_t p, uint8_t stem, uint8_t duration, int pitch)
{
    Tstaverecord &r = *score.staves[s];
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectrecord(o);
    o.typ = oknote;
    o.x = int16_t(x);
    o.note.d = duration;
    o.note.p = p;
    o.note.s = stem;
    o.note.m = float(pitch);
    o.note.naccid = int8_t(naccidnone);
    o.y = positiony(r, p);
}

void appendchordaccidental(Tscore &score, uint16_t s, int32_t x, int8_t p, int8_t code)
{
    Tstaverecord &r = *score.staves[s];
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectrecord(o);
    o.typ = okaccidental;
    o.x = int16_t(x);
    o.acc.ap = p;
    o.acc.atyp = code;
    o.y = positiony(r, p);
}

} // namespace

// Tries three spellings in turn and takes the first that sounds the pitch: no sign, then code 0,
// then one semitone towards the side of the key. Within a try the lowest position wins. When all
// three fail, found stays false and the caller must leave the pitch out.
Tspelling spellmidipitch(const Tscore &score, int pitch, uint16_t s, int32_t x, uint8_t clef, int8_t key)
{
    std::array<int, 61> bar;
    bar.fill(1000); // no accidental at the position
    const Tstaverecord &r = *score.staves[s];
    // Walks backwards, so the first sign met on a position is the latest one; the 1000 test keeps
    // earlier signs from replacing it.
    for (int k = lastobject(r); k >= 1; --k) {
        const Tobjectrecord &o = r.objects[k];
        // Music right of the cursor is not part of the bar so far.
        if (o.x > x + 2) continue;
        if (o.typ == okkeysig || o.typ == okbarline) break;
        // The sign nearest the cursor on its line is the one in force.
        if (o.typ == okaccidental && o.acc.ap >= -30 && o.acc.ap <= 30 && bar[size_t(o.acc.ap + 30)] == 1000)
            bar[size_t(o.acc.ap + 30)] = o.acc.atyp;
    }
    auto pitchat = [&](int p, int8_t ks, uint8_t kind) {
        return int(std::lround(pitchtomidinote(int8_t(p), clef, ks, kind, 0, 0)));
    };
    Tspelling result;
    auto first = [&](auto test, int8_t code) {
        for (int p = -30; p <= 30; ++p)
            if (test(p)) {
                result = {true, int8_t(p), code};
                return true;
            }
        return false;
    };
    // Where the bar has a sign on the position, that sign replaces the key's effect; its code is
    // passed on offset by 16, so -1 goes as 15.
    if (first([&](int p) {
            const int a = bar[size_t(p + 30)];
            return (a == 1000 ? pitchat(p, key, 0) : pitchat(p, key, uint8_t(a + 16))) == pitch;
        }, 127))
        return result;
    if (first([&](int p) { return pitchat(p, 0, 0) == pitch; }, 0)) return result;
    // In a key without flats or sharps, pitch 61 is written on the position that sounds 60 with
    // code 1; in a key with flats it would be one that sounds 62 with code -1.
    if (key < 0) first([&](int p) { return pitchat(p, key, 0) - 1 == pitch; }, -1);
    else first([&](int p) { return pitchat(p, key, 0) + 1 == pitch; }, 1);
    return result;
}

// Gives fewer than n when the set holds fewer, and an empty set for n of 0 or less.
Tpitchset highestpitches(const Tpitchset &set, int n)
{
    Tpitchset top;
    for (int k = 255; k >= 1 && n > 0; --k)
        if (set.test(size_t(k))) {
            top.set(size_t(k));
            --n;
        }
    return top;
}

// The note farthest from the middle position decides: 4 and -2 give 1, 1 and -5 give 0. On equal
// distances the side with more notes wins, and a tie there gives 1. No indices give 0.
uint8_t chordstemdirection(const Tscore &score, uint16_t s, const std::vector<int> &indices)
{
    const Tstaverecord &r = *score.staves[s];
    int hi = -1000, lo = 1000, above = 0, below = 0;
    for (int k : indices) {
        const int p = r.objects[k].note.p;
        hi = std::max(hi, p);
        lo = std::min(lo, p);
        above += p > 0;
        below += p < 0;
    }
    if (indices.empty()) return 0;
    if (hi == lo) return hi >= 0 ? 1 : 0;
    if (hi > -lo) return 1;
    if (hi < -lo) return 0;
    return above >= below ? 1 : 0;
}

// An empty set, a missing stave or one whose stype is not 0 returns true with nothing written,
// since false is kept for a chord that lacks room.
bool enterchordnotes(Tscore &score, const Tsession &session, uint16_t s, int32_t x, const Tpitchset &set, uint8_t stem, uint8_t duration)
{
    if (set.none() || !isstave(score, s) || score.staves[s]->stype != 0) return true;
    Tstaverecord &r = *score.staves[s];
    const int8_t key = keysigat(score, s, x).ks;
    const uint8_t clef = clefat(score, s, x).clef;
    const int n = int(set.count());
    // Spelt first: a chord that does not fit is left out whole.
    std::vector<std::pair<int, Tspelling>> spelt;
    int objects = 0;
    for (int k = 0; k < 256; ++k) {
        if (!set.test(size_t(k))) continue;
        const Tspelling sp = spellmidipitch(score, k, s, x, clef, key);
        if (!sp.found) continue; // no position spells it
        spelt.push_back({k, sp});
        // Must match what the loop below appends: a single pitch in the parts setting with a sign
        // takes three objects, two notes and the accidental.
        objects += (stem == playinstemparts && n == 1 ? 2 : 1) + (sp.accidental != 127);
    }
    if (r.nobj + objects > maxobjects) return false;
    const int firstnew = r.nobj + 1;
    int i = 0;
    for (const auto &[pitch, sp] : spelt) {
        if (stem == playinstemparts) {
            if (n == 1) {
                appendchordnote(score, s, x, sp.position, 0, duration, pitch);
                appendchordnote(score, s, x, sp.position, 1, duration, pitch);
            } else if (n == 2) {
                appendchordnote(score, s, x, sp.position, i == 0 ? 1 : 0, duration, pitch);
            } else {
                // The pitches come in ascending order, so the lower half gets stems down. Of five,
                // the lowest two point down and the other three up.
                appendchordnote(score, s, x, sp.position, i < n / 2 ? 1 : 0, duration, pitch);
            }
        } else {
            appendchordnote(score, s, x, sp.position, stem, duration, pitch);
        }
        if (sp.accidental != 127) {
            // The accidental is appended straight after its note, so its number is known before it
            // exists; the link has to be set while nobj is still the note.
            r.objects[r.nobj].note.nalink = uint8_t(r.nobj + 1);
            appendchordaccidental(score, s, x, sp.position, sp.accidental);
        }
        ++i;
    }
    // Until here the notes carry the setting 3 as their stem value. The direction needs the whole
    // chord, so it is found once all notes stand on the stave.
    if (stem == playinstemauto) {
        std::vector<int> notes;
        for (int k = firstnew; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote) notes.push_back(k);
        const uint8_t dir = chordstemdirection(score, s, notes);
        for (int k : notes) r.objects[k].note.s = dir;
    }
    linkaccidentals(score, s);
    arrangechordaccidentals(score, s, x);
    // Compacting comes last because the object numbers gathered above hold only while the objects
    // stay where they were appended.
    compactstave(score, session, s, true);
    return true;
}

// Each half is entered in the parts setting, which writes a lone pitch twice, with stems up and
// down. Three pitches thus give four notes: the top one doubled on s, the other two on s + 1. Any
// other number of pitches stays on s with the caller's stem setting.
int splitchordtostaves(Tscore &score, const Tsession &session, uint16_t s, int32_t x, const Tpitchset &set, uint8_t stem, uint8_t duration)
{
    const int n = int(set.count());
    Tpitchset upper, lower;
    switch (n) {
    case 2:
        // Two pitches are divided at 60, not by rank: 48 and 64 part, while 64 and 67 both go to s
        // and leave an empty set for s + 1.
        for (int k = 1; k < 256; ++k)
            if (set.test(size_t(k))) (k >= 60 ? upper : lower).set(size_t(k));
        break;
    case 3:
        upper = highestpitches(set, 1);
        lower = set & ~upper;
        break;
    case 4:
        upper = highestpitches(set, 2);
        lower = set & ~upper;
        break;
    default:
        enterchordnotes(score, session, s, x, set, stem, duration);
        return 1;
    }
    enterchordnotes(score, session, s, x, upper, playinstemparts, duration);
    enterchordnotes(score, session, uint16_t(s + 1), x, lower, playinstemparts, duration);
    return 2;
}


} // namespace sv
