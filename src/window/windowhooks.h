// What core code asks of the score window, answered by the open window:
// the modified flag, the page shown, and the layout tools' marks and page
// redraws. Everything else goes on to the hooks installed before the window.
#pragma once

#include "layout/layouthooks.h"
#include "services/uihooks.h"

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
    void enablemenus() override;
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

private:
    TMDIChild &window_;
    Tuihooks *previous_;
    Tlayouthooks *previouslayout_;
};

} // namespace sv
