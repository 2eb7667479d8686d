/*
 * Checks that an octave marking adds a sign and a line to one stave, clear of its notes, and that
 * a single undo removes both. The fixture opens an undo journal with room for several steps. Each
 * placement case then rebuilds the score, takes a snapshot of the staves, records the step and
 * adds the marking, and undo must bring the snapshot back. A second test covers the calls that add
 * nothing.
 */
#include "operations/octavemarks.h"

#include "layout/undorestore.h"
#include "model/undo.h"
#include "../model/scorebuilder.h"
#include "../support/savedstaves.h"

#include <gtest/gtest.h>

using namespace sv;

namespace {

class Octavemarks : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(doc);
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        resetundo(doc);
        ScoreTest::TearDown();
    }
    // Gives the first object of that kind, or null, so callers must check it. The pointer leads
    // into the live stave and should not be used after an undo.
    static const Tobjectrecord *find(const Tstaverecord &st, uint8_t kind)
    {
        for (int k = 1; k <= st.nobj; ++k)
            if (st.objects[k].typ == kind) return &st.objects[k];
        return nullptr;
    }
};

} // namespace

TEST_F(Octavemarks, PlacedClearOfTheNotes)
{
    struct Case {
        const char *what;
        int notey;      // 0: no note
        int octaves;
        bool endleg;
        int liney;      // from the stave's y
        uint8_t symbol;
        int linex;
        uint8_t legdir;
    };
    // Above the stave the line lies at -30 or 14 above a higher note: -60 gives -74, while a note
    // at 10 would give only -4, so -30 stands. Below it mirrors this: 30, or 70 + 14 = 84. Two
    // octaves start the line at 230 instead of 220.
    const Case cases[] = {
        {"8va over a high note", -60, 1, true, -60 - 4 - 10, 146, 220, 1},
        {"8va over low notes only", 10, 1, false, -30, 146, 220, 1},
        {"15ma starts further right", 0, 2, true, -30, 242, 230, 1},
        {"8vb under a low note", 70, -1, false, 70 + 4 + 10, 146, 220, 2},
        {"8vb with no note", 0, -1, true, 30, 146, 220, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        // Steps left from the previous case would refer to a score that has since been rebuilt.
        resetundo(doc);
        doc.journal.levels = 20;
        undoopen(doc.journal);
        Tstaverecord &st = addstave();
        // The note at 300 falls within the line, which runs from 220 or 230 for 100 units.
        if (c.notey) add(st, oknote, 300, st.sy + c.notey);
        Tstaverecord &other = addstave();
        addnote(other, 100, 0);
        const std::vector<std::string> before = svtest::savedstaves(score);
        undosavestave(doc, 1, uoinplace); // the step the command records
        addoctavemarking(score, session, 1, 200, c.octaves, 100, c.endleg);
        const Tobjectrecord *sign = find(*score.staves[1], oksymbol), *line = find(*score.staves[1], okline);
        ASSERT_TRUE(sign && line);
        EXPECT_EQ(sign->sy, c.symbol);
        EXPECT_EQ(sign->x, 210);
        // The sign sits 16 below the line's y, so a line at -74 has its sign at -58.
        EXPECT_EQ(sign->y, score.staves[1]->sy + c.liney + 16);
        EXPECT_EQ(line->y, score.staves[1]->sy + c.liney);
        EXPECT_EQ(line->x, c.linex);
        EXPECT_EQ(line->line.relx, 100);
        EXPECT_EQ(line->line.ltyp, 1);
        EXPECT_EQ(line->line.leg, 10);
        EXPECT_EQ(line->line.legdir, c.legdir);
        EXPECT_EQ(line->line.wend, c.endleg ? 4 : 0);
        const std::vector<std::string> after = svtest::savedstaves(score);
        // Index 2 is the second stave, as entry 0 belongs to stave zero.
        EXPECT_EQ(after[2], before[2]) << "another stave is left alone";
        undolaststep(doc, session);
        EXPECT_EQ(svtest::savedstaves(score), before) << "one step takes it back";
    }
}

TEST_F(Octavemarks, OtherValuesAndFullStavesAddNothing)
{
    Tstaverecord &st = addstave();
    addoctavemarking(score, session, 1, 200, 0, 100, true);
    // Values 0 and -2 are dropped without a message, unlike the full stave below.
    addoctavemarking(score, session, 1, 200, -2, 100, true);
    EXPECT_EQ(st.nobj, 0);
    EXPECT_TRUE(links.messages.empty());
    // At 248 objects the marking is already refused, and neither the sign nor the line may be
    // added alone.
    for (int k = 0; k < 248; ++k) addnote(st, 10 + k, 0);
    addoctavemarking(score, session, 1, 200, 1, 100, true);
    EXPECT_EQ(st.nobj, 248);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].heading, "Add octave marking");
    EXPECT_EQ(links.messages[0].text, "Stave is too complex to add marking");
}
