// The layout a drawing reads, done before it is drawn: the chord layout of
// each note, the beam groups' points stored in their notes, the tie
// direction a tie crossing a system break takes from its other half, a
// rest's glyph, a multi-bar rest's count, the magnification a symbol may
// keep and, on the screen, a curve's reach. Each entry mirrors one drawing
// entry (render/objectdraw.h, render/editmarks.h) and lays out what that
// one draws in a copy, which the drawing reads; the score is never written
// but once, when it is opened (writebacklayout).
#pragma once

#include "model/common.h"
#include "model/notequeries.h"
#include "model/score.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace sv {

struct Tcurvepointi;
struct Tsession;

// What a drawing of some staves reads: a copy of the score holding those
// staves' systems and the systems either side, laid out for drawing. The
// score it was taken from stays as it was, whatever is drawn.
class [[nodiscard]] Tpagelayout {
public:
    explicit Tpagelayout(Tscratchscore laid) : laid_(std::move(laid)) {}
    const Tscore &score() const { return *laid_; }

private:
    Tscratchscore laid_;
};

// A page's layout kept between redraws, laid out again when the staves it
// was taken from (those staves' systems and one either side) differ from
// the score's or when it is dropped: a redraw that changed nothing lays out
// nothing, whatever changed the score.
class Tkeptpagelayout {
public:
    const Tpagelayout &of(const Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
    void drop();

private:
    bool current(const Tscore &score, uint16_t first, uint16_t last) const;
    std::optional<Tpagelayout> laid_;
    Tscratchscore from_;
    uint16_t first_ = 0, last_ = 0;
};

// Symbols that keep their magnification when drawn: those the symbol
// palette offers (every symbol until the palette narrows it); the reset
// makes it every symbol again.
bool magnifiable(uint8_t sy);
void resetmagnifiablesymbols();
// Glyph of a rest of that size and duration; 0 for "no duration".
uint8_t restglyph(const Tnotedata &n);
// The tie direction of the half at note n of stave s that runs on to the
// next system: the one of the note it ties to there.
bool brokentieover(const Tscore &score, uint16_t s, int n, bool over);

// Each entry below lays out a copy of the score around what it names, as
// the drawing entry it mirrors needs it, and returns the copy for that
// drawing to read; the score handed in stays as it was.

// The ends of a tie or slur from note left to note right, as tiepoints
// finds them.
Tpagelayout layouttie(const Tscore &score, const Tsession &session, uint16_t s, int left, int right, bool over);
// The beam group holding the note (drawbeams).
Tpagelayout layoutbeams(const Tscore &score, const Tsession &session, uint16_t s, int note);
// Object i of stave s, as drawobject draws it; with neighbours also the
// objects it redraws around it.
Tpagelayout layoutobject(const Tscore &score, const Tsession &session, uint16_t s, int i, bool neighbours = false);
// The chord of note i drawn afresh with its note i (drawobjectorchord), or
// object i alone.
Tpagelayout layoutobjectorchord(const Tscore &score, const Tsession &session, uint16_t s, int i);
// The set drawn as a chord (drawchordset): every chord of the stave marked
// for a fresh layout and the set's own laid out again: a chord redrawn in
// a highlight shows its notes as they stand, whatever marks an edit left.
Tpagelayout layoutchordset(const Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set, int extra);
Tpagelayout layoutchordat(const Tscore &score, const Tsession &session, uint16_t s, int32_t x);
// Objects near object i (redrawnearbyobjects).
Tpagelayout layoutnearby(const Tscore &score, const Tsession &session, uint16_t s, int i, int distance, Tkindset kinds);
// The pending insertion as drawcurrentobject draws it: placed in the copy
// in `slot` where completing it stores it (0: a barline, or no slot free,
// drawn as a ghost), a pending note joining a chord taking over the chord's
// beam there.
Tpagelayout layoutcurrentobject(const Tscore &score, const Tsession &session, bool show, int &slot);
// Record t as the object after the last of stave s, in `slot` (0: the stave
// is full).
Tpagelayout layoutghost(const Tscore &score, const Tsession &session, uint16_t s, const Tobjectrecord &t, int &slot);
// Stave s without beam links, its objects 1..last that are `wanted`.
Tpagelayout layoutunbeamed(const Tscore &score, const Tsession &session, uint16_t s, int last,
                           const std::function<bool(int k)> &wanted);
// The layout every stave's drawing reads, stored in the score once when it
// is opened: editing then finds the stems resolved, the beam points, the
// rests' glyphs and the notes that take a beam as drawing shows them.
void writebacklayout(Tscore &score, const Tsession &session);
// Every object of the staves first..last (or those of the kinds in the bit
// set), stave by stave in the order a stave is drawn.
Tpagelayout layoutstaves(const Tscore &score, const Tsession &session, uint16_t first, uint16_t last,
                         const Tkindset &kinds = allkinds, bool printed = false);
Tpagelayout layoutstave(const Tscore &score, const Tsession &session, uint16_t s, const Tkindset &kinds = allkinds);
// Every stave of the page (a stave of page 0 counts as on page 1); printed,
// each stave's line reach is taken afresh first.
Tpagelayout layoutpage(const Tscore &score, const Tsession &session, int page, bool printed = false);
// The selection entries first..last (drawselectionrange); all of them,
// curves only marked at their anchors (drawselection).
Tpagelayout layoutselection(const Tscore &score, const Tsession &session, int first, int last);
Tpagelayout layoutselection(const Tscore &score, const Tsession &session);
// Selection entry k (drawselectedobject).
Tpagelayout layoutselected(const Tscore &score, const Tsession &session, int k);
// The focus object as redrawfocusobject draws it.
Tpagelayout layoutfocus(const Tscore &score, const Tsession &session);
// Object k of the cursor stave being dragged (drawdraggedobject).
Tpagelayout layoutdragged(const Tscore &score, const Tsession &session, int k);
// The curve whose first anchor is `first`; on the screen only, where its
// reach is measured.
Tpagelayout layoutcurve(const Tscore &score, uint16_t s, int first);
// The rows a curve through these points reaches on the screen, as
// drawcurvescreen paints its columns (thickness t below the line unless
// dotted).
void screencurvereach(const Tcurvepointi *points, int count, int t, bool dotted, int startangle, int endangle,
                      int32_t &lowest, int32_t &highest);

} // namespace sv
