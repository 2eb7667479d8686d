// The scan driver on hand-made and damaged recognition results.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include <sys/stat.h>

namespace {

// The code starts at -1, which no test expects, so a run that yields no exit code can't pass for
// success or for an expected refusal.
struct Tscanrun {
    int code = -1;
    std::string out, err;
};

// Runs the scan program to its end, for at most 30 seconds, and gathers what it printed. A crash
// is reported as code -1, since the exit code of a crashed process means nothing.
Tscanrun svscan(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(SV_SVSCAN), arguments);
    p.waitForFinished(30000);
    Tscanrun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

QString fixture(const char *name)
{
    return QString(SV_FIXTURES) + "/" + name;
}

TEST(Svscan, ConvertsAResultAndReadsTheScoreBack)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("Scanned.SVQ");
    const Tscanrun r = svscan({fixture("scan-one-system-two-staves-joined.mro"), out});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("2 staves"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FIXUPNOTEALIGNMENT\tDELDUPLICFERMATA\tTIDYEMPHASES"), std::string::npos) << r.out;
    EXPECT_TRUE(QFile::exists(out));
}

TEST(Svscan, RefusesBadInputWithAMessage)
{
    QTemporaryDir dir;
    // The cases share this one result path, and it must be absent after each run. A refusal that
    // left a file behind would therefore fail its own case and the later ones too.
    const QString out = dir.filePath("out.SVQ");
    QFile binary(dir.filePath("binary.mro"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length has to be given because the first byte is zero: without it QByteArray would stop
    // there and the file would be empty. The 20 bytes open five braces and close none, hence the
    // message about unclosed blocks.
    binary.write(QByteArray("\x00\xff{{{{ fileheader {\x01", 20));
    binary.close();
    struct Tcase {
        QStringList arguments;
        int code;
        std::string message;
    };
    // Bad paths and bad content end with 1. Leaving out the result path is a mistake in the call
    // itself and ends with 64 and the usage text.
    const std::vector<Tcase> cases{
        {{fixture("scan-truncated-missing-braces.mro"), out}, 1, "ends before its blocks are closed"},
        {{dir.filePath("none.mro"), out}, 1, "interpretation output not found"},
        {{binary.fileName(), out}, 1, "ends before its blocks are closed"},
        {{fixture("scan-one-system-two-staves-joined.mro"), dir.filePath("no/such/folder/x.SVQ")}, 1,
         "could not be written"},
        {{fixture("scan-one-system-two-staves-joined.mro")}, 64, "usage"},
    };
    for (const Tcase &c : cases) {
        const Tscanrun r = svscan(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.arguments.join(' ').toStdString();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(QFile::exists(out));
    }
}

// A pipe or a device named as the result is refused at once, never waited
// on or read without end.
TEST(Svscan, APipeOrADeviceIsRefused)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("result.mro"), out = dir.filePath("x.SVQ");
    // Nothing ever opens the other end, so a plain open for reading would block for good. Mode
    // 0600 lets the owner read the pipe, which keeps file permissions from being the cause of the
    // refusal.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (const QString &in : {fifo, QStringLiteral("/dev/zero")}) {
        // The process is run here and not through svscan(), which drops the result of the wait;
        // this test needs to know whether the program ended by itself within 10 seconds.
        QProcess p;
        p.start(QStringLiteral(SV_SVSCAN), {in, out});
        const bool ended = p.waitForFinished(10000);
        if (!ended) {
            // A stuck program is killed and waited for, so that it doesn't outlive this turn of
            // the loop and the checks below have a finished process to look at.
            p.kill();
            p.waitForFinished();
        }
        EXPECT_TRUE(ended) << in.toStdString() << ": still running after 10 s";
        EXPECT_EQ(p.exitCode(), 1);
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_NE(err.find("cannot be read: " + in.toStdString() + ": it is not a file"), std::string::npos) << err;
        EXPECT_FALSE(QFile::exists(out));
    }
}

// A mangled result whose system has no left edge (the engine's "missing"
// number) still converts: the page measures are worked without overflow.
TEST(Svscan, ASystemWithoutALeftEdgeConverts)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("wide.SVQ");
    const Tscanrun r = svscan({fixture("scan-system-wider-than-any-page.mro"), out});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("2 staves"), std::string::npos) << r.out;
    EXPECT_TRUE(QFile::exists(out));
}

} // namespace
