// The real program on a virtual display: Ctrl+[ opens the stave attributes
// dialog on the cursor stave; a new name and a drum kit of three lines
// reach the saved file.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
using Staveattributes = svtest::Scoretest;
} // namespace

namespace {

// The score is loaded into the fixture's doc twice, before the program starts and after it has
// saved, so the checks at the end see only what reached the file.
TEST_F(Staveattributes, TheDialogChangesTheStaveAndTheSavedFileHoldsIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    // QFile::copy carries the source's permissions over, so a copy from a read-only source tree
    // could not be overwritten by Ctrl+S.
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    // Were stave 1 already of type 1, the check after the save would pass without the dialog
    // having done anything.
    ASSERT_NE(doc.score.staves[1]->stype, 1);

    Scoresession editor;
    // An empty string means the editor started; any other result is printed by the failed
    // comparison.
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();

    const QString dialog = QStringLiteral("^Stave Attributes and System Construction$");
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+bracketleft"}));
    ASSERT_TRUE(waitforwindow(d, dialog)) << "Ctrl+[ showed no stave dialog";
    ASSERT_TRUE(focuswindow(d, dialog));
    // Ctrl+A selects the old name, so the typed one replaces it instead of joining it; the name is
    // later compared whole.
    ASSERT_TRUE(presskeys(d, {"alt+v", "ctrl+a"}));
    ASSERT_TRUE(typetext(d, QStringLiteral("Drums")));
    ASSERT_TRUE(presskeys(d, {"alt+k", "alt+3", "alt+o"}));
    // A typed name carries to the same-named staves, which the program reports.
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Stave name change$"), {QStringLiteral("Return")}));
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    ASSERT_TRUE(waitforwindow(d, modified)) << "OK changed nothing";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    // This pattern wants the bracket straight after .SVQ, so a title still showing (modified)
    // cannot match and the file is not read back too early.
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$"))) << "Ctrl+S saved nothing";

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(doc.score.staves[1]->sname.str(), "Drums");
    EXPECT_EQ(doc.score.staves[1]->stype, 1);
    EXPECT_EQ(doc.score.staves[1]->lines, 3);
}

} // namespace
