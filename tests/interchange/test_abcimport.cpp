#include "../support/scoretest.h"
#include "layout/drawprep.h"
#include "interchange/abcimport.h"

#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/recordformat.h"
#include "documents/scramble.h"
#include "model/undo.h"
#include "operations/glyphgeometry.h"
#include "interchange/abcreader.h"
#include "interchange/abctunebook.h"
#include "layout/objectextents.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "platform/canvas.h"
#include "render/draw.h"
#include "render/objectdraw.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "model/session.h"
#include "services/screen.h"

#include "../support/savedtext.h"
#include "../support/scriptedhooks.h"
#include "abcfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

namespace {

using namespace sv;

std::vector<std::string> tune(const std::string &text) { return svtest::textlines(text); }

class Abcimport : public svtest::Scoretest {
protected:
    QTemporaryDir dir;
    svtest::Scriptedhooks hooks;
    std::string path, title;
    Tabccharset unsupported;
    Tabcconversion cv;
    std::vector<uint8_t> bytes;
    Trecordreadresult result;

    void SetUp() override { svtest::resetforabc(doc, session); }
    void TearDown() override { svtest::clearabc(doc, session); }

    // Converts, keeps the file's bytes and reads it back into the score.
    bool convert(const std::string &text, int density = 0, double stavesize = 0.25)
    {
        unsupported.reset();
        if (!importabc(cv, tune(text), density, unsupported, path, title, stavesize, dir.path().toStdString()))
            return false;
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        bytes.assign(b.begin(), b.end());
        resetscore(doc, session);
        resetfonttable();
        EXPECT_TRUE(replacewithrecordscorefile(score, path, {}, result));
        return true;
    }

    std::vector<const Tobjectrecord *> ofkind(int s, uint8_t kind)
    {
        std::vector<const Tobjectrecord *> list;
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == kind) list.push_back(&score.staves[s]->objects[k]);
        return list;
    }
    std::vector<const Tobjectrecord *> notes(int s) { return ofkind(s, oknote); }
    int indexof(int s, const Tobjectrecord *o)
    {
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (&score.staves[s]->objects[k] == o) return k;
        return 0;
    }
};

TEST_F(Abcimport, FileLayoutTitleComposerAndStaves)
{
    ASSERT_TRUE(convert("X:1\nT:Reel\nC:Trad\nM:4/4\nL:1/8\nQ:1/4=96\nK:D\nabcd efga|\nM:3/4\nabc def|\n"));
    EXPECT_EQ(path, dir.path().toStdString() + "/Reel.SVQ");
    ASSERT_EQ(bytes.size() % 22, 0u);
    ASSERT_GE(bytes.size(), 22u * 9);
    const uint8_t header[22] = {2, 0x76, 0x53, 0x04, 'B', 3, 3, 1, 0x21, 0x03, 1, 0, 0, 0, 0, 0, 0, 96, 0, 0, 3, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 22), std::vector<uint8_t>(header, header + 22));
    const uint8_t *page = &bytes[22];
    auto word = [](const uint8_t *p) { return p[0] | p[1] << 8; };
    EXPECT_EQ(word(page + 0), 11690);
    EXPECT_EQ(word(page + 2), 8270);
    EXPECT_EQ(word(page + 8), 500);
    EXPECT_EQ(word(page + 14), 96);  // tempo
    EXPECT_EQ(page[18], 1);          // facing pages
    EXPECT_EQ(word(page + 19), 250); // stave size
    // Fonts 1..3, two records each, then the record closing the header.
    EXPECT_EQ(bytes[44], 1);
    EXPECT_EQ(bytes[88], 2);
    EXPECT_EQ(bytes[132], 3);
    const uint8_t *closing = &bytes[22 * 8];
    for (int i = 0; i < 22; ++i) EXPECT_EQ(closing[i], i == 15 ? 129 : 0) << i;
    // The object records start after the two stave records, stave 1 object 1 first.
    EXPECT_EQ(bytes[22 * 11], 1);
    EXPECT_EQ(bytes[22 * 11 + 1], 1);

    EXPECT_TRUE(result.imported);
    EXPECT_EQ(result.fontcount, 3);
    ASSERT_EQ(score.stavecount, 2);
    EXPECT_EQ(score.scorefonts[1].name, "Times New Roman");
    EXPECT_EQ(score.scorefonts[1].size, 24);
    EXPECT_EQ(score.scorefonts[3].style, fontbold);
    EXPECT_EQ(score.scoreoptions.tempo, 96);
    EXPECT_EQ(score.staves[1]->sy, 158);
    EXPECT_EQ(score.staves[2]->sy, 270);
    EXPECT_EQ(score.staves[1]->minx, 25);
    EXPECT_EQ(score.staves[1]->maxx, 926);  // round(7.27 x 32 / 0.25) - 5
    const Tstaverecord &last = *score.staves[2];
    EXPECT_EQ(last.maxx, std::min<int>(926, int(std::nearbyint(last.objects[last.nobj].x * 5.0 / 3.0))));
    EXPECT_EQ(score.staves[1]->pagen, 1);
    EXPECT_FALSE(score.staves[1]->join);

    // Clef, key and meter open stave 1; the title is centred, the composer ends at the stave's end.
    const Tobjectrecord &clef = score.staves[1]->objects[1];
    EXPECT_EQ(clef.typ, okclef);
    EXPECT_EQ(clef.x, 45);
    EXPECT_EQ(clef.sy, 3);
    const Tobjectrecord &key = score.staves[1]->objects[2];
    EXPECT_EQ(key.typ, okkeysig);
    EXPECT_EQ(key.keysig.ks, 2);
    EXPECT_EQ(score.staves[1]->objects[3].typ, oktimesig);
    EXPECT_EQ(score.staves[1]->objects[3].timesig.top, 4);
    ensureguiapplication();
    const auto texts = ofkind(1, oktext);
    ASSERT_EQ(texts.size(), 2u);
    const int titlewidth = textwidthinfont("Reel", Font{"Times New Roman", 24, 0});
    const int composerwidth = textwidthinfont("Trad", Font{"Times New Roman", 12, 0});
    EXPECT_EQ(texts[0]->text.text, "Reel");
    EXPECT_EQ(texts[0]->y, 10);
    EXPECT_EQ(texts[0]->x, (926 - titlewidth) / 2);
    EXPECT_EQ(texts[0]->text.tatt, 2);
    EXPECT_EQ(texts[1]->text.text, "Trad");
    EXPECT_EQ(texts[1]->x, 926 - composerwidth);
    EXPECT_EQ(texts[1]->text.font, 2);
    // The meter changed: stave 2 shows its own; an unchanged meter would not.
    EXPECT_EQ(ofkind(2, oktimesig).size(), 1u);
    EXPECT_EQ(ofkind(2, oktext).size(), 0u);
}

TEST_F(Abcimport, OpenedAsAScoreTheHandOverFileGoes)
{
    ASSERT_TRUE(convert("T:Reel\nC:Trad\nK:G\nGABc dedB|\n"));
    resetscore(doc, session);
    resetfonttable();
    const Tscoreopening opening = readscorefile(doc, session, path, false);
    EXPECT_TRUE(opening.ok);
    EXPECT_TRUE(opening.imported);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    ASSERT_EQ(score.stavecount, 1);
    EXPECT_EQ(score.staves[1]->sy, 158);
    EXPECT_EQ(ofkind(1, oktext)[0]->text.text, "Reel");
    EXPECT_EQ(ofkind(1, oktext)[1]->text.text, "Trad");
    EXPECT_EQ(notes(1).size(), 8u);
    undoclose(doc.journal);
}

// A caller that opens the converted text itself gets the score the
// import's file gives, tidied alike (the queued neaten, the pipes' format),
// and no file is made on the way.
TEST_F(Abcimport, TheConvertedTextOpensAsItsFileWithNoFileBetween)
{
    const char *tunes[] = {
        "T:Reel\nC:Trad\nR:reel\nM:4/4\nL:1/8\nK:G\n|:GABc dedB|dBGB A2FA:|\n\"Em\"E2GE \"D\"D2FD|[CEG]2 (3ABc d2z2|]\n",
        "T:Overlaid\nM:3/4\nL:1/8\nK:Bb\nB2 c2 d2 & F6|f2 e2 d2|\n",
        "T:Pipes\nM:2/4\nL:1/8\nK:HP\n{g}A2 B>c|{GdG}e2 d2|\n",
    };
    const auto fresh = [&] {
        resetscore(doc, session);
        resetfonttable();
        resetrecordformat();
        resetscramble();
    };
    const std::string folder = dir.path().toStdString();
    for (const char *text : tunes) {
        SCOPED_TRACE(text);
        const std::vector<std::string> lines = tune(std::string("X:1\n") + text);
        Tabcconversion byfile, bytext;
        Tabccharset sets[2];
        std::string file, name, titles[2];
        fresh();
        ASSERT_TRUE(importabctune(byfile, lines, 1, sets[0], file, titles[0], 0, folder));
        const Tscoreopening fromfile = openconvertedabc(doc, session, file, byfile.reader.infofields);
        ASSERT_TRUE(fromfile.ok && fromfile.imported);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
        const std::string viafile = svtest::savedtext(score);
        undoclose(doc.journal);

        fresh();
        std::vector<uint8_t> converted;
        ASSERT_TRUE(convertabctune(bytext, lines, 1, sets[1], name, titles[1], 0, folder, converted));
        EXPECT_EQ(name, file);
        EXPECT_EQ(titles[1], titles[0]);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        const Tscoreopening fromtext = openconvertedabc(doc, session, name, converted, bytext.reader.infofields);
        EXPECT_TRUE(fromtext.ok);
        EXPECT_TRUE(fromtext.imported);
        EXPECT_TRUE(macrolist.empty());
        EXPECT_EQ(svtest::firstdifference(viafile, svtest::savedtext(score)), "none");
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        undoclose(doc.journal);
    }
}

// A file of the tune's name in the folder is the user's: the tune goes to
// the first free name after it, and what stands under the name stays, a
// link naming nothing included.
TEST_F(Abcimport, AFileOfTheTunesNameIsNeverWrittenOver)
{
    const QString mine = dir.path() + "/Reel.SVQ";
    const QByteArray own = "a score of the user's, not a tune";
    {
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(own);
    }
    const QString dangling = dir.path() + "/Reel (2).SVQ";
    ASSERT_TRUE(QFile::link(dir.path() + "/nowhere", dangling));
    ASSERT_TRUE(convert("T:Reel\nK:G\nGABc dedB|\n"));
    EXPECT_EQ(path, dir.path().toStdString() + "/Reel (3).SVQ");
    EXPECT_EQ(notes(1).size(), 8u);
    QFile f(mine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), own);
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_FALSE(QFile::exists(dir.path() + "/nowhere"));

    // An untitled tune keeps its untitled name when numbered.
    ASSERT_TRUE(convert("K:C\nCDEF|\n"));
    EXPECT_EQ(path, dir.path().toStdString() + "/NO NAME.SVQ");
    EXPECT_TRUE(isuntitledabcfile(path));
    ASSERT_TRUE(convert("K:C\nCDEF|\n"));
    EXPECT_EQ(path, dir.path().toStdString() + "/NO NAME (2).SVQ");
    EXPECT_TRUE(isuntitledabcfile(path));
    for (const char *other : {"/t/Reel.SVQ", "/t/NO NAME (x).SVQ", "/t/NO NAME ().SVQ", "/t/NO NAMES.SVQ", "/t/NO NAME"})
        EXPECT_FALSE(isuntitledabcfile(other)) << other;
}

// Converting a tune, or failing to, leaves the open score as it was: its
// staves and its fields; the tune's fields go only to the score opened from it.
TEST_F(Abcimport, AnImportLeavesTheOpenScoreAlone)
{
    ASSERT_TRUE(convert("X:1\nT:Open\nK:C\nCDEF|GABc|\n"));
    score.scoreoptions.abcfields[abcT] = "Mine";
    score.scoreoptions.abcfields[abcB] = "Kept";
    const auto bytesof = [](const Tstaverecord &r) {
        const auto *b = reinterpret_cast<const uint8_t *>(&r);
        return std::vector<uint8_t>(b, b + sizeof r);
    };
    const uint16_t count = score.stavecount;
    ASSERT_GE(count, 1);
    std::vector<std::vector<uint8_t>> before;
    for (int s = 1; s <= count; ++s) before.push_back(bytesof(*score.staves[s]));
    const struct {
        const char *name;
        const char *text;
        bool written;
    } cases[] = {
        {"no music", "X:2\nT:Empty\nB:Book\nK:C\n", false},
        {"fields only", "X:3\nT:Fields\nC:Someone\n", false},
        {"a tune", "X:4\nT:Reel\nC:Trad\nB:Book\nK:G\nGABc dedB|\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        unsupported.reset();
        path.clear();
        EXPECT_EQ(importabc(cv, tune(c.text), 1, unsupported, path, title, 0.25, dir.path().toStdString()),
                  c.written);
        EXPECT_EQ(score.scoreoptions.abcfields[abcT].str(), "Mine");
        EXPECT_EQ(score.scoreoptions.abcfields[abcB].str(), "Kept");
        EXPECT_EQ(score.scoreoptions.abcfields[abcC].str(), "");
        ASSERT_EQ(score.stavecount, count);
        for (int s = 1; s <= count; ++s) EXPECT_EQ(bytesof(*score.staves[s]), before[size_t(s - 1)]) << "stave " << s;
    }
    // The written tune, opened, carries its own fields.
    resetscore(doc, session);
    resetfonttable();
    ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
    EXPECT_EQ(score.scoreoptions.abcfields[abcT].str(), "Reel");
    EXPECT_EQ(score.scoreoptions.abcfields[abcC].str(), "Trad");
    EXPECT_EQ(score.scoreoptions.abcfields[abcB].str(), "Book");
    undoclose(doc.journal);
}

TEST_F(Abcimport, FavouriteFontsAndTheInformationFieldsAreKept)
{
    const auto keepfonts = favouritefonts;
    favouritefonts[3] = {"title", Tscorefont{true, "Liberation Serif", 30, fontitalic, 0x0000FF, 0}};
    favouritefonts[7] = {"Composer", Tscorefont{true, "Liberation Sans", 14, fontbold, 0, 0}};
    score.scoreoptions.abcfields[abcB] = "from the score before";
    unsupported.reset();
    const bool written =
        importabc(cv, tune("X:1\nT:Reel\nC:Trad\nO:Ireland\nR:reel\nZ:A. Transcriber\nK:G\nGABc dedB|\n"), 0,
                  unsupported, path, title, 0.25, dir.path().toStdString());
    favouritefonts = keepfonts;
    ASSERT_TRUE(written);
    // The score is opened as the program opens it after Import ABC.
    resetfonttable();
    const Tscoreopening opening = openconvertedabc(doc, session, path, cv.reader.infofields);
    ASSERT_TRUE(opening.ok);
    const std::vector<std::pair<int, std::string>> fields = {
        {abcT, "Reel"}, {abcC, "Trad"}, {abcO, "Ireland"}, {abcR, "reel"}, {abcZ, "A. Transcriber"}, {abcB, ""}};
    for (const auto &[k, text] : fields) EXPECT_EQ(score.scoreoptions.abcfields[k].str(), text) << k;
    EXPECT_EQ(score.scorefonts[1].name, "Liberation Serif");
    EXPECT_EQ(score.scorefonts[1].size, 30);
    EXPECT_EQ(score.scorefonts[1].style, fontitalic);
    EXPECT_EQ(score.scorefonts[1].colour, 0x0000FFu);
    EXPECT_EQ(score.scorefonts[2].name, "Liberation Sans");
    EXPECT_EQ(score.scorefonts[2].size, 14);
    EXPECT_EQ(score.scorefonts[2].style, fontbold);
    // The composer still ends at the stave's end, measured in its own font.
    ensureguiapplication();
    const auto texts = ofkind(1, oktext);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->x, score.staves[1]->maxx - textwidthinfont("Trad", Font{"Liberation Sans", 14, fontbold}));
    undoclose(doc.journal);
}

// A title, subtitle or composer wider than the first stave stays on the
// plate: over the whole line, a title too wide for that in a smaller size.
TEST_F(Abcimport, HeadingsWiderThanTheirStaveStayOnThePlate)
{
    const std::string longtitle = "Changing Time or Key Signatures, Guitar Chords";
    const struct {
        std::string heading, music;
    } cases[] = {
        {"T:" + longtitle, "abcd efga|\nabc def|\n"},
        {"T:" + longtitle, "C|\n"},
        {"T:" + longtitle + ", and a few more words to make it longer than any line", "abcd efga|\n"},
        {"T:Short\nT:" + longtitle, "C|\n"},
        {"T:Short\nC:" + longtitle, "C|\n"},
    };
    const auto keepfonts = favouritefonts;
    favouritefonts[3] = {"Title", Tscorefont{true, "Times New Roman", 30, 0, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heading + " " + c.music);
        ASSERT_TRUE(convert("X:1\n" + c.heading + "\nM:4/4\nL:1/8\nK:D\n" + c.music, 1, 0.3));
        ensureguiapplication();
        const int32_t line = int32_t(std::lround((8.27 - 1.0) * 32 / 0.3)) - 5;
        int headings = 0;
        for (const Tobjectrecord *t : ofkind(1, oktext)) {
            const uint8_t f = t->text.font;
            if ((f != 1 && f != 2) || (t->text.tatt & 0x80)) continue;
            ++headings;
            // The text in its pieces of ten characters.
            std::string text = t->text.text.str();
            for (int k = t->text.link; k >= 1 && k <= score.staves[1]->nobj && text.size() < 300;
                 k = score.staves[1]->objects[k].text.link)
                text += score.staves[1]->objects[k].text.text.str();
            const Tscorefont &font = score.scorefonts[f];
            const int32_t w = textwidthinfont(text, Font{font.name, font.size, font.style});
            EXPECT_GE(t->x, 0) << text;
            EXPECT_LE(t->x + w, line) << text;
        }
        EXPECT_GE(headings, 1);
    }
    favouritefonts = keepfonts;
}

TEST_F(Abcimport, WithoutATitleTheFileIsNoName)
{
    debugoptions.set('*' - 32);  // tells where the file goes
    ASSERT_TRUE(convert("X:2\nK:C\nCDEF|\nGABc|\n"));
    resetprogramstate();
    session.editmode = session.previouseditmode = emnothing;
    EXPECT_EQ(path, dir.path().toStdString() + "/NO NAME.SVQ");
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Save abc to " + path);
    EXPECT_TRUE(ofkind(1, oktext).empty());
    EXPECT_TRUE(ofkind(2, oktimesig).empty());  // same meter as stave 1
    EXPECT_EQ(bytes[20], 1);  // only the annotation font
}

TEST_F(Abcimport, DurationsChordsTupletsAndBeams)
{
    ASSERT_TRUE(convert("T:Values\nL:1/8\nK:C\nA>B c3 c5 (3abc [CEG]2 [ceg] abcd ab cd\n"));
    const auto n = notes(1);
    ASSERT_EQ(n.size(), 22u);
    struct D {
        int d, dots;
    };
    // c5, five quavers, is a minim tied to a quaver.
    const D expected[] = {{4, 1}, {5, 0}, {3, 1}, {2, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(n[size_t(i)]->note.d, expected[i].d) << i;
        EXPECT_EQ(n[size_t(i)]->note.dots, expected[i].dots) << i;
    }
    auto index = [&](int i) { return indexof(1, n[size_t(i)]); };
    EXPECT_EQ(n[3]->note.t_rt, index(4));
    EXPECT_EQ(n[4]->note.t_lf, index(3));
    for (int i = 5; i <= 7; ++i) EXPECT_EQ(n[size_t(i)]->note.dm, 3 | 2 << 8) << i;
    EXPECT_EQ(n[8]->note.dm, 257);
    // One tuplet digit (169 + 3) over the beamed triplet, no bracket.
    int digits = 0;
    for (const Tobjectrecord *s : ofkind(1, oksymbol)) digits += s->sy == 172 ? 1 : 0;
    EXPECT_EQ(digits, 1);
    EXPECT_TRUE(ofkind(1, okline).empty());
    // [CEG]2: a chord of three crotchets (the length after ']' holds for all) at one x.
    EXPECT_EQ(n[8]->x, n[9]->x);
    EXPECT_EQ(n[9]->x, n[10]->x);
    for (int i = 8; i <= 10; ++i) EXPECT_EQ(n[size_t(i)]->note.d, 3) << i;
    EXPECT_EQ(n[8]->note.p, -6);  // middle C
    EXPECT_EQ(n[8]->note.s, n[10]->note.s);
    // [ceg] lies above the middle line: stems down.
    for (int i = 11; i <= 13; ++i) EXPECT_EQ(n[size_t(i)]->note.s, 1) << i;
    // abcd is one beam chain; "ab cd" breaks between b and c.
    for (int i = 14; i <= 16; ++i) EXPECT_EQ(n[size_t(i)]->note.b_rt, index(i + 1)) << i;
    EXPECT_EQ(n[17]->note.b_rt, 0);  // d ends the chain
    EXPECT_EQ(n[18]->note.b_rt, index(19));
    EXPECT_EQ(n[19]->note.b_rt, 0);
    EXPECT_EQ(n[20]->note.b_lf, 0);
}

// A length no one note value holds sounds whole as tied notes, longest
// first; rests stand side by side. None is longer than a breve.
TEST_F(Abcimport, LengthsNoNoteHoldsBecomeTiedNotes)
{
    struct Piece {
        int d, dots;
    };
    const struct {
        const char *unit, *music;
        std::vector<Piece> pieces;
    } cases[] = {
        {"1/8", "c5|", {{2, 0}, {4, 0}}},
        {"1/8", "c9|", {{1, 0}, {4, 0}}},
        {"1/8", "c10|", {{1, 0}, {3, 0}}},
        {"1/8", "c11|", {{1, 0}, {3, 1}}},
        {"1/8", "c13|", {{1, 1}, {4, 0}}},
        {"1/8", "c21|", {{0, 0}, {2, 0}, {4, 0}}},
        {"1/8", "c5/2|", {{3, 0}, {5, 0}}},
        {"1/8", "c16|", {{0, 0}}},
        {"1/16", "c16|", {{1, 0}}},
        {"1/16", "c24|", {{1, 1}}},
        {"1/4", "c16|", {{0, 1}, {1, 0}}},
        {"1/8", "z5|", {{2, 0}, {4, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.music);
        ASSERT_TRUE(convert(std::string("L:") + c.unit + "\nK:C\n" + c.music + "\n"));
        const auto n = notes(1);
        ASSERT_EQ(n.size(), c.pieces.size());
        for (size_t i = 0; i < n.size(); ++i) {
            EXPECT_EQ(n[i]->note.d, c.pieces[i].d) << i;
            EXPECT_EQ(n[i]->note.dots, c.pieces[i].dots) << i;
            const bool tied = !n[i]->note.rest && i + 1 < n.size();
            EXPECT_EQ(n[i]->note.t_rt, tied ? indexof(1, n[i + 1]) : 0) << i;
        }
    }
}

// A split chord ties each note to its own pitch; its sign and name stand
// once, at the first chord; the bar line follows the last. A second part
// on the stave meets the split note where it sounds.
TEST_F(Abcimport, SplitChordsKeepTheirSignsAndTheOtherPartMeetsThem)
{
    ASSERT_TRUE(convert("L:1/8\nK:C\n\"G\"!fermata![GBd]5 z|\n"));
    const auto n = notes(1);
    ASSERT_EQ(n.size(), 7u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(n[size_t(i)]->note.d, 2) << i;
        EXPECT_EQ(n[size_t(i)]->x, n[0]->x) << i;
        EXPECT_EQ(n[size_t(i + 3)]->note.d, 4) << i;
        EXPECT_EQ(n[size_t(i + 3)]->x, n[3]->x) << i;
        const Tobjectrecord &to = score.staves[1]->objects[n[size_t(i)]->note.t_rt];
        EXPECT_EQ(&to, n[size_t(i + 3)]) << i;
        EXPECT_EQ(n[size_t(i + 3)]->note.t_rt, 0) << i;
    }
    EXPECT_GT(n[3]->x, n[0]->x);
    EXPECT_EQ(ofkind(1, oksymbol).size(), 1u);
    EXPECT_EQ(ofkind(1, oktext).size(), 1u);
    EXPECT_LE(std::abs(ofkind(1, oksymbol)[0]->x - n[0]->x), 15);
    ASSERT_EQ(ofkind(1, okbarline).size(), 1u);
    EXPECT_GT(ofkind(1, okbarline)[0]->x, n[6]->x);

    // The overlay's F starts four quavers in, with the split c's quaver.
    ASSERT_TRUE(convert("L:1/8\nK:C\nc5 d3 & E4 F4|\n"));
    const auto m = notes(1);
    ASSERT_EQ(m.size(), 5u);
    const auto f = std::find_if(m.begin(), m.end(), [](const Tobjectrecord *o) { return o->note.p == -3; });
    ASSERT_NE(f, m.end());
    const auto c = std::find_if(m.begin(), m.end(), [](const Tobjectrecord *o) { return o->note.p == 1 && o->note.d == 4; });
    ASSERT_NE(c, m.end()) << "the c's quaver";
    EXPECT_EQ((*f)->x, (*c)->x) << "F under the tied c";
}

// Grace notes stand aside: the notes either side keep their beam, and the
// graces stand stem up whatever their pitch.
TEST_F(Abcimport, MainNotesStayBeamedAcrossGracesThatStandStemUp)
{
    const struct {
        const char *music;
        bool beamed;  // the two main notes
    } cases[] = {
        {"c{e}A", true},
        {"c<{GdG}e", true},
        {"c{g'a'}d", true},
        {"c {e}A", false},
        {"c{e} A", false},
        {"c2{e}A", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.music);
        ASSERT_TRUE(convert(std::string("T:Graces\nL:1/8\nK:C\n") + c.music + "|\n"));
        std::vector<int> main, graces;
        for (int k = 1; k <= score.staves[1]->nobj; ++k)
            if (score.staves[1]->objects[k].typ == oknote) (score.staves[1]->objects[k].note.nsize ? graces : main).push_back(k);
        ASSERT_EQ(main.size(), 2u);
        ASSERT_FALSE(graces.empty());
        const Tnotedata &first = score.staves[1]->objects[main[0]].note, &second = score.staves[1]->objects[main[1]].note;
        EXPECT_EQ(first.b_rt == main[1] && second.b_lf == main[0], c.beamed);
        for (int g : graces) {
            EXPECT_EQ(score.staves[1]->objects[g].note.s, 0) << "grace " << g;
            // A grace beams to graces only.
            for (int link : {score.staves[1]->objects[g].note.b_lf, score.staves[1]->objects[g].note.b_rt})
                if (link) EXPECT_NE(score.staves[1]->objects[link].note.nsize, 0) << "grace " << g;
        }
    }
}

TEST_F(Abcimport, StavePositionsFollowLetterAndOctave)
{
    ASSERT_TRUE(convert("K:C\nC,, C, C D E F G A B c d e f g a b c' c'' z\n"));
    const auto n = notes(1);
    const int expected[] = {-20, -13, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 0};
    ASSERT_EQ(n.size(), std::size(expected));
    for (size_t i = 0; i < n.size(); ++i) {
        EXPECT_EQ(n[i]->note.p, expected[i]) << i;
        EXPECT_EQ(n[i]->y, score.staves[1]->sy - 4 * expected[i]) << i;
    }
    EXPECT_TRUE(n.back()->note.rest);
}

TEST_F(Abcimport, EndingsAccidentalsTiesSlursAndDecorations)
{
    ASSERT_TRUE(convert("T:Marks\nK:G\n|: ^c d- d (ef) !fermata!g \"_low\"a|1 b4 :|2 c4 |]\n"));
    const auto lines = ofkind(1, okline);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->line.wend, 6);
    EXPECT_EQ(lines[1]->line.wend, 2);
    EXPECT_EQ(lines[0]->line.leg, 15);
    std::vector<int> symbols;
    for (const Tobjectrecord *s : ofkind(1, oksymbol)) symbols.push_back(s->sy);
    EXPECT_EQ(symbols, (std::vector<int>{65, 191, 192}));
    const auto bars = ofkind(1, okbarline);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0]->barline.btyp, 2);
    EXPECT_EQ(bars[1]->barline.btyp, 0);
    EXPECT_EQ(bars[2]->barline.btyp, 3);
    EXPECT_EQ(bars[3]->barline.btyp, 5);
    // The first bracket runs from the first-time bar line over its notes.
    EXPECT_EQ(lines[0]->x, bars[1]->x + 2);
    const auto n = notes(1);
    EXPECT_GT(lines[0]->x + lines[0]->line.relx, n[7]->x);
    EXPECT_LT(lines[0]->x + lines[0]->line.relx, bars[2]->x);
    const auto accs = ofkind(1, okaccidental);
    ASSERT_EQ(accs.size(), 1u);
    EXPECT_EQ(accs[0]->acc.atyp, 1);
    EXPECT_EQ(accs[0]->acc.ap, 1);
    EXPECT_EQ(n[1]->note.t_rt, indexof(1, n[2]));  // d- ties to d
    EXPECT_EQ(n[2]->note.t_lf, indexof(1, n[1]));
    EXPECT_EQ(n[3]->note.t_rt, indexof(1, n[4]));  // (ef) slurs e to f
    EXPECT_EQ(n[4]->note.t_lf, indexof(1, n[3]));
    EXPECT_EQ(n[5]->note.t_lf, 0);
    const auto texts = ofkind(1, oktext);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->text.text, "low");
    EXPECT_EQ(texts[1]->text.tatt, 0);
    EXPECT_GT(texts[1]->y, score.staves[1]->sy);  // '_' places it below the stave
    // The fermata sits above the stave.
    EXPECT_LT(ofkind(1, oksymbol)[0]->y, score.staves[1]->sy);
}

TEST_F(Abcimport, UnsupportedFieldsAreReported)
{
    ASSERT_TRUE(convert("T:Song\nK:C\nV:1\nCDEF|\nW:words\nP:A\n"));
    std::vector<std::string> texts;
    for (const auto &m : hooks.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "There are 'Parts' (V:) fields in this ABC file. This version of Scorevane does not support Parts.",
                         "There are 'Lyric' (W:)fields in this ABC file. This version of Scorevane does not support Lyrics.",
                         "There are 'Parts' (P:) fields in this ABC file. This version of Scorevane does not support Parts."}));
}

TEST_F(Abcimport, ATuneWithoutMusicIsRefusedSayingWhyAndWhere)
{
    const struct {
        const char *text;
        const char *why;
    } cases[] = {
        {"X:1\nT:Voices\nK:C\nV:1 clef=treble\nV:2 clef=bass\n",
         "No line of notes follows the key field (K:) on line 3."},
        {"X:1\nT:Bars\nK:C\n% only signs\n|: :|\n\"Am\" !fermata!\n", "Line 5 holds no note or rest: \"|: :|\"."},
        {"X:1\nT:Gap\nK:C\n\nCDEF|\n",
         "Line 4 is blank, and a blank line ends a tune: the lines after it were not read."},
        {"X:1\nT:One\nK:C\nCDEF|\nX:2\nT:Two\nK:G\n",
         "Line 5 starts another tune (X:) with no line of music after it."},
        {"X:1\nT:Header\nM:4/4\n% no key\n", "Its lines 1 to 4 are all fields or comments."},
    };
    for (const auto &c : cases) {
        hooks.messages.clear();
        EXPECT_FALSE(convert(c.text)) << c.text;
        ASSERT_FALSE(hooks.messages.empty()) << c.text;
        EXPECT_EQ(hooks.messages.back().text,
                  std::string("This tune has no line of music: there is nothing to convert. ") + c.why)
            << c.text;
    }
    // The reasons are for tunes that made no stave only.
    hooks.messages.clear();
    ASSERT_TRUE(convert("X:1\nT:Some\nK:C\n|: :|\nCDEF|\n\nX:2\n"));
    EXPECT_TRUE(hooks.messages.empty());
}

TEST_F(Abcimport, OutsideInputIsCutOrRefusedWithAMessage)
{
    // A line with more events than a line holds (lines are cut at 255
    // characters first); a stave past its object limit.
    auto has = [&](const char *part) {
        for (const auto &m : hooks.messages)
            if (m.text.find(part) != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(convert("K:C\nM:none\n" + std::string(300, 'a') + "\n"));
    EXPECT_TRUE(has("rest of that line"));
    EXPECT_EQ(notes(1).size(), 248u);  // 250 objects less clef and key
    hooks.messages.clear();
    std::string sharps;
    for (int i = 0; i < 300; ++i) sharps += "^a";
    ASSERT_TRUE(convert("T:Long\nK:C\n" + sharps + "\n"));
    EXPECT_EQ(score.staves[1]->nobj, maxobjects);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_TRUE(has("limit of 250 objects"));

    // More music lines than the file's stave numbers hold.
    hooks.messages.clear();
    std::string book = "T:Many\nK:C\n";
    for (int i = 0; i < 260; ++i) book += "C|\n";
    ASSERT_TRUE(convert(book));
    EXPECT_EQ(score.stavecount, abcmaxstaves);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_NE(hooks.messages[0].text.find("first 255"), std::string::npos);

    // No music, no page: refused, no file.
    hooks.messages.clear();
    EXPECT_FALSE(convert("T:Empty\nK:C\n% nothing\n"));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "This tune has no line of music: there is nothing to convert. "
                                      "No line of notes follows the key field (K:) on line 2.");
    EXPECT_FALSE(QFile::exists(dir.path() + "/Empty.SVQ"));
    EXPECT_FALSE(convert("T:Empty\nK:C\nabc\n", 0, 0.0));
    defaultpagesetup = Tpagesetup{};
    EXPECT_FALSE(convert("T:Empty\nK:C\nabc\n"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/Empty.SVQ"));

    // A title cannot lead the file out of its folder.
    defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    // A title of 255 characters still makes a file name the system takes.
    ASSERT_TRUE(convert("T:" + std::string(255, 'x') + "\nK:C\nabc\n"));
    EXPECT_EQ(path, dir.path().toStdString() + "/" + std::string(120, 'x') + ".SVQ");

    ASSERT_TRUE(convert("T:../../up\nK:C\nabc\n"));
    EXPECT_EQ(path.rfind(dir.path().toStdString() + "/", 0), 0u);
    EXPECT_EQ(path.find("/../"), std::string::npos);
}

// Bytes of some other file are no tune: with no X: field and a line that
// holds characters no text holds, the import refuses them, says why and
// writes nothing. A tune of text needs no X: field.
TEST_F(Abcimport, RandomBytesWithoutATuneNumberAreRefused)
{
    std::mt19937 random(93);
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += char(random() & 0xFF);
    hooks.messages.clear();
    EXPECT_FALSE(convert(noise));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "ABC import");
    EXPECT_EQ(hooks.messages[0].text.rfind("This file does not read as an ABC tune: it has no X: field, and its line ", 0),
              0u)
        << hooks.messages[0].text;
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "a file was written";

    // A tune of text without X:, its tabs and a form feed included, is read.
    hooks.messages.clear();
    ASSERT_TRUE(convert("T:Plain\nK:G\n\tGABc dedB|\f\n"));
    EXPECT_TRUE(hooks.messages.empty());
    EXPECT_EQ(notes(1).size(), 8u);
}

TEST_F(Abcimport, BinaryJunkNeverCrashes)
{
    std::mt19937 random(23);
    for (int round = 0; round < 200; ++round) {
        // A tune number: the junk after it is converted, not refused.
        std::string text = "X:1\nK:C\n";
        const int length = int(random() % 2000);
        for (int i = 0; i < length; ++i) text += char(random() % 256);
        hooks.messages.clear();
        if (convert(text)) {
            EXPECT_EQ(bytes.size() % 22, 0u);
            EXPECT_GE(score.stavecount, 1);
            for (int s = 1; s <= score.stavecount; ++s) EXPECT_LE(score.staves[s]->nobj, maxobjects);
        }
    }
}

TEST_F(Abcimport, FieldCommentsTheTunesEndAndEachLinesOpeningMeter)
{
    ASSERT_TRUE(convert("T:Ends\nM:3/4 % waltz\nL:1/8 % quavers\nK:C bass % low\n"
                        "C2 D2 E2|\n[M:2/4] F2 G2|\nA2 B2|\n\nWords after the tune, ABC\nand more words\n"));
    ASSERT_EQ(score.stavecount, 3) << "the blank line ends the tune";
    const auto meters = [&](int s) {
        std::vector<std::pair<int, int>> m;
        for (const Tobjectrecord *o : ofkind(s, oktimesig)) m.emplace_back(o->timesig.top, o->timesig.bot);
        return m;
    };
    using M = std::vector<std::pair<int, int>>;
    EXPECT_EQ(meters(1), (M{{3, 4}}));
    EXPECT_EQ(meters(2), (M{{2, 4}})) << "the line opens in 3/4, already shown; only its change shows";
    EXPECT_TRUE(meters(3).empty());
    EXPECT_EQ(ofkind(1, okkeysig)[0]->keysig.ks, 0) << "K:C bass is C major";
    EXPECT_EQ(notes(1)[0]->note.d, 3) << "L:1/8 read without its comment: C2 is a crotchet";
}

TEST_F(Abcimport, TheOpeningTimeSignatureStandsBetweenKeyAndMusic)
{
    for (const char *key : {"C", "D", "Bb", "C#", "Cb"})
        for (const char *start : {"C2 D2|", "|: C2 D2|", "^C2 D2|", "z2 C2|"}) {
            SCOPED_TRACE(std::string(key) + " " + start);
            cv = {};
            ASSERT_TRUE(convert(std::string("M:6/8\nL:1/8\nK:") + key + "\n" + start + "\n"));
            const Tstaverecord &r = *score.staves[1];
            const Tobjectrecord *time = ofkind(1, oktimesig).at(0), *keysig = ofkind(1, okkeysig).at(0);
            const int inkleft = time->x + glyphboxes[12].left - 20, inkright = time->x + glyphboxes[12].right - 20;
            const int ks = keysig->keysig.ks;
            const int keyright = keysig->x + glyphboxes[ks < 1 ? 44 : 46].left - 20 + signedkeywidth(int8_t(ks));
            EXPECT_GE(inkleft, keyright + 4) << "clear of the key";
            for (int k = 1; k <= r.nobj; ++k) {
                const Tobjectrecord &o = r.objects[k];
                if (o.typ == oknote || o.typ == okbarline || o.typ == okaccidental)
                    EXPECT_GE(o.x - 8, inkright) << "object " << k << " kind " << int(o.typ);
            }
        }
}

TEST_F(Abcimport, TiesCrossLineEndsAndATiedNoteKeepsItsSlur)
{
    ASSERT_TRUE(convert("K:C\nL:1/4\nA B-|\nB c|\n(d e- e) f|\n"));
    ASSERT_EQ(score.stavecount, 3);
    EXPECT_EQ(notes(1)[1]->note.t_rt, 255) << "tied to the next system";
    EXPECT_EQ(notes(2)[0]->note.t_lf, 255) << "tied from the system before";
    const auto n = notes(3);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[1]->note.t_rt, indexof(3, n[2])) << "the tie stays";
    EXPECT_EQ(n[2]->note.t_lf, indexof(3, n[1]));
    const auto curve = ofkind(3, okcurve);
    ASSERT_EQ(curve.size(), 3u) << "the slur becomes a curve of its own";
    EXPECT_EQ(curve[0]->x, n[0]->x);
    EXPECT_EQ(curve[2]->x, n[2]->x);
    EXPECT_LT(curve[1]->y, std::min(curve[0]->y, curve[2]->y)) << "arched over the notes";
}

// Each tie of a stave, as (position of the note it leaves, position of the
// note it reaches); 255 for a stave's end or start.
std::vector<std::pair<int, int>> tiesof(const Tstaverecord &r)
{
    std::vector<std::pair<int, int>> ties;
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote) continue;
        if (o.note.t_rt) ties.emplace_back(o.note.p, o.note.t_rt == 255 ? 255 : r.objects[o.note.t_rt].note.p);
        if (o.note.t_lf == 255) ties.emplace_back(255, o.note.p);
    }
    std::sort(ties.begin(), ties.end());
    return ties;
}

TEST_F(Abcimport, ATieAfterAChordHoldsEachOfItsNotesToTheSamePitch)
{
    // c is position 1, e 3, G -2, B 0, C -6, E -4.
    const struct {
        const char *music;
        std::vector<std::pair<int, int>> ties;
    } cases[] = {
        {"[GB]4-[GB]4|", {{-2, -2}, {0, 0}}},
        {"[CE]2-[CE]2 [C-E]2[CE]2|", {{-6, -6}, {-6, -6}, {-4, -4}}},
        {"[CE]3/2-[CE]/ [GB]-[EB]2|", {{-6, -6}, {-4, -4}, {0, 0}}},
        {"[C2E2]-[CE]2 B2-[GB]2|", {{-6, -6}, {-4, -4}, {0, 0}}},
        {"A2-A2 c2-d2|", {{-1, -1}, {1, 2}}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(convert(std::string("K:C\nL:1/8\n") + c.music + "\n")) << c.music;
        EXPECT_EQ(tiesof(*score.staves[1]), c.ties) << c.music;
    }
}

TEST_F(Abcimport, ATieAtALinesEndReachesTheNextLineOfItsOwnVoice)
{
    ASSERT_TRUE(convert("X:1\nT:Tied voices\nM:4/4\nL:1/4\nK:C\n"
                        "V:1\nc d [ce]2-|\nV:2\ne E G2-|\n"
                        "V:1\n[ce]4|]\nV:2\nG C2 z|]\n"));
    ASSERT_EQ(score.stavecount, 4);
    using ties = std::vector<std::pair<int, int>>;
    EXPECT_EQ(tiesof(*score.staves[1]), (ties{{1, 255}, {3, 255}})) << "the chord leaves tied";
    EXPECT_EQ(tiesof(*score.staves[2]), (ties{{-2, 255}})) << "the other voice's e is not reached";
    EXPECT_EQ(tiesof(*score.staves[3]), (ties{{255, 1}, {255, 3}})) << "the voice's next line is";
    EXPECT_EQ(tiesof(*score.staves[4]), (ties{{255, -2}}));
}

// A bar longer than the stave keeps every note: opening the score drops a
// note that stands past the stave's right end.
TEST_F(Abcimport, ABarLongerThanItsStaveLosesNoNote)
{
    std::string groups;
    for (int i = 0; i < 40; ++i) groups += "abcd";
    const struct Case {
        std::string music;
        int notes;
    } cases[] = {
        {"L:1/16\n" + groups + "|]\n", 160},
        // On a second line, under a slur.
        {"L:1/16\nC4 D4 E4 F4|\n(" + groups + groups.substr(0, 40) + ")|]\n", 4 + 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.music.substr(0, 20));
        unsupported.reset();
        ASSERT_TRUE(importabctune(cv, tune("X:1\nT:Long bar\nM:4/4\nK:C\n" + c.music), 1, unsupported, path, title, 0,
                                  dir.path().toStdString()));
        resetscore(doc, session);
        resetfonttable();
        ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
        undoclose(doc.journal);
        int count = 0;
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            for (const Tobjectrecord *n : notes(s)) {
                ++count;
                EXPECT_LE(n->x, score.staves[s]->maxx) << "stave " << s;
            }
        EXPECT_EQ(count, c.notes);
    }
}

TEST_F(Abcimport, AUnisonInAChordIsTwoNotes)
{
    ASSERT_TRUE(convert("K:C\nL:1/8\n[cc]d [B2B2] [CEG]2 [GB][dd]|\n"));
    compactstave(score, session, 1, true);  // as opening the file does
    std::map<int32_t, std::vector<const Tobjectrecord *>> byx;
    for (const Tobjectrecord *n : notes(1)) byx[n->x].push_back(n);
    std::vector<size_t> sizes;
    for (const auto &[x, chord] : byx) sizes.push_back(chord.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 2, 3, 2, 2}));
    for (const auto &[x, chord] : byx) {
        if (chord.size() != 2 || chord[0]->note.p != chord[1]->note.p) continue;
        EXPECT_NE(chord[0]->note.s, chord[1]->note.s) << "a stem each way at x " << x;
    }
}

TEST_F(Abcimport, AStaccatoOnAChordMarksEveryNoteOfItButNotTheOtherVoice)
{
    struct Case {
        const char *music;
        std::vector<std::set<int>> staccatos;  // of each column's notes, from the left
    };
    // Stems down in every chord here: the dot shows at the top head, which
    // the staccato's own note is not when it is written lower.
    const Case cases[] = {
        {".[Ae] B .[eA] c|", {{1}, {0}, {1}, {0}}},
        {"[A.e] d .c [Ac]|", {{1}, {0}, {1}, {0}}},
        {"[.Ace] z .B2|", {{1}, {1}}},
        // The line's own voice and an overlay at one x are two chords.
        {".[Ae] B c d & C D E F|", {{1, 0}, {0}, {0}, {0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.music);
        ASSERT_TRUE(convert(std::string("K:C\nL:1/4\n") + c.music + "\n"));
        std::map<int32_t, std::set<int>> byx;
        for (const Tobjectrecord *n : notes(1))
            if (!n->note.rest) byx[n->x].insert(n->note.stac);
        std::vector<std::set<int>> columns;
        for (const auto &[x, staccatos] : byx) columns.push_back(staccatos);
        EXPECT_EQ(columns, c.staccatos);
    }
}

// Slurs of a stave: links between notes of different places, and curves.
int slursof(const Tscore &score, int s)
{
    const Tstaverecord &r = *score.staves[s];
    int count = 0, anchors = 0;
    for (int k = 1; k <= r.nobj; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == okcurve) ++anchors;
        if (o.typ == oknote && o.note.t_rt >= 1 && o.note.t_rt <= r.nobj && r.objects[o.note.t_rt].note.p != o.note.p)
            ++count;
    }
    return count + anchors / 3;
}

TEST_F(Abcimport, NestedSlursAndASlurOverALineEndAreKept)
{
    ASSERT_TRUE(convert("K:C\nL:1/4\n(e f (g a)) b|\n((c2 (3(d)ef) e2)|\n(c2 (e2)|a4)|\nA B (c|\nd) e|\n"));
    ASSERT_EQ(score.stavecount, 5);
    const struct {
        int stave, slurs;
    } cases[] = {{1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 1}};
    for (const auto &c : cases) EXPECT_EQ(slursof(score, c.stave), c.slurs) << "stave " << c.stave;
    // The slur leaves c for the end of its stave and comes to d from the
    // start of the next, arched over the notes.
    const auto out = ofkind(4, okcurve), in = ofkind(5, okcurve);
    ASSERT_EQ(out.size(), 3u);
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(out[0]->x, notes(4)[2]->x);
    EXPECT_GT(out[2]->x, notes(4)[2]->x);
    EXPECT_LT(out[1]->y, out[0]->y);
    EXPECT_EQ(in[2]->x, notes(5)[0]->x);
    EXPECT_LT(in[0]->x, notes(5)[0]->x);
    EXPECT_LT(in[1]->y, in[2]->y);
}

TEST_F(Abcimport, EveryStaveOfALongTuneLiesOnAPage)
{
    std::string text = "T:Long\nK:G\n";
    for (int i = 0; i < 40; ++i) text += "GABc dedB|dedB dedB|\n";
    ASSERT_TRUE(convert(text));
    ASSERT_EQ(score.stavecount, 40);
    const Tpagesetup &p = defaultpagesetup;
    const double bottom = (p.height - p.topm - p.botm - p.headm - p.footm) * 4 * 8 / 0.25;
    uint16_t page = 1;
    for (int s = 1; s <= score.stavecount; ++s) {
        EXPECT_LE(score.staves[s]->sy + 32, bottom) << "stave " << s;
        EXPECT_GE(score.staves[s]->pagen, page) << "stave " << s;
        if (s > 1 && score.staves[s]->pagen == score.staves[s - 1]->pagen) EXPECT_GT(score.staves[s]->sy, score.staves[s - 1]->sy);
        page = score.staves[s]->pagen;
    }
    EXPECT_GT(page, 1);
}

} // namespace

namespace {

TEST_F(Abcimport, BarsOfRestALoneFigureAndTheNaturalsOfAKeyChange)
{
    ASSERT_TRUE(convert("T:Rests\nM:2\nL:1/4\nK:C\nZ4|CEGc|Z|[K:Cb]CEGc|[K:C]CEGc|\n", 1));
    // A lone figure shows alone.
    const auto times = ofkind(1, oktimesig);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0]->timesig.top, 2);
    EXPECT_TRUE(times[0]->timesig.fig1);
    // Four bars' rest: the sign, its count standing above it; one bar's rest a whole rest.
    const auto symbols = ofkind(1, oksymbol);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0]->sy, 137);
    EXPECT_EQ(symbols[1]->sy, 8 + 4);
    EXPECT_LT(symbols[1]->y, score.staves[1]->sy);
    const auto rests = notes(1);
    ASSERT_EQ(rests.size(), 13u);
    EXPECT_TRUE(rests[4]->note.rest);
    EXPECT_EQ(rests[4]->note.d, 1);
    // The naturals that cancel seven flats stand clear of the note after them.
    const auto keys = ofkind(1, okkeysig);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[2]->keysig.ks, 0);
    const int32_t naturalsend = objectrightx(score, 1, indexof(1, keys[2]), false);
    EXPECT_GT(noteleftat(rests[9]->note, rests[9]->x), naturalsend);
}

// A last line that holds about as much music as the lines above is as long
// as they are, however few its notes; a shorter one ends by its music.
TEST_F(Abcimport, ALastLineAsFullAsTheOthersIsAsLong)
{
    const struct {
        const char *last;
        bool full;
    } cases[] = {
        {"c4 B4|A8|G4 F4|E8|", true},
        {"C8|D8|E8|F4 G2A2|", true},
        {"c2d2 e2f2|g8|a4 g4 f2|", true},
        {"c4 B4|A8|G8|", false},
        {"c4 B4|A8|", false},
        {"C8|", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.last);
        const std::string above = "cdef gabc'|c'bag fedc|cdef gabc'|c'bag fedc|\n";
        ASSERT_TRUE(convert("T:Last\nM:4/4\nL:1/8\nK:C\n" + above + above + c.last + "\n", 1, 0.25));
        ASSERT_EQ(score.stavecount, 3);
        EXPECT_EQ(score.staves[1]->maxx, score.staves[2]->maxx);
        EXPECT_EQ(score.staves[3]->maxx == score.staves[1]->maxx, c.full) << score.staves[3]->maxx << " of " << score.staves[1]->maxx;
    }
}

TEST_F(Abcimport, ALineTooLongForTheStaveIsBrokenAtItsBarlines)
{
    std::string line;
    for (int bar = 0; bar < 12; ++bar) line += "CDEF GABc|";
    // A key change in the line holds on the staves after it.
    ASSERT_TRUE(convert("T:Long\nM:4/4\nK:C\n" + line + "[K:D]" + line + "\n", 1, 0.25));
    ASSERT_GT(score.stavecount, 2);
    size_t total = 0;
    for (int s = 1; s <= score.stavecount; ++s) {
        total += notes(s).size();
        const Tobjectrecord *last = nullptr;
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == oknote || score.staves[s]->objects[k].typ == okbarline) last = &score.staves[s]->objects[k];
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->typ, okbarline) << "stave " << s << " ends at a barline";
    }
    EXPECT_EQ(total, 24u * 8u);
    EXPECT_EQ(ofkind(score.stavecount, okkeysig).front()->keysig.ks, 2);
}

TEST_F(Abcimport, ALineCutForTheStaveSharesItsBarsEvenly)
{
    // However many bars the line holds, its staves hold about as many each:
    // no stave is a remnant of a bar or two justified over the whole width.
    for (int bars = 5; bars <= 25; ++bars) {  // a line holds 255 characters
        SCOPED_TRACE(bars);
        std::string line;
        for (int bar = 0; bar < bars; ++bar) line += "CDEF GABc|";
        ASSERT_TRUE(convert("T:Long\nM:4/4\nK:C\n" + line + "\n", 1, 0.25));
        std::vector<int> held;
        for (int s = 1; s <= score.stavecount; ++s) held.push_back(int(ofkind(s, okbarline).size()));
        EXPECT_LE(*std::max_element(held.begin(), held.end()) - *std::min_element(held.begin(), held.end()), 1)
            << score.stavecount << " staves";
        EXPECT_EQ(std::accumulate(held.begin(), held.end(), 0), bars);
    }
}

TEST_F(Abcimport, AShortLineAmongLongOnesKeepsAboutTheirSpacing)
{
    // The short line between full ones, written or left over from a cut,
    // ends short of the width; the full lines reach it.
    const struct {
        const char *music;
        int shortstave;
    } cases[] = {
        {"CDEF GABc|cBAG FEDC|CDEF GABc|cBAG FEDC|\nCDEF GABc|\ncBAG FEDC|CDEF GABc|cBAG FEDC|CDEF GABc|\nC8|\n", 2},
        {"C2E2 G2c2|c2G2 E2C2|C2E2 G2c2|c2G2 E2C2|\nC8|C8|\nC2E2 G2c2|c2G2 E2C2|C2E2 G2c2|c2G2 E2C2|\nC8|\n", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.music);
        ASSERT_TRUE(convert(std::string("T:Lines\nM:4/4\nL:1/8\nK:C\n") + c.music, 1, 0.25));
        const Tpagesetup &p = defaultpagesetup;
        const int32_t right = int32_t(std::lround((p.width - p.leftm - p.gutm - p.rightm) * 32 / 0.25)) - 5;
        for (int s = 1; s < score.stavecount; ++s) {
            if (s == c.shortstave) EXPECT_LT(score.staves[s]->maxx, right * 3 / 4) << "stave " << s;
            else EXPECT_EQ(score.staves[s]->maxx, right) << "stave " << s;
        }
    }
}

TEST_F(Abcimport, ARepeatBegunAtALinesEndOpensTheNextLine)
{
    const struct {
        const char *music;
        uint8_t ends, opens;  // the first line's last barline, the second's first
    } cases[] = {
        {"ABcd|cdef|:\ngfed|cBAG:|\n", 0, 2},
        {"ABcd|cdef::\ngfed|cBAG:|\n", 3, 2},
        {"ABcd|cdef|\n|:gfed|cBAG:|\n", 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.music);
        ASSERT_TRUE(convert(std::string("T:Repeat\nM:4/4\nL:1/8\nK:C\n") + c.music));
        ASSERT_EQ(score.stavecount, 2);
        const auto ends = ofkind(1, okbarline), opens = ofkind(2, okbarline);
        ASSERT_FALSE(ends.empty());
        ASSERT_FALSE(opens.empty());
        EXPECT_EQ(ends.back()->barline.btyp, c.ends);
        EXPECT_GT(ends.back()->x, notes(1).back()->x);
        EXPECT_EQ(opens.front()->barline.btyp, c.opens);
        EXPECT_LT(opens.front()->x, notes(2).front()->x);
    }
}

TEST_F(Abcimport, AnEndingsBracketReachesTheBarlineThatEndsIt)
{
    // The barlines each bracket runs between, counted on the line from 0.
    const struct {
        const char *music;
        std::vector<std::pair<int, int>> spans;
    } cases[] = {
        {"|: CDEF GABc|1 cBAG FEDC | CDEF GABc :|2 cBAG FEDC |]\n", {{1, 3}, {3, 4}}},
        {"|: CDEF GABc|1 cBAG FEDC :|2 CDEF GABc | cBAG FEDC |\nCDEF GABc|]\n", {{1, 2}, {2, 3}}},
        {"|: CDEF GABc|1 cBAG FEDC | CDEF GABc | cBAG FEDC :|2 C8 ||\n", {{1, 4}, {4, 5}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.music);
        for (const bool opened : {false, true}) {
            SCOPED_TRACE(opened ? "as the editor opens it" : "as converted");
            ASSERT_TRUE(convert(std::string("T:Endings\nM:4/4\nL:1/8\nK:C\n") + c.music, 1, 0.25));
            if (opened) {
                resetscore(doc, session);
                resetfonttable();
                ASSERT_TRUE(importabctune(cv, tune(std::string("T:Endings\nM:4/4\nL:1/8\nK:C\n") + c.music), 1,
                                          unsupported, path, title, 0.25, dir.path().toStdString()));
                ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
            }
            const auto lines = ofkind(1, okline), bars = ofkind(1, okbarline);
            ASSERT_EQ(lines.size(), c.spans.size());
            for (size_t b = 0; b < lines.size(); ++b) {
                const auto [from, to] = c.spans[b];
                ASSERT_LT(size_t(to), bars.size());
                EXPECT_NEAR(lines[b]->x, bars[size_t(from)]->x, 4) << "bracket " << b + 1;
                EXPECT_NEAR(lines[b]->x + lines[b]->line.relx, bars[size_t(to)]->x, 4) << "bracket " << b + 1;
            }
        }
    }
}

TEST_F(Abcimport, GraceNotesAreShortAndClearOfTheirNoteWhateverTheUnitLength)
{
    for (const char *unit : {"L:1/4", "L:1/8", "L:1/16", "L:1/2"}) {
        SCOPED_TRACE(unit);
        resetscore(doc, session);
        resetfonttable();
        ASSERT_TRUE(importabctune(cv,
                                  tune(std::string("T:Graces\nM:4/4\n") + unit + "\nK:C\n{C}D {E}F {c2}B {GA}c|\n"),
                                  1, unsupported, path, title, 0.25, dir.path().toStdString()));
        ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
        const auto n = notes(1);
        int graces = 0;
        for (size_t i = 0; i + 1 < n.size(); ++i) {
            if (n[i]->note.nsize != 1) continue;
            ++graces;
            EXPECT_GE(n[i]->note.d, 4) << "grace " << i << " is an eighth or shorter";
            EXPECT_EQ(n[i]->note.dots, 0);
            // Its head clear of the next head, grace or main.
            EXPECT_GE(n[i + 1]->x - n[i]->x, 8) << "grace " << i;
        }
        EXPECT_EQ(graces, 5);
    }
}

TEST_F(Abcimport, NeighbouringTupletBracketsStandApart)
{
    const struct {
        const char *music;
        size_t brackets;
    } cases[] = {
        {"M:3/2\nL:1/4\nK:C\n(3ABc (3def (3gab|(3c'ba (3gfe (3dcB|\n", 6},
        {"M:2/2\nL:1/8\nK:C\n(3A2B2c2 (3d2e2f2|(3g2a2b2 (3c'2b2a2|\n", 4},
    };
    for (const auto &[music, count] : cases) {
        SCOPED_TRACE(music);
        resetscore(doc, session);
        resetfonttable();
        ASSERT_TRUE(importabctune(cv, tune(std::string("T:Triplets\n") + music), 1, unsupported, path, title, 0.25,
                                  dir.path().toStdString()));
        ASSERT_TRUE(openconvertedabc(doc, session, path, cv.reader.infofields).ok);
        std::vector<std::pair<int32_t, int32_t>> brackets;
        for (const Tobjectrecord *o : ofkind(1, okline))
            if (o->line.ltyp == linegapped) brackets.emplace_back(o->x, o->x + o->line.relx);
        ASSERT_EQ(brackets.size(), count);
        std::sort(brackets.begin(), brackets.end());
        for (size_t b = 1; b < brackets.size(); ++b)
            EXPECT_GE(brackets[b].first - brackets[b - 1].second, 6) << "brackets " << b << " and " << b + 1;
    }
}

TEST_F(Abcimport, ALargeStaveSizeStillFillsTheWidthAtTheSizeWritten)
{
    // 0.5 in is written as 0.333 in: the staves' length and pages follow that.
    std::string text = "T:Hymn\nK:C\n";
    for (int i = 0; i < 12; ++i) text += "CDEF|\n";
    ASSERT_TRUE(convert(text, 0, 0.5));
    const Tpagesetup &p = defaultpagesetup;
    const int32_t right = int32_t(std::lround((p.width - p.leftm - p.gutm - p.rightm) * 32 / 0.333)) - 5;
    for (int s = 1; s < score.stavecount; ++s) EXPECT_EQ(score.staves[s]->maxx, right) << "stave " << s;
    const double bottom = (p.height - p.topm - p.botm - p.headm - p.footm) * 32 / 0.333;
    int pages = 0;
    for (int s = 1; s <= score.stavecount; ++s) {
        EXPECT_LE(score.staves[s]->sy + 32, bottom) << "stave " << s;
        pages = std::max<int>(pages, score.staves[s]->pagen);
    }
    // Pages of 931 units hold seven staves of 112 (the size asked for, 0.5 in,
    // would have made pages of 620 and three of them).
    EXPECT_EQ(pages, 2);
}

TEST_F(Abcimport, AClefInTheKeyFieldSetsTheStavesClef)
{
    struct Case {
        const char *key;
        uint8_t clef;
        bool up8, dn8;
        int cposition;  // of middle C
    } cases[] = {
        {"K:C", cleftreble, false, false, -6},      {"K:C bass", clefbass, false, false, 6},
        {"K:G clef=alto", clefalto, false, false, 0}, {"K:D tenor", cleftenor, false, false, 2},
        {"K:C treble-8", cleftreble, false, true, -6}, {"K:Am bass+8", clefbass, true, false, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(convert(std::string("T:Clef\n") + c.key + "\nC2 D2|\n"));
        const Tobjectrecord &clef = score.staves[1]->objects[1];
        ASSERT_EQ(clef.typ, okclef);
        EXPECT_EQ(clef.clef.clef, c.clef);
        EXPECT_EQ(clef.clef.up8, c.up8);
        EXPECT_EQ(clef.clef.dn8, c.dn8);
        EXPECT_EQ(notes(1).front()->note.p, c.cposition);
    }
    // An inline clef changes the clef from there on, and on later lines.
    ASSERT_TRUE(convert("T:Clef\nK:C\nC2 [K:bass] C2|\nC2|\n"));
    const auto clefs = ofkind(1, okclef);
    ASSERT_EQ(clefs.size(), 2u);
    EXPECT_EQ(clefs[1]->clef.clef, clefbass);
    EXPECT_GT(clefs[1]->x, notes(1)[0]->x);
    EXPECT_EQ(notes(1)[0]->note.p, -6);
    EXPECT_EQ(notes(1)[1]->note.p, 6);
    EXPECT_EQ(score.staves[2]->objects[1].clef.clef, clefbass);
    EXPECT_EQ(notes(2)[0]->note.p, 6);
    EXPECT_EQ(ofkind(1, oktimesig).size(), 1u);  // the clef change shows no metre
}

TEST_F(Abcimport, EachVoiceKeepsItsOwnClef)
{
    // Voices come one line after another; each line takes its voice's clef.
    const struct {
        const char *text;
        std::vector<uint8_t> clefs;  // of the staves in order
    } cases[] = {
        {"T:Piano\nK:C\nV: RH1\nc2 d2|\nV: LH1 clef=bass\nC,2 D,2|\nV: RH1\ne2 f2|\nV: LH1\nC,2 F,2|\n",
         {cleftreble, clefbass, cleftreble, clefbass}},
        {"T:Header voices\nV:1 clef=treble\nV:2 clef=bass\nK:G\nV:1\nc2 d2|\nV:2\nC,2 D,2|\n",
         {cleftreble, clefbass}},
        // An inline clef opening a voice's line stays with that voice.
        {"T:Export\nK:C\nV:1\nc2 d2|\nV:2\n[K:bass] C,2 D,2|\nV:1\ne2 f2|\nV:2\nC,2 F,2|\n",
         {cleftreble, clefbass, cleftreble, clefbass}},
        {"T:Inline\nK:C\n[V:1] c2 d2|\n[V:2 clef=bass] C,2 D,2|\n[V:1] e2 f2|\n",
         {cleftreble, clefbass, cleftreble}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(convert(c.text));
        ASSERT_EQ(score.stavecount, int(c.clefs.size()));
        for (size_t s = 0; s < c.clefs.size(); ++s) {
            const Tobjectrecord &clef = score.staves[s + 1]->objects[1];
            ASSERT_EQ(clef.typ, okclef);
            EXPECT_EQ(clef.clef.clef, c.clefs[s]) << "stave " << s + 1;
            // Middle C's octave below lies on the bass clef's second space.
            if (c.clefs[s] == clefbass) EXPECT_EQ(notes(int(s) + 1).front()->note.p, -1) << "stave " << s + 1;
        }
    }
}

TEST_F(Abcimport, ARollIsAnOrnamentAboveTheNote)
{
    cv.reader.tildeisroll = true;
    ASSERT_TRUE(convert("T:Roll\nK:D\n~B2 A ~[ce]|\n"));
    const auto symbols = ofkind(1, oksymbol);
    ASSERT_EQ(symbols.size(), 2u);  // once for the chord
    for (const Tobjectrecord *n : notes(1)) EXPECT_FALSE(n->note.strem);
    for (const Tobjectrecord *s : symbols) {
        EXPECT_EQ(s->sy, 136);
        const QRect box = symbolglyphbounds(s->sy);
        EXPECT_LE(s->y + box.bottom(), score.staves[1]->sy - 16) << "clear of the top line";
    }
}

TEST_F(Abcimport, LaterTitlesAreSubtitlesUnderTheTitle)
{
    ASSERT_TRUE(convert("T:Main\nT:Second\nC:Trad\nK:C\nCDEF|\n"));
    EXPECT_EQ(title, "Main");
    std::vector<std::string> texts;
    std::vector<int32_t> ys;
    for (const Tobjectrecord *t : ofkind(1, oktext)) {
        texts.push_back(t->text.text);
        ys.push_back(t->y);
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Main");
    EXPECT_EQ(texts[1], "Second");
    EXPECT_GT(ys[1], ys[0]);
    EXPECT_LT(ys[1], score.staves[1]->sy - 32);
}

TEST_F(Abcimport, EverySubtitleOfAUtf8BookIsKeptWithoutMojibake)
{
    const std::string book = dir.path().toStdString() + "/serenade.abc";
    {
        QFile f(QString::fromStdString(book));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("X:1\nT:Green Island Serenade\nT:\xE7\xBB\xBF\xE5\xB2\x9B\xE5\xB0\x8F\xE5\xA4\x9C\xE6\x9B\xB2\n"
                "T:L\xC7\x9C D\xC7\x8Eo Xi\xC7\x8Eoy\xC3\xA8q\xC7\x94\nT:\xD0\x97\xD0\xB5\xD0\xBB\xD1\x91\xD0\xBD\xD1\x8B\xD0\xB9\n"
                "T:Caf\xC3\xA9\nT:Fifth\nT:Sixth\nC:Chen\nM:4/4\nL:1/8\nK:D\nA2 B2 c2 d2|\n");
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(readabclines(book, lines));
    unsupported.reset();
    ASSERT_TRUE(importabc(cv, lines, 0, unsupported, path, title, 0.25, dir.path().toStdString()));
    resetscore(doc, session);
    resetfonttable();
    ASSERT_TRUE(replacewithrecordscorefile(score, path, {}, result));
    std::string all;
    // Pieces of one text continue it.
    for (const Tobjectrecord *t : ofkind(1, oktext)) all += (t->text.tatt & 128 ? "" : "|") + std::string(t->text.text);
    for (const std::string want : {"Green Island Serenade", "?????", "L\xFC Dao Xiaoy\xE8qu", "Caf\xE9", "Fifth", "Sixth"})
        EXPECT_NE(all.find(want), std::string::npos) << want << " in " << all;
    // No UTF-8 byte read as a letter of its own.
    EXPECT_EQ(all.find("\xC3"), std::string::npos) << all;
    EXPECT_EQ(all.find("\xC7"), std::string::npos) << all;
    // Every heading above the stave's marks.
    for (const Tobjectrecord *t : ofkind(1, oktext))
        if (t->text.tatt == 2) EXPECT_LT(t->y, score.staves[1]->sy - 32) << std::string(t->text.text);
}

TEST_F(Abcimport, ChordNamesSignsEndingsAndTheStaveAboveKeepApart)
{
    ASSERT_TRUE(convert("T:Apart\nK:C\nA,,B,,C,D, A,B,CD|\n"
                        "|:\"C\"Tc2 \"G7\"d2|1 \"C\"e2 \"Am\"a2:|2 \"F\"f2 \"C\"c'2|]\n"));
    ASSERT_EQ(score.stavecount, 2);
    struct Tbox {
        int32_t left, top, right, bottom;
    };
    const auto overlap = [](const Tbox &a, const Tbox &b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    std::vector<Tbox> names, signs;
    for (int k = 1; k <= score.staves[2]->nobj; ++k) {
        const Tobjectrecord &o = score.staves[2]->objects[k];
        if (o.typ == oktext)
            names.push_back({o.x, o.y, o.x + textwidth(score, 2, k), o.y + textheight(score, 2, k)});
        if (o.typ == oksymbol) {
            const QRect ink = symbolglyphbounds(o.sy).translated(o.x, o.y);
            signs.push_back({ink.left(), ink.top(), ink.right(), ink.bottom()});
        }
    }
    ASSERT_EQ(names.size(), 6u);
    ASSERT_EQ(signs.size(), 3u);  // the trill and the two ending numbers
    for (const Tbox &n : names)
        for (const Tbox &s : signs)
            EXPECT_FALSE(overlap(n, s)) << "a chord name at " << n.left << " on a sign at " << s.left;
    const auto brackets = ofkind(2, okline);
    ASSERT_EQ(brackets.size(), 2u);
    EXPECT_EQ(brackets[0]->y, brackets[1]->y) << "the endings stand level";
    for (const Tobjectrecord *b : brackets)
        for (const Tbox &n : names)
            if (n.right > b->x && n.left < b->x + b->line.relx) EXPECT_LT(b->y, n.top) << "a chord name at " << n.left;
    // The second stave's marks above stay clear of the low notes of the first.
    int32_t low = INT32_MIN, high = INT32_MAX;
    for (const Tobjectrecord *n : notes(1)) low = std::max(low, n->y + 5);
    for (const Tbox &b : names) high = std::min(high, b.top);
    for (const Tbox &b : signs) high = std::min(high, b.top);
    for (const Tobjectrecord *b : brackets) high = std::min(high, b->y);
    EXPECT_GT(high, low);
}

using svtest::inkin;

// A chord is one stem: it takes the length of its first note, a length after
// it or a broken rhythm holds for every note, and it is drawn with the flag or
// beam of that length; each tuplet, of chords too, has its own figure.
TEST_F(Abcimport, ChordsDrawTheirLengthAndEveryTupletItsFigure)
{
    ASSERT_TRUE(convert("T:Chords\nL:1/4\nK:C\n"
                        "[F/A] z [D/F]> [C/E] [c2e] z [CE]/ z (3[A//df][A//ef][A//cg] z |\n"
                        "(3c/d/e/(3f/g/a/ z c/(3d//e//f// z//(3z//c//d// z|\n"));
    resetscore(doc, session);
    resetfonttable();
    ASSERT_TRUE(readscorefile(doc, session, path, false).ok);
    ASSERT_EQ(score.stavecount, 2);
    const Tstaverecord &r = *score.staves[1];

    // The chords by x, in order, with the length each must have.
    std::map<int32_t, std::vector<int>> chords;
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == oknote && !r.objects[k].note.rest) chords[r.objects[k].x].push_back(k);
    std::vector<std::vector<int>> inchord;
    for (const auto &[x, members] : chords)
        if (members.size() > 1) inchord.push_back(members);
    struct Length {
        const char *written;
        int d, dots;
        bool beamed;  // and in the triplet
    };
    const Length lengths[] = {
        {"[F/A]", 4, 0, false}, {"[D/F]>", 4, 1, false}, {"[C/E]", 5, 0, false}, {"[c2e]", 2, 0, false},
        {"[CE]/", 4, 0, false}, {"[A//df]", 5, 0, true},  {"[A//ef]", 5, 0, true}, {"[A//cg]", 5, 0, true},
    };
    const uint16_t triplet = 3 | 2 << 8;
    ASSERT_EQ(inchord.size(), std::size(lengths));

    Bitmap page(1400, 600);
    page.canvas().brush = Brush{0xFFFFFF, BrushStyle::Solid};
    page.canvas().FillRect(0, 0, page.width(), page.height());
    setrendertargets(&page.canvas(), nullptr, nullptr);
    const Tpagelayout laid = layoutpage(score, session, 1);
    drawpageobjects(laid.score(), session, 1);
    const Tstaverecord &drawn = *laid.score().staves[1];
    for (size_t c = 0; c < inchord.size(); ++c) {
        SCOPED_TRACE(lengths[c].written);
        int tail = 0;
        for (int k : inchord[c]) {
            const Tnotedata &n = drawn.objects[k].note;
            EXPECT_EQ(n.d, lengths[c].d);
            EXPECT_EQ(n.dots, lengths[c].dots);
            EXPECT_EQ(n.dm == triplet, lengths[c].beamed) << n.dm;
            if (n.stemendnote) tail = k;
        }
        ASSERT_NE(tail, 0);
        const Tnotedata &n = drawn.objects[tail].note;
        EXPECT_EQ(n.b_lf != 0 || n.b_rt != 0, lengths[c].beamed);
        // The stem reaches from the head to its full length.
        EXPECT_GE(std::abs(n.stemendy - n.stemstarty), 20);
        EXPECT_GT(inkin(page, r.sy, n.stemendx, std::min(n.stemstarty, n.stemendy) + 2, n.stemendx + 1,
                        std::max(n.stemstarty, n.stemendy) - 2),
                  0);
        // A flag or a beam leaves the stem end, the beam of a group's last
        // note to the left; a minim has none.
        const bool up = n.stemendy < n.stemstarty;
        const int y1 = up ? n.stemendy + 2 : n.stemendy - 18, y2 = up ? n.stemendy + 18 : n.stemendy - 2;
        const int tailink = inkin(page, r.sy, n.stemendx + 3, y1, n.stemendx + 9, y2) +
                            (n.b_lf ? inkin(page, r.sy, n.stemendx - 9, y1, n.stemendx - 3, y2) : 0);
        EXPECT_EQ(tailink > 0, lengths[c].d >= 4) << tailink;
    }

    // Figures: one "3" over the chord triplet, one over each of two beamed
    // triplets, one over d e f and not over c, one on the bracket of z c d.
    auto figuresbetween = [](const Tstaverecord &r, int32_t from, int32_t to) {
        int n = 0;
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            const int32_t mid = o.x + (glyphboxes[o.sy].left + glyphboxes[o.sy].right) / 2 - 20;
            n += o.typ == oksymbol && o.sy == 172 && mid >= from && mid <= to;
        }
        return n;
    };
    // The notes and rests of each stave by x.
    const auto places = [](const Tstaverecord &r) {
        std::vector<int32_t> xs;
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote) xs.push_back(r.objects[k].x);
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        return xs;
    };
    const std::vector<int32_t> xs1 = places(r), xs2 = places(*score.staves[2]);
    // [F/A] z [D/F] [C/E] [c2e] z [CE] z, then the chord triplet at 8..10.
    ASSERT_EQ(xs1.size(), 12u);
    ASSERT_EQ(xs2.size(), 16u);
    struct Group {
        const char *written;
        int stave;
        size_t first, last;
    };
    const Group groups[] = {
        {"(3[A//df][A//ef][A//cg]", 1, 8, 10}, {"(3c/d/e/", 2, 0, 2},     {"(3f/g/a/", 2, 3, 5},
        {"c/", 2, 7, 7},                        {"(3d//e//f//", 2, 8, 10}, {"(3z//c//d//", 2, 12, 14},
    };
    for (const Group &g : groups) {
        SCOPED_TRACE(g.written);
        const std::vector<int32_t> &xs = g.stave == 1 ? xs1 : xs2;
        EXPECT_EQ(figuresbetween(*score.staves[g.stave], xs[g.first] - 12, xs[g.last] + 12), g.last > g.first ? 1 : 0);
    }
    // A rest ends the beam: f// before z// is not beamed to c// after it.
    for (int k = 1; k <= score.staves[2]->nobj; ++k) {
        const Tobjectrecord &o = score.staves[2]->objects[k];
        if (o.typ == oknote && o.x == xs2[13]) {
            EXPECT_EQ(o.note.b_lf, 0);
        }
    }
    undoclose(doc.journal);
}

// A beamed chord holds its beam on the note at its stem's end, whichever
// note is written first: measured before it is drawn (as the tidy-up on
// opening does), it is still drawn with its stem and beam.
TEST_F(Abcimport, BeamedChordsWrittenEitherWayKeepTheirStemAndBeam)
{
    ASSERT_TRUE(convert("T:Seconds\nL:1/8\nK:C\n[^F,,E,,]/[^F,,E,,]/[D,,^F,,]/[D,,^F,,]/ [ce]/[ec]/[ce]/[ec]/ z4|\n"));
    resetscore(doc, session);
    resetfonttable();
    ASSERT_TRUE(readscorefile(doc, session, path, false).ok);
    const Tstaverecord &r = *score.staves[1];
    std::map<int32_t, std::vector<int>> chords;
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == oknote && !r.objects[k].note.rest) chords[r.objects[k].x].push_back(k);
    ASSERT_EQ(chords.size(), 8u);
    for (const auto &[x, members] : chords) {
        const bool up = r.objects[members.front()].note.s == 0;
        int end = members.front();
        for (int k : members)
            if (up ? r.objects[k].note.p > r.objects[end].note.p : r.objects[k].note.p < r.objects[end].note.p) end = k;
        for (int k : members) {
            const Tnotedata &n = r.objects[k].note;
            EXPECT_EQ(n.b_lf != 0 || n.b_rt != 0, k == end) << "chord at " << x << ", note " << int(n.p);
        }
    }
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == oknote) noteheadx(score, session, 1, k);
    Bitmap page(1400, 600);
    page.canvas().brush = Brush{0xFFFFFF, BrushStyle::Solid};
    page.canvas().FillRect(0, 0, page.width(), page.height());
    setrendertargets(&page.canvas(), nullptr, nullptr);
    const Tpagelayout laid = layoutpage(score, session, 1);
    drawpageobjects(laid.score(), session, 1);
    setrendertargets(nullptr, nullptr, nullptr);
    const Tstaverecord &drawn = *laid.score().staves[1];
    for (const auto &[x, members] : chords) {
        const auto tail =
            std::find_if(members.begin(), members.end(), [&](int k) { return drawn.objects[k].note.stemendnote; });
        ASSERT_NE(tail, members.end()) << "chord at " << x;
        const Tnotedata &n = drawn.objects[*tail].note;
        const bool up = n.stemendy < n.stemstarty;
        // The beam at the stem's end, to either side.
        const int y1 = up ? n.stemendy - 5 : n.stemendy - 18, y2 = up ? n.stemendy + 18 : n.stemendy + 5;
        EXPECT_GT(inkin(page, r.sy, n.stemendx - 9, y1, n.stemendx - 3, y2) +
                      inkin(page, r.sy, n.stemendx + 3, y1, n.stemendx + 9, y2),
                  0)
            << "chord at " << x;
        EXPECT_GT(inkin(page, r.sy, n.stemendx - 1, (n.stemendy + n.stemstarty) / 2, n.stemendx + 1,
                        (n.stemendy + n.stemstarty) / 2 + 1),
                  0)
            << "the stem of the chord at " << x;
    }
    undoclose(doc.journal);
}

// An ending still open when one tune stops must not put its bracket over the
// first bar of the next tune converted.
TEST_F(Abcimport, AnEndingLeftOpenByOneTuneStaysOutOfTheNext)
{
    const std::string next = "X:2\nT:Next\nK:C\nCDEF|GABc|cBAG|\n";
    ASSERT_TRUE(convert(next));
    const std::vector<uint8_t> alone = bytes;
    const size_t lines = ofkind(1, okline).size();
    ASSERT_TRUE(convert("X:1\nT:Open\nK:C\nCDEF|1 GABc\n"));
    ASSERT_TRUE(convert(next));
    EXPECT_EQ(ofkind(1, okline).size(), lines);
    EXPECT_TRUE(bytes == alone);
}

} // namespace
