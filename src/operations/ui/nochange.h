// The "No change" item of an attribute dialog's radio group.
#pragma once

namespace sv {

class TRadioGroup;

// Chooses the group's first "No change" item (nothing when it has none);
// a group with fewer items than columns gets one column per item.
void selectnochange(TRadioGroup &group);

} // namespace sv
