/*
 * Counts bars through a range of systems, stores the numbers in barlines and staves, and works out
 * where the numbers are drawn. The count walks one stave per system, the first, and carries a
 * single running number from system to system, so a forced number shifts what follows it. Within a
 * system, duplicate barlines must go before the start numbers are stored and the barlines are
 * counted. The display half then relies on the flags the count has left on barlines and on each
 * following system's first stave.
 */
#include "layout/barnumbers.h"

#include "layout/barqueries.h"
#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "model/compact.h"
#include "model/objectgroups.h"
#include "model/objectpoints.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/performancetiming.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace sv {

namespace {

Tstaverecord *stavefor(const Tscore &score, uint16_t s)
{
    return isstave(score, s) ? score.staves[s].get() : nullptr;
}

// Bar numbers are 16-bit fields; a count beyond them stops at the limit.
uint16_t tofield(int32_t n)
{
    return uint16_t(std::clamp<int32_t>(n, 0, 65535));
}

// Shows multiples of frequency, so 5 gives 5, 10, 15. The test for a positive frequency must come
// first, since it keeps the remainder from dividing by zero.
bool numbershows(const Tscore &score, int32_t n, int32_t frequency)
{
    return frequency > 0 && score.scoreoptions.barnumtype == 3 && n % frequency == 0;
}

// Each placeholder is filled once, and a text that lacks one is left as it is there.
std::string formatforcedquestion(const std::string &prefix, int32_t count)
{
    std::string text = loadstr(msgforcedbarnumbers);
    const auto s = text.find("%s");
    if (s != std::string::npos) text.replace(s, 2, prefix);
    const auto d = text.find("%d");
    if (d != std::string::npos) text.replace(d, 2, std::to_string(count));
    return text;
}

} // namespace

// The number depends on what came before the barline. With start 1, a first barline after ordinary
// notes gets 1 + 1 = 2, but 1 after an upbeat or when no music precedes it. Later barlines add one
// to n if the system has had music by then, otherwise they repeat n, as a barline opening a system
// does. A forced number overrides all of this.
int32_t nextbarnumber(int32_t n, const Tbarlinedata &b, bool first, bool shortfirst, int32_t marker, int32_t start)
{
    int32_t r = start;
    if (!first)
        r = marker > 0 ? n + 1 : n;
    else if (marker > 0 && !shortfirst)
        r = start + marker;
    return b.fbn != 0 ? b.fbn : r;
}

// Only the first stave of each system is read, so a forced number repeated on the staves below
// counts once. The counter is wider than a stave number so that stepping past stave 65535 cannot
// wrap to 0.
int32_t countforcedbarlines(const Tscore &score, uint16_t first, int32_t fromx, uint16_t last, uint16_t skipstave, uint8_t skipobject)
{
    if (score.stavecount == 0) return 0;
    int32_t count = 0;
    bool firstsystem = true;
    for (uint32_t s = firststaveofsystem(score, first); s <= last && s <= score.stavecount; s = laststaveofsystem(score, uint16_t(s)) + 1u) {
        const Tstaverecord *r = stavefor(score, uint16_t(s));
        if (r) {
            // On later systems the limit falls back to 0, which still leaves out barlines at x 0
            // or less.
            const int32_t limit = firstsystem ? fromx : 0;
            for (int i = 1; i <= lastobject(*r); ++i) {
                const Tobjectrecord &o = r->objects[i];
                if (o.typ != okbarline || o.x <= limit || o.barline.fbn == 0) continue;
                if (s == skipstave && i == skipobject) continue;
                ++count;
            }
        }
        firstsystem = false;
    }
    return count;
}

double upbeatlength(Tscore &score, const Tsession &session, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    // The right end of the stave stands for no barline found; a barline exactly there is treated
    // the same way and gives 0.
    int32_t e = r->maxx;
    bool small = false, normal = false;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (o.typ == okbarline) {
            e = o.x;
            break;
        }
        if (o.typ == oknote && !o.note.rest) (o.note.nsize != 0 ? small : normal) = true;
    }
    if (e == r->maxx) return 0;
    uint16_t first, last;
    systemextent(score, s, first, last);
    Ttimingoptions options;
    options.proximity = score.scoreoptions.proximity;
    // Small notes get the normal timing option only when no full-sized note sounds before the
    // barline; rests count for neither.
    options.graceasnormal = small && !normal;
    Tperformancecolumns timing;
    if (!buildperformancecolumns(score, session, first, last, options, timing)) return 0;
    // The bar's length is the time of the first column right of the barline. If no column lies
    // beyond it, the result is 0, which firstbarisshort takes as not short.
    for (int32_t k = 1; k <= timing.count; ++k)
        if (timing[k].xkey % 10000 > e) return timing[k].time;
    return 0;
}

bool firstbarisshort(Tscore &score, const Tsession &session, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return false;
    // Stays 0 when no time signature stands before the first barline, and then no bar can be
    // short. With a bar of 3 crotchets, a length of 1 is short and a length of 3 is not.
    double barlength = 0;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (o.typ == okbarline) break;
        if (o.typ == oktimesig) {
            barlength = crotchetsperbar(packedtimesignature(o));
            break;
        }
    }
    const double t = upbeatlength(score, session, s);
    return t != 0 && t < barlength;
}

namespace {

// Does the work for renumberbars and refreshbarnumbers. Numbers are counted from the start of
// first's system even when first lies lower in it, whereas clearing forced numbers, prepare and
// the duplicate merge keep to staves first to last.
void renumber(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t start, int32_t frequency, bool redraw,
              uint16_t skipstave, uint8_t skipobject, bool doaskt, const std::string &prefix,
              const std::function<void(uint16_t)> &prepare)
{
    if (score.stavecount == 0) return;
    const uint16_t a = std::max<uint16_t>(first, 1);
    const uint16_t b = std::min<uint16_t>(last, score.stavecount);
    if (!doaskt) {
        const int32_t forced = countforcedbarlines(score, first, 0, last, skipstave, skipobject);
        // 6 is the Yes answer. Any other answer leaves the forced numbers, and the renumbering
        // goes on with them.
        if (forced > 0 && showmessagebox(termbarcap() + " renumbering", formatforcedquestion(prefix, forced), mtconfirmation,
                                         mbyes | mbno) == 6) {
            // Clears every stave of the range, not just the first staves that were counted for the
            // question.
            for (uint32_t s = a; s <= b; ++s) {
                Tstaverecord *r = stavefor(score, uint16_t(s));
                if (!r) continue;
                // The named barline's number is the one just asked for.
                for (int i = 1; i <= lastobject(*r); ++i)
                    if (r->objects[i].typ == okbarline && !(s == skipstave && i == skipobject))
                        r->objects[i].barline.fbn = 0;
            }
        }
    }
    int32_t n = start;
    bool firstbarline = true;
    bool firstsystem = true;
    for (uint32_t s = firststaveofsystem(score, first); s <= last && s <= score.stavecount; s = laststaveofsystem(score, uint16_t(s)) + 1u) {
        uint16_t sysfirst, syslast;
        systemextent(score, uint16_t(s), sysfirst, syslast);
        // Duplicates go a system at a time, just before it is counted, so
        // that each stave is visited once: the merge touches only its own
        // stave and nothing the counting of another system reads.
        const uint16_t da = std::max(sysfirst, a), db = std::min(syslast, b);
        if (prepare)
            for (uint32_t t = da; t <= db; ++t) {
                // The stave is fetched before prepare sees it, and prepare runs before the
                // duplicates are merged, so the merge works on what prepare leaves.
                prefetchstaves(score, t);
                prepare(uint16_t(t));
            }
        removeduplicatebarlines(score, session, da, db);
        for (uint32_t t = sysfirst; t <= syslast; ++t)
            if (Tstaverecord *r = stavefor(score, uint16_t(t)))
                // A score never numbered keeps its 0, which counts as 1.
                if (!(sysfirst == 1 && n == 1 && r->sbarn == 0)) r->sbarn = tofield(n);
        // Only the first system can hold the upbeat; the order of the test also spares later
        // systems the building of performance columns.
        const bool shortfirst = firstsystem && firstbarisshort(score, session, uint16_t(s));
        firstsystem = false;
        const uint8_t fb = finalbarlineindex(score, uint16_t(s));
        // Set by music and not reset at a barline, so after the first note or multi-bar rest each
        // further barline of this system advances the count.
        int32_t marker = 0;
        Tstaverecord *r = stavefor(score, uint16_t(s));
        if (!r) continue;
        const uint16_t next = nextsystemstave(score, uint16_t(s));
        for (int i = 1; i <= lastobject(*r); ++i) {
            Tobjectrecord &o = r->objects[i];
            if (o.typ == oknote) {
                marker = 1;
            } else if (o.typ == oksymbol && o.sy == 70) {
                marker = 1;
            } else if (o.typ == oksymbol && o.sy == 137) {
                const int32_t k = multirestbars(score, uint16_t(s), uint8_t(i));
                // The closing barline adds the last bar itself: with n at 5, a rest of 4 bars
                // makes n 8 here and the barline 9. Before the very first barline this sum is
                // dropped, as nextbarnumber then works from start plus marker.
                n += k - 1;
                marker = k;
            } else if (o.typ == okbarline) {
                n = nextbarnumber(n, o.barline, firstbarline, shortfirst, marker, start);
                firstbarline = false;
                o.barline.bn = tofield(n);
                // The final barline never shows its number; the next system's start shows it
                // instead, through the flag set below.
                o.barline.show = numbershows(score, n, frequency) && i != fb;
                // Rewritten at each barline, so the last one decides. It ends false when notes
                // follow the last barline, because then no barline is final and fb is 0.
                if (Tstaverecord *nr = stavefor(score, next)) nr->startnumbershown = numbershows(score, n, frequency) && i == fb;
            }
        }
    }
    if (redraw) layouthooks().redrawshownpage();
}

} // namespace

void renumberbars(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t start, int32_t frequency, bool redraw, uint16_t skipstave,
                  uint8_t skipobject, bool doaskt, const std::string &prefix)
{
    renumber(score, session, first, last, start, frequency, redraw, skipstave, skipobject, doaskt, prefix, {});
}

int32_t firstbarnumber(const Tscore &score)
{
    const Tstaverecord *r = stavefor(score, 1);
    return r && r->sbarn != 0 ? r->sbarn : 1;
}

// Passing true for doaskt suppresses the question, so forced numbers stay and the count follows
// them.
void refreshbarnumbers(Tscore &score, const Tsession &session, const std::function<void(uint16_t)> &prepare)
{
    if (score.stavecount == 0) return;
    renumber(score, session, 1, score.stavecount, firstbarnumber(score), score.scoreoptions.barnumfreq, false, 0, 0, true, "",
             prepare);
}

void copystartbarnumber(Tscore &score, uint16_t a, uint16_t b)
{
    const Tstaverecord *ra = stavefor(score, a);
    if (!ra) return;
    for (uint32_t t = uint32_t(a) + 1; t <= b; ++t)
        if (Tstaverecord *r = stavefor(score, uint16_t(t))) r->sbarn = ra->sbarn;
}

// Position and frequency, the latter capped at 15, apply to the whole score, but show is stored on
// stave s alone.
void setbarnumbering(Tscore &score, uint16_t s, bool show, uint8_t position, uint8_t frequency)
{
    score.scoreoptions.barnumtype = position;
    score.scoreoptions.barnumfreq = std::min<uint8_t>(frequency, 15);
    if (Tstaverecord *r = stavefor(score, s)) r->showbn = show;
}

bool systemstartnumberx(const Tscore &score, uint16_t s, int32_t &x)
{
    x = 0;
    const Tstaverecord *rs = stavefor(score, s);
    const Tstaverecord *head = stavefor(score, firststaveofsystem(score, s));
    if (!rs || !head || score.scoreoptions.barnumtype != 3 || score.scoreoptions.barnumfreq == 0 || !rs->showbn ||
        !head->startnumbershown)
        return false;
    uint16_t first, last;
    systemextent(score, s, first, last);
    const int32_t maxx = rs->maxx;
    // c is the leftmost first note found so far and d the rightmost edge of the opening signs.
    // limit follows c, so signs beyond that note are ignored on the staves still to be read.
    int32_t limit = maxx, c = maxx, d = 0;
    for (uint32_t t = first; t <= last; ++t) {
        const Tstaverecord *r = stavefor(score, uint16_t(t));
        if (!r) continue;
        bool clef = false;
        for (int i = 1; i <= lastobject(*r) && r->objects[i].x <= limit; ++i) {
            const Tobjectrecord &o = r->objects[i];
            if (o.typ == okclef) {
                // A second clef is a change within the music, so it ends the search of this stave.
                if (clef) break;
                clef = true;
                d = std::max(d, objectrightx(score, uint16_t(t), i, false));
            } else if (o.typ == okkeysig || o.typ == oktimesig) {
                d = std::max(d, objectrightx(score, uint16_t(t), i, false));
            } else if (o.typ == okbarline) {
                // A barline before the music suppresses the number at the system start.
                return false;
            } else if (o.typ == oknote) {
                c = std::min<int32_t>(c, o.x);
                limit = c;
                break;
            }
        }
    }
    // With signs ending at 60 and the first note at 90, x is 70; a note at 50, left of that edge,
    // gives 65. Without signs, a note at 90 gives 70.
    if (d == 0 && c == maxx)
        x = 0;
    else if (c < d)
        x = d + 5;
    else if (d > 0)
        x = d + 10;
    else
        x = c - 20;
    return true;
}

void barnumberoffset(const Tscore &score, uint16_t s, Tbarnumberpoint &p)
{
    p = {0, 0};
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    int mode = score.scoreoptions.barnumtype;
    const Tstaverecord *before = s > 1 ? stavefor(score, uint16_t(s - 1)) : nullptr;
    // A stave joined to the one above or below uses the offset of position 1 instead of position
    // 2.
    if (mode == 2 && (r->join || (before && before->join))) mode = 1;
    // Sizes of 3 and up use entry 0, which keeps the index within 0 to 2.
    const uint8_t size = r->size < 3 ? r->size : 0;
    // Goes half the stave's height and 10 more: 5 lines at a spacing of 8 give -20 - 10 = -30.
    if (mode == 1)
        p = {0, -(int32_t(r->lines) * linespacing[size] / 2) - 10};
    else if (mode == 2)
        p = {-3, 0};
}

} // namespace sv
