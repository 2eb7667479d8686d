/*
 * Readies staves for playing: ties graces and ornaments to notes, marks notes under fermatas,
 * works out velocities, fills the tempo table and turns technique texts into instrument changes.
 * Much of this goes through Tplaystaves, which either edits the score itself or copies a stave at
 * its first change, so the same functions serve both. dynamicvelocities runs replicatedynamics
 * first, because marks meant for several staves must stand on them before levels are computed. The
 * gather and restore pairs at the end work on the score directly: they record how graces and
 * ornaments stand to their notes and put them back after the notes have moved.
 */
#include "operations/playbackprep.h"

#include "model/common.h"
#include "model/score.h"
#include "model/compact.h"
#include "model/continuation.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/tempo.h"
#include "model/systems.h"
#include "operations/glyphgeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace sv {

// Live mode: changeable hands out the score's own staves, so changes made through it land in the
// score.
Tplaystaves::Tplaystaves(Tscore &score, const Tsession &session) : score_(&score), live_(&score), session_(&session) {}

Tplaystaves::Tplaystaves(const Tscore &score, uint16_t first, uint16_t last) : score_(&score)
{
    // Staves count from 1, so slot 0 stays unused and a stave number serves as index.
    copies_.resize(size_t(score.stavecount) + 1);
    if (first < 1 || first > score.stavecount) return;
    last = std::min(last, score.stavecount);
    uint16_t a, b;
    // The range is widened to whole systems at both ends, because fermatas and dynamics on one
    // stave reach the others of its system.
    systemextent(score, last, a, b);
    from_ = firststaveofsystem(score, first);
    to_ = from_ >= 1 ? b : 0;
}

Tplaystaves::~Tplaystaves() = default;

bool Tplaystaves::isstave(uint16_t s) const { return s >= 1 && s <= score_->stavecount && score_->staves[s]; }

// Prefers the copy when there is one. The stave must exist. A reference taken before changeable
// makes the copy still points at the score's stave and does not show later changes.
const Tstaverecord &Tplaystaves::operator[](uint16_t s) const
{
    return s < copies_.size() && copies_[s] ? *copies_[s] : *score_->staves[s];
}

// The only way to a writable stave. Null means the stave is missing or lies outside the build's
// range, and callers skip it.
Tstaverecord *Tplaystaves::changeable(uint16_t s)
{
    if (live_) return s <= live_->stavecount ? live_->staves[s].get() : nullptr;
    if (s < 1 || s < from_ || s > to_ || !score_->staves[s]) return nullptr;
    // A stave is copied when the build first changes it; until then it is
    // read from the score, which holds the same.
    if (!copies_[s]) copies_[s] = std::make_unique<Tstaverecord>(*score_->staves[s]);
    return copies_[s].get();
}

size_t Tplaystaves::copycount() const
{
    return size_t(std::count_if(copies_.begin(), copies_.end(), [](const auto &c) { return c != nullptr; }));
}

uint8_t Tplaystaves::ornamentlink(uint16_t s, int k) const
{
    auto it = links.find({s, k});
    return it == links.end() ? 0 : it->second;
}


namespace {

constexpr uint8_t emphasisvelocity[8] = {0, 10, 30, 45, 10, 30, 45, 0};

bool inset(uint8_t v, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), int(v)) != set.end();
}

bool isnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

// Rests do not count, and of two notes equally near the first in object order wins. Returns 0 when
// the stave has no other note.
int nearestnote(const Tstaverecord &r, int32_t x, int exclude)
{
    int best = 0;
    int32_t bestd = INT32_MAX;
    for (int i = 1; i <= lastobject(r); ++i) {
        if (i == exclude || !isnote(r.objects[i])) continue;
        const int32_t d = std::abs(r.objects[i].x - x);
        if (d < bestd) bestd = d, best = i;
    }
    return best;
}

// Object numbers are stored in 8 bits. A second ornament for the same note replaces the first.
void link(Tplaystaves &w, uint16_t s, int note, int ornament) { w.links[{s, note}] = uint8_t(ornament); }

// Ties the small note to the next normal-sized one. Where notes of both stem directions share that
// column, it goes to the one with its own stem; otherwise to the column's first note.
void linkacciaccatura(Tplaystaves &w, uint16_t s, Tstaverecord &r, int a)
{
    Tobjectrecord &acc = r.objects[a];
    // Gives the note one of the sign numbers that isornamentsymbol also lists, chosen by stem.
    acc.sy = acc.note.s == 1 ? 92 : 91;
    int target = 0;
    for (int i = a + 1; i <= lastobject(r) && !target; ++i)
        if (isnote(r.objects[i]) && r.objects[i].note.nsize == 0) target = i;
    if (!target) return;
    const int32_t x = r.objects[target].x;
    int lowestup = 0, lowestdown = 0, lowest = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (!isnote(o) || o.x != x) continue;
        if (!lowest) lowest = i;
        if (o.note.s == 0 && !lowestup) lowestup = i;
        if (o.note.s == 1 && !lowestdown) lowestdown = i;
    }
    if (!lowestup || !lowestdown)
        link(w, s, lowest, a);
    else if (acc.note.s == 0)
        link(w, s, lowestup, a);
    else if (acc.note.s == 1)
        link(w, s, lowestdown, a);
}

void linkgracenote(Tplaystaves &w, uint16_t s, int g)
{
    const Tstaverecord &r = w[s];
    const Tobjectrecord &grace = r.objects[g];
    // A beamed group of small notes is played from its last note, which
    // leads the chain back through the left beam links.
    if (grace.note.b_rt) return;
    // The step count ends the walk should the left links form a loop. A link to anything but a
    // small note leaves the whole group untied.
    for (int k = grace.note.b_lf, steps = 0; k; k = r.objects[k].note.b_lf)
        if (k > lastobject(r) || ++steps > lastobject(r) || !isnote(r.objects[k]) || r.objects[k].note.nsize != 1)
            return;
    // A chord of small notes leads as one grace, through its last note.
    for (int i = 1; i <= lastobject(r); ++i)
        if (i != g && isnote(r.objects[i]) && r.objects[i].x == grace.x && (r.objects[i].note.nsize != 1 || i > g))
            return;
    const int i = gracetarget(r, g);
    if (i && gracereaches(grace, r.objects[i])) link(w, s, i, g);
}

int linkornamentsymbol(Tplaystaves &w, uint16_t s, int k)
{
    const int note = ornamentnote(w[s], k);
    if (note) link(w, s, note, k);
    return note ? 1 : 0;
}

// The type test comes first because sy indexes the velocity table only for symbols.
bool isdynamicorhairpin(const Tobjectrecord &o)
{
    return o.typ == okhairpin || (o.typ == oksymbol && dynamicvelocity[o.sy] > 0);
}

bool isuniforminstrument(int i) { return inset(uint8_t(i), {7, 11, 17, 20, 21, 23, 110}); }

} // namespace

// The normal-sized note a small note leads to: the next one, or a rest
// before it, in whose time the graces then sound; 0 when none.
int gracetarget(const Tstaverecord &r, int g)
{
    // Two parts in the column: a grace leads to the note of its own stem.
    const auto ofpart = [&r, g](int i) {
        const uint8_t stem = r.objects[g].note.s;
        // A stem value other than 0 or 1 names no part, so the note found first is kept.
        if ((stem != 0 && stem != 1) || r.objects[i].note.s == stem) return i;
        for (int j = 1; j <= lastobject(r); ++j) {
            const Tobjectrecord &o = r.objects[j];
            if (isnote(o) && o.note.nsize == 0 && o.x == r.objects[i].x && o.note.s == stem) return j;
        }
        return i;
    };
    for (int i = g + 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != oknote || o.note.nsize != 0) continue;
        if (!o.note.rest) return ofpart(i);
        // A note of another part standing there is still the one.
        for (int j = i + 1; j <= lastobject(r); ++j)
            if (isnote(r.objects[j]) && r.objects[j].note.nsize == 0 && r.objects[j].x == o.x) return j;
        return i;
    }
    return 0;
}

bool isornamentsymbol(const Tobjectrecord &o)
{
    return o.typ == oksymbol &&
           inset(o.sy, {91, 92, 105, 106, 107, 108, 110, 120, 129, 130, 136, 161, 162, 164, 166, 168});
}

bool ornamentonlyabove(uint8_t symbol) { return inset(symbol, {105, 106, 110, 120, 129, 130, 136, 161, 168}); }

// Finds the note a sign belongs to, or 0. A note less than 20 units from the sign's centre is
// taken directly; for a few signs that can stand between two notes, the earlier note is returned
// and the later one given in after.
int ornamentnote(const Tstaverecord &r, int k, int *after)
{
    if (after) *after = 0;
    if (k < 1 || k > lastobject(r) || !isornamentsymbol(r.objects[k])) return 0;
    const Tobjectrecord &o = r.objects[k];
    const uint8_t n = o.sy;
    // Where the sign is seen: its glyph's centre.
    const QPoint centre = QPoint(o.x, int32_t(o.y)) + symbolglyphcentre(n);
    // y grows downwards, so a larger y than the stave's means the sign stands below it.
    if (ornamentonlyabove(n) && centre.y() > r.sy) return 0;
    const int32_t x = centre.x() + (n == 162 ? 10 : 0);
    int nearest = nearestnote(r, x, k);
    if (nearest && std::abs(r.objects[nearest].x - x) < 20) {
        // Two parts in the column: a sign above the stave ornaments the
        // upper part's note, one below the lower part's.
        const bool above = centre.y() <= r.sy;
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &c = r.objects[i];
            if (i == k || !isnote(c) || c.note.rest || c.x != r.objects[nearest].x) continue;
            // In a chord this moves on to the highest note for a sign above and to the lowest for
            // one below.
            if (above ? c.note.p > r.objects[nearest].note.p : c.note.p < r.objects[nearest].note.p) nearest = i;
        }
        return nearest;
    }
    int before = 0, next = 0;
    // Both scans take the first hit from their end, which is the neighbour because objects stand
    // in x order.
    for (int i = lastobject(r); i >= 1 && !before; --i)
        if (isnote(r.objects[i]) && r.objects[i].x < x) before = i;
    for (int i = 1; i <= lastobject(r) && !next; ++i)
        if (isnote(r.objects[i]) && r.objects[i].x > x) next = i;
    const int32_t dbefore = before ? x - r.objects[before].x : 0;
    const int32_t dafter = next ? r.objects[next].x - x : 0;
    // With notes at 100 and 175 and the sign at 140, the distances 40 and 35 differ by less than
    // 20, so it lies between them. Without a following note dafter is 0 while dbefore is at least
    // 20 here, so the test fails.
    if (before && inset(n, {105, 106, 120, 136, 168}) && std::abs(dbefore - dafter) < 20) {
        if (after) *after = next;
        return before;
    }
    return 0;
}

int fermatanote(const Tstaverecord &r, int k)
{
    if (k < 1 || k > lastobject(r)) return 0;
    const Tobjectrecord &f = r.objects[k];
    if (f.typ != oksymbol || (f.sy != 65 && f.sy != 66)) return 0;
    // A rest can carry the pause too: the other staves' notes there are held.
    const int32_t x = f.x + symbolglyphcentre(f.sy).x();
    int n = 0;
    int32_t best = INT32_MAX;
    for (int i = 1; i <= lastobject(r); ++i)
        if (i != k && r.objects[i].typ == oknote && std::abs(r.objects[i].x - x) < best)
            best = std::abs(r.objects[i].x - x), n = i;
    return n && std::abs(r.objects[n].x - f.x) < 15 ? n : 0;
}




// Returns how many ornament signs found a note; graces and fermatas are not counted. Bit 2 of
// options leaves ordinary graces untied.
int linkornaments(Tplaystaves &w, uint16_t s, uint8_t options)
{
    Tstaverecord *changed = w.isstave(s) ? w.changeable(s) : nullptr;
    if (!changed) return 0;
    // The stave's old links go first, so a repeated call leaves none behind for objects that have
    // changed.
    std::erase_if(w.links, [s](const auto &e) { return e.first.first == s; });
    Tstaverecord &r = *changed;
    int count = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (isnote(o) && o.note.nsize == 1 && !(options & 2)) linkgracenote(w, s, i);
        else if (isnote(o) && o.note.nsize == 5) linkacciaccatura(w, s, r, i);
        else if (isornamentsymbol(o))
            count += linkornamentsymbol(w, s, i);
    }
    // The pause applies to notes at exactly the same x throughout the system, not just to this
    // stave.
    for (int i = 1; i <= lastobject(r); ++i) {
        const int n = fermatanote(r, i);
        if (!n) continue;
        const int32_t x = r.objects[n].x;
        uint16_t a, b;
        systemextent(w.score(), s, a, b);
        for (uint32_t t = a; t <= b; ++t) {
            Tstaverecord *other = w.isstave(uint16_t(t)) ? w.changeable(uint16_t(t)) : nullptr;
            if (!other) continue;
            for (int j = 1; j <= lastobject(*other); ++j) {
                Tobjectrecord &o = other->objects[j];
                // Packs two bytes into one field, 1 in the low and 2 in the high: 513.
                if (isnote(o) && o.x == x) o.note.dm = uint16_t(1 | (2 << 8));
            }
        }
    }
    return count;
}

bool playsuniformvolume(const Tscore &score, uint16_t s) { return playsuniformvolume(*score.staves[s]); }

bool playsuniformvolume(const Tstaverecord &r)
{
    return r.uvol || isuniforminstrument(r.midiU) || isuniforminstrument(r.midiD);
}

// Copies dynamics and hairpins to the staves they also govern: the whole system for a global one,
// the brace group otherwise. The copies carry the temporary flag, and the return value is their
// number.
int replicatedynamics(Tplaystaves &w, uint16_t first, uint16_t last)
{
    int copies = 0;
    for (uint32_t s = first; s <= last && s <= w.score().stavecount; ++s) {
        if (!w.isstave(uint16_t(s))) continue;
        uint16_t sa, sb, ga, gb;
        systemextent(w.score(), uint16_t(s), sa, sb);
        braceextent(w.score(), uint16_t(s), ga, gb);
        // The reference stays good throughout the copying because stave s is never made changeable
        // in the inner loop.
        const Tstaverecord &source = w[uint16_t(s)];
        // The brace flag sits on the upper stave of a pair, so the stave below looks at its
        // neighbour, but not across the start of the system.
        const bool braced = source.brace || (s > sa && w.isstave(uint16_t(s - 1)) && w[uint16_t(s - 1)].brace);
        const int count = lastobject(source);
        for (int k = 1; k <= count; ++k) {
            const Tobjectrecord o = source.objects[k];
            // Copies made from an earlier stave are met again here; skipping them keeps them from
            // being copied back.
            if (!isdynamicorhairpin(o) || (o.gaset & gatemporary)) continue;
            const bool global = o.gaset & gaglobal;
            if (!global && !braced) continue;
            const uint16_t a = global ? sa : ga, b = global ? sb : gb;
            const bool mark = o.typ == oksymbol;
            // Within a brace, a mark is shared only from the top stave and only when it stands no
            // lower than that stave's y. Hairpins are shared from any stave of the group.
            if (mark && !global && !(s == ga && o.y > source.sy)) continue;
            for (uint32_t t = a; t <= b; ++t) {
                Tstaverecord *into = t == s || !w.isstave(uint16_t(t)) ? nullptr : w.changeable(uint16_t(t));
                if (!into) continue;
                Tstaverecord &target = *into;
                if (target.nobj >= maxobjects) continue;
                if (!mark) {
                    // The width may be negative: x 300 with width -80 covers 220 to 300. A hairpin
                    // already in the target that touches this span wins over the copy.
                    const int32_t lo = std::min<int32_t>(o.x, o.x + o.hairpin.hwid);
                    const int32_t hi = std::max<int32_t>(o.x, o.x + o.hairpin.hwid);
                    bool overlap = false;
                    for (int j = 1; j <= lastobject(target) && !overlap; ++j) {
                        const Tobjectrecord &h = target.objects[j];
                        if (h.typ != okhairpin) continue;
                        overlap = std::max<int32_t>(h.x, h.x + h.hairpin.hwid) >= lo &&
                                  std::min<int32_t>(h.x, h.x + h.hairpin.hwid) <= hi;
                    }
                    if (overlap) continue;
                }
                Tobjectrecord &copy = target.objects[++target.nobj];
                copy = o;
                // Keeps the same height relative to the new stave.
                copy.y = o.y + target.sy - source.sy;
                copy.gaset |= gatemporary;
                ++copies;
            }
        }
    }
    return copies;
}

// Removes temporary objects of any type, working backwards so that the remaining numbers stay
// valid, and compacts only staves that lost something.
void deletetemporaryobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!isstave(score, uint16_t(s))) continue;
        bool any = false;
        for (int i = lastobject(*score.staves[s]); i >= 1; --i)
            if (score.staves[s]->objects[i].gaset & gatemporary) {
                deleteobject(score, uint16_t(s), uint8_t(i));
                any = true;
            }
        if (any) compactstave(score, session, uint16_t(s), true);
    }
}

namespace {

// The level in force at the end of stave t: its last dynamic mark, or the
// target of its last hairpin that names one.
int endlevel(const Tplaystaves &w, uint16_t t, int fallback)
{
    const Tstaverecord &r = w[t];
    for (int i = lastobject(r); i >= 1; --i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oksymbol && dynamicvelocity[o.sy] > 0) return dynamicvelocity[o.sy];
        // Values -4 to 3 name a level and map to table places 0 to 7. Other values name none, so
        // the search goes on to earlier objects.
        if (o.typ == okhairpin && o.hairpin.hvol >= -4 && o.hairpin.hvol <= 3)
            return velocitylevels[size_t(o.hairpin.hvol + 4)];
    }
    return fallback;
}

} // namespace

// The part goes on from the stave it continues in an earlier system: the
// nearest earlier stave of the same name would be, for unnamed staves,
// another instrument's above it.
int initialvelocity(const Tplaystaves &w, uint16_t s, int fallback)
{
    const uint16_t t = Tstavelinks(w.score()).predecessor(s);
    return t && w.isstave(t) ? endlevel(w, t, fallback) : fallback;
}


// Gives the notes their velocities by walking a stave in x order with a current level q and at
// most one running hairpin. Staves must come in ascending order, as a later system starts from the
// level its predecessor ended at.
void dynamicvelocities(Tplaystaves &w, uint16_t first, uint16_t last)
{
    replicatedynamics(w, first, last);
    const Tstavelinks links(w.score());
    // The level each stave of this run ends at, hairpins run out, without
    // the last note's emphasis: the next system of its part starts there.
    std::map<uint16_t, double> ends;
    for (uint32_t s = first; s <= last; ++s) {
        Tstaverecord *changed = w.isstave(uint16_t(s)) ? w.changeable(uint16_t(s)) : nullptr;
        if (!changed) continue;
        Tstaverecord &r = *changed;
        const bool uniform = playsuniformvolume(r);
        // A mark at a note's x acts on that note: marks sort 10 units early.
        std::vector<int> order;
        for (int i = 1; i <= lastobject(r); ++i) order.push_back(i);
        auto sortx = [&](int i) {
            const Tobjectrecord &o = r.objects[i];
            return o.x - (o.typ == oksymbol && dynamicvelocity[o.sy] > 0 ? 10 : 0);
        };
        // The sort is stable, so objects at the same place keep their order. Only the index list
        // is sorted: copied dynamics stay at the end of the stave.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sortx(a) < sortx(b); });
        const uint16_t before = links.predecessor(uint16_t(s));
        // The start level is the one this run computed for the predecessor, else the one read from
        // its marks, else 90.
        double q = ends.contains(before) ? ends[before] : before && w.isstave(before) ? endlevel(w, before, 90) : 90;
        bool ramp = false;
        double startx = 0, startlevel = 0, rate = 0, endx = 0, target = 0;
        for (int i : order) {
            Tobjectrecord &o = r.objects[i];
            // Strictly beyond the end: a note exactly at endx still takes the ramp, whose value
            // there is the target.
            if (ramp && o.x > endx) {
                ramp = false;
                q = target;
            }
            if (o.typ == oksymbol && dynamicvelocity[o.sy] > 0) {
                // A dynamic mark cuts a running hairpin short.
                if (!uniform) q = dynamicvelocity[o.sy], ramp = false;
            } else if (o.typ == okhairpin && o.hairpin.hwid != 0) {
                if (uniform) continue;
                const bool cresc = o.hairpin.hwid > 0;
                // Clamped before narrowing, so a large stored value cannot wrap round to the
                // opposite sign.
                const int8_t step = int8_t(std::clamp<int>(o.hairpin.hvol, -100, 100));
                const int level = int(std::lround(q));
                target = cresc ? louderlevel(level, step) : softerlevel(level, step);
                startx = cresc ? o.x : o.x + o.hairpin.hwid;
                endx = startx + std::abs(o.hairpin.hwid);
                startlevel = q;
                rate = (target - q) / std::abs(o.hairpin.hwid);
                ramp = true;
            } else if (isnote(o)) {
                double v = q;
                // With a start level of 60 and a target of 80 over 100 units, a note 50 units in
                // gets 70.
                if (ramp && o.x > startx) v = startlevel + (o.x - startx) * rate;
                const int add = uniform ? 0 : emphasisvelocity[o.note.emp & 7];
                // The emphasis applies to this note alone and leaves q as it is. The sum is capped
                // at 127: 110 + 30 gives 127.
                o.note.velocity = uint8_t(std::min(int(std::nearbyint(v)) + add, 127));
            }
        }
        // A hairpin still running after the last object counts as completed.
        ends[uint16_t(s)] = ramp ? target : q;
    }
}

// Fills the tempo table from the marks on each system's top stave and returns the tempo reached,
// without the percentage factor. A range starting at stave 1 ignores the tempo passed in; a zero
// falls back to the score's option and then to 120.
double settempofields(const Tscore &score, Ttempotable &tempos, uint16_t first, uint16_t last, double tempo)
{
    if (first == 1) tempo = guessedsystemstarttempo(score, 1);
    if (tempo == 0) tempo = score.scoreoptions.tempo;
    if (tempo == 0) tempo = 120;
    tempo = std::fabs(tempo);
    double factor = 1.0;
    for (uint32_t t = first; t <= last && t <= score.stavecount; ++t) {
        if (!isstave(score, uint16_t(t)) || !isfirstofsystem(score, uint16_t(t))) continue;
        uint16_t a, b;
        systemextent(score, uint16_t(t), a, b);
        // The entry at the smallest possible x gives every stave of the system a tempo before its
        // first mark.
        for (uint32_t s = a; s <= b; ++s)
            if (isstave(score, uint16_t(s))) tempos.set(uint16_t(s), INT32_MIN, {float(tempo), float(factor)});
        const Tstaverecord &top = *score.staves[a];
        for (int i = 1; i <= lastobject(top); ++i) {
            const Tobjectrecord &m = top.objects[i];
            if (m.typ != oktempo) continue;
            // Type 1 changes pile up: two of factor 0.5 take 120 to 30. The remaining types
            // replace the factor, so two of 0.5 still give 0.5, and a new type 0 tempo leaves the
            // factor standing.
            if (m.tempo.tetyp == 0) tempo = tempomarkvalue(m.tempo);
            else if (m.tempo.tetyp == 1) tempo *= tempochangefactor(m.tempo);
            else factor = tempochangefactor(m.tempo);
            for (uint32_t s = a; s <= b; ++s)
                if (isstave(score, uint16_t(s))) tempos.set(uint16_t(s), m.x, {float(tempo), float(factor)});
        }
    }
    return tempo;
}


// Adds hidden instrument changes where a text such as "pizz" or "arco" begins. Returns the number
// of switches to a technique; switches back are not counted.
int applytechniquetexts(Tplaystaves &w, uint16_t s)
{
    struct Row {
        const char *on;
        std::initializer_list<int> instruments;
        int to;
        const char *off;
    };
    static const Row rows[] = {
        {"pizz", {41, 42, 43, 44, 45, 49, 50}, 46, "arco"},
        {"con sord", {57, 58}, 60, "senza sord"},
        {"mit d", {57, 58}, 60, "ohne d"},
        {"muted", {57, 58}, 60, "unmute"},
        {"mute on", {57, 58}, 60, "mute of"},
    };
    Tstaverecord *changed = w.changeable(s);
    if (!changed) return 0;
    Tstaverecord &r = *changed;
    int current = r.midiU, count = 0;
    bool appended = false;
    const int last = lastobject(r);
    // Only the start of the text is compared, ignoring case and reading character 30 as a space,
    // so the short words in the table cover longer forms.
    auto begins = [](std::string text, const char *word) {
        for (char &c : text) c = c == 30 ? ' ' : char(std::tolower(static_cast<unsigned char>(c)));
        return text.rfind(word, 0) == 0;
    };
    auto append = [&](int32_t x, int instrument) {
        if (r.nobj >= maxobjects) return;
        Tobjectrecord &p = r.objects[++r.nobj];
        initobjectkind(p, okpatch);
        // One unit left of the text, so that by position the change comes before notes in the same
        // column.
        p.x = int16_t(x - 1);
        p.y = r.sy - 2 * linespacing[std::min<int>(r.size, 2)];
        p.patch.cpatch1 = instrument;
        p.gaset = gainvisible;
        appended = true;
    };
    for (int i = 1; i <= last; ++i) {
        // A copy, and last is fixed beforehand, because append writes into the same array and its
        // additions must not be walked.
        const Tobjectrecord o = r.objects[i];
        if (o.typ == okpatch) {
            current = o.patch.cpatch1;
        } else if (o.typ == okfulltext) {
            const std::string text = o.ftext.fstr.str();
            for (const Row &row : rows) {
                // The technique applies only to the listed instruments: "pizz" on any other
                // changes nothing.
                if (begins(text, row.on) && std::find(row.instruments.begin(), row.instruments.end(), current) !=
                                                row.instruments.end()) {
                    current = row.to;
                    append(o.x, current);
                    ++count;
                    break;
                }
                if (begins(text, row.off)) {
                    // The way back leads to the stave's own instrument, not to a patch change met
                    // earlier.
                    current = r.midiU;
                    append(o.x, current);
                    break;
                }
            }
        }
    }
    // A build's copy keeps the changes at its end: it is walked by position.
    if (appended && w.live()) compactstave(*w.livescore(), *w.session(), s, true);
    return count;
}

// Records each grace by object number and distance to its main note: a grace at 185 before a note
// at 200 is stored as -15. Its accidentals are stored relative to the grace itself.
void gathergraceplaces(const Tscore &score, uint16_t s, std::vector<Tgraceplace> &places)
{
    if (!isstave(score, s)) return;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &g = r.objects[k];
        if (!isnote(g) || g.note.nsize != 1) continue;
        const int n = gracetarget(r, k);
        if (n == 0) continue;
        places.push_back({s, k, n, g.x - r.objects[n].x});
        // Only accidentals directly before the grace in object order are tried; of these, one of
        // the same pitch within 20 units is taken.
        for (int a = k - 1; a >= 1 && r.objects[a].typ == okaccidental; --a)
            if (r.objects[a].acc.ap == g.note.p && g.x - r.objects[a].x < 20)
                places.push_back({s, a, k, r.objects[a].x - g.x});
    }
}

// Works by stored object numbers, so no object may be added, removed or reordered between
// gathering and restoring. The type checks skip entries that no longer fit.
void restoregraceplaces(Tscore &score, const std::vector<Tgraceplace> &places)
{
    // Graces first, then their accidentals, which are placed from them.
    for (const bool accidentals : {false, true})
        for (const Tgraceplace &g : places) {
            if (!isstave(score, g.s)) continue;
            Tstaverecord &r = *score.staves[g.s];
            if (g.k > lastobject(r) || g.note > lastobject(r)) continue;
            Tobjectrecord &o = r.objects[g.k];
            const Tobjectrecord &to = r.objects[g.note];
            if (accidentals != (o.typ == okaccidental) || !isnote(to) || to.note.nsize != (accidentals ? 1 : 0))
                continue;
            if (!accidentals && (!isnote(o) || o.note.nsize != 1)) continue;
            o.x = int16_t(to.x + g.offset);
        }
}

void gatherornamentplaces(const Tscore &score, uint16_t s, std::vector<Tornamentplace> &places)
{
    if (!isstave(score, s)) return;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        if (!isornamentsymbol(r.objects[k])) continue;
        int after = 0;
        const int n = ornamentnote(r, k, &after);
        if (n == 0) continue;
        Tornamentplace p{s, k, n, after, r.objects[k].x - r.objects[n].x, 0};
        if (after) {
            const int32_t span = r.objects[after].x - r.objects[n].x;
            // For a sign between two notes the share of the gap is kept: 140 between 100 and 180
            // is 0.5.
            p.fraction = span > 0 ? double(p.offset) / span : 0;
        }
        places.push_back(p);
    }
}

void restoreornamentplaces(Tscore &score, const std::vector<Tornamentplace> &places)
{
    for (const Tornamentplace &p : places) {
        if (!isstave(score, p.s)) continue;
        Tstaverecord &r = *score.staves[p.s];
        if (p.k > lastobject(r) || p.note > lastobject(r) || p.after > lastobject(r)) continue;
        Tobjectrecord &o = r.objects[p.k];
        const Tobjectrecord &to = r.objects[p.note];
        if (!isornamentsymbol(o) || !isnote(to)) continue;
        if (p.after == 0) {
            o.x = int16_t(to.x + p.offset);
        } else if (isnote(r.objects[p.after])) {
            // The share is applied to the new gap: 0.5 between 100 and 260 puts the sign at 180,
            // still midway, where a fixed distance would leave it at 140.
            o.x = int16_t(to.x + std::lround(p.fraction * (r.objects[p.after].x - to.x)));
        }
    }
}


} // namespace sv
