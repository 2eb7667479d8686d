/*
 * Works on bars and on whole staves: courtesy keys at system ends, object extents, stave-start
 * marks, bar limits, removal of a stave, and the merging of rests into a multi-bar rest. Much of
 * it rests on the barlines standing on the first stave of each system, so other staves are matched
 * to bars by x. The merge draws most of the parts together: it checks the selection, recounts the
 * bars, rewrites the opening rests, deletes the covered bars, may join two systems, and renumbers.
 * recountbars also fills the bar density table that the log is written from.
 */
#include "layout/bartools.h"

#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/inkcolumns.h"
#include "layout/justify.h"
#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "layout/stavehelpers.h"
#include "layout/staveops.h"
#include "model/chordsets.h"
#include "model/compact.h"
#include "model/objectgroups.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/notepitches.h"
#include "operations/objectedit.h"
#include "platform/shell.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sv {

namespace {

constexpr uint8_t multirestsymbol = 137;

// Null for a number that isstave rejects. The score keeps ownership, so the pointer is good only
// until that record is removed.
Tstaverecord *stavefor(const Tscore &score, uint16_t s) { return isstave(score, s) ? score.staves[s].get() : nullptr; }

// Throws instead of wrapping round, so an x that does not fit its 16-bit field cannot turn into a
// position elsewhere.
int16_t checked16(int32_t v)
{
    if (v < -32768 || v > 32767) throw std::range_error("value outside 16 bits");
    return int16_t(v);
}

std::string multirestcaption() { return "Multi-" + termbar() + " rests"; }


} // namespace

// ---- Courtesy key signatures

bool endswithkeysignature(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return false;
    // Read from the end: a key signature counts as closing the stave only when no note, rest or
    // multi-bar rest comes after it. Barlines and other objects are passed over.
    for (int i = lastobject(*r); i >= 1; --i) {
        const Tobjectrecord &o = r->objects[i];
        if (o.typ == okkeysig) return true;
        if (o.typ == oknote || ismultirest(o)) return false;
    }
    return false;
}

void appendkeysignatureafterlastbarline(Tscore &score, int8_t key, uint16_t s)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    // The barlines of a system stand on its first stave only.
    int32_t b = 0;
    // The stave itself is tried first, then the first stave of its system. The loop over the
    // objects stops at the last barline, and b stays 0 when there is none.
    for (const uint16_t t : {s, firststaveofsystem(score, s)}) {
        const Tstaverecord &u = *score.staves[t];
        for (int i = lastobject(u); i >= 1 && b == 0; --i)
            if (u.objects[i].typ == okbarline) b = objectrightx(score, t, i, false);
        if (b != 0) break;
    }
    // Without a barline, or on a full stave, nothing is added and the key is not checked.
    if (b <= 0 || r->nobj >= maxobjects) return;
    if (key < -7 || key > 7) throw std::range_error("key signature outside -7..7");
    Tobjectrecord &o = r->objects[++r->nobj];
    initobjectkind(o, okkeysig);
    // 20 clear of the barline's right edge: an edge at 700 puts the key at 720.
    o.x = checked16(b + 20);
    o.y = r->sy;
    o.keysig.ks = key;
    o.keysig.nat = true;
}

void endingcourtesykey(Tscore &score, uint16_t s)
{
    if (!stavefor(score, s)) return;
    // The key the part opens with next, not whatever stave stands at the
    // same place there: a part missing from the next system moves the
    // others up, and theirs would be shown.
    const uint16_t counterpart = nextsystemstave(score, s);
    // On the last system there is no counterpart, and the stave gets no courtesy key.
    if (!stavefor(score, counterpart)) return;
    const int8_t next = openingmusickey(score, counterpart);
    // Both tests are needed: the key must differ from the one in force at the stave's end, and a
    // stave that already closes with a key signature must not get a second one, so a repeated call
    // adds nothing.
    if (lastkeysig(score, s) != next && !endswithkeysignature(score, s)) appendkeysignatureafterlastbarline(score, next, s);
}

// Goes through the range system by system inside one edit, which is opened before the first change
// and committed after the last. A range outside the score changes nothing.
void addcourtesykeysignatures(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last)
{
    Tscore &score = doc.score;
    if (first < 1 || last < first || last > score.stavecount) return;
    Tedit edit(doc, first, last, uorange);
    // The counter is wider than the stave numbers, so stepping past a last stave of 65535 cannot
    // wrap to 0 and start again.
    for (uint32_t s = first; s <= last;) {
        // Every stave's key first, then the system justified once: keys
        // added after it would stand off the column of the first stave's.
        const uint32_t end = std::min<uint32_t>(laststaveofsystem(score, uint16_t(s)), last);
        for (uint32_t t = s; t <= end; ++t) endingcourtesykey(score, uint16_t(t));
        if (isfirstofsystem(score, uint16_t(s))) justifysystem(doc, session, uint16_t(s), musicstartx(score, uint16_t(s)), false);
        s = end + 1;
    }
    edit.commit(Tedit::redrawnone);
}

// ---- Object points

void objectanchorpoint(const Tscore &score, uint16_t s, int k, Tpagepoint &p)
{
    const Tstaverecord *r = stavefor(score, s);
    // A bad stave or object number leaves p as the caller set it.
    if (!r || k < 1 || k > lastobject(*r)) return;
    const Tobjectrecord &o = r->objects[k];
    switch (o.typ) {
    case okline:
        // The middle of the line: x 100 with relx 40 gives 120.
        p = {o.x + o.line.relx / 2, o.y + o.line.rely / 2};
        break;
    case oksymbol: {
        // Horizontally the middle of the drawn edges, vertically the middle of the glyph's box
        // moved by the glyph's own offset; o.y alone need not lie inside the symbol.
        const Tglyphbox &box = glyphboxes[o.sy];
        p.x = (objectleftx(score, s, k, false, false) + objectrightx(score, s, k, false)) / 2;
        p.y = o.y + (box.top + box.bottom) / 2 + glyphoffsets[o.sy].y - 31;
        break;
    }
    case okfulltext:
        // A continuation has no point of its own, and p is left unchanged.
        if (o.ftext.fatt & tacontinuation) return;
        p.y = o.y;
        // The point follows the alignment: the middle for 1, the right edge for 2, the stored x
        // otherwise.
        if (o.tal == 1)
            p.x = (objectleftx(score, s, k, false, false) + objectrightx(score, s, k, false)) / 2;
        else if (o.tal == 2)
            p.x = objectrightx(score, s, k, false);
        else
            p.x = o.x;
        break;
    // The kinds are listed without a default, so a kind missing from the list leaves p unchanged.
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
    case okaccidental: case oknothing: case okoldtext: case oktie: case okcurve: case okarpeggiando: case okdynamic:
    case oktext: case okhairpin: case okdrawobject: case okslur: case okheadertext: case okfootertext:
    case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
        p = {o.x, o.y};
    }
}

void refreshobjectextents(Tscore &score, uint16_t s)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    // Two passes. The first gives each object its own edges with 3 to spare on both sides; the
    // second widens the notes of a chord to their common extent. The second reads the extents of
    // later objects, so the first has to be finished before it starts.
    const int n = lastobject(*r);
    for (int i = 1; i <= n; ++i) {
        r->objects[i].extleft = checked16(objectleftx(score, s, i, false, false) - 3);
        r->objects[i].extright = checked16(objectrightx(score, s, i, false) + 3);
    }
    Tobjectset handled;
    for (int i = 1; i <= n; ++i) {
        if (r->objects[i].typ != oknote || handled[i]) continue;
        Tobjectset chord;
        // The notes at the same x form the chord. Setting i as well makes sure that the note being
        // looked at takes part and is marked as handled.
        notesatx(score, s, r->objects[i].x, chord);
        chord.set(i);
        int16_t lo = r->objects[i].extleft, hi = r->objects[i].extright;
        // First the union of the extents, then its copy to each member: 97 to 113 and 90 to 107
        // both become 90 to 113.
        for (int j = 1; j <= n; ++j)
            if (chord[j]) {
                lo = std::min(lo, r->objects[j].extleft);
                hi = std::max(hi, r->objects[j].extright);
            }
        for (int j = 1; j <= n; ++j)
            if (chord[j]) {
                r->objects[j].extleft = lo;
                r->objects[j].extright = hi;
                handled.set(j);
            }
    }
}

// ---- Stave-start marks

void markstavestart(Tstaverecord &r)
{
    // The first pass finds the leftmost clef, key or time signature before the first note,
    // stopping at the first time signature. The second sets or clears the line-start flag, using
    // that x to recognise texts that stand to the left of the signatures. Without signatures a
    // stays 0.
    const int n = lastobject(r);
    int32_t a = 0;
    bool found = false;
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oknote) break;
        if (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig) {
            a = found ? std::min<int32_t>(a, o.x) : o.x;
            found = true;
        }
        if (o.typ == oktimesig) break;
    }
    bool notemet = false, clefmet = false;
    for (int i = 1; i <= n; ++i) {
        Tobjectrecord &o = r.objects[i];
        // Changes the galinestart bit alone; the other bits of gaset are kept.
        auto mark = [&o](bool on) { o.gaset = on ? uint8_t(o.gaset | galinestart) : uint8_t(o.gaset & ~galinestart); };
        switch (o.typ) {
        case okclef:
            if (!clefmet && !notemet) mark(true);
            clefmet = true;
            break;
        case okkeysig:
        case oktimesig:
            // Signatures count as opening ones until the first note or rest; a later change of key
            // or time is unmarked.
            mark(!notemet);
            break;
        case oknote:
            notemet = true;
            break;
        case oktext:
            // A text belongs to the start by its attribute bits or by standing left of the
            // signatures; a full text also when it is immobile.
            mark((o.text.tatt & (0x80 | 0x02)) != 0 || o.x < a);
            break;
        case okfulltext:
            mark((o.ftext.fatt & (0x80 | 0x02)) != 0 || o.x < a || (o.gaset & gaimmobile) != 0);
            break;
        case okcommontime: case okbarline: case okother: case okaccidental: case oknothing: case okoldtext:
        case oktie: case okline: case okcurve: case oksymbol: case okarpeggiando: case okdynamic: case okhairpin:
        case okdrawobject: case okslur: case okheadertext: case okfootertext: case okstavename: case okarc:
        case oktempo: case okhairpinend: case okpatch: case okothersym:
            mark(false);
        }
    }
}

void markstavestarts(Tscore &score)
{
    // The test s >= 1 ends the loop if the 16-bit counter wraps to 0 after stave 65535.
    for (uint16_t s = 1; s <= score.stavecount && s >= 1; ++s)
        if (Tstaverecord *r = stavefor(score, s)) markstavestart(*r);
}

// ---- Bar limits

int32_t barstartinrecord(const Tstaverecord &r, int32_t x)
{
    // The last barline at or before x, or the stave's left end. Breaking off at the first object
    // beyond x relies on the order of x.
    int32_t start = r.minx;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.x > x) break;
        if (o.typ == okbarline) start = o.x;
    }
    return start;
}

int32_t barendinrecord(const Tstaverecord &r, int32_t x)
{
    // The mirror of barstartinrecord, read from the end. With barlines at 200 and 400, x 300 lies
    // between 200 and 400, while x 400 gives 400 from both functions, so a position on a barline
    // has a bar of no width.
    int32_t end = r.maxx;
    for (int i = lastobject(r); i >= 1; --i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.x < x) break;
        if (o.typ == okbarline) end = o.x;
    }
    return end;
}

// Looks on the first stave of the system, where the barlines are, so any stave of it may be
// passed; 0 for a stave that does not exist.
int32_t barstartat(const Tscore &score, uint16_t s, int32_t x)
{
    const Tstaverecord *r = stavefor(score, firststaveofsystem(score, s));
    return r ? barstartinrecord(*r, x) : 0;
}

// ---- Stave removal

void deletestaverecord(Tscore &score, uint16_t s)
{
    if (!stavefor(score, s)) return;
    // The removal runs between flattenpages and repaginate; both hooks must be called around the
    // changes to stave positions.
    staveophooks().flattenpages();
    uint16_t first = 0, last = 0;
    systemextent(score, s, first, last);
    // The system's barlines stand on this stave and would vanish with it, so the next stave, soon
    // the first, gets a copy.
    if (s == first && last > first) copybarlinestostave(score, s, uint16_t(s + 1), false);
    // The link flags of a stave concern the one below it. When the last stave goes, the one above
    // has nothing left to join; when a middle one goes, the stave above takes over its links to
    // the stave underneath.
    if (s != first) {
        Tstaverecord &before = *score.staves[s - 1];
        if (s == last) {
            before.join = before.brackdown = before.bthru = before.brace = false;
        } else {
            const Tstaverecord &r = *score.staves[s];
            before.join = r.join;
            before.brackdown = r.brackdown;
            before.bthru = r.bthru;
            before.brace = r.brace;
        }
    }
    if (s < score.stavecount) {
        // The staves below close the gap by the distance between the two tops: tops at 300 and 420
        // shift them by -120. It is measured before the removal, while both records exist.
        const int32_t dy = score.staves[s]->miny - score.staves[s + 1]->miny;
        for (int i = s + 1; i <= score.stavecount; ++i) shiftstave(score, uint16_t(i), dy);
    }
    // Unlike moving records down in place, this frees the old last record.
    removestaverecord(score, s);
    staveophooks().repaginate();
}

// ---- Multi-bar rests

std::vector<Tbardensity> bardensities;
// Entries run from 1 to this count and entry 0 is unused, so the count must stay below the
// vector's size.
int32_t bardensitycount = 0;

// True for exactly two selected bar rests. Selection entries start at 1, so entries 1 and 2 need a
// vector of at least three.
bool twobarrestsselected(Tscore &score, const Tsession &session)
{
    if (session.selectioncount != 2 || int32_t(session.selection.size()) <= 2) return false;
    for (int e = 1; e <= 2; ++e) {
        const Tstaverecord *r = stavefor(score, session.selection[e].stave);
        const int k = session.selection[e].object;
        if (!r || k < 1 || k > lastobject(*r) || !isbarrest(score, r->objects[k])) return false;
    }
    return true;
}

// Besides answering, it puts the two selected entries in order of stave and then object, which the
// tests after the swap depend on. Throws out_of_range with fewer than two entries.
bool onlybarrestsbetween(Tscore &score, Tsession &session)
{
    if (session.selectioncount < 2 || int32_t(session.selection.size()) <= 2) throw std::out_of_range("fewer than two selected objects");
    if (session.selection[2].stave < session.selection[1].stave ||
        (session.selection[2].stave == session.selection[1].stave && session.selection[2].object < session.selection[1].object))
        std::swap(session.selection[1], session.selection[2]);
    const uint16_t s1 = session.selection[1].stave, s2 = session.selection[2].stave;
    const Tstaverecord *r1 = stavefor(score, s1), *r2 = stavefor(score, s2);
    if (!r1 || !r2) return false;
    const int32_t x1 = r1->objects[session.selection[1].object].x, x2 = r2->objects[session.selection[2].object].x;
    uint16_t f1 = 0, e1 = 0, f2 = 0, e2 = 0;
    systemextent(score, s1, f1, e1);
    systemextent(score, s2, f2, e2);
    // The barlines the merge removes are the system's: every stave of it
    // must rest there, as across systems.
    if (f1 == f2) {
        // On different staves the entry of the upper stave may lie further right, hence min and
        // max.
        for (uint16_t s = f1; s <= e1; ++s)
            if (hasrealnotebetween(score, s, std::min(x1, x2), std::max(x1, x2))) return false;
        return true;
    }
    // Across systems the run is made of the first system from x1 to its right end, the second from
    // its left end to x2, and every stave between them at full width. One sounding note in any of
    // these refuses the merge.
    for (uint16_t s = f1; s <= e1; ++s)
        if (hasrealnotebetween(score, s, x1, r1->maxx)) return false;
    for (uint16_t s = f2; s <= e2; ++s)
        if (hasrealnotebetween(score, s, r2->minx, x2)) return false;
    for (int s = e1 + 1; s < f2; ++s)
        if (hasrealnotebetween(score, uint16_t(s), score.staves[s]->minx, score.staves[s]->maxx)) return false;
    return true;
}

namespace {

// The first barline after object k; 0 when none.
int barlineafter(const Tstaverecord &r, int k)
{
    for (int i = k + 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okbarline) return i;
    return 0;
}

// Both ends are included; from is raised to 1 and the set stops at 255. When from exceeds to, the
// set is empty.
Tobjectset objectrange(int from, int to)
{
    Tobjectset set;
    for (int i = std::max(from, 1); i <= to && i < 256; ++i) set.set(i);
    return set;
}

// Each call replaces the old log. Failures are ignored, so the log can never stop a recount.
void writebarslog()
{
    std::error_code ignored;
    std::filesystem::create_directories(platform::programdatafolder(), ignored);
    std::ofstream out(barslogpath(), std::ios::trunc);
    if (out) out << barslogtext();
}

} // namespace

namespace {

// Object k of the record turned into a multi-bar rest of count bars at x.
void makemultirest(Tobjectrecord &rest, int32_t count, int32_t x)
{
    // The record is cleared first, so nothing of the old note remains; the bar count then goes
    // into spare, whose 16 bits runbarcount has checked for.
    initobjectkind(rest, oksymbol);
    rest.sy = multirestsymbol;
    rest.spare = uint16_t(count);
    rest.payload[0] = rest.payload[1] = 0;
    rest.gaset = 0;
    rest.x = checked16(x);
}

void showmultirestproblem(const std::string &text)
{
    showmessageboxcentred(multirestcaption(), "", text, mterror, mbok, 0, false);
}

// Bar count of a run whose first bar's barline is b1 and last bar's b2;
// the opening rest may already stand for several bars.
int32_t runbarcount(Tscore &score, uint16_t s, int k, const Tobjectrecord &b1, const Tobjectrecord &b2)
{
    const Tobjectrecord &rest = score.staves[s]->objects[k];
    const int32_t bars = rest.typ == oksymbol ? multirestbars(score, s, k) : 1;
    // A barline carries the number of the bar after it. With b1 numbered 6 and b2 numbered 9, a
    // single rest stands in bar 5 and the run is 9 - (6 - 1) = 4 bars, 5 to 8. An opening rest of
    // 3 bars gives 9 - (6 - 3) = 6.
    const int32_t count = int32_t(b2.barline.bn) - (int32_t(b1.barline.bn) - bars);
    if (count < 0 || count > 65535) throw std::range_error("bar count outside 16 bits");
    return count;
}

// The barline on the first stave of the entry's system that closes the
// entry's bar: by stored order on that stave, by x on the others.
int closingbarline(const Tscore &score, uint16_t first, const Tselectionentry &e)
{
    const Tstaverecord &head = *score.staves[first];
    // The index is exact where the object shares the stave with the barlines; x is the only link
    // from another stave.
    if (e.stave == first) return barlineafter(head, e.object);
    const int32_t x = score.staves[e.stave]->objects[e.object].x;
    for (int i = 1; i <= lastobject(head); ++i)
        if (head.objects[i].typ == okbarline && head.objects[i].x > x) return i;
    return 0;
}

// On stave t the rest that becomes the multi-bar rest: the picked one when
// it stands there, else the stave's bar rest between the two barlines.
int openingrest(const Tscore &score, uint16_t t, const Tselectionentry &picked, int32_t from, int32_t to)
{
    if (picked.stave == t) return picked.object;
    const Tstaverecord &r = *score.staves[t];
    // The limits are exclusive, and 0 tells the caller that this stave has no rest to turn.
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].x > from && r.objects[i].x < to && isbarrest(score, r.objects[i])) return i;
    return 0;
}

// The objects of a stave without barlines with fromx < x <= tox.
Tobjectset objectsbetween(const Tstaverecord &r, int32_t fromx, int32_t tox)
{
    Tobjectset set;
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].x > fromx && r.objects[i].x <= tox) set.set(i);
    return set;
}

// Stave 1 goes through the routine for immobile texts, the others through the plain deletion.
void deletefromstave(Tscore &score, const Tsession &session, uint16_t t, const Tobjectset &set)
{
    if (t == 1)
        deletekeepingimmobiletexts(score, session, t, set);
    else
        deleteobjectset(score, session, t, set);
}

} // namespace

// The barlines stand on each system's first stave and every stave of the
// systems rests through the run, so every stave takes the multi-bar rest
// and loses the bars it covers, whichever stave the rests were picked on;
// across systems each stave joins its counterpart in the first system.
bool compressmultirests(Tdocument &doc, Tsession &session)
{
    Tblockstate &block = session.block;
    Tscore &score = doc.score;
    // Tested before the edit is opened, so a refusal leaves the score as it was.
    if (!onlybarrestsbetween(score, session)) {
        showmessageboxcentred(multirestcaption(), "", loadstr(msgotherrests), mterror, mbok, 0, false);
        return false;
    }
    Tedit edit(doc, 0, 0, uowholescore);
    // runbarcount relies on barline numbers, so they are brought up to date as far as the stave
    // after the later rest.
    recountbars(score, session, uint16_t(std::min<int>(score.stavecount, std::max(session.selection[1].stave, session.selection[2].stave) + 1)));
    sortselectionbystave(score, session);
    // Copies, because the selection is cleared and reused while the staves are joined, and the
    // first entry is still needed then.
    Tselectionentry a = session.selection[1], b = session.selection[2];
    if (!stavefor(score, a.stave) || !stavefor(score, b.stave)) return false;
    uint16_t f1 = 0, e1 = 0, f2 = 0, e2 = 0;
    systemextent(score, a.stave, f1, e1);
    systemextent(score, b.stave, f2, e2);
    // Within one system the order that counts is left to right, not stave order.
    if (f1 == f2 && score.staves[b.stave]->objects[b.object].x < score.staves[a.stave]->objects[a.object].x)
        std::swap(a, b);
    const int b1 = closingbarline(score, f1, a);
    if (!b1) {
        showmultirestproblem("No terminating barline found after 1st selected object.");
        return false;
    }
    const int b2 = closingbarline(score, f2, b);
    if (!b2) {
        showmultirestproblem("No terminating barline found after 2nd selected object.");
        return false;
    }
    Tstaverecord &head1 = *score.staves[f1];
    // The x values are taken now, since the indices b1 and b2 lose their meaning once objects are
    // deleted.
    const int32_t X1 = head1.objects[b1].x, X2 = score.staves[f2]->objects[b2].x;
    const int32_t count = runbarcount(score, a.stave, a.object, head1.objects[b1], score.staves[f2]->objects[b2]);
    // b1 is the barline that stays and b2 goes, so b1 takes over its type: a run closed by a
    // double barline still ends with one.
    head1.objects[b1].barline.btyp = score.staves[f2]->objects[b2].barline.btyp;
    const int32_t x1 = score.staves[a.stave]->objects[a.object].x;
    const int32_t barstart = barstartinrecord(head1, x1);
    // The middle of the opening bar plus 2: a bar from 200 to 400 puts the rest at 302 on every
    // stave.
    const int32_t restx = (barendinrecord(head1, x1) + barstart) / 2 + 2;

    if (f1 == f2) {
        for (uint16_t t = f1; t <= e1; ++t) {
            // The rest is turned before the deletion, while the index found for it is still valid.
            if (const int k = openingrest(score, t, a, barstart, X1)) makemultirest(score.staves[t]->objects[k], count, restx);
            // The first stave loses everything after b1 up to and including b2 by index; the
            // others lose the same stretch by x.
            deletefromstave(score, session, t, t == f1 ? objectrange(b1 + 1, b2) : objectsbetween(*score.staves[t], X1, X2));
        }
    } else {
        // The systems in between are removed from the last stave upwards, so the numbers still to
        // come stay right. With e1 = 4 and f2 = 9, staves 8 to 5 go and f2 becomes 5.
        for (int s = f2 - 1; s >= e1 + 1; --s) deletestaverecord(score, uint16_t(s));
        const uint16_t removed = uint16_t(f2 - 1 - e1);
        f2 = uint16_t(f2 - removed);
        e2 = uint16_t(e2 - removed);
        // Staves are paired by their place in the system, as far as the smaller system reaches.
        const uint16_t pairs = uint16_t(std::min(e1 - f1, e2 - f2) + 1);
        for (uint16_t j = 0; j < pairs; ++j) {
            const uint16_t t1 = uint16_t(f1 + j), t2 = uint16_t(f2 + j);
            Tstaverecord &r1 = *score.staves[t1], &r2 = *score.staves[t2];
            if (const int k = openingrest(score, t1, a, barstart, X1)) makemultirest(r1.objects[k], count, restx);
            // What the second system loses: its part of the run with the closing barline. What
            // follows is the remainder that may move up.
            const Tobjectset before = j == 0 ? objectrange(1, b2) : objectsbetween(r2, INT32_MIN, X2);
            // The remainder keeps its x when it moves. If the first system's closing barline
            // stands right of the second's, the remainder could land on the opening bars, so the
            // second system stays where it is. Its opening signatures are marked first, for
            // deleteobjectsetunflagged to go by.
            if (X1 > X2) markstavestart(r2);
            deletefromstave(score, session, t1, j == 0 ? objectrange(b1 + 1, r1.nobj) : objectsbetween(r1, X1, INT32_MAX));
            if (X1 > X2) {
                deleteobjectsetunflagged(score, session, t2, before);
                continue;
            }
            deleteobjectset(score, session, t2, before);
            clearselection(session);
            // After the deletion only the remainder is left, so the whole stave is selected for
            // the copy.
            for (int i = 1; i <= lastobject(r2); ++i) selectobject(session, t2, i);
            block.firststave = block.laststave = t2;
            block.targetfirststave = block.targetlaststave = t1;
            block.start = QPoint(X2 - 1, r2.sy - 40);
            block.end = QPoint(r2.maxx, r2.sy + 40);
            // The drag is purely vertical, by the distance between the staves: with r2.sy 500 and
            // r1.sy 200 the start moves from y 460 to 160 at the same x.
            block.dragstart = QPoint(X2 - 1, r2.sy - 40 + (r1.sy - r2.sy));
            block.dragend = QPoint(r2.maxx, r2.sy + 40 + (r1.sy - r2.sy));
            copyselectiontostaves(doc, session, true, true);
            clearselection(session);
        }
        // The paired staves have been copied to the first system and go, again from the bottom. In
        // the other case they still hold their music and must stay.
        if (X1 <= X2)
            for (int t = f2 + pairs - 1; t >= f2; --t) deletestaverecord(score, uint16_t(t));
    }
    clearselection(session);
    // Barlines have disappeared, so the numbers after the run are out of date until this
    // renumbering.
    renumberbars(score, session, 1, score.stavecount, firstbarnumber(score), score.scoreoptions.barnumfreq, true, 0, 0, false,
                 "A barline renumber was performed following the merging of rests and it was found that ");
    edit.commit(Tedit::redrawnone);
    return true;
}

// Numbers the barlines from the top of the score, system by system, up to stave last. The density
// table is rebuilt only when last is the final stave; a partial recount leaves the old table
// alone.
void recountbars(Tscore &score, const Tsession &session, uint16_t last)
{
    const bool collect = last == score.stavecount;
    if (collect) {
        bardensitycount = 0;
        bardensities.assign(501, Tbardensity{});
    }
    int32_t n = 1;
    if (score.stavecount >= 1) copystartbarnumber(score, 1, laststaveofsystem(score, 1));
    const int32_t frequency = score.scoreoptions.barnumfreq;
    // Becomes true at the first note, rest or barline. A barline that opens the score therefore
    // keeps number 1, while one after some notes gets 2.
    bool met = false;
    for (int first = 1; first <= last && first <= score.stavecount;) {
        const uint16_t f = uint16_t(first), e = laststaveofsystem(score, f);
        Tstaverecord &r = *score.staves[f];
        r.sbarn = uint16_t(n);
        int32_t start = firstmusicx(score, f, e);
        const int fb = finalbarlineindex(score, f);
        int lastbar = 0;
        for (int i = 1; i <= lastobject(r); ++i) {
            Tobjectrecord &o = r.objects[i];
            if (o.typ == okbarline) {
                if (met) ++n;
                o.barline.bn = uint16_t(n);
                // Numbers show at multiples of the frequency, never at 1 or on a final barline;
                // frequency 0 shows none, and is tested first to avoid a division by zero.
                o.barline.show = frequency != 0 && n % frequency == 0 && n != 1 && i != fb;
                met = true;
                lastbar = i;
                // A barline at or before the start of the music closes no bar. The test also keeps
                // the width above zero for the division below.
                if (collect && start < o.x) {
                    // Entry 0 is unused, so the next index has to be below the size before it is
                    // written.
                    if (bardensitycount + 1 >= int32_t(bardensities.size())) bardensities.resize(bardensities.size() + 100);
                    Tbardensity &d = bardensities[++bardensitycount];
                    d.stave = f;
                    d.start = start;
                    d.end = o.x;
                    d.width = o.x - start;
                    occupiedcolumnsofsystem(score, session, f, start, o.x, false, d.black);
                    // The share of the bar's width that is occupied: 120 columns of 300 give 0.4.
                    d.density = double(d.black) / double(d.width);
                }
                start = o.x;
            } else if (o.typ == oknote) {
                met = true;
            } else if (ismultirest(o)) {
                const int32_t bars = multirestbars(score, f, i);
                // The barline after the rest adds the last bar itself: 4 bars of rest after
                // barline 5 make n 8, and the next barline 9.
                if (bars > 1) n += bars - 1;
            }
        }
        // The last barline of a system shows no number, whatever the frequency gave it.
        if (lastbar) r.objects[lastbar].barline.show = false;
        copystartbarnumber(score, f, e);
        first = e + 1;
    }
    if (debugoption('H')) writebarslog();
}

// One line of fixed columns per bar. The loop is held by the count and by the vector's size, so
// the two may disagree without a read past the end.
std::string barslogtext()
{
    std::string text;
    char line[64];
    for (int32_t i = 1; i <= bardensitycount && i < int32_t(bardensities.size()); ++i) {
        const Tbardensity &d = bardensities[i];
        std::snprintf(line, sizeof line, "%4d%4d%6d%6d%6d%6d%5.2f\n", i, d.stave, d.start, d.end, d.width, d.black,
                      d.density);
        text += line;
    }
    return text;
}

std::string barslogpath() { return platform::programdatafolder() + "Bars.LOG"; }

// Table and count are cleared together, as the count must not outlast the entries it refers to.
void resetbartools()
{
    bardensities.clear();
    bardensitycount = 0;
}

} // namespace sv
