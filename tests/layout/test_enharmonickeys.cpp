// A seven-sharp key signature respelled as five flats along its part: the
// notes move up a step, accidentals are found again, the walk stops at the
// next real key change and goes on in later systems of the same name.
#include "../support/scoretest.h"
#include "layout/enharmonickeys.h"
#include "operations/accidentals.h"

#include "../support/scriptedhooks.h"
#include "model/common.h"
#include "model/presets.h"
#include "services/programstate.h"
#include "model/session.h"

#include <gtest/gtest.h>

namespace {

using namespace sv;

class Enharmonickeys : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    void SetUp() override
    {
        initpresets();
        resetscore(doc, session);
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        initscoreoptions(score.scoreoptions);
        createstavezero(score);
    }
    void TearDown() override { resetscore(doc, session); }
    Tstaverecord &stave(int32_t y, const char *name)
    {
        Tstaverecord &r = *appendstave(score);
        r.sy = y;
        r.lines = 5;
        r.minx = 0;
        r.maxx = 800;
        r.pagen = 1;
        r.sname = name;
        return r;
    }
    static Tobjectrecord &add(Tstaverecord &r, uint8_t kind, int16_t x)
    {
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectkind(o, kind);
        o.x = x;
        o.y = r.sy;
        return o;
    }
    static Tobjectrecord &note(Tstaverecord &r, int16_t x, int8_t p)
    {
        Tobjectrecord &o = add(r, oknote, x);
        o.note.p = p;
        o.y = r.sy - 4 * p;
        return o;
    }
};

TEST_F(Enharmonickeys, SevenSharpsBecomeFiveFlatsAlongThePart)
{
    Tstaverecord &a = stave(100, "Piano");
    add(a, okclef, 10);
    add(a, okkeysig, 30).keysig.ks = 7;
    note(a, 100, 1);                            // C sharp
    Tobjectrecord &nat = add(a, okaccidental, 150); // F natural
    nat.acc.ap = -3;
    nat.acc.atyp = 0;
    note(a, 150, -3).note.nalink = 4;
    Tstaverecord &other = stave(200, "Flute");
    note(other, 100, 1);
    Tstaverecord &b = stave(300, "Piano");
    add(b, okkeysig, 30).keysig.ks = 7;
    note(b, 100, 0);
    add(b, okkeysig, 200).keysig.ks = 2;
    note(b, 300, 0);

    EXPECT_EQ(enharmonickeychange(score, session, 1, 2), 4) << "three notes and one accidental";
    EXPECT_EQ(a.objects[2].keysig.ks, -5);
    EXPECT_EQ(a.objects[3].note.p, 2) << "C sharp is D flat";
    const Tobjectrecord &g = a.objects[5];
    EXPECT_EQ(g.note.p, -2);
    EXPECT_EQ(a.objects[4].acc.atyp, -2) << "F natural is G double flat under five flats";
    EXPECT_EQ(a.objects[4].acc.ap, -2);
    EXPECT_EQ(g.note.naccid, -2);
    EXPECT_EQ(other.objects[1].note.p, 1) << "another part is left alone";
    EXPECT_EQ(b.objects[1].keysig.ks, -5) << "the same part in a later system follows";
    EXPECT_EQ(b.objects[2].note.p, 1);
    EXPECT_EQ(b.objects[3].keysig.ks, 2) << "the walk stops at a real key change";
    EXPECT_EQ(b.objects[4].note.p, 0);
}

TEST_F(Enharmonickeys, FlatsGoTheOtherWayAndNoKeyIsRefused)
{
    Tstaverecord &a = stave(100, "Oboe");
    add(a, okkeysig, 30).keysig.ks = -6;
    note(a, 100, 0);
    EXPECT_EQ(enharmonickeychange(score, session, 1, 1), 1);
    EXPECT_EQ(a.objects[1].keysig.ks, 6);
    EXPECT_EQ(a.objects[2].note.p, -1);
    a.objects[1].keysig.ks = 0;
    EXPECT_EQ(enharmonickeychange(score, session, 1, 1), 0);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Unknown key signature (0)");
}

// A rest stands where its voice puts it: a new key moves the notes a step
// but no rest, which would then float between the lines.
TEST_F(Enharmonickeys, RestsKeepTheirPlaces)
{
    Tstaverecord &a = stave(100, "Voice");
    add(a, okkeysig, 30).keysig.ks = 7;
    note(a, 100, 1);
    for (const auto &[x, p] : {std::pair<int16_t, int8_t>{150, 0}, {250, 2}}) note(a, x, p).note.rest = true;
    EXPECT_EQ(enharmonickeychange(score, session, 1, 1), 1) << "the note alone";
    EXPECT_EQ(a.objects[2].note.p, 2);
    for (int k : {3, 4}) {
        EXPECT_EQ(a.objects[k].note.p, k == 3 ? 0 : 2) << k;
        EXPECT_EQ(a.objects[k].y, a.sy - 4 * a.objects[k].note.p) << k;
    }
}

// F and G natural a second apart under seven sharps, laid out for the
// narrow naturals, become two double flats: they are laid out again.
TEST_F(Enharmonickeys, ChordsShowingWiderSignsAreLaidOutAgain)
{
    Tstaverecord &a = stave(100, "Piano");
    add(a, okclef, 10);
    add(a, okkeysig, 30).keysig.ks = 7;
    for (const auto &[x, p] : {std::pair<int16_t, int8_t>{192, -3}, {200, -2}}) {
        Tobjectrecord &n = add(a, okaccidental, x);
        n.acc.ap = p;
        n.acc.atyp = 0;
        n.y = a.sy - 4 * p;
    }
    note(a, 200, -3).note.nalink = 3;
    note(a, 200, -2).note.nalink = 4;
    enharmonickeychange(score, session, 1, 2);
    const Tobjectrecord &lower = a.objects[3], &upper = a.objects[4];
    ASSERT_EQ(lower.acc.atyp, -2);
    ASSERT_EQ(upper.acc.atyp, -2);
    EXPECT_EQ(upper.x, a.objects[5].x);
    EXPECT_EQ(lower.x, upper.x + accidentalgap(lower.acc, upper.acc) - 1);
}

} // namespace
