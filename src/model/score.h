// The score: its stave table and the records that belong to the whole score,
// in one owner, the document (model/document.h). A routine is handed the
// score it works on as its first parameter.
#pragma once

#include "model/common.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace sv {

struct Tdocument;
struct Tsession;

// One system of the score as the system table (model/systemtable.h) keeps it.
struct Tsystementry {
    uint16_t first = 0;
    uint16_t last = 0;
    uint8_t flag = 0;
    int32_t page = 0;      // page of the first stave
    int32_t barlines = 0;  // barlines of the first stave at distinct x
};

// Slot s owns the record of stave s (see model/common.h); slots 0..maxstaves,
// all empty when the table is made. A score is made, emptied and handed over
// several times per file opened, so the table moves as one pointer and
// emptying visits only the slots up to the highest one handed out writable.
class Tstavetable {
public:
    using slot = std::unique_ptr<Tstaverecord>;
    Tstavetable();
    Tstavetable(Tstavetable &&other);
    // The records held go at once; `other` is left empty.
    Tstavetable &operator=(Tstavetable &&other) noexcept;
    Tstavetable(const Tstavetable &) = delete;
    Tstavetable &operator=(const Tstavetable &) = delete;
    ~Tstavetable();

    slot &operator[](size_t s)
    {
        if (s >= reached_) reached_ = s + 1;
        return slots_[s];
    }
    const slot &operator[](size_t s) const { return slots_[s]; }
    static constexpr size_t size() { return size_t(maxstaves) + 1; }
    slot *begin()
    {
        reached_ = size();
        return slots_;
    }
    slot *end() { return slots_ + size(); }
    const slot *begin() const { return slots_; }
    const slot *end() const { return slots_ + size(); }

private:
    void release() noexcept;
    // Every slot is made empty; only those below reached_ can hold a record,
    // so only they are destroyed.
    slot *slots_;
    size_t reached_ = 0; // slots from here on have never been handed out writable, so are empty
};

// The score's 256 fonts. Every access that may write gives the table a new
// stamp, and a copy takes its source's stamp, so two tables with one stamp
// hold the same fonts: a copy kept in step with a score is checked by its
// stamp, without comparing 256 fonts each time. So a font reference taken
// from the table is written before the table is copied, never after.
class Tfonttable {
public:
    using fonts = std::array<Tscorefont, 256>;
    Tfonttable() = default;
    Tfonttable(const fonts &f) : fonts_(f), stamp_(nextstamp()) {}
    Tfonttable(const Tfonttable &) = default;
    Tfonttable(Tfonttable &&other) noexcept : fonts_(std::move(other.fonts_)), stamp_(other.stamp_)
    {
        other.stamp_ = nextstamp();
    }
    Tfonttable &operator=(const Tfonttable &) = default;
    Tfonttable &operator=(Tfonttable &&other) noexcept
    {
        fonts_ = std::move(other.fonts_);
        stamp_ = other.stamp_;
        other.stamp_ = nextstamp();
        return *this;
    }
    Tfonttable &operator=(const fonts &f)
    {
        fonts_ = f;
        stamp_ = nextstamp();
        return *this;
    }

    const Tscorefont &operator[](size_t i) const { return fonts_[i]; }
    Tscorefont &operator[](size_t i)
    {
        stamp_ = nextstamp();
        return fonts_[i];
    }
    const fonts &all() const { return fonts_; }
    operator const fonts &() const { return fonts_; }
    fonts &edit()
    {
        stamp_ = nextstamp();
        return fonts_;
    }
    static constexpr size_t size() { return 256; }
    auto begin() const { return fonts_.begin(); }
    auto end() const { return fonts_.end(); }
    auto begin() { return edit().begin(); }
    auto end() { return fonts_.end(); }

    bool operator==(const Tfonttable &other) const { return fonts_ == other.fonts_; }
    // Equal fonts, known at once from the stamp when the one is a copy of
    // the other untouched since.
    bool sameas(const Tfonttable &other) const { return stamp_ == other.stamp_ || fonts_ == other.fonts_; }

private:
    static uint64_t nextstamp()
    {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }
    fonts fonts_{};
    uint64_t stamp_ = 0; // tables made empty share stamp 0
};

struct Tscore {
    Tstavetable staves;
    uint16_t stavecount = 0;
    uint16_t scorepagecount = 0;
    Tscoreoptions scoreoptions{};
    Tpagesetup pagesetup{};
    double stavescale = 0.3;                          // inches per normal stave height
    double pixelsperinch = 4.0 * linespacing[0] / 0.3; // always 4 * linespacing[0] / stavescale
    Tranged<Tstavegroup, 130, 255> stavegroups{};
    Tfonttable scorefonts;
    bool naturalsinkeychange = false;
    // Entries 1..systemlistcount are in use; rebuilt on demand.
    std::vector<Tsystementry> systemlist;
    int32_t systemlistcount = 0;
};

} // namespace sv

// The document holds the score.
#include "model/document.h"

namespace sv {

// True when s names a stave of the score (1..stavecount).
inline bool isstave(const Tscore &score, uint16_t s)
{
    return s >= 1 && s <= score.stavecount && score.staves[s];
}

// Walks over the staves in order read from memory, not the cache, on a large
// score: called at stave s, asks for the record of s + 2 and the objects of
// s + 1 (whose record the call at s - 1 asked for).
inline void prefetchstaves(const Tscore &score, uint32_t s)
{
    if (s + 2 <= score.stavecount && score.staves[s + 2]) {
        const char *p = reinterpret_cast<const char *>(score.staves[s + 2].get());
        for (size_t o = 0; o < sizeof(Tstaverecord); o += 64) prefetchline(p + o);
    }
    if (s + 1 <= score.stavecount && score.staves[s + 1]) {
        const Tstaverecord &r = *score.staves[s + 1];
        r.objects.prefetch(lastobject(r) + 1);
    }
}

// Back to no score: a fresh one, its options at their defaults
// (initscoreoptions), naturals at key changes as the program's setting has
// them; the cursor, selection and edits reset with it. The
// program setting `defaultpagesetup` is left alone.
void resetscore(Tdocument &doc, Tsession &session);

// The score-wide fields of `from` (all but the staves, their count, the
// fonts and the system list) into `to`.
void copyscorewide(Tscore &to, const Tscore &from);

} // namespace sv
