/*
 * Keeps the undo steps in a temporary file used as a ring of record positions. The saving calls
 * append stave images at ringposition, the record with the step's code last, and undostepback
 * reads them back newest first. Single records are copied whole into the mapped part of the file;
 * steps of every stave are packed end to end and found again through places. recordcount is also
 * the sequence number that tells whether a record is still the one expected. A failed write ends
 * in losejournal, which gives up all steps. undoopen has to come before any recording.
 */
#include "model/undo.h"

#include "model/edit.h"
#include "model/systems.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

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
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

static_assert(std::endian::native == std::endian::little, "the journal's records are little-endian");

namespace {

// A record up to its image's first object slot, and with n slots.
constexpr std::size_t recordhead = offsetof(Tundorecord, image) + offsetof(Tstaveimage, objects);
// Copies and reads stop after the slots in use, though a position in the file has the size of a
// full record.
constexpr std::size_t recordbytes(int n) { return recordhead + sizeof(Tobjectrecord) * std::size_t(n); }

// Spans the outermost recording call: what it wrote is one step.
struct Stepscope {
    Tjournal &j;
    explicit Stepscope(Tjournal &journal) : j(journal) { undostepbegin(j); }
    ~Stepscope() { undostepend(j); }
};

[[noreturn]] void ioerror(const Tjournal &j, const char *what)
{
    throw Einouterror(std::string(what) + ": " + j.name);
}

bool writeat(const Tjournal &j, const void *data, std::size_t size, off_t offset)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(j.fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, and losejournal needs one to name the cause.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

bool readat(const Tjournal &j, void *data, std::size_t size, off_t offset)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::pread(j.fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        // The end of the file counts as a failure, so a record cut off there is never taken for a
        // whole one.
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

off_t recordoffset(const Tjournal &j, int32_t i)
{
    if (j.fd < 0) ioerror(j, "undo journal not open");
    // Widened before multiplying, so a high position does not overflow 32 bits.
    return off_t(i) * off_t(sizeof(Tundorecord));
}

// A record the journal could not take: every step recorded so far goes,
// since undoing any of them would also take away the edits made since
// without a record. Said once for each journal; the status line says it
// until the journal takes records again.
void losejournal(Tjournal &j, int error)
{
    // Refuses the remaining records of the running step, so no step stands half recorded. The flag
    // falls when the outermost step ends or the next one begins, and recording is then tried
    // again.
    j.steplost = true;
    j.recordcount = 0;
    j.ringposition = 0;
    j.stepspans.clear();
    updateundocommand(j);
    const bool full = error == ENOSPC || error == EDQUOT;
    // An empty problem means writes worked until now, so the status line is redrawn once for a run
    // of failures and not for each.
    const bool changed = j.problem.empty();
    j.full = full;
    j.problem = full ? "the disk holding the undo journal is full" : std::strerror(error);
    if (changed) uihooks().showstatusline();
    // The flag is raised before the box opens, so a further failure meanwhile opens no second one.
    if (std::exchange(j.problemsaid, true)) return;
    const std::string folder = std::filesystem::path(j.name).parent_path().string();
    const std::string why = full ? "The undo journal cannot grow: the disk holding it (" + folder + ") is full."
                                 : "The undo journal (" + j.name + ") cannot be written: " + j.problem + ".";
    showmessagebox("Undo", why + "\r\rYou can go on editing and save the score, but without Undo until the journal "
                                 "can be written again; what you did before now can no longer be undone.",
                   mtwarning, mbok);
}

// Room reserved in the file at a time, in whole records: the file stays a
// run of records.
constexpr int64_t reservestep = 4 << 20;

int reservefile(int fd, int64_t at, int64_t length) { return ::posix_fallocate(fd, off_t(at), off_t(length)); }

// The file's bytes up to end reserved and mapped; false with errno set when
// the disk has no room for them.
bool reserveto(Tjournal &j, int64_t end)
{
    if (end <= j.reserved) return true;
    constexpr int64_t size = sizeof(Tundorecord);
    // Grows by at least one reservestep and rounds up to whole records: with records of 3 MiB the
    // first call asks for 4 MiB and gets 6.
    const int64_t want = (std::max(end, j.reserved + reservestep) + size - 1) / size * size;
    // A copy into a mapping cannot report a full disk; the program would be stopped by a signal.
    // Claiming the blocks first turns that into an error code here.
    const int error = (j.reserve ? j.reserve : reservefile)(j.fd, j.reserved, want - j.reserved);
    if (error != 0) {
        // posix_fallocate returns its error and leaves errno alone, while the callers read errno.
        errno = error;
        return false;
    }
    // The mapping may move when it grows, so pointers into it must not be kept across this call;
    // the journal keeps offsets.
    void *map = j.mapped ? ::mremap(j.mapped, size_t(j.reserved), size_t(want), MREMAP_MAYMOVE)
                         : ::mmap(nullptr, size_t(want), PROT_READ | PROT_WRITE, MAP_SHARED, j.fd, 0);
    // The old mapping and j.reserved are untouched here and still match each other.
    if (map == MAP_FAILED) return false;
    j.mapped = static_cast<uint8_t *>(map);
    j.reserved = want;
    return true;
}

void unmap(Tjournal &j)
{
    if (j.mapped) ::munmap(j.mapped, size_t(j.reserved));
    j.mapped = nullptr;
    j.reserved = 0;
}

// After a full disk, room reserved beyond what the file holds again: a
// record written into room reserved before would only let undo come and go.
bool roomagain(Tjournal &j) { return !j.full || reserveto(j, j.reserved + 1); }

void fillheader(const Tdocument &doc, int32_t sequence, uint8_t code, int32_t n, int32_t s, Tundoheader &h)
{
    const Tscore &score = doc.score;
    // Clears the padding as well, so no stray bytes reach the file and unused parts pack as zero
    // words.
    std::memset(&h, 0, sizeof h);
    h.sequence = sequence;
    h.n = n;
    packpagesetup(score.pagesetup, h.pagesetup);
    h.stavescale = float(score.stavescale);
    h.operation = code;
    const Tcursorplace cursor = sessioncursor(doc);
    h.currentstave = int16_t(cursor.stave);
    h.cursorx = int16_t(uint16_t(uint32_t(cursor.x) & 0xFFFF));
    // Stays -1, with slotsused 0, for a stave number out of range or an empty place; the writers
    // then store cleared fields and no objects.
    h.stave = -1;
    if (s >= 0 && s <= score.stavecount && score.staves[s]) {
        h.stave = int16_t(s);
        h.slotsused = uint16_t(score.staves[s]->objects.used());
    }
}

// Positions [from, to) were written: a step's packed records that ran on
// from before to into what follows lie partly under them and are gone.
void overwritten(Tjournal &j, int32_t from, int32_t to)
{
    // Positions just written as full records lose their packed place. The second loop follows the
    // packed records behind them whose step began before to. A step packed over positions 0 to 9
    // may fit wholly in the bytes of position 0, so a new record there also destroys the other
    // nine, and they are marked lost.
    for (int32_t k = from; k < to && size_t(k) < j.places.size(); ++k) j.places[size_t(k)] = {};
    for (size_t k = size_t(to); k < j.places.size() && j.places[k].at != -1 && j.places[k].first < to; ++k)
        j.places[k].at = Tjournal::lostplace;
}

// A write has gone through: the status line no longer says undo is off.
void journaltakesrecords(Tjournal &j)
{
    if (j.problem.empty()) return;
    j.problem.clear();
    j.full = false;
    uihooks().showstatusline();
}

void advance(Tjournal &j, int32_t records)
{
    j.recordcount += records;
    j.ringposition += records;
    // A single record starts below capacity and growfor has made room for a packed step, so the
    // position can reach capacity but not pass it.
    if (j.ringposition >= j.capacity) j.ringposition = 0;
    updateundocommand(j);
}

// Builds the record in the journal's work buffer, reserves its position and copies it there. The
// counters move last, so a failure on the way leaves no half-written record to undo.
void writerecord(Tdocument &doc, uint8_t code, int32_t n, int32_t s)
{
    Tjournal &j = doc.journal;
    const Tscore &score = doc.score;
    if (j.steplost) return;
    if (!roomagain(j)) {
        losejournal(j, errno);
        return;
    }
    Tundorecord &w = *j.work;
    // recordcount before the write becomes the sequence number that undostepback checks.
    fillheader(doc, j.recordcount, code, n, s, w.header);
    if (w.header.stave >= 0) {
        const Tstaverecord &r = *score.staves[s];
        std::memcpy(static_cast<void *>(&w.image.fields), static_cast<const Tstavefields *>(&r), sizeof w.image.fields);
        for (int k = 0; k < r.objects.used(); ++k) w.image.objects[k] = r.objects[k];
    } else {
        // The buffer is used again for each record, so the previous stave's fields would be stored
        // here otherwise.
        std::memset(static_cast<void *>(&w.image.fields), 0, sizeof w.image.fields);
    }
    const off_t at = recordoffset(j, j.ringposition);
    if (!reserveto(j, int64_t(at) + int64_t(sizeof(Tundorecord)))) {
        losejournal(j, errno);
        return;
    }
    // j.mapped is read after reserveto, which may have moved it.
    std::memcpy(j.mapped + at, &w, recordbytes(w.header.slotsused));
    overwritten(j, j.ringposition, j.ringposition + 1);
    journaltakesrecords(j);
    advance(j, 1);
}

// Records are packed as runs of 8-byte words, 32 to a group led by a mask
// of the words that are not zero: most of a stave's image is zeros.
constexpr std::size_t wordbytes = 8;
static_assert(sizeof(Tundoheader) % wordbytes == 0 && sizeof(Tstavefields) % wordbytes == 0 &&
              sizeof(Tobjectrecord) % wordbytes == 0);

constexpr std::size_t packedbound(std::size_t bytes)
{
    const std::size_t words = bytes / wordbytes;
    // A mask for each group begun, all words as if none were zero, and one spare word because
    // packwords stores a word before it knows whether to keep it. 256 bytes are 32 words and give
    // 4 + 256 + 8 = 268.
    return (words + 31) / 32 * 4 + bytes + wordbytes;
}

uint8_t *packwords(const void *from, std::size_t bytes, uint8_t *out)
{
    const uint8_t *in = static_cast<const uint8_t *>(from);
    const std::size_t words = bytes / wordbytes;
    for (std::size_t g = 0; g < words; g += 32) {
        const std::size_t n = std::min<std::size_t>(32, words - g);
        uint8_t *maskat = out;
        out += 4;
        uint32_t mask = 0;
        for (std::size_t i = 0; i < n; ++i) {
            uint64_t v;
            std::memcpy(&v, in + (g + i) * wordbytes, wordbytes);
            // Stored in any case, but out moves on for a word that is not zero; the next one
            // overwrites a zero. The words 5, 0, 7 give mask 5, binary 101, and 4 + 16 = 20 bytes.
            std::memcpy(out, &v, wordbytes);
            mask |= uint32_t(v != 0) << i;
            out += v != 0 ? wordbytes : 0;
        }
        std::memcpy(maskat, &mask, 4);
    }
    return out;
}

// False when the packed words run past end.
bool unpackwords(const uint8_t *&in, const uint8_t *end, void *to, std::size_t bytes)
{
    uint8_t *out = static_cast<uint8_t *>(to);
    const std::size_t words = bytes / wordbytes;
    for (std::size_t g = 0; g < words; g += 32) {
        const std::size_t n = std::min<std::size_t>(32, words - g);
        uint32_t mask;
        if (end - in < 4) return false;
        std::memcpy(&mask, in, 4);
        in += 4;
        // The bits of the mask say how many words follow, so one test covers the whole group
        // before any of it is read.
        if (std::size_t(end - in) < std::size_t(std::popcount(mask)) * wordbytes) return false;
        for (std::size_t i = 0; i < n; ++i) {
            uint64_t v = 0;
            if (mask >> i & 1u) {
                std::memcpy(&v, in, wordbytes);
                in += wordbytes;
            }
            std::memcpy(out + (g + i) * wordbytes, &v, wordbytes);
        }
    }
    return true;
}

// Packs header, fields and used slots in the order in which readpacked takes them out, and returns
// the end of what it wrote. out must have packedrecordbound bytes free.
uint8_t *packrecord(const Tdocument &doc, int32_t sequence, uint8_t code, int32_t n, int32_t s, uint8_t *out)
{
    Tundoheader h;
    fillheader(doc, sequence, code, n, s, h);
    out = packwords(&h, sizeof h, out);
    if (h.stave < 0) {
        // Zero fields are packed even without a stave, so the reader finds the same parts in every
        // record.
        const Tstavefields none{};
        return packwords(&none, sizeof none, out);
    }
    const Tstaverecord &r = *doc.score.staves[s];
    out = packwords(static_cast<const Tstavefields *>(&r), sizeof(Tstavefields), out);
    for (int k = 0; k < h.slotsused; ++k) out = packwords(&r.objects[k], sizeof(Tobjectrecord), out);
    return out;
}

std::size_t packedrecordbound(const Tscore &score, int32_t s)
{
    const int used = s >= 0 && s <= score.stavecount && score.staves[s] ? score.staves[s]->objects.used() : 0;
    // Slots are packed one by one, so each adds its own mask and spare word to the bound.
    return packedbound(sizeof(Tundoheader)) + packedbound(sizeof(Tstavefields)) +
           std::size_t(used) * packedbound(sizeof(Tobjectrecord));
}

// Packed a piece at a time through one buffer: however long the score, the
// buffer's pages are touched once and it is still in the cache when written.
constexpr std::size_t packpiece = std::size_t(1) << 20;
// The largest record fits an emptied buffer, so a single flush always makes enough room in pack.
static_assert(packpiece >= packedbound(sizeof(Tundoheader)) + packedbound(sizeof(Tstavefields)) +
                               objectslots * packedbound(sizeof(Tobjectrecord)));

// A step of every stave: staves 1..singles one record each, then the step
// record, packed one after another from the first position's offset. Their
// positions stay the ring's, one a record.
void writepackedstep(Tdocument &doc, uint8_t code, int32_t singles)
{
    Tjournal &j = doc.journal;
    const Tscore &score = doc.score;
    const int32_t total = score.stavecount;
    if (j.steplost) return;
    if (!roomagain(j)) {
        losejournal(j, errno);
        return;
    }
    const int32_t records = singles + 1;
    std::size_t bound = packedrecordbound(score, total);
    // The sum stops once it reaches packpiece, since the buffer gets no larger than that.
    for (int32_t k = 1; k <= singles && bound < packpiece; ++k) bound += packedrecordbound(score, k);
    const std::size_t room = std::min(bound, packpiece);
    // Not cleared: only what is packed is written.
    const std::unique_ptr<uint8_t[]> packing = std::make_unique_for_overwrite<uint8_t[]>(room);
    const int32_t first = j.ringposition;
    if (j.places.size() < size_t(first) + size_t(records)) j.places.resize(size_t(first) + size_t(records));
    const int64_t start = recordoffset(j, first);
    int64_t at = start; // where the buffer's first byte goes
    uint8_t *out = packing.get();
    bool written = true;
    const auto flush = [&] {
        const std::size_t bytes = std::size_t(out - packing.get());
        if (bytes == 0) return;
        // The mapping is shared, so bytes copied through it and bytes written with pwrite look the
        // same to a later pread.
        if (at + int64_t(bytes) <= j.reserved)
            std::memcpy(j.mapped + at, packing.get(), bytes);
        else // fresh pages touched through the map would cost a fault each
            written = writeat(j, packing.get(), bytes, off_t(at));
        at += int64_t(bytes);
        out = packing.get();
    };
    const auto pack = [&](int32_t i, uint8_t recordcode, int32_t n, int32_t s) {
        // The flush has to come before the place is noted, because it moves at and resets out. The
        // test uses the worst case, as the packed size is not known yet.
        if (std::size_t(packing.get() + room - out) < packedrecordbound(score, s)) flush();
        uint8_t *end = packrecord(doc, j.recordcount + i, recordcode, n, s, out);
        j.places[size_t(first + i)] = {at + (out - packing.get()), int32_t(end - out), first};
        out = end;
    };
    // The step record goes last, so that undo, reading backward, meets the step's code before the
    // staves that belong to it.
    for (int32_t k = 1; k <= singles && written; ++k) pack(k - 1, uoinplace, 1, k);
    if (written) pack(singles, code, total, total);
    if (written) flush();
    // The file still holds a whole record at every position.
    const int64_t size = int64_t(first + records) * int64_t(sizeof(Tundorecord));
    struct stat file {};
    // Packed records usually end far short of their last position. The file is lengthened when too
    // short and never cut, as later records may lie beyond.
    if (written && ::fstat(j.fd, &file) == 0 && file.st_size < size) written = ::ftruncate(j.fd, off_t(size)) == 0;
    if (!written) {
        // Some of these places may point at bytes that were never written.
        for (int32_t i = 0; i < records; ++i) j.places[size_t(first + i)].at = Tjournal::lostplace;
        losejournal(j, errno);
        return;
    }
    // The range is empty, so the step's own places stay; just the leftovers of an older packed
    // step that began before this end are marked lost.
    overwritten(j, first + records, first + records);
    journaltakesrecords(j);
    advance(j, records);
}

// A step never overwrites its own records: the ring grows to hold them.
void growfor(Tjournal &j, int32_t m)
{
    // With capacity 100 and position 98, a step of 5 ends at 103, so capacity becomes 103 and the
    // step does not wrap.
    const int64_t end = int64_t(j.ringposition) + m;
    if (end > j.capacity) j.capacity = int32_t(std::min<int64_t>(end, INT32_MAX));
}

// The reverse of advance for one record. The bytes stay in the file until a later write goes over
// them.
void stepbackone(Tjournal &j)
{
    --j.recordcount;
    if (--j.ringposition < 0) j.ringposition = j.capacity - 1;
}

void dropsteps(Tjournal &j, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) stepbackone(j);
    updateundocommand(j);
}

// A record that a later write went over reads as one of no step.
void lostrecord(Tundorecord &record)
{
    std::memset(&record.header, 0, sizeof record.header);
    // recordcount is never negative when undostepback compares, so -1 can match no step.
    record.header.sequence = -1;
    record.header.stave = -1;
    std::memset(static_cast<void *>(&record.image.fields), 0, sizeof record.image.fields);
}

void readpacked(const Tjournal &j, const Tjournal::Tplace &place, Tundorecord &record)
{
    std::vector<uint8_t> packed(size_t(place.bytes));
    if (!readat(j, packed.data(), packed.size(), off_t(place.at))) ioerror(j, "undo journal read");
    const uint8_t *in = packed.data();
    const uint8_t *end = in + packed.size();
    bool whole = unpackwords(in, end, &record.header, sizeof record.header) &&
                 unpackwords(in, end, &record.image.fields, sizeof record.image.fields) &&
                 record.header.slotsused <= objectslots;
    for (int k = 0; whole && k < record.header.slotsused; ++k)
        whole = unpackwords(in, end, &record.image.objects[k], sizeof(Tobjectrecord));
    if (!whole) ioerror(j, "undo journal read: a packed record is cut short");
}

// A position is lost, packed, or a plain record at its own offset; one beyond the end of places is
// plain. The caller's buffer gets just the slots in use, and those after slotsused keep what they
// held.
void readrecord(const Tjournal &j, int32_t i, Tundorecord &record)
{
    const Tjournal::Tplace *place = size_t(i) < j.places.size() ? &j.places[size_t(i)] : nullptr;
    if (place && place->at == Tjournal::lostplace) {
        // Called for its check that the journal is open; the offset is not needed.
        recordoffset(j, i);
        lostrecord(record);
        return;
    }
    if (place && place->at >= 0) {
        readpacked(j, *place, record);
        return;
    }
    const off_t at = recordoffset(j, i);
    // The head comes first because it holds the number of slots still to read.
    if (!readat(j, &record, recordhead, at)) ioerror(j, "undo journal read");
    const int n = std::min<int>(record.header.slotsused, objectslots);
    if (n > 0 && !readat(j, record.image.objects, sizeof(Tobjectrecord) * std::size_t(n), at + off_t(recordhead)))
        ioerror(j, "undo journal read");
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
    // unpackpagesetup reads the values in this same order, so the two lists must change together.
    for (double v : {p.width, p.height, p.topm, p.botm, p.rightm, p.leftm, p.gutm, p.headm, p.footm}) putf64(out, v);
    // putf64 has moved out past nine doubles, so these are bytes 72 and 73 of the 80; the last six
    // stay zero.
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

void undoopen(Tjournal &j)
{
    if (j.fd) undoclose(j);
    // growfor may raise capacity later, so each opening starts again from the depth in levels.
    j.capacity = j.levels;
    // Enabled even at depth 0, so that undoing says undo is off.
    j.enabled = true;
    if (j.capacity == 0) return;
    j.name = createtempfile("SV8");
    if (j.name.empty()) ioerror(j, "undo journal: no temporary file");
    j.fd = ::open(j.name.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    if (j.fd < 0) ioerror(j, "undo journal open");
    j.ringposition = 0;
    j.recordcount = 0;
    // One buffer serves all single records and the lookup in undodroplaststep.
    j.work = std::make_unique<Tundorecord>();
    updateundocommand(j);
}


void undoclose(Tjournal &j)
{
    unmap(j);
    if (j.fd >= 0) {
        ::close(j.fd);
        j.fd = -1;
        std::remove(j.name.c_str());
    }
    j.problem.clear();
    j.full = false;
    // Lets the next journal show its own warning box.
    j.problemsaid = false;
    j.steplost = false;
    j.name.clear();
    j.recordcount = 0;
    j.ringposition = 0;
    j.work.reset();
    j.stepspans.clear();
    j.places.clear();
    j.stepdepth = 0;
}


// Saving calls nest, as undosave runs undosavestave for some staves. Just the outermost one notes
// where the step begins.
void undostepbegin(Tjournal &j)
{
    if (j.stepdepth++ == 0) {
        j.stepstart = j.recordcount;
        j.steplost = false;
    }
}

void undostepend(Tjournal &j)
{
    if (j.stepdepth > 0 && j.stepdepth == 1) j.steplost = false;
    // Inner calls stop here, and so does a step that recorded nothing or lost its journal, since
    // recordcount is then not above stepstart.
    if (j.stepdepth <= 0 || --j.stepdepth != 0 || j.recordcount <= j.stepstart || j.capacity <= 0) return;
    const int32_t last = j.ringposition == 0 ? j.capacity - 1 : j.ringposition - 1;
    if (j.stepspans.size() <= size_t(last)) j.stepspans.resize(size_t(last) + 1, 0);
    // The step's length is kept at the position of its last record: a count going from 10 to 13
    // stores 3 there, where undolaststepspan and undodroplaststep look for it.
    j.stepspans[size_t(last)] = j.recordcount - j.stepstart;
}

void undodroprecordsto(Tjournal &j, int32_t count)
{
    while (j.recordcount > count && j.recordcount > 0) stepbackone(j);
    updateundocommand(j);
}

int32_t undolaststepspan(const Tjournal &j)
{
    if (j.fd < 0 || j.recordcount <= 0 || j.capacity <= 0) return 0;
    const int32_t last = j.ringposition == 0 ? j.capacity - 1 : j.ringposition - 1;
    return size_t(last) < j.stepspans.size() ? j.stepspans[size_t(last)] : 0;
}


void undosavestave(Tdocument &doc, int16_t s, uint8_t code)
{
    Tjournal &j = doc.journal;
    if (!j.enabled) return;
    Stepscope scope(j);
    if (code == uowholescore9 || code == uowholescore) {
        undosave(doc, s, code, 1);
        return;
    }
    if (code == uonone) return;
    // -1 is allowed and gives a record with cursor and page setup but no stave.
    if (s < -1 || s > int(doc.score.stavecount)) return;
    if (j.capacity == 0) return;
    // The lower stave is saved first, inside the same scope, so the record with the pair's code is
    // the last of one step.
    if (code == uopair && s < int(doc.score.stavecount)) undosavestave(doc, int16_t(s + 1), uoinplace);
    writerecord(doc, code, 1, s);
}

void undosaverange(Tdocument &doc, uint16_t first, uint16_t last, uint8_t code)
{
    Tjournal &j = doc.journal;
    if (!j.enabled || j.capacity == 0 || last < first) return;
    Stepscope scope(j);
    growfor(j, int32_t(last) - first + 1);
    // For staves 3 to 6 this saves 6, 5 and 4, then 3 with the code and the count 4. Undo reads
    // backward and so gets 3, 4, 5, 6.
    for (int k = last; k > first; --k) undosavestave(doc, int16_t(k), uoinplace);
    writerecord(doc, code, int32_t(last) - first + 1, first);
}

void undosave(Tdocument &doc, int16_t a, uint8_t code, uint16_t n)
{
    Tjournal &j = doc.journal;
    if (!j.enabled || j.capacity == 0) return;
    Stepscope scope(j);
    const int total = doc.score.stavecount;
    if (code == uowholescore9) code = uowholescore;
    int32_t m = n;
    if (code == uoeverystave) m = total;
    else if (code == uowholescore) m = total + 1;
    // Has to come before the first write, as a position that had already wrapped could not be
    // helped by a larger ring.
    growfor(j, m);
    if (code == uoeverystave || code == uowholescore) {
        // With 5 staves, uoeverystave writes 4 single records and stave 5 in the step record, 5 in
        // all; uowholescore writes 5 singles and the step record, 6 in all.
        writepackedstep(doc, code, code == uowholescore ? total : std::max(total - 1, 0));
        return;
    }
    switch (code) {
    case uoinserted:
        if (a < total) undosavestave(doc, int16_t(a + 1), uomoved);
        break;
    case uorange:
        for (int k = int(a) + n - 1; k > a; --k) undosavestave(doc, int16_t(k), uoinplace);
        break;
    default:
        break;
    }
    writerecord(doc, code, n, a);
}


void undodropsteps(Tjournal &j, int32_t n) { dropsteps(j, n); }


void undodroplaststep(Tjournal &j)
{
    if (j.fd < 0 || j.recordcount <= 0) return;
    // Moves onto the step's last record, where its span is stored. With a span of 3, this takes
    // one record and dropsteps the other two.
    stepbackone(j);
    const size_t at = size_t(j.ringposition);
    int32_t span = at < j.stepspans.size() ? j.stepspans[at] : 0;
    // No span is known here, so the count in the record's own header is used.
    if (span <= 0) {
        readrecord(j, j.ringposition, *j.work);
        span = j.work->header.n;
    }
    dropsteps(j, span - 1);
}


bool canundo(const Tjournal &j) { return j.recordcount > 0; }


const std::string &undojournalproblem(const Tjournal &j) { return j.problem; }


void updateundocommand(const Tjournal &j) { uihooks().setundoenabled(j.recordcount > 0); }


void undoreadrecord(const Tjournal &j, int32_t i, Tundorecord &record) { readrecord(j, i, record); }


// Takes the newest record off the journal and hands it out. The result is false when there is none
// or when it is no longer the one expected.
bool undostepback(Tjournal &j, Tundorecord &record)
{
    if (!j.enabled) return false;
    if (j.capacity == 0) {
        showmessageonce(982, 4, false);
        return false;
    }
    if (j.recordcount <= 0) {
        // The journal lost its steps to the disk, not to its depth.
        if (j.full) showmessageonce(msgundooffdiskfull, 4, false);
        else if (!j.problem.empty())
            showtextonce(msgundooffjournal, loadstrwith(msgundooffjournal, {j.problem}), 4, false, 0, false);
        else showmessageonce(981, 4, false);
        return false;
    }
    stepbackone(j);
    readrecord(j, j.ringposition, record);
    // After the step back recordcount equals the sequence the record was written with, unless the
    // ring has gone over it. With capacity 5 and 7 records written, the sixth step back reaches
    // position 1 wanting sequence 1 and finds 6.
    const bool whole = record.header.sequence == j.recordcount;
    if (!whole) showmessageonce(981, 4, false);
    updateundocommand(j);
    return whole;
}


void resetundo(Tdocument &doc)
{
    // Runs while the old journal still knows its descriptor, mapping and file name; the assignment
    // below replaces all three.
    undoclose(doc.journal);
    // A fresh journal; the window that hears the edits still does.
    Tjournal fresh;
    fresh.listener = doc.journal.listener;
    // All but the listener takes its default, the depth in levels included.
    doc.journal = std::move(fresh);
}


} // namespace sv
