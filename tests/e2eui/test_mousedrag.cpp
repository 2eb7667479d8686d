// The real program on a virtual display, driven by the mouse: a note of
// the example score dragged to the right leaves its old place on the screen
// and stands at the new one.
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "layout/objectextents.h"
#include "model/common.h"
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// A filled note head of the first page that no beam ties to its
// neighbours, in a space between lines: its stave, index and head point.
bool freenote(uint16_t &stave, int &k, QPoint &head)
{
    for (uint16_t s = 1; s <= sv::stavecount; ++s) {
        const sv::Tstaverecord &r = *sv::staves[s];
        if (r.pagen != 1) continue;
        for (int i = 1; i <= r.nobj; ++i) {
            const sv::Tobjectrecord &o = r.objects[i];
            if (o.typ != sv::oknote || o.note.rest || o.note.d < 3 || o.note.b_lf || o.note.b_rt ||
                (o.note.p & 1) == 0 || o.note.nalink)
                continue;
            stave = s;
            k = i;
            head = QPoint(sv::noteheadx(s, i), o.y);
            return true;
        }
    }
    return false;
}

TEST(Mousedrag, DraggedNoteMovesOnTheScreen)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(svtool::openscore(score.toStdString()));
    uint16_t s = 0;
    int k = 0;
    QPoint head;
    ASSERT_TRUE(freenote(s, k, head)) << "the example has no free note head on its first page";

    Virtualdisplay display;
    ASSERT_FALSE(display.display().isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startprogram(program, display.display(), home.path(), score));

    const QString shot = home.path() + QStringLiteral("/screen.png");
    QImage screen;
    QPoint at;
    ASSERT_TRUE(waitforscore(program, display.display(), shot, page, screen, at))
        << "the first page of the score is not on the screen";

    const QPoint from = head + at, to = from + QPoint(12, 0);
    ASSERT_TRUE(ink(screen.pixel(from))) << "the head is drawn where the score says";
    const QString x0 = QString::number(from.x()), y0 = QString::number(from.y());
    xdotool(display.display(), {QStringLiteral("mousemove"), x0, y0});
    QThread::msleep(300);
    xdotool(display.display(), {QStringLiteral("mousedown"), QStringLiteral("1")});
    QThread::msleep(300);
    for (int dx : {4, 8, 12}) {
        xdotool(display.display(), {QStringLiteral("mousemove"), QString::number(from.x() + dx), y0});
        QThread::msleep(200);
    }
    xdotool(display.display(), {QStringLiteral("mouseup"), QStringLiteral("1")});
    QThread::msleep(300);
    // The pointer leaves, so no hover colour is left on the note.
    xdotool(display.display(), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});
    QThread::msleep(1000);
    screen = screenshot(display.display(), shot);
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT"))
        QFile::copy(shot, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));
    std::printf("note %d of stave %d: head at (%d, %d) on the screen, dragged to (%d, %d)\n", k, s, from.x(),
                from.y(), to.x(), to.y());
    EXPECT_FALSE(ink(screen.pixel(from))) << "the old place is paper again";
    EXPECT_TRUE(ink(screen.pixel(to))) << "the head stands at the new place";
}

} // namespace
