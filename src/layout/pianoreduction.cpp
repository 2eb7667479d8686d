#include "layout/pianoreduction.h"

#include "layout/neaten.h"
#include "layout/staveops.h"
#include "layout/transposition.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/notevalues.h"
#include "model/pitch.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/systems.h"
#include "operations/enharmonic.h"
#include "operations/glyphgeometry.h"
#include "operations/notepitches.h"
#include "operations/objectedit.h"
#include "operations/playbackprep.h"
#include "services/mydialoglib.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace sv {

namespace {

uint8_t spacingofsize(uint8_t size) { return linespacing[size < 3 ? size : 0]; }

bool systemsfit(const Tscore &score, uint16_t first, uint16_t last)
{
    for (uint16_t s = first; s <= last && s <= score.stavecount;) {
        uint16_t f = 0, l = 0;
        systemextent(score, s, f, l);
        if (l - f != 2 && l - f != 3) return false;
        s = uint16_t(l + 1);
        if (s == 0) break;
    }
    return true;
}

// The pitch a choral note is sung at rides in its work field to the piano
// stave: quarter tones, plus one so that 0 stays "none".
int32_t sungtag(float pitch) { return int32_t(std::lround(pitch * 4)) + 1; }

void marksungpitches(Tscore &score, uint16_t s, int semitones)
{
    Tstaverecord &r = *score.staves[s];
    walkstavepitches(r, [&r, semitones](int j, uint8_t clef, int8_t key, uint8_t kind) {
        r.objects[j].work32 = sungtag(pitchtomidinote(r.objects[j].note.p, clef, key, kind, int8_t(semitones), 0));
    });
}

// A treble stave written an octave above its sound: its clef says so, its
// transposition does, or its name calls it a tenor. Any other treble stave
// sounds as written, and the piano plays it there.
bool writtenoctavehigh(const Tscore &score, uint16_t s)
{
    const Tstaverecord &r = *score.staves[s];
    if (firstclef(score, s).dn8 || r.xpose <= -12) return true;
    std::string name(r.sname.view());
    for (char &c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name.find("tenor") != std::string::npos;
}

// The steps between two tonics whose key codes lie fifths apart, in the
// octave nearest the distance in semitones.
int stepsbetweenkeys(int fifths, int semitones)
{
    const int steps = ((4 * fifths) % 7 + 7) % 7;
    const double wanted = semitones * 7.0 / 12.0;
    int best = steps - 7 * 4;
    for (int candidate = best; candidate <= steps + 7 * 4; candidate += 7)
        if (std::abs(candidate - wanted) < std::abs(best - wanted)) best = candidate;
    return best;
}

// A transposing stave written where it sounds: each key signature moves by
// the distance, and the music by the steps its key moved. Signs the piano
// stave still needs are given once both voices stand on it.
void writeatsoundingpitch(Tscore &score, uint16_t s, int semitones)
{
    if (semitones == 0) return;
    Tstaverecord &r = *score.staves[s];
    const int h = halfstavespacing(score, s);
    int steps = stepsbetweenkeys(transposekeycode(0, semitones), semitones);
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        switch (o.typ) {
        case okkeysig: {
            const int8_t to = transposekeycode(o.keysig.ks, semitones);
            steps = stepsbetweenkeys(to - o.keysig.ks, semitones);
            o.keysig.ks = to;
            break;
        }
        case oknote:
            if (o.note.rest) break;
            o.note.p = int8_t(o.note.p + steps);
            o.y -= steps * h;
            break;
        case okaccidental:
            o.acc.ap = int8_t(o.acc.ap + steps);
            o.y -= steps * h;
            break;
        case okcurve: o.y -= steps * h; break;
        case okclef: case oktimesig: case okcommontime: case okbarline: case okother: case oknothing: case okoldtext:
        case oktie: case okline: case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okhairpin:
        case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename:
        case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym: break;
        }
    }
}

// Two voices on one piano stave share the accidentals of each bar: a note
// that the other voice's sign, or the lack of one, would change gets a sign
// of its own. The system's barlines stand on the stave while it is read.
void keepsungpitches(Tscore &score, const Tsession &session, uint16_t s)
{
    Tstaverecord &r = *score.staves[s];
    copybarlines(*score.staves[firststaveofsystem(score, s)], r, false);
    compactstave(score, session, s, false);
    for (int guard = lastobject(r); guard > 0; --guard) {
        int wrong = 0;
        uint8_t atclef = 0;
        int8_t atkey = 0;
        walkstavepitches(r, [&](int j, uint8_t clef, int8_t key, uint8_t kind) {
            const Tobjectrecord &o = r.objects[j];
            if (wrong || o.work32 == 0 || o.work32 == sungtag(pitchtomidinote(o.note.p, clef, key, kind, 0, 0)))
                return;
            wrong = j;
            atclef = clef;
            atkey = key;
        });
        if (!wrong) break;
        Tobjectrecord &o = r.objects[wrong];
        const int32_t tag = o.work32;
        o.work32 = 0; // looked at once: a pitch no sign gives stays as written
        for (uint8_t kind = 12; kind <= 20; ++kind)
            if (sungtag(pitchtomidinote(o.note.p, atclef, atkey, kind, 0, 0)) == tag) {
                if (addnoteaccidental(score, s, wrong, int8_t(kind - 16))) compactstave(score, session, s, false);
                break;
            }
    }
    for (int k = 1; k <= lastobject(r); ++k) r.objects[k].work32 = 0;
    compactstave(score, session, s, true);
}

// A kept sign clears the heads of its note's column and the stem (up for
// the first part, down for the second) on its own side of the stave: after a
// clef change, or mirrored for the lower part, it would sit on them.
void clearofnote(Tobjectrecord &sign, const Tstaverecord &r, int note, bool below)
{
    const QRect box = symbolglyphbounds(sign.sy);
    const int32_t x = r.objects[note].x;
    if (std::abs(sign.x + (box.left() + box.right()) / 2 - x) >= 20) return; // a sign between two notes
    int32_t high = r.objects[note].y, low = high;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || o.note.rest || o.x != x) continue;
        high = std::min(high, o.y);
        low = std::max(low, o.y);
    }
    const int32_t half = spacingofsize(r.size) / 2, stem = 7 * half, lines = 4 * half;
    if (below) {
        const int32_t top = std::max(low + stem, r.sy + lines) + half;
        if (sign.y + box.top() < top) sign.y = top - box.top();
    } else {
        const int32_t bottom = std::min(high - stem, r.sy - lines) - half;
        if (sign.y + box.bottom() > bottom) sign.y = bottom - box.bottom();
    }
}

} // namespace

void shiftstaveposition(int32_t &y, int8_t &position, int direction, uint8_t size)
{
    const int32_t dy = 5 * spacingofsize(size) / 2;
    if (direction > 0) {
        position = int8_t(position - 5);
        y += dy;
    } else {
        position = int8_t(position + 5);
        y -= dy;
    }
}

void changestaveclef(Tstaverecord &r, int direction, uint8_t from, uint8_t to, uint8_t size)
{
    if (direction != 1 && direction != -1) return;
    // Music under a later clef of another kind stays where it is read.
    bool moving = true;
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (!moving && o.typ != okclef) continue;
        switch (o.typ) {
        case okclef:
            moving = o.clef.clef == from;
            if (moving) {
                o.clef.clef = to;
                o.clef.up8 = false;
                o.clef.dn8 = false;
            }
            break;
        case oknote: shiftstaveposition(o.y, o.note.p, direction, size); break;
        case okaccidental: shiftstaveposition(o.y, o.acc.ap, direction, size); break;
        case okcurve: {
            int8_t unused = 0;
            shiftstaveposition(o.y, unused, direction, size);
            break;
        }
        case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother: case oknothing:
        case okoldtext: case oktie: case okline: case oksymbol: case okarpeggiando: case okdynamic: case oktext:
        case okhairpin: case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext:
        case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym: break;
        }
    }
}

int findnoteat(const Tscore &score, uint16_t s, int skip, int32_t x, bool rest, uint8_t stem, uint8_t duration,
               int32_t tolerance)
{
    if (!isstave(score, s)) return 0;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (k == skip || o.typ != oknote || o.note.rest != rest) continue;
        if (stem != 4 && o.note.s != stem) continue;
        if (duration != 8 && o.note.d != duration) continue;
        if (std::abs(o.x - x) <= tolerance) return k;
    }
    return 0;
}

void copyvoicetopiano(Tdocument &doc, Tsession &session, uint16_t source, uint16_t target, uint8_t part, bool keep)
{
    Tblockstate &block = session.block;
    Tscore &score = doc.score;
    if (!isstave(score, source) || !isstave(score, target)) return;
    const auto before = std::make_unique<Tstaverecord>(*score.staves[source]);
    Tstaverecord &r = *score.staves[source];
    const int32_t resty = 5 * spacingofsize(r.size) / 2;
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (isornamentsymbol(o)) {
            const int note = ornamentnote(r, k);
            // A sign above the stave ornaments the upper part's note, one
            // below the lower part's; some signs are only read above.
            // (162 is read by its side of the note).
            const bool below = part == 1 && !ornamentonlyabove(o.sy) && o.sy != 162;
            if (below != (o.y > r.sy)) o.y = 2 * r.sy - o.y;
            if (note && o.sy != 162) clearofnote(o, r, note, below);
        }
        if (o.typ != oknote) continue;
        if (o.note.rest) {
            o.note.p = int8_t(part == 0 ? 5 : -5);
            o.y = part == 0 ? r.sy - resty : r.sy + resty;
        }
        o.note.s = part;
    }
    // Full-bar rests are centred while the barlines are still there.
    centrebarrests(score, session, source);
    Tstaverecord &reduced = *score.staves[source];
    for (int k = 1; k <= lastobject(reduced); ++k) {
        Tobjectrecord &o = reduced.objects[k];
        const bool sign = o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig;
        // An ornament is part of what its note plays; a multi-bar rest is
        // the bars the voice rests, which would stand empty without it.
        if (o.typ == oknote || o.typ == okaccidental || isornamentsymbol(o) || ismultirest(o) || (sign && keep))
            continue;
        o.typ = oknothing;
    }

    clearselection(session);
    for (int k = 1; k <= lastobject(reduced); ++k)
        if (reduced.objects[k].typ != oknothing) selectobject(session, source, k);
    block.firststave = block.laststave = source;
    block.targetfirststave = block.targetlaststave = target;
    block.start = QPoint(reduced.minx, reduced.miny);
    block.end = QPoint(reduced.maxx, reduced.maxy);
    const int32_t dy = score.staves[target]->sy - reduced.sy;
    block.dragstart = block.start + QPoint(0, dy);
    block.dragend = block.end + QPoint(0, dy);
    // The other part's bar rests stay: tidypianostave merges two at one place.
    copyselectiontostaves(doc, session, false, true, true);
    clearselection(session);
    clearblock(session);
    *score.staves[source] = *before;
}

void tidypianostave(Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return;
    Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || o.note.rest || o.note.t_lf == 0) continue;
        bool shared = findnoteat(score, s, k, o.x, false, 4, 8, 5) != 0;
        // The other part's note anywhere under the tie, not only at its
        // end, would have the tie drawn through it.
        const int left = o.note.t_lf;
        if (!shared && left != tieacrosssystem && left <= lastobject(r) && r.objects[left].typ == oknote) {
            const int32_t from = r.objects[left].x - 5, to = o.x + 5;
            for (int j = 1; j <= lastobject(r) && !shared; ++j) {
                const Tobjectrecord &n = r.objects[j];
                shared = n.typ == oknote && !n.note.rest && n.note.s != o.note.s && n.x >= from && n.x <= to;
            }
        }
        o.note.t_ov = shared ? o.note.s == 0 : o.note.s == 1;
    }
    // Two rests merge only when they last as long: a dotted rest beside a
    // plain one of the same value keeps both, or one part loses its rest.
    const auto aslong = [](const Tnotedata &a, const Tnotedata &b) {
        return a.dots == b.dots && std::fabs(noteduration(a, true) - noteduration(b, true)) < 1e-6;
    };
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || !o.note.rest) continue;
        for (int j = 1; j <= lastobject(r); ++j) {
            const Tobjectrecord &other = r.objects[j];
            if (j == k || other.typ != oknote || !other.note.rest || other.note.d != o.note.d ||
                std::abs(other.x - o.x) > 5 || !aslong(o.note, other.note))
                continue;
            r.objects[j].typ = oknothing;
            o.note.p = 0;
            o.y = r.sy;
            break;
        }
    }
}

void reclefvoice(Tscore &score, uint16_t source, const Tstaverecord &keeper)
{
    if (!isstave(score, source)) return;
    Tstaverecord &r = *score.staves[source];
    const int h = halfstavespacing(score, source);
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        const bool note = o.typ == oknote && !o.note.rest;
        if (!note && o.typ != okaccidental && o.typ != okcurve) continue;
        const int from = clefoffset(clefcodeat(r, o.x)), to = clefoffset(clefcodeat(keeper, o.x));
        if (from == 99 || to == 99 || from == to) continue;
        const int shift = to - from;
        if (note) o.note.p = int8_t(o.note.p + shift);
        if (o.typ == okaccidental) o.acc.ap = int8_t(o.acc.ap + shift);
        o.y -= shift * h;
    }
}

bool pianoreduction(Tdocument &doc, Tsession &session, uint16_t first, uint16_t last, uint8_t type)
{
    Tscore &score = doc.score;
    if (!isstave(score, first) || !isstave(score, last) || first > last) return false;
    if (!systemsfit(score, first, last)) {
        showmessagebox("Piano reduction", "There must be 3 or 4 staves in all systems", mterror, mbok);
        return false;
    }
    first = firststaveofsystem(score, first);
    // Two staves for every system: refused whole rather than left half done.
    const int32_t systems = countsystems(score, first, last);
    if (int32_t(score.stavecount) + 2 * systems > maxstaves) {
        showmessagebox("Piano reduction", "There is no room for more staves in this score", mterror, mbok);
        return false;
    }
    for (uint32_t s = first; s <= last; ++s) {
        if (!isfirstofsystem(score, uint16_t(s))) continue;
        uint16_t f = 0, l = 0;
        const int n = systemextent(score, uint16_t(s), f, l);
        const bool brackdown = score.staves[l]->brackdown;
        if (!addstave(doc, session, l, false, 0, 0, false, false) || !addstave(doc, session, l, false, 0, 0, false, false))
            return false;
        last = uint16_t(last + 2);
        Tstaverecord &bottom = *score.staves[l], &upper = *score.staves[l + 1], &lower = *score.staves[l + 2];
        // A stave added under a system that another follows takes the gap
        // between the systems: the pair stands close under the choir as it
        // does under the last system, and the systems below keep their gap.
        const int32_t step = bottom.maxy + 50 - bottom.sy;
        const int32_t down = bottom.sy + 2 * step - lower.sy;
        shiftstave(score, uint16_t(l + 1), bottom.sy + step - upper.sy);
        for (uint32_t t = l + 2; t <= score.stavecount; ++t) shiftstave(score, uint16_t(t), down);
        const bool pagebreak = bottom.pagebreak;
        bottom.join = true;
        bottom.bthru = false;
        bottom.pagebreak = false;
        upper.brace = true;
        upper.join = true;
        upper.bthru = true;
        upper.minx = lower.minx = bottom.minx;
        upper.maxx = lower.maxx = bottom.maxx;
        lower.join = false;
        lower.brace = false;
        lower.bthru = false;
        lower.pagebreak = pagebreak;
        // The piano is braced and stands outside the choir's bracket.
        bottom.brackdown = brackdown;
        upper.bracket = upper.brackdown = lower.bracket = lower.brackdown = false;

        std::vector<std::unique_ptr<Tstaverecord>> copies;
        for (int i = 0; i < n; ++i) copies.push_back(std::make_unique<Tstaverecord>(*score.staves[s + i]));
        bool clefsgiven = false;
        for (int i = 1; i <= n; ++i) {
            const uint16_t voice = uint16_t(s + i - 1), target = uint16_t(i <= 2 ? l + 1 : l + 2);
            if (i % 2 == 1) clefsgiven = false;
            // A drum stave sounds no pitches for a piano to play.
            if (score.staves[voice]->stype == 1) continue;
            // The piano sounds what the stave sounds: its transposition is
            // written out, and a tenor in the treble clef goes an octave down.
            int semitones = score.staves[voice]->xpose;
            const bool test = (type == reducesatb && i == 3) || type == reducettbb;
            if (test && firstclef(score, voice).clef == cleftreble &&
                (type == reducettbb || writtenoctavehigh(score, voice))) {
                changestaveclef(*score.staves[voice], -1, cleftreble, clefbass, score.staves[voice]->size);
                if (semitones <= -12) semitones += 12;
            }
            marksungpitches(score, voice, semitones);
            writeatsoundingpitch(score, voice, semitones);
            // The first voice of each piano stave gives it its clefs; the
            // second is read in them, keeping its pitches.
            if (clefsgiven) reclefvoice(score, voice, *score.staves[voice - 1]);
            copyvoicetopiano(doc, session, voice, target, uint8_t(i % 2 == 1 ? 0 : 1), !clefsgiven);
            clefsgiven = true;
            tidypianostave(score, target);
        }
        keepsungpitches(score, session, uint16_t(l + 1));
        keepsungpitches(score, session, uint16_t(l + 2));
        for (int i = 0; i < n; ++i) *score.staves[s + i] = *copies[std::size_t(i)];
        // A piano stave whose music would reach that of the stave above it
        // moves down, and the staves below with it.
        for (uint16_t t = uint16_t(l + 1); t <= l + 2; ++t) {
            computestaveextents(score, *score.staves[t]);
            const int32_t overlap =
                score.staves[t - 1]->maxy + spacingofsize(score.staves[t]->size) - score.staves[t]->miny;
            if (overlap > 0)
                for (uint32_t u = t; u <= score.stavecount; ++u) shiftstave(score, uint16_t(u), overlap);
        }
        s = l + 2;
    }
    return true;
}

// The open score, for callers not yet handed one.

} // namespace sv
