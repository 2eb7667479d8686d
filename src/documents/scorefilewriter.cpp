#include "documents/scorefilewriter.h"

#include "documents/savescore.h"
#include "documents/scorefilestate.h"
#include "platform/files.h"
#include "services/programstate.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

bool writeall(int fd, std::string_view text)
{
    const char *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

// Writes the pieces of a save one after another and reads each back while
// it is at hand: no whole copy of a large file is ever held. Pieces already
// written start towards the disk while the next is made.
class Tworkwriter {
public:
    explicit Tworkwriter(int fd) : fd_(fd) {}
    bool put(std::string_view piece)
    {
        if (error_) return false;
        if (!writeall(fd_, piece)) return fail(errno);
        ::sync_file_range(fd_, off_t(written_), off_t(piece.size()), SYNC_FILE_RANGE_WRITE);
        if (!readsback(piece)) return fail(savereadback);
        written_ += piece.size();
        return true;
    }
    // The pieces flushed and the file as long as they are: 0, or why not.
    int close()
    {
        if (error_) return error_;
        if (::fsync(fd_) != 0) return errno;
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || uint64_t(info.st_size) != written_) return savereadback;
        return 0;
    }
    int error() const { return error_; }

private:
    bool fail(int error)
    {
        error_ = error ? error : EIO;
        return false;
    }
    bool readsback(std::string_view piece)
    {
        back_.resize(piece.size());
        size_t at = 0;
        while (at < piece.size()) {
            const ssize_t n = ::pread(fd_, back_.data() + at, piece.size() - at, off_t(written_ + at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += size_t(n);
        }
        return std::memcmp(back_.data(), piece.data(), piece.size()) == 0;
    }
    int fd_;
    int error_ = 0;
    uint64_t written_ = 0;
    std::vector<char> back_;
};

// The bytes written at a time: large enough for few calls, small enough to
// stay in the cache while they are written and read back.
constexpr size_t copyblock = size_t(1) << 20;

// Closes and removes the work file unless it has taken the file's place.
struct Tworkfile {
    std::string name;
    int fd = -1;
    ~Tworkfile()
    {
        if (!name.empty()) ::unlink(name.c_str());
        if (fd >= 0) ::close(fd);
    }
};

// Saves of one folder take turns: the check that the file is as it was,
// the write and the rename are one step for every copy of the program. A
// save that waited this long goes on without its turn (the check just
// before the rename still stands).
constexpr int folderwaitms = 10000;

class Tfolderturn {
public:
    explicit Tfolderturn(const std::string &target)
    {
        fd_ = ::open(platform::folderpathname(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += 5) {
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            if (waited >= folderwaitms) break;
            const timespec pause{0, 5 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ~Tfolderturn()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Tfolderturn(const Tfolderturn &) = delete;
    Tfolderturn &operator=(const Tfolderturn &) = delete;

private:
    int fd_ = -1;
};

bool changedbehind(const Tfileguard *guard, const std::string &target)
{
    if (!guard || !guard->expected.known) return false;
    const Tfilestamp now = filestamp(target);
    // A file that is gone loses nothing when it is written again.
    return now.known && now != guard->expected;
}

// From one open file to another, whole, from the start; the copy flushed.
int copyfile(int from, int to)
{
    std::vector<char> block(copyblock);
    if (::ftruncate(to, 0) != 0) return errno;
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, block.data(), block.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        if (::pwrite(to, block.data(), size_t(n), at) != n) return errno ? errno : EIO;
        at += n;
    }
    return ::fsync(to) == 0 ? 0 : errno;
}

std::string keepname(const std::string &target)
{
    const size_t slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return platform::folderofpath(target) + "." + name.substr(0, std::min<size_t>(name.size(), NAME_MAX - 30)) +
           ".svkeep-" + std::to_string(::getpid());
}

// The work file's bytes written over the file itself, which keeps its owner
// and group: a whole copy of the file is kept first (not a work file, so no
// sweep takes it while the file is being written), and put back when the
// writing fails. A backup copy that was a second name of the file becomes
// that copy.
int writeoverfile(const std::string &target, int work, Tfilestamp &written)
{
    const int file = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) return errno;
    const std::string keep = keepname(target);
    const int copy = ::open(keep.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (copy < 0) {
        const int error = errno;
        ::close(file);
        return error;
    }
    int error = copyfile(file, copy);
    if (error == 0) {
        error = copyfile(work, file);
        if (error != 0 && copyfile(copy, file) != 0) {
            // The previous version stays where it was copied.
            ::close(copy);
            ::close(file);
            return error;
        }
    }
    written = filestampof(file);
    ::close(copy);
    ::close(file);
    const std::string backup = backupcopyname(target);
    const Tfilestamp backed = filestamp(backup);
    if (error == 0 && keepbackups && backed.known && backed.device == written.device && backed.inode == written.inode)
        ::rename(keep.c_str(), backup.c_str());
    else
        ::unlink(keep.c_str());
    return error;
}

} // namespace

int writescorefileinplace(const std::string &target,
                          const std::function<bool(const std::function<bool(std::string_view)> &)> &write,
                          Tfileguard *guard)
{
    struct stat info {};
    const bool existed = ::stat(target.c_str(), &info) == 0;
    // The user marked the file read-only: a rename would get round that.
    if (existed && ::access(target.c_str(), W_OK) != 0) return errno == EACCES ? savefilereadonly : errno;
    platform::removestaleworkfiles(target);
    Tworkfile work;
    if ((work.fd = platform::openworkfile(target, work.name)) < 0) return errno;
    // The work file renamed over the file would be ours: it takes the file's
    // owner and group, or the file is written over in place.
    bool inplace = false;
    if (existed) {
        // A file of several names (hard links) stays one file for all of
        // them; the backup copy made as a second name does not count.
        const Tfilestamp backup = filestamp(backupcopyname(target));
        const bool backedup = backup.known && backup.device == info.st_dev && backup.inode == info.st_ino;
        inplace = S_ISREG(info.st_mode) && info.st_nlink > (backedup ? 2u : 1u);
        if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
            !inplace && ::fchown(work.fd, info.st_uid, info.st_gid) != 0)
            inplace = true;
        ::fchmod(work.fd, info.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(work.fd, 0666 & ~mask);
    }
    Tworkwriter writer(work.fd);
    const bool whole = write([&](std::string_view piece) { return writer.put(piece); });
    if (writer.error()) return writer.error();
    if (!whole) return savelinetoolong;
    if (const int error = writer.close()) return error;
    {
        const Tfolderturn turn(target);
        if (changedbehind(guard, target)) {
            guard->changed = true;
            return savechangedbehind;
        }
        if (guard && guard->beforereplace) guard->beforereplace();
        Tfilestamp written;
        if (inplace) {
            if (const int error = writeoverfile(target, work.fd, written)) return error;
        } else {
            if (const int error = platform::nameworkfile(target, work.fd, work.name)) return error;
            if (::rename(work.name.c_str(), target.c_str()) != 0) return errno;
            work.name.clear();
            written = filestampof(work.fd);
        }
        if (guard) guard->written = written;
    }
    // The new name itself on the disk, as the data are.
    const int folder = ::open(platform::folderpathname(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

} // namespace sv
