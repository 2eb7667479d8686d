/*
 * Checks how barlines get their numbers, from the rule for one barline up to whole staves with
 * forced numbers, multi-bar rests and a display frequency. Most of the tests build a stave with
 * the fixture's helpers, run renumberbars or refreshbarnumbers over it, and compare what numbers
 * and shown read back from the barlines. Expected values depend on exact x positions and on the
 * order in which objects are added, so the spacing in fullbars is part of what the tests assert.
 */
#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/bartarget.h"
#include "model/compact.h"
#include "model/presets.h"
#include "model/session.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

class Barnumbers : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
    }
    // Returns a reference to the record in the stave, so a test can force a number on the barline
    // after adding it.
    static Tobjectrecord &barline(Tstaverecord &st, int x, uint8_t btyp = 0)
    {
        Tobjectrecord &o = add(st, okbarline, x, st.sy);
        o.barline.btyp = btyp;
        return o;
    }
    static void timesig(Tstaverecord &st, int x, uint8_t top, uint8_t bot)
    {
        Tobjectrecord &t = add(st, oktimesig, x, st.sy);
        t.timesig.top = top;
        t.timesig.bot = bot;
    }
    // Bars of four crotchets from x, a barline after each.
    static int fullbars(Tstaverecord &st, int x, int bars)
    {
        // A bar takes 50 units: from x 40 the notes stand at 40, 50, 60 and 70, the barline at 85,
        // and the next bar starts at 90. The returned x is where a following bar can go without
        // overlapping.
        for (int b = 0; b < bars; ++b) {
            for (int n = 0; n < 4; ++n) addnote(st, x + 10 * n, 0).note.s = 0;
            barline(st, x + 45);
            x += 50;
        }
        return x;
    }
    // Objects count from 1, so the loop includes nobj. The values come in object order, not sorted
    // by x.
    std::vector<int> numbers(uint16_t s)
    {
        std::vector<int> v;
        for (int i = 1; i <= score.staves[s]->nobj; ++i)
            if (score.staves[s]->objects[i].typ == okbarline) v.push_back(score.staves[s]->objects[i].barline.bn);
        return v;
    }
    // Like numbers, but keeps just the barlines whose show flag is set, so the result depends on
    // the number type and frequency of the last renumbering.
    std::vector<int> shown(uint16_t s)
    {
        std::vector<int> v;
        for (int i = 1; i <= score.staves[s]->nobj; ++i)
            if (score.staves[s]->objects[i].typ == okbarline && score.staves[s]->objects[i].barline.show)
                v.push_back(score.staves[s]->objects[i].barline.bn);
        return v;
    }
};

TEST_F(Barnumbers, NextNumberRules)
{
    // Zeroed, so no number is forced while the table runs. In the last row the result is 5 and not
    // 8: the 4 bars of the rest are not added on top of an n of 4.
    Tbarlinedata b{};
    struct Case {
        int32_t n;
        bool first, shortfirst;
        int32_t marker, start, want;
    } cases[] = {
        {5, false, false, 1, 1, 6},   // music since the last barline
        {5, false, false, 0, 1, 5},   // a barline before any music
        {1, true, false, 1, 1, 2},    // a full first bar
        {1, true, true, 1, 1, 1},     // an upbeat
        {1, true, false, 0, 1, 1},    // an opening barline
        {4, true, false, 4, 1, 5},    // a first bar holding a 4-bar rest
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextbarnumber(c.n, b, c.first, c.shortfirst, c.marker, c.start), c.want);
    // A forced number wins over counting: the same arguments gave 6 in the first row.
    b.fbn = 20;
    EXPECT_EQ(nextbarnumber(5, b, false, false, 1, 1), 20);
}

TEST_F(Barnumbers, FullFirstBarNumbersItsBarline2AndUpbeat1)
{
    Tstaverecord &st = addstave();
    timesig(st, 20, 4, 4);
    fullbars(st, 40, 3);
    renumberbars(score, session, 1, 1, 1, 0, false, 0, 0, true, "");
    EXPECT_EQ(numbers(1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(firstbarnumber(score), 1);
    // Never numbered (a stored 0): a refresh counts from 1 and leaves the
    // stored number as it was; a number set by the user is kept.
    for (const auto &[stored, expected] : {std::pair{0, std::vector<int>{2, 3, 4}}, {5, {6, 7, 8}}}) {
        // With 5 stored, the first barline gets 5 + 1 = 6, since a barline carries the number of
        // the bar it opens.
        st.sbarn = uint16_t(stored);
        refreshbarnumbers(score, session);
        EXPECT_EQ(numbers(1), expected) << stored;
        EXPECT_EQ(st.sbarn, stored);
    }
    // Going to bar 1: the music start, the first bar having no barline
    // before it; bar 2 begins after the first barline.
    st.sbarn = 0;
    Tbartarget to{};
    ASSERT_TRUE(findbartarget(score, session, 1, to));
    EXPECT_EQ(to.x, systemmusicstart(score, 1));
    ASSERT_TRUE(findbartarget(score, session, 2, to));
    // The first barline is at 40 + 45 = 85, and the second bar's first note stands at 90.
    EXPECT_EQ(to.x, 90);

    // The upbeat case needs its stave at index 1 again, so the score is emptied first. The
    // reference st is not used from here on.
    resetscore(doc, session);
    createstavezero(score);
    Tstaverecord &up = addstave();
    timesig(up, 20, 4, 4);
    addnote(up, 40, 0).note.s = 0;       // one crotchet of upbeat
    barline(up, 55);
    fullbars(up, 60, 2);
    // Lengths are in crotchets: the upbeat is 1.0 where a full 4/4 bar would be 4.0, which makes
    // the first bar short and leaves its barline at 1 instead of 2.
    EXPECT_DOUBLE_EQ(upbeatlength(score, session, 1), 1.0);
    EXPECT_TRUE(firstbarisshort(score, session, 1));
    renumberbars(score, session, 1, 1, 1, 0, false, 0, 0, true, "");
    EXPECT_EQ(numbers(1), (std::vector<int>{1, 2, 3}));
    // With an upbeat bar 1 begins after its barline.
    ASSERT_TRUE(findbartarget(score, session, 1, to));
    EXPECT_EQ(to.x, 60);
}

TEST_F(Barnumbers, MultiBarRestAndForcedNumbers)
{
    Tstaverecord &st = addstave();
    timesig(st, 20, 4, 4);
    int x = fullbars(st, 40, 1);          // barline 2
    Tobjectrecord &rest = add(st, oksymbol, x + 20, st.sy);
    rest.sy = 137;
    rest.spare = 4;                       // a cached count of 4 bars
    barline(st, x + 45);                  // 2 + 4
    x = fullbars(st, x + 50, 1);          // 7
    // No note stands between the barline at 185 and this one at 235, and the forced 20 applies all
    // the same. With the last flag of renumberbars true, it is kept and the count goes on from it.
    Tobjectrecord &forced = barline(st, x + 45);
    forced.barline.fbn = 20;
    x = fullbars(st, x + 50, 2);          // 21, 22
    renumberbars(score, session, 1, 1, 1, 0, false, 0, 0, true, "");
    EXPECT_EQ(numbers(1), (std::vector<int>{2, 6, 7, 20, 21, 22}));
}

TEST_F(Barnumbers, ForcedNumbersAskFirst)
{
    Tstaverecord &st = addstave();
    fullbars(st, 40, 1);
    Tobjectrecord &forced = barline(st, 100);
    forced.barline.fbn = 30;
    addnote(st, 110, 0);
    barline(st, 150);
    EXPECT_EQ(countforcedbarlines(score, 1, 0, 1, 0, 0), 1);
    // The start x is exclusive: the forced barline stands at exactly 100 and is not counted.
    EXPECT_EQ(countforcedbarlines(score, 1, 100, 1, 0, 0), 0);
    // The last two arguments name a barline to leave out. The four notes and their barline are
    // objects 1 to 5, so the forced one is object 6.
    EXPECT_EQ(countforcedbarlines(score, 1, 0, 1, 1, 6), 0);

    links.answers = {7};   // No: the forced number stays and restarts the count
    renumberbars(score, session, 1, 1, 1, 0, false, 0, 0, false, "Renumber:");
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].heading, "Bar renumbering");
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the caller's prefix.
    EXPECT_EQ(links.messages[0].text.rfind("Renumber: There are 1 barlines which have their numbers 'forced'", 0), 0u);
    EXPECT_EQ(numbers(1), (std::vector<int>{2, 30, 31}));

    language = 1;          // the question speaks the user's words
    links.answers = {6};   // Yes: numbered straight through
    renumberbars(score, session, 1, 1, 1, 0, false, 0, 0, false, "");
    // Comes before the ASSERT below, which leaves the test at once when it fails and would skip
    // the reset.
    resetterminology();
    ASSERT_EQ(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[1].heading, "Measure renumbering");
    EXPECT_EQ(forced.barline.fbn, 0);
    // The second barline gets 3 although no note stands between x 85 and 100: a stretch between
    // two barlines counts as a bar even when empty.
    EXPECT_EQ(numbers(1), (std::vector<int>{2, 3, 4}));

    // Yes renumbers the other forced barlines; the one named keeps its number.
    forced.barline.fbn = 30;
    Tobjectrecord &named = st.objects[st.nobj];
    named.barline.fbn = 40;
    links.answers = {6};
    // The stave and object index passed here exempt the last barline, so the question counts one
    // forced barline although two exist.
    renumberbars(score, session, 1, 1, 1, 0, false, 1, st.nobj, false, "");
    ASSERT_EQ(links.messages.size(), 3u);
    EXPECT_NE(links.messages[2].text.find("There are 1 barlines"), std::string::npos);
    EXPECT_EQ(forced.barline.fbn, 0);
    EXPECT_EQ(named.barline.fbn, 40);
    EXPECT_EQ(numbers(1), (std::vector<int>{2, 3, 40}));
}

TEST_F(Barnumbers, OnlyMultiplesOfTheFrequencyShowAboveBarlines)
{
    Tstaverecord &a = addstave();
    a.sname = "Flute";
    timesig(a, 20, 4, 4);
    fullbars(a, 40, 9);                   // barlines 2..10; 10 is the system's last
    Tstaverecord &b = addstave();
    b.sname = "Flute";
    barline(b, 20);                       // before the music: keeps 10
    fullbars(b, 40, 6);                   // 11..16
    score.scoreoptions.barnumtype = 3;
    renumberbars(score, session, 1, 2, 1, 5, false, 0, 0, true, "");
    EXPECT_EQ(numbers(2), (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(shown(1), (std::vector<int>{5}));   // 10 falls on the final barline
    EXPECT_EQ(shown(2), (std::vector<int>{10, 15}));
    EXPECT_TRUE(b.startnumbershown);
    EXPECT_EQ(b.sbarn, 10);

    score.scoreoptions.barnumtype = 1;
    // The same call with another number type must also clear the show flags and the start number
    // flag that the first call set.
    renumberbars(score, session, 1, 2, 1, 5, false, 0, 0, true, "");
    EXPECT_TRUE(shown(1).empty());
    EXPECT_FALSE(b.startnumbershown);
}

TEST_F(Barnumbers, SettingsAndOffsets)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    a.sbarn = 12;
    copystartbarnumber(score, 1, 2);
    EXPECT_EQ(b.sbarn, 12);
    refreshbarnumbers(score, session);
    EXPECT_EQ(a.sbarn, 12);

    setbarnumbering(score, 1, true, 2, 10);
    EXPECT_EQ(score.scoreoptions.barnumtype, 2);
    EXPECT_EQ(score.scoreoptions.barnumfreq, 10);
    EXPECT_TRUE(a.showbn);

    Tbarnumberpoint p;
    barnumberoffset(score, 1, p);   // left of a joined stave counts as upper left
    EXPECT_EQ(p.x, 0);
    // Works out to -20 - 10 = -30, above the stave. Once the join is gone, the same type gives 3
    // to the left and no vertical shift.
    EXPECT_EQ(p.y, -(5 * 8 / 2) - 10);
    a.join = false;
    barnumberoffset(score, 1, p);
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 0);
    score.scoreoptions.barnumtype = 3;
    barnumberoffset(score, 1, p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST_F(Barnumbers, StartNumberPlace)
{
    Tstaverecord &a = addstave();
    timesig(a, 30, 4, 4);
    addnote(a, 80, 0);
    // Starts at -1 so that the 0 below proves x is written even when the function returns false.
    int32_t x = -1;
    EXPECT_FALSE(systemstartnumberx(score, 1, x));
    EXPECT_EQ(x, 0);
    score.scoreoptions.barnumtype = 3;
    score.scoreoptions.barnumfreq = 5;
    a.showbn = true;
    a.startnumbershown = true;
    EXPECT_TRUE(systemstartnumberx(score, 1, x));
    EXPECT_GT(x, 30);
    EXPECT_LT(x, 80);
    // A barline at the very start, left of the time signature, leaves no place for a start number,
    // though the type, frequency and flags are as in the successful call.
    barline(a, 10);
    compactstave(score, session, 1, false);
    EXPECT_FALSE(systemstartnumberx(score, 1, x));
}

} // namespace
