// The press-and-hold gesture: a still left press for a second.
#include "windowfixture.h"

#include "dialogs/bindform.h"

#include "model/selection.h"
#include "services/myini.h"
#include "services/mydialoglib.h"
#include "window/presshold.h"
#include "window/windowhooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using namespace sv;


// Handles events until the condition holds or the time is up.
template <typename F> bool waitfor(F condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class Presshold : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(settingsdir.isValid());
        opensettings(settingsdir.filePath(QStringLiteral("hold.ini")).toStdString(), 1);
        resetmydialoglib();
        stave(100, 1, true);
        stave(200);
        stave(400);
        extents();
        open();
        window->setmode(emmusic);
        session.focusstave = session.focusobject = -1;
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        closesettings();
    }
    // A left press with the pointer where it presses, as a hand's press is:
    // the pointer "moved" where it stands to refresh its shape must not
    // move the hold to wherever an earlier test left it.
    void press(int x, int y)
    {
        window->movemouseto(x, y);
        window->MainImageMouseDown(0, TMDIChild::ssleft, x, y);
    }
    // A still left press; true when the hold acted within a second and a half.
    bool hold(int x, int y, uint8_t mode)
    {
        press(x, y);
        return waitfor([&] { return session.editmode == mode; }, 1500);
    }
    QTemporaryDir settingsdir;
};

TEST_F(Presshold, OnEmptyPaperABlockStartsFromTheNearestStave)
{
    writesettingbool("Options", "AllowHold", true);
    session.currentstave = 1;
    ASSERT_TRUE(hold(700, 380, emdefblock));
    EXPECT_EQ(session.currentstave, 3);
    EXPECT_EQ(session.block.start, QPoint(700, 380));
    EXPECT_FALSE(window->TimerHold->isActive());
}

TEST_F(Presshold, OnAStaveItsPropertiesAreAskedFor)
{
    writesettingbool("Options", "AllowHold", true);
    int shownon = 0;
    TMDIChild::dialogrunner = [this, &shownon](QDialog &d) {
        if (dynamic_cast<Tbindform *>(&d)) shownon = session.currentstave;
        return int(QDialog::Rejected);
    };
    press(300, 200);
    ASSERT_TRUE(waitfor([&] { return shownon != 0; }, 1500));
    TMDIChild::dialogrunner = nullptr;
    EXPECT_EQ(shownon, 2) << "the stave pressed on";
    EXPECT_EQ(session.focusstave, 2);
    EXPECT_EQ(session.editmode, emmusic);
}

TEST_F(Presshold, WithoutAllowHoldNothingHappens)
{
    writesettingbool("Options", "AllowHold", false);
    window->MainImageMouseDown(0, TMDIChild::ssleft, 700, 380);
    EXPECT_FALSE(window->TimerHold->isActive());
    TimerHoldTimer(*window);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_TRUE(hooks.flashes.empty());
}

} // namespace
