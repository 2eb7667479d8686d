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

std::vector<std::string> fileheaderlines;
std::array<uint8_t, 256> fontremap{};
std::string scorereaderror;

// ---------------------------------------------------------------------------
// Section readers

int readfileheader(double &screenratio, int &version)
{
    Tscoreoptions &o = *context.options;
    o.maker.clear();
    o.progver.clear();
    o.datestamp.clear();
    o.fileversion = 0;
    version = 0;
    Linecursor c;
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
            case k_screenppi: screenratio = intvalue(c, t, 96) / static_cast<double>(currentscreenppi()); break;
            default: skipvalue(c, t); break;
            }
        }
    } catch (const Ebadfile &) {
        return 1;
    }
    context.fileversion = version;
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

void readscorekeys(bool whole, uint8_t &nfonts, uint16_t &stavecount, double &stavescale, Tpagesetup &ps,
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
    stavescale = 0.3;
    stavecount = 0;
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

    Linecursor c;
    skipto(c, "[");
    for (;;) {
        const Token t = c.next();
        if (t.is('[')) break;
        switch (keyof(c, t)) {
        case k_title: o.title = stringvalue(c, t); break;
        case k_description: o.description = stringvalue(c, t); break;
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
        case k_stavesize: stavescale = intvalue(c, t, 300) / 1000.0; break;
        case k_staves: stavecount = static_cast<uint16_t>(checkedvalue(c, t, 0, maxstaves)); break;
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
        case k_spin:
            o.spin = static_cast<uint8_t>(intvalue(c, t, INT32_MAX));
            o.notspin = o.spin != 1;
            o.playgracenotes = o.spin == 1;
            break;
        case k_natks: naturalsinkeychange = boolvalue(c, t); break;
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
    if (istemplate) o.description.clear();
}

} // namespace

int readscoresection(int staveoffset, bool readrest, bool skipstave0, uint8_t &nfonts, uint16_t &stavecount,
                     double &stavescale, Tpagesetup &ps, Tscoreoptions &o, bool &ghbmusic, bool &istemplate,
                     bool &partial, int fontbase)
{
    Tscoreoptions *const previous = context.options;
    context.options = &o;
    int result = 0;
    try {
        readscorekeys(staveoffset == 0 && !skipstave0, nfonts, stavecount, stavescale, ps, o, ghbmusic,
                      istemplate, partial);
        if (readrest) {
            if (staveoffset < 0 || staveoffset + stavecount > maxstaves || fontbase < 0 || fontbase > 255)
                scoretext.incomplete();
            readgroupblock();
            readfontblock(nfonts, fontbase);
            readstavesection(stavecount, staveoffset, fontbase, skipstave0, partial);
        }
    } catch (const Ebadfile &) {
        result = 1;
    }
    context.options = previous;
    return result;
}

void readgroupblock()
{
    // The SCORE keys ended at a "[": the GROUP block's, or the FONT block's
    // when there are no groups. An empty GROUP block is closed at once.
    Linecursor c;
    Token t = c.next();
    if (t.is(']')) return;
    if (t.quoted || !islowercaseword(t.text, "group")) {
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
                    const std::string text = stringvalue(c, e);
                    if (findsamegroup(text) == 0) unknowngroups.push_back(text);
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

void readfontblock(uint8_t &nfonts, int base)
{
    (void)nfonts;
    for (int f = base + 1; f <= 255; ++f) {
        scorefonts[f].charset = 1;
        scorefonts[f].colour = 0;
        scorefonts[f].size = 8;
        scorefonts[f].style = 0;
        scorefonts[f].assigned = false;
    }
    // Font 0 is the score font whatever the base; the entries read map the rest.
    for (int i = 0; i <= 255; ++i) fontremap[i] = static_cast<uint8_t>(i == 0 ? 0 : std::min(base + i, 255));
    std::string previousname;
    Linecursor c;
    for (;;) {
        const Token t = c.next();
        if (t.is(']')) break;
        if (t.quoted || !islowercaseword(t.text, "font")) continue;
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
        if (i > 0 || base == 0) {
            scorefonts[base + i] = font;
            fontremap[i] = static_cast<uint8_t>(base + i);
            if (base + i == 0) context.options->scorefont = font.name.empty() ? barnumberfont : font;
        }
    }
}

// ---------------------------------------------------------------------------
// Whole documents

int readtaggedscoretext(std::string_view text, bool &partial, bool &istemplate, int &version, double &screenratio,
                        bool &ghbmusic, uint8_t &nfonts)
{
    fileheaderlines.clear();
    scorereaderror.clear();
    context = Readcontext{};
    context.convertsimpletexts = true;
    // The fifth character is the key letter of a scrambled text; "B".."M" plain.
    const char fifth = text.size() >= 5 ? text[4] : 'C';
    scramblekey = (fifth >= 'B' && fifth <= 'M') ? 0 : static_cast<unsigned char>(fifth);
    scoretext.view(text);
    struct Closer {
        ~Closer()
        {
            closescoretext();
            scramblekey = 0;
        }
    } closer;
    if (!scoretext.fetchline()) {
        scoretext.incompletemessage();
        return 1;
    }
    try {
        Linecursor c;
        skipto(c, "fileheader");
    } catch (const Ebadfile &) {
        return 1;
    }
    const int header = readfileheader(screenratio, version);
    if (header != 0) return header;
    double scale = 0.3;
    uint16_t count = 0;
    int result;
    try {
        {
            Linecursor c;
            skipto(c, "score");
        }
        result = readscoresection(0, true, false, nfonts, count, scale, pagesetup, scoreoptions, ghbmusic,
                                  istemplate, partial, 0);
    } catch (const Ebadfile &) {
        result = 1;
    }
    setstavescale(scale);
    if (result != 0) {
        // Only the staves read whole count.
        stavecount = static_cast<uint16_t>(std::min<int>(context.lastcomplete, count));
        return 1;
    }
    stavecount = count;
    if (!staves[0]) createstavezero();
    if (stavecount == 0) {
        stavecount = 1;
        staves[1] = newstaverecord();
        initnewstave(*staves[1], 63, 25, 75, 1);
        return 2;
    }
    return 0;
}

int readtaggedscorefile(const std::string &filename, bool &partial, bool &istemplate, int &version,
                        double &screenratio, bool &ghbmusic, uint8_t &nfonts)
{
    std::string data;
    if (readdocument(filename, data) != Tdocumentopen::ok) {
        scorereaderror = "cannot read " + filename;
        return 1;
    }
    return readtaggedscoretext(data, partial, istemplate, version, screenratio, ghbmusic, nfonts);
}

Ttaggedread readtaggedscoretext(std::string_view text)
{
    Ttaggedread r;
    r.status = readtaggedscoretext(text, r.partial, r.istemplate, r.version, r.screenratio, r.ghbmusic, r.nfonts);
    r.error = scorereaderror;
    return r;
}

Ttaggedread readtaggedscorefile(const std::string &filename)
{
    Ttaggedread r;
    r.status =
        readtaggedscorefile(filename, r.partial, r.istemplate, r.version, r.screenratio, r.ghbmusic, r.nfonts);
    r.error = scorereaderror;
    return r;
}

void resetreadwrite()
{
    closescoretext();
    fileheaderlines.clear();
    for (int i = 0; i <= 255; ++i) fontremap[i] = static_cast<uint8_t>(i);
    context = Readcontext{};
    fileheaderinfo = Tfileheaderinfo{};
    scramblekey = 0;
}

} // namespace sv
