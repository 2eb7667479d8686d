#include "documents/openscore.h"

#include "documents/documentfile.h"
#include "documents/fonttable.h"
#include "documents/loadconversion.h"
#include "documents/readwrite.h"
#include "documents/recordbytes.h"
#include "documents/recordformat.h"
#include "documents/scramble.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/importlinks.h"
#include "model/modelhelpers.h"
#include "model/objects.h"
#include "model/tuplets.h"
#include "model/undo.h"
#include "operations/importtexts.h"
#include "platform/fontlist.h"
#include "platform/memory.h"
#include "services/messages.h"
#include "services/programstate.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/uihooks.h"

#include <algorithm>
#include <array>
#include <span>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

double defaultstavesize = 0.3;

namespace {

constexpr const char *readingscore = "Reading Score";

// A plain file opened for reading, closed with it.
class Readfile {
public:
    explicit Readfile(const std::string &name) : fd_(opendocument(name, info, result)) {}
    ~Readfile()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Readfile(const Readfile &) = delete;
    Readfile &operator=(const Readfile &) = delete;

    // Up to n bytes from the start: how many there were, short only at the
    // file's end or on an error.
    size_t readstart(uint8_t *out, size_t n) const
    {
        if (fd_ < 0) return 0;
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, out + got, n - got, off_t(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += size_t(r);
        }
        return got;
    }

    struct stat info {};
    Tdocumentopen result = Tdocumentopen::failed;

private:
    int fd_;
};

std::string uppercaseextension(const std::string &name)
{
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = name.substr(dot);
    for (char &c : ext)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return ext;
}

std::string barename(const std::string &name)
{
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool fileexists(const std::string &name)
{
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}

void showreadingerror(const std::string &text)
{
    showmessagebox(readingscore, text, mterror, mbok);
}

// The usable page in page units, as the score window sizes its page image.
void setplatesize(Tscore &score)
{
    const double u = 4.0 * linespacing[0] / score.stavescale;
    const Tpagesetup &p = score.pagesetup;
    score.scoreoptions.platewidth = int32_t(roundeven((p.width - p.leftm - p.rightm - p.gutm) * u));
    score.scoreoptions.plateheight = int32_t(roundeven((p.height - p.topm - p.botm - p.headm - p.footm) * u));
}

// The pipe-music option of the score window and what it implies for playback.
void setghbmusicoption(Tscore &score, bool on)
{
    score.scoreoptions.patch = on ? 1 : 0;
    for (uint32_t s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        if (on) score.staves[s]->xpose = 1;
        score.staves[s]->impliedkeysig = on ? 2 : 0;
    }
}

void resetscoreheader(Tscoreoptions &options, bool tagged)
{
    options.description.clear();
    options.title.clear();
    options.maker.clear();
    options.progver.clear();
    options.datestamp.clear();
    options.fileversion = 0;
    options.fileformat = 1;
    options.taggedformat = tagged;
}

// What a record file's reading left, for the shared steps.
struct Readstate {
    bool ok = true;
    bool stop = false;         // refused before anything was read
    bool recordfile = false;
    bool imported = false;
    int32_t skipped = 0;
    uint8_t ghb = 0;
    // What a record file's reader found wrong, told in one box with the
    // records it dropped: a damaged file can hold hundreds of faults.
    std::string readerror;
    std::string badobjects;
};

void readtagged(Tscore &score, const std::string &name, Tdocumenttext &bytes, Tscoreopening &result, Readstate &state)
{
    // Read into a score of its own, handed over whole once read: a file
    // that cannot be read leaves the open score as it was.
    const std::unique_ptr<Tscore> fresh = freshscore(score);
    resetscoreheader(fresh->scoreoptions, true);
    // The text goes as it is read, the rest before the score is handed over.
    const Ttaggedread r = readtaggedscoretext(bytes, *fresh);
    bytes.clear();
    if (r.read) score = std::move(*fresh);
    result.version = r.version;
    result.templateflag = r.istemplate;
    result.ratio = r.screenratio;
    result.fontcount = r.nfonts;
    result.headerlines = r.headerlines;
    state.ghb = r.ghbmusic ? 1 : 0;
    if (r.status == 0) {
        score.scoreoptions.fileformat = 1;
    } else if (r.status == 2 && r.version > scorefileversion) {
        // The user declined a newer file: nothing was read.
        state.ok = false;
        state.stop = true;
    } else if (r.status == 2) {
        showreadingerror(loadstr(msgfilenostaves));
    } else {
        state.ok = false;
        state.stop = true;
        // The reader's own text says what is wrong; the file it is in follows.
        showreadingerror(r.error.empty() ? loadstr(msgreaderror) + utf8tocp1252(name)
                                         : r.error + ":\r" + utf8tocp1252(name));
    }
}

void readrecord(Tscore &score, const std::string &name, Tdocumenttext &bytes, Tscoreopening &result, Readstate &state)
{
    state.recordfile = true;
    Trecordreadoptions options;
    options.skipmarkertest = debugoption('F');
    options.screenppi = currentscreenppi();
    options.acceptlaterversion = [] {
        std::string text = loadstr(msglaterversion);
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, "Scorevane");
        return showmessageboxtext(text, mtwarning, mbok | mbcancel) == mrok;
    };
    // Read into a score of its own, handed over whole once read: a file
    // refused, damaged or cut short leaves the open score as it was.
    const std::unique_ptr<Tscore> fresh = freshscore(score);
    resetscoreheader(fresh->scoreoptions, false);
    Trecordreadresult r;
    try {
        const bool read = readrecordscore(
            *fresh, std::span(reinterpret_cast<const uint8_t *>(bytes.text().data()), bytes.size()), name, options, r);
        bytes.clear();
        if (!read) {
            state.ok = false;
            state.stop = true;
            return;
        }
    } catch (const Ebadfile &e) {
        bytes.clear();
        state.ok = false;
        state.stop = true;
        state.readerror = e.what();
    }
    state.badobjects = beyondcountnotice(r);
    state.skipped = r.skipped;
    if (state.stop) return;
    fresh->scoreoptions.fileformat = 1;
    handoverrecordscore(score, *fresh, r);
    result.version = r.version;
    result.templateflag = r.templateflag;
    result.ratio = r.ratio;
    result.fontcount = r.fontcount;
    state.imported = r.imported;
    state.ghb = r.ghb;
}

void omitobjects(Tscore &score, const Temergencyoptions &emergency)
{
    if (emergency.kinds.none() || emergency.staves.none()) return;
    for (uint32_t s = 1; s <= score.stavecount && s <= 255; ++s) {
        if (!score.staves[s] || !emergency.staves.test(s)) continue;
        Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k)
            if (inkinds(emergency.kinds, r.objects[k].typ)) r.objects[k].typ = oknothing;
    }
}

void opentemplatepage(Tscore &score)
{
    score.pagesetup = defaultpagesetup;
    const double scale = askstavesize(defaultstavesize);
    score.stavescale = scale;
    score.pixelsperinch = scale > 0 ? 4.0 * linespacing[0] / scale : 0.0;
    scoreangle = 10;
    setplatesize(score);
    for (uint32_t s = 1; s <= score.stavecount; ++s)
        if (score.staves[s]) score.staves[s]->maxx = int16_t(score.scoreoptions.platewidth - 5);
}

} // namespace

bool settleopenedstaves(Tscore &score, const Tsession &session, int version, bool handover)
{
    // Each step reaches no further than the staves next to its own (a
    // compaction mends beams across staves). So the steps run in one sweep,
    // each a few staves behind the one before it: every pair of steps that
    // can meet on a stave still runs in the order of a sweep per step, and
    // a stave is read into the cache once rather than once per step.
    constexpr uint32_t extentslag = 1, handoverlag = 3, versionlag = 4, tidylag = 5;
    const uint32_t last = score.stavecount;
    bool badcurves = false;
    const auto due = [&](uint32_t at, uint32_t lag) -> uint16_t {
        return at > lag && at - lag <= last ? uint16_t(at - lag) : 0;
    };
    const auto tidy = [&score, &session](uint16_t s) {
        if (!score.staves[s]) return;
        removeorphantextpieces(*score.staves[s]);
        if (s >= 1) compactstave(score, session, s, true);
    };
    for (uint32_t at = 1; at <= last + tidylag; ++at) {
        prefetchstaves(score, at);
        if (at <= last) {
            cachemultirestcounts(score, uint16_t(at));
            badcurves = checkcurvelinks(score, uint16_t(at), uint16_t(at)) || badcurves;
        }
        if (const uint16_t s = due(at, extentslag); s && score.staves[s]) updatestave(score, session, s);
        if (const uint16_t s = due(at, handoverlag); s && score.staves[s] && handover) {
            curvestoties(score, session, s);
            separatelyrichyphens(score, s);
            beamedtupletmarks(*score.staves[s]);
            convertaccidentalchars(*score.staves[s]);
        }
        // A record file carries its version like a tagged one; converting
        // it as older than it is would move its rests and symbols again on
        // every open.
        if (const uint16_t s = due(at, versionlag)) convertbyversion(score, version, s, s);
        if (const uint16_t s = due(at, tidylag)) {
            if (s == 1) tidy(0);
            tidy(s);
        }
    }
    if (last == 0) tidy(0);
    return badcurves;
}

namespace {

// What a file is, from how its opening went, its size and its first bytes
// (a record's worth, fewer only when the file ends or cannot be read).
int classifyscorefile(const std::string &name, Tdocumentopen opened, int64_t size, std::span<const uint8_t> start)
{
    if (opened == Tdocumentopen::notfound) return cfnotfound;
    if (opened == Tdocumentopen::notplainfile) return cfbadattributes;
    if (opened != Tdocumentopen::ok) {
        // Unreadable: an empty file is that, any other cannot be opened
        // (whatever it holds, it was not looked at).
        struct stat st;
        if (::stat(name.c_str(), &st) == 0 && st.st_size == 0) return cfzerosize;
        return cfreaderror;
    }
    constexpr size_t taglength = 10;
    if (start.size() >= taglength && isscorefiletag(char(start[0]), char(start[1]), char(start[2]), char(start[3])))
        return start[4] >= 'B' && start[4] <= 'M' ? cfplaintagged : -(256 + start[4]);
    if (size == 0) return cfzerosize;
    if (size % int64_t(recordsize) != 0) return cfinvalid;
    if (start.size() < recordsize) return cfreaderror;
    if (get16(&start[1]) == recordformatmarker && start[4] == 'B') return cfrecord;
    if (get16(&start[8]) == 200 && uppercaseextension(name) == ".NW") return cfrecord;
    return cfinvalid;
}

} // namespace

int checkscorefile(const std::string &name, bool skip)
{
    if (skip) return cfrecord;
    const Readfile file(name);
    Tfilerecord first{};
    const size_t got = file.readstart(first.data(), first.size());
    return classifyscorefile(name, file.result, file.info.st_size, std::span(first.data(), got));
}

std::string checkscorefilemessage(int result, const std::string &name)
{
    std::string text = loadstr(msgcheckbase + result);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, utf8tocp1252(name).substr(0, 255));
    // Why, where the system can say.
    struct stat st;
    if (result == cfbadattributes && ::stat(name.c_str(), &st) == 0)
        text += "\r\r" + loadstr(S_ISDIR(st.st_mode) ? msgisfolder : msgnotplainfile);
    if (result == cfreaderror) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        } else {
            std::string reason = loadstr(msgsystemsaid);
            const size_t r = reason.find("%s");
            if (r != std::string::npos) reason.replace(r, 2, std::strerror(errno));
            text += "\r\r" + reason;
        }
    }
    return text;
}

int32_t scramblekeyof(int result)
{
    return result < cfplaintagged ? -result - 256 : 0;
}

void askemergencyoptions(Temergencyoptions &options)
{
    options = {};
    std::string answer;
    askforstringordefault("Emergency options", loadstr(msgomitkinds), "CLHBST~K#&DN", answer);
    for (char c : answer) {
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        switch (c) {
        case '#': options.kinds.set(okaccidental); break;
        case '&': options.kinds.set(okclef); break;
        case 'B': options.kinds.set(okbarline); break;
        case 'C': options.kinds.set(okcurve); break;
        case 'D': options.kinds.set(okdrawobject); break;
        case 'H': options.kinds.set(okhairpin); break;
        case 'K': options.kinds.set(okkeysig); break;
        case 'L': options.kinds.set(okline); break;
        case 'N': options.kinds.set(oknote); break;
        case 'S': options.kinds.set(oksymbol); break;
        case 'T':
            for (uint8_t k : {okoldtext, oktext, okheadertext, okfootertext, okfulltext}) options.kinds.set(k);
            break;
        case '~': options.kinds.set(okarpeggiando); break;
        default: break;
        }
    }
    askforstringordefault("Emergency options", loadstr(msgomitstaves), "1-255", answer);
    Tbyteset staveset;
    parsenumberset(answer, staveset);
    options.staves = staveset;
}

namespace {

// The same file under either spelling of its path.
std::string filekey(const std::string &path)
{
    std::error_code e;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path), e);
    return e ? path : p.string();
}

// A claimed file: its path as given and from the folder current then, and
// its key once asked for. An import opens the hand-over under the path it
// claimed it by, which then needs no resolving (a look at each folder).
struct Tclaimedfile {
    std::string given;
    std::string absolute;
    std::string key;
    const std::string &keyof()
    {
        if (key.empty()) key = filekey(absolute);
        return key;
    }
};

Tclaimedfile claimed(const std::string &path)
{
    std::error_code e;
    const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), e);
    return {path, e ? path : p.string(), {}};
}

std::vector<Tclaimedfile> &claimedhandovers()
{
    static std::vector<Tclaimedfile> files;
    return files;
}

bool unclaimhandoverfile(const std::string &path)
{
    std::vector<Tclaimedfile> &files = claimedhandovers();
    auto it = std::find_if(files.begin(), files.end(), [&](const Tclaimedfile &f) { return f.given == path; });
    if (it == files.end()) {
        const std::string key = filekey(path);
        it = std::find_if(files.begin(), files.end(), [&](Tclaimedfile &f) { return f.keyof() == key; });
    }
    if (it == files.end()) return false;
    files.erase(it);
    return true;
}

} // namespace

void claimhandoverfile(const std::string &path)
{
    std::vector<Tclaimedfile> &files = claimedhandovers();
    if (std::any_of(files.begin(), files.end(), [&](const Tclaimedfile &f) { return f.given == path; })) return;
    if (!files.empty()) {
        const std::string key = filekey(path);
        if (std::any_of(files.begin(), files.end(), [&](Tclaimedfile &f) { return f.keyof() == key; })) return;
    }
    files.push_back(claimed(path));
}

namespace {

constexpr int64_t trimafterbytes = int64_t(1) << 20;

// The opening after the file's text is read: path names it in messages; a
// file's hand-over is deleted once settled, a text given in memory has none.
Tscoreopening opentext(Tdocument &doc, Tsession &session, const std::string &path, Tdocumenttext &bytes, int check,
                       const Temergencyoptions &emergency, bool astemplate, bool fromfile)
{
    Tscore &score = doc.score;
    Tscoreopening result;
    result.classification = check;
    const int64_t filesize = int64_t(bytes.size());

    Readstate state;
    if (check < 0) {
        readtagged(score, path, bytes, result, state);
    } else {
        readrecord(score, path, bytes, result, state);
    }
    doc.fileheaderlines = result.headerlines;
    // The key served this read.
    scramblekey = 0;
    // The file's text is freed by now. A large one's pages go back to the
    // system rather than stay behind in the heap as large as the file; for
    // a small one the walk over the heap costs more than it gives back.
    if (filesize >= trimafterbytes) platform::releasefreedmemory();
    {
        std::string said;
        for (const std::string &part : {state.readerror, state.badobjects,
                                        state.skipped > 0 ? loadstr(msgdataerror) : std::string()})
            if (!part.empty()) said += (said.empty() ? "" : "\r\r") + part;
        // Objects beyond their staves' counts alone are kept, as a notice.
        if (!said.empty() && state.readerror.empty() && state.skipped == 0) showinfomessage(said);
        else if (!said.empty()) showreadingerror(said);
    }
    if (state.stop) return result;

    // The score read is the one given now.
    omitobjects(score, emergency);
    if (state.recordfile && result.version >= 300 && result.version <= 499)
        updateearlyversion(score, session, uppercaseextension(path) != ".SVT");
    if (astemplate) {
        result.ratio = 1.0;
        opentemplatepage(score);
    }
    mendpagenumbers(score);
    // A single stave never paginated is on page 1: settled here, so that no
    // later page lookup changes the score outside an edit.
    if (score.stavecount == 1 && score.staves[1] && score.staves[1]->pagen == 0) score.staves[1]->pagen = 1;
    // A hand-over file of an import: what the import could not settle is
    // settled here, then the file has served its purpose.
    const bool handover = state.imported && state.ok;
    const bool badcurves = settleopenedstaves(score, session, result.version, handover);
    if (badcurves) showreadingerror(loadstr(msgbadcurves));
    if (handover) {
        if (fromfile && unclaimhandoverfile(path)) std::remove(path.c_str());
        result.imported = true;
    }
    setghbmusicoption(score, state.ghb != 0);
    if (score.stavecount > 0) {
        session.currentstave = 1;
        uihooks().showpage(1);
    }
    if (uihooks().hasscorewindow()) uihooks().enablemenus();
    undoopen(doc.journal);
    uihooks().setmodified(false);
    ++fontmetricsgeneration;
    uihooks().staveschanged();
    uihooks().showstatusline();
    result.ok = state.ok;
    return result;
}

} // namespace

Tscoreopening readscorefile(Tdocument &doc, Tsession &session, const std::string &name, bool astemplate)
{
    Tscoreopening result;
    // The file is read once, for the check and the reading both.
    const bool checked = !debugoption('F');
    Tdocumenttext bytes;
    const Tdocumentopen opened = checked ? readdocument(name, bytes) : Tdocumentopen::failed;
    const int check = checked ? classifyscorefile(name, opened, int64_t(bytes.size()),
                                                  std::span(reinterpret_cast<const uint8_t *>(bytes.text().data()),
                                                            std::min(bytes.size(), recordsize)))
                              : cfrecord;
    result.classification = check;
    scramblekey = scramblekeyof(check);
    if (check > 0) {
        showreadingerror(checkscorefilemessage(check, name));
        return result;
    }
    Temergencyoptions emergency;
    if (debugoption('C')) askemergencyoptions(emergency);

    std::string path = name;
    if (!checked) {
        if (!fileexists(path)) {
            if (uppercaseextension(path).empty() && fileexists(path + ".NW")) path += ".NW";
            else if (uppercaseextension(path).empty() && fileexists(path + ".SVQ")) path += ".SVQ";
            else {
                showreadingerror(loadstr(msgfilenotfound) + "'" + utf8tocp1252(barename(name)) + "'");
                return result;
            }
        }
        if (readdocument(path, bytes) != Tdocumentopen::ok) {
            showreadingerror(loadstr(msgreaderror) + path);
            return result;
        }
    }
    return opentext(doc, session, path, bytes, check, emergency, astemplate, true);
}

Tscoreopening readscoretext(Tdocument &doc, Tsession &session, const std::string &name, std::string_view text)
{
    Tdocumenttext bytes;
    bytes.assign(text);
    const auto start = reinterpret_cast<const uint8_t *>(bytes.text().data());
    const int check = classifyscorefile(name, Tdocumentopen::ok, int64_t(bytes.size()),
                                        std::span(start, std::min(bytes.size(), recordsize)));
    scramblekey = scramblekeyof(check);
    if (check > 0) {
        showreadingerror(checkscorefilemessage(check, name));
        Tscoreopening refused;
        refused.classification = check;
        return refused;
    }
    Temergencyoptions emergency;
    if (debugoption('C')) askemergencyoptions(emergency);
    return opentext(doc, session, name, bytes, check, emergency, false, false);
}

int checkscorefonts(const Tscore &score)
{
    const std::vector<std::string> families = installedfontfamilies();
    std::vector<std::string> installed;
    for (const std::string &f : families) installed.push_back(utf8tocp1252(f));
    const auto known = [&](const std::string &name) {
        for (const std::string &f : installed)
            if (f.size() == name.size() &&
                std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
                    return (a >= 'A' && a <= 'Z' ? a + 32 : a) == (b >= 'A' && b <= 'Z' ? b + 32 : b);
                }))
                return true;
        return false;
    };
    std::string missing;
    for (const Tscorefont &f : score.scorefonts)
        if (!f.name.empty() && !known(f.name) && aliasedfontfamily(cp1252toutf8(f.name), families).empty())
            missing += "\r" + f.name;
    if (missing.empty()) return 0;
    showmessagebox("Font check", loadstr(msgmissingfonts) + missing + "\r\r" + loadstr(msgchangefonts), mterror,
                   mbok);
    return 1;
}



} // namespace sv
