// What core code asks of the score window, answered by the open window:
// the modified flag, the page shown, and the layout tools' marks and page
// redraws. Everything else goes on to the hooks installed before the window.
#pragma once

#include "layout/layouthooks.h"
#include "services/uihooks.h"

#include <cstdint>
#include <string>

namespace sv {

class TMDIChild;

class Twindowhooks : public Tuihooks, public Tlayouthooks {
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
    // The frame's page tabs and file history.
    void rebuildpagetabs(int32_t count) override;
    void addtohistory(const std::string &filename) override;
    void savelastfileedited(const std::string &filename) override;

    void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness, uint32_t colour) override;
    void redrawshownpage() override;

    // Saving under a new name: the window's caption.
    void setscorecaption(const std::string &filename) override;
    // After a score was read: the window's menus for the mode.
    void enablemenus() override;

private:
    TMDIChild &window_;
    Tuihooks *previous_;
    Tlayouthooks *previouslayout_;
};

} // namespace sv

namespace sv {

// What the score window asks of the frame beyond the core's hooks: the
// status panel's flash, the backup settings and the stave actions. The frame
// installs its implementation; without one the defaults below answer.
class Tframeservices {
public:
    virtual ~Tframeservices() = default;
    // The status panel shows the text bold and centred; endflash returns it
    // to plain left-aligned text (the tool text is then written again).
    virtual void flashstatus(const std::string &text) {}
    virtual void endflash() {}
    // Options/Autobackup and Options/Backupinterval (minutes).
    virtual bool autobackup() { return true; }
    virtual int32_t backupinterval() { return 10; }
    // The frame's stave and page actions for the cursor stave.
    virtual void refreshstaveactions() {}
};

// The installed frame hooks (never null); nullptr restores the defaults.
Tframeservices &frameservices();
void installframeservices(Tframeservices *hooks);

} // namespace sv
