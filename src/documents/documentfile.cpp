#include "documents/documentfile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace sv {

int opendocument(const std::string &name, struct stat &info, Tdocumentopen &result)
{
    // Looked at before it is opened: opening a pipe waits for a writer.
    if (::stat(name.c_str(), &info) != 0) {
        result = errno == ENOENT || errno == ENOTDIR ? Tdocumentopen::notfound : Tdocumentopen::failed;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        result = Tdocumentopen::notplainfile;
        return -1;
    }
    // Without waiting, should the name have become something else meanwhile.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result = errno == ENOENT ? Tdocumentopen::notfound : Tdocumentopen::failed;
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result = Tdocumentopen::notplainfile;
        ::close(fd);
        return -1;
    }
    result = Tdocumentopen::ok;
    return fd;
}

Tdocumentopen readdocument(const std::string &name, std::string &data)
{
    data.clear();
    struct stat info {};
    Tdocumentopen result;
    const int fd = opendocument(name, info, result);
    if (fd < 0) return result;
    if (info.st_size > 0) data.reserve(size_t(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result = Tdocumentopen::failed;
            break;
        }
        data.append(buffer, size_t(n));
    }
    ::close(fd);
    if (result != Tdocumentopen::ok) data.clear();
    return result;
}

} // namespace sv
