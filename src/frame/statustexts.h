// The texts of the frame's status line (where the cursor is), of the block
// target while a block is copied or moved, and of the tool panel (what the
// score window is doing). Windows-1252 texts.
#pragma once

#include "model/session.h"
#include <cstdint>
#include <string>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// The position text of the cursor stave on the page shown, with why undo
// is off when the journal refused a record; empty without a stave record
// or in Preview.
std::string statuslinetext(const Tdocument &doc, const Tsession &session, int32_t currentpage);
// "Copy to: Page ..." for a target stave.
std::string targetstatustext(const Tscore &score, uint16_t targetstave);
// The tool text of an edit mode; lyricentry, chordentry: the Text mode types
// lyrics, chord names.
std::string toolstatustext(const Tsession &session, uint8_t mode, bool lyricentry, bool chordentry = false);

} // namespace sv
