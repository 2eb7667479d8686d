// The hyphenation check over a hand-made word list ("Hyphen.lib" in
// Windows-1252, a middle dot 0xB7 at each break).
#include "../support/scoretest.h"
#include "dialogs/hyphenlist.h"

#include "model/common.h"
#include "model/presets.h"
#include "model/session.h"
#include "services/hyphenation.h"
#include "services/mydialoglib.h"
#include "window/commands_tools.h"
#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QProgressBar>

namespace {
using Lyricwords = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// Follows lyrics from loose syllables on a stave to corrected words. Syllables are joined into
// hyphenated words, the form compares these with the loaded word list and lists the doubtful ones,
// and the ticked rows come out as fixes. The form itself never edits the score: a fix changes
// syllables when it is passed to correcthyphenation. The word list is shared state, loaded before
// each form test and dropped after it.
TEST_F(Lyricwords, SyllablesJoinAcrossTheirHyphens)
{
    using V = std::vector<std::string>;
    const struct {
        V items, words;
    } cases[] = {
        {{"a", "-", "gain"}, {"a-gain"}},
        {{"sing", "-", "-", "ing", "now"}, {"sing-ing", "now"}},
        {{"mu", "-", "sic", "a", "-", "gain"}, {"mu-sic", "a-gain"}},
        {{"three", "-", "syl", "-", "la"}, {"three-syl-la"}},
        {{"one"}, {"one"}},
    };
    // A run of hyphens counts as one, so "sing", "-", "-", "ing" gives "sing-ing"; an item with no
    // hyphen before it, such as "now", starts a new word.
    for (const auto &c : cases) EXPECT_EQ(joinlyricwords(c.items), c.words);
}

// Loads the word list for each test and supplies staves of lyrics. Message boxes are caught by the
// scripted hooks, so a test can read their text without anyone having to close them.
class Hyphenation : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        initpresets();
        resetscore(doc, session);
        createstavezero(score);
        // A fatal failure here makes gtest skip the test body, so no test runs against an empty
        // word list; TearDown still runs.
        ASSERT_TRUE(loadhyphenation(SV_FIXTURES "/hyphenation/"));
    }
    void TearDown() override
    {
        resethyphenation();
        resetscore(doc, session);
    }
    // A line of syllables at y 140, and a sound second verse lower down.
    Tstaverecord &lyrics(const std::vector<std::string> &syllables)
    {
        // Each call adds one more stave, which is how the Stop test gets staves 1 to 3.
        Tstaverecord &r = svtest::plainstave(score, 100);
        int x = 40;
        for (const std::string &s : syllables) {
            // x grows before it is used, so the first syllable lands at 80, the next at 120.
            Tobjectrecord &o = svtest::add(r, okfulltext, x += 40, 140);
            o.ttyp = s == "-" ? 0 : 1;
            o.ftext.fstr = s;
        }
        // "sing-ing" agrees with the word list, so this verse adds no row; it also gives the texts
        // at y 160 something that must stay untouched.
        Tobjectrecord &verse = svtest::add(r, okfulltext, 60, 160);
        verse.ttyp = 1;
        verse.ftext.fstr = "sing-ing";
        return r;
    }
    std::vector<std::string> texts(int s, int y = 140)
    {
        std::vector<std::string> v;
        // Objects count from 1 to nobj inclusive. The texts come back in stave order, not sorted
        // by x.
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (score.staves[s]->objects[k].typ == okfulltext && score.staves[s]->objects[k].y == y)
                v.emplace_back(score.staves[s]->objects[k].ftext.fstr.view());
        return v;
    }
    svtest::Scriptedhooks hooks;
};

TEST_F(Hyphenation, DoubtfulWordsAreListedAndTheTickedOnesCorrected)
{
    const std::vector<std::string> syllables{"ag", "-", "ain", "mu", "-", "sic", "xy", "-", "zzy", "a", "-", "g", "-", "ain"};
    lyrics(syllables);
    Tformhyphenlist form(score, 1, 1);
    form.show();
    // "mu-sic" is the one word of the four that agrees with the list, which leaves three rows.
    ASSERT_EQ(form.problemcount(), 3);
    EXPECT_EQ(form.labtotal->text(), "Total problems found : 3");
    EXPECT_TRUE(form.sgErrors->isVisible());
    const struct {
        const char *found, *should;
        bool correct;
    } rows[] = {{"ag-ain", "a-gain", true}, {"xy-zzy", "Not found in dictionary", false}, {"a-g-ain", "a-gain", true}};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(form.rowstave(r), 1);
        EXPECT_EQ(form.rowfound(r), rows[r - 1].found);
        EXPECT_EQ(form.rowshouldbe(r), rows[r - 1].should);
        EXPECT_EQ(form.correctrow(r), rows[r - 1].correct) << r;
    }
    // The grid widget counts its rows from 0, while rowstave, rowfound and correctrow count from
    // 1, so item row 0 is problem 1.
    EXPECT_EQ(form.sgErrors->item(0, 0)->text(), " 1");

    form.butNone->click();
    for (int r = 1; r <= 3; ++r) EXPECT_FALSE(form.correctrow(r));
    form.butAll->click();
    EXPECT_FALSE(form.correctrow(2)) << "a word not in the list cannot be ticked";
    form.gridclick(2, 3);
    EXPECT_FALSE(form.correctrow(2));
    // A click in column 3 toggles the tick: off here, on again with the next one.
    form.gridclick(1, 3);
    EXPECT_FALSE(form.correctrow(1));
    form.gridclick(1, 3);
    EXPECT_TRUE(form.correctrow(1));
    form.gridclick(1, 1);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Only the last column responds to clicking");

    form.butCorrect->click();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[1].heading, "Automatic hyphenation correction");
    // Two rows are ticked but one counts: "ag-ain" and "a-gain" both have two syllables, while
    // "a-g-ain" has three against two.
    EXPECT_EQ(hooks.messages[1].text, "Number of words corrected was 1") << "an unequal split corrects nothing";
    EXPECT_EQ(form.result(), mrok);
    const std::vector<Thyphenfix> fixes{{1, "ag-ain", "a-gain", 140}, {1, "a-g-ain", "a-gain", 140}};
    // The list of fixes still holds both ticked rows; the unequal one is turned down when it is
    // applied, not filtered out here.
    EXPECT_EQ(form.corrections(), fixes);
    EXPECT_EQ(texts(1), syllables) << "the dialog leaves the score to the window";

    for (const Thyphenfix &fix : form.corrections()) correcthyphenation(score, session, fix);
    EXPECT_EQ(texts(1), (std::vector<std::string>{"a", "-", "gain", "mu", "-", "sic", "xy", "-", "zzy", "a", "-",
                                                   "g", "-", "ain"}))
        << "a suggestion split into fewer syllables changes nothing";
}

// Each new syllable keeps the centre of the one it replaces; a fix for a
// stave that is not there, or a word not on the stave, changes nothing.
TEST_F(Hyphenation, ACorrectionKeepsEachSyllableCentred)
{
    lyrics({"ag", "-", "ain"});
    const Tstaverecord &r = *score.staves[1];
    const int16_t x1 = r.objects[1].x, x3 = r.objects[3].x;
    const auto before = texts(1);
    // Four fixes that find nothing: stave 2 does not exist, stave 0 has no such lyrics, "xy-zzy"
    // is not on stave 1, and y 160 holds just "sing-ing".
    for (const Thyphenfix &fix : {Thyphenfix{2, "ag-ain", "a-gain", 140}, Thyphenfix{0, "ag-ain", "a-gain", 140},
                                  Thyphenfix{1, "xy-zzy", "x-yzzy", 140}, Thyphenfix{1, "ag-ain", "a-gain", 160}}) {
        correcthyphenation(score, session, fix);
        EXPECT_EQ(texts(1), before) << fix.stave << " " << fix.found;
    }
    correcthyphenation(score, session, {1, "ag-ain", "a-gain", 140});
    ASSERT_EQ(texts(1), (std::vector<std::string>{"a", "-", "gain"}));
    // Object 1 shrinks from "ag" to "a" and object 3 grows from "ain" to "gain"; x is the left
    // edge, so keeping the centre moves them in opposite directions.
    EXPECT_GT(r.objects[1].x, x1) << "a shorter syllable moves right by half the difference";
    EXPECT_LT(r.objects[3].x, x3) << "a longer one moves left";
}

// Two verses under one tune, their syllables in stave order as the notes
// take them: every verse is read, a syllable typed with its own hyphen
// joins the next, a hyphen going on to the next system is no word, and a
// correction rewrites the word itself in its own case.
TEST_F(Hyphenation, EveryVerseIsCheckedAndEachWordCorrectedInPlace)
{
    Tstaverecord &r = svtest::plainstave(score, 100);
    const struct {
        int x, y;
        const char *text;
    } objects[] = {{40, 140, "Eve-"}, {40, 160, "Ag-"},   {80, 140, "ning"}, {80, 160, "ain"},
                   {120, 140, "morn"}, {120, 160, "day"}, {160, 140, "morn"}, {160, 160, "is"},  {180, 140, "--"},
                   {200, 140, "ing"},  {200, 160, "here"}, {240, 140, "glo"}, {260, 140, "-"}};
    // Hyphens get the same ttyp as syllables here, unlike in lyrics(), so they have to be
    // recognised by their text.
    for (const auto &o : objects) {
        Tobjectrecord &t = svtest::add(r, okfulltext, o.x, o.y);
        t.ttyp = 1;
        t.ftext.fstr = o.text;
    }
    Tformhyphenlist form(score, 1, 1);
    form.show();
    // "Eve-ning" passes, and "glo" with its trailing hyphen has no second syllable to check, so
    // "morn-ing" and "Ag-ain" remain.
    ASSERT_EQ(form.problemcount(), 2);
    EXPECT_EQ(form.rowfound(1), "morn-ing");
    EXPECT_EQ(form.rowshouldbe(1), "mor-ning");
    EXPECT_EQ(form.rowfound(2), "Ag-ain") << "the second verse is read";
    EXPECT_EQ(form.rowshouldbe(2), "A-gain") << "shown in the case it will be written";
    const std::vector<Thyphenfix> fixes{{1, "morn-ing", "mor-ning", 140}, {1, "Ag-ain", "A-gain", 160}};
    ASSERT_EQ(form.corrections(), fixes);

    for (const Thyphenfix &fix : fixes) correcthyphenation(score, session, fix);
    // The first "morn" has no hyphen after it and is passed over; the second is the start of the
    // word. The double hyphen is rewritten as a single one.
    EXPECT_EQ(texts(1, 140), (std::vector<std::string>{"Eve-", "ning", "morn", "mor", "-", "ning", "glo", "-"}))
        << "the lone word that looks like the first syllable stays";
    EXPECT_EQ(texts(1, 160), (std::vector<std::string>{"A-", "gain", "day", "is", "here"}));

    // A word with its hyphen typed in: the hyphen stays with the syllable.
    correcthyphenation(score, session, {1, "Eve-ning", "ev-ening", 140});
    // The fix is given in lower case, yet "Ev-" keeps its capital: the case is taken from the
    // syllables on the stave.
    EXPECT_EQ(texts(1, 140), (std::vector<std::string>{"Ev-", "ening", "morn", "mor", "-", "ning", "glo", "-"}));
}

TEST(Hyphencase, TheSuggestionTakesTheCaseOfTheWordFound)
{
    // Hyphens are left out when letters are paired, so "MORN-ING" gives "MOR-NING" although the
    // break moves. In the last row 7 letters face 10, and the suggestion comes back unchanged,
    // without even the capital.
    const struct {
        const char *found, *suggestion, *result;
    } cases[] = {{"Ag-ain,", "a-gain,", "A-gain,"},
                 {"MORN-ING", "mor-ning", "MOR-NING"},
                 {"morn-ing", "mor-ning", "mor-ning"},
                 {"Hal-le-lu", "hal-le-lu-jah", "hal-le-lu-jah"}};
    for (const auto &c : cases) EXPECT_EQ(keepcase(c.found, c.suggestion), c.result) << c.found;
}

// Stop, pressed while the check runs, ends it after the stave in hand; the
// rows found so far stay.
TEST_F(Hyphenation, StopKeepsTheRowsFoundSoFar)
{
    for (int s = 0; s < 3; ++s) lyrics({"ag", "-", "ain"});
    Tformhyphenlist form(score, 1, 3);
    // Queued before show because the whole check runs inside show; the click arrives when the
    // check lets events through.
    QTimer::singleShot(0, form.butStop, &QPushButton::click);
    form.show();
    ASSERT_EQ(form.problemcount(), 1);
    EXPECT_EQ(form.rowstave(1), 1);
    // One stave of three is done, and 100 / 3 gives 33: the bar stays where the check stopped.
    EXPECT_EQ(form.gProgress->value(), 33);
    EXPECT_FALSE(form.butStop->isEnabled());
    EXPECT_TRUE(form.butCorrect->isEnabled());
}

TEST_F(Hyphenation, AStaveWithoutProblemsCongratulates)
{
    lyrics({"a", "-", "gain", "sing", "-", "ing"});
    Tformhyphenlist form(score, 1, 1);
    form.show();
    EXPECT_EQ(form.problemcount(), 0);
    EXPECT_FALSE(form.sgErrors->isVisible());
    EXPECT_TRUE(form.labnoerrors->isVisible());
    EXPECT_FALSE(form.butCorrect->isEnabled());
    form.butFinished->click();
    // Finished ends with Rejected, so a caller can tell it from Correct, which ends with mrok.
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

} // namespace
