// A page's layout kept between redraws: laid out again when the staves it
// reads change, however they changed, and kept when nothing did.
#include "../support/recordbuilders.h"
#include "layout/drawprep.h"
#include "renderfixture.h"

#include <functional>

using namespace sv;
using sv::test::RenderTest;

namespace {

class KeptPageLayout : public RenderTest {
protected:
    // Four systems of a voice over a piano stave, each stave with a note:
    // the page drawn is the first system.
    void build()
    {
        resetscore(doc, session);
        createstavezero(score);
        for (int s = 1; s <= 8; ++s) {
            Tstaverecord &r = svtest::plainstave(score, 100 + 70 * s);
            r.join = s % 2 == 1;
            svtest::add(r, oknote, 100 + 10 * s, r.sy).note.d = 3;
        }
    }
    // Whether the layout asked of staves first..last after `change` is the
    // one kept from before: the kept copy carries a mark a fresh one lacks.
    bool kept(const std::function<void(Tkeptpagelayout &)> &change, uint16_t first = 1, uint16_t last = 2)
    {
        build();
        Tkeptpagelayout layout;
        const Tpagelayout &before = layout.of(score, session, 1, 2);
        const_cast<Tscore &>(before.score()).staves[0]->sy = 4321;
        change(layout);
        const Tpagelayout &after = layout.of(score, session, first, last);
        return after.score().staves[0] && after.score().staves[0]->sy == 4321;
    }
};

TEST_F(KeptPageLayout, IsLaidOutAgainWhenTheStavesItReadsChange)
{
    const auto moved = [this](uint16_t s) { return [this, s](Tkeptpagelayout &) { ++score.staves[s]->objects[1].x; }; };
    const struct {
        const char *change;
        std::function<void(Tkeptpagelayout &)> made;
        bool keeps;
    } cases[] = {
        {"nothing", [](Tkeptpagelayout &) {}, true},
        {"a note of the page's lower stave moved", moved(2), false},
        {"a note of the next system moved", moved(4), false},
        {"a stave of the next system joined to the one after",
         [this](Tkeptpagelayout &) { score.staves[4]->join = true; }, false},
        {"a note two systems on moved", moved(5), true},
        {"a stave added", [this](Tkeptpagelayout &) { svtest::plainstave(score, 800); }, false},
        {"dropped", [](Tkeptpagelayout &layout) { layout.drop(); }, false},
    };
    for (const auto &c : cases) EXPECT_EQ(kept(c.made), c.keeps) << c.change;
    EXPECT_FALSE(kept([](Tkeptpagelayout &) {}, 1, 4)) << "other staves asked";
}

// What is kept is what a fresh layout gives.
TEST_F(KeptPageLayout, GivesWhatAFreshLayoutGives)
{
    build();
    Tkeptpagelayout layout;
    (void)layout.of(score, session, 1, 2);
    score.staves[2]->objects[1].note.p = 4;
    const Tscore &laid = layout.of(score, session, 1, 2).score();
    const Tpagelayout fresh = layoutstaves(score, session, 1, 2);
    for (uint16_t s = 1; s <= 4; ++s)
        for (int i = 1; i <= lastobject(*fresh.score().staves[s]); ++i)
            EXPECT_EQ(
                std::memcmp(&laid.staves[s]->objects[i], &fresh.score().staves[s]->objects[i], sizeof(Tobjectrecord)),
                0)
                << "stave " << s << " object " << i;
}

} // namespace
