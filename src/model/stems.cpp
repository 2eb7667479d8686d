/*
 * Chooses stem directions for a stave and answers questions about its chords. optimisenotestems
 * works on a copy of the record in three passes, beamed groups, then chords, then single notes,
 * and a shrinking set of remaining notes keeps a later pass off what an earlier one has settled.
 * The copy then replaces the record and the ties are turned to suit the new stems. A chord here
 * mostly means the notes at one x with the same stem value, so changing a stem also changes which
 * chord a note belongs to.
 */
#include "model/stems.h"

#include "model/chordsets.h"
#include "model/extents.h"
#include "model/score.h"
#include "model/timegrid.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace sv {

namespace {

const Tstaverecord *stavefor(const Tscore &score, uint16_t s) { return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr; }

bool isplainnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

bool issmall(const Tnotedata &n) { return n.nsize == 1 || n.nsize == 5; }

// The gate for slot numbers taken from links: null for 0, a slot past the last object, a rest or
// any other object, so callers can follow a link without testing it first.
const Tnotedata *noteof(const Tstaverecord &r, int k)
{
    if (k < 1 || k > lastobject(r) || !isplainnote(r.objects[k])) return nullptr;
    return &r.objects[k].note;
}

// Notes at k's x with k's stem: k's chord in k's voice.
Tobjectset chordof(const Tstaverecord &r, int k)
{
    // Stays empty when k is not a plain note; chordtremolobars and chordtailnote then return 0.
    Tobjectset set;
    if (const Tnotedata *n = noteof(r, k)) notesatxstemrecord(r, r.objects[k].x, n->s, set);
    return set;
}

// Members that are not plain notes are passed over. When none is left the result is false and hi
// and lo hold only their starting values, so they must not be used.
bool extremes(const Tstaverecord &r, const Tobjectset &set, int &hi, int &lo)
{
    hi = INT_MIN;
    lo = INT_MAX;
    for (int i = 1; i <= lastobject(r); ++i)
        if (set[i] && isplainnote(r.objects[i])) {
            hi = std::max<int>(hi, r.objects[i].note.p);
            lo = std::min<int>(lo, r.objects[i].note.p);
        }
    return hi != INT_MIN;
}

// The note farther from position 0 decides, and a draw goes down. With hi 3 and lo -5, 3 >= 5
// fails and the stem is up; with hi 4 and lo -4 it is down.
uint8_t directionof(int hi, int lo) { return hi >= -lo ? 1 : 0; }

// Every note joined to k by beam links on this stave, with their chords.
Tobjectset beamconnected(const Tstaverecord &r, int k)
{
    Tobjectset reached;
    std::vector<int> todo{k};
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const Tnotedata *n = noteof(r, i);
        if (!n || reached[i]) continue;
        const Tobjectset chord = chordof(r, i);
        reached |= chord;
        for (int j = 1; j <= lastobject(r); ++j) {
            if (!chord[j]) continue;
            const Tnotedata &m = r.objects[j].note;
            // Left and right links have their own flags for crossing to another stave. A flagged
            // link is not followed, because its number is no slot of this record.
            if (m.b_lf && !m.b_bup && !m.b_bdn) todo.push_back(m.b_lf);
            if (m.b_rt && !m.boup && !m.bodn) todo.push_back(m.b_rt);
        }
    }
    return reached;
}

// Sets the stem of every member outside `small`; returns the changes.
int setstems(Tstaverecord &r, const Tobjectset &members, const Tobjectset &small, uint8_t stem)
{
    int changed = 0;
    for (int i = 1; i <= lastobject(r); ++i)
        if (members[i] && !small[i] && isplainnote(r.objects[i]) && r.objects[i].note.s != stem) {
            r.objects[i].note.s = stem;
            ++changed;
        }
    return changed;
}

} // namespace

void smallnoteset(const Tstaverecord &r, Tobjectset &out)
{
    out.reset();
    // Only the type is tested, so small rests enter the set too.
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == oknote && issmall(r.objects[i].note)) out.set(i);
}

// Steps from chord to chord along the left links, which any chord member may carry. When no member
// leads further left, the first one with a right link is the start: with chords at slots 2, 5 and
// 9 beamed in a row, 9 leads to 5, then to 2. A left link that names no plain note counts as no
// link. The result is also -1 when k itself is no plain note.
int beamgroupstart(const Tstaverecord &r, int k)
{
    std::vector<bool> met(objectslots, false);
    int current = k;
    // noteof comes first because it also proves that current is a valid index for met.
    while (noteof(r, current) && !met[current]) {
        met[current] = true;
        const Tobjectset chord = chordof(r, current);
        int left = 0, start = 0;
        for (int i = 1; i <= lastobject(r) && !left; ++i) {
            if (!chord[i]) continue;
            const Tnotedata &n = r.objects[i].note;
            if (n.b_bup || n.b_bdn) return -1;
            if (n.b_lf && noteof(r, n.b_lf))
                left = n.b_lf;
            else if (n.b_rt && !start)
                start = i;
        }
        if (!left) return start;
        current = left;
    }
    // A chain that runs round in a loop has no start.
    return -1;
}

uint8_t beamgroupstems(const Tstaverecord &r, int k, Tobjectset &group)
{
    group.reset();
    const int first = beamgroupstart(r, k);
    if (first < 0) return 0;
    if (first == 0) {
        group = chordof(r, k);
        return 0;
    }
    const uint8_t stem = r.objects[first].note.s;
    std::vector<Tobjectset> chords;
    Tobjectset all;
    int current = first;
    for (;;) {
        const Tnotedata &n = r.objects[current].note;
        // group is filled only after all checks, so each return from here on leaves it empty,
        // which tells optimisenotestems to keep these stems.
        if (n.boup || n.bodn || n.s != stem || n.splitmark) return 0;
        const Tobjectset chord = chordof(r, current);
        if ((all & chord).any()) return 0; // a loop
        all |= chord;
        chords.push_back(chord);
        // The group also ends at a right link that does not name a plain note.
        if (n.b_rt == 0 || !noteof(r, n.b_rt)) break;
        current = n.b_rt;
    }
    // The walk tested only the notes that carry the links; this covers the other members of their
    // chords.
    for (int i = 1; i <= lastobject(r); ++i)
        if (all[i] && r.objects[i].note.splitmark) return 0;

    int down = 0, up = 0;
    // Each chord has one vote, whatever its number of notes. On a draw the extremes of the whole
    // group decide: single notes at 2 and -6 vote one down and one up, then 2 >= 6 fails and the
    // group goes up.
    for (const Tobjectset &c : chords) {
        int hi, lo;
        if (extremes(r, c, hi, lo)) (directionof(hi, lo) ? down : up)++;
    }
    group = all;
    if (down != up) return down > up ? 1 : 0;
    int hi, lo;
    extremes(r, all, hi, lo);
    return directionof(hi, lo);
}

uint8_t chordstemdirection(const Tstaverecord &r, const Tobjectset &set)
{
    int hi, lo;
    // A set without plain notes gives 0, the same value as up.
    return extremes(r, set, hi, lo) ? directionof(hi, lo) : 0;
}

uint8_t chordstemdirection(const Tscore &score, uint16_t s, const Tobjectset &set)
{
    const Tstaverecord *r = stavefor(score, s);
    return r ? chordstemdirection(*r, set) : 0;
}

int optimisenotestems(Tscore &score, uint16_t s, const Tobjectset &set)
{
    const Tstaverecord *source = stavefor(score, s);
    if (!source) return 0;
    collectstaveevents(score, s);
    // The edits go to a copy that later replaces the whole record, so anything written to the
    // stave in the score before then would be lost.
    auto work = std::make_unique<Tstaverecord>(*source);
    Tstaverecord &w = *work;
    const int n = lastobject(w);
    Tobjectset remaining = set;
    // optimisestemsrange passes a full set, so the bits past the last object are cleared here, and
    // then bit 0, which is no object.
    for (int i = n + 1; i < 256; ++i) remaining.reset(i);
    remaining.reset(0);
    Tobjectset small;
    smallnoteset(w, small);
    int changed = 0;

    // Beamed groups.
    for (int k = 1; k <= n; ++k) {
        if (!remaining[k]) continue;
        const Tobjectrecord &o = w.objects[k];
        // The last note of a beam has no right link and is passed over here; it is settled with
        // its group through a member that has one.
        if (!isplainnote(o) || o.note.d <= 3 || o.note.b_rt == 0) continue;
        Tobjectset group;
        const uint8_t stem = beamgroupstems(w, k, group);
        if (group.any()) {
            // A group turns as a whole, so one member in the caller's set is enough to change
            // members outside it.
            changed += setstems(w, group, small, stem);
            remaining &= ~group;
        } else {
            // A group left alone keeps its stems: its chords are no chords
            // or single notes of the later steps.
            remaining &= ~beamconnected(w, k);
        }
    }

    // Chords: runs of notes sharing one x.
    Tobjectset chord;
    // No real note is expected at this x, so the first one starts a new run, and finishchord does
    // nothing with the still empty chord.
    int32_t chordx = INT32_MIN;
    // Settles the run collected so far. A run of one note stays in remaining for the last pass,
    // while a run of two voices is taken out unchanged, so that pass cannot turn its notes one by
    // one.
    auto finishchord = [&] {
        if (chord.count() >= 2) {
            // Two voices at one x (stems set up and down) stay two voices.
            bool up = false, down = false;
            for (int i = 1; i <= n; ++i)
                if (chord[i] && !small[i]) {
                    up |= w.objects[i].note.s == 0;
                    down |= w.objects[i].note.s == 1;
                }
            // Small notes count towards the direction but are not turned themselves.
            if (!(up && down)) changed += setstems(w, chord, small, chordstemdirection(w, chord));
            remaining &= ~chord;
        }
        chord.reset();
    };
    for (int k = 1; k <= n; ++k) {
        if (!remaining[k]) continue;
        const Tobjectrecord &o = w.objects[k];
        if (!isplainnote(o) || o.note.splitmark) continue;
        if (o.x != chordx) {
            finishchord();
            chordx = o.x;
        }
        chord.set(k);
    }
    // The loop closes a run only when the next x begins, so the last run is closed here.
    finishchord();

    // Single notes.
    for (int k = 1; k <= n; ++k) {
        if (!remaining[k] || small[k]) continue;
        Tobjectrecord &o = w.objects[k];
        // Notes that still have a beam link were not settled as a group, and they keep their
        // stems.
        if (!isplainnote(o) || o.note.b_lf || o.note.b_rt || o.note.splitmark) continue;
        const uint8_t stem = o.note.p >= 0 ? 1 : 0;
        if (o.note.s != stem) {
            o.note.s = stem;
            ++changed;
        }
    }

    // Extents are computed from the new stems before the copy goes back; tiesfollowstems reads the
    // score, so it has to run after that.
    computestaveextents(score, w);
    *score.staves[s] = w;
    tiesfollowstems(score, s);
    return changed;
}

int optimisestemsrange(Tscore &score, uint16_t first, uint16_t last)
{
    int changed = 0;
    // The counter is wider than last, so a last of 65535 cannot make it wrap and run forever.
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        Tobjectset all;
        all.set();
        changed += optimisenotestems(score, uint16_t(s), all);
    }
    return changed;
}

void tiesfollowstems(Tscore &score, uint16_t s)
{
    if (!stavefor(score, s)) return;
    Tstaverecord &r = *score.staves[s];
    Tobjectset small;
    smallnoteset(r, small);
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (!isplainnote(o) || o.note.t_lf == 0 || small[k]) continue;
        // Only notes with the same stem value count, so a note alone in its voice qualifies even
        // beside a second voice.
        if (chordof(r, k).count() != 1) continue;
        if (o.note.s == 0) o.note.t_ov = false;
        else if (o.note.s == 1) o.note.t_ov = true;
    }
}

namespace {

// The lowest and highest position of the notes at k's x, any voice.
bool chordextremes(const Tscore &score, uint16_t s, int k, int &hi, int &lo)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r || !noteof(*r, k)) return false;
    Tobjectset set;
    notesatxrecord(*r, r->objects[k].x, set);
    return extremes(*r, set, hi, lo);
}

} // namespace

bool islowestofchord(const Tscore &score, uint16_t s, int k)
{
    int hi, lo;
    return chordextremes(score, s, k, hi, lo) && score.staves[s]->objects[k].note.p <= lo;
}

bool ishighestofchord(const Tscore &score, uint16_t s, int k)
{
    int hi, lo;
    return chordextremes(score, s, k, hi, lo) && score.staves[s]->objects[k].note.p >= hi;
}

// The lowest note of a chord gets stem 1, the highest 0, and those between go by position: at -4,
// 2 and 5 the stems are 1, 1 and 0. A lone note is its own lowest and gets 1. Chord extremes
// ignore the stems, so values already set in this loop do not alter later answers.
void splitstemlesschords(Tscore &score, uint16_t first, uint16_t last)
{
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            if (!isplainnote(o) || o.note.s != 2) continue;
            if (islowestofchord(score, uint16_t(s), k))
                o.note.s = 1;
            else
                o.note.s = !ishighestofchord(score, uint16_t(s), k) && o.note.p > 0 ? 1 : 0;
        }
    }
}

bool twopartsat(const Tscore &score, uint16_t s, int32_t x, bool withsmall)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return false;
    bool up = false, down = false;
    for (int k = 1; k <= lastobject(*r); ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (!isplainnote(o) || o.x != x || (!withsmall && issmall(o.note))) continue;
        // Stems of value 2 or 3 count for neither part.
        up |= o.note.s == 0;
        down |= o.note.s == 1;
    }
    return up && down;
}

int chordtremolobars(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    const Tobjectset chord = chordof(*r, k);
    int bars = 0;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tnotedata &n = r->objects[i].note;
        // A tremolo note without a beam link is ignored, and the largest bar count in the chord
        // wins.
        if (chord[i] && n.btrem && (n.b_lf || n.b_rt)) bars = std::max<int>(bars, n.tbars);
    }
    return bars;
}

int chordtailnote(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    const Tobjectset chord = chordof(*r, k);
    // With several such members the lowest slot is returned.
    for (int i = 1; i <= lastobject(*r); ++i)
        if (chord[i] && r->objects[i].note.showtail) return i;
    return 0;
}

} // namespace sv
