// Escape while a text is being typed on the page: a long text is only
// thrown away once a beginner has said so, and the tool returns to the mode
// it came from.
#include "../support/scoretest.h"
#include "keyfixture.h"

#include "../support/scriptedhooks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <string>

namespace {

using namespace sv;

// Keeps a window on a score of two staves and sends it keys directly. The window is held by the
// fixture so that it can be destroyed at a chosen moment.
class Textescape : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        createsuppressedmessages();
        for (int y : {150, 300}) svtest::plainstave(score, y);
        svtest::openkeywindow(owneddocument, ownedsession, w);
    }
    void TearDown() override
    {
        // The window goes first, because it was opened on the document and session that are reset
        // below.
        w.reset();
        suppressedmessages.reset();
        resetdrawstate();
        resetscore(doc, session);
    }
    void type(int key, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w.get(), &release);
    }
};

// The question depends on length and level: at level 1 six letters are dropped silently and seven
// are asked about, while at level 3 even ten are not. Refusing keeps both the text mode and the
// typed text.
TEST_F(Textescape, LongTextAbandonedOnlyWhenABeginnerAgrees)
{
    const std::string question = "Abort text mode? Your provisional text will be lost!\n\nAre you sure?";
    const struct Case {
        int level;
        uint8_t from;
        std::string typed;
        int answer; // 0: no question expected
        uint8_t after;
    } cases[] = {
        {1, emmusic, "allegro", mrcancel, emtext},
        {2, emmusic, "allegro", mrok, emmusic},
        {1, emmusic, "allegr", 0, emmusic},
        {3, emmusic, "allegretto", 0, emmusic},
        {1, emhead, "allegro", mrok, emhead},
        {1, emfoot, "allegr", 0, emfoot},
    };
    for (const Case &c : cases) {
        const std::string name = std::to_string(c.level) + " " + c.typed + " from " + std::to_string(c.from);
        userlevel = c.level;
        // Each case passes through music mode, then through the mode it names, and enters text
        // mode last. Escape has to lead back to the mode just before it.
        w->setmode(emmusic);
        if (c.from != emmusic) w->setmode(c.from);
        w->setmode(emtext);
        ASSERT_EQ(session.editmode, emtext) << name;
        session.tools.textposition = QPoint(300, 120);
        // Works for lower-case letters only: Qt numbers the keys A to Z in sequence, so the
        // distance from 'a' gives the key.
        for (char ch : c.typed) type(Qt::Key_A + (ch - 'a'), QString(QChar(ch)));
        ASSERT_EQ(session.tools.typedtext, c.typed) << name;
        hooks.messages.clear();
        if (c.answer) hooks.answers = {c.answer};
        type(Qt::Key_Escape, QStringLiteral("\x1b"));
        if (c.answer) {
            ASSERT_EQ(hooks.messages.size(), 1u) << name;
            EXPECT_EQ(hooks.messages[0].text, question) << name;
        } else {
            EXPECT_TRUE(hooks.messages.empty()) << name;
        }
        EXPECT_EQ(session.editmode, c.after) << name;
        EXPECT_EQ(session.tools.typedtext.empty(), c.after != emtext) << name << ": the typed text kept while typing goes on";
        hooks.answers.clear();
        // After the refused question text mode is still on. A second Escape, now agreed to, ends
        // it so that the next case does not inherit the typed letters.
        if (session.editmode == emtext) {
            hooks.answers = {mrok};
            type(Qt::Key_Escape, QStringLiteral("\x1b"));
        }
    }
}

} // namespace
