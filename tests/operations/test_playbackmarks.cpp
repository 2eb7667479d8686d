/*
 * Checks how tempo words in a score become temporary tempo marks for playback and how these are
 * removed again. The tests place words with text(), call prepareplaybackmarks for a range of
 * staves, read the result through marks() and then call deleteplaybackmarks, which must leave
 * marks from elsewhere alone. The word values and beat lengths are also tested on their own.
 */
#include "../support/scoretest.h"
#include "operations/playbackmarks.h"

#include "model/tempo.h"

#include "../model/scorebuilder.h"

namespace {
using Tempochanges = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

class Playbackmarks : public svtest::ScoreTest {
protected:
    static Tobjectrecord &text(Tstaverecord &st, int x, const char *s, uint8_t type)
    {
        Tobjectrecord &o = add(st, okfulltext, x, st.sy - 30);
        o.ftext.fstr = s;
        // The tests use type 6 for words that change the tempo, such as rit., and type 4 for tempo
        // words such as Allegro.
        o.ttyp = type;
        return o;
    }
    static std::vector<const Tobjectrecord *> marks(const Tstaverecord &r)
    {
        std::vector<const Tobjectrecord *> v;
        for (int i = 1; i <= r.nobj; ++i)
            if (r.objects[i].typ == oktempo) v.push_back(&r.objects[i]);
        // Records need not stand from left to right on a stave, so the marks are sorted into
        // playing order. The pointers lead into the stave's records; take a new list after a
        // deletion.
        std::sort(v.begin(), v.end(), [](auto *a, auto *b) { return a->x < b->x; });
        return v;
    }
};

TEST_F(Tempochanges, Words)
{
    // The values are percentages of the tempo, 100 being the return to it. A word that is no tempo
    // change gives 0, an empty text -100.
    EXPECT_EQ(tempochangevalue("Molto rit."), 50);
    EXPECT_EQ(tempochangevalue("a tempo"), 100);
    EXPECT_EQ(tempochangevalue("accel."), 140);
    EXPECT_EQ(tempochangevalue(""), -100);
    EXPECT_EQ(tempochangevalue("dolce"), 0);
    uint8_t code = 0, dots = 0;
    // Beat lengths are in crotchets: 1.5 is a dotted crotchet, code 3 with one dot, and 0.75 a
    // dotted quaver, code 4.
    beatnoteofbeatlength(1.5, code, dots);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(dots, 1);
    beatnoteofbeatlength(0.75, code, dots);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(dots, 1);
    // No note value has this length, so the result falls back to a plain crotchet. dots was 1
    // before, so the 0 shows that it is written.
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
    prepareplaybackmarks(score, session, 1, 1, false);
    auto m = marks(a);
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m.front()->x, 200);
    EXPECT_EQ(m.back()->x, 500);
    EXPECT_EQ(m.back()->tempo.tpercent, 0);
    // The slowing ends at -40 per cent, 0.6 of the tempo, just before the mark at 500 brings back
    // the full tempo.
    EXPECT_EQ(m[m.size() - 2]->tempo.tpercent, -40);
    for (auto *o : m) {
        EXPECT_EQ(o->gaset, gatemporary | gainvisible);
        EXPECT_EQ(o->tempo.tetyp, 2);
    }
    deleteplaybackmarks(score, session);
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
    // It stands 10 units before the word on the same stave, so the word adds no mark of its own,
    // and the removal must leave this one.
    add(b, oktempo, 50, b.sy - 30).tempo.tbpm = 80; // a visible mark early on the stave
    text(b, 60, "Allegro", 4);
    prepareplaybackmarks(score, session, 1, 2, false);
    auto m = marks(a);
    ASSERT_EQ(m.size(), 1u);
    // Shows that the word is known, so the comparison below cannot pass on two zeros.
    EXPECT_GT(tempowordvalue("allegro"), 10);
    EXPECT_EQ(m[0]->tempo.tbpm, tempowordvalue("allegro"));
    // In 6/8 the beat is a dotted crotchet, hence code 3 with one dot.
    EXPECT_EQ(m[0]->tempo.tdur, 3);
    EXPECT_EQ(m[0]->tempo.tdots, 1);
    EXPECT_EQ(marks(b).size(), 1u);
    deleteplaybackmarks(score, session);
    EXPECT_TRUE(marks(a).empty());
    EXPECT_EQ(marks(b).size(), 1u);
}

} // namespace

namespace {

TEST_F(Playbackmarks, RitardandoAcrossSystemsAndOnlyThePlayedRangeIsCleared)
{
    // Two systems of two staves; rit. on the first, a tempo on the second.
    for (int i = 0; i < 4; ++i) {
        // true joins the next stave to the same system, so staves 1 and 2 form the first system
        // and 3 and 4 the second.
        Tstaverecord &st = addstave(i % 2 == 0);
        st.minx = 10;
        st.maxx = 1000;
        addnote(st, 100, 0);
        addnote(st, 900, 0);
    }
    text(*score.staves[1], 500, "rit.", 6);
    text(*score.staves[3], 400, "a tempo", 6);
    // A temporary mark of some other run on a stave outside the range.
    Tstaverecord &outside = addstave();
    Tobjectrecord &stray = add(outside, oktempo, 300, outside.sy - 40);
    // It carries the same flags as the marks made by the run, so only its stave can spare it from
    // the removal.
    stray.gaset = gatemporary | gainvisible;

    prepareplaybackmarks(score, session, 1, 4, false);
    std::vector<const Tobjectrecord *> all = marks(*score.staves[1]);
    const auto more = marks(*score.staves[3]);
    // Stave 1 comes before stave 3 and each list is sorted by x, so the joined list is in playing
    // order.
    all.insert(all.end(), more.begin(), more.end());
    ASSERT_GE(all.size(), 3u);
    EXPECT_TRUE(marks(*score.staves[2]).empty()) << "the top stave carries the tempo";
    EXPECT_EQ(all.front()->x, 500);
    ASSERT_FALSE(more.empty());
    EXPECT_EQ(all.back(), more.back()) << "the change runs on into the second system";
    // 900 / 8 is an integer division, so the last mark may lie up to 112 units from 400.
    EXPECT_NEAR(all.back()->x, 400, 900 / 8) << "and ends within one step of a tempo";
    EXPECT_EQ(all.back()->tempo.tpercent, 0) << "the tempo comes back at a tempo";
    EXPECT_EQ(all[all.size() - 2]->tempo.tpercent, -40);
    // The last mark is left out because it returns to 0, which would break the falling order.
    for (std::size_t k = 1; k + 1 < all.size(); ++k)
        EXPECT_LE(all[k]->tempo.tpercent, all[k - 1]->tempo.tpercent) << "steps slow down";

    deleteplaybackmarks(score, session);
    for (int s = 1; s <= 4; ++s) EXPECT_TRUE(marks(*score.staves[s]).empty()) << s;
    // The stray mark on stave 5 lies outside the prepared range 1 to 4 and stays.
    EXPECT_EQ(marks(*score.staves[5]).size(), 1u);
}

} // namespace
