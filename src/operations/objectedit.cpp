/*
 * Answers what the selected objects have in common, finds the centre of an object, and aligns the
 * selection or copies and moves it between staves. The queries work on record copies fetched one
 * selection entry at a time, counting from 1, and boil them down to one value or a "mixed" answer.
 * Alignment measures centres first and then shifts the objects in the score itself. Copying checks
 * the room on every target stave, opens the edit, clears rests the new notes will cover, appends
 * the copies with their links renumbered and, for a move, deletes the originals last.
 */
#include "operations/objectedit.h"

#include "model/compact.h"
#include "model/extents.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/queries.h"
#include "model/stavewalk.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace sv {

namespace {

// Text numbers for loadstr. The fullsuffix text is joined on after termstavecap() to make the
// caption of the message about too many objects.
constexpr int toomanyobjects = 926;
constexpr int toofewtoalign = 1018;
constexpr int fullsuffix = 12201;
constexpr int aligncaption = 12202;

// The score font a text uses: its first payload byte names it.
const Tscorefont &fontof(const Tscore &score, const Tobjectrecord &o) { return score.scorefonts[o.payload[0]]; }

// Returns a copy, so the queries built on it cannot change the score. Entries count from 1 to
// selectioncount.
Tobjectrecord selected(const Tscore &score, const Tsession &session, int32_t i)
{
    Tobjectrecord o;
    getselectedobject(score, session, i, o);
    return o;
}

// One value over the whole selection: `mixed` when nothing is selected or
// two objects differ.
template <typename T, typename Get>
T reduce(const Tscore &score, const Tsession &session, T mixed, Get get)
{
    // With no entries there is no first value to compare against, so the answer is the same as for
    // differing ones.
    if (session.selectioncount < 1) return mixed;
    // The getter receives the entry number as well as the record, because the record does not say
    // which stave it stands on and the tie queries need that.
    const T first = get(1, selected(score, session, 1));
    for (int32_t i = 2; i <= session.selectioncount; ++i)
        if (get(i, selected(score, session, i)) != first) return mixed;
    return first;
}

// Reads the note fields of each entry without testing its type, so the answer has a meaning only
// while the selection holds notes alone.
template <typename Get>
int reducenote(const Tscore &score, const Tsession &session, int mixed, Get get)
{
    return reduce<int>(score, session, mixed, [&](int32_t, const Tobjectrecord &o) { return int(get(o.note)); });
}

// The texts-only comparisons: the first entry is the reference, later
// objects that are not texts are passed over.
template <typename Get>
int comparetexts(const Tscore &score, const Tsession &session, int empty, Get get)
{
    // The answers are 1 when the later texts agree with the first entry, 2 as soon as one differs,
    // and `empty` with nothing selected. Sizes 12, 12, 10 give 2; 12, a note, 12 give 1.
    if (session.selectioncount < 1) return empty;
    const auto first = get(selected(score, session, 1));
    for (int32_t i = 2; i <= session.selectioncount; ++i) {
        const Tobjectrecord o = selected(score, session, i);
        if (istextobject(o) && get(o) != first) return 2;
    }
    return 1;
}

int tristate(bool b) { return b ? 1 : 0; }

// Gives 0 when there is no such tie on the left, 1 when the tie has t_ov set and 2 when it is
// clear. With sameposition the partner must share the note's stave position; without it, the
// partner must stand at another one, so one tie never counts for both questions.
int tiestate(const Tscore &score, uint16_t s, const Tnotedata &n, bool sameposition)
{
    if (n.t_lf == 0 || s > score.stavecount || !score.staves[s]) return 0;
    const Tstaverecord &r = *score.staves[s];
    // A link beyond the stave's last object names no partner here and is answered as no tie, which
    // also keeps the lookup below within the objects in use.
    if (n.t_lf > lastobject(r)) return 0;
    const Tobjectrecord &partner = r.objects[n.t_lf];
    if (!isnotenotrest(partner) || (partner.note.p == n.p) != sameposition) return 0;
    return n.t_ov ? 1 : 2;
}

// The joined text a text is measured by: whole pieces while the text is
// shorter than the limit.
std::string measuredtext(const Tstaverecord &r, int k, int piece, int limit)
{
    const std::string text = textchain(r, k);
    // Integer division rounds the limit up to a whole number of pieces. Full texts use pieces of
    // 80 and a limit of 174, giving 253 / 80 = 3 pieces or 240 characters; simple ones use 10 and
    // 244, giving 250. A shorter text is kept whole.
    const size_t keep = size_t((limit + piece - 1) / piece * piece);
    return text.substr(0, std::min(text.size(), keep));
}

} // namespace

// Returns 0 or 1 when the texts agree on the flag, and 2 when they differ or nothing is selected.
// A bit outside 0 to 7 reads as clear.
int selectiontextflag(const Tscore &score, const Tsession &session, int bit)
{
    if (session.selectioncount < 1) return 2;
    auto flag = [bit](const Tobjectrecord &o) { return bit >= 0 && bit <= 7 && (textflagsof(o) >> bit) & 1; };
    const Tobjectrecord first = selected(score, session, 1);
    // A first entry that is not a text starts as 2. No later text can equal that, as each gives 0
    // or 1, so the answer is then 2 whatever follows.
    const int start = istextobject(first) ? tristate(flag(first)) : 2;
    for (int32_t i = 2; i <= session.selectioncount; ++i) {
        const Tobjectrecord o = selected(score, session, i);
        if (istextobject(o) && tristate(flag(o)) != start) return 2;
    }
    return start;
}

// Objects of all types count here, not texts alone: 1 when each has gaglobal, 0 when none has, 2
// when they differ or nothing is selected.
int selectionglobal(const Tscore &score, const Tsession &session)
{
    return reduce<int>(score, session, 2, [](int32_t, const Tobjectrecord &o) { return tristate(o.gaset & gaglobal); });
}

int selectionfontsizesame(const Tscore &score, const Tsession &session)
{
    return comparetexts(score, session, 0, [&score](const Tobjectrecord &o) { return fontof(score, o).size; });
}

int selectionfontnamesame(const Tscore &score, const Tsession &session)
{
    return comparetexts(score, session, 0, [&score](const Tobjectrecord &o) { return fontof(score, o).name; });
}

int selectionfontstylesame(const Tscore &score, const Tsession &session)
{
    return comparetexts(score, session, 0, [&score](const Tobjectrecord &o) { return fontof(score, o).style; });
}

// Unlike the three comparisons above, this gives the state of one style bit: 0 or 1 when shared, 2
// when mixed or empty. The first entry is the reference even when it is not a text; later objects
// that are not texts are passed over.
int selectionfontstyle(const Tscore &score, const Tsession &session, int bit)
{
    if (session.selectioncount < 1) return 2;
    auto member = [&score, bit](const Tobjectrecord &o) {
        return tristate(bit >= 0 && bit <= 7 && (fontof(score, o).style >> bit) & 1);
    };
    const int first = member(selected(score, session, 1));
    for (int32_t i = 2; i <= session.selectioncount; ++i) {
        const Tobjectrecord o = selected(score, session, i);
        if (istextobject(o) && member(o) != first) return 2;
    }
    return first;
}

// An empty selection answers 0, not 1, and the loop ends at the first entry without the rest flag.
// Mixed selections have no value of their own here.
int selectionallrests(const Tscore &score, const Tsession &session)
{
    if (session.selectioncount < 1) return 0;
    int all = tristate(selected(score, session, 1).note.rest);
    for (int32_t i = 2; i <= session.selectioncount && all; ++i)
        if (!selected(score, session, i).note.rest) all = 0;
    return all;
}

int selectionduration(const Tscore &score, const Tsession &session)
{
    return reducenote(score, session, nochangeduration, [](const Tnotedata &n) { return n.d; });
}
int selectionstem(const Tscore &score, const Tsession &session)
{
    return reducenote(score, session, nochangestem, [](const Tnotedata &n) { return n.s; });
}
int selectiondots(const Tscore &score, const Tsession &session)
{
    return reducenote(score, session, nochangedots, [](const Tnotedata &n) { return n.dots; });
}
// Takes the first entry's position as it is; later entries at other positions do not turn the
// answer into a mixed value.
int selectionfirstposition(const Tscore &score, const Tsession &session) { return selected(score, session, 1).note.p; }
int32_t selectionstemlength(const Tscore &score, const Tsession &session)
{
    return reduce<int32_t>(score, session, nochangestemlength,
                           [](int32_t, const Tobjectrecord &o) { return int32_t(o.note.linc); });
}
int selectionhead(const Tscore &score, const Tsession &session)
{
    return reducenote(score, session, nochangehead, [](const Tnotedata &n) { return n.head; });
}
int selectionnotesize(const Tscore &score, const Tsession &session)
{
    return reducenote(score, session, nochangenotesize, [](const Tnotedata &n) { return n.nsize; });
}
int selectionstaccato(const Tscore &score, const Tsession &session)
{
    return reducenote(score, session, nochangestaccato, [](const Tnotedata &n) { return n.stac; });
}
int selectionemphasis(const Tscore &score, const Tsession &session)
{
    return reducenote(score, session, nochangeemphasis, [](const Tnotedata &n) { return n.emp; });
}
// The stored flag has the opposite sense: a note with xautosh set answers 0, one with it clear
// answers 1.
int selectionautoshorten(const Tscore &score, const Tsession &session)
{
    return reducenote(score, session, 2, [](const Tnotedata &n) { return n.xautosh ? 0 : 1; });
}
int selectionwhite(const Tscore &score, const Tsession &session)
{
    return reducenote(score, session, 2, [](const Tnotedata &n) { return tristate(n.white); });
}

// The stave comes from the selection entry, since a tie link is an object number within its own
// stave. Differing tie states give nochangetie.
int selectiontiedback(const Tscore &score, const Tsession &session)
{
    return reduce<int>(score, session, nochangetie, [&score, &session](int32_t i, const Tobjectrecord &o) {
        return tiedbackstate(score, session.selection[i].stave, o.note);
    });
}

int selectiontiedbackother(const Tscore &score, const Tsession &session)
{
    return reduce<int>(score, session, nochangetie, [&score, &session](int32_t i, const Tobjectrecord &o) {
        return tiedbackotherstate(score, session.selection[i].stave, o.note);
    });
}

int tiedbackstate(const Tscore &score, uint16_t s, const Tnotedata &n) { return tiestate(score, s, n, true); }
int tiedbackotherstate(const Tscore &score, uint16_t s, const Tnotedata &n) { return tiestate(score, s, n, false); }

// The vertical reference point used for aligning: half the extent is added for types that have a
// height here, while the others answer with their own y. A line at y 100 with rely -30 gives 85.
int32_t objectcentrey(const Tscore &score, const Tobjectrecord &o)
{
    switch (o.typ) {
    case okline:
        return o.y + o.line.rely / 2;
    case oktext:
    case okheadertext:
    case okfootertext:
        return o.y + scoretextheight(score, textfontof(o), o.text.text) / 2;
    case okfulltext:
        return o.y + scoretextheight(score, o.ftext.ffnt, o.ftext.fstr) / 2;
    case okdrawobject:
        return o.draw.dtyp == 2 || o.draw.dtyp == 3 ? o.y + o.draw.p1y / 2 : o.y;
    case oktempo:
        return o.y + 8;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
    case okaccidental: case oknothing: case okoldtext: case oktie: case okcurve: case oksymbol: case okarpeggiando:
    case okdynamic: case okhairpin: case okslur: case okstavename: case okarc: case okhairpinend: case okpatch:
    case okothersym: break;
    }
    return o.y;
}

// The horizontal counterpart. It takes the stave and object number instead of a record, because
// the width of a text depends on the further pieces chained to it.
int32_t objectcentrex(const Tscore &score, const Tstaverecord &r, int k)
{
    const Tobjectrecord &o = r.objects[k];
    switch (o.typ) {
    case okline:
        return o.x + o.line.relx / 2;
    case okhairpin:
        return o.x + o.hairpin.hwid / 2;
    case oksymbol:
        return o.x + symboloffsets[o.sy].x;
    case oktext:
    case okheadertext:
    case okfootertext:
    case okfulltext: {
        // A continuation piece has no place of its own; its text is already measured with the
        // piece that starts the chain. Callers must leave such pieces out, as 0 is not a real
        // position.
        if (istextcontinuation(o)) return 0;
        const bool full = o.typ == okfulltext;
        const std::string text = measuredtext(r, k, full ? 80 : 10, full ? 174 : 244);
        return o.x + scoremusictextwidth(score, full ? o.ftext.ffnt : o.text.font, text) / 2;
    }
    case okdrawobject:
        return o.draw.dtyp == 2 || o.draw.dtyp == 3 ? o.x + o.draw.p1x / 2 : o.x;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
    case okaccidental: case oknothing: case okoldtext: case oktie: case okcurve: case okarpeggiando: case okdynamic:
    case okslur: case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym: break;
    }
    return o.x;
}

// Moves the selected objects so that their centres share one x (horizontal) or one y. The common
// value is their average or the centre of the object given by linestave and lineobject. It opens
// no Tedit of its own.
void alignselectedobjects(Tscore &score, const Tsession &session, bool horizontal, bool toaverage, int32_t linestave, int32_t lineobject)
{
    auto valid = [&score](int32_t s, int32_t k) {
        return s >= 0 && s <= score.stavecount && score.staves[s] && k >= 1 && k <= lastobject(*score.staves[s]);
    };
    auto reference = [&score, horizontal](int32_t s, int32_t k) {
        return horizontal ? objectcentrex(score, *score.staves[s], k)
                          : objectcentrey(score, score.staves[s]->objects[k]);
    };
    // Holds selection entry numbers, not object numbers. Both the average and the shifting go
    // through this list, so an object left out neither moves nor pulls the average.
    std::vector<int32_t> movers;
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        if (!valid(session.selection[i].stave, session.selection[i].object)) continue;
        const Tobjectrecord &o = score.staves[session.selection[i].stave]->objects[session.selection[i].object];
        if (istextcontinuation(o)) continue;
        // Sideways, a curve takes part only when isonlyselectedanchor accepts its entry; other
        // types always do. Up and down, only types placed by a point can move.
        const bool qualifies = horizontal ? (o.typ != okcurve || isonlyselectedanchor(score, session, i)) : placedbypoint(o.typ);
        if (qualifies) movers.push_back(i);
    }
    int32_t target = 0;
    if (toaverage) {
        // One object is its own average, so at least two are needed; the message appears before
        // anything has moved.
        if (movers.size() < 2) {
            showmessageboxover(loadstr(aligncaption), "", loadstr(toofewtoalign), mtwarning, mbok, 0, 0, false);
            return;
        }
        int64_t sum = 0;
        // All centres are summed before the first shift, so the target does not depend on the
        // order of moving. Centres 100, 110 and 150 sum to 360 and give 120, hence shifts of +20,
        // +10 and -30.
        for (int32_t i : movers) sum += reference(session.selection[i].stave, session.selection[i].object);
        target = int32_t(roundeven(double(sum) / double(movers.size())));
    } else {
        if (!valid(linestave, lineobject)) return;
        target = reference(linestave, lineobject);
    }
    for (int32_t i : movers) {
        const uint16_t s = session.selection[i].stave;
        const int k = session.selection[i].object;
        // The shift is the distance between centres but is applied to the object's origin, so
        // objects of different widths or heights end up centred on each other rather than lined up
        // by their edges.
        const int32_t shift = target - reference(s, k);
        Tobjectrecord &o = score.staves[s]->objects[k];
        if (horizontal) o.x = int16_t(o.x + shift);
        else o.y += shift;
    }
}

// Empties the full-bar rests of target stave t in the bars where the selected notes will land when
// shifted by dx. The slots are only emptied, not removed, so the object numbers on the stave stay
// the same.
void clearcoveredbarrests(Tscore &score, const Tsession &session, uint16_t t, int32_t dx)
{
    const Tblockstate &block = session.block;
    if (t < 1 || t > score.stavecount || !score.staves[t] || t < block.targetfirststave) return;
    // Source and target staves pair up by their distance from the start of each block: with
    // sources from 2 and targets from 6, stave 7 is fed by stave 3.
    const uint16_t source = uint16_t(block.firststave + (t - block.targetfirststave));
    bool any = false;
    int32_t lo = 0, hi = 0;
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        if (session.selection[i].stave != source) continue;
        const Tobjectrecord o = selected(score, session, i);
        if (o.typ != oknote) continue;
        const int32_t x = o.x + dx;
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
    }
    if (!any) return;
    // The bar limits are read from the first stave of the system, since a lower stave need not
    // hold barlines of its own.
    const Tstaverecord &first = *score.staves[firststaveofsystem(score, t)];
    const int n = lastobject(first);
    int32_t start = 0, end = score.staves[t]->maxx;
    // Finds the last barline at or before the leftmost note, while the next loop runs backwards to
    // the first one at or after the rightmost. Both stop early, which relies on the objects being
    // in order of x. With barlines at 100, 300 and 500 and notes landing from 150 to 320, the
    // range is 100 to 500. Without a barline it reaches to 0 or to maxx.
    for (int k = 1; k <= n && first.objects[k].x <= lo; ++k)
        if (first.objects[k].typ == okbarline) start = first.objects[k].x;
    for (int k = n; k >= 1 && first.objects[k].x >= hi; --k)
        if (first.objects[k].typ == okbarline) end = first.objects[k].x;
    Tstaverecord &r = *score.staves[t];
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (objectisfullbarrest(score, o) && o.x >= start && o.x <= end) initobjectrecord(o);
    }
}

// Returns false, with the score untouched, when a target stave lacks room. Pairs of which either
// stave does not exist are skipped. With besideparts the rests of the target bars stay.
bool copyselectiontostaves(Tdocument &doc, const Tsession &session, bool move, bool shiftvertically, bool besideparts)
{
    const Tblockstate &block = session.block;
    Tscore &score = doc.score;
    const int pairs = int(block.laststave) - int(block.firststave) + 1;
    auto exists = [&score](int s) { return s >= 1 && s <= score.stavecount && score.staves[s]; };
    auto entrieson = [&session](int s) {
        int n = 0;
        for (int32_t i = 1; i <= session.selectioncount; ++i) n += session.selection[i].stave == s;
        return n;
    };
    // Refused before anything is recorded or changed.
    for (int i = 0; i < pairs; ++i) {
        const int source = block.firststave + i, target = block.targetfirststave + i;
        if (!exists(source) || !exists(target)) continue;
        // The bound matches the append loop below, which still adds an object while nobj equals
        // maxobjects; maxobjects + 1 is therefore the fullest a stave can get.
        if (entrieson(source) + score.staves[target]->nobj > maxobjects + 1) {
            showmessageboxover(termstavecap() + loadstr(fullsuffix), "", loadstr(toomanyobjects), mterror, mbok, 0, 0,
                               false);
            return false;
        }
    }
    // A move also changes the source staves, so the edit must span both blocks: moving staves 3 to
    // 4 onto 7 to 8 covers 3 to 8, while copying covers only 7 to 8.
    const uint16_t first = move ? std::min(block.firststave, block.targetfirststave) : block.targetfirststave;
    const uint16_t last = move ? std::max(block.laststave, block.targetlaststave) : block.targetlaststave;
    Tedit edit(doc, first, last, uorange);
    const int32_t dx = block.dragstart.x() - block.start.x();
    int32_t dy = 0;
    // Each point is taken relative to its own stave, so the distance between the staves does not
    // count as a shift. A start 10 units from its stave's sy and a dragstart 4 units from the
    // target's give -6.
    if (shiftvertically && exists(block.targetfirststave) && exists(block.firststave))
        dy = (block.dragstart.y() - score.staves[block.targetfirststave]->sy) -
             (block.start.y() - score.staves[block.firststave]->sy);
    // Done before the copies are added, so a full-bar rest that is itself being copied is not
    // wiped from the target bar.
    for (int i = 0; i < pairs && !besideparts; ++i)
        if (exists(block.targetfirststave + i))
            clearcoveredbarrests(score, session, uint16_t(block.targetfirststave + i), dx);

    for (int i = 0; i < pairs; ++i) {
        const int s = block.firststave + i, t = block.targetfirststave + i;
        if (!exists(s) || !exists(t)) continue;
        const Tstaverecord &source = *score.staves[s];
        // The target is built up in a separate record and stored when complete. When source and
        // target are the same stave, the objects being read therefore stay unchanged while copies
        // are appended.
        auto work = std::make_unique<Tstaverecord>(*score.staves[t]);
        // Maps an object number on the source stave to the number its copy will have; 0 means it
        // is not copied. It is filled before any copying because links also point forwards. With
        // 40 objects on the target, selected objects 5 and 7 become 41 and 42, so a link from 5 to
        // 7 turns into 42 and a link to an unselected 9 into 0.
        uint8_t remap[256] = {};
        int next = work->nobj;
        for (int32_t e = 1; e <= session.selectioncount; ++e)
            if (session.selection[e].stave == s && !remap[session.selection[e].object]) remap[session.selection[e].object] = uint8_t(++next);
        auto relink = [&remap](uint8_t &link) {
            if (link) link = remap[link];
        };
        for (int32_t e = 1; e <= session.selectioncount; ++e) {
            if (session.selection[e].stave != s) continue;
            const int k = session.selection[e].object;
            if (k < 1 || k >= objectslots || work->nobj > maxobjects) continue;
            Tobjectrecord &o = work->objects[++work->nobj];
            o = source.objects[k];
            // Objects placed by a point follow the vertical drag; the rest keep their height
            // relative to the stave. With source sy 200, target sy 500 and dy -6, the first kind
            // moves by 294 and the second by 300.
            const int32_t shift = placedbypoint(o.typ) ? work->sy + dy - source.sy : work->sy - source.sy;
            if (istextcontinuation(o)) {
                o.x = 0;
                o.y = 0;
            } else {
                o.x = int16_t(o.x + dx);
                o.y += shift;
            }
            switch (o.typ) {
            case oknote: {
                Tnotedata &n = o.note;
                if (n.b_bup || n.b_bdn || n.boup || n.bodn) {
                    // A beam running to another stave is not copied.
                    n.b_bup = n.b_bdn = n.boup = n.bodn = false;
                    n.b_lf = n.b_rt = 0;
                } else {
                    relink(n.b_lf);
                    relink(n.b_rt);
                }
                // A tie across the system break names no object.
                if (n.t_lf != tieacrosssystem) relink(n.t_lf);
                if (n.t_rt != tieacrosssystem) relink(n.t_rt);
                // Stems, dots and beam points were laid out where the note
                // stood, with that stave's chords: laid out again here.
                n.validated = false;
                n.stemendx = n.stemendy = 0;
                n.fbx = n.fby = 0;
                n.beamlinex = n.beamliney = 0;
                break;
            }
            case oktie:
                relink(o.tie.tleft);
                relink(o.tie.tright);
                break;
            case okcurve:
                relink(o.curve.c_rt);
                relink(o.curve.c_lf);
                // The curve's vertical bounds are stored as positions of their own, not relative
                // to y, so they have to move by the same shift.
                o.curve.cminy = int16_t(o.curve.cminy + shift);
                o.curve.cmaxy = int16_t(o.curve.cmaxy + shift);
                break;
            case oktext:
            case okheadertext:
            case okfootertext:
                // Keeps the chain of pieces together on the new stave; a link to a piece that was
                // not selected becomes 0.
                relink(o.text.link);
                break;
            case okfulltext:
                relink(o.ftext.flink);
                break;
            case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother:
            case okaccidental: case oknothing: case okoldtext: case okline: case oksymbol: case okarpeggiando:
            case okdynamic: case okhairpin: case okdrawobject: case okslur: case okstavename: case okarc:
            case oktempo: case okhairpinend: case okpatch: case okothersym:
                break;
            }
        }
        *score.staves[t] = *work;
    }

    // The originals go only after all pairs are copied, since the copies are read from them.
    // Copies were appended behind the existing objects, so the numbers in the selection still name
    // the originals even on a stave that received copies.
    if (move) {
        for (int32_t e = 1; e <= session.selectioncount; ++e)
            if (exists(session.selection[e].stave)) deleteobject(score, session.selection[e].stave, session.selection[e].object);
        // The staves are updated after the last deletion, because the selection names objects by
        // number and a renumbering in between would make later deletions hit other objects.
        for (int i = 0; i < pairs; ++i)
            if (exists(block.firststave + i)) updatestave(score, session, uint16_t(block.firststave + i));
    }
    edit.commit(Tedit::redrawnone);
    return true;
}

} // namespace sv
