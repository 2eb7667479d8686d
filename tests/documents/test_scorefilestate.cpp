// The score's file as read or saved, and the lock beside it that tells a
// second copy of the program the score is open.
#include "documenttest.h"
#include "documents/scorefilestate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace sv;
using documenttest::readfile;
using documenttest::writefile;

class Scorefilestate : public svtest::Scoretest {
protected:
    QTemporaryDir dir;
    void TearDown() override
    {
        releasescorelock(doc);
        resetscorefilestate(doc);
    }
    std::string path(const char *name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    // The holder: a copy of the program that has the score open, until end.
    static pid_t holdin(const std::string &name)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            Tdocument held;
            Tlockholder h;
            const bool took = takescorelock(held, name, h);
            (void)!::write(ready[1], took ? "y" : "n", 1);
            for (;;) ::pause();
        }
        char took = 0;
        EXPECT_EQ(::read(ready[0], &took, 1), 1);
        EXPECT_EQ(took, 'y') << name;
        ::close(ready[0]);
        ::close(ready[1]);
        return pid;
    }
    static void end(pid_t pid)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

TEST_F(Scorefilestate, AChangedOrReplacedFileIsSeenAndAGoneOneIsNot)
{
    const std::string file = path("tune.svq");
    writefile(file, "as read");
    rememberscorefile(doc, file);
    EXPECT_FALSE(scorefilechangedondisk(doc, file));
    EXPECT_FALSE(scorefilechangedondisk(doc, path("other.svq"))) << "a file never remembered";

    // Written in place at the same size within the second it was read: the
    // same file, size and second, only the nanoseconds of its time differ.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    writefile(file, "as reae");
    timespec within[2] = {before.st_atim, before.st_mtim};
    within[1].tv_nsec = (before.st_mtim.tv_nsec + 1000) % 1000000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), within, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_TRUE(scorefilechangedondisk(doc, file)) << "rewritten within the second";

    // Replaced by another file of the same size and time.
    rememberscorefile(doc, file);
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    writefile(path("new.svq"), std::string(size_t(before.st_size), 'y'));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("new.svq").c_str(), times, 0), 0);
    ASSERT_EQ(std::rename(path("new.svq").c_str(), file.c_str()), 0);
    EXPECT_TRUE(scorefilechangedondisk(doc, file)) << "another file under the name";

    rememberscorefile(doc, file);
    std::remove(file.c_str());
    EXPECT_FALSE(scorefilechangedondisk(doc, file)) << "nothing there to lose";
    forgetscorefile(doc);
    writefile(file, "again");
    EXPECT_FALSE(scorefilechangedondisk(doc, file));
}

TEST_F(Scorefilestate, ALockIsHeldByARunningCopyAndTakenOverFromAnEndedOne)
{
    const std::string file = path("tune.svq");
    const std::string lock = path(".tune.svq.lock");
    EXPECT_EQ(scorelockname(file), lock);
    Tlockholder holder;

    // Our own lock, given up again.
    ASSERT_TRUE(takescorelock(doc, file, holder));
    Tlockholder mine;
    ASSERT_TRUE(parselocktext(readfile(lock), mine));
    EXPECT_EQ(mine.pid, long(::getpid()));
    EXPECT_EQ(mine.host, thisprocess().host);
    releasescorelock(doc);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(lock)));

    // Another copy of this program, still running and holding the score: its
    // lock stays, and is named.
    Tlockholder running = thisprocess();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        running.pid = ::getpid();
        writefile(lock, locktext(running));
        const int fd = ::open(lock.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "r", 1);
        for (;;) ::pause();
    }
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    running.pid = other;
    EXPECT_FALSE(takescorelock(doc, file, holder));
    EXPECT_EQ(holder.pid, long(other));
    releasescorelock(doc);
    EXPECT_EQ(readfile(lock), locktext(running)) << "another's lock is never removed";

    // Ended: its lock is stale and taken over.
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_TRUE(lockisstale(running));
    EXPECT_TRUE(takescorelock(doc, file, holder));
    ASSERT_TRUE(parselocktext(readfile(lock), mine));
    EXPECT_EQ(mine.pid, long(::getpid()));
    releasescorelock(doc);

    // A lock from another computer cannot be looked into: it holds. A damaged one does not.
    Tlockholder far = running;
    far.host = "elsewhere.example";
    writefile(lock, locktext(far));
    EXPECT_FALSE(takescorelock(doc, file, holder));
    EXPECT_EQ(holder.host, "elsewhere.example");
    writefile(lock, "garbage");
    EXPECT_TRUE(takescorelock(doc, file, holder));
}

// The lock goes with the file, not with the name it was opened by: a second
// name (a hard link or a symbolic link) of an open score finds the lock,
// and a name too long for ".NAME.lock" gets one all the same.
TEST_F(Scorefilestate, EveryNameOfAnOpenScoreFindsItsLock)
{
    const std::string file = path("tune.svq");
    writefile(file, "the score");
    ASSERT_EQ(::link(file.c_str(), path("hard.svq").c_str()), 0);
    ASSERT_EQ(::symlink(file.c_str(), path("soft.svq").c_str()), 0);
    const std::string longname = dir.path().toStdString() + "/" + std::string(251, 'l') + ".svq";
    const std::string longother = dir.path().toStdString() + "/" + std::string(251, 'l') + ".SVQ";
    writefile(longname, "a long name");
    writefile(longother, "another long name");

    struct Case { std::string opened, second; bool told; };
    const Case cases[] = {
        {file, path("hard.svq"), true},
        {path("hard.svq"), file, true},
        {file, path("soft.svq"), true},
        {path("soft.svq"), file, true},
        {longname, longname, true},
        {longname, longother, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opened + " then " + c.second);
        const pid_t holder = holdin(c.opened);
        Tlockholder h;
        EXPECT_EQ(takescorelock(doc, c.second, h), !c.told);
        if (c.told) EXPECT_EQ(h.pid, long(holder));
        releasescorelock(doc);
        end(holder);
    }
    for (const std::string &name : {longname, longother})
        EXPECT_LE(QFileInfo(QString::fromStdString(scorelockname(name))).fileName().toUtf8().size(), 255);
    EXPECT_NE(scorelockname(longname), scorelockname(longother));
}

// A name given to the open score, or taken from it, after it was opened
// (a hard link made or removed) still finds the lock of the copy that has
// it open.
TEST_F(Scorefilestate, ANameMadeOrRemovedWhileTheScoreIsOpenFindsItsLock)
{
    struct Case {
        const char *opened, *other;
        bool linkafter; // else: the other name was there when it opened, and goes
        const char *second;
    } cases[] = {{"tune.svq", "tune again.svq", true, "tune again.svq"},
                 {"tune.svq", "tune again.svq", true, "tune.svq"},
                 {"tune.svq", "tune again.svq", false, "tune.svq"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.opened) + (c.linkafter ? " linked as " : " once also ") + c.other + ", then " +
                     c.second);
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir.filePath(name));
        writefile(path(c.opened), "the score");
        if (!c.linkafter) ASSERT_EQ(::link(path(c.opened).c_str(), path(c.other).c_str()), 0);
        const pid_t holder = holdin(path(c.opened));
        if (c.linkafter) ASSERT_EQ(::link(path(c.opened).c_str(), path(c.other).c_str()), 0);
        else ASSERT_EQ(::unlink(path(c.other).c_str()), 0);
        Tlockholder h;
        EXPECT_FALSE(takescorelock(doc, path(c.second), h)) << "not told the score is open";
        EXPECT_EQ(h.pid, long(holder));
        releasescorelock(doc);
        end(holder);
    }
}

// A lock whose process number now belongs to another running copy of the
// program, which does not hold this score, was left by one that ended.
TEST_F(Scorefilestate, ALockOfANumberTakenByACopyHoldingAnotherScoreIsStale)
{
    const std::string file = path("tune.svq");
    writefile(file, "the score");
    // A process of this very program (the test), not holding this score.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        for (;;) ::pause();
    }
    Tlockholder left = thisprocess();
    left.pid = other;
    writefile(scorelockname(file), locktext(left));
    Tlockholder holder;
    EXPECT_TRUE(takescorelock(doc, file, holder)) << "told it is open in " << holder.pid;
    Tlockholder mine;
    ASSERT_TRUE(parselocktext(readfile(scorelockname(file)), mine));
    EXPECT_EQ(mine.pid, long(::getpid()));
    releasescorelock(doc);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
}

} // namespace
