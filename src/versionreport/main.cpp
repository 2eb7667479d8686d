// pellory: writes the name of the system it runs on as one line and ends.
// Arguments are ignored. A failed write ends with a non-zero exit code.

#include "services/osversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main()
{
    std::string line = sv::windowsversionname();
    if (line.size() > 255) line.resize(255);
    line += '\n';
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
    const bool flushed = std::fflush(stdout) == 0;
    if (!written || !flushed || std::ferror(stdout)) {
        std::fprintf(stderr, "pellory: cannot write to standard output: %s\n", std::strerror(errno ? errno : EIO));
        return 1;
    }
    return 0;
}
