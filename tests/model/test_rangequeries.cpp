/*
 * Checks the questions asked about a range of staves, the jump to an object on a stave and the
 * naming of instruments. The fixture puts a recording window behind the user interface hooks. That
 * window supplies the current page and notes each jump and focus, so a test can compare both the
 * returned answer and what the window was told.
 */
#include "model/rangequeries.h"
#include "model/session.h"

#include "scorebuilder.h"

using namespace sv;

namespace {

struct Windowlinks : svtest::Recordinglinks {
    std::vector<int> shown, focused;
    int32_t page = 2;
    int32_t currentpage() override { return page; }
    void gotostave(uint16_t s) override { shown.push_back(s); }
    void focusobject(uint16_t, int k) override { focused.push_back(k); }
};

class RangeQueries : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        installuihooks(&window);
    }
    static void multirest(Tstaverecord &st) { add(st, oksymbol, 200).sy = 137; }
    Windowlinks window;
};

} // namespace

TEST_F(RangeQueries, MultiRestByRangeKind)
{
    // system 1: staves 1..2 on page 1; systems 2 and 3: staves 3..6 on page 2
    for (int i = 1; i <= 6; ++i) {
        Tstaverecord &st = addstave(i % 2 == 1);
        st.pagen = i <= 2 ? 1 : 2;
    }
    // Stave 6 alone has the rest, so stave 5 finds it through its system (5 and 6), the piece or
    // page 2, but not by itself.
    multirest(*score.staves[6]);
    session.currentstave = 5;
    EXPECT_TRUE(rangehasmultirest(score, session, 5, rangesystem));
    EXPECT_FALSE(rangehasmultirest(score, session, 5, rangestave));
    EXPECT_TRUE(rangehasmultirest(score, session, 5, rangewhole)) << "the last system is the piece's too";
    EXPECT_TRUE(rangehasmultirest(score, session, 5, rangepage)) << "the page's second system";
    // The page searched is the one the window reports, not the page of the stave passed in.
    window.page = 1;
    EXPECT_FALSE(rangehasmultirest(score, session, 5, rangepage));
    // An unknown range kind, stave 0 and a stave past the sixth all answer false.
    EXPECT_FALSE(rangehasmultirest(score, session, 5, 9));
    EXPECT_FALSE(rangehasmultirest(score, session, 0, rangesystem));
    EXPECT_FALSE(rangehasmultirest(score, session, 7, rangesystem));
    score.staves[6]->brace = true; // the brace of 5 walks down
    score.staves[5]->brace = true;
    EXPECT_EQ(rangehasmultirest(score, session, 5, rangebraced), true);
}

TEST_F(RangeQueries, GoToStaveObject)
{
    Tstaverecord &a = addstave();
    addstave();
    addnote(a, 100, 0);
    // A missing object still makes the stave current and shows it; only the result is false.
    EXPECT_FALSE(gotostaveobject(score, session, 2, 0));
    EXPECT_EQ(session.currentstave, 2);
    EXPECT_TRUE(gotostaveobject(score, session, 1, 1));
    EXPECT_FALSE(gotostaveobject(score, session, 1, 2));
    EXPECT_FALSE(gotostaveobject(score, session, 3, 1));
    // Stave 3 does not exist, so the last call shows nothing; focus moves only for the object
    // found.
    EXPECT_EQ(window.shown, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(window.focused, std::vector<int>{1});
}

TEST_F(RangeQueries, InstrumentNames)
{
    score.stavegroups[130].name = "Strings";
    score.stavegroups[131].name = std::string(30, 'x');
    const struct {
        int n;
        std::string name, shortname;
    } cases[] = {
        {0, "", "(Not allocated)"},
        {1, "1 Acoustic Grand Piano", "Acoustic"},
        {41, "41 Violin", "Violin"},
        {129, "129 Silence", "Silence"},
        {130, "130 Strings", "Strings group"},
        {131, "131 " + std::string(30, 'x'), std::string(30, 'x') + " group"},
        {256, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(instrumentname(score, c.n), c.name) << c.n;
        // The longest case is 30 letters plus the six of " group", exactly the 36 characters
        // allowed.
        EXPECT_EQ(instrumentshortname(score, c.n), c.shortname.substr(0, 36)) << c.n;
    }
}
