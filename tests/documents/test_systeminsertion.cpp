// Inserting and deleting whole systems, checked on the stave records and
// on the saved document after undo.
#include "documenttest.h"
#include "documents/readwrite.h"
#include "layout/systeminsertion.h"
#include "layout/undorestore.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/objects.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sv;
using namespace documenttest;

// Each test builds a small score by writing stave records directly, runs insertsystem or
// deletesystem on it, then reads the result from the stave numbers or from the score's saved text.
// The score, the session and the undo journal are shared through the fixture, so the journal is
// emptied before and after a test. Staves count from 1; stave 0 is made apart and is not part of
// stavecount.
class Systeminsertion : public Cleanscore {
protected:
    svtest::Scriptedhooks ui;

    void SetUp() override
    {
        Cleanscore::SetUp();
        // The hooks are installed as a pointer to the member ui, so TearDown takes them out again
        // while the fixture, and ui with it, still exists.
        installuihooks(&ui);
        resetundo(doc);
        createstavezero(score);
        score.pagesetup.width = 8.5;
        score.pagesetup.height = 11;
        score.pagesetup.topm = score.pagesetup.botm = score.pagesetup.leftm = score.pagesetup.rightm = 1;
        setstavescale(score, 0.25);
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        resetundo(doc);
        installuihooks(nullptr);
        Cleanscore::TearDown();
    }
    // Systems of the given sizes, 60 units between staves and 100 between
    // systems; every stave opens with a treble clef and key of `key` flats
    // and holds one note.
    void build(const std::vector<int> &sizes, int8_t key = -2)
    {
        // y runs on across systems. Sizes {2, 2} put the staves at 60, 120, 220 and 280: 60 is
        // added inside a system and 100 after its last stave.
        int y = 60, number = 0;
        for (int size : sizes) {
            for (int k = 1; k <= size; ++k) {
                Tstaverecord *st = appendstave(score);
                st->sy = y;
                st->lines = 5;
                st->pagen = 1;
                st->minx = 25;
                st->maxx = 700;
                // The last stave of a system has neither flag, and that is what marks the system's
                // end. A size of 3 gives true, true, false.
                st->join = k < size;
                st->bthru = k < size;
                // Name and xpose carry the same running number, so a stave can still be recognised
                // after it has moved and a copied stave shows which one it was copied from.
                st->sname = "Voice " + std::to_string(++number);
                st->xpose = int8_t(number);
                // Objects are numbered from 1, so nobj is raised before it is used as the index
                // and afterwards names the last object.
                Tobjectrecord &clef = st->objects[++st->nobj];
                initobjectkind(clef, okclef);
                clef.x = 45;
                Tobjectrecord &keysig = st->objects[++st->nobj];
                initobjectkind(keysig, okkeysig);
                keysig.x = 75;
                keysig.keysig.ks = key;
                Tobjectrecord &note = st->objects[++st->nobj];
                initobjectkind(note, oknote);
                note.x = 200;
                y += k < size ? 60 : 100;
            }
        }
        // Compaction and extents come in a second pass, when the objects and positions of the
        // staves are complete.
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            compactstave(score, session, uint16_t(s), false);
            computestaveextents(score, *score.staves[s]);
        }
        session.currentstave = 1;
    }
    std::string document()
    {
        const std::string text = writepreparedscoretext(score, "score.svq", Tsavescope::whole(score));
        // The header in front of the score is cut off, so two documents compare by the score
        // alone. If the marker were missing, find would give npos and substr would throw, which
        // fails the test.
        return text.substr(text.find("SCORE 1 of 1"));
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.emplace_back(score.staves[s]->sname.view());
        return v;
    }
    int count(uint16_t s, uint8_t kind)
    {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) n += score.staves[s]->objects[k].typ == kind;
        return n;
    }
};

TEST_F(Systeminsertion, AboveTheFirstSystemGivesStavesWithoutClefOrKey)
{
    build({2, 2});
    // The 0 is the stave after which the new ones go, so they become staves 1 and 2 and the old
    // system moves to 3 and 4. The last argument is true for above and false for below.
    insertsystem(doc, session, 1, 0, true);
    ASSERT_EQ(score.stavecount, 6);
    EXPECT_EQ(names(), (std::vector<std::string>{"Voice 1", "Voice 2", "Voice 1", "Voice 2", "Voice 3", "Voice 4"}));
    for (uint16_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(score.staves[s]->nobj, 0) << s;
        // build gave stave s the xpose value s, so equality here shows that new stave 1 took its
        // setting from old stave 1, and 2 from 2.
        EXPECT_EQ(score.staves[s]->xpose, s) << s;
        EXPECT_EQ(score.staves[s]->minx, 25);
        EXPECT_EQ(score.staves[s]->maxx, 700);
    }
    EXPECT_TRUE(score.staves[1]->join);
    EXPECT_TRUE(score.staves[1]->bthru);
    EXPECT_FALSE(score.staves[2]->join);
    EXPECT_EQ(countsystems(score, 1, score.stavecount), 3);
    // The old first system moved down whole, its music kept.
    EXPECT_TRUE(score.staves[3]->join);
    EXPECT_EQ(count(3, oknote), 1);
    EXPECT_EQ(score.staves[4]->sy - score.staves[3]->sy, 60);
    EXPECT_EQ(score.staves[2]->sy - score.staves[1]->sy, 60);
}

TEST_F(Systeminsertion, OnlyAsManyStavesAsThePreviousSystemHasGetClefAndKey)
{
    build({1, 3}, -3);
    // Above the three-stave system: the one-stave system is the one before.
    insertsystem(doc, session, 2, 1, true);
    // One stave, three new ones at 2 to 4, then the old three at 5 to 7. Stave 2 alone has a
    // counterpart in the one-stave system before it, so it alone gets a clef and a key.
    ASSERT_EQ(score.stavecount, 7);
    EXPECT_EQ(systemstavecount(score, 2), 3);
    EXPECT_EQ(count(2, okclef), 1);
    EXPECT_EQ(count(2, okkeysig), 1);
    EXPECT_EQ(lastkeysig(score, 2), -3);
    for (uint16_t s = 3; s <= 4; ++s) {
        EXPECT_EQ(count(s, okclef), 0) << s;
        EXPECT_EQ(count(s, okkeysig), 0) << s;
    }
    EXPECT_EQ(count(2, oktimesig), 0);
    // The stave before the new system stays a system of its own.
    EXPECT_FALSE(score.staves[1]->join);
    // names() counts from 0, so index 4 is stave 5, the first stave of the system that was pushed
    // down.
    EXPECT_EQ(names()[4], "Voice 2");
}

TEST_F(Systeminsertion, BelowASystemCopiesItsShape)
{
    build({3, 1});
    insertsystem(doc, session, 1, 3, false);
    // The new staves are 4 to 6. The one-stave system that was stave 4 is now stave 7, index 6 in
    // names().
    ASSERT_EQ(score.stavecount, 7);
    EXPECT_EQ(systemstavecount(score, 1), 3);
    EXPECT_EQ(systemstavecount(score, 4), 3);
    EXPECT_EQ(names()[6], "Voice 4");
    for (uint16_t s = 4; s <= 6; ++s) {
        EXPECT_EQ(count(s, okclef), 1) << s;
        EXPECT_EQ(count(s, oknote), 0) << s;
        EXPECT_EQ(score.staves[s]->sy - score.staves[4]->sy, (s - 4) * 60) << s;
    }
    EXPECT_FALSE(score.staves[3]->join);
    EXPECT_FALSE(score.staves[6]->join);
}

TEST_F(Systeminsertion, DeletingTheLastSystemMovesTheCursorUp)
{
    build({2, 2});
    const int32_t y1 = score.staves[1]->sy, y2 = score.staves[2]->sy;
    session.currentstave = 4;
    deletesystem(doc, session, 4);
    // Staves 3 and 4 are gone. The cursor stood on 4, which no longer exists, and lands on 2, the
    // last stave left.
    ASSERT_EQ(score.stavecount, 2);
    EXPECT_EQ(session.currentstave, 2);
    EXPECT_EQ(score.staves[1]->sy, y1);
    EXPECT_EQ(score.staves[2]->sy, y2);
}

TEST_F(Systeminsertion, DeletingAMiddleSystemClosesTheGap)
{
    build({1, 2, 1});
    const int32_t y2 = score.staves[2]->sy;
    deletesystem(doc, session, 3);
    ASSERT_EQ(score.stavecount, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Voice 1", "Voice 4"}));
    // The session started on stave 1, outside the deleted system. The cursor still goes to stave
    // 2, the one that now stands where the system was.
    EXPECT_EQ(session.currentstave, 2);
    // The staves began at 60, 160, 220 and 320. With 2 and 3 removed, the last one moves from 320
    // up to 160.
    EXPECT_EQ(score.staves[2]->sy, y2);
}

TEST_F(Systeminsertion, TheOnlySystemIsNotDeleted)
{
    build({3});
    const std::string before = document();
    deletesystem(doc, session, 2);
    EXPECT_EQ(score.stavecount, 3);
    EXPECT_EQ(document(), before);
    // build writes records without going through the journal, so an undo step here could come from
    // nothing but the refused deletion.
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Systeminsertion, OneUndoGivesTheSavedDocumentBack)
{
    struct Case {
        const char *name;
        std::vector<int> sizes;
        std::function<void()> edit;
    };
    // The edits reach the fixture by reference and run when called, so they act on the score as it
    // has been rebuilt for their own case.
    const std::vector<Case> cases = {
        {"insert above the first", {2, 2}, [&] { insertsystem(doc, session, 1, 0, true); }},
        {"insert below the last", {2, 3}, [&] { insertsystem(doc, session, 3, 5, false); }},
        {"insert between", {1, 2, 1}, [&] { insertsystem(doc, session, 2, 3, false); }},
        {"delete the first", {2, 2}, [&] { deletesystem(doc, session, 1); }},
        {"delete a middle one", {1, 2, 1}, [&] { deletesystem(doc, session, 2); }},
        {"delete the last", {1, 3}, [&] { deletesystem(doc, session, 4); }},
    };
    for (const Case &c : cases) {
        // SetUp runs once for the whole test, so the journal, score and page are set up afresh for
        // each case. Otherwise steps from one case would still be there to undo in the next.
        resetundo(doc);
        resetscore(doc, session);
        createstavezero(score);
        score.pagesetup.width = 8.5;
        score.pagesetup.height = 11;
        setstavescale(score, 0.25);
        doc.journal.levels = 20;
        undoopen(doc.journal);
        build(c.sizes);
        const std::string before = document();
        c.edit();
        // Without a visible change the comparison after the undo would pass even if the edit had
        // done nothing.
        EXPECT_NE(document(), before) << c.name;
        EXPECT_TRUE(canundo(doc.journal)) << c.name;
        undolaststep(doc, session);
        EXPECT_EQ(document(), before) << c.name;
        // An empty journal after one undo shows that the whole edit, records and positions
        // together, was stored as a single step.
        EXPECT_FALSE(canundo(doc.journal)) << c.name;
    }
}

} // namespace
