// Mouse input on the page image by edit mode: the press, move and release
// handlers, the hover highlight and the pointer shapes that follow the mouse.
#include "window/mdichild.h"

#include "layout/drawprep.h"
#include "layout/bartools.h"
#include "layout/compression.h"
#include "layout/justify.h"
#include "layout/objectextents.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/objectpoints.h"
#include "model/pointerstate.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/toolstate.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/curves.h"
#include "operations/queries.h"
#include "render/curvedraw.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/uihooks.h"
#include "window/commands_place.h"
#include "window/commands_popup.h"
#include "window/commands_text.h"
#include "window/windowhooks.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QMouseEvent>

#include <cstdlib>
#include <utility>

namespace sv {

namespace {

// Whether the last press on the page was made in the symbol tool: the second
// click of a double click on the palette reaches the page as a release alone,
// and must not place the symbol where the palette was.
bool symbolpress = false;

// Gives the button numbers the handlers test for: 0 left, 1 right, 2 middle. An extra button
// becomes -1, which equals none of them.
int buttonindex(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return -1;
    }
}

// Page dragging and the line tool return to these two modes when they were started from one; from
// other modes they end in emmusic.
bool headfoot(uint8_t m) { return m == emhead || m == emfoot; }


// Staves count from 1, so the -1 that marks no highlighted stave fails the first test. The range
// is checked before the array is read, and a null entry counts as not shown.
bool onshownpage(const Tscore &score, int32_t s, int32_t page)
{
    return s >= 1 && s <= score.stavecount && score.staves[s] && int32_t(score.staves[s]->pagen) == page;
}

} // namespace

// Packs modifiers and held buttons into one bit set. Handlers that compare it with == want exactly
// that combination, while those that use & accept further keys or buttons: Shift and Ctrl with the
// left button passes shift & ssctrl but fails shift == ssleft.
uint8_t TMDIChild::shiftsetof(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    uint8_t s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssshift;
    if (modifiers & Qt::AltModifier) s |= ssalt;
    if (modifiers & Qt::ControlModifier) s |= ssctrl;
    if (buttons & Qt::LeftButton) s |= ssleft;
    if (buttons & Qt::RightButton) s |= ssright;
    if (buttons & Qt::MiddleButton) s |= ssmiddle;
    return s;
}

namespace {

// Passes events seen on the page image to the window's own dispatcher. It holds only a reference
// to the window, so it must not outlive it; the window keeps it in mousefilter for that reason.
class Tmousefilter : public QObject {
public:
    explicit Tmousefilter(TMDIChild &window) : window_(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A result of true stops Qt from delivering the event to the image itself, so events
        // handled here get no default treatment.
        return window_.pageimagemouseevent(watched, event) || QObject::eventFilter(watched, event);
    }

private:
    TMDIChild &window_;
};

} // namespace

void TMDIChild::installmouseinput()
{
    // installEventFilter does not take ownership, so the member has to keep the filter alive for
    // as long as the image should send it events.
    mousefilter = std::make_unique<Tmousefilter>(*this);
    MainImage->installEventFilter(mousefilter.get());
    // Without tracking Qt reports moves only while a button is held, and the hover highlight, the
    // tether lines and the pointer shape could not follow a free pointer.
    MainImage->setMouseTracking(true);
    systemhooks = std::make_unique<Twindowsystemhooks>(*this);
}

// The pointer's position in page image coordinates, read at the time of the call rather than taken
// from an event. It can be negative or beyond the image when the pointer is elsewhere.
QPoint TMDIChild::pointerposition() const
{
    return MainImage->mapFromGlobal(QCursor::pos());
}

// Turns the three mouse events of the page image into handler calls and reports them as consumed.
// Other event types go on untouched, among them the double click event that Qt sends in place of a
// second press; the release after it still arrives.
bool TMDIChild::pageimagemouseevent(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease) return false;
    auto *e = static_cast<QMouseEvent *>(event);
    // At a release Qt no longer counts the released button among the held ones. A plain left
    // release therefore gives 0, and one with Shift gives exactly ssshift, which is what the
    // release handlers compare with.
    const uint8_t shift = shiftsetof(e->modifiers(), e->buttons());
    const QPoint at = e->position().toPoint();
    if (watched == MainImage) {
        if (t == QEvent::MouseButtonPress) MainImageMouseDown(buttonindex(e->button()), shift, at.x(), at.y());
        else if (t == QEvent::MouseMove) MainImageMouseMove(shift, at.x(), at.y());
        else MainImageMouseUp(buttonindex(e->button()), shift, at.x(), at.y());
        return true;
    }
    return false;
}

// Notes where and how the press was made, then starts the gesture that belongs to the edit mode.
// Several branches change the mode, and the following moves and the release are dispatched on that
// new mode. Modes without a case here act on the move or the release instead.
void TMDIChild::MainImageMouseDown(int button, uint8_t shift, int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    mousedownbutton = button;
    mousedownpoint = QPoint(x, y);
    lastkeyshift = shift;
    if (button == 1) {
        rightclickx = x;
        rightclicky = y;
    }
    // The hold timer runs only for a left press without modifiers, or for Shift and left when the
    // focused object is a note. getfocusobject fills focus, so it must come before the type is
    // read.
    if (button == 0 && TimerHold && readsettingbool("Options", "AllowHold", false)) {
        Tobjectrecord focus;
        if (shift == ssleft ||
            (shift == (ssshift | ssleft) && getfocusobject(sc, session, focus) && focus.typ == oknote))
            TimerHold->start();
    }
    mousedownx = x;
    mousedowny = y;
    symbolpress = session.editmode == emsymbol;
    // Done before the switch so that this same press already acts as a press in emmusic.
    if (session.editmode == emnothing) setmode(emmusic);
    switch (session.editmode) {
    case emmusic:
    case emhead:
    case emfoot:
        if (button == 2) {
            setmode(emdragging);
            break;
        }
        if (button == 1) {
            rightpress(x, y);
            session.tools.dragpoint = QPoint(x, y);
            break;
        }
        if (button != 0) break;
        // Shift with Ctrl drags the page. Shift alone does nothing on the press, because
        // releasemusic starts the selection when the button comes up.
        if ((shift & ssshift) && (shift & ssctrl)) {
            setmode(emdragging);
        } else if (!(shift & ssshift)) {
            drawfocus(false);
            bool placecursor = true;
            if (session.inserting) {
                if (isnotelike(session.inserttemplate)) {
                    // A note being inserted stays inside pendingrect, so a press outside counts as
                    // one on its edge: with sides at 100 and 300, a press at 320 is taken as 300.
                    x = std::clamp(x, pendingrect.left(), pendingrect.right());
                    y = std::clamp(y, pendingrect.top(), pendingrect.bottom());
                }
                // Takes the preview away while the template still has its old position; it is
                // shown again below once the template's x has been changed.
                showcurrentobject(false);
            } else if (findfocusobject()) {
                // Set before the early return, which skips the assignment at the end of this case.
                // The release then goes to releasemovingobject.
                session.tools.dragpoint = QPoint(x, y);
                setmode(emmovingobject);
                return;
            } else if (findstaveunderpointer() && (shift & ssctrl)) {
                if (session.focusstave > 0) {
                    Tstaverecord &r = *sc.staves[session.focusstave];
                    movecursorto(uint16_t(session.focusstave), session.cursorx);
                    setscreencursor(19);
                    drawstavelines(sc, session, r, editcolour);
                    session.tools.lastmousex = x;
                    // The drag is measured from the stave's own sy and not from the point pressed,
                    // so y is replaced and the pointer is moved there to match. If sy is 200 and
                    // the button comes up at 230, the release shifts the staves by 30.
                    y = r.sy;
                    session.tools.lastmousey = stavemovestarty = y;
                    movemouseto(x, y);
                    session.tools.dragpoint = QPoint(x, y);
                    setcurrentstave(uint16_t(session.focusstave), true);
                    repaintpage();
                    setmode(emmovestave);
                    return;
                }
            } else if (shift & ssctrl) {
                setmode(emdragging);
                placecursor = false;
            }
            if (placecursor || session.editmode == emdragging) {
                if (session.inserting) {
                    // Only the horizontal place of the template follows the press here; the cursor
                    // column is kept equal to it.
                    session.inserttemplate.x = int16_t(x);
                    session.cursorx = x;
                    showcurrentobject(true);
                } else {
                    movecursorto(nearestpagestave(sc, x, y), x);
                }
            }
        }
        session.tools.dragpoint = QPoint(x, y);
        break;
    case emblocksoon: blockpress(button, x, y); break;
    case emedit:
        if (button == 0) {
            // Works on session.editobject, so it has to run before a new object is picked.
            cleardraggedobject();
            pickobjectat(sc, session.currentstave, x, y, true);
            uihooks().staveschanged();
            repaintpage();
        } else if (button == 1) {
            openfocusproperties();
        }
        break;
    case emcompressing:
        drawfocus(false);
        movecursorto(nearestpagestave(sc, x, y), x);
        compresspress(session, x);
        // Runs after the cursor has moved to the stave nearest the press.
        break;
    case emtext:
        if (shift & ssleft) texttoolpoint(*this, x, y);
        break;
    case emline:
        // std::clamp needs an upper bound that is not below the lower one, which the std::max
        // guarantees. With a top limit of 50 and a bottom limit of 40, the bounds become 50 and 50
        // and y is 50.
        y = std::clamp(y, dragtoplimit, std::max(dragtoplimit, dragbottomlimit));
        // Both ends start at the press, so the band has no length until the first move.
        session.tools.dragorigin = session.tools.dragpoint = QPoint(x, y);
        session.tools.rubberbanding = true;
        drawtether(sc, session.currentstave, QPoint(x, y));
        showmodehint(532);
        repaintpage();
        break;
    case emhairpin:
        if (button == 1) escapekey();
        else showmodehint(540);
        // Kept only for a first click, when no band is on. releasehairpin compares it with the
        // release point to tell a drag from a click.
        if (button == 0 && !session.tools.rubberbanding) hairpinpress = QPoint(x, y);
        break;
    default:
        break;
    }
}

// Refreshes the ruler marks, the object under the pointer and the pointer shape, then carries on
// the gesture of the current mode. Tool lines are drawn in pairs, once at the remembered place and
// once at the new one, so the remembered point must be the one last drawn.
void TMDIChild::MainImageMouseMove(uint8_t shift, int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    if ((session.editmode == emmusic || session.editmode == emselecting || session.editmode == emmovingobject) &&
        TimerHold && TimerHold->isActive()) {
        // Starting a running QTimer begins its interval again, so a hold counts from the moment
        // the pointer comes to rest. The press position moves along with it.
        TimerHold->start();
        mousedownx = x;
        mousedowny = y;
    }
    // Preview ignores moves altogether, while keyboard mode still gets the ruler marks and the
    // focus but neither hover highlight nor pointer change.
    if (session.editmode == empreview) return;
    drawrulermarks(x, y);
    ScrollBox1->setFocus();
    if (session.editmode == emkeyboard) return;
    if (session.editmode == emsymbol) hidesymbolpointer(*this);
    // Must come before setcursorbyshift, which chooses the shape from the focused stave and object
    // left by this call.
    updatehover();
    setcursorbyshift(shift, true);
    switch (session.editmode) {
    case emmusic:
        setshowhints(false);
        if (shift == ssleft) {
            scrollpointintoview(QPoint(x, y));
            if (session.inserting) {
                // The preview is taken away before the template moves and shown again after it,
                // because showcurrentobject works with the template's current position.
                showcurrentobject(false);
                if (isnotelike(session.inserttemplate)) {
                    x = std::clamp(x, pendingrect.left(), pendingrect.right());
                    y = std::clamp(y, pendingrect.top(), pendingrect.bottom());
                }
                moveobjectto(session.inserttemplate, x, y);
                showcurrentobject(true);
            }
            repaintpage();
        }
        session.tools.lastmousex = x;
        session.tools.lastmousey = y;
        break;
    case emblocksoon:
    case emdefblock:
    case emblockmove:
    case emblockcopy: blockmove(shift, x, y); break;
    case emmovingobject:
        // A button pressed and released with the pointer still at movepress never gets as far as
        // dragfocusobject, so a mere click on an object does not drag it.
        if (!objectmoved && QPoint(x, y) != movepress) takemovestep();
        if (objectmoved) dragfocusobject(shift, x, y);
        break;
    case emmovestave:
        // A move event at an unchanged position is skipped, since the ghost would only be drawn
        // twice in the same place.
        if (QPoint(x, y) != session.tools.dragpoint && (shift & ssleft) && session.currentstave >= 1 &&
            session.currentstave <= sc.stavecount) {
            const Tstaverecord &r = *sc.staves[session.currentstave];
            // Repeats the ghost at lastmousey, the row where it was last drawn, before drawing it
            // at the new row. lastmousey is then set to y so that the next move pairs up again.
            drawghoststave(sc, session.currentstave, r.minx, session.tools.lastmousey, editcolour, r.lines, r.maxx);
            drawghoststave(sc, session.currentstave, r.minx, y, editcolour, r.lines, r.maxx);
            session.tools.lastmousex = x;
            session.tools.lastmousey = y;
            session.tools.dragpoint = QPoint(x, y);
            setscreencursor(19);
            repaintpage();
        }
        break;
    case emcompressing:
        scrollpointintoview(QPoint(x, y));
        if (shift & ssleft) compressdrag(document(), session, x);
        break;
    case emdragging: {
        bool atlimit = false;
        // Passes the distance from dragpoint, which this case leaves as it is: with dragpoint at x
        // 100 and the pointer at 130 the call gets 30. The atlimit result is not used here.
        imagescroll(x - session.tools.dragpoint.x(), y - session.tools.dragpoint.y(), atlimit);
        break;
    }
    case emtext:
        if (shift & ssleft) texttoolpoint(*this, x, y);
        break;
    case emline:
        if (session.tools.rubberbanding && (shift & ssleft)) {
            // Clamps before snapping, in the same order as releaseline, so the line that is added
            // ends where the band was shown.
            y = std::clamp(y, dragtoplimit, std::max(dragtoplimit, dragbottomlimit));
            if (shift & ssshift) snaptoaxis(x, y, session.tools.dragorigin, true);
            scrollpointintoview(QPoint(x, y));
            // Repeats the band to the old dragpoint and then draws it to the new one; dragpoint
            // must change between the two calls.
            drawrubberband(*this, session.tools.dragorigin, session.tools.dragpoint);
            session.tools.dragpoint = QPoint(x, y);
            drawrubberband(*this, session.tools.dragorigin, session.tools.dragpoint);
            repaintpage();
        } else if (!(shift & (ssleft | ssright)) && !session.tools.rubberbanding) {
            tetherfollows(x, y);
        }
        break;
    case emcurve:
        // The tether belongs to the time before the first curve point. The old one is repeated
        // from the stored coordinates, which were clamped when stored, and the new one waits until
        // y is clamped too.
        if (session.tools.curvepointcount == 0)
            drawtetherline(sc, session.currentstave, session.tools.lastmousex, session.tools.lastmousey, 1);
        y = std::clamp(y, dragtoplimit, std::max(dragtoplimit, dragbottomlimit));
        if (session.tools.curvepointcount == 0) drawtetherline(sc, session.currentstave, x, y, 1);
        session.tools.lastmousex = x;
        session.tools.lastmousey = y;
        session.tools.dragpoint = QPoint(x, y);
        repaintpage();
        break;
    case emsymbol: symboltoolmove(*this, shift & ssshift, x, y); break;
    case emdrawing:
        scrollpointintoview(QPoint(x, y));
        if (session.tools.rubberbanding) shapetoolmove(*this, x, y);
        else tetherfollows(x, y);
        break;
    case emhairpin:
        if (!session.tools.rubberbanding) {
            tetherfollows(x, y);
        } else if (shift & ssleft) {
            scrollpointintoview(QPoint(x, y));
            drawhairpinarms(*this, session.tools.dragorigin, session.tools.dragpoint);
            session.tools.dragpoint = QPoint(x, y);
            drawhairpinarms(*this, session.tools.dragorigin, session.tools.dragpoint);
            repaintpage();
        }
        break;
    default:
        break;
    }
    blocktargetmoved = false;
}

// Between gestures the tools keep a line from the cursor stave to the
// pointer.
void TMDIChild::tetherfollows(int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    if (session.currentstave < 1 || session.currentstave > sc.stavecount || !sc.staves[session.currentstave]) return;
    // Uses the coordinates stored last time, which already hold the clamped y, so it matches the
    // tether on the page exactly. With limits 100 and 400 and the pointer at 450, the line is
    // drawn to 400 and 400 is what gets stored.
    drawtetherline(sc, session.currentstave, session.tools.lastmousex, session.tools.lastmousey, 1);
    y = std::clamp(y, dragtoplimit, std::max(dragtoplimit, dragbottomlimit));
    drawtetherline(sc, session.currentstave, x, y, 1);
    session.tools.lastmousex = x;
    session.tools.lastmousey = y;
    repaintpage();
}

// A plain click puts the cursor there; with Shift the object under the
// pointer starts a selection.
void TMDIChild::releasemusic(int button, uint8_t shift)
{
    if (button != 0) return;
    // Exactly Shift: the left button is already missing from the set at its own release, and Ctrl
    // or Alt held as well leads to the plain click below.
    if (shift == ssshift) {
        if (!editingallowed()) showmessageonce(1058, 3, false);
        else if (findfocusobject()) {
            // Read before setmode, so the selection starts with the object found under the pointer
            // even if the mode change alters the focus.
            const int32_t s = session().focusstave, k = session().focusobject;
            setmode(emselecting);
            changeselection(score(), session(), s, k, 1, 0);
        }
    } else {
        // Takes the x of the press, not of the release, so a pointer that slips during the click
        // does not shift the cursor.
        setcursorx(mousedownpoint.x());
        drawfocus(true);
    }
}

// A click with Shift adds the object under the pointer to the selection or
// takes it out; a plain click ends the selection.
void TMDIChild::releaseselecting(int button, uint8_t shift)
{
    Tsession &session = this->session();
    if (button == 1) {
        popupselectionmenu(QCursor::pos());
        return;
    }
    // A click on an empty place ends here, so the selection stays: a plain click leaves the mode
    // only when it meets an object.
    if (!findfocusobject()) return;
    if (score().staves[session.focusstave]->objects[session.focusobject].typ == oknote && button == 2 &&
        (shift & ssshift)) {
        changeselection(score(), session, session.focusstave, session.focusobject, 1, 2);
        // The whole selection, counted from 1 to selectioncount, is laid out and drawn again here,
        // whereas the left button branch below recolours just the object clicked.
        drawselectionrange(layoutselection(score(), session, 1, session.selectioncount).score(), session, 1,
                           session.selectioncount, selectingcolour);
    } else if (button == 0 && (shift & ssshift)) {
        if (isselected(session, session.focusstave, session.focusobject)) {
            // Deselecting and recolouring go together: the object returns to ink here and gets the
            // selection colour in the other branch, so the page keeps showing what is selected.
            deselectobject(session, session.focusstave, session.focusobject);
            showfocusobject(Tink{inkcolour, false}, false);
        } else {
            changeselection(score(), session, session.focusstave, session.focusobject, 1, 0);
            showfocusobject(Tink{selectingcolour, false}, false);
        }
    } else if (button == 0) {
        setmode(emmusic);
    }
    repaintpage();
}

// Merging is offered only for two selected bar rests with nothing but
// rests between them.
void TMDIChild::popupselectionmenu(QPoint at)
{
    QMenu *m = menu(QStringLiteral("pumpropdel"));
    if (!m) return;
    if (QAction *merge = action(QStringLiteral("miPropdelMerge"))) {
        // The caption is copied each time the menu opens, so both entries read the same.
        merge->setText(action(QStringLiteral("miMergetomultibarrest"))->text());
        merge->setVisible(twobarrestsselected(score(), session()) && onlybarrestsbetween(score(), session()));
    }
    m->popup(at);
}

// The dragged object is put down; with Ctrl the bars around a barline are
// respaced.
void TMDIChild::releasemovingobject(uint8_t shift)
{
    Tsession &session = this->session();
    // Without a usable focus stave there is nothing to put down, so only the mode is restored.
    if (session.focusstave < 1 || session.focusstave > score().stavecount) {
        setmode(session.previouseditmode);
        return;
    }
    // Copied before the mode changes, so the redraw below reaches the stave of the moved object
    // whatever becomes of the focus.
    const uint16_t s = uint16_t(session.focusstave);
    finishobjectmove(s, uint8_t(session.focusobject), shift == ssctrl);
    setmode(session.previouseditmode);
    redrawstave(s);
    drawfocus(true);
    repaintpage();
}

// The rubber band's line is added; a right click ends the mode.
void TMDIChild::releaseline(int button, uint8_t shift, int32_t x, int32_t y)
{
    Tsession &session = this->session();
    if (button == 1) {
        endlinemode();
    } else if (button == 0 && session.tools.rubberbanding) {
        // Repeats the band at its last drawn end before dragpoint is overwritten with the final
        // one.
        drawrubberband(*this, session.tools.dragorigin, session.tools.dragpoint);
        y = std::clamp(y, dragtoplimit, std::max(dragtoplimit, dragbottomlimit));
        if (shift & ssshift) snaptoaxis(x, y, session.tools.dragorigin, true);
        session.tools.dragpoint = QPoint(x, y);
        addline(*this, session.tools.dragorigin, QPoint(x, y), linethickness, dotspacing, dotgap, linestyle);
        showmodehint(534);
        session.tools.rubberbanding = false;
        // With the band gone the tool is between gestures again, and tetherfollows expects a
        // tether at lastmousex and lastmousey when it next runs. Left out, its first call would
        // draw a stray line instead of taking one away.
        drawtetherline(score(), session.currentstave, session.tools.lastmousex, session.tools.lastmousey, 1);
        repaintpage();
    }
}

// The first click starts the hairpin at the stave it is drawn by, the
// second adds it.
void TMDIChild::releasehairpin(int button, int32_t x, int32_t y)
{
    Tsession &session = this->session();
    if (button != 0) return;
    // Takes the press and empties the member in one step, so a press serves one release at most.
    // It is empty when the button went down while the band was on.
    const std::optional<QPoint> press = std::exchange(hairpinpress, std::nullopt);
    if (session.tools.rubberbanding) {
        drawhairpinarms(*this, session.tools.dragorigin, session.tools.dragpoint);
        // Left while the band is on, the tool shows no tether to take away.
        addhairpin(*this, session.tools.dragorigin, QPoint(x, y));
        session.tools.rubberbanding = false;
        setshowhints(false);
    } else {
        // Must come before setcurrentstave, because the tether on the page starts from the stave
        // that is still current here.
        drawtetherline(score(), session.currentstave, session.tools.lastmousex, session.tools.lastmousey, 1);
        // Dragged rather than clicked: the hairpin runs from where the
        // button went down, its point, to where it came up.
        const bool dragged = press && std::abs(x - press->x()) >= 8;
        // A drag is judged by horizontal distance alone: from 100 to 108 is a drag, from 100 to
        // 107 a click, however far the pointer went up or down.
        const QPoint vertex = dragged ? *press : QPoint(x, y);
        // The hairpin goes to the stave it is drawn by.
        if (const uint16_t by = nearestpagestave(score(), vertex.x(), vertex.y()); isstave(score(), by))
            setcurrentstave(by, true);
        // The limits are read after the stave has been chosen, not before.
        const int32_t vy = std::clamp(vertex.y(), dragtoplimit, std::max(dragtoplimit, dragbottomlimit));
        // A drag has given both ends, so the hairpin is added at once and the band is never
        // switched on; a click goes on to wait for the second one.
        if (dragged) {
            addhairpin(*this, QPoint(vertex.x(), vy), QPoint(x, y));
            setshowhints(false);
            return;
        }
        y = vy;
        session.tools.rubberbanding = true;
        session.tools.dragorigin = session.tools.dragpoint = QPoint(x, y);
        showmodehint(542);
        repaintpage();
    }
}

// Ends the gesture by the mode in force now, which the press may have set, as with emmovingobject
// or emmovestave. Both timers are stopped first so that neither fires after the button is up.
void TMDIChild::MainImageMouseUp(int button, uint8_t shift, int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    stoptimer1();
    if (TimerHold) TimerHold->stop();
    // A hold acted on this press, whatever mode it left: the release is its.
    if (holdacted) {
        holdacted = false;
        return;
    }
    if (session.editmode == emdragging) setscreencursor(0);
    switch (session.editmode) {
    // These modes have nothing to finish on a release and drop back to emmusic whichever button it
    // was.
    case emnothing:
    case emblocksoon:
    case empreview:
    case emwaiting:
    case emsaving:
    case emtemplate: setmode(emmusic); break;
    case emmusic:
        releasemusic(button, shift);
        break;
    case emdefblock: blockrelease(button, x, y); break;
    case emsymbol:
        if (!symbolpress) break;
        // Cleared before the tool acts, so each press allows one release to reach it.
        symbolpress = false;
        symboltoolrelease(*this, button, x, y, shift & ssshift);
        break;
    case emselecting:
        releaseselecting(button, shift);
        break;
    case emmovingobject:
        releasemovingobject(shift);
        break;
    case emmovestave:
        setscreencursor(0);
        {
            Tedit edit(document(), session.currentstave, session.currentstave, uomoved);
            // The staves below on the page move by the same amount and keep their distances. If
            // stave 3 is dragged from 200 to 230 on a page ending with stave 6, staves 3 to 6
            // shift by 30 and stave 7 stays.
            for (uint16_t s = session.currentstave; s >= 1 && s <= laststaveonpage(sc, uint16_t(shownpage)); ++s)
                shiftstave(sc, s, y - stavemovestarty);
            // Runs after the shift so that the limits are taken from the new stave positions.
            setdraglimits(sc, session, session.currentstave, session.currentstave);
            // No redraw is asked for here because drawall below draws the whole page.
            edit.commit(Tedit::redrawnone);
        }
        setmode(emmusic);
        drawall(uint16_t(shownpage));
        break;
    case emcompressing:
        compressatx(document(), session, x);
        // The limit line goes with the page drawn again.
        drawall(uint16_t(shownpage));
        drawfocus(true);
        break;
    case emjustify:
        if (button == 0) {
            session.currentstave = nearestpagestave(sc, x, y);
            if (justifycurrentsystem(document(), session, session.currentstave, x, true)) {
                // Both start as the clicked stave and receive the first and last stave of its
                // system, so all its staves are erased before they are drawn again.
                uint16_t first = session.currentstave, last = session.currentstave;
                systemextent(sc, session.currentstave, first, last);
                erasestaves(first, last);
                redrawstaves(first, last);
            }
            setshowhints(false);
            drawfocus(true);
            session.cursorx = x;
        }
        // Outside the button test: another button ends the mode without justifying.
        setmode(emmusic);
        break;
    case emblockmove:
    case emblockcopy:
        if (button == 0) blockaccept(session.editmode);
        else if (button == 1) blockreject();
        break;
    case emdragging:
        // The cursor goes to the stave nearest the pointer after the scroll but keeps its column.
        movecursorto(nearestpagestave(sc, x, y), session.cursorx);
        // Left and middle are the buttons that start a page drag, so only their release ends it.
        if (button == 0 || button == 2)
            setmode(headfoot(session.previouseditmode) ? session.previouseditmode : emmusic);
        break;
    case emhead:
    case emfoot:
        // Each pass raises warningswitches, so the hint stops once the count reaches 5; from user
        // level 4 on it is not shown.
        if (userlevel < 4 && warningswitches < 5) {
            showmessageonce(1051, 3, false);
            ++warningswitches;
        }
        break;
    case emkeyboard:
        drawfocus(false);
        movecursorto(nearestpagestave(sc, x, y), x);
        drawfocus(true);
        break;
    case emtext:
        texttoolpoint(*this, x, y);
        break;
    case emline:
        releaseline(button, shift, x, y);
        break;
    case emcurve:
        if (button == 0) {
            // A click on the next or the previous system ends a slur across
            // the break there; other clicks keep to the cursor's staves.
            const uint16_t at = nearestpagestave(sc, x, y), cursor = uint16_t(session.currentstave);
            // Systems are neighbours when their stave numbers adjoin. With the cursor in staves 3
            // to 4, a click in the system of staves 5 to 6 fits because 5 equals 4 + 1, and one in
            // staves 1 to 2 because 2 + 1 equals 3. Both staves are checked before their systems
            // are looked up.
            const bool neighbour = isstave(sc, at) && isstave(sc, cursor) &&
                                   (firststaveofsystem(sc, at) == laststaveofsystem(sc, cursor) + 1 ||
                                    laststaveofsystem(sc, at) + 1 == firststaveofsystem(sc, cursor));
            if (!neighbour) y = std::clamp(y, dragtoplimit, std::max(dragtoplimit, dragbottomlimit));
            addcurvepoint(*this, x, y, shift & ssctrl);
            showmodehint(520);
        } else if (button == 1) {
            // A result of 5 keeps the curve tool on; after other results the mode ends.
            if (finishcurve(*this) != 5) setmode(emmusic);
        }
        break;
    case emdrawing:
        shapetoolrelease(*this, button, x, y);
        break;
    case emhairpin:
        releasehairpin(button, x, y);
        break;
    default:
        break;
    }
    // The release may have started the selection or changed it.
    if (session.editmode == emselecting) enableselectiontools();
}

// Picks one response in a fixed order: the properties of an object being inserted, the bad bar
// menu, the object menu, the stave menu and last the page menu. Each match returns, so just one
// menu opens.
void TMDIChild::rightpress(int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    const QPoint at = MainImage->mapToGlobal(QPoint(x, y));
    if (session.inserting) {
        openfocusproperties();
        return;
    }
    QMenu *badbar = menu(QStringLiteral("pumbadbar"));
    // Recognises a marked bar by the colour of the pixel under the pointer, so it depends on what
    // is drawn at the time. The bounds are tested first because the pixel is read directly.
    if (badbar && x >= 0 && y >= 0 && x < pageimage.width() && y < pageimage.height() &&
        pageimage.canvas().pixel(x, y) == warningcolour) {
        badbar->popup(at);
        return;
    }
    // Relies on the focus left by the latest hover update and does not search again. The checks
    // guard against an index beyond the stave's present objects.
    if (session.focusobject >= 1 && session.focusstave >= 0 && session.focusstave <= sc.stavecount &&
        sc.staves[session.focusstave] && session.focusobject <= sc.staves[session.focusstave]->nobj) {
        popupobjectmenu(*this, at, uint16_t(session.focusstave), session.focusobject);
        return;
    }
    // On success the stave found is read from session.focusstave.
    if (findstaveunderpointer()) {
        drawfocus(false);
        movecursorto(uint16_t(session.focusstave), session.cursorx);
        if (QMenu *m = menu(QStringLiteral("pumstave"))) m->popup(at);
        return;
    }
    if (QMenu *m = menu(QStringLiteral("pumpage"))) m->popup(at);
}

// Moves the highlight to the object under the pointer and gives the previous one its normal look
// back. Returns true only when a different object has just been highlighted; no change, an empty
// place or disallowed editing gives false.
bool TMDIChild::updatehover()
{
    Tscore &sc = score();
    Tsession &session = this->session();
    findfocusobject();
    if (session.focusstave != hovercurvestave || session.focusobject != hovercurveobject) {
        if (hovercurvestave >= 1 && hovercurvestave <= sc.stavecount && sc.staves[hovercurvestave] &&
            hovercurveobject > 0 && hovercurveobject <= sc.staves[hovercurvestave]->nobj &&
            sc.staves[hovercurvestave]->objects[hovercurveobject].typ == okcurve) {
            // A curve can be one link of a chain, so drawing starts from the chain's end found
            // here. It is drawn in the paper colour first and then in ink, on a laid out copy of
            // the score.
            const int first = chainend(sc, uint16_t(hovercurvestave), hovercurveobject);
            const Tpagelayout laid = layoutcurve(sc, uint16_t(hovercurvestave), first);
            drawcurveobject(laid.score(), session, uint16_t(hovercurvestave), first, Tink{papercolour, false}, true);
            drawcurveobject(laid.score(), session, uint16_t(hovercurvestave), first, Tink{inkcolour, false}, false);
        }
        if (session.focusstave >= 1 && session.focusobject >= 1) {
            hovercurvestave = session.focusstave;
            hovercurveobject = session.focusobject;
        }
    }
    // Stands after the curve redraw, so that part also runs when editing is not allowed, while
    // highlighting does not.
    if (!editingallowed()) return false;
    const bool found = findfocusobject();
    if (session.focusstave == hoverstave && session.focusobject == hoverobject) return false;
    const bool leftheld = QGuiApplication::mouseButtons() & Qt::LeftButton;
    // The cursor is hidden over an object and shown over an empty place. It is left alone while
    // the left button is held, when the gesture in progress looks after it.
    if (!leftheld) drawfocus(!found);
    if (found) {
        // hoverstave and hoverobject are -1 while nothing is highlighted.
        if ((hoverstave == -1 || hoverobject == -1) &&
            sc.staves[session.focusstave]->objects[session.focusobject].typ == okdrawobject) {
            const Tobjectrecord &o = sc.staves[session.focusstave]->objects[session.focusobject];
            drawshape(session, o.draw, QPoint(o.x, o.y), Tink{editcolour, true}, false, false);
        } else if (hoverstave > 0 && hoverobject > 0 && onshownpage(sc, hoverstave, shownpage) &&
                   hoverobject <= sc.staves[hoverstave]->nobj) {
            // Draws the previous object back in ink. The tests above matter because the remembered
            // indices may be out of date after a page change or a deletion.
            const Tpagelayout laid = layoutobjectorchord(sc, session, uint16_t(hoverstave), hoverobject);
            drawobjectorchord(laid.score(), session, uint16_t(hoverstave), hoverobject, inkcolour, false);
        }
        hoverstave = session.focusstave;
        hoverobject = session.focusobject;
        if (sc.staves[session.focusstave]->objects[session.focusobject].typ != okdrawobject) {
            // A selected object keeps the selection colour under the pointer, so hovering does not
            // make it look deselected.
            const bool selected =
                session.editmode == emselecting && isselected(session, session.focusstave, session.focusobject);
            showfocusobject(Tink{selected ? selectingcolour : editcolour, false}, false);
        }
    } else {
        if (hoverstave > 0 && hoverobject > 0 && onshownpage(sc, hoverstave, shownpage) &&
            hoverobject <= sc.staves[hoverstave]->nobj) {
            // showfocusobject draws whatever has the focus, so the object being left is given it
            // for a moment; it is set back to -1 once the object is drawn in its normal colour.
            session.focusstave = hoverstave;
            session.focusobject = hoverobject;
            const bool selected = session.editmode == emselecting && isselected(session, hoverstave, hoverobject);
            const uint32_t shown = objectdrawcolour(sc, session, uint16_t(hoverstave), hoverobject, inkcolour);
            showfocusobject(Tink{selected ? selectingcolour : shown, false}, false);
            const bool anchor = sc.staves[hoverstave]->objects[hoverobject].typ == okcurve;
            session.focusstave = session.focusobject = -1;
            setfocusopen(false);
            redrawstavearea(uint16_t(hoverstave), 0);
            if (anchor) {
                drawselection(layoutselection(score(), session).score(), session, Tink{selectingcolour, false});
            }
        }
        session.focusstave = session.focusobject = -1;
        setfocusopen(false);
        hoverstave = hoverobject = -1;
    }
    repaintpage();
    return found;
}

// Chooses the shape from the mode, the held keys and the object in focus. The tool modes that
// return early keep the pointer they already have.
void TMDIChild::setcursorbyshift(uint8_t shift, bool)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    int c = editmodecursor(session.editmode);
    if (session.editmode == emtext && (shift & ssleft)) c = -1;
    if (session.editmode == emline || session.editmode == emcurve || session.editmode == emhairpin ||
        session.editmode == emcompressing || headfoot(session.editmode))
        return;
    if (session.editmode != emtext) {
        const bool object = session.focusstave >= 1 && session.focusobject >= 1 &&
                            session.focusstave <= sc.stavecount &&
                            session.focusobject <= sc.staves[session.focusstave]->nobj;
        if (shift & ssctrl) {
            // Announces what a Ctrl press would do: 19, up and down, where it moves a stave, and
            // 16, the open hand, where it drags the page. Over an object it is 17 for a barline
            // and 18 for the rest.
            if (!object) c = findstaveunderpointer() ? 19 : 16;
            else c = sc.staves[session.focusstave]->objects[session.focusobject].typ == okbarline ? 17 : 18;
            // findstaveunderpointer can leave a stave in the focus; clearing it keeps later code
            // from taking that stave for a hovered object.
            if (!object) session.focusstave = session.focusobject = -1;
        } else if (object) {
            c = 18;
        }
    }
    // Moves arrive in quick succession, so an unchanged shape is not set again and costs no
    // repaint.
    if (c == imagecursor) return;
    setimagecursornumber(c);
    repaintpage();
}

// Moves the focus along the stave by d objects and takes the pointer with it. It acts only in
// emmusic with an open focus, and a step before object 1 or past the last one is ignored.
void TMDIChild::stepfocusobject(int d, bool)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    if (session.editmode != emmusic || !session.focusopen || session.focusstave < 0 || session.focusstave > sc.stavecount ||
        !sc.staves[session.focusstave])
        return;
    const Tstaverecord &r = *sc.staves[session.focusstave];
    if (session.focusobject + d < 1 || session.focusobject + d > r.nobj) return;
    const QPoint was(r.objects[session.focusobject].x, r.objects[session.focusobject].y);
    showfocusobject(Tink{inkcolour, false}, false);
    int k = session.focusobject;
    // Passes over objects that cannot take the focus. From 4 with d = 1, where 5 is not valid and
    // 6 is, k goes to 5 and on to 6. The bounds stop the loop at either end of the stave.
    do {
        k += d;
    } while (k > 1 && k < r.nobj && !focusindexvalid(k));
    if (!focusindexvalid(k)) k -= d;
    session.focusobject = k;
    const QPoint now(r.objects[k].x, r.objects[k].y);
    scrollpointintoview(now);
    showfocusobject(Tink{editcolour, false}, false);
    uihooks().enablemenus();
    if (now != was) {
        Tpagepoint at{now.x(), now.y()};
        objectreferencepoint(sc, uint16_t(session.focusstave), k, at);
        // The hover update looks for the object under the pointer, so without this the next small
        // mouse move would take the focus back to the old place.
        movemouseto(at.x, at.y);
    }
    repaintpage();
}

void TMDIChild::endlinemode()
{
    Tsession &session = this->session();
    if (session.tools.rubberbanding) {
        Canvas &c = pageimage.canvas();
        Penbrushscope keep(c);
        // A NotXor line drawn again over itself restores the pixels beneath, so the end points
        // must be those of the band now on the page.
        c.pen = Pen{linecolour, 1, PenStyle::Solid, PenMode::NotXor};
        c.MoveTo(session.tools.dragorigin.x(), session.tools.dragorigin.y());
        c.LineTo(session.tools.dragpoint.x(), session.tools.dragpoint.y());
    }
    session.tools.rubberbanding = false;
    session.tools.newlineset.reset();
    setmode(headfoot(session.previouseditmode) ? session.previouseditmode : emmusic);
    repaintpage();
}

// The modes' pointer numbers as the nearest standard shapes.
void TMDIChild::setimagecursornumber(int c)
{
    // Remembered so that setcursorbyshift can tell whether the number changes. Numbers without a
    // case below, such as 0, give the arrow.
    imagecursor = c;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (c) {
    case -1: shape = Qt::BlankCursor; break;
    case -3: case 1: case 4: case 5: shape = Qt::CrossCursor; break;
    case -11: shape = Qt::WaitCursor; break;
    case 2: shape = Qt::IBeamCursor; break;
    case 3: shape = Qt::DragCopyCursor; break;
    case 9: shape = Qt::SplitHCursor; break;
    case 12: shape = Qt::SizeHorCursor; break;
    case 15: case 20: shape = Qt::UpArrowCursor; break;
    case 16: shape = Qt::OpenHandCursor; break;
    case 17: shape = Qt::SplitHCursor; break;
    case 18: shape = Qt::PointingHandCursor; break;
    case 19: shape = Qt::SizeVerCursor; break;
    default: break;
    }
    setimagecursor(shape);
}

// Draws the dragged object back in ink. The flag is cleared afterwards, so a second call does
// nothing until an object is shown dragged again.
void TMDIChild::cleardraggedobject()
{
    if (!draggedshown) return;
    const Tpagelayout laid = layoutdragged(score(), session(), session().editobject);
    drawdraggedobject(laid.score(), session(), Tink{inkcolour, false});
    draggedshown = false;
}

} // namespace sv
