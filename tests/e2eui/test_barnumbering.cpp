// The real program on a virtual display: Bar maintenance switches bar
// numbers from none to the left of the stave and refreshes them; the saved
// file shows them on each system's first stave.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {
using Barnumbering = svtest::Scoretest;
} // namespace

namespace {

TEST_F(Barnumbering, RefreshWithNumbersLeftOfTheStaveIsSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_EQ(doc.score.scoreoptions.barnumtype, 0);
    std::vector<bool> heads;
    for (int s = 1; s <= doc.score.stavecount; ++s) {
        ASSERT_FALSE(doc.score.staves[s]->showbn);
        heads.push_back(s == 1 || !doc.score.staves[s - 1]->join);
    }
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();

    // Bar > Bar maintenance > Bar maintenance.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"alt+b", "m", "m"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Bar Maintenance$"))) << "the dialog did not open";
    // Refresh is chosen already: numbers left of the stave, then OK.
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Bar Maintenance$"), {QStringLiteral("alt+l"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$")))
        << "the refresh changed nothing";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$"))) << "Ctrl+S saved nothing";

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(doc.score.scoreoptions.barnumtype, 2);
    std::vector<bool> shown;
    for (int s = 1; s <= doc.score.stavecount; ++s) shown.push_back(doc.score.staves[s]->showbn);
    EXPECT_EQ(shown, heads);
}

} // namespace
