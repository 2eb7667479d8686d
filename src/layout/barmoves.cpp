#include "layout/barmoves.h"

#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/bartools.h"
#include "layout/inkcolumns.h"
#include "layout/justify.h"
#include "layout/layouthooks.h"
#include "layout/neaten.h"
#include "layout/objectextents.h"
#include "layout/stavehelpers.h"
#include "model/compact.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/selectiontests.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/objectedit.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace sv {

namespace {

constexpr uint8_t combination[10][10] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 0, 0}, {1, 1, 2, 3, 4, 5, 1, 1, 1, 1}, {2, 2, 2, 4, 4, 2, 2, 2, 2, 2},
    {3, 3, 4, 3, 4, 3, 3, 3, 3, 3}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {5, 5, 2, 3, 4, 5, 5, 5, 5, 5},
    {0, 1, 2, 3, 4, 5, 6, 7, 6, 6}, {0, 1, 2, 3, 4, 5, 7, 7, 7, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 8},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
};

Tstaverecord *stavefor(const Tscore &score, uint16_t s) { return isstave(score, s) ? score.staves[s].get() : nullptr; }

Tobjectrecord &appendobject(Tstaverecord &r, uint8_t kind)
{
    if (r.nobj >= objectslots - 1) throw std::range_error("stave already holds 251 objects");
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectkind(o, kind);
    return o;
}

void appendsinglebarline(Tstaverecord &r, int32_t x)
{
    Tobjectrecord &o = appendobject(r, okbarline);
    o.x = int16_t(x);
    o.y = r.sy;
}

struct Barlist {
    std::array<int32_t, 256> x{};
    int32_t count = 0;
    int32_t at(int i) const { return x[size_t(i - 1)]; }   // entries from 1
    int32_t last() const { return x[size_t(count - 1)]; }
};

Barlist positions(Tscore &score, uint16_t s)
{
    Barlist l;
    barlinepositions(score, s, l.x, l.count);
    return l;
}

// The entry standing in before a system's first note is placed 15 before
// it, which can reach back over the opening clef, key or time signature
// when the music starts close to them: those are not part of the bar. Nor
// is the bar put after a change of clef, key or time that stands before
// the first note: that change belongs to the music that followed it.
void keepopeningsigns(Tscore &score, Barlist &l, uint16_t first, uint16_t last)
{
    if (l.count < 2) return;
    const Tstaverecord &head = *score.staves[first];
    for (int k = 1; k <= lastobject(head); ++k)
        if (head.objects[k].typ == okbarline && head.objects[k].x == l.at(1)) return;
    int32_t signs = INT32_MIN, change = INT32_MAX;
    for (uint16_t s = first; s <= last; ++s) {
        const Tstaverecord &r = *score.staves[s];
        bool clef = false, key = false, time = false;
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == oknote || o.typ == okbarline) break;
            bool *seen = o.typ == okclef ? &clef : o.typ == okkeysig ? &key : o.typ == oktimesig ? &time : nullptr;
            if (!seen) continue;
            if (*seen) change = std::min<int32_t>(change, o.x);
            else signs = std::max<int32_t>(signs, o.x);
            *seen = true;
        }
    }
    if (signs >= l.at(1) && signs + 1 < l.at(2)) l.x[0] = signs + 1;
    if (change <= l.at(1) && change - 1 > signs) l.x[0] = change - 1;
}

void blockmove(Tdocument &doc, Tsession &session, uint16_t from1, uint16_t from2, uint16_t to1, uint16_t to2, int32_t ax, int32_t bx, int32_t tx,
               int32_t tx2, bool cleanties)
{
    Tblockstate &block = session.block;
    Tscore &score = doc.score;
    block.firststave = from1;
    block.laststave = from2;
    block.targetfirststave = to1;
    block.targetlaststave = to2;
    block.start = QPoint(ax, score.staves[from1]->miny);
    block.end = QPoint(bx, score.staves[from2]->maxy);
    block.dragstart = QPoint(tx, score.staves[to1]->miny);
    block.dragend = QPoint(tx2, score.staves[to2]->maxy);
    if (debugoption('E'))
        for (auto [x1, y1, x2, y2] : {std::array<int32_t, 4>{tx, block.dragstart.y(), tx2, block.dragstart.y()},
                                     {tx2, block.dragstart.y(), tx2, block.dragend.y()},
                                     {tx2, block.dragend.y(), tx, block.dragend.y()},
                                     {tx, block.dragend.y(), tx, block.dragstart.y()}})
            layouthooks().drawline(x1, y1, x2, y2, 1, 0x0000FF);
    gathermovableobjects(score, session, from1, from2, ax, bx);
    if (cleanties) cleanselectiontielinks(score, session);
    copyselectiontostaves(doc, session, true, false);
    clearselection(session);
}

void addmaxx(Tscore &score, uint16_t first, uint16_t last, int32_t w)
{
    for (uint16_t s = first; s <= last; ++s) score.staves[s]->maxx = int16_t(score.staves[s]->maxx + w);
}

// The clef, key and time signature in force before x on a stave, as copies:
// a moved bar must sound under the signs it stood under.
struct Tsigns {
    std::optional<Tobjectrecord> clef, key, time;
    int32_t sy = 0;
};

Tsigns signsbefore(const Tscore &score, uint16_t s, int32_t x)
{
    const Tstaverecord &r = *score.staves[s];
    Tsigns g;
    g.sy = r.sy;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.x >= x) continue;
        std::optional<Tobjectrecord> *slot = o.typ == okclef ? &g.clef : o.typ == okkeysig ? &g.key
                                           : o.typ == oktimesig ? &g.time : nullptr;
        if (slot && (!*slot || (*slot)->x <= o.x)) *slot = o;
    }
    return g;
}

bool samesign(const std::optional<Tobjectrecord> &a, const std::optional<Tobjectrecord> &b)
{
    if (!a || !b) return !a && !b;
    if (a->typ == okclef) return sameclef(a->clef, b->clef);
    if (a->typ == okkeysig) return a->keysig.ks == b->keysig.ks;
    return a->timesig.top == b->timesig.top && a->timesig.bot == b->timesig.bot && a->timesig.spec == b->timesig.spec;
}

// Puts just after x on each stave from first the signs of want that differ
// from those in force. They take no room of their own: giving them some
// widens the system past what justification brings back inside it.
void restatesigns(Tscore &score, uint16_t first, int32_t x, const std::vector<Tsigns> &want, const std::vector<Tsigns> &inforce)
{
    for (size_t n = 0; n < want.size(); ++n) {
        Tstaverecord &r = *score.staves[first + n];
        int32_t at = x + 1;
        for (const auto *sign : {&want[n].clef, &want[n].key, &want[n].time}) {
            const auto &have = sign == &want[n].clef ? inforce[n].clef
                               : sign == &want[n].key ? inforce[n].key
                                                      : inforce[n].time;
            if (!*sign || samesign(*sign, have)) continue;
            Tobjectrecord &o = appendobject(r, (*sign)->typ);
            o = **sign;
            o.x = int16_t(at++);
            o.y = (*sign)->y - want[n].sy + r.sy;
        }
    }
}

void repairopenings(Tscore &score, uint16_t s1, uint16_t e1, uint16_t s2, uint16_t e2)
{
    for (uint16_t i = s1; i <= e1; ++i) {
        const uint16_t j = uint16_t(i - s1 + s2);
        if (j > e2) break;
        const Tclefdata last = lastclef(score, i);
        if (!sameclef(last, firstclef(score, j))) setfirstclef(score, j, last);
        const int8_t key = lastkeysig(score, i);
        if (stavekeysig(score, j) != key) setfirstkeysig(score, j, key);
    }
}

// Where the music of a system that runs on past its last barline (a bar
// the line break cuts, closed on the next line) ends, a little after its
// last note; 0 when the system closes with a barline.
int32_t openbarend(const Tscore &score, uint16_t first, uint16_t last, int32_t lastbarline)
{
    int32_t end = 0;
    for (uint16_t s = first; s <= last; ++s) {
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == oknote && r.objects[k].x > lastbarline)
                end = std::max(end, objectrightx(score, s, k, false) + 10);
    }
    return end;
}

bool notesbefore(const Tscore &score, uint16_t first, uint16_t last, int32_t x)
{
    for (uint16_t s = first; s <= last; ++s) {
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == oknote && r.objects[k].x < x) return true;
    }
    return false;
}

void problem(const std::string &text)
{
    showmessageboxcentred(loadstr(msgprogramname), "Problem moving " + termbar(), text, mterror, mbok, 0, false);
}

void finishmove(Tscore &score, Tsession &session, uint16_t s1, uint16_t s2, Tedit &edit)
{
    respacesystem(score, session, s1, score.scoreoptions.proximity, 0.5);
    respacesystem(score, session, s2, score.scoreoptions.proximity, 0.5);
    // The lower system now starts on another bar, and the barline at the
    // break is no longer the one whose number shows at the next system.
    refreshbarnumbers(score, session);
    edit.commit(Tedit::redrawnone);
    layouthooks().redrawshownpage();
}

} // namespace

uint8_t combinedbarlinetype(uint8_t own, uint8_t removed)
{
    if (own > 9 || removed > 9) return own;
    return combination[own][removed];
}

int32_t barlinecount(const Tstaverecord &r)
{
    int32_t n = 0;
    for (int i = 1; i <= lastobject(r); ++i) n += r.objects[i].typ == okbarline;
    return n;
}

bool endswithbarline(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return false;
    for (int i = lastobject(*r); i >= 1; --i) {
        switch (r->objects[i].typ) {
        case okbarline: return true;
        case okclef: case okkeysig: case oktimesig: case oknote: return false;
        case okcommontime: case okother: case okaccidental: case oknothing: case okoldtext: case oktie: case okline:
        case okcurve: case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okhairpin:
        case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename:
        case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym: break;
        }
    }
    return false;
}

void addopeningbarline(Tscore &score, uint16_t first, uint16_t last)
{
    Tstaverecord *r = stavefor(score, first);
    if (!r) return;
    bool barlinefirst = false;
    int32_t m = musicstart(score, first, barlinefirst);
    if (barlinefirst) return;
    if (m == r->minx) m = 30;
    int32_t c = 0;
    for (uint16_t s = first; s <= last; ++s) {
        const int32_t f = firstnotex(score, s);
        if (f > 0 && (c == 0 || f < c)) c = f;
    }
    appendsinglebarline(*r, c > 30 ? std::min(c - 30, m) : m);
}

void barlinebeforeopeningrest(Tscore &score, const Tsession &session, uint16_t s)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    int32_t b = 0, c = 0;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig) b = std::max(b, objectrightx(score, s, i, false));
        else if (o.typ == okbarline || o.typ == oknote) return;
        else if (ismultirest(o)) {
            c = o.x;
            break;
        }
    }
    if (c <= 0) return;
    int32_t x = c - symbolwidth(137) / 2 - 15;
    if (x < b) x = b + 5;
    Tobjectrecord &o = appendobject(*r, okbarline);
    o.sy = barlinesymbol(o.barline, r->lines, false);
    o.x = int16_t(x);
    o.y = r->sy;
    compactstave(score, session, s, false);
}

bool movelastbardown(Tdocument &doc, Tsession &session, uint16_t s)
{
    Tscore &score = doc.score;
    if (!stavefor(score, s)) return false;
    uint16_t s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    systemextent(score, s, s1, e1);
    if (e1 >= score.stavecount) return false;
    systemextent(score, uint16_t(e1 + 1), s2, e2);
    Barlist l1 = positions(score, s1);
    // The bar the break cuts is the last bar: its part on this line moves
    // down to meet the rest.
    if (const int32_t end = l1.count >= 1 ? openbarend(score, s1, e1, l1.last()) : 0; end > 0 && l1.count < 255)
        l1.x[size_t(l1.count++)] = end;
    if (l1.count < 2) {
        problem("No clearly defined " + termbar() + "s found in this system - Move not performed");
        return false;
    }
    Tedit edit(doc, s1, e2, uorange);
    if (barlinecount(*score.staves[s2]) == 0) addopeningbarline(score, s2, e2);
    Barlist l2 = positions(score, s2);
    // A last line left open (no closing barline) has music past its last
    // barline: it makes room for the moved bar with the rest.
    if (const int32_t end = openbarend(score, s2, e2, l2.last()); end > l2.last() && l2.count < 255)
        l2.x[size_t(l2.count++)] = end;
    if (!endswithbarline(score, s2)) appendsinglebarline(*score.staves[s2], l2.at(1));
    keepopeningsigns(score, l2, s2, e2);
    const int32_t w = l1.last() - l1.at(l1.count - 1);
    // The lower system's own bars keep the signs they opened under, after
    // the bar that now comes first; that bar keeps the time it stood in.
    std::vector<Tsigns> lowerhead, upperend, barstart;
    for (uint16_t i = s1; i <= e1 && i - s1 + s2 <= e2; ++i) {
        lowerhead.push_back(signsbefore(score, uint16_t(i - s1 + s2), l2.at(1) + 1));
        upperend.push_back(signsbefore(score, i, INT16_MAX));
        barstart.push_back(signsbefore(score, i, l1.at(l1.count - 1) + 1));
    }
    addmaxx(score, s2, e2, w);
    blockmove(doc, session, s2, e2, s2, e2, l2.at(1), l2.last(), l2.at(1) + w, l2.last() + w, false);
    // The system's only bar takes its opening barline (a repeat start) with
    // it: left behind, it would stand before nothing.
    const int32_t from = notesbefore(score, s1, e1, l1.at(l1.count - 1)) ? l1.at(l1.count - 1) + 1 : l1.at(l1.count - 1);
    blockmove(doc, session, s1, e1, s2, e2, from, l1.last(), l2.at(1) + 1 - (l1.at(l1.count - 1) + 1 - from),
              l2.at(1) + 1 + (w - 1), true);
    restatesigns(score, s2, l2.at(1) + w, lowerhead, upperend);
    for (size_t n = 0; n < lowerhead.size(); ++n) {
        const uint16_t j = uint16_t(s2 + n);
        if (!lowerhead[n].time || !barstart[n].time || samesign(lowerhead[n].time, barstart[n].time)) continue;
        Tstaverecord &r = *score.staves[j];
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == oktimesig && r.objects[k].x == lowerhead[n].time->x) {
                r.objects[k].timesig = barstart[n].time->timesig;
                break;
            }
    }
    // The move's own edit covers both systems: justification joins it.
    justifysystem(doc, session, s1, firstmusicx(score, s1, e1), false);
    // A short last line keeps as much of the widening as the full lines
    // above it are wide: squeezed back to its old width, an extra bar would
    // not fit.
    const int32_t keep = std::clamp<int32_t>(score.staves[s1]->maxx - (score.staves[s2]->maxx - w), 0, w);
    addmaxx(score, s2, e2, keep - w);
    justifysystem(doc, session, s2, musicstartx(score, s2), false);
    resolvependingties(score, session, s2, e2);
    repairopenings(score, s1, e1, s2, e2);
    finishmove(score, session, s1, s2, edit);
    return true;
}

bool movefirstbarup(Tdocument &doc, Tsession &session, uint16_t s)
{
    Tscore &score = doc.score;
    if (!stavefor(score, s)) return false;
    uint16_t s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    systemextent(score, s, s2, e2);
    if (s2 <= 1) return false;
    systemextent(score, uint16_t(s2 - 1), s1, e1);
    Tedit edit(doc, s1, e2, uorange);
    barlinebeforeopeningrest(score, session, s2);
    const Barlist l1 = positions(score, s1);
    Barlist l2 = positions(score, s2);
    keepopeningsigns(score, l2, s2, e2);
    if (l2.count < 2) {
        problem("No clear bars found in this system : move not performed");
        return false;
    }
    // Music after the upper system's last barline is the start of the bar
    // the break cuts: the moved bar goes after it, and the lower system's
    // opening barline, closing that bar, goes up with it.
    const int32_t openend = openbarend(score, s1, e1, l1.last());
    const int32_t at = openend > 0 ? openend : l1.last();
    // The break is merged when the lower system opens with a real barline,
    // not with the entry standing in before its first note.
    Tstaverecord &lower = *score.staves[s2];
    bool openswithbarline = false;
    for (int i = 1; i <= lastobject(lower); ++i)
        if (lower.objects[i].typ == okbarline) {
            openswithbarline = lower.objects[i].x == l2.at(1);
            break;
        }
    if (openswithbarline && openend == 0) {
        for (int i = 1; i <= lastobject(lower); ++i) {
            Tobjectrecord &o = lower.objects[i];
            if (o.typ != okbarline || o.x != l2.at(1)) continue;
            const uint8_t removed = o.barline.btyp;
            o.typ = oknothing;
            Tstaverecord &upper = *score.staves[s1];
            for (int k = 1; k <= lastobject(upper); ++k) {
                Tobjectrecord &u = upper.objects[k];
                if (u.typ == okbarline && u.x == l1.last()) u.barline.btyp = combinedbarlinetype(u.barline.btyp, removed);
            }
            break;
        }
    }
    const int32_t w = l2.at(2) - l2.at(1);
    // The bar keeps the signs the lower system opened with.
    std::vector<Tsigns> lowerhead, upperend;
    for (uint16_t i = s1; i <= e1 && i - s1 + s2 <= e2; ++i) {
        lowerhead.push_back(signsbefore(score, uint16_t(i - s1 + s2), l2.at(1) + 1));
        upperend.push_back(signsbefore(score, i, INT16_MAX));
    }
    addmaxx(score, s1, e1, w + (at - l1.last()));
    blockmove(doc, session, s2, e2, s1, e1, l2.at(1), l2.at(2), at, at + w, true);
    blockmove(doc, session, s2, e2, s2, e2, l2.at(2) + 1, l2.last(), l2.at(1), l2.at(1) + (l2.last() - l2.at(2) - 1), false);
    compactstave(score, session, s2, false);
    restatesigns(score, s1, at, lowerhead, upperend);
    // The move's own edit covers both systems: justification joins it.
    justifysystem(doc, session, s2, firstmusicx(score, s2, e2), false);
    addmaxx(score, s1, e1, -(w + (at - l1.last())));
    justifysystem(doc, session, s1, musicstartx(score, s1), false);
    resolvependingties(score, session, s1, e1);
    justifybarsbyink(score, session, s2, kindbit(okclef) | kindbit(okkeysig) | kindbit(oktimesig) | kindbit(okbarline) |
                             kindbit(oknote) | kindbit(okaccidental) | kindbit(okarpeggiando));
    repairopenings(score, s1, e1, s2, e2);
    finishmove(score, session, s1, s2, edit);
    return true;
}

} // namespace sv
