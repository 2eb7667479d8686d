#include "layout/barlengthcheck.h"

#include "layout/partstaves.h"
#include "layout/undorestore.h"
#include "model/barerrors.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/continuation.h"
#include "model/notecolumns.h"
#include "model/notevalues.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/timegrid.h"
#include "model/undo.h"
#include "operations/notepitches.h"
#include "services/debugletters.h"
#include "services/messages.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace sv {

namespace {

std::string formatted(const std::string &pattern, auto... values)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), values...);
    return buffer;
}

} // namespace

uint16_t findstaveinfirstsystem(const Tscore &score, std::string_view name)
{
    if (score.stavecount < 1) return 0;
    return findstavebyname(score, name, 1, laststaveofsystem(score, 1));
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

namespace {

// The walk of one grid. With `skipempty` (a stave timed alone), a bar that
// holds no timed event says nothing of its length: the next onset sets the
// expectation afresh instead of being reported; bars are then numbered by
// the barlines passed less `lead`, as the group numbers them. A grid that
// ends the score gets the score's upbeat as `closingupbeat`: a last bar
// short by just that much completes the upbeat and is no fault.
std::vector<Tbarerror> gridbarerrors(uint16_t s, bool irregular, bool skipempty, int32_t lead = 0,
                                     double closingupbeat = 0)
{
    std::vector<Tbarerror> found;
    bool started = false, pending = false, emptybar = false;
    int32_t bars = 0, passed = 0;
    double lastbarline = 0, barlinebefore = 0, lastlength = 0, lastonset = 0;
    for (const Ttimegridevent &e : timegridevents) {
        if (e.kind == gridbarline) {
            ++passed;
            if (started) {
                ++bars;
                if (pending) emptybar = true;
                pending = true;
                barlinebefore = lastbarline;
                lastbarline = e.time;
            } else {
                started = true;
            }
        } else if (e.kind == gridtimed || e.kind == gridend) {
            started = true;
            if (pending && skipempty && emptybar) {
                if (e.kind == gridtimed) lastlength = e.time - lastbarline;
            } else if (pending && std::fabs(e.time - (lastbarline + lastlength)) > 0.001 &&
                       std::fabs(e.time - lastonset) > 0.001) {
                // The bar began where its barline fell, moved by the offset
                // its own start already carried; it ends where this note
                // starts. Bars left empty hold nothing.
                const double length = std::max(0.0, e.time - (barlinebefore + lastlength));
                const double expected = lastbarline - barlinebefore;
                if (e.kind != gridend || closingupbeat <= 0 || std::fabs(length + closingupbeat - expected) > 0.001)
                    found.push_back({s, uint8_t(skipempty ? passed - lead : bars), length, expected, uint8_t(irregular)});
                lastlength = e.time - lastbarline;
            }
            lastonset = e.time;
            pending = false;
            emptybar = false;
        }
    }
    return found;
}

void appendbarerrors(const std::vector<Tbarerror> &found)
{
    for (const Tbarerror &e : found) {
        if (midievents.size() == midievents.capacity()) midievents.reserve(midievents.size() + 128);
        midievents.push_back(e);
    }
}

bool buildgrid(Tscore &score, uint16_t first, uint16_t last, uint16_t headset, bool brace)
{
    resettimegrid();
    collectsystemevents(score, first, last, headset, brace);
    aligneventtimes(first, last);
    return !computebartimes(score, first, last, 0);
}

// The length of the score's upbeat, 0 when its first bar is a full one:
// the first system's first barline falls at the end of a short first bar.
double scoreupbeat(Tscore &score, uint16_t headset, bool brace)
{
    if (!isstave(score, 1)) return 0;
    buildgrid(score, 1, 1, headset, brace);
    bool started = false;
    std::vector<double> barlines;
    for (const Ttimegridevent &e : timegridevents) {
        if (e.kind == gridtimed) {
            started = true;
        } else if (e.kind == gridbarline) {
            if (started) barlines.push_back(e.time);
            started = true;
            if (barlines.size() == 2) break;
        }
    }
    if (barlines.size() < 2) return 0;
    return barlines[0] < barlines[1] - barlines[0] - 0.001 ? barlines[0] : 0;
}

// 1 when the grid's first barline comes before any timed event.
int32_t leadingbarline()
{
    for (const Ttimegridevent &e : timegridevents) {
        if (e.kind == gridbarline) return 1;
        if (e.kind == gridtimed) return 0;
    }
    return 0;
}

double firstbarlinetime()
{
    for (const Ttimegridevent &e : timegridevents)
        if (e.kind == gridbarline) return e.time;
    return 0;
}

bool hastimedevents(uint16_t s)
{
    for (const Ttimegridevent &e : timegridevents)
        if (e.stave == s && e.kind == gridtimed) return true;
    return false;
}

// The time grid reads a voice that stops short in its bar as the other voice
// going on alone. So each bar of stave s (under the system's barlines, bars
// numbered as the group's grid numbers them) that sets out with notes of
// both voices, and holds only notes and rests given to one voice or the
// other, is measured voice by voice; one voice shorter than the other is
// listed, unless the bar is listed already. A rest is given the voice the
// notes beside it leave it, else the side of the middle line it stands on.
std::vector<Tbarerror> shortvoicebars(const Tscore &score, uint16_t s, bool irregular, int32_t lead,
                                      const std::vector<Tbarerror> &listed)
{
    struct Tsound {
        int32_t x;
        uint8_t voice;
        double length;
        bool rest;
    };
    std::vector<Tbarerror> found;
    const Tstaverecord &r = *score.staves[s];
    std::vector<Tsound> bar;
    bool usable = true;
    int32_t passed = 0;
    const auto measure = [&](int32_t number) {
        if (!usable || bar.empty() || number < 1) return;
        int32_t start = INT32_MAX;
        for (const Tsound &n : bar) start = std::min(start, n.x);
        bool opens[2] = {false, false};
        for (const Tsound &n : bar)
            if (n.x == start && !n.rest) opens[n.voice] = true;
        if (!opens[0] || !opens[1]) return;
        double length[2] = {0, 0};
        for (size_t i = 0; i < bar.size(); ++i) {
            const Tsound &n = bar[i];
            // The notes of a chord sound once.
            bool again = false;
            for (size_t j = 0; j < i && !again; ++j) again = bar[j].x == n.x && bar[j].voice == n.voice;
            if (!again) length[n.voice] += n.length;
        }
        if (std::fabs(length[0] - length[1]) <= 0.001) return;
        for (const Tbarerror &e : listed)
            if (e.stave == s && e.bar == number) return;
        found.push_back({s, uint8_t(number), std::min(length[0], length[1]), std::max(length[0], length[1]),
                         uint8_t(irregular)});
    };
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == okbarline) {
            measure(++passed - lead);
            bar.clear();
            usable = true;
        } else if (ismultirest(o) || (o.typ == oknote && isfullbarrest(score, o.note))) {
            usable = false;
        } else if (o.typ == oknote && o.note.nsize == 0 && (o.note.rest || o.note.head < 16)) {
            uint8_t voice = o.note.s;
            if (o.note.rest) {
                bool besidenote = false;
                for (int j = 1; j <= lastobject(r) && !besidenote; ++j)
                    besidenote = r.objects[j].typ == oknote && !r.objects[j].note.rest && r.objects[j].x == o.x;
                if (!besidenote) voice = o.note.p > 0 ? 0 : o.note.p < 0 ? 1 : 2;
            }
            if (voice > 1) usable = false;
            else bar.push_back({o.x, voice, noteduration(o.note, true), bool(o.note.rest)});
        }
    }
    return found;
}

// The group's grid lines its staves up by x, so one stave's extra or missing
// beat moves every stave after it or is hidden by the others, and notes
// drawn a little out of line read as a wrong bar. Each stave is timed on its
// own under the system's barlines: a bar wrong on every stave is listed
// once, under the group's first; a bar wrong on some staves only is listed
// under each of them.
std::vector<Tbarerror> groupbarerrors(Tscore &score, uint16_t first, uint16_t last, uint16_t headset, bool brace,
                                      double closingupbeat, bool &irregular)
{
    irregular = buildgrid(score, first, last, headset, brace);
    std::vector<Tbarerror> group = gridbarerrors(first, irregular, false, 0, closingupbeat);
    if (first == last) return group;
    const int32_t lead = leadingbarline();
    std::vector<std::vector<Ttimegridevent>> grids;
    std::vector<uint16_t> timed;
    double pickup = -1;
    for (uint32_t t = first; t <= last; ++t) {
        buildgrid(score, uint16_t(t), uint16_t(t), headset, brace);
        if (!hastimedevents(uint16_t(t))) continue;
        grids.push_back(timegridevents);
        timed.push_back(uint16_t(t));
        if (leadingbarline() == 0) pickup = std::max(pickup, firstbarlinetime());
    }
    // Alone, each stave would take its own first bar as the upbeat; the
    // longest of them is the one the others must fill.
    std::vector<std::vector<Tbarerror>> own;
    for (size_t i = 0; i < grids.size(); ++i) {
        timegridevents = grids[i];
        if (leadingbarline() == 0 && pickup >= 0) {
            const double shift = pickup - firstbarlinetime();
            for (Ttimegridevent &e : timegridevents)
                if (e.kind == gridbarline) e.time += shift;
        }
        own.push_back(gridbarerrors(timed[i], irregular, true, lead, closingupbeat));
    }
    if (own.empty()) return group;
    std::vector<int> bars;
    for (const auto &list : own)
        for (const Tbarerror &e : list) bars.push_back(e.bar);
    std::sort(bars.begin(), bars.end());
    bars.erase(std::unique(bars.begin(), bars.end()), bars.end());
    std::vector<Tbarerror> found;
    for (const int bar : bars) {
        std::vector<const Tbarerror *> wrong;
        for (const auto &list : own)
            for (const Tbarerror &e : list)
                if (e.bar == bar) wrong.push_back(&e);
        if (wrong.size() < own.size()) {
            for (const Tbarerror *e : wrong) found.push_back(*e);
            continue;
        }
        const auto ingroup = std::find_if(group.begin(), group.end(), [bar](const Tbarerror &e) { return e.bar == bar; });
        Tbarerror e = ingroup != group.end() ? *ingroup : *wrong.front();
        e.stave = first;
        found.push_back(e);
    }
    return found;
}

} // namespace

int32_t collectbarlengtherrors(uint16_t s, bool irregular)
{
    const std::vector<Tbarerror> found = gridbarerrors(s, irregular, false);
    appendbarerrors(found);
    return int32_t(found.size());
}

int32_t checkbarlengths(Tscore &score, const Tsession &session, uint16_t a, uint16_t b, bool barthru, bool &aborted, bool showprogress, uint16_t headset,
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
    linkstavesacrosssystems(score);
    const double upbeat = scoreupbeat(score, headset, brace);
    uint32_t s = a;
    while (s >= 1 && s <= b && s <= score.stavecount && !stop) {
        uint16_t sysfirst, syslast, first, last;
        systemextent(score, uint16_t(s), sysfirst, syslast);
        stavegroupextent(score, uint16_t(s), first, last, barthru, brace);
        // The check changes the staves only to measure them: they go back
        // from this copy, with no step for undo.
        std::vector<std::unique_ptr<Tstaverecord>> kept;
        for (uint32_t t = first; t <= last; ++t) kept.push_back(std::make_unique<Tstaverecord>(*score.staves[t]));
        // The two parts of a stave written a little apart are measured as
        // one column, as the performance hears them.
        for (uint32_t t = first; t <= last; ++t) joinpartcolumns(*score.staves[t], score.scoreoptions.proximity);
        for (uint32_t t = first; t <= last; ++t)
            if (t != sysfirst) {
                copybarlinestostave(score, sysfirst, uint16_t(t), false);
                compactstave(score, session, uint16_t(t), false);
            }
        bool irregular = false;
        std::vector<Tbarerror> found =
            groupbarerrors(score, first, last, headset, brace, syslast == score.stavecount ? upbeat : 0, irregular);
        if (first != last) buildgrid(score, first, last, headset, brace);
        const int32_t lead = leadingbarline();
        for (uint32_t t = first; t <= last; ++t)
            for (const Tbarerror &e : shortvoicebars(score, uint16_t(t), irregular, lead, found)) found.push_back(e);
        std::stable_sort(found.begin(), found.end(), [](const Tbarerror &x, const Tbarerror &y) {
            return x.bar != y.bar ? x.bar < y.bar : x.stave < y.stave;
        });
        if (debugoption('$')) {
            int odd = 0;
            for (const Ttimegridevent &e : timegridevents) {
                if (!isstave(score, e.stave) || score.staves[e.stave]->pagen != uint16_t(ui.currentpage())) continue;
                std::string text;
                formatrealdecimals(2, text, e.time);
                ui.drawgridtime(text, e.x - 3, score.staves[e.stave]->sy + (odd++ % 2 ? 30 : 22));
            }
        }
        appendbarerrors(found);
        if (showprogress) {
            ui.setprogresstext(formatted(loadstr(msgcheckingpage), int(score.staves[s]->pagen), termstave().c_str(), int(s)));
            ui.setprogressposition(int(std::lround(double(s - a + 1) * 100.0 / double(b - a + 1))));
            ui.setprogresssecondtext(formatted(loadstr(msgerrorsfound), int(midievents.size() - 1)));
            ui.processmessages();
            stop = ui.progressaborted();
        }
        for (uint32_t t = first; t <= last; ++t) *score.staves[t] = *kept[t - first];
        for (uint32_t t = first; t <= last; ++t)
            if (t != sysfirst) compactstave(score, session, uint16_t(t), true);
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
