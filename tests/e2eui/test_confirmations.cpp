// The real program on a virtual display: Escape on a confirmation box that
// offers OK and Abort aborts, as a user expects of Escape.
#include "e2esupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(Confirmations, EscapeOnTheSaveMidiQuestionAborts)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    Scoresession session;
    ASSERT_EQ(session.start(home.path(), score, page, false), QString());
    const QString &d = session.display.display();

    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"alt+f", "e", "m"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Escape")}))
        << "no question before the MIDI file is saved";
    // What follows is the word that nothing was saved, not a file dialog.
    QString next;
    ASSERT_TRUE(waitfor([&] { return !(next = findbox(d, QStringLiteral("."))).isEmpty(); }, 30000, 200));
    EXPECT_EQ(windowtitle(d, next), QStringLiteral("Scorevane")) << "Escape went on to save the file";
    ASSERT_TRUE(focuswindowid(d, next));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(waitfor([&] { return findbox(d, QStringLiteral(".")).isEmpty(); }, 30000, 200));
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.mid"), QStringLiteral("*.MID")}).isEmpty());
}

} // namespace
