// What core code asks of the score window, answered by the open window:
// the modified flag, the page shown, and the layout tools' marks and page
// redraws. Everything else goes on to the hooks installed before the window.
#pragma once

#include "layout/layouthooks.h"
#include "model/edit.h"
#include "services/uihooks.h"

#include <QString>

#include <memory>

class QWidget;
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

class TMDIChild;

class Twindowhooks : public Tuihooks, public Tlayouthooks, public Teditlistener {
public:
    explicit Twindowhooks(TMDIChild &window);
    ~Twindowhooks() override;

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
    bool hasscorewindow() override { return true; }
    void setmodified(bool modified) override;
    void setmode(int mode) override;
    void setundoenabled(bool enabled) override;
    void showstatusline() override;
    void showselectioncount() override;
    void showtoolstatus() override;
    void showsavingstatus(bool saving) override;
    void hideframetoolbar() override;
    void showpage(int32_t page) override;
    void staveschanged() override;
    int32_t currentpage() override;
    int32_t scorewindowheight() override;
    void enableplaceitems(bool enabled) override;
    bool askstavesize(double &size) override;
    void drawpage(int32_t page) override;
    void gotostave(uint16_t s) override;
    void focusobject(uint16_t s, int k) override;
    void setcursorstave(uint16_t s) override;
    void togglefocusbeam() override;
    void setinfosimplemessage(const std::string &text) override;
    void setinfosimpleactivity(const std::string &text) override;
    void showinfosimple() override;
    void closeinfosimple() override;
    void erasetiehalf(uint16_t s, int k, int half) override;
    bool infosimplecancelled() override;
    void beep() override;
    void drawobjectcolour(uint16_t s, int i, uint32_t colour) override;
    void eraseobject(uint16_t s, int k) override;
    void drawgridtime(const std::string &text, int32_t x, int32_t y) override;
    // The frame's page tabs and file history.
    void rebuildpagetabs(int32_t count) override;
    // The paper changed (an undo, a reflow): the page image takes its size.
    void rebuildpageimage() override;
    void addtohistory(const std::string &filename) override;

    void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness, uint32_t colour) override;
    void redrawshownpage() override;
    void neatennotes(Tdocument &doc, Tsession &session, int32_t x, int32_t y, int choice) override;

    // Saving under a new name: the window's caption.
    void setscorecaption(const std::string &filename) override;
    // After a score was read: the window's menus for the mode.
    void enablemenus() override;
    // An edit committed or abandoned: the caption, the menus and the staves
    // it changed.
    void scorechanged(const Tchange &change) override;
    // The window's cursor, which the journal keeps with each record.
    Tcursorplace cursorplace() const override;
    // The cursor as each open edit found it, put back when the edit is
    // abandoned.
    void editbegun(const Tedit &edit) override;
    void editended(const Tedit &edit, bool abandoned) override;

private:
    TMDIChild &window_;
    Tuihooks *previous_;
    Tlayouthooks *previouslayout_;
    Teditlistener *previouslistener_;
    struct Tkeptcursor {
        const Tedit *edit;
        uint16_t stave;
        int32_t x;
    };
    std::vector<Tkeptcursor> keptcursors_;
};

} // namespace sv

#include "layout/systemops.h"

namespace sv {

// What the whole-system edits and the block tool's selection ask of the
// window: its page, its redraws and the block target's shifts.
class Twindowsystemhooks : public Tsystemhooks {
public:
    explicit Twindowsystemhooks(TMDIChild &window);
    ~Twindowsystemhooks() override;
    int32_t pageimageheight() override;
    void shiftblocktarget(int32_t staves) override;
    void showpage(int32_t page) override;
    void redrawpage() override;
    int32_t shownpage() override;
    void drawmarked(uint16_t s, int k) override;

private:
    TMDIChild &window_;
};

} // namespace sv

// ------------------------------------------------ frame and settings (mdichild_life.cpp)
namespace sv {

// The play window as the score window sees it: its granularity and
// grace-note options, shown or hidden, playing or not.
class Tplaywindowlink {
public:
    virtual ~Tplaywindowlink() = default;
    virtual int32_t proximity() { return proximity_; }
    virtual void setproximity(int32_t value) { proximity_ = value; }
    virtual bool gracenotes() { return gracenotes_; }
    virtual void setgracenotes(bool on) { gracenotes_ = on; }
    virtual bool isvisible() { return false; }
    virtual void hide() {}
    virtual bool playing() { return false; }

private:
    int32_t proximity_ = 0;
    bool gracenotes_ = false;
};

// What the score window asks of the frame and of the program-wide settings
// the frame reads and writes. The frame installs its own; tests script one.
// Without one, the settings' defaults answer and frame calls do nothing.
class Tframehooks {
public:
    virtual ~Tframehooks() = default;

    // Program-wide settings.
    virtual bool midikeyboard() { return false; }          // Options: MIDI keyboard input on
    virtual int32_t midiinputdevice() { return -1; }       // the chosen input device, -1 none
    virtual void setmidiinputdevice(int32_t) {}
    virtual bool autobackup() { return true; }
    virtual int32_t backupinterval() { return 10; }        // minutes
    virtual bool fixeddirectories() { return false; }      // a fixed score folder is set
    virtual bool lockoption() { return false; }            // Options/Lock
    virtual bool screeninfo() { return false; }            // stave names in the margin
    virtual int32_t gfxformat() { return 1; }              // picture dialog's filter index
    virtual void setgfxformat(int32_t) {}
    // The tidy tools' range, option bits and report choice.
    virtual void tidysettings(uint8_t &range, int32_t &actions, bool &report) {}
    virtual void settidysettings(uint8_t range, int32_t actions, bool report) {}
    virtual bool abcoption() { return false; }             // ABC export offered
    virtual uint8_t saveformat() { return 0; }             // the save-format option byte
    virtual bool slowscroll() { return false; }            // Options/Slowscroll
    virtual bool showscrollbars() { return false; }        // Options/Scrollbars

    // The frame.
    virtual QWidget *mainform() { return nullptr; }
    virtual void setscorewindowopen(bool open) {}
    virtual void hidefactoryreset() {}                     // "&Reset to Factory defaults"
    virtual void clearinfolabels() {}                      // information label, score panel
    virtual void showpage(int32_t page) {}                 // 0 hides the page tabs
    virtual void showtargetstatus(uint16_t targetstave) {}
    virtual void savelastfileedited() {}
    virtual void exitprogram() {}                          // the frame's Exit action
    // Creates a score window named so, its modified flag clear.
    virtual void createmdichild(const QString &name) {}
    // The frame's Open and Import ABC, asked from the window's File menu.
    virtual void openexistingscore() {}
    virtual void importabctune() {}
    // The template chooser shown modally: its modal result, and the chosen
    // index of the template list on OK (1); a score built in its wizard
    // goes into score.
    virtual int choosetemplate(Tscore &score, int32_t &index) { return 2; }
    // The play window, made when a score window is created.
    // The play window, made when a score window is created: by default the
    // open score window's own (playwindow.h).
    virtual std::unique_ptr<Tplaywindowlink> createplaywindow();
    // The printing progress box: its gauge in percent, and whether its
    // Cancel was pressed.
    virtual void setprintprogress(int32_t percent) {}
    virtual bool printcancelled() { return false; }
    // The printer set-up dialog; false when cancelled.
    virtual bool printersetup();
    // Options/Spacing: the spacing of a new score.
    virtual int32_t defaultspacing() { return 3; }
    // The status panel shows the text bold and centred; endflash returns it
    // to plain left-aligned text (the tool text is then written again).
    virtual void flashstatus(const std::string &text) {}
    virtual void endflash() {}
    // The frame's stave and page actions for the cursor stave.
    virtual void refreshstaveactions() {}
    // The frame's Options command (the window then applies its own part).
    virtual void runoptions(int page) {}
    // The window's rulers were shown or hidden (Options/Ruler follows).
    virtual void rulerschanged(bool shown) {}
};

Tframehooks &framehooks();
// nullptr restores the defaults.
void installframehooks(Tframehooks *hooks);

} // namespace sv
