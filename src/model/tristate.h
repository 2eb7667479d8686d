// Yes / No / No change choices: 1 / 0 / 2 as values, items 0 Yes, 1 No,
// 2 No change in the radio groups that offer them; and a prompt for a whole
// number.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

int32_t tristatetoitem(uint8_t value);
uint8_t itemtotristate(int32_t item);
bool tristateisyes(uint8_t value);
uint8_t booltotristate(bool b);
uint8_t swapyesno(uint8_t value);
// A dialog's tri-state answer into a stored flag: (value = 1), left alone
// for No change (2).
void settristateflag(bool &flag, uint8_t value);
// Into bit 0..7 of a set: set for 1, cleared for 0, left for anything else.
void settristatebit(uint8_t &set, int bit, uint8_t value);
// Asks with the one-line input box until the text is a decimal number
// (value set, confirmed true) or the user cancels (confirmed false, value
// kept). text holds what the box last showed.
void askinteger(const std::string &caption, const std::string &prompt, std::string &text, int32_t &value,
                bool &confirmed);

} // namespace sv
