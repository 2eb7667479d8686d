// The real program on a virtual display: started on the example score, it
// must show the score's first page as the page renderer draws it, and Exit
// must leave the settings behind.
#include "e2esupport.h"
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(Startup, ExampleScoreShowsItsFirstPage)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string settings = pastfirstruns(home.path());
    ASSERT_FALSE(settings.empty());
    const QString score = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());

    Virtualdisplay display;
    ASSERT_FALSE(display.display().isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startprogram(program, display.display(), home.path(), score));

    // The page is drawn once the window's start-up timer has loaded the score.
    const QString shot = home.path() + QStringLiteral("/screen.png");
    QImage screen;
    QPoint at;
    ASSERT_TRUE(waitforscore(program, display.display(), shot, page, screen, at))
        << "the first page of the score is not on the screen";
    if (qEnvironmentVariableIsSet("SV_KEEP_SCREENSHOT"))
        QFile::copy(shot, qEnvironmentVariable("SV_KEEP_SCREENSHOT"));

    // Over the drawn music (its ink's bounding box and a border) every pixel
    // on the screen is the renderer's, apart from the few the edit cursor marks.
    QRect music;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (ink(page.pixel(x, y))) music |= QRect(x, y, 1, 1);
    music = music.adjusted(-10, -10, 10, 10) & page.rect();
    int compared = 0, same = 0, pageink = 0, screenink = 0;
    for (int y = music.top(); y <= music.bottom(); ++y)
        for (int x = music.left(); x <= music.right(); ++x) {
            const QPoint s = QPoint(x, y) + at;
            if (!screen.rect().contains(s)) continue;
            ++compared;
            const QRgb p = page.pixel(x, y), c = screen.pixel(s);
            same += p == c;
            if (ink(p)) {
                ++pageink;
                screenink += ink(c);
            }
        }
    std::printf("page at (%d, %d) on the screen; %d of %d pixels of the music alike, %d of %d ink pixels inked\n",
                at.x(), at.y(), same, compared, screenink, pageink);
    EXPECT_EQ(compared, music.width() * music.height()) << "the music is not wholly on the screen";
    EXPECT_GT(pageink, 2000);
    EXPECT_GE(screenink, pageink * 98 / 100);
    EXPECT_GE(same, compared * 99 / 100);

    // Exit through the File menu writes the settings.
    xdotool(display.display(), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Scorevane"),
                                QStringLiteral("windowfocus")});
    xdotool(display.display(), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("500"),
                                QStringLiteral("alt+f"), QStringLiteral("x")});
    const bool ended = program.waitForFinished(20000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "Exit did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
    sv::platform::IniFile ini(settings);
    std::string runs;
    ASSERT_TRUE(ini.read("User", "Runs", runs));
    EXPECT_EQ(runs, "11");
}

} // namespace
