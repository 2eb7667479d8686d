// The frame's Help menu and what stands behind it: the help router and the
// help window, the tip of the day, the latest-version report, and the
// frame's Explain button.
#pragma once

class QWidget;

namespace sv {

struct Tscore;
class TMainForm;
class TTipOfTheDay;
struct Tprogrammerfacts;

// Creates the router and the help window (once per program) and the Help
// menu, and adds the tips item to the Options menu.
void addhelpmenu(TMainForm &form);
// The tip window: its tick starts from `showtips` and goes back into it.
void showtipoftheday(TMainForm &form);
// At the first activation: the tips when they are switched on and no file
// was named on the command line.
void showtipsatstart(TMainForm &form, bool noarguments);
// What's-this mode on the frame's own controls.
void explainframe(TMainForm &form);
// The programmer information window (Ctrl+Alt+I) and what it reports.
Tprogrammerfacts programmerfacts(const Tscore &score, const TMainForm &form);
void showprogrammerinformation(TMainForm &form);
// The frame's tip component (made with the Help menu).
TTipOfTheDay *tipoftheday(TMainForm &form);

} // namespace sv
