/*
 * Drives three small windows: a notice that hides itself, a report that gathers lines, and an
 * exception window. The report and exception forms are reached through accessor functions and
 * outlive a single test, so state left in them or in the global hooks would carry over. For that
 * reason the tests put hooks, version text and visibility back before they end.
 */
#include "modal.h"

#include "services/ui/infowindows.h"
#include "services/ui/messageform.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

TEST(InfoWindows, FlashStaysThreeSecondsAfterTheLastCall)
{
    sv::TFlashform flash;
    EXPECT_EQ(flash.windowTitle(), QStringLiteral("Information"));
    EXPECT_FALSE(flash.timer()->isActive());
    flash.showflash("Converting file");
    flash.show();
    EXPECT_EQ(flash.label()->text(), QStringLiteral("Converting file"));
    // The notice sits on a white panel whatever the dialog colour.
    EXPECT_EQ(sv::widgetcolour(flash.findChild<QFrame *>("Panel1")), 0xFFFFFFu);
    EXPECT_TRUE(flash.timer()->isActive());
    EXPECT_EQ(flash.timer()->interval(), 3000);
    // A second call restarts the full three seconds, whatever was left.
    flash.timer()->stop();
    // The timer was stopped by hand above, so an active timer here can only come from this call.
    flash.showflash("Second");
    EXPECT_TRUE(flash.timer()->isActive());
    EXPECT_EQ(flash.timer()->interval(), 3000);
    // The margin of 500 ms allows for a slow machine while still telling a fresh start from an old
    // one.
    EXPECT_GT(flash.timer()->remainingTime(), 2500);
    EXPECT_TRUE(flash.isVisible());
    // Calling the timeout handler directly spares the test a three second wait.
    flash.Timer1Timer();
    EXPECT_FALSE(flash.isVisible());
    EXPECT_FALSE(flash.timer()->isActive());
}

TEST(InfoWindows, ReportCollectsLines)
{
    sv::TReportform &report = sv::reportform();
    EXPECT_EQ(&report, &sv::reportform());
    // This line must be gone after startreport, as the text compared below holds two lines only.
    report.addline("left over");
    report.startreport("Problems discovered in input file");
    report.setfixedpitch(false);
    report.setfontsize(10);
    report.addline("Line one");
    report.addline("Line two");
    EXPECT_EQ(report.windowTitle(), QStringLiteral("Problems discovered in input file"));
    EXPECT_EQ(report.memo()->toPlainText(), QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(report.memo()->font().pointSize(), 10);
    report.setfixedpitch(true);
    EXPECT_TRUE(QFontInfo(report.memo()->font()).fixedPitch());
    // Switching to the fixed pitch font must not lose the size set before.
    EXPECT_EQ(report.memo()->font().pointSize(), 10);

    // Through the hooks the window is shown modally and closed by its button.
    sv::Tqtuihooks hooks;
    sv::installuihooks(&hooks);
    svtest::whenmodal([](QWidget *w) {
        EXPECT_EQ(w, &sv::reportform());
        svtest::presskey(w, Qt::Key_Escape);
    });
    sv::uihooks().showreport();
    EXPECT_FALSE(report.isVisible());
    svtest::whenmodal([](QWidget *w) { svtest::presskey(w, Qt::Key_Escape); });
    // Closing with Escape still ends exec() with 1, not with the 0 of a rejected dialog.
    EXPECT_EQ(report.exec(), 1);
    sv::installuihooks(nullptr);
}

TEST(InfoWindows, ExceptionWindowShowsTheMessageWithoutWaiting)
{
    sv::programversiontext = "Internal version : 8.0.0";
    sv::showexception("Access violation at address 0");
    sv::TExceptionForm &form = sv::exceptionform();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Bad news"));
    EXPECT_EQ(form.message()->text(), QStringLiteral("Access violation at address 0"));
    const QLabel *version = form.findChild<QLabel *>("labVersion");
    EXPECT_EQ(version->text(),
              QStringLiteral("Program name :Scorevane\nInternal version : 8.0.0\nCompilation date : 27 Dec 2010"));
    // This message is not shown as given: the form replaces it with a text of its own.
    sv::showexception("The parameter is incorrect.");
    EXPECT_EQ(form.message()->text(), QStringLiteral("Out of resources..."));
    form.hide();
    sv::programversiontext.clear();
}

} // namespace
