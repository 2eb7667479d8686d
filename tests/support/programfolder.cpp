// The tests name fixtures, the source tree and the drivers by paths relative
// to the folder their program lives in, so that no compiled file carries the
// checkout's own path. Start there, wherever the program was started from.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

__attribute__((constructor(101))) void enterprogramfolder()
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        std::perror("/proc/self/exe");
        std::abort();
    }
    std::string folder(exe, size_t(n));
    folder.erase(folder.rfind('/'));
    if (chdir(folder.c_str()) != 0) {
        std::perror(folder.c_str());
        std::abort();
    }
}

} // namespace
