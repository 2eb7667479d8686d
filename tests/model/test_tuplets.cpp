/*
 * Tests the marks drawn for tuplets: a digit alone over a beamed group, or a bracket with a digit
 * where the notes are not all beamed together. Notes are laid on one stave at known places, then
 * marked by one of three routes: directly for a set of notes, by the command on the selection, or
 * by the pass that finds tuplets under beams. Marks are ordinary objects appended after the notes,
 * so the tests find them by kind and compare their geometry with sums made from the note
 * positions. Running the command or the beam pass again must not add a second mark.
 */
#include "model/presets.h"
#include "model/selection.h"
#include "model/tuplets.h"
#include "model/session.h"
#include "services/programstate.h"
#include "scorebuilder.h"

#include <cstdlib>
#include <vector>

namespace {

using svtest::ScoreTest;

// Holds one stave in st and resets presets, program state and edit mode around each test, because
// the command works on the session as well as the score.
class Tuplets : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        sv::initpresets();
        sv::resetprogramstate();
        session.editmode = session.previouseditmode = sv::emnothing;
        st = &addstave(); // sy 100
    }
    void TearDown() override
    {
        sv::resetprogramstate();
        session.editmode = session.previouseditmode = sv::emnothing;
        ScoreTest::TearDown();
    }
    // Appends a note whose height is fixed by p, so expected positions can be worked out by hand:
    // p 2 gives y 92 and p -6 gives y 124. Stem 0 points up and 1 down; d 3 is a crotchet and 4 a
    // quaver.
    sv::Tobjectrecord &note(int x, int p, uint8_t stem, uint8_t d = 3)
    {
        sv::Tobjectrecord &o = addnote(*st, x, p, d);
        o.y = st->sy - 4 * p; // a normal stave: 4 units a step
        o.note.s = stem;
        return o;
    }
    // Links the notes both ways by their object numbers, which count from 1, and gives each the
    // ratio dm. The low byte is the figure shown and the high byte the time it fills, so 0x0203 is
    // three in the time of two. The outer ends get no link, which is what ends the beam.
    void beam(std::vector<int> chain, uint16_t dm)
    {
        for (std::size_t i = 0; i < chain.size(); ++i) {
            st->objects[chain[i]].note.dm = dm;
            if (i + 1 < chain.size()) {
                st->objects[chain[i]].note.b_rt = uint8_t(chain[i + 1]);
                st->objects[chain[i + 1]].note.b_lf = uint8_t(chain[i]);
            }
        }
    }
    // Returns object numbers in stave order, so marks come out in the order they were added.
    std::vector<int> ofkind(uint8_t kind) const
    {
        std::vector<int> v;
        for (int i = 1; i <= st->nobj; ++i)
            if (st->objects[i].typ == kind) v.push_back(i);
        return v;
    }
    // The centre of a digit's glyph on the page.
    static void digitcentre(const sv::Tobjectrecord &o, int &x, int &y)
    {
        const sv::Tglyphbox &box = sv::glyphboxes[o.sy];
        x = o.x + (box.left + box.right) / 2 - 20;
        y = o.y + (box.top + box.bottom) / 2 - 32;
    }
    sv::Tstaverecord *st = nullptr;
};

// The glyph's box, not its reference point, lands on the point: a glyph
// drawn off the middle of its cell (179) shows it plainly.
TEST_F(Tuplets, DigitIsCentredOnItsPoint)
{
    const struct {
        uint8_t base, n;
    } cases[] = {{169, 3}, {244, 5}, {169, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.base + c.n));
        // Setting the count to 0 empties the stave, so the new digit is object 1 in each case.
        st->nobj = 0;
        sv::addtupletdigit(*st, 300, 50, c.base, c.n);
        ASSERT_EQ(st->nobj, 1);
        const sv::Tobjectrecord &d = st->objects[1];
        EXPECT_EQ(d.typ, sv::oksymbol);
        EXPECT_EQ(d.sy, c.base + c.n);
        int x, y;
        digitcentre(d, x, y);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 50);
    }
}

TEST_F(Tuplets, BeamedQuaversStemUpGetADigitAboveAndNoBracket)
{
    note(100, 0, 0, 4);
    note(130, 1, 0, 4);
    note(160, 0, 0, 4);
    beam({1, 2, 3}, 0x0203);
    sv::Tobjectset set;
    set.set(1).set(2).set(3);
    sv::tupletmarkforgroup(*st, set, 3);
    EXPECT_TRUE(ofkind(sv::okline).empty());
    const std::vector<int> digits = ofkind(sv::oksymbol);
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_EQ(st->objects[digits[0]].sy, 172);
    // Stem ends 28 above the heads (y 100) at x + 5: the digit stands 20
    // above their middle.
    int x, y;
    digitcentre(st->objects[digits[0]], x, y);
    EXPECT_NEAR(x, 135, 1);
    EXPECT_NEAR(y, 72 - 20, 1);

    // Stem ends the chord layout computed win over the estimate.
    st->nobj = 3;
    st->objects[1].note.validated = true;
    st->objects[3].note.validated = true;
    st->objects[1].note.stemendx = 104;
    st->objects[1].note.stemendy = 60;
    st->objects[3].note.stemendx = 164;
    st->objects[3].note.stemendy = 70;
    sv::tupletmarkforgroup(*st, set, 3);
    digitcentre(st->objects[4], x, y);
    // Midway between the two outer stem ends: (104 + 164) / 2 = 134 across and (60 + 70) / 2 = 65
    // down, then 20 higher.
    EXPECT_NEAR(x, 134, 1);
    EXPECT_NEAR(y, 65 - 20, 1);
}

TEST_F(Tuplets, UnbeamedCrotchetsStemDownGetABracketBelow)
{
    // The bracket takes its leg length from this global; the check for 12 further down depends on
    // it.
    sv::leglength = 12;
    note(100, 2, 1);
    note(140, -6, 1); // low in the middle: the bracket must clear it
    note(180, 0, 1);
    sv::Tobjectset set;
    set.set(1).set(2).set(3);
    sv::tupletmarkforgroup(*st, set, 3);
    const std::vector<int> lines = ofkind(sv::okline);
    ASSERT_EQ(lines.size(), 1u);
    const sv::Tobjectrecord &line = st->objects[lines[0]];
    // A bracket below starts 12 left of the first note and ends 4 right of the last, 88 to 184;
    // above the notes the overhangs swap, as the mixed stems test shows.
    EXPECT_EQ(line.x, 88);
    EXPECT_EQ(line.line.relx, 184 - 88);
    EXPECT_EQ(line.line.ldep, 1);
    EXPECT_EQ(line.line.ltyp, 3);
    EXPECT_EQ(line.line.seg, 0);
    EXPECT_EQ(line.line.gap, 20);
    EXPECT_EQ(line.line.leg, 12);
    EXPECT_EQ(line.line.legdir, 2); // legs up from a bracket below
    EXPECT_EQ(line.line.wend, 6);
    // Below every stem end (head + 28) by 5 at least.
    for (int i = 1; i <= 3; ++i) {
        const sv::Tobjectrecord &n = st->objects[i];
        // The height of the sloping line at this note's x. The middle note is the hard one: its
        // head is at 124 and its stem ends at 152, so the line must lie at 156 or lower on the
        // page, with 1 allowed for rounding.
        const double liney = line.y + double(line.line.rely) * (n.x - line.x) / line.line.relx;
        EXPECT_GE(liney, std::max(n.y + 28, st->sy) + 5 - 1) << i;
    }
    const std::vector<int> digits = ofkind(sv::oksymbol);
    ASSERT_EQ(digits.size(), 1u);
    int x, y;
    digitcentre(st->objects[digits[0]], x, y);
    EXPECT_NEAR(x, (88 + 184) / 2, 1);
    EXPECT_NEAR(y, line.y + line.line.rely / 2, 1);
}

TEST_F(Tuplets, MixedStemsPutTheBracketAbove)
{
    // One stem down and one up, so neither side is the stem side of the whole group.
    note(100, 2, 1);
    note(140, -2, 0);
    sv::Tobjectset set;
    set.set(1).set(2);
    sv::tupletmarkforgroup(*st, set, 2);
    const std::vector<int> lines = ofkind(sv::okline);
    ASSERT_EQ(lines.size(), 1u);
    const sv::Tobjectrecord &line = st->objects[lines[0]];
    EXPECT_EQ(line.x, 96);
    EXPECT_EQ(line.x + line.line.relx, 152);
    EXPECT_EQ(line.line.legdir, 1);
    // The first head is at y 92, so the bracket must start at 67 or higher on the page.
    EXPECT_LE(line.y, st->objects[1].y - 5 - 20);
    EXPECT_EQ(st->objects[ofkind(sv::oksymbol)[0]].sy, 171);
}

TEST_F(Tuplets, CommandTwiceLeavesOneBracketAndOneDigit)
{
    note(100, 2, 1);
    note(140, 1, 1);
    note(180, 0, 1);
    for (int k = 1; k <= 3; ++k) sv::selectobject(session, 1, k);
    sv::placetupletbracket(score, session, 3);
    sv::placetupletbracket(score, session, 3);
    EXPECT_EQ(ofkind(sv::okline).size(), 1u);
    EXPECT_EQ(ofkind(sv::oksymbol).size(), 1u);
    // A different number replaces the mark too.
    sv::placetupletbracket(score, session, 5);
    ASSERT_EQ(ofkind(sv::oksymbol).size(), 1u);
    EXPECT_EQ(st->objects[ofkind(sv::oksymbol)[0]].sy, 174);
    EXPECT_EQ(ofkind(sv::okline).size(), 1u);
}

TEST_F(Tuplets, CommandOverBeamedChordsMarksOnce)
{
    note(100, 0, 0, 4);  // 1: chord with 2, its tail on 1
    note(100, -4, 0, 4); // 2
    note(130, 0, 0, 4);  // 3
    note(160, 0, 0, 4);  // 4
    st->objects[1].note.showtail = true;
    beam({1, 3, 4}, 0x0203);
    // Note 1, which carries the beam for its chord, is left out of the selection. The command
    // still has to see a beamed group, or it would draw a bracket.
    for (int k = 2; k <= 4; ++k) sv::selectobject(session, 1, k);
    sv::placetupletbracket(score, session, 3);
    sv::placetupletbracket(score, session, 3);
    EXPECT_TRUE(ofkind(sv::okline).empty());
    EXPECT_EQ(ofkind(sv::oksymbol).size(), 1u);
}

TEST_F(Tuplets, BeamedTupletsAreMarkedOnceAndCrossStaveGroupsNot)
{
    note(100, 0, 0, 4);
    note(130, 0, 0, 4);
    note(160, 0, 0, 4);
    beam({1, 2, 3}, 0x0203); // a triplet
    note(200, 0, 0, 4);
    note(230, 0, 0, 4);
    beam({4, 5}, 0x0101);    // plain quavers (1:1)
    note(300, 0, 0, 4);
    note(330, 0, 0, 4);
    beam({6, 7}, 0x0203);    // leaves the stave
    // The link names note 1 of another stave, not the triplet's first note here; bodn tells them
    // apart, and the group must get no figure.
    st->objects[7].note.b_rt = 1;
    st->objects[7].note.bodn = true;
    note(400, 0, 0, 4);
    note(430, 0, 0, 4);
    beam({8, 9}, 0x0302);    // a duplet after it
    note(500, 0, 0, 4);
    note(530, 0, 0, 4);
    beam({10, 11}, 0);

    sv::beamedtupletmarks(*st);
    sv::beamedtupletmarks(*st);
    std::vector<int> symbols;
    for (int i : ofkind(sv::oksymbol)) symbols.push_back(st->objects[i].sy);
    // Only the triplet and the duplet are marked: 169 + 3 and 169 + 2. The 1:1 pair, the pair
    // leaving the stave and the pair with no ratio get nothing, and the second pass adds nothing.
    EXPECT_EQ(symbols, (std::vector<int>{172, 171}));
    EXPECT_TRUE(ofkind(sv::okline).empty());
    sv::Tobjectrecord &three = st->objects[ofkind(sv::oksymbol)[0]];
    EXPECT_GT(three.x, 100);
    EXPECT_LT(three.x, 170);

    sv::Tstaverecord &other = addstave();
    addnote(other, 100, 0, 4).note.dm = 0x0405;
    addnote(other, 130, 0, 4).note.dm = 0x0405;
    other.objects[1].note.b_rt = 2;
    other.objects[2].note.b_lf = 1;
    sv::beamedtupletmarksrange(score, 1, 2);
    // The figure comes from the ratio, not from counting notes: two notes marked five in the time
    // of four show a 5. The first stave, also in the range, keeps its two digits.
    EXPECT_EQ(other.objects[3].sy, 174);
    EXPECT_EQ(ofkind(sv::oksymbol).size(), 2u);
}

TEST_F(Tuplets, EveryTupletUnderABeamHasItsOwnFigure)
{
    constexpr uint16_t three = 0x0203, none = 0x0101;
    struct Case {
        const char *what;
        std::vector<uint16_t> ratios;          // one beamed quaver each, 30 apart
        std::vector<std::pair<int, int>> marked; // first and last note under each figure
    };
    // Runs of equal ratio are cut into whole tuplets where they divide evenly, six triplet quavers
    // into two groups. Four do not divide into threes, so they share one figure.
    const Case cases[] = {
        {"two triplets", {three, three, three, three, three, three}, {{0, 2}, {3, 5}}},
        {"a quaver, then a triplet", {none, three, three, three}, {{1, 3}}},
        {"triplet, quaver, triplet", {three, three, three, none, three, three, three}, {{0, 2}, {4, 6}}},
        {"four in the time of two", {three, three, three, three}, {{0, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        st->nobj = 0;
        std::vector<int> chain;
        for (std::size_t i = 0; i < c.ratios.size(); ++i) {
            note(100 + 30 * int(i), 0, 0, 4);
            chain.push_back(st->nobj);
        }
        beam(chain, 0);
        // Has to follow the call to beam, which writes its single ratio into every note of the
        // chain.
        for (std::size_t i = 0; i < c.ratios.size(); ++i) st->objects[chain[i]].note.dm = c.ratios[i];
        sv::beamedtupletmarks(*st);
        const std::vector<int> digits = ofkind(sv::oksymbol);
        EXPECT_TRUE(ofkind(sv::okline).empty());
        EXPECT_EQ(digits.size(), c.marked.size());
        // The loop below pairs digits with expected groups by position, so it runs only when the
        // counts agree.
        if (digits.size() != c.marked.size()) continue;
        for (std::size_t g = 0; g < digits.size(); ++g) {
            int x = 0, y = 0;
            digitcentre(st->objects[digits[g]], x, y);
            EXPECT_EQ(st->objects[digits[g]].sy, 172);
            // The digit must fall within its own group. In the first case the second triplet spans
            // notes at 190 to 250, so its digit may lie from 190 to 260, the extra 10 leaving room
            // for the stem's offset.
            EXPECT_GE(x, 100 + 30 * c.marked[g].first) << g;
            EXPECT_LE(x, 110 + 30 * c.marked[g].second) << g;
        }
    }

    // A beamed triplet under a bracket keeps the bracket's figure alone.
    st->nobj = 0;
    // The crotchet belongs to the triplet but not to the beam, so the group needs a bracket
    // although two of its notes are beamed.
    note(100, 0, 1, 3).note.dm = three;
    note(130, 0, 1, 4);
    note(160, 0, 1, 4);
    beam({2, 3}, three);
    sv::Tobjectset set;
    for (int i : {1, 2, 3}) set.set(i);
    sv::tupletmarkforgroup(*st, set, 3);
    ASSERT_EQ(ofkind(sv::okline).size(), 1u);
    sv::beamedtupletmarks(*st);
    EXPECT_EQ(ofkind(sv::oksymbol).size(), 1u);

    // Two triplets that each hold a rest, one beam through their notes:
    // each bracket keeps its own figure.
    st->nobj = 0;
    for (int i = 0; i < 6; ++i) note(100 + 30 * i, 0, 1, 4).note.dm = three;
    // The rests are the outer notes of the two groups, leaving the beam to run from the second
    // note to the fifth, across the boundary between the triplets.
    st->objects[1].note.rest = true;
    st->objects[6].note.rest = true;
    beam({2, 3, 4, 5}, three);
    for (const std::vector<int> &group : {std::vector<int>{1, 2, 3}, std::vector<int>{4, 5, 6}}) {
        sv::Tobjectset g;
        for (int i : group) g.set(i);
        sv::tupletmarkforgroup(*st, g, 3);
    }
    ASSERT_EQ(ofkind(sv::okline).size(), 2u);
    ASSERT_EQ(ofkind(sv::oksymbol).size(), 2u);
    sv::beamedtupletmarks(*st);
    EXPECT_EQ(ofkind(sv::okline).size(), 2u);
    std::vector<int> centres;
    for (int i : ofkind(sv::oksymbol)) {
        int x = 0, y = 0;
        digitcentre(st->objects[i], x, y);
        centres.push_back(x);
    }
    ASSERT_EQ(centres.size(), 2u);
    // The groups span 100 to 160 and 190 to 250. A figure placed for the beam as a whole would sit
    // near 175 and miss both ranges.
    EXPECT_LE(std::abs(centres[0] - 135), 20);
    EXPECT_LE(std::abs(centres[1] - 225), 20);
}

} // namespace
