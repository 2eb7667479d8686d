// The real program on a virtual display: F1 opens the help page of the
// window in front, and the Explain button, then a click on a tool button,
// shows that button's explanation in a balloon.
#include "e2esupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The score window's tool bar on a screenshot: the horizontal ranges of the
// captions of its buttons, left to right. The bar is the line of captions
// just above the tiled background (the first coloured rows at the right).
std::vector<std::pair<int, int>> toolbarcaptions(const QImage &screen, int &middle)
{
    std::vector<std::pair<int, int>> captions;
    const int right = screen.width() - 5;
    int background = -1;
    for (int y = 0; y < 200 && background < 0; ++y) {
        const QRgb c = screen.pixel(right, y);
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) background = y;
    }
    if (background < 0) return captions;
    const auto inkrow = [&](int y) {
        for (int x = 0; x < screen.width() - 40; ++x)
            if (qGray(screen.pixel(x, y)) < 110) return true;
        return false;
    };
    int bottom = background - 1;
    while (bottom > 0 && !inkrow(bottom)) --bottom;
    int top = bottom;
    while (top > 0 && inkrow(top - 1)) --top;
    if (bottom <= 0) return captions;
    middle = (top + bottom) / 2;
    int start = -1, last = -100;
    for (int x = 0; x < screen.width(); ++x) {
        bool dark = false;
        for (int y = top; y <= bottom && !dark; ++y) dark = qGray(screen.pixel(x, y)) < 110;
        if (!dark) continue;
        if (x - last > 9) {
            if (start >= 0) captions.emplace_back(start, last);
            start = x;
        }
        last = x;
    }
    if (start >= 0) captions.emplace_back(start, last);
    return captions;
}

bool click(const QString &d, int x, int y)
{
    return xdotool(d, {QStringLiteral("mousemove"), QString::number(x), QString::number(y)}) &&
           xdotool(d, {QStringLiteral("click"), QStringLiteral("1")});
}

TEST(Help, F1OpensTheTopicOfTheWindowInFrontAndExplainShowsABalloon)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/minuet.svq");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startprogram(program, d, home.path(), score));
    const QString shot = home.path() + QStringLiteral("/screen.png");
    QImage screen;
    ASSERT_TRUE(waitforpaper(program, d, shot, screen)) << "no page was drawn";

    // F1 in the score window: the help's contents.
    const QString window = QStringLiteral("^Scorevane - ");
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"F1"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane Help - Contents$"))) << "F1 opened no help";

    // F1 in a dialog: its own topic.
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+F7"}));
    QString dialog;
    ASSERT_TRUE(waitfor([&] { return !(dialog = findbox(d, QStringLiteral("^Reflow music$"))).isEmpty(); }))
        << "no reflow dialog";
    ASSERT_TRUE(focuswindowid(d, dialog));
    ASSERT_TRUE(presskeys(d, {"F1"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane Help - Reflowing music$"))) << "F1 in the dialog";
    ASSERT_TRUE(focuswindowid(d, dialog));
    ASSERT_TRUE(presskeys(d, {"Escape"}));
    ASSERT_TRUE(waitfor([&] { return findbox(d, QStringLiteral("^Reflow music$")).isEmpty(); }));

    // Explain: the "?" button, then the Preview button, with the help
    // window out of the way.
    for (const QString &help : shownwindows(d, QStringLiteral("^Scorevane Help")))
        xdotool(d, {QStringLiteral("windowunmap"), QStringLiteral("--sync"), help});
    ASSERT_TRUE(focuswindow(d, window));
    int middle = 0;
    std::vector<std::pair<int, int>> captions;
    ASSERT_TRUE(waitfor([&] {
        captions = toolbarcaptions(screenshot(d, shot), middle);
        return captions.size() >= 2;
    })) << "the tool bar was not found";
    const auto explain = captions[captions.size() - 1], preview = captions[captions.size() - 2];
    ASSERT_TRUE(click(d, (explain.first + explain.second) / 2, middle));
    ASSERT_TRUE(click(d, (preview.first + preview.second) / 2, middle));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Explanation$"))) << "no balloon";
    const QString balloon = shownwindows(d, QStringLiteral("^Explanation$")).front();
    const QRect place = windowplace(d, balloon);
    ASSERT_TRUE(place.isValid());
    // The balloon hangs below the button, reaching to its caption.
    EXPECT_GT(place.top(), middle);
    EXPECT_LT(place.left(), preview.second + 40);
    EXPECT_GT(place.right(), preview.first - 40);
    QImage withballoon;
    ASSERT_TRUE(waitfor([&] {
        withballoon = screenshot(d, shot);
        int fill = 0;
        for (int y = place.top(); y < place.bottom(); ++y)
            for (int x = place.left(); x < place.right(); ++x) fill += withballoon.pixel(x, y) == qRgb(0xFF, 0xFF, 0xE8);
        return fill > place.width() * place.height() / 3;
    })) << "the balloon is not drawn in its colour";
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT")) withballoon.save(qEnvironmentVariable("SV_KEEP_SCREENSHOT"));
    std::printf("balloon at (%d, %d), %d x %d\n", place.x(), place.y(), place.width(), place.height());
    // A key takes it away.
    ASSERT_TRUE(presskeys(d, {"Escape"}));
    EXPECT_TRUE(waitfor([&] { return !windowshown(d, QStringLiteral("^Explanation$")); }));
    // So does a click on the page.
    ASSERT_TRUE(click(d, (explain.first + explain.second) / 2, middle));
    ASSERT_TRUE(click(d, (preview.first + preview.second) / 2, middle));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Explanation$"))) << "no balloon the second time";
    ASSERT_TRUE(click(d, withballoon.width() / 2, withballoon.height() / 2));
    EXPECT_TRUE(waitfor([&] { return !windowshown(d, QStringLiteral("^Explanation$")); }, 10000))
        << "the balloon stayed after a click on the page";
}

} // namespace

namespace {

// File > Exit ends the program while the help window is open.
TEST(Help, ExitWithTheHelpOpenEndsTheProgram)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/minuet.svq");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startprogram(program, d, home.path(), score));
    ASSERT_TRUE(waitforpaper(program, d, home.path() + QStringLiteral("/screen.png"))) << "no page was drawn";
    const QString window = QStringLiteral("^Scorevane - ");
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"F1"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane Help"))) << "F1 opened no help";
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"alt+f", "x"}));
    EXPECT_TRUE(program.waitForFinished(30000)) << "the program outlived Exit while the help was open";
}

} // namespace
