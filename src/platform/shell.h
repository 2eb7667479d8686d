// The folders the program uses, mapped onto the XDG folders of the desktop.
// Folder paths returned here end in "/" unless said otherwise.
#pragma once

#include <string>

namespace sv::platform {

// $XDG_CONFIG_HOME/Tollanby Software/ (where the settings files live).
std::string companyconfigfolder();

// The settings file that stands for a registry key path such as
// "\Software\Tollanby Software\Scorevane": the key's path below "Software"
// inside the configuration folder, with ".ini" appended.
std::string registrykeyfile(const std::string &keypath);

// $XDG_DATA_HOME/Tollanby Software/Scorevane/: what the program writes
// where the original wrote beside itself.
std::string programdatafolder();

// The user's documents folder, without a final "/"; empty when unknown.
std::string documentsfolderpath();

// A shell special folder by its classic number, without a final "/";
// empty when the number has no counterpart here.
std::string specialfolderpath(int folder);

// The system's shared data folder, standing in for the Windows folder
// (help files live in its "help" folder).
std::string systemfolderpath();

// The running program's file name without its folder and extension.
std::string programbasename();

// Opens a document with the desktop's program for it; false when none could be started.
bool opendocument(const std::string &path);

} // namespace sv::platform
