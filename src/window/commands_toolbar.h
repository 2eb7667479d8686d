// The main tool bar's buttons: hiding the one last right-clicked, restoring
// them all or showing the side bar instead, and the names of the hidden ones
// that the program keeps as a setting.
#pragma once

#include <string>

class QAction;
class QString;
class QToolBar;
class QToolButton;

namespace sv {

class TMDIChild;

// The window's tool-bar state beyond its controls.
struct Ttoolbarstate {
    // The button last pressed with the right mouse button.
    std::string clickedbuttonname;
    // The user put the side tool bar away: the modes leave it so.
    bool sidebarhidden = false;
};
Ttoolbarstate &toolbarstate(TMDIChild &w);

// Right presses on the main tool bar's buttons remember the button and open
// the pop-up with "Remove button from toolbar"; the buttons the setting
// names start hidden.
void installtoolbarbuttons(TMDIChild &w);
// The bar's item that holds the button of that name, whose visibility is
// the button's; null when the bar has no such button.
QAction *toolbaritem(QToolBar *bar, const QString &name);
// Names of the hidden buttons of the main tool bar, joined by commas.
std::string hiddenbuttonlist(TMDIChild &w);
void acHideButExecute(TMDIChild &w);
void miRestoreallbuttons1Click(TMDIChild &w);
// The side tool bar shown, and the main bar's copies of its tools put away,
// or the side bar put away (the main bar is left as it is).
void showsidetoolbar(TMDIChild &w, bool show);
void miHidethisbutton1Click(TMDIChild &w);

// The button runs the row's command and follows its item's state (enabled,
// checked); it keeps its own text, hint and icon, which the item takes on.
void rowbutton(TMDIChild &w, QToolButton *button, const char *row);

} // namespace sv
