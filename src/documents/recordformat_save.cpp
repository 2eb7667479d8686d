// Saving the score as a record file: the checks and questions around the
// file builder, and the messages for what goes wrong on the disk.
#include "documents/recordformat.h"

#include "model/session.h"
#include "documents/fonttable.h"
#include "documents/readwrite.h"
#include "documents/savescore.h"
#include "documents/scorefilewriter.h"
#include "documents/scorewriter.h"
#include "model/common.h"
#include "model/score.h"
#include "platform/files.h"
#include "services/messages.h"
#include "services/programstate.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

constexpr const char *savingheading = "Saving score";

std::string formatcode(int entry, int code)
{
    char text[512];
    std::snprintf(text, sizeof text, loadstr(entry).c_str(), code);
    return text;
}

// The run-time error code the messages know for a failed system call.
int runtimecode(int error)
{
    switch (error) {
    case ENOENT: return 2;
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBUSY:
    case ETXTBSY: return 32;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    default: return error;
    }
}

// A code the messages know says its cause, while writing as well as while
// opening; any other gives its number.
void showfileerror(int code, bool whilewriting)
{
    static constexpr int known[] = {2, 3, 4, 5, 32, 101, 106};
    std::string text;
    if (std::find(std::begin(known), std::end(known), code) != std::end(known)) {
        text = loadstr(msgrecordformaterrors + code);
    } else if (whilewriting) {
        text = formatcode(msgwriteerror, code);
    } else {
        text = formatcode(msgprocesserror, code);
    }
    showmessagebox(savingheading, text, mterror, mbok);
}

// Writes the bytes into the file as it stands; a failure shows its message
// and leaves what was written.
bool writestraight(const std::string &name, const std::vector<uint8_t> &bytes)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        showfileerror(runtimecode(errno), false);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            showfileerror(runtimecode(error), true);
            return false;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0) {
        showfileerror(runtimecode(errno), false);
        return false;
    }
    return true;
}

// A file gets the bytes through the score files' one writer (its work file,
// owner and group kept), which replaces it only once whole: a failure shows
// its message and leaves the file as it was. A link keeps naming the file
// it names; a device or a pipe, with no file to replace, takes the bytes as
// they come.
bool writebytes(const std::string &name, const std::vector<uint8_t> &bytes)
{
    const std::string target = platform::linkedfile(name);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return writestraight(target, bytes);
    const int error = writescorefileinplace(target, [&](const std::function<bool(std::string_view)> &put) {
        return put(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    });
    switch (error) {
    case 0: return true;
    case savefilereadonly: showfileerror(runtimecode(EACCES), false); break;
    case savereadback:
    case savelinetoolong:
    case saveownerchange:
        showmessagebox(savingheading, savefailurereason(error, target), mterror, mbok);
        break;
    default: showfileerror(runtimecode(error), error == EIO); break;
    }
    return false;
}

} // namespace

bool writelegacyscore(Tscore &score, const Tsession &session, const std::string &name, uint16_t first, uint16_t last, bool templateflag,
                      bool showprogress)
{
    Trecordmisfit misfit;
    if (!fitsrecordformat(score, 1, score.stavecount, &misfit)) {
        showmessagebox("", misfitmessage(misfit), mterror, mbok);
        return false;
    }
    if (haslegacylosses(score, 1, score.stavecount) &&
        showmessagebox(savingheading, loadstr(msgfeatureslost), mtconfirmation, mbyes | mbno) != mryes)
        return false;

    // The score window stays in the saving mode until the file is closed.
    const uint8_t previousmode = session.editmode;
    const bool window = uihooks().hasscorewindow();
    auto restoremode = [&] {
        if (window) uihooks().setmode(previousmode);
    };
    if (window) uihooks().setmode(emsaving);
    Tlegacywrite what;
    compactfonts(score, what.fontsinuse);
    if (templateflag) {
        if (hasmorethanclefsandkeys(score, 1, score.stavecount) &&
            showmessagebox(savingheading, loadstr(msgmorethanclefs), mtwarning, mbyes | mbabort) != mryes) {
            restoremode();
            return false;
        }
        bool confirmed = false;
        templatedescription(name, confirmed, what.description);
        if (!confirmed) {
            restoremode();
            score.scoreoptions.taggedformat = false;
            return false;
        }
    }
    uihooks().setinfosimplemessage(savedmessage(score, name, first, first == 0 ? score.stavecount : last, templateflag));
    if (showprogress) {
        uihooks().setinfosimpleactivity("OK");
        uihooks().showinfosimple();
    }
    score.scorefonts[0] = score.scoreoptions.scorefont;
    what.first = first;
    what.last = first == 0 ? score.stavecount : last;
    what.templateflag = templateflag;
    what.screenppi = currentscreenppi();
    what.ghb = score.scoreoptions.patch;
    const bool written = writebytes(name, buildlegacyscore(score, what));
    if (showprogress) uihooks().closeinfosimple();
    restoremode();
    score.scoreoptions.taggedformat = false;
    return written;
}


} // namespace sv
