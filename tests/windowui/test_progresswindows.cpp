// The progress window, the gauge box and the self-closing information
// window: flags cleared on showing, rounding of the gauge, the "OK" tick.
#include "window/progresswindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// aborted() is read after the click and again after the second show(), so the flag has to last
// until it can be read and be gone when the same window serves the next run.
TEST(ProgressWindows, AbortIsClearedWhenShownAgain)
{
    sv::TformProgress form;
    form.hideabort(true);
    form.show();
    form.butAbort->click();
    EXPECT_TRUE(form.aborted());
    form.hide();
    form.show();
    EXPECT_FALSE(form.aborted());
    form.setprogresstext("Checking page 3");
    // 140 lies over the top of the gauge. A QProgressBar ignores a value out of its range, so the
    // number has to be cut to 100 before it gets there, or the gauge would keep its old value.
    form.setprogress(140);
    EXPECT_EQ(form.Labprogress->text(), QStringLiteral("Checking page 3"));
    EXPECT_EQ(form.gauge->value(), 100);
    form.hideabort(false);
    EXPECT_FALSE(form.butAbort->isVisible());
    EXPECT_FALSE(form.butAbort->isEnabled());
    form.setaborted(true);
    EXPECT_TRUE(form.aborted());
}

TEST(ProgressWindows, TheBoxRoundsItsGaugeAndCountsCancel)
{
    sv::TInfobox box;
    EXPECT_FALSE(box.butCancel->isVisibleTo(&box)) << "hidden until the caller shows it";
    // As percentages these are 55.5 and 12.5. Both go to the even neighbour, 56 and 12; rounding
    // halves up would give 56 and 13, so the second value tells the two rules apart.
    box.setfraction(0.555);
    EXPECT_EQ(box.gauge->value(), 56);
    box.setfraction(0.125);
    EXPECT_EQ(box.gauge->value(), 12) << "halves to even";
    box.butCancel->show();
    box.show();
    box.butCancel->click();
    EXPECT_TRUE(box.cancelled());
    box.hide();
    box.show();
    EXPECT_FALSE(box.cancelled());
}

// The box has its picture at the top centre, over the text line, which is
// written in white.
TEST(ProgressWindows, TheBoxHasItsPictureAboveAWhiteTextLine)
{
    sv::TInfobox box;
    box.settext("Rendering page 2");
    box.show();
    // Geometry is settled while events are handled, so they have to run before the positions below
    // are read.
    QApplication::processEvents();
    ASSERT_TRUE(box.Image1->isVisible());
    EXPECT_FALSE(box.Image1->pixmap().isNull());
    // The label holds its picture closely, and stands in the middle.
    const QRect picture = box.Image1->geometry();
    EXPECT_LE(picture.width(), box.Image1->pixmap().deviceIndependentSize().width() + 4);
    EXPECT_LE(std::abs(picture.center().x() - box.width() / 2), 2);
    EXPECT_LT(picture.bottom(), box.Label1->geometry().top());
    EXPECT_EQ(box.Label1->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST(ProgressWindows, AnOkActivityShowsTheTickAndClosesItself)
{
    sv::Tinfosimple info;
    info.setmessage("Saving song.SVQ");
    info.setactivity("ok, saved");
    EXPECT_TRUE(info.Image1->isVisibleTo(&info));
    EXPECT_FALSE(info.labactivity->isVisibleTo(&info));
    info.show();
    EXPECT_TRUE(info.Timer1->isActive());
    EXPECT_EQ(info.Timer1->interval(), 2000);
    info.hide();
    info.setactivity("Writing");
    EXPECT_EQ(info.activity(), "Writing");
    EXPECT_FALSE(info.Image1->isVisibleTo(&info));
    info.show();
    EXPECT_FALSE(info.Timer1->isActive()) << "stays until the caller closes it";
    // sendEvent delivers the key before it returns, so the window's state can be read straight
    // after it without running the event loop.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&info, &key);
    EXPECT_FALSE(info.isVisible());
}

} // namespace
