// The frame's life: creation, the first activation, closing and destruction,
// with every refusal and message on the way.
#include "frame/mainform.h"

#include "documents/fonttable.h"
#include "documents/groupslib.h"
#include "documents/librarycheck.h"
#include "documents/openscore.h"
#include "documents/scramble.h"
#include "dialogs/systemwizarddialog.h"
#include "documents/templates.h"
#include "services/libraryfiles.h"
#include "frame/framecommands.h"
#include "frame/optionscommand.h"
#include "frame/tutorial.h"
#include "services/messages.h"
#include "services/programsettings.h"
#include "frame/settingsstore.h"
#include "frame/framemenus.h"
#include "frame/helpmenu.h"
#include "frame/findinfiles.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "model/selection.h"
#include "model/tempo.h"
#include "operations/scoreservices.h"
#include "platform/filenames.h"
#include "platform/resources.h"
#include "platform/memory.h"
#include "platform/shell.h"
#include "playback/midiout.h"
#include "print/picturesave.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/dialogkit.h"
#include "services/ui/infowindows.h"
#include "services/ui/messageform.h"
#include "services/helprouter.h"
#include "window/mdichild.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace sv {

namespace {

// Set at the start of the constructor and cleared by the destructor, so mainform() gives null
// outside the frame's life.
TMainForm *theform = nullptr;

// The program's own mark, the treble clef of its music glyphs on a page,
// for every window's title bar and the desktop's task list.
QIcon programicon()
{
    const QImage clef = bitmapresource("bmgclef");
    if (clef.isNull()) return {};
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    painter.setBrush(QColor(0xfc, 0xfa, 0xf2));
    painter.drawRoundedRect(QRectF(3, 3, 58, 58), 8, 8);
    // Ink where the glyph is black, the page showing through elsewhere.
    QImage ink(clef.size(), QImage::Format_ARGB32);
    // The glyph image has no transparency of its own, so its grey value decides: below 128 becomes
    // opaque ink, the rest fully transparent.
    for (int y = 0; y < clef.height(); ++y)
        for (int x = 0; x < clef.width(); ++x)
            ink.setPixel(x, y, qGray(clef.pixel(x, y)) < 128 ? qRgba(0x18, 0x18, 0x30, 0xff) : 0);
    // The clef is centred on x = 32, its width scaled by 54/64. One 32 pixels wide starts at 19
    // and becomes 27 wide.
    painter.drawImage(QRect(32 - clef.width() * 27 / 64, 5, clef.width() * 54 / 64, 54), ink);
    painter.end();
    return QIcon(picture);
}

// The program's name over a stave with its clef, in two tones of the frame
// colour's hue, the corners rounded into the frame's colour.
QImage largefrontimage(uint32_t colour)
{
    // Drawn in black and white first and coloured afterwards, so the drawing code need not know
    // the frame's colour.
    QImage image(420, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    for (int line = 0; line < 5; ++line) painter.drawLine(24, 150 + line * 12, 396, 150 + line * 12);
    // The glyph's paper must not cut the stave lines.
    painter.setCompositionMode(QPainter::CompositionMode_Darken);
    if (const QImage clef = bitmapresource("bmgclef"); !clef.isNull())
        painter.drawImage(QRect(30, 126, clef.width() * 96 / clef.height(), 96), clef);
    painter.setFont(QFont(QStringLiteral("Serif"), 40, QFont::Bold));
    painter.drawText(QRect(0, 20, image.width(), 90), Qt::AlignCenter, QStringLiteral("Scorevane"));
    painter.end();
    // The colour is stored with red in the lowest byte: 0x0000FF is pure red.
    const QColor frame(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    // Greys have no hue and Qt reports -1 for them; they are taken as hue 0, since fromHsl needs a
    // valid one.
    const int hue = std::max(frame.hslHue(), 0);
    const QRgb light = QColor::fromHsl(hue, 160, 235).rgb(), dark = QColor::fromHsl(hue, 200, 60).rgb();
    // Runs once the drawing is finished. Lightness above 127 becomes the light tone and the rest
    // the dark one, so smoothed edges are reduced to the two tones too.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, QColor(image.pixel(x, y)).lightness() > 127 ? light : dark);
    QImage rounded(image.size(), QImage::Format_RGB32);
    rounded.fill(frame);
    QPainter corners(&rounded);
    corners.setRenderHint(QPainter::Antialiasing);
    corners.setPen(Qt::NoPen);
    // The picture serves as a brush whose pattern starts at the top left corner, so filling the
    // rounded rectangle copies it in place and leaves the corners in the frame's colour.
    corners.setBrush(QBrush(image));
    corners.drawRoundedRect(QRectF(image.rect()), 8, 8);
    return rounded;
}

// A small clef on paper, for screens too small for the large picture.
QImage smallfrontimage()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf0, 0xe4));
    QPainter painter(&image);
    painter.setPen(QColor(0xc8, 0xc0, 0xa8));
    painter.drawRect(0, 0, 63, 63);
    // The clef is scaled to 40 pixels high with its proportions kept, and centred on x = 32.
    // Without the glyph the bare paper is shown.
    if (const QImage clef = bitmapresource("bmgclef"); !clef.isNull())
        painter.drawImage(QRect(32 - clef.width() * 20 / clef.height(), 12, clef.width() * 40 / clef.height(), 40), clef);
    return image;
}

} // namespace

TMainForm *mainform() { return theform; }

// ---------------------------------------------------------------- hooks

Tframeuihooks::Tframeuihooks(TMainForm &form) : form_(form), previous_(&uihooks()) { installuihooks(this); }

// Puts the earlier hooks back only while these are still the installed ones; hooks installed over
// them since then are left alone.
Tframeuihooks::~Tframeuihooks()
{
    if (&uihooks() == this) installuihooks(previous_ == this ? nullptr : previous_);
}

// Calls the frame has no answer for go on to the hooks that were installed before it. Those must
// therefore outlive this object.
int Tframeuihooks::messagebox(const Tmessagerequest &request, bool &ticked)
{
    return previous_->messagebox(request, ticked);
}
bool Tframeuihooks::inputbox(const std::string &caption, const std::string &prompt, std::string &value)
{
    return previous_->inputbox(caption, prompt, value);
}
bool Tframeuihooks::isonprimarymonitor() { return previous_->isonprimarymonitor(); }
void Tframeuihooks::startreport(const std::string &caption) { previous_->startreport(caption); }
void Tframeuihooks::addreportline(const std::string &line) { previous_->addreportline(line); }
void Tframeuihooks::setreportfontsize(int points) { previous_->setreportfontsize(points); }
void Tframeuihooks::setreportfixedpitch(bool fixed) { previous_->setreportfixedpitch(fixed); }
void Tframeuihooks::showreport() { previous_->showreport(); }
void Tframeuihooks::showflash(const std::string &text) { previous_->showflash(text); }
// Does both: the frame's timer drives the heap figures in the title, and the earlier hooks are
// told as well. TimerMem must exist, and the constructor makes it some time after installing these
// hooks.
void Tframeuihooks::setmemorytimer(bool on)
{
    if (on) form_.TimerMem->start();
    else form_.TimerMem->stop();
    previous_->setmemorytimer(on);
}
void Tframeuihooks::showothertoolsmenu() { previous_->showothertoolsmenu(); }
void Tframeuihooks::setinfosimplemessage(const std::string &text) { previous_->setinfosimplemessage(text); }
void Tframeuihooks::setinfosimpleactivity(const std::string &text) { previous_->setinfosimpleactivity(text); }
void Tframeuihooks::showinfosimple() { previous_->showinfosimple(); }
void Tframeuihooks::closeinfosimple() { previous_->closeinfosimple(); }
bool Tframeuihooks::infosimplecancelled() { return previous_->infosimplecancelled(); }
bool Tframeuihooks::askstavesize(double &size) { return previous_->askstavesize(size); }
void Tframeuihooks::showstatusline() { form_.showstatusline(); }
void Tframeuihooks::showtoolstatus() { form_.showtoolstatus(); }
int32_t Tframeuihooks::currentpage() { return form_.currentpage(); }
void Tframeuihooks::showpage(int32_t page) { form_.showpage(page); }
void Tframeuihooks::staveschanged() { form_.staveschanged(); }
void Tframeuihooks::rebuildpagetabs(int32_t count) { form_.rebuildpagetabs(count); }
void Tframeuihooks::addtohistory(const std::string &filename) { form_.addtohistory(filename); }
void Tframeuihooks::showsavingstatus(bool saving) { form_.showsavingstatus(saving); }
void Tframeuihooks::hideframetoolbar() { form_.ToolBar1->hide(); }

Tmainframehooks::Tmainframehooks(TMainForm &form) : form_(form) { installframehooks(this); }
// Unlike the user interface hooks these keep no predecessor, so taking them out leaves none
// installed.
Tmainframehooks::~Tmainframehooks()
{
    if (&framehooks() == this) installframehooks(nullptr);
}
// The sv:: is needed in these methods: inside the class the plain name would mean the method
// itself, not the program setting.
bool Tmainframehooks::midikeyboard() { return sv::midikeyboard; }
int32_t Tmainframehooks::midiinputdevice() { return sv::midiinputdevice; }
void Tmainframehooks::setmidiinputdevice(int32_t device) { sv::midiinputdevice = device; }
// The setting counts only while the data folder can be written to; the constructor finds that out
// and sets readonlyfolder.
bool Tmainframehooks::autobackup() { return sv::autobackup && !form_.readonlyfolder; }
int32_t Tmainframehooks::backupinterval() { return sv::backupinterval; }
// Judged by the first entry alone: when it is empty, no directories count as fixed.
bool Tmainframehooks::fixeddirectories() { return !sv::fixeddirectories[0].empty(); }
bool Tmainframehooks::lockoption() { return sv::lockoption; }
bool Tmainframehooks::screeninfo() { return (sv::screeninfobits & 1) != 0; }
int32_t Tmainframehooks::gfxformat() { return sv::gfxformat; }
void Tmainframehooks::setgfxformat(int32_t format) { sv::gfxformat = uint8_t(format); }
// Hands the three settings out through the references; settidysettings takes the same three back
// in the same order.
void Tmainframehooks::tidysettings(uint8_t &range, int32_t &actions, bool &report)
{
    range = sv::tidyrange;
    actions = sv::tidyactions;
    report = sv::tidyreport;
}
void Tmainframehooks::settidysettings(uint8_t range, int32_t actions, bool report)
{
    sv::tidyrange = range;
    sv::tidyactions = actions;
    sv::tidyreport = report;
}
bool Tmainframehooks::abcoption() { return sv::abcoption; }
bool Tmainframehooks::slowscroll() { return sv::slowscroll; }
bool Tmainframehooks::showscrollbars() { return sv::showscrollbars; }
int32_t Tmainframehooks::defaultspacing() { return sv::defaultspacing; }
QWidget *Tmainframehooks::mainform() { return &form_; }
void Tmainframehooks::clearinfolabels() { form_.LabInfo->clear(); }
void Tmainframehooks::showpage(int32_t page) { form_.showpage(page); }
void Tmainframehooks::showtargetstatus(uint16_t targetstave) { form_.showtargetstatus(targetstave); }
void Tmainframehooks::flashstatus(const std::string &text) { form_.flashstatus(text); }
void Tmainframehooks::endflash() { form_.endflash(); }
// The path is taken from the document shown at the time of the call.
void Tmainframehooks::savelastfileedited() { form_.savelastfileedited(form_.showndocument().path); }
void Tmainframehooks::exitprogram() { form_.close(); }
void Tmainframehooks::runoptions(int page) { acOptionsExecute(form_, page); }
void Tmainframehooks::rulerschanged(bool shown) { sv::showruler = shown; }
void Tmainframehooks::createmdichild(const QString &name) { form_.replacescorewindow(name.toStdString()); }

// ---------------------------------------------------------------- creation

TMainForm::TMainForm(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent), arguments_(arguments), document_(std::make_shared<Tdocument>()),
      session_(std::make_shared<Tsession>())
{
    // The frame makes itself known before anything else, since code called during construction may
    // already ask for the main form.
    theform = this;
    mainformwidget = this;
    QApplication::setWindowIcon(programicon());
    returnfocusafterboxes();
    fitwindowsonshow();
    // The defaults go in before the settings are opened and read, so that later reading can
    // replace them.
    resetprogramsettings();
    // Installed ahead of the steps that can show a message, such as the printer check below. The
    // frame hooks come second and are taken down first in the destructor.
    hooks_ = std::make_unique<Tframeuihooks>(*this);
    framehooks_ = std::make_unique<Tmainframehooks>(*this);
    migratesettingskey();
    opensettings(settingskeypath, 0);

    // The menu font is set before the menu bar first measures its items in
    // it: measured again later, the bar would grow under a laid-out client.
    const bool tahoma = fontinstalled("Tahoma");
    // Arial stands in when Tahoma is not installed, and is then made bold. menufont in the menu
    // style reads these three fields whenever it measures or draws.
    menufontname = tahoma ? "Tahoma" : "Arial";
    menufontsize = 10;
    menufontstyle = tahoma ? 0 : fontbold;
    buildmenus();
    buildstatusline();
    tutorial_ = new TTutorialPanel(*this, centralWidget());
    addoptionsandtutorialmenus(*this);
    eraseonclose = false;
    defaults->setText(toqstring(loadstr(msgdefaultsname)));
    findpictureconverters();
    installsystemwizarddialog();

    if (noprinter()) {
        showmessagebox(loadstr(msgunabletostart), loadstr(msgnoprinterinstalled), mterror, mbok);
        // Construction still runs to its end, so the members are there for the destructor. The
        // flag makes FormActivate return at once, and firstactivationdone then stays false, so
        // FormClose does not save settings.
        terminating = true;
    }

    // What the program writes lives in its data folder, not beside it.
    const std::string datafolder = platform::programdatafolder();
    std::error_code ec;
    // With the error code a failure does not throw; whether the folder can be used is decided by
    // the write test that follows.
    std::filesystem::create_directories(datafolder, ec);
    readonlyfolder = !folderwritable(datafolder);
    programfolderwritable = !readonlyfolder;
    // The background patterns stand where the Options dialog looks for them.
    if (programfolderwritable) installbackgroundpatterns(datafolder);
    notationguide = notationguideavailable;
    closing = false;
    setWindowTitle(QStringLiteral("Scorevane"));
    TimerMem = new QTimer(this);
    // Made but not started: debug option 9 or the setmemorytimer hook turns it on. It then
    // rewrites the title four times a second.
    TimerMem->setInterval(250);
    connect(TimerMem, &QTimer::timeout, this, [this] { TimerMemTimer(); });

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        screenwidth = screen->geometry().width();
        screenheight = screen->geometry().height();
    }
    readcreationsettings();
    dialogbackground = tinteddialogbackground(formcolour);
    enginepresent = false;
    engineversiontext = "Scanning engine not found.";
    // Needs the screen size taken above and the form's colour and size, so it stays below
    // readcreationsettings.
    frontscreen();
    QApplication::setApplicationName(QStringLiteral("Scorevane"));
    firstactivationdone = false;
    loadtempowords();
    shownsession().selection.reserve(1001);
    pagedata.refreshfromprinter();

    programversiontext = "Internal version : " + buildversiontext();
    const int64_t running = packversion(programversion);
    // A stored version of 0 means there is nothing to compare with, and an equal one needs no
    // notice. Otherwise the text depends on whether the settings come from an older or a newer
    // program.
    if (storedversion > 0 && storedversion != running) {
        const bool newer = storedversion < running;
        std::string text = loadstr(newer ? msgnewerversion : msgolderversion);
        const std::string previous = versionnumbertext(uint64_t(storedversion));
        // Each round replaces the first "%s" still left, so the first place gets the previous
        // version and the second the running one. A text with fewer places simply takes fewer.
        for (const std::string &part : {previous, buildversiontext()}) {
            const std::size_t at = text.find("%s");
            if (at != std::string::npos) text.replace(at, 2, part);
        }
        showmessageboxcentred("", loadstr(newer ? msgnewversioncaption : msgoldversioncaption), text, mtinformation,
                              mbok, 0, false);
    }

    resize(screenwidth, screenheight);
    // The frame is never made 500 x 400 pixels or smaller.
    setMinimumSize(501, 401);
}

TMainForm::~TMainForm()
{
    // For a frame destroyed without a close event. It must run while the score window, the
    // settings and the hooks still exist, because it uses them.
    if (!closedone_) FormClose();
    // The score window goes before the settings and hooks, so that they are still there during its
    // own destruction.
    delete child_;
    closesettings();
    framehooks_.reset();
    hooks_.reset();
    // Cleared only if it still points here, so a frame created later keeps its entry.
    if (mainformwidget == this) mainformwidget = nullptr;
    if (theform == this) theform = nullptr;
}

void TMainForm::buildmenus()
{
    filemenu = menuBar()->addMenu(QStringLiteral("&File"));
    // frameitem can find an action only after its row has been added, so the lookups follow. The
    // name must be the one in the table: acImportABC is found under "miImportABC".
    addframerows(*this, filemenu, "File");
    addframerows(*this, nullptr, "");
    acNewfile = frameitem(*this, "acNewfile");
    acOpenFile = frameitem(*this, "acOpenFile");
    acOpenSample = frameitem(*this, "acOpenSample");
    acImportABC = frameitem(*this, "miImportABC");
    miCheckHistoryList = frameitem(*this, "miCheckHistoryList");
    miPurgeHistoryList = frameitem(*this, "miPurgeHistoryList");
    acExit = frameitem(*this, "acExit");
    filemenu->insertSeparator(miCheckHistoryList);
    N4 = filemenu->insertSeparator(acExit);

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->addAction(acNewfile);
    ToolBar1->addAction(acOpenFile);
    ToolBar1->addAction(acOpenSample);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acExit);
    addframecommands(*this);
    addhelpmenu(*this);
    addtextsearchitem(*this);
    // Stays last because it walks the menus present at that moment, the Help menu included.
    setmenuownerdraw(*this);
}

void TMainForm::frontscreen()
{
    // The large picture needs more than 640 by 480 pixels, both on the screen and, unless
    // maximised, in the window. An 800 by 600 screen with a window of 640 by 480 gets the small
    // one, since 640 is not more than 640.
    largefrontpicture = screenwidth >= 641 && screenheight > 480 &&
                        (formmaximised || (formwidth > 640 && formheight > 480));
    setfrontpicture(largefrontpicture ? largefrontimage(formcolour) : smallfrontimage(), !largefrontpicture);
    // The empty frame's client area takes the frame's colour.
    QPalette palette = frontpage_->palette();
    // Unpacked in the same order as in largefrontimage, so the picture's rounded corners blend
    // into the page.
    palette.setColor(QPalette::Window, QColor(int(formcolour & 0xFF), int((formcolour >> 8) & 0xFF),
                                              int((formcolour >> 16) & 0xFF)));
    frontpage_->setPalette(palette);
}

void TMainForm::showbysettings()
{
    if (formmaximised) {
        showMaximized();
    } else {
        setGeometry(formleft, formtop, formwidth, formheight);
        show();
    }
}

// ---------------------------------------------------------------- first activation

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Activation may never come without a window manager: start once shown.
    if (!firstactivationdone) QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The second way to the first activation beside the timer in showEvent. Whichever comes first
    // does the work, and FormActivate ignores the other.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !firstactivationdone) FormActivate();
}

void TMainForm::TimerMemTimer()
{
    const platform::Theapstatus heap = platform::heapstatus();
    setWindowTitle(QStringLiteral("%1  (blocks=%2 bytes=%3)")
                       .arg(QApplication::applicationName())
                       .arg(heap.blocks)
                       .arg(heap.bytes));
}

// The second half of the start, run once the window is up: it reads the remaining settings, opens
// the sound output, prepares fonts, history and libraries, then opens a score if there is one. It
// does nothing after a start that was refused.
void TMainForm::FormActivate()
{
    if (firstactivationdone || terminating) return;
    // Set before the work, not after: the message boxes below run their own event loop, and an
    // activation arriving meanwhile must not start all this again.
    firstactivationdone = true;
    acOpenSample->setVisible(!samplesfolder().empty());

    // A maximised frame keeps its place. The defaults leave a margin: on a 1024 by 768 screen they
    // give 899 by 618.
    if (!formmaximised) {
        formleft = readsettingint("Form", "Left", 0);
        formtop = readsettingint("Form", "Top", 0);
        formwidth = readsettingint("Form", "Width", screenwidth - 125);
        formheight = readsettingint("Form", "Height", screenheight - 150);
        setGeometry(formleft, formtop, formwidth, formheight);
    }
    readprogramsettings(showndocument());
    if (debugoption('9')) TimerMem->start();
    tutorial_->loadtutorial(language == 1);

    midioutput = std::make_unique<Tmidioutput>();
    midioutput->setdeviceid(0);
    // The synthesizer loads its sounds while the first page is drawn.
    midioutput->opendevice(true);

    Tscore &score = shownscore();
    // Clears the fonts and puts Courier New into entry 1 before the stored font settings are read,
    // so these serve as the starting values.
    for (Tscorefont &f : score.scorefonts) f = Tscorefont{false, "", 0, 0, 0, 1};
    score.scorefonts[1] = Tscorefont{true, "Courier New", linespacing[0], fontbold, 0, 1};
    barnumberfont.charset = 1;
    score.scoreoptions.scorefont.charset = 1;
    readfontsettings();

    history.readfromsettings();
    // Built after the history has been read, since it shows those entries.
    makehistorymenu();
    listtemplates();
    // Said once each, in boxes whose titles name what was not read.
    if (const std::string notice = takesettingsnotice(); !notice.empty())
        showmessageboxover(loadstr(msgsettingsnotread), loadstr(msgsettingsnotread), notice, mtwarning, mbok, 0, 0,
                           false);
    initlibraryfiles(libraryfolder);
    const std::vector<Tlibraryfault> unreadlibraries = checklibraryfiles();
    if (!unreadlibraries.empty())
        showmessageboxover(libraryfaultheading(unreadlibraries), libraryfaultheading(unreadlibraries),
                           libraryfaultmessage(unreadlibraries), mtwarning, mbok, 0, 0, false);
    // Without a library folder the groups are not read at all. When the check above already
    // reported Groups.lib as unread, this second message is left out.
    if (!libraryfolder.empty() && !readgroupslibrary(shownscore()) && !libraryfileunread("Groups.lib"))
        showinfomessage("Problem opening library of instrument groups.");
    readsoundsettings(shownscore());

    // The hint to the tutorial is for beginners: user level 1, fewer than five runs, and no
    // tutorial already going on.
    if (runcount < 5 && !tutorial && userlevel == 1)
        showmessagebox(loadstr(msgintroductioncaption), loadstr(msgtutorialhint), mtinformation, mbok);

    shownsession().editmode = emnothing;
    // This checks and records the file but does not open a window yet. The file is therefore in
    // the history even if a recovered copy takes its place, and openeddocumentpath is then
    // overwritten.
    const std::string commandlinefile = arguments_.isEmpty() ? std::string() : opencommandlinefile();
    // One score at a time: a recovered crash copy takes the command-line file's place.
    if (!offercrashrecovery() && !commandlinefile.empty()) CreateMDIChild(commandlinefile, false);

    if (readonlyfolder) {
        // Entry 1067 remembers that the warning was given, so it is not repeated while the folder
        // stays read-only. A start with a writable folder clears it, and a later change back is
        // reported again.
        if (suppressedmessages && !(*suppressedmessages)[1067]) {
            showmessagebox("", loadstr(msgreadonlyprogramfolder), mtwarning, mbok);
            (*suppressedmessages)[1067] = true;
        }
    } else if (suppressedmessages) {
        (*suppressedmessages)[1067] = false;
    }
    reservetabfont();
    // Comes last so that the tips open after the start's other messages; a command-line argument
    // keeps them away.
    showtipsatstart(*this, arguments_.isEmpty());
}

// Returns the path to open, or an empty string when the file was refused, in which case the user
// has been told why and nothing is recorded.
std::string TMainForm::opencommandlinefile()
{
    const std::string name = fromqstring(arguments_.front());
    // A name relative to the folder the program started in is kept whole:
    // the history and the save dialogs outlive that folder.
    std::string path = platform::filenamebytes(arguments_.front());
    std::error_code ec;
    // If the absolute path cannot be formed, the path stays as it was given.
    if (const std::filesystem::path whole = std::filesystem::absolute(path, ec); !ec) path = whole.string();
    if (debugoption('7'))
        showinfomessage(fromqstring(QCoreApplication::applicationFilePath()) + ">>" + name +
                        (arguments_.size() > 1 ? ">>" + fromqstring(arguments_[1]) : std::string()));
    // A result of 1 or more is a refusal with its own message. Lower values mean the file can be
    // opened, and the scramble key is worked out from them.
    const int result = checkscorefile(path, false);
    if (result >= 1) {
        showmessagebox(loadstr(msgfileproblem), checkscorefilemessage(result, path), mterror, mbok);
        return {};
    }
    scramblekey = scramblekeyof(result);
    openeddocumentpath = path;
    addtohistory(path);
    isnewscore = false;
    return path;
}

// Tells whether a crash copy was opened, so that FormActivate knows to leave the command-line file
// alone.
bool TMainForm::offercrashrecovery()
{
    const std::string path = autosavepath();
    if (!fileexists(path)) return false;
    // Yes opens the copy and leaves its file in place. Any other answer deletes it, so the
    // question does not come back at the next start.
    if (showmessagebox(loadstr(msgcrashrecovery), loadstr(msgbackupexists), mtwarning, mbyes | mbno | mbhelp)
        == mryes) {
        openeddocumentpath = path;
        CreateMDIChild(path, true);
        return true;
    }
    std::error_code ec;
    // A failure to delete is ignored; the copy would then be offered again next time.
    std::filesystem::remove(path, ec);
    return false;
}

// ---------------------------------------------------------------- closing

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The score window is asked first: an unsaved score may keep the program open.
    if (child_ && !closedone_ && !child_->FormCloseQuery()) {
        // Nothing has been saved or torn down yet, so a refused close leaves the program as it
        // was.
        event->ignore();
        return;
    }
    // Runs before the score window closes, because it still needs the shown document and that
    // window. Its closedone_ flag keeps the destructor from repeating it.
    FormClose();
    if (child_) child_->close();
    event->accept();
    // The frame's end is the program's, whatever other windows (the help) stay open.
    QCoreApplication::quit();
}

// Records the window's place, saves or erases the settings, then deals with the clipboard, the
// score window's mode and the groups library. closeEvent and the destructor both call it; the
// first call does the work.
void TMainForm::FormClose()
{
    if (closedone_) return;
    closedone_ = true;
    if (isVisible()) {
        formmaximised = isMaximized();
        // When maximised, the old position and size are kept, so the normal window can be restored
        // later. A frame that is not visible changes nothing.
        if (!formmaximised) {
            formleft = geometry().left();
            formtop = geometry().top();
            formwidth = width();
            formheight = height();
        }
    }
    if (eraseonclose) {
        // The settings are closed for the erasing and opened again empty, since later code and the
        // destructor expect them open. Saving is skipped, or it would write back what was just
        // erased.
        closesettings();
        erasesettingskey(settingskeypath, 0);
        opensettings(settingskeypath, 0);
    } else if (firstactivationdone) {
        // Saved only after the first activation: before that the stored settings have not all been
        // read, and saving would replace them with starting values.
        savesettings(showndocument(), history.forclosing());
    }
    // Asks about a picture left on the clipboard and empties it on Yes alone. Other clipboard
    // contents are left without a question.
    if (QClipboard *clip = QGuiApplication::clipboard(); clip && clip->mimeData() && clip->mimeData()->hasImage()) {
        if (showmessagebox(loadstr(msgclipboardnotempty), loadstr(msgclipboardimage), mtwarning, mbyes | mbno) == mryes)
            clip->clear();
    }
    if (child_) child_->setmode(emnothing);
    if (!libraryfolder.empty()) {
        // An exception while writing the library is shown to the user and goes no further, so
        // closing still completes.
        try {
            // A path coming back means the groups were written beside the library instead of into
            // it, and the user is told both places. An empty one needs no message.
            if (const std::string beside = closegroupslibrary(shownscore()); !beside.empty())
                showmessagebox(
                    loadstrwith(msglibrarymissing, {"Groups.lib"}),
                    loadstrwith(msglibrarybeside, {utf8tocp1252(beside), utf8tocp1252(libraryfolder) + "Groups.lib"}),
                    mtinformation, mbok);
        } catch (const std::exception &e) {
            handleexception(e.what());
        }
    }
    closing = true;
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A resize can arrive before the status line has made this label, hence the test. From 800
    // pixels on the label is 200 wide, below that 160.
    if (defaults) defaults->setFixedWidth(width() >= 800 ? 200 : 160);
}

void TMainForm::handleexception(const std::string &message) { showexception(message); }

std::string TMainForm::autosavepath() { return platform::programdatafolder() + "AutoSave.SVQ"; }

// Takes the first of two places that exists: Samples beside the program, or examples one level up.
// The result ends in a slash so a file name can be appended. When empty, FormActivate hides the
// sample command.
std::string TMainForm::samplesfolder()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &candidate : {dir + QStringLiteral("/Samples"), dir + QStringLiteral("/../examples")}) {
        std::error_code ec;
        const std::filesystem::path p(candidate.toStdString());
        // canonical resolves the ".." of the second candidate, giving a plain path.
        if (std::filesystem::is_directory(p, ec)) return std::filesystem::canonical(p, ec).string() + "/";
    }
    return {};
}

namespace {

// New, Open and the sample wait while a score is open: one score at a time.
bool noscoreopen(const Tframestate &s) { return s.openscores == 0; }

// buildmenus looks these actions up by the first text, so a name changed here must be changed
// there too. The last member is a condition on the frame's state: New, Open and the sample need it
// to show no open score, while a null leaves the command without a condition.
const Tframecommandrow mainformrows[] = {
    {"acNewfile", "File", 1010, "", "&New Score", "", false,
     [](TMainForm &f) { f.acNewfileExecute(); },
     noscoreopen},
    {"acOpenFile", "File", 1020, "", "&Open Existing Score", "", false,
     [](TMainForm &f) { f.acOpenFileExecute(); },
     noscoreopen},
    {"acOpenSample", "File", 1030, "", "&Load Sample Score", "", false,
     [](TMainForm &f) { f.acOpenSampleExecute(); },
     noscoreopen},
    {"miTextSearch", "File", 1037, "", "Text Search", "", false,
     [](TMainForm &f) { miTextSearchClick(f); },
     nullptr},
    {"miImportABC", "File", 1040, "", "Import &ABC...", "", false,
     [](TMainForm &f) { f.acImportABCExecute(); },
     nullptr},
    {"miCheckHistoryList", "File", 1050, "", "&Check History List", "", false,
     [](TMainForm &f) { f.miCheckHistoryListClick(); },
     nullptr},
    {"miPurgeHistoryList", "File", 1060, "", "&Delete History List", "", false,
     [](TMainForm &f) { f.miPurgeHistoryListClick(); },
     nullptr},
    {"acExit", "File", 1990, "", "E&xit Scorevane", "Alt+F4", false,
     [](TMainForm &f) { f.close(); },
     nullptr},
};

} // namespace

std::span<const Tframecommandrow> mainformcommandrows() { return mainformrows; }

} // namespace sv
