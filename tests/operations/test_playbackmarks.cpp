#include "operations/playbackmarks.h"

#include "model/tempo.h"

#include "../model/scorebuilder.h"

namespace {

using namespace sv;

class Playbackmarks : public svtest::ScoreTest {
protected:
    static Tobjectrecord &text(Tstaverecord &st, int x, const char *s, uint8_t type)
    {
        Tobjectrecord &o = add(st, okfulltext, x, st.sy - 30);
        o.ftext.fstr = s;
        o.ttyp = type;
        return o;
    }
    static std::vector<const Tobjectrecord *> marks(const Tstaverecord &r)
    {
        std::vector<const Tobjectrecord *> v;
        for (int i = 1; i <= r.nobj; ++i)
            if (r.objects[i].typ == oktempo) v.push_back(&r.objects[i]);
        std::sort(v.begin(), v.end(), [](auto *a, auto *b) { return a->x < b->x; });
        return v;
    }
};

TEST(Tempochanges, Words)
{
    EXPECT_EQ(tempochangevalue("Molto rit."), 50);
    EXPECT_EQ(tempochangevalue("a tempo"), 100);
    EXPECT_EQ(tempochangevalue("accel."), 140);
    EXPECT_EQ(tempochangevalue(""), -100);
    EXPECT_EQ(tempochangevalue("dolce"), 0);
    uint8_t code = 0, dots = 0;
    beatnoteofbeatlength(1.5, code, dots);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(dots, 1);
    beatnoteofbeatlength(0.75, code, dots);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(dots, 1);
    beatnoteofbeatlength(3.0 / 7, code, dots);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(dots, 0);
}

TEST_F(Playbackmarks, RitardandoToATempo)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    text(a, 200, "rit.", 6);
    addnote(a, 300, 0);
    text(a, 500, "a tempo", 6);
    addnote(a, 600, 0);
    prepareplaybackmarks(1, 1, false);
    auto m = marks(a);
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m.front()->x, 200);
    EXPECT_EQ(m.back()->x, 500);
    EXPECT_EQ(m.back()->tempo.tpercent, 0);
    EXPECT_EQ(m[m.size() - 2]->tempo.tpercent, -40);
    for (auto *o : m) {
        EXPECT_EQ(o->gaset, gatemporary | gainvisible);
        EXPECT_EQ(o->tempo.tetyp, 2);
    }
    deleteplaybackmarks();
    EXPECT_TRUE(marks(a).empty());
}

TEST_F(Playbackmarks, TempoWordsBecomeHiddenMarks)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &ts = add(a, oktimesig, 40, a.sy);
    ts.timesig.top = 6;
    ts.timesig.bot = 8;
    text(a, 60, "Allegro", 4);
    addnote(a, 100, 0);
    Tstaverecord &b = addstave();
    add(b, oktempo, 50, b.sy - 30).tempo.tbpm = 80; // a visible mark early on the stave
    text(b, 60, "Allegro", 4);
    prepareplaybackmarks(1, 2, false);
    auto m = marks(a);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_GT(tempowordvalue("allegro"), 10);
    EXPECT_EQ(m[0]->tempo.tbpm, tempowordvalue("allegro"));
    EXPECT_EQ(m[0]->tempo.tdur, 3);
    EXPECT_EQ(m[0]->tempo.tdots, 1);
    EXPECT_EQ(marks(b).size(), 1u);
    deleteplaybackmarks();
    EXPECT_TRUE(marks(a).empty());
    EXPECT_EQ(marks(b).size(), 1u);
}

} // namespace
