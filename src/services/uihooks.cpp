/*
 * Supplies the answers used while no user interface is installed, and the lookup that core code
 * goes through. uihooks() tests the pointer at each call, so an installation takes effect from the
 * next call on.
 */
#include "services/uihooks.h"

#include "services/mydialoglib.h"

namespace sv {

namespace {
Tuihooks defaulthooks;
Tuihooks *installed = nullptr;
} // namespace

int Tuihooks::messagebox(const Tmessagerequest &request, bool &ticked)
{
    ticked = false;
    // The request's own default wins, then the set's; failing both, the lowest set bit among 0 to
    // 10 answers, and an empty set gives 0.
    const int r = request.defaultresult ? request.defaultresult : defaultbuttonresult(request.buttons);
    if (r) return r;
    for (int bit = 0; bit <= 10; ++bit)
        if (request.buttons & (1u << bit)) return buttonresult(bit);
    return 0;
}

bool Tuihooks::inputbox(const std::string &, const std::string &, std::string &) { return false; }
bool Tuihooks::isonprimarymonitor() { return true; }
void Tuihooks::startreport(const std::string &) {}
void Tuihooks::addreportline(const std::string &) {}
void Tuihooks::setreportfontsize(int) {}
void Tuihooks::setreportfixedpitch(bool) {}
void Tuihooks::showreport() {}
void Tuihooks::showflash(const std::string &) {}
void Tuihooks::setmemorytimer(bool) {}
void Tuihooks::showothertoolsmenu() {}

Tuihooks &uihooks() { return installed ? *installed : defaulthooks; }

// Only the pointer is kept, so the object must stay alive until another one or nullptr is
// installed.
void installuihooks(Tuihooks *hooks) { installed = hooks; }

int defaultbuttonresult(uint16_t buttons)
{
    if (buttons & mbok) return mrok;
    if (buttons & mbyes) return mryes;
    if (buttons & mbretry) return mrretry;
    return 0;
}

// The first match wins: Yes with No gives No, and Retry alone gives 0.
int cancelbuttonresult(uint16_t buttons)
{
    // Escape never goes ahead: Abort stands for Cancel where there is none.
    if (buttons & mbcancel) return mrcancel;
    if (buttons & mbabort) return mrabort;
    if (buttons & mbno) return mrno;
    if (buttons & mbok) return mrok;
    return 0;
}

} // namespace sv
