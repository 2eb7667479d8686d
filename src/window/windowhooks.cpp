/*
 * Links the program's general hooks to one score window. A Twindowhooks object puts itself in
 * place as user interface hooks, layout hooks and edit listener, keeping what was there before; it
 * answers what concerns its window and passes the rest on, and some calls do both. Edits reach it
 * as a begin, an end and a change report, from which it restores the cursor or redraws.
 * Twindowsystemhooks does a similar job for the system operations. The frame hooks at the end fall
 * back on a default object when none are installed.
 */
#include "window/windowhooks.h"

#include "layout/drawprep.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "platform/filenames.h"
#include "platform/printer.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "services/colourlib.h"
#include "services/textcodec.h"

#include <QApplication>

#include <algorithm>
#include <iterator>
#include "window/commands_edit.h"
#include "window/commands_stave.h"
#include "window/mdichild.h"
#include "window/commands_tools.h"

namespace sv {

// The earlier hooks are read before the body installs this object. Read afterwards they would be
// this object itself, and every forwarded call would call itself without end.
Twindowhooks::Twindowhooks(TMDIChild &window)
    : window_(window), previous_(&uihooks()), previouslayout_(&layouthooks()),
      previouslistener_(editlistener(window.document()))
{
    installuihooks(this);
    installlayouthooks(this);
    installeditlistener(window_.document(), this);
}

Twindowhooks::~Twindowhooks()
{
    // Only what is still ours goes back.
    if (&uihooks() == this) installuihooks(previous_ == this ? nullptr : previous_);
    // Hooks that someone else has installed since are left alone. A remembered pointer equal to
    // this object is replaced by null, so that an object being destroyed is not installed again.
    if (&layouthooks() == this) installlayouthooks(previouslayout_ == this ? nullptr : previouslayout_);
    if (editlistener(window_.document()) == this)
        installeditlistener(window_.document(), previouslistener_ == this ? nullptr : previouslistener_);
}

void Twindowhooks::scorechanged(const Tchange &change)
{
    // The kept layout belongs to the score before the change, so it goes before anything below
    // draws.
    window_.droppagelayout();
    window_.showmodified();
    window_.enablemenusbymode();
    // An abandoned edit of the whole score redraws the page whatever redraw the change names,
    // since any stave on it may have gone back.
    if (change.abandoned && change.whole) {
        window_.drawall(uint16_t(window_.shownpage));
    } else {
        switch (change.redraw) {
        case Tedit::redrawrange: {
            // Noted before the staves are erased, so a cursor that was hidden is not brought up by
            // the redraw.
            const bool cursor = window_.cursorshown;
            window_.erasestaves(change.first, change.last);
            window_.redrawstaves(change.first, change.last);
            if (cursor) window_.showeditcursor(true, false);
            window_.repaintpage();
            break;
        }
        case Tedit::redrawpage:
            window_.drawall(uint16_t(window_.shownpage));
            break;
        // Whoever made the edit does its own drawing, as the stave compacting on the held button
        // does.
        case Tedit::redrawnone:
            break;
        }
    }
    window_.updatenavigationactions();
}

Tcursorplace Twindowhooks::cursorplace() const
{
    const Tsession &session = window_.session();
    return {session.currentstave, session.cursorx};
}

// Keeps the cursor's place under the address of the edit, so that editended can find it again.
// Edits may be nested, and the newest stands last.
void Twindowhooks::editbegun(const Tedit &edit)
{
    const Tsession &session = window_.session();
    keptcursors_.push_back({&edit, session.currentstave, session.cursorx});
}

void Twindowhooks::editended(const Tedit &edit, bool abandoned)
{
    // Searched from the back, so the newest entry for this edit is found first.
    auto kept = std::find_if(keptcursors_.rbegin(), keptcursors_.rend(),
                             [&edit](const Tkeptcursor &k) { return k.edit == &edit; });
    // No entry means the edit began before this object was listening, so there is no place to
    // restore.
    if (kept == keptcursors_.rend()) return;
    // A committed edit leaves the cursor where the edit put it; an abandoned one returns it to
    // where it stood at the beginning.
    if (abandoned) {
        window_.session().currentstave = kept->stave;
        window_.session().cursorx = kept->x;
    }
    // The base of a reverse iterator lies one past its element, hence the step back. With entries
    // A, B and C, ending B removes B and C and keeps A, so nothing begun inside an ended edit
    // stays behind.
    keptcursors_.erase(std::prev(kept.base()), keptcursors_.end());
}

int Twindowhooks::messagebox(const Tmessagerequest &request, bool &ticked)
{
    return previous_->messagebox(request, ticked);
}
bool Twindowhooks::inputbox(const std::string &caption, const std::string &prompt, std::string &value)
{
    return previous_->inputbox(caption, prompt, value);
}
bool Twindowhooks::isonprimarymonitor() { return previous_->isonprimarymonitor(); }
void Twindowhooks::startreport(const std::string &caption) { previous_->startreport(caption); }
void Twindowhooks::addreportline(const std::string &line) { previous_->addreportline(line); }
void Twindowhooks::setreportfontsize(int points) { previous_->setreportfontsize(points); }
void Twindowhooks::setreportfixedpitch(bool fixed) { previous_->setreportfixedpitch(fixed); }
void Twindowhooks::showreport() { previous_->showreport(); }
void Twindowhooks::showflash(const std::string &text) { previous_->showflash(text); }
void Twindowhooks::setmemorytimer(bool on) { previous_->setmemorytimer(on); }
void Twindowhooks::showothertoolsmenu() { previous_->showothertoolsmenu(); }
void Twindowhooks::setmodified(bool modified) { window_.setmodified(modified); }
void Twindowhooks::setmode(int mode) { window_.setmode(uint8_t(mode)); }
void Twindowhooks::setundoenabled(bool enabled)
{
    // The window's own undo item is brought up to date as well as whatever the earlier hooks show.
    updateundoitem(window_);
    previous_->setundoenabled(enabled);
}
void Twindowhooks::showstatusline() { previous_->showstatusline(); }
void Twindowhooks::showselectioncount()
{
    window_.showselectioncount();
    previous_->showselectioncount();
}
void Twindowhooks::showtoolstatus() { previous_->showtoolstatus(); }
void Twindowhooks::showsavingstatus(bool saving) { previous_->showsavingstatus(saving); }
void Twindowhooks::hideframetoolbar() { previous_->hideframetoolbar(); }
// Changes the page number and tells the earlier hooks, but draws nothing; drawpage below draws and
// does not tell them.
void Twindowhooks::showpage(int32_t page)
{
    window_.shownpage = page;
    previous_->showpage(page);
}
void Twindowhooks::staveschanged() { previous_->staveschanged(); }
int32_t Twindowhooks::currentpage() { return window_.shownpage; }
// Gives 0 while the window has no scroll box.
int32_t Twindowhooks::scorewindowheight() { return window_.ScrollBox1 ? window_.ScrollBox1->height() : 0; }
void Twindowhooks::enableplaceitems(bool enabled)
{
    // The sv:: is needed: inside the class the bare name finds this member, not the free function
    // that takes the window.
    sv::enableplaceitems(window_);
    previous_->enableplaceitems(enabled);
}
bool Twindowhooks::askstavesize(double &size) { return previous_->askstavesize(size); }
void Twindowhooks::drawpage(int32_t page)
{
    window_.shownpage = page;
    window_.drawall(uint16_t(page));
}
// A number past the last stave, or one with no record, is ignored. The stave's page is drawn first
// if another is shown, since the cursor can be drawn only on the page in the image.
void Twindowhooks::gotostave(uint16_t s)
{
    const Tscore &score = window_.score();
    if (s > score.stavecount || !score.staves[s]) return;
    if (score.staves[s]->pagen != window_.shownpage) drawpage(score.staves[s]->pagen);
    // The cursor is taken away while the session still names the old stave; after the next line
    // its old place would be lost.
    window_.showeditcursor(false, false);
    window_.session().currentstave = s;
    window_.showeditcursor(true, true);
}
void Twindowhooks::focusobject(uint16_t s, int k)
{
    window_.session().focusstave = s;
    window_.session().focusobject = k;
}
// Moves the cursor in the same order as gotostave, hiding, changing and showing it, but does not
// turn to another page.
void Twindowhooks::setcursorstave(uint16_t s)
{
    window_.showeditcursor(false, false);
    window_.session().currentstave = s;
    window_.showeditcursor(true, false);
}
void Twindowhooks::togglefocusbeam() { previous_->togglefocusbeam(); }
void Twindowhooks::setinfosimplemessage(const std::string &text) { previous_->setinfosimplemessage(text); }
void Twindowhooks::setinfosimpleactivity(const std::string &text) { previous_->setinfosimpleactivity(text); }
void Twindowhooks::showinfosimple() { previous_->showinfosimple(); }
void Twindowhooks::closeinfosimple() { previous_->closeinfosimple(); }
void Twindowhooks::erasetiehalf(uint16_t s, int k, int half) { previous_->erasetiehalf(s, k, half); }
bool Twindowhooks::infosimplecancelled() { return previous_->infosimplecancelled(); }
void Twindowhooks::rebuildpagetabs(int32_t count) { previous_->rebuildpagetabs(count); }
void Twindowhooks::rebuildpageimage()
{
    const QSize size = TMDIChild::pageimagesize(window_.score());
    // An image already of the right size is kept, so what is drawn on it survives.
    if (window_.pageimage.width() == size.width() && window_.pageimage.height() == size.height()) return;
    // The plate follows the new image, so its size is set only when the image could be made.
    if (window_.setuppageimage()) window_.setplatesize();
}
void Twindowhooks::addtohistory(const std::string &filename) { previous_->addtohistory(filename); }
void Twindowhooks::beep()
{
    previous_->beep();
    QApplication::beep();
}
// Erasing is drawing the object again in the paper colour; drawobjectcolour then mends the stave
// lines this crosses.
void Twindowhooks::eraseobject(uint16_t s, int k)
{
    drawobjectcolour(s, k, papercolour);
}

void Twindowhooks::drawgridtime(const std::string &text, int32_t x, int32_t y)
{
    // Orange lightened by a quarter.
    drawstavelabel(x, y, 0, text, lightencolour(0x00A5FF, 0.25));
    window_.repaintpage();
}

void Twindowhooks::drawobjectcolour(uint16_t s, int i, uint32_t colour)
{
    Tscore &score = window_.score();
    // Objects count from 1 to nobj. An object on another page is skipped, because the image holds
    // the shown page and the drawing would land among the wrong staves.
    if (s > score.stavecount || !score.staves[s] || i < 1 || i > score.staves[s]->nobj ||
        score.staves[s]->pagen != window_.shownpage)
        return;
    // What is drawn comes from the score that layoutobject returns, not directly from the window's
    // own.
    drawobject(layoutobject(score, window_.session(), s, i).score(), window_.session(), s, i, Tink{colour, false},
               false, false);
    if (colour == papercolour) redrawstavelines(score, window_.session(), s); // the lines the erase crossed
    window_.repaintpage();
}

void Twindowhooks::drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness, uint32_t colour)
{
    drawthickline(x1, y1, x2, y2, thickness, Tink{colour, false});
    window_.repaintpage();
}

void Twindowhooks::setscorecaption(const std::string &filename)
{
    // The mark reflects the window's modified state at the time of this call and goes into this
    // window's title; the earlier hooks get the bare file name.
    window_.setWindowTitle(platform::filenametext(filename) + (window_.modified() ? QStringLiteral(" (modified)") : QString()));
    previous_->setscorecaption(filename);
}

void Twindowhooks::enablemenus()
{
    window_.enablemenusbymode();
    previous_->enablemenus();
}

void Twindowhooks::redrawshownpage()
{
    window_.droppagelayout();
    // While drawing is held back the request is merely noted as owed. The layout has been dropped
    // already, so a later draw does not use the old one.
    if (window_.drawsheld) {
        window_.drawowed = true;
        return;
    }
    window_.drawall(uint16_t(window_.shownpage));
}

void Twindowhooks::neatennotes(Tdocument &doc, Tsession &session, int32_t x, int32_t y, int choice)
{
    // A document this window does not show is neatened without it.
    if (&doc != &window_.document() || &session != &window_.session()) {
        // Goes to the layout hooks that stood before this object, so neither this window's cursor
        // nor its page is touched.
        previouslayout_->neatennotes(doc, session, x, y, choice);
        return;
    }
    Tscore &score = window_.score();
    // What the press does for the neaten: the stave at the point becomes the
    // cursor stave. A press sent through the mouse handler would also take
    // up the object under the real pointer and start dragging it.
    if (const uint16_t s = nearestpagestave(score, window_.shownpage, x, y); s >= 1 && s <= score.stavecount)
        window_.movecursorto(s, x);
    // The free function is meant; it works on the window, with the cursor stave set just above.
    sv::neatennotes(window_, choice, true, false);
}

} // namespace sv

#include "render/objectdraw.h"

namespace sv {

Twindowsystemhooks::Twindowsystemhooks(TMDIChild &window) : window_(window) { installsystemhooks(this); }
Twindowsystemhooks::~Twindowsystemhooks() { installsystemhooks(nullptr); }
int32_t Twindowsystemhooks::pageimageheight() { return window_.pageimage.height(); }
void Twindowsystemhooks::shiftblocktarget(int32_t staves) { window_.shiftblocktarget(staves); }
void Twindowsystemhooks::showpage(int32_t page)
{
    // Compared before showframepage runs, because that call may itself change the shown page and
    // hide the difference. Asking for page 3 while 3 is shown tells the frame but draws nothing.
    const bool drawn = page == window_.shownpage;
    // The frame's page tabs and status line name the page shown.
    window_.showframepage(page);
    if (!drawn) window_.drawall(uint16_t(page));
}
void Twindowsystemhooks::redrawpage()
{
    window_.droppagelayout();
    // The same holding back as in redrawshownpage, for requests that come from the system
    // operations.
    if (window_.drawsheld) {
        window_.drawowed = true;
        return;
    }
    window_.drawall(uint16_t(window_.shownpage));
}
int32_t Twindowsystemhooks::shownpage() { return window_.shownpage; }
void Twindowsystemhooks::drawmarked(uint16_t s, int k)
{
    // Draws the one object over the page in the marking colour, without redrawing the rest.
    drawobject(layoutobject(window_.score(), window_.session(), s, k).score(), window_.session(), s, k,
               Tink{markedcolour, false}, false, false);
    window_.repaintpage();
}

} // namespace sv

namespace sv {

namespace {

// Stands in while nothing is installed, so framehooks() has an object to return in either case.
Tframehooks defaultframehooks;
Tframehooks *installedframehooks = nullptr;

} // namespace

bool Tframehooks::printersetup()
{
    return platform::editprinterproperties(mainform());
}

Tframehooks &framehooks()
{
    return installedframehooks ? *installedframehooks : defaultframehooks;
}

// Just the pointer is kept, so the hooks must outlive their use here; passing null brings the
// default object back.
void installframehooks(Tframehooks *hooks)
{
    installedframehooks = hooks;
}

} // namespace sv
