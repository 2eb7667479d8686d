/*
 * Checks how a part's stave is derived from a score's stave: finding staves by name, recognising
 * global objects, building a stave of rests, splitting two-note chords and keeping one of two
 * parts. Source staves are filled object by object, and results are compared by kind and by
 * number, counted from 1. Numbers matter throughout, because texts refer to their pieces by
 * number. Building a stave closes the gaps left by dropped objects and renumbers the links, while
 * keeping one part blanks the objects in place.
 */
#include "layout/partstaves.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "model/timegrid.h"
#include "../model/scorebuilder.h"

#include <vector>

namespace {

using svtest::ScoreTest;

class PartStaves : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        sv::initpresets();
    }
    // A text 40 above its stave; link is the number of its continuation piece, 0 for none.
    static sv::Tobjectrecord &addtext(sv::Tstaverecord &st, int x, uint8_t tatt, uint8_t link = 0)
    {
        sv::Tobjectrecord &o = add(st, sv::oktext, x, st.sy - 40);
        o.text.tatt = tatt;
        o.text.link = link;
        return o;
    }
    // Lists the kinds in stored order from object 1, so a dropped, blanked or misplaced object
    // shows up in one comparison.
    static std::vector<int> kinds(const sv::Tstaverecord &r)
    {
        std::vector<int> v;
        for (int i = 1; i <= r.nobj; ++i) v.push_back(r.objects[i].typ);
        return v;
    }
};

TEST_F(PartStaves, FindStaveByNameIgnoresCaseAndBlanks)
{
    addstave().sname = "Flute";
    addstave().sname = "VIOLIN";
    addstave().sname = "Violin";
    // Staves 2 and 3 both match; the first in the range wins. A result of 0 means not found.
    EXPECT_EQ(sv::findstavebyname(score, " violin ", 1, 3), 2);
    EXPECT_EQ(sv::findstavebyname(score, "violin", 3, 3), 3);
    EXPECT_EQ(sv::findstavebyname(score, "violin", 1, 1), 0);
    EXPECT_EQ(sv::findstavebyname(score, "Viola", 1, 3), 0);
    EXPECT_EQ(sv::findstavebyname(score, "violin", 3, 900), 3); // clipped to the score
}

TEST_F(PartStaves, GlobalObjectsByKind)
{
    sv::Tstaverecord &st = addstave();
    addnote(st, 10, 0).gaset = sv::gaglobal; // a note never counts
    addtext(st, 20, 0);
    // A global barline does not count either, so the stave has no global objects until the text is
    // marked.
    add(st, sv::okbarline, 30).gaset = sv::gaglobal;
    EXPECT_FALSE(sv::hasglobalobjects(st));
    // A text carries its mark in text.tatt; the kinds in the loop below carry it in gaset.
    st.objects[2].text.tatt = sv::taglobal;
    EXPECT_TRUE(sv::hasglobalobjects(st));
    st.objects[2].text.tatt = 0;
    for (uint8_t kind : {sv::okline, sv::okcurve, sv::oksymbol, sv::okhairpin, sv::okdrawobject, sv::okfulltext,
                         sv::oktempo}) {
        // Cuts the stave back to its first three objects, so each kind is tried alone as object 4.
        st.nobj = 3;
        add(st, kind, 40).gaset = sv::gaglobal;
        EXPECT_TRUE(sv::hasglobalobjects(st)) << int(kind);
        st.objects[4].gaset = 0;
        EXPECT_FALSE(sv::hasglobalobjects(st)) << int(kind);
    }
}

// Of the fifteen source objects, the notes 4 and 14 and the plain text 8 with its piece 9 are
// dropped. The other eleven keep their order, and three rests follow, one per bar.
TEST_F(PartStaves, RestOnlyStaveKeepsSignaturesAndBarlinesWithARestPerBar)
{
    sv::Tstaverecord &src = addstave(); // y 100
    add(src, sv::okclef, 10).clef.clef = sv::cleftreble;          // 1
    add(src, sv::okkeysig, 30).keysig.ks = 2;                      // 2
    sv::Tobjectrecord &t = add(src, sv::oktimesig, 60);           // 3
    t.timesig.top = 4;
    t.timesig.bot = 4;
    addnote(src, 120, 2);                                          // 4
    add(src, sv::okbarline, 300);                                  // 5
    addtext(src, 320, sv::taglobal, 7);                            // 6: global text
    addtext(src, 0, sv::taglobal | sv::tacontinuation);            // 7: its piece
    addtext(src, 340, 0, 9);                                       // 8: plain text
    addtext(src, 0, sv::tacontinuation);                           // 9: its piece
    add(src, sv::okclef, 400).clef.clef = sv::cleftreble;          // 10: a later clef
    add(src, sv::okkeysig, 420).keysig.ks = 2;                     // 11: a later key
    add(src, sv::okbarline, 600);                                  // 12
    add(src, sv::okline, 650).gaset = sv::gaglobal;                // 13
    addnote(src, 700, 0).note.rest = true;                         // 14
    add(src, sv::okbarline, 900);                                  // 15

    sv::Tclefdata bass{};
    bass.clef = sv::clefbass;
    sv::Tstaverecord part;
    sv::buildpartstave(score, "Cello", bass, -1, part, true, 3, 1, 250);

    EXPECT_EQ(part.sname, "Cello");
    EXPECT_EQ(part.sy, 250);
    EXPECT_EQ(part.pagen, 3);
    EXPECT_TRUE(part.showbn);
    using namespace sv;
    // The rests stand at the end, not in order of x, so code that reads this stave must not expect
    // objects sorted by place.
    EXPECT_EQ(kinds(part), (std::vector<int>{okclef, okkeysig, oktimesig, okbarline, oktext, oktext, okclef,
                                             okkeysig, okbarline, okline, okbarline, oknote, oknote, oknote}));
    // The opening clef is the part's own; a later clef is left alone.
    EXPECT_EQ(part.objects[1].clef.clef, clefbass);
    EXPECT_EQ(part.objects[1].sy, clefsymbolnumber(bass));
    EXPECT_EQ(part.objects[7].clef.clef, cleftreble);
    // Every key signature is transposed: D major down a semitone is D flat.
    EXPECT_EQ(part.objects[2].keysig.ks, -5);
    EXPECT_EQ(part.objects[8].keysig.ks, -5);
    // The global text keeps its piece under its new number.
    EXPECT_EQ(part.objects[5].text.link, 6);
    EXPECT_EQ(part.objects[5].y, 250 - 40);
    EXPECT_EQ(part.objects[10].y, 150); // moved with the stave (0 + 250 - 100)

    // The first bar's free space begins after whichever opening sign reaches furthest right, as a
    // wide key signature may pass the time signature.
    const int opening = std::max({10 + symbolwidth(clefsymbolnumber(bass)) + 5, 30 + signedkeywidth(-5) + 5,
                                  60 + symbolwidth(18) + 5});
    // Each rest is centred in its bar: (300 + 600) / 2 = 450 and (600 + 900) / 2 = 750. The later
    // clef and key signature at 400 and 420 do not shift the second rest.
    const int expectedx[3] = {(opening + 300) / 2, 450, 750};
    for (int i = 0; i < 3; ++i) {
        const Tobjectrecord &r = part.objects[12 + i];
        EXPECT_TRUE(r.note.rest);
        EXPECT_EQ(r.note.d, 1);
        EXPECT_EQ(r.note.p, 0);
        EXPECT_EQ(r.note.dots, 0);
        EXPECT_EQ(r.x, expectedx[i]) << i;
        EXPECT_EQ(r.y, 250);
    }
    EXPECT_LT(part.miny, part.sy);
    EXPECT_GT(part.maxy, part.sy);

    // Not the first stave: global objects go too.
    sv::buildpartstave(score, "Cello", bass, 0, part, false, 3, 1, 250);
    // The same record is built again, so the earlier contents must be replaced. The text, its
    // piece and the line are gone, which leaves eight signs and three rests.
    EXPECT_EQ(kinds(part), (std::vector<int>{okclef, okkeysig, oktimesig, okbarline, okclef, okkeysig, okbarline,
                                             okbarline, oknote, oknote, oknote}));
    EXPECT_FALSE(part.showbn);
    EXPECT_EQ(part.objects[2].keysig.ks, 2);
}

TEST_F(PartStaves, NoSourceGivesAnEmptyNamedStave)
{
    sv::Tstaverecord part;
    // A leftover count; building from source stave 0 must clear it and still set name and place.
    part.nobj = 7;
    sv::Tclefdata treble{};
    sv::buildpartstave(score, "Horn", treble, 0, part, false, 1, 0, 500);
    EXPECT_EQ(part.nobj, 0);
    EXPECT_EQ(part.sname, "Horn");
    EXPECT_EQ(part.sy, 500);
}

// Only two notes at one x that are not yet in two voices are split. The upper one gets stem value
// 0 and part 1, the lower 1 and part 2, by position and not by order of adding.
TEST_F(PartStaves, TwoNoteChordsSplitIntoTwoParts)
{
    sv::Tstaverecord &st = addstave();
    addnote(st, 100, -2);            // 1: lower of a pair
    addnote(st, 100, 3);             // 2: upper
    addnote(st, 200, 0);             // 3: three-note chord
    addnote(st, 200, 2);             // 4
    addnote(st, 200, 4);             // 5
    addnote(st, 300, 1).note.s = 0;  // 6: already two voices
    addnote(st, 300, -1).note.s = 1; // 7
    addnote(st, 400, 1);             // 8: a single note
    // A rest beside a note does not make a pair, so object 8 stays as it is.
    addnote(st, 400, 3).note.rest = true;
    EXPECT_EQ(sv::splittwopartchords(st), 1);
    EXPECT_EQ(st.objects[2].note.s, 0);
    EXPECT_EQ(st.objects[2].note.partno, 1);
    EXPECT_EQ(st.objects[1].note.s, 1);
    EXPECT_EQ(st.objects[1].note.partno, 2);
    EXPECT_EQ(st.objects[1].note.splitmark, 1);
    EXPECT_EQ(st.objects[2].note.splitmark, 1);
    for (int i = 3; i <= 9; ++i) EXPECT_EQ(st.objects[i].note.splitmark, 0) << i;
    EXPECT_EQ(st.objects[6].note.s, 0);
    EXPECT_EQ(st.objects[7].note.s, 1);
}

// An accidental belongs to the note at its own position: 3 goes with the upper note, -2 with the
// lower. Removed objects turn into oknothing, so the others keep their numbers.
TEST_F(PartStaves, KeepingOnePartRemovesTheOtherWithItsAccidentals)
{
    sv::Tstaverecord &st = addstave();
    sv::Tobjectrecord &upperacc = add(st, sv::okaccidental, 90); // 1: for the upper note
    upperacc.acc.ap = 3;
    sv::Tobjectrecord &loweracc = add(st, sv::okaccidental, 90); // 2: for the lower note
    loweracc.acc.ap = -2;
    addnote(st, 100, -2); // 3
    addnote(st, 100, 3);  // 4
    sv::Tobjectrecord &rest = addnote(st, 200, 4); // 5
    rest.note.rest = true;
    // An odd height, to show that the kept rest is moved back to the middle of the stave.
    rest.y = 77;
    addnote(st, 300, 5); // 6: a single note stays in both parts

    sv::resettimegrid();
    sv::Tstaverecord lower;
    sv::keeppart(score, 1, 2, lower);
    // Four events for objects 3 to 6; the accidentals add none.
    EXPECT_EQ(sv::timegridevents.size(), 4u); // the stave's notes and rest
    using namespace sv;
    std::vector<int> expected{oknothing, okaccidental, oknote, oknothing, oknote, oknote};
    EXPECT_EQ(kinds(lower), expected);
    EXPECT_EQ(lower.objects[5].note.p, 0);
    EXPECT_EQ(lower.objects[5].y, st.sy);
    // The stave itself is untouched.
    EXPECT_EQ(st.objects[4].typ, oknote);
    // The split is made for the copy only, so the score's chord bears no mark.
    EXPECT_EQ(st.objects[4].note.splitmark, 0);

    sv::Tstaverecord upper;
    sv::keeppart(score, 1, 1, upper);
    expected = {okaccidental, oknothing, oknothing, oknote, oknote, oknote};
    EXPECT_EQ(kinds(upper), expected);
}

// Asked about stave 1, the search also covers stave 3, whose name differs only in case. A rest and
// a note at one place count as two parts here, though splitting chords passes them over. The flute
// has a single note and stays one part.
TEST_F(PartStaves, TwoPartsFoundInALaterSystemOfTheSameName)
{
    addstave().sname = "Piano";
    addstave().sname = "Flute";
    addstave().sname = "piano";
    addnote(*score.staves[1], 100, 0);
    addnote(*score.staves[2], 100, 0);
    EXPECT_FALSE(sv::partshastwoparts(score, 1));
    sv::Tobjectrecord &r = addnote(*score.staves[3], 100, 0);
    r.note.rest = true;
    addnote(*score.staves[3], 100, 2);
    EXPECT_TRUE(sv::partshastwoparts(score, 1));
    EXPECT_FALSE(sv::partshastwoparts(score, 2));
}

} // namespace
