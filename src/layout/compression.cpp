/*
 * Squeezes the music of a system sideways by narrowing its free columns while inked columns keep
 * their width. compressstep comes first: it finds the object nearest to a starting column on the
 * chosen side, leaves that object's edge in compressiontarget and fills the shared columnmap.
 * compresssystem moves the objects by that map and then empties it, so each squeeze needs a step
 * of its own. With the mouse the order is compresspress, compressdrag, compressatx;
 * compresssystemto does it all in one call. The stave width functions work without the map.
 */
#include "layout/compression.h"

#include "layout/barqueries.h"
#include "layout/inkcolumns.h"
#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "model/common.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/staves.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "services/uihooks.h"

#include <algorithm>
#include <memory>
#include <climits>
#include <cstring>
#include <vector>

namespace sv {

// 0 means that no side is chosen yet, 1 that the music left of the starting column is squeezed
// towards the left end, 2 that the music right of it is squeezed towards the right end.
uint8_t compressdirection = 0;
int32_t compressiontarget = 0;

namespace {

const char *const heading = "System compression";

Tstaverecord *stavefor(Tscore &score, uint16_t s) { return isstave(score, s) ? score.staves[s].get() : nullptr; }
void emptymap()
{
    // An empty map also marks that no squeeze is prepared: compresssystem refuses to run on it.
    columnmap.clear();
    columnmaphigh = 0;
}

// Columns off the map count as free.
int32_t occupiedbetween(int32_t a, int32_t b)
{
    const int64_t lo = std::max(a, 0);
    const int64_t hi = std::min({int64_t(b), int64_t(columnmaphigh), int64_t(columnmap.size()) - 1});
    if (lo > hi) return 0;
    const uint8_t *p = columnmap.data() + lo;
    const uint8_t *const end = columnmap.data() + hi + 1;
    int32_t n = 0;
    // Eight columns at a time: a byte's top bit is set when it is not zero,
    // and the multiplication adds the eight bits up in the top byte.
    constexpr uint64_t low = 0x7F7F7F7F7F7F7F7FULL;
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        // Adding 0x7F to a byte's low seven bits carries into its top bit unless they are all 0,
        // and the sum is at most 0xFE, so nothing spills into the next byte. Or-ing w back in
        // catches 0x80. A byte of 1 gives 0x80 and counts; a byte of 0 gives 0x7F and does not.
        const uint64_t set = (((w & low) + low) | w) & ~low;
        n += int32_t(((set >> 7) * 0x0101010101010101ULL) >> 56);
    }
    for (; p < end; ++p) n += *p != 0;
    return n;
}

} // namespace

void drawcompressionlimit(int32_t x, int32_t y1, int32_t y2) { layouthooks().drawline(x, y1, x, y2, 2, 0x0000FF); }

// done turns false when s is no stave or no object lies on side d of x0; map and target then stay
// as they were. With no occupied column on that side done stays true, but the map is emptied, so a
// following compresssystem returns false.
void compressstep(Tdocument &doc, const Tsession &session, uint16_t s, uint8_t d, int32_t x0, bool &done, bool interactive, bool withmessage,
                  bool restem)
{
    Tscore &score = doc.score;
    done = true;
    int64_t best = INT64_MAX;
    int32_t target = x0;
    if (!stavefor(score, s)) {
        done = false;
        return;
    }
    uint16_t f = 0, l = 0;
    systemextent(score, s, f, l);
    bool any = false;
    for (uint16_t t = f; t <= l; ++t) {
        const Tstaverecord &r = *score.staves[t];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            any = true;
            int32_t ox = o.x;
            // A line counts by its right end for direction 1 and by its left end for 2. relx can
            // be negative, so o.x may be either end.
            if (o.typ == okline)
                ox = d == 1 ? std::max<int32_t>(o.x, o.x + o.line.relx) : std::min<int32_t>(o.x, o.x + o.line.relx);
            if (d == 1 && ox < x0 && int64_t(x0) - ox < best) {
                best = int64_t(x0) - ox;
                target = o.typ == okbarline ? objectrightx(score, t, k, false) : ox + glyphboxes[o.sy].right - 21;
            } else if (d == 2 && ox > x0 && int64_t(ox) - x0 < best) {
                best = int64_t(ox) - x0;
                target = objectleftx(score, t, k, false, false) - 7;
            }
        }
    }
    // Found or not, never by value: a closing barline's column lies exactly at the end.
    if (best == INT64_MAX) {
        done = false;
        return;
    }
    // The release records the one undo step; a step here would undo nothing.
    if (interactive) layouthooks().movemouseto(target, score.staves[s]->sy);
    if (!any) return;
    const Tstaverecord &head = *score.staves[f];
    columnmaphigh = pageimagewidth(score);
    columnmap.assign(size_t(columnmaphigh) + 1, 0);
    int32_t count = 0;
    // Only these kinds hold their space. Other objects move along with the columns but do not
    // limit how far the music can be squeezed.
    occupiedcolumnmap(score, session, f, l, head.minx, head.maxx,
                      kindset({okclef, okkeysig, oktimesig, okbarline, oknote}),
                      columnmap, columnmaphigh, count, false, true, 1, restem);
    const int32_t music = firstmusicx(score, f, l);
    // Counting everything from the left end to the first music as occupied lets the opening of the
    // system keep its full width.
    for (int32_t c = std::max<int32_t>(head.minx, 0); c <= music && c <= columnmaphigh; ++c)
        columnmap[size_t(c)] = 1;
    const Tstaverecord &r = *score.staves[s];
    const int32_t n = d == 2 ? occupiedbetween(x0, r.maxx) : occupiedbetween(r.minx, x0);
    if (n == 0) {
        if (withmessage) showmessageboxcentred(heading, "", "Nothing to do!", mtinformation, mbok, 0, false);
        emptymap();
        return;
    }
    if (interactive) {
        // The limit is where all free space would be used up: with minx at 100 and 250 occupied
        // columns left of x0, it lies at 350.
        const int32_t limit = d == 2 ? r.maxx - n : r.minx + n;
        drawcompressionlimit(limit, score.staves[f]->sy - doublestavespacing(score, s),
                             score.staves[l]->sy + doublestavespacing(score, s));
    }
    compressiontarget = target;
}

// Brings column t to about x: from the fixed end, occupied columns step by 1 and free ones by
// ratio. For d 1 with minx 100, t 500 and 200 occupied columns, 200 are free; x 400 gives a span
// of 100 and a ratio of 0.5, so the new width is 200 + 200 * 0.5 = 300.
bool compresssystem(Tscore &score, uint16_t f, uint16_t l, int32_t t, int32_t x, uint8_t d)
{
    if (columnmap.empty() || d == 0 || !stavefor(score, f) || !stavefor(score, l)) return false;
    const Tstaverecord &head = *score.staves[f];
    int32_t n = 0, free = 0, span = 0;
    if (d == 1) {
        n = occupiedbetween(head.minx, t);
        free = t - head.minx - n;
        span = x - head.minx - n;
    } else {
        n = occupiedbetween(t, head.maxx);
        free = head.maxx - t - n;
        span = head.maxx - x - n;
    }
    // Besides a full system, this keeps a zero divisor out of the ratio.
    if (free <= 0) {
        showmessageboxcentred(heading, "", "Cannot compress: too little space available", mterror, mbok, 0, false);
        emptymap();
        return false;
    }
    double ratio = double(span) / double(free);
    // An x too near the fixed end gives a negative span. With a ratio of 0 the inked columns stand
    // side by side; below 0, free columns would step backwards. In the example, x 250 leaves t at
    // about 300.
    if (ratio < 0) ratio = 0;
    // Columns off the page keep their place; the map covers 0..high only,
    // and of it only the columns walked move. Each walked column's place is
    // kept unrounded: only the objects' columns are asked for.
    const int32_t from = d == 1 ? head.minx : t, to = d == 1 ? t : head.maxx;
    const int32_t lo = std::max(from, 0), hi = std::min(to, columnmaphigh);
    // Every place of lo..hi is written below: not cleared first.
    const auto places = std::make_unique_for_overwrite<double[]>(lo <= hi ? size_t(hi - lo) + 1 : 0);
    // Columns off the map are free; after the last kept place the walk
    // changes nothing, and it stops there.
    const int64_t top = std::min(int64_t(columnmaphigh), int64_t(columnmap.size()) - 1);
    const uint8_t *const ink = columnmap.data();
    double pos = d == 1 ? head.minx : head.maxx;
    if (d == 1) {
        // Columns left of 0 are not stored but still take their free share, so the walk passes
        // them first.
        for (int32_t c = head.minx; c < lo && c <= t; ++c) pos += ratio;
        for (int32_t c = lo; c <= hi; ++c) {
            places[size_t(c - lo)] = pos;
            pos += c <= top && ink[c] ? 1 : ratio;
        }
    } else {
        for (int32_t c = head.maxx; c > hi && c >= t; --c) pos -= ratio;
        for (int32_t c = hi; c >= lo; --c) {
            places[size_t(c - lo)] = pos;
            pos -= c <= top && ink[c] ? 1 : ratio;
        }
    }
    // Columns on the far side of t come back unchanged, so objects there stay where they are.
    auto map = [&](int32_t c) { return c >= lo && c <= hi ? roundeven32(places[size_t(c - lo)]) : c; };
    // A hairpin's open end stays over the note it reached.
    for (uint16_t s = f; s <= l; ++s) {
        Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            if (istextobject(o) && hasimmobileattribute(o)) continue;
            moveobjectbycolumns(o, map, true);
        }
    }
    emptymap();
    return true;
}

// Compares with the occupied columns of the whole stave and wants at least one free column left:
// with minx 100 and 250 occupied, x 350 fails and 351 passes.
bool columnroom(Tscore &score, uint16_t s, int32_t x, uint8_t d)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return false;
    const int32_t n = occupiedbetween(r->minx, r->maxx);
    return d == 1 ? x - r->minx > n : r->maxx - x > n;
}

bool compresssystemto(Tdocument &doc, const Tsession &session, uint16_t s, int32_t x, uint8_t d)
{
    Tscore &score = doc.score;
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return false;
    uint16_t f = 0, l = 0;
    systemextent(score, s, f, l);
    bool done = false;
    compressstep(doc, session, s, d, d == 1 ? r->minx : r->maxx, done, false, true);
    // A right end moved into the music: nothing lies beyond the old end, so
    // the music is squeezed towards the left end until its last edge is at x.
    uint8_t towards = d;
    if (!done && d == 2 && x < r->maxx) {
        towards = 1;
        // compressstep looks strictly left of its start, so it takes one past maxx to find a
        // barline exactly at maxx.
        compressstep(doc, session, s, 1, r->maxx + 1, done, false, true);
    }
    if (!done) return false;
    // Checked before the edit opens, so a refusal leaves the objects and stave ends as they were.
    if (!columnroom(score, s, x, towards)) {
        showmessageboxcentred(std::string("Moving system ") + (d == 1 ? "left" : "right"), "",
                              "The system is too full to compress this much. The musical objects would overlap.",
                              mterror, mbok, 0, false);
        emptymap();
        return false;
    }
    Tedit edit(doc, f, l, uorange);
    if (!compresssystem(score, f, l, compressiontarget, x, towards) && towards != d) return false;
    // d still names the end that moves, even when the music was squeezed the other way.
    for (uint16_t t = f; t <= l; ++t) (d == 1 ? score.staves[t]->minx : score.staves[t]->maxx) = int16_t(x);
    edit.commit(Tedit::redrawnone);
    return true;
}

void compresspress(Tsession &session, int32_t x)
{
    compressdirection = 0;
    session.cursorx = x;
}

void compressdrag(Tdocument &doc, const Tsession &session, int32_t x)
{
    // The side is chosen once for each press; later moves leave the map and target for the release
    // to use.
    if (compressdirection != 0) return;
    const int32_t pressed = session.cursorx;
    // Small movements choose nothing: pressed at 300, x 306 gives 2, 294 gives 1, and 295 to 305
    // give 0.
    const uint8_t d = x > pressed + 5 ? 2 : x < pressed - 5 ? 1 : 0;
    if (d == 0) return;
    bool done = false;
    compressstep(doc, session, session.currentstave, d, pressed, done, true, true);
    // Without an object on that side the direction stays 0, so a later move can try again or
    // choose the other side.
    if (done) compressdirection = d;
}

void compressatx(Tdocument &doc, Tsession &session, int32_t x)
{
    Tscore &score = doc.score;
    if (compressdirection == 0) {
        uihooks().setmode(emmusic);
        showmessageboxcentred(heading, "", "No objects in that direction to compress!", mterror, mbok, 0, false);
        return;
    }
    uint16_t f = 0, l = 0;
    systemextent(score, session.currentstave, f, l);
    Tedit edit(doc, f, l, f == l ? uoinplace : uorange);
    const bool ok = compresssystem(score, f, l, compressiontarget, x, compressdirection);
    if (ok)
        edit.commit(Tedit::redrawnone);
    else
        edit.abandon();
    session.cursorx = compressiontarget;
    uihooks().setmode(emmusic);
    if (ok) layouthooks().redrawshownpage();
}

void widthchange(Tscore &score, int32_t dx)
{
    const bool spread = showmessageboxcentred("Width change", "",
                                              "... and would you like me to spread the objects proportionately across "
                                              "the page?",
                                              mtconfirmation, mbyes | mbno, 0, false) == mryes;
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        Tstaverecord *r = stavefor(score, s);
        if (!r) continue;
        const int32_t old = r->maxx;
        r->maxx = int16_t(old + dx);
        if (!spread || old == r->minx) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            Tobjectrecord &o = r->objects[k];
            // Distances from the left end grow with the stave: with minx 100, maxx 1100 and dx
            // 200, an object at 600 moves to 500 * 1200 / 1000 + 100 = 700.
            o.x = int16_t(muldiv(o.x - r->minx, r->maxx - r->minx, old - r->minx) + r->minx);
        }
    }
}

void changestavewidths(Tscore &score, int32_t dx, bool spread)
{
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        Tstaverecord *r = stavefor(score, s);
        if (!r) continue;
        int32_t b = musicstartx(score, s);
        const int32_t old = r->maxx;
        r->maxx = int16_t(old + dx);
        // When one and a half times b exceeds the new width, b gives way to the left end, and the
        // whole stave is scaled.
        if (muldiv(b, 3, 2) > r->maxx - r->minx) b = r->minx;
        if (!spread || old == b) continue;
        // The ends of lines, hairpins, melismas and pedal marks spread with
        // the notes they reach.
        const int32_t right = r->maxx;
        // Objects up to b keep their place. With b 300 and the right end going from 1100 to 900, x
        // 700 becomes 400 * 600 / 800 + 300 = 600.
        auto at = [&](int32_t x) { return x > b ? muldiv(x - b, right - b, old - b) + b : x; };
        for (int k = 1; k <= lastobject(*r); ++k) moveobjectbycolumns(r->objects[k], at, true);
    }
}

int32_t maxobjectrightx(Tscore &score)
{
    // The first object sets m whatever its value, so a negative right edge is not hidden by the
    // starting 0, which is the result for a score without objects.
    int32_t m = 0;
    bool any = false;
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        const Tstaverecord *r = stavefor(score, s);
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            const int32_t x = objectrightx(score, s, k, false);
            m = any ? std::max(m, x) : x;
            any = true;
        }
    }
    return m;
}

void reducewidth(Tscore &score, int32_t newwidth, int32_t oldwidth, bool &ok)
{
    // All staves are checked before one is changed, so a single object too far right leaves every
    // width alone and its stave is listed in the message.
    TBits offending(size_t(score.stavecount) + 1, false);
    bool any = false;
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        const Tstaverecord *r = stavefor(score, s);
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k)
            if (!isunmeasuredtext(r->objects[k]) && r->objects[k].x > newwidth + 2) {
                offending[s] = true;
                any = true;
            }
    }
    if (!any) {
        // Staves reaching past the new width shrink by the whole difference: from 2000 to 1800, a
        // maxx of 1900 becomes 1700, while 1750 stays.
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            if (Tstaverecord *r = stavefor(score, s); r && r->maxx > newwidth)
                r->maxx = int16_t(r->maxx - (oldwidth - newwidth));
        ok = true;
        return;
    }
    ok = false;
    std::string text = "The staves below have objects which would fall off the edge of the paper if I reduced the "
                       "paper width:\n\nStaves %s\n\nSorry.";
    text.replace(text.find("%s"), 2, bitsrangetextnoall(offending));
    showmessageboxcentred("Width reduction", "", text, mterror, mbok, 0, false);
}

void resetcompression()
{
    compressdirection = 0;
    compressiontarget = 0;
    // A map left from a drag without a release would otherwise still let compresssystem run.
    emptymap();
}

} // namespace sv
