// The edit modes: the mode tables, the set-mode state machine with its
// entry and teardown actions, the command states that follow the mode, and
// the commands that ask for a mode.
#include "window/mdichild.h"
#include "window/commandregistry.h"
#include "window/commands_place.h"
#include "window/commands_preview.h"
#include "window/commands_text.h"
#include "window/commands_toolbar.h"
#include "window/commands_edit.h"
#include "window/commands_sound.h"

#include "layout/drawprep.h"
#include "model/common.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/objectpoints.h"
#include "model/selection.h"
#include "model/selectiontests.h"
#include "model/systems.h"
#include "model/toolstate.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/queries.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/textcodec.h"
#include "services/ui/dialogkit.h"
#include "services/ui/toolsform.h"
#include "services/uihooks.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace sv {

namespace {

// Runs the window's edit modes as a state machine whose state is the session's editmode and
// previouseditmode. A command calls setmode, which sets the command states, records the mode being
// left, picks the pointer from the mode table and passes to entermode for the new mode's set-up.
// Entering Music also runs leavemode, which takes down the marks and views of the mode being left.
// The tools share their working state through session.tools. createmodeactions makes the actions
// these steps use and must run before the menus are built, and the rows at the end tie commands to
// their handlers.
struct Tmoderow {
    const char *name;
    int16_t cursor;
};

// The mode number is the index, so the order of the rows must follow the mode constants. Mode 10,
// for instance, gives "Curve" and pointer code 4, which cursorshape turns into a cross. The length
// 26 is repeated in editmodecursor, editmodename and setmode, and has to change in all of them
// together.
const Tmoderow modetable[26] = {
    {"Nothing", 0},      {"Music", 0},     {"Blocksoon", -3},    {"Def block", 5},  {"Selecting", 18},
    {"Moving object", 5}, {"Edit", 0},     {"Text", 2},          {"Symbol", -1},    {"Line", 1},
    {"Curve", 4},        {"Hairpin", 1},   {"Drawing", -3},      {"Movestave", 19}, {"Justify", 12},
    {"BlockVb", 3},      {"BlockCpy", 3},  {"Compressing", 9},   {"Dragging", 16},  {"Preview", 0},
    {"Head", 15},        {"Foot", 20},     {"Waiting", -11},     {"Saving", -11},   {"template", 0},
    {"Keyboard", 0},
};

bool in(uint8_t m, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), int(m)) != set.end();
}

bool headfoot(uint8_t m)
{
    return m == emhead || m == emfoot;
}

// The program's own pointers stand in as the nearest standard shapes.
Qt::CursorShape cursorshape(int16_t c)
{
    // Codes without a case, 0 among them, give the plain arrow, which is what the table's zero
    // entries rely on. Code -18 is in no table row: setmode uses it for the scroll box around the
    // header and footer view.
    switch (c) {
    case -1: return Qt::BlankCursor;
    case -3: return Qt::CrossCursor;
    case -11: return Qt::WaitCursor;
    case -18: return Qt::ForbiddenCursor;
    case 1: return Qt::CrossCursor;          // pencil
    case 2: return Qt::IBeamCursor;          // text
    case 3: return Qt::DragCopyCursor;       // block target
    case 4: return Qt::CrossCursor;          // curve
    case 5: return Qt::CrossCursor;          // block corner
    case 9: return Qt::SplitHCursor;         // compress
    case 12: return Qt::SizeHorCursor;       // justify
    case 15: case 20: return Qt::UpArrowCursor; // header, footer
    case 16: return Qt::OpenHandCursor;      // view drag
    case 18: return Qt::PointingHandCursor;  // selecting
    case 19: return Qt::SizeVerCursor;       // stave move
    default: return Qt::ArrowCursor;
    }
}

// The name must have a command row, since the row is used without a null test. Nothing is
// connected here: createmenus later finds the action by its object name and window parent, reuses
// it and connects the row's handler, so the name given here must stay the same as the row's.
QAction *rowaction(TMDIChild *w, const char *name)
{
    const Tcommandrow *row = commandrow(name);
    auto *a = new QAction(QString::fromLatin1(row->caption), w);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(QKeySequence(QString::fromLatin1(row->shortcut)));
    a->setShortcutContext(Qt::WindowShortcut);
    a->setCheckable(row->checkable);
    w->addAction(a);
    return a;
}

// Exactly one of a row of buttons down (none for a value outside the row).
template <size_t N>
void pressonly(const std::array<QToolButton *, N> &buttons, int32_t value)
{
    // Empty slots are passed over. With value 2 the third button goes down and the others come up;
    // with -1 they all come up.
    for (size_t i = 0; i < N; ++i)
        if (buttons[i]) buttons[i]->setChecked(int32_t(i) == value);
}

// The tools draw the lines of the stave they work on in their colour; the
// stave's system is redrawn when they end.
void markstave(const Tscore &score, const Tsession &session, uint16_t s)
{
    if (s > score.stavecount || !score.staves[s]) return;
    drawstavelines(score, session, *score.staves[s], stringscolour);
}

} // namespace

// A number past the table gives 0, the arrow, rather than reading beyond its end.
int16_t TMDIChild::editmodecursor(uint8_t m)
{
    return m < 26 ? modetable[m].cursor : 0;
}

const char *TMDIChild::editmodename(uint8_t m)
{
    return m < 26 ? modetable[m].name : "";
}

void TMDIChild::createmodeactions()
{
    // Made before the menus, for the tool bars that show them; their rows give caption, key and handler.
    acOptions = rowaction(this, "acOptions");
    acLyric = rowaction(this, "acLyric");
    acLinemode = rowaction(this, "acLinemode");
    acSymbol = rowaction(this, "acSymbol");
    acShape = rowaction(this, "acShape");
    acBlockMode = rowaction(this, "acBlockMode");
    acAttributes = rowaction(this, "acAttributes");
    acHairpin = rowaction(this, "acHairpin");
    acCurve = rowaction(this, "acCurve");
    acClose = rowaction(this, "acClose");
    acSave = rowaction(this, "acSave");
    acPrint = rowaction(this, "acPrint");
    actextmode = rowaction(this, "actextmode");
    acHeadFoot = rowaction(this, "acHeadFoot");
    acUndo = rowaction(this, "acUndo");
    acToggleEdit = rowaction(this, "acToggleEdit");
    acRedraw = rowaction(this, "acRedraw");
    acNewsystem = rowaction(this, "acNewsystem");
    acMidiIn = rowaction(this, "acMidiIn");
    acPreview = rowaction(this, "acPreview");
    acCrossStaveBeam = rowaction(this, "acCrossStaveBeam");
    acbeamtremulo = rowaction(this, "acbeamtremulo");
    acNextpage = rowaction(this, "acNextpage");
    acPrevPage = rowaction(this, "acPrevPage");
    acTop = rowaction(this, "acTop");
    acEnd = rowaction(this, "acEnd");
    for (const auto &[a, hint] : {std::pair{acNextpage, "Go to next page"}, std::pair{acPrevPage, "Go to previous page"},
                                  std::pair{acTop, "Go to top"}, std::pair{acEnd, "Go to end"},
                                  std::pair{acPreview, "Preview this page pair"}})
        a->setStatusTip(QString::fromLatin1(hint));
    acsound = rowaction(this, "acsound");
    acDelstave = rowaction(this, "acDelstave");
    acDelsystem = rowaction(this, "acDelsystem");
    acMoveLastDown = rowaction(this, "acMoveLastDown");
    acMoveFirstUp = rowaction(this, "acMoveFirstUp");
    EnterMusic = rowaction(this, "EnterMusic");
    pushleft = rowaction(this, "pushleft");
    miScreeninfo = rowaction(this, "miScreeninfo");
    FileSaveItem = rowaction(this, "FileSaveItem");
    PlaceAnotherSystem = rowaction(this, "PlaceAnotherSystem");
    AppendNewSystem = rowaction(this, "AppendNewSystem");
    PlaceClef = rowaction(this, "PlaceClef");
    Repaginateitem = rowaction(this, "Repaginateitem");
    Repaginateitem->setStatusTip(QStringLiteral("Work out what staves fit on what pages"));
    Pagenumber1 = rowaction(this, "Pagenumber1");
    Pagenumber1->setStatusTip(QStringLiteral("Jump to page number"));
    Systemnumber1 = rowaction(this, "Systemnumber1");
    Systemnumber1->setStatusTip(QStringLiteral("Jump to system number"));
    Stavenumber1 = rowaction(this, "Stavenumber1");
    Stavenumber1->setStatusTip(QStringLiteral("Jump to stave number"));
    // The same value that setcommandstates gives in Music; it becomes 48 in the header and footer
    // modes.
    acHeadFoot->setData(47);

    // Neither timer is started here. Timer1 is started by entermode on entering Music, and its
    // timeout is not connected in this method; activatetimer gets its handler just below.
    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    activatetimer = new QTimer(this);
    activatetimer->setInterval(200);
    connect(activatetimer, &QTimer::timeout, this, [this] { activatetimerTimer(); });
}

// setmode calls this before it changes session.editmode, so the new mode has to be taken from m:
// reading the session here would give the mode being left.
void TMDIChild::setcommandstates(uint8_t m)
{
    commandmode_ = m;
    applymenurules();
    for (QToolButton *b : {tbstrings, tbnotepos}) b->setEnabled(m == emmusic);
    actextmode->setChecked(m == emtext);
    acLinemode->setChecked(m == emline);
    acSymbol->setChecked(m == emsymbol);
    acShape->setChecked(m == emdrawing);
    acBlockMode->setChecked(m == emblocksoon);
    acHairpin->setChecked(m == emhairpin);
    acCurve->setChecked(m == emcurve);
    // Other modes leave the caption as the last of these two set it.
    if (m == emmusic) acPreview->setText(QStringLiteral("Pre&view"));
    if (m == empreview) acPreview->setText(QStringLiteral("Close pre&view"));
    if (QAction *preview = action(QStringLiteral("tbpreview"))) {
        preview->setChecked(m == empreview);
        preview->setToolTip(m == empreview ? QStringLiteral("Return to normal view") : QStringLiteral("Preview this page"));
    }
    // Modes other than Music, header and footer keep the data as it stands. Text started from the
    // header therefore still has 48, though the action is no longer checked.
    if (m == emmusic) acHeadFoot->setData(47);
    if (headfoot(m)) acHeadFoot->setData(48);
    acHeadFoot->setChecked(headfoot(m));
}

// Sets the colour of the left bar's background and no more; which bars are visible is settled by
// showmodetoolbars at the end of setmode. Modes without a bar named here take ToolBar1's colour.
void TMDIChild::colourleftbar(uint8_t m)
{
    QToolBar *bar = ToolBar1;
    if (in(m, {2})) bar = ToolBarempty;
    else if (m == emtext) bar = toolbartext;
    else if (m == emline) bar = ToolBarLine;
    else if (m == emcurve) bar = ToolBarCurve;
    else if (m == emhairpin) bar = ToolBarHairpin;
    else if (m == emkeyboard) bar = toolbarMidiIn;
    leftbarcolour = toolbarcolour(bar);
    QPalette p = ToolBarLeft->palette();
    p.setColor(QPalette::Window, bar->palette().color(QPalette::Window));
    ToolBarLeft->setPalette(p);
}

// Does nothing unless the '?' debug option is on.
void TMDIChild::showmodetransition(const std::string &text)
{
    if (!debugoption('?')) return;
    labemptyhelp->setText(toqstring(text));
    labtoolbar->setText(toqstring(text));
    uihooks().showflash(text);
}

// The order matters: the command states and session fields are set before entermode, because
// entermode and what it calls already see the new mode in the session. The tool bars, menus and
// status come last, for the mode that was really reached. A number above 25 is ignored.
void TMDIChild::setmode(uint8_t m)
{
    Tsession &session = this->session();
    if (m > 25) return;
    colourleftbar(m);
    // Three names: the mode before, the mode now and the mode asked for. Asking for Line in Music
    // after leaving Text gives "Text Music Line". It is built even when the request turns out to
    // be for the current mode.
    modetransition = std::string(editmodename(session.previouseditmode)) + " " + editmodename(session.editmode) + " " +
                     editmodename(m);
    showmodetransition(modetransition);
    if (m == session.editmode) return;
    // A view drag that began in the header or footer ends back there instead of in Music.
    // enterheadfoot then sees a mode other than Music being left and does not copy the page again.
    if (m == emmusic && session.editmode == emdragging && headfoot(session.previouseditmode))
        m = session.previouseditmode;
    setcommandstates(m);
    // Music needs a stave for its cursor; stave 0 means there is none, and the mode before the
    // current one is taken instead.
    if (session.currentstave == 0 && m == emmusic) m = session.previouseditmode;
    const uint8_t left = session.editmode;
    // A save steps out of text entry and back: the text goes on, and ends
    // in the mode it was started from.
    if (m == emsaving) modebeforesaving = session.previouseditmode;
    // Traced for text begun in Music: the save sets modebeforesaving to Music and previouseditmode
    // to Text. On the return this test holds, so previouseditmode becomes Music again rather than
    // Saving. entermode also skips entertext when Saving is left, which keeps the text typed so
    // far.
    const bool backtotext = left == emsaving && m == emtext && session.previouseditmode == emtext;
    session.previouseditmode = backtotext ? modebeforesaving : left;
    session.editmode = m;
    // The count belongs to Selecting; it would otherwise stand on in the mode that follows.
    if (m != emselecting && LabNobjects) LabNobjects->hide();
    if (pageimagecanvas() == &pageimage.canvas()) setmovingobject(m == emmovingobject);

    const int16_t c = editmodecursor(m);
    // Picking up an object leaves the pointer as it was, although the table has a code for that
    // mode.
    if (m != emmovingobject) {
        setimagecursor(cursorshape(c));
        QCursor::setPos(QCursor::pos());
    }
    if (headfoot(m)) {
        setscreencursor(0);
        setimagecursor(cursorshape(c));
        ScrollBox1->setCursor(cursorshape(-18));
    }
    // Music, Dragging and Preview by the table. Music and Preview have code 0 and pass 0; Dragging
    // has 16 and passes the open hand's number.
    if (in(m, {1, 18, 19})) setscreencursor(c == 0 ? 0 : int(cursorshape(c)));
    const QPoint p = MainImage->mapFromGlobal(QCursor::pos());

    // False means that enterheadfoot failed and has already called setmode for Music. That inner
    // call did the remaining steps, so the outer one must stop here.
    if (!entermode(m, left, p)) return;

    // No limit by default. When an object is being moved and there is a focus stave, the rectangle
    // is cut down to the object's redraw area.
    moverect = QRect(QPoint(-INT32_MAX, -INT32_MAX), QPoint(INT32_MAX, INT32_MAX));
    if (session.editmode == emmovingobject && session.focusstave >= 0) {
        Tpagerect r;
        objectredrawrect(score(), uint16_t(session.focusstave), session.focusobject,
                         Tpagepoint{session.tools.dragpoint.x(), session.tools.dragpoint.y()}, r);
        moverect = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    }
    // Read before the rulers are taken away, so that they come back only if they were showing.
    // They are off while the tool bars change.
    const bool rulers = showruler;
    if (rulers) showrulers(false, false);
    showmodetoolbars(session.editmode);
    if (rulers) showrulers(true, true);
    uihooks().enablemenus();
    checkautosaveready();
    uihooks().showtoolstatus();
}

// The focus object starts the selection; the tools that need more than
// one object wait.
void TMDIChild::enterselecting()
{
    Tsession &session = this->session();
    session.selectioncount = 0;
    // No focus is held as -1, which the unsigned casts would turn into stave 65535 and object 255.
    // Clamping makes both anchors 0 instead.
    selectionanchorstave = uint16_t(std::max<int32_t>(session.focusstave, 0));
    selectionanchorobject = uint8_t(std::max<int32_t>(session.focusobject, 0));
    if (session.focusstave >= 0 && session.focusobject > 0)
        changeselection(score(), session, session.focusstave, session.focusobject, 1, 0);
    // A curve that starts the selection gets an anchor mark at its own point; any other focus
    // object is drawn whole in the selecting colour.
    Tobjectrecord first;
    if (session.selectioncount > 0 && getselectedobject(score(), session, 1, first) && first.typ == okcurve)
        drawanchormark(first.x, first.y, Tink{selectingcolour, false});
    else if (session.focusstave >= 0 && session.focusobject > 0) {
        drawobject(layoutobject(score(), session, uint16_t(session.focusstave), session.focusobject).score(), session,
                   uint16_t(session.focusstave), session.focusobject, Tink{selectingcolour, false}, false, false);
    }
    // enableselectiontools sets these again from what is selected.
    for (QAction *a : {acCrossStaveBeam, acbeamtremulo}) a->setEnabled(false);
    for (const char *name : {"tbtuplet", "tbtriplets", "tbslur"}) action(QString::fromLatin1(name))->setEnabled(false);
    tbslurover->hide();
    tbslur->hide();
}

// The focus object's move begins: its undo step and where it started.
void TMDIChild::entermovingobject()
{
    Tsession &session = this->session();
    showeditcursor(false, false);
    if (session.focusstave >= 0) {
        Tobjectrecord o;
        if (getfocusobject(score(), session, o)) session.tools.dragorigin = QPoint(o.x, o.y);
    }
    // From the press: the pointer may have moved on since, and that
    // first stretch of the drag belongs to it.
    session.tools.dragpoint = mousedownpoint;
    movepress = mousedownpoint;
    // Stays false until takemovestep sets it, which is also where the undo step is taken; nothing
    // is recorded on entry. dragorigin holds the object's own position and dragpoint the
    // pointer's, so the two may differ.
    objectmoved = false;
}

// The step is taken as the object first moves, so a click that only picks
// it changes nothing; the drag changes the staves it holds.
void TMDIChild::takemovestep()
{
    Tsession &session = this->session();
    objectmoved = true;
    if (session.focusstave < 0) return;
    uint16_t first = 0, last = 0;
    // The step covers the whole system when systemextent returns more than 1. If focus stave 5
    // lies in a system of staves 4 to 6, the step holds 4 to 6; with a result of 1 it holds stave
    // 5 alone, as an in-place step.
    const bool system = systemextent(score(), uint16_t(session.focusstave), first, last) > 1;
    const auto fs = uint16_t(session.focusstave);
    Tedit step(document(), system ? first : fs, system ? last : fs, system ? uorange : uoinplace);
    step.commit(Tedit::redrawnone);
}

// The text tool starts at the cursor, or where the header or footer was
// clicked.
void TMDIChild::entertext(uint8_t left, QPoint p)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    LabTexttype->setStyleSheet(QStringLiteral("color: black"));
    // From Music the text starts at the cursor, 16 above the stave's sy: with sy at 200 that is y
    // = 184. From the header or footer it starts at the click, or at the left edge just below the
    // image when the click was outside it. Coming from another mode, the earlier position stands.
    if (left == emmusic && session.currentstave <= sc.stavecount && sc.staves[session.currentstave])
        session.tools.textposition = QPoint(session.cursorx, sc.staves[session.currentstave]->sy - 16);
    else if (headfoot(left))
        session.tools.textposition = QRect(0, 0, pageimage.width(), pageimage.height()).contains(p) ? p
                                                                                     : QPoint(0, pageimage.height());
    session.tools.typedtext.clear();
    session.tools.typedtextwidth = 0;
    session.tools.textflags = 0;
    showtextflagbuttons();
    session.tools.textobjectset.reset();
    showeditcursor(false, false);
    markstave(sc, session, session.currentstave);
    session.tools.tetherpoint = session.tools.textposition;
    resettexttool(session);
    if (session.currentstave <= sc.stavecount && sc.staves[session.currentstave])
        drawtether(sc, session.currentstave, session.tools.tetherpoint);
    setupcomboboxesintoolbar();
    // Without these keys, typing in the text tool cannot set off the commands.
    // givebacktextshortcuts sets keys again on the way out.
    for (QAction *a : {FileSaveItem, PlaceAnotherSystem, PlaceClef, AppendNewSystem}) a->setShortcut({});
    // The pointer is moved to the text position, and the last mouse position is set to the same
    // point so that the two agree from the start.
    movemousetopoint(session.tools.textposition);
    session.tools.lastmousex = session.tools.textposition.x();
    session.tools.lastmousey = session.tools.textposition.y();
    showmodehint(554);
}

// The page is kept for the return to Music, and the header or footer
// view shown; false when it cannot be.
void TMDIChild::givebacktextshortcuts()
{
    // The keys are written out here, while rowaction took them from the command rows; a key
    // changed in a row must be changed here as well.
    FileSaveItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    AppendNewSystem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    PlaceClef->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
}

bool TMDIChild::enterheadfoot(bool header, uint8_t left)
{
    // A text typed into the strip ends here, not in Music.
    if (left == emtext) givebacktextshortcuts();
    // The copy below was made when the view was first entered from Music. Coming back from a drag
    // or from text, the page image holds the header or footer view, and copying it would overwrite
    // the saved music page.
    if (left != emmusic) return true;
    // The cursor is hidden before the copy so that it does not become part of the saved page.
    // Image, page number and cursor place must all be stored before setupheaderfooterview changes
    // what is shown.
    showeditcursor(false, false);
    savedpageimage.setsize(pageimage.width(), pageimage.height());
    savedpageimage.canvas().CopyRect(QRect(0, 0, pageimage.width(), pageimage.height()), pageimage.canvas(),
                                      QRect(0, 0, pageimage.width(), pageimage.height()));
    savedpage = shownpage;
    savedcursorstave = session().currentstave;
    savedcursorx = session().cursorx;
    if (!setupheaderfooterview(header)) {
        // The session already holds the header or footer mode, so this inner call leaves it
        // properly: leavemode runs leaveheaderfooterview. Returning false then stops the outer
        // setmode.
        setmode(emmusic);
        showeditcursor(true, true);
        return false;
    }
    setshowhints(false);
    return true;
}

// The mode being left comes in as an argument because session.editmode already holds m. Of the
// cases here, just Music calls leavemode; a mode entered directly from a tool has to deal with
// that tool's leftovers itself, as enterheadfoot does with the text shortcuts. The result is true
// except when the header or footer view could not be set up.
bool TMDIChild::entermode(uint8_t m, uint8_t left, QPoint p)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    const auto tether = [&](QPoint at) {
        if (session.currentstave <= sc.stavecount && sc.staves[session.currentstave])
            drawtetherline(sc, session.currentstave, at.x(), at.y(), 1);
    };
    switch (m) {
    case emmusic:
        setshowhints(false);
        // An end equal to the start leaves the block empty.
        session.block.end = session.block.start;
        session.inserting = false;
        initobjectrecord(session.inserttemplate);
        // Selecting's teardown draws the selection in ink: it needs the count.
        leavemode(left, p);
        session.selectioncount = 0;
        Timer1->start();
        if (session.currentstave >= 1 && session.currentstave <= sc.stavecount) updatestave(sc, session, session.currentstave);
        lyricmode = chordmode = false;
        break;
    case emblocksoon:
        session.tools.dragpoint = p;
        session.tools.crosshairpoint = QPoint(-1, -1); // none drawn yet
        showemptytoolbar(true, QStringLiteral("Block Tool: Drag a box around the objects to be selected."));
        break;
    case emdefblock:
        // Both corners start at the pointer.
        session.block.start = session.block.end = p;
        setshowhints(false);
        break;
    case emselecting:
        enterselecting();
        break;
    case emmovingobject:
        entermovingobject();
        break;
    case emtext:
        if (left != emsaving) entertext(left, p);
        break;
    case emsymbol:
        symbolpointershown = false;
        session.selectioncount = 0;
        session.tools.lastmousex = p.x();
        session.tools.lastmousey = p.y();
        markstave(sc, session, session.currentstave);
        break;
    case emline:
        session.tools.lastmousex = p.x();
        session.tools.lastmousey = p.y();
        session.tools.rubberbanding = false;
        markstave(sc, session, session.currentstave);
        showeditcursor(false, false);
        tether(p);
        showmodehint(530);
        linestyle = 0;
        tbsolidline->setChecked(true);
        // Each visit to the tool starts from the default width with a solid line; the button row
        // is then set to match the value.
        linethickness = linewidth;
        pressonly(tbLine, linethickness);
        sesize->setValue(dotspacing);
        break;
    case emcurve:
        session.tools.lastmousex = p.x();
        session.tools.lastmousey = p.y();
        showeditcursor(false, false);
        markstave(sc, session, session.currentstave);
        curveflags = 0;
        curvethickness = curvedepth;
        tbvertcurve->setChecked(false);
        tbsolidcurve->setChecked(true);
        pressonly(tbCurve, curvethickness);
        // leavemode tests this count to tell whether a first point was placed, so it has to start
        // at 0.
        session.tools.curvepointcount = 0;
        session.tools.curvedashed = false;
        tether(p);
        showmodehint(504);
        break;
    case emhairpin:
        session.tools.lastmousex = p.x();
        session.tools.lastmousey = p.y();
        markstave(sc, session, session.currentstave);
        session.tools.rubberbanding = false;
        linethickness = linewidth;
        pressonly(tbhairpin, linethickness);
        showeditcursor(false, false);
        tether(p);
        showmodehint(540);
        break;
    case emdrawing:
        session.tools.lastmousex = p.x();
        session.tools.lastmousey = p.y();
        session.tools.rubberbanding = false;
        tether(p);
        showeditcursor(false, false);
        // Integer division pairs the shapes, two to a hint: types 0 and 1 show 564, types 2 and 3
        // show 566, types 4 and 5 show 568.
        showhintpair(564 + 2 * (shapetype / 2));
        break;
    case empreview: {
        // A page number of 0 or below falls back to the page this window shows.
        const int32_t page = uihooks().currentpage();
        showpreview(*this, page > 0 ? page : shownpage);
        break;
    }
    case emblockmove: showmodehint(552); break;
    case emblockcopy: showmodehint(550); break;
    case emhead:
    case emfoot:
        return enterheadfoot(m == emhead, left);
    case emsaving: uihooks().showsavingstatus(true); break;
    default: break;
    }
    return true;
}

namespace {

// The user's choice is read from the button's item on the tool bar, not from the button.
// showtoolbutton hides the button itself and leaves that item alone, so hiding by rule is not
// mistaken for hiding by the user. A button on no tool bar counts as not hidden.
bool hiddenbyuser(const QToolButton *b)
{
    auto *bar = qobject_cast<QToolBar *>(b->parentWidget());
    const QAction *place = bar ? toolbaritem(bar, b->objectName()) : nullptr;
    return place && !place->isVisible();
}

// A button the user hid from its tool bar stays hidden, and so does its
// twin on the Selecting bar.
void showtoolbutton(QToolButton *b, bool show, QAction *twin)
{
    if (!b) return;
    const bool hidden = hiddenbyuser(b);
    // The twin is switched through its tool bar item, and before the early return, so it is hidden
    // even when the original is left untouched.
    if (twin) twin->setVisible(show && !hidden);
    if (show && hidden) return;
    b->setVisible(show);
}

// Takes null so that the result of action() can be passed straight in.
void enable(QAction *a, bool on)
{
    if (a) a->setEnabled(on);
}

} // namespace

void TMDIChild::enableselectiontools()
{
    Tscore &sc = score();
    Tsession &session = this->session();
    enable(acCrossStaveBeam, samestavebeampair(sc, session) || crossstavebeampair(sc, session));
    enable(acbeamtremulo, tremolopairselected(sc, session));
    // Worked out once, because the same answers enable the commands here and choose the visible
    // button below.
    const bool quintuplet = tupletpossible(sc, session, 5), triplet = tupletpossible(sc, session, 3),
               duplet = dupletselection(sc, session);
    enable(action(QStringLiteral("tbquintuplet")), quintuplet);
    enable(action(QStringLiteral("tbtriplets")), triplet);
    enable(action(QStringLiteral("tbduplet")), duplet);
    enableswingbutton(*this);
    enable(action(QStringLiteral("tbtuplet")), tupletendsselected(sc, session));
    enable(action(QStringLiteral("acMerge2curves")), canmergecurves(sc, session));
    const bool slur = canslurselection(sc, session);
    enable(action(QStringLiteral("tbslur")), slur);
    enable(action(QStringLiteral("tbslurover")), slur);

    auto *duplets = ToolBar1 ? ToolBar1->findChild<QToolButton *>(QStringLiteral("tbduplet")) : nullptr;
    auto *quintuplets = ToolBar1 ? ToolBar1->findChild<QToolButton *>(QStringLiteral("tbquintuplet")) : nullptr;
    // Comes before the calls below because a missing twin is added at the end of the bar when
    // first asked for. Making them here first fixes their order there.
    mirrorselectiontools();
    // One of the three is chosen: duplet first, then quintuplet, otherwise triplets. If both
    // duplet and quintuplet are possible, duplet is chosen; if neither is, triplets is, even when
    // its command is disabled.
    showtoolbutton(duplets, duplet, selectingtwin("tbduplet"));
    showtoolbutton(quintuplets, !duplet && quintuplet, selectingtwin("tbquintuplet"));
    showtoolbutton(tbtriplets, !duplet && !quintuplet, selectingtwin("tbtriplets"));
    // Shift counts if it is down now or was recorded with the last key.
    showslurbutton(shiftdown() || (lastkeyshift & ssshift));
}

void TMDIChild::showslurbutton(bool over)
{
    showtoolbutton(tbslur, !over, selectingtwin("tbslur"));
    showtoolbutton(tbslurover, over, selectingtwin("tbslurover"));
}

// Returns the twin's item on the Selecting bar, not the command, so that callers can show or hide
// it. The twin is made at the first request and found afterwards by its name, such as
// "selecting_tbslur". Null means that a bar, the command or the original button on ToolBar1 is
// lacking.
QAction *TMDIChild::selectingtwin(const char *name)
{
    if (!ToolBar1 || !toolbarblockactions) return nullptr;
    const QString id = QString::fromLatin1(name);
    QAction *command = action(id);
    if (!command || !ToolBar1->findChild<QToolButton *>(id)) return nullptr;
    const QString twinname = QStringLiteral("selecting_") + id;
    if (QAction *place = toolbaritem(toolbarblockactions, twinname)) return place;
    auto *twin = new QToolButton(toolbarblockactions);
    twin->setObjectName(twinname);
    // With the command as its default action, the twin follows its enabled state, text and icon,
    // and triggers it when clicked.
    twin->setDefaultAction(command);
    return toolbarblockactions->addWidget(twin);
}

void TMDIChild::mirrorselectiontools()
{
    // Called for its effect of making the twins; the results are not needed. The names are in the
    // order the buttons take on the bar.
    for (const char *name : {"tbtuplet", "tbtriplets", "tbquintuplet", "tbduplet", "tbswung", "tbslur", "tbslurover"})
        selectingtwin(name);
    // The two with no rule of their own show as the user keeps them.
    for (const char *name : {"tbtuplet", "tbswung"})
        if (QAction *twin = selectingtwin(name))
            twin->setVisible(!hiddenbyuser(ToolBar1->findChild<QToolButton *>(QString::fromLatin1(name))));
}

void TMDIChild::leavemode(uint8_t left, QPoint p)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    switch (left) {
    case emdefblock: showeditcursor(false, false); break;
    case emselecting:
        drawselection(layoutselection(score(), session).score(), session, Tink{inkcolour, false});
        session.selectioncount = 0;
        break;
    case emtext:
        // A text stored on the way out has redrawn its staves, taking the
        // tether with it, and one abandoned has not: only a fresh page is
        // right after either.
        drawall(uint16_t(shownpage));
        showeditcursor(true, true);
        givebacktextshortcuts();
        break;
    case emsymbol:
        hidesymbolpointer(*this);
        // Redrawing also puts the stave's lines back from the tool colour that markstave gave
        // them.
        redrawstaves(session.currentstave, session.currentstave);
        showeditcursor(true, true);
        break;
    case emline: {
        // The band starts inside out and is widened by each line object added during this visit:
        // lines at y = 120 and 180 give 120 to 180. If there were none, top stays above bottom and
        // the whole page is drawn. A single y gives redrawband equal limits, for which it draws
        // the whole page too.
        int32_t top = INT32_MAX, bottom = -INT32_MAX;
        if (session.currentstave <= sc.stavecount && sc.staves[session.currentstave]) {
            const Tstaverecord &r = *sc.staves[session.currentstave];
            for (int i = 1; i < 256; ++i)
                if (session.tools.newlineset.test(size_t(i)) && i <= r.nobj) {
                    top = std::min<int32_t>(top, r.objects[i].y);
                    bottom = std::max<int32_t>(bottom, r.objects[i].y);
                }
        }
        if (top > bottom) {
            drawall(uint16_t(shownpage));
        } else {
            redrawband(uint16_t(shownpage), top, bottom);
            // The cursor's stave is drawn again even if the band missed it, since its lines were
            // coloured when the tool began.
            redrawstaves(session.currentstave, session.currentstave);
        }
        // The tool hid the insertion point; Music shows it again.
        showeditcursor(true, true);
        break;
    }
    case emcurve:
        if (session.tools.curvepointcount == 0 && session.currentstave <= sc.stavecount &&
            sc.staves[session.currentstave])
            drawtetherline(sc, session.currentstave, session.tools.lastmousex, session.tools.lastmousey, 1);
        session.tools.curvepointcount = 0;
        redrawstaves(session.currentstave, session.currentstave);
        showeditcursor(true, true);
        break;
    case emhairpin:
        if (fastcpu) {
            drawall(uint16_t(shownpage));
        } else {
            if (!session.tools.rubberbanding && session.currentstave <= sc.stavecount &&
                sc.staves[session.currentstave])
                drawtetherline(sc, session.currentstave, session.tools.lastmousex, session.tools.lastmousey, 1);
            redrawstaves(session.currentstave, session.currentstave);
        }
        showeditcursor(true, true);
        // Cleared after the branch above, which still reads it.
        session.tools.rubberbanding = false;
        break;
    case emdrawing:
        // The tether that followed the pointer goes with a fresh page.
        drawall(uint16_t(shownpage));
        showeditcursor(true, true);
        break;
    case emcompressing: showeditcursor(true, true); break;
    case emblockmove:
    case emblockcopy: setshowhints(false); break;
    case emhead:
    case emfoot: leaveheaderfooterview(); break;
    case emsaving:
        uihooks().showsavingstatus(false);
        uihooks().showtoolstatus();
        break;
    case emkeyboard:
        if (QAction *midiin = action(QStringLiteral("tbmidiin2"))) midiin->setChecked(false);
        break;
    case empreview: closepreview(*this); break;
    default: break;
    }
    repaintpage();
}


void TMDIChild::updatenavigationactions()
{
    // Their rules read the cursor stave from the menu state.
    if (session().editmode == empreview) return;
    // Not reached in preview, where the undo item and the command states stay as they were.
    updateundoitem(*this);
    applymenurules();
}

void TMDIChild::EnterMusicClick()
{
    setmode(emmusic);
}

void TMDIChild::actextmodeExecute()
{
    QPalette p = ToolBarLeft->palette();
    p.setColor(QPalette::Window, toolbartext->palette().color(QPalette::Window));
    ToolBarLeft->setPalette(p);
    leftbarcolour = toolbarcolour(toolbartext);
    // Text can start from the header and footer as well as from Music, unlike the line, curve and
    // hairpin tools, which require Music.
    if (session().editmode == emmusic || headfoot(session().editmode)) setmode(emtext);
}

void TMDIChild::acLinemodeExecute()
{
    if (session().editmode == emmusic) setmode(emline);
    // A checkable action flips its own mark when triggered, so the mark is set again from the real
    // mode. Pressing the key while already in Line unticks the action, no mode changes, and this
    // line ticks it again. The curve, hairpin, symbol and block commands do the same.
    acLinemode->setChecked(session().editmode == emline);
}

void TMDIChild::acCurveExecute()
{
    if (session().editmode == emmusic) setmode(emcurve);
    acCurve->setChecked(session().editmode == emcurve);
}

void TMDIChild::acHairpinExecute()
{
    if (session().editmode == emmusic) setmode(emhairpin);
    acHairpin->setChecked(session().editmode == emhairpin);
}

void TMDIChild::acSymbolExecute()
{
    // Goes through startsymbolplacement rather than calling setmode here, so the mark below is
    // read from whatever mode results.
    if (session().editmode == emmusic) startsymbolplacement(*this);
    acSymbol->setChecked(session().editmode == emsymbol);
}

void TMDIChild::acBlockModeExecute()
{
    if (session().editmode == emmusic) {
        // Hidden here because entermode's case for this mode does not hide the cursor.
        showeditcursor(false, false);
        setmode(emblocksoon);
    }
    acBlockMode->setChecked(session().editmode == emblocksoon);
}

void TMDIChild::acShapeExecute()
{
    TToolsform form;
    showdialog(form);
    // Must be set before setmode, since entermode picks the tool's hint from shapetype. Shape and
    // colour are taken from the form even when result 2 ends the command; the button and action
    // are then put back in line with the mode still in force.
    shapetype = form.shape;
    shapecolour = form.colour;
    if (dialogresult == 2) {
        tbshape->setChecked(false);
        acShape->setChecked(session().editmode == emdrawing);
        return;
    }
    setmode(emdrawing);
}

void TMDIChild::pushleftClick()
{
    setmode(emcompressing);
}

namespace {

// The edit modes' and the page moves' commands: in no menu, on tool bars and keys.
const Tcommandrow moderows[] = {
    {"EnterMusic", "", 0, "", "&Music", "F7", false,
     [](TMDIChild &w) { w.EnterMusicClick(); },
     nullptr},
    {"actextmode", "", 0, "", "&Text", "F9", true,
     [](TMDIChild &w) { w.actextmodeExecute(); },
     rule::textcommands},
    {"acLinemode", "", 0, "", "&Line", "F11", true,
     [](TMDIChild &w) { w.acLinemodeExecute(); },
     rule::musiccommands},
    {"acCurve", "", 0, "", "&Curve", "F12", true,
     [](TMDIChild &w) { w.acCurveExecute(); },
     rule::musiccommands},
    {"acHairpin", "", 0, "", "&Hairpin", "Ctrl+F11", true,
     [](TMDIChild &w) { w.acHairpinExecute(); },
     rule::musiccommands},
    {"acSymbol", "", 0, "", "S&ymbol", "Ctrl+F12", true,
     [](TMDIChild &w) { w.acSymbolExecute(); },
     rule::musiccommands},
    {"acBlockMode", "", 0, "", "&Block", "F3", true,
     [](TMDIChild &w) { w.acBlockModeExecute(); },
     rule::musiccommands},
    {"acShape", "", 0, "", "S&hape", "Ctrl+F10", true,
     [](TMDIChild &w) { w.acShapeExecute(); },
     rule::musiccommands},
    {"acPreview", "", 0, "", "Pre&view", "Alt+F5", false,
     [](TMDIChild &w) { w.acPreviewExecute(); },
     rule::previewcommand},
    // The button stays enabled in every mode; the command acts in music and preview only.
    {"tbpreview", "", 0, "", "Preview", "", true, [](TMDIChild &w) { w.acPreviewExecute(); }, nullptr},
    {"acNextpage", "", 0, "", "&Next page", "Alt+PgDown", false,
     [](TMDIChild &w) { w.acNextpageExecute(); },
     rule::nextpage},
    {"acPrevPage", "", 0, "", "&Previous page", "Alt+PgUp", false,
     [](TMDIChild &w) { w.acPrevPageExecute(); },
     rule::previouspage},
    {"acTop", "", 0, "", "Top", "Shift+Ctrl+PgUp", false,
     [](TMDIChild &w) { w.acTopExecute(); },
     rule::notfirststave},
    {"acEnd", "", 0, "", "End", "Shift+Ctrl+PgDown", false,
     [](TMDIChild &w) { w.acEndExecute(); },
     rule::notlaststave},
    {"Pagenumber1", "", 0, "", "&Page number...", "", false,
     [](TMDIChild &w) { w.Pagenumber1Click(); },
     nullptr},
    {"Systemnumber1", "", 0, "", "&System number...", "", false,
     [](TMDIChild &w) { w.Systemnumber1Click(); },
     nullptr},
    {"Stavenumber1", "", 0, "", "Sta&ve number...", "", false,
     [](TMDIChild &w) { w.Stavenumber1Click(); },
     nullptr},
    {"acRedraw", "", 0, "", "&Redraw", "F5", false,
     [](TMDIChild &w) { w.acRedrawExecute(); },
     rule::redrawcommands},
    {"acSave", "", 0, "", "&Save", "", false,
     [](TMDIChild &w) { w.acSaveExecute(); },
     rule::musiccommands},
};

} // namespace

// A view of the static table above, with no copy made, so it stays valid while the program runs.
// The names must match those createmodeactions asks for; tbpreview is not among them and is left
// for createmenus to make.
std::span<const Tcommandrow> modecommandrows() { return moderows; }

} // namespace sv
