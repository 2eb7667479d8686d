/*
 * Reads and writes program settings as text in one open store, converting Windows-1252 to UTF-8 on
 * the way in and back on the way out. The typed writers turn their value into text for writetext;
 * the typed readers take theirs from readtext and give the caller's default when nothing usable is
 * found. Outside a batch the file is reloaded before a value is read or written; inside one,
 * reloading stops and the writes are held until the batch ends. opensettings has to come first:
 * with no store, writes do nothing and reads give defaults.
 */
#include "services/myini.h"

#include "platform/inifile.h"
#include "platform/shell.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/textcodec.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

namespace sv {

bool programfolderwritable = true;

namespace {

// Kept when closesettings drops the store, so settingsmode still tells the mode last opened. It
// also selects how a failed write is reported.
int32_t storemode = 0;
std::unique_ptr<platform::IniFile> store;
// True from beginsettingsbatch to endsettingsbatch. While it is set nothing may reload the store,
// since a reload drops values that have not reached the file.
bool batching = false;
// A settings file that could not be written has been said.
bool failuresaid = false;
// Why the settings file was not read at opening, until the frame says it.
std::string settingsnotice;

// Counts bytes, so it is applied after conversion to Windows-1252, where a byte is a whole
// character; cutting UTF-8 could split one.
std::string cut255(std::string s)
{
    if (s.size() > 255) s.resize(255);
    return s;
}

// Does not return. Outside mode 0 it asks the store for its path, so a store must be open.
[[noreturn]] void writefailed(const std::string &ident)
{
    if (storemode == 0) throw Esettingserror("Failed to set data for '" + ident + "'");
    throw Esettingserror("Unable to write to " + store->path());
}

// Nothing is kept between calls: each one starts from the file as it is
// now, so values another program wrote meanwhile are read and kept.
void writetext(const std::string &section, const std::string &ident, const std::string &value)
{
    if (!store) return;
    if (!batching) store->reload();
    if (!store->write(cp1252toutf8(section), cp1252toutf8(ident), cp1252toutf8(value))) writefailed(ident);
}

// Leaves value untouched when it returns false, so a caller can tell a missing ident from one
// holding empty text.
bool readtext(const std::string &section, const std::string &ident, std::string &value)
{
    if (!store) return false;
    if (!batching) store->reload();
    std::string v;
    if (!store->read(cp1252toutf8(section), cp1252toutf8(ident), v)) return false;
    value = utf8tocp1252(v);
    return true;
}

void setasideunreadable()
{
    // A file too large or unreadable would stop every start: it goes aside
    // whole, and the program runs on its defaults and a new file.
    const std::string path = store->path(), why = store->loadproblem();
    std::string aside;
    // Only a file goes aside: a folder under the name is no settings file.
    std::error_code error;
    // The status of the name itself is taken, without following links, so a symbolic link is left
    // in place as a folder is.
    const bool isfile = std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
    // Tries ".unread", then ".unread2" up to ".unread99", and takes the first free name so that a
    // file set aside earlier is not overwritten. With all of them taken, aside stays empty and the
    // file stays where it is.
    for (int n = 1; isfile && n < 100 && aside.empty(); ++n) {
        const std::string candidate = path + (n == 1 ? ".unread" : ".unread" + std::to_string(n));
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) aside = candidate;
    }
    const std::string shown = utf8tocp1252(path);
    if (!aside.empty() && std::rename(path.c_str(), aside.c_str()) == 0) {
        // The store still describes the file just moved; reloading makes it start afresh under the
        // old name.
        store->reload();
        settingsnotice = loadstrwith(msgsettingsunreadableaside, {shown, why, utf8tocp1252(aside)});
    } else {
        settingsnotice = loadstrwith(msgsettingsunreadable, {shown, why});
    }
}

} // namespace

// Changes value only on success. "$1F" gives 31.
bool settingtoint(const std::string &text, int32_t &value)
{
    const std::optional<int32_t> v = parseinteger(text, {.blanks = true, .chex = true});
    if (v) value = *v;
    return v.has_value();
}

// A mode other than 0 or 1 leaves the store closed. Any batch still open on the previous store is
// forgotten.
void opensettings(const std::string &name, int32_t mode)
{
    store.reset();
    batching = false;
    storemode = mode;
    if (mode == 0) {
        store = std::make_unique<platform::IniFile>(platform::registrykeyfile(name));
    } else if (mode == 1) {
        store = std::make_unique<platform::IniFile>(name);
    }
    if (store && !store->loadproblem().empty()) setasideunreadable();
}

// Hands the notice over and empties it in one step, so a second call gives an empty string.
std::string takesettingsnotice()
{
    return std::exchange(settingsnotice, std::string());
}

void closesettings()
{
    store.reset();
    batching = false;
}

// Reloads before holding, so the batch builds on what the file contains now. Batches do not nest:
// one flag marks them, and the first end closes the batch.
void beginsettingsbatch()
{
    if (!store) return;
    store->reload();
    store->hold();
    batching = true;
}

// Ending when no batch is open counts as success. The flag is cleared before the write is tried,
// so a failed batch is over too and later calls reload again.
bool endsettingsbatch(std::string &why)
{
    if (!store || !batching) return true;
    batching = false;
    if (store->release()) return true;
    why = store->error();
    // What the file holds stands; the unwritten values are dropped.
    store->reload();
    return false;
}

Tsettingsbatch::~Tsettingsbatch()
{
    std::string why;
    if (!finished_) endsettingsbatch(why);
}

bool Tsettingsbatch::finish()
{
    // Set before the write is tried, so the destructor leaves the batch alone even when this call
    // fails.
    finished_ = true;
    std::string why;
    const std::string path = settingsfilepath();
    if (endsettingsbatch(why)) {
        // A success arms the message again, so the next failure is shown; failures in between only
        // return false.
        failuresaid = false;
        return true;
    }
    if (failuresaid) return false;
    failuresaid = true;
    showmessagebox(loadstr(msgsettingsnotsaved), loadstrwith(msgsettingswritefailed, {path, why}), mterror, mbok);
    return false;
}

bool settingsopen() { return store != nullptr; }

int32_t settingsmode() { return storemode; }

std::string settingsfilepath() { return store ? store->path() : std::string(); }

// Raises an error only in INI mode; in registry mode a refused removal passes without one.
void erasesettingsection(const std::string &section)
{
    if (!store) return;
    if (!batching) store->reload();
    if (!store->removesection(cp1252toutf8(section)) && storemode == 1)
        throw Esettingserror("Unable to write to " + store->path());
}

// Works on the path alone and ignores the result of the removal, so a file that does not exist is
// no error.
void erasesettingskey(const std::string &name, int32_t mode)
{
    const std::string path = mode == 0 ? platform::registrykeyfile(name) : name;
    QFile::remove(QString::fromStdString(path));
}

void writesettingstring(const std::string &section, const std::string &ident, const std::string &value)
{
    writetext(section, ident, value);
}

void writesettingbool(const std::string &section, const std::string &ident, bool value)
{
    writetext(section, ident, value ? "1" : "0");
}

void writesettingint(const std::string &section, const std::string &ident, int32_t value)
{
    writetext(section, ident, std::to_string(value));
}

void writesettingint64(const std::string &section, const std::string &ident, int64_t value)
{
    // The low half is stored signed; the high half is chosen so that
    // high * 2^32 + low gives the value back, and a pair key left over from
    // an earlier larger value is removed.
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    // The shift rounds down, so a negative low half needs one more in the high half. 3000000000 is
    // stored as low -1294967296 and high 0 + 1 = 1; -1 is stored as low -1 and high -1 + 1 = 0,
    // needing no pair key.
    const int64_t high = (value >> 32) + (low < 0 ? 1 : 0);
    writetext(section, ident, std::to_string(low));
    // The high half lives under the ident with "1" added, so no other setting in the section may
    // use that name.
    const std::string pair = ident + "1";
    if (high != 0) {
        writetext(section, pair, std::to_string(high));
    } else if (store && store->haskey(cp1252toutf8(section), cp1252toutf8(pair))) {
        if (!store->removekey(cp1252toutf8(section), cp1252toutf8(pair))) writefailed(pair);
    }
}

std::string readsettingstring(const std::string &section, const std::string &ident, const std::string &def)
{
    std::string v;
    if (!readtext(section, ident, v)) return def;
    // Only reading cuts to 255 characters; writesettingstring stores the whole text.
    return cut255(std::move(v));
}

// The default covers both a missing ident and text that is not a number.
int64_t readsettingint(const std::string &section, const std::string &ident, int32_t def)
{
    std::string v;
    int32_t n = 0;
    if (!readtext(section, ident, v) || !settingtoint(v, n)) return def;
    return n;
}

// A number other than 0 is true. Text that is not a number, such as "yes", gives the default.
bool readsettingbool(const std::string &section, const std::string &ident, bool def)
{
    return readsettingint(section, ident, def ? 1 : 0) != 0;
}

int64_t readsettingint64(const std::string &section, const std::string &ident, int32_t def)
{
    const int64_t high = readsettingint(section, ident + "1", 0);
    const int64_t low = readsettingint(section, ident, def);
    // Computed unsigned so that a negative half wraps instead of overflowing: high 1 and low
    // -1294967296 give 3000000000. A missing pair key counts as high 0.
    return static_cast<int64_t>(static_cast<uint64_t>(high) * 4294967296ull + static_cast<uint64_t>(low));
}

// The default is bounded as well, so one outside the range is not returned as it stands.
int32_t readclampedint(const std::string &section, const std::string &ident, int32_t def, int32_t minimum,
                       int32_t maximum)
{
    int64_t v = readsettingint(section, ident, def);
    if (v < minimum) v = minimum;
    if (v > maximum) v = maximum;
    return static_cast<int32_t>(v);
}

bool northamericanlocale()
{
    // The paper locale decides, as the user's default locale did.
    const char *vars[] = {"LC_ALL", "LC_PAPER", "LANG"};
    // The first variable that is set and not empty decides alone; later ones are not consulted
    // even if its locale is not in the list.
    for (const char *var : vars) {
        const char *v = std::getenv(var);
        if (!v || !*v) continue;
        std::string name(v);
        // Drops the encoding and modifier, so "en_US.UTF-8" compares as "en_US"; a name with
        // neither is kept whole.
        name = name.substr(0, name.find_first_of(".@"));
        return name == "en_US" || name == "fr_CA" || name == "en_CA";
    }
    return false;
}

int32_t defaultpagewidth() { return northamericanlocale() ? 8500 : 8270; }

int32_t defaultpagelength() { return northamericanlocale() ? 11000 : 11690; }

std::string inifilepath()
{
    if (!programfolderwritable) return "QUENBY7.INI";
    // Joined without a separator, so the folder has to end with one.
    return platform::companyconfigfolder() + "QUENBY7.INI";
}

void resetsettings()
{
    store.reset();
    batching = false;
    failuresaid = false;
    settingsnotice.clear();
    storemode = 0;
    programfolderwritable = true;
}

} // namespace sv
