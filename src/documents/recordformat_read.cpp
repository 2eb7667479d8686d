// Reading a record file into the score model.
#include "documents/recordbytes.h"
#include "documents/recordformat.h"

#include "documents/documentfile.h"
#include "documents/fonttable.h"
#include "documents/readwrite.h"
#include "model/common.h"
#include "model/staves.h"
#include "services/messages.h"
#include "services/rounding.h"
#include "services/strings.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace sv {

namespace {

// Walks the data one 22-byte record at a time and throws Ecutrecordfile when a whole record is no
// longer there. It holds a view, not a copy, so the data must outlive it.
class Recordsource {
public:
    explicit Recordsource(std::span<const uint8_t> data) : data_(data) {}

    // Bytes left over after the last whole record keep this false, so the object loop calls next()
    // once more and the file is reported as cut.
    bool atend() const { return pos_ >= data_.size(); }

    // A file that ends before the records its header and stave records
    // announce was cut short.
    Tfilerecord next()
    {
        // The sizes are unsigned, so the first test keeps the subtraction from wrapping round to a
        // huge number.
        if (pos_ > data_.size() || data_.size() - pos_ < recordsize) cut();
        Tfilerecord r;
        std::copy_n(data_.begin() + pos_, recordsize, r.begin());
        pos_ += recordsize;
        return r;
    }

    [[noreturn]] void cut() const { throw Ecutrecordfile((data_.size() + recordsize - 1) / recordsize); }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// The two bits do not form a plain number: 0x20 means one record and 0x10 means two, so shifting
// the flags down would swap these cases.
int descriptioncount(uint8_t flags)
{
    switch (flags & rfdescriptionmask) {
    case 0x20: return 1;
    case 0x10: return 2;
    case 0x30: return 3;
    default: return 0;
    }
}

// The view points into r, which must outlive it, and from + max may not exceed 22. The calls keep
// to this with 1 + 21, 2 + 20 and 1 + 12.
std::string_view recordchars(const Tfilerecord &r, size_t from, uint8_t length, size_t max)
{
    return std::string_view(reinterpret_cast<const char *>(&r[from]), std::min<size_t>(length, max));
}

// Old files stored common time as its own kind holding a code; it becomes
// a time signature (numerator, denominator, single figure, special form).
void convertcommontime(Tpackedobject &b)
{
    // Code 7 gives 4/4 and code 14 gives 12/8, while codes 0 and 1 set just the special form, 1 or
    // 2, with no figures.
    static constexpr uint8_t codes[15][4] = {
        {0, 0, 0, 1}, {0, 0, 0, 2}, {1, 1, 0, 0}, {2, 2, 0, 0}, {3, 2, 0, 0},
        {2, 4, 0, 0}, {3, 4, 0, 0}, {4, 4, 0, 0}, {5, 4, 0, 0}, {6, 4, 0, 0},
        {7, 4, 0, 0}, {3, 8, 0, 0}, {6, 8, 0, 0}, {9, 8, 0, 0}, {12, 8, 0, 0}};
    // The code is fetched before the loop, whose first step overwrites this same byte. A code of
    // 15 or more gives four zeros.
    const uint8_t code = b[6];
    b[5] = oktimesig;
    for (int i = 0; i < 4; ++i) b[6 + i] = code < 15 ? codes[code][i] : 0;
}

// Works on the packed bytes, before unpackcompactobject sees them, so b[6 + i] is body byte i. The
// stave must already be in the score, because the accidental case needs its sy and spacing.
void applyloadfixes(const Tscore &score, Tpackedobject &b, uint16_t stave, uint16_t version)
{
    switch (Tobjectkind(b[5])) {
    case oknote:
        if (version >= 300 && version <= 499) {
            Tpackedattributes a;
            std::copy_n(&b[6], a.size(), a.begin());
            convertearlynotebits(a);
            std::copy(a.begin(), a.end(), &b[6]);
        }
        break;
    case okline:
        // Both values must lie in 1 to 20; for example, 0 and 21 are each replaced by 5.
        for (int i : {12, 13}) {  // seg, gap
            if (b[i] < 1 || b[i] > 20) b[i] = 5;
        }
        break;
    case okaccidental: {
        // The position is recomputed from the height in half line spacings.
        const double half = stavespacing(score, stave) / 2.0;
        // A smaller y gives a positive position. With sy 200, y 184 and a line spacing of 8, half
        // is 4 and the result is 16 / 4 = 4, which replaces the stored byte.
        const int32_t y = int16_t(get16(&b[2]));
        b[6] = uint8_t(int8_t(roundeven((score.staves[stave]->sy - y) / half)));
        break;
    }
    case okcommontime:
        convertcommontime(b);
        break;
    case okclef: case okkeysig: case oktimesig: case okbarline: case okother: case oknothing: case okoldtext:
    case oktie: case okcurve: case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okhairpin:
    case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename:
    case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
        break;
    }
}

// Said as a cut tagged document is, the records standing for its lines.
std::string cutmessage(size_t records)
{
    // The number is put in by replacing text, not by formatting, so a message without %d is shown
    // unchanged.
    std::string text = loadstr(msgincomplete);
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(records));
    return text;
}

} // namespace

Ecutrecordfile::Ecutrecordfile(size_t records) : Ebadfile(cutmessage(records)) {}

// Takes the records in file order: header, page, description, fonts, staves, then objects up to
// the end of the data. The counts for the middle groups come from the header. Score is filled
// along the way, so an exception can leave it half read; the replacing functions below therefore
// pass in a fresh one.
bool readrecordscore(Tscore &score, std::span<const uint8_t> data, const std::string &name,
                     const Trecordreadoptions &options, Trecordreadresult &result)
{
    result = Trecordreadresult{};
    Recordsource src(data);

    const Tfilerecord h = src.next();
    // The stave count is split over two distant bytes: h[0] = 44 and h[15] = 1 give 300. It is
    // also the number of the last stave, as stave 0 is not counted.
    const uint32_t n = h[0] + 256u * h[15];
    const uint8_t flags = h[3];
    result.version = get16(&h[8]);
    // Tested before the marker, so a file with a version below 300 gets this message whatever its
    // marker says, even when the marker test is switched off.
    if (result.version < 300) throw Ebadfile(loadstr(msgnoteworthy));
    if (!options.skipmarkertest && get16(&h[1]) != recordformatmarker) throw Ebadfile(loadstr(msgnotscorevane));
    if (result.version > recordformatversion) {
        // Without a callback the answer counts as no. Nothing in score has been changed at this
        // point.
        if (!options.acceptlaterversion || !options.acceptlaterversion()) return false;
    }
    // The header's count is two bytes wide; the table is not.
    if (n > uint32_t(maxstaves)) {
        char text[512];
        std::snprintf(text, sizeof text, loadstr(msgfiletoomanystaves).c_str(), int(n), maxstaves, name.c_str());
        throw Ebadfile(text);
    }

    score.naturalsinkeychange = flags & rfnaturals;
    score.scoreoptions.boxedbarnums = flags & rfboxedbarnums;
    result.imported = flags & rfimported;
    result.templateflag = flags & rftemplate;
    result.partial = flags & rfpartial;
    score.scoreoptions.spacing = h[5];
    score.scoreoptions.pulse = h[6];
    result.angle = h[7];
    // Version 500 keeps the start page in the header and later versions in the page record; for
    // earlier ones the score's value on entry stands. A stored 0 means page 1.
    if (result.version == 500) score.scoreoptions.startpage = h[10] ? h[10] : 1;
    score.pagesetup.headm = get16(&h[11]) / 1000.0;
    score.pagesetup.footm = get16(&h[13]) / 1000.0;
    result.ghb = h[16];
    const uint8_t fileppi = h[17];
    // One byte holds two settings: 133 means proximity 5 with grace notes played.
    score.scoreoptions.proximity = h[19] & 127;
    score.scoreoptions.playgracenotes = h[19] & 128;
    result.fontcount = h[20];
    score.scoreoptions.barnumfreq = h[21] & 15;
    score.scoreoptions.barnumtype = (h[21] >> 4) & 3;
    score.scoreoptions.fullbarrest = 1;
    // An unknown resolution (0) is taken as this screen's.
    if (result.version > 302 && !result.templateflag && fileppi != 0 && options.screenppi > 0)
        result.ratio = double(fileppi) / options.screenppi;

    const Tfilerecord pg = src.next();
    score.pagesetup.height = get16(&pg[0]) / 1000.0;
    score.pagesetup.width = get16(&pg[2]) / 1000.0;
    score.pagesetup.topm = get16(&pg[4]) / 1000.0;
    score.pagesetup.rightm = get16(&pg[6]) / 1000.0;
    score.pagesetup.leftm = get16(&pg[8]) / 1000.0;
    score.pagesetup.botm = get16(&pg[10]) / 1000.0;
    score.pagesetup.gutm = get16(&pg[12]) / 1000.0;
    const uint16_t tempo = get16(&pg[14]);
    score.scoreoptions.tempo = int16_t(tempo ? tempo : 120);
    if (result.version > 500) {
        const uint16_t start = get16(&pg[16]);
        score.scoreoptions.startpage = start ? start : 1;
    }
    score.pagesetup.facing = pg[18] != 0;
    // The lower bound also covers a stored 0, which becomes 0.1, so the division on the next line
    // never has a zero divisor.
    score.stavescale = std::clamp(get16(&pg[19]) / 1000.0, 0.1, 1.0);
    score.pixelsperinch = 4.0 * linespacing[0] / score.stavescale;
    score.pagesetup.orientation = pg[21] ? 1 : 0;

    std::string description;
    for (int i = descriptioncount(flags); i > 0; --i) {
        const Tfilerecord r = src.next();
        description += recordchars(r, 1, r[0], 21);
    }
    score.scoreoptions.description = description;

    // The default for files that bring no font number 0; one that does replaces it in the loop
    // below.
    score.scoreoptions.scorefont = barnumberfont;
    for (int i = 0; i < result.fontcount; ++i) {
        const Tfilerecord a = src.next();
        const Tfilerecord b = src.next();
        Tscorefont font;
        font.assigned = true;
        // The name is joined from up to 20 characters of the first record and up to 12 of the
        // second, 32 in all.
        font.name = std::string(recordchars(a, 2, a[1], 20)) + std::string(recordchars(b, 1, b[0], 12));
        font.size = get16(&b[13]);
        font.style = b[15] & (fontbold | fontitalic | fontunderline | fontstrikeout);
        font.colour = get32(&b[16]);
        font.charset = b[20];
        score.scorefonts[a[0]] = font;
        if (a[0] == 0) score.scoreoptions.scorefont = font;
    }

    // Staves: files without a stave-0 record get a fresh invisible one.
    const bool ownstavezero = result.version >= 302 && !result.partial;
    if (!ownstavezero) {
        score.staves[0] = newstaverecord();
        score.staves[0]->invisible = true;
    }
    // With n = 3, a file that has its own stave 0 holds four stave records, for staves 0 to 3;
    // otherwise it holds three, for staves 1 to 3.
    const uint32_t firststave = ownstavezero ? 0 : 1;
    Trecordtally tally(n);
    for (uint32_t s = firststave; s <= n; ++s) {
        const Tfilerecord r = src.next();
        std::unique_ptr<Tstaverecord> stave = newstaverecord();
        // Each stave record carries the type for the whole score, so the last one read wins, over
        // the header's value as well.
        score.scoreoptions.barnumtype = unpackstaverecord(r, *stave);
        stave->staveno = int16_t(s);
        // The announced count is the one already limited to the object array, taken before the
        // object loop can raise nobj.
        tally.announce(s, stave->nobj);
        score.staves[s] = std::move(stave);
        score.stavecount = uint16_t(s);
    }

    // Objects. Only the low byte of the stave number is stored: every stave
    // writes at least its index-0 record, so a smaller low byte than the
    // previous record's means the next block of 256 staves.
    int previouslow = 255;
    // Together with 255 above, this makes a first record with low byte 0 start block 0. If the
    // first low byte is 255, high stays -1, the stave comes out as -1 and the record is skipped.
    int high = -1;
    while (!src.atend()) {
        const Tfilerecord r = src.next();
        // Equal low bytes continue the same stave. After stave 255, a low byte of 0 raises high to
        // 1 and gives 0 + 256 = stave 256. This works only while the records are in stave order.
        if (r[0] < previouslow) ++high;
        previouslow = r[0];
        const int32_t s = r[0] + 256 * high;
        const uint8_t k = r[1];
        // Noted before the checks below, so a record that gets skipped, say for an unknown kind,
        // still counts as present and does not make the file look cut.
        tally.find(s, k);
        Tpackedobject b;
        std::copy_n(&r[2], b.size(), b.begin());
        if (s < 0 || uint32_t(s) > n || !score.staves[s] || b[5] >= objectkindcount || k >= objectslots) {
            ++result.skipped;
            continue;
        }
        Tstaverecord &stave = *score.staves[s];
        applyloadfixes(score, b, uint16_t(s), result.version);
        unpackcompactobject(b, stave.objects[k]);
        // The count grows to take in the object. If a stave announces 3 and the file holds objects
        // 4 and 5, both are listed and nobj ends at 5.
        if (stave.nobj < k) {
            result.beyondcount.emplace_back(s, k);
            stave.nobj = k;
        }
    }
    // A file cut exactly between two records ends the loop normally, so just this comparison with
    // the announced counts can detect it.
    if (!tally.whole(flags)) src.cut();
    return true;
}

std::string beyondcountnotice(const Trecordreadresult &result)
{
    const std::vector<std::pair<int32_t, int>> &objects = result.beyondcount;
    if (objects.empty()) return {};
    const auto [stave, object] = objects.front();
    if (objects.size() == 1)
        return "Problem with stave " + std::to_string(stave) + " at object " + std::to_string(object) + "\rFile is bad.";
    std::vector<int32_t> staves;
    for (const auto &o : objects) staves.push_back(o.first);
    std::sort(staves.begin(), staves.end());
    // unique removes neighbouring duplicates only, hence the sort. Objects on staves 3, 3, 4, 4
    // and 4 are reported as the first one, 4 more, 5 in all, on 2 staves.
    staves.erase(std::unique(staves.begin(), staves.end()), staves.end());
    return loadstrwith(msgbadobjects, {std::to_string(stave), std::to_string(object), std::to_string(objects.size() - 1),
                                       std::to_string(objects.size()), std::to_string(staves.size())});
}

bool readrecordscorefile(Tscore &score, const std::string &name, const Trecordreadoptions &options,
                         Trecordreadresult &result)
{
    std::string bytes;
    if (readdocument(name, bytes) != Tdocumentopen::ok) throw Ebadfile(loadstr(msgreaderror) + name);
    return readrecordscore(score, std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), name,
                           options, result);
}

// The angle and the used fonts live outside the score, so they are set here, along with the move,
// and not while reading. The score in read is moved from and should not be used afterwards.
void handoverrecordscore(Tscore &score, Tscore &read, const Trecordreadresult &result)
{
    score = std::move(read);
    scoreangle = result.angle;
    usedfonts.reset();
    // Marks numbers 1 to fontcount: a count of 3 sets 1, 2 and 3, and number 0 stays unmarked.
    for (int i = 1; i <= result.fontcount; ++i) usedfonts.set(size_t(i));
}

namespace {

// Read into a fresh score and handed over only when the whole file was read.
template <class Read> bool readandhandover(Tscore &open, Read read, Trecordreadresult &result)
{
    // If read throws, the exception leaves before the handover, the fresh score is freed and open
    // is untouched; a declined file returns false with the same effect.
    const std::unique_ptr<Tscore> fresh = freshscore(open);
    if (!read(*fresh)) return false;
    handoverrecordscore(open, *fresh, result);
    return true;
}

} // namespace

bool replacewithrecordscore(Tscore &open, std::span<const uint8_t> data, const std::string &name,
                            const Trecordreadoptions &options, Trecordreadresult &result)
{
    return readandhandover(open, [&](Tscore &score) { return readrecordscore(score, data, name, options, result); },
                           result);
}

// The file is opened and read inside the callback, so a file that cannot be read also leaves the
// open score as it was.
bool replacewithrecordscorefile(Tscore &open, const std::string &name, const Trecordreadoptions &options,
                                Trecordreadresult &result)
{
    return readandhandover(open, [&](Tscore &score) { return readrecordscorefile(score, name, options, result); },
                           result);
}

} // namespace sv
