#include "model/common.h"
#include "model/edit.h"
#include "model/systems.h"
#include "model/undo.h"
#include "model/session.h"
#include "scorebuilder.h"
#include "../support/sessioncursor.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/uihooks.h"
#include "../support/stavebytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <memory>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace sv;

namespace {

// Resident memory of this process in kilobytes, from /proc.
long residentkb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class Undo : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(doc);
        for (int s = 1; s <= 4; ++s) {
            Tstaverecord &st = addstave(s < 4);
            addnote(st, 100 * s, s);
            st.sname = "Stave " + std::to_string(s);
        }
        score.pagesetup.width = 8.5;
        score.pagesetup.footm = 0.25;
        score.pagesetup.orientation = 1;
        session.currentstave = 3;
        session.cursorx = 0x12345;
        installeditlistener(doc, &cursor);
    }
    void TearDown() override
    {
        installeditlistener(doc, nullptr);
        resetundo(doc);
        ScoreTest::TearDown();
    }

    void open(int levels)
    {
        doc.journal.levels = levels;
        undoopen(doc.journal);
    }

    // The stave a record read back puts in place, as bytes.
    static std::vector<uint8_t> readback(const Tundorecord &rec)
    {
        Tstaverecord r;
        stavefromimage(rec.image, r, rec.header.slotsused);
        return svtest::stavebytes(r);
    }

    // (operation, stave, n) of every record written since the journal opened.
    std::vector<std::tuple<int, int, int>> written()
    {
        std::vector<std::tuple<int, int, int>> v;
        auto rec = std::make_unique<Tundorecord>();
        for (int i = 0; i < doc.journal.recordcount; ++i) {
            undoreadrecord(doc.journal, i % doc.journal.capacity, *rec);
            EXPECT_EQ(rec->header.sequence, i);
            v.emplace_back(rec->header.operation, rec->header.stave, rec->header.n);
        }
        return v;
    }
    svtest::Sessioncursor cursor{session};
};

// The file is a run of whole records, at least n of them: room is reserved
// ahead of the records written.
testing::AssertionResult holdswholerecords(const std::string &name, qint64 n)
{
    const qint64 size = QFileInfo(QString::fromStdString(name)).size();
    if (size % qint64(sizeof(Tundorecord)) == 0 && size >= n * qint64(sizeof(Tundorecord)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the journal holds " << size << " bytes for " << n << " records";
}

TEST_F(Undo, RecordLayoutIsFixed)
{
    EXPECT_EQ(sizeof(Tundoheader), 104u);
    EXPECT_EQ(sizeof(Tundorecord), 104u + sizeof(Tstaveimage));
}

TEST_F(Undo, JournalLivesInThePrivateTempFolderAndGoesOnClose)
{
    open(10);
    const QFileInfo file(QString::fromStdString(doc.journal.name));
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(file.fileName().startsWith("SV8"));
    EXPECT_TRUE(file.fileName().endsWith(".TMP"));
    EXPECT_EQ(QDir(file.absolutePath()).canonicalPath(), QDir(QString::fromStdString(tempfolder())).canonicalPath());
    undosavestave(doc, 2, uoinplace);
    EXPECT_TRUE(holdswholerecords(doc.journal.name, 1));
    const std::string name = doc.journal.name;
    undoclose(doc.journal);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(name)));
    EXPECT_FALSE(canundo(doc.journal));
}

// Resetting the journal gives the document a fresh one: nothing to undo,
// no edit open, not modified, undo off; the window that hears the edits
// still hears them.
TEST_F(Undo, ResetGivesTheDocumentAFreshJournal)
{
    struct Counter : Teditlistener {
        int changes = 0;
        void scorechanged(const Tchange &) override { ++changes; }
    } counter;
    struct Putback {
        Tdocument &document;
        Teditlistener *before = editlistener(document);
        ~Putback() { installeditlistener(document, before); }
    } putback{doc};
    installeditlistener(doc, &counter);
    open(10);
    {
        Tedit edit(doc, 2);
        edit.commit();
    }
    markscoresaved(doc);
    {
        Tedit edit(doc, 3);
        edit.commit();
    }
    ASSERT_TRUE(scoremodified(doc));
    ASSERT_TRUE(canundo(doc.journal));
    const std::string name = doc.journal.name;
    resetundo(doc);
    EXPECT_FALSE(scoremodified(doc));
    EXPECT_FALSE(canundo(doc.journal));
    EXPECT_FALSE(editopen(doc));
    EXPECT_FALSE(doc.journal.enabled);
    EXPECT_EQ(doc.journal.levels, 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(name)));
    EXPECT_EQ(editlistener(doc), &counter);
    {
        Tedit edit(doc, 1);
        edit.commit();
    }
    EXPECT_EQ(counter.changes, 3);
    EXPECT_TRUE(scoremodified(doc)) << "an edit after the reset, from a saved start";
}

TEST_F(Undo, RecordsReadBackWhole)
{
    open(10);
    undosavestave(doc, 2, uoinplace);
    auto rec = std::make_unique<Tundorecord>();
    undoreadrecord(doc.journal, 0, *rec);
    EXPECT_EQ(rec->header.sequence, 0);
    EXPECT_EQ(rec->header.n, 1);
    EXPECT_EQ(rec->header.operation, uoinplace);
    EXPECT_EQ(rec->header.stave, 2);
    EXPECT_EQ(rec->header.currentstave, 3);
    EXPECT_EQ(rec->header.cursorx, 0x2345);
    EXPECT_FLOAT_EQ(rec->header.stavescale, float(score.stavescale));
    Tpagesetup back{};
    unpackpagesetup(rec->header.pagesetup, back);
    EXPECT_EQ(back.width, 8.5);
    EXPECT_EQ(back.footm, 0.25);
    EXPECT_EQ(back.height, score.pagesetup.height);
    EXPECT_EQ(back.orientation, 1);
    EXPECT_FALSE(back.facing);
    // The page set-up sits in the file as nine doubles and two bytes.
    double width;
    std::memcpy(&width, rec->header.pagesetup, 8);
    EXPECT_EQ(width, 8.5);
    EXPECT_EQ(rec->header.pagesetup[73], 1);
    EXPECT_TRUE(readback(*rec) == svtest::stavebytes(*score.staves[2]));
    EXPECT_TRUE(links.modified.empty()) << "the edit that records marks the score, not the journal";
    EXPECT_EQ(links.undoenabled.back(), true);

    // A stave of -1 records an empty image.
    undosavestave(doc, -1, uoinplace);
    undoreadrecord(doc.journal, 1, *rec);
    EXPECT_EQ(rec->header.stave, -1);
    EXPECT_EQ(rec->header.sequence, 1);
    EXPECT_EQ(rec->header.slotsused, 0);
    const std::vector<uint8_t> zeros(sizeof(Tstavefields), 0);
    EXPECT_EQ(std::memcmp(&rec->image.fields, zeros.data(), zeros.size()), 0);
}

TEST_F(Undo, ShortRecordsOverLongOnesReadBackExactly)
{
    open(2);
    Tstaverecord &full = *score.staves[1];
    for (int k = 0; k < 180; ++k) addnote(full, int16_t(120 + k), k % 7);
    // A slot past the count that an edit left behind goes with the stave.
    score.staves[2]->objects[40].x = 77;
    const int16_t order[] = {1, 2, 1, 3, 2};
    auto rec = std::make_unique<Tundorecord>();
    for (int16_t s : order) {
        undosavestave(doc, s, uoinplace);
        undoreadrecord(doc.journal, (doc.journal.recordcount - 1) % doc.journal.capacity, *rec);
        EXPECT_EQ(rec->header.stave, s);
        EXPECT_EQ(rec->header.slotsused, score.staves[s]->objects.used()) << s;
        EXPECT_TRUE(readback(*rec) == svtest::stavebytes(*score.staves[s])) << s;
    }
    EXPECT_TRUE(holdswholerecords(doc.journal.name, 2));
}

TEST_F(Undo, EachOperationCodeWritesItsRecords)
{
    using R = std::vector<std::tuple<int, int, int>>;
    struct Case {
        const char *what;
        std::function<void()> record;
        R expected;
    };
    const Case cases[] = {
        {"in place", [&] { undosavestave(doc, 2, uoinplace); }, R{{1, 2, 1}}},
        {"removed", [&] { undosave(doc, 2, uoremoved, 1); }, R{{2, 2, 1}}},
        {"inserted", [&] { undosave(doc, 1, uoinserted, 2); }, R{{4, 2, 1}, {3, 1, 2}}},
        {"inserted after the last", [&] { undosave(doc, 4, uoinserted, 1); }, R{{3, 4, 1}}},
        {"moved", [&] { undosavestave(doc, 3, uomoved); }, R{{4, 3, 1}}},
        {"pair", [&] { undosavestave(doc, 2, uopair); }, R{{1, 3, 1}, {5, 2, 1}}},
        {"pair at the last stave", [&] { undosavestave(doc, 4, uopair); }, R{{5, 4, 1}}},
        {"range", [&] { undosaverange(doc, 1, 3, uorange); }, R{{1, 3, 1}, {1, 2, 1}, {6, 1, 3}}},
        {"range by code", [&] { undosave(doc, 2, uorange, 3); }, R{{1, 4, 1}, {1, 3, 1}, {6, 2, 3}}},
        {"system by an edit",
         [&] {
             uint16_t first = 0, last = 0;
             systemextent(score, 2, first, last);
             Tedit edit(doc, first, last, uorange);
             edit.commit();
         },
         R{{1, 4, 1}, {1, 3, 1}, {1, 2, 1}, {6, 1, 4}}},
        {"nothing for a stave", [&] { undosavestave(doc, 2, uonone); }, R{}},
        {"nothing as a step", [&] { undosave(doc, 2, uonone, 1); }, R{{7, 2, 1}}},
        {"every stave", [&] { undosave(doc, 0, uoeverystave, 0); }, R{{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {8, 4, 4}}},
        {"whole score as 9", [&] { undosave(doc, 0, uowholescore9, 0); },
         R{{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {10, 4, 4}}},
        {"whole score", [&] { undosave(doc, 0, uowholescore, 0); }, R{{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {10, 4, 4}}},
        {"whole score from one stave", [&] { undosavestave(doc, 3, uowholescore); },
         R{{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {10, 4, 4}}},
        {"stave out of range", [&] { undosavestave(doc, 5, uoinplace); }, R{}},
    };
    for (const Case &c : cases) {
        open(10);
        c.record();
        EXPECT_EQ(written(), c.expected) << c.what;
        undoclose(doc.journal);
    }
}

TEST_F(Undo, StepBackWalksTheRingAndStopsAtOverwrittenRecords)
{
    open(3);
    for (int s = 1; s <= 4; ++s) undosavestave(doc, int16_t(s), uoinplace);
    EXPECT_EQ(doc.journal.capacity, 3);
    EXPECT_TRUE(holdswholerecords(doc.journal.name, 3));
    auto rec = std::make_unique<Tundorecord>();
    for (int want = 4; want >= 2; --want) {
        ASSERT_TRUE(undostepback(doc.journal, *rec)) << want;
        EXPECT_EQ(rec->header.stave, want);
        EXPECT_TRUE(readback(*rec) == svtest::stavebytes(*score.staves[want]));
    }
    EXPECT_TRUE(messagetexts().empty());
    EXPECT_FALSE(undostepback(doc.journal, *rec));
    EXPECT_EQ(messagetexts(), std::vector<std::string>{loadstr(981)});
    EXPECT_EQ(loadstr(981), "Undo depth exceeded. Cannot undo.");
    EXPECT_FALSE(links.undoenabled.back());

    // Nothing left at all: the same message.
    EXPECT_FALSE(undostepback(doc.journal, *rec));
    EXPECT_EQ(messagetexts(), (std::vector<std::string>{loadstr(981), loadstr(981)}));
}

// The default depth is the largest 32-bit number: a step costs what it
// wrote, not memory for every step the ring could ever hold.
TEST_F(Undo, UnlimitedDepthTakesMemoryAsStepsAreRecorded)
{
    const auto residentkb = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1L;
    };
    open(2147483647);
    const long before = residentkb();
    ASSERT_GT(before, 0);
    for (int s = 1; s <= 4; ++s) undosavestave(doc, int16_t(s), uoinplace);
    undosave(doc, 0, uowholescore, 0);
    EXPECT_LT(residentkb() - before, 64 * 1024);
    auto rec = std::make_unique<Tundorecord>();
    ASSERT_TRUE(undostepback(doc.journal, *rec));
    EXPECT_EQ(rec->header.operation, uowholescore);
}

TEST_F(Undo, DepthZeroRecordsNothingAndSaysUndoIsOff)
{
    open(0);
    EXPECT_TRUE(doc.journal.name.empty());
    undosavestave(doc, 2, uoinplace);
    undosaverange(doc, 1, 3, uorange);
    undosave(doc, 0, uowholescore, 0);
    resetedits(doc);
    {
        Tedit edit(doc, 2);
        edit.commit();
    }
    EXPECT_EQ(doc.journal.recordcount, 0);
    EXPECT_TRUE(scoremodified(doc)) << "the edit still marks the score";
    auto rec = std::make_unique<Tundorecord>();
    EXPECT_FALSE(undostepback(doc.journal, *rec));
    EXPECT_EQ(messagetexts(), std::vector<std::string>{loadstr(982)});
    EXPECT_EQ(loadstr(982), "Undo is off: depth set at 0.\n\nCannot undo.");
}

TEST_F(Undo, DisabledRecordingWritesNothing)
{
    open(5);
    doc.journal.enabled = false;
    undosavestave(doc, 1, uoinplace);
    undosave(doc, 0, uowholescore, 0);
    EXPECT_EQ(doc.journal.recordcount, 0);
    EXPECT_TRUE(links.modified.empty());
    auto rec = std::make_unique<Tundorecord>();
    EXPECT_FALSE(undostepback(doc.journal, *rec));
    EXPECT_TRUE(messagetexts().empty());
}

TEST_F(Undo, RingGrowsSoAStepNeverOverwritesItself)
{
    // Five staves recorded as one step at position 98 of a 100-record ring.
    addstave();
    open(100);
    doc.journal.ringposition = 98;
    doc.journal.recordcount = 98;
    undosaverange(doc, 1, 5, uorange);
    EXPECT_EQ(doc.journal.capacity, 103);
    EXPECT_EQ(doc.journal.ringposition, 0);
    EXPECT_EQ(doc.journal.recordcount, 103);
    auto rec = std::make_unique<Tundorecord>();
    for (int i = 98; i <= 102; ++i) {
        undoreadrecord(doc.journal, i, *rec);
        EXPECT_EQ(rec->header.sequence, i);
        EXPECT_EQ(rec->header.stave, i < 102 ? 5 - (i - 98) : 1) << i;
    }
    EXPECT_EQ(rec->header.n, 5);
    EXPECT_EQ(rec->header.operation, uorange);

    // The whole score grows the ring by one more than the staves.
    doc.journal.ringposition = 101;
    undosave(doc, 0, uowholescore, 0);
    EXPECT_EQ(doc.journal.capacity, 107);
}

// Steps of every stave beyond the room reserved go through the file, small
// ones after them through the map: each record reads back as its stave was,
// and the file stays a run of whole records.
TEST_F(Undo, StepsBeyondTheReservedRoomReadBackExactly)
{
    for (int k = 0; k < 120; ++k) addnote(*score.staves[2], int16_t(140 + k), k % 7);
    for (uint8_t code : {uoeverystave, uowholescore}) {
        open(1000);
        const int32_t at = int32_t(doc.journal.reserved / int64_t(sizeof(Tundorecord))) + 40;
        doc.journal.ringposition = doc.journal.recordcount = at;
        undosave(doc, 0, code, 0);
        EXPECT_TRUE(holdswholerecords(doc.journal.name, doc.journal.recordcount)) << int(code);
        undosavestave(doc, 2, uoinplace);
        const int32_t records = doc.journal.recordcount - at;
        EXPECT_EQ(records, code == uowholescore ? 6 : 5) << int(code);
        auto rec = std::make_unique<Tundorecord>();
        for (int32_t i = at; i < at + records; ++i) {
            undoreadrecord(doc.journal, i, *rec);
            EXPECT_EQ(rec->header.sequence, i) << int(code);
            const int s = i == at + records - 1 ? 2 : std::min(i - at + 1, 4);
            EXPECT_EQ(rec->header.stave, s) << int(code);
            EXPECT_TRUE(readback(*rec) == svtest::stavebytes(*score.staves[s])) << int(code) << " record " << i;
        }
        EXPECT_TRUE(holdswholerecords(doc.journal.name, at + records)) << int(code);
        undoclose(doc.journal);
    }
}

// A step of a long score is packed a piece at a time: it starts inside the
// reserved room and runs past it, and every record reads back as its stave.
TEST_F(Undo, AStepLongerThanOnePackingReadsBackExactly)
{
    for (int s = 5; s <= 300; ++s) {
        Tstaverecord &st = addstave(s % 4 != 0);
        for (int k = 0; k < 200; ++k) addnote(st, 100 + k, (s + k) % 9).work32 = s * 1000 + k;
    }
    open(100'000);
    undosavestave(doc, 1, uoinplace); // reserves the first stretch of room
    const int32_t at = int32_t(doc.journal.reserved / int64_t(sizeof(Tundorecord))) - 30;
    ASSERT_GT(at, 1);
    doc.journal.ringposition = doc.journal.recordcount = at;
    undosave(doc, 0, uowholescore, 0);
    ASSERT_EQ(doc.journal.recordcount, at + score.stavecount + 1);
    EXPECT_TRUE(holdswholerecords(doc.journal.name, doc.journal.recordcount));
    EXPECT_GT(doc.journal.places[size_t(at + score.stavecount)].at, doc.journal.reserved)
        << "the step should run past the reserved room";
    auto rec = std::make_unique<Tundorecord>();
    for (int32_t i = 0; i <= score.stavecount; ++i) {
        undoreadrecord(doc.journal, at + i, *rec);
        const int s = i == score.stavecount ? score.stavecount : i + 1;
        ASSERT_EQ(rec->header.sequence, at + i);
        ASSERT_EQ(rec->header.stave, s);
        ASSERT_TRUE(readback(*rec) == svtest::stavebytes(*score.staves[s])) << "record of stave " << s;
    }
}

// A step of every stave lies packed from its first position on, so a record
// the ring writes over that position also lies over the step's later
// records: those read as no step's, and undo stops there instead of putting
// back what the newer record's bytes would make of them. The records before
// read back exactly, in the reserved room and beyond it.
TEST_F(Undo, AStepOfEveryStaveWrittenOverByTheRingIsNotReadBack)
{
    for (int k = 0; k < 120; ++k) addnote(*score.staves[2], int16_t(140 + k), k % 7);
    score.staves[3]->objects[0].work32 = -1;
    for (const bool beyond : {false, true}) {
        open(6);
        const int32_t at = beyond ? int32_t(doc.journal.reserved / int64_t(sizeof(Tundorecord))) + 3 : 0;
        doc.journal.capacity = at + 6;
        doc.journal.ringposition = doc.journal.recordcount = at;
        undosave(doc, 0, uowholescore, 0);
        const std::vector<uint8_t> stave4 = svtest::stavebytes(*score.staves[4]);
        undosavestave(doc, 1, uoinplace);
        // Around the ring to the step's first position, and over it.
        while (doc.journal.ringposition != at) undosavestave(doc, 3, uoinplace);
        const std::vector<uint8_t> stave2 = svtest::stavebytes(*score.staves[2]);
        undosavestave(doc, 2, uoinplace);
        auto rec = std::make_unique<Tundorecord>();
        for (int32_t i = 1; i <= 4; ++i) {
            undoreadrecord(doc.journal, at + i, *rec);
            EXPECT_EQ(rec->header.sequence, -1) << beyond << " record " << i;
            EXPECT_EQ(rec->header.stave, -1) << beyond << " record " << i;
        }
        ASSERT_TRUE(undostepback(doc.journal, *rec)) << beyond;
        EXPECT_EQ(readback(*rec), stave2) << beyond;
        for (int32_t i = 0; i < at; ++i) ASSERT_TRUE(undostepback(doc.journal, *rec)) << beyond;
        ASSERT_TRUE(undostepback(doc.journal, *rec)) << beyond;
        EXPECT_EQ(rec->header.stave, 1) << beyond;
        EXPECT_TRUE(messagetexts().empty()) << beyond;
        EXPECT_FALSE(undostepback(doc.journal, *rec)) << beyond;
        EXPECT_EQ(messagetexts().size(), 1u) << beyond;
        EXPECT_EQ(messagetexts().back(), loadstr(981)) << beyond;
        links.messages.clear();
        undoclose(doc.journal);

        // Not written over, every record of the step reads back as its stave.
        open(1000);
        if (beyond) doc.journal.ringposition = doc.journal.recordcount = at;
        undosave(doc, 0, uowholescore, 0);
        for (int32_t i = 0; i <= 4; ++i) {
            undoreadrecord(doc.journal, at + i, *rec);
            EXPECT_EQ(rec->header.sequence, at + i) << beyond;
            EXPECT_EQ(readback(*rec), i == 4 ? stave4 : svtest::stavebytes(*score.staves[i + 1])) << beyond << " record " << i;
        }
        undoclose(doc.journal);
    }
}

TEST_F(Undo, DroppingTheLastStepForgetsItsCompanions)
{
    open(10);
    undosavestave(doc, 1, uoinplace);
    undosaverange(doc, 2, 4, uorange);
    EXPECT_EQ(doc.journal.recordcount, 4);
    undodroplaststep(doc.journal);
    EXPECT_EQ(doc.journal.recordcount, 1);
    EXPECT_EQ(doc.journal.ringposition, 1);
    EXPECT_TRUE(canundo(doc.journal));
    undodropsteps(doc.journal, 1);
    EXPECT_FALSE(canundo(doc.journal));
    EXPECT_FALSE(links.undoenabled.back());
    undodroplaststep(doc.journal);   // nothing left: nothing happens
    EXPECT_EQ(doc.journal.recordcount, 0);
    EXPECT_EQ(doc.journal.ringposition, 0);
}

// The disk as the journal's reservations find it.
int nodiskroom(int, int64_t, int64_t) { return ENOSPC; }

// The journal's disk full from one edit on, then with room again: the edits
// are kept without undo, said once, Undo says why it cannot, the status line
// says so until a record is written again and is shown again then, and undo
// then reaches back to the edits made meanwhile. A full disk shows when the
// journal reserves room: each time the edits have filled what it holds.
TEST_F(Undo, AFullDiskKeepsTheEditsWithoutUndoUntilThereIsRoom)
{
    open(1000);
    resetedits(doc);
    // What the status line says about undo each time it is shown.
    std::vector<std::string> shown;
    links.onstatusline = [&] { shown.push_back(undojournalproblem(doc.journal)); };
    const auto edit = [&](int s, int x) {
        Tedit e{doc, uint16_t(s)};
        score.staves[s]->objects[1].x = int16_t(x);
        e.commit();
    };
    // Edits until the next record needs room the journal has not reserved.
    const auto fillroom = [&] {
        while ((int64_t(doc.journal.ringposition) + 1) * int64_t(sizeof(Tundorecord)) <= doc.journal.reserved)
            edit(1, 11);
    };
    edit(1, 11);
    ASSERT_TRUE(canundo(doc.journal));
    fillroom();
    ASSERT_TRUE(undojournalproblem(doc.journal).empty());
    doc.journal.reserve = nodiskroom;

    const int statuslines = links.statuslines;
    edit(2, 22);
    edit(3, 33);
    EXPECT_EQ(score.staves[2]->objects[1].x, 22);
    EXPECT_EQ(score.staves[3]->objects[1].x, 33);
    EXPECT_TRUE(scoremodified(doc));
    EXPECT_FALSE(canundo(doc.journal)) << "undoing the first edit would take the others away";
    ASSERT_EQ(messagetexts().size(), 1u);
    EXPECT_NE(messagetexts()[0].find("the disk holding it"), std::string::npos) << messagetexts()[0];
    EXPECT_EQ(undojournalproblem(doc.journal), "the disk holding the undo journal is full");
    EXPECT_GT(links.statuslines, statuslines);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "the disk holding the undo journal is full");

    // Undo while the disk is full says that, not that the depth ran out.
    auto rec = std::make_unique<Tundorecord>();
    EXPECT_FALSE(undostepback(doc.journal, *rec));
    ASSERT_EQ(messagetexts().size(), 2u);
    EXPECT_EQ(messagetexts()[1], loadstr(983));
    EXPECT_EQ(loadstr(983).rfind("Undo is off: the disk holding the undo journal is full.", 0), 0u);

    doc.journal.reserve = nullptr;
    const std::vector<uint8_t> before = svtest::stavebytes(*score.staves[2]);
    const size_t shownbefore = shown.size();
    edit(2, 44);
    EXPECT_TRUE(undojournalproblem(doc.journal).empty());
    ASSERT_GT(shown.size(), shownbefore) << "the status line was not shown again once the journal took a record";
    EXPECT_EQ(shown.back(), "") << "the status line still says No undo";
    ASSERT_TRUE(undostepback(doc.journal, *rec));
    EXPECT_EQ(readback(*rec), before);
    EXPECT_FALSE(canundo(doc.journal));

    // Full again: the status line says so, the box is not shown again.
    fillroom();
    ASSERT_TRUE(undojournalproblem(doc.journal).empty());
    doc.journal.reserve = nodiskroom;
    edit(3, 55);
    EXPECT_EQ(score.staves[3]->objects[1].x, 55);
    EXPECT_FALSE(undojournalproblem(doc.journal).empty());
    EXPECT_EQ(shown.back(), "the disk holding the undo journal is full");
    EXPECT_EQ(messagetexts().size(), 2u);
    links.onstatusline = nullptr;
    doc.journal.reserve = nullptr;
}

TEST_F(Undo, MemoryFollowsTheStepsRecordedNotTheDepth)
{
    // Deep enough that anything sized by the depth shows in the resident set.
    const long before = residentkb();
    ASSERT_GT(before, 0);
    open(100'000'000);
    undosavestave(doc, 1, uoinplace);
    undosaverange(doc, 2, 4, uorange);
    undosave(doc, 0, uowholescore, 0);
    EXPECT_EQ(doc.journal.recordcount, 9);
    undodroplaststep(doc.journal);
    EXPECT_EQ(doc.journal.recordcount, 4);
    undodroplaststep(doc.journal);
    EXPECT_EQ(doc.journal.recordcount, 1);
    EXPECT_LT(residentkb() - before, 32 * 1024);
}

} // namespace
