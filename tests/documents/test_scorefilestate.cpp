// The score's file as read or saved, and the lock beside it that tells a
// second copy of the program the score is open.
#include "../support/scoretest.h"
#include "documents/scorefilestate.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace sv;

void writefile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string readfile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Scorefilestate : public svtest::Scoretest {
protected:
    QTemporaryDir dir;
    void TearDown() override
    {
        releasescorelock(doc);
        resetscorefilestate(doc);
    }
    std::string path(const char *name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

TEST_F(Scorefilestate, AChangedOrReplacedFileIsSeenAndAGoneOneIsNot)
{
    const std::string file = path("tune.svq");
    writefile(file, "as read");
    rememberscorefile(doc, file);
    EXPECT_FALSE(scorefilechangedondisk(doc, file));
    EXPECT_FALSE(scorefilechangedondisk(doc, path("other.svq"))) << "a file never remembered";

    // Written in place with a new time; replaced by another file of the same size and time.
    writefile(file, "rewritten");
    EXPECT_TRUE(scorefilechangedondisk(doc, file));
    rememberscorefile(doc, file);
    struct stat before {};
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

    // Another copy of this program, still running: its lock stays, and is named.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        for (;;) ::pause();
    }
    Tlockholder running = thisprocess();
    running.pid = other;
    writefile(lock, locktext(running));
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

} // namespace
