/*
 * Checks character composition, the stepping through the symbol palette and the removal of a
 * full-bar rest. The bar tests build one system whose barlines stand on its head stave alone, so a
 * bar on stave 2 is found through the head. A removed rest is seen twice: its object turns into
 * oknothing, and its stave and index arrive at the erase hook.
 */
#include "operations/textcompose.h"

#include "model/stavelookups.h"
#include "scorefixture.h"
#include "../support/scriptedhooks.h"

#include <utility>
#include <vector>

namespace {

using namespace svtest;

struct Erasehooks : Scriptedhooks {
    std::vector<std::pair<uint16_t, int>> erased;
    void eraseobject(uint16_t s, int k) override { erased.emplace_back(s, k); }
};

class Textcompose : public ScoreFixture {
protected:
    void TearDown() override
    {
        // The palette order outlives the fixture, so a test that rewrites it must not leave it to
        // the next one.
        resetsymbolpaletteorder();
        ScoreFixture::TearDown();
    }
    // A two-stave system with barlines at 300 and 600 on its head.
    void system()
    {
        Tstaverecord &head = stave(100, true);
        add(head, okbarline, 300, 100);
        add(head, okbarline, 600, 100);
        stave(200);
    }
    // A rest whose length equals the score's fullbarrest option; p is its stave position.
    Tobjectrecord &barrest(uint16_t s, int16_t x, int8_t p = 0)
    {
        Tobjectrecord &o = note(*score.staves[s], x, p, true);
        o.note.d = score.scoreoptions.fullbarrest;
        return o;
    }
    Erasehooks hooks;
};

TEST_F(Textcompose, PrefixesAndTheirCompositions)
{
    EXPECT_TRUE(iscomposeprefix('~'));
    EXPECT_FALSE(iscomposeprefix('q'));
    EXPECT_EQ(onlycomposition('p'), '\xA7');
    EXPECT_EQ(onlycomposition('~'), 0);
    char c = 'x';
    compose('~', 'n', c);
    EXPECT_EQ(c, '\xF1');
    // No composition exists for this pair, so c keeps its former value.
    compose('~', 'q', c);
    EXPECT_EQ(c, '\xF1');
    EXPECT_EQ(compositionlist('b'), "For   \xDF  type  b");
    EXPECT_EQ(compositionlist('A'), "For   \xC6  type  E\rFor   \xC6  type  e");
    EXPECT_EQ(composeprefixsummary(), "\" - / \\ ^ ~ \rA O a o \rb f p \r! + . < = > ? ` ");
}

TEST_F(Textcompose, PaletteSteppingWrapsRound)
{
    for (int i = 0; i < 256; ++i) symbolpaletteorder[size_t(i)] = uint8_t(255 - i);
    // Entry i holds 255 - i, so symbol 200 stands at 55 and its successor at 56 is 199.
    EXPECT_EQ(paletteindexof(200), 55);
    EXPECT_EQ(nextpalettesymbol(200), 199);
    EXPECT_EQ(previouspalettesymbol(200), 201);
    EXPECT_EQ(nextpalettesymbol(0), 255); // the last of the order gives the first
    EXPECT_EQ(previouspalettesymbol(255), 0);
}

TEST_F(Textcompose, TheLoneBarRestOfTheBarGoes)
{
    system();
    // The comma makes barrest run first; nobj is then the index of the rest just added.
    const int rest = (barrest(2, 450), score.staves[2]->nobj);
    barrest(2, 480, 2);          // another stave position does not count
    barrest(2, 700);             // the next bar
    int32_t start = 0, end = 0;
    EXPECT_TRUE(barlimitsat(score, 1, 450, start, end));
    EXPECT_EQ(start, 300);
    EXPECT_EQ(end, 600);
    EXPECT_TRUE(removebarrestat(score, 2, 450, true));
    EXPECT_EQ(score.staves[2]->objects[rest].typ, oknothing);
    EXPECT_EQ(hooks.erased, (std::vector<std::pair<uint16_t, int>>{{2, rest}}));
    // After the last barline the bar has no end within the stave.
    EXPECT_FALSE(barlimitsat(score, 1, 700, start, end));
    EXPECT_FALSE(removebarrestat(score, 2, 700, true));
    EXPECT_TRUE(objectisfullbarrest(score, score.staves[2]->objects[score.staves[2]->nobj]));
}

TEST_F(Textcompose, TwoVoicesKeepTheirRests)
{
    system();
    barrest(2, 400);
    barrest(2, 500);
    // Two rests at one stave position in the bar from 300 to 600 mean that neither is the lone
    // one, so both stay.
    EXPECT_FALSE(removebarrestat(score, 2, 450, false));
    EXPECT_TRUE(objectisfullbarrest(score, score.staves[2]->objects[1]));
    EXPECT_TRUE(objectisfullbarrest(score, score.staves[2]->objects[2]));
    EXPECT_TRUE(hooks.erased.empty());
}

} // namespace
