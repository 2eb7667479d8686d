// Moving about the score: pages, the top and end, the cursor stave, going to
// a bar or a named stave, bringing a system into view, smooth scrolling and
// the mouse wheel.
#include "window/mdichild.h"

#include "dialogs/memoform.h"

#include "layout/barqueries.h"
#include "layout/bartarget.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "model/systems.h"
#include "operations/scoreservices.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/uihooks.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cstdlib>

namespace sv {

namespace {

// The first onfirst entries are the ones passed to setboldcount. A cancelled dialog or an empty
// selection returns false and leaves chosen as the caller set it.
bool choosestavename(const std::vector<std::string> &names, int onfirst, std::string &chosen)
{
    QStringList items;
    for (const std::string &n : names) items << toqstring(n);
    TMemoform form(scorewindow());
    form.setWindowTitle(QStringLiteral("Go to system named"));
    form.resize(355, form.sizeHint().height());
    form.setsubtitle(QStringLiteral("Choose %1 name to go to").arg(toqstring(termstave())));
    form.setitems(items);
    form.setboldcount(onfirst);
    if (form.exec() != mrok || form.selectedtext().isEmpty()) return false;
    chosen = fromqstring(form.selectedtext());
    return true;
}

} // namespace

// Held in a variable so that another chooser can be put in its place. miGotoStaveNamedClick treats
// an empty function like a cancelled dialog.
std::function<bool(const std::vector<std::string> &, int, std::string &)> stavenamechooser = choosestavename;

void TMDIChild::acNextpageExecute() { turnpage(uint16_t(shownpage + 1)); }
void TMDIChild::acPrevPageExecute()
{
    // Page 1 is the lowest page to turn to: page 0 stands for the header or footer strip, and from
    // 0 the subtraction would wrap to 65535.
    if (shownpage > 1) turnpage(uint16_t(shownpage - 1));
}

// Puts the cursor on stave s at page x. An unknown stave leaves everything as it was, the pending
// object included.
void TMDIChild::gotostaveat(uint16_t s, int32_t x)
{
    Tscore &sc = score();
    if (s < 1 || s > sc.stavecount || !sc.staves[s]) return;
    // The page's first stave becomes the cursor stave on the way: a pending
    // object is stored on its own stave before that.
    completeinsertion(false);
    showeditcursor(false, false);
    gotopage(sc.staves[s]->pagen, true);
    // The cursor goes to the page's first stave and from there by the difference. With a page
    // starting at stave 9 and s at 12, movecursorstave gets 3, and it gets 0 when s is itself the
    // first.
    setcurrentstave(firststaveonpage(sc, sc.staves[s]->pagen), true);
    movecursorstave(int32_t(s) - int32_t(session().currentstave));
    // The cursor is hidden again after the stave move, so that cursorx changes while nothing is
    // drawn at the old x.
    showeditcursor(false, false);
    session().cursorx = x;
    showeditcursor(true, true);
}

// Top and End: the stave's page drawn afresh with the cursor near its start,
// clear of its opening signatures.
void TMDIChild::gotoendstave(uint16_t s)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    if (s < 1 || s > sc.stavecount || !sc.staves[s]) return;
    gotostave(s, true, true);
    session.cursorx = typingstartx(sc, s);
    setcurrentstave(s, true);
    showframepage(sc.staves[s]->pagen);
    drawall(uint16_t(shownpage));
    showeditcursor(true, true);
    setdraglimits(sc, session, session.currentstave, session.currentstave);
}

void TMDIChild::acTopExecute() { gotoendstave(1); }
// In a score without staves this passes 0, which gotoendstave turns away by its range test.
void TMDIChild::acEndExecute() { gotoendstave(score().stavecount); }

// With a margin of half the page the view goes on to the page's end.
void TMDIChild::movecursorstavetopageend(uint16_t s)
{
    const int kept = scrollmargin;
    // scrollmargin belongs to the window and other moves use it too, so it is put back right after
    // this one. A page image 1200 high gives a margin of 600.
    scrollmargin = pageimage.height() / 2;
    movecursorstave(int32_t(s) - int32_t(session().currentstave));
    scrollmargin = kept;
}

void TMDIChild::acPageTopExecute()
{
    const uint16_t first = firststaveonpage(score(), uint16_t(shownpage));
    // A result of 0 counts as no stave. On the page's first stave already, the command does
    // nothing.
    if (first >= 1 && first < session().currentstave) movecursorstavetopageend(first);
}

void TMDIChild::acPageBottomExecute()
{
    const uint16_t last = laststaveonpage(score(), uint16_t(shownpage));
    if (last >= 1 && last > session().currentstave) movecursorstavetopageend(last);
}

void TMDIChild::acPreviewExecute()
{
    // A toggle between Music and preview; in the other modes it has no effect.
    if (session().editmode == emmusic) setmode(empreview);
    else if (session().editmode == empreview) setmode(emmusic);
}

// findbartarget turns the bar number into a stave and an x, and gotostaveat does the move. If the
// bar is not found, the user is told and the cursor stays where it was.
bool TMDIChild::gotobar(uint16_t bar)
{
    Tbartarget target;
    if (!findbartarget(score(), session(), bar, target)) {
        showmessagebox("Go to " + termbar(),
                       capitalisefirst(termbar()) + " number " + std::to_string(bar) + " not found", mterror, mbok);
        return false;
    }
    gotostaveat(target.stave, target.x);
    return true;
}

void TMDIChild::miGotoStaveNamedClick()
{
    Tscore &sc = score();
    std::vector<std::string> names;
    liststavenames(sc, 1, sc.stavecount, names);
    const std::string heading = "Go to system named";
    if (names.size() == 1) {
        showmessagebox(heading,
                       "There is only " + termstave() + " name found: \"" + names[0] + "\".\r\rGo To aborted.",
                       mtwarning, mbok);
        return;
    }
    // Past this test names has at least two entries, so names[0] can serve as the initial choice
    // below.
    if (names.empty()) return;
    // The list starts with the first system's names, each once.
    uint16_t first = 1, last = 1;
    systemextent(sc, 1, first, last);
    std::vector<std::string> firstnames;
    // What counts here is the number returned, which tells the chooser how many leading entries to
    // set apart; the list firstnames itself is not used further.
    const int onfirst = liststavenames(sc, first, last, firstnames);
    std::string chosen = names[0];
    if (!stavenamechooser || !stavenamechooser(names, onfirst, chosen)) {
        showmessagebox(heading, "Aborted.", mtinformation, mbok);
        return;
    }
    // The list shows a placeholder for staves without a name. It is turned back into the empty
    // string, which is what sname holds for them.
    if (chosen == unnamedstave) chosen.clear();
    // The search starts below the cursor stave, so choosing the name of the stave one is on leads
    // to its next occurrence. It ends at the last stave without wrapping, and without a match the
    // cursor stays.
    for (int s = session().currentstave + 1; s <= sc.stavecount; ++s) {
        if (sc.staves[s] && sc.staves[s]->sname.str() == chosen) {
            gotostave(uint16_t(s), true, true);
            return;
        }
    }
}

// y is a row of the page image, whose own position goes negative as it scrolls up. With the image
// at -300, row 450 stands at 150 and is visible in a box 600 high.
bool TMDIChild::isrowvisible(int32_t y) const
{
    const int screen = MainImage->y() + y;
    return screen >= 0 && screen <= ScrollBox1->height();
}

// Gives the distance to move the image, positive for down, that brings the whole system of stave s
// into view; 0 if it is in view already or the stave does not exist.
int32_t TMDIChild::systemscrolldistance(uint16_t s) const
{
    const Tscore &sc = score();
    if (s < 1 || s > sc.stavecount || !sc.staves[s]) return 0;
    uint16_t first = s, last = s;
    systemextent(sc, s, first, last);
    const int top = MainImage->y() + std::max<int>(sc.staves[first]->miny - 10, 0);
    const int bottom = MainImage->y() + std::min<int>(sc.staves[last]->maxy + 10, pageimage.height());
    const int visibletop = 0, visiblebottom = ScrollBox1->height();
    if (top >= visibletop && bottom <= visiblebottom) return 0;
    // The side that sticks out further is brought to its edge. In a box 600 high, a system from
    // 500 to 700 has below 100 and above -500, so the result is -100. One from -80 to 200 has
    // below -400 and above 80, which gives 80.
    const int below = bottom - visiblebottom, above = visibletop - top;
    if (below < above) return visibletop - top;
    return visiblebottom - bottom;
}

void TMDIChild::makeStaveNumberOnScreen(uint16_t s)
{
    Tscore &sc = score();
    if (s < 1 || s > sc.stavecount || !sc.staves[s]) return;
    // The rows measured below belong to the stave's own page, so that page has to be the shown one
    // first.
    if (sc.staves[s]->pagen != shownpage) {
        showframepage(sc.staves[s]->pagen);
        drawall(uint16_t(shownpage));
    }
    uint16_t first = s, last = s;
    systemextent(sc, s, first, last);
    // The margin of 20 here is wider than the 10 in systemscrolldistance. A system with 15 rows to
    // spare fails this test but gets a distance of 0, and smoothscroll then takes no step.
    if (isrowvisible(sc.staves[first]->miny - 20) && isrowvisible(sc.staves[last]->maxy + 20)) return;
    smoothscroll(0, systemscrolldistance(s), 10);
}

// Scrolls in equal steps, both directions at once, and leaves the sum of the steps in
// smoothscrolled. Distances are not made up to the exact pixel: the rest below one step is
// dropped.
void TMDIChild::smoothscroll(int32_t dx, int32_t dy, int32_t step)
{
    smoothscrolled = QPoint(0, 0);
    if (step <= 0) return;
    // Rounded up, so that the loop is long enough for the longer direction. For dy -95 and step 10
    // that is 10 rounds: nine move by -10, the tenth would reach 100 and stops, leaving -90.
    const int stepsx = (std::abs(dx) + step - 1) / step, stepsy = (std::abs(dy) + step - 1) / step;
    const int steps = std::max(stepsx, stepsy);
    bool xdone = dx == 0, ydone = dy == 0;
    int runx = 0, runy = 0;
    for (int i = 0; i < steps; ++i) {
        int sx = 0, sy = 0;
        // A direction stops for good at the first step that would overshoot.
        if (!xdone) {
            if (std::abs(runx) + step > std::abs(dx)) xdone = true;
            else sx = dx > 0 ? step : -step;
        }
        if (!ydone) {
            if (std::abs(runy) + step > std::abs(dy)) ydone = true;
            else sy = dy > 0 ? step : -step;
        }
        if (sx == 0 && sy == 0) break;
        runx += sx;
        runy += sy;
        bool atlimit = false;
        imagescroll(sx, sy, atlimit);
        // Waiting events, repaints among them, are handled between steps, so the movement can be
        // seen. Other handlers may therefore run before the loop ends, and they find
        // smoothscrolled still at zero.
        QApplication::processEvents();
    }
    smoothscrolled = QPoint(runx, runy);
}

void TMDIChild::ScrollBox1MouseWheel(int32_t delta, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    if (session().editmode == empreview) return;
    // The left button counts only together with Shift. Held alone it is masked out, and the wheel
    // still scrolls up and down.
    if (!(modifiers & Qt::ShiftModifier)) buttons &= ~Qt::MouseButtons(Qt::LeftButton);
    const bool plain = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
                       buttons == Qt::NoButton;
    wheelscrolling = true;
    bool atlimit = false;
    // Without modifiers or buttons the wheel scrolls vertically by the full delta, otherwise
    // sideways by half of it.
    if (plain) imagescroll(0, delta, atlimit);
    else imagescroll(delta / 2, 0, atlimit);
    wheelscrolling = false;
}

void TMDIChild::ScrollBox1MouseMove()
{
    // Acts when an object still has the focus: it is redrawn in plain ink, and the stored press
    // position is cleared.
    if (session().focusstave >= 0 && session().focusobject > 0) {
        showfocusobject(Tink{inkcolour, false}, false);
        mousedownx = mousedowny = -1;
        // Back on the object, the pointer highlights it again.
        hoverstave = hoverobject = -1;
        // Nothing is under the pointer now: as when it leaves an object for
        // empty paper, keys go to the insertion point, not to the object
        // that lost its highlight, and the edit cursor shows where.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            // With the left button down the focus is kept, so that a drag under way does not lose
            // its object.
            session().focusstave = session().focusobject = -1;
            setfocusopen(false);
            showeditcursor(true, false);
        }
    }
}

} // namespace sv
