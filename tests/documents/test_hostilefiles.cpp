// Files made to hurt: random bytes, cut-off documents, a pipe, a folder, page
// numbers far past the score's pages, line ends inside names, a name that is
// not in the system's encoding. Each is refused or mended, quickly, by the
// opening the program and the drivers share.
#include "documenttest.h"
#include "documents/fonttable.h"
#include "documents/loadconversion.h"
#include "documents/scramble.h"
#include "documents/openscore.h"
#include "documents/recordformat.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/undo.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace sv;
using documenttest::fixture;
using documenttest::readfile;
using Clock = std::chrono::steady_clock;

constexpr auto onesecond = std::chrono::milliseconds(1000);

// Writes bytes under a name given as bytes (QFile would re-encode it).
void writebytes(const std::string &name, const std::string &data)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, data.data(), data.size()), ssize_t(data.size()));
    ::close(fd);
}

std::string randombytes(unsigned seed, size_t size)
{
    std::mt19937 random(seed);
    std::string s(size, '\0');
    for (char &c : s) c = char(random() & 0xFF);
    return s;
}

// Tokens a tagged document is made of, thrown together.
std::string randomtagged(unsigned seed)
{
    static const char *pieces[] = {"STAVE 1 /1", "[", "]", "Object 1 [", "typ=note;", "pagen 65535;", "nobj 250;",
                                   "sy -2147483648;", "x 32767;", "\"", "`", "`r", "\r\n", "FONT 0 of 0", "fname \"",
                                   "staves 10000;", "SCORE 1 of 1", "d 1/4;", "p 127;", " ", ";", "=Y"};
    std::mt19937 random(seed);
    std::string s = "SV#6C0400 data file\r\n";
    for (int i = 0; i < 400; ++i) s += pieces[random() % std::size(pieces)];
    return s;
}

// Runs a driver on arguments given as bytes; its exit code, or -1 when it
// did not end by itself within the time allowed.
int rundriver(const std::vector<std::string> &arguments, std::chrono::milliseconds allowed)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    const auto until = Clock::now() + allowed;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Should a reader wait on a pipe, a writer comes along after the time
// allowed and goes again, so that the wait ends and is seen to be too long.
class Pipewriter {
public:
    explicit Pipewriter(std::string name)
        : thread_([name = std::move(name)](std::stop_token stop) {
              struct stat st {};
              if (::lstat(name.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
              const auto at = Clock::now() + 2 * onesecond;
              while (!stop.stop_requested()) {
                  if (Clock::now() > at) {
                      const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                      if (fd >= 0) {
                          ::close(fd);
                          return;
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }

private:
    std::jthread thread_;
};

class Hostile : public documenttest::Cleanscore {
protected:
    void SetUp() override
    {
        Cleanscore::SetUp();
        initpresets();
        resetrecordformat();
        doc.journal.levels = 2147483647;
        installuihooks(&hooks);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        resetundo(doc);
        // Names outside the encoding are beyond the temporary folder's own clean-up.
        if (DIR *d = ::opendir(dir.path().toStdString().c_str())) {
            while (const dirent *e = ::readdir(d))
                if (e->d_name[0] != '.') ::unlink(path(e->d_name).c_str());
            ::closedir(d);
        }
        Cleanscore::TearDown();
    }
    std::string path(const std::string &name) const { return dir.path().toStdString() + "/" + name; }

    // Opened as the program opens it, within the time allowed.
    Tscoreopening open(const std::string &file)
    {
        resetscore(doc, session);
        resetscramble();
        resetfonttable();
        const Pipewriter writer(file);
        const auto start = Clock::now();
        const Tscoreopening result = readscorefile(doc, session, file, false);
        EXPECT_LT(Clock::now() - start, onesecond) << file;
        undoclose(doc.journal);
        return result;
    }

    // A one-stave record file whose font 1 is named name and used by a text.
    std::string recordfilewithfont(const std::string &file, const std::string &name)
    {
        resetscore(doc, session);
        resetfonttable();
        createstavezero(score);
        Tstaverecord &st = documenttest::recordstave(score);
        Tobjectrecord &text = st.objects[++st.nobj];
        initobjectkind(text, oktext);
        text.x = 40;
        text.y = 60;
        text.text.font = 1;
        text.text.text = "Ad\rag\nio";
        score.scorefonts[1].assigned = true;
        score.scorefonts[1].name = name;
        score.scorefonts[1].size = 12;
        uint8_t fonts = 0;
        compactfonts(score, fonts);
        const std::vector<uint8_t> bytes = buildlegacyscore(score, {.first = 0, .last = score.stavecount, .fontsinuse = fonts});
        writebytes(file, std::string(bytes.begin(), bytes.end()));
        return file;
    }

    svtest::Scriptedhooks hooks;
    QTemporaryDir dir;
};

TEST_F(Hostile, EachIsRefusedOrMendedWithinASecond)
{
    enum Outcome { refused, accepted, either };
    struct Case {
        std::string name;
        std::function<void(const std::string &)> make;
        Outcome outcome;
    };
    std::vector<Case> cases;
    const auto bytes = [](std::string data) { return [data](const std::string &file) { writebytes(file, data); }; };
    for (unsigned seed : {1u, 2u, 3u}) {
        cases.push_back({"random-" + std::to_string(seed) + ".svq", bytes(randombytes(seed, 64u << seed)), refused});
        cases.push_back({"tagged-" + std::to_string(seed) + ".svq", bytes(randomtagged(seed)), either});
    }
    // Records after a sound header and page record.
    const std::string record = readfile(fixture("record-three-staves-801.svq"));
    ASSERT_GE(record.size(), 44u);
    cases.push_back({"records.svq", bytes(record.substr(0, 44) + randombytes(7, 22 * 40)), either});
    // Documents cut off at a third, two thirds, and one byte short.
    for (const char *name : {"one-note-plain.svq", "oboe-missing-later-plain.svq", "record-three-staves-801.svq"}) {
        const std::string whole = readfile(fixture(name));
        for (size_t cut : {whole.size() / 3, 2 * whole.size() / 3, whole.size() - 1})
            cases.push_back({"cut-" + std::to_string(cut) + "-" + name, bytes(whole.substr(0, cut)), either});
    }
    cases.push_back({"pipe.svq", [](const std::string &file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, refused});
    cases.push_back({"folder.svq", [](const std::string &file) { ASSERT_EQ(::mkdir(file.c_str(), 0700), 0); }, refused});
    // A font name broken by a carriage return, as a writer that did not
    // escape it left it: the value ends with its line.
    std::string brokenfont = readfile(fixture("one-note-plain.svq"));
    const size_t font = brokenfont.find("Times New Roman");
    ASSERT_NE(font, std::string::npos);
    brokenfont.replace(font + 5, 1, "\r");
    cases.push_back({"font-with-cr.svq", bytes(brokenfont), either});
    cases.push_back({"pages.svq", bytes(readfile(fixture("pages-far-apart-last-65535-plain.svq"))), accepted});
    cases.push_back({"\xff\xfe not in the encoding.svq", bytes(readfile(fixture("one-note-plain.svq"))), accepted});
    cases.push_back({"record-font-with-cr.svq",
                     [this](const std::string &file) { recordfilewithfont(file, "Times\rNew\nRoman"); }, accepted});

    for (const Case &c : cases) {
        const std::string file = path(c.name);
        c.make(file);
        if (testing::Test::HasFatalFailure()) return;
        const Tscoreopening opened = open(file);
        if (c.outcome != either) EXPECT_EQ(opened.ok, c.outcome == accepted) << c.name;
        // Whatever was kept has no page past the staves that fill it.
        for (uint32_t s = 1; s <= score.stavecount; ++s)
            if (score.staves[s]) ASSERT_LE(score.staves[s]->pagen, s) << c.name << " stave " << s;
    }
}

TEST_F(Hostile, WhatIsNotAPlainFileIsRefusedForItsAttributes)
{
    ASSERT_EQ(::mkfifo(path("pipe.svq").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(path("folder.svq").c_str(), 0700), 0);
    for (const char *name : {"pipe.svq", "folder.svq"}) {
        hooks.messages.clear();
        const Tscoreopening opened = open(path(name));
        EXPECT_FALSE(opened.ok) << name;
        EXPECT_EQ(opened.classification, cfbadattributes) << name;
        ASSERT_EQ(hooks.messages.size(), 1u) << name;
        // The text of the check, then why.
        EXPECT_EQ(hooks.messages[0].text.rfind("File has wrong attributes: " + path(name) + "\r\rIt is ", 0), 0u)
            << hooks.messages[0].text;
    }
}

TEST_F(Hostile, PageNumbersPastTheScoresPagesAreBroughtBack)
{
    ASSERT_TRUE(open(fixture("pages-far-apart-last-65535-plain.svq")).ok);
    ASSERT_EQ(score.stavecount, 3);
    EXPECT_EQ(score.staves[1]->pagen, 1);
    EXPECT_EQ(score.staves[2]->pagen, 2);
    EXPECT_EQ(score.staves[3]->pagen, 3);

    // Staves of a system share their page; a page never falls back.
    resetscore(doc, session);
    createstavezero(score);
    const struct { uint16_t page; bool join; uint16_t mended; } staveset[] = {
        {4, true, 1}, {9, false, 1}, {9, false, 1}, {2, false, 1}, {12, true, 2}, {0, false, 2}, {13, false, 3},
    };
    for (const auto &s : staveset) {
        Tstaverecord &r = *appendstave(score);
        r.pagen = s.page;
        r.join = s.join;
    }
    EXPECT_TRUE(mendpagenumbers(score));
    for (uint32_t s = 1; s <= score.stavecount; ++s) EXPECT_EQ(score.staves[s]->pagen, staveset[s - 1].mended) << s;
    EXPECT_FALSE(mendpagenumbers(score)) << "a mended score needs nothing more";
}

TEST_F(Hostile, LineEndsInFontNamesAndTextsReadBack)
{
    const std::string name = "Times\rNew\nRoman";
    const std::string record = recordfilewithfont(path("record.svq"), name);
    ASSERT_TRUE(open(record).ok);
    ASSERT_EQ(score.scorefonts[1].name, name) << "the record format keeps the whole name";
    ASSERT_EQ(score.staves[1]->objects[1].text.text.view(), "Ad\rag\nio");

    // Saved and opened again: the same names and texts, and from the second
    // saving on (the first settles what opening mends) the same file.
    std::string saved;
    for (const char *file : {"first.svq", "second.svq", "third.svq"}) {
        const std::string text = writepreparedscoretext(score, file, Tsavescope::whole(score));
        writebytes(path(file), text);
        ASSERT_TRUE(open(path(file)).ok) << file;
        EXPECT_EQ(score.scorefonts[1].name, name) << file;
        const Tobjectrecord &o = score.staves[1]->objects[1];
        ASSERT_EQ(o.typ, okfulltext) << file;
        EXPECT_EQ(o.ftext.fstr.view(), "Ad\rag\nio") << file;
        const std::string score = text.substr(text.find("SCORE 1 of 1"));
        if (std::string(file) == "third.svq") EXPECT_EQ(score, saved);
        saved = score;
    }
}

TEST_F(Hostile, TheDriversStopOnThemToo)
{
    ASSERT_EQ(::mkfifo(path("pipe.svq").c_str(), 0600), 0);
    const std::string pages = fixture("pages-far-apart-last-65535-plain.svq");
    const std::string strange = path("\xff\xfe.svq");
    writebytes(strange, readfile(fixture("one-note-plain.svq")));
    const auto allowed = std::chrono::seconds(20);   // a program's start on a busy machine

    EXPECT_NE(rundriver({SV_SVDOC, "open", path("pipe.svq")}, allowed), -1) << "ended by itself";
    EXPECT_GT(rundriver({SV_SVDOC, "open", path("pipe.svq")}, allowed), 0) << "and refused it";
    EXPECT_EQ(rundriver({SV_SVDOC, "open", strange}, allowed), 0);
    EXPECT_EQ(rundriver({SV_SVPDF, pages, path("pages.pdf")}, allowed), 0);
    struct stat pdf {};
    ASSERT_EQ(::stat(path("pages.pdf").c_str(), &pdf), 0);
    EXPECT_LT(pdf.st_size, 1 << 20) << "three pages, not 65535";
    EXPECT_EQ(rundriver({SV_SVRENDER, pages, path("page3.png"), "--page", "3"}, allowed), 0);
    EXPECT_EQ(rundriver({SV_SVRENDER, pages, path("page4.png"), "--page", "4"}, allowed), 2) << "no page 4";
    EXPECT_EQ(rundriver({SV_SVRENDER, strange, path("\xfe\xff.png")}, allowed), 0);
    EXPECT_EQ(::access(path("\xfe\xff.png").c_str(), F_OK), 0) << "written under the name given";
}

} // namespace
