// The score window's key map: which routine each key reaches, by handler,
// modifier set, edit mode and focus state. One table serves the dispatch
// and the tests.
#pragma once

#include <cstdint>
#include <vector>

namespace sv {

class TMDIChild;

enum : uint8_t { kmshift = 1, kmalt = 2, kmctrl = 4 };
// Which handler a row belongs to.
enum : char { khup = 'u', khpress = 'p' };
// Focus condition of a row.
enum : uint8_t { kfany = 0, kfopen = 1, kfclosed = 2 };

struct Tkeyroute {
    char handler;
    uint8_t modifiers;  // key up: the exact set; key press: ignored
    int key;            // key up: the Qt key; key press: the character (byte)
    uint32_t modes;     // bit m for edit mode m
    uint8_t focus;
    const char *routine;
    // Null while the routine's own Part is not built yet.
    void (*run)(TMDIChild &w, int key, uint8_t modifiers);
};

const std::vector<Tkeyroute> &keyroutes();

// Modifier set of the last key-down, cleared after every key-up.
extern uint8_t lastkeyshift;
void resetkeymap();

} // namespace sv
