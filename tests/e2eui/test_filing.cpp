// The real program on a virtual display, keeping the user's files: Save
// writes the file opened under its own name with a backup beside it and
// clears up after killed saves; MIDI and PDF files go where the user says;
// a save or a settings file that cannot be written is said and nothing is
// lost.
#include "e2esupport.h"

#include "../support/readonlyfolder.h"
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A user's home with the settings of a seasoned user and a copy of the
// example score as music/tune.svq; the reference picture of its first page.
struct Filinghome {
    QTemporaryDir home;
    QString music, score, settingsfolder;
    QImage page;
    bool ok = false;
    explicit Filinghome(const QString &folder = QStringLiteral("music"))
    {
        const std::string settings = pastfirstruns(home.path());
        if (settings.empty()) return;
        // A short undo journal keeps the test's memory small.
        sv::platform::IniFile(settings).write("Options", "Undo", "100");
        settingsfolder = QFileInfo(QString::fromStdString(settings)).absolutePath();
        music = home.path() + QLatin1Char('/') + folder;
        score = music + QStringLiteral("/tune.svq");
        const QString example = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");
        const QString reference = home.path() + QStringLiteral("/page1.png");
        ok = QDir().mkpath(music) && QFile::copy(example, score) &&
             QProcess::execute(QStringLiteral(SV_SVRENDER), {example, reference}) == 0;
        page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    }
};

// The score on the screen, then a note typed into it.
bool startandedit(QProcess &program, const QString &d, Filinghome &h)
{
    if (!startprogram(program, d, h.home.path(), h.score)) return false;
    QImage screen;
    QPoint at;
    if (!waitforscore(program, d, h.home.path() + QStringLiteral("/screen.png"), h.page, screen, at)) return false;
    return focuswindow(d, QStringLiteral("^Scorevane - ")) && presskeys(d, {QStringLiteral("c"), QStringLiteral("space"), QStringLiteral("Return")}) &&
           waitfor([&] { return windowshown(d, QStringLiteral("tune\\.svq \\(modified\\)\\]$")); });
}

bool saved(const QString &d)
{
    return focuswindow(d, QStringLiteral("^Scorevane - ")) && presskeys(d, {QStringLiteral("ctrl+s")}) &&
           waitfor([&] { return windowshown(d, QStringLiteral("tune\\.svq\\]$")); });
}

TEST(Filing, SaveKeepsTheNameOpenedAndMidiAndPdfGoBesideTheScore)
{
    Filinghome h;
    ASSERT_TRUE(h.ok);
    const QByteArray original = contents(h.score);
    // Work files of killed saves: one left an hour ago, one a save still holds.
    const QString leftover = h.music + QStringLiteral("/.tune.svq.svwork-123-0"), held = h.music + QStringLiteral("/.tune.svq.svwork-456-0");
    for (const QString &f : {leftover, held}) {
        QFile w(f);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(original.left(1000));
        w.close();
        const timeval hourago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ::utimes(f.toLocal8Bit().constData(), hourago);
    }
    const int lock = ::open(held.toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(lock, 0);
    const auto unlock = qScopeGuard([lock] { ::close(lock); });
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startandedit(program, d, h)) << "the score was not opened and edited";
    EXPECT_TRUE(waitfor([&] { return !QFile::exists(leftover); })) << "the leftover stays after opening";
    EXPECT_TRUE(QFile::exists(held)) << "a held work file is never taken";

    // Ctrl+S writes tune.svq itself; the file it replaces is its backup.
    ASSERT_TRUE(saved(d)) << "Ctrl+S did not save";
    const QByteArray first = contents(h.score);
    EXPECT_NE(first, original);
    EXPECT_EQ(contents(h.music + QStringLiteral("/Backup of tune.svb")), original);
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("d"), QStringLiteral("space"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitfor([&] { return windowshown(d, QStringLiteral("\\(modified\\)\\]$")); }));
    ASSERT_TRUE(saved(d)) << "the second save";
    EXPECT_EQ(contents(h.music + QStringLiteral("/Backup of tune.svb")), first);
    QStringList files = QDir(h.music).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    // Beside them the open score's lock.
    EXPECT_EQ(files, (QStringList{QStringLiteral(".tune.svq.lock"), QStringLiteral(".tune.svq.svwork-456-0"),
                                  QStringLiteral("Backup of tune.svb"), QStringLiteral("tune.svq")}));

    // File, Export, MIDI file: after its question the dialog proposes the score's folder.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("e"), QStringLiteral("m")}));
    ASSERT_TRUE(waitfor([&] { return windowshown(d, QStringLiteral("^Scorevane$")); })) << "no question first";
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitfor([&] { return windowshown(d, QStringLiteral("^Save MIDI file$")); }));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    EXPECT_TRUE(waitfor([&] { return QFileInfo(h.music + QStringLiteral("/tune.mid")).size() > 14; }))
        << "no MIDI file beside the score";
    ASSERT_TRUE(waitfor([&] { return windowshown(d, QStringLiteral("^Scorevane$")); })) << "no size report";
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitfor([&] { return !windowshown(d, QStringLiteral("^Scorevane$")); }));

    // File, Print on the PDF printer asks for the file; the A4 page fits its A4 paper.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
                         QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitfor([&] { return windowshown(d, QStringLiteral("^Print$")); })) << "no print dialog";
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitfor([&] { return windowshown(d, QStringLiteral("^Print to PDF file$")); }))
        << "printing to the PDF printer asked for no file";
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    const QString pdf = h.music + QStringLiteral("/tune.pdf");
    EXPECT_TRUE(waitfor([&] { return contents(pdf).trimmed().endsWith("%%EOF"); })) << "no whole PDF beside the score";
    EXPECT_FALSE(windowshown(d, QStringLiteral("^Scorevane$"))) << "a box came up";

    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(program.waitForFinished(20000)) << "Exit did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(Filing, AFolderAndSettingsThatCannotBeWrittenAreSaidAndNothingIsLost)
{
    Filinghome h(QStringLiteral("locked"));
    ASSERT_TRUE(h.ok);
    const QByteArray original = contents(h.score);
    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startandedit(program, d, h)) << "the score was not opened and edited";

    // A box says it (OK alone), the file stays as it was, the score stays
    // modified; once the folder may be written again, Save saves.
    {
        svtest::Readonlyfolder locked(h.music.toStdString());
        ASSERT_TRUE(locked.ok());
        ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
        ASSERT_TRUE(waitfor([&] { return windowshown(d, QStringLiteral("^Scorevane$")); })) << "the failure was not said";
        ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
        ASSERT_TRUE(waitfor([&] { return !windowshown(d, QStringLiteral("^Scorevane$")); }));
        EXPECT_TRUE(windowshown(d, QStringLiteral("tune\\.svq \\(modified\\)\\]$")));
        EXPECT_EQ(contents(h.score), original);
        EXPECT_EQ(QDir(h.music).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral(".tune.svq.lock"), QStringLiteral("tune.svq")}));
    }
    ASSERT_TRUE(saved(d)) << "no save once the folder could be written";
    EXPECT_NE(contents(h.score), original);

    // Exit with the settings' folder read-only: one box, then the program ends.
    svtest::Readonlyfolder settings(h.settingsfolder.toStdString());
    ASSERT_TRUE(settings.ok());
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(waitfor([&] { return windowshown(d, QStringLiteral("^Scorevane$")); })) << "the settings failure was not said";
    EXPECT_FALSE(windowshown(d, QStringLiteral("^Bad news$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(program.waitForFinished(20000)) << "Exit did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
