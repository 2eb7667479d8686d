/*
 * Checks calculations on notes and scores: the length of a note in crotchets, whether music
 * follows a point, the scale that fits the page width, the reset of score options, font lookup by
 * title and clamping a point to a rectangle. Expected values are mostly written as the arithmetic
 * that yields them. The font test changes shared program state, so it resets that state both
 * before and after its lookups.
 */
#include "../support/scoretest.h"
#include "model/notevalues.h"
#include "services/programstate.h"
#include "model/session.h"
#include "scorebuilder.h"

#include <climits>

namespace {
using Clamppoint = svtest::Scoretest;
using Favouritefonts = svtest::Scoretest;
using Noteduration = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;
using svtest::ScoreTest;

// Initialises a whole object as a note first, so that fields not passed here hold their starting
// values, then returns a copy of just the note part.
Tnotedata note(uint8_t d, uint8_t dots = 0, uint16_t dm = 0, uint8_t nsize = 0)
{
    Tobjectrecord o;
    initobjectkind(o, oknote);
    o.note.d = d;
    o.note.dots = dots;
    o.note.dm = dm;
    o.note.nsize = nsize;
    return o.note;
}

TEST_F(Noteduration, LengthsInCrotchets)
{
    // Code 3 is one crotchet and each step down doubles it, so code 0 is 8; two dots add 4 and 2,
    // making 14. Code 4 with three dots is 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375. The ratio in dm,
    // 3 in the low byte and 2 in the high byte, scales by 2/3 only when tuplet is true.
    struct Case {
        Tnotedata n;
        bool tuplet;
        double want;
    } cases[] = {
        {note(3, 1), true, 1.5},                     // dotted crotchet
        {note(3, 0, 3 + 2 * 256), true, 2.0 / 3.0},  // crotchet triplet member
        {note(3, 0, 3 + 2 * 256), false, 1.0},
        {note(0, 2), false, 14.0},                   // double-dotted breve
        {note(4, 3), false, 0.9375},
        {note(8), false, 0.0},                       // no duration
        {note(3, 0, 3), true, 1.0},                  // a ratio without its second number
        {note(1, 2, 0, 5), true, 0.0625},            // acciaccatura, whatever its code
        {note(7, 0, 0, 5), false, 0.0625},
    };
    // The casts make the codes print as numbers; a uint8_t would be streamed as a character.
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(noteduration(c.n, c.tuplet), c.want) << int(c.n.d) << " " << int(c.n.dm);
}

class Musicextent : public ScoreTest {};

TEST_F(Musicextent, NoMusicAfterAPointOrOnLaterStaves)
{
    addstave();
    addstave();
    Tstaverecord &s3 = addstave();
    Tstaverecord &s4 = addstave();
    Tobjectrecord &last = addnote(s3, 100, 0);
    // The limit is strict: a note at exactly 100 is not after 100, while one at 101 is.
    EXPECT_TRUE(nomusicafter(score, 3, 3, 100));
    last.x = 101;
    EXPECT_FALSE(nomusicafter(score, 3, 3, 100));
    last.x = 50;
    EXPECT_TRUE(nomusicafter(score, 3, 4, 100));
    // The x limit binds only the first stave of the range, so this symbol counts although 5 is
    // less than 100.
    add(s4, oksymbol, 5).sy = 137;   // a multi-bar rest anywhere on a later stave
    EXPECT_FALSE(nomusicafter(score, 3, 4, 100));
    // The first stave lies beyond the last, so the range is empty and holds no music.
    EXPECT_TRUE(nomusicafter(score, 4, 3, 0));
    EXPECT_TRUE(hasmusic(score, 3, 3));
    EXPECT_FALSE(hasmusic(score, 1, 2));
}

TEST_F(Musicextent, FitScaleFitsTheRightmostObject)
{
    Tstaverecord &st = addstave();
    score.pagesetup.width = 8.27;
    score.pagesetup.leftm = 1;
    score.pagesetup.rightm = 1;
    score.pagesetup.gutm = 0;
    add(st, okclef, 20);
    add(st, oksymbol, 2000);
    // A continuation piece of a chained text is not measured.
    Tobjectrecord &piece = add(st, okfulltext, 9000);
    piece.ftext.fatt = tacontinuation;
    // The usable width is 8.27 - 1 - 1 = 6.27, and 5 is added to the rightmost x, 2000. Measuring
    // the piece at 9000 would have given about 0.022 instead of 0.1.
    EXPECT_NEAR(fitscale(score), 6.27 * 32 / 2005, 1e-12);
    EXPECT_NEAR(fitscale(score), 0.1, 0.001);
    // With the symbol at 100 the formula would give about 1.9, but the scale is capped at 1, so a
    // short score is not enlarged.
    st.objects[2].x = 100;
    EXPECT_DOUBLE_EQ(fitscale(score), 1.0);
}

TEST_F(Musicextent, ResetOptionsTouchesOnlyItsFields)
{
    Tscoreoptions o;
    initscoreoptions(o);
    // Values that differ from the reset ones are stored first, so each later check proves that the
    // reset wrote the field or left it alone.
    o.description = "Old";
    o.maker = "Me";
    o.barnumtype = 3;
    o.barnumfreq = 10;
    o.tempo = 60;
    o.startpage = 7;
    o.pnpg1 = false;
    o.proximity = 20;
    o.spin = 1;
    o.notspin = false;
    o.abcfields[abcT] = "Tune";
    o.secspercrotchet = 0.5;
    o.lsg = 44;
    o.fullbarrest = 0;
    resetscoreoptions(o);
    EXPECT_TRUE(o.description.empty());
    EXPECT_TRUE(o.maker.empty());
    EXPECT_TRUE(o.abcfields[abcT].empty());
    EXPECT_EQ(o.barnumtype, 0);
    EXPECT_EQ(o.barnumfreq, 5);
    EXPECT_EQ(o.tempo, 120);
    EXPECT_EQ(o.startpage, 1);
    EXPECT_EQ(o.pnpos, 4);
    EXPECT_TRUE(o.pnpg1);
    EXPECT_EQ(o.proximity, 0);
    EXPECT_EQ(o.spin, 0);
    EXPECT_TRUE(o.notspin);
    EXPECT_EQ(o.secspercrotchet, 0.0);
    // Options the reset does not name stay.
    EXPECT_EQ(o.lsg, 44);
    EXPECT_EQ(o.fullbarrest, 0);
}

TEST_F(Favouritefonts, FoundByTitleIgnoringCase)
{
    resetprogramstate();
    session.editmode = session.previouseditmode = emnothing;
    favouritefonts[3].title = "Lyrics";
    favouritefonts[9].title = "lyrics";
    // The result is the array index plus one, leaving 0 for "not found". Elements 3 and 9 both
    // match, and the lower one wins. A partial title such as "Lyric" does not match.
    EXPECT_EQ(favouritefontindex("LYRICS"), 4);
    EXPECT_EQ(favouritefontindex("FONT 1"), 1);
    EXPECT_EQ(favouritefontindex("Lyric"), 0);
    EXPECT_EQ(favouritefontindex(""), 0);
    resetprogramstate();
    session.editmode = session.previouseditmode = emnothing;
    EXPECT_EQ(favouritefontindex("Lyrics"), 0);
}

TEST_F(Clamppoint, IntoTheRectangle)
{
    const Tpagerect r{10, 20, 100, 200};
    int32_t x = 5, y = 500;
    // Both coordinates are changed in place and independently: x 5 rises to the left edge 10, y
    // 500 drops to the bottom edge 200.
    clamppointtorect(r, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 200);
    x = 50, y = 30;
    clamppointtorect(r, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 30);
}

} // namespace
