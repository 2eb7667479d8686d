#include "../support/scoretest.h"
#include "interchange/abcexport.h"
#include "interchange/abcreflow.h"
#include "interchange/abctunebook.h"

#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "model/pitch.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "playback/performance.h"
#include "services/programstate.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"

#include "../support/scriptedhooks.h"
#include "abcfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/resource.h>

namespace {
using Abcexporttexts = svtest::Scoretest;
using Abcreflow = svtest::Scoretest;
using Abctunebook = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

std::vector<std::string> lines(const std::string &text) { return svtest::textlines(text); }

// Scores are made by the ABC import itself, so a round trip shows both ways.
class Abcexport : public svtest::Scoretest {
protected:
    QTemporaryDir dir;
    svtest::Scriptedhooks hooks;

    void SetUp() override { svtest::resetforabc(doc, session); }
    void TearDown() override { svtest::clearabc(doc, session); }

    void load(const std::string &text, double stavesize = 0.25)
    {
        Tabccharset unsupported;
        Tabcconversion cv;
        std::string path, title;
        ASSERT_TRUE(importabc(cv, lines(text), 1, unsupported, path, title, stavesize, dir.path().toStdString()));
        resetscore(doc, session);
        resetfonttable();
        Trecordreadresult result;
        ASSERT_TRUE(replacewithrecordscorefile(score, path, {}, result));
        ASSERT_GE(score.stavecount, 1);
    }

    // The tune imported and opened as the editor opens it.
    void openimported(const std::string &text)
    {
        Tabccharset unsupported;
        Tabcconversion cv;
        std::string path, title;
        macrolist.clear();
        ASSERT_TRUE(importabctune(cv, lines(text), 1, unsupported, path, title, 0, dir.path().toStdString()));
        resetscore(doc, session);
        resetfonttable();
        resetrecordformat();
        ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
    }

    // The score's ABC text with the eighth as its unit.
    std::vector<std::string> ineighths()
    {
        Tabcexportfields f = abcexportdefaults(score);
        f.unittext = "1/8";
        return buildabctext(score, f);
    }

    std::string staveline(uint16_t s, int unit, int8_t key = 127, uint32_t meter = 0)
    {
        int8_t k = key == 127 ? stavekeysig(score, 1) : key;
        uint32_t m = meter ? meter : stavetimesig(score, 1, 4, 4);
        return abcstaveline(score, *score.staves[s], k, m, unit);
    }
};

TEST_F(Abcexport, DottedNoteThatIsNotABrokenRhythmAndTheHeader)
{
    load("X:5\nM:6/8\nK:G\nG3 A|\n");
    Tabcexportfields f;
    f.key = abckeyname(stavekeysig(score, 1));
    f.unittext = "1/8";
    f.withtempo = false;
    const std::vector<std::string> text = buildabctext(score, f);
    ASSERT_GE(text.size(), 5u);
    EXPECT_EQ(text[0], "X:1");
    EXPECT_EQ(text[1], "M:6/8");
    EXPECT_EQ(text[2], "K:G");
    EXPECT_EQ(text[3].rfind("G3 A |", 0), 0u) << text[3];
    EXPECT_EQ(text[text.size() - 2], " ");
    EXPECT_EQ(text.back().rfind("%%abc-creator Scorevane ", 0), 0u);
    EXPECT_LE(text.back().size(), 69u);
}

TEST_F(Abcexport, MusicLinesOfTheImportComeBack)
{
    struct Case {
        const char *abc;
        const char *expected;   // the start of the exported line, unit 1/8
    };
    const Case cases[] = {
        {"L:1/8\nK:C\nA>B|\n", "A>B"},
        {"L:1/8\nK:C\nA<B|\n", "A<B"},
        {"L:1/8\nK:C\n(3ABC|\n", "(3ABC"},
        {"L:1/8\nK:C\n(3ABC (3DEF|\n", "(3:2:6ABC DEF"},
        {"L:1/8\nK:C\n[CEG]2|\n", "[C2E2G2]"},
        {"L:1/8\nK:C\nz2 C|\n", "z2 C"},
        {"L:1/8\nK:C\nC c c' C,|\n", "C c c' C,"},
        {"L:1/8\nK:C\nA2- A2|\n", "A2- A2"},
        {"L:1/8\nK:C\n^C _D =E|\n", "^C _D =E"},
        // Quarter tones, and microtones in cents to the nearest quarter tone.
        {"L:1/8\nK:C\n^/C _/D ^3/2E _3/2F|\n", "^/C _/D ^3/2E _3/2F"},
        {"L:1/8\nK:C\nd _/e2 [C_22/100E_141/100B]2|\n", "d _/e2 [C2E2_3/2B2]"},
        {"L:1/8\nK:C\n[CE_B]2 [CE_/B]2|\n", "[C2E2_B2] [C2E2_/B2]"},
        // An acciaccatura's slash is no length of the note before.
        {"L:1/8\nK:C\n[F2A2] {/G}G3|\n", "[F2A2] {G"},
        // A broken rhythm pairs the notes on either side of a grace group.
        {"L:1/8\nK:C\nc<{GdG}e B>{e}G|\n", "c/{GdG}e3/2 B3/2{e}G/"},
        // A beam runs across graces; a blank before them breaks it.
        {"L:1/8\nK:C\nc{e}A c {e}A|\n", "c{e}A c {e}A"},
        // A slur's direction mark is no octave of the note before.
        {"L:1/8\nK:C\n('FG) (,FG)|\n", "(FG) (FG)"},
        // A text block holds words, not notes.
        {"L:1/8\nK:C\n%%begintext\nHere is a text\n%%endtext\nCD|\n", "CD"},
        {"L:1/8\nK:C\n%%beginsvg\n<text>&#xe000;</text>\n%%endsvg\n%%beginps nosvg\n/brace{G}!\n%%endps\nCD|\n", "CD"},
        // A fermata holds its note twice as long for every player.
        {"L:1/8\nK:C\n!fermata!B2 C HD|\n", "HB2 C HD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.abc);
        resetscore(doc, session);
        load(std::string("X:1\nM:4/4\n") + c.abc);
        const std::string line = staveline(1, 4);
        EXPECT_EQ(line.rfind(c.expected, 0), 0u) << line;
    }
}

// The music lines of an export, each with its blanks taken out.
std::vector<std::string> musiclines(const std::vector<std::string> &text)
{
    std::vector<std::string> out;
    for (const std::string &l : text) {
        if (l.empty() || l[0] == '%' || l == " " || (l.size() > 1 && std::isalpha(uint8_t(l[0])) && l[1] == ':'))
            continue;
        std::string bare = l;
        bare.erase(std::remove(bare.begin(), bare.end(), ' '), bare.end());
        out.push_back(bare);
    }
    return out;
}

TEST_F(Abcexport, AnOverlongLineBreaksAtABarOutsideTupletsAndKeepsItsMusic)
{
    // One stave: the import's own line breaks stay out of it.
    std::string music;
    for (int bar = 0; bar < 5; ++bar) music += "ABcd efga | ";
    for (int bar = 0; bar < 3; ++bar) music += "ABcd e(3:2:6FGA | bag fed | ";
    for (int bar = 0; bar < 5; ++bar) music += "gfed cBAG | ";
    load("X:1\nM:4/4\nL:1/8\nK:C\n" + music + "\n", 0.01);
    ASSERT_EQ(score.stavecount, 1);
    Tabcexportfields f;
    f.key = "C";
    f.unittext = "1/8";
    f.withtempo = false;
    const std::vector<std::string> text = buildabctext(score, f);
    const std::vector<std::string> got = musiclines(text);
    ASSERT_GT(got.size(), 1u);
    std::string joined, expected = music;
    for (const std::string &l : got) {
        int notes = 0;
        for (char c : l) notes += std::string("ABCDEFGabcdefgz").find(c) != std::string::npos;
        EXPECT_LE(notes, 32) << l;
        EXPECT_NE(l[0], ' ');
        // Only whole bars: a line ends with its bar line, never inside the tuplet.
        EXPECT_EQ(l.back(), '|') << l;
        EXPECT_NE(l.substr(l.size() - 4), "FGA|") << l;
        joined += l;
    }
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    EXPECT_EQ(joined, expected);
    for (const std::string &l : text) EXPECT_NE(l.rfind(" ", 0) == 0 && l.size() > 1, true) << l;
}

TEST_F(Abcexport, ALastDoubleRepeatWithNoEndAfterItIsAnEnd)
{
    load("X:1\nM:4/4\nL:1/4\nK:C\n|: A B c d :| e f g a :: B c d e | c4 |]\n");
    Tabcexportfields f;
    f.key = "C";
    f.unittext = "1/4";
    f.withtempo = false;
    const std::vector<std::string> text = buildabctext(score, f);
    const std::vector<std::string> got = musiclines(text);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "|:ABcd:|efga:|Bcde|c4|]");
}

TEST_F(Abcexport, KeyChangesOnLaterStavesAreInlineFields)
{
    load("X:1\nM:4/4\nL:1/8\nK:G\nGABc|\nK:D\ndefg|\n");
    ASSERT_GE(score.stavecount, 2);
    int8_t key = stavekeysig(score, 1);
    uint32_t meter = stavetimesig(score, 1, 4, 4);
    const std::string first = abcstaveline(score, *score.staves[1], key, meter, 4);
    const std::string second = abcstaveline(score, *score.staves[2], key, meter, 4);
    EXPECT_EQ(first.find("[K:"), std::string::npos) << first;
    EXPECT_NE(second.find(" [K:D]"), std::string::npos) << second;
}

TEST_F(Abcexport, ReexportedTunesKeepTheirSigns)
{
    struct Case {
        const char *abc;
        const char *present;
        const char *absent;
    };
    const Case cases[] = {
        {"(3=FFF|\n", "(3=F", "=("},                    // the accidental after the tuplet prefix
        {"\"D\"^FG|\n", "\"D\"^F", "^\""},             // and after the chord name
        {"\"Eb\"E|\n", "\"Eb\"E", "\x1d"},              // the flat of a chord name as "b"
        {"(3BzB (3cde|\n", "(3:2:6B zB cde", " (3"},    // a rest inside a tuplet counts in it
        {"|:AB|1 c:|2 d|]\n", " |[1", "|1"},            // first and second endings
        {"|:AB|1 c:|2 d|]\n", " :|[2", "||"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.abc);
        resetscore(doc, session);
        load(std::string("X:1\nM:4/4\nL:1/8\nK:C\n") + c.abc);
        const std::string line = staveline(1, 4);
        EXPECT_NE(line.find(c.present), std::string::npos) << line;
        EXPECT_EQ(line.find(c.absent), std::string::npos) << line;
    }
}

// A repeat end closing a second ending ends the section, and a later repeat
// end goes back to it, as the performance plays them: written so that ABC
// players take no third time round.
TEST_F(Abcexport, ARepeatEndClosingASecondEndingEndsTheSection)
{
    const struct {
        const char *abc, *written;
    } cases[] = {
        {"|:AB|1 c:|2 d:|\n", "|: A4 B4 |[1 c4 :|[2 d4 ||"},
        {"|:AB|1 c:|2 d:| ef|1 g:|2 a:|\n", "|: A4 B4 |[1 c4 :|[2 d4 |: e4 f4 |[1 g4 :|[2 a4 ||"},
        {"|:AB|1 c:|2 d:: ef:|\n", "|: A4 B4 |[1 c4 :|[2 d4 |: e4 f4 :|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.abc);
        resetscore(doc, session);
        load(std::string("X:1\nM:2/4\nL:1/4\nK:C\n") + c.abc);
        std::string all;
        for (const std::string &l : buildabctext(score, abcexportdefaults(score))) all += l + "\n";
        EXPECT_NE(all.find("\n" + std::string(c.written) + "\n"), std::string::npos) << all;
    }
}

TEST_F(Abcexport, TiesOnlyBetweenANoteAndTheNextOfTheSamePitch)
{
    load("X:1\nM:4/4\nL:1/8\nK:C\nA2 B2 A2 A2|\n");
    std::vector<int> notes;
    for (int k = 1; k <= score.staves[1]->nobj; ++k)
        if (score.staves[1]->objects[k].typ == oknote) notes.push_back(k);
    ASSERT_EQ(notes.size(), 4u);
    Tstaverecord &r = *score.staves[1];
    r.objects[notes[0]].note.t_rt = uint8_t(notes[1]);  // A to B
    r.objects[notes[1]].note.t_rt = uint8_t(notes[3]);  // B to a later note
    r.objects[notes[2]].note.t_rt = uint8_t(notes[3]);  // A to the next A
    // The other links are slurs; one begun where another ends is left out.
    EXPECT_EQ(staveline(1, 4).rfind("(A2 B2) A2- A2", 0), 0u) << staveline(1, 4);
}

// A slur across a system break is drawn as two curves, one to the end of the
// first system and one from the start of the next: one slur in ABC.
TEST_F(Abcexport, TheHalvesOfASlurAcrossASystemBreakAreOneSlur)
{
    load("X:1\nM:4/4\nL:1/4\nK:C\nA B c d|\ne f g a|\n");
    ASSERT_EQ(score.stavecount, 2);
    auto half = [&](uint16_t s, int32_t x1, int32_t x2) {
        Tstaverecord &r = *score.staves[s];
        for (const int32_t x : {x1, x2}) {
            Tobjectrecord &o = r.objects[++r.nobj];
            initobjectkind(o, okcurve);
            o.x = int16_t(x);
            o.y = r.sy - 30;
            o.curve.c_lf = uint8_t(x == x1 ? 0 : r.nobj - 1);
            if (x == x2) r.objects[r.nobj - 1].curve.c_rt = r.nobj;
        }
    };
    auto notex = [&](uint16_t s, bool last) {
        int32_t x = last ? INT32_MIN : INT32_MAX;
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == oknote) x = last ? std::max<int32_t>(x, score.staves[s]->objects[k].x)
                                                            : std::min<int32_t>(x, score.staves[s]->objects[k].x);
        return x;
    };
    half(1, notex(1, true), score.staves[1]->maxx);
    half(2, notex(2, false) - 40, notex(2, false));
    Tabcexportfields f = abcexportdefaults(score);
    f.withtempo = false;
    std::string all;
    for (const std::string &l : buildabctext(score, f)) all += l + "\n";
    EXPECT_NE(all.find("A2 B2 c2 (d2 |\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\ne2) f2 g2 a2 |"), std::string::npos) << all;
}

TEST_F(Abcexport, TitleComposerAndChordNamesOfAnOpenedScore)
{
    load("X:1\nT:The Tune\nC:A. Composer\nM:4/4\nL:1/8\nK:C\n\"Eb\"A2 \"D\"B2|\n");
    const std::string file = dir.filePath("tune.svq").toStdString();
    writepreparedscorefile(score, file, Tsavescope::whole(score));
    resetscore(doc, session);
    resetfonttable();
    ASSERT_TRUE(readscorefile(doc, session, file, false).ok);
    bool full = false;
    for (int k = 1; k <= score.staves[1]->nobj; ++k) full |= score.staves[1]->objects[k].typ == okfulltext;
    EXPECT_TRUE(full) << "opening makes full texts of the simple ones";
    const Tabcexportfields f = abcexportdefaults(score);
    EXPECT_EQ(f.title, "The Tune");
    EXPECT_EQ(f.composer, "A. Composer");
    EXPECT_EQ(f.tunenumber, 1);
    const std::vector<std::string> text = buildabctext(score, f);
    std::string all;
    for (const std::string &l : text) all += l + "\n";
    EXPECT_NE(all.find("\"Eb\"A2"), std::string::npos) << all;
    EXPECT_NE(all.find("\"D\"B2"), std::string::npos) << all;
}

// A chord name over a chord comes back before the chord, whichever of its
// notes it hangs on; over a stave of two parts, once.
TEST_F(Abcexport, AChordNameOverAChordIsWrittenOnce)
{
    const struct {
        const char *music, *expected;
    } cases[] = {
        {"\"D\"[DFA]2 \"G\"B2|", "\"D\"[D2F2A2] \"G\"B2"},
        {"\"Em\"[EG] \"C7\"[CEG_B]3|", "\"Em\"[EG] \"C7\"[C3E3G3_B3]"},
        {"\"Am\"[ce]2 [df]2 & A,4|", "\"Am\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.music);
        resetscore(doc, session);
        load(std::string("X:1\nT:Names\nM:2/4\nL:1/8\nK:C\n") + c.music + "\n");
        std::string all;
        for (const std::string &l : ineighths()) all += l + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
        const std::string name = c.expected;
        const std::string first = name.substr(0, name.find('"', 1) + 1);
        EXPECT_EQ(all.find(first), all.rfind(first)) << all;
    }
}

// A tuplet written without its second figure takes it from the meter in
// force, on every line of the tune: a quintuplet in 6/8 is 5 in the time of
// 3 even where the stave shows no time signature.
TEST_F(Abcexport, ATupletOnALaterStaveTakesItsFigureFromTheMeterInForce)
{
    const struct {
        const char *meter, *tuplet, *expected;
    } cases[] = {
        {"6/8", "(5:2:5CDEFG ABc|", "(5:2CDEFG"},
        {"6/8", "(5:3:5CDEFG c3|", "(5CDEFG"},
        {"9/8", "(7:3:7CDEFGAB c3 z3|", "(7CDEFGAB"},
        {"2/4", "(5:2:5CDEFG z|", "(5CDEFG"},
        {"2/4", "(5:3:5CDEFG z/|", "(5:3CDEFG"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.meter) + " " + c.tuplet);
        resetscore(doc, session);
        load(std::string("X:1\nT:Later\nM:") + c.meter + "\nL:1/8\nK:C\nC2 D2 E2|\n" + c.tuplet + "\n");
        ASSERT_EQ(score.stavecount, 2);
        const std::vector<std::string> music = musiclines(ineighths());
        ASSERT_EQ(music.size(), 2u);
        EXPECT_EQ(music[1].rfind(c.expected, 0), 0u) << music[1];
    }
}

TEST_F(Abcexport, AChordNameIsNeverTheComposer)
{
    load("X:1\nT:Only a title\nM:4/4\nL:1/8\nK:C\n\"D\"FG|\n");
    const Tabcexportfields f = abcexportdefaults(score);
    EXPECT_EQ(f.title, "Only a title");
    EXPECT_EQ(f.composer, "");
}

// Stave 2 in the bass clef, stave 3 back in the treble: each names its notes
// under its own clef, and the clef does not carry over.
TEST_F(Abcexport, EachStaveNamesItsNotesUnderItsOwnClef)
{
    load("X:1\nM:4/4\nL:1/4\nK:C\nB c d e|\nB c d e|\nB c d e|\n");
    ASSERT_EQ(score.stavecount, 3);
    int clef = 0;
    for (int k = 1; k <= score.staves[2]->nobj; ++k)
        if (score.staves[2]->objects[k].typ == okclef) clef = k;
    ASSERT_GT(clef, 0);
    score.staves[2]->objects[clef].clef.clef = clefbass;
    Tabcexportfields f;
    f.unittext = "1/4";
    f.withtempo = false;
    const std::vector<std::string> text = buildabctext(score, f);
    std::vector<std::string> music;
    for (const std::string &l : text)
        if (l.find('|') != std::string::npos) music.push_back(l);
    ASSERT_EQ(music.size(), 3u);
    EXPECT_EQ(music[0].rfind("B c d e |", 0), 0u) << music[0];
    // Position 0 under the bass clef is the D below middle C.
    EXPECT_NE(music[1].find("[K:bass] D, E, F, G, |"), std::string::npos) << music[1];
    EXPECT_NE(music[2].find("[K:treble] B c d e |"), std::string::npos) << music[2];
}

TEST_F(Abcexport, NonAsciiTextsAreWrittenAsDeclaredUtf8AndReadBack)
{
    load("X:1\nT:Caf\xe9\nM:4/4\nL:1/8\nK:C\nC|\n");
    Tabcexportfields f = abcexportdefaults(score);
    EXPECT_EQ(f.title, "Caf\xe9");
    const std::string path = dir.filePath("utf8.abc").toStdString();
    ASSERT_TRUE(writeabclines(path, buildabctext(score, f)));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("%%abc-charset utf-8\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("T:Caf\xc3\xa9\r\n"), std::string::npos) << bytes;
    std::vector<std::string> back;
    ASSERT_TRUE(readabclines(path, back));
    EXPECT_NE(std::find(back.begin(), back.end(), "T:Caf\xe9"), back.end());
    // A book in a single-byte character set still reads as it did.
    std::ofstream latin(dir.filePath("latin.abc").toStdString(), std::ios::binary);
    latin << "X:1\nT:Caf\xe9\n";
    latin.close();
    ASSERT_TRUE(readabclines(dir.filePath("latin.abc").toStdString(), back));
    EXPECT_EQ(back, (std::vector<std::string>{"X:1", "T:Caf\xe9"}));
    // A tune appended to it keeps the book in one character set, declared.
    f.tunenumber = 2;
    ASSERT_TRUE(appendabclines(dir.filePath("latin.abc").toStdString(), buildabctext(score, f)));
    ASSERT_TRUE(readabclines(dir.filePath("latin.abc").toStdString(), back));
    ASSERT_GE(back.size(), 6u);
    EXPECT_EQ(back[2], "");
    EXPECT_EQ(back[3], "X:2");
    EXPECT_EQ(back[4], "%%abc-charset iso-8859-1");
    EXPECT_EQ(back[5], "T:Caf\xe9");
}

// Every pitch of the piano's range under every clef, written as notes (with a
// sharp for the black keys), exported and played by abc2midi at that pitch:
// one octave mark off shows here.
TEST_F(Abcexport, EveryPitchUnderEveryClefPlaysAtItsPitch)
{
    const QString abc2midi = QStandardPaths::findExecutable(QStringLiteral("abc2midi"));
    const QString midicsv = QStandardPaths::findExecutable(QStringLiteral("midicsv"));
    if (abc2midi.isEmpty() || midicsv.isEmpty()) GTEST_SKIP() << "abc2midi and midicsv (scripts/deps.sh)";
    load("X:1\nM:4/4\nL:1/4\nK:C\nC|\n");
    Tstaverecord &r = *score.staves[1];
    int clefk = 0, notek = 0;
    for (int k = 1; k <= r.nobj; ++k) {
        if (r.objects[k].typ == okclef) clefk = k;
        if (r.objects[k].typ == oknote) notek = k;
    }
    ASSERT_GT(clefk, 0);
    ASSERT_GT(notek, 0);
    const Tobjectrecord clef = r.objects[clefk], note = r.objects[notek];
    for (const uint8_t c : {cleftreble, clefbass, clefalto, cleftenor}) {
        SCOPED_TRACE(int(c));
        r.nobj = 0;
        r.objects[++r.nobj] = clef;
        r.objects[r.nobj].clef.clef = c;
        int16_t x = 40;
        std::vector<int> wanted;
        for (int p = -60; p <= 60; ++p) {
            const int white = int(std::lround(pitchtomidinote(int8_t(p), c, 0, 0, 0, 0)));
            for (const int sharp : {0, 1}) {
                const int pitch = white + sharp;
                if (pitch < 21 || pitch > 108 || (sharp && pitchtomidinote(int8_t(p + 1), c, 0, 0, 0, 0) <= pitch))
                    continue;
                if (sharp) {
                    Tobjectrecord &a = r.objects[++r.nobj];
                    a = Tobjectrecord{};
                    a.typ = okaccidental;
                    a.x = int16_t(x - 8);
                    a.acc.ap = int8_t(p);
                    a.acc.atyp = 1;
                }
                Tobjectrecord &n = r.objects[++r.nobj];
                n = note;
                n.x = x;
                n.note.p = int8_t(p);
                n.note.b_lf = n.note.b_rt = n.note.t_lf = n.note.t_rt = 0;
                x = int16_t(x + 20);
                wanted.push_back(pitch);
                if (sharp) {
                    // Readers carry a sharp to the letter's other octaves in the bar.
                    Tobjectrecord &b = r.objects[++r.nobj];
                    b = Tobjectrecord{};
                    b.typ = okbarline;
                    b.x = int16_t(x - 10);
                }
            }
        }
        ASSERT_EQ(wanted.size(), 88u);
        Tabcexportfields f;
        f.unittext = "1/4";
        f.withtempo = false;
        const QString abc = dir.filePath(QStringLiteral("pitches.abc")), mid = dir.filePath(QStringLiteral("pitches.mid"));
        const std::vector<std::string> text = buildabctext(score, f);
        ASSERT_TRUE(writeabclines(abc.toStdString(), text));
        QProcess play;
        play.start(abc2midi, {abc, QStringLiteral("-o"), mid});
        ASSERT_TRUE(play.waitForFinished(60000));
        QProcess csv;
        csv.start(midicsv, {mid});
        ASSERT_TRUE(csv.waitForFinished(60000));
        std::vector<int> played;
        std::istringstream rows(csv.readAllStandardOutput().toStdString());
        for (std::string row; std::getline(rows, row);) {
            if (row.find("Note_on_c") == std::string::npos) continue;
            std::vector<std::string> fields;
            std::istringstream cells(row);
            for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
            if (fields.size() >= 6 && std::stoi(fields[5]) > 0) played.push_back(std::stoi(fields[4]));
        }
        EXPECT_EQ(played, wanted) << text[text.size() - 3];
    }
}

// The score keeps the key signature of "Dphr ^F" (two flats) and sharpens
// its F notes: the export names that signature and keeps the sharps.
// An imported quarter tone sounds a quarter tone above the key below it, a
// grace's too, once the tune is opened as the editor opens it.
TEST_F(Abcexport, QuarterTonesOfAnImportedTuneSoundGracesIncluded)
{
    Tabccharset unsupported;
    Tabcconversion cv;
    std::string path, title;
    macrolist.clear();
    ASSERT_TRUE(importabctune(cv, lines("X:1\nL:1/8\nK:C\n{_/E}D4 _/E2 ^/F2 G2|\n"), 1, unsupported, path, title, 0,
                              dir.path().toStdString()));
    EXPECT_NE(std::find(macrolist.begin(), macrolist.end(), "QUARTERTONES"), macrolist.end());
    resetscore(doc, session);
    resetfonttable();
    resetrecordformat();
    ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
    EXPECT_TRUE(score.scoreoptions.quartertones);
    Tbuildoptions options;
    options.nomessages = true;
    Tperformance made;
    ASSERT_TRUE(buildmidiwithoutundo(score, dir.filePath("q.mid").toStdString(), options, made));
    std::vector<std::pair<int, bool>> heard;  // key, a quarter tone above it
    for (const Tperformanceevent &p : made.events)
        if (p.kind == pknoteon) heard.push_back({p.data1, p.quartertone});
    const std::vector<std::pair<int, bool>> expected = {{63, true}, {62, false}, {63, true}, {65, true}, {67, false}};
    EXPECT_EQ(heard, expected);
}

// A quarter-tone sign takes the room of the sign it is drawn from, so a
// grace before such a note stands near enough to it to be heard.
TEST_F(Abcexport, AGraceBeforeAQuarterToneNoteIsHeard)
{
    Tabccharset unsupported;
    Tabcconversion cv;
    std::string path, title;
    ASSERT_TRUE(importabctune(cv, lines("X:1\nL:1/8\nM:4/4\nQ:1/4=135\nK:C\n"
                                    "G A c _B A G F _/E  D _/E  F G A c {_B} A2 {G} F4 |\n"
                                    "FFF A2 G2 {F} _/E_/E_/E G2 F2 {_/E} DDDF2 _/E2|\n"),
                              1, unsupported, path, title, 0, dir.path().toStdString()));
    resetscore(doc, session);
    resetfonttable();
    resetrecordformat();
    ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
    Tbuildoptions options;
    options.nomessages = true;
    Tperformance made;
    ASSERT_TRUE(buildmidiwithoutundo(score, dir.filePath("g.mid").toStdString(), options, made));
    std::vector<std::pair<int, bool>> graces; // key, a quarter tone above it
    for (const Tperformanceevent &p : made.events)
        if (p.kind == pknoteon && p.role == nrgrace) graces.push_back({p.data1, p.quartertone});
    const std::vector<std::pair<int, bool>> expected = {{70, false}, {67, false}, {65, false}, {63, true}};
    EXPECT_EQ(graces, expected);
}

TEST_F(Abcexport, AModeWithAnExplicitAccidentalKeepsItsSharps)
{
    load("X:1\nM:4/4\nL:1/8\nK: Dphr ^F\nDEFG F2 F2|\n");
    EXPECT_EQ(abcexportdefaults(score).key, "Bb");
    const std::string line = staveline(1, 4);
    EXPECT_EQ(line.rfind("DE^FG ^F2 ^F2", 0), 0u) << line;
}

// A song as a user writes it: 6/8, a dotted-crotchet tempo mark that the
// play window follows, lyrics, a slur drawn as a curve and two keyed as
// note links, first- and second-time bars numbered by their texts. The
// driver's tune, alone and appended to a book, reads without a fault.
TEST_F(Abcexport, ASongKeepsItsTempoEndingsAndSlurs)
{
    const QString song = QStringLiteral(SV_FIXTURES "/song-six-eight-dotted-tempo-lyrics-slurs-endings-plain.svq");
    const QString out = dir.filePath(QStringLiteral("song.abc"));
    QProcess driver;
    driver.start(QStringLiteral(SV_SVABC), {QStringLiteral("--export"), song, out});
    ASSERT_TRUE(driver.waitForFinished(60000));
    ASSERT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    std::vector<std::string> tune;
    ASSERT_TRUE(readabclines(out.toStdString(), tune));
    std::string all;
    for (const std::string &l : tune) all += l + "\n";
    EXPECT_NE(all.find("\nQ:180\n"), std::string::npos) << "a dotted crotchet of 60 is 180 quavers\n" << all;
    EXPECT_NE(all.find("\nT:Evening Song\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("\nC:"), std::string::npos) << "a lyric is no composer\n" << all;
    EXPECT_NE(all.find("\n|: (BGB) e3 |[1 (cde) B3 :|[2 (e3 E3) |]\n"), std::string::npos) << all;

    // A book whose last tune has no empty line after it.
    const std::string book = dir.filePath(QStringLiteral("book.abc")).toStdString();
    ASSERT_TRUE(writeabclines(book, lines("X:1\nT:Scale\nM:4/4\nL:1/4\nK:C\nCDEF|]\n")));
    tune[0] = "X:2";
    tune.push_back("");
    ASSERT_TRUE(appendabclines(book, tune));
    const QString abcm2ps = QStandardPaths::findExecutable(QStringLiteral("abcm2ps"));
    const QString abc2midi = QStandardPaths::findExecutable(QStringLiteral("abc2midi"));
    if (abcm2ps.isEmpty() || abc2midi.isEmpty()) GTEST_SKIP() << "abcm2ps and abc2midi (scripts/deps.sh)";
    const struct {
        QString program;
        QStringList arguments;
    } readers[] = {
        {abcm2ps, {QStringLiteral("-O"), dir.filePath(QStringLiteral("song.ps")), out}},
        {abc2midi, {out, QStringLiteral("-o"), dir.filePath(QStringLiteral("song.mid"))}},
        {abcm2ps, {QStringLiteral("-O"), dir.filePath(QStringLiteral("book.ps")), QString::fromStdString(book)}},
        {abc2midi, {QString::fromStdString(book)}},
    };
    for (const auto &reader : readers) {
        QProcess run;
        run.setWorkingDirectory(dir.path());
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(reader.program, reader.arguments);
        ASSERT_TRUE(run.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(run.readAll());
        const std::string what = (reader.program + QLatin1Char(' ') + reader.arguments.last()).toStdString();
        EXPECT_EQ(run.exitCode(), 0) << what << "\n" << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << what << "\n" << said.toStdString();
    }
}

// A song of two staves a system whose lower stave, as opening leaves it,
// has no bar lines of its own: it takes the upper stave's, and with them the
// first- and second-time bars, so every voice plays both endings.
TEST_F(Abcexport, EveryVoiceOfASystemGetsItsFirstAndSecondTimeBars)
{
    const std::string song = SV_FIXTURES "/song-six-eight-dotted-tempo-lyrics-slurs-endings-plain.svq";
    ASSERT_TRUE(readscorefile(doc, session, song, false).ok);
    ASSERT_EQ(score.stavecount, 1);
    Tstaverecord &upper = *score.staves[1];
    Tstaverecord &lower = *appendstave(score);
    lower = upper;
    lower.staveno = 2;
    lower.sy = upper.sy + 120;
    upper.join = true;
    for (int k = 1; k <= lower.nobj; ++k) {
        Tobjectrecord &o = lower.objects[k];
        if (o.typ != oknote && o.typ != okclef && o.typ != okkeysig && o.typ != oktimesig) o.typ = oknothing;
        else o.y += 120;
    }
    const std::vector<std::string> text = buildabctext(score, abcexportdefaults(score));
    std::string all;
    for (const std::string &l : text) all += l + "\n";
    int voices = 0;
    for (size_t at = all.find("\nV:"); at != std::string::npos; at = all.find("\nV:", at + 1)) {
        ++voices;
        const size_t line = all.find('\n', at + 1) + 1;
        const std::string music = all.substr(line, all.find('\n', line) - line);
        EXPECT_NE(music.find("|[1"), std::string::npos) << "voice " << voices << ": " << music;
        EXPECT_NE(music.find(":|[2"), std::string::npos) << "voice " << voices << ": " << music;
    }
    EXPECT_EQ(voices, 2) << all;
}

// What svabc --export writes is what the export window builds for the score
// as the editor opens it.
TEST_F(Abcexport, TheDriverExportsAsTheExportWindowDoes)
{
    const std::string minuet = SV_SOURCE_DIR "/examples/minuet.svq";
    const std::string out = dir.filePath("minuet.abc").toStdString();
    QProcess driver;
    driver.start(QStringLiteral(SV_SVABC), {QStringLiteral("--export"), QString::fromStdString(minuet),
                                            QString::fromStdString(out)});
    ASSERT_TRUE(driver.waitForFinished(60000));
    ASSERT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    std::vector<std::string> written;
    ASSERT_TRUE(readabclines(out, written));
    resetscore(doc, session);
    resetfonttable();
    ASSERT_TRUE(readscorefile(doc, session, minuet, false).ok);
    const std::vector<std::string> built = buildabctext(score, abcexportdefaults(score));
    EXPECT_EQ(written, built);
    // Two staves a system: two voices, the lower one with its bar lines and
    // its bass notes where they sound (the G two octaves below middle C's G).
    std::string all;
    for (const std::string &l : built) all += l + "\n";
    EXPECT_NE(all.find("V:2\n[K:bass] G,,6 |"), std::string::npos) << all;
    EXPECT_EQ(all.find("[K:treble]"), std::string::npos) << all;
}

TEST_F(Abcexporttexts, KeyMeterUnitAndLengthTexts)
{
    EXPECT_EQ(abckeyname(0), "C");
    EXPECT_EQ(abckeyname(7), "C#");
    EXPECT_EQ(abckeyname(-3), "Eb");
    EXPECT_EQ(abckeyname(9), "");
    const char *const modes[] = {"C", "Am", "GMix", "DDor", "EPhr", "FLyd", "BLoc"};
    for (int m = 0; m < 7; ++m) EXPECT_EQ(abcmodekeyname(0, m), modes[m]);
    EXPECT_EQ(abcmodekeyname(2, 1), "Bm");
    EXPECT_EQ(abcmetertext(packtimesig(6, 8)), "6/8");
    EXPECT_EQ(abcmetertext(packtimesig(4, 4) | 1u << 24), "C");
    EXPECT_EQ(abcmetertext(packtimesig(2, 2) | 2u << 24), "C|");
    EXPECT_EQ(abcmetertext(packtimesig(3, 4) | 1u << 16), "3/1");
    EXPECT_EQ(abcunitindex("1/2"), 2);
    EXPECT_EQ(abcunitindex("1/4"), 3);
    EXPECT_EQ(abcunitindex("1/8"), 4);
    EXPECT_EQ(abcunitindex("1/16"), 5);
    EXPECT_EQ(abcunitindex("1/32"), 6);
    EXPECT_EQ(defaultabcunit(packtimesig(6, 8)), 4);
    EXPECT_EQ(defaultabcunit(packtimesig(2, 4)), 5);
    EXPECT_EQ(defaultabcunit(packtimesig(2, 2) | 2u << 24), 4);
    Tnotedata n{};
    n.d = 3;
    EXPECT_EQ(abclengthtext(n, false, 4), "2");
    EXPECT_EQ(abclengthtext(n, false, 3), "");
    n.d = 5;
    EXPECT_EQ(abclengthtext(n, false, 4), "/");
    n.d = 6;
    EXPECT_EQ(abclengthtext(n, false, 4), "/4");
    n.d = 4;
    n.dots = 1;
    EXPECT_EQ(abclengthtext(n, false, 4), "3/2");
    n.t_rt = 1;
    EXPECT_EQ(abclengthtext(n, true, 4), "-");
}

TEST_F(Abctunebook, IndexAppendAndInsert)
{
    const std::vector<std::string> book =
        lines("X:1\nT:One\nK:C\nCDE|\n\nX:2\nT:Two\nT:Second title\nK:G\nGAB|\n\nX:3\nK:D\nDEF|\n");
    EXPECT_EQ(indexabctunebook(book), (std::vector<std::string>{"1: One", "2: Two", "0: Second title"}));
    EXPECT_EQ(lastabctunenumber(book), 3);
    EXPECT_EQ(lastabctunenumber(lines("T:none\n")), 0);
    EXPECT_EQ(lastabctunenumber(lines("X:1\nX: x\n")), 0);

    EXPECT_EQ(abctunelines(book, "2"), lines("X:2\nT:Two\nT:Second title\nK:G\nGAB|\n\n"));
    EXPECT_EQ(abctunelines(book, "3"), lines("X:3\nK:D\nDEF|\n"));
    EXPECT_EQ(abctunelines(lines("K:C\nCDE|\nX:9\nT:later\n"), "0"), lines("K:C\nCDE|\n"));
    EXPECT_TRUE(abctunelines(book, "7").empty());

    const std::vector<std::string> tune = {"X:2", "T:New", "K:C", "c|"};
    const std::vector<std::string> replaced = insertabctunelines(book, 2, tune);
    EXPECT_EQ(abctunelines(replaced, "2"), lines("X:2\nT:New\nK:C\nc|\n\n\n"));
    EXPECT_EQ(abctunelines(replaced, "1"), abctunelines(book, "1"));
    EXPECT_EQ(abctunelines(replaced, "3"), abctunelines(book, "3"));
    // The last tune is replaced up to the end of the file.
    const std::vector<std::string> last = insertabctunelines(book, 3, {"X:3", "K:C"});
    EXPECT_EQ(abctunelines(last, "3"), lines("X:3\nK:C\n\n\n"));
    // A number the book lacks goes to the start.
    const std::vector<std::string> front = insertabctunelines(book, 8, {"X:8"});
    EXPECT_EQ(front.front(), "X:8");
    EXPECT_EQ(front.size(), book.size() + 3);
}

TEST_F(Abctunebook, ReadsAnyLineEndsAndWritesCrLf)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("book.abc").toStdString();
    for (const char *text : {"X:1\nT:A\n", "X:1\r\nT:A\r\n", "X:1\rT:A\r"}) {
        ASSERT_TRUE(writeabclines(path, {}));
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fputs(text, f);
        std::fclose(f);
        std::vector<std::string> read;
        ASSERT_TRUE(readabclines(path, read));
        EXPECT_EQ(read, (std::vector<std::string>{"X:1", "T:A"}));
    }
    ASSERT_TRUE(writeabclines(path, {"X:1", "T:A"}));
    ASSERT_TRUE(appendabclines(path, {"X:2", ""}));
    FILE *f = std::fopen(path.c_str(), "rb");
    char buffer[64] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buffer, n), "X:1\r\nT:A\r\n\r\nX:2\r\n\r\n") << "an empty line before the tune";
    std::vector<std::string> none;
    EXPECT_FALSE(readabclines(dir.filePath("missing.abc").toStdString(), none));
    // A last line without its line end is ended, an empty last line is
    // enough, before the next tune.
    const struct {
        const char *book;
        std::vector<std::string> after;
    } books[] = {
        {"X:1\nCDEF|]", {"X:1", "CDEF|]", "", "X:2"}},
        {"X:1\nCDEF|]\n\n", {"X:1", "CDEF|]", "", "X:2"}},
        {"X:1\r\nCDEF|]\r\n \r\n", {"X:1", "CDEF|]", " ", "X:2"}},
    };
    for (const auto &b : books) {
        f = std::fopen(path.c_str(), "wb");
        std::fputs(b.book, f);
        std::fclose(f);
        ASSERT_TRUE(appendabclines(path, {"X:2"}));
        ASSERT_TRUE(readabclines(path, none));
        EXPECT_EQ(none, b.after) << b.book;
    }
}

// A tune book on a disk without room for the tune stays as it was, whether
// the tune is appended, inserted or written over it.
TEST_F(Abctunebook, ABookWithoutRoomForTheTuneStaysAsItWas)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("book.abc").toStdString();
    std::vector<std::string> book{"X:1", "T:First", "K:C", "CDEF|GABc|]", ""};
    for (int i = 0; i < 3; ++i) book.insert(book.end(), {"X:" + std::to_string(i + 2), "T:More", "K:G", "GABc|]", ""});
    std::vector<std::string> tune{"X:9", "T:New", "K:D"};
    for (int i = 0; i < 40; ++i) tune.push_back("defg|abc'd'|c'bag|fedc|");
    ASSERT_TRUE(writeabclines(path, book));
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = before.size() + 100;   // room for part of the tune
    setrlimit(RLIMIT_FSIZE, &small);
    int errors[3] = {};
    const bool written[3] = {appendabclines(path, tune, &errors[0]),
                             writeabclines(path, insertabctunelines(book, 2, tune), &errors[1]),
                             writeabclines(path, tune, &errors[2])};
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);

    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(written[k]) << k;
        EXPECT_EQ(errors[k], EFBIG) << k;
    }
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"book.abc"});
}

TEST_F(Abcreflow, BarsFillLinesAndForcedEndsAndRepeatsHold)
{
    defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    const std::vector<std::string> text =
        lines("X:1\nT:Reel\nK:D\nabcd efga|bagf edcB|abcd efga|\\\nbagf edcB::\nABcd efga|bagf edcB!\nAAAA BBBB|\n");
    // A big stave leaves room for about two bars a line.
    const std::vector<std::string> out = reflowabclines(text, 1, '!', 0.8, '[');
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0], "X:1");
    EXPECT_EQ(out[1], "T:Reel");
    EXPECT_EQ(out[2], "K:D");
    std::string music;
    for (size_t i = 3; i < out.size(); ++i) {
        EXPECT_EQ(out[i].find('\\'), std::string::npos) << out[i];
        music += out[i];
    }
    // Every note is still there, in order.
    std::string notes, expected;
    for (char c : music)
        if (std::isalpha(uint8_t(c))) notes += c;
    for (size_t i = 3; i < text.size(); ++i)
        for (char c : text[i])
            if (std::isalpha(uint8_t(c))) expected += c;
    EXPECT_EQ(notes, expected);
    // A line that would end at "::" ends with ":|" and the next begins "|:".
    const std::vector<std::string> narrow = reflowabclines(lines("K:C\nCDEF::GABc|\n"), 1, '*', 3.0, '[');
    EXPECT_EQ(narrow, lines("K:C\nCDEF:|\n|:GABc|\n"));
    // The forced line end after "edcB" starts a new line with "AAAA".
    bool forced = false;
    for (size_t i = 3; i < out.size(); ++i)
        if (out[i].rfind("AAAA", 0) == 0) forced = true;
    EXPECT_TRUE(forced);
    // A small stave puts more bars on a line.
    EXPECT_LT(reflowabclines(text, 1, '!', 0.15, '[').size(), out.size());
    defaultpagesetup = Tpagesetup{};
}

TEST_F(Abcreflow, StaveSizeEstimateFollowsTheWidestLineAndDensity)
{
    defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    const std::vector<std::string> shortline = lines("X:1\nK:C\nCDEF|\n");
    const std::vector<std::string> longline = lines("X:1\nK:C\nCDEF GABc|CDEF GABc|CDEF GABc|CDEF GABc|\n");
    EXPECT_GT(abcstavesizeestimate(shortline, 1, '['), abcstavesizeestimate(longline, 1, '['));
    // Low density spaces notes wider, so the stave gets smaller.
    EXPECT_LT(abcstavesizeestimate(longline, 0, '['), abcstavesizeestimate(longline, 1, '['));
    const int w = abclinewidth(longline, 1, '[');
    EXPECT_NEAR(abcstavesizeestimate(longline, 1, '['), 7.27 * 32 / (w + 5), 1e-3);
    EXPECT_LE(abcstavesizeestimate(longline, 1, '['), 7.27 * 32 / (w + 5));
    // A line too long for the page is broken, not printed small.
    std::string verylong = "X:1\nK:C\n";
    for (int bar = 0; bar < 30; ++bar) verylong += "CDEF GABc|";
    EXPECT_EQ(abcstavesizeestimate(lines(verylong + "\n"), 1, '['), minabcstavesize);
    defaultpagesetup = Tpagesetup{};
}

} // namespace

// Where the two parts of a stave part company (a long note under shorter
// ones), each is a voice of its own sharing the staff, the lower one waiting
// unseen where it has nothing to play; parts that move together stay chords.
TEST_F(Abcexport, TheTwoPartsOfAStaveAreVoicesWhereTheyMoveApart)
{
    // Voice number -> its music, systems joined; the %%score line.
    const auto voicesof = [](const std::vector<std::string> &text, std::string &staffs) {
        std::map<int, std::string> out;
        int voice = 0;
        for (const std::string &l : text) {
            if (l.rfind("%%score", 0) == 0) staffs = l;
            if (l.rfind("V:", 0) == 0) voice = std::stoi(l.substr(2));
            else if (voice && !l.empty() && l[0] != '%' && l != " " && !(l.size() > 1 && l[1] == ':')) out[voice] += l + "\n";
        }
        return out;
    };
    struct Case {
        const char *tune;
        std::map<int, std::string> voices;
        const char *staffs;
    };
    const Case cases[] = {
        // A minim under two crotchets, a bar of the upper part alone, another minim.
        {"X:1\nM:2/4\nL:1/8\nK:C\nc2 d2 & C4 | e2 f2 | g2 a2 & G,4 |\n",
         {{1, "c2 d2 | e2 f2 | g2 a2 |\n"}, {2, "C4 | x4 | G,4 |\n"}}, "%%score (1 2)"},
        // Quavers over crotchets; a lower part that enters on the second beat.
        {"X:1\nM:2/4\nL:1/8\nK:C\nc d e f & C2 D2 |\n", {{1, "c d e f |\n"}, {2, "C2 D2 |\n"}}, "%%score (1 2)"},
        {"X:1\nM:3/4\nL:1/8\nK:C\nc2 d2 e2 & z2 G,4 |\n", {{1, "c2 d2 e2 |\n"}, {2, "z2 G,4 |\n"}},
         "%%score (1 2)"},
        // A triplet of crotchets over the other part's crotchets is one run.
        {"X:1\nM:4/4\nL:1/4\nK:C\n(3cde f2 & C D E F |\n", {{1, "(3c2 d2 e2 f4 |\n"}, {2, "C2 D2 E2 F2 |\n"}},
         "%%score (1 2)"},
        // Unisons and parts of one length: chords, one voice.
        {"X:1\nM:2/4\nL:1/8\nK:C\n[cc]2 [dd]2 | c2 d2 & E2 F2 |\n", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tune);
        openimported(c.tune);
        if (HasFatalFailure()) return;
        const std::vector<std::string> text = ineighths();
        std::string staffs, all;
        for (const std::string &l : text) all += l + "\n";
        EXPECT_EQ(voicesof(text, staffs), c.voices) << all;
        EXPECT_EQ(staffs, c.staffs) << all;
        if (c.voices.empty()) EXPECT_NE(all.find("[c2c2] [d2d2] | [E2c2] [F2d2] |"), std::string::npos) << all;
    }

    // Straight from the conversion, before the opened score's stems are set:
    // the lower part's stems stay down after its long note, and a bar of
    // the upper part alone stays the upper voice's.
    load(cases[0].tune);
    std::string staffs;
    EXPECT_EQ(voicesof(ineighths(), staffs), cases[0].voices);

    // Two staves of two parts: soprano and alto share the first staff, tenor
    // and bass the second; the bass's minim under the tenor's crotchets is
    // heard whole.
    resetscore(doc, session);
    resetfonttable();
    ASSERT_TRUE(readscorefile(doc, session, SV_FIXTURES "/hymn-two-voices-a-stave-voltas-plain.svq", false).ok);
    staffs.clear();
    const std::map<int, std::string> voices = voicesof(ineighths(), staffs);
    EXPECT_EQ(staffs, "%%score (1 3) (2 4)");
    ASSERT_EQ(voices.size(), 4u);
    EXPECT_EQ(voices.at(4).rfind("[K:bass] F,,2 | B,,4 C,2 |", 0), 0u) << voices.at(4);
    EXPECT_EQ(voices.at(2).rfind("[K:bass] F,2 | F,2 F,2 E,2 |", 0), 0u) << voices.at(2);
}

// A rest of several bars is written "Z" with its count, and lasts as long
// as the performance holds it; in a stave of two parts the lower part
// waits it out unseen.
TEST_F(Abcexport, ARestOfSeveralBarsKeepsItsCount)
{
    const struct {
        const char *tune;
        const char *music;  // the first voice's line, or the tune's only one
        const char *lower;
    } cases[] = {
        {"X:1\nM:2/4\nL:1/8\nK:C\nc2 d2 | Z10 | e2 f2 |]\n", "c2 d2 | Z10 | e2 f2 |]", ""},
        {"X:1\nM:3/4\nL:1/8\nK:C\nZ4 | c2 d2 e2 | Z | f6 |]\n", "Z4 | c2 d2 e2 | Z | f6 |]", ""},
        {"X:1\nM:2/4\nL:1/8\nK:C\nc2 d2 & C4 | Z10 | e2 f2 |]\n", "c2 d2 | Z10 | e2 f2 |]", "C4 | x32 x8 | x4 |]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tune);
        openimported(c.tune);
        if (HasFatalFailure()) return;
        const std::vector<std::string> text = ineighths();
        std::string all;
        for (const std::string &l : text) all += l + "\n";
        const auto after = [&](const std::string &head) {
            const size_t at = all.find(head);
            return at == std::string::npos ? std::string() : all.substr(at + head.size(), all.find('\n', at + head.size()) - at - head.size());
        };
        if (!*c.lower) {
            EXPECT_EQ(after("K:C\n"), c.music) << all;
        } else {
            EXPECT_EQ(after("V:1\n"), c.music) << all;
            EXPECT_EQ(after("V:2\n"), c.lower) << all;
        }
    }
}

// Tuplets of one ratio in a row are one run, counted over the line's notes
// as the opened score holds them: a chord once, its accidentals and the
// tuplets' figures not at all.
TEST_F(Abcexport, ATupletRunCountsTheNotesOfItsLineOnly)
{
    const struct {
        const char *tune;
        const char *music;
    } cases[] = {
        {"X:1\nM:4/4\nL:1/4\nK:C\n(3[A/df][A/ef][A/cg] (3A/B/c/ (3[A//df][A//ef][A//cg] z|]\n",
         "(3:2:9[Adf] [Aef] [Acg] ABc [A/d/f/] [A/e/f/] [A/c/g/] z2 |]"},
        {"X:1\nM:4/4\nL:1/8\nK:C\n(3GAB (3[c^e]dB c2 z2|]\n", "(3:2:6GAB [c^e]dB c2 z2 |]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tune);
        openimported(c.tune);
        if (HasFatalFailure()) return;
        const std::vector<std::string> text = ineighths();
        const auto k = std::find(text.begin(), text.end(), "K:C");
        ASSERT_NE(k, text.end());
        ASSERT_NE(k + 1, text.end());
        EXPECT_EQ(*(k + 1), c.music);
    }
}
