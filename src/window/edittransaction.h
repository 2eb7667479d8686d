// One edit of the score as one transaction: begun, it takes the undo step
// of the staves the edit will change; committed, the score is marked
// modified, the menus follow and the changed staves are drawn again; left
// without commit (an early return, a refusal, an exception), the staves go
// back as they were and the step is dropped.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sv {

class TMDIChild;

class Tedit {
public:
    // What commit draws again: the systems of the changed staves, the whole
    // page shown, or nothing (the command has drawn what it changed).
    enum Tredraw : uint8_t { redrawrange, redrawpage, redrawnone };

    // Staves first..last with the journal's operation code: in place (one
    // stave), the pair from first, a range, or every stave or the whole
    // score (the range is then the whole score).
    Tedit(TMDIChild &window, uint16_t first, uint16_t last, uint8_t code);
    // One stave changed in place.
    Tedit(TMDIChild &window, uint16_t stave);
    ~Tedit();
    Tedit(const Tedit &) = delete;
    Tedit &operator=(const Tedit &) = delete;

    // The staves drawn again by a range commit may reach further than those
    // recorded (a change that spread to a neighbour through its links).
    void widen(uint16_t first, uint16_t last);
    void commit(Tredraw redraw = redrawrange);
    // Back to the score as it was begun, at once.
    void abandon();
    bool committed() const { return done_; }

private:
    void restore();

    TMDIChild &window_;
    uint16_t first_, last_;
    uint16_t drawfirst_, drawlast_;
    bool whole_;
    bool done_ = false;
    bool modifiedbefore_;
    int32_t recordsbefore_;
    uint16_t stavecountbefore_;
    uint16_t currentstavebefore_;
    int32_t cursorxbefore_;
    Tpagesetup pagesetupbefore_;
    double stavescalebefore_;
    std::vector<std::unique_ptr<Tstaverecord>> saved_;
};

} // namespace sv
