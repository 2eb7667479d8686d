// Exports over a file that must be kept. On a disk that takes only part of
// the file (the drivers run with a file-size limit: writes past it fail as
// on a full disk) each says why and exits non-zero, leaves nothing under the
// name it was given, keeps an older file of that name byte for byte, and
// leaves no work file behind. Over another user's file each keeps its
// owner, group and mode, or refuses and leaves it as it was.
#include "../support/asnobody.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString minuet = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");

struct Limitedrun {
    int code = -1;
    QString err;
};

// The program in a child set up by `modifier` after the fork.
Limitedrun runchild(const QString &program, const QStringList &arguments, const std::function<void()> &modifier)
{
    QProcess p;
    p.setChildProcessModifier(modifier);
    // A booklet goes through the printer's library, whose thread-local state
    // crashes the leak checker's thread walk in sanitized builds; these tests
    // judge the files written, so that child runs without the leak check.
    if (arguments.contains(QStringLiteral("--booklet"))) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
        p.setProcessEnvironment(env);
    }
    p.start(program, arguments);
    p.waitForFinished(120000);
    Limitedrun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The program in a child whose files may not grow past `bytes`.
Limitedrun runlimited(const QString &program, const QStringList &arguments, rlim_t bytes)
{
    return runchild(program, arguments, [bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Every export the drivers make: the arguments around the input and output.
struct Texport {
    QString program;
    QString name;
    QStringList before, after;
};
const Texport exports[] = {
    {QStringLiteral(SV_SVPDF), "score.pdf", {}, {}},
    {QStringLiteral(SV_SVPDF), "booklet.pdf", {"--booklet"}, {}},
    {QStringLiteral(SV_SVMIDI), "score.mid", {}, {}},
    {QStringLiteral(SV_SVRENDER), "page.bmp", {}, {"--print"}},
    {QStringLiteral(SV_SVRENDER), "page.pcx", {}, {"--print"}},
    {QStringLiteral(SV_SVRENDER), "page.tif", {}, {"--print"}},
    {QStringLiteral(SV_SVRENDER), "page.gif", {}, {"--print"}},
    {QStringLiteral(SV_SVRENDER), "page.png", {}, {"--print"}},
    {QStringLiteral(SV_SVABC), "tune.abc", {"--export"}, {}},
};

const QByteArray older = "an older file of that name\n";

// A fresh folder for one export's output, holding an older file of its
// name when asked, given to `uid` and `gid` with `mode` when those are set.
struct Outputfolder {
    QTemporaryDir dir;
    QString out;
    bool ok = false;
    Outputfolder(const QString &name, bool there, uid_t uid = uid_t(-1), gid_t gid = gid_t(-1), mode_t mode = 0)
        : out(dir.filePath(name))
    {
        if (!dir.isValid()) return;
        if (there) {
            QFile f(out);
            if (!f.open(QIODevice::WriteOnly) || f.write(older) != older.size()) return;
        }
        const QByteArray file = QFile::encodeName(out);
        if (uid != uid_t(-1) && ::chown(file.constData(), uid, gid) != 0) return;
        if (mode != 0 && ::chmod(file.constData(), mode) != 0) return;
        ok = true;
    }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST(Exportsfulldisk, EveryExportFailsWholeSaysWhyAndKeepsTheOldFile)
{
    for (const auto &c : exports) {
        for (const bool there : {true, false}) {
            SCOPED_TRACE(c.name.toStdString() + (there ? " over an older file" : " as a new file"));
            const Outputfolder folder(c.name, there);
            ASSERT_TRUE(folder.ok);
            const QString &out = folder.out;
            // Room for a little of the file: a writer stops part way.
            const Limitedrun r = runlimited(c.program, c.before + QStringList{minuet, out} + c.after, 100);
            EXPECT_GT(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(out + " could not be saved.")) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("The file would be larger than this disk or your limits allow."))
                << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(there ? "The file on the disk is as it was before this save."
                                             : "Nothing was written."))
                << r.err.toStdString();
            EXPECT_EQ(folder.entries(), there ? QStringList{c.name} : QStringList{});
            if (there) EXPECT_EQ(contents(out), older);
        }
    }
}

struct Towner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

Towner ownerof(const QString &file)
{
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) return {uid_t(-1), gid_t(-1), 0};
    return {info.st_uid, info.st_gid, mode_t(info.st_mode & 07777)};
}

// Another user's file, written over by someone allowed to give it back
// (here root): the new file is that user's and group's, with the same mode.
// User 1 and group 2 differ, so a swap of the two shows.
TEST(Exportowners, AnExportOverAnotherUsersFileKeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    for (const auto &c : exports) {
        SCOPED_TRACE(c.name.toStdString());
        const Outputfolder folder(c.name, true, 1, 2, 0640);
        ASSERT_TRUE(folder.ok);
        const QString &out = folder.out;
        const Limitedrun r = runchild(c.program, c.before + QStringList{minuet, out} + c.after, [] {});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_NE(contents(out), older) << "nothing was exported";
        const Towner after = ownerof(out);
        EXPECT_EQ(after.uid, 1u);
        EXPECT_EQ(after.gid, 2u);
        EXPECT_EQ(after.mode, mode_t(0640));
        EXPECT_EQ(folder.entries(), QStringList{c.name});
    }
}

// A user who may write another user's file in a folder of their own, but
// may not give a file away: the export is refused with the reason, and the
// file stays as it was, owner and all.
TEST(Exportowners, AnExportThatWouldTakeAFileOverIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "another user's file needs root to set up";
    for (const auto &c : exports) {
        SCOPED_TRACE(c.name.toStdString());
        const Outputfolder folder(c.name, true, 1, 2, 0666);
        ASSERT_TRUE(folder.ok);
        ASSERT_TRUE(svtest::givetonobody(folder.dir.path().toStdString(), 0755));
        const QString &out = folder.out;
        const Limitedrun r = runchild(c.program, c.before + QStringList{minuet, out} + c.after, [] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(svtest::nobodygid) != 0 || ::setuid(svtest::nobodyuid) != 0)
                ::_exit(125);
        });
        EXPECT_GT(r.code, 0) << r.err.toStdString();
        EXPECT_NE(r.code, 125) << "could not become user nobody";
        EXPECT_TRUE(r.err.contains(out + " could not be saved.")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("The file belongs to another user or group")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("The file on the disk is as it was before this save.")) << r.err.toStdString();
        EXPECT_EQ(contents(out), older);
        const Towner after = ownerof(out);
        EXPECT_EQ(after.uid, 1u);
        EXPECT_EQ(after.gid, 2u);
        EXPECT_EQ(after.mode, mode_t(0666));
        EXPECT_EQ(folder.entries(), QStringList{c.name});
    }
}

} // namespace
