/*
 * Checks the steps that turn old systems into new ones, first alone and then joined. Bars are
 * collected from the score into a numbered list, an assignment at some density gives each bar the
 * first stave of its new system, and a build then copies the bars in order onto new staves,
 * renumbering the links between objects as they land in other slots. The list carries both the old
 * place of a bar and its new one from step to step. The first fixture tries single steps on
 * hand-made bars and staves; the second is mainly for the build over whole small scores.
 */
#include "layout/reflowlib.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "services/rounding.h"
#include "../model/scorebuilder.h"

#include <cstring>
#include <memory>
#include <random>

namespace {

using namespace sv;

class Reflowlib : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
    }
    // Bars are numbered from 1; entry 0 is there from construction, which is why the helper pushes
    // count entries and the tests read up to all.bars[count].
    Treflowbars all;
    // Bars of equal ink and weight, as the collector would give them.
    void bars(int count, int32_t ink, int8_t weight, int32_t systems, int32_t perstave = 1)
    {
        all = Treflowbars{};
        for (int i = 1; i <= count; ++i) {
            Tbarinfo b;
            // Bars lie end to end: bar 1 covers 100 to 199, bar 2 covers 200 to 299.
            b.barstart = 100 + (i - 1) * 100;
            b.barend = b.barstart + 99;
            b.inkwidth = ink;
            b.weight = weight;
            b.sourcestave = 1;
            all.bars.push_back(b);
        }
        all.count = count;
        // The count of the old systems. With 1 the assignment also evens out the systems, so tests
        // of the plain greedy packing pass 2 or more.
        all.systemcount = systems;
        all.stavespersystem = perstave;
    }
};

TEST_F(Reflowlib, SchemeTexts)
{
    // The ampersand goes before the last digit, so a one-digit count starts with it.
    EXPECT_EQ(systemcounttext(12), "1&2");
    EXPECT_EQ(systemcounttext(5), "&5");
    EXPECT_EQ(schemetext({0.45, 12}, false), "45% (1&2 systems)");
    EXPECT_EQ(schemetext({0.45, 12}, true), "45% (1&2 systems) [*]");
}

TEST_F(Reflowlib, TwentySchemesThinToFourteen)
{
    std::vector<Tcompressionscheme> schemes;
    for (int i = 1; i <= 20; ++i) schemes.push_back({i / 100.0, i});
    int32_t current = 2;   // scheme 3
    thinschemes(schemes, current);
    std::vector<int32_t> left;
    for (const auto &s : schemes) left.push_back(s.systems);
    // First pass deletes 17, 13, 9; the second, of the 17 left, deletes the
    // then 17th, 13th and 9th (old 20, 15 and 10).
    EXPECT_EQ(left, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 16, 18, 19}));
    EXPECT_EQ(schemes[current].systems, 3);

    // Sixteen schemes are few enough to be left alone, and -1, for no current scheme, is accepted.
    std::vector<Tcompressionscheme> few(16);
    int32_t none = -1;
    thinschemes(few, none);
    EXPECT_EQ(few.size(), 16u);
}

TEST_F(Reflowlib, GreedyAssignmentByWidthAndWeight)
{
    bars(10, 50, 10, 2, 3);
    // Width 100 per bar at density 0.5: three bars fill 300.
    EXPECT_EQ(assignbarstosystems(all, 300, 300, 0.5), 4);
    // Targets are staves, not systems: with three staves each, system n starts at stave 1 + 3 x (n
    // - 1), so the fourth starts at 10.
    const uint16_t targets[] = {0, 1, 1, 1, 4, 4, 4, 7, 7, 7, 10};
    for (int b = 1; b <= 10; ++b) EXPECT_EQ(all.bars[b].targetstave, targets[b]) << b;
    // Heavy bars: 5 + 2 x 120 fits in 250, a third does not, whatever the width.
    bars(5, 10, 120, 2);
    EXPECT_EQ(assignbarstosystems(all, 100000, 100000, 0.5), 3);
    EXPECT_EQ(all.bars[3].targetstave, 2);
    // A bar wider than the line still takes a system of its own, not an empty one before it.
    bars(2, 500, 1, 2);
    EXPECT_EQ(assignbarstosystems(all, 300, 300, 0.5), 2);
    EXPECT_EQ(all.bars[1].targetstave, 1);
}

TEST_F(Reflowlib, OneSystemSpreadsEvenly)
{
    bars(6, 30, 1, 1);
    all.bars[6].inkwidth = 100;
    // Greedy at width 250 packs 1..4, 5, 6; spread evenly by the ink's
    // running sums (breaks nearest 83, 167, 250) gives 1..3, 4..5, 6.
    EXPECT_EQ(assignbarstosystems(all, 250, 250, 0.5), 3);
    // The running sums are 30, 60, 90, 120, 150 and 250: 90 is nearest to 83 and 150 nearest to
    // 167, so the breaks fall after bars 3 and 5.
    const uint16_t targets[] = {0, 1, 1, 1, 2, 2, 3};
    for (int b = 1; b <= 6; ++b) EXPECT_EQ(all.bars[b].targetstave, targets[b]) << b;
}

TEST_F(Reflowlib, SchemesFromCollectedBars)
{
    Tstaverecord &a = addstave();
    for (int bar = 0; bar < 8; ++bar) {
        addnote(a, 40 + bar * 110, 0);
        addnote(a, 80 + bar * 110, 2);
        add(a, okbarline, 120 + bar * 110, a.sy);
    }
    Tstaverecord &b = addstave();
    for (int bar = 0; bar < 4; ++bar) {
        addnote(b, 40 + bar * 200, 0);
        add(b, okbarline, 200 + bar * 200, b.sy);
    }
    all = collectscorebars(score, session);
    EXPECT_EQ(all.count, 12);
    EXPECT_EQ(all.systemcount, 2);
    EXPECT_EQ(all.bars[9].sourcestave, 2);
    // Each barline carries "free/full".
    const Tobjectrecord &line = a.objects[3];
    // sypar holds a length byte followed by that many characters, so the text is built with an
    // explicit length.
    const std::string label(reinterpret_cast<const char *>(&line.sypar[1]), size_t(line.sypar[0]));
    EXPECT_EQ(label, std::to_string(all.bars[1].freewidth) + "/" +
                         std::to_string(all.bars[1].freewidth + all.bars[1].inkwidth));

    std::vector<std::string> texts;
    std::vector<Tcompressionscheme> schemes;
    int32_t w1 = 0, w2 = 0;
    const int32_t current = findcompressionschemes(score, all, a.maxx, 400, texts, w1, w2, schemes);
    ASSERT_GE(schemes.size(), 2u);
    EXPECT_LE(schemes.size(), 16u);
    EXPECT_EQ(texts.size(), schemes.size());
    for (std::size_t i = 1; i < schemes.size(); ++i) {
        EXPECT_GT(schemes[i].density, schemes[i - 1].density);
        EXPECT_NE(schemes[i].systems, schemes[i - 1].systems);
    }
    // No scheme need give the old count of 2; current is then -1 and there is nothing to compare.
    if (current >= 0) {
        EXPECT_EQ(schemes[current].systems, 2);
        EXPECT_NE(texts[current].find(" [*]"), std::string::npos);
    }
    // The first system ends at the further of its maxx and its last barline, 120 + 7 x 110 = 890.
    // That end shifts by the new right end less the old, 400 - a.maxx, and the first bar's start
    // comes off.
    EXPECT_EQ(w1, std::max<int32_t>(a.maxx, 120 + 7 * 110) + 400 - a.maxx - all.bars[1].barstart);
    // The second system's last barline is at 200 + 3 x 200 = 800; it gets the same shift and loses
    // the start of bar 9.
    EXPECT_EQ(w2, 800 + 400 - a.maxx - all.bars[9].barstart);
    // Denser schemes give fewer systems.
    EXPECT_GT(schemes.front().systems, schemes.back().systems);
}

// The schemes are those of trying every density 0.001 apart (as summed)
// and keeping, once per percent, the first density whose system count
// differs from the one before: scores of few bars (long flat stretches, a
// widened window), many bars (a new count at almost every step), heavy bars
// and bars of negative weight.
TEST_F(Reflowlib, SchemesAreThoseOfEveryDensityTried)
{
    // The slow reference that the real search is held to. Each try assigns the bars in all afresh,
    // so their targets mean nothing afterwards.
    const auto tryevery = [this](int32_t w1, int32_t w2, double lo, double hi, int32_t &current) {
        std::vector<Tcompressionscheme> schemes;
        // A pass that finds fewer than four schemes is repeated over a window wider by 0.05 at
        // each end, as 0.30 to 0.75 becomes 0.25 to 0.80. The widening stops once the lower end is
        // at 0.10 or less or the upper is above 0.90.
        for (bool firstpass = true;; firstpass = false) {
            if (!firstpass) {
                lo -= 0.05;
                hi += 0.05;
            }
            schemes.clear();
            current = -1;
            int32_t previous = 0;
            // The run-up of 0.05 below the window only settles previous: nothing is kept until t
            // reaches lo - 0.001, so the first density kept is a real change and not the jump from
            // 0.
            double t = lo - 0.05;
            int32_t lastpercent = roundeven32(t * 100 - 1);
            while (t <= hi + 0.011) {
                const int32_t g = assignbarstosystems(all, w1, w2, t);
                const int32_t percent = roundeven32(t * 100);
                // previous moves on at each step, kept or not. A change of count inside a percent
                // already used is therefore lost, not put off to the next percent.
                if (g != previous && percent != lastpercent && t >= lo - 0.001 && schemes.size() < 100) {
                    schemes.push_back({t, g});
                    if (g == all.systemcount) current = int32_t(schemes.size()) - 1;
                    lastpercent = percent;
                }
                // Summed, not multiplied out: the densities are compared exactly below, so the
                // rounding errors of the sum belong to the result.
                t += 0.001;
                previous = g;
            }
            if (!(lo > 0.10 && hi <= 0.90 && schemes.size() < 4)) break;
        }
        thinschemes(schemes, current);
        return schemes;
    };
    // A fixed seed and a plain remainder give the same bars in every run and with every library,
    // which the standard distributions would not promise.
    std::mt19937 random(74);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    // A drawn value runs from its start to start + spread - 1, so the first case has inks of 50 to
    // 249.
    const struct {
        int bars, inkfrom, inkspread, weightfrom, weightspread;
        double upper, lower;
    } cases[] = {
        {5, 50, 200, 0, 20, 0.75, 0.30},      // few bars: flat stretches, the window widens
        {300, 20, 80, 0, 30, 0.75, 0.30},     // a new count at almost every step
        {60, 10, 40, 60, 80, 0.75, 0.30},     // weight rather than width breaks
        {40, 0, 120, -40, 90, 0.75, 0.30},    // negative weights
        {80, 0, 60, 0, 10, 0.55, 0.50},       // a narrow window
    };
    for (const auto &c : cases)
        for (int trial = 0; trial < 4; ++trial) {
            bars(c.bars, 0, 0, 1 + pick(30));
            for (int b = 1; b <= c.bars; ++b) {
                Tbarinfo &bar = all.bars[std::size_t(b)];
                bar.inkwidth = c.inkfrom + pick(c.inkspread);
                bar.weight = int8_t(c.weightfrom + pick(c.weightspread));
                // The later bars from a second old system of another width.
                if (trial % 2 && b > c.bars / 3) {
                    // With 60 bars, bars 21 to 60 move to stave 2, bar 21 at 150 to 239. The later
                    // systems can then be given another width than the first.
                    bar.sourcestave = 2;
                    bar.barstart = 60 + (b - c.bars / 3) * 90;
                    bar.barend = bar.barstart + 89;
                }
            }
            std::vector<std::string> texts;
            std::vector<Tcompressionscheme> schemes;
            int32_t w1 = 0, w2 = 0;
            const int32_t current =
                findcompressionschemes(score, all, 0, 300 + pick(900), texts, w1, w2, schemes, c.upper, c.lower);
            int32_t expectedcurrent = -1;
            // Runs second because it needs the w1 and w2 that the search has just worked out. Mind
            // the order of the limits: lower first here, upper first in the search.
            const std::vector<Tcompressionscheme> expected = tryevery(w1, w2, c.lower, c.upper, expectedcurrent);
            ASSERT_EQ(schemes.size(), expected.size()) << c.bars << " bars, trial " << trial;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(schemes[i].density, expected[i].density) << c.bars << " bars, trial " << trial << ", " << i;
                EXPECT_EQ(schemes[i].systems, expected[i].systems) << c.bars << " bars, trial " << trial << ", " << i;
            }
            EXPECT_EQ(current, expectedcurrent) << c.bars << " bars, trial " << trial;
            EXPECT_EQ(texts.size(), schemes.size());
        }
}

// Inks repeated and distinct, weights of both signs, a first system
// narrower than the others and a bar too wide for any line, at two densities.
TEST_F(Reflowlib, GreedyAssignmentWithANarrowerFirstSystem)
{
    const struct {
        int32_t ink;
        int8_t weight;
    } table[] = {{60, 10}, {40, -3}, {60, 40},  {350, 2}, {20, 100}, {40, 90},
                 {60, 120}, {0, 5},  {130, 60}, {40, 10}, {20, 120}, {60, 3}};
    const struct {
        double density;
        int32_t systems;
        uint16_t targets[12];
    } cases[] = {
        // Widths twice the ink; bar 7 is the one too heavy, bar 11 fits the width exactly.
        {0.5, 6, {1, 1, 2, 3, 4, 4, 5, 5, 5, 5, 6, 6}},
        // 350 / 0.8 rounds to 438, too wide for what the first system has left.
        {0.8, 4, {1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4}},
    };
    for (const auto &c : cases) {
        bars(int(std::size(table)), 0, 0, 3);
        for (std::size_t i = 0; i < std::size(table); ++i) {
            all.bars[i + 1].inkwidth = table[i].ink;
            all.bars[i + 1].weight = table[i].weight;
        }
        EXPECT_EQ(assignbarstosystems(all, 300, 500, c.density), c.systems) << c.density;
        for (std::size_t b = 1; b <= std::size(table); ++b)
            EXPECT_EQ(all.bars[b].targetstave, c.targets[b - 1]) << c.density << " bar " << b;
    }
}

TEST_F(Reflowlib, ShapeChecksRefuseBeforeAnyChange)
{
    Tstaverecord &a = addstave(true);
    addstave();
    Tstaverecord &c = addstave();
    add(a, okbarline, 500, a.sy);
    add(c, okbarline, 500, c.sy);
    EXPECT_FALSE(reflowshapechecks(score, 1, 3));
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text, "I cannot reflow in this case. All the systems must contain the same number of staves.");
    EXPECT_EQ(links.messages[0].heading, "Preparing to Reflow");
    EXPECT_EQ(a.nobj, 1);

    // The second half starts from a new score, so a and c are not used below, and stave 0 is made
    // again before others are added.
    resetscore(doc, session);
    createstavezero(score);
    links.messages.clear();
    Tstaverecord &d = addstave();
    add(d, okbarline, 500, d.sy);
    add(d, okclef, 1010, d.sy);
    EXPECT_FALSE(reflowshapechecks(score, 1, 1));
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text, "There is an illegal clef off the right of stave 1. You will need to fix this to proceed.");
    // At 900 the clef is still right of the barline at 500, so the barline is not the limit that
    // the check uses.
    d.objects[2].x = 900;
    EXPECT_TRUE(reflowshapechecks(score, 1, 1));
}

TEST_F(Reflowlib, CutTiesRelinkWithinAStave)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &n1 = addnote(a, 100, 2);
    Tobjectrecord &n2 = addnote(a, 200, 0);
    Tobjectrecord &n3 = addnote(a, 300, 2);
    Tobjectrecord &n4 = addnote(a, 400, 4);
    n1.note.t_rt = tieacrosssystem;
    n3.note.t_lf = tieacrosssystem;
    n4.note.t_lf = tieacrosssystem;   // its partner went to another system
    (void)n2;
    // A cut tie holds tieacrosssystem in place of a slot number. The first and third notes are
    // paired because both have pitch 2, past the note of another pitch between them; the fourth
    // finds no partner and keeps its mark.
    relinkcutties(a);
    EXPECT_EQ(n1.note.t_rt, 3);
    EXPECT_EQ(n3.note.t_lf, 1);
    EXPECT_EQ(n4.note.t_lf, tieacrosssystem);
}

TEST_F(Reflowlib, ImmobileObjectsGoBackWithTheirChains)
{
    Tstaverecord &old = addstave();
    Tstaverecord &fresh = addstave();
    addnote(old, 100, 0);
    Tobjectrecord &head = add(old, okfulltext, 300, old.sy + 40);
    head.gaset |= gaimmobile;
    head.ftext.flink = 4;
    addnote(old, 200, 0);
    Tobjectrecord &piece = add(old, okfulltext, 0, old.sy + 40);
    piece.ftext.fatt = tacontinuation;
    piece.gaset |= gaimmobile;
    addnote(fresh, 100, 0);
    // The two texts go after the note on the fresh stave, into slots 2 and 3, and the link 4
    // becomes 3. On the old stave their slots are emptied but not closed up, so the note stays in
    // 3.
    EXPECT_EQ(restoreimmobileobjects(old, fresh), 2);
    ASSERT_EQ(fresh.nobj, 3);
    EXPECT_EQ(fresh.objects[2].typ, okfulltext);
    EXPECT_EQ(fresh.objects[2].y, fresh.sy + 40);
    EXPECT_EQ(fresh.objects[2].ftext.flink, 3);
    EXPECT_EQ(fresh.objects[3].ftext.flink, 0);
    EXPECT_EQ(old.objects[2].typ, oknothing);
    EXPECT_EQ(old.objects[4].typ, oknothing);
    EXPECT_EQ(old.objects[3].typ, oknote);
}

TEST_F(Reflowlib, RunCopiedWithLinksRenumbered)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    Tobjectrecord &clef = add(a, okclef, 150, a.sy);        // 1
    clef.clef.clef = 2;
    Tobjectrecord &n1 = addnote(a, 200, 0);                 // 2
    Tobjectrecord &n2 = addnote(a, 250, 0);                 // 3
    Tobjectrecord &n3 = addnote(a, 300, 1);                 // 4: not taken
    n1.note.t_rt = 3;
    n2.note.t_lf = 2;
    n2.note.t_rt = 4;
    n3.note.t_lf = 3;
    n2.note.b_rt = 4;
    n2.note.fbx = 260;
    n2.note.fby = a.sy - 30;
    Tobjectrecord &head = add(b, oktext, 220, b.sy + 30);   // 1
    head.text.link = 2;
    add(b, oktext, 220, b.sy + 30).text.tatt = tacontinuation;  // 2

    Tstaverecord t1, t2;
    initstaverecord(t1);
    initstaverecord(t2);
    t1.sy = 1000;
    t2.sy = 1100;
    // The clef already in slot 1 pushes the copies along, so slots 1, 2 and 3 of the source become
    // 2, 3 and 4.
    Tobjectrecord &present = t1.objects[++t1.nobj];
    initobjectkind(present, okclef);
    // Indexed by stave within the system from 1, so two staves need three entries. A clef met in
    // the run replaces the carried one, as the check on clefs[1] shows.
    Tclefarray clefs(3);
    std::vector<int32_t> keys(3, 0);
    copyrunobjects(score, 1, {{1, 2, 3}, {1, 2}}, {&t1, &t2}, 40, clefs, keys);

    ASSERT_EQ(t1.nobj, 4);
    EXPECT_EQ(clefs[1].clef, 2);
    const Tnotedata &c1 = t1.objects[3].note, &c2 = t1.objects[4].note;
    EXPECT_EQ(t1.objects[3].x, 240);
    EXPECT_EQ(t1.objects[3].y, 1000);
    EXPECT_EQ(c1.t_rt, 4);
    EXPECT_EQ(c2.t_lf, 3);
    EXPECT_EQ(c2.t_rt, tieacrosssystem);   // its partner stayed behind
    // A tie to a note left behind keeps the across-system mark, but a b_rt link to it is dropped
    // to 0.
    EXPECT_EQ(c2.b_rt, 0);
    EXPECT_EQ(c2.fbx, 300);
    EXPECT_EQ(c2.fby, 1000 - 30);
    ASSERT_EQ(t2.nobj, 2);
    EXPECT_EQ(t2.objects[1].text.link, 2);
    EXPECT_EQ(t2.objects[1].x, 260);
    // A continuation gets x 0 whatever it had, here 220; only the chain's head is moved by 40.
    EXPECT_EQ(t2.objects[2].x, 0);
    EXPECT_EQ(t2.objects[2].y, 1130);
    // The source staves are untouched.
    EXPECT_EQ(n2.note.t_rt, 4);
}

} // namespace

namespace {

using namespace sv;

// The tests that build staves set targetstave by hand, so the packing by width and weight plays no
// part in what they expect.
class Reflowbuild : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        score.scoreoptions.platewidth = 1000;
    }
    Treflowbars all;
    void opening(Tstaverecord &st, bool time)
    {
        Tobjectrecord &c = add(st, okclef, 20, st.sy);
        c.clef.clef = 1;
        Tobjectrecord &k = add(st, okkeysig, 45, st.sy);
        k.keysig.ks = 2;
        if (time) {
            Tobjectrecord &t = add(st, oktimesig, 70, st.sy);
            t.timesig.top = 3;
            t.timesig.bot = 4;
        }
    }
    static std::vector<int> pitches(const Tstaverecord &r, int &barlines)
    {
        std::vector<int> p;
        barlines = 0;
        for (int i = 1; i <= r.nobj; ++i) {
            if (r.objects[i].typ == oknote) p.push_back(r.objects[i].note.p);
            barlines += r.objects[i].typ == okbarline;
        }
        return p;
    }
    // Slots start at 1, so 0 can stand for no such object.
    static int find(const Tstaverecord &r, uint8_t kind)
    {
        for (int i = 1; i <= r.nobj; ++i)
            if (r.objects[i].typ == kind) return i;
        return 0;
    }
};

TEST_F(Reflowbuild, BarsMoveIntoNewSystemsInOrder)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    opening(a, true);
    Tobjectrecord &n1 = addnote(a, 100, 0);   // 4
    add(a, okbarline, 200, a.sy);
    Tobjectrecord &n2 = addnote(a, 250, 0);   // 6
    add(a, okbarline, 400, a.sy);
    n1.note.t_rt = 6;
    n2.note.t_lf = 4;
    opening(b, false);
    addnote(b, 100, 2);
    add(b, okbarline, 200, b.sy);
    addnote(b, 250, 3);
    add(b, okbarline, 400, b.sy);

    all = collectscorebars(score, session);
    ASSERT_EQ(all.count, 4);
    // Bars 1 to 3, the third from the old stave b, go to the first system and bar 4 to the second.
    const uint16_t targets[] = {0, 1, 1, 1, 2};
    for (int m = 1; m <= 4; ++m) all.bars[m].targetstave = targets[m];
    const auto build = std::make_unique<Treflowbuild>();
    all.stavespersystem = 1;
    all.leftend = 10;
    beginreflowbuild(*build, all);
    startnewsystem(score, *build, 1);
    for (int m = 1; m <= all.count; ++m) placebar(score, *build, all, m);
    // Bar 0 goes last and brings no barline: the new staves end up with 3 + 1, those of bars 1 to
    // 4.
    placebar(score, *build, all, 0);

    ASSERT_EQ(build->count, 2);
    const Tstaverecord &x = build->staves[1], &y = build->staves[2];
    int bars1 = 0, bars2 = 0;
    EXPECT_EQ(pitches(x, bars1), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(bars1, 3);
    EXPECT_EQ(pitches(y, bars2), std::vector<int>{3});
    EXPECT_EQ(bars2, 1);
    // Each system opens with the carried clef and key; only the first with the time.
    for (const Tstaverecord *r : {&x, &y}) {
        ASSERT_GT(find(*r, okclef), 0);
        EXPECT_EQ(r->objects[find(*r, okclef)].clef.clef, 1);
        ASSERT_GT(find(*r, okkeysig), 0);
        EXPECT_EQ(r->objects[find(*r, okkeysig)].keysig.ks, 2);
    }
    int clefs = 0;
    for (int i = 1; i <= x.nobj; ++i) clefs += x.objects[i].typ == okclef;
    EXPECT_EQ(clefs, 1) << "the old openings are not copied with the bars";
    EXPECT_GT(find(x, oktimesig), 0);
    EXPECT_EQ(find(y, oktimesig), 0);
    EXPECT_EQ(y.sy, x.sy + 100);
    EXPECT_EQ(y.minx, 10);
    // x order is kept, and the bar from the second old system follows on.
    int32_t previous = -1;
    for (int i = 1; i <= x.nobj; ++i) {
        EXPECT_GT(x.objects[i].x, previous) << i;
        previous = x.objects[i].x;
    }
    // The tie inside the first system is renumbered onto the new stave.
    int first = 0, second = 0;
    for (int i = 1; i <= x.nobj; ++i)
        if (x.objects[i].typ == oknote && x.objects[i].note.p == 0) (first ? second : first) = i;
    ASSERT_GT(second, 0);
    EXPECT_EQ(x.objects[first].note.t_rt, second);
    EXPECT_EQ(x.objects[second].note.t_lf, first);
    // The old staves are untouched: the rebuild works on copies.
    EXPECT_EQ(a.nobj, 7);
    EXPECT_EQ(b.nobj, 6);
}

// Three new systems of two staves from two old ones: the first new system
// fuller than the second, whose staves are built in the storage the first
// gave back, and a tie cut by the old break joined again inside the second,
// which is finished when the third begins.
TEST_F(Reflowbuild, SystemsBuiltInReusedStorageStartClean)
{
    Tstaverecord *old[5] = {};
    for (int s = 1; s <= 4; ++s) old[s] = &addstave(s % 2 == 1);
    // Pitch 10 x bar + 1 x stave + note: each note says where it came from.
    Tobjectrecord *cut[5] = {};
    for (int s = 1; s <= 4; ++s) {
        Tstaverecord &st = *old[s];
        const int system = (s + 1) / 2;
        opening(st, system == 1);
        for (int bar = 1; bar <= 3; ++bar) {
            const int global = bar + (system - 1) * 3;
            const int notes = global <= 2 ? 4 : 1;
            for (int j = 0; j < notes; ++j) {
                // In bar 2 on stave 1 the last note gets 20 + 1 + 3 = 24.
                Tobjectrecord &o = addnote(st, 100 + (bar - 1) * 200 + j * 30, global * 10 + s + j);
                if ((global == 3 || global == 4) && j == 0) cut[s] = &o;
            }
            add(st, okbarline, 90 + bar * 200, st.sy);
        }
    }
    // Both staves of the old first system end on notes tied over the break
    // at the same place as the second system's first notes.
    for (int s = 1; s <= 2; ++s) {
        // The notes on the two sides of the break get the same value, 61 on staves 1 and 3 and 62
        // on staves 2 and 4, since a cut tie is joined again by pitch.
        cut[s]->note.p = 60 + s;
        cut[s + 2]->note.p = 60 + s;
        cut[s]->note.t_rt = tieacrosssystem;
        cut[s + 2]->note.t_lf = tieacrosssystem;
    }

    all = collectscorebars(score, session);
    ASSERT_EQ(all.count, 6);
    const uint16_t targets[] = {0, 1, 1, 3, 3, 5, 5};
    for (int m = 1; m <= 6; ++m) all.bars[m].targetstave = targets[m];
    const auto build = std::make_unique<Treflowbuild>();
    all.stavespersystem = 2;
    all.leftend = 10;
    beginreflowbuild(*build, all);
    startnewsystem(score, *build, 1);
    for (int m = 1; m <= all.count; ++m) placebar(score, *build, all, m);
    placebar(score, *build, all, 0);
    ASSERT_EQ(build->count, 6);
    EXPECT_EQ(build->finished, 4) << "the systems before the last are done as the next begins";
    // Nothing begins after the last system, so it has to be finished by a call of its own.
    finishnewstaves(*build);
    EXPECT_EQ(build->finished, 6);

    // Entry 0 is unused. Staves 5 and 6 hold bars 5 and 6 of the old staves 3 and 4, hence 53 and
    // 63, 54 and 64.
    const std::vector<int> expected[7] = {
        {},
        {11, 12, 13, 14, 21, 22, 23, 24},
        {12, 13, 14, 15, 22, 23, 24, 25},
        {61, 61},
        {62, 62},
        {53, 63},
        {54, 64},
    };
    for (int s = 1; s <= 6; ++s) {
        const Tstaverecord &r = build->staves[std::size_t(s)];
        int barlines = 0;
        EXPECT_EQ(pitches(r, barlines), expected[s]) << "stave " << s;
        EXPECT_EQ(barlines, 2) << "stave " << s;
        // Slots past nobj must match a cleared slot byte for byte; anything left from the fuller
        // stave built there before would show here.
        for (int k = r.nobj + 1; k < objectslots; ++k)
            ASSERT_EQ(std::memcmp(&r.objects[k], &Tobjectslots::cleared(k), sizeof(Tobjectrecord)), 0)
                << "stave " << s << " slot " << k << " of " << int(r.nobj);
    }
    for (int s = 3; s <= 4; ++s) {
        const Tstaverecord &r = build->staves[std::size_t(s)];
        int from = 0, to = 0;
        for (int i = 1; i <= r.nobj; ++i)
            if (r.objects[i].typ == oknote) (from ? to : from) = i;
        ASSERT_GT(to, 0);
        EXPECT_EQ(r.objects[from].note.t_rt, to) << "stave " << s;
        EXPECT_EQ(r.objects[to].note.t_lf, from) << "stave " << s;
    }
}

// Where each object counts for its bar is where its reference point lies,
// found without measuring a text's height: every kind, texts of both kinds
// with and without a melisma, lines and drawings of every shape.
TEST_F(Reflowbuild, BarCountingPlacesAreTheReferencePoints)
{
    Tstaverecord &st = addstave();
    add(st, okclef, 20, st.sy);
    add(st, okkeysig, 45, st.sy).keysig.ks = -3;
    add(st, oktimesig, 70, st.sy);
    add(st, okaccidental, 90, st.sy).sy = 3;
    addnote(st, 100, 2).note.headx = 107;
    addnote(st, 130, 2).note.rest = true;
    for (int relx : {0, 7, -9, 30}) add(st, okline, 150, st.sy).line.relx = int16_t(relx);
    for (int sy : {1, 12, 40}) add(st, oksymbol, 170, st.sy - 20).sy = uint8_t(sy);
    add(st, okarpeggiando, 180, st.sy).arpeggio.ntw = 4;
    for (uint8_t kind : {oktext, okheadertext, okfootertext}) add(st, kind, 200, st.sy + 30).text.text = "cresc.";
    Tobjectrecord &words = add(st, okfulltext, 230, st.sy + 40);
    words.ftext.fstr = "A longer line of words";
    Tobjectrecord &melisma = add(st, okfulltext, 260, st.sy + 40);
    melisma.ftext.fstr = "la";
    melisma.ftext.fmel = 40;
    for (int dtyp = 0; dtyp <= 5; ++dtyp) {
        Tobjectrecord &d = add(st, okdrawobject, 300, st.sy);
        d.draw.dtyp = uint8_t(dtyp);
        d.draw.p1x = int16_t(-13 + 9 * dtyp);
        d.draw.p1y = 5;
    }
    add(st, okhairpin, 330, st.sy + 20);
    add(st, okbarline, 400, st.sy);

    bool measured = false;
    for (int k = 1; k <= st.nobj; ++k) {
        const Tobjectrecord &o = st.objects[k];
        const bool sign = o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig;
        Tpagepoint p{o.x, o.y};
        if (o.typ != okaccidental && !sign) objectreferencepoint(score, 1, k, p);
        // An accidental counts 3 left of its x, here 87, and clef, key and time signature at their
        // own x; the other kinds are held to the reference point.
        const int32_t expected = o.typ == okaccidental ? o.x - 3 : sign ? o.x : p.x;
        EXPECT_EQ(barcountingx(score, 1, k), expected) << "object " << k << " kind " << int(o.typ);
        // Only the words without a melisma qualify. Their place must lie right of x, or the text
        // had no width and the comparison proved little.
        if (o.typ == okfulltext && o.ftext.fmel == 0) measured = expected > o.x;
    }
    EXPECT_TRUE(measured) << "the words were measured";
}

TEST_F(Reflowbuild, SpacingLevelByDensity)
{
    // A limit belongs to the range above it: 0.5 already gives 1 and 0.55 already gives 0.
    const std::pair<double, int> cases[] = {{0.3, 2}, {0.499, 2}, {0.5, 1}, {0.549, 1}, {0.55, 0}, {0.9, 0}};
    for (auto [t, level] : cases) EXPECT_EQ(spacinglevelfordensity(t), level) << t;
}

} // namespace

namespace {

using namespace sv;

TEST_F(Reflowbuild, TwoSystemsRebuiltAsOneKeepTheMusic)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    opening(a, true);
    addnote(a, 100, 1);
    add(a, okbarline, 200, a.sy);
    Tobjectrecord &from = addnote(a, 250, 0);
    add(a, okbarline, 400, a.sy);
    from.note.t_rt = tieacrosssystem;
    opening(b, false);
    Tobjectrecord &to = addnote(b, 100, 0);
    to.note.t_lf = tieacrosssystem;
    add(b, okbarline, 200, b.sy);
    addnote(b, 250, 3);
    add(b, okbarline, 400, b.sy);
    Tobjectrecord &title = add(b, oktext, 300, b.sy + 40);
    title.gaset |= gaimmobile;
    // The copy is taken while the title is still there. Its slot is then emptied on the live stave
    // with nobj left as it was, so the title can reach the result only through saved.
    Tstaverecord saved = b;
    initobjectrecord(b.objects[b.nobj]);

    all = collectscorebars(score, session);
    ASSERT_EQ(all.count, 4);
    for (int m = 1; m <= 4; ++m) all.bars[m].targetstave = 1;
    all.leftend = 10;
    EXPECT_EQ(rebuildstaves(doc, session, all, 900, saved), 0);

    ASSERT_EQ(score.stavecount, 1);
    EXPECT_EQ(score.staves[2], nullptr);
    const Tstaverecord &x = *score.staves[1];
    int bars = 0;
    EXPECT_EQ(pitches(x, bars), (std::vector<int>{1, 0, 0, 3}));
    EXPECT_EQ(bars, 4);
    EXPECT_LE(x.maxx, 900);
    // The tie cut by the old break is whole again.
    int f = 0, t = 0;
    for (int i = 1; i <= x.nobj; ++i)
        if (x.objects[i].typ == oknote && x.objects[i].note.p == 0) (f ? t : f) = i;
    ASSERT_GT(t, 0);
    EXPECT_EQ(x.objects[f].note.t_rt, t);
    EXPECT_EQ(x.objects[t].note.t_lf, f);
    // The old last stave's immobile text lands on the new last stave.
    ASSERT_GT(find(x, oktext), 0);
    EXPECT_TRUE(x.objects[find(x, oktext)].gaset & gaimmobile);
}

} // namespace
