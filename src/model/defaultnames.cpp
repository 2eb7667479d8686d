/*
 * Names nameless staves and finds, counts or removes objects lying outside the page image. The
 * off-plate test measures against the plate size, and the removal pass applies that test to each
 * object in a range of staves. Deletions come first and the staves are updated afterwards.
 */
#include "model/defaultnames.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/objectpoints.h"
#include "model/systems.h"
#include "services/terminology.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace sv {

void defaultstavename(Tscore &score, uint16_t s)
{
    if (!isstave(score, s) || !score.staves[s]->sname.view().empty()) return;
    std::string term;
    // Drops the ampersand from the term, so "&Stave" becomes "STAVE".
    for (char c : termstave())
        if (c != '&') term += char(std::toupper(static_cast<unsigned char>(c)));
    // Counts from 1: stave 5 in a system starting at stave 4 gets position 2.
    const int position = s - firststaveofsystem(score, s) + 1;
    score.staves[s]->sname = term + " " + std::to_string(position);
}

int32_t platewidth(const Tscore &score)
{
    if (score.scoreoptions.platewidth > 0) return score.scoreoptions.platewidth;
    const Tpagesetup &page = score.pagesetup;
    // The usable width is what the margins and gutter leave, scaled by pixelsperinch and rounded
    // to the nearest unit.
    const double w = page.width - page.leftm - page.rightm - page.gutm;
    return int32_t(std::lround(w * score.pixelsperinch));
}

int32_t plateheight(const Tscore &score)
{
    if (score.scoreoptions.plateheight > 0) return score.scoreoptions.plateheight;
    const Tpagesetup &page = score.pagesetup;
    const double h = page.height - page.topm - page.botm - page.headm - page.footm;
    return int32_t(std::lround(h * score.pixelsperinch));
}

bool isoffplate(const Tscore &score, uint16_t s, int k)
{
    // Object numbers start at 1; a missing stave or a number out of range counts as not off the
    // plate.
    if (!isstave(score, s) || k < 1 || k > lastobject(*score.staves[s])) return false;
    const Tobjectrecord &o = score.staves[s]->objects[k];
    const int32_t w = platewidth(score), h = plateheight(score);
    switch (o.typ) {
    case okkeysig:
        return o.x > w || o.x < 7 || o.y < 0 || o.y > h;
    case oktext: {
        // Text with this bit set is never reported, wherever it lies.
        if (o.text.tatt & 0x80) return false;
        Tpagepoint p{o.x, o.y};
        objectreferencepoint(score, s, k, p);
        // The top test mirrors o.y about the reference point: o.y = 10 with p.y = 4 gives 8 - 10 =
        // -2, which is off.
        return o.x > w || o.x < 0 || 2 * p.y - o.y < 0 || o.y > h;
    }
    case okclef: case oktimesig: case okbarline: case oknote: case okaccidental: case okline: case oksymbol:
    case okarpeggiando:
        return o.x > w || o.x < 0 || o.y < 0 || o.y > h;
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okcurve: case okdynamic:
    case okhairpin: case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext:
    case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym: break;
    }
    return false;
}

int deleteoffplateobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, bool remove)
{
    int count = 0;
    uint16_t firstchanged = 0;
    // The counter is wider than uint16_t so that a last of 65535 cannot wrap it round and loop for
    // ever.
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        // Counting down keeps the numbers still to be visited valid even if a deletion closes the
        // gap.
        for (int k = lastobject(*score.staves[s]); k >= 1; --k) {
            if (!isoffplate(score, uint16_t(s), k)) continue;
            ++count;
            if (!remove) continue;
            deleteobject(score, uint16_t(s), uint8_t(k));
            if (firstchanged == 0) firstchanged = uint16_t(s);
        }
    }
    // Runs once all deletions are done and goes on to last, so later staves that lost nothing are
    // updated too. When only counting, firstchanged stays 0 and this is skipped.
    if (firstchanged != 0)
        for (uint32_t s = firstchanged; s <= last && s <= score.stavecount; ++s)
            if (score.staves[s]) updatestave(score, session, uint16_t(s));
    return count;
}

} // namespace sv
