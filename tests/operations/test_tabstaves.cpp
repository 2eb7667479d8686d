/*
 * Checks how chords become fret numbers and how a TAB stave is created, filled and refilled. A
 * chord is first spread over the strings by tabfrets, and filltabstave then writes the result as
 * texts on the stave below the music. Since that stave is inserted directly after its music stave,
 * the tests find it as stave 2. The helper fretsbystring turns text positions back into string
 * numbers, so placing and choice of string are checked together. The module keeps state between
 * calls, so the fixture resets it before and after each test.
 */
#include "model/presets.h"
#include "operations/tabstaves.h"
#include "scorefixture.h"

#include <map>

namespace {

using namespace sv;

// Pitch of each open string, from the lowest up. A fret is the note's pitch minus this value. The
// array has room for twelve strings, and the unused places stay 0.
constexpr uint8_t guitar[12] = {40, 45, 50, 55, 59, 64};

class TabStaves : public svtest::ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        initpresets();
        resettabstaves();
        stave(100);
    }
    void TearDown() override
    {
        resettabstaves();
        ScoreFixture::TearDown();
    }
    // Sets the pitch m directly, so tests of tabfrets do not depend on a clef to turn the position
    // p into a pitch.
    Tobjectrecord &pitched(Tstaverecord &r, int16_t x, int8_t p, float m)
    {
        Tobjectrecord &o = note(r, x, p);
        o.note.m = m;
        return o;
    }
    // Fret texts of the TAB stave below stave 1 by string (1 the bottom line).
    std::map<int, std::string> fretsbystring(int x)
    {
        std::map<int, std::string> out;
        const Tstaverecord &t = *score.staves[2];
        const int spacing = tabspacing[t.tabsize];
        for (int i = 1; i <= t.nobj; ++i) {
            const Tobjectrecord &o = t.objects[i];
            // Keeps only fret texts near the given x. The margin of 10 allows for a text that is
            // centred on its note and so starts beside it.
            if (o.typ != okfulltext || o.ttyp != 15 || std::abs(o.x - x) > 10) continue;
            // Height of the middle of the text above the bottom line. It must be a whole number of
            // line spacings, and 0 is string 1. A text between two lines gets the key -1, so the
            // comparison fails instead of rounding the error away.
            const int above = t.sy + t.linebottom - o.y - tabtextextent.height / 2 - 1;
            out[above % spacing == 0 ? above / spacing + 1 : -1] = o.ftext.fstr.str();
        }
        return out;
    }
};

TEST_F(TabStaves, TriadTakesTheHighestStringsWithTheLowestFrets)
{
    Tstaverecord &r = *score.staves[1];
    pitched(r, 100, -6, 60);
    pitched(r, 100, -4, 64);
    pitched(r, 100, -2, 67);
    // The chord is given as a set of object numbers, here the three notes just added.
    Tobjectset chord;
    chord.set(1);
    chord.set(2);
    chord.set(3);
    Ttabchord out;
    ASSERT_EQ(tabfrets(score, 1, chord, guitar, 0, out), 0);
    std::map<int, int> bystring;
    // Places run from 1 to 12 and 255 marks one without a note. The string number comes from
    // order, since a place need not equal its string.
    for (int k = 1; k <= 12; ++k)
        if (out.frets[k] != 255) bystring[out.order[k]] = out.frets[k];
    // The pitches 60, 64 and 67 lie on strings tuned to 55, 59 and 64: 60 - 55 = 5, 64 - 59 = 5
    // and 67 - 64 = 3.
    EXPECT_EQ(bystring, (std::map<int, int>{{4, 5}, {5, 5}, {6, 3}}));

    // With a capo on 2 every fret is 2 lower.
    ASSERT_EQ(tabfrets(score, 1, chord, guitar, 2, out), 0);
    // The map is cleared because strings from the first result would otherwise remain in it.
    bystring.clear();
    for (int k = 1; k <= 12; ++k)
        if (out.frets[k] != 255) bystring[out.order[k]] = out.frets[k];
    EXPECT_EQ(bystring, (std::map<int, int>{{4, 3}, {5, 3}, {6, 1}}));
}

TEST_F(TabStaves, UnplayableChords)
{
    Tstaverecord &r = *score.staves[1];
    pitched(r, 100, -20, 36); // below the lowest string
    pitched(r, 200, -13, 41);  // two notes below the second string's 45
    pitched(r, 200, -12, 43);
    Tobjectset chord;
    chord.set(1);
    Ttabchord out;
    EXPECT_EQ(tabfrets(score, 1, chord, guitar, 0, out), -2);
    chord.reset();
    chord.set(2);
    chord.set(3);
    // Each note alone would fit the lowest string, at frets 1 and 3. The next string starts at 45,
    // above both, so two notes need the same string and the chord fails.
    EXPECT_EQ(tabfrets(score, 1, chord, guitar, 0, out), -2);
    // The same chord now gives -1 instead of -2, so the type of the stave is tested before the
    // notes.
    r.stype = 1;
    EXPECT_EQ(tabfrets(score, 1, chord, guitar, 0, out), -1);
}

TEST_F(TabStaves, FillWritesFretsQuestionMarksAndKeepsCurrentFrets)
{
    Tstaverecord &r = *score.staves[1];
    add(r, okclef, 20, 100); // treble
    note(r, 100, -6);        // C E G
    note(r, 100, -4);
    note(r, 100, -2);
    note(r, 200, -20);       // far below the lowest string
    note(r, 300, 0, true);   // a rest
    Tobjectrecord &tied = note(r, 400, -2);
    // The clef is object 1, so the G at x 100 is object 4 and this note is 7. The tie must be set
    // at both ends.
    tied.note.t_lf = 4;
    r.objects[4].note.t_rt = 7;
    ASSERT_TRUE(addtabstave(score, 1, 4, 10, 0, 0, guitar));
    ASSERT_EQ(score.stavecount, 2);
    const Tstaverecord &t = *score.staves[2];
    EXPECT_EQ(t.sname.str(), " (TAB)");
    EXPECT_EQ(t.lines, 6);
    // Six lines with a spacing of 12 span 5 * 12 = 60, from -24 to 36.
    EXPECT_EQ(t.linetop, -24);
    EXPECT_EQ(t.linebottom, 36);
    EXPECT_TRUE(score.staves[1]->join);
    EXPECT_FALSE(addtabstave(score, 1, 4, 10, 0, 0, guitar)); // already has one

    // Five texts are written: three frets for the chord, a question mark for the low note and the
    // tied note's fret in brackets. The rest gets none.
    EXPECT_EQ(filltabstave(score, session, 1, true, false, false), 5);
    EXPECT_EQ(fretsbystring(100), (std::map<int, std::string>{{4, "5"}, {5, "5"}, {6, "3"}}));
    EXPECT_EQ(fretsbystring(400), (std::map<int, std::string>{{6, "(3)"}}));
    // "?" one line spacing below the bottom line; no fret for the rest.
    int questions = 0, near300 = 0;
    for (int i = 1; i <= t.nobj; ++i) {
        const Tobjectrecord &o = t.objects[i];
        if (o.typ == okfulltext && o.ftext.fstr.str() == "?") {
            ++questions;
            EXPECT_EQ(o.ftext.fwire, 0);
            // The question mark still carries the pitch it stands for. Position -20 is 14 steps,
            // two octaves, below the C at -6, so 60 - 24 = 36.
            EXPECT_EQ(o.ftext.fmidi, 36);
            EXPECT_EQ(o.y, t.sy + 36 + 12 - tabtextextent.height / 2);
        }
        near300 += o.typ == okfulltext && std::abs(o.x - 300) <= 10;
    }
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(near300, 0);

    // Refill from the TAB stave: unchanged chords keep their frets; the
    // chord whose C became D is fretted again as a whole.
    for (int i = 1; i <= score.staves[1]->nobj; ++i)
        if (score.staves[1]->objects[i].typ == oknote && score.staves[1]->objects[i].note.p == -6) score.staves[1]->objects[i].note.p = -5;
    const int before = t.nobj;
    // Called on the TAB stave this time, which leads back to its music stave. Only the changed
    // chord's three texts are written again, and the old ones are replaced, so the object count
    // stays the same.
    EXPECT_EQ(filltabstave(score, session, 2, true, false, false), 3);
    EXPECT_EQ(t.nobj, before);
    // The D is 62, and 62 - 55 = 7 on string 4. The other two notes come out as before.
    EXPECT_EQ(fretsbystring(100), (std::map<int, std::string>{{4, "7"}, {5, "5"}, {6, "3"}}));
    EXPECT_EQ(fretsbystring(400), (std::map<int, std::string>{{6, "(3)"}}));
}

TEST_F(TabStaves, RhythmSymbolsSitAboveTheTopLine)
{
    Tstaverecord &r = *score.staves[1];
    note(r, 100, -6).note.dots = 1;
    ASSERT_TRUE(addtabstave(score, 1, 2, 30, 0, 0, guitar));
    // An empty TAB stave counts as showing rhythm, while an ordinary music stave gives 0.
    EXPECT_EQ(tabshowsrhythm(score, 2), 1); // empty
    // The first two flags ask for frets and for rhythm symbols. Both are on here, so one fret text
    // remains to be deleted at the end.
    filltabstave(score, session, 1, true, true, false);
    const Tstaverecord &t = *score.staves[2];
    bool crotchet = false, dot = false;
    for (int i = 1; i <= t.nobj; ++i) {
        crotchet |= t.objects[i].typ == oksymbol && t.objects[i].sy == 57;
        dot |= t.objects[i].typ == oksymbol && t.objects[i].sy == 37;
    }
    EXPECT_TRUE(crotchet);
    EXPECT_TRUE(dot);
    EXPECT_EQ(tabshowsrhythm(score, 2), 1);
    EXPECT_EQ(tabshowsrhythm(score, 1), 0);
    EXPECT_EQ(deletefretnumbers(score, session, 2), 1);
}

// A tuplet number over a beamed group or on a bracket line of the music
// stave puts a bracket over the TAB stave with the TAB digit of that number
// centred on the bracket's middle.
TEST_F(TabStaves, TupletNumbersGetABracketWithTheirDigitCentred)
{
    const struct {
        const char *name;
        bool beamed;
        int32_t from, to;
    } cases[] = {{"over a beamed group", true, 95, 165}, {"on a bracket line", false, 90, 167}};
    // The score is rebuilt for each case, because both look for the TAB stave at number 2 and for
    // a single bracket in it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = stave(100);
        add(r, okclef, 20, 100);
        for (int16_t x : {100, 130, 160}) note(r, x, -2).note.d = 4;
        if (c.beamed) {
            // Links the notes as 2, 3, 4, since the clef is object 1. The beam alone tells how far
            // the tuplet reaches: 100 to 160, widened by 5 at each side.
            r.objects[2].note.b_rt = 3;
            r.objects[3].note.b_lf = 2;
            r.objects[3].note.b_rt = 4;
            r.objects[4].note.b_lf = 3;
            symbol(r, 172, 130, 60);
        } else {
            Tobjectrecord &line = add(r, okline, 90, 60);
            line.line.relx = 80;
            symbol(r, 11, 130, 60);
        }
        ASSERT_TRUE(addtabstave(score, 1, 4, 30, 0, 0, guitar));
        filltabstave(score, session, 1, false, true, false);
        const Tstaverecord &t = *score.staves[2];
        const Tobjectrecord *bracket = nullptr, *digit = nullptr;
        for (int i = 1; i <= t.nobj; ++i) {
            if (t.objects[i].typ == okline) bracket = &t.objects[i];
            if (t.objects[i].typ == oksymbol && t.objects[i].sy == 247) digit = &t.objects[i];
        }
        // Stops here if either is missing, since both pointers are followed below.
        ASSERT_TRUE(bracket && digit);
        EXPECT_EQ(bracket->x, c.from);
        EXPECT_EQ(bracket->x + bracket->line.relx, c.to);
        // A symbol's position is not its middle, so the glyph box is used to find where the digit
        // is centred. The middles are (95 + 165) / 2 = 130 and, in whole numbers, (90 + 167) / 2 =
        // 128.
        const Tglyphbox &box = glyphboxes[247];
        EXPECT_EQ(digit->x + (box.left + box.right) / 2 - 20, (c.from + c.to) / 2);
        EXPECT_EQ(digit->y + (box.top + box.bottom) / 2 - 32, bracket->y);
    }
}

TEST_F(TabStaves, CreateSkipsBraceGroupsWithoutTheAllFlag)
{
    // Brace and join together tie stave 1 to stave 2 as one group. Stave 3 stands alone.
    score.staves[1]->brace = true;
    score.staves[1]->join = true;
    stave(200);
    stave(300);
    createtabstave(doc, session, 1, 3, false, 0, 0, guitar, 3, "", false, false);
    // Only stave 3 gets a TAB stave, so the count goes from 3 to 4 and the new one comes last.
    // Inserting one inside the group would have pushed the later staves down.
    EXPECT_EQ(score.stavecount, 4);
    EXPECT_TRUE(score.staves[4]->stype == 3);
    EXPECT_TRUE(inbracegroup(score, 2));
    EXPECT_FALSE(inbracegroup(score, 3));
}

} // namespace
