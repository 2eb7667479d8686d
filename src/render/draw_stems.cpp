// Stems, flags, tremolo strokes and the note drawer, which draws one note
// with everything that belongs to it in a fixed order.
#include "render/notedraw.h"

#include "layout/notegeometry.h"
#include "model/chordlayout.h"
#include "model/objects.h"
#include "model/score.h"
#include "model/staves.h"
#include "operations/queries.h"
#include "render/draw.h"
#include "render/tiedraw.h"
#include "services/rounding.h"
#include "model/session.h"

#include <algorithm>
#include <cmath>

namespace sv {

uint8_t screenmarks = 0;

namespace {

const Tstaverecord *staverecord(const Tscore &score, uint16_t s)
{
    return isstave(score, s) ? score.staves[s].get() : nullptr;
}

const Tnotedata *notepayload(const Tscore &score, uint16_t s, int i)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || i < 1 || i >= objectslots || r->objects[i].typ != oknote) return nullptr;
    return &r->objects[i].note;
}

// Tremolo tables by 2 x (small stave) + (small note).
constexpr int tremthick[4] = {4, 2, 3, 2};
constexpr int tremgap[4] = {2, 1, 1, 1};
constexpr int tremshift[4] = {0, 1, 0, 1};
constexpr int halfwhole[4] = {7, 5, 6, 4};
constexpr int halfplain[4] = {5, 3, 4, 2};
constexpr int halfflag[4] = {4, 3, 3, 2};
constexpr int btremthick[4] = {4, 2, 2, 2};
constexpr int btremgap[4] = {2, 1, 1, 0};

bool beamed(const Tnotedata &n) { return n.b_lf != 0 || n.b_rt != 0; }
bool hasbeampoint(const Tnotedata &n) { return n.beamlinex != 0 || n.beamliney != 0; }

// The beam partner on one side (left when !right), crossing staves by the
// beam-continuation flags.
uint16_t partnerstave(uint16_t s, const Tnotedata &n, bool right)
{
    if (right ? n.bodn : n.b_bdn) return uint16_t(s + 1);
    if (right ? n.boup : n.b_bup) return uint16_t(s - 1);
    return s;
}

} // namespace

uint8_t flagglyph(const Tnotedata &n)
{
    const uint8_t stem = stemdirection(n);
    if (n.d < 4 || n.d > 7 || stem > 1) return nosymbol;
    const int k = n.d - 4;
    static constexpr uint8_t normal[2][4] = {{28, 30, 32, 34}, {29, 31, 33, 35}};
    static constexpr uint8_t small[2][4] = {{59, 61, 63, 95}, {60, 62, 64, 96}};
    if (n.nsize == 0) return normal[stem][k];
    if (n.nsize == 1) return small[stem][k];
    if (n.nsize == 5) return k == 0 ? nosymbol : small[stem][k];
    return nosymbol;
}

void drawstem(const Tsession &session, const Tnotedata &n, Tink ink, bool tobeam, bool small)
{
    if (n.stemstub && !(screenmarks & 2)) return;
    const uint8_t stem = stemdirection(n);
    if (stem == 2 || stem > 3) return;
    if (!n.stemendnote && !n.stemstartnote) return;
    if (n.d <= 1 && (rendertobitmap || ispreviewmode(session))) return;
    if (tobeam && !hasbeampoint(n)) return;
    const bool up = stem != 1;
    int32_t x = n.stemstartx, x2 = x;
    const int32_t by = n.stemstarty;
    int32_t ey = n.stemendy;
    if (tobeam && !rendertobitmap) {
        ey = n.beamliney;
        x2 = n.beamlinex;
    }
    const bool gracequaver = n.nsize == 5 && n.d == 4;
    if (!small) {
        if (!rendertobitmap) {
            if (gracequaver && !up) x = x2 = x - 3;
            drawthickline(x, by, x2, ey, -1, ink);
        } else {
            // The stem stands on the head's edge as on the screen: the small
            // heads are narrower than the full ones, and a down grace
            // quaver's picture carries its stem three units left.
            double dx = up ? 1.0 / 3 : 2.0 / 3;
            if (n.nsize == 1 || n.nsize == 5) dx = up ? 2.0 / 3 : 1.0 / 3;
            if (gracequaver) dx = up ? 4.0 / 3 : -3.0;
            drawrealsegment(-1, ink, x + dx, by, x + dx, ey, false);
        }
    } else {
        const int32_t m = by + 4 * n.p;
        const int32_t b5 = m + muldiv(by - m, 5, 8), e5 = m + muldiv(ey - m, 5, 8);
        if (n.nsize == 0) {
            const int32_t xs = up ? x - 2 : x + 2;
            if (!rendertobitmap) drawthickline(xs, b5, xs, e5, -1, ink);
            else drawrealsegment(1, ink, xs, b5, xs, e5, false);
        } else if (n.nsize == 1 || (n.nsize == 5 && !gracequaver)) {
            // A grace note's head is a small note's; a grace quaver's picture
            // carries its own stem.
            const int32_t xs = up ? x - 1 : x;
            if (!rendertobitmap) drawthickline(xs, b5, xs, e5, -1, ink);
            else {
                const double xr = x + (up ? -2.0 / 3 : 4.0 / 3);
                drawrealline(ink, false, xr, b5, xr, e5, 2.0 / 3, false);
            }
        }
    }
    if (debugoption('E')) drawrendercircle(n.stemendx, n.stemendy, 1, 1, Tink{0x15396A, false}, true);
}

// The flag hangs on the stem's end as a picture of the flag alone, so that
// a stem of any length carries it and no second head shows.
void drawflag(const Tscore &score, uint16_t s, const Tnotedata &n, QPoint end, Tink ink)
{
    const Tstaverecord *r = staverecord(score, s);
    const uint8_t glyph = flagglyph(n);
    Canvas *c = rendercanvas();
    if (!r || !c || glyph == nosymbol || beamed(n)) return;
    const bool up = stemdirection(n) != 1;
    const bool smallstave = r->size != 0;
    float zoom = 1.0f;
    const int32_t length = std::abs(n.stemendy - n.stemstarty);
    if (n.nsize == 0 && !smallstave && length < 28) zoom = float(length) / 28.0f;
    int32_t x = end.x();
    int32_t y = end.y();
    if (smallstave) {
        x += up ? -2 : 2;
        y = r->sy + muldiv(y - r->sy, 5, 8);
    }
    std::string name = "bmflag" + std::to_string(4 << (n.d - 3)) + (up ? "U" : "D") + (n.nsize == 0 ? "" : "2");
    // The flag's root meets the stem where the stem drawer puts it: right
    // of the stem's point by a pixel on the screen, by two or three while
    // rendering.
    const Tpagemap map = pagemap();
    if (map.bitmap()) {
        x = map.x(x) + (up ? 3 : 2);
        // On a small stave a small note's down stem stands on its head's
        // left edge, further left than the flag picture's root.
        if (smallstave && n.nsize != 0 && !up) x -= 4;
        y = map.y(y);
        name = "h" + name;
        ink.colour = 0;
        ink.xorflag = false;
    } else if (up) {
        ++x;
    }
    paintbitmapresource(*c, name, x, y, ink, smallstave, false, zoom, 1.0f);
}

double tremoloslope(const Tscore &score, uint16_t s, int object, bool right)
{
    const Tnotedata *n = notepayload(score, s, object);
    if (!n) return -0.4;
    const Tnotedata *m = notepayload(score, partnerstave(s, *n, right), right ? n->b_rt : n->b_lf);
    if (!m) return -0.4;
    const double dx = double(m->beamlinex) - n->beamlinex;
    if (dx == 0) return -0.4;
    return std::min((double(m->beamliney) - n->beamliney) / dx * 1.8, -0.4);
}

void drawstemtremolo(const Tscore &score, uint16_t s, int object, Tink ink)
{
    const Tstaverecord *r = staverecord(score, s);
    const Tnotedata *n = notepayload(score, s, object);
    if (!r || !n || !n->strem) return;
    if (beamed(*n) && !hasbeampoint(*n)) return;
    if (rendertobitmap && ink.colour != papercolour) ink.colour = inkcolour;
    const bool smallstave = r->size != 0, smallnote = n->nsize == 1;
    const int i = 2 * smallstave + smallnote;
    const int pitch = tremthick[i] + tremgap[i];
    const bool down = stemdirection(*n) == 1;
    const Tobjectrecord &o = r->objects[object];
    int k = n->tbars, half = halfplain[i];
    double slope = -0.4;
    int32_t cx = 0, cy = 0;
    // Heads and stems on a small stave stand 5/8 as far from its middle line
    // (the beam line is laid out so already).
    const auto drawny = [&](int32_t y) { return stavescaley(score, y, s); };
    if (n->d <= 1) {
        half = halfwhole[i];
        cx = o.x;
        cy = drawny(o.y);
        const int step = smallstave ? (down ? pitch + 1 : pitch + 3) : pitch + 2;
        cy += down ? step * k : -step * k;
    } else if (n->d <= 3) {
        cx = n->stemendx;
        cy = drawny(n->stemendy);
        if (smallstave) {
            cy += down ? -pitch : pitch;
        } else if (down) {
            cx += 1;
            cy -= pitch + 13;
        } else {
            cx -= 3;
            cy += pitch + 9;
        }
        if (k == 4) cy += smallnote ? (down ? 1 : -1) : (down ? pitch / 2 : 0);
    } else {
        k = n->tbars - beamcount(*n);
        if (beamed(*n)) {
            slope = tremoloslope(score, s, object, n->b_rt != 0);
            cx = n->beamlinex;
            cy = n->beamliney + (down ? -(beamcount(*n) * pitch + tremgap[i] + 2) : beamcount(*n) * pitch);
        } else {
            half = halfflag[i];
            cx = n->stemendx;
            cy = drawny(n->stemendy);
            if (smallstave) {
                cx += down ? 1 : -3;
                cy += down ? -8 : 8;
            } else {
                static constexpr int downs[2][3] = {{-12, -16, -20}, {-8, -10, -12}};
                static constexpr int ups[2][3] = {{14, 18, 22}, {9, 10, 13}};
                const int d = std::clamp(n->d - 4, 0, 2);
                cy += down ? downs[smallnote][d] : ups[smallnote][d];
            }
        }
        if (smallstave) cx -= 1;
    }
    cx += tremshift[i];
    const int32_t dy = int32_t(roundeven(half * slope * 2)) / 2;
    // The strokes on a stem run from its end toward the head: when they
    // would reach the head they move up the stem, clear of it by a gap.
    if (n->d >= 2 && !beamed(*n) && k > 0) {
        const int32_t head = drawny(n->stemstarty);
        const int32_t nearest = cy + (k - 1) * (down ? -pitch : pitch);
        const int clear = pitch + 2 + std::abs(dy);
        const int32_t room = down ? nearest - head : head - nearest;
        if (room < clear) cy += down ? clear - room : room - clear;
    }
    for (int j = 0; j < k; ++j) {
        drawthickband(QPoint(cx - half, cy - dy), QPoint(cx + half, cy + dy), tremthick[i], ink);
        cy += down ? -pitch : pitch;
    }
}

void drawbeamedtremolo(const Tscore &score, const Tsession &session, uint16_t s, int object, Tink ink)
{
    const Tstaverecord *r = staverecord(score, s);
    const Tnotedata *n = notepayload(score, s, object);
    if (!r || !n || n->rest) return;
    const uint16_t ms = partnerstave(s, *n, true);
    const Tnotedata *m = notepayload(score, ms, n->b_rt);
    if (!m || (!n->btrem && !m->btrem)) return;
    // The tremolo command leaves its flag and count on the second note, the
    // note attributes on both.
    const int bars = std::max(n->btrem ? n->tbars : 0, m->btrem ? m->tbars : 0);
    const bool smallstave = r->size != 0;
    const int i = 2 * smallstave + (n->nsize == 1 || m->nsize == 1);
    const bool down = stemdirection(*n) == 1;
    const int pitch = (btremthick[i] + btremgap[i]) * (down ? -1 : 1);
    QPointF a, b;
    int k = bars, first = 0;
    if (n->d <= 1) {
        a = QPointF(score.staves[ms]->objects[n->b_rt].x, score.staves[ms]->objects[n->b_rt].y);
        b = QPointF(r->objects[object].x, r->objects[object].y);
        // Against the strokes' advance, so that the stack centres on the heads.
        first = int(roundeven(std::abs(pitch) * (bars - 1) / 2.0)) * (down ? 1 : -1);
    } else if (n->d <= 3) {
        drawstem(session, *n, ink, false, smallstave);
        drawstem(session, *m, ink, false, smallstave);
        // Where the stems end as drawn: on a small stave 5/8 as far from
        // its middle line.
        a = QPointF(m->stemendx, stavescaley(score, m->stemendy, ms) + (down ? 1 : -1));
        b = QPointF(n->stemendx, stavescaley(score, n->stemendy, s) + (stemdirection(*m) == 1 ? 1 : -1));
        first = down ? -2 : 2;
    } else {
        a = QPointF(m->beamlinex, m->beamliney);
        b = QPointF(n->beamlinex, n->beamliney);
        k = bars - beamcount(*n);
        first = down ? -(beamcount(*n) * std::abs(pitch) - 1) - 1 : beamcount(*n) * std::abs(pitch) - 1;
    }
    if (a.x() == b.x()) return;
    const double slope = (b.y() - a.y()) / (b.x() - a.x());
    a.ry() += first;
    b.ry() += first;
    const int inset = n->d <= 1 ? 12 : n->d == 2 ? 0 : 8;
    const int dir = b.x() > a.x() ? 1 : -1;
    a += QPointF(dir * inset, roundeven(dir * inset * slope));
    b -= QPointF(dir * inset, roundeven(dir * inset * slope));
    for (int j = 0; j < k; ++j) {
        drawthickband(a.toPoint(), b.toPoint(), btremthick[i], ink);
        a.ry() += pitch;
        b.ry() += pitch;
    }
}

void drawnote(const Tscore &score, const Tsession &session, uint16_t s, int object, Tink ink)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || object < 1 || object >= objectslots) return;
    const Tobjectrecord &o = r->objects[object];
    if (o.typ != oknote || o.note.rest) return;
    const bool erasing = ink.colour == papercolour;
    ink.colour = notedrawcolour(o.note, ink.colour);
    uint32_t stemcolour = erasing ? papercolour : inkcolour;
    const bool smallstave = r->size != 0;
    drawnotehead(score, s, object, ink);
    const Tnotedata *n = &o.note;
    // A stemless note ends its own group only for its marks.
    const bool stemend = n->stemendnote && stemdirection(*n) != 2;
    if (!beamed(*n)) {
        if (!erasing) stemcolour = n->stemstub ? stubcolour : ink.colour;
        drawstem(session, *n, Tink{stemcolour, ink.xorflag}, false, smallstave);
        if (stemend) drawflag(score, s, *n, QPoint(n->stemendx, n->stemendy), Tink{stemcolour, ink.xorflag});
    } else if (n->b_rt == 0 && stemend) {
        if (n->d >= 4) drawbeams(score, session, s, object, Tink{stemcolour, ink.xorflag});
        // The tremolo pairs this note with its left partner.
        drawbeamedtremolo(score, session, partnerstave(s, *n, false), n->b_lf, Tink{stemcolour, ink.xorflag});
    }
    // A highlighted beamed note shows its whole stem up to the beam.
    if (session.editmode == emmusic && session.focusobject >= 0 && !session.focusopen && beamed(*n) &&
        ink.colour != 0 && ink.colour != inkcolour)
        drawstem(session, *n, ink, true, smallstave);
    if (n->strem && stemend && (n->b_rt == 0 || n->b_lf != 0)) drawstemtremolo(score, s, object, ink);
    drawnotebody(score, session, s, *n, r->sy, n->headx, n->stemstarty, n->dotx, n->doty, ink, r->invisible);
    drawnoteties(score, session, s, object, ink);
    if (beamed(*n) && n->b_rt == 0 && n->b_lf != 0) {
        const uint32_t tc = erasing ? papercolour : notedrawcolour(*n, inkcolour);
        uint16_t ws = s;
        int w = object;
        for (int guard = 0; guard < 256 && w != 0; ++guard) {
            const Tnotedata *f = notepayload(score, ws, w);
            if (!f) break;
            if (f->strem && f->tbars > 0) drawstemtremolo(score, ws, w, Tink{tc, false});
            const int next = f->b_lf;
            if (f->b_bdn) ws = uint16_t(ws + 1);
            else if (f->b_bup) ws = uint16_t(ws - 1);
            w = next;
        }
    }
}

} // namespace sv
