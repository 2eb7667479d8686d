// The object dispatcher and the drawers of the small kinds.
#include "render/objectdraw.h"

#include "model/chordsets.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/staves.h"
#include "operations/glyphgeometry.h"
#include "operations/queries.h"
#include "operations/tabstaves.h"
#include "render/curvedraw.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "services/programstate.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sv {

// Indexed by clef code, then 0 for flats or 1 for sharps, then the sign's place in the signature.
// A position counts half line spacings upward from the stave's sy: at a spacing of 8, position 4
// puts a sign 16 units above sy. drawkeysignature clamps the clef code to 7, so the table must
// keep eight rows.
const int8_t keypositions[8][2][7] = {
    {{0, 3, -1, 2, -2, 1, -3}, {4, 1, 5, 2, -1, 3, 0}},
    {{-2, 1, -3, 0, -4, -1, -5}, {2, -1, 3, 0, -3, 1, -2}},
    {{-1, 2, -2, 1, -3, 0, -4}, {3, 0, 4, 1, -2, 2, -1}},
    {{1, 4, 0, 3, -1, 2, -2}, {-2, 2, -1, 3, 0, 4, 1}},
    {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
    {{0, 3, -1, 2, -2, 1, -3}, {4, 1, 5, 2, -1, 3, 0}},
    {{0, 3, -1, 2, -2, 1, -3}, {4, 1, 5, 2, -1, 3, 0}},
    {{0, 3, -1, 2, -2, 1, -3}, {4, 1, 5, 2, -1, 3, 0}},
};

namespace {

// Around a line object or hairpin in a page bitmap that is printed: its
// oblique strokes are left to the printer pass.
struct Printerstrokes {
    // The initialiser runs before the constructor body, so this holds the setting from before the
    // switch-off.
    bool keep = obliquelines;
    Printerstrokes()
    {
        if (printerstrokes && rendertobitmap) obliquelines = false;
    }
    // Restores on every way out of the scope. Where nothing was switched off, it writes back the
    // same value.
    ~Printerstrokes() { obliquelines = keep; }
};

// Gives null for a number past the stave count as well as for an empty slot, so a caller needs a
// single test before it reads the record.
const Tstaverecord *staverecord(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

int sign(int v) { return (v > 0) - (v < 0); }

} // namespace

// Returns the distance to add to the symbol's y so that it clears a volta bracket, negative for
// upward, or 0 when it may stay. The first bracket that overlaps it decides and later ones are not
// examined. The caller must pass an existing stave and object, as neither is checked here. A
// repeated symbol is left where it is.
int32_t fermatabracketshift(const Tscore &score, uint16_t s, int i)
{
    const Tstaverecord &r = *score.staves[s];
    const Tobjectrecord &f = r.objects[i];
    if (f.typ != oksymbol || f.sy != 65 || f.symbol.rep != 0) return 0;
    // The glyph's bounds are relative to the object's point, so adding x and y gives the symbol's
    // box in page units.
    const QRect g = symbolglyphbounds(f.sy);
    const int32_t left = f.x + g.left(), right = f.x + g.right(), top = f.y + g.top(), bottom = f.y + g.bottom();
    for (int k = 1; k <= lastobject(r); ++k) {
        const int32_t start = voltabracketstart(score, s, k);
        if (start < 0) continue;
        const Tobjectrecord &b = r.objects[k];
        // A bracket that starts at 100 with relx 80 covers 100 to 180. A symbol whose right edge
        // is at 99 is passed over, while one that just touches 100 goes on to the vertical test.
        if (right < start || left > start + std::abs(b.line.relx)) continue;
        // The band the bracket takes: its line and the number hanging from it.
        int32_t bandtop = b.y - std::max<int>(1, b.line.ldep), bandbottom = b.y + std::max<int>(1, b.line.ldep);
        for (int t = 1; t <= lastobject(r); ++t) {
            const Tobjectrecord &n = r.objects[t];
            // A text counts as the bracket's number when it begins no more than 2 units left of
            // the bracket's start and stands within 6 units of its height. It deepens the band
            // only where the symbol lies over it horizontally, so further along the bracket the
            // band stays thin.
            if ((n.typ != oktext && n.typ != okfulltext) || n.x < start - 2 || std::abs(n.y - b.y) > 6) continue;
            if (right >= n.x && left <= n.x + textwidth(score, s, t))
                bandbottom = std::max(bandbottom, n.y + textheight(score, s, t));
        }
        if (bottom < bandtop || top > bandbottom) continue;
        // Lowered toward its note when the room is there, else above the line.
        int32_t notetop = INT32_MAX;
        for (int t = 1; t <= lastobject(r); ++t) {
            const Tobjectrecord &n = r.objects[t];
            // Takes the highest point of the notes within 12 units of the symbol's sides, with
            // fixed allowances above the note's y: 16 for a rest, 6 when s is 1, otherwise 28 to
            // leave room for a stem. Without such a note notetop stays at INT32_MAX and lowering
            // always fits.
            if (n.typ == oknote && n.x + 12 >= left && n.x - 12 <= right)
                notetop = std::min(notetop, n.y - (n.note.rest ? 16 : n.note.s == 1 ? 6 : 28));
        }
        // Puts the symbol's top 3 units under the band. With bandbottom 50, top 40 and bottom 52
        // the shift is 13 and the bottom lands on 65, which fits if notetop is 67 or more.
        // Otherwise, with bandtop 44, the result is 44 - 2 - 52 = -10, and the bottom ends on 42,
        // 2 units above the band.
        const int32_t down = bandbottom + 3 - top;
        if (bottom + down <= notetop - 2) return down;
        return bandtop - 2 - bottom;
    }
    return 0;
}

namespace {

void drawsymbolobject(const Tscore &score, uint16_t s, int i, uint32_t colour, bool xorflag, bool small)
{
    const Tobjectrecord &o = score.staves[s]->objects[i];
    // omag is a percentage on top of full size: 25 gives a scale of 1.25. Symbols that can't be
    // magnified ignore it and stay at 1.
    const float scale = 1.0f + float(magnifiable(o.sy) ? o.omag : 0) / 100.0f;
    const int32_t shift = fermatabracketshift(score, s, i);
    // rep counts the extra copies, so 0 still draws the symbol once.
    for (int k = 0; k <= o.symbol.rep; ++k) {
        int32_t y = o.y + shift + k * o.symbol.repy;
        // Scaling comes after the shift and the repeat step have been added, so on a small stave
        // the vertical gaps between copies shrink too. The horizontal step repx is not reduced.
        if (small) y = stavescaley(score, y, s);
        drawglyph(o.sy, o.x + k * o.symbol.repx, y, Tink{colour, xorflag}, small, scale);
    }
    if (o.sy == 137) drawmultirestnumber(score, s, i, Tink{colour, xorflag}, small);
    drawsymbolaccidentals(score, s, i, Tink{colour, xorflag}, small);
}

// The dynamic a hairpin stands for, as a screen annotation.
void drawhairpinlabel(const Tobjectrecord &o, uint32_t colour)
{
    static const char *const labels[8] = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};
    const int dynamic = o.hairpin.hvol;
    // The range -4 to 3 maps onto the eight labels, so a volume of 0 reads "mf". The test also
    // keeps the index inside the array; a value outside it gets no label.
    if (dynamic < -4 || dynamic > 3) return;
    Canvas *c = pageimagecanvas();
    if (!c) return;
    // Paper and edit colours pass through so that the label can be erased and highlighted together
    // with its hairpin. Any other colour becomes the one used for marks that don't print.
    if (colour != papercolour && colour != editcolour) colour = invisiblecolour;
    Font f;
    f.name = "Times New Roman";
    f.size = 10;
    f.style = fsBold | fsItalic;
    // A hairpin with a negative width extends to the left, so its label is placed from its own x
    // rather than from its far end.
    drawscaledtext(*c, labels[dynamic + 4], f, o.x + 5 + std::max<int>(o.hairpin.hwid, 0), o.y - 8, Tink{colour, false},
                   1.0f, false);
}

void drawhairpinlabel(const Tobjectrecord &o, uint32_t colour);

void drawhairpin(const Tscore &score, const Tsession &session, const Tobjectrecord &o, uint16_t s, uint32_t colour,
                 bool xorflag)
{
    const Thairpindata &h = o.hairpin;
    const int32_t y = stavescaley(score, o.y, s);
    // Both strokes start at the closed end, at o.x, and part by high above and below. The sign of
    // hwid therefore decides which way the hairpin opens: a negative width opens it to the left.
    // On a small stave the heights are scaled but the width is not.
    drawthickline(o.x, y, o.x + h.hwid, stavescaley(score, o.y + h.high, s), h.deep, Tink{colour, xorflag});
    drawthickline(o.x, y, o.x + h.hwid, stavescaley(score, o.y - h.high, s), h.deep, Tink{colour, xorflag});
    // The label belongs to the editing screen: it stays out of bitmaps and previews, and bit 8 of
    // screenmarks turns it on.
    if (!rendertobitmap && !ispreviewmode(session) && (screenmarks & 8)) drawhairpinlabel(o, colour);
}

void drawlineobject(const Tscore &score, uint16_t s, const Tobjectrecord &o, uint32_t colour, bool xorflag)
{
    const Tlinedata &l = o.line;
    const bool small = score.staves[s]->size != 0;
    if (l.ltyp == 6) {
        // A pedal line: its points notch the line upward.
        const int32_t x2 = o.x + l.relx, y = o.y;
        int32_t px = o.x;
        auto seg = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
            drawthickline(ax, ay, bx, by, std::max<int>(1, l.ldep), Tink{colour, xorflag});
        };
        int32_t cy = y;
        // Points are counted from 1 and no more than 30 are read. With o.x 100, a point at 50, gap
        // 10 and seg 6, the line runs flat to 145, rises to its peak at 150, 6 units up, comes
        // down at 155 and goes on from there.
        for (int k = 1; k <= l.count && k <= 30; ++k) {
            const int32_t p = o.x + l.pedpts[k];
            // Keeps the flat stretch from running past the line's end when a point lies close to
            // it or beyond it.
            const int32_t a = std::min(x2, p - l.gap / 2);
            seg(px, cy, a, y);
            seg(a, y, p, y - l.seg);
            seg(p, y - l.seg, p + l.gap / 2, y);
            px = p + l.gap / 2;
        }
        seg(px, cy, x2, y);
        // Bit 4 of wend closes the right end with an upward stroke. This is separate from the legs
        // that drawlineends adds below, which also need a legdir.
        if (l.wend & 4) seg(x2, y, x2, y - l.leg);
    } else {
        drawstyledline(o.x, stavescaley(score, o.y, s), o.x + l.relx, stavescaley(score, o.y + l.rely, s), l.ldep,
                       l.seg, l.gap, l.ltyp, Tink{colour, xorflag});
    }
    // The ends get a y that is already scaled but an unscaled l, which is why small goes along:
    // drawlineends reduces the lengths of straight legs itself.
    if (l.leg > 0 && l.legdir != 0) drawlineends(o.x - 1, stavescaley(score, o.y, s), l, Tink{colour, xorflag}, small);
}

} // namespace

void drawclef(const Tscore &score, uint16_t s, const Tobjectrecord &o, Tink ink)
{
    const bool small = score.staves[s]->size != 0;
    drawglyph(clefsymbolnumber(o.clef), o.x, o.y, ink, small, 1.0f);
    if (!o.clef.up8 && !o.clef.dn8) return;
    // The octave figure above or below the clef.
    static constexpr int offs[2][2][2][2] = {
        // treble: below (small, normal), above (small, normal)
        {{{-6, 16}, {-6, 26}}, {{-4, -29}, {-5, -46}}},
        {{{-13, 5}, {-16, 8}}, {{-6, -20}, {-8, -32}}},
    };
    // The offset table has rows for clef codes 0 and 1 alone, so this test must come before the
    // lookup. Other clefs are drawn without a figure even if an octave flag is set.
    if (o.clef.clef > 1) return;
    // Picked by clef, then above or below, then stave size. Clef 0 with up8 on a normal stave
    // gives {-5, -46}. If both octave flags are set, up8 wins.
    const auto &d = offs[o.clef.clef][o.clef.up8 ? 1 : 0][small ? 0 : 1];
    Canvas *c = rendercanvas();
    if (!c) return;
    Font f;
    f.name = "Times New Roman";
    f.size = small ? 8 : 12;
    // In page units: the text drawing maps them onto the page being drawn.
    drawscaledtext(*c, "8", f, o.x + d[0], o.y + d[1], ink, rendertobitmap ? 3.0f : 1.0f, false);
}

// Draws the signs of the key at x and the naturals that cancel the key before it. The previous key
// is not passed in but searched for on the stave, so the result depends on the other objects
// there. A positive ks counts sharps, a negative one flats.
void drawkeysignature(const Tscore &score, uint16_t s, int32_t x, Tink ink, const Tkeysigdata &key)
{
    const Tstaverecord &r = *score.staves[s];
    const int k = key.ks;
    const int32_t y = r.sy;
    int p = 0, px = INT32_MIN;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        // Finds the nearest key signature strictly left of x, whatever the storage order, so the
        // signature being drawn at x doesn't find itself. With none there, p stays 0 and there is
        // nothing to cancel.
        if (o.typ == okkeysig && o.x < x && o.x > px) {
            px = o.x;
            p = o.keysig.ks;
        }
    }
    const uint8_t clef = std::min<uint8_t>(clefcodeat(r, x), 7);
    const bool small = r.size != 0;
    const int ld = stavespacing(score, s);
    // Draws one sign and moves x on, so the order of calls is the order on the page. type is -1
    // for a flat, 0 for a natural and 1 for a sharp; adding 1 gives the glyph index. The step
    // depends on the new key: naturals before a flat key or an empty one advance by 8, before a
    // sharp key by 10, and on a small stave by 6.
    auto one = [&](int position, int type) {
        static constexpr uint8_t normal[3] = {44, 48, 46}, smallg[3] = {121, 123, 122};
        drawglyph((small ? smallg : normal)[type + 1], x, y - (ld * position) / 2, ink, false, 1.0f);
        x += small ? 6 : k > 0 ? 10 : 8;
    };
    // The side comes from the old key's sign, so the naturals land at the heights where the
    // cancelled signs stood. from and to count signs from 1.
    auto naturals = [&](int from, int to, int dir) {
        for (int j = from; j <= to; ++j) one(keypositions[clef][dir > 0 ? 1 : 0][j - 1], 0);
    };
    // Cancels the whole old key when the side changes or the new key is empty. Going from three
    // sharps to none draws three naturals even without nat, but from three sharps to two flats it
    // takes nat.
    if ((key.nat || k == 0) && p != 0 && sign(p) != sign(k)) {
        x -= 2;
        naturals(1, std::abs(p), p);
        x += 2;
    }
    // An empty key after an empty key has no sign to show, so the screen gets a natural in the
    // marker colour as something to see. Bitmaps leave it out.
    if (!rendertobitmap && k == 0 && p == 0)
        drawglyph(48, x, y, Tink{ink.colour == inkcolour ? invisiblecolour : ink.colour, ink.xorflag}, false, 1.0f);
    // The table holds seven positions for each side, hence the cap.
    for (int j = 1; j <= std::abs(k) && j <= 7; ++j) one(keypositions[clef][k > 0 ? 1 : 0][j - 1], k > 0 ? 1 : -1);
    // Same side with fewer signs: from four sharps to two, the two sharps are drawn first and then
    // naturals for the third and fourth.
    if (key.nat && sign(p) == sign(k) && std::abs(p) > std::abs(k)) naturals(std::abs(k) + 1, std::min(std::abs(p), 7), p);
    if (debugoption('E')) drawrendercircle(x, r.sy, 3, 1, Tink{0x00FF00, false}, true);
}

void drawtimenumber(int n, int32_t x, int32_t y, Tink ink, bool small)
{
    // The digit glyphs follow one another from b, so 8 + 3 is the normal 3 and 190 + 3 the small
    // one.
    const int b = small ? 190 : 8;
    if (small) y -= 4;
    else x += 5;
    auto w = [](int g) { return symbolwidth(g); };
    auto put = [&](int g, int32_t gx) { drawglyph(g, gx, y, ink, false, 1.0f); };
    if (n < 10) {
        put(b + n, x);
    } else if (n < 100) {
        // The digits are set apart around x by each other's widths. With both 10 wide they stand 6
        // units left and 6 units right of x.
        const int t = b + n / 10, u = b + n % 10;
        put(t, x - (w(u) + 3) / 2);
        put(u, x + (w(t) + 3) / 2);
    } else {
        // The remainder keeps the hundreds digit within the ten digit glyphs, so 1234 would show
        // as 234.
        const int h = b + (n / 100) % 10, t = b + (n / 10) % 10, u = b + n % 10;
        put(h, x - (w(t) + w(u)) / 2 - 3);
        put(t, x + (w(h) - w(u)) / 2);
        put(u, x + (w(h) + w(t)) / 2 + 3);
    }
}

void drawtimesignature(const Ttimesigdata &t, int32_t x, int32_t y, Tink ink, bool small)
{
    const int d = linespacing[small ? 1 : 0];
    if (t.spec == 0) {
        // fig1 shows the top number alone, one line spacing below y. Otherwise the two numbers
        // stand at y and two spacings lower: with a spacing of 8, at y and y + 16.
        if (t.fig1) {
            drawtimenumber(t.top, x, y + d, ink, small);
        } else {
            drawtimenumber(t.top, x, y, ink, small);
            drawtimenumber(t.bot, x, y + 2 * d, ink, small);
        }
    } else if (t.spec == 1 || t.spec == 2) {
        // spec 1 and 2 are the presets 0 and 1, drawn as a single sign. Any other nonzero spec
        // draws nothing.
        drawpresettime(t.spec - 1, x, y, d, ink);
    }
}

void drawpresettime(int code, int32_t x, int32_t y, int d, Tink ink)
{
    // Both tables have 15 rows, so this guards the lookups below.
    if (code < 0 || code > 14) return;
    static constexpr uint8_t top[15][2] = {{19, 238}, {20, 239}, {9, 191},  {10, 192}, {11, 193},
                                           {10, 192}, {11, 193}, {12, 194}, {13, 195}, {14, 196},
                                           {15, 197}, {11, 193}, {14, 196}, {17, 199}, {9, 191}};
    static constexpr uint8_t bottom[15][2] = {{0, 0},     {0, 0},     {0, 0},     {10, 192}, {10, 192},
                                              {12, 194}, {12, 194}, {12, 194}, {12, 194}, {12, 194},
                                              {12, 194}, {16, 198}, {16, 198}, {16, 198}, {16, 198}};
    // The size follows from the line spacing handed in, not from a stave. The flag is also the
    // column index in both tables: 0 for normal glyphs, 1 for small ones.
    const bool small = d < 8;
    int32_t xp = x + 2;
    if (small && code >= 2) {
        y -= 3;
        xp -= 5;
    }
    auto put = [&](int g, int32_t gx, int32_t gy) { drawglyph(g, gx, gy, ink, false, 1.0f); };
    if (code <= 1) {
        put(top[code][small], xp, y);
    } else if (code == 2) {
        put(top[2][small], xp, y + d);
    } else if (code <= 13) {
        put(top[code][small], xp, y);
        put(bottom[code][small], xp, y + 2 * d);
    } else {
        // Preset 14 has a top of two glyphs, so it is composed here and its row in the top table
        // is not read. By the numbering in drawtimenumber these are the digits 1 and 2, which
        // makes 12 over 8.
        put(small ? 191 : 9, xp - (small ? 3 : 5), y);
        put(small ? 192 : 10, xp + (small ? 3 : 5), y);
        put(bottom[14][small], xp, y + 2 * d);
    }
}

void drawmultirestnumber(const Tscore &score, uint16_t s, int i, Tink ink, bool small)
{
    const Tstaverecord &r = *score.staves[s];
    // Counted before drawing (multirestbars); never less than one bar.
    const int n = std::max<int>(r.objects[i].spare, 1);
    const std::string digits = std::to_string(n);
    // a is the step from digit to digit, based on one glyph's width, so all digits are spaced
    // evenly.
    int a = symbolwidth(17) + 4;
    int w = int(digits.size()) * a;
    if (small) {
        a = roundaway(a * 5.0 / 8);
        w = roundaway(w * 5.0 / 8);
    }
    // Digits are placed from the last to the first, moving left. With a step of 12 and the number
    // 12, w is 24, so the 2 goes 12 units right of the object's x and the 1 right at it.
    int32_t x = r.objects[i].x + w / 2;
    // Goes up half the stave's lines and one more, at 8 units each: five lines give 3 * 8 = 24
    // units above sy.
    const int32_t y = r.sy - (r.lines / 2 + 1) * 8;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, x -= a)
        drawglyph(8 + (*it - '0'), x, y, ink, small, 1.0f);
}

void drawsymbolaccidentals(const Tscore &score, uint16_t s, int i, Tink ink, bool small)
{
    const Tobjectrecord &o = score.staves[s]->objects[i];
    if (o.sypar1 == 0 && o.sypar2 == 0) return;
    // Lines up the centre of the accidental with that of the symbol. The centre of glyph 121
    // serves for the other accidentals as well.
    const QPoint c1 = symbolglyphcentre(o.sy), c2 = symbolglyphcentre(121);
    const int32_t x = o.x + c1.x() - c2.x(), y0 = o.y + c1.y() - c2.y();
    const int height = glyphboxes[o.sy].bottom - glyphboxes[o.sy].top;
    static constexpr uint8_t glyphs[4] = {0, 122, 123, 121};
    // sypar1 sets the accidental above the symbol and sypar2 the one below. A value of 0 or above
    // 3 draws none. For a symbol 20 high the offsets are 24 up and 19 down; symbol 110 has its
    // upper one brought 10 units closer.
    if (o.sypar1 >= 1 && o.sypar1 <= 3)
        drawglyph(glyphs[o.sypar1], x, y0 - (height / 2 + 14) + (o.sy == 110 ? 10 : 0), ink, small, 1.0f);
    if (o.sypar2 >= 1 && o.sypar2 <= 3) drawglyph(glyphs[o.sypar2], x, y0 + height / 2 + 9, ink, small, 1.0f);
}

void drawselectionrange(const Tscore &score, const Tsession &session, int first, int last, uint32_t colour)
{
    const auto &selection = session.selection;
    // Selection entries count from 1, so entry 0 is skipped. last may lie past the end of the
    // list, as the size test stops the loop.
    for (int k = std::max(first, 1); k <= last && k < int(selection.size()); ++k)
        drawobject(score, session, uint16_t(selection[k].stave), selection[k].object, Tink{colour, false}, false,
                   false);
}

// Draws straight legs when arrowtype is 0 and arrowheads for 1 to 4. In both cases wend bit 2
// stands for the first end and bit 4 for the second.
void drawlineends(int32_t x, int32_t y, const Tlinedata &l, Tink ink, bool small)
{
    int32_t rely = l.rely, leg = l.leg;
    if (l.arrowtype == 0) {
        if (small) {
            rely = roundaway(rely * 5.0 / 8);
            leg = roundaway(leg * 5.0 / 8);
        }
        const bool vertical = l.relx == 0;
        // For a vertical line the lower end is bit 1.
        QPoint first(x, y), second(x + l.relx, y + rely);
        // y grows downward, so the end with the larger y is the lower one. The swap makes the
        // meaning of the bits independent of the direction in which a vertical line was drawn.
        if (vertical && second.y() > first.y()) std::swap(first, second);
        for (const auto &[bit, e] : {std::pair{2, first}, std::pair{4, second}}) {
            if (!(l.wend & bit)) continue;
            const double ex = e.x(), ey = e.y();
            // The leg points down for 1, up for 2, left for 3 and right for 4.
            switch (l.legdir) {
            case 1: drawrealsegment(l.ldep, ink, ex - 0.5, ey, ex - 0.5, ey + leg, false); break;
            case 2: drawrealsegment(l.ldep, ink, ex - 0.5, ey, ex - 0.5, ey - leg, false); break;
            case 3: drawrealsegment(l.ldep, ink, ex - 0.5, ey, ex - 1 - leg, ey, false); break;
            case 4: drawrealsegment(l.ldep, ink, ex - 0.5, ey, ex - 1 + leg, ey, false); break;
            default: break;
            }
        }
        return;
    }
    if (l.arrowtype > 4) return;
    const int half = arrowangles[l.arrowtype];
    // Angles are in hundredths of a degree: relx 10 with rely 10 gives 4500. atan2 also copes with
    // a vertical line, where relx is 0.
    const int a = roundaway(std::atan2(double(l.rely), double(l.relx)) * 18000.0 / M_PI);
    // Takes back the unit that drawlineobject subtracts from x, so the arrowhead's tip sits on the
    // object's own x.
    const double X = x + 1, Y = y;
    if (l.wend & 2) {
        drawlineatanglereal(X, Y, leg, a + half, l.ldep, ink);
        drawlineatanglereal(X, Y, leg, a - half, l.ldep, ink);
    }
    if (l.wend & 4) {
        // Turned by half a circle, 18000, so that the head at the second end opens back along the
        // line.
        drawlineatanglereal(X + l.relx, Y + l.rely, leg, a + 18000 + half, l.ldep, ink);
        drawlineatanglereal(X + l.relx, Y + l.rely, leg, a + 18000 - half, l.ldep, ink);
    }
}

// Draws one object by its kind and returns what drawshape reports, or 0 for other kinds and for an
// object not drawn. redrawneighbours also repaints the objects close by; those calls pass it as
// false, so the repainting doesn't spread. keepcolour uses the caller's colour as it is.
uint8_t drawobject(const Tscore &score, const Tsession &session, uint16_t s, int i, Tink ink, bool redrawneighbours,
                   bool keepcolour)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || i < 1 || i > lastobject(*r) || i >= objectslots) return 0;
    // An xor drawing must use the very same colour both times to cancel itself out, so it isn't
    // replaced here.
    if (!ink.xorflag && !keepcolour) ink.colour = objectdrawcolour(score, session, s, i, ink.colour);
    // Uses the resolved colour, so it must follow the line above. When erasing, the neighbours are
    // handled before the object; when drawing, they are repainted after it at the end.
    if (redrawneighbours && ink.colour == papercolour)
        redrawnearbyobjects(score, session, s, i, 10, allkinds, papercolour);
    const Tobjectrecord &o = r->objects[i];
    if ((o.gaset & gainvisible) && (rendertobitmap || ispreviewmode(session) || hideinvisible == 255)) return 0;
    // An object marked gaglobal keeps its full size on a small stave. Kinds that test the stave's
    // size themselves don't look at this flag.
    const bool small = r->size != 0 && !(o.gaset & gaglobal);
    uint8_t whiteout = 0;
    int width = 0;
    switch (o.typ) {
    case okclef: drawclef(score, s, o, ink); break;
    case okkeysig: drawkeysignature(score, s, o.x, ink, o.keysig); break;
    case oktimesig: drawtimesignature(o.timesig, o.x, o.y, ink, stavespacing(score, s) == 5); break;
    case okcommontime: drawpresettime(o.sy, o.x, o.y, stavespacing(score, s), ink); break;
    case okbarline: drawbarline(score, s, o.barline, o.x, ink); break;
    case oknote:
        if (o.note.rest) drawrest(score, s, i, ink);
        else drawnote(score, session, s, i, ink);
        break;
    case okaccidental:
        drawaccidentalobject(o.x, stavescaley(score, r->sy - 4 * o.acc.ap, s), stavespacing(score, s), o.acc, ink);
        break;
    case okoldtext: drawoldtext(score, o, o.x, stavescaley(score, o.y, s), ink); break;
    case okline: {
        Printerstrokes apart;
        drawlineobject(score, s, o, ink.colour, ink.xorflag);
        break;
    }
    case okcurve:
        // A curve is drawn from the one point that has a right link and no left link, so the
        // points further along don't draw it again.
        if (o.curve.c_rt != 0 && o.curve.c_lf == 0)
            drawcurveobject(score, session, s, i, Tink{ink.colour, false}, r->curveoption != 0);
        break;
    case oksymbol: drawsymbolobject(score, s, i, ink.colour, ink.xorflag, small); break;
    case okarpeggiando:
        drawarpeggio(o.x, o.y, ink, small,
                     uint32_t(uint8_t(o.arpeggio.ntw)) | uint32_t(o.arpeggio.aup) << 8 |
                         uint32_t(o.arpeggio.adn) << 16);
        break;
    case oktext:
    case okheadertext:
    case okfootertext: {
        // With either of the two low tatt bits the text stands at its own y and at full size, even
        // on a small stave.
        const bool own = o.text.tatt & 3;
        drawsimpletext(score, session, s, i, o.text, o.x, own ? o.y : stavescaley(score, o.y, s), ink,
                       own ? false : r->size != 0, width);
        break;
    }
    case okhairpin: {
        Printerstrokes apart;
        drawhairpin(score, session, o, s, ink.colour, ink.xorflag);
        break;
    }
    case okdrawobject:
        whiteout = drawshape(session, o.draw, QPoint(o.x, stavescaley(score, o.y, s)), ink, small, !ink.xorflag);
        break;
    case okfulltext:
        drawfulltext(score, session, s, i, o.ftext, o.x,
                     fulltextatownplace(score, s, o) ? o.y : stavescaley(score, o.y, s), ink, r->size != 0, width);
        break;
    case oktempo: drawtempomark(o, o.x, o.y, ink); break;
    case okpatch: drawpatchmark(session, o.patch, o.x, o.y, ink, false); break;
    // Kinds without a drawing of their own in this dispatcher. They are listed instead of caught
    // by a default, so a compiler that warns about unhandled enumerators can point out a new kind.
    case okother: case oknothing: case oktie: case okdynamic: case okslur: case okstavename: case okarc:
    case okhairpinend: case okothersym:
        break;
    }
    if (redrawneighbours && ink.colour != papercolour)
        redrawnearbyobjects(score, session, s, i, 10, allkinds, inkcolour);
    return whiteout;
}

void redrawnearbyobjects(const Tscore &score, const Tsession &session, uint16_t s, int i, int distance, Tkindset kinds,
                         uint32_t colour)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || i < 1 || i > lastobject(*r)) return;
    const int32_t x = r->objects[i].x;
    for (int j = 1; j <= lastobject(*r); ++j) {
        const Tobjectrecord &o = r->objects[j];
        if (j == i || !inkinds(kinds, o.typ)) continue;
        const int32_t d = std::abs(o.x - x);
        // With a distance of 10, objects up to 10 units away get the given colour and those from
        // 11 to 20 are repainted in ink, since they may reach into the area just painted. Objects
        // further off are left alone.
        if (d <= distance) drawobject(score, session, s, j, Tink{colour, false}, false, false);
        else if (d <= 2 * distance) drawobject(score, session, s, j, Tink{inkcolour, false}, false, false);
    }
}

// Like redrawnearbyobjects with a fixed distance of 10, but around a position, so no object is
// left out as the centre.
void redrawobjectsnearx(const Tscore &score, const Tsession &session, uint16_t s, int32_t x, Tkindset kinds,
                        uint32_t colour)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    for (int j = 1; j <= lastobject(*r); ++j) {
        const Tobjectrecord &o = r->objects[j];
        if (!inkinds(kinds, o.typ)) continue;
        const int32_t d = std::abs(o.x - x);
        if (d <= 10) drawobject(score, session, s, j, Tink{colour, false}, false, false);
        else if (d <= 20) drawobject(score, session, s, j, Tink{inkcolour, false}, false, false);
    }
}

void drawobjectorchord(const Tscore &score, const Tsession &session, uint16_t s, int i, uint32_t colour,
                       bool keepcolour)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || i < 1 || i > lastobject(*r)) return;
    const Tobjectrecord &o = r->objects[i];
    if (o.typ == okcurve) {
        // A curve point shows just its anchor mark here, not the whole curve. Ink is swapped for
        // paper before the colour is resolved, so a request for the normal state doesn't ask for
        // an ink mark.
        const uint32_t c = objectdrawcolour(score, session, s, i, colour == inkcolour ? papercolour : colour);
        drawanchormark(o.x, o.y, Tink{c, false});
        return;
    }
    if (o.typ == oknote && !o.note.rest) {
        // Notes at the same x are handled as one chord. Unless erasing, the chord is passed with
        // ink and note i with the requested colour, so a single note can be highlighted within it.
        Tobjectset chord;
        notesatx(score, s, o.x, chord);
        const bool erasing = colour == papercolour;
        drawchordset(score, session, s, chord, erasing ? papercolour : inkcolour, i, colour);
        // An object linked through nalink takes the same colour as the note; 0 means there is no
        // link.
        if (o.note.nalink) drawobject(score, session, s, o.note.nalink, Tink{colour, false}, false, keepcolour);
        return;
    }
    drawobject(score, session, s, i, Tink{colour, false}, false, keepcolour);
}

void drawwhiteouts(const Tscore &score, const Tsession &session, uint16_t s)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    for (int j = 1; j <= lastobject(*r); ++j) {
        const Tobjectrecord &o = r->objects[j];
        // keepcolour is true here, otherwise objectdrawcolour could replace the white.
        if (o.typ == okdrawobject && o.draw.dwhite)
            drawobject(score, session, s, j, Tink{0xFFFFFF, false}, false, true);
    }
}

void drawfrontobjects(const Tscore &score, const Tsession &session, uint16_t s)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    // Objects marked gaindelible were already drawn with their stave; this second time puts them
    // on top of the whiteouts.
    for (int j = 1; j <= lastobject(*r); ++j)
        if (r->objects[j].gaset & gaindelible) drawobject(score, session, s, j, Tink{inkcolour, false}, false, false);
}

void drawstaveobjects(const Tscore &score, const Tsession &session, uint16_t s)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    // The lines come first, so that the objects lie over them.
    drawstavelines(score, session, *r, rendertobitmap ? 0 : inkcolour);
    for (int i = 1; i <= lastobject(*r); ++i) drawobject(score, session, s, i, Tink{inkcolour, false}, false, false);
}

void drawpageobjects(const Tscore &score, const Tsession &session, int page)
{
    auto onpage = [&score, page](int s) {
        // A stave without a page number counts as being on page 1, and empty slots are skipped.
        return score.staves[s] && (score.staves[s]->pagen ? score.staves[s]->pagen : 1) == page;
    };
    int first = 0, last = 0;
    for (int s = 1; s <= score.stavecount; ++s)
        if (onpage(s)) {
            drawstaveobjects(score, session, uint16_t(s));
            if (!first) first = s;
            last = s;
        }
    // Waits until the range is known: the connectors run from the page's first stave to its last.
    // A page without staves has none.
    if (first) drawsystemconnectors(score, uint16_t(first), uint16_t(last));
    // The whiteouts wait until the staves and connectors are all drawn, because a white shape can
    // reach over a neighbouring stave. Merging this loop into the first would let later staves
    // paint over it, and the front objects must follow for the same reason.
    for (int s = 1; s <= score.stavecount; ++s)
        if (onpage(s)) drawwhiteouts(score, session, uint16_t(s));
    for (int s = 1; s <= score.stavecount; ++s)
        if (onpage(s)) drawfrontobjects(score, session, uint16_t(s));
}

} // namespace sv
