#include "model/undo.h"

#include "model/systems.h"
#include "services/files.h"
#include "services/mydialoglib.h"

#include "services/uihooks.h"
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sv {

static_assert(std::endian::native == std::endian::little, "the journal's records are little-endian");

int32_t undolevels = 0;
int32_t undocapacity = 0;
bool undoenabled = false;
bool undobusy = false;
int32_t undoringposition = 0;
int32_t undorecordcount = 0;
std::string undojournalname;

namespace {

int journal = -1;
std::unique_ptr<Tundorecord> work;
// Why the journal could not take the last record (empty while it can): the
// edits go on unrecorded until a record is written again.
std::string journalproblem;
bool journalfull = false;
// Said once for each journal.
bool problemsaid = false;
// A record of the step under way was lost: the rest of it is not written.
bool steplost = false;
// Bytes of the journal file: a record written short of its end still
// extends the file to it.
long journalbytes = 0;

// A record up to its image's first object slot, and with n slots.
constexpr std::size_t recordhead = offsetof(Tundorecord, image) + offsetof(Tstaveimage, objects);
constexpr std::size_t recordbytes(int n) { return recordhead + sizeof(Tobjectrecord) * std::size_t(n); }

// How many records each step wrote, kept at the ring position of its step
// record: a step's own n does not say it for every code (a companion
// record, or the extra record of the whole score). It grows with the ring
// positions written, never with the depth setting, which may be huge.
std::vector<int32_t> stepspans;
int stepdepth = 0;
int32_t stepstart = 0;

// Spans the outermost recording call: what it wrote is one step.
struct Stepscope {
    Stepscope() { undostepbegin(); }
    ~Stepscope() { undostepend(); }
};

[[noreturn]] void ioerror(const char *what)
{
    throw Einouterror(std::string(what) + ": " + undojournalname);
}

bool writeat(const void *data, std::size_t size, off_t offset)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(journal, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

bool readat(void *data, std::size_t size, off_t offset)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::pread(journal, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

off_t recordoffset(int32_t i)
{
    if (journal < 0) ioerror("undo journal not open");
    return off_t(i) * off_t(sizeof(Tundorecord));
}

// A record the journal could not take: every step recorded so far goes,
// since undoing any of them would also take away the edits made since
// without a record. Said once for each journal; the status line says it
// until the journal takes records again.
void losejournal(int error)
{
    steplost = true;
    undorecordcount = 0;
    undoringposition = 0;
    stepspans.clear();
    updateundocommand();
    const bool full = error == ENOSPC || error == EDQUOT;
    const bool changed = journalproblem.empty();
    journalfull = full;
    journalproblem = full ? "the disk holding the undo journal is full" : std::strerror(error);
    if (changed) uihooks().showstatusline();
    if (std::exchange(problemsaid, true)) return;
    const std::string folder = std::filesystem::path(undojournalname).parent_path().string();
    const std::string why = full ? "The undo journal cannot grow: the disk holding it (" + folder + ") is full."
                                 : "The undo journal (" + undojournalname + ") cannot be written: " + journalproblem + ".";
    showmessagebox("Undo", why + "\r\rYou can go on editing and save the score, but without Undo until the journal "
                                 "can be written again; what you did before now can no longer be undone.",
                   mtwarning, mbok);
}

// After a full disk, room for a whole record again; a record squeezed into
// what the file already holds would only let undo come and go.
bool roomagain()
{
    if (!journalfull) return true;
    struct statvfs disk {};
    return ::fstatvfs(journal, &disk) != 0 || uint64_t(disk.f_bavail) * disk.f_frsize >= sizeof(Tundorecord);
}

void writerecord(uint8_t code, int32_t n, int32_t s)
{
    if (steplost) return;
    if (!roomagain()) {
        losejournal(ENOSPC);
        return;
    }
    Tundorecord &w = *work;
    std::memset(&w.header, 0, sizeof w.header);
    w.header.sequence = undorecordcount;
    w.header.n = n;
    packpagesetup(pagesetup, w.header.pagesetup);
    w.header.stavescale = float(stavescale);
    w.header.operation = code;
    w.header.currentstave = int16_t(currentstave);
    w.header.cursorx = int16_t(uint16_t(uint32_t(cursorx) & 0xFFFF));
    if (s >= 0 && s <= stavecount && staves[s]) {
        const Tstaverecord &r = *staves[s];
        w.header.stave = int16_t(s);
        w.header.slotsused = uint16_t(r.objects.used());
        std::memcpy(static_cast<void *>(&w.image.fields), static_cast<const Tstavefields *>(&r), sizeof w.image.fields);
        for (int k = 0; k < r.objects.used(); ++k) w.image.objects[k] = r.objects[k];
    } else {
        w.header.stave = -1;
        std::memset(static_cast<void *>(&w.image.fields), 0, sizeof w.image.fields);
    }
    const off_t at = recordoffset(undoringposition);
    const off_t end = at + off_t(sizeof(Tundorecord));
    bool written = writeat(&w, recordbytes(w.header.slotsused), at);
    if (written && end > journalbytes) {
        // The record's last byte, so that the file holds every record whole.
        const uint8_t last = 0;
        written = writeat(&last, 1, end - 1);
        if (written) journalbytes = end;
    }
    if (!written) {
        losejournal(errno);
        return;
    }
    if (!journalproblem.empty()) {
        journalproblem.clear();
        journalfull = false;
        uihooks().showstatusline();
    }
    ++undorecordcount;
    if (++undoringposition >= undocapacity) undoringposition = 0;
    updateundocommand();
}

// A step never overwrites its own records: the ring grows to hold them.
void growfor(int32_t m)
{
    const int64_t end = int64_t(undoringposition) + m;
    if (end > undocapacity) undocapacity = int32_t(std::min<int64_t>(end, INT32_MAX));
}

void stepbackone()
{
    --undorecordcount;
    if (--undoringposition < 0) undoringposition = undocapacity - 1;
}

void putf64(uint8_t *&out, double v)
{
    std::memcpy(out, &v, 8);
    out += 8;
}
double getf64(const uint8_t *&in)
{
    double v;
    std::memcpy(&v, in, 8);
    in += 8;
    return v;
}

} // namespace

void packpagesetup(const Tpagesetup &p, uint8_t *out)
{
    std::memset(out, 0, 80);
    for (double v : {p.width, p.height, p.topm, p.botm, p.rightm, p.leftm, p.gutm, p.headm, p.footm}) putf64(out, v);
    out[0] = p.facing ? 1 : 0;
    out[1] = p.orientation;
}

void unpackpagesetup(const uint8_t *in, Tpagesetup &p)
{
    for (double *v : {&p.width, &p.height, &p.topm, &p.botm, &p.rightm, &p.leftm, &p.gutm, &p.headm, &p.footm})
        *v = getf64(in);
    p.facing = in[0] != 0;
    p.orientation = in[1];
}

void undoopen()
{
    if (journal) undoclose();
    undocapacity = undolevels;
    // Enabled even at depth 0, so that undoing says undo is off.
    undoenabled = true;
    if (undocapacity == 0) return;
    undojournalname = createtempfile("SV8");
    if (undojournalname.empty()) ioerror("undo journal: no temporary file");
    journal = ::open(undojournalname.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    if (journal < 0) ioerror("undo journal open");
    undoringposition = 0;
    undorecordcount = 0;
    journalbytes = 0;
    work = std::make_unique<Tundorecord>();
    updateundocommand();
}

void undoclose()
{
    if (journal >= 0) {
        ::close(journal);
        journal = -1;
        std::remove(undojournalname.c_str());
    }
    journalproblem.clear();
    journalfull = false;
    problemsaid = false;
    steplost = false;
    undojournalname.clear();
    undorecordcount = 0;
    undoringposition = 0;
    work.reset();
    stepspans.clear();
    stepdepth = 0;
}

void undostepbegin()
{
    if (stepdepth++ == 0) {
        stepstart = undorecordcount;
        steplost = false;
    }
}

void undostepend()
{
    if (stepdepth > 0 && stepdepth == 1) steplost = false;
    if (stepdepth <= 0 || --stepdepth != 0 || undorecordcount <= stepstart || undocapacity <= 0) return;
    const int32_t last = undoringposition == 0 ? undocapacity - 1 : undoringposition - 1;
    if (stepspans.size() <= size_t(last)) stepspans.resize(size_t(last) + 1, 0);
    stepspans[size_t(last)] = undorecordcount - stepstart;
}

void undodroprecordsto(int32_t count)
{
    while (undorecordcount > count && undorecordcount > 0) stepbackone();
    updateundocommand();
}

int32_t undolaststepspan()
{
    if (journal < 0 || undorecordcount <= 0 || undocapacity <= 0) return 0;
    const int32_t last = undoringposition == 0 ? undocapacity - 1 : undoringposition - 1;
    return size_t(last) < stepspans.size() ? stepspans[size_t(last)] : 0;
}

void undosavestave(int16_t s, uint8_t code)
{
    if (!undoenabled) return;
    Stepscope scope;
    if (code == uowholescore9 || code == uowholescore) {
        undosave(s, code, 1);
        return;
    }
    if (code == uonone) return;
    if (s < -1 || s > int(stavecount)) return;
    if (undocapacity == 0) return;
    if (code == uopair && s < int(stavecount)) undosavestave(int16_t(s + 1), uoinplace);
    writerecord(code, 1, s);
}

void undosaverange(uint16_t first, uint16_t last, uint8_t code)
{
    if (!undoenabled || undocapacity == 0 || last < first) return;
    Stepscope scope;
    growfor(int32_t(last) - first + 1);
    for (int k = last; k > first; --k) undosavestave(int16_t(k), uoinplace);
    writerecord(code, int32_t(last) - first + 1, first);
}

void undosave(int16_t a, uint8_t code, uint16_t n)
{
    if (!undoenabled || undocapacity == 0) return;
    Stepscope scope;
    if (code == uowholescore9) code = uowholescore;
    int32_t m = n;
    if (code == uoeverystave) m = stavecount;
    else if (code == uowholescore) m = int32_t(stavecount) + 1;
    growfor(m);

    int32_t s = a;
    int32_t count = n;
    switch (code) {
    case uoinserted:
        if (a < int(stavecount)) undosavestave(int16_t(a + 1), uomoved);
        break;
    case uorange:
        for (int k = int(a) + n - 1; k > a; --k) undosavestave(int16_t(k), uoinplace);
        break;
    case uoeverystave:
        for (int k = 1; k < int(stavecount); ++k) undosavestave(int16_t(k), uoinplace);
        s = count = stavecount;
        break;
    case uowholescore:
        for (int k = 1; k <= int(stavecount); ++k) undosavestave(int16_t(k), uoinplace);
        s = count = stavecount;
        break;
    default:
        break;
    }
    writerecord(code, count, s);
}

void undodropsteps(int32_t n)
{
    for (int32_t i = 0; i < n; ++i) stepbackone();
    updateundocommand();
}

void undodroplaststep()
{
    if (journal < 0 || undorecordcount <= 0) return;
    stepbackone();
    const size_t at = size_t(undoringposition);
    int32_t span = at < stepspans.size() ? stepspans[at] : 0;
    if (span <= 0) {
        undoreadrecord(undoringposition, *work);
        span = work->header.n;
    }
    undodropsteps(span - 1);
}

bool canundo() { return undorecordcount > 0; }

const std::string &undojournalproblem() { return journalproblem; }

void updateundocommand()
{
    uihooks().setundoenabled(canundo());
}

void undoreadrecord(int32_t i, Tundorecord &record)
{
    const off_t at = recordoffset(i);
    if (!readat(&record, recordhead, at)) ioerror("undo journal read");
    const int n = std::min<int>(record.header.slotsused, objectslots);
    if (n > 0 && !readat(record.image.objects, sizeof(Tobjectrecord) * std::size_t(n), at + off_t(recordhead)))
        ioerror("undo journal read");
}

bool undostepback(Tundorecord &record)
{
    if (!undoenabled) return false;
    if (undocapacity == 0) {
        showmessageonce(982, 4, false);
        return false;
    }
    if (undorecordcount <= 0) {
        showmessageonce(981, 4, false);
        return false;
    }
    stepbackone();
    undoreadrecord(undoringposition, record);
    const bool whole = record.header.sequence == undorecordcount;
    if (!whole) showmessageonce(981, 4, false);
    updateundocommand();
    return whole;
}

void resetundo()
{
    undoclose();
    undolevels = 0;
    undocapacity = 0;
    undoenabled = false;
    undobusy = false;
}

} // namespace sv
