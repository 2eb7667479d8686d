// The score window's state and life cycle: creation, the modified caption,
// the small predicates the editing code asks, and closing.
#include "window/mdichild.h"

#include "documents/scorefilestate.h"

#include "model/edit.h"

#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/objects.h"
#include "render/draw.h"
#include "services/myini.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "window/pageimagepark.h"
#include "window/windowhooks.h"

#include <QCursor>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QLabel>

#include <utility>

namespace sv {

namespace {

// The one score window there is, or nullptr. The constructor sets it; formclose() and the
// destructor clear it if it still names that window. The pointer owns nothing.
TMDIChild *openwindow = nullptr;
const QString modifiedsuffix = QStringLiteral(" (modified)");

} // namespace

TMDIChild *scorewindow() { return openwindow; }

int TMDIChild::openwindows() { return openwindow ? 1 : 0; }

QString TMDIChild::newscorecaption()
{
    // openwindows() gives 0 or 1, so the caption is NoName1.SVQ with no window open and
    // NoName2.SVQ when one is already there.
    return QStringLiteral("NoName%1.SVQ").arg(openwindows() + 1);
}

TMDIChild::TMDIChild(const QString &caption, std::shared_ptr<Tdocument> owneddocument,
                     std::shared_ptr<Tsession> ownedsession, QWidget *parent)
    : QWidget(parent), document_(std::move(owneddocument)), session_(std::move(ownedsession))
{
    Tscore &sc = score();
    setWindowTitle(caption);
    setFocusPolicy(Qt::StrongFocus);
    midiinenabled = readsettingbool("Options", "MidiIn", true);
    sc.scoreoptions.neaten1 = 1;
    sc.scoreoptions.quartertones = false;
    sc.scoreoptions.pnpos = 4;
    sc.scoreoptions.startpage = 1;

    ScrollBox1 = new TMyScrollBox(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAutoFillBackground(true);
    MainImage = newpageview(ScrollBox1, pageimage);
    ScrollBox1->setWidget(MainImage);
    MainImage->setObjectName(QStringLiteral("MainImage"));
    MainImage->hide();
    panRulerT = new QWidget(this);
    panrulerL = new QWidget(this);
    ImrulerT = new QLabel(panRulerT);
    ImrulerL = new QLabel(panrulerL);
    panRulerT->hide();
    panrulerL->hide();
    showruler = readsettingbool("Options", "Ruler", false);
    layoutboxes();
    createmodecontrols();
    installrendertargets();

    noscroll = true;
    cursorshown = false;
    obliquelines = true;
    dotgap = 5;
    dotspacing = 5;
    templatechoice = -1;
    hoverstave = hoverobject = -1;
    setfocusopen(false);
    autosaveready = false;
    rulerinches = unitsoption == 0;
    // From here on scorewindow() finds this window. The host function below captures nothing and
    // reads the pointer at each call, so after closing it yields nullptr instead of a dead window.
    openwindow = this;
    installscorehost([]() -> Tdialoghost * { return openwindow; });
    hooks_ = std::make_unique<Twindowhooks>(*this);
    // Marks the document as saved, so a window starts with a caption without the suffix.
    setmodified(false);
    sc.scoreoptions.lsg = 30;
    shiftstate = 0;
    hidebuttonnotice = true;
    wheelscrolling = false;
    holdacted = false;
    installmouseinput();
    formcreate();
    createstatusandbackup();
}

TMDIChild::~TMDIChild()
{
    // A window destroyed without a close event still has its closing steps run here; closed_ keeps
    // them from running twice.
    if (!closed_) formclose();
    hooks_.reset();
    if (openwindow == this) openwindow = nullptr;
    // The render targets are shared by the program. They are cleared only while they still point
    // at this window's image, so targets set by someone else stay. This must precede parking,
    // which takes the bitmap's memory away.
    if (pageimagecanvas() == &pageimage.canvas()) {
        setrendertargets(nullptr, nullptr, nullptr);
        setmovingobject(false);
    }
    parkpageimage(pageimage);
}

bool TMDIChild::modified() const { return scoremodified(document()); }

// Each call drops the page layout, whether or not the flag changes anything. False records the
// present state as the saved one, true marks a change, and the caption then follows from
// modified().
void TMDIChild::setmodified(bool flag)
{
    droppagelayout();
    // Inside an edit the edit's own commit moves the journal position.
    if (!flag)
        markscoresaved(document());
    else if (!editopen(document()))
        markscorechanged(document());
    showmodified();
}

void TMDIChild::showmodified()
{
    QString caption = windowTitle();
    if (!caption.isEmpty()) {
        if (modified()) {
            // The test for a closing bracket keeps repeated calls from stacking the suffix:
            // "A.SVQ" becomes "A.SVQ (modified)" once and then stays so.
            if (!caption.endsWith(QLatin1Char(')'))) setWindowTitle(caption + modifiedsuffix);
        } else if (caption.endsWith(modifiedsuffix)) {
            // Only our own suffix goes: a path ending in ")" keeps its name.
            caption.chop(modifiedsuffix.size());
            setWindowTitle(caption);
        }
    }
}

// The autosave state depends on focusopen, so it is worked out again at once.
void TMDIChild::setfocusopen(bool open)
{
    session().focusopen = open;
    checkautosaveready();
}

// Autosave is ready when the score is modified, no object has the focus (-1), nothing is being
// inserted, no focus is open and the mode is emmusic. The answer is kept in autosaveready as well
// as returned.
bool TMDIChild::checkautosaveready()
{
    Tsession &session = this->session();
    autosaveready =
        modified() && session.focusobject == -1 && !session.inserting && !session.focusopen && session.editmode == emmusic;
    return autosaveready;
}

// Staves and objects both count from 1, and a stave slot may be empty. The search ends at the
// first note that is not a rest.
bool TMDIChild::scorehasnotes(const Tscore &score)
{
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= r.nobj; ++i)
            if (r.objects[i].typ == oknote && !r.objects[i].note.rest) return true;
    }
    return false;
}

// Guards an object index before it is used on the focused stave: k must lie from 1 to nobj, the
// stave must exist, and the object must not be oknothing.
bool TMDIChild::focusindexvalid(int32_t k) const
{
    const Tsession &session = this->session();
    const Tscore &sc = score();
    if (k <= 0 || session.focusstave < 0 || session.focusstave > sc.stavecount || !sc.staves[session.focusstave])
        return false;
    const Tstaverecord &r = *sc.staves[session.focusstave];
    return k <= r.nobj && r.objects[k].typ != oknothing;
}

void TMDIChild::setimagecursor(Qt::CursorShape c)
{
    MainImage->setCursor(c);
    // The pointer "moved" where it stands shows the new shape at once.
    QCursor::setPos(QCursor::pos());
}

// Takes the previous override off before setting a new one, because Qt stacks them; repeated calls
// therefore need no matching number of restores. Zero just restores.
void TMDIChild::setscreencursor(int c)
{
    QGuiApplication::restoreOverrideCursor();
    if (c != 0) QGuiApplication::setOverrideCursor(QCursor(Qt::CursorShape(c)));
}

// The coordinates are relative to the page image, so the scroll position is allowed for by
// mapToGlobal().
void TMDIChild::movemouseto(int32_t x, int32_t y)
{
    QCursor::setPos(MainImage->mapToGlobal(QPoint(x, y)));
}

void TMDIChild::formclose()
{
    // Set first, so a close event or the destructor coming later skips these steps.
    closed_ = true;
    closelife();
    stopbackuptimer();
    releasescorelock(document());
    forgetscorefile(document());
    if (openwindow == this) openwindow = nullptr;
}

void TMDIChild::closeEvent(QCloseEvent *event)
{
    // A refusal from FormCloseQuery() leaves the window open and untouched. Once formclose() has
    // run, the event is accepted without asking again.
    if (!closed_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (!closed_) formclose();
    event->accept();
}

} // namespace sv
