// The font table and the groups library read and change the score they are
// handed; the open score, set up differently, stays as it was.
#include "documents/fonttable.h"
#include "documents/groupslib.h"
#include "documenttest.h"

#include "model/score.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

using namespace sv;

// The inherited score plays the open score, and each test hands the functions another one. The two
// are given different contents, so a function that reached for the open score would be seen in the
// results or in the checks on it at the end.
class Handeddocuments : public documenttest::Cleanscore {
protected:
    // Stave 0 and one stave with a text in each of fonts 2 and 3 (equal
    // fonts but for the case of the name); font 1 in the table is unused.
    static std::unique_ptr<Tscore> otherscore()
    {
        auto score = std::make_unique<Tscore>();
        // Stave 0 exists beside the counted ones, so a stavecount of 1 goes with two allocated
        // staves.
        for (uint16_t s = 0; s <= 1; ++s) score->staves[s] = std::make_unique<Tstaverecord>();
        score->stavecount = 1;
        score->scorefonts[1] = {true, "Unused", 9, 0, 0, 1};
        score->scorefonts[2] = {true, "Arial", 10, 0, 0, 1};
        score->scorefonts[3] = {true, "ARIAL", 10, 0, 0, 1};
        Tstaverecord &r = *score->staves[1];
        for (uint8_t font : {2, 3}) {
            Tobjectrecord &o = r.objects[++r.nobj];
            initobjectkind(o, oktext);
            o.text.font = font;
        }
        return score;
    }
};

TEST_F(Handeddocuments, FontsAreFoldedAndAddedInTheScoreHanded)
{
    score.scorefonts[1] = {true, "Open", 12, 0, 0, 1};
    const auto other = otherscore();
    Tscore &o = *other;

    uint8_t n = 0;
    mergeduplicatefonts(o, n);
    // Font 1 goes because no text uses it. Fonts 2 and 3 are equal but for case and fold into one,
    // so both texts end up with number 1.
    EXPECT_EQ(n, 1) << "the unused font goes and the two equal ones fold";
    EXPECT_TRUE(samescorefont(o.scorefonts[1], {true, "Arial", 10, 0, 0, 1}));
    EXPECT_EQ(o.staves[1]->objects[1].text.font, 1);
    EXPECT_EQ(o.staves[1]->objects[2].text.font, 1);

    EXPECT_EQ(findoraddfont(o, {true, "arial", 10, 0, 0, 1}), 1);
    // The table now holds one used font, so the new one gets 2.
    EXPECT_EQ(findoraddfont(o, {true, "Courier New", 8, 0, 0, 1}), 2);
    EXPECT_EQ(o.scorefonts[2].name, "Courier New");

    // The open score still has no staves, its own font 1 and an unassigned entry 2, which is where
    // the other score received Courier New.
    EXPECT_EQ(score.stavecount, 0);
    EXPECT_EQ(score.scorefonts[1].name, "Open");
    EXPECT_FALSE(score.scorefonts[2].assigned);
}

TEST_F(Handeddocuments, GroupsGoToAndComeFromTheScoreHanded)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Groups.lib").toStdString();
    auto from = std::make_unique<Tscore>(), into = std::make_unique<Tscore>();
    from->stavegroups[140].name = "Brass";
    from->stavegroups[140].members[1] = {57, -12, 90};
    // A different group in the open score: it must appear neither in the text of from nor in into
    // after reading.
    score.stavegroups[131].name = "Open";

    const std::string text = groupstext(*from);
    EXPECT_EQ(text, std::string("140") + groupsseparator + "Brass" + groupsseparator + "57,-12,90\r\n");
    writegroupsfile(*from, path);
    EXPECT_EQ(documenttest::readfile(path), text);

    ASSERT_TRUE(readgroupsfile(*into, path));
    EXPECT_EQ(into->stavegroups[140].name.str(), "Brass");
    EXPECT_EQ(into->stavegroups[140].members[1].shift, -12);
    EXPECT_TRUE(into->stavegroups[131].name.empty());

    EXPECT_TRUE(score.stavegroups[140].name.empty()) << "the open score's groups are its own";
    EXPECT_EQ(score.stavegroups[131].name.str(), "Open");
    // A group with a name but no members is written without a separator after the name.
    EXPECT_EQ(groupstext(score), std::string("131") + groupsseparator + "Open\r\n");
}

} // namespace
