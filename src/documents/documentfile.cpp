/*
 * Opens plain files and reads them whole, either into a std::string or into anonymous memory pages
 * that can be dropped piece by piece. Both readers take their descriptor from opendocument, loop
 * on read until it returns 0, and clear what they had gathered when a step fails. Tdocumenttext
 * keeps its bytes either in pages, with their length in mapped_, or in the heap string copy_ with
 * mapped_ at 0; clear and giveback tell the two apart by that count.
 */
#include "documents/documentfile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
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
    // The name may lead to another file by now than the one stat saw, so the type is checked again
    // on the descriptor; info then describes the file that is really read.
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
    // The size is just a hint: the loop reads to the end of the file, whatever its length.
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

Tdocumenttext::~Tdocumenttext() { clear(); }

void Tdocumenttext::clear()
{
    if (data_ && mapped_) ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = mapped_ = givenback_ = 0;
    copy_ = {};
}

void Tdocumenttext::giveback(size_t offset)
{
    if (!mapped_) return;
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // Rounded down to a page start, so the page holding offset stays: with pages of 4096 bytes an
    // offset of 10000 gives 8192.
    const size_t end = std::min(offset, size_) / page * page;
    if (end <= givenback_) return;
    ::madvise(data_ + givenback_, end - givenback_, MADV_DONTNEED);
    givenback_ = end;
}

void Tdocumenttext::assign(std::string_view text)
{
    clear();
    copy_.assign(text);
    data_ = copy_.data();
    size_ = copy_.size();
}

Tdocumentopen readdocument(const std::string &name, Tdocumenttext &text)
{
    text.clear();
    struct stat info {};
    Tdocumentopen result;
    const int fd = opendocument(name, info, result);
    if (fd < 0) return result;
    for (;;) {
        // Both are 0 on the first round, which maps the pages. A file of 5000 bytes gets 5001: one
        // read fills 5000, the next finds the end in the byte left. A full buffer is doubled
        // first, as a read of no bytes would return 0 and pass for the end.
        if (text.size_ == text.mapped_) {
            // Room for what the file holds and a byte more, which finds its
            // end; a file grown since it was looked at is read on.
            const size_t more = text.data_ ? text.mapped_ * 2 : size_t(std::max<off_t>(info.st_size, 0)) + 1;
            void *p = text.data_ ? ::mremap(text.data_, text.mapped_, more, MREMAP_MAYMOVE)
                                 : ::mmap(nullptr, more, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            // A failed mremap leaves the old pages in place; data_ and mapped_ still name them, so
            // the clear below unmaps them.
            if (p == MAP_FAILED) {
                result = Tdocumentopen::failed;
                break;
            }
            text.data_ = static_cast<char *>(p);
            text.mapped_ = more;
        }
        const ssize_t n = ::read(fd, text.data_ + text.size_, text.mapped_ - text.size_);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result = Tdocumentopen::failed;
            break;
        }
        text.size_ += size_t(n);
    }
    ::close(fd);
    if (result != Tdocumentopen::ok) text.clear();
    return result;
}

} // namespace sv
