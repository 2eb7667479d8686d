#include "documents/savescore.h"

#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scramble.h"
#include "documents/templates.h"
#include "model/common.h"
#include "model/systems.h"
#include "platform/ascii.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

constexpr int msgmorethanclefs = 207;
constexpr int msgbackupof = 756;
constexpr int msgscoresaved = 818;
constexpr int msgstavesaved = 819;
constexpr int msgstavessaved = 820;
constexpr int msgtemplatesaved = 829;
constexpr int msgtemplatecaption = 830;
constexpr int msgtemplateprompt = 831;
constexpr int msgtemplatesoff = 834;
constexpr int msgblankdescription = 835;
constexpr int msgtemplatenotsaved = 837;
constexpr int msgseriousheading = 9750;
constexpr int msgseriousfirst = 9751;   // .. 9754
constexpr int msgsaveerror = 9755;
constexpr int msgrenamedto = 9756;
constexpr int msgtemplatesaving = 9757;
constexpr int msgtemplatesave = 9758;

std::string filepart(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderpart(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool exists(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool writeall(int fd, const std::string &text)
{
    const char *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

std::string_view trimblanks(std::string_view line)
{
    const size_t b = line.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return line.substr(b, line.find_last_not_of(' ') - b + 1);
}

bool readwhole(const std::string &path, std::string &data, size_t limit)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    data.clear();
    char buffer[65536];
    bool ok = true;
    while (data.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        data.append(buffer, size_t(n));
    }
    ::close(fd);
    return ok;
}

// The scrambled file, unscrambled line by line, says what the text says.
bool scrambledmatches(const std::string &path, const std::string &text)
{
    std::string data;
    if (!readwhole(path, data, text.size() * 2 + 1024)) return false;
    size_t dpos = 0, tpos = 0;
    const std::string_view first = nexttextline(data, dpos);
    const std::string_view plainfirst = nexttextline(text, tpos);
    if (first.size() != plainfirst.size() || first.size() < 5 || first.substr(0, 4) != plainfirst.substr(0, 4) ||
        first.substr(5) != plainfirst.substr(5))
        return false;
    const int32_t savedkey = scramblekey;
    scramblekey = static_cast<unsigned char>(first[4]);
    bool same = true;
    std::string plain;
    while (same && (dpos < data.size() || tpos < text.size())) {
        if (dpos >= data.size() || tpos >= text.size()) {
            same = false;
            break;
        }
        unscrambleline(nexttextline(data, dpos), plain);
        same = trimblanks(plain) == trimblanks(nexttextline(text, tpos));
    }
    scramblekey = savedkey;
    return same;
}

bool readsback(const std::string &path, const std::string &text)
{
    std::string data;
    return readwhole(path, data, text.size()) && data == text;
}

// The text in a work file beside the target, flushed and read back whole;
// the work file's name, empty after any failure (nothing left behind).
std::string writechecked(const std::string &filename, const std::string &text)
{
    std::string pattern = folderpart(filename) + "." + filepart(filename) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {};
    struct stat info {};
    if (::stat(filename.c_str(), &info) == 0) {
        ::fchmod(fd, info.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = writeall(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && readsback(pattern, text);
    if (!ok) {
        std::remove(pattern.c_str());
        return {};
    }
    return pattern;
}

// The save did not reach the disk: the previous file, or its backup when
// the previous file is gone, is offered back.
void reportfailedsave(const std::string &filename)
{
    std::string text;
    for (int i = 0; i < 4; ++i) text += loadstr(msgseriousfirst + i) + (i < 3 ? "\r\r" : "");
    if (showmessagebox(loadstr(msgseriousheading), text, mterror, mbyes | mbno) != mryes) return;
    const std::string backup = backupcopyname(filename);
    if (!exists(filename) && exists(backup) && std::rename(backup.c_str(), filename.c_str()) == 0)
        showmessagebox(loadstr(msgsaveerror), backup + loadstr(msgrenamedto) + filename, mtwarning, mbok);
}

} // namespace

std::string backupcopyname(const std::string &filename)
{
    const std::string name = filepart(filename);
    const size_t dot = name.find_last_of('.');
    return folderpart(filename) + loadstr(msgbackupof) + (dot == std::string::npos ? name : name.substr(0, dot)) +
           ".SVB";
}

void makebackupcopy(const std::string &filename)
{
    if (!keepbackups) return;
    const std::string backup = backupcopyname(filename);
    std::remove(backup.c_str());
    // A second name for the same file: the previous version stays where it
    // is until the new one replaces it.
    if (::link(filename.c_str(), backup.c_str()) == 0) return;
    std::error_code error;
    std::filesystem::copy_file(filename, backup, std::filesystem::copy_options::overwrite_existing, error);
}

std::string savedmessage(const std::string &filename, int first, int last, bool istemplate)
{
    const std::string file = filepart(filename);
    char text[1024];
    if (istemplate)
        std::snprintf(text, sizeof text, loadstr(msgtemplatesaved).c_str(), file.c_str());
    else if (first == 0 && last >= int(stavecount))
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

bool savescorefile(const std::string &filename, int first, int last, bool showprogress, bool istemplate,
                    bool numberpagesfromfirst, int fontcount)
{
    const uint8_t previousmode = editmode;
    const bool window = uihooks().hasscorewindow();
    if (window) uihooks().setmode(emsaving);
    auto finish = [&](bool written) {
        if (showprogress) uihooks().closeinfosimple();
        scoreoptions.taggedformat = true;
        if (window) uihooks().setmode(previousmode);
        return written;
    };

    if (istemplate) {
        if (hasmorethanclefsandkeys(uint16_t(std::max(first, 1)), uint16_t(last)) &&
            showmessagebox(loadstr(msgtemplatesaving), loadstr(msgmorethanclefs), mtwarning, mbyes | mbabort) !=
                mryes)
            return finish(false);
        bool confirmed = false;
        std::string description;
        templatedescription(filename, confirmed, description);
        if (!confirmed) return finish(false);
        scoreoptions.description = description;
    }
    uihooks().setinfosimplemessage(savedmessage(filename, first, last, istemplate));
    if (showprogress) {
        uihooks().setinfosimpleactivity("OK");
        uihooks().showinfosimple();
    }

    const std::string text = writescoretext(filename, first, last, istemplate, numberpagesfromfirst, fontcount);
    std::string work = writechecked(filename, text);
    if (!work.empty()) {
        bool scrambled = false;
        try {
            scramblescorefile(work);
            scrambled = scrambledmatches(work, text);
        } catch (const std::exception &) {
        }
        if (!scrambled) {
            std::remove(work.c_str());
            work.clear();
        }
    }
    if (!work.empty() && std::rename(work.c_str(), filename.c_str()) != 0) {
        std::remove(work.c_str());
        work.clear();
    }
    if (work.empty()) {
        if (showprogress) uihooks().closeinfosimple();
        reportfailedsave(filename);
        showprogress = false;
        return finish(false);
    }
    return finish(true);
}

bool savescoredispatch(const std::string &filename, int first, int last, bool showprogress, bool istemplate,
                       uint8_t format, bool numberpagesfromfirst, int fontcount)
{
    (void)format;   // the tagged format is always written
    scoreoptions.fileformat = 1;
    return savescorefile(filename, first, last, showprogress, istemplate, numberpagesfromfirst, fontcount);
}

bool savechosenscore(const std::string &chosen, int first, int last, bool makecurrent)
{
    if (makecurrent) {
        openeddocumentpath = chosen;
        uihooks().addtohistory(chosen);
        scorefilename = chosen;
        const std::string name = filepart(chosen);
        const bool svq = name.size() >= 4 && asciilowered(std::string_view(name).substr(name.size() - 4)) == ".svq";
        if (keepbackups && svq && exists(chosen)) makebackupcopy(chosen);
        if (onfixeddrive(chosen)) filedirectory = folderpart(chosen);
        if (uihooks().hasscorewindow()) uihooks().setscorecaption(chosen);
    }
    return savescoredispatch(chosen, first, last, userlevel < 4, false, scoreoptions.fileformat, false, -1);
}

bool savechosentemplate(const std::string &chosen, uint16_t stave)
{
    uint16_t first, last;
    systemextent(stave, first, last);
    const bool written = savescorefile(chosen, first, last, true, true, false, -1);
    if (!usetemplates) showmessageonce(msgtemplatesoff, 3, false);
    listtemplates();
    return written;
}

} // namespace sv
