#include "interchange/partextraction.h"

#include "documents/fonttable.h"
#include "documents/savescore.h"
#include "documents/scorewriter.h"
#include "layout/pagination.h"
#include "layout/partcopies.h"
#include "layout/partstaves.h"
#include "model/common.h"
#include "model/continuation.h"
#include "model/defaultnames.h"
#include "model/notecolumns.h"
#include "model/objectpoints.h"
#include "model/stavelookups.h"
#include "model/stems.h"
#include "model/systems.h"
#include "model/systemtable.h"
#include "operations/notepitches.h"
#include "operations/textstorage.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/textcodec.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace sv {

namespace {

constexpr const char *heading = "Part extraction";
// A file name is at most 255 bytes; the score's name and the part's share it.
constexpr size_t longestname = 255;

std::string formatted(const char *pattern, auto... values)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

std::string trimmedname(const Tscore &score, uint16_t s)
{
    return trimspaces(score.staves[s]->sname.view(), true, true);
}

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// A name made of the characters a file name can hold.
std::string filenamesafe(std::string_view text)
{
    static const Tcharset bad = [] {
        Tcharset set = makecharset("\"&*+./:<=>?\\^|");
        for (int c = 0; c < 32; ++c) set.set(size_t(c));
        set.set(127);
        return set;
    }();
    return replacecharsbydash(text, bad);
}

// Cuts text to at most n bytes without splitting a UTF-8 sequence.
std::string cutbytes(std::string text, size_t n)
{
    if (text.size() <= n) return text;
    size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

template <class T> void put(std::ofstream &out, const T &value)
{
    out.write(reinterpret_cast<const char *>(&value), sizeof value);
}

template <class T> bool get(std::ifstream &in, T &value)
{
    return bool(in.read(reinterpret_cast<char *>(&value), sizeof value));
}

// A stave as its fields, its count of used slots and those slots.
void put(std::ofstream &out, const Tstaverecord &r)
{
    put(out, static_cast<const Tstavefields &>(r));
    put(out, int16_t(r.objects.used()));
    for (int k = 0; k < r.objects.used(); ++k) put(out, r.objects[k]);
}

bool get(std::ifstream &in, Tstaverecord &r)
{
    int16_t used = 0;
    if (!get(in, static_cast<Tstavefields &>(r)) || !get(in, used) || used < 0 || used > objectslots) return false;
    r.objects.clearfrom(used);
    for (int k = 0; k < used; ++k)
        if (!get(in, r.objects[k])) return false;
    return true;
}

// The score state in a work file: options, system table, stave records.
class Tworkfiles {
public:
    bool make()
    {
        state_ = createtempfile("SVX");
        copy_ = createtempfile("SV8");
        return !state_.empty() && !copy_.empty();
    }
    ~Tworkfiles()
    {
        std::error_code ignored;
        if (!state_.empty()) std::filesystem::remove(state_, ignored);
        if (!copy_.empty()) std::filesystem::remove(copy_, ignored);
    }
    bool savestate(const Tscore &score) const
    {
        std::ofstream out(state_, std::ios::binary | std::ios::trunc);
        put(out, score.scoreoptions);
        put(out, score.systemlistcount);
        put(out, score.stavecount);
        for (int32_t j = 1; j <= score.systemlistcount; ++j) put(out, score.systemlist[size_t(j)]);
        for (uint32_t s = 0; s <= score.stavecount; ++s) put(out, *score.staves[s]);
        return bool(out.flush());
    }
    bool restorestate(Tscore &score) const
    {
        std::ifstream in(state_, std::ios::binary);
        int32_t systems = 0;
        uint16_t count = 0;
        if (!get(in, score.scoreoptions) || !get(in, systems) || !get(in, count)) return false;
        score.systemlist.assign(size_t(systems) + 1, Tsystementry{});
        for (int32_t j = 1; j <= systems; ++j)
            if (!get(in, score.systemlist[size_t(j)])) return false;
        score.systemlistcount = systems;
        for (uint32_t s = 0; s <= count; ++s) {
            if (!score.staves[s]) score.staves[s] = std::make_unique<Tstaverecord>();
            if (!get(in, *score.staves[s])) return false;
        }
        for (uint32_t s = count + 1u; s <= score.stavecount; ++s) score.staves[s].reset();
        score.stavecount = count;
        return true;
    }
    bool savestaves(const Tscore &score) const
    {
        std::ofstream out(copy_, std::ios::binary | std::ios::trunc);
        for (uint32_t s = 1; s <= score.stavecount; ++s) put(out, *score.staves[s]);
        return bool(out.flush());
    }
    bool restorestaves(Tscore &score) const
    {
        std::ifstream in(copy_, std::ios::binary);
        for (uint32_t s = 1; s <= score.stavecount; ++s)
            if (!get(in, *score.staves[s])) return false;
        return true;
    }

private:
    std::string state_, copy_;
};

struct Tbuilt {
    std::vector<Tstaverecord> staves;   // element 0 is the copy of stave 0
};

// Puts the built staves in place of the score's, writes them unless the
// file is there and the user says otherwise. 1 go on, 0 aborted.
int writepart(Tscore &score, const Tsession &session, Tbuilt &built, const std::string &filename, uint8_t fontcount, int first,
              Tpartchoices &choices)
{
    if (std::filesystem::exists(filename)) {
        const int answer = showmessagebox(heading, formatted("The file %s exists. Is it OK to overwrite it?",
                                                             filename.c_str()),
                                          mtwarning, mbyes | mbno | mbabort);
        if (answer == mrno) return 1;
        if (answer != mryes) {
            showmessagebox(heading, "Part extraction aborted. No further files produced.", mtinformation, mbok);
            return 0;
        }
    }
    const uint32_t k = uint32_t(built.staves.size() - 1);
    score.scoreoptions.xtst = 2;
    const Tsavescope scope{first, int(k), false, false, first == 0 ? fontcount : -1};
    const bool ok = savescoredispatch(score, session, filename, scope, false, 1);
    score.scoreoptions.xtst = 1;
    if (ok) choices.written.push_back(filename);
    return 1;
}

void placebuiltstaves(Tscore &score, const Tbuilt &built)
{
    const uint32_t k = uint32_t(built.staves.size() - 1);
    const uint32_t old = score.stavecount;
    for (uint32_t s = 0; s <= k; ++s) {
        if (!score.staves[s]) score.staves[s] = std::make_unique<Tstaverecord>();
        *score.staves[s] = built.staves[s];
    }
    for (uint32_t s = k + 1; s <= old; ++s) score.staves[s].reset();
    score.stavecount = uint16_t(k);
}

// The first- and second-time bars of a system stand on its first stave,
// where the performance looks for them; a part cut from another stave
// repeats as the score does only with copies of them.
void copytimebars(const Tscore &score, uint16_t first, Tstaverecord &destination)
{
    const Tstaverecord &source = *score.staves[first];
    for (int k = 1; k <= lastobject(source); ++k) {
        const Tobjectrecord &o = source.objects[k];
        if (o.gaset & gaglobal) continue; // copied with the Global objects
        const bool bracket = voltabracketstart(score, first, k) >= 0;
        const bool number = o.typ == okfulltext && o.ttyp == 14;
        if ((bracket || number) && !appendobjectcopy(k, source, destination)) return;
    }
}

// What a part's stave takes from its system's first stave: barlines,
// Global objects and the first- and second-time bars.
void copysystemobjects(const Tscore &score, uint16_t first, Tstaverecord &destination)
{
    copybarlines(*score.staves[first], destination, false);
    copyglobalobjects(*score.staves[first], destination);
    copytimebars(score, first, destination);
}

// A filler takes its key from the system's first stave, written for that
// stave's transposition: the part is written for its own.
int32_t writtenkeyshift(const Tscore &score, uint16_t source, uint16_t part)
{
    return int32_t(score.staves[source]->xpose) - score.staves[part]->xpose;
}

struct Tsystemsource {
    uint16_t stave;     // the part's first stave in the system, or the system's first stave
    bool missing;
    uint16_t first;     // the system's first stave
};

// The staves of first..last grouped as parts are: a stave begins a group,
// the following staves of the same name (or of none) join it.
uint16_t groupend(const Tscore &score, uint16_t t, uint16_t last)
{
    const std::string key = uppertrimmed(score.staves[t]->sname.view());
    uint16_t end = t;
    while (end < last) {
        const std::string other = uppertrimmed(score.staves[end + 1]->sname.view());
        if (other != key && !other.empty()) break;
        ++end;
    }
    return end;
}

// The first stave of the occurrence-th group named key in first..last; 0
// when the system has fewer. Several parts may share a name: each keeps
// its own staves.
uint16_t findpartgroup(const Tscore &score, const std::string &key, int occurrence, uint16_t first, uint16_t last)
{
    for (uint32_t t = first; t <= last && t <= score.stavecount;) {
        const uint16_t end = groupend(score, uint16_t(t), last);
        if (uppertrimmed(score.staves[t]->sname.view()) == key && --occurrence == 0) return uint16_t(t);
        t = end + 1u;
    }
    return 0;
}

struct Tpart {
    uint16_t stave;     // where the part first appears
    uint16_t size;      // its staves in a system
    std::string key;    // its name, upper-cased and trimmed
    int occurrence;     // 1 for the first group of that name in a system, 2 for the second ...
    bool two;           // two files, one a voice
    bool skip;
};

std::vector<Tsystemsource> partsources(const Tscore &score, const Tpart &part)
{
    std::vector<Tsystemsource> result;
    for (int32_t j = 1; j <= score.systemlistcount; ++j) {
        const Tsystementry &e = score.systemlist[size_t(j)];
        const uint16_t t = findpartgroup(score, part.key, part.occurrence, e.first, e.last);
        if (t != 0 && uint32_t(t) + part.size - 1 <= e.last)
            result.push_back({t, false, e.first});
        else
            result.push_back({e.first, true, e.first});
    }
    return result;
}

// The files this run names: in the chosen folder, after the score's file.
struct Tpartfiles {
    const std::string &folder;
    const std::string &scorefile;
    std::vector<std::string> used; // case-folded, as written
};

// The file of a part, never one this run has written already: names that
// differ only in case, or that the file name makes alike, get a number.
std::string uniquepartfile(Tpartfiles &files, const std::string &name, int voice)
{
    for (int n = 1;; ++n) {
        const std::string partname = n == 1 ? name : name + " (" + std::to_string(n) + ")";
        const std::string file = partfilename(files.folder, files.scorefile, partname, voice);
        const std::string folded = QString::fromStdString(file).toCaseFolded().toStdString();
        if (std::find(files.used.begin(), files.used.end(), folded) != files.used.end()) continue;
        files.used.push_back(folded);
        return file;
    }
}

// One file for the part beginning at stave s of system 1.
int extractpart(Tscore &score, const Tsession &session, const Tpart &part, Tpartchoices &choices, uint8_t fontcount,
                Tpartfiles &files)
{
    if (part.skip) return 1;
    flattenpages(score);
    const uint16_t s = part.stave;
    const std::string name = trimmedname(score, s);
    const uint16_t size = part.size;
    const std::vector<Tsystemsource> sources = partsources(score, part);

    Tbuilt built;
    built.staves.push_back(*score.staves[0]);
    std::vector<Tclefdata> clefs(size_t(size) + 1, noclef());
    int32_t y = score.staves[1]->sy;
    int32_t previousmaxy = 0;
    for (size_t j = 0; j < sources.size(); ++j) {
        const Tsystemsource &src = sources[j];
        const Tstaverecord &partstave = *score.staves[src.stave];
        if (j > 0) y = choices.separation + previousmaxy + (partstave.maxy - partstave.sy);
        for (uint16_t i = 1; i <= size; ++i) {
            Tstaverecord r;
            if (src.missing) {
                if (i > 1) y += choices.separation + 40;
                buildpartstave(score, name, clefs[i], writtenkeyshift(score, src.first, s), r, i == 1, 1, src.first, y);
                const uint16_t match = uint16_t(s + i - 1);
                r.brace = score.staves[match]->brace;
                r.bthru = score.staves[match]->bthru;
                r.join = true;
            } else {
                const uint16_t from = uint16_t(src.stave + i - 1);
                if (i > 1) y += score.staves[from]->sy - score.staves[from - 1]->sy;
                r = *score.staves[from];
                setstaverecordy(r, y);
                r.pagen = 1;
                r.showbn = i == 1;
                if (i == 1 && from != src.first) copysystemobjects(score, src.first, r);
            }
            r.brackdown = false;
            r.bracket = false;
            if (i == size) r.join = r.brace = r.bthru = false;
            previousmaxy = r.maxy;
            clefs[i] = lastclefinrecord(r);
            built.staves.push_back(r);
        }
    }
    placebuiltstaves(score, built);
    replaceplaceholdertext(score, 1, "[partname]", name);
    built.staves.assign(1, *score.staves[0]);
    for (uint32_t t = 1; t <= score.stavecount; ++t) built.staves.push_back(*score.staves[t]);
    return writepart(score, session, built, uniquepartfile(files, name, 0), fontcount, 0, choices);
}

// Two files from the part, voice 1 then voice 2.
int extracttwoparts(Tscore &score, const Tsession &session, const Tpart &part, Tpartchoices &choices, Tworkfiles &work,
                    Tpartfiles &files)
{
    if (part.skip) return 1;
    const std::string name = trimmedname(score, part.stave);
    for (uint8_t voice = 1; voice <= 2; ++voice) {
        if (voice == 2) work.restorestate(score);
        flattenpages(score);
        Tbuilt built;
        built.staves.push_back(*score.staves[0]);
        Tclefdata clef = noclef();
        int32_t y = score.staves[1]->sy;
        int32_t previousmaxy = 0;
        for (int32_t j = 1; j <= score.systemlistcount; ++j) {
            const Tsystementry &e = score.systemlist[size_t(j)];
            const uint16_t t = findpartgroup(score, part.key, part.occurrence, e.first, e.last);
            const Tstaverecord &partstave = *score.staves[t ? t : e.first];
            if (j > 1) y = choices.separation + previousmaxy + (partstave.maxy - partstave.sy);
            Tstaverecord r;
            if (t == 0) {
                buildpartstave(score, name, clef, writtenkeyshift(score, e.first, part.stave), r, true, 1, e.first, y);
            } else {
                // The parts are told apart where their notes stand at one x:
                // notes the performance takes as one column are put there to
                // be told apart, and go back to where they stood.
                Tstaverecord &both = *score.staves[t];
                std::vector<int16_t> stood;
                for (int k = 0; k <= lastobject(both); ++k) stood.push_back(both.objects[k].x);
                joinpartcolumns(both, score.scoreoptions.proximity);
                keeppart(score, t, voice, r);
                for (int k = 1; k <= lastobject(r) && k < int(stood.size()); ++k)
                    if (r.objects[k].typ != oknothing) r.objects[k].x = stood[size_t(k)];
                if (t != e.first) copysystemobjects(score, e.first, r);
                setstaverecordy(r, y);
            }
            r.join = r.brackdown = r.bracket = r.brace = r.bthru = false;
            previousmaxy = r.maxy;
            clef = lastclefinrecord(r);
            built.staves.push_back(r);
        }
        placebuiltstaves(score, built);
        linkstavesacrosssystems(score);
        Tobjectset all;
        for (int k = 1; k <= maxobjects; ++k) all.set(size_t(k));
        for (uint32_t t = 1; t <= score.stavecount; ++t) optimisenotestems(score, uint16_t(t), all);
        replaceplaceholdertext(score, 1, "[partname]", name + " " + std::to_string(voice));
        built.staves.assign(1, *score.staves[0]);
        for (uint32_t t = 1; t <= score.stavecount; ++t) built.staves.push_back(*score.staves[t]);
        if (writepart(score, session, built, uniquepartfile(files, name, voice), 0, 1, choices) == 0)
            return 0;
    }
    return 1;
}

} // namespace

uint16_t firstsystemsize(const Tscore &score)
{
    if (score.stavecount == 0) return 0;
    uint16_t first = 1, last = 1;
    systemextent(score, 1, first, last);
    return last;
}

void defaultpartchoices(const Tscore &score, Tpartchoices &choices, const std::string &folder)
{
    const uint16_t n = firstsystemsize(score);
    choices.twoparts.assign(size_t(n) + 1, 0);
    choices.together.assign(size_t(n) + 1, false);
    choices.skip.assign(size_t(n) + 1, false);
    for (uint16_t s = 1; s <= n; ++s) {
        choices.twoparts[s] = score.staves[s]->xt2 ? 1 : 0;
        // A stave split into its two parts goes to files of its own.
        choices.together[s] = s < n && !choices.twoparts[s] && score.staves[s]->brace && score.staves[s]->bthru;
    }
    choices.folder = folder;
}

void namenamelessstaves(Tscore &score)
{
    for (uint32_t s = 1; s <= score.stavecount; ++s)
        if (score.staves[s] && trimspaces(score.staves[s]->sname.view(), true, true).empty())
            defaultstavename(score, uint16_t(s));
}

std::string partfilename(const std::string &folder, const std::string &scorefile, const std::string &partname,
                         int voice)
{
    // The score's own name is a file name already; the part's is a text of
    // the score, in its character set.
    std::string score = std::filesystem::path(scorefile).stem().string();
    std::string part = cp1252toutf8(filenamesafe(partname));
    const std::string tail = voice > 0 ? " " + std::to_string(voice) + ").SVQ" : ").SVQ";
    // The score's name may take half of the room; the part's name the rest.
    score = cutbytes(score, longestname / 2);
    part = cutbytes(part, longestname - score.size() - 2 - tail.size());
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + score + " (" + part + tail;
}

bool extractparts(Tscore &score, const Tsession &session, const std::string &scorefile, Tpartchoices &choices)
{
    choices.written.clear();
    auto progress = [&](const std::string &text, int32_t done, int32_t total) {
        if (choices.progress) choices.progress(text, done, total);
    };
    progress("Preparing extraction", 0, 0);
    buildsystemtable(score);
    const uint16_t n = firstsystemsize(score);
    if (n == 0) return true;
    choices.twoparts.resize(size_t(n) + 1, 0);
    choices.together.resize(size_t(n) + 1, false);
    choices.skip.resize(size_t(n) + 1, false);

    for (uint16_t s = 1; s <= n; ++s) {
        const uint16_t first = findstavebyname(score, score.staves[s]->sname.view(), 1, n);
        score.staves[s]->xt2 = choices.twoparts[first ? first : s] != 0;
    }
    for (uint16_t s = 1; s < n; ++s) {
        if (!choices.together[s]) continue;
        if (uppertrimmed(score.staves[s]->sname.view()) == uppertrimmed(score.staves[s + 1]->sname.view())) continue;
        const std::string name = std::string(score.staves[s]->sname.view());
        const std::string text =
            formatted("Making staves %d and %d have the same name, ie ", int(s), int(s + 1)) + quoted(name) +
            "\n\nPressing Abort will cancel the whole part extraction process, ie nothing has been saved at this "
            "point.\n\nPress OK to proceed.";
        if (showmessagebox(heading, text, mtinformation, mbok | mbabort) != mrok) return false;
        // Later systems repeat the two staves under their old names: they
        // go together there too, or the lower one would be in two parts.
        const std::string above = uppertrimmed(name), below = uppertrimmed(score.staves[s + 1]->sname.view());
        for (int32_t j = 2; j <= score.systemlistcount; ++j)
            for (uint32_t t = score.systemlist[size_t(j)].first + 1u;
                 t <= score.systemlist[size_t(j)].last && t <= score.stavecount; ++t)
                if (uppertrimmed(score.staves[t]->sname.view()) == below &&
                    uppertrimmed(score.staves[t - 1]->sname.view()) == above)
                    score.staves[t]->sname = name;
        score.staves[s + 1]->sname = name;
    }
    std::vector<Tpart> parts;
    for (uint16_t i = 1; i <= n;) {
        const uint16_t end = groupend(score, i, n);
        score.staves[i]->xtnl = int8_t(std::min(end - i + 1, 127));
        for (uint16_t j = uint16_t(i + 1); j <= end; ++j) score.staves[j]->xtnl = 0;
        Tpart part{i, uint16_t(end - i + 1), uppertrimmed(score.staves[i]->sname.view()), 1, score.staves[i]->xt2,
                   choices.skip[i]};
        for (const Tpart &p : parts) part.occurrence += p.key == part.key;
        parts.push_back(part);
        i = uint16_t(end + 1);
    }
    // Staves that system 1 does not have are parts too, in the order they
    // first appear, so that every note of the score goes to a part.
    for (int32_t j = 2; j <= score.systemlistcount; ++j) {
        const Tsystementry &e = score.systemlist[size_t(j)];
        std::map<std::string, int> seen;
        for (uint32_t t = e.first; t <= e.last && t <= score.stavecount;) {
            const uint16_t end = groupend(score, uint16_t(t), e.last);
            const std::string key = uppertrimmed(score.staves[t]->sname.view());
            const int occurrence = ++seen[key];
            const bool known = std::any_of(parts.begin(), parts.end(), [&](const Tpart &p) {
                return p.key == key && p.occurrence == occurrence;
            });
            if (!known) parts.push_back({uint16_t(t), uint16_t(end - t + 1), key, occurrence, false, false});
            t = end + 1u;
        }
    }

    uint8_t fontcount = 0;
    compactfonts(score, fontcount);
    Tworkfiles work;
    if (!work.make() || !work.savestaves(score) || !work.savestate(score)) {
        showmessagebox(heading, "Unable to create the work files of the extraction.", mterror, mbok);
        return false;
    }
    // With one part there is one step; the gauge must not divide by nothing.
    const int32_t total = std::max<int32_t>(int32_t(parts.size()) - 1, 1);
    bool aborted = false;
    Tpartfiles files{choices.folder, scorefile, {}};
    for (size_t i = 0; i < parts.size(); ++i) {
        const Tpart &part = parts[i];
        const std::string name = std::string(score.staves[part.stave]->sname.view());
        progress("Extracting " + quoted(name) + " part", int32_t(i), total);
        const int result = part.two ? extracttwoparts(score, session, part, choices, work, files)
                                    : extractpart(score, session, part, choices, fontcount, files);
        work.restorestate(score);
        if (part.skip)
            progress(" ... skipped", int32_t(i) + 1, total);
        else
            progress(result == 1 ? "  ... completed" : "  ... skipped", int32_t(i) + 1, total);
        if (result == 0) {
            aborted = true;
            break;
        }
    }
    work.restorestaves(score);
    score.scoreoptions.xtst = 1;
    return !aborted;
}


} // namespace sv
