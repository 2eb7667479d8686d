// The build installed into a scratch prefix, as a user's `cmake --install`
// does: the menu entry, the score file types, the icon and the software
// centre's description are what the desktop's own tools accept, and the
// installed editor, started from another folder with a fresh home, opens a
// score named on its command line.
#include "../e2eui/e2esupport.h"
#include "documents/scramble.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

const QString appid = QStringLiteral("com.tollanby.Scorevane");
const QString scoretype = QStringLiteral("application/x-scorevane-score");

struct Tran {
    int code = -1;
    QString out;
    QString err;
};

// Runs a program to its end (at most a minute) in that environment.
Tran run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
         const QString &folder = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(program, arguments);
    Tran r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = program + QStringLiteral(" did not finish: ") + p.errorString();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

QByteArray filebytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writebytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A key's value in the [Desktop Entry] group of a desktop file (QSettings
// would take its semicolons for comments).
QString entryvalue(const QString &path, const QString &key)
{
    bool ingroup = false;
    for (const QByteArray &raw : filebytes(path).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) ingroup = line == QStringLiteral("[Desktop Entry]");
        else if (ingroup && line.section(QLatin1Char('='), 0, 0).trimmed() == key)
            return line.section(QLatin1Char('='), 1).trimmed();
    }
    return {};
}

// One install of this build for every test of the suite.
class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new QTemporaryDir;
        prefix_ = scratch_->path() + QStringLiteral("/prefix");
        // A packager's staging folder would take the files elsewhere.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DESTDIR"));
        installed_ = run(QStringLiteral(SV_CMAKE),
                         {QStringLiteral("--install"), QStringLiteral(SV_BUILD_DIR), QStringLiteral("--prefix"), prefix_}, env);
    }
    static void TearDownTestSuite()
    {
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(scratch_->isValid());
        ASSERT_EQ(installed_.code, 0) << installed_.err.toStdString();
    }

    static QString share(const QString &path) { return prefix_ + QStringLiteral("/share/") + path; }
    static QString entry() { return share(QStringLiteral("applications/") + appid + QStringLiteral(".desktop")); }

    // A desktop session that knows only this prefix and the system's own
    // share folder: fresh settings and no user's own types or defaults.
    QProcessEnvironment desktop(const QString &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir(home).mkpath(QStringLiteral("config"));
        QDir(home).mkpath(QStringLiteral("configdirs"));
        QDir(home).mkpath(QStringLiteral("data"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/configdirs"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), prefix_ + QStringLiteral("/share:/usr/share"));
        // xdg-mime asks the desktop's own file-type lookup (GIO) only when it
        // knows the desktop; its fallback, file(1), ignores the MIME database.
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        return env;
    }

    static QTemporaryDir *scratch_;
    static QString prefix_;
    static Tran installed_;
};

QTemporaryDir *Install::scratch_ = nullptr;
QString Install::prefix_;
Tran Install::installed_;

TEST_F(Install, PutsEachFileInItsFolder)
{
    for (const QString &program : {QStringLiteral("bin/quenby8"), QStringLiteral("bin/pellory")}) {
        const QFileInfo f(prefix_ + QLatin1Char('/') + program);
        EXPECT_TRUE(f.isFile() && f.isExecutable()) << program.toStdString();
    }
    for (const QString &file :
         {QStringLiteral("applications/") + appid + QStringLiteral(".desktop"),
          QStringLiteral("mime/packages/") + appid + QStringLiteral(".xml"),
          QStringLiteral("metainfo/") + appid + QStringLiteral(".metainfo.xml"), QStringLiteral("man/man1/quenby8.1"),
          QStringLiteral("man/man1/pellory.1")})
        EXPECT_TRUE(QFileInfo(share(file)).isFile()) << file.toStdString();
    // The installed reporter runs on its own.
    const Tran pellory = run(prefix_ + QStringLiteral("/bin/pellory"), {}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(pellory.code, 0);
    EXPECT_FALSE(pellory.out.isEmpty());
}

TEST_F(Install, MenuEntryIsValidAndNamesWhatWasInstalled)
{
    const Tran check = run(QStringLiteral("desktop-file-validate"), {entry()}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(check.code, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_FALSE(check.out.contains(QStringLiteral("error"))) << check.out.toStdString();

    EXPECT_EQ(entryvalue(entry(), QStringLiteral("Name")).toStdString(), "Scorevane");
    EXPECT_EQ(entryvalue(entry(), QStringLiteral("Exec")).toStdString(), "quenby8 %f");
    // The icon it names is in the theme, at every size there is.
    const QString icon = entryvalue(entry(), QStringLiteral("Icon"));
    const QStringList sizes = QDir(share(QStringLiteral("icons/hicolor"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(sizes.isEmpty());
    for (const QString &size : sizes)
        EXPECT_TRUE(QFileInfo::exists(share(QStringLiteral("icons/hicolor/%1/apps/%2.png").arg(size, icon))))
            << size.toStdString() << " " << icon.toStdString();
    // The types it opens are the types the MIME package declares.
    const QByteArray types = filebytes(share(QStringLiteral("mime/packages/") + appid + QStringLiteral(".xml")));
    const QStringList opened = entryvalue(entry(), QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    EXPECT_EQ(opened.size(), 3);
    for (const QString &type : opened)
        EXPECT_TRUE(types.contains(("<mime-type type=\"" + type + "\">").toUtf8())) << type.toStdString();
}

TEST_F(Install, IconIsTheClefAtEachUsualSize)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(share(QStringLiteral("icons/hicolor/%1x%1/apps/").arg(size)) + appid + QStringLiteral(".png"));
        ASSERT_FALSE(icon.isNull()) << size;
        EXPECT_EQ(icon.size(), QSize(size, size));
        // Clear corners round a page with dark ink on it.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
        int ink = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) ink += qAlpha(icon.pixel(x, y)) == 255 && qGray(icon.pixel(x, y)) < 64;
        EXPECT_GT(ink, size * size / 40) << size;
    }
}

TEST_F(Install, SoftwareCentreDescriptionIsValid)
{
    const QString metainfo = share(QStringLiteral("metainfo/") + appid + QStringLiteral(".metainfo.xml"));
    const Tran check = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo},
                           QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(check.code, 0) << check.out.toStdString() << check.err.toStdString();
    // The description names the installed entry.
    EXPECT_TRUE(filebytes(metainfo).contains(("<launchable type=\"desktop-id\">" + appid + ".desktop</launchable>").toUtf8()));
}

// A score's file, whatever its format, is the score type, its backup and
// template their own; the menu entry opens each.
TEST_F(Install, ScoresAreKnownByNameAndContentAndOpenInTheEditor)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment env = desktop(home.path());
    const Tran mime = run(QStringLiteral("update-mime-database"), {share(QStringLiteral("mime"))}, env);
    ASSERT_EQ(mime.code, 0) << mime.err.toStdString();
    EXPECT_TRUE(mime.err.isEmpty()) << mime.err.toStdString();
    const Tran apps = run(QStringLiteral("update-desktop-database"), {share(QStringLiteral("applications"))}, env);
    ASSERT_EQ(apps.code, 0) << apps.err.toStdString();

    const QByteArray tagged = filebytes(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"));
    const QByteArray record = filebytes(QStringLiteral(SV_FIXTURES "/record-three-staves-801.svq"));
    ASSERT_FALSE(tagged.isEmpty());
    ASSERT_FALSE(record.isEmpty());
    // Saving scrambles the text with a key letter.
    const QByteArray scrambled = QByteArray::fromStdString(
        sv::scrambledscoretext(std::string_view(tagged.constData(), size_t(tagged.size())), "minuet.svq", 'q'));
    ASSERT_NE(scrambled.left(40), tagged.left(40));
    const struct {
        const char *name;
        const QByteArray &bytes;
        const char *type;
    } cases[] = {
        {"minuet.svq", tagged, "application/x-scorevane-score"},
        {"MINUET.SVQ", tagged, "application/x-scorevane-score"},
        {"record.svq", record, "application/x-scorevane-score"},
        {"Backup of minuet.svb", scrambled, "application/x-scorevane-backup"},
        {"Song.svt", tagged, "application/x-scorevane-template"},
        // Without a score's extension the first bytes tell.
        {"plain", tagged, "application/x-scorevane-score"},
        {"scrambled", scrambled, "application/x-scorevane-score"},
        {"record", record, "application/x-scorevane-score"},
        {"notes.txt", "SV\nnot a score\n", "text/plain"},
    };
    for (const auto &c : cases) {
        const QString file = home.path() + QLatin1Char('/') + QLatin1String(c.name);
        ASSERT_TRUE(writebytes(file, c.bytes));
        const Tran type = run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file}, env);
        EXPECT_EQ(type.out.toStdString(), c.type) << c.name << ": " << type.err.toStdString();
    }
    for (const char *type : {"application/x-scorevane-score", "application/x-scorevane-backup",
                             "application/x-scorevane-template"}) {
        const Tran opener =
            run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QLatin1String(type)}, env);
        EXPECT_EQ(opener.out.toStdString(), (appid + QStringLiteral(".desktop")).toStdString()) << type << ": " << opener.err.toStdString();
    }
}

// The installed editor from another folder, as the menu entry starts it, in
// a home it has never seen: it sets up its library, shows the score's page
// and name, and its windows carry the class the menu entry names.
TEST_F(Install, InstalledEditorOpensAScoreFromElsewhere)
{
    QTemporaryDir home, folder;
    ASSERT_TRUE(home.isValid() && folder.isValid());
    const QString score = folder.path() + QStringLiteral("/minuet.svq");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull()) << "the render driver drew no page";

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), d);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    env.insert(QStringLiteral("TMPDIR"), home.path());
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The entry's program, found on the PATH as the desktop finds it.
    const QString quenby8 = QStandardPaths::findExecutable(QStringLiteral("quenby8"), {prefix_ + QStringLiteral("/bin")});
    ASSERT_FALSE(quenby8.isEmpty());
    program.start(quenby8, {QStringLiteral("minuet.svq")});
    ASSERT_TRUE(program.waitForStarted(10000));

    // A first start's boxes (the library set-up, the introduction) are
    // answered until the frame names the score.
    int boxes = 0;
    const QRegularExpression named(QStringLiteral("^Scorevane - \\[.*minuet\\.svq\\]$"));
    ASSERT_TRUE(waitfor(
        [&] {
            if (program.state() != QProcess::Running) return true;
            if (const QString box = findbox(d, QStringLiteral("."));
                !box.isEmpty() && focuswindowid(d, box) && presskeys(d, {QStringLiteral("Return")})) {
                ++boxes;
                return false;
            }
            return named.match(frametitle(d)).hasMatch();
        },
        60000, 200))
        << "the frame's title is " << frametitle(d).toStdString();
    ASSERT_EQ(program.state(), QProcess::Running) << "the installed editor ended";
    EXPECT_GE(boxes, 1) << "no first-start box";
    const QString shot = home.path() + QStringLiteral("/screen.png");
    QImage screen;
    QPoint at;
    ASSERT_TRUE(waitforscore(program, d, shot, page, screen, at)) << "the score's page is not on the screen";

    const QString library = home.path() + QStringLiteral("/data/Tollanby Software/Quenby/Library/");
    for (const char *name : {"Tablib.xml", "PercMap.xml", "Groups.lib", "Hyphen.lib"})
        EXPECT_TRUE(QFileInfo::exists(library + QLatin1String(name))) << name;

    // The desktop ties the frame's window to the menu entry by its class.
    const QString wmclass = entryvalue(entry(), QStringLiteral("StartupWMClass"));
    ASSERT_FALSE(wmclass.isEmpty());
    QString classed, titled;
    xdotool(d, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                QLatin1Char('^') + QRegularExpression::escape(wmclass) + QLatin1Char('$')},
            &classed);
    xdotool(d, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Scorevane - ")},
            &titled);
    ASSERT_FALSE(titled.isEmpty());
    EXPECT_TRUE(classed.split(QLatin1Char('\n')).contains(titled.split(QLatin1Char('\n')).front()))
        << wmclass.toStdString() << " names no shown frame";
}

} // namespace
