// User-interface hooks for tests: records what core code asked of the user
// interface and answers as the test says. Installs itself while it lives.
#pragma once

#include "services/uihooks.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace svtest {

class Scriptedhooks : public sv::Tuihooks {
public:
    Scriptedhooks() { sv::installuihooks(this); }
    ~Scriptedhooks() override { sv::installuihooks(nullptr); }

    // The pages the frame was told to show, in order.
    std::vector<int32_t> pagesshown;
    void showpage(int32_t page) override { pagesshown.push_back(page); }

    // Message boxes: answered from `answers` (else the default button) and
    // ticked from `ticks` (else not ticked).
    std::vector<sv::Tmessagerequest> messages;
    std::deque<int> answers;
    std::deque<bool> ticks;
    int messagebox(const sv::Tmessagerequest &request, bool &ticked) override
    {
        messages.push_back(request);
        bool dummy = false;
        int r = Tuihooks::messagebox(request, dummy);
        if (!answers.empty()) {
            r = answers.front();
            answers.pop_front();
        }
        ticked = false;
        if (!ticks.empty()) {
            ticked = ticks.front();
            ticks.pop_front();
        }
        return r;
    }

    // Input boxes: an answer is OK with that text; nullopt is Cancel. With
    // no answers left, `typeinto` answers from the box as shown, if set.
    struct Input { std::string caption, prompt, value; };
    std::vector<Input> inputs;
    std::deque<std::optional<std::string>> inputanswers;
    std::function<std::optional<std::string>(const Input &)> typeinto;
    bool inputbox(const std::string &caption, const std::string &prompt, std::string &value) override
    {
        inputs.push_back({caption, prompt, value});
        if (inputanswers.empty() && typeinto) {
            const std::optional<std::string> typed = typeinto(inputs.back());
            if (typed) value = *typed;
            return bool(typed);
        }
        if (inputanswers.empty() || !inputanswers.front()) {
            if (!inputanswers.empty()) inputanswers.pop_front();
            return false;
        }
        value = *inputanswers.front();
        inputanswers.pop_front();
        return true;
    }

    // Called at each status-line rewrite, to see what the frame would show.
    std::function<void()> statusline;
    void showstatusline() override
    {
        if (statusline) statusline();
    }

    bool primarymonitor = true;
    bool isonprimarymonitor() override { return primarymonitor; }

    std::string reportcaption;
    std::vector<std::string> reportlines;
    int reportshown = 0;
    std::vector<std::string> flashes;
    void startreport(const std::string &caption) override { reportcaption = caption; reportlines.clear(); }
    void addreportline(const std::string &line) override { reportlines.push_back(line); }
    void showreport() override { ++reportshown; }
    void showflash(const std::string &text) override { flashes.push_back(text); }

    int memorytimer = -1; // -1 never set, else 0 / 1
    int othertoolsshown = 0;
    void setmemorytimer(bool on) override { memorytimer = on ? 1 : 0; }
    void showothertoolsmenu() override { ++othertoolsshown; }

    int beeps = 0;
    void beep() override { ++beeps; }
    struct Drawnobject { uint16_t stave; int object; uint32_t colour; };
    std::vector<Drawnobject> drawnobjects;
    void drawobjectcolour(uint16_t s, int i, uint32_t colour) override { drawnobjects.push_back({s, i, colour}); }
};

} // namespace svtest
