// The library files (TAB tunings, percussion maps, instrument groups,
// hyphenation words) checked once at start: a file that is there but cannot
// be read whole as its kind (a folder, no permission, too large, damaged)
// is said once and kept as it is; the program never writes over it in
// that run.
#pragma once

#include <string>
#include <vector>

struct _xmlDoc;

namespace sv {

struct Tlibraryfault {
    std::string name; // "Groups.lib"
    std::string why;  // as the user is told
};

// Why the library file `name` in folder cannot be read; empty when it can
// or is missing (the set-up puts a missing one in place).
std::string libraryfilefault(const std::string &folder, const std::string &name);
// Checks every library file in `libraryfolder` and remembers the faults.
std::vector<Tlibraryfault> checklibraryfiles();
// The box's heading, naming the faulty files.
std::string libraryfaultheading(const std::vector<Tlibraryfault> &faults);
// The faulty files named with their reasons, as one message; empty when none.
std::string libraryfaultmessage(const std::vector<Tlibraryfault> &faults);
// Whether the start-up check found the file unreadable.
bool libraryfileunread(const std::string &name);
// Throws when path is a library file the start-up check found unreadable:
// every writer of a library file asks this first.
void refuseunreadlibrary(const std::string &path);
void resetlibrarycheck();

// An XML library written in the file's place, two blanks a level: a write
// that fails (a full disk) throws and leaves the file as it was.
void savelibraryxml(_xmlDoc *doc, const std::string &path, bool crlf);

} // namespace sv
