/*
 * Exercises operations on sets and groups of objects: merging barlines at one place, deleting or
 * blanking sets, questions about systems and bar numbers, height limits, and selecting curves,
 * heights or whole columns. Each test builds staves through the fixture, runs an operation, then
 * looks at the records left on the stave or at the selection in the session. Object and stave
 * numbers start at 1, and deletion renumbers what follows, so expected indices depend on the order
 * in which objects were added.
 */
#include "model/objectgroups.h"
#include "model/objectpoints.h"
#include "model/selection.h"
#include "model/session.h"
#include "scorebuilder.h"

#include <climits>

namespace {

using namespace sv;

class Objectgroups : public svtest::ScoreTest {
protected:
    // Places the barline at the stave's own height and returns the stored record, so a caller can
    // go on to set other fields, such as bn.
    Tobjectrecord &barline(Tstaverecord &st, int x, uint8_t btyp)
    {
        Tobjectrecord &o = add(st, okbarline, x, st.sy);
        o.barline.btyp = btyp;
        return o;
    }
    // Lists the types in object order, which lets a test check both which barlines survived and
    // their sequence.
    std::vector<int> barlinetypes(uint16_t s)
    {
        std::vector<int> v;
        for (int i = 1; i <= score.staves[s]->nobj; ++i)
            if (score.staves[s]->objects[i].typ == okbarline) v.push_back(score.staves[s]->objects[i].barline.btyp);
        return v;
    }
};

TEST_F(Objectgroups, CoincidentBarlinesMergeByRank)
{
    struct Case {
        std::vector<uint8_t> types;
        std::vector<int> left;
    } cases[] = {
        {{3, 2}, {4}},        // repeat end + repeat start = repeat both
        {{2, 3}, {4}},
        {{2, 3, 3}, {4}},
        {{0, 1}, {1}},        // single + double keep the double
        {{1, 0}, {1}},
        {{6, 5, 0}, {5}},     // dotted, ending, single: the ending
        {{2, 4}, {4}},
        {{3, 2, 0}, {3}},     // not exactly the two repeats: the first of equal rank stays
    };
    // Type 4 results when the types at the point are just 2 and 3, in either order and with
    // repeats allowed. {2, 3, 3} therefore gives 4, while the extra 0 in {3, 2, 0} prevents the
    // merge.
    for (const auto &c : cases) {
        // Each case starts from an empty score. Stave zero has to be created first so that the
        // stave added next gets number 1.
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = addstave();
        addnote(st, 50, 0);
        for (uint8_t t : c.types) barline(st, 200, t);
        addnote(st, 250, 0);
        // One barline survives whatever the mix, so the count removed is the number of types minus
        // one.
        EXPECT_EQ(removeduplicatebarlines(score, session, 1, 1), int32_t(c.types.size()) - 1);
        EXPECT_EQ(barlinetypes(1), c.left) << int(c.types[0]) << "," << int(c.types[1]);
    }
}

TEST_F(Objectgroups, BarlinesAtDifferentPlacesStay)
{
    Tstaverecord &st = addstave();
    barline(st, 100, 0);
    addnote(st, 150, 0);
    barline(st, 200, 1);
    // Coincidence is judged by x: barlines at 100 and 200 both stay, with their types unchanged.
    EXPECT_EQ(removeduplicatebarlines(score, session, 1, 1), 0);
    EXPECT_EQ(barlinetypes(1), (std::vector<int>{0, 1}));
}

TEST_F(Objectgroups, DeletingSetsSparesMarkedAndImmobileMembers)
{
    Tstaverecord &st = addstave();
    addnote(st, 50, 0);
    Tobjectrecord &marked = add(st, oksymbol, 60);
    marked.gaset = galinestart;
    addnote(st, 70, 0);
    Tobjectset set;
    set.set(1).set(2).set(3);
    // Both notes go, but the symbol is spared because of its gaset mark, and it moves from number
    // 2 to number 1.
    deleteobjectsetunflagged(score, session, 1, set);
    ASSERT_EQ(st.nobj, 1);
    EXPECT_EQ(st.objects[1].typ, oksymbol);

    Tobjectrecord &text = add(st, okfulltext, 80);
    text.gaset = gaimmobile;
    text.ftext.fstr = "Andante";
    addnote(st, 90, 0);
    // The stave now holds the symbol, the text and the note as 1, 2 and 3. Only the note is
    // deleted, hence the result 1, and the text keeps number 2.
    Tobjectset both;
    both.set(2).set(3);
    EXPECT_EQ(deletekeepingimmobiletexts(score, session, 1, both), 1);
    ASSERT_EQ(st.nobj, 2);
    EXPECT_EQ(st.objects[2].typ, okfulltext);

    Tobjectset one;
    one.set(1);
    // Clearing blanks the record to oknothing without taking it out, so nobj and the numbers of
    // later objects stay as they were. The gaset mark on this symbol does not protect it here.
    clearobjectset(score, 1, one);
    EXPECT_EQ(st.nobj, 2);
    EXPECT_EQ(st.objects[1].typ, oknothing);
}

TEST_F(Objectgroups, ScoreQuestions)
{
    // A true flag joins a stave to the one below it, so these four form the systems 1-2 and 3-4.
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave(false);
    Tstaverecord &c = addstave(true);
    Tstaverecord &d = addstave(false);
    EXPECT_FALSE(systemsizesdiffer(score));   // two systems of two staves
    // Joining stave 4 to the fifth stave makes systems of two and three staves.
    d.join = true;
    addstave();
    EXPECT_TRUE(systemsizesdiffer(score));    // the second system now holds three
    d.join = false;

    EXPECT_FALSE(hasbarnumbers(score));
    barline(a, 100, 0).barline.bn = 2;
    EXPECT_TRUE(hasbarnumbers(score));

    Tobjectrecord o;
    initobjectkind(o, oksymbol);
    // Codes 70 and 137 count as bar-like; their neighbour 71 shows that the test is not a range.
    for (uint8_t sy : {70, 137, 71}) {
        o.sy = sy;
        EXPECT_EQ(isbarlikeobject(o), sy != 71);
    }

    a.join = false;
    b.join = false;
    c.join = true;
    // The joins now give the systems 1, 2 and 3-4, with the fifth stave alone. Numbers are
    // switched on for the top stave of a system only. The range ends far beyond the last stave.
    showbarnumbersrange(score, 0, 60);
    EXPECT_TRUE(score.staves[1]->showbn);
    EXPECT_TRUE(score.staves[2]->showbn);
    EXPECT_TRUE(score.staves[3]->showbn);
    EXPECT_FALSE(score.staves[4]->showbn);   // joined to stave 3
}

TEST_F(Objectgroups, SetHeights)
{
    Tstaverecord &st = addstave();
    add(st, oksymbol, 10, 40);
    add(st, oksymbol, 20, 90);
    add(st, oksymbol, 30, 70);
    session.currentstave = 1;
    Tobjectset set;
    // An empty set returns the extreme opposite to what is sought, so any real height would
    // replace it in a later comparison. Note that the upper search gives -INT32_MAX, not
    // INT32_MIN.
    EXPECT_EQ(objectsetminy(score, session.currentstave, set), INT32_MAX);
    EXPECT_EQ(objectsetmaxy(score, session.currentstave, set), -INT32_MAX);
    // Leaves out object 1 at height 40, which would otherwise be the minimum.
    set.set(2).set(3);
    EXPECT_EQ(objectsetminy(score, session.currentstave, set), 70);
    EXPECT_EQ(objectsetmaxy(score, session.currentstave, set), 90);
}

TEST_F(Objectgroups, GroupOfACurveAndObjectsAtAHeight)
{
    resetselection(session);
    Tstaverecord &st = addstave();
    addnote(st, 10, 0);
    Tobjectrecord &a = add(st, okcurve, 20, 50);
    Tobjectrecord &b = add(st, okcurve, 60, 52);
    Tobjectrecord &c = add(st, okcurve, 90, 48);
    // The links hold object numbers. The note is 1, so the curves are 2, 3 and 4, chained from
    // left to right.
    a.curve.c_rt = 3;
    b.curve.c_lf = 2;
    b.curve.c_rt = 4;
    c.curve.c_lf = 3;
    // A copy of the middle curve, so the search has to follow the chain in both directions to find
    // all three.
    Tobjectrecord probe = b;
    EXPECT_EQ(selectobjectgroup(score, session, 1, probe), 3);
    ASSERT_EQ(session.selectioncount, 3);
    EXPECT_EQ(session.selection[1].object, 2);
    EXPECT_EQ(session.selection[3].object, 4);

    // The moved copy no longer matches a curve on the stave, so no group is found although its
    // links are unchanged.
    probe.y = 400;
    EXPECT_EQ(selectobjectgroup(score, session, 1, probe), 0);
    // A difference of 2 is accepted and 3 is not. Against 50 the heights 50, 52 and 48 all
    // qualify; against 47 only 48 does; against 51, 48 is 3 away and drops out.
    EXPECT_EQ(selectobjectsatheight(score, session, 1, kindbit(okcurve), 50), 3);
    EXPECT_EQ(selectobjectsatheight(score, session, 1, kindbit(okcurve), 47), 1);
    EXPECT_EQ(selectobjectsatheight(score, session, 1, kindbit(okcurve), 51), 2);
    EXPECT_EQ(selectobjectsatheight(score, session, 1, kindbit(oknote), 50), 0);
    clearselection(session);
}

TEST_F(Objectgroups, ColumnOfASystem)
{
    resetselection(session);
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    addnote(a, 100, 0);
    Tobjectrecord &fermata = add(a, oksymbol, 100, a.sy - 30);
    fermata.sy = 65;
    Tobjectrecord &far = add(a, oksymbol, 130, a.sy - 30);
    far.sy = 65;
    addnote(b, 100, 0);
    addnote(b, 140, 0);
    Tpagepoint p;
    // A symbol's reference point can differ from its x. The column is therefore taken from the
    // fermata's point, and both notes are moved onto it.
    objectreferencepoint(score, 1, 2, p);
    const int32_t x = p.x;
    a.objects[1].x = int16_t(x);
    b.objects[1].x = int16_t(x);
    // The kind mask names notes only, yet the fermata comes along as a mark attached to the
    // column. Starting from stave 2 still covers stave 1, because the search takes in the whole
    // system. The three are the two notes and the fermata.
    EXPECT_EQ(selectcolumn(score, session, 2, kindbit(oknote), x), 3);
    EXPECT_TRUE(isselected(session, 1, 1));
    EXPECT_TRUE(isselected(session, 1, 2));
    EXPECT_FALSE(isselected(session, 1, 3));
    EXPECT_TRUE(isselected(session, 2, 1));
    EXPECT_FALSE(isselected(session, 2, 2));
    clearselection(session);
}

TEST_F(Objectgroups, MarksAttachedToAColumn)
{
    // A stave over its TAB stave, one system; the column stands at x 200.
    struct Case {
        const char *what;
        bool tab;
        Tobjectkind kind;
        uint8_t code; // symbol number or text type
        int offset;   // of the reference point (TAB marks: of x) from the column
        bool taken;
    } cases[] = {
        {"fermata on the point", false, oksymbol, 65, 5, true},
        {"fermata too far", false, oksymbol, 65, -6, false},
        {"accent of the list", false, oksymbol, 166, -5, true},
        {"symbol off the list", false, oksymbol, 67, 0, false},
        {"TAB mark", true, oksymbol, 37, 14, true},
        {"TAB mark too far", true, oksymbol, 37, -15, false},
        {"TAB mark on a five-line stave", false, oksymbol, 37, 0, false},
        {"TAB text", true, okfulltext, 15, -14, true},
        {"TAB text on a five-line stave", false, okfulltext, 15, 0, false},
        {"lyric", false, okfulltext, 1, 5, true},
        {"chord name", false, okfulltext, 8, -5, true},
        {"lyric too far", false, okfulltext, 1, 6, false},
        {"other text", false, okfulltext, 2, 0, false},
        {"arpeggio just before", false, okarpeggiando, 0, -8, true},
        {"arpeggio on the column", false, okarpeggiando, 0, 0, true},
        {"arpeggio too early", false, okarpeggiando, 0, -9, false},
        {"arpeggio after", false, okarpeggiando, 0, 1, false},
    };
    // The cases sit on either side of each limit: 5 each way for listed symbols, lyrics and chord
    // names, 14 each way for TAB marks, and from 8 before the column up to the column itself for
    // arpeggios.
    for (const auto &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        resetselection(session);
        Tstaverecord &top = addstave(true);
        Tstaverecord &tab = addstave();
        // Makes the lower stave a TAB stave; the same symbol 37 or text type 15 is taken there but
        // refused on the upper stave.
        tab.stype = 2;
        addnote(top, 200, 0);
        addnote(tab, 200, 0);
        Tstaverecord &st = c.tab ? tab : top;
        const uint16_t s = c.tab ? 2 : 1;
        // Created at x 0, after the stave's note, so it is object 2 and the reference point
        // measured below gives its plain distance from x.
        Tobjectrecord &o = add(st, c.kind, 0, st.sy - 30);
        if (c.kind == oksymbol) o.sy = c.code;
        if (c.kind == okfulltext) {
            o.ttyp = c.code;
            o.ftext.fstr = "la";
            o.ftext.fmel = 20; // stands at its left end
        }
        Tpagepoint p;
        objectreferencepoint(score, s, 2, p);
        const bool tabmark = c.tab && (c.kind == oksymbol || c.code == 15);
        // Subtracting that distance puts the reference point, not x, at 200 plus the offset. With
        // a point 4 right of x and an offset of 5, x becomes 201. TAB marks are measured by x
        // itself, so nothing is subtracted for them.
        o.x = int16_t(200 + c.offset - (tabmark ? 0 : p.x));
        // The two notes at 200 are selected in each case; a third entry means the mark was taken.
        // The next check confirms that the extra entry is this mark.
        EXPECT_EQ(selectcolumn(score, session, 1, kindbit(oknote), 200), c.taken ? 3 : 2) << c.what;
        EXPECT_EQ(isselected(session, s, 2), c.taken) << c.what;
        clearselection(session);
    }
}

} // namespace
