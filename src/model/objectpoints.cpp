/*
 * Measures objects and tells where they stand: text and signature widths, reference points, redraw
 * areas, the extent of curves, volta brackets and the bars a multi-bar rest stands for. Functions
 * taking a stave and an object number look the object up through objectof first; a null there
 * yields a neutral result or leaves the output argument untouched. The reference point of a text
 * builds on the text measures, and that of a key signature on keywidth. Walks along curve links
 * remember the slots they have met, so a ring of links still ends. keepchordnamemiddle moves a
 * text and multirestbars uses up the figures it reads, so those two change the score.
 */
#include "model/objectpoints.h"

#include "model/extents.h"
#include "model/notelinks.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/staves.h"
#include "model/stavelookups.h"
#include "model/stavewalk.h"
#include "model/systems.h"
#include "model/textmeasure.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/uihooks.h"

#include <bitset>
#include <cstdlib>

namespace sv {

namespace {

// Stave number 0 is let through to the slot's own null test; partnerx asks for it when a link on
// stave 1 leads up.
const Tstaverecord *staveof(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

// Object k of stave s when k names one of its objects.
const Tobjectrecord *objectof(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord *r = staveof(score, s);
    // nobj bounds the objects in use; objectslots bounds the array itself, should nobj be larger.
    if (!r || k < 1 || k > r->nobj || k >= objectslots) return nullptr;
    return &r->objects[k];
}

bool istextkind(uint8_t typ)
{
    return typ == oktext || typ == okheadertext || typ == okfootertext || typ == okfulltext;
}

// Call it only for a kind that istextkind accepts, since other kinds do not use these fields.
uint8_t textfont(const Tobjectrecord &o)
{
    return o.typ == okfulltext ? o.ftext.ffnt : o.text.font;
}

// x of the beam partner k on the stave above (up), below (down) or s itself.
bool partnerx(const Tscore &score, uint16_t s, int k, bool up, bool down, int32_t &x)
{
    // Up wins if both flags are set. The sum is done in int so that stave 0 less one becomes -1
    // and is refused below, not wrapped round.
    const int t = up ? int(s) - 1 : down ? int(s) + 1 : int(s);
    if (t < 0) return false;
    const Tobjectrecord *o = objectof(score, uint16_t(t), k);
    if (!o) return false;
    x = o->x;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Text measures

std::string rawobjecttext(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    return o && istextkind(o->typ) ? textchain(*score.staves[s], k) : std::string();
}

std::string measuretext(const std::string &text)
{
    return measuredtext(text);
}

int32_t textwidth(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o || !istextkind(o->typ)) return 0;
    // The width is taken from the converted text of measuretext, whereas textheight passes the raw
    // chain.
    return scoretextwidth(score, textfont(*o), measuretext(rawobjecttext(score, s, k)));
}

// Takes the leftmost eligible note from just before the middle of text k onwards, or the rightmost
// one when the text stands after them all; 0 when there is none. With x 100 and width 30 the
// search starts at 100 + 15 - 5 = 110, so of notes at 90, 112 and 140 it picks the one at 112.
int chordnamenote(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o || !istextkind(o->typ)) return 0;
    const Tstaverecord &r = *score.staves[s];
    // Half a note head of slack: a name centred on its note may end up a
    // unit or two right of it after a respacing.
    const int32_t from = o->x + textwidth(score, s, k) / 2 - 5;
    int best = 0, last = 0;
    for (int j = 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &n = r.objects[j];
        // Sizes 1 and 5 never carry the name; rests are not excluded, as only kind and size are
        // tested.
        if (n.typ != oknote || n.note.nsize == 1 || n.note.nsize == 5) continue;
        if (!last || n.x > r.objects[last].x) last = j;
        // Strict comparisons here and above let the lowest slot win among notes at one x.
        if (n.x >= from && (!best || n.x < r.objects[best].x)) best = j;
    }
    return best ? best : last;
}

// Call this after the text has changed, with the width measured before the change. A text at 100
// that shrinks from 40 to 20 moves to 100 + 20 - 10 = 110. Only texts flagged tatransposable move.
void keepchordnamemiddle(Tscore &score, uint16_t s, int k, int32_t oldwidth)
{
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o || !istextkind(o->typ) || !(textflagsof(*o) & tatransposable)) return;
    const int32_t x = o->x + oldwidth / 2 - textwidth(score, s, k) / 2;
    score.staves[s]->objects[k].x = decltype(o->x)(x);
}

int32_t textheight(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o || !istextkind(o->typ)) return 0;
    return scoretextheight(score, textfont(*o), rawobjecttext(score, s, k));
}

// ---------------------------------------------------------------------------
// Signatures

int32_t keywidth(uint32_t packedkey)
{
    // The low byte is a signed count, and 0 is measured as 1. A count of -3 gives the width of
    // symbol 44 plus 2 * 8, a count of 3 that of symbol 46 plus 2 * 10.
    int k = int8_t(packedkey & 0xFF);
    if (k == 0) k = 1;
    const int first = symbolwidth(k > 0 ? 46 : 44);
    return first + (std::abs(k) - 1) * (k > 0 ? 10 : 8);
}

uint32_t packedkeysignature(const Tobjectrecord &o)
{
    return packkey(keyrecordof(o));
}

int32_t timesigwidth(uint32_t packedtime)
{
    // The packed value holds the top figure in its lowest byte, the bottom one in the next and the
    // special form in its highest.
    const uint8_t top = packedtime & 0xFF, bot = (packedtime >> 8) & 0xFF, spec = (packedtime >> 24) & 0xFF;
    if (spec == 1 || spec == 2) return symbolwidth(19);
    if (spec != 0) return 0;
    const auto digits = [](unsigned v) { return v >= 100 ? 3 : v >= 10 ? 2 : 1; };
    // The longer row sets the width, so 12 over 8 is two digits wide.
    return std::max(digits(top), digits(bot)) * symbolwidth(16);
}

// ---------------------------------------------------------------------------
// Reference points and redraw areas

void objectreferencepoint(const Tscore &score, uint16_t s, int k, Tpagepoint &p)
{
    // p stays as the caller set it when there is no such object, so fill it beforehand.
    const Tobjectrecord *found = objectof(score, s, k);
    if (!found) return;
    const Tobjectrecord &o = *found;
    const int32_t x = o.x, y = o.y;
    switch (o.typ) {
    case okkeysig:
        p = {x - 20 + glyphboxes[46].left + glyphoffsets[46].x + keywidth(packedkeysignature(o)) / 2, y};
        break;
    case oknote:
        // A note is located by its head, whose x is kept apart from the object's own; a rest has
        // just the object's x.
        p = {o.note.rest ? x : int32_t(o.note.headx), y};
        break;
    case okaccidental: {
        const Tglyphbox &b = glyphboxes[o.sy];
        // The middle of the glyph's box. With x 100, box edges 4 and 16 and no offset, p.x is 100
        // - 24 + 10 = 86.
        p = {x - 24 + (b.left + b.right) / 2 + glyphoffsets[o.sy].x, y - 31 + (b.top + b.bottom) / 2};
        break;
    }
    case okline:
        p = {x + o.line.relx / 2, y + o.line.rely / 2};
        break;
    case oksymbol: {
        const Tglyphbox &b = glyphboxes[o.sy];
        p = {x - 20 + (b.left + b.right) / 2 + glyphoffsets[o.sy].x,
             y - 31 + (b.top + b.bottom) / 2 + glyphoffsets[o.sy].y};
        break;
    }
    case okarpeggiando:
        // The point rises by half a stave spacing for each unit of ntw above 2: ntw 4 puts it one
        // whole spacing above y.
        p = {x, y - (stavespacing(score, s) * (o.arpeggio.ntw - 2)) / 2};
        break;
    case oktext:
    case okheadertext:
    case okfootertext:
    case okfulltext: {
        const int32_t h = textheight(score, s, k) / 2;
        // A full text with fmel above 0 is located by its left edge, other texts by their middle.
        if (o.typ == okfulltext && o.ftext.fmel > 0) p = {x, y + h};
        else p = {x + textwidth(score, s, k) / 2, y + h};
        break;
    }
    case okdrawobject:
        // Types 0 and 1 use the stored point, 2 and 3 the middle of their extent; a higher dtyp
        // leaves p unchanged.
        if (o.draw.dtyp <= 1) p = {x, y};
        else if (o.draw.dtyp <= 3) p = {x + o.draw.p1x / 2, y + o.draw.p1y / 2};
        break;
    case okclef: case oktimesig: case okcommontime: case okbarline: case okother: case oknothing: case okoldtext:
    case oktie: case okcurve: case okdynamic: case okhairpin: case okslur: case okstavename: case okarc: case oktempo:
    case okhairpinend: case okpatch: case okothersym:
        p = {x, y};
        break;
    }
}

void noteredrawrect(const Tscore &score, uint16_t s, int k, Tpagepoint pointer, Tpagerect &r)
{
    const Tstaverecord *st = staveof(score, s);
    const Tobjectrecord *o = objectof(score, s, k);
    if (!st || !o) return;
    const int32_t height = score.scoreoptions.plateheight;
    // Without beam links no neighbour limits the area, so it spans the stave's full width and the
    // plate height.
    if (o->typ != oknote || o->note.rest || !payloadhasbeamlinks(o->note)) {
        r = {st->minx, 0, st->maxx, height};
        return;
    }
    const Tnotedata &n = o->note;
    const bool normal = n.nsize == 0;
    int32_t left = st->minx, right = st->maxx, x;
    // A beamed note is limited by its partners on either side, less a small gap; a partner that
    // cannot be found leaves the stave's edge as the limit.
    if (n.b_rt && partnerx(score, s, n.b_rt, n.boup, n.bodn, x)) right = x + (normal ? -10 : -3);
    if (n.b_lf && partnerx(score, s, n.b_lf, n.b_bup, n.b_bdn, x)) left = x + (normal ? 10 : 5);
    const int32_t d = pointer.x - o->x;
    r = {left + d, 0, right - d, uihooks().scorewindowheight() - 4};
}

void objectredrawrect(Tscore &score, uint16_t s, int k, Tpagepoint pointer, Tpagerect &r)
{
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o) return;
    if (o->typ == oknote) {
        noteredrawrect(score, s, k, pointer, r);
        return;
    }
    const int32_t w = score.scoreoptions.platewidth, h = score.scoreoptions.plateheight;
    // Above user level 2 the whole plate is redrawn, whichever stave the object is on.
    if (userlevel > 2) {
        r = {0, 0, w - 5, h - 5};
        return;
    }
    const uint16_t page = uint16_t(uihooks().currentpage());
    // The area reaches from the stave above to the stave below, or to the plate's edge at either
    // end of the page. The tests on s also keep the lookups of s - 1 and s + 1 within the score's
    // staves.
    const int32_t top = s == firststaveonpage(score, page) || s < 2 ? 0 : score.staves[s - 1]->sy;
    const int32_t bottom = s == laststaveonpage(score, page) || s >= score.stavecount ? h - 5 : score.staves[s + 1]->sy;
    r = {0, top, w - 5, bottom};
}

// ---------------------------------------------------------------------------
// Ranges, curves, brackets

bool objectwithinx(const Tscore &score, uint16_t s, int k, int32_t a, int32_t b)
{
    // Both bounds are inclusive. A curve anchor passes only if the anchors reached through its
    // links lie within them too.
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o || o->x < a || o->x > b) return false;
    if (o->typ != okcurve) return true;
    const Tstaverecord &r = *score.staves[s];
    // Each direction ends at a link of 0, one leaving the objects or one
    // that comes round again.
    for (const bool forward : {true, false}) {
        std::bitset<objectslots> seen;
        seen.set(size_t(k));
        int at = forward ? o->curve.c_rt : o->curve.c_lf;
        while (at >= 1 && at <= r.nobj && at < objectslots && !seen.test(size_t(at))) {
            seen.set(size_t(at));
            const Tobjectrecord &anchor = r.objects[at];
            if (anchor.x < a || anchor.x > b) return false;
            // The x of a linked object that is not an anchor has already been tested; only its
            // links are not followed.
            if (anchor.typ != okcurve) break;
            at = forward ? anchor.curve.c_rt : anchor.curve.c_lf;
        }
    }
    return true;
}

int firstcurveanchor(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o || o->typ != okcurve) return 0;
    const Tstaverecord &r = *score.staves[s];
    std::bitset<objectslots> seen;
    // A ring has no first anchor, so the walk ends where the left link leads back to a slot
    // already met: with left links 4 to 3, 3 to 2 and 2 to 4, starting at 4 returns 2.
    int at = k;
    for (;;) {
        seen.set(size_t(at));
        const int previous = r.objects[at].curve.c_lf;
        if (previous < 1 || previous > r.nobj || previous >= objectslots || seen.test(size_t(previous)) ||
            r.objects[previous].typ != okcurve)
            return at;
        at = previous;
    }
}

// Accepts a plain line, level to within 1 and at least 10 long, and returns the x of its left end;
// -1 means that it is no such bracket.
int32_t voltabracketstart(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o || o->typ != okline) return -1;
    const Tlinedata &l = o->line;
    if (l.arrowtype != 0 || l.ltyp != 0 || std::abs(l.rely) > 1 || std::abs(l.relx) < 10 || l.legdir != 1)
        return -1;
    // The wend bit asked for depends on the direction drawn: 2 when the line runs right, 4 when it
    // runs left.
    if (l.relx > 0 && !(l.wend & 2)) return -1;
    if (l.relx < 0 && !(l.wend & 4)) return -1;
    // A line at 300 with relx -80 starts at 220.
    return l.relx > 0 ? o->x : o->x + l.relx;
}

// ---------------------------------------------------------------------------
// Multi-bar rests

bool isdigitsymbol(uint8_t sy)
{
    return (sy >= 8 && sy <= 18) || (sy >= 169 && sy <= 178) || (sy >= 181 && sy <= 199) ||
           (sy >= 244 && sy <= 253);
}

int digitsymbolvalue(uint8_t sy)
{
    // Each run of symbols has its own base: 181 gives 1, 190 gives 0, and 18 stands for 16 as a
    // whole. Other symbols give 0 as well, so ask isdigitsymbol first.
    if (sy >= 8 && sy <= 17) return sy - 8;
    if (sy == 18) return 16;
    if (sy >= 169 && sy <= 178) return sy - 169;
    if (sy >= 181 && sy <= 189) return sy - 180;
    if (sy >= 190 && sy <= 199) return sy - 190;
    if (sy >= 244 && sy <= 253) return sy - 244;
    return 0;
}

namespace {

// A simple or full text (opening makes the one the other) that is a whole
// number of its own: no pieces, no links, nothing but digits.
bool isnumbertext(const Tobjectrecord &o, int32_t &value)
{
    if ((o.typ != oktext && o.typ != okfulltext) || istextcontinuation(o) || textlinkof(o) != 0) return false;
    const std::string_view t = o.typ == oktext ? o.text.text.view() : o.ftext.fstr.view();
    // Outer spaces are ignored, so " 12 " is 12, but a space between digits or a blank text is
    // refused; value is written only on success.
    const size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
    if (b == std::string_view::npos) return false;
    for (size_t i = b; i <= e; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    value = strtointdef(t.substr(b, e - b + 1), 0);
    return true;
}

} // namespace

namespace {

// The figures standing just above multi-bar rest k, each handed to `used`;
// returns the number they spell, 1 for none.
template <class Used> uint16_t readmultirestfigures(const Tstaverecord &r, int k, Used used)
{
    // Figures count when less than w to the right, at most w to the left, and no more than six
    // line spacings above the stave's sy.
    const int32_t w = symbolwidth(137), h = 6 * linespacing[0];
    const int32_t x = r.objects[k].x;
    int64_t value = 0;
    for (int i = lastobject(r); i >= 1; --i) {
        const Tobjectrecord &o = r.objects[i];
        // Objects stand in x order, so nothing further down the list can be in range.
        if (o.x < x - w) break;
        if (o.x >= x + w || o.y < r.sy - h || o.y > r.sy) continue;
        int32_t number = 0;
        if (o.typ == oksymbol && isdigitsymbol(o.sy)) {
            value = value * 10 + digitsymbolvalue(o.sy);
        } else if (isnumbertext(o, number)) {
            value = value * 10 + number;
        } else {
            continue;
        }
        used(i);
        // Capped at each step, which keeps the running value small and makes the final conversion
        // to 16 bits lossless.
        if (value > 65535) value = 65535;
    }
    // No figures, or figures amounting to 0, count as a single bar.
    return value == 0 ? 1 : uint16_t(value);
}

} // namespace

// Reads the count once and keeps it in the rest's spare field, where a nonzero value means that
// the figures were read before.
uint16_t multirestbars(Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *rest = objectof(score, s, k);
    if (!rest) return 0;
    if (rest->spare != 0) return rest->spare;
    Tstaverecord &r = *score.staves[s];
    // The figures are blanked as they are read, without compaction, so k and the loop's indexes
    // stay valid. The result must be stored right after, because a second reading would find no
    // figures and give 1.
    const uint16_t value = readmultirestfigures(r, k, [&r](int i) { initobjectrecord(r.objects[i]); });
    r.objects[k].spare = value;
    return value;
}

// The read-only counterpart of multirestbars: the figures stay and nothing is stored, so until
// spare is set each call reads them again.
uint16_t multirestcount(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *rest = objectof(score, s, k);
    if (!rest) return 0;
    if (rest->spare != 0) return rest->spare;
    return readmultirestfigures(*score.staves[s], k, [](int) {});
}

} // namespace sv
