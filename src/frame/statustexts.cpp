#include "frame/statustexts.h"

#include "layout/pagination.h"
#include "model/common.h"
#include "model/undo.h"
#include "services/library1.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "window/mdichild.h"

#include <cstdio>

namespace sv {

namespace {

constexpr int stemwords = 12260, headwords = 12270, busywords = 12360;

std::string formatted(const std::string &format, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), values...);
    return text;
}

std::string number(int64_t n) { return std::to_string(n); }

} // namespace

std::string statuslinetext(int32_t currentpage)
{
    if (currentstave > stavecount || !staves[currentstave]) return {};
    if (editmode == empreview) return {};
    if (currentstave == 0) return loadstr(131) + number(staves[0]->nobj) + loadstr(113);
    const uint16_t last = stavecount;
    std::string text = formatted(loadstr(12395), int(currentpage), int(scorepagecount),
                                 int(systemnumber(currentstave)), int(systemnumber(last)), termstavecap().c_str(),
                                 int(currentstave), int(stavecount), int(staves[currentstave]->nobj));
    if (const std::string &why = undojournalproblem(); !why.empty()) text += "   No undo: " + why;
    return text;
}

std::string targetstatustext(uint16_t target)
{
    const Tstaverecord *st = target <= stavecount ? staves[target].get() : nullptr;
    const int page = st ? st->pagen : 0;
    return loadstr(1041) + loadstr(104) + number(page) + loadstr(109) + number(scorepagecount) + loadstr(110) +
           number(systemnumber(target)) + loadstr(109) + number(systemnumber(stavecount)) + loadstr(112) +
           number(target) + loadstr(109) + number(stavecount);
}

std::string toolstatustext(uint8_t mode, bool lyricentry)
{
    switch (mode) {
    case 1: {
        const auto word = [](int base, int count, uint8_t v) { return v < count ? loadstr(base + v) : std::string("?"); };
        return termduration(defaultnote.d) + " | " + word(stemwords, 6, defaultnote.s) + " | " +
               word(headwords, 7, defaultnote.head);
    }
    case 4: return formatted(loadstr(213), int(selectioncount));
    case 7: return lyricentry ? loadstr(12370) : std::string(" ") + TMDIChild::editmodename(7) + loadstr(12371);
    case 5: return loadstr(busywords);
    case 13: return loadstr(busywords + 1);
    case 14: return loadstr(busywords + 2);
    case 15: return loadstr(busywords + 3);
    case 16: return loadstr(busywords + 4);
    case 17: return loadstr(busywords + 5);
    case 18: return loadstr(busywords + 6);
    case 23: return loadstr(busywords + 7);
    default: return std::string(TMDIChild::editmodename(mode)) + loadstr(12371);
    }
}

} // namespace sv
