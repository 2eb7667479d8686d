/*
 * Tests the clean-up passes over a score: repeated accidentals, lyric hyphens, separators between
 * systems, vertical spacing, emphasis marks in chords and lyrics off the left end. The fixture
 * keeps an undo journal open, because the accidental pass and the whole tidyscore pass must each
 * be taken back by one undolaststep. Helpers build staves whose links are object numbers, so the
 * tests also watch that links still fit once objects have gone. Running the hyphen or emphasis
 * pass a second time must give 0.
 */
#include "layout/tidytools.h"

#include "documents/readwrite.h"
#include "layout/pagination.h"
#include "layout/undorestore.h"
#include "layout/systemstarts.h"
#include "model/presets.h"
#include "operations/notepitches.h"
#include "operations/playbackprep.h"
#include "operations/staveservices.h"
#include "model/systems.h"
#include "model/undo.h"
#include "../model/scorebuilder.h"
#include "../support/savedstaves.h"

#include <gtest/gtest.h>

#include <functional>
#include "model/textmeasure.h"

#include <string>
#include <vector>

using namespace sv;

namespace {

class Tidytools : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(doc);
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        resetundo(doc);
        ScoreTest::TearDown();
    }
    static Tobjectrecord &accidental(Tstaverecord &st, int x, int p, int8_t type, bool bracketed = false)
    {
        // One step of p is 4 units, upwards for positive p, so p 2 lies 8 above sy. The types used
        // here are 1 for a sharp, 0 for a natural and -1 for a flat.
        Tobjectrecord &a = add(st, okaccidental, x, st.sy - 4 * p);
        a.acc.ap = int8_t(p);
        a.acc.atyp = type;
        a.acc.abrk = bracketed;
        return a;
    }
    // A note with its accidental just before it, linked.
    static void sharpnote(Tstaverecord &st, int x, int p, bool bracketed = false)
    {
        accidental(st, x - 15, p, 1, bracketed);
        // Read at once, while nobj is still the accidental's own number; after addnote it would be
        // the note's.
        const int a = st.nobj;
        addnote(st, x, p).note.nalink = uint8_t(a);
    }
    static void tie(Tstaverecord &st, int from, int to)
    {
        st.objects[from].note.t_rt = uint8_t(to);
        st.objects[to].note.t_lf = uint8_t(from);
    }
    static Tobjectrecord &lyric(Tstaverecord &st, int x, const std::string &text, int y = 0)
    {
        Tobjectrecord &o = add(st, okfulltext, x, y ? y : st.sy + 40);
        o.ttyp = 1;
        o.ftext.fstr = text;
        return o;
    }
    int count(const Tstaverecord &st, uint8_t kind, int symbol = -1)
    {
        int n = 0;
        // A symbol's number is kept in the object's sy, so the filter compares that; a negative
        // symbol counts the whole kind.
        for (int k = 1; k <= st.nobj; ++k)
            n += st.objects[k].typ == kind && (symbol < 0 || st.objects[k].sy == symbol);
        return n;
    }
    // Systems of the given sizes on one page, staves 40 apart, systems 40
    // apart below that.
    void systems(std::initializer_list<int> sizes)
    {
        int32_t y = 60;
        for (int size : sizes) {
            for (int k = 1; k <= size; ++k) {
                Tstaverecord &st = addstave(k < size);
                st.sy = y;
                st.miny = y - 16;
                st.maxy = y + 16;
                st.pagen = 1;
                y += 40;
            }
            // The extra 40 puts 80 between the last stave of a system and the first of the next:
            // sizes {2, 1} give staves at 60, 100 and 180.
            y += 40;
        }
    }
};

} // namespace

TEST_F(Tidytools, RedundantAccidentalsInTheirBar)
{
    struct Case {
        const char *what;
        std::function<void(Tstaverecord &)> build;
        int removed;
        int accidentalsleft;
    };
    const Case cases[] = {
        {"a sharp repeated on its line in one bar goes",
         [](Tstaverecord &st) {
             sharpnote(st, 100, 2);
             sharpnote(st, 200, 2);
         },
         1, 1},
        {"after a barline it stays",
         [](Tstaverecord &st) {
             sharpnote(st, 100, 2);
             add(st, okbarline, 150, st.sy);
             sharpnote(st, 200, 2);
         },
         0, 2},
        {"a bracketed courtesy sharp stays",
         [](Tstaverecord &st) {
             sharpnote(st, 100, 2);
             sharpnote(st, 200, 2, true);
         },
         0, 2},
        {"another line keeps its sharp",
         [](Tstaverecord &st) {
             sharpnote(st, 100, 2);
             sharpnote(st, 200, 3);
         },
         0, 2},
        {"a flat after a sharp on the line stays",
         [](Tstaverecord &st) {
             sharpnote(st, 100, 2);
             accidental(st, 185, 2, -1);
             const int a = st.nobj;
             addnote(st, 200, 2).note.nalink = uint8_t(a);
         },
         0, 2},
        {"a note tied from the left drops its own sign",
         [](Tstaverecord &st) {
             sharpnote(st, 100, -1);
             // The objects are sign 1, note 2, barline 3, sign 4 and note 5, so the tie joins 2 to
             // 5. It carries the sharp over the barline, which makes the second sign needless.
             const int from = st.nobj;
             add(st, okbarline, 150, st.sy);
             sharpnote(st, 200, -1);
             tie(st, from, st.nobj);
         },
         1, 1},
        {"a natural tied from a sharp on its line stays",
         [](Tstaverecord &st) {
             sharpnote(st, 100, 2);
             accidental(st, 185, 2, 0);
             const int a = st.nobj;
             addnote(st, 200, 2).note.nalink = uint8_t(a);
             // a is 3, the natural, so a - 1 is the first note. The tied note has a different sign
             // from the one before it, and the natural has to stay.
             tie(st, a - 1, st.nobj);
         },
         0, 2},
        {"a sign a grace reaches its note across stays",
         [](Tstaverecord &st) {
             sharpnote(st, 100, 2);
             // The grace is 36 before its note but 21 before the sign at 185. Without the sign it
             // would be too far off to be played, so the sign is kept.
             addnote(st, 164, 4).note.nsize = 1;
             sharpnote(st, 200, 2);
         },
         0, 2},
        {"a grace near enough without the sign lets it go",
         [](Tstaverecord &st) {
             sharpnote(st, 100, 2);
             // At 22 from the note itself, the grace is still heard once the sign is gone, so the
             // sign may be dropped.
             addnote(st, 178, 4).note.nsize = 1;
             sharpnote(st, 200, 2);
         },
         1, 1},
    };
    // The pitch of each note, as playback reads them.
    const auto pitches = [&] {
        computestavepitches(score, session, 1, false);
        std::vector<float> v;
        for (int k = 1; k <= score.staves[1]->nobj; ++k)
            if (score.staves[1]->objects[k].typ == oknote) v.push_back(score.staves[1]->objects[k].note.m);
        return v;
    };
    // Notes that play a grace before them.
    const auto gracesheard = [&] {
        Tplaystaves live(score, session);
        linkornaments(live, 1, 0);
        int n = 0;
        for (int k = 1; k <= score.staves[1]->nobj; ++k) n += live.ornamentlink(1, k) != 0;
        return n;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        // A fresh journal for each case keeps the undo at the end from reaching into the case
        // before.
        resetundo(doc);
        doc.journal.levels = 20;
        undoopen(doc.journal);
        Tstaverecord &st = addstave();
        c.build(st);
        const std::vector<std::string> before = svtest::savedstaves(score);
        const int heard = gracesheard();
        const std::vector<float> played = pitches();
        EXPECT_EQ(removeredundantaccidentals(doc, session, 1), c.removed);
        EXPECT_EQ(count(*score.staves[1], okaccidental), c.accidentalsleft);
        // Removing a sign must change neither how many graces are heard nor the pitch of a note; a
        // sign that would do so is not redundant.
        EXPECT_EQ(gracesheard(), heard);
        EXPECT_EQ(pitches(), played);
        // Every note's link names an accidental or nothing.
        for (int k = 1; k <= score.staves[1]->nobj; ++k) {
            // Links are object numbers, and deleting an accidental moves the objects behind it
            // down by one, so the links have to follow.
            const Tobjectrecord &o = score.staves[1]->objects[k];
            if (o.typ == oknote && o.note.nalink) EXPECT_EQ(score.staves[1]->objects[o.note.nalink].typ, okaccidental);
        }
        if (c.removed) {
            undolaststep(doc, session);
            EXPECT_EQ(svtest::savedstaves(score), before) << "one undo step takes the pass back";
        }
    }
}

TEST_F(Tidytools, ALowerStaveReadsTheBarsOfItsSystemAndKeepsItsOwnObjects)
{
    Tstaverecord &top = addstave(true);
    // The barline is on the top stave alone. For the lower stave it puts the sharp at 100 in one
    // bar and those at 200 and 300 in the next. The pass must use it without leaving a barline on
    // the lower stave or losing the tempo mark there.
    add(top, okbarline, 150, top.sy);
    Tstaverecord &low = addstave();
    sharpnote(low, 100, 2);
    sharpnote(low, 200, 2);
    sharpnote(low, 300, 2);
    add(low, oktempo, 120, low.sy - 40);
    EXPECT_EQ(removeredundantaccidentals(doc, session, 2), 1) << "only the one in the second bar repeats";
    EXPECT_EQ(count(*score.staves[2], okaccidental), 2);
    EXPECT_EQ(count(*score.staves[2], okbarline), 0);
    EXPECT_EQ(count(*score.staves[2], oktempo), 1);
    EXPECT_EQ(count(*score.staves[1], okbarline), 1);
}

TEST_F(Tidytools, HyphensBetweenSyllablesAreSpreadEvenly)
{
    Tstaverecord &st = addstave();
    lyric(st, 100, "Glo");
    lyric(st, 160, "---");
    lyric(st, 170, "-");
    lyric(st, 175, "-");
    lyric(st, 400, "ri");
    lyric(st, 450, "a");
    const int moved = tidylyrichyphens(score, session, 1, 1);
    std::vector<int> xs;
    int32_t sylend = 0, nextx = 0;
    for (int k = 1; k <= st.nobj; ++k) {
        const Tobjectrecord &o = st.objects[k];
        if (o.ftext.fstr.view() == "-") xs.push_back(o.x);
        if (o.ftext.fstr.view() == "Glo")
            sylend = o.x + musictextwidth(scorefontfont(score.scorefonts[o.ftext.ffnt]), "Glo");
        if (o.ftext.fstr.view() == "ri") nextx = o.x;
    }
    ASSERT_EQ(xs.size(), 3u) << "a run of dashes became one hyphen";
    const int w = musictextwidth(scorefontfont(score.scorefonts[0]), "-");
    // Three hyphens leave four equal gaps between the end of Glo and the start of ri. If that
    // space were 200 and w 8, gap would be (200 - 24) / 4 = 44 and the hyphens would start 44, 96
    // and 148 after the syllable.
    const int gap = (nextx - sylend - 3 * w) / 4;
    EXPECT_GT(gap, 0);
    EXPECT_EQ(xs, (std::vector<int>{sylend + gap, sylend + 2 * gap + w, sylend + 3 * gap + 2 * w}));
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(tidylyrichyphens(score, session, 1, 1), 0) << "spread hyphens stay";
}

TEST_F(Tidytools, SeparatorsGoBetweenLargeSystemsOnAPage)
{
    struct Case {
        std::initializer_list<int> sizes;
        int placed;
    };
    // In these cases a separator needs at least four staves in both systems it stands between: {4,
    // 3} gets none, while {5, 4, 4} gets one in each of its two gaps.
    for (const Case &c : {Case{{4, 4}, 1}, Case{{3, 3}, 0}, Case{{4, 3}, 0}, Case{{5, 4, 4}, 2}}) {
        SCOPED_TRACE(c.placed);
        resetscore(doc, session);
        createstavezero(score);
        systems(c.sizes);
        EXPECT_EQ(placesystemseparators(score, session, 1, score.stavecount, false), c.placed);
        int found = 0;
        for (int s = 1; s <= score.stavecount; ++s) found += count(*score.staves[s], oksymbol, separatorsymbol);
        EXPECT_EQ(found, c.placed);
        if (c.placed) {
            // The size of the first system is also the number of its last stave, so a and b lie on
            // either side of the first gap. For {4, 4} they are at 180 and 260, with the middle at
            // 220.
            const Tstaverecord &a = *score.staves[*c.sizes.begin()], &b = *score.staves[*c.sizes.begin() + 1];
            ASSERT_EQ(a.nobj, 1);
            EXPECT_EQ(a.objects[1].y, (a.sy + b.sy) / 2 + symbolboxes[separatorsymbol].top - 31);
            EXPECT_EQ(a.objects[1].x, a.minx);
        }
        // Placed again, the old ones go first.
        EXPECT_EQ(placesystemseparators(score, session, 1, score.stavecount, false), c.placed);
    }
}

TEST_F(Tidytools, KeptSeparatorsReturnWhereTheyWere)
{
    systems({2, 2, 2});
    // One below the first system (on its last stave) and one in the older
    // form above the third system's first stave.
    add(*score.staves[2], oksymbol, 20, score.staves[2]->sy + 30).sy = separatorsymbol;
    add(*score.staves[5], oksymbol, 20, score.staves[5]->sy - 30).sy = oldseparatorsymbol;
    add(*score.staves[5], oksymbol, 200, score.staves[5]->sy - 30).sy = oldseparatorsymbol; // too far right
    // With true the old places count and not the sizes; systems of two are below the size that
    // earns a separator. The mark above stave 5 comes back in the newer form on stave 4, the last
    // of the system above, and the one at 200 is left as it is.
    EXPECT_EQ(placesystemseparators(score, session, 1, 6, true), 2);
    EXPECT_EQ(count(*score.staves[2], oksymbol, separatorsymbol), 1);
    EXPECT_EQ(count(*score.staves[4], oksymbol, separatorsymbol), 1);
    EXPECT_EQ(count(*score.staves[5], oksymbol, oldseparatorsymbol), 1);
}

TEST_F(Tidytools, SystemsSpreadEvenlyDownThePage)
{
    score.pagesetup.height = 11;
    score.pagesetup.topm = score.pagesetup.botm = 0.5;
    score.pagesetup.headm = score.pagesetup.footm = 0;
    setstavescale(score, 0.25);
    systems({2, 1, 2});
    EXPECT_EQ(spacesystemsevenly(score, session, 1, 5), 1);
    const int32_t height = pageimageheight(score);
    const int32_t b1 = score.staves[2]->maxy, t2 = score.staves[3]->miny, b2 = score.staves[3]->maxy, t3 = score.staves[4]->miny;
    // The space below the first system, less the heights of the other two, is shared by three
    // gaps, the last one at the foot of the page. With b1 at 116, heights of 32 and 72 and a page
    // of 1000 this would give 780 / 3 = 260.
    const int32_t step = (height - b1 - (b2 - t2) - (score.staves[5]->maxy - t3)) / 3;
    EXPECT_EQ(t2 - b1, step);
    EXPECT_EQ(t3 - b2, step);
    EXPECT_EQ(score.staves[5]->sy - score.staves[4]->sy, 40) << "a system keeps its inner spacing";
}

TEST_F(Tidytools, UniformInternalLookFollowsTheModelSystem)
{
    systems({3, 3});
    // sy, miny and maxy move together, so a stave keeps its extents about its line. The model's
    // staves then lie at 60, 110 and 170, and its gaps of 50 and 60 must replace the two gaps of
    // 40 in the second system.
    score.staves[2]->sy += 10;
    score.staves[2]->miny += 10;
    score.staves[2]->maxy += 10;
    score.staves[3]->sy += 30;
    score.staves[3]->miny += 30;
    score.staves[3]->maxy += 30;
    links.answers = {mryes};
    EXPECT_EQ(uniformsysteminternallook(score, 1, 6, 1), 4);
    EXPECT_EQ(score.staves[5]->sy - score.staves[4]->sy, score.staves[2]->sy - score.staves[1]->sy);
    EXPECT_EQ(score.staves[6]->sy - score.staves[5]->sy, score.staves[3]->sy - score.staves[2]->sy);
    ASSERT_EQ(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[1].text, "4 staves moved");
    links.answers = {mrno};
    links.messages.clear();
    EXPECT_EQ(uniformsysteminternallook(score, 1, 6, 1), 0);
    ASSERT_EQ(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[1].text, "Not yet implemented");
}

TEST_F(Tidytools, TheWholePassLeavesUntouchedStavesAloneAndIsOneUndoStep)
{
    systems({2, 2});
    sharpnote(*score.staves[1], 100, 2);
    sharpnote(*score.staves[1], 200, 2);
    sharpnote(*score.staves[2], 100, 1);
    lyric(*score.staves[3], 100, "la");
    lyric(*score.staves[3], 120, "-");
    lyric(*score.staves[3], 300, "la");
    addnote(*score.staves[4], 100, 0);
    const std::vector<std::string> before = svtest::savedstaves(score);
    // Two staves change: stave 1 loses its second sharp and stave 3 has its hyphen moved. Staves 2
    // and 4 have nothing to tidy and must come out the same when saved.
    EXPECT_EQ(tidyscore(doc, session, 1, score.stavecount), 2);
    const std::vector<std::string> after = svtest::savedstaves(score);
    ASSERT_EQ(after.size(), before.size());
    // Block 0 is stave 0, the header stave.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_NE(after[3], before[3]);
    EXPECT_EQ(after[4], before[4]);
    undolaststep(doc, session);
    EXPECT_EQ(svtest::savedstaves(score), before);
    // The one undo used up the journal, so both changes were in a single step.
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Tidytools, EmphasesOfTwoVoiceChordsGoToTheTail)
{
    Tstaverecord &st = addstave();
    // Two voices at 100: upper stem up with a tenuto on its top note, lower
    // stem down with a staccato on its bottom note.
    Tobjectrecord &top = addnote(st, 100, 4);
    // s is the stem direction, 0 up and 1 down. Two directions at one x make two voices, and the
    // marks then move to the tail: emp 1 becomes 4 and stac 1 becomes 3.
    top.note.s = 0;
    top.note.emp = 1;
    addnote(st, 100, 2).note.s = 0;
    Tobjectrecord &bottom = addnote(st, 100, -3);
    bottom.note.s = 1;
    bottom.note.stac = 1;
    // One voice at 200: nothing changes.
    Tobjectrecord &single = addnote(st, 200, 4);
    single.note.s = 0;
    single.note.emp = 2;
    addnote(st, 200, 0).note.s = 0;
    // The result counts the two marks moved. In the chord at 200 both stems go up, so its emp 2
    // stays.
    EXPECT_EQ(tidychordemphases(score, 1, 1), 2);
    EXPECT_EQ(st.objects[1].note.emp, 4) << "Tenuto at tail";
    EXPECT_EQ(st.objects[3].note.stac, 3) << "Staccato at tail";
    EXPECT_EQ(st.objects[4].note.emp, 2);
    EXPECT_EQ(tidychordemphases(score, 1, 1), 0);
}

TEST_F(Tidytools, LyricsLeftOfTheStaveAreOfferedAnotherType)
{
    Tstaverecord &st = addstave();
    // Starting 5 before the left end is enough for the text to count as off the stave; Yes then
    // turns the lyric into type 0.
    lyric(st, st.minx - 5, "la");
    links.answers = {mryes};
    EXPECT_TRUE(checkleftlyrics(score, 1, true));
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].heading, "Tidy stave left");
    EXPECT_NE(links.messages[0].text.find("On stave 1, off the left of the stave, 1 item of text has been found "
                                          "which has a text type of \"Lyrics\"."),
              std::string::npos);
    EXPECT_EQ(st.objects[1].ttyp, 0);
}
