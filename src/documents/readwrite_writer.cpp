/*
 * Turns a score held in memory into the tagged text of a score file and delivers it as a string,
 * as scrambled blocks or as a file on disk. Each of these routes clamps the asked-for staves with
 * savedrange and then runs writescore, which emits the file header, score keys, groups, fonts and
 * staves in that order through a Textout that keeps statements within the line limit. Font numbers
 * may be compacted on the way, and the map for that is shared through writtenfonts while
 * writescore runs. The writers take the score as const; the "prepared" variants first run
 * preparescoreforsaving, which changes it.
 */
#include "documents/readwrite.h"
#include "documents/readwrite_keys.h"
#include "documents/scorewriter.h"
#include "documents/scramble.h"
#include "model/score.h"
#include "model/stavewalk.h"
#include "services/programstate.h"

#include "services/debugletters.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/osversion.h"
#include "services/rounding.h"
#include "services/screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace sv {

using namespace tagged;


// Vertical logical dots per inch of the primary screen, rounded to a whole number, or 96 when
// there is no screen to ask.
int currentscreenppi()
{
    // The cast gives null both when no application object exists and when it is a console one, so
    // primaryScreen is asked only under a GUI application.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        return static_cast<int>(roundeven(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
    return 96;
}

namespace {

// Every line stays within what a scrambled line holds (204 characters).
constexpr size_t linelimit = 204;

// Collects statements into lines. Without a sink the whole text grows in buf; with one, each
// finished line moves to the scrambler, and with put set as well the scrambled text leaves in
// blocks. Keys at their default value are mostly left out, so an absent key and the default cannot
// be told apart in the file.
class Textout {
public:
    std::string buf;
    // Set when the text is stored scrambled: every finished line goes there
    // and only the line being written stays in buf.
    Tlinescrambler *sink = nullptr;
    // Set with a sink: the scrambled text is handed on in blocks as it is
    // made, so that a large score's text is never held whole.
    const Tbytesink *put = nullptr;
    // Counted in plain characters, line ends included, not in scrambled ones.
    size_t block = 0;

    void endline()
    {
        buf += "\r\n";
        if (sink) {
            sink->add(buf);
            unsent += buf.size();
            buf.clear();
            if (put && unsent >= block) send();
        }
        // With a sink buf has just been emptied, so this is 0; without one it is the position just
        // past the line end.
        linestart = buf.size();
    }
    // The scrambled text made so far goes on; false once a line would not
    // come back whole or a block was refused, and nothing more goes.
    bool send()
    {
        // A failure sticks: later calls return false at once and put is not called again. With
        // nothing new to send, the earlier outcome is repeated.
        if (unsent == 0 || failed) return !failed;
        unsent = 0;
        const std::string piece = sink->take();
        // There was unsent text at this point, so an empty piece can only mean that the scrambler
        // gave it up.
        if (piece.empty() || !(*put)(piece)) failed = true;
        return !failed;
    }
    // What is left of the text goes on.
    bool finish()
    {
        // The text after the last full block is still in the scrambler here, so the output is
        // incomplete until this has run. It needs both sink and put set.
        sink->add(buf);
        unsent += buf.size();
        buf.clear();
        return send();
    }
    // Adds the text without a length check, as raw does, so the caller must keep it short enough
    // for one line.
    void line(std::string_view s)
    {
        buf += s;
        endline();
    }

private:
    size_t unsent = 0;
    bool failed = false;

public:
    void raw(std::string_view s) { buf += s; }
    // Characters on the current line so far, not counting a line end.
    size_t linelength() const { return buf.size() - linestart; }

    // A statement goes on a new line when the current one would grow too long.
    void statement(std::string_view s)
    {
        // A line of 200 characters and a statement of 7 would make 207, over 204, so the statement
        // starts the next line. On an empty line it is written whatever its length, which avoids
        // an endless run of blank lines.
        if (linelength() > 0 && linelength() + s.size() > linelimit) endline();
        buf += s;
    }

    void integer(Key k, int64_t v)
    {
        // A 64-bit number takes up to 20 characters with its sign, and the two blanks and the
        // semicolon 3 more, which leaves 25 for the key's name.
        char b[48];
        char *p = b;
        *p++ = ' ';
        p = name(p, k);
        *p++ = ' ';
        p = std::to_chars(p, b + sizeof b, v).ptr;
        *p++ = ';';
        statement(std::string_view(b, static_cast<size_t>(p - b)));
    }
    // Writes nothing when the value equals omitwhen, so changing a default here changes what a
    // missing key means.
    void integer(Key k, int64_t v, int64_t omitwhen)
    {
        if (v != omitwhen) integer(k, v);
    }
    void hex(Key k, uint32_t v)
    {
        // Zero is left out. Other values follow a dollar sign in lower-case hexadecimal: 255
        // becomes $ff.
        if (v == 0) return;
        char b[48];
        char *p = b;
        *p++ = ' ';
        p = name(p, k);
        *p++ = ' ';
        *p++ = '$';
        p = std::to_chars(p, b + sizeof b, v, 16).ptr;
        *p++ = ';';
        statement(std::string_view(b, static_cast<size_t>(p - b)));
    }
    void boolean(Key k, bool v)
    {
        char b[32];
        char *p = b;
        *p++ = ' ';
        p = name(p, k);
        *p++ = '=';
        *p++ = v ? 'Y' : 'N';
        *p++ = ';';
        statement(std::string_view(b, static_cast<size_t>(p - b)));
    }
    // Writes only a true value; false shows as a missing key. Use boolean where N has to be
    // written out.
    void flag(Key k, bool v)
    {
        if (v) boolean(k, true);
    }
    void token(Key k, std::string_view t, char between = ' ')
    {
        if (t.empty()) return;
        // A blank, the separator and the semicolon take 3 characters, so key and text together
        // must stay within 61.
        char b[64];
        char *p = b;
        *p++ = ' ';
        p = name(p, k);
        *p++ = between;
        for (char c : t) *p++ = c;
        *p++ = ';';
        statement(std::string_view(b, static_cast<size_t>(p - b)));
    }
    void letter(Key k, uint8_t alignment)
    {
        static const char letters[4] = {'L', 'C', 'R', 'X'};
        // Alignment 0 writes no key, so the first letter only keeps the others at their index: 1
        // gives C, 2 gives R and 3 gives X.
        if (alignment == 0 || alignment > 3) return;
        token(k, std::string_view(&letters[alignment], 1), '=');
    }
    void fraction(Key k, uint16_t v)
    {
        // Two numbers are packed in one value, the low byte written first: 0x0203 becomes 3/2.
        // Equal halves, zero included, are left out.
        const int low = v & 0xFF, high = v >> 8;
        if (low == high) return;
        token(k, std::to_string(low) + "/" + std::to_string(high));
    }

    // A quoted value. One too long for any line is broken inside the quotes:
    // a backquote ends the line and another begins the next, never inside
    // an escape.
    void string(Key k, std::string_view text)
    {
        const std::string escaped = escapescoretext(text);
        if (escaped.empty()) return;
        quoted(k, escaped);
    }
    // The text must already be escaped and is written even when empty; string does the escaping
    // and drops empty values. Lists of numbers come here directly, as they hold nothing to escape.
    void quoted(Key k, std::string_view escaped)
    {
        const std::string_view key = keyname(k);
        // The 5 are the blank before the key, the blank and quote after it, and the closing quote
        // and semicolon.
        const size_t total = key.size() + escaped.size() + 5;
        if (linelength() > 0 && linelength() + total > linelimit) endline();
        buf += ' ';
        buf += key;
        buf += " \"";
        // The 2 are the closing quote and semicolon, which must fit on the same line.
        if (linelength() + escaped.size() + 2 <= linelimit) {
            buf += escaped;
        } else {
            for (size_t i = 0; i < escaped.size();) {
                // A backquote and the character after it form one escape and move together, since
                // a break between them would read as the end of the line's part.
                const size_t unit = escaped[i] == '`' && i + 1 < escaped.size() ? 2 : 1;
                // A unit is added only if the line then holds at most 201 characters, so either
                // the breaking backquote or the closing quote and semicolon still fits within 204.
                if (linelength() + unit + 3 > linelimit) {
                    buf += '`';
                    endline();
                    buf += '`';
                }
                buf.append(escaped, i, unit);
                i += unit;
            }
        }
        buf += "\";";
    }

private:
    size_t linestart = 0;

    // Copies the key's text without a closing zero or a bounds check and returns the place just
    // after it; the caller's buffer has to be large enough.
    static char *name(char *p, Key k)
    {
        for (char c : keyname(k)) *p++ = c;
        return p;
    }
};

// Debug letter "2": object lines say where they are.
bool verbosefile()
{
    return debugoption('2');
}

// Values above 8 have no keyword and give an empty text, for which token writes no key at all.
std::string durationtoken(uint8_t d)
{
    return d <= 8 ? durationkeywords[d] : "";
}

std::string datestamp()
{
    char b[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Day and month names come from these tables and not from strftime, so the stamp reads the
    // same under every locale.
    static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::snprintf(b, sizeof b, "%s %02d %s %04d %02d:%02d:%02d", days[tm.tm_wday], tm.tm_mday, months[tm.tm_mon],
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return b;
}

std::string groupedthousands(uint64_t v)
{
    std::string digits = std::to_string(v);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits from there to the end are a multiple of
        // three: 1234567 gets one with 6 left and one with 3 left, giving 1,234,567. The test on i
        // keeps 123 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Memory use in words, or an empty text when the system gives no figures; string then leaves the
// key out.
std::string memorytext()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0 || info.totalram == 0) return {};
    // The kernel reports its totals in multiples of mem_unit. A unit of 0 is taken as single bytes
    // so that the totals do not become 0.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    const uint64_t total = info.totalram * unit;
    // The load counts the cache the kernel gives back as available.
    uint32_t load = 0;
    uint64_t available = 0, pagefile = 0;
    memorystatus(load, available, pagefile);
    return std::to_string(load) + "% used of " + groupedthousands(total / 1048576) + "Mb, page file " +
           groupedthousands(info.totalswap * unit / 1048576) + "Mb";
}

} // namespace

// Returns the kept text while it is less than a second old. Read at 10.0 s, it is returned
// unchanged at 10.9 s and read again at 11.0 s, or at once if now lies before the last reading.
std::string Tmemoryline::at(Tclock::time_point now, const std::function<std::string()> &read)
{
    if (!known_ || now - readat_ >= std::chrono::seconds(1) || now < readat_) {
        // The reading comes before the two marks below, so if it throws, the old state stands and
        // the next call tries again.
        text_ = read();
        readat_ = now;
        known_ = true;
    }
    return text_;
}

std::string memoryline()
{
    // One cached line serves all threads. The lock is held during the reading too, so a second
    // caller waits and then gets the fresh text.
    static std::mutex guard;
    static Tmemoryline line;
    const std::lock_guard<std::mutex> lock(guard);
    return line.at(Tmemoryline::Tclock::now(), memorytext);
}

std::string makername()
{
    // Looked up once: the user does not change while the program runs.
    static const std::string user = [] {
        // A user without an entry in the password database falls back to the USER variable, and to
        // an empty name if that is not set either.
        if (const passwd *pw = getpwuid(getuid())) return std::string(pw->pw_name);
        const char *name = std::getenv("USER");
        return std::string(name ? name : "");
    }();
    return user;
}

namespace {

// The font numbers the file gives, when it numbers the used fonts afresh:
// saving leaves the score's own numbers alone, as the undo steps keep them.
const std::array<uint8_t, 256> *writtenfonts = nullptr;

// Gives a font's number in the file. Without a map, as when the caller fixed the font count, the
// score's own number is used.
uint8_t writtenfont(uint8_t font) { return writtenfonts ? (*writtenfonts)[font] : font; }

// A note's beam end is written only where it still means something.
bool keptbeampoint(const Tstaverecord &r, const Tobjectrecord &o)
{
    return o.note.fbx != 0 && keepfbpoint(r.sy, o.y, o.note.fby);
}

// The staves a save of first..last writes: a partial file numbers its
// staves from 1 and has no header stave, so a range from stave 0 saves its
// staves from 1.
struct Tsavedrange {
    int first = 0;
    int last = 0;
    bool partial = false;
};

// Font 0 as saving makes it: the score's own font, else the program's.
Tscorefont scorefontzero(const Tscore &score)
{
    return score.scoreoptions.scorefont.assigned ? score.scoreoptions.scorefont : barnumberfont;
}

// Clamps the asked-for staves to those the score has. With 10 staves, 0..10 is the whole score,
// 0..4 becomes the partial range 1..4, and 3..99 becomes the partial range 3..10. Hence first is 0
// only for a whole score, which writescore relies on when it numbers staves.
Tsavedrange savedrange(const Tscore &score, int first, int last)
{
    Tsavedrange range;
    range.first = std::max(first, 0);
    range.last = std::min<int>(last, score.stavecount);
    // Judged after clamping, so a last stave beyond the end still counts as the whole score. 1..10
    // of 10 is partial, as it lacks stave 0.
    range.partial = !(range.first == 0 && range.last == score.stavecount);
    if (range.partial) range.first = std::max(range.first, 1);
    return range;
}

// Writes one object: its number, the position and kind shared by all objects, then the keys of its
// kind. A new field needs a line here under its kind or it is lost on saving, and any omitted
// default must match what a missing key stands for.
void writeobject(Textout &out, const Tstaverecord &r, int s, int n)
{
    const Tobjectrecord &o = r.objects[n];
    char head[64];
    if (verbosefile()) {
        // In a verbose file a blank line before and after each barline sets the bars apart.
        if (o.typ == okbarline) out.endline();
        std::snprintf(head, sizeof head, " Object %d {of %d, stave %d} [", n, r.nobj, s);
        out.raw(head);
    } else {
        // Once for every object: no format to parse.
        char *p = std::copy_n("Object ", 7, head);
        p = std::to_chars(p, head + sizeof head, n).ptr;
        out.raw(std::string_view(head, static_cast<size_t>(std::copy_n(" [", 2, p) - head)));
    }
    out.integer(k_x, o.x);
    out.integer(k_y, o.y);
    out.integer(k_sy, o.sy, 254);
    out.hex(k_gaset, o.gaset);
    // A kind beyond the table gets no kind key, and keeps clear of reading past the table's end.
    if (o.typ < objectkindcount) out.token(k_typ, kindfacts[o.typ].keyword, '=');
    switch (o.typ) {
    case okclef:
        out.token(k_clef, o.clef.clef < 8 ? clefkeywords[o.clef.clef] : "");
        out.integer(k_csize, o.clef.csize, 0);
        out.flag(k_up8, o.clef.up8);
        out.flag(k_dn8, o.clef.dn8);
        break;
    case okkeysig:
        out.integer(k_ks, o.keysig.ks);
        out.flag(k_nat, o.keysig.nat);
        break;
    case oktimesig:
        out.integer(k_top, o.timesig.top);
        out.integer(k_bot, o.timesig.bot);
        out.flag(k_fig1, o.timesig.fig1);
        out.integer(k_spec, o.timesig.spec, 0);
        break;
    case okbarline:
        out.integer(k_btyp, o.barline.btyp, 0);
        out.integer(k_bn, o.barline.bn, 0);
        out.integer(k_fbn, o.barline.fbn, 0);
        out.flag(k_bind, o.barline.bind);
        out.flag(k_show, o.barline.show);
        break;
    case oknote: {
        const Tnotedata &d = o.note;
        out.integer(k_p, d.p);
        if (verbosefile() && d.m != 0) {
            char b[48];
            std::snprintf(b, sizeof b, " m %g;", static_cast<double>(d.m));
            out.statement(b);
        }
        out.integer(k_s, d.s);
        out.token(k_d, durationtoken(d.d));
        out.flag(k_rest, d.rest);
        out.integer(k_dots, d.dots, 0);
        out.integer(k_naccid, d.naccid, 0);
        out.integer(k_nalink, d.nalink, 0);
        // These keys describe the note itself and are skipped for a rest; those after the block
        // are written for rests too.
        if (!d.rest) {
            out.integer(k_emp, d.emp, 0);
            out.integer(k_stac, d.stac, 0);
            out.integer(k_tbars, d.tbars, 0);
            out.flag(k_btrem, d.btrem);
            out.flag(k_strem, d.strem);
            out.integer(k_head, d.head, 0);
            out.flag(k_white, d.white);
            out.flag(k_legato, d.legato);
        }
        out.fraction(k_dm, d.dm);
        out.flag(k_cue, d.cue);
        out.integer(k_t_lf, d.t_lf, 0);
        out.integer(k_t_rt, d.t_rt, 0);
        out.flag(k_t_ov, d.t_ov);
        out.integer(k_nsize, d.nsize, 0);
        out.integer(k_b_lf, d.b_lf, 0);
        out.integer(k_b_rt, d.b_rt, 0);
        out.integer(k_linc, d.linc, 0);
        // The same test as in preparescoreforsaving, so an unprepared score gives the same beam
        // ends in the file as a prepared one.
        if (keptbeampoint(r, o)) {
            out.integer(k_fbx, d.fbx, 0);
            out.integer(k_fby, d.fby, 0);
        }
        out.flag(k_flatb, d.flatb);
        // Three bits of tieatt become three separate keys, each present only when its bit is set.
        out.flag(k_flatt, d.tieatt & tieflat);
        out.flag(k_dottie, d.tieatt & tiedotted);
        out.flag(k_invtie, d.tieatt & tieinvisible);
        out.flag(k_singleb, d.singleb);
        out.flag(k_b_bup, d.b_bup);
        out.flag(k_b_bdn, d.b_bdn);
        out.flag(k_boup, d.boup);
        out.flag(k_bodn, d.bodn);
        out.integer(k_bar, d.bar, 0);
        out.flag(k_xautosh, d.xautosh);
        break;
    }
    case okaccidental:
        out.integer(k_ap, o.acc.ap);
        out.integer(k_atyp, o.acc.atyp);
        out.integer(k_asz, o.acc.asz, 0);
        out.flag(k_abrk, o.acc.abrk);
        out.flag(k_auser, o.acc.auser);
        out.integer(k_datx, o.acc.datx, 0);
        break;
    case okline: {
        const Tlinedata &l = o.line;
        out.integer(k_relx, l.relx, 0);
        out.integer(k_rely, l.rely, 0);
        out.integer(k_ltyp, l.ltyp);
        out.integer(k_ldep, l.ldep);
        out.integer(k_seg, l.seg, 0);
        out.integer(k_gap, l.gap, 0);
        out.integer(k_leg, l.leg);
        out.hex(k_legdir, l.legdir);
        out.hex(k_wend, l.wend);
        out.integer(k_arrowtype, l.arrowtype, 0);
        out.flag(k_lglobal, l.lflags & 1);
        if (l.count > 0) {
            std::string points;
            // Points are numbered from 1, and at most 30 are written however large count is.
            // Points 10, 20 and 35 give the list 10,20,35.
            for (int i = 1; i <= l.count && i <= 30; ++i) {
                if (i > 1) points += ',';
                points += std::to_string(l.pedpts[i]);
            }
            // Starting on a fresh line gives the list as much room as possible before quoted has
            // to break it.
            out.endline();
            out.quoted(k_pedpts, points);
        }
        break;
    }
    case okcurve:
        out.integer(k_cdep, o.curve.cdep);
        out.integer(k_c_lf, o.curve.c_lf);
        out.integer(k_c_rt, o.curve.c_rt);
        out.integer(k_cminy, o.curve.cminy, 0);
        out.integer(k_cmaxy, o.curve.cmaxy, 0);
        out.hex(k_catt, o.curve.catt);
        out.integer(k_cgrad, o.curve.cgrad, 90);
        out.flag(k_cglobal, o.curve.cflags & 1);
        break;
    case oksymbol:
        out.integer(k_rot, o.symbol.rot, 0);
        out.integer(k_rep, o.symbol.rep, 0);
        out.integer(k_spare, o.spare, 0);
        out.flag(k_oglobal, o.gaset & gaglobal);
        // The repeat offsets mean something only with a repeat count, so they are dropped without
        // one, even if they are not 0.
        if (o.symbol.rep != 0) {
            out.integer(k_repx, o.symbol.repx, 0);
            out.integer(k_repy, o.symbol.repy, 0);
        }
        out.integer(k_omag, o.omag, 0);
        // Relies on the eight keys from k_sypar1 on standing next to each other in Key, in index
        // order; a key put between them would shift the names.
        for (int i = 0; i < 8; ++i) out.integer(static_cast<Key>(k_sypar1 + i), o.sypar[i], 0);
        break;
    case okarpeggiando:
        out.integer(k_ntw, o.arpeggio.ntw);
        out.flag(k_aup, o.arpeggio.aup);
        out.flag(k_adn, o.arpeggio.adn);
        break;
    case oktext:
    case okheadertext:
    case okfootertext: {
        out.string(k_text, o.text.text.view());
        out.integer(k_link, o.text.link, 0);
        out.integer(k_font, writtenfont(o.text.font));
        out.hex(k_tatt, o.text.tatt);
        out.integer(k_emel, o.text.emel, 0);
        out.integer(k_ttyp, o.ttyp, 0);
        out.letter(k_tal, o.tal);
        // Only a text that does not continue another carries the chain's text, and only if that
        // differs from its own text and is shorter than 30 bytes.
        if (!(o.text.tatt & tacontinuation)) {
            const std::string whole = textchain(r, n);
            if (whole != o.text.text.view() && whole.size() < 30) out.string(k_ftxt, whole);
        }
        break;
    }
    case okhairpin:
        out.integer(k_hwid, o.hairpin.hwid);
        out.integer(k_high, o.hairpin.high);
        out.integer(k_deep, o.hairpin.deep, 1);
        out.integer(k_hvol, o.hairpin.hvol, 127);
        out.flag(k_hglobal, o.gaset & gaglobal);
        break;
    case okdrawobject:
        out.integer(k_dtyp, o.draw.dtyp);
        out.boolean(k_solid, o.draw.solid);
        out.flag(k_dwhite, o.draw.dwhite);
        out.integer(k_p1x, o.draw.p1x);
        out.integer(k_p1y, o.draw.p1y, 0);
        out.flag(k_dglobal, o.draw.dflags & 1);
        break;
    case okfulltext:
        out.string(k_fstr, o.ftext.fstr.view());
        out.integer(k_ffnt, writtenfont(o.ftext.ffnt));
        out.integer(k_flink, o.ftext.flink, 0);
        out.integer(k_fangle, o.ftext.fangle, 0);
        out.integer(k_fmel, o.ftext.fmel, 0);
        out.integer(k_ftyp, o.ttyp, 0);
        out.letter(k_fal, o.tal);
        out.integer(k_fmidi, o.ftext.fmidi, 0);
        out.integer(k_fwire, o.ftext.fwire, 0);
        out.hex(k_fatt, o.ftext.fatt);
        break;
    case oktempo:
        out.token(k_tdur, durationtoken(o.tempo.tdur));
        out.integer(k_tdots, o.tempo.tdots, 0);
        out.flag(k_trel, o.tempo.tetyp == 1);
        out.integer(k_tetyp, o.tempo.tetyp, 0);
        // tetyp decides which value is written: 0 the tbpm number, 1 a second duration with its
        // dots, 2 a percentage. Values belonging to another type are not saved, even if they are
        // set.
        if (o.tempo.tetyp == 0) {
            out.integer(k_tbpm, o.tempo.tbpm, 0);
        } else if (o.tempo.tetyp == 1) {
            out.token(k_tdur2, durationtoken(o.tempo.tdur2));
            out.integer(k_tdots2, o.tempo.tdots2, 0);
        } else if (o.tempo.tetyp == 2) {
            out.integer(k_tpercent, o.tempo.tpercent, 0);
        }
        break;
    case okpatch:
        out.integer(k_cpatch1, o.patch.cpatch1, -1);
        // A missing second patch means that it equals the first: 5 and 5 write one key, 5 and 7
        // write both.
        if (o.patch.cpatch2 != o.patch.cpatch1) out.integer(k_cpatch2, o.patch.cpatch2);
        break;
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okdynamic: case okslur:
    case okstavename: case okarc: case okhairpinend: case okothersym:
        break;
    }
    out.statement("]");
    out.endline();
    if (verbosefile() && o.typ == okbarline) out.endline();
}

// Writes one stave with its objects. s is its number in the score and k its number in the file;
// they differ in a partial save that starts after stave 1. Its object count is added to objects
// for the closing total.
void writestave(Textout &out, const Tstaverecord &r, int s, int k, int count, int firstpage, bool istemplate,
                bool numberpages, int64_t &objects)
{
    char b[64];
    std::snprintf(b, sizeof b, "STAVE %d /%d", k, count);
    out.line(b);
    out.raw(" [");
    out.integer(k_sy, r.sy);
    out.integer(k_miny, r.miny);
    out.integer(k_maxy, r.maxy);
    out.integer(k_minx, r.minx);
    out.integer(k_maxx, r.maxx);
    out.endline();

    out.raw("  ");
    out.string(k_sname, r.sname.view());
    // A template is always on page 1. When pages are numbered afresh, the first saved page becomes
    // 1: with firstpage 5, page 7 is written as 3. Otherwise the score's own page stands.
    int page = r.pagen;
    if (istemplate) page = 1;
    else if (numberpages) page = r.pagen - firstpage + 1;
    out.integer(k_pagen, page);
    out.flag(k_pagebreak, r.pagebreak);
    out.flag(k_endsec, r.endsec);
    out.flag(k_invisible, r.invisible);
    out.integer(k_sbarn, r.sbarn, 0);
    out.flag(k_showbn, r.showbn);
    // Tested on the score's number: stave 0 is the header stave, which a partial save does not
    // contain.
    out.flag(k_sheader, s == 0);
    // ptrack is indexed from -4 to 4, and the nine keys around k_ptrack0 must stand together in
    // Key in the same order.
    for (int i = -4; i <= 4; ++i) out.integer(static_cast<Key>(k_ptrack0 + i), r.ptrack[i], 0);
    out.endline();

    out.raw("  ");
    out.flag(k_join, r.join);
    out.flag(k_bracket, r.bracket);
    out.flag(k_brackdown, r.brackdown);
    out.flag(k_brace, r.brace);
    out.flag(k_sqbrace, r.sqbrace);
    out.flag(k_bthru, r.bthru);
    out.integer(k_midiu, r.midiU, 0);
    // Written only when it differs from midiU, so a missing key means the two are equal.
    if (r.midiD != r.midiU) out.integer(k_midid, r.midiD);
    out.integer(k_quiet, r.quiet, 0);
    out.flag(k_uvol, r.uvol);
    out.integer(k_xpose, r.xpose, 0);
    out.flag(k_ossia, r.ossia);
    out.integer(k_xtnl, r.xtnl, 0);
    out.flag(k_xt2, r.xt2);
    out.integer(k_lines, r.lines, 5);
    out.integer(k_stype, r.stype, 0);
    {
        // At most 12 entries are listed. One entry other than 0 brings in the whole list, zeros
        // included, since position tells which line a number belongs to: 0,0,2,0. A list of zeros
        // is left out.
        const int n = std::min<int>(r.lines, 12);
        bool any = false;
        std::string list;
        for (int i = 0; i < n; ++i) {
            if (i > 0) list += ',';
            list += std::to_string(r.tabp[i]);
            any = any || r.tabp[i] != 0;
        }
        if (any) out.quoted(k_tabp, list);
    }
    out.integer(k_capo, r.capo, 0);
    {
        const std::string map = percmaptext(r.percmap, std::string::npos);
        if (!map.empty()) out.quoted(k_percmap, map);
    }
    out.integer(k_tabsize, r.tabsize, 0);
    out.endline();
    out.endline();

    out.integer(k_size, r.size, 0);
    out.integer(k_nobj, r.nobj);
    out.endline();
    if (verbosefile()) out.endline();
    const int nobj = lastobject(r);
    // Objects are numbered from 1, so entry 0 of the array is not written.
    for (int n = 1; n <= nobj; ++n) writeobject(out, r, s, n);
    objects += r.nobj;
    out.line(" ]");
    out.endline();
}

// The FILEHEADER section: who wrote the file, when and on what.
void writefileheader(Textout &out, const std::string &filename, bool istemplate)
{
    out.line("FILEHEADER");
    out.line(" [");
    // Gives each header key a line of its own, whatever its length.
    auto headerline = [&](auto &&write) {
        write();
        out.endline();
    };
    headerline([&] { out.integer(k_fileversion, scorefileversion); });
    headerline([&] { out.string(k_progname, "Scorevane"); });
    headerline([&] { out.string(k_progver, "8.0.0.0"); });
    headerline([&] { out.string(k_filename, filename); });
    // A template leaves out what describes the user and the machine: here the maker and user
    // level, below the system, memory and screen type.
    if (!istemplate) {
        headerline([&] { out.string(k_maker, makername()); });
        headerline([&] { out.integer(k_userlev, userlevel); });
    }
    headerline([&] { out.string(k_datestamp, datestamp()); });
    if (!istemplate) {
        headerline([&] { out.string(k_osver, windowsversionname()); });
        headerline([&] { out.string(k_memory, memoryline()); });
        headerline([&] { out.string(k_screentype, displaydescription()); });
    }
    headerline([&] { out.integer(k_screenppi, currentscreenppi()); });
    out.line(" ]");
    out.endline();
}

// The SCORE section's own keys: the page, the page numbers and the playing options.
void writescorekeys(Textout &out, const Tscore &score, int count, bool istemplate, bool partial)
{
    const Tscoreoptions &o = score.scoreoptions;
    out.line("SCORE 1 of 1");
    out.line(" [");
    out.raw(" ");
    out.string(k_description, o.description.view());
    out.endline();

    const Tpagesetup &ps = score.pagesetup;
    out.raw(" ");
    // Page measures are saved as whole thousandths, so 8.5 becomes 8500 and anything finer is
    // lost.
    out.integer(k_width, roundeven(ps.width * 1000));
    out.integer(k_height, roundeven(ps.height * 1000));
    out.integer(k_topm, roundeven(ps.topm * 1000));
    out.integer(k_botm, roundeven(ps.botm * 1000));
    out.integer(k_leftm, roundeven(ps.leftm * 1000));
    out.integer(k_rightm, roundeven(ps.rightm * 1000));
    out.integer(k_headm, roundeven(ps.headm * 1000));
    out.integer(k_footm, roundeven(ps.footm * 1000));
    out.integer(k_gutm, roundeven(ps.gutm * 1000), 0);
    out.boolean(k_facing, ps.facing);
    out.boolean(k_landscape, ps.orientation == 1);
    out.endline();

    out.raw(" ");
    out.integer(k_stavesize, roundeven(score.stavescale * 1000));
    out.integer(k_staves, count);
    // The page number of the score's last stave, also in a partial save; 0 when there is no such
    // stave.
    out.integer(k_pages, score.stavecount > 0 && score.staves[score.stavecount] ? score.staves[score.stavecount]->pagen : 0);
    out.integer(k_startpage, o.startpage);
    out.flag(k_withpn, o.withpn);
    // The page number settings are written only while page numbers are shown, so they do not
    // survive saving with the numbers switched off.
    if (o.withpn) {
        out.integer(k_pnpos, o.pnpos);
        out.integer(k_pnstyle, o.pnstyle, 0);
        out.string(k_pnfstyle, fontstyleletters(o.pnfstyle));
        // The reverse of flag: only a false value is written, as N, and a missing key means true.
        if (!o.pnpg1) out.boolean(k_pnpg1, false);
        out.flag(k_pnalt, o.pnalt);
    }
    out.integer(k_playwhat, o.playwhat, 0);
    out.integer(k_instrument, o.patch, 0);
    out.integer(k_neaten1, o.neaten1, 1);
    out.token(k_fullbarrest, durationtoken(o.fullbarrest));
    out.integer(k_spin, o.spin, 0);
    out.boolean(k_natks, score.naturalsinkeychange);
    out.integer(k_spacing, o.spacing, 3);
    out.integer(k_defss, o.defss, 0);
    out.integer(k_lsg, o.lsg, 30);
    out.integer(k_pulse, o.pulse, 3);
    out.boolean(k_preprocess, false);
    out.flag(k_template_, istemplate);
    out.flag(k_partial, partial);
    out.endline();

    out.raw(" ");
    if (o.barnumtype != 0 || o.boxedbarnums || o.barnumfreq != 0) {
        out.integer(k_barnumtype, o.barnumtype, 0);
        out.flag(k_boxedbarnums, o.boxedbarnums);
        out.integer(k_barnumfreq, o.barnumfreq, 0);
    }
    out.integer(k_tempo, o.tempo);
    // The same value as under k_instrument above, but written even when it is 0.
    out.integer(k_patch, o.patch);
    out.integer(k_temperament, o.temperament, 0);
    out.integer(k_proximity, o.proximity, 0);
    out.flag(k_playgracenotes, o.playgracenotes);
    out.flag(k_quartertones, o.quartertones);
    out.integer(k_xtst, o.xtst, 0);
    out.endline();
}

} // namespace

// Brings the score in memory into line with what the file will hold: beam ends that would not be
// written are cleared in the saved staves, and font 0 is settled. Run it before writing; the
// changes stay in the score.
void preparescoreforsaving(Tscore &score, int first, int last)
{
    const Tsavedrange range = savedrange(score, first, last);
    for (int s = range.first; s <= range.last; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        for (int n = 1; n <= lastobject(r); ++n) {
            Tobjectrecord &o = r.objects[n];
            if (o.typ != oknote || keptbeampoint(r, o)) continue;
            // With fbx at 0, keptbeampoint is false from now on wherever the note moves, so a
            // dropped beam end cannot come back.
            o.note.fbx = 0;
            o.note.fby = 0;
        }
    }
    score.scorefonts[0] = scorefontzero(score);
}

namespace {

// Room for the whole text at once: a large score's text grown step by step
// is copied into fresh memory at every step. Room never written costs nothing.
size_t textroom(const Tscore &score, const Tsavedrange &range)
{
    // An estimate, not a limit: a single stave with 100 objects gives 4096 + 1024 + 16000 = 21120
    // characters. A longer text still fits, as the string grows.
    size_t room = 4096;
    for (int s = range.first; s <= range.last; ++s)
        if (score.staves[s]) room += 1024 + static_cast<size_t>(std::max(0, lastobject(*score.staves[s]))) * 160;
    return room;
}

// Writes the whole text in file order. The range must come from savedrange, since the staves are
// indexed by it without further checks.
void writescore(Textout &out, const Tscore &score, const std::string &filename, const Tsavedrange &range,
                const Tsavescope &scope)
{
    const bool istemplate = scope.istemplate, numberpagesfromfirst = scope.numberpagesfromfirst;
    const int fontcount = scope.fontcount;
    const int first = range.first, last = range.last;
    const bool partial = range.partial;
    // Stave 0 is not counted: a whole score 0..10 gives 10, a partial range 3..7 gives 5.
    const int count = first == 0 ? last - first : last - first + 1;
    out.line(scorefiletagline);
    out.endline();
    writefileheader(out, filename, istemplate);

    writescorekeys(out, score, count, istemplate, partial);

    // Only named groups are written: an empty block would end the fonts early.
    const std::bitset<256> used = usedgroupnumbers(score, 1, score.stavecount);
    std::vector<int> groups;
    // Groups are picked by number from 130 to 255, in rising order, out of those used anywhere in
    // the score, even for a partial save.
    for (int g = 130; g <= 255; ++g)
        if (used.test(static_cast<size_t>(g)) && !score.stavegroups[g].name.empty()) groups.push_back(g);

    uint8_t nfonts = 0;
    std::array<uint8_t, 256> fontnumbers{};
    std::array<uint8_t, 256> fontof{}; // the score's font that each written number is
    // Starts with every number standing for itself, which is what holds when the fonts are not
    // renumbered.
    for (int i = 0; i <= 255; ++i) fontof[size_t(i)] = uint8_t(i);
    // A negative fontcount asks for the used fonts to be numbered afresh. fontnumbers leads from
    // the score's number to the written one and fontof back: if font 7 gets number 2,
    // fontnumbers[7] is 2 and fontof[2] is 7. Entries of 0 got no number and are passed over.
    if (fontcount < 0 && score.stavecount > 0) {
        fontnumbers = compactfontnumbers(score, nfonts);
        for (int j = 1; j <= 255; ++j)
            if (fontnumbers[size_t(j)]) fontof[fontnumbers[size_t(j)]] = uint8_t(j);
    } else {
        // The caller's count is held within 0..255. A negative one reaches this branch only when
        // the score has no staves, and then just font 0 is written.
        nfonts = static_cast<uint8_t>(std::min(std::max(fontcount, 0), 255));
    }
    // Sets the shared map for the rest of this function and clears it on every way out, exceptions
    // included. It is declared after fontnumbers and so goes first, leaving no pointer to a dead
    // array.
    struct Numbering {
        explicit Numbering(const std::array<uint8_t, 256> *map) { writtenfonts = map; }
        ~Numbering() { writtenfonts = nullptr; }
    } numbering(fontcount < 0 && score.stavecount > 0 ? &fontnumbers : nullptr);

    out.raw(" ");
    out.integer(k_ngroups, static_cast<int64_t>(groups.size()), 0);
    out.raw(" ");
    out.integer(k_nfonts, nfonts);
    out.endline();

    if (!groups.empty()) {
        out.endline();
        out.line(" [");
        for (int g : groups) {
            out.line("  GROUP " + std::to_string(g));
            out.raw("   [");
            out.integer(k_groupnum, g);
            out.raw(" ");
            out.string(k_groupdata, groupdatatext(score.stavegroups[g]));
            out.statement("]");
            out.endline();
        }
        out.line(" ]");
        out.endline();
    }

    // Font 0 is written as saving makes it, whatever the table holds now.
    const Tscorefont fontzero = scorefontzero(score);
    out.line(" [");
    // Both ends are included: nfonts counts the fonts after font 0, so a count of 2 writes three
    // entries.
    for (int i = 0; i <= nfonts; ++i) {
        out.line("  FONT " + std::to_string(i) + " of " + std::to_string(nfonts));
        const size_t number = fontof[static_cast<size_t>(i)];
        const Tscorefont &f = number == 0 ? fontzero : score.scorefonts[number];
        out.raw("   [");
        out.string(k_fname, f.name);
        out.integer(k_fsize, f.size);
        out.string(k_fstyle, fontstyleletters(f.style));
        out.integer(k_fcharset, f.charset, 1);
        out.statement(" ]");
        out.endline();
    }
    out.line(" ]");

    int64_t objects = 0;
    // The page that becomes page 1 when numberpagesfromfirst is set.
    const int firstpage = score.staves[first] ? score.staves[first]->pagen : 1;
    for (int s = first; s <= last; ++s) {
        if (!score.staves[s]) continue;
        // A whole score keeps its numbers, with the header stave as 0. In a partial range 3..7,
        // stave 3 becomes 1 and stave 7 becomes 5.
        const int k = first == 0 ? s : s - first + 1;
        writestave(out, *score.staves[s], s, k, count, firstpage, istemplate, numberpagesfromfirst, objects);
    }
    out.endline();
    // Names the staves by their numbers in the score, not by those given in the file.
    out.line("{Total " + std::to_string(objects) + " objects on staves " + std::to_string(first) + "-" +
             std::to_string(last) + "}");
}

} // namespace

// Starts at stave 0, as savedrange takes a range without the header stave for a partial one.
Tsavescope Tsavescope::whole(const Tscore &score) { return {0, score.stavecount}; }

// Gives the plain text in one string. With no sink set, every line stays in buf.
std::string writescoretext(const Tscore &score, const std::string &filename, const Tsavescope &scope)
{
    const Tsavedrange range = savedrange(score, scope.first, scope.last);
    Textout out;
    out.buf.reserve(textroom(score, range));
    writescore(out, score, filename, range, scope);
    // buf is a member of a local object, so without the move the whole text would be copied.
    return std::move(out.buf);
}

// Hands the scrambled text to put piece by piece. False means that put refused a piece or the
// scrambler gave up; pieces already handed over are not taken back, so the caller must discard
// them. The score is still walked to its end after a failure, but nothing more is sent.
bool writescorebytes(const Tscore &score, const std::string &filename, const Tsavescope &scope, int32_t key,
                     const Tbytesink &put, size_t block)
{
    const Tsavedrange range = savedrange(score, scope.first, scope.last);
    // Four characters of a line take five scrambled; short lines take more.
    const size_t room = std::min(textroom(score, range), block);
    // For a room of 8000 this reserves 10000 + 1000 + 512 = 11512 characters, where the eighth
    // covers the short lines.
    Tlinescrambler scrambler(key, room / 4 * 5 + room / 8 + 512);
    Textout out;
    // Enough for the current line, which is all that buf holds once a sink is set.
    out.buf.reserve(1024);
    out.sink = &scrambler;
    out.put = &put;
    out.block = block;
    writescore(out, score, filename, range, scope);
    return out.finish();
}

std::string writescorebytes(const Tscore &score, const std::string &filename, const Tsavescope &scope, int32_t key)
{
    std::string bytes;
    const Tbytesink append = [&](std::string_view piece) {
        bytes += piece;
        return true;
    };
    // No text reaches a block of SIZE_MAX, so everything comes from finish in one piece. append
    // never refuses, so an empty result means that the scrambling failed.
    if (!writescorebytes(score, filename, scope, key, append, SIZE_MAX)) return std::string();
    return bytes;
}

std::string writepreparedscoretext(Tscore &score, const std::string &filename, const Tsavescope &scope)
{
    preparescoreforsaving(score, scope.first, scope.last);
    return writescoretext(score, filename, scope);
}

// Writes the plain text to disk and throws std::system_error if the file cannot be created,
// written or closed.
void writescorefile(const Tscore &score, const std::string &filename, const Tsavescope &scope)
{
    // The text is complete before the file is opened, so an exception while building it leaves an
    // existing file as it was; opening it empties it.
    const std::string text = writescoretext(score, filename, scope);
    const int fd = ::open(filename.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + filename);
    const char *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal arrived before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            // Kept aside because close may overwrite errno before the exception is made.
            const int e = errno;
            ::close(fd);
            throw std::system_error(e, std::generic_category(), "cannot write " + filename);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Some file systems report a failed write only on closing, so this result counts as well.
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), "cannot write " + filename);
}

// Unlike writescorefile it alters the score first, and those changes remain even if writing the
// file then throws.
void writepreparedscorefile(Tscore &score, const std::string &filename, const Tsavescope &scope)
{
    preparescoreforsaving(score, scope.first, scope.last);
    writescorefile(score, filename, scope);
}

} // namespace sv
