// Shift+Alt+Ctrl with a letter: the score window's diagnostic keys, each
// reaching its report or prompt on a score opened from its file.
#include "windowfixture.h"

#include "model/tempo.h"
#include "services/debugletters.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "window/keymap.h"

#include <QAction>

#include <functional>
#include <string>

namespace {

using namespace sv;

// Sends Shift+Alt+Ctrl key releases straight to FormKeyUp and reads the outcome from the scripted
// hooks: message texts, prompts and report counts. One test walks a table whose rows may queue a
// prompt's answer, then let the key go, then check. The hooks' records are cleared and the score
// is loaded anew for each row, so a row cannot pass on what an earlier one left. The other test
// opens a record-format score and expects a single message.
constexpr uint8_t all = kmshift | kmalt | kmctrl;

class Diagnostickeys : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        resetdebugletters();
    }
    void TearDown() override
    {
        // The D row switches on option 9, so the letters are reset here as well as in SetUp to
        // keep it from reaching later tests.
        resetdebugletters();
        WindowTest::TearDown();
    }
    bool shown(const std::string &part) const
    {
        for (const Tmessagerequest &m : hooks.messages)
            if (m.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Diagnostickeys, EachLetterReachesItsReport)
{
    const std::string word = "Allegro";
    struct Case {
        int key;
        std::function<void()> script;
        std::function<void()> check;
    };
    const Case cases[] = {
        // The header lines of the file read: its version line among them.
        {Qt::Key_V, nullptr,
         [this] {
             EXPECT_TRUE(shown("File Header information for this file:"));
             EXPECT_TRUE(shown("fileversion 801;"));
         }},
        {Qt::Key_I, nullptr, [this] { EXPECT_TRUE(shown("File version 801:")); }},
        {Qt::Key_J, [&] { hooks.inputanswers.push_back(word); },
         [&] {
             // ASSERT leaves only this lambda, before inputs[0] is read from an empty list; the
             // remaining rows still run.
             ASSERT_EQ(hooks.inputs.size(), 1u);
             EXPECT_EQ(hooks.inputs[0].caption, "programmer test");
             EXPECT_TRUE(shown(word + " has tempo " + std::to_string(tempowordvalue(word))));
         }},
        {Qt::Key_R, nullptr, [this] { EXPECT_EQ(hooks.reportshown, 1); }},
        {Qt::Key_D, [this] { hooks.inputanswers.push_back(std::string("9+")); },
         [this] {
             EXPECT_TRUE(debugoption('9'));
             EXPECT_EQ(hooks.memorytimer, 1);
             EXPECT_EQ(hooks.othertoolsshown, 1);
             EXPECT_TRUE(window->action(QStringLiteral("midiagnostic"))->isVisible());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        hooks.messages.clear();
        hooks.inputs.clear();
        hooks.reportshown = 0;
        hooks.othertoolsshown = 0;
        hooks.memorytimer = -1;
        resetdebugletters();
        loadfixture("satb-treble-tenor-plain.svq");
        // Rows without a script hold an empty std::function, and calling that would throw.
        if (c.script) c.script();
        window->FormKeyUp(c.key, all);
        c.check();
    }
}

// A score in the older record format has no header lines to show.
TEST_F(Diagnostickeys, ARecordFileShowsTheHeadingAlone)
{
    loadfixture("record-three-staves-801.svq");
    // Cleared after loading, so the count of one below covers the key's messages alone.
    hooks.messages.clear();
    window->FormKeyUp(Qt::Key_V, all);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "File Header information for this file:");
}

} // namespace
