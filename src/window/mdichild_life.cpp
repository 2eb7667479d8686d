// The score window's life cycle beyond its state: the creation steps
// (menus, tool bars, timers, background, template choice, play window and
// MIDI input), the File commands that live on the window, closing, and the
// small services other commands call.
#include "window/mdichild.h"
#include "window/commands_score.h"

#include "documents/templates.h"
#include "documents/ui/savedialogs.h"
#include "layout/barqueries.h"
#include "layout/objectextents.h"
#include "layout/partcopies.h"
#include "layout/reflowlib.h"
#include "layout/stavehelpers.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "model/toolstate.h"
#include "operations/pictureservices.h"
#include "operations/scoreservices.h"
#include "platform/filenames.h"
#include "platform/fontlist.h"
#include "platform/printer.h"
#include "platform/shell.h"
#include "playback/midiinput.h"
#include "window/commands_sound.h"
#include "playback/midiservices.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "render/notedraw.h"
#include "render/pagefurniture.h"
#include "services/colourlib.h"
#include "services/myini.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/textcodec.h"
#include "window/commands_cleanup.h"
#include "window/commands_edit.h"
#include "window/commands_objects.h"
#include "window/commands_notes.h"
#include "window/commands_lines.h"
#include "window/commands_textobjects.h"
#include "window/attributeedits.h"
#include "window/attributeedits_lines.h"
#include "window/commands_view.h"
#include "window/commands_file.h"
#include "services/ui/closedialog.h"
#include "window/windowhooks.h"
#include "window/commands_add.h"
#include "window/commandsupport.h"
#include "window/commands_bar.h"
#include "window/commands_popup.h"
#include "window/commands_stave.h"
#include "window/commands_tools.h"
#include "window/commands_export.h"
#include "window/commands_cleanup.h"
#include "window/commands_tidy.h"
#include "window/commands_info.h"
#include "window/commands_musictools.h"
#include "window/commands_help.h"
#include "window/commands_checks.h"
#include "window/commands_partextract.h"
#include "window/commands_keyedits.h"
#include "window/commands_page.h"
#include "window/commands_system.h"
#include "window/commands_toolbar.h"
#include "window/commands_lyric.h"
#include "window/commands_find.h"
#include "window/headfoot.h"
#include "window/presshold.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace sv {

// Carries a score window from creation to closing, and answers the File, print, reflow and cursor
// commands that belong to it. formcreate builds the menus first, because what follows looks up
// menus and actions by name; then come the picture, the starting items, the template choice, the
// timers, the play window and the MIDI input. The score itself is filled in later by loadscore,
// which reads the isnewscore and templatechoice left here. FormCloseQuery settles whether the
// window may go, and closelife writes the settings and releases what formcreate opened. The play
// window pointer is shared: formcreate fills it, closelife empties it.
std::unique_ptr<Tplaywindowlink> playwindow;

namespace {

// The owner becomes the timer's Qt parent and deletes it, so the returned pointer must not be
// deleted by hand. The interval is in milliseconds. The timeout is not connected here; that is
// left to the caller.
QTimer *maketimer(QObject *owner, const char *name, int interval, bool on)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    if (on) t->start();
    return t;
}

// Colours are held with red in the lowest byte, then green, then blue. So 0x0000FF gives (255, 0,
// 0), pure red, and 0xFF0000 gives (0, 0, 255), pure blue. The shifts bind tighter than the masks,
// so no brackets are needed.
QColor qcolour(uint32_t c)
{
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

} // namespace

// The items every user level starts with shown, the ones that follow the
// program's options, and those this version leaves out.
void TMDIChild::showstartingitems(Tframehooks &frame)
{
    for (const char *name :
         {"tbChordname", "acPCXall", "acPageNum", "acnewsystembelow", "acNewsystemabove", "acDelsystem", "acSysWiz",
          "acFindAll", "acFindhere", "miflatcurve", "tbslur", "tbslurover", "miScreeninfo",
          "miAddTempo", "miCentertext", "acsetGA", "miPedallingLine", "miNoteAccidentals", "miTABtools",
          "miInvertCurve", "miSwungDuplets", "tbfeedback", "acDelEmptyStaves", "acFillSystem", "miExport",
          "miExporttoPDF", "miSet", "tbInvisible", "acInvisible", "miChoirtoPianoReduction",
          "miDoubleHalvenotevalues", "ac8va", "MItoolsOther", "acBarmaintain", "acRenBars", "miBarnumber",
          "miForcebarnumbertobe", "miBarMaintenance1", "miBarMaintenance2", "acPartExtract", "acReflow", "tbhrest",
          "acmultbarcompress", "mibarcheck"}) {
        // Each name is tried as an action first and as a tool button second. A name that matches
        // neither is passed over without a message, so a misspelt entry in the list shows up only
        // as an item that stays as it was.
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setVisible(true);
            a->setEnabled(true);
        } else if (auto *button = findChild<QToolButton *>(QString::fromLatin1(name))) {
            button->setEnabled(true); // a button of the mode tool bars, shown with its bar
        }
    }
    // closelife writes the same key from this check mark, so the choice lasts from one session to
    // the next. The action is used without a test, so the menus must already be built.
    action(QStringLiteral("tbfeedback"))->setChecked(readsettingbool("Startup", "Audiofb", false));
    // formcreate has already set this item from midiinenabled before calling here, so the keyboard
    // option has the last word on whether it shows.
    action(QStringLiteral("acMidiIn"))->setVisible(frame.midikeyboard());
    action(QStringLiteral("acExportABC"))->setVisible(frame.abcoption());
    action(QStringLiteral("acExtProp"))->setVisible(debugoption('?'));

    // The ABC export item is the action above: it follows the ABC option.
    for (const char *name : {"acHideBut", "miPCXoutputitem", "mipcxall", "toclipboard",
                             "miExportasWorddocument2", "miDelTempOb", "miTimingstoText", "FormatforGHB1",
                             "miRequestSpot", "miAutotuplet", "sepRequestSpot", "Sortstaveitem",
                             // Items with nothing to do: a menu item that answers nothing is not shown.
                             "acstavenamemaintenance", "miOtherAdd"})
        action(QString::fromLatin1(name))->setVisible(false);
    labtoolbar->hide();
    action(QStringLiteral("miRestoreallbuttons1"))->setText(QStringLiteral("Hide side toolbar"));
    setterminologycaptions();
}

// The order matters: menus before anything that names an action, the template choice before the
// new-score defaults, and those defaults before the play window is given its options.
void TMDIChild::formcreate()
{
    Tscore &sc = score();
    Tframehooks &frame = framehooks();
    createmenus();
    setpopupheadings();
    installwindowexplain(*this);
    installtoolbarbuttons(*this);
    installeditcommands(*this);
    installstavecommands(*this);
    installpopupcommands(*this);
    installobjectcommands(*this);
    installnotecommands(*this);
    installlinecommands(*this);
    installtextobjectcommands(*this);
    installpropertiescommands(*this);
    installviewcommands(*this);
    connectfilecommands(*this);
    installcleanupcommands(*this);
    menu(QStringLiteral("Mode1"))->menuAction()->setVisible(false);
    menu(QStringLiteral("View1"))->menuAction()->setVisible(true);

    // The scroll box's picture: the user's own when it exists, else wood.
    const std::string picture = readsettingstring("Options", "Background",
                                                  platform::programdatafolder() + "/b_leather.bmp");
    if (QFileInfo::exists(toqstring(picture))) backgroundpicture = QImage(toqstring(picture));
    // A null image covers both a missing file and one Qt cannot read, so a damaged picture also
    // falls back to the built-in one.
    if (backgroundpicture.isNull()) backgroundpicture = QImage(QStringLiteral(":/resources/pictures/bmwood.png"));
    action(QStringLiteral("acMidiIn"))->setVisible(midiinenabled);

    action(QStringLiteral("acStyleCheck"))->setVisible(false);
    showdebugmenus();
    frame.setscorewindowopen(true);
    // loadscore returns at once when this is true, so it has to be false before the activation
    // timer fires.
    scoreloaded = false;
    menuclicked = false;
    frame.hidefactoryreset();
    // The box's plain colour is sampled from the picture, so this must wait until the picture has
    // been settled above.
    backgroundcolour = samplebitmapcolour(backgroundpicture, 100);
    QPalette box = ScrollBox1->palette();
    box.setColor(QPalette::Window, qcolour(backgroundcolour));
    ScrollBox1->setPalette(box);
    ScrollBox1->setBackBitmap(backgroundpicture);

    showstartingitems(frame);

    savefilter = QStringLiteral("Scorevane|*.svq");
    savefilterindex = 1;
    savedpageimage.setsize(100, 100);
    printimagebitmap.setsize(300, 300);
    if (usedib) setupprintimagebitmap();
    else printimagebitmap.setmonochrome(true);

    QPalette lab = LabNobjects->palette();
    lab.setColor(QPalette::WindowText, qcolour(selectingcolour));
    LabNobjects->setPalette(lab);
    sc.scoreoptions.startpage = 1;
    sc.scoreoptions.pnpos = 4;
    toolbarhighlight1 = toolbarhighlight2 = false;

    // A new score may start from a template.
    templatechoice = -1;
    if (!templatelist.empty() && usetemplates && isnewscore) {
        // Starting at -1 means that a chooser which reports success without setting an index is
        // still refused by the range test below.
        int32_t index = -1;
        // The score is loaded by the activation timer: not while the chooser is open.
        const bool loading = activatetimer && activatetimer->isActive();
        // The chooser runs its own event loop, in which the timer could fire and load the score
        // before the choice is known.
        if (loading) activatetimer->stop();
        if (frame.choosetemplate(sc, index) == 1 && index >= 0 && index < int32_t(templatelist.size()))
            templatechoice = index;
        // A chosen template turns the score into one that is read from disk. With three templates,
        // index 2 is accepted: templatechoice becomes 2, isnewscore becomes false, and loadscore
        // reads that template. Index 3, or a cancel, leaves -1 and true, and a blank score is
        // made.
        isnewscore = templatechoice == -1;
        // Restarted only if it was running before; the full interval counts again from here.
        if (loading) activatetimer->start();
    }

    initobjectrecord(session().inserttemplate);
    // Stave 0 is a real stave, the one with the headers and footers, so "nothing under the mouse"
    // has to be -1.
    hoverstave = hoverobject = -1;
    session().tools.drawingenabled = true;
    setfocusopen(false);
    autosaveready = false;

    timerdebug = maketimer(this, "timerdebug", 500, false);
    timerflashmsg = maketimer(this, "timerflashmsg", 1000, false);
    TimerBlanking = maketimer(this, "TimerBlanking", 1000, false);
    TimerHold = maketimer(this, "TimerHold", 1000, false);
    // Single shot: each start gives at most one call of TimerHoldTimer, a second later, and a stop
    // before then cancels it.
    TimerHold->setSingleShot(true);
    QObject::connect(TimerHold, &QTimer::timeout, this, [this] { TimerHoldTimer(*this); });
    timeredraw = maketimer(this, "timeredraw", 10, false);
    // Running from the start: its first tick finds nothing sounding and stops it.
    timernoteoff = maketimer(this, "timernoteoff", 500, false);
    startnoteofftimer();

    action(QStringLiteral("acToggleEdit"))->setChecked(frame.lockoption());
    screenmarks = frame.screeninfo() ? 1 : 0;
    picturefilter = QString::fromStdString(picturefilefilter());
    picturefilterindex = frame.gfxformat();
    rulerinches = unitsoption == 0;
    showscrollbars = frame.showscrollbars();
    setmodified(false);
    sc.scoreoptions.lsg = 30;

    playwindow = frame.createplaywindow();
    playwindowshown = false;
    // A score made from a template has isnewscore false by now, so it skips these defaults and
    // keeps what its file brings.
    if (isnewscore) {
        setmusicdefaults(sc.scoreoptions, uint8_t(frame.defaultspacing()));
        for (const char *name : {"miQuartersharp", "miQuarterflat", "miThreequartersharp", "miThreequarterflat"}) {
            action(QString::fromLatin1(name))->setVisible(true);
            action(QString::fromLatin1(name))->setEnabled(true);
        }
    }
    // Passed on only after any new-score defaults are in place, so that the play window starts
    // with the options as they finally stand.
    playwindow->setproximity(sc.scoreoptions.proximity);
    playwindow->setgracenotes(sc.scoreoptions.playgracenotes);
    shiftstate = 0;

    // Without a favourite of this name the default font stands in, so the chord tool has a font to
    // work with.
    if (!favouritefontbyname("chord", session().tools.chordfont)) session().tools.chordfont = defaultfont;
    if (!favouritefontbyname("lyric", session().tools.lyricfont)) session().tools.lyricfont = defaultfont;

    if (frame.midikeyboard()) {
        // The lock doubles as the sign that MIDI input is in use: midiinnote and closelife do
        // nothing with the input while it is null. It must exist before the handler is set, since
        // notes may arrive on another thread straight after.
        midiinlock = std::make_unique<std::mutex>();
        if (frame.midiinputdevice() >= 0) {
            // A device that cannot be opened leaves the keyboard silent.
            try {
                midiinputinstance().opendevice(frame.midiinputdevice());
            } catch (const std::exception &) {
            }
            // The handler holds a bare pointer to this window, so closelife has to take it away
            // before the window goes.
            midiinputinstance().setmidihandler([this](int, uint8_t status, uint8_t d1, uint8_t d2) {
                midiinnote(status, d1, d2);
            });
        }
    }
    installsoundcommands(*this);
    mirrorselectiontools();
    bindmenurules();
}

// Called on the input's thread, so it only queues the message and posts a task to the window's
// thread. If three notes arrive before the first task runs, that task takes all three and the
// other two find the queue empty. Qt drops a posted task if the window is destroyed first.
void TMDIChild::midiinnote(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (!midiinlock) return;
    {
        std::lock_guard<std::mutex> lock(*midiinlock);
        midiinnotes.push_back({status, data1, data2});
    }
    // The notes are taken on the user-interface thread, in the order they came.
    QMetaObject::invokeMethod(this, [this] {
        std::vector<std::array<uint8_t, 3>> notes;
        {
            std::lock_guard<std::mutex> lock(*midiinlock);
            // Swapping empties the shared queue in one short step. The lock is released before the
            // notes are handled, so slow drawing or editing does not hold up the input's thread.
            notes.swap(midiinnotes);
        }
        for (const auto &n : notes) {
            midiinputevent(*this, 0, n[0], n[1], n[2]);
            // An optional listener, called after the window's own handling of the same message.
            if (onmidinote) onmidinote(n[0], n[1], n[2]);
        }
    }, Qt::QueuedConnection);
}

// Settings are gathered while the tool bars and the play window still exist, and the play window
// is released last. Moving its reset earlier would lose the proximity and grace note values.
void TMDIChild::closelife()
{
    // The window's keys (and the play window's, written as it hides) in one write.
    Tsettingsbatch settings;
    Tframehooks &frame = framehooks();
    frame.clearinfolabels();
    frame.showpage(0);
    session().editmode = emnothing;
    // Done only when the page canvas in use is this window's own, so that another window's canvas
    // is left alone.
    if (pageimagecanvas() == &pageimage.canvas()) setmovingobject(false);
    if (playwindow && playwindow->isvisible()) playwindow->hide();
    setscreencursor(0);
    // The input's thread must not reach a window that is gone.
    silencechannels();
    // The same two conditions under which formcreate set the handler: the keyboard option was on
    // and a device was chosen.
    if (midiinlock && frame.midiinputdevice() >= 0) {
        if (frame.midiinputdevice() >= midiinputinstance().count()) frame.setmidiinputdevice(0);
        // An error on closing the device is swallowed, so that the settings below are still
        // written.
        try {
            midiinputinstance().closedevice(frame.midiinputdevice());
        } catch (const std::exception &) {
        }
        midiinputinstance().setmidihandler({});
    }
    // These are read back from the play window rather than the score, because the user may have
    // changed them there.
    if (playwindow) {
        writesettingint("Sound", "Proximity", playwindow->proximity());
        writesettingbool("Sound", "Gracenotes", playwindow->gracenotes());
    }
    if (ToolBar1) {
        writesettingbool("Startup", "Audiofb", action(QStringLiteral("tbfeedback"))->isChecked());
        // The user's choice: a closing window shows no bar.
        writesettingbool("Screen", "Sidetoolbar", !toolbarstate(*this).sidebarhidden);
        writesettingint("Colours", "Texttoolbar", int32_t(toolbarcolour(toolbartext)));
        writesettingint("Colours", "Linetoolbar", int32_t(toolbarcolour(ToolBarLine)));
        writesettingint("Colours", "Curvetoolbar", int32_t(toolbarcolour(ToolBarCurve)));
        writesettingint("Colours", "Blocktoolbar", int32_t(toolbarcolour(toolbarblockactions)));
        writesettingint("Colours", "Playintoolbar", int32_t(toolbarcolour(toolbarMidiIn)));
        writesettingint("Colours", "Emptytoolbar", int32_t(toolbarcolour(ToolBarempty)));
    }
    writesettingbool("Options", "MidiIn", midiinenabled);
    settings.finish();
    playwindow.reset();
    for (auto &field : score().scoreoptions.abcfields) field = "";
    frame.setscorewindowopen(false);
    wizardscore = false;
}

bool TMDIChild::FormCloseQuery()
{
    // Once closing has been agreed, a repeated query must not ask again. After "close without
    // saving" the score still counts as modified, so only this flag prevents a second dialog.
    if (closeallowed_) return true;
    if (modified()) {
        TCloseDlg dialog(this);
        switch (showdialog(dialog)) {
        case QDialog::Accepted:
            acSaveExecute();
            // A cancelled or failed save keeps the score, so the window stays.
            if (modified()) return false;
            break;
        case TCloseDlg::closewithoutsaving:
            break;
        // Any other answer, including Escape or the dialog's close button, keeps the window open.
        default:
            return false;
        }
    }
    closeallowed_ = true;
    return true;
}

void TMDIChild::FileNewItemClick()
{
    // The new window's loader sets the new score up (page, stave size, first system).
    isnewscore = true;
    // isnewscore is set before this call because formcreate reads it while the window is being
    // made.
    framehooks().createmdichild(newscorecaption());
    uihooks().enablemenus();
}

void TMDIChild::FileExitItemClick()
{
    framehooks().exitprogram();
}

void TMDIChild::FileSaveAsItemClick()
{
    // The whole score, stave 0 with its headers and footers included.
    std::string &path = document().path;
    // False means nothing was saved: the modified mark, the last-file record and the directory all
    // stay as they were. The path is held by reference, so the directory below is taken from the
    // name the dialog has just settled.
    if (!savescoredialog(document(), session(), path, 0, score().stavecount, true)) return;
    setmodified(false);
    framehooks().savelastfileedited();
    // With fixed directories the starting folder stays put. Otherwise it follows the save: a score
    // saved as /music/duo/a.svq makes it "/music/duo/", with the closing slash added because
    // absolutePath leaves it off.
    if (!framehooks().fixeddirectories())
        filedirectory = platform::filenamebytes(QFileInfo(platform::filenametext(path)).absolutePath()) + "/";
}

void TMDIChild::PrintOptionsClick()
{
    // The printer dialog is opened with the score's own orientation, where 1 is landscape.
    // Afterwards the printer's setting is taken over; the score's page set-up is not changed here.
    pagedata.setlandscape(score().pagesetup.orientation == 1 ? 1 : 0);
    framehooks().printersetup();
    // What the user chose in the dialog stands when the page data are re-read.
    pagedata.setlandscape(platform::printerlandscape() ? 1 : 0);
}

void TMDIChild::acReflowExecute()
{
    Tscore &sc = score();
    // The stave count test also protects the use of stave 1 further down, whose width is handed to
    // the reflow.
    if (session().editmode != emmusic || sc.stavecount == 0) return;
    // A refusal or a cancel changed nothing; a reflow is shown from page 1,
    // drawn once: the engine's own redraw of the shown page is held.
    const double scale = sc.stavescale;
    // Releasing the hold in the destructor means drawing comes back even if the reflow throws.
    // drawowed is cleared at the start and not at the end, so it can still be read after the
    // block.
    struct Thold {
        TMDIChild &w;
        explicit Thold(TMDIChild &window) : w(window) { w.drawsheld = true, w.drawowed = false; }
        ~Thold() { w.drawsheld = false; }
    };
    int32_t chosen = -1;
    {
        const Thold hold(*this);
        chosen = reflowscore(document(), session(), scale, sc.staves[1]->maxx);
    }
    if (chosen >= 0) gotopage(1, false);
    // After a cancel, with chosen at -1, the page is drawn only if a draw was asked for during the
    // hold. After a reflow it is drawn in any case.
    if (chosen >= 0 || drawowed) drawall(uint16_t(shownpage));
}

bool TMDIChild::editingallowed() const
{
    return action(QStringLiteral("acToggleEdit"))->isChecked();
}

void TMDIChild::stoptimer1()
{
    Timer1->stop();
}

void TMDIChild::openfocusproperties()
{
    // Goes through the menu action, so a disabled Properties item also blocks this route.
    if (QAction *a = action(QStringLiteral("acProperties"))) a->trigger();
}

void TMDIChild::pickobjectatcursor()
{
    Tsession &session = this->session();
    Tscore &sc = score();
    // Staves that can be picked from are numbered from 1, so stave 0 is refused along with numbers
    // past the end and empty slots.
    if (session.currentstave < 1 || session.currentstave > sc.stavecount || !sc.staves[session.currentstave]) return;
    pickobjectat(sc, session.currentstave, session.cursorx, sc.staves[session.currentstave]->sy, false);
    updatenavigationactions();
}

// Moves the cursor's stave up or down by delta within the page on show, and does nothing at the
// page's edge. On a page holding staves 5 to 8, a step of 1 from stave 8 gives 9 and returns; from
// stave 7 it gives 8 and goes on.
void TMDIChild::stepcursorstave(int delta)
{
    Tsession &session = this->session();
    Tscore &sc = score();
    // Text and symbol modes each keep their own anchor point for the tether; the other modes use
    // the last mouse position.
    const QPoint tether = session.editmode == emtext     ? session.tools.tetherpoint
                          : session.editmode == emsymbol ? session.tools.dragpoint
                                                         : QPoint(session.tools.lastmousex, session.tools.lastmousey);
    const int next = session.currentstave + delta;
    const uint16_t page = uint16_t(shownpage);
    if (next < firststaveonpage(sc, page) || next > laststaveonpage(sc, page) || next < 1 || next > sc.stavecount)
        return;
    if (!sc.staves[next]) return;
    // The old stave must be put back to ink colour before currentstave changes, since afterwards
    // its number is no longer at hand.
    colourstavelines(sc, session, session.currentstave, inkcolour);
    drawtether(sc, session.currentstave, tether);
    session.currentstave = next;
    drawstavelines(sc, session, *sc.staves[session.currentstave], stringscolour);
    drawtether(sc, session.currentstave, tether);
    // The vertical drag limits belong to the current stave, so they are worked out again for the
    // new one.
    setdraglimits(sc, session, session.currentstave, session.currentstave);
    uihooks().showstatusline();
    repaintpage();
}

void TMDIChild::setupprintimagebitmap()
{
    preparemonobitmap(printimagebitmap);
}

} // namespace sv
