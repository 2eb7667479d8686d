/*
 * Checks the reader and the writer of whole record files, made of 22-byte records in a fixed
 * order: header, page record, optional description records, two records for each font, stave
 * records, then object records stave by stave. The reading tests assemble such files byte by byte
 * and check the score, the result struct and the exceptions. The writing tests build a score in
 * memory, write it, look at chosen bytes, reset the score and read the bytes back. The fixture
 * resets the record format's shared state around each test, and within a test the score has to be
 * reset before reading back, or old values could pass for read ones.
 */
#include "documenttest.h"
#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "model/common.h"
#include "../support/stavebytes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>

namespace {

using namespace sv;

// One 22-byte record written field by field from the format's tables.
struct Rec {
    // Starts as all zeros, so a test names just the bytes it cares about.
    Tfilerecord r{};
    // Returns the record itself so that calls can be chained. Just the low eight bits of v are
    // kept, so negative values are stored in two's complement.
    Rec &b(int i, int v) { r[i] = uint8_t(v); return *this; }
    // Stores the low 16 bits, low byte first, and touches bytes i and i + 1, so i may be at most
    // 20.
    Rec &w(int i, int v) { r[i] = uint8_t(v); r[i + 1] = uint8_t(v >> 8); return *this; }
    // Copies the characters alone, with no length and no closing null; the caller sets the length
    // byte with b().
    Rec &s(int i, std::string_view text)
    {
        std::memcpy(&r[i], text.data(), text.size());
        return *this;
    }
};

// Puts the records end to end without separators, as the reader finds each one by counting 22
// bytes.
std::vector<uint8_t> join(std::initializer_list<Rec> recs)
{
    std::vector<uint8_t> out;
    for (const Rec &x : recs) out.insert(out.end(), x.r.begin(), x.r.end());
    return out;
}

// The stave count is split: its low byte is byte 0 and its high byte is byte 15, so 20000 (0x4E20)
// is stored as 0x20 and 0x4E. The marker 0x5376 fills bytes 1-2 and the version is the word at
// byte 8.
Rec header(int version, int staves, int flags = 0)
{
    return Rec().b(0, staves & 255).w(1, 0x5376).b(3, flags).b(4, 'B').w(8, version).b(15, staves >> 8);
}

// An object record is a stave byte, an index byte and then the 20-byte packed object. Everything
// in the packed form is therefore shifted by two: the kind is at 7 instead of 5 and the payload
// starts at 8.
Rec objectrec(int stave, int index, int kind)
{
    return Rec().b(0, stave).b(1, index).b(7, kind);
}

// Returns false when the caller's question about a later version is answered with no; files that
// cannot be read throw instead. The file name given here has no file behind it.
bool read(Tscore &score, const std::vector<uint8_t> &bytes, Trecordreadresult &result, Trecordreadoptions options = {})
{
    return replacewithrecordscore(score, bytes, "test.svq", options, result);
}

// Reading and writing also use state outside the score, such as scoreangle, so the format is reset
// both before and after each test to keep the tests independent of their order.
class RecordFile : public documenttest::Cleanscore {
protected:
    void SetUp() override
    {
        Cleanscore::SetUp();
        resetrecordformat();
    }
    void TearDown() override
    {
        Cleanscore::TearDown();
        resetrecordformat();
    }
};

// ---------------------------------------------------------------- reading

TEST_F(RecordFile, HandMadeEarlyFileReadsWithItsVersionRules)
{
    // The order of these records is part of the format. Flag 0x10 announces two description
    // records, header byte 20 announces one font, which takes two records, and the stave count 2
    // says how many stave records follow. A record added or dropped without changing its count
    // shifts the meaning of everything after it.
    const auto bytes = join({
        // naturals, boxed numbers, two description records
        header(301, 2, 0x13).b(5, 4).b(6, 2).b(7, 10).b(10, 7).w(11, 500).w(13, 250)
            .b(16, 1).b(17, 120).b(19, 0x86).b(20, 1).b(21, 0x25),
        Rec().w(0, 11000).w(2, 8500).w(4, 1000).w(6, 750).w(8, 700).w(10, 900).w(12, 125)
            .w(14, 0).w(16, 3).b(18, 1).w(19, 2000).b(21, 2),
        Rec().b(0, 10).s(1, "Sonata in "),
        Rec().b(0, 7).s(1, "A minor"),
        Rec().b(0, 2).b(1, 5).s(2, "Arial"),
        Rec().w(13, 12).b(15, 3).w(16, 0x00FF).b(18, 0x11).b(20, 2),
        // staves 1 and 2 only: this version has no stave-0 record
        Rec().w(0, 100).w(2, 140).w(4, 60).b(6, 1 | 16 | 1 << 5).b(7, 4).w(8, 10).w(10, 700)
            .b(12, 41).b(13, 1).b(14, 1).b(15, 5 << 1 | 16 | 64).b(16, 0xFE).b(17, 42).w(18, 9).b(20, 1),
        Rec().w(0, 200).w(2, 240).w(4, 160).b(6, 2 << 5).b(7, 2).b(14, 2).b(15, 3 << 1 | 1),
        objectrec(1, 0, 0),
        objectrec(1, 1, okcommontime).b(8, 7),
        objectrec(1, 2, okcommontime).b(8, 1),
        // early note bits: dots/ratio byte 9 is out of range, old emphasis 1, old staccato 2
        objectrec(1, 3, oknote).b(8, 4).b(9, 0xFF).b(10, 9).b(11, 3).b(14, 0x43).b(15, 1).b(16, 2),
        objectrec(1, 4, okline).w(2, 50).b(14, 0).b(15, 25).b(16, 3),
        objectrec(2, 0, 0),
        // accidental 10 pixels above the middle line: 2.5 half spacings
        objectrec(2, 1, okaccidental).w(4, 190).b(8, 99).b(9, 0xFF),
        objectrec(2, 2, oktext).b(8, 1).b(11, 200).s(12, "abcdefghij"),
        objectrec(2, 5, okdynamic).b(8, 3),
        objectrec(3, 0, 0),
        objectrec(3, 1, 29),
    });
    // The screen resolution is fixed at 96 so that the results which depend on it do not vary with
    // the machine.
    Trecordreadresult result;
    ASSERT_TRUE(read(score, bytes, result, {.screenppi = 96}));

    EXPECT_EQ(result.version, 301);
    EXPECT_EQ(result.ghb, 1);
    EXPECT_EQ(result.fontcount, 1);
    EXPECT_EQ(scoreangle, 10);
    EXPECT_DOUBLE_EQ(result.ratio, 1.0);  // resolution not kept before 303
    EXPECT_FALSE(result.templateflag);
    // Both object records of stave 3 are passed over, because the file declares two staves.
    EXPECT_EQ(result.skipped, 2);
    // Stave 2 declares two objects but has a record with index 5. The object is still read, and
    // the pair of stave and index is kept for the notice.
    EXPECT_EQ(result.beyondcount, (std::vector<std::pair<int32_t, int>>{{2, 5}}));
    EXPECT_EQ(beyondcountnotice(result), "Problem with stave 2 at object 5\rFile is bad.");

    EXPECT_TRUE(score.naturalsinkeychange);
    EXPECT_TRUE(score.scoreoptions.boxedbarnums);
    EXPECT_EQ(score.scoreoptions.spacing, 4);
    EXPECT_EQ(score.scoreoptions.pulse, 2);
    EXPECT_EQ(score.scoreoptions.startpage, 1);  // neither version 500 nor above
    // Header byte 19 holds two settings: 0x86 is proximity 6 with the top bit set for
    // playgracenotes.
    EXPECT_EQ(score.scoreoptions.proximity, 6);
    EXPECT_TRUE(score.scoreoptions.playgracenotes);
    // Header byte 21 is 0x25: the low half gives the frequency 5, the high half the number type 2.
    EXPECT_EQ(score.scoreoptions.barnumfreq, 5);
    EXPECT_EQ(score.scoreoptions.barnumtype, 2);  // the last stave record decides
    EXPECT_EQ(score.scoreoptions.tempo, 120);
    EXPECT_EQ(score.scoreoptions.fullbarrest, 1);
    // The two pieces have their own lengths, 10 and 7, and are joined without anything between
    // them, so the space has to be part of the first piece.
    EXPECT_EQ(score.scoreoptions.description.view(), "Sonata in A minor");
    // Page measures are stored in thousandths: 11000 reads as 11.0 and 125 as 0.125.
    EXPECT_DOUBLE_EQ(score.pagesetup.height, 11.0);
    EXPECT_DOUBLE_EQ(score.pagesetup.width, 8.5);
    EXPECT_DOUBLE_EQ(score.pagesetup.topm, 1.0);
    EXPECT_DOUBLE_EQ(score.pagesetup.rightm, 0.75);
    EXPECT_DOUBLE_EQ(score.pagesetup.leftm, 0.7);
    EXPECT_DOUBLE_EQ(score.pagesetup.botm, 0.9);
    EXPECT_DOUBLE_EQ(score.pagesetup.gutm, 0.125);
    EXPECT_DOUBLE_EQ(score.pagesetup.headm, 0.5);
    EXPECT_DOUBLE_EQ(score.pagesetup.footm, 0.25);
    EXPECT_TRUE(score.pagesetup.facing);
    EXPECT_EQ(score.pagesetup.orientation, 1);
    // The page record asks for 2000 thousandths, which is 2.0, and is brought down to 1.0.
    EXPECT_DOUBLE_EQ(score.stavescale, 1.0);
    EXPECT_DOUBLE_EQ(score.pixelsperinch, 32.0);

    EXPECT_EQ(score.scorefonts[2].name, "Arial");
    EXPECT_EQ(score.scorefonts[2].size, 12);
    EXPECT_EQ(score.scorefonts[2].style, fontbold | fontitalic);
    // The colour is three bytes from byte 16 of the second font record: FF, 00 and 11, low byte
    // first, give 0x001100FF.
    EXPECT_EQ(score.scorefonts[2].colour, 0x001100FFu);
    EXPECT_EQ(score.scorefonts[2].charset, 2);
    // Font 1 counts as used because the text object on stave 2 names it, although the file has no
    // record for it. Font 2 has a record but no object uses it.
    EXPECT_TRUE(usedfonts[1]);
    EXPECT_FALSE(usedfonts[2]);
    // No font 0 in the file: the score font is the bar-number font.
    EXPECT_EQ(score.scoreoptions.scorefont.name, barnumberfont.name);

    // The count leaves out stave 0, which the reader has to make itself for this version,
    // invisible and without objects.
    ASSERT_EQ(score.stavecount, 2);
    ASSERT_TRUE(score.staves[0]);
    EXPECT_TRUE(score.staves[0]->invisible);
    EXPECT_EQ(score.staves[0]->sy, 0);
    EXPECT_EQ(score.staves[0]->nobj, 0);

    const Tstaverecord &s1 = *score.staves[1];
    EXPECT_EQ(s1.sy, 100);
    EXPECT_EQ(s1.maxy, 140);
    EXPECT_EQ(s1.miny, 60);
    EXPECT_TRUE(s1.join);
    EXPECT_TRUE(s1.bthru);
    EXPECT_FALSE(s1.brace);
    EXPECT_EQ(s1.nobj, 4);
    EXPECT_EQ(s1.minx, 10);
    EXPECT_EQ(s1.maxx, 700);
    EXPECT_EQ(s1.midiU, 41);
    EXPECT_TRUE(s1.pagebreak);
    EXPECT_EQ(s1.pagen, 1);
    // Byte 15 of a stave record packs several fields: 5 << 1 is the line count, 16 the small size
    // and 64 the legacy mark. The invisible bit, 1, is clear here and set on stave 2.
    EXPECT_EQ(s1.lines, 5);
    EXPECT_EQ(s1.size, 1);
    EXPECT_EQ(s1.legacymark, 1);
    EXPECT_FALSE(s1.ossia);
    // The transposition is a signed byte, so 0xFE reads as -2.
    EXPECT_EQ(s1.xpose, -2);
    EXPECT_EQ(s1.midiD, 42);
    EXPECT_EQ(s1.sbarn, 9);
    EXPECT_TRUE(s1.showbn);
    EXPECT_EQ(s1.staveno, 1);

    // Legacy common time: code 7 is 4/4, code 1 cut time.
    EXPECT_EQ(s1.objects[1].typ, oktimesig);
    EXPECT_EQ(s1.objects[1].timesig.top, 4);
    EXPECT_EQ(s1.objects[1].timesig.bot, 4);
    EXPECT_EQ(s1.objects[1].timesig.spec, 0);
    EXPECT_EQ(s1.objects[2].typ, oktimesig);
    EXPECT_EQ(s1.objects[2].timesig.spec, 2);
    EXPECT_EQ(s1.objects[2].timesig.top, 0);

    const Tnotedata &n = s1.objects[3].note;
    EXPECT_EQ(s1.objects[3].typ, oknote);
    EXPECT_EQ(n.d, 4);
    EXPECT_EQ(n.p, -1);
    // The early byte 9 is out of range, so neither dots nor ratio is taken from it. The low bits
    // of the next byte are 3, the automatic stem, which p = -1 turns into 0 further down.
    EXPECT_EQ(n.dots, 0);
    EXPECT_EQ(n.dm, 0);
    // The early flag byte 0x43 is odd, which makes this a rest; its other bits do not carry over,
    // so nsize stays 0.
    EXPECT_EQ(n.rest, true);
    EXPECT_EQ(n.nsize, 0);
    EXPECT_EQ(n.emp, 1);
    EXPECT_EQ(n.stac, 2);
    EXPECT_EQ(n.s, 0);  // automatic stem below the middle line

    // The stored 0 for seg and 25 for gap are both replaced by 5, while the 3 for leg is accepted
    // as it is.
    EXPECT_EQ(s1.objects[4].line.seg, 5);
    EXPECT_EQ(s1.objects[4].line.gap, 5);
    EXPECT_EQ(s1.objects[4].line.leg, 3);

    const Tstaverecord &s2 = *score.staves[2];
    EXPECT_EQ(s2.lines, 5);  // 3 lines are not a stored count
    EXPECT_TRUE(s2.invisible);
    // The declared count of 2 grows to 5 so that the object found at index 5 belongs to the stave.
    EXPECT_EQ(s2.nobj, 5);
    // The stored position 99 is ignored in this early version and worked out from the height: 200
    // - 190 is 10 pixels, and the 2.5 half spacings are cut to 2.
    EXPECT_EQ(s2.objects[1].acc.ap, 2);
    EXPECT_EQ(s2.objects[1].acc.atyp, -1);
    EXPECT_EQ(s2.objects[2].text.text.view(), "abcdefghij");
    EXPECT_EQ(s2.objects[5].typ, okdynamic);
    // Slots 3 and 4 have no record in the file; a gap like this must hold the empty kind, since
    // the count now covers it.
    EXPECT_EQ(s2.objects[3].typ, oknothing);
}

TEST_F(RecordFile, HandMadeFixtureReadsToItsScore)
{
    Trecordreadresult result;
    // Goes through the reader that opens a file on disk, unlike read(), which passes bytes already
    // in memory. The expected values below belong to that fixture and have to change together with
    // it.
    ASSERT_TRUE(replacewithrecordscorefile(score, SV_FIXTURES "/record-three-staves-801.svq", {.screenppi = 96}, result));
    EXPECT_EQ(result.version, 801);
    EXPECT_EQ(result.fontcount, 1);
    EXPECT_DOUBLE_EQ(result.ratio, 1.0);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_TRUE(result.beyondcount.empty());
    EXPECT_EQ(score.scorefonts[0].name, "Times New Roman");
    EXPECT_EQ(score.scorefonts[0].size, 12);
    EXPECT_EQ(score.scoreoptions.scorefont.name, "Times New Roman");
    EXPECT_DOUBLE_EQ(score.pagesetup.height, 11.69);
    EXPECT_DOUBLE_EQ(score.pagesetup.width, 8.27);
    EXPECT_DOUBLE_EQ(score.pagesetup.headm, 0.5);
    EXPECT_DOUBLE_EQ(score.pagesetup.footm, 0.4);
    EXPECT_DOUBLE_EQ(score.stavescale, 0.3);
    EXPECT_EQ(score.scoreoptions.tempo, 100);
    EXPECT_TRUE(score.scoreoptions.boxedbarnums);
    EXPECT_EQ(score.scoreoptions.barnumfreq, 5);
    EXPECT_EQ(score.scoreoptions.barnumtype, 0);  // the stave records say 0 over the header's 3

    ASSERT_EQ(score.stavecount, 3);
    // Unlike the early file above, this one brings its own stave 0, here with a header text on it.
    EXPECT_EQ(score.staves[0]->objects[1].typ, okheadertext);
    EXPECT_EQ(score.staves[0]->objects[1].y, -40);
    EXPECT_EQ(score.staves[0]->objects[1].text.text.view(), "Sonat");

    const Tstaverecord &s1 = *score.staves[1];
    EXPECT_TRUE(s1.join);
    EXPECT_TRUE(s1.brace);
    EXPECT_EQ(s1.nobj, 4);
    EXPECT_EQ(s1.midiU, 1);
    EXPECT_TRUE(s1.showbn);
    EXPECT_EQ(s1.objects[1].typ, okclef);
    EXPECT_EQ(s1.objects[1].clef.clef, cleftreble);
    EXPECT_EQ(s1.objects[2].keysig.ks, -2);
    EXPECT_EQ(s1.objects[3].note.d, 3);
    EXPECT_EQ(s1.objects[3].note.p, -2);
    EXPECT_EQ(s1.objects[3].note.s, 1);
    EXPECT_EQ(s1.objects[4].typ, okbarline);
    // The barline's sy comes from the record's single byte for it and must not be confused with
    // the stave's own sy.
    EXPECT_EQ(s1.objects[4].sy, 39);

    EXPECT_FALSE(score.staves[2]->join);
    EXPECT_EQ(score.staves[2]->objects[1].clef.clef, clefbass);
    EXPECT_TRUE(score.staves[2]->objects[2].note.rest);
    EXPECT_EQ(score.staves[2]->objects[2].note.d, 2);

    const Tstaverecord &s3 = *score.staves[3];
    EXPECT_EQ(s3.pagen, 2);
    EXPECT_EQ(s3.lines, 1);
    EXPECT_EQ(s3.size, 1);
    EXPECT_EQ(s3.objects[1].hairpin.hwid, 60);
    EXPECT_EQ(s3.objects[1].hairpin.high, 8);
    EXPECT_EQ(s3.objects[1].hairpin.deep, 1);
    EXPECT_EQ(s3.objects[1].hairpin.hvol, 127);
}

TEST_F(RecordFile, StartPageAndStaveZeroDependOnTheVersion)
{
    // One row for each version rule: which of the two stored start pages counts, whether a stave-0
    // record is present, and the ratio expected when the file says 192 and the screen has 96.
    struct Case {
        int version;
        int headerpage, pagerecord;
        uint16_t startpage;
        bool ownstavezero;
        double ratio;
    };
    // Up to 303 the start page is 1 whatever is stored. Version 500 takes it from header byte 10
    // and the later ones from the page record, and a stored 0 reads as 1. The stave-0 record
    // appears from 302 and the resolution counts from 303, where 192 / 96 gives 2.0.
    const Case cases[] = {
        {301, 4, 5, 1, false, 1.0},
        {302, 4, 5, 1, true, 1.0},
        {303, 4, 5, 1, true, 2.0},
        {500, 4, 5, 4, true, 2.0},
        {500, 0, 5, 1, true, 2.0},
        {501, 4, 5, 5, true, 2.0},
        {801, 4, 0, 1, true, 2.0},
    };
    for (const Case &c : cases) {
        // Each case must begin with an empty score, or the staves of the case before could satisfy
        // the checks.
        resetscore(doc, session);
        std::vector<Rec> recs = {header(c.version, 1).b(10, c.headerpage).b(17, 192).b(20, 0),
                                 Rec().w(16, c.pagerecord).w(19, 50)};
        // Bit 128 in byte 15 marks the stave-0 record and bit 1 makes it invisible. Its height of
        // 77 is there to be ignored: stave 0 is expected at 0 below.
        if (c.ownstavezero) recs.push_back(Rec().w(0, 77).b(7, 1).b(15, 128 | 1));
        recs.push_back(Rec().w(0, 300).b(14, 1).b(15, 5 << 1));
        recs.push_back(objectrec(0, 0, 0));
        recs.push_back(objectrec(0, 1, oktext).s(12, "x").b(11, 1));
        recs.push_back(objectrec(1, 0, 0));
        std::vector<uint8_t> bytes;
        for (const Rec &r : recs) bytes.insert(bytes.end(), r.r.begin(), r.r.end());

        Trecordreadresult result;
        ASSERT_TRUE(read(score, bytes, result, {.screenppi = 96})) << c.version;
        EXPECT_EQ(score.scoreoptions.startpage, c.startpage) << c.version;
        EXPECT_DOUBLE_EQ(result.ratio, c.ratio) << c.version;
        // The page record stores 50 thousandths, which is 0.05, and the scale is raised to 0.1.
        EXPECT_DOUBLE_EQ(score.stavescale, 0.1) << c.version;
        ASSERT_EQ(score.stavecount, 1) << c.version;
        // The height 300 shows that the right record was taken as stave 1, both with and without a
        // stave-0 record before it.
        EXPECT_EQ(score.staves[1]->sy, 300) << c.version;
        // Object records of stave 0 land on stave 0 whoever made it.
        EXPECT_EQ(score.staves[0]->sy, 0) << c.version;
        EXPECT_TRUE(score.staves[0]->invisible) << c.version;
        EXPECT_EQ(score.staves[0]->objects[1].typ, oktext) << c.version;
    }
}

TEST_F(RecordFile, RefusalsAndTheLaterVersionQuestion)
{
    // The smallest file used here: a header with no staves, a page record and a stave-0 record,
    // whose byte 15 is 128 + 1. Reading it first proves that the refusals below come from the one
    // thing each copy changes.
    const std::vector<uint8_t> minimal = join({header(801, 0), Rec(), Rec().b(15, 129)});
    Trecordreadresult result;
    EXPECT_TRUE(read(score, minimal, result));

    auto old = minimal;
    old[8] = 299 & 255;
    old[9] = 299 >> 8;
    // FAIL sits inside the try block, so it is reached just when no exception was thrown. An
    // exception of another type is not caught here and fails the test too.
    try {
        read(score, old, result);
        FAIL() << "version 299 read";
    } catch (const Ebadfile &e) {
        EXPECT_STREQ(e.what(), "Cannot load NoteWorthy files into this program.");
    }

    auto marker = minimal;
    // Changes the high byte of the marker from 0x53 to 0x54.
    marker[2] = 0x54;
    try {
        read(score, marker, result);
        FAIL() << "wrong marker read";
    } catch (const Ebadfile &e) {
        EXPECT_STREQ(e.what(), "File load failed.\n\nFile is not a Scorevane or NoteWorthy 2 file.");
    }
    // The same bytes are accepted once the caller turns the marker test off, so nothing else in
    // the file depends on it.
    EXPECT_TRUE(read(score, marker, result, {.skipmarkertest = true}));

    auto later = minimal;
    later[8] = 802 & 255;
    later[9] = 802 >> 8;
    int asked = 0;
    // A later version is a question and not an error: a no makes the reader return false without
    // throwing, and a yes lets it go on and read the file.
    EXPECT_FALSE(read(score, later, result, {.acceptlaterversion = [&] { ++asked; return false; }}));
    EXPECT_TRUE(read(score, later, result, {.acceptlaterversion = [&] { ++asked; return true; }}));
    EXPECT_EQ(asked, 2);
    // Version 801 itself is not a later one, so the callback is not asked and its no has no
    // effect; the counter stays at 2.
    EXPECT_TRUE(read(score, minimal, result, {.acceptlaterversion = [&] { ++asked; return false; }}));
    EXPECT_EQ(asked, 2);
}

TEST_F(RecordFile, DamagedCountsAndLengthsAreRefusedOrClipped)
{
    // More staves than the table holds: refused before the model is touched.
    createstavezero(score);
    // Gives the open score one stave, so that the checks after each refused file can tell whether
    // the score was left alone.
    appendstave(score);
    try {
        Trecordreadresult result;
        read(score, join({header(801, 20000), Rec()}), result);
        FAIL() << "20000 staves read";
    } catch (const Ebadfile &e) {
        // The message has to name the count that was refused, so that the user can see what is
        // wrong with the file.
        EXPECT_NE(std::string(e.what()).find("20000"), std::string::npos) << e.what();
    }
    EXPECT_EQ(score.stavecount, 1);

    // A file that ends before its staves was cut; the open score keeps its
    // staves.
    for (size_t cut : {size_t(22), size_t(3 * 22), size_t(4 * 22), size_t(4 * 22 + 5)}) {
        // Even before the cut there are two stave records for the three staves announced. The cuts
        // leave the header alone, stop after stave 0, stop after stave 1, and end five bytes into
        // the record of stave 2.
        auto bytes = join({header(801, 3), Rec(), Rec().b(15, 129), Rec().b(15, 10), Rec().b(15, 10)});
        bytes.resize(cut);
        try {
            Trecordreadresult result;
            read(score, bytes, result);
            FAIL() << "cut at " << cut << " read";
        } catch (const Ecutrecordfile &e) {
            // The line is the number of 22-byte records begun, rounded up: 88 bytes give (88 + 21)
            // / 22 = 4, and 93 bytes give 5, as the broken record counts.
            EXPECT_EQ(std::string(e.what()), "File is incomplete at line " + std::to_string((cut + 21) / 22));
        }
        EXPECT_EQ(score.stavecount, 1) << cut;
        EXPECT_TRUE(score.staves[0] && score.staves[1]) << cut;
    }

    // Lengths beyond their fields, a count beyond the object slots, object
    // indexes beyond them, and a first record whose stave wraps below 0.
    Rec longfontA = Rec().b(0, 1).b(1, 255);
    Rec longfontB = Rec().b(0, 255);
    // The letters A to T fill the 20 name bytes of the first record. The second record is filled
    // with letters from byte 1 on, but just its first twelve, a to l, belong to the name, which
    // gives the 32 characters expected below.
    for (int i = 2; i < 22; ++i) longfontA.b(i, 'A' + i - 2);
    for (int i = 1; i < 22; ++i) longfontB.b(i, 'a' + i - 1);
    Rec longdesc = Rec().b(0, 200);
    for (int i = 1; i < 22; ++i) longdesc.b(i, 'd');
    const auto bytes = join({
        header(801, 1, 0x20).b(20, 1),
        Rec(),
        longdesc,
        longfontA,
        longfontB,
        Rec().b(15, 129),
        Rec().b(7, 255).b(15, 10),
        objectrec(255, 1, oktext),
        objectrec(0, 0, 0),
        objectrec(1, 0, 0),
        objectrec(1, 251, okdynamic),
        objectrec(1, 252, okdynamic),
        objectrec(1, 255, okdynamic),
    });
    Trecordreadresult result;
    ASSERT_TRUE(read(score, bytes, result));
    // The length byte says 200, but a description record has 21 bytes after it.
    EXPECT_EQ(score.scoreoptions.description.view(), std::string(21, 'd'));
    EXPECT_EQ(score.scorefonts[1].name, "ABCDEFGHIJKLMNOPQRSTabcdefghijkl");
    // The declared 255 objects are clipped to 251, the last usable slot, and the record with index
    // 251 still lands there.
    EXPECT_EQ(score.staves[1]->nobj, 251);
    EXPECT_EQ(score.staves[1]->objects[251].typ, okdynamic);
    // The three are the object for stave byte 255 at the start and the indexes 252 and 255. Those
    // two do not count as objects beyond the stave's count, so that list stays empty.
    EXPECT_EQ(result.skipped, 3);
    EXPECT_TRUE(result.beyondcount.empty());
}

// ---------------------------------------------------------------- writing

// A score whose records hold only what the format keeps, so that reading
// the written file must give back the very same bytes.
void buildscore(sv::Tdocument &doc, sv::Tsession &session, int count)
{
    sv::Tscore &score = doc.score;
    resetscore(doc, session);
    Tstaverecord *zero = createstavezero(score);
    zero->staveno = 0;
    zero->lines = 5;  // what every stave without a stored count reads as
    zero->nobj = 1;
    initobjectrecord(zero->objects[1]);
    zero->objects[1].typ = okheadertext;
    zero->objects[1].x = 40;
    zero->objects[1].y = -30;
    zero->objects[1].text.font = 1;
    zero->objects[1].text.text = "Title";
    for (int s = 1; s <= count; ++s) {
        // The modulo patterns give neighbouring staves different flags, so a bit written to the
        // wrong stave or field shows. The flags for size, ossia and invisible use different
        // remainders of 7, so a stave has at most one of them.
        Tstaverecord *st = appendstave(score);
        st->staveno = int16_t(s);
        // Heights are stored in 16 bits. The largest score here has 300 staves, whose last one
        // ends at 30030 and still fits below 32767.
        st->sy = 100 * s;
        st->miny = st->sy - 30;
        st->maxy = st->sy + 30;
        st->minx = 20;
        st->maxx = 900;
        st->join = s % 3 != 0 && s != count;
        st->brace = s % 3 == 1;
        st->bthru = s % 3 == 2;
        st->bracket = s % 5 == 1;
        st->brackdown = s % 5 == 2;
        st->pagebreak = s % 4 == 0;
        // The page number rises on the same staves that carry the page break: stave 4 breaks and
        // is the first on page 2.
        st->pagen = uint16_t(1 + s / 4);
        st->lines = s % 2 ? 5 : 1;
        st->size = s % 7 == 3 ? 1 : 0;
        st->ossia = s % 7 == 4;
        st->invisible = s % 7 == 5;
        st->legacymark = s % 2;
        // Wraps above 255 in the test with 300 staves, which does not check this field.
        st->midiU = uint8_t(s);
        st->midiD = uint8_t(s + 1);
        st->xpose = int8_t(-s % 12);
        st->sbarn = uint16_t(s * 3);
        st->showbn = s % 2 == 0;
    }
    // These two share header byte 21, four bits for the frequency and the type above them, so the
    // values must stay small to come back unchanged.
    score.scoreoptions.barnumtype = 3;
    score.scoreoptions.barnumfreq = 10;
    score.scoreoptions.spacing = 2;
    score.scoreoptions.pulse = 4;
    score.scoreoptions.tempo = 96;
    score.scoreoptions.startpage = 3;
    score.scoreoptions.proximity = 7;
    score.scoreoptions.playgracenotes = true;
    score.scoreoptions.boxedbarnums = true;
    score.naturalsinkeychange = true;
    // Each measure is a whole number of thousandths, such as 375 for 0.375. That is what allows
    // the exact comparison after reading; a finer value would be rounded.
    score.pagesetup = {8.27, 11.69, 0.5, 0.6, 0.7, 0.8, 0.25, 0.375, 0.125, true, 1};
    setstavescale(score, 0.275);
    Tscorefont font{true, "Times New Roman", 11, fontitalic, 0x00102030, 0};
    score.scoreoptions.scorefont = font;
    score.scorefonts[0] = font;
    // At 25 characters the name is longer than the 20 that fit in a font's first record, so five
    // go into the second.
    score.scorefonts[1] = {true, "A font with a name of 25c", 14, fontbold | fontunderline, 0x000000FF, 161};
    score.scorefonts[2] = {true, "Arial", 9, 0, 0, 1};
}

// Puts eight objects into slots 1 to 8, replacing what the stave had there. Tests rely on the
// order: slot 3 is the time signature, 4 the first note, 7 the text and 8 the hairpin.
void addobjects(Tstaverecord &st)
{
    int k = 0;
    auto add = [&](Tobjectkind kind) -> Tobjectrecord & {
        // Slot 0 is left alone, as objects count from 1. The record is initialised before the kind
        // and the position are set, and nobj grows along with k so that the stave is consistent
        // after each call.
        Tobjectrecord &o = st.objects[++k];
        initobjectrecord(o);
        o.typ = kind;
        o.x = int16_t(30 * k);
        o.y = st.sy + k;
        o.sy = uint8_t(k);
        st.nobj = uint8_t(k);
        return o;
    };
    add(okclef).clef.clef = clefbass;
    add(okkeysig).keysig.ks = -3;
    Tobjectrecord &ts = add(oktimesig);
    ts.timesig.top = 6;
    ts.timesig.bot = 8;
    Tobjectrecord &n = add(oknote);
    n.note.d = 5;
    n.note.p = 4;
    n.note.s = 1;
    // The two notes point at each other by slot number: b_rt of object 4 holds 6, and b_lf of
    // object 6 holds 4. Inserting an object between them means changing both.
    n.note.b_rt = 6;
    n.note.dm = 0x0302;
    n.note.emp = 2;
    Tobjectrecord &bl = add(okbarline);
    bl.barline.btyp = 1;
    bl.barline.bn = 12;
    Tobjectrecord &n2 = add(oknote);
    n2.note.d = 5;
    n2.note.s = 0;
    n2.note.b_lf = 4;
    Tobjectrecord &t = add(oktext);
    t.text.font = 2;
    t.text.text = "dolce";
    Tobjectrecord &h = add(okhairpin);
    h.hairpin.hwid = 60;
    h.hairpin.deep = 4;
    // The format does not store this volume and reading yields 127; another value would break the
    // byte comparison of the staves.
    h.hairpin.hvol = 127;
}

// Copies the staves by value, so the copy outlives a reset of the score. The loop includes
// stavecount, since stave 0 comes on top of the count, and entry s is therefore stave s.
std::vector<std::unique_ptr<Tstaverecord>> snapshot(const Tscore &score)
{
    std::vector<std::unique_ptr<Tstaverecord>> copy;
    for (int s = 0; s <= score.stavecount; ++s) {
        copy.push_back(newstaverecord());
        *copy.back() = *score.staves[s];
    }
    return copy;
}

TEST_F(RecordFile, WholeScoreHasTheRecordLayoutAndReadsBackEqual)
{
    buildscore(doc, session, 3);
    addobjects(*score.staves[1]);
    addobjects(*score.staves[3]);
    const auto before = snapshot(score);
    const Tscoreoptions optionsbefore = score.scoreoptions;
    const Tpagesetup pagebefore = score.pagesetup;

    scoreangle = 15;
    // Font numbers 0 to 2 are written, since fontsinuse names the highest number and not how many
    // there are. That is why the reader reports three fonts.
    const auto bytes = buildlegacyscore(score, {.first = 0, .last = 3, .fontsinuse = 2, .screenppi = 96, .ghb = 1});
    ASSERT_EQ(bytes.size() % recordsize, 0u);
    // Each stave has an opening record besides its objects: 2 for stave 0, 9 for stave 1, 1 for
    // the empty stave 2 and 9 for stave 3, together 21. With header, page record, six font records
    // and four stave records the file has 33 records.
    const size_t objectrecords = (1 + 1) + (1 + 8) + 1 + (1 + 8);
    ASSERT_EQ(bytes.size() / recordsize, 2 + 2 * 3 + 4 + objectrecords);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 0x76);
    EXPECT_EQ(bytes[2], 0x53);
    EXPECT_EQ(bytes[3], rfnaturals | rfboxedbarnums);
    EXPECT_EQ(bytes[4], 'B');
    EXPECT_EQ(bytes[7], 15);
    // Bytes 8-9 hold the version, low byte first: 0x0321 is 801.
    EXPECT_EQ(bytes[8], 0x21);
    EXPECT_EQ(bytes[9], 0x03);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[17], 96);
    EXPECT_EQ(bytes[20], 3);
    EXPECT_EQ(bytes[21], 10 | 3 << 4);
    // stave scale in thousandths at page-record bytes 19-20
    EXPECT_EQ(bytes[22 + 19] | bytes[22 + 20] << 8, 275);

    // Stave records follow the six font records, stave 0 first.
    const size_t staverecs = (2 + 6) * recordsize;
    EXPECT_EQ(bytes[staverecs + 15] & 0x80, 0x80);
    EXPECT_EQ(bytes[staverecs], 0);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(bytes[staverecs + s * recordsize + 15] & 0x80, 0) << s;
        // Compares the low byte of the height alone; for stave 3 that is 300 - 256 = 44.
        EXPECT_EQ(bytes[staverecs + s * recordsize + 0], uint8_t(100 * s)) << s;
    }
    // Object records stave by stave, each stave opening with index 0.
    std::vector<std::pair<int, int>> order;
    for (size_t at = staverecs + 4 * recordsize; at < bytes.size(); at += recordsize)
        order.push_back({bytes[at], bytes[at + 1]});
    std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}};
    for (int k = 0; k <= 8; ++k) expected.push_back({1, k});
    expected.push_back({2, 0});
    for (int k = 0; k <= 8; ++k) expected.push_back({3, k});
    EXPECT_EQ(order, expected);

    resetscore(doc, session);
    resetrecordformat();
    // Set to the opposite of what was written, so the check below proves that the value came from
    // the file.
    score.naturalsinkeychange = false;
    Trecordreadresult result;
    ASSERT_TRUE(read(score, bytes, result, {.screenppi = 96}));
    EXPECT_EQ(result.ghb, 1);
    EXPECT_EQ(scoreangle, 15);
    EXPECT_EQ(result.fontcount, 3);
    EXPECT_DOUBLE_EQ(result.ratio, 1.0);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_TRUE(result.beyondcount.empty());
    ASSERT_EQ(score.stavecount, 3);
    for (int s = 0; s <= 3; ++s)
        EXPECT_TRUE(svtest::stavebytes(*score.staves[s]) == svtest::stavebytes(*before[s])) << "stave " << s;
    EXPECT_TRUE(score.naturalsinkeychange);
    EXPECT_EQ(score.scoreoptions.barnumtype, optionsbefore.barnumtype);
    EXPECT_EQ(score.scoreoptions.barnumfreq, optionsbefore.barnumfreq);
    EXPECT_EQ(score.scoreoptions.spacing, optionsbefore.spacing);
    EXPECT_EQ(score.scoreoptions.pulse, optionsbefore.pulse);
    EXPECT_EQ(score.scoreoptions.tempo, optionsbefore.tempo);
    EXPECT_EQ(score.scoreoptions.startpage, optionsbefore.startpage);
    EXPECT_EQ(score.scoreoptions.proximity, optionsbefore.proximity);
    EXPECT_EQ(score.scoreoptions.playgracenotes, optionsbefore.playgracenotes);
    EXPECT_EQ(score.scoreoptions.boxedbarnums, optionsbefore.boxedbarnums);
    // Walks the measures through member pointers, and compares exactly because the values chosen
    // in buildscore are whole thousandths.
    for (auto field : {&Tpagesetup::width, &Tpagesetup::height, &Tpagesetup::topm, &Tpagesetup::botm,
                       &Tpagesetup::rightm, &Tpagesetup::leftm, &Tpagesetup::gutm, &Tpagesetup::headm,
                       &Tpagesetup::footm})
        EXPECT_EQ(score.pagesetup.*field, pagebefore.*field);
    EXPECT_EQ(score.pagesetup.facing, pagebefore.facing);
    EXPECT_EQ(score.pagesetup.orientation, pagebefore.orientation);
    EXPECT_DOUBLE_EQ(score.stavescale, 0.275);
    for (int f = 0; f <= 2; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(score.scorefonts[f].name, f == 0 ? "Times New Roman" : f == 1 ? "A font with a name of 25c" : "Arial");
        EXPECT_TRUE(score.scorefonts[f].assigned);
    }
    EXPECT_EQ(score.scorefonts[1].size, 14);
    EXPECT_EQ(score.scorefonts[1].style, fontbold | fontunderline);
    EXPECT_EQ(score.scorefonts[1].colour, 0x000000FFu);
    EXPECT_EQ(score.scorefonts[1].charset, 161);
    EXPECT_EQ(score.scoreoptions.scorefont.name, "Times New Roman");
    EXPECT_EQ(score.scoreoptions.scorefont.colour, 0x00102030u);
}

TEST_F(RecordFile, FontNamesSplitAtTwentyAndStopAtThirtyTwo)
{
    buildscore(doc, session, 1);
    // The name is still 40 characters long. Its distinct beginning shows that the front is kept
    // and the end cut.
    score.scorefonts[1].name = std::string(40, 'n').replace(0, 3, "Abc");
    const auto bytes = buildlegacyscore(score, {.first = 0, .last = 1, .fontsinuse = 2});
    // Skips the header, the page record and the two records of font 0 to reach font 1. The first
    // record holds its number, the length 20 and the characters; the second starts with the length
    // of the rest, 32 - 20 = 12.
    const uint8_t *a = &bytes[(2 + 2) * recordsize];
    const uint8_t *b = a + recordsize;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 20);
    EXPECT_EQ(b[0], 12);
    // font 0's second record carries the rest of a 15-character name: none
    EXPECT_EQ(bytes[3 * recordsize], 0);

    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(read(score, bytes, result));
    // Three letters and 29 more make the 32 characters that survive.
    EXPECT_EQ(score.scorefonts[1].name, "Abc" + std::string(29, 'n'));
}

TEST_F(RecordFile, EveryFontNumberInUseStillGivesAReadableFile)
{
    buildscore(doc, session, 2);
    // Fills the font numbers that buildscore leaves free, so that the table is in use up to 255.
    for (int f = 3; f <= 255; ++f) score.scorefonts[f] = {true, "Font " + std::to_string(f), 10, 0, 0, 0};
    const auto bytes = buildlegacyscore(score, {.first = 0, .last = 2, .fontsinuse = 255});
    EXPECT_EQ(bytes[20], 255);
    // The count is a single byte, so 255 fonts are written, numbers 0 to 254, instead of 256,
    // which would wrap to 0. The remaining records are header and page, three staves, two records
    // for the objects of stave 0 and one for each of the empty staves.
    ASSERT_EQ(bytes.size() / recordsize, 2 + 2 * 255 + 3 + 2 + 1 + 1);

    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(read(score, bytes, result));
    EXPECT_EQ(result.fontcount, 255);
    EXPECT_EQ(score.scorefonts[254].name, "Font 254");
    ASSERT_EQ(score.stavecount, 2);
    // The last stave's height and the title further on show that the reader found the staves just
    // behind the 510 font records.
    EXPECT_EQ(score.staves[2]->sy, 200);
    EXPECT_EQ(score.staves[0]->objects[1].text.text.view(), "Title");
}

TEST_F(RecordFile, StaveRangeIsPartialAndNumberedFromOne)
{
    buildscore(doc, session, 8);
    addobjects(*score.staves[6]);
    // Takes staves 5 to 7 out of eight. They become 1 to 3 in the file, and no stave-0 record is
    // written.
    const auto bytes = buildlegacyscore(score, {.first = 5, .last = 7, .fontsinuse = 0});
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[3] & rfpartial, rfpartial);
    // Two of these records belong to font 0, which is written even when the highest font number is
    // 0.
    const size_t staverecs = (2 + 2) * recordsize;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bytes[staverecs + i * recordsize + 15] & 0x80, 0);
        // The heights stay those of the full score, 500 to 700; the renumbering does not move the
        // staves.
        EXPECT_EQ(bytes[staverecs + i * recordsize] | bytes[staverecs + i * recordsize + 1] << 8, 100 * (5 + i));
    }
    std::vector<int> stavebytes;
    for (size_t at = staverecs + 3 * recordsize; at < bytes.size(); at += recordsize) stavebytes.push_back(bytes[at]);
    // Stave 6 is now number 2 and appears nine times, for its opening record and eight objects.
    // The empty staves on either side have just the opening record.
    EXPECT_EQ(stavebytes, (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3}));

    // Must be taken before the reset, which empties the score the bytes came from. The indexes
    // differ afterwards: stave 2 of the new score is before[6].
    const auto before = snapshot(score);
    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(read(score, bytes, result));
    EXPECT_TRUE(result.partial);
    ASSERT_EQ(score.stavecount, 3);
    EXPECT_TRUE(score.staves[0]->invisible);
    EXPECT_EQ(score.staves[2]->nobj, 8);
    EXPECT_EQ(score.staves[2]->sy, 600);
    EXPECT_EQ(std::memcmp(&score.staves[2]->objects[4], &before[6]->objects[4], sizeof(Tobjectrecord)), 0);

    // First 0 always means the whole score, never a partial file that would
    // still carry a stave-0 record.
    buildscore(doc, session, 4);
    // The range asks for staves up to 3, but because it starts at 0 all four are written and the
    // partial flag stays clear.
    const auto whole = buildlegacyscore(score, {.first = 0, .last = 3});
    EXPECT_EQ(whole[0], 4);
    EXPECT_EQ(whole[3] & rfpartial, 0);
}

TEST_F(RecordFile, StaveNumbersBeyond255WrapAndAreRecovered)
{
    buildscore(doc, session, 300);
    // These staves lie around the point where the stave byte wraps: 255 still fits, 256 is stored
    // as 0, 257 as 1 and 300 as 44. The x of each object holds its stave number, so a misplaced
    // object gives itself away.
    for (int s : {255, 256, 257, 300}) {
        Tstaverecord &st = *score.staves[s];
        st.nobj = 1;
        initobjectrecord(st.objects[1]);
        st.objects[1].typ = okdynamic;
        st.objects[1].x = int16_t(s);
        st.objects[1].y = st.sy;
    }
    const auto bytes = buildlegacyscore(score, {.first = 0, .last = 300});
    // The count 300 is 256 + 44, so the low byte is 44 and the high byte, at 15, is 1.
    EXPECT_EQ(bytes[0], 300 & 255);
    EXPECT_EQ(bytes[15], 1);

    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(read(score, bytes, result));
    ASSERT_EQ(score.stavecount, 300);
    EXPECT_EQ(result.skipped, 0);
    for (int s : {255, 256, 257, 300}) {
        EXPECT_EQ(score.staves[s]->objects[1].x, s) << s;
        EXPECT_EQ(score.staves[s]->objects[1].typ, okdynamic) << s;
    }
    // Staves 0 and 1 share their stored byte with 256 and 257. That they keep their own contents
    // shows that the later objects were not put on them.
    EXPECT_EQ(score.staves[0]->nobj, 1);
    EXPECT_EQ(score.staves[0]->objects[1].typ, okheadertext);
    EXPECT_EQ(score.staves[1]->nobj, 0);
}

TEST_F(RecordFile, TemplateCarriesItsDescriptionInPiecesOf21)
{
    // The two description bits tell how many records were written: 0x20 means one, 0x10 two and
    // 0x30 three. So 43 characters need three records, and three records of 21 are the limit,
    // which cuts 70 characters to 63. An empty description still takes one record and reads back
    // as a single space.
    struct Case {
        std::string description;
        uint8_t bits;
        std::string back;
    };
    const Case cases[] = {
        {"", 0x20, " "},
        {std::string(21, 'a'), 0x20, std::string(21, 'a')},
        {std::string(22, 'b'), 0x10, std::string(22, 'b')},
        {std::string(43, 'c'), 0x30, std::string(43, 'c')},
        {std::string(70, 'd'), 0x30, std::string(63, 'd')},
    };
    for (const Case &c : cases) {
        buildscore(doc, session, 1);
        const auto bytes = buildlegacyscore(score, {.first = 0, .last = 1, .templateflag = true, .description = c.description});
        EXPECT_EQ(bytes[3] & (rftemplate | rfdescriptionmask), rftemplate | c.bits) << c.description.size();
        resetscore(doc, session);
        Trecordreadresult result;
        ASSERT_TRUE(read(score, bytes, result));
        EXPECT_TRUE(result.templateflag);
        EXPECT_EQ(score.scoreoptions.description.view(), c.back);
        EXPECT_EQ(score.stavecount, 1);
    }
}

TEST_F(RecordFile, StaveFieldsNeverSpillIntoTheirNeighbours)
{
    buildscore(doc, session, 3);
    // A size of 2 does not fit its single bit and has to end up as 1, without setting the
    // neighbouring bits for ossia or the legacy mark.
    score.staves[1]->size = 2;
    score.staves[1]->ossia = false;
    score.staves[1]->legacymark = 0;
    score.staves[1]->lines = 5;
    score.staves[2]->lines = 12;  // a TAB stave: more lines than three bits hold
    score.staves[2]->size = 0;
    score.staves[2]->ossia = false;
    score.staves[2]->invisible = false;
    score.staves[3]->nobj = 255;
    score.scoreoptions.barnumtype = 7;
    // The frequency has four bits, so 31 is limited to 15, and the type 7 is limited to 3 both in
    // the header and in the stave records.
    score.scoreoptions.barnumfreq = 31;
    const auto bytes = buildlegacyscore(score, {.first = 0, .last = 3});
    // Skips header and page record, the two records of font 0 and the record of stave 0.
    const uint8_t *s1 = &bytes[(2 + 2 + 1) * recordsize];
    EXPECT_EQ(s1[15], 5 << 1 | 16);
    EXPECT_EQ(s1[6] >> 5, 3);
    const uint8_t *s2 = s1 + recordsize;
    // Lines are stored as 5 instead of 12, because 12 << 1 is 24 and would set bit 16, which means
    // small size.
    EXPECT_EQ(s2[15], 5 << 1);
    // Two records further on is stave 3, whose byte 7 is the object count; 255 is lowered to the
    // 251 objects a stave can hold.
    EXPECT_EQ(s1[2 * recordsize + 7], 251);
    EXPECT_EQ(bytes[21], 15 | 3 << 4);

    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(read(score, bytes, result));
    EXPECT_EQ(score.staves[1]->size, 1);
    EXPECT_FALSE(score.staves[1]->ossia);
    EXPECT_EQ(score.staves[2]->lines, 5);
    EXPECT_EQ(score.staves[2]->size, 0);
    EXPECT_EQ(score.staves[3]->nobj, 251);
}

// TAB staves of four and six strings keep their line count; only counts
// the three bits cannot hold fall back to five.
TEST_F(RecordFile, TabStavesOfFourAndSixLinesReadBackWithTheirCount)
{
    buildscore(doc, session, 3);
    // These counts fit the three bits above the lowest one in byte 15: 6 is stored as 12, well
    // clear of bit 16.
    score.staves[1]->lines = 4;
    score.staves[2]->lines = 6;
    score.staves[3]->lines = 1;
    for (int s = 1; s <= 3; ++s) score.staves[s]->stype = 2;
    const auto bytes = buildlegacyscore(score, {.first = 0, .last = 3});
    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(read(score, bytes, result));
    EXPECT_EQ(score.staves[1]->lines, 4);
    EXPECT_EQ(score.staves[2]->lines, 6);
    EXPECT_EQ(score.staves[3]->lines, 1);
}

TEST_F(RecordFile, ScoreTestsOfTheWriter)
{
    buildscore(doc, session, 2);
    // A score fresh from buildscore is the baseline: it fits, has nothing beyond clefs and keys,
    // and loses nothing. The changes below are judged against this.
    EXPECT_TRUE(fitsrecordformat(score, 1, 2));
    EXPECT_FALSE(hasmorethanclefsandkeys(score, 1, 2));
    EXPECT_FALSE(haslegacylosses(score, 1, 2));
    addobjects(*score.staves[2]);
    EXPECT_TRUE(hasmorethanclefsandkeys(score, 1, 2));
    // The objects were added to stave 2, so a range that ends at stave 1 must not see them.
    EXPECT_FALSE(hasmorethanclefsandkeys(score, 1, 1));
    // One more than a signed 16-bit word can hold. The stave limit below, -32769, is one less than
    // such a word can hold, so both ends of the range are covered.
    score.staves[2]->objects[8].y = 32768;
    EXPECT_FALSE(fitsrecordformat(score, 1, 2));
    EXPECT_TRUE(fitsrecordformat(score, 1, 1));
    score.staves[1]->miny = -32769;
    EXPECT_FALSE(fitsrecordformat(score, 1, 1));

    // From here on each change stands for something the format drops. It is undone before the next
    // one, so it cannot be the cause of the next result.
    score.staves[2]->objects[7].text.emel = 2;
    EXPECT_TRUE(haslegacylosses(score, 1, 2));
    score.staves[2]->objects[7].text.emel = 0;
    score.staves[1]->sname = "Flute";
    EXPECT_TRUE(haslegacylosses(score, 1, 2));
    score.staves[1]->sname = "";
    // This one is an option of the score and not of a stave, so it counts for the chosen range
    // too.
    score.scoreoptions.spin = 1;
    EXPECT_TRUE(haslegacylosses(score, 1, 2));
    score.scoreoptions.spin = 0;
    score.staves[2]->objects[3].typ = okfulltext;
    EXPECT_TRUE(haslegacylosses(score, 1, 2));
}

TEST_F(RecordFile, FileReaderReadsFromDiskAndReportsMissingFiles)
{
    buildscore(doc, session, 2);
    addobjects(*score.staves[2]);
    const auto bytes = buildlegacyscore(score, {.first = 0, .last = 2});
    // The directory and the file in it are removed when the object goes out of scope, also when an
    // ASSERT ends the test early.
    QTemporaryDir dir;
    const std::string name = dir.filePath("Old score.SVQ").toStdString();
    {
        // The block closes the stream before the file is read; without that, bytes could still be
        // waiting in its buffer.
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    resetscore(doc, session);
    Trecordreadresult result;
    ASSERT_TRUE(replacewithrecordscorefile(score, name, {}, result));
    EXPECT_EQ(score.stavecount, 2);
    EXPECT_EQ(score.staves[2]->nobj, 8);
    // A missing file throws the same type as an unreadable one; it does not return false, which
    // stands for a declined later version.
    EXPECT_THROW(replacewithrecordscorefile(score, name + ".missing", {}, result), Ebadfile);
}

} // namespace
