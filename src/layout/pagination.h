// Cutting the column of systems into pages: repagination keeps the gaps
// between systems and cuts only where needed, strong repagination respaces
// every system with one gap first. Also the flattening of all pages into
// one column and the system numbering the layout tools share.
#pragma once

#include "model/edit.h"
#include "operations/staveservices.h"
#include "model/systemtable.h"

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// Height in page units of the usable page area: the page less its margins,
// header and footer, at 32 / stavescale units an inch.
int32_t pageimageheight(const Tscore &score);

// The score window then shows the session's cursor stave.
int32_t repaginate(Tdocument &doc, const Tsession &session, int32_t usableheight,
                   Tedit::Tkind kind = Tedit::recorded);
int32_t repaginatewindow(Tdocument &doc, const Tsession &session);
// gap <= 0 asks the user for the gap; 0 when the question is cancelled.
// Unrecorded also inside an edit that holds the whole score already.
int32_t strongrepaginate(Tdocument &doc, int32_t gap, Tedit::Tkind kind = Tedit::recorded);

uint16_t firststaveofsystemno(const Tscore &score, uint16_t n);
uint16_t systemnumber(const Tscore &score, uint16_t s);

} // namespace sv
