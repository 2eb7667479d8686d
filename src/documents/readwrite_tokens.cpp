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
