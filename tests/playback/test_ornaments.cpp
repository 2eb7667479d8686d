/*
 * Tests realiseornament, which turns an ornamented note into a figure of offsets and lengths in
 * crotchets, and ornamentspeed, which picks a trill speed from the tempo. on builds a case, figure
 * realises it and reduces the elements to pairs, and expectfigure compares those with a list
 * worked out by hand. The lengths of each expected figure add up to the length of the note, a rule
 * to keep when adding cases.
 */
#include "playback/ornaments.h"

#include <gtest/gtest.h>

using namespace sv;

namespace {

using Figure = std::vector<std::pair<int, double>>;

// Takes the case by value because realiseornament writes to its argument, settling the trill speed
// there; the caller's case stays as it was.
Figure figure(Tornamentcase c)
{
    Figure f;
    for (const Tfigureelement &e : realiseornament(c)) f.push_back({e.offset, e.length});
    return f;
}

void expectfigure(const Figure &got, const Figure &want)
{
    // Ends the comparison on a wrong size, so the loop cannot index past the shorter figure.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << i;
        // Lengths such as 1/6 and 0.2 have no exact binary form, hence the tolerance.
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
    }
}

// The length and the duration code are given apart and must agree: 2 goes with code 2, 1 with 3,
// 0.5 with 4 and 0.25 with 5, before dots. The neighbours are set 2 above and 1 below.
Tornamentcase on(uint8_t symbol, double length, uint8_t code)
{
    Tornamentcase c;
    c.symbol = symbol;
    c.length = length;
    c.durationcode = code;
    c.upper = 2;
    c.lower = -1;
    return c;
}

} // namespace

TEST(Ornaments, Mordents)
{
    // The first two notes take an eighth of the length each, 0.125 of a crotchet or 0.0625 of a
    // quaver, and the main note keeps the other three quarters.
    expectfigure(figure(on(129, 1, 3)), {{0, 0.125}, {2, 0.125}, {0, 0.75}});
    expectfigure(figure(on(129, 0.5, 4)), {{0, 0.0625}, {2, 0.0625}, {0, 0.375}});
    expectfigure(figure(on(130, 1, 3)), {{0, 0.125}, {-1, 0.125}, {0, 0.75}});
}

TEST(Ornaments, TrillsWithAndWithoutTheClosingTurn)
{
    Tornamentcase c = on(166, 2, 2);
    c.tempo = 120;
    Figure f = figure(c);
    EXPECT_EQ(c.trillspeed, 0); // the copy was settled, not this one
    Tornamentcase settled = c;
    realiseornament(settled);
    EXPECT_EQ(settled.trillspeed, 6);
    // Four notes of 0.25 fill the first crotchet; five of 0.2 fill the second, so that the closing
    // turn through -1 fits and the trill ends on the main note.
    expectfigure(f, {{0, 0.25}, {2, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.2}, {2, 0.2}, {0, 0.2}, {-1, 0.2}, {0, 0.2}});
    // The Baroque form starts on the upper neighbour and here has no closing turn, so eight equal
    // notes of 0.25 fill the minim.
    c.baroque = true;
    expectfigure(figure(c), {{2, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.25}});
    // The tempo decides the speed only when none is stored.
    EXPECT_EQ(ornamentspeed(181), 5);
    // The limit belongs to the slower side: 180 still gives 6, and 181 gives 5.
    EXPECT_EQ(ornamentspeed(180), 6);
    EXPECT_EQ(ornamentspeed(45), 8);
}

TEST(Ornaments, TurnsHooksAndOthers)
{
    Tornamentcase after = on(136, 1.5, 3);
    after.dots = 1;
    after.signafter = true;
    // The main note sounds for 0.5, three notes share the next 0.5 as sixths, and the main note
    // returns for the length of the dot.
    expectfigure(figure(after), {{0, 0.5}, {2, 1.0 / 6}, {0, 1.0 / 6}, {-1, 1.0 / 6}, {0, 0.5}});
    expectfigure(figure(on(136, 1, 3)), {{2, 0.25}, {0, 0.25}, {-1, 0.25}, {0, 0.25}});
    expectfigure(figure(on(105, 1, 3)), {{-1, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.25}});
    expectfigure(figure(on(108, 2, 2)),
                 {{-1, .125}, {0, .125}, {2, .125}, {0, .125}, {2, .125}, {0, .125}, {2, .125}, {0, 1.125}});
    Tornamentcase below = on(162, 1, 3);
    // A sign below the note makes the appoggiatura come from the lower neighbour.
    below.signabove = false;
    expectfigure(figure(below), {{-1, 0.5}, {0, 0.5}});
    Tornamentcase acc = on(91, 1, 3);
    acc.tempo = 90;
    // Stored with the grace nearest the main note first, so they sound in reverse: 3, then 5.
    acc.graces = {5, 3};
    expectfigure(figure(acc), {{3, 0.125}, {5, 0.125}, {0, 0.75}});
    Tornamentcase small;
    small.smallnote = true;
    small.length = 1;
    small.durationcode = 3;
    small.smalloffset = 2;
    small.smallcode = 5;
    // The small note's 0.25 is taken out of the main note, which keeps 0.75.
    expectfigure(figure(small), {{2, 0.25}, {0, 0.75}});
    // A symbol with no figure leaves the note whole.
    expectfigure(figure(on(200, 1, 3)), {{0, 1}});
}

// The figures the tests above leave out, each with the length that picks
// its branch: a short note shortens hooks and appoggiaturas, a speed out of
// range falls back to a demisemiquaver's worth, a fast tempo caps the grace step.
TEST(Ornaments, EveryFigureAndTheLengthsThatChooseIt)
{
    struct Case {
        const char *what;
        Tornamentcase c;
        Figure want;
    };
    // Changes a copy of a case and returns it, so that a variant can be written inside the table.
    const auto with = [](Tornamentcase c, auto change) {
        change(c);
        return c;
    };
    const Case cases[] = {
        {"inverted long mordent", on(161, 1, 3),
         {{2, .0625}, {0, .0625}, {2, .0625}, {0, .0625}, {2, .0625}, {0, .0625}, {-1, .0625}, {0, .5625}}},
        {"spike", on(110, 1, 3), {{2, .25}, {0, .125}, {2, .125}, {0, .125}, {2, .125}, {0, .25}}},
        {"upper hook on a quaver", on(107, .5, 4),
         {{2, .0625}, {0, .0625}, {-1, .0625}, {0, .0625}, {2, .0625}, {0, .0625}, {2, .0625}, {0, .0625}}},
        {"upper hook on a minim", on(107, 2, 2),
         {{2, .125}, {0, .125}, {-1, .125}, {0, .125}, {2, .125}, {0, .125}, {2, .125}, {0, 1.125}}},
        {"slide", with(on(164, 1, 3), [](Tornamentcase &c) { c.slideoffset = -4; }), {{-4, .125}, {-1, .125}, {0, .75}}},
        {"appoggiatura above a minim", on(162, 2, 2), {{2, .5}, {0, 1.5}}},
        {"appoggiatura above a quaver", on(162, .5, 4), {{2, .25}, {0, .25}}},
        {"turn after an undotted crotchet", with(on(136, 1, 3), [](Tornamentcase &c) { c.signafter = true; }),
         {{0, .5}, {2, .125}, {0, .125}, {-1, .125}, {0, .125}}},
        {"Baroque trill at speed 9", with(on(166, .25, 5), [](Tornamentcase &c) { c.trillspeed = 9, c.baroque = true; }),
         {{2, .03125}, {0, .03125}, {2, .03125}, {0, .03125}, {2, .03125}, {0, .03125}, {2, .03125}, {0, .03125}}},
        {"trill speed out of range", with(on(166, .25, 5), [](Tornamentcase &c) { c.trillspeed = 3; }),
         {{0, .125}, {2, .125}}},
        {"acciaccatura step capped by a fast note", with(on(92, .25, 5), [](Tornamentcase &c) { c.tempo = 180, c.graces = {4, 2, 1}; }),
         {{1, .0625}, {2, .0625}, {4, .0625}, {0, .0625}}},
        {"small note before a dotted crotchet",
         with(Tornamentcase{}, [](Tornamentcase &c) { c.smallnote = true, c.length = 1.5, c.durationcode = 3, c.dots = 1, c.smalloffset = -2, c.smallcode = 6; }),
         {{-2, 1}, {0, .5}}},
    };
    for (const Case &k : cases) {
        // Names the case in failures reported from inside expectfigure, whose own messages give
        // just an index.
        SCOPED_TRACE(k.what);
        expectfigure(figure(k.c), k.want);
    }
}
