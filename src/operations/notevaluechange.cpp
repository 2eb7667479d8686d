#include "operations/notevaluechange.h"

#include "model/common.h"
#include "model/stavelookups.h"

namespace sv {

namespace {

void changetimesignature(Ttimesigdata &t, bool halve)
{
    switch (t.spec) {
    case 0:
        // A single figure shows its numerator only; its denominator still
        // measures the bar, so it is kept and shown from now on.
        if (t.fig1) {
            t.fig1 = false;
            if (t.bot == 0) t.bot = 1;
        }
        if (halve) {
            if (t.bot <= 64) t.bot = uint8_t(t.bot * 2);
            else if (t.top % 2 == 0) t.top = uint8_t(t.top / 2);
        } else if (t.bot >= 2) {
            t.bot = uint8_t(t.bot / 2);
        } else if (t.top <= 127) {
            // A whole-note denominator cannot halve: twice the beats keep the bar.
            t.top = uint8_t(t.top * 2);
        }
        break;
    case 1:
        t = Ttimesigdata{4, uint8_t(halve ? 8 : 2), false, 0};
        break;
    case 2:
        t = Ttimesigdata{2, uint8_t(halve ? 4 : 1), false, 0};
        break;
    default: break;
    }
}

void cutbeam(Tstaverecord &r, Tnotedata &n)
{
    if (n.b_lf > 0 && n.b_lf < objectslots && r.objects[n.b_lf].typ == oknote) r.objects[n.b_lf].note.b_rt = 0;
    if (n.b_rt > 0 && n.b_rt < objectslots && r.objects[n.b_rt].typ == oknote) r.objects[n.b_rt].note.b_lf = 0;
    n.b_lf = 0;
    n.b_rt = 0;
}

// A full-bar rest with nothing else in its bar: the part rests the whole
// bar, whatever length the bar becomes.
bool restsawholebar(const Tscore &score, const Tstaverecord &r, int k)
{
    if (!isfullbarrest(score, r.objects[k].note)) return false;
    auto othernote = [&r, k](int j) { return j != k && r.objects[j].typ == oknote; };
    for (int j = k - 1; j >= 1 && r.objects[j].typ != okbarline; --j)
        if (othernote(j)) return false;
    for (int j = k + 1; j <= lastobject(r) && r.objects[j].typ != okbarline; ++j)
        if (othernote(j)) return false;
    return true;
}

} // namespace

void changenotevalues(Tscore &score, uint16_t first, uint16_t last, bool halve)
{
    for (uint16_t s = first; s <= last && s >= 1; ++s) {
        if (!isstave(score, s)) continue;
        Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            if (o.typ == oktimesig) {
                changetimesignature(o.timesig, halve);
            } else if (o.typ == oknote) {
                Tnotedata &n = o.note;
                // As a plain rest it would no longer fit the new bar.
                if (n.d > 7 || restsawholebar(score, r, k)) continue;
                if (halve) {
                    if (n.d < 7) ++n.d;
                } else {
                    if (n.d > 0) --n.d;
                    if (n.d <= 3) cutbeam(r, n);
                }
            }
        }
        if (s == last) break;
    }
}

} // namespace sv
