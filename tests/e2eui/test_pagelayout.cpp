// The real program on a virtual display: a paper size chosen in the Page
// Layout dialog is saved with the score, and a PDF of the saved score is on
// that paper.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {
using Pagelayout = svtest::Scoretest;
} // namespace

namespace {

TEST_F(Pagelayout, USLetterChosenInTheDialogIsSavedAndReachesThePdf)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_NEAR(doc.score.pagesetup.width, 8.27, 1e-9) << "the example is on A4";
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();

    // Page > Page layout, then "&US Letter" and OK.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"alt+p", "l"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Layout setup for tune\\.SVQ$"))) << "no Page Layout dialog";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Layout setup for ")));
    ASSERT_TRUE(presskeys(d, {"alt+u", "alt+k"}));
    // A wider plate asks what becomes of the music: the plate only.
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Layout Change$"))) << "no choice for the wider plate";
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Layout Change$"), {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$")));
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$"))) << "Ctrl+S saved nothing";

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_DOUBLE_EQ(doc.score.pagesetup.width, 8.5);
    EXPECT_DOUBLE_EQ(doc.score.pagesetup.height, 11);
    EXPECT_DOUBLE_EQ(doc.score.pagesetup.leftm, 0.6) << "the margins stay";

    const QString pdf = home.path() + QStringLiteral("/tune.pdf");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVPDF), {score, pdf}), 0);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromLatin1(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts")))) << text.toStdString();
}

} // namespace
