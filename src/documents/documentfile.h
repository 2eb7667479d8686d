// Opening a score document for reading. Only a plain file is a document:
// a pipe, a device or a folder is refused without waiting on it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace sv {

enum class Tdocumentopen { ok, notfound, notplainfile, failed };

// A read-only descriptor of the plain file name, with its status in info;
// -1 otherwise, and why in result.
int opendocument(const std::string &name, struct stat &info, Tdocumentopen &result);

// The whole of the plain file name into data.
Tdocumentopen readdocument(const std::string &name, std::string &data);

// A document's text in pages of its own, which a reader gives back to the
// system as it passes them: a large score is built while its file's text
// goes, instead of on top of all of it.
class Tdocumenttext {
public:
    Tdocumenttext() = default;
    ~Tdocumenttext();
    Tdocumenttext(const Tdocumenttext &) = delete;
    Tdocumenttext &operator=(const Tdocumenttext &) = delete;

    std::string_view text() const { return {data_, size_}; }
    size_t size() const { return size_; }
    // The whole pages before offset go; the text there must not be read again.
    void giveback(size_t offset);
    // A copy of text, as if read from a file; held in the heap, as a small
    // text read from memory needs no pages of its own.
    void assign(std::string_view text);
    void clear();

private:
    friend Tdocumentopen readdocument(const std::string &name, Tdocumenttext &text);
    char *data_ = nullptr;
    size_t size_ = 0, mapped_ = 0, givenback_ = 0;
    std::string copy_;  // the text given by assign
};

Tdocumentopen readdocument(const std::string &name, Tdocumenttext &text);

} // namespace sv
