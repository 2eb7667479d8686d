/*
 * Edits and queries staves for other operations: placing time bars, clearing the start of the
 * music, removing doubled fermatas, adjusting chord emphases and joining pages into one. Object
 * slots run from 1 to lastobject, and edits change them in place, mostly returning how many
 * changes were made. Where a stave is looked up through stavefor, a missing one yields a neutral
 * result such as 0 or false. Flattening is the one larger sequence: it computes each new position
 * from the old ones before it moves a stave.
 */
#include "operations/staveservices.h"

#include "documents/fonttable.h"
#include "model/chordsets.h"
#include "model/systems.h"
#include "operations/curvechains.h"
#include "operations/curves.h"
#include "services/programstate.h"
#include "operations/queries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace sv {

namespace {

Tstaverecord *stavefor(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

template <typename F>
bool anyobjectin(const Tscore &score, uint16_t first, uint16_t last, F test)
{
    for (int s = first; s <= last && s <= score.stavecount; ++s) {
        const Tstaverecord *r = score.staves[s].get();
        if (!r) continue;
        for (int i = 1; i <= lastobject(*r); ++i)
            if (test(r->objects[i])) return true;
    }
    return false;
}

bool isfermata(const Tobjectrecord &o) { return o.typ == oksymbol && (o.sy == 65 || o.sy == 66); }

std::string lowercased(std::string s)
{
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Smaller y is higher, so the minimum wins, starting from 36 above the stave's sy. A note with s =
// 0 reaches 28 above its own y, other notes 6, rests 16. With sy 200 the start is 164; a note at y
// 180 with s = 0 lowers it to 152.
int32_t highestnotepoint(const Tstaverecord &r, int32_t x1, int32_t x2)
{
    int32_t top = r.sy - 36;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != oknote || o.x < x1 || o.x > x2) continue;
        const int32_t y = o.note.rest ? o.y - 16 : (o.note.s == 0 ? o.y - 28 : o.y - 6);
        top = std::min(top, y);
    }
    return top;
}

bool maketimebar(Tscore &score, uint16_t s, int32_t x1, int32_t x2, int32_t fontsize,
                 const std::string &fontname, const std::string &text, int kind)
{
    Tstaverecord *r = stavefor(score, s);
    // Two objects are added below, so the limit keeps nobj at 250 or less.
    if (!r || r->nobj > 248) return false;
    const int32_t y = highestnotepoint(*r, x1, x2) - 5;

    Tobjectrecord &line = r->objects[++r->nobj];
    initobjectkind(line, okline);
    line.x = int16_t(x1 + 2);
    line.y = y;
    // The start is moved in by 2, and the length is cut by the same 2 so that the line still ends
    // at x2: 100 to 180 gives x 102 and length 78.
    line.line.relx = int16_t(x2 - x1 - 2);
    line.line.rely = 0;
    line.line.ldep = 1;
    line.line.ltyp = 0;
    line.line.leg = 15;
    line.line.legdir = 1;
    line.line.wend = kind == 1 ? 6 : (kind == 2 ? 2 : 0);

    Tscorefont font;
    font.assigned = true;
    font.name = fontname;
    font.size = fontsize;
    font.style = 0;
    font.charset = 0;
    const uint8_t number = findoraddfont(score, font);
    Tobjectrecord &label = r->objects[++r->nobj];
    initobjectkind(label, okfulltext);
    label.x = int16_t(x1 + 6);
    label.y = y;
    label.ttyp = 14;
    label.ftext.ffnt = number;
    label.ftext.fstr = text;
    return true;
}

// Groups fermatas (codes 65 and 66) less than 4 apart in x around one of code 65, and keeps the
// one furthest from the stave's sy. With sy 100 and fermatas at y 80 and 130, the second stays. On
// equal distance the earlier one stays.
int deleteduplicatefermatas(Tscore &score, uint16_t s)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    int cleared = 0;
    const int last = lastobject(*r);
    for (int i = 1; i <= last; ++i) {
        const Tobjectrecord &fermata = r->objects[i];
        if (fermata.typ != oksymbol || fermata.sy != 65) continue;
        const int16_t x = fermata.x;
        std::vector<int> group;
        for (int j = i; j <= last; ++j)
            if (isfermata(r->objects[j]) && std::abs(r->objects[j].x - x) < 4) group.push_back(j);
        if (group.size() < 2) continue;
        int keep = group.front();
        for (int j : group)
            if (std::abs(int64_t(r->objects[j].y) - r->sy) > std::abs(int64_t(r->objects[keep].y) - r->sy)) keep = j;
        for (int j : group)
            if (j != keep) {
                // Resets the slot without closing the gap, so the indexes in group and the bound
                // last remain valid.
                initobjectrecord(r->objects[j]);
                ++cleared;
            }
    }
    return cleared;
}

// Moves movable objects lying between the stave's left edge and m to m + 1, then corrects lines
// and hairpins that still end at or before m. An object can be moved in both passes and then
// counts twice in the result.
int clearmusicstartat(Tscore &score, uint16_t s, int32_t m)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    int moved = 0;
    const int last = lastobject(*r);
    for (int i = 1; i <= last; ++i) {
        Tobjectrecord &o = r->objects[i];
        // Objects are expected in x order, so the first one past m ends the pass.
        if (o.x > m) break;
        if (o.x <= r->minx) continue;
        const bool movable = o.typ == okline || o.typ == okcurve || o.typ == oksymbol || o.typ == okhairpin ||
                             o.typ == okdrawobject || o.typ == oktempo ||
                             (o.typ == okfulltext && !(o.ftext.fatt & tacontinuation));
        if (!movable) continue;
        o.x = int16_t(m + 1);
        ++moved;
    }
    for (int i = 1; i <= last; ++i) {
        Tobjectrecord &o = r->objects[i];
        if (o.typ != okline && o.typ != okhairpin) continue;
        const int32_t length = o.typ == okline ? o.line.relx : o.hairpin.hwid;
        if (o.x + length > m) continue;
        // Puts the end of the line at m, unless maxx limits the start. With m = 50, a line at 51
        // with length -20 ends at 31 and is moved to 70. This pass must follow the first, as it
        // works from the new x.
        o.x = int16_t(std::min<int32_t>(m - length, r->maxx));
        ++moved;
    }
    return moved;
}

// One anchor with the Global bit is enough to set it on all members of its curve. The done set
// keeps anchors that have just received the bit from having their curve looked up again.
void propagatecurveglobal(Tstaverecord &r)
{
    Tobjectset done;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != okcurve || !(o.gaset & gaglobal) || done.test(i)) continue;
        const Tobjectset members = curvemembers(r, i);
        for (int k = 1; k < objectslots; ++k)
            if (members.test(k)) r.objects[k].gaset |= gaglobal;
        done |= members;
    }
}

void setstavesmaxx(Tscore &score, uint16_t first, uint16_t last, int16_t x)
{
    for (int s = first; s <= last && s <= score.stavecount; ++s)
        if (score.staves[s]) score.staves[s]->maxx = x;
}

// The any flag lets the first stave found set the value even when its maxx is negative; 0 is
// returned when there is no stave.
int32_t largestmaxx(const Tscore &score, uint16_t first, uint16_t last)
{
    int32_t largest = 0;
    bool any = false;
    for (int s = first; s <= last && s <= score.stavecount; ++s)
        if (const Tstaverecord *r = score.staves[s].get()) {
            largest = any ? std::max<int32_t>(largest, r->maxx) : r->maxx;
            any = true;
        }
    return largest;
}

bool anystavehasobjects(const Tscore &score, uint16_t first, uint16_t last)
{
    for (int s = first; s <= last && s <= score.stavecount; ++s)
        if (score.staves[s] && score.staves[s]->nobj > 0) return true;
    return false;
}

// An empty score counts as ending a page, and below as starting one, which also avoids looking up
// a stave that does not exist.
bool systemendspage(const Tscore &score, uint16_t s)
{
    return score.stavecount == 0 || islastonpage(score, laststaveofsystem(score, s));
}

bool systemstartspage(const Tscore &score, uint16_t s)
{
    return score.stavecount == 0 || isfirstonpage(score, firststaveofsystem(score, s));
}

// Only staves that begin a system are examined. Barlines on other staves are ignored, and a range
// without a system start gives true.
bool nosystembarlines(const Tscore &score, uint16_t first, uint16_t last)
{
    for (int s = first; s <= last && s <= score.stavecount; ++s) {
        const Tstaverecord *r = score.staves[s].get();
        if (r && isfirstofsystem(score, uint16_t(s)))
            for (int i = 1; i <= lastobject(*r); ++i)
                if (r->objects[i].typ == okbarline) return false;
    }
    return true;
}

bool whiteoutsexist(const Tscore &score, uint16_t first, uint16_t last)
{
    return anyobjectin(score, first, last, [](const Tobjectrecord &o) { return o.typ == okdrawobject && o.draw.dwhite; });
}

// Searches backwards, so the clef with the highest index left of x wins. The 0 for no clef or no
// stave is the same value as clef code 0.
uint8_t clefbeforex(const Tscore &score, uint16_t s, int32_t x)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = lastobject(*r); i >= 1; --i)
        if (r->objects[i].typ == okclef && r->objects[i].x < x) return r->objects[i].clef.clef;
    return 0;
}

bool isdynamicsobject(const Tobjectrecord &o)
{
    return o.typ == oknote || o.typ == oksymbol || o.typ == okhairpin || o.typ == okhairpinend;
}

// Starting from 0 leaves just the bits that textflagstoattributes transfers.
uint8_t textflagbits(uint8_t flags) { return textflagstoattributes(flags, 0); }

void movedobjecthook(Tstaverecord &) {}

// A note with s = 0 qualifies when no note at its x has a larger p and an opposite-stem note has a
// smaller one; s = 1 is the mirror case. Notes with p 5 (s = 0) and p 2 (s = 1) at one x both
// qualify. Emphases 1 to 3 become 4 to 6 and stac 1 to 2 becomes 3 to 4, outside the tested
// ranges, so a second run changes nothing.
int tidychordemphases(Tscore &score, uint16_t first, uint16_t last)
{
    int changed = 0;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            if (o.typ != oknote || o.note.rest || o.note.s > 1) continue;
            Tobjectset chord, other;
            notesatxrecord(r, o.x, chord);
            notesatxstemrecord(r, o.x, uint8_t(1 - o.note.s), other);
            bool extreme = true, voice = false;
            for (int j = 1; j <= lastobject(r); ++j) {
                if (chord.test(size_t(j)) && r.objects[j].typ == oknote && !r.objects[j].note.rest) {
                    const int8_t p = r.objects[j].note.p;
                    if (o.note.s == 0 ? p > o.note.p : p < o.note.p) extreme = false;
                }
                if (other.test(size_t(j)) && r.objects[j].typ == oknote && !r.objects[j].note.rest) {
                    const int8_t p = r.objects[j].note.p;
                    if (o.note.s == 0 ? p < o.note.p : p > o.note.p) voice = true;
                }
            }
            if (!extreme || !voice) continue;
            if (o.note.emp >= 1 && o.note.emp <= 3) {
                o.note.emp = uint8_t(o.note.emp + 3);
                ++changed;
            }
            if (o.note.stac >= 1 && o.note.stac <= 2) {
                o.note.stac = uint8_t(o.note.stac + 2);
                ++changed;
            }
        }
    }
    return changed;
}

void flattenpages(Tscore &score)
{
    if (score.stavecount == 0) return;
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        clearfarnotepoints(score, uint16_t(s));
    }
    // All new positions are worked out before any stave moves, because flattenedy compares
    // original sy values and page numbers, which the last loop overwrites.
    std::vector<int32_t> oldy(size_t(score.stavecount) + 1), newy(size_t(score.stavecount) + 1);
    for (uint32_t s = 1; s <= score.stavecount; ++s) oldy[s] = score.staves[s]->sy;
    newy[1] = oldy[1];
    uint16_t page = score.staves[1]->pagen;
    for (uint32_t s = 2; s <= score.stavecount; ++s)
        newy[s] = flattenedy(*score.staves[s - 1], oldy[s - 1], newy[s - 1], *score.staves[s], page);
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        score.staves[s]->pagen = 1;
        shiftstave(score, uint16_t(s), newy[s] - oldy[s]);
    }
}

// On the same page a stave keeps its distance from the one above. Otherwise its top is put 10
// below the bottom of that stave, and page takes the new page number for the next call. With
// abovenew 1500, above.sy 700 and maxy 740, a stave with sy 80 and miny 60 gets 1500 + 40 + 10 +
// 20 = 1570.
int32_t flattenedy(const Tstaverecord &above, int32_t aboveold, int32_t abovenew, const Tstaverecord &r,
                   uint16_t &page)
{
    // A stave standing well above the one before it on the same page (the
    // later pages of a merged score stacked on one) would go on covering it.
    if (r.pagen == page && r.sy >= aboveold - 10) return abovenew + (r.sy - aboveold);
    page = r.pagen;
    return abovenew + (above.maxy - above.sy) + 10 + (r.sy - r.miny);
}

bool favouritefontbyname(const std::string &description, Tscorefont &font)
{
    // An empty search text is found in every title and would pick the first favourite, so it is
    // refused.
    if (description.empty()) return false;
    const std::string wanted = lowercased(description);
    // Matches any part of the title regardless of case; the first favourite in list order wins,
    // and font stays untouched when none fits.
    for (const Tfavouritefont &f : favouritefonts)
        if (lowercased(f.title).find(wanted) != std::string::npos) {
            font = f.font;
            return true;
        }
    return false;
}

} // namespace sv
