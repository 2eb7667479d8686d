// The score window's commands, one row each: the menus they sit in, their
// caption, key and check mark, the handler the item runs and the rule that
// enables it. Adding a command is one row here and its handler.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sv {

class TMDIChild;
struct Tmenustate;

// What a command does to the journal: nothing of its own, or one step that
// Undo takes back whole.
enum class Tundokind : uint8_t { none, step };

struct Tcommandrow {
    const char *name;     // the item's object name
    const char *menus;    // the menus it sits in, comma separated; empty for key and tool bar commands
    const char *aliases;  // other names it is found by, comma separated
    const char *caption;
    const char *shortcut;
    bool checkable;
    // Null when the code that owns the item binds it (mode, tool bar and
    // pop-up commands with more than one handler).
    void (*handler)(TMDIChild &);
    // Null when no state of the menus decides it.
    bool (*enabled)(const Tmenustate &);
    Tundokind undo = Tundokind::none;
};

struct Tmenurow {
    const char *parent; // empty for the menu bar
    const char *name;
    const char *caption;
};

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

} // namespace sv
