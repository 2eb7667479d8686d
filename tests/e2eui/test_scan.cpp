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

// A fresh user's program with only the scanner library's test device,
// its scan window showing the scanned page.
struct Scansession {
    QTemporaryDir home;
    Virtualdisplay display;
    QProcess program;
    QImage screen;
    const QString window = QStringLiteral("^Scan or Import picture file$");

    ~Scansession() { stopprogram(program); }
    // What went wrong, or empty once the picture shows.
    QString start()
    {
        if (!home.isValid()) return QStringLiteral("no home");
        // Only the test device: no real scanner is looked for.
        const QString sane = home.path() + QStringLiteral("/sane");
        QDir().mkpath(sane);
        QFile conf(sane + QStringLiteral("/dll.conf"));
        if (!conf.open(QIODevice::WriteOnly)) return QStringLiteral("no scanner configuration");
        conf.write("test\n");
        conf.close();
        const QString &d = display.display();
        if (d.isEmpty()) return QStringLiteral("Xvfb did not start");
        QProcessEnvironment env = freshuserenvironment(d, home.path());
        env.insert(QStringLiteral("SANE_CONFIG_DIR"), sane);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(SV_QUENBY8), {});
        if (!program.waitForStarted(10000)) return QStringLiteral("the program did not start");
        if (!dismissintroduction(program, d)) return QStringLiteral("no introduction box for a first-time user");
        if (!focuswindow(d, QStringLiteral("^Scorevane$")) || !presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("i")}))
            return QStringLiteral("no File menu");
        if (!waitforwindow(d, window)) return QStringLiteral("the import command showed no scan window");
        const QString shot = home.path() + QStringLiteral("/screen.png");
        const int before = darkpixels(settledscreen(d, shot));
        if (!focuswindow(d, window) || !presskeys(d, {QStringLiteral("alt+c")})) return QStringLiteral("no Scan");
        if (!waitfor(
                [&] {
                    screen = screenshot(d, shot);
                    return darkpixels(screen) > before + 20000;
                },
                60000, 500))
            return QStringLiteral("no picture in the scan window");
        return {};
    }
};

TEST(Scan, TheTestDevicesPictureAppearsInTheScanWindow)
{
    if (!scannertestdevice()) GTEST_SKIP() << "the scanner library's test device is not installed";
    Scansession s;
    const QString failed = s.start();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QString &d = s.display.display();
    EXPECT_TRUE(findbox(d, QStringLiteral(".")).isEmpty()) << "a message box came with the picture";
    if (qEnvironmentVariableIsSet("SV_SCREENSHOTS"))
        s.screen.save(qEnvironmentVariable("SV_SCREENSHOTS") + QStringLiteral("/scan-window.png"));
    EXPECT_EQ(s.program.state(), QProcess::Running);
}

// Save proposes a folder the user keeps: the scan saved there under a bare
// name gets the format's extension and is still there after Exit, and the
// settings keep no folder the program removes.
TEST(Scan, AScanSavedWhereProposedSurvivesExit)
{
    if (!scannertestdevice()) GTEST_SKIP() << "the scanner library's test device is not installed";
    Scansession s;
    const QString failed = s.start();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QString &d = s.display.display();
    ASSERT_TRUE(focuswindow(d, s.window));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+v")}));
    QString dialog;
    ASSERT_TRUE(waitfor([&] { return !(dialog = findbox(d, QStringLiteral("^Save"))).isEmpty(); }, 30000, 200))
        << "Save showed no file dialog";
    // The dialog lists its folder before it takes a name.
    settledscreen(d, s.home.path() + QStringLiteral("/dialog.png"));
    ASSERT_TRUE(focuswindowid(d, dialog));
    ASSERT_TRUE(typetext(d, QStringLiteral("myscan")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitfor([&] { return !shownwindows(d, QStringLiteral("^")).contains(dialog); }, 30000, 200))
        << "the file dialog took no name";
    ASSERT_TRUE(answerbox(d, QStringLiteral("."), {QStringLiteral("Return")})) << "no box naming the chosen file";
    ASSERT_TRUE(answerbox(d, QStringLiteral("."), {QStringLiteral("Return")}))
        << "no word that the picture was saved";

    ASSERT_TRUE(focuswindow(d, s.window));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(waitfor([&] { return !windowshown(d, s.window); }, 30000, 200));
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(s.program.waitForFinished(30000)) << "Exit did not end the program";

    // A fresh home has no pictures or documents folder: the home itself.
    const QString saved = s.home.path() + QStringLiteral("/myscan.BMP");
    EXPECT_TRUE(QImage(saved).width() > 10) << "no picture at " << saved.toStdString();
    QFile settings(s.home.path() + QStringLiteral("/config/Tollanby Software/Scorevane.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_FALSE(text.contains("scorevane-")) << text.toStdString();
    EXPECT_TRUE(text.contains("ScanDirectory=" + QFile::encodeName(s.home.path()))) << text.toStdString();
}

} // namespace
