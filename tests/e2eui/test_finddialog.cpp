// The real program finds a text of a score through its Edit menu: the Find
// Text window opens, a word that is absent is reported, and a word written
// in other capitals is found, after which Find next reports that nothing
// follows on the one stave of the score.
#include "e2esupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

TEST(Finddialog, EditFindHereFindsATextAndFindNextReportsWhenNoneIsLeft)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/texts.svq");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_FIXTURES "/texts-of-every-kind-plain.svq"), score));
    ASSERT_FALSE(pastfirstruns(home.path()).empty());

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startprogram(program, d, home.path(), score));
    const QString window = QStringLiteral("^Scorevane - ");
    ASSERT_TRUE(waitforwindow(d, window)) << "the score did not open";
    ASSERT_TRUE(waitforpaper(program, d, home.path() + QStringLiteral("/screen.png"))) << "no page was drawn";

    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+e"), QStringLiteral("h")}));
    const QString find = QStringLiteral("^Find Text$");
    ASSERT_TRUE(waitforwindow(d, find)) << "Find here showed no Find Text window";

    // The information box bears the program's name; "Text search" is its heading.
    const QString box = QStringLiteral("^Scorevane$");
    ASSERT_TRUE(focuswindow(d, find));
    ASSERT_TRUE(typetext(d, QStringLiteral("zzz")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(answerbox(d, box, {QStringLiteral("Return")})) << "an absent word was not reported";

    // Found, the search stays quiet; only the Find next after it reports.
    // Had the first search failed, its box would take the second Return.
    ASSERT_TRUE(focuswindow(d, find));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(typetext(d, QStringLiteral("CANTABILE")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return"), QStringLiteral("Return")}));
    ASSERT_TRUE(answerbox(d, box, {QStringLiteral("Return")}))
        << "Find next after the only match reported nothing";
    EXPECT_TRUE(windowshown(d, find)) << "the window stays for the next search";
}

} // namespace
