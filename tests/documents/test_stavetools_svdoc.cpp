// The missing-staves tool and the object report seen from outside, through
// svdoc on a score file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the svdoc program as a child process and judges it by its exit code, its two output streams
// and the file it writes. A filled score is checked through a second run, dump, whose printed
// lines are searched, so that test rests on both commands.
struct Outcome {
    int exitcode;
    QByteArray out, err;
};

Outcome run(const QStringList &arguments)
{
    QProcess p;
    p.start(SV_SVDOC, arguments);
    // A run that cannot start or passes 60 seconds is recorded as a failure, yet the function
    // still returns what it has.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

const QString fixture = QStringLiteral(SV_FIXTURES "/oboe-missing-later-plain.svq");

TEST(Stavetoolssvdoc, MissingOboeStavesAreInsertedWithClefKeyAndRests)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("filled.svq");
    const Outcome filled = run({"missingstaves", fixture, out});
    ASSERT_EQ(filled.exitcode, 0) << filled.err.toStdString();
    EXPECT_EQ(filled.err, "svdoc: 2 empty staves inserted.\n");
    const Outcome dump = run({"dump", out});
    ASSERT_EQ(dump.exitcode, 0);
    QStringList names, oboe;
    for (const QByteArray &line : dump.out.split('\n')) {
        if (line.contains(" sname ")) names << QString::fromUtf8(line.mid(line.indexOf("sname ") + 6));
        if (line.startsWith("stave 5 ") && line.contains(" typ ")) oboe << QString::fromUtf8(line.mid(line.indexOf("typ ") + 4));
    }
    // Nine names with two staves inserted means the fixture holds seven; the fifth name, an Oboe,
    // is the stave 5 looked at below.
    EXPECT_EQ(names.join(","), "\"Flute\",\"Oboe\",\"Clarinet\",\"Flute\",\"Oboe\",\"Clarinet\",\"Flute\",\"Oboe\","
                               "\"Clarinet\"");
    // A rest is an object of type note too; only its rest line tells it apart.
    EXPECT_EQ(oboe.join(","), "clef,ks,note,note,note");
    EXPECT_TRUE(dump.out.contains("stave 5 object 2 ks 2\n"));
    EXPECT_TRUE(dump.out.contains("stave 5 object 3 rest Y\n"));
    EXPECT_TRUE(dump.out.contains("stave 4 join Y\nstave 4"));
}

TEST(Stavetoolssvdoc, DescribePrintsTheReportWithCrLf)
{
    const Outcome r = run({"describe", fixture, "4", "2"});
    ASSERT_EQ(r.exitcode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("STAVE 4 object 2 is Note\r\nPosition (150,400)\r\n"));
    EXPECT_TRUE(r.out.endsWith("MIDI pitch not yet calculated.\r\n"));
    // Equal counts mean no line feed stands without its carriage return.
    EXPECT_EQ(r.out.count("\r\n"), r.out.count('\n'));
    EXPECT_NE(run({"describe", fixture, "4", "9"}).exitcode, 0);
}

} // namespace
