// Pagination, saving and undo together, through saved documents.
#include "documenttest.h"
#include "../support/sessioncursor.h"
#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "documents/savescore.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "layout/pagination.h"
#include "model/systems.h"
#include "model/undo.h"
#include "layout/undorestore.h"
#include "services/mydialoglib.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace sv;
using namespace documenttest;

// Test fixture around a small generated score. The hooks object and the cursor are members handed
// out by pointer, so TearDown has to withdraw both pointers before the fixture is destroyed.
class Pagingundo : public Cleanscore {
protected:
    svtest::Scriptedhooks ui;
    QTemporaryDir dir;
    svtest::Sessioncursor cursor{session};

    void SetUp() override
    {
        Cleanscore::SetUp();
        installuihooks(&ui);
        resetundo(doc);
        installeditlistener(doc, &cursor);
    }
    void TearDown() override
    {
        // With the listener detached first, the undo reset after it can no longer reach the cursor
        // through it.
        installeditlistener(doc, nullptr);
        resetundo(doc);
        installuihooks(nullptr);
        Cleanscore::TearDown();
    }
    // Staves are numbered from 1 and differ by formula: stave 3 gets sy 300 and a note at x 130
    // with p 0. Large counts wrap p in its eight bits, so stave 300 stores 41 rather than 297.
    void build(int count)
    {
        resetscore(doc, session);
        createstavezero(score);
        score.pagesetup.width = 8.5;
        score.pagesetup.height = 11;
        score.pagesetup.topm = score.pagesetup.botm = score.pagesetup.leftm = score.pagesetup.rightm = 1;
        setstavescale(score, 0.25);
        for (int s = 1; s <= count; ++s) {
            Tstaverecord *st = appendstave(score);
            st->sy = 100 * s;
            st->lines = 5;
            st->pagen = 1;
            st->minx = 10;
            st->maxx = 900;
            st->sname = "Stave " + std::to_string(s);
            // The count is raised before it is used as an index, so the clef is object 1 and the
            // note object 2; the undo test moves the note by that number.
            Tobjectrecord &clef = st->objects[++st->nobj];
            initobjectkind(clef, okclef);
            clef.x = 20;
            Tobjectrecord &note = st->objects[++st->nobj];
            initobjectkind(note, oknote);
            note.x = int16_t(100 + 10 * s);
            note.note.p = int8_t(s - 3);
        }
        // A tidy score, as every edit leaves it.
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            compactstave(score, session, uint16_t(s), false);
            computestaveextents(score, *score.staves[s]);
        }
    }
    // The score as a document, without the header's date and machine lines.
    std::string document()
    {
        const std::string text = writepreparedscoretext(score, "score.svq", Tsavescope::whole(score));
        // If the marker were absent, find would give npos and substr would throw, so a malformed
        // document cannot pass as an empty match.
        return text.substr(text.find("SCORE 1 of 1"));
    }
};

TEST_F(Pagingundo, ThreeHundredPagesSaveAndReopenWithTheirNumbers)
{
    build(300);
    // The last stave gets no break: 299 breaks between 300 staves make one page per stave.
    for (uint32_t s = 1; s < 300; ++s) score.staves[s]->pagebreak = true;
    EXPECT_EQ(repaginate(doc, session, pageimageheight(score), sv::Tedit::unrecorded), 300);
    const std::string file = dir.filePath("Long.SVQ").toStdString();
    ASSERT_TRUE(savescoredispatch(score, session, file, Tsavescope::whole(score), false, 1));
    // Emptying the score first means the page numbers checked below have to come from the file.
    resetscore(doc, session);
    ASSERT_TRUE(readscorefile(doc, session, file, false).ok);
    ASSERT_EQ(score.stavecount, 300);
    for (uint32_t s = 1; s <= 300; ++s) ASSERT_EQ(score.staves[s]->pagen, s) << "stave " << s;
    updatepagecount(score, session);
    EXPECT_EQ(score.scorepagecount, 300);
    // Page 257 lies beyond what one byte holds; a number cut to eight bits would turn it into 1.
    EXPECT_EQ(firststaveonpage(score, 257), 257);
}

// Every step undone gives back the document saved before it, byte for byte.
TEST_F(Pagingundo, EditsUndoneStepByStepGiveBackEachSavedDocument)
{
    build(5);
    session.currentstave = 1;
    doc.journal.levels = 100;
    undoopen(doc.journal);
    // Entry 0 is the untouched score and entry k the document after step k, so undoing step k must
    // give entry k - 1.
    std::vector<std::string> saved{document()};

    // The old state is recorded before the change, here and in the edits below, because it is what
    // undo puts back.
    undosavestave(doc, 2, uoinplace);       // a note moves
    score.staves[2]->objects[2].x = 400;
    saved.push_back(document());

    undosave(doc, 2, uoinserted, 1);              // a stave inserted after 2
    Tstaverecord *added = insertstaverecord(score, 3);
    added->sname = "Inserted";
    added->lines = 5;
    added->sy = score.staves[2]->sy + 50;
    // Starts at 4 so that the new stave 3 stays at sy 250 while the former staves 3 to 5 move to
    // make room.
    for (uint32_t s = 4; s <= score.stavecount; ++s) shiftstave(score, uint16_t(s), 100);
    saved.push_back(document());

    undosave(doc, 1, uoremoved, 1);               // the first stave deleted
    removestaverecord(score, 1);
    saved.push_back(document());

    // The step names stave 1, yet the edit touches only page height and scale; undoing it must
    // bring those back too.
    undosavestave(doc, 1, uoinplace);       // the page made smaller
    score.pagesetup.height = 6;
    setstavescale(score, 0.3);
    saved.push_back(document());

    // Called without the unrecorded argument, this must add an undo step of its own, or the
    // countdown below would be one step short.
    ASSERT_GT(repaginate(doc, session, pageimageheight(score)), 1);   // cut into pages
    saved.push_back(document());

    // One step has to cover both renamed staves, since a single undo is expected to restore both
    // names.
    undosavestave(doc, 2, uopair);          // two staves renamed
    score.staves[2]->sname = "Two";
    score.staves[3]->sname = "Three";
    saved.push_back(document());

    for (size_t k = saved.size() - 1; k > 0; --k) {
        SCOPED_TRACE("undoing step " + std::to_string(k));
        ASSERT_TRUE(canundo(doc.journal));
        undolaststep(doc, session);
        EXPECT_EQ(document(), saved[k - 1]);
    }
    // Six edits and six undos leave nothing behind, so no edit recorded an extra step.
    EXPECT_FALSE(canundo(doc.journal));
    EXPECT_EQ(session.currentstave, 1);
}

// Runs the command-line program as a separate process, passing the score in and out through files.
TEST_F(Pagingundo, SvdocPaginateCutsAndSaves)
{
    build(3);
    // A break after stave 1 puts staves 2 and 3 on the second page, hence the expected output of 2
    // pages.
    score.staves[1]->pagebreak = true;
    const std::string in = dir.filePath("in.svq").toStdString();
    writepreparedscorefile(score, in, Tsavescope::whole(score));
    const QString out = dir.filePath("out.svq");
    QProcess p;
    p.start(QStringLiteral(SV_SVDOC), {"paginate", QString::fromStdString(in), out});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), "2 pages\n");
    resetscore(doc, session);
    resetscramble();
    const Ttaggedread r = replacewithtaggedscorefile(score, out.toStdString());
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_EQ(score.stavecount, 3);
    EXPECT_EQ(score.staves[1]->pagen, 1);
    EXPECT_EQ(score.staves[2]->pagen, 2);
    EXPECT_EQ(score.staves[3]->pagen, 2);
    // Stave 2 was built at sy 200; its top at 25 shows that pagination also moves staves, besides
    // numbering their pages.
    EXPECT_EQ(score.staves[2]->miny, 25);
}

} // namespace
