// The real program with fresh settings, once for each library file under
// each kind of damage: its window shows within three seconds, a box names
// the file it could not read, and after File, Exit the damaged file is as
// it was, byte for byte. (The tests run as root, whom modes do not stop, so
// the unreadable file is a link that leads nowhere but to itself.)
#include "e2esupport.h"
#include "../support/filedamage.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>


namespace {

using svtest::Damage;
using svtest::damagename;

struct Tcase {
    const char *file;
    Damage damage;
};

// What stands under the name: the bytes' digest, a link's target or a folder.
QByteArray state(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) return "link to " + info.symLinkTarget().toUtf8();
    if (info.isDir()) return "folder";
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "unopened";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QByteArray::number(f.size()) + " " + hash.result().toHex();
}

void damage(const QString &path, Damage d)
{
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();
    ASSERT_TRUE(QFile::remove(path));
    switch (d) {
    case Damage::garbage:
    case Damage::truncated:
    case Damage::huge: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string damaged = svtest::damagedbytes(d, bytes.toStdString());
        f.write(damaged.data(), qint64(damaged.size()));
        if (d == Damage::huge) ASSERT_TRUE(f.resize(svtest::hugesize)); // sparse
        break;
    }
    case Damage::unreadable: ASSERT_TRUE(QFile::link(path, path)); break;
    case Damage::folder: ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside"))); break;
    }
}

// The program started on the damaged library file: its window shows within
// three seconds, a box names the file, and after File, Exit the file stands
// as it was with nothing beside it.
void saidandkept(const QString &d, const QProcessEnvironment &environment, const char *file, const QString &path)
{
    const QByteArray before = state(path);
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(startwithoutscore(program, environment));
    EXPECT_TRUE(waitfor([&] { return !frametitle(d).isEmpty(); }, 3000, 50))
        << "no window after " << clock.elapsed() << " ms";
    QString name = QString::fromLatin1(file);
    name.replace(QLatin1Char('.'), QStringLiteral("\\."));
    EXPECT_TRUE(answerbox(d, QStringLiteral("^Library files not read: ") + name + QLatin1Char('$'),
                          {QStringLiteral("Return")}, 20000))
        << "the program did not say it could not read the file";
    // A new user is shown the introduction next.
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")}));
    ASSERT_TRUE(focusframe(d) && presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(program.waitForFinished(30000)) << "Exit did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(state(path), before) << "the damaged file changed";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".new"))) << "nothing is left beside it";
}

class Damagedlibraries : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = new Virtualdisplay; }
    static void TearDownTestSuite()
    {
        delete display;
        display = nullptr;
    }
    static Virtualdisplay *display;
};

Virtualdisplay *Damagedlibraries::display = nullptr;

TEST_F(Damagedlibraries, EachIsSaidAtStartAndKeptThroughExit)
{
    const QString &d = display->display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    std::vector<Tcase> cases;
    for (const char *file : {"Tablib.xml", "PercMap.xml", "Groups.lib", "Hyphen.lib"})
        for (Damage damagekind : {Damage::garbage, Damage::truncated, Damage::huge, Damage::unreadable, Damage::folder})
            cases.push_back({file, damagekind});
    for (const Tcase &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + damagename(c.damage));
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QProcessEnvironment environment = programenvironment(d, home.path());
        const QString path = home.path() + QStringLiteral("/data/Tollanby Software/Quenby/Library/") + QLatin1String(c.file);
        ASSERT_NO_FATAL_FAILURE(damage(path, c.damage));
        ASSERT_NO_FATAL_FAILURE(saidandkept(d, environment, c.file, path));
    }
}

// Groups.lib as another editor saves it, in UTF-8: said at start, and after
// File, Exit the file is as it was, both groups in it.
TEST_F(Damagedlibraries, GroupsSavedAsUtf8AreSaidAndKeptThroughExit)
{
    const QString &d = display->display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment environment = programenvironment(d, home.path());
    const QString path = home.path() + QStringLiteral("/data/Tollanby Software/Quenby/Library/Groups.lib");
    ASSERT_TRUE(QFile::remove(path));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("130\xc2\xa6Strings\xc2\xa6" "49,0,100\r\n131\xc2\xa6Piano and strings\xc2\xa6" "1,0,100\r\n");
    }
    ASSERT_NO_FATAL_FAILURE(saidandkept(d, environment, "Groups.lib", path));
}

} // namespace
