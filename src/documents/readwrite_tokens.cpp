#include "documents/readwrite_tokens.h"

#include "documents/documentfile.h"
#include "documents/scramble.h"
#include "platform/ascii.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <utility>

namespace sv {

namespace tagged {

Scoretext scoretext;
Readcontext context;

[[noreturn]] void readfailure(const std::string &message)
{
    scorereaderror = message;
    throw Ebadfile(message);
}

bool parseint(std::string_view s, int32_t &value)
{
    const std::optional<int32_t> v = parseinteger(s, {.widthlimit = true});
    if (v) value = *v;
    return v.has_value();
}

std::string_view lowercase(std::string_view s)
{
    std::string &out = scoretext.lowered;
    out.assign(s);
    for (char &c : out) c = asciilower(c);
    return out;
}

bool boolvalue(Linecursor &c, const Token &key)
{
    Token v;
    return valuetoken(c, key, v) && !v.text.empty() && (v.text[0] == 'T' || v.text[0] == 'Y');
}

std::string stringvalue(Linecursor &c, const Token &key)
{
    Token v;
    return valuetoken(c, key, v) ? unescapescoretext(v.text) : std::string();
}

std::string_view rawvalue(Linecursor &c, const Token &key)
{
    Token v;
    return valuetoken(c, key, v) ? v.text : std::string_view();
}

uint16_t fractionvalue(Linecursor &c, const Token &key)
{
    const std::string_view t = rawvalue(c, key);
    const size_t slash = t.find('/');
    int32_t a, b;
    if (slash == std::string_view::npos || !parseint(t.substr(0, slash), a) || !parseint(t.substr(slash + 1), b))
        return 0;
    return static_cast<uint16_t>((static_cast<uint32_t>(a) & 0xFF) | ((static_cast<uint32_t>(b) & 0xFF) << 8));
}

uint8_t clefvalue(Linecursor &c, const Token &key)
{
    if (context.fileversion < 512) return static_cast<uint8_t>(intvalue(c, key, 4));
    const int i = clefindex(rawvalue(c, key));
    return static_cast<uint8_t>(i < 0 ? 4 : i);
}

uint8_t alignmentvalue(Linecursor &c, const Token &key)
{
    const std::string_view t = rawvalue(c, key);
    if (t.size() != 1) return 0;
    switch (t[0]) {
    case 'C': case 'c': return 1;
    case 'R': case 'r': return 2;
    case 'X': case 'x': return 3;
    default: return 0;
    }
}

uint8_t stylevalue(Linecursor &c, const Token &key)
{
    return static_cast<uint8_t>(fontstylefromletters(stringvalue(c, key)));
}

// A key the reader does not take: its value goes with it.
void skipvalue(Linecursor &c, const Token &key)
{
    Token v;
    valuetoken(c, key, v);
}

// A number that indexes a table: outside low..high the file is refused.
int32_t checkedvalue(Linecursor &c, const Token &key, int32_t low, int32_t high)
{
    Token v;
    int32_t n;
    if (!valuetoken(c, key, v) || !parseint(v.text, n) || n < low || n > high) scoretext.incomplete();
    return n;
}

// Equal ignoring the case of ASCII letters; word is lower case.
bool islowercaseword(std::string_view text, std::string_view word)
{
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (asciilower(text[i]) != word[i]) return false;
    return true;
}

// Skips tokens up to an unquoted token equal (lower-cased) to word.
void skipto(Linecursor &c, std::string_view word)
{
    for (;;) {
        const Token t = c.next();
        if (!t.quoted && islowercaseword(t.text, word)) return;
    }
}

uint8_t durationvalue(Linecursor &c, const Token &key)
{
    const int i = wordvalue(c, key, durationtable);
    return static_cast<uint8_t>(i < 0 ? 3 : i);
}

void setflagbit(uint8_t &flags, bool on)
{
    flags = on ? static_cast<uint8_t>(flags | 1) : static_cast<uint8_t>(flags & ~1);
}

void readpedpoints(Linecursor &c, const Token &key, Tlinedata &line)
{
    const std::string_view text = rawvalue(c, key);
    line.count = 0;
    size_t pos = 0;
    while (line.count < 30 && pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        int32_t n;
        const bool ok = parseint(text.substr(pos, comma - pos), n) && n >= 0 && n <= 65535;
        line.pedpts[++line.count] = static_cast<uint16_t>(ok ? n : 0);
        if (!ok) break;
        pos = comma + 1;
    }
}

void readfontnumber(Linecursor &c, const Token &key, uint8_t &field)
{
    field = fontremap[static_cast<size_t>(checkedvalue(c, key, 0, 255))];
}

} // namespace tagged

using namespace tagged;

// ---------------------------------------------------------------------------
// Token layer

void openscoretextbuffer(std::string text)
{
    scoretext.open(std::move(text));
}

void openscoretext(const std::string &filename)
{
    std::string data;
    const Tdocumentopen result = readdocument(filename, data);
    if (result == Tdocumentopen::notfound || result == Tdocumentopen::notplainfile) readfailure("cannot open " + filename);
    if (result != Tdocumentopen::ok) readfailure("cannot read " + filename);
    scoretext.open(std::move(data));
}

std::string nextscoreline()
{
    if (!scoretext.fetchline()) scoretext.incomplete();
    scoretext.linepos = scoretext.line.size();
    scoretext.haspeeked = false;
    return std::string(scoretext.line);
}

void readscorekey(bool lower, std::string &token)
{
    const Token t = scoretext.next();
    token.assign(lower && !t.quoted ? lowercase(t.text) : t.text);
}

void skiptokey(std::string_view word)
{
    Linecursor c;
    skipto(c, asciilowered(word));
}

bool scoretextended()
{
    return !scoretext.haspeeked && scoretext.linepos >= scoretext.line.size() && scoretext.ended();
}

void closescoretext()
{
    scoretext.close();
}

int scoretextlinenumber()
{
    return scoretext.linenumber;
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
