/*
 * Marks the page columns that glyphs cover in a map of one byte a column, counts them, and re-lays
 * bars so that only white columns change width. occupiedcolumnmap picks objects by kind and x,
 * markobject finds the range each one covers, Tmarker sets the bytes and countcolumns adds them
 * up. justifybarsbyink counts each bar this way, works out new limits and hands old and new ones
 * to rejustifybars. relayout turns limits and map into a table of new columns, and
 * moveobjectsbycolumns shifts the objects by it. Stems have to be up to date before notes are
 * marked. The shared map and the held page width outlive a call.
 */
#include "layout/inkcolumns.h"

#include "layout/barqueries.h"
#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "model/chordlayout.h"
#include "model/notevalues.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "platform/shell.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace sv {

// Rebuilt from zero by each call of occupiedcolumnsshared, so it holds the marks of the latest
// call only. After the counting loop in justifybarsbyink that is the last bar, not the whole
// system.
std::vector<uint8_t> columnmap;
int32_t columnmaphigh = 0;

namespace {

// The red component sits in the low byte and the blue one in the third, so 0xFF0000 is blue.
constexpr uint32_t green = 0x008000, darkred = 0x000080, blue = 0xFF0000;

const Tstaverecord *stavefor(const Tscore &score, uint16_t s)
{
    return isstave(score, s) ? score.staves[s].get() : nullptr;
}

// The width a hold measured; -1 while none is held.
int32_t heldwidth = -1;

// The widest of the plate and every stave's right end, and never below 0. That floor leaves -1
// free to mean "not held" in heldwidth.
int32_t measuredpagewidth(const Tscore &score)
{
    int32_t w = score.scoreoptions.platewidth;
    for (int s = 1; s <= score.stavecount; ++s)
        if (score.staves[s]) w = std::max<int32_t>(w, score.staves[s]->maxx);
    return std::max<int32_t>(w, 0);
}

// The page image's width in page units; without a window the widest stave.
int32_t pagewidth(const Tscore &score)
{
    if (heldwidth < 0) return measuredpagewidth(score);
    // With assertions on, the width is measured again at every call, so a stave whose right end
    // moved the widest extent during a hold is caught here.
    assert(heldwidth == measuredpagewidth(score));
    return heldwidth;
}

// Sets bytes in the map and remembers the outermost columns it touched. from and to start crossed,
// so from > to means that nothing was marked; callers test this before they count.
struct Tmarker {
    std::vector<uint8_t> &map;
    int32_t high;
    int32_t margin;
    // The columns marked lie within from..to.
    int32_t from = INT32_MAX, to = INT32_MIN;
    // Columns a..b as they stand, inside the map.
    void columns(int32_t a, int32_t b)
    {
        // Clipped to the map first: a glyph hanging over either edge marks only its inner part,
        // and one wholly outside leaves from and to as they were.
        a = std::max<int32_t>(a, 0);
        b = std::min(b, high);
        if (a > b) return;
        from = std::min(from, a);
        to = std::max(to, b);
        std::fill(map.begin() + a, map.begin() + b + 1, uint8_t(1));
    }
    // A glyph range: its reference point is 21 units in, widened by the margin.
    void range(int32_t a, int32_t b) { columns(a - 21 - margin, b - 21 + margin); }
    // Unlike range, this adds neither the margin nor the glyph's offset.
    void glyphbox(int32_t x, uint8_t g) { columns(x + glyphboxes[g].left - 21, x + glyphboxes[g].right - 21); }
};

// A full-bar rest takes the fixed 41 columns x - 20 to x + 20, or none when restsascrotchets is
// set. That flag goes further than rests: every other note or rest is then measured as one freshly
// initialised note with s 0, placed at o.x.
void marknote(const Tscore &score, Tmarker &m, const Tobjectrecord &o, bool restsascrotchets)
{
    const Tnotedata &n = o.note;
    if (isfullbarrest(score, n)) {
        if (!restsascrotchets) m.columns(o.x - 20, o.x + 20);
        return;
    }
    int32_t left, right;
    if (restsascrotchets) {
        Tobjectrecord plain;
        initobjectkind(plain, oknote);
        plain.note.s = 0;
        noteextent(plain.note, false, left, right);
        m.columns(o.x + left - m.margin - 21, o.x + right + m.margin - 21);
        return;
    }
    // noteextent's numbers still contain the 21-unit reference, which comes off below. A rest is
    // placed by its own x, a note by headx, and a note that is not validated marks nothing.
    noteextent(n, false, left, right);
    left -= m.margin;
    right += m.margin;
    if (n.rest)
        m.columns(o.x + left - 21, o.x + right - 21);
    else if (n.validated)
        m.columns(n.headx + left - 21, n.headx + right - 21);
}

void markobject(const Tscore &score, Tmarker &m, uint16_t s, int k, const Tstaverecord &r, bool restsascrotchets)
{
    const Tobjectrecord &o = r.objects[k];
    const int32_t x = o.x;
    switch (o.typ) {
    case okclef:
        m.glyphbox(x, clefsymbolnumber(o.clef));
        break;
    case okkeysig:
        // With margin 0 and a key signature 30 wide this covers x - 11 to x + 24, since range
        // takes 21 off both ends.
        m.range(x + 10, x + keysigwidth(score, s, k, packkey(keyrecordof(o))) + 15);
        break;
    case oktimesig: {
        const uint8_t spec = o.timesig.spec;
        const uint8_t g = spec == 1 ? 19 : spec == 2 ? 20 : 17;
        int32_t width = glyphboxes[g].right - glyphboxes[g].left;
        // A number above 10 above or below triples the width of the single glyph; 10 itself still
        // counts as single.
        if (o.timesig.top > 10 || o.timesig.bot > 10) width *= 3;
        const int32_t extra = spec == 0 ? 5 : 0;
        const int32_t off = glyphoffsets[g].x;
        m.range(x + glyphboxes[g].left + off + extra, x + off + width + extra);
        break;
    }
    case okbarline: {
        const uint8_t g = barlinesymbol(o.barline, r.lines, true);
        // A barline without a glyph has no box to look up, so it leaves before the tables are
        // indexed.
        if (g == nosymbol) break;
        m.range(x + glyphboxes[g].left + glyphoffsets[g].x, x + glyphboxes[g].right + glyphoffsets[g].x);
        break;
    }
    case oknote:
        marknote(score, m, o, restsascrotchets);
        break;
    case okaccidental: {
        const uint8_t g = accidentalsymbol(o.acc);
        // An accidental is measured slightly left of its x: by 1 when asz is 1, by 3 otherwise.
        const int32_t xa = x - (o.acc.asz == 1 ? 1 : 3);
        m.range(xa + glyphboxes[g].left + glyphoffsets[g].x, xa + glyphboxes[g].right + glyphoffsets[g].x);
        break;
    }
    case oksymbol:
        if (o.sy == 137) m.range(x + glyphboxes[137].left - 20, x + glyphboxes[137].right + 20);
        break;
    case okarpeggiando:
        m.range(x + glyphboxes[157].left + glyphoffsets[157].x, x + glyphboxes[157].right + glyphoffsets[157].x);
        break;
    case oktext:
    case okheadertext:
    case okfootertext:
        // The cached right extent is an absolute x: the text covers x up to it.
        if (countedtext(score, s, k)) m.columns(x, std::max<int32_t>(x, o.extright));
        break;
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline: case okcurve:
    case okdynamic: case okhairpin: case okdrawobject: case okslur: case okfulltext: case okstavename: case okarc:
    case oktempo: case okhairpinend: case okpatch: case okothersym:
        // For these kinds sy is the glyph number itself, and the margin has no effect on them.
        m.glyphbox(x, o.sy);
        break;
    }
}

// An object of the kinds counts; of the symbols only the multi-bar rest,
// and that as a note.
bool inkkind(const Tobjectrecord &o, Tkindset kinds)
{
    if (o.typ == oksymbol) return o.sy == 137 && (kinds[oksymbol] || kinds[oknote]);
    return inkinds(kinds, o.typ);
}

// Counts the marked columns in a..b, both ends included and clipped to the map; an empty map or a
// crossed range gives 0. It counts the empty bytes and subtracts them from the columns passed.
int32_t countcolumns(const std::vector<uint8_t> &map, int32_t a, int32_t b)
{
    const int64_t from = std::max<int32_t>(a, 0), to = std::min<int64_t>(b, int64_t(map.size()) - 1);
    if (from > to) return 0;
    // The count runs over the page width for every bar: eight columns a
    // step. In t a byte is 1 where the column is empty (its low seven bits
    // cannot carry into the next byte); each byte of the sum takes at most
    // 255 steps before it is folded into the total.
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL, ones = 0x0101010101010101ULL, pairs = 0x00FF00FF00FF00FFULL;
    const uint8_t *p = map.data() + from;
    const uint8_t *const end = map.data() + to + 1;
    int64_t empty = 0;
    while (end - p >= 8) {
        uint64_t sum = 0;
        for (int step = 0; step < 255 && end - p >= 8; ++step, p += 8) {
            uint64_t w;
            // The start column can be any number, so the eight bytes may be unaligned; memcpy
            // reads them correctly where a cast pointer might not.
            std::memcpy(&w, p, sizeof w);
            // For a byte of 0 the sum is 7F, its complement 80, and the shift leaves 1. For a byte
            // of 1 the sum is 80, which with low7 makes FF, so the complement leaves 0.
            sum += (~(((w & low7) + low7) | w | low7) >> 7) & ones;
        }
        // Neighbouring bytes are added into four 16-bit lanes of at most 510 each. The
        // multiplication gathers all four in the top lane, at most 2040, so nothing overflows.
        const uint64_t halves = (sum & pairs) + ((sum >> 8) & pairs);
        empty += int64_t((halves * 0x0001000100010001ULL) >> 48);
    }
    // Columns passed less empty ones gives the marked ones. Of 20 columns, 16 go through in words;
    // with 5 of them empty that makes 11, and the last 4 are added one by one.
    int32_t n = int32_t((p - (map.data() + from)) - empty);
    for (; p < end; ++p) n += *p != 0;
    return n;
}

void tick(int32_t x, int32_t y1, int32_t y2, uint32_t colour)
{
    layouthooks().drawline(x, y1, x, y2, 1, colour);
}

} // namespace

void moveobjectsbycolumns(Tscore &score, uint16_t first, uint16_t last, const std::vector<int32_t> &newcol, bool hairpins)
{
    const int32_t w = int32_t(newcol.size()) - 1;
    auto at = [&](int32_t x) { return x >= 0 && x <= w ? newcol[x] : x; };
    // The counter is wider than the stave number, so the loop still ends when last is 65535. The
    // same holds for the other stave loops here.
    for (uint32_t s = first; s <= last; ++s) {
        if (!isstave(score, uint16_t(s))) continue;
        Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i) {
            Tobjectrecord &o = r.objects[i];
            if (o.typ == oknothing || hasimmobileattribute(o)) continue;
            // Each place is looked up by the object's old x, so the order of the objects doesn't
            // matter, and objects sharing a column on different staves stay together.
            moveobjectbycolumns(o, at, hairpins);
        }
    }
}

namespace {

// The re-layout shared by the system and the one-stave forms: limits P of
// the old bars in columns, OLD and NEW their old and new places.
void relayout(Tscore &score, uint16_t first, uint16_t last, int32_t w, const Tbarpositions &oldx, const Tbarpositions &newx,
              const Tbarpositions &p, int32_t firstbar, int32_t lastbar, const std::vector<uint8_t> &occupied)
{
    std::vector<int32_t> newcol(std::size_t(w) + 1);
    // Starts as the identity, so objects before the first limit or beyond the last one stay where
    // they are.
    for (int32_t c = 0; c <= w; ++c) newcol[c] = c;
    // The walk starts at the first limit's column, which may lie left of
    // its old place (the music start before the first note's room): it
    // lands as far left of the new place, so each barline meets its own.
    const int32_t lead = p[firstbar] - oldx[firstbar];
    // With oldx 100, p 90 and newx 120 the lead is -10 and the walk starts at 110. If the bar ends
    // at 200 and is to end at 290, and 40 of its 110 columns are black, each white one becomes
    // (180 - 40) / 70 = 2 wide. The walk then ends at 110 + 40 + 140 = 290.
    double pos = newx[firstbar] + lead;
    double f = 1;
    for (int32_t k = firstbar + 1; k <= lastbar; ++k) {
        const int32_t black = countcolumns(occupied, p[k - 1], p[k] - 1);
        const int32_t from = k == firstbar + 1 ? lead : 0;
        const int32_t olddiff = oldx[k] - oldx[k - 1] - from;
        // A bar without white columns has nothing to stretch; the factor 1 avoids a division by
        // zero and the bar keeps its width.
        f = olddiff == black ? 1.0 : double(newx[k] - newx[k - 1] - from - black) / double(olddiff - black);
        for (int32_t c = p[k - 1]; c < p[k]; ++c) {
            // Columns outside the map advance as white, matching countcolumns, which doesn't count
            // them as black either. Were the two to differ, the walk would miss the new limit.
            const bool inside = c >= 0 && c <= w;
            // Only the stored column is rounded. pos keeps its fraction from bar to bar, so
            // rounding errors do not add up along the system.
            if (inside) newcol[c] = roundeven32(pos);
            pos += inside && occupied[c] ? 1.0 : f;
        }
    }
    // The loops stop one column short of each limit. Without this line the closing barline would
    // keep its old column.
    if (p[lastbar] >= 0 && p[lastbar] <= w) newcol[p[lastbar]] = roundeven32(pos);

    // Drawn before anything moves: occupied columns in green, the old limits in dark red, the new
    // ones in blue. The message box holds the picture until it is answered.
    if (layoutdebugging()) {
        const int32_t y1 = score.staves[first]->sy - 16, y2 = score.staves[last]->sy + 16;
        for (int32_t c = 0; c <= w && c < int32_t(occupied.size()); ++c)
            if (occupied[c]) tick(c, y1, y2, green);
        for (int32_t k = firstbar; k <= lastbar; ++k) tick(p[k], y1 - 8, y2 + 8, darkred);
        for (int32_t k = firstbar; k <= lastbar; ++k) tick(newx[k], y1 - 12, y2 + 12, blue);
        showmessageboxtext("continue?", mtcustom, mbok);
    }
    moveobjectsbycolumns(score, first, last, newcol, false);
}

// The kinds counted by the one-stave and the system form, which take no set from the caller. Texts
// are absent, so the space they fill counts as white, though they still move with their columns.
const Tkindset justifykinds = kindset({okclef, okkeysig, oktimesig, okbarline, oknote, okaccidental, okarpeggiando});

} // namespace

void restemsinrange(Tscore &score, const Tsession &session, uint16_t s, int32_t fromx, int32_t tox)
{
    if (stavefor(score, s)) computestavechords(score, session, s, fromx, tox);
}

bool countedtext(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r || k < 1 || k >= objectslots) return false;
    const Tobjectrecord &o = r->objects[k];
    uint8_t flags;
    if (o.typ == okfulltext)
        flags = o.ftext.fatt;
    else if (o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext)
        flags = o.text.tatt;
    else
        return false;
    // Tested first, so either of these bits excludes a text even when 0x04 is set as well.
    if (flags & (0x80 | 0x02)) return false;
    if (flags & 0x04) return true;
    // Without 0x04 both conditions must hold: y at or below the stave's sy, as y grows downwards,
    // and type 1 or 8.
    return o.y >= r->sy && (o.ttyp == 1 || o.ttyp == 8);
}

// Chooses one glyph by size, rest, duration and beam links, then reads its box. The results still
// include the 21-unit reference that marknote takes off.
void noteextent(const Tnotedata &n, bool durationroom, int32_t &left, int32_t &right)
{
    static constexpr uint8_t smallrests[8] = {231, 230, 232, 233, 234, 235, 236, 237};
    static constexpr uint8_t rests[8] = {50, 49, 51, 52, 53, 54, 55, 56};
    uint8_t g;
    if (n.nsize == 1) {
        if (n.rest)
            g = smallrests[n.d < 8 ? n.d : 3];
        else if (n.d >= 4 && n.b_rt == 0)
            g = n.s == 0 ? 59 : n.s == 1 ? 60 : 89;
        else
            g = 89;
    } else if (n.nsize == 5) {
        // This size is tested before the rest flag, so a rest of size 5 is measured by the same
        // two glyphs.
        g = n.s == 0 ? 91 : 92;
    } else if (n.rest) {
        // A rest without a head of its own measures as a crotchet rest.
        g = n.d < 8 ? rests[n.d] : rests[3];
    } else if (n.d == 0) {
        g = 21;
    } else if (n.d == 1) {
        g = 156;
    } else if (n.d >= 4 && n.b_lf == 0 && n.b_rt == 0) {
        // Only a note linked to neither side gets a glyph of its own here; a beamed one is
        // measured as glyph 23, like a crotchet.
        g = n.s == 0 ? 28 : n.s == 1 ? 29 : 23;
    } else {
        g = 23;
    }
    // The left edge never starts further right than that of glyph 23, before the glyph's own
    // offset is added.
    left = std::min(glyphboxes[g].left, glyphboxes[23].left) + glyphoffsets[g].x;
    right = glyphboxes[g].right + glyphoffsets[g].x;
    static constexpr int32_t dotroom[4] = {0, 7, 14, 16};
    // One dot adds 7 units, two add 14, and three or more add 16.
    right += dotroom[std::min<int>(n.dots, 3)];
    if (durationroom) right += roundeven32(noteduration(n, true) * 10);
}

void occupiedcolumnmap(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t fromx, int32_t tox, Tkindset kinds,
                       std::vector<uint8_t> &map, int32_t high, int32_t &count, bool restsascrotchets, bool clear,
                       int32_t margin, bool restem)
{
    count = 0;
    if (high < 0) return;
    // The map only grows. A caller's larger map keeps its size, and entries above high are neither
    // cleared nor counted.
    if (map.size() < std::size_t(high) + 1) map.resize(std::size_t(high) + 1, 0);
    if (restem)
        for (uint32_t s = first; s <= last; ++s) restemsinrange(score, session, uint16_t(s), INT32_MIN, INT32_MAX);
    // Without clearing, the new marks join those already there and the count covers both, over all
    // of 0..high.
    if (clear) std::fill(map.begin(), map.begin() + high + 1, 0);
    Tmarker m{map, high, margin};
    for (uint32_t s = first; s <= last; ++s) {
        const Tstaverecord *r = stavefor(score, uint16_t(s));
        if (!r) continue;
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            // The range tests the object's x, not its glyph. An object just inside can mark
            // columns beyond fromx or tox, and these are counted too; columns shared by several
            // glyphs count once.
            if (!inkkind(o, kinds) || o.x < fromx || o.x > tox) continue;
            markobject(score, m, uint16_t(s), i, *r, restsascrotchets);
        }
    }
    // A cleared map holds marks only where these objects put them.
    count = !clear ? countcolumns(map, 0, high) : m.from <= m.to ? countcolumns(map, m.from, m.to) : 0;
    if (layoutdebugging() && isstave(score, first) && isstave(score, last)) {
        for (int32_t c = 0; c <= high; ++c)
            if (map[c]) tick(c, score.staves[first]->sy - 16, score.staves[last]->sy + 16, 0);
    }
}

std::vector<int32_t> occupiedcolumnsbystretch(const Tscore &score, uint16_t first, uint16_t last, Tkindset kinds,
                                              const std::vector<int32_t> &starts, const std::vector<int32_t> &ends,
                                              std::vector<uint8_t> &map, int32_t high)
{
    const std::size_t n = std::min(starts.size(), ends.size());
    std::vector<int32_t> counts(n, 0);
    // Entry 0 of starts and ends is never read and its count stays 0, so fewer than two entries
    // means no stretch at all.
    if (high < 0 || n < 2) return counts;
    if (map.size() < std::size_t(high) + 1) map.resize(std::size_t(high) + 1, 0);
    std::fill(map.begin(), map.begin() + high + 1, 0);
    // Each wanted object goes to the one stretch holding its x; the
    // objects of a stretch are then marked together, in any order.
    struct Tmember {
        std::size_t stretch;
        uint16_t s;
        int i;
    };
    std::vector<Tmember> found;
    std::vector<std::size_t> firstof(n + 1, 0);
    for (uint32_t s = first; s <= last; ++s) {
        const Tstaverecord *r = stavefor(score, uint16_t(s));
        if (!r) continue;
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            if (!inkkind(o, kinds)) continue;
            // Finds the first stretch that ends at or after x; the test of starts then drops
            // objects lying in a gap. With stretches 100..199 and 210..299, x 199 goes to the
            // first, while 205 finds the second and is dropped.
            const auto at = std::lower_bound(ends.begin() + 1, ends.begin() + std::ptrdiff_t(n), int32_t(o.x));
            if (at == ends.begin() + std::ptrdiff_t(n)) continue;
            const std::size_t m = std::size_t(at - ends.begin());
            if (o.x < starts[m]) continue;
            found.push_back({m, uint16_t(s), i});
            ++firstof[m];
        }
    }
    // Counts into starting places, stretch by stretch.
    std::size_t place = 0;
    // Each count is replaced by the sum of those before it: 0, 2, 3, 0 becomes 0, 0, 2, 5. Stretch
    // 2 then owns members 2 to 4, and the extra last entry closes the final stretch.
    for (std::size_t m = 0; m <= n; ++m) place += std::exchange(firstof[m], place);
    std::vector<Tmember> members(found.size());
    // The filling positions advance in a copy, because firstof is still needed as the limits of
    // each stretch.
    std::vector<std::size_t> next(firstof.begin(), firstof.end() - 1);
    for (const Tmember &f : found) members[next[f.stretch]++] = f;
    for (std::size_t m = 1; m < n; ++m) {
        Tmarker mark{map, high, 0};
        for (std::size_t j = firstof[m]; j < firstof[m + 1]; ++j)
            markobject(score, mark, members[j].s, members[j].i, *score.staves[members[j].s], false);
        if (mark.from > mark.to) continue;
        counts[m] = countcolumns(map, mark.from, mark.to);
        // Wipes just what this stretch marked. A glyph reaching into the next stretch would
        // otherwise be counted there again, and clearing the whole map each time would cost a page
        // width per stretch.
        std::fill(map.begin() + mark.from, map.begin() + mark.to + 1, 0);
    }
    return counts;
}

void occupiedcolumns(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t fromx, int32_t tox, bool withtexts, int32_t &count)
{
    Tkindset kinds = kindset({okclef, okkeysig, oktimesig, oknote, okaccidental});
    if (withtexts) kinds |= kindset({oktext, okheadertext, okfootertext});
    std::vector<uint8_t> map;
    occupiedcolumnmap(score, session, first, last, fromx, tox, kinds, map, pagewidth(score), count, false, true, 0);
}

int32_t pageimagewidth(const Tscore &score) { return pagewidth(score); }

// Keeps the previous value so that holds can nest; they must end in reverse order, as local
// objects do. The held width carries no link to its score, so only that score should be measured
// meanwhile.
Tpagewidthhold::Tpagewidthhold(Tscore &score) : outer_(heldwidth) { heldwidth = measuredpagewidth(score); }

Tpagewidthhold::~Tpagewidthhold() { heldwidth = outer_; }

void occupiedcolumnsshared(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t fromx, int32_t tox, Tkindset kinds,
                           int32_t &count, bool restsascrotchets)
{
    columnmaphigh = pagewidth(score);
    columnmap.assign(std::size_t(columnmaphigh) + 1, 0);
    occupiedcolumnmap(score, session, first, last, fromx, tox, kinds, columnmap, columnmaphigh, count, restsascrotchets, true, 0);
}

void occupiedcolumnsofsystem(Tscore &score, const Tsession &session, uint16_t s, int32_t fromx, int32_t tox, bool withtexts, int32_t &count)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    occupiedcolumns(score, session, first, last, fromx, tox, withtexts, count);
}

// x holds the old bar limits, black the ink of each bar and y the new limits; bar k lies between
// entries k - 1 and k. Without bars or without ink nothing is moved.
void justifybarsbyink(Tscore &score, const Tsession &session, uint16_t s, Tkindset kinds)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    const Tstaverecord *r = stavefor(score, first);
    if (!r) return;
    Tbarpositions x{}, y{}, black{};
    bool barlinefirst = false;
    x[0] = firstmusicxflag(score, first, last, barlinefirst);
    int32_t n = 0;
    bool skipped = false;
    for (int i = 1; i <= lastobject(*r); ++i) {
        if (r->objects[i].typ != okbarline) continue;
        if (barlinefirst && !skipped) {
            // The opening barline is the first bar limit, not a bar.
            x[0] = r->objects[i].x;
            skipped = true;
            continue;
        }
        // The arrays hold 256 limits, 0 to 255; barlines after that are left out.
        if (n == 255) break;
        x[++n] = r->objects[i].x;
    }
    if (n == 0) return;
    int32_t total = 0;
    for (int32_t k = 1; k <= n; ++k) {
        // A bar runs from its opening limit to one column before the next, so a barline belongs to
        // the bar it opens and the last one to none.
        occupiedcolumnsshared(score, session, first, last, x[k - 1], x[k] - 1, kinds, black[k], false);
        total += black[k];
    }
    if (total == 0) return;
    y = x;
    y[n] = r->maxx;
    // Ink per unit of width. From 100 to 700 with 50, 100 and 150 black columns the ratio is 300 /
    // 600 = 0.5, so the bars become 100, 200 and 300 wide and the limits 100, 200, 400 and 700.
    const double ratio = double(total) / double(y[n] - y[0]);
    // Stops before n: the last limit stays exactly at the stave's right end, and the last bar
    // absorbs the rounding.
    for (int32_t k = 1; k < n; ++k) y[k] = y[k - 1] + roundeven32(black[k] / ratio);

    if (layoutdebugging()) {
        const std::string folder = platform::programdatafolder();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // The log is optional: a folder or file that can't be made is passed over and the layout
        // goes on. Each row gives the limit's number, old place, ink and new place.
        if (FILE *f = std::fopen((folder + "LAYOUT.LOG").c_str(), "w")) {
            for (int32_t i = 0; i <= n; ++i) std::fprintf(f, "%4d%6d%6d%12d\n", i, x[i], i == 0 ? 0 : black[i], y[i]);
            std::fprintf(f, "\tTot black%7d\n", total);
            std::fclose(f);
        }
    }
    // The width covers the old and the new last limit as well as the page, since a column outside
    // the map would get no new place.
    rejustifybars(score, session, first, std::max({pagewidth(score), x[n], y[n]}), false, x, y, 0, n, kinds);
}

void rejustifybars(Tscore &score, const Tsession &session, uint16_t first, int32_t w, bool shift, Tbarpositions oldx, const Tbarpositions &newx,
                   int32_t firstbar, int32_t lastbar, Tkindset kinds)
{
    uint16_t a, b;
    systemextent(score, first, a, b);
    if (!isstave(score, a) || w < 0) return;
    firstbar = std::clamp<int32_t>(firstbar, 0, 255);
    lastbar = std::clamp<int32_t>(lastbar, 0, 255);
    std::vector<uint8_t> occupied;
    int32_t count;
    // Objects at the first stave's right end are outside the range, so a closing barline there
    // adds no ink. Only the map is used; the count is discarded.
    occupiedcolumnmap(score, session, a, b, 0, score.staves[a]->maxx - 1, kinds, occupied, w, count, false, true, 0);
    if (shift) {
        // Moves the old limits one slot down against the new ones: bars 1 to 3 become 0 to 2, so
        // old limit 1 is paired with new limit 0. oldx is a copy, so the caller's limits stay as
        // they were.
        for (int32_t i = std::max(firstbar, 1); i <= lastbar; ++i) oldx[i - 1] = oldx[i];
        firstbar = std::max(firstbar - 1, 0);
        lastbar = std::max(lastbar - 1, 0);
    }
    Tbarpositions p = oldx;
    int32_t start = INT32_MAX;
    for (uint32_t t = a; t <= b; ++t)
        if (isstave(score, uint16_t(t))) start = std::min(start, musicstartx(score, uint16_t(t)));
    // The leftmost music start of all the staves, so that none has music before the walk begins.
    // It matters only when firstbar is 0, because relayout reads p from firstbar on.
    p[0] = start;
    relayout(score, a, b, w, oldx, newx, p, firstbar, lastbar, occupied);
}

namespace {

// Bars 0..count of staves first..last from the old limits to the new ones,
// counting the ink of those staves; the music starts at the first limit.
void rejustifystaverange(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t count, const Tbarpositions &oldx,
                         const Tbarpositions &newx, bool frommusicstart)
{
    const Tstaverecord *r = stavefor(score, first);
    if (!r || count < 1) return;
    count = std::min<int32_t>(count, 255);
    const int32_t w = std::max({pagewidth(score), oldx[count], newx[count]});
    std::vector<uint8_t> occupied;
    int32_t n;
    // The first stave's ends bound the objects counted on every stave of the range.
    occupiedcolumnmap(score, session, first, last, r->minx, r->maxx, justifykinds, occupied, w, n, false, true, 0);
    Tbarpositions p = oldx;
    // Only the one-stave form starts at the music; otherwise p equals oldx and the lead in
    // relayout is 0.
    if (frommusicstart) p[0] = musicstartx(score, first);
    relayout(score, first, last, w, oldx, newx, p, 0, count, occupied);
}

} // namespace

void rejustifystavebars(Tscore &score, const Tsession &session, uint16_t s, int32_t count, const Tbarpositions &oldx, const Tbarpositions &newx)
{
    // With s as both first and last, the other staves of the system are neither counted nor moved.
    rejustifystaverange(score, session, s, s, count, oldx, newx, true);
}

void rejustifysystembars(Tscore &score, const Tsession &session, uint16_t s, int32_t count, const Tbarpositions &oldx, const Tbarpositions &newx)
{
    uint16_t first = s, last = s;
    systemextent(score, s, first, last);
    // All staves share one map, so a column stretches only where every one of them is white, and
    // music aligned across the staves stays aligned.
    rejustifystaverange(score, session, first, last, count, oldx, newx, false);
}

} // namespace sv
