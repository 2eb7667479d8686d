/*
 * Looks up, names, compares and orders instrument groups, which share one number range with the
 * single instruments: 1 to 129 are single sounds, 130 to 255 index the score's group table, and 0
 * stands for no instrument or no match. Searches run upward and return the first hit, so the
 * lowest number wins among equals. Name searches compare lower-case copies, and single instruments
 * are compared without their leading number.
 */
#include "operations/instrumentgroups.h"

#include "documents/readwrite.h"
#include "model/common.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <algorithm>
#include <cctype>

namespace sv {

namespace {

const Tcharset &bar()
{
    static const Tcharset set = makecharset(std::string(1, char(166)));
    return set;
}

} // namespace

std::string groupsignature(std::string_view grouptext)
{
    std::string token, rest(grouptext);
    for (int field = 0; field < 2; ++field) {
        std::string remaining;
        splittoken(rest, bar(), token, remaining);
        rest = remaining;
    }
    // What is left ignores the name and the first member, so two groups that differ only in these
    // count as the same.
    return rest;
}

int findgroupbydata(const Tscore &score, std::string_view grouptext)
{
    // The wanted text is reduced in the same way as each candidate, so both sides of the
    // comparison lack the same two fields.
    const std::string wanted = groupsignature(grouptext);
    for (int g = 130; g <= 255; ++g)
        if (groupsignature(groupdatatext(score.stavegroups[g])) == wanted) return g;
    return 0;
}

int firstfreegroup(const Tscore &score)
{
    for (int g = 130; g <= 255; ++g)
        if (score.stavegroups[g].name.empty()) return g;
    return 0;
}

std::array<uint8_t, 5> firstclefrecord(const Tscore &score, uint16_t s)
{
    std::array<uint8_t, 5> bytes{};
    if (!isstave(score, s)) return bytes;
    const Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okclef) {
            const Tclefdata &c = r.objects[i].clef;
            bytes = {c.clef, c.csize, uint8_t(c.up8), uint8_t(c.dn8), c.cspare};
            break;
        }
    return bytes;
}

namespace {

std::string lowered(std::string s)
{
    // The cast matters because tolower accepts only unsigned character values; a plain char above
    // 127 could be negative.
    for (char &c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// The string-table name without a leading number word.
std::string gmname(int n)
{
    std::string text = loadstr(msginstrumentnames + n);
    size_t i = 0;
    while (i < text.size() && std::isdigit(uint8_t(text[i]))) ++i;
    // Digits go only when a space follows them: "12 Name" becomes "Name", but "12Name" is kept
    // whole.
    if (i > 0 && i < text.size() && text[i] == ' ') text.erase(0, i + 1);
    return text;
}

// True only when a must stand strictly before b. Two unused members, or two equal ones, give false
// both ways, which the sort takes as leave alone.
bool membersinorder(const Tgroupmember &a, const Tgroupmember &b)
{
    if (a.instrument == 0) return false;
    if (b.instrument == 0) return true;
    if (a.shift != b.shift) return a.shift < b.shift;
    if (a.volume != b.volume) return a.volume > b.volume;
    return a.instrument < b.instrument;
}

} // namespace

std::string instrumentcaption(const Tscore &score, int instrument)
{
    if (instrument == 0) return "(Not allocated)";
    if (instrument >= 1 && instrument <= 129) return gmname(instrument);
    if (instrument >= 130 && instrument <= 255) return score.stavegroups[instrument].name.str() + " group";
    return {};
}

int instrumentbyname(const std::string &name)
{
    const std::string wanted = lowered(name);
    for (int n = 1; n <= 129; ++n)
        if (lowered(gmname(n)) == wanted) return n;
    return 0;
}

int groupbyname(const Tscore &score, const std::string &name)
{
    const std::string wanted = lowered(name);
    for (int g = 130; g <= 255; ++g) {
        const std::string groupname = score.stavegroups[g].name.str();
        // Unnamed groups are skipped, otherwise an empty search text would match the first free
        // number.
        if (!groupname.empty() && lowered(groupname) == wanted) return g;
    }
    return 0;
}

void getoverlaygroup(const Tscore &score, int group, Tstavegroup &out)
{
    out = group >= 130 && group <= 255 ? score.stavegroups[group] : Tstavegroup{};
}

// Members are numbered from 1 to 5. Each pass runs from the back and carries the foremost
// remaining member to its place, so four passes are enough for five members. Equal members are not
// swapped and keep their order.
void sortgroupmembers(Tstavegroup &group)
{
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 5; i >= 2; --i)
            if (!membersinorder(group.members[i - 1], group.members[i]) &&
                membersinorder(group.members[i], group.members[i - 1]))
                std::swap(group.members[i - 1], group.members[i]);
}

std::string transpositionwording(int n)
{
    static const char *const octaves[3] = {"an octave", "two octaves", "three octaves"};
    if (n == 0) return "at pitch";
    const int distance = std::abs(n);
    const char *direction = n < 0 ? " lower" : " higher";
    // Whole octaves up to three get words: 24 picks the second entry, "two octaves". 48 is beyond
    // the list and is counted in single steps like 3 or 13.
    if (distance % 12 == 0 && distance <= 36) return std::string(octaves[distance / 12 - 1]) + direction;
    const std::string term = language == 1 ? "half step" : "semitone";
    return std::to_string(distance) + " " + term + pluralsuffix(distance) + direction;
}

} // namespace sv
