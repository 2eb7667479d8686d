/*
 * Wraps the token reader in free functions over a Tscoretext, whose Reader holds the text, the
 * pending line and any pushed-back token. A text is opened first, from a buffer or a file; keys,
 * whole lines and skips then all advance that one shared position. Failures leave a message in
 * error and throw Ebadfile.
 */
#include "documents/readwrite_tokens.h"

#include "documents/documentfile.h"
#include "documents/scramble.h"
#include "platform/ascii.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <memory>
#include <utility>

namespace sv {

namespace tagged {

[[noreturn]] void readfailure(std::string &error, const std::string &message)
{
    error = message;
    throw Ebadfile(message);
}

} // namespace tagged

using namespace tagged;

// ---------------------------------------------------------------------------
// Token layer

Tscoretext::Tscoretext(Tscore &score) : reader_(std::make_unique<Reader>(score)) {}
// Defined here because unique_ptr needs the complete Reader type to delete it.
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
    // The text is opened only after a full read, so a failure leaves the earlier text in place.
    if (result != Tdocumentopen::ok) readfailure(t.error, "cannot read " + filename);
    t.open(std::move(data));
}

std::string nextscoreline(Tscoretext &text)
{
    Scoretext &t = text.reader().text;
    if (!t.fetchline()) t.incomplete();
    // Marks the line as used up, so the next token comes from the line after it.
    t.linepos = t.line.size();
    t.haspeeked = false;
    return std::string(t.line);
}

void readscorekey(Tscoretext &text, bool lower, std::string &token)
{
    Scoretext &s = text.reader().text;
    const Token t = s.next();
    // Copied because the token's view is valid only until the next read; quoted tokens keep their
    // case.
    token.assign(lower && !t.quoted ? lowercase(s, t.text) : t.text);
}

void skiptokey(Tscoretext &text, std::string_view word)
{
    Linecursor c(text.reader());
    // Throws if the text ends before word is found; otherwise the cursor's destructor stores the
    // position just past it.
    skipto(c, asciilowered(word));
}

bool scoretextended(const Tscoretext &text)
{
    const Scoretext &t = text.reader().text;
    // Trailing separators count as unread: after the token in a last line "END;" linepos is 3 of
    // 4, giving false.
    return !t.haspeeked && t.linepos >= t.line.size() && t.ended();
}

void closescoretext(Tscoretext &text)
{
    // Header lines, error and line number survive closing.
    text.reader().text.close();
}

int scoretextlinenumber(const Tscoretext &text)
{
    return text.reader().text.linenumber;
}

std::string fileheadertext(const std::vector<std::string> &headerlines)
{
    std::string text = loadstr(msgfileheaderinfo);
    for (const std::string &l : headerlines) text += "\n" + l;
    return text;
}

void showfileheader(const std::vector<std::string> &headerlines)
{
    showmessageboxcentred(loadstr(msgreadingscore), "", fileheadertext(headerlines), mtinformation, mbok, 0, false);
}

} // namespace sv
