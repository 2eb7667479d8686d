/*
 * Gathers mostly independent helpers that commands call around a score: weighing another score's
 * page layout before a merge, respelling chord names, building picture-file filters, querying
 * staves and durations, rescaling symbols, copying settings and reading another file's header. The
 * merge check runs from the header reader's values through the list of differences to a yes/no
 * question. Stave ranges are inclusive and 1-based; the range loops stop at the stave count and
 * skip empty slots, while the single-stave queries need an existing stave. Little state is shared:
 * the offered-format bits, and the global scramble key, which is swapped during a header read and
 * put back.
 */
#include "operations/scoreservices.h"

#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/queries.h"
#include "platform/fontlist.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "services/programstate.h"
#include "services/uihooks.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>
#include <cctype>
#include <iterator>
#include <string_view>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace sv {

// 0x1E sets bits 1 to 4, so BMP, PCX, GIF and TIFF are offered at the start, while PNG (bit 5) and
// EPS (bit 6) are not.
uint8_t pictureformats = 0x1E;

// The gutter counts as a third margin: a width of 8.5 with margins of 0.5 and 0.75 and a gutter of
// 0.25 leaves 7.
double usablewidth(const Tpagesetup &p)
{
    return p.width - p.leftm - p.rightm - p.gutm;
}

// Expresses the usable width in units of stave size, so doubling both the width and the scale
// gives the same number. The scale must not be zero, since it is the divisor.
int32_t layoutratio(const Tpagesetup &p, double scale)
{
    return int32_t(std::nearbyint(usablewidth(p) * (linespacing[0] * 4) / scale));
}

namespace {

// Formats one finding with the current value first and the next score's second. snprintf cuts the
// text at 159 characters, so a long label shortens the line instead of overrunning the buffer.
std::string pair(const char *what, double a, double b, const char *tail = "")
{
    char text[160];
    std::snprintf(text, sizeof text, "%s : %1.3f\" / %1.3f\"%s", what, a, b, tail);
    return text;
}

} // namespace

// Side margins are examined only when the usable widths differ, so margins that balance out go
// unreported: left 0.5 and right 0.75 against left 0.75 and right 0.5 yields no line. Top and
// bottom margins are likewise examined only when the page heights differ. Note the argument order:
// the next score's scale comes before the current one.
std::vector<std::string> pagelayoutdifferences(const Tpagesetup &cur, const Tpagesetup &next, double nextscale,
                                               double curscale)
{
    std::vector<std::string> lines;
    // Stave sizes have the tighter tolerance, 0.01; page measures may differ by up to 0.02 before
    // they count.
    if (std::fabs(curscale - nextscale) > 0.01) lines.push_back(pair("staves have different sizes", curscale, nextscale));
    auto differs = [](double a, double b) { return std::fabs(a - b) > 0.02; };
    if (differs(usablewidth(cur), usablewidth(next))) {
        if (differs(cur.width, next.width)) lines.push_back(pair("page width differs", cur.width, next.width, " "));
        if (differs(cur.leftm, next.leftm)) lines.push_back(pair("left margin differs", cur.leftm, next.leftm));
        if (differs(cur.rightm, next.rightm)) lines.push_back(pair("right margin differs", cur.rightm, next.rightm));
        if (differs(cur.gutm, next.gutm)) lines.push_back(pair("gutter differs", cur.gutm, next.gutm));
    }
    if (differs(cur.height, next.height)) {
        lines.push_back(pair("page length differs", cur.height, next.height));
        if (differs(cur.topm, next.topm)) lines.push_back(pair("top margin differs", cur.topm, next.topm));
        if (differs(cur.botm, next.botm)) lines.push_back(pair("bottom margin differs", cur.botm, next.botm));
    }
    // This remark is added only to existing findings. On its own it would make the list non-empty,
    // and comparepagelayout would then question the user about matching layouts.
    if (!lines.empty() && std::abs(layoutratio(cur, curscale) - layoutratio(next, nextscale)) < 10)
        lines.push_back("(although the page width/stave size ratios are pretty compatibile)");
    return lines;
}

bool comparepagelayout(const Tpagesetup &cur, const Tpagesetup &next, double nextscale, double curscale)
{
    // Matching layouts return at once without a dialog. Otherwise each finding gets its own line
    // in the question, and any answer but Yes refuses the merge.
    const std::vector<std::string> lines = pagelayoutdifferences(cur, next, nextscale, curscale);
    if (lines.empty()) return true;
    std::string text = "There is a significant difference in the current score and the next scores's layout:\r\r";
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r" : "") + lines[i];
    text += "\r\rDo you wish to continue the merge?";
    return showmessagebox("File merge", text, mtwarning, mbyes | mbno) == mryes;
}

namespace {

// Codes 27 and 29 are the sharp and flat characters that enharmonictext can turn into '#' and 'b'.
bool issign(char c)
{
    return c == 27 || c == 29 || c == '#' || c == 'b';
}

} // namespace

// Looks for the sign directly after the root letter. If at least two characters follow a slash,
// the bass note's sign decides instead: "C/Bb" is true through its bass, and "C#/G" stays true
// through its root because only one character follows the slash.
bool chordhasaccidental(const std::string &text)
{
    if (text.size() <= 1) return false;
    bool r = issign(text[1]);
    const auto slash = text.find('/');
    if (slash != std::string::npos && text.size() - slash - 1 >= 2) r = issign(text[slash + 2]);
    return r;
}

// Only the step from G back to A is special; any other character just moves to the next code, so
// callers must pass a note letter.
char nextnoteletter(char c)
{
    if (c == 'G') return 'A';
    if (c == 'g') return 'a';
    return char(c + 1);
}

char prevnoteletter(char c)
{
    if (c == 'A') return 'G';
    if (c == 'a') return 'g';
    return char(c - 1);
}

// Respells each letter that is directly followed by a sign: a sharp moves to the next letter with
// a flat, a flat to the previous letter with a sharp. "F#" becomes "Gb" and "Bb" becomes "A#". A
// text that chordhasaccidental rejects comes back unchanged, even with translate set.
std::string enharmonictext(const std::string &text, bool translate)
{
    std::string t = text;
    if (!chordhasaccidental(text)) return t;
    auto isletter = [](char c) { return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'); };
    for (std::size_t i = 0; i + 1 < t.size();) {
        if (!isletter(t[i]) || !issign(t[i + 1])) {
            ++i;
            continue;
        }
        // Clearing bit 0x20 folds a lower-case letter to upper case, so one comparison serves
        // both.
        const char upper = char(t[i] & ~0x20);
        bool removed = false;
        if (t[i + 1] == 27 || t[i + 1] == '#') {
            t[i] = nextnoteletter(t[i]);
            // B and E have no black key above them, so "E#" becomes plain "F" and the sign is
            // dropped. The flat branch does the same for C and F: "Cb" becomes "B".
            removed = upper == 'B' || upper == 'E';
            if (!removed) t[i + 1] = t[i + 1] == 27 ? char(29) : 'b';
        } else {
            t[i] = prevnoteletter(t[i]);
            removed = upper == 'C' || upper == 'F';
            if (!removed) t[i + 1] = t[i + 1] == 29 ? char(27) : '#';
        }
        if (removed) t.erase(i + 1, 1);
        // Steps over the letter and its new sign, or over the letter alone when the sign was
        // erased. Without this a flat written as 'b' could be read as the next note letter.
        i += removed ? 1 : 2;
    }
    if (translate)
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (t[i] == 27) t[i] = '#';
            else if (t[i] == 29) t[i] = 'b';
        }
    return t;
}

namespace {

// The filter entry of each picture format, from format 1.
constexpr std::string_view picturefilters[] = {"Windows bitmap BMP|*.BMP", "Windows Paint PCX|*.pcx",
                                               "Compuserve GIF format|*.gif", "TIFF format|*.tif",
                                               "PNG format|*.png", "EPS format|*.eps"};
// Both functions below index the table with format - 1 for formats up to pictureformatcount, so
// the two sizes must agree.
static_assert(std::size(picturefilters) == pictureformatcount);

} // namespace

// Entries appear in format order with the unoffered ones left out, so an entry's place need not
// equal its format number: with only bits 2 and 4 set, the second entry is format 4.
std::string picturefilefilter()
{
    std::string f;
    for (int bit = 1; bit <= pictureformatcount; ++bit)
        if (pictureformats >> bit & 1) {
            if (!f.empty()) f += '|';
            f += picturefilters[bit - 1];
        }
    return f;
}

std::string pictureextension(int format)
{
    if (format < 1 || format > pictureformatcount) return {};
    const std::string_view entry = picturefilters[format - 1];
    // Takes what follows the last dot of the entry, so "TIFF format|*.tif" gives "tif", which the
    // loop below raises to "TIF".
    std::string ext(entry.substr(entry.find_last_of('.') + 1));
    for (char &c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Names keep the order of their first appearance, and findnameinlist decides which count as the
// same. All nameless staves share one entry.
int liststavenames(const Tscore &score, uint16_t first, uint16_t last, std::vector<std::string> &list)
{
    list.clear();
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        const std::string name = r.sname.size() ? r.sname.str() : unnamedstave;
        if (findnameinlist(list, name) < 0) list.push_back(name);
    }
    return int(list.size());
}

// A name that is empty or only spaces counts as missing. The new number is the stave's place
// within its system: stave 7 of a system that starts at stave 5 gets number 3.
int nameunnamedstaves(Tscore &score, uint16_t first, uint16_t last)
{
    int n = 0;
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        std::string name = score.staves[s]->sname.str();
        if (name.find_first_not_of(' ') != std::string::npos) continue;
        uint16_t sf = s, sl = s;
        systemextent(score, s, sf, sl);
        score.staves[s]->sname = termstavecap() + " " + std::to_string(s - sf + 1);
        ++n;
    }
    return n;
}

// Steps tbars through 0 to 4 and back to 0, skipping 1 up to d - 3, which is the number of flags
// the value carries. For d = 5 that is 2, so the cycle runs 0, 3, 4, 0; for a crotchet (d = 3)
// nothing is skipped. With d = 7 the value stays as it is.
uint8_t nextnotevariant(const Tnotedata &n)
{
    if (n.d == 7) return n.tbars;
    const int a = n.d <= 3 ? 0 : n.d - 3;
    int c = n.tbars == 4 ? 0 : n.tbars + 1;
    if (c >= 1 && c <= a) c = a + 1;
    return uint8_t(c);
}

bool ismultistavesystem(const Tscore &score, uint16_t s)
{
    uint16_t first = s, last = s;
    systemextent(score, s, first, last);
    return last > first;
}

uint16_t bracegroupfirst(const Tscore &score, uint16_t s)
{
    uint16_t first = s, last = s;
    braceextent(score, s, first, last);
    return first;
}

// Finds the first clef of code 0 no further than range from the stave's left edge and returns its
// distance from that edge. Objects further right are skipped without ending the scan, so x order
// is not needed. Zero means none was found, or one exactly at the edge.
int32_t trebleclefoffset(const Tscore &score, uint16_t s, int32_t range)
{
    const Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.x > r.minx + range) continue;
        if (o.typ == okclef && o.clef.clef == 0) return o.x - r.minx;
    }
    return 0;
}

bool hastextobjects(const Tscore &score, uint16_t first, uint16_t last)
{
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i) {
            const uint8_t k = r.objects[i].typ;
            if (k == oktext || k == okheadertext || k == okfootertext || k == okfulltext) return true;
        }
    }
    return false;
}

// Index 3 is the crotchet: d = 4 with one dot gives 0.5 * 1.5 = 0.75. A d above 8 counts as zero
// length, and more than three dots count as none.
float notelength(const Tnotedata &n)
{
    static const float lengths[9] = {8, 4, 2, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 0};
    static const float dots[4] = {1, 1.5f, 1.75f, 1.875f};
    return lengths[n.d <= 8 ? n.d : 8] * dots[n.dots <= 3 ? n.dots : 0];
}

// Measures from the time position of the first note right of from to the end of the last note
// reached, so gaps between notes are included: a start at 4 and a last crotchet at 7 give 8 - 4 =
// 4. The scan stops at the first object at or past to and so relies on objects being in x order.
float musicduration(const Tscore &score, uint16_t s, int32_t from, int32_t to)
{
    const Tstaverecord &r = *score.staves[s];
    // Hides the isnote of queries.h and differs from it: ordinary rests count here, full-bar rests
    // do not.
    auto isnote = [&score](const Tobjectrecord &o) { return o.typ == oknote && !objectisfullbarrest(score, o); };
    int startnote = 0;
    for (int i = 1; i <= lastobject(r) && !startnote; ++i)
        if (isnote(r.objects[i]) && r.objects[i].x > from) startnote = i;
    if (!startnote) return 0;
    const float begin = r.objects[startnote].timepos;
    float end = begin;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (isnote(o)) end = o.timepos + notelength(o.note);
        if (o.x >= to) break;
    }
    return end - begin;
}

namespace {

// The listed codes are refused whatever the palette says. Counting and rescaling share this test
// so that they agree on which symbols qualify.
bool resizable(uint8_t sy, const std::bitset<256> &palette)
{
    switch (sy) {
    case 137:
    case 180:
    case 224:
    case 225:
    case 240:
    case 241: return false;
    default: return palette[sy];
    }
}

} // namespace

int32_t countpalettesymbols(const Tscore &score, uint16_t first, uint16_t last,
                            const std::bitset<256> &palette)
{
    int32_t n = 0;
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i)
            n += r.objects[i].typ == oksymbol && resizable(r.objects[i].sy, palette);
    }
    return n;
}

// Changes only symbols whose magnification is exactly oldmag, so symbols sized individually keep
// their size. The result can therefore be smaller than that of countpalettesymbols for the same
// range.
int32_t rescalepalettesymbols(Tscore &score, uint16_t first, uint16_t last, const std::bitset<256> &palette,
                              int16_t oldmag, int16_t newmag)
{
    int32_t n = 0;
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i) {
            Tobjectrecord &o = r.objects[i];
            if (o.typ == oksymbol && resizable(o.sy, palette) && o.omag == oldmag) {
                o.omag = newmag;
                ++n;
            }
        }
    }
    return n;
}

namespace {

// A key's subkeys live in the folder named like its file, without ".ini".
bool copytree(const QString &from, const QString &to)
{
    QDir source(from);
    if (!QDir().mkpath(to)) return false;
    // NoDotAndDotDot keeps the folder itself and its parent out of the list; with them the
    // recursion would not end. The first failure stops the copy and leaves what was already copied
    // in place.
    for (const QFileInfo &e : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir() ? !copytree(e.filePath(), target) : !QFile::copy(e.filePath(), target)) return false;
    }
    return true;
}

} // namespace

bool migratesettingskey()
{
    const QString oldfile = QString::fromStdString(platform::registrykeyfile("\\Software\\Tollanby Software\\Scorevane 6"));
    const QString newfile = QString::fromStdString(platform::registrykeyfile("\\Software\\Tollanby Software\\Scorevane"));
    // Dropping the four characters of ".ini" turns the file's name into that of its subkey folder.
    const QString olddir = oldfile.chopped(4), newdir = newfile.chopped(4);
    const bool oldexists = QFileInfo::exists(oldfile) || QFileInfo(olddir).isDir();
    const bool newexists = QFileInfo::exists(newfile) || QFileInfo(newdir).isDir();
    // A current file or folder, even one alone, prevents the copy, so existing settings are not
    // overwritten. The old key may consist of just one of the two as well.
    if (!oldexists || newexists) return false;
    bool ok = true;
    if (QFileInfo::exists(oldfile)) ok = QFile::copy(oldfile, newfile);
    if (ok && QFileInfo(olddir).isDir()) ok = copytree(olddir, newdir);
    return ok;
}

bool fontinstalled(const std::string &name)
{
    const QString wanted = toqstring(name);
    for (const std::string &family : installedfontfamilies())
        if (QString::fromStdString(family).compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace sv

namespace sv {

namespace {

// The low byte comes first: the bytes 0x34 0x12 give 0x1234 whatever the machine's own byte order.
uint16_t le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

int readscoreheader(const Tscore &score, const std::string &name, Tpagesetup &page, double &scale, uint8_t &fonts,
                    uint16_t &count)
{
    page = Tpagesetup{};
    count = 0;
    const int kind = checkscorefile(name, false);
    // On a positive code scale and fonts keep the caller's values; only page and count have been
    // cleared.
    if (kind > 0) return kind;
    if (kind == cfrecord) {
        std::ifstream in(name, std::ios::binary);
        std::array<uint8_t, 22> h{}, g{};
        if (!in.read(reinterpret_cast<char *>(h.data()), 22) || !in.read(reinterpret_cast<char *>(g.data()), 22))
            return cfreaderror;
        // The count is split over two distant bytes, the high one in h[15]: 1 there and 44 in h[0]
        // make 300. Page measures and scale are stored in thousandths, so 8500 reads as 8.5.
        count = uint16_t(h[15] * 256 + h[0]);
        fonts = h[20];
        page.height = le16(&g[0]) / 1000.0;
        page.width = le16(&g[2]) / 1000.0;
        page.topm = le16(&g[4]) / 1000.0;
        page.rightm = le16(&g[6]) / 1000.0;
        page.leftm = le16(&g[8]) / 1000.0;
        page.botm = le16(&g[10]) / 1000.0;
        page.gutm = le16(&g[12]) / 1000.0;
        scale = le16(&g[19]) / 1000.0;
        return 0;
    }
    // The scramble key is global, so the current one is kept during the read and restored below,
    // both after a normal read and after Ebadfile.
    const int32_t keepkey = scramblekey;
    scramblekey = scramblekeyof(kind);
    // Read into a score of its own: the keys reach no further than that.
    const auto other = std::make_unique<Tscore>();
    Tscoretext text(*other);
    try {
        openscoretext(text, name);
        std::string token;
        do readscorekey(text, true, token);
        while (token != "fileheader");
        double ratio = 1;
        int version = 0;
        if (readfileheader(text, ratio, version) == 0) {
            do readscorekey(text, true, token);
            while (token != "score");
            Tscoreoptions options = score.scoreoptions;
            bool ghb = false, istemplate = false, partial = false;
            Tpagesetup read{};
            // Reads into a local set-up that is handed over only on success, so a failed section
            // leaves page cleared and count 0.
            if (readscoresection(text, 0, false, false, fonts, count, scale, read, options, ghb, istemplate, partial,
                                 0) == 0)
                page = read;
            else
                count = 0;
        }
    } catch (const Ebadfile &) {
        // The count may already have been filled in when the exception came. The function still
        // returns 1, so a caller recognises the failure by the zero count.
        count = 0;
    }
    scramblekey = keepkey;
    return 1;
}

void preparemonobitmap(Bitmap &bitmap)
{
    // Drawn in colour, written with two colours: white and black.
    if (usedib) bitmap.setmonochrome(true);
}

// Converts the hexadecimal number to decimal: "$1F" gives "31". A name whose digits do not parse
// is returned unchanged.
std::string soundresource(const std::string &name)
{
    if (!name.empty() && name[0] == '$') {
        bool ok = false;
        const uint32_t id = QString::fromStdString(name.substr(1)).toUInt(&ok, 16);
        return ok ? std::to_string(id) : name;
    }
    return name;
}

void playsoundresource(const std::string &name)
{
    // Resource paths are case-sensitive, hence the lower-casing. A non-empty result from playwave
    // is treated as failure and leads to the beep.
    QFile file(QStringLiteral(":/resources/sounds/%1.wav").arg(QString::fromStdString(soundresource(name)).toLower()));
    if (!file.open(QIODevice::ReadOnly) || !platform::playwave(file.readAll()).empty()) uihooks().beep();
}

void playclick(int)
{
    playsoundresource("click");
}

} // namespace sv
