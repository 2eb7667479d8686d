// The real program on a virtual display: the Stave menu adds a stave below
// the cursor stave and the saved file holds it; a right click on a note
// opens the note's menu over the page, and Escape closes it.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "layout/objectextents.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using Stavecommands = svtest::Scoretest;
} // namespace

namespace {

// Pixels that differ between two screenshots inside the rectangle.
int changed(const QImage &a, const QImage &b, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_F(Stavecommands, AddStaveBelowIsSavedAndANoteOpensItsMenu)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const int staves = doc.score.stavecount, second = doc.score.staves[2]->nobj;
    // The first note of the first stave, where its head is drawn.
    int k = 0;
    for (int i = 1; i <= doc.score.staves[1]->nobj && !k; ++i)
        if (doc.score.staves[1]->objects[i].typ == sv::oknote && !doc.score.staves[1]->objects[i].note.rest) k = i;
    ASSERT_GT(k, 0);
    const QPoint head(sv::noteheadplace(doc.score, 1, k).x, doc.score.staves[1]->objects[k].y);

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();

    // Right click on the note: its menu covers the page beside the pointer.
    const QPoint pointer = head + editor.at;
    ASSERT_TRUE(xdotool(d, {QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())}));
    ASSERT_TRUE(waitfor([&] {
        editor.screen = screenshot(d, editor.shot);
        return qRed(editor.screen.pixel(pointer)) >= 128 && ink(editor.screen.pixel(pointer)); // marked in the edit colour
    })) << "the note under the pointer is not marked";
    const QImage before = editor.screen;
    const QRect beside(pointer + QPoint(10, 10), QSize(120, 80));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("click"), QStringLiteral("3")}));
    // The menu is as white as the paper: its captions and frame, and the
    // stave lines it hides, are what change.
    int open = 0;
    const bool opened = waitfor([&] {
        editor.screen = screenshot(d, editor.shot);
        return (open = changed(before, editor.screen, beside)) > 400;
    });
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT")) QFile::copy(editor.shot, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));
    ASSERT_TRUE(opened) << "no menu beside the note";
    ASSERT_TRUE(presskeys(d, {"Escape"}));
    ASSERT_TRUE(waitfor([&] {
        editor.screen = screenshot(d, editor.shot);
        return changed(before, editor.screen, beside) < open / 4;
    })) << "Escape left the menu open";

    // Stave > Add new stave below (the second item), past the advice that a
    // system is better extended with the wizard.
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"alt+s", "Down", "Return"}));
    if (waitfor([&] { return !findbox(d, QStringLiteral("^Scorevane$")).isEmpty(); }, 5000, 200))
        ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+o")}));
    ASSERT_TRUE(waitforwindow(d, modified)) << "the menu item changed nothing";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    std::printf("menu changed %d pixels beside the note; %d staves before, %d after\n", open, staves,
                int(doc.score.stavecount));
    EXPECT_EQ(doc.score.stavecount, staves + 1);
    EXPECT_EQ(doc.score.staves[3]->nobj, second) << "the old second stave follows the new one";
}

} // namespace
