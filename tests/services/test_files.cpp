/*
 * Exercises the file, temporary folder, process, memory, drive and settings services against the
 * running system: real folders, child processes, /proc and the environment. slurp and spit move
 * raw bytes to and from disk for most of the file checks. The temporary folder tests start this
 * same program again, filtered to TempFilesChild, which makes its own run's folder and reports the
 * path through the file named in SV_TEMPCHILD_OUT. Environment variables and the terminating flag
 * belong to the whole process, so a test that sets one affects whatever runs after it unless it is
 * put back.
 */
#include "platform/files.h"
#include "platform/process.h"
#include "services/files.h"
#include "../support/asnobody.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives "<missing>", so a comparison fails with a readable text and
// not as if the file were empty. The bytes come without newline translation, which the line break
// tests need.
std::string slurp(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// Replaces what the file held. The data is on disk when this returns, because the QFile closes at
// the end of the scope. A failed ASSERT leaves only this helper; the calling test goes on.
void spit(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(LegalFileNames, EditsTheNameAndReportsChanges)
{
    // The last column is the returned flag: trimming outer blanks does not count as a change,
    // removing quotes does. The last dot is kept if text follows it and other dots become "$", so
    // "stave.\..\etc" with its three dots gives "stave$_$._etc", while in "Horn.../.." nothing
    // follows the last one and it goes too.
    struct { const char *in; const char *out; bool same; } cases[] = {
        {"Violin 1.part", "Violin 1.part", true},
        {"a/b:c", "a_b$c", false},
        {"   ", "NO NAME", false},
        {"\"Flute\"", "Flute", false},
        {"  Oboe  ", "Oboe", true},
        {"x<y>|z", "x-y-_z", false},
        {"a!+,=[]`{@b", "a!!!!!!!!!b", false},
        {"p%'^\"q", "p####q", false},
        {"*.:;?.txt", "$$$$$.txt", false},
        {"Caf\xe9~\x01", "Caf\xe9!!", false},
        {"\xc3\x89tude \xc3\xa0 2", "\xc3\x89tude \xc3\xa0 2", true},   // a UTF-8 file name keeps its letters
        {"Horn.../..", "Horn$$$_$$", false},
        {"..", "$$", false},
        {".", "$", false},
        {"part.a/b", "part.a_b", false},
        {"stave.\\..\\etc", "stave$_$._etc", false},
    };
    for (const auto &c : cases) {
        std::string name = c.in;
        // The name is edited in place, so each row works on its own copy and the table's text
        // stays available for the messages.
        EXPECT_EQ(sv::makelegalfilename(name), c.same) << c.in;
        EXPECT_EQ(name, c.out) << c.in;
        // These hold for every row whatever its expected text: the result has no separator and no
        // "..", and is not ".", so joined to a folder it names something directly in that folder.
        EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << c.in;
        EXPECT_EQ(name.find(".."), std::string::npos) << c.in;
        EXPECT_NE(name, ".");
    }
}

TEST(FileNames, ExtensionEdits)
{
    EXPECT_EQ(sv::addtofilename("score.svq", "-1"), "score-1.svq");
    EXPECT_EQ(sv::addtofilename("score", "-1"), "score-1");
    // The dot belongs to the folder; the name itself has no extension, so the text goes at the
    // very end.
    EXPECT_EQ(sv::addtofilename("/my.scores/score", "-1"), "/my.scores/score-1");
    // Inserted before the first occurrence of the extension text.
    EXPECT_EQ(sv::addtofilename("a.svq.svq", "X"), "aX.svq.svq");
    // A folder named with the extension text keeps its name.
    EXPECT_EQ(sv::addtofilename("/pics.png/score.png", " (Page 001)"), "/pics.png/score (Page 001).png");
    // Both folders hold the extension text as well. The search for it has to begin after the last
    // "/", or the X would land in "/a.svq".
    EXPECT_EQ(sv::addtofilename("/a.svq/b.svq/x.svq.svq", "X"), "/a.svq/b.svq/xX.svq.svq");
    EXPECT_EQ(sv::changeextension("score.svq", "txt"), "score.txt");
    // The new extension may come with or without its dot, and a name without an extension gets one
    // added.
    EXPECT_EQ(sv::changeextension("score.svq", ".txt"), "score.txt");
    EXPECT_EQ(sv::changeextension("/a.b/score", "mid"), "/a.b/score.mid");
}

// No folder a run removes is kept: this run's, inside it, or another run's.
TEST(TempFiles, KeptFoldersAreNeverARunsTemporaryFolder)
{
    const std::string run = sv::tempfolder();
    ASSERT_FALSE(run.empty());
    // The inner folder must exist: a missing folder is refused anyway, and the rows for it would
    // then say nothing about lying inside the run's folder.
    QDir(QString::fromStdString(run)).mkpath(QStringLiteral("inner"));
    // The run's folder ends in "/", so the search starts one character before it and finds the
    // slash ahead of the folder's own name: "/tmp/x/" gives "/tmp/".
    const std::string parent = run.substr(0, run.rfind('/', run.size() - 2) + 1);
    // Another run's folder is known by its name alone, the prefix and six characters, so a plain
    // folder with such a name can stand for one.
    const std::string other = parent + "scorevane-Ab12Cd";
    QDir().mkpath(QString::fromStdString(other));
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const std::string kept = user.path().toStdString();
    // An empty answer means refused. "inner/../" leads back to the run's folder and has to be
    // refused like it, while the parent that holds all the temporary folders may be kept.
    const struct {
        std::string folder;
        bool kept;
    } cases[] = {
        {run, false},          {run + "inner", false},     {run + "inner/", false}, {run + "inner/../", false},
        {other, false},        {kept, true},               {kept + "/", true},      {parent, true},
        {kept + "/gone", false}, {"", false},
    };
    for (const auto &c : cases) EXPECT_EQ(sv::keptfolder(c.folder).empty(), !c.kept) << c.folder;
    // This folder was made by the test and not by the service, so nothing else would remove it.
    QDir(QString::fromStdString(other)).removeRecursively();
}

TEST(TempFiles, PrivateFolderHoldsPrefixedUniqueFiles)
{
    const std::string folder = sv::tempfolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // One folder serves the whole run; a second call must not make another.
    EXPECT_EQ(sv::tempfolder(), folder);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Access for the owner alone, with no bits for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Only the first three characters of the prefix are used. Were "journal" to get into the name,
    // the hex check below would fail on its letters.
    const std::string a = sv::createtempfile("SV8journal");
    const std::string b = sv::createtempfile("SV8");
    const std::string p = sv::createtempfile("SVP");
    for (const std::string &f : {a, b, p}) {
        ASSERT_EQ(f.rfind(folder, 0), 0u) << f;
        // Size 0 and not -1: the file already exists when its name is returned, so the name is
        // taken.
        EXPECT_EQ(sv::filesize64(f), 0) << f;
        const std::string base = f.substr(folder.size());
        EXPECT_EQ(base.substr(base.size() - 4), ".TMP");
        // Three characters of prefix and four of ".TMP" are cut off: "SV81A2B.TMP" has 11
        // characters, and the 4 from position 3 are "1A2B".
        const std::string hex = base.substr(3, base.size() - 7);
        EXPECT_FALSE(hex.empty());
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << base;
    }
    EXPECT_EQ(a.substr(folder.size(), 3), "SV8");
    EXPECT_EQ(p.substr(folder.size(), 3), "SVP");
    EXPECT_NE(a, b);
}

// Run in a child copy of this program by the tests below; with
// SV_TEMPCHILD_HOLD it says "held" and keeps running until its input ends.
TEST(TempFilesChild, MakesAFileAndReportsTheFolder)
{
    const QByteArray out = qgetenv("SV_TEMPCHILD_OUT");
    // In an ordinary run of all the tests the variable is not set and this one steps aside.
    if (out.isEmpty()) GTEST_SKIP() << "runs only as the child of the temporary folder tests";
    // Making a file first ensures that there is a folder on disk to report.
    ASSERT_FALSE(sv::createtempfile("SVX").empty());
    // Written before "held" is said, so a parent that has read "held" finds the report complete.
    spit(QString::fromUtf8(out), QByteArray::fromStdString(sv::tempfolder()));
    if (qEnvironmentVariableIsEmpty("SV_TEMPCHILD_HOLD")) return;
    // endl flushes. Output to a pipe is buffered, and without the flush the parent would wait for
    // a word that never leaves this process, which itself waits for its input to end.
    std::cout << "held" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST(TempFiles, FolderIsRemovedWhenTheProgramEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = dir.filePath(QStringLiteral("folder.txt"));
    qputenv("SV_TEMPCHILD_OUT", report.toUtf8());
    // The link is resolved here, because /proc/self means whichever process looks it up.
    const std::string self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    EXPECT_EQ(sv::runandwait("\"" + self + "\" --gtest_filter=TempFilesChild.*", 0), 0);
    qunsetenv("SV_TEMPCHILD_OUT");
    const std::string folder = slurp(report);
    // Exit code 0 alone proves little, since a skipped test also ends with 0. The report must be
    // there, and slurp's "<missing>" does not begin with "/".
    ASSERT_EQ(folder.rfind("/", 0), 0u) << folder;
    EXPECT_NE(folder, sv::tempfolder());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
    // A forked child that exits leaves its parent's folder alone.
    const std::string mine = sv::tempfolder();
    const pid_t pid = fork();
    // std::exit and not _exit: the exit handlers inherited from the parent must run in the child,
    // as that is where the parent's folder could get removed by mistake.
    if (pid == 0) std::exit(0);
    int status = 0;
    // The child has to be finished before the folder is looked for, or the check could come before
    // its exit handlers have run.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(mine)));
}

namespace {

// A child copy of this program making its run's folder under `base`: its
// process, the folder it reported, and the pipes to its input and from its
// output while it holds.
struct Tempchild {
    // -1 means there is no process left to wait for: none was started, or it has been waited for
    // already.
    pid_t pid = -1;
    int input = -1, output = -1;
    std::string folder;
};

// Everything the child says until it ends or, holding, says "held".
std::string readchild(int fd, bool untilheld)
{
    std::string said;
    char buffer[4096];
    // Ends on end of file as well as on a read error. The search covers all the text so far, since
    // the test framework prints lines of its own first and a read may split the word in two.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        said.append(buffer, size_t(n));
        if (untilheld && said.find("held\n") != std::string::npos) break;
    }
    return said;
}

// Returns once a holding child has said "held", or once any other child has ended, so the reported
// folder can be used at once. With hold set, the caller must close both pipe ends and wait for the
// process.
Tempchild starttempchild(const std::string &base, const std::string &report, bool hold)
{
    std::vector<std::string> env;
    // An inherited TMPDIR is left out, because with two entries of one name the lookup may find
    // the old one first.
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    env.push_back("TMPDIR=" + base);
    env.push_back("SV_TEMPCHILD_OUT=" + report);
    if (hold) env.push_back("SV_TEMPCHILD_HOLD=1");
    std::vector<char *> envp;
    // The pointers are taken only when the list is complete; another push_back could move the
    // strings and leave the earlier pointers dangling.
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    std::string filter = "--gtest_filter=TempFilesChild.*";
    char *argv[] = {self.data(), filter.data(), nullptr};
    int in[2], out[2];
    Tempchild child;
    // Close-on-exec keeps these pipe ends out of children started later. If one of them held the
    // writing end of an earlier child's input, closing it here would no longer end that input. The
    // copies dup2 makes do not carry the flag, so the child keeps its 0 and 1.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return child;
    child.pid = fork();
    if (child.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execve(argv[0], argv, envp.data());
        // Reached only when execve failed. _exit skips the exit handlers copied from the parent,
        // which must not run a second time in this process.
        _exit(127);
    }
    // The child's ends are closed here; with out[1] still open in this process, readchild would
    // never see the end of the output.
    close(in[0]);
    close(out[1]);
    child.input = in[1];
    child.output = out[0];
    readchild(child.output, hold);
    // A child that does not hold never reads its input, so it can be waited for before the pipe is
    // closed.
    if (!hold) {
        waitpid(child.pid, nullptr, 0);
        close(child.input);
        close(child.output);
        child.pid = -1;
    }
    // Read now, because the next child started with the same report file overwrites it.
    child.folder = slurp(QString::fromStdString(report));
    return child;
}

// lstat looks at the link itself, so a link counts as existing whatever it points to.
bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

// The folder of a run that was killed is removed by the next run to start;
// the folder of a run still going, anything of another user, a link and a
// folder without its run's lock (one being made) are left as they are.
TEST(TempFiles, AKilledRunsFolderGoesAtTheNextStart)
{
    QTemporaryDir dir, outside;
    ASSERT_TRUE(dir.isValid() && outside.isValid());
    const std::string base = dir.path().toStdString(), report = outside.filePath(QStringLiteral("folder.txt")).toStdString();
    // The linked folder gets a lock file nobody holds, so that followed through the link it would
    // look like the folder of a dead run.
    spit(outside.filePath(QStringLiteral("run.lock")), "");
    // "Link00", "Other0" and "Making" have the six characters of a run's folder name, "Longer0"
    // has seven. Each entry differs from a dead run's folder in one respect only: a link, another
    // owner, no lock, a longer name.
    const std::string link = base + "/scorevane-Link00", others = base + "/scorevane-Other0",
                      making = base + "/scorevane-Making", longer = base + "/scorevane-Longer0";
    ASSERT_EQ(symlink(outside.path().toStdString().c_str(), link.c_str()), 0);
    for (const std::string &f : {others, making, longer}) ASSERT_TRUE(QDir().mkpath(QString::fromStdString(f)));
    for (const std::string &f : {others, longer}) spit(QString::fromStdString(f + "/run.lock"), "");
    // Only root can make a folder of another user's.
    const bool otheruser = geteuid() == 0 && lchown(others.c_str(), svtest::nobodyuid, svtest::nobodygid) == 0 &&
                           lchown((others + "/run.lock").c_str(), svtest::nobodyuid, svtest::nobodygid) == 0;

    // The live run starts while the first is still held, so neither can take the other's folder
    // for an abandoned one.
    Tempchild killed = starttempchild(base, report, true);
    Tempchild live = starttempchild(base, report, true);
    ASSERT_GT(killed.pid, 0);
    ASSERT_GT(live.pid, 0);
    ASSERT_TRUE(exists(killed.folder + "run.lock")) << killed.folder;
    ASSERT_TRUE(exists(live.folder + "run.lock")) << live.folder;
    // SIGKILL cannot be caught, so no exit handler runs and the folder stays behind, as after a
    // crash.
    ASSERT_EQ(kill(killed.pid, SIGKILL), 0);
    waitpid(killed.pid, nullptr, 0);
    close(killed.input);
    close(killed.output);
    // Still there before the next start, so its disappearance below is the work of that start.
    ASSERT_TRUE(exists(killed.folder));

    const Tempchild later = starttempchild(base, report, false);
    // Shows that the child really used the base folder given through TMPDIR; otherwise the checks
    // below would look in the wrong place.
    EXPECT_EQ(later.folder.rfind(base + "/scorevane-", 0), 0u) << later.folder;
    EXPECT_FALSE(exists(killed.folder)) << "the killed run's folder";
    EXPECT_TRUE(exists(live.folder + "run.lock")) << "the running one's folder";
    const struct {
        std::string path;
        const char *what;
    } kept[] = {{link, "the link"}, {outside.path().toStdString() + "/run.lock", "what the link names"},
                {making, "a folder without a lock"}, {longer + "/run.lock", "a name of another length"},
                {others + "/run.lock", "another user's folder"}};
    // Without root the "other user" folder belongs to the same user as the runs and may rightly be
    // removed, so its row counts only when the change of owner succeeded.
    for (const auto &k : kept)
        if (otheruser || k.path.rfind(others, 0) != 0) EXPECT_TRUE(exists(k.path)) << k.what;

    // The end of its input lets the child finish. Its output is read to the end before the pipe is
    // closed, because writing its last lines to a closed pipe would kill it with SIGPIPE and
    // WIFEXITED would be false.
    close(live.input);
    readchild(live.output, false);
    close(live.output);
    int status = 0;
    waitpid(live.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(exists(live.folder)) << "a run that ends removes its own";
}

TEST(Files, SizesLineBreaksAndWritableFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString() + "/";
    EXPECT_EQ(sv::filesize64(root + "missing"), -1);
    // A folder gives -1, just as a missing file does.
    EXPECT_EQ(sv::filesize64(root), -1);

    // A sparse file beyond 4 GB gives its exact size.
    const std::string big = root + "big.bin";
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Extends the file without writing data, so it takes hardly any disk space. A size cut to 32
    // bits would come out as 5368709120 - 4294967296 = 1073741824.
    ASSERT_EQ(ftruncate(fd, 5368709120LL), 0);
    ::close(fd);
    EXPECT_EQ(sv::filesize64(big), 5368709120LL);
    EXPECT_EQ(sv::filesizetext(big), "5,368,709,120");
    EXPECT_EQ(sv::filesizetext(root + "missing"), "???");

    // 1 is LF alone, 2 is CR alone, and 0 is CR LF or nothing to convert: no break at all, a
    // single LF that ends the text, or the pair in the order LF CR.
    struct { const char *data; int len; int style; } cases[] = {
        {"a\r\nb\r\n", 7, 0}, {"a\nb\n", 4, 1}, {"a\rb\r", 4, 2}, {"", 0, 0}, {"abc", 3, 0},
        {"only line\n", 10, 0}, {"a\n\rb", 4, 0}};
    for (const auto &c : cases) {
        spit(dir.filePath("t.txt"), QByteArray(c.data, c.len));
        EXPECT_EQ(sv::linebreakstyle(root + "t.txt"), c.style) << c.data;
    }
    EXPECT_EQ(sv::linebreakstyle(root + "missing.txt"), -1);

    spit(dir.filePath("lf.txt"), "one\ntwo\n\nend");
    // The second argument is the style the file has now, in linebreakstyle's numbers; the result
    // always has CR LF. The empty line must survive as a break of its own.
    sv::fixlinebreaks(root + "lf.txt", 1);
    EXPECT_EQ(slurp(dir.filePath("lf.txt")), "one\r\ntwo\r\n\r\nend");
    // The name with "modx" added must not remain beside the file after the conversion.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("lf.txtmodx")));
    spit(dir.filePath("cr.txt"), "one\rtwo\r");
    sv::fixlinebreaks(root + "cr.txt", 2);
    EXPECT_EQ(slurp(dir.filePath("cr.txt")), "one\r\ntwo\r\n");
    EXPECT_THROW(sv::fixlinebreaks(root + "missing.txt", 1), sv::Einouterror);

    EXPECT_TRUE(sv::folderwritable(root));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Test0123.dmp")));
    EXPECT_FALSE(sv::folderwritable(root + "nosuch/"));
    // Root may write whatever the permission bits say, so the check means something only for other
    // users.
    if (geteuid() != 0) {
        QDir().mkdir(dir.filePath("ro"));
        QFile::setPermissions(dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(sv::folderwritable(root + "ro/"));
    }
}

// The test writes in the folder named, with or without its final "/", and
// never through a file or link of the test's name that is there already.
TEST(Files, WritableTestWritesOnlyANewFileInTheFolderNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString() + "/";
    QDir(dir.path()).mkpath(QStringLiteral("music"));
    // Without its final "/" a folder simply joined to the probe's name would give
    // "musicTest0123.dmp" in the parent, and even "nosuch" would then seem writable.
    struct {
        std::string folder;
        bool writable;
    } cases[] = {{root + "music/", true}, {root + "music", true}, {root + "nosuch", false}, {root + "nosuch/", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(sv::folderwritable(c.folder), c.writable) << c.folder;
        // Both the folder and its parent are listed, so a probe file left in the wrong one is
        // found too.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System) +
                                 QDir(dir.filePath(QStringLiteral("music"))).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << c.folder << ": " << left.join(QLatin1Char(' ')).toStdString();
    }

    // A file of the user's that has the test's name, and a link of that name.
    spit(dir.filePath(QStringLiteral("music/Test0123.dmp")), "the user's own");
    // The link below has the probe's name and leads here; opening it for writing would empty this
    // file.
    spit(dir.filePath(QStringLiteral("precious.txt")), "keep me");
    QDir(dir.path()).mkpath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("precious.txt")), dir.filePath(QStringLiteral("linked/Test0123.dmp"))));
    // A taken name does not make the folder unwritable, and afterwards the entry that was there
    // must be the only one.
    for (const char *folder : {"music/", "linked/"}) {
        EXPECT_TRUE(sv::folderwritable(root + folder)) << folder;
        EXPECT_EQ(QDir(dir.filePath(QString::fromLatin1(folder))).entryList(QDir::Files | QDir::System | QDir::Hidden),
                  QStringList{QStringLiteral("Test0123.dmp")}) << folder;
    }
    EXPECT_EQ(slurp(dir.filePath(QStringLiteral("music/Test0123.dmp"))), "the user's own");
    EXPECT_EQ(slurp(dir.filePath(QStringLiteral("precious.txt"))), "keep me");
    // Still a link: it was not removed and replaced by a plain file.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("linked/Test0123.dmp"))).isSymLink());
}

TEST(Files, FindFilesListsMatchesAndRecursesDepthFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString() + "/";
    QDir d(dir.path());
    d.mkpath("sub/deeper");
    d.mkpath(".hiddendir");
    for (const char *f : {"b_one.bmp", "B_TWO.BMP", "c_no.bmp", ".b_hidden.bmp", "sub/b_sub.bmp",
                          "sub/deeper/b_deep.bmp", ".hiddendir/b_in.bmp"})
        spit(dir.filePath(f), "x");
    std::vector<std::string> list;
    sv::findfiles(root, "b_*.bmp", sv::fareadonly | sv::faarchive, false, list);
    // The pattern ignores case, and the hidden file is left out with these attributes. Capitals
    // come first because the order is by character code.
    EXPECT_EQ(list, (std::vector<std::string>{root + "B_TWO.BMP", root + "b_one.bmp"}));
    list.clear();
    sv::findfiles(root, "*.bmp", sv::faanyfile, true, list);
    // With faanyfile the hidden file is listed, but the hidden folder is not entered. A folder's
    // own files come before those of its subfolders.
    EXPECT_EQ(list, (std::vector<std::string>{root + ".b_hidden.bmp", root + "B_TWO.BMP", root + "b_one.bmp",
                                              root + "c_no.bmp", root + "sub/b_sub.bmp",
                                              root + "sub/deeper/b_deep.bmp"}));
}

TEST(Processes, RunAndWaitReturnsExitCodes)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sv::runandwait("no-such-program-anywhere --flag", 0), -1);
    // A program that cannot be started has to be reported at once, not after a period of waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(sv::runandwait("sh -c 'exit 3'", 0), 3);
    EXPECT_EQ(sv::runandwait("true", 0), 0);
    EXPECT_EQ(sv::runandwait("", 0), -1);
    // The program gets no open file of ours beyond the standard three.
    const int fd = ::open("/proc/self/exe", O_RDONLY);
    ASSERT_GE(fd, 3);
    // The file was opened without close-on-exec, so it would reach the child unless runandwait
    // prevents it. The second test, for descriptor 1, makes sure that /proc/self/fd can be read at
    // all; otherwise a missing /proc would pass as success.
    const std::string probe = "sh -c '[ -e /proc/self/fd/" + std::to_string(fd) + " ] && exit 1; [ -e /proc/self/fd/1 ]'";
    EXPECT_EQ(sv::runandwait(probe, 0), 0);
    ::close(fd);
    sv::programterminating = true;
    // The child outlives the wait; it keeps no pipe of the test runner open.
    EXPECT_EQ(sv::runandwait("sh -c 'exec sleep 5 >/dev/null 2>&1'", 0), 259);
    sv::resetfiles();
}

// A file name given to an outside program reaches it as one argument,
// unchanged, whatever it holds; nothing in it is run.
TEST(Processes, QuotedWordsReachTheProgramWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string out = dir.filePath(QStringLiteral("args.txt")).toStdString();
    const std::string marker = dir.filePath(QStringLiteral("ran")).toStdString();
    // Each word aims at one way of going wrong: a quote that closes the argument and opens
    // another, a backslash that would escape the closing quote, commands a shell would run, blanks
    // and tabs that would split it, and an empty word that could vanish.
    const std::string words[] = {
        "my page.gif",
        "my \"best\" page.gif",
        "x\" \"--evil",
        "ends in a backslash\\",
        "\\\"",
        "it's $(touch " + marker + ") ; touch " + marker,
        "tab\there",
        "\xc3\x89tude \xc3\xa0 2.gif",
        "",
    };
    // The child writes each argument it got, NUL-terminated.
    const std::string script = "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0\"";
    for (const std::string &word : words) {
        // After sh -c and the script the next word becomes $0, here the output file, and the rest
        // become "$@". The closing "last" shows that the word before it neither swallowed its
        // neighbour nor disappeared.
        const std::string command = "sh -c " + sv::commandlineword(script) + " " + sv::commandlineword(out) + " " +
                                    sv::commandlineword(word) + " " + sv::commandlineword("last");
        ASSERT_EQ(sv::runandwait(command, 0), 0) << word;
        // The NULs are built as one-character strings, since "\0" as a literal would add nothing.
        // An empty word gives NUL, "last", NUL.
        EXPECT_EQ(slurp(QString::fromStdString(out)), word + std::string(1, '\0') + "last" + std::string(1, '\0'))
            << word;
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));
}

TEST(Processes, RunningProgramsAndMemory)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // readlink does not terminate its result, so the length it returned sets the end of the
    // string.
    const std::string path(self, static_cast<size_t>(n));
    const std::string name = path.substr(path.find_last_of('/') + 1);
    EXPECT_TRUE(sv::isprocessrunning(name));
    std::string upper = name;
    for (char &c : upper) c = static_cast<char>(toupper(c));
    // The name is matched without regard to case, and below a full path does as well as the bare
    // name.
    EXPECT_TRUE(sv::isprocessrunning(upper));
    EXPECT_TRUE(sv::isprocessrunning(path));
    EXPECT_FALSE(sv::isprocessrunning("winword.exe"));

    // 999 is out of range, so the last check also proves that the load was written.
    uint32_t load = 999;
    uint64_t avail = 0, page = 0;
    const uint64_t total = sv::memorystatus(load, avail, page);
    EXPECT_GT(total, 0u);
    EXPECT_LE(avail, total);
    // The page file figure is physical memory plus swap, so it is never below the total.
    EXPECT_GE(page, total);
    EXPECT_LE(load, 100u);
}

// Available memory is what programs can have: the cache the kernel gives
// back counts, as the system's own figure says.
TEST(Processes, MemoryFiguresCountReclaimableMemoryAsAvailable)
{
    // The file counts in kB and the figures are bytes. The load is the share not available: (1000
    // - 750) / 1000 = 25 percent. In the second row 200 + 100 + 700 = 1000 are available, so 50
    // percent; the 9 of SwapCached must not be taken for Cached. Without a total all the figures
    // are 0.
    struct {
        const char *meminfo;
        uint64_t total, available, pagefile;
        uint32_t load;
    } cases[] = {
        {"MemTotal:       1000 kB\nMemFree:         100 kB\nMemAvailable:    750 kB\nBuffers:  20 kB\n"
         "Cached:   600 kB\nSwapTotal:       500 kB\n",
         1000 * 1024, 750 * 1024, 1500 * 1024, 25},
        // An older kernel without the figure: free, buffers and cache.
        {"MemTotal: 2000 kB\nMemFree: 200 kB\nBuffers: 100 kB\nCached: 700 kB\nSwapCached: 9 kB\nSwapTotal: 0 kB\n",
         2000 * 1024, 1000 * 1024, 2000 * 1024, 50},
        {"MemFree: 5 kB\n", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const sv::platform::Memoryfigures m = sv::platform::memoryfiguresfrom(c.meminfo);
        EXPECT_EQ(m.totalphysical, c.total) << c.meminfo;
        EXPECT_EQ(m.availablephysical, c.available) << c.meminfo;
        EXPECT_EQ(m.totalpagefile, c.pagefile) << c.meminfo;
        EXPECT_EQ(m.loadpercent, c.load) << c.meminfo;
    }
    // This machine's status is its /proc/meminfo.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const sv::platform::Memoryfigures now = sv::platform::memoryfiguresfrom(meminfo.readAll().toStdString());
    uint32_t load = 0;
    uint64_t available = 0, pagefile = 0;
    EXPECT_EQ(sv::memorystatus(load, available, pagefile), now.totalphysical);
    // The two readings are taken one after the other and available memory changes in between,
    // hence the margin of 5 percent of the total. The total itself must agree exactly.
    EXPECT_NEAR(double(available), double(now.availablephysical), 0.05 * double(now.totalphysical));
}

TEST(Drives, RootIsAFixedDriveWithASize)
{
    // The letter C stands for the root file system, and either case of the letter is accepted.
    EXPECT_EQ(sv::drivetype('C'), 3);
    EXPECT_TRUE(sv::drivehasdisk('C'));
    EXPECT_TRUE(sv::driveready('c'));
    EXPECT_TRUE(sv::driveready('@'));
    EXPECT_EQ(sv::drivetype('B'), 1);
    EXPECT_FALSE(sv::drivehasdisk('A'));
    EXPECT_EQ(sv::volumelabel('A'), "");
    EXPECT_FALSE(sv::onfixeddrive(""));
    EXPECT_TRUE(sv::onfixeddrive("/no/such/folder/score.svq")); // the root file system holds it
    EXPECT_EQ(sv::platform::classifydrive("nfs4", "server:/x", false), 4);
    // The kind of file system outranks the removable flag: both this and the vfat row pass true,
    // yet the disc gives 5 and only the other gives 2.
    EXPECT_EQ(sv::platform::classifydrive("iso9660", "/dev/sr0", true), 5);
    EXPECT_EQ(sv::platform::classifydrive("tmpfs", "tmpfs", false), 6);
    EXPECT_EQ(sv::platform::classifydrive("vfat", "/dev/sdb1", true), 2);
    EXPECT_EQ(sv::platform::classifydrive("ext4", "/dev/nvme0n1p2", false), 3);
}

TEST(Folders, SpecialFoldersFollowXdg)
{
    QTemporaryDir home;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    sv::writeprogramsetting("LastFileEdited", "/scores/a b.svq");
    sv::writeprogramsetting("LastFileEdited", "/scores/c.svq");
    // Put back before the checks. If the variable was not set, old is empty, and the XDG rules
    // treat an empty value like an unset one.
    qputenv("XDG_CONFIG_HOME", old);
    // One line only: the second write replaced the first value of the key and did not add another
    // entry.
    EXPECT_EQ(slurp(home.filePath(QStringLiteral("Tollanby Software/test_services.ini"))), "LastFileEdited=/scores/c.svq\n");

    EXPECT_FALSE(sv::mydocumentsfolder().empty());
    EXPECT_EQ(sv::specialfolder(26), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString());
    try {
        sv::specialfolder(9999);
        // Reached only if no exception came. The catch is written out, not left to EXPECT_THROW,
        // so that the message can be compared too.
        FAIL();
    } catch (const sv::Efolderlocation &e) {
        EXPECT_STREQ(e.what(), "Could not find folder location.");
    }
}

} // namespace
