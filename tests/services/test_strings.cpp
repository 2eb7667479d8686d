#include "services/rounding.h"
#include "services/strings.h"
#include "services/textcodec.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

TEST(Rounding, HalvesToEvenMulDivAwayFromZeroDivTruncates)
{
    struct { double x; int64_t r; } even[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {100.5, 100}, {101.5, 102}};
    for (auto c : even) EXPECT_EQ(sv::roundeven(c.x), c.r) << c.x;
    EXPECT_EQ(sv::muldiv(5, 1, 2), 3);
    EXPECT_EQ(sv::muldiv(-5, 1, 2), -3);
    EXPECT_EQ(sv::muldiv(7, 3, 2), 11);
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
    EXPECT_EQ(sv::utf8tocp1252("\xE2\x82\xAC \xC3\xA9 \xE4\xB8\xAD"), "\x80 \xE9 ?");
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
