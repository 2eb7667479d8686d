// How much of a stretch of a system is covered by printed symbols: a map
// of one byte per page-unit column, set where the glyph of an object of
// chosen kinds covers the column. Bar justification by ink shares a
// system's width among its bars in proportion to their black columns and
// re-lays them so that symbols keep their widths and only the white space
// stretches.
#pragma once

#include "model/common.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

// The layout's shared map, one entry per page-image column 0..columnmaphigh.
extern std::vector<uint8_t> columnmap;
extern int32_t columnmaphigh;
// The page image's width in page units; without a window the widest stave.
int32_t pageimagewidth(const Tscore &score);
// While one lives the width is measured once, not from every stave at each
// call: for passes over the systems that move no stave's right end.
class Tpagewidthhold {
public:
    explicit Tpagewidthhold(Tscore &score);
    ~Tpagewidthhold();
    Tpagewidthhold(const Tpagewidthhold &) = delete;
    Tpagewidthhold &operator=(const Tpagewidthhold &) = delete;

private:
    int32_t outer_;
};

// Marks in map (0..high) the columns covered by objects of the kinds (bit k
// = kind k) with x in fromx..tox on staves first..last, widened by margin,
// and counts the marked columns. Recomputes the stems of the staves first
// unless told they are laid out already.
void occupiedcolumnmap(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t fromx, int32_t tox, Tkindset kinds,
                       std::vector<uint8_t> &map, int32_t high, int32_t &count, bool restsascrotchets, bool clear,
                       int32_t margin, bool restem = true);
// For each stretch [starts[m], ends[m]] (m = 1.., in x order, not
// overlapping) what occupiedcolumnmap would count into a cleared map, with
// one walk over the objects instead of one a stretch. Stems as they stand.
std::vector<int32_t> occupiedcolumnsbystretch(const Tscore &score, uint16_t first, uint16_t last, Tkindset kinds,
                                              const std::vector<int32_t> &starts, const std::vector<int32_t> &ends,
                                              std::vector<uint8_t> &map, int32_t high);
// A fresh map of the page width: clefs, key and time signatures, notes and
// accidentals, and with texts simple, header and footer texts.
void occupiedcolumns(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t fromx, int32_t tox, bool withtexts, int32_t &count);
// The same into the shared map, sized to the page width first.
void occupiedcolumnsshared(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t fromx, int32_t tox, Tkindset kinds,
                           int32_t &count, bool restsascrotchets);
void occupiedcolumnsofsystem(Tscore &score, const Tsession &session, uint16_t s, int32_t fromx, int32_t tox, bool withtexts, int32_t &count);
// A text takes part in the count: marked so, or a lyric or chord text at
// or below the stave's line; never an immobile text or a continuation piece.
bool countedtext(const Tscore &score, uint16_t s, int k);
// The head glyph's extent of a note or rest, from its x; with duration room
// widened by ten units a crotchet.
void noteextent(const Tnotedata &n, bool durationroom, int32_t &left, int32_t &right);
// Moves object o to column at(x) and the ends it carries with it: a line's
// end and pedal points, a text's melisma and, with the flag, a hairpin's
// open end, each mapped from the old x; results past 16 bits are clamped.
template <class At> void moveobjectbycolumns(Tobjectrecord &o, const At &at, bool hairpins)
{
    auto to16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
    const int32_t x = o.x;
    const int64_t nx = at(x);
    o.x = to16(nx);
    if (o.typ == okline) {
        if (o.line.ltyp == linepedal)
            for (int p = 1; p <= std::min<int>(o.line.count, 30); ++p)
                o.line.pedpts[p] = uint16_t(std::clamp<int64_t>(at(x + o.line.pedpts[p]) - nx, 0, UINT16_MAX));
        o.line.relx = to16(at(x + o.line.relx) - nx);
    } else if (o.typ == oktext && o.text.emel > 0) {
        o.text.emel = to16(at(x + o.text.emel) - nx);
    } else if (o.typ == okfulltext && o.ftext.fmel > 0) {
        o.ftext.fmel = to16(at(x + o.ftext.fmel) - nx);
    } else if (hairpins && o.typ == okhairpin) {
        o.hairpin.hwid = to16(at(x + o.hairpin.hwid) - nx);
    }
}
// Moves every object of staves first..last but immobile texts to the new x
// of its column (columns outside the map keep theirs), carrying the offsets
// inside lines and melisma texts, and with the flag a hairpin's width.
void moveobjectsbycolumns(Tscore &score, uint16_t first, uint16_t last, const std::vector<int32_t> &newcol, bool hairpins);
// Recomputes the stems of every chord of the stave with x in fromx..tox.
void restemsinrange(Tscore &score, const Tsession &session, uint16_t s, int32_t fromx, int32_t tox);

using Tbarpositions = std::array<int32_t, 256>;

// Spreads the bars of s's system in proportion to their black columns.
void justifybarsbyink(Tscore &score, const Tsession &session, uint16_t s, Tkindset kinds);
// Re-lays the bars firstbar..lastbar of the system that begins at stave
// first from the old limits to the new ones; the columns inside a bar keep
// their black and share out its white.
void rejustifybars(Tscore &score, const Tsession &session, uint16_t first, int32_t w, bool shift, Tbarpositions oldx, const Tbarpositions &newx,
                   int32_t firstbar, int32_t lastbar, Tkindset kinds);
// The same for bars 0..count of one stave, counting its own ink only.
void rejustifystavebars(Tscore &score, const Tsession &session, uint16_t s, int32_t count, const Tbarpositions &oldx, const Tbarpositions &newx);
// Every stave of s's system together, from the first limit itself and
// counting the ink of the whole system.
void rejustifysystembars(Tscore &score, const Tsession &session, uint16_t s, int32_t count, const Tbarpositions &oldx, const Tbarpositions &newx);

} // namespace sv
