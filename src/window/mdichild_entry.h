// Shared helpers of the keyboard-entry files of the score window: the
// pending object, steps to page y.
#pragma once

#include "model/notequeries.h"
#include "model/score.h"
#include "model/session.h"

#include <memory>

namespace sv {

// The cursor stave's record, or null.
Tstaverecord *cursorrecord(Tscore &score, const Tsession &session);
// A note (not a rest), any note or rest, or an object of the kind pending.
bool pendingplainnote(const Tsession &session);
bool pendingkind(const Tsession &session, uint8_t kind);
// Page y of a step on stave s.
int32_t stepy(const Tscore &score, uint16_t s, int p);
// Glyph of a note from its length, stem and size.
uint8_t noteglyph(const Tnotedata &n);
// The focus object when it exists (index above 0), else null.
Tobjectrecord *focusrecord(Tscore &score, const Tsession &session);

// The pending object placed in a copy of the score and selected alone
// there while it lives: the dialogs that edit what is selected edit it in
// that copy (score()), and open no undo step while inserting; edited() gives
// the object back. The score's own records are not written.
class Tpendingdialog {
public:
    Tpendingdialog(const Tscore &score, Tsession &session);
    Tpendingdialog(const Tpendingdialog &) = delete;
    Tpendingdialog &operator=(const Tpendingdialog &) = delete;
    // The pending object's slot; 0 when the stave had none free.
    int slot() const { return placed_.slot; }
    Tscore &score() { return *placed_.score; }
    // The pending object as the dialogs left it.
    Tobjectrecord edited() const;

private:
    const Tsession &session_;
    Tplacedpending placed_;
};

// The insertion point's step right after object t was stored on stave s:
// the score's spacing, widened where the drawn column (flags, dots, heads
// moved aside) would otherwise meet the head of a note typed next.
int32_t entryadvance(Tscore &score, const Tsession &session, uint16_t s, const Tobjectrecord &t);
// Moves the column of note or accidental k of stave s (the notes and
// accidentals at its x and the notes' accidentals, and the pending template
// with them) right as far as its ink needs to clear the music before it,
// never into the music after it; returns how far it moved.
int32_t makeroomforcolumn(Tscore &score, Tsession &session, uint16_t s, int k);

} // namespace sv
