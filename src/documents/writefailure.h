// What the user is told when a file the program writes (an export, a
// picture, a MIDI file) could not be written whole: the file, why, and
// whether a file of that name is as it was.
#pragma once

#include <string>

namespace sv {

namespace platform {
class Wholefile;
}

// error is the system's error number.
std::string writefailuretext(const std::string &filename, int error, bool existed);
// An error box under the heading, the lead line first when there is one.
void reportwritefailure(const std::string &heading, const std::string &filename, int error, bool existed,
                        const std::string &lead = {});
void reportwritefailure(const std::string &heading, const std::string &filename, const platform::Wholefile &file,
                        const std::string &lead = {});

} // namespace sv
