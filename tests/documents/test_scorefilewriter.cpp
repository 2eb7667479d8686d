// The one writer of score files: a save of a known file never replaces one
// that changed behind it, and two saves of one file at once are one after
// the other, the second refused when the first changed what it read; a
// save killed part way leaves nothing of its own.
#include "documenttest.h"
#include "documents/scorefilestate.h"
#include "documents/scorefilewriter.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace sv;
using documenttest::readfile;
using documenttest::writefile;

// What another program does: a new file renamed over the name.
void replacebehind(const std::string &path, const std::string &text)
{
    writefile(path + ".theirs", text);
    ASSERT_EQ(std::rename((path + ".theirs").c_str(), path.c_str()), 0);
}

int guardedsave(const std::string &path, const std::string &text, Tfileguard *guard,
         const std::function<void()> &whilewriting = {})
{
    return writescorefileinplace(
        path,
        [&](const std::function<bool(std::string_view)> &put) {
            if (!put(std::string_view(text).substr(0, text.size() / 2))) return false;
            if (whilewriting) whilewriting();
            return put(std::string_view(text).substr(text.size() / 2));
        },
        guard);
}

// Whether this process waits for a lock (the kernel's table marks waiters "->").
bool alockiswaitedfor()
{
    std::istringstream locks(readfile("/proc/locks"));
    const std::string me = " " + std::to_string(::getpid()) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(me) != std::string::npos) return true;
    return false;
}

// Runs the write in a child process, which it kills part way by calling
// the function it is given.
void killedwhilewriting(const std::function<void(const std::function<void()> &)> &write)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        write([] { ::raise(SIGKILL); });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the write was not killed part way";
}

class Scorefilewriter : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string file;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("tune.svq").toStdString();
        writefile(file, "as read");
    }
    // The files in the folder: the score alone, no work file left.
    QStringList left() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// The other copy's save (or another program's) lands while this one writes
// its work file: this one is refused, theirs stays.
TEST_F(Scorefilewriter, AFileReplacedWhileTheSaveWritesIsNotReplaced)
{
    Tfileguard guard;
    guard.expected = filestamp(file);
    EXPECT_EQ(guardedsave(file, "mine, longer than theirs", &guard, [&] { replacebehind(file, "theirs"); }),
              savechangedbehind);
    EXPECT_TRUE(guard.changed);
    EXPECT_EQ(readfile(file), "theirs");
    EXPECT_EQ(left(), QStringList{"tune.svq"});

    // Without a file to keep (a name chosen and agreed to), it is written, and stamped as written.
    Tfileguard chosen;
    EXPECT_EQ(guardedsave(file, "mine", &chosen), 0);
    EXPECT_FALSE(chosen.changed);
    EXPECT_EQ(readfile(file), "mine");
    EXPECT_EQ(chosen.written, filestamp(file));
    // A file that went while the save wrote loses nothing.
    Tfileguard gone;
    gone.expected = filestamp(file);
    EXPECT_EQ(guardedsave(file, "again", &gone, [&] { std::remove(file.c_str()); }), 0);
    EXPECT_EQ(readfile(file), "again");
}

// Copy A has checked the file and is about to put its own in place when
// copy B's save comes to the same point: B waits for A's turn to end, then
// finds the file changed and is refused. Without the turn B would check
// the file A has not yet replaced, put its own in place, and lose it under A's.
TEST_F(Scorefilewriter, TwoSavesAtOnceTakeTurnsAndTheSecondIsRefused)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        writefile(file, "as read " + std::to_string(round));
        const Tfilestamp read = filestamp(file);
        Tfileguard a, b;
        a.expected = b.expected = read;
        std::future<int> second;
        a.beforereplace = [&] {
            second = std::async(std::launch::async, [&] { return guardedsave(file, "B's notes", &b); });
            // Until B waits for the turn, or has gone through without it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!alockiswaitedfor() && second.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
                   std::chrono::steady_clock::now() < deadline) {
            }
        };
        EXPECT_EQ(guardedsave(file, "A's notes", &a), 0);
        const int bresult = second.get();
        EXPECT_EQ(bresult, savechangedbehind);
        EXPECT_TRUE(b.changed);
        EXPECT_EQ(readfile(file), "A's notes");
        EXPECT_EQ(left(), QStringList{"tune.svq"});
    }
}

// A save killed while it writes (the program stopped, the power gone with
// the data in the folder) leaves the file as it was and nothing of its own
// beside it: no work file for the user to find or for a later save to sweep.
TEST_F(Scorefilewriter, ASaveKilledWhileItWritesLeavesNothingBesideTheFile)
{
    const struct {
        const char *what;
        bool there;
        const char *secondname; // a hard link: the file is written over in place
    } cases[] = {{"a new file", false, nullptr}, {"over the file", true, nullptr},
                 {"over a file of two names", true, "same tune.svq"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : left()) QFile::remove(dir.filePath(name));
        QStringList before;
        if (c.there) {
            writefile(file, "as read");
            before << QStringLiteral("tune.svq");
        }
        if (c.secondname) {
            ASSERT_EQ(::link(file.c_str(), dir.filePath(QString::fromLatin1(c.secondname)).toStdString().c_str()), 0);
            before.prepend(QString::fromLatin1(c.secondname));
        }
        killedwhilewriting([&](const std::function<void()> &kill) {
            writescorefileinplace(file, [&](const std::function<bool(std::string_view)> &put) {
                put(std::string(100000, 'x'));
                kill();
                return put("never");
            });
        });
        EXPECT_EQ(left().join(QLatin1Char('|')).toStdString(), before.join(QLatin1Char('|')).toStdString());
        if (c.there) EXPECT_EQ(readfile(file), "as read");
    }
}

// Exports go through the whole-file writer: one killed while it writes
// leaves the file as it was and nothing of its own beside it, also when
// the writer opens the work file by name (the PDF printer does).
TEST_F(Scorefilewriter, AnExportKilledWhileItWritesLeavesNothingBesideTheFile)
{
    const std::string exported = dir.filePath("tune.pdf").toStdString();
    const auto bypath = [](platform::Wholefile &out, const std::string &bytes) {
        QFile named(QString::fromStdString(out.workpath()));
        return named.open(QIODevice::WriteOnly) && named.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    };
    const auto bydescriptor = [](platform::Wholefile &out, const std::string &bytes) { return out.write(bytes); };
    const struct {
        const char *what;
        bool there;
        std::function<bool(platform::Wholefile &, const std::string &)> put;
    } cases[] = {{"a new file", false, bydescriptor},
                 {"over the file", true, bydescriptor},
                 {"over the file, by the work file's name", true, bypath}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(exported));
        QStringList before{"tune.svq"};
        if (c.there) {
            writefile(exported, "exported before");
            before.prepend("tune.pdf");
        }
        killedwhilewriting([&](const std::function<void()> &kill) {
            platform::Wholefile out(exported);
            c.put(out, std::string(1 << 20, 'x'));
            kill();
            out.commit();
        });
        EXPECT_EQ(left().join(QLatin1Char('|')).toStdString(), before.join(QLatin1Char('|')).toStdString());
        if (c.there) EXPECT_EQ(readfile(exported), "exported before");

        // Not killed, the bytes are the file's, and only the file is left.
        platform::Wholefile out(exported);
        ASSERT_TRUE(c.put(out, "exported now"));
        EXPECT_TRUE(out.commit()) << out.error();
        EXPECT_EQ(readfile(exported), "exported now");
        EXPECT_EQ(left().join(QLatin1Char('|')).toStdString(), "tune.pdf|tune.svq");
    }
}

} // namespace
