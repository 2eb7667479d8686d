/*
 * Edits a score from one line of text, a command word with its arguments. runcleanupline looks the
 * word up in a table whose entries share one signature, and the handler it finds parses its own
 * arguments. Handlers return nothing, so arguments that fail their checks leave the score as it
 * was, without a report. The stave deletions at the end read what they need from a stave first,
 * because removing it renumbers the staves after it.
 */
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
#include "services/library1.h"

#include <cctype>
#include <optional>

namespace sv {

namespace {

// The whole text has to be one number: "12" and " -3" pass, while "", "-", "3 " and "3x" give no
// value. Unlike strtointdef with a default, this tells a bad text from a real 0, which
// neatencommand accepts.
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
        // Stopping here keeps v from overflowing however many digits follow. 2147483648 itself
        // passes, being the size of the lowest negative number; without a minus sign the check
        // after the loop turns it away.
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

// A handler of the score alone.
template <void (*handler)(Tscore &, const std::string &)>
void scoreonly(Tdocument &doc, Tsession &, const std::string &arguments)
{
    handler(doc.score, arguments);
}

} // namespace

// "stave [i,j,...] n": an item that is 0 or no number cancels the line.
void tupletcommand(Tscore &score, const std::string &arguments)
{
    // Everything is parsed and checked before the one call that changes the stave, so a bad last
    // item leaves no half-made group.
    std::string word, rest, list;
    splitblank(arguments, word, rest);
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
    // An item keeps only its low byte, so 256 arrives as element 0. Objects count from 1, and one
    // element out of range cancels the whole group.
    for (size_t k = 0; k < set.size(); ++k)
        if (set.test(k) && (k < 1 || int(k) > lastobject(r))) return;
    tupletmarkforgroup(r, set, uint8_t(n));
}

void neatencommand(Tdocument &doc, Tsession &session, const std::string &arguments)
{
    const Tscore &score = doc.score;
    const auto n = wholenumber(arguments);
    if (!n) return;
    // Only the low byte counts: 259 works as 3, while -1 becomes 255 and is turned away.
    const int extent = *n & 255;
    if (extent > 3 || score.stavecount == 0 || !score.staves[1]) return;
    // A queued neaten leaves lines without barlines alone without a word.
    struct Quietly {
        Tsession &session;
        explicit Quietly(Tsession &s) : session(s) { session.neatenquietly = true; }
        // Clears the flag on every way out, also by an exception, so the quiet setting does not
        // outlast this command.
        ~Quietly() { session.neatenquietly = false; }
    } quietly(session);
    layouthooks().neatennotes(doc, session, session.cursorx, score.staves[1]->sy, extent);
}

// Every option on but Remove, which would take back what the others set.
void ghbcommand(Tdocument &doc, const std::string &)
{
    Tghboptions o;
    o.gracestemup = o.gracethreebeams = o.largestemdown = true;
    o.impliedkey = o.transpose = o.sound = o.temperament = true;
    o.remove = false;
    formatforghb(doc, o);
}

void delstavecommand(Tscore &score, const std::string &arguments)
{
    const auto n = wholenumber(arguments);
    // The range is checked before the cast; cast first, 65537 would turn into stave 1 and delete
    // it.
    if (n && *n >= 1 && *n <= int32_t(score.stavecount)) deletestaveat(score, uint16_t(*n));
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
    std::string word, rest;
    splitblank(upper, word, rest);
    using Handler = void (*)(Tdocument &, Tsession &, const std::string &);
    static const struct { const char *word; Handler handler; } table[] = {
        {"TUPLET", scoreonly<tupletcommand>},
        {"NEATEN", neatencommand},
        {"GHB", [](Tdocument &doc, Tsession &, const std::string &a) { ghbcommand(doc, a); }},
        {"QUARTERTONES", [](Tdocument &doc, Tsession &, const std::string &) { doc.score.scoreoptions.quartertones = true; }},
        {"DELSTAVE", scoreonly<delstavecommand>},
        {"HUNTTHEPIANO", scoreonly<huntthepianocommand>},
        {"FIXUPNOTEALIGNMENT",
         [](Tdocument &doc, Tsession &session, const std::string &a) { fixupnotealignmentcommand(doc.score, session, a); }},
        {"DELDUPLICFERMATA", scoreonly<delduplicfermatacommand>},
        {"TIDYEMPHASES", scoreonly<tidyemphasescommand>},
    };
    for (const auto &entry : table)
        if (word == entry.word) {
            // True means that the word was known, not that the score changed: "DELSTAVE 0" returns
            // true and deletes nothing.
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
        // With staves 1 and 2 joined to the next and 3 ending the system, deleting 3 hands its
        // cleared join to stave 2, which then ends the system. The copy has to come before the
        // removal, while index s still holds the stave to be deleted.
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
    // Gap and page are read before the deletion, after which s names the stave that followed. With
    // staves at 100, 180 and 260, deleting the first gives a gap of 80, and the others move to 100
    // and 180.
    const int32_t gap = score.staves[s + 1]->sy - score.staves[s]->sy;
    const uint16_t page = score.staves[s]->pagen;
    if (!deletestaveat(score, s)) return false;
    const uint16_t last = laststaveonpage(score, page);
    for (uint32_t t = s; t <= last && t <= score.stavecount; ++t) shiftstave(score, uint16_t(t), -gap);
    return true;
}

} // namespace sv
