// The real program on a virtual display scans from the scanner library's
// "test" device, which gives a solid black page without hardware: File |
// Import from bitmap or scanner, then Scan in the window, puts the picture
// in the window.
#include "e2esupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

bool scannertestdevice()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/sane", "/usr/lib64/sane"})
        if (QFile::exists(QString(dir) + "/libsane-test.so.1")) return true;
    return false;
}

int darkpixels(const QImage &screen)
{
    int dark = 0;
    for (int y = 0; y < screen.height(); y += 2)
        for (int x = 0; x < screen.width(); x += 2) dark += qGray(screen.pixel(x, y)) < 40;
    return dark;
}

TEST(Scan, TheTestDevicesPictureAppearsInTheScanWindow)
{
    if (!scannertestdevice()) GTEST_SKIP() << "the scanner library's test device is not installed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Only the test device: no real scanner is looked for.
    const QString sane = home.path() + QStringLiteral("/sane");
    QDir().mkpath(sane);
    QFile conf(sane + QStringLiteral("/dll.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("test\n");
    conf.close();

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    QProcessEnvironment env = freshuserenvironment(d, home.path());
    env.insert(QStringLiteral("SANE_CONFIG_DIR"), sane);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SV_QUENBY8), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(dismissintroduction(program, d)) << "no introduction box for a first-time user";

    const QString window = QStringLiteral("^Scan or Import picture file$");
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("i")}));
    ASSERT_TRUE(waitforwindow(d, window)) << "the import command showed no scan window";
    const QString shot = home.path() + QStringLiteral("/screen.png");
    const int before = darkpixels(settledscreen(d, shot));

    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+c")}));
    QImage screen;
    ASSERT_TRUE(waitfor(
        [&] {
            screen = screenshot(d, shot);
            return darkpixels(screen) > before + 20000;
        },
        60000, 500))
        << "no picture in the scan window";
    EXPECT_TRUE(findbox(d, QStringLiteral(".")).isEmpty()) << "a message box came with the picture";
    if (qEnvironmentVariableIsSet("SV_SCREENSHOTS"))
        screen.save(qEnvironmentVariable("SV_SCREENSHOTS") + QStringLiteral("/scan-window.png"));
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace
