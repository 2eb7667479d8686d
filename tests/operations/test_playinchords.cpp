#include "model/presets.h"
#include "operations/playinchords.h"
#include "scorefixture.h"

#include <algorithm>

namespace {

using namespace sv;

class Playinchords : public svtest::ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
        for (uint8_t clef : {cleftreble, clefbass}) {
            Tstaverecord &r = stave(100 + 100 * clef, clef == cleftreble);
            add(r, okclef, 10, r.sy).clef.clef = clef;
        }
    }
    static Tpitchset pitches(std::initializer_list<int> keys)
    {
        Tpitchset set;
        for (int k : keys) set.set(size_t(k));
        return set;
    }
    struct Entered {
        int p, stem, pitch;
        bool operator==(const Entered &) const = default;
    };
    // The notes at x, lowest position first, stem up before stem down.
    std::vector<Entered> notesat(uint16_t s, int x)
    {
        std::vector<Entered> found;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote && r.objects[k].x == x)
                found.push_back({r.objects[k].note.p, r.objects[k].note.s, int(r.objects[k].note.m)});
        std::sort(found.begin(), found.end(),
                  [](const Entered &a, const Entered &b) { return a.p != b.p ? a.p < b.p : a.stem < b.stem; });
        return found;
    }
    int accidentals(uint16_t s)
    {
        int n = 0;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) n += score.staves[s]->objects[k].typ == okaccidental;
        return n;
    }
};

TEST_F(Playinchords, PitchesAreSpeltForTheKeyAndTheBar)
{
    // F sharp already in the bar on the treble's lowest space but one.
    Tobjectrecord &sharp = add(*score.staves[1], okaccidental, 50, 0);
    sharp.acc.ap = -3;
    sharp.acc.atyp = 1;
    struct Case {
        int pitch;
        int8_t key;
        int x;
        int8_t position, accidental;
    } cases[] = {
        {60, 0, 20, -6, 127},  // middle C
        {61, 0, 20, -6, 1},    // C sharp in C major
        {61, -1, 20, -5, -1},  // D flat in F major
        {70, -1, 20, 0, 127},  // B flat, the key's own
        {71, -1, 20, 0, 0},    // B natural against the key
        {66, 0, 100, -3, 127}, // F sharp after the bar's sharp
        {65, 0, 100, -3, 0},   // F natural after it
        {65, 0, 20, -3, 127},  // before the sharp, plain F
    };
    for (const Case &c : cases) {
        const Tspelling sp = spellmidipitch(score, c.pitch, 1, c.x, cleftreble, c.key);
        ASSERT_TRUE(sp.found) << c.pitch;
        EXPECT_EQ(sp.position, c.position) << c.pitch << " in key " << int(c.key) << " at " << c.x;
        EXPECT_EQ(sp.accidental, c.accidental) << c.pitch << " in key " << int(c.key) << " at " << c.x;
    }
}

// Music already written right of the cursor leaves the bar's accidentals
// before it in force.
TEST_F(Playinchords, MusicAfterTheCursorDoesNotHideTheBarsAccidentals)
{
    Tobjectrecord &sharp = add(*score.staves[1], okaccidental, 50, 0);
    sharp.acc.ap = -3;
    sharp.acc.atyp = 1;
    add(*score.staves[1], okbarline, 300, score.staves[1]->sy);
    const Tspelling sp = spellmidipitch(score, 66, 1, 100, cleftreble, 0);
    ASSERT_TRUE(sp.found);
    EXPECT_EQ(sp.position, -3);
    EXPECT_EQ(sp.accidental, 127);
}

TEST_F(Playinchords, StemsByTheSetting)
{
    struct Case {
        const char *what;
        std::initializer_list<int> keys;
        uint8_t setting;
        std::vector<int> stems; // lowest note first
    } cases[] = {
        {"mostly above the middle line", {71, 74, 77}, playinstemauto, {1, 1, 1}},
        {"mostly below it", {60, 64, 67}, playinstemauto, {0, 0, 0}},
        {"balanced about it", {67, 71, 74}, playinstemauto, {1, 1, 1}},
        {"all up", {60, 64}, playinstemup, {0, 0}},
        {"parts of two: lower down", {60, 64}, playinstemparts, {1, 0}},
        {"parts of four: lower half down", {60, 64, 67, 72}, playinstemparts, {1, 1, 0, 0}},
    };
    int x = 100;
    for (const Case &c : cases) {
        ASSERT_TRUE(enterchordnotes(score, session, 1, x, pitches(c.keys), c.setting, 3));
        std::vector<int> stems;
        for (const Entered &e : notesat(1, x)) stems.push_back(e.stem);
        EXPECT_EQ(stems, c.stems) << c.what;
        x += 50;
    }
}

TEST_F(Playinchords, OneNoteAsTwoPartsHasOneAccidentalOnItsSecondNote)
{
    ASSERT_TRUE(enterchordnotes(score, session, 1, 100, pitches({61}), playinstemparts, 3));
    const std::vector<Entered> want{{-6, 0, 61}, {-6, 1, 61}};
    EXPECT_EQ(notesat(1, 100), want);
    ASSERT_EQ(accidentals(1), 1);
    const Tstaverecord &r = *score.staves[1];
    int linked = 0;
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == oknote && r.objects[k].note.nalink) {
            ++linked;
            EXPECT_EQ(r.objects[r.objects[k].note.nalink].typ, okaccidental);
            EXPECT_EQ(r.objects[k].note.naccid, 1);
        }
    EXPECT_GE(linked, 1);
}

TEST_F(Playinchords, HymnChordsAreDividedOverThePair)
{
    // Soprano and alto above with the alto's stem down; tenor and bass below
    // with the bass's stem down.
    EXPECT_EQ(splitchordtostaves(score, session, 1, 100, pitches({48, 55, 64, 72}), playinstemhymn, 3), 2);
    EXPECT_EQ(notesat(1, 100), (std::vector<Entered>{{-4, 1, 64}, {1, 0, 72}}));
    EXPECT_EQ(notesat(2, 100), (std::vector<Entered>{{-1, 1, 48}, {3, 0, 55}}));
    // Three notes: the top one doubled above.
    EXPECT_EQ(splitchordtostaves(score, session, 1, 200, pitches({48, 55, 67}), playinstemhymn, 3), 2);
    EXPECT_EQ(notesat(1, 200), (std::vector<Entered>{{-2, 0, 67}, {-2, 1, 67}}));
    EXPECT_EQ(notesat(2, 200), (std::vector<Entered>{{-1, 1, 48}, {3, 0, 55}}));
    // Two notes: from middle C up above, the rest below.
    EXPECT_EQ(splitchordtostaves(score, session, 1, 300, pitches({59, 60}), playinstemhymn, 3), 2);
    EXPECT_EQ(notesat(1, 300).size(), 2u) << "one note as two parts";
    EXPECT_EQ(notesat(2, 300).size(), 2u);
    // Five notes stay together on the upper stave.
    EXPECT_EQ(splitchordtostaves(score, session, 1, 400, pitches({60, 62, 64, 65, 67}), playinstemhymn, 3), 1);
    EXPECT_EQ(notesat(1, 400).size(), 5u);
    EXPECT_TRUE(notesat(2, 400).empty());
}

TEST_F(Playinchords, SpecialStavesAndFullStavesReceiveNothing)
{
    score.staves[1]->stype = 2; // TAB
    EXPECT_TRUE(enterchordnotes(score, session, 1, 100, pitches({60}), playinstemup, 3));
    EXPECT_TRUE(notesat(1, 100).empty());
    score.staves[1]->stype = 0;
    while (score.staves[1]->nobj < maxobjects - 1) add(*score.staves[1], okbarline, 900);
    EXPECT_FALSE(enterchordnotes(score, session, 1, 100, pitches({60, 64}), playinstemup, 3)) << "two notes do not fit in one slot";
    EXPECT_EQ(score.staves[1]->nobj, maxobjects - 1);
}

} // namespace
