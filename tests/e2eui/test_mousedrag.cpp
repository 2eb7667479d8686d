// The real program on a virtual display, driven by the mouse: a note of
// the example score dragged to the right leaves its old place on the screen
// and stands at the new one.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "layout/objectextents.h"
#include "model/common.h"
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using Mousedrag = svtest::Scoretest;
} // namespace

namespace {

// A filled note head of the first page that no beam ties to its
// neighbours, in a space between lines: its stave, index and head point.
bool freenote(const sv::Tscore &score, uint16_t &stave, int &k, QPoint &head)
{
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        const sv::Tstaverecord &r = *score.staves[s];
        if (r.pagen != 1) continue;
        for (int i = 1; i <= r.nobj; ++i) {
            const sv::Tobjectrecord &o = r.objects[i];
            if (o.typ != sv::oknote || o.note.rest || o.note.d < 3 || o.note.b_lf || o.note.b_rt ||
                (o.note.p & 1) == 0 || o.note.nalink)
                continue;
            stave = s;
            k = i;
            head = QPoint(sv::noteheadplace(score, s, i).x, o.y);
            return true;
        }
    }
    return false;
}

// The first and last x of the run of non-paper pixels on the row through
// the point, as (first, last); the head's row holds no stave line.
QPoint paperrun(const QImage &screen, QPoint p)
{
    const auto paper = [&screen](int x, int y) { return screen.pixel(x, y) == qRgb(255, 255, 255); };
    if (!screen.rect().contains(p) || paper(p.x(), p.y())) return QPoint(-1, -1);
    int first = p.x(), last = p.x();
    while (first > 0 && !paper(first - 1, p.y())) --first;
    while (last + 1 < screen.width() && !paper(last + 1, p.y())) ++last;
    return QPoint(first, last);
}

TEST_F(Mousedrag, DraggedNoteMovesOnTheScreen)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A failure keeps its screen for a look.
    const auto keep = qScopeGuard([&home] { home.setAutoRemove(!::testing::Test::HasFailure()); });
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    uint16_t s = 0;
    int k = 0;
    QPoint head;
    ASSERT_TRUE(freenote(doc.score, s, k, head)) << "the example has no free note head on its first page";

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
    const QPoint start = paperrun(screen, from);
    const QString y0 = QString::number(from.y());
    const auto moveto = [&](int x) {
        return xdotool(display.display(), {QStringLiteral("mousemove"), QString::number(x), y0});
    };
    // Each step waits for the screen to answer, so the program has taken
    // the pointer where it stands before the next step moves it on.
    ASSERT_TRUE(moveto(from.x()));
    ASSERT_TRUE(waitfor([&] {
        screen = screenshot(display.display(), shot);
        return ink(screen.pixel(from)) && qRed(screen.pixel(from)) >= 128; // the edit colour
    })) << "the note under the pointer is not marked";
    ASSERT_TRUE(xdotool(display.display(), {QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int dx : {4, 8, 12}) {
        ASSERT_TRUE(moveto(from.x() + dx));
        QPoint run;
        const bool followed = waitfor([&] {
            screen = screenshot(display.display(), shot);
            return (run = paperrun(screen, from + QPoint(dx, 0))) == start + QPoint(dx, dx);
        });
        ASSERT_TRUE(followed) << "the head does not follow the pointer to +" << dx << ": ink from " << run.x()
                              << " to " << run.y() << " on its row, not " << start.x() + dx << " to "
                              << start.y() + dx << "; the screen is " << shot.toStdString();
    }
    ASSERT_TRUE(xdotool(display.display(), {QStringLiteral("mouseup"), QStringLiteral("1")}));
    // The pointer leaves the note; the old place turns to paper.
    ASSERT_TRUE(xdotool(display.display(), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}));
    waitfor([&] {
        screen = screenshot(display.display(), shot);
        return !ink(screen.pixel(from)) && ink(screen.pixel(to));
    });
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT"))
        QFile::copy(shot, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));
    std::printf("note %d of stave %d: head at (%d, %d) on the screen, dragged to (%d, %d)\n", k, s, from.x(),
                from.y(), to.x(), to.y());
    EXPECT_FALSE(ink(screen.pixel(from))) << "the old place is paper again";
    EXPECT_TRUE(ink(screen.pixel(to))) << "the head stands at the new place";
}

// The head of the first or last note (not a rest) of a stave, as the page
// shows it.
QPoint endnote(const sv::Tscore &score, uint16_t s, bool last)
{
    const sv::Tstaverecord &r = *score.staves[s];
    int found = 0;
    for (int i = 1; i <= r.nobj; ++i) {
        const sv::Tobjectrecord &o = r.objects[i];
        if (o.typ != sv::oknote || o.note.rest) continue;
        if (!found || (last ? o.x > r.objects[found].x : o.x < r.objects[found].x)) found = i;
    }
    return found ? QPoint(sv::noteheadplace(score, s, found).x, r.objects[found].y) : QPoint(-1, -1);
}

int curves(const sv::Tscore &score, uint16_t s)
{
    int n = 0;
    for (int i = 1; i <= score.staves[s]->nobj; ++i) n += score.staves[s]->objects[i].typ == sv::okcurve;
    return n;
}

// A slur drawn with the curve tool (F12) from the last note of the first
// system to the first note of the next, the lower stave of the first
// system between: saved as two halves, each on its own system.
TEST_F(Mousedrag, ASlurAcrossASystemBreakIsSavedInTwoHalves)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto keep = qScopeGuard([&home] { home.setAutoRemove(!::testing::Test::HasFailure()); });
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/slurred.svq");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_EQ(doc.score.stavecount, 4);
    const QPoint from = endnote(doc.score, 1, true), to = endnote(doc.score, 3, false);
    ASSERT_GE(from.x(), 0);
    ASSERT_GE(to.x(), 0);

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();
    const QPoint at = editor.at;
    ASSERT_TRUE(focusframe(d));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("F12")}));
    const auto clickat = [&](QPoint p, const char *button) {
        const QPoint q = p + at;
        return xdotool(d, {QStringLiteral("mousemove"), QString::number(q.x()), QString::number(q.y())}) &&
               xdotool(d, {QStringLiteral("click"), QLatin1String(button)});
    };
    ASSERT_TRUE(clickat(from - QPoint(0, 14), "1"));
    ASSERT_TRUE(clickat(to - QPoint(0, 14), "1"));
    ASSERT_TRUE(clickat(QPoint(to.x() + 100, to.y() + 60), "3"));
    ASSERT_TRUE(focusframe(d));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitfor([&] {
        return svtool::openscore(doc, session, score.toStdString()) && doc.score.stavecount == 4 &&
               curves(doc.score, 1) > 0;
    }))
        << "no curve saved";
    ASSERT_TRUE(focusframe(d));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(editor.program.waitForFinished(20000)) << "Exit did not end the program";

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(curves(doc.score, 2) + curves(doc.score, 4), 0);
    for (const uint16_t s : {uint16_t(1), uint16_t(3)}) {
        const sv::Tstaverecord &r = *doc.score.staves[s];
        for (int i = 1; i <= r.nobj; ++i) {
            const sv::Tobjectrecord &o = r.objects[i];
            if (o.typ != sv::okcurve) continue;
            EXPECT_LT(std::abs(o.y - r.sy), 50) << "stave " << s << ": an anchor at " << o.y << ", in another system";
        }
        EXPECT_GE(curves(doc.score, s), 2) << "stave " << s << " holds its half";
    }
}

} // namespace
