// Whole-system layout edits: moving a system's left or right end, moving
// the target of a block copy between systems, appending a system after the
// last one, and re-spacing the systems of a page vertically.
#pragma once

#include <cstdint>

namespace sv {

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
};
void installsystemhooks(Tsystemhooks *hooks);

bool setsystemleft(uint16_t s, int32_t x, uint8_t mode);
void objectextentrange(uint16_t s, int32_t &left, int32_t &right);
bool leftmoveroom(uint16_t first, uint16_t last, int32_t x);
void shiftobjectsx(uint16_t first, uint16_t last, int32_t dx);

void moveblocktargetsystem(int32_t direction);
void moveblocktargetpage(int32_t direction);

// A copy of the last system below it (its last clef and key and its
// replicatable objects only); false when nothing was added.
bool addsystem();
// Equal distances between the systems' first staves, or equal gaps
// between consecutive systems; the first and last system stay.
void respacestaves(uint16_t page, bool equaldistances);

} // namespace sv
