// The real program on a private virtual display, driven by xdotool: the
// display, the program's private home and the tools that key and look.
#pragma once

#include "platform/inifile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <string>

namespace svtest {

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

inline QProcessEnvironment programenvironment(const QString &display, const QString &home)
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
inline bool xdotool(const QString &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(20000) && tool.exitCode() == 0;
}

inline QImage screenshot(const QString &display, const QString &file)
{
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    import.setProcessEnvironment(env);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    import.waitForFinished(30000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// Settings of a user past the first runs, so no tutorial offer covers the
// window; returns the settings file's path.
inline std::string pastfirstruns(const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/config/Tollanby Software"));
    const std::string settings = (home + QStringLiteral("/config/Tollanby Software/Scorevane.ini")).toStdString();
    sv::platform::IniFile ini(settings);
    return ini.write("User", "Runs", "10") ? settings : std::string();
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

} // namespace svtest
