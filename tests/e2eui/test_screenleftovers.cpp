// The real program on a virtual display: what a text typed with the text
// tool, or a note typed on the first stave, leaves on the screen is what
// View > Redraw page draws: no tether, no stave label taken away.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {
using Leftovers = svtest::Scoretest;
} // namespace

namespace {

TEST_F(Leftovers, WhatATextOrANoteLeavesOnTheScreenIsWhatRedrawDraws)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    // Just above the top line of a stave, right of its third object.
    const auto onstave = [this](int s) {
        return QPoint(doc.score.staves[s]->objects[3].x + 60, doc.score.staves[s]->sy - 4);
    };
    const QPoint third = onstave(3), first = onstave(1);

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QString window = QStringLiteral("^Scorevane - ");
    struct Case {
        const char *what;
        QPoint at;
        QStringList keys;
    };
    const Case cases[] = {
        {"a text typed on the third stave", third, {"F9", "H", "i", "Return"}},
        {"a note typed on the first stave", first, {"c", "space"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint p = editor.at + c.at;
        const QImage before = settledscreen(d, editor.shot);
        ASSERT_TRUE(focuswindow(d, window));
        ASSERT_TRUE(xdotool(d, {"mousemove", QString::number(p.x()), QString::number(p.y())}));
        ASSERT_TRUE(xdotool(d, {"click", "1"}));
        ASSERT_TRUE(presskeys(d, c.keys));
        ASSERT_TRUE(waitfor([&] { return screenshot(d, editor.shot) != before; })) << "nothing was typed";
        const QImage typed = settledscreen(d, editor.shot);
        ASSERT_TRUE(presskeys(d, {"alt+v", "r"})); // View, Redraw page
        const QImage redrawn = settledscreen(d, editor.shot);
        QRect stale;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QPoint s = QPoint(x, y) + editor.at;
                if (typed.rect().contains(s) && typed.pixel(s) != redrawn.pixel(s)) stale |= QRect(x, y, 1, 1);
            }
        EXPECT_TRUE(stale.isEmpty()) << "left on the screen until Redraw page: " << stale.x() << "," << stale.y()
                                     << " " << stale.width() << "x" << stale.height();
    }
}

} // namespace
