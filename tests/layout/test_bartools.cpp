#include "layout/bartools.h"
#include "layout/objectextents.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/session.h"
#include "services/programstate.h"
#include "barfixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace sv;

class Bartools : public svtest::BarScoreTest {
protected:
    void SetUp() override
    {
        BarScoreTest::SetUp();
        score.scoreoptions.fullbarrest = 0;
    }
    static Tobjectrecord &barline(Tstaverecord &st, int x, uint8_t btyp = 0)
    {
        Tobjectrecord &o = add(st, okbarline, x, st.sy);
        o.barline.btyp = btyp;
        return o;
    }
    static Tobjectrecord &key(Tstaverecord &st, int x, int8_t ks)
    {
        Tobjectrecord &o = add(st, okkeysig, x, st.sy);
        o.keysig.ks = ks;
        return o;
    }
    static Tobjectrecord &barrest(Tstaverecord &st, int x)
    {
        Tobjectrecord &o = addnote(st, x, 0, 0);
        o.note.rest = true;
        return o;
    }
    static int count(const Tstaverecord &st, uint8_t kind)
    {
        int n = 0;
        for (int i = 1; i <= st.nobj; ++i) n += st.objects[i].typ == kind;
        return n;
    }
};

TEST_F(Bartools, CourtesyKeyAddedOnceBeforeAChangeOfKey)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    barline(a, 500);
    Tstaverecord &b = addstave();
    key(b, 40, 2);
    addnote(b, 100, 0);
    addcourtesykeysignatures(doc, session, 1, 2);
    ASSERT_EQ(a.nobj, 3);
    const Tobjectrecord &k = a.objects[3];
    EXPECT_EQ(k.typ, okkeysig);
    EXPECT_EQ(k.keysig.ks, 2);
    EXPECT_TRUE(k.keysig.nat);
    EXPECT_GT(k.x, objectrightx(score, 1, 2, false));
    EXPECT_EQ(k.y, a.sy);
    EXPECT_GT(a.objects[2].x, 500);   // its system was justified again

    addcourtesykeysignatures(doc, session, 1, 2);
    EXPECT_EQ(a.nobj, 3);
    EXPECT_EQ(count(b, okkeysig), 1);   // the last system never gets one
}

TEST_F(Bartools, NoCourtesyKeyForTheSameKeyOrWithoutABarline)
{
    Tstaverecord &a = addstave();
    key(a, 40, 2);
    addnote(a, 100, 0);
    barline(a, 500);
    Tstaverecord &b = addstave();
    key(b, 40, 2);
    Tstaverecord &c = addstave();
    addnote(c, 100, 0);
    addcourtesykeysignatures(doc, session, 1, 3);
    EXPECT_EQ(count(a, okkeysig), 1);
    EXPECT_EQ(count(b, okkeysig), 1);   // key 2 to key 0, but no barline to stand after
}

// Each part of a system ends in the key its own stave opens the next system
// with: parts pair up by name (in order among alike ones), not by place.
TEST_F(Bartools, CourtesyKeyIsTheKeyOfTheSamePartInTheNextSystem)
{
    constexpr int none = 99;
    struct Part {
        const char *name;
        int8_t key;
    };
    const struct {
        std::vector<const char *> upper;
        std::vector<Part> lower;
        std::vector<int> want;
    } cases[] = {
        // The oboe rests in the next system; the clarinet (in its own key) moves up.
        {{"Flute", "Oboe", "Clarinet"}, {{"Flute", 2}, {"Clarinet", 4}}, {2, none, 4}},
        {{"Violin", "Cello"}, {{"Cello", -3}, {"Violin", 1}}, {1, -3}},
        // A choir of unnamed staves keeps its order.
        {{"", "", "", ""}, {{"", 1}, {"", -2}, {"", 3}, {"", -4}}, {1, -2, 3, -4}},
    };
    for (const auto &c : cases) {
        resetscore(doc, session);
        for (size_t i = 0; i < c.upper.size(); ++i) {
            Tstaverecord &st = addstave(i + 1 < c.upper.size());
            st.sname = c.upper[i];
            addnote(st, 100, 0);
            if (i == 0) barline(st, 500);
        }
        for (size_t i = 0; i < c.lower.size(); ++i) {
            Tstaverecord &st = addstave(i + 1 < c.lower.size());
            st.sname = c.lower[i].name;
            key(st, 40, c.lower[i].key);
            addnote(st, 100, 0);
        }
        addcourtesykeysignatures(doc, session, 1, score.stavecount);
        for (size_t i = 0; i < c.upper.size(); ++i) {
            const Tstaverecord &st = *score.staves[i + 1];
            const Tobjectrecord &end = st.objects[st.nobj];
            EXPECT_EQ(end.typ == okkeysig ? end.keysig.ks : none, c.want[i]) << c.upper[i] << " stave " << i + 1;
        }
    }
}

// Voice and piano in three flats, the next system opening with its key
// signatures: the courtesy key is the one its music starts in.
TEST_F(Bartools, CourtesyKeyIsTheKeyTheNextSystemsMusicOpensIn)
{
    constexpr int none = 99;
    const struct {
        std::vector<int8_t> opening;
        int want;
    } cases[] = {
        {{-3, 1}, 1},   // the old key restated, then the change
        {{1, -3}, none},
        {{-3}, none},
        {{2}, 2},
    };
    const char *const names[] = {"Voice", "Piano", "Piano"};
    for (const auto &c : cases) {
        resetscore(doc, session);
        for (int i = 0; i < 3; ++i) {
            Tstaverecord &st = addstave(i < 2);
            st.sname = names[i];
            st.brace = i > 0;
            key(st, 40, -3);
            addnote(st, 100, 0);
            if (i == 0) barline(st, 500);
        }
        for (int i = 0; i < 3; ++i) {
            Tstaverecord &st = addstave(i < 2);
            st.sname = names[i];
            st.brace = i > 0;
            for (size_t k = 0; k < c.opening.size(); ++k) key(st, int(40 + 20 * k), c.opening[k]);
            addnote(st, 150, 0);
        }
        addcourtesykeysignatures(doc, session, 1, score.stavecount);
        for (int i = 1; i <= 3; ++i) {
            const Tstaverecord &st = *score.staves[i];
            const Tobjectrecord &end = st.objects[st.nobj];
            EXPECT_EQ(end.typ == okkeysig ? end.keysig.ks : none, c.want) << "stave " << i << " opening " << int(c.opening[0]);
        }
    }
}

// A lower stave of a system starts its bars at the top stave's barlines,
// which it does not hold itself; before the first, at the stave's start.
TEST_F(Bartools, BarStartIsTheTopStavesBarline)
{
    Tstaverecord &top = addstave(true);
    barline(top, 300);
    barline(top, 600);
    Tstaverecord &lower = addstave();
    addnote(lower, 450, 0);
    const struct {
        uint16_t s;
        int x, start;
    } cases[] = {{2, 450, 300}, {2, 600, 600}, {2, 200, 10}, {1, 700, 600}};
    for (const auto &c : cases) EXPECT_EQ(barstartat(score, c.s, c.x), c.start) << c.s << " at " << c.x;
}

TEST_F(Bartools, AnchorPointsByKind)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &line = add(st, okline, 100, 50);
    line.line.relx = 31;
    line.line.rely = -11;
    Tobjectrecord &piece = add(st, okfulltext, 300, 70);
    piece.ftext.fatt = tacontinuation;
    addnote(st, 400, 2);
    Tpagepoint p{1, 2};
    objectanchorpoint(score, 1, 1, p);
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 45);   // -11 / 2 truncates to -5
    p = {1, 2};
    objectanchorpoint(score, 1, 2, p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    objectanchorpoint(score, 1, 3, p);
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, st.sy);
}

TEST_F(Bartools, ChordMembersShareTheWidestCachedExtents)
{
    Tstaverecord &st = addstave();
    addnote(st, 200, 0);
    Tobjectrecord &dotted = addnote(st, 200, 4);
    dotted.note.dots = 1;
    addnote(st, 400, 0);
    refreshobjectextents(score, 1);
    const int32_t l1 = objectleftx(score, 1, 1, false, false) - 3, l2 = objectleftx(score, 1, 2, false, false) - 3;
    const int32_t r1 = objectrightx(score, 1, 1, false) + 3, r2 = objectrightx(score, 1, 2, false) + 3;
    for (int k : {1, 2}) {
        EXPECT_EQ(st.objects[k].extleft, std::min(l1, l2));
        EXPECT_EQ(st.objects[k].extright, std::max(r1, r2));
    }
    EXPECT_EQ(st.objects[3].extleft, objectleftx(score, 1, 3, false, false) - 3);
}

TEST_F(Bartools, StaveStartMarks)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &clef = add(st, okclef, 20, st.sy);
    key(st, 50, 1);
    Tobjectrecord &title = add(st, okfulltext, 10, 40);   // before the opening: stays with it
    Tobjectrecord &late = add(st, okfulltext, 300, 40);
    late.gaset = galinestart;
    addnote(st, 100, 0);
    key(st, 300, 2).gaset = galinestart;
    add(st, okclef, 350, st.sy);
    markstavestart(st);
    EXPECT_TRUE(clef.gaset & galinestart);
    EXPECT_TRUE(st.objects[2].gaset & galinestart);
    EXPECT_TRUE(title.gaset & galinestart);
    EXPECT_FALSE(late.gaset & galinestart);
    EXPECT_FALSE(st.objects[6].gaset & galinestart);
    EXPECT_FALSE(st.objects[7].gaset & galinestart);
}

class Multirests : public Bartools {
protected:
    // Rests in bars 1 and 2, a note in bar 3.
    Tstaverecord &onestave()
    {
        Tstaverecord &st = addstave();
        add(st, okclef, 20, st.sy).clef.clef = cleftreble;
        barrest(st, 100);
        barline(st, 200);
        barrest(st, 250);
        barline(st, 400, 3);
        addnote(st, 450, 0);
        barline(st, 600);
        return st;
    }
    void select2(uint16_t s1, int k1, uint16_t s2, int k2)
    {
        clearselection(session);
        selectobject(session, s1, k1);
        selectobject(session, s2, k2);
    }
};

TEST_F(Multirests, TwoRestsOfConsecutiveBarsBecomeOneOfTwoBars)
{
    Tstaverecord &st = onestave();
    select2(1, 4, 1, 2);   // in reverse order on purpose
    ASSERT_TRUE(twobarrestsselected(score, session));
    ASSERT_TRUE(compressmultirests(doc, session));
    ASSERT_EQ(st.nobj, 5);
    const Tobjectrecord &rest = st.objects[2];
    EXPECT_EQ(rest.typ, oksymbol);
    EXPECT_EQ(rest.sy, 137);
    EXPECT_EQ(rest.spare, 2);
    EXPECT_EQ(rest.x, (200 + 10) / 2 + 2);
    EXPECT_EQ(st.objects[3].typ, okbarline);
    EXPECT_EQ(st.objects[3].x, 200);
    EXPECT_EQ(st.objects[3].barline.btyp, 3);
    EXPECT_EQ(st.objects[4].typ, oknote);
    EXPECT_EQ(session.selectioncount, 0);
}

TEST_F(Multirests, NotesBetweenShowTheMessageAndChangeNothing)
{
    Tstaverecord &st = onestave();
    barrest(st, 700);
    barline(st, 800);
    const Tstaverecord before = st;
    select2(1, 2, 1, 8);
    EXPECT_FALSE(compressmultirests(doc, session));
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text,
              "There are other notes than simple full bar rests between the two rests.\n\nOperation cannot be "
              "performed.");
    EXPECT_EQ(st.nobj, before.nobj);
    for (int i = 1; i <= st.nobj; ++i) EXPECT_EQ(st.objects[i].typ, before.objects[i].typ);
}

TEST_F(Multirests, AcrossSystemsTheLowerStaveJoinsTheUpper)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    barline(a, 200);
    barrest(a, 300);
    barline(a, 500);
    addstave();   // a whole system of rests in between goes
    barrest(*score.staves[2], 300);
    barline(*score.staves[2], 500);
    Tstaverecord &c = addstave();
    add(c, okclef, 20, c.sy).clef.clef = cleftreble;
    barrest(c, 100);
    barline(c, 300);
    addnote(c, 400, 2);
    barline(c, 600);
    select2(1, 3, 3, 2);
    ASSERT_TRUE(onlybarrestsbetween(score, session));
    ASSERT_TRUE(compressmultirests(doc, session));
    ASSERT_EQ(score.stavecount, 2);   // the system between went
    EXPECT_EQ(a.objects[3].typ, oksymbol);
    EXPECT_EQ(a.objects[3].spare, 3);
    EXPECT_EQ(a.nobj, 4);
    // The second barline lies left of the first: the lower stave keeps its
    // opening clef and what follows the rest's bar.
    const Tstaverecord &lower = *score.staves[2];
    ASSERT_EQ(lower.nobj, 3);
    EXPECT_EQ(lower.objects[1].typ, okclef);
    EXPECT_EQ(lower.objects[2].typ, oknote);
    EXPECT_EQ(lower.objects[3].x, 600);
}

// A voice over a piano's two staves, all resting in bars 2 and 3; the
// barlines stand on the voice's stave only. Whichever stave the two rests
// are picked on, every stave ends with one rest of two bars where bar 2 was
// and nothing left in bar 3.
TEST_F(Multirests, InASystemOfSeveralStavesEveryStaveGetsTheMultiBarRest)
{
    struct Pick { uint16_t s1, s2; };
    const Pick picks[] = {{1, 1}, {3, 3}, {2, 1}};
    for (const Pick &pick : picks) {
        svtest::ScoreTest::TearDown();
        SetUp();
        for (int s = 1; s <= 3; ++s) {
            Tstaverecord &st = addstave(s < 3);
            addnote(st, 100, 0);
            if (s == 1) barline(st, 200);
            barrest(st, 300);
            if (s == 1) barline(st, 400);
            barrest(st, 500);
            if (s == 1) barline(st, 600, 3);
            addnote(st, 700, 0);
            if (s == 1) barline(st, 800);
        }
        const int rest2 = pick.s1 == 1 ? 3 : 2, rest3 = pick.s2 == 1 ? 5 : 3;
        select2(pick.s1, rest2, pick.s2, rest3);
        ASSERT_TRUE(compressmultirests(doc, session)) << pick.s1 << "," << pick.s2;
        for (uint16_t s = 1; s <= 3; ++s) {
            const Tstaverecord &st = *score.staves[s];
            SCOPED_TRACE(testing::Message() << "picked " << pick.s1 << "," << pick.s2 << " stave " << s);
            EXPECT_EQ(count(st, oksymbol), 1);
            EXPECT_EQ(count(st, okbarline), s == 1 ? 3 : 0);
            int rests = 0;
            for (int i = 1; i <= st.nobj; ++i) {
                const Tobjectrecord &o = st.objects[i];
                if (o.typ == oknote && o.note.rest) ++rests;
                if (o.typ != oksymbol) continue;
                EXPECT_EQ(o.sy, 137);
                EXPECT_EQ(o.spare, 2);
                EXPECT_EQ(o.x, (400 + 200) / 2 + 2);
            }
            EXPECT_EQ(rests, 0);
            EXPECT_EQ(st.objects[st.nobj - (s == 1 ? 1 : 0)].x, 700);
        }
        EXPECT_EQ(score.staves[1]->objects[4].barline.btyp, 3);
        EXPECT_TRUE(links.messages.empty());
    }
}

// Two systems of a voice over a piano's two staves (barlines on the
// voice's stave only), every stave resting from the first picked rest to
// the second. Each stave of the lower system joins its counterpart: when
// the second rest's barline lies left of the first's, the lower system
// keeps its opening clef and its music; else its music moves up and the
// system goes.
TEST_F(Multirests, AcrossSystemsOfSeveralStavesEveryStaveJoinsItsCounterpart)
{
    struct Case {
        const char *name;
        int restx, closex;  // the upper system's last rest and its barline
        int lowerclose;     // the barline closing the lower system's rest
        int stavesafter, bars;
    };
    const Case cases[] = {
        {"second barline left of the first", 500, 700, 300, 6, 2},
        {"second barline right of the first", 300, 400, 500, 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        svtest::ScoreTest::TearDown();
        SetUp();
        for (int s = 1; s <= 6; ++s) {
            Tstaverecord &st = addstave(s != 3 && s != 6);
            const bool head = s == 1 || s == 4;
            if (s <= 3) {
                addnote(st, 100, 0);
                if (head) barline(st, 200);
                barrest(st, c.restx);
                if (head) barline(st, c.closex);
            } else {
                add(st, okclef, 20, st.sy).clef.clef = cleftreble;
                barrest(st, c.lowerclose - 100);
                if (head) barline(st, c.lowerclose);
                addnote(st, 800, 0);
                if (head) barline(st, 900);
            }
        }
        select2(1, 3, 4, 2);
        ASSERT_TRUE(compressmultirests(doc, session));
        ASSERT_EQ(score.stavecount, c.stavesafter);
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            SCOPED_TRACE(testing::Message() << "stave " << s);
            const Tstaverecord &st = *score.staves[s];
            int rests = 0, multirests = 0, lates = 0;
            for (int i = 1; i <= st.nobj; ++i) {
                const Tobjectrecord &o = st.objects[i];
                rests += o.typ == oknote && o.note.rest;
                lates += o.typ == oknote && !o.note.rest && o.x == 800;
                if (o.typ == oksymbol && o.sy == 137) {
                    ++multirests;
                    EXPECT_EQ(o.spare, c.bars);
                    EXPECT_EQ(o.x, (c.closex + 200) / 2 + 2);
                }
            }
            EXPECT_EQ(rests, 0);
            EXPECT_EQ(multirests, s <= 3 ? 1 : 0);
            // The bar after the rests stands once, on the upper system's
            // staves or on the lower system's.
            EXPECT_EQ(lates, (c.stavesafter == 3) == (s <= 3) ? 1 : 0);
            if (s > 3) EXPECT_EQ(st.objects[1].typ, okclef);
        }
    }
}

TEST_F(Multirests, BarsLogLinesHaveFixedFieldWidths)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sv-barslog-test";
    std::filesystem::remove_all(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    debugoptions.set('H' - 32);
    onestave();
    recountbars(score, session, 1);
    ASSERT_EQ(bardensitycount, 3);
    EXPECT_EQ(score.staves[1]->objects[5].barline.bn, 3);
    std::ifstream in(barslogpath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), barslogtext());
    const Tbardensity &d = bardensities[2];
    char want[64];
    std::snprintf(want, sizeof want, "   2   1   200   400   200%6d%5.2f\n", d.black, d.density);
    EXPECT_NE(text.str().find(want), std::string::npos) << text.str();
    std::filesystem::remove_all(dir);
}

} // namespace
