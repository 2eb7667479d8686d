#include "layout/barlengthcheck.h"

#include "layout/partstaves.h"
#include "layout/undorestore.h"
#include "model/barerrors.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/continuation.h"
#include "model/systems.h"
#include "model/timegrid.h"
#include "model/undo.h"
#include "operations/notepitches.h"
#include "services/debugletters.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace sv {

namespace {

constexpr int msgnoerrors = 17300;
constexpr int msgcheckingpage = 17301;
constexpr int msgerrorsfound = 17302;
constexpr int msgcheckcaption = 17303;

std::string formatted(const std::string &pattern, auto... values)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), values...);
    return buffer;
}

} // namespace

uint16_t findstaveinfirstsystem(std::string_view name)
{
    if (stavecount < 1) return 0;
    return findstavebyname(name, 1, laststaveofsystem(1));
}

void notedrawcolour(uint16_t dm, uint32_t &colour)
{
    if (colour == inkcolour && (dm & 0xFF) != (dm >> 8)) colour = modnotecolour;
}

void formatrealdecimals(int n, std::string &text, double value)
{
    const double whole = std::nearbyint(value);
    if (std::fabs(value - whole) < 0.01) {
        text = std::to_string(int64_t(whole));
        return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", n, value);
    text = buffer;
}

int32_t collectbarlengtherrors(uint16_t s, bool irregular)
{
    bool started = false, pending = false;
    int32_t bars = 0, added = 0;
    double lastbarline = 0, barlinebefore = 0, lastlength = 0, lastonset = 0;
    for (const Ttimegridevent &e : timegridevents) {
        if (e.kind == gridbarline) {
            if (started) {
                ++bars;
                pending = true;
                barlinebefore = lastbarline;
                lastbarline = e.time;
            } else {
                started = true;
            }
        } else if (e.kind == gridtimed || e.kind == gridend) {
            started = true;
            if (pending && std::fabs(e.time - (lastbarline + lastlength)) > 0.001 &&
                std::fabs(e.time - lastonset) > 0.001) {
                if (midievents.size() == midievents.capacity()) midievents.reserve(midievents.size() + 128);
                midievents.push_back({s, uint8_t(bars), e.time - lastonset, lastbarline - barlinebefore,
                                      uint8_t(irregular)});
                ++added;
                lastlength = e.time - lastbarline;
            }
            lastonset = e.time;
            pending = false;
        }
    }
    return added;
}

int32_t checkbarlengths(uint16_t a, uint16_t b, bool barthru, bool &aborted, bool showprogress, uint16_t headset,
                        bool brace)
{
    resetbarerrors();
    midievents.reserve(1000);
    aborted = false;
    Tuihooks &ui = uihooks();
    bool stop = false;
    if (showprogress) {
        ui.showprogresswindow(loadstr(msgcheckcaption), true);
        ui.setprogressaborted(false);
        ui.setprogresssecondtext(loadstr(msgnoerrors));
        ui.setbusycursor(true);
        ui.enablescorewindow(false);
    }
    linkstavesacrosssystems();
    uint32_t s = a;
    while (s >= 1 && s <= b && s <= stavecount && !stop) {
        uint16_t sysfirst, syslast, first, last;
        systemextent(uint16_t(s), sysfirst, syslast);
        stavegroupextent(uint16_t(s), first, last, barthru, brace);
        // The check changes the staves only to measure them: they go back
        // from this copy, with no step for undo.
        std::vector<std::unique_ptr<Tstaverecord>> kept;
        for (uint32_t t = first; t <= last; ++t) kept.push_back(std::make_unique<Tstaverecord>(*staves[t]));
        for (uint32_t t = first; t <= last; ++t)
            if (t != sysfirst) {
                copybarlinestostave(sysfirst, uint16_t(t), false);
                compactstave(uint16_t(t), false);
            }
        resettimegrid();
        collectsystemevents(first, last, headset, brace);
        aligneventtimes(first, last);
        const bool irregular = !computebartimes(first, last, 0);
        if (debugoption('$')) {
            int odd = 0;
            for (const Ttimegridevent &e : timegridevents) {
                if (!isstave(e.stave) || staves[e.stave]->pagen != uint16_t(ui.currentpage())) continue;
                std::string text;
                formatrealdecimals(2, text, e.time);
                ui.drawgridtime(text, e.x - 3, staves[e.stave]->sy + (odd++ % 2 ? 30 : 22));
            }
        }
        collectbarlengtherrors(first, irregular);
        if (showprogress) {
            ui.setprogresstext(formatted(loadstr(msgcheckingpage), int(staves[s]->pagen), termstave().c_str(), int(s)));
            ui.setprogressposition(int(std::lround(double(s - a + 1) * 100.0 / double(b - a + 1))));
            ui.setprogresssecondtext(formatted(loadstr(msgerrorsfound), int(midievents.size() - 1)));
            ui.processmessages();
            stop = ui.progressaborted();
        }
        for (uint32_t t = first; t <= last; ++t) *staves[t] = *kept[t - first];
        for (uint32_t t = first; t <= last; ++t)
            if (t != sysfirst) compactstave(uint16_t(t), true);
        s = uint32_t(last) + 1;
    }
    cleartimegrid();
    if (showprogress) {
        aborted = ui.progressaborted();
        ui.hideprogresswindow();
        ui.setbusycursor(false);
        ui.enablescorewindow(true);
    }
    return int32_t(midievents.size() - 1);
}

} // namespace sv
