// Edits and their undo over a document apart from the open one: they change
// that document's score and journal, and nothing of the open document.
#include "layout/undorestore.h"
#include "model/common.h"
#include "model/edit.h"
#include "model/session.h"
#include "model/systems.h"
#include "model/systemtable.h"
#include "model/undo.h"
#include "scorebuilder.h"
#include "../support/stavebytes.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sv;

namespace {

// Everything of a document an edit or an undo could touch, as values.
struct Documentstate {
    uint16_t stavecount = 0, pagecount = 0;
    // Indexed by stave number from 0 to stavecount. A missing stave becomes an empty vector, so
    // its absence also shows in a comparison.
    std::vector<std::vector<uint8_t>> staves;
    std::array<uint8_t, 80> pagesetup{};
    double stavescale = 0, pixelsperinch = 0;
    int32_t systems = 0;
    int32_t records = 0, ring = 0, capacity = 0;
    int64_t position = 0, savedposition = 0;
    std::vector<int32_t> stepspans;
    // The full bytes of the journal file, so that a stray write to the wrong document's file is
    // noticed even when its counters stay the same.
    std::string journalfile;
    // The defaulted comparison covers every member, so a field added to the struct is compared
    // without further work, provided stateof fills it.
    bool operator==(const Documentstate &) const = default;
};

Documentstate stateof(const Tdocument &doc)
{
    Documentstate d;
    const Tscore &score = doc.score;
    d.stavecount = score.stavecount;
    d.pagecount = score.scorepagecount;
    // The counter is wider than stavecount: a 16-bit one could never pass a count of 65535 and the
    // loop would not end.
    for (uint32_t s = 0; s <= score.stavecount; ++s)
        d.staves.push_back(score.staves[s] ? svtest::stavebytes(*score.staves[s]) : std::vector<uint8_t>{});
    packpagesetup(score.pagesetup, d.pagesetup.data());
    d.stavescale = score.stavescale;
    d.pixelsperinch = score.pixelsperinch;
    d.systems = score.systemlistcount;
    const Tjournal &j = doc.journal;
    d.records = j.recordcount;
    d.ring = j.ringposition;
    d.capacity = j.capacity;
    d.position = j.position;
    d.savedposition = j.savedposition;
    d.stepspans = j.stepspans;
    std::ifstream in(j.name, std::ios::binary);
    d.journalfile.assign(std::istreambuf_iterator<char>(in), {});
    return d;
}

// A document of n staves with a journal of its own.
void makedocument(Tdocument &doc, uint16_t n, double scale)
{
    // Replaces the whole score, so everything set on it has to come after this line. Scale, width
    // and names make the documents differ: 0.3 gives a width of 6 and 0.25 a width of 5.
    doc.score = std::move(*svtest::heldscore(n));
    doc.score.staves[0] = newstaverecord();
    setstavescale(doc.score, scale);
    doc.score.pagesetup.width = scale * 20;
    for (uint16_t s = 1; s <= n; ++s) doc.score.staves[s]->sname = "Stave " + std::to_string(s);
    updatepagecount(doc.score, Tsession{});
    // The depth is set before the journal is opened; the abandoned-edit test likewise reopens the
    // journal after changing it.
    doc.journal.levels = 40;
    undoopen(doc.journal);
}

class Handededit : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        makedocument(doc, 3, 0.3);
        // The open document holds a step of its own, which must stay.
        Tedit edit(doc, 2);
        doc.score.staves[2]->sy += 5;
        edit.commit();
        makedocument(other, 4, 0.25);
    }
    // Both journals are dealt with while their documents still exist, before the base fixture
    // takes down its part.
    void TearDown() override
    {
        undoclose(other.journal);
        resetundo(doc);
        ScoreTest::TearDown();
    }
    Tdocument other;
    Tsession othersession; // the session of the window that would show `other`
};

struct Editcase {
    const char *what;
    std::function<void(Tdocument &)> edit;
};

// The cases rely on a document of four staves: one inserts at 3, another removes stave 4. They can
// run one after another because each test puts the four staves back after a case.
const std::vector<Editcase> editcases = {
    {"one stave in place",
     [](Tdocument &d) {
         // The edit is opened before the first change, since it has to hold the stave as it was
         // for undo or rollback to have something to return to.
         Tedit edit(d, 2);
         d.score.staves[2]->sy += 40;
         d.score.staves[2]->sname = "Changed";
         edit.commit();
     }},
    {"a range",
     [](Tdocument &d) {
         Tedit edit(d, 1, 3, uorange);
         d.score.staves[1]->maxx = 900;
         d.score.staves[3]->lines = 1;
         edit.commit();
     }},
    {"a stave inserted",
     [](Tdocument &d) {
         // The edit names stave 2, after which the new one is placed. The former staves 3 and 4
         // become 4 and 5, and they are the ones shifted by 100 to make room.
         Tedit edit(d, 2, 2, uoinserted);
         insertstaverecord(d.score, 3)->sname = "New";
         for (uint16_t s = 4; s <= d.score.stavecount; ++s) shiftstave(d.score, s, 100);
         edit.commit();
     }},
    {"a stave removed",
     [](Tdocument &d) {
         Tedit edit(d, 2, 2, uoremoved);
         removestaverecord(d.score, 2);
         edit.commit();
     }},
    {"the whole score",
     [](Tdocument &d) {
         Tedit edit(d, 1, d.score.stavecount, uowholescore);
         removestaverecord(d.score, 4);
         d.score.staves[1]->pagen = 2;
         setstavescale(d.score, 0.4);
         edit.commit();
     }},
};

TEST_F(Handededit, EditAndUndoChangeTheirDocumentOnly)
{
    const Documentstate open = stateof(doc);
    // The open document must own exactly the one step made in SetUp; with an empty journal, the
    // later checks that it stays unchanged would prove much less.
    ASSERT_EQ(open.records, 1);
    for (const Editcase &c : editcases) {
        SCOPED_TRACE(c.what);
        const Documentstate before = stateof(other);
        c.edit(other);
        const Documentstate edited = stateof(other);
        EXPECT_NE(edited.staves, before.staves);
        EXPECT_GT(edited.records, before.records);
        EXPECT_EQ(edited.position, before.position + 1);
        EXPECT_TRUE(scoremodified(other));
        EXPECT_EQ(stateof(doc), open);

        EXPECT_TRUE(undolaststep(other, othersession));
        // After the undo the fields are compared one by one, leaving out among others the step
        // spans and the file's bytes: undo has to restore the score, the record count and the
        // position, not every trace in the journal.
        const Documentstate undone = stateof(other);
        EXPECT_EQ(undone.stavecount, before.stavecount);
        EXPECT_EQ(undone.staves, before.staves);
        EXPECT_EQ(undone.stavescale, before.stavescale);
        EXPECT_EQ(undone.pixelsperinch, before.pixelsperinch);
        EXPECT_EQ(undone.pagesetup, before.pagesetup);
        EXPECT_EQ(undone.records, before.records);
        EXPECT_EQ(undone.position, before.position);
        // Position is back at the saved mark, so the document counts as unmodified and the next
        // case starts from the same state.
        EXPECT_FALSE(scoremodified(other));
        EXPECT_FALSE(editopen(other));
        EXPECT_EQ(stateof(doc), open);
    }
}

// Left by an exception, the edit puts its document back, whether it kept
// its copy in memory or left it in the records the journal took of the
// whole score.
TEST_F(Handededit, AbandonedEditPutsBackItsDocumentOnly)
{
    const Documentstate open = stateof(doc);
    // Code is the kind of the enclosing edit and levels the undo depth of the journal it runs on.
    // Depth 0 tests that rollback works even where no undo steps are kept.
    struct Outer {
        uint8_t code;
        int32_t levels;
    };
    for (const Outer outer : {Outer{uorange, 40}, Outer{uowholescore, 40}, Outer{uowholescore, 0}}) {
        other.journal.levels = outer.levels;
        undoopen(other.journal);
        for (const Editcase &c : editcases) {
            SCOPED_TRACE(std::string(c.what) + " inside code " + std::to_string(outer.code) + ", depth " +
                         std::to_string(outer.levels));
            const Documentstate before = stateof(other);
            // The edit is declared inside the statement, so unwinding destroys it and the rollback
            // has run before the state is read below. The inner case commits its own edit, yet the
            // outer one stays open and takes those changes back too.
            EXPECT_THROW(
                {
                    Tedit edit(other, 1, other.score.stavecount, outer.code);
                    other.score.staves[1]->sname = "Refused";
                    other.score.staves[other.score.stavecount]->sy += 30;
                    c.edit(other);
                    EXPECT_TRUE(editopen(other));
                    EXPECT_FALSE(editopen(doc));
                    throw std::runtime_error("refused");
                },
                std::runtime_error);
            const Documentstate after = stateof(other);
            EXPECT_EQ(after.stavecount, before.stavecount);
            EXPECT_EQ(after.staves, before.staves);
            EXPECT_EQ(after.stavescale, before.stavescale);
            EXPECT_EQ(after.pagecount, before.pagecount);
            EXPECT_EQ(after.records, before.records);
            EXPECT_EQ(after.position, before.position);
            EXPECT_FALSE(editopen(other));
            EXPECT_EQ(stateof(doc), open);
        }
    }
}

// A whole-score edit whose rollback lies in the journal, abandoned after the
// journal was lost: the score stays as the edit left it, every stave there,
// instead of half put back.
TEST_F(Handededit, AbandonWithTheJournalLostKeepsEveryStave)
{
    const uint16_t n = other.score.stavecount;
    {
        Tedit edit(other, 1, n, uowholescore);
        other.score.staves[2]->sname = "Kept";
        // Cutting the file to nothing while the edit is open removes the records the rollback
        // would read, so abandon has to notice this before it replaces any stave.
        std::filesystem::resize_file(other.journal.name, 0);
        edit.abandon();
    }
    ASSERT_EQ(other.score.stavecount, n);
    // Starts at 0 because that record belongs to the score as well, and each pointer must still
    // hold a stave.
    for (uint16_t s = 0; s <= n; ++s) EXPECT_TRUE(other.score.staves[s]) << "stave " << s;
    EXPECT_EQ(other.score.staves[2]->sname.view(), "Kept");
    EXPECT_FALSE(editopen(other));
}

TEST_F(Handededit, SavedMarkAndListenerBelongToTheirDocument)
{
    struct Counter : Teditlistener {
        int changes = 0;
        void scorechanged(const Tchange &) override { ++changes; }
    } heard;
    Teditlistener *openlistener = editlistener(doc);
    installeditlistener(other, &heard);
    markscorechanged(other);
    EXPECT_TRUE(scoremodified(other));
    EXPECT_EQ(doc.journal.savedposition, 0);
    markscoresaved(other);
    EXPECT_FALSE(scoremodified(other));
    // One committed edit gives one notice. The listener was already in place when the score was
    // marked changed and saved, so the count of 1 also shows that marking sends none.
    editcases[0].edit(other);
    EXPECT_EQ(heard.changes, 1);
    EXPECT_EQ(editlistener(doc), openlistener);
    resetedits(other);
    EXPECT_EQ(other.journal.position, 0);
    EXPECT_FALSE(scoremodified(other));
    EXPECT_EQ(doc.journal.position, 1);
    // The listener is a local that dies with this test, while the document lives on until
    // TearDown, so it must be taken out first.
    installeditlistener(other, nullptr);
}

} // namespace
