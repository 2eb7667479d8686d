// The real program on a virtual display: Neaten whole score from its Tools
// menu shortcut keeps the music of every stave and respaces it as the
// neatening routine itself does, object by object.
#include "../support/keyclearance.h"
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "layout/neatenrange.h"
#include "model/common.h"
#include "model/undo.h"
#include "services/programstate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {
using Neatencheck = svtest::Scoretest;
} // namespace

namespace {

// The notes and rests of each stave in time order: position, length, dots
// and whether a rest; x is left out, which is what neatening changes.
using Tmusic = std::vector<std::vector<std::tuple<int, int, int, bool>>>;

Tmusic musicofstaves(const sv::Tscore &score)
{
    Tmusic music;
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        const sv::Tstaverecord &r = *score.staves[s];
        std::vector<std::pair<int, std::tuple<int, int, int, bool>>> notes;
        for (int i = 1; i <= r.nobj; ++i) {
            const sv::Tobjectrecord &o = r.objects[i];
            if (o.typ == sv::oknote) notes.push_back({o.x, {o.note.p, o.note.d, o.note.dots, o.note.rest}});
        }
        std::stable_sort(notes.begin(), notes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        music.emplace_back();
        for (const auto &n : notes) music.back().push_back(n.second);
    }
    return music;
}

std::vector<int> xsofstaves(const sv::Tscore &score)
{
    std::vector<int> xs;
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        for (int i = 1; i <= score.staves[s]->nobj; ++i) xs.push_back(score.staves[s]->objects[i].x);
    return xs;
}

TEST_F(Neatencheck, NeatenWholeScoreKeepsTheMusicOfEveryStave)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString score = home.path() + QStringLiteral("/tune.SVQ");
    const QImage page = minuetpage(home.path(), score);
    ASSERT_FALSE(page.isNull()) << "the example was not copied or not drawn";
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    const Tmusic before = musicofstaves(doc.score);
    const std::vector<int> xsbefore = xsofstaves(doc.score);
    ASSERT_GT(before.size(), 1u);
    // What the command must give: the score neatened whole by the routine
    // the command runs, with the window's defaults.
    sv::undoopen(doc.journal);
    ASSERT_TRUE(sv::neatenstaves(doc, session, 1, doc.score.stavecount, false, false, sv::neatenfactor));
    const std::vector<int> xsexpected = xsofstaves(doc.score);
    sv::undoclose(doc.journal);
    ASSERT_NE(xsexpected, xsbefore) << "the routine changed nothing";

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();

    const QString window = QStringLiteral("^Scorevane - ");
    const QString modified = QStringLiteral("^Scorevane - .*tune\\.SVQ \\(modified\\)\\]$");
    const QString saved = QStringLiteral("^Scorevane - .*tune\\.SVQ\\]$");
    // Neaten whole score: the once-only warning, then the neatened score.
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+F6"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")})) << "no warning first";
    ASSERT_TRUE(waitforwindow(d, modified)) << "neatening changed nothing";
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, saved));

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    EXPECT_EQ(musicofstaves(doc.score), before) << "the notes of every stave in time order";
    EXPECT_EQ(xsofstaves(doc.score), xsexpected) << "the music was not respaced as neatening spaces it";
}

// The hymn's last system restates its key just after its own signature
// and changes key just after a barline, on both staves. Neaten whole score
// in the program leaves each of those keys clear of its neighbours.
TEST_F(Neatencheck, NeatenedKeyChangesStandClearOfTheSignatureBarlineAndNote)
{
    QTemporaryDir home;
    QString score;
    QImage page;
    ASSERT_TRUE(fixtureinhome(home, QStringLiteral("hymn-key-restated-after-a-systems-own-plain.svq"),
                              QStringLiteral("hymn.SVQ"), score, page));
    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_EQ(doc.score.stavecount, 8);

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page, false), QString());
    const QString &d = editor.display.display();
    const QString window = QStringLiteral("^Scorevane - ");
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+F6"}));
    ASSERT_TRUE(answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")})) << "no warning first";
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*hymn\\.SVQ \\(modified\\)\\]$"))) << "neatening changed nothing";
    ASSERT_TRUE(focuswindow(d, window));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*hymn\\.SVQ\\]$")));

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_EQ(doc.score.stavecount, 8);
    int keys = 0;
    for (uint16_t s = 7; s <= 8; ++s)
        for (int k = 1; k <= doc.score.staves[s]->nobj; ++k) keys += doc.score.staves[s]->objects[k].typ == sv::okkeysig;
    EXPECT_EQ(keys, 6) << "the last system's key signatures";
    for (const std::string &fault : svtest::keysnotclear(doc.score, 7, 8)) ADD_FAILURE() << fault;
}

} // namespace
