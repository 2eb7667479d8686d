/*
 * Exercises a mixed set of score helpers: chord respelling, page layout comparison, stave names
 * and queries, settings migration, fonts, score file headers, sounds and print bitmaps. Most tests
 * build a small score through the fixture, call one helper and compare its result with a worked
 * value. The fixture's links object stands between the helpers and the user: a test queues an
 * answer in it beforehand, then reads the recorded messages or beeps. Several helpers also read
 * settings such as pictureformats, language and usedib, so a test sets these before the call. The
 * migration and header tests work on real files, which must be closed before the helper reads
 * them.
 */
#include "../support/scoretest.h"
#include "operations/scoreservices.h"

#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scorewriter.h"
#include "documents/scramble.h"
#include "model/presets.h"
#include "services/programstate.h"
#include "platform/fontlist.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>

namespace {
using Fontinstalled = svtest::Scoretest;
using Settingsmigration = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

using Scoreservices = svtest::ScoreTest;

TEST_F(Scoreservices, EnharmonicChordNames)
{
    // Both sides of a slash are respelled separately, so "Bb/F#" gives "A#/Gb". Only an accidental
    // that belongs to a note letter counts: the b5 in "Dm7b5" is part of the chord type and stays.
    // The control characters 0x1B and 0x1D are handled like a sharp and a flat, and the respelled
    // name keeps that form.
    const struct {
        std::string in, out;
    } cases[] = {
        {"D#", "Eb"}, {"E#", "F"}, {"Cb", "B"}, {"Bb/F#", "A#/Gb"}, {"Dm7b5", "Dm7b5"},
        {std::string("D\x1B") + "m", std::string("E\x1D") + "m"}, {"F#m7", "Gbm7"}, {"C/Bb", "C/A#"},
    };
    for (const auto &c : cases) EXPECT_EQ(enharmonictext(c.in, false), c.out) << c.in;
    // With true as the second argument the same control character comes out as a plain letter b.
    EXPECT_EQ(enharmonictext("D\x1B", true), "Eb");
    EXPECT_TRUE(chordhasaccidental("C/Bb"));
    EXPECT_FALSE(chordhasaccidental("D#/Em"));
    EXPECT_FALSE(chordhasaccidental("D"));
    // Note letters run in a circle, G to A and back, and keep their case.
    EXPECT_EQ(nextnoteletter('G'), 'A');
    EXPECT_EQ(prevnoteletter('a'), 'g');
}

TEST_F(Scoreservices, LayoutComparison)
{
    const Tpagesetup a{8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    // The two scales differ by 0.005 here, which is small enough to count as equal.
    EXPECT_TRUE(pagelayoutdifferences(a, a, 0.255, 0.25).empty());
    EXPECT_TRUE(comparepagelayout(a, a, 0.255, 0.25));
    // Equal layouts must not raise a question, since the caller would then stop for nothing.
    EXPECT_TRUE(links.messages.empty());
    Tpagesetup b = a;
    b.width = 8.45;
    b.height = 11.69;
    // At a scale of 0.25 the width ratios are 8.5 / 0.25 = 34 and 8.45 / 0.25 = 33.8. They are
    // close enough to add the third line, although width and length are both reported as
    // different.
    const auto lines = pagelayoutdifferences(a, b, 0.25, 0.25);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "page width differs : 8.500\" / 8.450\" ");
    EXPECT_EQ(lines[1], "page length differs : 11.000\" / 11.690\"");
    EXPECT_EQ(lines[2], "(although the page width/stave size ratios are pretty compatibile)");
    // The answer has to be queued before the call that asks. Answering no makes the comparison
    // return false.
    links.answers.push_back(mrno);
    EXPECT_FALSE(comparepagelayout(a, b, 0.25, 0.25));
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].heading, "File merge");
}

TEST_F(Scoreservices, FilterNamesAndTremolos)
{
    // Each set bit adds one entry to the filter. Dropping 0x02 from 0x0E removes the bitmap entry,
    // and 0x10 alone gives TIFF. Entries are joined by a bar with none at the end.
    const struct {
        uint32_t bits;
        const char *filter;
    } filters[] = {{0x0E, "Windows bitmap BMP|*.BMP|Windows Paint PCX|*.pcx|Compuserve GIF format|*.gif"},
                   {0x0C, "Windows Paint PCX|*.pcx|Compuserve GIF format|*.gif"},
                   {0x10, "TIFF format|*.tif"}};
    for (const auto &c : filters) {
        pictureformats = c.bits;
        EXPECT_EQ(picturefilefilter(), c.filter) << c.bits;
    }
    // Puts back a mask with several formats, so that the TIFF-only value of the last case does not
    // stay behind.
    pictureformats = 0x0E;
    Tnotedata n{};
    n.d = 4;
    n.tbars = 0;
    // The next variant depends on the note value as well as on the current bars: from no bars, d 4
    // goes to 2 but d 6 goes to 4. From 4 bars, d 4 returns to none.
    EXPECT_EQ(nextnotevariant(n), 2);
    n.tbars = 4;
    EXPECT_EQ(nextnotevariant(n), 0);
    n.d = 6;
    n.tbars = 0;
    EXPECT_EQ(nextnotevariant(n), 4);
    n.d = 3;
    // d 3 counts as 1, and one dot adds half of it: 1.5.
    n.dots = 1;
    EXPECT_EQ(notelength(n), 1.5f);
    n.d = 4;
    n.dots = 0;
    // d 4 counts as 0.5, and the ratio stored in dm does not change that result.
    n.dm = 0x0302;
    EXPECT_EQ(notelength(n), 0.5f);

    // The names made below are language dependent, so the language is fixed first.
    language = 0;
    addstave(true);
    addstave(true);
    Tstaverecord &third = addstave();
    // A name of blanks only counts as no name, so this stave is the one that gets renamed.
    third.sname = "  ";
    addstave().sname = "Flute";
    EXPECT_EQ(nameunnamedstaves(score, 3, 4), 1);
    EXPECT_EQ(score.staves[3]->sname.str(), "Stave 3");
    std::vector<std::string> names;
    // Equal names are listed once. Staves 1 and 2 share "(Unnamed)", which with "Stave 3" and
    // "Flute" makes three entries for four staves.
    EXPECT_EQ(liststavenames(score, 1, 4, names), 3);
    EXPECT_EQ(names[0], "(Unnamed)");
}

TEST_F(Scoreservices, StaveQueries)
{
    Tstaverecord &st = addstave();
    add(st, okclef, 50, st.sy).clef.clef = 0;
    EXPECT_EQ(trebleclefoffset(score, 1, 30), 0) << "beyond the range";
    EXPECT_EQ(trebleclefoffset(score, 1, 40), 40);
    EXPECT_FALSE(hastextobjects(score, 0, 1));
    add(st, okfulltext, 60, st.sy);
    EXPECT_TRUE(hastextobjects(score, 1, 1));
    Tobjectrecord &a = addnote(st, 100, 0);
    a.timepos = 0;
    Tobjectrecord &b = addnote(st, 110, 0, 2);
    b.timepos = 1;
    // The second note starts at time 1 and lasts 2, so the music ends at 1 + 2 = 3. A range
    // without notes gives 0 rather than an error.
    EXPECT_EQ(musicduration(score, 1, 90, 200), 3.0f);
    EXPECT_EQ(musicduration(score, 1, 200, 300), 0.0f);
    std::bitset<256> palette;
    // The whole palette is selected, so the bar rest is left out because of its kind and not
    // because its bit is missing.
    palette.set();
    // This reference is read again after another object is added, so it relies on objects staying
    // where they are in memory.
    Tobjectrecord &sym = add(st, oksymbol, 120, st.sy);
    sym.sy = 20;
    sym.omag = 100;
    add(st, oksymbol, 130, st.sy).sy = 137; // multiple bar rest: never resized
    EXPECT_EQ(countpalettesymbols(score, 1, 1, palette), 1);
    // The size is scaled by new over old: 100 * 80 / 100 = 80.
    EXPECT_EQ(rescalepalettesymbols(score, 1, 1, palette, 100, 80), 1);
    EXPECT_EQ(sym.omag, 80);
}

} // namespace

namespace {

TEST_F(Settingsmigration, CopiesTheOldKeyOnlyWhenTheNewOneIsMissing)
{
    // A key is kept as an .ini file, with its subkeys in a folder of the same name. Hence
    // chopped(4) below, which cuts ".ini" to get that folder.
    const QString oldfile = QString::fromStdString(platform::registrykeyfile("\\Software\\Tollanby Software\\Scorevane 6"));
    const QString newfile = QString::fromStdString(platform::registrykeyfile("\\Software\\Tollanby Software\\Scorevane"));
    // Leftovers of the current key would make the migration refuse, so both its file and its
    // folder go first.
    QFile::remove(newfile);
    QDir(newfile.chopped(4)).removeRecursively();
    EXPECT_FALSE(migratesettingskey()) << "nothing to copy";
    QDir().mkpath(QFileInfo(oldfile).path());
    QDir().mkpath(oldfile.chopped(4) + "/Sub");
    {
        // Both files close at the end of this block, which flushes their contents before the
        // migration copies them.
        QFile f(oldfile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Options]\nLock=1\n");
        QFile g(oldfile.chopped(4) + "/Sub.ini");
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("[X]\nY=2\n");
    }
    EXPECT_TRUE(migratesettingskey());
    QFile copied(newfile);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("[Options]\nLock=1\n"));
    EXPECT_TRUE(QFileInfo::exists(newfile.chopped(4) + "/Sub.ini"));
    EXPECT_TRUE(QFileInfo::exists(oldfile)) << "the old key stays";
    EXPECT_FALSE(migratesettingskey()) << "the current key exists now";
    // Both keys are removed again, so that a later run starts from the state the first check
    // expects.
    QFile::remove(oldfile);
    QDir(oldfile.chopped(4)).removeRecursively();
    QFile::remove(newfile);
    QDir(newfile.chopped(4)).removeRecursively();
}

} // namespace

namespace {

TEST_F(Fontinstalled, AnyCaseOfAnInstalledFamily)
{
    const std::vector<std::string> families = installedfontfamilies();
    if (families.empty()) GTEST_SKIP() << "fontconfig lists no fonts here";
    std::string upper = families.front();
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold in names outside ASCII.
    for (char &c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(fontinstalled(upper));
    EXPECT_FALSE(fontinstalled("No Such Font Family 1234"));
}

TEST_F(Scoreservices, HeaderOfAnotherScoreFile)
{
    initpresets();
    initscoreoptions(score.scoreoptions);
    for (int i = 0; i < 3; ++i) addnote(addstave(), 100, 0);
    score.pagesetup = {8.5, 11.5, 0.6, 0.7, 0.4, 0.5, 0.25, 0, 0, false, 0};
    setstavescale(score, 0.3);
    QTemporaryDir dir;
    // The same score is saved in two forms: a is the tagged text and b the older record layout.
    const std::string tagged = dir.filePath("a.svq").toStdString(), record = dir.filePath("b.svq").toStdString();
    writepreparedscorefile(score, tagged, Tsavescope::whole(score));
    ASSERT_TRUE(writelegacyscore(score, session, record, 0, score.stavecount, false, false));
    // The record file's header says 259 staves and a page 11 inches high.
    QFile f(QString::fromStdString(record));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The stave count is split over two bytes: 3 + 1 * 256 = 259. The page height is stored low
    // byte first in thousandths of an inch: 0x2AF8 = 11000, so 11.0.
    bytes[0] = 3;
    bytes[15] = 1;
    bytes[22] = char(0xF8);
    bytes[23] = 0x2A;
    // Reading left the position at the end, so without this the changed bytes would be appended
    // instead of replacing the header.
    f.seek(0);
    f.write(bytes);
    f.close();

    // This score's own set-up and options must survive reading the others.
    score.pagesetup = {5, 5, 0, 0, 0, 0, 0, 0, 0, false, 0};
    score.scoreoptions.tempo = 77;
    Tpagesetup page{};
    double scale = 0;
    uint8_t fonts = 0;
    uint16_t count = 0;
    // The result tells the form that was read: 1 for tagged text, scrambled or not, and 0 for a
    // record file.
    EXPECT_EQ(readscoreheader(score, tagged, page, scale, fonts, count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(page.height, 11.5);
    EXPECT_DOUBLE_EQ(page.leftm, 0.5);
    EXPECT_DOUBLE_EQ(page.gutm, 0.25);
    EXPECT_NEAR(scale, 0.3, 1e-9);
    EXPECT_EQ(score.scoreoptions.tempo, 77);
    EXPECT_DOUBLE_EQ(score.pagesetup.width, 5.0);
    // A scrambled text is read with its key.
    const std::string scrambled = dir.filePath("c.svq").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(tagged), QString::fromStdString(scrambled)));
    scramblescorefile(scrambled);
    // Proves that the copy really is scrambled, otherwise the next read would only repeat the
    // plain case.
    ASSERT_LT(checkscorefile(scrambled, false), -256);
    // Cleared so that the 3 below must come from this read and not from the previous one.
    count = 0;
    EXPECT_EQ(readscoreheader(score, scrambled, page, scale, fonts, count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(page.gutm, 0.25);

    EXPECT_EQ(readscoreheader(score, record, page, scale, fonts, count), 0);
    EXPECT_EQ(count, 259);
    EXPECT_DOUBLE_EQ(page.height, 11.0);
    EXPECT_DOUBLE_EQ(page.width, 8.5);
    EXPECT_DOUBLE_EQ(page.rightm, 0.4);
    EXPECT_NEAR(scale, 0.3, 1e-9);

    // Not a score: the check's code, everything cleared.
    EXPECT_EQ(readscoreheader(score, dir.filePath("none.svq").toStdString(), page, scale, fonts, count), int(cfnotfound));
    EXPECT_EQ(count, 0);
    EXPECT_DOUBLE_EQ(page.width, 0.0);
}

TEST_F(Scoreservices, SoundsOfTheProgram)
{
    // A dollar sign marks a hexadecimal resource number, which is turned into decimal: 1 * 16 + 10
    // = 26. Other names pass unchanged.
    EXPECT_EQ(soundresource("$1A"), "26");
    EXPECT_EQ(soundresource("CLICK"), "CLICK");
    playsoundresource("nosuchsound");
    EXPECT_EQ(links.beeps, 1) << "a sound that cannot play beeps";
    QFile click(QStringLiteral(":/resources/sounds/click.wav"));
    ASSERT_TRUE(click.open(QIODevice::ReadOnly));
    const QByteArray wave = click.readAll();
    // An empty result means the sound played, anything else is the error text. These bytes carry
    // the RIFF and WAVE marks but no sound data, so they must be refused.
    EXPECT_FALSE(platform::playwave(QByteArray("RIFF....WAVEjunk")).empty());
    EXPECT_FALSE(platform::playwave(wave, "no-such-device").empty());
    // The null device takes any sound: the click is a playable picture.
    EXPECT_EQ(platform::playwave(wave, "null"), "");
}

TEST_F(Scoreservices, MonochromeOnlyForDeviceIndependentPrinting)
{
    Bitmap b(10, 10);
    usedib = false;
    preparemonobitmap(b);
    EXPECT_FALSE(b.monochrome());
    usedib = true;
    preparemonobitmap(b);
    EXPECT_TRUE(b.monochrome());
    // The flag outlives this test, so it is switched off again for the tests that follow.
    usedib = false;
}

} // namespace
