/*
 * Turns plain lines into printable groups and back, and rewrites whole texts and files that way.
 * Four characters are packed into a 32-bit number, XORed with a mask made from the key and written
 * as five base-94 digits, lowest first; reading runs the same steps backwards. appendscrambled
 * does this work for scrambleline, Tlinescrambler and scrambledscoretext. The last two take the
 * key as an argument, while the shorter forms use the global scramblekey, which must be set before
 * the call. scramblescorefile builds the full result in memory before it creates a file.
 */
#include "documents/scramble.h"

#include "documents/scorewriter.h"
#include "services/library1.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

int32_t scramblekey = 0;

void resetscramble()
{
    scramblekey = 0;
}

int64_t scramblemask(int32_t key)
{
    // Unsigned arithmetic lets the product wrap without undefined behaviour. Key 97 gives 88529281
    // (0x0546D981). Codes up to 215 stay below 2^31; above that the sign bit can be set, and the
    // extension then fills the upper 32 bits and sends appendscrambled down its slower path.
    const uint32_t k = static_cast<uint32_t>(key);
    return static_cast<int64_t>(static_cast<int32_t>(k * k * k * k));
}

namespace {

constexpr size_t maxline = 255;
// 51 groups of five characters fill a line of 255 and carry 204 characters of text.
constexpr size_t maxgroups = maxline / 5;

bool trimmable(char c)
{
    // Control characters count as blanks too. The cast keeps bytes from 128 up, negative in a
    // signed char, from passing as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && trimmable(s.front())) s.remove_prefix(1);
    while (!s.empty() && trimmable(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

namespace {

// Group g of text: four characters, the first in the low byte, spaces past the end.
uint32_t packedgroup(std::string_view text, size_t g)
{
    // Text "ab" gives 0x20206261 for group 0: 'a' in the low byte, then 'b' and two spaces.
    uint32_t v = 0;
    for (size_t b = 0; b < 4; ++b) {
        const size_t i = g * 4 + b;
        const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        v |= static_cast<uint32_t>(c) << (8 * b);
    }
    return v;
}

// Base-94 digit pairs of 0..94*94-1 as written, the lower digit first.
constexpr std::array<char, 2 * 94 * 94> digitpairs = [] {
    std::array<char, 2 * 94 * 94> t{};
    for (int v = 0; v < 94 * 94; ++v) {
        t[size_t(2 * v)] = static_cast<char>(v % 94 + 33);
        t[size_t(2 * v + 1)] = static_cast<char>(v / 94 + 33);
    }
    return t;
}();

// The scrambled line appended to out.
void appendscrambled(std::string_view plain, uint64_t mask, std::string &out)
{
    const std::string_view text = trimmed(plain);
    if (text.empty()) return;
    // Rounded up: 5 characters need 2 groups. Text past 51 groups is dropped here without a sign,
    // so callers that must not lose it check the length or read the line back.
    const size_t groups = std::min((text.size() + 3) / 4, maxgroups);
    const size_t at = out.size();
    out.resize(at + groups * 5);
    char *o = out.data() + at;
    if (mask >> 32 == 0) {
        // Every key a save chooses: each group's value fits 32 bits, and
        // unsigned division by the constant is a multiplication. Two digits
        // at a time; what is left after four is below 94.
        const auto put = [&](size_t g, uint32_t v) {
            // With key 97, "ab" gives 0x20206261 ^ 0x0546D981 = 627489760, whose digits from the
            // lowest are 92, 12, 45, 3 and 8, written "}-N$)". Five digits are enough because 94^5
            // exceeds 2^32.
            v ^= static_cast<uint32_t>(mask);
            const uint32_t low = v % (94 * 94);
            v /= 94 * 94;
            const uint32_t middle = v % (94 * 94);
            v /= 94 * 94;
            std::memcpy(o + g * 5, &digitpairs[2 * low], 2);
            std::memcpy(o + g * 5 + 2, &digitpairs[2 * middle], 2);
            o[g * 5 + 4] = static_cast<char>(v + 33);
        };
        // Groups wholly inside the text are read four bytes at once.
        const size_t whole = std::endian::native == std::endian::little ? std::min(groups, text.size() / 4) : 0;
        // A text of 10 characters has two whole groups here and a third padded below. A big-endian
        // machine takes the padded way for all of them, since a direct copy would reverse the
        // bytes.
        for (size_t g = 0; g < whole; ++g) {
            uint32_t v;
            std::memcpy(&v, text.data() + g * 4, 4);
            put(g, v);
        }
        for (size_t g = whole; g < groups; ++g) put(g, packedgroup(text, g));
        return;
    }
    for (size_t g = 0; g < groups; ++g) {
        int64_t value = static_cast<int64_t>(static_cast<uint64_t>(packedgroup(text, g)) ^ mask);
        for (size_t d = 0; d < 5; ++d) {
            // Division rounds toward zero, so a negative remainder is lifted into 0..93 to stay
            // printable: -1 gives digit 93 and carries -1.
            int64_t digit = value % 94;
            if (digit < 0) digit += 94; // only for masks of keys no save chooses
            o[g * 5 + d] = static_cast<char>(digit + 33);
            value = (value - digit) / 94;
        }
    }
}

} // namespace

std::string scrambleline(std::string_view plain)
{
    std::string out;
    appendscrambled(plain, static_cast<uint64_t>(scramblemask(scramblekey)), out);
    return out;
}

Tlinescrambler::Tlinescrambler(int32_t key, size_t room)
    : key_(key), mask_(static_cast<uint64_t>(scramblemask(key)))
{
    out_.reserve(room);
}

void Tlinescrambler::add(std::string_view lines)
{
    // The end of `lines` ends a line too, so a line split over two calls would become two, and a
    // split CR LF would add an empty one.
    size_t pos = 0;
    while (pos < lines.size()) {
        const std::string_view line = nexttextline(lines, pos);
        if (first_) {
            first_ = false;
            const std::string_view head = line.substr(0, maxline);
            // Without a fifth character there is no place for the key, so the whole result is
            // given up.
            if (head.size() < 5) whole_ = false;
            const size_t at = out_.size();
            out_ += head;
            if (head.size() >= 5) out_[at + 4] = static_cast<char>(key_);
        } else {
            const size_t at = out_.size();
            appendscrambled(line, mask_, out_);
            // Checked while the line is at hand: one that would not come
            // back whole fails the save rather than the next reading.
            unscrambleline(std::string_view(out_).substr(at), back_, key_);
            // Compared trimmed, because scrambling drops outer blanks and reading back adds up to
            // three padding spaces. A trimmed text of 205 characters fails here, its last one
            // being lost.
            if (trimmed(back_) != trimmed(line)) whole_ = false;
        }
        out_ += "\r\n";
    }
}

std::string Tlinescrambler::take()
{
    // One bad line empties the whole result, since whole_ never turns true again. The text is
    // moved out, so this is the last call on an object.
    return whole_ ? std::move(out_) : std::string();
}

std::string &unscrambleline(std::string_view line, std::string &out)
{
    return unscrambleline(line, out, scramblekey);
}

std::string &unscrambleline(std::string_view line, std::string &out, int32_t key)
{
    // Emptied before line is read, so line must not be a view into out.
    out.clear();
    if (key == 0) {
        out.assign(line);
        return out;
    }
    if (trimmed(line).empty()) return out;
    const uint64_t mask = static_cast<uint64_t>(scramblemask(key));
    const size_t groups = (line.size() + 4) / 5;
    out.resize(groups * 4);
    const auto digit = [&](size_t i) { return int64_t(static_cast<unsigned char>(line[i])) - 33; };
    // Whole groups: no end to check, four bytes stored at once (lowest first).
    const size_t whole = line.size() / 5;
    char *o = out.data();
    for (size_t g = 0; g < whole; ++g) {
        const size_t i = g * 5;
        // The digits of "}-N$)", highest first, are 8, 3, 45, 12 and 92 and build up to 627489760;
        // the XOR with the mask of key 97 restores "ab" and two spaces.
        const int64_t value = (((digit(i + 4) * 94 + digit(i + 3)) * 94 + digit(i + 2)) * 94 + digit(i + 1)) * 94 +
                              digit(i);
        const uint64_t v = static_cast<uint64_t>(value) ^ mask;
        const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::memcpy(o + g * 4, bytes, 4);
    }
    for (size_t g = whole; g < groups; ++g) {
        int64_t value = 0;
        for (size_t d = 5; d-- > 0;) {
            const size_t i = g * 5 + d;
            // A missing character counts as a space, which is digit -1. The value can turn
            // negative, but only its low 32 bits are stored.
            const int c = i < line.size() ? static_cast<unsigned char>(line[i]) : ' ';
            value = value * 94 + (c - 33);
        }
        const uint64_t v = static_cast<uint64_t>(value) ^ mask;
        for (size_t b = 0; b < 4; ++b) out[g * 4 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    return out;
}

std::string unscrambleline(std::string_view line)
{
    std::string out;
    unscrambleline(line, out);
    return out;
}

int32_t choosescramblekey()
{
    // Both ranges stay clear of "B".."M", which scrambledscoretext refuses.
    if (randomint(2) == 1) return 97 + randomint(25);
    return 78 + randomint(12);
}

namespace {

// The first CR or LF from p on, or end: one pass for both.
const char *firstlineend(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    // Loads only while 16 bytes remain, so nothing past end is read; the plain loop takes the
    // rest. The lowest set bit is the earliest line end: bits 2 and 5 give p + 2.
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int bits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (bits != 0) return p + std::countr_zero(static_cast<unsigned>(bits));
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

} // namespace

std::string_view nexttextline(std::string_view text, size_t &pos)
{
    // From 0, "a\r\nb" gives "a" and moves pos to 3. An empty line and the end of the text both
    // give an empty view, so callers loop on pos < text.size().
    const size_t start = pos;
    // Lines end in LF (mostly after CR); a lone CR also ends one.
    size_t i = static_cast<size_t>(firstlineend(text.data() + start, text.data() + text.size()) - text.data());
    const std::string_view line = text.substr(start, i - start);
    if (i < text.size()) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
    }
    pos = i;
    return line;
}

namespace {

[[noreturn]] void throwerrno(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Closes and removes the work file unless the rename has taken it over.
struct Workfile {
    std::string name;
    int fd = -1;
    bool keep = false;
    ~Workfile()
    {
        // Runs during unwinding as well, so a throw after mkstemp also removes the work file. An
        // empty name means none was made.
        if (fd >= 0) ::close(fd);
        if (!keep && !name.empty()) ::unlink(name.c_str());
    }
};

std::string readwholefile(const std::string &filename, struct stat &info)
{
    const int fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throwerrno("cannot open " + filename);
    std::string data;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) data.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept aside because close may overwrite errno, which throwerrno reads.
            const int e = errno;
            ::close(fd);
            errno = e;
            throwerrno("cannot read " + filename);
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

struct Keyscope {
    explicit Keyscope(int32_t key) { scramblekey = key; }
    // Sets 0 rather than the earlier key, on a return and on a throw alike.
    ~Keyscope() { scramblekey = 0; }
};

} // namespace

std::string scrambledscoretext(std::string_view data, const std::string &filename, int32_t key)
{
    if (key == 0) {
        randomize();
        key = choosescramblekey();
    }
    // Readers take a fifth character "B".."M" for a plain text.
    if (key < 33 || key > 126 || (key >= 'B' && key <= 'M'))
        throw std::invalid_argument("not a scramble key letter");
    const Keyscope scope(key);
    const uint64_t mask = static_cast<uint64_t>(scramblemask(key));

    size_t pos = 0;
    std::string first(nexttextline(data, pos).substr(0, maxline));
    if (first.size() < 5) throw std::runtime_error(filename + " is not a score text");
    first[4] = static_cast<char>(key);

    std::string out;
    // Four characters become five; padding and line ends can need more than this, and then the
    // string grows.
    out.reserve(data.size() * 5 / 4 + 64);
    out += first;
    out += "\r\n";
    int number = 1;
    while (pos < data.size()) {
        const std::string_view line = nexttextline(data, pos).substr(0, maxline);
        ++number;
        // A scrambled line holds 204 characters; a longer one would lose its end.
        if (trimmed(line).size() > maxgroups * 4)
            throw std::runtime_error(filename + ": line " + std::to_string(number) + " is too long to scramble");
        appendscrambled(line, mask, out);
        out += "\r\n";
    }
    return out;
}

void scramblescorefile(const std::string &filename, int32_t key)
{
    struct stat info {};
    const std::string out = scrambledscoretext(readwholefile(filename, info), filename, key);

    // Beside the target, so the rename stays on one file system.
    Workfile work;
    // "dir/a.svt" leads to the pattern "dir/.a.svt.XXXXXX", and "a.svt" to ".a.svt.XXXXXX" in the
    // current folder.
    const size_t slash = filename.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : filename.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? filename : filename.substr(slash + 1);
    std::string pattern = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
    work.fd = ::mkstemp(pattern.data());
    if (work.fd < 0) throwerrno("cannot create a work file beside " + filename);
    // Taken after mkstemp has filled in the X's; from here on the destructor removes that file.
    work.name = pattern;
    ::fchmod(work.fd, info.st_mode & 07777);
    const char *p = out.data();
    size_t left = out.size();
    while (left > 0) {
        const ssize_t n = ::write(work.fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwerrno("cannot write " + work.name);
        }
        // write may take only part of the text, so the rest is offered again.
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Flushed before the rename, so that the file name does not come to stand for data not yet on
    // disk.
    if (::fsync(work.fd) != 0) throwerrno("cannot flush " + work.name);
    const int fd = work.fd;
    // Cleared first, so the destructor does not close the descriptor a second time when close
    // reports an error.
    work.fd = -1;
    if (::close(fd) != 0) throwerrno("cannot close " + work.name);
    if (::rename(work.name.c_str(), filename.c_str()) != 0) throwerrno("cannot replace " + filename);
    work.keep = true;
}

} // namespace sv
