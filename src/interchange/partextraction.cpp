#include "interchange/partextraction.h"

#include "documents/fonttable.h"
#include "documents/savescore.h"
#include "layout/pagination.h"
#include "layout/partcopies.h"
#include "layout/partstaves.h"
#include "model/common.h"
#include "model/continuation.h"
#include "model/defaultnames.h"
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

#include <cstdio>
#include <filesystem>
#include <fstream>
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

std::string trimmedname(uint16_t s) { return trimspaces(staves[s]->sname.view(), true, true); }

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
    bool savestate() const
    {
        std::ofstream out(state_, std::ios::binary | std::ios::trunc);
        put(out, scoreoptions);
        put(out, systemlistcount);
        put(out, stavecount);
        for (int32_t j = 1; j <= systemlistcount; ++j) put(out, systemlist[size_t(j)]);
        for (uint32_t s = 0; s <= stavecount; ++s) put(out, *staves[s]);
        return bool(out.flush());
    }
    bool restorestate() const
    {
        std::ifstream in(state_, std::ios::binary);
        int32_t systems = 0;
        uint16_t count = 0;
        if (!get(in, scoreoptions) || !get(in, systems) || !get(in, count)) return false;
        systemlist.assign(size_t(systems) + 1, Tsystementry{});
        for (int32_t j = 1; j <= systems; ++j)
            if (!get(in, systemlist[size_t(j)])) return false;
        systemlistcount = systems;
        for (uint32_t s = 0; s <= count; ++s) {
            if (!staves[s]) staves[s] = std::make_unique<Tstaverecord>();
            if (!get(in, *staves[s])) return false;
        }
        for (uint32_t s = count + 1u; s <= stavecount; ++s) staves[s].reset();
        stavecount = count;
        return true;
    }
    bool savestaves() const
    {
        std::ofstream out(copy_, std::ios::binary | std::ios::trunc);
        for (uint32_t s = 1; s <= stavecount; ++s) put(out, *staves[s]);
        return bool(out.flush());
    }
    bool restorestaves() const
    {
        std::ifstream in(copy_, std::ios::binary);
        for (uint32_t s = 1; s <= stavecount; ++s)
            if (!get(in, *staves[s])) return false;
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
int writepart(Tbuilt &built, const std::string &filename, uint8_t fontcount, int first, Tpartchoices &choices)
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
    scoreoptions.xtst = 2;
    const bool ok = savescoredispatch(filename, first, int(k), false, false, 1, false, first == 0 ? fontcount : -1);
    scoreoptions.xtst = 1;
    if (ok) choices.written.push_back(filename);
    return 1;
}

void placebuiltstaves(const Tbuilt &built)
{
    const uint32_t k = uint32_t(built.staves.size() - 1);
    const uint32_t old = stavecount;
    for (uint32_t s = 0; s <= k; ++s) {
        if (!staves[s]) staves[s] = std::make_unique<Tstaverecord>();
        *staves[s] = built.staves[s];
    }
    for (uint32_t s = k + 1; s <= old; ++s) staves[s].reset();
    stavecount = uint16_t(k);
}

struct Tsystemsource {
    uint16_t stave;     // the part's first stave in the system, or the system's first stave
    bool missing;
    uint16_t first;     // the system's first stave
};

std::vector<Tsystemsource> partsources(const std::string &name, uint16_t size, uint16_t firstsize)
{
    std::vector<Tsystemsource> result;
    for (int32_t j = 1; j <= systemlistcount; ++j) {
        const Tsystementry &e = systemlist[size_t(j)];
        const uint16_t t = findstavebyname(name, e.first, e.last);
        if (t != 0 && uint32_t(t) + size - 1 <= e.last)
            result.push_back({t, false, e.first});
        else
            result.push_back({e.first, true, e.first});
        (void)firstsize;
    }
    return result;
}

// One file for the part beginning at stave s of system 1.
int extractpart(uint16_t s, Tpartchoices &choices, uint8_t fontcount)
{
    if (choices.skip[s]) return 1;
    flattenpages();
    const std::string name = trimmedname(s);
    const int32_t keyshift = staves[s]->xpose;
    const uint16_t size = uint16_t(std::max<int8_t>(staves[s]->xtnl, 1));
    const std::vector<Tsystemsource> sources = partsources(name, size, size);

    Tbuilt built;
    built.staves.push_back(*staves[0]);
    std::vector<Tclefdata> clefs(size_t(size) + 1, noclef());
    int32_t y = staves[1]->sy;
    int32_t previousmaxy = 0;
    for (size_t j = 0; j < sources.size(); ++j) {
        const Tsystemsource &src = sources[j];
        const Tstaverecord &partstave = *staves[src.stave];
        if (j > 0) y = choices.separation + previousmaxy + (partstave.maxy - partstave.sy);
        for (uint16_t i = 1; i <= size; ++i) {
            Tstaverecord r;
            if (src.missing) {
                if (i > 1) y += choices.separation + 40;
                buildpartstave(name, clefs[i], keyshift, r, i == 1, 1, src.first, y);
                const uint16_t match = uint16_t(s + i - 1);
                r.brace = staves[match]->brace;
                r.bthru = staves[match]->bthru;
                r.join = true;
            } else {
                const uint16_t from = uint16_t(src.stave + i - 1);
                if (i > 1) y += staves[from]->sy - staves[from - 1]->sy;
                r = *staves[from];
                setstaverecordy(r, y);
                r.pagen = 1;
                r.showbn = i == 1;
                if (i == 1 && from != src.first) {
                    copybarlines(*staves[src.first], r, false);
                    copyglobalobjects(*staves[src.first], r);
                }
            }
            r.brackdown = false;
            r.bracket = false;
            if (i == size) r.join = r.brace = r.bthru = false;
            previousmaxy = r.maxy;
            clefs[i] = lastclefinrecord(r);
            built.staves.push_back(r);
        }
    }
    placebuiltstaves(built);
    replaceplaceholdertext(1, "[partname]", name);
    built.staves.assign(1, *staves[0]);
    for (uint32_t t = 1; t <= stavecount; ++t) built.staves.push_back(*staves[t]);
    return writepart(built, partfilename(choices.folder, scorefilename, name, 0), fontcount, 0, choices);
}

// Two files from stave s of system 1, voice 1 then voice 2.
int extracttwoparts(uint16_t s, Tpartchoices &choices, Tworkfiles &work)
{
    if (choices.skip[s]) return 1;
    const std::string name = trimmedname(s);
    for (uint8_t voice = 1; voice <= 2; ++voice) {
        if (voice == 2) work.restorestate();
        flattenpages();
        Tbuilt built;
        built.staves.push_back(*staves[0]);
        Tclefdata clef = noclef();
        int32_t y = staves[1]->sy;
        int32_t previousmaxy = 0;
        for (int32_t j = 1; j <= systemlistcount; ++j) {
            const Tsystementry &e = systemlist[size_t(j)];
            const uint16_t t = findstavebyname(name, e.first, e.last);
            const Tstaverecord &partstave = *staves[t ? t : e.first];
            if (j > 1) y = choices.separation + previousmaxy + (partstave.maxy - partstave.sy);
            Tstaverecord r;
            if (t == 0) {
                buildpartstave(name, clef, 0, r, true, 1, e.first, y);
            } else {
                keeppart(t, voice, r);
                setstaverecordy(r, y);
            }
            r.join = r.brackdown = r.bracket = r.brace = r.bthru = false;
            previousmaxy = r.maxy;
            clef = lastclefinrecord(r);
            built.staves.push_back(r);
        }
        placebuiltstaves(built);
        linkstavesacrosssystems();
        Tobjectset all;
        for (int k = 1; k <= maxobjects; ++k) all.set(size_t(k));
        for (uint32_t t = 1; t <= stavecount; ++t) optimisenotestems(uint16_t(t), all);
        replaceplaceholdertext(1, "[partname]", name + " " + std::to_string(voice));
        built.staves.assign(1, *staves[0]);
        for (uint32_t t = 1; t <= stavecount; ++t) built.staves.push_back(*staves[t]);
        if (writepart(built, partfilename(choices.folder, scorefilename, name, voice), 0, 1, choices) == 0)
            return 0;
    }
    return 1;
}

} // namespace

uint16_t firstsystemsize()
{
    if (stavecount == 0) return 0;
    uint16_t first = 1, last = 1;
    systemextent(1, first, last);
    return last;
}

void defaultpartchoices(Tpartchoices &choices, const std::string &folder)
{
    const uint16_t n = firstsystemsize();
    choices.twoparts.assign(size_t(n) + 1, 0);
    choices.together.assign(size_t(n) + 1, false);
    choices.skip.assign(size_t(n) + 1, false);
    for (uint16_t s = 1; s <= n; ++s) {
        choices.twoparts[s] = staves[s]->xt2 ? 1 : 0;
        choices.together[s] = s < n && staves[s]->brace && staves[s]->bthru;
    }
    choices.folder = folder;
}

void namenamelessstaves()
{
    for (uint32_t s = 1; s <= stavecount; ++s)
        if (staves[s] && trimspaces(staves[s]->sname.view(), true, true).empty()) defaultstavename(uint16_t(s));
}

std::string partfilename(const std::string &folder, const std::string &scorefile, const std::string &partname,
                         int voice)
{
    std::string score = filenamesafe(std::filesystem::path(scorefile).stem().string());
    std::string part = filenamesafe(partname);
    const std::string tail = voice > 0 ? " " + std::to_string(voice) + ").SVQ" : ").SVQ";
    // The score's name may take half of the room; the part's name the rest.
    score = cutbytes(score, longestname / 2);
    part = cutbytes(part, longestname - score.size() - 2 - tail.size());
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + score + " (" + part + tail;
}

bool extractparts(Tpartchoices &choices)
{
    choices.written.clear();
    auto progress = [&](const std::string &text, int32_t done, int32_t total) {
        if (choices.progress) choices.progress(text, done, total);
    };
    progress("Preparing extraction", 0, 0);
    buildsystemtable();
    const uint16_t n = firstsystemsize();
    if (n == 0) return true;
    choices.twoparts.resize(size_t(n) + 1, 0);
    choices.together.resize(size_t(n) + 1, false);
    choices.skip.resize(size_t(n) + 1, false);

    for (uint16_t s = 1; s <= n; ++s) {
        const uint16_t first = findstavebyname(staves[s]->sname.view(), 1, n);
        staves[s]->xt2 = choices.twoparts[first ? first : s] != 0;
    }
    for (uint16_t s = 1; s < n; ++s) {
        if (!choices.together[s]) continue;
        if (uppertrimmed(staves[s]->sname.view()) == uppertrimmed(staves[s + 1]->sname.view())) continue;
        const std::string name = std::string(staves[s]->sname.view());
        const std::string text =
            formatted("Making staves %d and %d have the same name, ie ", int(s), int(s + 1)) + quoted(name) +
            "\n\nPressing Abort will cancel the whole part extraction process, ie nothing has been saved at this "
            "point.\n\nPress OK to proceed.";
        if (showmessagebox(heading, text, mtinformation, mbok | mbabort) != mrok) return false;
        staves[s + 1]->sname = name;
    }
    for (uint16_t i = 1; i <= n;) {
        staves[i]->xtnl = 1;
        const std::string key = uppertrimmed(staves[i]->sname.view());
        uint16_t j = uint16_t(i + 1);
        for (; j <= n; ++j) {
            const std::string other = uppertrimmed(staves[j]->sname.view());
            if (other != key && !other.empty()) break;
            staves[j]->xtnl = 0;
            ++staves[i]->xtnl;
        }
        i = j;
    }

    uint8_t fontcount = 0;
    compactfonts(fontcount);
    Tworkfiles work;
    if (!work.make() || !work.savestaves() || !work.savestate()) {
        showmessagebox(heading, "Unable to create the work files of the extraction.", mterror, mbok);
        return false;
    }
    // With one stave there is one step; the gauge must not divide by nothing.
    const int32_t total = std::max<int32_t>(n - 1, 1);
    bool aborted = false;
    for (uint16_t s = 1; s <= n; ++s) {
        if (s > 1 && choices.together[s - 1]) continue;
        const std::string name = std::string(staves[s]->sname.view());
        progress("Extracting " + quoted(name) + " part", s - 1, total);
        const int result = staves[s]->xt2 ? extracttwoparts(s, choices, work) : extractpart(s, choices, fontcount);
        work.restorestate();
        if (choices.skip[s])
            progress(" ... skipped", s, total);
        else
            progress(result == 1 ? "  ... completed" : "  ... skipped", s, total);
        if (result == 0) {
            aborted = true;
            break;
        }
    }
    work.restorestaves();
    scoreoptions.xtst = 1;
    return !aborted;
}

} // namespace sv
