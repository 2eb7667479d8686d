/*
 * Changes the sounding lengths of beamed note pairs and mirrors curves. A stave or system is
 * searched for beams of exactly two equal notes, and both chords of a pair then get complementary
 * ratios in their `dm` fields, leaving the written durations alone. Curve inversion is separate:
 * it goes through the session's selection to find the curve's points in order.
 */
#include "operations/swing.h"

#include "model/chordsets.h"
#include "model/objectgroups.h"
#include "model/selection.h"
#include "model/systems.h"
#include "services/rounding.h"

namespace sv {

namespace {

Tstaverecord *stavep(const Tscore &score, int s)
{
    return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr;
}

bool isnoteat(const Tstaverecord &r, int k)
{
    return k >= 1 && k <= lastobject(r) && r.objects[k].typ == oknote && !r.objects[k].note.rest;
}

// The ratio goes to the whole chord at the note's x and stem value, so that its notes keep equal
// lengths.
void setchord(Tscore &score, uint16_t s, const Tobjectrecord &o, uint16_t ratio)
{
    Tstaverecord &r = *score.staves[s];
    Tobjectset chord;
    notesatxstemrecord(r, o.x, o.note.s, chord);
    for (int j = 1; j <= lastobject(r); ++j)
        if (chord.test(std::size_t(j)) && r.objects[j].typ == oknote) r.objects[j].note.dm = ratio;
}

} // namespace

uint16_t swingratio(int p)
{
    // An unswung note fills 50 percent of the pair, so high over low equals p / 50: for 75 that is
    // 3/2, stored as low 2 and high 3. Percentages without a case use 50 and p themselves.
    auto ratio = [](int low, int high) { return uint16_t((low & 0xFF) | ((high & 0xFF) << 8)); };
    switch (p) {
    case 25: return ratio(2, 1);
    case 33: return ratio(3, 2);
    case 40: return ratio(5, 4);
    case 50: return 0;
    case 60: return ratio(5, 6);
    case 67: return ratio(3, 4);
    case 75: return ratio(2, 3);
    default: return ratio(50, p);
    }
}

void swingbyname(Tscore &score, const std::string &name, uint8_t duration, int percentage)
{
    for (int s = 1; s <= score.stavecount; ++s)
        if (score.staves[s]->sname.view() == name) swingstave(score, uint16_t(s), duration, percentage, false);
}

void swingstave(Tscore &score, uint16_t s, uint8_t duration, int percentage, bool wholesystem)
{
    if (!stavep(score, s)) return;
    if (wholesystem) {
        uint16_t first, last;
        systemextent(score, s, first, last);
        for (int t = first; t <= last; ++t) swingstave(score, uint16_t(t), duration, percentage, false);
        return;
    }
    for (int k = 1; k <= lastobject(*score.staves[s]); ++k)
        if (startsbeamedpair(score, s, k, duration)) setswingpair(score, s, k, percentage);
}

bool startsbeamedpair(const Tscore &score, uint16_t s, int k, uint8_t duration)
{
    const Tstaverecord *r = stavep(score, s);
    if (!r || !isnoteat(*r, k)) return false;
    const Tnotedata &n = r->objects[k].note;
    if (n.d != duration || n.b_lf != 0 || !isnoteat(*r, n.b_rt)) return false;
    const Tnotedata &partner = r->objects[n.b_rt].note;
    return partner.b_rt == 0 && partner.d == duration;
}

void setswingpair(Tscore &score, uint16_t s, int k, int percentage)
{
    const Tstaverecord *r = stavep(score, s);
    if (!r || !isnoteat(*r, k)) return;
    const Tnotedata &n = r->objects[k].note;
    // k may be either note of the pair. At 67 percent the first gets 4/3 and the second, at 33,
    // gets 2/3, so together they still fill two note lengths.
    const int first = n.b_lf == 0 ? k : n.b_lf;
    const int second = n.b_lf == 0 ? n.b_rt : k;
    if (!isnoteat(*r, first) || !isnoteat(*r, second)) return;
    const Tobjectrecord a = r->objects[first], b = r->objects[second];
    setchord(score, s, a, swingratio(percentage));
    setchord(score, s, b, swingratio(100 - percentage));
}

bool isswingablenote(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord *r = stavep(score, s);
    if (!r || !isnoteat(*r, k)) return false;
    const Tnotedata &n = r->objects[k].note;
    if (n.dots != 0) return false;
    // The note is tried as the first of a two-note beam here and as the second below; a dot on
    // either note rules the pair out.
    if (n.b_lf == 0 && isnoteat(*r, n.b_rt)) {
        const Tnotedata &p = r->objects[n.b_rt].note;
        if (p.b_rt == 0 && p.d == n.d && p.dots == 0) return true;
    }
    if (n.b_rt == 0 && isnoteat(*r, n.b_lf)) {
        const Tnotedata &p = r->objects[n.b_lf].note;
        if (p.b_lf == 0 && p.d == n.d && p.dots == 0) return true;
    }
    return false;
}

void invertcurve(Tscore &score, Tsession &session, uint16_t s, int k)
{
    Tstaverecord *r = stavep(score, s);
    if (!r || k < 1 || k > lastobject(*r)) return;
    const Tobjectrecord o = r->objects[k];
    selectobjectgroup(score, session, s, o);
    sortselection(score, session);
    // Selection entries count from 1, and after sorting the first and last are taken as the ends,
    // which stay put. At least one point must lie between them.
    const auto &selection = session.selection;
    const int32_t selectioncount = session.selectioncount;
    if (selectioncount < 3) return;
    const Tobjectrecord &a = r->objects[selection[1].object];
    const Tobjectrecord &b = r->objects[selection[std::size_t(selectioncount)].object];
    const double x1 = a.x, y1 = a.y, xn = b.x, yn = b.y;
    // Ends at the same x would make the slope below divide by zero.
    if (x1 == xn) return;
    for (int i = 2; i < selectioncount; ++i) {
        Tobjectrecord &p = r->objects[selection[std::size_t(i)].object];
        const double line = y1 + (p.x - x1) * (yn - y1) / (xn - x1);
        // Reflects the point vertically: with the line at 100, a y of 90 becomes 110.
        p.y = roundeven32(2 * line - p.y);
    }
}


} // namespace sv
