// The page shown goes to the desktop's clipboard: another program reads an
// image of the page bitmap's size from it.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "print/pagerender.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {
using ClipboardExport = svtest::Scoretest;
} // namespace

namespace {

// What xclip reads from the display's clipboard; empty when it fails.
QByteArray clipboard(const QString &display, const QStringList &arguments)
{
    QProcess xclip;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only DISPLAY is replaced, so xclip asks the virtual display's clipboard rather than the
    // desktop's own and still finds its PATH.
    env.insert(QStringLiteral("DISPLAY"), display);
    xclip.setProcessEnvironment(env);
    xclip.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + arguments);
    // A timeout, a crash on start or a non-zero exit all give an empty array, which lets a caller
    // poll until the clipboard has an owner.
    if (!xclip.waitForFinished(30000) || xclip.exitCode() != 0) return {};
    return xclip.readAllStandardOutput();
}

TEST_F(ClipboardExport, ThePageShownIsAnImageOnTheClipboard)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/minuet.svq");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score));
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    // The size is worked out from the score file itself, before the program runs, so the picture
    // is held against a figure the program did not supply.
    const QSize expected = sv::printbitmapsize(doc.score);
    ASSERT_FALSE(expected.isEmpty());

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    // A failed ASSERT returns from the test at once. The guard is declared after the display and
    // the process, so it runs before either is destroyed.
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    program.setProcessEnvironment(freshuserenvironment(d, home.path()));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SV_QUENBY8), {score});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(dismissintroduction(program, d));
    ASSERT_TRUE(waitforpaper(program, d, home.path() + QStringLiteral("/screen.png")));

    // File | Export | This page to Clipboard: Yes, then OK to the report.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - \\[")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("e"), QStringLiteral("c")}));
    // The pattern is anchored at both ends, so the score's own window, titled "Scorevane - [", is
    // not counted.
    ASSERT_TRUE(waitforwindowcount(d, QStringLiteral("^Scorevane$"), 1)) << "no question before copying";
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    QByteArray targets;
    // An X11 clipboard is served by the program that owns it, so the offered types are asked for
    // repeatedly until image/png is among them.
    EXPECT_TRUE(waitfor([&] {
        targets = clipboard(d, {QStringLiteral("-t"), QStringLiteral("TARGETS"), QStringLiteral("-o")});
        return targets.contains("image/png");
    })) << targets.toStdString();
    EXPECT_EQ(shownwindows(d, QStringLiteral("^Scorevane$")).size(), 1) << "the report of the copy";
    const QByteArray png = clipboard(d, {QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
    const QString file = home.path() + QStringLiteral("/clip.png");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(png);
    // Closing flushes the buffered bytes, which identify needs before it opens the file.
    out.close();
    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), file});
    ASSERT_TRUE(identify.waitForFinished(30000));
    // The match is exact: a 1240 by 1754 bitmap must give "1240 1754", with no line end.
    EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()),
              QStringLiteral("%1 %2").arg(expected.width()).arg(expected.height()));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
}

} // namespace
