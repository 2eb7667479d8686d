// The drawing tools' shared state: the mouse points the line, curve,
// hairpin, shape, symbol and block tools work from, the text tool's text
// and position, and the tool defaults of the settings. The score window
// sets it; edits and drawing read it. All but the settings is the editing
// session's (Ttoolstate, model/session.h).
#pragma once

#include "services/scorefont.h"

#include <QPoint>

#include <bitset>
#include <cstdint>
#include <string>

namespace sv {

struct Tsession;

// Settings Options/Linewidth (0..5), Options/Curvedepth and Options/FastCPU.
extern uint8_t linewidth;
extern uint8_t curvedepth;
extern bool fastcpu;

void resettoolstate(Tsession &session);

} // namespace sv
