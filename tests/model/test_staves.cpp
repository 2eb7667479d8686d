/*
 * Checks the questions asked of one stave: its line spacing, the clef, key signature and
 * accidental in force at an x, and whether it holds notes. Each test appends staves to a fresh
 * score and fills them through the small builders of the fixture, which put objects behind one
 * another in call order. The tests therefore add objects from left to right. Stave 0 exists from
 * the set-up on, so the first appended stave is number 1.
 */
#include "../support/scoretest.h"
#include "model/common.h"
#include "model/staves.h"

#include <gtest/gtest.h>

namespace {

using namespace sv;

class StaveQueries : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetscore(doc, session);
        createstavezero(score);
    }
    void TearDown() override { resetscore(doc, session); }

    static Tobjectrecord &add(Tstaverecord &r, uint8_t kind, int16_t x)
    {
        // Objects count from 1: the index is raised before use, so nobj is also the index of the
        // last object. The kind is set before the caller writes the fields that belong to it.
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectkind(o, kind);
        o.x = x;
        return o;
    }
    static void clef(Tstaverecord &r, int16_t x, uint8_t code) { add(r, okclef, x).clef.clef = code; }
    static void key(Tstaverecord &r, int16_t x, int8_t ks) { add(r, okkeysig, x).keysig.ks = ks; }
    static void accidental(Tstaverecord &r, int16_t x, int8_t p, int8_t code)
    {
        Tobjectrecord &o = add(r, okaccidental, x);
        o.acc.ap = p;
        o.acc.atyp = code;
    }
    // A rest is an oknote object with a flag, so the kind alone does not tell whether something
    // sounds.
    static Tobjectrecord &note(Tstaverecord &r, int16_t x, int8_t p, bool rest = false)
    {
        Tobjectrecord &o = add(r, oknote, x);
        o.note.p = p;
        o.note.rest = rest;
        return o;
    }
};

TEST_F(StaveQueries, SpacingBySizeAndStaveType)
{
    Tstaverecord *normal = appendstave(score);
    Tstaverecord *small = appendstave(score);
    small->size = 1;
    Tstaverecord *drums = appendstave(score);
    drums->stype = 1;
    drums->size = 2;
    Tstaverecord *tab1 = appendstave(score);
    tab1->stype = 2;
    tab1->tabsize = 1;
    Tstaverecord *tabm2 = appendstave(score);
    tabm2->stype = 3;
    tabm2->tabsize = -2;
    Tstaverecord *tab4 = appendstave(score);
    tab4->stype = 4;
    tab4->tabsize = 4;
    (void)normal;
    // Size 1 gives stave 2 a spacing of 5, yet stave 0 must still answer 8 with that size and a
    // changed type.
    score.staves[0]->size = 1;      // stave 0 is always measured as a normal stave
    score.staves[0]->stype = 2;

    // Staves 1 to 6 are the ones appended above, in that order. The tablature staves 4, 5 and 6
    // have tabsize 1, -2 and 4, which give 14, 8 and 4.
    struct { uint16_t s; int spacing; } cases[] = {{0, 8}, {1, 8}, {2, 5}, {3, 5}, {4, 14}, {5, 8}, {6, 4}};
    for (auto c : cases) {
        EXPECT_EQ(stavespacing(score, c.s), c.spacing) << "stave " << c.s;
        EXPECT_EQ(halfstavespacing(score, c.s), c.spacing / 2) << "stave " << c.s;
        EXPECT_EQ(doublestavespacing(score, c.s), c.spacing * 2) << "stave " << c.s;
    }
    // Two halves make 4 here and not 5, so a full spacing cannot be rebuilt from the half one.
    EXPECT_EQ(halfstavespacing(score, 2), 2);   // 5 div 2 truncates

    // Values a damaged file may bring stay inside the tables.
    tab1->tabsize = 9;
    // A tabsize of 9 answers like the 4 of stave 6, and -7 below like the -2 of stave 5.
    EXPECT_EQ(stavespacing(score, 4), 4);
    tab1->tabsize = -7;
    EXPECT_EQ(stavespacing(score, 4), 8);
    small->size = 200;
    EXPECT_EQ(stavespacing(score, 2), 5);
    EXPECT_EQ(stavespacing(score, 7), 8);   // beyond stavecount: not a stave
}

TEST_F(StaveQueries, EmptyStaveHasNoClefKeyOrAccidental)
{
    Tstaverecord *r = appendstave(score);
    // With no clef at all the raw query answers 4 and the plain one 0, so the two are not
    // interchangeable.
    EXPECT_EQ(rawclefcodeat(*r, 500), 4);
    EXPECT_EQ(clefcodeat(*r, 500), 0);
    EXPECT_EQ(ksonstaveat(score, 1, 500), 0);
    EXPECT_EQ(accidentalat(score, 1, 0, 500), 0);
    EXPECT_FALSE(stavehasnotes(score, 1));
}

TEST_F(StaveQueries, ClefInForceIsTheLastOneBeforeX)
{
    Tstaverecord *r = appendstave(score);
    clef(*r, 10, clefbass);
    note(*r, 40, 0);
    clef(*r, 100, clefalto);
    note(*r, 140, 0);
    clef(*r, 200, clefnone);
    EXPECT_EQ(rawclefcodeat(*r, 10), 4);     // strictly before x
    EXPECT_EQ(rawclefcodeat(*r, 11), clefbass);
    EXPECT_EQ(rawclefcodeat(*r, 100), clefbass);
    EXPECT_EQ(rawclefcodeat(*r, 150), clefalto);
    EXPECT_EQ(rawclefcodeat(*r, 300), clefnone);
    // An explicit clefnone comes back unchanged from the raw query but is read as treble by this
    // one.
    EXPECT_EQ(clefcodeat(*r, 300), cleftreble);
    EXPECT_EQ(clefcodeat(*r, 150), clefalto);
}

TEST_F(StaveQueries, KeySignatureInForceAtOrBeforeX)
{
    Tstaverecord *r = appendstave(score);
    clef(*r, 10, cleftreble);
    key(*r, 20, 3);
    note(*r, 50, 1);
    key(*r, 120, -2);
    // Unlike a clef, a key signature already counts at its own x: 19 still gives 0, while 20 gives
    // 3.
    EXPECT_EQ(ksonstaveat(score, 1, 19), 0);
    EXPECT_EQ(ksonstaveat(score, 1, 20), 3);
    EXPECT_EQ(ksonstaveat(score, 1, 119), 3);
    EXPECT_EQ(ksonstaveat(score, 1, 120), -2);
    EXPECT_EQ(ksonstaveat(score, 2, 120), 0);   // not a stave
}

TEST_F(StaveQueries, AccidentalInForceUntilTheBarline)
{
    Tstaverecord *r = appendstave(score);
    accidental(*r, 30, -3, 1);     // sharp on F
    note(*r, 40, -3);
    accidental(*r, 60, -3, 0);     // natural
    note(*r, 70, -3);
    accidental(*r, 80, 2, -1);     // flat on another position
    add(*r, okbarline, 100);
    note(*r, 120, -3);
    accidental(*r, 130, -3, 4);
    // 0 means that no accidental is in force. A found one is returned as its code plus 16, so
    // sharp 1 gives 17, flat -1 gives 15, and a natural, whose code is 0, gives 16 and stays
    // distinct from none.
    EXPECT_EQ(accidentalat(score, 1, -3, 29), 0);
    EXPECT_EQ(accidentalat(score, 1, -3, 40), 17);
    EXPECT_EQ(accidentalat(score, 1, -3, 70), 16);
    EXPECT_EQ(accidentalat(score, 1, -3, 90), 16);   // a flat elsewhere does not count
    EXPECT_EQ(accidentalat(score, 1, 2, 90), 15);
    EXPECT_EQ(accidentalat(score, 1, -3, 120), 0);   // the barline resets it
    EXPECT_EQ(accidentalat(score, 1, -3, 140), 20);
}

TEST_F(StaveQueries, NotesButNotRestsCount)
{
    Tstaverecord *a = appendstave(score);
    a->sname = "  Flute ";
    note(*a, 50, 0, true);
    Tstaverecord *b = appendstave(score);
    b->sname = "Oboe";
    note(*b, 50, 0, true);
    EXPECT_FALSE(stavehasnotes(score, 1));
    EXPECT_FALSE(namedstavehasnotes(score, "Flute"));
    Tstaverecord *c = appendstave(score);
    c->sname = "Flute";
    clef(*c, 10, 0);
    note(*c, 60, 2);
    // Two staves now carry the name Flute, stave 1 with a rest and stave 3 with a note; one of
    // them having a note is enough.
    EXPECT_TRUE(stavehasnotes(score, 3));
    EXPECT_TRUE(namedstavehasnotes(score, "Flute"));
    EXPECT_FALSE(namedstavehasnotes(score, "flute"));   // exact, case counts
    EXPECT_FALSE(namedstavehasnotes(score, "Oboe"));
    // The longer name must not match "Flute", which leaves stave 1 with its single rest to decide
    // the answer.
    c->sname = "Flute 2";
    EXPECT_FALSE(namedstavehasnotes(score, "Flute"));
    note(*a, 80, -1);
    EXPECT_TRUE(namedstavehasnotes(score, "Flute"));    // the blanks around "Flute" are trimmed
}

} // namespace
