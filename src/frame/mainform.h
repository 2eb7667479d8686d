// The frame: the program's main window. It hosts at most one score window
// and owns what lives as long as the program: the settings, the file
// history, the status line with its page tabs, and the start-up and closing
// order of the program.
#pragma once

#include "frame/filehistory.h"
#include "services/uihooks.h"
#include "window/windowhooks.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QImage;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;
class TMDIChild;
class TMainForm;
class TTutorialPanel;

// The frame's answers to the core's hooks; everything else goes on to the
// hooks installed before the frame (the real boxes, or a test's script).
class Tframeuihooks : public Tuihooks {
public:
    explicit Tframeuihooks(TMainForm &form);
    ~Tframeuihooks() override;

    int messagebox(const Tmessagerequest &request, bool &ticked) override;
    bool inputbox(const std::string &caption, const std::string &prompt, std::string &value) override;
    bool isonprimarymonitor() override;
    void startreport(const std::string &caption) override;
    void addreportline(const std::string &line) override;
    void setreportfontsize(int points) override;
    void setreportfixedpitch(bool fixed) override;
    void showreport() override;
    void showflash(const std::string &text) override;
    void setmemorytimer(bool on) override;
    void showothertoolsmenu() override;
    void setinfosimplemessage(const std::string &text) override;
    void setinfosimpleactivity(const std::string &text) override;
    void showinfosimple() override;
    void closeinfosimple() override;
    bool infosimplecancelled() override;
    bool askstavesize(double &size) override;

    void showstatusline() override;
    void showtoolstatus() override;
    int32_t currentpage() override;
    void showpage(int32_t page) override;
    void staveschanged() override;
    void rebuildpagetabs(int32_t count) override;
    void addtohistory(const std::string &filename) override;
    void showsavingstatus(bool saving) override;
    void hideframetoolbar() override;

private:
    TMainForm &form_;
    Tuihooks *previous_;
};

// What the score window asks of the frame and its settings.
class Tmainframehooks : public Tframehooks {
public:
    explicit Tmainframehooks(TMainForm &form);
    ~Tmainframehooks() override;

    bool midikeyboard() override;
    int32_t midiinputdevice() override;
    void setmidiinputdevice(int32_t device) override;
    bool autobackup() override;
    int32_t backupinterval() override;
    bool fixeddirectories() override;
    bool lockoption() override;
    bool screeninfo() override;
    int32_t gfxformat() override;
    void setgfxformat(int32_t format) override;
    void tidysettings(uint8_t &range, int32_t &actions, bool &report) override;
    void settidysettings(uint8_t range, int32_t actions, bool report) override;
    bool abcoption() override;
    bool slowscroll() override;
    bool showscrollbars() override;
    int32_t defaultspacing() override;

    QWidget *mainform() override;
    void clearinfolabels() override;
    void showpage(int32_t page) override;
    void showtargetstatus(uint16_t targetstave) override;
    void flashstatus(const std::string &text) override;
    void endflash() override;
    void savelastfileedited() override;
    void exitprogram() override;
    void createmdichild(const QString &name) override;
    void openexistingscore() override;
    void importabctune() override;
    void runoptions(int page) override;
    void rulerschanged(bool shown) override;
    int choosetemplate(Tscore &score, int32_t &index) override;

private:
    TMainForm &form_;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate: opens the settings store and reads what the frame needs
    // before it is shown. arguments: the command line without the program.
    explicit TMainForm(const QStringList &arguments, QWidget *parent = nullptr);
    ~TMainForm() override;

    // ------------------------------------------------ lifecycle (mainform.cpp)
    bool firstactivationdone = false;
    bool closing = false;
    bool eraseonclose = false;
    bool largefrontpicture = false;
    bool enginepresent = false;
    // Set when start-up refused (no printer): the program ends at once.
    bool terminating = false;
    std::string makername;
    std::string menufontname;
    int32_t menufontsize = 10;
    uint8_t menufontstyle = 0;
    bool readonlyfolder = false;
    bool notationguide = false;
    std::string engineversiontext;

    // The first activation: settings, devices, history, the command-line
    // file and crash recovery. Later calls do nothing.
    void FormActivate();
    // The memory display (debug letter 9): the heap's figures in the caption.
    QTimer *TimerMem = nullptr;
    void TimerMemTimer();
    // Writes (or erases) the settings and leaves the score window's mode.
    void FormClose();
    void frontscreen();
    // The picture of the empty frame, tiled or centred.
    QImage frontpicture() const;
    bool frontpicturetiled() const;
    void setfrontpicture(const QImage &picture, bool tiled);
    // An error no command caught: shown in the exception window, not waited for.
    void handleexception(const std::string &message);
    // Shows the frame maximised or at its saved place.
    void showbysettings();

    // ------------------------------------------------ opening scores (mainform_files.cpp)
    Tfilehistory history;
    void CreateMDIChild(const std::string &name, bool modified);
    // New from the score window's own menu: the open window closes (it may
    // ask to save, and refuse) and a new one takes its place, once the
    // window's command has returned.
    // refused runs when the open score stays (its close was declined).
    void replacescorewindow(const std::string &name, std::function<void()> refused = {});
    void addtohistory(const std::string &path);
    // Records the file under the program's own key as the last one edited.
    void savelastfileedited(const std::string &path);
    void makehistorymenu();
    void openhistoryitem(int index);
    void acNewfileExecute();
    void acOpenFileExecute();
    void acOpenSampleExecute();
    // Import ABC from either File menu: with a score open, the tune takes
    // the open window's place (which may ask to save first).
    void acImportABCExecute();
    // An ABC file chosen in the open dialog goes to the ABC import.
    void openabcfile(const std::string &path);
    void miCheckHistoryListClick();
    void miPurgeHistoryListClick();
    // The open score window, or null.
    TMDIChild *scorechild() const { return child_; }
    // The score window's document, the frame's own while none is open; they
    // are one: the frame hands its document to each window it opens.
    Tdocument &showndocument() const;
    // The shown document's score.
    Tscore &shownscore() const;
    // The score window's editing session, the frame's own while none is open.
    Tsession &shownsession() const;
    // The tutorial panel under the status line.
    TTutorialPanel &tutorialpanel() const { return *tutorial_; }
    // The bundled sample scores' folder ("" when there is none).
    static std::string samplesfolder();
    // Where a crash leaves its backup copy.
    static std::string autosavepath();

    // ------------------------------------------------ status line (mainform_status.cpp)
    QWidget *Panel1 = nullptr;
    QWidget *StatusLine = nullptr;
    QLabel *LabPage = nullptr;
    QTabBar *pgControl = nullptr;
    QLabel *LabInfo = nullptr;
    QLabel *defaults = nullptr;
    int32_t currentpage() const { return currentpage_; }
    void showpage(int32_t page);
    void rebuildpagetabs(int32_t count);
    void showstatusline();
    void showtargetstatus(uint16_t targetstave);
    void showtoolstatus();
    // "Saving" in bold red while a score is saved, else the plain panel.
    void showsavingstatus(bool saving);
    // A message in bold, centred, in the tool status panel, until endflash.
    void flashstatus(const std::string &text);
    void endflash();
    void refreshstaveactions();
    void staveschanged() {}
    void pgControlChange(int index);

    QToolBar *ToolBar1 = nullptr;
    QMenu *filemenu = nullptr;
    // Shows the score window's menus in the frame's bar (nullptr takes them out).
    void mergescoremenus(TMDIChild *window);
    QAction *acNewfile = nullptr, *acOpenFile = nullptr, *acOpenSample = nullptr, *acExit = nullptr,
            *acImportABC = nullptr, *miCheckHistoryList = nullptr, *miPurgeHistoryList = nullptr,
            *N4 = nullptr, *historyseparator = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList arguments_;
    QStackedWidget *client_ = nullptr;
    QWidget *frontpage_ = nullptr;
    TMDIChild *child_ = nullptr;
    // Read into from the settings at start, handed to each score window and
    // kept when it closes: the next score starts from what the last one left.
    std::shared_ptr<Tdocument> document_;
    std::shared_ptr<Tsession> session_;
    int32_t currentpage_ = 0;
    bool closedone_ = false;
    std::unique_ptr<Tframeuihooks> hooks_;
    std::vector<QPointer<QAction>> mergedmenus_; // gone with the window's menus
    std::unique_ptr<Tmainframehooks> framehooks_;
    TTutorialPanel *tutorial_ = nullptr;

    void buildmenus();
    void buildstatusline();
    void unloadscore();
    void scorewindowclosed();
    // The command-line file checked and recorded; its path, empty when refused.
    std::string opencommandlinefile();
    // Offers the crash copy; true when it was opened.
    bool offercrashrecovery();
};

// The frame, or null.
TMainForm *mainform();

} // namespace sv
