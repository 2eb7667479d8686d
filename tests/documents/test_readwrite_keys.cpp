#include "documents/readwrite.h"
#include "documents/readwrite_keys.h"
#include "model/common.h"
#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sv;
using namespace sv::tagged;

// The plain meaning of a lookup: the word equal to the text once both are
// lower-cased, found by walking the list.
int walkfor(std::string_view text, const std::vector<std::string> &words)
{
    for (size_t i = 0; i < words.size(); ++i)
        if (asciilowered(text) == asciilowered(words[i])) return static_cast<int>(i);
    return -1;
}

// Texts a lookup may meet near each word: its cases, a letter more or
// fewer, and each byte replaced by bytes that differ from it in one bit
// (bit 5 tells the letter cases apart).
std::vector<std::string> neartexts(const std::vector<std::string> &words)
{
    std::vector<std::string> texts = {"", "[", "]", "x1", std::string(16, 'a'), std::string(1, '\0')};
    for (const std::string &w : words) {
        std::string upper = w, lower = w;
        for (char &c : upper) c = asciiupper(c);
        for (char &c : lower) c = asciilower(c);
        texts.insert(texts.end(), {w, upper, lower, w + "s", w + "2", w + std::string(1, '\0'), "-" + w});
        if (w.size() > 1) texts.push_back(w.substr(0, w.size() - 1));
        for (size_t i = 0; i < w.size(); ++i)
            for (int bit : {0x01, 0x02, 0x10, 0x20, 0x40, 0x80}) {
                std::string t = w;
                t[i] = static_cast<char>(t[i] ^ bit);
                texts.push_back(t);
            }
    }
    return texts;
}

TEST(TaggedKeys, LookupsAgreeWithAWalkOfTheirWords)
{
    std::vector<std::string> keys;
    for (int k = 1; k < kcount; ++k) keys.emplace_back(keyname(static_cast<Key>(k)));
    const auto words = [](const char *const *list, size_t n) { return std::vector<std::string>(list, list + n); };
    std::vector<std::string> kindkeywords;
    for (const Tkindfacts &row : kindfacts) kindkeywords.emplace_back(row.keyword);
    const struct {
        const char *name;
        std::vector<std::string> words;
        std::function<int(std::string_view)> find;
    } tables[] = {
        {"keys", keys, [](std::string_view t) { return int(findkey(t)) - 1; }},
        {"durations", words(durationkeywords, 9), durationindex},
        {"clefs", words(clefkeywords, 8), clefindex},
        {"object kinds", kindkeywords, objectkindindex},
    };
    for (const auto &table : tables) {
        for (const std::string &text : neartexts(table.words))
            EXPECT_EQ(table.find(text), walkfor(text, table.words)) << table.name << " \"" << text << "\"";
    }
    // The reader looks keys up where they lie in the line, reading whole
    // words past their end: what follows must not count.
    for (const std::string &text : neartexts(keys))
        for (const std::string &after : {std::string(" 120; y "), std::string("=Y;]\r\nOb"), std::string("abcdefgh"),
                                          std::string(8, '\0')}) {
            const std::string line = text + after;
            EXPECT_EQ(int(findkeypadded(line.data(), text.size())) - 1, walkfor(text, keys))
                << "\"" << text << "\" before \"" << after << "\"";
        }
    EXPECT_EQ(findkey("PTRACK-4"), k_ptrack_4);
    EXPECT_EQ(findkey("MidiU"), k_midiu);
    EXPECT_EQ(findkey("T%"), k_tpercent);
}

} // namespace
