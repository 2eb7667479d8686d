// The real program on a virtual display: the play window of a song in 6/8
// with a repeat and first- and second-time bars. Save MIDI writes what
// File > Export > MIDI writes (the repeat played, one ending each time),
// and neither showing the window, saving nor playing marks the score
// modified.
#include "e2esupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace {

using Tmidinotes = std::vector<std::pair<long, int>>;

// The (tick, key) of every note a MIDI file plays, in time order.
Tmidinotes notesinfile(const QString &midi)
{
    Tmidinotes notes;
    for (const Tstruck &n : struckkeys(midi)) notes.emplace_back(n.tick, n.key);
    std::sort(notes.begin(), notes.end());
    return notes;
}

TEST(Playwindow, SaveMidiPlaysTheRepeatAndOneEndingAndNothingMarksTheScore)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // E F G Ab Bb C, then Bb Ab the first time and G the second.
    const QString abc = home.path() + QStringLiteral("/song.abc"), score = home.path() + QStringLiteral("/song.SVQ");
    QFile f(abc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("X:1\nT:Song\nM:6/8\nL:1/8\nK:Eb\n|: E2F G2A | B3 c3 |1 B3 A3 :|2 G6 |]\n");
    f.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVABC), {abc, score}), 0);
    const QString exported = home.path() + QStringLiteral("/export.mid");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVMIDI), {score, exported}), 0);
    const Tmidinotes whole = notesinfile(exported);
    std::vector<int> keys;
    for (const auto &n : whole) keys.push_back(n.second);
    ASSERT_EQ(keys, (std::vector<int>{63, 65, 67, 68, 70, 72, 70, 68, 63, 65, 67, 68, 70, 72, 67}))
        << "the export plays the repeat and one ending each time";

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score), QString());
    const QString &d = editor.display.display();
    const QString unmodified = QStringLiteral("^Scorevane - .*song\\.SVQ\\]$");
    ASSERT_TRUE(waitfortitle(d, unmodified));
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"F2"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Play$"))) << "F2 shows no play window";
    QThread::msleep(1000);
    EXPECT_TRUE(waitfortitle(d, unmodified, 2000)) << "showing the play window changed the score: "
                                                   << frametitle(d).toStdString();

    // Whole piece, Save MIDI, the file's name typed into the save dialog.
    const QString saved = home.path() + QStringLiteral("/saved.MID");
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Play$")));
    // Alt+M takes the focus to the button; Space presses it.
    ASSERT_TRUE(presskeys(d, {"alt+w", "alt+m", "space"}));
    QString dialog;
    ASSERT_TRUE(waitfor([&] { return !(dialog = findbox(d, QStringLiteral("^Save MIDI$"))).isEmpty(); }))
        << "no save dialog";
    ASSERT_TRUE(focuswindowid(d, dialog));
    ASSERT_TRUE(presskeys(d, {"ctrl+a"}));
    ASSERT_TRUE(typetext(d, saved));
    ASSERT_TRUE(presskeys(d, {"Return"}));
    ASSERT_TRUE(waitforfile(saved)) << "Save MIDI wrote nothing";
    QThread::msleep(500);
    EXPECT_EQ(notesinfile(saved), whole) << "Save MIDI plays other notes than the export";
    EXPECT_TRUE(waitfortitle(d, unmodified, 2000)) << "saving MIDI changed the score";

    // Whole piece, then Play (F2 in the play window): however the sound
    // comes out, the score stays as it was. A machine without a sound
    // output says so in a box; one with sound plays the four bars.
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Play$")));
    ASSERT_TRUE(presskeys(d, {"alt+w", "F2"}));
    QString box;
    const bool said = waitfor([&] { return !(box = findbox(d, QStringLiteral("^Scorevane$"))).isEmpty(); }, 8000);
    if (said) ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")}));
    EXPECT_TRUE(waitfortitle(d, unmodified, 2000)) << "playing changed the score: " << frametitle(d).toStdString();
}

} // namespace
