// Editing the selected objects as a group: the attribute dialogs read one
// field over the selection as a single value, or as the field's own "No
// change" value when the objects differ; the score window aligns selected
// objects on one line and copies or moves the selected objects of a block
// to target staves.
#pragma once

#include "model/common.h"
#include "model/score.h"
#include "model/session.h"

#include <cstdint>
#include <limits>

namespace sv {

// "No change" values of the reductions (yes/no fields use 2).
inline constexpr int nochangeduration = 8;
inline constexpr int nochangestem = 4;
inline constexpr int nochangedots = -1;
inline constexpr int32_t nochangestemlength = std::numeric_limits<int32_t>::max();
inline constexpr int nochangehead = 15;
inline constexpr int nochangenotesize = 6;
inline constexpr int nochangestaccato = 5;
inline constexpr int nochangeemphasis = 7;
inline constexpr int nochangetie = 3;

// Texts of the selection: 1 all set, 0 all clear, 2 mixed or nothing
// selected. Only texts are compared; a first entry that is no text gives 2.
int selectiontextflag(const Tscore &score, const Tsession &session, int bit);
int selectionglobal(const Tscore &score, const Tsession &session);
// The score fonts of the selected texts against the first one's: 1 all
// the same, 2 not, 0 nothing selected.
int selectionfontsizesame(const Tscore &score, const Tsession &session);
int selectionfontnamesame(const Tscore &score, const Tsession &session);
int selectionfontstylesame(const Tscore &score, const Tsession &session);
// Style bit b (0 bold, 1 italic, 2 underline, 3 strike-out) of their fonts.
int selectionfontstyle(const Tscore &score, const Tsession &session, int bit);

// Notes of the selection: the common value, or the "No change" value.
int selectionallrests(const Tscore &score, const Tsession &session);
int selectionduration(const Tscore &score, const Tsession &session);
int selectionstem(const Tscore &score, const Tsession &session);
int selectiondots(const Tscore &score, const Tsession &session);
int selectionfirstposition(const Tscore &score, const Tsession &session);
int32_t selectionstemlength(const Tscore &score, const Tsession &session);
int selectionhead(const Tscore &score, const Tsession &session);
int selectionnotesize(const Tscore &score, const Tsession &session);
int selectionstaccato(const Tscore &score, const Tsession &session);
int selectionemphasis(const Tscore &score, const Tsession &session);
// 1 when automatic stem shortening is on.
int selectionautoshorten(const Tscore &score, const Tsession &session);
int selectionwhite(const Tscore &score, const Tsession &session);
int selectiontiedback(const Tscore &score, const Tsession &session);
int selectiontiedbackother(const Tscore &score, const Tsession &session);

// Tie back to a note at the same (other) position on the stave: 1 drawn
// over, 2 under, 0 none.
int tiedbackstate(const Tscore &score, uint16_t s, const Tnotedata &n);
int tiedbackotherstate(const Tscore &score, uint16_t s, const Tnotedata &n);

// The lines an object is aligned on.
int32_t objectcentrey(const Tscore &score, const Tobjectrecord &o);
int32_t objectcentrex(const Tscore &score, const Tstaverecord &r, int k);

// Aligns the selected objects on one vertical (horizontal) line: their
// average, or the line of object lineobject of stave linestave (the focus).
void alignselectedobjects(Tscore &score, const Tsession &session, bool horizontal, bool toaverage, int32_t linestave, int32_t lineobject);

// Copies (or moves) the selected objects of the block's source staves to
// the target staves; the full-bar rests of the bars the copied notes cover
// go, unless a second part is being laid beside the target's own music.
// False, after a message, when a target would hold more than 251 objects;
// nothing changes then.
bool copyselectiontostaves(Tdocument &doc, const Tsession &session, bool move, bool shiftvertically,
                           bool besideparts = false);
inline bool copyblockselection(Tdocument &doc, const Tsession &session, bool move)
{
    return copyselectiontostaves(doc, session, move, true);
}
// Full-bar rests of target stave t in the bars the copied notes will cover
// (moved by dx) become Nothing.
void clearcoveredbarrests(Tscore &score, const Tsession &session, uint16_t t, int32_t dx);

} // namespace sv
