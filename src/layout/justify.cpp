#include "layout/justify.h"

#include "layout/objectextents.h"
#include "model/common.h"
#include "model/defaultnames.h"
#include "model/notelinks.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/uihooks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace sv {

namespace {

bool istext(const Tobjectrecord &o) { return o.typ == oktext || o.typ == okfulltext; }

uint8_t textflags(const Tobjectrecord &o) { return o.typ == oktext ? o.text.tatt : o.ftext.fatt; }

int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

} // namespace

int justifysystem(uint16_t s, int32_t x0, bool withmessage, bool stretchonly)
{
    if (!isstave(s)) return 1;
    uint16_t f = 0, l = 0;
    systemextent(s, f, l);
    bool any = false;
    for (uint16_t t = f; t <= l; ++t) any = any || staves[t]->nobj > 0;
    if (!any) return 1;
    for (uint16_t t = f; t <= l; ++t) clearnotecaches(t);

    int32_t rightmost = x0;
    bool offplate = false;
    const int32_t width = platewidth();
    for (uint16_t t = f; t <= l; ++t) {
        const Tstaverecord &r = *staves[t];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == oknothing) continue;
            if (istext(o) && (textflags(o) & (taimmobile | tacontinuation))) continue;
            int32_t right;
            switch (o.typ) {
            case okbarline: case oknote: case okline: case okhairpin:
                right = objectrightx(t, k, false);
                break;
            case oktext: case okfulltext:
                right = o.x;
                break;
            default:
                right = objectrightx(t, k, false) + 5;
                break;
            }
            rightmost = std::max(rightmost, right);
            if (o.x > width) offplate = true;
        }
    }
    if (rightmost == x0) {
        if (withmessage) showmessagebox("System justify", "Nothing to do. Justify aborted.", mterror, mbok);
        return 0;
    }
    if (stretchonly && rightmost > staves[s]->maxx) return 1;
    Tedit edit(f, l, f == l ? uoinplace : uorange);
    const double factor = double(staves[s]->maxx - x0) / double(rightmost - x0);
    auto scale = [&](int64_t v) { return int64_t(std::nearbyint(double(v - x0) * factor)) + x0; };

    for (uint16_t t = f; t <= l; ++t) {
        Tstaverecord &r = *staves[t];
        const Tstaverecord before = r;
        // Every new position is worked out on the stave as it stood.
        std::vector<int32_t> rights(size_t(lastobject(r)) + 1);
        for (int k = 1; k <= lastobject(r); ++k) rights[size_t(k)] = objectrightx(t, k, false);
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            const int32_t x = before.objects[k].x;
            if (o.typ == oknothing) continue;
            if (o.typ == okline || o.typ == okhairpin || istext(o)) {
                if (istext(o) && (textflags(o) & taimmobile)) continue;
                int16_t &extent = o.typ == okline ? o.line.relx
                                  : o.typ == okhairpin ? o.hairpin.hwid
                                  : o.typ == oktext ? o.text.emel : o.ftext.fmel;
                int64_t e = int64_t(x) + extent;
                const int64_t nx = x > x0 ? scale(x) : x;
                if (e > x0) e = scale(e);
                if (o.typ == okline && o.line.ltyp == 6)
                    for (int i = 1; i <= std::min<int>(o.line.count, 30); ++i) {
                        int64_t p = int64_t(x) + o.line.pedpts[i];
                        if (p > x0) p = scale(p);
                        o.line.pedpts[i] = uint16_t(std::clamp<int64_t>(p - nx, 0, UINT16_MAX));
                    }
                o.x = clamp16(nx);
                extent = clamp16(e - nx);
                continue;
            }
            if (x <= x0 || hasimmobileattribute(o)) continue;
            if (o.typ == oknote && o.note.s == 2) {
                const int32_t n = notenear(before, x, 12);
                o.x = clamp16(n <= 0 ? scale(x) : int64_t(x) + scale(n) - n);
            } else if (o.typ == oknote) {
                o.x = clamp16(scale(x));
            } else {
                const int32_t e = rights[size_t(k)];
                o.x = clamp16(int64_t(x) + scale(e) - e);
            }
        }
    }
    edit.commit(Tedit::redrawnone);
    if (offplate && withmessage)
        showmessagebox("Justifying",
                       "Objects have gone off the paper during this Justify.\r\rYou may like to Undo before the "
                       "objects are lost.",
                       mtwarning, mbok);
    return 1;
}

int justifycurrentsystem(int32_t x0, bool withmessage) { return justifysystem(currentstave, x0, withmessage); }

} // namespace sv
