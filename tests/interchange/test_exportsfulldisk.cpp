// Exports on a disk that takes only part of the file: the drivers run with
// a file-size limit (writes past it fail as on a full disk). Each says why
// and exits non-zero, leaves nothing under the name it was given, keeps an
// older file of that name byte for byte, and leaves no work file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString minuet = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");

struct Limitedrun {
    int code = -1;
    QString err;
};

// The program in a child whose files may not grow past `bytes`.
Limitedrun runlimited(const QString &program, const QStringList &arguments, rlim_t bytes)
{
    QProcess p;
    p.setChildProcessModifier([bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(program, arguments);
    p.waitForFinished(120000);
    Limitedrun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(Exportsfulldisk, EveryExportFailsWholeSaysWhyAndKeepsTheOldFile)
{
    const struct {
        QString program;
        QString name;
        QStringList before, after;   // the arguments around the input and output
    } cases[] = {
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
    for (const auto &c : cases) {
        for (const bool there : {true, false}) {
            SCOPED_TRACE(c.name.toStdString() + (there ? " over an older file" : " as a new file"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString out = dir.filePath(c.name);
            if (there) {
                QFile f(out);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(older);
            }
            // Room for a little of the file: a writer stops part way.
            const Limitedrun r = runlimited(c.program, c.before + QStringList{minuet, out} + c.after, 100);
            EXPECT_GT(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(out + " could not be saved.")) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("The file would be larger than this disk or your limits allow."))
                << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(there ? "The file on the disk is as it was before this save."
                                             : "Nothing was written."))
                << r.err.toStdString();
            const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            EXPECT_EQ(left, there ? QStringList{c.name} : QStringList{});
            if (there) EXPECT_EQ(contents(out), older);
        }
    }
}

} // namespace
