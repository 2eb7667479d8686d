#include "documents/scorefilestate.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <fstream>
#include <sstream>
#include <vector>

#include <dirent.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

std::string readfile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string commandof(const std::string &pid)
{
    std::string name = readfile("/proc/" + pid + "/comm");
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
}

// The lock made with the text and kept open, locked: its descriptor, or -1.
int writelock(const std::string &lock, const std::string &text)
{
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (::write(fd, text.data(), text.size()) == ssize_t(text.size())) return fd;
    ::close(fd);
    ::unlink(lock.c_str());
    return -1;
}

Tfilestamp stampof(const struct stat &info)
{
    Tfilestamp stamp;
    stamp.known = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

Tfilestamp filestamp(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? stampof(info) : Tfilestamp{};
}

Tfilestamp filestampof(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? stampof(info) : Tfilestamp{};
}

void rememberscorefile(Tdocument &doc, const std::string &path)
{
    doc.filereadpath = path;
    doc.filereadstamp = filestamp(path);
}

void rememberscorefile(Tdocument &doc, const std::string &path, const Tfilestamp &written)
{
    doc.filereadpath = path;
    doc.filereadstamp = written;
}

void forgetscorefile(Tdocument &doc)
{
    doc.filereadpath.clear();
    doc.filereadstamp = {};
}

bool scorefilechangedondisk(const Tdocument &doc, const std::string &path)
{
    const Tfilestamp &read = doc.filereadstamp;
    if (path != doc.filereadpath || !read.known) return false;
    const Tfilestamp now = filestamp(path);
    return now.known && now != read;
}

namespace {

// The file a name stands for: links and the folder's own links resolved.
std::string resolvedfile(const std::string &path)
{
    if (char *real = ::realpath(path.c_str(), nullptr)) {
        std::string file(real);
        std::free(real);
        return file;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (char *real = ::realpath(folder.c_str(), nullptr)) {
        std::string file(real);
        std::free(real);
        return (file == "/" ? file : file + "/") + (slash == std::string::npos ? path : path.substr(slash + 1));
    }
    return path;
}

std::string hex(uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// The same number for a name in every copy of the program.
uint64_t namehash(const std::string &name)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// This process's locks, each held open and locked while the score is open:
// a lock that no process holds so was left by one that ended.
std::map<std::string, int> &heldlocks()
{
    static std::map<std::string, int> held;
    return held;
}

// Whether some process holds the lock file open and locked.
bool lockfileheld(const std::string &lock)
{
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

namespace {

std::string numberlockname(const std::string &folder, const struct stat &info)
{
    return folder + ".svlock-" + hex(info.st_dev) + "-" + hex(info.st_ino);
}

std::string namelockname(const std::string &folder, const std::string &name)
{
    const std::string tail = ".lock";
    if (1 + name.size() + tail.size() <= NAME_MAX) return folder + "." + name + tail;
    // A long name is cut; the number of the whole keeps it apart from others cut alike.
    return folder + "." + name.substr(0, NAME_MAX - 1 - 1 - 16 - tail.size()) + "~" + hex(namehash(name)) + tail;
}

// The locks another copy may hold for the file under the other key: names
// are made and removed while a score is open, so a copy that opened it
// with one name keyed its lock by that name, and one that opened it with
// several by the file's number.
std::vector<std::string> otherlocknames(const std::string &path, const std::string &lock)
{
    std::vector<std::string> others;
    const std::string file = resolvedfile(path);
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return others;
    const auto add = [&](const std::string &name) {
        if (name != lock && std::find(others.begin(), others.end(), name) == others.end()) others.push_back(name);
    };
    add(numberlockname(folder, info));
    add(namelockname(folder, slash == std::string::npos ? file : file.substr(slash + 1)));
    if (info.st_nlink < 2) return others;
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return others;
    while (const dirent *e = ::readdir(dir)) {
        struct stat entry {};
        if (::fstatat(::dirfd(dir), e->d_name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(entry.st_mode) &&
            entry.st_dev == info.st_dev && entry.st_ino == info.st_ino)
            add(namelockname(folder, e->d_name));
    }
    ::closedir(dir);
    return others;
}

// A copy of the program that runs holds the lock (its holder in `holder`):
// not this process, not one that has ended.
bool heldbyanother(const std::string &lock, const Tlockholder &me, Tlockholder &holder)
{
    Tlockholder other;
    if (!parselocktext(readfile(lock), other) || (other.pid == me.pid && other.host == me.host) ||
        lockisstale(other))
        return false;
    // On this computer a copy that holds the score holds its lock file
    // locked: a process of that number that does not (it ended, and the
    // number went to another program or another copy) holds nothing.
    if (other.host == me.host && !lockfileheld(lock)) return false;
    holder = other;
    return true;
}

} // namespace

std::string scorelockname(const std::string &path)
{
    const std::string file = resolvedfile(path);
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // Several names of one file (hard links) share its lock: the file's number names it.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1)
        return numberlockname(folder, info);
    return namelockname(folder, name);
}

std::string locktext(const Tlockholder &holder)
{
    return std::to_string(holder.pid) + "\n" + holder.host + "\n" + holder.user + "\n" + holder.file + "\n";
}

bool parselocktext(const std::string &text, Tlockholder &holder)
{
    std::istringstream in(text);
    std::string pid;
    if (!std::getline(in, pid) || !std::getline(in, holder.host)) return false;
    std::getline(in, holder.user);
    std::getline(in, holder.file);
    try {
        size_t used = 0;
        holder.pid = std::stol(pid, &used);
        return used == pid.size() && holder.pid > 0 && !holder.host.empty();
    } catch (...) {
        return false;
    }
}

Tlockholder thisprocess()
{
    Tlockholder me;
    me.pid = long(::getpid());
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) me.host = host;
    if (me.host.empty()) me.host = "localhost";
    if (const passwd *pw = ::getpwuid(::geteuid())) me.user = pw->pw_name;
    return me;
}

bool lockisstale(const Tlockholder &holder)
{
    // Another computer's process cannot be looked at from here.
    if (holder.host != thisprocess().host) return false;
    if (::kill(pid_t(holder.pid), 0) != 0 && errno == ESRCH) return true;
    // The number taken since by another program.
    const std::string command = commandof(std::to_string(holder.pid));
    return !command.empty() && command != commandof("self");
}

bool takescorelock(Tdocument &doc, const std::string &path, Tlockholder &holder)
{
    std::string &heldlock = doc.heldlock;
    const std::string lock = scorelockname(path);
    if (heldlock == lock) return true;
    releasescorelock(doc);
    Tlockholder me = thisprocess();
    me.file = resolvedfile(path);
    for (const std::string &other : otherlocknames(path, lock))
        if (heldbyanother(other, me, holder)) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = writelock(lock, locktext(me));
        if (fd >= 0) {
            heldlock = lock;
            heldlocks()[lock] = fd;
            return true;
        }
        if (errno != EEXIST) return true; // no lock can be made there
        if (heldbyanother(lock, me, holder)) return false;
        // Stale, damaged or our own: replaced.
        ::unlink(lock.c_str());
    }
    return true;
}

void releasescorelock(Tdocument &doc)
{
    std::string &heldlock = doc.heldlock;
    if (heldlock.empty()) return;
    Tlockholder holder;
    const Tlockholder me = thisprocess();
    if (parselocktext(readfile(heldlock), holder) && holder.pid == me.pid && holder.host == me.host)
        ::unlink(heldlock.c_str());
    if (const auto held = heldlocks().find(heldlock); held != heldlocks().end()) {
        ::close(held->second);
        heldlocks().erase(held);
    }
    heldlock.clear();
}

void resetscorefilestate(Tdocument &doc)
{
    forgetscorefile(doc);
    doc.heldlock.clear();
}

} // namespace sv
