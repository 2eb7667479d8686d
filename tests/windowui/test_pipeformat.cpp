// Pipe-music formatting from Tools > Other: OK formats the score with the
// ticked options, Cancel and Remove-then-nothing leave what they should.
#include "windowfixture.h"

#include "dialogs/ghbdialog.h"
#include "model/undo.h"
#include "services/mydialoglib.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

namespace {

using namespace sv;

// Runs the pipe formatting dialog through its menu action, with a runner that clicks the boxes and
// buttons, and then reads the transposition and implied key signature it left on stave 1. The last
// test builds the dialog alone and checks only its own rule for when nothing is chosen. The undo
// journal is opened after the base SetUp and reset before the base TearDown.
class Pipeformat : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        doc.journal.levels = 20;
        undoopen(doc.journal);
        Tstaverecord &r = stave(100);
        svtest::note(r, 120, 6, 3).note.s = 0;
        extents();
    }
    void TearDown() override
    {
        TMDIChild::dialogrunner = nullptr;
        resetundo(doc);
        WindowTest::TearDown();
    }
};

TEST_F(Pipeformat, PipeFormattingTakesTheTickedOptionsOnlyOnOk)
{
    struct Case {
        const char *untick;
        // 1 clicks OK and 2 clicks Cancel.
        int result;
        int xpose, impliedkey;
        bool modified;
    } cases[] = {
        {"", 2, 0, 0, false},         // Cancel
        {"cbup1", 1, 0, 2, true},     // all but transpose
        {"", 1, 1, 2, true},          // all
    };
    for (const Case &c : cases) {
        // The cases share one score, so each starts from an unformatted stave; otherwise the
        // values of one case could pass for the work of the next.
        score.staves[1]->xpose = 0;
        score.staves[1]->impliedkeysig = 0;
        TMDIChild &w = open();
        ASSERT_TRUE(w.menu("MItoolsOther")->actions().contains(w.action("miFormatforGHB")));
        TMDIChild::dialogrunner = [c](QDialog &d) {
            auto &g = dynamic_cast<TGHBopts &>(d);
            EXPECT_EQ(g.windowTitle(), "Scottish Pipes");
            // The dialog opens with options already ticked, so OK without a click formats the
            // stave: transposition 0 to 1, implied key 0 to 2.
            EXPECT_FALSE(g.nothingchosen());
            if (c.untick[0]) g.findChild<QCheckBox *>(QString::fromLatin1(c.untick))->setChecked(false);
            (c.result == 1 ? g.ok : g.cancel)->click();
            return g.result();
        };
        w.action("miFormatforGHB")->trigger();
        EXPECT_EQ(score.staves[1]->xpose, c.xpose) << c.untick << c.result;
        EXPECT_EQ(score.staves[1]->impliedkeysig, c.impliedkey) << c.untick << c.result;
        EXPECT_EQ(w.modified(), c.modified);
    }
}

TEST_F(Pipeformat, RemoveThenOkTakesTheFormattingAway)
{
    score.staves[1]->xpose = 1;
    score.staves[1]->impliedkeysig = 2;
    TMDIChild &w = open();
    TMDIChild::dialogrunner = [](QDialog &d) {
        auto &g = dynamic_cast<TGHBopts &>(d);
        g.remove->click();
        EXPECT_TRUE(g.nothingchosen());
        g.ok->click();
        return g.result();
    };
    w.action("miFormatforGHB")->trigger();
    EXPECT_EQ(score.staves[1]->xpose, 0);
    EXPECT_EQ(score.staves[1]->impliedkeysig, 0);
}

TEST_F(Pipeformat, RemoveClearsEveryBoxAndThenNothingIsChosen)
{
    TGHBopts g;
    g.remove->click();
    EXPECT_TRUE(g.nothingchosen());
    g.cbtemper->setChecked(true);
    EXPECT_TRUE(g.nothingchosen()) << "the temperament does not count";
    g.cbsound->setChecked(true);
    EXPECT_FALSE(g.nothingchosen());
}

} // namespace
