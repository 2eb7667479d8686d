#include "layout/cleanupcommands.h"

#include "layout/layouthooks.h"
#include "layout/stavehelpers.h"
#include "model/common.h"
#include "model/session.h"
#include "model/notecolumns.h"
#include "model/notequeries.h"
#include "model/systems.h"
#include "model/tuplets.h"
#include "operations/staveservices.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

namespace sv {

namespace {

std::optional<int32_t> number(const std::string &text)
{
    int32_t v = 0;
    const char *end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A handler of the score alone.
template <void (*handler)(Tscore &, const std::string &)>
void scoreonly(Tdocument &doc, Tsession &, const std::string &arguments)
{
    handler(doc.score, arguments);
}

} // namespace

void tupletcommand(Tscore &score, const std::string &arguments)
{
    const std::vector<std::string> w = words(arguments);
    if (w.size() < 3) return;
    const auto s = number(w[0]), n = number(w[1]);
    if (!s || !n || *s <= 0 || *n <= 0 || *n > 255 || !isstave(score, uint16_t(*s)) || *s > score.stavecount) return;
    const std::string &list = w[2];
    if (list.size() < 2 || list.front() != '[' || list.back() != ']') return;
    Tobjectset set;
    std::istringstream items(list.substr(1, list.size() - 2));
    Tstaverecord &r = *score.staves[size_t(*s)];
    for (std::string item; std::getline(items, item, ',');) {
        const auto k = number(item);
        if (k && *k >= 1 && *k <= lastobject(r)) set.set(size_t(*k));
    }
    if (set.none()) return;
    tupletmarkforgroup(r, set, uint8_t(*n));
}

void neatencommand(Tdocument &doc, Tsession &session, const std::string &arguments)
{
    const Tscore &score = doc.score;
    const std::vector<std::string> w = words(arguments);
    if (w.empty() || score.stavecount == 0) return;
    const auto choice = number(w[0]);
    if (!choice || *choice < 0 || *choice > 3) return;
    layouthooks().neatennotes(doc, session, session.cursorx, score.staves[1]->sy, *choice);
}

void ghbcommand(Tdocument &doc, const std::string &)
{
    Tghboptions o;
    o.gracestemup = o.gracethreebeams = o.largestemdown = o.remove = true;
    o.temperament = o.sound = o.transpose = true;
    o.impliedkey = false;
    formatforghb(doc, o);
}

void delstavecommand(Tscore &score, const std::string &arguments)
{
    const std::vector<std::string> w = words(arguments);
    if (w.empty()) return;
    const auto s = number(w[0]);
    if (s && *s >= 1 && *s <= score.stavecount) deletestaveat(score, uint16_t(*s));
}

void huntthepianocommand(Tscore &score, const std::string &) { alignbraces(score, 1, score.stavecount); }

void fixupnotealignmentcommand(Tscore &score, const Tsession &session, const std::string &)
{
    for (uint32_t s = 1; s <= score.stavecount; ++s)
        if (isfirstofsystem(score, uint16_t(s))) alignsystemcolumns(score, session, uint16_t(s), 3, false, false, true);
}

void delduplicfermatacommand(Tscore &score, const std::string &)
{
    for (uint32_t s = 1; s <= score.stavecount; ++s) deleteduplicatefermatas(score, uint16_t(s));
}

void tidyemphasescommand(Tscore &score, const std::string &) { tidychordemphases(score, 1, score.stavecount); }

bool runcleanupline(Tdocument &doc, Tsession &session, const std::string &line)
{
    std::string upper;
    for (char c : line) upper += char(std::toupper(static_cast<unsigned char>(c)));
    const size_t start = upper.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    const size_t end = upper.find(' ', start);
    const std::string word = upper.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string rest = end == std::string::npos ? std::string() : upper.substr(end + 1);
    using Handler = void (*)(Tdocument &, Tsession &, const std::string &);
    static const struct { const char *word; Handler handler; } table[] = {
        {"TUPLET", scoreonly<tupletcommand>},
        {"NEATEN", neatencommand},
        {"GHB", [](Tdocument &doc, Tsession &, const std::string &a) { ghbcommand(doc, a); }},
        {"DELSTAVE", scoreonly<delstavecommand>},
        {"HUNTTHEPIANO", scoreonly<huntthepianocommand>},
        {"FIXUPNOTEALIGNMENT",
         [](Tdocument &doc, Tsession &session, const std::string &a) { fixupnotealignmentcommand(doc.score, session, a); }},
        {"DELDUPLICFERMATA", scoreonly<delduplicfermatacommand>},
        {"TIDYEMPHASES", scoreonly<tidyemphasescommand>},
    };
    for (const auto &entry : table)
        if (word == entry.word) {
            entry.handler(doc, session, rest);
            return true;
        }
    return false;
}

bool deletestaveat(Tscore &score, uint16_t s)
{
    if (!isstave(score, s) || score.stavecount <= 1) return false;
    // Only a stave of the same system takes over the flags: the last stave
    // of the system above would join it to this one.
    if (s > 1 && score.staves[s - 1] && score.staves[s - 1]->join) {
        Tstaverecord &before = *score.staves[s - 1];
        before.join = score.staves[s]->join;
        before.brackdown = score.staves[s]->brackdown;
        before.bthru = score.staves[s]->bthru;
    }
    return removestaverecord(score, s);
}

bool deletestaveclosegap(Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return false;
    if (islastonpage(score, s)) return deletestaveat(score, s);
    const int32_t gap = score.staves[s + 1]->sy - score.staves[s]->sy;
    const uint16_t page = score.staves[s]->pagen;
    if (!deletestaveat(score, s)) return false;
    const uint16_t last = laststaveonpage(score, page);
    for (uint32_t t = s; t <= last && t <= score.stavecount; ++t) shiftstave(score, uint16_t(t), -gap);
    return true;
}

} // namespace sv
