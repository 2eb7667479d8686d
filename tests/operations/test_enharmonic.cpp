// Other spellings of a note: listing them, applying them one after the
// other, respelling to a letter, and the pitches recomputed afterwards.
#include "operations/enharmonic.h"

#include "model/modelhelpers.h"
#include "model/pitch.h"
#include "model/session.h"
#include "operations/accidentals.h"
#include "scorefixture.h"
#include "../support/scriptedhooks.h"
#include "model/edit.h"
#include "model/undo.h"

namespace {

using namespace sv;

class Enharmonic : public svtest::ScoreFixture {
protected:
    // A note at step p with an accidental object of the code before it.
    static int accidentalnote(Tstaverecord &r, int16_t x, int8_t p, int8_t code)
    {
        Tobjectrecord &a = add(r, okaccidental, x, r.sy - 4 * p);
        a.acc.ap = p;
        a.acc.atyp = code;
        const int accidental = r.nobj;
        note(r, x, p).note.nalink = uint8_t(accidental);
        return r.nobj;
    }
    int focus(uint16_t s, int k)
    {
        session.focusstave = s;
        session.focusobject = k;
        session.inserttemplate = score.staves[s]->objects[k];
        return k;
    }
    static const Tobjectrecord &accidentalof(const Tstaverecord &r, const Tobjectrecord &n)
    {
        return r.objects[n.note.nalink];
    }
};

TEST_F(Enharmonic, FSharpListsThenCyclesThroughItsSpellings)
{
    Tstaverecord &r = stave(100);
    note(r, 50, 0);
    const int k = focus(1, accidentalnote(r, 100, -3, 1));
    std::string list;
    EXPECT_EQ(enharmonicchange(doc, session, 1, k, false, list), enharmonicnone);
    EXPECT_EQ(list, "Gb,Ex");
    EXPECT_EQ(r.objects[k].note.p, -3) << "listing moves nothing";
    EXPECT_FLOAT_EQ(r.objects[k].note.m, 66.0f) << "but refreshes the stored pitch";

    EXPECT_EQ(enharmonicchange(doc, session, 1, k, true, list), enharmonicapplied);
    const Tobjectrecord &g = r.objects[session.focusobject];
    EXPECT_EQ(g.typ, oknote);
    EXPECT_EQ(g.note.p, -2);
    EXPECT_EQ(g.y, 100 - (8 * -2) / 2);
    EXPECT_EQ(accidentalof(r, g).acc.atyp, -1);
    EXPECT_EQ(accidentalof(r, g).acc.ap, -2);
    EXPECT_EQ(session.inserttemplate.note.p, -2) << "the working copy follows the focus note";

    EXPECT_EQ(enharmonicchange(doc, session, 1, session.focusobject, true, list), enharmonicapplied);
    const Tobjectrecord &e = r.objects[session.focusobject];
    EXPECT_EQ(e.note.p, -4);
    EXPECT_EQ(accidentalof(r, e).acc.atyp, 2) << "E double sharp";
}

TEST_F(Enharmonic, KeySignatureSpellingDropsTheAccidental)
{
    Tstaverecord &r = stave(100);
    add(r, okkeysig, 10).keysig.ks = -1; // B flat
    const int k = focus(1, accidentalnote(r, 100, -1, 1)); // A sharp
    std::string list;
    ASSERT_EQ(enharmonicchange(doc, session, 1, k, true, list), enharmonicapplied);
    const Tobjectrecord &b = r.objects[session.focusobject];
    EXPECT_EQ(b.note.p, 0);
    EXPECT_EQ(b.note.nalink, 0);
    for (int j = 1; j <= r.nobj; ++j) EXPECT_NE(r.objects[j].typ, okaccidental) << "accidental object deleted";
}

TEST_F(Enharmonic, RefusalsChangeNothing)
{
    Tstaverecord &r = stave(100);
    const int k = focus(1, accidentalnote(r, 100, -3, 1));
    std::string list = "old";
    initobjectkind(session.inserttemplate, okclef);
    EXPECT_EQ(enharmonicchange(doc, session, 1, k, true, list), enharmonicnotnote);
    EXPECT_TRUE(list.empty());
    focus(1, k);
    r.stype = 1;
    EXPECT_EQ(enharmonicchange(doc, session, 1, k, true, list), enharmonicnone);
    r.stype = 0;
    r.objects[k].note.head = 1;
    EXPECT_EQ(enharmonicchange(doc, session, 1, k, true, list), enharmonicnone);
    EXPECT_EQ(r.objects[k].note.p, -3);
}

// A rest has no pitch: neither the key nor the listing gives it a spelling,
// which would move it a step and hang a flat on it.
TEST_F(Enharmonic, ARestKeepsItsPlaceAndTakesNoAccidental)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, true);
    const int k = focus(1, r.nobj);
    for (const bool apply : {false, true}) {
        std::string list = "old";
        EXPECT_EQ(enharmonicchange(doc, session, 1, k, apply, list), enharmonicnone) << apply;
        EXPECT_TRUE(list.empty()) << apply;
        EXPECT_EQ(r.nobj, 1) << "no accidental added";
        EXPECT_EQ(r.objects[k].note.p, 0);
        EXPECT_EQ(r.objects[k].note.nalink, 0);
    }
}

// C sharp over A: the A respelled as B double flat takes a sign a second
// below the sharp, which goes left of it rather than on top of it.
TEST_F(Enharmonic, ANewSignInAChordStandsClearOfTheOthers)
{
    for (const bool bykey : {true, false}) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = stave(100);
        accidentalnote(r, 200, 1, 1);
        note(r, 200, -1);
        const int a = r.nobj;
        std::string list;
        if (bykey)
            ASSERT_EQ(enharmonicchange(doc, session, 1, focus(1, a), true, list), enharmonicapplied);
        else
            respellnote(score, 1, a, 'B', "bb");
        const Tobjectrecord *sharp = nullptr, *doubleflat = nullptr;
        for (int j = 1; j <= r.nobj; ++j) {
            const Tobjectrecord &o = r.objects[j];
            if (o.typ != okaccidental) continue;
            (o.acc.atyp == 1 ? sharp : doubleflat) = &o;
        }
        ASSERT_TRUE(sharp && doubleflat) << bykey;
        ASSERT_EQ(doubleflat->acc.atyp, -2) << bykey;
        EXPECT_EQ(sharp->x, 200) << bykey;
        EXPECT_EQ(doubleflat->x, 200 + accidentalgap(doubleflat->acc, sharp->acc) - 1) << bykey;
    }
}

// F sharp, F, G | G: the first F sharp respelled G flat takes its sharp
// away from the F after it and puts a flat over the G. Those two keep their
// pitches with signs of their own; the G past the barline needs none.
TEST_F(Enharmonic, TheOtherNotesOfTheBarKeepTheirPitches)
{
    for (const bool bykey : {true, false}) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = stave(100);
        const int first = accidentalnote(r, 100, -3, 1);
        note(r, 150, -3);
        note(r, 200, -2);
        add(r, okbarline, 250, 100);
        note(r, 300, -2);
        if (bykey) {
            std::string list;
            ASSERT_EQ(enharmonicchange(doc, session, 1, focus(1, first), true, list), enharmonicapplied);
        } else {
            respellnote(score, 1, first, 'G', "b");
        }
        setstavenotepitches(score, 1);
        const struct {
            int16_t x;
            int8_t p;
            float pitch;
            int8_t sign; // 127: none
        } expected[] = {{100, -2, 66, -1}, {150, -3, 66, 1}, {200, -2, 67, 0}, {300, -2, 67, 127}};
        for (const auto &e : expected) {
            const Tobjectrecord *n = nullptr;
            for (int j = 1; j <= r.nobj; ++j)
                if (r.objects[j].typ == oknote && r.objects[j].x == e.x) n = &r.objects[j];
            ASSERT_NE(n, nullptr) << e.x;
            EXPECT_EQ(n->note.p, e.p) << bykey << " " << e.x;
            EXPECT_FLOAT_EQ(n->note.m, e.pitch) << bykey << " " << e.x;
            EXPECT_EQ(n->note.nalink ? accidentalof(r, *n).acc.atyp : 127, e.sign) << bykey << " " << e.x;
        }
    }
}

// G major's F sharp respelled G flat needs a flat the stave of 250 objects
// has no room for: the note keeps its spelling (moved without its flat it
// would sound G) and nothing is recorded.
TEST_F(Enharmonic, AFullStaveKeepsTheNoteAsItWas)
{
    for (const bool bykey : {true, false}) {
        svtest::Scriptedhooks hooks;
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = stave(100);
        add(r, okkeysig, 10).keysig.ks = 1;
        const int f = r.nobj + 1;
        note(r, 100, -3);
        while (r.nobj < maxobjects) add(r, okbarline, int16_t(200 + r.nobj), 100);
        if (bykey) {
            std::string list;
            EXPECT_EQ(enharmonicchange(doc, session, 1, focus(1, f), true, list), enharmonicnone);
        } else {
            // As the note menu calls it: its edit takes the stave back.
            Tedit edit(doc, 1);
            EXPECT_FALSE(respellnote(score, 1, f, 'G', "b"));
        }
        EXPECT_FALSE(canundo(doc.journal)) << bykey;
        EXPECT_EQ(r.nobj, maxobjects) << bykey;
        EXPECT_EQ(r.objects[f].note.p, -3) << bykey;
        EXPECT_EQ(r.objects[f].note.nalink, 0) << bykey;
        ASSERT_EQ(hooks.messages.size(), 1u) << bykey;
        EXPECT_EQ(hooks.messages[0].heading, "Stave full") << bykey;
    }
}

TEST_F(Enharmonic, RespellToALetterAlwaysCarriesAnAccidental)
{
    Tstaverecord &r = stave(100);
    const int b = note(r, 100, 0).note.p == 0 ? r.nobj : 0; // B
    respellnote(score, 1, b, 'C', "b");
    EXPECT_EQ(r.objects[b].note.p, 1);
    EXPECT_EQ(r.objects[b].y, 100 - 4);
    ASSERT_NE(r.objects[b].note.nalink, 0);
    EXPECT_EQ(r.objects[r.objects[b].note.nalink].acc.atyp, -1);
    EXPECT_FLOAT_EQ(r.objects[b].note.m, 71.0f) << "C flat sounds as B";

    note(r, 200, -1); // A
    const int a = r.nobj;
    respellnote(score, 1, a, 'G', "");
    EXPECT_EQ(r.objects[a].note.p, -2);
    ASSERT_NE(r.objects[a].note.nalink, 0);
    EXPECT_EQ(r.objects[r.objects[a].note.nalink].acc.atyp, 0) << "an empty text gives a natural";
    EXPECT_EQ(accidentaltext(19), "\xBD#");
    EXPECT_TRUE(hasaccidentalsigns("Bb7"));
    EXPECT_FALSE(hasaccidentalsigns("B7"));
}

TEST_F(Enharmonic, PitchForAnAccidentalSearchesNearbyPositions)
{
    int8_t p = -3;
    EXPECT_EQ(findaccidentalforpitch(cleftreble, 0, p, 66.0f), 1);
    EXPECT_EQ(p, -3);
    EXPECT_EQ(findaccidentalforpitch(cleftreble, 0, p, 63.0f), -2) << "F double flat";
    EXPECT_EQ(p, -3);
    p = -2; // nothing on F, G or A sounds as D
    EXPECT_EQ(findaccidentalforpitch(cleftreble, 0, p, 62.0f), 127);
    EXPECT_EQ(p, -2);
}

} // namespace
