// The older score file: fixed 22-byte little-endian records. Still read
// (scores from earlier versions, the hand-over files of the ABC and scan
// imports) and still writable through writelegacyscore.
//
// Records are handled as byte arrays packed field by field; nothing here
// depends on how the compiler lays out the score records.
#pragma once

#include "model/common.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sv {

struct Tnotedata;
struct Tobjectrecord;
struct Tpagesetup;
struct Tscore;
struct Tsession;
struct Tscorefont;
struct Tstaverecord;

constexpr size_t recordsize = 22;
using Tfilerecord = std::array<uint8_t, recordsize>;
using Tpackedobject = std::array<uint8_t, 20>;
using Tpackedattributes = std::array<uint8_t, 14>;
static_assert(sizeof(Tfilerecord) == 22);
static_assert(sizeof(Tpackedobject) == 20);
static_assert(sizeof(Tpackedattributes) == 14);

constexpr uint16_t recordformatmarker = 0x5376;
constexpr uint16_t recordformatversion = 801;

// Header flag bits (byte 3).
constexpr uint8_t rfnaturals = 0x01;
constexpr uint8_t rfboxedbarnums = 0x02;
constexpr uint8_t rfimported = 0x04;
constexpr uint8_t rfdescriptionmask = 0x30;
constexpr uint8_t rftemplate = 0x40;
constexpr uint8_t rfpartial = 0x80;

// Angle of the score in degrees, kept in the record file's header.
extern uint8_t scoreangle;
void resetrecordformat();

// The note codec (14 bytes) and the object codec (20 bytes).
void packattributebits(const Tnotedata &note, Tpackedattributes &bits);
void unpackattributebits(const Tpackedattributes &bits, Tnotedata &note);
void packcompactobject(const Tobjectrecord &object, Tpackedobject &bytes);
void unpackcompactobject(const Tpackedobject &bytes, Tobjectrecord &object);

// Early (versions 300..499) note bit layout to the current one, in place.
void convertearlynotebits(Tpackedattributes &bits);

// The stave record. packstaverecord writes the stave-0 mark for stave 0;
// unpackstaverecord decodes into a cleared record and returns the bar-number
// type that the record carries for the whole score.
void packstaverecord(const Tstaverecord &stave, bool isstavezero, uint8_t barnumtype, Tfilerecord &rec);
uint8_t unpackstaverecord(const Tfilerecord &rec, Tstaverecord &stave);

// The two records of a font (name, then the rest of the name and the
// attributes) and the page record (measures in thousandths of an inch).
void packfontrecords(uint8_t number, const Tscorefont &font, Tfilerecord &name, Tfilerecord &attributes);
void packpagerecord(const Tpagesetup &page, uint16_t tempo, uint16_t startpage, uint16_t stavesize,
                    Tfilerecord &record);

// What a record file tells its reader besides the score itself.
struct Trecordreadresult {
    uint16_t version = 0;
    bool templateflag = false;
    bool partial = false;
    bool imported = false;   // a hand-over file of an import: convert, then delete
    uint8_t ghb = 0;         // pipe-music flag of the score window
    uint8_t fontcount = 0;
    double ratio = 1.0;      // file's screen resolution over this screen's
    int32_t skipped = 0;     // object records dropped
    // Object records whose index lies beyond their stave's count (stave,
    // object), in file order; the caller tells the user once.
    std::vector<std::pair<int32_t, int>> beyondcount;
    uint8_t angle = 0;       // the score's angle in degrees, for `scoreangle`
};

// What the user is told of the objects beyond their staves' counts: the
// one, or the first and how many on how many staves (one box, however many:
// a damaged file can hold hundreds). Empty when there are none.
std::string beyondcountnotice(const Trecordreadresult &result);

struct Trecordreadoptions {
    bool skipmarkertest = false;   // debug letter "F"
    int screenppi = 96;
    // Asked when the file comes from a later version; false stops reading.
    std::function<bool()> acceptlaterversion{};
};

// A record file that ends before the records it announces: raised after
// what the file holds was read.
class Ecutrecordfile : public Ebadfile {
public:
    // records: how many whole records the file holds.
    explicit Ecutrecordfile(size_t records);
};

// The object records a record file's stave records announce, against
// those found. A file cut at a record boundary falls short of a stave's
// count, or lacks its last stave's index-0 record: staves that hold
// nothing announce none, but every stave writes that one, save in the
// imports' hand-over files, which hold the objects alone.
class Trecordtally {
public:
    explicit Trecordtally(uint32_t staves) : announced_(staves + 1, 0), found_(staves + 1, -1) {}
    void announce(uint32_t stave, int count) { announced_[stave] = count; }
    void find(int32_t stave, int index)
    {
        if (stave >= 0 && size_t(stave) < found_.size()) found_[size_t(stave)] = std::max(found_[size_t(stave)], index);
    }
    bool whole(uint8_t headerflags) const
    {
        for (size_t s = 0; s < found_.size(); ++s)
            if (announced_[s] > 0 && found_[s] < announced_[s]) return false;
        return found_.size() == 1 || found_.back() >= 0 || (headerflags & rfimported);
    }

private:
    std::vector<int> announced_, found_;
};

// Reads a record file held in memory into score, which should hold no
// staves: on entry its score-wide records stand for what the file leaves
// unsaid (freshscore gives one). A refused or damaged file raises Ebadfile
// with the message to show (name fills it in); returns false only when the
// later-version question was declined. Touches nothing but score and result.
bool readrecordscore(Tscore &score, std::span<const uint8_t> data, const std::string &name,
                     const Trecordreadoptions &options, Trecordreadresult &result);
bool readrecordscorefile(Tscore &score, const std::string &name, const Trecordreadoptions &options,
                         Trecordreadresult &result);
// Gives score what was read into read, with what the file says beside the
// score (its angle, the fonts its texts use).
void handoverrecordscore(Tscore &score, Tscore &read, const Trecordreadresult &result);
// The same into a fresh score, handed over to the open score once the whole
// file was read: a refused, declined, damaged or cut file leaves it as it was.
bool replacewithrecordscore(Tscore &open, std::span<const uint8_t> data, const std::string &name,
                            const Trecordreadoptions &options, Trecordreadresult &result);
bool replacewithrecordscorefile(Tscore &open, const std::string &name, const Trecordreadoptions &options,
                                Trecordreadresult &result);

// Writer side.
// The first height the format's 16 bits cannot hold: object 0 is the stave's own.
struct Trecordmisfit {
    uint16_t stave = 0;
    int object = 0;
    const char *field = "";
    int32_t value = 0;
};
// What the refusal to save in the old format says, naming the misfit.
std::string misfitmessage(const Trecordmisfit &misfit);
// True when the score holds something the format cannot keep.

struct Tlegacywrite {
    uint16_t first = 0;          // 0: the whole score
    uint16_t last = 0;
    bool templateflag = false;
    std::string description{};   // template description
    uint8_t fontsinuse = 0;      // from compactfonts
    int screenppi = 96;
    uint8_t ghb = 0;
};

// Saves staves first..last (first 0: the whole score) as a record file,
// after the format's checks and questions; failures are shown in message
// boxes. True when the file was written.
bool writelegacyscore(Tscore &score, const Tsession &session, const std::string &name, uint16_t first, uint16_t last,
                      bool templateflag, bool showprogress);

} // namespace sv
