// A part carried through the systems of a score by its stave name: equal
// names within one system (unnamed voices, a piano's hands under one name)
// keep their order, for instruments and for an enharmonic key change.
#include "../support/scriptedhooks.h"
#include "scorefixture.h"

#include "layout/enharmonickeys.h"
#include "model/presets.h"
#include "operations/instrumentchains.h"

#include <string>
#include <vector>

namespace {

using namespace sv;
using svtest::ScoreFixture;

class Partchains : public ScoreFixture {
protected:
    svtest::Scriptedhooks ui;

    void SetUp() override
    {
        ScoreFixture::SetUp();
        installuihooks(&ui);
        initpresets();
        initscoreoptions(score.scoreoptions);
    }
    void TearDown() override
    {
        installuihooks(nullptr);
        ScoreFixture::TearDown();
    }
    // One system per list of names, the staves of each joined.
    void systems(const std::vector<std::vector<const char *>> &names)
    {
        int32_t y = 100;
        for (const auto &system : names)
            for (size_t i = 0; i < system.size(); ++i) {
                Tstaverecord &r = stave(y, i + 1 < system.size());
                r.sname = system[i];
                y += 80;
            }
    }
    std::string instruments() const
    {
        std::string out;
        for (int s = 1; s <= score.stavecount; ++s) out += std::to_string(score.staves[s]->midiU) + " ";
        return out;
    }
};

// A patch change on one stave reaches the staves of its own part in the
// later systems and no other.
TEST_F(Partchains, AnInstrumentChangeFollowsItsOwnPart)
{
    struct Case {
        const char *what;
        std::vector<std::vector<const char *>> names;
        uint16_t from;
        const char *after; // midiU of every stave, 1 before; the first keeps its own
    };
    const Case cases[] = {
        {"two unnamed voices, the lower", {{"", ""}, {"", ""}}, 2, "1 1 1 43 "},
        {"two unnamed voices, the upper", {{"", ""}, {"", ""}}, 1, "1 1 43 1 "},
        {"a piano's left hand named as its right", {{"Voice", "Piano", "Piano"}, {"Voice", "Piano", "Piano"}}, 3,
         "1 1 1 1 1 43 "},
        {"the second voice resting in the middle system", {{"", ""}, {""}, {"", ""}}, 2, "1 1 1 1 43 "},
        {"names all differ", {{"Flute", "Oboe"}, {"Oboe", "Flute"}}, 1, "1 1 1 43 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        systems(c.names);
        for (int s = 1; s <= score.stavecount; ++s) score.staves[s]->midiU = 1;
        add(*score.staves[c.from], okpatch, 300).patch.cpatch1 = 43;
        propagatepatchchanges(score, c.from);
        EXPECT_EQ(instruments(), c.after);
    }
}

// Two unnamed voices over two systems, both in seven sharps: the lower
// voice's key respelled goes on in the lower stave of the next system.
TEST_F(Partchains, AnEnharmonicKeyChangeFollowsItsOwnPart)
{
    systems({{"", ""}, {"", ""}});
    for (int s = 1; s <= 4; ++s) {
        Tstaverecord &r = *score.staves[s];
        add(r, okclef, 10, r.sy);
        add(r, okkeysig, 30, r.sy).keysig.ks = 7;
        note(r, 100, 1);
    }
    EXPECT_EQ(enharmonickeychange(score, session, 2, 2), 2);
    std::string keys, steps;
    for (int s = 1; s <= 4; ++s) {
        keys += std::to_string(score.staves[s]->objects[2].keysig.ks) + " ";
        steps += std::to_string(score.staves[s]->objects[3].note.p) + " ";
    }
    EXPECT_EQ(keys, "7 -5 7 -5 ");
    EXPECT_EQ(steps, "1 2 1 2 ");
}

} // namespace
