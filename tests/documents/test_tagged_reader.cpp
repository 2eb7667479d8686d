// The reader on hand-made files: defaults, fallbacks and damaged input.
#include "documents/documentfile.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "documenttest.h"
#include "../support/stavebytes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace documenttest;

// A read's status, shown with its error when a check on it fails.
struct Readstatus {
    // The tests below meet three values: 0 for a score that was read, 1 for a file refused as
    // incomplete, and 2 when the question about a newer file was answered with 2.
    int status;
    std::string error;
    // Comparing with a plain number lets a test write ASSERT_EQ(readscore(...), 0), while a
    // failure still prints the whole record, error text included, through the operator below.
    bool operator==(int other) const { return status == other; }
};
std::ostream &operator<<(std::ostream &out, const Readstatus &r)
{
    return out << r.status << " (" << r.error << ")";
}

// Reads text into score and returns status and error together. The file's version and its partial
// flag are handed back just where the caller passes a pointer for them.
Readstatus readscore(sv::Tscore &score, const std::string &text, int *version = nullptr, bool *partial = nullptr)
{
    const sv::Ttaggedread read = sv::replacewithtaggedscoretext(score, text);
    if (version) *version = read.version;
    if (partial) *partial = read.partial;
    return {read.status, read.error};
}

using TaggedReader = Cleanscore;

// Changes the first match alone. A fragment that is not found is reported as a failure and the
// text returned unchanged, so a test cannot quietly run on an unedited fixture. EXPECT is used
// because ASSERT cannot leave a function that returns a value.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(TaggedReader, KeysInAnyOrderAbsentKeysTakeTheirDefaults)
{
    // Left from a piped score read before.
    score.scoreoptions.spin = 1;
    // Both options are set to the opposite of what the file's defaults give, 0 and true, so the
    // checks below fail if the read merely leaves absent keys alone.
    score.scoreoptions.notspin = false;
    ASSERT_EQ(readscore(score, readfile(fixture("keys-shuffled-and-absent-plain.svq"))), 0);
    const sv::Tstaverecord &s = *score.staves[1];
    EXPECT_EQ(s.midiU, 41);
    EXPECT_EQ(s.midiD, 41);                  // midiU came first and midiD is absent
    EXPECT_EQ(s.lines, 12);                  // 13 TAB pitches: 12 kept
    // tabp counts from 0, so index 11 is the twelfth pitch, the last one kept.
    EXPECT_EQ(s.tabp[11], 64);
    EXPECT_EQ(s.objects[1].curve.cgrad, 90); // cgrad absent
    EXPECT_EQ(s.objects[2].curve.cgrad, 45);
    EXPECT_EQ(s.objects[2].curve.c_lf, 1);
    EXPECT_EQ(s.objects[3].patch.cpatch1, 20);
    EXPECT_EQ(s.objects[3].patch.cpatch2, 20); // cpatch2 absent
    EXPECT_EQ(score.staves[0]->objects[1].tal, 3);
    EXPECT_EQ(score.staves[0]->objects[1].text.text, "Sonata");
    EXPECT_EQ(score.scoreoptions.pulse, 2);
    EXPECT_EQ(score.scoreoptions.tempo, 120);
    EXPECT_EQ(score.scoreoptions.spin, 0);
    EXPECT_TRUE(score.scoreoptions.notspin);
    EXPECT_EQ(score.scorefonts[1].name, "Times New Roman"); // name of the entry before
    EXPECT_EQ(score.scorefonts[1].style, sv::fontbold | sv::fontitalic);
    EXPECT_EQ(score.scorefonts[1].size, 9);
}

TEST_F(TaggedReader, OlderSpellingsAndFallbacksOfObjectKeys)
{
    // Forms the writer never produces but files may hold: older key names,
    // "T" for true, hexadecimal numbers, lower-case letters, malformed values.
    const std::string good = readfile(fixture("one-note-plain.svq"));
    // This must match the fixture letter for letter, since replaced looks it up as plain text. The
    // cases put their own object in its place.
    const std::string noteline = "Object 1 [ x 120; y 100; typ=note; p 0; s 3; d 1/4;]";
    using Check = std::function<void(const sv::Tobjectrecord &)>;
    // The keys of a case follow "x 1; " inside object 1 of stave 1, and its check receives the
    // record that came out.
    struct Case {
        const char *line;
        Check check;
    } cases[] = {
        {"typ=note; st 2; d 1/2; rest=T; emp $1F; dm x/y;",
         [](const sv::Tobjectrecord &o) {
             EXPECT_EQ(o.note.s, 2);
             // A duration is stored as a code, not as the fraction's lower number: 1/2 gives 2,
             // and the fixture's 1/4 gives 3.
             EXPECT_EQ(o.note.d, 2);
             EXPECT_TRUE(o.note.rest);
             // The dollar sign marks hexadecimal: 1F is 1 * 16 + 15 = 31.
             EXPECT_EQ(o.note.emp, 31);
             EXPECT_EQ(o.note.dm, 0);
         }},
        {"typ=note; rest=y; d 1/3;",
         [](const sv::Tobjectrecord &o) {
             EXPECT_FALSE(o.note.rest); // booleans are upper case only
             // 1/3 is not a known duration and falls back to 3, the same code that 1/4 gives.
             EXPECT_EQ(o.note.d, 3);
         }},
        {"typ=line; lid 77; ldep q; lglobal=Y; pedpts \"5,x,7\";",
         [](const sv::Tobjectrecord &o) {
             EXPECT_EQ(o.line.lid, 77);
             // The letter q stands for a value that is not a number. The fallback belongs to the
             // key: 1 for ldep, 2 for cdep, 90 for cgrad, 127 for hvol.
             EXPECT_EQ(o.line.ldep, 1);
             EXPECT_EQ(o.line.lflags, 1);
             ASSERT_EQ(o.line.count, 2); // the bad value counts as 0 and ends the list
             // pedpts counts from 1. The 7 after the bad value is not taken, so the list ends at
             // two entries.
             EXPECT_EQ(o.line.pedpts[1], 5);
             EXPECT_EQ(o.line.pedpts[2], 0);
         }},
        {"typ=curv; cid 9; cdep q; cgrad q;",
         [](const sv::Tobjectrecord &o) {
             EXPECT_EQ(o.curve.cid, 9);
             EXPECT_EQ(o.curve.cdep, 2);
             EXPECT_EQ(o.curve.cgrad, 90);
         }},
        {"typ=hair; hid 5; deep q; hvol q;",
         [](const sv::Tobjectrecord &o) {
             EXPECT_EQ(o.hairpin.hid, 5);
             EXPECT_EQ(o.hairpin.deep, 1);
             EXPECT_EQ(o.hairpin.hvol, 127);
         }},
        {"typ=NEWPATCH; cpatch1 q;",
         [](const sv::Tobjectrecord &o) {
             EXPECT_EQ(o.typ, sv::okpatch);
             // cpatch1 falls back to -1, and cpatch2, which is absent, takes the value of cpatch1
             // even when that is a fallback.
             EXPECT_EQ(o.patch.cpatch1, -1);
             EXPECT_EQ(o.patch.cpatch2, -1);
         }},
        {"typ=bogus; clef perc2;",
         [](const sv::Tobjectrecord &o) {
             // An unknown kind name is read as a clef, and the keys after it are then read as a
             // clef's keys.
             EXPECT_EQ(o.typ, sv::okclef);
             EXPECT_EQ(o.clef.clef, 6);
         }},
        {"typ=clef; clef zz;", [](const sv::Tobjectrecord &o) { EXPECT_EQ(o.clef.clef, 4); }},
        {"typ=ltext; fstr \"a\"; ffnt 0; fal=r;", [](const sv::Tobjectrecord &o) { EXPECT_EQ(o.tal, 2); }},
        {"typ=tempo; tetyp 2; trel=N; tdur zz;",
         [](const sv::Tobjectrecord &o) {
             EXPECT_EQ(o.tempo.tetyp, 2);
             EXPECT_EQ(o.tempo.tdur, 3);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The same score serves each case in turn, so it is emptied first and a value from the
        // case before cannot satisfy a check.
        sv::resetscore(doc, session);
        ASSERT_EQ(readscore(score, replaced(good, noteline, std::string("Object 1 [ x 1; ") + c.line + "]")), 0);
        c.check(score.staves[1]->objects[1]);
    }

    // Before version 512 a clef is a number.
    sv::resetscore(doc, session);
    std::string old = replaced(good, noteline, "Object 1 [ x 1; typ=clef; clef 5;]");
    // The version in the header decides how the clef key is read. In a file of version 801 the
    // same key takes names such as perc2.
    ASSERT_EQ(readscore(score, replaced(old, "fileversion 801;", "fileversion 500;")), 0);
    EXPECT_EQ(score.staves[1]->objects[1].clef.clef, 5);
}

// Keys and numbers read where they lie: at a line's end, broken over lines,
// a value the quick decimal path leaves to the full one, a closing bracket
// where a value was due, and plain or scrambled alike.
TEST_F(TaggedReader, TokensAndNumbersWhereverTheyLie)
{
    const std::string good = readfile(fixture("one-note-plain.svq"));
    const std::string noteline = "Object 1 [ x 120; y 100; typ=note; p 0; s 3; d 1/4;]";
    // The padding in the cut case is worked out from this length: head, spaces and the four bytes
    // of "y 12" make 255 together. A different head keeps the sum right as long as it is no longer
    // than 251 bytes.
    const std::string head = "Object 1 [ x 1; typ=note; ";
    // The line is cut after 255 bytes: "y 12" is read, "34;]" is lost.
    const std::string cut = head + std::string(255 - head.size() - 4, ' ') + "y 12" + "34;] p 5;\r\n p 2;]";
    const struct {
        std::string object;
        // The expected y. The lowest 32-bit number is written as -2147483647 - 1 because C++ reads
        // 2147483648 as a literal too large for int before it applies the minus. That same number
        // without its sign is one past the range and is read as 0.
        int32_t y;
        // In most cases p follows y, so a correct p shows that a bad or missing y did not take the
        // next key with it.
        int p;
        bool scrambled = true; // also read scrambled
    } cases[] = {
        {head + "y 123456789; p 2;]", 123456789, 2},
        {head + "y 1234567890; p 2;]", 1234567890, 2},
        {head + "y -2147483648; p -2;]", -2147483647 - 1, -2},
        {head + "y 2147483648; p 2;]", 0, 2},
        {head + "y +7; p 2;]", 7, 2},
        {head + "y $1F; p 2;]", 31, 2},
        {head + "y 12a; p 2;]", 0, 2},
        {head + "y -; p 2;]", 0, 2},
        {head + "y=5;p=2;]", 5, 2},
        {head + "Y\t5 ; P 2 ;]", 5, 2},
        {head + "y; p 2;]", 0, 2},
        {head + "p 2; y ]", 0, 2},
        {head + "\"y\" 5; p 2;]", 0, 2}, // a quoted token is no key
        {head + "p 2;\r\n y\r\n 55 ;\r\n]", 55, 2},
        {head + "p 2; y\r55;\r]", 55, 2},
        {head + "y 66; p 2;\r\n\r\n   \r\n ]", 66, 2},
        {cut, 12, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.object);
        const std::string text = replaced(good, noteline, c.object);
        for (bool scrambled : {false, true}) {
            if (scrambled && !c.scrambled) continue;
            sv::resetscore(doc, session);
            Readstatus result;
            if (scrambled) {
                // The directory is removed when this block ends, by which time the file has been
                // read into the score.
                QTemporaryDir dir;
                const std::string name = dir.filePath("s.svq").toStdString();
                writefile(name, text);
                // The file is scrambled in place, under the name it was written to, and the same
                // name is then read.
                sv::scramblescorefile(name, 'k');
                const sv::Ttaggedread read = sv::replacewithtaggedscorefile(score, name);
                result = {read.status, read.error};
            } else {
                result = readscore(score, text);
            }
            ASSERT_EQ(result, 0) << (scrambled ? "scrambled" : "plain");
            const sv::Tobjectrecord &o = score.staves[1]->objects[1];
            EXPECT_EQ(o.y, c.y) << (scrambled ? "scrambled" : "plain");
            EXPECT_EQ(o.note.p, c.p) << (scrambled ? "scrambled" : "plain");
            // typ stands before y and p in each case, so the kind must survive whatever follows
            // it.
            EXPECT_EQ(o.typ, sv::oknote);
        }
    }
}

TEST_F(TaggedReader, OlderSpellingsAndFallbacksOfScoreAndStaveKeys)
{
    std::string text = readfile(fixture("one-note-plain.svq"));
    // The options are given q to bring out their fallbacks. The fragments looked for here and
    // below include the fixture's exact spacing and line ends.
    text = replaced(text, "  tempo 120; patch 0;",
                    "  tempo q; patch 0; title \"Second line\"; neaten1 q; barnumfreq q; lsg q; pnpos q; stavesize q;");
    text = replaced(text, "   pagen 1;\r\n  \r\n\r\n nobj 1;",
                    "  pagen 0; midiU 9; startpage 7; lines 6; tabp \"40,0,30\"; xtnl q; sy q;\r\n"
                    "  percmap \"(122007),[99999999],1615009\";\r\n nobj 1;");
    text = replaced(text, "fsize 12; ]", "fsize 12; fcolour 255; fcharset q; ]");
    ASSERT_EQ(readscore(score, text), 0);
    const sv::Tscoreoptions &o = score.scoreoptions;
    EXPECT_EQ(o.title, "Second line");
    EXPECT_EQ(o.tempo, 120);
    EXPECT_EQ(o.neaten1, 1);
    EXPECT_EQ(o.barnumfreq, 5);
    EXPECT_EQ(o.lsg, 30);
    EXPECT_EQ(o.pnpos, 4);
    // stavesize is kept as stavescale, a fraction, and its fallback is 0.3.
    EXPECT_DOUBLE_EQ(score.stavescale, 0.3);
    EXPECT_EQ(o.startpage, 7); // also taken inside a stave
    EXPECT_EQ(score.scorefonts[0].colour, 255u);
    EXPECT_EQ(score.scorefonts[0].charset, 1);
    const sv::Tstaverecord &s = *score.staves[1];
    // A page number of 0 in the file is raised to 1.
    EXPECT_EQ(s.pagen, 1);
    // midiD is absent from the stave and follows midiU, here 9.
    EXPECT_EQ(s.midiD, 9);
    EXPECT_EQ(s.lines, 5); // a zero TAB pitch clears them all
    EXPECT_EQ(s.tabp[0], 0);
    EXPECT_EQ(s.xtnl, -1); // the fallback cut to its byte
    // sy is wide enough for the whole fallback, 2147483647 or hexadecimal 7FFFFFFF. The lowest
    // byte of that number is FF, which as a signed byte is -1.
    EXPECT_EQ(s.sy, 2147483647);
    EXPECT_EQ(s.percmap[1][2 + 5], 7);
    // Every cell of the map is counted, so an entry written to a wrong place is noticed even
    // though the one expected cell is right.
    int cells = 0; // row 16 and an overlong number lie outside the map
    for (const auto &row : s.percmap)
        for (uint8_t key : row) cells += key != 0;
    EXPECT_EQ(cells, 1);
}

TEST_F(TaggedReader, UnknownKeysTakeTheirValuesWithThem)
{
    // Starts at 0 so that 801 can have come from nowhere but the file.
    int version = 0;
    ASSERT_EQ(readscore(score, readfile(fixture("unknown-keys-with-values-plain.svq")), &version), 0);
    EXPECT_EQ(version, 801);
    EXPECT_EQ(score.scoreoptions.tempo, 90);
    const sv::Tobjectrecord &o = score.staves[1]->objects[1];
    EXPECT_EQ(o.typ, sv::oknote);
    EXPECT_EQ(o.y, 100);      // not taken from "newflag=Y"
    EXPECT_EQ(o.note.p, 2);
    EXPECT_EQ(o.note.s, 1);
    EXPECT_EQ(o.note.d, 4);
    EXPECT_EQ(score.staves[1]->lines, 4);
}

TEST_F(TaggedReader, KeysOfAnotherKindLeaveThePayloadAlone)
{
    // Kinds share one payload area: "ks" would land on the note's duration
    // and "8up" on its position.
    const std::string text = replaced(readfile(fixture("one-note-plain.svq")), "d 1/4;]", "d 1/4; ks 6; 8up=Y; cdep 9;]");
    ASSERT_EQ(readscore(score, text), 0);
    // The values are those of the fixture's note, with 3 as the code for 1/4. Had ks been stored,
    // its 6 could have replaced that 3.
    const sv::Tobjectrecord &n = score.staves[1]->objects[1];
    EXPECT_EQ(n.note.d, 3);
    EXPECT_EQ(n.note.p, 0);
    EXPECT_EQ(n.note.s, 3);
}

TEST_F(TaggedReader, EmptyGroupBlockKeepsTheFonts)
{
    ASSERT_EQ(readscore(score, readfile(fixture("empty-group-block-plain.svq"))), 0);
    EXPECT_EQ(score.scorefonts[0].name, "Georgia");
    // The score's own font agrees with entry 0 of the table even though the group block says
    // nothing.
    EXPECT_EQ(score.scoreoptions.scorefont.name, "Georgia");
    EXPECT_EQ(score.scorefonts[2].name, "Courier New");
    EXPECT_EQ(score.scorefonts[2].size, 14);
    EXPECT_EQ(score.staves[1]->objects[1].ftext.ffnt, 2);
    EXPECT_EQ(score.staves[1]->objects[1].ftext.fstr, "Andante");

    // The writer leaves out a block that would be empty: unnamed groups in use.
    const std::string text = sv::writepreparedscoretext(score, "x.svq", sv::Tsavescope::whole(score));
    // The text is written from the score just read, then checked for the missing block and read
    // back in, so writer and reader are tested against each other.
    EXPECT_EQ(text.find("GROUP"), std::string::npos);
    EXPECT_EQ(text.find(" [\r\n ]\r\n"), std::string::npos);
    sv::resetscore(doc, session);
    ASSERT_EQ(readscore(score, text), 0);
    EXPECT_EQ(score.scorefonts[1].name, "Courier New"); // compacted: font 2 became 1
    // The object's font number moved from 2 to 1 together with the table entry, so the text still
    // uses Courier New.
    EXPECT_EQ(score.staves[1]->objects[1].ftext.ffnt, 1);
}

// Older files wrote a double quote inside a quoted value as two.
TEST_F(TaggedReader, DoubledQuoteInsideAQuotedValueIsOneQuote)
{
    const std::string plain = readfile(fixture("one-note-plain.svq"));
    // written includes the outer quotes of the value. Four quotes in a row are therefore an outer
    // pair around one doubled quote, and the name is a single quote.
    const struct {
        const char *written;
        const char *name;
    } cases[] = {
        {R"("Times ""New"" Roman")", R"(Times "New" Roman)"},
        {R"("""")", R"(")"},
        {R"("A""")", R"(A")"},
        {R"("""B")", R"("B)"},
    };
    for (const auto &c : cases) {
        sv::resetscore(doc, session);
        const std::string text = replaced(plain, "fname \"Times New Roman\"", std::string("fname ") + c.written);
        ASSERT_EQ(readscore(score, text), 0) << c.written;
        EXPECT_EQ(score.scorefonts[0].name, c.name) << c.written;
        EXPECT_EQ(score.scorefonts[0].size, 12) << c.written; // the statement after it is read as before
    }
}

// Declared ahead because the next test compares stave images, while the definition stands further
// down beside the tests that use it most.
std::vector<std::vector<uint8_t>> staveimages(const sv::Tscore &score);

TEST_F(TaggedReader, DamagedFilesAreRefusedWithTheLineReached)
{
    const std::string good = readfile(fixture("one-note-plain.svq"));
    std::string noteline = "Object 1 [ x 120; y 100; typ=note; p 0; s 3; d 1/4;]";
    // A text object that is well formed apart from its font number, 300, which lies past the end
    // of the font table.
    std::string textline = "Object 1 [ x 120; y 100; typ=ltext; fstr \"a\"; ffnt 300;]";
    // The cut texts end just before a marker. If a marker were not in the fixture, find would give
    // npos and substr the whole text, which reads with status 0, and the check for status 1 would
    // fail.
    struct Case {
        const char *what;
        std::string text;
    } cases[] = {
        {"cut inside the staves", readfile(fixture("staves-cut-short-plain.svq"))},
        {"stave sections out of order", readfile(fixture("staves-misnumbered-plain.svq"))},
        {"cut inside the header", good.substr(0, good.find(" datestamp"))},
        {"cut inside the font block", good.substr(0, good.find("  FONT 0"))},
        {"cut before the last stave ends", good.substr(0, good.find(" ]\r\n\r\n\r\n{Total"))},
        {"object number beyond the slots", replaced(good, "Object 1 [", "Object 300 [")},
        {"negative object number", replaced(good, "Object 1 [", "Object -1 [")},
        {"more objects than slots", replaced(good, "nobj 1;", "nobj 255;")},
        {"more staves than the table holds", replaced(good, "staves 1;", "staves 20000;")},
        {"stave count not a number", replaced(good, "staves 1;", "staves many;")},
        {"font number beyond the table", replaced(good, noteline, textline)},
        {"font entry beyond the table", replaced(good, "FONT 0 of 0", "FONT 256 of 0")},
        {"a stave missing", replaced(good, "STAVE 1 /1", "STAVE 2 /1")},
    };
    for (const Case &c : cases) {
        sv::resetscore(doc, session);
        const Readstatus read = readscore(score, c.text);
        EXPECT_EQ(read, 1) << c.what;
        // rfind with position 0 tests whether the message starts with these words. The line number
        // after them differs from case to case and is left out.
        EXPECT_EQ(read.error.rfind("File is incomplete at line ", 0), 0u) << c.what << ": " << read.error;
        // Whatever number of staves the score claims after a refusal, there must be a record
        // behind each one.
        for (int s = 1; s <= score.stavecount; ++s) EXPECT_TRUE(score.staves[s]) << c.what;
    }
    // Over a larger open score: the open score stays as it was.
    sv::resetscore(doc, session);
    // The first round makes stave 0 and the other five append, so stavecount is 5.
    for (int s = 0; s <= 5; ++s) s == 0 ? sv::createstavezero(score) : sv::appendstave(score);
    // The address is kept as well as the contents: a refused read must leave the same record in
    // place, not an equal copy.
    const sv::Tstaverecord *third = score.staves[3].get();
    const auto before = staveimages(score);
    const Readstatus cutshort = readscore(score, readfile(fixture("staves-cut-short-plain.svq")));
    EXPECT_EQ(cutshort, 1);
    EXPECT_EQ(cutshort.error, "File is incomplete at line 29");
    EXPECT_EQ(score.stavecount, 5);
    EXPECT_EQ(score.staves[3].get(), third);
    EXPECT_TRUE(staveimages(score) == before);
    // The same score then takes a whole file, so a refusal leaves nothing behind that blocks the
    // next read.
    const Readstatus whole = readscore(score, good);
    EXPECT_EQ(whole, 0);
    EXPECT_TRUE(whole.error.empty());
}

TEST_F(TaggedReader, NewerFileAsksBeforeReading)
{
    const std::string newer = replaced(readfile(fixture("one-note-plain.svq")), "fileversion 801;", "fileversion 802;");
    Scriptedboxes boxes;
    // The hook below holds this variable by reference, so changing it later changes the reply
    // without installing another hook.
    int answer = 2;
    boxes.answer = [&](const sv::Tmessagerequest &) { return answer; };
    sv::installuihooks(&boxes);
    // The reply 2 stops the read. It comes back as status 2, apart from the 1 of a damaged file,
    // and no stave is made.
    EXPECT_EQ(readscore(score, newer), 2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Reading Score");
    EXPECT_EQ(boxes.shown[0].buttons, 4 | 8);
    EXPECT_EQ(boxes.shown[0].text.rfind("This file has been saved by a later version of Scorevane than", 0), 0u);
    EXPECT_EQ(score.stavecount, 0);
    // With the reply 1 the newer file is read like any other.
    answer = 1;
    int version = 0;
    EXPECT_EQ(readscore(score, newer, &version), 0);
    EXPECT_EQ(version, 802);
    // The score keeps the version found in the file, 802, rather than the 801 of the fixture.
    EXPECT_EQ(score.scoreoptions.fileversion, 802);
    EXPECT_EQ(score.stavecount, 1);
}

TEST_F(TaggedReader, PartialFilesNumberStavesFromOne)
{
    std::string text = readfile(fixture("one-note-plain.svq"));
    text = replaced(text, "preprocess=N;", "preprocess=N; partial=Y;");
    // Takes out the text from the heading of stave 0 up to the heading of stave 1, which stays.
    // The partial flag set above is what makes a file without stave 0 acceptable.
    text.erase(text.find("STAVE 0 /1"), text.find("STAVE 1 /1") - text.find("STAVE 0 /1"));
    bool partial = false;
    ASSERT_EQ(readscore(score, text, nullptr, &partial), 0);
    EXPECT_TRUE(partial);
    EXPECT_EQ(score.stavecount, 1);
    EXPECT_EQ(score.staves[1]->objects[1].typ, sv::oknote);
    // Stave 0 is there although the text holds no section for it, so code that relies on it also
    // works after a partial read.
    EXPECT_TRUE(score.staves[0]);
}

// The one-note fixture with stave 1 holding the given object lines.
std::string withobjects(int nobj, const std::string &lines)
{
    // nobj is written as given and not compared with the lines. Callers use this to leave slots
    // without a line: nobj 3 with lines for objects 1 and 3 skips slot 2.
    const std::string text = replaced(readfile(fixture("one-note-plain.svq")), "nobj 1;", "nobj " + std::to_string(nobj) + ";");
    return replaced(text, "Object 1 [ x 120; y 100; typ=note; p 0; s 3; d 1/4;]", lines);
}

// A stave of many objects of several kinds, one beyond the stave's limit.
std::string crowdedscore()
{
    std::string lines;
    // The kinds repeat in threes: note for 1, text for 2, hairpin for 3. Object 60 is therefore a
    // hairpin of width 40, which a later test looks up.
    for (int k = 1; k <= 60; ++k) {
        const std::string n = std::to_string(k);
        lines += "Object " + n + " [ x " + std::to_string(5 * k) + "; y 90; sypar2 3; omag 4; spare 9; ";
        if (k % 3 == 0) lines += "typ=hair; hwid 40; high 6;]\n";
        else if (k % 3 == 1) lines += "typ=note; p " + std::to_string(k % 7) + "; d 1/8; b_lf 3; naccid 2;]\n";
        else lines += "typ=ltext; fstr \"poco " + n + "\"; fangle 30;]\n";
    }
    // Numbers 61 to 199 and 201 to 250 have no line, so the stave has long gaps as well as its
    // crowded start.
    lines += "Object 200 [ x 9; typ=curv; cgrad 10; c_lf 4;]\nObject 251 [ x 9; typ=clef; clef perc2;]\n";
    return withobjects(251, lines);
}

// Object lines of stave 1 and the count its nobj gives.
struct Objectlines {
    int nobj;
    const char *lines;
};

std::vector<std::vector<uint8_t>> staveimages(const sv::Tscore &score)
{
    std::vector<std::vector<uint8_t>> images;
    // Stave 0 is included and dereferenced like the others, so it must exist. The callers make it
    // or read a score before they come here.
    for (int s = 0; s <= score.stavecount; ++s) images.push_back(svtest::stavebytes(*score.staves[s]));
    return images;
}

// A score read over a larger open one ends as the same score read into an
// empty one: nothing of the old objects shows through, in slots the new
// stave skips, writes twice or writes partly.
TEST_F(TaggedReader, AScoreReadOverALargerOneEqualsOneReadAfresh)
{
    // The cases differ in how they treat a slot: skipped (2 in the second case), written twice (2
    // in the third), given two kinds in one line (4 in the fourth), or left without a kind (6 in
    // the fourth).
    const Objectlines cases[] = {
        {0, ""},
        {3, "Object 1 [ x 5; typ=note;]\nObject 3 [ typ=hair; hwid 2;]\n"},
        {2, "Object 2 [ x 5; typ=note; p 2;]\nObject 2 [ d 1/2; ]\n"},
        {6, "Object 2 [ sypar1 4; x 5; typ=hair;]\nObject 4 [ typ=note; p 3; typ=curv;]\n"
            "Object 5 [ x 1; y 2; sy 3; gaset 1; typ=tempo; tbpm 90; ]\nObject 6 [ x 3; ]\n"},
        {251, "Object 251 [ x 4; typ=note;]\nObject 251 [ p 2;]\nObject 70 [ x 1; typ=note;]\n"},
        {9, "Object 9 [ x 4; typ=ltext; fstr \"a\";]\nObject 1 [ typ=NEWPATCH; cpatch1 5; ]\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string text = withobjects(c.nobj, c.lines);
        sv::resetscore(doc, session);
        ASSERT_EQ(readscore(score, text), 0);
        // The read into an empty score comes first and sets the standard for the one below.
        const auto afresh = staveimages(score);

        sv::resetscore(doc, session);
        ASSERT_EQ(readscore(score, crowdedscore()), 0);
        // Makes sure that the old objects really are in place, since without them the comparison
        // would prove nothing.
        ASSERT_EQ(score.staves[1]->objects[60].hairpin.hwid, 40);
        // There is no reset before this read, so the new stave has to clear the old objects
        // itself.
        ASSERT_EQ(readscore(score, text), 0);
        EXPECT_TRUE(staveimages(score) == afresh);
        // used counts slot 0 too, so nobj 3 gives 4, up to the number of slots there are. A stave
        // without objects uses none.
        EXPECT_EQ(score.staves[1]->objects.used(), c.nobj == 0 ? 0 : std::min(c.nobj + 1, sv::objectslots));
    }
}

// A read that fails part way through a stave leaves the open score as it
// was, an empty one or one already read; the same text whole then reads.
TEST_F(TaggedReader, AReadCutShortLeavesTheOpenScoreAsItWas)
{
    const std::string whole = withobjects(5, "Object 1 [ x 5; typ=note;]\nObject 4 [ x 6; typ=hair; hwid 3;]\n"
                                             "Object 5 [ x 7; typ=note; p 2;]\n");
    // The text stops inside object 5, when objects 1 and 4 have already been read, so the failure
    // comes with a half-filled stave at hand.
    const std::string cut = whole.substr(0, whole.find("p 2;"));
    sv::resetscore(doc, session);
    ASSERT_EQ(readscore(score, cut), 1);
    EXPECT_EQ(score.stavecount, 0);
    // Not even stave 0 is left behind in a score that was empty before.
    EXPECT_FALSE(score.staves[0]);
    EXPECT_FALSE(score.staves[1]);

    ASSERT_EQ(readscore(score, crowdedscore()), 0);
    const auto before = staveimages(score);
    // Holds the whole written score, not just its options. It catches changes to fonts and
    // settings, which the stave images do not show.
    const std::string options = sv::writepreparedscoretext(score, "x", sv::Tsavescope::whole(score));
    ASSERT_EQ(readscore(score, cut), 1);
    EXPECT_TRUE(staveimages(score) == before);
    EXPECT_EQ(sv::writepreparedscoretext(score, "x", sv::Tsavescope::whole(score)), options);

    ASSERT_EQ(readscore(score, whole), 0);
    EXPECT_EQ(score.staves[1]->objects[5].x, 7);
    EXPECT_EQ(score.staves[1]->objects[5].note.p, 2);
    // Slot 6 held a hairpin in the crowded stave. It lies past the new stave's five objects and
    // must be empty again.
    EXPECT_EQ(score.staves[1]->objects[6].typ, sv::oknothing);
}

// A kind given after other keys: the keys every kind keeps (x, y, sy,
// gaset) stay, any other key given before it is cleared, and the kind's
// defaults apply; whether or not the slot held an object before.
TEST_F(TaggedReader, AKindClearsWhatCameBeforeItButPlaceAndSymbol)
{
    using Make = std::function<void(sv::Tobjectrecord &)>;
    const struct {
        // The slot to fill, also used as nobj. The slots below it get no line.
        int number;
        const char *keys;
        // Builds the record the keys should give, starting from a new one. Keys missing from it
        // are those the kind should have cleared, such as sypar1 and omag before typ=hair. Where
        // no kind is given, as in "x 7; spare 4;", spare stays.
        Make expected;
    } cases[] = {
        {3, "x 7; y 9; typ=note;", [](sv::Tobjectrecord &o) { sv::initobjectkind(o, sv::oknote); o.x = 7; o.y = 9; }},
        {3, "sypar1 5; omag 2; x 7; typ=hair;",
         [](sv::Tobjectrecord &o) { sv::initobjectkind(o, sv::okhairpin); o.x = 7; }},
        {3, "typ=note; p 3; typ=hair;", [](sv::Tobjectrecord &o) { sv::initobjectkind(o, sv::okhairpin); }},
        {3, "x 7; typ=note; typ=hair; hwid 9;",
         [](sv::Tobjectrecord &o) { sv::initobjectkind(o, sv::okhairpin); o.x = 7; o.hairpin.hwid = 9; }},
        {3, "gaset 2; sy 5; spare 3; typ=curv;",
         [](sv::Tobjectrecord &o) { sv::initobjectkind(o, sv::okcurve); o.gaset = 2; o.sy = 5; }},
        {3, "x 7; typ=bogus;", [](sv::Tobjectrecord &o) { sv::initobjectkind(o, 0); o.x = 7; }},
        {3, "x 7; spare 4;", [](sv::Tobjectrecord &o) { sv::initobjectrecord(o); o.x = 7; o.spare = 4; }},
        {3, "typ=NEWPATCH; cpatch1 5;",
         [](sv::Tobjectrecord &o) { sv::initobjectkind(o, sv::okpatch); o.patch.cpatch1 = o.patch.cpatch2 = 5; }},
        {251, "omag 2; x 3; typ=note; p 1;",
         [](sv::Tobjectrecord &o) { sv::initobjectkind(o, sv::oknote); o.x = 3; o.note.p = 1; }},
    };
    // The second round reads over a crowded stave, where slots 3 and 251 already hold a hairpin
    // and a clef.
    for (const bool over : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.keys) + (over ? " over a crowded stave" : ""));
            sv::resetscore(doc, session);
            if (over) {
                ASSERT_EQ(readscore(score, crowdedscore()), 0);
            }
            const std::string n = std::to_string(c.number);
            ASSERT_EQ(readscore(score, withobjects(c.number, "Object " + n + " [ " + c.keys + "]\n")), 0);
            sv::Tobjectrecord expected;
            c.expected(expected);
            const sv::Tobjectrecord &got = score.staves[1]->objects[c.number];
            // The whole record is compared, including bytes that the kind does not use, so a
            // single byte left from an earlier object makes the test fail.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof expected), 0)
                << "typ " << int(got.typ) << " x " << got.x << " y " << got.y << " sy " << int(got.sy);
        }
    }
}

// The text with a line end after every run of separators outside quotes:
// each token of it on a line of its own.
std::string onetokenaline(const std::string &text)
{
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out += c;
        // Both quotes of a pair flip this, so separators between them add no line end. A doubled
        // quote flips it twice and changes nothing.
        if (c == '"') quoted = !quoted;
        const bool separator = c == ' ' || c == '\t' || c == ';' || c == '=';
        // The break waits for the last separator of a run. In "5; typ" the semicolon is followed
        // by a space, so the line ends after the space and not between the two.
        const bool next = i + 1 < text.size() && std::strchr(" \t;=", text[i + 1]) != nullptr;
        if (!quoted && separator && !next) out += '\n';
    }
    return out;
}

// Keys and values that share a line are read as they are when each stands
// on a line of its own: the same stave, byte for byte, whether read into a
// new score or over a crowded one.
TEST_F(TaggedReader, KeysReadAlikeWhetherTheyShareALineOrNot)
{
    // Many of these lines are odd on purpose: missing values, numbers out of range, quoted kinds,
    // two kinds in one object. The test does not say what they should give, just that both layouts
    // give the same.
    const Objectlines cases[] = {
        {2, "Object 1 [ x 120; y -100; typ=note; p -3; s 3; d 1/4; bar 12; b_rt 4;]\n"
            "Object 2 [ x 130; y 96; typ=note; p 2; s 3; d 1/8; dm 3/2; bar 12; b_lf 1;]\n"},
        {1, "Object 1 [ x 5; y 123456789; typ=note; p 1234567890; s -2147483648; fbx 99999999999;]\n"},
        {1, "Object 1 [ x; y 7; typ=note; p; d; s 4; bar ]\n"},
        {1, "Object 1 [ x \"12\"; typ=\"note\"; d \"1/8\"; p 3;]\n"},
        {1, "Object 1 [ typ=hair; x 3; p 4; hwid 20; d 1/2; high 5;]\n"},
        {1, "Object 1 [ x 3; typ=note; p 5; typ=tempo; tdur 1/4; tdur2 1/8; tbpm 90; d 1/2;]\n"},
        {1, "Object 1 [ x 4 y 5; typ=note; p 2 s 1; d 1/16 dots 1;]\n"},
        {1, "Object 1 [ typ=note; p +3; s $2; d 1/3; naccid -; bar 7 ]\n"},
        {1, "Object 1 [ X 5; TYP=NOTE; D 1/4; P 2; Rest T;]\n"},
        {1, "Object 1 [ x 5; typ=note; p ]\n"},
        {1, "Object 1 [ x 5; typ=note; d [ ] p 4;]\n"},
        {1, "Object 1 [ typ=newpatch; cpatch1 7; x 5;]\n"},
        {1, "Object 1 [ x 5; typ=bogus; p 2; y 3;]\n"},
        {3, "Object 3 [ x 5; omag 2; typ=note; p 2;]\nObject 3 [ typ=hair; hwid 4; x 6;]\n"},
        {3, "Object 3 [ x 5;]\nObject 3 [ typ=note; d 1/2; p 1;]\n"},
    };
    for (const bool over : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.lines) + (over ? " over a crowded stave" : ""));
            // Indexed by split: 0 is the text as written, 1 the text with one token a line.
            std::vector<std::vector<uint8_t>> images[2];
            for (const bool split : {false, true}) {
                sv::resetscore(doc, session);
                if (over) {
                    ASSERT_EQ(readscore(score, crowdedscore()), 0);
                }
                const std::string lines = split ? onetokenaline(c.lines) : std::string(c.lines);
                ASSERT_EQ(readscore(score, withobjects(c.nobj, lines)), 0);
                // Copied out as bytes at once, because the next round resets the score.
                images[split] = staveimages(score);
            }
            EXPECT_TRUE(images[0] == images[1]);
        }
    }
    // The split text is what it should be: one token a line.
    EXPECT_EQ(onetokenaline("x 5; typ=\"a b\";"), "x \n5; \ntyp=\n\"a b\";\n");
}

TEST_F(TaggedReader, ScrambledAndPlainReadAlike)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("s.svq").toStdString();
    const std::string plain = readfile(fixture("keys-shuffled-and-absent-plain.svq"));
    writefile(name, plain);
    sv::scramblescorefile(name, 'Q');
    // The key is stored as the fifth byte of the file. Finding it there also shows that the file
    // was scrambled, so the test does not compare plain with plain.
    ASSERT_EQ(readfile(name)[4], 'Q');
    const sv::Ttaggedread read = sv::replacewithtaggedscorefile(score, name);
    ASSERT_EQ(read.status, 0) << read.error;
    // Written out before the reset below, since the second read uses the same score.
    const std::string fromscrambled = sv::writepreparedscoretext(score, "x", sv::Tsavescope::whole(score));
    sv::resetscore(doc, session);
    const sv::Ttaggedread plainread = sv::replacewithtaggedscoretext(score, plain);
    ASSERT_EQ(plainread.status, 0) << plainread.error;
    const std::string fromplain = sv::writepreparedscoretext(score, "x", sv::Tsavescope::whole(score));
    // The comparison starts at the word SCORE and leaves out the header the writer puts in front.
    EXPECT_EQ(fromscrambled.substr(fromscrambled.find("SCORE")), fromplain.substr(fromplain.find("SCORE")));
    // Header lines 5 to 14 are kept for the header box.
    EXPECT_EQ(plainread.headerlines.size(), 10u);
    EXPECT_EQ(plainread.headerlines.at(0), " screenppi 96; fileversion 801; datestamp \"Mon 07 Jan 2002 10:00:00\";");
}

} // namespace

namespace {

// Pages of [text, text + size) the process holds in memory.
size_t residentpages(std::string_view text)
{
    // mincore fills one byte per page, so the size is rounded up: 10000 bytes with pages of 4096
    // need 3. The text has to start on a page boundary or the call fails.
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((text.size() + page - 1) / page);
    // The largest size_t is returned on failure. It matches no page count and lies under no limit,
    // so both checks that use this function would fail instead of passing by accident.
    if (::mincore(const_cast<char *>(text.data()), text.size(), in.data()) != 0) return SIZE_MAX;
    size_t n = 0;
    // The lowest bit of a page's byte tells whether it is in memory; the other bits are masked
    // off.
    for (unsigned char c : in) n += c & 1;
    return n;
}

// A document's text goes back to the system as the reader passes it, plain or
// scrambled, and what is read is the score the text holds.
TEST_F(TaggedReader, ALargeDocumentsTextGoesBackAsItIsRead)
{
    sv::createstavezero(score);
    // 800 staves of 120 notes make 96,000 objects, enough to carry the text past the size checked
    // below.
    for (int s = 1; s <= 800; ++s) {
        sv::Tstaverecord &r = *sv::appendstave(score);
        r.sy = 100 + (s % 8) * 120;
        r.lines = 5;
        // Eight staves go on a page: staves 1 to 8 are on page 1, stave 9 starts page 2 and stave
        // 800 is on page 100.
        r.pagen = uint16_t(1 + (s - 1) / 8);
        for (int k = 1; k <= 120; ++k) {
            sv::Tobjectrecord &o = r.objects[++r.nobj];
            sv::initobjectkind(o, sv::oknote);
            o.x = int16_t(40 + 6 * k);
            o.y = r.sy;
            // The pitch runs through -4 to 4 and the duration code through 2 to 4, so neighbouring
            // notes differ and a stretch read from the wrong place would show.
            o.note.p = int8_t(k % 9 - 4);
            o.note.d = uint8_t(2 + k % 3);
        }
    }
    const std::string text = sv::writepreparedscoretext(score, "x", sv::Tsavescope::whole(score));
    // The text must be clearly larger than the 3 MiB allowed to stay in memory at the end. With a
    // smaller one that check would hold even if no page were given back.
    ASSERT_GT(text.size(), size_t(4) << 20);
    sv::resetscore(doc, session);
    ASSERT_EQ(readscore(score, text), 0);
    // The reference comes from reading the same text as one string, so the paged reads below are
    // compared with another read and not with the records built by hand.
    const auto expected = staveimages(score);

    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    QTemporaryDir dir;
    const std::string name = dir.filePath("large.svq").toStdString();
    // A zero key means that the file stays plain; with Q it is scrambled after writing.
    for (const char key : {'\0', 'Q'}) {
        SCOPED_TRACE(key ? "scrambled" : "plain");
        writefile(name, text);
        if (key) sv::scramblescorefile(name, key);
        // Read back from disk because a scrambled file no longer holds the bytes of text.
        const std::string stored = readfile(name);
        sv::Tdocumenttext pages;
        ASSERT_EQ(sv::readdocument(name, pages), sv::Tdocumentopen::ok);
        ASSERT_EQ(pages.text(), stored);
        // At the start the whole text is in memory. Without this the low count at the end could
        // come from pages that had not been loaded yet.
        ASSERT_EQ(residentpages(pages.text()), (stored.size() + page - 1) / page);
        sv::resetscore(doc, session);
        const std::unique_ptr<sv::Tscore> fresh = sv::freshscore(score);
        // Reads into a separate score while pages stays open, so the pages still held can be
        // counted afterwards.
        const sv::Ttaggedread read = sv::readtaggedscoretext(pages, *fresh);
        ASSERT_EQ(read.status, 0) << read.error;
        EXPECT_TRUE(staveimages(*fresh) == expected);
        // What the last stretch of the reading left aside, no more.
        EXPECT_LT(residentpages(pages.text()), (size_t(3) << 20) / page);
    }
}

} // namespace
