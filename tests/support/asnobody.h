// Runs a piece of a test as an unprivileged user: the tests run as root,
// whom file modes do not stop, so what a mode must stop is tried by user
// nobody in a forked child. Only plain file work belongs in the child (no
// threads, no Qt event loop); its result comes back as the exit status.
#pragma once

#include <functional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace svtest {

inline constexpr uid_t nobodyuid = 65534;
inline constexpr gid_t nobodygid = 65534;

// The child's exit status (0 for success by convention), or -1 when it could
// not be run or did not end normally. Without root the piece runs as the
// user already, in the child all the same.
inline int runasnobody(const std::function<int()> &piece)
{
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobodygid) != 0 || ::setuid(nobodyuid) != 0))
            ::_exit(125);
        ::_exit(piece());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Hands a path to nobody (mode as given), so that the child can reach it.
inline bool givetonobody(const std::string &path, mode_t mode)
{
    if (::geteuid() == 0 && ::chown(path.c_str(), nobodyuid, nobodygid) != 0) return false;
    return ::chmod(path.c_str(), mode) == 0;
}

} // namespace svtest
