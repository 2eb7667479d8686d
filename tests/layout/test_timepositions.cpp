/*
 * Checks how a stave's objects get their times, how notes and rests are given to parts, and how
 * bars are numbered, hairpins and lines evened out, and full-bar rests filled in or deleted. Apart
 * from the test of fraction texts, the tests build staves in memory, call the functions on the
 * score and read the stave's records back. Records are indexed from 1 in the order they were
 * added, and several expectations pick a record by that index. The tests of timing and of filling
 * empty bars call compactstave first.
 */
#include "layout/barrests.h"
#include "layout/timepositions.h"
#include "model/compact.h"
#include "model/presets.h"
#include "model/session.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

class Timing : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        initscoreoptions(score.scoreoptions);
    }
    static void timesig(Tstaverecord &st, int x, uint8_t top, uint8_t bot)
    {
        Tobjectrecord &t = add(st, oktimesig, x, st.sy);
        t.timesig.top = top;
        t.timesig.bot = bot;
    }
    static Tobjectrecord &barline(Tstaverecord &st, int x, uint8_t btyp = 0)
    {
        Tobjectrecord &o = add(st, okbarline, x, st.sy);
        o.barline.btyp = btyp;
        return o;
    }
    // Crotchets, stem byte s, at x, x + 10 ...
    static int crotchets(Tstaverecord &st, int x, int n, uint8_t s = 0)
    {
        for (int i = 0; i < n; ++i) addnote(st, x + 10 * i, 0).note.s = s;
        // One step past the last note, so a barline put there closes the bar: three notes from 30
        // stand at 30, 40 and 50, and the result is 60.
        return x + 10 * n;
    }
};

TEST_F(Timing, FractionTexts)
{
    // Quarters, halves and three quarters become the single Latin-1 fraction character; other
    // values get three decimals, so 0.9999 rounds up to 1.000.
    const struct {
        double v;
        const char *text;
    } cases[] = {{3, "3"}, {3.5, "3\xBD"}, {0.75, "0\xBE"}, {1.25, "1\xBC"}, {2.6, "2.600"}, {0.9999, "1.000"}};
    for (const auto &c : cases) EXPECT_EQ(fractiontext(c.v), c.text) << c.v;
    language = 1;
    EXPECT_EQ(formatcrotchets(4), "4 quarter notes");
    // The language is a global, so it goes back to 0 before the next text is formatted.
    language = 0;
    EXPECT_EQ(formatcrotchets(2.5), "2\xBD crotchets");
}

TEST_F(Timing, ShortAndLongBarsAreReportedFromTheSecondBarOn)
{
    Tstaverecord &st = addstave();
    timesig(st, 20, 4, 4);
    int x = crotchets(st, 30, 3); // an upbeat: never reported
    barline(st, x);
    x = crotchets(st, x + 5, 3); // short
    barline(st, x);
    x = crotchets(st, x + 5, 5); // long
    barline(st, x);
    x = crotchets(st, x + 5, 3); // short, but ends at a repeat barline
    barline(st, x, 2);
    compactstave(score, session, 1, false);
    Tobjectset bad;
    timestaveobjects(score, session, 1, 0, 32767, false, 1, false, bad);
    // The set is indexed by bar number, with the upbeat as bar 1.
    EXPECT_FALSE(bad[1]);
    EXPECT_TRUE(bad[2]);
    EXPECT_TRUE(bad[3]);
    EXPECT_FALSE(bad[4]);
    // The upbeat's three crotchets still count as four, so its barline falls at 4. The short
    // second bar adds 4, the long third its full 5 and the fourth 4 again, giving 8, 13 and 17.
    std::vector<float> bars;
    for (int i = 1; i <= st.nobj; ++i)
        if (st.objects[i].typ == okbarline) bars.push_back(st.objects[i].timepos);
    // A bar lasts at least its nominal length.
    EXPECT_EQ(bars, (std::vector<float>{4, 8, 13, 17}));
    EXPECT_EQ(st.objects[3].timepos, 1.0f);
}

TEST_F(Timing, ChordsShareAStartAndTwoPartsMeet)
{
    Tstaverecord &st = addstave();
    timesig(st, 20, 4, 4);
    addnote(st, 30, 0).note.s = 0;
    addnote(st, 30, 4).note.s = 0; // same chord
    // Length code 2 is a minim, 3 a crotchet. This one fills times 0 to 2 while the upper part
    // plays two crotchets.
    addnote(st, 30, -4, 2).note.s = 1; // lower part: a minim
    addnote(st, 40, 0).note.s = 0;
    addnote(st, 50, 0).note.s = 0;
    addnote(st, 50, -4).note.s = 1; // upper part ran ahead: both at 2
    compactstave(score, session, 1, false);
    Tobjectset result;
    timestaveobjects(score, session, 1, 0, 32767, false, 0, false, result);
    for (int i = 1; i <= st.nobj; ++i) {
        const Tobjectrecord &o = st.objects[i];
        if (o.typ != oknote) continue;
        const float expected = o.x == 30 ? 0.0f : o.x == 40 ? 1.0f : 2.0f;
        EXPECT_EQ(o.timepos, expected) << o.x;
        // The voice tag is the stem byte plus one: 1 for the upper part, 2 for the lower.
        EXPECT_EQ(o.note.voicetag, o.note.s + 1);
    }
}

TEST_F(Timing, RestsTakeThePartOppositeTheNotes)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &n = addnote(st, 30, -4);
    // Neither of the two part values, so the 1 expected below has to be written by the call.
    n.note.s = 3;
    Tobjectrecord &r = addnote(st, 30, 4);
    r.note.rest = true;
    // y grows downwards, so a smaller y is higher on the page.
    r.y = st.sy - 16; // above the note
    EXPECT_EQ(assignrestvoices(score, 1), 1);
    EXPECT_EQ(st.objects[2].note.s, 0);
    EXPECT_EQ(st.objects[1].note.s, 1);
}

// Same vertical position: the hairpins above the stave line go to their
// mean y and those at or below it to theirs, by integer division.
TEST_F(Timing, UniformHairpinsAlignAboveAndBelowApart)
{
    Tstaverecord &st = addstave();
    for (const auto &[x, dy] : {std::pair{120, 40}, {150, 50}, {160, -20}, {190, -31}}) {
        Tobjectrecord &h = add(st, okhairpin, x, st.sy + dy);
        h.hairpin.hwid = 30;
    }
    // A negative size comes out as half its magnitude, rounded down: -13 gives 6 here, and -9
    // gives 4 in BarTools.
    EXPECT_EQ(uniformhairpins(st, -13, true), 4);
    for (int i = 1; i <= st.nobj; ++i) {
        const Tobjectrecord &h = st.objects[i];
        EXPECT_EQ(h.hairpin.high, 6);
        // The mean is taken of whole y values, not offsets. With sy at 100 the upper pair gives
        // 149 / 2 = 74, while halving -51 first would give 75.
        EXPECT_EQ(h.y, h.x >= 160 ? (2 * st.sy - 51) / 2 : st.sy + 45) << h.x;
    }
}

TEST_F(Timing, BarTools)
{
    Tstaverecord &st = addstave();
    barline(st, 100);
    barline(st, 200);
    numberbarlines(score, 1);
    // A position takes the number of the first barline at or to the right of it, and 0 when it
    // lies past the last one.
    EXPECT_EQ(barnumberat(score, 1, 200), 2);
    EXPECT_EQ(barnumberat(score, 1, 150), 2);
    EXPECT_EQ(barnumberat(score, 1, 201), 0);

    Tobjectrecord &h1 = add(st, okhairpin, 120, st.sy + 40);
    h1.hairpin.hwid = 30;
    Tobjectrecord &h2 = add(st, okhairpin, 150, st.sy + 50);
    h2.hairpin.hwid = -1; // degenerate
    // The degenerate hairpin still counts here and pulls the mean to 45, so this has to run before
    // deletedegenerateobjects removes it.
    EXPECT_EQ(uniformhairpins(st, -9, true), 2);
    EXPECT_EQ(st.objects[3].hairpin.high, 4);
    EXPECT_EQ(st.objects[3].y, st.sy + 45);

    Tobjectrecord &l1 = add(st, okline, 100, st.sy);
    // A line drawn leftwards is turned round: it starts at 100 - 40 = 60 and runs 40 to the right,
    // covering the same stretch.
    l1.line.relx = -40;
    Tobjectrecord &l2 = add(st, okline, 300, st.sy);
    l2.line.rely = 5; // only vertical: stays
    EXPECT_EQ(normaliselines(score, session, 1, 1), 1);
    EXPECT_EQ(deletedegenerateobjects(score, session, 1, 1), 1);
    int hairpins = 0, lines = 0;
    for (int i = 1; i <= st.nobj; ++i) {
        hairpins += st.objects[i].typ == okhairpin;
        if (st.objects[i].typ == okline && st.objects[i].line.rely == 0) {
            EXPECT_EQ(st.objects[i].x, 60);
            EXPECT_EQ(st.objects[i].line.relx, 40);
        }
        lines += st.objects[i].typ == okline;
    }
    EXPECT_EQ(hairpins, 1);
    EXPECT_EQ(lines, 2);
}

TEST_F(Timing, EmptyBarsGetFullBarRests)
{
    Tstaverecord &st = addstave();
    timesig(st, 20, 4, 4);
    crotchets(st, 30, 4);
    barline(st, 80);
    Tobjectrecord &rest = addnote(st, 120, 0); // a bar of only a crotchet rest
    rest.note.rest = true;
    barline(st, 180);
    barline(st, 280); // an empty bar
    compactstave(score, session, 1, false);
    // Filling changes the stave, so the second call needs this copy to start from the same bars.
    Tstaverecord keep = st;
    EXPECT_EQ(fillemptybarswithrests(score, session, 1, 1, true), 1) << "with temporary the rest counts as contents";
    st = keep;
    int32_t removed = 0;
    EXPECT_EQ(fillemptybars(score, session, 1, 1, false, removed), 2);
    EXPECT_EQ(removed, 1);
    int full = 0;
    for (int i = 1; i <= st.nobj; ++i)
        if (st.objects[i].typ == oknote && st.objects[i].note.rest) {
            EXPECT_EQ(st.objects[i].note.d, score.scoreoptions.fullbarrest);
            // Each rest stands midway between its barlines: 80 and 180 give 130, 180 and 280 give
            // 230.
            EXPECT_TRUE(st.objects[i].x == 130 || st.objects[i].x == 230) << st.objects[i].x;
            ++full;
        }
    EXPECT_EQ(full, 2);
}

// Voice over piano: only undotted rests of the full-bar length go, on every
// stave of the range, and the records stay in place until compaction.
TEST_F(Timing, FullBarRestsDeletedOnEveryStave)
{
    Tstaverecord &voice = addstave(true);
    Tstaverecord &piano = addstave();
    const uint8_t full = score.scoreoptions.fullbarrest;
    struct Rest {
        Tstaverecord &st;
        int x;
        uint8_t d, dots;
        bool goes;
    };
    const Rest rests[] = {
        {voice, 50, full, 0, true},
        {voice, 150, full, 1, false},     // dotted: not a full-bar rest
        {voice, 250, 3, 0, false},        // a crotchet rest
        {piano, 50, full, 0, true},
    };
    for (const Rest &r : rests) {
        Tobjectrecord &o = addnote(r.st, r.x, 0, r.d);
        o.note.rest = true;
        o.note.dots = r.dots;
    }
    addnote(piano, 150, 0, full);             // a note of that length stays
    EXPECT_EQ(deletefullbarrests(score, 1, 2), 2);
    // Deleted rests only change type to oknothing, so the count stays at 3 and voice record i + 1
    // still matches row i of the table.
    EXPECT_EQ(voice.nobj, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(voice.objects[i + 1].typ == oknothing, rests[i].goes) << i;
    EXPECT_EQ(piano.objects[1].typ, oknothing);
    EXPECT_EQ(piano.objects[2].typ, oknote);
}

} // namespace
