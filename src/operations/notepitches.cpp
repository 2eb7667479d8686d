#include "operations/notepitches.h"

#include "model/compact.h"
#include "model/pitch.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/playbackprep.h"
#include "operations/queries.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace sv {

namespace {

Tstaverecord *stavefor(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

bool barlinenear(const Tstaverecord &r, int32_t x)
{
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okbarline && std::abs(r.objects[i].x - x) < 5) return true;
    return false;
}

// The note of the previous system that a tie into this one at position p
// comes from: the last one at p; none when the tie leaves from a note at
// another position (a new key may spell the same pitch there).
int tiedonatposition(const Tstaverecord &r, int8_t p)
{
    int last = 0;
    bool tiedelsewhere = false;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (!isnotenotrest(o)) continue;
        if (o.note.p == p) {
            last = i;
        } else if (o.note.t_rt == tieacrosssystem) {
            tiedelsewhere = true;
        }
    }
    if (last && r.objects[last].note.t_rt != tieacrosssystem && tiedelsewhere) return 0;
    return last;
}

} // namespace

void copybarlines(const Tstaverecord &source, Tstaverecord &destination, bool mark)
{
    const int last = lastobject(source);
    for (int i = 1; i <= last; ++i) {
        const Tobjectrecord &b = source.objects[i];
        if (b.typ != okbarline || b.barline.bind) continue;
        if (destination.nobj >= maxobjects || barlinenear(destination, b.x)) continue;
        Tobjectrecord &copy = destination.objects[++destination.nobj];
        copy = b;
        copy.y = destination.sy;
        if (mark) copy.gaset |= gatemporary;
    }
}

void copybarlinestostave(Tscore &score, uint16_t a, uint16_t b, bool mark)
{
    const Tstaverecord *from = stavefor(score, a);
    Tstaverecord *to = stavefor(score, b);
    if (a != b && from && to) copybarlines(*from, *to, mark);
}

void stripbarlinestempo(Tscore &score, const Tsession &session, uint16_t s)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    for (int i = 1; i <= lastobject(*r); ++i) {
        Tobjectrecord &o = r->objects[i];
        if ((o.typ == okbarline && !o.barline.bind) || o.typ == oktempo) initobjectrecord(o);
    }
    compactstave(score, session, s, true);
}

void octavelineextent(const Tscore &score, uint16_t s, int32_t x, int octaves, int32_t &endx, int32_t &shift)
{
    shift = 12 * octaves;
    const int width = symbolwidth(146);
    endx = x + width;
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (o.typ != okline || o.x < x || o.x > x + width + 20 || std::abs(o.line.rely) >= 3) continue;
        endx = o.x + o.line.relx;
        const bool down = (o.line.legdir == 2 && (o.line.wend & 0x04)) || r->sy < o.y;
        if (down) shift = -12 * octaves;
        return;
    }
}

namespace {

// Reads the objects of stave s in the order given, r being its record with
// the barlines of the system's first stave among them; the staves of the
// previous system are read from w.
double walkpitches(const Tplaystaves &w, uint16_t s, uint16_t first, Tstaverecord &r, const std::vector<int> &order,
                   bool transpose)
{
    const float xpose = transpose ? float(r.xpose) : 0.0f;
    uint8_t clef = cleftreble;
    // Pipe music writes no key: its stave sounds the implied one.
    const int8_t implied = int8_t(r.impliedkeysig);
    int8_t key = implied;
    // Accidental met in this bar by stave position: 0 none, else code + 16.
    int32_t table[256] = {};
    auto at = [&](int8_t p) -> int32_t & { return table[p + 128]; };
    int32_t shift = 0;
    int32_t shiftend = INT32_MAX;
    double result = 0;

    for (int i : order) {
        Tobjectrecord &o = r.objects[i];
        switch (o.typ) {
        case okclef:
            clef = o.clef.clef;
            break;
        case okkeysig:
            key = o.keysig.ks ? o.keysig.ks : implied;
            break;
        case okbarline:
            std::fill(std::begin(table), std::end(table), 0);
            break;
        case okaccidental:
            at(o.acc.ap) = o.acc.atyp + 16;
            o.acc.accpitch = pitchtomidinote(o.acc.ap, clef, key, uint8_t(at(o.acc.ap)), int8_t(shift), 0) + xpose;
            break;
        case oknote: {
            Tnotedata &n = o.note;
            if (n.rest) break;
            if (shiftend < o.x) {
                shift = 0;
                shiftend = INT32_MAX;
            }
            float pitch = pitchtomidinote(n.p, clef, key, uint8_t(at(n.p)), int8_t(shift), 0) + xpose;
            n.tiedpitch = n.t_lf >= 1 && n.t_lf <= lastobject(r) && r.objects[n.t_lf].typ == oknote &&
                          r.objects[n.t_lf].note.p == n.p && at(n.p) == 0;
            if (n.tiedpitch) {
                pitch = r.objects[n.t_lf].note.m;
            } else if (n.t_lf == tieacrosssystem && first != 1) {
                const uint16_t previous = prevsystemstave(w.score(), s);
                if (const int k = previous ? tiedonatposition(w[previous], n.p) : 0)
                    pitch = w[previous].objects[k].note.m;
            }
            n.m = pitch;
            result = pitch;
            break;
        }
        case oksymbol:
            if (o.sy == 146 || o.sy == 242)
                octavelineextent(w.score(), s, o.x, o.sy == 146 ? 1 : 2, shiftend, shift);
            break;
        case oktimesig: case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline:
        case okcurve: case okarpeggiando: case okdynamic: case oktext: case okhairpin: case okdrawobject: case okslur:
        case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc: case oktempo:
        case okhairpinend: case okpatch: case okothersym:
            break;
        }
    }
    return result;
}

std::vector<int> inturn(int n)
{
    std::vector<int> order(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) order[size_t(i)] = i + 1;
    return order;
}

} // namespace

double computestavepitches(Tscore &score, const Tsession &session, uint16_t s, bool transpose)
{
    if (!stavefor(score, s) || s < 1) return 0;
    uint16_t first, last;
    systemextent(score, s, first, last);
    for (int k = first + 1; k <= last; ++k) {
        copybarlinestostave(score, first, uint16_t(k), false);
        compactstave(score, session, uint16_t(k), false);
    }
    Tstaverecord &r = *score.staves[s];
    // A note tied into this system sounds as the note it leaves: when no
    // pitch has been worked out there yet (a stave read alone), that stave
    // goes first.
    if (first != 1)
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (!isnotenotrest(o) || o.note.t_lf != tieacrosssystem) continue;
            const uint16_t previous = prevsystemstave(score, s);
            const int k = previous ? tiedonatposition(*score.staves[previous], o.note.p) : 0;
            if (k && score.staves[previous]->objects[k].note.m == 0)
                computestavepitches(score, session, previous, transpose);
            break;
        }
    Tplaystaves live(score, session);
    const double result = walkpitches(live, s, first, r, inturn(lastobject(r)), transpose);
    for (int k = first + 1; k <= last; ++k) stripbarlinestempo(score, session, uint16_t(k));
    return result;
}

double computestavepitches(Tplaystaves &w, uint16_t s, bool transpose)
{
    // A live build reads and changes the open score itself.
    if (w.live()) return computestavepitches(*w.livescore(), *w.session(), s, transpose);
    Tstaverecord *changed = w.isstave(s) ? w.changeable(s) : nullptr;
    if (!changed) return 0;
    uint16_t first, last;
    systemextent(w.score(), s, first, last);
    if (s == first) return walkpitches(w, s, first, *changed, inturn(lastobject(*changed)), transpose);
    // A lower stave is read with the first stave's barlines among its
    // objects in drawing order; its copy keeps only the pitches.
    Tstaverecord read = *changed;
    copybarlines(w[first], read, false);
    const int n = lastobject(read);
    uint8_t slots[256];
    std::vector<int> order = inturn(n);
    if (drawingorder(read, n, slots))
        for (int i = 1; i <= n; ++i) order[size_t(i - 1)] = slots[i];
    const double result = walkpitches(w, s, first, read, order, transpose);
    for (int i = 1; i <= lastobject(*changed); ++i) {
        Tobjectrecord &o = changed->objects[i];
        if (o.typ == oknote) o.note = read.objects[i].note;
        else if (o.typ == okaccidental) o.acc.accpitch = read.objects[i].acc.accpitch;
    }
    return result;
}

} // namespace sv
