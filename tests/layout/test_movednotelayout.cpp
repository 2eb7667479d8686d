// Notes that commands carry to another stave or place keep no layout of the
// place they left: what they hold is what laying them out afresh gives.
#include "layout/barmoves.h"
#include "layout/bartools.h"
#include "layout/drawprep.h"
#include "layout/pianoreduction.h"
#include "model/presets.h"
#include "services/programstate.h"
#include "barfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace sv;

// Builds small scores of beamed pairs, runs a command that carries notes elsewhere, and checks the
// layout the notes hold afterwards. The fixture's builders append staves and notes to the shared
// score, and its snapshot reads layout fields back in stave and object order. The test takes one
// snapshot straight after the command and another after a forced fresh layout, then compares them
// note by note. A note may hold no layout at all, but what it does hold must equal the fresh
// result.
class Movednotelayout : public svtest::BarScoreTest {
protected:
    // A dotted quaver beamed to a semiquaver at x, pitches p and -p.
    void beamedpair(Tstaverecord &r, int x, int p)
    {
        Tobjectrecord &a = addnote(r, x, p, 4);
        a.note.s = 3;
        a.note.dots = 1;
        // The partner is not added yet, so its index is one past the current count. After a clef
        // at index 1, this note is 2 and points to 3, and the second note points back to 2.
        a.note.b_rt = uint8_t(r.nobj + 1);
        Tobjectrecord &b = addnote(r, x + 60, -p, 5);
        b.note.s = 3;
        b.note.b_lf = uint8_t(r.nobj - 1);
    }

    // A system of n staves, the last in the bass clef, each with `bars`
    // bars of one beamed pair.
    void system(int n, int bars)
    {
        for (int i = 1; i <= n; ++i) {
            // The flag is false for the last stave only, so a second call starts a separate system
            // below the first.
            Tstaverecord &r = addstave(i < n);
            add(r, okclef, 20, r.sy).clef.clef = i == n ? clefbass : cleftreble;
            for (int b = 0; b < bars; ++b) {
                // The stave number serves as the pitch, so stave 3 gets 3 and -3 and no two staves
                // of a system hold the same pair.
                beamedpair(r, 100 + 200 * b, i);
                add(r, okbarline, 250 + 200 * b, r.sy);
            }
        }
    }

    struct Laid {
        bool validated;
        int32_t stemstarty, stemendy, doty, fbx, fby, beamliney;
    };

    std::vector<Laid> stored()
    {
        std::vector<Laid> v;
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k) {
                const Tobjectrecord &o = score.staves[s]->objects[k];
                if (o.typ != oknote || o.note.rest) continue;
                const Tnotedata &n = o.note;
                v.push_back({n.validated, n.stemstarty, n.stemendy, n.doty, n.fbx, n.fby, n.beamliney});
            }
        return v;
    }

    // Every note's layout forgotten and stored afresh, as opening stores it.
    void layafresh()
    {
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k) {
                Tobjectrecord &o = score.staves[s]->objects[k];
                if (o.typ != oknote) continue;
                o.note.validated = false;
                o.note.stemendx = o.note.stemendy = 0;
                o.note.fbx = o.note.fby = 0;
                o.note.beamlinex = o.note.beamliney = 0;
            }
        writebacklayout(score, session);
    }
};

TEST_F(Movednotelayout, CarriedNotesHoldOnlyTheLayoutOfWhereTheyStand)
{
    struct Case {
        const char *command;
        std::function<void()> build;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"choir to piano", [this] { system(4, 1); },
         [this] { return pianoreduction(doc, session, 1, score.stavecount, reducesatb); }},
        {"last bar down to the next system of voice and piano",
         [this] {
             system(3, 2);
             system(3, 1);
         },
         [this] {
             session.currentstave = 1;
             return movelastbardown(doc, session, 1);
         }},
        {"first bar up to the system before, two staves",
         [this] {
             system(2, 1);
             system(2, 2);
         },
         [this] {
             session.currentstave = 3;
             return movefirstbarup(doc, session, 3);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // The builders only append, so staves of the previous case would otherwise remain.
        resetscore(doc, session);
        createstavezero(score);
        c.build();
        // Stores a layout for the old places first; without it the command would have nothing
        // outdated to carry along.
        writebacklayout(score, session);
        ASSERT_TRUE(c.run());
        // Must be read before the fresh layout, which overwrites these fields.
        const std::vector<Laid> after = stored();
        layafresh();
        const std::vector<Laid> fresh = stored();
        ASSERT_EQ(after.size(), fresh.size());
        for (size_t i = 0; i < after.size(); ++i) {
            const Laid &a = after[i], &f = fresh[i];
            if (a.validated) {
                EXPECT_EQ(a.stemstarty, f.stemstarty) << "note " << i << " stem base";
                EXPECT_EQ(a.stemendy, f.stemendy) << "note " << i << " stem end";
                EXPECT_EQ(a.doty, f.doty) << "note " << i << " dots";
            }
            // Zero means no beam end is held, so the beam heights are compared only when one is.
            if (a.fbx != 0) {
                EXPECT_EQ(a.fby, f.fby) << "note " << i << " beam end";
                EXPECT_EQ(a.beamliney, f.beamliney) << "note " << i << " beam line";
            }
        }
    }
}

} // namespace
