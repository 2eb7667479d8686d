/*
 * Checks the text search over score files in three forms: plain tagged, scrambled and the older
 * record form, all built from one fixture score. A hit must return the whole text or piece that
 * holds the match, not just the words searched for. The helpers write their files to a temporary
 * folder, and the base class resets the score, the fonts and the scrambling state around each
 * test.
 */
#include "documents/findtext.h"

#include "documents/fonttable.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scramble.h"
#include "documenttest.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace sv;
using documenttest::fixture;

namespace {

class Findtext : public documenttest::Cleanscore {
protected:
    // The fixture is copied so that scrambling never touches the original. An unreadable fixture
    // gives an empty copy here, not an error.
    std::string copyof(const std::string &name, const std::string &as)
    {
        const std::string path = dir.path().toStdString() + "/" + as;
        documenttest::writefile(path, documenttest::readfile(fixture(name)));
        return path;
    }
    // The key's character goes into the name, so 'N' gives "key-N.svq" and files with different
    // keys can exist side by side. The copy is scrambled in place.
    std::string scrambled(int32_t key)
    {
        const std::string path = copyof("texts-of-every-kind-plain.svq", std::string("key-") + char(key) + ".svq");
        scramblescorefile(path, key);
        return path;
    }
    std::string recordfile()
    {
        // EXPECT, not ASSERT, because a fatal assertion can't be used in a function that returns a
        // value.
        EXPECT_EQ(replacewithtaggedscorefile(score, fixture("texts-of-every-kind-plain.svq")).status, 0);
        // Reading joins a chain of simple texts into one full text: put the
        // pieces back as the older format holds them.
        const char *pieces[] = {"Allegro", "Vivace ma ", "non troppo"};
        // Positions in the object list of stave 1, which tie this helper to the fixture's layout:
        // 4 holds a text alone, 6 and 7 a chain of two.
        const int slots[] = {4, 6, 7};
        for (int i = 0; i < 3; ++i) {
            Tobjectrecord &o = score.staves[1]->objects[slots[i]];
            initobjectkind(o, oktext);
            o.text.font = 1;
            o.text.text = pieces[i];
        }
        // The link holds the index of the next piece, and that piece is marked as a continuation.
        score.staves[1]->objects[6].text.link = 7;
        score.staves[1]->objects[7].text.tatt = tacontinuation;
        uint8_t fonts = 0;
        // Must come before the build, which takes the count set here as fontsinuse.
        compactfonts(score, fonts);
        const std::vector<uint8_t> bytes = buildlegacyscore(score, {.first = 0, .last = score.stavecount, .fontsinuse = fonts});
        const std::string path = dir.path().toStdString() + "/record.svq";
        documenttest::writefile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    QTemporaryDir dir;
};

struct Search {
    const char *text;
    bool casesensitive;
    const char *found; // nullptr: not found
};

TEST_F(Findtext, SimpleAndFullTextsAreSearchedInPlainAndScrambledFilesAlike)
{
    const Search searches[] = {
        {"Allegro", true, "Allegro"},
        {"allegro", false, "Allegro"},
        {"allegro", true, nullptr},
        {"cantabile", false, "dolce e cantabile"},
        {"troppo", true, "non troppo"},
        {"Sonata", true, nullptr},    // header text
        {"Footnote", true, nullptr},  // footer text
        {"ma non", false, nullptr},   // split between two pieces
    };
    // Plain first, then two different keys one after the other.
    const std::vector<std::string> files = {fixture("texts-of-every-kind-plain.svq"), scrambled('N'), scrambled('q')};
    // The fifth character is "C" in a plain file and the key letter in a scrambled one; this stops
    // the test if the copy was left plain.
    ASSERT_NE(documenttest::readfile(files[1]).substr(4, 1), "C");
    for (const std::string &file : files)
        for (const Search &s : searches) {
            // On a miss only the return value is checked, not what this string then holds.
            std::string found = "unchanged";
            const bool result = findtextinscorefile(file, s.text, s.casesensitive, found);
            EXPECT_EQ(result, s.found != nullptr) << file << " " << s.text;
            if (s.found) EXPECT_EQ(found, s.found) << file << " " << s.text;
            // The key is shared state: it must be 0 again after each search, hit or miss, before a
            // file with another key is opened.
            EXPECT_EQ(scramblekey, 0);
        }
}

TEST_F(Findtext, RecordFilesMatchEachPieceAlone)
{
    const std::string file = recordfile();
    // "ma non" runs across the end of "Vivace ma " and the start of "non troppo", so neither piece
    // matches alone. The blank ending "Vivace ma " must be kept in the result.
    const Search searches[] = {
        {"Allegro", true, "Allegro"},
        {"vivace", false, "Vivace ma "},
        {"troppo", true, "non troppo"},
        {"ma non", false, nullptr},
        {"Sonata", true, nullptr},
    };
    for (const Search &s : searches) {
        std::string found;
        EXPECT_EQ(findtextinscorefile(file, s.text, s.casesensitive, found), s.found != nullptr) << s.text;
        if (s.found) EXPECT_EQ(found, s.found);
    }
}

TEST_F(Findtext, MissingEmptyAndForeignFilesAreNotSearched)
{
    const std::string empty = dir.path().toStdString() + "/empty.svq";
    documenttest::writefile(empty, "");
    std::string found;
    // "Allegro" is in the fixture score, so the three misses come from the path: no file, an empty
    // file, and a folder.
    EXPECT_FALSE(findtextinscorefile(dir.path().toStdString() + "/none.svq", "Allegro", true, found));
    EXPECT_FALSE(findtextinscorefile(empty, "Allegro", true, found));
    EXPECT_FALSE(findtextinscorefile(dir.path().toStdString(), "Allegro", true, found));
}

} // namespace
