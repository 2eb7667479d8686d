/*
 * Creates tablature staves below music staves and fills them with fret numbers, rhythm signs and
 * tuplet brackets. Creation runs up the score from the bottom, inserting a stave under each one
 * that qualifies and then filling it. Filling computes the music stave's pitches, drops outdated
 * objects, settles the font, and then works chord by chord, choosing strings and frets before
 * placing text. The chosen font and the measured digit size are shared variables, so the font has
 * to be set before text is measured or added. Objects of a tablature stave are recognised later by
 * their kind, x and stored pitch.
 */
#include "operations/tabstaves.h"

#include "documents/fonttable.h"
#include "model/chordsets.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/presets.h"
#include "model/staves.h"
#include "model/systems.h"
#include "model/tuplets.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/notepitches.h"
#include "operations/pitchnames.h"
#include "operations/staveservices.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sv {

// Index into the score's fonts for fret numbers; -1 until a fill has found one, and font requests
// then fall back on entry 0.
int32_t tabfont = -1;
// Size of the digit 0 in the fret font at the current tab size, used to centre fret text on its
// string.
Ttabtextextent tabtextextent;

const uint8_t rhythmnoteglyphs[9] = {97, 89, 79, 57, 59, 61, 63, 95, 254};
const uint8_t rhythmrestglyphs[9] = {230, 231, 232, 233, 234, 235, 236, 237, 254};
const uint8_t rhythmdotglyphs[4] = {254, 37, 38, 179};

namespace {

// Horizontal shifts of the dots, indexed by the same duration code as the glyph tables.
constexpr int notedotcorrection[9] = {2, 0, -4, -5, 0, 0, 0, 0, 0};
constexpr int restdotcorrection[9] = {7, 0, -2, -4, -7, -7, -7, -7, 0};

Tstaverecord *staverecord(const Tscore &score, int s)
{
    return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr;
}

// Accepts null, so the result of a stave lookup can be passed in untested.
bool istab(const Tstaverecord *r) { return r && r->stype >= 2 && r->stype <= 4; }


int tabspacingof(const Tstaverecord &r)
{
    return tabspacing[std::clamp<int>(r.tabsize, tabspacing.low, tabspacing.high)];
}

// The fraction is dropped toward zero, so 60.75 counts as 60 when fret numbers are matched with
// notes.
int pitchof(const Tnotedata &n) { return static_cast<int>(std::trunc(n.m)); }

bool isfretnumber(const Tobjectrecord &o) { return o.typ == okfulltext && o.ttyp == 15; }

// A new object at the end of a stave that has room; null when full.
Tobjectrecord *append(Tstaverecord &r, uint8_t kind)
{
    if (r.nobj >= maxobjects) return nullptr;
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectkind(o, kind);
    return &o;
}

Tobjectrecord *addsymbol(Tstaverecord &r, uint8_t glyph, int32_t x, int32_t y)
{
    if (glyph == nosymbol) return nullptr;
    Tobjectrecord *o = append(r, oksymbol);
    if (!o) return nullptr;
    o->sy = glyph;
    o->x = static_cast<int16_t>(x);
    o->y = y;
    return o;
}

Font tabfontrequest(const Tscore &score)
{
    // An unset or out-of-range font index uses entry 0, and an empty name or a size of zero gets a
    // usable default.
    const Tscorefont &f = tabfont >= 0 && tabfont <= 255 ? score.scorefonts[tabfont] : score.scorefonts[0];
    Font font;
    font.name = f.name.empty() ? std::string("Arial") : f.name;
    font.size = f.size > 0 ? f.size : 10;
    font.style = f.style;
    return font;
}

int addrhythmsymbol(Tstaverecord &t, int32_t x, uint8_t d, uint8_t dots)
{
    if (d > 8) return 0;
    const int g = rhythmnoteglyphs[d];
    if (g == nosymbol) return 0;
    int added = 0;
    const int32_t sx = x - (symbolboxes[g].left + symboloffsets[g].x - 20) / 2 - 2;
    // Taking off the box's bottom, counted from 31, sets the glyph's lower edge 12 units above the
    // top line. If bottom and offset add up to 35, y is 16 above that line.
    const int32_t sy = t.sy + t.linetop - 12 - (symbolboxes[g].bottom + symboloffsets[g].y - 31);
    if (addsymbol(t, static_cast<uint8_t>(g), sx, sy)) ++added;
    if (dots >= 1 && dots <= 3) {
        // Codes above 3 borrow the width of the glyph for code 3, so the dot's distance does not
        // depend on their own wider or narrower boxes.
        const int h = rhythmnoteglyphs[std::min<int>(d, 3)];
        const int dg = rhythmdotglyphs[dots];
        const int32_t dx = sx + (symbolboxes[h].right + symboloffsets[h].x - 20) + notedotcorrection[d];
        const int32_t dy = t.sy + t.linetop - 16 - (symbolboxes[dg].bottom + symboloffsets[dg].y - 31);
        if (addsymbol(t, static_cast<uint8_t>(dg), dx, dy)) ++added;
    }
    return added;
}

int addrestsymbol(Tstaverecord &t, int32_t x, uint8_t d, uint8_t dots)
{
    if (d > 8) return 0;
    const int g = rhythmrestglyphs[d];
    if (g == nosymbol) return 0;
    int added = 0;
    const int32_t sx = x - (symbolboxes[g].left + symboloffsets[g].x - 20) / 2 - 2;
    // Rests stand at a fixed height, unlike the notes, whose height follows from their box; the
    // dots below are fitted so that their lower edge meets this same height.
    if (addsymbol(t, static_cast<uint8_t>(g), sx, t.sy + t.linetop - 22)) ++added;
    if (dots >= 1 && dots <= 3) {
        const int h = rhythmnoteglyphs[d];
        const int dg = rhythmdotglyphs[dots];
        const int32_t dx = sx + (symbolboxes[h].right + symboloffsets[h].x - 20) + restdotcorrection[d] -
                           (symbolboxes[g].right - 20) / 2 - 10;
        const int32_t dy = t.sy + t.linetop - 22 - (symbolboxes[dg].bottom + symboloffsets[dg].y - 31);
        if (addsymbol(t, static_cast<uint8_t>(dg), dx, dy)) ++added;
    }
    return added;
}

Tobjectrecord *addfrettext(Tstaverecord &t, const std::string &text, int32_t x, int32_t y, int pitch, int8_t wire)
{
    Tobjectrecord *o = append(t, okfulltext);
    if (!o) return nullptr;
    // Type 15 marks the text as a fret number, and `fmidi` keeps its pitch. Later searches compare
    // that pitch and need not work it out from the text and tuning.
    o->ttyp = 15;
    // The font index is stored in a byte, so -1 would become 0; callers set the font first.
    o->ftext.ffnt = static_cast<uint8_t>(std::clamp<int32_t>(tabfont, 0, 255));
    o->ftext.fstr = text;
    o->ftext.fmidi = static_cast<uint8_t>(std::clamp(pitch, 0, 255));
    o->ftext.fwire = wire;
    o->x = static_cast<int16_t>(x);
    o->y = y;
    return o;
}

// The tuplet number a digit object stands for, 0 when it is none.
int tupletdigit(const Tobjectrecord &o)
{
    if (o.typ == oksymbol) {
        // Four runs of eight glyphs stand for the digits 2 to 9: glyph 10 gives 2, and glyph 173
        // gives 173 - 169 = 4. The text form below accepts 1 as well.
        if (o.sy >= 10 && o.sy <= 17) return o.sy - 8;
        if (o.sy >= 171 && o.sy <= 178) return o.sy - 169;
        if (o.sy >= 192 && o.sy <= 199) return o.sy - 190;
        if (o.sy >= 246 && o.sy <= 253) return o.sy - 244;
    }
    if (o.typ == okfulltext && o.ftext.fstr.size() == 1) {
        const char c = o.ftext.fstr.view()[0];
        if (c >= '1' && c <= '9') return c - '0';
    }
    return 0;
}

// The x range of the same-stave beam group around x; false when none.
bool beamgroupat(const Tstaverecord &r, int32_t x, int32_t &first, int32_t &last)
{
    const int n = lastobject(r);
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &o = r.objects[i];
        // Starts from notes with a right beam link and no left one, so a group is walked from its
        // first note.
        if (o.typ != oknote || o.note.b_lf != 0 || o.note.b_rt == 0) continue;
        int k = i, steps = 0;
        // The walk stops where the beam goes on through `boup` or `bodn`, as the right link is
        // then not followed within this stave. The step count ends a looped chain.
        while (r.objects[k].note.b_rt != 0 && !r.objects[k].note.boup && !r.objects[k].note.bodn && steps++ < 250) {
            const int next = r.objects[k].note.b_rt;
            if (next < 1 || next > n || r.objects[next].typ != oknote) break;
            k = next;
        }
        if (x >= o.x && x <= r.objects[k].x) {
            first = o.x;
            last = r.objects[k].x;
            return true;
        }
    }
    return false;
}

int addtupletbracket(Tstaverecord &t, int32_t x1, int32_t x2, int n)
{
    // Leaves before anything is added, so that the line and its digit go in together. The line is
    // used below without a null test, which makes this check necessary.
    if (t.nobj > 248) return 0;
    Tobjectrecord *line = append(t, okline);
    line->x = static_cast<int16_t>(x1);
    line->y = t.sy + t.linetop - 45;
    line->line.relx = static_cast<int16_t>(x2 - x1);
    // A level line of type 3 is what a rebuild looks for when it removes old brackets; changing
    // either value would leave them behind.
    line->line.rely = 0;
    line->line.ldep = 1;
    line->line.ltyp = 3;
    line->line.gap = 12;
    line->line.leg = 8;
    line->line.legdir = 1;
    line->line.wend = 6;
    addtupletdigit(t, x1 + (x2 - x1) / 2, line->y, 244, static_cast<uint8_t>(n));
    return 2;
}

int copytupletbrackets(Tscore &score, uint16_t s)
{
    Tstaverecord &r = *score.staves[s];
    Tstaverecord &t = *score.staves[s + 1];
    int added = 0;
    const int n = lastobject(r);
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &d = r.objects[i];
        const int digit = tupletdigit(d);
        if (digit == 0) continue;
        bool done = false;
        for (int j = 1; j <= n && !done; ++j) {
            const Tobjectrecord &l = r.objects[j];
            if (l.typ != okline) continue;
            const int32_t mx = l.x + l.line.relx / 2, my = l.y + l.line.rely / 2;
            // A line belongs to the digit when its midpoint is within 20 units both ways. A line
            // from x 100 with `relx` 60 has its middle at 130, so a digit at x 115 matches, and
            // the copy runs from 100 to 157.
            if (std::abs(mx - d.x) <= 20 && std::abs(my - d.y) <= 20) {
                added += addtupletbracket(t, l.x, l.x + l.line.relx - 3, digit);
                done = true;
            }
        }
        int32_t first, last;
        // A digit without a line takes its span from the beam group around it, widened by 5 units
        // at both ends.
        if (!done && beamgroupat(r, d.x, first, last)) added += addtupletbracket(t, first - 5, last + 5, digit);
    }
    return added;
}

// An empty stave after s, spaced as the stave that followed s, the
// staves below moved down by that spacing and the extra gap.
Tstaverecord *insertstaveafter(Tscore &score, uint16_t s, int gap)
{
    if (score.stavecount >= maxstaves) return nullptr;
    const Tstaverecord &m = *score.staves[s];
    // The new stave takes the place of the next one, or goes 50 below the lowest extent when s is
    // last. With staves at 100 and 180 and a gap of 10, it lands at 180, the shift is 90 and the
    // old neighbour moves to 270.
    const int32_t y = s < score.stavecount ? score.staves[s + 1]->sy : score.staves[score.stavecount]->maxy + 50;
    const int32_t shift = (s < score.stavecount ? score.staves[s + 1]->sy - m.sy : 0) + gap;
    Tstaverecord *r = insertstaverecord(score, static_cast<uint16_t>(s + 1));
    if (!r) return nullptr;
    for (int k = s + 2; k <= score.stavecount; ++k) shiftstave(score, static_cast<uint16_t>(k), shift);
    const Tstaverecord &t = *score.staves[s];
    r->sy = y;
    r->pagen = t.pagen;
    r->minx = t.minx;
    r->maxx = t.maxx;
    r->lines = t.lines;
    r->miny = t.miny + shift;
    r->maxy = t.maxy + shift;
    return r;
}

std::string stavenumbertext(int s)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", s);
    return buf;
}

} // namespace

void resettabstaves()
{
    tabfont = -1;
    tabtextextent = {};
}

bool isrhythmsymbol(uint8_t sy)
{
    // Tested first so that a table entry meaning no glyph cannot count as a match.
    if (sy == nosymbol) return false;
    for (uint8_t g : rhythmnoteglyphs)
        if (g == sy) return true;
    for (uint8_t g : rhythmrestglyphs)
        if (g == sy) return true;
    for (uint8_t g : rhythmdotglyphs)
        if (g == sy) return true;
    return false;
}

void measuretabtext(const Tscore &score, int8_t tabsize)
{
    const int t = std::clamp<int>(tabsize, tabspacing.low, tabspacing.high);
    int w = 0, h = 0;
    // The scale is this size's line spacing relative to that of size 0, so the text grows with the
    // stave. The font comes from `tabfont`, which must therefore be set before measuring.
    textextentinfont("0", tabfontrequest(score), static_cast<double>(tabspacing[t]) / tabspacing[0], w, h);
    tabtextextent = {w, h};
}

bool inbracegroup(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return false;
    if (r->brace) return true;
    // A stave without a brace of its own still belongs to a group when the stave above is joined
    // to it and carries the brace.
    const Tstaverecord *above = staverecord(score, s - 1);
    return above && above->join && above->brace;
}

void tablineextent(const Tstaverecord &r, int &top, int &bottom)
{
    int spacing = 0;
    if (istab(&r)) spacing = tabspacingof(r);
    else if (r.stype <= 1) spacing = linespacing[std::min<int>(r.size, 2)];
    top = bottom = 0;
    for (int i = 0; i < r.lines; ++i) {
        // Lines are laid out alternately below and above the stave's y: steps 0, 1, -1, 2, -2, 3.
        // Six lines spaced 10 apart thus reach from -20 to 30; no lines give 0 for both ends.
        const int t = (i % 2 == 1) ? (i + 1) / 2 : -(i / 2);
        top = std::min(top, t * spacing);
        bottom = std::max(bottom, t * spacing);
    }
}

// Refreshes the stored line offsets, on which the placing of symbols and fret text depends; run it
// after changing the line count or tab size.
void tabextent(Tscore &score, uint16_t s)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    int top = 0, bottom = 0;
    tablineextent(*r, top, bottom);
    r->linetop = static_cast<int16_t>(top);
    r->linebottom = static_cast<int16_t>(bottom);
}

// Returns 0 with a fret for all notes, -1 when the stave is not a music stave, and -2 when the
// chord cannot be fitted. `frets[k]` belongs to string `order[k]`, not to string k, and 255 means
// the string is unused.
int tabfrets(const Tscore &score, uint16_t music, const Tobjectset &chord, const uint8_t (&tuning)[12], int8_t capo,
              Ttabchord &out)
{
    out = Ttabchord{};
    int t[13] = {};
    for (int k = 1; k <= 12; ++k) t[k] = tuning[k - 1] ? tuning[k - 1] + capo : 0;
    const Tstaverecord *r = staverecord(score, music);
    if (!r || r->stype != 0) return -1;
    const int n = stringcount(tuning);
    for (int k = 1; k <= 12; ++k) {
        out.order[k] = static_cast<uint8_t>(k);
        out.frets[k] = 255;
    }
    // Sorts the strings by open pitch, since a tuning need not list them in rising order; the
    // steps below count on `order[1]` being the lowest.
    for (int pass = 1; pass < n; ++pass)
        for (int k = 1; k < n; ++k)
            if (t[out.order[k]] > t[out.order[k + 1]]) std::swap(out.order[k], out.order[k + 1]);

    std::vector<int> pitches;
    for (int i = 255; i >= 1; --i) {
        if (!chord[i] || i > lastobject(*r)) continue;
        const Tnotedata &note = r->objects[i].note;
        const int pitch = std::clamp(pitchof(note), 0, 127);
        const int tl = note.t_lf;
        // A left link counts as a tie when it crosses the system or leads to a note on the same
        // position, and otherwise as a slur. The sets are indexed by pitch, not by object, hence
        // the clamp to 0..127.
        if (tl == tieacrosssystem || (tl >= 1 && tl <= lastobject(*r) && r->objects[tl].note.p == note.p))
            out.ties.set(pitch);
        else if (tl >= 1 && tl <= lastobject(*r))
            out.slurs.set(pitch);
        pitches.push_back(pitch);
    }
    std::sort(pitches.begin(), pitches.end());
    const int m = static_cast<int>(pitches.size());
    if (m > n) return -2; // more notes than strings
    // First puts the lowest notes on the lowest strings, one each. A negative fret means that the
    // note lies below its string's open pitch, and the whole chord is given up.
    for (int k = 1; k <= m; ++k) {
        const int fret = pitches[k - 1] - t[out.order[k]];
        if (fret < 0) return -2;
        // Held to 254 because 255 marks an unused string.
        out.frets[k] = static_cast<uint8_t>(std::min(fret, 254));
    }
    // Then moves notes, highest first, to higher free strings while the fret stays at 0 or above,
    // which lowers the frets and frees strings for the notes below. On strings 40, 45, 50, 55, 59
    // and 64 a lone 52 goes from fret 12 to 7 to 2, and stops because the next string is 5 higher.
    for (int k = m; k >= 1; --k) {
        int j = k;
        while (j < n && out.frets[j + 1] == 255) {
            const int d = t[out.order[j + 1]] - t[out.order[j]];
            if (d > out.frets[j]) break;
            out.frets[j + 1] = static_cast<uint8_t>(out.frets[j] - d);
            out.frets[j] = 255;
            ++j;
        }
    }
    return 0;
}

bool fretnumberexists(const Tscore &score, uint16_t music, int note)
{
    const Tstaverecord *r = staverecord(score, music);
    const Tstaverecord *t = staverecord(score, music + 1);
    if (!r || !t || note < 1 || note > lastobject(*r)) return false;
    const Tobjectrecord &n = r->objects[note];
    for (int i = 1; i <= lastobject(*t); ++i) {
        // A number counts as the note's when it lies within 10 units in x and holds the same
        // pitch; the string it is on does not matter.
        const Tobjectrecord &o = t->objects[i];
        if (isfretnumber(o) && std::abs(o.x - n.x) <= 10 && o.ftext.fmidi == pitchof(n.note)) return true;
    }
    return false;
}

// The reverse test: whether a fret number on the tab stave still has a sounding note above it at
// about the same x and with the same pitch.
bool fretnumbercurrent(const Tscore &score, uint16_t tab, int text)
{
    const Tstaverecord *t = staverecord(score, tab);
    const Tstaverecord *r = staverecord(score, tab - 1);
    if (!r || !t || text < 1 || text > lastobject(*t)) return false;
    const Tobjectrecord &f = t->objects[text];
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (o.typ == oknote && !o.note.rest && std::abs(o.x - f.x) <= 10 && pitchof(o.note) == f.ftext.fmidi)
            return true;
    }
    return false;
}

int deletefretnumbers(Tscore &score, const Tsession &session, uint16_t s)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return 0;
    int count = 0;
    for (int i = 1; i <= lastobject(*r); ++i)
        if (isfretnumber(r->objects[i])) {
            // Records are blanked in place and compacted once after the loop, so the slot numbers
            // stay valid while it runs.
            initobjectrecord(r->objects[i]);
            ++count;
        }
    if (count > 0) compactstave(score, session, s, false);
    return count;
}

int tabshowsrhythm(Tscore &score, uint16_t tab)
{
    Tstaverecord *t = staverecord(score, tab);
    if (!istab(t)) return 0;
    // An empty tab stave counts as showing rhythm, so the result is 1 there although no symbol is
    // found.
    if (t->nobj == 0) return 1;
    // The test below compares against `linetop`, so the line extent is brought up to date first.
    tabextent(score, tab);
    for (int i = 1; i <= lastobject(*t); ++i) {
        const Tobjectrecord &o = t->objects[i];
        if (o.typ == oksymbol && isrhythmsymbol(o.sy) && o.y < t->sy + t->linetop) return 1;
    }
    return 0;
}

bool addtabstave(Tscore &score, uint16_t music, uint8_t stype, int gap, int8_t tabsize, int8_t capo,
                 const uint8_t (&tuning)[12])
{
    Tstaverecord *m = staverecord(score, music);
    if (!m || m->stype != 0 || istab(staverecord(score, music + 1))) return false;
    // Kept before the insertion because the music stave's own join and page break are changed
    // below. The tab stave inherits the old values, and so stands in the same relation to the
    // staves after it as the music stave did.
    const bool join = m->join, bracket = m->bracket, brace = m->brace, sqbrace = m->sqbrace,
               pagebreak = m->pagebreak;
    Tstaverecord *t = insertstaveafter(score, music, gap);
    if (!t) return false;
    m = score.staves[music].get();
    m->join = true;
    m->bthru = false;
    // The page break passes to the tab stave; left here, it would split the pair.
    m->pagebreak = false;
    if (bracket) m->brackdown = true;
    m->bthru = true;
    std::string name = m->sname.str() + " (TAB)";
    t->sname = name;
    t->stype = stype;
    std::copy(tuning, tuning + 12, t->tabp);
    t->lines = static_cast<uint8_t>(stringcount(tuning));
    t->tabsize = tabsize;
    t->capo = capo;
    t->join = join;
    t->bracket = bracket;
    t->brace = brace;
    t->sqbrace = sqbrace;
    t->pagebreak = pagebreak;
    t->brackdown = bracket && join;
    t->bthru = false;
    const Tstaverecord *above = staverecord(score, music - 1);
    // With join and brace both set on the music stave, the tab stave below it also counts as part
    // of the brace group.
    if (above && above->join && above->brace) m->brace = true;
    // Comes last because it reads the type, line count and tab size set above.
    tabextent(score, static_cast<uint16_t>(music + 1));
    return true;
}

// Returns the number of objects added, or -1 when the stave was not filled: no tab stave below,
// the user declined, or no font slot.
int filltabstave(Tscore &score, const Tsession &session, uint16_t s, bool rebuild, bool rhythm, bool ask)
{
    const Tstaverecord *above = staverecord(score, s - 1);
    // The caller may name either stave of the pair; a tab stave is exchanged for the music stave
    // above it.
    if (s > 1 && above && above->stype == 0 && istab(staverecord(score, s))) --s;
    if (!staverecord(score, s) || s >= score.stavecount || !istab(staverecord(score, s + 1))) return -1;
    Tstaverecord &r = *score.staves[s];
    const uint16_t tab = static_cast<uint16_t>(s + 1);
    if (ask && !r.join) {
        std::string text = loadstr(msgtargetnotinsystem);
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, termstave());
        if (showmessagebox("Fill TAB " + termstave(), text, mtwarning, mbyes | mbno) != mryes) return -1;
    }
    // Must come before the fret tests and the chord fitting, which read the pitches from the
    // notes.
    computestavepitches(score, session, s, false);
    if (rebuild) {
        Tstaverecord &t = *score.staves[tab];
        t.sname = r.sname.str() + " (TAB)";
        for (int i = 1; i <= lastobject(t); ++i) {
            Tobjectrecord &o = t.objects[i];
            const bool bracket = o.typ == okline && o.line.rely == 0 && o.line.ltyp == 3;
            const bool rhythmsymbol = o.typ == oksymbol && isrhythmsymbol(o.sy);
            // Fret numbers that still match a note are kept, while brackets and rhythm signs are
            // removed altogether. The pitch test works only with freshly computed pitches.
            if (bracket || rhythmsymbol || (isfretnumber(o) && !fretnumbercurrent(score, tab, i))) initobjectrecord(o);
        }
    }
    compactstave(score, session, tab, true);

    // The user's favourite font for TAB, else a small plain face.
    Tscorefont want;
    want.assigned = true;
    want.name = "Arial";
    want.size = 10;
    want.charset = 1;
    favouritefontbyname("TAB FONT", want);
    tabfont = findoraddfont(score, want);
    if (tabfont < 0) {
        showmessagebox("Fonts problem", "Not enough fonts left", mterror, mbok);
        return -1;
    }
    Tstaverecord &t = *score.staves[tab];
    measuretabtext(score, t.tabsize);
    const Font font = tabfontrequest(score);
    const int spacing = tabspacingof(t);

    int added = 0;
    Tobjectset done;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oksymbol && o.sy == 137) {
            if (addsymbol(t, 137, o.x, t.sy)) ++added;
            continue;
        }
        if (o.typ != oknote || done[i]) continue;
        tabextent(score, tab);
        Tobjectset chord;
        notesatxrecord(r, o.x, chord);
        // Marks the whole chord as handled, so its other notes do not write the frets again. The
        // note itself is marked separately, in case the chord set leaves it out.
        done |= chord;
        done.set(i);
        Ttabchord frets;
        const int result = tabfrets(score, s, chord, t.tabp, t.capo, frets);
        // One rhythm sign stands for the chord, taken from its first note in slot order. It is
        // added before the fret test, so chords whose numbers are kept get theirs too.
        if (rhythm)
            added += o.note.rest ? addrestsymbol(t, o.x, o.note.d, o.note.dots)
                                 : addrhythmsymbol(t, o.x, o.note.d, o.note.dots);
        if (o.note.rest) continue;
        if (result == 0) {
            // A chord whose notes all have their frets stays; otherwise its
            // frets are written again as a whole, so that kept and new frets
            // never share a string.
            bool complete = true;
            for (int k = 1; k < 256 && complete; ++k)
                if (chord[k] && !fretnumberexists(score, s, k)) complete = false;
            if (complete) continue;
            // Clears within the same 10 units that the existence test uses. The slots are blanked
            // and not compacted here, so new frets go in at the end and the loop's numbering
            // holds.
            for (int k = 1; k <= lastobject(t); ++k)
                if (isfretnumber(t.objects[k]) && std::abs(t.objects[k].x - o.x) <= 10) initobjectrecord(t.objects[k]);
            for (int k = 1; k <= 12; ++k) {
                if (frets.frets[k] == 255) continue;
                const int pitch = tabstringpitch(score, tab, frets.order[k], frets.frets[k]);
                std::string text = std::to_string(frets.frets[k]);
                // A tied-over note is shown in parentheses, as it is not struck again.
                if (pitch >= 0 && pitch < 128 && frets.ties[pitch]) text = "(" + text + ")";
                const int32_t x = o.x - textwidthinfont(text, font) / 2;
                // String 1 lies on the bottom line and the others go up from it. With spacing 10
                // and text height 8, string 3 puts y at 20 + 4 + 1 = 25 above the bottom line.
                const int32_t y = t.sy + t.linebottom - spacing * (frets.order[k] - 1) - tabtextextent.height / 2 - 1;
                if (addfrettext(t, text, x, y, pitch, static_cast<int8_t>(k))) ++added;
            }
        } else {
            // A chord that cannot be fitted gets a single question mark one line spacing below the
            // stave, centred on its x, instead of a partial set of frets. The mark is skipped if
            // this note already has a fret text.
            if (fretnumberexists(score, s, i)) continue;
            const int32_t x = o.x - tabtextextent.width / 2;
            const int32_t y = t.sy + t.linebottom + spacing - tabtextextent.height / 2;
            if (addfrettext(t, "?", x, y, static_cast<int>(std::lround(o.note.m)), 0)) ++added;
        }
    }
    // Brackets are copied once the notes are done, and count towards the result.
    if (rhythm) added += copytupletbrackets(score, s);
    updatestave(score, session, tab);
    return added;
}

void createtabstave(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last, bool all, int8_t tabsize, int8_t capo,
                    const uint8_t (&tuning)[12], uint8_t stype, const std::string &name, bool rhythm,
                    bool namefilter)
{
    Tscore &score = doc.score;
    // One step of the whole score: the stave additions inside join it.
    Tedit edit(doc, 1, score.stavecount, uowholescore);
    // On one page a stave inserted after a page's last stave lands below
    // it, not at the top of the next page.
    flattenpages(score);
    // Goes upward so that an insertion does not renumber the staves still to come: with 3 and 5
    // chosen, 5 gains its tab stave as 6 while 3 keeps its number.
    for (int s = std::min<int>(last, score.stavecount); s >= first && s >= 1; --s) {
        const Tstaverecord &r = *score.staves[s];
        const bool eligible = all || !inbracegroup(score, static_cast<uint16_t>(s));
        // A single chosen stave is taken whatever its name or brace group; the two filters apply
        // to ranges.
        const bool qualifies = first == last || (eligible && (!namefilter || r.sname.view() == name));
        if (!qualifies) continue;
        // The gap is 30 with rhythm and 10 without, since the signs stand above the tab lines. A
        // refusal ends the loop, but pairs already made stay and are committed below.
        if (!addtabstave(score, static_cast<uint16_t>(s), stype, rhythm ? 30 : 10, tabsize, capo, tuning)) {
            showmessagebox("Creating TAB stave", "Problem creating TAB stave for stave " + stavenumbertext(s), mterror,
                           mbok);
            break;
        }
        // The question about a stave that is not joined is allowed for a single stave, not for a
        // range.
        filltabstave(score, session, static_cast<uint16_t>(s), true, rhythm, first == last);
    }
    edit.commit(Tedit::redrawnone);
}

} // namespace sv
