// The objects after the first selected one, compared with what a dialog
// shows for one attribute.
#pragma once

#include "model/common.h"
#include "model/selection.h"
#include "model/session.h"

namespace sv {

// True at the first of selection entries 2..n for which differs holds.
template <class F>
bool anyotherdiffers(const Tscore &score, const Tsession &session, F differs)
{
    Tobjectrecord o;
    for (int32_t i = 2; i <= session.selectioncount; ++i)
        if (getselectedobject(score, session, i, o) && differs(o)) return true;
    return false;
}

} // namespace sv
