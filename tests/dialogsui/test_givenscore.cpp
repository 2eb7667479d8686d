// Dialogs show the score their caller hands them, never the open one.
#include "../support/scoretest.h"
#include "dialogs/badbarform.h"
#include "dialogs/systemwizarddialog.h"

#include "model/barerrors.h"
#include "model/common.h"
#include "services/terminology.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

using namespace sv;

namespace {

// Keeps two scores side by side, the open one from the base fixture and one inside a second
// document, and checks that dialogs given the second never show data of the first. Both have two
// staves, but their page numbers and the name of group 140 differ, so a dialog reading the wrong
// score gives a visibly wrong text. The bar errors travel in the global midievents, not in either
// document, and are therefore cleared after each test.
class Givenscore : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetterminology();
        resetscore(doc, session);
        // The open score differs from the given one in everything looked at.
        for (uint16_t s = 1; s <= 2; ++s) {
            score.staves[s] = newstaverecord();
            score.staves[s]->pagen = 1;
            other.staves[s] = newstaverecord();
            other.staves[s]->pagen = uint16_t(3 + s);
        }
        score.stavecount = other.stavecount = 2;
        score.stavegroups[140].name = "Open";
        other.stavegroups[140].name = "Brass";
    }
    void TearDown() override
    {
        midievents.clear();
        resetscore(doc, session);
    }
    Tdocument otherdocument;
    Tscore &other = otherdocument.score;
};

TEST_F(Givenscore, ProblemBarsArePlacedOnTheGivenScoresPages)
{
    // Three entries give two lines: the list starts at entry 1, and entry 0 stays blank as a
    // filler.
    midievents.assign(3, Tbarerror{});
    midievents[1].stave = 1;
    midievents[1].bar = 2;
    midievents[2].stave = 2;
    midievents[2].bar = 5;
    Tbadbarform list;
    list.FormShow(otherdocument);
    // The pages come from the given score, 3 + 1 = 4 and 3 + 2 = 5; the open score would give page
    // 1 twice.
    const std::vector<std::string> expected = {"Stave 1 bar 2 (page 4)", "Stave 2 bar 5 (page 5)"};
    EXPECT_EQ(list.lines(), expected);
    // Showing the window keeps what its caller filled in.
    list.show();
    EXPECT_EQ(list.lines(), expected);
    EXPECT_EQ(list.memobarlist->toPlainText().toStdString(), "Stave 1 bar 2 (page 4)\nStave 2 bar 5 (page 5)");
    list.hide();
}

TEST_F(Givenscore, WizardNamesTheGivenScoresGroups)
{
    // Number 140 takes its caption from the score's own group names, 41 has the fixed name Violin,
    // and 0 means nothing is allocated. Swapping 140 and 41 shows that both buttons look names up
    // the same way.
    const struct {
        uint8_t up, down;
        const char *upcaption, *downcaption;
    } cases[] = {
        {140, 41, "Brass", "Violin"},
        {41, 140, "Violin", "Brass"},
        {0, 0, "None allocated", "None allocated"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.upcaption);
        TSysWizdialog wizard(other, 1);
        wizard.setstavecount(1);
        Twizardstave st;
        st.instrumentup = c.up;
        st.instrumentdown = c.down;
        wizard.setwizardstave(1, st);
        // The buttons are read after showstave, which puts the stored instruments of stave 1 on
        // them.
        wizard.showstave(1);
        EXPECT_EQ(wizard.bbUp->text().toStdString(), c.upcaption);
        EXPECT_EQ(wizard.bbDown->text().toStdString(), c.downcaption);
    }
}

} // namespace
