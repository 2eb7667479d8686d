/*
 * Handles the horizontal layout of a system: it measures bars, tidies and appends the signs that
 * open a line, shrinks or stretches white space, and lets the user pin titles. There is no state
 * of its own; the functions work on the score's stave records, where objects count from 1 and a
 * removed object is reset in its slot, so the numbers of the others hold. Measuring the opening
 * feeds both the system-wide maximum and the appending of clef, key and time. Squeezing first
 * merges doubled key signatures, then builds a map from old to new columns and moves the objects
 * by it.
 */
#include "layout/reflowbars.h"

#include "layout/barqueries.h"
#include "layout/bartools.h"
#include "layout/inkcolumns.h"
#include "layout/justify.h"
#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "layout/reflowhooks.h"
#include "layout/stavehelpers.h"
#include "layout/spacinggaps.h"
#include "model/objectgroups.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/queries.h"
#include "services/rounding.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cstring>

namespace sv {

// Fills bars with one entry for each barline on the first stave of the system holding s, and
// returns their number. Entry 0 is an empty placeholder, so bar m is bars[m]; it is there even
// when s is no stave and the result is 0.
int32_t collectbars(Tscore &score, const Tsession &session, uint16_t s, Tbarinfoarray &bars, bool withtexts)
{
    bars.assign(1, Tbarinfo{});
    if (!isstave(score, s)) return 0;
    uint16_t first, last;
    systemextent(score, s, first, last);
    for (uint16_t t = first; t <= last; ++t) {
        prefetchstaves(score, t);
        markstavestart(*score.staves[t]);
    }
    guesstexttypesinrange(score, first, last, true);

    // Barlines are not among these kinds, so they are not asked for as ink; texts are asked for
    // only when the caller wants them.
    Tkindset kinds = kindset({okclef, okkeysig, oktimesig, oknote, okaccidental, okarpeggiando});
    if (withtexts) kinds |= kindset({oktext, okfulltext});

    Tstaverecord &r = *score.staves[first];
    setobjectweights(r);
    int32_t weight = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (!(o.gaset & galinestart)) weight += o.weight;
        // A bar's weight is the sum since the previous barline, its own barline included, without
        // objects flagged galinestart. Whatever follows the last barline belongs to no bar.
        if (o.typ == okbarline) {
            Tbarinfo b;
            b.barend = o.x;
            b.barlineobject = uint8_t(i);
            b.barlinetype = o.barline.btyp;
            b.sourcestave = first;
            b.weight = weight;
            bars.push_back(b);
            weight = 0;
        }
    }
    const int32_t n = int32_t(bars.size()) - 1;
    // Stems laid out once for the system, not again for every bar.
    for (uint16_t t = first; t <= last; ++t) restemsinrange(score, session, t, INT32_MIN, INT32_MAX);
    std::vector<uint8_t> map;
    const int32_t high = pageimagewidth(score);
    std::vector<int32_t> starts(std::size_t(n) + 1), ends(std::size_t(n) + 1);
    for (int32_t m = 1; m <= n; ++m) {
        Tbarinfo &b = bars[m];
        b.barstart = m == 1 ? firstmusicx(score, first, last) : bars[m - 1].barend + 1;
        // Object numbers are kept in eight bits here, so a barline's number plus one must stay
        // below 256.
        b.firstobject = m == 1 ? 1 : uint8_t(bars[m - 1].barlineobject + 1);
        starts[std::size_t(m)] = b.barstart;
        ends[std::size_t(m)] = b.barend;
    }
    // The debugging view ticks each bar's map as it is made.
    const bool oneatatime = layoutdebugging() || !std::is_sorted(ends.begin() + 1, ends.end());
    // Measuring all bars together is used only when their right ends ascend. With barlines out of
    // order this list stays empty and the loop below measures each bar by itself.
    const std::vector<int32_t> inks =
        oneatatime ? std::vector<int32_t>{} : occupiedcolumnsbystretch(score, first, last, kinds, starts, ends, map, high);
    // Ink is gathered over all staves of the system, but notes are counted on the first stave
    // only, since the object numbers of a bar refer to that stave.
    for (int32_t m = 1; m <= n; ++m) {
        Tbarinfo &b = bars[m];
        int32_t ink = 0;
        if (oneatatime)
            occupiedcolumnmap(score, session, first, last, b.barstart, b.barend, kinds, map, high, ink, false, true, 0, false);
        else
            ink = inks[std::size_t(m)];
        b.inkwidth = ink;
        // A bar from 101 to 300 with 80 columns of ink has 300 - 101 - 80 = 119 free.
        b.freewidth = b.barend - b.barstart - ink;
        // The rests-only flag stays 0: nothing here ever sets it.
        for (int i = b.firstobject; i <= b.barlineobject; ++i)
            if (isnotelike(r.objects[i])) ++b.notecount;
    }
    return n;
}

int32_t mergeopeningkeysignatures(Tscore &score, uint16_t s)
{
    return isstave(score, s) ? mergeopeningkeysignatures(*score.staves[s]) : 0;
}

// Works in two passes. The first looks no further than the first note or accidental: of two key
// signatures there the later one wins and takes the x of the earlier. The second pass goes through
// the whole stave and drops repeats. The result counts only what the second pass removed.
int32_t mergeopeningkeysignatures(Tstaverecord &r)
{
    int firstkey = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oknote || o.typ == okaccidental || isnotelike(o)) break;
        if (o.typ != okkeysig) continue;
        if (!firstkey) {
            firstkey = i;
            continue;
        }
        r.objects[i].x = r.objects[firstkey].x;
        initobjectrecord(r.objects[firstkey]);
        break;
    }
    // A doubled sign goes; a key restated before later music (a new
    // section in the same key) is the user's and stays.
    int32_t removed = 0;
    // music tells whether a note has come since the last key kept. Key 2, key 2 loses the second
    // sign; key 2, note, key 2 keeps both, because the note set music again.
    bool seen = false, music = false;
    int8_t previous = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        Tobjectrecord &o = r.objects[i];
        music = music || o.typ == oknote;
        if (o.typ != okkeysig) continue;
        if (seen && !music && o.keysig.ks == previous) {
            initobjectrecord(o);
            ++removed;
            continue;
        }
        seen = true;
        music = false;
        previous = o.keysig.ks;
    }
    return removed;
}

// Finds where the opening signs of a stave end, scanning up to the first barline, note or
// accidental. An empty stave gives 0.
int32_t openingend(const Tstaverecord &r, int32_t gap)
{
    bool clef = false, key = false, time = false, barline = false, music = false;
    int32_t result = 0, maxend = 0, previousend = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        int32_t end = o.x;
        switch (o.typ) {
        case okclef:
            end += 20;
            clef = true;
            break;
        case oktimesig:
            end += 20;
            time = true;
            break;
        case okkeysig:
            end += keywidth(packedkeysignature(o));
            key = true;
            break;
        case okbarline:
            end += symbolwidth(barlinesymbol(o.barline, r.lines, true));
            barline = true;
            break;
        case okaccidental:
            end -= 5;
            music = true;
            break;
        case oknote:
            music = true;
            break;
        case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline: case okcurve:
        case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okhairpin: case okdrawobject:
        case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc:
        case oktempo: case okhairpinend: case okpatch: case okothersym:
            break;
        }
        if (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig) maxend = std::max(maxend, end);
        if (barline || (clef && key && time)) {
            result = end + gap;
        } else if (music) {
            result = (clef || key || time) ? std::min(previousend + gap, end - 10) : end - 10;
        }
        previousend = end;
        if (music || barline) break;
    }
    // Without a barline, the furthest right end among clef, key and time is the answer, and gap
    // plays no part. The loop's own value stands after a barline, or when music comes with no such
    // sign before it.
    if (!barline && maxend > 0) result = maxend;
    if (layoutdebugging()) layouthooks().drawline(result, r.sy - 32, result, r.sy + 32, 2, 0xFF0000);
    return result;
}

// The widest opening decides for the system, so that music can start at one x on all its staves.
// The counter is wider than last, so the loop also ends when last is 65535.
int32_t systemopeningend(const Tscore &score, uint16_t first, uint16_t last, int32_t gap)
{
    int32_t result = 0;
    for (uint32_t s = first; s <= last; ++s)
        if (isstave(score, uint16_t(s))) result = std::max(result, openingend(*score.staves[s], gap));
    return result;
}

// Appends the signs to r and returns the x where its opening ends. A key outside -7 to 7 means no
// key signature, and a zero second byte in time means no time signature.
int32_t addclefkeytime(const Tscore &score, Tstaverecord &r, const Tclefdata &clef, int32_t key, uint32_t time, uint8_t level,
                       uint16_t source)
{
    auto append = [&r](uint8_t kind) -> Tobjectrecord * {
        // One slot is always left unused. On a full stave the sign is skipped and the positions
        // that follow are worked out without it.
        if (r.nobj >= objectslots - 1) return nullptr;
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectkind(o, kind);
        o.y = r.sy;
        return &o;
    };
    int32_t end = 0;
    if (Tobjectrecord *c = append(okclef)) {
        c->clef = clef;
        c->clef.csize = 0;
        c->x = int16_t(r.minx + 20);
        c->sy = clefsymbolnumber(c->clef);
        end = std::max<int32_t>(0, c->x) + glyphboxes[c->sy].right - 20;
    }
    const bool haskey = key >= -7 && key <= 7;
    const int32_t keyleft = glyphboxes[key < 1 ? 44 : 46].left;
    // Keeps the key's x for placing the time signature, which adds keyleft again because the key's
    // x had it taken off. With end 30, both gaps 5, a key width of 24 and a time glyph left edge
    // of 2, the key stands at 55 - keyleft and the time at 55 + 24 - 2 - 3 + 5 = 79.
    int32_t keyx = end;
    if (haskey)
        if (Tobjectrecord *k = append(okkeysig)) {
            k->keysig.ks = int8_t(key);
            k->keysig.nat = false;
            k->x = int16_t(end - keyleft + 20 + neatengap(ncopeningclef, ncopeningkey, level));
            k->sy = nosymbol;
            keyx = k->x;
            end = std::max<int32_t>(end, k->x);
        }
    if ((time >> 8) & 0xFF)
        if (Tobjectrecord *t = append(oktimesig)) {
            // The bytes of time are laid over the record unchanged, so timesig must not be larger
            // than four bytes.
            std::memcpy(&t->timesig, &time, sizeof t->timesig);
            // Without a key the time follows the clef's ink as a key would.
            t->x = int16_t(haskey ? keyx + signedkeywidth(int8_t(key)) + keyleft - glyphboxes[12].left - 3 +
                                        neatengap(ncopeningkey, ncopeningtime, level)
                                  : end - glyphboxes[12].left + 20 + neatengap(ncopeningclef, ncopeningtime, level));
            t->sy = 12;
            end = std::max<int32_t>(end, t->x);
        }
    // Taken before the flagged objects of the source stave are copied in, so that they cannot
    // widen the opening.
    const int32_t result = std::max(end, openingend(r, 10));
    if (isstave(score, source)) {
        const Tstaverecord &src = *score.staves[source];
        for (int i = 1; i <= lastobject(src); ++i) {
            if (!(src.objects[i].gaset & gareplicatable) || r.nobj >= objectslots - 1) continue;
            Tobjectrecord o = src.objects[i];
            o.y += r.sy - src.sy;
            // The sum is made in 32 bits and clamped, as the shift between the two staves could
            // carry it beyond what 16 bits hold.
            o.x = int16_t(std::clamp<int32_t>(int32_t(o.x) + r.minx - src.minx, INT16_MIN, INT16_MAX));
            r.objects[++r.nobj] = o;
        }
    }
    return result;
}

// Moves the music so that the right edge oldright comes to newright: ink columns keep their width
// and the white ones share the difference. Key signatures are merged first, or a doubled sign
// would count as ink; this happens even when the function then returns early.
void squeezestaves(Tscore &score, uint16_t first, uint16_t last, int32_t oldright, int32_t newright)
{
    for (uint32_t s = first; s <= last; ++s) mergeopeningkeysignatures(score, uint16_t(s));
    if (!isstave(score, first) || oldright < 0) return;
    const int32_t b = oldright;
    std::vector<uint8_t> ink(std::size_t(b) + 1, 0);
    // Columns lie 20 left of the object's x: an extent from 50 to 60 marks columns 30 to 40. What
    // falls outside 0 to b is cut off.
    auto mark = [&](int32_t a, int32_t c) {
        for (int32_t col = std::max(a - 20, 0); col <= std::min(c - 20, b); ++col) ink[col] = 1;
    };
    auto markglyph = [&](int32_t x, uint8_t g) {
        if (g == nosymbol) return;
        mark(x + glyphboxes[g].left + glyphoffsets[g].x, x + glyphboxes[g].right + glyphoffsets[g].x);
    };
    for (uint32_t s = first; s <= last; ++s) {
        if (!isstave(score, uint16_t(s))) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            const int32_t x = o.x;
            switch (o.typ) {
            case okclef:
                markglyph(x, clefsymbolnumber(o.clef));
                break;
            case okkeysig:
                // A key change's ink holds the naturals that cancel the key before it.
                mark(x, x + keysigwidth(score, uint16_t(s), i, packedkeysignature(o)) + 10);
                break;
            case oktimesig: {
                const uint8_t g = o.timesig.spec == 1 ? 19 : o.timesig.spec == 2 ? 20 : 17;
                const int32_t extra = o.timesig.spec == 0 ? 5 : 0;
                mark(x + glyphboxes[g].left + extra, x + glyphboxes[g].right + extra);
                break;
            }
            case okbarline:
                markglyph(x, barlinesymbol(o.barline, r.lines, true));
                break;
            case oknote: {
                int32_t left, right;
                noteextent(o.note, false, left, right);
                mark(x + left, x + right);
                break;
            }
            case okaccidental:
                markglyph(x - 3, accidentalsymbol(o.acc));
                break;
            case oksymbol:
            case okothersym: {
                // Only the symbols listed here hold their space. Under any other symbol the
                // columns stay white unless something else marks them.
                const uint8_t sy = o.sy;
                if ((sy >= 105 && sy <= 108) || sy == 137 || sy == 161 || sy == 168 || sy == 180 ||
                    (sy >= 190 && sy <= 212) || sy == 215 || sy == 221 || sy == 222)
                    markglyph(x, sy);
                break;
            }
            case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline: case okcurve:
            case okarpeggiando: case okdynamic: case oktext: case okhairpin: case okdrawobject: case okslur:
            case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc: case oktempo:
            case okhairpinend: case okpatch:
                break;
            }
        }
    }
    const int32_t m = std::max<int32_t>(score.staves[first]->minx, 0);
    if (m > b) return;
    int32_t black = 0;
    for (int32_t c = m; c <= b; ++c) black += ink[c];
    const int32_t white = b - m - black;
    // With m 20, b 220, 80 ink columns and newright 160, white is 120 and each white column gets
    // (160 - 20 - 80) / 120 = 0.5. A larger newright gives a factor above 1 and stretches. With no
    // white at all the factor is 1 and the columns stay put.
    const double f = white > 0 ? double(newright - m - black) / double(white) : 1.0;
    std::vector<int32_t> newcol(std::size_t(b) + 1);
    for (int32_t c = 0; c <= b; ++c) newcol[c] = c;
    double pos = m;
    for (int32_t c = m; c <= b; ++c) {
        // The place is stored before pos advances, so column m stays where it is. pos itself is
        // never rounded, which keeps rounding errors from adding up across the line.
        newcol[c] = roundeven32(pos);
        pos += ink[c] ? 1.0 : f;
    }
    // Must be read before the objects move, since it records how things stand to their notes in
    // the old layout; they are put back in place afterwards.
    const std::vector<Tnoteattachment> attachments = noteattachments(score, first, last);
    moveobjectsbycolumns(score, first, last, newcol, true);
    keepnoteattachments(score, attachments, m);
}

int32_t askimmobiletexts(Tscore &score, Tsession &session, uint16_t s)
{
    if (!isstave(score, s)) return 0;
    // The type test in the loop below relies on the types this guess assigns.
    guesstexttypesinrange(score, s, s, true);
    // The selection has to start empty: each listed line selects its object in the same step, and
    // the answer is matched to the selection by position.
    clearselection(session);
    std::vector<std::string> lines;
    const Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        // Full texts too: the text tool writes titles as full texts, and they
        // are the only texts the guess gives a type.
        if (o.typ != oktext && o.typ != okheadertext && o.typ != okfootertext && o.typ != okfulltext) continue;
        // A piece is listed with the text that heads its chain.
        if (istextcontinuation(o) || (textflagsof(o) & taimmobile)) continue;
        if (o.ttyp != 2 && o.ttyp != 3 && o.ttyp != 9) continue;
        lines.push_back(plaintitletext(rawobjecttext(score, s, i)));
        selectobject(session, s, i);
    }
    // Nothing to list, or a dialog turned down, changes no text. The listed texts are not
    // deselected here on the way out.
    if (lines.empty()) return 0;
    std::vector<bool> selected;
    if (!reflowdialogs().choosetitlewords(lines, selected)) return 0;
    int32_t marked = 0;
    for (std::size_t j = 0; j < lines.size() && j < selected.size(); ++j) {
        if (!selected[j] || int32_t(j) + 1 > session.selectioncount) continue;
        const Tselectionentry &e = session.selection[j + 1];
        if (!isstave(score, uint16_t(e.stave)) || e.object < 1 || e.object > lastobject(*score.staves[e.stave]))
            continue;
        textflagsof(score.staves[e.stave]->objects[e.object]) |= taimmobile;
        ++marked;
    }
    // The score counts as modified only when at least one text was marked.
    if (marked) uihooks().setmodified(true);
    return marked;
}

} // namespace sv
