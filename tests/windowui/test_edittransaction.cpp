// One edit, one transaction: a committed edit is one undo step, marks the
// score modified and leaves the page as a full redraw draws it; an edit
// left without commit leaves the score as it was, byte for byte, and no
// step behind.
#include "windowfixture.h"
#include "menushown.h"

#include "layout/undorestore.h"
#include "model/compact.h"
#include "model/systemtable.h"
#include "model/undo.h"
#include "model/edit.h"
#include "../support/stavebytes.h"

#include <QAction>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using namespace sv;

class Edittransaction : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        stave(100, 1, true);
        stave(200, 1, false);
        stave(300, 1, false);
        svtest::note(*score.staves[2], 100, 1, 3);
        // Settled as a loaded score is, so that only the edits change bytes.
        for (uint16_t s = 1; s <= score.stavecount; ++s) compactstave(score, session, s, false);
        buildsystemtable(score);
        extents();
        session.currentstave = 2;
        session.cursorx = 150;
        doc.journal.levels = 10;
        undoopen(doc.journal);
        open();
        window->setmode(emmusic);
        window->drawall(1);
        window->showeditcursor(true, false);
    }
    void TearDown() override
    {
        resetundo(doc);
        WindowTest::TearDown();
    }
    // The score's stave records as bytes; a difference is named by its
    // stave and offset.
    struct Bytes {
        std::vector<std::vector<uint8_t>> staves;
        bool operator==(const Bytes &) const = default;
    };
    friend std::ostream &operator<<(std::ostream &out, const Bytes &b)
    {
        out << b.staves.size() - 1 << " staves";
        return out;
    }
    static ::testing::AssertionResult same(const Bytes &a, const Bytes &b)
    {
        if (a.staves.size() != b.staves.size())
            return ::testing::AssertionFailure() << a.staves.size() - 1 << " staves, not " << b.staves.size() - 1;
        for (size_t s = 0; s < a.staves.size(); ++s)
            for (size_t i = 0; i < a.staves[s].size(); ++i)
                if (a.staves[s][i] != b.staves[s][i])
                    return ::testing::AssertionFailure() << "stave " << s << " differs at byte " << i;
        return ::testing::AssertionSuccess();
    }
    Bytes stavebytes() const
    {
        Bytes bytes;
        for (int s = 0; s <= score.stavecount; ++s) {
            bytes.staves.push_back(svtest::stavebytes(*score.staves[s]));
        }
        return bytes;
    }
    // The page with the edit cursor taken off, as the drawing left it.
    QImage pagewithoutcursor()
    {
        const bool shown = window->cursorshown;
        window->showeditcursor(false, false);
        QImage image = page();
        if (shown) window->showeditcursor(true, false);
        return image;
    }
};

TEST_F(Edittransaction, CommitIsOneStepModifiedAndDrawn)
{
    const auto before = stavebytes();
    {
        Tedit edit(doc, 2);
        svtest::note(*score.staves[2], 200, 3, 3);
        svtest::note(*score.staves[2], 250, -2, 2);
        edit.commit();
    }
    EXPECT_EQ(doc.journal.recordcount, 1);
    EXPECT_TRUE(window->modified());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" (modified)")));
    EXPECT_TRUE(svtest::shownenabled(window->acUndo));
    EXPECT_TRUE(window->action(QStringLiteral("Undo1"))->isEnabled());

    const QImage drawn = pagewithoutcursor();
    window->drawall(1);
    EXPECT_EQ(svtest::differing(drawn, pagewithoutcursor()), 0) << "the page is as a full redraw draws it";

    // The step taken is the edit's: undoing it gives the score back.
    undolaststep(doc, session);
    EXPECT_TRUE(same(stavebytes(), before));
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Edittransaction, RangeCommitRecordsTheRangeAsOneStep)
{
    const auto before = stavebytes();
    {
        Tedit edit(doc, 1, 3, uorange);
        for (uint16_t s = 1; s <= 3; ++s) svtest::note(*score.staves[s], 300, 0, 2);
        edit.commit(Tedit::redrawpage);
    }
    EXPECT_EQ(doc.journal.recordcount, 3) << "one record per stave";
    undolaststep(doc, session);
    EXPECT_TRUE(same(stavebytes(), before)) << "one undo takes the whole range back";
    EXPECT_FALSE(canundo(doc.journal));
}

// However the edit is left without commit, nothing of it stays.
TEST_F(Edittransaction, LeftWithoutCommitChangesNothing)
{
    struct Case {
        const char *name;
        uint16_t first, last;
        uint8_t code;
        bool thrown;
    };
    const Case cases[] = {
        {"one stave, returned", 2, 2, uoinplace, false},
        {"one stave, thrown", 2, 2, uoinplace, true},
        {"range", 1, 3, uorange, false},
        {"whole score, a stave added", 1, 3, uowholescore, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = stavebytes();
        const uint16_t count = score.stavecount;
        const uint16_t cursorstave = session.currentstave;
        const int32_t x = session.cursorx;
        const QImage shown = pagewithoutcursor();
        try {
            Tedit edit(doc, c.first, c.last, c.code);
            for (uint16_t s = c.first; s <= c.last; ++s) {
                svtest::note(*score.staves[s], 220, 2, 3);
                score.staves[s]->objects[1].x = 44;
            }
            if (c.code == uowholescore) svtest::plainstave(score, 400);
            session.currentstave = 3;
            session.cursorx = 300;
            window->setmodified(true); // as a model routine may do on its way
            if (c.thrown) throw std::runtime_error("refused");
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(score.stavecount, count);
        EXPECT_TRUE(same(stavebytes(), before));
        EXPECT_EQ(session.currentstave, cursorstave);
        EXPECT_EQ(session.cursorx, x);
        EXPECT_FALSE(canundo(doc.journal));
        EXPECT_EQ(doc.journal.recordcount, 0);
        EXPECT_FALSE(window->modified());
        EXPECT_FALSE(svtest::shownenabled(window->acUndo));
        EXPECT_EQ(svtest::differing(shown, pagewithoutcursor()), 0) << "the page shows the score as it was";
    }
}

// An edit abandoned inside another puts the cursor back where it stood when
// the inner one began; the outer one, committed, keeps where it went after.
TEST_F(Edittransaction, AbandonedInnerEditPutsTheCursorBack)
{
    {
        Tedit outer(doc, 1, 3, uorange);
        session.currentstave = 3;
        session.cursorx = 220;
        try {
            Tedit inner(doc, 2);
            svtest::note(*score.staves[2], 240, 2, 3);
            session.currentstave = 1;
            session.cursorx = 400;
            throw std::runtime_error("refused");
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(session.currentstave, 3);
        EXPECT_EQ(session.cursorx, 220);
        session.cursorx = 260;
        outer.commit();
    }
    EXPECT_EQ(session.currentstave, 3);
    EXPECT_EQ(session.cursorx, 260);
}

// An abandoned edit takes only its own step: the earlier one still undoes.
TEST_F(Edittransaction, AbandonKeepsEarlierSteps)
{
    const auto first = stavebytes();
    {
        Tedit edit(doc, 1);
        svtest::note(*score.staves[1], 120, 4, 3);
        edit.commit();
    }
    const auto second = stavebytes();
    {
        Tedit edit(doc, 1, 3, uorange);
        svtest::note(*score.staves[3], 120, 4, 3);
    }
    EXPECT_TRUE(same(stavebytes(), second));
    EXPECT_EQ(doc.journal.recordcount, 1);
    EXPECT_TRUE(window->modified()) << "the committed edit keeps its mark";
    undolaststep(doc, session);
    EXPECT_TRUE(same(stavebytes(), first));
}

// With undo off there is no step, but an abandoned edit is still undone.
TEST_F(Edittransaction, UndoOffStillRestores)
{
    resetundo(doc);
    doc.journal.levels = 0;
    undoopen(doc.journal);
    const auto before = stavebytes();
    {
        Tedit edit(doc, 2);
        svtest::note(*score.staves[2], 220, 2, 3);
    }
    EXPECT_TRUE(same(stavebytes(), before));
    {
        Tedit edit(doc, 2);
        svtest::note(*score.staves[2], 220, 2, 3);
        edit.commit();
    }
    EXPECT_EQ(score.staves[2]->nobj, 3);
    EXPECT_TRUE(window->modified());
    EXPECT_FALSE(svtest::shownenabled(window->acUndo));
}

} // namespace
