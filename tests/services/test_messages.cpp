/*
 * Checks message boxes, once-only messages, input prompts and debug letters against scripted
 * replies instead of a user. A test queues its answers and ticks in the hooks object, calls the sv
 * function, then inspects the request that the hooks recorded. The suppressed-message set, the
 * settings and the debug letters are global state in sv, so the fixture resets them around a test.
 * Two tests also follow that state out to a temporary ini file and back.
 */
#include "../support/scriptedhooks.h"

#include "services/programstate.h"
#include "services/debugletters.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/strings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// GoogleTest builds a new fixture object for each test, so the hooks start with empty scripts and
// recordings. The sv state outlives the object and needs the explicit resets.
class Messages : public ::testing::Test {
protected:
    svtest::Scriptedhooks hooks;
    void SetUp() override
    {
        sv::resetmydialoglib();
        sv::resetsettings();
        sv::resetdebugletters();
        // Made after the resets because once-only messages are skipped while there is no set;
        // without this call the tests that expect such a box would record none.
        sv::createsuppressedmessages();
    }
    // Runs even when an ASSERT has ended the test body early, so open settings or letters don't
    // leak into the next test.
    void TearDown() override
    {
        sv::resetmydialoglib();
        sv::resetsettings();
        sv::resetdebugletters();
    }
};

TEST_F(Messages, ShortFormsBuildTheirBoxes)
{
    hooks.answers = {sv::mrno};
    EXPECT_EQ(sv::showmessagebox("Head", "Body", sv::mtconfirmation, sv::mbyes | sv::mbno), sv::mrno);
    // Fatal on purpose: the next line indexes the first request, which would be out of range if no
    // box had been recorded.
    ASSERT_EQ(hooks.messages.size(), 1u);
    const sv::Tmessagerequest &m = hooks.messages[0];
    EXPECT_EQ(m.caption, "Scorevane");
    EXPECT_EQ(m.heading, "Head");
    EXPECT_EQ(m.text, "Body");
    EXPECT_EQ(m.kind, sv::mtconfirmation);
    // Yes is 1 and No is 2, so the requested set must arrive unchanged as 3.
    EXPECT_EQ(m.buttons, 3);
    EXPECT_TRUE(m.overform);
    EXPECT_EQ(m.form, nullptr);
    EXPECT_FALSE(m.tickbox);
    EXPECT_EQ(m.focusindex, 0);

    // The information form differs from showmessagebox in its defaults: custom kind, a lone OK
    // button, and not placed over a form.
    sv::showinfomessage("Done");
    const sv::Tmessagerequest &i = hooks.messages[1];
    EXPECT_EQ(i.caption, "Scorevane");
    EXPECT_EQ(i.kind, sv::mtcustom);
    EXPECT_EQ(i.buttons, sv::mbok);
    EXPECT_FALSE(i.overform);
    EXPECT_EQ(i.left, -1);

    sv::showmessageboxtext("Plain", sv::mterror, sv::mbok);
    EXPECT_EQ(hooks.messages[2].heading, "");
    EXPECT_EQ(hooks.messages[2].kind, sv::mterror);
}

TEST_F(Messages, DefaultAndCancelButtonsFollowTheSet)
{
    // Bits are Yes 1, No 2, OK 4, Cancel 8, Abort 16, Retry 32. The cancel result is picked by
    // rank, not by bit order: 24 gives Cancel over Abort, 19 gives Abort over No, 6 gives No over
    // OK, and 4 falls back to OK itself. A set with no fitting button gives 0, as 16 does for the
    // default and 32 for cancel.
    struct { uint16_t set; int def, cancel; } cases[] = {
        {3, sv::mryes, sv::mrno}, {17, sv::mryes, sv::mrabort}, {20, sv::mrok, sv::mrabort},
        {12, sv::mrok, sv::mrcancel}, {9, sv::mryes, sv::mrcancel}, {6, sv::mrok, sv::mrno},
        {1028, sv::mrok, sv::mrok}, {32, sv::mrretry, 0}, {16, 0, sv::mrabort}, {19, sv::mryes, sv::mrabort},
        {4, sv::mrok, sv::mrok}, {24, 0, sv::mrcancel}};
    for (const auto &c : cases) {
        EXPECT_EQ(sv::defaultbuttonresult(c.set), c.def) << c.set;
        EXPECT_EQ(sv::cancelbuttonresult(c.set), c.cancel) << c.set;
    }
    // Captions and names are looked up by bit position, not by bit value: position 3 is the button
    // whose set value is 8.
    EXPECT_EQ(sv::buttoncaption(3), "Cancel");
    EXPECT_EQ(sv::buttoncaption(0), "&Yes");
    EXPECT_STREQ(sv::buttonname(10), "btnHelp");
    EXPECT_EQ(sv::tickboxsentence(sv::mtinformation),
              "If you do not wish to see this information box again, tick this box before closing");
    EXPECT_EQ(sv::kindword(sv::mtcustom), "box");
    EXPECT_EQ(sv::kindheadingcolour(sv::mterror), 0x0000FFu);
    EXPECT_EQ(sv::kindheadingcolour(sv::mtconfirmation), 0xFF0000u);
    // Arguments are lower bound, value, upper bound, so 7 is cut to 5.
    EXPECT_EQ(sv::boundint(1, 7, 5), 5);
    EXPECT_EQ(sv::boundint(10, 7, 5), 5); // the upper bound wins
    EXPECT_EQ(sv::boundint(1, -3, 5), 1);
}

TEST_F(Messages, OnceOnlyMessagesSkipByLevelAndSuppression)
{
    // Levels: minimum 3 shows at levels 1 and 2 only; 2147483647 always.
    for (uint8_t level = 1; level <= 4; ++level) {
        sv::userlevel = level;
        hooks.messages.clear();
        // OK comes back whether or not the box was shown, so a caller can't tell a skipped message
        // from an accepted one; the recorded count below tells them apart.
        EXPECT_EQ(sv::showmessageonce(7100, 3, true), sv::mrok);
        EXPECT_EQ(hooks.messages.size(), level < 3 ? 1u : 0u) << int(level);
        hooks.messages.clear();
        sv::showmessageonce(7100, 2147483647, false);
        EXPECT_EQ(hooks.messages.size(), 1u);
    }
    // The loop left the level at 4, which would hide a message whose minimum is 4. Level 1 lets
    // the next boxes through.
    sv::userlevel = 1;
    hooks.messages.clear();
    hooks.answers = {sv::mrcancel};
    EXPECT_EQ(sv::showmessageonce(7101, 4, true), sv::mrcancel);
    const sv::Tmessagerequest &m = hooks.messages.at(0);
    EXPECT_EQ(m.text, sv::loadstr(7101));
    EXPECT_EQ(m.kind, sv::mtwarning);
    EXPECT_EQ(m.buttons, sv::mbok | sv::mbcancel);
    EXPECT_TRUE(m.tickbox);
    EXPECT_EQ(m.focusindex, 1);
    EXPECT_EQ(m.caption, "Scorevane");

    // Ticked and cancelled: suppressed from then on, answering OK unseen.
    hooks.ticks = {true};
    hooks.answers = {sv::mrcancel};
    // The tick counts even though the answer is Cancel: this call returns the user's answer, and
    // the same number is skipped next time.
    EXPECT_EQ(sv::showtextonce(42, "Careful", 4, true, 0, true), sv::mrcancel);
    EXPECT_EQ(hooks.messages.back().buttons, sv::mbyes | sv::mbno);
    EXPECT_TRUE(sv::messageboxticked);
    const size_t shown = hooks.messages.size();
    EXPECT_EQ(sv::showtextonce(42, "Careful", 4, true, 0, true), sv::mrok);
    EXPECT_EQ(hooks.messages.size(), shown);

    // Information form: heading, kind, and a bit beyond the set grows it.
    hooks.ticks = {true};
    EXPECT_EQ(sv::showinfoonce(2500, 4, false), sv::mrok);
    EXPECT_EQ(hooks.messages.back().heading, "Information");
    EXPECT_EQ(hooks.messages.back().kind, sv::mtinformation);
    EXPECT_EQ(hooks.messages.back().buttons, sv::mbok);
    // Number 2500 needs index 2500, hence at least 2501 entries.
    EXPECT_GE(sv::suppressedmessages->size(), 2501u);
    EXPECT_TRUE((*sv::suppressedmessages)[2500]);

    // Without the set nothing is shown.
    sv::suppressedmessages.reset();
    const size_t before = hooks.messages.size();
    EXPECT_EQ(sv::showmessageonce(7101, 4, true), sv::mrok);
    EXPECT_EQ(hooks.messages.size(), before);
}

// Numbers are stored as three hex digits each, joined without separators and split over several
// Boring strings.
TEST_F(Messages, SuppressedSetSurvivesARestartAndCanBeReinstated)
{
    QTemporaryDir dir;
    const std::string ini = dir.filePath("s.ini").toStdString();
    sv::opensettings(ini, 1);
    // 80 suppressed messages overflow the first string into the second.
    for (int i = 0; i < 80; ++i) (*sv::suppressedmessages)[static_cast<size_t>(10 + i * 20)] = true;
    (*sv::suppressedmessages)[1999] = true;
    sv::writesuppressedmessages();
    const std::string b1 = sv::readsettingstring("User", "Boring1", "");
    // 74 numbers of three digits make 222 characters. With 81 numbers in total, the other 7 go to
    // the second string. The first two, 10 and 30, are written 00A and 01E.
    EXPECT_EQ(b1.size(), 222u);
    EXPECT_EQ(b1.substr(0, 6), "00A01E");
    EXPECT_EQ(sv::readsettingstring("User", "Boring2", "").size(), 7u * 3u);
    // The default "x" would come back if the key were missing, so an empty result proves that the
    // unused string was written as empty.
    EXPECT_EQ(sv::readsettingstring("User", "Boring3", "x"), "");
    sv::closesettings();

    // Stands in for a restart: the memory state is dropped and the set has to come back from the
    // file alone. SetUp's createsuppressedmessages is not repeated, so reading must provide the
    // set itself.
    sv::resetmydialoglib();
    sv::opensettings(ini, 1);
    sv::readsuppressedmessages();
    ASSERT_TRUE(sv::suppressedmessages);
    EXPECT_EQ(sv::suppressedmessages->size(), 2000u);
    int count = 0;
    for (bool b : *sv::suppressedmessages) count += b;
    // The 80 spaced numbers plus 1999, which checks the last index of a 2000-entry set.
    EXPECT_EQ(count, 81);
    EXPECT_TRUE((*sv::suppressedmessages)[1999]);
    EXPECT_TRUE((*sv::suppressedmessages)[30]);
    EXPECT_EQ(sv::showmessageonce(30, 4, false), sv::mrok);
    EXPECT_TRUE(hooks.messages.empty());

    sv::clearsuppressedmessages();
    sv::showmessageonce(30, 4, false);
    EXPECT_EQ(hooks.messages.size(), 1u);
    // Writing after the clear must overwrite the old strings with empty ones, or the suppressed
    // numbers would return at the next read.
    sv::writesuppressedmessages();
    EXPECT_EQ(sv::readsettingstring("User", "Boring1", "x"), "");
}

TEST_F(Messages, InputBoxesReturnTheAnswerOrTheDefault)
{
    std::string value = "old";
    // A nullopt stands for a cancelled box, a string for an accepted one; they are used up in
    // order, one per prompt.
    hooks.inputanswers = {std::nullopt, std::string("new")};
    EXPECT_FALSE(sv::askinput("", "Name?", value));
    EXPECT_EQ(value, "old");
    EXPECT_TRUE(sv::askforstring("Cap", "Name?", value));
    EXPECT_EQ(value, "new");
    std::string result;
    hooks.inputanswers = {std::nullopt};
    // Unlike askinput, this form reports no cancel: the caller just receives the default.
    sv::askinputordefault("Cap", "P", "dflt", result);
    EXPECT_EQ(result, "dflt");
    hooks.inputanswers = {std::string("typed")};
    sv::askforstringordefault("Cap", "P", "dflt", result);
    EXPECT_EQ(result, "typed");
    // The default is also what the box offers for editing.
    EXPECT_EQ(hooks.inputs.back().value, "dflt");
}

TEST_F(Messages, DebugLettersPromptKeepsUpperCasedLettersInTheSettings)
{
    QTemporaryDir dir;
    sv::opensettings(dir.filePath("d.ini").toStdString(), 1);
    hooks.inputanswers = {std::string("abc9 h")};
    sv::askdebugletters();
    EXPECT_EQ(hooks.inputs.at(0).caption, "Warning: debug options - enter here at your risk!");
    EXPECT_EQ(hooks.inputs.at(0).prompt, "Enter the code from Tollanby Software");
    EXPECT_EQ(hooks.inputs.at(0).value, "");
    // Letters are upper-cased, the blank is dropped, and the text comes out in character order,
    // digits before letters. Lookup does not fold case, so 'a' is not found.
    EXPECT_EQ(sv::debuglettersastext(), "9ABCH");
    EXPECT_TRUE(sv::debugoption('A'));
    EXPECT_FALSE(sv::debugoption('a'));
    EXPECT_EQ(hooks.memorytimer, 1);
    EXPECT_EQ(hooks.othertoolsshown, 1);
    EXPECT_EQ(sv::readsettingstring("Debug", "Options", ""), "9ABCH");

    // Cancel keeps the letters; the prompt showed them.
    hooks.inputanswers = {std::nullopt};
    sv::askdebugletters();
    EXPECT_EQ(hooks.inputs.at(1).value, "9ABCH");
    EXPECT_EQ(sv::debuglettersastext(), "9ABCH");

    // An empty answer clears every letter, stops the timer and erases the section.
    hooks.inputanswers = {std::string("")};
    sv::askdebugletters();
    EXPECT_EQ(sv::debuglettersastext(), "");
    EXPECT_EQ(hooks.memorytimer, 0);
    // Getting the default back shows that the key is gone, not merely empty.
    EXPECT_EQ(sv::readsettingstring("Debug", "Options", "none"), "none");

    // Letters read from the settings are upper-cased too, while a sign such as $ is kept as it is.
    sv::writesettingstring("Debug", "Options", "f$");
    sv::readdebugoptions();
    EXPECT_TRUE(sv::debugoption('F'));
    EXPECT_TRUE(sv::debugoption('$'));
}

} // namespace
