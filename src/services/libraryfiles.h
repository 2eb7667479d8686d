// The per-user library files (TAB tunings, percussion maps, instrument
// groups, hyphenation words) and their set-up from the basic copies shipped
// with the program; the latest-version text and the system information box.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sv {

// The per-user library folder with a final "/"; empty when it could not be made.
extern std::string libraryfolder;
// Where the shipped basic library files are, with a final "/".
extern std::string programlibraryfolder;
// The library files' names, as they stand in the folder.
extern const std::array<const char *, 4> libraryfilenames;
// Lines of the latest-version page fetched from the network.
extern std::vector<std::string> latestversiontext;

// Makes the folder under the user's data folder and copies in the library
// files when any is missing.
void initlibraryfiles(std::string &folder);
// 1 when the basic copy was put in place, else 0.
int copylibraryfile(const std::string &name);
// Puts the background patterns that come with the program ("b_*.bmp") into
// the folder (with a final "/") where one of that name is missing; how many
// were put there.
int installbackgroundpatterns(const std::string &folder);
// The newest version from the history's lines: the text after the label of
// the first "Current version " line, or one of the two failure texts.
std::string parselatestversion(const std::vector<std::string> &lines);
void systeminformationreport();

} // namespace sv
