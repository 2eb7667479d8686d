// The real program, twice, on one score: each copy on a display of its own
// (so each has its own keyboard) types a note of its own on the round's
// stave and both press Ctrl+S within a few milliseconds, for twenty rounds.
// Every round each copy's save either put its note in the file, beside all
// that was saved before, or asked before replacing what the other copy had
// just saved; never both saved and one lost.
#include "e2esupport.h"

#include "documents/scorefilestate.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <utility>
#include <vector>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

const QString copywindow = QStringLiteral("^Scorevane - ");
const QString question = QStringLiteral("^Scorevane$");
const QString closingbox = QStringLiteral("^Scorevane Closing Score$");
const QString savename = QStringLiteral("^Scorevane file save$");

// One copy of the program with a home and a display of its own. Its note is
// told apart in the file by its place on the stave counted within the
// octave: a typed C stands at 1, a typed G at 5. The stave its cursor is on.
struct Copy {
    const char *name;
    QString key;
    int place;
    int stave = 1;
    QTemporaryDir home;
    Virtualdisplay display;
    QProcess program;
    Copy(const char *n, const char *k, int p) : name(n), key(QString::fromLatin1(k)), place(p) {}
    ~Copy() { stopprogram(program); }
    const QString &d() const { return display.display(); }
};

// The places within the octave of each stave's notes, as the document
// driver reads the file; nothing when it could not.
using Tstavenotes = std::map<int, std::vector<int>>;
std::optional<Tstavenotes> notesofstaves(const QString &score)
{
    QProcess dump;
    dump.start(QStringLiteral(SV_SVDOC), {QStringLiteral("dump"), score});
    if (!dump.waitForFinished(30000) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) return {};
    // "stave S object N typ note", "stave S object N p P"
    std::map<std::pair<int, int>, QByteArray> kind, place;
    for (const QByteArray &line : dump.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 6 || f[0] != "stave" || f[2] != "object") continue;
        const std::pair<int, int> object{f[1].toInt(), f[3].toInt()};
        if (f[4] == "typ") kind[object] = f[5];
        if (f[4] == "p") place[object] = f[5];
    }
    Tstavenotes notes;
    for (const auto &[object, k] : kind)
        if (k == "note") notes[object.first].push_back(((place[object].toInt() % 7) + 7) % 7);
    return notes;
}

// The copy's window names the score, saved.
bool showssaved(const QString &d) { return frametitle(d).endsWith(QStringLiteral("/tune.svq]")); }

// At the start of the round's stave, which holds no note yet.
bool typenote(Copy &c, int stave)
{
    QStringList keys;
    for (; c.stave < stave; ++c.stave) keys << QStringLiteral("Next");
    keys << QStringLiteral("Home") << c.key << QStringLiteral("space") << QStringLiteral("Return");
    // Quicker than a typist: the keys only move the cursor and enter one note.
    return focuswindow(c.d(), copywindow) &&
           xdotool(c.d(), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys) &&
           waitfortitle(c.d(), QStringLiteral("tune\\.svq \\(modified\\)\\]$"), 30000);
}

// An xdotool on each display, started and connected before it is needed,
// then handed Ctrl+S in both at once. The milliseconds from handing over to
// the end of both bound how far apart the two presses were; -1 when a press
// failed.
class Pressestogether {
public:
    explicit Pressestogether(const std::vector<const Copy *> &copies)
    {
        for (const Copy *c : copies) {
            auto tool = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), c->d());
            tool->setProcessEnvironment(env);
            tool->start(QStringLiteral("xdotool"), {QStringLiteral("-")});
            ok_ = tool->waitForStarted(10000) && ok_;
            tools_.push_back(std::move(tool));
        }
    }
    ~Pressestogether()
    {
        for (auto &tool : tools_) stopprogram(*tool);
    }
    qint64 press()
    {
        if (!ok_) return -1;
        QElapsedTimer t;
        t.start();
        for (auto &tool : tools_) tool->write("key ctrl+s\n");
        for (auto &tool : tools_) tool->waitForBytesWritten(10000);
        for (auto &tool : tools_) tool->closeWriteChannel();
        bool pressed = true;
        for (auto &tool : tools_)
            pressed = tool->waitForFinished(10000) && tool->exitStatus() == QProcess::NormalExit &&
                      tool->exitCode() == 0 && pressed;
        return pressed ? t.elapsed() : -1;
    }

private:
    std::vector<std::unique_ptr<QProcess>> tools_;
    bool ok_ = true;
};

enum class Outcome { pending, saved, asked };

Outcome outcomeof(const Copy &c)
{
    if (!findbox(c.d(), question).isEmpty()) return Outcome::asked;
    return showssaved(c.d()) ? Outcome::saved : Outcome::pending;
}

// The keys pressed in the box until it goes: a box may be shown again as a
// new window just after it first appears, and the window that had the
// keyboard may take it back while the box comes up; the keys only answer
// the box, so pressing them again is safe. Whether a box was answered.
bool answersettled(const QString &d, const QStringList &keys)
{
    bool answered = false;
    QString box, previous;
    waitfor(
        [&] {
            previous = box;
            box = findbox(d, question);
            if (box.isEmpty()) return answered;
            if (box != previous) return false;
            answered = focuswindowid(d, box) && presskeys(d, keys);
            waitfor([&] { return findbox(d, question) != box; }, 2000, 100);
            return false;
        },
        60000, 300);
    return answered && findbox(d, question).isEmpty();
}

long lockholder(const QString &lock)
{
    QFile f(lock);
    sv::Tlockholder h;
    return f.open(QIODevice::ReadOnly) && sv::parselocktext(f.readAll().toStdString(), h) ? h.pid : 0L;
}

// The asked copy declines to save over the other's work and reads the
// score again (Close, No, the file from the history list), so that both
// copies hold the file as it is; the copy without the lock is told again
// that the score is open. What went wrong, or empty.
QString readagain(Copy &c, const QString &lock)
{
    c.stave = 1;
    const QString &d = c.d();
    // A copy that held the lock takes it again when it opens the score.
    const bool held = lockholder(lock) == long(c.program.processId());
    // No: the question leads to Save As, whose dialog is dismissed.
    if (!answersettled(d, {QStringLiteral("alt+n")})) return QStringLiteral("the question was not answered");
    if (!waitforwindow(d, savename, 30000))
        return QStringLiteral("No did not lead to Save As: the box was not the question");
    if (!focuswindow(d, savename) || !presskeys(d, {QStringLiteral("Escape")}) ||
        !waitfor([&] { return !windowshown(d, savename); }))
        return QStringLiteral("the Save As dialog did not go");
    if (!waitfortitle(d, QStringLiteral("tune\\.svq \\(modified\\)\\]$"), 10000))
        return QStringLiteral("the declined save lost the modified mark");
    if (!focuswindow(d, copywindow) || !presskeys(d, {QStringLiteral("ctrl+F4")}) ||
        !answerbox(d, closingbox, {QStringLiteral("alt+n")}))
        return QStringLiteral("Close did not ask about the unsaved note");
    // The frame names no score once the window has gone.
    if (!waitfortitle(d, QStringLiteral("^Scorevane$"), 30000)) return QStringLiteral("the score window did not close");
    if (lockholder(lock) == long(c.program.processId())) return QStringLiteral("the closed score kept its lock");
    if (!focusframe(d) || !presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("1")}) ||
        !waitfor([&] { return showssaved(d); }, 30000, 100))
        return QStringLiteral("the score did not open again from the history list");
    // The title names the score as its window opens, before the score is
    // read, and keys pressed before then are dropped: the next note would
    // land on an earlier stave. The score has been read once its copy holds
    // the lock again, or has been told that the other copy holds it.
    if (held && !waitfor([&] { return lockholder(lock) == long(c.program.processId()); }, 30000, 100))
        return QStringLiteral("the copy that held the lock did not take it again");
    if (!held && !answersettled(d, {QStringLiteral("Return")}))
        return QStringLiteral("the copy without the lock was not told the score is open");
    return {};
}

TEST(Savestogether, EveryRoundEachCopysNoteIsSavedOrThatCopyIsAsked)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString score = folder.path() + QStringLiteral("/tune.svq");
    const QString lock = folder.path() + QStringLiteral("/.tune.svq.lock");
    ASSERT_TRUE(copyfixture(QStringLiteral("twenty-four-staves-of-a-clef-plain.svq"), score));
    Copy a("A", "c", 1), b("B", "g", 5);
    for (Copy *c : {&a, &b}) {
        ASSERT_FALSE(c->d().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(pastfirstruns(c->home.path()).empty());
    }
    ASSERT_TRUE(startprogram(a.program, a.d(), a.home.path(), score));
    ASSERT_TRUE(waitfor([&] { return showssaved(a.d()); }, 60000, 200)) << "the first copy did not open the score";
    ASSERT_TRUE(waitfor([&] { return lockholder(lock) == long(a.program.processId()); }, 10000));
    ASSERT_TRUE(startprogram(b.program, b.d(), b.home.path(), score));
    ASSERT_TRUE(answersettled(b.d(), {QStringLiteral("Return")})) << "the second copy was not told the score is open";
    ASSERT_TRUE(waitfor([&] { return showssaved(b.d()); }, 60000, 200));

    std::optional<Tstavenotes> before = notesofstaves(score);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->empty());
    qint64 widest = 0;
    QString story;
    int lost = 0, together = 0;
    // A round whose presses may have been further apart (a busy machine)
    // still checks the saves, but does not count: twenty must be within 50 ms.
    for (int round = 1; together < 20 && round <= 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Pressestogether presses({&a, &b});
        ASSERT_TRUE(typenote(a, round)) << "A's note did not mark its score modified";
        ASSERT_TRUE(typenote(b, round)) << "B's note did not mark its score modified";
        ASSERT_TRUE(focuswindow(a.d(), copywindow) && focuswindow(b.d(), copywindow));
        const qint64 apart = presses.press();
        ASSERT_GE(apart, 0) << "xdotool failed";
        if (apart <= 50) {
            ++together;
            widest = std::max(widest, apart);
        }

        std::array<Outcome, 2> outcome{Outcome::pending, Outcome::pending};
        const std::array<Copy *, 2> copies{&a, &b};
        ASSERT_TRUE(waitfor(
            [&] {
                for (size_t i = 0; i < 2; ++i)
                    if (outcome[i] == Outcome::pending) outcome[i] = outcomeof(*copies[i]);
                return outcome[0] != Outcome::pending && outcome[1] != Outcome::pending;
            },
            30000, 50))
            << "a copy neither saved nor asked";
        std::optional<Tstavenotes> after = notesofstaves(score);
        ASSERT_TRUE(after) << "the saved file does not read";
        // The round's stave holds the note of the copy that saved.
        const std::vector<int> onstave = (*after)[round];
        after->erase(round);
        EXPECT_EQ(*after, *before) << "notes saved in earlier rounds are gone";
        for (size_t i = 0; i < 2; ++i) {
            const Copy &c = *copies[i];
            if (outcome[i] == Outcome::saved && onstave != std::vector<int>{c.place}) {
                ++lost;
                ADD_FAILURE() << c.name << " saved without a question and its note is not in the file";
            }
            story += QString::fromLatin1(c.name) + (outcome[i] == Outcome::saved ? QStringLiteral(" saved") : QStringLiteral(" asked")) +
                     (i == 0 ? QStringLiteral(", ") : QStringLiteral("; "));
        }
        EXPECT_NE(outcome[0] == Outcome::asked, outcome[1] == Outcome::asked) << "exactly one copy is asked";
        for (size_t i = 0; i < 2; ++i)
            if (outcome[i] == Outcome::asked) ASSERT_EQ(readagain(*copies[i], lock).toStdString(), "") << copies[i]->name;
        before = notesofstaves(score);
        ASSERT_TRUE(before);
    }
    EXPECT_EQ(together, 20) << "too few rounds had both presses within 50 ms";
    std::printf("%d rounds with the presses at most %lld ms apart; %d notes lost: %s\n", together,
                static_cast<long long>(widest), lost, story.toUtf8().constData());
}

} // namespace
