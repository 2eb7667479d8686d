/*
 * Checks the rounding helpers, the conversion between Windows-1252 and UTF-8, and the string table
 * parser. They are plain functions tested by input and result, without shared state. The last test
 * runs the parser over the tables built into the program, so a bad line or a number used twice
 * fails here.
 */
#include "services/rounding.h"
#include "services/strings.h"
#include "services/textcodec.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

TEST(Rounding, HalvesToEvenMulDivAwayFromZeroDivTruncates)
{
    // A half goes to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2.
    struct { double x; int64_t r; } even[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {100.5, 100}, {101.5, 102}};
    for (auto c : even) EXPECT_EQ(sv::roundeven(c.x), c.r) << c.x;
    // Here a half goes away from zero: 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(sv::muldiv(5, 1, 2), 3);
    EXPECT_EQ(sv::muldiv(-5, 1, 2), -3);
    EXPECT_EQ(sv::muldiv(7, 3, 2), 11);
    // A zero divisor and a result too large for 32 bits both give -1. The product itself may be
    // larger, as the next case shows, where dividing brings it back into range.
    EXPECT_EQ(sv::muldiv(1, 1, 0), -1);
    EXPECT_EQ(sv::muldiv(2000000000, 2000000000, 1), -1);
    EXPECT_EQ(sv::muldiv(2000000000, 2000000000, 2000000000), 2000000000);
    EXPECT_EQ(sv::divtrunc(-7, 2), -3);
    EXPECT_EQ(sv::divtrunc(7, -2), -3);
}

TEST(TextCodec, RoundTripsEveryAssignedByte)
{
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(sv::utf8tocp1252(sv::cp1252toutf8(all)), all);
    EXPECT_EQ(sv::cp1252toutf8("\x80"), "\xE2\x82\xAC");
    // A character without a counterpart becomes one question mark, however many UTF-8 bytes it
    // had.
    EXPECT_EQ(sv::utf8tocp1252("\xE2\x82\xAC \xC3\xA9 \xE4\xB8\xAD"), "\x80 \xE9 ?");
}

TEST(TextCodec, ALetterWindows1252LacksBecomesItsNearestLetter)
{
    const struct {
        const char *utf8, *cp1252;
    } cases[] = {
        {"L\xC7\x9C D\xC7\x8Eo Xi\xC7\x8Eoy\xC3\xA8q\xC7\x94", "L\xFC Dao Xiaoy\xE8qu"},  // pinyin
        {"\xC5\x91 \xC4\x8D \xC4\x9B", "o c e"},                                              // Hungarian, Czech
        {"\xC3\xA9", "\xE9"},
        {"\xE7\xBB\xBF\xE5\xB2\x9B", "??"},  // Chinese: no letter comes near
        {"\xD0\x97", "?"},                    // Cyrillic
    };
    for (const auto &c : cases) EXPECT_EQ(sv::utf8tocp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(StringTable, ParsesEscapesAndReportsBadLines)
{
    std::vector<std::string> errors;
    auto t = sv::parsestringtable("# c\n10\tA\\nB\r\nbad line\n11\t\\\\x\n\n12\t\xC3\xA9", &errors);
    EXPECT_EQ(t.at(10), "A\nB");
    EXPECT_EQ(t.at(11), "\\x");
    EXPECT_EQ(t.at(12), "\xE9");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("line 3", 0), 0u);
}

TEST(StringTable, CompiledInTableIsWellFormed)
{
    const auto files = sv::stringtablefiles();
    ASSERT_FALSE(files.empty());
    // Maps each entry number to the file it came from, so a number found in a second file is
    // noticed.
    std::map<int, int> seen;
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<std::string> errors;
        const auto part = sv::parsestringtable(std::string_view(files[i].constData(), static_cast<size_t>(files[i].size())), &errors);
        EXPECT_TRUE(errors.empty()) << "file " << i << ": " << errors.front();
        for (const auto &e : part) {
            EXPECT_EQ(seen.count(e.first), 0u) << "entry " << e.first << " in two files";
            seen[e.first] = static_cast<int>(i);
        }
    }
}

} // namespace
