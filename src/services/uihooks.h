// What core code asks of the user interface: message and input boxes, the
// information windows, and the few calls on the frame and the score window
// that the services need. The user interface installs its implementation at
// start-up; tests install a scripted one. Without one, boxes answer their
// default button and everything else does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// One message box to show. Texts are Windows-1252.
struct Tmessagerequest {
    std::string caption; // empty: the application's title
    std::string heading; // empty: none
    std::string text;
    uint8_t kind = 4;      // mtwarning .. mtcustom
    uint16_t buttons = 4;  // bit set, mbyes ...
    uint8_t focusindex = 0;
    // The button Return presses, as a modal result; 0: the set's own.
    int defaultresult = 0;
    int32_t helpcontext = 0;
    bool tickbox = false;
    // Placement: over a form (the main window when form is null), or at
    // left/top (left < 0 centres on the screen).
    bool overform = false;
    const void *form = nullptr;
    int32_t left = -1;
    int32_t top = -1;
    int32_t maxwidth = 512;
};

class Tuihooks {
public:
    virtual ~Tuihooks() = default;

    // Shows the box modally; returns the modal result of the pressed button
    // and sets ticked to the state of the tick box.
    virtual int messagebox(const Tmessagerequest &request, bool &ticked);
    // One-line input box; true and the edited value when OK was pressed.
    virtual bool inputbox(const std::string &caption, const std::string &prompt, std::string &value);
    // Whether the mouse pointer is on the primary monitor.
    virtual bool isonprimarymonitor();

    // Information windows.
    virtual void startreport(const std::string &caption);
    virtual void addreportline(const std::string &line);
    virtual void setreportfontsize(int points);
    virtual void setreportfixedpitch(bool fixed);
    virtual void showreport();
    virtual void showflash(const std::string &text);

    // The frame: its memory-display timer.
    virtual void setmemorytimer(bool on);
    // The active score window: shows its "Othe&r..." tools submenu.
    virtual void showothertoolsmenu();

    // What the score model asks of the score window and the frame.
    // A score window is open (the frame has an active score window).
    virtual bool hasscorewindow() { return false; }
    // The window's modified mark (caption suffix " (modified)").
    virtual void setmodified(bool modified) {}
    // The window's edit-mode change.
    virtual void setmode(int mode) {}
    // The Enabled state of the window's Undo command.
    virtual void setundoenabled(bool enabled) {}
    // The frame's status line for the current stave.
    virtual void showstatusline() {}
    // The window's status label: how many objects are selected.
    virtual void showselectioncount() {}
    // The frame's tool status panel for the current edit mode.
    virtual void showtoolstatus() {}
    // The frame's tool status panel shows "Saving" in bold red, or goes back
    // to plain black.
    virtual void showsavingstatus(bool saving) {}
    // The frame hides its own tool bar while a score window shows its mode's.
    virtual void hideframetoolbar() {}
    // The page the frame's page tabs show (0 none), and the height of the
    // score window in pixels.
    virtual int32_t currentpage() { return 0; }
    virtual int32_t scorewindowheight() { return 0; }
    // After a score was read: the frame shows the page (its tabs), the
    // window enables its menus for the mode, the frame hears that the
    // staves changed.
    virtual void showpage(int32_t page) {}
    virtual void enablemenus() {}
    virtual void staveschanged() {}
    // The window's Place clef, Place time signature, Place key signature
    // and Add tempo commands: enabled while the cursor stave is not a TAB
    // stave.
    virtual void enableplaceitems(bool enabled) {}
    // The "Set Stave Size" dialog: true and the chosen size after OK.
    virtual bool askstavesize(double &size) { return false; }
    // The score window redraws the whole of page `page`.
    virtual void drawpage(int32_t page) {}
    // The score window shows the page of stave s and makes s the cursor
    // stave with its highlight.
    virtual void gotostave(uint16_t s) {}
    // The score window focuses object k of stave s.
    virtual void focusobject(uint16_t s, int k) {}
    // The score window makes s the cursor stave again after a stave edit.
    virtual void setcursorstave(uint16_t s) {}
    // The score window's beam toggle on the focus object: beam it to the
    // previous note, or unbeam it when it is beamed back.
    virtual void togglefocusbeam() {}
    // The frame's simple information window: what is being saved.
    virtual void setinfosimplemessage(const std::string &text) {}
    virtual void setinfosimpleactivity(const std::string &text) {}
    virtual void showinfosimple() {}
    virtual void closeinfosimple() {}
    // Pagination and undo: the frame rebuilds its page tabs, the busy
    // cursor, the edit cursor, and the page image rebuilt after the
    // printable width changed.
    virtual void rebuildpagetabs(int32_t count) {}
    virtual void setbusycursor(bool busy) {}
    virtual void showeditcursor(bool show) {}
    virtual void rebuildpageimage() {}
    // Saving under a new name: the frame's file history and the score
    // window's caption.
    virtual void addtohistory(const std::string &filename) {}
    virtual void setscorecaption(const std::string &filename) {}
    // The score window erases the half tie drawn for note k of stave s
    // across a system break: half 0 from the note to the stave's end, half 1
    // from the music's start to the note.
    virtual void erasetiehalf(uint16_t s, int k, int half) {}
    // The Cancel button of that window was pressed since it was shown.
    virtual bool infosimplecancelled() { return false; }
    // The system beep (a sound that could not be played).
    virtual void beep() {}
    // Object i of stave s drawn in the colour on the shown page (the paper
    // colour erases it).
    virtual void drawobjectcolour(uint16_t s, int i, uint32_t colour) {}
    // The frame's progress window: shown with a caption (and its Abort
    // button or not), its gauge in percent and its label, then hidden.
    virtual void showprogresswindow(const std::string &caption, bool abortbutton) {}
    virtual void setprogressposition(int percent) {}
    virtual void setprogresstext(const std::string &text) {}
    virtual void hideprogresswindow() {}
    // Its second label, and its aborted flag (which Abort sets).
    virtual void setprogresssecondtext(const std::string &text) {}
    virtual void setprogressaborted(bool aborted) {}
    virtual bool progressaborted() { return false; }
    // Lets waiting window messages be handled, so that Abort can be pressed.
    virtual void processmessages() {}
    // The score window takes input, or not while a check runs.
    virtual void enablescorewindow(bool enabled) {}
    // The score window draws a debug time text at x, y of the page shown.
    virtual void drawgridtime(const std::string &text, int32_t x, int32_t y) {}
    // The score window draws object k of stave s in the paper colour.
    virtual void eraseobject(uint16_t s, int k) {}
};

// The installed hooks (never null). Installing nullptr restores the default.
Tuihooks &uihooks();
void installuihooks(Tuihooks *hooks);

// Modal result of the default button of a set: OK, else Yes, else Retry, else 0.
int defaultbuttonresult(uint16_t buttons);
// Modal result of the cancel button of a set: Cancel, else No, else OK, else 0.
int cancelbuttonresult(uint16_t buttons);

} // namespace sv
