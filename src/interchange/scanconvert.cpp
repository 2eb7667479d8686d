/*
 * Turns the tables of a music recognition result into the bytes of a score file. convertomrtables
 * works out stave size, page and offsets, then walks each table and appends its entries as objects
 * to in-memory staves that the converters share. Chords must come before slurs, which rely on the
 * vertical reach that notes give a stave, and beams are linked once the notes are in place. Stave
 * records are written first, object records after them. readomrresult puts parsing, messages and
 * the output file around this, and scanmacrocommands lists follow-up commands for a result.
 */
#include "interchange/scanconvert.h"

#include "documents/recordbytes.h"
#include "documents/recordformat.h"
#include "model/presets.h"
#include "platform/canvas.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "services/screen.h"
#include "services/strings.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sv {

// May be left empty: fitscanpage then acts as if answer 1, the reduced portrait page, had been
// given. Any other answer takes the landscape page.
std::function<int(const Tscanfitquestion &)> scanfitchooser;

namespace {

// What a conversion builds before it writes the score's bytes: the staves
// (1..count, element 0 unused), the offsets of the page, and for each note
// object its beam-group key (bar x 100 + beam id, -1 none) and its
// nofright, read when beams are linked.
struct Tscanstaves {
    // Each record numbers its objects from 1 to nobj, and those numbers are what text links, curve
    // links and beam links hold.
    std::vector<std::unique_ptr<Tstaverecord>> staves;
    int count = 0;
    // Added to coordinates after they are halved, so both are in score units, 32 to the height of
    // a stave.
    int32_t xoffset = 0, yoffset = 0;
    // Both tables are indexed by stave and then by the object's number, so an entry can be set
    // only after appendobject has raised nobj.
    std::array<std::array<int32_t, objectslots>, omrmaxstaves + 1> beamkeys;
    std::array<std::array<int32_t, objectslots>, omrmaxstaves + 1> nofright;
};

// Scan coordinates become score units by halving: a stave of size 64 comes out 32 high. The
// division drops the fraction toward zero, so -3 gives -1, and the clamp lets callers pass 64-bit
// sums.
int32_t halved(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v / 2, INT32_MIN, INT32_MAX));
}

// A head's stave position counted upward, within the range the stave
// holds; negated in 64 bits, as a file may carry the least 32-bit value.
int upwardposition(int32_t p)
{
    return int(std::clamp<int64_t>(-int64_t(p), -100, 100));
}

// Horizontal positions are kept in 16 bits; a value outside that range sticks at the limit instead
// of wrapping to the other side.
int16_t tox(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int32_t toy(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, -1000000, 1000000));
}

// The loaded string is itself the printf format, so it must hold exactly one conversion, for a
// double. Text beyond 599 characters is cut.
std::string format1(int number, double value)
{
    char text[600];
    std::snprintf(text, sizeof text, loadstr(number).c_str(), value);
    return text;
}

// Returns null when the stave number is out of range or the stave is full, so callers must test
// the result. After a success r.nobj is the new object's number; slot 0 stays unused.
Tobjectrecord *appendobject(Tscanstaves &built, int s, uint8_t kind)
{
    if (s < 1 || s > built.count) return nullptr;
    Tstaverecord &r = *built.staves[size_t(s)];
    if (r.nobj >= maxobjects) return nullptr;
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectrecord(o);
    o.typ = static_cast<Tobjectkind>(kind);
    return &o;
}

// Does no range check: callers test s against 1..count first.
Tstaverecord &stave(Tscanstaves &built, int s)
{
    return *built.staves[size_t(s)];
}

// Needs both offsets to be final. yoffset includes the 16 units from top line to middle line, so
// sy is the middle line. miny and maxy start 32 either side of it, and convertchord widens them as
// notes are added.
void addscanstave(Tscanstaves &built, int s, int32_t top, bool same, bool small, int32_t right, int32_t left,
                  bool brace)
{
    Tstaverecord &r = stave(built, s);
    r.sy = toy(int64_t(top) + built.yoffset);
    r.miny = r.sy - 32;
    r.maxy = r.sy + 32;
    r.join = same;
    r.brace = brace;
    r.minx = tox(int64_t(left) + built.xoffset);
    r.maxx = tox(int64_t(right) + built.xoffset);
    r.size = small ? 1 : 0;
    r.lines = 5;
    r.pagen = 1;
}

// x counts from the stave's left edge and y from its top line, both in score units; the 16 taken
// off below turns the middle line sy into the top line. A count above 0 is stored with the symbol,
// as for the bars of a multi-bar rest.
void addscansymbol(Tscanstaves &built, uint8_t symbol, int s, int64_t x, int64_t y, int32_t count)
{
    if (s < 1 || s > built.count) return;
    // These symbols are lifted to at least two line spacings above the top line, however low the
    // caller's y is; a higher y is kept.
    static constexpr uint8_t abovestave[] = {65, 75, 126, 127, 129, 130, 166};
    if (std::find(std::begin(abovestave), std::end(abovestave), symbol) != std::end(abovestave))
        // The ink's bottom below the object's position, not within the glyph's cell.
        y = std::min<int64_t>(y, -2 * linespacing[0]) + symbolboxes[symbol].bottom - 32 + symboloffsets[symbol].y;
    const int32_t sy = stave(built, s).sy;
    const int16_t minx = stave(built, s).minx;
    Tobjectrecord *o = appendobject(built, s, oksymbol);
    if (!o) return;
    o->sy = symbol;
    o->x = tox(minx + x);
    o->y = toy(y + sy - 16);
    if (count > 0) o->spare = uint16_t(std::min(count, 65535));
}

// Takes x and y still in scan units and halves them itself. The text is cut into chained pieces of
// 10 characters at one position, each holding the number of the next: 25 characters give pieces of
// 10, 10 and 5. If the stave fills up, the chain ends at the last piece that fitted, with link 0.
void addscantext(Tscanstaves &built, int s, int64_t x, int64_t y, int family, int style, int32_t height,
                 bool centred, int32_t type, const std::string &text)
{
    if (s < 1 || s > built.count || text.empty()) return;
    static const char *const families[3] = {"Arial", "Times New Roman", "Courier New"};
    // This font serves to measure the text for its placing; the objects themselves refer to font
    // 1, which convertomrtables writes to the file.
    Font font;
    font.name = families[std::clamp(family, 0, 2)];
    // A third of the height, with heights under 24 raised to 24: 36 gives size 12, and 10 gives
    // size 8.
    font.size = int(std::lround(std::clamp<int32_t>(std::max(height, 24), 24, 3000) / 3.0));
    font.style = (style & 1 ? fontbold : 0) | (style & 2 ? fontitalic : 0);
    int w = 0, th = 0;
    textextentinfont(text, font, 1.0, w, th);
    x /= 2;
    y /= 2;
    Tstaverecord &r = stave(built, s);
    const int64_t ox = centred ? r.minx + x - w / 2 : r.minx + x;
    // y is where the text ends at the bottom, while the object is placed by its top, so the
    // measured height comes off.
    const int64_t oy = y + r.sy - 16 - th;
    Tobjectrecord *previous = nullptr;
    for (size_t at = 0; at < text.size() && r.nobj < maxobjects; at += 10) {
        Tobjectrecord *o = appendobject(built, s, oktext);
        if (!o) break;
        // appendobject has just raised nobj, so this is the number of the new piece.
        if (previous) previous->text.link = r.nobj;
        o->x = tox(ox);
        o->y = toy(oy);
        o->text.font = 1;
        // 128 marks a piece that continues the one before; the first piece has it clear.
        o->text.tatt = previous ? 128 : 0;
        if (type == 1) {
            o->text.tatt |= 4;
            o->gaset |= 32;
        }
        o->ttyp = uint8_t(std::clamp(type, 0, 255));
        o->text.text = std::string_view(text).substr(at, 10);
        o->text.link = 0;
        previous = o;
    }
}

// Staves of one system are joined, so a barline is taken from the top stave of the joined run only
// and skipped on the staves below it.
void convertbarline(Tscanstaves &built, const Tomrtables &t, int b)
{
    const Tomrbar &bar = t.bars[size_t(b)];
    const int s = bar.stave;
    if (bar.barlineinvented || s < 1 || s > built.count) return;
    if (s != 1 && stave(built, s - 1).join) return;
    int64_t x = halved(bar.rightlinex);
    // Maps the scan's types to the score's, which have 2 and 3 the other way round. A type of 6 or
    // more falls back to 0.
    static constexpr uint8_t kinds[6] = {0, 1, 3, 2, 4, 5};
    const uint8_t type = bar.barlinetype < 6 ? bar.barlinetype : 0;
    if (type == 0) --x;
    if (type == 1) ++x;
    const int16_t minx = stave(built, s).minx;
    const int32_t sy = stave(built, s).sy;
    Tobjectrecord *o = appendobject(built, s, okbarline);
    if (!o) return;
    o->x = tox(minx + x);
    o->y = sy;
    o->barline.btyp = kinds[type];
}

// Tells convertclef whether the clef it is about to add is the stave's first, so it has to be
// asked before the new object is appended.
bool stavehasclef(Tscanstaves &built, int s)
{
    const Tstaverecord &r = stave(built, s);
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == okclef) return true;
    return false;
}

// The first clef converted on a stave gets full size and every later one the small form, so the
// result depends on the order of the clef table.
void convertclef(Tscanstaves &built, const Tomrtables &t, int c)
{
    const Tomrclef &clef = t.clefs[size_t(c)];
    const int s = t.bars[size_t(clef.bar)].stave;
    if (s < 1 || s > built.count || clef.shape == omrunknown) return;
    uint8_t code = cleftreble;
    // An alto shape at pitch position -2 is a tenor clef; at any other position it stays alto.
    if (clef.shape == omrbass) code = clefbass;
    else if (clef.shape == omralto) code = clef.pitchposn == -2 ? cleftenor : clefalto;
    const uint8_t csize = stavehasclef(built, s) ? 1 : 0;
    // Rows are indexed by the clef code and columns by csize, so the rows must stay in the order
    // of the clef constants' values.
    static constexpr uint8_t symbols[4][2] = {{3, 7}, {2, 6}, {0, 4}, {1, 5}};
    const int16_t minx = stave(built, s).minx;
    const int32_t sy = stave(built, s).sy;
    Tobjectrecord *o = appendobject(built, s, okclef);
    if (!o) return;
    o->x = tox(minx + int64_t(halved(clef.centre.x)) + 4);
    o->y = sy;
    o->clef.clef = code;
    o->clef.up8 = clef.shape == omrtrebleup8;
    o->clef.dn8 = clef.shape == omrtrebledown8;
    o->clef.csize = csize;
    o->sy = symbols[code][csize];
}

void convertkeysig(Tscanstaves &built, const Tomrtables &t, int k)
{
    const Tomrkeysig &key = t.keysigs[size_t(k)];
    const int s = t.bars[size_t(key.bar)].stave;
    if (s < 1 || s > built.count) return;
    // The sign tells flats from sharps and the size is their number, so anything beyond seven is
    // brought back to seven.
    const int ks = std::clamp(key.key, -7, 7);
    const int16_t minx = stave(built, s).minx;
    const int32_t sy = stave(built, s).sy;
    Tobjectrecord *o = appendobject(built, s, okkeysig);
    if (!o) return;
    // The scan gives the centre of the signature and the object is placed by its left, so each
    // further accidental moves it 4 to the left: three give 6 - 8 = -2, one gives 6.
    o->x = tox(minx + int64_t(halved(key.centre.x)) + 6 - 4 * (std::abs(ks) - 1));
    o->y = sy;
    o->keysig.ks = int8_t(ks);
    o->keysig.nat = false;
}

void converttimesig(Tscanstaves &built, const Tomrtables &t, int b)
{
    const Tomrbar &bar = t.bars[size_t(b)];
    const int s = bar.stave;
    if (!bar.hastimesig || s < 1 || s > built.count) return;
    const int16_t minx = stave(built, s).minx;
    const int32_t sy = stave(built, s).sy;
    Tobjectrecord *o = appendobject(built, s, oktimesig);
    if (!o) return;
    o->x = tox(minx + int64_t(halved(bar.centre.x)) - 1);
    o->y = sy;
    o->timesig.top = uint8_t(std::clamp(bar.top, 0, 255));
    o->timesig.bot = uint8_t(std::clamp(bar.bottom, 0, 255));
    o->timesig.spec = 0;
    // The letter forms exist only for 4/4 and 2/2; showasalpha with any other figures leaves spec
    // 0, and the numbers are shown.
    if (bar.showasalpha && bar.top == 4 && bar.bottom == 4) o->timesig.spec = 1;
    if (bar.showasalpha && bar.top == 2 && bar.bottom == 2) o->timesig.spec = 2;
}

// Has no range check of its own; convertdynamic has already tested s.
void addscanhairpin(Tscanstaves &built, int s, int64_t x, int64_t y, int64_t width)
{
    const int16_t minx = stave(built, s).minx;
    const int32_t sy = stave(built, s).sy;
    Tobjectrecord *o = appendobject(built, s, okhairpin);
    if (!o) return;
    o->x = tox(minx + x);
    o->y = toy(y + sy - 16);
    // The sign of the width carries the direction. With c0 = 100 and c1 = 300 a crescendo starts
    // at 50 with width 100, and a diminuendo starts at 150 with width -100.
    o->hairpin.hwid = tox(width);
    o->hairpin.high = 5;
    o->hairpin.deep = 1;
    o->hairpin.hvol = 127;
}

void convertdynamic(Tscanstaves &built, const Tomrtables &t, int d)
{
    const Tomrdynamic &dyn = t.dynamics[size_t(d)];
    const int s = dyn.stave;
    if (s < 1 || s > built.count) return;
    switch (dyn.type) {
    case omrhairpincresc:
        addscanhairpin(built, s, halved(dyn.c0), halved(dyn.r), halved(int64_t(dyn.c1) - dyn.c0));
        return;
    case omrhairpindim:
        addscanhairpin(built, s, halved(dyn.c1), halved(dyn.r), halved(int64_t(dyn.c0) - dyn.c1));
        return;
    default: break;
    }
    // Neighbouring marks share a symbol where the table has no separate one: pppp is shown as ppp,
    // ffff as fff and sffz as sfz.
    uint8_t symbol = 0;
    switch (dyn.type) {
    case omrpppp:
    case omrppp: symbol = 159; break;
    case omrpp: symbol = 138; break;
    case omrp: symbol = 139; break;
    case omrmp: symbol = 140; break;
    case omrmf: symbol = 141; break;
    case omrf: symbol = 142; break;
    case omrff: symbol = 143; break;
    case omrfff:
    case omrffff: symbol = 160; break;
    case omrsf: symbol = 144; break;
    case omrfz: symbol = 145; break;
    case omrsfz:
    case omrsffz: symbol = 167; break;
    default: return;  // fp, sfp, sfpp and unknown names
    }
    addscansymbol(built, symbol, s, halved(dyn.c), halved(dyn.r), 0);
}

void converttext(Tscanstaves &built, const Tomrtables &t, int n)
{
    const Tomrtext &text = t.texts[size_t(n)];
    // style packs two values: the quotient by 4 is the font family and the remainder holds bold
    // (1) and italic (2). Style 6 is family 1 in italic.
    addscantext(built, text.stave, text.c0, text.abot, text.style / 4, text.style % 4, text.height, false, text.type,
                text.text);
}

void convertlyric(Tscanstaves &built, const Tomrtables &t, int n)
{
    const Tomrlyricelement &e = t.lyricelements[size_t(n)];
    // An extender is the line drawn after a syllable and has no text to place.
    if (e.extender) return;
    const Tomrlyricline &line = t.lyriclines[size_t(e.line)];
    // Syllables are centred on midc. Up to version 2010 the line's height is not used and 36
    // stands in for it, which gives size 12.
    addscantext(built, line.stave, e.midc, line.abot, 0, 0, t.version > 2010 ? line.height : 36, true, 0, e.text);
}

// Gives 0 for a breve, 1 semibreve, 2 minim, and 3 plus the number of flags for a solid head: two
// flags give 5. Rests count from the breve rest on the same scale, up to 8 for the multi-bar rest.
// A solid head with a flag count outside 0..4 gets 0.
uint8_t durationindex(uint8_t shape, int32_t flags)
{
    switch (shape) {
    case omrbreve: return 0;
    case omrsbreve: return 1;
    case omrminim:
    case omrminimgrace: return 2;
    case omrsolid:
    case omrgrace: return flags >= 0 && flags <= 4 ? uint8_t(3 + flags) : 0;
    default: return shape >= omrbreverest && shape <= omrmultibarrest ? uint8_t(shape - omrbreverest) : 0;
    }
}

void addscanaccidental(Tscanstaves &built, const Tomrchord &chord, const Tomrnote &head, int s, int64_t chordx,
                       uint8_t d)
{
    // n is a correction in scan units, halved together with accid_dc at the end; wider accidentals
    // have larger values.
    int n = 0;
    int8_t atyp = 0;
    switch (head.accid) {
    case omrsharp: n = 12; atyp = 1; break;
    case omrflat: n = 10; atyp = -1; break;
    case omrnatural: n = 10; atyp = 0; break;
    case omrdoublesharp: n = 14; atyp = 2; break;
    case omrdoubleflat: n = 16; atyp = -2; break;
    case omrnaturalsharp: n = 22; atyp = 1; break;
    case omrnaturalflat: n = 10; atyp = -1; break;
    default: return;
    }
    // A semibreve is drawn 10 score units further left, which is 20 scan units before halving.
    // chordx comes without that shift, so it is made here.
    if (d == 1) n -= 20;
    // A head on the wrong side of the stem is displaced by 20 scan units, and its accidental has
    // to go with it: right for a stem up, left for a stem down.
    if (!head.normalside) n += chord.stemup ? 20 : -20;
    if (s < 1 || s > built.count) return;
    const int ap = upwardposition(head.p);
    const Tstaverecord &r = stave(built, s);
    const int16_t minx = r.minx;
    // One stave position is half a line spacing, and spacing depends on the stave's size.
    // Positions count upward and y downward, hence the minus.
    const int32_t y = r.sy - linespacing[std::min<uint8_t>(r.size, 2)] * ap / 2;
    Tobjectrecord *o = appendobject(built, s, okaccidental);
    if (!o) return;
    o->x = tox(minx + chordx + halved(int64_t(head.accid_dc) + n));
    o->y = y;
    o->acc.ap = int8_t(ap);
    o->acc.atyp = atyp;
    o->acc.asz = head.shape == omrgrace || head.shape == omrminimgrace ? 1 : 0;
}

// Writes one note object for each known head, and for its accidental another on the same stave.
// Only one head carries the chord's beam key. Accent, tenuto, marcato and bow marks depend on
// accents; staccato, trill, pause and mordents do not.
void convertchord(Tscanstaves &built, const Tomrtables &t, int c, bool accents)
{
    const Tomrchord &chord = t.chords[size_t(c)];
    const int s = t.bars[size_t(chord.bar)].stave;
    if (s < 1 || s > built.count) return;
    // Bar 12 with beam 3 gives 1203. The clamp keeps a beamed chord's key at 0 or above, so it
    // cannot be mistaken for -1, and below the top value.
    const int32_t beamkey = chord.hasbeam ? int32_t(std::clamp<int64_t>(int64_t(chord.bar) * 100 + chord.beamid,
                                                                         0, INT32_MAX - 1))
                                          : -1;
    const int32_t nofleft = chord.hasbeam ? chord.nofleft : 0;
    const int32_t nofright = chord.hasbeam ? chord.nofright : 0;

    const int first = chord.notes.first, count = chord.notes.count;
    // Becomes the head nearest the free end of the stem, among those on the normal side; 0 means
    // none was found. The table's p counts downward, so a stem up looks for the smallest p.
    int stemend = 0;
    for (int h = first; count && h < first + count; ++h) {
        const Tomrnote &head = t.notes[size_t(h)];
        if (!head.normalside) continue;
        if (!stemend || (chord.stemup ? head.p < t.notes[size_t(stemend)].p : head.p > t.notes[size_t(stemend)].p))
            stemend = h;
    }
    // Places the notes 5 units from the stem, left of it for a stem up and right for a stem down.
    // stemx undoes exactly this: flagposn.x 210 with stem up gives x 100, and stemx gives 105
    // again.
    int64_t x;
    if (chord.virtualstem) x = int64_t(halved(chord.flagposn.x)) + 8;
    else if (chord.stemup) x = halved(int64_t(chord.flagposn.x) - 10);
    else x = halved(int64_t(chord.flagposn.x) + 10);

    const bool tenuto = chord.tenuto && accents, marcato = chord.marcato && accents, accent = chord.accent && accents;
    // A beamed chord takes its duration from the side with more beams; an unbeamed one from its
    // flags.
    const int32_t beams = std::max(nofleft, nofright);
    for (int h = first; count && h < first + count; ++h) {
        const Tomrnote &head = t.notes[size_t(h)];
        if (head.shape == omrunknown) continue;
        const bool rest = head.shape >= omrbreverest && head.shape <= omrmultibarrest;
        const uint8_t d = durationindex(head.shape, beamkey != -1 ? beams : chord.nflags);
        int64_t hx = x;
        if (rest) hx -= 8;
        if (d == 1) hx -= 10;
        int p = upwardposition(head.p);
        // Rests sit on even positions, so an odd one moves a step toward the middle line: 3
        // becomes 2 and -3 becomes -2.
        if (rest && p % 2 != 0) p += p > 0 ? -1 : 1;
        if (rest && d == 1) p -= 2;
        if (rest && d == 5) p -= 1;

        // A multi-bar rest becomes a symbol that carries the number of bars, not a note object.
        if (d == 8 && rest) {
            addscansymbol(built, 137, s, hx, 0, chord.nofmmrestbars);
        } else {
            // A head may lie on another stave than its chord, as with a stem that crosses staves.
            // Heads whose stave does not exist are dropped.
            const int64_t ts = int64_t(s) + head.staveoffset;
            if (ts >= 1 && ts <= built.count) {
                Tstaverecord &r = stave(built, int(ts));
                const int32_t y = r.sy - linespacing[std::min<uint8_t>(r.size, 2)] * p / 2;
                const int16_t minx = r.minx;
                Tobjectrecord *o = appendobject(built, int(ts), oknote);
                if (o) {
                    Tnotedata &n = o->note;
                    n.d = d;
                    n.rest = rest;
                    n.nsize = head.shape == omrgrace || head.shape == omrminimgrace ? 1 : 0;
                    if (!rest && head.shape == omrgrace && chord.stemslash) n.nsize = 5;
                    n.p = int8_t(p);
                    n.dots = uint8_t(std::clamp(chord.naugdots, 0, 3));
                    n.s = chord.stemup ? 0 : 1;
                    // Several heads can share a stem, but the marks go to the head at headend, so
                    // they are not drawn once per head.
                    if (head.p == chord.headend) {
                        // One field holds a single emphasis, so tenuto wins over marcato, and
                        // marcato over accent.
                        n.emp = (tenuto && !rest) ? 1 : (marcato && !rest) ? 3 : accent ? 2 : 0;
                        n.stac = (chord.staccato && !rest) ? 1 : (chord.staccatissimo && !rest) ? 2 : 0;
                    }
                    // A minim cannot be beamed in the normal way, so beams on it are read as
                    // tremolo strokes.
                    if (beams > 0 && d == 2) {
                        n.btrem = true;
                        n.tbars = uint8_t(std::clamp(beams, 0, 255));
                    }
                    const Tomrratio &tr = chord.tuplettransform;
                    // The ratio is packed as a in the high byte and b in the low one: 3 in the
                    // time of 2 gives 3 * 256 + 2 = 770. A ratio of 1:1 or a missing one leaves dm
                    // untouched.
                    if ((tr.a > 1 || tr.b > 1) && tr.a != omrnomissing)
                        n.dm = uint16_t((std::clamp(tr.b, 0, 255)) | std::clamp(tr.a, 0, 255) << 8);
                    o->x = tox(minx + hx);
                    o->y = y;
                    // Must run before the accidental is appended, since that raises nobj on this
                    // same stave. Heads other than stemend keep -1 and stay out of the beam chain.
                    built.beamkeys[size_t(ts)][r.nobj] = h == stemend ? beamkey : -1;
                    built.nofright[size_t(ts)][r.nobj] = nofright;
                    // convertslur chooses a stave by these limits.
                    r.miny = std::min(r.miny, y);
                    r.maxy = std::max(r.maxy, y);
                }
                if (head.accid != omrnoaccidental) addscanaccidental(built, chord, head, int(ts), x, d);
            }
        }

        // Four units to a position, upward being negative.
        int64_t oy = -4 * int64_t(p);
        // With a stem up, the mark goes a further 20 up to make room for the stem; from position
        // -2 down this is left out.
        if (chord.stemup && p > -2) oy -= 20;
        if (chord.trill) addscansymbol(built, 166, s, hx, oy, 0);
        if (chord.pause) addscansymbol(built, 65, s, hx - 6, oy, 0);
        if (chord.upbow && accents) addscansymbol(built, 126, s, hx - 6, oy, 0);
        if (chord.downbow && accents) addscansymbol(built, 127, s, hx - 5, oy, 0);
        if (chord.mordent) addscansymbol(built, 130, s, hx - 6, oy, 0);
        if (chord.invmordent) addscansymbol(built, 129, s, hx - 6, oy, 0);
    }
}

// Rounded coordinates can give a ratio slightly beyond 1, for which asin would return NaN; the
// tolerance and the clamp turn such values into a right angle.
double arcsine(double a)
{
    if (std::abs(a - 1) < 0.001) return M_PI / 2;
    if (std::abs(a + 1) < 0.001) return -M_PI / 2;
    a = std::clamp(a, -1.0, 1.0);
    return std::asin(a);
}

// Holds 64-bit values so that sums and differences of 32-bit coordinates cannot overflow.
struct Tpt {
    int64_t x, y;
};

// Returns the point at fraction t along the arc from l to r, with t 0.5 at its top. The ends are
// turned into a frame where the line between them is level, the point is found there and turned
// back. With l (0,0), r (80,0) and radius 50, t 0.5 gives (40,20). The sign of radius chooses the
// side: positive bows toward larger y, which is downward.
Tpt arcpoint(Tpt l, Tpt r, double radius, double t, bool pulled)
{
    double theta;
    // The slope would divide by zero for ends straight above each other, so the angle is chosen
    // directly, such that r still comes after l along u.
    if (l.x == r.x) theta = l.y == r.y ? 0 : (r.y < l.y ? -M_PI / 2 : M_PI / 2);
    else theta = std::atan(double(l.y - r.y) / double(l.x - r.x));
    const double c = std::cos(theta), s = std::sin(theta);
    auto u = [&](Tpt p) { return c * double(p.x) + s * double(p.y); };
    auto v = [&](Tpt p) { return -s * double(p.x) + c * double(p.y); };
    const double ul = roundeven(u(l));
    const double rho = std::abs(radius);
    // The angle the arc spans at its centre: half the distance between the ends over the radius is
    // the sine of half of it.
    const double phi = 2 * arcsine((roundeven(u(r)) - ul) / (2 * rho));
    const double beta = phi * (0.5 - t);
    const double uu = roundeven(std::sin(phi / 2) * rho + ul - rho * std::sin(beta));
    double vv = roundeven(roundeven(v(l)) - std::cos(phi / 2) * radius + radius * std::cos(beta));
    // Flattens the top by a tenth toward the line between the ends: 20 becomes 18 in the level
    // case above. The fraction is dropped, not rounded.
    if (pulled) vv = std::trunc((roundeven(v(r)) + 9 * vv) / 10);
    auto clampd = [](double d) { return int64_t(std::clamp(d, -1e7, 1e7)); };
    return {clampd(roundeven(c * uu - s * vv)), clampd(roundeven(s * uu + c * vv))};
}

// Adds a slur as a chain of curve points on one stave, either whole or not at all.
void convertslur(Tscanstaves &built, const Tomrtables &t, int n)
{
    const Tomrslur &slur = t.slurs[size_t(n)];
    if (slur.system < 1 || slur.system >= int(t.systems.size())) return;
    const Tomrsystem &sys = t.systems[size_t(slur.system)];
    // The 32 taken off is 16 after halving and cancels the 16 in yoffset, which is there to bring
    // staves to their middle line.
    Tpt l{int64_t(sys.left) + slur.leftpt.x, int64_t(sys.top) + slur.leftpt.y - 32};
    Tpt r{int64_t(sys.left) + slur.rightpt.x, int64_t(sys.top) + slur.rightpt.y - 32};
    const double radius = slur.radius;
    const double dx = double(r.x - l.x), dy = double(r.y - l.y);
    // A circle whose diameter is shorter than the distance between the ends cannot pass through
    // both, so the slur is skipped.
    if (4 * radius * radius < dx * dx + dy * dy || radius == 0) return;
    l = {halved(l.x) + int64_t(built.xoffset), halved(l.y) + int64_t(built.yoffset)};
    r = {halved(r.x) + int64_t(built.xoffset), halved(r.y) + int64_t(built.yoffset)};
    const int32_t rr = halved(slur.radius);
    // A radius of 1 or -1 is halved to 0, and arcpoint divides by it.
    if (rr == 0) return;
    int s = 0;
    // A negative radius arches upward and belongs to the first stave from the top that reaches
    // below its left end. A positive one hangs and belongs to the lowest stave that reaches above
    // it. Failing that, the bottom or the top stave is taken.
    if (rr <= 0) {
        for (int k = 1; k <= built.count && !s; ++k)
            if (stave(built, k).maxy > l.y) s = k;
        if (!s) s = built.count;
    } else {
        for (int k = built.count; k >= 1 && !s; --k)
            if (stave(built, k).miny < l.y) s = k;
        if (!s) s = 1;
    }
    const int64_t apart = std::abs(r.x - l.x);
    // Wider slurs get more points: 3 below 50 units, 4 from 50 to 199, 5 from 200.
    const int h = apart < 50 ? 3 : apart >= 200 ? 5 : 4;
    Tstaverecord &st = stave(built, s);
    // Room for all points is checked here, so appendobject cannot return null in the loop below.
    if (st.nobj + h > maxobjects) return;
    std::vector<Tpt> points{l};
    if (h == 3) points.push_back(arcpoint(l, r, rr, 0.5, false));
    if (h == 4) {
        points.push_back(arcpoint(l, r, rr, 0.2, false));
        points.push_back(arcpoint(l, r, rr, 0.8, false));
    }
    if (h == 5) {
        points.push_back(arcpoint(l, r, rr, 0.1, false));
        points.push_back(arcpoint(l, r, rr, 0.5, true));
        points.push_back(arcpoint(l, r, rr, 0.9, false));
    }
    points.push_back(r);
    const int firstindex = st.nobj + 1;
    for (int i = 0; i < h; ++i) {
        Tobjectrecord *o = appendobject(built, s, okcurve);
        o->sy = nosymbol;
        // The points already include xoffset, so unlike the other objects they are not counted
        // from minx.
        o->x = tox(points[size_t(i)].x);
        o->y = toy(points[size_t(i)].y);
        o->curve.cdep = 2;
        o->curve.cgrad = 90;
        // Neighbours are linked by object number, with 0 at both ends. With four objects on the
        // stave and three points, the numbers are 5, 6 and 7, and the middle one links to 5 and 7.
        o->curve.c_lf = i == 0 ? 0 : uint8_t(firstindex + i - 1);
        o->curve.c_rt = i == h - 1 ? 0 : uint8_t(firstindex + i + 1);
    }
}

// Changes horizontal values only. convertomrtables makes the stave size larger by largest / 64 and
// calls this with the inverse, so the printed width stays the same: at largest 80, x 100 becomes
// 80.
void scalescanstave(Tscanstaves &built, int s, double factor)
{
    Tstaverecord &r = stave(built, s);
    r.minx = tox(int64_t(roundeven(r.minx * factor)));
    r.maxx = tox(int64_t(roundeven(r.maxx * factor)));
    for (int k = 1; k <= r.nobj; ++k) r.objects[k].x = tox(int64_t(roundeven(r.objects[k].x * factor)));
}

// A note's x lies 5 units from its stem, so notes with stems up and down can be ordered along a
// beam only by this value.
int32_t stemx(const Tobjectrecord &o)
{
    return o.note.s == 1 ? o.x - 5 : o.x + 5;
}

// The note of key k with the largest stem x below limit; staves and objects
// in order, the first wins a tie.
bool findbeampartner(Tscanstaves &built, int32_t k, int32_t limit, int &ps, int &pk)
{
    bool found = false;
    int32_t best = 0;
    for (int s = 1; s <= built.count; ++s) {
        const Tstaverecord &r = stave(built, s);
        for (int j = 1; j <= r.nobj; ++j) {
            if (r.objects[j].typ != oknote || built.beamkeys[size_t(s)][j] != k) continue;
            const int32_t x = stemx(r.objects[j]);
            // The limit itself is excluded, so each step of the walk in linkbeams goes strictly to
            // the left and the walk must end.
            if (x >= limit || (found && x <= best)) continue;
            found = true;
            best = x;
            ps = s;
            pk = j;
        }
    }
    return found;
}

// For each key still set, starts at the rightmost note and goes left, linking each pair. Stems at
// 105, 125 and 145 are linked as 125-145 and then 105-125. Used keys are reset to -1, so the outer
// loops do not take the same beam again.
void linkbeams(Tscanstaves &built)
{
    for (int s = 1; s <= built.count; ++s) {
        for (int j = 1; j <= stave(built, s).nobj; ++j) {
            const int32_t k = built.beamkeys[size_t(s)][j];
            if (stave(built, s).objects[j].typ != oknote || k == -1) continue;
            int rs = 0, rk = 0;
            bool has = findbeampartner(built, k, INT32_MAX, rs, rk);
            while (has) {
                Tobjectrecord &right = stave(built, rs).objects[rk];
                int ls = 0, lk = 0;
                const bool left = findbeampartner(built, k, stemx(right), ls, lk);
                // Partners are linked only on the same stave or adjoining ones. If they are
                // further apart the link is left out, but the walk goes on from the left note.
                if (left && std::abs(ls - rs) <= 1) {
                    Tobjectrecord &l = stave(built, ls).objects[lk];
                    right.note.b_lf = uint8_t(lk);
                    l.note.b_rt = uint8_t(rk);
                    // The links hold only the object number, so these flags tell on which side the
                    // partner's stave lies: the left note is on the stave above here, and below in
                    // the other branch.
                    if (ls == rs - 1) {
                        right.note.b_bup = true;
                        l.note.bodn = true;
                    } else if (ls == rs + 1) {
                        right.note.b_bdn = true;
                        l.note.boup = true;
                    }
                    // d above 4 means two or more beams, so with just one running on to the right,
                    // the pair is joined by a single beam.
                    if (built.nofright[size_t(ls)][lk] == 1 && l.note.d > 4) right.note.singleb = true;
                }
                built.beamkeys[size_t(rs)][rk] = -1;
                has = left;
                rs = ls;
                rk = lk;
            }
        }
    }
}

void appendrecord(std::vector<uint8_t> &out, const Tfilerecord &r)
{
    out.insert(out.end(), r.begin(), r.end());
}

// Falls back to 96 when there is no screen to ask.
int screenppi()
{
    if (auto *screen = QGuiApplication::primaryScreen()) return int(std::lround(screen->logicalDotsPerInch()));
    return 96;
}

} // namespace

// Picks the page for music w wide, in thousandths of an inch, at stave size s. A portrait page
// that is wide enough is taken without asking. Needs w above 0, which the caller's clamp provides.
Tscanpage fitscanpage(int32_t w, const Tpagesetup &page, int32_t s)
{
    auto th = [](double inches) { return int32_t(roundeven(inches * 1000)); };
    const int32_t pw = th(page.width), ph = th(page.height), lm = th(page.leftm), rm = th(page.rightm),
                  tm = th(page.topm), bm = th(page.botm);
    const int32_t portraitwidth = pw - lm - rm, landscapewidth = ph - tm - bm;
    Tscanpage portrait{pw, ph, tm, bm, lm, rm, false, s};
    // Turning the sheet swaps its sides and moves the margins with it: the old top and bottom
    // margins become left and right, which is why landscapewidth takes off tm and bm.
    Tscanpage landscape{ph, pw, rm, lm, tm, bm, true, s};
    if (portraitwidth >= w) return portrait;
    // The reduction in per cent: 6000 available for 8000 needed gives 25. reducel is negative when
    // landscape fits, and is not shown then.
    const double reducep = 100.0 - double(portraitwidth) * 100.0 / double(w);
    const double reducel = 100.0 - double(landscapewidth) * 100.0 / double(w);
    Tscanfitquestion q;
    const bool fitslandscape = w < landscapewidth;
    if (fitslandscape) {
        q = {loadstr(msgfitlandscape1), loadstr(msgfitlandscape2), format1(msgreduceportrait, reducep),
             loadstr(msgselectlandscape)};
    } else {
        q = {loadstr(msgfitneither1), loadstr(msgfitneither2), format1(msgreduceportrait, reducep),
             format1(msgreducelandscape, reducel)};
    }
    // Closing the question counts as its Escape button.
    const int answer = scanfitchooser ? scanfitchooser(q) : 1;
    if (answer == 1) {
        // Shrinks the stave in proportion: size 240 with 6000 available for 8000 becomes 180. The
        // product is taken in 64 bits, as it can pass the 32-bit range.
        portrait.stavesize = int32_t(int64_t(s) * portraitwidth / w);
        if (fitslandscape) {
            const std::string text = unitsoption == 0 ? format1(msgsizeinches, portrait.stavesize / 1000.0)
                                                      : format1(msgsizemm, portrait.stavesize / 1000.0 * 25.4);
            showmessagebox(loadstr(msgimportheading), text, mtinformation, mbok);
        }
        return portrait;
    }
    if (!fitslandscape) landscape.stavesize = int32_t(int64_t(s) * landscapewidth / w);
    return landscape;
}

// Returns false with error set and bytes empty when there are no staves, no systems or no spacing.
// The records go out in a fixed order: header, page, two font records, a closing record, all
// staves, then all objects.
bool convertomrtables(const Tscore &score, const Tomrtables &t, const Tscanconvertoptions &options,
                      std::vector<uint8_t> &bytes, std::string &error)
{
    bytes.clear();
    const int n = t.count(t.staves);
    int32_t largest = 0;
    for (int s = 1; s <= n; ++s) largest = std::max(largest, t.staves[size_t(s)].size);
    if (n < 1 || largest <= 0 || t.count(t.systems) < 1) {
        error = loadstr(msgscannostaves);
        return false;
    }
    const int32_t spacing = t.count(t.pages) >= 1 ? t.pages[1].spacing : 0;
    if (spacing <= 0 || spacing == omrnomissing) {
        error = loadstr(msgnospacing);
        return false;
    }
    int64_t right = 0, left = INT32_MAX;
    for (int y = 1; y <= t.count(t.systems); ++y) {
        const Tomrsystem &sys = t.systems[size_t(y)];
        right = std::max<int64_t>(right, int64_t(sys.left) + sys.width);
        left = std::min<int64_t>(left, sys.left);
    }
    right = int64_t(roundeven(double(right) * 1.03));
    int dpi = 0;
    try {
        size_t used = 0;
        // The whole text has to be a number: "300dpi" stops at the d and counts as invalid, and
        // stoi throws when there is no number at all. Either way, like a value of 0 or less, it
        // ends as 300.
        dpi = std::stoi(options.resolution, &used);
        if (used != options.resolution.size()) dpi = 0;
    } catch (...) {
        dpi = 0;
    }
    if (dpi <= 0) dpi = 300;

    // The header.
    int64_t hl = int64_t(halved(left)) - 10, hr = int64_t(halved(right)) + 10;
    const int64_t top1 = halved(t.systems[1].top);
    // The height of a stave, four line spacings, in thousandths of an inch: spacing 20480 at 300
    // dpi is 20 * 4 / 300 * 1000, rounded to 267.
    int64_t ss = int64_t(roundeven(double(spacing) / 1024.0 * 4.0 / dpi * 1000.0));
    // Must use ss before the scaling on the next line, since positions are scaled the opposite way
    // later. At 32 units to a stave height, 1600 units with ss 267 give 13350.
    const int32_t w = int32_t(std::clamp<double>(roundeven(double(hr - hl) / 32.0 * double(ss)), 1, INT32_MAX));
    ss = int64_t(roundeven(double(ss) * largest / 64.0));
    const Tscanpage page = fitscanpage(w, defaultpagesetup, int32_t(std::clamp<int64_t>(ss, 1, 65535)));
    const int32_t size = std::clamp<int32_t>(page.stavesize, 1, 65535);
    // Large: the key tables take half a megabyte.
    auto owned = std::make_unique<Tscanstaves>();
    Tscanstaves &built = *owned;
    // Brings the left edge of the leftmost system to x 10.
    built.xoffset = int32_t(std::clamp<int64_t>(-hl, INT16_MIN, INT16_MAX));
    // The file counts from the margin, so the top margin is taken off in score units: a margin of
    // 1000 at size 250 is 4 stave heights, or 128.
    built.yoffset = -int32_t(roundeven(double(page.top) / size * 32.0));
    if (top1 / 2 + built.yoffset < 0) built.yoffset = -int32_t(top1 / 2);
    // From the top line to the middle line, which is what a stave's sy holds.
    built.yoffset += 16;

    Tfilerecord h{};
    // The number of staves is split: the low byte here, the high byte in h[15].
    h[0] = uint8_t(n);
    put16(&h[1], recordformatmarker);
    h[3] = uint8_t(rfimported | (score.scoreoptions.boxedbarnums ? rfboxedbarnums : 0));
    h[4] = 'B';
    h[5] = 3;
    h[6] = 3;
    h[7] = 1;
    put16(&h[8], recordformatversion);
    h[10] = 1;
    h[15] = uint8_t(n >> 8);
    h[17] = uint8_t(screenppi());
    h[20] = 1;
    appendrecord(bytes, h);
    Tpagesetup ps = defaultpagesetup;
    ps.width = page.width / 1000.0;
    ps.height = page.height / 1000.0;
    ps.topm = page.top / 1000.0;
    ps.botm = page.bottom / 1000.0;
    ps.leftm = page.left / 1000.0;
    ps.rightm = page.right / 1000.0;
    ps.gutm = 0;
    ps.facing = true;
    ps.orientation = page.landscape ? 1 : 0;
    Tfilerecord pg;
    packpagerecord(ps, 0, 0, uint16_t(size), pg);
    appendrecord(bytes, pg);
    Tfilerecord fa, fb;
    packfontrecords(1, Tscorefont{true, "Times New Roman", 12, 0, 0, 0}, fa, fb);
    appendrecord(bytes, fa);
    appendrecord(bytes, fb);
    Tfilerecord closing{};
    closing[15] = 129;
    appendrecord(bytes, closing);

    // The staves.
    for (auto &row : built.beamkeys) row.fill(-1);
    for (auto &row : built.nofright) row.fill(0);
    built.staves.clear();
    built.staves.resize(size_t(n) + 1);
    // Element 0 gets a record too, though no stave uses it, so that stave numbers can serve as
    // indexes.
    for (int s = 0; s <= n; ++s) built.staves[size_t(s)] = newstaverecord();
    built.count = n;
    for (int s = 1; s <= n; ++s) {
        const Tomrstave &st = t.staves[size_t(s)];
        // The last stave has no successor to compare with; s < n is tested first so that the table
        // is not read past its end.
        const bool same = s < n && t.staves[size_t(s) + 1].system == st.system;
        // At most four fifths of the largest stave counts as small: with largest 80, size 64 is
        // small and 65 is not.
        const bool small = !(roundeven(largest * 4.0 / 5.0) < st.size);
        addscanstave(built, s, halved(st.top), same, small, halved(int64_t(st.left) + st.width), halved(st.left),
                     st.joinedtobelow && same);
    }

    // The objects.
    for (int b = 1; b <= t.count(t.bars); ++b) convertbarline(built, t, b);
    // A full stave refuses further objects, so the order of these loops decides what is lost:
    // signs that give the music its frame come early, and slurs and words last.
    for (int c = 1; c <= t.count(t.clefs); ++c) convertclef(built, t, c);
    for (int k = 1; k <= t.count(t.keysigs); ++k) convertkeysig(built, t, k);
    for (int b = 1; b <= t.count(t.bars); ++b) converttimesig(built, t, b);
    for (int d = 1; d <= t.count(t.dynamics); ++d) convertdynamic(built, t, d);
    for (int x = 1; x <= t.count(t.texts); ++x) converttext(built, t, x);
    // Has to come before the slurs, as the notes set the miny and maxy by which convertslur finds
    // its stave.
    for (int c = 1; c <= t.count(t.chords); ++c) convertchord(built, t, c, options.allowaccents);
    if (options.includecurves)
        for (int c = 1; c <= t.count(t.slurs); ++c) convertslur(built, t, c);
    if (options.includewords)
        for (int l = 1; l <= t.count(t.lyricelements); ++l) convertlyric(built, t, l);

    for (int s = 1; s <= n; ++s) {
        // Before packing, because the stave record holds the scaled left and right edges.
        scalescanstave(built, s, 64.0 / largest);
        Tfilerecord r;
        packstaverecord(stave(built, s), false, 0, r);
        appendrecord(bytes, r);
    }
    // Before the objects are packed, because the beam links and flags are part of them.
    linkbeams(built);
    for (int s = 1; s <= n; ++s) {
        const Tstaverecord &st = stave(built, s);
        for (int k = 1; k <= st.nobj; ++k) {
            Tfilerecord r{};
            // An object record begins with its stave and its number there, the same number the
            // links refer to.
            r[0] = uint8_t(s);
            r[1] = uint8_t(k);
            Tpackedobject b;
            packcompactobject(st.objects[k], b);
            std::copy(b.begin(), b.end(), &r[2]);
            appendrecord(bytes, r);
        }
    }
    return true;
}

// Returns false after showing a message if the result is missing, unreadable or cannot be
// converted. With write false it only fills t. t is cleared first, so earlier contents do not
// survive a failure.
bool readomrresult(const Tscore &score, const std::string &resultpath, bool write, const std::string &outputpath,
                   const Tomrreadoptions &readoptions, const Tscanconvertoptions &options, Tomrtables &t)
{
    clearomrtables(t);
    if (!QFileInfo::exists(QString::fromLocal8Bit(resultpath.c_str()))) {
        showmessagebox(loadstr(msgscanheading), loadstr(msgnotfound), mterror, mbok);
        return false;
    }
    std::string error;
    if (!parseomrfile(resultpath, readoptions, t, error)) {
        showmessagebox(loadstr(msgscanheading), error, mterror, mbok);
        return false;
    }
    if (!write) return true;
    std::vector<uint8_t> bytes;
    if (!convertomrtables(score, t, options, bytes, error)) {
        showmessagebox(loadstr(msgscanheading), error, mterror, mbok);
        return false;
    }
    // Opened only once all bytes are ready, since opening empties the file; a failed conversion
    // leaves an existing output as it was.
    QFile file(QString::fromLocal8Bit(outputpath.c_str()));
    // A failure here throws instead of returning false, so callers must handle both. The flush
    // brings out errors that buffering would hide.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.flush())
        throw Einouterror(loadstr(msgscanwritefailed) + outputpath);
    return true;
}

std::vector<std::string> scanmacrocommands(const std::bitset<256> &invented, const std::array<int, 4> &engine)
{
    std::vector<std::string> list;
    // Runs from the highest number down, so that deleting a stave cannot shift one still to be
    // deleted: for 2 and 5, stave 5 goes first. Bit 0 is not looked at, as staves count from 1.
    for (int s = 255; s >= 1; --s)
        if (invented.test(size_t(s))) list.push_back("DELSTAVE " + std::to_string(s));
    // Added only when the lowest bit of engine[1] is set and engine[2] is at most 58; the three
    // commands after it are always listed.
    if ((engine[1] & 1) && engine[2] <= 58) list.push_back("HUNTTHEPIANO");
    list.push_back("FIXUPNOTEALIGNMENT");
    list.push_back("DELDUPLICFERMATA");
    list.push_back("TIDYEMPHASES");
    return list;
}


} // namespace sv
