/*
 * Runs the program named by SV_PELLORY as a child process and checks the single line it prints
 * against the system's name obtained in two other ways. It also checks that the exit code reports
 * a line that could not be written. Both tests start the child through runpellory, which waits for
 * it to end.
 */
#include "services/osversion.h"
#include "../support/osrelease.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace {

struct Pelloryrun {
    int exitcode;
    QProcess::ExitStatus status;
    QByteArray out;
};

Pelloryrun runpellory(const QStringList &args, const QString &stdoutfile = QString())
{
    QProcess p;
    if (!stdoutfile.isEmpty()) p.setStandardOutputFile(stdoutfile);
    p.start(QStringLiteral(SV_PELLORY), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.exitStatus(), p.readAllStandardOutput()};
}

TEST(Pellory, PrintsOneLineAndSucceeds)
{
    const Pelloryrun r = runpellory({});
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitcode, 0);
    ASSERT_TRUE(r.out.endsWith('\n'));
    EXPECT_EQ(r.out.count('\n'), 1);
    // this machine's name as os-release gives it, and the editor's own words for it
    EXPECT_EQ(r.out.toStdString(), svtest::osreleaseprettyname() + "\n");
    EXPECT_EQ(r.out.toStdString(), sv::windowsversionname() + "\n");
    EXPECT_FALSE(r.out.trimmed().isEmpty());

    const Pelloryrun withargs = runpellory({"--help", "x"});
    EXPECT_EQ(withargs.exitcode, 0);
    EXPECT_EQ(withargs.out, r.out);
}

TEST(Pellory, FailsWhenStandardOutputCannotBeWritten)
{
    // On Linux /dev/full can be opened but refuses writes with a no-space error, so the child sees
    // the failure only when its output is flushed.
    const Pelloryrun r = runpellory({}, "/dev/full");
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_NE(r.exitcode, 0);
}

} // namespace
