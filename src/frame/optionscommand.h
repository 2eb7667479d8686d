// The frame's Options command: the settings go into the resident Options
// dialog, and on OK come back into the program's variables and the open
// score. Nothing is written to the settings store here: the frame writes
// every setting when it closes.
#pragma once

#include <functional>

namespace sv {

class TMainForm;
class TOptionForm2;

// The resident dialog, made on first use with the frame as its parent.
TOptionForm2 &optionform(TMainForm &form);
// Runs the dialog modally; tests answer without showing.
extern std::function<int(TOptionForm2 &)> optionsdialogrunner;
// The command; page is the page the dialog opens on (0 the Desktop page).
void acOptionsExecute(TMainForm &form, int page = 0);
// Options | Configure (Ctrl+O) and Help | Run Tutorial (Alt+F1).
void addoptionsandtutorialmenus(TMainForm &form);

} // namespace sv
