// The library of instrument groups ("Groups.lib" in the user's library
// folder): one line a defined group, fields split by the byte 0xA6, in the
// single-byte code page the program keeps its texts in, lines ended by CR LF.
#pragma once

#include <string>
#include <string_view>

namespace sv {

struct Tscore;

// Splits the fields of a line.
inline constexpr char groupsseparator = char(0xA6);

// Into `score.stavegroups`; groups no line names keep their contents. False when
// the file is missing, was found unreadable at start (it is not read then)
// or a read fails (what was read so far stays).
bool readgroupslibrary(Tscore &score);
// Every group with a name, 130 up; throws when the file cannot be written.
// A failed write leaves the file as it was.
void writegroupslibrary(const Tscore &score);
// At close: groups changed since start go back to the library file, unless
// that file could not be read at start. It is kept then, and the groups are
// written beside it; the name they went to, empty when none was written
// beside. Unchanged groups write nothing.
std::string closegroupslibrary(const Tscore &score);
// Why the library file's text would not come back whole through the reader
// and the writer ("line 3 cannot be read whole"); empty when it would.
std::string groupsfault(std::string_view text);
// The library file's text for the groups as they stand.
std::string groupstext(const Tscore &score);
// The same on a file of the caller's choosing.
bool readgroupsfile(Tscore &score, const std::string &path);
void writegroupsfile(const Tscore &score, const std::string &path);

} // namespace sv
