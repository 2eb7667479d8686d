// A focus note moved up or down by key leaves the ties it had across the
// system breaks, and the notes it was tied to lose their halves too, in the
// same undo step.
#include "windowfixture.h"

#include "layout/undorestore.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "window/focusmoves.h"

#include <array>

namespace {

using namespace sv;

class Focusties : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        resetundo(doc);
        WindowTest::TearDown();
    }
    Tnotedata &noteof(uint16_t s, int k) { return score.staves[s]->objects[k].note; }
};

TEST_F(Focusties, AMovedNoteLeavesItsTiesAcrossTheBreaks)
{
    // Three one-stave systems; the middle note is tied from the first system
    // and on to the third. The first system's other note keeps its own tie.
    for (int s = 1; s <= 3; ++s) {
        Tstaverecord &r = stave(100 * s);
        svtest::note(r, 400, 2, 3);
    }
    svtest::note(*score.staves[1], 400, 4, 3);
    extents();
    open();
    const auto tie = [this](uint16_t s, int k, bool left) -> uint8_t & {
        return left ? noteof(s, k).t_lf : noteof(s, k).t_rt;
    };
    // Stave 1: object 2 at step 2 (the partner), object 3 at step 4.
    for (const bool up : {true, false}) {
        tie(1, 2, false) = tie(1, 3, false) = tieacrosssystem;
        tie(2, 2, true) = tie(2, 2, false) = tieacrosssystem;
        tie(3, 2, true) = tieacrosssystem;
        session.focusstave = 2;
        session.focusobject = 2;
        movefocusvertically(*window, up);
        EXPECT_EQ(noteof(2, 2).p, up ? 9 : -5);
        const std::array<int, 5> got{tie(2, 2, true), tie(2, 2, false), tie(1, 2, false), tie(3, 2, true),
                                     tie(1, 3, false)};
        EXPECT_EQ(got, (std::array<int, 5>{0, 0, 0, 0, tieacrosssystem})) << up;
        // One undo step brings every half back.
        undolaststep(doc, session);
        EXPECT_EQ(noteof(2, 2).p, 2);
        const std::array<int, 4> back{tie(2, 2, true), tie(2, 2, false), tie(1, 2, false), tie(3, 2, true)};
        EXPECT_EQ(back, (std::array<int, 4>{tieacrosssystem, tieacrosssystem, tieacrosssystem, tieacrosssystem}));
    }
}

} // namespace
