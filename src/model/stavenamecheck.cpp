/*
 * Judges whether the stave names of a score are fit for extracting parts, and writes the findings
 * as report lines. One check gathers the characters in a system's names that the extracted
 * filename cannot keep. The other first fills in blank names and looks for repeats inside a
 * system, then matches each later system against the names of the system holding the starting
 * stave. Its scans leave a verdict code, problem lines and a list of repeats, which are turned
 * into the report's wording at the end. That second check writes to the score: names are filled in
 * and trimmed as it goes.
 */
#include "model/stavenamecheck.h"

#include "model/common.h"
#include "model/systems.h"
#include "model/systemtable.h"
#include "services/messages.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace sv {

namespace {

const Tcharset filenamechars = makecharset("\"&*+./:<=>?\\^|");

// The values pass through C varargs, so strings must be given as c_str() and integers cast to
// match the pattern. Text beyond 1023 characters is cut off.
std::string formatted(const char *pattern, auto... values)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

struct Trepeatedname {
    std::string name;
    int32_t count;
};

// The trailing space is part of the test: "stave 3" counts as a default name in any case, "Staves"
// does not. Both spellings are accepted.
bool defaultname(const std::string &name)
{
    const std::string upper = ansiuppercase(name);
    return upper.rfind("STAVE ", 0) == 0 || upper.rfind("STAFF ", 0) == 0;
}

} // namespace

// Looks at the whole system containing s, not at s alone. A stave number out of range leaves chars
// empty. With a null report only chars is filled in; otherwise lines are appended to what the
// report already holds.
void checkstavenamechars(const Tscore &score, uint16_t s, std::vector<std::string> *report, Tcharset &chars)
{
    chars.reset();
    if (s < 1 || s > score.stavecount) return;
    uint16_t first, last;
    systemextent(score, s, first, last);
    // The counter is wider than last, so the loop still ends if last is 65535.
    for (uint32_t t = first; t <= last; ++t) chars |= makecharset(score.staves[t]->sname.view());
    chars &= filenamechars;
    if (chars.none() || !report) return;
    report->push_back("ILLEGAL CHARACTER WARNING");
    report->push_back("The following characters were found in one or more stave names:");
    report->push_back("");
    for (int c = 32; c < 256; ++c)
        if (chars[size_t(c)]) report->push_back(std::string("  ") + char(c));
    report->push_back("");
    report->push_back("The stave name is used in creating a filename for the part(s) extracted, and since these "
                      "character(s) are not allowed in Windows filenames they will be converted to hyphens (-) in "
                      "the resulting filename.");
    report->push_back("If you wish to avoid this then change the stave name(s)");
}

namespace {

// The report's lines for the verdict: its lead, the problems behind it and what to do.
void explainverdict(int result, const std::vector<Trepeatedname> &repeated, const std::string &word,
                    std::vector<std::string> &lead, std::vector<std::string> &problems,
                    std::vector<std::string> &summary)
{
    switch (result) {
    case sncperfect:
        summary.push_back("No problems. All systems are the same size and all the staves are in the correct order. "
                          "Perfect!");
        break;
    case sncclear:
        summary.push_back("No problems. While systems are differing sizes, system 1 contains all parts and all stave "
                          "names are recognised. Clear to proceed!");
        break;
    case sncunnamed:
        lead.push_back("WARNING: Some or all staves have not been named.");
        summary.push_back("But since all the systems are the same size then you can proceed to extract the parts if "
                          "you wish.");
        break;
    case sncoutoforder:
        lead.push_back("WARNING. Staves are not in the same order in each system. But there is enough information "
                       "to proceed if you wish.");
        break;
    case sncduplicates:
        lead.push_back("Problem. There are duplicate stave names in at least one system. Details follow. DO NOT "
                       "extract parts.");
        break;
    case sncfirstsmaller:
        lead.push_back("ERROR: System 1 MUST have the largest number of staves and contain staves whose \"names\" "
                       "will define which other staves are going to take part in the part extraction process and "
                       "name them.");
        summary.push_back("Before part extraction you MUST add to the first system the staves which are used in all "
                          "the later systems.");
        break;
    case sncrepeatedconnected:
        // These lines are written here because a count is final only when the scan of the systems
        // has ended.
        for (const Trepeatedname &r : repeated)
            problems.push_back(formatted("WARNING: %s name \"%s\" is repeated on %d occurrence%s but refers in each "
                                         "case to connected %ss.",
                                         word.c_str(), r.name.c_str(), int(r.count), pluralsuffix(r.count).c_str(),
                                         word.c_str()));
        summary.push_back("This is not expected to be a problem provided you extract parts carefully using the "
                          "repeated-name staves into one part.");
        break;
    }
}

} // namespace

// Checks staves a to b. Stave a has to be the first of its system, since a system is compared only
// when the loop meets its first stave, and a's system supplies the reference names. When the scan
// covers no staves, largest stays 0 and smallest INT32_MAX.
int checkstavenames(Tscore &score, uint16_t a, uint16_t b, std::vector<std::string> &report, int32_t &largest,
                    int32_t &smallest, int32_t &firstsize)
{
    report.clear();
    std::vector<std::string> names, problems, summary;
    std::vector<Trepeatedname> repeated;
    // The table must be rebuilt before systemlist is read; its entries are used from index 1.
    buildsystemtable(score);
    const std::string word = termstave(), capword = termstavecap();
    if (b > score.stavecount) b = uint16_t(score.stavecount);
    int result = sncclear;
    largest = 0;
    smallest = INT32_MAX;
    firstsize = 0;
    int32_t firstsystemsize = 0, largestsystem = 0;
    const std::vector<Tsystementry> &systems = score.systemlist;
    if (score.systemlistcount >= 1) firstsystemsize = systems[1].last - systems[1].first + 1;
    for (int32_t i = 1; i <= score.systemlistcount; ++i)
        largestsystem = std::max<int32_t>(largestsystem, systems[size_t(i)].last - systems[size_t(i)].first + 1);
    uint16_t afirst = 0, alast = 0;
    if (a >= 1 && a <= score.stavecount) systemextent(score, a, afirst, alast);
    bool anydefault = false;
    // When system 1 is smaller than some other system the name scans are skipped, so no name is
    // changed. The sizes then describe the whole score instead of a to b.
    if (firstsystemsize < largestsystem) {
        result = sncfirstsmaller;
        largest = largestsystem;
        for (int32_t i = 1; i <= score.systemlistcount; ++i)
            smallest = std::min<int32_t>(smallest, systems[size_t(i)].last - systems[size_t(i)].first + 1);
        if (afirst) firstsize = alast - afirst + 1;
    } else {
        for (uint32_t s = a; s >= 1 && s <= b; ++s) {
            Tstaverecord &st = *score.staves[s];
            uint16_t first, last;
            systemextent(score, uint16_t(s), first, last);
            if (trimspaces(st.sname.view(), true, true).empty()) {
                // The number is the place within the system, so a part gets the same default name
                // in each system: stave 7 of a system starting at 5 becomes number 3.
                st.sname = formatted("%s %d", capword.c_str(), int(s - first + 1));
                uihooks().setmodified(true);
            }
            if (s != first) continue;
            for (uint32_t d = first; d < last; ++d)
                for (uint32_t e = d + 1; e <= last; ++e) {
                    const std::string name = score.staves[d]->sname.str();
                    if (name != score.staves[e]->sname.view()) continue;
                    // Only neighbouring staves joined by the upper one's brace or bthru may share
                    // a name. Three joined staves of one name still give an error, because the
                    // first and third are not neighbours.
                    if (e == d + 1 && (score.staves[d]->brace || score.staves[d]->bthru)) {
                        auto it = std::find_if(repeated.begin(), repeated.end(),
                                               [&](const Trepeatedname &r) { return samenamenocase(r.name, name); });
                        if (it == repeated.end()) repeated.push_back({name, 2});
                        else ++it->count;
                    } else {
                        result = sncduplicates;
                        problems.push_back(formatted("ERROR: repeated name in unbraced %s at %s %d:%s", word.c_str(),
                                                     word.c_str(), int(e), name.c_str()));
                    }
                }
        }
        // Entry 0 is the heading, so the name search below starts at 1. An entry's index doubles
        // as its rank in the reference order.
        names.push_back(formatted(loadstr(msgnamesused).c_str(), word.c_str()));
        bool outoforder = false;
        for (uint32_t s = a; s >= 1 && s <= b; ++s) {
            Tstaverecord &st = *score.staves[s];
            st.sname = trimspaces(st.sname.view(), true, true);
            // Any stave still carrying a default name counts, not just the last.
            if (defaultname(st.sname.str())) anydefault = true;
            uint16_t first, last;
            systemextent(score, uint16_t(s), first, last);
            if (s != first) continue;
            const int32_t size = last - first + 1;
            largest = std::max(largest, size);
            smallest = std::min(smallest, size);
            const bool systemofa = first == afirst;
            if (systemofa) firstsize = size;
            // Ranks may not fall within a system. With reference names Flute 1, Oboe 2, Cello 3, a
            // system of Cello, Flute gives 3 then 1 and flags Flute. Equal ranks pass, which lets
            // connected staves share a name.
            int previous = -1;
            for (uint32_t d = first; d <= last; ++d) {
                const std::string name = score.staves[d]->sname.str();
                if (systemofa) {
                    names.push_back(name);
                    continue;
                }
                int found = -1;
                for (size_t i = 1; i < names.size() && found < 0; ++i)
                    if (ansiuppercase(names[i]) == ansiuppercase(name))
                        found = int(i);
                if (found < 0) {
                    problems.push_back(formatted("WARNING: %s %d (named \"%s\") does not appear as a %s name in the "
                                                 "first system.",
                                                 capword.c_str(), int(d), name.c_str(), capword.c_str()));
                    // Adding the unknown name means later systems find it and do not warn again.
                    // It also ranks after all earlier names and shows in the report's name list.
                    names.push_back(name);
                    found = int(names.size() - 1);
                } else if (found < previous) {
                    outoforder = true;
                    problems.push_back(formatted("WARNING: %s %d (\"%s\") is out of order compared to system 1.",
                                                 capword.c_str(), int(d), name.c_str()));
                }
                previous = found;
            }
        }
        if (result < sncduplicates) {
            // The order of the tests decides: wrong order outranks default names. A first size
            // below the largest can arise when a lies in a later system than system 1.
            const bool samesize = largest == smallest;
            if (outoforder) result = sncoutoforder;
            else if (samesize && anydefault) result = sncunnamed;
            else if (samesize) result = sncperfect;
            else if (firstsize < largest) result = sncfirstsmaller;
            else result = sncclear;
        }
    }
    // A duplicate or a short first system stays an error whatever else.
    if (!repeated.empty() && result < sncduplicates) result = sncrepeatedconnected;
    std::vector<std::string> lead;
    explainverdict(result, repeated, word, lead, problems, summary);
    problems.insert(problems.begin(), lead.begin(), lead.end());
    report = names;
    // Blank lines separate names, problems and summary. Those at the front are stripped below, so
    // a report without names opens with its lead line.
    report.push_back("");
    report.insert(report.end(), problems.begin(), problems.end());
    report.push_back("");
    report.insert(report.end(), summary.begin(), summary.end());
    while (!report.empty() && report.front().empty()) report.erase(report.begin());
    return result;
}

// Only an empty name is replaced; one made of spaces comes back unchanged.
std::string stavenameordefault(const std::string &name) { return name.empty() ? "<no name>" : name; }

} // namespace sv
