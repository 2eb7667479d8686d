// The attribute dialogs read against a score of several staves: the
// Transposing dialog on a voice-and-piano score.
#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "../tools/scoreread.h"

#include "dialogs/xposeform.h"
#include "layout/transposition.h"
#include "model/systems.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/ui/radiogroup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <deque>

namespace {

using namespace sv;

class Dialogaudit : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetmydialoglib();
        createsuppressedmessages();
        transposeextent = 1;
        transposedistance = 0;
        transposeclef = 0;
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
    }
    void TearDown() override
    {
        resetmydialoglib();
        resetscore(doc, session);
    }
    svtest::Scriptedhooks hooks;
};

// The question of how six accidentals are written belongs to a run that
// goes ahead; a declined confirmation or stems warning ends it first.
TEST_F(Dialogaudit, ADeclinedTranspositionAsksNothingMore)
{
    Ttransposition whole = wholescoretransposition(score, 3);
    const int8_t six = findsixaccidentalkey(score, whole.selected, whole.first, whole.last, 3);
    ASSERT_TRUE(six == 6 || six == -6) << "the fixture must reach a key of six accidentals";
    const struct {
        const char *what;
        bool stems;
        std::deque<int> answers;
        size_t shown; // messages before the dialog closes
    } cases[] = {
        {"confirmation declined", false, {mrcancel}, 1},
        {"stems warning declined", true, {mrok, mrcancel}, 2},
        {"both accepted", true, {mrok, mrok, mryes}, 3},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
        resetmydialoglib();
        createsuppressedmessages();
        int applied = 0, sixkey = 0;
        Txposecursor cursor{1, 0, 0};
        systemextent(score, 1, cursor.systemfirst, cursor.systemlast);
        TXposeForm d(score, cursor, [&](const Txposechoice &choice) {
            ++applied;
            sixkey = choice.run.sixkey;
            return true;
        });
        d.show();
        d.rgextent->setitemindex(1);
        d.setdistance(3);
        d.cbstemchange->setChecked(c.stems);
        hooks.messages.clear();
        hooks.answers = c.answers;
        d.bbDoIt->click();
        ASSERT_EQ(hooks.messages.size(), c.shown) << c.what;
        const bool ran = c.answers.back() != mrcancel;
        EXPECT_EQ(applied, ran ? 1 : 0) << c.what;
        EXPECT_EQ(d.result(), ran ? mryes : mrcancel) << c.what;
        if (ran) {
            EXPECT_EQ(hooks.messages.back().text.rfind("One or more passages will result in a key signature of 6", 0),
                      0u);
            EXPECT_EQ(sixkey, 6) << "Yes chooses sharps";
        }
    }
}

} // namespace
