/*
 * Builds an octave marking from two ordinary stave objects, a symbol and a line, appended at the
 * end of the stave's object list. The height is worked out first, from the notes as last drawn,
 * and the stave is compacted last, when both objects are filled in.
 */
#include "operations/octavemarks.h"

#include "model/compact.h"
#include "services/mydialoglib.h"

#include <algorithm>

namespace sv {

void noteextent(const Tstaverecord &stave, Tkindset kinds, int32_t &top, int32_t &bottom)
{
    top = stave.sy + stave.linetop;
    bottom = stave.sy + stave.linebottom;
    if (!kinds[oknote]) return;
    for (int i = 1; i <= lastobject(stave); ++i) {
        const Tobjectrecord &o = stave.objects[i];
        if (o.typ != oknote) continue;
        // The head, and the stem as the chord layout last drew it.
        int32_t high = o.y - 4, low = o.y + 4;
        // Stem ends count only while the note is validated and s is 0 or 1; otherwise the head's 4
        // units either way stand alone.
        if (o.note.validated && o.note.s <= 1) {
            high = std::min({high, o.note.stemstarty, o.note.stemendy});
            low = std::max({low, o.note.stemstarty, o.note.stemendy});
        }
        top = std::min(top, high);
        bottom = std::max(bottom, low);
    }
}

void addoctavemarking(Tscore &score, const Tsession &session, uint16_t s, int32_t x, int octaves, int16_t length, bool endleg)
{
    if (!isstave(score, s)) return;
    if (octaves != -1 && octaves != 1 && octaves != 2) return;
    Tstaverecord &r = *score.staves[s];
    // Tested before anything is written, so a refusal leaves the stave unchanged.
    if (r.nobj >= 248) {
        showmessagebox("Add octave marking", "Stave is too complex to add marking", mterror, mbok);
        return;
    }
    int32_t top, bottom;
    noteextent(r, kindbit(oknote), top, bottom);
    const bool above = octaves > 0;
    // y grows downwards. The line keeps 10 from the furthest note and at least 30 from r.sy: with
    // sy 100 and top 85, above gives min(75, 70) = 70.
    const int32_t y = above ? std::min(top - 10, r.sy - 30) : std::max(bottom + 10, r.sy + 30);

    Tobjectrecord &sign = r.objects[++r.nobj];
    initobjectkind(sign, oksymbol);
    sign.sy = octaves == 2 ? 242 : 146;
    sign.x = int16_t(x + 10);
    sign.y = y + 16;

    Tobjectrecord &line = r.objects[++r.nobj];
    initobjectkind(line, okline);
    line.x = int16_t(x + (octaves == 2 ? 30 : 20));
    line.y = y;
    line.line.relx = length;
    line.line.rely = 0;
    line.line.ldep = 1;
    line.line.ltyp = 1;
    line.line.leg = 10;
    line.line.legdir = above ? 1 : 2;
    line.line.arrowtype = 0;
    line.line.wend = endleg ? 0x04 : 0;
    line.sy = 254;
    compactstave(score, session, s, false);
}

} // namespace sv
