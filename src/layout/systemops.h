// Whole-system layout edits: moving a system's left or right end, moving
// the target of a block copy between systems, appending a system after the
// last one, and re-spacing the systems of a page vertically.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tscore;
struct Tdocument;
struct Tsession;

// What these edits ask of the score window, installed by it; without one
// the page is unbounded and nothing is shown.
class Tsystemhooks {
public:
    virtual ~Tsystemhooks() = default;
    // Height of the page image in page units; 0 for no limit.
    virtual int32_t pageimageheight() { return 0; }
    virtual void shiftblocktarget(int32_t staves) {}
    virtual void showpage(int32_t page) {}
    virtual void redrawpage() {}
    // The page the window shows (from 1).
    virtual int32_t shownpage() { return 1; }
    // Draws an object in the Marked colour.
    virtual void drawmarked(uint16_t s, int k) {}
};
void installsystemhooks(Tsystemhooks *hooks);

bool setsystemleft(Tdocument &doc, const Tsession &session, uint16_t s, int32_t x, uint8_t mode);
void objectextentrange(Tscore &score, uint16_t s, int32_t &left, int32_t &right);
bool leftmoveroom(Tscore &score, uint16_t first, uint16_t last, int32_t x);
void shiftobjectsx(Tscore &score, uint16_t first, uint16_t last, int32_t dx);

// Rubber band with corners a and b over the shown page: the selection
// becomes what it encloses; the kinds set has bit k for kind k.
void selectinrectangle(Tscore &score, Tsession &session, int32_t ax, int32_t ay, int32_t bx, int32_t by, uint16_t &first, uint16_t &last,
                       bool &any, Tkindset &kinds);
// Anchor k and every anchor linked to it lie inside left <= x < right,
// top <= y < bottom.
bool curveinside(Tscore &score, int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t s, int k);
void deleteblock(Tdocument &doc, Tsession &session);

void moveblocktargetsystem(Tscore &score, const Tsession &session, int32_t direction);
void moveblocktargetpage(Tscore &score, const Tsession &session, int32_t direction);

// A copy of the last system below it (its last clef and key and its
// replicatable objects only); false when nothing was added. The cursor
// moves to the start of the new system.
bool addsystem(Tdocument &doc, Tsession &session);
// A new score's defaults: the default page set-up, the stave size the user
// answers ("Set Stave Size", starting from defaultstavesize) and the score
// options of a new score. The caller then sizes the page image and the plate.
void newscoredefaults(Tscore &score);
// After the plate is sized: with keepstaves every stave gets the plate's
// margins and its place below the stave above (the staves the system wizard
// built); otherwise the score becomes one empty stave on page 1. Stave 1
// becomes the cursor stave and the undo journal opens.
void newscorestaves(Tdocument &doc, Tsession &session, bool keepstaves);
// Equal distances between the systems' first staves, or equal gaps
// between consecutive systems; the first and last system stay.
void respacestaves(Tdocument &doc, uint16_t page, bool equaldistances);

} // namespace sv
