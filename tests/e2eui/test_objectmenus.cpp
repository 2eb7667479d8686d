// The real program on a virtual display: a right click on a clef opens the
// clef's menu, and its last item puts an octave sign on the clef, which the
// saved file holds.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "layout/objectextents.h"
#include "model/common.h"
#include "model/session.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
using Objectmenus = svtest::Scoretest;
} // namespace

namespace {

// Counts the pixels of r that are clearly red: red at least 160, green and blue both under 100.
// QRect's right and bottom are inclusive, so a 40 by 60 area is 2400 pixels. The area has to lie
// inside the screen, as pixel() gives no usable colour outside the image.
int redpixels(const QImage &screen, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = screen.pixel(x, y);
            n += qRed(c) >= 160 && qGreen(c) < 100 && qBlue(c) < 100;
        }
    return n;
}

TEST_F(Objectmenus, TheClefMenusLastItemPutsAnOctaveSignOnTheClef)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    // QFile::copy takes the source's permissions along; a read-only example would give a copy that
    // Ctrl+S could not write.
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    // Objects count from 1, so 0 stands for no clef found; the loop ends at the first one.
    int k = 0;
    for (int i = 1; i <= doc.score.staves[1]->nobj && !k; ++i)
        if (doc.score.staves[1]->objects[i].typ == sv::okclef) k = i;
    ASSERT_GT(k, 0);
    // A copy, not a reference: doc is loaded again from the saved file below, and the old clef is
    // still needed then.
    const sv::Tobjectrecord was = doc.score.staves[1]->objects[k];
    ASSERT_FALSE(was.clef.up8 || was.clef.dn8);
    // A point of the page where the program picks the clef.
    session.currentstave = 1;
    QPoint point;
    // Tries points in steps of 2, up to 12 right of and 24 below the clef's own position, and
    // stops at the first that picks object k. A null point means none has been found yet.
    for (int dy = 0; dy <= 24 && point.isNull(); dy += 2)
        for (int dx = 0; dx <= 12 && point.isNull(); dx += 2)
            if (sv::pickobject(doc.score, session.currentstave, {was.x + dx, was.y + dy}, true) == k) point = QPoint(was.x + dx, was.y + dy);
    ASSERT_FALSE(point.isNull()) << "no point picks the clef";

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();
    const QPoint pointer = point + editor.at;
    const QRect around(pointer - QPoint(20, 30), QSize(40, 60));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())}));
    // Each poll leaves its screenshot in editor.screen, so the last one shows the clef already
    // marked. Taken as the baseline below, it keeps the mark from counting as part of the menu.
    ASSERT_TRUE(waitfor([&] { return redpixels(editor.screen = screenshot(d, editor.shot), around) > 20; }))
        << "the clef under the pointer is not marked";
    const QImage before = editor.screen;
    // Begins 10 pixels right of and below the pointer; more than 400 of its 9600 pixels must
    // change.
    const QRect beside(pointer + QPoint(10, 10), QSize(120, 80));
    ASSERT_TRUE(xdotool(d, {QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(waitfor([&] {
        const QImage now = screenshot(d, editor.shot);
        int n = 0;
        for (int y = beside.top(); y <= beside.bottom(); ++y)
            for (int x = beside.left(); x <= beside.right(); ++x) n += now.pixel(x, y) != before.pixel(x, y);
        return n > 400;
    })) << "no menu beside the clef";
    // Up from the top of the menu is its last item: "With octave up sign".
    ASSERT_TRUE(presskeys(d, {"Up", "Return"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$")))
        << "the item changed nothing";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$"))) << "Ctrl+S saved nothing";

    // The title has lost its "(modified)" by now, so the file holds the change. The sign is a flag
    // in the clef's own record, so the clef is looked for at the same index k.
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const sv::Tobjectrecord &after = doc.score.staves[1]->objects[k];
    EXPECT_EQ(after.typ, sv::okclef);
    EXPECT_TRUE(after.clef.up8);
    EXPECT_FALSE(after.clef.dn8);
    EXPECT_EQ(after.clef.clef, was.clef.clef);
}

} // namespace
