// Moving the view to a page, a system or a stave, keeping the cursor stave
// and the frame's page tabs in step; redrawing a stave's system; and
// repagination on command.
#include "services/messages.h"
#include "window/mdichild.h"

#include "layout/barnumbers.h"
#include "layout/pagination.h"
#include "layout/partcopies.h"
#include "layout/systemops.h"
#include "model/common.h"
#include "model/systems.h"
#include "model/tristate.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace sv {

namespace {

// Asks until the text is a whole number or the user cancels.
bool askinteger(const std::string &caption, const std::string &prompt, int32_t &value)
{
    std::string text;
    bool confirmed = false;
    // The sv:: is needed: an unqualified call would find this three-argument wrapper first and
    // stop there, hiding the five-argument dialog function.
    sv::askinteger(caption, prompt, text, value, confirmed);
    return confirmed;
}

// Clamps n to 1..max, telling users below level 3 what happened.
int32_t clampasked(int32_t n, int32_t max, int bigword, int smallword, const std::string &heading)
{
    // The low bound is tested first, so with max 0 a request for 0 gives 1 and a request for 5
    // gives 0. Callers must still check the result against the score, as turnpage does.
    const int32_t used = n < 1 ? 1 : n > max ? max : n;
    if (used != n && userlevel < 3) {
        char text[512];
        std::snprintf(text, sizeof text, loadstr(msgmovingtoinstead).c_str(), loadstr(bigword).c_str(), int(n),
                      loadstr(smallword).c_str(), int(used));
        showmessagebox(heading, text, mtwarning, mbok);
    }
    return used;
}

uint16_t pageofstave(const Tscore &score, uint16_t s)
{
    return isstave(score, s) ? score.staves[s]->pagen : 0;
}

} // namespace

void TMDIChild::setcurrentstave(uint16_t s, bool)
{
    Tsession &session = this->session();
    session.currentstave = s;
    // In emnothing and empreview the new stave is recorded, but the drag limits, status line and
    // menus stay as they were.
    if (session.editmode == emnothing || session.editmode == empreview) return;
    setdraglimits(score(), session, s, s);
    uihooks().showstatusline();
    uihooks().staveschanged();
    uihooks().enablemenus();
    updatenavigationactions();
}

void TMDIChild::showframepage(int32_t page)
{
    // shownpage is set here together with the frame's page; gotopage draws from it and
    // movecursorstave takes its limits from it.
    shownpage = page;
    uihooks().showpage(page);
}

void TMDIChild::gotopage(uint16_t p, bool redraw)
{
    if (p == 0 || p > score().scorepagecount) return;
    // During a block move or copy a page change shifts the block's target instead of the view:
    // from page 3, asking for page 5 passes 2. The cursor stave is not changed here.
    if (session().editmode == emblockmove || session().editmode == emblockcopy) {
        moveblocktargetpage(score(), session(), int32_t(p) - uihooks().currentpage());
        return;
    }
    showframepage(p);
    setcurrentstave(firststaveonpage(score(), p), true);
    if (redraw) drawall(uint16_t(shownpage));
}

void TMDIChild::turnpage(uint16_t p)
{
    if (p == 0 || p > score().scorepagecount) return;
    // A pending object is stored on the stave it was typed on before the
    // page's first stave becomes the cursor stave.
    completeinsertion(false);
    gotopage(p, true);
}

void TMDIChild::gotostave(uint16_t s, bool move, bool highlight)
{
    Tscore &sc = score();
    if (!isstave(sc, s)) return;
    const int32_t page = pageofstave(sc, s);
    if (move) {
        // Whether the page was already up has to be read before showframepage changes it. A page
        // that was up needs its focus mark taken off and put back around the stave change; another
        // page is drawn whole.
        const bool shown = page == uihooks().currentpage();
        showframepage(page);
        if (highlight && shown) drawfocus(false);
        session().currentstave = s;
        if (!shown) drawall(uint16_t(page));
        if (highlight && shown) drawfocus(true);
    }
    const bool shown = page == uihooks().currentpage();
    if (!shown) showframepage(page);
    if (highlight && shown) drawfocus(false);
    setcurrentstave(s, false);
    if (!shown) drawall(uint16_t(page));
    else if (highlight) drawfocus(true);
}

void TMDIChild::redrawsystem(uint16_t s)
{
    uint16_t first = 0, last = 0;
    systemextent(score(), s, first, last);
    erasestaves(first, last);
    redrawstaves(first, last);
    // The cursor is put back only if its stave was among those just erased, for example stave 6 in
    // a system of staves 5 to 7.
    if (session().currentstave >= first && session().currentstave <= last) showeditcursor(true, true);
}

void TMDIChild::redrawcursorsystem()
{
    redrawsystem(session().currentstave);
}

void TMDIChild::RepaginateitemClick()
{
    flattenpages(score());
    repaginatewindow(document(), session());
    // Bar numbers are refreshed after the new pagination and before drawall, so that the page is
    // drawn with the refreshed numbers.
    refreshbarnumbers(score(), session());
    drawall(uint16_t(uihooks().currentpage()));
}

void TMDIChild::Pagenumber1Click()
{
    int32_t n = 0;
    if (!askinteger(loadstr(msggotopagecaption), loadstr(msggotopageprompt), n)) return;
    // Clamped while still 32 bits wide: 70000 cast straight to uint16_t would wrap to 4464 and
    // could pass for a page number.
    n = clampasked(n, score().scorepagecount, 104, 105, "Go to page");
    turnpage(uint16_t(n));
}

void TMDIChild::Systemnumber1Click()
{
    Tscore &sc = score();
    int32_t n = 0;
    if (!askinteger(loadstr(msggotosystemcaption), loadstr(msggotosystemprompt), n)) return;
    const int32_t systems = sc.stavecount > 0 ? systemnumber(sc, sc.stavecount) : 0;
    n = clampasked(n, systems, 129, 1291, "Go to system");
    uint16_t found = 0;
    int32_t system = 1;
    // A stave without join ends its system. If stave 1 has join and stave 2 has not, system
    // becomes 2 after stave 2, and a request for system 2 stops at stave 3, the first stave of
    // that system.
    for (uint16_t s = 1; s <= sc.stavecount && !found; ++s) {
        if (system == n) found = s;
        if (!sc.staves[s]->join) ++system;
    }
    if (!found) {
        found = sc.stavecount;
        while (found > 1 && sc.staves[found]->join) --found;
        if (found < 1) found = 1;
    }
    if (!isstave(sc, found)) return;
    // gotopage changes the cursor stave without storing a pending object, so it is stored here
    // while its own stave is still the cursor stave.
    completeinsertion(false);
    showeditcursor(false, false);
    gotopage(pageofstave(sc, found), true);
    const uint16_t top = firststaveonpage(sc, pageofstave(sc, found));
    setcurrentstave(top, true);
    // Steps from the page's first stave to the system found: with top 5 and found 7 the delta is
    // 2.
    movecursorstave(int32_t(found) - int32_t(session().currentstave));
}

void TMDIChild::Stavenumber1Click()
{
    int32_t n = 0;
    if (!askinteger(loadstr(msggotostavecaption), loadstr(msggotostaveprompt), n)) return;
    n = clampasked(n, score().stavecount, 130, 1301, "Go to " + termstave());
    gotostave(uint16_t(n), true, true);
}

void TMDIChild::movecursorstave(int32_t delta)
{
    if (delta == 0) return;
    // A pending object belongs to the stave it was typed on: Enter it there
    // before the cursor leaves.
    completeinsertion(false);
    // Worked out in 32 bits so that moving up past the first stave gives a negative number, not a
    // wrapped one: stave 1 with delta -3 gives -2, which the test below refuses. That test also
    // keeps the cursor on the shown page.
    const int32_t target = int32_t(session().currentstave) + delta;
    const uint16_t page = uint16_t(shownpage);
    if (target < firststaveonpage(score(), page) || target > laststaveonpage(score(), page) || target < 1 ||
        target > score().stavecount)
        return;
    showeditcursor(false, false);
    setcurrentstave(uint16_t(target), true);
    showeditcursor(true, true);
}

} // namespace sv
