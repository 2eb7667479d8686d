#include "model/common.h"
#include "model/edit.h"
#include "model/undo.h"
#include "model/selection.h"
#include "model/session.h"
#include "layout/undorestore.h"
#include "scorebuilder.h"
#include "../support/sessioncursor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace sv;

namespace {

class Modelaudit : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(doc);
        installeditlistener(doc, &cursor);
    }
    void TearDown() override
    {
        installeditlistener(doc, nullptr);
        resetundo(doc);
        ScoreTest::TearDown();
    }
    // Staves joined as one system, a note on each at x 100.
    void system(int staves)
    {
        for (int s = 1; s <= staves; ++s) {
            Tstaverecord &st = addstave(s < staves);
            addnote(st, 100, s);
            st.pagen = 1;
        }
    }
    // A new score of that system, no journal, no messages.
    void fresh(int staves)
    {
        resetundo(doc);
        sv::resetscore(doc, session);
        sv::createstavezero(score);
        links.messages.clear();
        system(staves);
    }
    void openjournal(int32_t depth)
    {
        doc.journal.levels = depth;
        undoopen(doc.journal);
    }
    std::vector<int> notexs() const
    {
        std::vector<int> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->objects[1].x);
        return v;
    }
    svtest::Sessioncursor cursor{session};
};

// A step whose records a later step wrote over, some or all, is not undone
// in part: the score stays as it is, the user hears once that undo cannot
// go that far, and the step is forgotten.
TEST_F(Modelaudit, AStepPartlyWrittenOverIsNotUndoneInPart)
{
    struct Case {
        const char *what;
        int staves;
        int32_t depth;
        uint16_t first, last;
        uint8_t code;
        uint16_t overlast; // the later step: first..overlast
    };
    const Case cases[] = {
        {"four-part choir, one system as a range", 4, 4, 1, 4, uorange, 1},
        {"voice and piano, the two hands as a pair", 3, 2, 2, 3, uopair, 2},
        {"four-part choir, written over whole", 4, 4, 1, 4, uorange, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh(c.staves);
        openjournal(c.depth);
        {
            Tedit edit(doc, c.first, c.last, c.code);
            for (uint32_t s = c.first; s <= c.last; ++s) score.staves[s]->objects[1].x = 300;
            edit.commit();
        }
        {
            // Writes over the oldest records of the step before.
            Tedit edit(doc, c.first, c.overlast, c.overlast == c.first ? uoinplace : uorange);
            for (uint32_t s = c.first; s <= c.overlast; ++s) score.staves[s]->objects[1].x = 500;
            edit.commit();
        }
        const std::vector<int> edited = [&] {
            std::vector<int> v = notexs();
            for (uint32_t s = c.first; s <= c.overlast; ++s) v[s - 1] = 300;
            return v;
        }();
        ASSERT_TRUE(undolaststep(doc, session));
        ASSERT_EQ(notexs(), edited);
        ASSERT_TRUE(links.messages.empty());

        EXPECT_FALSE(undolaststep(doc, session));
        EXPECT_EQ(notexs(), edited);
        ASSERT_EQ(links.messages.size(), 1u);
        EXPECT_EQ(links.messages[0].text, "Undo depth exceeded. Cannot undo.");
        EXPECT_FALSE(canundo(doc.journal));
        EXPECT_FALSE(links.undoenabled.back());
    }
}

// Four single steps in a ring of three: three undo, the fourth says the
// ring went over it.
TEST_F(Modelaudit, AFourthStepInARingOfThreeIsNotUndone)
{
    system(4);
    openjournal(3);
    for (uint16_t s = 1; s <= 4; ++s) {
        Tedit edit(doc, s);
        score.staves[s]->objects[1].x = 300;
        edit.commit();
    }
    for (int k = 4; k >= 2; --k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(undolaststep(doc, session));
        EXPECT_EQ(score.staves[k]->objects[1].x, 100);
    }
    EXPECT_TRUE(links.messages.empty());
    EXPECT_FALSE(undolaststep(doc, session));
    EXPECT_EQ(score.staves[1]->objects[1].x, 300);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text, "Undo depth exceeded. Cannot undo.");
}

// A pair or an insertion at the last stave has no next stave recorded, so
// undoing it must leave the step before it alone.
TEST_F(Modelaudit, AStepAtTheLastStaveLeavesTheStepBeforeIt)
{
    struct Case {
        const char *what;
        uint8_t code;
    };
    const Case cases[] = {{"pair at the piano's left hand", uopair}, {"stave inserted after it", uoinserted}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh(3);
        openjournal(20);
        {
            Tedit edit(doc, 1);
            score.staves[1]->objects[1].x = 300;
            edit.commit();
        }
        {
            Tedit edit(doc, 3, 3, c.code);
            score.staves[3]->objects[1].x = 400;
            if (c.code == uoinserted) appendstave(score);
            edit.commit();
        }
        EXPECT_TRUE(undolaststep(doc, session));
        EXPECT_EQ(score.stavecount, 3);
        EXPECT_EQ(notexs(), (std::vector<int>{300, 100, 100}));
        EXPECT_TRUE(canundo(doc.journal));
    }
}

// An every-stave step undone gives back the stave table as it was, and
// the repagination after it is no step of its own.
TEST_F(Modelaudit, AnEveryStaveStepGivesBackTheTable)
{
    struct Case {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a stave added below the choir", [&] { addnote(*appendstave(score), 100, 5); }},
        {"the bass removed", [&] { removestaverecord(score, 4); }},
        {"alto and tenor removed", [&] {
             removestaverecord(score, 2);
             removestaverecord(score, 2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh(4);
        for (uint16_t s = 1; s <= 4; ++s) score.staves[s]->objects[1].x = int16_t(100 + s);
        openjournal(20);
        {
            Tedit edit(doc, 1, score.stavecount, uoeverystave);
            c.change();
            for (uint16_t s = 1; s <= score.stavecount; ++s) score.staves[s]->objects[1].x = 900;
            edit.commit();
        }
        EXPECT_TRUE(undolaststep(doc, session));
        EXPECT_EQ(notexs(), (std::vector<int>{101, 102, 103, 104}));
        EXPECT_FALSE(canundo(doc.journal));
    }
}

// The page image is rebuilt when undo changes the printable width in
// pixels, and only then.
TEST_F(Modelaudit, UndoRebuildsThePageImageWhenThePrintableWidthChanges)
{
    struct Rebuildlinks : svtest::Recordinglinks {
        int rebuilds = 0;
        void rebuildpageimage() override { ++rebuilds; }
    };
    struct Case {
        const char *what;
        std::function<void()> change;
        int rebuilds;
    };
    const Case cases[] = {
        {"page width", [&] { score.pagesetup.width = 11; }, 1},
        {"left margin", [&] { score.pagesetup.leftm = 1.5; }, 1},
        {"gutter", [&] { score.pagesetup.gutm = 0.5; }, 1},
        {"stave size", [&] { setstavescale(score, 0.2); }, 1},
        {"top margin only", [&] { score.pagesetup.topm = 2; }, 0},
        {"nothing of the page", [] {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh(2);
        score.pagesetup.width = 8.5;
        score.pagesetup.height = 11;
        setstavescale(score, 0.25);
        openjournal(20);
        {
            Tedit edit(doc, 1);
            score.staves[1]->objects[1].x = 300;
            edit.commit();
        }
        c.change();
        Rebuildlinks rebuild;
        installuihooks(&rebuild);
        undolaststep(doc, session);
        installuihooks(&links);
        EXPECT_EQ(rebuild.rebuilds, c.rebuilds);
        EXPECT_DOUBLE_EQ(score.pagesetup.width, 8.5);
        EXPECT_DOUBLE_EQ(score.stavescale, 0.25);
    }
}

// Two voices on a stave: a chord of the upper voice at x 100 and a note of
// the lower voice beside it. Only mode 0 removes and mode 1 adds (s, k)
// itself; any other mode adds its chord but never the object alone, and
// every mode but 0 first takes a single selected object as the template.
TEST_F(Modelaudit, SelectionModesOtherThanAddAndRemove)
{
    struct Case {
        const char *what;
        int mode, extent;
        std::vector<std::pair<int, int>> after;
        bool template_;
    };
    const Case cases[] = {
        {"add the object", 1, 0, {{1, 4}, {1, 2}}, true},
        {"remove the object", 0, 0, {{1, 4}}, false},
        {"mode 2, the object", 2, 0, {{1, 4}}, true},
        {"mode 2, its chord", 2, 1, {{1, 4}, {1, 1}, {1, 2}}, true},
        {"mode 0, its chord", 0, 1, {{1, 4}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sv::resetscore(doc, session);
        sv::createstavezero(score);
        resetselection(session);
        Tstaverecord &st = addstave();
        addnote(st, 100, 0).note.s = 0;   // 1
        addnote(st, 100, 4, 5).note.s = 0; // 2
        addnote(st, 100, -4).note.s = 1;  // 3: the lower voice
        addnote(st, 50, 2, 6).note.s = 0;  // 4
        selectobject(session, 1, 4);
        if (c.mode == 0) selectobject(session, 1, 2);
        session.inserttemplate.typ = oknothing;
        changeselection(score, session, 1, 2, c.mode, c.extent);
        std::vector<std::pair<int, int>> got;
        for (int i = 1; i <= session.selectioncount; ++i)
            got.emplace_back(session.selection[i].stave, session.selection[i].object);
        EXPECT_EQ(got, c.after);
        EXPECT_EQ(session.inserttemplate.typ == oknote && session.inserttemplate.note.d == 6, c.template_);
    }
}

} // namespace
