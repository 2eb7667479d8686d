#include "documents/readwrite_tokens.h"

#include "documents/documentfile.h"
#include "documents/scramble.h"
#include "platform/ascii.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace tagged {

[[noreturn]] void readfailure(std::string &error, const std::string &message)
{
    error = message;
    throw Ebadfile(message);
}

void Scoretext::giveback()
{
    // The pending line is still looked at; what lies before it is done with.
    size_t done = pos;
    const auto at = reinterpret_cast<uintptr_t>(line.data()), from = reinterpret_cast<uintptr_t>(data.data());
    if (at >= from && at <= from + data.size()) done = std::min(done, size_t(at - from));
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t upto = done / page * page;
    if (upto > givenback) {
        ::madvise(const_cast<char *>(data.data()) + givenback, upto - givenback, MADV_DONTNEED);
        givenback = upto;
    }
    constexpr size_t step = size_t(1) << 20;
    givebackat = pos + step;
}

Filetext::~Filetext()
{
    if (base_) ::munmap(base_, mapped_);
}

bool Filetext::load(const std::string &filename, std::string &error)
{
    struct stat info {};
    Tdocumentopen result = Tdocumentopen::failed;
    const int fd = opendocument(filename, info, result);
    if (fd < 0) {
        error = "cannot read " + filename;
        return false;
    }
    bool ok = true;
    if (info.st_size > 0) {
        // Mapped apart from the heap, so that the pages given back leave no
        // holes in it and the whole goes back at the end.
        mapped_ = size_t(info.st_size);
        void *p = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            ok = false;
        } else {
            base_ = static_cast<char *>(p);
            while (size_ < mapped_) {
                const ssize_t r = ::read(fd, base_ + size_, mapped_ - size_);
                if (r < 0 && errno == EINTR) continue;
                if (r < 0) ok = false;
                if (r <= 0) break;
                size_ += size_t(r);
            }
        }
    }
    ::close(fd);
    if (!ok) error = "cannot read " + filename;
    return ok;
}

} // namespace tagged

using namespace tagged;

// ---------------------------------------------------------------------------
// Token layer

Tscoretext::Tscoretext(Tscore &score) : reader_(std::make_unique<Reader>(score)) {}
Tscoretext::~Tscoretext() = default;

const std::string &Tscoretext::error() const
{
    return reader_->text.error;
}

const std::vector<std::string> &Tscoretext::headerlines() const
{
    return reader_->text.headerlines;
}

void openscoretextbuffer(Tscoretext &text, std::string content)
{
    text.reader().text.open(std::move(content));
}

void openscoretext(Tscoretext &text, const std::string &filename)
{
    Scoretext &t = text.reader().text;
    std::string data;
    const Tdocumentopen result = readdocument(filename, data);
    if (result == Tdocumentopen::notfound || result == Tdocumentopen::notplainfile)
        readfailure(t.error, "cannot open " + filename);
    if (result != Tdocumentopen::ok) readfailure(t.error, "cannot read " + filename);
    t.open(std::move(data));
}

std::string nextscoreline(Tscoretext &text)
{
    Scoretext &t = text.reader().text;
    if (!t.fetchline()) t.incomplete();
    t.linepos = t.line.size();
    t.haspeeked = false;
    return std::string(t.line);
}

void readscorekey(Tscoretext &text, bool lower, std::string &token)
{
    Scoretext &s = text.reader().text;
    const Token t = s.next();
    token.assign(lower && !t.quoted ? lowercase(s, t.text) : t.text);
}

void skiptokey(Tscoretext &text, std::string_view word)
{
    Linecursor c(text.reader());
    skipto(c, asciilowered(word));
}

bool scoretextended(const Tscoretext &text)
{
    const Scoretext &t = text.reader().text;
    return !t.haspeeked && t.linepos >= t.line.size() && t.ended();
}

void closescoretext(Tscoretext &text)
{
    text.reader().text.close();
}

int scoretextlinenumber(const Tscoretext &text)
{
    return text.reader().text.linenumber;
}

std::string fileheadertext()
{
    std::string text = loadstr(msgfileheaderinfo);
    for (const std::string &l : fileheaderlines) text += "\n" + l;
    return text;
}

void showfileheader()
{
    showmessageboxcentred(loadstr(msgreadingscore), "", fileheadertext(), mtinformation, mbok, 0, false);
}

} // namespace sv
