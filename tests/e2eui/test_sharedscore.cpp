// The real program on virtual displays, with a score that something else
// also writes: a second copy of the program is told at once that the score
// is open, a save never silently replaces what another copy or another
// program wrote since, and names typed into the save dialog are the file's
// name whole. A file named like one of Qt's options opens as a file.
#include "e2esupport.h"

#include "documents/scorefilestate.h"
#include "platform/inifile.h"

#include <gtest/gtest.h>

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

// A seasoned user's home.
struct Userhome {
    QTemporaryDir home;
    bool ok = false;
    Userhome()
    {
        const std::string settings = pastfirstruns(home.path());
        ok = !settings.empty() && sv::platform::IniFile(settings).write("Options", "Undo", "100");
    }
};

// The example as music/tune.svq in the first home, and its page as drawn.
struct Sharedscore {
    QTemporaryDir folder;
    QString music, score;
    QImage page;
    bool ok = false;
    Sharedscore()
    {
        music = folder.path() + QStringLiteral("/music");
        score = music + QStringLiteral("/tune.svq");
        ok = QDir().mkpath(music) && !(page = minuetpage(folder.path(), score)).isNull();
    }
};

// What a program writing the file does: a new file renamed over it.
bool replacefile(const QString &file, const QByteArray &bytes)
{
    const QString work = file + QStringLiteral(".other");
    QFile f(work);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    f.close();
    return std::rename(QFile::encodeName(work).constData(), QFile::encodeName(file).constData()) == 0;
}

const QString scorewindow = QStringLiteral("^Scorevane - ");
const QString box = QStringLiteral("^Scorevane$");
const QString namedialog = QStringLiteral("^Scorevane file save$");

// A note typed: the title says modified.
bool typenote(const QString &d, const QString &key)
{
    return focuswindow(d, scorewindow) && presskeys(d, {key, QStringLiteral("space"), QStringLiteral("Return")}) &&
           waitfor([&] { return windowshown(d, QStringLiteral("\\(modified\\)\\]$")); });
}

bool ctrls(const QString &d) { return focuswindow(d, scorewindow) && presskeys(d, {QStringLiteral("ctrl+s")}); }

// The frame's title ends in the file's name, not marked modified.
bool titlenames(const QString &d, const QString &name)
{
    return waitfortitle(d, QStringLiteral("/") + QRegularExpression::escape(name) + QStringLiteral("\\]$"), 30000);
}

// Ctrl+S, and the title without the modified mark.
bool savedquietly(const QString &d, const QString &name) { return ctrls(d) && titlenames(d, name); }

// Ctrl+S brings the question about the changed file.
bool asked(const QString &d)
{
    return ctrls(d) && waitfor([&] { return !findbox(d, box).isEmpty(); }, 30000, 200);
}

// The text on the display's clipboard (xdotool cannot type every letter).
bool toclipboard(const QString &d, const QString &text)
{
    QProcess clip;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), d);
    clip.setProcessEnvironment(env);
    clip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!clip.waitForStarted(10000)) return false;
    clip.write(text.toUtf8());
    clip.closeWriteChannel();
    return clip.waitForFinished(10000) && clip.exitCode() == 0;
}

// The name put whole into the dialog for a name, and confirmed.
bool typename_(const QString &d, const QString &path)
{
    return waitforwindow(d, namedialog) && focuswindow(d, namedialog) && toclipboard(d, path) &&
           presskeys(d, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v"), QStringLiteral("Return")}) &&
           waitfor([&] { return !windowshown(d, namedialog); });
}

TEST(Sharedscore, TwoCopiesOfTheProgramOnOneScore)
{
    Sharedscore s;
    ASSERT_TRUE(s.ok);
    Userhome a, b;
    ASSERT_TRUE(a.ok && b.ok);
    const QString lock = s.music + QStringLiteral("/.tune.svq.lock");
    const QByteArray original = contents(s.score);
    // A copy killed earlier left its lock: a process that has ended.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadpid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    sv::Tlockholder dead = sv::thisprocess();
    dead.pid = long(deadpid);
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(sv::locktext(dead)));
    }
    const auto holder = [&] {
        sv::Tlockholder h;
        return sv::parselocktext(contents(lock).toStdString(), h) ? h.pid : 0L;
    };

    Scoresession first, second;
    ASSERT_EQ(first.start(a.home.path(), s.score, s.page, false), QString());
    const QString &da = first.display.display();
    EXPECT_TRUE(findbox(da, QStringLiteral(".")).isEmpty()) << "a box came up over the first copy";
    EXPECT_EQ(holder(), long(first.program.processId())) << "the dead copy's lock was not taken over";

    // The second copy says at once that the score is open elsewhere.
    const QString &db = second.display.display();
    ASSERT_FALSE(db.isEmpty());
    ASSERT_TRUE(startprogram(second.program, db, b.home.path(), s.score));
    ASSERT_TRUE(answerbox(db, box, {QStringLiteral("Return")})) << "the second copy did not say the score is open";
    ASSERT_TRUE(waitforpaper(second.program, db, b.home.path() + QStringLiteral("/screen.png")));
    EXPECT_EQ(holder(), long(first.program.processId())) << "the first copy keeps its lock";

    // B saves; A's save asks, and Cancel leaves B's file as B wrote it.
    ASSERT_TRUE(typenote(db, QStringLiteral("c")));
    ASSERT_TRUE(savedquietly(db, QStringLiteral("tune.svq"))) << "the second copy's save asked";
    const QByteArray bsaved = contents(s.score);
    ASSERT_NE(bsaved, original);
    ASSERT_TRUE(typenote(da, QStringLiteral("e")));
    ASSERT_TRUE(asked(da)) << "the first copy saved over the second's work without a question";
    ASSERT_TRUE(answerbox(da, box, {QStringLiteral("Escape")}));
    EXPECT_EQ(contents(s.score), bsaved) << "Cancel wrote the file";
    EXPECT_TRUE(waitfortitle(da, QStringLiteral("tune\\.svq \\(modified\\)\\]$"), 5000));

    // No: Save As, to a name typed with quotes in it, which is one file.
    const QString quoted = s.music + QStringLiteral("/it's \"the\" score.svq");
    ASSERT_TRUE(asked(da));
    ASSERT_TRUE(answerbox(da, box, {QStringLiteral("alt+n")}));
    ASSERT_TRUE(typename_(da, quoted));
    EXPECT_TRUE(titlenames(da, QStringLiteral("it's \"the\" score.svq"))) << frametitle(da).toStdString();
    EXPECT_TRUE(QFileInfo(quoted).size() > 0);
    EXPECT_FALSE(QFileInfo::exists(s.music + QStringLiteral("/the.SVQ")));
    EXPECT_EQ(contents(s.score), bsaved);
    // Its own file, just written: saved again without a question.
    ASSERT_TRUE(typenote(da, QStringLiteral("f")));
    ASSERT_TRUE(savedquietly(da, QStringLiteral("it's \"the\" score.svq")));

    // Exit takes the lock away with it.
    ASSERT_TRUE(focuswindow(da, scorewindow));
    ASSERT_TRUE(presskeys(da, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(first.program.waitForFinished(30000));
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_FALSE(QFileInfo::exists(s.music + QStringLiteral("/.it's \"the\" score.svq.lock")));
}

TEST(Sharedscore, AFileReplacedByAnotherProgramIsNotOverwrittenUnasked)
{
    Sharedscore s;
    ASSERT_TRUE(s.ok);
    Userhome u;
    ASSERT_TRUE(u.ok);
    Scoresession editor;
    ASSERT_EQ(editor.start(u.home.path(), s.score, s.page, false), QString());
    const QString &d = editor.display.display();
    const QByteArray other = contents(s.score) + "\r\n";

    ASSERT_TRUE(typenote(d, QStringLiteral("c")));
    ASSERT_TRUE(replacefile(s.score, other));
    ASSERT_TRUE(asked(d)) << "the save replaced the other program's file without a question";
    ASSERT_TRUE(answerbox(d, box, {QStringLiteral("Escape")}));
    EXPECT_EQ(contents(s.score), other);

    // No: Save As, to a name in UTF-8 with letters outside Latin-1.
    const QString name = QStringLiteral("Caf\u00e9 \u00d6lberg \u697d\u8b5c.svq");
    ASSERT_TRUE(asked(d));
    ASSERT_TRUE(answerbox(d, box, {QStringLiteral("alt+n")}));
    ASSERT_TRUE(typename_(d, s.music + QLatin1Char('/') + name));
    EXPECT_TRUE(titlenames(d, name)) << frametitle(d).toStdString();
    EXPECT_GT(QFileInfo(s.music + QLatin1Char('/') + name).size(), 0);
    EXPECT_EQ(contents(s.score), other);

    // Replaced again, and Yes: the user's score goes over it.
    ASSERT_TRUE(typenote(d, QStringLiteral("d")));
    ASSERT_TRUE(replacefile(s.music + QLatin1Char('/') + name, other));
    ASSERT_TRUE(asked(d));
    ASSERT_TRUE(answerbox(d, box, {QStringLiteral("alt+y")}));
    EXPECT_TRUE(titlenames(d, name)) << frametitle(d).toStdString();
    EXPECT_NE(contents(s.music + QLatin1Char('/') + name), other);
}

TEST(Sharedscore, AFileNamedLikeAnOptionOpens)
{
    Sharedscore s;
    ASSERT_TRUE(s.ok);
    Userhome u;
    ASSERT_TRUE(u.ok);
    const QString name = QStringLiteral("-style=fusion.svq");
    ASSERT_TRUE(QFile::rename(s.score, s.music + QLatin1Char('/') + name));
    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty());
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    program.setProcessEnvironment(programenvironment(d, u.home.path()));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setWorkingDirectory(s.music);
    program.start(QFileInfo(QStringLiteral(SV_QUENBY8)).absoluteFilePath(), {name});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Opened, and shown, by its whole name.
    EXPECT_TRUE(waitfortitle(d, QStringLiteral("\\[/.*/-style=fusion\\.svq\\]$"))) << frametitle(d).toStdString();
}

} // namespace
