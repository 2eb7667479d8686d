// The commands of the frame's File, Options and User menus that belong to no
// score: scan and ABC import, user levels, resetting and erasing settings,
// cancelled warnings, monitors, the default font and the check of the MIDI
// volume before playback. The frame's menu actions call these.
#pragma once

#include "window/commandregistry.h"
#include "dialogs/dialoghost.h"
#include "playback/synthmixer.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace sv {

class TMDIChild;
struct Tscore;
class TMainForm;

// Adds these commands to the frame's menus and tool bar and installs the
// play window's link to the frame's settings and volume check.
void addframecommands(TMainForm &form);

// The frame's command rows (window/commandregistry.h), in the order of their
// places: the File items of mainform.cpp and the other menus' of this file.
std::span<const Tframecommandrow> framecommandrows();
std::span<const Tframecommandrow> mainformcommandrows();
std::span<const Tframecommandrow> helpcommandrows();
const Tframecommandrow *framecommandrow(std::string_view name);
// Adds the rows of the menu named so, in place order, each item made from
// its row and bound to its handler.
void addframerows(TMainForm &form, QMenu *menu, const char *menuname);
// The item a row made.
QAction *frameitem(const TMainForm &form, const char *name);
// Sets the ruled items for the frame's state now (a score opened or closed).
void applyframerules(TMainForm &form);
// The play window's program-wide values are the frame's settings.
void installframeplaysettings();

// ---- Scan import

// The scanned-music import as the frame sees it: its window runs modally
// and, on OK (1), has written the converted score and names it.
class Tscanimporter {
public:
    virtual ~Tscanimporter() = default;
    virtual int runimport(QWidget *frame, std::string &scorefile) = 0;
};
// nullptr: no scanning engine is installed.
void installscanimporter(Tscanimporter *importer);
// Makes the scan window, a child of the frame, and installs it as the
// import unless one is installed.
void createscanwindow(QWidget *frame);
Tscanimporter *scanimporter();
// The score the import wrote (to open marked modified), or empty; says so
// when no import is installed.
std::string acImportExecute(QWidget *frame);

// ---- ABC import

// A converted tune: its score file's path (empty for none) and its
// information fields, for the score opened from it (handoverabcfields).
struct Tabcimported {
    std::string path;
    std::array<std::string, 10> fields;
};
// Chooses an ABC file and a tune, converts it into a score file and answers
// its path (to open unmodified), or empty. The macro lines the window runs
// after loading go into macrolist.
Tabcimported acImportABCExecute(QWidget *frame);
// The same for an ABC file already chosen (File | Open routes one here).
Tabcimported importabcfile(QWidget *frame, const std::string &path);
// The file's extension is ".abc", in any case.
bool isabcfile(const std::string &path);

// ---- User levels and settings

// Sets the user level 1..4 and applies it to the open score window; at
// level 4 no hint shows anywhere.
void setuserlevelcommand(uint8_t level, TMDIChild *child);
// The frame's Explain button: what's-this mode on the primary monitor.
void tbExplainClick();
// True when the settings were erased and the program must now close; the
// callback runs the frame's first activation again on the fresh store.
bool miResettoFactorydefaultsClick(bool scoreopen, const std::function<void()> &firstactivation);
// True when the user confirmed twice: the frame erases the settings on close.
bool miEraseallsavedsettingsClick();
void miReinstatecancelledwarningsClick();

// ---- Screen helpers

// The top-left corner of the monitor after the one holding the frame's
// top-left corner (after the last comes the first); false when none holds it.
bool nextmonitorcorner(const QRect &frame, const QList<QRect> &monitors, QPoint &corner);
void miOtherMonitorClick(QWidget *frame);
void mi800x600Click(QWidget *frame);
// The Favourite Fonts dialog in its edit mode; score: the open window's,
// where a redefined font may replace the old one (nullptr: none open).
void acEditFontsExecute(Tscore *score, QWidget *frame);
// The font dialog from the default text font; OK stores its choice.
void michangecurrentfontClick(QWidget *frame);

// ---- The synthesizer's mixer line

// Offers to raise a volume below 1024 to full, then clears the mute.
void checkmidimixervol();

} // namespace sv
