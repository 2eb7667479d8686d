/*
 * Finds the record behind a selection entry and writes tri-state flags into it. The two setters go
 * through selectedrecord, so a stale entry or an object of another kind is passed over without an
 * error.
 */
#include "window/attributeedits.h"

#include "model/session.h"
#include "model/tristate.h"

namespace sv {

int32_t notedialogpage = 0;

bool istextkind(uint8_t kind)
{
    return kind == oktext || kind == okheadertext || kind == okfootertext || kind == okfulltext;
}

bool kindsmatch(uint8_t a, uint8_t b) { return a == b || (istextkind(a) && istextkind(b)); }

Tobjectrecord *selectedrecord(Tscore &score, const Tsession &session, int32_t entry)
{
    // Entries count from 1. The entry, stave and object are checked in turn, each before it is
    // used as an index.
    if (entry < 1 || entry > session.selectioncount || entry >= int32_t(session.selection.size())) return nullptr;
    const Tselectionentry &e = session.selection[size_t(entry)];
    if (e.stave > score.stavecount || !score.staves[e.stave]) return nullptr;
    Tstaverecord &r = *score.staves[e.stave];
    if (e.object < 1 || e.object > lastobject(r)) return nullptr;
    return &r.objects[e.object];
}

void settextflag(Tscore &score, const Tsession &session, uint8_t value, int bit, int32_t entry)
{
    Tobjectrecord *o = selectedrecord(score, session, entry);
    if (!o) return;
    // Tested first because istextkind accepts okfulltext too, whose flags live in ftext and not in
    // text.
    if (o->typ == okfulltext) settristatebit(o->ftext.fatt, bit, value);
    else if (istextkind(o->typ)) settristatebit(o->text.tatt, bit, value);
}

void setcurveflag(Tscore &score, const Tsession &session, uint8_t value, int bit, int32_t entry)
{
    Tobjectrecord *o = selectedrecord(score, session, entry);
    if (o && o->typ == okcurve) settristatebit(o->curve.catt, bit, value);
}

} // namespace sv
