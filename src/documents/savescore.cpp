#include "documents/savescore.h"

#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scorefilestate.h"
#include "documents/scorefilewriter.h"
#include "documents/scorewriter.h"
#include "documents/scramble.h"
#include "documents/templates.h"
#include "model/common.h"
#include "model/score.h"
#include "model/session.h"
#include "model/systems.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

// A crash-copy failure has been said and is not said again.
bool crashcopyfailuresaid = false;

std::string filepart(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool exists(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string withargument(int n, const std::string &argument)
{
    std::string text = loadstr(n);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

// The extension of the name's last part, with its dot; empty for none.
std::string extensionof(const std::string &path)
{
    const std::string name = filepart(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

bool isscoreextension(const std::string &extension)
{
    const std::string e = asciilowered(extension);
    return e == ".svq" || e == ".svb" || e == ".svt";
}

bool haslowercase(const std::string &text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The program's extension in the case of the one the name has: lower case
// after a lower-case extension, else as the program spells it.
std::string casedlike(const std::string &extension, const std::string &model)
{
    const bool upper = std::any_of(model.begin(), model.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return haslowercase(model) && !upper ? asciilowered(extension) : extension;
}

// The name with `extension` in place of a score extension, or added.
std::string withscoreextension(const std::string &name, const std::string &extension)
{
    const std::string own = extensionof(name);
    if (isscoreextension(own)) return name.substr(0, name.size() - own.size()) + casedlike(extension, own);
    return name + casedlike(extension, own);
}

// The bytes written at a time: large enough for few calls, small enough to
// stay in the cache while they are written and read back.
constexpr size_t saveblock = size_t(1) << 20;

// A link is saved through: the file it names gets the score.
std::string savedtarget(const std::string &filename)
{
    struct stat info {};
    if (::lstat(filename.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return filename;
    char *real = ::realpath(filename.c_str(), nullptr);
    if (!real) return filename;
    std::string target(real);
    std::free(real);
    return target;
}

void reportfailedsave(const std::string &filename, int error, bool existed, bool crashcopy)
{
    std::string text = withargument(crashcopy ? msgcrashnotsaved : msgnotsaved, filename) + "\r\r" +
                       savefailurereason(error, filename) + "\r\r";
    if (crashcopy) text += loadstr(msgcrashsaidonce);
    else text += loadstr(existed ? msgkeptprevious : msgnothingwritten) + " " + loadstr(msgsaveelsewhere);
    showmessagebox(loadstr(msgsaveerror), text, mterror, mbok);
}

enum class Tsavekind { score, crashcopy };

bool savetext(Tscore &score, const Tsession &session, const std::string &filename, const Tsavescope &scope,
              bool showprogress, Tsavekind kind, Tfileguard *guard);

} // namespace

bool scoreneedsname(const std::string &filename)
{
    const auto endswith = [&](const std::string &tail) {
        return filename.size() >= tail.size() && filename.compare(filename.size() - tail.size(), tail.size(), tail) == 0;
    };
    return filename.empty() || endswith("AutoSave.SVQ") || endswith("Scanned.SVQ") || filename.compare(0, 6, "NoName") == 0;
}

std::string scoresavename(const std::string &filename)
{
    const std::string own = asciilowered(extensionof(filename));
    if (own != ".svb" && own != ".svt") return filename;
    return withscoreextension(filename, ".SVQ");
}

std::string chosensavename(const std::string &filename)
{
    return isscoreextension(extensionof(filename)) ? filename : filename + casedlike(".SVQ", extensionof(filename));
}

// The longest name a folder entry may have.
constexpr size_t longestname = NAME_MAX;

std::string backupcopyname(const std::string &filename)
{
    const std::string prefix = loadstr(msgbackupof);
    std::string name = withscoreextension(filepart(filename), ".SVB");
    // A long name is cut ahead of its extension so that the backup's name fits.
    if (prefix.size() + name.size() > longestname) {
        const std::string extension = extensionof(name);
        name = name.substr(0, longestname - prefix.size() - extension.size()) + extension;
    }
    return platform::folderofpath(filename) + prefix + name;
}

void makebackupcopy(const std::string &filename)
{
    // Without a file to keep, the older backup is the only copy left.
    if (!keepbackups || !exists(filename)) return;
    const std::string backup = backupcopyname(filename);
    // A link's backup is a copy of the file it names: a second link would
    // follow it to the new version, and a second name of the file beside
    // the link would not be known there for the backup it is.
    const std::string file = savedtarget(filename);
    std::remove(backup.c_str());
    // A second name for the same file: the previous version stays where it
    // is until the new one replaces it.
    if (file == filename && ::link(file.c_str(), backup.c_str()) == 0) return;
    std::error_code error;
    std::filesystem::copy_file(file, backup, std::filesystem::copy_options::overwrite_existing, error);
}

std::string savefailurereason(int error, const std::string &filename)
{
    const std::string folder = platform::folderpathname(filename);
    switch (error) {
    case savereadback: return loadstr(msgreadbackdiffers);
    case savelinetoolong: return loadstr(msglinetoolong);
    case savefilereadonly: return loadstr(msgreadonlyfile);
    case saveownerchange: return loadstr(msgownerchange);
    case EACCES: case EPERM: return withargument(msgreadonlyfolder, folder);
    case EROFS: return withargument(msgreadonlydisk, folder);
    case ENOSPC: return withargument(msgdiskfull, folder);
    case EDQUOT: return withargument(msgquota, folder);
    case ENOENT: case ENOTDIR: return withargument(msgnofolder, folder);
    case EFBIG: return loadstr(msgtoolarge);
    case ENAMETOOLONG: return loadstr(msgnametoolong);
    case EIO: return loadstr(msgdiskerror);
    default: return withargument(msgsystemsaid, std::strerror(error));
    }
}

void resetsavescore()
{
    crashcopyfailuresaid = false;
}

std::string savedmessage(const Tscore &score, const std::string &filename, int first, int last, bool istemplate)
{
    const std::string file = filepart(filename);
    char text[1024];
    if (istemplate)
        std::snprintf(text, sizeof text, loadstr(msgtemplatesaved).c_str(), file.c_str());
    else if (first == 0 && last >= int(score.stavecount))
        std::snprintf(text, sizeof text, loadstr(msgscoresaved).c_str(), file.c_str());
    else if (first == last)
        std::snprintf(text, sizeof text, loadstr(msgstavesaved).c_str(), first, file.c_str());
    else
        std::snprintf(text, sizeof text, loadstr(msgstavessaved).c_str(), std::max(1, first), last,
                      file.c_str());
    return text;
}

void templatedescription(const std::string &filename, bool &confirmed, std::string &description)
{
    description.clear();
    for (;;) {
        std::string text;
        confirmed = askforstring(loadstr(msgtemplatecaption), loadstr(msgtemplateprompt), text);
        if (!confirmed) {
            showinfomessage(loadstr(msgtemplatenotsaved));
            return;
        }
        if (!text.empty()) {
            description = text;
            break;
        }
        showmessagebox(loadstr(msgtemplatesave), loadstr(msgblankdescription), mterror, mbok);
    }
    templatelist.push_back(templateline(description, filename));
    std::sort(templatelist.begin(), templatelist.end());
}

namespace {

bool savetext(Tscore &score, const Tsession &session, const std::string &filename, const Tsavescope &scope,
              bool showprogress, Tsavekind kind, Tfileguard *guard)
{
    const int first = scope.first, last = scope.last;
    const bool istemplate = scope.istemplate;
    const uint8_t previousmode = session.editmode;
    const bool window = uihooks().hasscorewindow();
    if (window) uihooks().setmode(emsaving);
    auto finish = [&](bool written) {
        if (showprogress) uihooks().closeinfosimple();
        score.scoreoptions.taggedformat = true;
        if (window) uihooks().setmode(previousmode);
        return written;
    };

    if (istemplate) {
        if (hasmorethanclefsandkeys(score, uint16_t(std::max(first, 1)), uint16_t(last)) &&
            showmessagebox(loadstr(msgtemplatesaving), loadstr(msgmorethanclefs), mtwarning, mbyes | mbabort) !=
                mryes)
            return finish(false);
        bool confirmed = false;
        std::string description;
        templatedescription(filename, confirmed, description);
        if (!confirmed) return finish(false);
        score.scoreoptions.description = description;
    }
    uihooks().setinfosimplemessage(savedmessage(score, filename, first, last, istemplate));
    if (showprogress) {
        uihooks().setinfosimpleactivity("OK");
        uihooks().showinfosimple();
    }

    preparescoreforsaving(score, first, last);
    randomize();
    const int32_t key = choosescramblekey();
    const std::string target = savedtarget(filename);
    const bool existed = exists(target);
    // Scrambled and written as it is made: a large score's text is never held whole.
    const int error = writescorefileinplace(
        target,
        [&](const Tbytesink &put) {
            return writescorebytes(score, filename, scope, key, put, saveblock);
        },
        guard);
    if (error == 0) {
        if (kind == Tsavekind::crashcopy) crashcopyfailuresaid = false;
        return finish(true);
    }
    if (showprogress) uihooks().closeinfosimple();
    showprogress = false;
    // Changed behind the save: the caller asks what to do.
    if (error == savechangedbehind) return finish(false);
    if (kind == Tsavekind::score) {
        reportfailedsave(filename, error, existed, false);
    } else if (!crashcopyfailuresaid) {
        crashcopyfailuresaid = true;
        reportfailedsave(filename, error, existed, true);
    }
    return finish(false);
}

} // namespace

bool savescorefile(Tscore &score, const Tsession &session, const std::string &filename, const Tsavescope &scope,
                   bool showprogress, Tfileguard *guard)
{
    return savetext(score, session, filename, scope, showprogress, Tsavekind::score, guard);
}


bool savescoredispatch(Tscore &score, const Tsession &session, const std::string &filename, const Tsavescope &scope,
                       bool showprogress, uint8_t format, Tfileguard *guard)
{
    (void)format;   // the tagged format is always written
    score.scoreoptions.fileformat = 1;
    return savescorefile(score, session, filename, scope, showprogress, guard);
}


bool savecrashcopy(Tscore &score, const Tsession &session, const std::string &filename)
{
    score.scoreoptions.fileformat = 1;
    return savetext(score, session, filename, Tsavescope::whole(score), false, Tsavekind::crashcopy, nullptr);
}


bool savechosenscore(Tdocument &doc, const Tsession &session, const std::string &chosen, int first, int last, bool makecurrent)
{
    Tscore &score = doc.score;
    const std::string name = chosensavename(chosen);
    // The dialog asked about the name as typed, not about the one with the extension added.
    if (name != chosen && exists(name) &&
        showmessagebox(loadstr(msgsavetitle), withargument(msgreplacefile, filepart(name)), mtconfirmation,
                       mbyes | mbno) != mryes)
        return false;
    if (makecurrent) {
        openeddocumentpath = name;
        uihooks().addtohistory(name);
        doc.path = name;
        if (keepbackups && exists(name)) makebackupcopy(name);
        if (onfixeddrive(name)) filedirectory = platform::folderofpath(name);
        if (uihooks().hasscorewindow()) uihooks().setscorecaption(name);
    }
    Tfileguard guard;
    const bool saved = savescoredispatch(score, session, name, Tsavescope{first, last}, userlevel < 4,
                                         score.scoreoptions.fileformat, &guard);
    if (saved && makecurrent) {
        // As written, not as it may be by now: another copy's save since is seen.
        rememberscorefile(doc, name, guard.written);
        Tlockholder holder;
        takescorelock(doc, name, holder);
    }
    return saved;
}


bool savechosentemplate(Tscore &score, const Tsession &session, const std::string &chosen, uint16_t stave)
{
    uint16_t first, last;
    systemextent(score, stave, first, last);
    const bool written = savescorefile(score, session, chosen, Tsavescope{first, last, true}, true);
    if (!usetemplates) showmessageonce(msgtemplatesoff, 3, false);
    listtemplates();
    return written;
}

} // namespace sv
