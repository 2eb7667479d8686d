// The real program on a virtual display: Tools > Other > Choir to piano reduction
// on a choir whose staves have different clefs. The piano staves sound every
// pitch the choir sings, at its time, and the lower piano stave has a clef.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"
#include "model/extents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <utility>

namespace {
using Pianoreduction = svtest::Scoretest;
} // namespace

namespace {

using Tnotes = std::set<std::pair<long, int>>;

// The (time, key) of every note the MIDI file the driver makes of the score
// plays, track by track, as midicsv reads the file.
std::map<int, Tnotes> playednotes(const QString &score, const QString &midi)
{
    std::map<int, Tnotes> tracks;
    if (QProcess::execute(QStringLiteral(SV_SVMIDI), {score, midi}) != 0) return tracks;
    for (const Tstruck &n : struckkeys(midi)) tracks[n.track].emplace(n.tick, n.key);
    return tracks;
}

bool hasclef(const sv::Tstaverecord &r)
{
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == sv::okclef) return true;
    return false;
}

TEST_F(Pianoreduction, ThePianoStavesPlayEveryPitchOfTheChoir)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The alto and the tenor read in the bass clef: the alto shares a piano
    // stave with the soprano's treble clef.
    const QString score = home.path() + QStringLiteral("/choir.SVQ");
    ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/satb-treble-tenor-plain.svq"));
    ASSERT_EQ(doc.score.stavecount, 4);
    for (int s : {2, 3}) {
        ASSERT_EQ(doc.score.staves[s]->objects[1].typ, sv::okclef);
        doc.score.staves[s]->objects[1].clef.clef = sv::clefbass;
        sv::computestaveextents(doc.score, *doc.score.staves[s]);
    }
    sv::writepreparedscorefile(doc.score, score.toStdString(), sv::Tsavescope::whole(doc.score));
    const std::map<int, Tnotes> choir = playednotes(score, home.path() + QStringLiteral("/choir.mid"));
    ASSERT_EQ(choir.size(), 4u) << "a track for each voice";
    Tnotes sung;
    for (const auto &[track, notes] : choir) sung.insert(notes.begin(), notes.end());
    ASSERT_GE(sung.size(), 10u);
    const QImage page = scorepage(home.path(), score);
    ASSERT_FALSE(page.isNull());

    Scoresession editor;
    ASSERT_EQ(editor.start(home.path(), score, page), QString());
    const QString &d = editor.display.display();
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    // Reflow shares Other's R; the second R opens Other on its first item.
    ASSERT_TRUE(presskeys(d, {"alt+t", "r", "r", "Return"}));
    QString dialog;
    ASSERT_TRUE(waitfor([&] { return !(dialog = findbox(d, QStringLiteral("^Piano Reduction$"))).isEmpty(); }))
        << "no Piano Reduction dialog";
    ASSERT_TRUE(focuswindowid(d, dialog));
    ASSERT_TRUE(presskeys(d, {"alt+h", "alt+s", "alt+r"})); // whole score, SATB, Add reduction
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*choir\\.SVQ \\(modified\\)\\]$"))) << "nothing added";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {"ctrl+s"}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - .*choir\\.SVQ\\]$"))) << "Ctrl+S saved nothing";

    ASSERT_TRUE(svtool::openscore(doc, session, score.toStdString()));
    ASSERT_EQ(doc.score.stavecount, 6);
    EXPECT_TRUE(hasclef(*doc.score.staves[5]));
    EXPECT_TRUE(hasclef(*doc.score.staves[6])) << "the lower piano stave has no clef";
    // The choir's tracks come first and are as they were; the piano's follow.
    std::map<int, Tnotes> all = playednotes(score, home.path() + QStringLiteral("/all.mid"));
    Tnotes piano;
    for (const auto &[track, notes] : all) {
        if (choir.count(track)) EXPECT_EQ(notes, choir.at(track)) << "the choir's track " << track << " changed";
        else piano.insert(notes.begin(), notes.end());
    }
    ASSERT_FALSE(piano.empty()) << "the piano plays nothing";
    Tnotes lost, added;
    for (const auto &n : sung)
        if (!piano.count(n)) lost.insert(n);
    for (const auto &n : piano)
        if (!sung.count(n)) added.insert(n);
    EXPECT_TRUE(lost.empty()) << lost.size() << " notes of the choir missing, the first at " << lost.begin()->first
                              << ", key " << lost.begin()->second;
    EXPECT_TRUE(added.empty()) << added.size() << " notes the choir does not sing, the first at "
                               << added.begin()->first << ", key " << added.begin()->second;
}

} // namespace
