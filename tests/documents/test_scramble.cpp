#include "documents/scramble.h"
#include "documents/scorewriter.h"
#include "documenttest.h"
#include "services/library1.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using documenttest::readfile;
using documenttest::writefile;
using documenttest::descramble;

struct Keyed {
    explicit Keyed(int k) { sv::scramblekey = k; }
    ~Keyed() { sv::resetscramble(); }
};

TEST(Scramble, LineFormAndReversal)
{
    Keyed k('a');
    EXPECT_EQ(sv::scramblemask('a'), 97LL * 97 * 97 * 97);
    // Worked by hand: "ABCD" is 0x44434241 = 1145258561; XOR 97^4 = 1090886592,
    // whose base-94 digits from the lowest are 48 30 37 91 13.
    EXPECT_EQ(sv::scrambleline("ABCD"), "Q?F|.");
    struct { const char *plain; const char *back; size_t len; } cases[] = {
        {"", "", 0},
        {"   \t  ", "", 0},
        {"ABCD", "ABCD", 5},
        {"  lead", "lead", 5},          // leading blanks trimmed
        {"abcde", "abcde   ", 10},       // padded with blanks to whole groups
        {"x;y 1;\x1d`Q", "x;y 1;\x1d`Q   ", 15},
    };
    for (const auto &c : cases) {
        const std::string s = sv::scrambleline(c.plain);
        EXPECT_EQ(s.size(), c.len) << c.plain;
        for (char ch : s) EXPECT_TRUE(ch >= '!' && ch <= '~') << c.plain;
        EXPECT_EQ(sv::unscrambleline(s), c.back) << c.plain;
    }
    // Only the first 204 characters of a line fit the 255 of a scrambled line.
    const std::string longline(300, 'q');
    EXPECT_EQ(sv::scrambleline(longline).size(), 255u);
    EXPECT_EQ(sv::unscrambleline(sv::scrambleline(longline)), std::string(204, 'q'));
}

// Any bytes unscramble as the base-94 sum their groups stand for, bytes
// outside 33..126 too: each group's value XOR the key's mask, lowest byte
// first.
TEST(Scramble, AnyBytesUnscrambleAsTheirBase94Sum)
{
    uint32_t seed = 12345;
    const auto random = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int key : {int('a'), int('Y'), int('N'), 255}) {
        Keyed k(key);
        const int64_t mask = sv::scramblemask(key);
        for (int trial = 0; trial < 200; ++trial) {
            std::string line = "x";
            const size_t size = 1 + random() % 255;
            while (line.size() < size) line += static_cast<char>(random() & 0xFF);
            std::string expected;
            for (size_t g = 0; g * 5 < line.size(); ++g) {
                int64_t value = 0, scale = 1;
                for (size_t d = 0; d < 5; ++d, scale *= 94) {
                    const size_t i = g * 5 + d;
                    value += (int64_t(i < line.size() ? static_cast<unsigned char>(line[i]) : ' ') - 33) * scale;
                }
                const uint64_t v = static_cast<uint64_t>(value) ^ static_cast<uint64_t>(mask);
                for (int b = 0; b < 4; ++b) expected += static_cast<char>((v >> (8 * b)) & 0xFF);
            }
            ASSERT_EQ(sv::unscrambleline(line), expected) << "key " << key << ", trial " << trial;
        }
    }
}

// Every key a save can choose, lines of every length around a group's end
// and the 204-character limit, any bytes: each group of four (blanks past the
// end) is its value XOR the mask in five base-94 digits, lowest first, and a
// text's lines are scrambled as each line alone.
TEST(Scramble, GroupsAreTheirValueInBase94Digits)
{
    uint32_t seed = 777;
    const auto random = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<int> keys;
    for (int k = 'N'; k <= 'Y'; ++k) keys.push_back(k);
    for (int k = 'a'; k <= 'y'; ++k) keys.push_back(k);
    keys.push_back(255); // a mask past 32 bits
    std::vector<size_t> sizes;
    for (size_t n = 1; n <= 13; ++n) sizes.push_back(n);
    for (size_t n = 199; n <= 210; ++n) sizes.push_back(n);
    for (int key : keys) {
        Keyed k(key);
        const uint64_t mask = static_cast<uint64_t>(sv::scramblemask(key));
        std::string text = "SVQ1?\r\n";
        std::string whole = "SVQ1" + std::string(1, char(key)) + "\r\n";
        for (size_t size : sizes) {
            std::string line = "#"; // not blank: the scrambler trims blanks
            while (line.size() < size) line += static_cast<char>(random() % 2 ? 33 + random() % 94 : random() & 0xFF);
            line.back() = '~';
            for (char &c : line)
                if (c == '\r' || c == '\n') c = ' ';
            std::string expected;
            for (size_t g = 0; g < std::min<size_t>((size + 3) / 4, 51); ++g) {
                uint64_t v = 0;
                for (size_t b = 0; b < 4; ++b) {
                    const size_t i = g * 4 + b;
                    v |= uint64_t(i < size ? static_cast<unsigned char>(line[i]) : ' ') << (8 * b);
                }
                int64_t value = static_cast<int64_t>(v ^ mask);
                for (int d = 0; d < 5; ++d) {
                    const int64_t digit = ((value % 94) + 94) % 94;
                    expected += static_cast<char>(33 + digit);
                    value = (value - digit) / 94;
                }
            }
            ASSERT_EQ(sv::scrambleline(line), expected) << "key " << key << ", " << size << " characters";
            if (size <= 204 && key <= 126) {
                text += line + "\n";
                whole += expected + "\r\n";
            }
        }
        if (key <= 126) EXPECT_EQ(sv::scrambledscoretext(text, "t", key), whole) << "key " << key;
    }
}

// Lines end at CR LF, LF or a lone CR, wherever the end falls in the text.
TEST(Scramble, TextLinesEndAtCrLfOrEither)
{
    const std::string ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    for (const std::string &end : ends)
        for (size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 100}) {
            const std::string body(length, 'a');
            const std::string text = body + end + "b" + end + body;
            std::vector<std::string> lines;
            for (size_t pos = 0; pos < text.size();) lines.emplace_back(sv::nexttextline(text, pos));
            // The plain meaning: split at each CR LF pair, else at each CR or LF.
            std::vector<std::string> expected;
            std::string line;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] != '\r' && text[i] != '\n') {
                    line += text[i];
                    continue;
                }
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                expected.push_back(line);
                line.clear();
            }
            if (!line.empty()) expected.push_back(line);
            EXPECT_EQ(lines, expected) << "length " << length << ", end " << int(end[0]) << "/" << end.size();
        }
}

// Pieces of whole lines scrambled as they come give the whole text
// scrambled at once, however the text is cut and whatever ends its lines;
// a line too long to come back whole, or a first line too short to carry
// the key, gives nothing.
TEST(Scramble, LinesScrambledPieceByPieceAreTheTextScrambledWhole)
{
    const std::string text = "SVQ text line\r\n  one  \r\n\r\ntwo\rthree\nfour\r\r\n" + std::string(204, 'x') + "\r\n";
    // Cut after each line end in turn, as the writer hands its lines over.
    for (size_t at = 0; at < text.size(); sv::nexttextline(text, at)) {
        sv::Tlinescrambler scrambler('k');
        scrambler.add(std::string_view(text).substr(0, at));
        scrambler.add(std::string_view(text).substr(at));
        EXPECT_EQ(scrambler.take(), sv::scrambledscoretext(text, "t", 'k')) << "cut at " << at;
    }
    const struct {
        std::string text;
        const char *why;
    } refused[] = {
        {"SVQ text\r\n" + std::string(205, 'x') + "\r\n", "a line of 205 characters"},
        {"SVQ\r\nrest\r\n", "a first line of 3 characters"},
    };
    for (const auto &r : refused) {
        sv::Tlinescrambler scrambler('k');
        scrambler.add(r.text);
        EXPECT_EQ(scrambler.take(), "") << r.why;
    }
}

TEST(Scramble, KeyZeroPassesLinesThrough)
{
    sv::resetscramble();
    EXPECT_EQ(sv::unscrambleline(" STAVE 1 /2 "), " STAVE 1 /2 ");
}

TEST(Scramble, ChosenKeysAreInTheirTwoRanges)
{
    sv::setrandomseed(7);
    int lower = 0, upper = 0;
    for (int i = 0; i < 2000; ++i) {
        const int k = sv::choosescramblekey();
        if (k >= 'a' && k <= 'y') ++lower;
        else if (k >= 'N' && k <= 'Y') ++upper;
        else ADD_FAILURE() << k;
    }
    EXPECT_GT(lower, 800);
    EXPECT_GT(upper, 800);
}

TEST(Scramble, FileRewriteIsReversibleByAnIndependentDescrambler)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("score.svq").toStdString();
    const std::string plain = "SV#6C0400 data file\r\n\r\nFILEHEADER\r\n [\r\n fileversion 801;\r\n"
                              " progname \"Scorevane\";\r\n ]\r\n\r\n{Total 0 objects on staves 0-1}\r\n";
    writefile(name, plain);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    const QStringList before = QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden);
    sv::scramblescorefile(name);
    EXPECT_EQ(sv::scramblekey, 0);
    const std::string saved = readfile(name);
    const char key = saved.at(4);
    EXPECT_TRUE((key >= 'N' && key <= 'Y') || (key >= 'a' && key <= 'y')) << key;
    EXPECT_EQ(saved.substr(0, 4), "SV#6");
    EXPECT_EQ(saved.substr(5, 16), "0400 data file\r\n");
    std::string expected;
    for (char c : plain)
        if (c != '\r') expected += c;
    // Leading blanks go: the scrambler trims each line.
    std::string trimmedexpected;
    std::istringstream lines(expected);
    for (std::string l; std::getline(lines, l);) trimmedexpected += l.substr(std::min(l.find_first_not_of(' '), l.size())) + "\n";
    EXPECT_EQ(descramble(saved), trimmedexpected);
    // Nothing left behind, neither beside the file nor in the current folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"score.svq"});
    EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden), before);
}

TEST(Scramble, FailedRewriteKeepsTheFile)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("big.svq").toStdString();
    std::string plain = "SV#6C0400 data file\r\n";
    for (int i = 0; i < 200; ++i) plain += " sname \"stave " + std::to_string(i) + "\";\r\n";
    writefile(name, plain);

    // A file-size limit makes writing the work file fail part way.
    documenttest::withinfilesize(1000, [&] { EXPECT_THROW(sv::scramblescorefile(name, 'a'), std::system_error); });

    EXPECT_EQ(readfile(name), plain);
    EXPECT_EQ(sv::scramblekey, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"big.svq"});

    EXPECT_THROW(sv::scramblescorefile(dir.filePath("missing.svq").toStdString()), std::system_error);
    EXPECT_THROW(sv::scramblescorefile(name, 'C'), std::invalid_argument);

    // A line that would lose its end is refused and the file left plain.
    const std::string toolong = "SV#6C0400 data file\r\n  " + std::string(205, 'x') + "  \r\n";
    writefile(name, toolong);
    EXPECT_THROW(sv::scramblescorefile(name, 'a'), std::runtime_error);
    EXPECT_EQ(readfile(name), toolong);
    writefile(name, "SV#6C0400 data file\r\n  " + std::string(204, 'x') + "  \r\n");
    EXPECT_NO_THROW(sv::scramblescorefile(name, 'a'));
}

} // namespace
