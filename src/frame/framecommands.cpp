/*
 * Builds the frame's Fonts, Options and User menus from a table of command rows and runs their
 * handlers, along with the scan and ABC imports and the play window's link to program settings. At
 * start addframecommands installs the hooks and mixer, then turns rows into actions; a triggered
 * action calls its row's handler, which mostly forwards to a command function taking the frame or
 * the open score. Rows from three sources are merged once, sorted by place and found again by
 * object name. Much state is program-wide: the user level, the default font, the playback values
 * and the installed importer. The imports hand back a path, empty when nothing is to be opened.
 */
#include "frame/framecommands.h"

#include "dialogs/favfontform.h"
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "interchange/ui/importform.h"
#include "interchange/abcexport.h"
#include "interchange/ui/abcchoose.h"
#include "interchange/ui/abcshow.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "operations/pictureservices.h"
#include "platform/mixer.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "window/mdichild.h"
#include "window/playwindow.h"
#include "playback/ui/bouncetype.h"
#include "playback/ui/chordsound.h"
#include "playback/ui/instrumentform.h"
#include "playback/ui/temperform.h"
#include "frame/mainform.h"
#include "services/programsettings.h"
#include "frame/optionscommand.h"
#include "frame/tutorial.h"
#include "frame/helpmenu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPointer>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <filesystem>
#include <fstream>

namespace sv {

namespace {

// Not owned through this pointer. createscanwindow ties the importer it makes to the frame's
// destruction, while an importer installed from elsewhere stays its installer's to delete.
Tscanimporter *installedimporter = nullptr;

// Sits on the application object, so it sees the tooltip events of all widgets before they do.
class Thintfilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true swallows the event. The level is read at each event, so a change of level
        // takes effect at once and the filter never has to be removed.
        if (event->type() == QEvent::ToolTip && userlevel >= 4) return true;
        return QObject::eventFilter(watched, event);
    }
};

// The common route for the dialogs here except the scan window, which picks its own runner.
int rundialog(QDialog &dialog) { return runframedialog(dialog); }

} // namespace

// ---- Scan import

void installscanimporter(Tscanimporter *importer) { installedimporter = importer; }
Tscanimporter *scanimporter() { return installedimporter; }

namespace {

// The scan window, shown modally with the frame's size and state; on OK the
// converted score is opened and its tidying commands wait for the load. It is
// built on first use: its controls and pictures would cost every start.
class Tscanwindowimporter : public Tscanimporter {
public:
    explicit Tscanwindowimporter(QWidget *owner) : owner_(owner) {}
    int runimport(QWidget *frame, std::string &scorefile) override
    {
        // The pointer clears itself if the window is deleted, for instance along with its owner,
        // so a later import builds a new window instead of using a dangling one.
        if (!window_) window_ = new TImportform(owner_);
        if (frame) {
            window_->resize(frame->size());
            window_->setWindowState(frame->windowState());
        }
        // The despeckle level and the shown score are handed over afresh on each run, since the
        // window is kept between imports and both may have changed; with no main form the score is
        // null.
        window_->despecklelevel = despeckle;
        // The converted score takes the shown score's options.
        window_->openscore = mainform() ? &mainform()->shownscore() : nullptr;
        // A runner, when one is set, takes the place of exec() and must answer with the same
        // result codes.
        const int r = framedialogrunner ? framedialogrunner(*window_) : window_->exec();
        // Any result but OK leaves before scorefile and macrolist are written, so a cancelled
        // import keeps the earlier macro list.
        if (r != TImportform::resultok) return mrcancel;
        scorefile = window_->outputpath;
        macrolist = window_->macrocommands;
        return mrok;
    }

private:
    QWidget *owner_;
    QPointer<TImportform> window_;
};

} // namespace

void createscanwindow(QWidget *frame)
{
    // The first importer wins: one installed beforehand is kept and no second one is made.
    if (installedimporter) return;
    auto *importer = new Tscanwindowimporter(frame);
    installscanimporter(importer);
    // The importer is no QObject, so the frame cannot own it as a child; it is deleted when the
    // frame goes. The installed pointer is cleared only if it still names this importer, as
    // another may have been installed since.
    QObject::connect(frame, &QObject::destroyed, [importer] {
        if (installedimporter == importer) installscanimporter(nullptr);
        delete importer;
    });
}

std::string acImportExecute(QWidget *frame)
{
    if (!installedimporter) {
        showmessagebox("Import from bitmap or scanner", loadstr(msgnoengine), mtinformation, mbok);
        return {};
    }
    std::string scorefile;
    // Cancelling and an OK without a file name both give an empty answer, so the caller has one
    // case to test.
    if (installedimporter->runimport(frame, scorefile) != mrok || scorefile.empty()) return {};
    return scorefile;
}

// ---- ABC import

Tabcimported acImportABCExecute(QWidget *frame)
{
    QFileDialog open(frame, QStringLiteral("Import ABC"));
    open.setFileMode(QFileDialog::ExistingFile);
    open.setNameFilters({QStringLiteral("ABC files (*.ABC *.abc)"), QStringLiteral("Text files (*.TXT *.txt)"),
                         QStringLiteral("All files (*)")});
    open.setDirectory(toqstring(userfolderpath(0)));
    // Cancelling gives an empty result, whose path the caller must test before opening anything.
    if (rundialog(open) != QDialog::Accepted || open.selectedFiles().isEmpty()) return {};
    return importabcfile(frame, fromqstring(open.selectedFiles().front()));
}

bool isabcfile(const std::string &path)
{
    // Only the part after the last dot counts: "tune.v2.ABC" is accepted, "tune.abc.txt" is not.
    return QFileInfo(toqstring(path)).suffix().compare(QStringLiteral("abc"), Qt::CaseInsensitive) == 0;
}

Tabcimported importabcfile(QWidget *frame, const std::string &path)
{
    isnewscore = false;
    // Set before any dialog runs, so the program's file directory stays changed even when the
    // import is cancelled. For "/music/tunes.abc" it becomes "/music".
    filedirectory = fromqstring(QFileInfo(toqstring(path)).absolutePath());

    // Kept outside the block because the chooser lives only inside it: it is gone before the
    // second window opens, and only the number and title pass on.
    std::string number, title;
    try {
        TABCchoose chooser(frame);
        chooser.setWindowTitle(toqstring(path));
        if (!chooser.listtunes(path)) {
            showmessageboxtext("Error opening or reading file", mterror, mbok);
            return {};
        }
        // A file with a single tune skips the question and the chooser's own selection is used;
        // with two or more the user has to accept one.
        if (chooser.count() > 1 && rundialog(chooser) != QDialog::Accepted) return {};
        number = chooser.tunenumber();
        title = chooser.tunetitle();
    } catch (const std::exception &) {
        showmessageboxtext("Error opening or reading file", mterror, mbok);
        return {};
    }
    // Without a tune number there is nothing to convert, for example when the file lists no tune.
    if (number.empty()) return {};

    const std::string source = filedirectory;
    // The score is written beside its ABC file where that folder allows writing, otherwise in the
    // temporary folder, so a tune on a read-only disk can still be converted.
    const std::string folder = folderwritable(source) ? source : tempfolder();
    Tabcimported converted;
    try {
        // The view gets number, title and path before filltext(), which works from them. What the
        // user then leaves in it, the text lines, density and stave size, is what gets converted,
        // not the file as read.
        Tabcshow view(frame);
        view.settunenumber(number);
        view.settunetitle(title);
        view.settunebook(path);
        view.filltext();
        if (rundialog(view) != QDialog::Accepted) return {};
        Tabcconversion cv;
        cv.reader.chordchar = view.chordcharacter();
        cv.reader.tildeisroll = view.tildemeansroll();
        Tabccharset unsupported;
        std::string tunetitle = title;
        if (!importabctune(cv, view.textlines(), view.density(), unsupported, converted.path, tunetitle,
                           view.stavesize(), folder))
            return {};
        // Copied only after the conversion has succeeded, because the reader that holds the fields
        // ends with this block.
        converted.fields = cv.reader.infofields;
    } catch (const std::exception &) {
        // Unlike a failure to read the file, an exception here shows no message of its own; the
        // caller just gets an empty path.
        return {};
    }
    return converted;
}

// ---- User levels and settings

void setuserlevelcommand(uint8_t level, TMDIChild *child)
{
    // Out-of-range levels are pulled to the nearest end: 0 becomes 1 and 9 becomes 4.
    userlevel = std::clamp<uint8_t>(level, 1, 4);
    // With no score open only the program-wide level changes.
    if (child) {
        child->setshowhints(false);
        child->setshowhints(true);
        const Tsession &session = child->session();
        child->setcommandstates(session.editmode);
        setdraglimits(child->score(), session, session.currentstave, session.currentstave);
    }
    // Hints show only below level 4: one filter on the application holds
    // them back at level 4.
    static QObject *filter = nullptr;
    // Installed on the first call made while an application object exists, and once only; a second
    // filter would do the same work twice. The application owns it as its parent.
    if (!filter && QCoreApplication::instance()) {
        filter = new Thintfilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

void tbExplainClick()
{
    // Does nothing when the frame is not on the primary monitor or there is no main form.
    if (isonprimarymonitor() && mainform()) explainframe(*mainform());
}

bool miResettoFactorydefaultsClick(bool scoreopen, const std::function<void()> &firstactivation)
{
    // Refused while a score is open, before anything is asked or erased.
    if (scoreopen) {
        showmessageboxtext("Please close active score first.", mterror, mbok);
        return false;
    }
    if (showmessagebox("", loadstr(msgeraseconfirm), mtconfirmation, mbyes | mbabort) != mryes) return false;
    // Mode and name must be read before closesettings(), since they describe the store now open.
    // Mode 1 names the ini file, other modes the settings key; with no store open mode 0 is taken.
    const int32_t mode = settingsopen() ? settingsmode() : 0;
    const std::string name = mode == 1 ? inifilepath() : std::string(settingskeypath);
    closesettings();
    erasesettingskey(name, mode);
    // Reopened under the same name and mode, so that the first activation finds an empty store to
    // fill.
    opensettings(name, mode);
    if (firstactivation) firstactivation();
    showmessagebox("", "Defaults have been reset to original.\r\rThe program will now close.", mtinformation, mbok);
    return true;
}

bool miEraseallsavedsettingsClick()
{
    // Nothing is erased here: true only tells the caller that Yes and then OK were given. Any
    // other answer to either box gives false.
    if (showmessagebox("", loadstr(msgerasesettings), mtwarning, mbyes | mbno) != mryes) return false;
    return showmessagebox("", "All your settings will now be erased and the program closed.", mtinformation,
                          mbok | mbabort) == mrok;
}

void miReinstatecancelledwarningsClick()
{
    if (showmessagebox("",
                       "This concerns the cancelled warning messages which you got tired of seeing.\r\rWould you "
                       "like to re-instate them all?",
                       mtconfirmation, mbyes | mbno) == mryes)
        clearsuppressedmessages();
}

// ---- Screen helpers

bool nextmonitorcorner(const QRect &frame, const QList<QRect> &monitors, QPoint &corner)
{
    // Both edges are tested as left to left + width - 1, so neighbouring monitors never share a
    // column. With two 1920 wide monitors side by side, a frame at x = 1919 is on the first and
    // gets the corner (1920, 0); at x = 1920 it is on the second, and (1 + 1) % 2 = 0 leads back
    // to the first. Where monitors overlap, the first match counts.
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect &m = monitors[i];
        if (frame.left() >= m.left() && frame.left() <= m.left() + m.width() - 1 && frame.top() >= m.top() &&
            frame.top() <= m.top() + m.height() - 1) {
            corner = monitors[(i + 1) % monitors.size()].topLeft();
            return true;
        }
    }
    return false;
}

void miOtherMonitorClick(QWidget *frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!frame || screens.size() < 2) return;
    const bool maximised = frame->isMaximized();
    // The state is noted first, then the frame is made normal, so that the geometry read and the
    // move apply to an unmaximised window; maximising it again afterwards fills the monitor it has
    // moved to.
    frame->showNormal();
    QList<QRect> monitors;
    for (QScreen *s : screens) monitors.push_back(s->geometry());
    QPoint corner;
    if (nextmonitorcorner(frame->geometry(), monitors, corner)) frame->move(corner);
    if (maximised) frame->showMaximized();
}

void mi800x600Click(QWidget *frame)
{
    if (!frame) return;
    // A maximised frame has to become normal first, or the new size would not show.
    frame->showNormal();
    frame->resize(800, 550);
}

void acEditFontsExecute(Tscore *score, QWidget *frame)
{
    Tfavfontform d(score, frame);
    d.setmode(Tfavfontform::modeedit);
    // The dialog's result is not looked at: a font may have been replaced in the score however the
    // dialog was closed, so replacedinscore() decides.
    rundialog(d);
    // The frame has no undo step to take; the score at least asks to be saved.
    if (d.replacedinscore()) uihooks().setmodified(true);
}

void michangecurrentfontClick(QWidget *frame)
{
    QFont font(toqstring(defaultfont.name));
    // Qt accepts only point sizes above zero, so a stored size of 0 or less is shown as 1.
    font.setPointSize(std::max<int>(1, defaultfont.size));
    font.setBold(defaultfont.style & fontbold);
    font.setItalic(defaultfont.style & fontitalic);
    font.setUnderline(defaultfont.style & fontunderline);
    QFontDialog d(installedface(font), frame);
    if (rundialog(d) != QDialog::Accepted) return;
    const QFont chosen = ownface(d.selectedFont(), font);
    defaultfont.name = fromqstring(chosen.family());
    defaultfont.size = chosen.pointSize();
    // The style is rebuilt from these three bits alone; other effects the font dialog offers, such
    // as strikeout, are not kept.
    defaultfont.style =
        uint8_t((chosen.bold() ? fontbold : 0) | (chosen.italic() ? fontitalic : 0) | (chosen.underline() ? fontunderline : 0));
}

// ---- Mixer

void checkmidimixervol()
{
    Tsynthmixer *installedmixer = installedsynthmixer();
    if (!installedmixer) return;
    uint32_t volume = 0;
    // The tests run left to right: an unreadable volume asks nothing, 1024 asks nothing, 1023 puts
    // the question. Only a Yes raises the volume to 0xFFFF.
    if (installedmixer->getsynthvolume(volume) && volume < 1024
        && showtextonce(msgmidivolumezero, loadstr(msgmidivolumezero), everylevel, true, 0, true) == mryes) {
        std::string device;
        installedmixer->setsynthvolume(0xFFFF, device);
        // The list may be absent or shorter than the index, so its size is tested before entry
        // 1110 is read. A set entry holds back the confirmation, not the change of volume.
        if (!(suppressedmessages && suppressedmessages->size() > 1110 && (*suppressedmessages)[1110]))
            showmessagebox("MIDI volume reset", "Device \"" + device + "\" has been set to full volume.",
                           mtinformation, mbok);
    }
    // Reached whatever the answer, and also when the volume could not be read, so playback does
    // not start muted.
    installedmixer->setsynthmute(false);
}

// ---- The play window's program-wide values, kept in the frame's settings

namespace {

// Carries values between the play window and the program-wide variables: load() fills the struct
// from them and store() writes changes back. The choose methods run a dialog seeded with the
// caller's values and write to them only on OK, so after false they are as they were.
class Tframeplaysettings : public Tplaysettingshook {
public:
    void load(Tplaysettings &v) override
    {
        v.playvolume = playvolume;
        v.usestaveinstrument = usestaveinstrument;
        v.lastpatch = lastpatch;
        v.continuingplay = continuingplay;
        v.bouncing = bouncing;
        v.playfull = playfull;
        v.expandspeed = expandspeed;
        v.favouriteinstruments = favouriteinstruments;
        v.bouncestyle = bouncestyle;
        v.bouncecolour = bouncecolour;
    }
    void store(const Tplaysettings &v) override
    {
        playvolume = v.playvolume;
        usestaveinstrument = v.usestaveinstrument;
        lastpatch = v.lastpatch;
        continuingplay = v.continuingplay;
        bouncing = v.bouncing;
        playfull = v.playfull;
        bouncestyle = v.bouncestyle;
        bouncecolour = v.bouncecolour;
        Tplaysettingshook::store(v);
    }
    // The sv:: prefix is needed: without it the name would find this member and call itself
    // without end.
    void checkmidimixervol() override { sv::checkmidimixervol(); }
    bool choosetemperament(uint8_t &temperament) override
    {
        TTemperForm d(QApplication::activeWindow());
        d.set(temperament);
        if (rundialog(d) != QDialog::Accepted) return false;
        temperament = d.get();
        return true;
    }
    bool choosechordsound(const Tscore &score, uint8_t &arpeggio, uint8_t &instrument, bool &mute) override
    {
        TChordsound d(score, QApplication::activeWindow());
        d.setarpeggio(arpeggio);
        d.setinstrument(instrument);
        d.setmute(mute);
        if (rundialog(d) != QDialog::Accepted) return false;
        arpeggio = d.getduration();
        instrument = d.getinstrument();
        mute = d.getmute();
        return true;
    }
    bool chooseindicator(int32_t &style, uint32_t &colour) override
    {
        Tformbouncetype d(QApplication::activeWindow());
        d.setindicatorstyle(style);
        d.setindicatorcolour(colour);
        if (rundialog(d) != QDialog::Accepted) return false;
        style = d.indicatorstyle();
        colour = d.indicatorcolour();
        return true;
    }
    bool chooseinstrument(Tscore &score, uint16_t cursorstave, uint8_t &instrument) override
    {
        // Qualified for the same reason, as the member has the same name and parameters.
        return sv::chooseinstrument(score, cursorstave, instrument);
    }
};

} // namespace

void installframeplaysettings()
{
    // Static because the hook is installed by address and has to outlive this call.
    static Tframeplaysettings hook;
    installplaysettingshook(&hook);
}

namespace {

// Passes each call straight on to the platform layer, so checkmidimixervol depends only on the
// interface and another mixer can be installed in its place.
class Tplatformmixer : public Tsynthmixer {
public:
    bool getsynthvolume(uint32_t &volume) override { return platform::getsynthvolume(volume); }
    bool setsynthvolume(uint32_t volume, std::string &device) override
    {
        return platform::setsynthvolume(volume, device);
    }
    bool setsynthmute(bool mute) override { return platform::setsynthmute(mute); }
};

} // namespace

// ---- The frame's menus

void addframecommands(TMainForm &form)
{
    installframeplaysettings();
    // The callback holds the form by reference, so it must not be called after the form is gone.
    // With no score open it plays nothing.
    TInstrumentForm::scaleplayer = [&form](uint8_t program) {
        if (TMDIChild *child = form.scorechild()) child->playinstrumentscale(program, 127, 0.25);
    };
    static Tplatformmixer mixer;
    installsynthmixer(&mixer);
    QMenuBar *bar = form.menuBar();

    // File: the two imports.
    createscanwindow(&form);
    // The acImport and tbExplain items are not made here. Their rows must have been added before
    // this call, because the pointers found are used without a null test. createscanwindow comes
    // first so that scanimporter() already has an answer for the visibility.
    QAction *scan = frameitem(form, "acImport");
    scan->setVisible(form.enginepresent || scanimporter());
    // Offered whatever Options/ABC says, so that a user finds it.
    form.acImportABC->setStatusTip(QStringLiteral("Import an ABC format file"));

    addframerows(form, bar->addMenu(QStringLiteral("F&onts")), "Fonts");

    addframerows(form, bar->addMenu(QStringLiteral("&Options")), "Options");
    // Decided once, while the menus are built; the handler counts the screens again for itself.
    frameitem(form, "miOtherMonitor")->setVisible(QGuiApplication::screens().size() >= 2);
    frameitem(form, "mi800x600")->setVisible(debugoption('3'));

    QMenu *user = bar->addMenu(QStringLiteral("&User"));
    addframerows(form, user, "User");
    // An action group is exclusive by default, so checking one level unchecks the others.
    auto *levels = new QActionGroup(&form);
    for (int n = 1; n <= 4; ++n) {
        QAction *a = frameitem(form, QStringLiteral("CompetenceLevel%1").arg(n).toLatin1().constData());
        a->setChecked(userlevel == n);
        levels->addAction(a);
    }
    // The level can change by other ways than these items, so the check mark is set again each
    // time the menu opens. The match is on the last digit of the object name: level 3 checks
    // "CompetenceLevel3". Renaming the rows would break it.
    QObject::connect(user, &QMenu::aboutToShow, &form, [levels] {
        for (QAction *a : levels->actions()) a->setChecked(a->objectName().endsWith(QString::number(userlevel)));
    });
    // The separator goes in above the reset item, setting it apart from the four levels.
    user->insertSeparator(frameitem(form, "miResettoFactorydefaults"));

    QAction *favourites = frameitem(form, "EditFavourites");
    favourites->setToolTip(QStringLiteral("Edit favourite fonts"));
    form.ToolBar1->insertAction(form.acExit, favourites);
    form.ToolBar1->addAction(frameitem(form, "tbExplain"));
}

namespace {

void setlevel(TMainForm &form, uint8_t level) { setuserlevelcommand(level, form.scorechild()); }

// The order of rows in this table does not matter, since framecommandrows sorts them by place. The
// last entry of a row is its enabling rule; it is null throughout here, so applyframerules leaves
// these items alone.
const Tframecommandrow framerows[] = {
    {"acImport", "File", 1035, "", "&Import from bitmap or scanner", "", false,
     [](TMainForm &f) {
         const std::string path = acImportExecute(&f);
         if (!path.empty()) f.CreateMDIChild(path, true);
     },
     nullptr},
    {"EditFavourites", "Fonts", 2010, "", "Edit Favourites", "", false,
     [](TMainForm &f) { acEditFontsExecute(f.scorechild() ? &f.scorechild()->score() : nullptr, &f); },
     nullptr},
    {"michangecurrentfont", "Fonts", 2020, "", "Change current font", "", false,
     [](TMainForm &f) { michangecurrentfontClick(&f); },
     nullptr},
    {"moOptions2", "Options", 3005, "", "&Configure", "Ctrl+O", false,
     [](TMainForm &f) { acOptionsExecute(f); },
     nullptr},
    {"miOtherMonitor", "Options", 3010, "", "Other Monitor", "Ctrl+Shift+Home", false,
     [](TMainForm &f) { miOtherMonitorClick(&f); },
     nullptr},
    {"miEraseallsavedsettings", "Options", 3020, "", "Erase all saved settings", "", false,
     [](TMainForm &f) {
         // The flag has to be set before close(), which delivers the close event before it
         // returns.
         if (miEraseallsavedsettingsClick()) {
             f.eraseonclose = true;
             f.close();
         }
     },
     nullptr},
    {"mi800x600", "Options", 3030, "", "Make &800x600 screen", "", false,
     [](TMainForm &f) { mi800x600Click(&f); },
     nullptr},
    {"miReinstatecancelledwarnings", "Options", 3040, "", "Reinstate cancelled warnings", "", false,
     [](TMainForm &) { miReinstatecancelledwarningsClick(); },
     nullptr},
    {"CompetenceLevel1", "User", 4010, "", "Set User Competence Level &1 - Beginner", "", true,
     [](TMainForm &f) { setlevel(f, 1); },
     nullptr},
    {"CompetenceLevel2", "User", 4020, "", "Set User Competence Level &2 - Standard", "", true,
     [](TMainForm &f) { setlevel(f, 2); },
     nullptr},
    {"CompetenceLevel3", "User", 4030, "", "Set User Competence Level &3 - Advanced", "", true,
     [](TMainForm &f) { setlevel(f, 3); },
     nullptr},
    {"CompetenceLevel4", "User", 4040, "", "Set User Competence Level &4 - no tooltips", "", true,
     [](TMainForm &f) { setlevel(f, 4); },
     nullptr},
    {"miResettoFactorydefaults", "User", 4050, "", "&Reset to Factory defaults", "", false,
     [](TMainForm &f) {
         // Clearing firstactivationdone makes FormActivate treat the call as the first one. It
         // runs inside the reset, after the emptied store is open again, and the frame closes only
         // once the reset reports true.
         if (miResettoFactorydefaultsClick(f.scorechild() != nullptr, [&f] {
                 f.firstactivationdone = false;
                 f.FormActivate();
             }))
             f.close();
     },
     nullptr},
    {"Tutorial", "Help", 9130, "", "Run T&utorial", "Alt+F1", false,
     [](TMainForm &f) { f.tutorialpanel().TutorialClick(); },
     nullptr},
    {"tbExplain", "", 0, "", "Explain", "", false,
     [](TMainForm &) { tbExplainClick(); },
     nullptr},
};

} // namespace

std::span<const Tframecommandrow> framecommandrows()
{
    // Built on the first call and kept for the program's life, so the span and any row pointers
    // taken from it stay valid. The table is not rebuilt, so all rows must be available by then.
    static const std::vector<Tframecommandrow> rows = [] {
        std::vector<Tframecommandrow> all;
        // The unary plus turns the lambda into a plain function pointer; the braced list needs all
        // its entries to have the same type.
        for (std::span<const Tframecommandrow> (*file)() :
             {mainformcommandrows, helpcommandrows, +[]() { return std::span<const Tframecommandrow>(framerows); }})
            for (const Tframecommandrow &c : file()) all.push_back(c);
        // A stable sort keeps rows of equal place in the order gathered: main form, help, then
        // this table. Place 0 puts tbExplain ahead of rows such as 1035.
        std::stable_sort(all.begin(), all.end(),
                         [](const Tframecommandrow &a, const Tframecommandrow &b) { return a.place < b.place; });
        return all;
    }();
    return rows;
}

const Tframecommandrow *framecommandrow(std::string_view name) { return findrow(framecommandrows(), name); }

QAction *frameitem(const TMainForm &form, const char *name)
{
    // Finds the action by the object name addframerows gave it; null when no such item has been
    // made yet.
    return form.findChild<QAction *>(QString::fromLatin1(name));
}

void addframerows(TMainForm &form, QMenu *menu, const char *menuname)
{
    // Each call makes new actions, so a menu name should be added once only; a second time would
    // leave two actions under one object name. A null menu still makes the actions, which can then
    // be placed elsewhere, as on the tool bar.
    for (const Tframecommandrow &c : framecommandrows()) {
        if (std::string_view(c.menus) != menuname) continue;
        auto *a = new QAction(QString::fromLatin1(c.caption), &form);
        a->setObjectName(QString::fromLatin1(c.name));
        a->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        a->setCheckable(c.checkable);
        // The handler is copied into the connection. The form serves as its context object, so the
        // connection ends with the form and the reference held is not used after that.
        QObject::connect(a, &QAction::triggered, &form, [&form, h = c.handler] { h(form); });
        if (menu) menu->addAction(a);
    }
}

void applyframerules(TMainForm &form)
{
    // The state is just 1 or 0 for a score being open or not. Rows without a rule are passed over,
    // as are those whose item was never made.
    const Tframestate state{form.scorechild() ? 1 : 0};
    for (const Tframecommandrow &c : framecommandrows())
        if (c.enabled)
            if (QAction *a = frameitem(form, c.name)) a->setEnabled(c.enabled(state));
}

} // namespace sv
