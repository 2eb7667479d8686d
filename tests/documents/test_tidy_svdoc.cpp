// The tidy pass run on a whole score from outside, through svdoc.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Gives up waiting after 60 seconds. The exit code comes back through the reference, and the
// returned text holds standard output alone, so error output never mixes with the dump lines.
QString run(const QStringList &arguments, int &exitcode)
{
    QProcess p;
    p.start(SV_SVDOC, arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    exitcode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The dump lines of one stave.
QStringList staveof(const QString &dump, int s)
{
    QStringList lines;
    // The space after the number keeps stave 1 from also matching lines that begin "stave 10".
    const QString prefix = QStringLiteral("stave %1 ").arg(s);
    for (const QString &line : dump.split(u'\n'))
        if (line.startsWith(prefix)) lines << line;
    return lines;
}

} // namespace

TEST(Tidysvdoc, RemovesTheRepeatedSharpAndLeavesTheOtherStaveAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = QStringLiteral(SV_FIXTURES "/repeated-sharps-in-a-bar-plain.svq");
    const QString out = dir.filePath("tidy.svq");
    int code = -1;
    run({"tidy", in, out}, code);
    ASSERT_EQ(code, 0);
    const QString before = run({"dump", in}, code);
    const QString after = run({"dump", out}, code);
    ASSERT_EQ(code, 0);
    // Three accidentals before and two after mean that exactly one was removed.
    EXPECT_EQ(staveof(before, 1).filter("typ acc").size(), 3);
    const QStringList accidentals = staveof(after, 1).filter("typ acc");
    ASSERT_EQ(accidentals.size(), 2) << "the sharp after the barline stays";
    EXPECT_EQ(staveof(after, 1).filter("nalink").size(), 2) << "the note at 200 lost its sign";
    // Whole lines are compared in order, so any change to stave 2 fails here.
    EXPECT_EQ(staveof(after, 2), staveof(before, 2));
    // With no output name, tidy must report failure.
    run({"tidy", "only-one-name.svq"}, code);
    EXPECT_NE(code, 0);
}
