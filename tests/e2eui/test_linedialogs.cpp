// The real program on a virtual display: the line of a small score clicked,
// Edit > Properties... shows the line dialog, a thicker line is chosen and
// saved; the saved document holds the new thickness.
#include "../support/scoretest.h"
#include "e2esupport.h"
#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {
using Linedialogs = svtest::Scoretest;
} // namespace

namespace {

// The expected values are read from the copied file before the program starts, and the same object
// is read again after the save, so the check covers what reached the disk and not only what the
// window shows.
TEST_F(Linedialogs, ALineMadeThickerThroughItsPropertiesIsSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/line.SVQ");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/tests/fixtures/one-line-plain.svq"), score));
    // QFile::copy carries over the permissions of the source, so a fixture from a read-only tree
    // would give a copy that Ctrl+S could not write.
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_GE(doc.score.staves[1]->nobj, 1);
    // Taken as a copy, because the second openscore below loads into the same doc and the old
    // values are still needed for comparison. Objects count from 1, hence the check of nobj first.
    const sv::Tobjectrecord line = doc.score.staves[1]->objects[1];
    ASSERT_EQ(line.typ, sv::okline);
    // The start value must differ from the 4 expected at the end, or the test would pass without
    // any change.
    ASSERT_EQ(line.line.ldep, 1);

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    // Declared after program, so it runs before the QProcess is destroyed, also when a failed
    // ASSERT leaves the test early.
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startprogram(program, d, home.path(), score));
    // The settings were not prepared here, so the introduction comes up and has to be closed
    // before the score gets clicks and keys.
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")})) << "no introduction on a first run";
    const QString shot = home.path() + QStringLiteral("/screen.png");
    QImage screen;
    QPoint at;
    ASSERT_TRUE(waitforscore(program, d, shot, page, screen, at)) << "the score is not on the screen";
    const QString window = QStringLiteral("^Scorevane - ");
    // The closing bracket right after the name keeps this pattern from matching the title with
    // "(modified)".
    const QString saved = QStringLiteral("^Scorevane - .*line\\.SVQ\\]$");
    const QString modified = QStringLiteral("^Scorevane - .*line\\.SVQ \\(modified\\)\\]$");
    const QString dialog = QStringLiteral("^Line Properties$");
    ASSERT_TRUE(focuswindow(d, window));

    // A click on the line's start makes it the focus object.
    const QPoint start = at + QPoint(line.x + 2, line.y);
    ASSERT_TRUE(xdotool(d, {QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y())}));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+e"), QStringLiteral("p")}));
    ASSERT_TRUE(waitforwindow(d, dialog)) << "Edit > Properties... showed no line dialog";
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT")) screenshot(d, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));

    ASSERT_TRUE(focuswindow(d, dialog));
    // Alt+4 picks the thickness that is read back as ldep 4, then Alt+K presses OK.
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+4"), QStringLiteral("alt+k")}));
    ASSERT_TRUE(waitfor([&] { return !windowshown(d, dialog); })) << "OK did not close the dialog";
    // This wait must come before Ctrl+S: the unchanged score already bears the saved title, so the
    // later wait for it would otherwise prove nothing.
    ASSERT_TRUE(waitforwindow(d, modified)) << "the change did not mark the score modified";
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_GE(doc.score.staves[1]->nobj, 1);
    const sv::Tobjectrecord &now = doc.score.staves[1]->objects[1];
    EXPECT_EQ(now.typ, sv::okline);
    // Only the thickness may change, from 1 to 4; the click and the dialog must leave x and relx
    // as they were.
    EXPECT_EQ(now.x, line.x);
    EXPECT_EQ(now.line.relx, line.line.relx);
    EXPECT_EQ(now.line.ldep, 4);
}

} // namespace
