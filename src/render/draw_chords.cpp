// Chords drawn as a whole (their stems are computed for the chord), with
// one note in a colour of its own, and the arpeggio mark.
#include "render/objectdraw.h"

#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/modelhelpers.h"
#include "model/objects.h"
#include "operations/queries.h"
#include "render/draw.h"
#include "render/notedraw.h"

namespace sv {

namespace {

bool selected(uint16_t s, int i)
{
    for (int k = 1; k <= selectioncount && k < int(selection.size()); ++k)
        if (selection[k].stave == s && selection[k].object == i) return true;
    return false;
}

} // namespace

void drawchordset(uint16_t s, const Tobjectset &set, uint32_t colour, int extra, uint32_t extracolour)
{
    if (set.none() || s < 1 || s > stavecount || !staves[s]) return;
    Tstaverecord &r = *staves[s];
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == oknote) r.objects[i].note.validated = false;
    for (int j = 1; j < 256 && j < objectslots; ++j) {
        if (!set.test(size_t(j)) || j == extra) continue;
        const Tobjectrecord &o = r.objects[j];
        uint32_t state = colour;
        if (colour != papercolour) {
            if (editmode == emselecting && selected(s, j)) state = selectingcolour;
            else if (focusstave == s && focusobject == j) state = editcolour;
        }
        if (o.typ != oknote) continue;
        if (o.note.rest) {
            drawrest(s, j, colour, false);
            continue;
        }
        drawnote(s, j, state, false);
        if (o.note.nalink) drawobjectorchord(s, o.note.nalink, state, false);
    }
    if (extra != 0 && extra <= lastobject(r)) drawnote(s, extra, extracolour, false);
}

void drawchordnotes(uint16_t s, const Tobjectset &set, uint32_t colour) { drawchordset(s, set, colour, 0, 0); }

void drawchordat(uint16_t s, int32_t x, uint32_t colour)
{
    Tobjectset notes, rests;
    notesatx(s, x, notes);
    restsatx(s, x, rests);
    drawchordnotes(s, notes | rests, colour);
}

void redrawchord(uint16_t s, int32_t x, bool show, bool add)
{
    if (s < 1 || s > stavecount || !staves[s]) return;
    Tstaverecord &r = *staves[s];
    const int last = lastobject(r);
    if (add && last >= 1 && last < objectslots) {
        r.objects[last] = inserttemplate;
        Tnotedata &nn = r.objects[last].note;
        Tobjectset chord;
        notesatx(s, inserttemplate.x, chord);
        for (int j = 1; j < last; ++j) {
            if (!chord.test(size_t(j))) continue;
            Tnotedata &old = r.objects[j].note;
            if (old.s != stemdirection(nn) || old.b_lf == 0) continue;
            // The new note takes over the chord's beam.
            nn.b_lf = old.b_lf;
            nn.b_bup = old.b_bup;
            nn.b_bdn = old.b_bdn;
            const uint16_t ps = old.b_bup ? uint16_t(s - 1) : old.b_bdn ? uint16_t(s + 1) : s;
            old.b_lf = 0;
            old.b_bup = old.b_bdn = false;
            if (ps >= 1 && ps <= stavecount && staves[ps] && nn.b_lf < objectslots) {
                Tnotedata &partner = staves[ps]->objects[nn.b_lf].note;
                partner.b_rt = uint8_t(last);
                if (nn.b_bup) partner.bodn = true;
                if (nn.b_bdn) partner.boup = true;
            }
            break;
        }
    }
    invalidatechordstems(s, x);
    Tobjectset chord;
    notesatx(s, x, chord);
    for (int j = 1; j < 256 && j < objectslots; ++j) {
        if (!chord.test(size_t(j))) continue;
        uint32_t c = papercolour;
        if (show) c = add && j == last ? putativecolour : inkcolour;
        drawnote(s, j, c, false);
    }
}

void drawarpeggio(int32_t x, int32_t y, uint32_t colour, bool small, bool xorflag, uint32_t packed)
{
    const int ntw = int8_t(packed & 0xFF);
    const bool up = (packed >> 8) & 0xFF, down = (packed >> 16) & 0xFF;
    if (!small) {
        y += 6;
        x += 2;
    }
    for (int i = 1; i <= ntw; ++i) {
        drawglyph(157, x, y, colour, xorflag, small, 1.0f);
        if (i == 1 && down) drawglyph(241, x, y, colour, xorflag, small, 1.0f);
        if (i == ntw && up) drawglyph(240, x, y, colour, xorflag, small, 1.0f);
        y -= linespacing[small ? 1 : 0];
    }
}

} // namespace sv
