/*
 * Checks the read-only questions asked about staves, such as which clef, key or time is in force,
 * which stave continues a part in the next system and which object lies nearest, along with a few
 * setters and pure calculations. A test adds objects from left to right and asks with stave
 * numbers that count from 1. Questions with an x look at what stands strictly before it, with a
 * small allowance for accidentals. When nothing is found the answer is 0, an empty record or the
 * caller's default, also for a stave that does not exist.
 */
#include "model/continuation.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "model/score.h"
#include "scorebuilder.h"

#include <array>

namespace {

using svtest::ScoreTest;

// The helpers add one object and return a reference to it, so a test can set a further field in
// the same statement.
class Lookups : public ScoreTest {
protected:
    static sv::Tobjectrecord &addclef(sv::Tstaverecord &st, int x, uint8_t code)
    {
        sv::Tobjectrecord &o = add(st, sv::okclef, x);
        o.clef.clef = code;
        return o;
    }
    // The sign of ks gives the kind of key: positive values count sharps and negative ones flats.
    // The flag nat asks for naturals that cancel the key before it.
    static sv::Tobjectrecord &addkey(sv::Tstaverecord &st, int x, int ks, bool nat = false)
    {
        sv::Tobjectrecord &o = add(st, sv::okkeysig, x);
        o.keysig.ks = int8_t(ks);
        o.keysig.nat = nat;
        return o;
    }
    static sv::Tobjectrecord &addtime(sv::Tstaverecord &st, int x, int top, int bot)
    {
        sv::Tobjectrecord &o = add(st, sv::oktimesig, x);
        o.timesig.top = uint8_t(top);
        o.timesig.bot = uint8_t(bot);
        return o;
    }
    // Passing false for joinnext ends the system after this stave, so the calls in a test also
    // decide how its staves are grouped into systems.
    sv::Tstaverecord &named(const char *name, bool joinnext)
    {
        sv::Tstaverecord &st = addstave(joinnext);
        st.sname = name;
        return st;
    }
};

TEST_F(Lookups, RestKinds)
{
    // The option is set because the test relies on an undotted rest of length 1 standing for a
    // full bar.
    score.scoreoptions.fullbarrest = 1;
    sv::Tstaverecord &st = addstave();
    sv::Tobjectrecord &full = addnote(st, 10, 0, 1);
    full.note.rest = true;
    // A copy that never joins the stave; it differs from the full rest by its dot alone. It
    // remains a rest but no longer fills the bar.
    sv::Tobjectrecord dotted = full;
    dotted.note.dots = 1;
    sv::Tobjectrecord &note = addnote(st, 20, 0, 1);
    // This bar rest is a symbol object and not a note, so the questions about rests must look at
    // symbols too.
    sv::Tobjectrecord &multi = add(st, sv::oksymbol, 30);
    multi.sy = 137;

    EXPECT_TRUE(sv::objectisfullbarrest(score, full));
    EXPECT_FALSE(sv::objectisfullbarrest(score, dotted));
    EXPECT_TRUE(sv::isbarrest(score, multi));
    EXPECT_TRUE(sv::isbarrest(score, full));
    EXPECT_FALSE(sv::isbarrest(score, dotted));
    EXPECT_TRUE(sv::isrest(dotted));
    EXPECT_TRUE(sv::isrest(multi));
    EXPECT_FALSE(sv::isrest(note));
    EXPECT_TRUE(sv::isnotenotrest(note));
    EXPECT_FALSE(sv::isnotenotrest(full));
}

TEST_F(Lookups, ClefsInForceSkipClefsOfNoKind)
{
    sv::Tstaverecord &st = addstave();
    // A stave without objects gives an answer of no kind.
    EXPECT_EQ(sv::firstclef(score, 1).clef, sv::clefnone);
    addclef(st, 10, sv::clefnone);
    addclef(st, 12, sv::clefbass).clef.csize = 1;
    addnote(st, 50, 0);
    addclef(st, 100, sv::clefalto);
    addclef(st, 150, sv::clefnone);

    EXPECT_EQ(sv::firstclef(score, 1).clef, sv::clefbass);
    EXPECT_EQ(sv::lastclef(score, 1).clef, sv::clefalto);
    EXPECT_EQ(sv::clefat(score, 1, 100).clef, sv::clefbass); // strictly before x
    EXPECT_EQ(sv::clefat(score, 1, 101).clef, sv::clefalto);
    // The bass clef stands exactly at 12 and is not yet in force there. The one before it has no
    // kind, so the whole record comes back empty, the size included.
    const sv::Tclefdata none = sv::clefat(score, 1, 12);
    EXPECT_EQ(none.clef, sv::clefnone);
    EXPECT_EQ(none.csize, 0);
    EXPECT_EQ(sv::lastclef(score, 7).clef, sv::clefnone);

    // The first clef before the first note is the one that changes.
    sv::Tclefdata treble8{};
    treble8.clef = sv::cleftreble;
    treble8.dn8 = true;
    treble8.csize = 1;
    // The search for a clef in force passes over one of no kind, but this setter does not: it
    // changes object 1, and the bass clef behind it keeps its value.
    sv::setfirstclef(score, 1, treble8);
    EXPECT_EQ(st.objects[1].clef.clef, sv::cleftreble);
    EXPECT_TRUE(st.objects[1].clef.dn8);
    EXPECT_EQ(st.objects[2].clef.clef, sv::clefbass);
}

TEST_F(Lookups, OpeningAndLastKeySignatures)
{
    sv::Tstaverecord &st = addstave();
    add(st, sv::okbarline, 10);
    addkey(st, 20, 3);
    addnote(st, 50, 0);
    // The third byte of the payload is written directly and is expected back as key.third below.
    addkey(st, 100, -2, true).payload[2] = 7;
    int32_t index = -1, x = 0;
    // A barline first: no opening key for the stave, yet one before the music.
    EXPECT_EQ(sv::findstavekeysig(score, 1, index), 0);
    EXPECT_EQ(index, 0);
    // The answer is false because of the barline, yet x is still filled in with the place of the
    // key at 20.
    EXPECT_FALSE(sv::findopeningkeysig(score, 1, x));
    EXPECT_EQ(x, 20);

    sv::Tkeyrecord key;
    sv::findlastkeysig(score, 1, index, key);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(key.ks, -2);
    EXPECT_EQ(key.nat, 1);
    EXPECT_EQ(key.third, 7);
    EXPECT_EQ(sv::lastkeysig(score, 1), -2);
    EXPECT_EQ(sv::keysigat(score, 1, 100).ks, 3);
    // The key at 20 does not count at its own position. The default for no key has third set to 1,
    // not 0.
    const sv::Tkeyrecord none = sv::keysigat(score, 1, 20);
    EXPECT_EQ(none.ks, 0);
    EXPECT_EQ(none.nat, 0);
    EXPECT_EQ(none.third, 1);

    // The barline does not stop this setter: it changes the key at 20, which stands before the
    // first note, and leaves the later one alone.
    sv::setfirstkeysig(score, 1, -5);
    EXPECT_EQ(st.objects[2].keysig.ks, -5);
    EXPECT_EQ(st.objects[4].keysig.ks, -2);

    sv::Tstaverecord &second = addstave();
    addkey(second, 10, 4);
    addnote(second, 30, 0);
    EXPECT_EQ(sv::stavekeysig(score, 2), 4);
    EXPECT_TRUE(sv::noopeningkeysig(score, 3)); // no stave at all
    sv::Tstaverecord &late = addstave();
    addnote(late, 10, 0);
    // This key comes after a note, so the stave has no opening key although it does have a key.
    addkey(late, 30, 1);
    EXPECT_TRUE(sv::noopeningkeysig(score, 3));
}

// The search runs leftwards from x and ends at the first barline. The result is 16 plus the
// accidental's type, 15 for -1 and 17 for 1, so that 0 can mean that none was found.
TEST_F(Lookups, AccidentalBeforeReadsBackToTheBarline)
{
    sv::Tstaverecord &st = addstave();
    sv::Tobjectrecord &a = add(st, sv::okaccidental, 20);
    a.acc.ap = 2;
    a.acc.atyp = -1;
    add(st, sv::okbarline, 50);
    sv::Tobjectrecord &b = add(st, sv::okaccidental, 60);
    b.acc.ap = 2;
    b.acc.atyp = 1;
    EXPECT_EQ(sv::accidentalbefore(score, 1, 40, 2), 15);
    EXPECT_EQ(sv::accidentalbefore(score, 1, 59, 2), 17); // within one unit counts
    EXPECT_EQ(sv::accidentalbefore(score, 1, 55, 2), 0);  // the barline comes first
    // The search starts to the right of an accidental, but that one stands at position 2 and the
    // question is about 3.
    EXPECT_EQ(sv::accidentalbefore(score, 1, 70, 3), 0);
}

TEST_F(Lookups, KeyTranspositionFollowsTheTables)
{
    // The second argument is a number of semitones. C major raised by one becomes D flat with five
    // flats, -5; lowered by one it becomes B with five sharps, 5.
    EXPECT_EQ(sv::transposekeycode(0, 1), -5);
    EXPECT_EQ(sv::transposekeycode(0, -1), 5);
    EXPECT_EQ(sv::transposekeycode(0, 2), 2);
    EXPECT_EQ(sv::transposekeycode(2, -1), -5);
    EXPECT_EQ(sv::transposekeycode(-1, 1), -6);
    // Codes outside -7 to 7 name no key and come back unchanged.
    EXPECT_EQ(sv::transposekeycode(9, 1), 9);
    for (int k = -7; k <= 7; ++k) {
        // Twelve semitones come round to the same key, and up undoes down
        // up to the enharmonic spelling (sharps and flats of one key).
        EXPECT_EQ(sv::transposekeycode(int8_t(k), 12), k) << k;
        EXPECT_EQ(sv::transposekeycode(int8_t(k), -12), k) << k;
        // Seven sharps raised by one give D major, 2, and lowering that gives -5, because the flat
        // spelling is chosen. The difference of 12 marks the same key spelt the other way.
        const int back = sv::transposekeycode(sv::transposekeycode(int8_t(k), 1), -1);
        EXPECT_TRUE(back == k || std::abs(back - k) == 12) << k;
    }
    // Three sharps lowered by one semitone become four flats. The other two fields are carried
    // over unchanged.
    sv::Tkeyrecord in{3, 1, 5}, out;
    sv::transposekeysig(-1, out, in);
    EXPECT_EQ(out.ks, -4);
    EXPECT_EQ(out.nat, 1);
    EXPECT_EQ(out.third, 5);

    // Steps move through the 15 codes from -7 to 7 and wrap at the ends: 6 plus 2 would be 8,
    // which comes round to -7.
    EXPECT_EQ(sv::stepkeycode(2, 3), 5);
    EXPECT_EQ(sv::stepkeycode(-7, -1), 7);
    EXPECT_EQ(sv::stepkeycode(6, 2), -7);
}

TEST_F(Lookups, AccidentalSymbolsAndKeyWidths)
{
    // The entries run from type -4 to type 4, so type t is found at index t + 4.
    const int expected[9] = {118, 117, 45, 44, 48, 46, 47, 228, 229};
    sv::Taccidentaldata a{};
    for (int t = -4; t <= 4; ++t) {
        a.atyp = int8_t(t);
        EXPECT_EQ(sv::accidentalsymbol(a), expected[t + 4]) << t;
    }
    // With this size set, flat, natural and sharp get symbols of their own. Type 2 keeps the
    // symbol it had before, and a type outside the table gives 0.
    a.asz = 1;
    a.atyp = -1;
    EXPECT_EQ(sv::accidentalsymbol(a), 121);
    a.atyp = 0;
    EXPECT_EQ(sv::accidentalsymbol(a), 123);
    a.atyp = 1;
    EXPECT_EQ(sv::accidentalsymbol(a), 122);
    a.atyp = 2;
    EXPECT_EQ(sv::accidentalsymbol(a), 47);
    a.atyp = 5;
    EXPECT_EQ(sv::accidentalsymbol(a), 0);

    const int flat = sv::symbolwidth(44), sharp = sv::symbolwidth(46);
    // The expected widths are built from these symbol widths, so a width of zero would let the
    // checks below pass without proving much.
    ASSERT_GT(flat, 0);
    // A key without signs is given the width of one sharp, so it never has zero width.
    EXPECT_EQ(sv::signedkeywidth(0), sv::signedkeywidth(1));
    EXPECT_EQ(sv::signedkeywidth(1), sharp);
    // After the first sign, each further flat adds 8 and each further sharp adds 10: three flats
    // give 2 times 8, four sharps give 3 times 10.
    EXPECT_EQ(sv::signedkeywidth(-3), flat + 16);
    EXPECT_EQ(sv::signedkeywidth(4), sharp + 30);
}

TEST_F(Lookups, KeySignatureWidthCountsCancellingNaturals)
{
    sv::Tstaverecord &st = addstave();
    addkey(st, 10, -3);
    add(st, sv::okbarline, 100);
    addkey(st, 110, -3); // 3: the one that changes
    addnote(st, 150, 0);
    // The widths below use the same steps of 8 for a flat and 10 for a sharp, now times the number
    // of signs, less a fixed amount. Two sharps after three flats need 2 plus 3 signs, hence 50.
    // The change to C major counts its three naturals even though the nat field is 0.
    const int flat = sv::symbolwidth(44), sharp = sv::symbolwidth(46);

    // To C major: three naturals.
    EXPECT_EQ(sv::keysigwidth(score, 1, 3, sv::packkey({0, 0, 1})), flat + 24 - 5);
    // Two sharps with naturals after three flats: five signs.
    EXPECT_EQ(sv::keysigwidth(score, 1, 3, sv::packkey({2, 1, 1})), sharp + 50 - 10);
    // Five flats with naturals after three flats: the larger count.
    EXPECT_EQ(sv::keysigwidth(score, 1, 3, sv::packkey({-5, 1, 1})), flat + 40 - 5);
    // Without naturals: the plain width of the new key.
    EXPECT_EQ(sv::keysigwidth(score, 1, 3, sv::packkey({2, 0, 1})), sharp + 10);
    // The first key of the stave has no predecessor: C major is one sign wide.
    EXPECT_EQ(sv::keysigwidth(score, 1, 1, sv::packkey({0, 0, 1})), sv::signedkeywidth(0));
    // The object number has to name a key signature; a barline or number 0 gives no width.
    EXPECT_EQ(sv::keysigwidth(score, 1, 2, sv::packkey({2, 0, 1})), 0); // a barline
    EXPECT_EQ(sv::keysigwidth(score, 1, 0, sv::packkey({2, 0, 1})), 0);
}

TEST_F(Lookups, TimeSignatureValues)
{
    struct Case {
        uint32_t packed;
        bool compound;
        double crotchets;
    };
    // The flag in bit 16 stops 6/8 from counting as compound but leaves its length at 3 crotchets.
    // The flag in bit 24 changes neither answer for 4/4.
    const uint32_t singlefigure6 = sv::packtimesig(6, 8) | 1u << 16;
    const uint32_t commontime = sv::packtimesig(4, 4) | 1u << 24;
    for (const Case &c : {Case{sv::packtimesig(6, 8), true, 3.0}, Case{sv::packtimesig(9, 8), true, 4.5},
                          Case{sv::packtimesig(12, 8), true, 6.0}, Case{sv::packtimesig(3, 4), false, 3.0},
                          Case{sv::packtimesig(3, 0), false, 12.0}, Case{sv::packtimesig(0, 4), true, 0.0},
                          Case{singlefigure6, false, 3.0}, Case{commontime, false, 4.0}}) {
        // The length is the top figure times 4 divided by the bottom one, so 9/8 gives 4.5. A
        // bottom figure of 0 is treated like 1, which makes 12 crotchets of 3/0 and avoids a
        // division by zero.
        EXPECT_EQ(sv::iscompoundtime(c.packed), c.compound) << std::hex << c.packed;
        EXPECT_DOUBLE_EQ(sv::crotchetsperbar(c.packed), c.crotchets) << std::hex << c.packed;
    }
    // The top figure sits in the low byte and the bottom figure in the next one.
    EXPECT_EQ(sv::packtimesig(3, 4), 0x0403u);
    // The low byte is divided by the high byte, 3 by 2 here. If the high byte is 0 the ratio is 1,
    // so no stretching takes place.
    EXPECT_DOUBLE_EQ(sv::tupletratio(0x0203), 1.5);
    EXPECT_DOUBLE_EQ(sv::tupletratio(0x00FF), 1.0);
    EXPECT_EQ(sv::tupletname(0x0203), "Triplets");
    EXPECT_EQ(sv::tupletname(0x0405), "Quintuplets");
    EXPECT_EQ(sv::tupletname(0x0302), "Duplets");
    // A pair without a name of its own is described by its two numbers.
    EXPECT_EQ(sv::tupletname(0x0407), "7 in the time of 4");
}

TEST_F(Lookups, TimeSignaturesOnOneStave)
{
    sv::Tstaverecord &st = addstave();
    addtime(st, 10, 3, 4);
    addnote(st, 30, 0);
    addtime(st, 200, 6, 8);
    // The two figures passed in are the default, returned packed when the stave gives no answer.
    // Here the stave's own 3/4 wins.
    EXPECT_EQ(sv::stavetimesig(score, 1, 4, 4), sv::packtimesig(3, 4));
    // A signature does not count at its own x: at 10 the default still holds, and from 11 on it is
    // 3/4.
    EXPECT_EQ(sv::timesigbefore(score, 1, 4, 4, 10), sv::packtimesig(4, 4));
    EXPECT_EQ(sv::timesigbefore(score, 1, 4, 4, 11), sv::packtimesig(3, 4));
    EXPECT_EQ(sv::timesigbefore(score, 1, 4, 4, 300), sv::packtimesig(6, 8));
    EXPECT_EQ(sv::stavetimesig(score, 9, 2, 2), sv::packtimesig(2, 2));

    sv::Tstaverecord &barfirst = addstave();
    add(barfirst, sv::okbarline, 5);
    addtime(barfirst, 10, 5, 4);
    // The barline comes before the signature, so 5/4 is not the stave's opening time and the
    // default is returned.
    EXPECT_EQ(sv::stavetimesig(score, 2, 4, 4), sv::packtimesig(4, 4));

    addstave();
    // Stave 3 has none; the step walks up to stave 1.
    EXPECT_EQ(sv::timesigbystep(score, 3, 1), sv::packtimesig(5, 4));
    // Two steps up from stave 3 lead to stave 1. Its last signature is reported, 6/8, not the 3/4
    // it opens with.
    EXPECT_EQ(sv::timesigbystep(score, 3, 2), sv::packtimesig(6, 8));
    EXPECT_EQ(sv::timesigbystep(score, 3, 0), 0u);
}

TEST_F(Lookups, TimeInForceComesFromThePartInEarlierSystems)
{
    // Two systems of Violin and Cello; the Violin part sets 3/4 in system 1
    // and 6/8 later in system 2; the Cello part sets 2/2 in system 1 only.
    sv::Tstaverecord &v1 = named("Violin", true);
    sv::Tstaverecord &c1 = named("Cello", false);
    // The name differs from the first system's in its capital letter and a trailing space, and
    // must still be taken for the same part.
    sv::Tstaverecord &v2 = named("violin ", true);
    named("Cello", false);
    addtime(v1, 10, 3, 4);
    addtime(c1, 10, 2, 2);
    addtime(v2, 300, 6, 8);

    // The part's own 6/8 stands at 300, so at 100 the time is still the one the same part had in
    // the system above.
    EXPECT_EQ(sv::timesigat(score, 3, 100), sv::packtimesig(3, 4));
    EXPECT_EQ(sv::timesigat(score, 3, 400), sv::packtimesig(6, 8));
    EXPECT_EQ(sv::timesigat(score, 4, 100), sv::packtimesig(2, 2));
    EXPECT_EQ(v2.predecessorstave, 0); // the links are found, not written

    // A link left in a record, even one to itself, is not followed.
    v2.predecessorstave = 3;
    EXPECT_EQ(sv::timesigat(score, 3, 100), sv::packtimesig(3, 4));
    // Following this link would lead to the Cello stave and give 2/2, so 3/4 shows that the part
    // was found by other means.
    v2.predecessorstave = 2;
    EXPECT_EQ(sv::timesigat(score, 3, 100), sv::packtimesig(3, 4));
}

TEST_F(Lookups, TimeInForceFollowsEachOfTwoStavesNamedAlike)
{
    // A piano's two staves, both "Piano": the right hand in 4/4, the left
    // hand in 3/4 (a bar of the one against a bar of the other).
    addtime(named("Piano", true), 10, 4, 4);
    addtime(named("Piano", false), 10, 3, 4);
    // Name alone cannot tell these two staves apart. They are matched by their order in the
    // system, 3 with 1 and 4 with 2.
    named("Piano", true);
    named("Piano", false);
    EXPECT_EQ(sv::timesigat(score, 3, 100), sv::packtimesig(4, 4));
    EXPECT_EQ(sv::timesigat(score, 4, 100), sv::packtimesig(3, 4));
    // One table of links asked in turn gives the same.
    const sv::Tstavelinks links(score);
    EXPECT_EQ(sv::timesigat(score, links, 3, 100), sv::packtimesig(4, 4));
    EXPECT_EQ(sv::timesigat(score, links, 4, 100), sv::packtimesig(3, 4));
    // Stave 1 has no earlier system to look to and answers from its own signature.
    EXPECT_EQ(sv::timesigat(score, links, 1, 100), sv::packtimesig(4, 4));
}

TEST_F(Lookups, TimeInForceFallsBackToAnyStaveAboveOrNothing)
{
    // Neither stave is joined to the next, so each is a system by itself.
    named("Flute", false);
    sv::Tstaverecord &oboe = named("Oboe", false);
    EXPECT_EQ(sv::timesigat(score, 2, 500), 0u); // none anywhere
    EXPECT_EQ(sv::timesigat(score, 0, 500), 0u);
    addtime(*score.staves[1], 10, 7, 8);
    // A different part of an earlier system: the last resort.
    EXPECT_EQ(sv::timesigat(score, 2, 500), sv::packtimesig(7, 8));
    // A signature on the stave itself, in force before x, takes precedence over the one borrowed
    // from another part.
    addtime(oboe, 400, 2, 4);
    EXPECT_EQ(sv::timesigat(score, 2, 500), sv::packtimesig(2, 4));
}

TEST_F(Lookups, NotesAtPositionsAndAcrossSystems)
{
    sv::Tstaverecord &a = named("Piano", false);
    // A leading space and capitals do not make it another part.
    sv::Tstaverecord &b = named(" PIANO", false);
    addnote(a, 10, 3);                    // 1
    addnote(a, 20, 3).note.s = 1;         // 2
    addnote(a, 30, 3).note.rest = true;   // 3
    addnote(a, 40, -1).note.s = 1;        // 4
    EXPECT_EQ(sv::firstnoteatpitch(score, 1, 3), 1);
    // Notes of both voices are looked at, but the rest at 30 is not counted although it is stored
    // at the same position.
    EXPECT_EQ(sv::lastnoteatpitch(score, 1, 3), 2);
    EXPECT_EQ(sv::lastnoteatpitch(score, 1, 5), 0);
    EXPECT_EQ(sv::lastnoteatpitch(score, 0, 3), 0);
    EXPECT_EQ(sv::lastnoteinvoice(score, 1, 1), 4);
    EXPECT_EQ(sv::lastnoteinvoice(score, 1, 2), 0);

    EXPECT_EQ(sv::prevsystemstave(score, 2), 1);
    EXPECT_EQ(sv::nextsystemstave(score, 1), 2);
    EXPECT_EQ(sv::prevsystemstave(score, 1), 0);
    EXPECT_EQ(sv::nextsystemstave(score, 2), 0);
    // The answer is ready to be used as a tie marker: 255 if the previous system has the pitch, 0
    // if it has not.
    EXPECT_EQ(sv::prevsystemhaspitch(score, 2, 3), 255);
    EXPECT_EQ(sv::prevsystemhaspitch(score, 2, 0), 0);
    // The marker must go to the last note of that pitch in the previous system, object 2. The
    // earlier note at 10 and the rest after it stay untouched.
    sv::setprevsystemtie(score, 2, 3, 255);
    EXPECT_EQ(a.objects[2].note.t_rt, 255);
    EXPECT_EQ(a.objects[1].note.t_rt, 0);
    // The names still match, but a different brace alone is enough to separate the parts.
    b.brace = true; // another part
    EXPECT_EQ(sv::prevsystemstave(score, 2), 0);
}

// Unnamed voice and piano in two systems: the left hand, alike in name and
// brace to the voice above it, finds its own stave across the break.
TEST_F(Lookups, UnnamedStavesFindTheirPartAcrossSystemsByOrder)
{
    for (int system = 0; system < 2; ++system) {
        addstave(true);                  // voice
        addstave(true).brace = true;     // right hand
        addstave(false);                 // left hand
    }
    addnote(*score.staves[1], 40, 0).note.t_rt = 255;
    // stave, its stave in the previous system, in the next
    const std::array<std::array<int, 3>, 6> cases{{{1, 0, 4}, {2, 0, 5}, {3, 0, 6}, {4, 1, 0}, {5, 2, 0}, {6, 3, 0}}};
    // Each stave is checked in both directions. In the first system the previous stave must be 0,
    // and in the second the next one must be.
    for (const auto &[s, prev, next] : cases) {
        EXPECT_EQ(sv::prevsystemstave(score, uint16_t(s)), prev) << s;
        EXPECT_EQ(sv::nextsystemstave(score, uint16_t(s)), next) << s;
    }
    EXPECT_EQ(sv::prevsystemhaspitch(score, 6, 0), 0) << "the voice's note is no left-hand note";
    // The voice stave does continue stave 1, so the note that must not be found for the left hand
    // is found here.
    EXPECT_EQ(sv::prevsystemhaspitch(score, 4, 0), 255);
}

TEST_F(Lookups, NearestObjectAndStave)
{
    sv::Tstaverecord &st = addstave(true);
    // An empty stave has no nearest object, hence 0.
    EXPECT_EQ(sv::nearestobjectx(score, 50, 1), 0);
    add(st, sv::okclef, 10);
    addnote(st, 40, 0);
    addnote(st, 60, 0);
    EXPECT_EQ(sv::nearestobjectx(score, 50, 1), 2); // the first of equals
    EXPECT_EQ(sv::nearestobjectx(score, 58, 1), 3);
    EXPECT_EQ(sv::nearestobjectx(score, -100, 1), 1);

    sv::Tstaverecord &two = addstave();
    sv::Tstaverecord &three = addstave();
    st.pagen = two.pagen = 1;
    three.pagen = 2;
    // The choice goes by height among the staves of the page that begin left of x. At y 180, stave
    // 2 is 20 away and stave 1 is 80 away, but an x of 200 rules out stave 2.
    two.minx = 300; // starts further right
    // Staves at y 100, 200 (page 1) and 300 (page 2).
    EXPECT_EQ(sv::nearestpagestave(score, 1, 500, 180), 2);
    EXPECT_EQ(sv::nearestpagestave(score, 1, 200, 180), 1); // stave 2 starts right of x
    EXPECT_EQ(sv::nearestpagestave(score, 1, 1200, 140), 1); // past the end counts
    EXPECT_EQ(sv::nearestpagestave(score, 1, 5, 180), 1);   // none qualifies
    // Just one stave is on page 2, so it is chosen however far away it lies.
    EXPECT_EQ(sv::nearestpagestave(score, 2, 500, 100), 3);
    EXPECT_EQ(sv::nearestpagestave(score, 500, 180), 0); // no page shown
}

TEST_F(Lookups, SystemQuestions)
{
    // An empty score has no common system size, and -1 says so.
    EXPECT_EQ(sv::uniformsystemsize(score), -1);
    addstave(true);
    addstave(false);
    sv::Tstaverecord &c = addstave(true);
    addstave(false);
    EXPECT_EQ(sv::uniformsystemsize(score), 2);
    EXPECT_FALSE(sv::systemhasnotes(score, 3));
    // A rest is enough for the system to count as having notes. It is on stave 3, and asking with
    // stave 4 finds it because the two are joined.
    addnote(c, 50, 0).note.rest = true;
    EXPECT_TRUE(sv::systemhasnotes(score, 4));
    EXPECT_FALSE(sv::systemhasnotes(score, 1));
    EXPECT_TRUE(sv::stavehaskind(score, 3, sv::oknote));
    EXPECT_FALSE(sv::stavehaskind(score, 3, sv::okclef));
    // This adds a system of a single stave after two systems of two, so there is no common size
    // any more.
    addstave(false);
    EXPECT_EQ(sv::uniformsystemsize(score), -1);
}

} // namespace
