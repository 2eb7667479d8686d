/*
 * Checks the guessing of a text's type from its words, font, position and neighbouring notes.
 * guessedtexttype answers for one text and changes nothing, while guesstexttypes and
 * guesstexttypesinrange store the type and alignment and return how many texts got a new type. The
 * guessing has to be installed before guessedtexttype uses it; guesstexttypes works without. Two
 * staves at 100 and 300 serve as first and last, because some types are bound to the top or the
 * bottom of the score.
 */
#include "operations/texttypes.h"

#include "model/objectgroups.h"
#include "model/tempo.h"
#include "scorefixture.h"

#include <string>
#include <vector>

namespace {

using namespace svtest;

class Texttypes : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        loadtempowords();
        score.scorefonts[0] = Tscorefont{true, "Arial", 12, 0, 0, 0};
        score.scorefonts[1] = Tscorefont{true, "Arial", 24, fontbold, 0, 0};
        score.scorefonts[2] = Tscorefont{true, "Arial", 16, 0, 0, 0};
        score.scorefonts[3] = Tscorefont{true, "Arial", 12, fontbold, 0, 0};
        score.scorefonts[4] = Tscorefont{true, "Arial", 14, 0, 0, 0};
        // Two one-stave systems: the first stave and the last.
        for (int32_t y : {100, 300}) {
            Tstaverecord &st = stave(y);
            st.miny = y - 60;
            st.maxy = y + 60;
        }
    }
    void TearDown() override
    {
        // Installed guessers outlive the fixture, so they are taken out again;
        // OverwriteOnlyReachesDashedTexts expects to begin without one.
        installtexttypeguesser(nullptr);
        installtexttypeguess(nullptr);
        resettempowords();
        ScoreFixture::TearDown();
    }
    // dy counts from the stave's sy, with negative values above it: on stave 2, -30 places the
    // text at 270.
    Tobjectrecord &text(uint16_t s, const std::string &t, int16_t x, int32_t dy, uint8_t font = 0)
    {
        Tobjectrecord &o = add(*score.staves[s], okfulltext, x, score.staves[s]->sy + dy);
        o.ftext.fstr = t;
        o.ftext.ffnt = font;
        return o;
    }
};

TEST_F(Texttypes, EachClueChoosesItsType)
{
    struct Case {
        const char *what;
        uint16_t stave;
        std::string text;
        int16_t x;
        int32_t dy;
        uint8_t font;
        uint8_t type, align;
    };
    // Some rows differ in a single clue. "Gm7" and "xm7" share place and font, and the missing
    // capital note letter alone turns a chord into ttnone.
    const std::vector<Case> cases = {
        {"copyright anywhere", 2, "Words \xA9 2026", 40, 30, 0, ttcopyright, 0},
        {"equals and digits above the stave", 1, "=120", 40, -30, 0, tttempovalue, 0},
        {"a letter spoils a tempo value", 1, "a=120", 480, -30, 0, tttitle, 1},
        {"a listed tempo word", 2, "Allegro", 40, -30, 3, tttempoword, 0},
        {"a tempo-change word at a system start", 2, "rit.", 40, -30, 0, tttempochange, 0},
        {"a big centred title", 1, "Symphony", 440, -50, 1, tttitle, 1},
        {"music by", 1, "Music by Anon", 0, -40, 0, ttauthor, 0},
        {"small text below the last stave", 2, "Printed 2026", 40, 50, 2, ttfootnote, 0},
        {"a chord name above", 2, "Gm7", 200, -30, 4, ttchord, 1},
        {"chord name without a capital note letter", 2, "xm7", 200, -30, 4, ttnone, 0},
        {"lyrics under a note", 2, "la", 190, 30, 0, ttlyrics, 1},
        {"above the first stave words go to the author, not lyrics", 1, "la", 40, -30, 0, ttauthor, 0},
        {"no title on a later stave", 2, "Symphony", 440, -50, 2, ttnone, 0},
    };
    installtexttypeguessing();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        score.staves[1]->nobj = score.staves[2]->nobj = 0;
        note(*score.staves[2], 200, 0);
        Tobjectrecord &o = text(c.stave, c.text, c.x, c.dy, c.font);
        // A value that no row expects, so the alignment found later must have been stored by the
        // guess. Even a text that ends as ttnone goes back to 0.
        o.tal = 2;
        // The guess of the one text, the score unchanged, is the guess stored.
        EXPECT_EQ(int(guessedtexttype(score, c.stave, score.staves[c.stave]->nobj, false)), int(c.type));
        EXPECT_EQ(int(o.ttyp), int(ttnone));
        EXPECT_EQ(guesstexttypes(score, c.stave, false), c.type == ttnone ? 0 : 1);
        EXPECT_EQ(int(o.ttyp), int(c.type));
        EXPECT_EQ(int(o.tal), int(c.align));
    }
}

TEST_F(Texttypes, OverwriteOnlyReachesDashedTexts)
{
    note(*score.staves[2], 200, 0);
    Tobjectrecord &dashed = text(2, "Gm7", 200, -30, 4);
    dashed.ttyp = ttdashed;
    dashed.tal = 1;
    Tobjectrecord &typed = text(2, "Gm7", 200, -31, 4);
    typed.ttyp = tttempoword;
    typed.tal = 2;
    Tobjectrecord &lyric = text(2, "la", 190, 30);
    lyric.ftext.fmel = 40;
    Tobjectrecord &piece = text(2, "la", 400, 30);
    piece.ftext.fatt = tacontinuation;

    // The lyric is the one text counted. The dashed text keeps its type without the overwrite, yet
    // its alignment goes from 1 to 0; the typed text is not touched in either round.
    EXPECT_EQ(guesstexttypes(score, 2, false), 1);
    EXPECT_EQ(dashed.ttyp, ttdashed);
    EXPECT_EQ(dashed.tal, 0);
    EXPECT_EQ(lyric.ttyp, ttlyrics);
    EXPECT_EQ(lyric.tal, 0); // a melisma line keeps lyrics left
    EXPECT_EQ(piece.ttyp, ttnone);

    // Without the guessing installed a text keeps its own type.
    const int dashedk = 2, typedk = 3; // after the note
    EXPECT_EQ(guessedtexttype(score, 2, dashedk, true), ttdashed);
    installtexttypeguessing();
    EXPECT_EQ(guessedtexttype(score, 2, dashedk, false), ttdashed);
    EXPECT_EQ(guessedtexttype(score, 2, dashedk, true), ttchord);
    EXPECT_EQ(guessedtexttype(score, 2, typedk, true), tttempoword);
    EXPECT_EQ(dashed.ttyp, ttdashed);
    // With the overwrite allowed the dashed text becomes a chord name and is the one text counted,
    // since the lyric has its type already.
    EXPECT_EQ(guesstexttypesinrange(score, 1, 2, true), 1);
    EXPECT_EQ(dashed.ttyp, ttchord);
    EXPECT_EQ(dashed.tal, 1);
    EXPECT_EQ(typed.ttyp, tttempoword);
    EXPECT_EQ(typed.tal, 2);
}

TEST_F(Texttypes, WordTests)
{
    EXPECT_TRUE(isloneletter("x"));
    EXPECT_TRUE(isloneletter(""));
    EXPECT_FALSE(isloneletter("I"));
    EXPECT_FALSE(isloneletter("xy"));
    EXPECT_TRUE(digitafternondigit("m7"));
    EXPECT_FALSE(digitafternondigit("7m"));
    EXPECT_TRUE(hasoperatorchar("a|b"));
    EXPECT_FALSE(hasoperatorchar("a-b"));
    EXPECT_EQ(tempodigits("=120"), 3);
    // A letter gives -1000000 in place of a count, so the result cannot pass for a number of
    // digits.
    EXPECT_EQ(tempodigits("q=120"), -1000000);
    EXPECT_TRUE(nolowernoteletter("Xm7"));
    EXPECT_FALSE(nolowernoteletter("Cadd9"));
    EXPECT_TRUE(hasnoteletter("Bb"));
    Tstaverecord &r = *score.staves[2];
    note(r, 100, 0).y = 309;
    text(2, "a", 10, 2);
    text(2, "b", 50, -2);
    text(2, "c", 90, 3);
    text(2, "d", 130, 1).ftext.fatt = tacontinuation;
    // The note at y 309 is near 300, nine away, but not near 299, ten away. Of the texts at 302,
    // 298, 303 and 301 two count for 300: 303 is too far and 301 is a continuation.
    EXPECT_TRUE(noteneary(score, 2, 300));
    EXPECT_FALSE(noteneary(score, 2, 299));
    EXPECT_EQ(textsneary(score, 2, 300), 2);
}

} // namespace
