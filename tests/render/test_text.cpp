/*
 * Checks how text objects and coded strings are joined, measured and inked, on screen and in
 * print. The fixture puts a font in slot 1, and piece() writes linked text records into stave 1,
 * which objecttext and drawsimpletext then look up by stave and object number; other tests hand
 * strings straight to the lower drawing calls. Expected widths and pictures mostly come from the
 * same canvas code, so the matching font must be set before measuring. After startrendering ink
 * goes to print, so screen results are taken first.
 */
#include "renderfixture.h"

#include "platform/resources.h"
#include "model/session.h"

using namespace sv;
using sv::test::RenderTest;

namespace {

class Text : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        score.scorefonts[1] = Tscorefont{true, "Arial", 12, 0, 0, 0};
    }
    // Object k of stave 1 as a simple text piece.
    Tobjectrecord &piece(int k, const std::string &text, int link, uint8_t attributes = 0)
    {
        Tstaverecord &s = *score.staves[1];
        // The object count is raised but never lowered, so pieces can be made in any order and can
        // link to ones made later.
        if (s.nobj < k) s.nobj = static_cast<uint8_t>(k);
        Tobjectrecord &o = s.objects[k];
        // The record is initialised for its kind before the text fields are filled in.
        initobjectkind(o, oktext);
        o.text.font = 1;
        o.text.text = text;
        o.text.link = static_cast<uint8_t>(link);
        o.text.tatt = attributes;
        return o;
    }
};

} // namespace

TEST_F(Text, AccidentalsMeasureAsTheLetterD)
{
    Canvas &c = page.canvas();
    c.font = Font{"Arial", 12};
    const int cd = c.TextWidth("Cd");
    // Codes 27 to 29 are each as wide as a letter d, code 30 as an i, and the caret as a capital
    // M.
    EXPECT_EQ(musictextwidth(c, "C\x1b"), cd);
    EXPECT_EQ(musictextwidth(c, "C\x1c"), cd);
    EXPECT_EQ(musictextwidth(c, "C\x1d"), cd);
    EXPECT_EQ(musictextwidth(c, "C\x1e"), c.TextWidth("Ci"));
    EXPECT_EQ(musictextwidth(c, "^7"), c.TextWidth("M7"));
}

TEST_F(Text, AccidentalCodesStampTheirPicturesWhereTheDWouldBe)
{
    QPoint offset;
    // The code chooses the kind of picture and the size its suffix: 12 gives 015 and 7 gives 010.
    // The offset pointer may be left out, as further down.
    EXPECT_EQ(accidentalstampname(27, 12, &offset), "bmSHARP015");
    EXPECT_EQ(offset, QPoint(1, -36));
    EXPECT_EQ(accidentalstampname(28, 7, &offset), "bmNAT010");
    EXPECT_EQ(offset, QPoint(2, -24));
    EXPECT_EQ(accidentalstampname(29, 45), "bmFLAT050");
    EXPECT_EQ(accidentalstampname(29, -2), "bmFLAT006");
    EXPECT_EQ(accidentalstampname(27, 25), "bmSHARP032");

    // Each code against the same picture made by hand: the letter, then the
    // accidental ANDed at the letter d's place plus its offset, measured from
    // the text line's bottom; only the part inside the text line shows.
    struct { char code; const char *picture; int dx, dy; } cases[] = {
        {27, "bmSHARP015", 1, -36}, {28, "bmNAT015", 1, -35}, {29, "bmFLAT015", 1, -35}};
    const Font arial{"Arial", 12};
    for (const auto &k : cases) {
        fill(page, 0xFFFFFF);
        drawscaledtext(page.canvas(), std::string("C") + k.code, arial, 50, 40, Tink{0, false}, 1.0f, false);
        Bitmap want(300, 200);
        Canvas &w = want.canvas();
        w.font = arial;
        // With a clear brush the letter is drawn without painting a background behind it.
        w.brush.style = BrushStyle::Clear;
        w.TextOut(50, 40, "C");
        const QImage picture = bitmapresource(k.picture);
        w.font.color = 0;
        w.brush = Brush{0xFFFFFF, BrushStyle::Solid};
        // ANDing lets white parts of the picture leave the page as it is, while black parts turn
        // it black.
        w.copymode = CopyMode::SrcAnd;
        // The width of C gives the place of the d. For the sharp, the picture starts one pixel
        // right of that and 36 above the bottom of the text line.
        const int x = 50 + w.TextWidth("C") + k.dx, y = 40 + w.TextHeight("Cd") + k.dy;
        w.StretchDraw(QRect(x, y, picture.width(), picture.height()), picture, picture.rect(), true);
        const int bottom = 40 + w.TextHeight("Cd");
        // Rows outside the text line are copied from the page into the expected picture, so the
        // comparison judges the text line alone.
        for (int yy = 0; yy < 200; ++yy)
            for (int xx = 0; xx < 300; ++xx)
                if (yy >= bottom || yy < 40) want.canvas().setpixel(xx, yy, page.canvas().pixel(xx, yy));
        EXPECT_EQ(page.image(), want.image()) << k.picture;
        // Makes sure the two equal pictures are not both blank.
        EXPECT_GT(count(page, 0), 40);
    }

    // While rendering the threefold picture is used at threefold offsets.
    startrendering();
    // Size 36 is three times 12, so the same 015 picture is named in its print form, and the
    // offset (1, -36) becomes (3, -108).
    EXPECT_EQ(accidentalstampname(27, 36, &offset), "hbmSHARP015");
    EXPECT_EQ(offset, QPoint(3, -108));
}

TEST_F(Text, ChainedPiecesReadInLinkOrder)
{
    piece(1, "Al", 3);
    piece(2, "ia", 0, tacontinuation);
    piece(3, "lel", 2, tacontinuation);
    // Piece 1 links to 3 and 3 to 2, so "Al", "lel" and "ia" join in that order. Reading may also
    // start at a continuation, which leaves out what came before it.
    EXPECT_EQ(objecttext(score, 1, 1, false), "Allelia");
    EXPECT_EQ(objecttext(score, 1, 3, false), "lelia");
    // A piece linking to itself ends the chain; a loop is cut at the first repeat.
    piece(4, "Self", 4);
    EXPECT_EQ(objecttext(score, 1, 4, false), "Self");
    piece(5, "A", 6);
    piece(6, "B", 5);
    EXPECT_EQ(objecttext(score, 1, 5, false), "AB");
    // A link beyond the stave's objects ends it too.
    piece(7, "End", 40);
    EXPECT_EQ(objecttext(score, 1, 7, false), "End");
    // Translation of the internal codes.
    piece(8, "F\x1b\x1d\x1c\x1ex", 0);
    // The codes for sharp, flat and natural become #, b and n, and code 30 becomes a space.
    EXPECT_EQ(objecttext(score, 1, 8, true), "F#bn x");
    EXPECT_EQ(objecttext(score, 1, 8, false), "F\x1b\x1d\x1c\x1ex");
    // Other kinds and places give nothing.
    initobjectkind(score.staves[1]->objects[9], oknote);
    // Object 9 was not made by piece(), so the count is raised by hand. That puts it in range but
    // of the wrong kind, while object 10 is out of range.
    score.staves[1]->nobj = 9;
    EXPECT_EQ(objecttext(score, 1, 9, false), "");
    EXPECT_EQ(objecttext(score, 1, 10, false), "");
    EXPECT_EQ(objecttext(score, 7, 1, false), "");
}

TEST_F(Text, LongChainsStopAt255Characters)
{
    // Thirty pieces of ten characters make 300, so the text is cut five characters into the 26th
    // piece.
    for (int k = 1; k <= 30; ++k) piece(k, "0123456789", k < 30 ? k + 1 : 0);
    EXPECT_EQ(objecttext(score, 1, 1, false).size(), 255u);
    // Full texts chain the same way with their longer pieces.
    Tobjectrecord &a = score.staves[1]->objects[31];
    Tobjectrecord &b = score.staves[1]->objects[32];
    initobjectkind(a, okfulltext);
    initobjectkind(b, okfulltext);
    score.staves[1]->nobj = 32;
    a.ftext.fstr = "First half, ";
    a.ftext.flink = 32;
    b.ftext.fstr = "second half";
    // The two full texts link to each other, so this chain too has to end at the first repeat.
    b.ftext.flink = 31;
    EXPECT_EQ(objecttext(score, 1, 31, false), "First half, second half");
}

TEST_F(Text, ContinuationPiecesAreNotDrawnByThemselves)
{
    Tobjectrecord &head = piece(1, "Al", 2);
    Tobjectrecord &tail = piece(2, "le", 0, tacontinuation);
    // Starting from -1 shows that the call itself sets the width to 0 when it draws nothing.
    int width = -1;
    drawsimpletext(score, session, 1, 2, tail.text, 10, 10, Tink{0, false}, false, width);
    EXPECT_TRUE(inkbox(page).isEmpty());
    EXPECT_EQ(width, 0);
    drawsimpletext(score, session, 1, 1, head.text, 10, 10, Tink{0, false}, false, width);
    page.canvas().font = scorefontfont(score.scorefonts[1]);
    // The head draws the whole chain, so the width is that of both pieces together.
    EXPECT_EQ(width, page.canvas().TextWidth("Alle"));
    EXPECT_FALSE(inkbox(page).isEmpty());
}

TEST_F(Text, BoxedTextIsFramedOneBlankEachSide)
{
    Tobjectrecord &o = piece(1, "Coda", 0, taboxed);
    int width = 0;
    drawsimpletext(score, session, 1, 1, o.text, 60, 30, Tink{0x0000FF, false}, false, width);
    Canvas &c = page.canvas();
    c.font = scorefontfont(score.scorefonts[1]);
    const int sp = c.TextWidth(" "), tw = c.TextWidth("Coda");
    const QRect box = inkbox(page);
    EXPECT_EQ(box.left(), 60 - sp);
    // The right edge of a QRect is inclusive, so the frame covers one column more than the
    // reported width. With a blank of 4 and a word of 30 it runs from 56 to 94, 39 columns, and
    // the width is 38.
    EXPECT_EQ(box.right(), 60 + tw + sp);
    EXPECT_EQ(box.top(), 30);
    EXPECT_EQ(width, tw + 2 * sp);
    EXPECT_EQ(c.pixel(60 - sp, 35), 0x0000FFu);
}

TEST_F(Text, GlobalTextsTakeTheUniversalColourWithoutFocus)
{
    Tobjectrecord &o = piece(1, "Tutti", 0, taglobal);
    int width = 0;
    session.focusstave = -1;
    drawsimpletext(score, session, 1, 1, o.text, 10, 10, Tink{0, false}, false, width);
    EXPECT_GT(count(page, universalcolour), 10);
    // The black ink passed in must not appear at all, not even in part of a letter.
    EXPECT_EQ(count(page, 0), 0);
}

TEST_F(Text, XorTextTwiceRestoresTheColouredPage)
{
    for (uint32_t paper : {0xFFFFFFu, 0x90D0F0u}) {
        // The drawing code's idea of the paper has to match the colour the page is filled with.
        papercolour = paper;
        fill(page, paper);
        const QImage before = page.image().copy();
        // The string is split because a hex escape takes all the hex digits after it, so a 7
        // written directly behind would become part of the code.
        drawscaledtext(page.canvas(),
                       "Gm\x1d"
                       "7",
                       Font{"Times New Roman", 14}, 20, 20, Tink{0x0000FF, true}, 1.0f, false);
        EXPECT_NE(page.image(), before);
        if (paper == 0xFFFFFF) {
            EXPECT_GT(count(page, 0x0000FF), 20);
        }
        // XOR undoes itself only if the second call touches the same pixels with the same ink,
        // hence identical arguments.
        drawscaledtext(page.canvas(),
                       "Gm\x1d"
                       "7",
                       Font{"Times New Roman", 14}, 20, 20, Tink{0x0000FF, true}, 1.0f, false);
        EXPECT_EQ(page.image(), before);
        EXPECT_EQ(textlastx, 20);
    }
}

TEST_F(Text, RenderedTextIsBlackAndThreefold)
{
    Tobjectrecord &o = piece(1, "Andante", 0);
    int width = 0;
    drawsimpletext(score, session, 1, 1, o.text, 10, 10, Tink{0x0000FF, false}, false, width);
    const QRect screen = inkbox(page);
    startrendering(6);
    drawsimpletext(score, session, 1, 1, o.text, 10, 10, Tink{0x0000FF, false}, false, width);
    const QRect printed = inkbox(print);
    // Black and white together account for all the pixels, so the red ink was turned black and no
    // intermediate shades were left.
    EXPECT_EQ(count(print, 0) + count(print, 0xFFFFFF), print.width() * print.height());
    EXPECT_NEAR(printed.width(), 3 * screen.width(), 6);
    EXPECT_NEAR(printed.left(), 3 * 10, 3);
    // The argument 6 moves print down by six rows, so the text starts no higher than 3 * 10 + 6 =
    // 36.
    EXPECT_GE(printed.top(), 3 * 10 + 6);
}

TEST_F(Text, SmallFlagShrinksTheHeightOnly)
{
    const Font arial{"Arial", 20};
    drawscaledtext(page.canvas(), "Hp", arial, 10, 10, Tink{0, false}, 1.0f, false);
    const QRect normal = inkbox(page);
    fill(page, 0xFFFFFF);
    drawscaledtext(page.canvas(), "Hp", arial, 10, 10, Tink{0, false}, 1.0f, true);
    const QRect small = inkbox(page);
    EXPECT_EQ(small.width(), normal.width());
    // The small flag squeezes the height to five eighths, whereas the factor tried next enlarges
    // the width as well.
    EXPECT_NEAR(small.height(), normal.height() * 5 / 8.0, 2);
    // A factor scales the font.
    fill(page, 0xFFFFFF);
    drawscaledtext(page.canvas(), "Hp", arial, 10, 10, Tink{0, false}, 2.0f, false);
    EXPECT_NEAR(inkbox(page).width(), 2 * normal.width(), 3);
}

TEST_F(Text, ChordTriangleIsTheSymbolFontDeltaRaised)
{
    Canvas &c = page.canvas();
    c.font = Font{"Arial", 12};
    drawcodedtext(c, 10, 30, "^7");
    Bitmap want(300, 200);
    Canvas &w = want.canvas();
    w.brush.style = BrushStyle::Clear;
    w.font = Font{"Symbol", 12};
    w.TextOut(10, 30 - 2, "D");
    // Drawing advances by the delta's own width in the Symbol font, although measuring counts the
    // caret as an M.
    const int dx = w.TextWidth("D");
    w.font = Font{"Arial", 12};
    w.TextOut(10 + dx, 30, "7");
    EXPECT_EQ(page.image(), want.image());
    EXPECT_EQ(symbolfontchar('D'), QChar(0x0394));
}

// The extender of a melisma: the longest run of black on one row.
struct Inkrun {
    // Row -1 means that no run was found.
    int row = -1, left = 0, right = 0;
};

// A row's run reaches from its first black pixel to its last, gaps included, so letters crossing
// the same row are counted in. On a tie the upper row wins, and a row with a single black pixel is
// passed over.
Inkrun longestinkrun(Bitmap &page)
{
    Inkrun best;
    // The bounds are the size of the page, 300 by 200.
    for (int y = 0; y < 200; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < 300; ++x)
            if (page.canvas().pixel(x, y) == 0) {
                if (left < 0) left = x;
                right = x;
            }
        if (left >= 0 && right - left > best.right - best.left) {
            best.row = y;
            best.left = left;
            best.right = right;
        }
    }
    return best;
}

TEST_F(Text, MelismaLineRunsFromTheLettersToItsLength)
{
    score.scorefonts[1] = Tscorefont{true, "Arial", 12, 0, 0, 0};
    drawtextwithmelisma(score, page.canvas(), "la___", 1, 20, 20, Tink{0, false}, 1.0f, false, 40);
    page.canvas().font = Font{"Arial", 12};
    // The trailing underscores ask for the extender and are not letters, so only "la" is measured.
    const int start = 20 + page.canvas().TextWidth("la") + 1;
    const Inkrun line = longestinkrun(page);
    ASSERT_GE(line.row, 20);
    // The run found may begin inside the letters, so its left end is only bounded; its right end
    // must be exact, at 20 + 40 - 1 = 59.
    EXPECT_LE(line.left, start);
    EXPECT_EQ(line.right, 20 + 40 - 1);
}

TEST_F(Text, MelismaLineOfAScaledTextStartsAfterTheScaledLetters)
{
    // A TAB note's text at 10/12 of its font: the letters are measured at
    // the size they are drawn in.
    score.scorefonts[1] = Tscorefont{true, "Arial", 24, 0, 0, 0};
    drawtextwithmelisma(score, page.canvas(), "lm", 1, 20, 20, Tink{0, false}, 10.0f / 12, false, 120);
    page.canvas().font = Font{"Arial", 20};
    const int start = 20 + page.canvas().TextWidth("lm") + 1;
    const Inkrun line = longestinkrun(page);
    ASSERT_GE(line.row, 20);
    // The factor applies to the font and the length alike: 24 * 10 / 12 = 20 for the letters and
    // 120 * 10 / 12 = 100 for the line, which therefore ends near x 120.
    EXPECT_NEAR(line.right, 20 + 100, 1);
    EXPECT_NEAR(line.left, start, 1);
}
