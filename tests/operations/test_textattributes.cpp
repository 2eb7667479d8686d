/*
 * Checks the attribute description of an object, the toggles of single texts and the font
 * measures. The toggles take a stave number and an object index, change the flags of that object
 * and, for the box, redraw it, which the test reads back from the fixture's list of drawn objects.
 * The measuring test depends on its order of calls, because a measured value outlives a change of
 * the font until the cache is emptied.
 */
#include "operations/textattributes.h"

#include "model/modelhelpers.h"
#include "model/presets.h"
#include "model/session.h"
#include "operations/queries.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

using Textattributes = svtest::ScoreTest;

TEST_F(Textattributes, SpecialAttributeLine)
{
    Tobjectrecord o{};
    initobjectkind(o, oksymbol);
    // Neither of these two flags gets a word in the description, so it still reads as having none.
    o.gaset = gatemporary | galinestart;
    EXPECT_EQ(describespecialattributes(o), "No special attributes");
    o.gaset |= gaglobal | gaindelible;
    EXPECT_EQ(describespecialattributes(o),
              std::string("Special attributes: ") + attributenames[0] + ", " + attributenames[7]);
    Tobjectrecord t{};
    initobjectkind(t, okfulltext);
    // Here the attribute sits in the text's own fatt, not in gaset, and is described all the same.
    t.ftext.fatt = taimmobile;
    EXPECT_EQ(describespecialattributes(t), std::string("Special attributes: ") + attributenames[4]);
}

TEST_F(Textattributes, TogglesOnTextsOnly)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &t = add(st, oktext, 50, st.sy);
    add(st, oksymbol, 60, st.sy);
    EXPECT_TRUE(toggletexttransposable(score, session, 1, 1));
    EXPECT_TRUE(t.text.tatt & tatransposable);
    EXPECT_TRUE(t.gaset & gatransposable);
    EXPECT_EQ(session.inserttemplate.typ, oktext);
    EXPECT_TRUE(toggletexttransposable(score, session, 1, 1));
    EXPECT_FALSE(t.gaset & gatransposable);
    EXPECT_TRUE(toggletextboxed(score, 1, 1));
    EXPECT_TRUE(t.text.tatt & taboxed);
    // Erased in the paper colour, shown again in the edit colour.
    ASSERT_EQ(links.drawnobjects.size(), 2u);
    EXPECT_EQ(links.drawnobjects[0].colour, papercolour);
    EXPECT_EQ(links.drawnobjects[1].colour, editcolour);
    EXPECT_EQ(links.drawnobjects[1].object, 1);
    // Object 2 is a symbol: the toggle returns false and draws nothing, so the list keeps its two
    // entries.
    EXPECT_FALSE(toggletextboxed(score, 1, 2));
    EXPECT_EQ(links.drawnobjects.size(), 2u);
}

TEST_F(Textattributes, InkMeasuresAreCachedPerFont)
{
    initpresets();
    resetfontmetrics();
    score.scorefonts[3] = {true, "Arial", 20, 0, 0, 1};
    const int centre1 = fontmetric(score, 3, 1), centre3 = fontmetric(score, 3, 3);
    const int under1 = underscoreheight(score, 3, 1), under3 = underscoreheight(score, 3, 3);
    EXPECT_GT(centre1, 5);
    EXPECT_GT(centre3, 2 * centre1) << "three times the size";
    EXPECT_GE(under1, 1);
    EXPECT_GT(under3, under1);
    score.scorefonts[3].size = 40; // the cache answers until it is emptied
    EXPECT_EQ(fontmetric(score, 3, 1), centre1);
    resetfontmetrics();
    EXPECT_GT(fontmetric(score, 3, 1), centre1);
}

} // namespace
