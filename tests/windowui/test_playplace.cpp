// Where the play window first shows: at the top right of the screen that
// shows the score window, all of it on that screen; later shows keep the
// place the user gave it.
#include "windowfixture.h"

#include "window/playwindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

using namespace sv;

class Playplace : public svtest::WindowTest {};

TEST_F(Playplace, FirstShowIsAtTheTopRightOfTheFramesScreen)
{
    stave(100);
    extents();
    open();
    session.currentstave = 1;
    window->acsoundExecute();
    TPlayForm &form = window->playwindowform();
    ASSERT_TRUE(form.isVisible());
    QScreen *screen = window->window()->screen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry(), placed = form.frameGeometry();
    EXPECT_TRUE(area.contains(placed)) << "placed at " << placed.x() << "," << placed.y() << " size "
                                       << placed.width() << "x" << placed.height() << " on a screen of "
                                       << area.width() << "x" << area.height();
    EXPECT_EQ(placed.right(), area.right());
    EXPECT_EQ(placed.top(), area.top());

    // Moved by the user, hidden and shown again: it stays where it was put.
    form.move(area.left() + 10, area.top() + 20);
    form.hide();
    window->acsoundExecute();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.pos(), QPoint(area.left() + 10, area.top() + 20));
}

} // namespace
