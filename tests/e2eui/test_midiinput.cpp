// The real program on a virtual display: with the replaying MIDI input
// chosen in the settings, a chord held on the keyboard and then a single
// key are written at the cursor in the Keyboard mode, and the saved score
// reads back with those pitches.
#include "../support/scoretest.h"
#include "e2esupport.h"

#include "../tools/scoreread.h"
#include "model/common.h"
#include "model/pitch.h"
#include "model/stavelookups.h"
#include "platform/midiin.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {
using Midiinput = svtest::Scoretest;
} // namespace

namespace {

// The pitch a saved note stands for: its position under the clef and key in
// force, with its own accidental.
int soundingpitch(const sv::Tscore &score, const sv::Tstaverecord &r, int k)
{
    const sv::Tobjectrecord &o = r.objects[k];
    const uint8_t link = o.note.nalink;
    const uint8_t kind = link ? uint8_t(r.objects[link].acc.atyp + 16) : 0;
    return int(std::lround(
        sv::pitchtomidinote(o.note.p, sv::clefat(score, 1, o.x).clef, sv::keysigat(score, 1, o.x).ks, kind, 0, 0)));
}

TEST_F(Midiinput, HeldChordThenANoteAreWrittenAndSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string settings = pastfirstruns(home.path());
    ASSERT_FALSE(settings.empty());
    {
        // The replaying device is the last input device on any machine.
        sv::platform::IniFile ini(settings);
        ASSERT_TRUE(ini.write("Sound", "MidiInputDev", std::to_string(sv::platform::midiinputcount() - 1)));
        ASSERT_TRUE(ini.write("Options", "Keyboard", "1"));
    }
    const QString datafolder = home.path() + QStringLiteral("/data/Tollanby Software/Scorevane");
    const QString replay = datafolder + QStringLiteral("/MIDI input replay.txt");
    const QString saved = home.path() + QStringLiteral("/played.svq");

    Virtualdisplay display;
    const QString &d = display.display();
    ASSERT_FALSE(d.isEmpty()) << "Xvfb did not start";
    QProcess program;
    const auto stop = qScopeGuard([&program] { stopprogram(program); });
    ASSERT_TRUE(startwithoutscore(program, programenvironment(d, home.path())));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane$"))) << "the frame did not appear";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane$")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("n")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[NoName1"))) << "File, New opened no score";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    // The cursor to the start of the music, then the Keyboard mode.
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Home"), QStringLiteral("alt+F2")}));

    // C, E and G held together and let go, then D alone once the chord is in.
    ASSERT_TRUE(QDir().mkpath(datafolder));
    auto play = [&](const QByteArray &messages) {
        QFile f(replay + QStringLiteral(".part"));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write("# delay in ms, then the message\n" + messages);
        f.close();
        return QFile::rename(f.fileName(), replay) &&
               waitfor([&] { return !QFileInfo::exists(replay); }, 30000, 100);
    };
    ASSERT_TRUE(play("0 90 3C 50\n10 90 40 50\n10 90 43 50\n100 80 3C 00\n10 80 40 00\n10 80 43 00\n"))
        << "the device did not take the file";
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[NoName1 \\(modified\\)")));
    settledscreen(d, home.path() + QStringLiteral("/chord.png"));
    ASSERT_TRUE(play("0 90 3E 50\n100 80 3E 00\n"));
    settledscreen(d, home.path() + QStringLiteral("/played.png"));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+F2")})); // back to the Music mode

    // The notes of the saved score by column, lowest pitch first.
    auto notes = [&] {
        std::map<int, std::vector<int>> columns;
        if (!QFileInfo::exists(saved) || !svtool::openscore(doc, session, saved.toStdString())) return columns;
        const sv::Tstaverecord &r = *score.staves[1];
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == sv::oknote && !r.objects[k].note.rest)
                columns[r.objects[k].x].push_back(soundingpitch(score, r, k));
        for (auto &c : columns) std::sort(c.second.begin(), c.second.end());
        return columns;
    };
    ASSERT_TRUE(presskeys(d, {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane file save$"))) << "Save asked for no name";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane file save$")));
    ASSERT_TRUE(typetext(d, saved));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitforwindow(d, QStringLiteral("^Scorevane - \\[.*played\\.svq\\]$"))) << "not saved";
    ASSERT_TRUE(focuswindow(d, QStringLiteral("^Scorevane - ")));
    ASSERT_TRUE(presskeys(d, {QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(program.waitForFinished(20000)) << "Exit did not end the program";

    const std::map<int, std::vector<int>> columns = notes();
    std::string seen;
    for (const auto &[x, pitches] : columns) {
        seen += " x " + std::to_string(x) + ":";
        for (int p : pitches) seen += " " + std::to_string(p);
    }
    ASSERT_EQ(columns.size(), 2u) << "a chord and a note; saved:" << seen;
    EXPECT_EQ(columns.begin()->second, (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(std::next(columns.begin())->second, (std::vector<int>{62}));
    EXPECT_EQ(std::next(columns.begin())->first - columns.begin()->first, 70) << "medium spacing and the keyboard's 40";
}

} // namespace
