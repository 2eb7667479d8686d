// The commands of the score window and of the frame, one row each: the menus
// they sit in, their caption, key and check mark, the handler the item runs
// and the rule that enables it. Each command file keeps the rows of its own
// handlers at its end; adding a command is one row there and its handler.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sv {

class TMDIChild;
class TMainForm;
struct Tmenustate;
struct Tpopupstate;

// What the frame's items depend on.
struct Tframestate {
    int openscores = 0;
    bool operator==(const Tframestate &) const = default;
};

// What a command does to the score: nothing; one step that Undo takes back
// whole; or a change kept without a step, which stays until saved whatever
// Undo does (the window's changedwithoutundo).
enum class Tundokind : uint8_t { none, step, nostep };

// One command of the score window (Owner TMDIChild) or of the frame (TMainForm).
template <typename Owner, typename State> struct Trow {
    const char *name;     // the item's object name
    // The menus it sits in, comma separated; empty for key and tool bar
    // commands. A row named as a menu is that submenu's item.
    const char *menus;
    // Where it sits: a menu's items go by their places. File items are in the
    // 1000s, Edit 2000s, and so on along the menu bar; pop-up items from 11000,
    // placed again by their pop-up's code; 0 when in no menu.
    int place;
    const char *aliases;  // other names it is found by, comma separated
    const char *caption;
    const char *shortcut;
    bool checkable;
    // Null only for a check mark that other code reads, or a submenu.
    void (*handler)(Owner &);
    // Null when no state of the menus decides it.
    bool (*enabled)(const State &);
    Tundokind undo = Tundokind::none;
    // An object menu's item: enabled and ticked by the object under the
    // mouse as its menu opens; null when the object decides nothing.
    bool (*objectenabled)(const Tpopupstate &) = nullptr;
    bool (*objectchecked)(const Tpopupstate &) = nullptr;
    // A tick that follows a value the item sets: read as a menu holding the
    // item opens; null when nothing but the click ticks it.
    bool (*ticked)(const Owner &) = nullptr;
};
using Tcommandrow = Trow<TMDIChild, Tmenustate>;
using Tframecommandrow = Trow<TMainForm, Tframestate>;

struct Tmenurow {
    const char *parent; // empty for the menu bar
    const char *name;
    const char *caption;
};

// Every row, in the order of their places.
std::span<const Tcommandrow> commandrows();
std::span<const Tmenurow> menurows();
// The pop-up menus: name and side text ("%s" is the word for stave).
struct Tpopuprow {
    const char *name;
    const char *sidetext;
};
std::span<const Tpopuprow> popuprows();
// The row named so, or known by that alias; null when none is.
const Tcommandrow *commandrow(std::string_view name);

template <typename Row> const Row *findrow(std::span<const Row> rows, std::string_view name)
{
    for (const Row &c : rows) {
        if (name == c.name) return &c;
        for (std::string_view rest = c.aliases; !rest.empty();) {
            const size_t comma = rest.find(',');
            if (rest.substr(0, comma) == name) return &c;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return nullptr;
}

// Moves a row's item to the end of the pop-up named so: the pop-ups are
// built in steps, and each item keeps the place its step gives it.
void placerow(TMDIChild &w, const char *popup, const char *name);

// The handler of the items that do nothing when chosen.
void inert(TMDIChild &);

// The enabling rules the rows share.
namespace rule {
bool ready(const Tmenustate &);              // no note is being inserted
bool musicmode(const Tmenustate &);
bool always(const Tmenustate &);
bool musicready(const Tmenustate &);
bool musicadvanced(const Tmenustate &);
bool musicreadyadvanced(const Tmenustate &);
bool scoreshownready(const Tmenustate &);    // music or its print preview
bool pageshownready(const Tmenustate &);     // music, or the page's header or footer
bool notationstave(const Tmenustate &);      // clefs, keys, times and tempi: no TAB stave
bool undoable(const Tmenustate &);
bool never(const Tmenustate &);              // shown disabled, or kept hidden
// The mode commands, by the mode the window switched them to.
bool musiccommands(const Tmenustate &);       // music mode
bool textcommands(const Tmenustate &);        // music, header or footer
bool redrawcommands(const Tmenustate &);      // music or MIDI keyboard entry
bool previewcommand(const Tmenustate &);      // music or print preview
// The moves from the cursor stave, in music mode.
bool nextpage(const Tmenustate &);
bool previouspage(const Tmenustate &);
bool notfirststave(const Tmenustate &);
bool notlaststave(const Tmenustate &);
bool scorehasnotes(const Tmenustate &);
bool morestaves(const Tmenustate &);
bool notwholescore(const Tmenustate &);       // the cursor's system is not the whole score
bool systembelow(const Tmenustate &);
bool systemabove(const Tmenustate &);
} // namespace rule

// Each command file's rows, gathered by commandfiles().
std::span<const Tcommandrow> addcommandrows();
std::span<const Tcommandrow> barcommandrows();
std::span<const Tcommandrow> checkscommandrows();
std::span<const Tcommandrow> cleanupcommandrows();
std::span<const Tcommandrow> editcommandrows();
std::span<const Tcommandrow> explaincommandrows();
std::span<const Tcommandrow> exportcommandrows();
std::span<const Tcommandrow> filecommandrows();
std::span<const Tcommandrow> findcommandrows();
std::span<const Tcommandrow> infocommandrows();
std::span<const Tcommandrow> linescommandrows();
std::span<const Tcommandrow> lyriccommandrows();
std::span<const Tcommandrow> modecommandrows();
std::span<const Tcommandrow> musictoolscommandrows();
std::span<const Tcommandrow> notescommandrows();
std::span<const Tcommandrow> objectscommandrows();
std::span<const Tcommandrow> pagecommandrows();
std::span<const Tcommandrow> partextractcommandrows();
std::span<const Tcommandrow> popupcommandrows();
std::span<const Tcommandrow> propertiescommandrows();
std::span<const Tcommandrow> scorecommandrows();
std::span<const Tcommandrow> soundcommandrows();
std::span<const Tcommandrow> stavecommandrows();
std::span<const Tcommandrow> systemcommandrows();
std::span<const Tcommandrow> textobjectscommandrows();
std::span<const Tcommandrow> tidycommandrows();
std::span<const Tcommandrow> toolbarcommandrows();
std::span<const Tcommandrow> toolscommandrows();
std::span<const Tcommandrow> viewcommandrows();

// A command file's rows and the name of the function that gives them.
struct Tcommandfile {
    const char *name;
    std::span<const Tcommandrow> (*rows)();
};
// The files whose rows commandrows() gathers, in the order it gathers them.
std::span<const Tcommandfile> commandfiles();

} // namespace sv
