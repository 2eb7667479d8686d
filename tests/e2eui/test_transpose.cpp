// The real program on a virtual display: Tools > Transpose/change clef moves the
// whole score up a semitone from the Transposing dialog, and the saved
// file holds the new key signatures and notes.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {
using Transpose = svtest::Scoretest;
} // namespace

namespace {

// Key codes and note positions of the score, stave by stave.
std::vector<int> keysandnotes(const sv::Tscore &score)
{
    std::vector<int> v;
    for (int s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= score.staves[s]->nobj; ++k) {
            const sv::Tobjectrecord &o = score.staves[s]->objects[k];
            if (o.typ == sv::okkeysig) v.push_back(100 + o.keysig.ks);
            if (o.typ == sv::oknote) v.push_back(o.note.p);
        }
    return v;
}

TEST_F(Transpose, TheWholeScoreGoesUpASemitoneFromTheMenu)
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
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const std::vector<int> before = keysandnotes(doc.score);
    ASSERT_EQ(before[0], 100) << "the first stave starts in C";

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();

    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    // Tools' T opens the TAB tools first; Escape leaves them for the next T.
    ASSERT_TRUE(presskeys(d, {"alt+t", "t", "Escape", "t", "Return"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Transposing$"))) << "no Transposing dialog";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Transposing$")));
    // The whole score is the first run's extent; one semitone up, then Do it!
    ASSERT_TRUE(presskeys(d, {"alt+w", "alt+s", "Up", "alt+d"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+o")})) << "no confirmation";
    ASSERT_TRUE(waitforwindow(d, modified)) << "Do it! changed nothing";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const std::vector<int> after = keysandnotes(doc.score);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], 100 - 5) << "C major became D flat major";
    // In C major every note moved one position up.
    for (size_t i = 1; i < before.size() && before[i] < 50; ++i) EXPECT_EQ(after[i], before[i] + 1) << i;
}

// The first page of the score drawn by the render driver with only the
// objects of these kinds on it.
QImage drawnwith(sv::Tdocument &doc, sv::Tsession &session, const QString &file,
                 std::initializer_list<uint8_t> kinds, const QString &name)
{
    if (!svtool::openscore(doc, session, file.toStdString())) return {};
    sv::Tscore &score = doc.score;
    for (int s = 1; s <= score.stavecount; ++s)
        for (int k = 1; k <= score.staves[s]->nobj; ++k)
            if (std::find(kinds.begin(), kinds.end(), score.staves[s]->objects[k].typ) == kinds.end())
                score.staves[s]->objects[k].typ = sv::oknothing;
    const QString saved = name + QStringLiteral(".svq"), png = name + QStringLiteral(".png");
    sv::writepreparedscorefile(score, saved.toStdString(), sv::Tsavescope::whole(score));
    if (QProcess::execute(QStringLiteral(SV_SVRENDER), {saved, png}) != 0) return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// Pixels inked both by the key signatures and the time signatures, and by
// the time signatures and the notes, on the page drawn from the score.
std::pair<int, int> sharedink(sv::Tdocument &doc, sv::Tsession &session, const QString &file, const QString &folder)
{
    const QImage lines = drawnwith(doc, session, file, {}, folder + QStringLiteral("/lines")),
                 keys = drawnwith(doc, session, file, {sv::okkeysig}, folder + QStringLiteral("/keys")),
                 times = drawnwith(doc, session, file, {sv::oktimesig}, folder + QStringLiteral("/times")),
                 notes = drawnwith(doc, session, file, {sv::oknote}, folder + QStringLiteral("/notes"));
    if (lines.isNull() || keys.size() != lines.size() || times.size() != lines.size() || notes.size() != lines.size())
        return {-1, -1};
    const auto ink = [&](const QImage &a, int x, int y) {
        return qGray(a.pixel(x, y)) < 128 && qGray(lines.pixel(x, y)) >= 128;
    };
    int keytime = 0, timenote = 0;
    for (int y = 0; y < lines.height(); ++y)
        for (int x = 0; x < lines.width(); ++x) {
            keytime += ink(keys, x, y) && ink(times, x, y);
            timenote += ink(times, x, y) && ink(notes, x, y);
        }
    return {keytime, timenote};
}

// G major a tone up from the menu: the three sharps of A major keep clear of
// the time signature, and so do the first notes, also after a neaten.
TEST_F(Transpose, GMajorAToneUpKeepsTheSignaturesAndTheNotesApart)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull());
    QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_EQ(doc.score.staves[1]->objects[2].typ, sv::okkeysig);
    ASSERT_EQ(doc.score.staves[1]->objects[2].keysig.ks, 1) << "the example is in G major";
    EXPECT_EQ(sharedink(doc, session, score, home.path()), std::make_pair(0, 0)) << "apart before";

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    const QString window = QStringLiteral("^Scorevane - ");
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"alt+t", "t", "Escape", "t", "Return"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Transposing$"))) << "no Transposing dialog";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Transposing$")));
    ASSERT_TRUE(presskeys(d, {"alt+w", "alt+s", "Up", "Up", "alt+d"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("alt+o")})) << "no confirmation";
    ASSERT_TRUE(waitforwindow(d, modified)) << "Do it! changed nothing";
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(doc.score.staves[1]->objects[2].keysig.ks, 3) << "A major";
    EXPECT_EQ(sharedink(doc, session, score, home.path()), std::make_pair(0, 0)) << "(key and time, time and notes) transposed";

    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"F6"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("."), {QStringLiteral("Return")})) << "no neaten dialog";
    ASSERT_TRUE(waitforwindow(d, modified)) << "the neaten changed nothing";
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved)) << "Ctrl+S saved nothing";
    EXPECT_EQ(sharedink(doc, session, score, home.path()), std::make_pair(0, 0)) << "(key and time, time and notes) neatened";
}

} // namespace
