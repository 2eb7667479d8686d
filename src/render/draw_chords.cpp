// Chords drawn as a whole (their stems are computed for the chord), with
// one note in a colour of its own, and the arpeggio mark.
#include "render/objectdraw.h"

#include "layout/notegeometry.h"
#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/modelhelpers.h"
#include "model/objects.h"
#include "operations/queries.h"
#include "render/draw.h"
#include "render/notedraw.h"

namespace sv {

namespace {

bool selected(const Tsession &session, uint16_t s, int i)
{
    const auto &selection = session.selection;
    // Entries count from 1 and entry 0 is not looked at. The second bound protects against a count
    // larger than the list.
    for (int k = 1; k <= session.selectioncount && k < int(selection.size()); ++k)
        if (selection[k].stave == s && selection[k].object == i) return true;
    return false;
}

} // namespace

void drawchordset(const Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set, uint32_t colour,
                  int extra, uint32_t extracolour)
{
    if (set.none() || !isstave(score, s)) return;
    const Tstaverecord &r = *score.staves[s];
    for (int j = 1; j < 256 && j < objectslots; ++j) {
        // The extra note is held back and drawn after the loop, so its colour ends up on top of
        // the notes it touches.
        if (!set.test(size_t(j)) || j == extra) continue;
        const Tobjectrecord &o = r.objects[j];
        uint32_t state = colour;
        // Drawing in the paper colour erases. The selection and focus colours must not replace it,
        // or the erased notes would show up again. Otherwise being selected comes before having
        // the focus.
        if (colour != papercolour) {
            if (session.editmode == emselecting && selected(session, s, j)) state = selectingcolour;
            else if (session.focusstave == s && session.focusobject == j) state = editcolour;
        }
        if (o.typ != oknote) continue;
        if (o.note.rest) {
            drawrest(score, s, j, Tink{colour, false});
            continue;
        }
        drawnote(score, session, s, j, Tink{state, false});
        // An object linked to the note is drawn along with it in the same colour, so highlighting
        // or erasing a note takes its link with it.
        if (o.note.nalink) drawobjectorchord(score, session, s, o.note.nalink, state, false);
    }
    // Extra need not be in the set. 0 stands for no extra note, and a number past the stave's last
    // object is ignored.
    if (extra != 0 && extra <= lastobject(r)) drawnote(score, session, s, extra, Tink{extracolour, false});
}

void drawchordnotes(const Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set, uint32_t colour)
{
    drawchordset(score, session, s, set, colour, 0, 0);
}

void drawchordat(const Tscore &score, const Tsession &session, uint16_t s, int32_t x, uint32_t colour)
{
    Tobjectset notes, rests;
    notesatx(score, s, x, notes);
    restsatx(score, s, x, rests);
    // Notes and rests are looked up separately and joined into one set, so that both are drawn in
    // object order in a single pass.
    drawchordnotes(score, session, s, notes | rests, colour);
}

void redrawchord(const Tscore &score, const Tsession &session, uint16_t s, int32_t x, bool show, bool add)
{
    if (!isstave(score, s)) return;
    const int last = lastobject(*score.staves[s]);
    Tobjectset chord;
    notesatx(score, s, x, chord);
    for (int j = 1; j < 256 && j < objectslots; ++j) {
        if (!chord.test(size_t(j))) continue;
        uint32_t c = papercolour;
        // With add, the stave's last object is taken as the note being added and gets the putative
        // colour; the rest of the chord is drawn in ink. Without show all of them get the paper
        // colour, which erases the chord.
        if (show) c = add && j == last ? putativecolour : inkcolour;
        drawnote(score, session, s, j, Tink{c, false});
    }
}

void drawarpeggio(int32_t x, int32_t y, Tink ink, bool small, uint32_t packed)
{
    // The low byte is a signed count of segments and the next two bytes are the flags up and down:
    // 0x000103 means three segments with the up glyph. A count of zero or below draws nothing.
    const int ntw = int8_t(packed & 0xFF);
    const bool up = (packed >> 8) & 0xFF, down = (packed >> 16) & 0xFF;
    if (!small) {
        y += 6;
        x += 2;
    }
    for (int i = 1; i <= ntw; ++i) {
        drawglyph(157, x, y, ink, small, 1.0f);
        if (i == 1 && down) drawglyph(241, x, y, ink, small, 1.0f);
        if (i == ntw && up) drawglyph(240, x, y, ink, small, 1.0f);
        // The segments are stacked from the bottom upwards, which is why down belongs to the first
        // and up to the last.
        y -= linespacing[small ? 1 : 0];
    }
}

} // namespace sv
