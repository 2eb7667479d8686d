#include "operations/playbackprep.h"

#include "../model/scorebuilder.h"
#include "model/score.h"
#include "model/tempo.h"

namespace {

using namespace sv;

class Playbackprep : public svtest::ScoreTest {
protected:
    static Tobjectrecord &symbol(Tstaverecord &st, int x, uint8_t sy, int y)
    {
        Tobjectrecord &o = add(st, oksymbol, x, y);
        o.sy = sy;
        return o;
    }
};

TEST_F(Playbackprep, OrnamentLinks)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);                   // 1
    addnote(a, 160, 0);                   // 2
    symbol(a, 130, 136, a.sy - 30);       // 3: a turn midway: the earlier note
    symbol(a, 130, 129, a.sy - 30);       // 4: a mordent there: nothing
    symbol(a, 160, 130, a.sy + 30);       // 5: a mordent below the stave: nothing
    Tobjectrecord &grace = addnote(a, 200, 1); // 6: a small note 20 units before its note
    grace.note.nsize = 1;
    addnote(a, 220, 0);                   // 7
    Tplaystaves live(score, session);
    EXPECT_EQ(linkornaments(live, 1, 0), 1);
    EXPECT_EQ(live.ornamentlink(1, 1), 3);
    EXPECT_EQ(live.ornamentlink(1, 2), 0);
    EXPECT_EQ(live.ornamentlink(1, 7), 6);
    EXPECT_EQ(linkornaments(live, 1, 2), 1);    // small notes played as ordinary ones
    EXPECT_EQ(live.ornamentlink(1, 7), 0);
}

TEST_F(Playbackprep, ABeamedGroupOfSmallNotesIsLinkedByItsLastNote)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &g1 = addnote(a, 100, 1);  // 1
    Tobjectrecord &g2 = addnote(a, 108, 2);  // 2
    g1.note.nsize = g2.note.nsize = 1;
    g1.note.b_rt = 2;
    g2.note.b_lf = 1;
    addnote(a, 125, 0);                      // 3
    Tobjectrecord &n1 = addnote(a, 200, 1);  // 4: beamed to an ordinary note: no group
    n1.note.nsize = 1;
    Tobjectrecord &n2 = addnote(a, 210, 2);  // 5
    n1.note.b_rt = 5;
    n2.note.b_lf = 4;
    addnote(a, 220, 0);                      // 6
    Tplaystaves live(score, session);
    linkornaments(live, 1, 0);
    EXPECT_EQ(live.ornamentlink(1, 3), 2);
    EXPECT_EQ(live.ornamentlink(1, 6), 0);
}

TEST_F(Playbackprep, FermataDoublesItsPositionInTheSystem)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    addnote(a, 100, 0);
    addnote(a, 140, 0);
    addnote(b, 100, 0);
    symbol(a, 110, 65, a.sy - 30);        // within 14 units
    symbol(a, 160, 65, a.sy - 30);        // 20 units off: nothing
    Tplaystaves live(score, session);
    linkornaments(live, 1, 0);
    EXPECT_EQ(a.objects[1].note.dm, 1 | 2 << 8);
    EXPECT_EQ(b.objects[1].note.dm, 1 | 2 << 8);
    EXPECT_EQ(a.objects[2].note.dm, 0);
}

TEST_F(Playbackprep, TechniqueTextsAndUniformVolume)
{
    Tstaverecord &a = addstave();
    a.midiU = a.midiD = 41;
    Tobjectrecord &pizz = add(a, okfulltext, 100, a.sy - 30);
    pizz.ftext.fstr = "Pizz.";
    Tobjectrecord &arco = add(a, okfulltext, 200, a.sy - 30);
    arco.ftext.fstr = "arco";
    Tplaystaves live(score, session);
    EXPECT_EQ(applytechniquetexts(live, 1), 1);
    std::vector<std::pair<int, int>> patches;
    for (int i = 1; i <= a.nobj; ++i)
        if (a.objects[i].typ == okpatch) {
            patches.push_back({a.objects[i].x, a.objects[i].patch.cpatch1});
            EXPECT_EQ(a.objects[i].gaset, gainvisible);
        }
    EXPECT_EQ(patches, (std::vector<std::pair<int, int>>{{99, 46}, {199, 41}}));
    Tstaverecord &f = addstave();
    f.midiU = f.midiD = 74;
    add(f, okfulltext, 100, f.sy - 30).ftext.fstr = "pizz";
    EXPECT_EQ(applytechniquetexts(live, 2), 0);
    EXPECT_FALSE(playsuniformvolume(score, 2));
    f.midiD = 20; // a church organ below
    EXPECT_TRUE(playsuniformvolume(score, 2));
}

TEST_F(Playbackprep, TempoInForce)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    addnote(a, 50, 0);
    Tobjectrecord &mark = add(a, oktempo, 100, a.sy - 30);
    mark.tempo.tetyp = 1;     // crotchet = dotted crotchet
    mark.tempo.tdur = 3;
    mark.tempo.tdur2 = 3;
    mark.tempo.tdots2 = 1;
    addnote(b, 50, 0);
    addnote(b, 150, 0);
    // From stave 1 the piece's own starting tempo (120 here) counts, not the one given.
    Ttempotable tempos;
    EXPECT_DOUBLE_EQ(settempofields(score, tempos, 1, 2, 100), 180);
    EXPECT_FLOAT_EQ(tempos.at(2, b.objects[1].x).objecttempo, 120);
    EXPECT_FLOAT_EQ(tempos.at(2, b.objects[2].x).objecttempo, 180);
}

// Marks act in the order they stand on the top stave, each from its own x
// on, so a later mark to the left overrides an earlier one to its right;
// a system outside the range gets nothing.
TEST_F(Playbackprep, TempoInForceFollowsTheMarksInTheirOrder)
{
    Tstaverecord &a = addstave(true);
    addstave();
    addstave();
    Tobjectrecord &absolute = add(a, oktempo, 400, a.sy - 30);
    absolute.tempo.tetyp = 0; // crotchet = 90
    absolute.tempo.tdur = 3;
    absolute.tempo.tbpm = 90;
    Tobjectrecord &percent = add(a, oktempo, 100, a.sy - 30);
    percent.tempo.tetyp = 2; // +50%
    percent.tempo.tpercent = 50;
    Tobjectrecord &change = add(a, oktempo, 600, a.sy - 30);
    change.tempo.tetyp = 1; // crotchet = minim
    change.tempo.tdur = 3;
    change.tempo.tdur2 = 2;
    Ttempotable tempos;
    EXPECT_DOUBLE_EQ(settempofields(score, tempos, 1, 2, 100), 180);
    struct Case {
        int32_t x;
        float tempo, factor;
    };
    for (const Case c : {Case{0, 120, 1}, Case{99, 120, 1}, Case{100, 90, 1.5f}, Case{399, 90, 1.5f},
                         Case{400, 90, 1.5f}, Case{599, 90, 1.5f}, Case{600, 180, 1.5f}, Case{2000, 180, 1.5f}})
        for (uint16_t s : {1, 2}) {
            const Tobjecttempo t = tempos.at(s, c.x);
            EXPECT_FLOAT_EQ(t.objecttempo, c.tempo) << s << " at " << c.x;
            EXPECT_FLOAT_EQ(t.tempofactor, c.factor) << s << " at " << c.x;
        }
    EXPECT_EQ(tempos.at(3, 150).objecttempo, 0);
    tempos.clear();
    EXPECT_EQ(tempos.at(1, 150).objecttempo, 0);
}

} // namespace

namespace {

TEST_F(Playbackprep, DynamicsOfABraceGroup)
{
    Tstaverecord &upper = addstave(true);
    Tstaverecord &lower = addstave(true);
    Tstaverecord &other = addstave();
    upper.brace = true;
    upper.sname = "RH";
    lower.sname = "LH";
    other.sname = "Flute";
    symbol(upper, 40, 142, upper.sy + 40); // forte below the upper stave: both hands
    addnote(upper, 50, 0);
    addnote(lower, 50, 0);
    addnote(other, 50, 0);
    symbol(lower, 90, 138, lower.sy + 30); // pp on the lower stave: that stave only
    addnote(upper, 100, 0);
    addnote(lower, 100, 0);
    Tplaystaves live(score, session);
    dynamicvelocities(live, 1, 3);
    EXPECT_EQ(upper.objects[2].note.velocity, 105);
    EXPECT_EQ(lower.objects[1].note.velocity, 105);
    EXPECT_EQ(other.objects[1].note.velocity, 90);
    EXPECT_EQ(upper.objects[3].note.velocity, 105);
    EXPECT_EQ(lower.objects[3].note.velocity, 50);
    const int before = lower.nobj;
    deletetemporaryobjects(score, session, 1, 3);
    EXPECT_EQ(lower.nobj, before - 1);
    for (int i = 1; i <= lower.nobj; ++i) EXPECT_FALSE(lower.objects[i].gaset & gatemporary);
}

TEST_F(Playbackprep, GlobalMarksAndLevelsCarriedOn)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    a.sname = b.sname = "";
    Tobjectrecord &p = symbol(a, 40, 139, a.sy - 30);
    p.gaset |= gaglobal;
    addnote(a, 50, 0);
    addnote(b, 50, 0);
    Tstaverecord &c = addstave();
    c.sname = "Solo";
    a.sname = "Solo";
    addnote(c, 50, 0);
    Tplaystaves live(score, session);
    dynamicvelocities(live, 1, 3);
    EXPECT_EQ(b.objects[1].note.velocity, 60);
    EXPECT_EQ(c.objects[1].note.velocity, 60); // the level where the last "Solo" stave ended
}

// Unnamed parts go on from the stave at their own place in the previous
// system: in a piano pair the upper stave keeps its forte, the lower its
// pianissimo; a named part goes on from the last stave of its name.
TEST_F(Playbackprep, UnnamedStavesGoOnFromTheirPlaceInTheSystemBefore)
{
    Tstaverecord *staves[6];
    for (int i = 0; i < 6; ++i) staves[i] = &addstave(i != 2 && i != 5);
    for (Tstaverecord *r : staves) r->sname = "";
    staves[2]->sname = staves[5]->sname = "Flute";
    symbol(*staves[0], 40, 143, staves[0]->sy - 30); // ff
    symbol(*staves[1], 40, 138, staves[1]->sy - 30); // pp
    symbol(*staves[2], 40, 139, staves[2]->sy - 30); // p
    for (Tstaverecord *r : staves) addnote(*r, 50, 0);
    Tplaystaves live(score, session);
    dynamicvelocities(live, 1, 6);
    const int want[3] = {120, 50, 60};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(staves[3 + i]->objects[staves[3 + i]->nobj].note.velocity, want[i]) << i;
}

// Unnamed voice and piano in two systems: the voice's forte goes on in the
// voice's stave of the next system; the piano's staves start at mezzo forte.
TEST_F(Playbackprep, AnUnnamedPartStartsAtTheLevelItsOwnStaveLeft)
{
    for (int system = 0; system < 2; ++system) {
        addstave(true);              // voice
        addstave(true).brace = true; // right hand
        addstave(false);             // left hand
    }
    symbol(*score.staves[1], 40, 142, score.staves[1]->sy - 30); // forte over the voice
    for (int s = 1; s <= 6; ++s) addnote(*score.staves[s], 50, 0);
    Tplaystaves live(score, session);
    dynamicvelocities(live, 1, 6);
    std::vector<int> levels;
    for (int s = 1; s <= 6; ++s) {
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= r.nobj; ++i)
            if (r.objects[i].typ == oknote) levels.push_back(r.objects[i].note.velocity);
    }
    EXPECT_EQ(levels, (std::vector<int>{105, 90, 90, 105, 90, 90}));
}

// A build reads the score's own records until it changes one, and then
// changes a copy of it; staves outside the systems it plays stay out of reach.
TEST_F(Playbackprep, ABuildCopiesAStaveWhenItFirstChangesIt)
{
    Tstaverecord &a = addstave(true);
    addstave();
    Tstaverecord &c = addstave();
    addnote(a, 50, 0).note.velocity = 80;
    addnote(c, 50, 0);
    Tplaystaves w(score, 1, 1);
    EXPECT_EQ(w.copycount(), 0u);
    EXPECT_EQ(&w[1], &a);
    EXPECT_EQ(w.changeable(0), nullptr);
    EXPECT_EQ(w.changeable(3), nullptr);
    EXPECT_EQ(&w[3], &c);
    Tstaverecord *copy = w.changeable(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &a);
    EXPECT_EQ(w.changeable(1), copy);
    EXPECT_EQ(w.copycount(), 1u);
    copy->objects[1].note.velocity = 7;
    EXPECT_EQ(w[1].objects[1].note.velocity, 7);
    EXPECT_EQ(a.objects[1].note.velocity, 80);
    EXPECT_NE(w.changeable(2), nullptr);
    EXPECT_EQ(w.copycount(), 2u);
}

} // namespace
