#include "playback/ornaments.h"

#include <gtest/gtest.h>

using namespace sv;

namespace {

using Figure = std::vector<std::pair<int, double>>;

Figure figure(Tornamentcase c)
{
    Figure f;
    for (const Tfigureelement &e : realiseornament(c)) f.push_back({e.offset, e.length});
    return f;
}

void expectfigure(const Figure &got, const Figure &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
    }
}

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
    expectfigure(f, {{0, 0.25}, {2, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.2}, {2, 0.2}, {0, 0.2}, {-1, 0.2}, {0, 0.2}});
    c.baroque = true;
    expectfigure(figure(c), {{2, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.25}});
    // The tempo decides the speed only when none is stored.
    EXPECT_EQ(ornamentspeed(181), 5);
    EXPECT_EQ(ornamentspeed(180), 6);
    EXPECT_EQ(ornamentspeed(45), 8);
}

TEST(Ornaments, TurnsHooksAndOthers)
{
    Tornamentcase after = on(136, 1.5, 3);
    after.dots = 1;
    after.signafter = true;
    expectfigure(figure(after), {{0, 0.5}, {2, 1.0 / 6}, {0, 1.0 / 6}, {-1, 1.0 / 6}, {0, 0.5}});
    expectfigure(figure(on(136, 1, 3)), {{2, 0.25}, {0, 0.25}, {-1, 0.25}, {0, 0.25}});
    expectfigure(figure(on(105, 1, 3)), {{-1, 0.25}, {0, 0.25}, {2, 0.25}, {0, 0.25}});
    expectfigure(figure(on(108, 2, 2)),
                 {{-1, .125}, {0, .125}, {2, .125}, {0, .125}, {2, .125}, {0, .125}, {2, .125}, {0, 1.125}});
    Tornamentcase below = on(162, 1, 3);
    below.signabove = false;
    expectfigure(figure(below), {{-1, 0.5}, {0, 0.5}});
    Tornamentcase acc = on(91, 1, 3);
    acc.tempo = 90;
    acc.graces = {5, 3};
    expectfigure(figure(acc), {{3, 0.125}, {5, 0.125}, {0, 0.75}});
    Tornamentcase small;
    small.smallnote = true;
    small.length = 1;
    small.durationcode = 3;
    small.smalloffset = 2;
    small.smallcode = 5;
    expectfigure(figure(small), {{2, 0.25}, {0, 0.75}});
    expectfigure(figure(on(200, 1, 3)), {{0, 1}});
}
