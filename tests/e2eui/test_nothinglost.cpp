// The real program on a virtual display, as a new user meets it: nothing
// typed into a score is lost. Exit asks before an unsaved score goes; a
// program killed after its crash copy was written gets the score back on
// the next start; File, New replaces the score window, twice; an ABC tune
// imported beside a score of its name leaves that score as it was.
#include "e2esupport.h"

#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How many pixels of the page's music (its ink's bounding box) the screen
// shows alike, with the page at `at`.
int alike(const QImage &screen, const QImage &page, QPoint at)
{
    QRect music;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (ink(page.pixel(x, y))) music |= QRect(x, y, 1, 1);
    int same = 0;
    for (int y = music.top(); y <= music.bottom(); ++y)
        for (int x = music.left(); x <= music.right(); ++x) {
            const QPoint s = QPoint(x, y) + at;
            same += screen.rect().contains(s) && screen.pixel(s) == page.pixel(x, y);
        }
    return same;
}

// The introduction a new user is shown at every start of the first runs,
// before any score opens (so the box bears the program's name).
bool dismissintroduction(const QString &display)
{
    return answerbox(display, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")});
}

// Two notes typed at the start of the first stave: the score is modified.
bool typenotes(const QString &display)
{
    return focusframe(display) && presskeys(display, {QStringLiteral("Home"), QStringLiteral("c"), QStringLiteral("space"),
                                                     QStringLiteral("d"), QStringLiteral("space"),
                                                     QStringLiteral("Return")}) &&
           waitfortitle(display, QStringLiteral("\\(modified\\)\\]$"));
}

bool menu(const QString &display, const QString &item)
{
    return focusframe(display) && presskeys(display, {QStringLiteral("alt+f"), item});
}

const QString closing = QStringLiteral("^Scorevane Closing Score$");

TEST(Nothinglost, ExitAsksCrashCopyComesBackNewReplacesTheScore)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString piece = home.path() + QStringLiteral("/piece.svq");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), piece));
    const QByteArray original = contents(piece);
    const QString settings = home.path() + QStringLiteral("/config/Tollanby Software/Scorevane.ini");
    const QString autosave = home.path() + QStringLiteral("/data/Tollanby Software/Scorevane/AutoSave.SVQ");
    const QString shot = home.path() + QStringLiteral("/screen.png");
    ASSERT_FALSE(QFileInfo::exists(settings)) << "a new user's settings folder is empty";

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QImage screen;

    // First run: the example opened, two notes typed, then Exit.
    {
        QProcess program;
        const auto stop = qScopeGuard([&program] { stopprogram(program); });
        ASSERT_TRUE(startprogram(program, d, home.path(), piece));
        ASSERT_TRUE(dismissintroduction(d)) << "no introduction for a new user";
        ASSERT_TRUE(waitforpaper(program, d, shot, screen)) << "the score's page is not shown";
        ASSERT_TRUE(typenotes(d)) << "the typed notes did not mark the score modified";

        // Don't close (Escape): the program, and the score, stay.
        ASSERT_TRUE(menu(d, QStringLiteral("x")));
        ASSERT_TRUE(answerbox(d, closing, {QStringLiteral("Escape")})) << "Exit did not ask about the unsaved score";
        EXPECT_EQ(program.state(), QProcess::Running);
        EXPECT_TRUE(frametitle(d).endsWith(QStringLiteral("piece.svq (modified)]"))) << frametitle(d).toStdString();

        // No: the program ends without saving.
        ASSERT_TRUE(menu(d, QStringLiteral("x")));
        ASSERT_TRUE(answerbox(d, closing, {QStringLiteral("alt+n")}));
        ASSERT_TRUE(program.waitForFinished(60000)) << "Exit, No did not end the program";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(contents(piece), original) << "No saves nothing";
        EXPECT_FALSE(QFileInfo::exists(autosave));
    }

    // The user has the crash copy written at once (a backup interval of 0).
    {
        sv::platform::IniFile ini(settings.toStdString());
        ASSERT_TRUE(ini.write("Options", "Backupinterval", "0"));
    }

    // Second run: notes typed, the crash copy written, the program killed.
    {
        QProcess program;
        const auto stop = qScopeGuard([&program] { stopprogram(program); });
        ASSERT_TRUE(startprogram(program, d, home.path(), piece));
        ASSERT_TRUE(dismissintroduction(d));
        ASSERT_TRUE(waitforpaper(program, d, shot, screen));
        ASSERT_TRUE(typenotes(d));
        ASSERT_TRUE(waitfor([&] { return QFileInfo::exists(autosave); }, 60000, 200)) << "no crash copy was written";
        program.kill();
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    }
    ASSERT_TRUE(QFileInfo::exists(autosave));
    EXPECT_EQ(contents(piece), original);
    // What the crash copy holds, and the example as it was, as the renderer draws them.
    const QString copy = home.path() + QStringLiteral("/copy.svq"), recovered = home.path() + QStringLiteral("/recovered.png"),
                  before = home.path() + QStringLiteral("/original.png");
    ASSERT_TRUE(QFile::copy(autosave, copy));
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {copy, recovered}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {piece, before}), 0);
    const QImage recoveredpage = QImage(recovered).convertToFormat(QImage::Format_RGB32);
    const QImage originalpage = QImage(before).convertToFormat(QImage::Format_RGB32);

    // Third run: the crash copy recovered in place of the example.
    {
        QProcess program;
        const auto stop = qScopeGuard([&program] { stopprogram(program); });
        ASSERT_TRUE(startprogram(program, d, home.path(), piece));
        ASSERT_TRUE(dismissintroduction(d));
        ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+y")})) << "no crash recovery offered";
        QPoint at;
        ASSERT_TRUE(waitforpage(program, d, shot, recoveredpage, screen, at)) << "the recovered score is not shown";
        const int same = alike(screen, recoveredpage, at), sameasbefore = alike(screen, originalpage, at);
        std::printf("recovered page at (%d, %d): %d pixels as the crash copy draws, %d as the example\n", at.x(), at.y(),
                    same, sameasbefore);
        EXPECT_GT(same, sameasbefore) << "the screen shows the typed notes";
        // Read and drawn, the score is still unsaved, and its crash copy kept.
        EXPECT_EQ(frametitle(d), QStringLiteral("Scorevane - [NoName1 (modified)]"));
        EXPECT_TRUE(QFileInfo::exists(autosave));

        // New, twice. The recovered score asks first; No declines it, and its crash copy goes.
        ASSERT_TRUE(menu(d, QStringLiteral("n")));
        ASSERT_TRUE(answerbox(d, closing, {QStringLiteral("alt+n")})) << "New did not ask about the unsaved score";
        ASSERT_TRUE(waitfortitle(d, QStringLiteral("^Scorevane - \\[NoName2\\.SVQ\\]$"))) << frametitle(d).toStdString();
        EXPECT_TRUE(waitfor([&] { return !QFileInfo::exists(autosave); }));
        ASSERT_TRUE(waitforpaper(program, d, shot, screen));
        ASSERT_TRUE(typenotes(d));
        ASSERT_TRUE(menu(d, QStringLiteral("n")));
        ASSERT_TRUE(answerbox(d, closing, {QStringLiteral("alt+n")}));
        ASSERT_TRUE(waitfortitle(d, QStringLiteral("^Scorevane - \\[NoName2\\.SVQ\\]$"))) << frametitle(d).toStdString();
        ASSERT_TRUE(waitforpaper(program, d, shot, screen));
        EXPECT_EQ(program.state(), QProcess::Running);

        // Nothing unsaved: Exit asks nothing.
        ASSERT_TRUE(menu(d, QStringLiteral("x")));
        ASSERT_TRUE(program.waitForFinished(60000)) << "Exit did not end the program";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// File > Import ABC of a tune called Greensleeves, in a folder that holds
// the user's own Greensleeves.SVQ: the tune opens under another name, and
// neither the import nor a Save of the tune touches the user's file.
TEST(Nothinglost, AnAbcImportBesideAScoreOfTheTunesNameLeavesItByteForByte)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.path() + QStringLiteral("/tunes");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString tune = folder + QStringLiteral("/greensleeves.abc");
    {
        QFile f(tune);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("X:1\nT:Greensleeves\nM:6/8\nL:1/8\nK:Em\nE|G2A B>cB|A2F D>EF|G2E E>^DE|F2D B,2E|\n");
    }
    const QString mine = folder + QStringLiteral("/Greensleeves.SVQ");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), mine));
    const QByteArray before = contents(mine);
    ASSERT_FALSE(before.isEmpty());

    Scoresession editor;
    ASSERT_EQ(editor.startempty(home.path()), QString());
    const QString &d = editor.display.display();
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane$")));
    ASSERT_EQ(importabcfile(d, tune), QString());
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^ABC import$"))) << "no ABC window for a one-tune file";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^ABC import$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    const QString withscore = QStringLiteral("^Scorevane - \\[.*Greensleeves.*\\.SVQ\\]$");
    ASSERT_TRUE(waitforwindow(d, withscore)) << "the tune did not open";
    ASSERT_TRUE(waitforpaper(editor.program, d, home.path() + QStringLiteral("/screen.png"))) << "no page was drawn";
    const QStringList shown = shownwindows(d, withscore);
    ASSERT_EQ(shown.size(), 1);
    const QString converted = windowtitle(d, shown.front()).section(QStringLiteral(" - ["), 1).chopped(1);
    EXPECT_NE(QFileInfo(converted).absoluteFilePath(), QFileInfo(mine).absoluteFilePath())
        << "the tune took the user's file's name";
    EXPECT_EQ(contents(mine), before) << "the import changed the user's score";

    // Saved, the tune goes to its own name.
    ASSERT_TRUE(focuswindow(d, withscore));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitforfile(converted)) << "Save wrote nothing";
    EXPECT_EQ(contents(mine), before) << "the tune's save changed the user's score";
    EXPECT_TRUE(contents(converted).startsWith("SV#")) << "the tune was not saved as a score";
}

} // namespace
