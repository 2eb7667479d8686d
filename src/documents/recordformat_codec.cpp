// Byte codecs of the record format: notes, objects and stave records.
#include "documents/recordformat.h"
#include "documents/recordbytes.h"

#include "model/common.h"
#include "model/objects.h"
#include "services/library1.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sv {

// ---------------------------------------------------------------- notes

void packattributebits(const Tnotedata &n, Tpackedattributes &a)
{
    a.fill(0);
    a[0] = n.d;
    // The pitch byte holds a signed value in two's complement, so -3 is stored as 253 and the
    // int8_t cast in unpackattributebits brings -3 back.
    a[1] = uint8_t(n.p);
    // Two bits each for dots and stem, six for each byte of the tuplet
    // ratio; every value is masked so that none reaches a neighbour.
    a[2] = uint8_t((n.dots & 3) | ((n.dm >> 8) & 63) << 2);
    // The tuplet ratio keeps the low six bits of each of its two bytes. With dm 0x0302, dots 1 and
    // s 0, a[2] becomes 3 << 2 | 1 = 13 and a[3] becomes 2 << 2 = 8.
    a[3] = uint8_t((n.s & 3) | (n.dm & 63) << 2);
    a[4] = n.b_lf;
    a[5] = n.b_rt;
    // Bit 0 is the rest, bits 2 to 4 are tbars, and bits 1 and 6 stand for the note sizes 1 and 5.
    // Any other size leaves both size bits clear and is read back as the default of Tnotedata. The
    // cue flag is not written; the reader derives it from size 1.
    uint8_t a6 = n.rest ? 1 : 0;
    if (n.nsize == 1) a6 |= 2;
    a6 |= uint8_t((n.tbars & 7) << 2);
    if (n.btrem) a6 |= 32;
    if (n.nsize == 5) a6 |= 64;
    if (n.xautosh) a6 |= 128;
    a[6] = a6;
    // Staccato takes bits 0 to 2 of byte 7 and emphasis bits 3 to 6, which leaves bit 7 for white.
    // For example, stac 3 with emp 5 gives 5 | 16 | 64 = 85. These tables and the two switches in
    // unpackattributebits must change together.
    static constexpr uint8_t staccode[5] = {0, 1, 2, 5, 6};
    static constexpr uint8_t empcode[7] = {0, 8, 16, 32, 8 | 64, 16 | 64, 32 | 64};
    // A value above the table's last index is written as 0, which keeps the lookup within the
    // table; emphasis is handled in the same way.
    uint8_t a7 = n.stac <= 4 ? staccode[n.stac] : 0;
    if (n.emp <= 6) a7 |= empcode[n.emp];
    if (n.white) a7 |= 128;
    a[7] = a7;
    a[8] = uint8_t((n.b_bdn ? 1 : 0) | (n.b_bup ? 2 : 0) | (n.bodn ? 4 : 0) | (n.boup ? 8 : 0) |
                   (n.strem ? 16 : 0) | (n.singleb ? 32 : 0) | (n.flatb ? 64 : 0));
    a[9] = n.t_lf;
    a[10] = n.t_rt;
    a[11] = n.t_ov ? 1 : 0;
    a[12] = n.head;
    a[13] = uint8_t(n.linc);
}

// Decodes any 14 bytes without failing: staccato and emphasis codes it does not know become 0. The
// note is reset first, so fields that have no place in the format hold their defaults, and the
// stem fix runs last because it works on the decoded note.
void unpackattributebits(const Tpackedattributes &a, Tnotedata &n)
{
    n = Tnotedata{};
    n.d = a[0];
    n.p = int8_t(a[1]);
    n.dots = a[2] & 3;
    // Rejoins the two six-bit halves: a[2] = 13 and a[3] = 8 give 3 << 8 | 2 = 0x0302, while the
    // low two bits of each byte are dots and stem.
    n.dm = uint16_t((a[2] >> 2) << 8 | (a[3] >> 2));
    n.s = a[3] & 3;
    n.b_lf = a[4];
    n.b_rt = a[5];
    n.rest = a[6] & 1;
    // Size 1 implies a cue note. Should bit 6 be set as well, the later test makes the size 5 but
    // leaves cue true.
    if (a[6] & 2) {
        n.nsize = 1;
        n.cue = true;
    }
    n.tbars = (a[6] >> 2) & 7;
    n.btrem = a[6] & 32;
    if (a[6] & 64) n.nsize = 5;
    n.xautosh = a[6] & 128;
    switch (a[7] & 7) {
    case 1: n.stac = 1; break;
    case 2: n.stac = 2; break;
    case 5: n.stac = 3; break;
    case 6: n.stac = 4; break;
    default: n.stac = 0; break;
    }
    // After the shift, the values 1, 2 and 4 are the plain emphases and an added 8 selects their
    // second forms. Byte 85 gives (85 >> 3) & 15 = 10 = 2 | 8, hence emphasis 5.
    switch ((a[7] >> 3) & 15) {
    case 1: n.emp = 1; break;
    case 2: n.emp = 2; break;
    case 4: n.emp = 3; break;
    case 1 | 8: n.emp = 4; break;
    case 2 | 8: n.emp = 5; break;
    case 4 | 8: n.emp = 6; break;
    default: n.emp = 0; break;
    }
    n.white = a[7] & 128;
    n.b_bdn = a[8] & 1;
    n.b_bup = a[8] & 2;
    n.bodn = a[8] & 4;
    n.boup = a[8] & 8;
    n.strem = a[8] & 16;
    n.singleb = a[8] & 32;
    n.flatb = a[8] & 64;
    n.t_lf = a[9];
    n.t_rt = a[10];
    n.t_ov = a[11] != 0;
    n.head = a[12];
    n.linc = int8_t(a[13]);
    fixstemdirection(n);
}

// In the early layout, bytes 7 and 8 each held a whole number for emphasis and staccato. Both are
// saved before byte 7 is overwritten. Emphasis 1 with staccato 2 becomes 8 + 2 = 10, which
// unpackattributebits reads as emp 1 and stac 2; other old values become 0.
void convertearlynotebits(Tpackedattributes &a)
{
    const uint8_t oldemphasis = a[7];
    const uint8_t oldstaccato = a[8];
    // Of byte 6 just the rest bit is kept, since the current layout would read the other bits as
    // size, tremolo and shift flags.
    a[6] &= 1;
    a[7] = uint8_t((oldemphasis == 1 ? 8 : 0) + (oldstaccato == 1 ? 1 : oldstaccato == 2 ? 2 : 0));
    a[8] = 0;
    // Bits 2 to 7 now belong to the tuplet ratio, so a byte above 3 would decode as part of one.
    // The whole byte is cleared, which also sets the dots to 0.
    if (a[2] > 3) a[2] = 0;
}

// -------------------------------------------------------------- objects

namespace {

// A text of at most max characters: the stored length is clipped to what
// the field holds, so a damaged length byte never reads past the record.
std::string_view takechars(const uint8_t *p, uint8_t length, size_t max)
{
    return std::string_view(reinterpret_cast<const char *>(p), std::min<size_t>(length, max));
}

// Returns the number of characters stored, which the callers write as the length byte in front of
// them. Longer text is cut at max and no terminator is added.
size_t putchars(uint8_t *p, std::string_view text, size_t max)
{
    const size_t n = std::min(text.size(), max);
    std::copy_n(text.begin(), n, p);
    return n;
}

// A stave-name object keeps its name as a short text of 13 characters in the
// first payload bytes (length byte, then the characters).
std::string_view stavenametext(const Tobjectrecord &o)
{
    return takechars(&o.payload[1], o.payload[0], 13);
}

// Clears the length byte and all 13 character places first, so nothing of a longer earlier name
// stays behind. For the same reason name must not point into this object's own payload.
void setstavenametext(Tobjectrecord &o, std::string_view name)
{
    std::fill_n(o.payload, 14, 0);
    o.payload[0] = uint8_t(putchars(&o.payload[1], name, 13));
}

} // namespace

// Bytes 0 to 5 hold x, y, sy and the kind, and the 14 bytes after them the body, whose layout
// depends on the kind. The array is zeroed first, so body bytes that a kind does not use are 0.
// Each case must mirror the one in unpackcompactobject, offset for offset.
void packcompactobject(const Tobjectrecord &o, Tpackedobject &b)
{
    b.fill(0);
    put16(&b[0], uint16_t(o.x));
    put16(&b[2], uint16_t(o.y));
    b[4] = o.sy;
    b[5] = o.typ;
    // Body byte i holds byte i of the payload as the format lays it out
    // (fields packed in declared order, no padding).
    uint8_t *p = &b[6];
    switch (o.typ) {
    case okclef:
        p[0] = o.clef.clef;
        p[1] = o.clef.csize;
        p[2] = o.clef.up8;
        p[3] = o.clef.dn8;
        p[4] = o.clef.cspare;
        break;
    case okkeysig:
        p[0] = uint8_t(o.keysig.ks);
        p[1] = o.keysig.nat;
        p[2] = o.payload[2];  // the key record's third byte
        break;
    case okarpeggiando:
        p[0] = uint8_t(o.arpeggio.ntw);
        p[1] = o.arpeggio.aup;
        p[2] = o.arpeggio.adn;
        break;
    case oktimesig:
        p[0] = o.timesig.top;
        p[1] = o.timesig.bot;
        p[2] = o.timesig.fig1;
        p[3] = o.timesig.spec;
        break;
    case oktie:
        p[0] = o.tie.tleft;
        p[1] = o.tie.tright;
        break;
    case okcommontime:
    case okdynamic:
        p[0] = o.payload[0];
        break;
    case okbarline:
        p[0] = o.barline.btyp;
        p[1] = o.barline.bind;
        put16(&p[2], o.barline.fbn);
        put16(&p[4], o.barline.bn);
        p[6] = o.barline.show;
        break;
    case oknote: {
        Tpackedattributes a;
        packattributebits(o.note, a);
        std::copy(a.begin(), a.end(), p);
        break;
    }
    case okaccidental:
        p[0] = uint8_t(o.acc.ap);
        p[1] = uint8_t(o.acc.atyp);
        p[2] = o.acc.asz;
        p[3] = o.acc.abrk;
        // The four bytes at 4 to 7 are followed by one flag byte, so the pitch starts at the odd
        // offset 9. It is stored as the float's bit pattern, which reads back exactly.
        put32(&p[4], uint32_t(o.acc.datx));
        p[8] = o.acc.auser;
        put32(&p[9], std::bit_cast<uint32_t>(o.acc.accpitch));
        break;
    case okoldtext:
    case okslur:
        // These kinds are carried as raw payload, so their body is the same 14 bytes in memory and
        // in the file.
        std::copy_n(o.payload, 14, p);
        break;
    case okcurve:
        p[0] = o.curve.cdep;
        p[1] = o.curve.c_rt;
        p[2] = o.curve.c_lf;
        put16(&p[3], uint16_t(o.curve.cminy));
        put16(&p[5], uint16_t(o.curve.cmaxy));
        p[7] = o.curve.catt;
        p[8] = o.curve.cflags;
        p[9] = uint8_t(o.curve.cgrad);
        put16(&p[10], o.curve.cid);
        p[12] = o.curve.cfirst;
        p[13] = o.curve.cmark;
        break;
    case okline:
        put16(&p[0], uint16_t(o.line.relx));
        put16(&p[2], uint16_t(o.line.rely));
        p[4] = o.line.ldep;
        p[5] = o.line.ltyp;
        p[6] = o.line.seg;
        p[7] = o.line.gap;
        p[8] = o.line.leg;
        p[9] = o.line.legdir;
        p[10] = o.line.wend;
        p[11] = o.line.lflags;
        p[12] = o.line.arrowtype;
        break;
    case oksymbol:
        p[0] = o.symbol.rot;
        p[1] = o.symbol.rep;
        put16(&p[2], uint16_t(o.symbol.repx));
        put16(&p[4], uint16_t(o.symbol.repy));
        // The spare value sits at body bytes 7 and 8; byte 6 stays 0 and is passed over by the
        // reader too.
        put16(&p[7], o.spare);
        break;
    case oktext:
    case okheadertext:
    case okfootertext:
        p[0] = o.text.font;
        p[1] = o.text.link;
        p[2] = o.text.tatt;
        p[3] = uint8_t(putchars(&p[4], o.text.text.view(), 10));
        // Three attribute bytes, the length and ten characters fill the 14-byte body exactly, so a
        // longer text is cut to its first ten characters.
        break;
    case okhairpin:
        put16(&p[0], uint16_t(o.hairpin.hwid));
        put16(&p[2], uint16_t(o.hairpin.high));
        p[4] = o.hairpin.deep;
        break;
    case okdrawobject:
        p[0] = o.draw.solid;
        p[1] = o.draw.dwhite;
        p[2] = o.draw.dflags;
        p[3] = o.draw.dtyp;
        put16(&p[4], uint16_t(o.draw.p1x));
        put16(&p[6], uint16_t(o.draw.p1y));
        break;
    case okstavename:
        // The name is a short text of 13 characters at the start of the payload.
        p[0] = uint8_t(putchars(&p[1], stavenametext(o), 13));
        break;
    // Kinds without a body in this format: just position, sy and kind are kept.
    case okother: case oknothing: case okfulltext: case okarc: case oktempo: case okhairpinend: case okpatch:
    case okothersym:
        break;
    }
}

// The whole record is cleared before decoding, so nothing from an earlier use of the slot shows
// through and fields absent from the format are 0 unless a case sets them. The kind byte is cast
// unchecked; readrecordscore drops kinds from objectkindcount upwards before it calls this.
void unpackcompactobject(const Tpackedobject &b, Tobjectrecord &o)
{
    std::memset(static_cast<void *>(&o), 0, sizeof o);
    o.x = int16_t(get16(&b[0]));
    o.y = int16_t(get16(&b[2]));
    o.sy = b[4];
    o.typ = static_cast<Tobjectkind>(b[5]);
    const uint8_t *p = &b[6];
    switch (o.typ) {
    case okclef:
        o.clef.clef = p[0];
        o.clef.csize = p[1];
        // Flag bytes count as true for any nonzero value, so a byte such as 255 still yields a
        // proper bool.
        o.clef.up8 = p[2] != 0;
        o.clef.dn8 = p[3] != 0;
        o.clef.cspare = p[4];
        break;
    case okkeysig:
        o.keysig.ks = int8_t(p[0]);
        o.keysig.nat = p[1] != 0;
        o.payload[2] = p[2];
        break;
    case okarpeggiando:
        o.arpeggio.ntw = int8_t(p[0]);
        o.arpeggio.aup = p[1] != 0;
        o.arpeggio.adn = p[2] != 0;
        break;
    case oktimesig:
        o.timesig.top = p[0];
        o.timesig.bot = p[1];
        o.timesig.fig1 = p[2] != 0;
        o.timesig.spec = p[3];
        break;
    case oktie:
        o.tie.tleft = p[0];
        o.tie.tright = p[1];
        break;
    case okcommontime:
    case okdynamic:
        o.payload[0] = p[0];
        break;
    case okbarline:
        o.barline.btyp = p[0];
        o.barline.bind = p[1] != 0;
        o.barline.fbn = get16(&p[2]);
        o.barline.bn = get16(&p[4]);
        o.barline.show = p[6] != 0;
        break;
    case oknote: {
        Tpackedattributes a;
        std::copy_n(p, a.size(), a.begin());
        unpackattributebits(a, o.note);
        break;
    }
    case okaccidental:
        o.acc.ap = int8_t(p[0]);
        o.acc.atyp = int8_t(p[1]);
        o.acc.asz = p[2];
        o.acc.abrk = p[3] != 0;
        o.acc.datx = int32_t(get32(&p[4]));
        o.acc.auser = p[8] != 0;
        o.acc.accpitch = std::bit_cast<float>(get32(&p[9]));
        break;
    case okoldtext:
    case okslur:
        std::copy_n(p, 14, o.payload);
        break;
    case okcurve:
        o.curve.cdep = p[0];
        o.curve.c_rt = p[1];
        o.curve.c_lf = p[2];
        o.curve.cminy = int16_t(get16(&p[3]));
        o.curve.cmaxy = int16_t(get16(&p[5]));
        o.curve.catt = p[7];
        o.curve.cflags = p[8];
        o.curve.cgrad = int8_t(p[9]);
        o.curve.cid = get16(&p[10]);
        o.curve.cfirst = p[12];
        o.curve.cmark = p[13];
        break;
    case okline:
        o.line.relx = int16_t(get16(&p[0]));
        o.line.rely = int16_t(get16(&p[2]));
        o.line.ldep = p[4];
        o.line.ltyp = p[5];
        o.line.seg = p[6];
        o.line.gap = p[7];
        o.line.leg = p[8];
        o.line.legdir = p[9];
        o.line.wend = p[10];
        o.line.lflags = p[11];
        o.line.arrowtype = p[12];
        break;
    case oksymbol:
        o.symbol.rot = p[0];
        o.symbol.rep = p[1];
        o.symbol.repx = int16_t(get16(&p[2]));
        o.symbol.repy = int16_t(get16(&p[4]));
        o.spare = get16(&p[7]);
        break;
    case oktext:
    case okheadertext:
    case okfootertext:
        o.text.font = p[0];
        o.text.link = p[1];
        o.text.tatt = p[2];
        // A stored length of 200 is taken as 10, the last character then being the last byte of
        // the packed object.
        o.text.text = takechars(&p[4], p[3], 10);
        o.text.emel = 0;
        break;
    case okhairpin:
        o.hairpin.hwid = int16_t(get16(&p[0]));
        o.hairpin.high = int16_t(get16(&p[2]));
        o.hairpin.deep = p[4];
        // The hairpin's hvol is not part of the packed body, so each one read gets 127.
        o.hairpin.hvol = 127;
        break;
    case okdrawobject:
        o.draw.solid = p[0] != 0;
        o.draw.dwhite = p[1] != 0;
        o.draw.dflags = p[2];
        o.draw.dtyp = p[3];
        o.draw.p1x = int16_t(get16(&p[4]));
        o.draw.p1y = int16_t(get16(&p[6]));
        break;
    case okstavename:
        setstavenametext(o, takechars(&p[1], p[0], 13));
        break;
    case okother: case oknothing: case okfulltext: case okarc: case oktempo: case okhairpinend: case okpatch:
    case okothersym:
        break;
    }
}

// --------------------------------------------------------------- staves

void packstaverecord(const Tstaverecord &st, bool isstavezero, uint8_t barnumtype, Tfilerecord &r)
{
    r.fill(0);
    // Stave 0 is marked twice, by a zero sy here and by bit 7 of byte 15; the reader relies on the
    // latter.
    put16(&r[0], uint16_t(isstavezero ? 0 : st.sy));
    put16(&r[2], uint16_t(st.maxy));
    put16(&r[4], uint16_t(st.miny));
    r[6] = uint8_t(packflagbits(st.join, st.bracket, st.brackdown, st.brace, st.bthru, false, false, false) |
                   (barnumtype & 3) << 5);
    // The count is worked out by lastobject instead of being copied from nobj, and one byte holds
    // it.
    r[7] = static_cast<uint8_t>(lastobject(st));
    put16(&r[8], uint16_t(st.minx));
    put16(&r[10], uint16_t(st.maxx));
    r[12] = st.midiU;
    r[13] = st.pagebreak ? 1 : 0;
    r[14] = uint8_t(st.pagen);
    // Three bits hold the line count and one bit the size: a count that does
    // not fit is written as the reader's own fallback (5), and every small
    // size as 1, so neither can spill into the next field.
    const uint8_t lines = st.lines >= 1 && st.lines <= 7 ? st.lines : 5;
    // A visible five-line stave 0 with size 0 and no other marks gives 5 << 1 | 128 = 138. Reading
    // back, (138 >> 1) & 7 is 5 and bit 7 marks stave 0.
    r[15] = uint8_t((st.invisible ? 1 : 0) | lines << 1 | (st.size != 0 ? 16 : 0) | (st.ossia ? 32 : 0) |
                    (st.legacymark & 1) << 6 | (isstavezero ? 128 : 0));
    r[16] = uint8_t(st.xpose);
    r[17] = st.midiD;
    put16(&r[18], st.sbarn);
    r[20] = st.showbn ? 1 : 0;
}

// Sets just the fields the record carries; staveno is left to the caller, and the objects are
// filled in later from their own records.
uint8_t unpackstaverecord(const Tfilerecord &r, Tstaverecord &st)
{
    st.sy = (r[15] & 128) ? 0 : int16_t(get16(&r[0]));
    st.maxy = int16_t(get16(&r[2]));
    st.miny = int16_t(get16(&r[4]));
    bool bit5, bit6;
    unpackflagbits(r[6], st.join, st.bracket, st.brackdown, st.brace, st.bthru, bit5, bit6);
    // The count may not name slots beyond the stave's object array.
    st.nobj = std::min<uint8_t>(r[7], objectslots - 1);
    st.minx = int16_t(get16(&r[8]));
    st.maxx = int16_t(get16(&r[10]));
    st.midiU = r[12];
    st.pagebreak = r[13] != 0;
    st.pagen = r[14];
    st.invisible = r[15] & 1;
    const uint8_t lines = (r[15] >> 1) & 7;
    // Line counts of 1, 4, 5 and 6 are accepted; 0, 2, 3 and 7 become 5.
    st.lines = (lines == 1 || lines == 4 || lines == 5 || lines == 6) ? lines : 5;
    st.size = (r[15] >> 4) & 1;
    st.ossia = r[15] & 32;
    // The stave's system-start bar-number mark has no field of its own.
    st.legacymark = (r[15] >> 6) & 1;
    st.xpose = int8_t(r[16]);
    st.midiD = r[17];
    st.sbarn = get16(&r[18]);
    st.showbn = r[20] & 1;
    // The bar-number type shares byte 6 with the stave's joining flags: type 2 is stored as 64,
    // and (64 >> 5) & 3 gives 2 again.
    return (r[6] >> 5) & 3;
}

} // namespace sv
