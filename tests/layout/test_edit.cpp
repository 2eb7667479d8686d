// The edit transaction below the window: nesting edits make one journal step,
// an edit left by an exception leaves the score and the journal as they were,
// the modified mark follows the journal position, and an outermost edit sends
// one change notice.
#include "layout/undorestore.h"
#include "model/common.h"
#include "model/edit.h"
#include "model/staves.h"
#include "model/undo.h"
#include "model/session.h"
#include "services/uihooks.h"
#include "../model/scorebuilder.h"
#include "../support/stavebytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sv;

namespace {

class Recorder : public Teditlistener {
public:
    std::vector<Tchange> notices;
    void scorechanged(const Tchange &change) override { notices.push_back(change); }
};

class Edit : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(doc);
        resetedits(doc);
        for (int s = 1; s <= 4; ++s) {
            Tstaverecord &st = addstave(s % 2 == 1);
            addnote(st, 100 * s, s);
            st.sname = "Stave " + std::to_string(s);
            st.pagen = 1;
        }
        score.pagesetup.width = 8.5;
        score.pagesetup.height = 11;
        setstavescale(score, 0.25);
        session.currentstave = 2;
        session.cursorx = 150;
        doc.journal.levels = 20;
        undoopen(doc.journal);
        installeditlistener(doc, &recorder);
    }
    void TearDown() override
    {
        installeditlistener(doc, nullptr);
        resetedits(doc);
        resetundo(doc);
        ScoreTest::TearDown();
    }
    // Every stave record as bytes, with the count.
    std::vector<std::vector<uint8_t>> bytes() const
    {
        std::vector<std::vector<uint8_t>> all;
        for (uint32_t s = 0; s <= score.stavecount; ++s) {
            all.push_back(svtest::stavebytes(*score.staves[s]));
        }
        return all;
    }
    void change(uint16_t s, int16_t x) { addnote(*score.staves[s], x, 2); }
    // An edit of stave 1 with inner edits elsewhere: stave 4 in place and
    // one stave inserted after stave 2.
    void nested()
    {
        Tedit edit(doc, 1);
        change(1, 300);
        {
            Tedit inner(doc, 4);
            change(4, 320);
            inner.commit();
        }
        {
            Tedit inserted(doc, 2, 2, uoinserted);
            insertstaverecord(score, 3);
            score.staves[3]->sname = "Added";
            inserted.commit();
        }
        edit.commit();
    }
    Recorder recorder;
};

TEST_F(Edit, NestedEditsAreOneStepThatUndoesWhole)
{
    const auto before = bytes();
    nested();
    EXPECT_EQ(score.stavecount, 5);
    EXPECT_FALSE(editopen(doc));
    ASSERT_EQ(recorder.notices.size(), 1u) << "inner edits send no notice of their own";
    EXPECT_TRUE(recorder.notices[0].whole) << "a stave was inserted inside it";
    EXPECT_TRUE(undolaststep(doc, session));
    EXPECT_EQ(bytes(), before) << "one undo takes back every stave the edits touched";
    EXPECT_FALSE(canundo(doc.journal));
}

// However the edit ends by an exception, at any depth, the score and the
// journal are as they were and the next edit records and undoes as usual.
TEST_F(Edit, ExceptionLeavesScoreAndUndoWorking)
{
    {
        Tedit earlier(doc, 3);
        change(3, 250);
        earlier.commit();
    }
    const auto before = bytes();
    const int32_t records = doc.journal.recordcount;
    const int depths[] = {0, 1, 2};
    for (int depth : depths) {
        SCOPED_TRACE(depth);
        recorder.notices.clear();
        EXPECT_THROW(
            {
                Tedit edit(doc, 1);
                change(1, 300);
                if (depth == 0) throw std::runtime_error("refused");
                Tedit inner(doc, 4);
                change(4, 320);
                if (depth == 1) throw std::runtime_error("refused");
                Tedit inserted(doc, 2, 2, uoinserted);
                insertstaverecord(score, 3);
                session.currentstave = 5;
                session.cursorx = 999;
                throw std::runtime_error("refused");
            },
            std::runtime_error);
        EXPECT_FALSE(editopen(doc));
        EXPECT_EQ(score.stavecount, 4);
        EXPECT_EQ(bytes(), before);
        // The cursor is the session's, not the score's: the edit leaves it
        // where the code put it (the window keeps it, tests/windowui).
        EXPECT_EQ(session.currentstave, depth == 2 ? 5 : 2);
        EXPECT_EQ(session.cursorx, depth == 2 ? 999 : 150);
        EXPECT_EQ(doc.journal.recordcount, records) << "the abandoned records are gone";
        ASSERT_EQ(recorder.notices.size(), 1u);
        EXPECT_TRUE(recorder.notices[0].abandoned);
    }
    // Undo still works: a new edit undoes, and so does the one before.
    const auto last = bytes();
    nested();
    EXPECT_TRUE(undolaststep(doc, session));
    EXPECT_EQ(bytes(), last);
    EXPECT_TRUE(undolaststep(doc, session));
    EXPECT_EQ(score.staves[3]->nobj, 1);
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Edit, ModifiedFollowsTheJournalPosition)
{
    markscoresaved(doc);
    EXPECT_FALSE(scoremodified(doc));
    nested();
    EXPECT_TRUE(scoremodified(doc));
    undolaststep(doc, session);
    EXPECT_FALSE(scoremodified(doc)) << "back at the saved position";

    nested();
    markscoresaved(doc);
    undolaststep(doc, session);
    EXPECT_TRUE(scoremodified(doc)) << "before the saved position";
    {
        Tedit edit(doc, 2);
        change(2, 260);
        edit.commit();
    }
    EXPECT_TRUE(scoremodified(doc)) << "the same depth again, but not the saved score";
    undolaststep(doc, session);
    EXPECT_TRUE(scoremodified(doc));

    markscoresaved(doc);
    {
        Tedit edit(doc, Tedit::unrecorded);
        change(2, 270);
        edit.commit();
    }
    EXPECT_TRUE(scoremodified(doc)) << "an edit without a step stays modified";
    EXPECT_FALSE(canundo(doc.journal));
}

// The gap between systems is saved with the score, the journal keeps
// staves alone: each Undo gives back the gap its own step found.
TEST_F(Edit, UndoGivesBackTheGapItsStepStored)
{
    score.scoreoptions.lsg = 30;
    const auto step = [&](int32_t gap, int16_t x) {
        Tedit edit(doc, 1);
        change(1, x);
        score.scoreoptions.lsg = gap;
        edit.commit();
    };
    step(40, 300);
    step(40, 310); // the gap as it was
    step(55, 320);
    EXPECT_TRUE(undolaststep(doc, session));
    EXPECT_EQ(score.scoreoptions.lsg, 40);
    EXPECT_TRUE(undolaststep(doc, session));
    EXPECT_EQ(score.scoreoptions.lsg, 40);
    step(60, 330); // in place of the two undone
    EXPECT_TRUE(undolaststep(doc, session));
    EXPECT_EQ(score.scoreoptions.lsg, 40);
    EXPECT_TRUE(undolaststep(doc, session));
    EXPECT_EQ(score.scoreoptions.lsg, 30);
    EXPECT_FALSE(canundo(doc.journal));
}

// Inside an unrecorded edit nothing records; inside a recorded one an
// unrecorded part adds nothing to the step.
TEST_F(Edit, UnrecordedEditsRecordNothing)
{
    {
        Tedit edit(doc, Tedit::unrecorded);
        Tedit inner(doc, 1, 4, uorange);
        change(1, 300);
        inner.commit();
        edit.commit();
    }
    EXPECT_EQ(doc.journal.recordcount, 0);
    {
        Tedit edit(doc, 1, 4, uorange);
        Tedit quiet(doc, Tedit::unrecorded);
        Tedit inner(doc, 2, 2, uoinserted);
        insertstaverecord(score, 3);
        inner.commit();
        quiet.commit();
        edit.commit();
    }
    EXPECT_EQ(doc.journal.recordcount, 4) << "only the range";
}

// An inner edit the outer one already records adds no records; the notice
// covers the inner edit's staves too.
TEST_F(Edit, CoveredInnerEditsAddNoRecords)
{
    {
        Tedit edit(doc, 1, 3, uorange);
        Tedit inner(doc, 2);
        change(2, 300);
        inner.commit();
        edit.commit();
    }
    EXPECT_EQ(doc.journal.recordcount, 3);
    {
        Tedit edit(doc, 0, 0, uowholescore);
        Tedit inner(doc, 1, 1, uoinserted);
        insertstaverecord(score, 2);
        inner.commit();
        edit.commit();
    }
    EXPECT_EQ(doc.journal.recordcount, 3 + 5) << "the whole score alone";
    recorder.notices.clear();
    {
        Tedit edit(doc, 1);
        Tedit inner(doc, 4);
        change(4, 300);
        inner.commit();
        edit.commit();
    }
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].first, 1);
    EXPECT_EQ(recorder.notices[0].last, 4);
}

// An edit that only ends in commit, inside one that puts back the whole
// score, leans on that one: however they end, with undo on or off, the score
// is what both made or what it was before both. Inside an edit that puts back
// only its range, it still puts back its own staves when abandoned.
TEST_F(Edit, AnEditThatCompletesLeansOnTheWholeScoreAroundIt)
{
    {
        const std::vector<uint8_t> second = svtest::stavebytes(*score.staves[2]);
        Tedit outer(doc, 1, 4, uorange);
        change(1, 290);
        {
            Tedit edit(doc, 2, 3, uorange, Tedit::recorded, Tedit::completes);
            change(2, 310);
            edit.abandon();
        }
        EXPECT_EQ(svtest::stavebytes(*score.staves[2]), second) << "its own copy put it back";
        outer.commit();
    }
    const auto before = bytes();
    for (const int32_t levels : {20, 0}) {
        SCOPED_TRACE(levels);
        resetundo(doc);
        doc.journal.levels = levels;
        undoopen(doc.journal);
        EXPECT_THROW(
            {
                Tedit outer(doc, 0, 0, uowholescore);
                change(1, 295);
                Tedit edit(doc, 2, 3, uorange, Tedit::recorded, Tedit::completes);
                change(2, 310);
                throw std::runtime_error("failed");
            },
            std::runtime_error);
        EXPECT_FALSE(editopen(doc));
        EXPECT_EQ(bytes(), before);
    }
    {
        Tedit outer(doc, 0, 0, uowholescore);
        change(1, 295);
        {
            Tedit edit(doc, 2, 3, uorange, Tedit::recorded, Tedit::completes);
            change(2, 310);
            change(3, 330);
            edit.commit();
        }
        outer.commit();
    }
    for (const uint16_t s : {1, 2, 3}) EXPECT_NE(svtest::stavebytes(*score.staves[s]), before[s]) << s;
    EXPECT_EQ(svtest::stavebytes(*score.staves[4]), before[4]);
}

// Fails an undo once its first record is put back: the stave restored, the
// current stave compacted.
class Failinghooks : public Tuihooks {
public:
    void showeditcursor(bool show) override
    {
        if (show) throw std::runtime_error("the window failed");
    }
};

// An undo that fails midway leaves every stave and the layout as they were,
// whichever staves its step named: apart, a range, a pair, or staves inserted.
TEST_F(Edit, UndoFailingMidwayLeavesTheScoreAsItWas)
{
    struct Case {
        const char *name;
        std::function<void()> step;
    };
    const Case cases[] = {
        {"staves apart", [&] {
             Tedit edit(doc, 1);
             change(1, 300);
             Tedit inner(doc, 7);
             change(7, 320);
             inner.commit();
             edit.commit();
         }},
        {"a range", [&] {
             Tedit edit(doc, 2, 4, uorange);
             change(2, 300);
             change(4, 320);
             edit.commit();
         }},
        {"a pair", [&] {
             Tedit edit(doc, 6, 6, uopair);
             change(6, 300);
             change(7, 320);
             edit.commit();
         }},
        {"a stave inserted", [&] { nested(); }},
    };
    // Two more systems, the current stave apart from the others.
    for (int s = 5; s <= 8; ++s) addnote(addstave(s % 2 == 1), 100 * s, s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.step();
        ASSERT_TRUE(canundo(doc.journal));
        // The current stave holds a gap that the undo's compaction closes.
        session.currentstave = 5;
        change(5, 700);
        score.staves[5]->objects[1].typ = oknothing;
        // The layout changed since the step: the undo sets the step's own
        // before it fails.
        setstavescale(score, score.stavescale + 0.05);
        score.pagesetup.topm += 0.25;
        const double scale = score.stavescale, top = score.pagesetup.topm;
        const auto before = bytes();
        const uint16_t count = score.stavecount;
        Failinghooks failing;
        installuihooks(&failing);
        EXPECT_THROW(undolaststep(doc, session), std::runtime_error);
        installuihooks(nullptr);
        EXPECT_FALSE(editopen(doc));
        EXPECT_EQ(score.stavecount, count);
        EXPECT_EQ(bytes(), before);
        // The cursor is the window's to put back (the edit listener), not the score's.
        EXPECT_EQ(score.stavescale, scale);
        EXPECT_EQ(score.pagesetup.topm, top);
    }
}

} // namespace
