/*
 * Reads a tagged score text into a score, either directly or by way of a fresh score that replaces
 * the open one only once reading has succeeded. readwhole takes the sections in file order:
 * header, score keys, groups, fonts, staves. The section readers share one Reader, whose context
 * carries the file version and the options being filled, and each starts where the one before
 * stopped, so their order is fixed. A broken text is thrown as Ebadfile inside a section and
 * turned into status 1 at its edge.
 */
#include "documents/documentfile.h"
#include "documents/readwrite.h"
#include "documents/readwrite_tokens.h"
#include "documents/scramble.h"
#include "operations/lyrictexts.h"
#include "platform/ascii.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/screen.h"
#include "services/strings.h"

#include <cstddef>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace sv {

using namespace tagged;

// ---------------------------------------------------------------------------
// Section readers

int readfileheader(Tscoretext &text, double &screenratio, int &version)
{
    // Returns 0 when the header was read, 1 when it is broken and 2 when the user declines a newer
    // version. The options are emptied first, so a missing key doesn't leave an old score's value
    // behind.
    Reader &r = text.reader();
    Tscoreoptions &o = *r.context.options;
    o.maker.clear();
    o.progver.clear();
    o.datestamp.clear();
    o.fileversion = 0;
    version = 0;
    Linecursor c(r);
    try {
        skipto(c, "[");
        for (;;) {
            const Token t = c.next();
            if (t.is(']')) break;
            switch (keyof(c, t)) {
            case k_fileversion: version = intvalue(c, t, 0); break;
            case k_maker: o.maker = stringvalue(c, t); break;
            case k_progver: o.progver = stringvalue(c, t); break;
            case k_datestamp: o.datestamp = stringvalue(c, t); break;
            // The file's resolution over this screen's: 96 in the file on a screen of 192 gives
            // 0.5. Without the key, the caller's value stays.
            case k_screenppi: screenratio = intvalue(c, t, 96) / static_cast<double>(currentscreenppi()); break;
            // The value of an unused key has to be consumed too, or it would be taken for the next
            // key.
            default: skipvalue(c, t); break;
            }
        }
    } catch (const Ebadfile &) {
        return 1;
    }
    // readstavesection looks at this version to decide whether lyric extenders must be measured
    // anew, so it has to be set before any stave is read.
    r.context.fileversion = version;
    // A newer file may hold keys unknown here, which are skipped, so the user is asked first. Any
    // answer but OK stops the reading.
    if (version > scorefileversion) {
        std::string text = loadstr(msglaterversionreading);
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, "Scorevane");
        if (showmessageboxcentred(loadstr(msgreadingscorecaption), "", text, mtwarning, mbok | mbcancel, 0, false)
            != mrok)
            return 2;
    }
    o.fileversion = static_cast<int16_t>(version);
    return 0;
}

namespace {

// Sets defaults first and then lets the keys overwrite them, so a key missing from the text reads
// as its default. When whole is false, the title, description and a few playing settings keep what
// the caller had, unless the text gives them.
void readscorekeys(Reader &r, bool whole, uint8_t &nfonts, uint16_t &count, double &scale, Tpagesetup &ps,
                   Tscoreoptions &o, bool &ghbmusic, bool &istemplate, bool &partial)
{
    if (whole) {
        o.title.clear();
        o.description.clear();
        o.playwhat = 0;
        o.spacing = 3;
        o.pulse = 3;
        o.temperament = 0;
    }
    ps.gutm = 0;
    ps.orientation = 0;
    scale = 0.3;
    count = 0;
    o.startpage = 1;
    o.withpn = false;
    o.pnpos = 4;
    o.pnfstyle = 0;
    o.pnpg1 = true;
    ghbmusic = false;
    o.fullbarrest = 1;
    o.spin = 0;
    o.notspin = true;
    o.defss = 0;
    istemplate = false;
    partial = false;
    o.barnumtype = 0;
    o.boxedbarnums = false;
    o.tempo = 120;
    o.patch = 0;
    o.proximity = 0;
    o.playgracenotes = false;
    nfonts = 0;

    Linecursor c(r);
    skipto(c, "[");
    for (;;) {
        const Token t = c.next();
        // The section ends at an opening bracket, that of the block nested next in it. The bracket
        // is consumed here, so readgroupblock starts just inside that block.
        if (t.is('[')) break;
        switch (keyof(c, t)) {
        case k_title: o.title = stringvalue(c, t); break;
        case k_description: o.description = stringvalue(c, t); break;
        // Page lengths are written as whole thousandths: 8268 reads as 8.268.
        case k_width: ps.width = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_height: ps.height = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_topm: ps.topm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_botm: ps.botm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_leftm: ps.leftm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_rightm: ps.rightm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_headm: ps.headm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_footm: ps.footm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_gutm: ps.gutm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_facing: ps.facing = boolvalue(c, t); break;
        case k_landscape: ps.orientation = boolvalue(c, t) ? 1 : 0; break;
        case k_stavesize: scale = intvalue(c, t, 300) / 1000.0; break;
        // readstavesection uses the numbers up to this count to index the stave table, hence the
        // bound.
        case k_staves: count = static_cast<uint16_t>(checkedvalue(c, t, 0, maxstaves)); break;
        case k_startpage: o.startpage = static_cast<uint16_t>(intvalue(c, t, 1)); break;
        case k_withpn: o.withpn = boolvalue(c, t); break;
        case k_pnpos: o.pnpos = static_cast<uint8_t>(intvalue(c, t, 4)); break;
        case k_pnstyle: o.pnstyle = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_pnfstyle: o.pnfstyle = stylevalue(c, t); break;
        case k_pnpg1: o.pnpg1 = boolvalue(c, t); break;
        case k_pnalt: o.pnalt = boolvalue(c, t); break;
        case k_playwhat: o.playwhat = static_cast<uint8_t>(intvalue(c, t, INT32_MAX)); break;
        case k_instrument: ghbmusic = intvalue(c, t, INT32_MAX) == 1; break;
        case k_neaten1: o.neaten1 = static_cast<uint8_t>(intvalue(c, t, 1)); break;
        case k_fullbarrest: o.fullbarrest = durationvalue(c, t); break;
        // One key sets three options that must agree: 1 turns notspin off and playgracenotes on. A
        // playgracenotes key further down still overrides the last.
        case k_spin:
            o.spin = static_cast<uint8_t>(intvalue(c, t, INT32_MAX));
            o.notspin = o.spin != 1;
            o.playgracenotes = o.spin == 1;
            break;
        case k_natks: r.score.naturalsinkeychange = boolvalue(c, t); break;
        case k_spacing: o.spacing = static_cast<uint8_t>(intvalue(c, t, INT32_MAX)); break;
        case k_defss: o.defss = intvalue(c, t, 0); break;
        case k_lsg: o.lsg = intvalue(c, t, 30); break;
        case k_pulse: o.pulse = static_cast<uint8_t>(intvalue(c, t, 3)); break;
        case k_template_: istemplate = boolvalue(c, t); break;
        case k_partial: partial = boolvalue(c, t); break;
        case k_barnumtype: o.barnumtype = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_boxedbarnums: o.boxedbarnums = boolvalue(c, t); break;
        case k_barnumfreq: o.barnumfreq = static_cast<uint8_t>(intvalue(c, t, 5)); break;
        case k_tempo: o.tempo = static_cast<int16_t>(intvalue(c, t, 120)); break;
        case k_patch: o.patch = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_temperament: o.temperament = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_proximity: o.proximity = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_playgracenotes: o.playgracenotes = boolvalue(c, t); break;
        case k_quartertones: o.quartertones = boolvalue(c, t); break;
        case k_xtst: o.xtst = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_nfonts: nfonts = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        default: skipvalue(c, t); break;
        }
    }
    // Waits for the end of the keys, because the template key may come after the description.
    if (istemplate) o.description.clear();
}

} // namespace

// Reads the score keys and, with readrest, the blocks nested after them. Stave k of the text goes
// to slot k + staveoffset and font i to base fontbase + i. Returns 1 for a broken text, and what
// was read up to there stays in the score.
int readscoresection(Tscoretext &text, int staveoffset, bool readrest, bool skipstave0, uint8_t &nfonts,
                     uint16_t &count, double &scale, Tpagesetup &ps, Tscoreoptions &o, bool &ghbmusic,
                     bool &istemplate, bool &partial, int fontbase)
{
    Reader &r = text.reader();
    // The block readers reach the options only through the context: the font block stores the
    // score font there and a stave can set the start page. The pointer is turned to o for the read
    // and put back afterwards, also when the text proves broken.
    Tscoreoptions *const previous = r.context.options;
    r.context.options = &o;
    int result = 0;
    try {
        readscorekeys(r, staveoffset == 0 && !skipstave0, nfonts, count, scale, ps, o, ghbmusic,
                      istemplate, partial);
        if (readrest) {
            // Can be checked only now that the count is known, and must be before the blocks use
            // these sums as indexes.
            if (staveoffset < 0 || staveoffset + count > maxstaves || fontbase < 0 || fontbase > 255)
                r.text.incomplete();
            readgroupblock(text);
            readfontblock(text, nfonts, fontbase);
            readstavesection(text, count, staveoffset, fontbase, skipstave0, partial);
        }
    } catch (const Ebadfile &) {
        result = 1;
    }
    r.context.options = previous;
    return result;
}

void readgroupblock(Tscoretext &text)
{
    // The SCORE keys ended at a "[": the GROUP block's, or the FONT block's
    // when there are no groups. An empty GROUP block is closed at once.
    Reader &r = text.reader();
    Linecursor c(r);
    Token t = c.next();
    if (t.is(']')) return;
    if (t.quoted || !islowercaseword(t.text, "group")) {
        // This word belongs to readfontblock, which would miss the first font without it.
        c.pushback(t);
        return;
    }
    std::vector<std::string> unknowngroups;
    for (;;) {
        if (t.is(']')) break;
        if (!t.quoted && islowercaseword(t.text, "group")) {
            skipto(c, "[");
            for (;;) {
                const Token e = c.next();
                if (e.is(']')) break;
                if (keyof(c, e) == k_groupdata) {
                    const std::string data = stringvalue(c, e);
                    if (findsamegroup(r.score, data) == 0) unknowngroups.push_back(data);
                } else {
                    skipvalue(c, e);
                }
            }
        }
        t = c.next();
    }
    // Groups are not taken over from files: the instrument group library
    // keeps them.
}

// Font i of the text is stored at base + i, and fontremap records the move for the objects read
// later. With base 10, font 3 goes to slot 13. Fonts up to base are left alone, so those already
// in use survive.
void readfontblock(Tscoretext &text, uint8_t &nfonts, int base)
{
    (void)nfonts;
    Reader &r = text.reader();
    std::array<Tscorefont, 256> &fonts = r.score.scorefonts.edit();
    std::array<uint8_t, 256> &remap = r.fontremap;
    for (int f = base + 1; f <= 255; ++f) {
        fonts[f].charset = 1;
        fonts[f].colour = 0;
        fonts[f].size = 8;
        fonts[f].style = 0;
        fonts[f].assigned = false;
    }
    // Font 0 is the score font whatever the base; the entries read map the rest.
    for (int i = 0; i <= 255; ++i) remap[i] = static_cast<uint8_t>(i == 0 ? 0 : std::min(base + i, 255));
    // An entry without a name takes the name of the entry before it.
    std::string previousname;
    Linecursor c(r);
    for (;;) {
        const Token t = c.next();
        if (t.is(']')) break;
        // Also passes over the block's own opening bracket, which is still unread when a GROUP
        // block came first.
        if (t.quoted || !islowercaseword(t.text, "font")) continue;
        // The upper bound keeps base + i within the 256 fonts.
        const int i = checkedvalue(c, t, 0, 255 - base);
        Tscorefont font{true, previousname, 12, 0, 0, 1};
        skipto(c, "[");
        for (;;) {
            const Token e = c.next();
            if (e.is(']')) break;
            switch (keyof(c, e)) {
            case k_fname: font.name = stringvalue(c, e); break;
            case k_fsize: font.size = intvalue(c, e, 12); break;
            case k_fstyle: font.style = stylevalue(c, e); break;
            case k_fcharset: font.charset = static_cast<uint8_t>(intvalue(c, e, 1)); break;
            case k_fcolour: font.colour = static_cast<uint32_t>(intvalue(c, e, 0)); break;
            default: skipvalue(c, e); break;
            }
        }
        previousname = font.name;
        // With a base above 0, font 0 of the text is read but not stored, as the score keeps its
        // own. Its name can still pass to the next entry.
        if (i > 0 || base == 0) {
            fonts[base + i] = font;
            remap[i] = static_cast<uint8_t>(base + i);
            if (base + i == 0) r.context.options->scorefont = font.name.empty() ? barnumberfont : font;
        }
    }
}

// ---------------------------------------------------------------------------
// Whole documents

namespace {

void setscale(Tscore &score, double scale)
{
    // As setstavescale sets the open score's.
    score.stavescale = scale;
    // A stavesize of 0 gives a scale of 0, which must not be divided by.
    score.pixelsperinch = scale > 0 ? 4.0 * linespacing[0] / scale : 0.0;
}

// Status 2 has two meanings, told apart by r.read: when false, the user declined a newer version;
// when true, the text held no staves and the score was given one. Status 1 is a broken text.
int readwhole(Tscoretext &reading, std::string_view text, Tdocumenttext *pages, Ttaggedread &r)
{
    Reader &reader = reading.reader();
    Tscore &score = reader.score;
    reader.context.convertsimpletexts = true;
    reader.text.view(text);
    reader.text.pages = pages;
    // The fifth character is the key letter of a scrambled text; "B".."M" plain.
    const char fifth = text.size() >= 5 ? text[4] : 'C';
    // Key 0 means plain. A text shorter than five bytes counts as 'C', and so as plain.
    reader.text.key = (fifth >= 'B' && fifth <= 'M') ? 0 : static_cast<unsigned char>(fifth);
    if (!reader.text.fetchline()) {
        reader.text.incompletemessage();
        return 1;
    }
    try {
        Linecursor c(reader);
        skipto(c, "fileheader");
    } catch (const Ebadfile &) {
        return 1;
    }
    const int header = readfileheader(reading, r.screenratio, r.version);
    if (header != 0) return header;
    double scale = 0.3;
    uint16_t count = 0;
    int result;
    try {
        {
            // The inner block ends this cursor before readscoresection makes its own on the same
            // reader.
            Linecursor c(reader);
            skipto(c, "score");
        }
        result = readscoresection(reading, 0, true, false, r.nfonts, count, scale, score.pagesetup, score.scoreoptions,
                                  r.ghbmusic, r.istemplate, r.partial, 0);
    } catch (const Ebadfile &) {
        result = 1;
    }
    // Done before the result is looked at, so a text that breaks off among the staves still leaves
    // its scale.
    setscale(score, scale);
    if (result != 0) {
        // Only the staves read whole count.
        score.stavecount = static_cast<uint16_t>(std::min<int>(reader.context.lastcomplete, count));
        return 1;
    }
    score.stavecount = count;
    // From here on the score counts as read, which is what handedover goes by.
    r.read = true;
    // A partial text starts at stave 1, so slot 0 can be empty. An invisible stave fills it, so
    // that it is never null after a successful read.
    if (!score.staves[0]) {
        score.staves[0] = newstaverecord();
        score.staves[0]->invisible = true;
        score.staves[0]->sy = 0;
    }
    if (score.stavecount == 0) {
        score.stavecount = 1;
        score.staves[1] = newstaverecord();
        initnewstave(score, *score.staves[1], 63, 25, 75, 1);
        return 2;
    }
    return 0;
}

} // namespace

// Reads straight into score, so a failure can leave it partly overwritten. Callers that must keep
// the old score on failure use the replacewith functions.
Ttaggedread readtaggedscore(std::string_view text, Tscore &score, Tdocumenttext *pages)
{
    Ttaggedread r;
    Tscoretext reading(score);
    r.status = readwhole(reading, text, pages, r);
    // The error and header lines belong to reading, which ends with this function, so they are
    // taken into the result here.
    r.error = reading.error();
    r.headerlines = reading.headerlines();
    return r;
}

std::unique_ptr<Tscore> freshscore(const Tscore &open)
{
    // On the heap: a score is too large for a thread's stack.
    auto fresh = std::make_unique<Tscore>();
    copyscorewide(*fresh, open);
    // readfontblock with base 0 resets fonts 1 to 255 but not font 0, so without one in the text
    // the open score's font 0 stays in force.
    fresh->scorefonts = open.scorefonts;
    return fresh;
}

namespace {

// Handed over whole: the open score's staves go only now.
Ttaggedread handedover(Ttaggedread r, Tscore &open, Tscore &fresh)
{
    // Tests read and not status, since a text without staves has status 2 and is still taken over.
    // Otherwise the open score stays as it was.
    if (r.read) open = std::move(fresh);
    return r;
}

} // namespace

Ttaggedread readtaggedscoretext(std::string_view text, Tscore &score)
{
    return readtaggedscore(text, score);
}

Ttaggedread readtaggedscoretext(Tdocumenttext &text, Tscore &score)
{
    return readtaggedscore(text.text(), score, &text);
}

Ttaggedread readtaggedscorefile(const std::string &filename, Tscore &score)
{
    Tdocumenttext data;
    if (readdocument(filename, data) != Tdocumentopen::ok) {
        // A file that can't be read gives the same status as a broken text; the error names the
        // file.
        Ttaggedread r;
        r.status = 1;
        r.error = "cannot read " + filename;
        return r;
    }
    // The text goes before the score is handed over.
    return readtaggedscoretext(data, score);
}

Ttaggedread replacewithtaggedscoretext(Tscore &open, std::string_view text)
{
    // Both scores exist until the read is over, which costs memory but leaves the open one whole
    // if the text fails. The read is an argument of handedover, so it is finished before anything
    // is moved.
    const std::unique_ptr<Tscore> fresh = freshscore(open);
    return handedover(readtaggedscoretext(text, *fresh), open, *fresh);
}

Ttaggedread replacewithtaggedscorefile(Tscore &open, const std::string &filename)
{
    const std::unique_ptr<Tscore> fresh = freshscore(open);
    return handedover(readtaggedscorefile(filename, *fresh), open, *fresh);
}

} // namespace sv
