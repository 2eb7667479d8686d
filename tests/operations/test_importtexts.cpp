/*
 * Exercises the operations that tidy imported texts and label drum notes: trailing hyphens are
 * split off syllables, chord names get accidental codes, chord texts are linked to notes, and
 * percussion notes get a drum name. Each test builds a stave by hand, runs one operation on it and
 * reads the records back by index. Indexes start at 1 and follow the order of the add calls, so
 * moving a setup line changes which record an expectation looks at. The percussion label is the
 * exception, because it also compacts the stave and can renumber its objects.
 */
#include "operations/importtexts.h"

#include "documents/fonttable.h"
#include "model/extents.h"
#include "model/textmeasure.h"
#include "model/pitch.h"
#include "scorefixture.h"

namespace {

using namespace sv;

class Importtexts : public svtest::ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        resetfonttable();
        score.scorefonts[1] = Tscorefont{true, "Times New Roman", 12, 0, 0, 0};
        score.scorefonts[2] = Tscorefont{true, "Arial", 12, 0, 0, 0};
    }
    // Returns the record inside the stave, so a test can still set fields such as the link to a
    // continuation piece after adding it.
    static Tobjectrecord &simple(Tstaverecord &r, int16_t x, int32_t y, const std::string &text, uint8_t font = 1,
                                 uint8_t flags = 0)
    {
        Tobjectrecord &o = add(r, oktext, x, y);
        o.text.font = font;
        o.text.tatt = flags;
        o.text.text = text;
        return o;
    }
    static Tobjectrecord &full(Tstaverecord &r, int16_t x, int32_t y, const std::string &text, uint8_t font = 1,
                               uint8_t flags = 0)
    {
        Tobjectrecord &o = add(r, okfulltext, x, y);
        o.ftext.ffnt = font;
        o.ftext.fatt = flags;
        o.ftext.fstr = text;
        return o;
    }
    // Uses up every free slot, so that an operation wanting to add an object finds no room. With
    // one object already present the first filler lands at x 103, the next at 106.
    static void fill(Tstaverecord &r)
    {
        while (r.nobj < maxobjects) add(r, oksymbol, int16_t(100 + 3 * r.nobj), r.sy);
    }
};

TEST_F(Importtexts, HyphenIsCentredBetweenSyllablesOrPutAfterTheLast)
{
    Tstaverecord &r = stave(100);
    simple(r, 100, 140, "ly-");
    full(r, 200, 141, "ric");      // the next syllable: same font, y within 3
    full(r, 300, 140, "song-");    // last of its line: a later text in another font or height is no partner
    full(r, 400, 140, "x", 2);
    full(r, 500, 150, "y");
    simple(r, 600, 200, "-");      // a lone hyphen stays as it is
    separatelyrichyphens(score, 1);
    // Six texts went in, and the two hyphens split off become objects 7 and 8, in the order of
    // their syllables.
    ASSERT_EQ(r.nobj, 8);
    EXPECT_EQ(r.objects[1].text.text, "ly");
    EXPECT_EQ(r.objects[3].ftext.fstr, "song");
    EXPECT_EQ(r.objects[6].text.text, "-");

    const int w = scoremusictextwidth(score, 1, "ly"), h = scoremusictextwidth(score, 1, "-");
    ASSERT_GT(h, 0);
    const Tobjectrecord &first = r.objects[7];
    EXPECT_EQ(first.typ, okfulltext);
    EXPECT_EQ(first.ftext.fstr, "-");
    EXPECT_EQ(first.ftext.ffnt, 1);
    EXPECT_EQ(first.y, 140);
    // The middle of the gap between the end of "ly" (100 + w) and the start of "ric" (200), less
    // half the hyphen's own width. With w = 40 and h = 6 that is 170 - 3 = 167.
    EXPECT_EQ(first.x, (w + 100 + 200) / 2 - h / 2);
    const Tobjectrecord &last = r.objects[8];
    // Without a partner there is no gap to centre in, so the hyphen goes 10 past the end of the
    // shortened syllable.
    EXPECT_EQ(last.x, 300 + scoremusictextwidth(score, 1, "song") + 10);
    EXPECT_EQ(last.y, 140);
}

TEST_F(Importtexts, HyphenOfAChainedSyllableComesOffItsLastPiece)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &head = simple(r, 100, 140, "abcdefghij");
    simple(r, 0, 0, "kl-", 1, tacontinuation);
    // The link holds the index of the next piece, here object 2.
    head.text.link = 2;
    separatelyrichyphens(score, 1);
    EXPECT_EQ(r.objects[1].text.text, "abcdefghij");
    EXPECT_EQ(r.objects[2].text.text, "kl");
    ASSERT_EQ(r.nobj, 3);
    // The position is reckoned from the head's x and the width of all twelve remaining characters.
    // The continuation's own x of 0 plays no part.
    EXPECT_EQ(r.objects[3].x, 100 + scoremusictextwidth(score, 1, "abcdefghijkl") + 10);
}

TEST_F(Importtexts, FullStaveKeepsTheHyphen)
{
    Tstaverecord &r = stave(100);
    simple(r, 100, 140, "la-");
    fill(r);
    separatelyrichyphens(score, 1);
    EXPECT_EQ(r.nobj, maxobjects);
    // The hyphen needs a record of its own, so without a free slot it has to stay in the text or
    // it would be lost.
    EXPECT_EQ(r.objects[1].text.text, "la-");
}

TEST_F(Importtexts, ChordNamesTakeAccidentalCodesOnlyWhenTransposable)
{
    Tstaverecord &r = stave(100);
    simple(r, 100, 40, "Bb7", 1, tatransposable);
    full(r, 200, 40, "F#m/Eb", 1, tatransposable);
    simple(r, 300, 40, "Bb7");
    // A continuation piece is left alone even when it is flagged transposable.
    simple(r, 0, 0, "Bb", 1, tatransposable | tacontinuation);
    convertaccidentalchars(r);
    EXPECT_EQ(r.objects[1].text.text, std::string("B") + kFlat + "7");
    // The root and the bass note after the slash are both converted, while the "m" between them
    // passes through.
    EXPECT_EQ(r.objects[2].ftext.fstr, std::string("F") + kSharp + "m/E" + kFlat);
    EXPECT_EQ(r.objects[3].text.text, "Bb7");
    EXPECT_EQ(r.objects[4].text.text, "Bb");
}

TEST_F(Importtexts, ChordTextsAttachToTheNearestNote)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0);
    note(r, 200, 0);
    Tobjectrecord &rest = note(r, 300, 0, true);
    rest.slots = 9;                                 // stale links are cleared
    simple(r, 150, 40, "C", 1, tatransposable);     // equally near 100 and 200: the first
    simple(r, 290, 40, "G7", 1, tatransposable);
    simple(r, 210, 40, "lyric");                    // not transposable: not a chord name
    full(r, 205, 40, "Am", 1, tatransposable);      // a full text is never attached
    attachchordtexts(r);
    // The note's slots byte receives the index of its text: "C" is object 4 and "G7" is object 5.
    // "G7" at 290 is 10 away from the rest at 300 and 90 from the note at 200, so a rest can carry
    // a chord name too.
    EXPECT_EQ(uint8_t(r.objects[1].slots), 4);
    EXPECT_EQ(uint8_t(r.objects[2].slots), 0);
    EXPECT_EQ(uint8_t(r.objects[3].slots), 5);
    EXPECT_EQ(uint8_t(r.objects[4].slots), 0);

    EXPECT_EQ(chordtextat(r, 100), "\"C\"");
    EXPECT_EQ(chordtextat(r, 300), "\"G7\"");
    EXPECT_EQ(chordtextat(r, 200), "");
    // No note stands at 250, so there is nothing to take a link from.
    EXPECT_EQ(chordtextat(r, 250), "");
    // A link byte that names no text is no link.
    r.objects[2].slots = 1;
    EXPECT_EQ(chordtextat(r, 200), "");
}

TEST_F(Importtexts, PercussionLabelNamesTheDrumOfTheMapCell)
{
    Tstaverecord &r = stave(100);
    r.stype = 1;
    r.linetop = -16;
    Tobjectrecord &n = note(r, 300, 2);
    n.note.head = 3;
    n.note.stemendy = 60;
    // The map's row is the note head and its column the stave position plus 5, so head 3 at
    // position 2 reads column 7.
    r.percmap[3][2 + 5] = 38;
    addpercussionlabel(score, session, 1, 1);
    // Compaction puts the label, left of the note, first.
    ASSERT_EQ(r.nobj, 2);
    EXPECT_EQ(r.objects[2].typ, oknote);
    const Tobjectrecord &label = r.objects[1];
    EXPECT_EQ(label.typ, okfulltext);
    EXPECT_EQ(label.ftext.fstr, drumsoundname(38));
    EXPECT_EQ(label.x, 280);
    // The higher of two places wins: 30 above the top line gives 54, 10 above the stem end gives
    // 50, so the label sits at 50.
    EXPECT_EQ(label.y, std::min(100 - 16 - 30, 60 - 10));
    // The fixture's Arial entry has size 12 and no italics, so the label must refer to a different
    // font entry.
    const Tscorefont &f = score.scorefonts[label.ftext.ffnt];
    EXPECT_EQ(f.name, "Arial");
    EXPECT_EQ(f.size, 10);
    EXPECT_EQ(f.style, fontitalic);
}

TEST_F(Importtexts, PercussionLabelWithoutAStemEndSitsAboveTheStave)
{
    // A rest has no stem, and a note not yet laid out no stem end: the label
    // goes above the stave, not to the top of the page.
    for (const bool rest : {true, false}) {
        SCOPED_TRACE(rest ? "rest" : "note");
        Tstaverecord &r = stave(rest ? 200 : 400);
        r.stype = 1;
        r.linetop = -16;
        Tobjectrecord &n = note(r, 300, 0);
        n.note.rest = rest;
        // Taken literally, a stem end of 0 would win the comparison and put the label at y -10.
        n.note.stemendy = 0;
        r.percmap[0][5] = 42;
        addpercussionlabel(score, session, uint16_t(score.stavecount), 1);
        ASSERT_EQ(r.nobj, 2);
        EXPECT_EQ(r.objects[1].typ, okfulltext);
        EXPECT_EQ(r.objects[1].y, r.sy - 16 - 30);
    }
}

TEST_F(Importtexts, PercussionLabelStaysInsideTheMap)
{
    Tstaverecord &r = stave(100);
    r.stype = 1;
    // A head beyond the map's rows and positions above and below its lines.
    struct Case { uint8_t head; int8_t p; };
    // With the offset of 5, position 8 would be column 13 and position -6 column -1.
    for (Case c : {Case{16, 0}, Case{255, 0}, Case{0, 8}, Case{0, -6}, Case{0, 127}}) {
        Tobjectrecord &n = note(r, int16_t(300 + 10 * r.nobj), c.p);
        n.note.head = c.head;
    }
    // The count is fixed before the loop, as a label added by mistake would raise nobj while it
    // runs.
    const int notes = r.nobj;
    for (int k = 1; k <= notes; ++k) addpercussionlabel(score, session, 1, k);
    EXPECT_EQ(r.nobj, notes);
    for (int k = 1; k <= r.nobj; ++k) EXPECT_EQ(r.objects[k].typ, oknote);
}

TEST_F(Importtexts, FullDrumStaveGetsNoLabelButIsCompacted)
{
    Tstaverecord &r = stave(100);
    r.stype = 1;
    Tobjectrecord &n = note(r, 300, 0);
    r.percmap[0][5] = 42;
    n.note.stemendy = 50;
    fill(r);
    r.objects[5].typ = oknothing; // compaction drops it
    addpercussionlabel(score, session, 1, 1);
    // One slot is freed by compaction, yet no label appears in it: a stave that was full on entry
    // goes without.
    EXPECT_EQ(r.nobj, maxobjects - 1);
    for (int k = 1; k <= r.nobj; ++k) EXPECT_NE(r.objects[k].typ, okfulltext);
}

} // namespace
