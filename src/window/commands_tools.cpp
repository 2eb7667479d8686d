#include "window/commands_tools.h"

#include "window/mdichild.h"

#include "layout/neatenrange.h"
#include "model/common.h"
#include "model/notevalues.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include <QGuiApplication>

namespace sv {

namespace {

constexpr int msgneatenscore = 1076;
constexpr int msgneatenpage = 1077;
constexpr int32_t everylevel = 2147483647;

class Twaitcursor {
public:
    explicit Twaitcursor(bool on) : on_(on)
    {
        if (on_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Twaitcursor()
    {
        if (on_) QGuiApplication::restoreOverrideCursor();
    }
    Twaitcursor(const Twaitcursor &) = delete;
    Twaitcursor &operator=(const Twaitcursor &) = delete;

private:
    bool on_;
};

} // namespace

void neatennotes(TMDIChild &w, int32_t extent, bool justify, bool alignfirst)
{
    if (extent < 0) {
        // The Neaten Stave(s) dialog is not built yet: the choices it would
        // open with stand, as when it is confirmed unchanged.
        extent = neatenextent;
        justify = neatenjustify;
        alignfirst = neatenaligntime;
    }
    uint16_t first = 0, last = 0;
    if (!neatenextentstaves(extent, currentstave, uint16_t(w.shownpage), first, last)) return;
    {
        // The wait cursor shows for the work, not over the box that says
        // there is nothing to neaten.
        const bool music = first >= 1 && last <= stavecount && !nomusicafter(first, last, 0);
        Twaitcursor wait(music);
        if (!neatenstaves(first, last, justify, alignfirst, neatenfactor)) return;
        if (extent == nxsystem) {
            w.erasestaves(first, last);
            w.redrawstaves(first, last);
        } else {
            w.drawall(uint8_t(w.shownpage));
        }
        w.setmodified(true);
    }
    w.showeditcursor(true, true);
}

void acBarNeatenExecute(TMDIChild &w)
{
    neatennotes(w, -1, false, false);
}

void NeatenBarsClick(TMDIChild &w)
{
    neatennotes(w, nxsystem, false, false);
}

void miNeatenthispageClick(TMDIChild &w)
{
    showmessageonce(msgneatenpage, everylevel, false);
    neatennotes(w, nxpage, false, false);
}

void Neatenwholescore1Click(TMDIChild &w)
{
    showmessageonce(msgneatenscore, everylevel, false);
    neatennotes(w, nxscore, false, false);
}

} // namespace sv
