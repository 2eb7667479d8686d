#include "layout/macrocommands.h"

#include "layout/cleanupcommands.h"
#include "layout/layouthooks.h"
#include "layout/neaten.h"
#include "model/common.h"
#include "model/notequeries.h"
#include "model/session.h"
#include "model/tuplets.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include <cctype>
#include <optional>

namespace sv {

namespace {

constexpr size_t maxmacroline = 255;

std::optional<int32_t> wholenumber(const std::string &text)
{
    // Blanks may lead; any character after the digits makes it no number.
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    if (i == text.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        v = v * 10 + (text[i] - '0');
        if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return std::nullopt;
    return int32_t(v);
}

void splitblank(const std::string &text, std::string &word, std::string &rest)
{
    splittoken(text, makecharset(" "), word, rest);
}

// "stave [i,j,...] n": an item that is 0 or no number cancels the line.
void tupletmacro(Tscore &score, const std::string &parameters)
{
    std::string word, rest, list;
    splitblank(parameters, word, rest);
    const int32_t s = strtointdef(word, 0);
    if (s == 0) return;
    splitblank(rest, list, rest);
    const int32_t n = strtointdef(rest, 0);
    if (n == 0) return;
    if (list.size() < 2 || list.front() != '[' || list.back() != ']') return;
    list = list.substr(1, list.size() - 2);
    Tobjectset set;
    while (!list.empty()) {
        std::string item;
        splittoken(list, makecharset(","), item, list);
        const int32_t k = strtointdef(item, 0);
        if (k == 0) return;
        set.set(size_t(uint8_t(k)));
    }
    // A stave outside the score, or objects it does not hold, change nothing.
    if (s < 1 || s > int32_t(score.stavecount) || !score.staves[size_t(s)] || set.none()) return;
    Tstaverecord &r = *score.staves[size_t(s)];
    for (size_t k = 0; k < set.size(); ++k)
        if (set.test(k) && (k < 1 || int(k) > lastobject(r))) return;
    tupletmarkforgroup(r, set, uint8_t(n));
}

void neatenmacro(Tdocument &doc, Tsession &session, const std::string &parameters)
{
    const Tscore &score = doc.score;
    const auto n = wholenumber(parameters);
    if (!n) return;
    const int extent = *n & 255;
    if (extent > 3 || score.stavecount == 0 || !score.staves[1]) return;
    // A queued neaten leaves lines without barlines alone without a word.
    struct Quietly {
        Tsession &session;
        explicit Quietly(Tsession &s) : session(s) { session.neatenquietly = true; }
        ~Quietly() { session.neatenquietly = false; }
    } quietly(session);
    layouthooks().neatennotes(doc, session, session.cursorx, score.staves[1]->sy, extent);
}

void ghbmacro(Tdocument &doc)
{
    Tghboptions o;
    o.gracestemup = o.gracethreebeams = o.largestemdown = true;
    o.impliedkey = o.transpose = o.sound = o.temperament = true;
    o.remove = false;
    formatforghb(doc, o);
}

void delstavemacro(Tscore &score, const std::string &parameters)
{
    const auto n = wholenumber(parameters);
    if (n && *n >= 1 && *n <= int32_t(score.stavecount)) deletestaveat(score, uint16_t(*n));
}

} // namespace

void play1macro(Tdocument &doc, Tsession &session, const std::string &given)
{
    Tscore &score = doc.score;
    const std::string line = given.substr(0, maxmacroline);
    if (debugoption('L')) showinfomessage(line);
    std::string upper;
    for (char c : line) upper += char(std::toupper(static_cast<unsigned char>(c)));
    std::string word, parameters;
    splitblank(upper, word, parameters);
    if (word == "TUPLET") tupletmacro(score, parameters);
    else if (word == "NEATEN") neatenmacro(doc, session, parameters);
    else if (word == "GHB") ghbmacro(doc);
    else if (word == "QUARTERTONES") score.scoreoptions.quartertones = true;
    else if (word == "DELSTAVE") delstavemacro(score, parameters);
    else if (word == "HUNTTHEPIANO") huntthepianocommand(score, parameters);
    else if (word == "FIXUPNOTEALIGNMENT") fixupnotealignmentcommand(score, session, parameters);
    else if (word == "DELDUPLICFERMATA") delduplicfermatacommand(score, parameters);
    else if (word == "TIDYEMPHASES") tidyemphasescommand(score, parameters);
}

void playmacrocommands(Tdocument &doc, Tsession &session)
{
    for (size_t i = 0; i < macrolist.size(); ++i)
        play1macro(doc, session, macrolist[i].substr(0, maxmacroline));
}

} // namespace sv
