/*
 * Moves texts from one font to another by rewriting the font numbers they hold. Both fonts are
 * first resolved to numbers in the score's font table, then the objects of each stave are compared
 * by number alone.
 */
#include "operations/fontreplace.h"

#include "documents/fonttable.h"
#include "model/common.h"
#include "services/uihooks.h"

namespace sv {

bool replacefont(Tscore &score, const Tscorefont &oldfont, const Tscorefont &newfont)
{
    if (!uihooks().hasscorewindow()) return false;
    const uint8_t a = findoraddfont(score, oldfont);
    const uint8_t b = findoraddfont(score, newfont);
    // Equal numbers mean both descriptions share one table entry, so there is nothing to rewrite.
    if (a == b) return false;
    const int32_t shown = uihooks().currentpage();
    bool redraw = false, any = false;
    for (int s = 0; s <= score.stavecount; ++s) {
        Tstaverecord *r = score.staves[s].get();
        if (!r) continue;
        bool changed = false;
        for (int k = 1; k <= lastobject(*r); ++k) {
            Tobjectrecord &o = r->objects[k];
            if ((o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext) && o.text.font == a) {
                o.text.font = b;
                changed = true;
            } else if (o.typ == okfulltext && o.ftext.ffnt == a) {
                o.ftext.ffnt = b;
                changed = true;
            }
        }
        // Only noted here; drawing waits until the loop is over, so the page is drawn once and
        // with all its staves updated.
        if (changed && r->pagen == shown) redraw = true;
        any = any || changed;
    }
    if (redraw) uihooks().drawpage(shown);
    return any;
}

} // namespace sv
