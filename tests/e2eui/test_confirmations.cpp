// The real program on a virtual display: Escape on a confirmation box that
// offers OK and Abort aborts, as a user expects of Escape; after a box is
// closed from the keyboard, the shortcuts reach the score's window again.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
using Confirmations = svtest::Scoretest;
} // namespace

namespace {

TEST_F(Confirmations, EscapeOnTheSaveMidiQuestionAborts)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();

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

// The virtual display has no window manager, so nothing but the program
// gives the keyboard back to its window when a box goes.
TEST_F(Confirmations, ShortcutsWorkAfterABoxIsClosedFromTheKeyboard)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    // Only the boxes are given the keys from outside, the introduction's
    // too: the window takes them back by itself.
    for (const QString closing : {QStringLiteral("Return"), QStringLiteral("Escape")}) {
        SCOPED_TRACE(closing.toStdString());
        ASSERT_TRUE(presskeys(d, {"c", "space"}));
        ASSERT_TRUE(waitforwindow(d, modified)) << "typing changed nothing";
        // Cancel is the Undo confirmation's default, and its Escape.
        ASSERT_TRUE(presskeys(d, {"ctrl+z"}));
        ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {closing})) << "Undo asked for no confirmation";
        ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
        ASSERT_TRUE(waitforwindow(d, saved, 15000)) << "Ctrl+S did not reach the window";
    }
}

// An arpeggio mark lengthened with its key marks the score modified, so
// closing asks before anything is lost.
TEST_F(Confirmations, ALengthenedArpeggioMarkMakesCloseAsk)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/spread.svq");
    ASSERT_TRUE(svtool::openscore(doc, session, SV_SOURCE_DIR "/examples/minuet.svq"));
    sv::Tstaverecord &r = *doc.score.staves[1];
    int first = 0;
    for (int i = 1; i <= r.nobj && !first; ++i)
        if (r.objects[i].typ == sv::oknote && !r.objects[i].note.rest) first = i;
    ASSERT_GT(first, 0);
    sv::Tobjectrecord &mark = r.objects[++r.nobj];
    sv::initobjectkind(mark, sv::okarpeggiando);
    mark.x = int16_t(r.objects[first].x - 14);
    mark.y = r.sy + 8;
    mark.arpeggio.ntw = 4;
    const QPoint on(mark.x, mark.y - 12);
    sv::writepreparedscorefile(doc.score, score.toStdString(), sv::Tsavescope::whole(doc.score));
    const QImage page = scorepage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();

    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    const QPoint at = on + editor.at;
    ASSERT_TRUE(xdotool(d, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    // The mark under the pointer takes the key.
    ASSERT_TRUE(waitfor([&] {
        presskeys(d, {QStringLiteral("asciitilde")});
        return !shownwindows(d, QStringLiteral("\\(modified\\)\\]$")).isEmpty();
    }, 20000, 1000)) << "the lengthened mark left the score unmodified";
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+F4")}));
    EXPECT_TRUE(waitfor([&] { return !findbox(d, QStringLiteral(".")).isEmpty(); }, 20000, 200))
        << "Close asked nothing";
}

} // namespace
