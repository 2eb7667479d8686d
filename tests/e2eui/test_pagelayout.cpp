// The real program on a virtual display: a paper size chosen in the Page
// Layout dialog is saved with the score, and a PDF of the saved score is on
// that paper; a smaller paper with the music reflowed onto it is taken back
// whole by one Undo.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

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

// The document as the program reads it, written out as plain text, one
// line per entry, the save time and the machine's memory left out.
std::vector<std::string> pagelayoutlines(sv::Tdocument &doc, sv::Tsession &session, const QString &file)
{
    std::vector<std::string> lines;
    if (!svtool::openscore(doc, session, file.toStdString())) return lines;
    std::istringstream in(sv::writepreparedscoretext(doc.score, "x.svq", sv::Tsavescope::whole(doc.score)));
    for (std::string line; std::getline(in, line);)
        if (line.find(" datestamp ") == std::string::npos && line.find(" memory ") == std::string::npos)
            lines.push_back(line);
    return lines;
}

QByteArray pagelayoutbytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ctrl+S in the frame; whether the file was written anew.
bool savedwithctrls(const QString &display, const QString &file)
{
    const QByteArray before = pagelayoutbytes(file);
    return focuswindow(display, QStringLiteral("^Scorevane - ")) && presskeys(display, {QStringLiteral("ctrl+s")}) &&
           waitfor([&] { return pagelayoutbytes(file) != before; });
}

// A5 paper for a score of four two-stave systems laid out on A4: the music
// no longer fits, is reflowed onto three systems, and one Undo gives back the
// score as saved before, stave count, staves and paper alike.
TEST_F(Pagelayout, ReflowForASmallerPaperIsUndoneInOneStep)
{
    QTemporaryDir home;
    QString score;
    QImage page;
    ASSERT_TRUE(fixtureinhome(home, QStringLiteral("hymn-key-restated-after-a-systems-own-plain.svq"),
                              QStringLiteral("hymn.SVQ"), score, page));

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();
    // The score as the program itself saves it, before the change.
    ASSERT_TRUE(savedwithctrls(d, score)) << "Ctrl+S saved nothing";
    const std::vector<std::string> before = pagelayoutlines(doc, session, score);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(doc.score.stavecount, 8);

    // Page > Page layout; A5 typed as its length and width (210 x 148 mm), OK.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"alt+p", "l"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Layout setup for hymn\\.SVQ$"))) << "no Page Layout dialog";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Layout setup for ")));
    ASSERT_TRUE(presskeys(d, {"alt+n", "ctrl+a"}));
    ASSERT_TRUE(typetext(d, QStringLiteral("8.268")));
    ASSERT_TRUE(presskeys(d, {"alt+w", "ctrl+a"}));
    ASSERT_TRUE(typetext(d, QStringLiteral("5.827")));
    // The boxes are read a second after the last key.
    QThread::msleep(2000);
    ASSERT_TRUE(presskeys(d, {"alt+k"}));
    // The music would fall off the plate: the warning, then the layout
    // change's only choice besides abandoning, then three systems.
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")})) << "no warning box";
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Layout Change$"), {QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Reflow music$"), {QStringLiteral("alt+3"), QStringLiteral("alt+o")}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Strong repagination$"), {QStringLiteral("Return")}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")})) << "no page count";
    ASSERT_TRUE(waitfortitle(d, QStringLiteral("^Scorevane - .*hymn\\.SVQ \\(modified\\)\\]$")));

    // The change as it stands: A5, three systems.
    const QString changed = home.path() + QStringLiteral("/changed.SVQ");
    ASSERT_TRUE(savedwithctrls(d, score));
    ASSERT_TRUE(QFile::copy(score, changed));
    ASSERT_TRUE(svtool::openscore(doc, session, changed.toStdString()));
    EXPECT_NEAR(doc.score.pagesetup.width, 5.827, 0.001);
    EXPECT_EQ(doc.score.stavecount, 6) << "three systems of two staves";

    // One Undo, confirmed: the score as it was.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+z"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+o")})) << "no undo confirmation";
    // The window shows the first page as it was, on its own paper.
    EXPECT_TRUE(waitforpage(editor.program, d, editor.shot, page, editor.screen, editor.at))
        << "the page shown is not the score's first page";
    ASSERT_TRUE(savedwithctrls(d, score));
    const std::vector<std::string> after = pagelayoutlines(doc, session, score);
    EXPECT_EQ(doc.score.stavecount, 8);
    EXPECT_DOUBLE_EQ(doc.score.pagesetup.width, 8.27);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
}

} // namespace
