/*
 * Tests the services that write the open score as a MIDI file and that manage the program's
 * current MIDI output. The first test derives a file name from the document's path, writes a small
 * score and counts its notes by reading the file back with readsmf. The second switches the shared
 * midioutput between devices and checks when it is open, closed or left as it was.
 */
#include "playback/midiservices.h"

#include "platform/midi.h"
#include "playback/midiout.h"
#include "services/programstate.h"
#include "smfreader.h"

#include "../model/scorebuilder.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace sv;

using Midiservices = svtest::ScoreTest;

TEST_F(Midiservices, MidiFileOfTheScoreWithItsProposedName)
{
    EXPECT_EQ(proposedmidiname(doc), "NoName");
    doc.path = "/music/scores/Minuet in G.svq";
    EXPECT_EQ(proposedmidiname(doc), "Minuet in G");
    doc.path.clear();

    score.scoreoptions.fullbarrest = 1;
    Tstaverecord &st = addstave();
    // Four sounding notes at x 50, 80, 110 and 140, hence the four Note Ons counted below.
    for (int i = 0; i < 4; ++i) addnote(st, 50 + 30 * i, i).note.s = 0;
    QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath(QStringLiteral("m.mid")).toStdString();
    const int64_t size = writescoremidifile(score, file);
    const std::vector<uint8_t> bytes = svtest::filebytes(file);
    EXPECT_EQ(size, int64_t(bytes.size()));
    // The MThd chunk alone takes 14 bytes, so a larger size means that track data follows it.
    ASSERT_GT(size, 14);
    const svtest::Smffile smf = svtest::readsmf(bytes);
    int noteons = 0;
    for (const auto &track : smf.tracks)
        for (const svtest::Smfevent &e : track) noteons += (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
    EXPECT_EQ(noteons, 4);
    // Writing also stores the file's folder in mididirectory.
    EXPECT_EQ(mididirectory, QDir(dir.path()).absolutePath().toStdString());
    // Nothing to play: no file, size 0.
    resetscore(doc, session);
    createstavezero(score);
    addstave();
    EXPECT_EQ(writescoremidifile(score, QDir(dir.path()).filePath(QStringLiteral("n.mid")).toStdString()), 0);
}

TEST_F(Midiservices, OutputSwitchedOnlyWhenTheDeviceChanges)
{
    const int logdevice = platform::midioutputcount() - 1;
    recreatemidioutput();
    ASSERT_TRUE(midioutput);
    EXPECT_FALSE(midioutput->isopen());
    selectmidioutput(logdevice);
    ASSERT_TRUE(midioutput->isopen());
    EXPECT_EQ(midioutput->deviceid(), logdevice);
    // Kept to show that choosing the current device again leaves the very same object in place,
    // still open.
    Tmidioutput *same = midioutput.get();
    selectmidioutput(logdevice);
    EXPECT_EQ(midioutput.get(), same);
    EXPECT_TRUE(midioutput->isopen());
    // A device that does not exist leaves the output closed, nothing thrown.
    selectmidioutput(logdevice + 5);
    EXPECT_FALSE(midioutput->isopen());
    recreatemidioutput();
    EXPECT_NE(midioutput.get(), nullptr);
    EXPECT_FALSE(midioutput->isopen());
    EXPECT_GE(midiinputcount(), 0);
    resetmidioutput();
}

} // namespace
