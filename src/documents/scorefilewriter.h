// The one writer of score files, tagged text and record alike: the bytes go
// to a work file in the file's folder that has no name until it takes the
// file's place, are read back and flushed first, so a failed or killed save
// never costs the previous file nor leaves one of its own. Saves of one folder take turns, and a save of the
// document's own file refuses to replace one that changed since it was
// read or saved.
#pragma once

#include "model/document.h"

#include <functional>
#include <string>
#include <string_view>

namespace sv {

// Why a save failed, beside the system's error numbers.
enum : int { savereadback = -1, savelinetoolong = -2, savefilereadonly = -3, saveownerchange = -4,
             savechangedbehind = -5 };

// What a save of a known file checks and leaves.
struct Tfileguard {
    // Known: the file must still be this one (or be gone) when the new one
    // takes its place; another is refused with savechangedbehind.
    Tfilestamp expected;
    // The file as this save left it.
    Tfilestamp written;
    // The save was refused: the file had changed.
    bool changed = false;
    // Called between the check and the rename, in the save's turn (tests
    // put another save there).
    std::function<void()> beforereplace;
};

// The bytes handed to `put` by `write` into the file's place. The file
// keeps its permissions, owner and group: where the owner cannot be given
// to a new file but the file may be written, a whole copy of it is kept
// first and the file is written over in place. 0, or why it failed.
int writescorefileinplace(const std::string &target,
                          const std::function<bool(const std::function<bool(std::string_view)> &)> &write,
                          Tfileguard *guard = nullptr);

} // namespace sv
