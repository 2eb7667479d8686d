/*
 * Turns a yes, no or no-change value into its place in a radio group and back, applies it to a
 * bool or a single bit, and repeats an input box until a whole number or a cancel comes back.
 */
#include "model/tristate.h"

#include "services/mydialoglib.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace sv {

namespace {

// Yes and No swap places between the two numberings; No change stays.
constexpr uint8_t swapped[3] = {1, 0, 2};

} // namespace

int32_t tristatetoitem(uint8_t value) { return value <= 2 ? swapped[value] : value; }
uint8_t itemtotristate(int32_t item) { return item >= 0 && item <= 2 ? swapped[item] : uint8_t(item); }
bool tristateisyes(uint8_t value) { return value == 1; }
uint8_t booltotristate(bool b) { return b ? 1 : 0; }
uint8_t swapyesno(uint8_t value) { return value <= 1 ? uint8_t(1 - value) : value; }

void settristateflag(bool &flag, uint8_t value)
{
    if (value <= 1) flag = value == 1;
}

void settristatebit(uint8_t &set, int bit, uint8_t value)
{
    if (bit < 0 || bit > 7) return;
    if (value == 1) set = uint8_t(set | (1u << bit));
    else if (value == 0) set = uint8_t(set & ~(1u << bit));
}

void askinteger(const std::string &caption, const std::string &prompt, std::string &text, int32_t &value,
                bool &confirmed)
{
    for (;;) {
        confirmed = askforstring(caption, prompt, text);
        if (!confirmed) return;
        const char *start = text.c_str();
        while (*start == ' ') ++start;
        char *end = nullptr;
        errno = 0;
        const long v = std::strtol(start, &end, 10);
        while (end && *end == ' ') ++end;
        // errno catches a number too large for long, the range test one that long holds but
        // int32_t does not. "12x" leaves end on the x and an empty text leaves end at start, so
        // both ask again.
        if (end != start && end && *end == 0 && errno == 0 && v >= INT32_MIN && v <= INT32_MAX) {
            value = int32_t(v);
            return;
        }
    }
}

} // namespace sv
