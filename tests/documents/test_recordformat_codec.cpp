/*
 * Checks how notes and whole objects turn into the fixed-size bytes of the record format and back.
 * The tests mostly share one path: fill a record in memory, pack it, then compare the packed bytes
 * with a literal or unpack them and compare the result with the starting record. The round trips
 * use memcmp over the whole struct, so records start from zeroed memory and a stray value in an
 * unrelated field counts as a failure. Other tests feed values that are too wide, fields the
 * format has no room for, and damaged length bytes.
 */
#include "documents/recordformat.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace sv;

// Clears the raw memory first, padding included, because the tests compare whole records with
// memcmp. The header values are nonzero so that a lost or swapped one shows: -1234 is 0xFB2E and
// -4321 is 0xEF1F, which appear low byte first as 2E FB 1F EF in the expected bytes below.
Tobjectrecord cleared(Tobjectkind kind)
{
    Tobjectrecord o;
    std::memset(static_cast<void *>(&o), 0, sizeof o);
    o.typ = kind;
    o.x = -1234;
    o.y = -4321;
    o.sy = 77;
    return o;
}

TEST(NoteCodec, WorkedExamplePacksToItsBytes)
{
    // Most fields here have a byte of their own: d in byte 0, p in byte 1 as a signed value (-2 is
    // 0xFE), b_rt in byte 5. The fields stac and emp share byte 7, where 3 and 5 together give
    // 0x55.
    Tnotedata n{};
    n.d = 3;
    n.p = -2;
    n.dots = 2;
    n.s = 1;
    n.b_rt = 7;
    n.stac = 3;
    n.emp = 5;
    Tpackedattributes a;
    packattributebits(n, a);
    const Tpackedattributes expected = {3, 0xFE, 2, 1, 0, 7, 0, 0x55, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(a, expected);

    Tnotedata back;
    unpackattributebits(a, back);
    // Comparing the whole struct also proves that fields left at zero come back as zero, not
    // merely that the six set ones survive.
    EXPECT_EQ(std::memcmp(&back, &n, sizeof n), 0);
}

TEST(NoteCodec, EveryHeldFieldSurvives)
{
    // Each case sets other values on the note; all of them must come back.
    const std::function<void(Tnotedata &)> cases[] = {
        [](Tnotedata &n) { n.d = 7; n.p = 12; n.dots = 3; n.dm = 63 << 8 | 63; n.s = 0; },
        [](Tnotedata &n) { n.d = 0; n.p = -20; n.dots = 1; n.dm = 0x0302; n.s = 2; },
        [](Tnotedata &n) { n.b_lf = 250; n.b_rt = 1; n.rest = true; n.tbars = 7; n.btrem = true; },
        [](Tnotedata &n) { n.nsize = 1; n.cue = true; n.xautosh = true; n.white = true; },
        [](Tnotedata &n) { n.nsize = 5; n.stac = 4; n.emp = 6; },
        [](Tnotedata &n) { n.stac = 1; n.emp = 1; },
        [](Tnotedata &n) { n.stac = 2; n.emp = 2; },
        [](Tnotedata &n) { n.emp = 3; },
        [](Tnotedata &n) { n.emp = 4; },
        [](Tnotedata &n) { n.b_bdn = true; n.bodn = true; n.singleb = true; },
        [](Tnotedata &n) { n.b_bup = true; n.boup = true; n.strem = true; n.flatb = true; },
        [](Tnotedata &n) { n.t_lf = 255; n.t_rt = 9; n.t_ov = true; n.head = 13; n.linc = -8; },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The case runs after the base values and may override them. In the first case dots is 3
        // and both bytes of dm are 63, that is six one bits each, so the small fields and the
        // tuplet ratio beside them are full at the same time.
        Tnotedata n{};
        n.d = 3;
        n.s = 1;
        cases[i](n);
        Tpackedattributes a;
        packattributebits(n, a);
        Tnotedata back;
        unpackattributebits(a, back);
        EXPECT_EQ(std::memcmp(&back, &n, sizeof n), 0) << "case " << i;
    }
}

TEST(NoteCodec, UnstoredFieldsAreDroppedAndStemsResolved)
{
    // The fields from m to fby have no place in the packed note and must read back as zero. Stem
    // value 3 means automatic and is not kept either: the round trip replaces it with a direction
    // worked out from p.
    Tnotedata n{};
    n.m = 60.5f;
    n.naccid = -1;
    n.nalink = 4;
    n.legato = true;
    n.tieatt = tiedotted;
    n.bar = 17;
    n.fby = 99;
    n.s = 3;
    n.p = -1;
    Tpackedattributes a;
    packattributebits(n, a);
    Tnotedata back;
    unpackattributebits(a, back);
    Tnotedata expected{};
    expected.p = -1;
    expected.s = 0;  // automatic below the middle line: up
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);

    // Position 0, the middle line itself, is the boundary: it resolves to 1, while -1 above gave
    // 0. The arrays a and back are reused, so both calls must overwrite what the first round left.
    n.p = 0;
    packattributebits(n, a);
    unpackattributebits(a, back);
    EXPECT_EQ(back.s, 1);
}

TEST(NoteCodec, NoFieldSpillsIntoItsNeighbour)
{
    // Twin stems (5) do not fit the two stem bits; they must not reach the
    // tuplet ratio next to them, nor dots beyond 3 the ratio's high byte.
    Tnotedata n{};
    // Each value is wider than its field. Stem 5 is binary 101 and has a third bit, dots 7 must
    // come back as 3, and tbars 9 needs a fourth bit that must not turn up as btrem or rest.
    n.s = 5;
    n.dots = 7;
    n.dm = 0x0102;
    n.tbars = 9;
    Tpackedattributes a;
    packattributebits(n, a);
    Tnotedata back;
    unpackattributebits(a, back);
    EXPECT_EQ(back.dm, 0x0102);
    EXPECT_EQ(back.dots, 3);
    EXPECT_FALSE(back.btrem);
    EXPECT_EQ(back.rest, false);
}

TEST(NoteCodec, EarlyBitsConvertToTheCurrentLayout)
{
    // In the early layout bytes 7 and 8 hold emphasis and staccato separately; the conversion
    // merges them into byte 7 and clears byte 8, so 1 and 2 become 8 + 2. Byte 2 is out of range
    // at 9 and becomes 0, and of byte 6 just the lowest bit stays, so 0xFF becomes 1.
    Tpackedattributes a = {4, 2, 9, 1, 0, 0, 0xFF, 1, 2, 0, 0, 0, 0, 0};
    convertearlynotebits(a);
    const Tpackedattributes expected = {4, 2, 0, 1, 0, 0, 1, 8 + 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(a, expected);
    // The opposite choices: byte 2 is kept because 3 is in range, 0xFE has its lowest bit clear
    // and becomes 0, and staccato 1 without emphasis gives 1 in byte 7.
    a = {4, 2, 3, 1, 0, 0, 0xFE, 0, 1, 0, 0, 0, 0, 0};
    convertearlynotebits(a);
    EXPECT_EQ(a[2], 3);
    EXPECT_EQ(a[6], 0);
    EXPECT_EQ(a[7], 1);
}

// Every kind with every field that the format holds set to a value other
// than zero comes back byte for byte, and nothing else is set.
TEST(ObjectCodec, EveryKindRoundTripsWhatTheFormatHolds)
{
    // Pairs a kind with a function that sets its fields on a record from cleared(), which already
    // carries the kind and the header values.
    struct Kindcase {
        Tobjectkind kind;
        std::function<void(Tobjectrecord &)> fill;
    };
    // Kinds with an empty fill keep just their header, and the comparison shows that unpacking
    // adds nothing to them. The hairpin uses hvol 127 because unpacking gives that value whatever
    // was set, and the text of ten characters fills its field completely.
    const Kindcase cases[] = {
        {okclef, [](Tobjectrecord &o) { o.clef = {clefalto, 1, true, true, 9}; }},
        {okkeysig, [](Tobjectrecord &o) { o.keysig = {-6, true}; o.payload[2] = 1; }},
        {oktimesig, [](Tobjectrecord &o) { o.timesig = {12, 8, true, 2}; }},
        {okcommontime, [](Tobjectrecord &o) { o.payload[0] = 6; }},
        {okbarline, [](Tobjectrecord &o) {
             o.barline.btyp = 5; o.barline.bind = true; o.barline.fbn = 0xBEEF; o.barline.bn = 0x1234;
             o.barline.show = true; }},
        {oknote, [](Tobjectrecord &o) { o.note.d = 4; o.note.p = -9; o.note.s = 1; o.note.t_rt = 3; o.note.dm = 0x0203; }},
        {okother, [](Tobjectrecord &) {}},
        {okaccidental, [](Tobjectrecord &o) {
             // The datx value lies outside the 16-bit range, so this case fails if the offset is
             // cut to two bytes as x and y are.
             o.acc.ap = -7; o.acc.atyp = -2; o.acc.asz = 1; o.acc.abrk = true; o.acc.datx = -100000;
             o.acc.auser = true; o.acc.accpitch = 61.25f; }},
        {oknothing, [](Tobjectrecord &) {}},
        {okoldtext, [](Tobjectrecord &o) { for (int i = 0; i < 14; ++i) o.payload[i] = uint8_t(200 + i); }},
        {oktie, [](Tobjectrecord &o) { o.tie = {4, 9}; }},
        {okline, [](Tobjectrecord &o) {
             o.line.relx = -300; o.line.rely = 299; o.line.ldep = 3; o.line.ltyp = 6; o.line.seg = 7;
             o.line.gap = 8; o.line.leg = 9; o.line.legdir = 10; o.line.wend = 11; o.line.lflags = 1;
             o.line.arrowtype = 12; }},
        {okcurve, [](Tobjectrecord &o) {
             o.curve.cdep = 5; o.curve.c_rt = 6; o.curve.c_lf = 7; o.curve.cminy = -40; o.curve.cmaxy = 41;
             o.curve.catt = 0x81; o.curve.cflags = 1; o.curve.cgrad = -90; o.curve.cid = 0x4321;
             o.curve.cfirst = 2; o.curve.cmark = 3; }},
        {oksymbol, [](Tobjectrecord &o) { o.symbol = {90, 4, -16, 32}; o.spare = 0xA55A; }},
        {okarpeggiando, [](Tobjectrecord &o) { o.arpeggio = {-3, true, true}; }},
        {okdynamic, [](Tobjectrecord &o) { o.payload[0] = 42; }},
        {oktext, [](Tobjectrecord &o) { o.text.font = 3; o.text.link = 8; o.text.tatt = 0x8F; o.text.text = "Allegro mo"; }},
        {okhairpin, [](Tobjectrecord &o) { o.hairpin.hwid = -500; o.hairpin.high = 12; o.hairpin.deep = 2; o.hairpin.hvol = 127; }},
        {okdrawobject, [](Tobjectrecord &o) { o.draw = {true, true, 1, 3, -20, 30}; }},
        {okslur, [](Tobjectrecord &o) { for (int i = 0; i < 14; ++i) o.payload[i] = uint8_t(i + 1); }},
        {okheadertext, [](Tobjectrecord &o) { o.text.font = 1; o.text.text = "Page"; }},
        {okfootertext, [](Tobjectrecord &o) { o.text.link = 2; o.text.text = "x"; }},
        {okfulltext, [](Tobjectrecord &) {}},
        {okstavename, [](Tobjectrecord &o) {
             // The length byte and 13 characters fill the 14 payload bytes exactly. The array's
             // closing null is the fourteenth character and is not copied.
             const char name[] = "Violoncello I";
             o.payload[0] = 13;
             std::memcpy(&o.payload[1], name, 13); }},
        {okarc, [](Tobjectrecord &) {}},
        {oktempo, [](Tobjectrecord &) {}},
        {okhairpinend, [](Tobjectrecord &) {}},
        {okpatch, [](Tobjectrecord &) {}},
        {okothersym, [](Tobjectrecord &) {}},
    };
    // A kind added to the model stops the test here until it has a case of its own.
    ASSERT_EQ(std::size(cases), size_t(objectkindcount));
    for (const Kindcase &c : cases) {
        Tobjectrecord o = cleared(c.kind);
        c.fill(o);
        Tpackedobject b;
        packcompactobject(o, b);
        EXPECT_EQ(b[5], c.kind);
        Tobjectrecord back;
        unpackcompactobject(b, back);
        EXPECT_EQ(std::memcmp(&back, &o, sizeof o), 0) << "kind " << int(c.kind);
    }
}

TEST(ObjectCodec, PackedBytesFollowTheRecordLayout)
{
    // The layout is x in bytes 0-1, y in 2-3, sy in 4, the kind in 5 and the payload from byte 6,
    // with words low byte first. So relx 0x0506 gives 06 05 at bytes 6-7, while seg and arrowtype
    // land at bytes 12 and 18.
    Tobjectrecord o = cleared(okline);
    o.x = 0x0102;
    o.y = 0x7FFF0304;  // only the low 16 bits travel
    o.line.relx = 0x0506;
    o.line.seg = 0x44;
    o.line.arrowtype = 0x55;
    Tpackedobject b;
    packcompactobject(o, b);
    const Tpackedobject expected = {0x02, 0x01, 0x04, 0x03, 77, okline, 0x06, 0x05, 0, 0, 0, 0, 0x44,
                                    0, 0, 0, 0, 0, 0x55, 0};
    EXPECT_EQ(b, expected);

    o = cleared(oksymbol);
    o.symbol = {1, 2, 0x0304, 0x0506};
    o.spare = 0x0708;
    packcompactobject(o, b);
    // The spare word sits at bytes 13-14, an odd offset, after one byte that stays zero.
    const Tpackedobject symbol = {0x2E, 0xFB, 0x1F, 0xEF, 77, oksymbol, 1, 2, 4, 3, 6, 5, 0, 8, 7, 0, 0, 0, 0, 0};
    EXPECT_EQ(b, symbol);

    o = cleared(oktext);
    o.text.font = 2;
    o.text.text = "abc";
    packcompactobject(o, b);
    // Text has its font at byte 6, its length at byte 9 and its characters from byte 10, which
    // leaves room for ten.
    const Tpackedobject text = {0x2E, 0xFB, 0x1F, 0xEF, 77, oktext, 2, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(b, text);

    o = cleared(okkeysig);
    o.keysig = {-3, true};
    o.payload[2] = 1;
    packcompactobject(o, b);
    // The signed key count -3 is stored as 0xFD. Payload index i travels in byte 6 + i, so
    // payload[2] is b[8].
    EXPECT_EQ(b[6], 0xFD);
    EXPECT_EQ(b[7], 1);
    EXPECT_EQ(b[8], 1);
}

TEST(ObjectCodec, FieldsOutsideTheFormatAreCleared)
{
    Tobjectrecord o = cleared(okhairpin);
    o.gaset = gaglobal | gaimmobile;
    o.omag = 20;
    o.ttyp = 3;
    o.sypar3 = 9;
    o.hairpin.hvol = 60;
    Tpackedobject b;
    packcompactobject(o, b);
    Tobjectrecord back;
    unpackcompactobject(b, back);
    EXPECT_EQ(back.gaset, 0);
    EXPECT_EQ(back.omag, 0);
    EXPECT_EQ(back.ttyp, 0);
    EXPECT_EQ(back.sypar3, 0);
    // The volume 60 is not stored; unpacking fills in 127 instead of zero.
    EXPECT_EQ(back.hairpin.hvol, 127);

    o = cleared(oktext);
    o.text.emel = 5;
    o.text.text = "la";
    packcompactobject(o, b);
    // The record back still holds the hairpin from above, so unpacking must reset the fields it
    // has no bytes for.
    unpackcompactobject(b, back);
    EXPECT_EQ(back.text.emel, 0);
    EXPECT_EQ(back.text.text.view(), "la");

    // A full text keeps its header but not its content: the string comes back empty and the font
    // as 0, while x and y survive.
    o = cleared(okfulltext);
    o.ftext.fstr = "a long full text";
    o.ftext.ffnt = 4;
    packcompactobject(o, b);
    unpackcompactobject(b, back);
    EXPECT_EQ(back.ftext.fstr.size(), 0u);
    EXPECT_EQ(back.ftext.ffnt, 0);
    EXPECT_EQ(back.x, -1234);
    EXPECT_EQ(back.y, -4321);
}

TEST(ObjectCodec, DamagedLengthBytesAreClipped)
{
    // A length of 200 is clipped to the ten characters that bytes 10 to 19 can hold, here a to j.
    Tpackedobject b{};
    b[5] = oktext;
    b[9] = 200;
    for (int i = 10; i < 20; ++i) b[i] = uint8_t('a' + i - 10);
    Tobjectrecord o;
    unpackcompactobject(b, o);
    EXPECT_EQ(o.text.text.view(), "abcdefghij");

    // The fill must come before the kind and length are set, or it would overwrite them. Length
    // 255 is clipped to 13, and payload[14], one past the stored payload, must be zero and not a
    // leftover z.
    b.fill('z');
    b[5] = okstavename;
    b[6] = 255;
    unpackcompactobject(b, o);
    EXPECT_EQ(o.payload[0], 13);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&o.payload[1]), 13), std::string(13, 'z'));
    EXPECT_EQ(o.payload[14], 0);
}

} // namespace
