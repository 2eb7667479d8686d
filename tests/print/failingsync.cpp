// This program's fsync: the C library's, or EIO while a test asks for it
// (support/failingsync.h).
#include "../support/failingsync.h"

#include <cerrno>
#include <dlfcn.h>

extern "C" int fsync(int fd)
{
    if (svtest::syncfails) {
        errno = EIO;
        return -1;
    }
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
    return real ? real(fd) : 0;
}
