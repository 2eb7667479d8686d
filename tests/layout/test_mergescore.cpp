/*
 * Merges a score file into the open score at a given stave and checks the order, spacing, pages
 * and fonts that result, or that a refusal changes nothing. The fixture has one score for both
 * roles: a test builds the other file's staves in it, writes them out, clears it and then builds
 * the score to merge into. Files come in two formats, the tagged one and the legacy record one,
 * and both go through mergescorefile.
 */
#include "layout/mergescore.h"

#include "documents/fonttable.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scorewriter.h"
#include "model/extents.h"
#include "services/library1.h"
#include "../model/scorebuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace sv;

namespace {

class Mergescore : public svtest::ScoreTest {
protected:
    // Staves named prefix1.. 60 apart, each its own system unless joined.
    void build(const std::string &prefix, int n, bool joined)
    {
        score.pagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, false, 0};
        setstavescale(score, 0.3);
        // The last stave is never joined, so a joined build is one complete system and doesn't run
        // on into whatever follows it.
        for (int i = 1; i <= n; ++i) {
            Tstaverecord &st = addstave(joined && i < n);
            // The first stave lands at 100, the second at 160 and so on.
            st.sy = 40 + 60 * i;
            st.sname = prefix + std::to_string(i);
            st.pagen = 1;
            addnote(st, 100, 0, 3);
            // The spacing tests compare miny and maxy, so the extents must be worked out after the
            // note is added.
            computestaveextents(score, st);
        }
    }
    std::string path(const std::string &name) const { return dir.path().toStdString() + "/" + name; }
    // A tagged file of n joined staves named B1..Bn; the score is cleared after.
    std::string taggedfile(const std::string &name, int n)
    {
        // The open score is used as scratch space here, so a test must call this before it builds
        // its own staves.
        build("B", n, true);
        writepreparedscorefile(score, path(name), Tsavescope::whole(score));
        fresh();
        return path(name);
    }
    void writebytes(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        QFile f(QString::fromStdString(name));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    }
    // Stave zero is put back after the reset, ahead of any new staves. The messages go as well, so
    // that a later count covers the merge alone.
    void fresh()
    {
        resetscore(doc, session);
        createstavezero(score);
        resetfonttable();
        links.messages.clear();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->sname.str());
        return v;
    }
    QTemporaryDir dir;
};

TEST_F(Mergescore, ThreeStavesAfterStaveTwoOfFive)
{
    const std::string other = taggedfile("other.svq", 3);
    build("A", 5, false);
    bool ok = false;
    mergescorefile(doc, session, 2, other, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(names(), (std::vector<std::string>{"A1", "A2", "B1", "B2", "B3", "A3", "A4", "A5"}));
    // The old stave 3 is now stave 6 and has moved down until its top is 10 below the bottom of
    // the last merged stave.
    EXPECT_EQ(score.staves[6]->miny, score.staves[5]->maxy + 10);
    // The merged staves keep their own distances.
    EXPECT_EQ(score.staves[4]->sy - score.staves[3]->sy, 60);
    EXPECT_EQ(score.staves[5]->sy - score.staves[4]->sy, 60);
    EXPECT_GT(score.staves[3]->miny, score.staves[2]->miny);
    for (uint32_t s = 1; s <= score.stavecount; ++s) EXPECT_EQ(score.staves[s]->nobj, 1) << s;
}

TEST_F(Mergescore, BeforeTheFirstStaveTheMergedStavesOpenTheScoreAtTen)
{
    const std::string other = taggedfile("other.svq", 2);
    build("A", 2, false);
    bool ok = false;
    // Position 0 means ahead of stave 1. The old staves follow the merged ones with the same gap
    // of 10.
    mergescorefile(doc, session, 0, other, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(names(), (std::vector<std::string>{"B1", "B2", "A1", "A2"}));
    EXPECT_EQ(score.staves[1]->miny, 10);
    EXPECT_EQ(score.staves[3]->miny, score.staves[2]->maxy + 10);
}

TEST_F(Mergescore, StavesMergedAfterTheLastAreOnAPage)
{
    const std::string tagged = taggedfile("other.svq", 2);
    build("R", 2, false);
    writebytes(path("record.svq"), buildlegacyscore(score, {.first = 0, .last = score.stavecount}));
    // Both formats are tried because each has its own way of storing staves, and the merged ones
    // must end up on page 1 either way.
    for (const std::string &file : {tagged, path("record.svq")}) {
        fresh();
        build("A", 2, false);
        bool ok = false;
        mergescorefile(doc, session, 2, file, ok);
        ASSERT_TRUE(ok) << file;
        ASSERT_EQ(score.stavecount, 4u);
        for (uint32_t s = 1; s <= score.stavecount; ++s) EXPECT_EQ(score.staves[s]->pagen, 1) << file << " stave " << s;
        EXPECT_EQ(score.scorepagecount, 1) << file;
    }
}

TEST_F(Mergescore, RefusalsLeaveTheScoreAlone)
{
    const std::string other = taggedfile("other.svq", 2);
    // The copy has the same content as the tagged file, so only the extension can bring about its
    // refusal.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(other), QString::fromStdString(path("other.svt"))));
    // A record file whose header promises 9999 staves.
    build("C", 1, false);
    std::vector<uint8_t> bytes = buildlegacyscore(score, {.first = 0, .last = score.stavecount, .screenppi = 96});
    // The stave count is split between two header bytes, the low one at 0 and the high one at 15:
    // 9999 is 39 * 256 + 15. With the two staves already open the total is the 10001 of the
    // message.
    bytes[0] = 9999 % 256;
    bytes[15] = 9999 / 256;
    writebytes(path("huge.svq"), bytes);
    fresh();
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {path("other.svt"), "Cannot merge a which is not a normal file (eg a NoteWorthy file).\nFirst translate the "
                            "file to be merged by loading it and resaving it."},
        {path("huge.svq"), "There would be too many staves in the resulting file (10001)"},
        {path("missing.svq"), "Score cannot be found: " + path("missing.svq")},
    };
    for (const Case &c : cases) {
        fresh();
        build("A", 2, false);
        const int32_t y = score.staves[2]->sy;
        // ok starts out true so that the false expected below can only come from the merge.
        bool ok = true;
        mergescorefile(doc, session, 1, c.file, ok);
        EXPECT_FALSE(ok) << c.file;
        EXPECT_EQ(score.stavecount, 2u);
        EXPECT_EQ(score.staves[2]->sy, y);
        ASSERT_EQ(links.messages.size(), 1u) << c.file;
        EXPECT_EQ(links.messages[0].text, c.message);
        EXPECT_EQ(links.messages[0].heading, "File merge");
    }
}

TEST_F(Mergescore, RecordFileFontsFollowTheScoresFonts)
{
    // The other file: one stave with texts in its fonts 1 and 2.
    build("R", 1, false);
    // The two texts use fonts 1 and 2, numbers that the receiving score also has in use, so the
    // merge has to renumber them.
    for (int f = 1; f <= 2; ++f) {
        Tobjectrecord &t = add(*score.staves[1], oktext, 100 + 50 * f, score.staves[1]->sy - 30);
        t.text.font = uint8_t(f);
        t.text.text = "t" + std::to_string(f);
        score.scorefonts[f] = Tscorefont{true, "Other " + std::to_string(f), 10 + f, 0, 0, 1};
    }
    uint8_t used = 0;
    // compactfonts sets used, which the record writer takes as its number of fonts, so it must run
    // first.
    compactfonts(score, used);
    writebytes(path("record.svq"), buildlegacyscore(score, {.first = 0, .last = score.stavecount, .fontsinuse = used}));
    // This also clears the font table; otherwise the other file's fonts would still be there when
    // the merge looks for free places.
    fresh();
    build("A", 2, false);
    for (int f = 1; f <= 4; ++f) {
        Tobjectrecord &t = add(*score.staves[1], oktext, 100 + 50 * f, score.staves[1]->sy - 30);
        t.text.font = uint8_t(f);
        t.text.text = "a";
        score.scorefonts[f] = Tscorefont{true, "Own " + std::to_string(f), 12, 0, 0, 1};
    }
    bool ok = false;
    mergescorefile(doc, session, 1, path("record.svq"), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(score.stavecount, 3u);
    std::vector<int> fonts;
    for (int k = 1; k <= score.staves[2]->nobj; ++k)
        if (score.staves[2]->objects[k].typ == oktext) fonts.push_back(score.staves[2]->objects[k].text.font);
    // Own fonts fill 1 to 4, so the incoming 1 and 2 become 5 and 6, both in the texts and in the
    // table. Other 2 had size 10 + 2, the 12 checked at place 6.
    EXPECT_EQ(fonts, (std::vector<int>{5, 6}));
    EXPECT_EQ(score.scorefonts[5].name, "Other 1");
    EXPECT_EQ(score.scorefonts[6].size, 12);
    EXPECT_EQ(score.staves[2]->midiU, 0);
    EXPECT_EQ(score.staves[3]->miny, score.staves[2]->maxy + 10);
}

} // namespace
