/*
 * Hand-written or fixture text of a scanned page goes through three stages here: parsing into
 * numbered tables, conversion of those tables into 22-byte records, and reading the records back
 * into a score. Some tests stop after the first stage and look at the tables. Others run the whole
 * round trip and check the notes, texts, curves and symbols that land on each stave, or call the
 * page-fit and clean-up command functions directly. The tables, byte buffer, options and captured
 * messages belong to the test fixture, while the score settings and the page-fit chooser are
 * shared program state that must be reset around each test. A score read back replaces the one
 * before it, so object pointers taken earlier must be fetched again.
 */
#include "../support/scoretest.h"
#include "interchange/omrresult.h"
#include "interchange/scanconvert.h"

#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/score.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/programstate.h"

#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <sstream>

namespace {

using namespace sv;

// A file that won't open is only a non-fatal failure: the caller goes on with empty text, so the
// first message names the missing fixture and later ones follow from it.
std::string fixture(const std::string &name)
{
    QFile f(QString(SV_FIXTURES) + "/" + QString::fromStdString(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

// Turns the blank after each opening brace into a line break, in place, so the length stays the
// same. The search resumes at the same brace without looping, because "{" followed by a line break
// no longer matches. A quoted text containing a brace and a blank would be changed too.
std::string shortlines(std::string text)
{
    for (size_t at = 0; (at = text.find("{ ", at)) != std::string::npos;) text[at + 1] = '\n';
    return text;
}

// A result of one page and one system holding the given staves.
std::string page(const std::string &staves, int nstaves, const std::string &slurs = "slurs { nof 0 }",
                 const std::string &header = "version 2011")
{
    // Lines are cut at 255 characters when read: one block a line.
    std::ostringstream o;
    // The caller's staves string must hold as many blocks as nstaves says, since the count is
    // written as given. The header text is pasted into the file header, so an empty string gives a
    // result without a version.
    o << "fileheader { " << header << " }\nscore {\n unitsperstavespacing 1024\n pages { nof 1 page {\n"
      << " width 2480 height 3508 spacing 25600\n systems { nof 1 system { top 200 left 100 width 1000 height 300\n"
      << " staves { nof " << nstaves << "\n" << staves << " }\n" << slurs << " } } } } }\n";
    // Five braces close the system, systems, page, pages and score blocks; the staves block is
    // closed before the slurs, which belong to the system.
    return shortlines(o.str());
}

// Left edge and width are fixed, so tests vary only the vertical place, the size and the contents.
// The joined flag is left out altogether when false, and inner may hold plain flags as well as
// whole blocks.
std::string stave(int top, int size, const std::string &inner = "", bool joined = false)
{
    return "stave { top " + std::to_string(top) + " left 100 width 1000 size " + std::to_string(size) +
           (joined ? " joinedtobelow T " : " ") + inner + " }\n";
}

// Holds one test's tables, bytes and options, and carries text through to the score. Since the
// options persist within a test, a loop that changes them must set them again in each round.
class Scanimport : public svtest::Scoretest {
protected:
    QTemporaryDir dir;
    // Collects the messages the code would show, in order and for the whole test, so counts add up
    // over several calls.
    svtest::Scriptedhooks hooks;
    Tomrtables t;
    std::vector<uint8_t> bytes;
    Trecordreadresult result;
    Tscanconvertoptions options;

    // The suppressed-message list, units, page setup and chooser are program-wide and would
    // otherwise carry over from whichever test ran before.
    void SetUp() override
    {
        resetscore(doc, session);
        resetfonttable();
        resetrecordformat();
        createsuppressedmessages();
        unitsoption = 0;
        // An 8.27 by 11.69 page with half-inch margins leaves 7.27 inches of width upright and
        // 10.69 sideways; the page-fit test counts on these figures.
        defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
        scanfitchooser = nullptr;
    }
    void TearDown() override
    {
        resetscore(doc, session);
        defaultpagesetup = Tpagesetup{};
        // The page-fit test installs a chooser that refers to a local vector, so it must not be
        // left in place once that test is over.
        scanfitchooser = nullptr;
    }

    // Fills t and reports the parser's own error text on failure. The failure is non-fatal, so
    // callers wrap the call in ASSERT_TRUE to stop there. Texts meant to be refused must call
    // parseomrtext directly.
    bool parse(const std::string &text, Tomrreadoptions o = {})
    {
        std::string error;
        const bool ok = parseomrtext(text, o, t, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    // Converts and reads the bytes back into the score.
    void convert(const std::string &text)
    {
        ASSERT_TRUE(parse(text));
        std::string error;
        ASSERT_TRUE(convertomrtables(score, t, options, bytes, error)) << error;
        // Records are 22 bytes each with nothing between or after them, so a remainder means that
        // one was written short or long.
        ASSERT_EQ(bytes.size() % 22, 0u);
        const QString path = dir.filePath("Scanned.SVQ");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        // Closing flushes the buffered bytes; the reader opens the file again by name and could
        // otherwise find it incomplete.
        f.close();
        // The same score was handed to the conversion, so it and the font table are emptied first.
        // What the tests then see comes from the file.
        resetscore(doc, session);
        resetfonttable();
        ASSERT_TRUE(replacewithrecordscorefile(score, path.toStdString(), {}, result));
    }

    // Objects are numbered from 1 up to and including nobj, and the list keeps their order on the
    // stave. The pointers lead into the live score and must not be used after the next convert or
    // reset.
    std::vector<const Tobjectrecord *> ofkind(int s, uint8_t kind)
    {
        std::vector<const Tobjectrecord *> list;
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == kind) list.push_back(&score.staves[s]->objects[k]);
        return list;
    }
};

// Table entries are numbered from 1, and a parent refers to its children by first number and
// count.
TEST_F(Scanimport, ReadsTheHandMadeResultIntoNumberedTables)
{
    ASSERT_TRUE(parse(fixture("scan-one-system-two-staves-joined.mro")));
    EXPECT_EQ(t.version, 2011);
    EXPECT_EQ(t.title, "title$");
    EXPECT_EQ(t.unitsperstavespacing, 1024);
    ASSERT_EQ(t.count(t.pages), 1);
    EXPECT_EQ(t.pages[1].spacing, 25600);
    EXPECT_EQ(t.pages[1].imagefpath, "C:\\Scans\\Page One.bmp");
    EXPECT_EQ(t.count(t.systems), 1);
    ASSERT_EQ(t.count(t.staves), 2);
    EXPECT_TRUE(t.staves[1].joinedtobelow);
    EXPECT_FALSE(t.staves[2].joinedtobelow);
    EXPECT_EQ(t.staves[2].system, 1);
    // Bars of both staves share one numbering, as do the notes of every chord.
    ASSERT_EQ(t.count(t.bars), 3);
    // Stave 1 owns bars 1 and 2, so the first bar of stave 2 is number 3 rather than starting
    // again at 1.
    EXPECT_EQ(t.staves[2].bars.first, 3);
    EXPECT_EQ(t.bars[3].stave, 2);
    ASSERT_EQ(t.count(t.chords), 3);
    EXPECT_EQ(t.chords[2].notes.first, 2);
    // Chord 1 has note 1 and chord 2 has notes 2 to 4, which leaves note 5 for chord 3 and makes
    // five in all.
    EXPECT_EQ(t.chords[2].notes.count, 3);
    EXPECT_EQ(t.notes[4].chord, 2);
    EXPECT_EQ(t.notes[1].accid, omrsharp);
    EXPECT_EQ(t.clefs[1].shape, omrtreble);
    EXPECT_EQ(t.clefs[2].shape, omrbass);
    EXPECT_EQ(t.clefs[1].centre.x, 30);
    EXPECT_EQ(t.clefs[1].centre.y, 40);
    EXPECT_TRUE(t.bars[1].hastimesig);
    EXPECT_EQ(t.bars[1].top, 3);
    EXPECT_EQ(t.bars[2].barlinetype, 1);
    EXPECT_EQ(t.texts[1].text, "Andante con moto espressivo");
    EXPECT_EQ(t.counts.staves, 2);
    EXPECT_EQ(t.counts.timesigs, 1);
    EXPECT_EQ(t.counts.notes, 5);
    EXPECT_EQ(t.counts.words, 3);
}

TEST_F(Scanimport, ValueFormsAndNameTables)
{
    struct Tcase {
        std::string token;
        bool flag;
    };
    // The flag is set by T or TRUE in capitals or small letters. Other words, even "1" and "yes",
    // read as false without making the parse fail.
    for (const Tcase &c : std::vector<Tcase>{{"TRUE", true}, {"true", true}, {"T", true}, {"t", true},
                                              {"1", false}, {"yes", false}, {"F", false}}) {
        ASSERT_TRUE(parse(page(stave(200, 60, "invented " + c.token), 1)));
        EXPECT_EQ(t.staves[1].invented, c.flag) << c.token;
    }
    ASSERT_TRUE(parse(page(stave(200, 60, "bars { nof 1 bar { clefs { nof 1 clef { shape alto centre 120,45 } } "
                                          "timesig { centre 1,x timeslice 3/y } bartime 7/8 } }"), 1)));
    // Points are written with the vertical value first: "120,45" becomes x 45 and y 120. The slur
    // tests further down rely on the same order.
    EXPECT_EQ(t.clefs[1].centre.x, 45);
    EXPECT_EQ(t.clefs[1].centre.y, 120);
    // One unreadable half spoils the pair: in "1,x" the 1 is dropped as well, and in "3/y" the 3
    // is.
    EXPECT_EQ(t.bars[1].centre.x, omrnomissing);
    EXPECT_EQ(t.bars[1].centre.y, omrnomissing);
    EXPECT_EQ(t.bars[1].timeslice.a, omrnomissing);
    EXPECT_EQ(t.bars[1].bartime.a, 7);
    EXPECT_EQ(t.bars[1].bartime.b, 8);

    EXPECT_EQ(omraccidentalcode("doublesharp"), 4);
    EXPECT_EQ(omraccidentalcode("doubleflat"), 5);
    // The made-up "sxyz" still gives 0, so a leading s is enough for this code and the rest of the
    // word doesn't matter.
    for (const char *b : {"s", "single", "solid", "sxyz"}) EXPECT_EQ(omrbarlinecode(b), 0) << b;
    EXPECT_EQ(omrbarlinecode("thick"), 5);
    EXPECT_EQ(omrshapecode("multibarrest"), 14);
    EXPECT_EQ(omrdynamiccode("dyn_sfpp"), 18);
    EXPECT_EQ(omrclefcode("trebledown8"), 4);
    // A name the table lacks gives omrunknown rather than a neighbouring clef.
    EXPECT_EQ(omrclefcode("tenor"), omrunknown);
}

TEST_F(Scanimport, TwoPagesWarnAndOnlyTheFirstIsRead)
{
    const std::string sys = "system { top 10 left 10 width 100 staves { nof 1 stave { top 10 size 50 } } }";
    const std::string text = "fileheader { version 2011 } score { pages { nof 2 page { spacing 100 systems { nof 1 " +
                             sys + " } } page { spacing 200 systems { nof 1 " + sys + " } } } }";
    Tomrreadoptions o;
    o.reportpages = true;
    ASSERT_TRUE(parse(shortlines(text), o));
    EXPECT_EQ(t.count(t.pages), 1);
    // The two pages differ in spacing, so 100 shows that the first was kept and not overwritten by
    // the second.
    EXPECT_EQ(t.pages[1].spacing, 100);
    EXPECT_EQ(t.count(t.systems), 1);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text,
              "This MRO file contains more than one page. Only the first page can be used by SV");
    EXPECT_EQ(hooks.messages[0].heading, "Scanning interpretation");
    o.reportpages = false;
    ASSERT_TRUE(parse(shortlines(text), o));
    // The count still includes the message from the first parse; staying at 1 means the second
    // parse was silent.
    EXPECT_EQ(hooks.messages.size(), 1u);
}

// Each text is either missing closing braces, lacking a score block, or one entry over a limit: 51
// systems against 50, and 5001 chords against 5000.
TEST_F(Scanimport, CutShortOrOverfullFilesAreRefusedQuickly)
{
    const std::string whole = fixture("scan-one-system-two-staves-joined.mro");
    std::string many51, chords5001;
    for (int i = 0; i < 51; ++i) many51 += "system { top 10 left 10 width 100 }\n";
    for (int i = 0; i < 5001; ++i) chords5001 += "chord { stemup T }\n";
    struct Tcase {
        std::string name, text, message;
    };
    const std::vector<Tcase> cases{
        {"cut in the middle", whole.substr(0, whole.size() / 2), "ends before its blocks are closed"},
        {"cut before the last brace", whole.substr(0, whole.rfind('}')), "ends before its blocks are closed"},
        {"fixture without braces", fixture("scan-truncated-missing-braces.mro"), "ends before its blocks are closed"},
        {"no score block", "fileheader { version 1 }", "ends before its blocks are closed"},
        {"empty", "", "ends before its blocks are closed"},
        {"51 systems",
         "fileheader { } score { pages { nof 1 page { systems { nof 51 " + many51 + " } } } }",
         "more systems than a scanned page can (50)"},
        {"5001 chords",
         page(stave(200, 60, "bars { nof 1 bar { chords { nof 5001 " + chords5001 + " } } }"), 1),
         "more chords than a scanned page can (5000)"},
    };
    for (const Tcase &c : cases) {
        QElapsedTimer clock;
        clock.start();
        std::string error;
        // The text is expected to fail, so the parser is called without the parse helper, which
        // would record that as a test failure.
        EXPECT_FALSE(parseomrtext(c.text, {}, t, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        // A refused text must leave no half-filled tables. The chord case matters most here,
        // because its stave has already begun when the limit is passed.
        EXPECT_EQ(t.count(t.staves), 0) << c.name;
        // The time limit catches a reader that keeps looking for a closing brace after the text
        // has run out.
        EXPECT_LT(clock.elapsed(), 1000) << c.name;
    }
}

TEST_F(Scanimport, MissingResultFileSaysSoAndWritesNothing)
{
    const std::string out = dir.filePath("Scanned.SVQ").toStdString();
    EXPECT_FALSE(readomrresult(score, dir.filePath("OMRout.mro").toStdString(), true, out, {}, options, t));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Unable to complete operation, interpretation output not found.");
    EXPECT_EQ(hooks.messages[0].heading, "Scanning interpretation");
    // The output must not even be created, so an empty or partial score can't be mistaken for a
    // result.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

TEST_F(Scanimport, TwoJoinedStavesOfOneSystem)
{
    const std::string resultfile = dir.filePath("OMRout.mro").toStdString();
    // Works on a copy in the temporary directory, so the fixture itself is never the file being
    // handled. A failed copy shows up at the next assertion, since a missing result makes the read
    // return false.
    QFile::copy(QString(SV_FIXTURES) + "/scan-one-system-two-staves-joined.mro", QString::fromStdString(resultfile));
    const std::string out = dir.filePath("Scanned.SVQ").toStdString();
    ASSERT_TRUE(readomrresult(score, resultfile, true, out, {}, options, t));
    QFile f(QString::fromStdString(out));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Offsets below have the form 22 * n + k, meaning byte k of record n counted from 0. Record 6
    // is the last one inspected, hence at least seven records.
    ASSERT_GE(b.size(), 22 * 7);
    EXPECT_EQ(uint8_t(b[0]), 2);
    EXPECT_EQ(uint8_t(b[1]), 0x76);
    EXPECT_EQ(uint8_t(b[2]), 0x53);
    EXPECT_EQ(uint8_t(b[3]) & 0x04, 0x04);
    EXPECT_EQ(b.mid(22 * 2 + 2, 15), QByteArray("Times New Roman"));
    // The font name is stored with its length in the byte before it: "Times New Roman" has 15
    // characters.
    EXPECT_EQ(uint8_t(b[22 * 2 + 1]), 15);
    EXPECT_EQ(uint8_t(b[22 * 4 + 15]), 129);
    EXPECT_EQ(uint8_t(b[22 * 5 + 6]), 0x09);  // stave 1: joined and braced
    EXPECT_EQ(uint8_t(b[22 * 6 + 6]) & 0x09, 0);

    resetscore(doc, session);
    resetfonttable();
    ASSERT_TRUE(replacewithrecordscorefile(score, out, {}, result));
    ASSERT_EQ(score.stavecount, 2);
    EXPECT_EQ(ofkind(1, okbarline).size(), 2u);
    EXPECT_TRUE(ofkind(2, okbarline).empty());
    ASSERT_EQ(ofkind(1, okbarline).size(), 2u);
    EXPECT_EQ(ofkind(1, okbarline)[1]->barline.btyp, 1);
    ASSERT_EQ(ofkind(1, okclef).size(), 1u);
    EXPECT_EQ(ofkind(1, okclef)[0]->clef.clef, cleftreble);
    EXPECT_EQ(ofkind(2, okclef)[0]->clef.clef, clefbass);
    ASSERT_EQ(ofkind(1, okkeysig).size(), 1u);
    EXPECT_EQ(ofkind(1, okkeysig)[0]->keysig.ks, 2);
    ASSERT_EQ(ofkind(1, oktimesig).size(), 1u);
    EXPECT_EQ(ofkind(1, oktimesig)[0]->timesig.top, 3);
    // Crotchet with a sharp and staccato; a quaver chord of three heads with
    // a trill gives three trill symbols; a minim rest.
    const auto notes = ofkind(1, oknote);
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[0]->note.d, 3);
    EXPECT_EQ(notes[0]->note.p, -4);
    EXPECT_EQ(notes[0]->note.stac, 1);
    EXPECT_EQ(notes[1]->note.d, 4);
    EXPECT_EQ(notes[1]->note.s, 1);
    EXPECT_TRUE(notes[4]->note.rest);
    EXPECT_EQ(notes[4]->note.d, 2);
    EXPECT_EQ(notes[4]->note.p, -2);  // odd position moved toward the middle
    ASSERT_EQ(ofkind(1, okaccidental).size(), 1u);
    EXPECT_EQ(ofkind(1, okaccidental)[0]->acc.atyp, 1);
    int trills = 0, ffff = 0;
    // The chord's trill is repeated for each of its three heads. Three trills and one ffff make up
    // the total of four, so no other symbol slipped in.
    for (const auto *o : ofkind(1, oksymbol)) {
        trills += o->sy == 166;
        ffff += o->sy == 160;
    }
    EXPECT_EQ(trills, 3);
    EXPECT_EQ(ffff, 1);  // and nothing for fp
    EXPECT_EQ(ofkind(1, oksymbol).size(), 4u);
    // A 27-character text in three linked pieces; one lyric syllable.
    const auto texts = ofkind(1, oktext);
    ASSERT_EQ(texts.size(), 4u);
    // Pieces are cut at ten characters without regard to words: "Andante co", "n moto esp",
    // "ressivo". The lyric syllable follows as a fourth text.
    EXPECT_EQ(std::string(texts[0]->text.text), "Andante co");
    EXPECT_EQ(std::string(texts[2]->text.text), "ressivo");
    EXPECT_EQ(texts[0]->text.tatt, 4);
    // Pieces after the first add 128 to the attribute of the text, here 4, which marks them as
    // continuations.
    EXPECT_EQ(texts[1]->text.tatt, 128 | 4);
    EXPECT_EQ(texts[2]->text.link, 0);
    EXPECT_EQ(std::string(texts[3]->text.text), "Hal-");
}

TEST_F(Scanimport, TextsSplitIntoLinkedPiecesOfTen)
{
    ASSERT_NO_FATAL_FAILURE(convert(page(stave(200, 60, "texts { nof 1 text { c0 10 abot 10 height 30 text$ \"abcdefghijklmnopqrstuvwxy\" } }"),
                 1)));
    const auto texts = ofkind(1, oktext);
    ASSERT_EQ(texts.size(), 3u);
    const std::vector<std::string> pieces{"abcdefghij", "klmnopqrst", "uvwxy"};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(std::string(texts[i]->text.text), pieces[i]);
    // 25 letters split into 10, 10 and 5. Each link leads on to the next piece, and 0 ends the
    // chain.
    EXPECT_EQ(texts[0]->text.link, 2);
    EXPECT_EQ(texts[1]->text.link, 3);
    EXPECT_EQ(texts[2]->text.link, 0);
    EXPECT_EQ(texts[0]->text.tatt, 0);
    EXPECT_EQ(texts[1]->text.tatt, 128);
}

TEST_F(Scanimport, SmallStavesByTheLargestSize)
{
    struct Tcase {
        int size;
        uint8_t small;
    };
    // Stave 1 measures 60 and is the largest, or equal to it. A stave of 48, exactly four fifths
    // of that, still counts as small, while 49 does not.
    for (const Tcase &c : std::vector<Tcase>{{48, 1}, {49, 0}, {60, 0}, {30, 1}}) {
        ASSERT_NO_FATAL_FAILURE(convert(page(stave(200, 60) + stave(500, c.size), 2)));
        ASSERT_EQ(score.stavecount, 2);
        EXPECT_EQ(score.staves[2]->size, c.small) << c.size;
        EXPECT_EQ(score.staves[1]->size, 0);
    }
}

TEST_F(Scanimport, LyricHeightByVersion)
{
    struct Tcase {
        std::string header;
        int height;
    };
    // The taller letters stand higher above their foot.
    std::vector<int32_t> ys;
    for (const Tcase &c : std::vector<Tcase>{{"version 2010", 36}, {"", 36}, {"version 2011", 150}}) {
        // The slurs argument repeats its default only because the header comes after it. The lyric
        // block is the same each time, so a difference in height can come only from the version.
        ASSERT_NO_FATAL_FAILURE(convert(page(stave(200, 60, "lyriclines { nof 1 lyricline { abot 100 height 150 elements { nof 1 "
                                    "lyricelement { text$ \"La\" midc 100 } } } }"),
                     1, "slurs { nof 0 }", c.header)));
        const auto texts = ofkind(1, oktext);
        ASSERT_EQ(texts.size(), 1u) << c.header;
        ys.push_back(texts[0]->y);
    }
    // A header without a version is treated like 2010. In 2011 the text starts at a smaller y,
    // which is higher on the page.
    EXPECT_EQ(ys[0], ys[1]);
    EXPECT_LT(ys[2], ys[0]);
}

TEST_F(Scanimport, SlurAnchorsByDistance)
{
    struct Tcase {
        int apart;  // after halving
        size_t anchors;
    };
    // The values sit on both sides of the steps: 49 gives three anchors and 50 gives four, 120
    // still gives four, and 200 and 260 give five.
    for (const Tcase &c : std::vector<Tcase>{{260, 5}, {120, 4}, {40, 3}, {200, 5}, {49, 3}, {50, 4}}) {
        // Both ends share the same vertical value. With a stave size of 64, distances come out
        // halved, so for 260 the right end is written at 620, which is 520 from the left end.
        const std::string slur = "slurs { nof 1 slurs { leftpt 100,100 rightpt 100," + std::to_string(100 + 2 * c.apart) +
                                 " radius -2000 } }";
        ASSERT_NO_FATAL_FAILURE(convert(page(stave(200, 64), 1, slur)));
        const auto anchors = ofkind(1, okcurve);
        ASSERT_EQ(anchors.size(), c.anchors) << c.apart;
        // The outer anchors have no neighbour beyond them, so the left link of the first and the
        // right link of the last are 0.
        EXPECT_EQ(anchors.front()->curve.c_lf, 0);
        EXPECT_EQ(anchors.back()->curve.c_rt, 0);
        EXPECT_EQ(anchors.back()->x - anchors.front()->x, c.apart);
    }
    // A radius too small for the ends' distance makes no curve.
    ASSERT_NO_FATAL_FAILURE(convert(page(stave(200, 64), 1, "slurs { nof 1 slurs { leftpt 100,100 rightpt 100,400 radius 100 } }")));
    EXPECT_TRUE(ofkind(1, okcurve).empty());
}

TEST_F(Scanimport, BeamsLinkAcrossNeighbouringStavesOnly)
{
    // One beam group: a chord on stave 2 and one whose head lies on stave 3.
    const std::string bar = "bars { nof 1 bar { chords { nof 2 "
                            "chord { stemup T flagposn 0,200 beam { id 1 nofleft 0 nofright 1 } "
                            "notes { nof 1 note { shape solid p 0 normalside T } } } "
                            "chord { stemup T flagposn 0,300 beam { id 1 nofleft 1 nofright 0 } "
                            "notes { nof 1 note { shape solid p 0 staveoffset OFFSET normalside T } } } } "
                            "barline { invented T } } }";
    // Swaps the six letters of OFFSET for a number in a copy, so the pattern can be used again.
    // Offset 1 puts the second head on stave 3 and offset 2 on stave 4, which is why four staves
    // are needed.
    auto withoffset = [&](int offset) {
        std::string b = bar;
        b.replace(b.find("OFFSET"), 6, std::to_string(offset));
        return page(stave(200, 60) + stave(400, 60, b) + stave(600, 60) + stave(800, 60), 4);
    };
    ASSERT_NO_FATAL_FAILURE(convert(withoffset(1)));
    auto left = ofkind(2, oknote), right = ofkind(3, oknote);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    // The link is recorded at both ends: the right note points left and the left note points
    // right.
    EXPECT_EQ(right[0]->note.b_lf, 1);
    EXPECT_EQ(left[0]->note.b_rt, 1);
    EXPECT_TRUE(right[0]->note.b_bup);
    EXPECT_TRUE(left[0]->note.bodn);
    EXPECT_EQ(left[0]->note.d, 4);

    ASSERT_NO_FATAL_FAILURE(convert(withoffset(2)));
    // The second conversion replaced the score, so both lists are fetched again.
    left = ofkind(2, oknote);
    right = ofkind(4, oknote);
    ASSERT_EQ(right.size(), 1u);
    // Stave 3 lies between the two notes, so neither end may keep a link; a link at one end alone
    // would lead nowhere.
    EXPECT_EQ(right[0]->note.b_lf, 0);
    EXPECT_EQ(left[0]->note.b_rt, 0);
}

// Positions far off the stave stop at its ends, the least 32-bit value too.
TEST_F(Scanimport, HeadPositionsBeyondTheStaveStopAtItsEnds)
{
    // Positions run the opposite way in the score, so the sign turns as well: 1000 becomes -100.
    // The least 32-bit value has no positive counterpart, so negating it before limiting it would
    // overflow. The numbers are kept as text because they are pasted into the result.
    struct { const char *p; int expect; } cases[] = {
        {"-1000", 100}, {"-2147483648", 100}, {"1000", -100}, {"2147483647", -100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p);
        const std::string bar = std::string("bars { nof 1 bar { chords { nof 1 chord { stemup T flagposn 0,200 "
                                            "notes { nof 1 note { shape solid p ") +
                                c.p + " normalside T } } } } barline { invented T } } }";
        ASSERT_NO_FATAL_FAILURE(convert(page(stave(200, 60, bar), 1)));
        const auto notes = ofkind(1, oknote);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0]->note.p, c.expect);
    }
}

TEST_F(Scanimport, DynamicsBySymbol)
{
    struct Tcase {
        std::string name;
        int symbol;  // 0: nothing
    };
    // A known name may still have no symbol: dyn_sfpp has a code in the name table, yet it adds
    // nothing to the score, just like the unknown dyn_xx.
    for (const Tcase &c : std::vector<Tcase>{{"dyn_ffff", 160}, {"dyn_pppp", 159}, {"dyn_sffz", 167}, {"dyn_mf", 141},
                                             {"dyn_fp", 0}, {"dyn_sfpp", 0}, {"dyn_sfp", 0}, {"dyn_xx", 0}}) {
        ASSERT_NO_FATAL_FAILURE(convert(page(stave(200, 64, "dynamics { nof 1 dynamic { type " + c.name + " c 100 r 100 } }"), 1)));
        const auto symbols = ofkind(1, oksymbol);
        if (!c.symbol) {
            EXPECT_TRUE(symbols.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(symbols.size(), 1u) << c.name;
        EXPECT_EQ(symbols[0]->sy, c.symbol) << c.name;
    }
    ASSERT_NO_FATAL_FAILURE(convert(page(stave(200, 64, "dynamics { nof 1 dynamic { type hairpindim c0 400 c1 100 r 60 } }"), 1)));
    ASSERT_EQ(ofkind(1, okhairpin).size(), 1u);
    // The ends are given right to left, from 400 to 100. The width must still come out positive:
    // 300, halved at stave size 64 to 150.
    EXPECT_EQ(ofkind(1, okhairpin)[0]->hairpin.hwid, 150);
}

TEST_F(Scanimport, PageFitQuestionWhenPortraitIsTooNarrow)
{
    // Letter-size portrait gives 7270 thousandths of usable width; music
    // 10% wider fits landscape (10690).
    std::vector<Tscanfitquestion> asked;
    // An answer of 900 picks the second button and 1 the first. Each question is kept, so the
    // number asked can be checked as well as the wording.
    scanfitchooser = [&](const Tscanfitquestion &q) {
        asked.push_back(q);
        return 900;
    };
    const Tscanpage fitted = fitscanpage(7997, defaultpagesetup, 250);
    ASSERT_EQ(asked.size(), 1u);
    // 7270 / 7997 is about 0.909, so the stave has to shrink by 9%.
    EXPECT_EQ(asked[0].button1, "Reduce stave size by 9% to make it fit in &Portrait mode");
    EXPECT_EQ(asked[0].button2, "Select &Landscape orientation");
    EXPECT_TRUE(fitted.landscape);
    EXPECT_EQ(fitted.width, 11690);
    EXPECT_EQ(fitted.stavesize, 250);

    scanfitchooser = [&](const Tscanfitquestion &q) {
        asked.push_back(q);
        return 1;
    };
    const Tscanpage reduced = fitscanpage(7997, defaultpagesetup, 250);
    EXPECT_FALSE(reduced.landscape);
    // Whole-number division gives 1817500 / 7997 = 227, which the message then shows as 0.227
    // inches.
    EXPECT_EQ(reduced.stavesize, 250 * 7270 / 7997);
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().text, "Stave size set to 0.227\"");

    const Tscanpage wide = fitscanpage(20000, defaultpagesetup, 250);
    ASSERT_EQ(asked.size(), 3u);
    // 20000 is too wide even sideways, so the second button offers a reduction too: 10690 / 20000
    // is about 0.53, a cut of 47%. The chooser still answers 1, and the page stays upright.
    EXPECT_EQ(asked[2].button2, "Reduce stave size by 47% to make it fit in &Landscape mode");
    EXPECT_FALSE(wide.landscape);

    asked.clear();
    // Music exactly as wide as the usable page fits, and no question is asked.
    EXPECT_FALSE(fitscanpage(7270, defaultpagesetup, 250).landscape);
    EXPECT_TRUE(asked.empty());
}

TEST_F(Scanimport, PostProcessingCommands)
{
    std::bitset<256> invented;
    EXPECT_EQ(scanmacrocommands(invented, {2, 0, 60, 1}),
              (std::vector<std::string>{"FIXUPNOTEALIGNMENT", "DELDUPLICFERMATA", "TIDYEMPHASES"}));
    invented.set(2);
    invented.set(5);
    // Deletions run from the highest number down. Removing stave 2 first would turn stave 5 into
    // stave 4, and the second command would then hit the wrong one.
    EXPECT_EQ(scanmacrocommands(invented, {0, 0, 0, 0}),
              (std::vector<std::string>{"DELSTAVE 5", "DELSTAVE 2", "FIXUPNOTEALIGNMENT", "DELDUPLICFERMATA",
                                        "TIDYEMPHASES"}));
    struct Tcase {
        int minor, release;
        bool hunt;
    };
    // The extra command doesn't follow a simple range of versions: 2.1.58 and 2.3.10 get it, while
    // 2.1.59 and 2.2.10, which lie between them, do not.
    for (const Tcase &c : std::vector<Tcase>{{1, 58, true}, {3, 10, true}, {1, 59, false}, {2, 10, false}}) {
        const auto list = scanmacrocommands({}, {2, c.minor, c.release, 0});
        EXPECT_EQ(std::find(list.begin(), list.end(), "HUNTTHEPIANO") != list.end(), c.hunt)
            << c.minor << "." << c.release;
    }
    // Invented staves of a result become the list's deletions.
    ASSERT_TRUE(parse(page(stave(100, 60) + stave(200, 60, "invented T") + stave(300, 60), 3)));
    // Three staves are read, but the invented one is left out of the count. Its number goes into
    // the set that drives the deletions.
    EXPECT_EQ(t.counts.staves, 2);
    EXPECT_EQ(scanmacrocommands(t.inventedstaves, {})[0], "DELSTAVE 2");
}

} // namespace

TEST_F(Scanimport, BoxedBarNumbersFollowTheScoreHandedNotTheOpenOne)
{
    ASSERT_TRUE(parse(fixture("scan-one-system-two-staves-joined.mro")));
    auto handed = std::make_unique<Tscore>();
    for (const bool boxed : {true, false}) {
        SCOPED_TRACE(boxed);
        handed->scoreoptions.boxedbarnums = boxed;
        // The open score always holds the opposite setting, so a conversion that looked at it
        // instead of the score passed in would fail in both rounds.
        score.scoreoptions.boxedbarnums = !boxed;
        std::string error;
        // The buffer belongs to the fixture and still holds the previous round's bytes.
        bytes.clear();
        ASSERT_TRUE(convertomrtables(*handed, t, options, bytes, error)) << error;
        ASSERT_GE(bytes.size(), 22u);
        EXPECT_EQ((bytes[3] & rfboxedbarnums) != 0, boxed);
        EXPECT_NE(bytes[3] & rfimported, 0);
    }
}

// Ornaments of a chord on the lower stave of a braced pair stand above that
// stave's top line, clear of its heads, and below the stave over it.
TEST_F(Scanimport, OrnamentsOfAChordStandAboveItsStave)
{
    struct Tcase {
        const char *flag;
        int symbol;
        bool accents;
    };
    // The two bow marks are tried with accents allowed and the others without, so the first four
    // must appear even when accents are off.
    const std::vector<Tcase> cases{{"trill", 166, false},   {"pause", 65, false},  {"mordent", 130, false},
                                   {"invmordent", 129, false}, {"upbow", 126, true}, {"downbow", 127, true}};
    // Heads on the stave's middle line and a step either side; stems both ways.
    const std::vector<std::string> chords{
        "stemup F flagposn 100,300 headend -2 notes { nof 3 note { shape solid p -2 normalside T } "
        "note { shape solid p 0 normalside T } note { shape solid p 2 normalside T } }",
        "stemup T flagposn 100,300 headend 2 notes { nof 2 note { shape solid p 2 normalside T } "
        "note { shape solid p 4 normalside T } }"};
    for (const Tcase &c : cases)
        for (size_t k = 0; k < chords.size(); ++k) {
            SCOPED_TRACE(std::string(c.flag) + (k ? " stem up" : " stem down"));
            options.allowaccents = c.accents;
            const std::string bar = "bars { nof 1 bar { chords { nof 1 chord { " + std::string(c.flag) + " T " +
                                    chords[k] + " } } barline { invented T } } }";
            ASSERT_NO_FATAL_FAILURE(convert(page(stave(200, 60, "", true) + stave(500, 60, bar), 2)));
            const Tstaverecord &lower = *score.staves[2], &upper = *score.staves[1];
            const auto symbols = ofkind(2, oksymbol);
            // The ornament is written once for each head: three for the stem-down chord and two
            // for the stem-up one.
            ASSERT_EQ(symbols.size(), k ? 2u : 3u);
            for (const Tobjectrecord *o : symbols) {
                ASSERT_EQ(o->sy, c.symbol);
                // The drawn edge is not the object's y: the symbol's box, less 32, and its own
                // offset are added. Comparing y alone would miss symbols whose ink reaches past
                // their anchor point.
                const int32_t inktop = o->y + symbolboxes[c.symbol].top - 32 + symboloffsets[c.symbol].y;
                const int32_t inkbottom = o->y + symbolboxes[c.symbol].bottom - 32 + symboloffsets[c.symbol].y;
                // y grows downward and a stave reaches 16 units either side of its sy. The ink
                // must therefore end before the lower stave's sy - 16 and start after the upper
                // stave's sy + 16.
                EXPECT_LT(inkbottom, lower.sy - 16) << "into the stave's lines";
                EXPECT_GT(inktop, upper.sy + 16) << "into the stave above";
            }
        }
}

// Staves are joined and braced only to a stave of their own system, and
// barlines stand on the first stave of each system: a lone stave, and two
// one-stave systems whose upper stave the engine marked joined to below.
TEST_F(Scanimport, BarlinesStandOnTheFirstStaveOfEachSystem)
{
    const std::string bar = "bars { nof 1 bar { chords { nof 0 } barline { type s rightlinex 900 } } }";
    // The joined flag is set although no stave follows, so the conversion must not act on the flag
    // alone.
    const std::string lone = page(stave(200, 60, bar, true), 1);
    std::ostringstream two;
    // Written out by hand because the page helper makes a single system. The upper stave is marked
    // joined, but the next stave belongs to another system.
    two << "fileheader { version 2011 }\nscore {\npages { nof 1 page {\nspacing 25600\nsystems { nof 2\n"
        << "system { top 200 left 100 width 1000\nstaves { nof 1\n" << stave(200, 60, bar, true) << "}\nslurs { nof 0 } }\n"
        << "system { top 600 left 100 width 1000\nstaves { nof 1\n" << stave(600, 60, bar) << "}\nslurs { nof 0 } }\n"
        << "} } } }\n";
    struct Tcase {
        const char *name;
        std::string result;
        int staves;
    };
    for (const Tcase &c : std::vector<Tcase>{{"one stave", lone, 1}, {"two systems", shortlines(two.str()), 2}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(convert(c.result));
        ASSERT_EQ(score.stavecount, c.staves);
        // Each stave here is the first of its own system, so each must carry its own barline and
        // neither a join nor a brace.
        for (int s = 1; s <= c.staves; ++s) {
            EXPECT_FALSE(score.staves[s]->join) << s;
            EXPECT_FALSE(score.staves[s]->brace) << s;
            EXPECT_EQ(ofkind(s, okbarline).size(), 1u) << s;
        }
    }
}
