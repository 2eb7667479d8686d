// The settings store: sections and idents holding text, kept between runs.
// "Registry" mode (0) keeps them in the settings file that stands for the
// registry key; INI mode (1) in the INI file named at open time. Texts are
// Windows-1252 like every model text; the files hold UTF-8.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sv {

// Raised when the store cannot be written.
class Esettingserror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A settings file that is there but cannot be read (too large, a folder,
// no permission) is renamed aside (".unread" added) and the store starts
// empty; what happened waits in takesettingsnotice.
void opensettings(const std::string &name, int32_t mode);
// What the user is to be told about the settings file at start, once;
// empty when it was read.
std::string takesettingsnotice();
void closesettings();
bool settingsopen();
int32_t settingsmode();
// The file the open store keeps its values in (empty when closed).
std::string settingsfilepath();

void erasesettingsection(const std::string &section);
// Deletes a whole key (registry mode) or INI file with everything in it;
// the store must be closed and is reopened by the caller.
void erasesettingskey(const std::string &name, int32_t mode);

// Writes between these two reach the file together, once, at the end:
// false (the file as it was, `why` the system's reason) when they cannot.
void beginsettingsbatch();
bool endsettingsbatch(std::string &why);
// The same as a scope: finish() writes and, when the file cannot be
// written, says so naming the file, once until a batch is written again;
// a batch left unfinished (an exception) ends quietly.
class Tsettingsbatch {
public:
    Tsettingsbatch() { beginsettingsbatch(); }
    ~Tsettingsbatch();
    Tsettingsbatch(const Tsettingsbatch &) = delete;
    Tsettingsbatch &operator=(const Tsettingsbatch &) = delete;
    bool finish();

private:
    bool finished_ = false;
};

void writesettingstring(const std::string &section, const std::string &ident, const std::string &value);
void writesettingbool(const std::string &section, const std::string &ident, bool value);
void writesettingint(const std::string &section, const std::string &ident, int32_t value);
void writesettingint64(const std::string &section, const std::string &ident, int64_t value);

std::string readsettingstring(const std::string &section, const std::string &ident, const std::string &def);
bool readsettingbool(const std::string &section, const std::string &ident, bool def);
int64_t readsettingint(const std::string &section, const std::string &ident, int32_t def);
int64_t readsettingint64(const std::string &section, const std::string &ident, int32_t def);

// The integer read with the default, raised to the minimum, then lowered to
// the maximum (so the maximum wins when the minimum exceeds it).
int32_t readclampedint(const std::string &section, const std::string &ident, int32_t def, int32_t minimum,
                       int32_t maximum);

// Settings text to a signed 32-bit integer: leading blanks, an optional
// sign, decimal digits or hexadecimal after "$", "0x", "0X", "x" or "X".
bool settingtoint(const std::string &text, int32_t &value);

bool northamericanlocale();
int32_t defaultpagewidth();
int32_t defaultpagelength();

// Whether the program's own folder can be written; the frame sets it at start-up.
extern bool programfolderwritable;
// The program's INI file.
std::string inifilepath();

// The registry key path the program keeps its settings under.
inline constexpr const char *settingskeypath = "\\Software\\Tollanby Software\\Scorevane";

// Closes the store and forgets the folder flag.
void resetsettings();

} // namespace sv
