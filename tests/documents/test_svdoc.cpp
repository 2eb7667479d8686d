// The svdoc driver as scripts use it.
#include "documents/readwrite.h"
#include "documenttest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

namespace {

using namespace documenttest;

// Runs the svdoc program as a child process, one run for each command, and checks exit codes,
// messages and the files left on disk. Most tests work in a temporary folder of their own and
// chain runs: one command writes a score, then dump or open reads it back, so what was saved is
// judged by what svdoc reads from it. Failing runs are checked as closely: the exit code, the
// message, and that no output appears or the old file stays. Code -1 stands for a run that did not
// end normally.
struct Svdocrun {
    int code = -1;
    std::string out, err;
};

Svdocrun svdoc(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(SV_SVDOC), arguments);
    Svdocrun r;
    // A run that cannot start or takes over 60 seconds keeps code -1 and empty texts; the QProcess
    // destructor then kills a child still running.
    if (!p.waitForFinished(60000)) return r;
    // After a crash exitCode() means nothing, so -1 is given instead. A check that the code is not
    // 0 accepts -1 as well; one that it is greater than 0 does not.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

TEST(Svdoc, SavesScrambledOrPlainAndDumps)
{
    QTemporaryDir dir;
    const QString in = QString::fromStdString(fixture("one-note-plain.svq"));
    const QString plain = dir.filePath("plain.svq"), scrambled = dir.filePath("scrambled.svq");
    ASSERT_EQ(svdoc({"save", "--plain", in, plain}).code, 0);
    ASSERT_EQ(svdoc({"save", plain, scrambled}).code, 0);
    const std::string p = readfile(plain.toStdString()), s = readfile(scrambled.toStdString());
    EXPECT_EQ(p.substr(0, 19), "SV#6C0400 data file");
    // The fifth character is C in a plain file and the key letter in a scrambled one, and C is not
    // among the keys a save chooses.
    EXPECT_NE(s[4], 'C');
    // The first lines differ by the key letter, so the two are compared from SCORE on. The plain
    // side is trimmed because scrambling drops the blanks around each line. If either text lacks
    // SCORE, substr throws and the test fails.
    EXPECT_EQ(descramble(s).substr(descramble(s).find("SCORE")), trimmedlines(p).substr(trimmedlines(p).find("SCORE")));

    const QString shuffled = dir.filePath("shuffled.svq");
    ASSERT_EQ(svdoc({"save", QString::fromStdString(fixture("keys-shuffled-and-absent-plain.svq")), shuffled}).code, 0);
    const Svdocrun dump = svdoc({"dump", shuffled});
    ASSERT_EQ(dump.code, 0) << dump.err;
    for (const char *line : {"score staves 1\n", "score pulse 2\n", "font 1 fname \"Times New Roman\"\n",
                             "stave 1 midiU 41\n", "stave 1 lines 12\n", "stave 0 object 1 tal X\n",
                             "stave 1 object 3 typ newpatch\n", "stave 1 object 3 cpatch1 20\n",
                             "stave 1 object 2 c_lf 1\n"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << dump.out;
}

// Each entry is a command with its options; the tests append the input and output names after it.
const QStringList writers[] = {{"save"}, {"save", "--plain"}, {"legacy"}, {"renumber"}, {"tidy"}};

// Each command that writes a score: OUT named by a link keeps the link and
// its file gets the score.
TEST(Svdoc, WritingThroughALinkKeepsTheLink)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("real.svq"), link = dir.filePath("link.svq");
    // The link is made before its file exists and dangles until the first copy below.
    ASSERT_TRUE(QFile::link(file, link));
    for (const QStringList &command : writers) {
        SCOPED_TRACE(command.join(' ').toStdString());
        // QFile::copy does not overwrite, so the score left by the command before must go first.
        // In the first round there is nothing to remove, and the result is ignored.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(fixture("one-note-plain.svq")), file));
        // The link is both input and output, so the command replaces the very score it has read.
        const Svdocrun r = svdoc(command + QStringList{link, link});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(svdoc({"open", file}).code, 0);
    }
}

// Each command that writes a score, on a disk with no room for it (a file
// size limit in the driver's process): it fails with a message, and the
// file it would have replaced stays byte for byte with nothing left beside.
TEST(Svdoc, NoRoomForTheFileKeepsTheOldOne)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.svq");
    const std::string old(8192, 'x');
    for (const QStringList &command : writers) {
        SCOPED_TRACE(command.join(' ').toStdString());
        writefile(out.toStdString(), old);
        QProcess p;
        // The modifier runs in the child between fork and exec, so the limit binds the driver and
        // not the test process. SIGXFSZ would by default kill the driver at the limit; ignored,
        // which exec preserves, it lets the write fail with "File too large" so that the driver
        // can report it.
        p.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are both 1024 bytes, well under the 8192 of the old file, so a
            // file cut off at the limit could not pass for the old one.
            const struct rlimit limit {1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        p.start(QStringLiteral(SV_SVDOC), command + QStringList{QString::fromStdString(fixture("untidy-score-plain.svq")), out});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_NE(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Any of the three wordings will do, as the same check serves all the commands.
        EXPECT_TRUE(err.contains("The file on the disk is as it was before this save.") ||
                    err.contains("not saved: File too large") || err.contains(": Disk Full."))
            << err.toStdString();
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of bytes.
        EXPECT_TRUE(readfile(out.toStdString()) == old) << "the old file changed";
        // Hidden files are listed too, so a work file with a leading dot would show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.svq"});
    }
}

TEST(Svdoc, RefusedFilesExitNonZeroWithTheMessage)
{
    QTemporaryDir dir;
    const Svdocrun cut = svdoc({"dump", QString::fromStdString(fixture("staves-cut-short-plain.svq"))});
    EXPECT_NE(cut.code, 0);
    EXPECT_NE(cut.err.find("File is incomplete at line 29"), std::string::npos) << cut.err;
    const Svdocrun save = svdoc({"save", QString::fromStdString(fixture("staves-misnumbered-plain.svq")), dir.filePath("o.svq")});
    EXPECT_NE(save.code, 0);
    // A refused input must not leave even an empty output file.
    EXPECT_FALSE(QFile::exists(dir.filePath("o.svq")));
    EXPECT_NE(svdoc({"dump", dir.filePath("missing.svq")}).code, 0);
    EXPECT_NE(svdoc({"frobnicate"}).code, 0);
}

TEST(Svdoc, OpenReportsWhatTheOpeningSaid)
{
    const Svdocrun ok = svdoc({"open", QString::fromStdString(fixture("record-three-staves-801.svq"))});
    ASSERT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(ok.out.find("opened record version 801\nstaves 3\nobjects 8\n"), std::string::npos) << ok.out;
    const Svdocrun cut = svdoc({"open", QString::fromStdString(fixture("staves-cut-short-plain.svq"))});
    EXPECT_EQ(cut.code, 1);
    EXPECT_NE(cut.err.find("File is incomplete at line 29"), std::string::npos) << cut.err;
    // The reason goes to the error stream, while the standard output still carries one word a
    // script can test.
    EXPECT_EQ(cut.out, "refused\n");
    QTemporaryDir dir;
    const Svdocrun missing = svdoc({"open", dir.filePath("none.svq")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("Score cannot be found: "), std::string::npos) << missing.err;
}

// The stem and tuplet passes, run on documents from outside.
bool has(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

TEST(SvdocPasses, StemsThenTupletsOnABeamedTriplet)
{
    QTemporaryDir dir;
    const QString in = QString::fromStdString(fixture("beamed-triplet-loose-stems-plain.svq"));
    const QString stems = dir.filePath("stems.svq"), marked = dir.filePath("marked.svq"),
                  again = dir.filePath("again.svq");

    const Svdocrun s = svdoc({"stems", in, stems});
    ASSERT_EQ(s.code, 0) << s.err;
    // All five stemmed notes are counted, the two loose ones and the three of the triplet.
    EXPECT_EQ(s.out, "5 stems changed\n");
    const Svdocrun d = svdoc({"dump", stems});
    ASSERT_EQ(d.code, 0) << d.err;
    // The loose crotchets by position, the triplet down together.
    for (const char *line : {"stave 1 object 1 s 1\n", "stave 1 object 2 s 0\n", "stave 1 object 3 s 1\n",
                             "stave 1 object 4 s 1\n", "stave 1 object 5 s 1\n"})
        EXPECT_TRUE(has(d.out, line)) << line << d.out;

    // Twice over: still one digit, stored in x order among the notes.
    ASSERT_EQ(svdoc({"tuplets", "--plain", stems, marked}).code, 0);
    // The second pass reads the first one's output, so it meets a digit already there and must not
    // add another. The first output is plain and the second is not, so both forms are read back.
    ASSERT_EQ(svdoc({"tuplets", marked, again}).code, 0);
    EXPECT_EQ(readfile(again.toStdString()).substr(0, 3), "SV#");
    const Svdocrun t = svdoc({"dump", again});
    ASSERT_EQ(t.code, 0) << t.err;
    // The five stemmed objects were numbered 1 to 5, so a digit merely appended would come after
    // 5; as object 4 it stands among them.
    EXPECT_TRUE(has(t.out, "stave 1 object 4 sy 172\n")) << t.out;
    EXPECT_TRUE(has(t.out, "stave 1 object 4 typ symb\n")) << t.out;
    EXPECT_FALSE(has(t.out, "typ line")) << t.out;
    std::size_t digits = 0;
    // Searching again from one past each hit counts every symbol in the dump, on whatever stave.
    for (std::size_t at = t.out.find("typ symb"); at != std::string::npos; at = t.out.find("typ symb", at + 1))
        ++digits;
    EXPECT_EQ(digits, 1u);
}

TEST(SvdocPasses, DocumentsThatCannotBeReadAreRefused)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath("junk.svq"), out = dir.filePath("out.svq");
    // The length 43 is the 42 characters of the literal and its closing NUL; a larger one would
    // read past its end. It is no multiple of 22, so the junk cannot divide into whole 22-byte
    // records.
    writefile(junk.toStdString(), std::string("\x01\x02 not a score at all, nor 22-byte records", 43));
    for (const char *pass : {"stems", "tuplets"}) {
        for (const QString &in : {junk, dir.filePath("missing.svq"),
                                  QString::fromStdString(fixture("staves-cut-short-plain.svq"))}) {
            const Svdocrun r = svdoc({pass, in, out});
            // Greater than 0, not merely different from it: a crash or a timeout gives -1 and must
            // not count as a refusal.
            EXPECT_GT(r.code, 0) << pass << " " << in.toStdString();
            EXPECT_TRUE(has(r.err, "svdoc: ")) << r.err;
            EXPECT_FALSE(QFile::exists(out));
        }
        // With one file name there is no output to write to, and the code must be exactly 64,
        // where the refusals above may give any positive code.
        EXPECT_EQ(svdoc({pass, "--plain", junk}).code, 64);
    }
}

} // namespace
