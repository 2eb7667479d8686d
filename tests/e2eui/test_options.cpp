// The real program on a virtual display: settings changed in the Options
// dialog, one on each page that holds program settings, reach the settings
// file at Exit and are read back by the next start; Cancel keeps them.
#include "e2esupport.h"
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <map>
#include <string>

namespace {

const QString optionsbox = QStringLiteral("^Scorevane Options$");
const QString closing = QStringLiteral("^Scorevane Closing Score$");

std::string stored(const std::string &settings, const std::string &section, const std::string &key)
{
    sv::platform::IniFile ini(settings);
    std::string v;
    return ini.read(section, key, v) ? v : std::string("<missing>");
}

// The keys each page's change lands in, read from the settings file.
std::map<std::string, std::string> changedkeys(const std::string &settings)
{
    return {{"Desktop: Options/Ruler", stored(settings, "Options", "Ruler")},
            {"Music: Options/CClef", stored(settings, "Options", "CClef")},
            {"Language: Options/Units", stored(settings, "Options", "Units")},
            {"Colours: Options/Cursorthickness", stored(settings, "Options", "Cursorthickness")},
            {"Cosmetic: Form/Colour", stored(settings, "Form", "Colour")}};
}

// Starts the program on the score, opens the Options dialog, presses the
// keys in it, then leaves through File | Exit without saving the score.
void runoptions(const QString &display, const QString &home, const QString &score, const QStringList &keys)
{
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startprogram(program, display, home, score));
    const QString shot = home + QStringLiteral("/screen.png");
    ASSERT_TRUE(waitforpaper(program, display, shot)) << "the score's page is not shown";
    ASSERT_TRUE(focusframe(display));
    ASSERT_TRUE(presskeys(display, {QStringLiteral("ctrl+o")}));
    ASSERT_TRUE(waitforwindow(display, optionsbox)) << "Ctrl+O did not open the Options dialog";
    ASSERT_TRUE(focuswindow(display, optionsbox));
    ASSERT_TRUE(presskeys(display, keys));
    ASSERT_TRUE(waitfor([&] { return !windowshown(display, optionsbox); })) << "the dialog did not close";
    ASSERT_TRUE(focusframe(display));
    ASSERT_TRUE(presskeys(display, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    // OK marks the score modified: Exit asks, No leaves it unsaved.
    if (waitfor([&] { return !findbox(display, closing).isEmpty(); }, 5000, 200))
        ASSERT_TRUE(answerbox(display, closing, {QStringLiteral("alt+n")}));
    ASSERT_TRUE(program.waitForFinished(60000)) << "Exit did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(Options, EachPagesSettingIsWrittenAtExitAndReadBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string settings = pastfirstruns(home.path());
    ASSERT_FALSE(settings.empty());
    const QString score = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");
    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";

    // A first run leaves the defaults; Cancel changes none of them.
    const QStringList changes = {
        QStringLiteral("alt+r"),                       // Desktop: With Rulers
        QStringLiteral("alt+m"), QStringLiteral("alt+i"), // Music: Clefs: include all
        QStringLiteral("alt+l"), QStringLiteral("alt+e"), // Language: Millimetres
        QStringLiteral("alt+c"), QStringLiteral("alt+3"), // Colours: cursor thickness 3
        QStringLiteral("ctrl+Tab"), QStringLiteral("alt+q"), // Cosmetic: Turquoise
    };
    runoptions(d, home.path(), score, changes + QStringList{QStringLiteral("alt+a")});
    if (HasFatalFailure()) return;
    const auto defaults = changedkeys(settings);
    EXPECT_EQ(defaults.at("Desktop: Options/Ruler"), "0");
    EXPECT_EQ(defaults.at("Music: Options/CClef"), "1");
    EXPECT_EQ(defaults.at("Colours: Options/Cursorthickness"), "2");

    // The same changes with OK: every key changes.
    runoptions(d, home.path(), score, changes + QStringList{QStringLiteral("alt+k")});
    if (HasFatalFailure()) return;
    const auto changed = changedkeys(settings);
    for (const auto &[key, value] : changed) EXPECT_NE(value, defaults.at(key)) << key;
    EXPECT_EQ(changed.at("Desktop: Options/Ruler"), "1");
    EXPECT_EQ(changed.at("Music: Options/CClef"), "0");
    EXPECT_EQ(changed.at("Colours: Options/Cursorthickness"), "3");

    // The next start reads them: shown in the dialog again, Cancelled, and
    // written back unchanged at Exit.
    runoptions(d, home.path(), score, {QStringLiteral("alt+a")});
    if (HasFatalFailure()) return;
    EXPECT_EQ(changedkeys(settings), changed);
}

} // namespace
