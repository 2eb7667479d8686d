#include "documents/readwrite_fields.h"
#include "documents/readwrite_tokens.h"

#include "operations/lyrictexts.h"

#include <cstring>
#include <memory>

namespace sv {

using namespace tagged;

namespace {

// What a kind's object holds when only its kind has been given; that of
// kind Nothing is the cleared object. Objects are set by copying these in,
// which costs a few vector moves where clearing them costs a string store.
const std::array<Tobjectrecord, objectkindcount> kindrecords = [] {
    std::array<Tobjectrecord, objectkindcount> records;
    for (int kind = 0; kind < objectkindcount; ++kind) initobjectkind(records[size_t(kind)], uint8_t(kind));
    return records;
}();

inline void setobject(Tobjectrecord &o, int kind)
{
    std::memcpy(static_cast<void *>(&o), &kindrecords[size_t(kind)], sizeof o);
}

// A stave read in place keeps its old objects until each slot is first
// written, and loses those not written when the stave's keys end: no slot
// is cleared only to be written over.
struct Staverewrite {
    Tobjectslots &slots;
    int stale;          // slots below this may hold the old stave's objects
    Tobjectset written;
    explicit Staverewrite(Tobjectslots &s) : slots(s), stale(s.used()) {}
    Staverewrite(const Staverewrite &) = delete;
    Staverewrite &operator=(const Staverewrite &) = delete;
    ~Staverewrite() { slots.settle(written); }
};

// Whether a key leaves an object fresh: see readobjectline.
constexpr bool keepsfresh(Key key)
{
    return unsigned(key - k_x) <= unsigned(k_typ - k_x) || key == k_sy;
}

// The token [start, end) of the pending line as a word for findpadded:
// unquoted, no bracket, and its first eight bytes readable.
[[gnu::always_inline]] inline bool paddedword(const Linecursor &c, size_t start, size_t end)
{
    const char *const w = c.d + start;
    return *w != '"' && !(end - start == 1 && (*w == '[' || *w == ']')) && w + sizeof(uint64_t) <= c.readable;
}

// Sets a fresh object's kind: see readobjectline.
[[gnu::always_inline]] inline void setfreshkind(Tobjectrecord &o, int kind)
{
    const Tobjectrecord &k = kindrecords[size_t(kind < 0 ? 0 : kind)];
    o.typ = k.typ;
    std::memcpy(o.payload, k.payload, sizeof o.payload);
}

// The keys of an object that follow in the pending line with their values,
// when a value is a plain decimal or a word going straight into a field,
// or the kind of a fresh object: read here as the token path reads them,
// without making tokens. Stops at anything else, which the token path then
// reads.
[[gnu::always_inline]] inline void readplainkeys(Linecursor &c, Tobjectrecord &o, bool &fresh, bool &cpatch2seen)
{
    if (!c.inplace) return;
    const char *const d = c.d;
    const uint32_t first = c.taken, count = c.count;
    uint8_t kind = o.typ;
    bool stillfresh = fresh;
    uint32_t k = first;
    while (k + 1 < count) {
        const size_t start = c.starts[k], end = c.ends[k];
        if (d + start + sizeof(uint64_t) > c.readable || (end < c.n && d[end] == ';')) break;
        const Key key = findkeypadded(d + start, end - start);
        const Objectfield &field = objectfields.key[key];
        if (!field.fits(kind)) break;
        const size_t vstart = c.starts[k + 1], vend = c.ends[k + 1];
        int32_t value;
        if (field.value == Fieldvalue::number) {
            if (!plaindecimal(d, vstart, vend, value)) break;
        } else if (field.value == Fieldvalue::duration && paddedword(c, vstart, vend)) {
            value = durationtable.findpadded(d + vstart, vend - vstart);
            if (value < 0) value = 3;
        } else if (key == k_typ && stillfresh && paddedword(c, vstart, vend)) {
            setfreshkind(o, objectkindtable.findpadded(d + vstart, vend - vstart));
            kind = o.typ;
            cpatch2seen = false;
            k += 2;
            continue;
        } else {
            break;
        }
        stillfresh = stillfresh && keepsfresh(key);
        setfield(o, field, value);
        k += 2;
    }
    if (k == first) return;
    c.taken = k;
    c.pos = c.ends[k - 1];
    fresh = stillfresh;
}

void readobjectline(Linecursor &c, Tstaverecord &stave, bool skipobject0, Staverewrite *rewrite)
{
    Token t;
    int32_t n;
    if (!c.shortdecimal(n)) {
        t = c.next();
        if (!parseint(t.text, n)) c.incomplete();
    }
    if (n < 0 || n >= objectslots) c.incomplete();
    skipopening(c);
    if (n == 0 && skipobject0) {
        skipto(c, "]");
        return;
    }
    Tobjectrecord &o = stave.objects[n];
    // A cleared stave prepares slots 1..maxobjects only; the others start
    // empty here, so absent keys read as their defaults there too.
    const bool outside = n == 0 || n > maxobjects;
    // Fresh: every field as initobjectkind leaves it but x, y, sy and gaset,
    // so a kind needs no clearing of the rest.
    bool fresh = outside;
    if (rewrite && !rewrite->written[size_t(n)]) {
        rewrite->written.set(size_t(n));
        if (n < rewrite->stale && !outside) setobject(o, oknothing);
        fresh = true;
    }
    if (outside) setobject(o, oknothing);
    bool cpatch2seen = false;
    for (;;) {
        readplainkeys(c, o, fresh, cpatch2seen);
        t = c.next();
        if (t.is(']')) break;
        const Key key = keyof(c, t);
        const Objectfield &field = objectfields.key[key];
        if (!field.fits(o.typ)) {
            skipvalue(c, t);
            continue;
        }
        fresh = fresh && keepsfresh(key);
        if (field.value != Fieldvalue::own) {
            setfield(o, field,
                     field.value == Fieldvalue::number    ? intvalue(c, t, field.fallback)
                     : field.value == Fieldvalue::boolean ? int32_t(boolvalue(c, t))
                                                          : int32_t(durationvalue(c, t)));
            continue;
        }
        switch (key) {
        case k_typ: {
            const int kind = wordvalue(c, t, objectkindtable);
            if (fresh) {
                setfreshkind(o, kind);
                cpatch2seen = false;
                break;
            }
            const int16_t x = o.x;
            const int32_t y = o.y;
            const uint8_t sy = o.sy, gaset = o.gaset;
            setobject(o, kind < 0 ? 0 : kind);
            o.x = x;
            o.y = y;
            o.sy = sy;
            o.gaset = gaset;
            cpatch2seen = false;
            break;
        }
        case k_tal: case k_fal: o.tal = alignmentvalue(c, t); break;
        case k_clef: o.clef.clef = clefvalue(c, t); break;
        case k_dm: o.note.dm = fractionvalue(c, t); break;
        case k_flatt: if (boolvalue(c, t)) o.note.tieatt |= tieflat; break;
        case k_dottie: if (boolvalue(c, t)) o.note.tieatt |= tiedotted; break;
        case k_invtie: if (boolvalue(c, t)) o.note.tieatt |= tieinvisible; break;
        case k_lglobal: setflagbit(o.line.lflags, boolvalue(c, t)); break;
        case k_pedpts: readpedpoints(c, t, o.line); break;
        case k_cglobal: setflagbit(o.curve.cflags, boolvalue(c, t)); break;
        case k_oglobal: setflagbit(o.gaset, boolvalue(c, t)); break;
        case k_text: o.text.text = stringvalue(c, t); break;
        case k_font: readfontnumber(c, t, o.text.font); break;
        case k_fstr: o.ftext.fstr = stringvalue(c, t); break;
        case k_ffnt: readfontnumber(c, t, o.ftext.ffnt); break;
        case k_hglobal: setflagbit(o.gaset, boolvalue(c, t)); break;
        case k_dglobal: setflagbit(o.draw.dflags, boolvalue(c, t)); break;
        case k_trel: if (boolvalue(c, t)) o.tempo.tetyp = 1; break;
        case k_cpatch2:
            o.patch.cpatch2 = intvalue(c, t, 0);
            cpatch2seen = true;
            break;
        default: skipvalue(c, t); break;
        }
    }
    if (o.typ == okpatch && !cpatch2seen) o.patch.cpatch2 = o.patch.cpatch1;
}

void readstavekeys(Linecursor &c, Tstaverecord &r, bool skipobject0, Staverewrite &rewrite)
{
    skipto(c, "[");
    for (;;) {
        const Token t = c.next();
        if (t.is(']')) return;
        // Most lines of a stave are objects, the key spelt as the writer
        // spells it: known without a search.
        const Key key = !t.quoted && t.text == "Object" ? k_object : keyof(c, t);
        switch (key) {
        case k_sy: r.sy = intvalue(c, t, INT32_MAX); break;
        case k_miny: r.miny = intvalue(c, t, INT32_MAX); break;
        case k_maxy: r.maxy = intvalue(c, t, INT32_MAX); break;
        case k_minx: r.minx = static_cast<int16_t>(intvalue(c, t, INT32_MAX)); break;
        case k_maxx: r.maxx = static_cast<int16_t>(intvalue(c, t, INT32_MAX)); break;
        case k_sname: r.sname = stringvalue(c, t); break;
        case k_pagen: {
            const uint16_t page = static_cast<uint16_t>(intvalue(c, t, 1));
            r.pagen = page == 0 ? 1 : page;
            break;
        }
        case k_pagebreak: r.pagebreak = boolvalue(c, t); break;
        case k_endsec: r.endsec = boolvalue(c, t); break;
        case k_invisible: r.invisible = boolvalue(c, t); break;
        case k_sbarn: r.sbarn = static_cast<uint16_t>(intvalue(c, t, 0)); break;
        case k_showbn: r.showbn = boolvalue(c, t); break;
        case k_ptrack_4: case k_ptrack_3: case k_ptrack_2: case k_ptrack_1: case k_ptrack0:
        case k_ptrack1: case k_ptrack2: case k_ptrack3: case k_ptrack4:
            r.ptrack[key - k_ptrack0] = static_cast<uint8_t>(intvalue(c, t, 0));
            break;
        case k_join: r.join = boolvalue(c, t); break;
        case k_bracket: r.bracket = boolvalue(c, t); break;
        case k_brackdown: r.brackdown = boolvalue(c, t); break;
        case k_brace: r.brace = boolvalue(c, t); break;
        case k_sqbrace: r.sqbrace = boolvalue(c, t); break;
        case k_bthru: r.bthru = boolvalue(c, t); break;
        case k_midiu:
            r.midiU = static_cast<uint8_t>(intvalue(c, t, 0));
            if (r.midiD == 0) r.midiD = r.midiU;
            break;
        case k_midid: r.midiD = static_cast<uint8_t>(intvalue(c, t, r.midiU)); break;
        case k_quiet: r.quiet = intvalue(c, t, 0); break;
        case k_uvol: r.uvol = boolvalue(c, t); break;
        case k_xpose: r.xpose = static_cast<int8_t>(intvalue(c, t, 0)); break;
        case k_ossia: r.ossia = boolvalue(c, t); break;
        case k_xtnl: r.xtnl = static_cast<int8_t>(intvalue(c, t, INT32_MAX)); break;
        case k_xt2: r.xt2 = boolvalue(c, t); break;
        case k_lines: r.lines = static_cast<uint8_t>(intvalue(c, t, 5)); break;
        case k_stype: r.stype = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_tabp: parsetabpitches(rawvalue(c, t), r); break;
        case k_capo: r.capo = static_cast<int8_t>(intvalue(c, t, 0)); break;
        case k_percmap: parsepercmaptext(rawvalue(c, t), r.percmap); break;
        case k_tabsize: r.tabsize = static_cast<int8_t>(intvalue(c, t, 0)); break;
        case k_size: r.size = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_nobj:
            r.nobj = static_cast<uint8_t>(checkedvalue(c, t, 0, objectslots - 1));
            r.objects.reserve(r.nobj + 1);
            break;
        case k_startpage: c.reader.context.options->startpage = static_cast<uint16_t>(intvalue(c, t, 1)); break;
        case k_object: readobjectline(c, r, skipobject0, &rewrite); break;
        default: skipvalue(c, t); break;
        }
    }
}

} // namespace

void readobjectline(Tscoretext &text, Tstaverecord &stave, bool skipobject0)
{
    Linecursor c(text.reader());
    readobjectline(c, stave, skipobject0, nullptr);
}

void readstavesection(Tscoretext &text, uint16_t &count, int staveoffset, int fontbase, bool skipstave0,
                      bool partial)
{
    (void)fontbase;
    Reader &reader = text.reader();
    Readcontext &context = reader.context;
    const int first = partial ? 1 : 0;
    // A stave read and thrown away.
    std::unique_ptr<Tstaverecord> scratch;
    Linecursor c(reader);
    for (int k = first; k <= count; ++k) {
        skipto(c, "stave");
        const Token t = c.next();
        int32_t number;
        // A section out of order means staves are missing: the score is not whole.
        if (!parseint(t.text, number) || number != k) c.incomplete();
        // A stave the table already holds is read in place: a file that
        // fails part way is refused as a whole, so nothing needs the old
        // record, and a large score is read without reallocating it.
        const bool thrownaway = skipstave0 && k == 0;
        std::unique_ptr<Tstaverecord> &slot = thrownaway ? scratch : reader.score.staves[k + staveoffset];
        if (slot) initstavefields(*slot);
        else slot = newstaverecord();
        slot->lines = 5;
        {
            Staverewrite rewrite(slot->objects);
            readstavekeys(c, *slot, partial || thrownaway, rewrite);
        }
        if (thrownaway) continue;
        context.lastcomplete = k + staveoffset;
        if (context.convertsimpletexts && k + staveoffset >= 1) {
            convertsimpletexts(*slot);
            // Scores older than version 600 stored extenders unmeasured.
            if (context.fileversion < 600) updatelyricextenders(*slot, reader.score.scorefonts);
        }
    }
}

} // namespace sv
