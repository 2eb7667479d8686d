#include "interchange/abcimport.h"

#include "documents/openscore.h"
#include "interchange/abcreflow.h"
#include "layout/macrocommands.h"
#include "layout/objectextents.h"
#include "documents/recordbytes.h"
#include "documents/recordformat.h"
#include "layout/spacinggaps.h"
#include "model/chordsets.h"
#include "model/importlinks.h"
#include "model/noteentry.h"
#include "model/notevalues.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/tuplets.h"
#include "operations/glyphgeometry.h"
#include "operations/staveservices.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "services/messages.h"
#include "services/programstate.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/textcodec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace sv {

namespace {

constexpr size_t maxabcfilename = 120;
constexpr int minabctitlepoints = 8;  // a long title is set no smaller

constexpr uint8_t rollsymbol = 136;
constexpr uint8_t multirestsymbol = 137;

int clefshiftof(const Tabcclef &clef)
{
    switch (clef.clef) {
    case clefbass: return 12;
    case clefalto: return 6;
    case cleftenor: return 8;
    default: return 0;
    }
}

void setclef(Tabcconversion &cv, Tobjectrecord &o, const Tabcclef &clef)
{
    o.typ = okclef;
    o.sy = 3;
    o.clef.clef = clef.clef;
    o.clef.up8 = clef.up8;
    o.clef.dn8 = clef.dn8;
    cv.clefshift = clefshiftof(clef);
}

Font canvasfont(const Tscorefont &f)
{
    Font font;
    font.name = f.name;
    font.size = f.size;
    font.style = f.style;
    font.charset = f.charset;
    return font;
}

void measure(const Tabcconversion &cv, const std::string &text, int fontnumber, int32_t &width, int32_t &height)
{
    int w = 0, h = 0;
    textextentinfont(text, canvasfont(cv.fonts[size_t(fontnumber)].font), 1.0, w, h);
    width = w;
    height = h;
}

Tobjectrecord *appendobject(Tabcconversion &cv, Tstaverecord &r)
{
    if (r.nobj >= maxobjects) {
        cv.stavefull = true;
        return nullptr;
    }
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectrecord(o);
    return &o;
}

int32_t keywidthof(int key)
{
    return keywidth(uint8_t(int8_t(key)));
}

// A tie or slur from note a to note b.
void linknotes(Tstaverecord &r, int a, int b)
{
    if (a != b) tienotes(r, a, b);
}

Tobjectset notesatx(const Tstaverecord &r, int32_t x)
{
    Tobjectset set;
    notesatxrecord(r, x, set);
    return set;
}

int staveposition(const Tabcconversion &cv, const Tabcevent &e)
{
    if (e.letter == 'Z') return 0;
    static constexpr int steps[7] = {5, 6, 0, 1, 2, 3, 4};  // A..G
    return 7 * (e.octave - 4) + steps[e.letter - 'A'] - 6 + cv.clefshift;
}

// How far below the unit a note of n units lies, and its dots: n is
// 2^a (2^(b+1) - 1) for a note of b dots (b at most 3), 2^a units long
// without them. False for the lengths no one note holds (5, 9, 10, 11, 13 ...).
bool abcnotevalue(int n, int &down, int &dots)
{
    if (n <= 0) return false;
    int a = 0;
    while (n % 2 == 0) {
        n /= 2;
        ++a;
    }
    switch (n) {
    case 1: dots = 0; break;
    case 3: dots = 1; break;
    case 7: dots = 2; break;
    case 15: dots = 3; break;
    default: return false;
    }
    down = a + dots;
    return true;
}

// Duration index and dots of a length ratio n/m at default index d; kept
// inside the duration scale.
void abcduration(int d, int n, int m, uint8_t &duration, uint8_t &dots)
{
    dots = 0;
    if (n <= 0) n = 1;
    if (m <= 0) m = 1;
    const uint16_t reduced = reduceratio(uint16_t(n | m << 8));
    n = reduced & 255;
    m = reduced >> 8;
    while (m > 1) {
        ++d;
        m /= 2;
    }
    if (int down = 0, noted = 0; abcnotevalue(n, down, noted)) {
        d -= down;
        dots = uint8_t(noted);
    }
    duration = uint8_t(std::clamp(d, 0, 7));
}

// The lengths, in units of 1/m of the unit and longest first, of the tied
// notes that sound n/m units at default index d: one when a note holds it,
// else minims and dotted ones (c5 is a minim and a quaver under L:1/8),
// none longer than the breve.
std::vector<int> abclengthpieces(int d, int n, int m)
{
    int base = d;
    for (int k = m; k > 1; k /= 2) ++base;
    const auto fits = [base](int v) {
        int down = 0, dots = 0;
        return abcnotevalue(v, down, dots) && base - down >= 0;
    };
    // Denominators that are no power of two are the reader's to answer.
    if (n <= 0 || m <= 0 || (m & (m - 1)) || fits(n)) return {n};
    std::vector<int> pieces;
    while (n > 0 && !fits(n)) {
        int piece = 1;
        for (int v = 1; v <= n; v *= 2) {
            if (fits(v)) piece = std::max(piece, v);
            if (3 * v <= n && fits(3 * v)) piece = std::max(piece, 3 * v);
        }
        pieces.push_back(piece);
        n -= piece;
    }
    if (n > 0) pieces.push_back(n);
    return pieces;
}

void addabctext(Tabcconversion &cv, Tstaverecord &r, int32_t x, int32_t y, const std::string &text, uint8_t font,
                int &firstindex)
{
    firstindex = 0;
    Tobjectrecord *previous = nullptr;
    for (size_t at = 0; at < text.size(); at += 10) {
        Tobjectrecord *o = appendobject(cv, r);
        if (!o) return;
        o->typ = oktext;
        o->text.font = font;
        o->text.text = std::string_view(text).substr(at, 10);
        if (!previous) {
            o->x = int16_t(x);
            o->y = y;
            o->text.tatt = 2;
            firstindex = r.nobj;
        } else {
            o->text.tatt = 130;
            previous->text.link = r.nobj;
        }
        previous = o;
    }
}

void addtitleandcomposer(Tabcconversion &cv, Tstaverecord &r)
{
    const std::string &title = cv.reader.infofields[abcT];
    int32_t below = 10;
    if (!title.empty()) {
        int32_t h = 0;
        measure(cv, title, 1, cv.titlewidth, h);
        cv.titletext = title;
        addabctext(cv, r, 0, below, title, 1, cv.titleobject);
        cv.fonts[1].used = true;
        below += h + 4;
    }
    // Subtitles under the title, in the composer's font.
    cv.subtitleobjects.clear();
    for (const std::string &subtitle : cv.reader.subtitles) {
        if (subtitle.empty()) continue;
        int32_t w = 0, h = 0, object = 0;
        measure(cv, subtitle, 2, w, h);
        if (below + h > r.sy - 40) break;
        addabctext(cv, r, 0, below, subtitle, 2, object);
        if (object) cv.subtitleobjects.emplace_back(object, w);
        cv.fonts[2].used = true;
        below += h + 2;
    }
    cv.titlebottom = below;
    // Each composer line at the right; their height is settled once the
    // stave's marks above are known.
    cv.composerobjects.clear();
    for (const std::string &composer : cv.reader.composers) {
        int32_t w = 0, h = 0, object = 0;
        measure(cv, composer, 2, w, h);
        addabctext(cv, r, 0, r.sy - h - 40, composer, 2, object);
        if (object) cv.composerobjects.push_back({object, w, h});
        cv.fonts[2].used = true;
    }
    cv.fonts[3].used = true;
}

// r is a fresh record.
// How far down the title and every subtitle reach above stave 1.
int32_t headingsbottom(const Tabcconversion &cv)
{
    int32_t below = 10, w = 0, h = 0;
    if (!cv.reader.infofields[abcT].empty()) {
        measure(cv, cv.reader.infofields[abcT], 1, w, h);
        below += h + 4;
    }
    for (const std::string &subtitle : cv.reader.subtitles) {
        if (subtitle.empty()) continue;
        measure(cv, subtitle, 2, w, h);
        below += h + 2;
    }
    return below;
}

void startabcstave(Tabcconversion &cv, Tstaverecord &r, int n, bool showmeter)
{
    r.minx = 25;
    cv.stavey += 112;
    // Stave 1 stands low enough for every subtitle above it.
    if (n == 1) cv.stavey = std::max(cv.stavey, headingsbottom(cv) + 40);
    r.sy = cv.stavey;
    r.pagen = 1;
    // A clef's octave sign is drawn only; the stave sounds where it says, as
    // a tenor stave in treble clef does by its transposition.
    const Tabcclef &opening = cv.reader.linestartclef;
    r.xpose = int8_t(opening.dn8 ? -12 : opening.up8 ? 12 : 0);
    if (Tobjectrecord *clef = appendobject(cv, r)) {
        setclef(cv, *clef, opening);
        clef->x = int16_t(r.minx + 20);
        clef->y = r.sy;
    }
    cv.runningx = r.minx + 20;
    if (Tobjectrecord *key = appendobject(cv, r)) {
        key->typ = okkeysig;
        key->y = r.sy;
        key->x = int16_t(cv.runningx + neatengap(ncopeningclef, ncopeningkey, 1) + symbolwidth(3));
        key->keysig.ks = cv.reader.linestartkey;
        key->keysig.nat = false;
        cv.runningx = key->x + keywidthof(cv.reader.linestartkey);
    }
    if (showmeter && cv.reader.linestartnumerator > 0) {
        if (Tobjectrecord *time = appendobject(cv, r)) {
            // After the key signature with the layout's opening gap; the
            // music starts after the time signature's ink.
            const int32_t keyleft = glyphboxes[cv.reader.linestartkey < 1 ? 44 : 46].left;
            const int32_t keyx = cv.runningx - keywidthof(cv.reader.linestartkey);
            time->typ = oktimesig;
            time->y = r.sy;
            time->x = int16_t(keyx + signedkeywidth(cv.reader.linestartkey) + keyleft - glyphboxes[12].left - 3 +
                              neatengap(ncopeningkey, ncopeningtime, 1));
            time->timesig = cv.reader.linestartmeter;
            cv.reader.metershown = cv.reader.linestartmeter;
            cv.runningx = time->x + (glyphboxes[12].right - 20) + neatengap(ncopeningtime, ncnote, 1) - cv.notespacing;
        }
    }
    cv.lastbarx = cv.endingstartx = cv.runningx;
    cv.endingclose = 0;
    cv.annotationright = INT32_MIN;
    cv.endingbrackets.clear();
    if (n == 1) addtitleandcomposer(cv, r);
}

bool isoverlay(const std::vector<uint8_t> &parts, int k) { return size_t(k) < parts.size() && parts[size_t(k)] >= 2; }

// The notes (not rests) of the stave by their x and voice (an overlay's
// notes apart from the line's own), each chord's in the order of its objects.
class Tchordsbyx {
public:
    Tchordsbyx(const Tstaverecord &r, const std::vector<uint8_t> &parts) : parts_(parts)
    {
        std::vector<std::pair<int64_t, int>> notes;
        notes.reserve(r.nobj);
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == oknote && !o.note.rest) notes.push_back({key(o.x, k), k});
        }
        std::sort(notes.begin(), notes.end());
        keys_.reserve(notes.size());
        objects_.reserve(notes.size());
        for (const auto &[x, k] : notes) {
            keys_.push_back(x);
            objects_.push_back(k);
        }
    }
    // The chord of note k.
    std::span<const int> at(const Tstaverecord &r, int k) const
    {
        const auto [from, to] = std::equal_range(keys_.begin(), keys_.end(), key(r.objects[k].x, k));
        return {objects_.data() + (from - keys_.begin()), size_t(to - from)};
    }
    // Each chord in turn, from the left.
    template <class F> void each(F &&f) const
    {
        for (size_t i = 0; i < keys_.size();) {
            size_t j = i;
            while (j < keys_.size() && keys_[j] == keys_[i]) ++j;
            f(std::span<const int>(objects_.data() + i, j - i));
            i = j;
        }
    }

private:
    int64_t key(int32_t x, int k) const { return int64_t(x) * 2 + (isoverlay(parts_, k) ? 1 : 0); }
    const std::vector<uint8_t> &parts_;
    std::vector<int64_t> keys_;
    std::vector<int> objects_;
};

// The note of a chord that holds its beam links: its first, until the
// links go to the note at the stem's end.
int abcbeamholder(const Tstaverecord &r, std::span<const int> chord)
{
    for (int c : chord)
        if (r.objects[c].note.b_lf || r.objects[c].note.b_rt) return c;
    return chord.front();
}

// Each beamed chord's links on the note at its stem's end, which draws the
// stem and the beam; a layout that only measures the chord leaves them where
// they are.
void linkabcstemends(Tstaverecord &r, const Tchordsbyx &byx)
{
    byx.each([&r](std::span<const int> chord) {
        if (chord.size() < 2) return;
        const int holder = abcbeamholder(r, chord);
        Tnotedata &from = r.objects[holder].note;
        if (!from.b_lf && !from.b_rt) return;
        int end = holder;
        for (int c : chord) {
            const Tnotedata &n = r.objects[c].note;
            if (n.nsize == r.objects[holder].note.nsize && (from.s == 0 ? n.p > r.objects[end].note.p : n.p < r.objects[end].note.p))
                end = c;
        }
        if (end == holder) return;
        Tnotedata &to = r.objects[end].note;
        to.b_lf = from.b_lf;
        to.b_rt = from.b_rt;
        if (to.b_lf) r.objects[to.b_lf].note.b_rt = uint8_t(end);
        if (to.b_rt) r.objects[to.b_rt].note.b_lf = uint8_t(end);
        from.b_lf = from.b_rt = 0;
    });
}

void setabcstems(Tstaverecord &r, const std::vector<uint8_t> &parts)
{
    const Tchordsbyx byx(r, parts);
    std::vector<int> group, concerned;
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || o.note.rest || o.note.b_rt) continue;
        // The chord's note that holds its beam links speaks for it.
        if (abcbeamholder(r, byx.at(r, k)) != k) continue;
        group.clear();
        Tobjectset seen;
        for (int g = k; g >= 1 && g <= r.nobj && !seen.test(size_t(g)); g = r.objects[g].note.b_lf) {
            if (r.objects[g].typ != oknote) break;
            seen.set(size_t(g));
            group.push_back(g);
            if (!r.objects[g].note.b_lf) break;
        }
        // Every note of the group's chords counts.
        concerned.clear();
        for (int g : group) {
            const std::span<const int> chord = byx.at(r, g);
            concerned.insert(concerned.end(), chord.begin(), chord.end());
        }
        int h = INT_MIN, l = INT_MAX, above = 0, belowcount = 0;
        for (int c : concerned) {
            const int p = r.objects[c].note.p;
            h = std::max(h, p);
            l = std::min(l, p);
            if (p > 0) ++above;
            if (p < 0) ++belowcount;
        }
        uint8_t stem;
        // Grace notes stand stem up, whatever their pitch.
        if (o.note.nsize == 1)
            stem = 0;
        else if (group.size() >= 3 && above != belowcount)
            stem = above > belowcount ? 1 : 0;
        else
            stem = h >= -l ? 1 : 0;
        // Under an overlay the line's own voice stands stem up, the overlay stem down.
        if (size_t(k) < parts.size() && parts[size_t(k)]) stem = parts[size_t(k)] >= 2 ? 1 : 0;
        for (int g : group) {
            for (int c : byx.at(r, g)) r.objects[c].note.s = stem;
            r.objects[g].note.s = stem;
        }
    }
    linkabcstemends(r, byx);
    // A unison in a chord ("[cc]") is two notes: the second stands as a
    // voice of its own with the other stem, since a score holds no two notes
    // of one place and stem at one x.
    byx.each([&r](std::span<const int> chord) {
        for (size_t a = 0; a < chord.size(); ++a)
            for (size_t b = a + 1; b < chord.size(); ++b) {
                Tnotedata &first = r.objects[chord[a]].note, &second = r.objects[chord[b]].note;
                if (first.p != second.p || first.s != second.s || first.nsize != second.nsize) continue;
                Tnotedata &other = (second.b_lf || second.b_rt) ? first : second;
                if (other.b_lf || other.b_rt) continue;
                other.s = uint8_t(1 - other.s);
            }
    });
    // Ties and slurs lie on the heads' side, away from the stems and their
    // beams: under only when the stems at both ends are up.
    for (int k = 1; k <= r.nobj; ++k) {
        Tnotedata &n = r.objects[k].note;
        if (r.objects[k].typ != oknote || n.rest || n.t_lf == 0) continue;
        const bool fromnote = n.t_lf <= r.nobj && r.objects[n.t_lf].typ == oknote;
        n.t_ov = !(n.s == 0 && (!fromnote || r.objects[n.t_lf].note.s == 0));
    }
}

// A staccato written on any note of a chord is the chord's: every note
// carries it, as a chord entered in the editor does, so that the dot shows
// at whichever head the stems leave free.
void spreadabcstaccato(Tstaverecord &r, const std::vector<uint8_t> &parts)
{
    const Tchordsbyx byx(r, parts);
    byx.each([&r](std::span<const int> chord) {
        uint8_t stac = 0;
        for (int c : chord) stac = std::max(stac, r.objects[c].note.stac);
        if (stac)
            for (int c : chord) r.objects[c].note.stac = stac;
    });
}

void placeabcsymbols(Tstaverecord &r)
{
    for (int k = 1; k <= r.nobj; ++k) {
        Tobjectrecord &o = r.objects[k];
        if (o.typ != oksymbol || (o.sy >= 190 && o.sy <= 199) || (o.sy >= 169 && o.sy <= 178)) continue;
        const Tobjectset chord = notesatx(r, o.x + symbolglyphcentre(o.sy).x());
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (int c = 1; c <= r.nobj; ++c) {
            if (!chord.test(size_t(c))) continue;
            const Tobjectrecord &n = r.objects[c];
            const bool up = n.note.s == 0;
            top = std::min(top, n.y - (up ? 40 : 30));
            bottom = std::max(bottom, n.y + (up ? 30 : 40));
        }
        const QRect rect = symbolglyphbounds(o.sy);
        if (o.y < r.sy)
            o.y = std::min(r.sy - 32, top) - rect.bottom() + 10;
        else
            o.y = std::max(r.sy + 32, bottom) + rect.top() - 10;
    }
}

// The event whose barline ends the ending that begins after event from: the
// first barline that is double, a repeat's or the next ending's; without
// one on the line, a first ending reaches the line's last barline, a later
// one its bar's. 0 when no barline follows on the line.
int endingcloses(const Tabcconversion &cv, int from, uint8_t ending)
{
    int plain = 0, last = 0;
    for (int j = from + 1; j <= cv.reader.eventcount; ++j) {
        const Tabcevent &e = cv.reader.events[size_t(j)];
        if (e.barafter == abcnobar) continue;
        if (e.barafter != 0 || e.ending) return j;
        if (!plain) plain = j;
        last = j;
    }
    return ending == 1 ? last : plain;
}

void addabcbarline(Tabcconversion &cv, Tstaverecord &r, const Tabcevent &e)
{
    const int at = int(&e - cv.reader.events.data());
    // An ending carried from the line before ends on this line.
    if (cv.pendingending && !cv.endingclose) cv.endingclose = endingcloses(cv, 0, cv.pendingending);
    if (cv.pendingending && at == cv.endingclose) {
        setabcstems(r, cv.parts);
        if (Tobjectrecord *line = appendobject(cv, r)) {
            line->typ = okline;
            line->x = int16_t(cv.endingstartx + 2);
            line->y = highestnotepoint(r, cv.endingstartx, cv.runningx) - 10;
            // To the barline, which stands further right after a repeat's dots.
            const int32_t barx = cv.runningx + cv.notespacing + (e.barafter == 3 || e.barafter == 4 ? 8 : 0);
            line->line.relx = int16_t(barx - line->x - 2);
            line->line.rely = 0;
            line->line.ldep = 1;
            line->line.ltyp = 0;
            line->line.leg = 15;
            line->line.legdir = 1;
            line->line.wend = cv.pendingending == 1 ? 6 : 2;
            const int32_t liney = line->y;
            const int lineobject = r.nobj;
            if (Tobjectrecord *digit = appendobject(cv, r)) {
                digit->typ = oksymbol;
                digit->x = int16_t(cv.endingstartx + 10);
                digit->y = liney + 10;
                digit->sy = uint8_t(190 + cv.pendingending);
                cv.endingbrackets.emplace_back(lineobject, r.nobj);
            }
        }
        cv.pendingending = 0;
        cv.endingclose = 0;
    }
    cv.runningx += cv.notespacing + (e.barafter == 3 || e.barafter == 4 ? 8 : 0);
    if (Tobjectrecord *bar = appendobject(cv, r)) {
        bar->typ = okbarline;
        bar->x = int16_t(cv.runningx);
        bar->y = r.sy;
        bar->barline.btyp = e.barafter;
    }
    if (e.ending) {
        cv.pendingending = e.ending;
        cv.endingstartx = cv.runningx;
        cv.endingclose = endingcloses(cv, at, e.ending);
    }
    cv.lastbarx = cv.runningx;
}

// Room an accidental takes before its note. A quarter-tone sign is as wide
// as the sign it is drawn from: the quarter flat a flat, the three-quarter
// flat a double flat, the sharps a sharp.
int abcaccidentalwidth(int accidental)
{
    static constexpr int widths[9] = {15, 10, 15, 10, 10, 10, 12, 10, 10};
    return widths[std::clamp(accidental, -4, 4) + 4];
}

void addabcaccidental(Tabcconversion &cv, Tstaverecord &r, const Tabcevent &e)
{
    // A further note of a chord keeps the chord's x: its accidental takes no room.
    if (e.chordstate != 2) cv.runningx += abcaccidentalwidth(e.accidental);
    Tobjectrecord *o = appendobject(cv, r);
    if (!o) return;
    const int p = staveposition(cv, e);
    o->typ = okaccidental;
    o->x = int16_t(cv.runningx + (e.chordstate != 2 ? cv.notespacing : 0));
    o->acc.ap = int8_t(p);
    o->acc.atyp = int8_t(e.accidental);
    // Its glyph, as note entry gives it: the layout measures the sign by it.
    o->sy = accidentalcodeglyph(int8_t(e.accidental));
    o->y = r.sy - 4 * p;
}

int previousnote(const Tstaverecord &r, bool grace)
{
    for (int k = r.nobj; k >= 1; --k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == oknote && !o.note.rest && (grace || o.note.nsize != 1)) return k;
    }
    return 0;
}

// The running x moved on, when needed, so that event i (a note or rest
// with the further notes of its chord) stands clear of the note, rest or
// barline before it: heads, dots, flags and accidentals 3 units apart, as
// the layout measures them.
int32_t clearabcevent(Tabcconversion &cv, Tstaverecord &r, int i)
{
    const Tabcevent &e = cv.reader.events[size_t(i)];
    int32_t x = cv.runningx + (e.accidental != abcnoaccidental ? abcaccidentalwidth(e.accidental) : 0);
    const int prev = previousnote(r, e.grace);
    if (prev && e.chordstate == 0) {
        static constexpr int dotspace[4] = {0, 10, 13, 17};
        x += dotspace[r.objects[prev].note.dots & 3];
        if (r.objects[prev].note.nsize == 1) x -= 5;
    }
    x += cv.notespacing;
    int32_t need = 0;
    uint8_t duration = 0;
    int accidentals = 0;
    for (int j = i; j <= cv.reader.eventcount; ++j) {
        const Tabcevent &c = cv.reader.events[size_t(j)];
        if (c.letter == 0 || (j > i && c.chordstate != 2)) break;
        Tnotedata n{};
        n.rest = c.letter == 'Z';
        n.nsize = c.grace ? 1 : 0;
        abcduration(c.defaultduration, c.lengthnum, c.lengthden, n.d, n.dots);
        if (j == i) duration = n.d;
        need = std::max(need, x - noteleftat(n, x));
        if (c.accidental != abcnoaccidental && !n.rest) ++accidentals;
        if (e.chordstate == 0) break;
    }
    // A chord's accidentals stand side by side, a column each at most.
    if (accidentals) need = std::max(need, accidentalreach + 10 * (accidentals - 1));
    int32_t reach = INT32_MIN;
    int last = 0;
    for (int k = r.nobj; k >= 1 && !last; --k)
        if (r.objects[k].typ == oknote || r.objects[k].typ == okbarline) last = k;
    if (!last) return x;
    const Tobjectrecord &before = r.objects[last];
    if (before.typ == okbarline) {
        reach = before.x + (before.barline.btyp == 2 || before.barline.btyp == 4 ? 13 : 1);
    } else {
        // One per object at most: no room to ask for an event at a time.
        std::array<int, objectslots> positions;
        size_t heads = 0;
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != oknote || o.x != before.x) continue;
            Tnotedata n = o.note;
            // A note the new one will beam to shows no flag.
            if (e.joined && e.letter != 'Z' && !n.rest && n.d > 3 && duration > 3) n.b_rt = 1;
            reach = std::max(reach, noterightat(n, o.x));
            if (!n.rest) positions[heads++] = n.p;
        }
        // A chord holding a second has a head on the far side of its stem.
        std::sort(positions.begin(), positions.begin() + std::ptrdiff_t(heads));
        for (size_t p = 1; p < heads; ++p)
            if (positions[p] - positions[p - 1] == 1) {
                reach += 9;
                break;
            }
    }
    constexpr int32_t apart = 3;
    if (reach != INT32_MIN && x - need < reach + apart) {
        cv.runningx += reach + apart - (x - need);
        x = reach + apart + need;
    }
    return x;
}

// The reader leaves a rest's annotation to the note after it as well: it
// is written once, at the rest.
bool annotationshown(const Tabcconversion &cv, int i)
{
    const Tabcevent &e = cv.reader.events[size_t(i)];
    if (e.annotation.empty()) return false;
    for (int j = i - 1; j >= 1; --j) {
        const Tabcevent &b = cv.reader.events[size_t(j)];
        if (b.letter == 0) continue;
        return !(b.letter == 'Z' && std::string(b.annotation) == std::string(e.annotation));
    }
    return true;
}

// A chord name's text and width, its placement character taken off.
std::string annotationtext(const Tabcconversion &cv, const Tabcevent &e, char &place, int32_t &w, int32_t &h)
{
    std::string text = e.annotation;
    place = 0;
    if (!text.empty() && std::string_view("<>@^_").find(text[0]) != std::string_view::npos) {
        place = text[0];
        text.erase(0, 1);
    }
    // A tab or other control character reads as a blank.
    std::replace_if(text.begin(), text.end(), [](char c) { return uint8_t(c) < 32; }, ' ');
    measure(cv, text, 3, w, h);
    return text;
}

// A curve through three anchors clear of the heads.
void addcurve(Tabcconversion &cv, Tstaverecord &r, const std::array<std::pair<int32_t, int32_t>, 3> &points)
{
    if (r.nobj + 3 >= maxobjects) return;
    const int first = r.nobj + 1;
    for (int i = 0; i < 3; ++i) {
        Tobjectrecord *o = appendobject(cv, r);
        if (!o) return;
        o->typ = okcurve;
        o->x = int16_t(points[size_t(i)].first);
        o->y = points[size_t(i)].second;
        o->curve.cdep = 2;
        o->curve.cgrad = 90;
        o->curve.c_lf = uint8_t(i > 0 ? first + i - 1 : 0);
        o->curve.c_rt = uint8_t(i < 2 ? first + i + 1 : 0);
    }
}

using Tcurvepoints = std::array<std::pair<int32_t, int32_t>, 3>;

// How far past the straight line between a curve's ends (x0, y0) and
// (x1, y1) its middle anchor goes, under or over, so that the curve passes
// the heads, and the stems that point its way, of the notes between; at
// least `least`. The curve is taken as a parabola through its anchors.
double curvelift(const Tstaverecord &r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool under, double least)
{
    const int sign = under ? 1 : -1;
    double lift = least;
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || o.x <= std::min(x0, x1) || o.x >= std::max(x0, x1) || x0 == x1) continue;
        const double u = std::clamp(double(o.x - x0) / double(x1 - x0), 0.15, 0.85);
        const double line = y0 + (y1 - y0) * u;
        const bool stemside = !o.note.rest && (under ? o.note.s == 1 : o.note.s == 0);
        const int32_t ink = o.y + sign * (stemside ? 38 : 14);
        lift = std::max(lift, sign * (ink - line) / (4 * u * (1 - u)));
    }
    return lift;
}

// A slur as a curve of its own lies on the heads' side, as ties and slurs
// held by links do: under only when the stems at both ends are up. An end
// whose stem points to that side starts past the stem's end and its beam.
Tcurvepoints slurcurvepoints(const Tstaverecord &r, int a, int b)
{
    const Tobjectrecord &from = r.objects[a], &to = r.objects[b];
    const bool under = from.note.s == 0 && to.note.s == 0;
    const auto endy = [under](const Tobjectrecord &o) {
        const bool stemside = !under && o.note.s == 0;
        return o.y + (under ? 16 : stemside ? -38 : -16);
    };
    const int32_t fromy = endy(from), toy = endy(to);
    const double mean = (fromy + toy) / 2.0;
    const double outer = under ? std::max(double(std::max(fromy, toy) + 10), mean + curvelift(r, from.x, fromy, to.x, toy, true, 10))
                               : std::min(double(std::min(fromy, toy) - 10), mean - curvelift(r, from.x, fromy, to.x, toy, false, 10));
    return {{{from.x, fromy}, {(from.x + to.x) / 2, int32_t(std::lround(outer))}, {to.x, toy}}};
}

// The half of a slur that runs on from note a to the stave's end (toend),
// or comes in from its start to note a: on its head's side.
Tcurvepoints slurhalfpoints(const Tstaverecord &r, int a, bool toend)
{
    const Tobjectrecord &note = r.objects[a];
    int32_t other = note.x;
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote && !(toend && o.typ == okbarline)) continue;
        other = toend ? std::max<int32_t>(other, o.x) : std::min<int32_t>(other, o.x);
    }
    other = toend ? std::max(other + 4, note.x + 24) : std::min(other - 16, note.x - 24);
    const bool under = note.note.s == 0;
    const int sign = under ? 1 : -1;
    const int32_t y = note.y + sign * 16;
    // The free end stands as far out as the heads between reach, so the
    // curve runs along them rather than arching up from its note.
    int32_t far = y;
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == oknote && !o.note.rest && o.x > std::min<int32_t>(note.x, other) && o.x < std::max<int32_t>(note.x, other))
            far = sign * (o.y + sign * 14 - far) > 0 ? o.y + sign * 14 : far;
    }
    const double lift = curvelift(r, note.x, y, other, far, under, 10);
    const int32_t outer = (y + far) / 2 + int32_t(std::lround(sign * lift));
    const std::pair<int32_t, int32_t> here{note.x, y}, there{other, far};
    return {{toend ? here : there, {(note.x + other) / 2, outer}, toend ? there : here}};
}

void addslurcurve(Tabcconversion &cv, Tstaverecord &r, int a, int b)
{
    cv.slurcurves.push_back({r.nobj + 1, a, b, false});
    addcurve(cv, r, slurcurvepoints(r, a, b));
}

void addslurhalf(Tabcconversion &cv, Tstaverecord &r, int a, bool toend)
{
    cv.slurcurves.push_back({r.nobj + 1, a, 0, toend});
    addcurve(cv, r, slurhalfpoints(r, a, toend));
}

// The stave's slur curves laid again once its stems are set.
void placeabcslurcurves(Tabcconversion &cv, Tstaverecord &r)
{
    for (const Tabcconversion::Tslurcurve &c : cv.slurcurves) {
        if (c.first < 1 || c.first + 2 > r.nobj || r.objects[c.first].typ != okcurve) continue;
        const Tcurvepoints points = c.b ? slurcurvepoints(r, c.a, c.b) : slurhalfpoints(r, c.a, c.toend);
        for (int i = 0; i < 3; ++i) {
            r.objects[c.first + i].x = int16_t(points[size_t(i)].first);
            r.objects[c.first + i].y = points[size_t(i)].second;
        }
    }
    cv.slurcurves.clear();
}

// The slur from the note of event opening to the note just made.
void addabcslur(Tabcconversion &cv, Tstaverecord &r, const Tabcevent &e, int opening)
{
    if (opening < 1 || opening > cv.reader.eventcount) return;
    const Tabcevent &start = cv.reader.events[size_t(opening)];
    if (&start == &e || !start.object || start.letter == 0 || start.letter == 'Z') return;
    const Tobjectrecord &from = r.objects[start.object];
    const Tnotedata &n = r.objects[e.object].note;
    // A note has one link each way: when a tie or another slur holds it,
    // the slur becomes a curve of its own; so does a slur between two notes
    // of one pitch, which a link would make sound as one tied note.
    const bool taken = from.typ == oknote && (from.note.t_rt != 0 || n.t_lf != 0);
    const bool samepitch = from.typ == oknote && start.letter == e.letter && start.octave == e.octave;
    if (taken || samepitch) addslurcurve(cv, r, start.object, e.object);
    else linknotes(r, start.object, e.object);
}

void addabcnoteobject(Tabcconversion &cv, Tstaverecord &r, Tabcevent &e, int tiesource)
{
    const bool isnote = e.letter != 0;
    int prev = isnote ? previousnote(r, e.grace) : 0;
    if (prev && e.chordstate == 0) {
        static constexpr int dotspace[4] = {0, 10, 13, 17};
        cv.runningx += dotspace[r.objects[prev].note.dots & 3];
        if (r.objects[prev].note.nsize == 1) cv.runningx -= 5;
    }
    if (!isnote && e.clefchange) {
        Tobjectrecord *c = appendobject(cv, r);
        if (!c) return;
        e.object = r.nobj;
        cv.runningx += cv.notespacing;
        setclef(cv, *c, e.newclef);
        c->x = int16_t(cv.runningx);
        c->y = r.sy;
        cv.runningx += symbolwidth(3);
        if (!e.keychange) return;
    }
    Tobjectrecord *o = appendobject(cv, r);
    if (!o) return;
    e.object = r.nobj;
    if (e.chordstate != 2) cv.runningx += cv.notespacing;
    o->x = int16_t(cv.runningx);
    if (!isnote && !e.keychange) {
        // A metre change keeps its figures clear of the stem before it.
        cv.runningx += 6;
        o->x = int16_t(cv.runningx);
        o->typ = oktimesig;
        o->y = r.sy;
        o->timesig = e.newmeter;
        cv.runningx += 6;
        return;
    }
    if (e.keychange) {
        int previous = 0;
        for (int k = r.nobj - 1; k >= 1; --k)
            if (r.objects[k].typ == okkeysig) {
                previous = r.objects[k].keysig.ks;
                break;
            }
        o->typ = okkeysig;
        o->x = int16_t(cv.runningx + 20);
        o->y = r.sy;
        o->keysig.ks = e.newkey;
        // A change to no sharps or flats shows a natural for each sign
        // before: the music goes on after them.
        const int32_t ink = e.newkey == 0 && previous != 0 ? symbolwidth(44) + 8 * std::abs(previous) - 5
                                                            : keywidthof(e.newkey);
        const int32_t right = o->x - 20 + glyphboxes[46].left + ink;
        cv.runningx = std::max(cv.runningx + keywidthof(e.newkey), right + 8 - cv.notespacing);
        return;
    }
    if (e.barrest && e.lengthnum >= 2 * e.lengthden) {
        // Bars of rest: the sign over the bar, its count in figures above,
        // which opening the score reads as the count.
        const int bars = e.lengthnum / std::max<int>(1, e.lengthden);
        o->typ = oksymbol;
        o->sy = multirestsymbol;
        o->x = int16_t(cv.runningx + symbolwidth(multirestsymbol) / 2);
        o->y = r.sy;
        cv.runningx += symbolwidth(multirestsymbol);
        for (int rest = bars; rest > 0; rest /= 10)
            if (Tobjectrecord *figure = appendobject(cv, r)) {
                figure->typ = oksymbol;
                figure->sy = uint8_t(8 + rest % 10);
                figure->x = int16_t(r.objects[e.object].x);
                figure->y = r.sy - 20;
            }
        return;
    }
    initobjectkind(*o, oknote);
    o->x = int16_t(cv.runningx);
    Tnotedata &n = o->note;
    n.rest = e.letter == 'Z';
    n.p = int8_t(std::clamp(staveposition(cv, e), -128, 127));
    o->y = r.sy - 4 * n.p;
    n.nsize = e.grace ? 1 : 0;
    n.stac = e.staccato ? 1 : 0;
    n.dm = e.tuplet;
    if (tiesource) linknotes(r, tiesource, e.object);
    abcduration(e.defaultduration, e.lengthnum, e.lengthden, n.d, n.dots);
    // A grace note is small and short whatever the unit length: an eighth
    // at most, with its flag.
    if (e.grace && n.d < 4) {
        n.d = 4;
        n.dots = 0;
    }
    // One bar of rest is the whole rest.
    if (e.barrest) {
        n.d = 1;
        n.dots = 0;
    }
    n.s = 0;
    // Further notes of a chord share the first one's place: no beam between them.
    if (e.joined && prev && e.chordstate != 2) {
        // The beam joins the first notes of chords: a chord's links stay on one note.
        int from = prev;
        for (int k = 1; k < prev && from == prev; ++k)
            if (r.objects[k].typ == oknote && !r.objects[k].note.rest && r.objects[k].x == r.objects[prev].x &&
                isoverlay(cv.parts, k) == isoverlay(cv.parts, prev))
                from = k;
        prev = from;
        Tnotedata &pn = r.objects[prev].note;
        if (n.d > 3 && pn.d > 3 && !n.rest && (!e.grace || pn.nsize == 1)) {
            n.b_lf = uint8_t(prev);
            pn.b_rt = e.object;
        }
    }
    if (n.rest) return;
    // The inner of two slurs that end together first: it lies nearer the notes.
    addabcslur(cv, r, e, e.slurstart);
    addabcslur(cv, r, e, e.slurouter);
    for (int k = 0; k < e.slursin; ++k) addslurhalf(cv, r, e.object, false);
}

void addabcsymbol(Tabcconversion &cv, Tstaverecord &r, const Tabcevent &e, uint8_t symbol)
{
    Tobjectrecord *o = appendobject(cv, r);
    if (!o) return;
    o->typ = oksymbol;
    o->sy = symbol;
    o->x = int16_t(cv.runningx - symbolglyphcentre(symbol).x());
    const int32_t notey = e.object ? r.objects[e.object].y : r.sy;
    o->y = std::min(notey - 28, r.sy - 28);
}

void addabcannotation(Tabcconversion &cv, Tstaverecord &r, const Tabcevent &e)
{
    char place = 0;
    int32_t w = 0, h = 0;
    const std::string text = annotationtext(cv, e, place, w, h);
    Tobjectrecord *o = appendobject(cv, r);
    if (!o) return;
    o->typ = oktext;
    o->text.font = 3;
    o->text.tatt = place ? 0 : 4;
    o->text.text = text;
    int32_t x = cv.runningx - w / 2;
    if (place == '<') x -= w / 2;
    if (place == '>') x += 10;
    o->x = int16_t(x);
    const int32_t y0 = r.sy - 4 * staveposition(cv, e);
    o->y = place == '_' ? std::max(r.sy, y0) + 30 : std::min(r.sy, y0) - h - 30;
    if (place != '_') cv.annotationright = x + w;
}

// A chord name above the stave: not placed by its writer ('^' and the like).
bool ischordname(const Tstaverecord &r, const Tobjectrecord &t)
{
    return t.typ == oktext && t.text.font == 3 && (t.text.tatt & 4) && t.y < r.sy;
}

// The ink of a symbol above the stave; an ending's number goes with its
// bracket, above the chord names.
bool symbolabove(const Tstaverecord &r, const Tobjectrecord &o, QRect &ink)
{
    if (o.typ != oksymbol || (o.sy >= 190 && o.sy <= 199)) return false;
    ink = symbolglyphbounds(o.sy).translated(o.x, o.y);
    return ink.top() < r.sy;
}

// Chord names clear of the heads, stems and signs under them, now that the
// stems are known and the signs placed.
void placeabcannotations(const Tabcconversion &cv, Tstaverecord &r)
{
    constexpr int32_t apart = 4;
    for (int k = 1; k <= r.nobj; ++k) {
        Tobjectrecord &t = r.objects[k];
        if (!ischordname(r, t)) continue;
        int32_t w = 0, h = 0;
        measure(cv, t.text.text, 3, w, h);
        for (int j = 1; j <= r.nobj; ++j) {
            const Tobjectrecord &n = r.objects[j];
            QRect ink;
            if (n.typ == oknote && !n.note.rest && n.x + 8 >= t.x && n.x - 8 <= t.x + w) {
                const int32_t top = n.y - (n.note.s == 0 ? 38 : 8);
                t.y = std::min(t.y, top - h - apart);
            } else if (symbolabove(r, n, ink) && ink.right() + apart >= t.x && ink.left() - apart <= t.x + w) {
                t.y = std::min<int32_t>(t.y, ink.top() - h - apart);
            }
        }
    }
}

// An ending's bracket above the chord names and signs it spans: its line
// over them all, its number and legs over those under them. The neaten
// moves things sideways later: what stands near counts too.
void placeabcendings(Tabcconversion &cv, Tstaverecord &r)
{
    constexpr int32_t apart = 4, beside = 15;
    for (auto [lineobject, digitobject] : cv.endingbrackets) {
        Tobjectrecord &line = r.objects[lineobject];
        Tobjectrecord &digit = r.objects[digitobject];
        const QRect number = symbolglyphbounds(digit.sy).translated(digit.x, digit.y - line.y);
        const int32_t x1 = line.x, x2 = line.x + line.line.relx;
        const auto near = [](int32_t l, int32_t r, int32_t from, int32_t to) {
            return r >= from - beside && l <= to + beside;
        };
        int32_t y = line.y;
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            QRect ink;
            int32_t top = 0, l = 0, rt = 0;
            if (ischordname(r, o)) {
                int32_t w = 0, h = 0;
                measure(cv, o.text.text, 3, w, h);
                top = o.y;
                l = o.x;
                rt = o.x + w;
            } else if (symbolabove(r, o, ink)) {
                top = ink.top();
                l = ink.left();
                rt = ink.right();
            } else {
                continue;
            }
            if (!near(l, rt, x1, x2)) continue;
            int32_t below = 0;  // how far the bracket reaches down over it
            if (near(l, rt, number.left(), number.right())) below = number.bottom();
            if (((line.line.wend & 2) && near(l, rt, x1, x1)) || ((line.line.wend & 4) && near(l, rt, x2, x2)))
                below = std::max<int32_t>(below, line.line.leg);
            y = std::min(y, top - apart - below);
        }
        digit.y += y - line.y;
        line.y = y;
    }
    // A later ending stands level with the one before it on the line.
    for (size_t b = 1; b < cv.endingbrackets.size(); ++b) {
        Tobjectrecord &first = r.objects[cv.endingbrackets[b - 1].first];
        Tobjectrecord &second = r.objects[cv.endingbrackets[b].first];
        if (r.objects[cv.endingbrackets[b].second].sy <= r.objects[cv.endingbrackets[b - 1].second].sy) continue;
        const int32_t y = std::min(first.y, second.y);
        for (auto [lineobject, digitobject] : {cv.endingbrackets[b - 1], cv.endingbrackets[b]}) {
            r.objects[digitobject].y += y - r.objects[lineobject].y;
            r.objects[lineobject].y = y;
        }
    }
}

// How high and how low a stave's objects put ink, roughly (a stem is taken
// at its full length).
std::pair<int32_t, int32_t> inkextent(const Tabcconversion &cv, const Tstaverecord &r)
{
    int32_t top = r.sy - 16, bottom = r.sy + 16;
    const auto take = [&](int32_t a, int32_t b) {
        top = std::min({top, a, b});
        bottom = std::max({bottom, a, b});
    };
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        switch (o.typ) {
        case oknote: {
            const bool stem = !o.note.rest;
            take(o.y - (stem && o.note.s == 0 ? 36 : 8), o.y + (stem && o.note.s == 1 ? 36 : 8));
            break;
        }
        case oksymbol: {
            const QRect ink = symbolglyphbounds(o.sy).translated(o.x, o.y);
            take(ink.top(), ink.bottom());
            break;
        }
        case okline: {
            int32_t leg = 0;
            if (o.line.wend) leg = o.line.legdir == 1 ? o.line.leg : o.line.legdir == 2 ? -o.line.leg : 0;
            take(o.y + leg, o.y + o.line.rely + leg);
            take(o.y, o.y + o.line.rely);
            break;
        }
        case okcurve:
            take(o.y - 4, o.y + 4);
            break;
        case oktext:
            if (o.text.font == 3) {
                int32_t w = 0, h = 0;
                measure(cv, o.text.text, 3, w, h);
                take(o.y, o.y + h);
            }
            break;
        case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother:
        case okaccidental: case oknothing: case okoldtext: case oktie: case okarpeggiando: case okdynamic:
        case okhairpin: case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext:
        case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
            break;
        }
    }
    return {top, bottom};
}

// The title and the composer lines, in the import's fonts 1 and 2.
bool isabcheading(const Tobjectrecord &o)
{
    return o.typ == oktext && (o.text.font == 1 || o.text.font == 2);
}

// A bar longer than its stave stays whole: its music is drawn together
// until it ends inside the stave, where opening the score would drop the
// notes past the stave's right end. The title and composer lines are placed
// afterwards.
void fitabcstave(Tstaverecord &r)
{
    constexpr int32_t headroom = 10;  // a head's width inside the right end
    int32_t start = INT32_MAX, rightmost = INT32_MIN;
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (isabcheading(o)) continue;
        if (o.typ == oknote) start = std::min<int32_t>(start, o.x);
        rightmost = std::max<int32_t>(rightmost, o.x);
        if (o.typ == okline) rightmost = std::max<int32_t>(rightmost, o.x + o.line.relx);
    }
    const int32_t limit = r.maxx - headroom;
    if (start == INT32_MAX || rightmost <= limit || start >= limit) return;
    const double factor = double(limit - start) / double(rightmost - start);
    const auto fitted = [&](int32_t x) {
        return x <= start ? x : int32_t(start + std::lround((x - start) * factor));
    };
    for (int k = 1; k <= r.nobj; ++k) {
        Tobjectrecord &o = r.objects[k];
        if (isabcheading(o)) continue;
        const int32_t x = fitted(o.x);
        if (o.typ == okline) o.line.relx = int16_t(fitted(o.x + o.line.relx) - x);
        o.x = int16_t(x);
    }
}

// The composer lines stacked over the chord names, signs and brackets of
// the first stave, which moves down when they would reach the title.
void placeabccomposers(Tabcconversion &cv, Tstaverecord &r)
{
    constexpr int32_t apart = 4;
    int32_t bottom = std::min(r.sy - 40, inkextent(cv, r).first - apart);
    int32_t height = 0;
    for (const Tabccomposerline &c : cv.composerobjects) height += c.height;
    const int32_t shift = cv.titlebottom + apart - (bottom - height);
    if (!cv.composerobjects.empty() && shift > 0) {
        r.sy += shift;
        for (int k = 1; k <= r.nobj; ++k)
            if (!isabcheading(r.objects[k])) r.objects[k].y += shift;
        cv.stavey += shift;
        bottom += shift;
    }
    for (auto c = cv.composerobjects.rbegin(); c != cv.composerobjects.rend(); ++c) {
        bottom -= c->height;
        r.objects[c->object].y = bottom;
    }
}

// A stave whose marks above reach down to the lowest ink of the stave above
// moves down, with the staves after it. Wherever they stand: the neaten
// moves things sideways later.
void keepclearofstaveabove(Tabcconversion &cv, Tstaverecord &r, const Tstaverecord &above)
{
    constexpr int32_t apart = 4;
    const int32_t shift = inkextent(cv, above).second + apart - inkextent(cv, r).first;
    if (shift <= 0) return;
    r.sy += shift;
    for (int k = 1; k <= r.nobj; ++k) r.objects[k].y += shift;
    cv.stavey += shift;
}

// The tune's file, under the first free one of "NAME.SVQ", "NAME (2).SVQ",
// "NAME (3).SVQ" ... in the folder: a score of the user's that has the
// tune's name stays as it is. The path written.
std::string writefreefile(const std::string &stem, const std::vector<uint8_t> &bytes)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    for (int n = 1;; ++n) {
        const std::string path = stem + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".SVQ";
        const int error = platform::writenewfile(path, data);
        if (error == 0) return path;
        if (error != EEXIST || n >= 9999) throw Ebadfile(loadstr(msgabcwritefailed) + path);
    }
}

// Staves that would run past the page's usable height start a new page,
// keeping their distances; every object of a stave moves with it.
void paginateabcstaves(Tabcstaves &built, const Tpagesetup &page, double stavesize)
{
    const double usable = page.height - page.topm - page.botm - page.headm - page.footm;
    const int32_t bottom = int32_t(std::max(0.0, usable * 4 * 8 / stavesize));
    constexpr int32_t below = 50, firsty = 96;
    int32_t shift = 0;
    uint16_t pagen = 1;
    for (int s = 1; s <= built.count; ++s) {
        Tstaverecord &r = *built.staves[size_t(s)];
        int32_t low = r.sy + below;
        for (int k = 1; k <= r.nobj; ++k) low = std::max(low, r.objects[k].y + 20);
        if (s > 1 && low + shift > bottom) {
            ++pagen;
            shift = firsty - r.sy;
        }
        r.sy += shift;
        r.pagen = pagen;
        for (int k = 1; k <= r.nobj; ++k) r.objects[k].y += shift;
    }
}

// Why the last parseabc made no stave, and the line to look at.
std::string nomusicreason(const Tabcconversion &cv)
{
    const Tabcmusictrace &t = cv.reader.musictrace;
    const auto number = [](int n) { return std::to_string(n); };
    if (t.newtune) return loadstrwith(msgnewtune, {number(t.newtune)});
    if (t.emptycount) {
        std::string text = t.emptytext;
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return loadstrwith(msgnonotes, {number(t.emptyline), text});
    }
    if (t.blankend) return loadstrwith(msgblankend, {number(t.blankend)});
    if (t.keyline) return loadstrwith(msgnomusicafterkey, {number(t.keyline)});
    return loadstrwith(msgfieldsonly, {number(t.lines)});
}

std::string formatted(int number, int value)
{
    char text[512];
    std::snprintf(text, sizeof text, loadstr(number).c_str(), value);
    return text;
}

void clearconversion(Tabcconversion &cv)
{
    cv.stavey = 46;
    cv.pendingending = 0;
    cv.notespacing = 22;
    cv.losses = {};
    cv.fonts = {};
    cv.titleobject = 0;
    cv.titletext.clear();
    cv.titlewidth = cv.titlebottom = 0;
    cv.composerobjects.clear();
    cv.subtitleobjects.clear();
    cv.runningx = cv.lastbarx = 0;
    cv.stavefull = false;
    cv.tiescarried.clear();
    cv.repeatcarried = false;
    cv.clefshift = 0;
    cv.linelimit = 0;
}

// How long a stave's music lasts, in crotchets: its notes and rests, a
// chord once, grace notes not at all.
double abcstavetime(const Tstaverecord &r)
{
    double t = 0;
    int32_t lastx = INT32_MIN;
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || o.note.nsize != 0 || o.x == lastx) continue;
        lastx = o.x;
        t += noteduration(o.note, true);
    }
    return t;
}

// The last stave holds about as much music as a line above: more than three
// quarters of the time of the middle one of them.
bool lastlineasfullastheothers(const Tabcstaves &built)
{
    std::vector<double> times;
    for (int s = 1; s < built.count; ++s)
        if (const double t = abcstavetime(*built.staves[size_t(s)]); t > 0) times.push_back(t);
    if (times.empty()) return false;
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    return abcstavetime(*built.staves[size_t(built.count)]) > 0.75 * times[times.size() / 2];
}

// A tuplet's bracket and the x of its first and last notes.
struct Ttupletbracket {
    int line;
    int32_t first, last;
};

// Brackets of neighbouring tuplets, each reaching a little past its notes,
// would meet end to end: each stops short of the middle between them, never
// short of its own notes.
void separatetupletbrackets(Tstaverecord &r, std::vector<Ttupletbracket> brackets)
{
    constexpr int32_t apart = 4;
    std::sort(brackets.begin(), brackets.end(), [&r](auto &a, auto &b) { return r.objects[a.line].x < r.objects[b.line].x; });
    for (size_t b = 1; b < brackets.size(); ++b) {
        Tobjectrecord &before = r.objects[brackets[b - 1].line], &after = r.objects[brackets[b].line];
        const int32_t end = before.x + before.line.relx, finish = after.x + after.line.relx;
        if (after.x - end >= 2 * apart) continue;
        const int32_t middle = (end + after.x) / 2;
        before.line.relx = int16_t(std::max(middle - apart, brackets[b - 1].last) - before.x);
        after.x = int16_t(std::min(middle + apart, brackets[b].first));
        after.line.relx = int16_t(finish - after.x);
    }
}

// Where a note of an overlay sounding at `time` stands: under the line's
// own note of that time, else between the notes either side.
int32_t overlayxat(const Tabcconversion &cv, double time)
{
    const auto &points = cv.mainpoints;
    const auto after = std::find_if(points.begin(), points.end(), [time](const auto &p) { return p.time > time - 1e-6; });
    if (after != points.end() && std::abs(after->time - time) < 1e-6) return after->x;
    if (after == points.begin()) return after == points.end() ? cv.runningx + cv.notespacing : after->x;
    const auto &left = *(after - 1);
    if (after == points.end())
        return left.x + int32_t(std::lround(cv.notespacing * (time - left.time) / std::max(left.length, 0.125)));
    return left.x + int32_t(std::lround((after->x - left.x) * (time - left.time) / (after->time - left.time)));
}

// Event e's note made (its objects from `first` on): the line's own voice
// notes its time and x; an overlay's note moves, with its accidental, sign
// and chord name, under the note of its time, and the line's voice goes on
// from where it stood.
void timeabcevent(Tabcconversion &cv, Tstaverecord &r, const Tabcevent &e, int first, int32_t overlayx)
{
    const Tnotedata &n = r.objects[e.object].note;
    const double length = e.grace || e.chordstate == 2 ? 0 : noteduration(n, true);
    if (!e.overlay) {
        if (length > 0) cv.mainpoints.push_back({cv.linetime, length, r.objects[e.object].x, e.object});
        cv.linetime += length;
        return;
    }
    const int32_t dx = overlayx - r.objects[e.object].x;
    for (int k = first; k <= r.nobj; ++k) {
        r.objects[k].x = int16_t(r.objects[k].x + dx);
        cv.parts[size_t(k)] = 2;
    }
    cv.overlaytime += length;
    // An overlay that outlasts the line's voice keeps its bar line after it.
    cv.mainx = std::max(cv.mainx, overlayx);
    cv.runningx = cv.mainx;
}

// The note that a tie reaches event i from, 0 none: in the note or chord
// just before, the tied note of i's pitch; between two lone notes the tie
// holds whatever their pitches.
int tiesourceof(const Tabcconversion &cv, int i)
{
    const auto &events = cv.reader.events;
    const Tabcevent &e = events[size_t(i)];
    if (!e.letter || e.letter == 'Z') return 0;
    int first = i;
    while (first > 1 && events[size_t(first)].chordstate == 2) --first;
    if (first <= 1) return 0;
    int from = first - 1;
    while (from > 1 && events[size_t(from)].chordstate == 2) --from;
    const bool lone = events[size_t(first - 1)].chordstate == 0 && e.chordstate == 0;
    for (int k = from; k < first; ++k) {
        const Tabcevent &b = events[size_t(k)];
        if (!b.tie || !b.letter || b.overlay != e.overlay) continue;
        if (lone || (b.letter == e.letter && b.octave == e.octave)) return b.object;
    }
    return 0;
}

// One stave of the events now in the event list; the slurs opened at the
// events of runon run on to the next stave.
void buildabcstave(Tabcconversion &cv, Tabcstaves &built, int n, bool firstline, const std::vector<int> &runon)
{
    if (n > abcmaxstaves) {
        ++cv.losses.linesdropped;
        return;
    }
    if (firstline) cv.stavey = 46;
    const bool showmeter = firstline || !samemeter(cv.reader.linestartmeter, cv.reader.metershown);
    if (built.staves.size() <= size_t(n)) built.staves.resize(size_t(n) + 1);
    built.staves[size_t(n)] = newstaverecord();
    built.count = n;
    Tstaverecord &r = *built.staves[size_t(n)];
    cv.stavefull = false;
    startabcstave(cv, r, n, showmeter);
    // A repeat that begins where a line ends opens the next line, as it is
    // played; the line ends at a plain barline, or a repeat's end.
    if (cv.repeatcarried && (cv.reader.events[0].barafter == abcnobar || cv.reader.events[0].barafter == 0))
        cv.reader.events[0].barafter = 2;
    cv.repeatcarried = false;
    if (uint8_t &last = cv.reader.events[size_t(cv.reader.eventcount)].barafter;
        cv.reader.eventcount > 0 && (last == 2 || last == 4)) {
        last = last == 2 ? 0 : 3;
        cv.repeatcarried = true;
    }
    if (cv.reader.events[0].barafter != abcnobar) addabcbarline(cv, r, cv.reader.events[0]);
    cv.mainpoints.clear();
    cv.slurcurves.clear();
    cv.parts.assign(size_t(maxobjects) + 1, 0);
    cv.linetime = cv.barstarttime = cv.anchortime = cv.overlaytime = 0;
    cv.inoverlay = cv.longoverlay = false;
    int tuplets = 0;
    int32_t overlayx = 0;  // where the overlay's chord being read stands
    std::vector<std::pair<char, int32_t>> &carried = cv.tiescarried[cv.reader.currentvoice];
    bool reached = false;  // the line's first note or chord is passed
    for (int i = 1; i <= cv.reader.eventcount && !cv.stavefull; ++i) {
        Tabcevent &e = cv.reader.events[size_t(i)];
        const bool isnote = e.letter != 0;
        const int firstobject = r.nobj + 1;
        if (e.overlay && !cv.inoverlay) cv.mainx = cv.runningx;
        if (!e.overlay && cv.inoverlay) cv.runningx = cv.mainx;
        cv.inoverlay = e.overlay != 0;
        if (e.overlay && e.overlaystart) {
            cv.longoverlay = e.overlaystart == 2;
            cv.overlaytime = cv.longoverlay ? cv.anchortime : cv.barstarttime;
            for (const auto &point : cv.mainpoints)
                if (point.time >= cv.overlaytime - 1e-6) cv.parts[size_t(point.object)] = 1;
        }
        if (!e.overlay && e.overlayanchor) cv.anchortime = cv.linetime;
        if (e.overlay && isnote && e.chordstate != 2) overlayx = overlayxat(cv, cv.overlaytime);
        if (isnote && e.chordstate != 2 && !e.overlay) {
            const int32_t x = clearabcevent(cv, r, i);
            // Chord names above the stave keep apart: the note moves on.
            if (annotationshown(cv, i)) {
                char place = 0;
                int32_t w = 0, h = 0;
                annotationtext(cv, e, place, w, h);
                const int32_t left = x - w / 2 - (place == '<' ? w / 2 : 0) + (place == '>' ? 10 : 0);
                if (place != '_' && cv.annotationright != INT32_MIN && left < cv.annotationright + 6)
                    cv.runningx += cv.annotationright + 6 - left;
            }
        }
        if (isnote && e.accidental != abcnoaccidental) addabcaccidental(cv, r, e);
        addabcnoteobject(cv, r, e, tiesourceof(cv, i));
        if (!isnote && !e.keychange && !e.clefchange && e.object) cv.reader.metershown = e.newmeter;
        // A tie at the end of the voice's line before reaches the notes of
        // its pitch in this line's first note or chord; to another it is lost.
        if (!carried.empty() && isnote && e.object && !e.grace && !e.overlay) {
            if (e.chordstate != 2 && reached) carried.clear();
            reached = true;
            const auto same = std::find(carried.begin(), carried.end(), std::pair{e.letter, e.octave});
            if (same != carried.end() && e.letter != 'Z' && r.objects[e.object].typ == oknote)
                r.objects[e.object].note.t_lf = 255;
        }
        if (isnote && e.decoration != abcnodecoration) addabcsymbol(cv, r, e, e.decoration);
        // The symbol font has no roll of its own: the ornament '~' stands for
        // it, above the chord once.
        if (isnote && e.roll && e.chordstate != 2 && e.decoration == abcnodecoration)
            addabcsymbol(cv, r, e, rollsymbol);
        if (annotationshown(cv, i)) addabcannotation(cv, r, e);
        if (isnote && e.object && r.objects[e.object].typ == oknote)
            timeabcevent(cv, r, e, firstobject, overlayx);
        tuplets = std::max<int>(tuplets, e.tupletnumber);
        if (e.barafter != abcnobar && e.overlay) {
            // An overlay's bar line is its bar's, after the line's own voice;
            // one that runs on from "(&" meets the bar lines already drawn.
            cv.runningx = cv.mainx;
            cv.inoverlay = false;
            if (cv.longoverlay) continue;
        }
        if (e.barafter != abcnobar) {
            addabcbarline(cv, r, e);
            cv.barstarttime = cv.linetime;
        }
    }
    carried.clear();
    for (int i = cv.reader.eventcount; i >= 1; --i) {
        const Tabcevent &e = cv.reader.events[size_t(i)];
        if (e.letter == 0 || e.overlay) continue;
        if (e.tie && e.letter != 'Z' && e.object && r.objects[e.object].typ == oknote) {
            r.objects[e.object].note.t_rt = 255;
            carried.emplace_back(e.letter, e.octave);
        }
        // Every note of the line's last chord.
        if (e.chordstate != 2) break;
    }
    for (const int i : runon) {
        const Tabcevent &e = cv.reader.events[size_t(i)];
        if (i >= 1 && i <= cv.reader.eventcount && e.object && e.letter && e.letter != 'Z')
            addslurhalf(cv, r, e.object, true);
    }
    setabcstems(r, cv.parts);
    spreadabcstaccato(r, cv.parts);
    placeabcslurcurves(cv, r);
    placeabcsymbols(r);
    std::vector<Ttupletbracket> brackets;
    for (int t = 1; t <= tuplets; ++t) {
        Tobjectset set;
        int p = 0;
        for (int i = 1; i <= cv.reader.eventcount; ++i) {
            const Tabcevent &e = cv.reader.events[size_t(i)];
            if (e.tupletnumber == t && e.object) {
                set.set(e.object);
                p = e.tuplet & 255;
            }
        }
        if (!set.any()) continue;
        if (r.nobj + 2 > maxobjects) cv.stavefull = true;
        const int before = r.nobj;
        tupletmarkforgroup(r, set, uint8_t(p));
        if (r.nobj > before && r.objects[before + 1].typ == okline && r.objects[before + 1].line.ltyp == linegapped) {
            int32_t first = INT32_MAX, last = INT32_MIN;
            for (int k = 1; k <= before; ++k)
                if (set[k]) {
                    first = std::min<int32_t>(first, r.objects[k].x);
                    last = std::max<int32_t>(last, r.objects[k].x);
                }
            brackets.push_back({before + 1, first, last});
        }
    }
    separatetupletbrackets(r, brackets);
    placeabcannotations(cv, r);
    placeabcendings(cv, r);
    if (n == 1) placeabccomposers(cv, r);
    if (n > 1 && !firstline) keepclearofstaveabove(cv, r, *built.staves[size_t(n - 1)]);
    if (cv.stavefull) ++cv.losses.stavescut;
}

// Where the line's events are cut so that each piece, ending at a barline,
// fits the stave's length; a bar longer than that stays whole. The line's
// bars are shared as evenly as the pieces it needs allow: no piece is a
// remnant of a bar or two stretched over a whole system.
std::vector<int> abclinecuts(const Tabcconversion &cv)
{
    std::vector<int> cuts;
    if (cv.linelimit <= 0) return cuts;
    int room = 0, lastbar = 0, start = 1;
    for (int i = 1; i <= cv.reader.eventcount; ++i) {
        const int more = abceventroom(cv.reader, i, cv.linedensity);
        if (abcroomwidth(room + more) > cv.linelimit && lastbar >= start) {
            cuts.push_back(lastbar);
            start = lastbar + 1;
            room = 0;
            for (int j = start; j < i; ++j) room += abceventroom(cv.reader, j, cv.linedensity);
        }
        room += more;
        // An ending's bracket stays on the stave of the barline it starts at.
        if (cv.reader.events[size_t(i)].barafter != abcnobar && !cv.reader.events[size_t(i)].ending) lastbar = i;
    }
    // Music after the line's last barline goes with the bar before it.
    if (!cuts.empty() && lastbar < cv.reader.eventcount && lastbar == cuts.back()) {
        const int from = cuts.size() > 1 ? cuts[cuts.size() - 2] : 0;
        int before = 0;
        for (int i = from + 1; i < cuts.back(); ++i)
            if (cv.reader.events[size_t(i)].barafter != abcnobar && !cv.reader.events[size_t(i)].ending) before = i;
        if (before) cuts.back() = before;
        else cuts.pop_back();
    }
    if (cuts.empty()) return cuts;

    // As many pieces, their cuts chosen so that the widest is as narrow as
    // can be: at[i] is the room of events 1..i.
    const size_t pieces = cuts.size() + 1;
    std::vector<int> at(size_t(cv.reader.eventcount) + 1, 0);
    std::vector<int> bars{0};
    for (int i = 1; i <= cv.reader.eventcount; ++i) {
        at[size_t(i)] = at[size_t(i - 1)] + abceventroom(cv.reader, i, cv.linedensity);
        if (i < cv.reader.eventcount && cv.reader.events[size_t(i)].barafter != abcnobar &&
            !cv.reader.events[size_t(i)].ending)
            bars.push_back(i);
    }
    const auto width = [&](int from, int to) { return abcroomwidth(at[size_t(to)] - at[size_t(from)]); };
    // best[p][b]: the widest piece when events 1..bars[b] make p pieces.
    constexpr int none = INT_MAX;
    const size_t n = bars.size();
    std::vector<std::vector<int>> best(pieces, std::vector<int>(n, none));
    std::vector<std::vector<size_t>> from(pieces, std::vector<size_t>(n, 0));
    for (size_t b = 1; b < n; ++b) best[1][b] = width(0, bars[b]);
    for (size_t p = 2; p < pieces; ++p)
        for (size_t b = 1; b < n; ++b)
            for (size_t a = 1; a < b; ++a) {
                if (best[p - 1][a] == none) continue;
                const int widest = std::max(best[p - 1][a], width(bars[a], bars[b]));
                if (widest < best[p][b]) {
                    best[p][b] = widest;
                    from[p][b] = a;
                }
            }
    // The last piece runs to the line's end.
    int widest = none;
    size_t last = 0;
    for (size_t b = 1; b < n; ++b) {
        if (best[pieces - 1][b] == none) continue;
        const int w = std::max(best[pieces - 1][b], width(bars[b], cv.reader.eventcount));
        if (w < widest) {
            widest = w;
            last = b;
        }
    }
    if (!last) return cuts;
    std::vector<int> even(pieces - 1);
    for (size_t p = pieces - 1, b = last; p >= 1 && b; b = from[p][b], --p) even[p - 1] = bars[b];
    return even;
}

// Whether a note or rest event's length needs tied notes: the lengths of
// nearly every event are one note's, told without building their pieces.
bool splitsintopieces(const Tabcevent &e)
{
    if (!e.letter || e.grace || e.barrest) return false;
    const uint16_t reduced = reduceratio(uint16_t(std::max<int>(e.lengthnum, 1) | std::max<int>(e.lengthden, 1) << 8));
    const int n = reduced & 255, m = reduced >> 8;
    int base = e.defaultduration;
    for (int k = m; k > 1; k /= 2) ++base;
    int down = 0, dots = 0;
    if (n <= 0 || m <= 0 || (m & (m - 1)) || (abcnotevalue(n, down, dots) && base - down >= 0)) return false;
    return abclengthpieces(e.defaultduration, n, m).size() > 1;
}

// The reduced length of a note or rest event that splits into tied notes,
// or the chord of events first..last when all its notes are that long.
std::vector<int> splitlength(std::span<const Tabcevent> line, int first, int last, int &den)
{
    std::vector<int> pieces;
    for (int k = first; k <= last; ++k) {
        const Tabcevent &e = line[size_t(k)];
        if (!e.letter || e.grace || e.barrest) return {};
        const uint16_t reduced = reduceratio(uint16_t(std::max<int>(e.lengthnum, 1) | std::max<int>(e.lengthden, 1) << 8));
        const std::vector<int> these = abclengthpieces(e.defaultduration, reduced & 255, reduced >> 8);
        if (k > first && (these != pieces || den != reduced >> 8)) return {};
        pieces = these;
        den = reduced >> 8;
    }
    return pieces;
}

// A note, rest or chord whose length no one note value holds becomes tied
// notes (rests side by side) that sound it whole. The signs, texts and
// accidental stay with the first; a bar line, ending, staccato, tie and the
// slurs that close there with the last.
void splitabclengths(Tabcreader &rd)
{
    // A chord splits only when its first note does; a line where nothing
    // splits stays as it is.
    bool any = false;
    for (int i = 1; i <= rd.eventcount && !any; ++i) any = splitsintopieces(rd.events[size_t(i)]);
    if (!any) return;
    // Only the line's own events: a copy of the whole table for every line
    // cost more than reading the line.
    const std::vector<Tabcevent> line(rd.events.begin(), rd.events.begin() + rd.eventcount + 1);
    std::vector<int> firstpiece(size_t(rd.eventcount) + 1, 0);
    int n = 0;
    for (int i = 1; i <= rd.eventcount;) {
        int last = i;
        if (line[size_t(i)].chordstate == 1)
            while (last < rd.eventcount && line[size_t(last + 1)].chordstate == 2) ++last;
        int den = 1;
        const std::vector<int> pieces = splitlength(line, i, last, den);
        const int size = last - i + 1;
        if (pieces.size() <= 1 || n + size * int(pieces.size()) > abcmaxevents) {
            for (int k = i; k <= last; ++k) {
                rd.events[size_t(++n)] = line[size_t(k)];
                firstpiece[size_t(k)] = n;
            }
            i = last + 1;
            continue;
        }
        for (size_t p = 0; p < pieces.size(); ++p)
            for (int k = i; k <= last; ++k) {
                Tabcevent e = line[size_t(k)];
                e.lengthnum = uint8_t(pieces[p]);
                e.lengthden = uint8_t(den);
                if (p == 0) firstpiece[size_t(k)] = n + 1;
                if (p + 1 < pieces.size()) {
                    e.barafter = abcnobar;
                    e.ending = 0;
                    e.tie = e.letter != 'Z';
                    e.staccato = false;
                    e.slurstart = e.slurouter = e.slursin = 0;
                }
                if (p > 0) {
                    e.accidental = abcnoaccidental;
                    e.decoration = abcnodecoration;
                    e.roll = false;
                    e.joined = true;
                    e.overlaystart = 0;
                    e.overlayanchor = false;
                    // A rest's text stays with the rests: the note after it shows none.
                    if (e.letter != 'Z') e.annotation.clear();
                }
                rd.events[size_t(++n)] = e;
            }
        i = last + 1;
    }
    for (int k = 1; k <= n; ++k)
        for (uint8_t *opening : {&rd.events[size_t(k)].slurstart, &rd.events[size_t(k)].slurouter})
            if (*opening && *opening < firstpiece.size()) *opening = uint8_t(firstpiece[*opening]);
    for (int &opening : rd.slursopen)
        if (opening >= 1 && size_t(opening) < firstpiece.size()) opening = firstpiece[size_t(opening)];
    rd.eventcount = n;
}

} // namespace

void abclinetostave(Tabcconversion &cv, Tabcstaves &built, int n, bool firstline)
{
    splitabclengths(cv.reader);
    const std::vector<int> cuts = abclinecuts(cv);
    if (cuts.empty()) {
        buildabcstave(cv, built, n, firstline, cv.reader.slursopen);
        return;
    }
    const int count = cv.reader.eventcount;
    const std::vector<Tabcevent> line(cv.reader.events.begin(), cv.reader.events.begin() + count + 1);
    int from = 1;
    for (size_t piece = 0; piece <= cuts.size(); ++piece) {
        const int to = piece < cuts.size() ? cuts[piece] : count;
        // The piece's events, numbered from 1; slurs from an earlier piece are lost.
        cv.reader.events = {};
        cv.reader.events[0] = line[0];
        if (piece > 0) cv.reader.events[0].barafter = abcnobar;
        // A slur from an earlier piece comes in from the stave's start; one
        // that ends in a later piece runs on to its end.
        std::vector<int> runon;
        for (int i = from; i <= to; ++i) {
            Tabcevent &e = cv.reader.events[size_t(i - from + 1)];
            e = line[size_t(i)];
            for (uint8_t *opening : {&e.slurstart, &e.slurouter}) {
                if (!*opening) continue;
                if (*opening >= from) {
                    *opening = uint8_t(*opening - from + 1);
                } else {
                    *opening = 0;
                    ++e.slursin;
                }
            }
        }
        for (int i = to + 1; i <= count; ++i)
            for (const int opening : {int(line[size_t(i)].slurstart), int(line[size_t(i)].slurouter)})
                if (opening >= from && opening <= to) runon.push_back(opening - from + 1);
        for (const int opening : cv.reader.slursopen)
            if (opening >= from && opening <= to) runon.push_back(opening - from + 1);
        cv.reader.eventcount = to - from + 1;
        buildabcstave(cv, built, n + int(piece), firstline && piece == 0, runon);
        // The next piece opens with the key, clef and metre the changes left.
        for (int i = from; i <= to; ++i) {
            const Tabcevent &e = line[size_t(i)];
            if (e.letter) continue;
            if (e.keychange) cv.reader.linestartkey = e.newkey;
            if (e.clefchange) cv.reader.linestartclef = e.newclef;
            if (!e.keychange && !e.clefchange && e.newmeter.top) {
                cv.reader.linestartmeter = e.newmeter;
                cv.reader.linestartnumerator = e.newmeter.top;
            }
        }
        from = to + 1;
    }
}

void writeabcscoreheader(const Tabcconversion &cv, const Tabcstaves &built, std::vector<uint8_t> &out,
                         double stavesize)
{
    int fonts = 0;
    for (int f = 1; f <= 3; ++f) fonts += cv.fonts[size_t(f)].used ? 1 : 0;
    Tfilerecord h{};
    h[0] = uint8_t(built.count);
    put16(&h[1], recordformatmarker);
    h[3] = rfimported;
    h[4] = 'B';
    h[5] = 3;
    h[6] = 3;
    h[7] = 1;
    put16(&h[8], recordformatversion);
    h[10] = 1;
    h[15] = uint8_t(built.count >> 8);
    h[17] = 96;
    h[20] = uint8_t(fonts);
    out.insert(out.end(), h.begin(), h.end());

    Tfilerecord pg;
    Tpagesetup page = defaultpagesetup;
    page.facing = true;
    packpagerecord(page, cv.reader.tempo, 0,
                   uint16_t(std::min<int64_t>(roundeven(stavesize * 1000.0), roundeven(maxabcstavesize * 1000.0))), pg);
    out.insert(out.end(), pg.begin(), pg.end());

    for (int f = 1; f <= 3; ++f) {
        if (!cv.fonts[size_t(f)].used) continue;
        Tfilerecord a, b;
        packfontrecords(uint8_t(f), cv.fonts[size_t(f)].font, a, b);
        out.insert(out.end(), a.begin(), a.end());
        out.insert(out.end(), b.begin(), b.end());
    }
    Tfilerecord closing{};
    closing[15] = 129;
    out.insert(out.end(), closing.begin(), closing.end());
}

void writeabcstaverecord(const Tabcstaves &built, std::vector<uint8_t> &out, int n)
{
    Tfilerecord r;
    packstaverecord(*built.staves[size_t(n)], false, 0, r);
    out.insert(out.end(), r.begin(), r.end());
}

void writeabcobjects(const Tabcstaves &built, std::vector<uint8_t> &out)
{
    for (int s = 1; s <= built.count; ++s) {
        const Tstaverecord &st = *built.staves[size_t(s)];
        for (int k = 1; k <= st.nobj; ++k) {
            Tfilerecord r;
            r[0] = uint8_t(s);
            r[1] = uint8_t(k);
            Tpackedobject b;
            packcompactobject(st.objects[k], b);
            std::copy(b.begin(), b.end(), &r[2]);
            out.insert(out.end(), r.begin(), r.end());
        }
    }
}

namespace {

// The first music line (from 1) that holds characters no text holds, in
// lines with no tune number field: such lines are no ABC tune but some
// other file's bytes, whose letters would make staves of notes. 0 when the
// lines have an X: field or are all text.
int binaryabcline(const std::vector<std::string> &lines)
{
    int first = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        const bool field = line.size() > start + 1 && line[start + 1] == ':' && line[start] != '|';
        if (field && (line[start] == 'X' || line[start] == 'x')) return 0;
        if (field || line[start] == '%' || first) continue;
        const bool binary = std::any_of(line.begin(), line.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u < 0x20 && u != '\t' && u != '\r' && u != '\n' && u != '\f' && u != 0x1A) || u == 0x7F;
        });
        if (binary) first = int(i) + 1;
    }
    return first;
}

// The tune's score file before it is written: its text, and its path
// without the extension.
struct Tabchandover {
    std::string stem;
    std::vector<uint8_t> bytes;
};

// importabc up to its file's text, leaving the staves it built in built
// (fresh) for the caller.
bool convertabc(Tabcconversion &cv, Tabcstaves &built, const std::vector<std::string> &lines, int density,
                Tabccharset &unsupported, Tabchandover &handover, std::string &title, double stavesize,
                const std::string &folder)
{
    if (const int line = binaryabcline(lines)) {
        showmessagebox(loadstr(msgabcimport), loadstrwith(msgnotabc, {std::to_string(line)}), mterror, mbok);
        return false;
    }
    ensureguiapplication();
    // Each tune starts afresh: nothing the last one left open carries over.
    clearconversion(cv);
    cv.stavey = 46;
    cv.tiescarried.clear();
    cv.losses = {};
    cv.notespacing = density == 1 ? 15 : 22;
    cv.fonts = {};
    // The user's favourite Title and Composer fonts, when there are such.
    const uint8_t titlefavourite = favouritefontindex("Title");
    const uint8_t composerfavourite = favouritefontindex("Composer");
    cv.fonts[1].font = titlefavourite ? favouritefonts[titlefavourite - 1u].font
                                      : Tscorefont{true, "Times New Roman", 24, 0, 0, 0};
    cv.fonts[2].font = composerfavourite ? favouritefonts[composerfavourite - 1u].font
                                         : Tscorefont{true, "Times New Roman", 12, 0, 0, 0};
    cv.fonts[1].font.assigned = cv.fonts[2].font.assigned = true;
    cv.fonts[3].font = Tscorefont{true, "Arial", 12, fontbold, 0, 0};
    cv.titleobject = 0;
    cv.titletext.clear();
    cv.titlewidth = cv.titlebottom = 0;
    cv.composerobjects.clear();

    const Tpagesetup &page = defaultpagesetup;
    const double usable = page.width - page.leftm - page.gutm - page.rightm;
    // The file holds at most 0.333 in; the staves' lengths and the pages
    // must be reckoned with the size the score will have.
    // Reckoned as the file stores it, in thousandths of an inch.
    stavesize = roundeven(std::min(stavesize, maxabcstavesize) * 1000.0) / 1000.0;
    cv.linedensity = density;
    cv.linelimit = stavesize > 0 && usable > 0
                       ? int32_t(std::clamp<int64_t>(roundeven(usable * 4 * 8 / stavesize) - 5, 0, INT16_MAX))
                       : 0;
    const Tabcsink sink{
        .musicline = [&cv, &built](bool first) { abclinetostave(cv, built, built.count + 1, first); },
        .discardstaves = [&built] { built = {}; },
    };
    parseabc(cv.reader, lines, density, title, unsupported, sink);
    cv.losses.linescut = cv.reader.eventsdropped;

    if (unsupported.test('V')) showinfoonce(msgnovoices, everylevel, false);
    if (unsupported.test('W')) showinfoonce(msgnolyrics, everylevel, false);
    if (unsupported.test('P')) showinfoonce(msgnoparts, everylevel, false);
    if (unsupported.test('(')) showinfoonce(msgnestedtuplets, everylevel, false);
    if (cv.losses.linescut) showmessagebox("", loadstr(msglinecut), mtwarning, mbok);
    if (cv.losses.stavescut) showmessagebox("", formatted(msgabcstavefull, maxobjects), mtwarning, mbok);
    if (cv.losses.linesdropped) showmessagebox("", formatted(msgtoomanylines, abcmaxstaves), mtwarning, mbok);

    if (built.count == 0) {
        showmessagebox("", loadstr(msgnomusic) + nomusicreason(cv), mterror, mbok);
        return false;
    }
    if (!(stavesize > 0) || !(usable > 0)) {
        showmessagebox("", loadstr(msgnoroom), mterror, mbok);
        return false;
    }

    std::string name = title;
    makelegalfilename(name);
    // A title may be 255 characters; a file name must stay well inside the
    // system's limit once the extension is added, and whole in UTF-8.
    name = cp1252toutf8(name);
    if (name.size() > maxabcfilename) {
        size_t end = maxabcfilename;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        name.resize(end);
    }
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string stem = dir + name;

    const int32_t right = cv.linelimit;
    for (int s = 1; s <= built.count; ++s) built.staves[size_t(s)]->maxx = int16_t(right);
    // A stave's music at the page's spacing: 5/3 of its rightmost object,
    // which need not be the last made (tuplet marks come after).
    const auto extent = [](const Tstaverecord &r) {
        int32_t rightmost = 0;
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ != oktext) rightmost = std::max<int32_t>(rightmost, r.objects[k].x);
        return roundeven(rightmost * 5.0 / 3.0);
    };
    // A line far shorter than the tune's others (a short written line, the
    // remnant of a cut one) is not spread over the whole width, but about as
    // its notes would be on the tune's other lines. The opened score is
    // neatened half evenly, half by time: the step after a column is its
    // stave's free width times share(), and the tune's steps are those of
    // its full lines.
    struct Tspread {
        double start = 0;           // where the music begins, page units
        std::vector<double> shares;  // of the free width, a column each
    };
    std::vector<Tspread> spreads(size_t(built.count));
    std::vector<double> steps;
    for (int s = 1; s < built.count; ++s) {
        const Tstaverecord &r = *built.staves[size_t(s)];
        std::map<int32_t, double> columns;
        for (int k = 1; k <= r.nobj; ++k)
            if (const Tobjectrecord &o = r.objects[k]; o.typ == oknote && o.note.nsize == 0) {
                const double d = noteduration(o.note, true);
                auto [at, fresh] = columns.emplace(o.x, d);
                if (!fresh) at->second = std::min(at->second, d);
            }
        double time = 0;
        for (const auto &c : columns) time += c.second;
        if (columns.size() < 2 || !(time > 0)) continue;
        Tspread &sp = spreads[size_t(s)];
        sp.start = columns.begin()->first * 5.0 / 3.0;
        for (const auto &c : columns) sp.shares.push_back(0.5 / double(columns.size()) + 0.5 * c.second / time);
        std::sort(sp.shares.begin(), sp.shares.end());
        for (double share : sp.shares) steps.push_back(share * (right - sp.start));
    }
    if (!steps.empty()) {
        std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
        const double most = 1.15 * steps[steps.size() / 2];
        for (int s = 1; s < built.count; ++s) {
            const Tspread &sp = spreads[size_t(s)];
            if (sp.shares.empty()) continue;
            const double share = sp.shares[sp.shares.size() / 2];
            if (share * (right - sp.start) > most) built.staves[size_t(s)]->maxx = int16_t(roundeven(sp.start + most / share));
        }
    }
    // The last stave ends at its music's extent; one that holds about as
    // much music as the lines above is as long.
    Tstaverecord &lastst = *built.staves[size_t(built.count)];
    if (lastst.nobj > 0 && !(built.count > 1 && lastlineasfullastheothers(built)))
        lastst.maxx = int16_t(std::min<int64_t>(right, extent(lastst)));
    for (int s = 1; s <= built.count; ++s) fitabcstave(*built.staves[size_t(s)]);
    Tstaverecord &first = *built.staves[1];
    // A heading wider than the first stave's room goes over the whole line,
    // never off the plate's left edge.
    const auto headingx = [&](int32_t width, bool centred) {
        const int32_t x = centred ? (first.maxx - width) / 2 : first.maxx - width;
        return int16_t(x >= 0 ? x : std::max(0, centred ? (right - width) / 2 : right - width));
    };
    if (cv.titleobject && cv.titleobject <= first.nobj && first.objects[cv.titleobject].typ == oktext) {
        // A title wider than the line is set smaller until it fits.
        for (int32_t h = 0; cv.titlewidth > right && cv.fonts[1].font.size > minabctitlepoints;) {
            cv.fonts[1].font.size = std::max<int32_t>(minabctitlepoints, cv.fonts[1].font.size * right / cv.titlewidth);
            measure(cv, cv.titletext, 1, cv.titlewidth, h);
            if (cv.fonts[1].font.size == minabctitlepoints) break;
        }
        first.objects[cv.titleobject].x = headingx(cv.titlewidth, true);
    }
    for (const Tabccomposerline &c : cv.composerobjects)
        if (c.object <= first.nobj && first.objects[c.object].typ == oktext)
            first.objects[c.object].x = headingx(c.width, false);
    for (auto [object, width] : cv.subtitleobjects)
        if (object <= first.nobj && first.objects[object].typ == oktext)
            first.objects[object].x = headingx(width, true);

    paginateabcstaves(built, page, stavesize);

    std::vector<uint8_t> &bytes = handover.bytes;
    bytes.clear();
    writeabcscoreheader(cv, built, bytes, stavesize);
    for (int s = 1; s <= built.count; ++s) writeabcstaverecord(built, bytes, s);
    writeabcobjects(built, bytes);
    handover.stem = stem;
    for (Tabcfont &f : cv.fonts) f = {};
    return true;
}

// The written hand-over file, claimed for the opening that deletes it.
std::string writehandover(const Tabchandover &handover)
{
    const std::string path = writefreefile(handover.stem, handover.bytes);
    if (debugoption('*')) showinfomessage(loadstr(msgsaveabcto) + path);
    claimhandoverfile(path);
    return path;
}

// Quarter-tone accidentals sound only in a score that allows them.
bool usesquartertones(const Tabcstaves &built)
{
    for (int s = 1; s <= built.count; ++s)
        for (int k = 1; k <= built.staves[size_t(s)]->nobj; ++k) {
            const Tobjectrecord &o = built.staves[size_t(s)]->objects[k];
            if (o.typ == okaccidental && std::abs(o.acc.atyp) >= 3) return true;
        }
    return false;
}

// What the opened score is to run once the tune is converted.
void queueabctidying(const Tabcconversion &cv, const Tabcstaves &built)
{
    macrolist.push_back("NEATEN 3");
    if (cv.reader.pipes) macrolist.push_back("GHB");
    if (usesquartertones(built)) macrolist.push_back("QUARTERTONES");
}

} // namespace

bool isuntitledabcfile(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string untitled = "NO NAME";
    if (name.size() < untitled.size() + 4 || name.compare(0, untitled.size(), untitled) != 0 ||
        name.compare(name.size() - 4, 4, ".SVQ") != 0)
        return false;
    const std::string middle = name.substr(untitled.size(), name.size() - untitled.size() - 4);
    if (middle.empty()) return true;
    return middle.size() >= 4 && middle.compare(0, 2, " (") == 0 && middle.back() == ')' &&
           std::all_of(middle.begin() + 2, middle.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

bool importabc(Tabcconversion &cv, const std::vector<std::string> &lines, int density, Tabccharset &unsupported,
               std::string &path, std::string &title, double stavesize, const std::string &folder)
{
    Tabcstaves built;
    Tabchandover handover;
    if (!convertabc(cv, built, lines, density, unsupported, handover, title, stavesize, folder)) return false;
    path = writehandover(handover);
    return true;
}

namespace {

// The tune converted at its estimated stave size unless one is given.
bool converttune(Tabcconversion &cv, const std::vector<std::string> &lines, int density, Tabccharset &unsupported,
                 std::string &title, double stavesize, const std::string &folder, Tabcstaves &built,
                 Tabchandover &handover)
{
    if (!(stavesize > 0)) stavesize = abcstavesizeestimate(lines, density, cv.reader.chordchar);
    return convertabc(cv, built, lines, density, unsupported, handover, title, stavesize, folder);
}

} // namespace

bool importabctune(Tabcconversion &cv, const std::vector<std::string> &lines, int density, Tabccharset &unsupported,
                   std::string &path, std::string &title, double stavesize, const std::string &folder)
{
    Tabcstaves built;
    Tabchandover handover;
    if (!converttune(cv, lines, density, unsupported, title, stavesize, folder, built, handover)) return false;
    path = writehandover(handover);
    queueabctidying(cv, built);
    return true;
}

bool convertabctune(Tabcconversion &cv, const std::vector<std::string> &lines, int density, Tabccharset &unsupported,
                    std::string &name, std::string &title, double stavesize, const std::string &folder,
                    std::vector<uint8_t> &text)
{
    Tabcstaves built;
    Tabchandover handover;
    if (!converttune(cv, lines, density, unsupported, title, stavesize, folder, built, handover)) return false;
    name = handover.stem + ".SVQ";
    text = std::move(handover.bytes);
    queueabctidying(cv, built);
    return true;
}

void handoverabcfields(const Tabcfields &fields, Tscore &score)
{
    for (size_t f = 0; f < fields.size(); ++f) score.scoreoptions.abcfields[f] = fields[f];
}

namespace {

Tscoreopening tidyconvertedabc(Tdocument &doc, Tsession &session, const Tscoreopening &opened, const Tabcfields &fields)
{
    if (opened.ok) handoverabcfields(fields, doc.score);
    if (opened.ok) playmacrocommands(doc, session);
    macrolist.clear();
    return opened;
}

} // namespace

Tscoreopening openconvertedabc(Tdocument &doc, Tsession &session, const std::string &path, const Tabcfields &fields)
{
    return tidyconvertedabc(doc, session, readscorefile(doc, session, path, false), fields);
}

Tscoreopening openconvertedabc(Tdocument &doc, Tsession &session, const std::string &name,
                               const std::vector<uint8_t> &text, const Tabcfields &fields)
{
    const std::string_view bytes(reinterpret_cast<const char *>(text.data()), text.size());
    return tidyconvertedabc(doc, session, readscoretext(doc, session, name, bytes), fields);
}

} // namespace sv
