// Files, folders, drives and processes. Paths are the file system's own
// bytes (UTF-8); folder paths the program keeps end in "/", and a file name
// is appended to a folder without adding one. A model text (Windows-1252)
// made into a file name is converted to UTF-8 by the caller.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

namespace platform {
class Wholefile;
}

// A folder the system cannot name.
class Efolderlocation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A file that cannot be opened, read or written.
class Einouterror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A file that could not be written whole: the system's error number, and
// whether a file of that name was there (it is as it was).
class Ewritefailed : public Einouterror {
public:
    Ewritefailed(const std::string &filename, const platform::Wholefile &file);
    int error;
    bool existed;
};
// The bytes in the file's place, whole or not at all; raises Ewritefailed.
void writefilewhole(const std::string &filename, std::string_view bytes);

// Temporary files and folders
// The run's private temporary folder, ending in "/".
std::string tempfolder();
// A new empty file named from the first three characters of prefix, a
// hexadecimal number and ".TMP" in the temporary folder; its full path, or
// the empty text when none could be made.
std::string createtempfile(const std::string &prefix);
std::string windowsfolder();
// Raises Efolderlocation with "Could not find 'MyDocuments' folder location."
std::string mydocumentsfolder();
// Raises Efolderlocation with "Could not find folder location."
std::string specialfolder(int folder);
// Whether a file can be made and written in the folder (its name with or
// without the final "/"); nothing of the folder's is written over.
bool folderwritable(const std::string &folder);
// The folder when the user can keep files in it, else empty: a folder that
// is gone, or one the program removes (a run's temporary folder), is never
// proposed or stored.
std::string keptfolder(const std::string &folder);
// Stored with the program's own key, outside the settings store.
void writeprogramsetting(const std::string &name, const std::string &value);

// Drives, named by letter: C is the root file system, D onward the other
// mounted file systems; '@' (the character before 'A') is the current folder's.
int drivetype(char letter);
bool onfixeddrive(const std::string &path);
std::string volumelabel(char letter);
bool drivehasdisk(char letter);
bool driveready(char letter);

// Files
int64_t filesize64(const std::string &path);
// "???" for a missing file, else the size with thousands commas.
std::string filesizetext(const std::string &path);
std::string changeextension(const std::string &name, const std::string &extension);
std::string addtofilename(const std::string &name, const std::string &text);
// Edits the name in place so it can serve as a file name; true when it
// stayed as it was (blanks at the ends aside). Bytes above 0x7F are kept.
bool makelegalfilename(std::string &name);

// Attribute bits of findfiles: hidden entries (names starting with "."),
// system entries (anything that is neither file nor folder) and folders are
// listed only when their bit is in the set.
enum : uint32_t { fareadonly = 1, fahidden = 2, fasysfile = 4, favolumeid = 8, fadirectory = 16, faarchive = 32,
                  faanyfile = 63 };
void findfiles(const std::string &folder, const std::string &mask, uint32_t attributes, bool recursive,
               std::vector<std::string> &list);

// -1 missing, 0 CR LF or undecided, 1 LF alone, 2 CR alone.
int linebreakstyle(const std::string &path);
// Raises Einouterror when the file or its copy cannot be opened.
void fixlinebreaks(const std::string &path, int style);

// Processes and memory
// Set when the program is shutting down; waits give up then.
extern bool programterminating;
int32_t runandwait(const std::string &commandline, int showstate);
// A word of a command line for runandwait, quoted: the program gets it whole
// and unchanged, whatever it holds (a file name with quotes or blanks).
std::string commandlineword(const std::string &word);
bool isprocessrunning(const std::string &name);
// Total physical memory in bytes; the rest through the out-arguments.
uint64_t memorystatus(uint32_t &memoryload, uint64_t &availablephysical, uint64_t &totalpagefile);

void resetfiles();

} // namespace sv
