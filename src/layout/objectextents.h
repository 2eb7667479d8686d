// How far objects reach left and right, glyph boxes, text measures, and
// picking the object under the mouse. Page units throughout.
#pragma once

#include "model/common.h"
#include "model/objectpoints.h"

#include <cstdint>

namespace sv {

struct Tscore;

// The object of the current stave being moved (0 none) and where it stood
// when the move began.
extern uint8_t movingobject;
extern int32_t dragoriginx;
extern int32_t dragoriginy;

// What picking asks of the score window's display; the window installs its
// own, without one nothing is drawn and the pointer stays.
class Tpickdisplay {
public:
    virtual ~Tpickdisplay() = default;
    // Draws object k of stave s in the Ink colour.
    virtual void drawobjectink(uint16_t s, int k) {}
    // Draws object k of stave s as being dragged, in the Edit colour.
    virtual void drawdragged(uint16_t s, int k) {}
    virtual void drawstavelinesink(uint16_t s) {}
    virtual void movemouseto(int32_t x, int32_t y) {}
};
void installpickdisplay(Tpickdisplay *display);

void resetobjectextents();

// lo <= x <= hi.
bool inrange(int32_t lo, int32_t x, int32_t hi);

// Glyph measures relative to the glyph's reference point.
int32_t symbolheight(int glyph);
Tpagerect glyphrect(int glyph);
Tpagepoint glyphcentre(int glyph);

// Left and right edges of object k of stave s. With useownx a note is
// measured from its own x instead of its head's; with fromlink a note with
// an accidental starts at that accidental.
int32_t objectleftx(const Tscore &score, uint16_t s, int k, bool useownx, bool fromlink);
int32_t objectrightx(const Tscore &score, uint16_t s, int k, bool useownx);
int32_t objectleftoffset(const Tscore &score, uint16_t s, int k);
// The same edges of a note or rest whose head stands at x, for notes not
// (yet) in the score; an accidental reaches accidentalreach further left.
int32_t noteleftat(const Tnotedata &n, int32_t x);
int32_t noterightat(const Tnotedata &n, int32_t x);
inline constexpr int32_t accidentalreach = 15;

// Where the note's head stands: its x, and whether it sits on the other
// side of the stem. The laid-out ones when its chord has been laid out,
// else where laying it out would put them; the score is not written.
struct Tnotehead {
    int32_t x = 0;
    bool wrongside = false;
};
Tnotehead noteheadplace(const Tscore &score, uint16_t s, int k);
// The note's head x, its chord laid out first (links kept) when it is not.
int32_t noteheadx(Tscore &score, const Tsession &session, uint16_t s, int k);

int32_t textcentrex(const Tscore &score, uint16_t s, int k);

// x of the first note or rest of the stave, 0 when none; over a range the
// smallest positive one.
int32_t firstnotex(const Tscore &score, uint16_t s);
int32_t firstnotexrange(const Tscore &score, uint16_t first, uint16_t last);
// x of the first stemmed note within tol of x; INT32_MIN when none.
int32_t notenear(const Tstaverecord &r, int32_t x, int32_t tol);

bool hasimmobileattribute(const Tobjectrecord &o);

// Picking on stave s; the old forms pick on the cursor's stave.
int32_t pickdistance(const Tscore &score, uint16_t s, Tpagepoint p, const Tobjectrecord &o);
// The nearest printable object, the first on a tie; in near mode 0 when
// nothing lies within 25.
int pickobject(const Tscore &score, uint16_t s, Tpagepoint p, bool near);
// pickobject, made the object being moved and shown as dragged.
int pickobjectat(Tscore &score, uint16_t s, int32_t x, int32_t y, bool near);

// Follows the beam from note k to the last note of its group, across
// staves where the beam does.
void beamgroupend(Tscore &score, uint16_t &s, int &k);
// Every anchor of the curve through anchor k takes its depth and attributes.
void propagatecurveshape(Tscore &score, uint16_t s, int k);

} // namespace sv
