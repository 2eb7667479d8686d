/*
 * Turns a chosen extent into a stave range and respaces a range system by system.
 * neatenextentstaves only works out bounds; neatenstaves checks its bounds before opening an edit,
 * then handles each system in turn. Optional justifying and time alignment come before the
 * respacing, and accidentals are arranged last.
 */
#include "layout/neatenrange.h"

#include "layout/justify.h"
#include "layout/neaten.h"
#include "layout/systemstarts.h"
#include "layout/timealign.h"
#include "model/common.h"
#include "model/notevalues.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/accidentals.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

namespace sv {

bool neatenextentstaves(Tscore &score, int32_t extent, uint16_t s, uint16_t page, uint16_t &first, uint16_t &last)
{
    // An unknown extent returns false with both bounds at 0.
    first = last = 0;
    switch (extent) {
    case nxsystem: systemextent(score, s, first, last); break;
    case nxpage:
        first = firststaveonpage(score, page);
        last = laststaveonpage(score, page);
        break;
    case nxallbutlast:
        first = 1;
        // If the last system starts at stave 9, last is 8; with a single system it is 0, below
        // first, so the range is empty.
        last = uint16_t(firststaveofsystem(score, uint16_t(score.stavecount)) - 1);
        break;
    case nxscore:
        first = 1;
        last = uint16_t(score.stavecount);
        break;
    default: return false;
    }
    return true;
}

bool neatenstaves(Tdocument &doc, Tsession &session, uint16_t first, uint16_t last, bool justify, bool alignfirst, double notespacing)
{
    Tscore &score = doc.score;
    if (first < 1 || last > score.stavecount || nomusicafter(score, first, last, 0)) {
        showmessagebox("Neaten", loadstr(msgnothingtoneaten), mtwarning, mbok);
        return false;
    }
    // Opened only after the refusal above, so a refused call starts no edit.
    Tedit edit(doc, first, last, uorange);
    tidystavestarts(doc, session, first, last);
    // A 32-bit counter lets l + 1 pass 65535 and end the loop, where 16 bits would wrap to 0.
    for (uint32_t s = firststaveofsystem(score, first); s <= last && s <= score.stavecount;) {
        const uint16_t f = uint16_t(s), l = laststaveofsystem(score, f);
        // Squeezed in one stroke, a crowded system's notes would run into
        // each other before the respacing could tell them apart; the
        // respacing fits it to its right end itself.
        if (justify) justifysystem(doc, session, f, 0, false, true);
        if (alignfirst) timealign(score, session, f, 3, 0);
        respacesystem(score, session, f, score.scoreoptions.proximity, notespacing);
        arrangestaveaccidentals(score, f, l);
        s = uint32_t(l) + 1;
    }
    edit.commit(Tedit::redrawnone);
    return true;
}

} // namespace sv
