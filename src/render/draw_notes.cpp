// Note heads, rests, dots, ledger lines, accidental objects and
// articulation marks.
#include "render/notedraw.h"

#include "layout/drawprep.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/staves.h"
#include "operations/accidentals.h"
#include "operations/queries.h"
#include "render/draw.h"
#include "services/rounding.h"
#include "model/session.h"

#include <algorithm>

namespace sv {

namespace {

uint8_t dotglyph(int dots) { return dots == 1 ? 37 : dots == 2 ? 38 : dots == 3 ? 179 : nosymbol; }

const Tstaverecord *notestave(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

// Ledger-line limits (outermost line steps) by number of stave lines.
void ledgerlimits(int lines, int &top, int &bottom)
{
    static constexpr int tops[6] = {0, 0, 0, 2, 2, 4};
    static constexpr int bottoms[6] = {0, 0, -2, -2, -4, -4};
    const int k = std::clamp(lines, 0, 5);
    top = tops[k];
    bottom = bottoms[k];
}

} // namespace

uint32_t notedrawcolour(const Tnotedata &n, uint32_t colour)
{
    // A tuplet member: its two ratio bytes differ (a plain note carries 1:1).
    const bool tuplet = (n.dm & 255) != (n.dm >> 8);
    return colour == inkcolour && tuplet ? modnotecolour : colour;
}

uint8_t noteheadglyph(const Tnotedata &n, bool outernote)
{
    switch (n.head) {
    case 0:
        if (n.nsize == 0) return n.d == 0 ? 21 : n.d == 1 ? 156 : n.d == 2 ? 22 : 25;
        if (n.nsize == 1) return n.d == 0 ? 97 : n.d <= 2 ? 89 : 90;
        if (n.nsize == 5) {
            if (n.d == 4 && n.b_lf == 0 && n.b_rt == 0 && outernote) {
                const uint8_t stem = stemdirection(n);
                return noteglyphs[4][stem <= 5 ? stem : 0][5];
            }
            return 90;
        }
        return nosymbol;
    case 1: return 103;
    case 2: return 104;
    case 3: return n.d == 0 ? 21 : n.d == 1 ? 156 : 22;
    case 5: return 36;
    case 11: return 216;
    default: return nosymbol;
    }
}

void drawnotehead(const Tscore &score, uint16_t s, int object, Tink ink)
{
    const Tstaverecord *r = notestave(score, s);
    if (!r || object < 1 || object >= objectslots) return;
    const Tobjectrecord &o = r->objects[object];
    const Tnotedata &n = o.note;
    const bool smallstave = r->size != 0;
    const int32_t stavey = smallstave ? r->sy + muldiv(o.y - r->sy, 5, 8) : o.y;
    // The head pictures are centred on their point; the heads drawn below
    // take theirs lower down. A small head is an odd number of pixels tall
    // and the screen's lines stand a pixel up.
    const int32_t picturey = smallstave && !rendertobitmap ? stavey - 1 : stavey;
    int32_t y0 = smallstave ? stavey - 1 : o.y;
    y0 += n.nsize == 1 && (n.d == 1 || n.d == 2) ? 2 : 1;
    if (smallstave && rendertobitmap && n.d == 1) y0 += 1;
    const bool filled = n.d >= 3 && !n.white;
    int32_t x0 = n.headx;
    if (smallstave && n.headx != o.x) x0 += stemdirection(n) == 1 ? 3 : -3;
    ink.colour = notedrawcolour(n, ink.colour);
    const int half = linespacing[smallstave ? 1 : 0] / 2;
    // Round and triangular heads shrink with a small stave's spaces, or one
    // head would cover two of them.
    const int radius = smallstave ? 3 : 5, t = smallstave ? 3 : 4;
    switch (n.head) {
    case 0: case 1: case 2: case 3: case 5:
    case 11:
        drawglyph(noteheadglyph(n, n.stemendnote), x0, picturey, ink, smallstave, 1.0f);
        break;
    case 6: drawrendercircle(x0 + 1, y0 - 1, radius, 1, ink, filled); break;
    case 7: {
        const int cx = x0 + 2, cy = y0 - 1;
        drawrenderrectangle(cx - 4, cy - half, cx + 4, cy + half, 2, ink, filled);
        break;
    }
    case 8: {
        const int cx = x0 + 1, cy = y0 - 2 + (rendertobitmap ? 1 : 0);
        drawrendercircle(cx, cy, radius, 1, ink, filled);
        drawthickline(x0 - 3, cy - half, x0 + 3, cy + half, 1, ink);
        drawthickline(x0 + 3, cy - half, x0 - 3, cy + half, 1, ink);
        break;
    }
    case 9: {
        const int cx = x0 + 1, cy = y0 - (rendertobitmap ? 2 : 3);
        drawrendertriangle(QPoint(cx - t, cy + t), QPoint(cx + t, cy + t), QPoint(cx, cy - t), 1, ink.colour, filled);
        if (stemdirection(n) == 0) drawthickline(n.stemstartx, cy + t + 1, n.stemstartx, cy, -1, ink);
        break;
    }
    case 10: {
        const int cx = x0 + 1, cy = y0 - (rendertobitmap ? 1 : 3);
        drawrendertriangle(QPoint(cx - t, cy - t), QPoint(cx + t - 1, cy - t), QPoint(cx, cy + t), 1, ink.colour, filled);
        if (stemdirection(n) == 1) drawthickline(n.stemstartx, cy - t, n.stemstartx, cy + t, -1, ink);
        break;
    }
    default: break;
    }
}

void drawledgerline(const Tscore &score, uint16_t s, int32_t sy, int32_t x, int halfwidth, int step, Tink ink)
{
    const int d = stavespacing(score, s);
    const int32_t y = sy - (d * step) / 2;
    const Tpagemap m = pagemap();
    // The bitmap keeps only the ink both have: a line in the paper colour,
    // as on a hidden stave, leaves the page as it is.
    if (m.bitmap())
        fillbitmaprect(m.length(x - halfwidth), m.length(y) - 1, m.length(x + halfwidth + 1), m.length(y) + 1,
                       ink.colour == papercolour ? 0xFFFFFF : 0);
    else drawthickline(x - halfwidth + 1, y - 1, x + halfwidth + 1, y - 1, 1, ink);
}

void drawnotebody(const Tscore &score, const Tsession &session, uint16_t s, const Tnotedata &n, int32_t sy, int32_t x,
                  int32_t y, int32_t dotx, int32_t doty, Tink ink, bool invisiblestave)
{
    const Tstaverecord *r = notestave(score, s);
    if (!r) return;
    uint32_t ledger = ink.colour;
    if (invisiblestave) ledger = rendertobitmap || session.editmode == empreview ? papercolour : invisiblecolour;
    if (n.dots > 0) drawglyph(dotglyph(n.dots), dotx, doty, ink, false, 1.0f);
    drawarticulations(n, x, y, sy, stavespacing(score, s), ink);

    const bool smallstave = r->size != 0;
    const bool smallnote = (n.nsize == 1 && n.d != 0) || (n.d == 4 && (n.nsize == 1 || n.nsize == 2)) || n.nsize == 5;
    int h;
    if (smallnote) {
        h = smallstave ? 4 : 5;
    } else {
        h = smallstave ? 5 : 7;
        if (n.nsize == 0 && n.d == 0) h += 4;
        else if (n.nsize == 0 && n.d == 1) h += 2;
    }
    int top, bottom;
    ledgerlimits(r->lines, top, bottom);
    for (int step = top + 2; step <= n.p; step += 2)
        drawledgerline(score, s, sy, x, h, step, Tink{ledger, ink.xorflag});
    for (int step = bottom - 2; step >= n.p; step -= 2)
        drawledgerline(score, s, sy, x, h, step, Tink{ledger, ink.xorflag});
}

void drawrest(const Tscore &score, uint16_t s, int object, Tink ink)
{
    const Tstaverecord *r = s <= score.stavecount ? score.staves[s].get() : nullptr;
    if (!r || object < 1 || object >= objectslots) return;
    const Tobjectrecord &o = r->objects[object];
    const Tnotedata &n = o.note;
    const int d = stavespacing(score, s);
    const bool small = d < 8;
    ink.colour = notedrawcolour(n, ink.colour);
    if (n.d > 7) return; // no rest glyph for "no duration"
    drawglyph(restglyph(n), o.x, o.y, ink, small, 1.0f);
    if (n.dots > 0) {
        if (n.d <= 4) drawglyph(dotglyph(n.dots), o.x, o.y - 1, ink, small, 1.0f);
        else drawglyph(dotglyph(n.dots), o.x + 4, o.y - d - 1, ink, small, 1.0f);
    }
    if (n.d > 2) return;
    static constexpr int below[3] = {-7, -7, -5}, above[3] = {5, 3, 5};
    if (n.p > above[n.d]) drawledgerline(score, s, r->sy, o.x, 7, n.p + (n.d == 1 ? 2 : 0), ink);
    if (n.p < below[n.d]) drawledgerline(score, s, r->sy, o.x, 7, n.p + (n.d == 2 ? 0 : 2), ink);
}

void drawaccidentalobject(int32_t x, int32_t y, int linedistance, const Taccidentaldata &a, Tink ink)
{
    if (debugoption('E')) drawdisc(x, y, 2, 0x0000FF);
    x -= 3;
    const bool smallacc = a.asz == 1;
    if (smallacc) {
        x += 2;
        y += 1;
    }
    const bool small = linedistance < 8;
    Canvas *c = rendercanvas();
    const float factor = rendertobitmap ? 3.0f : 1.0f;
    const uint8_t glyph = accidentalglyph(a.atyp, a.asz);
    const Font smallx{"Arial", 8, 0, DEFAULT_CHARSET, ink.colour};
    if (smallacc) {
        // The small signs are drawn about their point, the normal ones wholly
        // left of it: a small sign ends where the normal sign of its kind
        // would, clear of the head (two units nearer, a sharp meets it).
        auto rightedge = [](uint8_t g) { return symboloffsets[g].x + symbolboxes[g].right - 20; };
        const uint8_t normal = accidentalglyph(a.atyp, 0);
        int drawnright = rightedge(glyph) + 2;
        if (a.atyp == -2) drawnright = rightedge(121) + 4;
        if (a.atyp == 2) {
            // The letter's advance already leaves room after its ink.
            if (c) c->font = smallx;
            drawnright = -6 + (c ? c->TextWidth(QStringLiteral("x")) : 0);
        }
        const int dx = rightedge(normal) - drawnright;
        x += small ? muldiv(dx, 5, 8) : dx;
    }
    if (smallacc && a.atyp == -2) {
        drawglyph(121, x - 2, y, ink, small, 1.0f);
        drawglyph(121, x + 2, y, ink, small, 1.0f);
    } else if (smallacc && a.atyp == 2) {
        if (c)
            drawscaledtext(*c, "x", smallx, x - 6, y - 7, ink, factor, false);
    } else {
        drawglyph(glyph, x, y, ink, small, 1.0f);
    }
    if (a.abrk && c) {
        const Font font{"Times New Roman", small ? 10 : 12, 0, DEFAULT_CHARSET, ink.colour};
        const int ty = y + symboloffsets[glyph].y - (small ? 9 : 10);
        const int left = x + symboloffsets[glyph].x + symbolboxes[glyph].left - (smallacc && a.atyp == 2 ? 18 : 27);
        const int right = x + symboloffsets[glyph].x + symbolboxes[glyph].right - 19;
        drawscaledtext(*c, "(", font, left, ty, ink, factor, false);
        drawscaledtext(*c, ")", font, right, ty, ink, factor, false);
    }
}

void drawlinkedaccidental(const Tscore &score, const Tsession &session, uint16_t s, int note, uint32_t colour,
                          bool keepcolour)
{
    const Tstaverecord *r = notestave(score, s);
    if (!r || note < 1 || note >= objectslots) return;
    const int a = r->objects[note].note.nalink;
    if (a < 1 || a > lastobject(*r) || r->objects[a].typ != okaccidental) return;
    const Tobjectrecord &o = r->objects[a];
    const uint32_t c = keepcolour ? colour : objectdrawcolour(score, session, s, a, colour);
    drawaccidentalobject(o.x, stavescaley(score, r->sy - 4 * o.acc.ap, s), stavespacing(score, s), o.acc,
                         Tink{c, false});
}

// ---------------------------------------------------------------- articulations

void nudgeemphasis(const Tnotedata &n, int32_t &ey, int amount, bool attail)
{
    const uint8_t dir = stemdirection(n);
    if (dir == 2 || dir > 1) return;
    const bool down = (dir == 0 && !attail) || (dir == 1 && attail);
    ey += down ? amount : -amount;
}

void drawarticulations(const Tnotedata &n, int32_t x, int32_t y, int32_t mid, int ls, Tink ink)
{
    if (n.emp == 0 && n.stac == 0) return;
    if (stemdirection(n) == 2) {
        // Without a stem to keep clear of, a note shows its head marks below
        // its lowest head as a stem-up note does, and its tail marks above
        // its highest head as a stem-down note shows head marks.
        Tnotedata head = n, tail = n;
        head.s = 0;
        head.emp = n.emp <= 3 ? n.emp : 0;
        head.stac = n.stac <= 2 ? n.stac : 0;
        tail.s = 1;
        tail.emp = n.emp >= 4 && n.emp <= 6 ? uint8_t(n.emp - 3) : 0;
        tail.stac = n.stac >= 3 && n.stac <= 4 ? uint8_t(n.stac - 2) : 0;
        tail.stemstartnote = n.stemendnote;
        drawarticulations(head, x, y, mid, ls, ink);
        drawarticulations(tail, x, y, mid, ls, ink);
        return;
    }
    const int hs = ls / 2;
    const bool small = ls < 8;
    const uint8_t dir = std::min<uint8_t>(stemdirection(n), 2);
    const bool beamed = (n.b_lf != 0 || n.b_rt != 0) && n.fbx != 0;
    const int32_t tx = beamed ? n.fbx : n.stemendx, ty = beamed ? n.fby : n.stemendy;

    int32_t ex = 0, ey = 0, sx = 0, sy = 0;
    int eglyph = -1, sglyph = -1;
    const bool attail = n.emp >= 4 && n.emp <= 6;

    if (n.emp >= 1 && n.emp <= 3 && n.stemstartnote) {
        ex = x;
        ey = y;
        if (small) {
            ey = mid + muldiv(y - mid, ls, 8) + 1;
            ex += 2;
        }
        if (n.emp == 1) ey += dir == 1 ? -ls : ls;
        else if (n.emp == 2) ey += dir == 1 ? -(3 * ls / 2) : 3 * ls / 2;
        else {
            // On the outer line or beyond it, and a step clear of the head:
            // a note on or outside that line would hide it.
            int q = n.p;
            if (dir == 0) q = std::min(-4, q - 2);
            if (dir == 1) q = std::max(4, q + 2);
            ey = mid - (q * ls) / 2;
        }
        eglyph = n.emp == 1 ? 77 : n.emp == 2 ? 76 : (dir == 0 ? 221 : 75);
    } else if (attail && n.stemendnote) {
        ex = tx + (dir == 1 ? 4 : -4);
        ey = ty + (dir == 1 ? -hs : hs);
        if (n.emp == 4) ey += dir == 1 ? ls : -ls;
        else if (n.emp == 5) ey += dir == 1 ? 3 * ls / 2 + 2 : -(3 * ls / 2);
        if (n.emp == 5 || n.emp == 6) {
            if (dir == 1 && ey < mid + 3 * ls) ey = mid + 3 * ls;
            if (dir == 0 && ey > mid - 3 * ls) ey = mid - 3 * ls;
            if (n.emp == 6 && dir == 1) ey -= 2;
        }
        eglyph = n.emp == 4 ? 77 : n.emp == 5 ? 76 : (dir == 0 ? 75 : 221);
    }

    auto inrange = [&](int32_t v) {
        const int index = (v - mid) / ls;
        if (dir == 0) return index <= 2;
        if (dir == 1) return index >= -2;
        return index >= -2 && index <= 2;
    };
    // Off the lines: downward when "emp is odd" and "stem up" agree.
    auto offlines = [&](bool every) {
        if (eglyph < 0 || !(every || n.emp == 1 || n.emp == 2 || n.emp == 4)) return;
        if ((ey - mid) % ls == 0 && inrange(ey)) ey += ((n.emp % 2 == 1) == (dir == 0)) ? hs : -hs;
    };
    offlines(false);
    if (n.emp == 2 && eglyph >= 0 && inrange(ey) && n.p % 2 != 0) ey += dir == 0 ? ls : -ls;

    if ((n.stac == 1 || n.stac == 2) && n.stemstartnote) {
        sx = x;
        sy = dir == 1 ? y - ls : y + ls;
        if (n.p % 2 == 0) {
            if (dir == 1 && n.p < 4) sy -= hs;
            if (dir == 0 && n.p > -4) sy += hs;
        }
        // Wedge 73 points down and goes above a note, 74 below: the point
        // faces the note.
        sglyph = n.stac == 1 ? 71 : (dir == 1 ? 73 : 74);
    } else if ((n.stac == 3 || n.stac == 4) && n.stemendnote) {
        sx = tx - 1;
        sy = dir == 1 ? ty + hs + 3 : ty - hs;
        if (dir == 1 && sy < mid + 2 * ls) sy = mid + 5 * ls / 2;
        if (dir == 0 && sy > mid - 2 * ls) sy = mid - 5 * ls / 2;
        if (attail) sx += dir == 1 ? 3 : -3;
        sglyph = n.stac == 3 ? 71 : (dir == 1 ? 74 : 73);
    }

    if (n.emp != 0 && n.stac != 0) {
        nudgeemphasis(n, ey, hs + 3, attail);
        offlines(true);
    }

    if (small) {
        const bool start = n.stemstartnote;
        const bool head = n.stac == 1 || n.stac == 2, tail = n.stac == 3 || n.stac == 4;
        sy = mid + muldiv(sy - mid, ls, 8);
        if (dir == 1 && start && head) sy -= n.stac == 2 ? 6 : 4;
        if (dir == 0 && start && head) {
            sy += 4;
            if (n.stac == 2) {
                sx -= 1;
                sy += 2;
            }
        }
        if (dir == 1 && start && tail) sy += 10;
        if (dir == 0 && start && tail) sy -= 8;
        if (dir == 1 && start && tail) sx += 2;
        else sx -= 3;
        if (dir == 0 && start && head) sx += 2;
        ex -= (n.emp == 1 || n.emp == 4) ? 4 : (n.emp == 2 || n.emp == 5) ? 2 : 1;
        if (dir == 0) sy += n.stac == 1 ? 3 : n.stac == 3 ? 10 : 0;
        if (dir == 1) sy += n.stac == 1 ? 3 : (n.stac == 3 || n.stac == 4) ? -5 : 0;
        static constexpr int up[7] = {0, 2, -5, 0, 10, 0, 0}, down[7] = {0, 2, -10, -4, -5, -20, -10};
        if (n.emp <= 6) ey += dir == 0 ? up[n.emp] : dir == 1 ? down[n.emp] : 0;
    }

    if (sglyph >= 0) drawglyph(sglyph, sx, sy, ink, small, 1.0f);
    if (eglyph >= 0) drawglyph(eglyph, ex, ey, ink, small, 1.0f);
}

} // namespace sv
