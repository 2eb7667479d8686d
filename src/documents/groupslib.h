// The library of instrument groups ("Groups.lib" in the user's library
// folder): one line a defined group, fields split by the byte 0xA6, in the
// single-byte code page the program keeps its texts in, lines ended by CR LF.
#pragma once

#include <string>

namespace sv {

// Into `stavegroups`; groups no line names keep their contents. False when
// the file is missing or a read fails (what was read so far stays).
bool readgroupslibrary();
// Every group with a name, 130 up; throws when the file cannot be written.
void writegroupslibrary();
// The same on a file of the caller's choosing.
bool readgroupsfile(const std::string &path);
void writegroupsfile(const std::string &path);

} // namespace sv
