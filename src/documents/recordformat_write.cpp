// Writing the current score as a record file.
#include "documents/recordbytes.h"
#include "documents/recordformat.h"

#include "documents/scorewriter.h"
#include "model/common.h"
#include "model/score.h"
#include "services/rounding.h"

#include <algorithm>

namespace sv {

namespace {

bool fits16(int32_t v)
{
    return v >= -32768 && v <= 32767;
}

// Inches to the format's unsigned thousandths.
uint16_t thousandths(double inches)
{
    // Rounds first, then pins the result to the range, so the cast can't wrap: 8.5 inches gives
    // 8500, a negative margin gives 0, and anything past 65.535 inches stays at 65535.
    return uint16_t(std::clamp<int64_t>(roundeven(inches * 1000.0), 0, 65535));
}

void append(std::vector<uint8_t> &out, const Tfilerecord &r)
{
    out.insert(out.end(), r.begin(), r.end());
}

void appendfont(std::vector<uint8_t> &out, uint8_t number, const Tscorefont &font)
{
    Tfilerecord a, b;
    packfontrecords(number, font, a, b);
    append(out, a);
    append(out, b);
}

} // namespace

// Goes out as header byte 7 of each record file built, and keeps its value between saves until
// resetrecordformat clears it.
uint8_t scoreangle = 0;

// Both records arrive uninitialised from appendfont, so each is zeroed before its fields are set;
// otherwise the unused tail of a short name would hold stray bytes.
void packfontrecords(uint8_t number, const Tscorefont &font, Tfilerecord &a, Tfilerecord &b)
{
    // A name holds 32 characters here: 20 in the first record, 12 in the second.
    const std::string_view name(font.name);
    // A 25-character name splits into 20 and 5. One of 40 splits into 20 and 12, and its last 8
    // characters are dropped.
    const size_t first = std::min<size_t>(name.size(), 20);
    const size_t rest = std::min<size_t>(name.size() - first, 12);
    a.fill(0);
    a[0] = number;
    a[1] = uint8_t(first);
    std::copy_n(name.begin(), first, &a[2]);
    b.fill(0);
    b[0] = uint8_t(rest);
    std::copy_n(name.begin() + first, rest, &b[1]);
    put16(&b[13], uint16_t(font.size));
    // Style bits other than these four are masked off and don't reach the file.
    b[15] = font.style & (fontbold | fontitalic | fontunderline | fontstrikeout);
    put32(&b[16], font.colour);
    b[20] = font.charset;
}

void packpagerecord(const Tpagesetup &page, uint16_t tempo, uint16_t startpage, uint16_t stavesize, Tfilerecord &pg)
{
    pg.fill(0);
    put16(&pg[0], thousandths(page.height));
    put16(&pg[2], thousandths(page.width));
    put16(&pg[4], thousandths(page.topm));
    put16(&pg[6], thousandths(page.rightm));
    put16(&pg[8], thousandths(page.leftm));
    put16(&pg[10], thousandths(page.botm));
    put16(&pg[12], thousandths(page.gutm));
    put16(&pg[14], tempo);
    put16(&pg[16], startpage);
    pg[18] = page.facing ? 1 : 0;
    put16(&pg[19], stavesize);
    pg[21] = page.orientation == 1 ? 1 : 0;
}

void resetrecordformat()
{
    scoreangle = 0;
}

// Stops at the first value outside 16 bits and describes it in misfit, which may be null and is
// left untouched when everything fits. writelegacyscore calls this before building, as
// buildlegacyscore does no such check itself.
bool fitsrecordformat(const Tscore &score, uint16_t first, uint16_t last, Trecordmisfit *misfit)
{
    // True means the value does not fit. Object number 0 stands for the stave's own fields, which
    // misfitmessage relies on when it words the place.
    const auto misfits = [&](uint32_t s, int k, const char *field, int32_t v) {
        if (fits16(v)) return false;
        if (misfit) *misfit = {uint16_t(s), k, field, v};
        return true;
    };
    // The counter is wider than the 16-bit bounds, so a last of 65535 can't wrap it into an
    // endless loop.
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &st = *score.staves[s];
        if (misfits(s, 0, "sy", st.sy) || misfits(s, 0, "miny", st.miny) || misfits(s, 0, "maxy", st.maxy))
            return false;
        for (int k = 1; k <= lastobject(st); ++k)
            if (misfits(s, k, "y", st.objects[k].y)) return false;
    }
    return true;
}

std::string misfitmessage(const Trecordmisfit &m)
{
    const std::string stave = std::to_string(m.stave);
    const std::string where = m.object > 0 ? "Object " + std::to_string(m.object) + " of stave " + stave : "Stave " + stave;
    return "Score is too complex to save under the old format.\r\r" + where + " has " + m.field + " " +
           std::to_string(m.value) + ": the old format holds only -32768 to 32767 there.\r\rScore not saved.";
}

// Relies on the order of the object type numbers: any type above okkeysig counts as more than
// clefs and keys. Object 0 is not looked at.
bool hasmorethanclefsandkeys(const Tscore &score, uint16_t first, uint16_t last)
{
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        const Tstaverecord &st = *score.staves[s];
        for (int k = 1; k <= lastobject(st); ++k) {
            if (st.objects[k].typ > okkeysig) return true;
        }
    }
    return false;
}

// The description, title and spin belong to the whole score, so they count whatever range is asked
// for; buildlegacyscore writes none of the three from the score options.
bool haslegacylosses(const Tscore &score, uint16_t first, uint16_t last)
{
    if (!score.scoreoptions.description.empty() || !score.scoreoptions.title.empty() || score.scoreoptions.spin != 0) return true;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        const Tstaverecord &st = *score.staves[s];
        if (!st.sname.empty()) return true;
        for (int k = 1; k <= lastobject(st); ++k) {
            const Tobjectrecord &o = st.objects[k];
            if (o.typ == okfulltext || (o.typ == oktext && o.text.emel != 0)) return true;
        }
    }
    return false;
}

// Builds the entire file in memory, in a fixed order: header, page, template description, fonts,
// stave records, object records. The counts in the header must agree with the records appended
// later, so a change to one of those loops needs the matching header field changed too. The caller
// compacts the fonts and sets font 0 beforehand.
std::vector<uint8_t> buildlegacyscore(const Tscore &score, const Tlegacywrite &w)
{
    // First 0 is the whole score whatever last says: a file with a stave-0
    // record must never carry the partial flag.
    const bool whole = w.first == 0;
    const uint16_t last = whole ? score.stavecount : std::min(w.last, score.stavecount);
    // Staves 3 to 5 count as 3. A reversed range counts as 0, and the stave loops below then write
    // nothing. For a whole score, stave 0 is written but not counted.
    const uint16_t count = whole ? last : w.first > last ? 0 : uint16_t(last - w.first + 1);
    // Staves 1 to the last one are still partial, because stave 0 is left out.
    const bool partial = !whole || last != score.stavecount;
    // The entry count is one byte: with every font number in use the last
    // one has no room, and the count must still match the records written.
    const int lastfont = std::min<int>(w.fontsinuse, 254);

    std::string description;
    int descriptions = 0;
    uint8_t flags = (score.naturalsinkeychange ? rfnaturals : 0) | (score.scoreoptions.boxedbarnums ? rfboxedbarnums : 0);
    if (w.templateflag) {
        // A blank description becomes one space, so a template has at least one description
        // record; 63 characters is what three records of 21 hold.
        description = w.description.empty() ? std::string(" ") : w.description.substr(0, 63);
        // Rounds up to full records: 21 characters need (21 + 20) / 21 = 1, and 22 need 42 / 21 =
        // 2.
        descriptions = int(description.size() + 20) / 21;
        // Indexed by the number of description records, 1 to 3 here. The bits are not in plain
        // binary order: one record sets 0x20, two set 0x10, three set both.
        static constexpr uint8_t countbits[4] = {0, 0x20, 0x10, 0x30};
        flags |= rftemplate | countbits[descriptions];
    }
    if (partial) flags |= rfpartial;

    std::vector<uint8_t> out;
    Tfilerecord h{};
    h[0] = uint8_t(count);
    put16(&h[1], recordformatmarker);
    h[3] = flags;
    h[4] = 'B';
    h[5] = score.scoreoptions.spacing;
    h[6] = score.scoreoptions.pulse;
    h[7] = scoreangle;
    put16(&h[8], recordformatversion);
    put16(&h[11], thousandths(score.pagesetup.headm));
    put16(&h[13], thousandths(score.pagesetup.footm));
    // High half of the count whose low half is in byte 0: 300 staves give 44 there and 1 here.
    h[15] = uint8_t(count >> 8);
    h[16] = w.ghb;
    h[17] = uint8_t(w.screenppi);
    h[18] = score.scoreoptions.temperament;
    // Proximity keeps its low seven bits, since the top bit carries the grace note setting.
    h[19] = uint8_t((score.scoreoptions.proximity & 127) | (score.scoreoptions.playgracenotes ? 128 : 0));
    h[20] = uint8_t(lastfont + 1);
    // Frequency takes the low four bits and type the two above: frequency 5 with type 2 gives 5 +
    // 32 = 37.
    h[21] = uint8_t((score.scoreoptions.barnumfreq & 15) | (score.scoreoptions.barnumtype & 3) << 4);
    append(out, h);

    Tfilerecord pg;
    packpagerecord(score.pagesetup, uint16_t(score.scoreoptions.tempo), score.scoreoptions.startpage,
                   uint16_t(roundeven(score.stavescale * 1000.0)), pg);
    append(out, pg);

    // Each piece carries its own length in front, so a 30-character description goes out as 21 and
    // 9. Without the template flag the count is 0 and nothing is added.
    for (int i = 0; i < descriptions; ++i) {
        Tfilerecord r{};
        const std::string piece = description.substr(size_t(i) * 21, 21);
        r[0] = uint8_t(piece.size());
        std::copy(piece.begin(), piece.end(), &r[1]);
        append(out, r);
    }

    // The bound is inclusive to match the lastfont + 1 in the header; each font adds two records.
    for (int f = 0; f <= lastfont; ++f) appendfont(out, uint8_t(f), score.scorefonts[f]);

    const uint16_t first = whole ? 0 : w.first;
    // A score always has stave 0; should the table lack it, a clear
    // invisible stave stands in.
    std::unique_ptr<Tstaverecord> blank;
    auto staveat = [&](uint32_t s) -> const Tstaverecord & {
        if (score.staves[s]) return *score.staves[s];
        if (!blank) {
            blank = newstaverecord();
            blank->invisible = true;
        }
        return *blank;
    };
    // All stave records come before any object record, hence two passes over the same range.
    for (uint32_t s = first; s <= last; ++s) {
        Tfilerecord r;
        packstaverecord(staveat(s), s == 0, score.scoreoptions.barnumtype, r);
        append(out, r);
    }
    for (uint32_t s = first; s <= last; ++s) {
        const Tstaverecord &st = staveat(s);
        // A partial file numbers its staves from 1: staves 3 to 5 go out as 1 to 3. A whole score
        // keeps its own numbers, from 0.
        const uint8_t number = uint8_t(whole ? s : s - first + 1);
        // Starts at 0, unlike the checks above that start at 1, so object 0 is written too.
        for (int k = 0; k <= lastobject(st); ++k) {
            Tfilerecord r;
            r[0] = number;
            r[1] = uint8_t(k);
            Tpackedobject b;
            packcompactobject(st.objects[k], b);
            std::copy(b.begin(), b.end(), &r[2]);
            append(out, r);
        }
    }
    return out;
}

} // namespace sv
