/*
 * Turns note codes into lengths, looks for music right of a point, finds the scale that fits the
 * widest object to the page, looks up a font title and sets starting options. The functions share
 * no state and work only on the records and fixed tables they are handed. Stave walks skip empty
 * slots and count staves and objects from 1.
 */
#include "model/notevalues.h"

#include "model/objects.h"
#include "model/score.h"
#include "model/stavelookups.h"
#include "platform/ascii.h"
#include "services/programstate.h"

#include <algorithm>

namespace sv {

namespace {

// Indexed by duration code, in crotchets: code 0 gives 8, code 3 gives 1, and code 8 has no
// length.
constexpr double basedurations[9] = {8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625, 0};
constexpr double dotfactors[4] = {1, 1.5, 1.75, 1.875};

bool ismusicobject(const Tobjectrecord &o)
{
    return o.typ == oknote || (o.typ == oksymbol && o.sy == 137);
}

} // namespace

double noteduration(const Tnotedata &n, bool usetuplet)
{
    if (n.nsize == 5) return 0.0625;
    const double base = n.d < 9 ? basedurations[n.d] : 0;
    const double dots = n.dots < 4 ? dotfactors[n.dots] : 1;
    // A crotchet with one dot is 1 * 1.5 = 1.5; codes past the tables count as length 0 and as
    // undotted.
    double r = base * dots;
    if (usetuplet && (n.dm & 0xFF) != 0) r /= tupletratio(n.dm);
    return r;
}

bool nomusicafter(const Tscore &score, uint16_t a, uint16_t b, int32_t x)
{
    if (b < a) return true;
    // The counter is wider than b so that the loop still ends when b is 65535.
    for (uint32_t s = a; s <= b; ++s) {
        if (!isstave(score, uint16_t(s))) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i) {
            if (!ismusicobject(r.objects[i])) continue;
            // x limits stave a only; on the later staves music counts wherever it stands.
            if (s > a || r.objects[i].x > x) return false;
        }
    }
    return true;
}

bool hasmusic(const Tscore &score, uint16_t first, uint16_t last) { return !nomusicafter(score, first, last, 0); }

double fitscale(const Tscore &score)
{
    int32_t largest = 0;
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i) {
            if (isunmeasuredtext(r.objects[i])) continue;
            largest = std::max<int32_t>(largest, r.objects[i].x);
        }
    }
    const Tpagesetup &page = score.pagesetup;
    const double usable = page.width - page.leftm - page.rightm - page.gutm;
    // The 5 also keeps the divisor above zero when no object raised largest from 0.
    return std::min(1.0, usable * 4 * linespacing[0] / (largest + 5));
}

uint8_t favouritefontindex(std::string_view name)
{
    const std::string wanted = asciilowered(name);
    for (std::size_t i = 0; i < favouritefonts.size(); ++i)
        if (asciilowered(favouritefonts[i].title) == wanted) return uint8_t(i + 1);
    return 0;
}

void resetscoreoptions(Tscoreoptions &o)
{
    o.description.clear();
    o.title.clear();
    o.maker.clear();
    o.fileformat = 0;
    o.barnumtype = 0;
    o.boxedbarnums = false;
    o.barnumfreq = 5;
    o.tempo = 120;
    o.startpage = 1;
    o.pnpos = 4;
    o.pnpg1 = true;
    o.pnwork = 0;
    o.proximity = 0;
    o.playgracenotes = false;
    o.playwork = 0;
    o.playwhat = 0;
    o.patch = 0;
    o.spin = 0;
    o.notspin = true;
    o.taggedformat = false;
    o.defss = 0;
    o.secspercrotchet = 0;
    for (auto &f : o.abcfields) f.clear();
}

void clamppointtorect(const Tpagerect &r, int32_t &x, int32_t &y)
{
    x = std::min(std::max(x, r.left), r.right);
    y = std::min(std::max(y, r.top), r.bottom);
}

} // namespace sv
