/*
 * Builds and reduces stave records for extracted parts. A silent part gets a copy of a source
 * stave stripped to what it needs, with a rest put into each bar; a stave shared by two parts is
 * copied, its two-note chords are split, and the notes of the other part are taken out. Unwanted
 * objects are first blanked in place, because links and event marks refer to slot numbers. Only
 * buildpartstave then closes the gaps and renumbers the links; keeppart leaves the blank slots in
 * its result.
 */
#include "layout/partstaves.h"

#include "model/chordsets.h"
#include "model/extents.h"
#include "model/notecolumns.h"
#include "model/systems.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "model/timegrid.h"
#include "services/library1.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace sv {

namespace {

// These three kinds keep their data in the same text member, so the link and attribute code can
// treat them alike.
bool issimpletext(const Tobjectrecord &o)
{
    return o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext;
}

bool istextpiece(const Tobjectrecord &o)
{
    return (issimpletext(o) && (o.text.tatt & tacontinuation))
        || (o.typ == okfulltext && (o.ftext.fatt & tacontinuation));
}

// Points at the stored link itself, so that compactrecord can rewrite it; null for kinds without a
// text link.
uint8_t *textlink(Tobjectrecord &o)
{
    if (issimpletext(o)) return &o.text.link;
    if (o.typ == okfulltext) return &o.ftext.flink;
    return nullptr;
}

// Gives every piece of the chain headed by h the fate of its head.
void followchain(Tstaverecord &r, int h, const std::array<bool, objectslots> &keep,
                 std::array<bool, objectslots> &out, std::array<bool, objectslots> &reached)
{
    // Pieces must be of the same kind as their head, or the walk stops.
    const uint8_t kind = r.objects[h].typ;
    int k = h;
    for (int steps = 0; steps < objectslots; ++steps) {
        const uint8_t *next = textlink(r.objects[k]);
        // The range test comes before the lookup in reached. A piece already reached keeps the
        // fate given by the first head that got to it, which also ends circular chains.
        if (!next || *next == 0 || *next > lastobject(r) || reached[*next] || *next == h) return;
        if (r.objects[*next].typ != kind || !istextpiece(r.objects[*next])) return;
        k = *next;
        reached[k] = true;
        out[k] = keep[h];
    }
}

// Removes the Nothing slots of the record, keeping the order of the rest,
// and renumbers the text and curve links so that they name the same objects.
void compactrecord(Tstaverecord &r)
{
    const int n = lastobject(r);
    // 256 entries cover every value a byte link can hold. Removed objects and link 0 map to 0, so
    // a link to something removed becomes an end. If slot 2 of three is Nothing, slot 3 becomes 2,
    // a link to 3 becomes 2 and a link to 2 becomes 0.
    std::array<uint8_t, 256> remap{};
    int kept = 0;
    for (int i = 1; i <= n; ++i)
        if (r.objects[i].typ != oknothing) remap[i] = uint8_t(++kept);
    for (int i = 1; i <= n; ++i) {
        if (!remap[i]) continue;
        Tobjectrecord o = r.objects[i];
        if (uint8_t *link = textlink(o)) *link = remap[*link];
        if (o.typ == okcurve) {
            o.curve.c_rt = remap[o.curve.c_rt];
            o.curve.c_lf = remap[o.curve.c_lf];
        }
        // The new slot is never above the old one, so writing forward cannot overwrite an object
        // not yet read.
        r.objects[remap[i]] = o;
    }
    // Clears the old copies left behind the last kept object.
    for (int i = kept + 1; i <= n; ++i) initobjectrecord(r.objects[i]);
    r.nobj = uint8_t(kept);
}

} // namespace

// A first of 0 counts as 1, and a last beyond the score is cut to its end. The 32-bit counter lets
// the loop finish even when last is 65535.
uint16_t findstavebyname(const Tscore &score, std::string_view name, uint16_t first, uint16_t last)
{
    const std::string wanted = uppertrimmed(name);
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s)
        if (score.staves[s] && uppertrimmed(score.staves[s]->sname.view()) == wanted) return uint16_t(s);
    return 0;
}

// Looks at s itself, then at the first stave of that name in each later system; earlier systems
// are not searched.
bool partshastwoparts(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return false;
    if (twopartsonstave(score, s, true) == 2) return true;
    const std::string name(score.staves[s]->sname.view());
    uint16_t next = uint16_t(laststaveofsystem(score, s) + 1);
    while (next >= 1 && next <= score.stavecount) {
        const uint16_t last = laststaveofsystem(score, next);
        const uint16_t t = findstavebyname(score, name, next, last);
        if (t != 0 && twopartsonstave(score, t, true) == 2) return true;
        // Guards the walk against a system end that would not move it forward.
        if (last < next) break;
        next = uint16_t(last + 1);
    }
    return false;
}

bool hasglobalobjects(const Tstaverecord &r)
{
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        switch (o.typ) {
        case oktext:
            // Simple texts are judged by their own attribute byte, the other kinds by the general
            // attributes.
            if (o.text.tatt & taglobal) return true;
            break;
        case okline:
        case okcurve:
        case oksymbol:
        case okhairpin:
        case okdrawobject:
        case okfulltext:
        case oktempo:
            if (o.gaset & gaglobal) return true;
            break;
        // These kinds do not count even if their global flag is set.
        case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
        case okaccidental: case oknothing: case okoldtext: case oktie: case okarpeggiando: case okdynamic:
        case okslur: case okheadertext: case okfootertext: case okstavename: case okarc: case okhairpinend:
        case okpatch: case okothersym:
            break;
        }
    }
    return false;
}

void buildpartstave(const Tscore &score, std::string_view name, const Tclefdata &clef, int32_t keyshift,
                    Tstaverecord &out, bool firststave, uint16_t page, uint16_t source, int32_t y)
{
    // Without a valid source the record starts empty; there are then no barlines, and so no rests
    // either.
    const Tstaverecord *from = source >= 1 && source <= score.stavecount ? score.staves[source].get() : nullptr;
    if (from)
        out = *from;
    else
        initstaverecord(out);
    // Moves the objects by as much as the stave, so they keep their places relative to it.
    const int32_t dy = y - (from ? from->sy : 0);
    out.sy = y;
    out.sname = name;
    out.pagen = page;
    out.showbn = firststave;

    const int n = lastobject(out);
    std::array<bool, objectslots> keep{};
    std::vector<int32_t> barlines;
    int32_t openingend = 0;
    // Each is true only until the first sign of its kind, and all three end at the first barline
    // or note. Only the opening clef is therefore replaced; a clef change later in the stave stays
    // as it is.
    bool clefmark = true, keymark = true, timemark = true;
    for (int i = 1; i <= n; ++i) {
        Tobjectrecord &o = out.objects[i];
        o.y += dy;
        switch (o.typ) {
        case okclef:
            keep[i] = true;
            if (clefmark) {
                o.clef = clef;
                // The symbol follows the new clef and must be set before its width is measured on
                // the next line.
                o.sy = clefsymbolnumber(o.clef);
                openingend = std::max(openingend, o.x + symbolwidth(o.sy) + 5);
                clefmark = false;
            }
            break;
        case okkeysig: {
            keep[i] = true;
            Tkeyrecord key;
            transposekeysig(keyshift, key, keyrecordof(o));
            // Every key signature is transposed, the later ones too; the opening test below
            // concerns only the room it takes.
            o.keysig.ks = key.ks;
            if (keymark) {
                openingend = std::max(openingend, o.x + signedkeywidth(key.ks) + 5);
                keymark = false;
            }
            break;
        }
        case oktimesig:
            keep[i] = true;
            if (timemark) {
                openingend = std::max(openingend, o.x + symbolwidth(18) + 5);
                timemark = false;
            }
            break;
        case okbarline:
            keep[i] = true;
            // Collected in object order, which the rest loop takes as the order of the bars.
            barlines.push_back(o.x);
            clefmark = keymark = timemark = false;
            break;
        case oknote:
            // Notes are not kept, but the first one still ends the opening signatures.
            clefmark = keymark = timemark = false;
            break;
        case oktext:
            keep[i] = firststave && (o.text.tatt & taglobal);
            break;
        case okcommontime: case okother: case okaccidental: case oknothing: case okoldtext: case oktie: case okline:
        case okcurve: case oksymbol: case okarpeggiando: case okdynamic: case okhairpin: case okdrawobject:
        case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc:
        case oktempo: case okhairpinend: case okpatch: case okothersym:
            break;
        }
        // On the first stave the general global flag keeps an object of any kind, even one the
        // switch has passed over.
        if (firststave && (o.gaset & gaglobal)) keep[i] = true;
    }

    // Text pieces go with their heads; pieces no head reaches go.
    std::array<bool, objectslots> fate{};
    std::array<bool, objectslots> reached{};
    // Pieces start as dropped whatever their own flags say; only a kept head reached through the
    // links can save them.
    for (int i = 1; i <= n; ++i) fate[i] = istextpiece(out.objects[i]) ? false : keep[i];
    for (int i = 1; i <= n; ++i)
        if (textlink(out.objects[i]) && !istextpiece(out.objects[i])) followchain(out, i, keep, fate, reached);
    for (int i = 1; i <= n; ++i)
        if (!fate[i]) initobjectrecord(out.objects[i]);

    int32_t previous = openingend;
    for (const int32_t x : barlines) {
        // A full record leaves the remaining bars without a rest.
        if (out.nobj >= maxobjects) break;
        Tobjectrecord &rest = out.objects[++out.nobj];
        initobjectkind(rest, oknote);
        rest.note.d = 1;
        rest.note.rest = true;
        rest.note.p = 0;
        rest.note.naccid = int8_t(naccidnone);
        // Halfway between the end of the opening signs, or the barline before, and the barline
        // that closes the bar. With the opening ending at 35 and barlines at 235 and 435, the
        // rests stand at 135 and 335.
        rest.x = int16_t((previous + x) / 2);
        rest.y = y;
        previous = x;
    }
    // The extents come last, once the objects are final.
    compactrecord(out);
    computestaveextents(score, out);
}

int splittwopartchords(Tstaverecord &r)
{
    const int n = lastobject(r);
    std::vector<int32_t> done;
    int count = 0;
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != oknote || o.note.rest) continue;
        // Every note of a chord shares its x, so each position is handled once.
        if (std::find(done.begin(), done.end(), o.x) != done.end()) continue;
        done.push_back(o.x);
        Tobjectset chord;
        notesatxrecord(r, o.x, chord);
        if (chord.count() != 2) continue;
        int a = 0, b = 0;
        for (int k = 1; k < objectslots; ++k)
            if (chord[k]) (a ? b : a) = k;
        Tnotedata &first = r.objects[a].note;
        Tnotedata &second = r.objects[b].note;
        // Two notes with different stems are already told apart and stay untouched.
        if (first.s != second.s) continue;
        // The greater p is the higher note: of 2 and 5, the 5 becomes part 1. At equal height the
        // note in the lower slot counts as the upper.
        Tnotedata &upper = second.p > first.p ? second : first;
        Tnotedata &lower = &upper == &first ? second : first;
        upper.splitmark = lower.splitmark = 1;
        upper.s = 0;
        upper.partno = 1;
        lower.s = 1;
        lower.partno = 2;
        ++count;
    }
    return count;
}

void keeppart(Tscore &score, uint16_t s, uint8_t part, Tstaverecord &out)
{
    // A stave that does not exist leaves out as the caller passed it.
    if (s > score.stavecount || !score.staves[s]) return;
    // The marks read through gridmark below are collected from the score's stave by slot number.
    // They fit the copy only because neither the splitting nor the blanking moves an object to
    // another slot.
    collectstaveevents(score, s);
    out = *score.staves[s];
    splittwopartchords(out);
    // Height of the last note kept on the walk from the end; until there is one, no accidental
    // matches.
    int32_t b = INT32_MAX;
    for (int i = lastobject(out); i >= 1; --i) {
        Tobjectrecord &o = out.objects[i];
        if (o.typ == oknote) {
            // The collection marked each note and rest of a two-part passage
            // with its row: 1 the upper part, 2 the lower.
            const Tgridmark mark = gridmark(s, i);
            // The split mark goes before the collected row. A note with neither belongs to both
            // parts and is kept.
            const bool otherpart = o.note.splitmark ? o.note.partno != part : mark.twopart && mark.row != part;
            if (otherpart) {
                initobjectrecord(o);
            } else if (o.note.rest) {
                o.note.p = 0;
                o.y = out.sy;
            } else {
                b = o.note.p;
            }
        } else if (o.typ == okaccidental) {
            // Going backwards, an accidental is met after the note it stands before, and stays
            // only at the height of the nearest kept note. If a note at 3 was removed and the last
            // one kept is at 7, an accidental at 3 goes too.
            if (o.acc.ap != b)
                initobjectrecord(o);
            else
                b = o.acc.ap;
        }
    }
}

// The open score, for callers not yet handed one.

} // namespace sv
