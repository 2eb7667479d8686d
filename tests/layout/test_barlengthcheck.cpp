/*
 * Builds small scores of crotchets, runs the bar length check over them and compares the list it
 * leaves in midievents with the bars known to be wrong. The fixture lays out the notes and
 * barlines, calls the check and stands in for the progress window. Entries are read from
 * midievents[1] on, so the count returned is one less than the size of that list. Further tests
 * time a system's barlines directly through the time grid, and try out number formatting and the
 * search for a stave by name.
 */
#include "layout/barlengthcheck.h"

#include "model/barerrors.h"
#include "model/systems.h"
#include "model/session.h"
#include "model/timegrid.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"

#include <string>
#include <vector>

using namespace sv;

namespace {

// Records what the check sends to the progress window and can play a user who cancels. With
// abortafterfirst set, the first processmessages call raises abortflag, which the check then reads
// back through progressaborted.
struct Checkprogress : svtest::Recordinglinks {
    std::vector<std::string> texts, seconds;
    bool abortafterfirst = false;
    bool abortflag = false;
    int shown = 0, hidden = 0;
    void showprogresswindow(const std::string &, bool) override { ++shown; }
    void setprogresstext(const std::string &t) override { texts.push_back(t); }
    void setprogresssecondtext(const std::string &t) override { seconds.push_back(t); }
    void setprogressaborted(bool a) override { abortflag = a; }
    bool progressaborted() override { return abortflag; }
    void processmessages() override
    {
        if (abortafterfirst) abortflag = true;
    }
    void hideprogresswindow() override { ++hidden; }
};

class Barlengthcheck : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that this recorder is the one in force during the test.
        ScoreTest::SetUp();
        installuihooks(&progress);
    }
    // Bars of crotchets on one stave: a 4/4 time signature (unless left
    // out), then each bar's notes 20 apart, barlines between bars.
    void bars(Tstaverecord &st, const std::vector<int> &lengths, bool timesig = true, bool closed = false)
    {
        int x = 20;
        if (timesig) {
            Tobjectrecord &t = add(st, oktimesig, x, st.sy);
            t.timesig.top = 4;
            t.timesig.bot = 4;
        }
        for (size_t b = 0; b < lengths.size(); ++b) {
            for (int n = 0; n < lengths[b]; ++n) addnote(st, x += 20, 0, 3).note.s = 0;
            // The last bar gets a barline only when closed is set: {4, 3, 4} has two barlines, or
            // three when closed.
            if (b + 1 < lengths.size() || closed) add(st, okbarline, x += 20, st.sy);
        }
        st.pagen = 1;
    }
    int checked(uint16_t a, uint16_t b, bool &aborted, bool progressshown = false)
    {
        return checkbarlengths(score, session, a, b, true, aborted, progressshown, 0xFFFF, false);
    }
    Checkprogress progress;
};

TEST_F(Barlengthcheck, EqualBarsGiveNothingAShortBarIsListed)
{
    // Each entry gives the bar's own length as its notes fill it.
    struct Case {
        std::vector<int> lengths;
        int entries;
        int bar;
        double found;
    };
    // Each row gives the bar lengths, the number of entries, then the bar and length of the first
    // entry. In the last row two empty bars stand together, yet there is one entry, and it names
    // the second of them, bar 3.
    const Case cases[] = {
        {{4, 4, 4}, 0, 0, 0},
        {{4, 3, 4}, 1, 2, 3},
        {{4, 4, 2, 4}, 1, 3, 2},
        {{4, 5, 4}, 1, 2, 5},
        {{4, 6, 4}, 1, 2, 6},
        // Bars left empty are found to hold nothing.
        {{4, 0, 0, 4}, 1, 3, 0},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = addstave();
        bars(st, c.lengths);
        const int objects = st.nobj;
        // Starts as true so that the expectation below proves the check clears it.
        bool aborted = true;
        EXPECT_EQ(checked(1, 1, aborted), c.entries) << c.lengths.size();
        EXPECT_FALSE(aborted);
        // An assertion, because midievents[1] is read next and must exist.
        ASSERT_EQ(int(midievents.size()) - 1, c.entries);
        if (c.entries) {
            EXPECT_EQ(midievents[1].stave, 1);
            EXPECT_EQ(midievents[1].bar, c.bar);
            EXPECT_EQ(midievents[1].notimesig, 0);
            EXPECT_DOUBLE_EQ(midievents[1].previousbar, 4.0);
            EXPECT_DOUBLE_EQ(midievents[1].time, c.found);
        }
        EXPECT_EQ(score.staves[1]->nobj, objects);
    }
}

TEST_F(Barlengthcheck, LowerStaveOfAGroupIsMeasuredByTheFirstStavesBarlinesAndLeftUnchanged)
{
    Tstaverecord &upper = addstave(true);
    upper.bthru = true;
    // With objects 20 apart the barlines land at x 120 and 220. The lower stave's notes at 140,
    // 150, 160, 180 and 200 fall between them, and the one at 150 is the extra beat.
    bars(upper, {4, 4, 4});
    Tstaverecord &lower = addstave();
    lower.pagen = 1;
    // Bar 2 of the lower stave holds five crotchets: the bar runs a beat
    // long and what follows starts late; the entry names the lower stave.
    for (int x : {40, 60, 80, 100, 140, 150, 160, 180, 200, 240, 260, 280, 300}) addnote(lower, x, 0, 3).note.s = 1;
    const int before = lower.nobj;
    bool aborted = false;
    ASSERT_EQ(checked(1, 2, aborted), 1);
    EXPECT_EQ(midievents[1].stave, 2);
    EXPECT_EQ(midievents[1].bar, 2);
    EXPECT_EQ(score.staves[2]->nobj, before);
    // The lower stave has no barlines of its own, so any barline lent to it for measuring and left
    // behind would show up here.
    for (int k = 1; k <= score.staves[2]->nobj; ++k) EXPECT_EQ(score.staves[2]->objects[k].typ, oknote);
}

TEST_F(Barlengthcheck, NoTimeSignatureMarksTheEntriesIrregular)
{
    Tstaverecord &st = addstave();
    // Bar 2 is still found short with no time signature to measure it by; the entry only carries
    // the mark that stays 0 in the first test.
    bars(st, {4, 2, 4}, false);
    bool aborted = false;
    ASSERT_EQ(checked(1, 1, aborted), 1);
    EXPECT_EQ(midievents[1].notimesig, 1);
}

TEST_F(Barlengthcheck, AbortStopsAfterTheCurrentGroupAndReportsIt)
{
    for (int i = 0; i < 3; ++i) bars(addstave(), {4, 3, 4});
    progress.abortafterfirst = true;
    bool aborted = false;
    // All three staves have a short bar, but the abort leaves only the first one's entry, and the
    // window is still hidden once.
    EXPECT_EQ(checked(1, 3, aborted, true), 1);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.hidden, 1);
    ASSERT_FALSE(progress.texts.empty());
    EXPECT_EQ(progress.texts[0], "Checking page 1 stave 1");
    EXPECT_EQ(progress.seconds.front(), "No errors found");
    EXPECT_EQ(progress.seconds.back(), "Errors found : 1");
}

TEST_F(Barlengthcheck, AllGroupsAreCheckedWithoutAbort)
{
    for (int i = 0; i < 3; ++i) bars(addstave(), {4, 3, 4});
    bool aborted = true;
    EXPECT_EQ(checked(1, 3, aborted, true), 3);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(midievents[3].stave, 3);
}

TEST_F(Barlengthcheck, UpbeatBarlineFallsAtTheEndOfItsNotes)
{
    Tstaverecord &st = addstave();
    bars(st, {1, 4, 4});
    // The order matters: the grid is emptied, filled with the system's events, aligned and then
    // timed, and only after that are the times read.
    resettimegrid();
    collectsystemevents(score, 1, 1, 0xFFFF, false);
    aligneventtimes(1, 1);
    EXPECT_TRUE(computebartimes(score, 1, 1, 0));
    std::vector<double> barlines;
    for (const Ttimegridevent &e : timegridevents)
        if (e.kind == gridbarline) barlines.push_back(e.time);
    // The upbeat lasts one beat and the next bar four, giving 1 and 1 + 4 = 5; the last four beats
    // bring the end to 9. Whole numbers like these are exact in a double, so plain equality will
    // do.
    EXPECT_EQ(barlines, (std::vector<double>{1.0, 5.0}));
    // The end marker follows the last note's end: no row places it.
    EXPECT_EQ(timegridevents.back().kind, gridend);
    EXPECT_DOUBLE_EQ(timegridevents.back().time, 9.0);
    bool aborted = false;
    EXPECT_EQ(checked(1, 1, aborted), 0);
}

// A last bar short by the upbeat completes it, but only at the score's end:
// a system that ends so short before another is a fault.
TEST_F(Barlengthcheck, OnlyTheScoresLastBarMayCompleteTheUpbeat)
{
    struct Entry {
        int stave, bar;
        double found;
        bool operator==(const Entry &) const = default;
    };
    struct Case {
        std::vector<std::vector<int>> systems;
        std::vector<Entry> entries;
    };
    // An upbeat of 1 is completed by a last bar of 3, but not by one of 2, and without an upbeat a
    // last bar of 3 is listed. In the final row the 3 ending the first system is listed, while the
    // 3 ending the score passes. The upbeat counts as bar 1.
    const Case cases[] = {
        {{{1, 4, 4, 3}}, {}},
        {{{1, 4, 4, 2}}, {{1, 4, 2}}},
        {{{4, 4, 4, 3}}, {{1, 4, 3}}},
        {{{1, 4, 3}, {4, 3}}, {{1, 3, 3}}},
    };
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        for (const auto &lengths : c.systems) bars(addstave(), lengths, true, true);
        bool aborted = false;
        checked(1, uint16_t(score.stavecount), aborted);
        std::vector<Entry> entries;
        for (size_t i = 1; i < midievents.size(); ++i)
            entries.push_back({midievents[i].stave, midievents[i].bar, midievents[i].time});
        EXPECT_EQ(entries, c.entries) << c.systems.size() << " systems, last bar " << c.systems.back().back();
    }
}

TEST_F(Barlengthcheck, SmallHelpers)
{
    // A value that comes to a whole number at two places loses its decimals, so 2.004 gives 2,
    // while 2.5 keeps both and gives 2.50.
    const std::pair<double, std::string> reals[] = {{2.0, "2"}, {2.004, "2"}, {1.995, "2"}, {2.5, "2.50"},
                                                    {-0.25, "-0.25"}};
    for (const auto &[value, text] : reals) {
        std::string out;
        formatrealdecimals(2, out, value);
        EXPECT_EQ(out, text) << value;
    }

    // The name Violin occurs twice and the first stave must win. Case and surrounding spaces are
    // ignored, and 0 means no match, since staves here count from 1.
    addstave(true).sname = "Violin";
    addstave().sname = "Viola";
    addstave().sname = "Violin";
    EXPECT_EQ(findstaveinfirstsystem(score, "  viola "), 2);
    EXPECT_EQ(findstaveinfirstsystem(score, "VIOLIN"), 1);
    EXPECT_EQ(findstaveinfirstsystem(score, "Cello"), 0);
}

} // namespace
