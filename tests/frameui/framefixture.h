// The frame's tests start from a home of their own: settings and library
// folders under a temporary directory, a user past the first start.
#pragma once

#include "../support/scoretest.h"
#include "../support/scriptedhooks.h"
#include "frame/mainform.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/session.h"
#include "platform/inifile.h"
#include "platform/shell.h"
#include "render/draw.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "window/mdichild.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace svtest {

using namespace sv;

class Frametest : public Scoretest {
protected:
    QTemporaryDir home;
    QByteArray oldconfig = qgetenv("XDG_CONFIG_HOME"), olddata = qgetenv("XDG_DATA_HOME");
    std::unique_ptr<svtest::Scriptedhooks> hooks;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Nothing here may touch the user's own settings.
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        // A user past the first start: the library files are there.
        QDir().mkpath(library());
        for (const char *name : {"Tablib.xml", "PercMap.xml", "Groups.lib", "Hyphen.lib"})
            QFile::copy(QStringLiteral(SV_SOURCE_DIR "/resources/library/") + QLatin1String(name),
                        library() + QLatin1String(name));
        initpresets();
        resetscore(doc, session);
        createstavezero(score);
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetmydialoglib();
        resetterminology();
        resetscorewindowstate();
        resetdrawstate();
        initscoreoptions(score.scoreoptions);
        hooks = std::make_unique<svtest::Scriptedhooks>();
    }
    void TearDown() override
    {
        TMDIChild::dialogrunner = nullptr;
        framedialogrunner = nullptr;
        hooks.reset();
        closesettings();
        resetdrawstate();
        resetscore(doc, session);
        resetterminology();
        qputenv("XDG_CONFIG_HOME", oldconfig);
        qputenv("XDG_DATA_HOME", olddata);
    }

    QString library() const { return home.path() + QStringLiteral("/data/Tollanby Software/Quenby/Library/"); }
    std::string settingsfile() const { return platform::registrykeyfile(settingskeypath); }
    std::string stored(const std::string &section, const std::string &key) const
    {
        platform::IniFile ini(settingsfile());
        std::string v;
        return ini.read(section, key, v) ? v : std::string("<missing>");
    }
    void store(const std::string &section, const std::string &key, const std::string &value)
    {
        std::filesystem::create_directories(std::filesystem::path(settingsfile()).parent_path());
        platform::IniFile ini(settingsfile());
        ASSERT_TRUE(ini.write(section, key, value));
    }
    // One run of the program: created, first activation, closed.
    void run(const QStringList &arguments = {})
    {
        TMainForm form(arguments);
        form.FormActivate();
        form.FormClose();
    }
    // Runs what the frame and its windows left for the event loop: queued
    // calls, then deferred deletions.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Waits until the window has read its score (its loader runs on a timer).
    static bool waitloaded(const TMDIChild *window)
    {
        QElapsedTimer clock;
        clock.start();
        while (window && !window->scoreloaded && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return window && window->scoreloaded;
    }
    // A hand-made crash copy in the data folder.
    static std::string crashcopy()
    {
        const std::string autosave = TMainForm::autosavepath();
        std::filesystem::create_directories(std::filesystem::path(autosave).parent_path());
        std::filesystem::copy_file(SV_SOURCE_DIR "/examples/minuet.svq", autosave,
                                   std::filesystem::copy_options::overwrite_existing);
        return autosave;
    }
    std::vector<std::string> headings() const
    {
        std::vector<std::string> v;
        for (const auto &m : hooks->messages) v.push_back(m.heading);
        return v;
    }
};

} // namespace svtest
