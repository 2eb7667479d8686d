// The real program on a virtual display: Stave > Transpose... moves the
// whole score up a semitone from the Transposing dialog, and the saved
// file holds the new key signatures and notes.
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// Key codes and note positions of the score, stave by stave.
std::vector<int> keysandnotes()
{
    std::vector<int> v;
    for (int s = 1; s <= sv::stavecount; ++s)
        for (int k = 1; k <= sv::staves[s]->nobj; ++k) {
            const sv::Tobjectrecord &o = sv::staves[s]->objects[k];
            if (o.typ == sv::okkeysig) v.push_back(100 + o.keysig.ks);
            if (o.typ == sv::oknote) v.push_back(o.note.p);
        }
    return v;
}

TEST(Transpose, TheWholeScoreGoesUpASemitoneFromTheMenu)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_FALSE(pastfirstruns(home.path()).empty());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_FIXTURES "/keys-and-accidentals-two-staves-plain.svq"), score));
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    const QString reference = home.path() + QStringLiteral("/page1.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}), 0);
    const QImage page = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(svtool::openscore(score.toStdString()));
    const std::vector<int> before = keysandnotes();
    ASSERT_EQ(before[0], 100) << "the first stave starts in C";

    Scoresession session;
    ASSERT_EQ(session.start(home.path(), score, page, false), QString());
    const QString &d = session.display.display();

    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    // Two items share the T: the first is Transpose.
    ASSERT_TRUE(presskeys(d, {"alt+s", "t", "Return"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Transposing$"))) << "no Transposing dialog";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Transposing$")));
    // The whole score is the first run's extent; one semitone up, then Do it!
    ASSERT_TRUE(presskeys(d, {"alt+w", "alt+s", "Up", "alt+d"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+o")})) << "no confirmation";
    ASSERT_TRUE(waitforwindow(d, modified)) << "Do it! changed nothing";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";

    ASSERT_TRUE(svtool::openscore(score.toStdString()));
    const std::vector<int> after = keysandnotes();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], 100 - 5) << "C major became D flat major";
    // In C major every note moved one position up.
    for (size_t i = 1; i < before.size() && before[i] < 50; ++i) EXPECT_EQ(after[i], before[i] + 1) << i;
}

} // namespace
