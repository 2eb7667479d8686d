// The real program on a virtual display: a private X server, the program's
// environment, xdotool, screenshots and finding the drawn page on them.
#pragma once

#include "platform/inifile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A private X server for one test, with its own display number.
class Virtualdisplay {
public:
    Virtualdisplay()
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        // -displayfd picks a free display and writes its number to fd 1.
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1400x1500x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        server_.start();
        if (!server_.waitForStarted(10000)) return;
        QElapsedTimer t;
        t.start();
        while (!server_.canReadLine() && t.elapsed() < 15000) server_.waitForReadyRead(200);
        const QByteArray line = server_.readLine().trimmed();
        if (!line.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(line);
    }
    ~Virtualdisplay()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    const QString &display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

QProcessEnvironment programenvironment(const QString &display, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    QDir(home).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

// Runs xdotool on the display; true when it succeeded.
bool xdotool(const QString &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(20000) && tool.exitCode() == 0;
}

QImage screenshot(const QString &display, const QString &file)
{
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    import.setProcessEnvironment(env);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    import.waitForFinished(30000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool ink(QRgb c) { return qGray(c) < 128; }

// Where the page's top-left corner lies on the screen: the offset at which
// the first ink pixels of the page are ink on the screen too.
bool findpage(const QImage &screen, const QImage &page, QPoint &at)
{
    std::vector<QPoint> marks;
    for (int y = 0; y < page.height() && marks.size() < 400; ++y)
        for (int x = 0; x < page.width() && marks.size() < 400; ++x)
            if (ink(page.pixel(x, y))) marks.emplace_back(x, y);
    if (marks.size() < 400) return false;
    for (int dy = -marks.front().y(); dy < screen.height() - marks.front().y(); ++dy)
        for (int dx = -marks.front().x(); dx < screen.width() - marks.front().x(); ++dx) {
            bool all = true;
            for (const QPoint &m : marks) {
                const QPoint s = m + QPoint(dx, dy);
                if (!screen.rect().contains(s) || screen.pixel(s) != page.pixel(m)) {
                    all = false;
                    break;
                }
            }
            if (all) {
                at = QPoint(dx, dy);
                return true;
            }
        }
    return false;
}

// Waits (up to a minute, while the program runs) until the page is on the
// screen at the same place in two screenshots in a row, so that a window
// still being laid out (maximised late on a loaded machine) is not taken;
// the last screenshot goes to `screen`, the page's place to `at`.
inline bool waitforpage(const QProcess &program, const QString &display, const QString &shot, const QImage &page,
                        QImage &screen, QPoint &at)
{
    bool settled = false;
    std::optional<QPoint> previous;
    QElapsedTimer t;
    t.start();
    while (!settled && t.elapsed() < 60000 && program.state() == QProcess::Running) {
        QThread::msleep(1000);
        screen = screenshot(display, shot);
        QPoint place;
        const bool found = !screen.isNull() && findpage(screen, page, place);
        settled = found && previous == place;
        previous = found ? std::optional<QPoint>(place) : std::nullopt;
        if (found) at = place;
    }
    return settled;
}

// Starts the editor on the score with its own home; false when it did not start.
inline bool startprogram(QProcess &program, const QString &display, const QString &home, const QString &score)
{
    program.setProcessEnvironment(programenvironment(display, home));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SV_QUENBY8), {score});
    return program.waitForStarted(10000);
}

// However a test ends, the program goes with it.
inline void stopprogram(QProcess &program)
{
    if (program.state() == QProcess::NotRunning) return;
    program.kill();
    program.waitForFinished(5000);
}

// The score's first page on the screen, after any box the loader shows
// (fonts this computer lacks) has gone with Return.
inline bool waitforscore(const QProcess &program, const QString &display, const QString &shot, const QImage &page,
                         QImage &screen, QPoint &at)
{
    if (!waitforpage(program, display, shot, page, screen, at)) return false;
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(1000);
    return waitforpage(program, display, shot, page, screen, at);
}

// Settings of a user past the first runs, so no tutorial offer covers the
// window; returns the settings file's path, empty when it was not written.
inline std::string pastfirstruns(const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/config/Tollanby Software"));
    const std::string settings = (home + QStringLiteral("/config/Tollanby Software/Scorevane.ini")).toStdString();
    sv::platform::IniFile ini(settings);
    return ini.write("User", "Runs", "10") ? settings : std::string();
}

// Waits until the condition holds; false when it did not within the time.
inline bool waitfor(const std::function<bool()> &condition, int milliseconds = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > milliseconds) return false;
        QThread::msleep(200);
    }
    return true;
}

// Whether a shown window's title matches pattern.
inline bool windowshown(const QString &display, const QString &pattern)
{
    return xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
}

// Waits until a window whose title matches pattern is on the display.
inline bool waitforwindow(const QString &display, const QString &pattern, int milliseconds = 30000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        if (xdotool(display, {QStringLiteral("search"), QStringLiteral("--name"), pattern})) return true;
        QThread::msleep(250);
    }
    return false;
}

// The ids of the windows whose title matches pattern (mapped or not).
inline QStringList windowsnamed(const QString &display, const QString &pattern)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), pattern});
    if (!tool.waitForFinished(20000)) return {};
    return QString::fromLatin1(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The title of a window by its id.
inline QString windowtitle(const QString &display, const QString &id)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
    if (!tool.waitForFinished(20000)) return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Waits until exactly count shown windows have a title matching pattern.
inline bool waitforwindowcount(const QString &display, const QString &pattern, int count, int milliseconds = 60000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        if (windowsnamed(display, pattern).size() == count) return true;
        QThread::msleep(250);
    }
    return false;
}

// Keys with a pause between them, as a typist presses them.
inline bool presskeys(const QString &display, const QStringList &names)
{
    return xdotool(display, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")} + names);
}

inline bool typetext(const QString &display, const QString &text)
{
    return xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

// Gives the keyboard to the last shown window whose title matches pattern.
inline bool focuswindow(const QString &display, const QString &pattern)
{
    const QStringList ids = windowsnamed(display, pattern);
    return !ids.isEmpty() &&
           xdotool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), ids.back()});
}

// Waits until the file exists and is not empty.
inline bool waitforfile(const QString &path, int milliseconds = 60000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        if (QFileInfo(path).size() > 0) return true;
        QThread::msleep(250);
    }
    return false;
}

// Waits (up to a minute) until a page of paper is drawn on the screen: a
// large stretch of white where the window's wood showed.
inline bool waitforpaper(const QProcess &program, const QString &display, const QString &shot)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && program.state() == QProcess::Running) {
        const QImage screen = screenshot(display, shot);
        int white = 0;
        for (int y = 0; y < screen.height(); y += 4)
            for (int x = 0; x < screen.width(); x += 4) white += screen.pixel(x, y) == qRgb(255, 255, 255);
        if (white > 20000) return true;
        QThread::msleep(1000);
    }
    return false;
}

// A fresh user: no settings at all, so the introduction box comes first;
// the desktop's document opener is a script that notes what it was given
// in home/opened.txt.
inline QProcessEnvironment freshuserenvironment(const QString &display, const QString &home)
{
    QProcessEnvironment env = programenvironment(display, home);
    QDir(home).mkpath(QStringLiteral("bin"));
    const QString opener = home + QStringLiteral("/bin/xdg-open");
    QFile script(opener);
    if (script.open(QIODevice::WriteOnly)) {
        script.write("#!/bin/sh\necho \"$1\" >> \"$HOME/opened.txt\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    env.insert(QStringLiteral("PATH"), home + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
    return env;
}

// The introduction box a fresh user gets first (it shares the frame's
// title), dismissed; true once only the frame is left.
inline bool dismissintroduction(const QProcess &program, const QString &display)
{
    if (!waitforwindowcount(display, QStringLiteral("^Scorevane$"), 2)) return false;
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && program.state() == QProcess::Running) {
        if (windowsnamed(display, QStringLiteral("^Scorevane")).size() == 1) return true;
        QThread::msleep(250);
    }
    return false;
}

// A box of the program over its main window (the introduction on a first
// run, a confirmation) is answered with the keys, and gone.
inline bool answerbox(const QString &display, const QStringList &keys)
{
    const QString program = QStringLiteral("^Scorevane");
    if (!waitforwindowcount(display, program, 2, 30000)) return false;
    QThread::msleep(500);
    if (!presskeys(display, keys)) return false;
    return waitforwindowcount(display, program, 1, 30000);
}

} // namespace
