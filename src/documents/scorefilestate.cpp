#include "documents/scorefilestate.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <pwd.h>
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

bool writelock(const std::string &lock, const std::string &text)
{
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written) ::unlink(lock.c_str());
    return written;
}

} // namespace

Tfilestamp filestamp(const std::string &path)
{
    Tfilestamp stamp;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.known = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

void rememberscorefile(Tdocument &doc, const std::string &path)
{
    doc.filereadpath = path;
    doc.filereadstamp = filestamp(path);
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

std::string scorelockname(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".lock";
}

std::string locktext(const Tlockholder &holder)
{
    return std::to_string(holder.pid) + "\n" + holder.host + "\n" + holder.user + "\n";
}

bool parselocktext(const std::string &text, Tlockholder &holder)
{
    std::istringstream in(text);
    std::string pid;
    if (!std::getline(in, pid) || !std::getline(in, holder.host)) return false;
    std::getline(in, holder.user);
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
    const Tlockholder me = thisprocess();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (writelock(lock, locktext(me))) {
            heldlock = lock;
            return true;
        }
        if (errno != EEXIST) return true; // no lock can be made there
        Tlockholder other;
        if (parselocktext(readfile(lock), other) && !lockisstale(other) &&
            !(other.pid == me.pid && other.host == me.host)) {
            holder = other;
            return false;
        }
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
    heldlock.clear();
}

void resetscorefilestate(Tdocument &doc)
{
    forgetscorefile(doc);
    doc.heldlock.clear();
}

} // namespace sv
