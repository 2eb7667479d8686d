// The error checks dialog hands back its range and boxes; the possible
// problems window is laid out with nothing to act on.
#include "dialogs/errorchecks.h"

#include "services/mydialoglib.h"
#include "services/terminology.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace sv;

namespace {

// Drives two dialogs with real button clicks and reads the outcome back through their getters.
// Range and check bits go in before the window is shown, a click on OK or Abort sets the result,
// and both values are read after that. The stave wording depends on the global language when a
// dialog is built, so the test puts it back to 0. The problems window is one shared object, handed
// out again on a second call.
TEST(Errorchecks, SettersShowWhatGettersReadBack)
{
    resetterminology();
    struct Case {
        int range;
        uint8_t checks;
        bool press;          // a box clicked by the user
        int result;
        uint8_t wanted;
    };
    const Case cases[] = {
        {3, 0x0F, false, mrok, 0x0F},
        {1, 0x0F, true, mrok, 0x0E},
        {2, 0x01, false, mrabort, 0x01},
        {0, 0x00, true, mrok, 0x01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range);
        TformErrors dialog;
        dialog.setrange(c.range);
        dialog.seterrorchecks(c.checks);
        dialog.show();
        EXPECT_TRUE(dialog.cbbadattach->isVisible());
        EXPECT_FALSE(dialog.cboverlap->isVisible());
        EXPECT_EQ(dialog.rbrange[c.range]->isChecked(), true);
        // The box stands for bit 0 of the mask: a click turns 0x0F into 0x0E and 0x00 into 0x01.
        if (c.press) dialog.cbbadattach->click();
        (c.result == mrok ? dialog.bbOK : dialog.bbAbort)->click();
        EXPECT_EQ(dialog.result(), c.result);
        // Abort does not undo the values: the third row still reads back 2 and 0x01, so the result
        // alone tells the two endings apart.
        EXPECT_EQ(dialog.range(), c.range);
        EXPECT_EQ(dialog.errorchecks(), c.wanted);
    }
}

TEST(Errorchecks, TheFirstRangeItemUsesTheUsersStaveWord)
{
    for (uint8_t words : {0, 1}) {
        language = words;
        TformErrors dialog;
        EXPECT_EQ(dialog.rbrange[0]->text(), words ? "This &staff" : "This &stave");
        EXPECT_EQ(dialog.windowTitle(), "Error checks");
    }
    language = 0;
}

TEST(Errorchecks, ThePossibleProblemsWindowOffersOnlyClose)
{
    TErrorlistForm *form = errorlistform();
    ASSERT_EQ(form, errorlistform());
    EXPECT_EQ(form->windowTitle(), "Possible problems");
    form->show();
    EXPECT_FALSE(form->bbShow->isEnabled());
    EXPECT_FALSE(form->bbPrint->isEnabled());
    form->bbClose->click();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
